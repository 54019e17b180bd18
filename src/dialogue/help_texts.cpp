/*
 * Draws the numbered help and introduction pages, and holds their texts. showInfoPage sets the
 * help colour, turns an unknown number into a known page, prepares the rows and then takes one of
 * two routes: the inspection hook or a page of fixed text. Text passes through writePageLines into
 * the message lines shared with the text rows, and is drawn from the current cursor, so the window
 * or cursor must be set first. Both routes end with the foreground colour restored.
 */
#include "dialogue/help_texts.h"

#include <algorithm>
#include <optional>

#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr int kIntroductionRow = 4;

// The empty first entry leaves a blank row above the notes. In these arrays the size is also the
// number of rows drawn: too many strings fail to compile, but too few compile and show empty rows
// at the end.
constexpr std::array<std::string_view, 5> kUsageNotes{
    "",
    " If anything goes wrong, note what you did and inform your tutor.",
    " If you can't understand a question or instruction type Q (Query) and",
    " press the <ENTER> key. A brief explanation will then appear.",
    " To return to the main menu of options at any point, type * then <ENTER>",
};

constexpr std::array<std::string_view, 6> kHowARunGoes{
    " Initially you get a normal subject and a regular BP and pulse chart.",
    " For any new subject the run begins at 6 am (0600), at which time",
    " all fluid measures and collections are recorded and collections started",
    " for the ensuing 24 hours.",
    " At the end of each run you get nurses and lab.reports and can make",
    " changes and watch them for as many days as you want",
};

// Three lines is the most that fits the cleared rows 18 to 20; a longer page has to go through
// showLong.
constexpr std::array<std::string_view, 3> kOptionMenuHelp{
    " 1 allows changes to model or run details, 2 continues the simulation,",
    " 3 gets a new subject, 4 prints a table of most interesting values",
    " (refer to handbook for interpretation), 5 allows replotting of results",
};

// Five lines from row 18 end on row 22, so this page needs showLong.
constexpr std::array<std::string_view, 5> kDisplayModeHelp{
    " 1 gives same as at start,i.e. graphs of BP and heart rate, and then at",
    " the end of each run prints nurses and lab reports, 2 gives graphs",
    " only without other data (use  INSPECT  option when necessary).",
    " 3 allows selected values to be displayed to order and printed in 8",
    " columns",
};

constexpr std::array<std::string_view, 2> kPrintCodeHelp{
    " Allows your selected values to be printed as needed, though the",
    " computations themselves are unaffected",
};

constexpr std::array<std::string_view, 3> kChangeMenuHelp{
    " 1 covers most variables, 2 allows changes in parenteral and oral fluids",
    " 3 enables you to store the present state or go back to the last stored",
    " state, 4 allows changes in display, 5 gives preset subjects",
};

constexpr std::array<std::string_view, 3> kFactorNumbersHelp{
    " See handbook also for detailed list of factors.",
    " Type one or more factor numbers as a string separated by blanks.",
    " Then press <ENTER>.",
};

constexpr std::array<std::string_view, 2> kFactorValueHelp{
    " Use usual clinical units,eg. g/day for protein intake, or percentages",
    " (see handbook for details)",
};

// Also the fallback of showTextPage for numbers without a page of their own.
constexpr std::array<std::string_view, 1> kNoHelpMessage{
    " No help message available here; consult the handbook",
};

constexpr std::array<std::string_view, 3> kIntervalHelp{
    " Normal is 60.  Faster but less accurate at 120, and more accurate but",
    " slower if made 30,15 or 5.  The small intervals may be needed if",
    " short run times are being used",
};

constexpr std::array<std::string_view, 3> kStoreHelp{
    " 1 stores the present state completely, including the type of display",
    " and time scale,",
    " 2 takes you back to the last stored state, even after death",
};

// Four lines end on row 21, one past the rows cleared on entry.
constexpr std::array<std::string_view, 4> kFluidsMenuHelp{
    " 1 allows any type of parenteral fluid administration or withdrawal,",
    " 2 will ensure a minimum daily oral fluid intake which you can specify,",
    " 3 allows any specified fluid restriction,",
    " 4 cancels any previous fluid instructions",
};

constexpr std::array<std::string_view, 2> kIntroductionQuestion{
    " To proceed type 1 then press the <ENTER> key",
    " To get brief description type 2 and then <ENTER>",
};

constexpr std::array<std::string_view, 4> kParenteralHelp{
    " 1.allows virtually any amount of blood, saline or other standard fluid",
    " to be given or withdrawn over any prescribed period,",
    " 2.repeats what was last prescribed or designated,",
    " 3.cancels all previous instructions about fluids",
};

constexpr std::array<std::string_view, 1> kNoHelpAvailable{
    " No help available here; see manual for instructions",
};

// Writes the page into the shared message lines, replacing what they held, then draws records 1 to
// the count returned. The writing is an argument of showLines, so it is finished before drawing
// starts. The caller chooses the position and colour.
void show(InfoPages& pages, PageLines page) {
    pages.rows.showLines(1, writePageLines(pages.rows.lines(), page));
}

// Pages 1 and 2 fill the screen from row 4 down, over the chart.
void showUsageNotes(InfoPages& pages) {
    pages.rows.openTextWindow(kIntroductionRow);
    show(pages, kUsageNotes);
}

// Shows two screens in turn: the description, then after a key press the usage notes in the same
// window.
void showDescription(InfoPages& pages) {
    TextRows& rows = pages.rows;
    // Sixteen lines from row 4 end on row 19.
    rows.openTextWindow(kIntroductionRow);
    // One statement of 16 records: the description and how a run goes.
    std::array<std::string_view, kModelDescription.size() + kHowARunGoes.size()> all{};
    std::copy(kModelDescription.begin(), kModelDescription.end(), all.begin());
    // The second block starts at index 10, right behind the description; the array is sized from
    // both parts, so either can grow as long as the total stays within the 20 records of the
    // message lines.
    std::copy(kHowARunGoes.begin(), kHowARunGoes.end(), all.begin() + kModelDescription.size());
    show(pages, all);
    // The key prompt appears in the foreground colour. The help colour has to be set again
    // afterwards because showUsageNotes draws in whatever colour is current.
    rows.setTextColour(pages.colours.foreground);
    rows.pressAnyKey(kAnswerRow);
    rows.setTextColour(pages.colours.help);
    showUsageNotes(pages);
}

// The introduction question is asked in the prompt colour on rows 21 and 22.
void showIntroductionQuestion(InfoPages& pages) {
    pages.rows.openTextWindow(kQuestionRow);
    // Replaces the help colour set by showInfoPage, which puts the foreground colour back once the
    // page is drawn.
    pages.rows.setTextColour(pages.colours.prompt);
    show(pages, kIntroductionQuestion);
}

// Pages of four or five lines reach below row 20, which the page entry did not clear.
void showLong(InfoPages& pages, PageLines page) {
    // Clears rows 21 and 22, enough for a page of five lines starting on row 18.
    pages.rows.clearRows(kQuestionRow, kQuestionRow + 1);
    show(pages, page);
}

// Eighteen lines from row 1 end on row 18. The page takes the whole screen, yet showInfoPage
// reports an overdrawn chart for inspection pages only, so the caller has to remember that this
// list was shown, as newOrder does with listShown.
void showFluidList(InfoPages& pages) {
    pages.rows.clearRows(1, kScreenRows);
    // The page entry left the cursor on row 18, so it must be moved to the top before drawing.
    pages.rows.setTextCursor(1, 1);
    show(pages, kFluidList);
}

// Until the inspection tables are part of the program, the pages that lead into them show what
// they can and say that the tables are missing, on the row the page entry left free.
void showInspectionNotice(InfoPages& pages) {
    // Sets the row again because a help text drawn just before has moved the cursor away from it.
    pages.rows.setTextCursor(1, kReportRow);
    const std::array<std::string_view, 1> notice{kInspectionNotAvailable};
    show(pages, notice);
}

// With a hook installed, the page and its outcome are left entirely to the hook. Without one, the
// two pages that have a text here show it above the notice, and other inspection pages show the
// notice alone.
PageOutcome showInspection(InfoPages& pages, InspectionPage page) {
    // Tests for an empty std::function first, since calling one throws std::bad_function_call.
    if (pages.inspection) return pages.inspection(page);
    if (page == InspectionPage::SelectedValuesHelp || page == InspectionPage::FactorList) {
        // Clears rows 1 to 17, room enough for the longer of the two texts (16 lines), and leaves
        // row 18 to the notice.
        pages.rows.clearRows(1, kReportRow - 1);
        pages.rows.setTextCursor(1, 1);
        if (page == InspectionPage::SelectedValuesHelp)
            show(pages, kSelectedValuesHelp);
        else
            show(pages, kFactorDescriptionsPage1);
    }
    showInspectionNotice(pages);
    return PageOutcome::ChartKept;
}

// The page a page number names: anything outside the known pages is answered with the
// change-menu page.
HelpPage knownPage(HelpPage page) {
    // The enum can hold any 16-bit number, so the range is tested on the number itself: 0 or 40
    // becomes page 7, while 14 lies within 1 to 36, passes unchanged and ends in the default of
    // showTextPage.
    const auto number = static_cast<std::int16_t>(page);
    const bool known = number >= static_cast<std::int16_t>(HelpPage::UsageNotes) &&
                       number <= static_cast<std::int16_t>(HelpPage::StoredResults);
    return known ? page : HelpPage::ChangeMenu;
}

// A page of the help texts themselves (every page but the inspection pages).
void showTextPage(InfoPages& pages, HelpPage page) {
    // Pages of up to three lines use show directly and those of four or five use showLong; pages
    // with a layout of their own have separate functions. A page that grows past three lines must
    // change route here.
    switch (page) {
        case HelpPage::UsageNotes:
            showUsageNotes(pages);
            break;
        case HelpPage::Description:
        case HelpPage::HiddenPrintCode:
            showDescription(pages);
            break;
        case HelpPage::Menus:
            show(pages, kOptionMenuHelp);
            break;
        case HelpPage::DisplayMode:
            showLong(pages, kDisplayModeHelp);
            break;
        case HelpPage::PrintCode:
            show(pages, kPrintCodeHelp);
            break;
        case HelpPage::ChangeMenu:
            show(pages, kChangeMenuHelp);
            break;
        case HelpPage::FactorNumbers:
            show(pages, kFactorNumbersHelp);
            break;
        case HelpPage::FactorValue:
            show(pages, kFactorValueHelp);
            break;
        case HelpPage::Interval:
            show(pages, kIntervalHelp);
            break;
        case HelpPage::Store:
            show(pages, kStoreHelp);
            break;
        case HelpPage::FluidsMenu:
            showLong(pages, kFluidsMenuHelp);
            break;
        case HelpPage::IntroductionQuestion:
            showIntroductionQuestion(pages);
            break;
        case HelpPage::Parenteral:
            showLong(pages, kParenteralHelp);
            break;
        case HelpPage::FluidList:
            showFluidList(pages);
            break;
        case HelpPage::NoHelpAvailable:
            show(pages, kNoHelpAvailable);
            break;
        default:
            // 10, and the numbers no question uses (14, 16, 18, 19): no page of their own.
            show(pages, kNoHelpMessage);
            break;
    }
}

}  // namespace

// The first ten lines must stay together and in place: kSelectedValuesHelpShortLines cuts the page
// after the line that explains the brackets, so a line inserted above it would push that line out
// of the short form. The header's extern declaration must stay visible here, because a const
// object at namespace scope otherwise has internal linkage.
const std::array<std::string_view, 14> kSelectedValuesHelp{
    " This section sets up numerical output for the 8 boxes displayed under the graph",
    " or for the 8 columns of results provided in the tabular mode of output.",
    " Model factors and variables to be output are all specified by numeric codes.",
    " Specify your chosen set of variables by typing the corresponding code numbers,",
    " separated by spaces and terminated with <ENTER>",
    "",
    " For convenience '78' alone specifies the following values:",
    " Fluid in  (78),  Urine Vol.(77),  Mean BP (48),  Plasma [Na] (32),",
    " Plasma [K](34),  Urine Na  (59),  Urine K (62),  Blood urea  (35)",
    " () indicates the code number of the variable.",
    "",
    " Factors/variables may be viewed in numerical order or in physiological groupings",
    "",
    " After any inspection, to proceed, first choose the RETURN option.",
};

// At most 17 lines may stand here, as showInspection draws this page above the notice on row 18.
const std::array<std::string_view, 16> kFactorDescriptionsPage1{
    " Principal Changeable Factors in the Model:",
    "",
    "",
    "  1.DIET:             SODIUM INTAKE, mmol/day",
    "  2.                  PROTEIN, g/day",
    "  3.                  EXTRA POTASSIUM OR K WITHDRAWAL, mmol/day",
    "  4.CARDIAC 'CONTRACTILITY', as % normal average value",
    "  5.WHOLE BODY ARTERIAL RESISTANCE, as % average value",
    "  6.RENAL ARTERY PRESSURE DROP, in mm Hg across the renal arteries",
    "    (arbitrary upper limit of 30 mm Hg set for this)",
    "  7.WHOLE BODY VENOUS RESISTANCE, % normal average value",
    "  8.KIDNEYS:          GLOMERULAR FUNCTION, as % average normal",
    "    (corresponding to about 120 ml/min GFR in average subject)",
    "  9.                  TUBULAR SODIUM LOSS from any cause",
    "    (factor value corresponds approximately to equiv. daily dose frusemide, mg)",
    " 10.                  VASOPRESSIN FUNCTION, % average normal",
};

// Factor numbers run on from page 1, so adding or moving a factor affects all three pages.
const std::array<std::string_view, 12> kFactorDescriptionsPage2{
    " 11.KIDNEYS:          AVERAGE DAILY LOSS OF PROTEIN, g",
    "    (assuming normal glomerular function : e.g. 30 gives daily loss",
    "     of 30 g of albumin at GFR of 120, or 15 g/day at GFR of 60)",
    " 12.                  ALDOSTERONE FUNCTION, % average normal",
    " 13.INTRATHORACIC PRESSURE, mm Hg, (average) - relative to atmospheric pressure",
    " 14.LIMITING CARDIAC FILLING PRESSURE, mm Hg",
    "    (over mean intrathoracic press., above which no more output is obtainable)",
    " 15.MASS              TOTAL EXCHANGEABLE SODIUM, mmol",
    " 16.QUANTITIES        TOTAL EXCHANGEABLE POTASSIUM, mmol",
    " 17.IN THE BODY:      TOTAL UREA MASS, mmol or mg",
    " 18.                  TOTAL ALBUMIN MASS, g (plasma only)",
    " 19.                  TOTAL RED CELL VOLUME, ml",
};

const std::array<std::string_view, 9> kFactorDescriptionsPage3{
    " 20.LEAN TISSUE MASS, kg",
    " 21.TOTAL BODY WATER, litres",
    " 22.CAPACITANCE OF THE VENOUS SYSTEM, % of normal value",
    " 23.SET POINT FOR BARORECEPTOR SENSITIVITY, mmHg above (+) or below (-) the",
    "    normal average value for a normotensive subject. (The value slowly",
    "    changes with sustained hypo-or, hypertension at an appropriate rate)",
    " 24.FLUIDS:           MAXIMUM DAILY INTAKE ALLOWED, ml",
    " 25.                  EXTRA FLUID INTAKE, ml/day",
    "    (above that normally determined solely by thirst",
};

// The numbers are what the user types at the therapy-code question, and newOrder passes them on
// unchanged as fluid codes. Their order must therefore match the model's standard fluids, and the
// last number its kFluidCount.
const std::array<std::string_view, 18> kFluidList{
    " Fluids which may be prescribed are:",
    "",
    " 1. Isotonic (0.9%) saline",
    " 2. Half-strength (0.45%) saline",
    " 3. Hypertonic 5% saline (5.5 X isotonic strength)",
    " 4. Dextrose (2/3) - saline (1/3)  --- isotonic",
    " 5. 5% dextrose (i.e. water)",
    " 6. 10% travasol (70 mmol Na + 60 mmol K/litre)",
    " 7. Potassium chloride, 2 mmol/ml",
    " 8. Whole blood",
    " 9. Packed red cells",
    " 10.Plasma (fresh or stored)",
    " 11.Concentrated albumin (salt-poor, 25 g/100 ml)",
    "",
    "",
    "",
    " Type one or more option numbers, separated by spaces",
    " Then press <ENTER>",
};

// The closing empty line separates the description from kHowARunGoes, which follows on the same
// screen.
const std::array<std::string_view, 10> kModelDescription{
    " The Hydral model of heart, circulation, and body fluid compartments",
    "   Model and program by the Hydral authors, working in a university department",
    "   of physiology together with the renal unit of its teaching hospital.",
    "   Some renal functions follow published clearance studies in normal",
    "   subjects and in patients with renal disease.",
    "   Written for students of medicine, nursing and physiology.",
    " Hydral can be used to simulate virtually any problem of renal disease,",
    " body fluid disturbance, or complex interacting disorders such as",
    " nephrotic syndrome, heart failure, Addison's disease, etc.",
    "",
};

// Passes the full page together with its short length, so one text serves both forms; the factor
// pages must be given in reading order.
InspectionTexts inspectionTexts() {
    return InspectionTexts{
        kSelectedValuesHelp,
        kSelectedValuesHelpShortLines,
        {kFactorDescriptionsPage1, kFactorDescriptionsPage2, kFactorDescriptionsPage3}};
}

int writePageLines(MessageLines& lines, PageLines page) {
    RecordWriter w(lines);
    for (std::size_t k = 0; k < page.size(); ++k) {
        // Moves on before each line except the first, so three lines take two moves and fill
        // exactly three records, with no empty one at the end.
        if (k > 0) w.next();
        w.text(page[k]);
    }
    // An empty page is reported as 0, which leaves show with no record to draw.
    return page.empty() ? 0 : w.records();
}

// The order of steps matters: colour first, then the page number, then the rows, since the
// clearing depends on the page actually shown and not on the one asked for. Number 40, for
// example, becomes page 7 and gets its rows cleared like page 7.
PageOutcome showInfoPage(InfoPages& pages, HelpPage asked) {
    TextRows& rows = pages.rows;
    rows.setTextColour(pages.colours.help);
    // An unknown page shows the change-menu page in its place on rows 18 to 20 (not wherever the
    // cursor happens to be).
    const HelpPage page = knownPage(asked);
    // These three pages open a text window of their own, so the rows and cursor are not prepared
    // for them.
    if (page != HelpPage::UsageNotes && page != HelpPage::Description &&
        page != HelpPage::IntroductionQuestion) {
        rows.clearRows(kReportRow, kQuestionRow - 1);
        rows.setTextCursor(1, kReportRow);
    }
    PageOutcome outcome = PageOutcome::ChartKept;
    // A number that names an inspection page takes that route and may change the outcome; a text
    // page leaves it at ChartKept.
    if (const std::optional<InspectionPage> inspection =
            inspectionPageNumbered(static_cast<std::int16_t>(page)))
        outcome = showInspection(pages, *inspection);
    else
        showTextPage(pages, page);
    // Needed after both routes, as the pages leave the help or prompt colour set.
    rows.setTextColour(pages.colours.foreground);
    return outcome;
}

}  // namespace hydral
