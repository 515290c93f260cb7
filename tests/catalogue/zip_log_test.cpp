/*
 * Runs the catalogue's load and save against files on disk and compares the bytes, dates, folder
 * listing, list rows and messages that result. Most tests write a "ziplog.ini", let the form load
 * it, then add an entry through Command1_Click with scripted answers; others drive ZipLogWindow
 * directly on a Catalogue. The order matters: what the load found decides whether a later change
 * may be saved and whether a backup is due first. The last part feeds bytes straight to
 * ZipLogStart, which decides how much of a file is gathered and whether a line is too long.
 */
#include "app/zip_log_window.h"
#include "catalogue/zip_log_format.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/form1_probe.h"
#include "tests/support/form_in_folder.h"
#include "tests/support/unprivileged.h"

#include <chrono>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::string_literals;
using testing::HasSubstr;

// A std::string, so that expected file contents can be built from it with +.
const std::string DefaultProgram = Catalogue::DefaultZipProgram;

// Gathers the occupied slots in slot order as pairs of name and path. Gaps between slots vanish,
// so two catalogues compare equal here even if their entries sit in different slots.
Entries EntriesOf(const Catalogue& catalogue) {
    Entries entries;
    catalogue.ZipEntries.ForEachEntry(
        [&](const ZipEntry& entry) { entries.emplace_back(entry.ZipName, entry.ZipPath); });
    return entries;
}

// Tells a missing file (nullopt) from an empty one (""), which the start-up cases need, since an
// empty catalogue is deleted. symlink_status does not follow a link, so a link whose target is
// gone still counts as present.
std::optional<std::string> FileBytes(const char* name) {
    if (!std::filesystem::exists(std::filesystem::symlink_status(name))) {
        return std::nullopt;
    }
    return ReadBytes(name);
}

class ZipLogFolder : public testing::Test, protected FormInFolder {};

// What the start-up does to the file it read.
enum class Rewrite {
    None,       // not written at all: same bytes, same modification time
    Silent,     // only its line ends or a leading mark change
    AfterACopy, // more would change: the file as it was is kept first, and told of
};

// In fileBefore, nullopt means that no file is made; in fileAfter, that none may be left. toldOf
// is compared only for Rewrite::AfterACopy, as the other two kinds must show no message.
struct StartUpCase {
    std::string name;
    std::optional<std::string> fileBefore;
    std::string program;
    std::vector<std::string> rows;
    std::optional<std::string> fileAfter;
    Rewrite rewrite = Rewrite::None;
    std::string toldOf = ""; // what the message says was found
};

// GoogleTest finds this by argument lookup and prints the case's name beside a failure. The cases
// are instantiated without a name generator, so the test names themselves carry just an index.
void PrintTo(const StartUpCase& c, std::ostream* out) {
    *out << c.name;
}

// ZipLogFolder already brings testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class StartUp : public ZipLogFolder, public testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUp, ShowsTheFileAndKeepsACopyBeforeARewriteChangesMoreThanLineEnds) {
    const StartUpCase& c = GetParam();
    std::filesystem::file_time_type longAgo;
    if (c.fileBefore) {
        WriteBytes("ziplog.ini", *c.fileBefore);
        // With the file's date moved far back, even a rewrite with the same bytes shows as a
        // changed date, however soon after the file was made it happens.
        longAgo = DateLongAgo("ziplog.ini");
    }
    form.Form_Load();

    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipProgram, c.program);
    EXPECT_EQ(runtime.rows, c.rows);
    EXPECT_EQ(runtime.selectedRow, -1);
    EXPECT_EQ(FileBytes("ziplog.ini"), c.fileAfter);
    if (c.fileAfter) {
        // Compares two truths: the old date must survive for Rewrite::None and must be gone for
        // the other kinds. A silent rewrite that did not write would fail here as surely as a
        // needless one.
        EXPECT_EQ(std::filesystem::last_write_time("ziplog.ini") == longAgo,
                  c.rewrite == Rewrite::None);
    }
    if (c.rewrite == Rewrite::AfterACopy) {
        // The exact listing also shows that the save left no temporary file behind.
        EXPECT_EQ(FolderListing("."), "ziplog.ini\nziplog.ini.bak\n");
        // The backup holds the file as it was before the load, not the text as it was understood.
        EXPECT_EQ(FileBytes("ziplog.ini.bak"), c.fileBefore);
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0], HasSubstr("\"ziplog.ini\" is not as Tarnwell writes it"));
        EXPECT_THAT(runtime.messages[0], HasSubstr(c.toldOf));
        EXPECT_THAT(runtime.messages[0], HasSubstr("kept as \"ziplog.ini.bak\""));
    } else {
        // For the empty file that is deleted, and for the absent one, the folder must end up with
        // nothing in it.
        EXPECT_EQ(FolderListing("."), c.fileAfter ? "ziplog.ini\n" : "");
        EXPECT_THAT(runtime.messages, testing::IsEmpty());
    }
}

const std::string TwoEntries = "ark\r\nA\r\na.zip\r\nB\r\nb.zip\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    testing::Values(
        StartUpCase{.name = "absent",
                    .fileBefore = std::nullopt,
                    .program = DefaultProgram,
                    .rows = {},
                    .fileAfter = std::nullopt},
        StartUpCase{.name = "empty_file_is_deleted",
                    .fileBefore = "",
                    .program = DefaultProgram,
                    .rows = {},
                    .fileAfter = std::nullopt},
        StartUpCase{.name = "program_only",
                    .fileBefore = "ark\r\n",
                    .program = "ark",
                    .rows = {},
                    .fileAfter = "ark\r\n"},
        StartUpCase{.name = "already_as_written",
                    .fileBefore = TwoEntries,
                    .program = "ark",
                    .rows = {"A", "B"},
                    .fileAfter = TwoEntries},
        StartUpCase{.name = "values_stand_as_written",
                    .fileBefore = "ark\r\n  Tax, \"2024\" \r\n c:\\tax files\\a.zip \r\n",
                    .program = "ark",
                    .rows = {"  Tax, \"2024\" "},
                    .fileAfter = "ark\r\n  Tax, \"2024\" \r\n c:\\tax files\\a.zip \r\n"},
        StartUpCase{.name = "a_mark_after_the_start_is_text",
                    .fileBefore = "ark\r\n\xEF\xBB\xBF"
                                  "A\r\na.zip\r\n",
                    .program = "ark",
                    .rows = {"\xEF\xBB\xBF"
                             "A"},
                    .fileAfter = "ark\r\n\xEF\xBB\xBF"
                                 "A\r\na.zip\r\n"},
        StartUpCase{.name = "lf_only",
                    .fileBefore = "ark\nA\na.zip\nB\nb.zip\n",
                    .program = "ark",
                    .rows = {"A", "B"},
                    .fileAfter = TwoEntries,
                    .rewrite = Rewrite::Silent},
        StartUpCase{.name = "cr_only",
                    .fileBefore = "ark\rA\ra.zip\rB\rb.zip\r",
                    .program = "ark",
                    .rows = {"A", "B"},
                    .fileAfter = TwoEntries,
                    .rewrite = Rewrite::Silent},
        StartUpCase{.name = "line_ends_mixed",
                    .fileBefore = "ark\nA\r\na.zip\rB\rb.zip\r\n",
                    .program = "ark",
                    .rows = {"A", "B"},
                    .fileAfter = TwoEntries,
                    .rewrite = Rewrite::Silent},
        StartUpCase{.name = "last_line_without_line_end",
                    .fileBefore = "ark\r\nA\r\na.zip",
                    .program = "ark",
                    .rows = {"A"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\n",
                    .rewrite = Rewrite::Silent},
        StartUpCase{.name = "utf8_byte_order_mark_is_no_part_of_line_1",
                    .fileBefore = "\xEF\xBB\xBF"
                                  "ark\r\nA\r\na.zip\r\n",
                    .program = "ark",
                    .rows = {"A"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\n",
                    .rewrite = Rewrite::Silent},
        // Entries are read as they always were; the copy keeps what the
        // rewrite leaves out.
        StartUpCase{.name = "a_blank_line_shifts_the_later_lines",
                    .fileBefore = "ark\r\nA\r\na.zip\r\n\r\nB\r\nb.zip\r\n",
                    .program = "ark",
                    .rows = {"A", "b.zip"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\nb.zip\r\n\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "line 4, where a name belongs, is empty (a blank line, perhaps, "
                              "which moves every later line into the place of the one before "
                              "it)"},
        StartUpCase{.name = "two_blank_lines_further_on",
                    .fileBefore = "ark\r\nA\r\na.zip\r\n\r\nB\r\nb.zip\r\n\r\n\r\nC\r\nc.zip\r\n",
                    .program = "ark",
                    .rows = {"A", "b.zip", "c.zip"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\nb.zip\r\n\r\nc.zip\r\n\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "line 4 and 1 later line where a name belongs are empty"},
        StartUpCase{.name = "an_empty_name_with_a_path",
                    .fileBefore = "ark\r\nA\r\na.zip\r\n\r\nlost.zip\r\nC\r\nc.zip\r\n",
                    .program = "ark",
                    .rows = {"A", "C"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\nC\r\nc.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "line 4, where a name belongs, is empty"},
        StartUpCase{.name = "an_odd_number_of_lines",
                    .fileBefore = "ark\r\nA\r\na.zip\r\nB\r\n",
                    .program = "ark",
                    .rows = {"A", "B"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\nB\r\n\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "its last line, line 4, is a name with no path after it"},
        StartUpCase{.name = "a_blank_last_line",
                    .fileBefore = "ark\r\nA\r\na.zip\r\n\r\n",
                    .program = "ark",
                    .rows = {"A"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "line 4, where a name belongs, is empty"},
        StartUpCase{.name = "an_empty_first_line",
                    .fileBefore = "\r\nA\r\na.zip\r\nB\r\nb.zip\r\n",
                    .program = DefaultProgram,
                    .rows = {"A", "B"},
                    .fileAfter = DefaultProgram + "\r\nA\r\na.zip\r\nB\r\nb.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "its first line, the archive program, is empty"},
        StartUpCase{.name = "cr_before_crlf_ends_an_empty_line",
                    .fileBefore = "ark\r\r\nA\r\na.zip\r\n",
                    .program = "ark",
                    .rows = {"a.zip"},
                    .fileAfter = "ark\r\na.zip\r\n\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "line 2, where a name belongs, is empty"},
        StartUpCase{.name = "two_utf8_marks",
                    .fileBefore = "\xEF\xBB\xBF\xEF\xBB\xBF"
                                  "ark\r\nA\r\na.zip\r\n",
                    .program = "ark",
                    .rows = {"A"},
                    .fileAfter = "ark\r\nA\r\na.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "some of its lines are not as Tarnwell writes them"},
        // Notepad's "Unicode", in either byte order: read as the text it
        // holds, each value written back as new text, in UTF-8.
        StartUpCase{.name = "utf16_little_endian",
                    .fileBefore =
                        Utf16(u"ark\r\nCaf\u00e9 \u4e2d \U0001F600\r\nc:\\\u0141a.zip\r\n", false),
                    .program = "ark",
                    .rows = {"Caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"},
                    .fileAfter = "ark\r\nCaf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\r\nc:\\\xc5\x81"
                                 "a.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "Unicode (UTF-16)"},
        StartUpCase{.name = "utf16_big_endian",
                    .fileBefore = Utf16(u"ark\r\nCaf\u00e9\r\nc:\\caf\u00e9.zip\r\n", true),
                    .program = "ark",
                    .rows = {"Caf\xc3\xa9"},
                    .fileAfter = "ark\r\nCaf\xc3\xa9\r\nc:\\caf\xc3\xa9.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "Unicode (UTF-16)"},
        // A unit whose bytes hold those of CR or LF ends no line.
        StartUpCase{.name = "utf16_line_break_bytes_inside_characters",
                    .fileBefore = Utf16(u"ark\n\u0a0d\u0d0a\na.zip\n", false),
                    .program = "ark",
                    .rows = {"\xe0\xa8\x8d\xe0\xb4\x8a"},
                    .fileAfter = "ark\r\n\xe0\xa8\x8d\xe0\xb4\x8a\r\na.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "Unicode (UTF-16)"},
        StartUpCase{.name = "utf16_half_a_pair_and_a_stray_byte",
                    .fileBefore = Utf16(u"ark\r\nA"s + char16_t(0xD83D) + u"\r\na.zip", false) +
                                  "x",
                    .program = "ark",
                    .rows = {"A\xef\xbf\xbd"},
                    .fileAfter = "ark\r\nA\xef\xbf\xbd\r\na.zip\r\n",
                    .rewrite = Rewrite::AfterACopy,
                    .toldOf = "Unicode (UTF-16)"}));

// Values the format must carry byte for byte.
const Entries TrickyEntries = {
    {"Tax, 2024", "c:\\archive\\tax,2024.zip"},
    {"\"quoted\"", "\"c:\\with quotes.zip\""},
    {"  leading and trailing  ", "   d:\\spaced path\\x.zip   "},
    {"tab\there", "\t\\\\server\\share\\t.zip\t"},
    {"not UTF-8: \x80\x9f\xa0\xc3\x28\xff", "c:\\caf\xe9\\\xe0 la carte.zip"},
    {"nul\0inside"s, "p\0ath"s},
    {" ", ""},
    {"Same", "first.zip"},
    {"Same", "second.zip"},
    {std::string(LongestValue, 'n'), std::string(LongestValue, 'p')},
};

// Saves from one catalogue and loads into a fresh one, so what is compared can have come only
// through the file. The values cover quotes, commas, outer spaces, NUL, bytes that are not UTF-8,
// an empty path, and a name and a path of the greatest length.
TEST_F(ZipLogFolder, TrickyValuesComeBackByteForByte) {
    Catalogue saved;
    saved.ZipProgram = " /usr/bin/file-roller, \"odd\" \xe9 ";
    for (int slot = 0; slot < static_cast<int>(TrickyEntries.size()); ++slot) {
        saved.ZipEntries[slot] = {TrickyEntries[slot].first, TrickyEntries[slot].second};
    }
    ZipLogWindow(saved, *files, runtime).SaveZipLog();

    Catalogue loaded;
    EXPECT_TRUE(ZipLogWindow(loaded, *files, runtime).LoadZipLog());
    EXPECT_EQ(loaded.ZipProgram, saved.ZipProgram);
    EXPECT_EQ(EntriesOf(loaded), TrickyEntries);
    // No message from the load also means that it found nothing in the saved file that called for
    // a backup.
    EXPECT_THAT(runtime.messages, testing::IsEmpty());
}

// The file holds no slot numbers: entries in slots 0, 2 and 5 are written one after another, and
// the gaps leave no blank lines, which would be read back as empty names.
TEST_F(ZipLogFolder, WritesOccupiedSlotsInOrderEachLineEndedByCrLf) {
    struct Case {
        std::vector<int> slots;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {{}, "ark\r\n"},
        {{0}, "ark\r\nname0\r\npath0\r\n"},
        {{0, 2, 5}, "ark\r\nname0\r\npath0\r\nname2\r\npath2\r\nname5\r\npath5\r\n"},
    };
    // The cases share one file, so each save replaces what the case before it wrote.
    for (const Case& c : cases) {
        Catalogue catalogue;
        catalogue.ZipProgram = "ark";
        for (int slot : c.slots) {
            catalogue.ZipEntries[slot] = {"name" + std::to_string(slot),
                                          "path" + std::to_string(slot)};
        }
        ZipLogWindow(catalogue, *files, runtime).SaveZipLog();
        EXPECT_EQ(ReadBytes("ziplog.ini"), c.bytes);
    }
}

// The format has no way to quote a line break. Written out, the value would be read back as two
// lines and move the later ones out of their places, so the save is refused as a whole.
TEST_F(ZipLogFolder, AValueHoldingALineBreakIsNeverWritten) {
    WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n");
    // CR LF, LF and CR are all tried because the reader takes each of them as a line end.
    for (const char* broken : {"two\r\nlines", "two\nlines", "two\rlines"}) {
        Catalogue catalogue;
        catalogue.ZipProgram = "ark";
        catalogue.ZipEntries[0] = {"A", "a.zip"};
        catalogue.ZipEntries[1] = {"B", broken};
        runtime.messages.clear();
        ZipLogWindow(catalogue, *files, runtime).SaveZipLog();
        // Not even the sound entry in slot 0 causes a write; the file keeps its former bytes.
        EXPECT_EQ(ReadBytes("ziplog.ini"), "ark\r\nA\r\na.zip\r\n");
        ASSERT_EQ(runtime.messages.size(), 1u);
        EXPECT_THAT(runtime.messages[0], HasSubstr("\"ziplog.ini\" could not be saved"));
        EXPECT_THAT(runtime.messages[0], HasSubstr("line break"));
    }
}

// A file with a line longer than any name or path is no catalogue: however
// large, it is read only as far as that line, and kept as it is.
struct LongLine {
    std::string name;
    // A function rather than the bytes themselves, so that the huge files are made just when their
    // own test runs.
    std::function<void()> make;
    bool readAsACatalogue;
};

void PrintTo(const LongLine& c, std::ostream* out) {
    *out << c.name;
}

// The first three cases stand on both sides of the limit: a value of LongestValue bytes is read,
// one of LongestValue + 1 is not. The other two would cost much memory or time if the file were
// read whole before its lines were measured.
const LongLine LongLineFiles[] = {
    {.name = "the_longest_name",
     .make =
         [] {
             WriteBytes("ziplog.ini",
                        ZipLogText("ark", {{std::string(LongestValue, 'n'), "a.zip"}}));
         },
     .readAsACatalogue = true},
    {.name = "the_longest_path",
     .make =
         [] {
             WriteBytes("ziplog.ini", ZipLogText("ark", {{"A", std::string(LongestValue, 'p')}}));
         },
     .readAsACatalogue = true},
    {.name = "a_name_one_byte_longer",
     .make =
         [] {
             WriteBytes("ziplog.ini",
                        ZipLogText("ark", {{std::string(LongestValue + 1, 'n'), "a.zip"}}));
         },
     .readAsACatalogue = false},
    {.name = "a_name_of_100_megabytes",
     .make =
         [] {
             // 100 << 20 is 104,857,600 bytes in a single name.
             WriteBytes("ziplog.ini", ZipLogText("ark", {{std::string(100 << 20, 'n'), "a.zip"}}));
         },
     .readAsACatalogue = false},
    {.name = "a_sparse_file_of_2_gigabytes",
     .make =
         [] {
             WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n");
             // Growing the file fills it with zero bytes, which hold no line end, so everything
             // after "a.zip" is one line of nearly 2 GiB. The shift is done in uintmax_t because 2
             // << 30 is 2,147,483,648, one more than a 32-bit int can hold.
             std::filesystem::resize_file("ziplog.ini", std::uintmax_t(2) << 30);
         },
     .readAsACatalogue = false},
};

class LongLines : public ZipLogFolder, public testing::WithParamInterface<LongLine> {};

// Loads the file, adds an entry and then looks at the disk. For a file that is refused, the add
// must change the list on screen but not the file, and must say so.
TEST_P(LongLines, AreNoCatalogueAndTheFileIsLeftAsItIs) {
    GetParam().make();
    const auto longAgo = DateLongAgo("ziplog.ini");
    // Size and date stand in for the contents, which would be slow to compare at 2 gigabytes.
    const std::uintmax_t size = std::filesystem::file_size("ziplog.ini");
    form.Form_Load();
    runtime.answers = {"new.zip", "New"};
    form.Command1_Click();

    // Holds for both outcomes: a file that is refused is left without a backup, and one that is
    // read needs none.
    EXPECT_EQ(FolderListing("."), "ziplog.ini\n");
    if (GetParam().readAsACatalogue) {
        // The entry from the file and the new one. Here the add does save, so size and date are
        // not compared.
        EXPECT_EQ(runtime.rows.size(), 2u);
        EXPECT_THAT(runtime.messages, testing::IsEmpty());
        return;
    }
    EXPECT_EQ(std::filesystem::file_size("ziplog.ini"), size);
    EXPECT_EQ(std::filesystem::last_write_time("ziplog.ini"), longAgo);
    EXPECT_EQ(runtime.rows, std::vector<std::string>{"New"});
    // One message from the start and one from the add that could not be saved.
    ASSERT_EQ(runtime.messages.size(), 2u);
    EXPECT_EQ(runtime.messages[0],
              "\"ziplog.ini\" has a line of more than 64 KiB, longer than any name or path, so "
              "it is not read as a catalogue.\nTarnwell starts with an empty list and leaves that "
              "file as it is: changes made now cannot be saved.");
    EXPECT_THAT(runtime.messages[1], HasSubstr("This change cannot be saved"));
}

INSTANTIATE_TEST_SUITE_P(Files, LongLines, testing::ValuesIn(LongLineFiles));

// Permissions that give no one write access bind every user: the file is
// shown, never replaced, and every change says that it is not saved.
struct ReadOnly {
    std::string name;
    std::string bytes;
    bool readOnlyAtStart; // or made so while the window is open
    // One piece of text for each expected message, in the order shown; the number of messages must
    // match too.
    std::vector<std::string> toldOf;
};

void PrintTo(const ReadOnly& c, std::ostream* out) {
    *out << c.name;
}

// Removes or adds the write bits of owner, group and others and leaves the other bits alone.
// Adding gives write access to all three, whatever the file had before.
void MakeReadOnly(bool readOnly) {
    namespace fs = std::filesystem;
    fs::permissions("ziplog.ini",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

class ReadOnlyCatalogue : public ZipLogFolder, public testing::WithParamInterface<ReadOnly> {};

// The file must keep its bytes and its date whether it was read-only at the load or became so
// between the load and the change.
TEST_P(ReadOnlyCatalogue, IsShownAndNeverReplaced) {
    AsUnprivilegedUser([this] {
        const ReadOnly& c = GetParam();
        WriteBytes("ziplog.ini", c.bytes);
        const auto longAgo = DateLongAgo("ziplog.ini");
        MakeReadOnly(c.readOnlyAtStart);
        form.Form_Load();
        // Changes something just for the case that starts writable; for the others the bits are
        // already gone.
        MakeReadOnly(true);
        runtime.answers = {"new.zip", "New"};
        form.Command1_Click();
        // Read while the file is still read-only, so that it records the state the add left
        // behind.
        const auto written = std::filesystem::last_write_time("ziplog.ini");
        MakeReadOnly(false);

        EXPECT_EQ(ReadBytes("ziplog.ini"), c.bytes);
        EXPECT_EQ(written, longAgo);
        EXPECT_EQ(FolderListing("."), "ziplog.ini\n");
        // The new entry stays in the list although it was not saved.
        EXPECT_EQ(runtime.rows, (std::vector<std::string>{"A", "New"}));
        ASSERT_EQ(runtime.messages.size(), c.toldOf.size())
            << testing::PrintToString(runtime.messages);
        for (std::size_t message = 0; message < c.toldOf.size(); ++message) {
            EXPECT_THAT(runtime.messages[message], HasSubstr(c.toldOf[message]));
        }
    });
}

// A file read-only from the start is told of twice, at the load and at the change; one made so
// later is told of once, when its save fails. The LF-only file would have its line ends rewritten
// at the start if it were writable, and here it must keep them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyCatalogue,
    testing::Values(
        ReadOnly{
            .name = "as_written",
            .bytes = "ark\r\nA\r\na.zip\r\n",
            .readOnlyAtStart = true,
            .toldOf =
                {"\"ziplog.ini\" is read-only, so Tarnwell leaves it as it is: changes made now "
                 "cannot be saved while it stays so.",
                 "This change cannot be saved: \"ziplog.ini\" is read-only"}},
        ReadOnly{.name = "in_another_form",
                 .bytes = "ark\nA\na.zip\n",
                 .readOnlyAtStart = true,
                 .toldOf = {"\"ziplog.ini\" is read-only",
                            "This change cannot be saved: \"ziplog.ini\" is "
                            "read-only"}},
        ReadOnly{.name = "made_read_only_while_open",
                 .bytes = "ark\r\nA\r\na.zip\r\n",
                 .readOnlyAtStart = false,
                 .toldOf = {"\"ziplog.ini\" could not be saved (it is read-only)"}}));

// A file made writable again while the window is open is saved by the next
// change, and one the start-up rewrite would have kept is kept first.
struct WritableAgain {
    std::string name;
    std::string bytes;
    std::string backup; // none when no backup is due
};

void PrintTo(const WritableAgain& c, std::ostream* out) {
    *out << c.name;
}

class MadeWritableAgain : public ZipLogFolder, public testing::WithParamInterface<WritableAgain> {};

// The first add, of B, cannot be saved but stays in the list. The second, of C, comes once the
// file is writable and writes the whole list, so A, B and C all arrive on disk.
TEST_P(MadeWritableAgain, IsSavedByTheNextChange) {
    const WritableAgain& c = GetParam();
    WriteBytes("ziplog.ini", c.bytes);
    MakeReadOnly(true);
    form.Form_Load();
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();
    EXPECT_EQ(ReadBytes("ziplog.ini"), c.bytes);

    MakeReadOnly(false);
    runtime.answers = {"c.zip", "C"};
    form.Command1_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}}));
    // The blank line at the end stands where a name belongs, so writing the list would drop it.
    // That backup could not go with a rewrite at the load, so the first save that succeeds has to
    // make it.
    if (c.backup.empty()) {
        EXPECT_EQ(FolderListing("."), "ziplog.ini\n");
    } else {
        EXPECT_EQ(ReadBytes("ziplog.ini.bak"), c.backup);
        EXPECT_THAT(runtime.messages.back(), HasSubstr("\"ziplog.ini.bak\""));
    }
    // With everything saved, Command4_Click ends the run without asking a question.
    form.Command4_Click();
    EXPECT_TRUE(runtime.ended);
    EXPECT_THAT(runtime.questions, testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MadeWritableAgain,
                         testing::Values(WritableAgain{.name = "as_written",
                                                       .bytes = "ark\r\nA\r\na.zip\r\n",
                                                       .backup = ""},
                                         WritableAgain{.name = "with_a_blank_line_at_the_end",
                                                       .bytes = "ark\r\nA\r\na.zip\r\n\r\n",
                                                       .backup = "ark\r\nA\r\na.zip\r\n\r\n"}));

// A read-only catalogue that a start-up rewrite would have kept, deleted
// while the window is open: the next change writes the list, with nothing
// left to keep and nothing to tell.
TEST_F(ZipLogFolder, AReadOnlyCatalogueDeletedMeanwhileIsWrittenAgain) {
    WriteBytes("ziplog.ini", "ark\r\nA\r\na.zip\r\n\r\n");
    MakeReadOnly(true);
    form.Form_Load();
    // The start has its own messages, so the count taken here lets the later check show that the
    // add brought no more.
    const std::size_t told = runtime.messages.size();
    MakeReadOnly(false); // Windows deletes no read-only file
    std::filesystem::remove("ziplog.ini");
    runtime.answers = {"b.zip", "B"};
    form.Command1_Click();

    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", {{"A", "a.zip"}, {"B", "b.zip"}}));
    EXPECT_EQ(runtime.messages.size(), told);
    EXPECT_EQ(FolderListing("."), "ziplog.ini\n");
}

// The link is the user's: an empty catalogue behind it goes, the link stays,
// and the first Add writes through it again.
TEST(LinkToAnEmptyFile, StaysAndTheFirstAddWritesThroughIt) {
    namespace fs = std::filesystem;
    FormInFolder window;
    fs::create_directory("lists");
    WriteBytes("lists/mine.ini", "");
    std::error_code refused;
    // The relative target is resolved from the link's own folder. The error_code form reports a
    // refusal instead of throwing, so a system that does not let this user make links skips the
    // test rather than failing it.
    fs::create_symlink("lists/mine.ini", "ziplog.ini", refused);
    if (refused) {
        GTEST_SKIP() << "no symbolic link can be made here: " << refused.message();
    }
    window.form.Form_Load();
    // Looks at the link itself, so it holds even if the empty file behind it has been deleted.
    EXPECT_TRUE(fs::is_symlink("ziplog.ini"));
    EXPECT_THAT(window.runtime.rows, testing::IsEmpty());

    window.runtime.answers = {"a.zip", "A"};
    window.form.Command1_Click();

    // A save that put its new file in place of the name "ziplog.ini" would leave a plain file here
    // and "lists/mine.ini" without the entry. The link must keep its target, and the target must
    // receive the text.
    EXPECT_TRUE(fs::is_symlink("ziplog.ini"));
    EXPECT_EQ(fs::read_symlink("ziplog.ini"), fs::path("lists/mine.ini"));
    EXPECT_EQ(ReadBytes("lists/mine.ini"),
              std::string(Catalogue::DefaultZipProgram) + "\r\nA\r\na.zip\r\n");
    EXPECT_THAT(window.runtime.messages, testing::IsEmpty());
}

// The start reads a catalogue up to the first byte past its 1000th entry,
// and no further: a tail that cannot be read (or is gigabytes long) is
// never reached.
TEST(FullCatalogue, IsReadNoFurtherThanItsEntries) {
    TemporaryFolder folder;
    std::string full = "ark\r\n";
    for (int entry = 0; entry < ZipEntryTable::Capacity; ++entry) {
        full += "Name " + std::to_string(entry) + "\r\npath" + std::to_string(entry) + ".zip\r\n";
    }
    std::string beyond;
    for (int entry = 0; entry < 2000; ++entry) {
        beyond += "Beyond " + std::to_string(entry) + "\r\nbeyond.zip\r\n";
    }
    WriteBytes("ziplog.ini", full + beyond);
    FaultyFileSystem files;
    // Leaves one byte past the full catalogue readable. That byte is enough to tell that more
    // follows; a load that asked for further bytes would meet the fault.
    files.unreadableFrom = full.size() + 1;
    ScriptedRuntime runtime;
    Catalogue catalogue;

    // The load succeeds although entries are left out; the backup it tells of is what keeps them.
    EXPECT_TRUE(ZipLogWindow(catalogue, files, runtime).LoadZipLog());
    ASSERT_EQ(runtime.messages.size(), 1u);
    EXPECT_THAT(runtime.messages[0], HasSubstr("kept as \"ziplog.ini.bak\""));
    const Entries entries = EntriesOf(catalogue);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(ZipEntryTable::Capacity));
    // Entries are numbered from 0, so the 1000th is "Name 999".
    EXPECT_EQ(entries.back(), Entries::value_type("Name 999", "path999.zip"));
    // The backup holds the part past the readable bytes as well, so it cannot be put together from
    // what the load read.
    EXPECT_EQ(ReadBytes("ziplog.ini.bak"), full + beyond);
}

} // namespace

namespace {

struct SavedAs {
    std::string name;
    std::function<std::string(const std::string&)> encode; // of ASCII text
};

void PrintTo(const SavedAs& c, std::ostream* out) {
    *out << c.name;
}

class StartOfAFile : public testing::TestWithParam<SavedAs> {};

// In 64 KiB blocks, as a file is read.
ZipLogStart Gathered(const std::string& bytes) {
    ZipLogStart start;
    // Stops when the bytes run out or when Take returns false to say that it wants no more. For
    // 70,000 bytes the blocks are 65,536 and then 4,464 long; for an empty string Take is not
    // called.
    for (std::size_t at = 0;
         at < bytes.size() && start.Take(std::string_view(bytes).substr(
                                  at, std::min<std::size_t>(65536, bytes.size() - at)));
         at += 65536) {
    }
    return start;
}

// 1003 entries are three more than a catalogue holds. The text is 17,845 bytes in eight-bit form
// and about twice that in UTF-16, so it arrives in a single block, and the cut has to be made
// inside that block, not merely between blocks.
TEST_P(StartOfAFile, EndsPastAFullCatalogueWhateverItsLinesAreSavedIn) {
    std::string text = "ark\r\n";
    for (int entry = 0; entry < 1003; ++entry) {
        text += "name" + std::to_string(entry) + "\r\npath" + std::to_string(entry) + "\r\n";
    }
    const std::string bytes = GetParam().encode(text);
    const ZipLogStart start = Gathered(bytes);

    EXPECT_FALSE(start.HasOverlongLine());
    EXPECT_LT(start.Bytes().size(), bytes.size());
    Catalogue catalogue;
    // What was gathered must still reach far enough past the last entry for the reader to see that
    // some were left out.
    EXPECT_TRUE(ReadZipLog(start.Bytes(), catalogue).entriesLeftOut);
    EXPECT_EQ(catalogue.ZipEntries[999].ZipPath, "path999");
}

// The long line has no line end, so its length must be judged from the characters seen so far. In
// UTF-16 the same value takes twice as many bytes in the file and must still fit.
TEST_P(StartOfAFile, TakesTheLongestValueButNoLonger) {
    const std::string longest = GetParam().encode("ark\r\n" + std::string(LongestValue, 'n'));
    EXPECT_FALSE(Gathered(longest).HasOverlongLine());
    const std::string longer = GetParam().encode("ark\r\n" + std::string(LongestValue + 1, 'n'));
    EXPECT_TRUE(Gathered(longer).HasOverlongLine());
}

// A value is as long as the UTF-8 it is written back in, whatever the file
// was saved in: a UTF-16 name that the start-up takes in is one the save can
// write.
struct LongName {
    std::string name;
    // A string because a character beyond U+FFFF takes two UTF-16 units.
    std::u16string character; // one character, repeated
    std::string utf8;         // the same character in UTF-8
    std::size_t count;
    bool overlong;
};

void PrintTo(const LongName& c, std::ostream* out) {
    *out << c.name;
}

class LengthRule : public testing::TestWithParam<LongName> {};

// Builds the same line in UTF-8 and in both UTF-16 byte orders and expects one verdict for the
// three. Each line is closed by CR LF, so the line end must not count towards the length.
TEST_P(LengthRule, IsOneForBothEncodings) {
    const LongName& c = GetParam();
    std::u16string line;
    std::string utf8;
    for (std::size_t n = 0; n < c.count; ++n) {
        line += c.character;
        utf8 += c.utf8;
    }
    EXPECT_EQ(Gathered("ark\r\n" + utf8 + "\r\n").HasOverlongLine(), c.overlong);
    EXPECT_EQ(Gathered(Utf16(u"ark\r\n" + line + u"\r\n", false)).HasOverlongLine(), c.overlong);
    EXPECT_EQ(Gathered(Utf16(u"ark\r\n" + line + u"\r\n", true)).HasOverlongLine(), c.overlong);
}

// 30,000 characters of three bytes are 90,000 bytes in UTF-8 but 60,000 in UTF-16, so counting the
// file's own bytes against 64 KiB would wrongly let the UTF-16 form through. A surrogate pair is
// four bytes in UTF-8; counting its halves as three bytes each would make six and refuse names
// that fit.
INSTANTIATE_TEST_SUITE_P(Names, LengthRule,
                         testing::Values(LongName{"three_byte_characters_that_fit", u"\u4e2d",
                                                  "\xE4\xB8\xAD", LongestValue / 3, false},
                                         LongName{"thirty_thousand_three_byte_characters",
                                                  u"\u4e2d", "\xE4\xB8\xAD", 30000, true},
                                         LongName{"surrogate_pairs_that_fit", u"\U0001F600",
                                                  "\xF0\x9F\x98\x80", LongestValue / 4, false},
                                         LongName{"one_surrogate_pair_too_many", u"\U0001F600",
                                                  "\xF0\x9F\x98\x80", LongestValue / 4 + 1, true}));

INSTANTIATE_TEST_SUITE_P(
    Forms, StartOfAFile,
    testing::Values(SavedAs{"eight_bit", [](const std::string& text) { return text; }},
                    SavedAs{"utf16_little_endian",
                            [](const std::string& text) {
                                // Widens each char to one UTF-16 unit, which is right for ASCII
                                // alone: a UTF-8 sequence would turn into several wrong
                                // characters.
                                return Utf16(std::u16string(text.begin(), text.end()), false);
                            }},
                    SavedAs{"utf16_big_endian", [](const std::string& text) {
                                return Utf16(std::u16string(text.begin(), text.end()), true);
                            }}));

} // namespace
