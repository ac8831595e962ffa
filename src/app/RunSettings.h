// The settings of a run for its summary: every option that shaped it.
#pragma once

#include <vector>

#include "app/CommandLine.h"
#include "export/RunSummary.h"

// The options as the run used them (after the --accurate preset): the
// classic single-letter options in the usage text's order (the hidden -d,
// -N, -M, -b last), then the long options in the table's order, all but
// --help, --version and those that never change a result, which a resumed run
// may give anew (--threads, --quiet, --checkpoint, --checkpoint-every,
// --resume, --stop-after-iteration). An option that is off and takes a value
// without a default (-S, -b, -M, --local-bg, --max-memory) has no value (null
// in the summary).
std::vector<SummarySetting> RunSettings(const INPUTPARAMETER& param);
