// The kernel's site recursion inside module windows against the faithful
// one: the window's forward values H and the cumulative candidate
// probabilities that the backward draw of sites reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/Helpers.h"
#include "kernel/KernelHarness.h"
#include "kernel/KernelMath.h"
#include "kernel/SiteRecursion.h"

using kerneltest::Harness;
using kerneltest::MaxDiff;

namespace {

// Worst log difference allowed for H, taken relative to max(1, |value|).
constexpr double kLogTolerance = 1e-12;
// Worst relative difference allowed for the cumulative candidate probabilities.
constexpr double kCandidateTolerance = 1e-9;

// The forward pass of site sampling over the window of n letters from b,
// written out as the sampler runs it (the strands' sums taken here).
std::vector<double> FaithfulH(CGibbsDP& g, const double* table, const double* logPi, int b, int n) {
    const int K = g.settings.motifCount;
    const int stride = 2 * K + 1;
    // Minimum gives an index into the widths, so wMin is the narrowest motif's width.
    const int wMin = g.state.widths[Minimum(g.state.widths.data(), K)];
    std::vector<double> H(n);
    // At the window's first letter only the background slot counts, with no mixture weight added.
    // Every motif is then skipped by the loop, which starts at t = 1.
    H[0] = table[static_cast<std::size_t>(b) * stride + 2 * K];
    for (int t = 1; t < n; ++t) {
        const double* row = table + static_cast<std::size_t>(b + t) * stride;
        double v = H[t - 1] + row[2 * K];
        // The background weight logPi[K] joins from the first prefix long enough to hold the
        // narrowest site. For example, wMin = 5 adds it from t = 4 on.
        if (t + 1 >= wMin) v = v + logPi[K];
        for (int k = 0; k < K; ++k) {
            const int w = g.state.widths[k];
            // A motif wider than the prefix t+1 cannot end at t.
            if (t + 1 < w) continue;
            // On both strands the two strand slots are log-summed and halved. On one strand only
            // the forward slot 2k is read.
            double site = g.settings.bothStrands
                              ? LogSum(row[2 * k], row[2 * k + 1]) + logPi[k] + std::log(0.5)
                              : row[2 * k] + logPi[k];
            // A site ending at t that starts after the window's first letter adds the prefix value
            // just before it, H[t-w]. A site filling all t+1 letters adds nothing.
            if (t + 1 > w) site += H[t - w];
            v = LogSum(v, site);
        }
        H[t] = v;
    }
    return H;
}

}  // namespace

TEST(SiteRecursion, AgreesWithTheFaithfulKernel) {
    for (const auto& c : kerneltest::EquivalenceCases()) {
        SCOPED_TRACE(c.name);
        Harness h(c.input);
        CGibbsDP& g = h.g();
        const int K = h.K();
        // Candidates per position: one per motif and strand.
        const int candidates = K * (c.input.bothStrands ? 2 : 1);
        const int wMin = *std::min_element(c.input.widths.begin(), c.input.widths.end());
        std::vector<double> logPi(K + 1);
        // The same faithful log weights feed both FaithfulH and SiteCandidates.
        g.LogMixWeights(h.mixWeights.data(), logPi.data());
        MaxDiff dH, dCandidate;
        kernel::Work work;
        for (int s = 0; s < static_cast<int>(c.input.lengths.size()); ++s) {
            const int n = h.Length(s);
            if (n == 0) continue;
            const int a = std::min(c.input.moduleLength, n);
            // The window starts at the sequence's beginning, its middle and its last full window.
            // The set drops duplicates, so n = a tests only b = 0.
            for (const int b : std::set<int>{0, (n - a) / 2, n - a}) {
                const std::vector<double> H = FaithfulH(g, h.Table(s), logPi.data(), b, a);
                std::vector<double> hm(a), cumulative(static_cast<std::size_t>(a) * candidates);
                std::vector<int> he(a);
                kernel::SiteWindow(h.model, h.Sequence(s), b, a, work, hm.data(), he.data(),
                                   cumulative.data());
                std::vector<double> expected(candidates);
                for (int t = 0; t < a; ++t) {
                    // The kernel keeps H as a scaled value relative to the background. Adding the
                    // background logs of letters b..b+t gives the faithful log.
                    dH.Log(kernel::LogScaled(hm[t], he[t]) + h.SlotSum(s, b, b + t), H[t]);
                    // Candidates are checked only from t = wMin-1, the first position where any
                    // site fits. Cumulative row t starts at t*candidates.
                    if (t < wMin - 1) continue;
                    const double* row = h.Table(s) + static_cast<std::size_t>(b + t) * (2 * K + 1);
                    g.SiteCandidates(row, H.data(), t, logPi.data(), expected.data());
                    for (int i = 0; i < candidates; ++i) {
                        dCandidate.Prob(cumulative[static_cast<std::size_t>(t) * candidates + i],
                                        expected[i]);
                    }
                }
            }
        }
        EXPECT_LE(dH.worst, kLogTolerance) << "H";
        EXPECT_LE(dCandidate.worst, kCandidateTolerance) << "candidates";
        RecordProperty(std::string(c.name) + ": H candidates",
                       kerneltest::Figures({dH.worst, dCandidate.worst}));
    }
}
