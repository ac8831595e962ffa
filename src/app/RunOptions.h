// The settings of the long options: everything beyond the classic
// single-letter options. A run that gives none of them keeps every default
// below and behaves exactly like the classic tool.
#pragma once

#include <string>

struct RunOptions {
    bool help = false;     // --help, or -h alone: the usage text
    bool version = false;  // --version: the version line
    bool localCoords = false;  // --local-coords: tracks in sequence coordinates for every header
    std::string outdir;    // --outdir: folder of the results and standard files ("" = none)
    int threads = 0;       // --threads: threads of a run (0 = the processors it may use)
    bool quiet = false;    // --quiet: no progress bar on standard error
};
