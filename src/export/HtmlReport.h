// The report of a run: one self-contained HTML page (inline style, inline SVG
// pictures, no outside resource of any kind) made from the run summary. Its
// panels: the run, the motifs with their logos and sites, the module map and
// the sampler trace. Everything shows with scripts off; a few lines of script
// only add highlighting.
#pragma once

#include <ostream>
#include <string>

#include "export/RunSummary.h"

// The module map draws at most this many sequences; with more, the sequences
// that hold modules come first, by their peak module probability, and a note
// says how many are left out.
inline constexpr int kReportMapSequences = 500;
// A motif's site table lists at most this many sites; a note gives the rest.
inline constexpr int kReportSiteRows = 1000;
// The trace draws at most this many points: a longer run is drawn every k-th
// iteration (and its last), with k the smallest step that fits.
inline constexpr int kReportTracePoints = 2000;

// Writes the page of the run.
void WriteHtmlReport(const RunSummary& summary, std::ostream& out);

// Text made safe for HTML content and double-quoted attribute values: & < > "
// and ' become references; control characters other than tab and newline,
// and every byte that is not part of well-formed UTF-8 (a Latin-1 name, for
// one), become U+FFFD, so the page is valid UTF-8 as it declares.
std::string HtmlEscape(const std::string& text);
