// Per-position motif likelihood tables.

#include <algorithm>
#include <cmath>

#include "core/Helpers.h"
#include "model/GibbsDP.h"

// CalLogMotifPr: log-likelihood of a word under one motif matrix (rows of
// A, C, G, T probabilities; at least as many rows as the word has letters),
// summed from 0.0 with the column rising. Letters other than C, G, T count as A.
double CGibbsDP::CalLogMotifPr(CString word, const double* matrix) const {
    double r = 0.0;
    for (int i = 0; i < word.GetLength(); ++i) r += std::log(matrix[4 * i + base::Code(word[i])]);
    return r;
}

namespace {

// Writes motif k's two slots of row j: the window sums, or kLogImpossible
// where the window holds N (and in the reverse slot with one strand).
void StoreWindow(double* row, int k, int j, int w, const int* lastN, bool bothStrands,
                 double forward, double reverse) {
    if (lastN[j] >= j - w + 1) {
        row[2 * k] = kLogImpossible;
        row[2 * k + 1] = kLogImpossible;
    } else {
        row[2 * k] = forward;
        row[2 * k + 1] = bothStrands ? reverse : kLogImpossible;
    }
}

// Log-likelihoods of the four windows whose forward codes start at cf, cf+1,
// cf+2, cf+3 (and, with both strands, of their reverse complements, whose
// codes run backwards from cr, cr+1, ...): each sum runs over the columns
// 0 .. w-1 in order from 0.0, in its own register, so the chains overlap.
template <bool kBothStrands>
void SumFourWindows(const double* lt, int w, const std::uint8_t* cf, const std::uint8_t* cr,
                    double* forward, double* reverse) {
    double f0 = 0.0, f1 = 0.0, f2 = 0.0, f3 = 0.0;
    double r0 = 0.0, r1 = 0.0, r2 = 0.0, r3 = 0.0;
    for (int i = 0; i < w; ++i) {
        const double* column = lt + 4 * i;
        f0 += column[cf[i]];
        f1 += column[cf[i + 1]];
        f2 += column[cf[i + 2]];
        f3 += column[cf[i + 3]];
        if (kBothStrands) {
            r0 += column[cr[-i]];
            r1 += column[cr[1 - i]];
            r2 += column[cr[2 - i]];
            r3 += column[cr[3 - i]];
        }
    }
    forward[0] = f0;
    forward[1] = f1;
    forward[2] = f2;
    forward[3] = f3;
    if (kBothStrands) {
        reverse[0] = r0;
        reverse[1] = r1;
        reverse[2] = r2;
        reverse[3] = r3;
    }
}

}  // namespace

// CalLogPrPos: rewrites the motif slots of every row of every non-empty
// sequence from the matrices: slot 2k the forward and slot 2k+1 the reverse
// log-likelihood of motif k's window ending at the row, kLogImpossible where
// the window starts before the sequence or holds N (and in every reverse slot
// with the forward strand only). The window sums equal
// CalLogMotifPr on the cut (and reverse-complemented) word bit for bit: the
// same logs, added in the same order.
void CGibbsDP::CalLogPrPos(double** posLogPr, const int* seqLengths, double** motifProb) const {
    std::vector<double> logTheta;  // once per fill
    std::vector<int> offset;
    LogMatrices(motifProb, &logTheta, &offset);
    for (int s = 0; s < inputs.seqCount; ++s) {
        const int n = seqLengths[s];
        if (n <= 0) continue;
        FillMotifRows(s, 0, n, logTheta.data(), offset.data(), posLogPr[s]);
    }
}

void CGibbsDP::LogMatrices(double** motifProb, std::vector<double>* logTheta,
                           std::vector<int>* offset) const {
    const int K = settings.motifCount;
    offset->resize(K);
    int total = 0;
    for (int k = 0; k < K; ++k) {
        (*offset)[k] = total;
        total += 4 * state.widths[k];
    }
    logTheta->resize(total);
    for (int k = 0; k < K; ++k) {
        for (int e = 0; e < 4 * state.widths[k]; ++e)
            (*logTheta)[(*offset)[k] + e] = std::log(motifProb[k][e]);
    }
}

// FillMotifRows: each window sum depends on its own letters only, so any
// range of rows gets the values a whole-sequence fill gives.
void CGibbsDP::FillMotifRows(int s, int j0, int j1, const double* logTheta, const int* offset,
                             double* rows) const {
    const int K = settings.motifCount;
    const int stride = 2 * K + 1;
    const int n = static_cast<int>(inputs.seqCodes[s].code.size());
    j1 = std::min(j1, n);
    if (j0 >= j1) return;
    auto rowOf = [rows, j0, stride](int j) {
        return rows + static_cast<long long>(j - j0) * stride;
    };
    const SequenceCodes& sc = inputs.seqCodes[s];
    const std::uint8_t* code = sc.code.data();
    const std::uint8_t* rcCode = sc.rcCode.data();
    const int* lastN = sc.lastN.data();
    for (int k = 0; k < K; ++k) {
        const int w = state.widths[k];
        const double* lt = logTheta + offset[k];
        for (int j = j0; j < std::min(w - 1, j1); ++j) {
            double* row = rowOf(j);
            row[2 * k] = kLogImpossible;
            row[2 * k + 1] = kLogImpossible;
        }
        // four windows at a time, then the rest one by one
        int j = std::max(w - 1, j0);
        for (; j + 3 < j1; j += 4) {
            const std::uint8_t* cf = code + (j - w + 1);
            double forward[4];
            double reverse[4] = {0.0, 0.0, 0.0, 0.0};
            if (settings.bothStrands) {
                SumFourWindows<true>(lt, w, cf, rcCode + j, forward, reverse);
            } else {
                SumFourWindows<false>(lt, w, cf, nullptr, forward, reverse);
            }
            for (int x = 0; x < 4; ++x)
                StoreWindow(rowOf(j + x), k, j + x, w, lastN, settings.bothStrands, forward[x],
                            reverse[x]);
        }
        for (; j < j1; ++j) {
            const std::uint8_t* cf = code + (j - w + 1);
            double f = 0.0;
            double r = 0.0;
            for (int i = 0; i < w; ++i) {
                f += lt[4 * i + cf[i]];
                if (settings.bothStrands) r += lt[4 * i + rcCode[j - i]];
            }
            StoreWindow(rowOf(j), k, j, w, lastN, settings.bothStrands, f, r);
        }
    }
}
