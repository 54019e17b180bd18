#pragma once
// The help pages shown when the user answers a question with Q, and the introduction pages of the
// start-up: fixed texts drawn in the help colour, one text row per line. The same operation leads
// on to the inspection tables, which belong to the presentation layer and are reached through a
// hook.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "graphics/colour_roles.h"
#include "present/variable_tables.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral {

using PageLines = std::span<const std::string_view>;

// The pages by number: the help page each question passes to askResponse names the page Q
// shows. Several questions share a page; the pages the dialogue shows itself are numbered alike.
// 4 and 23 to 36 lead into the inspection pages (InspectionPage, by the same numbers); 14, 16, 18
// and 19 have no page of their own.
enum class HelpPage : std::int16_t {
    UsageNotes = 1,
    Description = 2,
    Menus = 3,  // the option and death menus
    SelectedValues = static_cast<std::int16_t>(InspectionPage::SelectedValuesHelp),
    DisplayMode = 5,
    PrintCode = 6,
    ChangeMenu = 7,
    FactorNumbers = 8,  // the question shows its own help
    FactorValue = 9,
    NoHelpMessage = 10,  // " No help message available here; consult the handbook"
    Interval = 11,
    Store = 12,
    FluidsMenu = 13,
    HiddenPrintCode = 15,  // shows the description of page 2
    IntroductionQuestion = 17,
    Parenteral = 20,       // also the replot's plotting-style and next-step questions
    FluidList = 21,        // the therapy-code question shows this page itself
    NoHelpAvailable = 22,  // " No help available here; ...": the hours for a run and the
                           // replot's value questions
    FactorList = static_cast<std::int16_t>(InspectionPage::FactorList),
    Inspect = static_cast<std::int16_t>(InspectionPage::Balances),
    StoredResults = static_cast<std::int16_t>(InspectionPage::StoredResultsHelp),
};

// Page 4: the choice of the 8 tabulated values. Its first 10 lines (up to " () indicates the code
// number of the variable.") are shown again after an inspection entered from that question.
extern const std::array<std::string_view, 14> kSelectedValuesHelp;
inline constexpr int kSelectedValuesHelpShortLines = 10;

// Page 23: the changeable factors, three pages (16, 12 and 9 lines).
extern const std::array<std::string_view, 16> kFactorDescriptionsPage1;
extern const std::array<std::string_view, 12> kFactorDescriptionsPage2;
extern const std::array<std::string_view, 9> kFactorDescriptionsPage3;

// The help texts the inspection pages lead in with (pages 4 and 23).
InspectionTexts inspectionTexts();

// Page 21: the fluids that may be prescribed.
extern const std::array<std::string_view, 18> kFluidList;

// The description that opens page 2, its credits included.
extern const std::array<std::string_view, 10> kModelDescription;

// Shown in place of the inspection tables while they are not part of the program.
inline constexpr std::string_view kInspectionNotAvailable =
    " The inspection tables are not available in this version";

// The lines of a page into MessageLines, one record each (at most 20); returns the count.
int writePageLines(MessageLines& lines, PageLines page);

// The inspection tables and the pages that lead to them (codes 4, 23 and 24 to 36): called after
// the help colour is set, rows 18 to 20 are cleared and the cursor is at column 1 of row 18.
using InspectionPages = std::function<PageOutcome(InspectionPage page)>;

struct InfoPages {
    TextRows& rows;
    const ColourRoles& colours;
    InspectionPages inspection;  // empty: the inspection codes show their first page and a notice
};

// Shows the page in the help colour and returns in the foreground colour. Pages above 2 other
// than 17 first clear rows 18 to 20 and start at column 1 of row 18. A number outside 1..36
// shows page 7. Says whether the page (one of the inspection pages) drew over the chart.
[[nodiscard]] PageOutcome showInfoPage(InfoPages& pages, HelpPage page);

}  // namespace hydral
