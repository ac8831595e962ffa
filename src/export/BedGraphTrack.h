// modpr.bedgraph: the module probability along every sequence, one value per
// genome base.
#pragma once

#include <ostream>

#include "export/RunSummary.h"

// Rows in track order (chromosome by its bytes, then start), never
// overlapping. Where the regions of several sequences overlap on the genome
// (or local sequences share a name), a base takes the highest module
// probability of the sequences that cover it. Consecutive bases with the same
// printed value (%.3f, as in the module-probability file) share one row, also
// across the border of two regions that touch; bases printed as 0.000 are
// left out.
void WriteModuleBedGraph(const RunSummary& summary, std::ostream& out);
