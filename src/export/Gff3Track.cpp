/*
 * Writes the GFF3 file: a version line, one span per chromosome from the sequence regions, then
 * the module and site features. The features are merged from the two track-ordered lists, so the
 * whole feature stream stays in track order. Gff3Escape percent-encodes column text. Both feature
 * writers turn the 0-based, end-exclusive track intervals into 1-based, end-inclusive ones by
 * adding 1 to the start only.
 */
#include "export/Gff3Track.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "export/GenomeCoordinates.h"
#include "export/TrackOrder.h"

namespace {

// The "##sequence-region" lines: the span of every chromosome, 1-based.
void WriteSequenceRegions(const std::vector<SequenceRegion>& regions, std::ostream& out) {
    std::map<std::string, std::pair<long long, long long>> spans;  // ordered by bytes
    for (const SequenceRegion& region : regions) {
        // Empty sequences add no span. Otherwise first and last are 1-based and inclusive: start
        // 100 with length 50 gives 101 to 150.
        if (region.length <= 0) continue;
        const long long first = region.start + 1, last = region.start + region.length;
        auto at = spans.find(region.chrom);
        // Several regions on one chromosome widen a single span to their outermost bases.
        if (at == spans.end()) {
            spans.emplace(region.chrom, std::make_pair(first, last));
        } else {
            at->second.first = std::min(at->second.first, first);
            at->second.second = std::max(at->second.second, last);
        }
    }
    for (const auto& span : spans) {
        out << "##sequence-region " << Gff3Escape(span.first, false) << ' ' << span.second.first
            << ' ' << span.second.second << '\n';
    }
}

}  // namespace

std::string Gff3Escape(const std::string& text, bool attribute) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes below 0x20 include tab and newline, so separators inside a name cannot break a
        // row. The four attribute separators are encoded only when attribute is set.
        const bool reserved = u < 0x20 || u == 0x7f || c == '%' ||
                              (attribute && (c == ';' || c == '=' || c == '&' || c == ','));
        if (!reserved) {
            out += c;
            continue;
        }
        char code[4];
        // '%' followed by two upper-case hex digits; a tab (0x09) becomes %09, which together with
        // the terminator fits the 4-byte buffer.
        std::snprintf(code, sizeof code, "%%%02X", u);
        out += code;
    }
    return out;
}

void WriteSitesGff3(const RunSummary& summary, std::ostream& out) {
    const std::vector<SequenceRegion> regions = SequenceRegions(summary);
    out << "##gff-version 3\n";
    WriteSequenceRegions(regions, out);

    const std::vector<TrackModule> modules = ModulesInTrackOrder(summary, regions);
    const std::vector<TrackSite> sites = SitesInTrackOrder(summary, regions);
    // One buffer serves both lambdas, and each fills it before using it.
    char score[32];
    auto writeModule = [&](const TrackModule& row) {
        const std::string id = ModuleId(row.index);
        std::snprintf(score, sizeof score, "%.3f", summary.modules[row.index].peakProbability);
        out << Gff3Escape(row.region->chrom, false) << "\tTessalune\tCRM\t" << row.at.start + 1
            << '\t' << row.at.end << '\t' << score << "\t.\t.\tID=" << id << ";Name=" << id << '\n';
    };
    auto writeSite = [&](const TrackSite& row) {
        const std::string name = MotifId(*row.motif);
        std::snprintf(score, sizeof score, "%.3f", row.site->frequency);
        out << Gff3Escape(row.region->chrom, false) << "\tTessalune\tTF_binding_site\t"
            << row.at.start + 1 << '\t' << row.at.end << '\t' << score << '\t' << row.at.strand
            << "\t.\tID=" << name << "_site_" << row.site - row.motif->sites.data() + 1
            << ";Name=" << name << ";frequency=" << score
            << ";sequence=" << Gff3Escape(row.site->letters, true);
        if (row.site->module >= 0) out << ";Parent=" << ModuleId(row.site->module);
        out << '\n';
    };
    // Both lists are in track order: merge them, a module first on equal starts.
    std::size_t m = 0, s = 0;
    while (m < modules.size() || s < sites.size()) {
        // The module goes next when no site is left, or when the current site does not sort before
        // it by chromosome and start; on equal starts the module therefore comes first.
        const bool moduleNext =
            s == sites.size() ||
            (m < modules.size() &&
             !TrackRowBefore(sites[s].region->chrom, sites[s].at.start, std::string(),
                             modules[m].region->chrom, modules[m].at.start, std::string()));
        if (moduleNext) {
            writeModule(modules[m++]);
        } else {
            writeSite(sites[s++]);
        }
    }
}
