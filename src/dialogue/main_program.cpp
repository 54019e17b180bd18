#include "dialogue/main_program.h"

#include "dialogue/death_and_complaints.h"
#include "dialogue/end_of_run.h"
#include "dialogue/help_texts.h"
#include "dialogue/subject_setup.h"
#include "model/unit_round_trip.h"
#include "screen/interruption.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr std::int16_t kHelpNone = 10;

// What the model run shows as it goes: the chart point, the completion of a parenteral order,
// the necropsy findings.
class DialogueObserver final : public ModelObserver {
  public:
    explicit DialogueObserver(Session& session) : s_(session) {}

    void displayIteration() override { hydral::displayIteration(s_.chart); }

    void parenteralCompleted(bool infused) override {
        const RunSettings& clock = s_.patient.settings;
        if (clock.displayMode != kSelectedValuesOnly) s_.rows.setTextCursor(1, 18);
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
    }

  private:
    Session& s_;
};

// The introduction, the unit set and the diurnal rhythm.
void askStartupQuestions(Session& s) {
    float value = 0.0f;
    std::int16_t whole = 0;
    showPage(s, 17);
    askResponse(s.answers, kHelpNone, value, whole, 0, 3);
    if (whole < 0) whole = 1;
    if (whole == 1) showPage(s, 1);
    if (whole == 2 || whole == 3) showPage(s, 2);
    if (whole == 0) s.patient.settings.displayMode = kSelectedValuesOnly;

    askQuestion(s, kUnitsQuestion, kHelpNone, value, whole, 1, 2);
    if (whole < 0) whole = 1;
    s.V(kUnitSet) = static_cast<float>(whole - 1);

    // The answer's value goes straight into V101; ENTER alone (-999) or the menu escape (which
    // leaves it as it was) mean the normal rhythm.
    float& rhythm = s.V(kDiurnalRhythm);
    askQuestion(s, kDiurnalQuestion, kHelpNone, rhythm, whole, 1, 2);
    if (rhythm < 0.0f || whole == kMenuAnswer) rhythm = 1.0f;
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

void sayGoodbye(Session& s) {
    s.rows.openTextWindow(18);
    RecordWriter writer(s.lines);
    writer.text(kThankYouStart).text(kThankYouTutor).next().text(kThankYouEnd);
    s.rows.setTextColour(s.colours.prompt);
    s.rows.showLines(1, writer.records());
    s.rows.setTextColour(s.colours.foreground);
    s.kit.present(true);  // the closing words are the last frame shown
    if (s.beforeExit) s.beforeExit();
    shutdownScreen(s.kit);
}

}  // namespace

void showPage(Session& s, std::int16_t page) {
    showInfoPage(s.info, page);
}

void showQuestion(Session& s, const char* text) {
    if (!questionsShown(s.answers)) return;
    RecordWriter writer(s.lines);
    writer.text(text);
    showQuestion(s.answers, writer.records());
}

void askQuestion(Session& s, const char* text, std::int16_t helpCode, float& value,
                 std::int16_t& whole, std::int16_t low, std::int16_t high) {
    showQuestion(s, text);
    askResponse(s.answers, helpCode, value, whole, low, high);
}

void runPatient(Session& s) {
    DialogueObserver observer(s);
    runModel(s.patient, s.status, s.linesSinceOutput, s.iterationsThisRun, &observer);
}

void runMainProgram(Session& s) {
    s.patient.control = RunControl{};
    s.rows.initTextScreen();
    if (s.beforeExit) {
        s.kit.setInterruptHandler([&s] {
            s.beforeExit();
            onInterrupt(s.kit, s.exitStatus);
        });
    }
    s.rows.setTextColour(s.colours.foreground);
    s.rows.setBackgroundColour(s.colours.background);
    s.rows.openTextWindow(1);
    s.patient.settings = RunSettings{};
    s.V(kIterationInterval) = 1.0f / 24.0f;
    askStartupQuestions(s);
    s.subjectStartMode = 0;

    for (;;) {  // subject loop
        startSubject(s, s.subjectStartMode);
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
