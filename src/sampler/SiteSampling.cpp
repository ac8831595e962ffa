// Site sampling inside one module window.

#include <cmath>

#include "core/Helpers.h"
#include "core/Random.h"
#include "model/GibbsDP.h"

namespace {

const double kLogHalf = std::log(0.5);

// From the window end backwards: at each unassigned letter t one draw picks
// the first candidate whose cumulative probability (cumulativeAt(t)) exceeds
// the uniform, a site of that motif and strand ending at t, or else a
// background letter.
template <typename Cumulative>
void DrawSitesBackward(CGibbsDP& g, int s, int b, int n, int strands, Cumulative cumulativeAt) {
    const int K = g.settings.motifCount;
    const int wMin = g.state.widths[Minimum(g.state.widths.data(), K)];
    int t = n - 1;
    while (t >= wMin - 1) {
        const double* cumulative = cumulativeAt(t);
        const double u = rng::AcceptUniform();
        int chosen = -1;
        for (int c = 0; c < K * strands; ++c) {
            if (cumulative[c] > u) {
                chosen = c;
                break;
            }
        }
        if (chosen < 0) {  // a background letter
            --t;
            continue;
        }
        const int k = chosen / strands;
        const bool forward = chosen % strands == 0;
        const int w = g.state.widths[k];
        SITEINFO site;
        site.pos = b + t - w + 1;
        site.strand = forward ? 1 : 0;
        const CString word = g.inputs.seqs[s].Mid(site.pos, w);
        site.site = forward ? word : Reverse(word);
        g.AddSite(g.state.curSites[k][s], site);
        t -= w;
    }
}

}  // namespace

// SampleSites: draws the motif sites of the module window of n letters that
// ends at `end` in sequence s. A forward recursion over the window (H[t]: the
// window's first t+1 letters as a run of background letters and whole sites)
// is followed by a backward draw from the window end: at each unassigned
// letter one draw picks a site of some motif and strand ending there, or a
// background letter. Sites never overlap and never leave the window; each is
// inserted after its list head, so every list ends up ordered by position.
// The strands' LogSums are those that module sampling stored this iteration.
void CGibbsDP::SampleSites(double* mixWeights, double* table, int s, int end, int n) {
    if (n <= 0) return;
    EnsureWorkArrays(n);
    const int K = settings.motifCount;
    const int stride = 2 * K + 1;
    const int bgSlot = 2 * K;
    const int b = end - n + 1;
    const int wMin = state.widths[Minimum(state.widths.data(), K)];
    double* H = siteForwardWork.data();
    double* cumulative = candidateWork.data();
    LoadLogMixWeights(mixWeights);
    const double* logPi = logMixWork.data();
    const double logPiBg = logPi[K];
    const double* strandSums = settings.bothStrands ? StrandSumBlock(s) : nullptr;

    H[0] = table[static_cast<long long>(b) * stride + bgSlot];
    for (int t = 1; t < n; ++t) {
        const long long i = b + t;
        const double* row = table + i * stride;
        double v = H[t - 1] + row[bgSlot];
        if (t + 1 >= wMin) v = v + logPiBg;
        for (int k = 0; k < K; ++k) {
            const int w = state.widths[k];
            if (t + 1 < w) continue;
            double site;
            if (settings.bothStrands) {
                site = strandSums[i * K + k] + logPi[k] + kLogHalf;
            } else {
                site = row[2 * k] + logPi[k];
            }
            if (t + 1 > w) site += H[t - w];
            v = LogSum(v, site);
        }
        H[t] = v;
    }

    const int strands = settings.bothStrands ? 2 : 1;
    auto cumulativeAt = [&](int t) {
        SiteCandidates(table + static_cast<long long>(b + t) * stride, H, t, logPi, cumulative);
        return static_cast<const double*>(cumulative);
    };
    DrawSitesBackward(*this, s, b, n, strands, cumulativeAt);
}

// SiteCandidates: the cumulative probabilities of the candidate sites ending
// at window position t (row: the table row of that position; H the window's
// forward values; logPi the log mixture weights): motif 0 forward, motif 0
// reverse (with both strands), motif 1 forward, ... A candidate's probability
// is that of the site given the window's first t+1 letters; 0 when its log is
// below -200.
void CGibbsDP::SiteCandidates(const double* row, const double* H, int t, const double* logPi,
                              double* cumulative) const {
    const int K = settings.motifCount;
    const int strands = settings.bothStrands ? 2 : 1;
    const double logZ = settings.bothStrands ? kLogHalf : 0.0;  // ln 0.5, or ln 1
    double running = 0.0;
    for (int k = 0; k < K; ++k) {
        const int w = state.widths[k];
        for (int d = 0; d < strands; ++d) {
            const double m = row[2 * k + d];
            double logP;
            if (t >= w) {
                logP = H[t - w] + m + logPi[k] + logZ;
            } else if (t == w - 1) {
                logP = m + logPi[k] + logZ;
            } else {
                logP = H[t] - 2000;
            }
            logP = logP - H[t];
            running += logP < -200 ? 0.0 : std::exp(logP);
            cumulative[k * strands + d] = running;
        }
    }
}

// DrawSites: the backward draw of SampleSites for the window of n letters
// from b in sequence s, from the candidates' cumulative probabilities stored
// for every window position (row t at cumulative + t x candidates).
void CGibbsDP::DrawSites(int s, int b, int n, const double* cumulative) {
    const int strands = settings.bothStrands ? 2 : 1;
    const int candidates = settings.motifCount * strands;
    DrawSitesBackward(*this, s, b, n, strands, [cumulative, candidates](int t) {
        return cumulative + static_cast<long long>(t) * candidates;
    });
}
