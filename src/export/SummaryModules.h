// The modules of the standard files in the run summary, taken from the
// run's final result (report/FinalResult.h), which calls them once by the
// rule the results file's module lines use, with exact ends: a module is
// [start, end) with every position at or above one half, and a stretch
// still open at the sequence's last position is closed there.
#pragma once

#include "export/RunSummary.h"
#include "report/FinalResult.h"

// Sets summary->modules from result.modules, each with its peak probability
// as the probability tracks print it (over summary->moduleDivisor).
void FillSummaryModules(const FinalResult& result, RunSummary* summary);
