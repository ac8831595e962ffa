// sites.gff3: the final sites as GFF3 features (1-based, end inclusive).
#pragma once

#include <ostream>
#include <string>

#include "export/RunSummary.h"

// "##gff-version 3", then one TF_binding_site of source Tessalune per final
// site, scored by its printed frequency, with attributes ID, Name=Motif_<id>,
// frequency and sequence (the site's letters on its own strand).
void WriteSitesGff3(const RunSummary& summary, std::ostream& out);

// text with the characters GFF3 reserves in a column (tab, newline, control
// bytes, "%", and with attribute also ";", "=", "&", ",") percent-encoded.
std::string Gff3Escape(const std::string& text, bool attribute);
