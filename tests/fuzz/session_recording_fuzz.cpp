// Saved sessions over arbitrary keys: the input is cut into two sittings' keys (each parsed as a
// key script, every byte that is not one taken as a raw key, extended keys and unnamed controls
// too). The first sitting records into an empty text, the second replays that text (perhaps only
// in part) and records on; each ends by Stop or by an interrupt, and the store may fill up.
// After every sitting the kept text parses, is written as the recording writes keys, and its
// keys are the keys the sittings read, in order: all of them, unless Stop cut its line or the
// store filled up, and then the first of them. The second sitting's replay gives exactly the
// first's kept keys. A third sitting replays the input itself, when it is a script: a kept
// interrupt leaves that text as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_script.h"
#include "platform/session_recording.h"
#include "platform/text_store.h"

namespace {

using hydral::KeyInput;
using hydral::ScriptKey;
using hydral::fuzz::require;

// The kept text in memory; it may hold at most capacity bytes (a disk that fills up), and it
// keeps whole pieces only, as a file does.
struct MemoryStore final : hydral::TextStore {
    std::string text;
    std::size_t capacity = std::string::npos;
    bool refused = false;
    bool append(std::string_view piece) override {
        if (piece.size() > capacity - text.size()) {
            refused = true;
            return false;
        }
        text += piece;
        return true;
    }
    bool truncate(std::size_t size) override {
        if (size > text.size()) return false;
        text.resize(size);
        return true;
    }
};

// Keys of the bytes: the script's keys, and each byte where the script goes wrong as a raw key.
std::vector<KeyInput> keysOf(std::string_view text) {
    std::vector<KeyInput> keys;
    std::size_t from = 0;
    while (from < text.size()) {
        hydral::KeyScriptReader reader(text.substr(from));
        ScriptKey key;
        hydral::KeyScriptError error;
        std::size_t end = 0;
        while (reader.next(key, error)) {
            keys.push_back(key.input);
            end = key.end;
        }
        if (!reader.failed()) break;
        keys.push_back(hydral::fuzz::keyOfByte(static_cast<std::uint8_t>(text[from + end])));
        from += end + 1;
    }
    return keys;
}

std::vector<ScriptKey> parsed(const std::string& text) {
    std::vector<ScriptKey> keys;
    hydral::KeyScriptError error;
    require(hydral::parseKeyScript(text, keys, error), "the kept text parses");
    return keys;
}

// A key as the kept text brings it back.
KeyInput asKept(const KeyInput& key) {
    const std::vector<ScriptKey> keys = parsed(hydral::keyScriptText(key));
    require(keys.size() == 1, "a key is kept as one key");
    return keys.front().input;
}

bool isEnter(const KeyInput& key) {
    return key.kind == hydral::InputKind::Key && key.key.charCode == hydral::charcode::kEnter;
}

struct Sitting {
    bool stop = false;
    std::size_t replayAtMost = std::string::npos;
};

// One sitting over the store's text: the replay (as far as it may go), then the keys typed, each
// read at a key wait or, for some, while the program runs without waiting; every Enter starts a
// line. Adds what the program read, as kept, to read. Whether the replay went to its end.
bool sit(MemoryStore& store, const Sitting& sitting, const std::vector<KeyInput>& typed,
         std::vector<KeyInput>& read) {
    store.refused = false;
    hydral::SessionRecording recording(store.text, &store);
    const std::vector<ScriptKey> kept = parsed(store.text);
    std::size_t replayed = 0;
    recording.lineStarts();
    while (recording.replaying() && replayed < sitting.replayAtMost) {
        recording.keyWait();
        const KeyInput key = recording.nextReplayed();
        require(key == kept[replayed].input, "the replay gives the kept keys in order");
        read.push_back(key);
        ++replayed;
        if (isEnter(key)) recording.lineStarts();
    }
    if (!recording.replaying()) {
        for (const KeyInput& key : typed) {
            if (key.key.scanCode % 3 != 1) recording.keyWait();
            recording.keyRead(key);
            if (key.kind == hydral::InputKind::Key) read.push_back(asKept(key));
            if (isEnter(key)) recording.lineStarts();
        }
    }
    const bool replayedAll = !recording.replaying();
    if (sitting.stop) {
        recording.stopped();
    } else {
        recording.keyWait();
    }
    return replayedAll;
}

// The kept text against everything the sittings read.
void checkKept(const MemoryStore& store, const std::vector<KeyInput>& read, bool whole) {
    const std::vector<ScriptKey> kept = parsed(store.text);
    std::string written;
    for (const ScriptKey& key : kept) written += hydral::keyScriptText(key.input);
    require(written == store.text, "the kept text is written as the recording writes keys");
    require(kept.size() <= read.size(), "no key is kept that was not read");
    for (std::size_t i = 0; i < kept.size(); ++i)
        require(kept[i].input == read[i], "the kept keys are the keys read, in order");
    if (whole) require(kept.size() == read.size(), "every key read is kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hydral::fuzz::ByteReader in(data, size);
    const std::uint8_t flags = in.byte();
    const std::uint8_t capacity = in.byte();
    const std::uint8_t replayAtMost = in.byte();
    const std::size_t split = in.left() == 0 ? 0 : in.byte() % (in.left() + 1);
    const std::string_view rest(reinterpret_cast<const char*>(in.rest()), in.left());
    const std::vector<KeyInput> first = keysOf(rest.substr(0, split));
    const std::vector<KeyInput> second = keysOf(rest.substr(split));

    MemoryStore store;
    if (flags & 4) store.capacity = capacity;
    std::vector<KeyInput> read;
    const Sitting one{(flags & 1) != 0};
    sit(store, one, first, read);
    checkKept(store, read, !one.stop && !store.refused);

    // The second sitting reads again what the first kept, then goes on; ended before its replay
    // was over, it leaves the kept text as it was.
    const std::string before = store.text;
    std::vector<KeyInput> readAgain;
    const Sitting two{(flags & 2) != 0, (flags & 8) ? replayAtMost : std::string::npos};
    if (sit(store, two, second, readAgain)) {
        checkKept(store, readAgain, !two.stop && !store.refused);
    } else {
        require(store.text == before, "a replay ended early leaves the kept text as it was");
    }

    // The input itself as a kept text.
    const std::string script(rest);
    hydral::KeyScriptError error;
    if (hydral::checkKeyScript(script, error)) {
        MemoryStore raw;
        raw.text = script;
        hydral::SessionRecording recording(raw.text, &raw);
        while (recording.replaying()) recording.nextReplayed();
        recording.keyRead(hydral::characterKey('1'));
        recording.keyWait();
        if (recording.misfit() != nullptr)
            require(raw.text == script, "a kept text that does not fit is left as it is");
        require(hydral::checkKeyScript(raw.text, error), "the kept text still parses");
    }
    return 0;
}
