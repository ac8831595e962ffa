#include "kernel/Model.h"

#include <algorithm>

namespace kernel {

namespace {

// A weight as the mixture uses it: the faithful kernel's ln 1e-200 for a
// weight that is not positive, at most 1.
double Weight(double p) {
    if (!(p > 0.0)) return 1e-200;
    return p > 1.0 ? 1.0 : p;
}

double Clamp01(double p) {
    if (!(p > 0.0)) return 0.0;
    return p > 1.0 ? 1.0 : p;
}

}  // namespace

void Model::Set(const Parameters& p) {
    const int K = p.motifCount > 0 ? p.motifCount : 0;
    motifCount = K;
    moduleLength = p.moduleLength;
    bothStrands = p.bothStrands;
    x = Clamp01(p.moduleStartProb);
    notX = 1.0 - x;
    piBg = Weight(p.mixWeights[K]);
    widths.assign(p.widths, p.widths + K);
    for (int& w : widths) w = std::max(w, 1);
    minWidth = K > 0 ? *std::min_element(widths.begin(), widths.end()) : 1;
    maxWidth = K > 0 ? *std::max_element(widths.begin(), widths.end()) : 1;
    triples.resize(K);
    tableOffset.resize(K);
    siteWeight.resize(K);
    int total = 0;
    for (int k = 0; k < K; ++k) {
        triples[k] = (widths[k] + 2) / 3;
        tableOffset[k] = total;
        total += 64 * triples[k];
        siteWeight[k] = Weight(p.mixWeights[k]) * (bothStrands ? 0.5 : 1.0);
    }
    tables.resize(total);
    for (int k = 0; k < K; ++k) {
        const int w = widths[k];
        const double* theta = p.theta[k];
        auto entry = [&](int column, int b) {
            return column < w ? Clamp01(theta[4 * column + b]) : 1.0;
        };
        for (int q = 0; q < triples[k]; ++q) {
            double* table = tables.data() + tableOffset[k] + 64 * q;
            for (int a = 0; a < 4; ++a) {
                for (int b = 0; b < 4; ++b) {
                    for (int c = 0; c < 4; ++c) {
                        table[16 * a + 4 * b + c] =
                            entry(3 * q, a) * entry(3 * q + 1, b) * entry(3 * q + 2, c);
                    }
                }
            }
        }
    }
}

}  // namespace kernel
