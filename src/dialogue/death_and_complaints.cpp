#include "dialogue/death_and_complaints.h"

#include "model/unit_round_trip.h"
#include "screen/record_format.h"

namespace hydral {

namespace {

// A screen of complaints is held for reading once it runs past the rows a glance takes in.
constexpr int kLinesWithoutPause = 3;

// The patient's own words are indented by 4; what the nurses report starts after one blank.
constexpr std::string_view kPassedOut = " Your patient has (mercifully) passed out";

constexpr std::string_view kCannotBreathe = "    I can hardly breathe at all";
constexpr std::string_view kShortOfBreath = "    I am rather short of breath";
constexpr std::string_view kBreathlessOnExercise = "    I get short of breath on exercise";

constexpr std::string_view kTreeTrunks = "    My legs are like tree trunks";
constexpr std::string_view kLegsSwelling = "    My legs are swelling up";

constexpr std::string_view kStrokeSpeech = "    I ca..nt sh.spiik p.properly....";
constexpr std::string_view kStrokeWeakness = "    I can't m  m.move my right side hardly at all";

constexpr std::string_view kFeelTerrible = "    I feel really terrible";
constexpr std::string_view kTiredAndExhausted = "    I am very tired and exhausted";
constexpr std::string_view kHeartPounding = "    My heart is pounding";

constexpr std::string_view kGoingToDie =
    "    I feel as if I am going to die. My eyes are going dark...";
constexpr std::string_view kWhatIsHappening = "    What is happening?";
constexpr std::string_view kFaintOnStanding = "    I feel faint when I try to stand up";

constexpr std::string_view kSplittingHeadache = "    I have a splitting headache";
constexpr std::string_view kHeadache = "    I have a headache";

constexpr std::string_view kCannotKeepAnythingDown =
    " I feel really awful and I can't keep anything down";
constexpr std::string_view kVomiting = "    I feel sick and I have been vomiting a bit";

constexpr std::string_view kAwfullyThirsty =
    "    I am awfully thirsty. Can't I have some more to drink?";
constexpr std::string_view kRatherThirsty = "    I am rather thirsty";

constexpr std::string_view kLegsWeak = "    My legs feel so weak. I can't stand up";

constexpr std::string_view kFit = " Your patient has just had a fit";
constexpr std::string_view kCannotThinkStraight = "    I feel peculiar and I can't think straight";

constexpr std::string_view kGodBless = "    God bless you doctor. I feel really well again";
constexpr std::string_view kMiracle = "    It's like a miracle";
constexpr std::string_view kBetterNotRight = "    I feel better but not right yet.";
constexpr std::string_view kDoSomethingElse = "    Can't you do something else for me?";
constexpr std::string_view kThatsBetter = "    That's better doctor...";
constexpr std::string_view kNastyThings =
    "    but are you going to do any other nasty things to me?";

// Below this mean pressure the patient is unconscious and says nothing else.
constexpr float kPassOutPressure = 45.0f;
// Plasma urea shown in mmol/l is judged in mg per 100 ml, by a round 6 (60 mg of urea to the
// mmol, 10 dl to the litre). That is not the reciprocal of the unit table's factor 0.16667, so
// right at a limit the SI set can judge otherwise: 130 mg/dl shows as 21.6671 mmol/l, judged
// 130.003, over the mild limit that the g/mg set does not pass.
constexpr float kUreaSiToMgPerDl = 6.0f;

enum class Grade { Mild, Severe };

struct Judgement {
    ComplaintLines& out;

    void say(std::string_view line) { out.lines[static_cast<std::size_t>(out.count++)] = line; }
    void complain(Grade grade, std::string_view line) {
        say(line);
        (grade == Grade::Severe ? out.severe : out.mild) = true;
    }
    void complain(Grade grade, std::string_view first, std::string_view second) {
        complain(grade, first);
        say(second);
    }
};

void judgeSymptoms(Judgement& j, const ModelState& s) {
    const float pulmonary = pulmonaryIndex(s);
    if (pulmonary >= 22.0f)
        j.complain(Grade::Severe, kCannotBreathe);
    else if (pulmonary >= 18.0f)
        j.complain(Grade::Mild, kShortOfBreath);
    else if (pulmonary > 16.0f)
        j.complain(Grade::Mild, kBreathlessOnExercise);

    const float interstitialPressure = s.V(kInterstitialPressure);
    if (interstitialPressure >= 4.0f)
        j.complain(Grade::Severe, kTreeTrunks);
    else if (interstitialPressure >= 1.1f)
        j.complain(Grade::Mild, kLegsSwelling);

    // A packed cell volume this high thickens the blood enough for a stroke.
    if (s.V(kHaematocrit) > 62.0f) j.complain(Grade::Mild, kStrokeSpeech, kStrokeWeakness);

    const float cardiacOutput = s.V(kCardiacOutput);
    if (cardiacOutput <= 2.0f)
        j.complain(Grade::Severe, kFeelTerrible);
    else if (cardiacOutput <= 3.5f)
        j.complain(Grade::Mild, kTiredAndExhausted);
    else if (cardiacOutput >= 8.0f)
        j.complain(Grade::Mild, kHeartPounding);

    const float meanPressure = s.V(kMeanArterialPressure);
    if (meanPressure <= 58.0f)
        j.complain(Grade::Severe, kGoingToDie, kWhatIsHappening);
    else if (meanPressure <= 72.0f)
        j.complain(Grade::Mild, kFaintOnStanding);
    if (meanPressure >= 160.0f)
        j.complain(Grade::Severe, kSplittingHeadache);
    else if (meanPressure >= 145.0f)
        j.complain(Grade::Mild, kHeadache);

    float urea = s.V(kBloodUrea);
    if (showsSi(s)) urea = urea * kUreaSiToMgPerDl;
    if (urea > 250.0f)
        j.complain(Grade::Severe, kCannotKeepAnythingDown);
    else if (urea > 130.0f)
        j.complain(Grade::Mild, kVomiting);

    const float thirstDrive = s.V(kOsmoticAndVolumeDrive);
    if (thirstDrive > 2.2f)
        j.complain(Grade::Severe, kAwfullyThirsty);
    else if (thirstDrive > 1.43f)
        j.complain(Grade::Mild, kRatherThirsty);

    if (s.V(kPlasmaPotassium) < 2.1f) j.complain(Grade::Mild, kLegsWeak);

    const float sodium = s.V(kPlasmaSodium);
    if (sodium < 115.0f)
        j.complain(Grade::Severe, kFit);
    else if (sodium <= 123.0f)
        j.complain(Grade::Mild, kCannotThinkStraight);
}

// Compared with the complaint memory of the last run: the patient notices feeling better.
void judgeImprovement(Judgement& j, const RunSettings& settings) {
    const bool complains = j.out.severe || j.out.mild;
    if (settings.lastSevere && !complains) {
        j.say(kGodBless);
        j.say(kMiracle);
    } else if (settings.lastSevere && !j.out.severe) {
        j.say(kBetterNotRight);
        j.say(kDoSomethingElse);
    } else if (settings.lastMild && !j.out.mild) {
        j.say(kThatsBetter);
        j.say(kNastyThings);
    }
}

}  // namespace

int writeDeathLines(MessageLines& lines, const DeathFindings& findings) {
    RecordWriter w(lines);
    w.text(kDeathHeadline);
    for (DeathCause cause : findings) w.next().text(deathCauseLine(cause));
    w.next().text(kJustBeforeDeath);
    return w.records();
}

void showDeath(TextRows& rows, const DeathFindings& findings) {
    rows.kit().showing(ScreenKind::Report);
    rows.openTextWindow(kReportRow);
    rows.showLines(1, writeDeathLines(rows.lines(), findings));
}

ComplaintLines judgeComplaints(ModelState& state, RunSettings& settings) {
    ComplaintLines out;
    Judgement j{out};
    if (state.V(kMeanArterialPressure) <= kPassOutPressure) {
        j.complain(Grade::Severe, kPassedOut);
    } else {
        state.V(kHaematocrit) = state.V(kRedCellVolume) * 100.0f / state.V(kBloodVolume);
        judgeSymptoms(j, state);
        // A severe complaint counts as a mild one too, so a patient who got worse (mild before,
        // severe now) never says "That's better".
        if (out.severe) out.mild = true;
        judgeImprovement(j, settings);
    }
    settings.lastSevere = out.severe;
    settings.lastMild = out.mild;
    return out;
}

void complaints(TextRows& rows, const ColourRoles& colours, ModelState& state,
                RunSettings& settings) {
    const ComplaintLines said = judgeComplaints(state, settings);
    rows.setTextColour(colours.warning);
    rows.openTextWindow(kReportRow);
    RecordWriter w(rows.lines());
    for (int k = 0; k < said.count; ++k) {
        if (k > 0) w.next();
        w.text(said.lines[static_cast<std::size_t>(k)]);
    }
    if (said.count > 0) {
        rows.kit().showing(ScreenKind::Report);
        rows.showLines(1, w.records());
    }
    if (said.count > kLinesWithoutPause) rows.pressAnyKey(kAnswerRow);
    rows.setTextColour(colours.foreground);
}

}  // namespace hydral
