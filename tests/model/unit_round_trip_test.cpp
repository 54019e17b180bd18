// The unit round trip around what is shown: bit for bit the conversions it stands for, decided at
// each end by the unit set as it stands then.
#include "model/unit_round_trip.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/reference_tables.h"

namespace hydral {
namespace {

constexpr float kGramsAndMilligrams = 0.0f;
constexpr float kSi = 1.0f;

TEST(UnitRoundTrip, ConvertsAtEachEndWhenTheSiSetIsChosenThen) {
    using enum UnitDirection;
    struct Case {
        const char* what;
        UnitDirection inside;
        float unitsOnEntry;  // V100
        float unitsOnExit;   // V100 as the stretch leaves it
        bool stay;
        std::vector<UnitDirection> conversions;  // what the stretch must amount to
    };
    const Case cases[] = {
        {"g and mg: nothing to convert", ToSi, kGramsAndMilligrams, kGramsAndMilligrams, false, {}},
        {"SI there and back", ToSi, kSi, kSi, false, {ToSi, ToGramsAndMilligrams}},
        {"stopped in SI", ToSi, kSi, kSi, true, {ToSi}},
        {"a model run inside the SI dialogue",
         ToGramsAndMilligrams,
         kSi,
         kSi,
         false,
         {ToGramsAndMilligrams, ToSi}},
        {"SI typed as V100 inside", ToSi, kGramsAndMilligrams, kSi, false, {ToGramsAndMilligrams}},
        {"g and mg typed as V100 inside", ToSi, kSi, kGramsAndMilligrams, false, {ToSi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Patient patient;
        patient.state = kSteadyReference;
        patient.state.V(kUnitSet) = c.unitsOnEntry;
        Patient expected = patient;
        expected.state.V(kUnitSet) = c.unitsOnExit;
        for (const UnitDirection direction : c.conversions) convertUnits(expected, direction);

        {
            UnitRoundTrip trip(patient, c.inside);
            const bool convertedOnEntry =
                patient.state.V(kBloodUrea) != kSteadyReference.V(kBloodUrea);
            EXPECT_EQ(convertedOnEntry, c.unitsOnEntry == kSi);
            patient.state.V(kUnitSet) = c.unitsOnExit;
            if (c.stay) trip.stay();
        }
        EXPECT_EQ(patient.state, expected.state);
        EXPECT_EQ(patient.references.diurnal, expected.references.diurnal);
        EXPECT_EQ(patient.references.steady, expected.references.steady);
    }
}

}  // namespace
}  // namespace hydral
