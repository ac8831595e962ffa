// Scratch of the kernel, one per thread: grown to the largest chunk seen,
// never shrunk, so the per-position loops allocate nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace kernel {

struct Work {
    // A chunk of letters with a margin before it, for the row fill: codes of
    // kGroup letters read forward (64 c[p] + 16 c[p+1] + 4 c[p+2] + c[p+3])
    // and backward on the other strand (64 rc[p] + 16 rc[p-1] + ...),
    // 1 / background, and products of kGroup of those from p on.
    std::vector<std::uint8_t> forwardCodes, reverseCodes;
    std::vector<double> invBg, invBgGroup;
    // The rows of a chunk (2K planes) and their site terms (K planes); for
    // the odds, each position's module term and forward value in one scale.
    std::vector<double> rows, siteTerms, ending, total;
    // The last values of the module recursion when the caller keeps none.
    std::vector<double> prefixRing, forwardRing;
    std::vector<int> prefixRingExp, forwardRingExp;
};

}  // namespace kernel
