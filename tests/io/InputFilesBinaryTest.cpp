// The binary on input files as users have them: a gzip-compressed sequence
// file gives the very same results files as the plain one; a corrupt,
// truncated or binary file ends the run before any results file exists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(InputFilesBinary, GzipInputGivesByteIdenticalResults) {
    // Same file name in both folders, so the echoed command lines agree too.
    ScratchDir plainDir;
    ScratchDir packedDir;
    plainDir.Write("in.fa", ReadFile(DataPath("crp0.fa")));
    packedDir.Write("in.fa", ReadFile(DataPath("input/crp0.fa.gz")));
    const std::vector<std::string> args = {"-i", "in.fa", "-S", "3", "-n", "200", "-B"};
    const auto plain = RunTool(args, plainDir.path());
    const auto packed = RunTool(args, packedDir.path());
    ASSERT_EQ(plain.status, 0) << plain.out;
    ASSERT_EQ(packed.status, 0) << packed.out;
    EXPECT_EQ(packed.out, plain.out);
    for (const char* name : {"Output.txt", "Output.txt_modpr.txt"}) {
        const std::string expected = ReadFile(plainDir.File(name));
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_EQ(ReadFile(packedDir.File(name)), expected) << name;
    }
}

TEST(InputFilesBinary, UnusableSequenceFilesStopBeforeAnyResults) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"truncated gzip", ReadFile(DataPath("input/truncated.fa.gz")),
         "corrupt or truncated compressed data"},
        {"corrupt gzip", ReadFile(DataPath("input/corrupt.fa.gz")),
         "corrupt or truncated compressed data"},
        {"NUL in a sequence", ReadFile(DataPath("input/nul_in_sequence.fa")),
         "line 4: a control byte (0x00) at column 5"},
    };
    for (const auto& c : cases) {
        ScratchDir cwd;
        const std::string path = cwd.Write("input.fa", c.bytes);
        const auto run = RunTool({"-i", path, "-S", "1", "-n", "10"}, cwd.path());
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "Input sequence file error!\n") << c.what;
        EXPECT_EQ(run.err.rfind("Tessalune: " + path + ": " + c.reason, 0), 0u)
            << c.what << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": one line";
        EXPECT_FALSE(FileExists(cwd.File("Output.txt"))) << c.what;
        EXPECT_FALSE(FileExists(cwd.File("Output.txt_modpr.txt"))) << c.what;
    }
}
