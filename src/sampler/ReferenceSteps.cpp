#include "sampler/ReferenceSteps.h"

#include <algorithm>
#include <cmath>

#include "core/Helpers.h"
#include "sampler/MixtureStep.h"
#include "sampler/ModuleDraw.h"
#include "sampler/SiteDraw.h"

ReferenceSteps::ReferenceSteps(CGibbsDP& g) : g_(g) {}

void ReferenceSteps::EnsureWorkArrays(int n) {
    const std::size_t need = n > 0 ? static_cast<std::size_t>(n) : 1;
    if (mixPrefixWork.size() < need) {
        mixPrefixWork.resize(need);
        windowWork.resize(need);
        forwardWork.resize(need);
        siteForwardWork.resize(need);
    }
    const std::size_t candidates = 2 * static_cast<std::size_t>(g_.settings.motifCount) + 1;
    if (candidateWork.size() < candidates) candidateWork.resize(candidates);
    if (logMixWork.size() < candidates) logMixWork.resize(candidates);
}

double* ReferenceSteps::StrandSumBlock(int s) {
    if (static_cast<int>(strandLogPr.size()) != g_.inputs.seqCount)
        strandLogPr.resize(g_.inputs.seqCount);
    std::vector<double>& sums = strandLogPr[s];
    const std::size_t need =
        static_cast<std::size_t>(g_.inputs.seqs[s].GetLength()) * g_.settings.motifCount;
    if (sums.size() != need) sums.assign(need, kLogImpossible);
    return sums.data();
}

void ReferenceSteps::LoadLogMixWeights(const double* mixWeights) {
    EnsureWorkArrays(0);
    g_.LogMixWeights(mixWeights, logMixWork.data());
}

// CalModuleLogPr: the in-module mixture over positions end-span+1 .. end:
// out[t] is the log-likelihood of the first t+1 of them when all lie inside
// one module, as a run of background letters and whole motif sites. Returns
// out[span-1].
double ReferenceSteps::CalModuleLogPr(int end, int span, const double* table,
                                      const double* mixWeights, double* out) {
    if (span <= 0) return 0.0;
    const int K = g_.settings.motifCount;
    const long long stride = 2 * K + 1;
    LoadLogMixWeights(mixWeights);
    const double* logPi = logMixWork.data();
    const int first = end - span + 1;
    out[0] = table[first * stride + 2 * K] + logPi[K];
    for (int t = 1; t < span; ++t) {
        out[t] = mixture::Step(out, t, table + (first + t) * stride, K, g_.state.widths.data(),
                               logPi, g_.settings.bothStrands, nullptr);
    }
    return out[span - 1];
}

// ModuleForward: the module forward recursion over a whole sequence of n > 0
// letters (table: its likelihood rows), under start probability x: G the
// in-module prefix values (CalModuleLogPr over the whole sequence), W[i]
// (i >= a-1) the in-module value of the window of a = min(L, n) letters ending
// at i, F[i] the log-likelihood of letters 0..i over all module placements
// ending at or before i. The two recursions run in one loop, so their chains
// overlap; each value is computed exactly as on its own. With both strands,
// the strands' LogSums are stored in strandSums (n x K) for site sampling.
// Returns F[n-1], the log-likelihood of the sequence.
double ReferenceSteps::ModuleForward(const double* table, int n, double x, const double* mixWeights,
                                     double* G, double* W, double* F, double* strandSums) {
    const int K = g_.settings.motifCount;
    const long long stride = 2 * K + 1;
    const int a = std::min(g_.state.moduleLength, n);
    LoadLogMixWeights(mixWeights);
    const double* logPi = logMixWork.data();
    const double logX = std::log(x);
    const double logNotX = std::log(1 - x);
    for (int i = 0; i < n; ++i) {
        const double* row = table + i * stride;
        if (i == 0) {
            G[0] = row[2 * K] + logPi[K];
        } else {
            G[i] =
                mixture::Step(G, i, row, K, g_.state.widths.data(), logPi, g_.settings.bothStrands,
                              strandSums ? strandSums + static_cast<long long>(i) * K : nullptr);
        }
        const double bg = row[2 * K];
        if (i <= a - 2) {
            F[i] = i == 0 ? bg : F[i - 1] + bg;  // no module can end yet
            continue;
        }
        W[i] = i == a - 1 ? G[i] : G[i] - G[i - a];
        const double before = i >= 1 ? F[i - 1] : 0.0;  // F[-1] = 0, the empty prefix
        const double beforeModule = i - a >= 0 ? F[i - a] : 0.0;
        F[i] = LogSum(before + logNotX + bg, beforeModule + logX + W[i]);
    }
    return F[n - 1];
}

// ApproxSampleCurSeq: resamples the modules of sequence s. F[i] is the
// log-likelihood of letters 0..i summed over all module placements ending at
// or before i; W[i] that of the module window of a = min(L, n) letters ending
// at i; G the in-module prefix values. An empty sequence loses its modules and
// sites and gets none.
void ReferenceSteps::ApproxSampleCurSeq(int s, double x, double* mixWeights, double* table,
                                        int* lengthMove) {
    const int n = g_.inputs.seqs[s].GetLength();
    MODULEINFO& mod = g_.state.modules[s];
    if (n == 0) {
        g_.ExcludeCurSeq(s);
        mod.logRatio = 0.0;
        mod.moveLogRatio = 0.0;
        return;
    }
    EnsureWorkArrays(n);
    double* G = mixPrefixWork.data();
    double* W = windowWork.data();
    double* F = forwardWork.data();
    double* strandSums = g_.settings.bothStrands ? StrandSumBlock(s) : nullptr;
    ModuleForward(table, n, x, mixWeights, G, W, F, strandSums);
    g_.ExcludeCurSeq(s);
    SampleModule(W, F, x, n, s, lengthMove, G);
}

// SampleModule: draws the modules of sequence s backwards from its end. At
// each candidate end i the module ends there with probability
// exp(F[i-a] + W[i] + ln x - F[i]); an accepted module adds its log-ratio
// against background to logRatio and, with a pending length move, the ratio
// of the move's edge window to moveLogRatio (a window that leaves the sequence
// cancels the move). Modules never overlap. Starts are stored highest first.
void ReferenceSteps::SampleModule(double* windowLogPr, double* forwardLogPr, double x, int n, int s,
                                  int* lengthMove, double* mixPrefix) {
    const double* W = windowLogPr;
    const double* F = forwardLogPr;
    const int a = std::min(g_.state.moduleLength, n);
    const double logX = std::log(x);
    auto odds = [&](int i) {
        const double e = i == a - 1 ? logX + W[i] - F[i] : F[i - a] + W[i] + logX - F[i];
        return e > -200 ? std::exp(e) : -1.0;
    };
    const double* G = mixPrefix;
    DrawModulesBackward(
        g_, s, n, odds, [W](int i) { return W[i]; }, PrefixMoveWindow{G}, lengthMove);
}

// SampleSites: draws the motif sites of the module window of n letters that
// ends at `end` in sequence s. A forward recursion over the window (H[t]: the
// window's first t+1 letters as a run of background letters and whole sites)
// is followed by a backward draw from the window end: at each unassigned
// letter one draw picks a site of some motif and strand ending there, or a
// background letter. Sites never overlap and never leave the window; each is
// inserted after its list head, so every list ends up ordered by position.
// The strands' LogSums are those that module sampling stored this iteration.
void ReferenceSteps::SampleSites(double* mixWeights, double* table, int s, int end, int n) {
    if (n <= 0) return;
    EnsureWorkArrays(n);
    const int K = g_.settings.motifCount;
    const int stride = 2 * K + 1;
    const int bgSlot = 2 * K;
    const int b = end - n + 1;
    const int wMin = g_.state.widths[Minimum(g_.state.widths.data(), K)];
    double* H = siteForwardWork.data();
    double* cumulative = candidateWork.data();
    LoadLogMixWeights(mixWeights);
    const double* logPi = logMixWork.data();
    const double logPiBg = logPi[K];
    const double* strandSums = g_.settings.bothStrands ? StrandSumBlock(s) : nullptr;

    H[0] = table[static_cast<long long>(b) * stride + bgSlot];
    for (int t = 1; t < n; ++t) {
        const long long i = b + t;
        const double* row = table + i * stride;
        double v = H[t - 1] + row[bgSlot];
        if (t + 1 >= wMin) v = v + logPiBg;
        for (int k = 0; k < K; ++k) {
            const int w = g_.state.widths[k];
            if (t + 1 < w) continue;
            double site;
            if (g_.settings.bothStrands) {
                site = strandSums[i * K + k] + logPi[k] + mixture::kLogHalf;
            } else {
                site = row[2 * k] + logPi[k];
            }
            if (t + 1 > w) site += H[t - w];
            v = LogSum(v, site);
        }
        H[t] = v;
    }

    const int strands = g_.settings.bothStrands ? 2 : 1;
    auto cumulativeAt = [&](int t) {
        g_.SiteCandidates(table + static_cast<long long>(b + t) * stride, H, t, logPi, cumulative);
        return static_cast<const double*>(cumulative);
    };
    DrawSitesBackward(g_, s, b, n, strands, cumulativeAt);
}

// ProbSeqGParam: log-likelihood of sequence s under a drawn parameter set, by
// the module forward recursion; an empty sequence contributes 0.
double ReferenceSteps::ProbSeqGParam(int s, double x, double* mixWeights, double* table) {
    const int n = g_.inputs.seqs[s].GetLength();
    if (n == 0) return 0.0;
    EnsureWorkArrays(n);
    return ModuleForward(table, n, x, mixWeights, mixPrefixWork.data(), windowWork.data(),
                         forwardWork.data(), nullptr);
}

double ReferenceSteps::ISforBF(double* x, double* mixWeights, MotifMatrices& motifProb,
                               const int* seqLengths, double** posLogPr) {
    return g_.ISforBF(x, mixWeights, motifProb,
                      [&](double drawnX, double* drawnWeights, double** drawnMatrices) {
                          g_.CalLogPrPos(posLogPr, seqLengths, drawnMatrices);
                          double ll = 0.0;
                          for (int s = 0; s < g_.inputs.seqCount; ++s)
                              ll += ProbSeqGParam(s, drawnX, drawnWeights, posLogPr[s]);
                          return ll;
                      });
}
