// Collapsed log posterior of a sample and the count matrices of site lists.

#include <cmath>

#include "core/Helpers.h"
#include "model/GibbsDP.h"

// CalWeightMat: fills counts (w rows x 4, A C G T) with the letters of the
// sites of the seqCount lists, in either case; other letters count nowhere.
// Returns the number of sites.
int CGibbsDP::CalWeightMat(const MotifSites& siteLists, int* counts, int w) const {
    for (int i = 0; i < 4 * w; ++i) counts[i] = 0;
    int sites = 0;
    for (int s = 0; s < inputs.seqCount; ++s) {
        for (const SITEINFO& site : siteLists[s]) {
            ++sites;
            const int m = std::min(w, site.site.GetLength());
            for (int j = 0; j < m; ++j) {
                const int b = base::kCountCode[static_cast<unsigned char>(site.site[j])];
                if (b < 4) ++counts[4 * j + b];
            }
        }
    }
    return sites;
}

// CalBayesianScore: the log posterior of a sample with the motif matrices and
// mixture weights integrated out, without its module term. M modules cover
// `coverage` positions (the sum over modules of min(L, n_s)); n[k] sites of
// motif k of width w[k] with count matrix c[k]; bgSum the background log-
// likelihood of all site words. Natural logs.
double CGibbsDP::CalBayesianScore(int M, long long coverage, const int* n,
                                  const std::vector<std::vector<int>>& c, const int* w,
                                  double bgSum) const {
    const int K = settings.motifCount;
    const long long N = inputs.totalLength;
    const LogFunctions& logs = Logs();
    const auto logGamma = logs.logGamma;
    const double ln15 = logs.log(15.0);
    double t = 0.0;
    // module starts among the positions that can start one
    t += logGamma(M + state.moduleStartPrior);
    t += logGamma(static_cast<int>(N - coverage + state.nonModulePrior));
    t -= logGamma(
        static_cast<int>(N - (coverage - M) + state.moduleStartPrior + state.nonModulePrior));
    // motif or background tokens inside modules
    long long siteCount = 0;
    for (int k = 0; k < K; ++k) siteCount += n[k];
    const long long B = coverage - siteCount;
    t += logGamma(static_cast<int>(B + state.modulePrior[K]));
    int priorSum = 0;
    for (int k = 0; k < K; ++k) {
        t += logGamma(n[k] + state.modulePrior[k]);
        priorSum += state.modulePrior[k];
    }
    priorSum += state.modulePrior[K];
    t -= logGamma(static_cast<int>(coverage + priorSum));
    // motif columns
    const int S = state.basePrior[0] + state.basePrior[1] + state.basePrior[2] + state.basePrior[3];
    for (int k = 0; k < K; ++k) {
        for (int j = 0; j < w[k]; ++j) {
            for (int b = 0; b < 4; ++b) t += logGamma(c[k][4 * j + b] + state.basePrior[b]);
        }
        t -= w[k] * logGamma(n[k] + S);
    }
    // site words as ratios against background
    t -= bgSum;
    // Poisson(15) prior on each width
    for (int k = 0; k < K; ++k) t += w[k] * ln15 - logGamma(w[k] + 1);
    return t;
}

// CalLogPostPrSample: the log posterior score of the current sample. Leaves
// countMat and siteTotals[0..K-1] rebuilt from curSites.
double CGibbsDP::CalLogPostPrSample() {
    const int K = settings.motifCount;
    for (int k = 0; k < K; ++k)
        state.siteTotals[k] =
            CalWeightMat(state.curSites[k], state.countMat[k].data(), state.widths[k]);
    const int M = CountModule(state.modules);
    double bgSum = 0.0;
    for (int k = 0; k < K; ++k) {
        for (int s = 0; s < inputs.seqCount; ++s) {
            for (const SITEINFO& site : state.curSites[k][s]) {
                bgSum += SiteLogBg(s, site);
            }
        }
    }
    const double score = CalBayesianScore(M, ModuleCoverage(), state.siteTotals.data(),
                                          state.countMat, state.widths.data(), bgSum);
    double ratioSum = 0.0;
    for (int s = 0; s < inputs.seqCount; ++s) ratioSum += state.modules[s].logRatio;
    if (settings.siteCost > 0.0) return score + ratioSum + SiteCostLogPr();
    return score + ratioSum;
}
