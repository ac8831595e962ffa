/*
 * Writes sites.tsv: a header line, then one row per site from SitesInTrackOrder, which pairs each
 * site with its sequence region and genome interval. TableField quotes any text column that could
 * break the tab-separated layout.
 */
#include "export/SitesTable.h"

#include <cstdio>

#include "export/GenomeCoordinates.h"
#include "export/TrackOrder.h"

std::string TableField(const std::string& text) {
    // Text with no double quote, tab, CR or LF goes out unchanged; otherwise it is wrapped in
    // quotes with each quote doubled, so a"b becomes "a""b".
    if (text.find_first_of("\"\t\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void WriteSitesTable(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    out << "motif_id\tsequence\tseq_start\tseq_end\tseq_strand\tchrom\tstart\tend\tstrand\t"
           "frequency\tletters\tmodule_id\n";
    char frequency[32];
    for (const TrackSite& row : SitesInTrackOrder(summary, regions)) {
        const SummarySite& site = *row.site;
        const SequenceRegion& region = *row.region;
        std::snprintf(frequency, sizeof frequency, "%.3f", site.frequency);
        out << MotifId(*row.motif) << '\t' << TableField(region.name) << '\t' << site.pos << '\t'
            << site.pos + site.width << '\t' << (site.forward ? '+' : '-') << '\t';
        if (region.genome) {
            out << TableField(region.chrom) << '\t' << row.at.start << '\t' << row.at.end << '\t'
                << row.at.strand << '\t';
        } else {
            // A region without genome coordinates still gets four empty columns, so every row has
            // the header's twelve fields.
            out << "\t\t\t\t";
        }
        out << frequency << '\t' << TableField(site.letters) << '\t'
            << (site.module >= 0 ? ModuleId(site.module) : std::string()) << '\n';
    }
}
