// The plan of a process's runs: the runs of -N still to make, each with the
// seed of every chain, whether the runs keep a checkpoint, and where a
// resumed process starts. Made once from the settings, before the first
// run; the executor (app/RunExecutor.h) runs it, and chains take their seeds
// and their number from it alone.
#pragma once

#include <string>
#include <vector>

#include "settings/Settings.h"

// One run of -N.
struct PlannedRun {
    int index = 0;                    // 0-based run number
    std::vector<unsigned int> seeds;  // the seed of chain c at c (one: a single chain)
    bool resumed = false;             // continues the state stored in the checkpoint
};

struct RunPlan {
    int runCount = 1;              // -N: the runs of the whole process, those done before included
    int chains = 1;                // the chains of every run (at least 1)
    int threads = 1;               // the threads of the process (--threads or the processors)
    unsigned int baseSeed = 0;     // the seed of run 0's first chain (-S, or the time)
    std::string checkpoint;        // the checkpoint file ("" = none)
    int firstRun = 0;              // the runs before it were finished by an earlier process
    std::vector<PlannedRun> runs;  // firstRun .. runCount - 1, in order
};

// Where a resumed process starts: the run in progress when the checkpoint
// was written, and whether its sampler state is stored (false: between
// runs, that run starts afresh).
struct ResumePoint {
    int run = 0;
    bool withState = false;
};

// The plan of the runs of these settings, from resume.run on. Run r's chain
// c is seeded with the base seed + r x chains + c (BaseSeed, read once: every
// run of the process counts from the same base).
RunPlan PlanRuns(const ExecutionSettings& execution, const ResumePoint& resume = ResumePoint());

// The base seed of a plan whose run `run` seeds its first chain with runSeed
// (what a checkpoint records), so a resumed process plans the seeds the
// stopped one planned.
unsigned int BaseSeedOfRun(unsigned int runSeed, int run, int chains);
