// The memory check through the real binary: a run whose estimate exceeds
// the memory it may use stops after reading its input, before the first
// iteration, with one line naming both figures; a bad size is refused
// before anything is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::RunTool;
using testsupport::ScratchDir;

// Runs the binary on crp0.fa with K = 1 under a 64 KB cap and expects exit status 1, one stdout
// line giving the estimate and the 64.0 KB figure, and no Output.txt in the scratch directory.
TEST(MaxMemoryBinary, TinyLimitStopsBeforeTheFirstIteration) {
    ScratchDir cwd;
    const auto run =
        RunTool({"-i", DataPath("crp0.fa"), "-S", "1", "--max-memory", "64K"}, cwd.path());
    EXPECT_EQ(run.status, 1);
    const std::string prefix = "Not enough memory for this run: it needs about ";
    const std::string suffix = ", 64.0 KB available (--max-memory)\n";
    // rfind(prefix, 0) returns 0 only when the output begins with prefix, so this checks that it
    // starts with it.
    EXPECT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
    // ASSERT stops the test here, so the size subtraction below cannot wrap on a short output.
    ASSERT_GE(run.out.size(), suffix.size());
    EXPECT_EQ(run.out.substr(run.out.size() - suffix.size()), suffix) << run.out;
    // The first newline must be the last character; a progress line before the message would put
    // one earlier.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line, no progress: " << run.out;
    EXPECT_FALSE(FileExists(cwd.File("Output.txt")));
}

TEST(MaxMemoryBinary, AmpleLimitChangesNothingButTheEchoedCommandLine) {
    ScratchDir plain;
    ScratchDir capped;
    const std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-S", "2", "-n", "60"};
    std::vector<std::string> withCap = args;
    withCap.insert(withCap.end(), {"--max-memory", "4G"});
    const auto a = RunTool(args, plain.path());
    const auto b = RunTool(withCap, capped.path());
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0) << b.out;
    const std::string echo = " --max-memory 4G ";
    std::string expected = testsupport::ReadFile(plain.File("Output.txt"));
    // The echoed command line in Output.txt must hold " -n 60 " so the cap's echo can be placed
    // after it.
    const std::size_t at = expected.find(" -n 60 ");
    ASSERT_NE(at, std::string::npos);
    // at + 6 is just past " -n 60", and echo minus its last space is " --max-memory 4G", so " -n
    // 60 x" becomes " -n 60 --max-memory 4G x".
    expected.insert(at + 6, echo.substr(0, echo.size() - 1));
    EXPECT_EQ(testsupport::ReadFile(capped.File("Output.txt")), expected);
    // The motif output file must match byte for byte, showing that an ample cap leaves the results
    // unchanged.
    EXPECT_EQ(testsupport::ReadFile(capped.File("Output.txt_modpr.txt")),
              testsupport::ReadFile(plain.File("Output.txt_modpr.txt")));
}

TEST(MaxMemoryBinary, BadSizesAreRefusedNamingTheOption) {
    // Words, zero, a fraction, a negative and an empty value must each give status 1, a stderr
    // message naming the option, empty stdout and no Output.txt.
    for (const char* value : {"lots", "0", "1.5G", "-2G", ""}) {
        ScratchDir cwd;
        const auto run =
            RunTool({"-i", DataPath("crp0.fa"), "-S", "1", "--max-memory", value}, cwd.path());
        EXPECT_EQ(run.status, 1) << value;
        EXPECT_EQ(run.err.rfind("Option --max-memory needs a size", 0), 0u) << value << run.err;
        EXPECT_EQ(run.out, "") << value;
        EXPECT_FALSE(FileExists(cwd.File("Output.txt"))) << value;
    }
}
