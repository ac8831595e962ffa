// The standard files of real runs, judged by the tools that read them:
// bedtools maps the tracks back onto the genome, Biopython reads the motifs,
// python3's json reads the summary. A test whose tool is missing is skipped
// (.ci/run installs them).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::ScratchDir;

namespace {

const std::vector<std::string> kStandardFiles = {"motifs.meme", "sites.bed",      "sites.gff3",
                                                 "modules.bed", "modpr.bedgraph", "summary.json"};

// Runs a shell command in cwd; standard output and the exit status.
RunResult Shell(const std::string& command, const std::string& cwd) {
    ScratchDir capture;
    const std::string full = "cd '" + cwd + "' && { " + command + " ; } >" + capture.File("out") +
                             " 2>" + capture.File("err");
    const int raw = std::system(full.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(capture.File("out"));
    result.err = ReadFile(capture.File("err"));
    return result;
}

bool HaveBedtools() {
    return Shell("command -v bedtools", ".").status == 0;
}

// A python3 that can import module (or modules, "a, b"; the system one first:
// Debian's packages live there), or "".
std::string PythonWith(const std::string& module) {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (Shell(std::string(python) + " -c 'import " + module + "'", ".").status == 0)
            return python;
    }
    return "";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

// The letters of every site of the results file, in printed order.
std::vector<std::string> PrintedSiteLetters(const std::string& report) {
    const std::vector<std::string> lines = Lines(report);
    std::vector<std::string> letters;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].empty() || lines[i][0] != '>') continue;
        const std::vector<std::string> f = Fields(lines[i]);
        if (f.size() >= 5 && (f[1] == "f" || f[1] == "r")) letters.push_back(lines[i + 1]);
    }
    return letters;
}

// Column 2 of each line of `bedtools getfasta -tab` output.
std::vector<std::string> FetchedLetters(const std::string& tab) {
    std::vector<std::string> letters;
    for (const std::string& line : Lines(tab)) {
        const std::vector<std::string> f = Fields(line);
        letters.push_back(f.size() == 2 ? f[1] : "?" + line);
    }
    return letters;
}

// The values of the named column of a table with a header line.
std::vector<std::string> TableColumn(const std::string& table, const std::string& name) {
    const std::vector<std::string> lines = Lines(table);
    std::vector<std::string> values;
    if (lines.empty()) return values;
    const std::vector<std::string> header = Fields(lines[0]);
    const std::size_t at = std::find(header.begin(), header.end(), name) - header.begin();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        values.push_back(at < f.size() ? f[at] : "?" + lines[i]);
    }
    return values;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A made-up genome of two chromosomes with a motif planted on both strands
// in every region, and the BED6 of the regions (half on each strand).
struct Genome {
    std::string fasta;
    std::string bed;
};

struct Region {
    const char* chrom;
    int start;
    char strand;
};

const std::vector<Region> kRegions = {
    {"chrA", 100, '+'}, {"chrA", 600, '-'}, {"chrA", 1200, '+'}, {"chrA", 2000, '-'},
    {"chrB", 50, '-'},  {"chrB", 500, '+'}, {"chrB", 1000, '-'}, {"chrB", 2000, '+'},
};

// Two chromosomes of 3,000 letters; regions of 240 letters, in the order given.
Genome MakeGenome(const std::vector<Region>& regions = kRegions) {
    const std::string motif = "TTGACGCATAGG", back = "CCTATGCGTCAA";  // and its complement
    unsigned int state = 12345u;
    auto letter = [&state]() {
        state = state * 1103515245u + 12345u;
        return "ACGT"[(state >> 16) & 3u];
    };
    const int regionLength = 240;
    Genome g;
    for (const char* chrom : {"chrA", "chrB"}) {
        std::string seq;
        for (int i = 0; i < 3000; ++i) seq += letter();
        int n = 0;
        for (const Region& r : regions) {
            if (std::string(r.chrom) != chrom) continue;
            seq.replace(r.start + 60 + 7 * n, motif.size(), motif);
            seq.replace(r.start + 150 - 5 * n, back.size(), back);
            g.bed += std::string(chrom) + "\t" + std::to_string(r.start) + "\t" +
                     std::to_string(r.start + regionLength) + "\tpeak" + std::to_string(++n) +
                     "\t0\t" + r.strand + "\n";
        }
        g.fasta += ">" + std::string(chrom) + "\n";
        for (std::size_t i = 0; i < seq.size(); i += 60) g.fasta += seq.substr(i, 60) + "\n";
    }
    return g;
}

}  // namespace

// In every header style of `bedtools getfasta` (with and without -s and
// -name), the site track maps back onto the letters the results file prints,
// and every module lies inside its region.
TEST(StandardFilesBinary, TracksLandOnTheGenome) {
    if (!HaveBedtools()) GTEST_SKIP() << "bedtools not installed";
    ScratchDir dir;
    const Genome genome = MakeGenome();
    dir.Write("genome.fa", genome.fasta);
    dir.Write("regions.bed", genome.bed);
    for (const std::string style : {"-s", "-s -name", "", "-name"}) {
        SCOPED_TRACE("getfasta " + style);
        const RunResult cut =
            Shell("bedtools getfasta -fi genome.fa -bed regions.bed " + style + " > peaks.fa",
                  dir.path());
        ASSERT_EQ(cut.status, 0) << cut.err;
        const std::string out = dir.File("out");
        const RunResult run = RunTool(
            {"-i", "peaks.fa", "-S", "3", "-n", "300", "-K", "1", "-L", "120", "--outdir", out},
            dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> printed = PrintedSiteLetters(ReadFile(out + "/Output.txt"));
        ASSERT_GE(printed.size(), 3u);
        const RunResult fetched =
            Shell("bedtools getfasta -fi genome.fa -bed out/sites.bed -s -tab", dir.path());
        ASSERT_EQ(fetched.status, 0) << fetched.err;
        // The letters of every site, the track in its own order (sites.tsv's).
        EXPECT_EQ(Sorted(FetchedLetters(fetched.out)), Sorted(printed));
        EXPECT_EQ(FetchedLetters(fetched.out),
                  TableColumn(ReadFile(out + "/sites.tsv"), "letters"));

        const std::vector<std::string> modules = Lines(ReadFile(out + "/modules.bed"));
        ASSERT_FALSE(modules.empty());
        const RunResult inside =
            Shell("bedtools intersect -a out/modules.bed -b regions.bed -f 1.0 -u", dir.path());
        ASSERT_EQ(inside.status, 0) << inside.err;
        EXPECT_EQ(Lines(inside.out), modules);
        const RunResult graph =
            Shell("bedtools intersect -a out/modpr.bedgraph -b regions.bed -f 1.0 -v", dir.path());
        EXPECT_EQ(graph.out, "") << "module probability outside the regions";
        Shell("rm -rf out", dir.path());
    }
}

// Headers that are not genome loci keep positions inside each sequence, with
// the header's first word as chromosome: the input itself is the "genome".
TEST(StandardFilesBinary, LocalCoordinatesOnCrp0) {
    if (!HaveBedtools()) GTEST_SKIP() << "bedtools not installed";
    ScratchDir dir;
    dir.Copy("crp0.fa", "crp0.fa");
    const RunResult run =
        RunTool({"-i", "crp0.fa", "-S", "7", "-n", "300", "--outdir", "out"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> printed =
        PrintedSiteLetters(ReadFile(dir.File("out/Output.txt")));
    ASSERT_GE(printed.size(), 3u);
    const RunResult fetched =
        Shell("bedtools getfasta -fi crp0.fa -bed out/sites.bed -s -tab", dir.path());
    ASSERT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_EQ(Sorted(FetchedLetters(fetched.out)), Sorted(printed));
    EXPECT_EQ(FetchedLetters(fetched.out),
              TableColumn(ReadFile(dir.File("out/sites.tsv")), "letters"));
}

// --local-coords keeps getfasta headers as names and positions local.
TEST(StandardFilesBinary, LocalCoordsOptionKeepsSequencePositions) {
    ScratchDir dir;
    dir.Write("peaks.fa", ">chr1:1000-1030(-)\nACGTTGACGCATAGGTTTTGACGCATAGGA\n");
    const RunResult run = RunTool({"-i", "peaks.fa", "-S", "1", "-n", "40", "-K", "1", "-L", "20",
                                   "--local-coords", "--outdir", "out"},
                                  dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("--local-coords --outdir out"), std::string::npos) << "echoed in place";
    for (const std::string& line : Lines(ReadFile(dir.File("out/modpr.bedgraph")))) {
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 4u) << line;
        EXPECT_EQ(f[0], "chr1:1000-1030(-)");
        EXPECT_LE(std::stoi(f[2]), 30);
    }
}

// motifs.meme read by Biopython's reader of the minimal MEME format gives
// the matrices the results file prints.
TEST(StandardFilesBinary, MotifsReadBackByBiopython) {
    const std::string python = PythonWith("Bio.motifs");
    if (python.empty()) GTEST_SKIP() << "python3 with Biopython (python3-biopython) not installed";
    ScratchDir dir;
    const RunResult run =
        RunTool({"-i", DataPath("crp0.fa"), "-S", "7", "-n", "300", "-K", "3", "--outdir", "out"},
                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    dir.Write("read.py",
              "import sys\n"
              "from Bio import motifs\n"
              "with open(sys.argv[1]) as handle:\n"
              "    record = motifs.parse(handle, 'minimal')\n"
              "for m in record:\n"
              "    print(m.name, m.num_occurrences)\n"
              "    for j in range(m.length):\n"
              "        print('\\t'.join('%.3f' % (m.counts[b][j] / m.num_occurrences)\n"
              "                        for b in 'ACGT'))\n");
    const RunResult read = Shell(python + " read.py out/motifs.meme", dir.path());
    ASSERT_EQ(read.status, 0) << read.err;

    // The same from the results file: "Motif_k:", "number of sites: n", the
    // column header, then rows "j  A  C  G  T  Con".
    std::string expected;
    const std::vector<std::string> lines = Lines(ReadFile(dir.File("out/Output.txt")));
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].rfind("Motif_", 0) != 0 || lines[i + 1].rfind("number of sites: ", 0) != 0)
            continue;
        expected += lines[i].substr(0, lines[i].size() - 1) + " " + lines[i + 1].substr(17) + "\n";
        for (std::size_t j = i + 3; j < lines.size(); ++j) {
            const std::vector<std::string> f = Fields(lines[j]);
            if (f.size() != 6) break;
            expected += f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4] + "\n";
        }
    }
    ASSERT_NE(expected, "");
    EXPECT_EQ(read.out, expected);
}

// summary.json is strict JSON (no NaN or Infinity tokens) for headers with
// quotes, backslashes, tabs and bytes that are not UTF-8 (control bytes are
// refused by the reader; the writer escapes them, see StandardWritersTest).
TEST(StandardFilesBinary, SummaryJsonParsesForAnyHeader) {
    const std::string python = PythonWith("json");
    if (python.empty()) GTEST_SKIP() << "python3 not installed";
    ScratchDir dir;
    const std::string body = "TTGACGCATAGGACGTACGTTTGACGCATAGGCATGCATG\n";
    dir.Write("odd.fa", ">say \"hi\" C:\\dir\tend\n" + body + ">ctl bad\xff caf\xc3\xa9\n" + body +
                            ">chr9:10-50(-)\n" + body);
    const RunResult run = RunTool(
        {"-i", "odd.fa", "-S", "2", "-n", "60", "-K", "2", "-L", "30", "-B", "--outdir", "out"},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    dir.Write("read.py",
              "import json, sys\n"
              "def refuse(token):\n"
              "    raise ValueError('not JSON: ' + token)\n"
              "with open(sys.argv[1], 'rb') as handle:\n"
              "    d = json.loads(handle.read().decode('utf-8'), parse_constant=refuse)\n"
              "print(json.dumps([s['name'] for s in d['input']['sequences']]))\n"
              "print(d['seed'], d['parameters']['motifs'], d['input']['sequenceCount'],\n"
              "      d['input']['totalLength'], len(d['logPosterior']), len(d['motifs']))\n"
              "print(d['input']['sequences'][2]['chrom'], d['input']['sequences'][2]['strand'])\n"
              "print(type(d['logPMO']).__name__, d['tool'])\n");
    const RunResult read = Shell(python + " read.py out/summary.json", dir.path());
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out,
              "[\"say \\\"hi\\\" C:\\\\dir\\tend\", \"ctl bad\\u00ff caf\\u00e9\", "
              "\"chr9:10-50(-)\"]\n"
              "2 2 3 120 60 2\n"
              "chr9 -\n"
              "float Tessalune 1.0\n");
}

// Every run writes the six files into its folder: DIR itself for one run,
// DIR/run_r for run r of several; the classic files stay in DIR.
TEST(StandardFilesBinary, FilesOfOneAndOfSeveralRuns) {
    ScratchDir dir;
    const std::vector<std::string> base = {"-i", DataPath("crp0.fa"), "-S", "3", "-n", "60"};
    std::vector<std::string> one = base, two = base;
    one.insert(one.end(), {"--outdir", "one"});
    two.insert(two.end(), {"-N", "2", "--outdir", "two"});
    ASSERT_EQ(RunTool(one, dir.path()).status, 0);
    ASSERT_EQ(RunTool(two, dir.path()).status, 0);
    for (const std::string& name : kStandardFiles) {
        EXPECT_TRUE(FileExists(dir.File("one/" + name))) << name;
        EXPECT_TRUE(FileExists(dir.File("two/run_1/" + name))) << name;
        EXPECT_TRUE(FileExists(dir.File("two/run_2/" + name))) << name;
        EXPECT_FALSE(FileExists(dir.File("two/" + name))) << name;
    }
    EXPECT_NE(ReadFile(dir.File("two/run_1/summary.json")).find("\"seed\": 3,"), std::string::npos);
    EXPECT_NE(ReadFile(dir.File("two/run_2/summary.json")).find("\"seed\": 4,"), std::string::npos);
    EXPECT_TRUE(FileExists(dir.File("two/Output.txt")));
}

// A standard file that cannot be written is named on one line and makes the
// exit status 1; the other files are still written.
TEST(StandardFilesBinary, UnwritableFileIsReported) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("out/sites.bed").c_str(), 0755), 0);
    const RunResult run =
        RunTool({"-i", DataPath("crp0.fa"), "-S", "3", "-n", "60", "--outdir", "out"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\nCannot write results file out/sites.bed: Is a directory\n"),
              std::string::npos)
        << run.out;
    for (const std::string& name : kStandardFiles) {
        if (name == "sites.bed") continue;
        EXPECT_TRUE(FileExists(dir.File("out/" + name))) << name;
    }
}

// The golden results files come out unchanged inside an output folder, with
// or without --local-coords.
TEST(StandardFilesBinary, GoldenFilesUnchangedWithOutdir) {
    ScratchDir dir;
    dir.Copy("crp0.fa", "crp0.fa");
    const std::string golden = ReadFile(DataPath("golden/crp0_r0.txt"));
    const std::string goldenModpr = ReadFile(DataPath("golden/crp0_r0_modpr.txt"));
    const std::string cmd = "./Tessalune -i crp0.fa -S 7 -r 0 ";
    ASSERT_NE(golden.find(cmd + "\n"), std::string::npos) << "echoed command line of the case";
    for (const std::string extra : {"--outdir res", "--local-coords --outdir res"}) {
        const RunResult run = Shell("ln -sf '" + std::string(TESSALUNE_BINARY) +
                                        "' Tessalune && rm -rf res && " + cmd + extra,
                                    dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        std::string expected = golden;
        expected.replace(expected.find(cmd + "\n"), cmd.size(), cmd + extra + " ");
        EXPECT_EQ(ReadFile(dir.File("res/Output.txt")), expected) << extra;
        EXPECT_EQ(ReadFile(dir.File("res/Output.txt_modpr.txt")), goldenModpr) << extra;
    }
}

namespace {

// Peaks as a peak caller leaves them: out of order, on both strands, some
// overlapping (chrA 600-840 with 700-940, chrB 1000-1240 with 1100-1340).
const std::vector<Region> kOverlapping = {
    {"chrB", 1100, '+'}, {"chrA", 700, '-'},  {"chrB", 50, '-'},  {"chrA", 600, '+'},
    {"chrA", 2000, '-'}, {"chrB", 1000, '-'}, {"chrA", 100, '+'}, {"chrB", 2000, '+'},
};

// A folder "out" with the files of a run on kOverlapping's regions cut with
// `bedtools getfasta -s`; "" when bedtools is missing.
std::string RunOnOverlappingPeaks(const ScratchDir& dir) {
    if (!HaveBedtools()) return "";
    const Genome genome = MakeGenome(kOverlapping);
    dir.Write("genome.fa", genome.fasta);
    // chrB's peaks first, as they came.
    dir.Write("peaks.bed", genome.bed.substr(genome.bed.find("chrB")) +
                               genome.bed.substr(0, genome.bed.find("chrB")));
    const RunResult cut =
        Shell("bedtools getfasta -fi genome.fa -bed peaks.bed -s > peaks.fa", dir.path());
    EXPECT_EQ(cut.status, 0) << cut.err;
    const RunResult run = RunTool(
        {"-i", "peaks.fa", "-S", "3", "-n", "300", "-K", "1", "-L", "120", "--outdir", "out"},
        dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testsupport::WithoutSignificance(run.err), "");
    return dir.File("out");
}

}  // namespace

// The three tracks are in the order `sort -k1,1 -k2,2n` checks and bedtools
// merge wants, from peaks given out of order and overlapping.
TEST(StandardFilesBinary, TracksSortedForGenomeTools) {
    ScratchDir dir;
    const std::string out = RunOnOverlappingPeaks(dir);
    if (out.empty()) GTEST_SKIP() << "bedtools not installed";
    for (const char* track : {"sites.bed", "modules.bed", "modpr.bedgraph"}) {
        SCOPED_TRACE(track);
        EXPECT_FALSE(Lines(ReadFile(out + "/" + track)).empty());
        const RunResult check =
            Shell(std::string("LC_ALL=C sort -c -k1,1 -k2,2n out/") + track, dir.path());
        EXPECT_EQ(check.status, 0) << check.err;
        const RunResult merge = Shell(std::string("bedtools merge -i out/") + track, dir.path());
        EXPECT_EQ(merge.status, 0) << merge.err;
        EXPECT_EQ(merge.err, "");
    }
}

// pyBigWig takes the bedGraph as it is, and reads back on every base the
// highest module probability of the peaks that cover it.
TEST(StandardFilesBinary, BedGraphMakesABigWig) {
    const std::string python = PythonWith("pyBigWig");
    if (python.empty()) GTEST_SKIP() << "python3 with pyBigWig (python3-pybigwig) not installed";
    ScratchDir dir;
    const std::string out = RunOnOverlappingPeaks(dir);
    if (out.empty()) GTEST_SKIP() << "bedtools not installed";
    const std::string script =
        std::string(TESSALUNE_TEST_DATA) + "/../export/bigwig_from_bedgraph.py";
    const RunResult read = Shell(python + " '" + script + "' genome.fa out", dir.path());
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out.substr(0, 3), "ok ") << read.out;
    EXPECT_GT(std::atoi(read.out.c_str() + 3), 0) << "no base with a module probability";
}

// gt gff3validator accepts sites.gff3 without a warning: sequence regions,
// modules (CRM) and their sites as children.
TEST(StandardFilesBinary, Gff3ValidWithoutWarnings) {
    if (Shell("command -v gt", ".").status != 0) GTEST_SKIP() << "gt (genometools) not installed";
    ScratchDir dir;
    const std::string out = RunOnOverlappingPeaks(dir);
    if (out.empty()) GTEST_SKIP() << "bedtools not installed";
    const std::string gff = ReadFile(out + "/sites.gff3");
    EXPECT_NE(gff.find("\n##sequence-region chrA "), std::string::npos);
    EXPECT_NE(gff.find("\tCRM\t"), std::string::npos);
    EXPECT_NE(gff.find(";Parent=module_"), std::string::npos);
    const RunResult check = Shell("gt gff3validator out/sites.gff3", dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
    // Local coordinates too (crp0: headers that are not loci).
    const RunResult local = RunTool(
        {"-i", DataPath("crp0.fa"), "-S", "7", "-n", "300", "-L", "60", "--outdir", "local"},
        dir.path());
    ASSERT_EQ(local.status, 0) << local.err;
    const RunResult localCheck = Shell("gt gff3validator local/sites.gff3", dir.path());
    EXPECT_EQ(localCheck.status, 0) << localCheck.err;
    EXPECT_EQ(localCheck.err, "");
}

// python3's csv module reads sites.tsv by its header and its json module
// reads summary.json; both agree with the BED tracks, each site with its
// module, and the summary lists the folder's files.
TEST(StandardFilesBinary, SitesTableAndSummaryReadByPython) {
    const std::string python = PythonWith("csv, json");
    if (python.empty()) GTEST_SKIP() << "python3 not installed";
    ScratchDir dir;
    const std::string out = RunOnOverlappingPeaks(dir);
    if (out.empty()) GTEST_SKIP() << "bedtools not installed";
    const std::string script =
        std::string(TESSALUNE_TEST_DATA) + "/../export/read_table_and_summary.py";
    const RunResult read = Shell(python + " '" + script + "' out", dir.path());
    ASSERT_EQ(read.status, 0) << read.err;
    int sites = 0, inModules = 0, modules = 0;
    ASSERT_EQ(std::sscanf(read.out.c_str(), "ok %d %d %d", &sites, &inModules, &modules), 3)
        << read.out;
    EXPECT_GT(modules, 0);
    EXPECT_GT(inModules, 0);
    EXPECT_GE(sites, inModules);
}

// Standard error names headers that look like loci but do not fit, once per
// run, and the motifs left out of motifs.meme; only a run with standard files
// warns.
TEST(StandardFilesBinary, WarningsOnStandardError) {
    ScratchDir dir;
    const std::string body = "TTGACGCATAGGACGTACGTTTGACGCATAGGCATGCATGACGTTTGACGCATAGGCATG\n";
    dir.Write("short.fa", ">chr1:1000-1500 a\n" + body + ">chr2:70-130\n" + body +
                              ">chr1:2000-2500 b\n" + body);
    const std::vector<std::string> args = {"-i", "short.fa", "-S", "1",  "-n", "40",
                                           "-K", "2",        "-L", "30", "-c", "100"};
    const RunResult plain = RunTool(args, dir.path());
    EXPECT_EQ(plain.status, 0);
    const std::string threshold =
        "Tessalune: warning: -c \"100\": the threshold 100 is outside 0 to 1 (the share of the "
        "recorded iterations a site must reach)\n";
    EXPECT_EQ(testsupport::WithoutSignificance(plain.err), threshold);
    std::vector<std::string> withFiles = args;
    withFiles.insert(withFiles.end(), {"-N", "2", "--outdir", "out"});
    const RunResult run = RunTool(withFiles, dir.path());
    EXPECT_EQ(run.status, 0);
    const std::string perRun =
        "Tessalune: warning: left out of motifs.meme and the site files (a motif needs 3 final "
        "sites): "
        "Motif_1 (0 final sites), Motif_2 (0 final sites)\n"
        "Tessalune: warning: 2 of 3 headers look like genome coordinates but do not fit their "
        "sequence "
        "(first: chr1:1000-1500 spans 500 bp, its sequence 60); their tracks use positions in the "
        "sequence\n";
    EXPECT_EQ(testsupport::WithoutSignificance(run.err), threshold + perRun + perRun);
    EXPECT_EQ(ReadFile(dir.File("out/run_1/sites.bed")), "");
    EXPECT_EQ(ReadFile(dir.File("out/run_1/motifs.meme")).find("MOTIF"), std::string::npos);
}
