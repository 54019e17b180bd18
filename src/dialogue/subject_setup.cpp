#include "dialogue/subject_setup.h"

#include "dialogue/main_program.h"
#include "dialogue/snapshot.h"
#include "model/subject.h"
#include "model/unit_round_trip.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

constexpr std::int16_t kHelpNone = 10;

// The one iteration that settles a fresh subject, run on g/mg values with nothing shown.
void settleSilently(Session& s) {
    RunControl& control = s.patient.control;
    control.silentRun = 1;
    {
        const UnitRoundTrip modelUnits(s.patient, UnitDirection::ToGramsAndMilligrams);
        runModel(s.patient, s.status, s.linesSinceOutput, s.iterationsThisRun, nullptr);
    }
    control.silentRun = 0;
}

void showPresetMenu(Session& s) {
    s.rows.openTextWindow(1);
    RecordWriter writer(s.lines);
    writer.text(kPresetHeading).next();
    for (const char* line : kPresetMenuLines) writer.next().text(line);
    s.rows.setTextColour(s.colours.help);
    s.rows.showLines(1, writer.records());
    s.rows.setTextColour(s.colours.foreground);
    showQuestion(s, kPresetQuestion);
}

}  // namespace

void startSubject(Session& s, std::int16_t& mode) {
    emptyStoredSeries(s.series);
    s.scale.requestedTimescale = kAutomaticTimescale;
    buildSubject(s.patient, s.linesSinceOutput, s.iterationsThisRun);
    if (mode == 0) {
        std::int16_t snapshotMode = kStoreSilently;
        std::int16_t escaped = 0;
        storeOrBacktrack(s.snapshots, snapshotMode, s.status, s.linesSinceOutput, escaped);
        mode = 2;
    }
}

std::int16_t choosePreset(Session& s) {
    float value = 0.0f;
    std::int16_t whole = 0;
    // ENTER alone names no preset: the question is asked again.
    do {
        if (questionsShown(s.answers)) showPresetMenu(s);
        askResponse(s.answers, kHelpNone, value, whole, 1, 4);
        if (whole == kMenuAnswer) return 1;
    } while (whole == kBlankAnswer);
    s.series.presetSubject = whole;
    startPresetHistory(s.patient, kPresetPatients[static_cast<std::size_t>(whole - 1)]);
    return 0;
}

bool presetPatients(Session& s) {
    std::int16_t mode = 2;
    startSubject(s, mode);
    settleSilently(s);
    if (choosePreset(s) != 0) return false;
    s.patient.control.questionHold = 0;
    s.iterationsThisRun = s.patient.settings.iterationsPerRun;
    return true;
}

}  // namespace hydral
