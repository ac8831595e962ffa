#include "export/BedTracks.h"

#include <algorithm>
#include <cmath>

#include "export/GenomeCoordinates.h"

namespace {

void WriteRow(std::ostream& out, const SequenceRegion& region, const TrackInterval& at,
              const std::string& name, int score) {
    out << region.chrom << '\t' << at.start << '\t' << at.end << '\t' << name << '\t' << score
        << '\t' << at.strand << '\n';
}

}  // namespace

int BedScore(double share) {
    if (!(share > 0.0)) return 0;  // also NaN
    if (share >= 1.0) return 1000;
    return static_cast<int>(std::lround(share * 1000.0));
}

void WriteSitesBed(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    for (const SummaryMotif& motif : summary.motifs) {
        if (!motif.hasSites) continue;
        const std::string name = "Motif_" + std::to_string(motif.id);
        for (const SummarySite& site : motif.sites) {
            const SequenceRegion& region = regions[site.seq];
            WriteRow(out, region,
                     ToTrack(region, site.pos, site.pos + site.width, site.forward ? '+' : '-'),
                     name, BedScore(site.frequency));
        }
    }
}

void WriteModulesBed(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    int n = 0;
    for (const SummaryModule& module : summary.modules) {
        const SequenceRegion& region = regions[module.seq];
        const long long end = std::min<long long>(module.end + 1, region.length);
        WriteRow(out, region, ToTrack(region, module.start, end, '.'),
                 "module_" + std::to_string(++n), BedScore(module.peakProbability));
    }
}
