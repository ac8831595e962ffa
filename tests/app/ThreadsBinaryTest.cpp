// The thread count changes when values are computed, never a value: seeded
// runs of the real binary with --threads 1, 2, 3 and 8 write the same
// standard output and results files, byte for byte apart from the echoed
// option, for every option set (with and without --fast) and for sequences
// of very different lengths;
// and the golden files come out unchanged at any thread count.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

namespace {

struct Outputs {
    int status = -1;
    std::string out, err, results, modpr;
};

// Every "--threads N" removed, so runs at different thread counts compare.
std::string WithoutThreads(std::string text, int threads) {
    const std::string option = " --threads " + std::to_string(threads);
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at))
        text.erase(at, option.size());
    return text;
}

// A run in a scratch folder holding a copy of the input and a link named
// Tessalune to the binary, started as "./Tessalune", so the echoed command
// line is the same as in the golden files.
Outputs RunAt(const std::string& folder, const std::string& input,
              const std::vector<std::string>& options, int threads) {
    ScratchDir dir;
    dir.Write(input, ReadFile(folder + "/" + input));
    EXPECT_EQ(symlink(TESSALUNE_BINARY, dir.File("Tessalune").c_str()), 0);
    std::string command = "cd '" + dir.path() + "' && ./Tessalune -i " + input;
    for (const std::string& o : options) command += " '" + o + "'";
    command += " --threads " + std::to_string(threads) + " >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    Outputs o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = WithoutThreads(ReadFile(dir.File("stdout.txt")), threads);
    o.err = ReadFile(dir.File("stderr.txt"));
    o.results = WithoutThreads(ReadFile(dir.File("Output.txt")), threads);
    o.modpr = ReadFile(dir.File("Output.txt_modpr.txt"));
    return o;
}

struct Case {
    const char* what;                  // test name
    const char* input;                 // in tests/data
    std::vector<std::string> options;  // "@bg", "@pwm": the background and matrix fixtures
};

const char* const kBackground =
    "1\t0\t0.3\t0.2\t0.25\t0.25\t1\n"
    "2\t0\t0.1\t0.2\t0.3\t0.4\t50\n"
    "5\t0\t0.4\t0.2\t0.2\t0.2\t7\n";

}  // namespace

class ThreadCounts : public testing::TestWithParam<Case> {};

TEST_P(ThreadCounts, WriteTheSameResults) {
    const Case& c = GetParam();
    ScratchDir files;
    std::vector<std::string> options = c.options;
    for (std::string& o : options) {
        if (o == "@bg") o = files.Write("bg.txt", kBackground);
        if (o == "@pwm") o = DataPath("moves_pwm8.txt");
    }
    const Outputs one = RunAt(TESSALUNE_TEST_DATA, c.input, options, 1);
    ASSERT_EQ(one.status, 0) << one.out;
    EXPECT_EQ(WithoutSignificance(one.err), "");
    EXPECT_NE(one.results.find("Motif"), std::string::npos);
    for (int threads : {2, 3, 8}) {
        const Outputs many = RunAt(TESSALUNE_TEST_DATA, c.input, options, threads);
        EXPECT_EQ(many.status, 0) << threads;
        EXPECT_EQ(WithoutSignificance(many.err), "") << threads;
        EXPECT_EQ(many.out, one.out) << threads;
        EXPECT_EQ(many.results, one.results) << threads;
        EXPECT_EQ(many.modpr, one.modpr) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, ThreadCounts,
    testing::Values(
        Case{"default", "crp0.fa", {"-S", "3", "-n", "300"}},
        Case{"B_d_P_r0", "crp0.fa", {"-S", "3", "-n", "300", "-B", "-d", "-P", "-r", "0"}},
        Case{"s_B", "crp0.fa", {"-S", "3", "-n", "200", "-s", "-B"}},
        Case{"M", "crp0.fa", {"-S", "3", "-n", "200", "-K", "2", "-M", "@pwm"}},
        Case{"b", "crp0.fa", {"-S", "3", "-n", "200", "-b", "@bg"}},
        Case{"N2", "crp0.fa", {"-S", "3", "-n", "150", "-N", "2"}},
        Case{"lengths", "threads_lengths.fa", {"-S", "5", "-n", "300"}},
        Case{
            "lengths_d_B", "threads_lengths.fa", {"-S", "5", "-n", "300", "-d", "-B", "-L", "100"}},
        Case{"lengths_s", "threads_lengths.fa", {"-S", "5", "-n", "150", "-s"}},
        Case{"lengths_r0_P", "threads_lengths.fa", {"-S", "5", "-n", "200", "-r", "0", "-P"}},
        Case{"fast_B_d", "crp0.fa", {"-S", "3", "-n", "300", "--fast", "-B", "-d"}},
        Case{"fast_lengths_d_B",
             "threads_lengths.fa",
             {"-S", "5", "-n", "300", "--fast", "-d", "-B", "-L", "100"}},
        Case{"fast_r0_P_b",
             "crp0.fa",
             {"-S", "3", "-n", "200", "--fast", "-r", "0", "-P", "-b", "@bg"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(Threads, GoldenFilesAtAnyThreadCount) {
    struct Golden {
        const char* name;
        const char* folder;
        const char* input;
        std::vector<std::string> options;
    };
    const std::vector<Golden> cases = {
        {"crp0_default", TESSALUNE_TEST_DATA, "crp0.fa", {"-S", "7"}},
        {"demo_r0", TESSALUNE_EXAMPLES, "demo.fa", {"-S", "7", "-n", "400", "-r", "0"}},
    };
    const std::string golden = std::string(TESSALUNE_TEST_DATA) + "/golden/";
    for (const Golden& c : cases) {
        for (int threads : {1, 3, 8}) {
            const Outputs o = RunAt(c.folder, c.input, c.options, threads);
            ASSERT_EQ(o.status, 0) << c.name;
            EXPECT_EQ(o.results, ReadFile(golden + c.name + ".txt")) << c.name << " at " << threads;
            EXPECT_EQ(o.modpr, ReadFile(golden + c.name + "_modpr.txt"))
                << c.name << " at " << threads;
        }
    }
}

TEST(Threads, RefusedValuesNameTheOption) {
    const std::vector<std::string> values = {"0", "-2", "two", "3x", "", "1.5", "99999999999"};
    for (const std::string& v : values) {
        const RunResult run = RunTool({"-i", DataPath("crp0.fa"), "--threads", v});
        EXPECT_EQ(run.status, 1) << v;
        EXPECT_EQ(run.err,
                  "Option --threads needs a whole number from 1 to 1024, not \"" + v + "\"\n")
            << v;
        EXPECT_EQ(run.out, "") << v;
    }
    const RunResult missing = RunTool({"-i", DataPath("crp0.fa"), "--threads"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Option --threads needs a value (N)\n");
}
