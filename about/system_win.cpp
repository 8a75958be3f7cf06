// The version query behind describeSystem: the true version from ntdll, the older kernel query
// where ntdll has no RtlGetVersion, and the two edition metrics.
#include "about/system_win.h"

#include <windows.h>

#include <cstring>

namespace {

using RtlGetVersionEntry = LONG(WINAPI*)(OSVERSIONINFOEXW*);

RtlGetVersionEntry findRtlGetVersion() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    FARPROC entry = ntdll ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<RtlGetVersionEntry>(reinterpret_cast<void (*)()>(entry));
}

// The wide service-pack text in the ANSI code page, always terminated.
void takeServicePack(const WCHAR* text, VersionRecord& version) {
    int written = WideCharToMultiByte(CP_ACP, 0, text, -1, version.servicePack,
                                      sizeof version.servicePack, nullptr, nullptr);
    if (written == 0) version.servicePack[0] = '\0'; // too long for the record, or unconvertible
    version.servicePack[sizeof version.servicePack - 1] = '\0';
}

// The numbers, alike in the wide and the ANSI record; the extended ones only where valid.
template <typename Record> void takeNumbers(const Record& record, VersionRecord& version) {
    version.major = record.dwMajorVersion;
    version.minor = record.dwMinorVersion;
    version.build = record.dwBuildNumber;
    version.platformId = record.dwPlatformId;
    if (!version.extendedValid) return;
    version.servicePackMajor = record.wServicePackMajor;
    version.servicePackMinor = record.wServicePackMinor;
    version.suiteMask = record.wSuiteMask;
    version.productType = record.wProductType;
}

} // namespace

bool readTrueVersion(VersionRecord& version) {
    version = {};
    RtlGetVersionEntry rtlGetVersion = findRtlGetVersion();
    if (!rtlGetVersion) return false;
    OSVERSIONINFOEXW record = {};
    record.dwOSVersionInfoSize = sizeof record;
    version.extendedValid = rtlGetVersion(&record) == 0;
    if (!version.extendedValid) {
        record = {};
        record.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (rtlGetVersion(&record) != 0) return false;
    }
    takeNumbers(record, version);
    takeServicePack(record.szCSDVersion, version);
    return true;
}

bool readReportedVersion(VersionRecord& version) {
    version = {};
    OSVERSIONINFOEXA record = {};
    record.dwOSVersionInfoSize = sizeof record; // 156 bytes: the extended fields too
    version.extendedValid = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record));
    if (!version.extendedValid) {
        record.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA); // 148 bytes
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&record))) return false;
    }
    takeNumbers(record, version);
    std::memcpy(version.servicePack, record.szCSDVersion, sizeof version.servicePack);
    version.servicePack[sizeof version.servicePack - 1] = '\0';
    return true;
}

// The edition code of the product query, which Vista and later offer; 0 before or without one.
uint32_t productCode(const VersionRecord& version) {
    DWORD code = 0;
    if (version.major < 6 || !version.extendedValid ||
        !GetProductInfo(version.major, version.minor, version.servicePackMajor,
                        version.servicePackMinor, &code))
        return 0;
    return code == PRODUCT_UNDEFINED ? 0 : code;
}

void describeSystem(char* out) {
    VersionRecord version;
    // A failed query leaves the zeroed record, whose platform 0 reads "Unknown OS".
    if (!readTrueVersion(version)) readReportedVersion(version);
    version.productCode = productCode(version);
    EditionMetrics metrics = {GetSystemMetrics(SM_TABLETPC) != 0,
                              GetSystemMetrics(SM_MEDIACENTER) != 0};
    describeSystem(version, metrics, out);
}
