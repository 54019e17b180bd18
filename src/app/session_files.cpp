#include "app/session_files.h"

#include <filesystem>
#include <system_error>

namespace hydral {

void Notices::say(const std::string& line) {
    if (held_) {
        kept_ += line + '\n';
        return;
    }
    err_ << line << '\n' << std::flush;
}

void Notices::release() {
    held_ = false;
    err_ << kept_ << std::flush;
    kept_.clear();
}

bool KeptFile::append(std::string_view text) {
    if (failed_) return false;
    return file_.append(text) || refuse();
}

bool KeptFile::truncate(std::size_t size) {
    if (failed_) return false;
    return file_.truncate(size) || refuse();
}

bool KeptFile::refuse() {
    failed_ = true;
    notices_.say(file_.lastError() + " (the session goes on; nothing more is kept in it)");
    return false;
}

bool readSessionKeys(const std::string& path, std::vector<ScriptKey>& kept, std::size_t& size,
                     std::string& error) {
    kept.clear();
    size = 0;
    // No file yet: a new session. What is not a plain file (a device, a pipe) holds no session
    // to replay; it is only written to.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    if (!readKeyScript(path, kept, error)) return false;
    // Every byte of a key script belongs to one of its keys.
    size = kept.empty() ? 0 : kept.back().end;
    return true;
}

std::string misfitMessage(const std::string& path, const ScriptKey& key, bool atStop) {
    return "session file '" + path + "' does not replay from line " + std::to_string(key.line) +
           ", column " + std::to_string(key.column) +
           (atStop ? ": the session had reached Stop before this key"
                   : ": a session never holds an interrupt") +
           "; the file is left as it is and nothing more is kept in it";
}

}  // namespace hydral
