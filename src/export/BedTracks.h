// sites.bed and modules.bed: BED6 tracks of the final sites and the modules,
// in genome coordinates where the headers give them, in track order
// (TrackOrder.h).
#pragma once

#include <ostream>

#include "export/RunSummary.h"

// One row per final site of every motif in motifs.meme: chrom, start, end,
// Motif_<id>, round(1000 x printed frequency) capped at 1000, strand.
void WriteSitesBed(const RunSummary& summary, std::ostream& out);

// One row per module (SummaryModules.h): its region [start, end), module_<n>,
// round(1000 x peak module probability) capped at 1000, strand ".".
void WriteModulesBed(const RunSummary& summary, std::ostream& out);

// The BED score of a share in [0, 1].
int BedScore(double share);
