// The whole tool: the command line, its checks and the runs.
#pragma once

#include <string>
#include <vector>

#include "app/RunDriver.h"
#include "settings/Settings.h"

class CheckpointControl;
class OutputFolder;
struct CheckpointData;
struct CheckpointInput;

// The set-up of a run of these settings (all but the seed; the results file
// as -o gives it).
RunSetup RunSetupOf(const Settings& settings);
// Reads the run's input files into the kept inputs (io/KeptInputs.h), as the
// first run would, before anything needs them without a run of its own (the
// checksums of a checkpoint, chains in child processes); a file that cannot
// be used ends the process with the run's message.
void ReadInputsOnce(const Settings& settings);
// One complete run (0-based run number runIndex). Returns 0, 1 when a
// results file could not be written, or 2 when one of its chains failed.
// With a folder (the --outdir), an earlier run's files there are replaced
// before the results are written. With a control, the run keeps checkpoints
// (continuing the state resume when given one); a run it stopped returns
// 128 + the signal, or 1.
int RunModSampling(Settings* settings, int runIndex, OutputFolder* folder,
                   CheckpointControl* control = nullptr, const CheckpointData* resume = nullptr);
int StoppedStatus(const CheckpointControl& control);
int CheckpointedRuns(Settings& settings, const std::vector<std::string>& words,
                     const std::vector<CheckpointInput>& inputs, int firstRun,
                     const CheckpointData* resume, OutputFolder* folder,
                     const std::string& resumedFrom);
int ResumeRun(const Settings& given, int argc, char** argv);
// The whole tool: usage, parse, checks, runs. Returns the exit status.
int RunTessalune(int argc, char** argv);
