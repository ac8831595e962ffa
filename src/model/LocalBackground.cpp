// Position-specific background from the local composition: each letter's
// probability comes from the letters around it instead of one model for the
// whole input. It replaces the background slot of the likelihood tables and
// every background word score (module windows, site words, width moves,
// alignment, model odds), so module and site sampling and the posterior score
// see the same model.

#include <cmath>

#include "core/Helpers.h"
#include "model/InputFiles.h"

namespace {

// Pseudo-letters added to each window's counts, shared out by the input's
// base frequencies: a window of few letters (a sequence end, a stretch of N)
// falls back towards the global composition.
constexpr double kLocalPseudoCount = 10.0;

// Counting code of a letter (A, C, G, T give 0..3; any other 4, not counted).
inline int Count(char c) {
    return base::kCountCode[static_cast<unsigned char>(c)];
}

}  // namespace

// BuildLocalBackground: for each sequence s and position j, the natural log
// of the probability of letter j under the letter composition of positions
// j - window .. j + window (clipped to the sequence; letters other than A,
// C, G, T not counted; the sequences hold upper-case letters):
//   p_j(b) = (c(b) + kLocalPseudoCount * g(b)) / (T + kLocalPseudoCount)
// with c(b) the count of b in the window, T the letters counted and g(b) the
// input's frequency of b (the first-order model's base frequencies). N (or n)
// gets -1.386; any other letter scores as A, as in the first-order model.
// Word scores sum these values over the word's forward-strand window, so a
// site scores the same against background on either strand, as the
// likelihood tables see it. window = 0 clears the table (the first-order
// background is used). The per-letter model then serves (LetterBackground).
void BuildLocalBackground(int window, RunInputs* inputs, const LogFunctions& logs) {
    inputs->letterLogBg.clear();
    inputs->background = &MarkovBackground();
    if (window <= 0) return;
    inputs->background = &LetterBackground();
    inputs->letterLogBg.resize(inputs->seqCount);
    for (int s = 0; s < inputs->seqCount; ++s) {
        const CString& seq = inputs->seqs[s];
        const int n = seq.GetLength();
        std::vector<double>& out = inputs->letterLogBg[s];
        out.assign(n, 0.0);
        long long count[5] = {0, 0, 0, 0, 0};
        // the window of position 0 is 0 .. min(window, n - 1)
        for (int i = 0; i <= window && i < n; ++i) ++count[Count(seq[i])];
        for (int j = 0; j < n; ++j) {
            if (j > 0) {
                const int enter = j + window;
                const int leave = j - window - 1;
                if (enter < n) ++count[Count(seq[enter])];
                if (leave >= 0) --count[Count(seq[leave])];
            }
            const char c = seq[j];
            if (c == 'N' || c == 'n') {
                out[j] = kLogUnknownLetter;
                continue;
            }
            const int b = base::Code(c);
            const double letters = static_cast<double>(count[0] + count[1] + count[2] + count[3]);
            const double p =
                (static_cast<double>(count[b]) + kLocalPseudoCount * inputs->bgProb[b]) /
                (letters + kLocalPseudoCount);
            out[j] = logs.log(p);
        }
    }
}
