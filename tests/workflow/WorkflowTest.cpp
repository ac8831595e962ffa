// The Snakemake workflow run for real on two small data sets x two K x two
// seeds: the runs, the table, the choice, the chosen folders and the index
// page; a data set that cannot be read stops it before any job; a failing
// run fails its job while --keep-going lets the others finish.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::FileExists;
using testsupport::HaveProgram;
using testsupport::ReadFile;
using testsupport::RunShell;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

namespace {

// The example FASTA from the folder given at build time as TESSALUNE_EXAMPLES; every test here
// uses it as its first data set.
const std::string kDemo = std::string(TESSALUNE_EXAMPLES) + "/demo.fa";

// A configuration file for the workflow; datasets is YAML flow text.
std::string Config(const ScratchDir& dir, const std::string& datasets) {
    // Snakemake() passes --configfile my.yaml, so the name written here must stay the same. K [1,
    // 2] and seeds [1, 2] make four runs for each data set, or eight for two data sets. Callers
    // ignore the returned path.
    return dir.Write("my.yaml", std::string("tessalune: ") + TESSALUNE_BINARY + "\ndatasets: " +
                                    datasets + "\nK: [1, 2]\nseeds: [1, 2]\niterations: 30\n");
}

// Snakemake runs in the scratch folder, so its relative outputs (runs/, results/, logs/) land
// there; extra adds flags such as -n for a dry run or --keep-going.
testsupport::ShellResult Snakemake(const ScratchDir& dir, const std::string& extra) {
    return RunShell("snakemake -s " + ShellQuote(std::string(TESSALUNE_WORKFLOW) + "/Snakefile") +
                        " --configfile my.yaml --cores 2 " + extra,
                    dir.path());
}

// The rows of a tab-separated table as column -> value maps.
std::vector<std::map<std::string, std::string>> ReadTable(const std::string& path) {
    // The first line becomes the header and each later line becomes a row keyed by it; an empty
    // file gives no rows.
    std::istringstream text(ReadFile(path));
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(text, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        // A row whose cell count differs from the header's fails the test but is still kept,
        // holding only the columns that both have.
        EXPECT_EQ(cells.size(), header.size()) << path << ": " << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < header.size() && i < cells.size(); ++i) {
            row[header[i]] = cells[i];
        }
        rows.push_back(row);
    }
    return rows;
}

bool HaveSnakemake() {
    return HaveProgram("snakemake");
}

// The count of jobs of `rule` in the job table snakemake prints, or -1.
int JobCount(const std::string& plan, const std::string& rule) {
    // The first line whose first word is the rule name and whose second word reads as an integer
    // gives the count: a line "run 8" gives 8. A line naming the rule without a number after it is
    // skipped.
    std::istringstream lines(plan);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        int count = -1;
        if (words >> first && first == rule && words >> count) return count;
    }
    return -1;
}

}  // namespace

TEST(Workflow, RunsGathersChoosesAndIndexes) {
    if (!HaveSnakemake()) GTEST_SKIP() << "snakemake missing (Debian package snakemake)";
    ScratchDir dir;
    Config(dir, "{demo: " + kDemo + ", pairs: " + DataPath("workflow/two_motifs.fa") + "}");

    const auto dry = Snakemake(dir, "-n");
    ASSERT_EQ(dry.status, 0) << dry.out << dry.err;
    // The job table is looked for in both streams together.
    const std::string plan = dry.out + dry.err;
    // Two data sets, two K and two seeds give 2 x 2 x 2 = 8 jobs of the run rule.
    EXPECT_EQ(JobCount(plan, "run"), 8) << plan;
    EXPECT_NE(plan.find("mem_mb="), std::string::npos) << "runs ask for memory";
    EXPECT_FALSE(FileExists(dir.File("runs"))) << "a dry run runs nothing";

    const auto real = Snakemake(dir, "");
    ASSERT_EQ(real.status, 0) << real.out << real.err;

    const auto runs = ReadTable(dir.File("results/summary.tsv"));
    ASSERT_EQ(runs.size(), 8u);
    std::map<std::string, std::map<int, std::vector<double>>> odds;
    for (const auto& row : runs) {
        EXPECT_NE(row.at("log_pmo"), "NA");
        EXPECT_NE(row.at("best_log_posterior"), "NA");
        EXPECT_NE(row.at("module_count"), "NA");
        EXPECT_NE(row.at("motif1_consensus"), "NA");
        // A second consensus must appear exactly when K is not 1.
        EXPECT_EQ(row.at("motif2_consensus") == "NA", row.at("K") == "1");
        // log_pmo values are grouped by data set and then K, with one value for each seed, so each
        // list holds two values.
        odds[row.at("dataset")][std::stoi(row.at("K"))].push_back(std::stod(row.at("log_pmo")));
    }
    EXPECT_EQ(odds.size(), 2u);

    const auto best = ReadTable(dir.File("results/best.tsv"));
    ASSERT_EQ(best.size(), 2u);
    for (const auto& row : best) {
        const std::string& name = row.at("dataset");
        const int k = std::stoi(row.at("K"));
        // The median of two seeds is their mean; the chosen K has the highest.
        auto median = [&](int kk) {
            const auto& v = odds[name][kk];
            return (v[0] + v[1]) / 2;
        };
        // K is 1 or 2, so 3 - k is the other K: a chosen K of 2 is compared with K 1, and its
        // median must be at least as high.
        EXPECT_GE(median(k), median(3 - k)) << name;
        EXPECT_NE(row.at("reason"), "");
        // The chosen run's folder is built from the row's K and seed; each file in best/ must
        // equal that run's file byte for byte.
        const std::string run = "runs/" + name + "/K" + row.at("K") + "/seed" + row.at("seed");
        for (const char* file :
             {"Output.txt", "Output.txt_modpr.txt", "summary.json", "report.html"}) {
            EXPECT_EQ(ReadFile(dir.File("results/" + name + "/best/" + file)),
                      ReadFile(dir.File(run + "/" + file)))
                << name << " " << file;
        }
    }

    // Every link of the index page leads to a file beside it, and it fetches nothing.
    const std::string page = ReadFile(dir.File("results/index.html"));
    // No src attribute means the page loads no scripts or images.
    EXPECT_EQ(page.find("src="), std::string::npos);
    // Python's html.parser prints the value of each href attribute on its own line; each value
    // must name a file under results/.
    const auto links = RunShell("python3 -c " +
                                    ShellQuote("import html.parser, os, sys\n"
                                               "class P(html.parser.HTMLParser):\n"
                                               "    def handle_starttag(self, tag, attrs):\n"
                                               "        for k, v in attrs:\n"
                                               "            if k == 'href': print(v)\n"
                                               "P().feed(open(sys.argv[1]).read())\n") +
                                    " results/index.html",
                                dir.path());
    ASSERT_EQ(links.status, 0) << links.err;
    int count = 0;
    std::istringstream hrefs(links.out);
    // count goes up once for each href line, so it ends at the number of links.
    for (std::string href; std::getline(hrefs, href); ++count) {
        EXPECT_TRUE(FileExists(dir.File("results/" + href))) << href;
    }
    EXPECT_EQ(count, 4) << "two chosen reports, summary.tsv and best.tsv";
}

TEST(Workflow, UnreadableDataSetStopsBeforeAnyJob) {
    if (!HaveSnakemake()) GTEST_SKIP() << "snakemake missing (Debian package snakemake)";
    ScratchDir dir;
    Config(dir, "{demo: " + kDemo + ", lost: nowhere/lost.fa}");
    // The message must appear and the status must be non-zero in both the dry and the real run,
    // and runs/ must never be created.
    for (const char* extra : {"-n", ""}) {
        const auto run = Snakemake(dir, extra);
        EXPECT_NE(run.status, 0) << extra;
        EXPECT_NE((run.out + run.err).find("Data set lost: cannot read nowhere/lost.fa"),
                  std::string::npos)
            << run.out << run.err;
    }
    EXPECT_FALSE(FileExists(dir.File("runs")));
}

TEST(Workflow, FailedRunFailsItsJobAndKeepGoingFinishesTheOthers) {
    if (!HaveSnakemake()) GTEST_SKIP() << "snakemake missing (Debian package snakemake)";
    ScratchDir dir;
    Config(dir, "{demo: " + kDemo + ", broken: " + DataPath("noheader.fa") + "}");
    // With --keep-going the demo runs still finish while the broken data set's job fails, so the
    // overall status is non-zero.
    const auto run = Snakemake(dir, "--keep-going");
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(FileExists(dir.File("runs/demo/K2/seed2/Output.txt")));
    // The failed run leaves no run folder and no summary.tsv, but its log must hold the tool's
    // message.
    EXPECT_FALSE(FileExists(dir.File("runs/broken/K1/seed1")));
    EXPECT_FALSE(FileExists(dir.File("results/summary.tsv")));
    EXPECT_NE(ReadFile(dir.File("logs/broken/K1/seed1.log")), "") << "the tool's message";
}
