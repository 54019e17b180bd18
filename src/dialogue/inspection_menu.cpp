/*
 * Supplies the three pages of inspection help texts and wraps the page display in a callable.
 */
#include "dialogue/inspection_menu.h"

namespace hydral {

InspectionTexts inspectionHelpTexts() {
    return InspectionTexts{
        kSelectedValuesHelp,
        kSelectedValuesHelpShortLines,
        {factorDescriptionsPage(1), factorDescriptionsPage(2), factorDescriptionsPage(3)}};
}

// The callable holds the screen by reference, so the screen must outlive it.
InspectionPages inspectionHook(InspectionScreen& screen) {
    return [&screen](std::int16_t& code) { showInspectionPages(screen, code); };
}

}  // namespace hydral
