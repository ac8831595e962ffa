// The results files written by the real binary: reproducible layout, runs
// appending their reports, runs without a recorded iteration, and results
// files that cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

namespace {

// CommandLine puts this banner before the binary path and arguments, the form in which reports and
// standard output echo the command.
const std::string kBannerLine = "Tessalune 1.0: de novo discovery of cis-regulatory modules\n";

// Header lines (">" included, as the tool names sequences) and letter counts of a FASTA fixture.
std::vector<std::pair<std::string, int>> NamesAndLengths(const std::string& fixture) {
    // Header lines are kept whole, with ">". Lines before the first header are ignored. Every
    // other line adds its length, N letters included, to the latest header.
    std::vector<std::pair<std::string, int>> seqs;
    std::istringstream in(ReadFile(DataPath(fixture)));
    std::string line;
    while (std::getline(in, line)) {
        // Dropping a trailing carriage return makes fixtures with CRLF line ends give the same
        // names and lengths.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') {
            seqs.emplace_back(line, 0);
        } else if (!seqs.empty()) {
            seqs.back().second += static_cast<int>(line.size());
        }
    }
    return seqs;
}

// getline drops the final newline, so "a\nb\n" gives two lines, while an empty first line is kept
// as "".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string CommandLine(const std::vector<std::string>& args) {
    // Each argument is followed by a space. {"-i", "x"} gives the banner, the binary path, then "
    // -i x " with a trailing space, and the expected texts follow that with their newlines.
    std::string text = kBannerLine + TESSALUNE_BINARY + " ";
    for (const auto& a : args) text += a + " ";
    return text;
}

// A "%.3lf" value between 0 and 1: one digit, a point, three digits.
bool IsProbability(const std::string& line) {
    // The text must be exactly five characters with the point second: "0.042" passes, while "0.42"
    // and "0.0420" fail.
    if (line.size() != 5 || line[1] != '.') return false;
    for (const std::size_t i : {0u, 2u, 3u, 4u}) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    return true;
}

// Checks the module-probability report: the separator, then every sequence's
// name and length and one "%.3lf" line per position.
void ExpectModPrLayout(const std::string& text, const std::string& fixture) {
    const auto lines = Lines(text);
    const auto seqs = NamesAndLengths(fixture);
    ASSERT_GE(lines.size(), 2u);
    // The file opens with an empty line and ten asterisks. Each sequence then has a "name(length)"
    // line followed by exactly length value lines.
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "**********");
    std::size_t at = 2;
    for (const auto& [name, length] : seqs) {
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], name + "(" + std::to_string(length) + ")");
        for (int p = 0; p < length; ++p, ++at) {
            ASSERT_LT(at, lines.size());
            ASSERT_TRUE(IsProbability(lines[at])) << name << " position " << p << ": " << lines[at];
        }
    }
    // Nothing may follow the last sequence's values.
    EXPECT_EQ(at, lines.size());
}

}  // namespace

TEST(ReportsBinary, SeededRunGivesTheSameCompleteFilesInAnyFolder) {
    const std::vector<std::string> args = {"-i", "crp0.fa", "-S", "5", "-n", "300", "-o", "t.txt"};
    ScratchDir first;
    ScratchDir second;
    first.Copy("crp0.fa", "crp0.fa");
    second.Copy("crp0.fa", "crp0.fa");
    // The same seed in two separate folders must give byte-identical reports and value files.
    const RunResult a = RunTool(args, first.path());
    const RunResult b = RunTool(args, second.path());
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;

    const std::string report = ReadFile(first.File("t.txt"));
    const std::string modpr = ReadFile(first.File("t.txt_modpr.txt"));
    EXPECT_EQ(report, ReadFile(second.File("t.txt")));
    EXPECT_EQ(modpr, ReadFile(second.File("t.txt_modpr.txt")));
    // The report begins with the echoed command, four newlines, the separator and the module
    // count.
    EXPECT_EQ(report.rfind(CommandLine(args) + "\n\n\n\n****************\n# of Modules:", 0), 0u)
        << report;
    for (const char* motif : {"Motif_1:\n", "Motif_2:\n", "Motif_3:\n"}) {
        // Each motif header appears once, right after its separator. The "Motif_" count below
        // rules out any fourth motif name.
        EXPECT_EQ(Count(report, "\n\n\n**********************\n" + std::string(motif)), 1) << motif;
    }
    EXPECT_EQ(Count(report, "Motif_"), 3);
    ExpectModPrLayout(modpr, "crp0.fa");
    // The expected count is two header lines, 18 name lines and 18 × 105 = 1890 value lines for
    // crp0.
    EXPECT_EQ(Lines(modpr).size(), 2u + 18u + 1890u);
}

TEST(ReportsBinary, RunsAppendTheirReports) {
    ScratchDir dir;
    dir.Copy("crp0.fa", "crp0.fa");
    const std::vector<std::string> once = {"-i", "crp0.fa", "-S", "3",
                                           "-n", "20",      "-o", "once.txt"};
    ASSERT_EQ(RunTool(once, dir.path()).status, 0);
    const std::string report = ReadFile(dir.File("once.txt"));
    const std::string modpr = ReadFile(dir.File("once.txt_modpr.txt"));
    // A second identical seeded run appends the same bytes, so each file exactly doubles.
    ASSERT_EQ(RunTool(once, dir.path()).status, 0);
    EXPECT_EQ(ReadFile(dir.File("once.txt")), report + report);
    EXPECT_EQ(ReadFile(dir.File("once.txt_modpr.txt")), modpr + modpr);

    const std::vector<std::string> twice = {"-i", "crp0.fa", "-S", "3",  "-n",
                                            "20", "-N",      "2",  "-o", "twice.txt"};
    // With -N 2 both runs write to one file. The command line heads each report, and the value
    // file holds two separators and twice the lines of a single run.
    ASSERT_EQ(RunTool(twice, dir.path()).status, 0);
    const std::string reports = ReadFile(dir.File("twice.txt"));
    EXPECT_EQ(reports.rfind(CommandLine(twice) + "\n\n", 0), 0u);
    EXPECT_EQ(Count(reports, CommandLine(twice) + "\n\n"), 2);
    EXPECT_EQ(Count(reports, "Motif_3:\n"), 2);
    const std::string values = ReadFile(dir.File("twice.txt_modpr.txt"));
    EXPECT_EQ(Count(values, "\n**********\n"), 2);
    EXPECT_EQ(Lines(values).size(), 2 * Lines(modpr).size());
}

TEST(ReportsBinary, NoRecordedIterationReportsNoSiteAndNoModule) {
    const auto seqs = NamesAndLengths("crp0.fa");
    // This is the value file expected when nothing is recorded: the usual layout with 0.000 at
    // every position.
    std::string zeros = "\n**********\n";
    for (const auto& [name, length] : seqs) {
        zeros += name + "(" + std::to_string(length) + ")\n";
        for (int p = 0; p < length; ++p) zeros += "0.000\n";
    }
    // Both zero and a negative count record nothing. Standard output then holds only the command
    // and the sequence count, with no progress line.
    for (const char* iterations : {"0", "-5"}) {
        SCOPED_TRACE(iterations);
        ScratchDir dir;
        dir.Copy("crp0.fa", "crp0.fa");
        const std::vector<std::string> args = {"-i", "crp0.fa", "-n", iterations, "-S", "1"};
        const RunResult run = RunTool(args, dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, CommandLine(args) + "\nInput 18 sequences.\n");
        // The expected report shows a module count of 0 and "No sites found!" under each of the
        // three motifs.
        std::string expected = CommandLine(args) + "\n\n\n\n****************\n# of Modules:0\n";
        for (int k = 1; k <= 3; ++k) {
            expected += "\n\n\n**********************\nMotif_" + std::to_string(k) +
                        ":\nNo sites found!\n\n";
        }
        EXPECT_EQ(ReadFile(dir.File("Output.txt")), expected);
        EXPECT_EQ(ReadFile(dir.File("Output.txt_modpr.txt")), zeros);
    }
}

TEST(ReportsBinary, SequencesWithoutRoomForASiteAreStillListed) {
    ScratchDir dir;
    dir.Copy("report_short.fa", "report_short.fa");
    // Runs -L 100 on the short-sequence fixture. The layout check still demands a name line and
    // values for each of its sequences.
    const RunResult run =
        RunTool({"-i", "report_short.fa", "-S", "2", "-n", "100", "-L", "100"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(WithoutSignificance(run.err), "");
    EXPECT_EQ(Count(ReadFile(dir.File("Output.txt")), "Motif_"), 3);
    ExpectModPrLayout(ReadFile(dir.File("Output.txt_modpr.txt")), "report_short.fa");
}

// A results file that cannot be written is found before the first
// iteration: one line on standard error, exit status 1, nothing run and no
// file left. (A write that fails at the end is cut back: see
// tests/app/DurabilityBinaryTest.cpp.)
TEST(ReportsBinary, AResultsFileThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    struct Case {
        const char* what;
        std::string outFile;
        std::string directory;  // made in the scratch folder before the run
        std::string err;
    };
    const std::vector<Case> cases = {
        {"no such folder", "/nonexistent/dir/out.txt", "",
         "Cannot write results file /nonexistent/dir/out.txt: No such file or directory\n"},
        {"the module-probability file", "out.txt", "out.txt_modpr.txt",
         "Cannot write results file out.txt_modpr.txt: Is a directory\n"},
        {"the results file", "out.txt", "out.txt",
         "Cannot write results file out.txt: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.Copy("crp0.fa", "crp0.fa");
        if (!c.directory.empty()) {
            // A directory made at the result's path makes opening it fail with "Is a directory".
            ASSERT_EQ(mkdir(dir.File(c.directory).c_str(), 0755), 0);
        }
        const std::vector<std::string> args = {"-i", "crp0.fa", "-S", "4",
                                               "-n", "20",      "-o", c.outFile};
        const RunResult run = RunTool(args, dir.path());
        // The run must exit with 1, print nothing on standard output, and print exactly the one
        // message on standard error.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        for (const std::string name : {"out.txt", "out.txt_modpr.txt"}) {
            // Neither file may be left behind, except the path that is the pre-made directory. In
            // the module-probability case, out.txt itself must be absent too.
            if (name != c.directory) {
                EXPECT_FALSE(FileExists(dir.File(name))) << name;
            }
        }
    }
}
