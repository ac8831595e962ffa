// The run's answer from the tallies: module count, final widths and sites.

#include <climits>
#include <cmath>

#include "core/Helpers.h"
#include "model/GibbsDP.h"

// InferModule: modulePositions = the positions inside a module in more than
// half of the recorded iterations; moduleCount = modulePositions / L. Without
// recorded iterations there is no posterior and no module.
void CGibbsDP::InferModule(const Tallies& tallies) {
    const int R = settings.maxIter - settings.burnIn;
    state.modulePositions = 0;
    state.moduleCount = 0;
    if (R <= 0) return;
    const int H = R / 2;
    for (int s = 0; s < inputs.seqCount; ++s) {
        for (int p = 0; p < inputs.seqLengths[s]; ++p) {
            if (tallies.moduleTally[s][p] > H) ++state.modulePositions;
        }
    }
    state.moduleCount = state.moduleLength > 0 ? state.modulePositions / state.moduleLength : 0;
}

// FindOptimum: for each motif, the final width (the recorded widths' sum over
// the divisor D = R + 1, rounded) and the final sites: every start whose
// pooled count reaches int(D x threshold), forward strand first, each list
// rebuilt in decreasing start order with the site's count in `tally`.
// Without recorded iterations every motif keeps its width and gets no site.
void CGibbsDP::FindOptimum(const Tallies& tallies, int D) {
    const int K = settings.motifCount;
    const int R = settings.maxIter - settings.burnIn;
    const double cut = D * settings.threshold;
    // A threshold above the int range (or not a number) selects nothing; one
    // below it selects every start, as any negative threshold does.
    int t = INT_MAX;
    if (cut < static_cast<double>(INT_MAX) && cut > static_cast<double>(INT_MIN))
        t = static_cast<int>(cut);
    else if (cut <= static_cast<double>(INT_MIN))
        t = INT_MIN;
    for (int k = 0; k < K; ++k) {
        if (R > 0) {
            // Every recorded width counts, so a width given by the matrix file
            // outside minWidth..maxWidth is kept rather than summed to 0.
            long long S = 0;
            for (int w = 0; w < kWidthBins; ++w)
                S += static_cast<long long>(w) * tallies.widthTally[k * kWidthBins + w];
            const int width = static_cast<int>(static_cast<double>(S) / D + 0.5);
            if (width >= 1 && width != state.widths[k]) {
                state.widths[k] = width;
                state.countMat[k].assign(4 * width, 0);
            }
        }
        state.bestSites[k].assign(inputs.seqCount, SiteList());
        if (R <= 0) continue;
        const int w = state.widths[k];
        for (int s = 0; s < inputs.seqCount; ++s) {
            const int n = inputs.seqs[s].GetLength();
            const int* tally = tallies.siteTally[s].data();
            for (int p = 0; p <= n - w; ++p) {
                const int f = tally[(static_cast<long long>(p) * K + k) * 2];
                const int r = tally[(static_cast<long long>(p) * K + k) * 2 + 1];
                if (f < t && r < t) continue;
                SITEINFO site;
                const CString word = inputs.seqs[s].Mid(p, w);
                site.pos = p;
                if (f >= t) {
                    site.site = word;
                    site.strand = 1;
                    site.tally = f;
                } else {
                    site.site = Reverse(word);
                    site.strand = 0;
                    site.tally = r;
                }
                AddSite(state.bestSites[k][s], site);
            }
        }
    }
}
