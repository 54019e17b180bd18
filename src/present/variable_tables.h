#pragma once
// The inspection pages: the 25 factors and the variables of physiological interest, as lists and
// as tables that set each current value beside its reference value, grouped by physiological
// function; the user moves between them with a one-key menu. Every page is text drawn over the
// run chart, so the chart has to be redrawn afterwards.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/colour_roles.h"
#include "model/run_model.h"
#include "screen/line_editor.h"
#include "screen/text_screen.h"

namespace hydral {

// The page codes, those of the help-and-inspection page operation (the help codes the questions
// pass to askResponse lead here too).
inline constexpr std::int16_t kHelpSelectedValues = 4;  // the help on the choice of the 8
                                                        // tabulated variables, then the menu
inline constexpr std::int16_t kFactorListPage = 23;     // the descriptions of the changeable
                                                        // factors, 3 pages
inline constexpr std::int16_t kFactorValuesPage = 24;   // 24..26: the factors with reference and
                                                        // current values
inline constexpr std::int16_t kGroupedTablesPage = 27;  // 27..33: the seven grouped tables
inline constexpr std::int16_t kVariablesListPage = 34;  // in numerical order, 5 pages
inline constexpr std::int16_t kInspectionPages = 35;    // the INSPECT display (the
                                                        // body-compartment balances), then the menu
inline constexpr std::int16_t kHelpStoredResults =
    36;  // the help on the stored results (the
         // replot's variable question), then the menu

inline constexpr int kFactorValuesPages = 3;
inline constexpr int kGroupedTables = 7;

// Whether a page code names one of the pages above.
constexpr bool isInspectionPage(int code) {
    return code == kHelpSelectedValues || (code >= kFactorListPage && code <= kHelpStoredResults);
}

// What showInspectionPages sets the code to when the pages have drawn over the caller's chart.
inline constexpr std::int16_t kChartDrawnOver = 0;

// Help texts that lead into the pages; the help pages own them.
struct InspectionTexts {
    // The choice of the 8 tabulated variables (14 lines); its first `selectedValuesShortLines`
    // lines are shown again when the user leaves the tables after being sent there from it.
    std::span<const std::string_view> selectedValuesHelp;
    int selectedValuesShortLines = 10;
    // The three pages of factor descriptions (16, 12 and 9 lines).
    std::array<std::span<const std::string_view>, 3> factorDescriptions;
};

// What the pages read and draw with. The reference column is the reference table in use, the one
// the subject is built from (SteadyReference when V101 is 2, DiurnalReference otherwise); the
// current values, the clock and the unit set (V100) come from the patient as it stands.
struct InspectionScreen {
    TextRows& rows;
    LineHistory& history;
    const ColourRoles& colours;
    Patient& patient;
    InspectionTexts texts;
};

// The menu's results.
enum InspectionChoice : std::int16_t {
    kInspectReturn = 1,
    kInspectPrevious = 2,
    kInspectNext = 3,
    kInspectMenuEscape = 4,  // "*": acts as RETURN
    kInspectDigitOne = 5,    // "1".."9" give 5..13
    kInspectBalances = 14,
};

// Shows the menu (in full from row 18 when fullMenu is set, which it then clears; else only the
// short prompt on rows 24 and 25) and reads one response on row 24; a response that starts with
// no menu character asks again. Returns in the help colour.
void inspectionMenu(InspectionScreen& screen, bool& fullMenu, std::int16_t& result);

// The pages of `code` (4, 23..36) and the moves between them until the user leaves. Called with
// the help colour set, rows 18 to 20 cleared and the cursor at column 1 of row 18. Sets code to
// kChartDrawnOver when the user leaves the tables entered from code 4 or 36 (and for 36 also from
// its own page): the caller's chart is gone. Returns in the foreground colour. Other codes draw
// nothing.
void showInspectionPages(InspectionScreen& screen, std::int16_t& code);

}  // namespace hydral
