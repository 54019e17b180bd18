#pragma once
// The program's one long-lived state object: every record that lives from start-up to Stop, and
// the services that work on them (text rows, answers, the chart), bound together once.
#include <cstdint>
#include <ostream>
#include <vector>

#include "dialogue/ask_response.h"
#include "dialogue/change_options.h"
#include "dialogue/help_texts.h"
#include "dialogue/replot_dialogue.h"
#include "dialogue/run_listener.h"
#include "dialogue/snapshot.h"
#include "dialogue/tables_menu.h"
#include "graphics/kit.h"
#include "graphics/startup.h"
#include "graphics/world.h"
#include "model/run_model.h"
#include "present/run_chart.h"
#include "present/stored_series.h"
#include "present/tabulated_output.h"
#include "present/variable_tables.h"
#include "screen/line_editor.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral {

// Which subject startSubject builds: the program's first, which also takes the silent snapshot,
// or a later one.
enum class SubjectStart : std::uint8_t { First, Later };

struct Session {
    Session(Kit& kit, const GraphicsStartup& startup, std::ostream& listing);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Kit& kit;
    const ColourRoles colours;
    std::ostream& listing;  // display mode 4 writes the variable listing here
    // Told of every iteration a run shows and of every backtrack (not owned).
    std::vector<RunListener*> runListeners;

    Patient patient{};
    PatientStatus status = PatientStatus::Alive;
    std::int16_t linesSinceOutput = 0;
    std::int16_t iterationsThisRun = 1;
    SubjectStart subjectStartMode = SubjectStart::First;

    TextScreen screen{};
    MessageLines lines{};
    LineHistory history{};
    StoredSeries series{};
    ChartFrame frame{};
    ChartScale scale{};
    Snapshot snapshot{};

    TextRows rows;
    InspectionScreen inspection;
    InfoPages info;
    World world;
    AnswerReader answers;
    TabulatedDisplay tables;
    RunChart chart;
    ChangeRecords changes;
    SnapshotRecords snapshots;
    ReplotDialogue replot;

    float& V(int code) { return patient.state.V(code); }
};

}  // namespace hydral
