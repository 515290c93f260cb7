/*
 * Runs the form's Add, Delete, Edit and drop handlers against scripted answers and checks the
 * prompts, messages, table slots, shown rows, selection and saved file that result. Most of the
 * work is table driven: a case writes a catalogue, loads it, performs its actions and is judged by
 * the last of them. Two numberings run through the cases, the row in the shown list and the slot
 * in the table, and they drift apart once a delete leaves a gap. A separate test at the end fills
 * the table to its limit.
 */
#include "tests/support/catalogue_files.h"
#include "tests/support/form1_probe.h"
#include "tests/support/form_in_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

using Prompt = ScriptedRuntime::Prompt;

// The expected prompts are compared whole with the recorded ones, so wording, title, preset text
// and the last flag all count. The path prompts set that flag and the name prompts leave it at its
// default.
const Prompt AddPath{"Enter new zip file path", "ZIP File Entry", "", true};
const Prompt AddName{"Enter a name for this zip file", "ZIP File Entry", ""};
// Add's first prompt after a drop: the dropped file's path is in it.
Prompt DroppedPath(const std::string& path) {
    return {"Enter new zip file path", "ZIP File Entry", path, true};
}
// Edit offers the stored value as the preset text, so a case that expects EditPath("b.zip") also
// proves that the right entry was picked.
Prompt EditPath(const std::string& current) {
    return {"Enter zip file path", "ZIP File Entry", current, true};
}
Prompt EditName(const std::string& current) {
    return {"Enter a name for the zip file", "ZIP File Entry", current};
}

// One step of a case. Only Select uses row, and only Drop uses the two lists.
struct Action {
    enum Kind { Add, Delete, Edit, Select, Drop } kind;
    // A position in the shown list, counted from 0 without the gaps, not a slot number.
    int row = -1;
    std::vector<std::string> files = {};   // dropped on the window
    // A folder has to be named in files too, because MakeDropped walks through files and only
    // looks names up here.
    std::vector<std::string> folders = {}; // of those, the ones made as folders
};
const Action Add{Action::Add};
const Action Delete{Action::Delete};
const Action Edit{Action::Edit};
Action Select(int row) {
    return {Action::Select, row};
}
Action Drop(std::vector<std::string> files, std::vector<std::string> folders = {}) {
    return {Action::Drop, -1, std::move(files), std::move(folders)};
}

using Slots = std::map<int, std::pair<std::string, std::string>>;

// A starting catalogue, the steps to take and everything that must hold after the last step. The
// prompts and answers belong to that last step alone.
struct CommandCase {
    std::string name;
    Entries before;
    std::vector<Action> actions;
    // Used in prompt order. An empty string, or running out of answers, stands for a cancelled
    // prompt: {"d.zip"} gives Add a path and then cancels at the name.
    std::vector<std::string> answers;
    std::vector<Prompt> prompts;
    // Keyed by slot number, each value being the name and then the path. The keys show where an
    // entry sits, so a gap left by a delete is visible: {0, 2} means that slot 1 is free.
    Slots after; // every occupied slot
    // Whether the last action writes ziplog.ini. Earlier actions may have written it without
    // counting here.
    bool rewritten;
    // A command that goes through refreshes the list and leaves no row selected, hence -1. One
    // that is cancelled or refused keeps the selection it found, such as 2 after Select(2) and a
    // cancelled Add.
    int selectedAfter = -1;
    std::vector<std::string> messages = {};
};

// Picked up by GoogleTest through argument-dependent lookup, so that a failing case is reported by
// its name.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// Loaded into slots 0, 1 and 2 in this order, so at the start of a case row and slot numbers
// agree.
const Entries ABC = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}};
const std::string LineBreakRefused = "A zip file path or name cannot hold a line break.";

// The parameter comes from one base, and the form with its scripted runtime from the other.
class Commands : public testing::TestWithParam<CommandCase>, protected FormInFolder {
protected:
    // Turns an action into the same handler call or state that the window would cause. Add, Delete
    // and Edit are the buttons 1, 2 and 3.
    void Perform(const Action& action) {
        switch (action.kind) {
        case Action::Add:
            form.Command1_Click();
            break;
        case Action::Delete:
            form.Command2_Click();
            break;
        case Action::Edit:
            form.Command3_Click();
            break;
        case Action::Select:
            // Sets the selection directly and calls no handler. The next command reads it from the
            // runtime.
            runtime.selectedRow = action.row;
            break;
        case Action::Drop:
            // The files have to exist before the handler runs, because it tells folders from files
            // and passes the folders over.
            MakeDropped(action);
            runtime.dropped = action.files;
            form.Form_OLEDragDrop();
            break;
        }
    }

    // What a file manager drops is there: a folder where the case names
    // one, else an empty file.
    static void MakeDropped(const Action& drop) {
        for (const std::string& name : drop.files) {
            if (std::find(drop.folders.begin(), drop.folders.end(), name) != drop.folders.end()) {
                std::filesystem::create_directory(name);
            } else if (!std::filesystem::exists(name)) {
                // Only created when missing, so a file that is already there keeps its content.
                WriteBytes(name, "");
            }
        }
    }
};

// Loads the catalogue, plays the opening actions, clears the traces and then judges the last
// action alone. Every case needs at least one action, because back() is called on the list.
TEST_P(Commands, ChangeTheTableFromTheAnswersThenShowAndSaveIt) {
    const CommandCase& c = GetParam();
    WriteBytes("ziplog.ini", ZipLogText("ark", c.before));
    // Has to come after the file is written, since this is where the form reads its entries.
    form.Form_Load();
    // The actions that set the scene come first; the last is the one under test.
    for (std::size_t i = 0; i + 1 < c.actions.size(); ++i) {
        // Written as i + 1 < size, the loop leaves out the last action. For {Select(1), Delete,
        // Add} it performs the first two, and Add is left for the test proper.
        Perform(c.actions[i]);
    }
    // Gone since start-up, to tell whether the command writes it again.
    std::filesystem::remove("ziplog.ini");
    // Filled in only now, so an opening action cannot use up answers meant for the last one.
    runtime.answers.assign(c.answers.begin(), c.answers.end());
    // Messages are not cleared, so an opening action that reported something would make the case
    // fail.
    runtime.prompts.clear();
    Perform(c.actions.back());

    EXPECT_EQ(runtime.prompts, c.prompts);
    EXPECT_EQ(runtime.messages, c.messages);
    Slots occupied;
    Entries entries;
    // Walks the slots in ascending order and gathers two views: occupied keeps the slot numbers,
    // entries closes the gaps. After deleting row 1 of ABC they are {0: A, 2: C} and {A, C}.
    for (int slot = 0; slot < ZipEntryTable::SlotCount; ++slot) {
        const ZipEntry& entry = Form1Probe::CatalogueOf(form).ZipEntries[slot];
        if (!entry.IsFree()) {
            occupied[slot] = {entry.ZipName, entry.ZipPath};
            entries.emplace_back(entry.ZipName, entry.ZipPath);
        }
    }
    EXPECT_EQ(occupied, c.after);
    // The file was removed above, so it can exist only if the last action wrote it.
    EXPECT_EQ(std::filesystem::exists("ziplog.ini"), c.rewritten);
    if (c.rewritten) {
        // The gaps are not saved: the file lists the entries in slot order, one after another.
        EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", entries));
    }
    if (c.rewritten) {
        std::vector<std::string> names;
        for (const auto& entry : entries) {
            names.push_back(entry.first);
        }
        // The shown rows follow slot order as well. An entry added into a gap therefore appears in
        // the middle of the list, not at its end.
        EXPECT_EQ(runtime.rows, names);
    }
    EXPECT_EQ(runtime.selectedRow, c.selectedAfter);
}

// The cases with gaps show why a row has to be turned into a slot. With A to D in slots 0 to 3,
// deleting row 0 leaves B, C and D in slots 1 to 3. Row 1 is now C in slot 2, so the second delete
// leaves slots 1 and 3. Add takes the lowest free slot. Edit asks both questions even if the first
// is cancelled, but stores nothing unless both are answered: "" and then "B2" leaves B as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, Commands,
    testing::Values(
        CommandCase{.name = "add_to_an_empty_catalogue",
                    .before = {},
                    .actions = {Add},
                    .answers = {"c:\\zips\\a.zip", "A"},
                    .prompts = {AddPath, AddName},
                    .after = {{0, {"A", "c:\\zips\\a.zip"}}},
                    .rewritten = true},
        CommandCase{.name = "add_cancelled_at_the_path_asks_no_name",
                    .before = ABC,
                    .actions = {Add},
                    .answers = {},
                    .prompts = {AddPath},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false},
        CommandCase{.name = "add_cancelled_at_the_name",
                    .before = ABC,
                    .actions = {Select(2), Add},
                    .answers = {"d.zip"},
                    .prompts = {AddPath, AddName},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false,
                    .selectedAfter = 2},
        CommandCase{.name = "add_fills_the_gap_of_a_delete",
                    .before = ABC,
                    .actions = {Select(1), Delete, Add},
                    .answers = {"n.zip", "N"},
                    .prompts = {AddPath, AddName},
                    .after = {{0, ABC[0]}, {1, {"N", "n.zip"}}, {2, ABC[2]}},
                    .rewritten = true},
        CommandCase{.name = "add_a_name_already_listed",
                    .before = {{"A", "a.zip"}},
                    .actions = {Add},
                    .answers = {"other.zip", "A"},
                    .prompts = {AddPath, AddName},
                    .after = {{0, {"A", "a.zip"}}, {1, {"A", "other.zip"}}},
                    .rewritten = true},
        CommandCase{.name = "add_stores_blanks_as_typed",
                    .before = {},
                    .actions = {Add},
                    .answers = {"  c:\\my zips\\a.zip  ", "   "},
                    .prompts = {AddPath, AddName},
                    .after = {{0, {"   ", "  c:\\my zips\\a.zip  "}}},
                    .rewritten = true},
        CommandCase{.name = "add_refuses_a_path_with_a_line_break",
                    .before = {},
                    .actions = {Add},
                    .answers = {"a.zip\nrm -rf ~"},
                    .prompts = {AddPath},
                    .after = {},
                    .rewritten = false,
                    .selectedAfter = -1,
                    .messages = {LineBreakRefused}},
        CommandCase{.name = "add_refuses_a_name_with_a_line_break",
                    .before = {},
                    .actions = {Add},
                    .answers = {"a.zip", "two\r\nlines"},
                    .prompts = {AddPath, AddName},
                    .after = {},
                    .rewritten = false,
                    .selectedAfter = -1,
                    .messages = {LineBreakRefused}},
        CommandCase{.name = "delete_with_no_row_selected",
                    .before = ABC,
                    .actions = {Delete},
                    .answers = {},
                    .prompts = {},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false},
        CommandCase{.name = "delete_the_selected_row",
                    .before = ABC,
                    .actions = {Select(1), Delete},
                    .answers = {},
                    .prompts = {},
                    .after = {{0, ABC[0]}, {2, ABC[2]}},
                    .rewritten = true},
        CommandCase{.name = "delete_again_without_a_new_selection",
                    .before = ABC,
                    .actions = {Select(1), Delete, Delete},
                    .answers = {},
                    .prompts = {},
                    .after = {{0, ABC[0]}, {2, ABC[2]}},
                    .rewritten = false},
        CommandCase{.name = "delete_past_earlier_gaps_takes_the_row_shown",
                    .before = {{"A", "a.zip"}, {"B", "b.zip"}, {"C", "c.zip"}, {"D", "d.zip"}},
                    .actions = {Select(0), Delete, Select(1), Delete},
                    .answers = {},
                    .prompts = {},
                    .after = {{1, {"B", "b.zip"}}, {3, {"D", "d.zip"}}},
                    .rewritten = true},
        CommandCase{.name = "edit_with_no_row_selected_asks_nothing",
                    .before = ABC,
                    .actions = {Edit},
                    .answers = {},
                    .prompts = {},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false},
        CommandCase{.name = "edit_the_selected_row",
                    .before = ABC,
                    .actions = {Select(1), Edit},
                    .answers = {"new.zip", "New"},
                    .prompts = {EditPath("b.zip"), EditName("B")},
                    .after = {{0, ABC[0]}, {1, {"New", "new.zip"}}, {2, ABC[2]}},
                    .rewritten = true},
        CommandCase{.name = "edit_cancelled_at_the_path_still_asks_the_name",
                    .before = ABC,
                    .actions = {Select(1), Edit},
                    .answers = {"", "B2"},
                    .prompts = {EditPath("b.zip"), EditName("B")},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false,
                    .selectedAfter = 1},
        CommandCase{.name = "edit_with_the_name_cleared_deletes_nothing",
                    .before = ABC,
                    .actions = {Select(1), Edit},
                    .answers = {"b.zip", ""},
                    .prompts = {EditPath("b.zip"), EditName("B")},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false,
                    .selectedAfter = 1},
        CommandCase{.name = "edit_ok_without_retyping_still_refreshes",
                    .before = ABC,
                    .actions = {Select(0), Edit},
                    .answers = {"a.zip", "A"},
                    .prompts = {EditPath("a.zip"), EditName("A")},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = true},
        CommandCase{.name = "edit_past_an_earlier_gap_takes_the_row_shown",
                    .before = ABC,
                    .actions = {Select(0), Delete, Select(1), Edit},
                    .answers = {"c2.zip", "C2"},
                    .prompts = {EditPath("c.zip"), EditName("C")},
                    .after = {{1, ABC[1]}, {2, {"C2", "c2.zip"}}},
                    .rewritten = true},
        CommandCase{.name = "edit_refuses_a_line_break",
                    .before = ABC,
                    .actions = {Select(2), Edit},
                    .answers = {"c.zip\r", "C"},
                    .prompts = {EditPath("c.zip"), EditName("C")},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false,
                    .selectedAfter = 2,
                    .messages = {LineBreakRefused}},
        // A dropped file is added as if its path had been typed.
        CommandCase{.name = "a_dropped_file_confirmed_and_named",
                    .before = {},
                    .actions = {Drop({"tax papers.zip"})},
                    .answers = {"tax papers.zip", "Tax papers"},
                    .prompts = {DroppedPath("tax papers.zip"), AddName},
                    .after = {{0, {"Tax papers", "tax papers.zip"}}},
                    .rewritten = true},
        // Any file is taken, as the Add prompt takes any path.
        CommandCase{.name = "a_dropped_text_file",
                    .before = ABC,
                    .actions = {Drop({"notes.txt"})},
                    .answers = {"notes.txt", "Notes"},
                    .prompts = {DroppedPath("notes.txt"), AddName},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}, {3, {"Notes", "notes.txt"}}},
                    .rewritten = true},
        CommandCase{.name = "a_dropped_folder_is_passed_over",
                    .before = ABC,
                    .actions = {Drop({"photos"}, {"photos"})},
                    .answers = {},
                    .prompts = {},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false},
        CommandCase{
            .name = "files_and_a_folder_dropped_together",
            .before = ABC,
            .actions = {Drop({"d.zip", "photos", "e.zip"}, {"photos"})},
            .answers = {"d.zip", "D", "e.zip", "E"},
            .prompts = {DroppedPath("d.zip"), AddName, DroppedPath("e.zip"), AddName},
            .after =
                {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}, {3, {"D", "d.zip"}}, {4, {"E", "e.zip"}}},
            .rewritten = true},
        CommandCase{.name = "a_dropped_file_whose_path_is_changed",
                    .before = ABC,
                    .actions = {Drop({"d.zip"})},
                    .answers = {"e.zip", "E"},
                    .prompts = {DroppedPath("d.zip"), AddName},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}, {3, {"E", "e.zip"}}},
                    .rewritten = true},
        CommandCase{.name = "a_dropped_file_with_no_name_given",
                    .before = ABC,
                    .actions = {Drop({"d.zip"})},
                    .answers = {"d.zip"},
                    .prompts = {DroppedPath("d.zip"), AddName},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                    .rewritten = false},
        CommandCase{.name = "two_dropped_files_one_add_after_another",
                    .before = ABC,
                    .actions = {Select(1), Delete, Drop({"d.zip", "e.zip"})},
                    .answers = {"d.zip", "D", "e.zip", "E"},
                    .prompts = {DroppedPath("d.zip"), AddName, DroppedPath("e.zip"), AddName},
                    .after = {{0, ABC[0]}, {1, {"D", "d.zip"}}, {2, ABC[2]}, {3, {"E", "e.zip"}}},
                    .rewritten = true},
        CommandCase{.name = "two_dropped_files_the_first_cancelled",
                    .before = ABC,
                    .actions = {Drop({"d.zip", "e.zip"})},
                    .answers = {"", "e.zip", "E"},
                    .prompts = {DroppedPath("d.zip"), DroppedPath("e.zip"), AddName},
                    .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}, {3, {"E", "e.zip"}}},
                    .rewritten = true}));

// A drop brings a line break only where a file's name can hold one: not on
// Windows.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(LineBreakInAFileName, Commands,
                         testing::Values(CommandCase{
                             .name = "a_dropped_file_whose_name_holds_a_line_break",
                             .before = ABC,
                             .actions = {Drop({"new\nline.zip"})},
                             .answers = {"new\nline.zip"},
                             .prompts = {DroppedPath("new\nline.zip")},
                             .after = {{0, ABC[0]}, {1, ABC[1]}, {2, ABC[2]}},
                             .rewritten = false,
                             .messages = {LineBreakRefused}}));
#endif

// A fixture of its own, because GoogleTest does not let TEST_F and TEST_P share a test suite.
class FullTable : public testing::Test, protected FormInFolder {};

// Covers both sides of the limit in one run: the last free slot is filled, then a typed Add and a
// drop of two files are turned away without changing the file.
TEST_F(FullTable, TheThousandthEntryFitsAndTheNextIsRefusedAfterBothQuestions) {
    // 999 entries take slots 0 to 998, which leaves slot 999 as the only one for the next Add.
    WriteBytes("ziplog.ini", ZipLogText("ark", Numbered(999)));
    form.Form_Load();

    runtime.answers = {"last.zip", "Last"};
    form.Command1_Click();
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[999].ZipName, "Last");
    EXPECT_EQ(runtime.rows.size(), 1000u);
    // Filling the last slot is a normal Add and must not bring up the message about missing room.
    EXPECT_TRUE(runtime.messages.empty());

    // Taken after the entry that fitted, so it is the state each refused Add has to leave behind.
    const std::string full = ReadBytes("ziplog.ini");
    runtime.prompts.clear();
    runtime.answers = {"one-too-many.zip", "Too many"};
    form.Command1_Click();
    // The room is checked only after both answers are in, so the user is asked for path and name
    // before being refused.
    EXPECT_EQ(runtime.prompts, (std::vector<Prompt>{AddPath, AddName}));
    EXPECT_EQ(runtime.messages, std::vector<std::string>{"Out of zip file room!"});
    // The refused entry must not linger in the slot beyond the usable ones, where it would still
    // be part of the table.
    EXPECT_TRUE(Form1Probe::CatalogueOf(form).ZipEntries[ZipEntryTable::OverflowSlot].IsFree());
    EXPECT_EQ(ReadBytes("ziplog.ini"), full);
    EXPECT_EQ(runtime.rows.size(), 1000u);

    // Each dropped file is asked for and refused as a typed one is.
    runtime.prompts.clear();
    // Cleared so that the two refusals expected below can only come from the drop.
    runtime.messages.clear();
    // The dropped names must be real files here, or the test would not show that files are asked
    // for and then refused.
    WriteBytes("x.zip", "");
    WriteBytes("y.zip", "");
    runtime.dropped = {"x.zip", "y.zip"};
    // Two answers for each file, in the order of the drop. The refusal of x.zip must not end the
    // loop, so Y is asked for too and a second message follows.
    runtime.answers = {"x.zip", "X", "y.zip", "Y"};
    form.Form_OLEDragDrop();
    EXPECT_EQ(runtime.prompts,
              (std::vector<Prompt>{DroppedPath("x.zip"), AddName, DroppedPath("y.zip"), AddName}));
    EXPECT_EQ(runtime.messages,
              (std::vector<std::string>{"Out of zip file room!", "Out of zip file room!"}));
    // Still the bytes saved with the thousandth entry: neither dropped file has reached the
    // catalogue on disk.
    EXPECT_EQ(ReadBytes("ziplog.ini"), full);
}

} // namespace
