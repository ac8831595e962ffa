// Site sampling inside one module window: the candidates of a window
// position and the draw from them.

#include <cmath>

#include "model/GibbsDP.h"
#include "sampler/SiteDraw.h"

namespace {

const double kLogHalf = std::log(0.5);

}  // namespace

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
