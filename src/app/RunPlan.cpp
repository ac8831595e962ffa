/*
 * Turns the execution settings into the ordered list of runs still to make. Run r's chain c gets
 * the seed base + r × chains + c: with base 100 and 3 chains, run 2 gets 106, 107 and 108, and
 * BaseSeedOfRun(106, 2, 3) gives back 100.
 */
#include "app/RunPlan.h"

#include <algorithm>

RunPlan PlanRuns(const ExecutionSettings& execution, const ResumePoint& resume) {
    RunPlan plan;
    plan.runCount = execution.runCount;
    plan.chains = std::max(1, execution.chains);
    plan.threads = RunThreads(execution);
    plan.baseSeed = BaseSeed(execution);
    plan.checkpoint = execution.checkpoint;
    plan.firstRun = std::max(0, resume.run);
    for (int r = plan.firstRun; r < plan.runCount; ++r) {
        PlannedRun run;
        run.index = r;
        const unsigned int first =
            plan.baseSeed + static_cast<unsigned int>(r) * static_cast<unsigned int>(plan.chains);
        for (int c = 0; c < plan.chains; ++c)
            run.seeds.push_back(first + static_cast<unsigned int>(c));
        run.resumed = r == plan.firstRun && resume.withState;
        plan.runs.push_back(run);
    }
    return plan;
}

// Unsigned arithmetic wraps, so this subtraction undoes PlanRuns' sum exactly even when that sum
// overflowed.
unsigned int BaseSeedOfRun(unsigned int runSeed, int run, int chains) {
    return runSeed -
           static_cast<unsigned int>(run) * static_cast<unsigned int>(std::max(1, chains));
}
