// The odds of module ends from their terms, in scalar, SSE2 and AVX2 forms
// (the kernel's own header; callers use ModuleRecursion.h): for each
// position, the module's term over the forward value (both in one scale; 0
// when the forward value is 0), or -1 where that is e^-200 or less.
#pragma once

namespace kernel {

void OddsScalar(const double* ending, const double* total, double* odds, int count);
void OddsSse2(const double* ending, const double* total, double* odds, int count);
void OddsAvx2(const double* ending, const double* total, double* odds, int count);

}  // namespace kernel
