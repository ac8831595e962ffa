// One step of the in-module mixture, shared by the module recursion over a
// whole sequence and by its per-thread form.
#pragma once

#include <cmath>

#include "core/Helpers.h"

namespace mixture {

const double kLogHalf = std::log(0.5);

// out[t], t >= 1, for the table row of window position t. The letter is a
// background letter, or the last letter of a site of motif k (either strand
// with probability one half) that starts inside the stretch. With both
// strands, the two strands' LogSum of each motif is stored in strandSums[k]
// when strandSums is given.
inline double Step(const double* out, int t, const double* row, int K, const int* widths,
                   const double* logPi, bool bothStrands, double* strandSums) {
    double v = out[t - 1] + row[2 * K] + logPi[K];
    for (int k = 0; k < K; ++k) {
        const int w = widths[k];
        if (t + 1 < w) continue;
        double site;
        if (bothStrands) {
            const double strands = LogSum(row[2 * k], row[2 * k + 1]);
            if (strandSums) strandSums[k] = strands;
            site = strands + logPi[k] + kLogHalf;
        } else {
            site = row[2 * k] + logPi[k];
        }
        if (t + 1 > w) site += out[t - w];
        v = LogSum(v, site);
    }
    return v;
}

}  // namespace mixture
