// The backward draw of the sites of one module window, shared by the
// one-thread reference steps and the threaded sweep: both draw in the same
// order from the same candidates.
#pragma once

#include "core/CString.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "model/GibbsDP.h"

// From the window end backwards (window of n letters from b in sequence s):
// at each unassigned letter t one draw picks the first candidate whose
// cumulative probability (cumulativeAt(t)) exceeds the uniform, a site of
// that motif and strand ending at t, or else a background letter.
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
