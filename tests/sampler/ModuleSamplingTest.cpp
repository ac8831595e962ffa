// Module sampling: the in-module mixture, the module forward recursion, the
// backward draw of the modules with their log-ratios, the length-move edge
// windows, and the removal of a sequence's old sample.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "sampler/ReferenceSteps.h"
#include "support/TestSupport.h"

using testsupport::Letters;
using testsupport::SamplerFixture;

namespace {

// The tolerance is relative for large values and absolute below 1: an expected -500 allows 5e-9,
// an expected -0.3 allows 1e-11.
void ExpectClose(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-11 * std::max(1.0, std::fabs(expected))) << what;
}

// A likelihood table made by hand: row i has background ln q_i and motif
// values that differ from row to row.
std::vector<double> HandTable(int n, int K) {
    // Row i holds 2K+1 values: slots 2k and 2k+1 are motif k's two values, which TokenModel
    // averages when both strands are used, and slot 2K is the background ln q_i.
    std::vector<double> t(static_cast<std::size_t>(n) * (2 * K + 1));
    for (int i = 0; i < n; ++i) {
        double* row = t.data() + i * (2 * K + 1);
        for (int k = 0; k < K; ++k) {
            // For i = 2, k = 1: (6 + 1) % 5 = 2, so the value is -1 - 1.4 = -2.4; the modulus
            // keeps neighbouring rows apart.
            row[2 * k] = -1.0 - 0.7 * ((i * 3 + k) % 5);
            row[2 * k + 1] = -2.0 - 0.4 * ((i + 2 * k) % 4);
        }
        // i % 4 cycles through 0..3, so q_i runs 0.15, 0.20, 0.25, 0.30 and every background value
        // is a negative log.
        row[2 * K] = std::log(0.15 + 0.05 * (i % 4));
    }
    return t;
}

// Probability that stretch letters first..last lie in one module, summed over
// every way of cutting them into background letters and whole sites, each
// way written out as its product of factors.
double TokenModel(const CGibbsDP& g, const std::vector<double>& table,
                  const std::vector<double>& pi, int first, int last) {
    // The result is a plain probability, not a log, and the recursion visits every cut, so it is
    // fit only for the eight-letter spans used here.
    const int K = g.settings.motifCount;
    const int stride = 2 * K + 1;
    // from(p) covers letters p..last: letter p is either background with weight pi[K] q_p, or the
    // first letter of a site of motif k whose value is read from the row of its last letter,
    // weighted by pi[k].
    std::function<double(int)> from = [&](int p) -> double {
        if (p > last) return 1.0;
        double total = pi[K] * std::exp(table[p * stride + 2 * K]) * from(p + 1);
        for (int k = 0; k < K; ++k) {
            const int end = p + g.state.widths[k] - 1;
            if (end > last || end == first) continue;  // no site ends at the stretch's first letter
            const double* row = table.data() + end * stride;
            const double site = g.settings.bothStrands
                                    ? 0.5 * (std::exp(row[2 * k]) + std::exp(row[2 * k + 1]))
                                    : std::exp(row[2 * k]);
            total += pi[k] * site * from(end + 1);
        }
        return total;
    };
    return from(first);
}

// store owns one block per sequence and rows points into those blocks in the same order, so
// rows[s] has lengths[s] rows of 2K+1 slots.
struct Tables {
    std::vector<int> lengths;
    std::vector<std::vector<double>> store;
    std::vector<double*> rows;
};

// Background and motif slots of every sequence for the given matrices.
Tables RealTables(CGibbsDP& g, std::vector<std::vector<double>> matrices) {
    Tables t;
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        t.lengths.push_back(g.inputs.seqs[s].GetLength());
        t.store.emplace_back(static_cast<std::size_t>(t.lengths.back()) *
                             (2 * g.settings.motifCount + 1));
    }
    // The pointers are taken only after every block has been added to store.
    for (auto& block : t.store) t.rows.push_back(block.data());
    // The background slot is filled first, then the motif slots for the given matrices, one matrix
    // per motif.
    g.CalLogBgPrPos(t.rows.data(), t.lengths.data());
    std::vector<double*> pointers;
    for (auto& m : matrices) pointers.push_back(m.data());
    g.CalLogPrPos(t.rows.data(), t.lengths.data(), pointers.data());
    return t;
}

// A matrix that favours the word.
std::vector<double> WordMatrix(const std::string& word) {
    // Each letter of the word adds four entries in A, C, G, T order, 0.85 on its own letter and
    // 0.05 on the others, so every group sums to 1.
    std::vector<double> m;
    for (const char c : word) {
        for (int b = 0; b < 4; ++b) m.push_back("ACGT"[b] == c ? 0.85 : 0.05);
    }
    return m;
}

// The next value of the generator after `draws` draws from srand(seed).
int ValueAfter(unsigned seed, int draws) {
    // This reseeds the global generator, so callers use it only after the code under test has run;
    // comparing the next rand() with it counts the draws that code made.
    std::srand(seed);
    for (int d = 0; d < draws; ++d) std::rand();
    return std::rand();
}

}  // namespace

// CalModuleLogPr writes into out[t] the log-probability that letters first..first+t form one
// module, and this checks each prefix against the written-out token model.
TEST(ModuleSampling, InModuleMixtureIsTheTokenModel) {
    struct Case {
        const char* what;
        int bothStrands;
        int end;
        int span;
    };
    const std::vector<Case> cases = {
        {"both strands, whole sequence", 1, 7, 8},
        {"forward strand, whole sequence", 0, 7, 8},
        {"both strands, inner stretch", 1, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture f(">s\n" + Letters(8) + "\n");
        f.settings.motifCount = 2;
        f.settings.bothStrands = c.bothStrands;
        f.Setup();
        ReferenceSteps steps(*f);
        // The widths are set after Setup so that the hand table, with its eight rows, meets sites
        // of 2 and 3 letters.
        f->state.widths[0] = 2;
        f->state.widths[1] = 3;
        const std::vector<double> table = HandTable(8, 2);
        // pi has one weight per motif and the last for a background letter; these sum to 1.
        const std::vector<double> pi = {0.2, 0.1, 0.7};
        std::vector<double> out(c.span);
        const double result =
            steps.CalModuleLogPr(c.end, c.span, table.data(), pi.data(), out.data());
        // For the inner stretch, end 6 with span 4 gives first = 3, so out covers letters 3..6.
        const int first = c.end - c.span + 1;
        for (int t = 0; t < c.span; ++t) {
            ExpectClose(out[t], std::log(TokenModel(*f, table, pi, first, first + t)),
                        "t = " + std::to_string(t));
        }
        // The returned value must be the last prefix exactly, not merely close.
        EXPECT_EQ(result, out[c.span - 1]);
    }
}

// F[n-1] is the likelihood of the sequence summed over every placement of
// non-overlapping modules: a letter outside modules has factor q (1 - x),
// without the (1 - x) before the first possible module end; a module ending
// at i has factor x exp(W[i]).
TEST(ModuleSampling, ForwardRecursionSumsOverModulePlacements) {
    // The cases cover L longer than the sequence (a becomes n), L equal to it, and several module
    // positions inside longer sequences.
    struct Case {
        int n;
        int L;
    };
    for (const Case c : {Case{6, 200}, Case{6, 6}, Case{9, 3}, Case{10, 4}}) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + ", L = " + std::to_string(c.L));
        SamplerFixture f(">s\n" + Letters(c.n) + "\n");
        f.settings.motifCount = 1;
        f.settings.moduleLength = c.L;
        f.Setup();
        ReferenceSteps steps(*f);
        f->state.widths[0] = 2;
        const int n = c.n;
        const int a = std::min(c.L, n);
        const std::vector<double> table = HandTable(n, 1);
        const std::vector<double> pi = {0.3, 0.7};
        const double x = 0.2;
        std::vector<double> G(n), W(n), F(n);
        // The last argument is passed as nullptr; G, W and F are filled per position.
        const double result = steps.ModuleForward(table.data(), n, x, pi.data(), G.data(), W.data(),
                                                  F.data(), nullptr);
        EXPECT_EQ(result, F[n - 1]);
        std::vector<double> whole(n);
        steps.CalModuleLogPr(n - 1, n, table.data(), pi.data(), whole.data());
        // G must equal, bit for bit, the prefix values of one module running from letter 0.
        for (int i = 0; i < n; ++i) EXPECT_EQ(G[i], whole[i]) << "G " << i;

        // W is taken from ModuleForward here, so this checks how F combines W and the background,
        // not how W itself is made.
        std::function<double(int)> from = [&](int p) -> double {
            if (p >= n) return 1.0;
            // With a = 4, letters 0..2 take q alone, since no module can end there yet, and
            // letters from 3 on take q (1 - x).
            const double q = std::exp(table[p * 3 + 2]) * (p >= a - 1 ? 1 - x : 1.0);
            double total = q * from(p + 1);
            if (p + a - 1 < n) total += x * std::exp(W[p + a - 1]) * from(p + a);
            return total;
        };
        ExpectClose(F[n - 1], std::log(from(0)), "F[n-1]");
        // With n <= L, a = n: either every letter is background, the last with (1 - x), or one
        // module spans 0..n-1 with weight x exp(G[n-1]).
        if (n <= c.L) {
            // the only module covers the whole sequence
            double before = 0.0;
            for (int i = 0; i + 1 < n; ++i) before += table[i * 3 + 2];
            EXPECT_DOUBLE_EQ(F[n - 1], LogSum(before + std::log(1 - x) + table[(n - 1) * 3 + 2],
                                              std::log(x) + G[n - 1]));
        }
    }
}

// A sequence no longer than the module length has one candidate, the whole
// sequence, accepted when the one draw falls below exp(ln x + G[n-1] - F[n-1]).
TEST(ModuleSampling, SequenceNoLongerThanTheModule) {
    struct Case {
        const char* what;
        std::string seq;
        double x;
    };
    const std::vector<Case> cases = {
        {"30 letters", Letters(30), 0.8},
        {"3 letters, shorter than the widths", "ACG", 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture f(">s\n" + c.seq + "\n");
        f.settings.motifCount = 2;
        f.Setup();
        ReferenceSteps steps(*f);
        const int n = static_cast<int>(c.seq.size());
        Tables t = RealTables(*f, {WordMatrix(Letters(f->state.widths[0])),
                                   WordMatrix(Letters(f->state.widths[1], 2))});
        // Background dominates pi so that the acceptance probability falls strictly between 0 and
        // 1 for both sequences.
        std::vector<double> pi = {0.02, 0.03, 0.95};
        std::vector<double> G(n), W(n), F(n);
        steps.ModuleForward(t.rows[0], n, c.x, pi.data(), G.data(), W.data(), F.data(), nullptr);
        // The one candidate is accepted with probability x exp(G[n-1]) / exp(F[n-1]).
        const double p = std::exp(std::log(c.x) + G[n - 1] - F[n - 1]);
        // An accepted module's logRatio is its module log-probability less the background
        // log-probability of the whole sequence.
        const double ratio = G[n - 1] - f->CalLogBgPr(f->inputs.seqs[0]);
        int accepted = 0;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::srand(seed);
            // The outcome is predicted from the first value of the seed, then the generator is
            // reseeded so the sampler sees that same value.
            const bool expected = std::rand() / 2147483647.0 < p;
            std::srand(seed);
            int move = -1;
            steps.ApproxSampleCurSeq(0, c.x, pi.data(), t.rows[0], &move);
            const int next = std::rand();
            // Exactly one draw is made, whether the candidate is accepted or not.
            EXPECT_EQ(next, ValueAfter(seed, 1)) << "one draw, seed " << seed;
            const MODULEINFO& mod = f->state.modules[0];
            ASSERT_EQ(mod.moduleNum(), expected ? 1 : 0) << "seed " << seed;
            if (expected) {
                EXPECT_EQ(mod.moduleStarts[0], 0);
                ExpectClose(mod.logRatio, ratio, "logRatio");
                ++accepted;
            } else {
                EXPECT_EQ(mod.logRatio, 0.0);
            }
        }
        // Both outcomes must occur among the 40 seeds, so both branches above are exercised.
        EXPECT_GT(accepted, 0);
        EXPECT_LT(accepted, 40);
    }
}

// The backward draw on made-up recursion values: each listed candidate end
// has e = 0 (accepted by its draw), every other e is far below -200 (rejected
// without a draw).
TEST(ModuleSampling, BackwardDrawAndLengthMoves) {
    struct Case {
        const char* what;
        int n;
        int L;
        int independent;
        std::vector<int> acceptEnds;
        int move;
        // Starts are end - a + 1, listed as the sampler stores them, from the highest start down;
        // end 59 with L = 20 gives 40.
        std::vector<int> starts;  // expected, highest first
        // Each accepted end costs one draw; rejected ends and ends inside an accepted module cost
        // none.
        int draws;                // random numbers taken
        int moveAfter;
        // Number of leading modules whose edge windows make up moveLogRatio before the move stops;
        // 0 with no move expects a moveLogRatio of 0.
        int moveModules;  // leading modules whose edge window counts; -1 unchecked
    };
    const std::vector<Case> cases = {
        {"two modules", 60, 20, 0, {59, 30}, -1, {40, 11}, 2, -1, 0},
        {"starts 300 and 20", 400, 50, 0, {349, 69}, -1, {300, 20}, 2, -1, 0},
        {"candidates inside an accepted module are never drawn",
         60,
         20,
         0,
         {59, 50, 45},
         -1,
         {40},
         1,
         -1,
         0},
        {"a module from position 0", 60, 20, 0, {19}, -1, {0}, 1, -1, 0},
        {"no candidate accepted", 60, 20, 0, {}, -1, {}, 0, -1, 0},
        {"grow at the starts", 60, 20, 0, {59, 29}, 0, {40, 10}, 2, 0, 2},
        {"grow at the starts, window from 0", 60, 20, 0, {29}, 0, {10}, 1, 0, 1},
        {"grow at the starts, cancelled by the last module",
         60,
         20,
         0,
         {59, 28},
         0,
         {40, 9},
         2,
         -1,
         1},
        {"grow at the ends", 70, 20, 0, {59, 29}, 1, {40, 10}, 2, 1, 2},
        {"grow at the ends, window up to the last letter", 60, 20, 0, {49}, 1, {30}, 1, 1, 1},
        {"grow at the ends, cancelled by the first module",
         60,
         10,
         0,
         {55, 30, 15},
         1,
         {46, 21, 6},
         3,
         -1,
         0},
        {"shrink at the starts", 60, 20, 0, {59, 35}, 2, {40, 16}, 2, 2, 2},
        {"shrink at the starts, window longer than a short module",
         60,
         5,
         0,
         {59},
         2,
         {55},
         1,
         -1,
         0},
        {"shrink at the ends", 60, 20, 0, {59, 35}, 3, {40, 16}, 2, 3, 2},
        // growing would make modules fewer than 10 letters apart overlap
        {"grow at the starts, modules 4 apart", 60, 20, 0, {59, 35}, 0, {40, 16}, 2, -1, -1},
        {"grow at the ends, modules 9 apart", 60, 20, 0, {59, 30}, 1, {40, 11}, 2, -1, -1},
        {"shrink at the ends, window before the sequence", 60, 5, 0, {30, 4}, 3, {26, 0}, 2, -1, 1},
        // independent motifs: the module is the whole sequence, drawn or not
        {"independent, rejected", 60, 60, 1, {}, -1, {0}, 0, -1, 0},
        {"independent, accepted", 60, 60, 1, {59}, -1, {0}, 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SamplerFixture f(">s\n" + Letters(c.n) + "\n");
        f.settings.motifCount = 1;
        f.settings.moduleLength = c.L;
        f.settings.independent = c.independent;
        f.Setup();
        ReferenceSteps steps(*f);
        const int n = c.n;
        const int a = std::min(f->state.moduleLength, n);
        const double x = 0.3;
        // With F zero, e is ln x + W[e]: exactly 0 at a listed end (W = -ln x) and about -1001.2
        // elsewhere.
        std::vector<double> G(n), W(n, -1000.0), F(n, 0.0);
        // G strictly decreases, and by different amounts along the sequence, so windows at
        // different places give different sums.
        for (int i = 0; i < n; ++i) G[i] = -0.5 * (i + 1) - 0.01 * i * i;
        for (const int e : c.acceptEnds) W[e] = -std::log(x);
        int move = c.move;
        std::srand(9);
        // The sequence index 0 selects modules[0]; move is read and may be set to -1.
        steps.SampleModule(W.data(), F.data(), x, n, 0, &move, G.data());
        const int next = std::rand();
        EXPECT_EQ(next, ValueAfter(9, c.draws)) << "draws";

        const MODULEINFO& mod = f->state.modules[0];
        ASSERT_EQ(mod.moduleNum(), static_cast<int>(c.starts.size()));
        EXPECT_EQ(mod.moduleStarts.empty(), c.starts.empty());
        double logRatio = 0.0;
        double moveLogRatio = 0.0;
        for (std::size_t j = 0; j < c.starts.size(); ++j) {
            const int start = c.starts[j];
            EXPECT_EQ(mod.moduleStarts[j], start) << "module " << j;
            logRatio += W[start + a - 1] - f->CalLogBgPr(f->inputs.seqs[0].Mid(start, a));
            if (static_cast<int>(j) < c.moveModules) {
                const int h = f->lengthStep;
                // Edge window by move: 0 the h letters before the module, 1 the h after it, 2 its
                // first h letters, 3 its last h letters.
                const int e0 = c.move == 0   ? start - h
                               : c.move == 1 ? start + a
                               : c.move == 2 ? start
                                             : start + a - h;
                const int e1 = e0 + h - 1;
                // A window starting at 0 is G[e1] itself; otherwise it is the difference of two
                // prefix values, less the window's background log-probability.
                moveLogRatio += (e0 == 0 ? G[e1] : G[e1] - G[e0 - 1]) -
                                f->CalLogBgPr(f->inputs.seqs[0].Mid(e0, h));
            }
        }
        ExpectClose(mod.logRatio, logRatio, "logRatio");
        // Cases marked -1 stop the move for modules too close together, and where it stops in the
        // sum is not pinned down.
        if (c.moveModules >= 0) ExpectClose(mod.moveLogRatio, moveLogRatio, "moveLogRatio");
        EXPECT_EQ(move, c.moveAfter);
    }
}

// A move cancelled in one sequence gathers nothing in the later ones.
TEST(ModuleSampling, CancelledMoveStaysCancelled) {
    SamplerFixture f(">a\n" + Letters(60) + "\n>b\n" + Letters(60, 1) + "\n");
    f.settings.motifCount = 1;
    f.settings.moduleLength = 20;
    f.Setup();
    ReferenceSteps steps(*f);
    const double x = 0.3;
    std::vector<double> G(60), W(60, -1000.0), F(60, 0.0);
    for (int i = 0; i < 60; ++i) G[i] = -0.4 * (i + 1);
    // An end at 25 with L = 20 puts a module at 6; move 0 needs a window starting at 6 -
    // lengthStep, below 0 when the step is 10 or more.
    W[25] = W[59] = -std::log(x);  // modules at 6 (too close to 0 for move 0) and 40
    int move = 0;
    steps.SampleModule(W.data(), F.data(), x, 60, 0, &move, G.data());
    // The cancelled move is written back as -1 and then passed to the second sequence.
    EXPECT_EQ(move, -1);
    steps.SampleModule(W.data(), F.data(), x, 60, 1, &move, G.data());
    EXPECT_EQ(f->state.modules[1].moduleNum(), 2);
    // The second sequence still gets its modules and logRatio, but adds nothing to moveLogRatio.
    EXPECT_EQ(f->state.modules[1].moveLogRatio, 0.0);
    EXPECT_NE(f->state.modules[1].logRatio, 0.0);
}

// Drawn over a real table: modules ordered highest first, apart by at least
// their span, inside the sequence, their log-ratios summed.
TEST(ModuleSampling, DrawnModulesOverARealTable) {
    std::string seq = Letters(400);
    const std::string word = "TTGACAGCTAGC";
    // Five copies of the 12-letter word, planted at least 65 letters apart, give the 40-letter
    // modules several likely places.
    for (const int p : {30, 95, 170, 240, 320}) seq.replace(p, word.size(), word);
    for (const int move : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE("move " + std::to_string(move));
        SamplerFixture f(">s\n" + seq + "\n");
        f.settings.motifCount = 1;
        f.settings.moduleLength = 40;
        // Fixing both widths at 12 makes the single motif's width match the word and WordMatrix's
        // 12 rows.
        f.settings.minWidth = f.settings.maxWidth = 12;
        f.Setup();
        ReferenceSteps steps(*f);
        Tables t = RealTables(*f, {WordMatrix(word)});
        std::vector<double> pi = {0.2, 0.8};
        const double x = 0.05;
        const int n = 400;
        const int a = 40;
        const int h = f->lengthStep;
        std::vector<double> G(n), W(n), F(n);
        // These G and W come from the same table, pi and x that ApproxSampleCurSeq is given, and
        // serve to recompute its ratios.
        steps.ModuleForward(t.rows[0], n, x, pi.data(), G.data(), W.data(), F.data(), nullptr);
        int drawn = 0;
        int kept = 0;
        for (unsigned seed = 1; seed <= 25; ++seed) {
            std::srand(seed);
            int pending = move;
            steps.ApproxSampleCurSeq(0, x, pi.data(), t.rows[0], &pending);
            const MODULEINFO& mod = f->state.modules[0];
            double logRatio = 0.0;
            double moveLogRatio = 0.0;
            bool cancelled = false;
            for (int j = 0; j < mod.moduleNum(); ++j) {
                const int start = mod.moduleStarts[j];
                ASSERT_GE(start, 0);
                ASSERT_LE(start + a, n);
                if (j > 0) {
                    // Starts are stored highest first, so each earlier start must lie at least a
                    // letters above the next.
                    ASSERT_GE(mod.moduleStarts[j - 1] - start, a) << "modules overlap";
                }
                logRatio += W[start + a - 1] - f->CalLogBgPr(f->inputs.seqs[0].Mid(start, a));
                if (move < 0 || cancelled) continue;
                const int e0 = move == 0   ? start - h
                               : move == 1 ? start + a
                               : move == 2 ? start
                                           : start + a - h;
                // A window outside the sequence ends the move, and no later module adds to
                // moveLogRatio.
                if (e0 < 0 || e0 + h > n) {
                    cancelled = true;
                    continue;
                }
                moveLogRatio += (e0 == 0 ? G[e0 + h - 1] : G[e0 + h - 1] - G[e0 - 1]) -
                                f->CalLogBgPr(f->inputs.seqs[0].Mid(e0, h));
            }
            // a grow move also ends when it would make two modules overlap
            bool tooClose = false;
            for (int j = 1; j < mod.moduleNum(); ++j) {
                // A grow needs at least h letters between neighbouring modules, or the grown
                // modules would overlap.
                tooClose = tooClose || mod.moduleStarts[j - 1] - (mod.moduleStarts[j] + a) < h;
            }
            tooClose = tooClose && (move == 0 || move == 1);
            drawn += mod.moduleNum();
            ExpectClose(mod.logRatio, logRatio, "logRatio, seed " + std::to_string(seed));
            // Once a grow is stopped for closeness, how much of moveLogRatio was summed is not
            // checked.
            if (!tooClose) {
                ExpectClose(mod.moveLogRatio, moveLogRatio,
                            "moveLogRatio, seed " + std::to_string(seed));
            }
            EXPECT_EQ(pending, cancelled || tooClose ? -1 : move) << "seed " << seed;
            // A sample counts as kept when the move survives with two or more modules, so a
            // successful move over several modules is seen at least once.
            kept += pending >= 0 && mod.moduleNum() > 1;
        }
        // Over 25 seeds, more than 25 modules means that on average each draw finds more than one.
        EXPECT_GT(drawn, 25);
        if (move >= 0) {
            EXPECT_GT(kept, 0) << "no sample kept the move";
        }
    }
}

// Removing a sequence's sample takes its sites out of the counts (a letter
// other than A, C, G, T counts nowhere) and empties its lists and modules.
TEST(ModuleSampling, ExcludeTakesTheSequenceOutOfTheSample) {
    // Sequence a starts with an N at position 4, so both sites added below contain it.
    SamplerFixture f(">a\nACGTNACGTACGT" + Letters(100) + "\n>b\n" + Letters(120, 3) + "\n");
    f.settings.motifCount = 2;
    f.settings.minWidth = f.settings.maxWidth = 5;
    f.Setup();
    std::srand(4);
    f->RandPickSite();
    for (const int pos : {0, 2}) {  // ACGTN and GTNAC: N counts nowhere
        SITEINFO site;
        site.pos = pos;
        site.site = f->inputs.seqs[0].Mid(pos, 5);
        // These two sites go into motif 0's list for sequence 0, next to the one RandPickSite
        // drew.
        f->AddSite(f->state.curSites[0][0], site);
    }
    // Totals are recorded after this call; the expected drops of 3 and 1 below take the two added
    // sites as already counted.
    f->CalLogPostPrSample();
    const std::vector<int> totals = f->state.siteTotals;
    f->ExcludeCurSeq(0);
    EXPECT_EQ(f->state.modules[0].moduleNum(), 0);
    EXPECT_TRUE(f->state.modules[0].moduleStarts.empty());
    EXPECT_EQ(f->state.modules[1].moduleNum(), 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(f->state.curSites[k][0].empty());
        EXPECT_FALSE(f->state.curSites[k][1].empty());
        // 20 entries are a width of 5 times four letters; CalWeightMat recounts the remaining
        // lists from scratch.
        std::vector<int> counts(20);
        const int left = f->CalWeightMat(f->state.curSites[k], counts.data(), 5);
        EXPECT_EQ(f->state.siteTotals[k], left);
        EXPECT_EQ(f->state.siteTotals[k], totals[k] - (k == 0 ? 3 : 1));
        // The count matrix left after removal must equal a fresh count of the remaining sites, so
        // each removed site took away just what it had added.
        for (int e = 0; e < 20; ++e) EXPECT_EQ(f->state.countMat[k][e], counts[e]) << k << " " << e;
    }
}

// An empty sequence loses whatever it held and gets no module, without a draw.
TEST(ModuleSampling, EmptySequenceGetsNoModule) {
    SamplerFixture f(">e\n\n>s\n" + Letters(50) + "\n");
    f.settings.motifCount = 1;
    f.Setup();
    ReferenceSteps steps(*f);
    // The empty sequence is given a module, ratios and a site by hand, so that the test can see
    // each one cleared.
    MODULEINFO& mod = f->state.modules[0];
    mod.moduleStarts = {0};
    mod.logRatio = 2.5;
    mod.moveLogRatio = 1.5;
    f->AddSite(f->state.curSites[0][0], SITEINFO());
    // The total is set to match the one site added by hand.
    f->state.siteTotals[0] = 1;
    std::vector<double> pi = {0.1, 0.9};
    int move = 2;
    std::srand(3);
    // No table is passed for the empty sequence.
    steps.ApproxSampleCurSeq(0, 0.01, pi.data(), nullptr, &move);
    const int next = std::rand();
    // ValueAfter(3, 0) is the first value after srand(3), so no number was drawn.
    EXPECT_EQ(next, ValueAfter(3, 0));
    EXPECT_EQ(mod.moduleNum(), 0);
    EXPECT_TRUE(mod.moduleStarts.empty());
    EXPECT_EQ(mod.logRatio, 0.0);
    EXPECT_EQ(mod.moveLogRatio, 0.0);
    EXPECT_TRUE(f->state.curSites[0][0].empty());
    EXPECT_EQ(f->state.siteTotals[0], 0);
    // An empty sequence leaves a pending move untouched rather than cancelling it.
    EXPECT_EQ(move, 2);
}
