// The run's answer from the tallies: module count (InferModule), final widths
// and final sites (FindOptimum).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Helpers.h"
#include "support/TestSupport.h"

using testsupport::SamplerFixture;
using testsupport::SetRecorded;
using testsupport::Site;
using testsupport::Sites;

namespace {

// Deterministic letters of any length; shift varies them, so the test sequences differ from one
// another.
std::string Letters(int n, int shift) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "ACGT"[(i * 5 + i / 4 + shift) % 4];
    return s;
}

}  // namespace

TEST(FinalSites, InferModuleCountsPositionsAboveHalfTheRecordedIterations) {
    struct Case {
        const char* what;
        int recorded;
        int inFirst;   // positions of sequence 0 at the tested tally
        int inSecond;  // positions of sequence 1 at the tested tally
        int tally;     // every other position holds tally - 1
        int positions;
        int modules;
    };
    // H is R / 2 rounded down, and a position counts only when its tally exceeds H. With R = 600,
    // tally 301 counts and 300 does not, and the other positions sit at tally - 1, never above H.
    // In these cases moduleCount is modulePositions divided by the module length 40, rounded down,
    // so 39 positions make no module and 80 make two.
    const std::vector<Case> cases = {
        {"L positions at H + 1", 600, 40, 0, 301, 40, 1},
        {"L positions at H", 600, 40, 0, 300, 0, 0},
        {"one position short of L", 600, 39, 0, 301, 39, 0},
        {"positions of every sequence count", 600, 50, 30, 301, 80, 2},
        {"odd R: H is R / 2 rounded down", 3, 40, 0, 2, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture g(">a\n" + Letters(100, 0) + "\n>b\n" + Letters(30, 1) + "\n>empty\n");
        g.settings.moduleLength = 40;
        g.Setup();
        SetRecorded(g.settings, c.recorded);
        Tallies tallies;
        g->SetZerosMD(tallies);
        std::vector<int> lengths = {100, 30, 0};
        // Sequence 0 holds the tested tally on positions 10 to 10 + inFirst - 1, and sequence 1 on
        // its first inSecond positions; the empty sequence adds no position.
        for (int p = 0; p < 100; ++p)
            tallies.moduleTally[0][p] = p >= 10 && p < 10 + c.inFirst ? c.tally : c.tally - 1;
        for (int p = 0; p < 30; ++p)
            tallies.moduleTally[1][p] = p < c.inSecond ? c.tally : c.tally - 1;

        g->InferModule(tallies);

        EXPECT_EQ(g->state.modulePositions, c.positions);
        EXPECT_EQ(g->state.moduleCount, c.modules);
    }
}

TEST(FinalSites, FinalWidthIsTheRoundedMeanOverRPlusOne) {
    struct Case {
        const char* what;
        int recorded;
        std::vector<std::pair<int, int>> widthCounts;  // width, recorded iterations
        int expected;
    };
    // With D = R + 1, the width is the rounded weighted sum over D. 14 × 600 / 601 = 13.98 gives
    // 14, and 14 × 3 / 4 = 10.5 gives 11. (10 × 300 + 12 × 300) / 601 = 10.98 gives 11, and 45 ×
    // 600 / 601 = 44.93 gives 45.
    const std::vector<Case> cases = {
        {"the default run keeps width 14", 600, {{14, 600}}, 14},
        {"-n 10 (R = 3, D = 4) turns 14 into 11", 3, {{14, 3}}, 11},
        {"two widths", 600, {{10, 300}, {12, 300}}, 11},
        {"a matrix-file width outside 10..14 is kept", 600, {{45, 600}}, 45},
        {"no recorded iteration keeps the current width", 0, {}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture g(">a\n" + Letters(60, 0) + "\n");
        g.settings.motifCount = 1;
        g.Setup();
        SetRecorded(g.settings, c.recorded);
        // Width 13 is the value the no-iteration case must keep.
        g->state.widths[0] = 13;
        g->state.countMat[0].assign(4 * 13, 0);
        Tallies tallies;
        g->SetZerosMD(tallies);
        for (const auto& [w, n] : c.widthCounts) tallies.widthTally[w] = n;

        // The second argument is D, one more than the recorded iterations.
        g->FindOptimum(tallies, c.recorded + 1);

        EXPECT_EQ(g->state.widths[0], c.expected);
        // the count matrix is sized for the final width (checked by the sanitizer build)
        EXPECT_EQ(
            g->CalWeightMat(g->state.bestSites[0], g->state.countMat[0].data(), g->state.widths[0]),
            0);
    }
}

TEST(FinalSites, SitesReachingTheThresholdBecomeTheFinalLists) {
    // Motif 0 of width 10 on a 30-letter sequence (starts 0..20) and an
    // 8-letter sequence too short for a site; R = 600, D = 601.
    struct Cell {
        int pos;
        int d;  // counter: 0 forward, 1 reverse
        int count;
    };
    struct Case {
        const char* what;
        double threshold;
        std::vector<Cell> cells;
        std::vector<std::tuple<int, int, int>> expected;  // pos, strand (1 forward), tally
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::tuple<int, int, int>> everyStart;
    // everyStart runs from start 20 down to 0, all forward. Only start 9 has tally 300, the one
    // forward count the -c 0 case sets; start 2's reverse count does not show.
    for (int p = 20; p >= 0; --p) everyStart.emplace_back(p, 1, p == 9 ? 300 : 0);
    // clang-format off
    const std::vector<Case> cases = {
        {"default: t = int(601 x 0.5) = 300, forward wins, decreasing starts", 0.5,
         {{3, 0, 300}, {5, 0, 299}, {5, 1, 299}, {7, 1, 300}, {9, 0, 300}, {9, 1, 400},
          {20, 0, 301}, {21, 0, 500}},
         {{20, 1, 301}, {9, 1, 300}, {7, 0, 300}, {3, 1, 300}}},
        {"-c 1: t = D = R + 1, reachable by pooled counts", 1.0,
         {{4, 0, 601}, {6, 1, 601}, {8, 0, 600}}, {{6, 0, 601}, {4, 1, 601}}},
        {"-c 0: every start is a forward site", 0.0, {{9, 0, 300}, {2, 1, 50}}, everyStart},
        {"a threshold beyond the int range selects nothing", 1e300, {{4, 0, 601}}, {}},
        {"a threshold that is not a number selects nothing", nan, {{4, 0, 601}}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture g(">a\n" + Letters(30, 0) + "\n>short\n" + Letters(8, 2) + "\n");
        g.settings.motifCount = 1;
        g.settings.threshold = c.threshold;
        g.Setup();
        SetRecorded(g.settings, 600);
        Tallies tallies;
        g->SetZerosMD(tallies);
        tallies.widthTally[10] = 600;
        // In the default case, start 9 has 300 forward and 400 reverse and becomes a forward site
        // of tally 300. Start 5 falls short at 299 on each strand, and start 21 leaves no room for
        // a 10-letter window. Start 7, which has only a reverse count, becomes a reverse site.
        for (const Cell& cell : c.cells) tallies.siteTally[0][2 * cell.pos + cell.d] = cell.count;
        // The 8-letter sequence gets a high count at start 0, but no window of width 10 fits, so
        // its list stays empty.
        tallies.siteTally[1][0] = 600;
        SITEINFO old;
        old.pos = 15;
        // A stale site at 15 in best appears in no expected list, so FindOptimum must replace the
        // lists rather than add to them.
        g->AddSite(g->state.bestSites[0][0], old);

        g->FindOptimum(tallies, 601);

        ASSERT_EQ(g->state.widths[0], 10);
        std::vector<Site> expected;
        for (const auto& [pos, strand, tally] : c.expected) {
            const CString word = g->inputs.seqs[0].Mid(pos, 10);
            // A reverse site stores its window passed through Reverse, so the expected word is
            // built the same way.
            expected.emplace_back((strand == 1 ? word : Reverse(word)).CStr(), pos, strand, tally);
        }
        EXPECT_EQ(Sites(g->state.bestSites[0][0]), expected);
        EXPECT_TRUE(Sites(g->state.bestSites[0][1]).empty());
    }
}

// A threshold far below zero acts like any negative one: every start whose
// window fits becomes a forward site.
TEST(FinalSites, ThresholdBelowTheIntRangeSelectsEveryStart) {
    // A threshold this far below zero selects all 30 - 10 + 1 = 21 windows as forward sites. The
    // single count at index 8 (start 4, forward) changes nothing.
    SamplerFixture g(">a\n" + Letters(30, 0) + "\n");
    g.settings.motifCount = 1;
    g.settings.threshold = -1e300;
    g.Setup();
    SetRecorded(g.settings, 600);
    Tallies tallies;
    g->SetZerosMD(tallies);
    tallies.widthTally[10] = 600;
    tallies.siteTally[0][8] = 601;

    g->FindOptimum(tallies, 601);

    const auto sites = Sites(g->state.bestSites[0][0]);
    ASSERT_EQ(sites.size(), 30u - 10u + 1u);
    for (const auto& site : sites) EXPECT_EQ(std::get<2>(site), 1);
}

// With R = 0 no site is chosen even though threshold 0 would make t = 0, and every width keeps its
// value from Setup.
TEST(FinalSites, NoRecordedIterationGivesNoSite) {
    SamplerFixture g(">a\n" + Letters(30, 0) + "\n>b\n" + Letters(25, 3) + "\n");
    g.settings.threshold = 0.0;  // t = 0 would otherwise select every start
    g.Setup();
    SetRecorded(g.settings, 0);
    const std::vector<int> before = g->state.widths;
    Tallies tallies;
    g->SetZerosMD(tallies);

    g->FindOptimum(tallies, 1);

    EXPECT_EQ(g->state.widths, before);
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < 2; ++s)
            EXPECT_TRUE(Sites(g->state.bestSites[k][s]).empty()) << k << " " << s;
    }
}
