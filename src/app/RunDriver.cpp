// The sampling run driver: set-up, the Gibbs iterations, the summary and the
// reports of one run, in their fixed order.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "model/GibbsDP.h"
#include "parallel/ThreadPool.h"
#include "sampler/SequenceSweep.h"

RunWork::RunWork() = default;

RunWork::~RunWork() {
    for (int* row : siteTally) delete[] row;
    for (int* row : moduleTally) delete[] row;
}

// OutputInfo: the progress line of iteration t.
void CGibbsDP::OutputInfo(int t) {
    std::printf("Finish runing iteration %d.\n", t);
}

// DataAugmentation: one complete sampling run.
// With a control, the run may continue a stored state and may stop after an
// iteration; a stopped run writes no results and returns false.
bool CGibbsDP::DataAugmentation(RunObserver* observer, RunControl* control) {
    RunWork work;
    SetUpRun(work);
    const int first = control ? control->Start(*this, work) : 1;
    for (int t = first; t <= maxIter; ++t) {
        RunIteration(t, work);
        if (observer) observer->AfterIteration(*this, t, work.lastScore);
        if (control && !control->Continue(*this, work, t)) return false;
    }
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
    std::fputs(cmdLine.CStr(), stdout);
    std::printf("\nInput %d sequences.\n", seqCount);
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
    if (t == 1 && readPWM) ReadInputPWM(work.motifProb);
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
    Output(outFile, work.moduleTally.data(), work.seqLengths.data());
    OutputModPr(work.moduleTally.data(), work.seqLengths.data(), D, outFile);
    if (observer) observer->AfterResults(*this, work);
    DeleteMD(work.siteTally.data(), work.widthTally.data(), work.moduleTally.data());
    for (const std::string& failure : failedFiles) {
        std::printf("Cannot write results file %s\n", failure.c_str());
    }
}
