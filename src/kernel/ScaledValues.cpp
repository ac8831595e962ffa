#include "kernel/ScaledValues.h"

namespace kernel {

void StoreRescaled(double v, long long e, double* m, int* eOut) {
    if (!(v > 0.0)) {
        *m = 0.0;
        *eOut = kZeroExp;
        return;
    }
    double mantissa;
    long long shift;
    SplitExponent(v, &mantissa, &shift);
    e += shift;
    if (e < -kExpLimit) {  // below 2^-(2^29): nothing the recursions can tell from 0
        *m = 0.0;
        *eOut = kZeroExp;
        return;
    }
    if (e > kExpLimit) e = kExpLimit;  // held at the limit, never infinite
    *m = mantissa;
    *eOut = static_cast<int>(e);
}

}  // namespace kernel
