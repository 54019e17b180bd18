#pragma once
// The patient's timeline as the runs show it, for a front that keeps or paces it (a results file,
// a chart drawn at a lecture's pace). The dialogue tells; it does not depend on being listened to.
#include "model/run_model.h"
#include "model/run_records.h"

namespace hydral {

class RunListener {
  public:
    virtual ~RunListener() = default;
    // An iteration the run has displayed (after its point is drawn), or the iteration in which the
    // patient died. The patient is in the model's g and mg units.
    virtual void iterationShown(const Patient& patient, PatientStatus status) = 0;
    // A backtrack has put the stored state back: the timeline goes on from this patient (in g and
    // mg), at an earlier time.
    virtual void timelineRestored(const Patient& patient) = 0;
};

}  // namespace hydral
