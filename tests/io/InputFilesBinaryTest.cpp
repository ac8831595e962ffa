// The binary on input files as users have them: a file, a FIFO, a pipe to
// standard input (-i -) or process substitution, plain or gzip-compressed,
// gives the very same results files, in every run of -N and across a
// checkpoint; a corrupt, truncated or binary file, or one that cannot be
// read, ends the run before any results file exists.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::Gzip;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

namespace {

// The text without the echoed command lines (those that begin with the
// tool's path), so runs that name their input differently compare equal.
std::string WithoutCommandLines(const std::string& text) {
    // Lines are split at '\n'. A last line without one runs to the text's end, so it is still kept
    // or dropped whole.
    const std::string tool = TESSALUNE_BINARY;
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        // compare returns 0 only when the line starts with the full tool path. Only such lines are
        // dropped.
        if (text.compare(at, tool.size(), tool) != 0) kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

// The text without its line holding "wallSeconds" (the run's wall time).
}  // namespace

// The first source, a plain file, sets every expected text. Each later source must match it file
// by file.
TEST(InputFilesBinary, EverySourceGivesTheSameResults) {
    const std::string plain = ReadFile(DataPath("crp0.fa"));
    // The gzip input is two members split at byte 700. So each source also has to join members.
    const std::string packed = Gzip(plain.substr(0, 700)) + Gzip(plain.substr(700));
    const std::string tool = ShellQuote(TESSALUNE_BINARY);
    const std::string args = " -S 3 -n 100 -N 2 --outdir od";
    struct Source {
        const char* what;
        bool gzip;
        std::string name;     // the input's name on the command line
        std::string command;  // the run, in a folder holding src (the input's bytes)
    };
    // name says how the command line names the input. It only decides whether summary.json can be
    // compared.
    const std::vector<Source> sources = {
        {"file", false, "in.fa", "cp src in.fa && " + tool + " -i in.fa" + args},
        {"FIFO", false, "in.fa",
         "mkfifo in.fa && { cat src > in.fa & } && " + tool + " -i in.fa" + args},
        {"standard input", false, "-", "cat src | " + tool + " -i -" + args},
        {"process substitution", false, "/dev/fd/63",
         "bash -c " + ShellQuote("exec " + tool + " -i <(cat src)" + args)},
        {"gzip file", true, "in.fa", "cp src in.fa && " + tool + " -i in.fa" + args},
        {"gzip through a FIFO", true, "in.fa",
         "mkfifo in.fa && { cat src > in.fa & } && " + tool + " -i in.fa" + args},
        {"gzip through standard input", true, "-", "cat src | " + tool + " -i -" + args},
    };
    // With -N 2 there are two run folders. Output.txt and its _modpr file sit at the top of od.
    const std::vector<std::string> files = {
        "Output.txt",       "Output.txt_modpr.txt", "run_1/motifs.meme",    "run_1/sites.bed",
        "run_1/sites.gff3", "run_1/modules.bed",    "run_1/modpr.bedgraph", "run_2/motifs.meme",
        "run_2/sites.bed",  "run_2/modules.bed",    "run_2/modpr.bedgraph", "run_2/sites.gff3"};
    // These also name the input file (report.html also holds the run time).
    const std::vector<std::string> namingFiles = {"run_1/summary.json", "run_2/summary.json"};
    std::string expectedOut;
    std::vector<std::string> expected;
    for (const Source& source : sources) {
        ScratchDir dir;
        dir.Write("src", source.gzip ? packed : plain);
        const auto run = RunShell(source.command, dir.path());
        ASSERT_EQ(run.status, 0) << source.what << ": " << run.out << run.err;
        const std::string out = WithoutCommandLines(run.out);
        if (expected.empty()) {
            expectedOut = out;
            // find and rfind differ only when the count line appears at least twice, one for each
            // of the two runs.
            const std::string count = "\nInput 18 sequences.\n";
            EXPECT_NE(out.find(count), out.rfind(count)) << "both runs read every sequence";
            for (const std::string& f : files) {
                expected.push_back(WithoutCommandLines(ReadFile(dir.File("od/" + f))));
            }
            for (const std::string& f : namingFiles) {
                expected.push_back(testsupport::WithoutRunTime(ReadFile(dir.File("od/" + f))));
            }
            // Empty files would compare equal from every source. The first three expected texts
            // are checked to hold something.
            EXPECT_FALSE(expected[0].empty() || expected[1].empty() || expected[2].empty());
            continue;
        }
        EXPECT_EQ(out, expectedOut) << source.what;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(WithoutCommandLines(ReadFile(dir.File("od/" + files[i]))), expected[i])
                << source.what << ": " << files[i];
        }
        // summary.json names the input. Only sources that call it "in.fa" can match the reference,
        // which is also "in.fa".
        if (source.name != "in.fa") continue;
        for (std::size_t i = 0; i < namingFiles.size(); ++i) {
            EXPECT_EQ(testsupport::WithoutRunTime(ReadFile(dir.File("od/" + namingFiles[i]))),
                      expected[files.size() + i])
                << source.what << ": " << namingFiles[i];
        }
    }
}

// Each pair is one run made twice, from files and through pipes. Stderr, the results file and its
// _modpr file must all agree.
TEST(InputFilesBinary, MatrixBackgroundAndChainsFromPipes) {
    ScratchDir dir;
    dir.Copy("src", "crp0.fa");
    dir.Copy("pwm", "moves_pwm8.txt");
    // Two background rows, one per sequence, both with one-based numbers and positions.
    dir.Write("bg", "1\t0\t0.3\t0.2\t0.25\t0.25\t1\n2\t0\t0.1\t0.2\t0.3\t0.4\t50\n");
    const std::string tool = ShellQuote(TESSALUNE_BINARY);
    const std::string model = " -K 2 -N 2 -S 4 -n 60";
    const std::string chains = " -S 4 -n 60 --chains 2 --threads 2";
    struct Pair {
        const char* what;
        std::string files, pipes;  // the same run from files and from pipes
    };
    const std::vector<Pair> pairs = {
        {"-M and -b, each read once for two runs",
         tool + " -i src -M pwm -b bg" + model + " -o F.txt",
         "bash -c " + ShellQuote("exec " + tool + " -i <(cat src) -M <(cat pwm) -b <(cat bg)" +
                                 model + " -o P.txt")},
        {"chains side by side in child processes", tool + " -i src" + chains + " -o F.txt",
         "cat src | " + tool + " -i -" + chains + " -o P.txt"},
    };
    for (const Pair& pair : pairs) {
        const auto files = RunShell(pair.files, dir.path());
        const auto pipes = RunShell(pair.pipes, dir.path());
        ASSERT_EQ(files.status, 0) << pair.what << ": " << files.err;
        ASSERT_EQ(pipes.status, 0) << pair.what << ": " << pipes.err;
        // Even the messages on standard error must not differ between files and pipes.
        EXPECT_EQ(pipes.err, files.err) << pair.what;
        const std::string results = WithoutCommandLines(ReadFile(dir.File("F.txt")));
        // A results text with no "Motif" would still compare equal. It is checked to have found
        // something.
        EXPECT_NE(results.find("Motif"), std::string::npos) << pair.what;
        EXPECT_EQ(WithoutCommandLines(ReadFile(dir.File("P.txt"))), results) << pair.what;
        EXPECT_EQ(ReadFile(dir.File("P.txt_modpr.txt")), ReadFile(dir.File("F.txt_modpr.txt")))
            << pair.what;
        // Both pairs reuse F.txt and P.txt. Removing them keeps the second pair from passing on
        // files left by the first.
        for (const char* f : {"F.txt", "F.txt_modpr.txt", "P.txt", "P.txt_modpr.txt"})
            std::remove(dir.File(f).c_str());
    }
}

TEST(InputFilesBinary, CheckpointOfAPipedInputResumesFromThePipe) {
    ScratchDir dir;
    dir.Copy("src", "crp0.fa");
    const std::string tool = ShellQuote(TESSALUNE_BINARY);
    const std::string args = " -S 5 -n 120 -N 2 -o R.txt --checkpoint ck";
    // W.txt is the uninterrupted run from a file. The resumed run must reproduce it.
    const auto whole = RunShell(tool + " -i src -S 5 -n 120 -N 2 -o W.txt", dir.path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto stopped =
        RunShell("cat src | " + tool + " -i -" + args + " --stop-after-iteration 150", dir.path());
    // The stopped run must end with status 143, and the checkpoint it leaves is what --resume
    // reads.
    ASSERT_EQ(stopped.status, 143) << stopped.err;
    // The checkpoint holds the checksum of the bytes that came through the pipe.
    const auto other = RunShell("head -c 900 src | " + tool + " --resume ck", dir.path());
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("its checksum differs"), std::string::npos) << other.err;
    // The same bytes through a new pipe match the checksum, and the run resumes to W's results.
    const auto resumed = RunShell("cat src | " + tool + " --resume ck", dir.path());
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(WithoutCommandLines(ReadFile(dir.File("R.txt"))),
              WithoutCommandLines(ReadFile(dir.File("W.txt"))));
    EXPECT_EQ(ReadFile(dir.File("R.txt_modpr.txt")), ReadFile(dir.File("W.txt_modpr.txt")));
}

TEST(InputFilesBinary, GzipInputGivesByteIdenticalResults) {
    // Same file name in both folders, so the echoed command lines agree too.
    ScratchDir plainDir;
    ScratchDir packedDir;
    plainDir.Copy("in.fa", "crp0.fa");
    packedDir.Copy("in.fa", "input/crp0.fa.gz");
    // Both runs share one argument list and one input name. Any difference in stdout or the files
    // comes from the compression alone.
    const std::vector<std::string> args = {"-i", "in.fa", "-S", "3", "-n", "200", "-B"};
    const auto plain = RunTool(args, plainDir.path());
    const auto packed = RunTool(args, packedDir.path());
    ASSERT_EQ(plain.status, 0) << plain.out;
    ASSERT_EQ(packed.status, 0) << packed.out;
    EXPECT_EQ(packed.out, plain.out);
    for (const char* name : {"Output.txt", "Output.txt_modpr.txt"}) {
        const std::string expected = ReadFile(plainDir.File(name));
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_EQ(ReadFile(packedDir.File(name)), expected) << name;
    }
}

TEST(InputFilesBinary, UnusableSequenceFilesStopBeforeAnyResults) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // The cut member keeps only 12 bytes of the second gzip member after a whole first one. That
    // must read as truncated data, not as bytes after the last member.
    const std::vector<Case> cases = {
        {"truncated gzip", ReadFile(DataPath("input/truncated.fa.gz")),
         "corrupt or truncated compressed data"},
        {"corrupt gzip", ReadFile(DataPath("input/corrupt.fa.gz")),
         "corrupt or truncated compressed data"},
        {"NUL in a sequence", ReadFile(DataPath("input/nul_in_sequence.fa")),
         "line 4: a control byte (0x00) at column 5"},
        {"bytes after a gzip member", ReadFile(DataPath("input/crp0.fa.gz")) + "\n\n",
         "bytes after the end of the compressed data are not another gzip member"},
        {"a gzip member cut after another", Gzip(">a\nACGT\n") + Gzip(">b\nACGT\n").substr(0, 12),
         "corrupt or truncated compressed data"},
        {"a folder (a read error)", "", "Is a directory"},
    };
    for (const auto& c : cases) {
        ScratchDir cwd;
        // An empty bytes field means the scratch folder itself is given as the input, which fails
        // with "Is a directory".
        const std::string path = c.bytes.empty() ? cwd.path() : cwd.Write("input.fa", c.bytes);
        // The run's working folder is the scratch folder, so any Output.txt it made would appear
        // there.
        const auto run = RunTool({"-i", path, "-S", "1", "-n", "10"}, cwd.path());
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "Input sequence file error!\n") << c.what;
        // Standard error must begin with the tool name, the path as given and the reason, in that
        // order.
        EXPECT_EQ(run.err.rfind("Tessalune: " + path + ": " + c.reason, 0), 0u)
            << c.what << ": " << run.err;
        // The only newline is the last byte, so the message is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": one line";
        EXPECT_FALSE(FileExists(cwd.File("Output.txt"))) << c.what;
        EXPECT_FALSE(FileExists(cwd.File("Output.txt_modpr.txt"))) << c.what;
    }
}

TEST(InputFilesBinary, StandardInputServesOneInputOnly) {
    ScratchDir cwd;
    cwd.Copy("src", "crp0.fa");
    // Both -i and -M name standard input. The second use is refused, and the fault is reported for
    // the matrix file.
    const auto run = RunShell(
        "cat src | " + ShellQuote(TESSALUNE_BINARY) + " -i - -M - -K 1 -S 1 -n 10", cwd.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Motif matrix file error: standard input: standard input is read for "
                           "another input already\n"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(FileExists(cwd.File("Output.txt")));
}

TEST(InputFilesBinary, RepeatedHeaderLinesWarnOnceAndTheRunGoesOn) {
    ScratchDir cwd;
    // In twice.fa, "a x" appears three times and "b" twice. That makes 2 + 1 = 3 repeats, and "a
    // x" is the first name repeated. distinct.fa holds the same sequences under unique names.
    const std::string twice = ">a x\nACGTACGTAC\n>b\nACGTTT\n>a x\nTTTTGGGG\n>b\nAC\n>a x\nAAAA\n";
    const std::string distinct = ">a x\nACGTACGTAC\n>b\nACGTTT\n>c\nTTTTGGGG\n>d\nAC\n>e\nAAAA\n";
    const std::vector<std::string> args = {"-S", "2", "-n", "20", "-N", "2", "-L", "20", "-K", "1"};
    std::vector<std::string> withTwice = {"-i", cwd.Write("twice.fa", twice), "-o", "T.txt"};
    std::vector<std::string> withDistinct = {"-i", cwd.Write("distinct.fa", distinct), "-o",
                                             "D.txt"};
    withTwice.insert(withTwice.end(), args.begin(), args.end());
    withDistinct.insert(withDistinct.end(), args.begin(), args.end());
    const auto run = RunTool(withTwice, cwd.path());
    const auto plain = RunTool(withDistinct, cwd.path());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The warning names the file and the count once, and quotes the name without its '>'.
    EXPECT_EQ(testsupport::WithoutSignificance(run.err),
              "Tessalune: warning: " + cwd.File("twice.fa") +
                  ": 3 duplicate sequence name(s), the first \"a x\"\n");
    EXPECT_EQ(testsupport::WithoutSignificance(plain.err), "");
    // The stdout of the two runs matches apart from the echoed command lines. The repeated names
    // change nothing else the run prints.
    EXPECT_EQ(WithoutCommandLines(run.out), WithoutCommandLines(plain.out));
    // The module probabilities of both runs, but for the names
    auto values = [](const std::string& text) {
        std::string kept;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (text[at] != '>') kept.append(text, at, end - at);
            at = end;
        }
        return kept;
    };
    const std::string modpr = ReadFile(cwd.File("T.txt_modpr.txt"));
    // An empty values text would compare equal. The test makes sure the _modpr file holds more
    // than names.
    EXPECT_FALSE(values(modpr).empty());
    EXPECT_EQ(values(modpr), values(ReadFile(cwd.File("D.txt_modpr.txt"))));
}
