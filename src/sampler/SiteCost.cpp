// A cost per motif site: a prior exp(-c) on each site, c in nats, against the
// inflation of site counts. A site must then raise the likelihood by c more
// than it would without the cost before the sampler keeps it, and the
// posterior score that picks the best sample charges the same.

#include <cmath>

#include "model/GibbsDP.h"

// ApplySiteCost: scales each motif's mixture weight by exp(-c) and gives the
// rest to the background token, so that every site drawn by module and site
// sampling pays c nats.
void CGibbsDP::ApplySiteCost(double* mixWeights) const {
    const double factor = Logs().exp(-settings.siteCost);
    double background = 1.0;
    for (int k = 0; k < settings.motifCount; ++k) {
        mixWeights[k] *= factor;
        background -= mixWeights[k];
    }
    mixWeights[settings.motifCount] = background;
}

// SiteCostLogPr: the log prior of the site cost for the current counts,
// -c times the number of sites of all motifs (siteTotals).
double CGibbsDP::SiteCostLogPr() const {
    long long sites = 0;
    for (int k = 0; k < settings.motifCount; ++k) sites += state.siteTotals[k];
    return -settings.siteCost * static_cast<double>(sites);
}
