// The candidate probabilities of site sampling for a run of window
// positions, in scalar, SSE2 and AVX2 forms (the kernel's own header;
// callers use SiteRecursion.h). Every form computes each candidate's
// probability and the running sum in the same order.
#pragma once

namespace kernel {

struct CandidateJob {
    const double* h = nullptr;  // the window's values and exponents, position t at t
    const int* hExp = nullptr;
    const double* rows = nullptr;  // the chunk's rows: plane p, position t at p stride + t - t0
    int stride = 0;
    int t0 = 0;
    const int* widths = nullptr;
    const double* siteWeight = nullptr;
    int motifCount = 0;
    int strands = 2;
    double* cumulative = nullptr;  // position t's candidates at t x (K x strands)
};

// Positions from .. to-1 (each at least w_min - 1).
void CandidatesScalar(const CandidateJob& job, int from, int to);
// Positions from .. to-1, each at least w_max; as many as fit in whole
// vectors, the rest by the scalar loop.
void CandidatesSse2(const CandidateJob& job, int from, int to);
void CandidatesAvx2(const CandidateJob& job, int from, int to);

}  // namespace kernel
