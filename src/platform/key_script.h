#pragma once
// Key scripts: keys typed before the keyboard, from a text file. Every character stands for its
// key and a newline is Enter; <Name> names a key (<Enter>, <BS>, <Del>, <Ins>, <Home>, <End>,
// <Left>, <Right>, <Up>, <Down>, <PgUp>, <PgDn>, <F1>..<F10>, <C-F1>, <C-R>, <C-V>, <C-X>, and
// <C-C>, the interrupt); << is a literal <.
#include <deque>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace hydral {

// Where a script went wrong: 1-based line and column (in bytes) and what was found there.
struct KeyScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

// Parses a script into keys. A carriage return followed by a line feed counts as one Enter, so a
// script saved with DOS line ends types what it shows. On error, keys is left unchanged.
bool parseKeyScript(std::string_view text, std::deque<KeyInput>& keys, KeyScriptError& error);

// Reads and parses the script in the file at path ("-": standard input). On failure, error is a
// one-line message naming the file and, for a syntax error, the line and column.
bool readKeyScript(const std::string& path, std::deque<KeyInput>& keys, std::string& error);

}  // namespace hydral
