// Several independent chains per run, keeping the best.
#pragma once

#include <string>

struct INPUTPARAMETER;
struct RunSummary;

// Run runIndex as param->options.chains complete runs one after another, seeded
// first, first + 1, ... where first = the run's base seed + runIndex x chains.
// Each writes one line on standard error with its seed and best log
// posterior; the results files of the chain with the highest best log
// posterior (the first of equals) are appended to outFile and its module
// probability file, byte for byte what a single run with that seed writes;
// with a summary given, it receives that chain's run summary (its version and
// run fields kept). Returns 0, or 1 when a results file could not be written.
int RunChains(INPUTPARAMETER* param, int runIndex, const std::string& outFile,
              RunSummary* summary);
