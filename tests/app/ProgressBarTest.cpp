// The progress bar: its line, at most a few drawings per second, out of the
// way of the progress lines on standard output, and through the real binary
// on a pseudo-terminal: standard output unchanged, nothing with --quiet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ProgressBar.h"
#include "app/RunDriver.h"
#include "model/GibbsDP.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

namespace {

// Shared fake time for every bar that BarWrites builds. BarWrites resets it to 100 before its
// loop, so a bar reads only the time the loop adds.
double fakeSeconds = 0;
double FakeClock() {
    return fakeSeconds;
}

// The bar writes this to leave the screen: a carriage return, then the ANSI erase-to-end-of-line
// sequence. It blanks the line without starting a new one.
const std::string kErase = "\r\033[K";

// One chunk of bar output, tagged with the iteration t after which it appeared.
struct Write {
    int t;
    std::string text;
};

// Runs a bar over maxIter iterations of `secondsEach` fake seconds and
// returns what it wrote after each iteration.
std::vector<Write> BarWrites(int maxIter, double secondsEach, bool clearForLines) {
    ModelSettings settings;
    settings.maxIter = maxIter;
    settings.burnIn = BurnIn(maxIter);
    SamplingRun run(settings, RunSetup());
    // The bar writes into an anonymous temporary file, which the loop below reads back one chunk
    // at a time.
    std::FILE* file = std::tmpfile();
    ProgressBar bar(file, 1, 1, clearForLines, FakeClock);
    std::vector<Write> writes;
    // Each iteration adds secondsEach before the bar sees it. At 0.002 s, iteration 1 ends at
    // 100.002 and iteration 1000 at 102, which is two seconds of fake time.
    fakeSeconds = 100;
    long before = 0;
    for (int t = 1; t <= maxIter; ++t) {
        fakeSeconds += secondsEach;
        bar.AfterIteration(run, t, 0.0);
        // The file grows only when the bar wrote something, and the bytes between the old end and
        // the new end are that iteration's output.
        const long after = std::ftell(file);
        if (after != before) {
            std::string text(after - before, '\0');
            std::fseek(file, before, SEEK_SET);
            // Reading from before leaves the position at after again, so the bar's next write
            // lands at the end and overwrites nothing.
            EXPECT_EQ(std::fread(&text[0], 1, text.size(), file), text.size());
            writes.push_back({t, text});
            before = after;
        }
    }
    std::fclose(file);
    return writes;
}

struct TerminalRun {
    int status = -1;
    std::string terminal;  // what the tool wrote on its terminal (standard error)
    std::string out;       // standard output, redirected to a file
};

// Runs the tool in cwd with standard error on a pseudo-terminal.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const ScratchDir& dir) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // Any failure to set up the pseudo-terminal returns status -1 and empty text, which fails the
    // callers' status assertions.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const std::string slaveName = ptsname(master);
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    const std::string outPath = dir.File("stdout.txt");
    std::vector<std::string> words = {TESSALUNE_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which stay unchanged until execv. The array
    // ends in the null pointer that execv needs.
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, standard output goes to the file and standard error to the terminal end,
        // and the spare descriptors are closed before the tool replaces the process. Exit codes
        // 126 and 127 turn setup and exec failures into non-zero statuses.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(slave, 2);
        close(master);
        close(slave);
        close(out);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent drops its copy of the terminal end, so once the tool exits no end stays open and
    // reading the master fails, which ends the loop. With that copy open, the read would block.
    close(slave);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.terminal.append(buffer, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO: the tool has closed the terminal
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    // A tool killed by a signal is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outPath);
    return run;
}

}  // namespace

TEST(ProgressBar, LineTable) {
    struct Case {
        int run, runs, t, maxIter, burnIn;
        double rate;
        const char* line;
    };
    // Worked numbers: at t = 1400 of 2000, the 20-cell bar holds 14 marks, and 600 iterations left
    // at 350 it/s come to 2 s. For the 12.5 it/s row, 1900 iterations take 152 s, shown as 2:32.
    // For the 0.5 it/s row, 3999 iterations take 7998 s, shown as 2:13:18. A negative rate shows
    // "--" and no time. t = 1400 with burn-in 1400 still reads burn-in, while t = 1500 reads
    // sampling.
    const std::vector<Case> cases = {
        {1, 1, 1, 2000, 1400, -1, "iteration 1/2000 burn-in   [....................]  -- it/s"},
        {1, 1, 1400, 2000, 1400, 350,
         "iteration 1400/2000 burn-in   [##############......]  350 it/s, 2 s left"},
        {2, 3, 1500, 2000, 1400, 250,
         "run 2/3  iteration 1500/2000 sampling  [###############.....]  250 it/s, 2 s left"},
        {1, 1, 100, 2000, 1400, 12.5,
         "iteration 100/2000 burn-in   [#...................]  12.5 it/s, 2:32 left"},
        {1, 1, 1, 4000, 2800, 0.5,
         "iteration 1/4000 burn-in   [....................]  0.5 it/s, 2:13:18 left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressLine(c.run, c.runs, c.t, c.maxIter, c.burnIn, c.rate), c.line);
    }
}

TEST(ProgressBar, AFewDrawingsPerSecondAndGoneAtTheEnd) {
    // 1000 iterations in 2 seconds: the first drawing, then at most one per 0.25 s.
    const std::vector<Write> writes = BarWrites(1000, 0.002, false);
    // The bound is one drawing at t = 1, at most eight more in two fake seconds at one per 0.25 s,
    // and the final erase.
    ASSERT_GE(writes.size(), 2u);
    EXPECT_LE(writes.size(), 1u + 8u + 1u);
    EXPECT_EQ(writes.front().t, 1);
    // At 0.002 s an iteration, 0.25 s is 125 iterations. The final erase is left out of the pairs
    // because it comes at iteration 1000 whatever the gap.
    for (std::size_t i = 1; i + 1 < writes.size(); ++i) {
        EXPECT_GE(writes[i].t - writes[i - 1].t, 125) << "at most 4 drawings per second";
    }
    EXPECT_EQ(writes.back().t, 1000);
    EXPECT_EQ(writes.back().text, kErase);
    for (const Write& w : writes) {
        EXPECT_EQ(w.text.find('\n'), std::string::npos) << "the bar never ends a line";
    }
}

TEST(ProgressBar, StepsAsideForTheProgressLines) {
    // Slow iterations (each worth a drawing): the bar is off the screen
    // whenever an iteration that prints "Finish runing iteration" begins.
    for (double secondsEach : {0.3, 0.002}) {
        // At 0.3 s every iteration is due a drawing, while at 0.002 s drawings are throttled, so
        // both paths must step aside.
        const std::vector<Write> writes = BarWrites(300, secondsEach, true);
        // Tracks whether the bar's latest write left text on the line; any write other than the
        // bare erase counts as a drawing.
        bool shown = false;
        std::size_t next = 0;
        for (int t = 1; t <= 300; ++t) {
            // Every 50th iteration prints a progress line. At this point shown still reflects only
            // the writes up to iteration t - 1, so the bar must already have been erased.
            if (t % 50 == 0) {
                EXPECT_FALSE(shown) << "iteration " << t;
            }
            if (next < writes.size() && writes[next].t == t) {
                shown = writes[next].text != kErase;
                ++next;
            }
        }
        // After the last iteration the bar must be off the line.
        EXPECT_FALSE(shown);
    }
}

TEST(ProgressBar, OnATerminalOnlyAndNeverOnStandardOutput) {
    ScratchDir plain, terminal, quiet;
    const std::vector<std::string> args = {"-i", DataPath("crp0.fa"), "-S", "4", "-n", "200"};
    // Reference run through the usual runner, where standard error is not a terminal.
    const auto reference = RunTool(args, plain.path());
    ASSERT_EQ(reference.status, 0);
    EXPECT_EQ(WithoutSignificance(reference.err), "")
        << "standard error is not a terminal: nothing on it";

    const TerminalRun run = RunOnTerminal(args, terminal);
    ASSERT_EQ(run.status, 0) << run.terminal;
    // The bar must leave standard output and the module-probability file exactly as they are
    // without a terminal.
    EXPECT_EQ(run.out, reference.out);
    EXPECT_EQ(ReadFile(terminal.File("Output.txt_modpr.txt")),
              ReadFile(plain.File("Output.txt_modpr.txt")));
    // rfind at position 0 tests a prefix, so the terminal output must begin with the first
    // drawing.
    EXPECT_EQ(run.terminal.rfind("\riteration 1/200 burn-in ", 0), 0u) << run.terminal;
    const std::string bar = WithoutSignificance(run.terminal);
    // The terminal text must end with the erase and hold no newline anywhere.
    EXPECT_EQ(bar.substr(bar.size() - kErase.size()), kErase);
    EXPECT_EQ(bar.find('\n'), std::string::npos);

    std::vector<std::string> quietArgs = args;
    // --quiet silences both the bar and standard output, while the results file stays the same as
    // in the plain run.
    quietArgs.push_back("--quiet");
    const TerminalRun silent = RunOnTerminal(quietArgs, quiet);
    ASSERT_EQ(silent.status, 0);
    EXPECT_EQ(WithoutSignificance(silent.terminal), "");
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(ReadFile(quiet.File("Output.txt_modpr.txt")),
              ReadFile(plain.File("Output.txt_modpr.txt")));
}
