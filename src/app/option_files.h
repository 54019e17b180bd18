#pragma once
// The files the interactive program's options name, looked at once before any of them is created
// or emptied, so that a start which fails leaves every file as it was.
#include <string>

#include "app/command_line.h"

namespace hydral {

// Whether every output can be written and no two options (--keys, --session, --results,
// --screen-log, --screenshot) name one file. On failure, error is the one line to say.
bool checkOptionFiles(const AppOptions& options, std::string& error);

}  // namespace hydral
