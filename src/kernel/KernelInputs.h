// The plain data the probability-space kernel works from: one sequence as
// arrays, and one parameter set of the module model. The kernel reads them
// and never keeps a pointer past the call.
#pragma once

#include <cstdint>

namespace kernel {

// Letters a table of matrix products covers (Model), and its entries.
constexpr int kGroup = 4;
constexpr int kTableSize = 1 << (2 * kGroup);

// Widths the kernel reads windows of: 1 .. kMaxWidth (the tool's stop at 49).
constexpr int kMaxWidth = 60;
// Positions before a sequence's first letter that its arrays carry, so that
// a window starting before the sequence reads them (its row is masked).
constexpr int kFrontMargin = kMaxWidth + kGroup;

// One sequence of `length` letters as the kernel reads it, made once per run
// by SequenceArrays from the letters' codes, the last-N index and the rows'
// background probabilities. The four arrays of position p are valid for p
// from -kFrontMargin to length - 1; letters outside the sequence count as
// code 0 with background probability 1.
struct Sequence {
    // codes of letters p .. p+3: 64 c[p] + 16 c[p+1] + 4 c[p+2] + c[p+3]
    const std::uint8_t* forwardCodes = nullptr;
    // codes of the complements of letters p, p-1, p-2, p-3, read on the
    // other strand: 64 rc[p] + 16 rc[p-1] + 4 rc[p-2] + rc[p-3]
    const std::uint8_t* reverseCodes = nullptr;
    const double* invBg = nullptr;  // 1 / background probability of letter p
    // invBg[p] x invBg[p+1] x invBg[p+2] x invBg[p+3]: made by FillRows for
    // the rows it fills (null in a SequenceArrays view)
    const double* invBgGroup = nullptr;
    const int* lastN =
        nullptr;         // last N (or masked letter) at or before p; -1 if none (0 .. length-1)
    double logBg = 0.0;  // ln of the product of the background probabilities
    int length = 0;
};

// One parameter set.
struct Parameters {
    int motifCount = 0;                    // K
    const int* widths = nullptr;           // K widths
    const double* const* theta = nullptr;  // K matrices, widths[k] rows of A, C, G, T probabilities
    const double* mixWeights = nullptr;    // K + 1; [K] is the background weight inside modules
    double moduleStartProb = 0.0;          // x
    int moduleLength = 0;                  // L
    bool bothStrands = true;
};

}  // namespace kernel
