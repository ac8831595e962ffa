// Scratch of the kernel, one per thread: grown to the largest chunk seen,
// never shrunk, so the per-position loops allocate nothing.
#pragma once

#include <vector>

namespace kernel {

struct Work {
    // The rows of a chunk (2K planes) and their site terms (K planes); for
    // the odds, each position's module term and forward value in one scale.
    std::vector<double> rows, siteTerms, ending, total;
    // 1 / background of each group of letters of a chunk (FillRows)
    std::vector<double> groups;
    // The last values of the module recursion when the caller keeps none.
    std::vector<double> prefixRing, forwardRing;
    std::vector<int> prefixRingExp, forwardRingExp;
};

}  // namespace kernel
