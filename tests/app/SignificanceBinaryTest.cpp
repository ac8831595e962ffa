// The significance of a run through the binary: a motif planted in half of
// 60 random sequences is significant and the same input shuffled gives
// nothing significant (motifs.meme read by Biopython, summary.json by
// python3's json); a control file is used when given; the faults of
// --control and --evalue-threshold are named; the controls never draw from
// the sampler's generator.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "controls/ControlSet.h"
#include "controls/Shuffle.h"
#include "core/Random.h"
#include "significance/Significance.h"
#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::FileExists;
using testsupport::PythonWith;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;

namespace {

const std::string kWord = "GCTAGCTGTCAT";

std::string RandomLetters(int n, std::uint32_t& state) {
    std::string s(n, 'A');
    for (char& c : s) {
        state = state * 1664525u + 1013904223u;
        c = "ACGT"[state >> 30];
    }
    return s;
}

// 60 random sequences of 200 letters, kWord in the first 30.
std::vector<std::string> PlantedSequences() {
    std::uint32_t state = 2024;
    std::vector<std::string> sequences;
    for (int i = 0; i < 60; ++i) {
        std::string s = RandomLetters(200, state);
        if (i < 30) s.replace(40 + i, kWord.size(), kWord);
        sequences.push_back(s);
    }
    return sequences;
}

std::string Fasta(const std::vector<std::string>& sequences) {
    std::string text;
    for (std::size_t i = 0; i < sequences.size(); ++i)
        text += ">s" + std::to_string(i + 1) + "\n" + sequences[i] + "\n";
    return text;
}

// Per motif of motifs.meme (Biopython) and summary.json (json): the E-value
// Biopython reads, then from the summary whether it is significant and its
// p- and E-value, one line per motif; then the controls' kind.
std::string ReadVerdicts(const std::string& python, const ScratchDir& dir,
                         const std::string& folder) {
    dir.Write("read.py",
              "import json, math, sys\n"
              "from Bio import motifs\n"
              "with open(sys.argv[1] + '/motifs.meme') as handle:\n"
              "    meme = {m.name: m.evalue for m in motifs.parse(handle, 'minimal')}\n"
              "with open(sys.argv[1] + '/summary.json') as handle:\n"
              "    d = json.load(handle)\n"
              "for m in d['motifs']:\n"
              "    s = m['significance']\n"
              "    assert 0 < s['pValue'] <= 1 and s['eValue'] > 0, s\n"
              "    if m['inMotifsMeme']:\n"
              "        e = max(s['log10EValue'], -307)\n"
              "        assert abs(math.log10(meme[m['id']]) - e) < 0.03, (meme, s)\n"
              "    print(m['id'], s['significant'], m['inMotifsMeme'])\n"
              "print(d['significance']['controls'])\n");
    const testsupport::ShellResult read = RunShell(python + " read.py " + folder, dir.path());
    EXPECT_EQ(read.status, 0) << read.err;
    return read.out;
}

}  // namespace

TEST(SignificanceBinary, PlantedMotifIsSignificantItsShuffleIsNot) {
    const std::string python = PythonWith("Bio.motifs");
    if (python.empty()) GTEST_SKIP() << "python3 with Biopython (python3-biopython) not installed";
    ScratchDir dir;
    const std::vector<std::string> planted = PlantedSequences();
    dir.Write("planted.fa", Fasta(planted));
    std::vector<std::string> shuffled;
    for (std::size_t s = 0; s < planted.size(); ++s) {
        controls::ControlRandom random(99, s, 0);
        shuffled.push_back(controls::ShuffleKeepingWords(planted[s], 2, random));
    }
    dir.Write("shuffled.fa", Fasta(shuffled));
    const std::vector<std::string> options = {"-s", "-K", "2", "-n", "400", "-S", "1"};

    std::vector<std::string> args = {"-i", "planted.fa", "--outdir", "planted"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult run = RunTool(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string verdicts = ReadVerdicts(python, dir, "planted");
    EXPECT_NE(verdicts.find(" True True\n"), std::string::npos) << verdicts;
    EXPECT_NE(run.err.find(": E = "), std::string::npos) << "a line per motif: " << run.err;
    EXPECT_NE(verdicts.find("\nshuffled\n"), std::string::npos) << verdicts;

    args = {"-i", "shuffled.fa", "--outdir", "shuffled"};
    args.insert(args.end(), options.begin(), options.end());
    run = RunTool(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadVerdicts(python, dir, "shuffled").find(" True "), std::string::npos);
    EXPECT_NE(run.err.find("Tessalune: warning: no motif"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Tessalune: warning: likely cause: "), std::string::npos) << run.err;

    // The shuffled input as a control file: the planted motif stays significant.
    args = {"-i", "planted.fa", "--control", "shuffled.fa", "--outdir", "file"};
    args.insert(args.end(), options.begin(), options.end());
    run = RunTool(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string againstFile = ReadVerdicts(python, dir, "file");
    EXPECT_NE(againstFile.find(" True True\n"), std::string::npos) << againstFile;
    EXPECT_NE(againstFile.find("\nfile\n"), std::string::npos) << againstFile;

    // Under --quiet no line per motif, and a threshold that nothing meets.
    args = {"-i", "planted.fa", "--quiet", "--evalue-threshold", "1e-300", "--outdir", "strict"};
    args.insert(args.end(), options.begin(), options.end());
    run = RunTool(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find(": E = "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Tessalune: warning: no motif is significant"), std::string::npos)
        << run.err;
}

TEST(SignificanceBinary, ControlAndThresholdFaultsAreNamed) {
    ScratchDir dir;
    dir.Write("in.fa", Fasta(PlantedSequences()));
    dir.Write("empty.fa", "");
    dir.Write("headers.fa", ">one\n>two\n\n");
    dir.Write("protein.fa", ">p\nMKVLAAGIVEEFLQRSWHPTNDQE\n");
    dir.Write("unknown.fa", ">n\nNNNNNNNNNNNN\n");
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"--control", "missing.fa"}, "Option --control: missing.fa cannot be read: "},
        {{"--control", "empty.fa"}, "Option --control: empty.fa is empty\n"},
        {{"--control", "headers.fa"}, "Option --control: headers.fa holds no letters"},
        {{"--control", "protein.fa"}, "Option --control: protein.fa is not DNA: "},
        {{"--control", "unknown.fa"},
         "Option --control: unknown.fa holds no letter A, C, G or T\n"},
        {{"--evalue-threshold", "0"},
         "Option --evalue-threshold needs a number above 0, not \"0\""},
        {{"--evalue-threshold", "x"},
         "Option --evalue-threshold needs a number above 0, not \"x\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-i", "in.fa", "-n", "10", "-S", "1"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const RunResult run = RunTool(args, dir.path());
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_FALSE(FileExists(dir.File("Output.txt"))) << c.message;
    }
}

TEST(SignificanceBinary, ControlsNeverDrawFromTheSamplersGenerator) {
    // The significance step runs between the draws of a run and its next
    // one; the C library generator gives the numbers it would without it
    // (the golden files, computed with the step in every run, show the
    // results unchanged).
    const std::vector<std::string> input = PlantedSequences();
    controls::ControlSettings settings;
    settings.seed = 5;
    const controls::ControlSet set = controls::ControlSet::Shuffled(input, 4, settings);
    significance::MotifInput motif;
    motif.id = 1;
    motif.hasSites = true;
    motif.consensus = kWord;
    rng::Seed(5);
    std::vector<int> drawn = {rng::Next(), rng::Next(), rng::Next()};
    significance::Assess(input, set, {motif}, significance::Settings());
    for (int i = 0; i < 3; ++i) drawn.push_back(rng::Next());
    EXPECT_EQ(drawn, testsupport::Draws(5, 6));
    EXPECT_EQ(rng::drawCount, 6u);
}
