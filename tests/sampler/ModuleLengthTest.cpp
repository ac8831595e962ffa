// Module-length sampling (-d): the acceptance of a pending move, the shift and
// clamping of the module starts, the driver's choice of the move after the
// burn-in, and whole runs whose module windows must stay inside their
// sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::Draws;
using testsupport::ReadFile;
using testsupport::SamplerFixture;

namespace {

constexpr double kRandMax = 2147483647.0;

std::string Letters(int n, int salt) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "ACGT"[(i * 7 + i / 5 + salt * 3 + (i * i) % 11) % 4];
    return s;
}

std::string FastaOfLengths(const std::vector<int>& lengths) {
    std::string text;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        text += ">s" + std::to_string(s) + "\n" + Letters(lengths[s], static_cast<int>(s)) + "\n";
    }
    return text;
}

void SetStarts(CGibbsDP& g, int s, const std::vector<int>& starts) {
    g.state.modules[s].moduleStarts = starts;
}

std::vector<std::vector<int>> Starts(const CGibbsDP& g) {
    std::vector<std::vector<int>> all(g.inputs.seqCount);
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        all[s] = g.state.modules[s].moduleStarts;
    }
    return all;
}

// Every module window of min(L, n) letters lies inside its sequence, the
// modules of a sequence do not overlap, and every site lies inside a module.
void ExpectWindowsInside(CGibbsDP& g, const std::string& when) {
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        const int n = g.inputs.seqs[s].GetLength();
        const int m = std::min(g.state.moduleLength, n);
        const MODULEINFO& mod = g.state.modules[s];
        for (int j = 0; j < mod.moduleNum(); ++j) {
            const int start = mod.moduleStarts[j];
            ASSERT_GE(start, 0) << when << ", sequence " << s;
            ASSERT_LE(start + m, n) << when << ", sequence " << s;
            if (j > 0) {
                ASSERT_GE(mod.moduleStarts[j - 1], start + m) << when << ", sequence " << s;
            }
        }
        for (int k = 0; k < g.settings.motifCount; ++k) {
            for (const SITEINFO& node : g.state.curSites[k][s]) {
                const int w = node.site.GetLength();
                bool inside = false;
                for (int j = 0; j < mod.moduleNum(); ++j) {
                    const int start = mod.moduleStarts[j];
                    inside = inside || (node.pos >= start && node.pos + w <= start + m);
                }
                ASSERT_TRUE(inside) << when << ", sequence " << s << ", site at " << node.pos;
            }
        }
    }
}

}  // namespace

// c = ln(14/15) + S for a grow, ln(15/14) - S for a shrink, S the sum of the
// sequences' edge-window ratios: accepted when c > 0, refused below -200,
// otherwise by one draw. On acceptance L moves by 10, the starts move with a
// move at the starts (0: -10, 2: +10) and stay for one at the ends, and every
// start is kept within 0 .. n - min(L', n).
TEST(ModuleLength, AcceptanceAndNewStarts) {
    // n = 300 with two modules, 95 (shorter than L and L'), 105 (between),
    // 60 (shorter than both), 120 without a module; L = 100
    const std::vector<int> lengths = {300, 95, 105, 60, 120};
    const std::vector<std::vector<int>> starts = {{180, 40}, {0}, {3}, {0}, {}};
    struct Case {
        const char* what;
        int move;
        std::vector<double> ratios;  // moveLogRatio per sequence
        double threshold;            // exp(c) when a draw decides; 0 when none is made
        bool acceptedWithoutDraw;
        std::vector<std::vector<int>> newStarts;
    };
    const std::vector<std::vector<int>> grownAtStarts = {{170, 30}, {0}, {0}, {0}, {}};
    const std::vector<std::vector<int>> grownAtEnds = {{180, 40}, {0}, {0}, {0}, {}};
    const std::vector<std::vector<int>> shrunkAtStarts = {{190, 50}, {5}, {13}, {0}, {}};
    const std::vector<std::vector<int>> shrunkAtEnds = {{180, 40}, {0}, {3}, {0}, {}};
    const std::vector<Case> cases = {
        {"grow at the starts, S = 0", 0, {0, 0, 0, 0, 0}, 14.0 / 15.0, false, grownAtStarts},
        {"grow at the ends, S = 0", 1, {0, 0, 0, 0, 0}, 14.0 / 15.0, false, grownAtEnds},
        {"shrink at the starts, S = 0", 2, {0, 0, 0, 0, 0}, 0.0, true, shrunkAtStarts},
        {"shrink at the ends, S = 0", 3, {0, 0, 0, 0, 0}, 0.0, true, shrunkAtEnds},
        {"grow, S summed over the sequences", 1, {0.3, 0, -0.2, 0, 0}, 0.0, true, grownAtEnds},
        {"shrink, S summed over the sequences",
         2,
         {0.1, -0.25, 0, 0.05, 0},
         0.0,
         true,
         shrunkAtStarts},
        {"shrink against a small gain",
         3,
         {0.1, 0, 0, 0, 0},
         (15.0 / 14.0) * std::exp(-0.1),
         false,
         shrunkAtEnds},
        {"grow against a large loss", 0, {-250, 0, 0, 0, 0}, 0.0, false, {}},
        {"shrink against a large gain", 2, {0, 0, 250, 0, 0}, 0.0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // a draw decides: one seed whose draw accepts and one whose draw refuses
        std::vector<unsigned int> seeds = {1};
        if (c.threshold > 0) {
            seeds.clear();
            for (const bool below : {true, false}) {
                unsigned int seed = 1;
                while ((Draws(seed, 1)[0] / kRandMax < c.threshold) != below) ++seed;
                seeds.push_back(seed);
            }
        }
        for (const unsigned int seed : seeds) {
            SamplerFixture f(FastaOfLengths(lengths));
            f.settings.motifCount = 1;
            f.settings.moduleLength = 100;
            f.Setup();
            for (int s = 0; s < f->inputs.seqCount; ++s) {
                SetStarts(*f, s, starts[s]);
                f->state.modules[s].moveLogRatio = c.ratios[s];
            }
            const std::vector<int> ref = Draws(seed, 2);
            std::srand(seed);
            f->UpdateModuleLength(c.move);
            const bool drawn = c.threshold > 0;
            EXPECT_EQ(std::rand(), ref[drawn ? 1 : 0]) << "random numbers taken, seed " << seed;
            const bool accepted = drawn ? ref[0] / kRandMax < c.threshold : c.acceptedWithoutDraw;
            if (!accepted) {
                EXPECT_EQ(f->state.moduleLength, 100) << "seed " << seed;
                EXPECT_EQ(Starts(*f), starts) << "seed " << seed;
                continue;
            }
            EXPECT_EQ(f->state.moduleLength, c.move <= 1 ? 110 : 90) << "seed " << seed;
            EXPECT_EQ(Starts(*f), c.newStarts) << "seed " << seed;
        }
    }
}

// With a maximum module length a grow past it is refused without a draw; a
// grow up to it and every shrink are decided as without it.
TEST(ModuleLength, NeverGrowsPastTheMaximum) {
    struct Case {
        const char* what;
        int maximum;  // 0: off
        int move;
        int newL;
    };
    const std::vector<Case> cases = {
        {"grow up to the maximum", 110, 1, 110},
        {"grow at the ends past it", 105, 1, 100},
        {"grow at the starts past it", 100, 0, 100},
        {"shrink", 100, 3, 90},
        {"no maximum", 0, 0, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture f(FastaOfLengths({300, 300}));
        f.settings.motifCount = 1;
        f.settings.moduleLength = 100;
        f.settings.maxModuleLength = c.maximum;
        f.Setup();
        // a gain that accepts the move without a draw
        f->state.modules[0].moveLogRatio = c.move <= 1 ? 0.3 : -0.3;
        const int first = Draws(1, 1)[0];
        std::srand(1);
        f->UpdateModuleLength(c.move);
        EXPECT_EQ(std::rand(), first) << "no random number taken";
        EXPECT_EQ(f->state.moduleLength, c.newL);
    }
}

// After the burn-in (t >= burnIn + 2) and with -d, the move is rand() mod 4,
// the first number the iteration draws; a shrink is dropped at L <= 80 and a
// grow at L >= min(500, mean length). Module sampling may still cancel a
// grow; a cancelled move leaves L alone.
TEST(ModuleLength, ChoiceOfTheMove) {
    struct Case {
        const char* what;
        std::vector<int> lengths;
        int L;
        int tAfterBurnIn;  // t - burnIn
        int fixModuleLength;
        std::vector<int> kept;  // moves that survive the choice
    };
    const std::vector<Case> cases = {
        {"L = 80: grows only", {300, 300}, 80, 2, 0, {0, 1}},
        {"L at the mean length: shrinks only", {105, 105, 105}, 200, 2, 0, {2, 3}},
        {"L = 90, the mean length", {80, 100}, 90, 2, 0, {2, 3}},
        {"L at 500 below the mean length: shrinks only", {600, 620}, 500, 2, 0, {2, 3}},
        {"L below both bounds: every move", {600, 620}, 490, 2, 0, {0, 1, 2, 3}},
        {"L = 80 at the mean length: none", {70, 90}, 80, 2, 0, {}},
        {"the first recorded iteration: none", {105, 105, 105}, 200, 1, 0, {}},
        {"fixed module length: none", {105, 105, 105}, 200, 2, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int proposed = 0; proposed < 4; ++proposed) {
            SCOPED_TRACE("proposed move " + std::to_string(proposed));
            SamplerFixture f(FastaOfLengths(c.lengths));
            f.settings.motifCount = 2;
            f.settings.moduleLength = c.L;
            f.settings.fixModuleLength = c.fixModuleLength;
            f.settings.maxIter = 40;
            f.settings.burnIn = 10;
            testing::internal::CaptureStdout();
            ASSERT_TRUE(f.run.SetUpRun()) << f.run.setupError.line;
            testing::internal::GetCapturedStdout();

            unsigned int seed = 1;
            while (Draws(seed, 1)[0] % 4 != proposed) ++seed;
            std::srand(seed);
            f.run.RunIteration(f.settings.burnIn + c.tAfterBurnIn);

            const bool kept = std::find(c.kept.begin(), c.kept.end(), proposed) != c.kept.end();
            if (!kept) {
                EXPECT_EQ(f.run.work.lengthMove, -1);
                EXPECT_EQ(f->state.moduleLength, c.L);
                continue;
            }
            const bool grow = proposed <= 1;
            const int a = c.L;
            bool reason = false;  // an edge window outside a sequence, or modules too close
            for (int s = 0; s < f->inputs.seqCount; ++s) {
                const int n = c.lengths[s];
                const int m = std::min(a, n);
                const MODULEINFO& mod = f->state.modules[s];
                for (int j = 0; j < mod.moduleNum(); ++j) {
                    const int start = mod.moduleStarts[j];
                    if (proposed == 0 && start < 10) reason = true;
                    if (proposed == 1 && start + m + 10 > n) reason = true;
                    if (grow && j > 0 && mod.moduleStarts[j - 1] - (start + m) < 10) reason = true;
                }
            }
            if (f.run.work.lengthMove == -1) {
                EXPECT_TRUE(grow && reason) << "cancelled without a reason";
                EXPECT_EQ(f->state.moduleLength, c.L);
            } else {
                EXPECT_EQ(f.run.work.lengthMove, proposed);
                const int changed = grow ? c.L + 10 : c.L - 10;
                EXPECT_TRUE(f->state.moduleLength == c.L || f->state.moduleLength == changed)
                    << f->state.moduleLength;
            }
        }
    }
}

// A whole -d run over sequences both shorter and longer than L: after every
// iteration each module window lies inside its sequence, and the module
// length does move.
TEST(ModuleLength, RunKeepsModuleWindowsInsideTheSequences) {
    SamplerFixture f(ReadFile(DataPath("moves_short.fa")));
    f.settings.fixModuleLength = 0;
    f.settings.maxIter = 300;
    f.settings.burnIn = 60;
    f.run.setup.seed = 11;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.run.SetUpRun()) << f.run.setupError.line;
    std::vector<int> lengthsSeen = {f->state.moduleLength};
    for (int t = 1; t <= f.settings.maxIter; ++t) {
        f.run.RunIteration(t);
        ExpectWindowsInside(*f, "iteration " + std::to_string(t));
        if (f->state.moduleLength != lengthsSeen.back())
            lengthsSeen.push_back(f->state.moduleLength);
        if (testing::Test::HasFatalFailure()) break;
    }
    f.run.FinishRun();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(lengthsSeen.size(), 1u);
    for (const int L : lengthsSeen) {
        EXPECT_EQ(L % 10, 0);
        EXPECT_GE(L, 80);
    }
}
