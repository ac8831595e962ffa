// Limits before memory, through the binary: endless or over-long input (NUL
// bytes from /dev/zero, one line of a quarter of a gigabyte behind a small
// gzip file, over-long header, matrix and background lines) stops the read
// at once with one line naming the file, the line and the limit, exit 1, no
// results file, and the process's peak memory stays far below the input.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::HaveProgram;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

namespace {

struct Measured {
    int status = -1;
    std::string out;
    std::string err;
    long peakKb = 0;  // the tool's peak resident memory (ru_maxrss)
};

// Starts the tool from a small python3 process that reports the tool's
// ru_maxrss from wait4. A child forked from this test process would carry
// this process's own resident memory into its figure (Linux keeps the
// high-water mark across fork and exec), so it is forked from a small one.
const char* const kLauncher = R"(import os, sys
pid = os.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])
_, status, usage = os.wait4(pid, 0)
with open(sys.argv[1], "w") as f:
    f.write(str(usage.ru_maxrss))
sys.exit(os.waitstatus_to_exitcode(status))
)";

Measured RunMeasured(const std::vector<std::string>& args, const ScratchDir& cwd) {
    const std::string launcher = cwd.Write("launch.py", kLauncher);
    std::string command = "python3 " + ShellQuote(launcher) + " " + ShellQuote(cwd.File("peak")) +
                          " " + ShellQuote(TESSALUNE_BINARY);
    for (const std::string& a : args) command += " " + ShellQuote(a);
    const auto run = RunShell(command, cwd.path());
    Measured m;
    m.status = run.status;
    m.out = run.out;
    m.err = run.err;
    m.peakKb = std::atol(ReadFile(cwd.File("peak")).c_str());
    return m;
}

// A gzip file of head, then `count` copies of `letter`, then tail, made a
// megabyte at a time.
std::string GzipOfLongLine(const std::string& head, char letter, long long count,
                           const std::string& tail) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string packed;
    std::vector<unsigned char> out(1 << 16);
    const std::string block(1 << 20, letter);
    auto feed = [&](const char* text, std::size_t size, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(head.data(), head.size(), Z_NO_FLUSH);
    for (long long left = count; left > 0; left -= static_cast<long long>(block.size())) {
        feed(block.data(), std::min<std::size_t>(block.size(), left), Z_NO_FLUSH);
    }
    feed(tail.data(), tail.size(), Z_FINISH);
    deflateEnd(&z);
    return packed;
}

}  // namespace

TEST(InputLimitsBinary, EndlessOrOverLongInputStopsTheReadAtOnce) {
    if (!HaveProgram("python3")) GTEST_SKIP() << "python3 starts the measured runs";
    ScratchDir cwd;
    const std::string fasta = DataPath("crp0.fa");
    const std::string longLine =
        cwd.Write("long.fa.gz", GzipOfLongLine(">x\n", 'A', 256LL << 20, "\n"));
    const std::string longHeader = cwd.Write("header.fa", ">" + std::string(3 << 20, 'h') + "\n");
    const std::string longRow = cwd.Write("m.txt", ">1\n" + std::string(4 << 20, '1') + "\n");
    const std::string longBg = cwd.Write("bg.txt", std::string(4 << 20, '1') + "\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;  // the line on standard output (its end)
        std::string err;  // the line on standard error ("" for none)
    };
    const std::string inputError = "Input sequence file error!\n";
    const std::string nul = "line 1: a control byte (0x00) at column 1 is not text\n";
    const std::vector<Case> cases = {
        {"/dev/zero as input", {"-i", "/dev/zero"}, inputError, "Tessalune: /dev/zero: " + nul},
        {"/dev/zero as matrix file",
         {"-i", fasta, "-M", "/dev/zero"},
         "Motif matrix file error: /dev/zero, " + nul,
         ""},
        {"/dev/zero as background file",
         {"-i", fasta, "-b", "/dev/zero"},
         "Background file error: /dev/zero, " + nul,
         ""},
        {"a 256 MB line behind a small gzip file",
         {"-i", longLine, "--max-memory", "64M"},
         inputError,
         "Tessalune: " + longLine + ": line 2: more letters ("},
        {"an over-long header",
         {"-i", longHeader},
         inputError,
         "Tessalune: " + longHeader + ": line 1: a header longer than 1048576 characters\n"},
        {"an over-long matrix row",
         {"-i", fasta, "-M", longRow},
         "Motif matrix file error: " + longRow +
             ", line 2: the line is longer than 1048576 characters\n",
         ""},
        {"an over-long background line",
         {"-i", fasta, "-b", longBg},
         "Background file error: " + longBg +
             ", line 1: the line is longer than 1048576 characters\n",
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-S", "1", "-n", "10"});
        const Measured run = RunMeasured(args, cwd);
        EXPECT_EQ(run.status, 1) << c.what;
        ASSERT_GE(run.out.size(), c.out.size()) << c.what << ": " << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - c.out.size()), c.out) << c.what;
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.what << ": " << run.err;
        if (!c.err.empty()) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what;
        }
        EXPECT_LT(run.peakKb, 64 * 1024) << c.what;
        EXPECT_FALSE(FileExists(cwd.File("Output.txt"))) << c.what;
    }
    // The stop on memory names the letters read and the limit.
    const Measured run = RunMeasured({"-i", longLine, "--max-memory", "64M"}, cwd);
    EXPECT_NE(run.err.find(" in 1 sequence) than a run with K = 3 fits in the memory this process "
                           "may use (64.0 MB, --max-memory)\n"),
              std::string::npos)
        << run.err;
}
