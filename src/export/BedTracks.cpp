/*
 * Writes the BED6 site and module tracks. Each writer computes the regions of all sequences once,
 * then prints the bedRow strings of the rows that SitesInTrackOrder or ModulesInTrackOrder return,
 * one per line, in that order.
 */
#include "export/BedTracks.h"

#include <cmath>

#include "export/GenomeCoordinates.h"
#include "export/TrackOrder.h"

int BedScore(double share) {
    if (!(share > 0.0)) return 0;  // also NaN
    if (share >= 1.0) return 1000;
    // For example, a share of 0.4567 gives lround(456.7) = 457.
    return static_cast<int>(std::lround(share * 1000.0));
}

void WriteSitesBed(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    for (const TrackSite& row : SitesInTrackOrder(summary, regions)) out << row.bedRow << '\n';
}

void WriteModulesBed(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    for (const TrackModule& row : ModulesInTrackOrder(summary, regions)) out << row.bedRow << '\n';
}
