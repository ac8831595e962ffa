// The files a run writes with --outdir, as the summary and the report list
// them.
#pragma once

#include <string>
#include <vector>

#include "export/RunSummary.h"
#include "export/StandardFiles.h"

// Every file the run writes, as paths from the folder of its standard files:
// the results file and the module-probability file (one folder up with
// several runs; none when the summary names no results file), then the
// standard files.
std::vector<std::string> RunFilePaths(const RunSummary& summary);
