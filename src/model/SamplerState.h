// The state of the sampler: the current and the best sample (site lists and
// modules), the motif widths and count matrices, the module length and the
// priors. It owns all its memory; the steps of the algorithm are the only
// code that changes it.
//
// Conventions: positions count from 0 in forward-strand coordinates for sites
// on either strand.
#pragma once

#include <forward_list>
#include <vector>

#include "core/CString.h"

// Width bins of the width tally: every motif width lies below it.
constexpr int kWidthBins = 50;

// One site of a site list.
struct SITEINFO {
    CString site;    // letters as read on the site's own strand
    int pos = 0;     // start in forward-strand coordinates
    int strand = 1;  // 1 forward, 0 reverse
    int tally = 0;   // pooled posterior count of a final site
};

// The sites of one motif in one sequence, in list order: a site added with
// AddSite goes first. The order of a list decides the order of the sites in
// every results file.
using SiteList = std::forward_list<SITEINFO>;
// The site lists of one motif, one per sequence.
using MotifSites = std::vector<SiteList>;
// A sample's site lists: [motif][sequence].
using SiteLists = std::vector<MotifSites>;

// The modules of one sequence.
struct MODULEINFO {
    std::vector<int> moduleStarts;  // highest first
    double logRatio = 0.0;          // module vs background log-likelihood, all modules
    double moveLogRatio = 0.0;      // change of that ratio under the pending length move
    int moduleNum() const { return static_cast<int>(moduleStarts.size()); }
};

struct SamplerState {
    std::vector<int> widths;                 // K motif widths
    std::vector<std::vector<int>> countMat;  // per motif, widths[k] x 4 base counts of its sites
    std::vector<int> siteTotals;             // K + 1: sites per motif
    std::vector<MODULEINFO> modules;         // per sequence
    SiteLists curSites;                      // the current sample
    SiteLists bestSites;                     // the best sample, then the final sites
    int moduleLength = 0;                    // L (with -d it moves after the burn-in)
    double bestLogPost = 0.0;                // log posterior of the best sample
    // Priors: pseudo-counts of module starts and of positions outside
    // modules, of the mixture (K + 1) and of the bases.
    int moduleStartPrior = 1;
    int nonModulePrior = 1;
    std::vector<int> modulePrior;
    int basePrior[4] = {1, 1, 1, 1};
    // The run's summary figures: the module count and the positions inside
    // modules (InferModule), the log posterior model odds (ISforBF).
    int moduleCount = 0;
    int modulePositions = 0;
    double logOdds = 0.0;
};
