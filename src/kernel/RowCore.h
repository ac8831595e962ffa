// The inner loop of the row fill for one motif, in its scalar, SSE2 and AVX2
// forms (the kernel's own header; callers use ProbabilityRows.h). Every form
// computes, for each row, the same products in the same order.
#pragma once

#include "kernel/KernelInputs.h"

namespace kernel {

struct MotifRowJob {
    const double* tables = nullptr;  // the motif's first table of products (Model)
    int groups = 0;
    int width = 0;
    Sequence seq;
    int j0 = 0;
    int j1 = 0;
    bool bothStrands = true;
    double* forward = nullptr;  // row j at j - j0
    double* reverse = nullptr;
};

// Rows from .. j1-1.
void MotifRowsScalar(const MotifRowJob& job, int from);
// Rows j0 .. j1-1, as many as fit in whole vectors, the rest by the scalar loop.
void MotifRowsSse2(const MotifRowJob& job);
void MotifRowsAvx2(const MotifRowJob& job);

}  // namespace kernel
