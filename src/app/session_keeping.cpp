/*
 * Carries a session's files, and the pace of its runs, from start-up to the end. open() opens the
 * files and reads the kept keys; start() then empties the results and builds the recording, so it
 * has to come before the attachTo() calls that hand these to the key chain and the session. Key
 * waits are passed on to the results table and the pace, and finish() writes what is left and
 * tells whether everything was kept. A failed write is said through Notices and the session
 * carries on.
 */
#include "app/session_keeping.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/quoted_argument.h"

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
    // refuse() returns false, so the caller hears of this failure at once, and failed_ turns later
    // writes away before they reach the file.
    return file_.append(text) || refuse();
}

void KeptFile::empty() {
    if (!failed_ && !file_.empty()) refuse();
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

bool readSessionKeys(const std::string& path, std::string& kept, std::string& error) {
    kept.clear();
    // No file yet: a new session. What is not a plain file (a device, a pipe) holds no session
    // to replay; it is only written to.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    return readKeyScriptText(path, kept, error);
}

std::string misfitMessage(const std::string& path, const ScriptKey& key, bool atStop) {
    return "session file " + quotedArgument(path) + " does not replay from line " +
           std::to_string(key.line) + ", column " + std::to_string(key.column) +
           (atStop ? ": the session had reached Stop before this key"
                   : ": a session never holds an interrupt") +
           "; the file is left as it is and nothing more is kept in it";
}

// A front's request objects can outlive this one, so a session left without finish() must not
// leave them pointing at its table and pace. Clearing them again after finish() changes nothing.
SessionKeeping::~SessionKeeping() {
    if (requests_ != nullptr) requests_->hold(nullptr);
    if (paceRequests_ != nullptr) paceRequests_->attach(nullptr);
}

bool SessionKeeping::open(std::string& error) {
    if (options_.sessionFile && !sessionFile_.open(*options_.sessionFile, "session file", error))
        return false;
    if (options_.resultsFile && !resultsFile_.open(*options_.resultsFile, "results file", error)) {
        abandon();
        return false;
    }
    // Read once the file is this program's alone, so no other writer is halfway through it.
    if (options_.sessionFile && !readSessionKeys(*options_.sessionFile, kept_, error)) {
        abandon();
        return false;
    }
    return true;
}

void SessionKeeping::abandon() {
    sessionFile_.abandon();
    resultsFile_.abandon();
}

void SessionKeeping::start() {
    if (options_.resultsFile) {
        resultsFile_.empty();
        results_.start();  // a write that fails is said once, as any later one
        // A front's requests go ahead of the pace: even a paced run then keeps its rows until
        // asked.
        if (requests_ != nullptr) {
            results_.setWriting(ResultsTable::Writing::WhenAsked);
            results_.keepNumbersIn(&requests_->numbers());
            requests_->hold(&results_);
        } else if (options_.paceSecondsPerDay > 0.0) {
            results_.setWriting(ResultsTable::Writing::EachRow);
        }
    }
    if (options_.sessionFile) recording_.emplace(std::move(kept_), &sessionFile_);
}

void SessionKeeping::attachTo(KeyChain& keys) {
    if (!recording_) return;
    keys.setSessionRecording(&*recording_);
    if (const ScriptKey* misfit = recording_->misfit())
        notices_.say(misfitMessage(*options_.sessionFile, *misfit, false));
}

void SessionKeeping::attachTo(Session& session, Kit& kit) {
    if (options_.resultsFile) session.runListeners.push_back(&results_);
    // With a front the pace exists even at 0, which waits for nothing, so that it can be slowed or
    // held later; attach() applies what was asked beforehand.
    if (options_.paceSecondsPerDay > 0.0 || paceRequests_ != nullptr) {
        pace_.emplace(paceClock_.emplace(kit), options_.paceSecondsPerDay);
        session.runListeners.push_back(&*pace_);
        if (paceRequests_ != nullptr) paceRequests_->attach(&*pace_);
    }
}

void SessionKeeping::keyWait() {
    results_.keyWait();
    if (pace_) pace_->keyWait();
}

bool SessionKeeping::finish(bool stopped) {
    results_.writeKept();
    if (requests_ != nullptr) requests_->hold(nullptr);
    if (paceRequests_ != nullptr) paceRequests_->attach(nullptr);
    if (recording_) {
        // A misfit known by now was already told by attachTo(), so only one that the calls below
        // bring out is said.
        const bool misfitBefore = recording_->misfit() != nullptr;
        if (stopped) recording_->stopped();
        recording_->keyWait();  // what was read since the last wait
        const ScriptKey* misfit = recording_->misfit();
        if (misfit != nullptr && !misfitBefore)
            notices_.say(misfitMessage(*options_.sessionFile, *misfit, true));
        if (misfit != nullptr) return false;
    }
    // Read last, since the writes above can themselves fail.
    return !sessionFile_.failed() && !resultsFile_.failed();
}

}  // namespace hydral
