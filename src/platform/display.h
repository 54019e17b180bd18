#pragma once
// What a display does, and nothing more: present the framebuffer, deliver keys, report an
// interrupt, and give the user back a clean text state. Everything drawn is the kit's business.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/framebuffer.h"
#include "platform/keys.h"

namespace hydral {

// What the screen shows the user, for a display that can say so in words (a window's title, which
// a screen reader announces): the question the program waits for an answer to, the run chart, a
// report, a table. Unnamed until the program first shows one (the title pages).
enum class ScreenKind : std::uint8_t { Unnamed, Question, Chart, Report, Table };

// The kind in one lower-case word; empty for Unnamed.
constexpr std::string_view screenKindName(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::Question:
            return "question";
        case ScreenKind::Chart:
            return "chart";
        case ScreenKind::Report:
            return "report";
        case ScreenKind::Table:
            return "table";
        case ScreenKind::Unnamed:
            break;
    }
    return "";
}

// The normal screen of the terminal that standard output goes to, offered by a display that draws
// on that very terminal: text written to standard output meanwhile (display mode 4's listing)
// would garble the display's screen or be wiped by it, so it is shown here instead, after what
// stands there (as a pager leaves its last page), until the next key brings the program's screen
// back; that key is read as any other.
class NormalScreen {
  public:
    virtual void showOnNormalScreen(std::string_view text) = 0;

  protected:
    ~NormalScreen() = default;
};

class Display {
  public:
    virtual ~Display() = default;

    // Shows the frame. Called by the kit before every key wait and at most about every 16 ms while
    // drawing goes on. The caller owns the framebuffer; it is only read during the call.
    virtual void present(const Framebuffer& frame) = 0;

    // Returns the next key. With wait set, blocks until a key or an interrupt arrives; without it,
    // returns InputKind::None when no key is pending. Never echoes.
    virtual KeyInput readKey(bool wait) = 0;

    // Lets the time pass with nothing to show (a paced run's point held until it is due, a run the
    // user holds): the thread sleeps. A display that shares its thread with the user's events (the
    // page's) hands it to them meanwhile. Keys that come are delivered by readKey afterwards.
    virtual void rest(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

    // Back to a clean text state (window closed, terminal restored, screen blank). Called by the
    // orderly exit, by the interrupt road and by the display's destructor, so it is safe to call
    // again and never throws.
    virtual void close() noexcept = 0;

    // --- what a display on the user's terminal offers (by default, nothing) -------------------
    // The normal screen of standard output's terminal, when the display draws on it; else null.
    virtual NormalScreen* standardOutputScreen() { return nullptr; }
    // Whether lines written to standard error while the display is open would land on its
    // screen; they are then held until it is closed.
    virtual bool coversStandardError() const { return false; }
    // Shows the text cells only, never pixels as characters (for a screen reader or a braille
    // display); a display that shows pixels as pixels ignores it.
    virtual void setTextOnly(bool textOnly) { (void)textOnly; }
    // What the frame shows in pixels, said in words (the run chart after a run): lines for text
    // rows firstRow (1..25) on. A display that shows the pixels has no need of it and ignores it
    // (the default); one that cannot may show the lines over those rows for as long as their text
    // cells stay as they are in frame. Called after the drawing, before the frame's key wait.
    virtual void describe(const Framebuffer& frame, int firstRow,
                          const std::vector<std::string>& lines) {
        (void)frame;
        (void)firstRow;
        (void)lines;
    }
    // What the screen now shows. Called before the first frame that shows a new kind is
    // presented, and only when the kind changes (never during a replay, which is not seen).
    virtual void showing(ScreenKind kind) { (void)kind; }
};

}  // namespace hydral
