/*
 * Records a run for its summary: each iteration appends its score to the log-posterior trace and
 * notes some burn-in iterations, and once results exist every setting, sequence, background
 * frequency, motif, module tally and the elapsed time is copied into the RunSummary. The summary
 * pointer and the start time, taken at construction, are the only state kept between the two
 * calls.
 */
#include "app/SummaryRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/RunDriver.h"
#include "export/SummaryModules.h"

namespace {

// Steady-clock seconds from an unspecified epoch, so only the difference between two readings
// means anything.
double NowSeconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The command line's words without the banner line and the final blank.
std::string CommandWords(const CString& cmdLine) {
    // Drops everything up to and including the first newline, then one trailing space; "banner\n-i
    // x -K 2 " becomes "-i x -K 2".
    std::string text = cmdLine.CStr();
    const std::size_t newline = text.find('\n');
    if (newline != std::string::npos) text.erase(0, newline + 1);
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A field-for-field copy of a result motif and its sites into the summary's own types.
SummaryMotif MotifOf(const ResultMotif& m) {
    SummaryMotif motif;
    motif.id = m.id;
    motif.siteCount = m.siteCount;
    motif.hasSites = m.hasSites;
    motif.width = m.width;
    motif.frequencies = m.frequencies;
    motif.consensus = m.consensus;
    for (const ResultSite& s : m.sites) {
        SummarySite site;
        site.seq = s.seq;
        site.pos = s.pos;
        site.width = s.width;
        site.forward = s.forward;
        site.frequency = s.frequency;
        site.letters = s.letters;
        site.module = s.module;
        motif.sites.push_back(std::move(site));
    }
    return motif;
}

}  // namespace

SummaryRecorder::SummaryRecorder(RunSummary* summary)
    : summary(summary), startSeconds(NowSeconds()) {}

void SummaryRecorder::AfterIteration(const SamplingRun& run, int t, double score) {
    const CGibbsDP& sampler = run.sampler;
    // Notes t when it is at most burnIn and divisible by 50; with burnIn 120 and iterations
    // counted from 1 that gives 50 and 100.
    if (t <= sampler.settings.burnIn && t % 50 == 0) summary->widthMoveIterations.push_back(t);
    // One score per call, so the trace's length equals the number of iterations observed.
    summary->logPosterior.push_back(score);
}

void SummaryRecorder::AfterResults(const SamplingRun& run) {
    const CGibbsDP& g = run.sampler;
    const RunWork& work = run.work;
    RunSummary& r = *summary;
    // Iterations after burn-in; maxIter 1000 with burnIn 200 gives R = 800.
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
    // The total and the lists are reset first, so filling the same summary again does not add to
    // the old values.
    r.totalLength = 0;
    r.sequences.clear();
    for (int s = 0; s < g.inputs.seqCount; ++s) {
        r.sequences.push_back(
            SummarySequence{g.inputs.seqNames[s].CStr(), g.inputs.seqs[s].GetLength()});
        r.totalLength += g.inputs.seqs[s].GetLength();
    }
    for (int b = 0; b < 4; ++b) r.background[b] = g.inputs.bgProb[b];
    r.motifs.clear();
    for (const ResultMotif& motif : run.result.motifs) r.motifs.push_back(MotifOf(motif));

    // R + 1, so 800 sampled iterations give a divisor of 801.
    r.moduleDivisor = R + 1;
    r.moduleTally.assign(g.inputs.seqCount, std::vector<int>());
    // With no iteration after burn-in, every sequence keeps an empty tally.
    for (int s = 0; s < g.inputs.seqCount && R > 0; ++s) {
        r.moduleTally[s] = work.tallies.moduleTally[s];
    }
    FillSummaryModules(run.result, &r);
    r.logOdds = run.result.logOdds;
    r.bestLogPosterior = g.state.bestLogPost;
    // Counts from the constructor, so the time includes all the sampling and the results step.
    r.wallSeconds = NowSeconds() - startSeconds;
}
