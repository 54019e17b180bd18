#pragma once
// SDL events as the program's keys. Private to the platform layer (and its tests).
#include <SDL.h>

#include <vector>

#include "platform/keys.h"

namespace hydral {

// Appends the keys an event stands for: printable characters from text input, the special and
// editing keys from key presses (printable key presses are left to their text input), and the
// interrupt for Control-C and for closing the window. Other events give nothing.
void keysFromWindowEvent(const SDL_Event& event, std::vector<KeyInput>& keys);

}  // namespace hydral
