// Scripted batch runs: actions at given hours, runs longer than the dialogue's, and the variable
// catalogue as CSV.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "batch_run.h"

namespace hydral {
namespace {

using testing::batch;
using testing::split;
using Output = testing::BatchResult;

// The fields of each row after the header: day, hour, minute, status, V1..V120.
std::vector<std::vector<std::string>> rowsOf(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = split(csv, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(split(lines[i], ','));
    return rows;
}

// The minute is left out, so two rows within the same hour look alike here; the runs compared this
// way all end their stretches on whole hours.
std::string dayHour(const std::vector<std::string>& row) {
    return row[0] + " " + row[1];
}

// "day hour" of every row.
std::vector<std::string> clocksOf(const std::string& csv) {
    std::vector<std::string> clocks;
    for (const auto& row : rowsOf(csv)) clocks.push_back(dayHour(row));
    return clocks;
}

// Four fields stand before V1, so code 1 is at index 4 and code 120 at index 123. The index is
// unchecked, and the value comes back as the text written, so expectations must match its spelling
// ("100", not "100.0").
std::string V(const std::vector<std::string>& row, int code) {
    return row[static_cast<std::size_t>(3 + code)];
}

TEST(BatchScenario, ActionsApplyAtTheirHoursEachStretchEndingInARow) {
    // An --at governs the actions that follow it, until the next --at. Its hours count from the
    // start of the run, so 2 is 08:00 and 4 is 10:00.
    const Output r = batch({"--every", "4", "--hours", "6", "--at", "2", "--set", "4=60", "--at",
                            "4", "--fluid", "isotonic_saline:1000:2", "--fluid", "8:-100:2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rowsOf(r.out);
    // From 06:00: the start, the end of each stretch (2, 4 and 6 hours in); every 4th hour
    // falls on none of them.
    EXPECT_EQ(clocksOf(r.out), (std::vector<std::string>{"1 6", "1 8", "1 10", "1 12"}));
    // The row that closes a stretch is written before the actions of that hour apply: at 08:00 V4
    // still has its old value, and the 60 shows first in the 10:00 row.
    EXPECT_EQ(V(rows[1], 4), "100");
    EXPECT_EQ(V(rows[2], 4), "60");
    // One order of both fluids, over their shared period, given by the end.
    EXPECT_EQ(V(rows[3], 117), "900");
    // The 900 above is the two volumes added, 1000 and -100 ml.
    EXPECT_EQ(V(rows[3], 118), "-45");
    EXPECT_EQ(V(rows[3], 115), "0");
}

TEST(BatchScenario, StoreAndRestoreTakeTheClockBack) {
    // With --every 100 no periodic row falls within six hours, which leaves the start and the ends
    // of the three stretches. The restore turns the patient's clock back from 10:00 to 08:00 but
    // not the count of hours run, so the last two of the six end at 10:00 again, not at 12:00.
    const Output r =
        batch({"--hours", "6", "--every", "100", "--at", "2", "--store", "--at", "4", "--restore"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(dayHour(rows[2]), "1 10");
    EXPECT_EQ(dayHour(rows[3]), "1 10");
    // Back at 08:00 and the same two hours again: the very same row.
    EXPECT_EQ(rows[3], rows[2]);
}

TEST(BatchScenario, RunsLongerThanTheDialoguesAreSeveralOfIt) {
    // 480 hours are 20 days and a row comes every 10, hence days 1, 11 and 21 at the same hour.
    const Output r = batch({"--steady", "--hours", "480", "--every", "240"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(clocksOf(r.out), (std::vector<std::string>{"1 6", "11 6", "21 6"}));
}

TEST(BatchScenario, BadActionsWriteOneLineAndRunNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string names;
    };
    // Each text is only a part of the expected message. No case gives --hours, so 25 is refused
    // against the default run of 24, while -1 is refused against the widest range. A bare code may
    // carry a plus, but after a V neither a plus nor a leading zero is taken.
    for (const Case& c : {
             Case{{"--at", "2.5"}, "--at '2.5': an action's time must be a whole number of hours"},
             Case{{"--at", "-1"}, "between 0 and 786408"},
             Case{{"--at", "25", "--store"},
                  "--at '25': an action's time must be a whole number "
                  "of hours between 0 and 24, the run's length"},
             Case{{"--fluid", "lemonade:100:1"},
                  "the fluid must be a code between 1 and 11 or "
                  "one of isotonic_saline, half_strength_saline"},
             Case{{"--fluid", "12:100:1"}, "between 1 and 11"},
             Case{{"--fluid", "saline"}, "NAME:ML:HOURS"},
             Case{{"--fluid", "dextrose:40000:1"},
                  "a volume must be a number of ml between "
                  "-32000 and 32000"},
             Case{{"--fluid", "dextrose:100:49"},
                  "the period must be a number of hours between "
                  "0 and 48"},
             Case{{"--fluid", "dextrose:100:x"}, "between 0 and 48"},
             Case{{"--at", "3", "--fluid", "1:100:2", "--fluid", "5:100:4"},
                  "the fluids given at one time share one period"},
             Case{{"--set", "sodium=200"},
                  "--set 'sodium=200': VARIABLE=VALUE with a code between 1 and 120, V and a "
                  "code, or a key such as diet_sodium"},
             Case{{"--set", "V121=1"}, "VARIABLE=VALUE"},
             Case{{"--set", "V0=1"}, "VARIABLE=VALUE"},
             Case{{"--set", "V04=1"}, "VARIABLE=VALUE"},
             Case{{"--set", "V+4=1"}, "VARIABLE=VALUE"},
             Case{{"--set", "diet_sodium =1"}, "VARIABLE=VALUE"},
             Case{{"--set", "renal_artery_pressure_drop=31"},
                  "V6 must be a number between 0 and 30"},
             Case{{"--at", "3", "--set", "6=31"},
                  "--set '6=31': V6 must be a number between 0 "
                  "and 30"},
         }) {
        const Output r = batch(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        // The first newline must be the last character, so there is exactly one line. Empty text
        // would pass this check alone, as npos equals 0 - 1; the search before it rules that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // Eleven fluids make no order: the dialogue takes ten.
    std::vector<std::string> eleven;
    // Each fluid is valid by itself and all share a period of one hour, so their number is the
    // only ground for refusal.
    for (int i = 0; i < 11; ++i) {
        eleven.push_back("--fluid");
        eleven.push_back("1:10:1");
    }
    EXPECT_NE(batch(eleven).err.find("an order holds between 1 and 10 fluids"), std::string::npos);
}

TEST(BatchScenario, AVariableIsNamedByCodeLabelOrKey) {
    const Output byCode = batch({"--hours", "3", "--set", "1=250", "--set", "48=90"});
    ASSERT_EQ(byCode.status, 0) << byCode.err;
    // Keys and the V prefix are read in either case. Each spelling must reproduce the whole table
    // of the run by codes, not just the two changed columns.
    for (const std::vector<std::string>& named : {
             std::vector<std::string>{"--set", "diet_sodium=250", "--set", "V48=90"},
             std::vector<std::string>{"--set", "Diet_Sodium=250", "--set", "v48=90"},
             std::vector<std::string>{"--set", "V1=250", "--set", "mean_arterial_pressure=90"},
         }) {
        std::vector<std::string> args{"--hours", "3"};
        args.insert(args.end(), named.begin(), named.end());
        const Output r = batch(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, byCode.out) << named[1];
    }
}

TEST(BatchScenario, TheVariablesAreTheCatalogueAsCsv) {
    std::ostringstream out;
    std::ostringstream err;
    // runBatch() is called directly because batch() would put --batch in front, and here
    // --variables stands alone.
    EXPECT_EQ(runBatch({"--variables"}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    const std::vector<std::string> lines = split(out.str(), '\n');
    // The header and 120 variables; with the header at 0, lines[n] is the row of code n.
    ASSERT_EQ(lines.size(), 121u);
    EXPECT_EQ(lines[0],
              "code,key,name,unit,si_unit,si_factor,kind,lowest,highest,diurnal_reference,"
              "steady_reference");
    EXPECT_EQ(lines[3],
              "3,diet_extra_potassium,Diet: extra potassium or K withdrawal,mmol/day,mmol/day,1,F,"
              "-300,1000,0,0");
    EXPECT_EQ(lines[8],
              "8,glomerular_function,Kidney: glomerular function,% normal,% normal,1,F*,0,1000,"
              "100,100");
    // The factor takes the unit to the SI unit: urea has about 60 mg to the mmol, and 1/60 is
    // 0.016667.
    EXPECT_EQ(lines[17],
              "17,total_urea_mass,Total urea mass,mg,mmol,0.016667,FS,0,16000,12111.669,"
              "8022.6763");
    // A name with a comma is quoted.
    EXPECT_EQ(lines[52],
              "52,capillary_pressure,\"Capillary pressure, average\",mm Hg,mm Hg,1,D,-100,16000,"
              "12.7909,13.1589");
    // One hour is 1/24 of a day, written here as 0.0417.
    EXPECT_EQ(lines[81],
              "81,iteration_interval,Iteration interval,days,days,1,C,-100,16000,0.0417,0.0417");
    EXPECT_EQ(lines[120],
              "120,specified_body_weight,\"Body weight as specified (carried, not used by the "
              "model)\",kg,kg,1,X,-100,16000,70,70");
}

}  // namespace
}  // namespace hydral
