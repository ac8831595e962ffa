#include "app/RunDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Messages.h"
#include "core/Random.h"
#include "mask/RepeatMask.h"
#include "report/ResultsFiles.h"
#include "start/EnrichedWords.h"

namespace {

// The enriched-word start of a run: the matrices that replace those of the
// first iteration, one line per motif on standard error.
std::vector<std::vector<double>> WordStartMatrices(const ModelSettings& model,
                                                   const RunInputs& inputs) {
    // Letters no site may cover (N, and soft-masked ones with --soft-mask)
    // are given as N, so no counted word holds one.
    std::vector<std::string> sequences(inputs.seqCount);
    for (int s = 0; s < inputs.seqCount; ++s) {
        sequences[s] = inputs.seqs[s].CStr();
        const std::vector<int>& lastN = inputs.seqCodes[s].lastN;
        for (std::size_t j = 0; j < sequences[s].size() && j < lastN.size(); ++j) {
            if (lastN[j] == static_cast<int>(j)) sequences[s][j] = 'N';
        }
    }
    start::WordStartSettings settings;
    settings.motifCount = model.motifCount;
    settings.width = std::min(model.minWidth, model.maxWidth);
    settings.bothStrands = model.bothStrands != 0;
    settings.logs = &RunLogFunctions(model);
    start::WordStart found = start::FindWordStart(sequences, settings);
    for (int k = 0; k < model.motifCount; ++k) {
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
void MaskRepeatsForSites(const ModelSettings& model, RunInputs* inputs) {
    std::vector<std::vector<std::uint8_t>> masks(inputs->seqCount);
    for (int s = 0; s < inputs->seqCount; ++s) {
        masks[s] = mask::RepeatedWordMask(inputs->seqs[s].CStr(), model.bothStrands != 0);
    }
    MaskSiteWindows(masks, inputs);
}

}  // namespace

SamplingRun::SamplingRun(const ModelSettings& settings, RunSetup setup)
    : settings(settings), setup(std::move(setup)) {}

void SamplingRun::OutputInfo(int t) {
    msg::Info("Finish runing iteration %d.\n", t);
}

void PrintSetupError(const SetupError& error) {
    msg::ErrorLine("%s", error.line.c_str());
    if (!error.detail.empty()) std::fprintf(stderr, "%s\n", error.detail.c_str());
}

RunEnd SamplingRun::DataAugmentation(RunObserver* observer, RunControl* control) {
    if (!SetUpRun()) return RunEnd::kSetupFailed;
    const int first = control ? control->Start(*this) : 1;
    if (first < 1) return RunEnd::kStopped;
    for (int t = first; t <= settings.maxIter; ++t) {
        RunIteration(t);
        if (observer) observer->AfterIteration(*this, t, work.lastScore);
        if (control && !control->Continue(*this, t)) return RunEnd::kStopped;
    }
    if (control) control->BeforeResults(*this);
    FinishRun(observer);
    return RunEnd::kFinished;
}

// SetUpRun: seeds the generator, reads the sequences and the optional input
// files, builds the background, writes the echoed command line and the
// sequence count, places the first sample and sizes the run's work data.
// The first sample is scored against the first-order background of the
// whole input; a local or per-sequence background is built after it, and
// the -b file's rows are taken last. False, with setupError, when an input
// cannot be used.
bool SamplingRun::SetUpRun() {
    rng::Seed(setup.seed);
    if (!ReadInputSeq(settings, setup.source, &inputs, &setupError)) return false;
    if (!CheckRunFits(settings, setup.source, inputs, &setupError)) return false;
    BuildSequenceCodes(settings, &inputs);
    sampler.Initialize();
    BuildBackground(&inputs, sampler.Logs());
    if (settings.start.kind == StartKind::kMatrixFile &&
        !LoadInputPWM(settings, &inputs, &setupError))
        return false;
    if (settings.start.kind == StartKind::kWordStart)
        inputs.inputPWM = WordStartMatrices(settings, inputs);
    if (settings.maskRepeats) MaskRepeatsForSites(settings, &inputs);
    msg::InfoText(setup.cmdLine.CStr());
    msg::Info("\nInput %d sequences.\n", inputs.seqCount);
    sampler.RandPickSite();

    const int K = settings.motifCount;
    work.mixWeights.assign(K + 1, 0.0);
    work.motifProb = MotifMatrices(K);
    for (int k = 0; k < K; ++k) work.motifProb.Resize(k, sampler.state.widths[k]);
    sampler.SetZerosMD(work.tallies);
    if (settings.background.kind == BackgroundKind::kLocal)
        BuildLocalBackground(settings.background.window, &inputs, sampler.Logs());
    if (settings.background.kind == BackgroundKind::kSequence)
        BuildSequenceBackground(&inputs, sampler.Logs());
    if (settings.background.kind == BackgroundKind::kFile &&
        !LoadBackgroundFile(settings, &inputs, &setupError))
        return false;
    sweep = std::make_unique<SequenceSweep>(setup.source.threads, sampler);
    return true;
}

// RunIteration: iteration t (1-based) of the Gibbs sampler.
void SamplingRun::RunIteration(int t) {
    CGibbsDP& g = sampler;
    SamplerState& state = g.state;
    const int K = settings.motifCount;
    double* mixWeights = work.mixWeights.data();
    if (t <= settings.burnIn && t % 50 == 0) {
        for (int k = 0; k < K; ++k) g.UpdateWidth(k);
        for (int k = 0; k < K; ++k) g.PhaseShift(k);
        for (int k = 0; k < K; ++k) work.motifProb.Resize(k, state.widths[k]);
    }
    if (settings.sampleParams) {
        g.SampleParameters(&work.moduleStartProb, mixWeights, work.motifProb.data());
    } else {
        g.UpdateParameters(&work.moduleStartProb, mixWeights, work.motifProb.data());
    }
    if (t == 1 && settings.start.kind != StartKind::kRandom) g.ReadInputPWM(work.motifProb);
    if (settings.siteCost > 0.0) g.ApplySiteCost(mixWeights);
    work.lengthMove = -1;
    const bool lengthMoves = t >= settings.burnIn + 2 && g.LengthSampled();
    if (lengthMoves) {
        work.lengthMove = rng::Next() % 4;
        if (state.moduleLength <= 80 && work.lengthMove >= 2) work.lengthMove = -1;
        if (state.moduleLength >= std::min(500, inputs.meanLength) && work.lengthMove <= 1)
            work.lengthMove = -1;
    }

    // Module sampling, the length move and site sampling; the per-sequence
    // recursions run on the sweep's threads, every draw here in order.
    sweep->SetParameters(g, work.moduleStartProb, mixWeights, work.motifProb.data());
    sweep->SampleModules(g, &work.lengthMove);
    if (lengthMoves && work.lengthMove >= 0) g.UpdateModuleLength(work.lengthMove);
    sweep->SampleSites(g);
    const double score = g.CalLogPostPrSample();
    work.lastScore = score;
    if (score > state.bestLogPost) {
        g.CopySample(state.curSites, state.bestSites);
        state.bestLogPost = score;
    }
    if (t > settings.burnIn) g.RecordMD(work.tallies);
    if (t % CGibbsDP::kProgressLineEvery == 0) OutputInfo(t);
}

// FinishRun: the summary and report stages after the last iteration.
void SamplingRun::FinishRun(RunObserver* observer) {
    CGibbsDP& g = sampler;
    const int D = settings.maxIter - settings.burnIn + 1;
    g.SumNeighborMD(work.tallies);
    g.InferModule(work.tallies);
    g.FindOptimum(work.tallies, D);
    g.AlignSites();
    if (settings.outputBF) {
        g.ISforBF(&work.moduleStartProb, work.mixWeights.data(), work.motifProb,
                  [&](double x, double* mixWeights, double** motifProb) {
                      sweep->SetParameters(g, x, mixWeights, motifProb);
                      return sweep->LogLikelihood(g);
                  });
    }
    result = SummariseRun(g, work.tallies);
    WriteResults(setup.outFile, setup.cmdLine, settings, inputs, result, work.tallies, D,
                 &failedFiles);
    if (observer) observer->AfterResults(*this);
    g.DeleteMD(work.tallies);
    for (const std::string& failure : failedFiles) {
        msg::ErrorLine("Cannot write results file %s", failure.c_str());
    }
}
