// The standard files of a run (motifs, tracks, summary, report), written from
// its summary into one folder.
#pragma once

#include <string>
#include <vector>

#include "export/RunSummary.h"

// Creates the folder and its parents when missing; false with the reason in
// *error when it cannot.
bool MakeFolders(const std::string& dir, std::string* error);

// Path of name inside dir.
std::string JoinPath(const std::string& dir, const std::string& name);

// Writes every standard file of the run into dir. A file that cannot be
// written adds "path: reason" to *failures; the others are still written.
void WriteStandardFiles(const RunSummary& summary, const std::string& dir,
                        std::vector<std::string>* failures);
