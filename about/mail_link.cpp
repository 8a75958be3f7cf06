// Percent-encoding of the support mail link's subject and body.
#include "about/mail_link.h"

#include "base/text.h"

namespace {

// Letters, digits and "-._~" mean the same in every part of a link; everything else (blanks,
// commas, "&", "=", "%", "+", which some mail programs read as a blank, and bytes from 128 up)
// is written as "%" and two hexadecimal digits.
bool passesUnencoded(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Appends `source` encoded at `*length` of `link`; false when the room ends first.
bool appendEncoded(char* link, uint32_t& length, uint32_t room, const char* source) {
    for (const char* at = source; *at != '\0'; ++at) {
        uint8_t byte = uint8_t(*at);
        uint32_t needed = passesUnencoded(byte) ? 1 : 3;
        if (length + needed >= room) return false; // keep a byte for the terminator
        if (needed == 1) {
            link[length++] = char(byte);
            continue;
        }
        link[length++] = '%';
        link[length++] = "0123456789ABCDEF"[byte >> 4];
        link[length++] = "0123456789ABCDEF"[byte & 0xF];
    }
    link[length] = '\0';
    return true;
}

bool appendPlain(char* link, uint32_t& length, uint32_t room, const char* source) {
    uint32_t sourceLength = textLength(source);
    if (length + sourceLength >= room) return false;
    copyText(source, link + length);
    length += sourceLength;
    return true;
}

} // namespace

bool buildSupportMailLink(const char* address, const char* description, char* link, uint32_t room) {
    uint32_t length = 0;
    bool fits =
        appendPlain(link, length, room, "mailto:") && appendPlain(link, length, room, address) &&
        appendPlain(link, length, room, "?subject=") &&
        appendEncoded(link, length, room, "Pairmark") &&
        appendPlain(link, length, room, "&body=") && appendEncoded(link, length, room, "v110 ") &&
        appendEncoded(link, length, room, description);
    if (!fits && room > 0) link[0] = '\0';
    return fits;
}
