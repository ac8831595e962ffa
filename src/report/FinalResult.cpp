/*
 * Builds the FinalResult of a finished run from the sampler's best sites and the per-position
 * module tallies. SummariseRun summarises each motif into counts, frequencies, consensus and site
 * records first, because CallModules reads those motifs. CallModules labels each sequence's site
 * starts by motif id and strand, and calls CallModuleRegions once under each ModuleEnds rule. It
 * then links every site to the exact module its start lies in.
 */
#include "report/FinalResult.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "model/GibbsDP.h"
#include "report/ModuleCalling.h"

namespace {

// snprintf writes at most 47 characters and the terminator into the buffer; the format takes the
// label first, then the position.
void AppendLabel(std::string& text, const char* format, int label, int pos) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, label, pos);
    text += buffer;
}

// The width comes from the first site found, scanning sequences in order. With no site at all, the
// motif keeps the sampler's width and a siteCount of 0. CalWeightMat fills the count rows and
// returns the site count, which must exceed two for hasSites.
ResultMotif SummariseMotif(const CGibbsDP& g, int k, int R) {
    const SamplerState& state = g.state;
    ResultMotif motif;
    motif.id = k + 1;
    motif.width = state.widths[k];
    const SITEINFO* first = nullptr;
    for (int s = 0; s < g.inputs.seqCount && !first; ++s) {
        if (!state.bestSites[k][s].empty()) first = &state.bestSites[k][s].front();
    }
    if (!first) return motif;
    const int width = first->site.GetLength();
    std::vector<int> counts(4 * width, 0);
    motif.siteCount = g.CalWeightMat(state.bestSites[k], counts.data(), width);
    motif.hasSites = motif.siteCount > 2;
    if (!motif.hasSites) return motif;
    motif.width = width;
    motif.counts = std::move(counts);
    static const char kBases[] = "ACGT";
    // Each count is divided by the site count n, so with 4 sites and counts 3,1,0,0 the row is
    // 0.75, 0.25, 0, 0. The strict > keeps the first of equal counts as consensus, so 2,2,0,0
    // gives A.
    const int n = motif.siteCount;
    for (int j = 0; j < width; ++j) {
        const int* row = motif.counts.data() + 4 * j;
        std::array<double, 4> freq{};
        int top = 0;
        for (int b = 0; b < 4; ++b) {
            freq[b] = static_cast<double>(row[b]) / n;
            if (row[b] > row[top]) top = b;
        }
        motif.frequencies.push_back(freq);
        motif.consensus += kBases[top];
    }
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        for (const SITEINFO& node : state.bestSites[k][s]) {
            ResultSite site;
            site.seq = s;
            site.pos = node.pos;
            site.width = node.site.GetLength();
            site.forward = node.strand == 1;
            site.tally = node.tally;
            // With a tally of 45 over R = 90 the frequency is 0.5; R <= 0 gives 0 instead of
            // dividing by it.
            site.frequency = R > 0 ? static_cast<double>(node.tally) / R : 0.0;
            site.letters = node.site.CStr();
            motif.sites.push_back(std::move(site));
        }
    }
    return motif;
}

// The site labels of positions first .. last in the module lines' form.
std::string SiteLabels(const std::vector<int>& labels, int first, int last) {
    std::string text;
    for (int q = first; q <= last; ++q) {
        // A negative label prints its own minus sign, so -3 at 50 becomes -3(50) and 1 at 31
        // becomes +1(31); zero labels add nothing.
        if (labels[q] > 0) AppendLabel(text, "+%d(%d)", labels[q], q);
        if (labels[q] < 0) AppendLabel(text, "%d(%d)", labels[q], q);
    }
    return text;
}

}  // namespace

FinalResult SummariseRun(const CGibbsDP& g, const Tallies& tallies) {
    FinalResult result;
    // recorded is zero or negative when burnIn reaches maxIter; CallModules then leaves both
    // module lists empty.
    result.recorded = g.settings.maxIter - g.settings.burnIn;
    for (int k = 0; k < g.settings.motifCount; ++k)
        result.motifs.push_back(SummariseMotif(g, k, result.recorded));
    CallModules(tallies.moduleTally, g.state.moduleLength, g.settings.independent != 0, &result);
    result.logOdds = g.state.logOdds;
    return result;
}

void CallModules(const std::vector<std::vector<int>>& moduleTally, int moduleLength,
                 bool independent, FinalResult* result) {
    const int R = result->recorded;
    result->moduleLines.clear();
    result->modules.clear();
    for (ResultMotif& motif : result->motifs) {
        // Every site starts unlinked, so a site outside all exact modules, or one in a run without
        // module calls, keeps -1.
        for (ResultSite& site : motif.sites) site.module = -1;
    }
    if (R <= 0 || independent) return;
    const int seqCount = static_cast<int>(moduleTally.size());
    // The labelled site starts of each sequence (position, +-id), in the
    // order of the motifs and their lists; labels holds one sequence's at a
    // time, where a later motif, or a later site, overwrites an earlier label
    // at the same start.
    std::vector<std::vector<std::pair<int, int>>> starts(seqCount);
    for (const ResultMotif& motif : result->motifs) {
        if (!motif.hasSites) continue;
        for (const ResultSite& site : motif.sites) {
            // Sites whose sequence has no tally row are skipped here and again when linking.
            if (site.seq < 0 || site.seq >= seqCount) continue;
            starts[site.seq].emplace_back(site.pos, site.forward ? motif.id : -motif.id);
        }
    }
    std::vector<int> labels;
    std::vector<int> firstModule(seqCount + 1, 0);  // modules of s: [first[s], first[s + 1])
    std::vector<ModuleRegion> regions;
    for (int s = 0; s < seqCount; ++s) {
        firstModule[s] = static_cast<int>(result->modules.size());
        const std::vector<int>& tally = moduleTally[s];
        const int n = static_cast<int>(tally.size());
        labels.assign(n, 0);
        for (const auto& [pos, label] : starts[s]) {
            // Starts outside 0 .. n-1 of this sequence's tally are dropped.
            if (pos >= 0 && pos < n) labels[pos] = label;
        }
        // The minimum length is L / 5 in integer division, so L = 23 gives 4 positions. Each call
        // clears regions, so the vector is reused across both calls and all sequences.
        CallModuleRegions(tally.data(), n, R, moduleLength / 5, labels.data(),
                          ModuleEnds::kResultsFile, &regions);
        for (const ModuleRegion& region : regions) {
            // A module line lists labels through its end position inclusive, so a site starting at
            // the first position below half is shown with it.
            result->moduleLines.push_back(ModuleLine{s, region.start, region.end,
                                                     SiteLabels(labels, region.start, region.end)});
        }
        CallModuleRegions(tally.data(), n, R, moduleLength / 5, labels.data(), ModuleEnds::kExact,
                          &regions);
        for (const ModuleRegion& region : regions) {
            ResultModule module;
            module.seq = s;
            module.start = region.start;
            module.end = region.end;
            module.atSequenceEnd = region.atSequenceEnd;
            // peakTally starts at 0, so it ends as the highest tally in [start, end).
            for (int p = region.start; p < region.end; ++p)
                module.peakTally = std::max(module.peakTally, tally[p]);
            // Exact modules list only the starts inside [start, end).
            module.siteLabels = SiteLabels(labels, region.start, region.end - 1);
            result->modules.push_back(std::move(module));
        }
    }
    // This closing offset lets firstModule[s + 1] bound the modules of the last sequence too.
    firstModule[seqCount] = static_cast<int>(result->modules.size());
    for (ResultMotif& motif : result->motifs) {
        if (!motif.hasSites) continue;
        for (ResultSite& site : motif.sites) {
            if (site.seq < 0 || site.seq >= seqCount) continue;
            // One sequence's modules come in rising position and do not overlap, so their ends
            // also rise and the binary search is valid.
            const auto first = result->modules.begin() + firstModule[site.seq];
            const auto last = result->modules.begin() + firstModule[site.seq + 1];
            // The first module of the sequence that ends past the site's start.
            const auto at = std::upper_bound(
                first, last, site.pos,
                [](int pos, const ResultModule& module) { return pos < module.end; });
            // With modules [10,20) and [30,40), a start at 35 finds [30,40) and links to it. A
            // start at 25 also finds [30,40), but lies before its start, so it stays -1.
            if (at != last && at->start <= site.pos)
                site.module = static_cast<int>(at - result->modules.begin());
        }
    }
}
