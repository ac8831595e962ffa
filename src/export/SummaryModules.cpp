#include "export/SummaryModules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/ModuleCalling.h"

namespace {

// The site labels of [start, end) in the results file's form.
std::string SiteLabels(const std::vector<int>& labels, int start, int end) {
    std::string text;
    for (int q = start; q < end; ++q) {
        if (labels[q] == 0) continue;
        text +=
            (labels[q] > 0 ? "+" : "") + std::to_string(labels[q]) + "(" + std::to_string(q) + ")";
    }
    return text;
}

}  // namespace

void FillSummaryModules(RunSummary* summary) {
    RunSummary& r = *summary;
    r.modules.clear();
    for (SummaryMotif& motif : r.motifs) {
        for (SummarySite& site : motif.sites) site.module = -1;
    }
    const int recorded = r.iterations - r.burnIn;
    if (r.independent || recorded <= 0) return;
    const int seqCount = static_cast<int>(r.sequences.size());

    // Site starts per sequence, as the results file labels them: a later
    // motif, or a later site, overwrites an earlier label at the same start.
    std::vector<std::vector<int>> labels(seqCount);
    for (int s = 0; s < seqCount && s < static_cast<int>(r.moduleTally.size()); ++s)
        labels[s].assign(r.moduleTally[s].size(), 0);
    for (std::size_t k = 0; k < r.motifs.size(); ++k) {
        const SummaryMotif& motif = r.motifs[k];
        if (!motif.hasSites) continue;
        for (const SummarySite& site : motif.sites) {
            if (site.seq < 0 || site.seq >= seqCount) continue;
            std::vector<int>& row = labels[site.seq];
            if (site.pos >= 0 && site.pos < static_cast<int>(row.size()))
                row[site.pos] = site.forward ? motif.id : -motif.id;
        }
    }

    std::vector<int> firstModule(seqCount + 1, 0);  // modules of s: [first[s], first[s + 1])
    std::vector<ModuleRegion> regions;
    for (int s = 0; s < seqCount; ++s) {
        firstModule[s] = static_cast<int>(r.modules.size());
        if (s >= static_cast<int>(r.moduleTally.size())) continue;
        const std::vector<int>& tally = r.moduleTally[s];
        const int n = static_cast<int>(tally.size());
        if (n == 0) continue;
        CallModuleRegions(tally.data(), n, recorded, r.moduleLength / 5, labels[s].data(),
                          ModuleEnds::kExact, &regions);
        for (const ModuleRegion& region : regions) {
            SummaryModule module;
            module.seq = s;
            module.start = region.start;
            module.end = region.end;
            module.atSequenceEnd = region.atSequenceEnd;
            for (int p = region.start; p < region.end; ++p)
                module.peakProbability =
                    std::max(module.peakProbability, ModuleProbability(r, s, p));
            module.siteLabels = SiteLabels(labels[s], region.start, region.end);
            r.modules.push_back(module);
        }
    }
    firstModule[seqCount] = static_cast<int>(r.modules.size());

    for (SummaryMotif& motif : r.motifs) {
        if (!motif.hasSites) continue;
        for (SummarySite& site : motif.sites) {
            if (site.seq < 0 || site.seq >= seqCount) continue;
            const auto first = r.modules.begin() + firstModule[site.seq];
            const auto last = r.modules.begin() + firstModule[site.seq + 1];
            // The first module of the sequence that ends past the site's start.
            const auto at = std::upper_bound(
                first, last, site.pos,
                [](int pos, const SummaryModule& module) { return pos < module.end; });
            if (at != last && at->start <= site.pos)
                site.module = static_cast<int>(at - r.modules.begin());
        }
    }
}
