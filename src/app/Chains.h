// Several independent chains per run, keeping the best.
#pragma once

struct INPUTPARAMETER;

// Run runIndex as `chains` complete runs one after another, seeded
// first, first + 1, ... where first = the run's base seed + runIndex x chains.
// Each writes one line on standard error with its seed and best log
// posterior; the results files of the chain with the highest best log
// posterior (the first of equals) are appended to the run's results files,
// byte for byte what a single run with that seed writes. Returns 0, or 1
// when a results file could not be written.
int RunChains(INPUTPARAMETER* param, int runIndex, int chains);
