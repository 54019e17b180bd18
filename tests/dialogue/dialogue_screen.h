#pragma once
// A text screen for the dialogue's fixed texts: every screen the user is shown while a key is
// awaited is logged as the screen log writes it, and the colours text was drawn in can be read
// back per row.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "graphics/colour_roles.h"
#include "platform/screen_log.h"
#include "screen/screen_test_support.h"
#include "support/golden.h"

namespace hydral::testing {

// The pen colours of the visible (non-blank) characters in row `row` (1..25).
inline std::set<int> rowPens(const Framebuffer& frame, int row) {
    std::set<int> pens;
    for (int c = 0; c < 80; ++c) {
        const TextCell& cell = frame.cell(c, row - 1);
        if (cell.ch != 0 && cell.ch != ' ') pens.insert(cell.pen);
    }
    return pens;
}

struct DialogueScreen : ScreenFixture {
    ColourRoles colours;  // the dialogue's colours: each role distinct from the others
    std::string log;
    int waits = 0;
    // Pen colours per row (index 1..25) at each wait, in order.
    std::vector<std::vector<std::set<int>>> pensAtWaits;

    DialogueScreen() {
        kit.setKeyWaitObserver([this](const Framebuffer& frame) {
            log += "--- wait " + std::to_string(++waits) + "\n" + screenText(frame);
            std::vector<std::set<int>> pens(26);
            for (int r = 1; r <= 25; ++r) pens[static_cast<std::size_t>(r)] = rowPens(frame, r);
            pensAtWaits.push_back(std::move(pens));
        });
    }

    // Every row holds a marker over all 80 columns, so what a page clears shows in the log.
    void markEveryRow() {
        for (int r = 1; r <= 25; ++r) {
            std::string text = "row " + std::to_string(r) + " ";
            text.resize(80, '.');
            rows.setTextCursor(1, r);
            rows.drawChars(text.c_str(), 80);
        }
    }

    std::set<int> pens(int row) const { return rowPens(kit.frame(), row); }

    // The colour the next text is drawn in: a mark drawn in the last cell of the screen.
    int nextTextColour() {
        rows.setTextCursor(80, 25);
        rows.drawChars("#", 1);
        return kit.frame().cell(79, 24).pen;
    }

    // The waits so far and the screen as it is now.
    std::string transcript() const { return log + "--- now\n" + screenText(kit.frame()); }
};

inline std::filesystem::path goldenPath(std::string_view name) {
    return std::filesystem::path(HYDRAL_TEST_DIR) / "golden" / name;
}

}  // namespace hydral::testing
