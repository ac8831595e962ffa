// Frozen runs: for a table of command lines, every byte the tool writes
// (standard output, standard error, the exit status and every file it
// leaves) and the number of random draws of its last run, stored in
// tests/data/frozen/<case>/. They guard changes of structure, which must not
// change one byte of what a user sees. The wall-clock lines (the run time in
// summary.json and report.html) are left out.
//
// Each command line runs in a child process forked from the test, which
// calls the tool's entry point in a scratch folder with its standard output
// and standard error sent to files, and at its exit writes the draw count.
// With TESSALUNE_FREEZE_INTO=DIR set, the test writes the case folders into
// DIR instead of comparing (for a deliberate change of behaviour, whose
// commit says why).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/Tessalune.h"
#include "core/Random.h"
#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

namespace {

// Runs each table case in a fresh scratch folder and either freezes or checks every byte it
// leaves. PrepareInputs fills the folder with fixtures. RunStep then runs each command line in
// turn in a forked child that calls RunTessalune, sending its output to stepN files and writing
// its draw count at exit. The test gathers the exit statuses and draw counts into files beside
// those outputs. FilesOf collects every file except the fixtures, with run times removed, keyed by
// relative path. These files are either written into the freeze folder, after which the test
// skips, or compared with the stored case folder, first by the list of names and then file by
// file.
struct FrozenCase {
    // Used both as the test's name, through the naming lambda of the instantiation, and as the
    // folder under frozen/, so each name must be unique and contain only letters, digits and
    // underscores.
    const char* name;
    // One command line per step (the words after the program name), run in
    // turn in the same folder: a later step may resume an earlier one.
    std::vector<std::vector<std::string>> steps;
};

// Found by argument-dependent lookup, so googletest prints only the case name in its messages
// instead of the struct's raw bytes.
void PrintTo(const FrozenCase& c, std::ostream* out) {
    *out << c.name;
}

// Registered with atexit in the child, so it runs after chdir and writes draws.frozen into the
// scratch folder. If the file cannot be opened, no count is written, and the step later lacks its
// stepN.draws file.
void WriteDraws() {
    std::FILE* f = std::fopen("draws.frozen", "w");
    if (!f) return;
    std::fprintf(f, "%llu\n", rng::drawCount);
    std::fclose(f);
}

// Runs the tool's entry point on words in dir, in a child process; its
// standard output, standard error and draw count go to files of dir named
// after step. Returns the exit status (128 + a signal that ended it).
int RunStep(const std::string& dir, const std::vector<std::string>& words, int step) {
    // Flushes every stream before forking, so text still buffered in the test process is not
    // copied into the child and written twice.
    std::fflush(nullptr);
    // Whatever the entry point changes, the draw counter included, dies with the child, so every
    // step starts from the test process's own state.
    const pid_t child = fork();
    if (child == 0) {
        // Statuses 200 and 201 mark a failed set-up of the child; _exit skips the atexit handlers
        // and stream flushing, and the parent records these codes like any other status.
        if (chdir(dir.c_str()) != 0) _exit(200);
        const std::string prefix = "step" + std::to_string(step);
        // The redirected streams become stepN.stdout and stepN.stderr in the scratch folder, and
        // FilesOf collects and compares them like any other output.
        if (!std::freopen((prefix + ".stdout").c_str(), "w", stdout) ||
            !std::freopen((prefix + ".stderr").c_str(), "w", stderr))
            _exit(201);
        // Registered after the redirection and before the run, so the count is written on any exit
        // through std::exit, including one made inside the entry point. A step ended by a signal
        // runs no handler and leaves no count.
        std::atexit(WriteDraws);
        std::vector<std::string> args = {"Tessalune"};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        // The argv pointers point into the strings of args, which therefore must stay alive and
        // unchanged until the entry point returns.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int status = RunTessalune(static_cast<int>(args.size()), argv.data());
        std::exit(status);  // runs WriteDraws and flushes the streams
    }
    int status = 0;
    // A failed fork or wait gives -1, which the ASSERT_GE in the test rejects for that step.
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    // A step ended by SIGTERM (15) reads as 143, and one ended by SIGKILL (9) reads as 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The fixtures every case may use, copied into its folder.
void PrepareInputs(const ScratchDir& dir) {
    dir.Copy("crp0.fa", "crp0.fa");
    dir.Write("demo.fa", ReadFile(std::string(TESSALUNE_EXAMPLES) + "/demo.fa"));
    dir.Copy("pwm.txt", "moves_pwm8.txt");
    dir.Copy("noheader.fa", "noheader.fa");
    // crp0 with every other stretch of ten letters soft-masked (lower case)
    std::string soft = ReadFile(DataPath("crp0.fa"));
    // The header flag is set at '>' and cleared at the next newline, so header text is never
    // counted or changed.
    bool header = false;
    int letters = 0;
    for (char& c : soft) {
        if (c == '>') header = true;
        if (c == '\n') {
            header = false;
            continue;
        }
        if (header) continue;
        // The counter is never reset at a new header, so the stretches run on across sequences:
        // letters 0–9 stay, 10–19 are lowered, 20–29 stay. Any character that is not a newline and
        // not in a header advances the counter, even one not in A–Z.
        if ((letters++ / 10) % 2 == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    dir.Write("soft.fa", soft);
    // per-position background probabilities of the first 40 letters of
    // sequence 1 and of letters 5 to 24 of sequence 3
    std::string bg;
    // Each line gives the sequence number, an x, four probabilities that sum to 1 and a position;
    // the 40 and 20 positions are written one line each.
    for (int p = 1; p <= 40; ++p) bg += "1\tx\t0.3\t0.3\t0.2\t0.2\t" + std::to_string(p) + "\n";
    for (int p = 5; p <= 24; ++p) bg += "3\tx\t0.1\t0.4\t0.4\t0.1\t" + std::to_string(p) + "\n";
    dir.Write("bg.txt", bg);
    // three matrices (two beyond -K 1 are ignored with a warning), a matrix
    // file with a short row, and a background file naming a position past
    // its sequence
    const std::string pwm = ReadFile(DataPath("moves_pwm8.txt"));
    // Three copies of the same matrix file, one after the other.
    dir.Write("pwm3.txt", pwm + pwm + pwm);
    dir.Write("badpwm.txt", ">3\n0.1\t0.1\t0.8\n");
    dir.Write("badbg.txt", "1\tx\t0.3\t0.3\t0.2\t0.2\t5000\n");
}

// Every file of dir (relative path -> contents), the fixtures left out.
std::map<std::string, std::string> FilesOf(const ScratchDir& dir) {
    // These must match the names PrepareInputs writes. A new fixture left out of this list would
    // be collected and compared as if the tool had written it.
    static const char* const kFixtures[] = {"crp0.fa",    "demo.fa",   "pwm.txt",
                                            "soft.fa",    "bg.txt",    "pwm3.txt",
                                            "badpwm.txt", "badbg.txt", "noheader.fa"};
    const auto list = RunShell("find . -type f | LC_ALL=C sort", dir.path());
    std::map<std::string, std::string> files;
    std::size_t from = 0;
    for (std::size_t end; (end = list.out.find('\n', from)) != std::string::npos; from = end + 1) {
        // Each listed line reads "./name"; dropping two characters turns "./od/summary.json" into
        // "od/summary.json". A file name holding a newline would be split apart here.
        const std::string name = list.out.substr(from + 2, end - from - 2);  // without "./"
        bool fixture = false;
        for (const char* f : kFixtures) fixture = fixture || name == f;
        // Run times are removed from every collected file, not only from summary.json and
        // report.html.
        if (!fixture) files[name] = testsupport::WithoutRunTime(ReadFile(dir.File(name)));
    }
    return files;
}

class FrozenRuns : public testing::TestWithParam<FrozenCase> {};

}  // namespace

TEST_P(FrozenRuns, WriteTheFrozenBytes) {
    const FrozenCase& c = GetParam();
    ScratchDir dir;
    PrepareInputs(dir);
    // One line per step, in step order, stored later as the file "status", so exit codes are
    // compared like any output.
    std::string statuses;
    // Steps are numbered from 1, which gives the names step1.stdout, step1.draws and so on.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const int status = RunStep(dir.path(), c.steps[i], static_cast<int>(i + 1));
        ASSERT_GE(status, 0) << "step " << i + 1;
        statuses += std::to_string(status) + "\n";
        // Moves the count aside so the next step does not overwrite it. When a step left no
        // draws.frozen, the rename fails without effect and no stepN.draws exists.
        std::rename(dir.File("draws.frozen").c_str(),
                    dir.File("step" + std::to_string(i + 1) + ".draws").c_str());
    }
    // Written only after every step has run, so no step sees it in the folder.
    dir.Write("status", statuses);
    const std::map<std::string, std::string> got = FilesOf(dir);

    const char* into = std::getenv("TESSALUNE_FREEZE_INTO");
    const std::string frozen = std::string(TESSALUNE_TEST_DATA) + "/frozen/" + c.name;
    // An empty value counts as unset.
    if (into && *into) {
        const std::string out = std::string(into) + "/" + c.name;
        // Clearing the case folder first leaves it holding exactly this run's files, with no stale
        // ones from an earlier freeze.
        RunShell("rm -rf " + ShellQuote(out) + " && mkdir -p " + ShellQuote(out));
        for (const auto& [name, text] : got) {
            // Nested names such as od/run_1/summary.json need their parent folders created first.
            const std::size_t slash = name.rfind('/');
            if (slash != std::string::npos)
                RunShell("mkdir -p " + ShellQuote(out + "/" + name.substr(0, slash)));
            // Binary mode writes the bytes unchanged. The texts already have their run times
            // removed, so the stored copy lacks them as well.
            std::ofstream(out + "/" + name, std::ios::binary) << text;
        }
        // Skipped rather than passed, because nothing was compared.
        GTEST_SKIP() << "written into " << out;
    }
    const auto list = RunShell("find . -type f | LC_ALL=C sort", frozen);
    ASSERT_EQ(list.status, 0) << "no frozen copy in " << frozen;
    std::map<std::string, std::string> want;
    std::size_t from = 0;
    for (std::size_t end; (end = list.out.find('\n', from)) != std::string::npos; from = end + 1) {
        // Stored files are read as they are; they were already stripped of run times when frozen.
        const std::string name = list.out.substr(from + 2, end - from - 2);
        want[name] = ReadFile(frozen + "/" + name);
    }
    std::vector<std::string> gotNames, wantNames;
    for (const auto& entry : got) gotNames.push_back(entry.first);
    for (const auto& entry : want) wantNames.push_back(entry.first);
    // Missing or extra files show up here as one difference between the two name lists.
    EXPECT_EQ(gotNames, wantNames);
    for (const auto& [name, text] : want) {
        const auto found = got.find(name);
        // A file missing from this run was already reported by the name comparison.
        if (found == got.end()) continue;
        // EXPECT_TRUE prints only the case and file name, not both whole texts.
        EXPECT_TRUE(found->second == text) << c.name << ": " << name << " differs";
    }
}

// Steps of one case share a folder, so a later step sees what earlier ones left: in
// checkpoint_resumed the second step resumes from ck, written by the first. Cases such as errors
// and checks group several command lines whose output is kept apart as step1, step2 and so on.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrozenRuns,
    testing::Values(
        FrozenCase{"default", {{"-i", "crp0.fa", "-S", "3", "-n", "150"}}},
        FrozenCase{"P", {{"-i", "crp0.fa", "-S", "3", "-n", "150", "-P"}}},
        FrozenCase{"d", {{"-i", "demo.fa", "-S", "4", "-n", "120", "-d", "-L", "120"}}},
        FrozenCase{"B", {{"-i", "crp0.fa", "-S", "3", "-n", "150", "-B"}}},
        FrozenCase{"b", {{"-i", "crp0.fa", "-S", "3", "-n", "150", "-b", "bg.txt"}}},
        FrozenCase{"M", {{"-i", "crp0.fa", "-S", "3", "-n", "150", "-M", "pwm.txt", "-K", "2"}}},
        FrozenCase{"N2", {{"-i", "crp0.fa", "-S", "3", "-n", "100", "-N", "2"}}},
        FrozenCase{"s_r0_c",
                   {{"-i", "crp0.fa", "-S", "5", "-n", "150", "-s", "-r", "0", "-c", "0.3", "-K",
                     "1", "-w", "20", "-W", "22"}}},
        FrozenCase{"local_bg", {{"-i", "crp0.fa", "-S", "3", "-n", "150", "--local-bg", "50"}}},
        FrozenCase{"seq_bg", {{"-i", "demo.fa", "-S", "3", "-n", "100", "--seq-bg"}}},
        FrozenCase{"site_cost", {{"-i", "demo.fa", "-S", "3", "-n", "100", "--site-cost", "1"}}},
        FrozenCase{"word_start", {{"-i", "demo.fa", "-S", "3", "-n", "100", "--word-start"}}},
        FrozenCase{"mask_repeats", {{"-i", "demo.fa", "-S", "3", "-n", "100", "--mask-repeats"}}},
        FrozenCase{"soft_mask", {{"-i", "soft.fa", "-S", "3", "-n", "150", "--soft-mask"}}},
        FrozenCase{"control",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "150", "-s", "-K", "1", "-w", "20", "-W",
                     "22", "--control", "demo.fa", "--evalue-threshold", "0.01"}}},
        FrozenCase{"accurate", {{"-i", "demo.fa", "-S", "6", "-n", "100", "--accurate"}}},
        FrozenCase{"accurate_s",
                   {{"-i", "crp0.fa", "-S", "6", "-n", "150", "--accurate", "-s", "-K", "1"}}},
        FrozenCase{"chains_in_turn",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "100", "--chains", "2", "--threads", "1"}}},
        FrozenCase{"chains_side_by_side",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "100", "--chains", "2", "--threads", "2"}}},
        FrozenCase{"outdir", {{"-i", "demo.fa", "-S", "2", "-n", "100", "--outdir", "od"}}},
        FrozenCase{"outdir_N2",
                   {{"-i", "crp0.fa", "-S", "2", "-n", "100", "-N", "2", "--outdir", "od", "-B"}}},
        FrozenCase{"quiet",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "100", "--quiet", "-N", "0"},
                    {"-i", "crp0.fa", "-S", "3", "-n", "100", "--quiet", "-K", "0"}}},
        FrozenCase{"checkpoint_resumed",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "150", "-N", "2", "--outdir", "od",
                     "--checkpoint", "ck", "--stop-after-iteration", "200"},
                    {"--resume", "ck"}}},
        FrozenCase{"threads_1", {{"-i", "demo.fa", "-S", "8", "-n", "100", "--threads", "1"}}},
        FrozenCase{"threads_2", {{"-i", "demo.fa", "-S", "8", "-n", "100", "--threads", "2"}}},
        FrozenCase{"threads_3", {{"-i", "demo.fa", "-S", "8", "-n", "100", "--threads", "3"}}},
        FrozenCase{"errors",
                   {{"-i", "missing.fa"},
                    {"-i", "crp0.fa", "-w", "4"},
                    {"-i", "crp0.fa", "-n"},
                    {"-i", "crp0.fa", "--threads", "0"},
                    {"-i", "crp0.fa", "-n", "5x", "-N", "0"},
                    {"-i", "crp0.fa", "--seq-bg", "--local-bg", "5"}}},
        FrozenCase{"checks",
                   {{"-i", "crp0.fa", "--local-bg", "5", "-b", "bg.txt"},
                    {"-i", "crp0.fa", "--seq-bg", "-b", "bg.txt"},
                    {"-i", "crp0.fa", "--word-start", "-M", "pwm.txt"},
                    {"-i", "crp0.fa", "--stop-after-iteration", "5"},
                    {"-i", "crp0.fa", "--checkpoint", "ck", "--chains", "2"},
                    {"-i", "crp0.fa", "--control", "missing.fa", "--stop-after-iteration", "5"},
                    {"-i", "crp0.fa", "-w", "4", "--seq-bg", "--local-bg", "5"},
                    {"-i", "crp0.fa", "-K", "0", "--word-start", "-M", "pwm.txt"},
                    {"-i", "crp0.fa", "-L", "5"},
                    {"-i", "crp0.fa", "-W", "41"},
                    {"-i", "crp0.fa", "--bogus"},
                    {"-i", "crp0.fa", "--chains", "0"},
                    {"-i", "crp0.fa", "--quiet", "-L", "5"}}},
        FrozenCase{
            "setup_errors",
            {{"-i", "crp0.fa", "-n", "20", "-M", "badpwm.txt"},
             {"-i", "crp0.fa", "-n", "20", "-M", "missing.txt"},
             {"-i", "crp0.fa", "-n", "20", "-b", "badbg.txt"},
             {"-i", "crp0.fa", "-n", "20", "-b", "missing.txt", "-N", "2"},
             {"-i", "crp0.fa", "-n", "20", "--max-memory", "1K"},
             {"-i", "crp0.fa", "-n", "20", "--max-memory", "20M", "--threads", "64"},
             {"-i", "crp0.fa", "-n", "20", "--outdir", "od", "-M", "badpwm.txt"},
             {"-i", "crp0.fa", "-n", "20", "--chains", "2", "--threads", "2", "-b", "badbg.txt"},
             {"-i", "noheader.fa", "-n", "20"}}},
        FrozenCase{
            "usage_and_warnings",
            {{}, {"-h"}, {"--help"}, {"--version"}, {"-i", "crp0.fa", "-N",    "0",  "-r",
                                                     "2",  "-c",      "1.5",   "-S", "-1",
                                                     "-x", "y",       "stray", "-w", "12",
                                                     "-W", "10",      "-n",    "-3", "-Kx"}}},
        FrozenCase{"M_blocks",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "100", "-M", "pwm3.txt", "-K", "1"}}},
        FrozenCase{"n0_n1",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "0", "--outdir", "od0"},
                    {"-i", "crp0.fa", "-S", "3", "-n", "1", "-B", "--outdir", "od1"}}},
        FrozenCase{
            "B_local_bg_s",
            {{"-i", "crp0.fa", "-S", "3", "-n", "120", "-B", "-s", "-K", "2", "--local-bg", "20"}}},
        FrozenCase{"B_seq_bg_P",
                   {{"-i", "demo.fa", "-S", "3", "-n", "100", "-B", "-P", "--seq-bg"}}},
        FrozenCase{"b_d",
                   {{"-i", "crp0.fa", "-S", "4", "-n", "120", "-b", "bg.txt", "-d", "-L", "90"}}},
        FrozenCase{"soft_word_start_mask",
                   {{"-i", "soft.fa", "-S", "3", "-n", "100", "--soft-mask", "--word-start",
                     "--mask-repeats"}}},
        FrozenCase{"outdir_settings",
                   {{"-i",
                     "crp0.fa",
                     "-S",
                     "3",
                     "-n",
                     "100",
                     "--outdir",
                     "od",
                     "--local-coords",
                     "--site-cost",
                     "0.3",
                     "--mask-repeats",
                     "--local-bg",
                     "30",
                     "-r",
                     "0",
                     "-c",
                     "0.4",
                     "-L",
                     "150",
                     "-w",
                     "8",
                     "-W",
                     "12",
                     "-K",
                     "2",
                     "--evalue-threshold",
                     "0.1",
                     "--max-memory",
                     "2G",
                     "-P",
                     "-o",
                     "res.txt"}}},
        FrozenCase{"chains_outdir",
                   {{"-i", "crp0.fa", "-S", "3", "-n", "60", "--chains", "2", "--threads", "2",
                     "-N", "2", "--outdir", "od2"},
                    {"-i", "crp0.fa", "-S", "3", "-n", "60", "--chains", "2", "--threads", "1",
                     "--outdir", "od1"}}},
        FrozenCase{"checkpoint_within_run",
                   {{"-i", "demo.fa", "-S", "5", "-n", "100", "-P", "-d", "-L", "120", "-B",
                     "--outdir", "od", "--checkpoint", "ck", "--stop-after-iteration", "60"},
                    {"--resume", "ck", "-K", "2"},
                    {"--resume", "ck", "--threads", "2"},
                    {"--resume", "ck"}}}),
    [](const testing::TestParamInfo<FrozenCase>& info) { return std::string(info.param.name); });
