// motifs.meme: the motifs with final sites in MEME motif format, version 4.
#pragma once

#include <ostream>

#include "export/RunSummary.h"

// Writes the header (alphabet, strands, background) and, for every motif
// that has final sites, its printed frequency matrix. Motifs with "No sites
// found!" are left out. The E-value field is written as 0: the run computes
// none, and some readers require the field.
void WriteMemeFile(const RunSummary& summary, std::ostream& out);
