/*
 * Wraps showInspectionPages in a callable that holds the screen by reference.
 */
#include "dialogue/tables_menu.h"

namespace hydral {

InspectionPages inspectionHook(InspectionScreen& screen) {
    return [&screen](InspectionPage page) { return showInspectionPages(screen, page); };
}

}  // namespace hydral
