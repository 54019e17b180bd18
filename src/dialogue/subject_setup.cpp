/*
 * Puts a new subject into the session and, on request, turns it into one of the preset patients.
 * presetPatients runs the whole path: build, settle, ask, then set the iteration count of the
 * history run. The steps write straight into the Session, so an escape from the menu leaves the
 * fresh settled subject in place of the old one.
 */
#include "dialogue/subject_setup.h"

#include "dialogue/questions.h"
#include "dialogue/snapshot.h"
#include "model/subject.h"
#include "model/unit_round_trip.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// The one iteration that settles a fresh subject, run on g/mg values with nothing shown.
void settleInModelUnits(Session& s) {
    // Must stay a named local: a temporary would end its life before the settling below runs.
    const UnitRoundTrip modelUnits(s.patient, UnitDirection::ToGramsAndMilligrams);
    settleSilently(s.patient, s.status, s.linesSinceOutput, s.iterationsThisRun, nullptr);
}

void showPresetMenu(Session& s) {
    s.rows.openTextWindow(kTopRow);
    RecordWriter writer(s.lines);
    writer.text(kPresetHeading).next();
    for (const char* line : kPresetMenuLines) writer.next().text(line);
    s.rows.setTextColour(s.colours.help);
    s.rows.showLines(1, writer.records());
    s.rows.setTextColour(s.colours.foreground);
    showQuestion(s.answers, kPresetQuestion);
}

}  // namespace

SubjectStart startSubject(Session& s, SubjectStart mode) {
    // Emptied before the silent store below, which copies the series into the snapshot.
    emptyStoredSeries(s.series);
    s.scale.requestedTimescale = kAutomaticTimescale;
    buildSubject(s.patient, s.linesSinceOutput, s.iterationsThisRun);
    if (mode == SubjectStart::First)
        static_cast<void>(storeOrBacktrack(s.snapshots, SnapshotMode::StoreSilently, s.status,
                                           s.linesSinceOutput));
    return SubjectStart::Later;
}

bool choosePreset(Session& s) {
    Answer answer;
    // ENTER alone names no preset: the question is asked again.
    do {
        if (s.answers.questionsShown()) showPresetMenu(s);
        answer = s.answers.askResponse(HelpPage::NoHelpMessage, 1, 4);
        if (answer.isMenu()) return false;
    } while (answer.isBlank());
    s.series.presetSubject = answer.whole;
    // Answers count from 1 and the table from 0: answer 3 takes entry 2.
    startPresetHistory(s.patient, kPresetPatients[static_cast<std::size_t>(answer.whole - 1)]);
    return true;
}

bool presetPatients(Session& s) {
    static_cast<void>(startSubject(s, SubjectStart::Later));
    settleInModelUnits(s);
    if (!choosePreset(s)) return false;
    s.answers.promptNextAnswer();
    s.iterationsThisRun = s.patient.settings.iterationsPerRun;
    return true;
}

}  // namespace hydral
