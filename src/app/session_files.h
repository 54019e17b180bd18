#pragma once
// The files a session keeps as it goes: --session (its keys) and --results (its timeline). Both
// are opened at start-up, before anything runs, so one that cannot be written stops the program
// there; a write that fails later (a full disk) is said once and the session goes on.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/append_file.h"
#include "platform/key_script.h"
#include "platform/text_store.h"

namespace hydral {

// Lines for the error output while the program runs. Where the terminal display draws on the
// terminal they would go to, they are held until the display has given the terminal back, so
// they neither garble its screen nor are wiped by it.
class Notices {
  public:
    Notices(std::ostream& err, bool held) : err_(err), held_(held) {}
    void say(const std::string& line);
    // The display is closed: what was held is written.
    void release();

  private:
    std::ostream& err_;
    bool held_;
    std::string kept_;
};

// A file kept as the session goes. Its first failed write is said once; it writes nothing after.
class KeptFile final : public TextStore {
  public:
    explicit KeptFile(Notices& notices) : notices_(notices) {}
    bool open(const std::string& path, AppendFile::Start start, const std::string& what,
              std::string& error) {
        return file_.open(path, start, what, error);
    }
    bool append(std::string_view text) override;
    bool truncate(std::size_t size) override;
    bool failed() const { return failed_; }

  private:
    bool refuse();

    Notices& notices_;
    AppendFile file_;
    bool failed_ = false;
};

// The keys kept in a session file: none when there is no file yet, or when it is not a plain file
// (a device, a pipe: written to only). On failure, error is the
// message --keys gives for a script that cannot be read or is not a key script.
bool readSessionKeys(const std::string& path, std::vector<ScriptKey>& kept, std::size_t& size,
                     std::string& error);

// The line that says a session file does not replay from the key kept there. atStop: the program
// reached Stop with that key unread (else the key is an interrupt, which no session records).
std::string misfitMessage(const std::string& path, const ScriptKey& key, bool atStop);

}  // namespace hydral
