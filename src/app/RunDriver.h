// One sampling run: its inputs, the sampler and the work data, and the
// driver that orders set-up, the Gibbs iterations, the summary and the
// reports in their fixed order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/RunControl.h"
#include "app/RunObserver.h"
#include "core/CString.h"
#include "model/GibbsDP.h"
#include "model/InputFiles.h"
#include "model/RunInputs.h"
#include "model/RunWork.h"
#include "report/FinalResult.h"
#include "sampler/SequenceSweep.h"

// What a run needs beyond its model settings.
struct RunSetup {
    InputSource source;  // the sequences, the threads, the memory cap
    CString outFile;     // the results file
    CString cmdLine;     // the echoed command line
    unsigned int seed = 0;
};

// How DataAugmentation ended.
enum class RunEnd {
    kFinished,     // the results are written (or were attempted: see failedFiles)
    kStopped,      // the control stopped it; no results
    kSetupFailed,  // an input could not be used: setupError says why; nothing written
};

// The lines of a set-up error, as the tool has always printed them: the
// error line, then its detail on standard error.
void PrintSetupError(const SetupError& error);

class SamplingRun {
  public:
    // A run of these settings, which must outlive it.
    SamplingRun(const ModelSettings& settings, RunSetup setup);
    SamplingRun(const SamplingRun&) = delete;
    SamplingRun& operator=(const SamplingRun&) = delete;

    // DataAugmentation: the whole run; the observer, when given, is told of
    // every iteration and of the finished results. With a control, the run
    // may continue a stored state and may stop after an iteration; a stopped
    // run writes no results. The control hears of the end of the iterations
    // before the results are written.
    RunEnd DataAugmentation(RunObserver* observer = nullptr, RunControl* control = nullptr);
    // The stages of DataAugmentation: set-up (false, with setupError, when an
    // input cannot be used), one iteration (t from 1), and the summary and
    // reports.
    bool SetUpRun();
    void RunIteration(int t);
    void FinishRun(RunObserver* observer = nullptr);
    // The progress line of iteration t.
    static void OutputInfo(int t);

    const ModelSettings& settings;
    RunSetup setup;
    RunInputs inputs;
    CGibbsDP sampler{settings, inputs};
    RunWork work;
    // Threads and work arrays of the per-sequence steps.
    std::unique_ptr<SequenceSweep> sweep;
    // Results files that could not be written, each with the reason; the run
    // driver reports them and the process then fails.
    std::vector<std::string> failedFiles;
    // The result, once the results files are written (FinishRun).
    FinalResult result;
    // Why SetUpRun failed.
    SetupError setupError;
};
