// The significance step of every run: its motifs and modules judged against
// controls once the results files are written, one line per motif on
// standard error, and a warning with its measured causes when the run has
// no motif, or none significant, to show.
#pragma once

#include <string>

#include "settings/Settings.h"

struct RunSummary;

// Whether the file of --control (when given) can be read, else false with
// the reason in *why; read once, before any run, and kept for the runs.
bool ControlFileReadable(const Settings& settings, std::string* why);

// Judges the finished run of summary (its motifs, seed and parameters) and
// keeps the report in summary->significance for the standard files. The
// motifs tried are K x chains x configurations (those --accurate tried).
// With report false nothing is printed (a trial run of --accurate).
void JudgeRun(const Settings& settings, RunSummary* summary, int configurations = 1,
              bool report = true);
