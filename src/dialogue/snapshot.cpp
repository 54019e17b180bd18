#include "dialogue/snapshot.h"

#include "dialogue/change_options.h"
#include "dialogue/questions.h"
#include "model/subject.h"
#include "model/unit_round_trip.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// The state the silent store finds is in g and mg even when the dialogue shows SI values: the
// copy takes the SI values the dialogue would show, multiplied exactly as convertUnits does.
void convertCopyToShownUnits(ModelState& copy) {
    if (!showsSi(copy)) return;
    for (const UnitConversion& unit : kUnitConversionTable) copy.V(unit.code) *= unit.factor;
}

// A new subject is stored before its settling iteration, as the main program is about to take the
// subject through it: the stored copy is the settled subject, in the unit set shown.
void store(SnapshotRecords& records, bool newSubject) {
    Snapshot& snapshot = records.snapshot;
    static_cast<StoredPatient&>(snapshot) = storePatient(records.patient);
    snapshot.series = records.series;
    if (newSubject) convertCopyToShownUnits(snapshot.state);
}

void restore(SnapshotRecords& records, PatientStatus& status, std::int16_t& linesSinceOutput) {
    restorePatient(records.patient, records.snapshot, status, linesSinceOutput);
    records.series = records.snapshot.series;
}

// The timeline jumps back here. Listeners take every patient in g and mg; the restored one is in
// the unit set shown, and goes back to g and mg as the end of the dialogue will take it back.
void tellRestored(const SnapshotRecords& records) {
    if (records.listeners.empty()) return;
    Patient restored = records.patient;
    if (showsSi(restored.state)) convertUnits(restored, UnitDirection::ToGramsAndMilligrams);
    for (RunListener* listener : records.listeners) listener->timelineRestored(restored);
}

void showMessage(AnswerReader& input, const RecordWriter& writer) {
    showNotice(input, kReportRow, input.colours().help, writer.records());
}

void showStoredMessage(AnswerReader& input, const RunSettings& clock) {
    RecordWriter writer(input.rows().lines());
    writer.text(" Stored at this point ****** (Time=  Day ")
        .i(3, clock.day)
        .text(":   ")
        .i(2, clock.hour)
        .text("hrs. ")
        .i(2, clock.minute)
        .text("mins.)");
    showMessage(input, writer);
}

void showRestoredMessage(AnswerReader& input, const RunSettings& clock) {
    RecordWriter writer(input.rows().lines());
    writer.text(" **** Last stored state has been restored (Time now= ")
        .text("Day ")
        .i(3, clock.day)
        .text(":  ")
        .i(2, clock.hour)
        .text("hrs. ")
        .i(2, clock.minute)
        .text("mins.)");
    showMessage(input, writer);
}

}  // namespace

SnapshotResult storeOrBacktrack(SnapshotRecords& records, SnapshotMode mode, PatientStatus& status,
                                std::int16_t& linesSinceOutput) {
    AnswerReader& input = records.input;

    if (mode == SnapshotMode::Ask) {
        if (input.questionsShown()) {
            // Drawn in the colour in use, not the prompt colour of other questions.
            input.rows().openTextWindow(kQuestionRow);
            RecordWriter writer(input.rows().lines());
            writer.text(kStoreQuestion);
            input.rows().showLines(1, writer.records());
        }
        const Answer answer = input.askResponse(HelpPage::Store, 1, 2);
        if (answer.isMenu()) return SnapshotResult::Escaped;
        mode = answer.whole == 1 ? SnapshotMode::StoreWithMessage : SnapshotMode::Restore;
    }

    if (mode == SnapshotMode::Restore) {
        restore(records, status, linesSinceOutput);
        showRestoredMessage(input, records.patient.settings);
        return SnapshotResult::Restored;
    }
    if (mode == SnapshotMode::StoreWithMessage) showStoredMessage(input, records.patient.settings);
    store(records, mode == SnapshotMode::StoreSilently);
    return SnapshotResult::Stored;
}

bool storeOrBacktrackInDialogue(SnapshotRecords& records, ChartFrame& frame, SnapshotMode mode,
                                PatientStatus& status, std::int16_t& linesSinceOutput,
                                RunChoice& choice) {
    const SnapshotResult result = storeOrBacktrack(records, mode, status, linesSinceOutput);
    if (result == SnapshotResult::Escaped) return false;

    // A restored clock may lie before the page: let the page begin no later than 00:00 today.
    const RunSettings& settings = records.patient.settings;
    const int dayStart = (settings.day - 1) * 24;
    if (frame.pageStartHour > dayStart + settings.hour)
        frame.pageStartHour = static_cast<std::int16_t>(dayStart);

    if (result == SnapshotResult::Restored) {
        tellRestored(records);
        choice = RunChoice::ContinueFreshPage;
        requestChartReplay(settings, frame, records.series);
    }
    return true;
}

}  // namespace hydral
