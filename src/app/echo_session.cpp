/*
 * Runs an endless loop that reads a line with the line editor near the bottom of the screen and
 * repeats it higher up. Each turn redraws the invitation and the prompt, edits into a fresh
 * buffer, then echoes the result. The history lives outside the loop and so lasts for the whole
 * session.
 */
#include "app/echo_session.h"

#include "model/run_records.h"
#include "screen/interruption.h"
#include "screen/line_editor.h"
#include "screen/message_lines.h"
#include "screen/record_format.h"
#include "screen/text_screen.h"

namespace hydral {

namespace {

constexpr int kEchoRow = 18;
constexpr int kInvitationRow = 21;
constexpr int kAnswerRow = 23;
constexpr std::int16_t kAnswerLength = 76;
constexpr char kPromptField[] = "->                                      ";

void showInvitation(TextRows& rows, const ColourRoles& colours) {
    rows.openTextWindow(kInvitationRow);
    RecordWriter writer(rows.lines());
    writer.text(kEchoInvitation);
    rows.setTextColour(colours.prompt);
    rows.showLines(1, writer.records());
    rows.setTextColour(colours.foreground);
}

// Clears the row first so that a shorter line leaves no tail of the one before, and writes only
// `length` characters, not the buffer's padding.
void echoLine(TextRows& rows, const ColourRoles& colours, const LineBuffer& line,
              std::int16_t length) {
    rows.clearRows(kEchoRow, kEchoRow);
    rows.setTextCursor(1, kEchoRow);
    rows.setTextColour(colours.help);
    rows.writeText(line.data(), length, true);
    rows.setTextColour(colours.foreground);
}

}  // namespace

void runEchoSession(Kit& kit, const GraphicsStartup& startup, std::function<void()> beforeExit) {
    RunControl control;
    TextScreen screen;
    MessageLines lines;
    LineHistory history;
    TextRows rows(kit, screen, lines, control);
    const ColourRoles& colours = startup.settings.colours;

    rows.initTextScreen();
    // The handler holds its own copy of beforeExit but only a reference to the kit, which must
    // therefore outlive it.
    kit.setInterruptHandler([&kit, beforeExit] {
        beforeExit();
        onInterrupt(kit);
    });
    rows.setTextColour(colours.foreground);
    rows.setBackgroundColour(colours.background);
    rows.openTextWindow(1);
    for (;;) {
        showInvitation(rows, colours);
        rows.setTextCursor(2, kAnswerRow);
        // The count must not exceed the length of kPromptField.
        rows.drawChars(kPromptField, 40);
        rows.setTextCursor(5, kAnswerRow);
        LineBuffer line;
        line.fill(' ');
        LineBuffer saveArea{};
        std::int16_t length = 0;
        std::int16_t position = 1;
        editLine(rows, history, line, kAnswerLength, length, position, saveArea);
        echoLine(rows, colours, line, length);
    }
}

}  // namespace hydral
