// Why a run reports no motif, or none significant, measured on its input,
// and what to try: a run never ends with an empty answer and no reason.
#pragma once

#include <string>
#include <vector>

namespace significance {

// What the diagnosis reads: the input and the settings of the run.
struct RunFacts {
    std::vector<int> lengths;     // of the input sequences
    long long maskedLetters = 0;  // letters that hold no site: N, other codes, soft-masked
    int motifCount = 3;           // K
    int moduleLength = 200;       // L
    bool independent = false;     // -s
    int minWidth = 10;
    double siteCost = 0.0;   // nats a site (--site-cost, or the --accurate preset)
    double threshold = 0.5;  // -c
    int iterations = 2000;   // -n
};

// The causes found on this input, each "what was measured; try what", in
// order of weight; never empty (a last general line when nothing else
// stands out).
std::vector<std::string> EmptyAnswerCauses(const RunFacts& facts);

}  // namespace significance
