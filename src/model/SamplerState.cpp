// Sampler state: construction, allocation, the first sample and the site
// lists.

#include <algorithm>

#include "core/Helpers.h"
#include "core/Random.h"
#include "model/GibbsDP.h"

CGibbsDP::CGibbsDP(const ModelSettings& settings, const RunInputs& inputs)
    : settings(settings), inputs(inputs) {
    state.moduleLength = settings.moduleLength;
}

// Initialize: the state of a run on the inputs read: the initial widths
// (one rand() per motif), empty count matrices, modules and site lists, and
// the priors. With -s one module covers each whole sequence.
void CGibbsDP::Initialize() {
    const int K = settings.motifCount;
    const int S = inputs.seqCount;
    state.widths.assign(K, 0);
    for (int k = 0; k < K; ++k) {
        const int r = rng::Next();
        int w = settings.minWidth + static_cast<int>((settings.maxWidth - settings.minWidth + 1) *
                                                     ((r + 1) / 2147483649.0));
        if (w < settings.minWidth) w = settings.minWidth;
        if (w > settings.maxWidth) w = settings.maxWidth;
        state.widths[k] = w;
    }
    state.countMat.assign(K, std::vector<int>());
    for (int k = 0; k < K; ++k) state.countMat[k].assign(state.widths[k] * 4, 0);
    state.siteTotals.assign(K + 1, 0);
    state.modules.assign(S, MODULEINFO());
    state.curSites.assign(K, MotifSites(S));
    state.bestSites.assign(K, MotifSites(S));
    state.nonModulePrior = 1;
    state.moduleStartPrior = 1;
    state.modulePrior.assign(K + 1, 1);
    for (int& b : state.basePrior) b = 1;
    state.moduleLength = settings.independent ? inputs.totalLength : settings.moduleLength;
}

// RandPickSite: the first sample. Each non-empty sequence gets one module at
// a random start, split into K consecutive slots, and motif k one forward
// site at a random offset in slot k. Draws: per sequence one for the start,
// then one per motif. Where the module is too short for the slots, sites that
// would leave the sequence are not placed by the slot formula: the motifs are
// then packed from the module start in motif order and a motif that no longer
// fits inside the module gets no site (no further draws for that sequence).
// An empty sequence gets no module, no site and no draw.
void CGibbsDP::RandPickSite() {
    const int K = settings.motifCount;
    const int widthSum = Sum(state.widths.data(), K);
    for (int i = 0; i < inputs.seqCount; ++i) {
        const int n = inputs.seqs[i].GetLength();
        if (n == 0) continue;
        const int span = std::min(state.moduleLength, n);
        const int gap = (span - widthSum) / K;
        MODULEINFO& mod = state.modules[i];
        const int start = rng::Next() % (n - span + 1);
        mod.moduleStarts.assign(1, start);

        // The slot formula holds while gap >= 0; with gap 0 it packs the sites
        // from the start, which is sound only while they stay in the sequence.
        const bool slotsFit = gap >= 0 && start + K * gap + widthSum <= n;
        int offset = 0;
        for (int k = 0; k < K; ++k) {
            int pos;
            if (slotsFit) {
                const int d = rng::Next() % (gap + 1);
                pos = start + k * gap + offset + d;
            } else {
                if (start + offset + state.widths[k] > start + span) continue;
                pos = start + offset;
            }
            SITEINFO site;
            site.pos = pos;
            site.strand = 1;
            site.site = inputs.seqs[i].Mid(pos, state.widths[k]);
            AddSite(state.curSites[k][i], site);
            offset += state.widths[k];
        }
    }
    state.bestLogPost = CalLogPostPrSample();
    CopySample(state.curSites, state.bestSites);
}

void CGibbsDP::AddSite(SiteList& list, const SITEINFO& site) {
    list.push_front(site);
}

void CGibbsDP::CopySample(const MotifSites& from, MotifSites& to) {
    to = from;
}

void CGibbsDP::CopySample(const SiteLists& from, SiteLists& to) {
    to = from;
}

long long CGibbsDP::ModuleCoverage() const {
    long long coverage = 0;
    for (int s = 0; s < inputs.seqCount; ++s) {
        const long long m = std::min(state.moduleLength, inputs.seqs[s].GetLength());
        coverage += m * state.modules[s].moduleNum();
    }
    return coverage;
}
