// The model options on the real binary: refused combinations are named, and
// a run with --accurate keeps its words in the echoed command line.

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(ModelOptionsBinary, LocalBackgroundRefusesABackgroundFile) {
    ScratchDir dir;
    const auto r = RunTool({"-i", testsupport::DataPath("crp0.fa"), "-b", "bg.txt", "--local-bg", "40"},
                           dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Option --local-bg cannot be combined with a background file (-b)\n");
    EXPECT_FALSE(testsupport::FileExists(dir.File("Output.txt")));
}

TEST(ModelOptionsBinary, AccurateRunEchoesItsWords) {
    ScratchDir dir;
    const auto r = RunTool({"-i", testsupport::DataPath("crp0.fa"), "-s", "-K", "1", "--accurate",
                            "-n", "100", "-S", "2"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string report = testsupport::ReadFile(dir.File("Output.txt"));
    EXPECT_NE(report.find("-s -K 1 --accurate -n 100 -S 2 "), std::string::npos);
    EXPECT_NE(report.find("Motif_1:"), std::string::npos);
}
