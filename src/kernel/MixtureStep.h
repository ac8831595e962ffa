// One step of the in-module mixture in scaled values, shared by the module
// and the site recursion (the kernel's own header):
//   v_t = c v_{t-1} + sum over k with t - w_k >= -1 of s_k v_{t-w_k}
// with v_{-1} = 1 (exponent 0), s_k the site terms of row t (plane stride
// `stride`). The scaled form aligns every term to the largest exponent among
// the terms that count (an exact power of two each), so no term can
// overflow; the plain form is for a position whose w_max predecessors share
// one exponent, where every power is 1 and both forms give the same bits.
#pragma once

#include "kernel/ScaledValues.h"

namespace kernel {

// Scaled values by position: a whole array (mask -1), or a ring of a power
// of two entries that keeps the last ones (mask = entries - 1).
struct Track {
    double* v = nullptr;
    int* e = nullptr;
    int mask = -1;
    double& V(int i) const { return v[i & mask]; }
    int& E(int i) const { return e[i & mask]; }
};

// prev and prevExp are v_{t-1} and its exponent, carried in registers by
// the caller (reading them back from memory would add a store-to-load delay
// to the recursion's chain). Writes v_t.
inline void MixtureStepScaled(const Track& v, int t, double prev, int prevExp, double c,
                              const double* terms, int stride, const int* widths, int K) {
    long long eref = prevExp;
    for (int k = 0; k < K; ++k) {
        const int lag = t - widths[k];
        if (lag < -1 || !(terms[k * stride] > 0.0)) continue;
        const long long lagExp = lag >= 0 ? v.E(lag) : 0;
        if (lagExp > eref) eref = lagExp;
    }
    double sites = 0.0;
    for (int k = 0; k < K; ++k) {
        const double s = terms[k * stride];
        const int lag = t - widths[k];
        if (lag < -1 || !(s > 0.0)) continue;
        const double prefix = lag >= 0 ? v.V(lag) * Pow2(v.E(lag) - eref) : Pow2(-eref);
        sites = sites + s * prefix;
    }
    Store(prev * (Pow2(prevExp - eref) * c) + sites, eref, &v.V(t), &v.E(t));
}

// t >= w_max, and the exponents of v_{t - w_max} .. v_{t-1} all equal prevExp.
inline void MixtureStepPlain(const Track& v, int t, double prev, int prevExp, double c,
                             const double* terms, int stride, const int* widths, int K) {
    double sites = 0.0;
    for (int k = 0; k < K; ++k) sites = sites + terms[k * stride] * v.V(t - widths[k]);
    StoreInBand(prev * c + sites, prevExp, &v.V(t), &v.E(t));
}

}  // namespace kernel
