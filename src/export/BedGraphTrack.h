// modpr.bedgraph: the module probability along every sequence.
#pragma once

#include <ostream>

#include "export/RunSummary.h"

// One row per run of positions with the same printed module probability
// (%.3f, as in the module-probability file); runs printed as 0.000 are left
// out. Rows of a sequence come in rising track position.
void WriteModuleBedGraph(const RunSummary& summary, std::ostream& out);
