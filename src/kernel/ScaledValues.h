// Values of the kernel's recursions, kept as a mantissa m and a power of two
// e (value m x 2^e), since the probabilities of long sequences leave the
// range of a double. A recursion works in the scale of the position before
// it and rescales a value only when its mantissa leaves [2^-128, 2^128]: a
// run of positions between two rescales shares one scale factor, and the
// logarithm of the scale is taken only where a log-likelihood is asked for.
// Rescaling and the alignment of scales multiply by exact powers of two.
#pragma once

#include "kernel/KernelMath.h"

namespace kernel {

// Exponents are kept within [-kExpLimit, kExpLimit] (so that the difference
// of two fits in 32 bits, as the vector loops take it); a value that falls
// below 2^-kExpLimit is 0, whose exponent is kZeroExp.
constexpr int kExpLimit = 1 << 29;
constexpr int kZeroExp = -kExpLimit;
constexpr double kBandLow = 0x1p-128;
constexpr double kBandHigh = 0x1p128;

void StoreRescaled(double v, long long e, double* m, int* eOut);

// Stores v x 2^e as (m, eOut): as it is when v lies in the band, else
// rescaled to a mantissa in [1, 2) (0 for a value that is not positive).
inline void Store(double v, long long e, double* m, int* eOut) {
    if (v >= kBandLow && v <= kBandHigh && e >= -kExpLimit && e <= kExpLimit) {
        *m = v;
        *eOut = static_cast<int>(e);
        return;
    }
    StoreRescaled(v, e, m, eOut);
}

// Store for an exponent already within the limits.
inline void StoreInBand(double v, int e, double* m, int* eOut) {
    if (v >= kBandLow && v <= kBandHigh) {
        *m = v;
        *eOut = e;
        return;
    }
    StoreRescaled(v, e, m, eOut);
}

}  // namespace kernel
