// The site recursion inside one module window, in probability space.
//
// For the window of n letters from b, with B_t the product of the rows'
// background probabilities of letters b .. b+t, the faithful kernel's
// H[t] = ln(h_t B_t), and
//   h_0 = 1,  h_t = c_t h_{t-1} + sum over k with t+1 >= w_k of s_k(b+t) h_{t-w_k}
// with h_{-1} = 1, c_t = pi_K once t+1 >= w_min and 1 before, s_k the site
// terms. The probability of a site of motif k on strand d ending at window
// position t, given the window's first t+1 letters, is
//   pi_k z r_{k,d}(b+t) h_{t-w_k} / h_t          (t >= w_k - 1; 0 before)
// with z = 1/2 with both strands, 1 with one.
#pragma once

#include "kernel/KernelInputs.h"
#include "kernel/Model.h"
#include "kernel/Work.h"

namespace kernel {

// The recursion over the window b .. b+n-1 of seq (n >= 1): h[t] x 2^hExp[t]
// for t = 0 .. n-1, and for every t >= w_min - 1 the candidates' cumulative
// probabilities at cumulative[t C + c], C = K (one strand) or 2K (both),
// candidate c = motif 0 forward, motif 0 reverse (both strands), motif 1
// forward, ...; a probability below e^-200 counts 0, as in the faithful
// kernel. The backward draw of sites reads exactly these.
void SiteWindow(const Model& model, const Sequence& seq, int b, int n, Work& work, double* h,
                int* hExp, double* cumulative);

}  // namespace kernel
