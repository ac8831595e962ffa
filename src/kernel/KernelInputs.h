// The plain data the probability-space kernel works from: one sequence as
// arrays, and one parameter set of the module model. The kernel reads them
// and never keeps a pointer past the call.
#pragma once

#include <cstdint>

namespace kernel {

// One sequence of `length` letters, positions counted from 0.
struct Sequence {
    const std::uint8_t* code = nullptr;    // base code of letter j (A 0, C 1, G 2, T 3)
    const std::uint8_t* rcCode = nullptr;  // base code of the complement of letter j
    const int* lastN = nullptr;            // last N (or masked letter) at or before j; -1 if none
    const double* invBg = nullptr;         // 1 / background probability of letter j (RowBackground)
    double logBg = 0.0;                    // ln of the product of those probabilities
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
