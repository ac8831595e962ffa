// The work data of one run besides the sampler's state: the parameters of
// the current iteration, the tallies of the recorded iterations, the pending
// module-length move and the last score. Owned by the run driver and passed
// to the steps that use them.
#pragma once

#include <vector>

#include "model/MotifMatrices.h"

// The posterior tallies over the recorded iterations.
struct Tallies {
    std::vector<std::vector<int>> siteTally;    // per sequence: n x 2K site starts (motif, strand)
    std::vector<int> widthTally;                // K x kWidthBins motif widths
    std::vector<std::vector<int>> moduleTally;  // per sequence: n positions inside a module
};

struct RunWork {
    double moduleStartProb = 0.0;    // x
    std::vector<double> mixWeights;  // K + 1, the background last
    MotifMatrices motifProb;
    Tallies tallies;
    int lengthMove = -1;     // the pending module-length move, -1 for none
    double lastScore = 0.0;  // log posterior of the sample after the last iteration
};
