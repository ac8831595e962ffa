// --outdir and the other long options through the real binary: the classic
// files move into the folder unchanged, -N runs get folders of their own, and
// every refusal is one line with exit status 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/LongOptions.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::PastCommandLine;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(OutdirBinary, HelpAndVersion) {
    const auto version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Tessalune 1.0\n");
    // --help and -h must give the same usage text and exit status 0.
    for (const char* word : {"--help", "-h"}) {
        const auto help = RunTool({word});
        EXPECT_EQ(help.status, 0) << word;
        EXPECT_NE(help.out.find("\nUsage: ./Tessalune -i Seqfile (options)\n"), std::string::npos);
        // The long options' usage text must appear in the help as one unbroken block.
        EXPECT_NE(help.out.find(LongOptionUsage()), std::string::npos) << word;
    }
}

TEST(OutdirBinary, RefusalsAreOneLineOnStandardError) {
    ScratchDir dir;
    // A plain file, so creating a folder below it fails with the system's "Not a directory".
    const std::string file = dir.Write("plain", "x");
    struct Case {
        std::vector<std::string> words;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"-i", DataPath("crp0.fa"), "--frobnicate"}, "Unknown option --frobnicate (see --help)\n"},
        {{"-i", DataPath("crp0.fa"), "--outdir"}, "Option --outdir needs a value (DIR)\n"},
        {{"-i", DataPath("crp0.fa"), "--outdir", file + "/sub"},
         "Cannot create output folder " + file + "/sub: Not a directory\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunTool(c.words, dir.path());
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
        // Each refusal comes before anything reaches standard output.
        EXPECT_EQ(run.out, "") << "nothing is read or written before the refusal";
    }
}

TEST(OutdirBinary, ClassicFilesMoveIntoTheFolderUnchanged) {
    ScratchDir plain, folder;
    const std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-S", "7", "-n", "120"};
    const auto a = RunTool(args, plain.path());
    std::vector<std::string> withDir = args;
    // The results move to a nested folder created by the run, under a name given with -o.
    withDir.insert(withDir.end(), {"--outdir", "res/deep", "-o", "mine.txt"});
    const auto b = RunTool(withDir, folder.path());
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    // The echoed command lines differ in --outdir and -o, so output is compared from past them.
    EXPECT_EQ(PastCommandLine(a.out), PastCommandLine(b.out));
    EXPECT_EQ(PastCommandLine(ReadFile(plain.File("Output.txt"))),
              PastCommandLine(ReadFile(folder.File("res/deep/mine.txt"))));
    EXPECT_EQ(ReadFile(plain.File("Output.txt_modpr.txt")),
              ReadFile(folder.File("res/deep/mine.txt_modpr.txt")));
    // With --outdir, the -o name is not also written at the top of the run folder.
    EXPECT_FALSE(FileExists(folder.File("mine.txt")));
}

TEST(OutdirBinary, RepeatedRunsGetTheirOwnFolders) {
    ScratchDir dir;
    const auto run =
        RunTool({"-i", DataPath("crp0.fa"), "-S", "3", "-n", "60", "-N", "2", "--outdir", "out"},
                dir.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(FileExists(dir.File("out/run_1")));
    EXPECT_TRUE(FileExists(dir.File("out/run_2")));
    // -N 2 makes exactly two numbered folders.
    EXPECT_FALSE(FileExists(dir.File("out/run_3")));
    // The classic files are appended in the folder, one report per run.
    const std::string report = ReadFile(dir.File("out/Output.txt"));
    std::size_t reports = 0;
    // Counts report headers; searching again from at + 1 moves past the header just found.
    for (std::size_t at = report.find("Tessalune 1.0:"); at != std::string::npos;
         at = report.find("Tessalune 1.0:", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
}
