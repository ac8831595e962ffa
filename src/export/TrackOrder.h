// The order of every track: the order genome tools expect, the one that
// `LC_ALL=C sort -k1,1 -k2,2n` gives. Rows sort by chromosome (its bytes),
// then by start (as a number), then by the rest of the row (its bytes, as
// sort's last-resort comparison does), so equal starts come in one fixed
// order. The site and module tracks (BED, table, GFF3) take their rows from
// here.
#pragma once

#include <string>
#include <vector>

#include "export/GenomeCoordinates.h"
#include "export/RunSummary.h"

// A site of a motif with final sites, where it lies, and its sites.bed row.
struct TrackSite {
    const SummaryMotif* motif = nullptr;
    const SummarySite* site = nullptr;
    const SequenceRegion* region = nullptr;  // of the site's sequence
    TrackInterval at;
    std::string bedRow;  // chrom, start, end, Motif_<id>, score, strand (no line feed)
};

// A module, where it lies, and its modules.bed row.
struct TrackModule {
    int index = 0;                           // in RunSummary::modules; its id is module_<index + 1>
    const SequenceRegion* region = nullptr;  // of the module's sequence
    TrackInterval at;
    std::string bedRow;  // chrom, start, end, module_<n>, score, "." (no line feed)
};

// Whether row a comes before row b: chromosome, then start, then the bytes of
// the whole row (the same chromosome and start begin both rows).
bool TrackRowBefore(const std::string& chromA, long long startA, const std::string& rowA,
                    const std::string& chromB, long long startB, const std::string& rowB);

// The final sites of the motifs in motifs.meme, in track order; rows that are
// equal in every byte keep motif order, then the motif's site order.
std::vector<TrackSite> SitesInTrackOrder(const RunSummary& summary,
                                         const std::vector<SequenceRegion>& regions);

// The modules in track order.
std::vector<TrackModule> ModulesInTrackOrder(const RunSummary& summary,
                                             const std::vector<SequenceRegion>& regions);

// The id of module index (0-based) in every file: module_<index + 1>.
std::string ModuleId(int index);

// The id of a motif in every file: Motif_<id>.
std::string MotifId(const SummaryMotif& motif);
