#include "platform/qt/text_bytes.h"
#include "tests/qt/window_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    std::string name;
    std::string bytes;
    QString shown;
    QString edited; // what the user makes of it
    std::string written;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class Texts : public testing::TestWithParam<TextCase> {};

TEST_P(Texts, ShowEveryByteAndWriteAnEditInTheEncodingTheyCameIn) {
    const TextCase& c = GetParam();
    const ShownText shown = ShowBytes(c.bytes);
    EXPECT_EQ(shown.text, c.shown);
    EXPECT_FALSE(shown.text.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(BytesOf(shown.text, shown.encoding), c.bytes) << "shown and written back untouched";
    EXPECT_EQ(BytesOf(c.edited, shown.encoding), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, Texts,
    testing::Values(
        TextCase{"windows_1252", "Caf\xe9", u"Café"_qs, u"Café au lait"_qs, "Caf\xe9 au lait"},
        TextCase{"windows_1252_specials", "\x80 \x93quoted\x94", u"€ “quoted”"_qs,
                 u"€ “quoted” ‰"_qs, "\x80 \x93quoted\x94 \x89"},
        TextCase{"windows_1252_edited_beyond_it", "Caf\xe9", u"Café"_qs, u"Café ✓"_qs,
                 "Caf\xc3\xa9 \xe2\x9c\x93"},
        TextCase{"utf8", "Caf\xc3\xa9 \xe2\x9c\x93", u"Café ✓"_qs, u"Café ✓ 2"_qs,
                 "Caf\xc3\xa9 \xe2\x9c\x93 2"},
        TextCase{"valid_in_neither", "\x81\x8d\x8f\x90\x9d\xff",
                 u"\u0081\u008d\u008f\u0090\u009dÿ"_qs, u"\u0081\u008d\u008f\u0090\u009dÿ!"_qs,
                 "\x81\x8d\x8f\x90\x9d\xff!"},
        TextCase{"overlong_utf8_is_not_utf8", "\xc0\xaf", u"À¯"_qs, u"À¯"_qs, "\xc0\xaf"},
        TextCase{"utf8_cut_short", "ab\xe2\x82", u"abâ‚"_qs, u"abâ‚"_qs, "ab\xe2\x82"},
        TextCase{"encoded_surrogate", "\xed\xa0\x80", u"í\u00a0€"_qs, u"í\u00a0€"_qs,
                 "\xed\xa0\x80"},
        TextCase{"byte_order_mark_inside_a_value", "\xef\xbb\xbfx", u"\ufeffx"_qs, u"\ufeffxy"_qs,
                 "\xef\xbb\xbfxy"},
        TextCase{"plain_ascii", "tax.zip", u"tax.zip"_qs, u"tax2.zip"_qs, "tax2.zip"}));

TEST(Texts, EveryByteReadsBackAsItself) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        const ShownText shown = ShowBytes(bytes);
        EXPECT_EQ(BytesOf(shown.text, shown.encoding), bytes) << byte;
        EXPECT_NE(shown.text, QString(QChar::ReplacementCharacter)) << byte;
    }
}

// Through the real prompt: part of a Windows-1252 name retyped.
TEST_F(RealWindow, AnEditedWindows1252NameIsWrittenBackInWindows1252) {
    WriteBytes("ziplog.ini", "ark\r\nCaf\xe9\r\nd:\\caf\xe9.zip\r\n");
    Form1 reloaded(runtime, files);
    runtime.Open(Form1Window(), reloaded.Events());
    auto& list = Control<QListWidget>("List1");
    ASSERT_EQ(list.item(0)->text(), u"Café"_qs);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(0)).center());
    ModalAnswers answers({ModalAnswers::Kept(), ModalAnswers::Typed(u"Café au lait"_qs)});
    QTest::mouseClick(&Control("Command3"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(answers.SeenDialogs()[0].defaultText, u"d:\\café.zip"_qs);
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nCaf\xe9 au lait\r\nd:\\caf\xe9.zip\r\n");
}

} // namespace
