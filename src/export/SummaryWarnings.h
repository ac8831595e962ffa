// What a user of the standard files should know about them that the files
// cannot say: warnings for standard error, one line each.
#pragma once

#include <string>
#include <vector>

#include "export/RunSummary.h"

// The warnings of a run's standard files, each one line without its line
// feed:
// - the motifs left out of motifs.meme and the site files (fewer than three
//   final sites, as the results file's "No sites found!"), all named in one
//   line with their site counts;
// - headers that look like genome coordinates but do not fit their sequence
//   (they keep local coordinates): their count and the first of them.
std::vector<std::string> StandardFileWarnings(const RunSummary& summary);
