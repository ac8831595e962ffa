#include "app/SummaryRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/RunDriver.h"
#include "export/SummaryModules.h"

namespace {

double NowSeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The command line's words without the banner line and the final blank.
std::string CommandWords(const CString& cmdLine) {
    std::string text = cmdLine.CStr();
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos) text.erase(0, newline + 1);
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void FillMotif(const CGibbsDP& g, int k, int R, SummaryMotif* motif) {
    static const char kBases[] = "ACGT";
    motif->id = k + 1;
    motif->siteCount = g.state.siteTotals[k];
    motif->hasSites = g.state.siteTotals[k] > 2;
    motif->width = g.state.widths[k];
    if (!motif->hasSites) return;
    const SITEINFO* first = nullptr;
    for (int s = 0; s < g.inputs.seqCount && !first; ++s) {
        if (!g.state.bestSites[k][s].empty()) first = &g.state.bestSites[k][s].front();
    }
    const int width = first->site.GetLength();
    motif->width = width;
    const int n = motif->siteCount;
    for (int j = 0; j < width; ++j) {
        const int* row = g.state.countMat[k].data() + 4 * j;
        std::array<double, 4> freq{};
        int top = 0;
        for (int b = 0; b < 4; ++b) {
            freq[b] = static_cast<double>(row[b]) / n;
            if (row[b] > row[top]) top = b;
        }
        motif->frequencies.push_back(freq);
        motif->consensus += kBases[top];
    }
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        for (const SITEINFO& node : g.state.bestSites[k][s]) {
            SummarySite site;
            site.seq = s;
            site.pos = node.pos;
            site.width = node.site.GetLength();
            site.forward = node.strand == 1;
            site.frequency = R > 0 ? static_cast<double>(node.tally) / R : 0.0;
            site.letters = node.site.CStr();
            motif->sites.push_back(site);
        }
    }
}

}  // namespace

SummaryRecorder::SummaryRecorder(RunSummary* summary)
    : summary(summary), startSeconds(NowSeconds()) {}

void SummaryRecorder::AfterIteration(const SamplingRun& run, int t, double score) {
    const CGibbsDP& sampler = run.sampler;
    if (t <= sampler.settings.burnIn && t % 50 == 0) summary->widthMoveIterations.push_back(t);
    summary->logPosterior.push_back(score);
}

void SummaryRecorder::AfterResults(const SamplingRun& run) {
    const CGibbsDP& g = run.sampler;
    const RunWork& work = run.work;
    RunSummary& r = *summary;
    const int R = g.settings.maxIter - g.settings.burnIn;
    r.commandLine = CommandWords(run.setup.cmdLine);
    r.seed = run.setup.seed;
    r.motifCount = g.settings.motifCount;
    r.moduleLength = g.state.moduleLength;
    r.minWidth = g.settings.minWidth;
    r.maxWidth = g.settings.maxWidth;
    r.iterations = g.settings.maxIter;
    r.burnIn = g.settings.burnIn;
    r.threshold = g.settings.threshold;
    r.bothStrands = g.settings.bothStrands != 0;
    r.independent = g.settings.independent != 0;
    r.sampleParams = g.settings.sampleParams != 0;
    r.sampledLength = g.LengthSampled();
    r.modelOdds = g.settings.outputBF != 0;
    r.seqFile = run.setup.source.seqFile.CStr();
    r.totalLength = 0;
    r.sequences.clear();
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        r.sequences.push_back(
            SummarySequence{g.inputs.seqNames[s].CStr(), g.inputs.seqs[s].GetLength()});
        r.totalLength += g.inputs.seqs[s].GetLength();
    }
    for (int b = 0; b < 4; ++b) r.background[b] = g.inputs.bgProb[b];
    r.motifs.assign(g.settings.motifCount, SummaryMotif());
    for (int k = 0; k < g.settings.motifCount; ++k) FillMotif(g, k, R, &r.motifs[k]);

    r.moduleDivisor = R + 1;
    r.moduleTally.assign(g.inputs.seqCount, std::vector<int>());
    for (int s = 0; s < g.inputs.seqCount && R > 0; ++s) {
        r.moduleTally[s] = work.tallies.moduleTally[s];
    }
    FillSummaryModules(&r);
    r.logOdds = g.state.logOdds;
    r.bestLogPosterior = g.state.bestLogPost;
    r.wallSeconds = NowSeconds() - startSeconds;
}
