// The arrays the kernel reads for one sequence (see Sequence), built once per
// run: the codes of each group of four letters on both strands, and the
// inverse background probabilities. About 10 bytes per letter.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/KernelInputs.h"

namespace kernel {

class SequenceArrays {
  public:
    // n letters: their base codes (A 0, C 1, G 2, T 3; any other letter 0),
    // the base codes of their complements, the last-N index (kept by
    // pointer: it must outlive the arrays' use) and the rows' background
    // probabilities (RowBackground.h), clamped to [kMinRowBg, kMaxRowBg].
    void Build(const std::uint8_t* code, const std::uint8_t* rcCode, const int* lastN,
               const double* prob, int n);

    Sequence View() const;

  private:
    std::vector<std::uint8_t> forwardCodes_, reverseCodes_;
    std::vector<double> invBg_;
    const int* lastN_ = nullptr;
    double logBg_ = 0.0;
    int length_ = 0;
};

// ln of the product of the background probabilities of letters from .. to
// of seq (0 when to < from): what the rows' background adds to a window's
// log-likelihood, as the faithful kernel's background slots sum it. A
// product rescaled by powers of two and one Log: relative error below
// (to - from + 3) x 2^-52.
double LogBackground(const Sequence& seq, int from, int to);

}  // namespace kernel
