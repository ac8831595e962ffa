// The two results files of a run: the report (the command line, the model
// odds, the module lines and the motifs with their sites) and the module
// probabilities of every position, both appended, from the run's result and
// its module tallies.
#pragma once

#include <string>
#include <vector>

#include "core/CString.h"
#include "model/RunInputs.h"
#include "model/RunWork.h"
#include "report/FinalResult.h"
#include "settings/Settings.h"

// WriteResults: the module probabilities (<fileName>_modpr.txt) first, then
// the report (fileName), which is appended only when they are written; a
// report that cannot be appended takes its module probabilities back out.
// Each file that cannot be written is added to failedFiles with the reason.
void WriteResults(const CString& fileName, const CString& cmdLine, const ModelSettings& settings,
                  const RunInputs& inputs, const FinalResult& result, const Tallies& tallies, int D,
                  std::vector<std::string>* failedFiles);

// The text of the report.
std::string ReportText(const CString& cmdLine, const ModelSettings& settings,
                       const RunInputs& inputs, const FinalResult& result);

// OutputModPr: appends to <fileName>_modpr.txt, for every sequence, its name
// and length and then one line per position: its module tally over D.
void OutputModPr(const ModelSettings& settings, const RunInputs& inputs, const Tallies& tallies,
                 int D, const CString& fileName, std::vector<std::string>* failedFiles);
