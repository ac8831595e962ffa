// The settings of the long options: everything beyond the classic
// single-letter options. A run that gives none of them keeps every default
// below and behaves exactly like the classic tool.
#pragma once

#include <string>

struct RunOptions {
    bool help = false;         // --help, or -h alone: the usage text
    bool version = false;      // --version: the version line
    bool localCoords = false;  // --local-coords: tracks in sequence coordinates for every header
    std::string outdir;    // --outdir: folder of the results and standard files ("" = none)
    int threads = 0;       // --threads: threads of a run (0 = the processors it may use)
    std::string checkpoint;          // --checkpoint: file of the run's state ("" = none)
    double checkpointMinutes = 10.0;  // --checkpoint-every: minutes between two checkpoints
    std::string resume;              // --resume: checkpoint to continue ("" = a fresh run)
    long long stopAfterIteration = 0;  // --stop-after-iteration: testing aid (0 = never)
    std::string killAt;  // --kill-at: testing aid, the point to be killed at ("" = none)
    bool quiet = false;    // --quiet: no progress bar on standard error
    int chains = 1;        // --chains: independent chains per run, the best kept
    int localBgWindow = 0;  // --local-bg: half-width of the local-composition background (0 = off)
    bool sequenceBackground = false;  // --seq-bg: a first-order background fitted to each sequence
    double siteCost = 0.0;  // --site-cost: prior cost of each motif site in nats (0 = off)
    bool siteCostGiven = false;  // --site-cost was on the command line (the preset keeps it)
    bool wordStart = false;  // --word-start: motifs start from enriched words
    bool maskRepeats = false;  // --mask-repeats: no site across words a sequence repeats
    bool accurate = false;  // --accurate: the preset of the measured best settings
    long long maxMemory = 0;   // --max-memory: bytes a run may use (0 = what the system allows)
    bool softMask = false;     // --soft-mask: no sites on lower-case (soft-masked) letters
    std::string controlFile;   // --control: control sequences ("" = shuffled copies of the input)
    double evalueThreshold = 0.05;  // --evalue-threshold: E at or above it is not significant
};
