// A seeded run stopped by a real SIGTERM (raised by the testing aid
// --stop-after-iteration, so the moment does not depend on machine speed)
// exits 143 with its state in the checkpoint and no results file; resumed,
// it writes every results file byte for byte as the same run never stopped.
// A checkpoint of other input, other options, another format version, or a
// damaged or cut one is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/ChildRun.h"
#include "support/Shell.h"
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
    dir.Copy("in.fa", "crp0.fa");
    dir.Write("bg.txt", kBackground);
    dir.Copy("pwm.txt", "moves_pwm8.txt");
}

// The results files a run leaves (summary.json without its wall time).
std::vector<std::string> ResultFiles(const ScratchDir& dir, bool outdir, bool several) {
    std::vector<std::string> names = {"Output.txt", "Output.txt_modpr.txt"};
    if (outdir) {
        names = {"od/Output.txt", "od/Output.txt_modpr.txt"};
        const std::vector<std::string> runs =
            several ? std::vector<std::string>{"od/run_1/", "od/run_2/"}
                    : std::vector<std::string>{"od/"};
        for (const std::string& run : runs) {
            for (const char* f : {"motifs.meme", "sites.bed", "sites.tsv", "sites.gff3",
                                  "modules.bed", "modpr.bedgraph", "summary.json"})
                names.push_back(run + f);
        }
    }
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        texts.push_back(testsupport::WithoutRunTime(ReadFile(dir.File(name))));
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
        EXPECT_FALSE(
            FileExists(parts.File(outdir ? "od/Output.txt_modpr.txt" : "Output.txt_modpr.txt")));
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
    testing::Values(Case{"plain", {}, 150}, Case{"B_d", {"-B", "-d"}, 260}, Case{"P", {"-P"}, 40},
                    Case{"last_iteration", {}, 300},
                    Case{"b_M", {"-b", "bg.txt", "-M", "pwm.txt", "-K", "2"}, 1},
                    Case{"N2_in_second_run", {"-N", "2"}, 420},
                    Case{"outdir_N2_in_first_run", {"-N", "2", "--outdir", "od"}, 100},
                    Case{"outdir_threads", {"--outdir", "od", "-B", "--threads", "2"}, 299}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(Checkpoint, RefusesAnotherInputOtherOptionsAndADamagedFile) {
    ScratchDir dir;
    Prepare(dir);
    const std::vector<std::string> words = {
        "-i", "in.fa", "-S", "3", "-n", "200", "--checkpoint", "state.ck", "--stop-after-iteration",
        "100"};
    ASSERT_EQ(RunIn(dir, words, "log"), 143);
    const std::string state = ReadFile(dir.File("state.ck"));

    // Other options than the stored ones.
    EXPECT_EQ(RunIn(dir, {"-i", "in.fa", "-S", "4", "-n", "200", "--resume", "state.ck"}, "other"),
              1);
    EXPECT_NE(
        ReadFile(dir.File("other.err")).find("was made with other options: -i in.fa -S 3 -n 200"),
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
    std::string earlier = state;
    earlier[8] = 1;
    dir.Write("earlier.ck", earlier);
    EXPECT_EQ(RunIn(dir, {"--resume", "earlier.ck"}, "earlier"), 1);
    EXPECT_NE(ReadFile(dir.File("earlier.err"))
                  .find("checkpoint format version 1, this build reads version 2: finish that "
                        "run with the build that wrote it, or start it again\n"),
              std::string::npos)
        << ReadFile(dir.File("earlier.err"));
    EXPECT_EQ(RunIn(dir, {"--resume", "missing.ck"}, "missing"), 1);
    EXPECT_NE(ReadFile(dir.File("missing.err")).find("Cannot resume from checkpoint missing.ck"),
              std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("Output.txt")));

    // Nothing refused touched the checkpoint; the full command line with
    // --resume continues it.
    EXPECT_EQ(ReadFile(dir.File("state.ck")), state);
    std::vector<std::string> again = {"-i",  "in.fa",        "-S",       "3",        "-n",
                                      "200", "--checkpoint", "state.ck", "--resume", "state.ck"};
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
        {{"-i", "in.fa", "--stop-after-iteration", "5"},
         "Option --stop-after-iteration needs --checkpoint"},
        {{"-i", "in.fa", "--checkpoint", "c", "--stop-after-iteration", "-1"},
         "Option --stop-after-iteration needs a whole number"},
        {{"-i", "in.fa", "--resume"}, "Option --resume needs a value"},
        {{"-i", "in.fa", "--checkpoint", "c", "--chains", "2"},
         "Option --checkpoint cannot be combined with --chains"},
        {{"-i", "missing.fa", "--checkpoint", "c"}, "missing.fa: No such file or directory"},
    };
    for (const Bad& bad : cases) {
        std::remove(dir.File("bad.err").c_str());
        EXPECT_EQ(RunIn(dir, bad.words, "bad"), 1) << bad.message;
        EXPECT_NE(ReadFile(dir.File("bad.err")).find(bad.message), std::string::npos)
            << ReadFile(dir.File("bad.err"));
    }
}

namespace {

using testsupport::ChildSettings;
using testsupport::RunToolWith;

// The files of a run into --outdir od with -N 2, as text to compare: the
// classic files, then each run's standard files (the run time left out).
std::vector<std::string> OutdirFiles(const ScratchDir& dir) {
    std::vector<std::string> names = {"od/Output.txt", "od/Output.txt_modpr.txt"};
    for (const char* run : {"od/run_1/", "od/run_2/"}) {
        for (const char* f : {"motifs.meme", "sites.bed", "sites.gff3", "modules.bed",
                              "modpr.bedgraph", "summary.json", "report.html"})
            names.push_back(std::string(run) + f);
    }
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        std::string text = ReadFile(dir.File(name));
        text = testsupport::WithoutRunTime(text);
        texts.push_back(name + ":\n" + text);
    }
    return texts;
}

struct Kill {
    const char* what;
    // One process each, until the last, which finishes: "stop:T" stops with
    // SIGTERM after iteration T (the testing aid), any other word kills with
    // SIGKILL at that point (the testing aid --kill-at). The first process
    // starts the run, the others resume it.
    std::vector<std::string> stops;
};

void PrintTo(const Kill& kill, std::ostream* out) {
    *out << kill.what;
}

class KilledAndResumed : public testing::TestWithParam<Kill> {};

}  // namespace

// A run killed outright (SIGKILL: no handler runs) at any moment, resumed
// from its checkpoint, writes every file byte for byte as the run never
// stopped: nothing appended before the kill is appended twice.
TEST_P(KilledAndResumed, WritesTheFilesOfARunNeverStopped) {
    const std::vector<std::string> words = {"-i", "in.fa", "-S",       "7",  "-n",           "300",
                                            "-N", "2",     "--outdir", "od", "--checkpoint", "ck"};
    ScratchDir whole;
    Prepare(whole);
    ASSERT_EQ(RunToolWith(words, whole.path(), {}).status, 0);
    ScratchDir parts;
    Prepare(parts);
    for (const std::string& stop : GetParam().stops) {
        std::vector<std::string> args =
            FileExists(parts.File("ck")) ? std::vector<std::string>{"--resume", "ck"} : words;
        ChildSettings settings;
        int status = 137;
        if (stop.compare(0, 5, "stop:") == 0) {
            args.insert(args.end(), {"--stop-after-iteration", stop.substr(5)});
            status = 143;
        } else {
            args.insert(args.end(), {"--kill-at", stop});
        }
        const auto run = RunToolWith(args, parts.path(), settings);
        ASSERT_EQ(run.status, status) << stop << "\n" << run.err;
        ASSERT_TRUE(FileExists(parts.File("ck"))) << stop;
    }
    const auto resumed = RunToolWith({"--resume", "ck"}, parts.path(), {});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_FALSE(FileExists(parts.File("ck")));
    EXPECT_FALSE(FileExists(parts.File("od/.tessalune.lock")));
    const std::vector<std::string> expected = OutdirFiles(whole);
    const std::vector<std::string> got = OutdirFiles(parts);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledAndResumed,
    testing::Values(Kill{"after_the_module_probabilities", {"modpr:1"}},
                    Kill{"after_the_report_append", {"report:1"}},
                    Kill{"after_the_standard_files", {"standard:1"}},
                    Kill{"in_run_2_before_its_first_save", {"iteration:340"}},
                    Kill{"after_the_report_of_the_last_run", {"report:2"}},
                    Kill{"after_the_standard_files_of_the_last_run", {"standard:2"}},
                    Kill{"stopped_then_killed_resuming", {"stop:40", "report:1", "iteration:100"}}),
    [](const testing::TestParamInfo<Kill>& info) { return std::string(info.param.what); });

// --resume FILE saves to FILE and removes it at the end, whatever name the
// run stored; the checkpoint it was copied from is not touched.
TEST(Checkpoint, ResumeSavesToAndRemovesTheFileGiven) {
    ScratchDir dir;
    Prepare(dir);
    ASSERT_EQ(RunIn(dir,
                    {"-i", "in.fa", "-S", "3", "-n", "200", "-N", "2", "--checkpoint", "state.ck",
                     "--stop-after-iteration", "100"},
                    "log"),
              143);
    const std::string state = ReadFile(dir.File("state.ck"));
    dir.Write("copy.ck", state);
    EXPECT_EQ(RunToolWith({"--resume", "copy.ck", "--kill-at", "saved"}, dir.path(), {}).status,
              137);
    EXPECT_NE(ReadFile(dir.File("copy.ck")), state) << "the copy moved on to run 2";
    EXPECT_EQ(RunToolWith({"--resume", "copy.ck"}, dir.path(), {}).status, 0);
    EXPECT_FALSE(FileExists(dir.File("copy.ck")));
    EXPECT_EQ(ReadFile(dir.File("state.ck")), state);
}

namespace {

// The checkpoint text with the 64-bit value at offset `at` replaced and the
// checksum (64-bit FNV-1a of every byte before it) made again, as a crafted
// file would be.
std::string WithValue(std::string state, std::size_t at, std::uint64_t value) {
    std::memcpy(&state[at], &value, sizeof value);
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i + 8 < state.size(); ++i) {
        h ^= static_cast<unsigned char>(state[i]);
        h *= 1099511628211ULL;
    }
    std::memcpy(&state[state.size() - 8], &h, sizeof h);
    return state;
}

// Offsets of the fixed fields: the iteration (4 bytes) and the draw count.
constexpr std::size_t kIterationAt = 20;
constexpr std::size_t kDrawsAt = 24;

}  // namespace

// A resume draws the generator on as often as the checkpoint says: a count no
// run of this input could have drawn is refused, and SIGTERM ends a long
// replay at once, leaving the checkpoint as it was.
TEST(Checkpoint, TheReplayOfDrawsIsBoundedAndStops) {
    ScratchDir dir;
    Prepare(dir);
    ASSERT_EQ(RunIn(dir,
                    {"-i", "in.fa", "-S", "3", "-n", "1000000", "--checkpoint", "state.ck",
                     "--stop-after-iteration", "1"},
                    "log"),
              143);
    const std::string state = ReadFile(dir.File("state.ck"));

    dir.Write("crafted.ck", WithValue(state, kDrawsAt, 1ULL << 62));
    const auto refused = RunToolWith({"--resume", "crafted.ck"}, dir.path(), {});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Checkpoint crafted.ck holds 4611686018427387904 random draws, "
                               "more than 1 iterations on this input can make"),
              std::string::npos)
        << refused.err;

    // Iteration 999,999 of 1,000,000 with 2^34 draws: allowed, and minutes long.
    std::string late = state;
    const std::uint32_t iteration = 999999;
    std::memcpy(&late[kIterationAt], &iteration, sizeof iteration);
    late = WithValue(late, kDrawsAt, 1ULL << 34);
    dir.Write("late.ck", late);
    const auto stopped = testsupport::RunShell(
        testsupport::ShellQuote(TESSALUNE_BINARY) +
            " --resume late.ck >out 2>err & p=$!; sleep 0.5; kill -TERM $p; "
            "for i in $(seq 100); do kill -0 $p 2>/dev/null || break; sleep 0.1; done; "
            "kill -9 $p 2>/dev/null; wait $p; echo $?",
        dir.path());
    EXPECT_EQ(stopped.out, "143\n") << ReadFile(dir.File("err"));
    EXPECT_NE(ReadFile(dir.File("err")).find("Stopped while restoring the state of late.ck"),
              std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("late.ck")), late);
}
