/*
 * Builds the rows of the site and module tracks and sorts them into the order genome tools expect.
 * Each row carries its region, its genome interval from ToTrack and its full BED line. SortRows
 * compares chromosome, then start, then that line, so rows equal in all three keep the order they
 * were built in. The rows point into both the summary and the caller's regions vector, so both
 * must outlive them.
 */
#include "export/TrackOrder.h"

#include <algorithm>

#include "export/BedTracks.h"

namespace {

std::string BedRow(const SequenceRegion& region, const TrackInterval& at, const std::string& name,
                   int score) {
    return region.chrom + '\t' + std::to_string(at.start) + '\t' + std::to_string(at.end) + '\t' +
           name + '\t' + std::to_string(score) + '\t' + at.strand;
}

template <typename Row>
void SortRows(std::vector<Row>* rows) {
    // stable_sort keeps the build order (motif, then site; or module index) for rows that are
    // equal in every key.
    std::stable_sort(rows->begin(), rows->end(), [](const Row& a, const Row& b) {
        return TrackRowBefore(a.region->chrom, a.at.start, a.bedRow, b.region->chrom, b.at.start,
                              b.bedRow);
    });
}

}  // namespace

bool TrackRowBefore(const std::string& chromA, long long startA, const std::string& rowA,
                    const std::string& chromB, long long startB, const std::string& rowB) {
    const int chrom = chromA.compare(chromB);  // bytes as unsigned char, shorter prefix first
    if (chrom != 0) return chrom < 0;
    if (startA != startB) return startA < startB;
    return rowA.compare(rowB) < 0;
}

std::string ModuleId(int index) {
    // Ids are 1-based: index 0 gives module_1.
    return "module_" + std::to_string(index + 1);
}

std::string MotifId(const SummaryMotif& motif) {
    return "Motif_" + std::to_string(motif.id);
}

std::vector<TrackSite> SitesInTrackOrder(const RunSummary& summary,
                                         const std::vector<SequenceRegion>& regions) {
    std::vector<TrackSite> rows;
    for (const SummaryMotif& motif : summary.motifs) {
        if (!motif.hasSites) continue;
        const std::string name = MotifId(motif);
        for (const SummarySite& site : motif.sites) {
            // A site whose sequence index lies outside the regions is dropped, not read past the
            // vector.
            if (site.seq < 0 || site.seq >= static_cast<int>(regions.size())) continue;
            const SequenceRegion& region = regions[site.seq];
            TrackSite row;
            row.motif = &motif;
            row.site = &site;
            row.region = &region;
            row.at = ToTrack(region, site.pos, site.pos + site.width, site.forward ? '+' : '-');
            row.bedRow = BedRow(region, row.at, name, BedScore(site.frequency));
            rows.push_back(std::move(row));
        }
    }
    SortRows(&rows);
    return rows;
}

std::vector<TrackModule> ModulesInTrackOrder(const RunSummary& summary,
                                             const std::vector<SequenceRegion>& regions) {
    std::vector<TrackModule> rows;
    for (std::size_t m = 0; m < summary.modules.size(); ++m) {
        const SummaryModule& module = summary.modules[m];
        if (module.seq < 0 || module.seq >= static_cast<int>(regions.size())) continue;
        const SequenceRegion& region = regions[module.seq];
        TrackModule row;
        row.index = static_cast<int>(m);
        row.region = &region;
        // The end is clipped to the sequence length before conversion, so a module whose stored
        // end passes the last position ends at the sequence end.
        row.at = ToTrack(region, module.start, std::min<long long>(module.end, region.length), '.');
        row.bedRow = BedRow(region, row.at, ModuleId(row.index), BedScore(module.peakProbability));
        rows.push_back(std::move(row));
    }
    SortRows(&rows);
    return rows;
}
