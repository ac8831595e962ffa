// --accurate through the binary: it names the configuration it chose on
// standard error and in summary.json (read by python3's json), its E-values
// count every configuration tried, and on sequences shorter than the module
// length it tries independent motifs only and finds the planted motif.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::RunResult;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;

namespace {

std::string RandomLetters(int n, std::uint32_t& state) {
    std::string s(n, 'A');
    for (char& c : s) {
        state = state * 1664525u + 1013904223u;
        c = "ACGT"[state >> 30];
    }
    return s;
}

// count random sequences of length letters, word planted in the first
// planted of them at a place that moves with the sequence.
std::string PlantedFasta(int count, int length, int planted, const std::string& word) {
    std::uint32_t state = 77;
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string s = RandomLetters(length, state);
        if (i < planted) s.replace(10 + (i * 7) % (length - 20 - word.size()), word.size(), word);
        text += ">s" + std::to_string(i + 1) + "\n" + s + "\n";
    }
    return text;
}

// Of summary.json: the chosen configuration, the configurations tried, how
// many are marked chosen, motifs tried, K, and the consensus of each motif
// significant against the controls.
std::string ReadChoice(const ScratchDir& dir, const std::string& folder) {
    dir.Write("choice.py",
              "import json, sys\n"
              "with open(sys.argv[1] + '/summary.json') as handle:\n"
              "    d = json.load(handle)\n"
              "a = d['accurate']\n"
              "print(a['configuration'])\n"
              "print(a['options'])\n"
              "print(a['configurationsTried'], len(a['candidates']),\n"
              "      sum(1 for c in a['candidates'] if c['chosen']),\n"
              "      d['significance']['motifsTried'], d['parameters']['motifs'])\n"
              "print(' '.join(m['consensus'] for m in d['motifs']\n"
              "               if m['significance'] and m['significance']['significant']))\n");
    const testsupport::ShellResult read = RunShell("python3 choice.py " + folder, dir.path());
    EXPECT_EQ(read.status, 0) << read.err;
    return read.out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

}  // namespace

// How many lines of text begin with prefix.
int LinesStartingWith(const std::string& text, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : Lines(text)) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST(AccurateRunsBinary, NamesItsChoiceAndCountsEveryConfiguration) {
    if (!testsupport::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
    ScratchDir dir;
    dir.Write("in.fa", PlantedFasta(30, 300, 15, "GCTAGCTGTCAT"));
    const RunResult run =
        RunTool({"-i", "in.fa", "-K", "2", "-n", "120", "-S", "3", "--accurate", "--outdir", "out"},
                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> choice = Lines(ReadChoice(dir, "out"));
    ASSERT_EQ(choice.size(), 4u);
    // Modules fit these sequences and find the planted word: the two module
    // configurations only, one chosen, and the E-values count K x 2 motifs.
    EXPECT_EQ(choice[0].rfind("modules, ", 0), 0u) << choice[0];
    EXPECT_EQ(choice[2], "2 2 1 4 2") << choice[2];
    EXPECT_NE(run.err.find("--accurate: chose " + choice[0] + " (" + choice[1] + "), "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(LinesStartingWith(run.err, "--accurate: tried modules, per-sequence background, "), 2)
        << run.err;
    EXPECT_EQ(LinesStartingWith(run.err, "--accurate: tried independent motifs"), 0) << run.err;
    // The report names the configuration too.
    const std::string report = testsupport::ReadFile(dir.File("out/report.html"));
    EXPECT_NE(report.find("<th>Configuration</th><td>" + choice[0]), std::string::npos);

    // The same run again gives the same choice and the same files.
    const RunResult again = RunTool(
        {"-i", "in.fa", "-K", "2", "-n", "120", "-S", "3", "--accurate", "--outdir", "again"},
        dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, run.err);
    EXPECT_EQ(testsupport::ReadFile(dir.File("out/Output.txt_modpr.txt")),
              testsupport::ReadFile(dir.File("again/Output.txt_modpr.txt")));
    EXPECT_EQ(testsupport::ReadFile(dir.File("out/motifs.meme")),
              testsupport::ReadFile(dir.File("again/motifs.meme")));
}

// Where the modules find nothing significant, independent motifs are tried
// too: four configurations, each named, and E-values that count them all.
TEST(AccurateRunsBinary, NothingFoundWithModulesTriesIndependentMotifs) {
    if (!testsupport::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
    ScratchDir dir;
    dir.Write("random.fa", PlantedFasta(12, 300, 0, ""));
    const RunResult run = RunTool(
        {"-i", "random.fa", "-K", "2", "-n", "60", "-S", "2", "--accurate", "--outdir", "out"},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> choice = Lines(ReadChoice(dir, "out"));
    ASSERT_EQ(choice.size(), 4u);
    EXPECT_EQ(choice[2], "4 4 1 8 2") << choice[2];
    EXPECT_EQ(LinesStartingWith(run.err, "--accurate: tried "), 4) << run.err;
    EXPECT_EQ(LinesStartingWith(run.err, "--accurate: chose "), 1) << run.err;
}

TEST(AccurateRunsBinary, ShortSequencesTryIndependentMotifs) {
    if (!testsupport::HaveProgram("python3")) GTEST_SKIP() << "python3 not installed";
    ScratchDir dir;
    // 40 sequences of 100 letters, below the module length of 200.
    dir.Write("short.fa", PlantedFasta(40, 100, 30, "TTGACGTCAGGA"));
    const RunResult run = RunTool(
        {"-i", "short.fa", "-K", "1", "-n", "300", "-S", "1", "--accurate", "--outdir", "out"},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("--accurate: tried modules"), std::string::npos) << run.err;
    const std::vector<std::string> choice = Lines(ReadChoice(dir, "out"));
    ASSERT_EQ(choice.size(), 4u);
    EXPECT_EQ(choice[0].rfind("independent motifs, ", 0), 0u) << choice[0];
    EXPECT_EQ(choice[2], "2 2 1 2 1") << choice[2];
    // The planted word (a palindrome's neighbour: either strand) is the
    // significant motif's consensus or inside it.
    const std::string& significant = choice[3];
    EXPECT_TRUE(significant.find("GACGTCAG") != std::string::npos ||
                significant.find("CTGACGTC") != std::string::npos)
        << significant;
}
