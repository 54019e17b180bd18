// Golden pictures of the run chart as a student sees it, driven by the model through the
// observer: a normal subject after its first day, and after the fourth run, which breaks to a new
// page. tests/present/golden/NAME.checksum holds the pngChecksum of the frame and NAME.png the
// picture for review; NAME.txt the text cells as the screen log shows them. A missing golden is
// written and the test fails; a mismatch writes NAME-ACTUAL.* beside it and fails;
// HYDRAL_UPDATE_GOLDENS=1 rewrites the goldens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chart_fixture.h"
#include "support/golden.h"
#include "support/golden_picture.h"

namespace hydral {
namespace {

using testing::ChartFixture;

std::filesystem::path goldenDir() {
    return std::filesystem::path(HYDRAL_TEST_DIR) / "golden";
}

void expectGoldenChart(const ChartFixture& f, const std::string& name) {
    testing::expectGoldenPicture(f.frameBuffer(), goldenDir() / name);
    EXPECT_TRUE(testing::matchesGolden(goldenDir() / (name + ".txt"), screenText(f.frameBuffer())));
}

TEST(RunChartPictures, FirstDayOfTheNormalSubjectOnTheThreeDayPage) {
    ChartFixture f;
    f.settle();
    f.continueRun();
    ASSERT_EQ(f.observer.displayed, 25);
    ASSERT_EQ(f.frame.pageStartHour, 6);
    ASSERT_EQ(f.frame.pageEndHour, 78);
    expectGoldenChart(f, "chart_first_day_640x480");
}

TEST(RunChartPictures, FourthRunBreaksToTheNextThreeDayPage) {
    ChartFixture f;
    f.settle();
    for (int run = 1; run <= 4; ++run) f.continueRun();
    ASSERT_EQ(f.status, PatientStatus::Alive);
    ASSERT_EQ(f.frame.pageStartHour, 78);
    ASSERT_EQ(f.frame.pageEndHour, 150);
    expectGoldenChart(f, "chart_fourth_run_640x480");
}

// Changes on a 12-hour page from day 2 06:00: one made before the page, three at its start (t =
// 30), one an hour later.
TEST(RunChartPictures, ChangePanelListsEveryChangeAndMarksThoseOnThePage) {
    ChartFixture f;
    f.settle();
    f.continueRun();
    f.scale.requestedTimescale = kTimescaleRequests[1];
    f.patient.settings.iterationsPerRun = 6;
    f.continueRun();
    ASSERT_EQ(f.frame.pageStartHour, 30);
    ASSERT_EQ(f.frame.hoursScale, 9.0f);
    appendChange(f.series, 8, 25.5f, 10.0f);
    appendChange(f.series, 0, 1.0f, 30.0f);
    appendChange(f.series, 0, 2.0f, 30.0f);
    appendChange(f.series, 120, 1234.5f, 30.0f);
    appendChange(f.series, 4, -7.25f, 31.0f);
    prepareRunChart(f.chart);
    expectGoldenChart(f, "chart_change_panel_640x480");
}

}  // namespace
}  // namespace hydral
