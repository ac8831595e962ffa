#include "kernel/RowBackground.h"

#include "core/Helpers.h"
#include "kernel/KernelMath.h"

namespace kernel {

double UnknownLetterProb() {
    static const double p = Exp(kLogUnknownLetter);
    return p;
}

double PrepareRowBackground(const double* prob, int n, double* invBg) {
    double m = 1.0;
    long long e = 0;
    for (int j = 0; j < n; ++j) {
        double p = prob[j];
        if (!(p >= kMinRowBg)) p = kMinRowBg;
        if (p > kMaxRowBg) p = kMaxRowBg;
        invBg[j] = 1.0 / p;
        m = m * p;
        if (m < 0x1p-256 || m > 0x1p256) {  // each factor moves m by at most 2^20
            double mant;
            long long shift;
            SplitExponent(m, &mant, &shift);
            m = mant;
            e += shift;
        }
    }
    return LogScaled(m, e);
}

void FirstOrderRowProbabilities(const char* letters, int n, const double* chain, double* out) {
    const double unknown = UnknownLetterProb();
    for (int j = 0; j < n; ++j) {
        const char c = letters[j];
        if (j == 0) {
            out[j] = IsN(c) ? unknown : chain[base::Code(c)];
        } else {
            const char prev = letters[j - 1];
            out[j] =
                IsN(prev) || IsN(c) ? unknown : chain[4 + 4 * base::Code(prev) + base::Code(c)];
        }
    }
}

void RowProbabilitiesFromLogs(const double* logs, int n, double* out) {
    for (int j = 0; j < n; ++j) out[j] = Exp(logs[j]);
}

}  // namespace kernel
