#pragma once
// A file as a TextStore: written at its end as the program goes, each piece at once, so whatever
// ends the program (a crash, a killed process) leaves every piece appended before.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_store.h"

namespace hydral {

class AppendFile final : public TextStore {
  public:
    enum class Start {
        Keep,   // the file's text stays, new text goes after it (created when there is none)
        Empty,  // the file is emptied (or created)
    };

    AppendFile() = default;
    ~AppendFile() override;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file at path for writing. On failure, error is "cannot write WHAT 'PATH': cause"
    // (what names the file for the user: "session file", "results file").
    bool open(const std::string& path, Start start, const std::string& what, std::string& error);

    bool append(std::string_view text) override;
    bool truncate(std::size_t size) override;

    // "cannot write WHAT 'PATH': cause" for the last append or truncate that failed.
    const std::string& lastError() const { return lastError_; }

  private:
    void noteFailure();

    int fd_ = -1;
    std::size_t size_ = 0;
    std::string what_;
    std::string path_;
    std::string lastError_;
};

}  // namespace hydral
