// A seeded run stopped by a real SIGTERM (raised by the testing aid
// --stop-after-iteration, so the moment does not depend on machine speed)
// exits 143 with its state in the checkpoint and no results file; resumed,
// it writes every results file byte for byte as the same run never stopped.
// A checkpoint of other input, other options, another format version, or a
// damaged or cut one is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::ScratchDir;

namespace {

const char* const kBackground =
    "1\t0\t0.3\t0.2\t0.25\t0.25\t1\n"
    "2\t0\t0.1\t0.2\t0.3\t0.4\t50\n";

// Runs "./Tessalune words" inside dir (the binary linked there); the exit status.
int RunIn(const ScratchDir& dir, const std::vector<std::string>& words, const char* log) {
    std::string command = "cd '" + dir.path() + "' && ./Tessalune";
    for (const std::string& w : words) command += " '" + w + "'";
    command += std::string(" >>") + log + " 2>>" + log + ".err";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A scratch folder with the binary, the input and the background and matrix files.
void Prepare(const ScratchDir& dir) {
    ASSERT_EQ(symlink(TESSALUNE_BINARY, dir.File("Tessalune").c_str()), 0);
    dir.Write("in.fa", ReadFile(DataPath("crp0.fa")));
    dir.Write("bg.txt", kBackground);
    dir.Write("pwm.txt", ReadFile(DataPath("moves_pwm8.txt")));
}

// The results files a run leaves (summary.json without its wall time).
std::vector<std::string> ResultFiles(const ScratchDir& dir, bool outdir, bool several) {
    std::vector<std::string> names = {"Output.txt", "Output.txt_modpr.txt"};
    if (outdir) {
        names = {"od/Output.txt", "od/Output.txt_modpr.txt"};
        const std::vector<std::string> runs =
            several ? std::vector<std::string>{"od/run_1/", "od/run_2/"} : std::vector<std::string>{"od/"};
        for (const std::string& run : runs) {
            for (const char* f : {"motifs.meme", "sites.bed", "sites.gff3", "modules.bed",
                                  "modpr.bedgraph", "summary.json"})
                names.push_back(run + f);
        }
    }
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::string text = ReadFile(dir.File(name));
        for (std::size_t wall = text.find("\"wallSeconds\""); wall != std::string::npos;
             wall = text.find("\"wallSeconds\"", wall))
            text.erase(wall, text.find('\n', wall) - wall);
        texts.push_back(text);
    }
    return texts;
}

struct Case {
    const char* what;
    std::vector<std::string> options;
    int stopAfter;  // iterations of the process before the stop
};

class StoppedAndResumed : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(StoppedAndResumed, WritesTheFilesOfARunNeverStopped) {
    const Case& c = GetParam();
    std::vector<std::string> words = {"-i", "in.fa", "-S", "3", "-n", "300"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    words.insert(words.end(), {"--checkpoint", "state.ck"});
    bool outdir = false, several = false;
    for (const std::string& w : c.options) {
        outdir = outdir || w == "--outdir";
        several = several || w == "-N";
    }

    ScratchDir whole;
    Prepare(whole);
    ASSERT_EQ(RunIn(whole, words, "log"), 0) << ReadFile(whole.File("log.err"));
    EXPECT_FALSE(FileExists(whole.File("state.ck")));  // a finished run leaves none

    ScratchDir parts;
    Prepare(parts);
    std::vector<std::string> stopped = words;
    stopped.insert(stopped.end(), {"--stop-after-iteration", std::to_string(c.stopAfter)});
    ASSERT_EQ(RunIn(parts, stopped, "log"), 143);
    EXPECT_TRUE(FileExists(parts.File("state.ck")));
    EXPECT_FALSE(FileExists(parts.File("state.ck.tmp")));
    if (!several) {
        EXPECT_FALSE(FileExists(parts.File(outdir ? "od/Output.txt" : "Output.txt")));
        EXPECT_FALSE(FileExists(parts.File(outdir ? "od/Output.txt_modpr.txt" : "Output.txt_modpr.txt")));
    }
    ASSERT_EQ(RunIn(parts, {"--resume", "state.ck", "--threads", "2"}, "log"), 0)
        << ReadFile(parts.File("log.err"));
    EXPECT_FALSE(FileExists(parts.File("state.ck")));

    const std::vector<std::string> expected = ResultFiles(whole, outdir, several);
    const std::vector<std::string> got = ResultFiles(parts, outdir, several);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_NE(expected[0].find("Motif"), std::string::npos);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], expected[i]) << "file " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, StoppedAndResumed,
    testing::Values(Case{"plain", {}, 150}, Case{"B_d", {"-B", "-d"}, 260},
                    Case{"P", {"-P"}, 40}, Case{"last_iteration", {}, 300}, Case{"b_M", {"-b", "bg.txt", "-M", "pwm.txt", "-K", "2"}, 1},
                    Case{"N2_in_second_run", {"-N", "2"}, 420},
                    Case{"outdir_N2_in_first_run", {"-N", "2", "--outdir", "od"}, 100},
                    Case{"outdir_threads", {"--outdir", "od", "-B", "--threads", "2"}, 299}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(Checkpoint, RefusesAnotherInputOtherOptionsAndADamagedFile) {
    ScratchDir dir;
    Prepare(dir);
    const std::vector<std::string> words = {"-i", "in.fa", "-S", "3", "-n", "200",
                                            "--checkpoint", "state.ck",
                                            "--stop-after-iteration", "100"};
    ASSERT_EQ(RunIn(dir, words, "log"), 143);
    const std::string state = ReadFile(dir.File("state.ck"));

    // Other options than the stored ones.
    EXPECT_EQ(RunIn(dir, {"-i", "in.fa", "-S", "4", "-n", "200", "--resume", "state.ck"}, "other"), 1);
    EXPECT_NE(ReadFile(dir.File("other.err")).find("was made with other options: -i in.fa -S 3 -n 200"),
              std::string::npos);
    // The same options given again are accepted (checked further below).

    // The input changed since.
    const std::string input = ReadFile(dir.File("in.fa"));
    dir.Write("in.fa", input + ">extra\nACGTACGTACGTACGTACGT\n");
    EXPECT_EQ(RunIn(dir, {"--resume", "state.ck"}, "input"), 1);
    EXPECT_NE(ReadFile(dir.File("input.err")).find("does not match input file in.fa"),
              std::string::npos);
    dir.Write("in.fa", input);

    // A damaged file and a file of another format version.
    std::string damaged = state;
    damaged[damaged.size() / 2] ^= 0x5a;
    dir.Write("damaged.ck", damaged);
    EXPECT_EQ(RunIn(dir, {"--resume", "damaged.ck"}, "damaged"), 1);
    EXPECT_NE(ReadFile(dir.File("damaged.err")).find("damaged"), std::string::npos);
    dir.Write("cut.ck", state.substr(0, state.size() / 3));
    EXPECT_EQ(RunIn(dir, {"--resume", "cut.ck"}, "cut"), 1);
    EXPECT_NE(ReadFile(dir.File("cut.err")).find("damaged"), std::string::npos);
    std::string later = state;
    later[8] = 9;
    dir.Write("later.ck", later);
    EXPECT_EQ(RunIn(dir, {"--resume", "later.ck"}, "later"), 1);
    EXPECT_NE(ReadFile(dir.File("later.err")).find("format version 9"), std::string::npos);
    EXPECT_EQ(RunIn(dir, {"--resume", "missing.ck"}, "missing"), 1);
    EXPECT_NE(ReadFile(dir.File("missing.err")).find("Cannot resume from checkpoint missing.ck"),
              std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("Output.txt")));

    // Nothing refused touched the checkpoint; the full command line with
    // --resume continues it.
    EXPECT_EQ(ReadFile(dir.File("state.ck")), state);
    std::vector<std::string> again = {"-i", "in.fa", "-S", "3", "-n", "200", "--checkpoint",
                                      "state.ck", "--resume", "state.ck"};
    EXPECT_EQ(RunIn(dir, again, "again"), 0) << ReadFile(dir.File("again.err"));
    EXPECT_TRUE(FileExists(dir.File("Output.txt")));
}

TEST(Checkpoint, OptionErrorsNameTheOption) {
    ScratchDir dir;
    Prepare(dir);
    struct Bad {
        std::vector<std::string> words;
        const char* message;
    };
    const std::vector<Bad> cases = {
        {{"-i", "in.fa", "--checkpoint-every", "0"}, "Option --checkpoint-every needs a number"},
        {{"-i", "in.fa", "--checkpoint-every", "x"}, "Option --checkpoint-every needs a number"},
        {{"-i", "in.fa", "--stop-after-iteration", "5"}, "Option --stop-after-iteration needs --checkpoint"},
        {{"-i", "in.fa", "--checkpoint", "c", "--stop-after-iteration", "-1"},
         "Option --stop-after-iteration needs a whole number"},
        {{"-i", "in.fa", "--resume"}, "Option --resume needs a value"},
        {{"-i", "in.fa", "--checkpoint", "c", "--chains", "2"},
         "Option --checkpoint cannot be combined with --chains"},
        {{"-i", "missing.fa", "--checkpoint", "c"}, "Cannot read input file missing.fa"},
    };
    for (const Bad& bad : cases) {
        std::remove(dir.File("bad.err").c_str());
        EXPECT_EQ(RunIn(dir, bad.words, "bad"), 1) << bad.message;
        EXPECT_NE(ReadFile(dir.File("bad.err")).find(bad.message), std::string::npos)
            << ReadFile(dir.File("bad.err"));
    }
}
