// The support mail link that the About dialog hands to the user's mail program.
#pragma once

#include <cstdint>

#include "base/limits.h"

// Room for the link whatever the description: three bytes for every byte of a full text, and the
// address, subject and body's start besides.
constexpr uint32_t MailLinkSize = 4 * TextSize;

// Writes "mailto:" `address` "?subject=Pairmark&body=v110 " `description` into `link` (of `room`
// bytes), with the subject and body percent-encoded as mail links require, so that every mail
// program reads the same words. False, with `link` empty, when the link does not fit.
bool buildSupportMailLink(const char* address, const char* description, char* link, uint32_t room);
