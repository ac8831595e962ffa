// The significance step of every run: its motifs and modules judged against
// controls once the results files are written, one line per motif on
// standard error, and a warning with its measured causes when the run has
// no motif, or none significant, to show.
#pragma once

struct INPUTPARAMETER;
struct RunSummary;

// Checks the file of --control before any run; false after printing one line
// that names the option, the file and the fault.
bool CheckControlOption(const INPUTPARAMETER& param);

// Judges the finished run of summary (its motifs, seed and parameters) and
// keeps the report in summary->significance for the standard files. The
// motifs tried are K x chains x configurations (those --accurate tried).
// With report false nothing is printed (a trial run of --accurate).
void JudgeRun(const INPUTPARAMETER& param, RunSummary* summary, int configurations = 1,
              bool report = true);
