#pragma once
// The screen in a web page: the framebuffer painted into a <canvas> one pixel per pixel (the page
// scales it up crisp), keys from the page's keyboard events. The page's script owns the browser's
// side (web/hydral_page.js: the canvas, the key queue, the panel); this display hands it each
// frame and waits on it for keys without leaving the dialogue's own call stack (Asyncify).
//
// Key codes cross between the page and this display as one number: a key is
// charCode * 256 + scanCode, kNoKeyCode means none is pending, kInterruptKeyCode the interrupt.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/window_display.h"

namespace hydral {

inline constexpr int kNoKeyCode = -1;
inline constexpr int kInterruptKeyCode = -2;

// Modifier bits of a browser key event, as the page passes them.
namespace browser_modifier {
inline constexpr unsigned kCtrl = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kShift = 4;
inline constexpr unsigned kMeta = 8;
}  // namespace browser_modifier

// The program's key for a browser key event (KeyboardEvent.key and the modifier bits): printable
// characters, Enter, Backspace, Tab, Escape, the cursor and editing keys, F1..F10 (with Ctrl,
// Alt or Shift their PC variants), Control with a letter its control code, and the interrupt for
// Ctrl+C and Ctrl+Break. Nullopt for everything else, and for any key with Meta (Command), which
// the browser keeps for itself.
std::optional<KeyInput> keyFromBrowserKey(std::string_view key, unsigned modifiers);

int keyCodeOf(const KeyInput& input);
KeyInput keyInputOf(int code);

// Where the page shows a frame in an output area of device pixels: the window display's whole
// multiple (fitViewport) when it fills most of the area, at least kWholeMultipleShare of the
// width of the largest picture that fits; else that largest picture, at a fractional scale. A
// browser window, unlike the window display's, is not sized to the frame, and a picture far
// smaller than the window (a 640-pixel screen at 1.9 times on a phone) helps nobody.
inline constexpr double kWholeMultipleShare = 0.8;
Viewport pageViewport(int frameWidth, int frameHeight, int outputWidth, int outputHeight);

// Whether the frame shows the text cursor's mark in one of its cells. The program shows it only
// while the line editor waits for keys, so at a key wait without it the program is at a pause (a
// title page, "press any key"), where any key only goes on: the page lets a tap go on there.
bool showsTextCursor(const Framebuffer& frame);

// A page is there to draw in: the program runs in a browser whose page script has attached its
// screen. False under Node and in native builds.
bool canvasDisplayAvailable();

class CanvasDisplay final : public Display {
  public:
    // Null, with a one-line message, when no page is there to draw in.
    static std::unique_ptr<CanvasDisplay> open(std::string& error);
    ~CanvasDisplay() override;
    CanvasDisplay(const CanvasDisplay&) = delete;
    CanvasDisplay& operator=(const CanvasDisplay&) = delete;

    // Paints the frame, then, when about 16 ms have passed since the browser last had control,
    // lets the browser show it and handle its events before the program goes on.
    void present(const Framebuffer& frame) override;
    // The browser has its turn for that long (a timer brings the program back), so the page
    // stays responsive while a paced run waits or a run is held.
    void rest(std::chrono::milliseconds duration) override;
    // Keys typed while the program was busy are kept by the page (type-ahead).
    KeyInput readKey(bool wait) override;
    void close() noexcept override;
    // The chart in words goes to the page, which shows it beside the screen and says it once.
    void describe(const Framebuffer& frame, int firstRow,
                  const std::vector<std::string>& lines) override;

  private:
    CanvasDisplay() = default;
    void browserHadControl();

    std::vector<std::uint32_t> rgba_;
    bool textCursorShown_ = false;  // in the frame presented last, which every key wait shows
    std::chrono::steady_clock::time_point browserLastRan_{};
    bool closed_ = false;
};

}  // namespace hydral
