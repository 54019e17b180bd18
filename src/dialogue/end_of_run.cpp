/*
 * Carries the user from the end of one model run to the decision about the next. endOfRunDialogue
 * writes the reports first, then loops over the menus. Each menu hands back a MenuOutcome that
 * either ends the dialogue or names the next menu, and its choice is fed into that menu, so a
 * fresh page asked for early still holds at a later Continue. The menus work on one shared
 * Session, whose status picks the first menu and may be altered by a backtrack on the way.
 */
#include "dialogue/end_of_run.h"

#include "dialogue/change_options.h"
#include "dialogue/death_and_complaints.h"
#include "dialogue/fluid_therapy.h"
#include "dialogue/help_texts.h"
#include "dialogue/main_program.h"
#include "dialogue/questions.h"
#include "dialogue/replot_dialogue.h"
#include "dialogue/report.h"
#include "dialogue/snapshot.h"
#include "dialogue/subject_setup.h"
#include "model/numeric.h"
#include "model/subject.h"
#include "present/tabulated_output.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// Where a menu goes next: a choice to return to the main program, or another menu.
enum class Next { Return, OptionMenu, DeathMenu };

// With Next::Return the choice is the dialogue's result; otherwise it is the value so far, to be
// passed on to the next menu.
struct MenuOutcome {
    Next next = Next::OptionMenu;
    RunChoice choice = RunChoice::Continue;
};

MenuOutcome leave(RunChoice choice) {
    return {Next::Return, choice};
}

// The run length is copied here, on the way out, so a Run change made earlier in the same dialogue
// already counts. Restart and Stop go through leave alone and do not touch iterationsThisRun.
MenuOutcome continueRun(Session& s, RunChoice choice) {
    s.iterationsThisRun = s.patient.settings.iterationsPerRun;
    return leave(choice);
}

// The menu the user came from: the death menu while the patient is dead.
Next menuOfStatus(const Session& s) {
    return s.status == PatientStatus::Died ? Next::DeathMenu : Next::OptionMenu;
}

// The page covers the chart, so choice is overwritten through the reference and a replay is
// requested; a later Continue then starts on a fresh page.
void inspect(Session& s, RunChoice& choice) {
    showPage(s, HelpPage::Inspect);
    choice = RunChoice::ContinueFreshPage;
    requestChartReplay(s.chart);
}

// The change menu. A chosen preset leaves the dialogue at once for its history run; everything
// else comes back to the option menu.
MenuOutcome changeMenu(Session& s, RunChoice& choice) {
    const Answer answer = askQuestion(s.answers, kChangeMenu, HelpPage::ChangeMenu, 1, 5);
    if (answer.isMenu()) return {Next::OptionMenu, choice};
    switch (answer.whole) {
        case 1:
            changeValues(s.changes, choice);
            break;
        case 2:
            changeFluids(s.changes, choice);
            break;
        case 3:
            storeOrBacktrackInDialogue(s.snapshots, s.frame, SnapshotMode::Ask, s.status,
                                       s.linesSinceOutput, choice);
            break;
        case 4:
            runChange(s.changes, choice);
            break;
        case 5:
            // True ends the dialogue. On false the user returns to the option menu, but with a
            // fresh page already requested.
            if (presetPatients(s)) return leave(choice);
            choice = RunChoice::ContinueFreshPage;
            break;
        default:
            break;
    }
    return {Next::OptionMenu, choice};
}

MenuOutcome optionMenu(Session& s, RunChoice choice) {
    for (;;) {
        const Answer answer = askQuestion(s.answers, kOptionMenu, HelpPage::Menus, 0, 8);
        if (answer.isMenu()) continue;
        switch (answer.whole) {
            // 0 is accepted as a second way to continue, though the menu text does not list it.
            case 0:
            case 2:
                return continueRun(s, choice);
            case 1: {
                const MenuOutcome outcome = changeMenu(s, choice);
                // Return comes back from the change menu just for a chosen preset. Its history run
                // is a run like others, so it too must pass through continueRun to get its
                // iteration count.
                if (outcome.next == Next::Return) return continueRun(s, outcome.choice);
                choice = outcome.choice;
                break;
            }
            case 3:
                return leave(RunChoice::Restart);
            case 4:
                inspect(s, choice);
                // The death menu's backtrack leads here without testing the status. If the patient
                // is still dead, inspecting or listing the variables goes back to the death menu.
                if (menuOfStatus(s) == Next::DeathMenu) return {Next::DeathMenu, choice};
                break;
            case 5:
                replotStoredResults(s.replot);
                choice = RunChoice::ContinueFreshPage;
                requestChartReplay(s.chart);
                break;
            case 6:
                return leave(RunChoice::Stop);
            case 7:
                showVariableListing(s);
                choice = RunChoice::ContinueFreshPage;
                if (menuOfStatus(s) == Next::DeathMenu) return {Next::DeathMenu, choice};
                break;
            case 8:
                // A question kept from an older program: the answer changes nothing.
                askQuestion(s.answers, kHiddenPrintCodeQuestion, HelpPage::HiddenPrintCode, -1, 2);
                break;
            default:
                break;
        }
    }
}

MenuOutcome deathMenu(Session& s, RunChoice choice) {
    for (;;) {
        // Always displayed, type-ahead or not.
        RecordWriter(s.lines).text(kDeathMenu);
        showQuestion(s.answers, 1, kReportRow);
        // 6 is accepted although the menu text stops at 5; it shows the variable listing.
        const Answer answer = s.answers.askResponse(HelpPage::Menus, 1, 6);
        if (answer.isMenu()) continue;  // the menu escape shows the menu again
        switch (answer.whole) {
            case 1:
                storeOrBacktrackInDialogue(s.snapshots, s.frame, SnapshotMode::Restore, s.status,
                                           s.linesSinceOutput, choice);
                return {Next::OptionMenu, choice};
            case 2:
                return continueRun(s, choice);
            case 3:
                return leave(RunChoice::Restart);
            case 4:
                inspect(s, choice);
                break;
            case 5:
                return leave(RunChoice::Stop);
            case 6:
                showVariableListing(s);
                break;
            default:
                break;
        }
    }
}

}  // namespace

void showVariableListing(Session& s) {
    s.kit.showing(ScreenKind::Table);
    const RunSettings& clock = s.patient.settings;
    s.rows.openTextWindow(kTopRow);
    RecordWriter writer(s.lines);
    writer.text(kVariableListingHeading)
        .i(3, clock.day)
        .x(4)
        .i(2, clock.hour)
        .text(":")
        .i(2, clock.minute)
        .text(kListingTimeUnit);
    // The heading is the first record and each pass starts a new one, so records() below counts
    // the heading as well.
    for (int line = 0; line < kVariableLines; ++line)
        writeVariableLine(writer.next(), s.patient.state, line);
    s.rows.setTextColour(s.colours.help);
    s.rows.showLines(1, writer.records());
    s.rows.setTextColour(s.colours.foreground);
}

RunChoice endOfRunDialogue(Session& s) {
    RunSettings& settings = s.patient.settings;
    // The unit set counts from 0 in the state and from 1 here: V100 = 1, the SI set, gives index
    // 2.
    const std::int16_t unitsIndex = toInt16(s.V(kUnitSet) + 1.0f);
    if (s.answers.questionsShown()) s.rows.pressAnyKey(kMessageRow);
    // After a table of selected values even a plain Continue begins on a fresh page.
    RunChoice choice = settings.displayMode == kSelectedValuesOnly ? RunChoice::ContinueFreshPage
                                                                   : RunChoice::Continue;
    // Comes before complaints, which recomputes the haematocrit in the state; the report therefore
    // reads the value the run left.
    if (settings.displayMode == kGraphsAndText && settings.presetHistory == kNoPresetHistory)
        showNursesAndLabReport(s.rows, s.colours, s.patient.state, unitsIndex);
    if (s.status == PatientStatus::Alive) {
        complaints(s.rows, s.colours, s.patient.state, settings);
        // Reached with a living patient only: after a death during the history run, nothing is
        // stored and presetHistory is not completed here.
        if (settings.presetHistory == kPresetHistoryRunning) {
            completePresetHistory(settings);
            // A store that does not ask always stores.
            static_cast<void>(storeOrBacktrack(s.snapshots, SnapshotMode::StoreWithMessage,
                                               s.status, s.linesSinceOutput));
        }
    }
    Next next = menuOfStatus(s);
    for (;;) {
        const MenuOutcome outcome =
            next == Next::DeathMenu ? deathMenu(s, choice) : optionMenu(s, choice);
        if (outcome.next == Next::Return) return outcome.choice;
        next = outcome.next;
        choice = outcome.choice;
    }
}

}  // namespace hydral
