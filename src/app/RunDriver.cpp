// The sampling run driver: set-up, the Gibbs iterations, the summary and the
// reports of one run, in their fixed order.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Messages.h"
#include "core/Random.h"
#include "mask/RepeatMask.h"
#include "model/GibbsDP.h"
#include "parallel/ThreadPool.h"
#include "sampler/SequenceSweep.h"
#include "start/EnrichedWords.h"

RunWork::RunWork() = default;

RunWork::~RunWork() {
    for (int* row : siteTally) delete[] row;
    for (int* row : moduleTally) delete[] row;
}

namespace {

// The enriched-word start of a run: the matrices that replace those of the
// first iteration, one line per motif on standard error.
std::vector<std::vector<double>> WordStartMatrices(const CGibbsDP& sampler) {
    // Letters no site may cover (N, and soft-masked ones with --soft-mask)
    // are given as N, so no counted word holds one.
    std::vector<std::string> sequences(sampler.seqCount);
    for (int s = 0; s < sampler.seqCount; ++s) {
        sequences[s] = sampler.seqs[s].CStr();
        const std::vector<int>& lastN = sampler.seqCodes[s].lastN;
        for (std::size_t j = 0; j < sequences[s].size() && j < lastN.size(); ++j) {
            if (lastN[j] == static_cast<int>(j)) sequences[s][j] = 'N';
        }
    }
    start::WordStartSettings settings;
    settings.motifCount = sampler.motifCount;
    settings.width = std::min(sampler.minWidth, sampler.maxWidth);
    settings.bothStrands = sampler.bothStrands != 0;
    start::WordStart found = start::FindWordStart(sequences, settings);
    for (int k = 0; k < sampler.motifCount; ++k) {
        if (k < static_cast<int>(found.words.size())) {
            const start::EnrichedWord& w = found.words[k];
            msg::Note("Word start: motif %d from %s (in %lld sequences, %.1f expected)\n", k + 1,
                      w.word.c_str(), w.observed, w.expected);
        } else {
            msg::Note("Word start: motif %d keeps its random start (no further enriched word)\n",
                      k + 1);
        }
    }
    return std::move(found.matrices);
}

// The repeat mask of every sequence, for the motif windows.
void MaskRepeatsForSites(CGibbsDP& sampler) {
    std::vector<std::vector<std::uint8_t>> masks(sampler.seqCount);
    for (int s = 0; s < sampler.seqCount; ++s) {
        masks[s] = mask::RepeatedWordMask(sampler.seqs[s].CStr(), sampler.bothStrands != 0);
    }
    sampler.MaskSiteWindows(masks);
}

}  // namespace

// OutputInfo: the progress line of iteration t.
void CGibbsDP::OutputInfo(int t) {
    msg::Info("Finish runing iteration %d.\n", t);
}

// DataAugmentation: one complete sampling run.
// With a control, the run may continue a stored state and may stop after an
// iteration; a stopped run writes no results and returns false. The control
// hears of the end of the iterations before the results are written.
bool CGibbsDP::DataAugmentation(RunObserver* observer, RunControl* control) {
    RunWork work;
    SetUpRun(work);
    const int first = control ? control->Start(*this, work) : 1;
    if (first < 1) return false;
    for (int t = first; t <= maxIter; ++t) {
        RunIteration(t, work);
        if (observer) observer->AfterIteration(*this, t, work.lastScore);
        if (control && !control->Continue(*this, work, t)) return false;
    }
    if (control) control->BeforeResults(*this, work);
    FinishRun(work, observer);
    return true;
}

// SetUpRun: seeds the generator, reads the sequences and the optional input
// files, builds the background, writes the echoed command line and the
// sequence count, places the first sample and sizes the run's work data.
void CGibbsDP::SetUpRun(RunWork& work) {
    rng::Seed(seed);
    Initialize();
    BuildBackground();
    if (readPWM) LoadInputPWM();
    if (options.wordStart) inputPWM = WordStartMatrices(*this);
    if (options.maskRepeats) MaskRepeatsForSites(*this);
    msg::InfoText(cmdLine.CStr());
    msg::Info("\nInput %d sequences.\n", seqCount);
    RandPickSite();

    const int K = motifCount;
    work.mixWeights.assign(K + 1, 0.0);
    work.motifProb = MotifMatrices(K);
    for (int k = 0; k < K; ++k) work.motifProb.Resize(k, widths[k]);

    work.seqLengths.resize(seqCount);
    long long lengthSum = 0;
    for (int s = 0; s < seqCount; ++s) {
        const int n = seqs[s].GetLength();
        work.seqLengths[s] = n;
        lengthSum += n;
    }
    work.meanLength = static_cast<int>(lengthSum / seqCount);
    SetUpTallies(work);
    if (options.localBgWindow > 0) BuildLocalBackground(options.localBgWindow);
    if (options.sequenceBackground) BuildSequenceBackground();
    const int threads = options.threads > 0 ? options.threads : ThreadPool::AvailableCores();
    work.sweep = std::make_unique<SequenceSweep>(threads, *this);
    EnsureWorkArrays(0);
}

// SetUpTallies: the three tally stores of the run, made and zeroed.
void CGibbsDP::SetUpTallies(RunWork& work) {
    work.siteTally.assign(seqCount, nullptr);
    work.moduleTally.assign(seqCount, nullptr);
    work.widthTally.assign(static_cast<std::size_t>(motifCount) * kWidthBins, 0);
    SetZerosMD(work.siteTally.data(), work.widthTally.data(), work.moduleTally.data());
}

// RunIteration: iteration t (1-based) of the Gibbs sampler.
void CGibbsDP::RunIteration(int t, RunWork& work) {
    const int K = motifCount;
    double* mixWeights = work.mixWeights.data();
    if (t <= burnIn && t % 50 == 0) {
        for (int k = 0; k < K; ++k) UpdateWidth(k);
        for (int k = 0; k < K; ++k) PhaseShift(k);
        for (int k = 0; k < K; ++k) work.motifProb.Resize(k, widths[k]);
    }
    if (sampleParams) {
        SampleParameters(&work.moduleStartProb, mixWeights, work.motifProb.data());
    } else {
        UpdateParameters(&work.moduleStartProb, mixWeights, work.motifProb.data());
    }
    if (t == 1 && (readPWM || options.wordStart)) ReadInputPWM(work.motifProb);
    if (options.siteCost > 0.0) ApplySiteCost(mixWeights);
    work.lengthMove = -1;
    const bool lengthMoves = t >= burnIn + 2 && fixModuleLength == 0;
    if (lengthMoves) {
        work.lengthMove = rng::Next() % 4;
        if (moduleLength <= 80 && work.lengthMove >= 2) work.lengthMove = -1;
        if (moduleLength >= std::min(500, work.meanLength) && work.lengthMove <= 1)
            work.lengthMove = -1;
    }

    // Module sampling, the length move and site sampling; the per-sequence
    // recursions run on the sweep's threads, every draw here in order.
    work.sweep->SetParameters(*this, work.moduleStartProb, mixWeights, work.motifProb.data());
    work.sweep->SampleModules(*this, &work.lengthMove);
    if (lengthMoves && work.lengthMove >= 0) UpdateModuleLength(work.lengthMove);
    work.sweep->SampleSites(*this);
    const double score = CalLogPostPrSample();
    work.lastScore = score;
    if (score > bestLogPost) {
        CopySample(curSites, bestSites);
        bestLogPost = score;
    }
    if (t > burnIn)
        RecordMD(work.siteTally.data(), work.widthTally.data(), work.moduleTally.data());
    if (t % kProgressLineEvery == 0) OutputInfo(t);
}

// FinishRun: the summary and report stages after the last iteration.
void CGibbsDP::FinishRun(RunWork& work, RunObserver* observer) {
    const int D = maxIter - burnIn + 1;
    SumNeighborMD(work.siteTally.data());
    InferModule(work.moduleTally.data(), work.seqLengths.data());
    FindOptimum(work.siteTally.data(), work.widthTally.data(), D);
    AlignSites();
    if (outputBF) {
        ISforBF(&work.moduleStartProb, work.mixWeights.data(), work.motifProb,
                work.seqLengths.data(), nullptr, work.sweep.get());
    }
    WriteResults(outFile, work.moduleTally.data(), work.seqLengths.data(), D);
    if (observer) observer->AfterResults(*this, work);
    DeleteMD(work.siteTally.data(), work.widthTally.data(), work.moduleTally.data());
    for (const std::string& failure : failedFiles) {
        msg::ErrorLine("Cannot write results file %s", failure.c_str());
    }
}
