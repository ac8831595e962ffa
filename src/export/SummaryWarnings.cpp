/*
 * Builds the one-line warnings for standard error: one naming every motif without enough final
 * sites, and one counting headers whose genome coordinates do not fit their sequence.
 */
#include "export/SummaryWarnings.h"

#include "export/GenomeCoordinates.h"

namespace {

std::string Sites(int n) {
    return std::to_string(n) + (n == 1 ? " final site" : " final sites");
}

}  // namespace

std::vector<std::string> StandardFileWarnings(const RunSummary& summary) {
    std::vector<std::string> warnings;
    std::string leftOut;
    for (const SummaryMotif& motif : summary.motifs) {
        if (motif.hasSites) continue;
        // Names are joined with commas, e.g. "Motif_2 (1 final site), Motif_5 (0 final sites)".
        leftOut += std::string(leftOut.empty() ? "" : ", ") + "Motif_" + std::to_string(motif.id) +
                   " (" + Sites(motif.siteCount) + ")";
    }
    if (!leftOut.empty()) {
        warnings.push_back(
            "left out of motifs.meme and the site files (a motif needs 3 "
            "final sites): " +
            leftOut);
    }

    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    int unfit = 0;
    const SequenceRegion* first = nullptr;
    // Counts every unfit region but keeps only the first as the example, so one warning line
    // covers them all.
    for (const SequenceRegion& region : regions) {
        if (!region.unfit) continue;
        if (!first) first = &region;
        ++unfit;
    }
    if (first) {
        std::string example = first->name;
        // A positive stated length is the span the header's range claims, printed beside the
        // sequence's real length; zero or less is reported as no range.
        if (first->statedLength > 0) {
            example += " spans " + std::to_string(first->statedLength) + " bp, its sequence " +
                       std::to_string(first->length);
        } else {
            example += " is no range";
        }
        warnings.push_back(std::to_string(unfit) + " of " + std::to_string(regions.size()) +
                           " headers look like genome coordinates but do not fit their sequence "
                           "(first: " +
                           example + "); their tracks use positions in the sequence");
    }
    return warnings;
}
