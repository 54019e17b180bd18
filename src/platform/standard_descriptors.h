#pragma once
// Descriptors 0, 1 and 2 are standard input, output and error to everything the program calls.
// Started with one of them closed (`>&-`, a service manager, a cron job), the next file the
// program opens would take that number, and the program's own messages would land in it.
namespace hydral {

// Opens each of descriptors 0, 1 and 2 that is closed onto /dev/null, before any file is opened.
// Whether all three are open now.
bool openStandardDescriptors();

}  // namespace hydral
