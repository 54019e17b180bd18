#include "platform/session_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_store.h"

namespace hydral {
namespace {

using testing::MemoryStore;

// A session whose kept text is the store's text; the program's reads are played through it as
// the key chain plays them: at each wait the recording is told, then the next key comes from the
// replay or, once that is over, from what the user types.
struct Session {
    explicit Session(const std::string& keptText) : store(keptText), recording(keptText, &store) {}

    // One key wait: the replay's next key while it lasts, else the next of typed (recorded).
    KeyInput wait(std::string& typed) {
        recording.keyWait();
        if (recording.replaying()) return recording.nextReplayed();
        if (typed.empty()) {
            ADD_FAILURE() << "the test types too few keys";
            return characterKey(charcode::kEnter);
        }
        const char c = typed.front();
        typed.erase(0, 1);
        const KeyInput key =
            characterKey(c == '\n' ? charcode::kEnter : static_cast<std::uint8_t>(c));
        recording.keyRead(key);
        return key;
    }
    // One line edit, up to its Enter; what it read.
    std::string line(std::string typed) {
        recording.lineStarts();
        std::string read;
        for (;;) {
            const KeyInput key = wait(typed);
            if (key.key.charCode == charcode::kEnter) return read + '\n';
            read += static_cast<char>(key.key.charCode);
        }
    }

    MemoryStore store;
    SessionRecording recording;
};

TEST(SessionRecording, KeysAreWrittenAtTheNextWaitInTheScriptSyntax) {
    Session s("");
    s.recording.keyWait();
    s.recording.keyRead(characterKey('<'));
    s.recording.keyRead(extendedKey(scan::kPageUp));
    s.recording.keyRead(characterKey(charcode::kEnter));
    s.recording.keyRead(interruptInput());
    EXPECT_EQ(s.store.text, "") << "nothing before the wait";
    s.recording.keyWait();
    EXPECT_EQ(s.store.text, "<<<PgUp>\n") << "an interrupt is never written";
}

TEST(SessionRecording, KeptKeysAreReplayedFirstAndTypedKeysGoAfterThem) {
    Session s("ab\n<F1>");
    EXPECT_EQ(s.line(""), "ab\n");
    EXPECT_TRUE(s.recording.replaying());
    std::string none;
    EXPECT_EQ(s.wait(none).key.scanCode, scan::kF1);
    EXPECT_FALSE(s.recording.replaying());
    EXPECT_EQ(s.line("12\n"), "12\n");
    s.recording.keyWait();
    EXPECT_EQ(s.store.text, "ab\n<F1>12\n");
    EXPECT_EQ(s.recording.misfit(), nullptr);
}

// Stop cuts the kept text back to the start of the line that chose it, wherever that line began.
TEST(SessionRecording, StopDropsTheLineThatChoseIt) {
    struct Case {
        const char* name;
        std::string kept;
        std::vector<std::string> lines;  // typed, one line edit each; the last chooses Stop
        std::string left;
    };
    const Case cases[] = {
        {"typed after the replay", "1\n2\n", {"", "", "3\n", "6\n"}, "1\n2\n3\n"},
        {"begun in the replay", "1\n6", {"", "\n"}, "1\n"},
        {"all in the replay", "1\n6\n", {"", ""}, "1\n"},
        {"a line of type-ahead", "1\n", {"", "2;6\n"}, "1\n"},
        {"the very first line", "", {"6\n"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.kept);
        for (const std::string& typed : c.lines) s.line(typed);
        s.recording.stopped();
        EXPECT_EQ(s.store.text, c.left);
        EXPECT_EQ(s.recording.misfit(), nullptr);
        EXPECT_FALSE(s.recording.failed());
    }
}

TEST(SessionRecording, AKeptKeyThatDoesNotFitEndsTheReplayAndTheTextStaysAsItWas) {
    {
        SCOPED_TRACE("an interrupt");
        Session s("1\n2<C-C>3\n");
        EXPECT_EQ(s.line(""), "1\n");
        EXPECT_EQ(s.line("x\n"), "2x\n");
        ASSERT_NE(s.recording.misfit(), nullptr);
        EXPECT_EQ(s.recording.misfit()->line, 2);
        EXPECT_EQ(s.recording.misfit()->column, 2);
        s.recording.stopped();
        EXPECT_EQ(s.store.text, "1\n2<C-C>3\n");
    }
    {
        SCOPED_TRACE("keys after Stop");
        Session s("1\n6\n4\n");
        s.line("");
        s.line("");
        s.recording.stopped();
        ASSERT_NE(s.recording.misfit(), nullptr);
        EXPECT_EQ(s.recording.misfit()->line, 3);
        EXPECT_EQ(s.recording.misfit()->column, 1);
        EXPECT_EQ(s.store.text, "1\n6\n4\n");
    }
}

TEST(SessionRecording, AWriteRefusedEndsTheRecordingAndKeepsWhatWasWritten) {
    Session s("");
    s.line("1\n");
    s.recording.keyWait();
    s.store.full = true;
    s.line("2\n");
    EXPECT_TRUE(s.recording.failed());
    s.store.full = false;
    s.line("3\n");
    s.recording.stopped();
    EXPECT_EQ(s.store.text, "1\n") << "no key is kept after one that was lost";
}

}  // namespace
}  // namespace hydral
