// A first-order background fitted to each sequence: the letters of a GC-rich
// or AT-rich sequence, or of one rich in a dinucleotide, are explained by
// their own sequence's chain instead of one chain for the whole input. It
// fills the same per-position table as the local background, so every slot
// and word score sees it.

#include <cmath>

#include "core/Helpers.h"
#include "model/InputFiles.h"

namespace {

// Pseudo-counts per row of the sequence's chain (and of its base
// frequencies), shared out by the input's own chain: a short sequence falls
// back towards the whole input's model.
constexpr double kSequencePseudoCount = 20.0;

}  // namespace

// BuildSequenceBackground: for each sequence s, with c_s(b) the count of
// letter b (A, C, G, T), c_s(a, b) that of the pair ab (no N in it; other
// letters counting as A) and T_s, c_s(a) their totals,
//   p_s(b)     = (c_s(b) + k g(b)) / (T_s + k)
//   p_s(b | a) = (c_s(a, b) + k g(b | a)) / (c_s(a) + k)
// with k = kSequencePseudoCount and g the input's first-order model. The
// table holds ln p_s(b | a) for a letter after a letter, ln p_s(b) for the
// first letter and a letter after N, -1.386 for N; any other letter scores
// as A, as in the first-order model.
void BuildSequenceBackground(RunInputs* inputs, const LogFunctions& logs) {
    inputs->letterLogBg.assign(inputs->seqCount, std::vector<double>());
    inputs->background = &LetterBackground();
    for (int s = 0; s < inputs->seqCount; ++s) {
        const CString& seq = inputs->seqs[s];
        const int n = seq.GetLength();
        double base[4] = {0, 0, 0, 0};
        double pair[16] = {};
        double from[4] = {0, 0, 0, 0};
        for (int j = 0; j < n; ++j) {
            const char c = seq[j];
            if (c == 'A' || c == 'C' || c == 'G' || c == 'T') base[base::Code(c)] += 1.0;
            if (j + 1 < n && !IsN(c) && !IsN(seq[j + 1])) {
                pair[4 * base::Code(c) + base::Code(seq[j + 1])] += 1.0;
                from[base::Code(c)] += 1.0;
            }
        }
        const double total = base[0] + base[1] + base[2] + base[3];
        double logBase[4];
        double logPair[16];
        for (int b = 0; b < 4; ++b) {
            logBase[b] = logs.log((base[b] + kSequencePseudoCount * inputs->bgProb[b]) /
                                  (total + kSequencePseudoCount));
        }
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b) {
                logPair[4 * a + b] = logs.log(
                    (pair[4 * a + b] + kSequencePseudoCount * inputs->bgProb[4 + 4 * a + b]) /
                    (from[a] + kSequencePseudoCount));
            }
        }
        std::vector<double>& out = inputs->letterLogBg[s];
        out.assign(n, 0.0);
        for (int j = 0; j < n; ++j) {
            const char c = seq[j];
            if (IsN(c)) {
                out[j] = kLogUnknownLetter;
            } else if (j == 0 || IsN(seq[j - 1])) {
                out[j] = logBase[base::Code(c)];
            } else {
                out[j] = logPair[4 * base::Code(seq[j - 1]) + base::Code(c)];
            }
        }
    }
}
