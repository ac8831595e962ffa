// The model options on the real binary: refused combinations are named, and
// a run with --accurate keeps its words in the echoed command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(ModelOptionsBinary, WordStartRefusesAMatrixFile) {
    ScratchDir dir;
    const auto r = RunTool({"-i", testsupport::DataPath("crp0.fa"), "-M",
                            testsupport::DataPath("moves_pwm8.txt"), "--word-start"},
                           dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Option --word-start cannot be combined with a matrix file (-M)\n");
    EXPECT_FALSE(testsupport::FileExists(dir.File("Output.txt")));
}

// The preset with modules (the enriched-word start and the site cost) and the
// repeat mask: the start names its words on standard error, the echoed
// command line keeps every word, and the run repeats byte for byte under -S.
TEST(ModelOptionsBinary, WordStartIsReproducible) {
    ScratchDir dir;
    const std::vector<std::string> args = {"-i", testsupport::DataPath("crp0.fa"), "-K", "2",
                                           "--accurate", "--mask-repeats", "-n", "120", "-S", "4"};
    std::vector<std::string> first = args, second = args;
    for (const char* w : {"-o", "a.txt"}) first.push_back(w);
    for (const char* w : {"-o", "b.txt"}) second.push_back(w);
    const auto a = RunTool(first, dir.path());
    const auto b = RunTool(second, dir.path());
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(a.err.rfind("Word start: motif 1 from ", 0), 0u) << a.err;
    EXPECT_NE(a.err.find("\nWord start: motif 2 "), std::string::npos) << a.err;
    EXPECT_NE(a.out.find("--accurate --mask-repeats -n 120 -S 4 -o a.txt "), std::string::npos);
    EXPECT_EQ(testsupport::PastCommandLine(testsupport::ReadFile(dir.File("a.txt"))),
              testsupport::PastCommandLine(testsupport::ReadFile(dir.File("b.txt"))));
    EXPECT_EQ(testsupport::ReadFile(dir.File("a.txt_modpr.txt")),
              testsupport::ReadFile(dir.File("b.txt_modpr.txt")));
}
