#pragma once
// Keys as the keyboard event queue reports them: the character byte and the scan byte of a PC
// keyboard. A key whose character byte is 0 (or 224) is an extended key: function, cursor and
// editing keys, identified by the scan byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hydral {

struct KeyEvent {
    std::uint8_t charCode = 0;
    std::uint8_t scanCode = 0;
};

enum class InputKind {
    Key,        // a key was pressed
    None,       // no key pending (only when not waiting)
    Interrupt,  // Ctrl+C, the window closed, or the headless key script ran out
};

struct KeyInput {
    InputKind kind = InputKind::None;
    KeyEvent key{};
};

// Scan codes of the extended keys the program knows.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1..F10 are 104..113

// Scan bytes of the ordinary keys that have no printable character.
inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kLetterR = 19;  // Ctrl+R
inline constexpr std::uint8_t kLetterV = 47;  // Ctrl+V
inline constexpr std::uint8_t kLetterX = 45;  // Ctrl+X
}  // namespace scan

// Character bytes of the control keys the editor knows.
namespace charcode {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlR = 18;
inline constexpr std::uint8_t kCtrlV = 22;
inline constexpr std::uint8_t kCtrlX = 24;
inline constexpr std::uint8_t kEscape = 27;
}  // namespace charcode

// An ordinary key with character byte ch. Printable characters carry scan byte 0 (no one reads
// it); the control keys carry their PC scan bytes.
constexpr KeyInput characterKey(std::uint8_t ch) {
    std::uint8_t scanCode = 0;
    switch (ch) {
        case charcode::kBackspace:
            scanCode = scan::kBackspace;
            break;
        case charcode::kTab:
            scanCode = scan::kTab;
            break;
        case charcode::kEnter:
            scanCode = scan::kEnter;
            break;
        case charcode::kCtrlR:
            scanCode = scan::kLetterR;
            break;
        case charcode::kCtrlV:
            scanCode = scan::kLetterV;
            break;
        case charcode::kCtrlX:
            scanCode = scan::kLetterX;
            break;
        case charcode::kEscape:
            scanCode = scan::kEscape;
            break;
        default:
            break;
    }
    return KeyInput{InputKind::Key, KeyEvent{ch, scanCode}};
}

// An extended key: character byte 0, identified by its scan byte.
constexpr KeyInput extendedKey(std::uint8_t scanCode) {
    return KeyInput{InputKind::Key, KeyEvent{0, scanCode}};
}

// Whether the key is one of the extended keys, told apart by its scan byte.
constexpr bool isExtendedKey(const KeyEvent& event) {
    return event.charCode == 0 || event.charCode == 224;
}

// F1..F10 (number 1..10) as a PC keyboard gives it: with Control, else Alt, else Shift held, the
// scan code of that modified form.
constexpr KeyInput functionKeyInput(int number, bool control, bool alt, bool shift) {
    int first = scan::kF1;
    if (control) {
        first = scan::kCtrlF1;
    } else if (alt) {
        first = scan::kAltF1;
    } else if (shift) {
        first = scan::kShiftF1;
    }
    return extendedKey(static_cast<std::uint8_t>(first + number - 1));
}

constexpr KeyInput interruptInput() {
    return KeyInput{InputKind::Interrupt, KeyEvent{}};
}
constexpr KeyInput noInput() {
    return KeyInput{InputKind::None, KeyEvent{}};
}

constexpr bool operator==(const KeyEvent& a, const KeyEvent& b) {
    return a.charCode == b.charCode && a.scanCode == b.scanCode;
}
constexpr bool operator==(const KeyInput& a, const KeyInput& b) {
    return a.kind == b.kind && a.key == b.key;
}

}  // namespace hydral
