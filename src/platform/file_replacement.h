#pragma once
// Writing a whole file so that readers never see half of it.
#include <string>
#include <string_view>

namespace hydral {

// A file written piece by piece that takes the place of the one at a path only when it is
// finished. A plain file (or none yet) is replaced whole or not at all: the text goes into a new
// file of our own beside it, which finish() renames over it; one not finished (a failure, or the
// object destroyed first) is removed and the old file stays as it was. What is not a plain file
// (a terminal, a pipe, /dev/null) is written to as it is, since renaming over it would put a plain
// file in its place. A link is followed, so the file it names is replaced and the link stays.
class ReplacementFile {
  public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // Each gives false on failure, with the system's reason in error(); after a failure nothing
    // more is written.
    bool open(const std::string& path);
    bool write(std::string_view text);
    bool finish();

    // Why the last call failed: the system's text for the error ("No space left on device").
    const std::string& error() const { return error_; }

  private:
    bool fail(int errorNumber);
    bool fail(const std::string& reason);
    void discard();

    int fd_ = -1;
    std::string target_;   // what finish() renames the partial file to
    std::string partial_;  // empty when writing to the target itself
    std::string error_;
};

// The whole text in one go: whether every byte reached the file.
bool replaceFile(const std::string& path, const std::string& text);

}  // namespace hydral
