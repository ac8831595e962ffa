// The checks of the settings: the classic ones first, then the options that
// cannot be combined, the control file and the execution options, each with
// its one line; the thread count and the burn-in in one place each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CommandLine.h"
#include "settings/Settings.h"

namespace {

// The words are taken by value, so inserting the program name does not touch the caller's list. No
// trailing null is pushed, and argc counts only the words. A failed parse is reported but the
// record is still returned, and presets are not applied.
Settings Parsed(std::vector<std::string> words) {
    words.insert(words.begin(), "./Tessalune");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    Settings settings;
    SetDefaultSettings(&settings);
    CString error;
    EXPECT_TRUE(ParseCommandLine(&settings, static_cast<int>(argv.size()), argv.data(), &error))
        << error.CStr();
    return settings;
}

// Every control file is reported unreadable, with a reason that CheckSettings puts after the
// option and file name: "Option --control: c.fa cannot be read".
bool Unreadable(const Settings&, std::string* why) {
    *why = "cannot be read";
    return false;
}

}  // namespace

// CheckSettings stops at the first failing check. Each case contains its own fault and may also
// contain faults that come later, while those that come earlier are absent. The last case shows
// that the classic checks run before the combination checks and set fault.classic.
TEST(Settings, ChecksInTheirOrder) {
    struct Case {
        std::vector<std::string> words;
        bool classic;
        const char* message;  // nullptr: every check passes
    };
    const std::vector<Case> cases = {
        {{"-i", "x.fa", "--accurate", "--local-bg", "5", "--chains", "2"}, false, nullptr},
        {{"-i", "x.fa", "--seq-bg", "--local-bg", "5", "-b", "bg"},
         false,
         "Option --seq-bg cannot be combined with --local-bg or a background file (-b)"},
        {{"-i", "x.fa", "-b", "bg", "--local-bg", "5"},
         false,
         "Option --local-bg cannot be combined with a background file (-b)"},
        {{"-i", "x.fa", "-M", "m", "--word-start", "--stop-after-iteration", "3"},
         false,
         "Option --word-start cannot be combined with a matrix file (-M)"},
        {{"-i", "x.fa", "--control", "c.fa", "--stop-after-iteration", "3"},
         false,
         "Option --control: c.fa cannot be read"},
        {{"-i", "x.fa", "--stop-after-iteration", "3", "--chains", "2"},
         false,
         "Option --stop-after-iteration needs --checkpoint"},
        {{"-i", "x.fa", "--checkpoint", "ck", "--chains", "2"},
         false,
         "Option --checkpoint cannot be combined with --chains"},
        {{"-i", "x.fa", "-K", "0", "--seq-bg", "--local-bg", "5"},
         true,
         "Input number of transcription factors error!"},
    };
    for (const Case& c : cases) {
        SettingsFault fault;
        const bool passed = CheckSettings(Parsed(c.words), Unreadable, &fault);
        // A case passes exactly when it expects no message. Failures are labelled with the third
        // word, the first word after "-i x.fa".
        EXPECT_EQ(passed, c.message == nullptr) << c.words[2];
        if (!c.message) continue;
        EXPECT_EQ(fault.message, c.message) << c.words[2];
        EXPECT_EQ(fault.classic, c.classic) << c.words[2];
    }
}

TEST(Settings, ThreadsAndSeed) {
    ExecutionSettings e;
    // With threads left at its default, RunThreads still gives at least one thread; a thread count
    // that is set is returned as it is. BaseSeed returns the seed when useSeed is on.
    EXPECT_GE(RunThreads(e), 1);
    e.threads = 3;
    EXPECT_EQ(RunThreads(e), 3);
    e.useSeed = 1;
    e.seed = 42;
    EXPECT_EQ(BaseSeed(e), 42u);
}
