// Every destination is checked before the first iteration: one that cannot
// be written, or that is one of the input files, stops the tool with one
// line on standard error and exit status 1 before anything is read or run.
// With --outdir a relative -o lies inside the folder and an absolute one is
// used as it is.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(Destinations, RefusedBeforeTheFirstIteration) {
    struct Case {
        std::vector<std::string> options;  // after -i in.fa -n 20
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"-o", "plain/out.txt"}, "Cannot write results file plain/out.txt: Not a directory\n"},
        {{"--checkpoint", "plain/ck"}, "Cannot write checkpoint plain/ck: Not a directory\n"},
        {{"--checkpoint", "folder"}, "Cannot write checkpoint folder: Is a directory\n"},
        {{"--outdir", "plain/od"}, "Cannot create output folder plain/od: Not a directory\n"},
        {{"-o", "in.fa"}, "Cannot write results file in.fa: it is the input file in.fa (-i)\n"},
        {{"-o", "link.fa"}, "Cannot write results file link.fa: it is the input file in.fa (-i)\n"},
        {{"-o", "R.txt", "-b", "R.txt_modpr.txt"},
         "Cannot write results file R.txt_modpr.txt: it is the input file R.txt_modpr.txt "
         "(-b)\n"},
        {{"-M", "pwm.txt", "--checkpoint", "pwm.txt"},
         "Cannot write checkpoint pwm.txt: it is the input file pwm.txt (-M)\n"},
        {{"--outdir", "od", "-o", "../in.fa"},
         "Cannot write results file od/../in.fa: it is the input file in.fa (-i)\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string input = ReadFile(DataPath("crp0.fa"));
        dir.Write("in.fa", input);
        dir.Write("plain", "a file, not a folder\n");
        dir.Copy("pwm.txt", "moves_pwm8.txt");
        dir.Write("R.txt_modpr.txt", "1\t0\t0.25\t0.25\t0.25\t0.25\t1\n");
        ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
        ASSERT_EQ(symlink("in.fa", dir.File("link.fa").c_str()), 0);
        std::vector<std::string> words = {"-i", "in.fa", "-n", "20"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const auto run = RunTool(words, dir.path());
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "") << "nothing is read or run before the refusal";
        EXPECT_EQ(ReadFile(dir.File("in.fa")), input);
        EXPECT_FALSE(FileExists(dir.File("Output.txt")));
        EXPECT_FALSE(FileExists(dir.File("Output.txt_modpr.txt")));
    }
}

// A folder that exists but cannot be written, even by root: /sys (the
// reason varies with the system: permission denied, read-only).
TEST(Destinations, AnExistingFolderThatCannotBeWritten) {
    if (!FileExists("/sys/kernel")) GTEST_SKIP() << "no /sys";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--outdir", "/sys"}, "Cannot write in output folder /sys: "},
        {{"-o", "/sys/out.txt"}, "Cannot write results file /sys/out.txt: "},
        {{"--checkpoint", "/sys/ck"}, "Cannot write checkpoint /sys/ck: "},
    };
    ScratchDir dir;
    dir.Copy("in.fa", "crp0.fa");
    for (const auto& [options, start] : cases) {
        std::vector<std::string> words = {"-i", "in.fa", "-n", "20"};
        words.insert(words.end(), options.begin(), options.end());
        const auto run = RunTool(words, dir.path());
        EXPECT_EQ(run.status, 1) << start;
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(Destinations, ResultsFileInsideOrOutsideTheOutputFolder) {
    ScratchDir dir;
    dir.Copy("in.fa", "crp0.fa");
    struct Case {
        std::string o;        // the -o value
        std::string results;  // where the results file lands (in the scratch folder)
        std::string link;     // the report's link to it
    };
    const std::vector<Case> cases = {
        {"mine.txt", "od/mine.txt", "mine.txt"},
        {"sub/deeper/mine.txt", "od/sub/deeper/mine.txt", "sub/deeper/mine.txt"},
        {dir.File("elsewhere.txt"), "elsewhere.txt", "../elsewhere.txt"},
    };
    for (const Case& c : cases) {
        const auto run = RunTool(
            {"-i", "in.fa", "-S", "2", "-n", "20", "--outdir", "od", "-o", c.o}, dir.path());
        ASSERT_EQ(run.status, 0) << c.o << "\n" << run.err;
        EXPECT_NE(ReadFile(dir.File(c.results)).find("Motif_1"), std::string::npos) << c.o;
        EXPECT_TRUE(FileExists(dir.File(c.results + "_modpr.txt"))) << c.o;
        EXPECT_TRUE(FileExists(dir.File("od/summary.json"))) << c.o;
        // The report links the results file from the folder.
        EXPECT_NE(ReadFile(dir.File("od/report.html"))
                      .find("<a href=\"" + c.link + "\">results file</a>"),
                  std::string::npos)
            << c.o;
    }
    EXPECT_FALSE(FileExists(dir.File("od/" + dir.path())));
}
