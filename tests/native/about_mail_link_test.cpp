// The support mail link: subject and body percent-encoded, the words themselves unchanged.
#include <gtest/gtest.h>

#include <string>

#include "about/mail_link.h"

namespace {

// Checks the support mail link over plain, reserved, control and non-ASCII description bytes, at
// full length and in rooms too small for it. The tests go through one helper, which returns the
// built link or, when the builder refuses, wraps what the buffer then holds in a "no fit" text, so
// one comparison covers both the answer and the buffer.
std::string link(const char* description, uint32_t room = MailLinkSize) {
    char text[MailLinkSize + 1];
    // A refused build has to clear this marker, since the expected no-fit text is empty.
    text[0] = '?';
    bool fits = buildSupportMailLink("support@tarrow.example", description, text, room);
    return fits ? std::string(text) : "(no fit: '" + std::string(text) + "')";
}

const std::string Start = "mailto:support@tarrow.example?subject=Pairmark&body=v110%20";

TEST(SupportMailLink, EncodesWhatALinkCannotCarry) {
    const struct {
        const char* description;
        const char* body;
    } cases[] = {
        {"", ""},
        {"Windows 10 Professional", "Windows%2010%20Professional"},
        {"Windows XP Professional, Service Pack 2",
         "Windows%20XP%20Professional%2C%20Service%20Pack%202"},
        {"a&b=c?d#e%f+g", "a%26b%3Dc%3Fd%23e%25f%2Bg"},
        {"keep-this_one.as~is09AZaz", "keep-this_one.as~is09AZaz"},
        {"\r\n\t\"<>", "%0D%0A%09%22%3C%3E"},
        {"Ελ", "%CE%95%CE%BB"}, // UTF-8 bytes, each encoded
        {"\x7F\xFF", "%7F%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(link(c.description), Start + c.body) << c.description;
}

TEST(SupportMailLink, HoldsAFullDescriptionOfEncodedBytes) {
    // Each comma grows to three characters, so 599 of them need 1,797 after Start, within the
    // default room.
    std::string description(599, ',');
    std::string body;
    for (size_t n = 0; n < description.size(); ++n) body += "%2C";
    EXPECT_EQ(link(description.c_str()), Start + body);
}

TEST(SupportMailLink, EmptyWhenTheRoomEnds) {
    std::string whole = Start + "Windows%2010";
    uint32_t exact = uint32_t(whole.size()) + 1; // terminator included
    EXPECT_EQ(link("Windows 10", exact), whole);
    EXPECT_EQ(link("Windows 10", exact - 1), "(no fit: '')");
    EXPECT_EQ(link("Windows 10", exact - 2), "(no fit: '')"); // ends inside an encoded byte
    EXPECT_EQ(link("Windows 10", 5), "(no fit: '')");
}

} // namespace
