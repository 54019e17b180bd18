#pragma once
// The inspection pages as the help-page operation reaches them: the pages take the help texts
// that lead into them (the choice of the tabulated values, the factor descriptions) from the help
// pages, and are called through the operation's hook for the codes 4 and 23 to 36.
#include "dialogue/help_texts.h"
#include "present/variable_tables.h"

namespace hydral {

// The hook of InfoPages that shows the inspection pages on `screen`, which must outlive it.
InspectionPages inspectionHook(InspectionScreen& screen);

}  // namespace hydral
