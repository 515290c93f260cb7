// Two Tarnwells saving one catalogue at the same moment, as on two machines
// that share its folder: each waits for the other's save, and takes it in.
#include "app/form1.h"
#include "catalogue/zip_log.h"
#include "tests/support/catalogue_files.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

namespace {

using testing::IsEmpty;

const std::string SeedLog = ZipLogText("ark", {{"Seed", "seed.zip"}});

struct Tarnwell {
    explicit Tarnwell() { form.Form_Load(); }
    void Add(const std::string& path, const std::string& name) {
        runtime.answers = {path, name};
        form.Command1_Click();
    }

    FaultyFileSystem files;
    ScriptedRuntime runtime;
    Form1 form{runtime, files};
};

class TwoTarnwells : public testing::Test {
protected:
    TwoTarnwells() { WriteBytes("ziplog.ini", SeedLog); }

    TemporaryFolder folder;
};

// A's save stalls just before its rename (a slow disk, a busy machine) while
// B adds an entry: B's save waits for A's, then merges what A saved.
TEST_F(TwoTarnwells, ASaveThatStallsBeforeItsRenameLosesNoEntryOfTheOther) {
    Tarnwell a;
    Tarnwell b;
    std::future<void> bAdds;
    bool stalled = false; // A's later saves go straight on
    a.files.beforeReplacing = [&] {
        if (std::exchange(stalled, true)) {
            return;
        }
        bAdds = std::async(std::launch::async, [&] { b.Add("b1.zip", "B1"); });
        // The stall: a second, or until B's save is done if it does not wait.
        bAdds.wait_for(std::chrono::seconds(1));
    };
    a.Add("a1.zip", "A1");
    ASSERT_TRUE(bAdds.valid());
    ASSERT_EQ(bAdds.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "B's Add never ended";
    bAdds.get();
    b.Add("b2.zip", "B2");
    a.Add("a2.zip", "A2");

    const Entries all = {{"Seed", "seed.zip"},
                         {"A1", "a1.zip"},
                         {"B1", "b1.zip"},
                         {"B2", "b2.zip"},
                         {"A2", "a2.zip"}};
    EXPECT_EQ(ReadBytes("ziplog.ini"), ZipLogText("ark", all));
    EXPECT_EQ(a.runtime.rows, (std::vector<std::string>{"Seed", "A1", "B1", "B2", "A2"}));
    EXPECT_THAT(a.runtime.messages, IsEmpty());
    EXPECT_THAT(b.runtime.messages, IsEmpty());
}

// A lock held for longer than a save waits is never written past: the change
// stays in the list, is told as unsaved, and the next change saves it.
TEST_F(TwoTarnwells, ALockThatCannotBeHadIsToldAndTheNextChangeSaves) {
    Tarnwell b;
    std::unique_ptr<FileSystem> otherWriter = CreateFileSystem();
    SaveLockRequest held = otherWriter->LockForSaving("ziplog.ini", std::chrono::seconds(0));
    ASSERT_EQ(held.outcome, SaveLockRequest::Outcome::Held) << held.problem;

    b.Add("b1.zip", "B1");
    EXPECT_EQ(ReadBytes("ziplog.ini"), SeedLog);
    ASSERT_EQ(b.runtime.messages.size(), 1u);
    EXPECT_THAT(b.runtime.messages[0],
                testing::AllOf(testing::HasSubstr("another program held its writers' lock"),
                               testing::HasSubstr("the file keeps its earlier content")));
    EXPECT_EQ(b.runtime.rows, (std::vector<std::string>{"Seed", "B1"}));

    held.lock.reset();
    b.Add("b2.zip", "B2");
    EXPECT_EQ(ReadBytes("ziplog.ini"),
              ZipLogText("ark", {{"Seed", "seed.zip"}, {"B1", "b1.zip"}, {"B2", "b2.zip"}}));
    EXPECT_EQ(b.runtime.messages.size(), 1u);
}

// A start on a catalogue already in Tarnwell's own form writes nothing, and
// so waits for no other Tarnwell's save and says nothing.
TEST_F(TwoTarnwells, AStartWhileAnotherSavesOpensWithoutAWord) {
    std::unique_ptr<FileSystem> otherWriter = CreateFileSystem();
    const SaveLockRequest held = otherWriter->LockForSaving("ziplog.ini", std::chrono::seconds(0));
    ASSERT_EQ(held.outcome, SaveLockRequest::Outcome::Held) << held.problem;

    Tarnwell b;
    EXPECT_THAT(b.runtime.messages, IsEmpty());
    EXPECT_EQ(b.runtime.rows, (std::vector<std::string>{"Seed"}));
    EXPECT_EQ(ReadBytes("ziplog.ini"), SeedLog);
}

} // namespace
