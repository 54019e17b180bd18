/*
 * Turns one SDL event into zero or more keys appended to the caller's vector, which is never
 * cleared here. Input arrives by two routes: printable characters from text events, and everything
 * else from key presses, which pass through a chain of small translators that each return a key or
 * nothing. A press that yields a printable character must give nothing in the chain, or that
 * character would be entered twice. No state is kept between events, and without the macro the
 * whole unit compiles to nothing.
 */
#ifdef HYDRAL_HAVE_SDL2
#include "platform/window_keys.h"

#include <optional>

namespace hydral {

namespace {

std::optional<KeyInput> functionKey(SDL_Keycode sym, Uint16 modifiers) {
    // SDL numbers F1 to F10 consecutively, so a range test and a subtraction suffice: F3 gives 2 +
    // 1 = 3. F11 and F12 fall outside and give nothing.
    if (sym < SDLK_F1 || sym > SDLK_F10) return std::nullopt;
    return functionKeyInput(static_cast<int>(sym - SDLK_F1) + 1, (modifiers & KMOD_CTRL) != 0,
                            (modifiers & KMOD_ALT) != 0, (modifiers & KMOD_SHIFT) != 0);
}

// Modifiers are not consulted, so Shift+Left or Ctrl+Left gives the same key as plain Left.
std::optional<KeyInput> editingKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_HOME:
            return extendedKey(scan::kHome);
        case SDLK_END:
            return extendedKey(scan::kEnd);
        case SDLK_UP:
            return extendedKey(scan::kUp);
        case SDLK_DOWN:
            return extendedKey(scan::kDown);
        case SDLK_LEFT:
            return extendedKey(scan::kLeft);
        case SDLK_RIGHT:
            return extendedKey(scan::kRight);
        case SDLK_PAGEUP:
            return extendedKey(scan::kPageUp);
        case SDLK_PAGEDOWN:
            return extendedKey(scan::kPageDown);
        case SDLK_INSERT:
            return extendedKey(scan::kInsert);
        case SDLK_DELETE:
            return extendedKey(scan::kDelete);
        default:
            return std::nullopt;
    }
}

// Without Num Lock the keypad is a second set of cursor and editing keys; with it, its digits
// arrive as text input.
std::optional<KeyInput> keypadKey(SDL_Keycode sym, Uint16 modifiers) {
    // Returning a key here with Num Lock on would add a cursor movement to the digit that the text
    // event delivers.
    if (modifiers & KMOD_NUM) return std::nullopt;
    switch (sym) {
        case SDLK_KP_7:
            return extendedKey(scan::kHome);
        case SDLK_KP_8:
            return extendedKey(scan::kUp);
        case SDLK_KP_9:
            return extendedKey(scan::kPageUp);
        case SDLK_KP_4:
            return extendedKey(scan::kLeft);
        case SDLK_KP_6:
            return extendedKey(scan::kRight);
        case SDLK_KP_1:
            return extendedKey(scan::kEnd);
        case SDLK_KP_2:
            return extendedKey(scan::kDown);
        case SDLK_KP_3:
            return extendedKey(scan::kPageDown);
        case SDLK_KP_0:
            return extendedKey(scan::kInsert);
        case SDLK_KP_PERIOD:
            return extendedKey(scan::kDelete);
        default:
            return std::nullopt;
    }
}

// Control with a letter gives the letter's control code, as on a PC (Ctrl+R 18, ...), and
// Control-C is the interrupt. No text input comes for these.
std::optional<KeyInput> controlLetter(SDL_Keycode sym, Uint16 modifiers) {
    // Control with Alt is left out because AltGr is often reported as that pair, and the character
    // it types comes as text.
    if (!(modifiers & KMOD_CTRL) || (modifiers & KMOD_ALT)) return std::nullopt;
    if (sym < SDLK_a || sym > SDLK_z) return std::nullopt;
    // Must precede the general formula, which would turn C into plain character 3.
    if (sym == SDLK_c) return interruptInput();
    // For R, 17 + 1 = 18. Shift makes no difference, since SDL's letter keycodes are the lowercase
    // ones.
    return characterKey(static_cast<std::uint8_t>(sym - SDLK_a + 1));
}

// Ctrl+Break (Control with the Pause key) is the interrupt too, as on a PC.
std::optional<KeyInput> controlBreak(SDL_Keycode sym, Uint16 modifiers) {
    if (sym == SDLK_PAUSE && (modifiers & KMOD_CTRL)) return interruptInput();
    return std::nullopt;
}

// Keypad Enter belongs here rather than in keypadKey, so it works whatever the state of Num Lock.
std::optional<KeyInput> controlKey(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return characterKey(charcode::kEnter);
        case SDLK_BACKSPACE:
            return characterKey(charcode::kBackspace);
        case SDLK_TAB:
            return characterKey(charcode::kTab);
        case SDLK_ESCAPE:
            return characterKey(charcode::kEscape);
        default:
            return std::nullopt;
    }
}

std::optional<KeyInput> keyFromKeyDown(const SDL_KeyboardEvent& press) {
    const SDL_Keycode sym = press.keysym.sym;
    const Uint16 modifiers = press.keysym.mod;
    // The translators accept disjoint sets of keycodes, so at most one answers and their order
    // does not affect the result. A new one that overlaps another would make the order matter.
    if (auto key = controlLetter(sym, modifiers)) return key;
    if (auto key = controlBreak(sym, modifiers)) return key;
    if (auto key = controlKey(sym)) return key;
    if (auto key = functionKey(sym, modifiers)) return key;
    if (auto key = editingKey(sym)) return key;
    return keypadKey(sym, modifiers);
}

void appendText(const char* text, std::vector<KeyInput>& keys) {
    for (const char* at = text; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        // SDL text is UTF-8, where every byte of a non-ASCII character is 128 or more, so such a
        // character is dropped whole: é (195, 169) adds nothing.
        if (byte >= 32 && byte <= 126) keys.push_back(characterKey(byte));
    }
}

}  // namespace

void keysFromWindowEvent(const SDL_Event& event, std::vector<KeyInput>& keys) {
    switch (event.type) {
        case SDL_QUIT:
            keys.push_back(interruptInput());
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) keys.push_back(interruptInput());
            break;
        case SDL_TEXTINPUT:
            appendText(event.text.text, keys);
            break;
        case SDL_KEYDOWN:
            // The repeat flag is not looked at, so a held key appends again with each repeated
            // press.
            if (auto key = keyFromKeyDown(event.key)) keys.push_back(*key);
            break;
        default:
            break;
    }
}

}  // namespace hydral
#endif
