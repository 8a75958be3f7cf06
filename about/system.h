// The one-line description of the operating system that the About dialog shows and mails: its
// name, for the NT line its edition, and its service pack. Portable: the platform fills the
// version record, this file only names what it holds.
#pragma once

#include <cstdint>

// Platform ids and product types as the version query reports them.
enum VersionPlatform : uint32_t {
    PlatformWindows = 1, // the Windows 95, 98 and Me line
    PlatformNt = 2,      // the NT line, today's Windows among it
};
enum ProductType : uint8_t {
    ProductWorkstation = 1,
    ProductDomainController = 2,
    ProductServer = 3,
};
constexpr uint16_t SuitePersonal = 0x0200; // the suite mask of a Home Edition

// What the version query reports, in the platform's own terms.
struct VersionRecord {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformId;   // a VersionPlatform, or anything else for an unknown platform
    char servicePack[128]; // zero-terminated; empty without a service pack
    // The extended fields, meaningful only while extendedValid is set.
    uint16_t servicePackMajor;
    uint16_t servicePackMinor;
    uint16_t suiteMask;
    uint8_t productType; // a ProductType
    bool extendedValid;
    // The edition the product query gives (a PRODUCT_ value of GetProductInfo), 0 where the
    // system offers no such query or names no edition.
    uint32_t productCode;
};

// The two system metrics that tell XP's special editions apart.
struct EditionMetrics {
    bool tabletPc;
    bool mediaCenter;
};

// Replaces `out` (a text of TextSize bytes) with the description of the system in `version`.
void describeSystem(const VersionRecord& version, EditionMetrics metrics, char* out);
