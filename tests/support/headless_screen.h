#pragma once
// A text screen over the headless display, started as the program starts it: the display in a
// mode, the text screen measured, white on blue, the 25 rows cleared with the cursor at (1, 1).
// The screen tests, the chart fixture, the fuzz targets and the benchmarks all draw on this one.
#include "graphics/kit.h"
#include "model/run_records.h"
#include "platform/headless_display.h"
#include "platform/key_chain.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral::testing {

inline constexpr int kBackground = 1;  // the dialogue's white on blue
inline constexpr int kForeground = 15;

struct HeadlessScreen {
    HeadlessDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    TextScreen screen;
    MessageLines lines;
    RunControl control;
    TextRows rows{kit, screen, lines, control};

    // mode: the display mode number (0x13 320x200, 0x230 640x350, 0x232 640x480).
    explicit HeadlessScreen(int mode) {
        kit.initDisplay(-mode);
        rows.initTextScreen();
        rows.setTextColour(kForeground);
        rows.setBackgroundColour(kBackground);
        rows.openTextWindow(1);
    }
};

}  // namespace hydral::testing
