/*
 * Checks how the bytes a terminal sends become PC keys, in one go and piece by piece. The table
 * tests give a whole string to decodeTerminalKeys and compare the keys in text form. The last test
 * drives one TerminalKeyDecoder through feed, next and finishPending, as a reader would whose
 * input can break off inside a sequence. The decoder keeps its state between those steps, so each
 * one builds on what the step before left behind.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hydral {
namespace {

KeyInput ext(std::uint8_t scanCode) {
    return extendedKey(scanCode);
}
KeyInput chr(char c) {
    return characterKey(static_cast<std::uint8_t>(c));
}

// Both codes go into the text, so a key with the right character but the wrong scan code still
// fails, and a mismatch prints readably. An interrupt has its own mark and shows no codes.
std::string describe(const std::vector<KeyInput>& keys) {
    std::string out;
    for (const KeyInput& k : keys) {
        if (k.kind == InputKind::Interrupt) {
            out += "[int]";
        } else {
            out +=
                "[" + std::to_string(k.key.charCode) + "," + std::to_string(k.key.scanCode) + "]";
        }
    }
    return out;
}

struct SequenceCase {
    const char* what;
    // A std::string and not a char pointer, so that a case can hold a NUL byte.
    std::string bytes;
    std::vector<KeyInput> keys;
};

TEST(TerminalKeys, EscapeSequencesBecomeThePcKeys) {
    // The bare numbers are PC scan codes: F1 to F10 are 59 to 68, and the shifted, Ctrl and Alt
    // sets start at 84, 94 and 104, so Ctrl+F10 is 94 + 9 = 103. The modifier after the semicolon
    // is 2 for Shift, 3 for Alt and 5 for Ctrl. The vt220 numbers skip 16 (F5 is 15, F6 is 17), so
    // no single offset turns them into scan codes.
    const SequenceCase cases[] = {
        {"up", "\x1b[A", {ext(scan::kUp)}},
        {"down", "\x1b[B", {ext(scan::kDown)}},
        {"right", "\x1b[C", {ext(scan::kRight)}},
        {"left", "\x1b[D", {ext(scan::kLeft)}},
        {"up, application mode", "\x1bOA", {ext(scan::kUp)}},
        {"ctrl+left is left", "\x1b[1;5D", {ext(scan::kLeft)}},
        {"home", "\x1b[H", {ext(scan::kHome)}},
        {"home, application mode", "\x1bOH", {ext(scan::kHome)}},
        {"home, vt220", "\x1b[1~", {ext(scan::kHome)}},
        {"home, rxvt", "\x1b[7~", {ext(scan::kHome)}},
        {"end", "\x1b[F", {ext(scan::kEnd)}},
        {"end, vt220", "\x1b[4~", {ext(scan::kEnd)}},
        {"end, rxvt", "\x1b[8~", {ext(scan::kEnd)}},
        {"insert", "\x1b[2~", {ext(scan::kInsert)}},
        {"delete", "\x1b[3~", {ext(scan::kDelete)}},
        {"page up", "\x1b[5~", {ext(scan::kPageUp)}},
        {"page down", "\x1b[6~", {ext(scan::kPageDown)}},
        {"F1..F4, xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        {"F1..F5, vt220",
         "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
         {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        {"F6..F10",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {ext(64), ext(65), ext(66), ext(67), ext(68)}},
        {"F1..F5, linux console", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
        {"ctrl+F1, xterm", "\x1b[1;5P", {ext(scan::kCtrlF1)}},
        {"ctrl+F10, xterm", "\x1b[21;5~", {ext(103)}},
        {"shift+F2", "\x1b[1;2Q", {ext(85)}},
        {"alt+F3", "\x1b[13;3~", {ext(106)}},
        {"ctrl+F1, rxvt", "\x1b[11^", {ext(scan::kCtrlF1)}},
        {"ctrl+F1, old xterm", "\x1bO5P", {ext(scan::kCtrlF1)}},
        {"keypad in application mode", "\x1bOq\x1bOM", {chr('1'), chr('\r')}},
        {"F11 and F12 give nothing", "\x1b[23~\x1b[24~x", {chr('x')}},
        {"mouse report gives nothing", "\x1b[<0;12;5M1", {chr('1')}},
        {"bracketed paste marks give nothing", "\x1b[200~7\x1b[201~", {chr('7')}},
        {"alt+key gives nothing", "\x1bxy", {chr('y')}},
        {"lone escape is the Esc key", "\x1b", {chr('\x1b')}},
        {"escape escape", "\x1b\x1b[A", {chr('\x1b'), ext(scan::kUp)}},
    };
    for (const SequenceCase& c : cases)
        EXPECT_EQ(describe(decodeTerminalKeys(c.bytes)), describe(c.keys)) << c.what;
}

TEST(TerminalKeys, ControlBytesAndText) {
    // Two literals are written with care. "a\0b" needs its explicit length, or it would end at the
    // NUL; "1\x03" and "2" are separate, because a hex escape would take the 2 as another digit.
    // In the broken UTF-8 case \xc3 announces one continuation byte, which x is not, so x must
    // come through as a key.
    const SequenceCase cases[] = {
        {"printable", "12.5", {chr('1'), chr('2'), chr('.'), chr('5')}},
        {"carriage return and line feed are Enter", "\r\n", {chr('\r'), chr('\r')}},
        {"DEL and BS are Backspace",
         std::string("\x7f\x08"),
         {characterKey(charcode::kBackspace), characterKey(charcode::kBackspace)}},
        {"control letters keep their codes",
         "\x12\x16\x18",
         {characterKey(charcode::kCtrlR), characterKey(charcode::kCtrlV),
          characterKey(charcode::kCtrlX)}},
        {"Control-C is the interrupt",
         "1\x03"
         "2",
         {chr('1'), interruptInput(), chr('2')}},
        {"NUL is dropped", std::string("a\0b", 3), {chr('a'), chr('b')}},
        {"non-ASCII characters are skipped whole",
         "\xc3\xa9x\xe2\x82\xacy\xf0\x9f\x98\x80z",
         {chr('x'), chr('y'), chr('z')}},
        {"a broken UTF-8 sequence does not swallow the next key", "\xc3x", {chr('x')}},
    };
    for (const SequenceCase& c : cases)
        EXPECT_EQ(describe(decodeTerminalKeys(c.bytes)), describe(c.keys)) << c.what;
    // The scan bytes of the control keys are the PC's.
    EXPECT_EQ(decodeTerminalKeys("\r")[0].key.scanCode, scan::kEnter);
    // The table builds its expected keys with characterKey, the same helper for both codes, so the
    // scan code is also held against the named constant.
    EXPECT_EQ(decodeTerminalKeys("\x7f")[0].key.scanCode, scan::kBackspace);
}

TEST(TerminalKeys, SequencesSplitAcrossReadsAreJoined) {
    TerminalKeyDecoder decoder;
    KeyInput key;
    decoder.feed("\x1b");
    // A lone ESC may be the Esc key or the start of a sequence. next gives no key yet, and
    // hasPending tells this state from having no input at all.
    EXPECT_TRUE(decoder.hasPending());
    EXPECT_FALSE(decoder.next(key));
    decoder.feed("[");
    decoder.feed("2");
    EXPECT_FALSE(decoder.next(key));
    // This piece ends one sequence and begins another: ESC [ 2 ~ is complete and gives Insert,
    // while ESC [ 1 ; waits for the 5P fed below to become Ctrl+F1.
    decoder.feed("~\x1b[1;");
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, ext(scan::kInsert));
    decoder.feed("5P");
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, ext(scan::kCtrlF1));
    EXPECT_FALSE(decoder.hasPending());

    // No more bytes in time: a lone ESC is Esc, a half sequence is dropped.
    decoder.feed("\x1b");
    // Stands for the pause after which no more bytes are expected; without it the ESC would go on
    // waiting.
    decoder.finishPending();
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, chr('\x1b'));
    decoder.feed("\x1b[1");
    decoder.finishPending();
    EXPECT_FALSE(decoder.next(key));
    // The letter a could serve as the final byte of ESC [ 1, so getting it as a key shows that the
    // half sequence is really gone.
    decoder.feed("a");
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, chr('a'));

    // An endless sequence without its final byte is thrown away rather than held for ever.
    decoder.feed("\x1b[" + std::string(100, '1'));
    // The 102 bytes are dropped without finishPending, so the decoder's own limit ends the wait.
    // The b below could otherwise be taken as the final byte and lost.
    EXPECT_FALSE(decoder.hasPending());
    decoder.feed("b");
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, chr('b'));
}

}  // namespace
}  // namespace hydral
