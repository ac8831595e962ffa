// The settings of a run for its summary: every option that shaped it.
#pragma once

#include <vector>

#include "settings/Settings.h"
#include "settings/SummarySetting.h"

// The options as the run used them (after the presets): the classic
// single-letter options in the usage text's order (the hidden -d, -N, -M, -b
// last), then the long options in the table's order that can change a
// result (see LongOption::shown). An option that is off and takes a value
// without a default (-S, -b, -M, --local-bg, --max-memory) has no value (null
// in the summary); one whose row lists it only when used (ListedWhen) is left
// out while unused.
std::vector<SummarySetting> SummarySettings(const Settings& settings);
