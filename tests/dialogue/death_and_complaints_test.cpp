/*
 * Checks what is said about the patient after a run: the lines for a death, from writeDeathLines
 * and showDeath, and the complaints of a living patient, from judgeComplaints and complaints. The
 * death tests start from findings, built by hand or by deathCheck. The complaint tests start from
 * wellState, move some variables to or past a limit and compare the lines. judgeComplaints also
 * reads and rewrites lastSevere and lastMild in RunSettings, its memory from one run to the next,
 * so a test that needs a past run sets them before the call. Drawing is checked on a
 * DialogueScreen, partly against golden files.
 */
#include "dialogue/death_and_complaints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogue/dialogue_screen.h"

namespace hydral::testing {
namespace {

// Drops the blanks at the end of a record, so that expected texts can be written without padding.
// For an all-blank record find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an
// empty string.
std::string recordText(const MessageLines& lines, int k) {
    const MessageLines::Record& r = lines.record(k);
    std::string text(r.begin(), r.end());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> deathLines(const DeathFindings& findings) {
    MessageLines lines;
    // The return value is the number of records written, and records count from 1, hence the loop
    // from 1 up to and including n.
    const int n = writeDeathLines(lines, findings);
    std::vector<std::string> out;
    for (int k = 1; k <= n; ++k) out.push_back(recordText(lines, k));
    return out;
}

// Keeps the causes in the order given and leaves count at their number. The list must not be
// longer than the causes array.
DeathFindings findingsOf(std::initializer_list<DeathCause> causes) {
    DeathFindings f;
    for (DeathCause c : causes) f.causes[f.count++] = c;
    return f;
}

TEST(DeathDisplay, EachCauseHasItsLine) {
    struct Case {
        DeathCause cause;
        const char* line;
    };
    // The texts are compared character for character, so the doubled blanks and the uneven indents
    // are part of what is checked.
    const Case cases[] = {
        {DeathCause::Shock, "  apparently of shock"},
        {DeathCause::PulmonaryOedema, " Necropsy showed gross pulmonary oedema"},
        {DeathCause::HeartDisease, " Necropsy showed severe heart disease"},
        {DeathCause::CerebralHaemorrhage, " Necropsy showed massive  cerebral haemorrhage"},
        {DeathCause::CerebralOedema, " Necropsy showed  cerebral oedema"},
        {DeathCause::Dehydration, " The cause of death was dehydration or hyperosmolality"},
        {DeathCause::CerebralInfarct, " Necropsy showed a massive cerebral infarct"},
        {DeathCause::ExtremeAnaemia, " The cause of death was extreme anaemia"},
        {DeathCause::LowPotassium,
         " The cause of death was cardiac arrest from low plasma potassium"},
        {DeathCause::HighPotassium,
         " The cause of death was cardiac arrest from high plasma potassium"},
        {DeathCause::Uraemia, " The cause of death was uraemia..nitrogen retentiom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A single cause gives three lines, with the cause between the two framing lines.
        EXPECT_EQ(deathLines(findingsOf({c.cause})),
                  (std::vector<std::string>{" Your patient has died", c.line,
                                            " Just before death, the"}));
    }
}

// A patient dead of pulmonary oedema with too little blood: the death check's findings drawn
// from row 18, shock first. A death with no named cause shows only the two framing lines.
TEST(DeathDisplay, FindingsOfTheDeathCheckFromRow18) {
    ModelState s;
    s.V(48) = 90.0f;
    s.V(53) = 20.0f;
    s.V(54) = 4.0f;
    s.V(13) = -2.0f;
    s.V(80) = 0.0f;  // pulmonary index 7 + 20 + 2 + 2 = 31
    s.V(32) = 140.0f;
    s.V(34) = 4.0f;
    s.V(35) = 30.0f;
    s.V(63) = 1.0f;
    // 1200 of 3000 is the same 40 per cent as the 2000 of 5000 in wellState: the total is low
    // here, but the ratio is normal.
    s.V(19) = 1200.0f;
    s.V(68) = 3000.0f;  // PCV 40
    // Starts as Alive, so that Died below can only come from deathCheck. The ASSERT stops the test
    // there, since findings without a death have nothing to show.
    PatientStatus status = PatientStatus::Alive;
    const DeathFindings findings = deathCheck(s, status);
    ASSERT_EQ(status, PatientStatus::Died);

    DialogueScreen screen;
    // Fills the rows with marker text first. Row 17 must keep its marker, while rows 22 to 25 must
    // come out blank although the text ends on row 21, which shows that showDeath clears the rest
    // of the area.
    screen.markEveryRow();
    showDeath(screen.rows, findings);
    EXPECT_EQ(screen.rowText(17), "row 17 " + std::string(73, '.'));
    EXPECT_EQ(screen.rowText(18), " Your patient has died");
    EXPECT_EQ(screen.rowText(19), "  apparently of shock");
    EXPECT_EQ(screen.rowText(20), " Necropsy showed gross pulmonary oedema");
    EXPECT_EQ(screen.rowText(21), " Just before death, the");
    for (int r = 22; r <= 25; ++r) EXPECT_EQ(screen.rowText(r), "") << r;
    EXPECT_EQ(screen.pens(18), std::set<int>{screen.colours.foreground});

    EXPECT_EQ(deathLines(DeathFindings{}),
              (std::vector<std::string>{" Your patient has died", " Just before death, the"}));
}

// Every cause at once: thirteen lines from row 18, of which the screen shows eight.
TEST(DeathDisplay, AllCausesRunPastTheScreen) {
    DeathFindings all;
    // The cast relies on the enumerators running from 0 without gaps. Eleven causes and the two
    // framing lines make the thirteen.
    for (std::size_t k = 0; k < kDeathCauseCount; ++k)
        all.causes[all.count++] = static_cast<DeathCause>(k);
    EXPECT_EQ(deathLines(all).size(), 13u);
    DialogueScreen screen;
    showDeath(screen.rows, all);
    EXPECT_TRUE(matchesGolden(goldenPath("death_all_causes.txt"), screen.transcript()));
}

// A patient with no complaints: mean pressure 90, no pulmonary congestion (index 11), PCV 40,
// normal output, plasma values and thirst drive, g and mg units.
ModelState wellState() {
    ModelState s;
    s.V(48) = 90.0f;
    s.V(53) = 0.0f;
    s.V(54) = 5.0f;
    // Counts towards the pulmonary index with its sign reversed, so -2 adds 2 to the 9 from the
    // other terms and gives 11. Lowering it is how the cases raise the index.
    s.V(13) = -2.0f;
    s.V(80) = 0.0f;
    s.V(19) = 2000.0f;
    // PCV is V(19) as a percentage of V(68), here 2000 / 5000 = 40. The cases move it through
    // V(19) alone, so 3105 gives 62.1.
    s.V(68) = 5000.0f;
    s.V(32) = 140.0f;
    s.V(34) = 4.2f;
    s.V(35) = 30.0f;
    s.V(40) = 1.0f;
    // Selects the units: 0 means urea in mg, and the SI cases set 1.
    s.V(100) = 0.0f;
    return s;
}

// Three grades of one complaint, of which a patient voices at most one: the first from index 22,
// the second from 18, the third below that but not at 16. Only the first is severe; the exercise
// line still counts as mild.
const char* const kSevereBreath = "    I can hardly breathe at all";
const char* const kMildBreath = "    I am rather short of breath";
const char* const kExercise = "    I get short of breath on exercise";

struct ComplaintCase {
    const char* name;
    // Alters the well patient in place. Whatever it leaves alone keeps its value from wellState,
    // so the lines can be put down to the change.
    std::function<void(ModelState&)> change;
    std::vector<std::string> lines;
    // Both flags are the values expected in RunSettings after the call, not inputs to it.
    bool severe;
    bool mild;  // after a severe complaint has counted as mild too
};

// Each group at the edges of its tests, with the patient otherwise well and no memory of an
// earlier run.
TEST(Complaints, EachGroupAtItsLimits) {
    // Cases mostly come in neighbours on either side of a limit, and they fix which side the limit
    // itself belongs to. Index 22 is already severe while 21.9 is mild, but urea 250 is still mild
    // and only 250.1 is severe. Changing a comparison between "at least" and "more than" breaks
    // one of them.
    const ComplaintCase cases[] = {
        {"well", [](ModelState&) {}, {}, false, false},
        // Pulmonary index 9 + 2 - V13: moved by the intrathoracic pressure alone.
        {"index 22", [](ModelState& s) { s.V(13) = -13.0f; }, {kSevereBreath}, true, true},
        {"index 21.9", [](ModelState& s) { s.V(13) = -12.9f; }, {kMildBreath}, false, true},
        {"index 18", [](ModelState& s) { s.V(13) = -9.0f; }, {kMildBreath}, false, true},
        {"index 17.9", [](ModelState& s) { s.V(13) = -8.9f; }, {kExercise}, false, true},
        {"index 16", [](ModelState& s) { s.V(13) = -7.0f; }, {}, false, false},
        {"interstitial 4",
         [](ModelState& s) { s.V(80) = 4.0f; },
         {"    My legs are like tree trunks"},
         true,
         true},
        {"interstitial 3.9",
         [](ModelState& s) { s.V(80) = 3.9f; },
         {"    My legs are swelling up"},
         false,
         true},
        {"interstitial 1.1",
         [](ModelState& s) { s.V(80) = 1.1f; },
         {"    My legs are swelling up"},
         false,
         true},
        {"interstitial 1.09", [](ModelState& s) { s.V(80) = 1.09f; }, {}, false, false},
        {"PCV 62.1",
         [](ModelState& s) { s.V(19) = 3105.0f; },
         {"    I ca..nt sh.spiik p.properly....",
          "    I can't m  m.move my right side hardly at all"},
         false,
         true},
        {"PCV 62", [](ModelState& s) { s.V(19) = 3100.0f; }, {}, false, false},
        // A low output raises the index by 2 per l/min: the intrathoracic pressure makes up.
        {"output 2",
         [](ModelState& s) {
             // An output 3 below the normal 5 adds 6 to the index: 11 + 6 = 17 would bring the
             // exercise line as well. Moving V(13) from -2 to 4 takes the 6 off again and leaves
             // the output complaint alone.
             s.V(54) = 2.0f;
             s.V(13) = 4.0f;
         },
         {"    I feel really terrible"},
         true,
         true},
        {"output 2.1",
         [](ModelState& s) {
             s.V(54) = 2.1f;
             s.V(13) = 4.0f;
         },
         {"    I am very tired and exhausted"},
         false,
         true},
        {"output 3.5",
         [](ModelState& s) {
             // The same balance for a smaller drop: 1.5 below normal adds 3, and V(13) going from
             // -2 to 1 takes 3 away.
             s.V(54) = 3.5f;
             s.V(13) = 1.0f;
         },
         {"    I am very tired and exhausted"},
         false,
         true},
        {"output 3.6", [](ModelState& s) { s.V(54) = 3.6f; }, {}, false, false},
        {"output 8",
         [](ModelState& s) { s.V(54) = 8.0f; },
         {"    My heart is pounding"},
         false,
         true},
        {"output 7.9", [](ModelState& s) { s.V(54) = 7.9f; }, {}, false, false},
        {"mean pressure 45.1",
         [](ModelState& s) { s.V(48) = 45.1f; },
         {"    I feel as if I am going to die. My eyes are going dark...",
          "    What is happening?"},
         true,
         true},
        {"mean pressure 58",
         [](ModelState& s) { s.V(48) = 58.0f; },
         {"    I feel as if I am going to die. My eyes are going dark...",
          "    What is happening?"},
         true,
         true},
        {"mean pressure 58.1",
         [](ModelState& s) { s.V(48) = 58.1f; },
         {"    I feel faint when I try to stand up"},
         false,
         true},
        {"mean pressure 72",
         [](ModelState& s) { s.V(48) = 72.0f; },
         {"    I feel faint when I try to stand up"},
         false,
         true},
        {"mean pressure 72.1", [](ModelState& s) { s.V(48) = 72.1f; }, {}, false, false},
        // A high pressure raises the index by a tenth of it.
        {"mean pressure 144.9",
         [](ModelState& s) {
             s.V(48) = 144.9f;
             s.V(13) = 0.0f;
         },
         {},
         false,
         false},
        {"mean pressure 145",
         [](ModelState& s) {
             // 55 above the normal 90 adds 5.5, and 11 + 5.5 = 16.5 would be enough for the
             // exercise line. V(13) at 0 brings the index down to 14.5, so only the headache is
             // left.
             s.V(48) = 145.0f;
             s.V(13) = 0.0f;
         },
         {"    I have a headache"},
         false,
         true},
        {"mean pressure 160",
         [](ModelState& s) {
             // Here the pressure adds 7, which would reach 18 and the next grade of
             // breathlessness; V(13) at 1 lowers the index to 15.
             s.V(48) = 160.0f;
             s.V(13) = 1.0f;
         },
         {"    I have a splitting headache"},
         true,
         true},
        {"urea 250",
         [](ModelState& s) { s.V(35) = 250.0f; },
         {"    I feel sick and I have been vomiting a bit"},
         false,
         true},
        {"urea 250.1",
         [](ModelState& s) { s.V(35) = 250.1f; },
         {" I feel really awful and I can't keep anything down"},
         true,
         true},
        {"urea 130", [](ModelState& s) { s.V(35) = 130.0f; }, {}, false, false},
        {"urea 130.1",
         [](ModelState& s) { s.V(35) = 130.1f; },
         {"    I feel sick and I have been vomiting a bit"},
         false,
         true},
        // In SI units the urea is in mmol/l: 30 mmol/l is 180 mg/100 ml.
        {"SI urea 30",
         [](ModelState& s) {
             s.V(100) = 1.0f;
             s.V(35) = 30.0f;
         },
         {"    I feel sick and I have been vomiting a bit"},
         false,
         true},
        {"SI urea 42",
         [](ModelState& s) {
             // At 6 mg/100 ml to the mmol/l this is 252, just over the severe limit of 250.
             s.V(100) = 1.0f;
             s.V(35) = 42.0f;
         },
         {" I feel really awful and I can't keep anything down"},
         true,
         true},
        {"SI urea 21",
         [](ModelState& s) {
             // 21 x 6 = 126, below the 130 at which the patient still says nothing.
             s.V(100) = 1.0f;
             s.V(35) = 21.0f;
         },
         {},
         false,
         false},
        {"thirst 2.21",
         [](ModelState& s) { s.V(40) = 2.21f; },
         {"    I am awfully thirsty. Can't I have some more to drink?"},
         true,
         true},
        {"thirst 2.2",
         [](ModelState& s) { s.V(40) = 2.2f; },
         {"    I am rather thirsty"},
         false,
         true},
        {"thirst 1.43", [](ModelState& s) { s.V(40) = 1.43f; }, {}, false, false},
        {"potassium 2.09",
         [](ModelState& s) { s.V(34) = 2.09f; },
         {"    My legs feel so weak. I can't stand up"},
         false,
         true},
        {"potassium 2.1", [](ModelState& s) { s.V(34) = 2.1f; }, {}, false, false},
        {"sodium 114.9",
         [](ModelState& s) { s.V(32) = 114.9f; },
         {" Your patient has just had a fit"},
         true,
         true},
        {"sodium 115",
         [](ModelState& s) { s.V(32) = 115.0f; },
         {"    I feel peculiar and I can't think straight"},
         false,
         true},
        {"sodium 123",
         [](ModelState& s) { s.V(32) = 123.0f; },
         {"    I feel peculiar and I can't think straight"},
         false,
         true},
        {"sodium 123.1", [](ModelState& s) { s.V(32) = 123.1f; }, {}, false, false},
        // Passed out, the patient says nothing else, however ill.
        {"mean pressure 45",
         [](ModelState& s) {
             // Sodium at 100 and V(80) at 5 would each bring a severe line of their own, yet only
             // the fainting is reported. This is also the one case here where a severe result does
             // not count as mild.
             s.V(48) = 45.0f;
             s.V(32) = 100.0f;
             s.V(80) = 5.0f;
         },
         {" Your patient has (mercifully) passed out"},
         true,
         false},
        {"groups in order",
         [](ModelState& s) {
             // The values are set in a different order from the expected lines, which shows that
             // the groups decide the order: legs, pressure, thirst, then potassium.
             s.V(80) = 2.0f;  // index 13
             s.V(34) = 2.0f;
             s.V(40) = 1.5f;
             s.V(48) = 60.0f;  // index 10
         },
         {"    My legs are swelling up", "    I feel faint when I try to stand up",
          "    I am rather thirsty", "    My legs feel so weak. I can't stand up"},
         false,
         true},
    };
    for (const ComplaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s = wellState();
        c.change(s);
        RunSettings settings;
        const ComplaintLines said = judgeComplaints(s, settings);
        // Only the first count entries of said.lines belong to the result, so the comparison is
        // cut to them.
        std::vector<std::string> lines(said.lines.begin(), said.lines.begin() + said.count);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(settings.lastSevere, c.severe);
        EXPECT_EQ(settings.lastMild, c.mild);
    }
}

// The memory of the last run against this one.
TEST(Complaints, ImprovementOverTheLastRun) {
    struct Case {
        const char* name;
        bool lastSevere;
        bool lastMild;
        std::function<void(ModelState&)> change;
        std::vector<std::string> lines;
    };
    auto well = [](ModelState&) {};
    // Thirst alone sets the severity in this test: 1.5 lies between the limits 1.43 and 2.2 and is
    // mild, 2.5 is above both and severe.
    auto mild = [](ModelState& s) { s.V(40) = 1.5f; };
    auto severe = [](ModelState& s) { s.V(40) = 2.5f; };
    const std::string thirsty = "    I am rather thirsty";
    const std::string awfullyThirsty = "    I am awfully thirsty. Can't I have some more to drink?";
    const Case cases[] = {
        {"severe, now well",
         true,
         true,
         well,
         {"    God bless you doctor. I feel really well again", "    It's like a miracle"}},
        {"severe, now mild",
         true,
         true,
         mild,
         {thirsty, "    I feel better but not right yet.",
          "    Can't you do something else for me?"}},
        {"mild, now well",
         false,
         true,
         well,
         {"    That's better doctor...",
          "    but are you going to do any other nasty things to me?"}},
        {"severe, still severe", true, true, severe, {awfullyThirsty}},
        // A severe complaint counts as mild too: worse is never "better".
        {"mild, now severe", false, true, severe, {awfullyThirsty}},
        {"mild, still mild", false, true, mild, {thirsty}},
        {"well, still well", false, false, well, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState s = wellState();
        c.change(s);
        RunSettings settings;
        // Has to be set before the call, which compares these flags with the new findings and then
        // overwrites them.
        settings.lastSevere = c.lastSevere;
        settings.lastMild = c.lastMild;
        const ComplaintLines said = judgeComplaints(s, settings);
        EXPECT_EQ(std::vector<std::string>(said.lines.begin(), said.lines.begin() + said.count),
                  c.lines);
    }
}

// Passed out at 45, the next run at 90 without other symptoms brings the thanks; the haematocrit
// is recomputed into the state only when the patient is awake.
TEST(Complaints, FromPassedOutToWell) {
    // One settings object serves both calls, because the second call needs the flags that the
    // first one leaves.
    RunSettings settings;
    ModelState s = wellState();
    s.V(48) = 45.0f;
    // A value the patient's blood does not have (2000 / 5000 gives 40), so it shows whether the
    // call has recomputed it: it stays 12 after the first call and becomes 40 after the second.
    s.V(55) = 12.0f;
    judgeComplaints(s, settings);
    EXPECT_EQ(s.V(55), 12.0f);
    EXPECT_TRUE(settings.lastSevere);
    EXPECT_FALSE(settings.lastMild);

    s.V(48) = 90.0f;
    // lastMild is false at this point, so the thanks depend on lastSevere alone.
    const ComplaintLines said = judgeComplaints(s, settings);
    ASSERT_EQ(said.count, 2);
    EXPECT_EQ(said.lines[0], "    God bless you doctor. I feel really well again");
    EXPECT_EQ(s.V(55), 40.0f);
    EXPECT_FALSE(settings.lastSevere);
    EXPECT_FALSE(settings.lastMild);
}

// From row 18 in the warning colour; more than three lines are held by the pause on row 23,
// which clears rows 23 to 25 first, so the sixth and later lines are not seen. Three lines or
// fewer need no key.
TEST(Complaints, DrawnFromRow18WithThePauseAfterThreeLines) {
    struct Case {
        const char* name;
        std::function<void(ModelState&)> change;
        int lines;
        bool pause;
    };
    // The line counts sit on both sides of the pause: three lines need none, four do, and seven
    // also run past the rows that remain in view.
    const Case cases[] = {
        {"none", [](ModelState&) {}, 0, false},
        {"three",
         [](ModelState& s) {
             s.V(80) = 2.0f;
             s.V(19) = 3200.0f;  // PCV 64: two lines
         },
         3, false},
        {"four",
         [](ModelState& s) {
             s.V(80) = 2.0f;
             s.V(19) = 3200.0f;
             s.V(34) = 2.0f;
         },
         4, true},
        {"seven",
         [](ModelState& s) {
             // V(19) gives two lines and each of the other five changes gives one, which makes
             // seven.
             s.V(80) = 2.0f;
             s.V(19) = 3200.0f;
             s.V(34) = 2.0f;
             s.V(40) = 1.5f;
             s.V(48) = 60.0f;
             s.V(32) = 120.0f;
         },
         7, true},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogueScreen screen;
        screen.markEveryRow();
        // A key is queued only where a pause is expected; the count of waits below then shows
        // whether complaints really stopped for it.
        if (c.pause) screen.type("k");
        ModelState s = wellState();
        c.change(s);
        RunSettings settings;
        complaints(screen.rows, screen.colours, s, settings);
        EXPECT_EQ(screen.waits, c.pause ? 1 : 0);
        // With a pause rows 18 to 22 survive, five in all, otherwise rows 18 to 25. Seven lines
        // therefore leave five rows to check, and four lines leave four.
        const auto rowsInView = std::min(c.lines, c.pause ? 5 : 8);
        for (int r = 18; r < 18 + rowsInView; ++r)
            EXPECT_EQ(screen.pens(r), std::set<int>{screen.colours.warning}) << r;
        // The screens of all cases go into one golden text under their names, so renaming, adding
        // or reordering a case changes the expected file.
        all += "=== " + std::string(c.name) + "\n" + screen.transcript();
        // The warning colour must not leak into whatever is written next, so the text colour has
        // to be back at the foreground.
        EXPECT_EQ(screen.nextTextColour(), screen.colours.foreground);
    }
    EXPECT_TRUE(matchesGolden(goldenPath("complaints.txt"), all));
}

}  // namespace
}  // namespace hydral::testing
