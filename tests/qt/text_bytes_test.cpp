/*
 * Checks that bytes turned into text for display come back as the same bytes, and that an edit is
 * written in the encoding the bytes were read in. ShowBytes yields a text with its encoding, and
 * BytesOf needs both to get back to bytes. One table of cases and one sweep over single bytes test
 * that pair directly. The last test follows the same path through the window, from a log on disk
 * through the list and the prompts back to the file.
 */
#include "platform/qt/text_bytes.h"
#include "tests/qt/window_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    std::string name;
    std::string bytes;
    QString shown;
    // May hold characters that the encoding of bytes lacks; written then tells what is expected
    // instead.
    QString edited; // what the user makes of it
    std::string written;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside TextCase; without it a
// failure would print the case as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class Texts : public testing::TestWithParam<TextCase> {};

TEST_P(Texts, ShowEveryByteAndWriteAnEditInTheEncodingTheyCameIn) {
    const TextCase& c = GetParam();
    const ShownText shown = ShowBytes(c.bytes);
    EXPECT_EQ(shown.text, c.shown);
    // A replacement character would mean that a byte was lost in decoding and could not be written
    // back.
    EXPECT_FALSE(shown.text.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(BytesOf(shown.text, shown.encoding), c.bytes) << "shown and written back untouched";
    // The encoding is the one found for the original bytes, not one worked out from the edited
    // text.
    EXPECT_EQ(BytesOf(c.edited, shown.encoding), c.written);
}

// Bytes that are not strict UTF-8 are expected as Windows-1252: the cut-short E2 82 shows as "â‚",
// and ED A0 80, which would encode the surrogate U+D800, as three characters. The five bytes
// Windows-1252 leaves undefined, such as 81, show as the control characters of the same number. An
// edit that Windows-1252 cannot hold turns the whole value into UTF-8: adding "✓" also changes é
// from E9 to C3 A9. In new cases, mind that a \x escape swallows every hex digit after it.
INSTANTIATE_TEST_SUITE_P(Encodings, Texts,
                         testing::Values(TextCase{.name = "windows_1252",
                                                  .bytes = "Caf\xe9",
                                                  .shown = u"Café"_qs,
                                                  .edited = u"Café au lait"_qs,
                                                  .written = "Caf\xe9 au lait"},
                                         TextCase{.name = "windows_1252_specials",
                                                  .bytes = "\x80 \x93quoted\x94",
                                                  .shown = u"€ “quoted”"_qs,
                                                  .edited = u"€ “quoted” ‰"_qs,
                                                  .written = "\x80 \x93quoted\x94 \x89"},
                                         TextCase{.name = "windows_1252_edited_beyond_it",
                                                  .bytes = "Caf\xe9",
                                                  .shown = u"Café"_qs,
                                                  .edited = u"Café ✓"_qs,
                                                  .written = "Caf\xc3\xa9 \xe2\x9c\x93"},
                                         TextCase{.name = "utf8",
                                                  .bytes = "Caf\xc3\xa9 \xe2\x9c\x93",
                                                  .shown = u"Café ✓"_qs,
                                                  .edited = u"Café ✓ 2"_qs,
                                                  .written = "Caf\xc3\xa9 \xe2\x9c\x93 2"},
                                         TextCase{.name = "valid_in_neither",
                                                  .bytes = "\x81\x8d\x8f\x90\x9d\xff",
                                                  .shown = u"\u0081\u008d\u008f\u0090\u009dÿ"_qs,
                                                  .edited = u"\u0081\u008d\u008f\u0090\u009dÿ!"_qs,
                                                  .written = "\x81\x8d\x8f\x90\x9d\xff!"},
                                         TextCase{.name = "overlong_utf8_is_not_utf8",
                                                  .bytes = "\xc0\xaf",
                                                  .shown = u"À¯"_qs,
                                                  .edited = u"À¯"_qs,
                                                  .written = "\xc0\xaf"},
                                         TextCase{.name = "utf8_cut_short",
                                                  .bytes = "ab\xe2\x82",
                                                  .shown = u"abâ‚"_qs,
                                                  .edited = u"abâ‚"_qs,
                                                  .written = "ab\xe2\x82"},
                                         TextCase{.name = "encoded_surrogate",
                                                  .bytes = "\xed\xa0\x80",
                                                  .shown = u"í\u00a0€"_qs,
                                                  .edited = u"í\u00a0€"_qs,
                                                  .written = "\xed\xa0\x80"},
                                         TextCase{.name = "byte_order_mark_inside_a_value",
                                                  .bytes = "\xef\xbb\xbfx",
                                                  .shown = u"\ufeffx"_qs,
                                                  .edited = u"\ufeffxy"_qs,
                                                  .written = "\xef\xbb\xbfxy"},
                                         TextCase{.name = "plain_ascii",
                                                  .bytes = "tax.zip",
                                                  .shown = u"tax.zip"_qs,
                                                  .edited = u"tax2.zip"_qs,
                                                  .written = "tax2.zip"}));

// No clash with the cases above, which are registered as Encodings/Texts.
TEST(Texts, EveryByteReadsBackAsItself) {
    for (int byte = 0; byte < 256; ++byte) {
        // Built by length, so that byte 0 gives a string of one byte rather than an empty one.
        // From 128 up, a lone byte is never valid UTF-8.
        const std::string bytes(1, static_cast<char>(byte));
        const ShownText shown = ShowBytes(bytes);
        EXPECT_EQ(BytesOf(shown.text, shown.encoding), bytes) << byte;
        EXPECT_NE(shown.text, QString(QChar::ReplacementCharacter)) << byte;
    }
}

// Through the real prompt: part of a Windows-1252 name retyped.
TEST_F(RealWindow, AnEditedWindows1252NameIsWrittenBackInWindows1252) {
    // Must be on disk before the window is opened again below, as the form made by the fixture
    // started without it.
    WriteBytes("ziplog.ini", "ark\r\nCaf\xe9\r\nd:\\caf\xe9.zip\r\n");
    Form1 reloaded(runtime, files);
    runtime.Open(Form1Window(), reloaded.Events());
    auto& list = Control<QListWidget>("List1");
    ASSERT_EQ(list.item(0)->text(), u"Café"_qs);

    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list around it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(0)).center());
    // Queued before the click that brings up the prompts. The path is asked first and kept, then
    // the name is retyped.
    ModalAnswers answers({ModalAnswers::Kept(), ModalAnswers::Typed(u"Café au lait"_qs)});
    QTest::mouseClick(&Control("Command3"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(answers.SeenDialogs()[0].defaultText, u"d:\\café.zip"_qs);
    // Compared as raw bytes: é stays the single byte E9 both in the retyped name and in the path
    // that was kept.
    EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nCaf\xe9 au lait\r\nd:\\caf\xe9.zip\r\n");
}

} // namespace
