/*
 * Turns a sequence's letters, or logarithms kept per letter, into per-position background
 * probabilities.
 */
#include "kernel/RowBackground.h"

#include "core/Helpers.h"
#include "kernel/KernelMath.h"

namespace kernel {

double UnknownLetterProb() {
    // Exp runs once, on the first call; each later call returns that same value.
    static const double p = Exp(kLogUnknownLetter);
    return p;
}

void FirstOrderRowProbabilities(const char* letters, int n, const double* chain, double* out) {
    const double unknown = UnknownLetterProb();
    for (int j = 0; j < n; ++j) {
        const char c = letters[j];
        if (j == 0) {
            out[j] = IsN(c) ? unknown : chain[base::Code(c)];
        } else {
            const char prev = letters[j - 1];
            // Transition from code a to code b: e.g. C then G reads chain[4 + 4 + 2] = chain[10].
            out[j] =
                IsN(prev) || IsN(c) ? unknown : chain[4 + 4 * base::Code(prev) + base::Code(c)];
        }
    }
}

void RowProbabilitiesFromLogs(const double* logs, int n, double* out) {
    for (int j = 0; j < n; ++j) out[j] = Exp(logs[j]);
}

}  // namespace kernel
