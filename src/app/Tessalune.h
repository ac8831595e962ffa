// The whole tool: the command line, its checks and the runs.
#pragma once

#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "settings/Settings.h"

struct AccurateChoice;
class CheckpointControl;
class OutputFolder;
struct CheckpointData;
struct CheckpointInput;

// The set-up of a run of these settings (all but the seed; the results file
// as -o gives it).
RunSetup RunSetupOf(const Settings& settings);
// Reads the run's input files into the kept inputs (io/KeptInputs.h), as the
// first run would, before anything needs them without a run of its own (the
// checksums of a checkpoint, chains in child processes); false after the
// run's message when a file cannot be used.
bool ReadInputsOnce(const Settings& settings);
// What RunModSampling returns when the run could not be set up (an input
// that cannot be used; the error is printed): the process ends with status 1.
constexpr int kSetupFailed = -1;
// One complete run (0-based run number runIndex). Returns 0, 1 when a
// results file could not be written, 2 when one of its chains failed, or
// kSetupFailed.
// With a folder (the --outdir), an earlier run's files there are replaced
// before the results are written. With a control, the run keeps checkpoints
// (continuing the state resume when given one); a run it stopped returns
// 128 + the signal, or 1. With --accurate and no choice made (accurate null),
// the configuration is chosen first (RunAccurate) and the run made with it.
int RunModSampling(Settings* settings, int runIndex, OutputFolder* folder,
                   CheckpointControl* control = nullptr, const CheckpointData* resume = nullptr,
                   const AccurateChoice* accurate = nullptr);
int StoppedStatus(const CheckpointControl& control);
int CheckpointedRuns(Settings& settings, const std::vector<std::string>& words,
                     const std::vector<CheckpointInput>& inputs, int firstRun,
                     const CheckpointData* resume, OutputFolder* folder,
                     const std::string& resumedFrom);
int ResumeRun(const Settings& given, int argc, char** argv);
// The whole tool: usage, parse, checks, runs. Returns the exit status.
int RunTessalune(int argc, char** argv);
