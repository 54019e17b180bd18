#pragma once
// The inspection pages: the 25 factors and the variables of physiological interest, as lists and
// as tables that set each current value beside its reference value, grouped by physiological
// function; the user moves between them with a one-key menu. Every page is text drawn over the
// run chart, so the chart has to be redrawn afterwards.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "graphics/colour_roles.h"
#include "model/run_model.h"
#include "screen/line_editor.h"
#include "screen/text_screen.h"

namespace hydral {

// The inspection pages by number, in the numbering of the help pages (the help codes the
// questions pass to askResponse lead here too). A group of several pages is entered at any of its
// numbers: 25 is the second page of the factors with their values.
enum class InspectionPage : std::int16_t {
    SelectedValuesHelp = 4,  // the help on the choice of the 8 tabulated variables, then the menu
    FactorList = 23,         // the descriptions of the changeable factors, 3 pages
    FactorValues = 24,       // 24..26: the factors with reference and current values
    GroupedTables = 27,      // 27..33: the seven grouped tables
    VariablesList = 34,      // in numerical order, 5 pages
    Balances = 35,           // the INSPECT display (the body-compartment balances), then the menu
    StoredResultsHelp = 36,  // the help on the stored results (the replot's variable question),
                             // then the menu
};

inline constexpr int kFactorValuesPages = 3;
inline constexpr int kGroupedTables = 7;

// The inspection page a page number names, if it names one.
constexpr std::optional<InspectionPage> inspectionPageNumbered(std::int16_t number) {
    const bool named = number == static_cast<std::int16_t>(InspectionPage::SelectedValuesHelp) ||
                       (number >= static_cast<std::int16_t>(InspectionPage::FactorList) &&
                        number <= static_cast<std::int16_t>(InspectionPage::StoredResultsHelp));
    if (!named) return std::nullopt;
    return InspectionPage{number};
}

// What a page did to the run chart of the question that showed it.
enum class PageOutcome : std::uint8_t {
    ChartKept,
    ChartDrawnOver,  // the question's chart is gone and has to be drawn again
};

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
enum class InspectionChoice : std::uint8_t {
    Return,
    Previous,
    Next,
    MenuEscape,  // "*": acts as RETURN
    Balances,
    FactorValues,  // "1"
    Table,         // "2".."8": one of the grouped tables (InspectionAnswer::table)
    Variables,     // "9"
};

struct InspectionAnswer {
    InspectionChoice choice = InspectionChoice::Next;
    int table = 0;  // 1..7 for InspectionChoice::Table

    friend bool operator==(const InspectionAnswer&, const InspectionAnswer&) = default;
};

// Shows the menu (in full from row 18 when fullMenu is set, which it then clears; else only the
// short prompt on rows 24 and 25) and reads one response on row 24; a response that starts with
// no menu character asks again. Returns in the help colour.
[[nodiscard]] InspectionAnswer inspectionMenu(InspectionScreen& screen, bool& fullMenu);

// The pages of `page` and the moves between them until the user leaves. Called with the help
// colour set, rows 18 to 20 cleared and the cursor at column 1 of row 18. The chart is drawn over
// when the user leaves the tables entered from page 4 or 36 (and for 36 also from its own page).
// Returns in the foreground colour.
[[nodiscard]] PageOutcome showInspectionPages(InspectionScreen& screen, InspectionPage page);

}  // namespace hydral
