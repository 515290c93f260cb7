/*
 * Tests DecodeText and EncodeText in both directions. The first suite decodes bytes, checks the
 * text and the encoding recognised, and encodes again with that encoding to get the same bytes.
 * The second starts from typed text and the encoding of the value it goes into, and checks the
 * bytes written.
 */
#include "platform/shared/text_encoding.h"

#include <gtest/gtest.h>

namespace {

// Beyond what Windows-1252 holds: the characters both desktops must show
// and write alike, those outside the Basic Multilingual Plane (two UTF-16
// units each) among them.
struct CharacterCase {
    std::string name;
    std::string bytes;
    std::u16string shown;
    // The encoding DecodeText must recognise; nothing but the bytes tells it.
    TextEncoding encoding;
};

void PrintTo(const CharacterCase& c, std::ostream* out) {
    *out << c.name;
}

class Characters : public testing::TestWithParam<CharacterCase> {};

TEST_P(Characters, ReadAsTheyWereWrittenAndWrittenBackUnchanged) {
    const DecodedText decoded = DecodeText(GetParam().bytes);
    EXPECT_EQ(decoded.text, GetParam().shown);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
    // Uses the encoding just found, as the text alone does not say which bytes it came from.
    EXPECT_EQ(EncodeText(decoded.text, decoded.encoding), GetParam().bytes);
}

// F4 90 80 80 would be U+110000, beyond the last character U+10FFFF, so it is no UTF-8 and each
// byte is read as one Windows-1252 character. The Polish literal is split because a "d" right
// after \xb3 would be taken as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Values, Characters,
    testing::Values(
        CharacterCase{"chinese", "\xe4\xb8\xad\xe6\x96\x87.zip", u"中文.zip", TextEncoding::Utf8},
        CharacterCase{"emoji", "emoji \xf0\x9f\x98\x80", u"emoji \U0001F600", TextEncoding::Utf8},
        CharacterCase{"last_character", "\xf4\x8f\xbf\xbf", u"\U0010FFFF", TextEncoding::Utf8},
        CharacterCase{"polish_in_utf8",
                      "\xc5\x81\xc3\xb3"
                      "d\xc5\xba",
                      u"Łódź", TextEncoding::Utf8},
        CharacterCase{"past_the_last_character_is_windows_1252", "\xf4\x90\x80\x80", u"ô\u0090€€",
                      TextEncoding::Windows1252}));

struct TypedCase {
    std::string name;
    std::u16string typed;
    // The encoding asked for, which is kept only if it can hold the whole text.
    TextEncoding shownIn;
    std::string written;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

class Typed : public testing::TestWithParam<TypedCase> {};

TEST_P(Typed, IsWrittenWhereItFitsElseInUtf8) {
    EXPECT_EQ(EncodeText(GetParam().typed, GetParam().shownIn), GetParam().written);
}

// One character outside Windows-1252 turns the whole value into UTF-8: next to the emoji, é is
// written as C3 A9, not E9. In the reversed pair each half becomes its own U+FFFD, six bytes in
// all.
INSTANTIATE_TEST_SUITE_P(
    Values, Typed,
    testing::Values(TypedCase{"emoji_into_a_windows_1252_value", u"Caf\u00e9 \U0001F600",
                              TextEncoding::Windows1252, "Caf\xc3\xa9 \xf0\x9f\x98\x80"},
                    TypedCase{"polish_into_a_windows_1252_value", u"\u0141a",
                              TextEncoding::Windows1252,
                              "\xc5\x81"
                              "a"},
                    TypedCase{"windows_1252_letters_stay_in_it", u"\u0160\u00e9",
                              TextEncoding::Windows1252, "\x8a\xe9"},
                    // A text box can hold half a pair; it is no character and is
                    // written as U+FFFD, never as bytes no UTF-8 reader takes.
                    TypedCase{"half_a_pair", std::u16string(u"a") + char16_t(0xD83D) + u"b",
                              TextEncoding::Utf8,
                              "a\xef\xbf\xbd"
                              "b"},
                    TypedCase{"a_pair_the_wrong_way_round",
                              std::u16string(1, char16_t(0xDE00)) + char16_t(0xD83D),
                              TextEncoding::Utf8, "\xef\xbf\xbd\xef\xbf\xbd"}));

} // namespace
