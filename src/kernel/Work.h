// Scratch of the kernel, one per thread: grown to the largest chunk seen,
// never shrunk, so the per-position loops allocate nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace kernel {

struct Work {
    // A chunk of letters with a margin before it, for the row fill: codes,
    // complement codes, 1 / background, codes of three letters read forward
    // (16 c[p] + 4 c[p+1] + c[p+2]) and backward on the other strand
    // (16 rc[p] + 4 rc[p-1] + rc[p-2]), products of three 1 / background.
    std::vector<std::uint8_t> code, rcCode, forward3, reverse3;
    std::vector<double> invBg, invBg3;
    // The rows of a chunk (2K planes) and their site terms (K planes).
    std::vector<double> rows, siteTerms;
};

}  // namespace kernel
