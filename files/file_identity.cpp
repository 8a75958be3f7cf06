// The trust put in a reported identity; see file_identity.h.
#include "files/file_identity.h"

bool vouchedIdentity(const IdentityReport& report, FileIdentity* identity) {
    if (report.hasFullId && report.fullVolume != 0 &&
        (report.fullLow != 0 || report.fullHigh != 0)) {
        *identity = {report.fullVolume, report.fullLow, report.fullHigh};
        return true;
    }
    // A 128-bit id of 0 is a file system that has none: the index may still tell.
    if (report.hasIndex && report.indexVolume != 0 && report.index != 0) {
        *identity = {report.indexVolume, report.index, 0};
        return true;
    }
    return false;
}
