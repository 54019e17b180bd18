#include "platform/canvas_display.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/numeric.h"
#include "platform/interrupt.h"
#include "platform/palette.h"
#include "platform/screen_log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace hydral {

namespace {

using namespace browser_modifier;

constexpr auto kBrowserSlice = std::chrono::milliseconds(16);

std::optional<KeyInput> functionKey(std::string_view key, unsigned modifiers) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
    int number = 0;
    for (const char digit : key.substr(1)) {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > 10) return std::nullopt;
    return functionKeyInput(number, (modifiers & kCtrl) != 0, (modifiers & kAlt) != 0,
                            (modifiers & kShift) != 0);
}

struct NamedKey {
    std::string_view name;
    KeyInput input;
};

// The keys the browser names (keypad keys come under the same names, Num Lock deciding which).
constexpr NamedKey kNamedKeys[] = {
    {"Enter", characterKey(charcode::kEnter)}, {"Backspace", characterKey(charcode::kBackspace)},
    {"Tab", characterKey(charcode::kTab)},     {"Escape", characterKey(charcode::kEscape)},
    {"Home", extendedKey(scan::kHome)},        {"End", extendedKey(scan::kEnd)},
    {"ArrowUp", extendedKey(scan::kUp)},       {"ArrowDown", extendedKey(scan::kDown)},
    {"ArrowLeft", extendedKey(scan::kLeft)},   {"ArrowRight", extendedKey(scan::kRight)},
    {"PageUp", extendedKey(scan::kPageUp)},    {"PageDown", extendedKey(scan::kPageDown)},
    {"Insert", extendedKey(scan::kInsert)},    {"Delete", extendedKey(scan::kDelete)},
};

std::optional<KeyInput> namedKey(std::string_view key) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name == key) return named.input;
    }
    return std::nullopt;
}

bool isLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Control with a letter gives the letter's control code, as on a PC, and Control-C is the
// interrupt. With Alt as well it is AltGr on many keyboards: the character is text then.
std::optional<KeyInput> controlLetter(std::string_view key, unsigned modifiers) {
    if (!(modifiers & kCtrl) || (modifiers & kAlt)) return std::nullopt;
    if (key.size() != 1 || !isLetter(key[0])) return std::nullopt;
    const char lower = key[0] >= 'a' ? key[0] : static_cast<char>(key[0] - 'A' + 'a');
    if (lower == 'c') return interruptInput();
    return characterKey(static_cast<std::uint8_t>(lower - 'a' + 1));
}

// Ctrl+Break: the browser calls it "Cancel" (or "Pause" with Control held).
std::optional<KeyInput> controlBreak(std::string_view key, unsigned modifiers) {
    if (key == "Cancel" || (key == "Pause" && (modifiers & kCtrl))) return interruptInput();
    return std::nullopt;
}

std::optional<KeyInput> printableCharacter(std::string_view key, unsigned modifiers) {
    if (key.size() != 1 || ((modifiers & kCtrl) && !(modifiers & kAlt))) return std::nullopt;
    const auto byte = static_cast<unsigned char>(key[0]);
    if (byte < 32 || byte > 126) return std::nullopt;
    return characterKey(byte);
}

}  // namespace

std::optional<KeyInput> keyFromBrowserKey(std::string_view key, unsigned modifiers) {
    if (modifiers & kMeta) return std::nullopt;
    if (auto input = controlLetter(key, modifiers)) return input;
    if (auto input = controlBreak(key, modifiers)) return input;
    if (auto input = printableCharacter(key, modifiers)) return input;
    if (auto input = functionKey(key, modifiers)) return input;
    return namedKey(key);
}

Viewport pageViewport(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
    const Viewport whole = fitViewport(frameWidth, frameHeight, outputWidth, outputHeight);
    const int shownHeight = aspectCorrectedHeight(frameWidth, frameHeight);
    if (frameWidth <= 0 || shownHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return whole;
    const double scale = std::min(static_cast<double>(outputWidth) / frameWidth,
                                  static_cast<double>(outputHeight) / shownHeight);
    Viewport filled;
    filled.width = std::max(1, toInt32(frameWidth * scale));
    filled.height = std::max(1, toInt32(shownHeight * scale));
    if (whole.width >= kWholeMultipleShare * filled.width) return whole;
    filled.x = (outputWidth - filled.width) / 2;
    filled.y = (outputHeight - filled.height) / 2;
    return filled;
}

bool showsTextCursor(const Framebuffer& frame) {
    return std::any_of(frame.cells.begin(), frame.cells.end(),
                       [](const TextCell& cell) { return cell.marked; });
}

int keyCodeOf(const KeyInput& input) {
    switch (input.kind) {
        case InputKind::Key:
            return input.key.charCode * 256 + input.key.scanCode;
        case InputKind::Interrupt:
            return kInterruptKeyCode;
        case InputKind::None:
            break;
    }
    return kNoKeyCode;
}

KeyInput keyInputOf(int code) {
    if (code == kInterruptKeyCode) return interruptInput();
    if (code < 0 || code > 0xFFFF) return noInput();
    return KeyInput{InputKind::Key, KeyEvent{static_cast<std::uint8_t>(code / 256),
                                             static_cast<std::uint8_t>(code % 256)}};
}

#ifdef __EMSCRIPTEN__

namespace {

// The browser's side of each operation is the page's screen object (Module.hydralScreen).
// hydral_page_wait_key, hydral_page_yield and hydral_page_rest return to the browser and resume
// later: they are the build's Asyncify imports.
EM_JS(int, hydral_page_attached, (), { return Module.hydralScreen ? 1 : 0; });
EM_JS(void, hydral_page_paint, (const std::uint8_t* rgba, int width, int height, const char* text),
      {
          Module.hydralScreen.paint(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                                    UTF8ToString(text));
      });
EM_JS(int, hydral_page_next_key, (), { return Module.hydralScreen.nextKey(); });
// readsLine: 1 when the wait is the line editor's, 0 at a pause (which any key ends).
EM_JS(int, hydral_page_wait_key, (int readsLine), {
    return Asyncify.handleSleep(
        function(wakeUp) { Module.hydralScreen.waitKey(wakeUp, readsLine); });
});
EM_JS(void, hydral_page_yield, (),
      { Asyncify.handleSleep(function(wakeUp) { Module.hydralScreen.yieldToBrowser(wakeUp); }); });
EM_JS(void, hydral_page_close, (), { Module.hydralScreen.close(); });
EM_JS(void, hydral_page_rest, (int milliseconds), {
    Asyncify.handleSleep(function(wakeUp) { Module.hydralScreen.rest(wakeUp, milliseconds); });
});
EM_JS(void, hydral_page_describe, (int firstRow, const char* lines),
      { Module.hydralScreen.describe(firstRow, UTF8ToString(lines)); });

}  // namespace

bool canvasDisplayAvailable() {
    return hydral_page_attached() != 0;
}

std::unique_ptr<CanvasDisplay> CanvasDisplay::open(std::string& error) {
    if (!canvasDisplayAvailable()) {
        error = "no page to draw in (the canvas display runs in a web browser)";
        return nullptr;
    }
    auto display = std::unique_ptr<CanvasDisplay>(new CanvasDisplay());
    display->browserHadControl();
    return display;
}

CanvasDisplay::~CanvasDisplay() {
    close();
}

void CanvasDisplay::browserHadControl() {
    browserLastRan_ = std::chrono::steady_clock::now();
}

void CanvasDisplay::present(const Framebuffer& frame) {
    if (closed_ || frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width * frame.height)) {
        return;
    }
    // Each pixel's four bytes (red, green, blue, opaque) written as one word, in memory order.
    std::uint32_t lookup[16];
    for (int index = 0; index < 16; ++index) {
        const Rgb colour = shownColour(static_cast<std::uint8_t>(index), frame.colours);
        const std::uint8_t bytes[4] = {colour.r, colour.g, colour.b, 255};
        std::memcpy(&lookup[index], bytes, sizeof bytes);
    }
    rgba_.resize(frame.pixels.size());
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) rgba_[i] = lookup[frame.pixels[i] & 15];
    hydral_page_paint(reinterpret_cast<const std::uint8_t*>(rgba_.data()), frame.width,
                      frame.height, screenText(frame).c_str());
    textCursorShown_ = showsTextCursor(frame);
    if (std::chrono::steady_clock::now() - browserLastRan_ >= kBrowserSlice) {
        std::fflush(nullptr);
        hydral_page_yield();
        browserHadControl();
    }
}

void CanvasDisplay::rest(std::chrono::milliseconds duration) {
    std::fflush(nullptr);
    hydral_page_rest(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
        duration.count(), 0, std::numeric_limits<int>::max())));
    browserHadControl();
}

KeyInput CanvasDisplay::readKey(bool wait) {
    if (closed_ || interruptRequested()) return interruptInput();
    if (!wait) return keyInputOf(hydral_page_next_key());
    // The Output panel shows what was written before the program stops to wait.
    std::fflush(nullptr);
    const KeyInput input = keyInputOf(hydral_page_wait_key(textCursorShown_ ? 1 : 0));
    browserHadControl();
    return interruptRequested() ? interruptInput() : input;
}

// The lines as one text, each ended by a newline.
void CanvasDisplay::describe(const Framebuffer&, int firstRow,
                             const std::vector<std::string>& lines) {
    if (closed_) return;
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    hydral_page_describe(firstRow, text.c_str());
}

void CanvasDisplay::close() noexcept {
    if (closed_) return;
    closed_ = true;
    hydral_page_close();
}

#else  // a native build has no page to draw in

bool canvasDisplayAvailable() {
    return false;
}

std::unique_ptr<CanvasDisplay> CanvasDisplay::open(std::string& error) {
    error = "this build has no canvas display (it is the web page's)";
    return nullptr;
}

CanvasDisplay::~CanvasDisplay() = default;
void CanvasDisplay::browserHadControl() {}
void CanvasDisplay::present(const Framebuffer&) {}
void CanvasDisplay::rest(std::chrono::milliseconds) {}
KeyInput CanvasDisplay::readKey(bool) {
    return interruptInput();
}
void CanvasDisplay::describe(const Framebuffer&, int, const std::vector<std::string>&) {}
void CanvasDisplay::close() noexcept {}

#endif

}  // namespace hydral

// What the page's script calls. Plain functions of their arguments (or of the interrupt flag), so
// the page may call them while the program waits.
extern "C" {

// The program's key code for a browser key event, kNoKeyCode when it is not one of the program's
// keys (the browser then keeps it).
int hydral_key_code(const char* key, unsigned modifiers) {
    const auto input = hydral::keyFromBrowserKey(key, modifiers);
    return input ? hydral::keyCodeOf(*input) : hydral::kNoKeyCode;
}

// Control-C, or the page's "End session": the interrupt.
void hydral_interrupt() {
    hydral::requestInterrupt();
}

// Where a frame goes in an output area of the given device pixels (pageViewport): x, y, width,
// height into place[0..3].
void hydral_page_viewport(int frameWidth, int frameHeight, int outputWidth, int outputHeight,
                          int* place) {
    const hydral::Viewport view =
        hydral::pageViewport(frameWidth, frameHeight, outputWidth, outputHeight);
    place[0] = view.x;
    place[1] = view.y;
    place[2] = view.width;
    place[3] = view.height;
}
}
