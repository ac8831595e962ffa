// Module sampling: the module forward recursion over a sequence and the
// backward draw of its modules.

#include <algorithm>
#include <cmath>

#include "core/Helpers.h"
#include "core/Random.h"
#include "model/GibbsDP.h"
#include "sampler/MixtureStep.h"
#include "sampler/ModuleDraw.h"

void CGibbsDP::EnsureWorkArrays(int n) {
    const std::size_t need = n > 0 ? static_cast<std::size_t>(n) : 1;
    if (mixPrefixWork.size() < need) {
        mixPrefixWork.resize(need);
        windowWork.resize(need);
        forwardWork.resize(need);
        siteForwardWork.resize(need);
    }
    const std::size_t candidates = 2 * static_cast<std::size_t>(settings.motifCount) + 1;
    if (candidateWork.size() < candidates) candidateWork.resize(candidates);
    if (logMixWork.size() < candidates) logMixWork.resize(candidates);
}

double* CGibbsDP::StrandSumBlock(int s) {
    if (static_cast<int>(strandLogPr.size()) != inputs.seqCount)
        strandLogPr.resize(inputs.seqCount);
    std::vector<double>& sums = strandLogPr[s];
    const std::size_t need =
        static_cast<std::size_t>(inputs.seqs[s].GetLength()) * settings.motifCount;
    if (sums.size() != need) sums.assign(need, kLogImpossible);
    return sums.data();
}

// A weight of exactly 0 (a proposal of the model-odds estimate drawn with an
// empty shape) gets ln 1e-200 instead of minus infinity, so that differences
// of prefix values stay finite; every positive weight keeps its own log.
void CGibbsDP::LogMixWeights(const double* mixWeights, double* out) const {
    static const double kLogTiny = std::log(1e-200);
    for (int k = 0; k <= settings.motifCount; ++k) {
        out[k] = mixWeights[k] > 0.0 ? std::log(mixWeights[k]) : kLogTiny;
    }
}

void CGibbsDP::LoadLogMixWeights(const double* mixWeights) {
    EnsureWorkArrays(0);
    LogMixWeights(mixWeights, logMixWork.data());
}

// CalModuleLogPr: the in-module mixture over positions end-span+1 .. end:
// out[t] is the log-likelihood of the first t+1 of them when all lie inside
// one module, as a run of background letters and whole motif sites. Returns
// out[span-1].
double CGibbsDP::CalModuleLogPr(int end, int span, const double* table, const double* mixWeights,
                                double* out) {
    if (span <= 0) return 0.0;
    const int K = settings.motifCount;
    const long long stride = 2 * K + 1;
    LoadLogMixWeights(mixWeights);
    const double* logPi = logMixWork.data();
    const int first = end - span + 1;
    out[0] = table[first * stride + 2 * K] + logPi[K];
    for (int t = 1; t < span; ++t) {
        out[t] = mixture::Step(out, t, table + (first + t) * stride, K, state.widths.data(), logPi,
                               settings.bothStrands, nullptr);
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
double CGibbsDP::ModuleForward(const double* table, int n, double x, const double* mixWeights,
                               double* G, double* W, double* F, double* strandSums) {
    const int K = settings.motifCount;
    const long long stride = 2 * K + 1;
    const int a = std::min(state.moduleLength, n);
    LoadLogMixWeights(mixWeights);
    const double* logPi = logMixWork.data();
    const double logX = std::log(x);
    const double logNotX = std::log(1 - x);
    for (int i = 0; i < n; ++i) {
        const double* row = table + i * stride;
        if (i == 0) {
            G[0] = row[2 * K] + logPi[K];
        } else {
            G[i] = mixture::Step(G, i, row, K, state.widths.data(), logPi, settings.bothStrands,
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

// ExcludeCurSeq: removes the modules and every motif site of sequence s from
// the sample, taking the sites out of siteTotals and countMat.
void CGibbsDP::ExcludeCurSeq(int s) {
    state.modules[s].moduleStarts.clear();
    for (int k = 0; k < settings.motifCount; ++k) {
        SiteList& list = state.curSites[k][s];
        for (const SITEINFO& site : list) {
            --state.siteTotals[k];
            const int m = std::min(state.widths[k], site.site.GetLength());
            for (int j = 0; j < m; ++j) {
                const int b = base::kCountCode[static_cast<unsigned char>(site.site[j])];
                if (b < 4) --state.countMat[k][4 * j + b];
            }
        }
        list.clear();
    }
}

// ApproxSampleCurSeq: resamples the modules of sequence s. F[i] is the
// log-likelihood of letters 0..i summed over all module placements ending at
// or before i; W[i] that of the module window of a = min(L, n) letters ending
// at i; G the in-module prefix values. An empty sequence loses its modules and
// sites and gets none.
void CGibbsDP::ApproxSampleCurSeq(int s, double x, double* mixWeights, double* table,
                                  int* lengthMove) {
    const int n = inputs.seqs[s].GetLength();
    MODULEINFO& mod = state.modules[s];
    if (n == 0) {
        ExcludeCurSeq(s);
        mod.logRatio = 0.0;
        mod.moveLogRatio = 0.0;
        return;
    }
    EnsureWorkArrays(n);
    double* G = mixPrefixWork.data();
    double* W = windowWork.data();
    double* F = forwardWork.data();
    double* strandSums = settings.bothStrands ? StrandSumBlock(s) : nullptr;
    ModuleForward(table, n, x, mixWeights, G, W, F, strandSums);
    ExcludeCurSeq(s);
    SampleModule(W, F, x, n, s, lengthMove, G);
}

// SampleModule: draws the modules of sequence s backwards from its end. At
// each candidate end i the module ends there with probability
// exp(F[i-a] + W[i] + ln x - F[i]); an accepted module adds its log-ratio
// against background to logRatio and, with a pending length move, the ratio
// of the move's edge window to moveLogRatio (a window that leaves the sequence
// cancels the move). Modules never overlap. Starts are stored highest first.
void CGibbsDP::SampleModule(double* windowLogPr, double* forwardLogPr, double x, int n, int s,
                            int* lengthMove, double* mixPrefix) {
    const double* W = windowLogPr;
    const double* F = forwardLogPr;
    const int a = std::min(state.moduleLength, n);
    const double logX = std::log(x);
    auto odds = [&](int i) {
        const double e = i == a - 1 ? logX + W[i] - F[i] : F[i - a] + W[i] + logX - F[i];
        return e > -200 ? std::exp(e) : -1.0;
    };
    const double* G = mixPrefix;
    DrawModulesBackward(
        *this, s, n, odds, [W](int i) { return W[i]; }, PrefixMoveWindow{G}, lengthMove);
}

// DrawModules: the same draw from precomputed odds (ModuleOdds) and prefix values.
// The window values are taken from G as the forward recursion takes them.
void CGibbsDP::DrawModules(int s, int n, const double* odds, const double* G, int* lengthMove) {
    const int a = std::min(state.moduleLength, n);
    auto window = [G, a](int i) { return i == a - 1 ? G[i] : G[i] - G[i - a]; };
    DrawModulesBackward(
        *this, s, n, [odds](int i) { return odds[i]; }, window, PrefixMoveWindow{G}, lengthMove);
}

// ModuleOdds: the probability that a module ends at i, given everything up
// to i, for every candidate end i = a-1 .. n-1, from the forward values F and
// the prefix values G (log x in logX); -1 where its log is -200 or less (or
// not a number), where the draw takes no random number.
void CGibbsDP::ModuleOdds(int n, double logX, const double* G, const double* F,
                          double* odds) const {
    const int a = std::min(state.moduleLength, n);
    for (int i = a - 1; i < n; ++i) {
        const double w = i == a - 1 ? G[i] : G[i] - G[i - a];
        const double e = i == a - 1 ? logX + w - F[i] : F[i - a] + w + logX - F[i];
        odds[i] = e > -200 ? std::exp(e) : -1.0;
    }
}
