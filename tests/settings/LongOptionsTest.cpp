// Long options: applied before the classic parse, never seen by it, echoed in
// place; unknown options, missing and refused values named in one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CommandLine.h"
#include "settings/LongOptions.h"

namespace {

// longError is filled through ParseCommandLine's fifth argument. These tests expect it true for
// long-option failures and false for a classic one.
struct Parsed {
    Settings settings;
    bool ok = false;
    bool longError = false;
    std::string error;
};

Parsed Parse(const std::vector<std::string>& words) {
    std::vector<std::string> argvText = {"./Tessalune"};
    argvText.insert(argvText.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : argvText) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed parsed;
    SetDefaultSettings(&parsed.settings);
    CString error;
    parsed.ok = ParseCommandLine(&parsed.settings, static_cast<int>(argvText.size()), argv.data(),
                                 &error, &parsed.longError);
    parsed.error = error.CStr();
    return parsed;
}

}  // namespace

// --outdir consumes the next word before the classic parse runs, so that word is never read as an
// option. The echo still shows all words in their given order.
TEST(LongOptions, ValueWordsAreNotSeenByTheClassicParse) {
    // "-s" as the value of --outdir names the folder; it does not select -s.
    const Parsed parsed = Parse({"-i", "x.fa", "--outdir", "-s", "-K", "2"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.settings.output.outdir, "-s");
    EXPECT_EQ(parsed.settings.model.independent, 0);
    EXPECT_EQ(parsed.settings.model.motifCount, 2);
    EXPECT_EQ(std::string(parsed.settings.cmdLine.CStr()),
              std::string(kBanner) + "\n./Tessalune -i x.fa --outdir -s -K 2 ");

    // After "=" the rest of the word is the value, with no separate value word.
    const Parsed inlineValue = Parse({"--outdir=res", "-i", "x.fa"});
    ASSERT_TRUE(inlineValue.ok);
    EXPECT_EQ(inlineValue.settings.output.outdir, "res");
}

TEST(LongOptions, FlagsAndHelp) {
    EXPECT_TRUE(Parse({"--help"}).settings.help);
    EXPECT_TRUE(Parse({"-h"}).settings.help);
    EXPECT_FALSE(Parse({"-i", "x.fa", "-h"}).settings.help);  // -h counts only alone
    // --version sets its own field. Without --outdir, outdir stays empty.
    EXPECT_TRUE(Parse({"--version"}).settings.version);
    EXPECT_EQ(Parse({"-i", "x.fa"}).settings.output.outdir, "");
}

TEST(LongOptions, ErrorsNameTheOption) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"-i", "x.fa", "--colour"}, "Unknown option --colour (see --help)"},
        {{"-i", "x.fa", "--"}, "Unknown option -- (see --help)"},
        {{"-i", "x.fa", "--outdir"}, "Option --outdir needs a value (DIR)"},
        {{"--outdir="}, "Option --outdir needs a folder name"},
        {{"--help=yes"}, "Option --help takes no value"},
        {{"--chains", "0"}, "Option --chains needs a whole number from 1 to 1000, not '0'"},
        {{"--chains", "2x"}, "Option --chains needs a whole number from 1 to 1000, not '2x'"},
        {{"-i", "x.fa", "--chains"}, "Option --chains needs a value (N)"},
        {{"--local-bg", "-5"}, "Option --local-bg needs a whole number from 1 to 100000, not '-5'"},
        {{"--site-cost", "x"}, "Option --site-cost needs a number from 0 to 50 (nats), not 'x'"},
        {{"--site-cost", "-1"}, "Option --site-cost needs a number from 0 to 50 (nats), not '-1'"},
        {{"--max-module-length", "0"},
         "Option --max-module-length needs a whole number from 1 to 100000, not '0'"},
        {{"--accurate=1"}, "Option --accurate takes no value"},
        {{"--word-start=yes"}, "Option --word-start takes no value"},
        {{"--mask-repeats=4"}, "Option --mask-repeats takes no value"},
        {{"--fast=yes"}, "Option --fast takes no value"},
        {{"--kernel-path", "avx512"},
         "Option --kernel-path needs scalar, sse2 or avx2, not \"avx512\""},
    };
    // Each case must fail and be marked as a long-option error. Its message names the option and,
    // for a refused value, quotes the word given.
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.message;
        EXPECT_TRUE(parsed.longError) << c.message;
        EXPECT_EQ(parsed.error, c.message);
    }
    // A classic option whose value word would be a long option has no value.
    const Parsed classic = Parse({"-o", "--outdir", "d", "-i", "x.fa"});
    EXPECT_FALSE(classic.ok);
    EXPECT_FALSE(classic.longError);
    EXPECT_EQ(classic.error, "Option -o needs a value!");
}

TEST(LongOptions, UsageHasOneLinePerOption) {
    // Options without help text are hidden from the usage. Every shown option needs a "\t--name"
    // head, and the count of newlines must equal the count of shown options, so each takes exactly
    // one line ending in a newline.
    const std::string usage = LongOptionUsage();
    std::size_t shown = 0;
    for (const LongOption& option : LongOptionTable()) {
        const std::string head = std::string("\t--") + option.name;
        if (!option.help) {  // a hidden testing aid
            EXPECT_EQ(usage.find(head), std::string::npos) << option.name;
            continue;
        }
        EXPECT_NE(usage.find(head), std::string::npos) << option.name;
        ++shown;
    }
    std::size_t lines = 0;
    for (char c : usage) lines += c == '\n';
    EXPECT_EQ(lines, shown);
}

// --accurate: a local background with -s; with modules the word start, a
// site cost of 0.5 and the repeat mask; an explicit --local-bg, --site-cost,
// -b and -M win.
TEST(LongOptions, AccuratePreset) {
    struct Case {
        std::vector<std::string> words;
        int localBg;
        double siteCost;
        bool wordStart;
        bool maskRepeats;
        bool sequenceBackground;
    };
    // An explicit --site-cost wins whether it comes before or after --accurate: "--site-cost 0
    // --accurate" keeps 0. With -s the preset brings only the local background of window 50, and
    // an explicit --local-bg or -b replaces even that.
    const std::vector<Case> cases = {
        {{"-i", "x.fa"}, 0, 0.0, false, false, false},
        {{"-i", "x.fa", "--accurate"}, 0, 0.5, true, true, true},
        {{"-i", "x.fa", "--accurate", "-s"}, 50, 0.0, false, false, false},
        {{"-i", "x.fa", "--accurate", "--site-cost", "1"}, 0, 1.0, true, true, true},
        {{"-i", "x.fa", "--site-cost", "0", "--accurate"}, 0, 0.0, true, true, true},
        {{"-i", "x.fa", "--accurate", "-M", "m.txt"}, 0, 0.5, false, true, true},
        {{"-i", "x.fa", "--accurate", "--local-bg", "40"}, 40, 0.5, true, true, false},
        {{"-i", "x.fa", "--accurate", "-b", "bg.txt"}, 0, 0.5, true, true, false},
        {{"-i", "x.fa", "-s", "--local-bg", "80", "--accurate"}, 80, 0.0, false, false, false},
        {{"-i", "x.fa", "-s", "-b", "bg.txt", "--accurate"}, 0, 0.0, false, false, false},
        {{"-i", "x.fa", "-s", "--seq-bg", "--accurate"}, 0, 0.0, false, false, true},
        {{"-i", "x.fa", "-s", "--mask-repeats", "--accurate"}, 50, 0.0, false, true, false},
    };
    for (const auto& c : cases) {
        Parsed parsed = Parse(c.words);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        // Presets are applied in a separate step after the parse, so the parse alone leaves
        // --accurate's defaults unapplied.
        ApplyPresets(&parsed.settings);
        const ModelSettings& m = parsed.settings.model;
        const bool local = m.background.kind == BackgroundKind::kLocal;
        // The window is read only for a local background; any other kind counts as 0.
        EXPECT_EQ(local ? m.background.window : 0, c.localBg) << c.words.size();
        EXPECT_EQ(m.siteCost, c.siteCost) << c.words.size();
        EXPECT_EQ(m.start.kind == StartKind::kWordStart, c.wordStart) << c.words.size();
        EXPECT_EQ(m.maskRepeats, c.maskRepeats) << c.words.size();
        EXPECT_EQ(m.background.kind == BackgroundKind::kSequence, c.sequenceBackground)
            << c.words.size();
        EXPECT_EQ(m.fast, parsed.settings.accurate) << c.words.size();  // every preset runs --fast
    }
}
