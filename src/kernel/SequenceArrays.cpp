/*
 * Builds once per sequence the arrays the kernel reads, padded by kFrontMargin slots before
 * position 0 (codes 0, inverse background 1) so that windows may index before the sequence; View
 * hands out pointers shifted past that margin. The clamped background's product is kept as a
 * mantissa and a power of two and its log stored, and LogBackground forms the same kind of product
 * for any range.
 */
#include "kernel/SequenceArrays.h"

#include "kernel/KernelMath.h"
#include "kernel/RowBackground.h"

namespace kernel {

void SequenceArrays::Build(const std::uint8_t* code, const std::uint8_t* rcCode, const int* lastN,
                           const double* prob, int n) {
    length_ = n > 0 ? n : 0;
    lastN_ = lastN;
    const int size = kFrontMargin + length_;
    forwardCodes_.assign(size, 0);
    reverseCodes_.assign(size, 0);
    invBg_.assign(size, 1.0);
    auto c = [&](int p) { return p >= 0 && p < length_ ? code[p] : 0; };
    auto rc = [&](int p) { return p >= 0 && p < length_ ? rcCode[p] : 0; };
    // the clamped background and ln of its product, rescaled by powers of two
    // (each factor moves the product by at most 2^20)
    double m = 1.0;
    long long e = 0;
    for (int p = 0; p < length_; ++p) {
        double q = prob[p];
        // The negated test also sends NaN to kMinRowBg.
        if (!(q >= kMinRowBg)) q = kMinRowBg;
        if (q > kMaxRowBg) q = kMaxRowBg;
        invBg_[kFrontMargin + p] = 1.0 / q;
        m = m * q;
        // Each factor lies within 2^-20 .. 2^20, so m cannot leave the range of a double between
        // two rescales.
        if (m < 0x1p-256 || m > 0x1p256) {
            double mantissa;
            long long shift;
            SplitExponent(m, &mantissa, &shift);
            m = mantissa;
            e += shift;
        }
    }
    logBg_ = LogScaled(m, e);
    for (int p = -kFrontMargin; p < length_; ++p) {
        int f = 0;
        int r = 0;
        for (int u = 0; u < kGroup; ++u) {
            f = 4 * f + c(p + u);
            // Forward packs letters p .. p+3 with the first most significant (A C G T gives 27);
            // reverse packs the complements at p, p-1, .., p-3; letters outside the sequence count
            // 0.
            r = 4 * r + rc(p - u);
        }
        forwardCodes_[kFrontMargin + p] = static_cast<std::uint8_t>(f);
        reverseCodes_[kFrontMargin + p] = static_cast<std::uint8_t>(r);
    }
}

double LogBackground(const Sequence& seq, int from, int to) {
    double m = 1.0;
    long long e = 0;
    for (int p = from; p <= to; ++p) {
        m = m * seq.invBg[p];
        if (m < 0x1p-256 || m > 0x1p256) {  // each factor moves m by at most 2^20
            double mantissa;
            long long shift;
            SplitExponent(m, &mantissa, &shift);
            m = mantissa;
            e += shift;
        }
    }
    // The product is of inverse probabilities, hence the minus.
    return -LogScaled(m, e);
}

Sequence SequenceArrays::View() const {
    Sequence seq;
    seq.forwardCodes = forwardCodes_.data() + kFrontMargin;
    seq.reverseCodes = reverseCodes_.data() + kFrontMargin;
    seq.invBg = invBg_.data() + kFrontMargin;
    seq.lastN = lastN_;
    seq.logBg = logBg_;
    seq.length = length_;
    return seq;
}

}  // namespace kernel
