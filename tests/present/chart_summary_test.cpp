// The run chart in words: what it says of the newest point, of the boxes and of the run.
#include "present/chart_summary.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "model/variable_catalogue.h"

namespace hydral {
namespace {

SeriesPoint pointAt(float time, float systolic, float diastolic, float heartRate,
                    std::array<float, kSelectedCodeCount> tabulated) {
    return {time, systolic, diastolic, heartRate, tabulated};
}

struct SummaryFixture : ::testing::Test {
    Patient patient{};
    StoredSeries series{};
    SummaryFixture() {
        patient.state.V(kMeanArterialPressure) = 92.96f;
        // The run of a day: the settling point at 06:00, then the day's last at 06:00 of day 2.
        storePoint(series, pointAt(6.0f, 120, 80, 72,
                                   {1768.4f, 1353.5f, 92.96f, 144.3f, 4.3f, 140.4f, 63.3f, 30.4f}));
        storePoint(series, pointAt(18.0f, 125, 82, 75,
                                   {1700.0f, 1300.0f, 95.0f, 144.0f, 4.2f, 130.0f, 60.0f, 31.0f}));
        storePoint(series,
                   pointAt(30.0f, 118, 80, 74,
                           {1768.46f, 1352.1f, 92.96f, 144.3f, 4.31f, 140.1f, 63.6f, 29.9f}));
    }
};

TEST_F(SummaryFixture, SaysTheNewestPointTheBoxesAndWhatRoseOrFell) {
    const std::vector<std::string> expected{
        " Day 2, 06:00: blood pressure 118/80 mm Hg, mean 93.0, heart rate 74/min.",
        " Fluid in 1768.5 ml; Fluid out 1352.1 ml; Mean BP 93.0 mm Hg; Plasma Na 144.3",
        " mmol/l; Plasma K 4.3 mmol/l; Urine Na 140.1 mmol; Urine K 63.6 mmol; Blood",
        " urea 29.9 mg/dl.",
        " Rose during the run: heart rate, Fluid in, Urine K. Fell: systolic, Fluid out,",
        " Urine Na, Blood urea.",
    };
    // Measured from the settling point: the middle of the run does not count, and neither does
    // a change finer than the boxes show (Plasma K 4.30 to 4.31).
    EXPECT_EQ(chartSummary(patient, series, 6.0f), expected);
}

TEST_F(SummaryFixture, TheRunIsMeasuredFromItsStart) {
    struct Case {
        float runStart;
        const char* trend;
    };
    constexpr char kFromTheMiddle[] =
        " Rose during the run: Fluid in, Fluid out, Plasma Na, Plasma K, Urine Na, Urine|"
        " K. Fell: systolic, diastolic, heart rate, Mean BP, Blood urea.";
    const Case cases[] = {
        // From the point at 18:00.
        {18.0f, kFromTheMiddle},
        // Between points: the newest at or before the start.
        {20.5f, kFromTheMiddle},
        // Before every stored point (the ring overwritten): the oldest.
        {2.0f,
         " Rose during the run: heart rate, Fluid in, Urine K. Fell: systolic, Fluid out,|"
         " Urine Na, Blood urea."},
        // A run that stored nothing new.
        {30.0f, " Nothing rose or fell during the run."},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = chartSummary(patient, series, c.runStart);
        std::string trend;
        for (std::size_t k = 4; k < lines.size(); ++k) trend += (k > 4 ? "|" : "") + lines[k];
        EXPECT_EQ(trend, c.trend) << c.runStart;
    }
}

TEST_F(SummaryFixture, BoxesAsTheyAreShown) {
    // The SI unit set: the values the boxes show, in SI units (blood urea in mmol/l).
    patient.state.V(kUnitSet) = 1.0f;
    std::vector<std::string> lines = chartSummary(patient, series, 6.0f);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], " urea 5.0 mmol/l.");
    patient.state.V(kUnitSet) = 0.0f;

    // A set of the user's own: each box by its code, a code of no variable without a unit.
    series.customSet = true;
    patient.settings.selectedCodes = {56, 48, 1, 2, 3, 4, 5, 0};
    lines = chartSummary(patient, series, 6.0f);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind(" V56 1768.5 per minute; V48 1352.1 mm Hg; V1 93.0 mmol/day;", 0), 0u)
        << lines[1];
    EXPECT_NE((lines[2] + lines[3]).find("V0 29.9."), std::string::npos) << lines[2] << lines[3];
}

TEST_F(SummaryFixture, EdgesKeepToTheRows) {
    // Nothing stored: nothing to say.
    StoredSeries empty{};
    EXPECT_TRUE(chartSummary(patient, empty, 6.0f).empty());

    // Pressures that could not be derived are unknown, and neither rose nor fell.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    storePoint(series, pointAt(31.0f, kNaN, kNaN, 74,
                               {1768.46f, 1352.1f, 92.96f, 144.3f, 4.31f, 140.1f, 63.6f, 29.9f}));
    std::vector<std::string> lines = chartSummary(patient, series, 30.0f);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              " Day 2, 07:00: blood pressure unknown/unknown mm Hg, mean 93.0, heart rate");
    EXPECT_EQ(lines[1], " 74/min.");
    EXPECT_EQ(lines.back(), " Nothing rose or fell during the run.");

    // Values as wide as a box can hold, a late day and every quantity changing: the summary
    // still fits the six rows, each line within 79 columns and starting with a blank.
    storePoint(series, pointAt(2399.9833f, 16000, 15999, 9999,
                               {99999.9f, 99999.9f, 99999.9f, 99999.9f, 99999.9f, 99999.9f,
                                99999.9f, 99999.9f}));
    lines = chartSummary(patient, series, 30.0f);
    EXPECT_LE(lines.size(), static_cast<std::size_t>(kChartSummaryRows));
    EXPECT_EQ(lines[0].rfind(" Day 100, 23:59: blood pressure 16000/15999", 0), 0u) << lines[0];
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_EQ(line.rfind(' ', 0), 0u) << line;
    }
}

}  // namespace
}  // namespace hydral
