// Posterior tallies: recording a sample, and pooling neighbouring site counts
// into the strongest cell of their window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::SamplerFixture;

namespace {

// Builds n bases by a fixed index formula over ACGT, so each run sees the same sequence and no
// position holds an N; for n = 4 it gives A, T, G, G.
std::string Letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "ACGT"[(i * 7 + i / 3) % 4];
    return s;
}

// The three tallies made by SetZerosMD over stores that held other values.
void MakeTallies(CGibbsDP& g, Tallies& tallies) {
    // The stores start out holding 7s in the wrong shape, so a counter that SetZerosMD fails to
    // resize or reset shows up as a stray 7; widthTally holds kWidthBins bins per motif.
    tallies.siteTally.assign(1, std::vector<int>(3, 7));
    tallies.widthTally.assign(static_cast<std::size_t>(g.settings.motifCount) * kWidthBins, 7);
    g.SetZerosMD(tallies);
}

// One site counter: position, column 2k + d (motif k, d = 0 forward, 1 reverse), count.
struct Cell {
    int pos;
    int column;
    int count;
};

// Renders each cell as pos/column=count followed by a space, so a failed comparison prints both
// cell lists readably; an empty list gives an empty string.
std::string Describe(const std::vector<Cell>& cells) {
    std::string text;
    for (const Cell& c : cells) {
        text += std::to_string(c.pos) + "/" + std::to_string(c.column) + "=" +
                std::to_string(c.count) + " ";
    }
    return text;
}

// The non-zero counters of a row of n positions and `columns` columns, by position then column.
std::vector<Cell> NonZero(const std::vector<int>& row, int n, int columns) {
    // The row is flat: the counter for position p and column c sits at p * columns + c, so cells
    // come out in position order, then column order.
    std::vector<Cell> cells;
    for (int p = 0; p < n; ++p) {
        for (int c = 0; c < columns; ++c) {
            if (row[p * columns + c] != 0) cells.push_back({p, c, row[p * columns + c]});
        }
    }
    return cells;
}

struct PoolCase {
    const char* what;
    int motifs;
    int bothStrands;
    int recorded;  // R; the trigger is 0.05 x R
    std::vector<Cell> before;
    std::vector<Cell> after;  // every non-zero counter afterwards
};

}  // namespace

// Worked window case with R = 100 and trigger 5: the centre 10/0 holds 6, so the cells from 8 to
// 15 in both columns (8/0 = 1, 11/1 = 4, 15/0 = 2) move into it, giving 13, while 7/0 and 16/0 lie
// outside and stay.
TEST(Tallies, SumNeighborMDPoolsEachStrongCountIntoItsWindowsStrongestCell) {
    // Sequence 0 has 30 positions; the 2-letter and the empty sequence have no centre at all.
    // clang-format off
    const std::vector<PoolCase> cases = {
        {"a count of exactly 0.05 x R is not pooled", 1, 1, 100,
         {{10, 0, 5}, {11, 0, 3}}, {{10, 0, 5}, {11, 0, 3}}},
        {"one above the trigger pools", 1, 1, 100,
         {{10, 0, 6}, {11, 0, 3}}, {{10, 0, 9}}},
        {"the trigger is compared as a fraction", 1, 1, 50,
         {{10, 0, 3}, {11, 0, 1}}, {{10, 0, 4}}},
        {"the window runs from 2 before to 5 after, on both strands", 1, 1, 100,
         {{7, 0, 1}, {8, 0, 1}, {10, 0, 6}, {11, 1, 4}, {15, 0, 2}, {16, 0, 1}},
         {{7, 0, 1}, {10, 0, 13}, {16, 0, 1}}},
        {"the strongest cell collects, the first in scan order on equal counts", 1, 1, 100,
         {{10, 0, 6}, {12, 1, 8}, {13, 0, 8}}, {{13, 0, 22}}},
        {"ties keep the centre, even against a cell scanned before it", 1, 1, 100,
         {{10, 1, 6}, {12, 0, 6}}, {{12, 0, 12}}},
        {"ties between neighbours: the first centre collects", 1, 1, 100,
         {{10, 0, 6}, {11, 0, 6}, {10, 1, 6}}, {{10, 0, 18}}},
        {"later centres see the sums of earlier ones", 1, 1, 100,
         {{10, 0, 6}, {12, 0, 9}, {17, 0, 1}}, {{12, 0, 16}}},
        {"the reverse column is a centre of its own", 1, 1, 100,
         {{10, 1, 6}, {14, 1, 2}}, {{10, 1, 8}}},
        {"forward strand only: forward columns, one at a time", 1, 0, 100,
         {{10, 0, 6}, {11, 1, 7}, {12, 0, 2}}, {{10, 0, 8}, {11, 1, 7}}},
        {"the window stops at the sequence start", 1, 1, 100,
         {{0, 1, 1}, {1, 0, 6}}, {{1, 0, 7}}},
        {"the last centre is n - 3 and the last position is never touched", 1, 1, 100,
         {{27, 0, 6}, {28, 0, 6}, {29, 0, 6}}, {{27, 0, 12}, {29, 0, 6}}},
        {"positions n - 2 and n - 1 are never centres", 1, 1, 100,
         {{28, 0, 6}, {29, 1, 6}}, {{28, 0, 6}, {29, 1, 6}}},
        {"another motif's columns stay apart", 2, 1, 100,
         {{10, 0, 6}, {11, 2, 4}, {11, 3, 1}, {12, 1, 2}}, {{10, 0, 8}, {11, 2, 4}, {11, 3, 1}}},
    };
    // clang-format on
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh sampler, so no case sees counters left by another.
        SamplerFixture g(">s0\n" + Letters(30) + "\n>two\nAC\n>empty\n");
        g.settings.motifCount = c.motifs;
        g.settings.bothStrands = c.bothStrands;
        g.Setup();
        // With burnIn 10 and maxIter 10 + R, the recorded count that the pooling trigger scales
        // with is c.recorded.
        g.settings.maxIter = 10 + c.recorded;
        g.settings.burnIn = 10;
        Tallies tallies;
        MakeTallies(*g, tallies);
        const int columns = 2 * c.motifs;
        for (const Cell& cell : c.before)
            tallies.siteTally[0][cell.pos * columns + cell.column] = cell.count;
        // The two-letter sequence gets counts of 50 at 0/0 and 1/1, above every case's trigger; it
        // has no centre, so they must come through unchanged.
        tallies.siteTally[1][0] = 50;
        tallies.siteTally[1][columns + 1] = 50;

        g->SumNeighborMD(tallies);

        EXPECT_EQ(Describe(NonZero(tallies.siteTally[0], 30, columns)), Describe(c.after));
        EXPECT_EQ(Describe(NonZero(tallies.siteTally[1], 2, columns)),
                  Describe({{0, 0, 50}, {1, 1, 50}}));
    }
}

TEST(Tallies, RecordMDCountsModulePositionsSitesAndWidths) {
    for (const int independent : {0, 1}) {
        SCOPED_TRACE(independent ? "-s" : "modules");
        SamplerFixture g(">long\n" + Letters(50) + "\n>short\n" + Letters(12) + "\n>empty\n");
        g.settings.motifCount = 2;
        g.settings.moduleLength = 20;
        g.settings.independent = independent;
        g.Setup();
        g->state.moduleLength = 20;  // -s would make it the total length
        g->state.widths[0] = 10;
        g->state.widths[1] = 12;
        // Starts are listed last module first: the long sequence holds modules 25..44 and 2..21,
        // and the 12-letter sequence, shorter than the length 20, is one module from 0.
        g->state.modules[0].moduleStarts = {25, 2};
        g->state.modules[1].moduleStarts = {0};  // shorter than L: the module is the whole sequence
        const auto add = [&](int k, int s, int pos, int strand) {
            SITEINFO site;
            site.pos = pos;
            site.strand = strand;
            g->AddSite(g->state.curSites[k][s], site);
        };
        // A site on strand 1 lands in column 2k and one on strand 0 in column 2k + 1, so these
        // three sites are expected at 4/0, 7/1 and, for motif 1 in the short sequence, 3/3.
        add(0, 0, 4, 1);
        add(0, 0, 7, 0);
        add(1, 1, 3, 0);
        Tallies tallies;
        MakeTallies(*g, tallies);
        for (int v : tallies.widthTally) ASSERT_EQ(v, 0);

        // Recording the same sample twice makes each counter it touches read 2.
        g->RecordMD(tallies);
        g->RecordMD(tallies);

        std::vector<int> expectedLong(50, 0);
        std::vector<int> expectedShort(12, 0);
        // With independent set the module tallies stay all zero; otherwise each module position
        // counts once per call.
        if (!independent) {
            for (int p = 2; p < 22; ++p) expectedLong[p] = 2;
            for (int p = 25; p < 45; ++p) expectedLong[p] = 2;
            expectedShort.assign(12, 2);
        }
        EXPECT_EQ(tallies.moduleTally[0], expectedLong);
        EXPECT_EQ(tallies.moduleTally[1], expectedShort);
        EXPECT_EQ(Describe(NonZero(tallies.siteTally[0], 50, 4)), Describe({{4, 0, 2}, {7, 1, 2}}));
        EXPECT_EQ(Describe(NonZero(tallies.siteTally[1], 12, 4)), Describe({{3, 3, 2}}));
        // The bin for motif k and width w is k * kWidthBins + w, so widths 10 and 12 of motifs 0
        // and 1 land in bins 10 and kWidthBins + 12.
        for (int i = 0; i < 2 * kWidthBins; ++i) {
            EXPECT_EQ(tallies.widthTally[i], i == 10 || i == kWidthBins + 12 ? 2 : 0)
                << "width bin " << i;
        }
    }
}
