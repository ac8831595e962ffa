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

// The names of the standard files, in the order they are written.
const std::vector<std::string>& StandardFileNames();

// Writes every standard file of the run into dir, each as a whole: under a
// temporary name (the name + ".tmp") in dir, synced, then renamed over the
// old one, so a reader finds the old file or the new one, never part of one.
// A file that cannot be written adds "path: reason" to *failures and keeps
// its old contents; the others are still written.
void WriteStandardFiles(const RunSummary& summary, const std::string& dir,
                        std::vector<std::string>* failures);
