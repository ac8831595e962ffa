// --accurate: a few candidate configurations tried on the input, the one
// whose motifs are most significant against the controls kept and run in
// full (see choice/CandidateChoice.h for the rule).
//
// The candidates, from the options given (an option given explicitly wins
// over every candidate's setting of it, as it did over the preset):
//   modules, per-sequence background, site cost 0.5 (the word start and the
//     repeat mask too: the settings that measured best on planted modules);
//   the same without the site cost;
//   independent motifs (-s), local background of half-width 50;
//   independent motifs, per-sequence background.
// The module candidates are left out when -s is given or when most sequences
// are shorter than the module length (no module fits them); otherwise they
// are tried first, and the independent motifs only when no module
// candidate finds a significant motif. Candidates that come out the same are
// tried once. Each candidate runs with the run's seed: with all iterations on
// inputs of at most kFullTrialLetters letters, else with a fifth of them;
// then the chosen configuration runs in full with that seed, so the results
// are those of a run given its options (a trial that ran all the iterations
// as that run would is not run again: its results are kept). The trials go
// side by side in child processes like chains when threads allow. Motifs
// tried, for the E-values, are K x chains x the configurations tried.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/RunPlan.h"
#include "export/RunSummary.h"
#include "settings/Settings.h"

// Inputs up to this many letters try every candidate with all iterations
// (a run of them takes seconds; a short trial misses weak motifs on few
// sequences); larger ones try a fifth of the iterations.
inline constexpr long long kFullTrialLetters = 50000;

struct AccurateCandidate {
    std::string name;     // what it is, for people
    std::string options;  // the options it means
    Settings settings;    // the settings of its runs
    int stage = 1;        // 2: tried only when those of stage 1 find no significant motif
};

// The configurations tried for --accurate; given holds the options as the
// user gave them, lengths the input sequences' lengths.
std::vector<AccurateCandidate> AccurateCandidates(const Settings& given,
                                                  const std::vector<int>& lengths);

// The choice made before a run: how many configurations it tried and what
// each showed, and the settings of the one chosen.
struct AccurateChoice {
    Settings settings;  // the chosen configuration's
    int configurations = 1;
    std::vector<SummaryCandidate> candidates;
    int chosen = 0;
    // The chosen trial ran as the run would (all iterations, one chain, no
    // checkpoint): its results file (the module probabilities beside it)
    // and its summary are the run's.
    bool adopted = false;
    std::string trialResults;
    RunSummary trialSummary;
    // The trials' folder and the number of candidates (RemoveTrials).
    std::string trialFolder;
    int trialCount = 0;
};

// The adopted trial's results as the run's: its summary into *summary (the
// caller's version, run and results-file fields kept), then after
// beforeResults its module probabilities and results file appended to
// outFile's, each whole or cut back. 0, or 1 after a line naming the file.
int AdoptTrial(const AccurateChoice& choice, const std::string& outFile, RunSummary* summary,
               const std::function<void()>& beforeResults);

// The choice of the planned run of an --accurate run (given: the settings as
// the user gave them; checkpointed: the runs keep a checkpoint, so no trial
// is adopted): tries the candidates with the run's first seed and names them
// and the choice on standard error. Returns 0 with *made filled (the trials'
// files stay until RemoveTrials), 2 when a trial run failed (one line names
// it), 128 + the signal that stopped the trials, or kSetupFailed.
int ChooseConfiguration(Settings* given, const RunPlan& plan, const PlannedRun& run,
                        bool checkpointed, AccurateChoice* made);
// Removes the files of the trials behind a choice, once the run is made.
void RemoveTrials(const AccurateChoice& choice);
