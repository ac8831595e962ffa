/*
 * Turns one Parameters set into the Model the kernel's loops read. The widths are clamped first,
 * because the group counts, table offsets and total table size all follow from them. Each motif's
 * tables then lie back to back in `tables`, one kTableSize block per group, starting at the
 * running total.
 */
#include "kernel/Model.h"

#include <algorithm>

namespace kernel {

namespace {

// A weight as the mixture uses it: the faithful kernel's ln 1e-200 for a
// weight that is not positive, at most 1.
double Weight(double p) {
    // The negated test also sends NaN to 1e-200.
    if (!(p > 0.0)) return 1e-200;
    return p > 1.0 ? 1.0 : p;
}

// NaN and negative values give 0.
double Clamp01(double p) {
    if (!(p > 0.0)) return 0.0;
    return p > 1.0 ? 1.0 : p;
}

}  // namespace

void Model::Set(const Parameters& p) {
    // A negative count acts as 0: no tables, and both widths stay 1.
    const int K = p.motifCount > 0 ? p.motifCount : 0;
    motifCount = K;
    moduleLength = p.moduleLength;
    bothStrands = p.bothStrands;
    x = Clamp01(p.moduleStartProb);
    notX = 1.0 - x;
    piBg = Weight(p.mixWeights[K]);
    widths.assign(p.widths, p.widths + K);
    for (int& w : widths) w = std::min(std::max(w, 1), kMaxWidth);
    minWidth = K > 0 ? *std::min_element(widths.begin(), widths.end()) : 1;
    maxWidth = K > 0 ? *std::max_element(widths.begin(), widths.end()) : 1;
    groups.resize(K);
    tableOffset.resize(K);
    siteWeight.resize(K);
    int total = 0;
    for (int k = 0; k < K; ++k) {
        // For example, a width of 10 gives 3 groups and 768 entries, and the next motif's offset
        // moves up by 768.
        groups[k] = (widths[k] + kGroup - 1) / kGroup;
        tableOffset[k] = total;
        total += kTableSize * groups[k];
        siteWeight[k] = Weight(p.mixWeights[k]) * (bothStrands ? 0.5 : 1.0);
    }
    tables.resize(total);
    for (int k = 0; k < K; ++k) {
        const int w = widths[k];
        const double* theta = p.theta[k];
        for (int q = 0; q < groups[k]; ++q) {
            double* table = tables.data() + tableOffset[k] + kTableSize * q;
            for (int index = 0; index < kTableSize; ++index) {
                double product = 1.0;
                for (int u = 0; u < kGroup; ++u) {
                    const int column = kGroup * q + u;
                    // This takes base-4 digit u of the index, counting from the top. Index 27 =
                    // 0·64 + 1·16 + 2·4 + 3 gives b = 0, 1, 2, 3 for u = 0 .. 3.
                    const int b = (index >> (2 * (kGroup - 1 - u))) & 3;
                    // Columns past the width count as 1, so a width-10 motif's third group
                    // multiplies only columns 8 and 9.
                    const double entry = column < w ? Clamp01(theta[4 * column + b]) : 1.0;
                    product = u == 0 ? entry : product * entry;
                }
                table[index] = product;
            }
        }
    }
}

}  // namespace kernel
