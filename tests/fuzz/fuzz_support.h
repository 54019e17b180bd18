#pragma once
// What the fuzz targets share: reading choices out of the fuzzer's bytes, turning bytes into
// keys, and a text screen over the headless display started as the program starts it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "graphics/kit.h"
#include "model/run_records.h"
#include "platform/headless_display.h"
#include "platform/keys.h"
#include "screen/message_lines.h"
#include "screen/text_screen.h"

namespace hydral::fuzz {

// What a key wait throws once the keys are used up (the headless display's interrupt), so one
// input ends where the program would end and the next input starts on a fresh screen.
using KeysUsedUp = Interrupted;

// Choices taken from the front of the input; what is left over becomes keys or values.
class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }
    const std::uint8_t* rest() const { return data_ + at_; }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word() {
        const std::uint16_t hi = byte();
        return static_cast<std::uint16_t>(hi << 8 | byte());
    }
    // A whole number in [low, high].
    int inRange(int low, int high) {
        const auto span = static_cast<unsigned>(high - low) + 1u;
        return low + static_cast<int>(word() % span);
    }
    // A float in [low, high]: the value it has (when that lies within), the ends themselves and
    // values next to them more likely than chance would make them.
    float floatIn(float low, float high, float current) {
        const std::uint8_t kind = byte();
        switch (kind % 16) {
            case 4:
                return current >= low && current <= high ? current : low;
            case 0:
                return low;
            case 1:
                return high;
            case 2:
                return 0.0f >= low && 0.0f <= high ? 0.0f : low;
            case 3:
                return std::nextafter(low, high);
            default: {
                const std::uint32_t raw = static_cast<std::uint32_t>(word()) << 16 | word();
                const double unit = raw / 4294967295.0;
                return static_cast<float>(low + (static_cast<double>(high) - low) * unit);
            }
        }
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One byte, one key: a line feed is Enter, bytes up to 127 are ordinary keys (printable or
// control), bytes from 128 are extended keys with the low seven bits as the scan code.
inline KeyInput keyOfByte(std::uint8_t b) {
    if (b == '\n') return characterKey(13);
    if (b < 128) return characterKey(b);
    return extendedKey(static_cast<std::uint8_t>(b & 0x7f));
}

inline std::deque<KeyInput> keysOf(const std::uint8_t* data, std::size_t size) {
    std::deque<KeyInput> keys;
    for (std::size_t i = 0; i < size; ++i) keys.push_back(keyOfByte(data[i]));
    return keys;
}

// A broken promise of the code under test: report it and stop, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}
inline void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// The text screen as the program's start-up leaves it: the display in a mode, the rows measured,
// white on blue, the 25 rows cleared with the cursor at (1, 1).
struct Screen {
    HeadlessDisplay display;
    KeyChain keyChain{display};
    Kit kit{display, keyChain};
    TextScreen screen;
    MessageLines lines;
    RunControl control;
    TextRows rows{kit, screen, lines, control};

    explicit Screen(int mode = 0x13) {
        kit.initDisplay(-mode);
        rows.initTextScreen();
        rows.setTextColour(15);
        rows.setBackgroundColour(1);
        rows.openTextWindow(1);
    }
};

}  // namespace hydral::fuzz
