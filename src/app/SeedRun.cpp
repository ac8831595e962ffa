/*
 * Makes one seed run. It fills a RunSetup from the settings, overrides the seed and the results
 * file, and gathers the request's observers plus an optional summary recorder. It then drives
 * SamplingRun::DataAugmentation and reduces the outcome to a SeedResult.
 */
#include "app/SeedRun.h"

#include <utility>

#include "app/ObserverList.h"
#include "app/SummaryRecorder.h"

RunSetup RunSetupOf(const Settings& settings) {
    RunSetup setup;
    setup.source.seqFile = settings.input.seqFile;
    setup.source.threads = RunThreads(settings.execution);
    setup.source.maxMemory = settings.execution.maxMemory;
    setup.outFile = settings.output.outFile;
    setup.cmdLine = settings.cmdLine;
    return setup;
}

bool ReadInputsOnce(const Settings& settings) {
    SetupError error;
    // Only the input part of the set-up (sequence file, threads, memory cap) is needed to read the
    // inputs; the seed and results file are irrelevant here.
    if (ReadInputFiles(settings.model, RunSetupOf(settings).source, &error)) return true;
    PrintSetupError(error);
    return false;
}

SeedResult RunSeed(const Settings& settings, const SeedRequest& request) {
    RunSetup setup = RunSetupOf(settings);
    setup.seed = request.seed;
    setup.outFile = request.outFile.c_str();
    SamplingRun run(settings.model, std::move(setup));
    ObserverList observers;
    for (RunObserver* observer : request.observers) observers.Add(observer);
    SummaryRecorder recorder(request.summary);
    if (request.summary) observers.Add(&recorder);
    SeedResult result;
    // The recorder is added after the request's observers, so it hears each event last. An empty
    // list passes nullptr, so the run has no observer at all.
    result.end = run.DataAugmentation(observers.Empty() ? nullptr : &observers, request.control);
    if (result.end == RunEnd::kSetupFailed) PrintSetupError(run.setupError);
    result.failedFiles = !run.failedFiles.empty();
    // Read whatever the end, so a stopped run still reports the best score it reached.
    result.bestLogPost = run.sampler.state.bestLogPost;
    return result;
}
