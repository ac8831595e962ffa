// sites.tsv: the final sites as a table with a header line, for R, pandas and
// spreadsheets.
#pragma once

#include <ostream>
#include <string>

#include "export/RunSummary.h"

// The header line, then one row per final site of every motif in motifs.meme,
// in the order of sites.bed. Columns (tab-separated):
//   motif_id    Motif_<id>, as in motifs.meme
//   sequence    the header's first word (sequence_<n> for a header without one)
//   seq_start   0-based start in the sequence, forward strand
//   seq_end     one past its last letter
//   seq_strand  + or -, on the sequence
//   chrom, start, end, strand
//               the same on the genome (0-based, end exclusive, as in
//               sites.bed) when the header gives the sequence's region;
//               empty otherwise
//   frequency   share of the recorded iterations (%.3f, as printed)
//   letters     the site's letters on its own strand
//   module_id   module_<n> of modules.bed that its start lies in, or empty
// A field holding a double quote, tab or line break is written in double
// quotes with its quotes doubled (the form csv readers expect).
void WriteSitesTable(const RunSummary& summary, std::ostream& out);

// text as one field of the table.
std::string TableField(const std::string& text);
