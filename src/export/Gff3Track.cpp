#include "export/Gff3Track.h"

#include <cstdio>

#include "export/GenomeCoordinates.h"

std::string Gff3Escape(const std::string& text, bool attribute) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool reserved = u < 0x20 || u == 0x7f || c == '%' ||
                              (attribute && (c == ';' || c == '=' || c == '&' || c == ','));
        if (!reserved) {
            out += c;
            continue;
        }
        char code[4];
        std::snprintf(code, sizeof code, "%%%02X", u);
        out += code;
    }
    return out;
}

void WriteSitesGff3(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    out << "##gff-version 3\n";
    char frequency[32];
    for (const SummaryMotif& motif : summary.motifs) {
        if (!motif.hasSites) continue;
        const std::string name = "Motif_" + std::to_string(motif.id);
        int n = 0;
        for (const SummarySite& site : motif.sites) {
            const SequenceRegion& region = regions[site.seq];
            const TrackInterval at =
                ToTrack(region, site.pos, site.pos + site.width, site.forward ? '+' : '-');
            std::snprintf(frequency, sizeof frequency, "%.3f", site.frequency);
            out << Gff3Escape(region.chrom, false) << "\tTessalune\tTF_binding_site\t"
                << at.start + 1 << '\t' << at.end << '\t' << frequency << '\t' << at.strand
                << "\t.\tID=" << name << "_site_" << ++n << ";Name=" << name
                << ";frequency=" << frequency << ";sequence=" << Gff3Escape(site.letters, true)
                << '\n';
        }
    }
}
