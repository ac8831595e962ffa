// The input files of a run as the sampler takes them: read once per process
// (see io/KeptInputs.h) with the run's limits and messages.
#pragma once

#include <vector>

#include "io/BackgroundFile.h"
#include "limits/RunMemory.h"

class CGibbsDP;

// The shape of a run of g's settings before its input is read: motifs,
// threads, strands and the per-position background.
limits::RunShape SettingsShape(const CGibbsDP& g);

// Reads every input file of the run g is configured for (the sequences, and
// the -M and -b files when given) into the kept inputs, with the run's own
// checks and messages: a file that cannot be used ends the process. Later
// runs, chains and checkpoints then take what was kept, so an input that
// cannot be reopened (a pipe, standard input) is read once.
void ReadInputFiles(CGibbsDP& g);

// The good rows of g's background file (-b), read once per process and
// checked against the sequences of seqLengths; a file that cannot be used
// ends the process with a line naming it and the line at fault.
const std::vector<io::BackgroundRow>& BackgroundFileRows(const CGibbsDP& g, const int* seqLengths);
