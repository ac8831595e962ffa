// summary.json: one JSON object describing a run for pipelines.
#pragma once

#include <ostream>

#include "export/RunSummary.h"

// Format version, tool, command line, seed, the settings of every option,
// parameters, input, motifs, the modules of modules.bed with their sites,
// Log-PMO (null without -B), the log-posterior trace, the wall time and the
// files of the run. Values that are not finite are written as null.
void WriteJsonSummary(const RunSummary& summary, std::ostream& out);
