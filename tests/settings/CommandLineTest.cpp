// The command line: argument lists against the record they produce, the
// missing-value rule and the three checks in their order.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/CommandLine.h"

namespace {

struct Parsed {
    Settings settings;
    bool ok = false;
    std::string error;
};

// Parses "./Tessalune" followed by the given words.
Parsed Parse(const std::vector<std::string>& words) {
    // argv[0] is the program name, so the words start at argv[1]; the echoed command line repeats
    // this name after the banner.
    std::vector<std::string> argvText = {"./Tessalune"};
    argvText.insert(argvText.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // Each pointer points into a string of argvText, so argvText must not grow or go away while
    // argv is in use. The closing nullptr follows the argv[argc] == nullptr convention and is not
    // counted in argc: {"-K", "2"} gives argc 3.
    for (auto& w : argvText) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed parsed;
    // The record starts from the defaults, so each case's expected record is Defaults() with only
    // that case's changes applied.
    SetDefaultSettings(&parsed.settings);
    CString error;
    parsed.ok =
        ParseCommandLine(&parsed.settings, static_cast<int>(argvText.size()), argv.data(), &error);
    // The error is copied out whether or not the parse failed; the tests read it only to label a
    // failure or to compare a failing parse's message.
    parsed.error = error.CStr();
    return parsed;
}

Settings Defaults() {
    Settings p;
    SetDefaultSettings(&p);
    return p;
}

std::string Text(const CString& s) {
    return s.CStr();
}

// Only kind, window and file are compared; the file-background cases put window 0.
bool SameBackground(const BackgroundChoice& a, const BackgroundChoice& b) {
    return a.kind == b.kind && a.window == b.window && a.file == b.file;
}

// Every field the classic options set.
void ExpectSameRecord(const Settings& got, const Settings& want, const std::string& what) {
    // Each mismatch is labelled with the joined argument list. burnIn is left out here because
    // BurnInFollowsTheIterations checks it on its own.
    const ModelSettings& g = got.model;
    const ModelSettings& w = want.model;
    EXPECT_EQ(g.bothStrands, w.bothStrands) << what;
    EXPECT_EQ(g.independent, w.independent) << what;
    EXPECT_EQ(g.fixModuleLength, w.fixModuleLength) << what;
    EXPECT_EQ(g.sampleParams, w.sampleParams) << what;
    EXPECT_EQ(g.outputBF, w.outputBF) << what;
    EXPECT_TRUE(SameBackground(g.background, w.background)) << what;
    EXPECT_EQ(g.start.kind, w.start.kind) << what;
    EXPECT_EQ(g.start.file, w.start.file) << what;
    EXPECT_EQ(Text(got.input.seqFile), Text(want.input.seqFile)) << what;
    EXPECT_EQ(Text(got.output.outFile), Text(want.output.outFile)) << what;
    EXPECT_EQ(g.maxIter, w.maxIter) << what;
    EXPECT_EQ(g.motifCount, w.motifCount) << what;
    EXPECT_EQ(g.minWidth, w.minWidth) << what;
    EXPECT_EQ(g.maxWidth, w.maxWidth) << what;
    EXPECT_EQ(g.moduleLength, w.moduleLength) << what;
    EXPECT_EQ(got.execution.runCount, want.execution.runCount) << what;
    EXPECT_EQ(g.threshold, w.threshold) << what;
    EXPECT_EQ(got.execution.useSeed, want.execution.useSeed) << what;
    // The seed is compared only when the expected record asks for one; the Defaults test does not
    // pin the seed.
    if (want.execution.useSeed) {
        EXPECT_EQ(got.execution.seed, want.execution.seed) << what;
    }
}

// Every word is followed by a blank, so {"-K", "2"} gives "-K 2 " and an empty list gives "". This
// matches the echoed command line, which also ends in a blank.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += w + " ";
    return text;
}

}  // namespace

TEST(CommandLine, Defaults) {
    const Settings p = Defaults();
    const ModelSettings& m = p.model;
    EXPECT_EQ(m.bothStrands, 1);
    EXPECT_EQ(m.independent, 0);
    EXPECT_EQ(m.fixModuleLength, 1);
    EXPECT_EQ(m.sampleParams, 0);
    EXPECT_EQ(m.outputBF, 0);
    EXPECT_EQ(m.background.kind, BackgroundKind::kMarkov);
    EXPECT_EQ(m.start.kind, StartKind::kRandom);
    EXPECT_EQ(Text(p.input.seqFile), "");
    EXPECT_EQ(Text(p.output.outFile), "Output.txt");
    EXPECT_EQ(m.maxIter, 2000);
    // 1400 is the burn-in for 2000 iterations, the same rule BurnInFollowsTheIterations checks:
    // 2000 gives 1400 as 500 gives 350.
    EXPECT_EQ(m.burnIn, 1400);
    EXPECT_EQ(m.motifCount, 3);
    EXPECT_EQ(m.minWidth, 10);
    EXPECT_EQ(m.maxWidth, 14);
    EXPECT_EQ(m.moduleLength, 200);
    EXPECT_EQ(p.execution.runCount, 1);
    EXPECT_EQ(m.threshold, 0.5);
    EXPECT_EQ(p.execution.useSeed, 0);
}

// Each case pairs an argument list with a change to the defaults. The parse of the list must equal
// the defaults with that change applied, and its echo must repeat the list word for word.
TEST(CommandLine, ArgumentListsGiveTheirRecord) {
    using Change = std::function<void(Settings&)>;
    struct Case {
        std::vector<std::string> words;
        Change change;
    };
    const std::vector<Case> cases = {
        {{}, [](Settings&) {}},
        {{"-i", "seqs.fa"}, [](Settings& p) { p.input.seqFile = "seqs.fa"; }},
        {{"-o", "out.txt"}, [](Settings& p) { p.output.outFile = "out.txt"; }},
        {{"-n", "500"}, [](Settings& p) { p.model.maxIter = 500; }},
        {{"-N", "3"}, [](Settings& p) { p.execution.runCount = 3; }},
        {{"-K", "2"}, [](Settings& p) { p.model.motifCount = 2; }},
        {{"-L", "150"}, [](Settings& p) { p.model.moduleLength = 150; }},
        {{"-w", "8"}, [](Settings& p) { p.model.minWidth = 8; }},
        {{"-W", "20"}, [](Settings& p) { p.model.maxWidth = 20; }},
        {{"-c", "0.75"}, [](Settings& p) { p.model.threshold = 0.75; }},
        {{"-b", "bg.txt"},
         [](Settings& p) {
             // The aggregate order is kind, window, file, the three fields SameBackground
             // compares.
             p.model.background = {BackgroundKind::kFile, 0, "bg.txt"};
         }},
        {{"-M", "pwm.txt"},
         [](Settings& p) {
             p.model.start = {StartKind::kMatrixFile, "pwm.txt"};
         }},
        {{"-P"}, [](Settings& p) { p.model.sampleParams = 1; }},
        {{"-s"}, [](Settings& p) { p.model.independent = 1; }},
        {{"-d"}, [](Settings& p) { p.model.fixModuleLength = 0; }},
        {{"-B"}, [](Settings& p) { p.model.outputBF = 1; }},
        {{"-S", "7"},
         [](Settings& p) {
             // -S both switches the fixed seed on and sets it; without -S, useSeed stays 0.
             p.execution.useSeed = 1;
             p.execution.seed = 7;
         }},
        // -r: only a leading digit 0 selects the forward strand alone
        {{"-r", "0"}, [](Settings& p) { p.model.bothStrands = 0; }},
        {{"-r", "0x"}, [](Settings& p) { p.model.bothStrands = 0; }},
        {{"-r", "1"}, [](Settings&) {}},
        {{"-r", "yes"}, [](Settings&) {}},
        {{"-r", "2"}, [](Settings&) {}},
        {{"-r", "0", "-r", "1"}, [](Settings&) {}},
        // the value word is examined in its turn like every other word
        {{"-o", "-s"},
         [](Settings& p) {
             // -o takes "-s" as its file name, and then "-s" is parsed again as the flag, so both
             // fields change.
             p.output.outFile = "-s";
             p.model.independent = 1;
         }},
        {{"-i", "-d"},
         [](Settings& p) {
             p.input.seqFile = "-d";
             p.model.fixModuleLength = 0;
         }},
        {{"-o", "-K", "4"},
         [](Settings& p) {
             // "-K" is the output file name and is also read as the option that takes "4".
             p.output.outFile = "-K";
             p.model.motifCount = 4;
         }},
        // only the second character names the option
        {{"-K3", "5"}, [](Settings& p) { p.model.motifCount = 5; }},
        {{"-Kx", "4"}, [](Settings& p) { p.model.motifCount = 4; }},
        {{"-sd"}, [](Settings& p) { p.model.independent = 1; }},
        // numbers convert like atoi / atof
        {{"-K", "x"}, [](Settings& p) { p.model.motifCount = 0; }},
        {{"-K", "12abc"}, [](Settings& p) { p.model.motifCount = 12; }},
        {{"-K", "-2"}, [](Settings& p) { p.model.motifCount = -2; }},
        {{"-n", " 7"}, [](Settings& p) { p.model.maxIter = 7; }},
        {{"-c", ".5x"}, [](Settings& p) { p.model.threshold = 0.5; }},
        {{"-c", "abc"}, [](Settings& p) { p.model.threshold = 0.0; }},
        // repeated options: the last one wins
        {{"-K", "2", "-K", "5"}, [](Settings& p) { p.model.motifCount = 5; }},
        {{"-o", "a.txt", "-o", "b.txt"}, [](Settings& p) { p.output.outFile = "b.txt"; }},
        {{"-b", "x", "-b", "y"},
         [](Settings& p) {
             // The second -b replaces the whole background, file name included.
             p.model.background = {BackgroundKind::kFile, 0, "y"};
         }},
        // stray words, a lone "-" and unknown letters change nothing
        {{"stray.txt", "-", "-x", "-Z", "5"}, [](Settings&) {}},
        {{"-i", "in.fa", "-x"}, [](Settings& p) { p.input.seqFile = "in.fa"; }},
        {{"-i", "a.fa", "-o",  "r.txt", "-n", "10", "-K", "2",  "-L", "80", "-w", "6", "-W",
          "9",  "-c",   "0.9", "-r",    "0",  "-P", "-B", "-d", "-N", "2",  "-S", "11"},
         [](Settings& p) {
             // Every classic option except -s, -b and -M appears at once. The record is the same
             // as with each option given alone, so the options do not disturb one another.
             p.input.seqFile = "a.fa";
             p.output.outFile = "r.txt";
             p.model.maxIter = 10;
             p.model.motifCount = 2;
             p.model.moduleLength = 80;
             p.model.minWidth = 6;
             p.model.maxWidth = 9;
             p.model.threshold = 0.9;
             p.model.bothStrands = 0;
             p.model.sampleParams = 1;
             p.model.outputBF = 1;
             p.model.fixModuleLength = 0;
             p.execution.runCount = 2;
             p.execution.useSeed = 1;
             p.execution.seed = 11;
         }},
    };
    for (const auto& c : cases) {
        const std::string what = Joined(c.words);
        const Parsed parsed = Parse(c.words);
        // ASSERT stops at the first list that fails to parse, since comparing a record from a
        // failed parse would only add noise.
        ASSERT_TRUE(parsed.ok) << what << ": " << parsed.error;
        Settings want = Defaults();
        c.change(want);
        ExpectSameRecord(parsed.settings, want, what);
        // The echo is kBanner, a newline, the program name and a blank, then each word with a
        // blank after it. For the empty list this is just "./Tessalune " after the banner line.
        EXPECT_EQ(Text(parsed.settings.cmdLine), std::string(kBanner) + "\n./Tessalune " + what)
            << what;
    }
}

TEST(CommandLine, BurnInFollowsTheIterations) {
    // The pairs fit seven tenths of the iterations with the fraction dropped toward zero: 3 gives
    // 2.1, which becomes 2, and -4 gives -2.8, which becomes -2.
    for (const auto& [n, burnIn] : {std::pair<const char*, int>{"500", 350}, {"3", 2}, {"-4", -2}}) {
        const Parsed parsed = Parse({"-n", n});
        EXPECT_EQ(parsed.settings.model.burnIn, burnIn) << n;
        // The parse must store the same burn-in that BurnIn derives from maxIter, so the two
        // cannot drift apart.
        EXPECT_EQ(BurnIn(parsed.settings.model.maxIter), burnIn) << n;
    }
}

TEST(CommandLine, EchoedCommandLineEndsInABlank) {
    // The banner is spelled out literally, so a change to kBanner fails here even though the other
    // tests build their expected echo from kBanner.
    const Parsed parsed = Parse({"-i", "seqs.fa", "-K", "2"});
    EXPECT_EQ(Text(parsed.settings.cmdLine),
              "Tessalune 1.0: de novo discovery of cis-regulatory modules\n"
              "./Tessalune -i seqs.fa -K 2 ");
}

// A value option that is the last word fails with a message naming its letter. "-K3" shows that
// the characters after the letter are not taken as the value. "-o -n" shows that -n, used up as
// -o's value, is still examined and then lacks a value of its own.
TEST(CommandLine, OptionWithoutItsValueWordStops) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    std::vector<Case> cases = {
        {{"-K3"}, "Option -K needs a value!"},
        {{"-K", "2", "-o"}, "Option -o needs a value!"},
        {{"-o", "-n"}, "Option -n needs a value!"},  // -n, the value of -o, is itself examined
        {{"-i", "x.fa", "-Sx"}, "Option -S needs a value!"},
    };
    static const std::vector<std::string> kLetters = {"i", "o", "n", "N", "r", "K", "L",
                                                      "w", "W", "b", "c", "M", "S"};
    // Each value-taking letter alone as the only word gets a null message, which means the
    // expected text is built from the word itself.
    for (const auto& letter : kLetters) cases.push_back({{"-" + letter}, nullptr});
    for (const auto& c : cases) {
        const std::string what = Joined(c.words);
        const Parsed parsed = Parse(c.words);
        EXPECT_FALSE(parsed.ok) << what;
        const std::string expected =
            c.message ? c.message : "Option -" + c.words.back().substr(1, 1) + " needs a value!";
        EXPECT_EQ(parsed.error, expected) << what;
    }
    // Flags, unknown letters and a lone "-" need no value word, so ending the list with them still
    // parses.
    for (const std::string flag : {"-P", "-s", "-d", "-B", "-x", "-"}) {
        EXPECT_TRUE(Parse({"-i", "x.fa", flag}).ok) << flag << " as the last word";
    }
}

// CheckClassicSettings returns null when every check passes, otherwise the first failing message.
// The cases place the bounds: minWidth at least 5, maxWidth at most 40, motifCount at least 1 and
// moduleLength at least 10. Width is checked before factors, and factors before length. minWidth
// above maxWidth passes, as do maxIter, runCount and threshold at any value.
TEST(CommandLine, ChecksInTheirOrder) {
    using Change = std::function<void(Settings&)>;
    const char* width = "input motif width range error!";
    const char* factors = "Input number of transcription factors error!";
    const char* length = "Input module length too small!";
    struct Case {
        const char* what;
        Change change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"defaults", [](Settings&) {}, nullptr},
        {"-w 4", [](Settings& p) { p.model.minWidth = 4; }, width},
        {"-w 5", [](Settings& p) { p.model.minWidth = 5; }, nullptr},
        {"-W 41", [](Settings& p) { p.model.maxWidth = 41; }, width},
        {"-W 40", [](Settings& p) { p.model.maxWidth = 40; }, nullptr},
        {"-K 0", [](Settings& p) { p.model.motifCount = 0; }, factors},
        {"-K -2", [](Settings& p) { p.model.motifCount = -2; }, factors},
        {"-K 1", [](Settings& p) { p.model.motifCount = 1; }, nullptr},
        {"-L 9", [](Settings& p) { p.model.moduleLength = 9; }, length},
        {"-L 10", [](Settings& p) { p.model.moduleLength = 10; }, nullptr},
        {"-w 12 -W 10",
         [](Settings& p) {
             p.model.minWidth = 12;
             p.model.maxWidth = 10;
         },
         nullptr},
        {"-w 4 -W 41 -K 0",
         [](Settings& p) {
             p.model.minWidth = 4;
             p.model.maxWidth = 41;
             p.model.motifCount = 0;
         },
         width},
        {"-K 0 -L 3",
         [](Settings& p) {
             p.model.motifCount = 0;
             p.model.moduleLength = 3;
         },
         factors},
        {"-w 4 -L 3",
         [](Settings& p) {
             p.model.minWidth = 4;
             p.model.moduleLength = 3;
         },
         width},
        {"unchecked fields",
         [](Settings& p) {
             p.model.maxIter = -5;
             p.execution.runCount = -1;
             p.model.threshold = 7.0;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        Settings p = Defaults();
        c.change(p);
        // The check runs on a record built directly, without a parse, so each bound is tested on
        // its own.
        const char* message = CheckClassicSettings(p);
        if (c.message) {
            ASSERT_NE(message, nullptr) << c.what;
            EXPECT_STREQ(message, c.message) << c.what;
        } else {
            // The ternary keeps a null pointer out of the stream when the check unexpectedly
            // returns a message.
            EXPECT_EQ(message, nullptr) << c.what << ": " << (message ? message : "");
        }
    }
}
