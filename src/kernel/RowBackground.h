// The background of the kernel's rows: for each position, the probability of
// its letter given its context, whatever model gives it (the first-order
// chain of the input, a local or per-sequence model, a background file). The
// kernel divides every motif window by the product of these probabilities
// over the window, so each row holds P(window | motif) / P(window | background).
#pragma once

namespace kernel {

// A row's probability is clamped to [kMinRowBg, kMaxRowBg] (and NaN to
// kMinRowBg) when SequenceArrays takes it, so that a window of up to 49 letters cannot take its
// ratio past 2^980. Every model of the tool stays inside: the first-order
// chain's smallest entry is 1e-6.
constexpr double kMinRowBg = 0x1p-20;
constexpr double kMaxRowBg = 0x1p20;

// Probability the kernel gives a letter whose background log-probability is
// the tool's -1.386 for N: e^-1.386.
double UnknownLetterProb();

// The first-order chain's row probabilities of a sequence of n letters:
// chain[0..3] the base frequencies, chain[4 + 4a + b] P(b | a), in the A, C,
// G, T codes (any letter other than C, G, T codes as A). Letter 0 gets its
// base frequency, letter j its transition from letter j-1, and a letter that
// is N or follows N gets UnknownLetterProb().
void FirstOrderRowProbabilities(const char* letters, int n, const double* chain, double* out);

// out[j] = Exp(logs[j]): a background kept as logarithms.
void RowProbabilitiesFromLogs(const double* logs, int n, double* out);

}  // namespace kernel
