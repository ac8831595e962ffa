// --fast runs of the real binary: every path of the kernel (scalar, SSE2,
// AVX2) writes the same bytes, small inputs draw as without --fast, and
// extreme inputs finish with finite values in every file. (Thread counts:
// the --fast cases of ThreadCounts.)

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::HaveProgram;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

namespace {

// n random letters from a fixed seed, 60 to a line.
std::string RandomLines(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "ACGT"[gen() % 4];
        if (i % 60 == 59) text += '\n';
    }
    return text + "\n";
}

struct PathCase {
    const char* what;
    const char* input;  // in tests/data
    std::vector<std::string> options;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.what;
}

class KernelPaths : public testing::TestWithParam<PathCase> {};

// A kernel path is chosen with the hidden --kernel-path (not echoed), so
// the runs of one folder write the same bytes.
TEST_P(KernelPaths, WriteTheSameBytes) {
    const PathCase& c = GetParam();
    ScratchDir dir;
    dir.Copy("in.fa", c.input);
    std::string reference;
    for (const char* path : {"scalar", "sse2", "avx2"}) {
        std::vector<std::string> args = {"-i", "in.fa", "--fast", "--kernel-path", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // a results file is appended to: each run starts without one
        std::remove(dir.File("Output.txt").c_str());
        std::remove(dir.File("Output.txt_modpr.txt").c_str());
        const auto run = RunTool(args, dir.path());
        ASSERT_EQ(run.status, 0) << path << run.err;
        const std::string bytes =
            run.out + ReadFile(dir.File("Output.txt")) + ReadFile(dir.File("Output.txt_modpr.txt"));
        EXPECT_NE(bytes.find("Motif_1"), std::string::npos) << path;
        if (reference.empty()) {
            reference = bytes;
        } else {
            EXPECT_EQ(bytes, reference) << path << " against the scalar path";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KernelPaths,
    testing::Values(PathCase{"modules_B_d",
                             "threads_lengths.fa",
                             {"-S", "5", "-n", "300", "-B", "-d", "-L", "100"}},
                    PathCase{"r0_P", "loop_planted.fa", {"-S", "2", "-n", "300", "-r", "0", "-P"}},
                    PathCase{"s_K1", "crp0.fa", {"-S", "3", "-n", "300", "-s", "-K", "1"}}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.what); });

// The two kernels' values differ only in their last bits, so on these
// small inputs a --fast run draws exactly as the faithful one: the same
// results files. This guards how --fast takes each background (a dense -b
// file, the local and per-sequence models), one strand, the length move and
// the model odds. (A deliberate change of the kernel's roundings may make a
// draw differ; the case then needs another seed.)
struct AgreementCase {
    const char* what;
    const char* input;                 // in tests/data
    std::vector<std::string> options;  // "@bg": a -b file naming most positions
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.what;
}

class FaithfulKernel : public testing::TestWithParam<AgreementCase> {};

TEST_P(FaithfulKernel, DrawsAsTheFastKernel) {
    const AgreementCase& c = GetParam();
    ScratchDir dir;
    std::string rows;
    for (int s = 1; s <= 18; ++s) {
        for (int p = 1; p <= 100; ++p)
            rows += std::to_string(s) + "\t0\t0.4\t0.3\t0.2\t0.1\t" + std::to_string(p) + "\n";
    }
    const std::string bg = dir.Write("bg.txt", rows);
    std::string results[2];
    for (int fast = 0; fast < 2; ++fast) {
        std::vector<std::string> args = {"-i", DataPath(c.input), "-o", dir.File("out.txt")};
        for (const std::string& o : c.options) args.push_back(o == "@bg" ? bg : o);
        if (fast) args.push_back("--fast");
        std::remove(dir.File("out.txt").c_str());
        std::remove(dir.File("out.txt_modpr.txt").c_str());
        const auto run = RunTool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string text = ReadFile(dir.File("out.txt"));
        // past the banner and the command line
        results[fast] = text.substr(text.find('\n', text.find('\n') + 1)) +
                        ReadFile(dir.File("out.txt_modpr.txt"));
    }
    EXPECT_NE(results[0].find("Motif_1"), std::string::npos);
    EXPECT_EQ(results[1], results[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FaithfulKernel,
    testing::Values(
        AgreementCase{"b_file", "crp0.fa", {"-S", "4", "-n", "300", "-L", "60", "-B", "-b", "@bg"}},
        AgreementCase{"local_bg",
                      "threads_lengths.fa",
                      {"-S", "4", "-n", "300", "-L", "100", "--local-bg", "50"}},
        AgreementCase{"seq_bg_B",
                      "threads_lengths.fa",
                      {"-S", "4", "-n", "300", "-L", "100", "--seq-bg", "-B"}},
        AgreementCase{
            "r0_d_B", "crp0.fa", {"-S", "4", "-n", "300", "-L", "100", "-r", "0", "-d", "-B"}}),
    [](const testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.what); });

struct ExtremeCase {
    const char* what;
    std::string fasta;
    std::vector<std::string> options;  // "@pwm": a matrix file with zero entries
};

void PrintTo(const ExtremeCase& c, std::ostream* out) {
    *out << c.what;
}

class ExtremeInputs : public testing::TestWithParam<ExtremeCase> {};

// Exit 0, and no NaN or infinity in the results files, on standard output
// or in summary.json (which Python's JSON reader must take without its
// non-standard constants, and which shows --fast in the run's settings).
TEST_P(ExtremeInputs, FinishWithFiniteValues) {
    const ExtremeCase& c = GetParam();
    ScratchDir dir;
    std::vector<std::string> args = {"-i",       dir.Write("in.fa", c.fasta),
                                     "-o",       dir.File("out.txt"),
                                     "--outdir", dir.File("od"),
                                     "--fast",   "-S",
                                     "4",        "-B"};
    for (const std::string& o : c.options) {
        args.push_back(o == "@pwm" ? dir.Write("pwm.txt",
                                               ">6\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n"
                                               "0 0 0 1\n1 0 0 0\n")
                                   : o);
    }
    const auto run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::regex nonFinite("(^|[^A-Za-z])-?(nan|inf)([^A-Za-z]|$)", std::regex::icase);
    EXPECT_FALSE(std::regex_search(run.out, nonFinite)) << run.out;
    for (const char* file :
         {"out.txt", "out.txt_modpr.txt", "od/motifs.meme", "od/sites.tsv", "od/sites.bed",
          "od/sites.gff3", "od/modules.bed", "od/modpr.bedgraph"}) {
        const std::string text = ReadFile(dir.File(file));
        EXPECT_FALSE(text.empty() && std::string(file).find(".txt") != std::string::npos) << file;
        EXPECT_FALSE(std::regex_search(text, nonFinite)) << file;
    }
    EXPECT_NE(ReadFile(dir.File("out.txt")).find("Log-PMO"), std::string::npos);
    if (!HaveProgram("python3")) GTEST_SKIP() << "python3 missing";
    const auto parsed = RunShell(
        "python3 -c 'import json,sys\n"
        "def bad(c): sys.exit(\"non-finite \" + c)\n"
        "s = json.load(open(sys.argv[1]), parse_constant=bad)\n"
        "sys.exit(0 if s[\"settings\"][\"--fast\"] is True else \"--fast not shown\")' " +
        ShellQuote(dir.File("od/summary.json")));
    EXPECT_EQ(parsed.status, 0) << parsed.err;
}

std::string AllN() {
    return ">n1\n" + std::string(300, 'N') + "\n>n2\n" + std::string(250, 'N') + "\n";
}

// A sequence of 200,000 letters (its probabilities leave a double's range
// hundreds of times over) among short ones.
std::string Long() {
    return ">long\n" + RandomLines(200000, 1) + ">a\n" + RandomLines(300, 2) + ">b\n" +
           RandomLines(500, 3);
}

std::string Planted() {
    std::string fasta;
    for (int s = 0; s < 8; ++s) {
        std::string seq = RandomLines(240, 10 + s);
        seq.replace(30 + 7 * s, 12, "TTGACAGCTAGC");
        fasta += ">p" + std::to_string(s) + "\n" + seq;
    }
    return fasta;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeInputs,
    testing::Values(ExtremeCase{"long", Long(), {"-n", "6", "-d", "-L", "100"}},
                    ExtremeCase{"all_N", AllN(), {"-n", "50"}},
                    ExtremeCase{"r0", Planted(), {"-n", "200", "-r", "0"}},
                    ExtremeCase{"K1", Planted(), {"-n", "200", "-K", "1", "-L", "60"}},
                    ExtremeCase{"K3_s", Planted(), {"-n", "200", "-K", "3", "-s"}},
                    ExtremeCase{"M_zeros", Planted(), {"-n", "200", "-K", "2", "-M", "@pwm"}}),
    [](const testing::TestParamInfo<ExtremeCase>& info) { return std::string(info.param.what); });

}  // namespace
