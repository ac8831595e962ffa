// summary.json: one JSON object describing a run for pipelines.
#pragma once

#include <ostream>

#include "export/RunSummary.h"

// Tool, command line, seed, parameters, input, motifs, modules, Log-PMO
// (null without -B), the log-posterior trace and the wall time. Values that
// are not finite are written as null.
void WriteJsonSummary(const RunSummary& summary, std::ostream& out);
