#pragma once
// A file as a TextStore: written at its end as the program goes, each piece at once, so whatever
// ends the program (a crash, a killed process) leaves every piece appended before.
//
// A plain file has one writer at a time: it is locked (an advisory lock) for as long as it is
// open, so that two programs never cut one file to sizes each worked out from its own view.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_store.h"

namespace hydral {

class AppendFile final : public TextStore {
  public:
    AppendFile() = default;
    ~AppendFile() override;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file at path for writing at its end, making it when there is none; its text is
    // left as it is. A plain file that another program holds locked is refused. On failure,
    // error is "cannot write WHAT 'PATH': cause" (what names the file for the user: "session
    // file", "results file").
    bool open(const std::string& path, const std::string& what, std::string& error);

    // The file starts again empty (a device or a pipe has nothing to empty).
    bool empty();

    // The program does not start after all: the file is closed, and removed again when open()
    // made it, so a failed start leaves nothing behind.
    void abandon();

    bool append(std::string_view text) override;
    // Never lengthens the file: a file found shorter than size was changed behind the program's
    // back, and is left as it is.
    bool truncate(std::size_t size) override;

    // "cannot write WHAT 'PATH': cause" for the last call that failed.
    const std::string& lastError() const { return lastError_; }

  private:
    bool openOrMake();
    bool lock();
    bool cutTo(std::size_t size);
    void noteFailure(const std::string& cause);
    void noteFailure();
    void close();

    int fd_ = -1;
    bool plain_ = false;  // a plain file, not a device or a pipe
    bool made_ = false;   // open() made the file
    std::size_t size_ = 0;
    std::string what_;
    std::string path_;
    std::string lastError_;
};

}  // namespace hydral
