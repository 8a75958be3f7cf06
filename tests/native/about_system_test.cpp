// The system description over version records, old systems and today's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "about/system.h"
#include "base/limits.h"

namespace {

// Checks the one-line system description against tables of version records. A row is turned into a
// VersionRecord, described into a pre-filled buffer and compared with the expected text. The
// platform number chooses the line first: 2 is NT, 1 is 9x, and the others tried here are unknown.
// Major, minor and, for 10.0, the build then choose the name, while product type, suite mask,
// metrics and product code choose the edition.
struct SystemCase {
    const char* what;
    uint32_t platformId, major, minor, build;
    // Must not be null, because describe() copies it with strcpy; an empty string means no service
    // pack.
    const char* servicePack;
    uint8_t productType;
    uint16_t suiteMask;
    // When false, the description must ignore productType and suiteMask, even if they hold
    // plausible values.
    bool extendedValid;
    EditionMetrics metrics;
    // Read by the table loops and not by describe(), so it may be null in rows that serve as
    // templates.
    const char* expected;
};

// The product code has a default because most tables leave it out; with 0 the Windows 10 and 11
// rows get Home or Pro from the suite mask.
std::string describe(const SystemCase& c, uint32_t productCode = 0) {
    VersionRecord version = {};
    version.productCode = productCode;
    version.platformId = c.platformId;
    version.major = c.major;
    version.minor = c.minor;
    version.build = c.build;
    std::strcpy(version.servicePack, c.servicePack);
    version.productType = c.productType;
    version.suiteMask = c.suiteMask;
    version.extendedValid = c.extendedValid;
    char out[TextSize];
    std::memset(out, 'x', sizeof out); // the description replaces whatever was there
    // The returned string is read up to the first zero, so this one keeps that read inside the
    // array even if the description wrote no terminator.
    out[TextSize - 1] = '\0';
    describeSystem(version, c.metrics, out);
    return out;
}

// Neither metric is set. On XP the second flag alone gives "Media Center Edition", while both
// together give "Tablet PC Edition", so the first flag takes precedence.
constexpr EditionMetrics Plain = {false, false};
constexpr uint8_t Workstation = ProductWorkstation;
constexpr uint8_t Server = ProductServer;
constexpr uint8_t Controller = ProductDomainController;

TEST(DescribeSystem, NamesTheNtLineWithEditionAndServicePack) {
    // Builds on both sides of a limit pin where a name changes: 21999 is still Windows 10 and
    // 22000 is 11; for servers 17762 is 2016 and 17763 is 2019, 26099 is 2022 and 26100 is 2025.
    // Domain controllers get no edition word, nor do the 10.0 servers, while a plain 2008 server
    // ends in "Server". Product type 7 also leaves the edition out. An unknown version keeps its
    // edition word, as in "Unknown NT OS Professional".
    const SystemCase cases[] = {
        {"XP Professional SP2", 2, 5, 1, 2600, "Service Pack 2", Workstation, 0, true, Plain,
         "Windows XP Professional, Service Pack 2"},
        {"XP Home, no SP", 2, 5, 1, 2600, "", Workstation, SuitePersonal, true, Plain,
         "Windows XP Home Edition"},
        {"XP Tablet PC",
         2,
         5,
         1,
         2600,
         "",
         Workstation,
         0,
         true,
         {true, true},
         "Windows XP Tablet PC Edition Professional"},
        {"XP Media Center",
         2,
         5,
         1,
         2600,
         "",
         Workstation,
         0,
         true,
         {false, true},
         "Windows XP Media Center Edition Professional"},
        {"2000 Server", 2, 5, 0, 2195, "Service Pack 4", Server, 0, true, Plain,
         "Windows 2000 Server, Service Pack 4"},
        {"2003 domain controller", 2, 5, 2, 3790, "Service Pack 1", Controller, 0, true, Plain,
         "Windows Server 2003 family, Service Pack 1"},
        {"5.3", 2, 5, 3, 0, "", Workstation, 0, true, Plain, "Unknown Window 2000 Professional"},
        {"NT 4.0 workstation", 2, 4, 0, 1381, "Service Pack 6", Workstation, 0, true, Plain,
         "Windows NT 4.0 Workstation 4.0, Service Pack 6"},
        {"NT 3.1", 2, 3, 1, 528, "", Workstation, 0, false, Plain, "Windows NT 3.1"},
        {"NT 3.50", 2, 3, 50, 807, "", Workstation, 0, false, Plain, "Windows NT 3.5"},
        {"NT 3.51", 2, 3, 51, 1057, "", Workstation, 0, false, Plain, "Windows NT 3.51"},
        {"NT 3.5 read as 3.05", 2, 3, 5, 0, "", Workstation, 0, false, Plain, "Unknown NT OS"},
        {"Vista", 2, 6, 0, 6002, "Service Pack 2", Workstation, 0, true, Plain,
         "Windows Vista Professional, Service Pack 2"},
        {"7", 2, 6, 1, 7601, "Service Pack 1", Workstation, SuitePersonal, true, Plain,
         "Windows 7 Home Edition, Service Pack 1"},
        {"8", 2, 6, 2, 9200, "", Workstation, 0, true, Plain, "Windows 8 Professional"},
        {"8.1", 2, 6, 3, 9600, "", Workstation, 0, true, Plain, "Windows 8.1 Professional"},
        {"6.4 preview", 2, 6, 4, 9841, "", Workstation, 0, true, Plain,
         "Unknown NT OS Professional"},
        {"10", 2, 10, 0, 19045, "", Workstation, 0, true, Plain, "Windows 10 Pro"},
        {"10 last build", 2, 10, 0, 21999, "", Workstation, SuitePersonal, true, Plain,
         "Windows 10 Home"},
        {"11 first build", 2, 10, 0, 22000, "", Workstation, 0, true, Plain, "Windows 11 Pro"},
        {"Server 2008", 2, 6, 0, 6001, "", Server, 0, true, Plain, "Windows Server 2008 Server"},
        {"Server 2008 R2 controller", 2, 6, 1, 7601, "Service Pack 1", Controller, 0, true, Plain,
         "Windows Server 2008 R2, Service Pack 1"},
        {"Server 2012", 2, 6, 2, 9200, "", Server, 0, true, Plain, "Windows Server 2012 Server"},
        {"Server 2012 R2", 2, 6, 3, 9600, "", Server, 0, true, Plain,
         "Windows Server 2012 R2 Server"},
        {"Server 2016", 2, 10, 0, 14393, "", Server, 0, true, Plain, "Windows Server 2016"},
        {"Server 2016 last build", 2, 10, 0, 17762, "", Controller, 0, true, Plain,
         "Windows Server 2016"},
        {"Server 2019", 2, 10, 0, 17763, "", Server, 0, true, Plain, "Windows Server 2019"},
        {"Server 2022", 2, 10, 0, 20348, "", Server, 0, true, Plain, "Windows Server 2022"},
        {"Server 2022 last build", 2, 10, 0, 26099, "", Server, 0, true, Plain,
         "Windows Server 2022"},
        {"Server 2025 server", 2, 10, 0, 26100, "", Server, 0, true, Plain, "Windows Server 2025"},
        {"Server 2025", 2, 10, 0, 26100, "", Controller, 0, true, Plain, "Windows Server 2025"},
        {"major 11", 2, 11, 0, 30000, "", Workstation, 0, true, Plain,
         "Unknown NT OS Professional"},
        {"10.1", 2, 10, 1, 30000, "", Server, 0, true, Plain, "Unknown NT OS Server"},
        {"unknown product type", 2, 10, 0, 19045, "", 7, 0, true, Plain, "Windows 10"},
    };
    for (const SystemCase& c : cases) EXPECT_EQ(describe(c), c.expected) << c.what;
}

// Windows 10 and 11 take the edition of the product query, as Windows names it; without a code
// it knows, the suite mask tells Home from Pro. Older systems keep their words whatever the code.
TEST(DescribeSystem, TodaysEditionsComeFromTheProductQuery) {
    // The three systems differ in version and build only, so a difference in the edition comes
    // from the code passed beside them.
    const SystemCase ten = {"10", 2, 10, 0, 19045, "", Workstation, 0, true, Plain, nullptr};
    const SystemCase eleven = {"11", 2, 10, 0, 22631, "", Workstation, 0, true, Plain, nullptr};
    const SystemCase seven = {"7", 2, 6, 1, 7601, "", Workstation, 0, true, Plain, nullptr};
    // With the personal suite set, code 0x30 must still give Pro, which shows that a known code
    // beats the mask; 0xABCD falls back to the mask and gives Home.
    SystemCase homeSuite = ten;
    homeSuite.suiteMask = SuitePersonal;
    const struct {
        const SystemCase* system;
        uint32_t code;
        const char* expected;
    } cases[] = {
        {&ten, 0x30, "Windows 10 Pro"},
        {&ten, 0x04, "Windows 10 Enterprise"},
        {&ten, 0x7D, "Windows 10 Enterprise"}, // LTSC
        {&ten, 0x79, "Windows 10 Education"},
        {&ten, 0x65, "Windows 10 Home"},
        {&eleven, 0x64, "Windows 11 Home"}, // single language
        {&eleven, 0xA1, "Windows 11 Pro"},  // for workstations
        {&homeSuite, 0x30, "Windows 10 Pro"},
        {&homeSuite, 0xABCD, "Windows 10 Home"}, // a code it does not know
        {&seven, 0x04, "Windows 7 Professional"},
    };
    // The expected text comes from this table, since the one inside each system is null.
    for (const auto& c : cases)
        EXPECT_EQ(describe(*c.system, c.code), c.expected) << c.system->what << " " << c.code;
}

// The plain record has no product type: no edition word, and workstation names for the versions
// whose server has another name.
TEST(DescribeSystem, PlainRecordAppendsNoEdition) {
    // The first two rows carry a server type, and the first a personal suite too, with
    // extendedValid false. If either field were read, build 19045 would turn into a server name
    // and XP would gain an edition word.
    const SystemCase cases[] = {
        {"XP, stale fields", 2, 5, 1, 2600, "Service Pack 3", Server, SuitePersonal, false, Plain,
         "Windows XP, Service Pack 3"},
        {"10, stale server type", 2, 10, 0, 19045, "", Server, 0, false, Plain, "Windows 10"},
        {"11", 2, 10, 0, 22631, "", 0, 0, false, Plain, "Windows 11"},
        {"Vista", 2, 6, 0, 6000, "", 0, 0, false, Plain, "Windows Vista"},
    };
    for (const SystemCase& c : cases) EXPECT_EQ(describe(c), c.expected) << c.what;
}

TEST(DescribeSystem, NamesThe9xLineByItsServicePackLetter) {
    // The letter is looked for in the second character: " A " gives " SE" on 98 and " C" gives "
    // OSR2" on 95. Other text is appended as it stands, so " B" gives "Windows 95 B", a lone "A"
    // gives "Windows 95A" and the single space after Me stays. The suffix is added even when the
    // version is unknown, as major 5 with " A" shows.
    const SystemCase cases[] = {
        {"98 SE", 1, 4, 10, 2222, " A ", 0, 0, false, Plain, "Windows 98 SE"},
        {"98", 1, 4, 10, 1998, "", 0, 0, false, Plain, "Windows 98"},
        {"95 OSR2", 1, 4, 0, 1111, " C", 0, 0, false, Plain, "Windows 95 OSR2"},
        {"95 B", 1, 4, 0, 1111, " B", 0, 0, false, Plain, "Windows 95 B"},
        {"95 one character", 1, 4, 0, 950, "A", 0, 0, false, Plain, "Windows 95A"},
        {"Me", 1, 4, 90, 3000, " ", 0, 0, false, Plain, "Windows Me "},
        {"9x unknown minor", 1, 4, 20, 0, "", 0, 0, false, Plain, "Unknown 9x OS"},
        {"9x unknown major", 1, 5, 0, 0, " A", 0, 0, false, Plain, "Unknown 9x OS SE"},
    };
    for (const SystemCase& c : cases) EXPECT_EQ(describe(c), c.expected) << c.what;
}

TEST(DescribeSystem, OtherPlatformsAreUnknown) {
    // The Windows CE row has a service pack, a product type and a valid extended part, yet none of
    // them may reach the text once the platform is unknown.
    const SystemCase cases[] = {
        {"zeroed record of a failed query", 0, 0, 0, 0, "", 0, 0, false, Plain, "Unknown OS"},
        {"Windows CE", 3, 5, 0, 0, "Service Pack 1", Workstation, 0, true, Plain, "Unknown OS"},
    };
    for (const SystemCase& c : cases) EXPECT_EQ(describe(c), c.expected) << c.what;
}

TEST(DescribeSystem, LongestServicePackFitsTheText) {
    SystemCase c = {
        "full service-pack text", 2, 5, 1, 2600, "", Workstation, 0, true, {false, true}, nullptr};
    // The expected text is 46 characters of name and edition plus these 127, so 173 before the
    // terminator.
    std::string pack(127, 'S');
    // The row only borrows this pointer, so pack must stay alive and unchanged until describe()
    // returns.
    c.servicePack = pack.c_str();
    EXPECT_EQ(describe(c), "Windows XP Media Center Edition Professional, " + pack);
}

} // namespace
