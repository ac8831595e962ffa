// Module sampling: a sequence taken out of the sample, the odds of every
// candidate module end and the backward draw of the modules from them. (The
// forward recursion over a whole table is in ReferenceSteps; runs take it
// from the sweep.)

#include <algorithm>
#include <cmath>

#include "core/Helpers.h"
#include "core/Random.h"
#include "model/GibbsDP.h"
#include "sampler/MixtureStep.h"
#include "sampler/ModuleDraw.h"

// A weight of exactly 0 (a proposal of the model-odds estimate drawn with an
// empty shape) gets ln 1e-200 instead of minus infinity, so that differences
// of prefix values stay finite; every positive weight keeps its own log.
void CGibbsDP::LogMixWeights(const double* mixWeights, double* out) const {
    static const double kLogTiny = std::log(1e-200);
    for (int k = 0; k <= settings.motifCount; ++k) {
        out[k] = mixWeights[k] > 0.0 ? std::log(mixWeights[k]) : kLogTiny;
    }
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
