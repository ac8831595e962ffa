// Module calling from hand-made tallies, once for a run's result: the rows of
// modules.bed (exact ends, a stretch open at the sequence's end closed there)
// and the results file's module lines (such a stretch dropped).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "export/BedTracks.h"
#include "export/SummaryModules.h"
#include "report/FinalResult.h"

namespace {

// 10 recorded iterations: H = 5. A tally of 8 lies inside a module (printed
// 8 / 11 = 0.727), 5 neither opens nor closes one, 0 lies outside. L = 20, so
// a module spans at least 4 positions.
constexpr int kRecorded = 10;
constexpr int kLength = 20;

struct Case {
    const char* what;
    std::vector<int> tally;
    std::vector<int> siteStarts;                   // forward sites of one motif, width 2
    std::string bed;                               // modules.bed
    std::vector<std::pair<int, int>> resultsFile;  // [start,end] of the module lines
};

// The result of a run with one motif of width 2 whose forward sites start
// at c.siteStarts, its modules called from c.tally.
FinalResult Result(const Case& c, int recorded = kRecorded, bool independent = false) {
    FinalResult result;
    result.recorded = recorded;
    ResultMotif motif;
    motif.id = 1;
    motif.hasSites = true;
    for (const int p : c.siteStarts) motif.sites.push_back({0, p, 2, true, 1, 1.0, "AC"});
    motif.siteCount = static_cast<int>(motif.sites.size());
    result.motifs = {motif};
    CallModules({c.tally}, kLength, independent, &result);
    return result;
}

RunSummary Summary(const Case& c, const FinalResult& result) {
    RunSummary r;
    r.moduleDivisor = kRecorded + 1;
    r.sequences = {{">s", static_cast<int>(c.tally.size())}};
    r.moduleTally = {c.tally};
    FillSummaryModules(result, &r);
    return r;
}

}  // namespace

TEST(SummaryModules, TalliesToBedRows) {
    const std::vector<int> o(12, 0);
    const std::vector<Case> cases = {
        {"interior stretch, a tally of H inside",
         {0, 0, 8, 8, 8, 8, 5, 8, 0, 0, 0, 0},
         {3},
         "s\t2\t8\tmodule_1\t727\t.\n",
         {{2, 8}}},
        {"stretch to the last base",
         {0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8},
         {8},
         "s\t7\t12\tmodule_1\t727\t.\n",
         {}},
        {"stretch from base 0",
         {8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0},
         {0},
         "s\t0\t5\tmodule_1\t727\t.\n",
         {{0, 5}}},
        {"shorter than L / 5", {0, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0}, {2}, "", {}},
        {"exactly L / 5",
         {0, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0},
         {1},
         "s\t1\t5\tmodule_1\t727\t.\n",
         {{1, 5}}},
        {"no site in it", {0, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0}, {8}, "", {}},
        {"its only site starts at the first base below half",
         {0, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0},
         {5},
         "",
         {{1, 5}}},
        {"tallies of H at the end of a stretch left out",
         {0, 8, 8, 8, 8, 5, 5, 0, 0, 0, 0, 0},
         {1},
         "s\t1\t5\tmodule_1\t727\t.\n",
         {{1, 7}}},
        {"and at the sequence's end",
         {0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 5, 5},
         {6},
         "s\t6\t10\tmodule_1\t727\t.\n",
         {}},
        {"the whole sequence", std::vector<int>(12, 8), {0}, "s\t0\t12\tmodule_1\t727\t.\n", {}},
        {"a tally of H does not open one", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {0}, "", {}},
        {"two stretches, the second to the end",
         {8, 8, 8, 8, 0, 0, 0, 8, 8, 8, 8, 8},
         {1, 9},
         "s\t0\t4\tmodule_1\t727\t.\ns\t7\t12\tmodule_2\t727\t.\n",
         {{0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FinalResult result = Result(c);
        std::ostringstream bed;
        WriteModulesBed(Summary(c, result), bed);
        EXPECT_EQ(bed.str(), c.bed);
        std::vector<std::pair<int, int>> got;
        for (const ModuleLine& line : result.moduleLines) got.emplace_back(line.start, line.end);
        EXPECT_EQ(got, c.resultsFile);
    }
}

// Each site knows the module its start lies in; with -s or without recorded
// iterations there are no modules and no module lines.
TEST(SummaryModules, SitesKnowTheirModule) {
    Case c{"", {0, 8, 8, 8, 8, 8, 0, 8, 8, 8, 8, 8}, {0, 1, 5, 6, 11}, "", {}};
    FinalResult result = Result(c);
    ASSERT_EQ(result.modules.size(), 2u);
    EXPECT_EQ(result.modules[0].siteLabels, "+1(1)+1(5)");
    EXPECT_FALSE(result.modules[0].atSequenceEnd);
    EXPECT_TRUE(result.modules[1].atSequenceEnd);
    EXPECT_EQ(Summary(c, result).modules.size(), 2u);
    std::vector<int> modules;
    for (const ResultSite& site : result.motifs[0].sites) modules.push_back(site.module);
    EXPECT_EQ(modules, (std::vector<int>{-1, 0, 0, -1, 1}));

    for (const FinalResult& none : {Result(c, kRecorded, true), Result(c, 0)}) {
        EXPECT_TRUE(none.modules.empty());
        EXPECT_TRUE(none.moduleLines.empty());
        EXPECT_EQ(none.motifs[0].sites[1].module, -1);
    }
}
