// With --fast no value that a draw or a results file reads comes from the C
// library's exp, log or lgamma: seeded runs of the real binary with a stand-in
// C library that moves every exp, log, lgamma, pow, log1p, expm1, log10 and
// log2 result by one unit in the last place (tests/support/nudged_libm,
// loaded with LD_PRELOAD) write the same standard output, results files and
// standard files as runs without it, apart from the run times and the p-
// and E-values that summary.json writes as numbers (10 to the power of their
// log10, which it writes too, from the C library's pow: the significance
// step's values themselves take the kernel's functions). A faithful
// run with the stand-in shows that it is in place: it counts the calls and
// its log posteriors move.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildRun.h"
#include "support/TestSupport.h"

using testsupport::ChildSettings;
using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::RunToolWith;
using testsupport::ScratchDir;
using testsupport::WithoutRunTime;

namespace {

// summary.json without the lines of p- and E-values written as numbers
// ("pValue", "eValue", "bestEValue"; their log10 lines stay).
std::string WithoutSignificanceValues(const std::string& text) {
    std::istringstream in(text);
    std::string kept, line;
    while (std::getline(in, line)) {
        if (line.find("\"pValue\"") == std::string::npos &&
            line.find("\"eValue\"") == std::string::npos &&
            line.find("\"bestEValue\"") == std::string::npos)
            kept += line + "\n";
    }
    return kept;
}

struct Outputs {
    RunResult run;
    std::map<std::string, std::string> files;         // every file the run wrote, by name
    std::map<std::string, unsigned long long> calls;  // with the stand-in: its calls
};

// A run in its own folder (so the echoed command lines match), with the
// stand-in C library when nudged.
Outputs RunBinary(const std::vector<std::string>& args, bool nudged) {
    ScratchDir dir;
    ChildSettings child;
    if (nudged) {
        child.environment = {{"LD_PRELOAD", TESSALUNE_NUDGED_LIBM},
                             {"NUDGED_LIBM_COUNTS", dir.File("calls.txt")},
                             {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    }
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--outdir", "out", "--threads", "2"});
    Outputs o;
    o.run = RunToolWith(all, dir.path(), child);
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out")))
        o.files[entry.path().filename().string()] = WithoutRunTime(ReadFile(entry.path()));
    if (nudged) {
        std::istringstream counts(ReadFile(dir.File("calls.txt")));
        std::string name;
        unsigned long long n = 0;
        while (counts >> name >> n) o.calls[name] = n;
    }
    return o;
}

struct Case {
    const char* what;
    std::vector<std::string> args;  // "@name": a fixture of tests/data
};

std::vector<std::string> Args(std::vector<std::string> args) {
    for (std::string& a : args) {
        if (a == "@demo") a = std::string(TESSALUNE_EXAMPLES) + "/demo.fa";
        if (a[0] == '@') a = DataPath(a.substr(1));
    }
    return args;
}

}  // namespace

class NudgedLibrary : public testing::TestWithParam<Case> {};

TEST_P(NudgedLibrary, LeavesFastRunsUnchanged) {
    const std::vector<std::string> args = Args(GetParam().args);
    const Outputs plain = RunBinary(args, false);
    const Outputs nudged = RunBinary(args, true);
    ASSERT_EQ(plain.run.status, 0) << plain.run.err;
    ASSERT_EQ(nudged.run.status, 0) << nudged.run.err;
    ASSERT_FALSE(nudged.calls.empty()) << "the stand-in was not loaded";
    EXPECT_EQ(nudged.run.out, plain.run.out);
    EXPECT_EQ(nudged.run.err, plain.run.err);
    ASSERT_EQ(nudged.files.size(), plain.files.size());
    EXPECT_GE(plain.files.size(), 8u);  // results, module probabilities, the standard files
    for (const auto& [name, text] : plain.files) {
        if (name == "summary.json") {
            EXPECT_EQ(WithoutSignificanceValues(nudged.files.at(name)),
                      WithoutSignificanceValues(text));
        } else {
            EXPECT_EQ(nudged.files.at(name), text) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NudgedLibrary,
    testing::Values(Case{"modules_B_d",
                         {"-i", "@demo", "-S", "7", "-n", "400", "-B", "-d", "--fast"}},
                    Case{"P_local_bg_site_cost",
                         {"-i", "@demo", "-S", "3", "-n", "300", "-P", "--local-bg", "20",
                          "--site-cost", "1", "-B", "--fast"}},
                    Case{"seq_bg_r0_word_start",
                         {"-i", "@crp0.fa", "-S", "5", "-n", "300", "--seq-bg", "-r", "0",
                          "--word-start", "--fast"}},
                    Case{"accurate", {"-i", "@crp0.fa", "-S", "3", "-n", "300", "--accurate"}},
                    Case{"s_M",
                         {"-i", "@crp0.fa", "-S", "5", "-n", "300", "-s", "-K", "2", "-M",
                          "@moves_pwm8.txt", "-B", "--fast"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// Without --fast the run takes the C library's values: the stand-in is
// called millions of times and the log posteriors it writes move.
TEST(FaithfulRun, TakesTheNudgedValues) {
    const std::vector<std::string> args = Args({"-i", "@demo", "-S", "7", "-n", "200"});
    const Outputs plain = RunBinary(args, false);
    const Outputs nudged = RunBinary(args, true);
    ASSERT_EQ(plain.run.status, 0) << plain.run.err;
    ASSERT_EQ(nudged.run.status, 0) << nudged.run.err;
    EXPECT_GT(nudged.calls.at("log"), 100000u);
    EXPECT_GT(nudged.calls.at("exp"), 100000u);
    EXPECT_NE(nudged.files.at("summary.json"), plain.files.at("summary.json"));
}
