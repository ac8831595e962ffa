// An --outdir holds the files of one run. A new run into a folder that holds
// an earlier run replaces them as a whole (saying so in one line), but only
// once its own results are ready: a run that fails or is stopped before
// leaves them as they were, and a resumed run is the same run, not a new one.
// A lock keeps a second run out while one writes there, so two runs at the
// same time never mix their files.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ChildRun.h"
#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

namespace {

const char* const kReplaced =
    "Tessalune: warning: output folder od held the files of an earlier run: they are replaced "
    "by this run's\n";

// Standard error without the significance lines and the lines that name
// motifs left out of motifs.meme (these short runs find few sites).
std::string WithoutLeftOut(const std::string& text) {
    const std::string err = testsupport::WithoutSignificance(text);
    std::string kept;
    std::size_t from = 0;
    for (std::size_t end; (end = err.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = err.substr(from, end + 1 - from);
        if (line.find("left out of motifs.meme") == std::string::npos) kept += line;
    }
    return kept + err.substr(from);
}

// Every file a run leaves in od (the run time left out), with its name.
std::string FolderText(const ScratchDir& dir) {
    const auto list = RunShell("cd od && find . -type f | LC_ALL=C sort", dir.path());
    std::string text;
    std::size_t from = 0;
    for (std::size_t end; (end = list.out.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string name = list.out.substr(from, end - from);
        std::string body = ReadFile(dir.File("od/" + name));
        body = testsupport::WithoutRunTime(body);
        text += "== " + name + "\n" + body;
    }
    return text;
}

std::vector<std::string> Words(unsigned seed, const std::vector<std::string>& more = {}) {
    std::vector<std::string> words = {"-i", "in.fa", "-S",       std::to_string(seed),
                                      "-n", "200",   "--outdir", "od"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// A scratch folder with the input, and the folder od as run `seed` alone leaves it.
std::string Alone(unsigned seed, const std::vector<std::string>& more = {}) {
    ScratchDir dir;
    dir.Copy("in.fa", "crp0.fa");
    EXPECT_EQ(RunTool(Words(seed, more), dir.path()).status, 0);
    return FolderText(dir);
}

}  // namespace

TEST(OutputFolder, ANewRunReplacesAnEarlierOneAsAWhole) {
    ScratchDir dir;
    dir.Copy("in.fa", "crp0.fa");
    ASSERT_EQ(RunTool(Words(1, {"-N", "2"}), dir.path()).status, 0);
    const std::string earlier = FolderText(dir);
    // A run that fails before its results leaves the earlier files alone.
    const auto bad = RunTool({"-i", "missing.fa", "-S", "2", "--outdir", "od"}, dir.path());
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(FolderText(dir), earlier);
    // So does a run stopped before its results; resumed, it replaces them.
    const auto stopped =
        RunTool(Words(2, {"--checkpoint", "ck", "--stop-after-iteration", "50"}), dir.path());
    EXPECT_EQ(stopped.status, 143);
    EXPECT_EQ(stopped.err.find("held the files"), std::string::npos);
    EXPECT_EQ(FolderText(dir), earlier);
    dir.Write("od/notes.txt", "the user's own file\n");
    const auto resumed = RunTool({"--resume", "ck"}, dir.path());
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(WithoutLeftOut(resumed.err), kReplaced);
    EXPECT_EQ(ReadFile(dir.File("od/notes.txt")), "the user's own file\n");
    ASSERT_EQ(std::remove(dir.File("od/notes.txt").c_str()), 0);
    EXPECT_EQ(FolderText(dir), Alone(2, {"--checkpoint", "ck"}));
}

// A resumed run into its own folder is the same run: the files of its
// earlier runs of -N stay, and nothing is said.
TEST(OutputFolder, AResumedRunKeepsItsOwnFiles) {
    ScratchDir dir;
    dir.Copy("in.fa", "crp0.fa");
    const auto stopped = RunTool(
        Words(5, {"-N", "2", "--checkpoint", "ck", "--stop-after-iteration", "250"}), dir.path());
    ASSERT_EQ(stopped.status, 143);
    ASSERT_TRUE(FileExists(dir.File("od/run_1/summary.json")));
    const auto resumed = RunTool({"--resume", "ck"}, dir.path());
    ASSERT_EQ(resumed.status, 0);
    EXPECT_EQ(WithoutLeftOut(resumed.err), "");
    EXPECT_EQ(FolderText(dir), Alone(5, {"-N", "2", "--checkpoint", "ck"}));
}

TEST(OutputFolder, ASecondRunIsKeptOutWhileTheFirstWrites) {
    ScratchDir dir;
    dir.Copy("in.fa", "crp0.fa");
    const std::string tool = ShellQuote(TESSALUNE_BINARY);
    const auto run = RunShell(
        tool +
            " -i in.fa -S 1 -n 100000 --outdir od >first.out 2>first.err & p=$!\n"
            "for i in $(seq 200); do [ -s od/.tessalune.lock ] && break; sleep 0.05; done\n" +
            tool +
            " -i in.fa -S 2 -n 20 --outdir od; echo \"status $?\"\n"
            "echo \"first $p\" >&2; kill -9 $p; wait $p\n",
        dir.path());
    const std::string pid = run.err.substr(run.err.find("first ") + 6);
    EXPECT_NE(run.out.find("status 1\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.substr(0, run.err.find("first ")),
              "Output folder od is in use by another run of Tessalune (process " +
                  pid.substr(0, pid.find('\n')) +
                  "): wait for it to end or choose another --outdir\n");
}

// Two runs started together on one folder: one is kept out, or they follow
// each other; either way the folder holds exactly one run's files.
TEST(OutputFolder, TwoRunsAtOnceNeverMix) {
    const std::string first = Alone(1), second = Alone(2);
    for (int trial = 0; trial < 3; ++trial) {
        ScratchDir dir;
        dir.Copy("in.fa", "crp0.fa");
        const std::string tool = ShellQuote(TESSALUNE_BINARY);
        const auto both =
            RunShell(tool + " -i in.fa -S 1 -n 200 --outdir od >1.out 2>1.err & a=$!\n" + tool +
                         " -i in.fa -S 2 -n 200 --outdir od >2.out 2>2.err & b=$!\n"
                         "wait $a; echo $?; wait $b; echo $?\n",
                     dir.path());
        const std::string held = FolderText(dir);
        EXPECT_TRUE(held == first || held == second) << "trial " << trial << ": " << both.out;
        for (const char* err : {"1.err", "2.err"}) {
            const std::string text = WithoutLeftOut(ReadFile(dir.File(err)));
            EXPECT_TRUE(text.empty() || text == kReplaced ||
                        text.find("is in use by another run of Tessalune") != std::string::npos)
                << text;
        }
    }
}
