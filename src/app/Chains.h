// Several independent chains per run, keeping the best.
#pragma once

#include <functional>
#include <string>

#include "app/RunPlan.h"
#include "settings/Settings.h"

struct RunSummary;

// The planned run as one complete run of settings per seed of run.seeds (the
// chains, in order). With P = the smaller of the chains and the plan's
// threads above 1, P chains run at a time, each in a child process
// sweeping with threads / P threads (at least 1); otherwise they run one after
// another in this process. Either way standard output and standard error
// carry, in chain order, what each chain prints and one line with its seed
// and best log posterior; the results files of the chain with the highest
// best log posterior (the first of equals) are appended to outFile and its
// module probability file (after beforeResults is called; the module
// probabilities first, each append whole or cut back), byte for byte what a
// single run with that seed writes; with a summary given, it receives that chain's run summary (its
// version and run fields kept). Returns 0, 1 when a results file could not be
// written, or 2 when a chain's process failed (it ended with an error, crashed
// or was killed; one line on standard error names the chain and its exit
// status): then nothing is appended; kSetupFailed when an input cannot be
// used (its error printed). SIGINT or SIGTERM while chains run
// side by side kill them and then end this process by the same signal.
int RunChains(const Settings& settings, const RunPlan& plan, const PlannedRun& run,
              const std::string& outFile, RunSummary* summary,
              const std::function<void()>& beforeResults);
