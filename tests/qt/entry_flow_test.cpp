#include "tests/qt/modal_answers.h"
#include "tests/qt/window_fixture.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/child_processes.h"
#include "tests/support/form1_probe.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <gmock/gmock.h>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Answer = ModalAnswers::Answer;

QPoint RowCentre(QListWidget& list, int row) {
    return list.visualItemRect(list.item(row)).center();
}

void DoubleClickRow(QListWidget& list, int row) {
    DoubleClick(list.viewport(), Qt::LeftButton, RowCentre(list, row));
}

TEST_F(RealWindow, AddAsksThroughTheRealPromptsThenShowsTheRowAndWritesTheFile) {
    const std::string archive = "c:\\zips\\tax papers.zip";
    ModalAnswers answers(
        {ModalAnswers::Typed(QString::fromStdString(archive)), ModalAnswers::Typed("Tax papers")});
    QTest::mouseClick(&Control("Command1"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    ASSERT_EQ(answers.SeenDialogs().size(), 2u);
    EXPECT_EQ(answers.SeenDialogs()[0].title, "ZIP File Entry");
    EXPECT_EQ(answers.SeenDialogs()[0].text, "Enter new zip file path");
    EXPECT_EQ(answers.SeenDialogs()[1].text, "Enter a name for this zip file");
    const QString sixtyCharacters = "/home/someone/Documents/Archives 2024/tax papers, backup.zip";
    ASSERT_EQ(sixtyCharacters.size(), 60);
    EXPECT_GE(answers.SeenDialogs()[0].fieldWidth,
              QFontMetrics(QApplication::font()).horizontalAdvance(sixtyCharacters))
        << "a path of 60 characters shows whole";
    auto& list = Control<QListWidget>("List1");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "Tax papers");
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              std::string(Catalogue::DefaultZipProgram) + "\r\nTax papers\r\n" + archive + "\r\n");
}

// The prompts have no Alt keys: Alt with a letter, pressed in search of
// one, puts nothing into the path or the name that Enter then saves.
TEST_F(RealWindow, AltWithALetterInAPromptTypesNothing) {
    ModalAnswers answers(
        {ModalAnswers::KeyedWithAlt("/x/alt.zip"), ModalAnswers::KeyedWithAlt("Alt")});
    QTest::mouseClick(&Control("Command1"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              std::string(Catalogue::DefaultZipProgram) + "\r\nAlt\r\n/x/alt.zip\r\n");
}

// Every prompt is the one dialog, kept, so that memory does not grow with
// prompts; each shows its own title, text and default, never what an
// earlier prompt held or was given.
TEST_F(RealWindow, EveryPromptIsOneDialogShownAfreshWithItsOwnTextAndDefault) {
    auto& list = Control<QListWidget>("List1");
    ModalAnswers answers({ModalAnswers::Typed("a.zip"), ModalAnswers::Typed("A"),
                          ModalAnswers::Kept(), ModalAnswers::Typed("B"),
                          ModalAnswers::Cancelled()});
    QTest::mouseClick(&Control("Command1"), Qt::LeftButton);
    list.setCurrentRow(0);
    QTest::mouseClick(&Control("Command3"), Qt::LeftButton);
    QTest::mouseClick(&Control("Command1"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    const std::vector<ModalAnswers::Seen>& seen = answers.SeenDialogs();
    ASSERT_EQ(seen.size(), 5u);
    const std::vector<std::pair<QString, QString>> shown = {
        {"Enter new zip file path", ""},  {"Enter a name for this zip file", ""},
        {"Enter zip file path", "a.zip"}, {"Enter a name for the zip file", "A"},
        {"Enter new zip file path", ""},
    };
    ASSERT_NE(seen[0].dialog, nullptr) << "the first prompt's dialog is gone";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].title, "ZIP File Entry") << "prompt " << i;
        EXPECT_EQ(seen[i].text, shown[i].first) << "prompt " << i;
        EXPECT_EQ(seen[i].defaultText, shown[i].second) << "prompt " << i;
        EXPECT_EQ(seen[i].dialog, seen[0].dialog) << "prompt " << i << " is a new dialog";
    }
    EXPECT_EQ(Window().findChildren<QInputDialog*>().size(), 1);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "B");
}

// Files dropped from a file manager, as Qt hands the drop to the window.
void DropFiles(QWidget& window, const std::vector<QString>& paths) {
    ASSERT_TRUE(window.acceptDrops()) << "the window takes no drops from the display";
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.push_back(QUrl::fromLocalFile(path));
    }
    data.setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

struct DropCase {
    std::string name;
    std::vector<QString> files;        // in the test's folder
    std::vector<QString> folders = {}; // of those, the ones made as folders
    std::vector<Answer> answers;
    std::vector<QString> pathsShown; // in each Add's first prompt
    std::vector<QString> rows;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class Drops : public RealWindow, public testing::WithParamInterface<DropCase> {
protected:
    // The full path of a file or folder of the test's folder, as a file
    // manager drops it; made there first.
    QString Made(const QString& name) {
        const fs::path path = folder.Path() / name.toStdString();
        if (std::find(GetParam().folders.begin(), GetParam().folders.end(), name) !=
            GetParam().folders.end()) {
            fs::create_directory(path);
        } else {
            WriteBytes(path, "");
        }
        return QString::fromStdString(path.string());
    }
    QString InFolder(const QString& name) const {
        return QString::fromStdString((folder.Path() / name.toStdString()).string());
    }
};

// Each dropped file starts an Add with its path in the first prompt, one
// after another once the drop is done with; a folder starts nothing.
TEST_P(Drops, StartAnAddForEachFileWithItsPathInThePrompt) {
    ModalAnswers answers(GetParam().answers);
    std::vector<QString> dropped;
    for (const QString& name : GetParam().files) {
        dropped.push_back(Made(name));
    }
    DropFiles(Window(), dropped);
    QTRY_VERIFY_WITH_TIMEOUT(answers.AllAnswered(), 5000); // the prompts, after the drop
    QApplication::processEvents(); // the drop's handler, when no prompt was to come

    std::vector<QString> pathsShown;
    for (const ModalAnswers::Seen& seen : answers.SeenDialogs()) {
        if (seen.text == "Enter new zip file path") {
            pathsShown.push_back(seen.defaultText);
        }
    }
    std::vector<QString> expectedPaths;
    for (const QString& name : GetParam().pathsShown) {
        expectedPaths.push_back(InFolder(name));
    }
    EXPECT_EQ(pathsShown, expectedPaths);
    auto& list = Control<QListWidget>("List1");
    std::vector<QString> rows;
    rows.reserve(static_cast<std::size_t>(list.count()));
    for (int row = 0; row < list.count(); ++row) {
        rows.push_back(list.item(row)->text());
    }
    EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Drops,
    testing::Values(DropCase{.name = "one_file",
                             .files = {"tax papers.zip"},
                             .answers = {ModalAnswers::Kept(), ModalAnswers::Typed("Tax papers")},
                             .pathsShown = {"tax papers.zip"},
                             .rows = {"Tax papers"}},
                    DropCase{.name = "two_files",
                             .files = {"a.zip", "b.zip"},
                             .answers = {ModalAnswers::Kept(), ModalAnswers::Typed("A"),
                                         ModalAnswers::Kept(), ModalAnswers::Typed("B")},
                             .pathsShown = {"a.zip", "b.zip"},
                             .rows = {"A", "B"}},
                    DropCase{.name = "two_files_the_first_cancelled",
                             .files = {"a.zip", "b.zip"},
                             .answers = {ModalAnswers::Cancelled(), ModalAnswers::Kept(),
                                         ModalAnswers::Typed("B")},
                             .pathsShown = {"a.zip", "b.zip"},
                             .rows = {"B"}},
                    DropCase{.name = "a_folder",
                             .files = {"photos"},
                             .folders = {"photos"},
                             .answers = {},
                             .pathsShown = {},
                             .rows = {}},
                    DropCase{.name = "a_folder_between_two_files",
                             .files = {"a.zip", "photos", "b.zip"},
                             .folders = {"photos"},
                             .answers = {ModalAnswers::Kept(), ModalAnswers::Typed("A"),
                                         ModalAnswers::Kept(), ModalAnswers::Typed("B")},
                             .pathsShown = {"a.zip", "b.zip"},
                             .rows = {"A", "B"}}));

// A drop made while the prompts of an earlier one are open starts nothing:
// its Add would open over them.
TEST_F(RealWindow, ADropWhileAPromptIsOpenIsIgnored) {
    ModalAnswers answers({ModalAnswers::Kept(), ModalAnswers::Typed("A")});
    WriteBytes("a.zip", "");
    WriteBytes("b.zip", "");
    const QString a = QString::fromStdString((folder.Path() / "a.zip").string());
    DropFiles(Window(), {a});
    DropFiles(Window(), {QString::fromStdString((folder.Path() / "b.zip").string())});
    QTRY_VERIFY_WITH_TIMEOUT(answers.AllAnswered(), 5000); // the first drop's prompts
    QApplication::processEvents();

    ASSERT_EQ(answers.SeenDialogs().size(), 2u);
    EXPECT_EQ(answers.SeenDialogs()[0].defaultText, a);
    auto& list = Control<QListWidget>("List1");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "A");
}

// A catalogue and a stand-in archive program that records what it is given.
class WindowWithArchives : public RealWindow {
protected:
    void PrepareFolder() override {
        const fs::path standIn = folder.Path() / "stand-in archive program";
        WriteBytes(standIn, "#!/bin/sh\n"
                            "printf '%s' \"$1\" > received.part && mv received.part received\n"
                            "printf '%s' \"$#\" > count.part && mv count.part count\n");
        fs::permissions(standIn, fs::perms::owner_all);
        for (const std::string& archive : Archives()) {
            WriteBytes(archive, "PK\x03\x04");
        }
        std::string log = standIn.string() + "\r\n";
        for (const std::string& archive : Archives()) {
            log += "Archive " + archive + "\r\n  " + archive + "\r\n";
        }
        log += "Gone\r\nmissing.zip\r\n";
        WriteBytes("ziplog.ini", log);
    }
    virtual std::vector<std::string> Archives() const { return {"tax papers.zip"}; }

    // What the stand-in received, once it has run; nothing, and a failure,
    // if it has not run within the patience given.
    std::optional<std::string> Received(std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!fs::exists("count")) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the stand-in archive program left no record within "
                              << patience.count() << " ms";
                return std::nullopt;
            }
            QTest::qWait(20);
        }
        EXPECT_EQ(ReadBytes("count"), "1");
        return ReadBytes("received");
    }

    // Holds when the stand-in was never started. A start is made before the
    // action that asks for it returns, and is a child of this process until
    // it has ended and left its record, so once no child is left the record
    // tells.
    void ExpectNotStarted() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ChildProcesses().empty()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "a program this test started still ran after 10 s";
                return;
            }
            QTest::qWait(20);
        }
        EXPECT_FALSE(fs::exists("count"))
            << "the archive program was started with " << ReadBytes("received");
    }
};

TEST_F(WindowWithArchives, AMissingArchiveIsToldInABoxTitledTarnwell) {
    ModalAnswers answers({ModalAnswers::Kept()});
    auto& list = Control<QListWidget>("List1");
    DoubleClickRow(list, 1);
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(answers.SeenDialogs()[0].title, "Tarnwell");
    EXPECT_EQ(answers.SeenDialogs()[0].text, "File doesn't exist!");
    // Room for the title in a bold face, an icon and a close button.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    EXPECT_GE(answers.SeenDialogs()[0].width,
              title.horizontalAdvance("Tarnwell") + 3 * title.height());
    ExpectNotStarted();
}

// A screen reader's "Open" on a row, as a double-click on it: the archive
// program gets the row's path, or the box says the archive is missing.
TEST_F(WindowWithArchives, ARowsOpenActionDoesWhatADoubleClickOnItDoes) {
    auto& list = Control<QListWidget>("List1");
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&list);
    ASSERT_EQ(shown->childCount(), 2);
    const auto actions = [&](int row) { return shown->child(row)->actionInterface(); };
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(shown->child(row)->role(), QAccessible::ListItem);
        EXPECT_EQ(shown->child(row)->text(QAccessible::Name), list.item(row)->text());
        ASSERT_NE(actions(row), nullptr);
        EXPECT_EQ(actions(row)->actionNames().value(0), "Open");
    }

    actions(0)->doAction("Open");
    EXPECT_EQ(Received(std::chrono::seconds(10)), "tax papers.zip");
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[0].ZipPath, "tax papers.zip");

    ModalAnswers answers({ModalAnswers::Kept()});
    actions(1)->doAction("Open");
    QTRY_VERIFY_WITH_TIMEOUT(answers.AllAnswered(), 5000);
    EXPECT_EQ(answers.SeenDialogs()[0].text, "File doesn't exist!");
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(WindowWithArchives, OnlyThePrimaryButtonsDoubleClickOpensARow) {
    auto& list = Control<QListWidget>("List1");
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        DoubleClick(list.viewport(), button, RowCentre(list, 0));
    }
    ExpectNotStarted();
}

TEST_F(WindowWithArchives, OnlyADoubleClickOpensNotEnterSpaceOrAClick) {
    auto& list = Control<QListWidget>("List1");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    ASSERT_EQ(list.currentRow(), 0);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(&list, key);
    }
    ExpectNotStarted();
    EXPECT_EQ(Form1Probe::CatalogueOf(form).ZipEntries[0].ZipPath, "  tax papers.zip");
}

// Line 1 names no program, so the desktop's program for ZIP files (the test
// program's stand-in) opens each archive, whatever its name says: none is
// ever run, and nothing is said.
class WindowWithNoArchiveProgram : public RealWindow,
                                   public testing::WithParamInterface<std::string> {
protected:
    void PrepareFolder() override {
        WriteBytes(GetParam(), "PK\x03\x04");
        fs::permissions(GetParam(), fs::perms::owner_all);
        WriteBytes("ziplog.ini", "no-such-archive-program\r\nA\r\n" + GetParam() + "\r\n");
    }
};

TEST_P(WindowWithNoArchiveProgram, ADoubleClickOpensTheArchiveInTheDesktopsZipProgram) {
    DoubleClickRow(Control<QListWidget>("List1"), 0);
    const std::string expected =
        "desktop-zip-program " + (folder.Path() / GetParam()).string() + "\n";
    for (int waited = 0; waited < 500 && !(fs::exists("calls") && ReadBytes("calls") == expected);
         ++waited) {
        QTest::qWait(20);
    }
    EXPECT_EQ(fs::exists("calls") ? ReadBytes("calls") : "", expected)
        << "what the desktop's program for ZIP files was given within 10 s";
}

INSTANTIATE_TEST_SUITE_P(Names, WindowWithNoArchiveProgram,
                         testing::Values("tax.zip", "setup.exe", "archive.zip.sh", "-r.zip"));

// A catalogue of another user's (nobody's, as root can make one), whose
// line 1 names a program that would leave its mark: the first double-click
// asks, naming the program and whose file it is, with No the default that
// Enter and Escape give; No opens the archive in the desktop's program for
// ZIP files, then and at every later double-click, without asking again.
struct Answering {
    std::string name;
    std::optional<Qt::Key> key; // none: Yes is clicked
};

void PrintTo(const Answering& c, std::ostream* out) {
    *out << c.name;
}

class WindowOnAnotherUsersCatalogue : public WindowWithArchives,
                                      public testing::WithParamInterface<Answering> {
protected:
    void PrepareFolder() override {
        WindowWithArchives::PrepareFolder();
        chowned = chown("ziplog.ini", NobodysId, NobodysId) == 0;
        if (chowned) {
            startUpBox.emplace(std::vector<ModalAnswers::Answer>{ModalAnswers::Kept()});
        }
    }

    static constexpr uid_t NobodysId = 65534;
    bool chowned = false;
    std::optional<ModalAnswers> startUpBox; // whose file it is
};

TEST_P(WindowOnAnotherUsersCatalogue, AsksOnceWithNoTheDefault) {
    if (!chowned) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    ASSERT_TRUE(startUpBox->AllAnswered());
    EXPECT_THAT(startUpBox->SeenDialogs()[0].text.toStdString(),
                testing::HasSubstr("belongs to \"nobody\""));
    auto& list = Control<QListWidget>("List1");
    std::string question;
    QString defaultButton;
    std::optional<ModalAnsweredByTheTest> answeredHere{std::in_place};
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !question.empty()) {
            return;
        }
        question = box->text().toStdString();
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : "";
        if (GetParam().key) {
            QTest::keyClick(box, *GetParam().key);
        } else {
            box->button(QMessageBox::Yes)->click();
        }
    });
    answerer.start();
    DoubleClickRow(list, 0);
    for (int waited = 0; waited < 250 && question.empty(); ++waited) {
        QTest::qWait(20);
    }
    answerer.stop();
    answeredHere.reset();
    ASSERT_FALSE(question.empty()) << "no question within 5 seconds";
    EXPECT_THAT(question, testing::HasSubstr("The file belongs to nobody"));
    EXPECT_THAT(question, testing::HasSubstr("stand-in archive program"));
    EXPECT_EQ(defaultButton.toStdString(), "&No");
    const std::string archive = (folder.Path() / "tax papers.zip").string();
    if (!GetParam().key) {
        EXPECT_EQ(Received(std::chrono::seconds(10)), "tax papers.zip");
        return;
    }
    DoubleClickRow(list, 0); // and no question this time
    const std::string expected =
        "desktop-zip-program " + archive + "\n" + "desktop-zip-program " + archive + "\n";
    for (int waited = 0; waited < 500 && !(fs::exists("calls") && ReadBytes("calls") == expected);
         ++waited) {
        QTest::qWait(20);
    }
    EXPECT_EQ(fs::exists("calls") ? ReadBytes("calls") : "", expected)
        << "the desktop's program for ZIP files was not started twice within 10 seconds";
    EXPECT_FALSE(fs::exists("count")) << "line 1's program ran";
}

INSTANTIATE_TEST_SUITE_P(Answers, WindowOnAnotherUsersCatalogue,
                         testing::Values(Answering{"enter", Qt::Key_Return},
                                         Answering{"escape", Qt::Key_Escape},
                                         Answering{"yes", std::nullopt}));

class PathsThatAShellWouldRead : public WindowWithArchives,
                                 public testing::WithParamInterface<std::string> {
protected:
    std::vector<std::string> Archives() const override { return {GetParam()}; }
};

// Each path is stored after two spaces, which a double-click takes off.
TEST_P(PathsThatAShellWouldRead, ReachTheArchiveProgramAsOneExactArgument) {
    const std::string before = FolderListing(".");
    ASSERT_EQ(Control<QListWidget>("List1").count(), 2);
    DoubleClickRow(Control<QListWidget>("List1"), 0);
    EXPECT_EQ(Received(std::chrono::seconds(10)), GetParam());
    fs::remove("count");
    fs::remove("received");
    EXPECT_EQ(FolderListing("."), before) << "something else ran";
}

INSTANTIATE_TEST_SUITE_P(Injection, PathsThatAShellWouldRead,
                         testing::Values("tax papers.zip", "two  spaces.zip", "a;touch pwned;.zip",
                                         "a && touch pwned.zip", "a | touch pwned.zip",
                                         "$(touch pwned).zip", "`touch pwned`.zip",
                                         "it's \"quoted\".zip", "*.zip", "a > pwned.zip"));

// Enough entries to scroll; a Delete well below the top row.
class WindowScrolledDown : public RealWindow {
protected:
    void PrepareFolder() override { WriteBytes("ziplog.ini", ZipLogText("ark", Numbered(60))); }
    int TopRow(QListWidget& list) {
        QCoreApplication::processEvents(); // the list lays out its rows when it comes to it
        return list.indexAt(QPoint(4, 4)).row();
    }
};

TEST_F(WindowScrolledDown, ARefreshLeavesTheSameRowAtTheTop) {
    auto& list = Control<QListWidget>("List1");
    list.scrollToItem(list.item(30), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(TopRow(list), 30);
    list.item(45)->setSelected(true);
    QTest::mouseClick(&Control("Command2"), Qt::LeftButton);
    ASSERT_EQ(list.count(), 59);
    EXPECT_EQ(TopRow(list), 30);
    EXPECT_TRUE(list.selectedItems().isEmpty());
}

struct PromptCase {
    std::string name;
    Answer answer;
    std::string returned;
};

void PrintTo(const PromptCase& c, std::ostream* out) {
    *out << c.name;
}

class RealPrompt : public RealWindow, public testing::WithParamInterface<PromptCase> {};

TEST_P(RealPrompt, GivesBackWhatWasAcceptedAndNothingWhenCancelled) {
    ModalAnswers answers({GetParam().answer});
    EXPECT_EQ(runtime.PromptText("Enter zip file path", "ZIP File Entry", "c:\\old.zip"),
              GetParam().returned);
    EXPECT_TRUE(answers.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RealPrompt,
    testing::Values(
        PromptCase{.name = "cancelled", .answer = ModalAnswers::Cancelled(), .returned = ""},
        PromptCase{
            .name = "default_kept", .answer = ModalAnswers::Kept(), .returned = "c:\\old.zip"},
        PromptCase{.name = "typed",
                   .answer = ModalAnswers::Typed("d:\\new.zip"),
                   .returned = "d:\\new.zip"},
        PromptCase{.name = "emptied", .answer = ModalAnswers::Typed(""), .returned = ""},
        // A path copied from a terminal ends with a line break.
        PromptCase{.name = "pasted_with_a_line_break",
                   .answer = ModalAnswers::Pasted("/home/me/tax.zip\n"),
                   .returned = "/home/me/tax.zip"},
        PromptCase{.name = "pasted_with_cr_lf",
                   .answer = ModalAnswers::Pasted("d:\\new.zip\r\n"),
                   .returned = "d:\\new.zip"},
        PromptCase{.name = "a_line_break_inside_stays",
                   .answer = ModalAnswers::Pasted("d:\\a\nb.zip\n"),
                   .returned = "d:\\a\nb.zip"}));

// Ctrl+click takes the selection off a row and leaves it the current one:
// the list's current row is no selection to act on.
TEST_F(WindowWithArchives, DeleteAndEditActOnNoRowWhenTheOnlySelectionWasTakenOff) {
    auto& list = Control<QListWidget>("List1");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(list, 0));
    ASSERT_EQ(list.currentRow(), 0);
    ASSERT_TRUE(list.selectedItems().isEmpty());
    const std::string before = ReadBytes("ziplog.ini");

    QTest::mouseClick(&Control("Command3"), Qt::LeftButton); // any prompt fails the test
    QTest::mouseClick(&Control("Command2"), Qt::LeftButton);

    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(ReadBytes("ziplog.ini"), before);
}

TEST_F(RealWindow, EditAcceptedUntouchedKeepsBytesTheLocaleCannotShow) {
    // Typed on a system with another code page: not valid in this locale.
    const std::string name = "Caf\xe9 \x81\x8d";
    const std::string path = "d:\\\xe0 la carte.zip";
    const std::string log = "ark\r\n" + name + "\r\n" + path + "\r\n";
    WriteBytes("ziplog.ini", log);
    Form1 reloaded(runtime, files);
    runtime.Open(Form1Window(), reloaded.Events());

    auto& list = Control<QListWidget>("List1");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    ModalAnswers answers({ModalAnswers::Kept(), ModalAnswers::Kept()});
    QTest::mouseClick(&Control("Command3"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(Form1Probe::CatalogueOf(reloaded).ZipEntries[0].ZipName, name);
    EXPECT_EQ(Form1Probe::CatalogueOf(reloaded).ZipEntries[0].ZipPath, path);
    EXPECT_EQ(ReadBytes("ziplog.ini"), log);
}

// A value longer than a line edit keeps by default, with every place in it
// telling a cut apart.
std::string Long(const std::string& start) {
    std::string text = start;
    while (text.size() < 40000) {
        text += std::to_string(text.size()) + ' ';
    }
    return text.substr(0, 40000);
}

struct LongEdit {
    std::string name;
    bool retyped; // the long values typed in again, or kept as shown
};

void PrintTo(const LongEdit& c, std::ostream* out) {
    *out << c.name;
}

class LongValues : public RealWindow, public testing::WithParamInterface<LongEdit> {
protected:
    void PrepareFolder() override { WriteBytes("ziplog.ini", ZipLogText("ark", {{name, path}})); }
    const std::string name = Long("Name ");
    const std::string path = Long("d:\\archives\\");
};

TEST_P(LongValues, EditWithOKOnBothQuestionsStoresThemWhole) {
    auto& list = Control<QListWidget>("List1");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    const auto answer = [&](const std::string& value) {
        return GetParam().retyped ? ModalAnswers::Typed(QString::fromStdString(value))
                                  : ModalAnswers::Kept();
    };
    ModalAnswers answers({answer(path), answer(name)});
    QTest::mouseClick(&Control("Command3"), Qt::LeftButton);

    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(answers.SeenDialogs()[0].defaultText.size(), 40000);
    // Compared whole, but told by length: a cut is in the length.
    const ZipEntry& stored = Form1Probe::CatalogueOf(form).ZipEntries[0];
    EXPECT_TRUE(stored.ZipPath == path) << stored.ZipPath.size() << " characters of the path";
    EXPECT_TRUE(stored.ZipName == name) << stored.ZipName.size() << " characters of the name";
    const std::string file = ReadBytes("ziplog.ini");
    EXPECT_TRUE(file == ZipLogText("ark", {{name, path}})) << file.size() << " bytes in the file";
}

INSTANTIATE_TEST_SUITE_P(Answers, LongValues,
                         testing::Values(LongEdit{.name = "kept", .retyped = false},
                                         LongEdit{.name = "retyped", .retyped = true}));

} // namespace
