#include "model/stored_patient.h"

#include <gtest/gtest.h>

#include "model/clock.h"
#include "model_fixture.h"

namespace hydral {
namespace {

// A subject stored before its settling iteration is kept as that iteration leaves it, so a
// restore never brings back a subject whose next iteration would leave the clock standing; the
// patient itself is left waiting for the iteration.
TEST(StoredPatient, ASubjectAwaitingItsSettlingIsStoredSettled) {
    for (const float rhythm : {testing::kDiurnal, testing::kSteady}) {
        SCOPED_TRACE(rhythm);
        testing::FreshSubject fresh(rhythm);
        const StoredPatient stored = storePatient(fresh.patient);
        EXPECT_EQ(fresh.state().V(kClockMinutes), kSettlingPending);

        fresh.settle();
        EXPECT_EQ(stored.state, fresh.state());
        EXPECT_EQ(stored.settings, fresh.settings());
        // Once settled, a store is a plain copy.
        EXPECT_EQ(storePatient(fresh.patient), stored);
    }
}

TEST(StoredPatient, ARestoreBringsBackTheStoredPatientAndRevivesIt) {
    testing::FreshSubject subject(testing::kDiurnal);
    subject.settle();
    const StoredPatient stored = storePatient(subject.patient);

    subject.state().V(kContractilityFactor) = 0.0f;
    subject.run(24);
    ASSERT_EQ(subject.status, PatientStatus::Died);
    ASSERT_NE(subject.settings(), stored.settings);

    restorePatient(subject.patient, stored, subject.status, subject.linesSinceOutput);
    EXPECT_EQ(subject.status, PatientStatus::Alive);
    EXPECT_EQ(subject.linesSinceOutput, 0);
    EXPECT_EQ(subject.state(), stored.state);
    EXPECT_EQ(subject.settings(), stored.settings);
}

}  // namespace
}  // namespace hydral
