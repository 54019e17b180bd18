#include "dialogue/session.h"

#include "dialogue/help_texts.h"

namespace hydral {

Session::Session(Kit& kitIn, const GraphicsStartup& startup, std::ostream& listingOut)
    : kit(kitIn),
      colours(startup.settings.colours),
      listing(listingOut),
      rows(kit, screen, lines, patient.control),
      inspection{rows, history, colours, patient, inspectionTexts()},
      info{rows, colours, inspectionHook(inspection)},
      world{kit, startup.plotArea, {}},
      answers{rows,    history,  patient.control,
              colours, response, [this](std::int16_t helpCode) { showHelpPage(helpCode); }},
      tables(TableScreen{rows, colours, patient, series, listing}),
      chart{world, rows, colours, patient, series, frame, scale, &tables},
      changes{answers, info, patient, series, frame, scale},
      snapshots{answers, patient, series, snapshot},
      replot{answers, world, patient.settings, series, frame} {
    response.fill(' ');
}

void Session::showHelpPage(std::int16_t helpCode) {
    std::int16_t code = helpCode;
    showInfoPage(info, code);
    // The inspection pages set the code to 0 when they have drawn over the chart.
    if (code == 0) answers.helpReplacedChart = true;
}

}  // namespace hydral
