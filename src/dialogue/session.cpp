/*
 * Ties the program's long-lived records to the services that work on them, so that all of them use
 * the same patient, series and colours.
 */
#include "dialogue/session.h"

namespace hydral {

// Members are built in the order the struct declares them, not as listed here, so a service must
// be declared after whatever it is built from.
Session::Session(Kit& kitIn, const GraphicsStartup& startup, std::ostream& listingOut)
    : kit(kitIn),
      colours(startup.settings.colours),
      listing(listingOut),
      rows(kit, screen, lines, patient.control),
      inspection{rows, history, colours, patient, inspectionTexts()},
      info{rows, colours, inspectionHook(inspection)},
      world{kit, startup.plotArea, {}},
      answers{rows, history, colours, info},
      tables(TableScreen{rows, colours, patient, series, listing}),
      chart{world, rows, colours, patient, series, frame, scale, &tables},
      changes{answers, info, patient, series, frame, scale},
      snapshots{answers, patient, series, snapshot, runListeners},
      replot{answers, world, patient.settings, series, frame} {}

}  // namespace hydral
