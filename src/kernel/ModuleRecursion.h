// The module forward recursion of one sequence in probability space.
//
// With B_i the product of the rows' background probabilities of letters
// 0 .. i, the faithful kernel's log values are
//   G[i] = ln(g_i B_i)          in-module prefix (the letters 0 .. i inside one module)
//   W[i] = ln(g_i / g_{i-a}) + ln(B_i / B_{i-a})    module window ending at i
//   F[i] = ln(f_i B_i)          forward value (modules ending at or before i)
// with g_{-1} = f_{-1} = 1, and the kernel computes g and f from the rows'
// ratios:
//   g_0 = pi_K,  g_i = pi_K g_{i-1} + sum_k s_k(i) g_{i-w_k}   (s_k: SiteTerms; no site at i = 0)
//   f_i = 1 for i <= a-2,  f_i = (1 - x) f_{i-1} + x f_{i-a} g_i / g_{i-a}
// and the odds of a module ending at i, x f_{i-a} (g_i / g_{i-a}) / f_i.
#pragma once

#include "kernel/KernelInputs.h"
#include "kernel/Model.h"
#include "kernel/Work.h"

namespace kernel {

// Rows the recursions take at a time.
constexpr int kChunkRows = 512;

// Arrays of seq.length entries, owned by the caller. Value i is
// g[i] x 2^gExp[i] (and likewise f); see ScaledValues.h. g (with gExp) and f
// (with fExp) may be null: the recursion then keeps only the values it
// reads back, in the work's rings (the draw of modules needs g; the
// log-likelihood needs neither).
struct ModuleArrays {
    double* g = nullptr;
    int* gExp = nullptr;
    double* f = nullptr;
    int* fExp = nullptr;
    // The probability that a module ends at i given letters 0 .. i, for
    // i = a-1 .. n-1 (a = min(L, n)); -1 where it is e^-200 or less, where the
    // draw takes no random number. Null when not wanted.
    double* odds = nullptr;
};

// The recursion over seq; returns ln P(seq | module model), the faithful
// F[n-1] (0 for an empty sequence). Never NaN or infinite.
double ModuleForward(const Model& model, const Sequence& seq, Work& work, const ModuleArrays& out);

// ln(g_i / g_j) for two prefix values (j = -1: the empty prefix, 1): the
// faithful G[i] - G[j] less the rows' background logs of letters j+1 .. i.
double LogPrefixRatio(const double* g, const int* gExp, int i, int j);

}  // namespace kernel
