// The kernel's likelihood rows: for each position j and motif k, the ratio
// P(window | motif k) / P(window | background) of the window of w_k letters
// that ends at j, read on the forward strand and, as its reverse complement,
// on the other. 0 where the window starts before the sequence or holds an N
// (or masked letter), and in every reverse slot with one strand.
#pragma once

#include <vector>

#include "kernel/KernelInputs.h"
#include "kernel/Model.h"

namespace kernel {

// A ratio is at most this (2^512): far above any real window, and low
// enough that the recursions' sums cannot overflow.
constexpr double kMaxRatio = 0x1p512;

// Rows j0 .. j1-1 of seq (0 <= j0 <= j1 <= seq.length), in 2K planes of
// m = j1 - j0 values: motif k's forward ratio of row j at
// rows[2k m + (j - j0)], its reverse ratio at rows[(2k + 1) m + (j - j0)].
// The window product is the product of its matrix entries, taken kGroup
// columns at a time from the model's tables in the order of the columns,
// times the product of 1 / background over its letters, taken kGroup letters
// at a time from its first letter (the rest one by one); at most kMaxRatio.
// The products of 1 / background kGroup letters at a time are made for the
// chunk in groupScratch (grown as needed), not kept for the sequence.
void FillRows(const Model& model, const Sequence& seq, int j0, int j1, double* rows,
              std::vector<double>* groupScratch);
// The same with scratch of its own (for tests).
void FillRows(const Model& model, const Sequence& seq, int j0, int j1, double* rows);

// The site term of motif k at each row: the ratio summed over the strands
// (forward plus reverse, with both strands) times the model's site weight;
// K planes of m values from the 2K planes of FillRows.
void SiteTerms(const Model& model, const double* rows, int m, double* terms);

}  // namespace kernel
