/*
 * Carries out one fluid instruction in conversation with the user: a choice from 1 to 5 either
 * sets the daily oral limits or builds an order of fluid volumes. chooseFluids hands over to a
 * branch, and a menu escape travels back as Step::Escaped to fluidTherapy, which reports it in the
 * outcome. A new order needs its steps in sequence: cancel, add the volumes, arm with the period.
 * Answers go straight into the model state, while the outcome carries what changeFluids needs for
 * the chart and the change log.
 */
#include "dialogue/fluid_therapy.h"

#include <array>

#include "dialogue/questions.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// One row below the report row (18), so the period does not overwrite the confirmation shown just
// before it.
constexpr int kPeriodRow = 19;

// Same capacity as the answer list, so newOrder can copy the codes it read without a bounds check
// of its own.
constexpr int kMostFluids = AnswerList::kMostNumbers;

// With no oral restriction the patient drinks by thirst; 24 litres a day is never reached.
constexpr float kUnrestrictedIntake = 24000.0f;  // ml/day

// Done also covers an instruction that ended with nothing ordered; Escaped stands for the menu
// escape alone.
enum class Step { Done, Escaped };

struct FluidList {
    std::array<std::int16_t, kMostFluids> codes{};
    int count = 0;
};

// What V116 holds after ENTER alone at the therapy-code question.
constexpr float kNoFluidTyped = -999.0f;

// Holds references only, so it must not outlive the call of fluidTherapy that builds it.
struct FluidDialogue {
    AnswerReader& input;
    InfoPages& pages;
    ModelState& state;
    FluidOutcome& outcome;

    float& V(int code) { return state.V(code); }
    MessageLines& lines() { return input.rows().lines(); }
    // Shows records already written through lines(); count must match the number of records the
    // writer filled.
    void notice(int row, int colour, int count) { showNotice(input, row, colour, count); }
    void help(int count) { notice(kReportRow, input.colours().help, count); }
};

// A number for a question at which ENTER alone means nothing: it is asked again. False on the
// menu escape.
bool askAmount(AnswerReader& input, HelpPage help, std::int16_t low, std::int16_t high,
               float& amount) {
    for (;;) {
        const Answer answer = input.askResponse(help, low, high);
        if (answer.isMenu()) return false;
        if (answer.isBlank()) continue;
        amount = answer.value;
        return true;
    }
}

Step pushFluids(FluidDialogue& d) {
    showQuestion(d.input, kPushQuestion);
    float intake = 0.0f;
    if (!askAmount(d.input, HelpPage::NoHelpMessage, 0, 30000, intake)) return Step::Escaped;
    d.V(kObligatoryOralIntake) = intake;
    // Lifts any earlier restriction: after a limit of 800 ml, a push to 2500 ml would otherwise
    // leave the maximum below the minimum.
    d.V(kMaximumOralIntake) = kUnrestrictedIntake;
    RecordWriter(d.lines())
        .text(kPushConfirmation)
        .f(6, 0, d.V(kObligatoryOralIntake))
        .text(kPerDay);
    d.help(1);
    return Step::Done;
}

Step restrictFluids(FluidDialogue& d) {
    showQuestion(d.input, kRestrictQuestion);
    float most = 0.0f;
    if (!askAmount(d.input, HelpPage::NoHelpMessage, 0, 15000, most)) return Step::Escaped;
    d.V(kMaximumOralIntake) = most;
    RecordWriter(d.lines())
        .text(kRestrictConfirmation)
        .f(7, 0, d.V(kMaximumOralIntake))
        .text(kPerDay);
    d.notice(kReportRow, d.input.colours().prompt, 1);
    return Step::Done;
}

void fluidsAdLib(FluidDialogue& d) {
    d.V(kMaximumOralIntake) = kUnrestrictedIntake;
    d.V(kObligatoryOralIntake) = 0.0f;
    RecordWriter(d.lines()).text(kAdLibConfirmation);
    d.help(1);
}

// Every order starts from nothing, so orders never add up.
void cancelTherapy(FluidDialogue& d) {
    RecordWriter(d.lines()).text(kCancelConfirmation);
    d.help(1);
    cancelOrder(d.state);
}

// The order's totals over its period: the model gives V114 ml each hour until V115 is used up.
void showPeriod(FluidDialogue& d) {
    RecordWriter(d.lines()).text(" *** over ").f(4, 1, d.V(kOrderPeriod)).text(" hr");
    d.notice(kPeriodRow, d.input.colours().help, 1);
}

// The volume of each fluid of the list, added into the order's totals, then the period.
Step volumesAndPeriod(FluidDialogue& d, const FluidList& list) {
    for (int i = 0; i < list.count; ++i) {
        const int code = list.codes[static_cast<std::size_t>(i)];
        const StandardFluid& fluid = standardFluid(code);
        // With the questions hidden the amount is still read; just the two-record prompt is left
        // out.
        if (d.input.questionsShown()) {
            RecordWriter(d.lines())
                .text(" How much ")
                .a(20, fluid.name)
                .text(kVolumeQuestionEnd)
                .next()
                .text(kVolumeQuestion2);
            showQuestion(d.input, 2);
        }
        float amount = 0.0f;  // ml; negative withdraws
        if (!askAmount(d.input, HelpPage::NoHelpMessage, -kLargestFluidVolume, kLargestFluidVolume,
                       amount))
            return Step::Escaped;
        // Volumes accumulate, so both callers cancel the old order before coming here. A code
        // typed twice is asked for twice and both amounts are added.
        addToOrder(d.state, code, amount);
        // The amount keeps its sign in the text: -500 is confirmed as -500 ml REMOVED, and zero
        // counts as INFUSED.
        RecordWriter(d.lines())
            .text(" ***")
            .f(6, 0, amount)
            .text("ml ")
            .a(20, fluid.name)
            .text(" will be")
            .text(amount >= 0.0f ? kInfused : kRemoved);
        d.help(1);
    }

    // One period serves the whole list, so it is asked once, after the last volume.
    showQuestion(d.input, kPeriodQuestion);
    float period = 0.0f;
    if (!askAmount(d.input, HelpPage::NoHelpMessage, 0, kLongestOrderPeriod, period))
        return Step::Escaped;
    // The order is armed only here, so an escape from a volume or period question returns without
    // arming it. showPeriod prints the period held in the state and therefore has to follow.
    armOrderOver(d.state, period);
    showPeriod(d);
    return Step::Done;
}

// V116 keeps the last fluid code read, a code past the list's budget included; ENTER alone sets it
// to kNoFluidTyped. An escape ends the list without a code of its own.
void noteLastFluidTyped(FluidDialogue& d, const AnswerList& list) {
    // If codes 1 and 5 were read before an escape or Q, V116 becomes 5; if none was read, it keeps
    // its earlier value.
    if (list.last.isNumber())
        d.V(kLastFluidTyped) = list.last.value;
    else if (list.last.isBlank())
        d.V(kLastFluidTyped) = kNoFluidTyped;
    else if (list.count > 0)
        d.V(kLastFluidTyped) = list.numbers[static_cast<std::size_t>(list.count - 1)].value;
}

// The fluid codes of a new order, several from one line.
Step newOrder(FluidDialogue& d) {
    for (;;) {
        showQuestion(d.input, kTherapyCodesQuestion);
        const AnswerList codes = d.input.askList(HelpPage::FluidList, kMostFluidsInOrder, 1,
                                                 static_cast<std::int16_t>(kFluidCount));
        // Noted before the branches below, because V116 has to reflect blank and escaped answers
        // too.
        noteLastFluidTyped(d, codes);
        if (codes.last.isMenu()) {
            d.outcome.logCode = kNoTherapyTyped;
            return Step::Escaped;
        }
        // The previous order was already cancelled by parenteralFluids, so ENTER alone leaves the
        // patient without one.
        if (codes.last.isBlank()) {
            d.outcome.logCode = kNoTherapyTyped;
            return Step::Done;
        }
        if (codes.last.isHelp()) {
            // The fluid list covers the whole screen, the chart included.
            static_cast<void>(showInfoPage(d.pages, HelpPage::FluidList));
            // Stays set even if the user escapes later, since the chart has been overwritten
            // either way.
            d.outcome.listShown = true;
            continue;
        }
        FluidList list;
        for (int i = 0; i < codes.count; ++i)
            list.codes[static_cast<std::size_t>(list.count++)] =
                codes.numbers[static_cast<std::size_t>(i)].whole;
        return volumesAndPeriod(d, list);
    }
}

// Choice 2 must branch off before cancelTherapy, which would wipe the very order it repeats.
// Choices 1 and 3 both cancel; 3 stops there, while 1 goes on to build a new order.
Step parenteralFluids(FluidDialogue& d) {
    const Answer answer = askQuestion(d.input, kParenteralQuestion, HelpPage::Parenteral, 1, 3);
    if (answer.isMenu()) return Step::Escaped;
    if (answer.whole == 2) {
        RecordWriter(d.lines()).text(kRepeatConfirmation);
        d.help(1);
        armOrder(d.state);
        showPeriod(d);
        return Step::Done;
    }
    cancelTherapy(d);
    if (answer.whole == 3) {
        d.outcome.logCode = kTherapyCancelled;
        return Step::Done;
    }
    return newOrder(d);
}

Step waterLoad(FluidDialogue& d) {
    cancelTherapy(d);
    if (d.input.questionsShown()) {
        RecordWriter(d.lines()).text(kWaterLoadNote1).next().text(kWaterLoadNote2);
        d.help(2);
    }
    // The code question is skipped here, so V116 is set by hand as though this code had been
    // typed.
    d.V(kLastFluidTyped) = kWaterLoadFluid;
    FluidList list;
    list.codes[0] = kWaterLoadFluid;
    list.count = 1;
    return volumesAndPeriod(d, list);
}

Step chooseFluids(FluidDialogue& d) {
    if (d.input.questionsShown()) {
        RecordWriter(d.lines()).text(kFluidsQuestion1).next().text(kFluidsQuestion2);
        showQuestion(d.input, 2);
    }
    const Answer answer = d.input.askResponse(HelpPage::FluidsMenu, 1, 5);
    if (answer.isMenu()) return Step::Escaped;
    switch (answer.whole) {
        case 1:
            return parenteralFluids(d);
        case 2:
            return pushFluids(d);
        case 3:
            return restrictFluids(d);
        case 4:
            fluidsAdLib(d);
            return Step::Done;
        default:  // 5
            return waterLoad(d);
    }
}

}  // namespace

FluidOutcome fluidTherapy(AnswerReader& input, InfoPages& pages, ModelState& state) {
    FluidOutcome outcome;
    // The dialogue refers to this same outcome, so the log code and list flag set deep in the
    // branches are in the returned object.
    FluidDialogue d{input, pages, state, outcome};
    outcome.escaped = chooseFluids(d) == Step::Escaped;
    return outcome;
}

void changeFluids(ChangeRecords& records, RunChoice& choice) {
    const FluidOutcome outcome = fluidTherapy(records.input, records.pages, records.patient.state);
    // Comes before the escape test: the chart needs redrawing even when the instruction was
    // abandoned.
    if (outcome.listShown) {
        choice = RunChoice::ContinueFreshPage;
        requestChartReplay(records.patient.settings, records.frame, records.series);
    }
    // A log code of zero or less marks an ending that leaves no entry in the change log.
    if (outcome.escaped || outcome.logCode <= 0) return;
    logChange(records, kFluidInstruction, static_cast<float>(outcome.logCode));
}

}  // namespace hydral
