// The modules of the standard files, called from the run summary's module
// tally and final sites by the rule the results file's module lines use
// (report/ModuleCalling.h), with exact ends: a module is [start, end) with
// every position at or above one half, and a stretch still open at the
// sequence's last position is closed there. Like a module line, a module spans
// at least L / 5 positions and holds the start of a site of a motif with final
// sites (one in motifs.meme); a site belongs to the module its start lies in.
#pragma once

#include "export/RunSummary.h"

// Sets summary->modules (sequence order, then position) and the module of
// every site. None with -s (independent) or without recorded iterations.
void FillSummaryModules(RunSummary* summary);
