// The kernel's module forward recursion against the faithful one on the
// same sequences and parameters: the in-module prefix values G, the module
// windows W, the forward values F, the odds of a module ending at each
// position and the sequence's log-likelihood; then the scaling on very long
// sequences, and inputs at the edges of the model, where nothing may be NaN
// or infinite.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/KernelHarness.h"
#include "kernel/KernelMath.h"
#include "kernel/ModuleRecursion.h"
#include "kernel/RowBackground.h"
#include "kernel/SequenceArrays.h"
#include "sampler/ReferenceSteps.h"

using kerneltest::Harness;
using kerneltest::MaxDiff;

namespace {

// Agreement with the faithful kernel: logs relative to max(1, |value|),
// probabilities relative to the value.
constexpr double kLogTolerance = 1e-12;
constexpr double kOddsTolerance = 1e-9;

struct KernelValues {
    std::vector<double> g, f, odds;
    std::vector<int> gExp, fExp;
    double logLik = 0.0;
};

KernelValues RunKernel(Harness& h, int s) {
    const int n = h.Length(s);
    KernelValues v;
    v.g.assign(n, 0.0);
    v.f.assign(n, 0.0);
    v.odds.assign(n, 0.0);
    v.gExp.assign(n, 0);
    v.fExp.assign(n, 0);
    kernel::Work work;
    kernel::ModuleArrays out{v.g.data(), v.gExp.data(), v.f.data(), v.fExp.data(), v.odds.data()};
    v.logLik = kernel::ModuleForward(h.model, h.Sequence(s), work, out);
    return v;
}

// The faithful odds and the kernel's agree, or both lie at the e^-200 edge
// where one takes no draw.
void CompareOdds(double kernelOdds, double faithful, MaxDiff& diff) {
    if (kernelOdds < 0.0 || faithful < 0.0) {
        const double other = std::max(kernelOdds, faithful);
        diff.worst = std::max(diff.worst, other <= kernel::kNegligible * (1 + 1e-6) ? 0.0 : 1.0);
        return;
    }
    diff.Prob(kernelOdds, faithful);
}

}  // namespace

TEST(ModuleRecursion, AgreesWithTheFaithfulKernel) {
    for (const auto& c : kerneltest::EquivalenceCases()) {
        SCOPED_TRACE(c.name);
        Harness h(c.input);
        CGibbsDP& g = h.g();
        ReferenceSteps steps(g);
        MaxDiff dG, dW, dF, dOdds, dLogLik;
        for (int s = 0; s < static_cast<int>(c.input.lengths.size()); ++s) {
            const int n = h.Length(s);
            const KernelValues v = RunKernel(h, s);
            const double faithfulLogLik =
                steps.ProbSeqGParam(s, h.x, h.mixWeights.data(), h.Table(s));
            dLogLik.Log(v.logLik, faithfulLogLik);
            if (n == 0) continue;
            std::vector<double> G(n), W(n), F(n), odds(n);
            steps.ModuleForward(h.Table(s), n, h.x, h.mixWeights.data(), G.data(), W.data(),
                                F.data(), nullptr);
            g.ModuleOdds(n, std::log(h.x), G.data(), F.data(), odds.data());
            const int a = std::min(c.input.moduleLength, n);
            for (int i = 0; i < n; ++i) {
                dG.Log(kernel::LogScaled(v.g[i], v.gExp[i]) + h.SlotSum(s, 0, i), G[i]);
                dF.Log(kernel::LogScaled(v.f[i], v.fExp[i]) + h.SlotSum(s, 0, i), F[i]);
                if (i < a - 1) continue;
                // the module window's value as the draw of modules takes it
                dW.Log(kernel::LogPrefixRatio(v.g.data(), v.gExp.data(), i, i - a) +
                           kernel::LogBackground(h.Sequence(s), i - a + 1, i),
                       W[i]);
                CompareOdds(v.odds[i], odds[i], dOdds);
            }
        }
        EXPECT_LE(dG.worst, kLogTolerance) << "G";
        EXPECT_LE(dW.worst, kLogTolerance) << "W";
        EXPECT_LE(dF.worst, kLogTolerance) << "F";
        EXPECT_LE(dLogLik.worst, kLogTolerance) << "log-likelihood";
        EXPECT_LE(dOdds.worst, kOddsTolerance) << "odds";
        RecordProperty(
            std::string(c.name) + ": G W F loglik odds",
            kerneltest::Figures({dG.worst, dW.worst, dF.worst, dLogLik.worst, dOdds.worst}));
    }
}

namespace {

// The faithful recursion in 80-bit arithmetic from the same rows: the
// reference for long sequences, where the faithful kernel's own sums of
// logs near 10^6 lose their last digits.
struct Reference {
    std::vector<long double> G, F;
};

long double LogSumLong(long double a, long double b) {
    const long double hi = std::max(a, b);
    const long double lo = std::min(a, b);
    if (std::isinf(lo)) return hi;
    return hi + std::log1p(std::exp(lo - hi));
}

Reference LongReference(Harness& h, int s) {
    const int n = h.Length(s);
    const int K = h.K();
    const int a = std::min(h.input.moduleLength, n);
    std::vector<long double> logPi(K + 1);
    for (int k = 0; k <= K; ++k) logPi[k] = std::log(static_cast<long double>(h.mixWeights[k]));
    const long double logX = std::log(static_cast<long double>(h.x));
    const long double logNotX = std::log(1.0L - static_cast<long double>(h.x));
    Reference r;
    r.G.resize(n);
    r.F.resize(n);
    for (int i = 0; i < n; ++i) {
        const double* row = h.Table(s) + static_cast<std::size_t>(i) * (2 * K + 1);
        long double v = (i > 0 ? r.G[i - 1] : 0.0L) + row[2 * K] + logPi[K];
        for (int k = 0; k < K && i > 0; ++k) {
            const int w = h.input.widths[k];
            if (i + 1 < w) continue;
            long double site = LogSumLong(row[2 * k], row[2 * k + 1]) + logPi[k] + std::log(0.5L) +
                               (i + 1 > w ? r.G[i - w] : 0.0L);
            v = LogSumLong(v, site);
        }
        r.G[i] = v;
        const long double before = i > 0 ? r.F[i - 1] : 0.0L;
        if (i <= a - 2) {
            r.F[i] = before + row[2 * K];
            continue;
        }
        const long double window = i >= a ? r.G[i] - r.G[i - a] : r.G[i];
        r.F[i] =
            LogSumLong(before + logNotX + row[2 * K], (i >= a ? r.F[i - a] : 0.0L) + logX + window);
    }
    return r;
}

}  // namespace

// A sequence of 10^6 letters: its probability lies far below the smallest
// double (about e^-1.3 per letter), yet the scaled values give every G and F
// and the odds of every module end. Against the 80-bit reference the kernel
// is the closer of the two kernels; against the faithful kernel it agrees
// within that kernel's own rounding.
TEST(ModuleRecursion, LongSequencesKeepTheirScale) {
    kerneltest::CaseInput input;
    input.lengths = {1000000};
    input.widths = {10, 12, 14};
    input.nShare = 0.001;
    input.seed = 99;
    Harness h(input);
    CGibbsDP& g = h.g();
    const int n = h.Length(0);
    const int a = input.moduleLength;
    const KernelValues v = RunKernel(h, 0);
    std::vector<double> G(n), W(n), F(n), odds(n);
    ReferenceSteps steps(g);
    steps.ModuleForward(h.Table(0), n, h.x, h.mixWeights.data(), G.data(), W.data(), F.data(),
                        nullptr);
    g.ModuleOdds(n, std::log(h.x), G.data(), F.data(), odds.data());
    const Reference ref = LongReference(h, 0);
    MaxDiff kernelLog, faithfulLog, kernelOdds, faithfulOdds, agreeLog, agreeOdds;
    for (int i = 0; i < n; ++i) {
        const double kernelG = kernel::LogScaled(v.g[i], v.gExp[i]) + h.SlotSum(0, 0, i);
        const double kernelF = kernel::LogScaled(v.f[i], v.fExp[i]) + h.SlotSum(0, 0, i);
        kernelLog.Log(kernelG, static_cast<double>(ref.G[i]));
        kernelLog.Log(kernelF, static_cast<double>(ref.F[i]));
        faithfulLog.Log(G[i], static_cast<double>(ref.G[i]));
        faithfulLog.Log(F[i], static_cast<double>(ref.F[i]));
        agreeLog.Log(kernelG, G[i]);
        agreeLog.Log(kernelF, F[i]);
        if (i < a) continue;
        const long double e = ref.F[i - a] + (ref.G[i] - ref.G[i - a]) +
                              std::log(static_cast<long double>(h.x)) - ref.F[i];
        if (e < -150) continue;  // far from any draw
        const double expected = static_cast<double>(std::exp(e));
        kernelOdds.Prob(v.odds[i], expected);
        faithfulOdds.Prob(odds[i], expected);
        CompareOdds(v.odds[i], odds[i], agreeOdds);
    }
    EXPECT_LE(kernelLog.worst, 1e-13);
    EXPECT_LE(kernelLog.worst, faithfulLog.worst);
    EXPECT_LE(kernelOdds.worst, 1e-9);
    EXPECT_LE(kernelOdds.worst, faithfulOdds.worst);
    EXPECT_LE(agreeLog.worst, 1e-10);
    EXPECT_LE(agreeOdds.worst, 1e-6);
    EXPECT_LE(std::fabs(v.logLik - static_cast<double>(ref.F[n - 1])), 1e-13 * std::fabs(v.logLik));
    RecordProperty("10^6 letters: kernel/faithful to reference, logs and odds; agreement",
                   kerneltest::Figures({kernelLog.worst, faithfulLog.worst, kernelOdds.worst,
                                        faithfulOdds.worst, agreeLog.worst, agreeOdds.worst}));
}

// Without the caller's arrays the recursion keeps its last values in rings:
// the draw of modules (prefix values and odds) and the log-likelihood alone
// get the same bits as with whole arrays.
TEST(ModuleRecursion, RingsGiveTheBitsOfWholeArrays) {
    for (const auto& c : kerneltest::EquivalenceCases()) {
        SCOPED_TRACE(c.name);
        Harness h(c.input);
        for (int s = 0; s < static_cast<int>(c.input.lengths.size()); ++s) {
            const int n = h.Length(s);
            const KernelValues whole = RunKernel(h, s);
            std::vector<double> g(n), odds(n);
            std::vector<int> gExp(n);
            kernel::Work work;
            const double forDraw =
                kernel::ModuleForward(h.model, h.Sequence(s), work,
                                      {g.data(), gExp.data(), nullptr, nullptr, odds.data()});
            const double alone = kernel::ModuleForward(h.model, h.Sequence(s), work, {});
            EXPECT_EQ(forDraw, whole.logLik);
            EXPECT_EQ(alone, whole.logLik);
            EXPECT_TRUE(g == whole.g && gExp == whole.gExp);
            const int a = std::min(c.input.moduleLength, n);
            for (int i = std::max(0, a - 1); i < n; ++i) EXPECT_EQ(odds[i], whole.odds[i]) << i;
        }
    }
}
