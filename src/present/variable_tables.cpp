/*
 * Lets the user page through lists and tables of the model's factors and variables, with current
 * values beside the reference values of the table in use. An entry code is turned into a place, a
 * group and a page in it; the page is drawn, then a loop alternates between reading a
 * one-character answer and drawing the place it leads to. Each page is composed in the shared
 * message lines and shown before the next text is composed, because a new text starts again at
 * record 1. A flag shared by the menu and the pages decides whether the next menu is drawn in
 * full. Leaving puts back the text that the tables covered and reports whether the chart survived.
 */
#include "present/variable_tables.h"

#include <algorithm>
#include <optional>

#include "model/model_state.h"
#include "model/reference_tables.h"
#include "present/balances.h"
#include "screen/message_lines.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// --- value rows ------------------------------------------------------------------------------

// Where a row's reference value (in brackets) and current value stand: columns from 1.
enum class Layout : std::uint8_t { Text, A, B, C, D, E };

// The reference field follows the bracket directly and uses the same format as the current value.
// Layout B as an example: "[" in 62, F6.1 in 63 to 68, one blank, "]" in 70, and the current value
// in 73 to 78. The fields of A, C and E end in column 67, where B and D have their decimal point,
// so the reference figures line up down a mixed table.
struct LayoutColumns {
    int bracket;   // column of "["
    int width;     // both fields
    int decimals;  // both fields
    int gap;       // blanks between the reference field and "]"
    int current;   // first column of the current value
};

// Text shares the numbers of A merely to give every enumerator a result; valueRow returns before
// asking for the columns of a text row.
constexpr LayoutColumns columnsOf(Layout layout) {
    switch (layout) {
        case Layout::B:
            return {62, 6, 1, 1, 73};
        case Layout::C:
            return {61, 6, 0, 2, 72};
        case Layout::D:
            return {62, 7, 2, 0, 73};
        case Layout::E:
            return {61, 6, 0, 1, 73};
        case Layout::A:
        case Layout::Text:
            break;
    }
    return {62, 5, 0, 2, 73};
}

// A label from column 1 and, unless it is text only, the reference and current value of `code`.
struct ValueRow {
    // The values go to fixed columns and not after the label, so a label has to end before the
    // bracket column, 61 or 62.
    std::string_view label;
    // The number handed to V() for both columns. The default 0 is no model variable and belongs to
    // text rows, for which V() is not called.
    int code = 0;
    // A row written with a label alone keeps Text; a row with values must name both its code and
    // its layout.
    Layout layout = Layout::Text;
};

// The factor list: V1..V25 (factor 9 takes two lines, its values on the second).
constexpr std::array<ValueRow, 26> kFactorRows{{
    {" 1.   Diet:  Sodium intake, mmol/day,", 1, Layout::A},
    {" 2.          Protein, g/day", 2, Layout::A},
    {" 3.          Extra potassium or K withdrawal, mmol/day", 3, Layout::A},
    {" 4.   Cardiac 'contractility', %normal", 4, Layout::A},
    {" 5.   Whole body arterial resistance, %normal", 5, Layout::A},
    {" 6.   Renal artery pressure drop, mm Hg", 6, Layout::A},
    {" 7.   General whole body venous resistance, %normal", 7, Layout::A},
    {" 8.   Kidney:Glomerular function, % normal", 8, Layout::A},
    {" 9.          Tubular sodium loss,"},
    {"             (based on equiv. daily dose of frusemide, mg)", 9, Layout::A},
    {" 10.         Vasopressin  function, % average normal", 10, Layout::A},
    {" 11.  Kidney:Average daily loss of protein at normal GFR", 11, Layout::B},
    {" 12.         Aldosterone function, % average normal", 12, Layout::A},
    {" 13.  Intrathoracic pressure, mm Hg, (average)", 13, Layout::A},
    {" 14.  Limiting cardiac filling pressure, mm Hg", 14, Layout::A},
    {" 15.  Mass quantities in body: tot. exchangeable sodium,mmol", 15, Layout::A},
    {" 16.                           total exch. potassium,  mmol", 16, Layout::A},
    {" 17.                           total urea mass, mmol or mg", 17, Layout::A},
    {" 18.                           total albumin mass (plasma),g", 18, Layout::A},
    {" 19.                           total red cell volume, ml", 19, Layout::A},
    {" 20.                           lean tissue mass, kg", 20, Layout::B},
    {" 21.                           total body water, litres", 21, Layout::B},
    {" 22.  Capacitance of the venous system, %normal", 22, Layout::A},
    {" 23.  Set point for baroreceptor sensitivity, mm Hg (+/-)", 23, Layout::B},
    {" 24.  Fluids: maximum daily intake allowed, ml", 24, Layout::C},
    {" 25.          extra intake (above that from thirst), ml/day", 25, Layout::A},
}};

// The seven grouped tables, each shown under its title and an empty line.
constexpr std::array<ValueRow, 9> kSystemicHaemodynamics{{
    {" Heart rate                       , beats/min, (56)", 56, Layout::A},
    {" Systemic arterial blood pressure , mm Hg, (48)", 48, Layout::A},
    {" Capillary pressure, average      , mm Hg, (52)", 52, Layout::A},
    {" Cardiac filling (R.atrial) press., mm Hg, (53)", 53, Layout::B},
    {" Cardiac output                   , l/min, (54)", 54, Layout::B},
    {" Effective venous capacitance     , ml/mm Hg, (29)", 29, Layout::A},
    {" Systemic arterial resistance     , mm Hg/(l/min), (69)", 69, Layout::B},
    {" Systemic venous  resistance      , mm Hg/ (l/min), (28)", 28, Layout::B},
    {" Cardiac contractility            , (l/min)/mm Hg, (63)", 63, Layout::B},
}};
constexpr std::string_view kSystemicHaemodynamicsTitle =
    "                                 SYSTEMIC HAEMODYNAMICS";

// The row without a code is a caption for the two resistances under it. It still takes a screen
// line, so it counts towards the height of the table.
constexpr std::array<ValueRow, 6> kRenalHaemodynamics{{
    {" Renal blood flow                 , ml/min, (51)", 51, Layout::A},
    {" Glomerular filtration rate       , ml/min, (47)", 47, Layout::A},
    {" Glomerular filtration pressure   , mm Hg, (50)", 50, Layout::A},
    {" Vascular resistance"},
    {"                pre-glomerular    , (ml/min)/mm Hg , (90)", 90, Layout::E},
    {"               post-glomerular    , (ml/min)/mm Hg , (93)", 93, Layout::E},
}};
constexpr std::string_view kRenalHaemodynamicsTitle =
    "                                 RENAL HAEMODYNAMICS";

constexpr std::array<ValueRow, 11> kFluidBalances{{
    {" Fluid Intake:     cumulative 24hr   , ml, (78)", 78, Layout::A},
    {"                   previous iteration, ml, (79)", 79, Layout::A},
    {" Urine output:     cumulative 24hr   , ml, (77)", 77, Layout::A},
    {"                   previous iteration, ml, (60)", 60, Layout::A},
    {" Sodium output:    cumulative 24hr   , mmol, (74)", 74, Layout::A},
    {"                   previous iteration, mmol, (67)", 67, Layout::B},
    {" Potassium output: cumulative 24hr   , mmol, (71)", 71, Layout::A},
    {"                   last iteration    , mmol, (61)", 61, Layout::B},
    {" Urea output:      cumulative 24h    , mmol or g, (76)", 76, Layout::A},
    {"                   last iteration    , mmol or g, (58)", 58, Layout::B},
    {" Albumin output:   cumulative 24hr   , g, (75)", 75, Layout::B},
}};
constexpr std::string_view kFluidBalancesTitle =
    "                            FLUID AND ELECTROLYTE BALANCES";

constexpr std::array<ValueRow, 4> kUrine{{
    {" Sodium concentration             , mmol/l, (59)", 59, Layout::A},
    {" Potassium concentration          , mmol/l, (62)", 62, Layout::A},
    {" Urea concentration               , mmol/l or g/dl, (57)", 57, Layout::B},
    {" Urine osmolality                 , mosm/l, (88)", 88, Layout::A},
}};
constexpr std::string_view kUrineTitle = "                                       URINE ";

// The tallest table: title, empty line and 13 rows make 15 lines. From row 3 they end in row 17,
// the last one above the menu; from row 4 they would run into the menu's first row.
constexpr std::array<ValueRow, 13> kBlood{{
    {" Blood volume                     , ml, (68)", 68, Layout::A},
    {" Red cell volume,                 , ml, (19)", 19, Layout::A},
    {" Plasma volume,                   , ml, (46)", 46, Layout::A},
    {" Haemoglobin concentration        , g/100 ml, (87)", 87, Layout::B},
    {" Haematocrit (PCV)                , percent, (55)", 55, Layout::A},
    {" Plasma,   Urea concentration     , mmol/litre or mg/dl, (35)", 35, Layout::B},
    {"           Sodium concentration   , mmol/l, (32)", 32, Layout::B},
    {"           Potassium concentration, mmol/l, (34)", 34, Layout::B},
    {"           Albumin concentration  , g/l or g/dl, (45)", 45, Layout::B},
    {"           Albumin, total amount  , g, (18)", 18, Layout::A},
    {"           Creatinine concn.      , mmol/l or mg/dl, (97)", 97, Layout::D},
    {"           Creatinine, total mass , g, (96)", 96, Layout::A},
    {"           Osmolality             , mosmol/kg, (94)", 94, Layout::A},
}};
constexpr std::string_view kBloodTitle = "                                BLOOD/ BLOOD CHEMISTRY";

constexpr std::array<ValueRow, 12> kCompartments{{
    {" CELLS: Volume (of water)         , ml, (30)", 30, Layout::C},
    {" Sodium    concentration          , mmol/l, (38)", 38, Layout::B},
    {"           total amount           , mmol, (36)", 36, Layout::A},
    {" Potassium concentration          , mmol/l, (39)", 39, Layout::B},
    {"           total amount           , mmol, (26)", 26, Layout::A},
    {" EXTRACELLULAR FLUID: Volume      , ml, (49)", 49, Layout::C},
    {" Sodium    concentration          , mmol/l, (32)", 32, Layout::B},
    {"           total amount           , mmol, (37)", 37, Layout::A},
    {" Potassium concentration          , mmol/l, (34)", 34, Layout::B},
    {"           total amount           , mmol, (27)", 27, Layout::A},
    {" INTERSTITIAL FLUID: volume       , ml, (89)", 89, Layout::C},
    {" Pressure                         , mm Hg, (80)", 80, Layout::B},
}};
constexpr std::string_view kCompartmentsTitle =
    "                            CELLULAR/EXTRACELLULAR FLUIDS";

constexpr std::array<ValueRow, 11> kWholeBody{{
    {" Weight                           , kg, (65)", 65, Layout::B},
    {" Total body water                 , litres, (21)", 21, Layout::B},
    {" Lean (Non-water) mass            , kg, (20)", 20, Layout::B},
    {" Total exchangeable sodium,       , mmol, (15)", 15, Layout::A},
    {" Total exchangeable potassium,    , mmol, (16)", 16, Layout::A},
    {" Hormones:"},
    {" Renin, as Plasma Renin Activity, , ng/ ml/ h, (92)", 92, Layout::B},
    {" Vasopressin (AVP)                , pmol/litre, (41)", 41, Layout::B},
    {" Aldosterone                      , ng/100 ml, (83)", 83, Layout::B},
    {" Average sympathetic nervous activity, arbitrary index (31)", 31, Layout::B},
    {" Autoregulation in whole body     , arbitrary index (86)", 86, Layout::B},
}};
constexpr std::string_view kWholeBodyTitle = "                                      WHOLE BODY";

// The variables list in numerical order, five pages.
constexpr std::array<std::string_view, 12> kVariablesPage1{
    " 26. Cellular potassium amount, mmol",
    " 27. Extracellular potassium amount, mmol",
    " 28. Systemic venous  resistance, mm Hg/(l/min)",
    " 29. Effective venous capacitance, ml/mm Hg",
    " 30. Cell volume (of water), ml",
    " 31. Average sympathetic nervous activity, arbitrary index",
    " 32. Plasma/extracellular sodium concentration, mmol/l",
    " 34. Plasma/extracellular potassium concentration, mmol/l",
    " 35. Blood urea concentration, mmol/litre or mg/dl",
    " 36. Cellular sodium amount, mmol",
    " 37. Extracellular sodium amount, mmol",
    " 38. Cellular sodium concentration, mmol/l",
};
// Pages 2 to 5 go under the heading that page 1 left in rows 1 to 3, so they hold list lines only.
// From row 4 to row 17 there is room for 14. Codes that are not listed, such as 40 and 42 to 44
// here, are simply skipped.
constexpr std::array<std::string_view, 12> kVariablesPage2{
    " 39. Cellular potassium concentration, mmol/l",
    " 41. Vasopressin (AVP), pmol/l",
    " 45. Plasma albumin concentration, g/l or g/dl",
    " 46. Plasma volume, ml",
    " 47. Glomerular filtration rate, ml/min",
    " 48. Systemic arterial blood pressure, mm Hg",
    " 49. Extracellular fluid volume, ml",
    " 50. Glomerular filtration pressure, mm Hg",
    " 51. Renal blood flow, ml/min",
    " 52. Capillary pressure, average, mm Hg",
    " 53. Cardiac filling (R.atrial) pressure, mm Hg",
    " 54. Cardiac output, l/min",
};
constexpr std::array<std::string_view, 11> kVariablesPage3{
    " 55. Haematocrit (PCV), percent",
    " 56. Heart rate, per minute",
    " 57. Urine urea concentration, mmol/l or g/l",
    " 58. Urea output in last iteration, mmol or g",
    " 59. Urine sodium concentration, mmol/l",
    " 60. Urine output in previous iteration, ml",
    " 61. Potassium output in last iteration , mmol",
    " 62. Urine potassium concentration, mmol/l",
    " 63. Cardiac contractility, (litre/min)/mm Hg",
    " 65. Body weight, kg",
    " 67. Sodium output in previous iteration, mmol",
};
constexpr std::array<std::string_view, 13> kVariablesPage4{
    " 68. Blood volume, ml",
    " 69. Systemic arterial resistance, mm Hg/(l/min)",
    " 70. Cumulative 24 hr protein intake (urea equiv.), mmol or g",
    " 71. Cumulative 24 hr (from 6a.m.) potassium output, mmol",
    " 72. Cumulative 24 hr sodium intake, mmol",
    " 73. Cumulative 24 hr potassium intake, mmol",
    " 74. Cumulative 24 hr sodium output, mmol",
    " 75. Cumulative 24 hr albumin output, g",
    " 76. Cumulative 24 hr urea output, mmol or g",
    " 77. Cumulative 24 hr urine output, ml",
    " 78. Cumulative 24 hr fluid intake, ml",
    " 79. Fluid intake in previous iteration, ml",
    " 80. Interstitial fluid pressure, mm Hg",
};
constexpr std::array<std::string_view, 13> kVariablesPage5{
    " 83. Aldosterone, ng/100 ml",
    " 84. Body urea mass, mol or kg",
    " 86. Autoregulation in whole body, index (normal = approx 1)",
    " 87. Haemoglobin concentration, g/100 ml",
    " 88. Urine osmolality, mosm/l",
    " 89. Interstitial fluid volume, ml",
    " 90. Pre-glomerular vascular resistance, (ml/min)/mm Hg",
    " 92. Renin, as Plasma Renin Activity, ng/ml/h",
    " 93. Post-glomerular vascular resistance, (ml/min)/mm Hg",
    " 94. Plasma osmolality, mosmol/kg",
    " 96. Plasma creatinine mass, mg",
    " 97. Plasma creatinine concentration, mmol/l or mg/dl",
    " 98. Urine creatinine amount in previous iteration, mg",
};

// --- fixed texts -----------------------------------------------------------------------------

constexpr std::string_view kFactorListTitle = " Hydral Subject Factors";
constexpr std::string_view kGroupedTablesTitle = " () signifies Hydral variable/factor number";
// Placed from column 60, the closing bracket falls in 70, where layouts A to D put theirs, and
// "Current" starts in 73 with the current values of A, B, D and E. A change here has to be matched
// in columnsOf.
constexpr std::string_view kValueColumnsHeading = "[Reference]  Current";
constexpr int kValueColumnsHeadingColumn = 60;

constexpr std::string_view kVariablesListTitle =
    " Variables of physiological interest in numerical order";

// Kept apart from the inspection text because leavePages brings back these lines alone, while the
// introduction shows both parts.
constexpr std::array<std::string_view, 11> kStoredResultsHelp{
    " The values of 12 variables are stored for up to the last 100 points",
    " These comprise the variables used in the standard graph:",
    "",
    " Time, Systolic blood pressure, Diastolic BP and Heart rate",
    "",
    " and the 8 tabulated variables which can be specified in the RUN CHANGE options",
    " The default set of tabulated variables is:",
    " Fluid in  (78),  Urine Vol.(77),  Mean BP (48),  Plasma [Na] (32),",
    " Plasma [K](34),  Urine Na  (59),  Urine K (62),  Blood urea  (35)",
    " () indicates the code number of the variable.",
    " The stored variable to be plotted is indicated by its code number",
};

// Its empty first line separates it from the help above. Together they make 11 + 5 = 16 lines,
// which fit in rows 1 to 17.
constexpr std::array<std::string_view, 5> kStoredResultsInspection{
    "",
    " Lists of model factors and variables, and tables of their current and reference",
    " values, grouped in numerical order or by physiological function, may be",
    " inspected here. Any completed plots erased here will not be regenerated.",
    " To enter the code number of the variable to be plotted, first select RETURN",
};

// Six lines from row 18 reach row 23 and leave row 24 for the arrow and the answer. A further line
// would collide with the response row.
constexpr std::array<std::string_view, 6> kFullMenu{
    "________________________________________________________________________________",
    "",
    " R :RETURN to model/set up,   P :Show PREVIOUS table,   I :Show INSPECT table",
    " For further details of model factors/variables choose:",
    " 1.FACTOR LIST, 2.SYST.HAEM, 3.KIDNEY, 4.BALANCES, 5.URINE , 6.BLOOD, 7.COMPTS",
    " 8.WHOLE BODY, 9.VARIABLES LIST,  Press <ENTER> key only for NEXT TABLE in group",
};

// The empty first line takes the row on which the window opens, kResponseRow, so the arrow and the
// typed answer have that row to themselves.
constexpr std::array<std::string_view, 2> kShortPrompt{"", " Enter response"};
// Drawn with an explicit count of 2, which leaves out the terminating zero.
constexpr char kPromptArrow[] = "->";

// --- the screen rows -------------------------------------------------------------------------

// A page under its group's heading, whose first three rows stay while the user pages through
// the group.
constexpr int kPageBodyRow = 4;
// The grouped tables keep only a one-line heading: a table starts under it at kPageBodyRow, a
// taller one a row higher to stay above the menu.
constexpr int kTallTableRow = 3;
// One below kPageBottom: pages are cleared down to row 17, so a menu drawn here stays on the
// screen while the pages above it change.
constexpr int kFullMenuRow = 18;
constexpr int kResponseRow = 24;
// The arrow takes columns 2 and 3, and column 4 stays blank before the answer.
constexpr int kResponseColumn = 5;
// From column 5, 76 characters end in column 5 + 76 - 1 = 80. A larger length or start column
// would pass the end of an 80-column row.
constexpr std::int16_t kResponseLength = 76;
constexpr int kReturnWindowRow = 19;
constexpr int kPageBottom = 17;
constexpr int kBalancesKeptRows = 12;  // the balance table stays above the menu

// --- composing pages in MessageLines ----------------------------------------------------------

// One page's lines as consecutive records of MessageLines, from record 1.
class PageText {
  public:
    // The writer works directly in the shared message lines. A second PageText on the same lines
    // overwrites the first, so a text must be shown before another one is begun.
    explicit PageText(MessageLines& lines) : writer_(lines) {}

    // Opens a new record before writing, so the writer stays on this record afterwards and
    // headedLine and valueRow can add their columns to it.
    void line(std::string_view text) {
        startLine();
        writer_.text(text);
    }
    void lines(std::span<const std::string_view> texts) {
        for (std::string_view text : texts) line(text);
    }
    // The title and the column captions share one record: after the title the writer jumps to
    // column 60, so a title has to be shorter than that.
    void headedLine(std::string_view title) {
        line(title);
        writer_.t(kValueColumnsHeadingColumn).text(kValueColumnsHeading);
    }
    // Writes label, reference and current value into one record. For code 53 in layout B, a
    // reference of 0.5 and a current value of 1.2 appear as "[   0.5 ]" from column 62 and "
    // 1.2" from column 73.
    void valueRow(const ValueRow& row, const ModelState& references, const ModelState& state) {
        line(row.label);
        // Must come before the two reads below: a text row carries code 0, which lies outside the
        // variables 1 to 120.
        if (row.layout == Layout::Text) return;
        const LayoutColumns c = columnsOf(row.layout);
        writer_.t(c.bracket).text("[");
        writer_.f(c.width, c.decimals, static_cast<double>(references.V(row.code)));
        // The gap makes up for the differing field widths: in A to D the bracket closes in column
        // 70, for instance 62 + 1 + 5 + 2 = 70 in A and 61 + 1 + 6 + 2 = 70 in C.
        writer_.x(c.gap).text("]").t(c.current);
        writer_.f(c.width, c.decimals, static_cast<double>(state.V(row.code)));
    }
    void valueRows(std::span<const ValueRow> rows, const ModelState& references,
                   const ModelState& state) {
        for (const ValueRow& row : rows) valueRow(row, references, state);
    }
    // Also the number of the last record written, since records count from 1; callers pass it as
    // the end of the range to show.
    int count() const { return count_; }

  private:
    // A new writer already stands on record 1, so it advances from the second line on. Advancing
    // for the first line too would leave record 1 empty, and count_ would then stop one record
    // short of the last line.
    void startLine() {
        if (count_ > 0) writer_.next();
        ++count_;
    }

    RecordWriter writer_;
    int count_ = 0;
};

// --- where the user is -----------------------------------------------------------------------

enum class Group : std::uint8_t {
    SelectedValuesIntro,  // code 4
    FactorDescriptions,   // code 23
    FactorList,           // codes 24..26
    Tables,               // codes 27..33
    Variables,            // code 34
    Balances,             // code 35
    StoredResultsIntro,   // code 36
};

// The page counts within its group and starts again at 1 in each. For Tables it is the table
// number, one less than the digit typed in the menu.
struct Place {
    Group group;
    int page;  // from 1
};

// NEXT compares the current page with this number and leaves the display on the last one. The
// counts for the descriptions and the variables list must agree with pageIndex and variablesPage,
// which otherwise would repeat a page or never reach one.
int pagesIn(Group group) {
    switch (group) {
        case Group::FactorDescriptions:
            return 3;
        case Group::FactorList:
            return kFactorValuesPages;
        case Group::Tables:
            return kGroupedTables;
        case Group::Variables:
            return 5;
        default:
            return 1;
    }
}

// The two introductions differ from other groups in two ways: NEXT leads from them to the
// variables list instead of leaving, and leaving from one does not redraw its text.
bool isIntro(Group group) {
    return group == Group::SelectedValuesIntro || group == Group::StoredResultsIntro;
}

// How far a page lies into the group that starts at `first` (1 for the first page), if it does.
std::optional<int> pageInGroup(InspectionPage page, InspectionPage first, int pages) {
    // Relies on the codes of a group being consecutive. With the tables at codes 27 to 33, code 30
    // gives offset 3 and so page 4, the urine table.
    const int offset = static_cast<int>(page) - static_cast<int>(first);
    if (offset < 0 || offset >= pages) return std::nullopt;
    return offset + 1;
}

// Maps the entry code to the first place shown, and gives no place for a code without a page. The
// names cross over here: InspectionPage::FactorList opens the descriptions, while
// Group::FactorList, the list with values, is reached through the FactorValues codes.
std::optional<Place> placeOfPage(InspectionPage page) {
    switch (page) {
        case InspectionPage::SelectedValuesHelp:
            return Place{Group::SelectedValuesIntro, 1};
        case InspectionPage::FactorList:
            return Place{Group::FactorDescriptions, 1};
        case InspectionPage::VariablesList:
            return Place{Group::Variables, 1};
        case InspectionPage::Balances:
            return Place{Group::Balances, 1};
        case InspectionPage::StoredResultsHelp:
            return Place{Group::StoredResultsIntro, 1};
        default:
            break;
    }
    // The two groups that can be entered at any of their pages are tried after the single codes.
    if (const std::optional<int> n =
            pageInGroup(page, InspectionPage::FactorValues, kFactorValuesPages))
        return Place{Group::FactorList, *n};
    if (const std::optional<int> n =
            pageInGroup(page, InspectionPage::GroupedTables, kGroupedTables))
        return Place{Group::Tables, *n};
    return std::nullopt;
}

// Title and rows are views of the constant tables above, which last as long as the program, so the
// struct can be returned by value.
struct GroupedTable {
    std::string_view title;
    std::span<const ValueRow> rows;
    int firstRow;
};

// Page 1 and any number outside 2 to 7 give the systemic table, so an unexpected page still draws
// something valid. The number of cases has to keep up with kGroupedTables.
GroupedTable groupedTable(int page) {
    switch (page) {
        case 2:
            return {kRenalHaemodynamicsTitle, kRenalHaemodynamics, kPageBodyRow};
        case 3:
            return {kFluidBalancesTitle, kFluidBalances, kPageBodyRow};
        case 4:
            return {kUrineTitle, kUrine, kPageBodyRow};
        case 5:
            return {kBloodTitle, kBlood, kTallTableRow};
        case 6:
            return {kCompartmentsTitle, kCompartments, kTallTableRow};
        case 7:
            return {kWholeBodyTitle, kWholeBody, kTallTableRow};
        default:
            return {kSystemicHaemodynamicsTitle, kSystemicHaemodynamics, kPageBodyRow};
    }
}

std::span<const std::string_view> variablesPage(int page) {
    switch (page) {
        case 2:
            return kVariablesPage2;
        case 3:
            return kVariablesPage3;
        case 4:
            return kVariablesPage4;
        case 5:
            return kVariablesPage5;
        default:
            return kVariablesPage1;
    }
}

// Factors 1 to 10, 11 to 21, 22 to 25 (factor 9 takes two lines).
std::span<const ValueRow> factorPage(int page) {
    // Offsets count rows and not factors. Factor 9 fills rows 8 and 9, so factor 10 is row 10 and
    // factor 11 is row 11, one more than its position in an unsplit list. The three pages take 11
    // + 11 + 4 = 26 rows, the whole array; a row added to it means new offsets here.
    const std::span<const ValueRow> all = kFactorRows;
    switch (page) {
        case 2:
            return all.subspan(11, 11);
        case 3:
            return all.subspan(22, 4);
        default:
            return all.subspan(0, 11);
    }
}

// The pages of one call, the reference column fixed at entry.
class Pages {
  public:
    // The reference column is copied once, so the reference figures stay the same throughout the
    // call; the current values are read from the patient at each drawing. fullMenu is held by
    // reference and must outlive this object.
    Pages(InspectionScreen& screen, bool& fullMenu)
        : screen_(screen),
          rows_(screen.rows),
          fullMenu_(fullMenu),
          references_(referenceColumn(screen.patient)) {}

    // A placeholder until the first enter(); showInspectionPages calls that before it reads the
    // place.
    Place place{Group::Balances, 1};

    // A group chosen from the menu (or the entry code): its heading is drawn.
    void enter(Place where) {
        // The place is set first because draw() works from it.
        place = where;
        draw(true);
    }
    // PREVIOUS and NEXT within a group keep the heading on the screen.
    void move(Place where) {
        // Meant for a page of the same group. Moving to another group this way would leave the old
        // group's heading above the new factor list or table.
        place = where;
        draw(false);
    }

  private:
    // The reference table the subject was built from, kept in the shown units by convertUnits.
    static const ModelState& referenceColumn(const Patient& patient) {
        return referenceTableInUse(patient.references, patient.state.V(kDiurnalRhythm));
    }

    // Shows records 1 to count() of the message lines, so the text passed must be the one composed
    // last.
    void showAt(int row, const PageText& text) {
        rows_.setTextCursor(1, row);
        rows_.showLines(1, text.count());
    }

    // Only the factor list and the grouped tables use the flag. The variables list and the
    // descriptions decide by page number whether the top rows are redrawn.
    void draw(bool entering) {
        switch (place.group) {
            case Group::SelectedValuesIntro:
                drawLines(kTopRow, kTopRow, screen_.texts.selectedValuesHelp);
                break;
            case Group::StoredResultsIntro:
                drawStoredResultsIntro();
                break;
            case Group::FactorDescriptions: {
                // Page 1 brings its own heading in the first three rows. Pages 2 and 3 start at
                // row 4 and leave that heading standing, while going back to page 1 redraws from
                // the top.
                const int top = place.page == 1 ? kTopRow : kPageBodyRow;
                drawLines(top, top, screen_.texts.factorDescriptions[pageIndex()]);
                break;
            }
            case Group::FactorList:
                drawFactorList(entering);
                break;
            case Group::Tables:
                drawGroupedTable(entering);
                break;
            case Group::Variables:
                drawVariables();
                break;
            case Group::Balances:
                drawBalances();
                break;
        }
    }

    std::size_t pageIndex() const {
        // Turns pages 1 to 3 into indices 0 to 2; the clamp keeps any other page number within the
        // three descriptions.
        return static_cast<std::size_t>(std::clamp(place.page, 1, 3) - 1);
    }

    // Clears down to row 17 before writing, because a shorter page would otherwise leave lines of
    // a longer one below it. The menu from row 18 on is untouched.
    void drawLines(int clearFrom, int row, std::span<const std::string_view> texts) {
        rows_.clearRows(clearFrom, kPageBottom);
        PageText text(rows_.lines());
        text.lines(texts);
        showAt(row, text);
    }

    void drawStoredResultsIntro() {
        rows_.clearRows(kTopRow, kPageBottom);
        PageText text(rows_.lines());
        text.lines(kStoredResultsHelp);
        text.lines(kStoredResultsInspection);
        showAt(kTopRow, text);
    }

    void drawFactorList(bool entering) {
        if (entering) {
            rows_.clearRows(kTopRow, kPageBottom);
            PageText heading(rows_.lines());
            heading.headedLine(kFactorListTitle);
            // Two empty lines make the heading three rows deep, so it fills rows 1 to 3 and the
            // page body begins at kPageBodyRow.
            heading.line("");
            heading.line("");
            showAt(kTopRow, heading);
        }
        // Needed when paging as well: after the 11 rows of page 2, the 4 rows of page 3 would
        // leave old factors standing below them.
        rows_.clearRows(kPageBodyRow, kPageBottom);
        PageText text(rows_.lines());
        text.valueRows(factorPage(place.page), references_, screen_.patient.state);
        showAt(kPageBodyRow, text);
    }

    void drawGroupedTable(bool entering) {
        if (entering) {
            rows_.clearRows(kTopRow, kPageBottom);
            PageText heading(rows_.lines());
            heading.headedLine(kGroupedTablesTitle);
            showAt(kTopRow, heading);
        }
        const GroupedTable table = groupedTable(place.page);
        // Clears from row 3 even when the new table starts at row 4. Going back from the blood
        // table, which starts in row 3, to the urine table would otherwise leave the blood title
        // above the urine title.
        rows_.clearRows(kTallTableRow, kPageBottom);
        PageText text(rows_.lines());
        text.line(table.title);
        text.line("");
        text.valueRows(table.rows, references_, screen_.patient.state);
        showAt(table.firstRow, text);
    }

    void drawVariables() {
        PageText text(rows_.lines());
        // The group is always entered at page 1, so the heading is on the screen before any later
        // page is drawn. Coming back to page 1 redraws the heading with the list.
        if (place.page == 1) {
            rows_.clearRows(kTopRow, kPageBottom);
            text.line(kVariablesListTitle);
            text.line("");
            text.line("");
            text.lines(variablesPage(1));
            showAt(kTopRow, text);
            return;
        }
        rows_.clearRows(kPageBodyRow, kPageBottom);
        text.lines(variablesPage(place.page));
        showAt(kPageBodyRow, text);
    }

    void drawBalances() {
        // The balances clear the whole screen: the next menu is drawn in full.
        fullMenu_ = true;
        showBalances(rows_, screen_.colours, screen_.patient.state, screen_.patient.settings);
        // Removes what stands below the balance table, rows 13 to 18, to make room for the menu
        // that opens in row 18.
        rows_.clearRows(kBalancesKeptRows + 1, kFullMenuRow);
    }

    InspectionScreen& screen_;
    TextRows& rows_;
    // The caller's flag: drawBalances sets it, and inspectionMenu clears it once the full menu has
    // been drawn.
    bool& fullMenu_;
    const ModelState references_;
};

// Maps the first character of an answer to a choice. An unknown character, such as "0", gives no
// value, and the menu then asks again.
std::optional<InspectionAnswer> choiceOf(char first) {
    switch (first) {
        case 'R':
        case 'r':
            return InspectionAnswer{InspectionChoice::Return};
        case 'P':
        case 'p':
            return InspectionAnswer{InspectionChoice::Previous};
        // A blank is also what the menu passes when ENTER is pressed on an empty line, so both
        // mean NEXT.
        case ' ':
            return InspectionAnswer{InspectionChoice::Next};
        case '*':
            return InspectionAnswer{InspectionChoice::MenuEscape};
        case 'I':
        case 'i':
            return InspectionAnswer{InspectionChoice::Balances};
        case '1':
            return InspectionAnswer{InspectionChoice::FactorValues};
        case '9':
            return InspectionAnswer{InspectionChoice::Variables};
        default:
            break;
    }
    // The digits 2 to 8 select tables 1 to 7: "2" - "1" = 1 is the systemic table and "8" gives 7,
    // the whole body. 1 and 9 were taken by the switch, as they lead to lists outside this group.
    if (first >= '2' && first <= '8') return InspectionAnswer{InspectionChoice::Table, first - '1'};
    return std::nullopt;
}

void showShortPrompt(TextRows& rows) {
    rows.openTextWindow(kResponseRow);
    PageText text(rows.lines());
    text.lines(kShortPrompt);
    rows.showLines(1, text.count());
}

// Leaving the pages: the text of the question that sent the user here comes back when the
// tables have covered it, and that question's chart is gone.
PageOutcome leavePages(InspectionScreen& screen, InspectionPage entry, Group leftFrom) {
    TextRows& rows = screen.rows;
    // No answer leads back to an introduction, so a user who leaves from one has not opened any
    // other page during this call.
    const bool fromIntro = isIntro(leftFrom);
    PageOutcome outcome = PageOutcome::ChartKept;
    // The selected-values question gets back only the first lines of its help. Left straight from
    // the introduction, it falls to the last branch and the chart counts as kept.
    if (entry == InspectionPage::SelectedValuesHelp && !fromIntro) {
        const std::span<const std::string_view> help = screen.texts.selectedValuesHelp;
        // Limits the line count to the length of the help: asking a span for more elements than it
        // has is undefined behaviour. With 16 help lines, a count of 20 becomes 16 and a negative
        // one becomes 0.
        const std::size_t shortLines = static_cast<std::size_t>(
            std::clamp(screen.texts.selectedValuesShortLines, 0, static_cast<int>(help.size())));
        rows.openTextWindow(kTopRow);
        PageText text(rows.lines());
        text.lines(help.first(shortLines));
        rows.showLines(1, text.count());
        outcome = PageOutcome::ChartDrawnOver;
    } else if (entry == InspectionPage::StoredResultsHelp && !fromIntro) {
        rows.openTextWindow(kTopRow);
        PageText text(rows.lines());
        text.lines(kStoredResultsHelp);
        rows.showLines(1, text.count());
        outcome = PageOutcome::ChartDrawnOver;
    } else {
        // The stored-results introduction itself was drawn over the upper rows, so the chart is
        // reported as gone even when no other page was opened.
        if (entry == InspectionPage::StoredResultsHelp) outcome = PageOutcome::ChartDrawnOver;
        rows.openTextWindow(kReturnWindowRow);
    }
    // Set on every way out, because inspectionMenu leaves the help colour behind and the caller's
    // next text would otherwise appear in it.
    rows.setTextColour(screen.colours.foreground);
    return outcome;
}

}  // namespace

// Draws the full menu or the short prompt, then reads answers until one is a known choice. The
// full menu appears once per request: the flag is cleared here, and later calls show the short
// prompt until a page sets it again.
InspectionAnswer inspectionMenu(InspectionScreen& screen, bool& fullMenu) {
    TextRows& rows = screen.rows;
    const ColourRoles& colours = screen.colours;
    rows.setTextColour(colours.prompt);
    if (fullMenu) {
        rows.openTextWindow(kFullMenuRow);
        PageText text(rows.lines());
        text.lines(kFullMenu);
        rows.showLines(1, text.count());
        fullMenu = false;
    } else {
        rows.setTextColour(colours.foreground);
        showShortPrompt(rows);
    }
    rows.setTextColour(colours.foreground);
    InspectionAnswer answer;
    // Each attempt starts with a blank buffer, length 0 and position 1, so nothing of a rejected
    // answer is carried into the next one.
    for (;;) {
        rows.setTextCursor(2, kResponseRow);
        rows.drawChars(kPromptArrow, 2);
        rows.setTextCursor(kResponseColumn, kResponseRow);
        LineBuffer buffer;
        buffer.fill(' ');
        LineBuffer saveArea;
        std::int16_t length = 0;
        std::int16_t position = 1;
        // Only the first character typed is used afterwards: "5abc" selects the same table as "5".
        editLine(rows, screen.history, buffer, kResponseLength, length, position, saveArea);
        // ENTER alone leaves nothing typed: NEXT.
        const char first = length > 0 ? buffer[0] : ' ';
        if (const std::optional<InspectionAnswer> choice = choiceOf(first)) {
            answer = *choice;
            break;
        }
        // Redraws the prompt after an unknown answer; the arrow and the cursor are put back at the
        // top of the loop.
        showShortPrompt(rows);
    }
    // Pages drawn after this answer appear in the help colour; leavePages returns to the
    // foreground colour at the end.
    rows.setTextColour(colours.help);
    return answer;
}

PageOutcome showInspectionPages(InspectionScreen& screen, InspectionPage page) {
    const std::optional<Place> start = placeOfPage(page);
    // Tested before the screen is touched, so a code without a page leaves the display and the
    // chart as they were.
    if (!start) return PageOutcome::ChartKept;
    screen.rows.kit().showing(ScreenKind::Table);
    // True at the start, so the first page is followed by the full menu; declared before the
    // pages, which keep a reference to it.
    bool fullMenu = true;
    Pages pages(screen, fullMenu);
    pages.enter(*start);
    for (;;) {
        const InspectionAnswer answer = inspectionMenu(screen, fullMenu);
        const InspectionChoice choice = answer.choice;
        // A copy, since enter() and move() change the place while the branches below still work
        // from the old one.
        const Place here = pages.place;
        if (choice == InspectionChoice::Return || choice == InspectionChoice::MenuEscape) break;
        if (choice == InspectionChoice::Previous) {
            // The balances have no earlier page. They are drawn afresh, which also brings back the
            // full menu.
            if (here.group == Group::Balances) {
                pages.enter(here);
                continue;
            }
            // On the first page, max(1 - 1, 1) = 1, so PREVIOUS redraws that page and never leaves
            // the group.
            const Place previous{here.group, std::max(here.page - 1, 1)};
            // The variables list's first page brings the full menu back.
            if (previous.group == Group::Variables && previous.page == 1) fullMenu = true;
            pages.move(previous);
        } else if (choice == InspectionChoice::Next) {
            // Has to come before the page test: an introduction counts as one page, so that test
            // would end the display instead of opening the variables list.
            if (isIntro(here.group)) {
                pages.enter({Group::Variables, 1});
                continue;
            }
            // NEXT on the last page leaves just as RETURN does, for instance on page 3 of the
            // factor list. The balances have a single page, so ENTER there leaves at once.
            if (here.page >= pagesIn(here.group)) break;
            pages.move({here.group, here.page + 1});
        } else if (choice == InspectionChoice::Balances) {
            pages.enter({Group::Balances, 1});
        } else if (choice == InspectionChoice::FactorValues) {
            pages.enter({Group::FactorList, 1});
        } else if (choice == InspectionChoice::Table) {
            // The table number comes from choiceOf and lies between 1 and 7, so it serves directly
            // as the page.
            pages.enter({Group::Tables, answer.table});
        } else {
            // Variables is the one choice left for this branch; a new InspectionChoice would also
            // end up here unless it gets a branch of its own.
            pages.enter({Group::Variables, 1});
        }
    }
    // Both ends matter: the entry code tells which question's text may have to come back, and the
    // group left tells whether the tables covered it.
    return leavePages(screen, page, pages.place.group);
}

}  // namespace hydral
