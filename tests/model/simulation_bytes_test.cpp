/*
 * Saves patients to bytes, alters the bytes at known offsets and checks what loading makes of
 * them. An accepted patient must save again to the same bytes, and a refused one must name the
 * reason. Loading judges the header first, then the checksum, then the contents, so a test that
 * aims at a value has to call reseal() after its change or it sees only the checksum refusal. The
 * offsets below are written out by hand, so a change in the layout of the bytes has to be followed
 * here.
 */
#include "model/simulation_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/variable_catalogue.h"

namespace hydral {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the fields lie in the bytes: 4 + 2 bytes of header, the state, both reference states and
// the daily pattern (408 floats), the settings (36 bytes), the control record (4), the status,
// the display count, the causes (1 + 11), the stored settings and the stored state; then the
// checksum.
constexpr std::size_t kStateAt = 6;
// Each offset builds on the one before, so a field that grows moves all that follow. In numbers:
// the references begin at 6 + 480 = 486, the pattern at 1446, the settings at 1638, the stored
// state at 1730, and the whole is 2214 bytes long.
constexpr std::size_t kReferencesAt = kStateAt + 120 * 4;
constexpr std::size_t kPatternAt = kReferencesAt + 240 * 4;
constexpr std::size_t kSettingsAt = 6 + 408 * 4;
constexpr std::size_t kControlAt = kSettingsAt + 36;
constexpr std::size_t kStatusAt = kControlAt + 4;
constexpr std::size_t kCauseCountAt = kStatusAt + 4;
constexpr std::size_t kStoredSettingsAt = kCauseCountAt + 12;
constexpr std::size_t kStoredStateAt = kStoredSettingsAt + 36;
constexpr std::size_t kSavedSize = kStoredStateAt + 120 * 4 + 4;

// Codes count from 1 and floats take 4 bytes, so V1 lies at the start of the state and V4 is 12
// bytes further on. The first argument selects the current state, the stored one or a reference
// state.
std::size_t variableAt(std::size_t stateAt, int code) {
    return stateAt + static_cast<std::size_t>(code - 1) * 4;
}

// The lowest byte goes first, whatever the byte order of the machine. With a length of 2 only the
// low 16 bits are written, so 0xff9b becomes 9b ff, which reads as -101 in a signed field. The
// caller must keep at + length within the bytes.
void putWord(Bytes& bytes, std::size_t at, std::uint32_t word, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

void putFloat(Bytes& bytes, std::size_t at, float value) {
    std::uint32_t bits = 0;
    // The bits are copied rather than converted, so a NaN or an infinity arrives in the bytes as
    // it is.
    std::memcpy(&bits, &value, sizeof bits);
    putWord(bytes, at, bits, 4);
}

// A changed field with the checksum made to fit, as a careless or hostile writer would do it.
void reseal(Bytes& bytes) {
    // The sum covers everything but the last four bytes, whatever these held before. After a byte
    // is added or removed they are no longer the old checksum, and this makes the new length
    // consistent too.
    const std::uint32_t sum = savedBytesChecksum({bytes.data(), bytes.size() - 4});
    putWord(bytes, bytes.size() - 4, sum, 4);
}

// A patient that has been through every kind of thing a run can do to it.
Simulation busyPatient() {
    // The order runs for 6 hours and the store comes after 3, so the stored state has an
    // unfinished infusion and the current one a finished one. The stored clock stands at day 1,
    // 09:00, which a refusal below quotes. EXPECT is used because ASSERT returns without a value
    // and cannot stand in a function that returns one.
    Simulation s(SubjectChoice{true, 3});
    EXPECT_FALSE(s.orderFluids(std::vector<FluidVolume>{{10, 500.0}, {1, 1000.0}}, 6.0));
    EXPECT_FALSE(s.run({3, 15, 1}, nullptr));
    s.store();
    EXPECT_FALSE(s.run({30, 5, 1}, nullptr));
    EXPECT_TRUE(s.alive());
    return s;
}

// Every state a real run reaches loads, and loads as itself.
TEST(SavedSimulation, EveryStateARunReachesLoadsAsItself) {
    struct Case {
        const char* what;
        std::function<Simulation()> make;
    };
    const Case cases[] = {
        {"the normal subject", [] { return Simulation(SubjectChoice{}); }},
        {"the steady subject, a day on",
         [] {
             Simulation s(SubjectChoice{false, 0});
             EXPECT_FALSE(s.run({24, 60, 1}, nullptr));  // flattens the daily pattern
             return s;
         }},
        {"preset 1",
         [] {
             return Simulation(SubjectChoice{true, 1});
         }},
        {"preset 2",
         [] {
             return Simulation(SubjectChoice{true, 2});
         }},
        {"preset 3",
         [] {
             return Simulation(SubjectChoice{true, 3});
         }},
        {"preset 4",
         [] {
             return Simulation(SubjectChoice{true, 4});
         }},
        {"an order and a store", busyPatient},
        {"a death",
         [] {
             Simulation s(SubjectChoice{true, 2});
             EXPECT_FALSE(s.setVariable(kContractilityFactor, 0.0));
             EXPECT_FALSE(s.run({24, 60, 1}, nullptr));
             EXPECT_FALSE(s.alive());
             return s;
         }},
        // The model's own NaN: no arterial resistance fills the state with it within the hour;
        // the death check cannot see it, so the patient run on after that death lives.
        {"the model's own NaN",
         [] {
             Simulation s(SubjectChoice{});
             EXPECT_FALSE(s.setVariable(kArterialResistanceFactor, 0.0));
             EXPECT_FALSE(s.run({1, 60, 1}, nullptr));
             EXPECT_FALSE(s.alive());
             EXPECT_FALSE(s.run({1, 60, 1}, nullptr));
             EXPECT_TRUE(s.alive());
             EXPECT_TRUE(std::isnan(s.state().V(kMeanArterialPressure)));
             return s;
         }},
        {"the extreme values a change allows",
         [] {
             Simulation s(SubjectChoice{});
             // The highest values go into the stored state and the lowest into the current one, so
             // one patient tests both ends of every range in both places. The limits used for
             // loading must include the bounds themselves.
             for (int code = 1; code <= kVariableCount; ++code)
                 EXPECT_FALSE(s.setVariable(code, variableInfo(code).limits.highest)) << code;
             s.store();
             for (int code = 1; code <= kVariableCount; ++code)
                 EXPECT_FALSE(s.setVariable(code, variableInfo(code).limits.lowest)) << code;
             return s;
         }},
        {"a clock minute changed below zero",
         [] {
             Simulation s(SubjectChoice{});
             // The hour run adds 60 minutes to -100, which leaves the clock below zero when it is
             // saved. Loading must therefore accept negative minutes down to the lowest that a
             // change allows; -101 is refused further down.
             EXPECT_FALSE(s.setVariable(kClockMinutes, -100.0));
             EXPECT_FALSE(s.run({1, 5, 1}, nullptr));
             EXPECT_LT(s.clock().minute, 0);
             return s;
         }},
    };
    for (const Case& c : cases) {
        const Bytes bytes = c.make().save();
        EXPECT_EQ(bytes.size(), kSavedSize) << c.what;
        const LoadedSimulation loaded = loadSimulation(bytes);
        ASSERT_TRUE(loaded.simulation) << c.what << ": " << loaded.refusal.reason;
        EXPECT_FALSE(loaded.refusal) << c.what;
        // Bytes are compared rather than states because a NaN is not equal to itself, so the
        // patient full of them would fail a comparison of values although nothing was lost.
        EXPECT_EQ(loaded.simulation->save(), bytes) << c.what;
    }
}

TEST(SavedSimulation, TheChecksumIsTheCommonCrc32) {
    const std::string text = "123456789";
    // This is the published check value of CRC-32 for these nine digits. It ties the function to
    // the standard, where a round trip would only show that writing and reading agree with each
    // other.
    EXPECT_EQ(savedBytesChecksum({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}),
              0xCBF43926u);
}

// Each field a run cannot leave as the bytes hold it, refused with what is wrong (the checksum
// made to fit, so that the value itself is judged).
TEST(SavedSimulation, AValueNoRunReachesIsRefusedByName) {
    // One good patient serves every case, and each case changes a single field in its own copy, so
    // the reason found can come only from that field. The patient is alive, which is why a cause
    // count of 1 contradicts its status.
    const Bytes good = busyPatient().save();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::function<void(Bytes&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {[&](Bytes& b) { putFloat(b, variableAt(kStateAt, kContractilityFactor), nan); },
         "V4 must be a number between 0 and 1000, not nan"},
        {[&](Bytes& b) { putFloat(b, variableAt(kStateAt, kIterationInterval), -inf); },
         "V81 must be a number between -100 and 16000, not -inf"},
        {[](Bytes& b) { putFloat(b, variableAt(kStateAt, kContractilityFactor), 1000.5f); },
         "V4 must be a number between 0 and 1000, not 1000.5"},
        // The reference value 24000 of V24 lies outside its change limits; other values do not.
        {[](Bytes& b) { putFloat(b, variableAt(kStateAt, kMaximumOralIntake), 20000.0f); },
         "V24 must be a number between 0 and 16000, not 20000"},
        {[](Bytes& b) { putFloat(b, variableAt(kStateAt, kOrderPeriod), 16001.0f); },
         "V113 must be a number between -100 and 16000, not 16001"},
        {[](Bytes& b) { putFloat(b, variableAt(kStateAt, kIterationInterval), -101.0f); },
         "V81 must be a number between -100 and 16000, not -101"},
        {[&](Bytes& b) { putFloat(b, variableAt(kStoredStateAt, kSpare99), inf); },
         "in the stored state, V99 must be a number between -100 and 16000, not inf"},
        {[](Bytes& b) { putFloat(b, variableAt(kStoredStateAt, kDietSodium), -1.0f); },
         "in the stored state, V1 must be a number between 0 and 2000, not -1"},
        {[](Bytes& b) { putFloat(b, variableAt(kReferencesAt, kDietSodium), 141.0f); },
         "its reference states are not the model's"},
        {[](Bytes& b) { putFloat(b, kPatternAt, 0.5f); },
         "its daily pattern is neither the normal one nor the flat one"},
        {[](Bytes& b) { putWord(b, kSettingsAt, 0, 2); }, "the clock reads day 0, hour "},
        {[](Bytes& b) { putWord(b, kSettingsAt + 2, 24, 2); }, "hour 24"},
        {[](Bytes& b) { putWord(b, kSettingsAt + 4, 60, 2); }, "minute 60"},
        {[](Bytes& b) { putWord(b, kStoredSettingsAt + 4, 0xff9b, 2); },  // -101
         "in the stored state, the clock reads day 1, hour 9, minute -101"},
        {[](Bytes& b) { putWord(b, kSettingsAt + 6, 4, 2); }, "the print code is 4"},
        {[](Bytes& b) { putWord(b, kSettingsAt + 10, 1, 2); }, "the preset history is 1"},
        {[](Bytes& b) { putWord(b, kSettingsAt + 12, 5, 2); }, "the display mode is 5"},
        {[](Bytes& b) { putWord(b, kSettingsAt + 14, 121, 2); },
         "a selected variable's code is 121"},
        {[](Bytes& b) { putWord(b, kSettingsAt + 34, 2, 2); }, "the new-day mark is 2"},
        {[](Bytes& b) { b[kSettingsAt + 30] = 2; }, "a yes-or-no field holds neither 0 nor 1"},
        {[](Bytes& b) { b[kControlAt + 3] = 0x80; }, "a yes-or-no field holds neither 0 nor 1"},
        {[](Bytes& b) { putWord(b, kStatusAt, 3, 2); }, "its status is 3"},
        {[](Bytes& b) { b[kCauseCountAt] = 1; }, "it lists 1 causes of death for a living patient"},
        {[](Bytes& b) { b[kCauseCountAt + 1] = 11; }, "a cause of death is 11"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.change(bytes);
        reseal(bytes);
        const LoadedSimulation loaded = loadSimulation(bytes);
        EXPECT_FALSE(loaded.simulation) << c.reason;
        EXPECT_NE(loaded.refusal.reason.find(c.reason), std::string::npos)
            << loaded.refusal.reason << "\n  wanted: " << c.reason;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with these words.
        EXPECT_EQ(loaded.refusal.reason.rfind("the saved patient is damaged: ", 0), 0u)
            << loaded.refusal.reason;
        // This way of loading gives an empty result without a reason. It must refuse exactly what
        // loadSimulation refuses.
        EXPECT_FALSE(Simulation::load(bytes)) << c.reason;
    }
}

TEST(SavedSimulation, BytesThatAreNotAWholeSavedSimulationAreRefused) {
    const Bytes good = busyPatient().save();
    auto changed = [&good](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    Bytes longer = good;
    longer.push_back(0);
    // With the checksum made to fit, the length itself is judged. The same shortening without it
    // appears among the cases as well and is refused for its checksum instead.
    reseal(longer);
    Bytes shorter(good.begin(), good.end() - 1);
    reseal(shorter);
    struct Case {
        Bytes bytes;
        const char* reason;
    };
    // The order of the checks shows in the reasons: a wrong format number is reported although the
    // checksum no longer fits either. Five bytes are too few for the header of six, so they are
    // not recognised at all, while nine have a header but no room for the rest. Flipping the
    // lowest bit of the last byte makes it differ whatever it was.
    const Case cases[] = {
        {{}, "these bytes are not a saved hydral patient"},
        {{'H', 'Y', 'D', 'S', 2}, "these bytes are not a saved hydral patient"},
        {changed(0, 'X'), "these bytes are not a saved hydral patient"},
        {changed(4, 3), "of format 3, which this version cannot read"},
        {{'H', 'Y', 'D', 'S', 2, 0, 1, 2, 3}, "its bytes end early"},
        {changed(kStatusAt, 2), "its checksum does not match its bytes"},
        {changed(good.size() - 1, good.back() ^ 1u), "its checksum does not match its bytes"},
        {{good.begin(), good.end() - 1}, "its checksum does not match its bytes"},
        {longer, "it has bytes after its end"},
        {shorter, "its bytes end early"},
    };
    for (const Case& c : cases) {
        const LoadedSimulation loaded = loadSimulation(c.bytes);
        EXPECT_FALSE(loaded.simulation) << c.reason;
        EXPECT_NE(loaded.refusal.reason.find(c.reason), std::string::npos)
            << loaded.refusal.reason << "\n  wanted: " << c.reason;
        EXPECT_FALSE(Simulation::load(c.bytes)) << c.reason;
    }
}

// Bytes of the first format (no checksum, the same fields) still load, judged alike.
TEST(SavedSimulation, TheFormatWithoutChecksumStillLoads) {
    const Bytes good = busyPatient().save();
    Bytes first(good.begin(), good.end() - 4);
    // Byte 4 is the low byte of the format number. The loaded patient saves in the current format,
    // so it must give back the original bytes with their checksum, not the shorter ones.
    first[4] = 1;
    const LoadedSimulation loaded = loadSimulation(first);
    ASSERT_TRUE(loaded.simulation) << loaded.refusal.reason;
    EXPECT_EQ(loaded.simulation->save(), good);

    // No reseal() here, as this format has nothing to make fit: the value is judged directly.
    putFloat(first, variableAt(kStateAt, kDietSodium), std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(loadSimulation(first).refusal.reason.find("V1 must be"), std::string::npos);
    // The NaN is still in place, yet the extra byte is what gets reported, so the length is
    // settled before the values are judged.
    first.push_back(0);
    EXPECT_NE(loadSimulation(first).refusal.reason.find("bytes after its end"), std::string::npos);
}

}  // namespace
}  // namespace hydral
