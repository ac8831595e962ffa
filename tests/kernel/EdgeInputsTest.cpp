// The kernel at the edges of its inputs: sequences of N only, of one letter,
// of a million letters; matrices of zeros or of certainties; weights of 0;
// x at 0 and 1; backgrounds far outside a real model's; widths 1 and 49;
// modules of one letter and longer than the sequence. Every value stays a
// number: no NaN, no infinity; odds are -1 or in (0, 1]; cumulative
// candidate probabilities rise.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "kernel/ModuleRecursion.h"
#include "kernel/RowBackground.h"
#include "kernel/SequenceArrays.h"
#include "kernel/SiteRecursion.h"

namespace {

// One case. The name, letters and widths come from brace initialisation, every other field keeps
// its default unless a case sets it afterwards, and K is widths.size().
struct Edge {
    const char* name;
    std::string letters;
    std::vector<int> widths;
    bool bothStrands = true;
    int moduleLength = 200;
    double bg = 0.0;  // the probability of every row; 0: the first-order rows of a uniform chain
    double theta = -1.0;  // every matrix entry; -1: 0.7 on A, 0.1 elsewhere
    double motifWeight = 0.03;
    double backgroundWeight = 0.9;
    double x = 0.01;
};

// The same seed gives the same letters on every run, and gen() % 4 picks among A, C, G and T.
std::string RandomLetters(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, 'A');
    for (char& c : s) c = "ACGT"[gen() % 4];
    return s;
}

// Several cases share one 3000-letter random sequence drawn from seed 5, so they differ only in
// the field they override.
std::vector<Edge> Edges() {
    const std::string random = RandomLetters(3000, 5);
    std::vector<Edge> edges;
    edges.push_back({"all N", std::string(500, 'N'), {10, 12, 14}});
    edges.push_back({"one letter", "G", {10}});
    edges.push_back({"a million letters", RandomLetters(1000000, 6), {10, 12, 14}});
    Edge zeros{"matrix of zeros", random, {8, 9}};
    zeros.theta = 0.0;
    edges.push_back(zeros);
    // Theta 1.0 sets all four entries of every column to 1, not only A's; against rows of 1e-5, a
    // product of 49 such ratios would reach 1e245.
    Edge certain{"matrix of ones on poly-A, width 49", std::string(100000, 'A'), {49, 49}};
    certain.theta = 1.0;
    certain.bg = 1e-5;
    edges.push_back(certain);
    Edge noBackground{"background weight 0", random, {5, 7}};
    noBackground.backgroundWeight = 0.0;
    edges.push_back(noBackground);
    Edge noMotif{"motif weights 0", random, {10, 11}};
    noMotif.motifWeight = 0.0;
    edges.push_back(noMotif);
    Edge never{"x = 0", random, {10}};
    never.x = 0.0;
    edges.push_back(never);
    Edge always{"x = 1", random, {10}};
    always.x = 1.0;
    edges.push_back(always);
    Edge tiny{"background 1e-300", random, {12}};
    tiny.bg = 1e-300;
    edges.push_back(tiny);
    Edge huge{"background 1e300", random, {12}};
    huge.bg = 1e300;
    edges.push_back(huge);
    Edge narrow{"width 1, module of 1 letter", random, {1}};
    narrow.moduleLength = 1;
    edges.push_back(narrow);
    // With 8 letters and a module length of 1000, the site window below gets a = min(1000, 8) = 8.
    Edge wide{"module longer than the sequence, one strand", "ACGTTGCA", {3, 5}};
    wide.moduleLength = 1000;
    wide.bothStrands = false;
    edges.push_back(wide);
    return edges;
}

// Used for every check, so NaN and both infinities all count as failures.
bool Finite(double v) {
    return std::isfinite(v);
}

}  // namespace

TEST(EdgeInputs, NeverNanOrInfinite) {
    for (const Edge& e : Edges()) {
        SCOPED_TRACE(e.name);
        const int n = static_cast<int>(e.letters.size());
        const int K = static_cast<int>(e.widths.size());
        // lastN[j] is the index of the latest N at or before j, or -1 if none; "ANNA" gives -1, 1,
        // 2, 2.
        std::vector<std::uint8_t> code(n), rcCode(n);
        std::vector<int> lastN(n);
        int last = -1;
        for (int j = 0; j < n; ++j) {
            const char c = e.letters[j];
            code[j] = base::kCode[static_cast<unsigned char>(c)];
            rcCode[j] = base::kCode[static_cast<unsigned char>(
                base::kComplement[static_cast<unsigned char>(c)])];
            if (IsN(c)) last = j;
            lastN[j] = last;
        }
        // Every row starts at e.bg and is replaced by first-order rows over a table of twenty 0.25
        // values only when bg is 0.
        std::vector<double> prob(n, e.bg);
        const double uniform[20] = {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25,
                                    0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25};
        if (e.bg == 0.0)
            kernel::FirstOrderRowProbabilities(e.letters.data(), n, uniform, prob.data());
        kernel::SequenceArrays arrays;
        arrays.Build(code.data(), rcCode.data(), lastN.data(), prob.data(), n);
        const kernel::Sequence seq = arrays.View();
        EXPECT_TRUE(Finite(seq.logBg));

        // Each motif's matrix is flattened row by row, four entries per position; by default entry
        // b == 0 gets 0.7.
        std::vector<std::vector<double>> theta(K);
        std::vector<const double*> thetaRows(K);
        for (int k = 0; k < K; ++k) {
            for (int i = 0; i < e.widths[k]; ++i) {
                for (int b = 0; b < 4; ++b)
                    theta[k].push_back(e.theta >= 0.0 ? e.theta : b == 0 ? 0.7 : 0.1);
            }
            thetaRows[k] = theta[k].data();
        }
        // K motif weights come first and the background weight last; they are not normalised, so
        // weights of 0 reach the model as given.
        std::vector<double> mix(K, e.motifWeight);
        mix.push_back(e.backgroundWeight);
        kernel::Parameters p;
        p.motifCount = K;
        p.widths = e.widths.data();
        p.theta = thetaRows.data();
        p.mixWeights = mix.data();
        p.moduleStartProb = e.x;
        p.moduleLength = e.moduleLength;
        p.bothStrands = e.bothStrands;
        kernel::Model model;
        model.Set(p);

        // Odds start at -1, so positions the recursion leaves alone still pass the check that
        // follows.
        std::vector<double> g(n), f(n), odds(n, -1.0);
        std::vector<int> gExp(n), fExp(n);
        kernel::Work work;
        const double logLik = kernel::ModuleForward(
            model, seq, work, {g.data(), gExp.data(), f.data(), fExp.data(), odds.data()});
        EXPECT_TRUE(Finite(logLik)) << logLik;
        int bad = 0;
        for (int i = 0; i < n; ++i) {
            bad += !(Finite(g[i]) && g[i] >= 0.0 && Finite(f[i]) && f[i] >= 0.0);
            // The 1e-15 margin above 1 allows for rounding in odds that should equal 1.
            bad += !(odds[i] == -1.0 || (odds[i] > 0.0 && odds[i] <= 1.0 + 1e-15));
        }
        EXPECT_EQ(bad, 0) << "module values";

        // The window covers the last a letters, starting at n - a; for the one-letter case n = 1,
        // so a = 1.
        const int a = std::min(e.moduleLength, n);
        // One candidate per motif and strand, stored at t * candidates + c; K = 3 on both strands
        // gives 6.
        const int candidates = K * (e.bothStrands ? 2 : 1);
        std::vector<double> h(a), cumulative(static_cast<std::size_t>(a) * candidates, 0.0);
        std::vector<int> hExp(a);
        kernel::SiteWindow(model, seq, n - a, a, work, h.data(), hExp.data(), cumulative.data());
        bad = 0;
        for (int t = 0; t < a; ++t) {
            bad += !(Finite(h[t]) && h[t] >= 0.0);
            for (int c = 0; c < candidates; ++c) {
                const double v = cumulative[static_cast<std::size_t>(t) * candidates + c];
                // Each row must not fall from one candidate to the next, and the first entry is
                // compared with 0.
                const double before =
                    c ? cumulative[static_cast<std::size_t>(t) * candidates + c - 1] : 0.0;
                bad += !(Finite(v) && v >= before);
            }
        }
        EXPECT_EQ(bad, 0) << "site values";
    }
}
