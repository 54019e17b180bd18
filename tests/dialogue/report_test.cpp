#include "dialogue/report.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dialogue/dialogue_screen.h"

namespace hydral::testing {
namespace {

std::string recordText(const MessageLines& lines, int k) {
    const MessageLines::Record& r = lines.record(k);
    std::string text(r.begin(), r.end());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A patient at the end of a day on the ward, in the g and mg unit set. Values are chosen away
// from rounding ties so every field has one right answer.
ModelState wardState() {
    ModelState s;
    s.V(32) = 140.4f;  // plasma sodium: F5.0 keeps the point, " 140."
    s.V(74) = 152.7f;  // 24 h sodium output
    s.V(34) = 4.3f;
    s.V(71) = 78.6f;
    s.V(35) = 32.5f;    // plasma urea, mg/dl
    s.V(76) = 27.31f;   // 24 h urea output, g
    s.V(78) = 2150.0f;  // fluid intake
    s.V(77) = 1480.6f;  // urine output
    s.V(97) = 1.13f;    // creatinine, mg/dl
    s.V(87) = 14.2f;
    s.V(19) = 2180.0f;
    s.V(55) = 43.6f;
    s.V(45) = 4.21f;  // albumin, g/dl
    s.V(75) = 0.12f;
    s.V(65) = 70.04f;
    s.V(48) = 93.3f;  // mean pressure
    s.V(54) = 5.6f;   // cardiac output: with V56 gives 125/77
    s.V(56) = 72.0f;
    s.V(53) = 0.4f;  // right atrial pressure: F3.0 " 0."
    return s;
}

ModelState siWardState() {
    ModelState s = wardState();
    s.V(100) = 1.0f;
    s.V(35) = 5.4f;    // mmol/l
    s.V(76) = 455.2f;  // mmol
    s.V(97) = 0.099f;  // mmol/l
    s.V(45) = 42.1f;   // g/l
    return s;
}

struct ReportCase {
    const char* name;
    std::function<ModelState()> state;
    std::int16_t unitsIndex;
    std::vector<std::string> collections;  // screen 1, records 1 to 5
    std::vector<std::string> bedside;      // screen 2, records 1 to 3
};

const std::string kHeading = " Final values recorded (since 6 a.m.) were:";

TEST(NursesAndLabReport, RecordsColumnByColumnInEitherUnitSet) {
    const ReportCase cases[] = {
        {"g and mg",
         wardState,
         kGramsAndMilligramsUnits,
         {kHeading, " Plasma [Na]   =  140.  mmol/l         Urine sodium    =   153.  mmol",
          "        [K]    =    4.3                      potassium =    79.",
          "        [urea] =   32.5 mg  /dl              urea      =    27.3 g",
          " Fluid intake  = 2150.  ml             Urine output    =  1481.  ml"},
         {" Creatinine  = 1.13 mg  /dl  Haemoglobin    = 14.2 g/dl  PCV         =  44.  %",
          " Plasma alb. = 4.2  g/dl     24 hr Ur.prot. =  0.1 g     Body weight =  70.0 kg",
          " B.P. 125/ 77 (mean= 93.)    R.atrial press.=  0.  mm Hg Heart rate  =  72."}},
        {"SI",
         siWardState,
         kSiUnits,
         {kHeading, " Plasma [Na]   =  140.  mmol/l         Urine sodium    =   153.  mmol",
          "        [K]    =    4.3                      potassium =    79.",
          "        [urea] =    5.4 mmol/l               urea      =   455.2 mmol",
          " Fluid intake  = 2150.  ml             Urine output    =  1481.  ml"},
         {" Creatinine  = 0.10 mmol/l   Haemoglobin    = 14.2 g/dl  PCV         =  44.  %",
          " Plasma alb. =42.1  g/l      24 hr Ur.prot. =  0.1 g     Body weight =  70.0 kg",
          " B.P. 125/ 77 (mean= 93.)    R.atrial press.=  0.  mm Hg Heart rate  =  72."}},
        {"values too wide for their fields",
         [] {
             ModelState s = wardState();
             s.V(78) = 1.0e6f;       // a million ml in F6.0
             s.V(77) = 12345678.0f;  // F7.0
             s.V(32) = -1000.0f;     // the sign takes a column too
             s.V(53) = -10.0f;       // F3.0
             s.V(97) = 100.0f;       // F5.2
             return s;
         },
         kGramsAndMilligramsUnits,
         {kHeading, " Plasma [Na]   = *****  mmol/l         Urine sodium    =   153.  mmol",
          "        [K]    =    4.3                      potassium =    79.",
          "        [urea] =   32.5 mg  /dl              urea      =    27.3 g",
          " Fluid intake  =******  ml             Urine output    =*******  ml"},
         {" Creatinine  =***** mg  /dl  Haemoglobin    = 14.2 g/dl  PCV         =  44.  %",
          " Plasma alb. = 4.2  g/dl     24 hr Ur.prot. =  0.1 g     Body weight =  70.0 kg",
          " B.P. 125/ 77 (mean= 93.)    R.atrial press.= ***  mm Hg Heart rate  =  72."}},
        {"no heart rate: no systolic or diastolic figure",
         [] {
             ModelState s = wardState();
             s.V(56) = 0.0f;
             return s;
         },
         kGramsAndMilligramsUnits,
         {},
         {" Creatinine  = 1.13 mg  /dl  Haemoglobin    = 14.2 g/dl  PCV         =  44.  %",
          " Plasma alb. = 4.2  g/dl     24 hr Ur.prot. =  0.1 g     Body weight =  70.0 kg",
          " B.P. ***/*** (mean= 93.)    R.atrial press.=  0.  mm Hg Heart rate  =   0."}},
        {"a unit index that is neither set reads as g and mg",
         wardState,
         0,
         {},
         {" Creatinine  = 1.13 mg  /dl  Haemoglobin    = 14.2 g/dl  PCV         =  44.  %",
          " Plasma alb. = 4.2  g/dl     24 hr Ur.prot. =  0.1 g     Body weight =  70.0 kg",
          " B.P. 125/ 77 (mean= 93.)    R.atrial press.=  0.  mm Hg Heart rate  =  72."}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelState state = c.state();
        MessageLines lines;
        if (!c.collections.empty()) {
            ASSERT_EQ(writeCollectionsScreen(lines, state, c.unitsIndex), 5);
            for (int k = 1; k <= 5; ++k)
                EXPECT_EQ(recordText(lines, k), c.collections[static_cast<std::size_t>(k - 1)])
                    << "record " << k;
        }
        ASSERT_EQ(writeBedsideScreen(lines, state, c.unitsIndex), 3);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(recordText(lines, k), c.bedside[static_cast<std::size_t>(k - 1)])
                << "record " << k;
    }
}

// The unit texts keep their trailing blanks: the urea line's unit is 8 characters wide, and the
// 4-character urea output unit ends the record.
TEST(NursesAndLabReport, UnitTextsAreFourCharactersEach) {
    const ReportUnits g = reportUnits(kGramsAndMilligramsUnits);
    const ReportUnits si = reportUnits(kSiUnits);
    auto joined = [](const ReportUnits& u) {
        return std::string(u.ureaOutput) + std::string(u.concentrationFirst) +
               std::string(u.concentrationSecond);
    };
    EXPECT_EQ(joined(g), "g   mg  /dl ");
    EXPECT_EQ(joined(si), "mmolmmol/l  ");
}

// Both screens from row 18 in the help colour, each held by the pause on row 24, drawn over
// whatever the rows showed before; the chart rows above stay.
TEST(NursesAndLabReport, TwoScreensEachHeldForAKey) {
    DialogueScreen screen;
    screen.markEveryRow();
    screen.type("ab");
    showNursesAndLabReport(screen.rows, screen.colours, wardState(), kGramsAndMilligramsUnits);
    ASSERT_EQ(screen.waits, 2);
    EXPECT_TRUE(matchesGolden(goldenPath("report_g_mg.txt"), screen.transcript()));
    for (const auto& pens : screen.pensAtWaits) {
        EXPECT_EQ(pens[17], std::set<int>{screen.colours.foreground});  // the chart's row stays
        EXPECT_EQ(pens[18], std::set<int>{screen.colours.help});
        EXPECT_EQ(pens[24], std::set<int>{screen.colours.foreground});  // the pause
        EXPECT_TRUE(pens[25].empty());
    }
    EXPECT_EQ(screen.pensAtWaits[0][22], std::set<int>{screen.colours.help});
    EXPECT_TRUE(screen.pensAtWaits[1][21].empty());
    EXPECT_EQ(screen.nextTextColour(), screen.colours.foreground);
}

TEST(NursesAndLabReport, SiScreensShowTheSiUnits) {
    DialogueScreen screen;
    screen.type("ab");
    showNursesAndLabReport(screen.rows, screen.colours, siWardState(), kSiUnits);
    EXPECT_TRUE(matchesGolden(goldenPath("report_si.txt"), screen.transcript()));
}

}  // namespace
}  // namespace hydral::testing
