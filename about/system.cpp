// The naming of Windows versions, editions and service packs for describeSystem.
#include "about/system.h"

#include "base/text.h"

namespace {

constexpr uint32_t AnyMinor = 0xFFFFFFFF;

// Which product types a row of the naming table is for.
enum ProductKind : uint32_t {
    AnyProduct = 0,
    WorkstationOnly = 1, // workstations, and records that carry no product type
    ServerOnly = 2,      // servers and domain controllers
};

// Which XP edition metric a row needs to be set.
enum MetricTest : uint32_t { NoMetric = 0, NeedsTabletPc = 1, NeedsMediaCenter = 2 };

struct NtName {
    uint32_t major;
    uint32_t minor;     // AnyMinor matches every minor version
    uint32_t fromBuild; // the row matches from this build on
    ProductKind kind;
    MetricTest metric;
    const char* name;
};

// First matching row wins, so each later build comes before the earlier ones of its version.
// The programs are told the true version (not the 6.2 that the older query gives a program it
// thinks was written before Windows 8.1), so today's systems need their own rows.
constexpr NtName ntNames[] = {
    {5, 0, 0, AnyProduct, NoMetric, "Windows 2000"},
    {5, 1, 0, AnyProduct, NeedsTabletPc, "Windows XP Tablet PC Edition"},
    {5, 1, 0, AnyProduct, NeedsMediaCenter, "Windows XP Media Center Edition"},
    {5, 1, 0, AnyProduct, NoMetric, "Windows XP"},
    {5, 2, 0, AnyProduct, NoMetric, "Windows Server 2003 family"},
    {5, AnyMinor, 0, AnyProduct, NoMetric, "Unknown Window 2000"},
    {6, 0, 0, WorkstationOnly, NoMetric, "Windows Vista"},
    {6, 1, 0, WorkstationOnly, NoMetric, "Windows 7"},
    {6, 2, 0, WorkstationOnly, NoMetric, "Windows 8"},
    {6, 3, 0, WorkstationOnly, NoMetric, "Windows 8.1"},
    {10, 0, 22000, WorkstationOnly, NoMetric, "Windows 11"},
    {10, 0, 0, WorkstationOnly, NoMetric, "Windows 10"},
    {6, 0, 0, ServerOnly, NoMetric, "Windows Server 2008"},
    {6, 1, 0, ServerOnly, NoMetric, "Windows Server 2008 R2"},
    {6, 2, 0, ServerOnly, NoMetric, "Windows Server 2012"},
    {6, 3, 0, ServerOnly, NoMetric, "Windows Server 2012 R2"},
    {10, 0, 26100, ServerOnly, NoMetric, "Windows Server 2025"},
    {10, 0, 20348, ServerOnly, NoMetric, "Windows Server 2022"},
    {10, 0, 17763, ServerOnly, NoMetric, "Windows Server 2019"},
    {10, 0, 0, ServerOnly, NoMetric, "Windows Server 2016"},
    {4, 0, 0, AnyProduct, NoMetric, "Windows NT 4.0"},
    {3, 1, 0, AnyProduct, NoMetric, "Windows NT 3.1"},
    {3, 50, 0, AnyProduct, NoMetric, "Windows NT 3.5"},
    {3, 51, 0, AnyProduct, NoMetric, "Windows NT 3.51"},
};

// Today's workstation editions as Windows names them, by the product query's code.
struct EditionCode {
    uint32_t code;
    const char* edition;
};
constexpr EditionCode editionCodes[] = {
    {0x30, "Pro"},        {0x31, "Pro"},        // PRODUCT_PROFESSIONAL, _N
    {0xA1, "Pro"},        {0xA2, "Pro"},        // PRODUCT_PRO_WORKSTATION, _N
    {0xA4, "Pro"},        {0xA5, "Pro"},        // PRODUCT_PRO_FOR_EDUCATION, _N
    {0x04, "Enterprise"}, {0x1B, "Enterprise"}, // PRODUCT_ENTERPRISE, _N
    {0x46, "Enterprise"}, {0x48, "Enterprise"}, // PRODUCT_ENTERPRISE_E, _EVALUATION
    {0x54, "Enterprise"}, {0x7D, "Enterprise"}, // PRODUCT_ENTERPRISE_N_EVALUATION, _S (LTSC)
    {0x7E, "Enterprise"}, {0x81, "Enterprise"}, // PRODUCT_ENTERPRISE_S_N, _S_EVALUATION
    {0x82, "Enterprise"},                       // PRODUCT_ENTERPRISE_S_N_EVALUATION
    {0x79, "Education"},  {0x7A, "Education"},  // PRODUCT_EDUCATION, _N
    {0x65, "Home"},       {0x62, "Home"},       // PRODUCT_CORE, _N
    {0x63, "Home"},       {0x64, "Home"},       // PRODUCT_CORE_COUNTRYSPECIFIC, _SINGLELANGUAGE
};

bool isServer(const VersionRecord& version) {
    return version.extendedValid &&
           (version.productType == ProductServer || version.productType == ProductDomainController);
}

bool metricHolds(MetricTest test, EditionMetrics metrics) {
    switch (test) {
    case NeedsTabletPc: return metrics.tabletPc;
    case NeedsMediaCenter: return metrics.mediaCenter;
    case NoMetric: break;
    }
    return true;
}

bool rowMatches(const NtName& row, const VersionRecord& version, EditionMetrics metrics) {
    if (row.major != version.major) return false;
    if (row.minor != AnyMinor && row.minor != version.minor) return false;
    if (version.build < row.fromBuild) return false;
    if (row.kind == WorkstationOnly && isServer(version)) return false;
    if (row.kind == ServerOnly && !isServer(version)) return false;
    return metricHolds(row.metric, metrics);
}

const char* ntName(const VersionRecord& version, EditionMetrics metrics) {
    for (const NtName& row : ntNames)
        if (rowMatches(row, version, metrics)) return row.name;
    return "Unknown NT OS";
}

// Windows 10 and 11 name their editions by the product query, or else by the suite mask.
const char* todaysEdition(const VersionRecord& version) {
    for (const EditionCode& row : editionCodes)
        if (row.code == version.productCode) return row.edition;
    return (version.suiteMask & SuitePersonal) ? "Home" : "Pro";
}

// The edition word, or null for the product types that have none (domain controllers) and for
// today's servers, whose name says it already ("Windows Server 2019", not "Windows Server 2019
// Server"). The older rows keep the word as they always had it.
const char* ntEdition(const VersionRecord& version, const char* name) {
    if (version.productType == ProductServer)
        return version.major == 10 && findText(1, name, "Windows Server") == 1 ? nullptr : "Server";
    if (version.productType != ProductWorkstation) return nullptr;
    if (version.major == 4) return "Workstation 4.0";
    if (version.major == 10) return todaysEdition(version);
    return (version.suiteMask & SuitePersonal) ? "Home Edition" : "Professional";
}

void describeNt(const VersionRecord& version, EditionMetrics metrics, char* out) {
    const char* name = ntName(version, metrics);
    copyText(name, out);
    const char* edition = version.extendedValid ? ntEdition(version, name) : nullptr;
    if (edition) appendText(appendText(out, " "), edition);
    if (version.servicePack[0] != '\0') appendText(appendText(out, ", "), version.servicePack);
}

const char* windowsName(const VersionRecord& version) {
    if (version.major != 4) return "Unknown 9x OS";
    if (version.minor == 90) return "Windows Me";
    if (version.minor == 10) return "Windows 98";
    if (version.minor == 0) return "Windows 95";
    return "Unknown 9x OS";
}

// On this line the service-pack text names the release by its second character, after a blank.
void describeWindows(const VersionRecord& version, char* out) {
    copyText(windowsName(version), out);
    if (version.servicePack[0] == '\0') return;
    if (version.servicePack[1] == 'A')
        appendText(out, " SE");
    else if (version.servicePack[1] == 'C')
        appendText(out, " OSR2");
    else
        appendText(out, version.servicePack);
}

} // namespace

void describeSystem(const VersionRecord& version, EditionMetrics metrics, char* out) {
    if (version.platformId == PlatformNt)
        describeNt(version, metrics, out);
    else if (version.platformId == PlatformWindows)
        describeWindows(version, out);
    else
        copyText("Unknown OS", out);
}
