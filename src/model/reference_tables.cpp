/*
 * Selects by exact comparison with 2 and returns a reference into the caller's tables, so writes
 * reach them.
 */
#include "model/reference_tables.h"

namespace hydral {

ModelState& referenceTableInUse(ReferenceTables& tables, float v101) {
    return v101 == kRhythmSuppressed ? tables.steady : tables.diurnal;
}

const ModelState& referenceTableInUse(const ReferenceTables& tables, float v101) {
    return v101 == kRhythmSuppressed ? tables.steady : tables.diurnal;
}

}  // namespace hydral
