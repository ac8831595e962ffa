// A run summary as a compact binary record, so a run finished in another
// process can hand its summary back: every field in a fixed order, integers
// as little-endian fixed-width values, doubles as their 64 bits (so a value
// comes back bit for bit, NaN and -0.0 included), strings and lists with
// their lengths first.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "export/RunSummary.h"

// Writes every field of summary to out.
void WriteRunSummary(const RunSummary& summary, std::ostream& out);

// Reads a record written by WriteRunSummary into *summary. False, with the
// reason in *error, for a record of another format, a cut one, or one whose
// lengths run past the end; *summary is then unspecified.
bool ReadRunSummary(std::istream& in, RunSummary* summary, std::string* error);
