#include "app/batch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch_run.h"
#include "model/clock.h"
#include "model/limits.h"
#include "model/run_model.h"
#include "model/subject.h"

namespace hydral {
namespace {

using testing::batch;
using testing::BatchResult;
using testing::split;

struct Row {
    int day, hour, minute, status;
    std::vector<float> v;  // v[code - 1]
    // The index is not checked, so code must be 1 to 120. Rows from rowsOf hold all 120 values,
    // because it drops lines of any other length.
    float V(int code) const { return v[static_cast<std::size_t>(code - 1)]; }
};

std::vector<Row> rowsOf(const std::string& csv) {
    std::vector<Row> rows;
    const std::vector<std::string> lines = split(csv, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ',');
        // 124 fields are the four clock and status columns plus V1 to V120. ASSERT_EQ cannot be
        // used in a function that returns a value, so the check is followed by a skip that keeps
        // the indexing below in range.
        EXPECT_EQ(f.size(), 124u) << lines[i];
        if (f.size() != 124u) continue;
        Row row{std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), {}};
        // strtof hands back subnormal values such as 1e-40, where std::stof may throw for the same
        // text.
        for (std::size_t k = 4; k < f.size(); ++k)
            row.v.push_back(std::strtof(f[k].c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

// Spells the columns out independently of the program, so that a renamed or moved column fails
// here. The text has no newline at its end.
std::string expectedHeader() {
    std::string header = "day,hour,minute,status";
    for (int code = 1; code <= 120; ++code) header += ",V" + std::to_string(code);
    return header;
}

TEST(Batch, OneSteadyHourGivesTheHeaderTheSettledRowAndTheHour) {
    const BatchResult r = batch({"--steady", "--hours", "1", "--csv", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = split(r.out, '\n');
    // Fatal on purpose: the lines and rows are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], expectedHeader());
    const std::vector<Row> rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ((std::vector<int>{rows[0].day, rows[0].hour, rows[0].minute, rows[0].status}),
              (std::vector<int>{1, 6, 0, 1}));
    EXPECT_EQ((std::vector<int>{rows[1].day, rows[1].hour, rows[1].minute, rows[1].status}),
              (std::vector<int>{1, 7, 0, 1}));
    // The second check is the tighter one: 93.035 to 93.045 lies wholly inside the first range.
    EXPECT_NEAR(rows[1].V(48), 93.0f, 0.05f);
    EXPECT_NEAR(rows[1].V(48), 93.04f, 0.005f);

    // The numbers read back to the very floats of the model, driven as the
    // dialogue drives it.
    Patient patient;
    // The same interval the settled row shows: an hour as a fraction of a day. It has to be in
    // place before the subject is built and settled, or the exact comparison below would not hold.
    patient.state.V(81) = kOneHourInDays;
    patient.state.V(101) = 2.0f;
    std::int16_t lines23 = 0;
    std::int16_t iterations = 0;
    buildSubject(patient, lines23, iterations);
    PatientStatus status = PatientStatus::Alive;
    runModel(patient, status, lines23, iterations, nullptr);
    // Compares first and advances afterwards: row 0 must equal the state the settling run left,
    // and row 1 the state one iteration later.
    for (const Row& row : rows) {
        for (int code = 1; code <= 120; ++code) {
            EXPECT_EQ(row.V(code), patient.state.V(code)) << "V" << code << " at " << row.hour;
        }
        runModel(patient, status, lines23, 1, nullptr);
    }
}

TEST(Batch, WritesRowsAfterSettlingEveryKthIterationAndTheLast) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<int, int>> dayHour;
    };
    // Five hourly iterations with K = 2 give rows after iterations 2 and 4 (8:00 and 10:00), then
    // 11:00 because it is the last. With 24 half-hours and K = 12 the last iteration is itself a
    // K-th one and appears once. The final case names no hours and runs a whole day; K = 100 is
    // never reached, so only the last row follows the settled one.
    for (const Case& c :
         {Case{{"--hours", "5", "--every", "2"}, {{1, 6}, {1, 8}, {1, 10}, {1, 11}}},
          Case{{"--hours", "3"}, {{1, 6}, {1, 7}, {1, 8}, {1, 9}}},
          // (720 + 1) / 30 = 24 half-hour iterations.
          Case{{"--hours", "12", "--interval", "30", "--every", "12"}, {{1, 6}, {1, 12}, {1, 18}}},
          // (60 + 1) / 120 rounds down to no iteration at all.
          Case{{"--hours", "1", "--interval", "120"}, {{1, 6}}},
          Case{{"--every", "100"}, {{1, 6}, {2, 6}}}}) {
        const BatchResult r = batch(c.args);
        EXPECT_EQ(r.status, 0);
        std::vector<std::pair<int, int>> got;
        for (const Row& row : rowsOf(r.out)) got.emplace_back(row.day, row.hour);
        EXPECT_EQ(got, c.dayHour) << c.args[0] << " " << c.args[1];
    }
}

TEST(Batch, IntervalAndChangesApplyAfterTheSettlingRow) {
    // Row 0 must still show the subject's own V1 of 140 and the hourly interval, since settling
    // comes before the changes. Row 1 is the first to carry 200, 500 and the new interval.
    const BatchResult r =
        batch({"--set", "1=200", "--set", "25=500", "--interval", "15", "--hours", "1"});
    ASSERT_EQ(r.status, 0);
    const std::vector<Row> rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 5u);  // (60 + 1) / 15 = 4 iterations
    EXPECT_EQ(rows[0].V(1), 140.0f);
    EXPECT_EQ(rows[0].V(81), kOneHourInDays);
    EXPECT_EQ(rows[1].V(1), 200.0f);
    EXPECT_EQ(rows[1].V(25), 500.0f);
    // V81 holds the interval in days, and a day has 1440 minutes.
    EXPECT_EQ(rows[1].V(81), 15.0f / 1440.0f);
    EXPECT_EQ(rows[1].minute, 15);
    EXPECT_EQ(rows[4].hour, 7);
    EXPECT_EQ(rows[4].minute, 0);
}

TEST(Batch, APresetStartsFromItsHistoryAtDayOneMorning) {
    const BatchResult r = batch({"--preset", "1", "--hours", "2"});
    ASSERT_EQ(r.status, 0);
    const std::vector<Row> rows = rowsOf(r.out);
    // The starting row and two hourly iterations. The days of the preset's history have already
    // acted on the values in row 0, but they neither appear as rows nor move the clock.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ((std::vector<int>{rows[0].day, rows[0].hour, rows[0].minute, rows[0].status}),
              (std::vector<int>{1, 6, 0, 1}));
    EXPECT_EQ(rows[0].V(8), 0.0001f);  // the acute renal failure, raised to the smallest function
    EXPECT_EQ(rows[0].V(95), 0.0f);
    // Three days without kidneys: urea far above the normal subject's 30 mg/dl.
    EXPECT_GT(rows[0].V(35), 100.0f);
    EXPECT_EQ(rows[2].hour, 8);
}

TEST(Batch, ADeathWritesItsRowAndTheNecropsyAndSucceeds) {
    const BatchResult r = batch({"--steady", "--set", "4=0", "--hours", "5"});
    EXPECT_EQ(r.status, 0);
    const std::vector<Row> rows = rowsOf(r.out);
    // Five hours were asked for, but the run stops at the death in the first one: the settled row,
    // then the fatal row with status 2.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].status, 2);
    EXPECT_EQ(rows[1].hour, 7);
    EXPECT_EQ(rows[1].V(34), 0.5f);
    // The necropsy goes to the error stream, which keeps the table readable as CSV.
    EXPECT_EQ(r.err, " Necropsy showed severe heart disease\n");
}

TEST(Batch, BadOptionsWriteOneLineNamingTheBoundsAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        std::string names;
    };
    for (const Case& c : {
             Case{{"--bogus"}, "'--bogus'"},
             Case{{"--preset", "5"}, "between 1 and 4"},
             Case{{"--preset", "one"}, "between 1 and 4"},
             Case{{"--set", "6=31"}, "V6 must be a number between 0 and 30"},
             Case{{"--set", "13=-50.5"}, "V13 must be a number between -50 and 300"},
             Case{{"--set", "48=16001"}, "V48 must be a number between -100 and 16000"},
             Case{{"--set", "4=abc"}, "between 0 and 1000"},
             Case{{"--set", "121=1"}, "code between 1 and 120"},
             Case{{"--set", "4"}, "code between 1 and 120"},
             Case{{"--interval", "4.9"}, "between 5 and 120"},
             Case{{"--interval", "121"}, "between 5 and 120"},
             Case{{"--interval", "7.5"}, "a whole number of minutes between 5 and 120"},
             Case{{"--hours", "0"}, "a whole number of hours between 1 and 786408"},
             Case{{"--hours", "2.5"}, "a whole number of hours between 1 and 786408"},
             Case{{"--hours", "786409"}, "between 1 and 786408"},
             Case{{"--hours", "nan"}, "between 1 and 786408"},
             Case{{"--every", "0"},
                  "--every '0': every must be a whole number of iterations between 1 and "
                  "2147483647"},
             Case{{"--every", "2.5"}, "between 1 and 2147483647"},
             Case{{"--every", "2147483648"}, "between 1 and 2147483647"},
             Case{{"--hours", "786402"},
                  "hydral: a run of 786402 hours would take the clock past day 32767, the last "
                  "it counts (it stands at day 1, 06:00)"},
             Case{{"--hours"}, "--hours needs a value"},
         }) {
        const BatchResult r = batch(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// Values are read as decimals in every usual form, and nothing else passes for a number: not a
// blank, a decimal comma, hexadecimal, or a number too small for any float but zero.
TEST(Batch, ValuesAreDecimalNumbersInAnyUsualForm) {
    struct Case {
        std::string value;
        float expected;
    };
    for (const Case& c : {Case{"500", 500.0f}, Case{"+7", 7.0f}, Case{".5", 0.5f}, Case{"5.", 5.0f},
                          Case{"2.5e2", 250.0f}, Case{"1E-3", 0.001f}, Case{"0e99999", 0.0f},
                          Case{"1e-40", 1e-40f}}) {
        const BatchResult r = batch({"--set", "25=" + c.value, "--hours", "1"});
        ASSERT_EQ(r.status, 0) << c.value << ": " << r.err;
        // Row 1 is the first one after the change. at() throws if it is absent, which fails the
        // test instead of reading past the end.
        EXPECT_EQ(rowsOf(r.out).at(1).V(25), c.expected) << c.value;
    }
    // 1e-50 is not zero but would become zero as a float, and 1e39 is beyond the largest float.
    // Both get the same message as malformed text.
    for (const char* value :
         {" 5", "5 ", "1,5", "0x10", "1e", "++5", "5-", "-", ".", "1e-50", "inf", "1e39"}) {
        const BatchResult r = batch({"--set", std::string("25=") + value, "--hours", "1"});
        EXPECT_EQ(r.status, 2) << "'" << value << "'";
        EXPECT_NE(r.err.find("V25 must be a number between 0 and 16000"), std::string::npos)
            << r.err;
    }
}

// A number that must be whole is judged on its digits as typed, never on the float nearest to it,
// and every number may have one leading plus, as every option that takes a number reads it.
TEST(Batch, WholeNumbersAreJudgedAsTypedAndAllowOneLeadingPlus) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--hours", "100.000001"},
             {"--hours", "1.5e0"},
             {"--interval", "59.9999999"},
             {"--at", "23.9999999", "--store"},
             {"--every", "2.0000000001"},
             {"--preset", "1.00000001"},
             {"--set", "4.0000001=50"},
             {"--fluid", "1.0000001:100:1"},
             {"--hours", "+-5"},
             {"--every", "++5"},
         }) {
        const BatchResult r = batch(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        EXPECT_EQ(r.out, "") << args[1];
    }
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> same;
    };
    for (const Case& c : {
             Case{{"--hours", "+2", "--every", "+1", "--interval", "+30"},
                  {"--hours", "2", "--every", "1", "--interval", "30"}},
             Case{{"--hours", "2.0", "--every", "1e0", "--interval", "3e1"},
                  {"--hours", "2", "--every", "1", "--interval", "30"}},
             Case{{"--preset", "+1", "--hours", "0.2e1"}, {"--preset", "1", "--hours", "2"}},
             Case{{"--hours", "2", "--at", "+1", "--set", "+4=+50", "--fluid", "+1:+100:+1"},
                  {"--hours", "2", "--at", "1", "--set", "4=50", "--fluid", "1:100:1"}},
             Case{{"--hours", "2", "--at", "10e-1", "--set", "4.0=50"},
                  {"--hours", "2", "--at", "1", "--set", "4=50"}},
         }) {
        const BatchResult r = batch(c.args);
        EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.out, batch(c.same).out) << c.args[1];
    }
}

// An argument is echoed between quotes, and nothing in it can break the one line or steer the
// terminal: control characters (a newline, an escape, C1 in UTF-8 or a raw byte) are written out.
TEST(Batch, MessagesQuoteTheArgumentSoItStaysOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : {
             Case{{"--hours", "1\n2"},
                  "hydral: --hours '1\\x0A2': the run must be a whole number of hours"},
             Case{{"--bad\x1b[2J"}, "hydral: unknown batch option '--bad\\x1B[2J' (try --help)"},
             Case{{"--set", "4=\t5"}, "--set '4=\\x095'"},
             Case{{"--csv", "/no-such-folder/caf\xc3\xa9\xc2\x9b\x9b.csv"},
                  "hydral: cannot write '/no-such-folder/caf\xc3\xa9\\xC2\\x9B\\x9B.csv': No such "
                  "file "
                  "or directory"},
             Case{{"--fluid", "a\\b\x7f:1:1"}, "--fluid 'a\\\\b\\x7F:1:1'"},
         }) {
        const BatchResult r = batch(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    }
}

// The usage the error lines point to is there in batch mode too.
TEST(Batch, HelpShowsTheUsageAndRunsNothing) {
    // Help wins even when it follows options that would start a run.
    for (const char* help : {"--help", "-h"}) {
        const BatchResult r = batch({"--hours", "1", help});
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_NE(r.out.find("hydral --batch [--steady]"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("day,hour"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "") << help;
    }
}

// Standard output that takes nothing (a full disk, a closed pipe) is a failure, not a table.
TEST(Batch, AStandardOutputThatCannotBeWrittenIsReported) {
    // A stream without a buffer is in a failed state from the start, so every write to it fails.
    std::ostream refusing(nullptr);
    std::ostringstream err;
    EXPECT_EQ(runBatch({"--batch", "--hours", "1"}, refusing, err), 1);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
}

// Standard output that takes the rows in pieces, each write counted, and that fails after a
// number of bytes, as a full disk or a closed pipe does, with the system's reason in errno.
class CountingOutput final : public std::streambuf {
  public:
    explicit CountingOutput(std::size_t room) : room_(room) {}
    std::size_t bytes = 0, writes = 0, largestWrite = 0, refusedWrites = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        const auto size = static_cast<std::size_t>(n);
        if (bytes + size > room_) {
            ++refusedWrites;
            errno = ENOSPC;
            return 0;
        }
        bytes += size;
        ++writes;
        largestWrite = std::max(largestWrite, size);
        return n;
    }
    int_type overflow(int_type c) override {
        const char one = static_cast<char>(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }

  private:
    std::size_t room_;
};

// The table is written as it is made, a bounded piece at a time, never gathered whole first.
TEST(Batch, RowsAreWrittenAsTheyAreMade) {
    CountingOutput counting(SIZE_MAX);
    std::ostream out(&counting);
    std::ostringstream err;
    ASSERT_EQ(runBatch({"--batch", "--hours", "240", "--interval", "5"}, out, err), 0);
    EXPECT_EQ(counting.bytes, 2516484u);  // the long run's golden length
    EXPECT_GT(counting.writes, 20u);
    EXPECT_LT(counting.largestWrite, 80000u);
}

// A write that fails is said once, with the system's reason; the run stops there and fails.
TEST(Batch, AWriteThatFailsMidwayIsSaidOnceAndStopsTheRun) {
    CountingOutput counting(300000);
    std::ostream out(&counting);
    std::ostringstream err;
    EXPECT_EQ(runBatch({"--batch", "--hours", "240", "--interval", "5"}, out, err), 1);
    EXPECT_EQ(err.str(),
              "hydral: cannot write the CSV to standard output: No space left on device\n");
    EXPECT_EQ(counting.refusedWrites, 1u);
    for (const char* full : {"/dev/full"}) {
        const BatchResult r = batch({"--hours", "24", "--csv", full});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "hydral: cannot write '/dev/full': No space left on device\n");
    }
}

// A death ends only its stretch: the actions after it still apply, a restore revives the patient
// and the run goes on, as the same steps made one at a time do. The necropsy comes with the row.
TEST(Batch, ARestoreAfterADeathRevivesThePatientAndTheRunGoesOn) {
    const BatchResult r = batch({"--steady", "--hours", "24", "--every", "24", "--at", "2", "--set",
                                 "4=0", "--at", "6", "--restore"});
    EXPECT_EQ(r.status, 0);
    const std::vector<Row> rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::pair<int, int>> hourAndStatus;
    for (const Row& row : rows) hourAndStatus.emplace_back(row.hour, row.status);
    EXPECT_EQ(hourAndStatus, (std::vector<std::pair<int, int>>{{6, 1}, {8, 1}, {9, 2}, {0, 1}}));
    EXPECT_EQ(rows[3].day, 2);
    EXPECT_EQ(r.err, " Necropsy showed severe heart disease\n");
}

TEST(Batch, BoundsThemselvesAreAccepted) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--set", "6=30", "--hours", "1"},
          {"--set", "13=-50", "--hours", "1"},
          {"--interval", "120", "--hours", "240", "--every", "1000"},
          {"--interval", "5", "--hours", "1", "--every", "2147483647"},
          {"--hours", "786401", "--every", "2147483647", "--csv", "/dev/null"}}) {
        EXPECT_EQ(batch(args).status, 0) << args[0] << " " << args[1];
    }
}

class BatchFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("hydral-batch-" + std::to_string(::getpid()) + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps line ends as written. A missing or empty file gives an empty string, and
    // on a pipe the read lasts until the writer closes it.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};

TEST_F(BatchFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
    const auto file = dir_ / "run.csv";
    // The temporary stream closes at the end of the statement, so the old contents are on disk
    // before the run starts.
    std::ofstream(file) << "old contents\n";
    const BatchResult r = batch({"--steady", "--hours", "2", "--csv", file.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const std::string written = read(file);
    // rfind from position 0 is a prefix test: nothing of the old contents may stand before the
    // header.
    EXPECT_EQ(written.rfind(expectedHeader() + "\n", 0), 0u);
    EXPECT_EQ(rowsOf(written).size(), 3u);
    // One entry means no unfinished copy was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(BatchFile, BadOptionsLeaveAnExistingFileAlone) {
    const auto file = dir_ / "run.csv";
    std::ofstream(file) << "old contents\n";
    // The bad value comes after --csv, so the file must not be touched while options are still
    // being read.
    EXPECT_EQ(batch({"--csv", file.string(), "--hours", "2.5"}).status, 2);
    EXPECT_EQ(read(file), "old contents\n");
}

// A pipe (like /dev/null or a terminal) is written to, never replaced by a plain file.
TEST_F(BatchFile, APipeIsWrittenToAndStaysAPipe) {
    const auto fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe blocks until its other end is open, so the reader needs its own thread and
    // must start before the run. The join below has to come before received is looked at.
    std::thread reader([&] { received = read(fifo); });
    const BatchResult r = batch({"--steady", "--hours", "1", "--csv", fifo.string()});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(rowsOf(received).size(), 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

// A link to a file: the file it names gets the rows, and the link stays a link.
TEST_F(BatchFile, ALinkIsFollowed) {
    const auto file = dir_ / "run.csv";
    const auto link = dir_ / "latest.csv";
    std::ofstream(file) << "old contents\n";
    std::filesystem::create_symlink(file, link);
    EXPECT_EQ(batch({"--steady", "--hours", "1", "--csv", link.string()}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Read through the file's own name, which shows the rows went to the target.
    EXPECT_EQ(rowsOf(read(file)).size(), 2u);
}

// Whatever already stands beside the file under the names a careless writer would use for its
// unfinished copy (a link to another file, planted in a shared directory) is never written
// through: the other file keeps its contents and the table arrives whole.
TEST_F(BatchFile, NothingPlantedBesideTheFileIsWrittenThrough) {
    const auto file = dir_ / "run.csv";
    const auto other = dir_ / "other";
    std::ofstream(other) << "precious\n";
    for (const std::string& suffix : std::vector<std::string>{
             ".partial", ".tmp", "~", ".partial-" + std::to_string(::getpid()) + "-0"})
        std::filesystem::create_symlink(other, file.string() + suffix);
    EXPECT_EQ(batch({"--steady", "--hours", "1", "--csv", file.string()}).status, 0);
    EXPECT_EQ(read(other), "precious\n");
    // symlink_status does not follow links, so this proves the file itself is a plain file and not
    // one of the planted links moved into place.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(rowsOf(read(file)).size(), 2u);
}

// A file that cannot take the whole table (here a file size limit, as a full disk would) is said
// once with the system's reason, and the file that was there stays as it was, nothing beside it.
TEST_F(BatchFile, AWriteThatFailsLeavesTheOldFileWhole) {
    const auto file = dir_ / "run.csv";
    std::ofstream(file) << "old contents\n";
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = 200000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const BatchResult r = batch({"--hours", "240", "--interval", "5", "--csv", file.string()});
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hydral: cannot write '" + file.string() + "': File too large\n");
    EXPECT_EQ(read(file), "old contents\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(BatchFile, AnUnwritablePlaceIsReportedAsAFailure) {
    const auto file = dir_ / "no-such-directory" / "run.csv";
    const BatchResult r = batch({"--hours", "1", "--csv", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "hydral: cannot write '" + file.string() + "': No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Every variable at either end of the bounds the change option accepts: nonsense physiology, but
// the run must end normally (the sanitizer build checks that no step misbehaves on the way).
TEST(Batch, EveryVariableAtItsBoundsRunsToAnOrdinaryEnd) {
    for (int code = 1; code <= 120; ++code) {
        const FactorLimit limit = factorLimits(code);
        // The braces refuse a narrowing conversion, so the bounds reach the option text unchanged.
        for (const int value : {int{limit.lowest}, int{limit.highest}}) {
            const std::string set = std::to_string(code) + "=" + std::to_string(value);
            const BatchResult r = batch({"--set", set, "--hours", "3"});
            EXPECT_EQ(r.status, 0) << set;
            const std::vector<Row> rows = rowsOf(r.out);
            ASSERT_FALSE(rows.empty()) << set;
            // Extreme values may kill the subject before the three hours are up, so either status
            // is accepted and the number of rows is left open.
            EXPECT_TRUE(rows.back().status == 1 || rows.back().status == 2) << set;
        }
    }
}

}  // namespace
}  // namespace hydral
