// The real binary: usage, messages and exit statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/LongOptions.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

namespace {

// The first line of standard output for any run; RunHeader starts with it and the seeded test
// checks that standard output begins with it.
const std::string kBannerLine = "Tessalune 1.0: de novo discovery of cis-regulatory modules\n";

// Words of the form @name stand for the fixture tests/data/name.
std::vector<std::string> Expand(const std::vector<std::string>& words) {
    // A word is rewritten only when it is non-empty and starts with '@', so "@crp0.fa" becomes
    // DataPath("crp0.fa") while "-i" or an empty word pass through unchanged.
    std::vector<std::string> args;
    for (const auto& w : words)
        args.push_back(!w.empty() && w[0] == '@' ? DataPath(w.substr(1)) : w);
    return args;
}

// Each word is followed by a blank, the last one included: {"-i", "x"} gives "-i x ". RunHeader
// depends on that trailing blank, and the tests also use the result as a failure label.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += w + " ";
    return text;
}

// What a run that passes its set-up writes: the echoed command line (program
// path first, every word followed by a blank) and the sequence count.
std::string RunHeader(const std::vector<std::string>& args, int sequences) {
    // For args {"-i", "f"} and 18 sequences this gives the banner, then the binary path, " -i f ",
    // a newline, then "Input 18 sequences.\n". The args must be the exact words passed to RunTool,
    // because the tool echoes them.
    return kBannerLine + TESSALUNE_BINARY + " " + Joined(args) + "\nInput " +
           std::to_string(sequences) + " sequences.\n";
}

// One trailing newline is dropped first so that "a\nb\n" yields "b" rather than an empty string;
// text with no newline is returned whole.
std::string LastLine(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// These two substrings mark reports that sanitizer builds write on standard error. A clean exit
// status alone would not reveal them.
void ExpectNoSanitizerReport(const RunResult& run, const std::string& what) {
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << what << "\n" << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << what << "\n" << run.err;
}

}  // namespace

// With no arguments the usage text goes to standard output, ends with the long-option block from
// LongOptionUsage(), and the exit status is 0.
TEST(Binary, NoArgumentPrintsUsageAndSucceeds) {
    const auto run = RunTool({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "\n******************************\n"
              "Tessalune 1.0: de novo discovery of cis-regulatory modules\n"
              "******************************\n"
              "\nUsage: ./Tessalune -i Seqfile (options)\n"
              "Seqfile must be in FASTA format and each line in the file should contain no more "
              "than 10K characters\n\n"
              "Options:\n"
              "\t-o\tOutput file (default output.txt)\n"
              "\t-n\tMaximum number of iterations (default 2000)\n"
              "\t-c\tThreshold for motif prediction (between 0 and 1; default 0.5)\n"
              "\t\tYou may increase this parameter if Tessalune predicts many sites\n"
              "\t-r\t1: search for both strands; 0: only search for forward strand (default 1)\n"
              "\t-K\tNumber of transcription factors (default 3)\n"
              "\t-L\tModule length (default 200)\n"
              "\t-w\tMinimum width for motifs (default 10); should be >= 5 \n"
              "\t-W\tMaximum width for motifs (default 14); should be <= 40 \n"
              "\t-P\tSample parameters each iteration. See readme file for details\n"
              "\t-B\tOutput log-posterior model odds over null model (pure background)\n"
              "\t-s\tDegerate to search for K independent motifs without considering module "
              "structure\n"
              "\t-S\tRandom seed (default: the current time)\n"
              "\t-d\tSample the module length after the burn-in\n"
              "\t-N\tNumber of runs, one after another, appended to the same files (default 1)\n"
              "\t-M\tInitial motif matrices for the first iteration: a '>' line with the width, "
              "then one row of A C G T per column\n"
              "\t-b\tPer-position background probabilities: tab-separated lines of sequence "
              "number, an unused field, the probabilities of A, T, C, G and the position\n"
              "\t-h\tAlone: this usage text\n"
              "\t\tThe default results file is Output.txt (module probabilities: "
              "Output.txt_modpr.txt)\n" +
                  LongOptionUsage());
    // Only what WithoutSignificance leaves behind must be empty, so any other line on standard
    // error fails the test.
    EXPECT_EQ(WithoutSignificance(run.err), "");
}

TEST(Binary, SeededRunPrintsBannerCommandLineAndCount) {
    const std::string input = DataPath("crp0.fa");
    ScratchDir cwd;
    const auto run = RunTool({"-i", input, "-S", "7"}, cwd.path());
    EXPECT_EQ(run.status, 0);
    // rfind(prefix, 0) == 0 is a starts-with test: the banner must be the very first thing
    // written.
    EXPECT_EQ(run.out.rfind("Tessalune 1.0: de novo discovery of cis-regulatory modules\n", 0), 0u);
    EXPECT_NE(run.out.find("\nInput 18 sequences.\n"), std::string::npos);
}

// Every failure writes its one line on standard output and exits 1; the
// command line is parsed first, then checked, then the sequences are read.
TEST(Binary, ErrorMessagesAndExitStatus) {
    // The four messages shared by the table below. Each is the whole of standard output for its
    // case, newline included.
    const std::string width = "input motif width range error!\n";
    const std::string factors = "Input number of transcription factors error!\n";
    const std::string length = "Input module length too small!\n";
    const std::string input = "Input sequence file error!\n";
    struct Case {
        std::vector<std::string> words;
        std::string out;
    };
    // Order of checks, traced by the cases: with -w 4, -W 41, -K 0 and -L 3 all bad, the width
    // message wins; with -K 0 and -L 3, the factors message wins; so width comes before factors,
    // which comes before length.
    const std::vector<Case> cases = {
        {{"-i", "@crp0.fa", "-K", "0"}, factors},
        {{"-i", "@crp0.fa", "-K", "-2"}, factors},
        {{"-i", "@crp0.fa", "-K", "x"}, factors},
        {{"-i", "@crp0.fa", "-w", "4"}, width},
        {{"-i", "@crp0.fa", "-W", "41"}, width},
        {{"-i", "@crp0.fa", "-w", "4", "-W", "41", "-K", "0", "-L", "3"}, width},
        {{"-i", "@crp0.fa", "-K", "0", "-L", "3"}, factors},
        {{"-i", "@crp0.fa", "-L", "9"}, length},
        {{"-i", "nothing.fa", "-K", "0"}, factors},  // checks come before reading
        {{"-i"}, "Option -i needs a value!\n"},
        {{"-i", "@crp0.fa", "-n"}, "Option -n needs a value!\n"},
        {{"-K", "0", "-i"}, "Option -i needs a value!\n"},  // parsing comes before the checks
        {{"-i", "@crp0.fa", "-K3"}, "Option -K needs a value!\n"},
        {{"-i", "nothing.fa"}, input},
        {{"-i", "."}, input},  // a directory opens but cannot be read
        {{"-K", "2"}, input},  // no -i: the empty file name
        {{"-i", "@empty.fa"}, input},
        {{"-i", "@noheader.fa"}, input},
        {{"-i", "@crp0.fa", "-o", "-i"}, "Option -i needs a value!\n"},
    };
    // One directory serves every case. Relative names such as nothing.fa resolve inside it and do
    // not exist there.
    ScratchDir cwd;
    for (const auto& c : cases) {
        const auto args = Expand(c.words);
        const std::string what = Joined(args);
        const auto run = RunTool(args, cwd.path());
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(run.out, c.out) << what;
        ExpectNoSanitizerReport(run, what);
        // Only the input-file error also writes to standard error. find('\n') equal to size() - 1
        // means the single newline is the last character, so there is exactly one line.
        if (c.out == input) {
            // one detail line on standard error, naming the file when there is one
            EXPECT_FALSE(run.err.empty()) << what;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
            // In every input-error case that has -i, a file name follows it, so file + 1 stays
            // inside args. The {"-K", "2"} case has no -i and skips the name check.
            const auto file = std::find(args.begin(), args.end(), "-i");
            if (file != args.end()) {
                EXPECT_NE(run.err.find(*(file + 1)), std::string::npos) << what;
            }
        }
    }
}

// -N 0 or a negative -N exits 0 with empty standard output even when the input file is missing or
// absent, so the run count is checked before the sequences are read. The warning repeats the value
// as given, for example "-3".
TEST(Binary, NoRunAtAllEndsWithItsWarning) {
    ScratchDir cwd;
    const std::vector<std::vector<std::string>> cases = {
        {"-N", "0"}, {"-i", "nothing.fa", "-N", "0"}, {"-i", "nothing.fa", "-N", "-3"}};
    for (const auto& args : cases) {
        const auto run = RunTool(args, cwd.path());
        EXPECT_EQ(run.status, 0) << Joined(args);
        EXPECT_EQ(run.out, "") << Joined(args);
        EXPECT_EQ(run.err, "Tessalune: warning: -N " + args.back() + ": no run is made\n")
            << Joined(args);
    }
}

// Each case lists how many sequences its fixture holds and how many times -N makes the header
// appear.
TEST(Binary, CompletedSetUpPrintsCommandLineAndSequenceCount) {
    // -n 0: no iteration, so standard output holds only the set-up lines
    struct Case {
        std::vector<std::string> words;
        int sequences;
        int runs;
    };
    const std::vector<Case> cases = {
        {{"-i", "@crp0.fa", "-S", "7"}, 18, 1},
        {{"-i", "@crp0.fa", "-L", "10", "-S", "1"}, 18, 1},
        {{"-i", "@crp0.fa", "-w", "12", "-W", "10", "-S", "1"}, 18, 1},
        {{"-i", "@crp0.fa", "-w", "5", "-W", "40", "-K", "1", "-S", "2"}, 18, 1},
        {{"-i", "@crp0.fa", "-K", "9", "-W", "40", "-S", "3"},
         18,
         1},  // modules too short for the sites
        {{"-i", "@crp0.fa", "-s", "-S", "4"}, 18, 1},
        {{"-i", "@crp0.fa", "-N", "3", "-S", "5"}, 18, 3},
        {{"-i", "@crp0.fa", "stray.txt", "100%d%s%n", "-S", "6"}, 18, 1},  // echoed, not a format
        {{"-i", "@mixed_lengths.fa", "-S", "8"}, 6, 1},
        {{"-i", "@mixed_lengths.fa", "-s", "-K", "5", "-S", "9"}, 6, 1},
        {{"-i", "@only_empty.fa", "-S", "10"}, 2, 1},
    };
    ScratchDir cwd;
    for (const auto& c : cases) {
        auto args = Expand(c.words);
        // "-n 0" is appended to the words, so it also appears in the echoed command line that
        // RunHeader rebuilds from the same args.
        args.insert(args.end(), {"-n", "0"});
        const std::string what = Joined(args);
        const auto run = RunTool(args, cwd.path());
        EXPECT_EQ(run.status, 0) << what;
        std::string expected;
        // With -N 3 the full header, banner included, is expected three times in a row, once per
        // run.
        for (int r = 0; r < c.runs; ++r) expected += RunHeader(args, c.sequences);
        EXPECT_EQ(run.out, expected) << what;
        // nothing on standard error but the significance lines and the parse's
        // warnings (-w above -W, stray words)
        const std::string err = WithoutSignificance(run.err);
        // Each pass starts at the beginning of a line and requires the 20 characters there to be
        // exactly "Tessalune: warning: ".
        for (std::size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
            EXPECT_EQ(err.compare(at, 20, "Tessalune: warning: "), 0) << what << run.err;
        }
    }
}

// Two fresh directories, so neither run can see files the other wrote; only the seed ties their
// output together.
TEST(Binary, SameSeededCommandGivesTheSameOutput) {
    const std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-S", "7"};
    ScratchDir first;
    ScratchDir second;
    const auto a = RunTool(args, first.path());
    const auto b = RunTool(args, second.path());
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(WithoutSignificance(a.err), "");
    // Here args carries no -n 0, so iteration output follows the header; only the start of
    // standard output is compared.
    EXPECT_EQ(a.out.rfind(RunHeader(args, 18), 0), 0u) << a.out;
}

// The letters ahead of ">only" are not counted, so the header reports one sequence, and the
// warning must name the file path.
TEST(Binary, LettersBeforeTheFirstHeaderAreDroppedWithAWarning) {
    ScratchDir cwd;
    const std::string fasta = cwd.Write("stray.fa", "ACGTACGT\n>only\nACGTTGCA\n");
    const std::vector<std::string> args = {"-i", fasta, "-S", "1", "-n", "0"};
    const auto run = RunTool(args, cwd.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, RunHeader(args, 1));
    EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(fasta), std::string::npos) << run.err;
}

// Lines the reader skips: an empty line, a line of one field, a non-numeric second field and a
// last line with no newline. Sequence 18 and position 105 are accepted here, while 19 and 106 are
// rejected in BackgroundFileErrors.
TEST(Binary, BackgroundFileThatReadsCleanly) {
    ScratchDir cwd;
    const std::string bg = cwd.Write("bg.txt",
                                     "1\t0\t0.3\t0.2\t0.25\t0.25\t1\n"
                                     "\n"
                                     "short\n"
                                     "18\tx\t0.1\t0.2\t0.3\t0.4\t105\n"
                                     "2\t0\t0.3\t0.2\t0.25\t0.25\t50");  // no final newline
    const std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-b", bg, "-S", "1", "-n",
                                           "0"};
    const auto run = RunTool(args, cwd.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, RunHeader(args, 18));
    EXPECT_EQ(WithoutSignificance(run.err), "");
}

// A background file the run cannot use ends it with one line naming the file
// (and the line), exit 1, before any results file is touched.
TEST(Binary, BackgroundFileErrors) {
    // One entry per rejected file. Missing text means no file is created, and a line of 0 means
    // the message names no line.
    struct Case {
        const char* what;
        const char* text;  // nullptr: the file does not exist
        int line;          // 0: the message names no line
    };
    const std::vector<Case> cases = {
        {"missing file", nullptr, 0},
        {"six fields", "1\t0\t0.3\t0.2\t0.25\t0.25\n", 1},
        {"sequence number 0", "0\t0\t0.3\t0.2\t0.25\t0.25\t1\n", 1},
        {"sequence number past the last", "19\t0\t0.3\t0.2\t0.25\t0.25\t1\n", 1},
        {"position 0", "1\t0\t0.3\t0.2\t0.25\t0.25\t0\n", 1},
        {"position past the end", "1\t0\t0.3\t0.2\t0.25\t0.25\t106\n", 1},
        {"zero probability", "1\t0\t0.3\t0\t0.25\t0.25\t1\n", 1},
        {"negative probability", "1\t0\t-0.3\t0.2\t0.25\t0.25\t1\n", 1},
        {"not a number", "1\t0\tnan\t0.2\t0.25\t0.25\t1\n", 1},
        {"infinite", "1\t0\t0.3\t0.2\tinf\t0.25\t1\n", 1},
        {"bad line after a good one",
         "1\t0\t0.3\t0.2\t0.25\t0.25\t1\n2\t0\t0.3\t0.2\t0.25\t0.25\t999\n", 2},
        {"short lines are counted", "\n1\t2\t3\t4\t5\n1\t0\t0.3\t0.2\t0.25\t0.25\n", 3},
    };
    // Each case gets its own directory so that the Output.txt check below cannot see a file left
    // by an earlier case.
    for (const auto& c : cases) {
        ScratchDir cwd;
        // The missing case still passes a path inside the scratch directory, so the message must
        // name that path.
        const std::string bg = c.text ? cwd.Write("bg.txt", c.text) : cwd.File("missing-bg.txt");
        const std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-b", bg, "-S", "1"};
        const auto run = RunTool(args, cwd.path());
        EXPECT_EQ(run.status, 1) << c.what;
        std::string prefix = "Background file error: " + bg;
        prefix += c.line > 0 ? ", line " + std::to_string(c.line) + ": " : std::string(": ");
        const std::string last = LastLine(run.out);
        EXPECT_EQ(last.rfind(prefix, 0), 0u) << c.what << ": " << run.out;
        EXPECT_GT(last.size(), prefix.size()) << c.what << ": the message says what is wrong";
        // The first occurrence of the message must be where the last line starts, size() -
        // last.size() - 1, so no earlier line repeats it and standard output ends in a newline.
        EXPECT_EQ(run.out.find("Background file error"), run.out.size() - last.size() - 1)
            << c.what << ": one message";
        // Output.txt is the default results file name; its absence shows the background file is
        // checked before any results file is opened.
        EXPECT_FALSE(FileExists(cwd.File("Output.txt"))) << c.what;
        ExpectNoSanitizerReport(run, c.what);
    }
}
