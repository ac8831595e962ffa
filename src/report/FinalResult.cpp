#include "report/FinalResult.h"

#include <cstdarg>
#include <cstdio>

#include "model/GibbsDP.h"
#include "report/ModuleCalling.h"

namespace {

void AppendLabel(std::string& text, const char* format, int label, int pos) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, label, pos);
    text += buffer;
}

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
            site.frequency = R > 0 ? static_cast<double>(node.tally) / R : 0.0;
            site.letters = node.site.CStr();
            motif.sites.push_back(std::move(site));
        }
    }
    return motif;
}

void CollectModuleLines(const CGibbsDP& g, const Tallies& tallies, FinalResult* result) {
    const int K = g.settings.motifCount;
    const int R = result->recorded;
    std::vector<int> labels;
    std::vector<ModuleRegion> regions;
    for (int s = 0; s < g.inputs.seqCount && R > 0 && !g.settings.independent; ++s) {
        const int n = g.inputs.seqLengths[s];
        labels.assign(n, 0);
        for (int k = 0; k < K; ++k) {
            if (!result->motifs[k].hasSites) continue;
            for (const SITEINFO& site : g.state.bestSites[k][s]) {
                if (site.pos >= 0 && site.pos < n)
                    labels[site.pos] = site.strand == 1 ? k + 1 : -(k + 1);
            }
        }
        CallModuleRegions(tallies.moduleTally[s].data(), n, R, g.state.moduleLength / 5,
                          labels.data(), ModuleEnds::kResultsFile, &regions);
        for (const ModuleRegion& region : regions) {
            std::string siteLabels;
            for (int q = region.start; q <= region.end; ++q) {
                if (labels[q] > 0) AppendLabel(siteLabels, "+%d(%d)", labels[q], q);
                if (labels[q] < 0) AppendLabel(siteLabels, "%d(%d)", labels[q], q);
            }
            result->moduleLines.push_back(ModuleLine{s, region.start, region.end, siteLabels});
        }
    }
}

}  // namespace

FinalResult SummariseRun(const CGibbsDP& g, const Tallies& tallies) {
    FinalResult result;
    result.recorded = g.settings.maxIter - g.settings.burnIn;
    for (int k = 0; k < g.settings.motifCount; ++k)
        result.motifs.push_back(SummariseMotif(g, k, result.recorded));
    CollectModuleLines(g, tallies, &result);
    result.logOdds = g.state.logOdds;
    return result;
}
