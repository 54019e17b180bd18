#pragma once
// The nurses' and lab report at the end of a run: the 24-hour collections since 06:00 and the
// bedside and laboratory values, on two screens of text at the bottom of the screen, each held
// until a key is pressed, so the chart above stays in view. Values are shown in the unit set the
// dialogue is in (the main program has converted the state before the report).
#include <cstdint>
#include <string_view>

#include "graphics/colour_roles.h"
#include "model/model_state.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral {

// unitsIndex as the end-of-run dialogue derives it from V100: 1 g and mg, 2 SI.
inline constexpr std::int16_t kGramsAndMilligramsUnits = 1;
inline constexpr std::int16_t kSiUnits = 2;

// The three 4-character unit texts of one unit set.
struct ReportUnits {
    std::string_view ureaOutput;           // 24-hour urea output
    std::string_view concentrationFirst;   // the amount of a concentration
    std::string_view concentrationSecond;  // its volume: "/dl " or "/l  "
};

// The unit texts of unitsIndex; any value other than 2 is the g and mg set, so a stray V100 can
// never pick a text that does not exist.
ReportUnits reportUnits(std::int16_t unitsIndex);

inline constexpr std::string_view kReportHeading = " Final values recorded (since 6 a.m.) were:";

// The first screen: the heading and the four lines of collections and plasma values (records 1 to
// 5). Returns the number of records written.
int writeCollectionsScreen(MessageLines& lines, const ModelState& state, std::int16_t unitsIndex);

// The second screen: creatinine, haemoglobin and PCV; albumin, protein loss and weight; blood
// pressure, right atrial pressure and heart rate (records 1 to 3). Returns the number of records.
int writeBedsideScreen(MessageLines& lines, const ModelState& state, std::int16_t unitsIndex);

// Both screens from row 18 in the help colour, each followed by the pause on row 24 in the
// foreground colour.
void showNursesAndLabReport(TextRows& rows, const ColourRoles& colours, const ModelState& state,
                            std::int16_t unitsIndex);

}  // namespace hydral
