#include "dialogue/main_program.h"

#include "dialogue/death_and_complaints.h"
#include "dialogue/end_of_run.h"
#include "dialogue/help_texts.h"
#include "dialogue/questions.h"
#include "dialogue/subject_setup.h"
#include "model/clock.h"
#include "model/unit_round_trip.h"
#include "present/chart_summary.h"
#include "screen/interruption.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// What the model run shows as it goes: the chart point, the completion of a parenteral order,
// the necropsy findings.
class DialogueObserver final : public ModelObserver {
  public:
    explicit DialogueObserver(Session& session) : s_(session) {}

    void displayIteration() override {
        hydral::displayIteration(s_.chart);
        tellShown(s_.status);
    }

    void parenteralCompleted(bool infused) override {
        const RunSettings& clock = s_.patient.settings;
        if (clock.displayMode != kSelectedValuesOnly) s_.rows.setTextCursor(1, kReportRow);
        RecordWriter writer(s_.lines);
        writer.x(1)
            .i(1, clock.hour / 10)
            .i(1, clock.hour % 10)
            .i(1, clock.minute / 10)
            .i(1, clock.minute % 10)
            .x(1)
            .text(" hrs.  Designated fluid has now all been")
            .text(infused ? " infused" : " removed");
        s_.rows.setTextColour(s_.colours.help);
        s_.rows.showLines(1, 1);
        s_.rows.setTextColour(s_.colours.foreground);
    }

    void patientDied(const DeathFindings& findings) override {
        showChartTime(s_.chart);  // the clock has moved on to the hour of death
        showDeath(s_.rows, findings);
        tellShown(PatientStatus::Died);
    }

  private:
    void tellShown(PatientStatus status) {
        for (RunListener* listener : s_.runListeners) listener->iterationShown(s_.patient, status);
    }

    Session& s_;
};

// The introduction, the unit set and the diurnal rhythm. ENTER alone and the menu escape take the
// first choice of each.
void askStartupQuestions(Session& s) {
    showPage(s, HelpPage::IntroductionQuestion);
    const Answer introduction = s.answers.askResponse(HelpPage::NoHelpMessage, 0, 3);
    const std::int16_t pages = introduction.isNumber() ? introduction.whole : std::int16_t{1};
    if (pages == 1) showPage(s, HelpPage::UsageNotes);
    if (pages == 2 || pages == 3) showPage(s, HelpPage::Description);
    if (pages == 0) s.patient.settings.displayMode = kSelectedValuesOnly;

    const Answer units = askQuestion(s.answers, kUnitsQuestion, HelpPage::NoHelpMessage, 1, 2);
    s.V(kUnitSet) = units.isNumber() ? static_cast<float>(units.whole - 1) : 0.0f;

    // The answer itself goes into V101, a fraction included.
    const Answer rhythm = askQuestion(s.answers, kDiurnalQuestion, HelpPage::NoHelpMessage, 1, 2);
    s.V(kDiurnalRhythm) = rhythm.isNumber() ? rhythm.value : 1.0f;
}

// The end-of-run dialogue in the unit set the user chose; after Stop the patient stays in it.
RunChoice dialogueInShownUnits(Session& s) {
    UnitRoundTrip shown(s.patient, UnitDirection::ToSi);
    const RunChoice choice = endOfRunDialogue(s);
    if (choice == RunChoice::Stop) shown.stay();
    return choice;
}

void startChartPage(Session& s) {
    newChartPage(s.chart);
    prepareRunChart(s.chart);
}

// The chart in words for a display that shows no pixels. Not over a death's findings, and not
// in the display modes that write text instead of the chart.
void describeChart(Session& s, float runStart) {
    const std::int16_t mode = s.patient.settings.displayMode;
    if (s.status != PatientStatus::Alive || (mode != kGraphsAndText && mode != kGraphsOnly)) return;
    s.kit.describe(kChartSummaryRow, chartSummary(s.patient, s.series, runStart));
}

void sayGoodbye(Session& s) {
    s.rows.openTextWindow(kReportRow);
    RecordWriter writer(s.lines);
    writer.text(kThankYouStart).text(kThankYouTutor).next().text(kThankYouEnd);
    s.rows.setTextColour(s.colours.prompt);
    s.rows.showLines(1, writer.records());
    s.rows.setTextColour(s.colours.foreground);
    s.kit.present(true);  // the closing words are the last frame shown
    shutdownScreen(s.kit);
}

}  // namespace

void showPage(Session& s, HelpPage page) {
    static_cast<void>(showInfoPage(s.info, page));
}

void runPatient(Session& s) {
    DialogueObserver observer(s);
    const float runStart = chartHours(s.patient.settings);
    runModel(s.patient, s.status, s.linesSinceOutput, s.iterationsThisRun, &observer);
    describeChart(s, runStart);
}

void runMainProgram(Session& s) {
    s.patient.control = RunControl{};
    s.answers.forgetTypeAhead();
    s.rows.initTextScreen();
    s.rows.setTextColour(s.colours.foreground);
    s.rows.setBackgroundColour(s.colours.background);
    s.rows.openTextWindow(kTopRow);
    s.patient.settings = RunSettings{};
    s.V(kIterationInterval) = kOneHourInDays;
    askStartupQuestions(s);
    s.subjectStartMode = SubjectStart::First;

    for (;;) {  // subject loop
        s.subjectStartMode = startSubject(s, s.subjectStartMode);
        s.status = PatientStatus::Alive;
        startChartPage(s);
        for (;;) {  // run loop
            runPatient(s);
            const RunChoice choice = dialogueInShownUnits(s);
            if (choice == RunChoice::Stop) {
                sayGoodbye(s);
                return;
            }
            if (choice == RunChoice::Restart) break;
            if (s.patient.settings.presetHistory == kPresetHistoryRunning ||
                choice == RunChoice::ContinueFreshPage) {
                startChartPage(s);
                s.series.lastTime = -1.0f;
            } else {
                prepareRunChart(s.chart);
            }
        }
    }
}

}  // namespace hydral
