#pragma once
// Writing a whole file so that readers never see half of it.
#include <string>

namespace hydral {

// Writes text to the file at path. A plain file (or none yet) is replaced whole or not at all:
// the text goes into a new file of our own beside it, which is then renamed over it. What is not
// a plain file (a terminal, a pipe, /dev/null) is written to as it is, since renaming over it
// would put a plain file in its place. A link is followed, so the file it names is replaced and
// the link stays. Whether every byte reached the file.
bool replaceFile(const std::string& path, const std::string& text);

}  // namespace hydral
