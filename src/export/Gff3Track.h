// sites.gff3: the modules and the final sites as GFF3 features (1-based, end
// inclusive).
#pragma once

#include <ostream>
#include <string>

#include "export/RunSummary.h"

// "##gff-version 3"; one "##sequence-region" line per chromosome (by its
// bytes): on a genome the span from the first to the last base of the input's
// regions on it, else 1 to the sequence's length (the longest of the
// sequences of one name). Then the features in track order, a module before
// the sites that start where it starts:
// - one CRM of source Tessalune per module, scored by its peak module
//   probability, with ID and Name module_<n> as in modules.bed;
// - one TF_binding_site per final site of a motif in motifs.meme, scored by
//   its printed frequency, with attributes ID (Motif_<id>_site_<i>, i counting
//   the motif's sites in the results file's order), Name=Motif_<id>,
//   frequency, sequence (the site's letters on its own strand) and, when its
//   start lies in a module, Parent=module_<n>.
void WriteSitesGff3(const RunSummary& summary, std::ostream& out);

// text with the characters GFF3 reserves in a column (tab, newline, control
// bytes, "%", and with attribute also ";", "=", "&", ",") percent-encoded.
std::string Gff3Escape(const std::string& text, bool attribute);
