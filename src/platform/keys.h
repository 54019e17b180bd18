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
inline constexpr std::uint8_t kCtrlF1 = 94;
}  // namespace scan

}  // namespace hydral
