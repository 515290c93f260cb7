// The user's record of line 1 values: its text, and the folder of the
// user's own that keeps it.
#include "launch/line_one_record.h"
#include "launch/program_line_trust.h"
#include "platform/posix/user_records.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Parse accepts exactly these bytes as the start of a record, and the tests below put them before
// hand-written lines, so this text must change together with the heading the record itself writes.
const std::string Heading = "# Tarnwell: line 1 values you agreed to, and those read from files "
                            "others could change. Delete a line to forget it.\n";

TEST(LineOneRecordText, KeepsValuesOfAnyBytesEachOnItsLine) {
    // The values hold the bytes the format uses itself: tab parts the fields, a line feed ends an
    // entry, and a backslash starts an escape. The value with a zero byte needs its length, 9,
    // because a string made from the bare literal would stop after "zero".
    const std::vector<std::string> values = {"ark",
                                             "C:\\Program Files\\7-Zip\\7zFM.exe",
                                             "tab\there",
                                             "line\nbreak\rand\r\nboth",
                                             std::string("zero\0byte", 9),
                                             "\\x41 not an escape",
                                             "caf\xc3\xa9 \x1b[31m"};
    LineOneRecord record;
    for (const std::string& value : values) {
        // The catalogue's path holds a tab too, so paths must be escaped like values. Reading back
        // under the path without the tab must find nothing.
        EXPECT_TRUE(record.Agree("/home/ann/\tziplog.ini", value));
        EXPECT_TRUE(record.NoteForeign(value));
        // NoteForeign returns true only when it adds something, so a caller can tell a value
        // already held from a new one.
        EXPECT_FALSE(record.NoteForeign(value)) << "noted twice";
    }
    const std::string text = record.Text();
    const std::optional<LineOneRecord> read = LineOneRecord::Parse(text);
    ASSERT_TRUE(read.has_value());
    for (const std::string& value : values) {
        EXPECT_TRUE(read->IsAgreed("/home/ann/\tziplog.ini", value)) << value;
        EXPECT_FALSE(read->IsAgreed("/home/ann/ziplog.ini", value)) << value;
        EXPECT_TRUE(read->IsForeign(value)) << value;
    }
    // Seven values give 1 + 2 * 7 = 15 line feeds: one ends the heading, and each value has one
    // agreed and one foreign line. A line feed left raw inside a value would raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * values.size());
    EXPECT_EQ(read->Text(), text);
}

// The parameter is the whole text of a record. One bad line spoils all of it: Parse returns
// nothing rather than the entries it could still make out.
class DamagedRecord : public testing::TestWithParam<std::string> {};

TEST_P(DamagedRecord, IsNoRecordAtAll) {
    EXPECT_FALSE(LineOneRecord::Parse(GetParam()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Texts, DamagedRecord,
                         testing::Values("agreed\t/z\tark\n",          // no heading
                                         Heading + "agreed\t/z\tark",  // cut short
                                         Heading + "agreed\t/z\n",     // a field missing
                                         Heading + "trusted\tark\n",   // a kind unknown
                                         Heading + "foreign\tark\\q\n" // an escape unknown
                                         ));

TEST(LineOneRecordText, IsEmptyWithItsHeadingAlone) {
    // A heading with no entries is a valid, empty record, unlike the damaged texts above, which
    // give no record.
    const std::optional<LineOneRecord> read = LineOneRecord::Parse(Heading);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->IsForeign("ark"));
}

// When a kind is full, its oldest entry goes: an agreed value is asked about
// again, which never starts anything unasked.
TEST(LineOneRecordText, DropsTheOldestWhenFull) {
    LineOneRecord record;
    // The loop runs to MostAgreed inclusive, so one entry more than fits goes in. Only "0" may go;
    // finding "1" still there shows that no more than needed was dropped.
    for (std::size_t value = 0; value <= LineOneRecord::MostAgreed; ++value) {
        record.Agree("/z", std::to_string(value));
    }
    EXPECT_FALSE(record.IsAgreed("/z", "0"));
    EXPECT_TRUE(record.IsAgreed("/z", "1"));
    EXPECT_TRUE(record.IsAgreed("/z", std::to_string(LineOneRecord::MostAgreed)));
    const std::string huge(64 * 1024, 'h');
    // Foreign values are limited by their bytes as well as their number. Each one here is a little
    // over 64 KiB, and the loop stops only once their sum has passed MostBytes. The number in
    // front keeps them distinct, as a repeated value would not be added.
    for (std::size_t value = 0; value * huge.size() <= LineOneRecord::MostBytes; ++value) {
        record.NoteForeign(std::to_string(value) + huge);
    }
    EXPECT_FALSE(record.IsForeign("0" + huge));
    EXPECT_LE(record.Text().size(), 2 * LineOneRecord::MostBytes + 64 * 1024);
}

// A value read from another user's file, then pushed out by a flood of
// others (each a line 1 another user wrote into a catalogue the user has
// open): the user's own file holding it later must still ask.
TEST(LineOneRecordText, AFloodOfForeignValuesLeavesEveryValueOfTheUsersOwnAsking) {
    const std::string laundered = "/tmp/attacker/evil";
    LineOneRecord record;
    record.NoteForeign(laundered);
    EXPECT_FALSE(record.ForeignForgotten());
    // The 65 values come to 4,225,120 bytes together. If the record's limits grow beyond that, the
    // assertion below stops the test, since nothing after it would then prove anything.
    for (int value = 0; value < 65; ++value) {
        record.NoteForeign(std::string(65000, 'a') + std::to_string(value));
    }
    ASSERT_FALSE(record.IsForeign(laundered)) << "the flood no longer pushes a value out";
    EXPECT_TRUE(record.ForeignForgotten());

    const std::optional<LineOneRecord> read = LineOneRecord::Parse(record.Text());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->ForeignForgotten()) << "the record lost that it forgot";
    EXPECT_EQ(read->Text(), record.Text());
    const FileWriters own{true, "me", {}, {}};
    // The second value was never noted. Once something has been dropped, the record cannot tell
    // which values it once held, so an unknown value must ask just as the dropped one does.
    for (const std::string& value : {laundered, std::string("ark")}) {
        const std::optional<LineOneRecord::Findings> found =
            LineOneRecord::Find(record.Text(), "/home/me/ziplog.ini", value);
        ASSERT_TRUE(found.has_value());
        EXPECT_TRUE(found->foreignForgotten);
        EXPECT_EQ(ProgramLineTrust(own).Judge(found), ProgramLineTrust::Verdict::Ask) << value;
    }
    // Agreed to for a catalogue, it starts there still.
    LineOneRecord agreed = *read;
    // The record still says that it forgot, but an agreement for this very catalogue and value
    // outweighs that.
    agreed.Agree("/home/me/ziplog.ini", laundered);
    EXPECT_EQ(ProgramLineTrust(own).Judge(
                  LineOneRecord::Find(agreed.Text(), "/home/me/ziplog.ini", laundered)),
              ProgramLineTrust::Verdict::Start);
}

// One record body, one catalogue and value to look up, and the three answers expected from both
// ways of reading.
struct HandWritten {
    std::string name;
    std::string line; // after the heading
    std::string catalogue;
    std::string value;
    bool agreed;
    bool foreign;
    bool forgotten;
};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// HandWritten. Without it a failure would print the struct's raw bytes.
void PrintTo(const HandWritten& c, std::ostream* out) {
    *out << c.name;
}

class HandWrittenRecord : public testing::TestWithParam<HandWritten> {};

// What a double-click finds in the record is what the record read in full
// holds, however a line was escaped by hand.
TEST_P(HandWrittenRecord, IsFoundAsItIsRead) {
    const HandWritten& c = GetParam();
    const std::string bytes = Heading + c.line;
    const std::optional<LineOneRecord> read = LineOneRecord::Parse(bytes);
    // Find and Parse get the same bytes, and each answer is compared with the table, so the two
    // cannot drift apart unnoticed.
    const std::optional<LineOneRecord::Findings> found =
        LineOneRecord::Find(bytes, c.catalogue, c.value);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(read->IsAgreed(c.catalogue, c.value), c.agreed);
    EXPECT_EQ(found->agreed, c.agreed);
    EXPECT_EQ(read->IsForeign(c.value), c.foreign);
    EXPECT_EQ(found->foreign, c.foreign);
    EXPECT_EQ(read->ForeignForgotten(), c.forgotten);
    EXPECT_EQ(found->foreignForgotten, c.forgotten);
}

std::string ManyForeign(std::size_t lines) {
    std::string text;
    for (std::size_t value = 0; value < lines; ++value) {
        text += "foreign\t" + std::to_string(value) + "\n";
    }
    return text;
}

// The escape \x61 is "a" and \x2f is "/", so \x61rk must match "ark" and \x2fz must match "/z".
// Only a line feed ends a line, so a carriage return before it belongs to the value. The last case
// holds MostForeign + 1 foreign lines: reading drops "ark", the oldest, keeps the last number, and
// reports that something was forgotten.
INSTANTIATE_TEST_SUITE_P(
    Lines, HandWrittenRecord,
    testing::Values(
        HandWritten{"a_letter_escaped", "foreign\t\\x61rk\n", "/z", "ark", false, true, false},
        HandWritten{"a_line_end_unescaped", "foreign\tark\r\n", "/z", "ark\r", false, true, false},
        HandWritten{"an_agreed_catalogue_escaped", "agreed\t\\x2fz\t\\x61rk\n", "/z", "ark", true,
                    false, false},
        HandWritten{"another_value", "foreign\t\\x61rk\n", "/z", "arc", false, false, false},
        HandWritten{"said_forgotten", "forgotten\tforeign\n", "/z", "ark", false, false, true},
        HandWritten{"more_than_it_keeps",
                    "foreign\tark\n" + ManyForeign(LineOneRecord::MostForeign), "/z",
                    std::to_string(LineOneRecord::MostForeign - 1), false, true, true}));

// The records' folder, in a state folder of the test's own.
class RecordFolder : public testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("XDG_STATE_HOME");
        // The value is copied before setenv, which may invalidate the pointer getenv gave. An
        // empty optional means the variable was not set, which differs from set but empty.
        kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
        setenv("XDG_STATE_HOME", (folder.Path() / "state").c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so later tests would otherwise look in a
        // folder that is gone.
        kept ? setenv("XDG_STATE_HOME", kept->c_str(), 1) : unsetenv("XDG_STATE_HOME");
    }
    fs::path Records() const { return folder.Path() / "state/tarnwell"; }

    TemporaryFolder folder;
    std::optional<std::string> kept;
};

TEST_F(RecordFolder, IsMadeForTheUserAloneAndReplacedWhole) {
    // Nothing has been written yet, and that reads as Absent, not as Unusable.
    EXPECT_EQ(ReadUserRecord("answers").state, UserRecord::State::Absent);
    EXPECT_EQ(WriteUserRecord("answers", "first"), std::nullopt);
    EXPECT_EQ(WriteUserRecord("answers", "second"), std::nullopt);
    const UserRecord read = ReadUserRecord("answers");
    EXPECT_EQ(read.state, UserRecord::State::Read);
    EXPECT_EQ(read.bytes, "second");
    struct stat status {};
    ASSERT_EQ(stat(Records().c_str(), &status), 0);
    // The mask 07777 takes in the set-user, set-group and sticky bits too, so none of them may be
    // set either.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((Records() / "answers").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(Records()), fs::directory_iterator()), 1)
        << "a write left its temporary file";
}

struct Tampered {
    std::string name;
    std::function<void(const fs::path& records)> tamper;
};

void PrintTo(const Tampered& c, std::ostream* out) {
    *out << c.name;
}

// RecordFolder is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TamperedRecordFolder : public RecordFolder, public testing::WithParamInterface<Tampered> {};

// A record that someone else could have written is no record: every line 1
// then asks, and nothing is written there.
TEST_P(TamperedRecordFolder, IsNotUsed) {
    // A good record comes first, so that Unusable can only result from the tampering.
    ASSERT_EQ(WriteUserRecord("answers", "kept"), std::nullopt);
    GetParam().tamper(Records());
    EXPECT_EQ(ReadUserRecord("answers").state, UserRecord::State::Unusable);
}

constexpr uid_t Nobody = 65534;

INSTANTIATE_TEST_SUITE_P(
    Ways, TamperedRecordFolder,
    testing::Values(
        Tampered{"a_folder_others_may_write",
                 [](const fs::path& records) { chmod(records.c_str(), 0777); }},
        Tampered{"a_record_others_may_write",
                 [](const fs::path& records) { chmod((records / "answers").c_str(), 0666); }},
        Tampered{"a_link_in_place_of_the_folder",
                 [](const fs::path& records) {
                     // The real folder keeps its owner, mode and contents, so the link alone must
                     // be reason enough to refuse it.
                     fs::rename(records, records.string() + ".real");
                     fs::create_directory_symlink(records.string() + ".real", records);
                 }},
        Tampered{"a_link_in_place_of_the_record",
                 [](const fs::path& records) {
                     // Here too the file behind the link is unchanged and in the same folder;
                     // following the link would find a good record.
                     fs::rename(records / "answers", records / "real");
                     fs::create_symlink(records / "real", records / "answers");
                 }},
        Tampered{"a_record_of_another_users", [](const fs::path& records) {
                     // Giving a file to another user usually takes root. Other users run the case
                     // with mode 0622 instead, which lets the group and others write.
                     if (geteuid() == 0) {
                         EXPECT_EQ(chown((records / "answers").c_str(), Nobody, Nobody), 0);
                     } else {
                         chmod((records / "answers").c_str(), 0622); // as good as another's
                     }
                 }}));

} // namespace
