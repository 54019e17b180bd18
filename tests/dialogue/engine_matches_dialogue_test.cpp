// The scenario engine drives the patient the way the dialogue does: the same keys typed into the
// whole dialogue and the same actions given to the engine leave the same patient. With g and mg
// shown the two agree to the bit; with SI shown the dialogue's patient goes through the unit
// conversions around every end-of-run dialogue, so it agrees within their rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/parenteral_fluids.h"
#include "model/scenario.h"
#include "model/subject.h"
#include "program_fixture.h"

namespace hydral::testing {
namespace {

// A day at the default hourly run, from the option menu: the run, the pause and the two report
// screens.
const std::string kDay = "2\n   ";
// Option 6 ends the dialogue. It closes the key string of each case below, after the last pause
// has been answered.
const std::string kStop = "6\n";
// Store and backtrack share the path 1, 3 through the menus and differ only in the last answer: 1
// keeps the present state, 2 goes back to the kept one.
const std::string kStore = "1\n3\n1\n";
const std::string kBacktrack = "1\n3\n2\n";

// One scenario written twice, as keys for the dialogue and as calls for the engine. Nothing
// derives one from the other, so a change to either has to be made in both.
struct Case {
    const char* name;
    int units = 1;  // 1: g and mg, 2: SI
    // Whether the daily rhythm runs, then the preset number, with 0 for the plain settled subject.
    SubjectChoice subject;
    std::string keys;  // after the start-up answers, up to Stop
    // Left null when the engine is to be compared just as its constructor leaves it.
    std::function<void(Simulation&)> actions;
};

// The engine's counterpart of kDay. It has to describe the run the dialogue makes by default, or
// the two sides would step through different days.
RunPlan aDay() {
    return RunPlan{24, 60, 1};
}

// The dialogue's patient is taken by value because the SI branch converts it in place.
void expectSamePatient(const Case& c, Patient dialogue, const Simulation& engine) {
    EXPECT_EQ(dialogue.settings.day, engine.clock().day);
    EXPECT_EQ(dialogue.settings.hour, engine.clock().hour);
    EXPECT_EQ(dialogue.settings.minute, engine.clock().minute);
    EXPECT_EQ(dialogue.settings.presetHistory, engine.clock().presetHistory);
    // Exact equality is meant here: with no conversion in between, a tolerance would hide a
    // difference in the order of arithmetic or of steps.
    if (c.units == 1) {
        for (int code = 1; code <= kVariableCount; ++code)
            EXPECT_EQ(dialogue.state.V(code), engine.state().V(code)) << "V" << code;
        return;
    }
    // Stop leaves the dialogue's unit set in place.
    convertUnits(dialogue, UnitDirection::ToGramsAndMilligrams);
    for (int code = 1; code <= kVariableCount; ++code) {
        // Only the dialogue was told which units to show, so the variable holding that choice is
        // not part of the comparison.
        if (code == kUnitSet) continue;
        const float expected = engine.state().V(code);
        // Relative above 1 and absolute below it: an expected 140 may be off by 0.014, an expected
        // 0.02 by 0.0001. The floor of 1 keeps an expected zero from demanding exact equality.
        const float tolerance = 1e-4f * std::max(1.0f, std::fabs(expected));
        EXPECT_NEAR(dialogue.state.V(code), expected, tolerance) << "V" << code;
    }
}

// Both sides are built anew for each case. A failed ASSERT returns from this function, so the
// cases after it in the same table are not run.
void expectEngineMatchesDialogue(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture dialogue;
        // Start-up asks about the rhythm as a numbered choice: 1 keeps it, 2 suppresses it.
        const int rhythm = c.subject.diurnal ? 1 : 2;
        ASSERT_TRUE(dialogue.run(startUp(c.units, rhythm) + c.keys));
        ASSERT_EQ(dialogue.session->status, PatientStatus::Alive);

        Simulation engine(c.subject);
        // A std::function made from nullptr is empty, and calling it would throw.
        if (c.actions) c.actions(engine);
        ASSERT_TRUE(engine.alive());
        expectSamePatient(c, dialogue.session->patient, engine);
    }
}

TEST(EngineMatchesDialogue, SubjectsAndChanges) {
    expectEngineMatchesDialogue({
        {"the settled subject", 1, {true, 0}, kStop, nullptr},
        {"the rhythm suppressed", 1, {false, 0}, kStop, nullptr},
        {"a day", 1, {true, 0}, kDay + kStop, [](Simulation& s) { s.run(aDay(), nullptr); }},
        {"two factors changed at once, then a day",
         1,
         {true, 0},
         "1\n1\n4 5\n80\n90\n" + kDay + kStop,
         [](Simulation& s) {
             // The codes are typed on one line and the values follow in the same order, so 80
             // belongs to 4 and 90 to 5.
             s.setVariable(4, 80.0);
             s.setVariable(5, 90.0);
             s.run(aDay(), nullptr);
         }},
        {"SI shown, a factor changed, two days",
         2,
         {true, 0},
         "1\n1\n4\n80\n" + kDay + kDay + kStop,
         [](Simulation& s) {
             // The engine gets the very number typed with SI shown, so this case needs a factor
             // whose value reads the same in both unit sets.
             s.setVariable(4, 80.0);
             s.run(aDay(), nullptr);
             s.run(aDay(), nullptr);
         }},
    });
}

TEST(EngineMatchesDialogue, FluidOrders) {
    // Change menu 2, parenteral fluids, new instructions: the codes, a volume each, the period.
    const std::string salineAndBlood = "1\n2\n1\n1\n1 8\n1000\n-500\n4\n";
    // Fluid 1 goes in and fluid 8 comes out, a negative volume being a withdrawal. The numbers
    // repeat those in salineAndBlood.
    const auto salineAndBloodOrder = [](Simulation& s) {
        s.orderFluids(std::vector<FluidVolume>{{1, 1000.0}, {8, -500.0}}, 4.0);
    };
    expectEngineMatchesDialogue({
        {"saline given and blood withdrawn over 4 hours, then a day",
         1,
         {true, 0},
         salineAndBlood + kDay + kStop,
         [&](Simulation& s) {
             salineAndBloodOrder(s);
             s.run(aDay(), nullptr);
         }},
        {"an order replaced by the most fluids an order holds, at once",
         1,
         {true, 0},
         salineAndBlood + "1\n2\n1\n1\n1 2 3 4 5 6 7 8 9 10\n" +
             "100\n100\n10\n100\n100\n100\n5\n100\n100\n100\n0\n" + kDay + kStop,
         [&](Simulation& s) {
             // Placed first so that the second order has something to replace; volumes carried
             // over from it would show in the comparison.
             salineAndBloodOrder(s);
             std::vector<FluidVolume> order;
             for (int code = 1; code <= kMostFluidsInOrder; ++code) order.push_back({code, 100.0});
             // Indexes run one behind the codes: order[2] is fluid 3 and order[6] is fluid 7,
             // matching the third and seventh volumes typed.
             order[2].ml = 10.0;
             order[6].ml = 5.0;
             // A period of 0 asks for the whole order at once, as the final 0 in the keys does.
             s.orderFluids(order, 0.0);
             s.run(aDay(), nullptr);
         }},
        {"an order cancelled",
         1,
         {true, 0},
         salineAndBlood + "1\n2\n1\n3\n" + kDay + kStop,
         [&](Simulation& s) {
             salineAndBloodOrder(s);
             s.cancelFluids();
             s.run(aDay(), nullptr);
         }},
        {"SI shown, an order over two days",
         2,
         {true, 0},
         salineAndBlood + kDay + kDay + kStop,
         [&](Simulation& s) {
             salineAndBloodOrder(s);
             s.run(aDay(), nullptr);
             s.run(aDay(), nullptr);
         }},
    });
}

TEST(EngineMatchesDialogue, StoreAndRestore) {
    expectEngineMatchesDialogue({
        {"a backtrack before any store returns to the first subject",
         1,
         {true, 0},
         kDay + kBacktrack + kDay + kStop,
         [](Simulation& s) {
             s.run(aDay(), nullptr);
             s.restore();
             s.run(aDay(), nullptr);
         }},
        {"the rhythm suppressed, a backtrack to the first subject",
         1,
         {false, 0},
         kDay + kBacktrack + kStop,
         [](Simulation& s) {
             // No run follows the restore, so the restored state itself is compared.
             s.run(aDay(), nullptr);
             s.restore();
         }},
        {"a store after a day, a changed day, a backtrack and a day",
         1,
         {true, 0},
         kDay + kStore + "1\n1\n4\n80\n" + kDay + kBacktrack + kDay + kStop,
         [](Simulation& s) {
             s.run(aDay(), nullptr);
             s.store();
             // Changed after the store, so the last day would differ if one side let the 80
             // outlive the restore.
             s.setVariable(4, 80.0);
             s.run(aDay(), nullptr);
             s.restore();
             s.run(aDay(), nullptr);
         }},
        {"SI shown, a backtrack to the first subject",
         2,
         {true, 0},
         kDay + kBacktrack + kDay + kStop,
         [](Simulation& s) {
             s.run(aDay(), nullptr);
             s.restore();
             s.run(aDay(), nullptr);
         }},
        {"SI shown, a store after a day and a backtrack",
         2,
         {true, 0},
         kDay + kStore + kDay + kBacktrack + kStop,
         [](Simulation& s) {
             s.run(aDay(), nullptr);
             s.store();
             s.run(aDay(), nullptr);
             s.restore();
         }},
    });
}

// Change menu 5 and the preset, then the pause after its history run.
std::string preset(int n) {
    return "1\n5\n" + std::to_string(n) + "\n ";
}

// The engine receives its preset in the subject it is built from, while the dialogue starts plain
// and picks the preset from the change menu. That is why most of these cases have keys but no
// actions.
TEST(EngineMatchesDialogue, Presets) {
    std::vector<Case> cases;
    for (int n = 1; n <= kPresetCount; ++n) {
        cases.push_back({"a preset", 1, {true, n}, preset(n) + kStop, nullptr});
        cases.push_back({"SI shown, a preset", 2, {true, n}, preset(n) + kStop, nullptr});
    }
    // The completed history is the stored state.
    cases.push_back({"a preset, a day and a backtrack",
                     1,
                     {true, 1},
                     preset(1) + "2\n    " + kBacktrack + kStop,
                     [](Simulation& s) {
                         // The typed day is not kDay here: four spaces follow the run option
                         // instead of three.
                         s.run(aDay(), nullptr);
                         s.restore();
                     }});
    expectEngineMatchesDialogue(cases);
}

}  // namespace
}  // namespace hydral::testing
