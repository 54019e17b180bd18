/*
 * Checks the conversions between a web page and the program that need no browser to run. A browser
 * key name with its modifiers becomes an optional key input, and that input in turn travels as a
 * single number and is rebuilt from it. Separately, the viewport calculation places the picture
 * within the available area. The tables hold one situation per row, and its text is printed when
 * that row fails.
 */
#include "platform/canvas_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hydral {
namespace {

using namespace browser_modifier;

TEST(CanvasKeys, BrowserKeysBecomeThePcKeys) {
    struct KeyCase {
        const char* what;
        std::string key;
        unsigned modifiers;
        // An empty value means that the program has no such key, as opposed to a key with code 0.
        std::optional<KeyInput> expected;
    };
    // AltGr is reported as ctrl and alt together, so that pair must yield the character, while
    // ctrl alone with a digit gives nothing. Shifted function keys count on from their own F1: 84
    // for shift makes F2 85, and 104 for alt makes F3 106. Ctrl letters are recognised in either
    // case, since holding shift turns "v" into "V".
    const KeyCase cases[] = {
        {"a letter", "a", 0, characterKey('a')},
        {"a shifted letter", "A", kShift, characterKey('A')},
        {"a decimal point", ".", 0, characterKey('.')},
        {"a blank", " ", 0, characterKey(' ')},
        {"AltGr gives its character", "@", kCtrl | kAlt, characterKey('@')},
        {"non-ASCII is nothing", "\xc3\xa9", 0, std::nullopt},
        {"enter", "Enter", 0, characterKey(charcode::kEnter)},
        {"backspace", "Backspace", 0, characterKey(charcode::kBackspace)},
        {"tab", "Tab", 0, characterKey(charcode::kTab)},
        {"escape", "Escape", 0, characterKey(charcode::kEscape)},
        {"up", "ArrowUp", 0, extendedKey(scan::kUp)},
        {"left", "ArrowLeft", 0, extendedKey(scan::kLeft)},
        {"home", "Home", 0, extendedKey(scan::kHome)},
        {"page down", "PageDown", 0, extendedKey(scan::kPageDown)},
        {"insert", "Insert", 0, extendedKey(scan::kInsert)},
        {"delete", "Delete", 0, extendedKey(scan::kDelete)},
        {"F1", "F1", 0, extendedKey(scan::kF1)},
        {"F10", "F10", 0, extendedKey(scan::kF10)},
        {"ctrl+F1", "F1", kCtrl, extendedKey(scan::kCtrlF1)},
        {"shift+F2", "F2", kShift, extendedKey(85)},
        {"alt+F3", "F3", kAlt, extendedKey(106)},
        {"F11 is nothing", "F11", 0, std::nullopt},
        {"F0 is nothing", "F0", 0, std::nullopt},
        {"ctrl+R", "r", kCtrl, characterKey(charcode::kCtrlR)},
        {"ctrl+shift+V", "V", kCtrl | kShift, characterKey(charcode::kCtrlV)},
        {"ctrl+X", "x", kCtrl, characterKey(charcode::kCtrlX)},
        {"ctrl+C", "c", kCtrl, interruptInput()},
        {"ctrl+break", "Cancel", kCtrl, interruptInput()},
        {"ctrl+pause", "Pause", kCtrl, interruptInput()},
        {"pause alone is nothing", "Pause", 0, std::nullopt},
        {"ctrl+digit is nothing", "1", kCtrl, std::nullopt},
        {"command keys stay the browser's", "c", kMeta, std::nullopt},
        {"a modifier alone is nothing", "Shift", kShift, std::nullopt},
        {"soft keyboards' unknown key is nothing", "Unidentified", 0, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(keyFromBrowserKey(c.key, c.modifiers), c.expected) << c.what;
    }
}

// Crisp whole multiples where they fill the window nearly as well; otherwise the picture fills it.
TEST(CanvasViewport, WholeMultiplesWhereTheyFillMostOfTheAreaElseTheLargestFit) {
    struct ViewCase {
        const char* what;
        int frameWidth, frameHeight, outputWidth, outputHeight;
        Viewport expected;
    };
    // Twice 640x480 in 1400x1000 leaves 120 and 40 pixels, halved to offsets 60 and 20. In 870x756
    // a single size would fill only 74 % of the width, so the picture is scaled to 870x652, with
    // 652.5 rounded down, and starts at (756 - 652) / 2 = 52. Frames of 350 lines are still shown
    // at 4:3: height 877 gives width 1169. An area of zero yields an empty viewport.
    const ViewCase cases[] = {
        {"twice fits and fills most", 640, 480, 1400, 1000, {60, 20, 1280, 960}},
        {"an exact fit", 640, 480, 1280, 960, {0, 0, 1280, 960}},
        {"once leaves too much", 640, 480, 870, 756, {0, 52, 870, 652}},
        {"a phone's width", 640, 480, 1170, 900, {0, 11, 1170, 877}},
        {"350 lines shown at 4:3", 640, 350, 1170, 877, {0, 0, 1169, 877}},
        {"three times fills 86 %", 640, 480, 2240, 1680, {160, 120, 1920, 1440}},
        {"smaller than the frame", 640, 480, 320, 480, {0, 120, 320, 240}},
        {"no area", 640, 480, 0, 0, {}},
    };
    for (const ViewCase& c : cases) {
        EXPECT_EQ(pageViewport(c.frameWidth, c.frameHeight, c.outputWidth, c.outputHeight),
                  c.expected)
            << c.what;
    }
}

// The page passes keys on as single numbers: every key of the program survives the trip.
TEST(CanvasKeys, KeyCodesCarryEveryKeyAndTheInterrupt) {
    // The pair 255, 255 is the largest a key event can hold; it must not collide with the numbers
    // reserved for the interrupt or for no key.
    for (const KeyInput& input : {characterKey('a'), characterKey(charcode::kEnter),
                                  extendedKey(scan::kPageUp), extendedKey(scan::kCtrlF1),
                                  KeyInput{InputKind::Key, KeyEvent{255, 255}}, interruptInput()}) {
        EXPECT_EQ(keyInputOf(keyCodeOf(input)), input);
    }
    // No input has its own number too, so the receiver can tell an empty answer from a key in both
    // directions.
    EXPECT_EQ(keyCodeOf(noInput()), kNoKeyCode);
    EXPECT_EQ(keyInputOf(kNoKeyCode), noInput());
    EXPECT_EQ(keyCodeOf(interruptInput()), kInterruptKeyCode);
}

}  // namespace
}  // namespace hydral
