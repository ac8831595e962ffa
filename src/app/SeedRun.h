// One seed run: one SamplingRun of a configuration with one seed, its
// observers, and a plain result. The single run of -N, every chain and every
// trial of --accurate are made by RunSeed.
#pragma once

#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "settings/Settings.h"

struct RunSummary;

// The set-up of a run of these settings (all but the seed; the results file
// as -o gives it).
RunSetup RunSetupOf(const Settings& settings);
// Reads the run's input files into the kept inputs (io/KeptInputs.h), as the
// first run would, before anything needs them without a run of its own (the
// checksums of a checkpoint, chains and trials in child processes); false
// after the run's message when a file cannot be used.
bool ReadInputsOnce(const Settings& settings);
// The status of a run that could not be set up (an input that cannot be
// used; the error is printed): the process ends with status 1.
constexpr int kSetupFailed = -1;

// What one seed run is asked for.
struct SeedRequest {
    unsigned int seed = 0;
    std::string outFile;  // the results file (its module probabilities beside it)
    // Told of every iteration and of the results, in this order, before the
    // summary's recorder.
    std::vector<RunObserver*> observers;
    RunSummary* summary = nullptr;  // filled by a SummaryRecorder when given
    RunControl* control = nullptr;  // a checkpoint or an --outdir's replacement, when given
};

// How a seed run ended.
struct SeedResult {
    RunEnd end = RunEnd::kFinished;  // kSetupFailed: its error is printed
    bool failedFiles = false;        // a results file could not be written (each named)
    double bestLogPost = 0.0;        // the best log posterior of the run
};

// Runs settings with the request's seed to the end (or until its control
// stops it).
SeedResult RunSeed(const Settings& settings, const SeedRequest& request);
