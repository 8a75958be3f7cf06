// Which identities the system can vouch for. Windows tells a file's identity in two forms, and
// either may be missing or hollow; an identity that cannot be trusted is unknown, and an unknown
// identity never makes two names one file. Plain C++, so that every case can be tried anywhere.
#pragma once

#include "files/files.h"

// What Windows said about the file an open handle reads, as the file layer asked it.
struct IdentityReport {
    bool hasFullId;      // the 128-bit id was given (FileIdInfo, Windows 8 on)
    uint64_t fullVolume; // its 64-bit volume serial
    uint64_t fullLow;    // its id's two halves
    uint64_t fullHigh;
    bool hasIndex;        // the older query answered (GetFileInformationByHandle)
    uint32_t indexVolume; // its 32-bit volume serial
    uint64_t index;       // its 64-bit file index
};

// The identity to compare from `report`: the 128-bit id where it is given and whole, else the
// file index. False when neither can be trusted: an id or index of 0 (some network servers give
// it to every file), or a volume serial of 0 (Wine gives it to every mount whose serial it
// cannot tell, tmpfs for one, so files of two such mounts with one number would pass for one).
bool vouchedIdentity(const IdentityReport& report, FileIdentity* identity);
