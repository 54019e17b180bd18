/*
 * Wraps an inspection screen, held by reference, as the help pages' callback.
 */
#include "dialogue/tables_menu.h"

namespace hydral {

InspectionPages inspectionHook(InspectionScreen& screen) {
    return [&screen](std::int16_t& code) { showInspectionPages(screen, code); };
}

}  // namespace hydral
