// The executor of a run plan: every planned run in order, each made of seed
// runs (app/SeedRun.h) - one, one per chain, or --accurate's trials and the
// run they choose - with its standard files, and the checkpoint kept
// between them when the plan has one.
#pragma once

#include <string>
#include <vector>

#include "app/Checkpoint.h"
#include "app/RunPlan.h"
#include "settings/Settings.h"

class OutputFolder;

// What the checkpoints of a plan need beyond it: the command line's words
// and the input files with their checksums, which identify the runs in every
// checkpoint written, the state stored for the run planned as resumed, and
// the checkpoint the process was resumed from.
struct CheckpointSource {
    std::vector<std::string> words;
    std::vector<CheckpointInput> inputs;
    const CheckpointData* resume = nullptr;
    std::string resumedFrom;  // "" = a fresh process
};

// Runs the plan with settings (--accurate's trials fix its seed to the
// plan's base). folder is the --outdir (or nullptr); source is needed when
// the plan keeps a checkpoint. Returns the exit status: 0; 1 when a results
// file could not be written (the later runs still made), when an input could
// not be used, or when a chain or a trial failed.
//
// With a checkpoint, every run counts from the plan's base seed (so a
// checkpoint between runs knows the next one), a stop signal saves the
// state and ends the process with 128 + the signal, and once a run's
// results are all written the checkpoint moves on to the start of the next
// run; after the last run it is removed (with the checkpoint the process was
// resumed from). A run whose results cannot be written then ends the runs and
// keeps its checkpoint; a failed trial of --accurate ends them with status 2.
int ExecutePlan(Settings* settings, const RunPlan& plan, OutputFolder* folder,
                const CheckpointSource* source = nullptr);
