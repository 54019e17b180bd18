// Whole sessions as a student would type them, headless, compared with golden screen logs: each
// key script under sessions/ has its log under golden/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_program.h"
#include "support/golden.h"

namespace hydral::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSessions = fs::path(HYDRAL_TEST_DIR) / "sessions";
const fs::path kGoldens = fs::path(HYDRAL_TEST_DIR) / "golden";

class Session : public ::testing::TestWithParam<const char*> {};

// Every session ends with Stop: status 0, nothing on the output streams.
TEST_P(Session, MatchesItsGoldenScreenLog) {
    const std::string name = GetParam();
    const fs::path log = fs::temp_directory_path() /
                         ("hydral-session-" + std::to_string(::getpid()) + "-" + name + ".log");
    const ProgramResult r = runProgram(
        hydralPath(), {"--display", "headless", "--keys", (kSessions / (name + ".keys")).string(),
                       "--screen-log", log.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << "the session did not reach Stop";
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(matchesGolden(kGoldens / (name + ".log"), readFile(log)));
    fs::remove(log);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, Session,
    ::testing::Values("intro_enter", "intro_zero", "intro_one", "intro_two", "units_si",
                      "day_of_runs", "option_menu_help", "bounds_message", "type_ahead", "preset_1",
                      "preset_2", "preset_3", "preset_4", "death_continue_backtrack",
                      "complaints_and_recovery", "replot_mean_pressure", "infusion_two_fluids",
                      "listing_and_print_code", "store_after_fluid_list",
                      "backtrack_to_start_infusion", "death_hour"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace hydral::testing
