#include "model/MarkovBackground.h"

#include <cmath>

#include "core/Helpers.h"

namespace model {

namespace {

// Pseudo-counts of a context, shared out by the chain one order lower.
constexpr double kMarkovPseudoCount = 10.0;

// The code of a context of length k ending before position j (base 4, the
// farthest letter highest).
int ContextCode(const std::string& s, int j, int k) {
    int code = 0;
    for (int i = j - k; i < j; ++i) code = 4 * code + base::Code(s[i]);
    return code;
}

}  // namespace

std::vector<std::vector<double>> MarkovLetterLogs(const std::vector<std::string>& fitted,
                                                  const std::vector<std::string>& scored,
                                                  int order) {
    // counts[k][4 * context + b]: letter b after a context of length k.
    std::vector<std::vector<double>> counts(order + 1);
    for (int k = 0; k <= order; ++k) counts[k].assign(static_cast<std::size_t>(4) << (2 * k), 0.0);
    for (const std::string& s : fitted) {
        int clean = 0;  // letters since the last N
        for (int j = 0; j < static_cast<int>(s.size()); ++j) {
            if (IsN(s[j])) {
                clean = 0;
                continue;
            }
            const int b = base::Code(s[j]);
            for (int k = 0; k <= order && k <= clean; ++k)
                counts[k][4 * ContextCode(s, j, k) + b] += 1.0;
            ++clean;
        }
    }
    // probs[k][4 * context + b], smoothed towards order k - 1.
    std::vector<std::vector<double>> logs(order + 1);
    std::vector<double> lower(4);
    {
        double total = 0.0;
        for (int b = 0; b < 4; ++b) total += counts[0][b];
        for (int b = 0; b < 4; ++b) lower[b] = (counts[0][b] + 1.0) / (total + 4.0);
    }
    std::vector<std::vector<double>> probs(order + 1);
    probs[0] = lower;
    for (int k = 1; k <= order; ++k) {
        const int contexts = 1 << (2 * k);
        probs[k].assign(static_cast<std::size_t>(4) * contexts, 0.0);
        for (int c = 0; c < contexts; ++c) {
            const int shorter = c & ((1 << (2 * (k - 1))) - 1);  // drop the farthest letter
            double total = 0.0;
            for (int b = 0; b < 4; ++b) total += counts[k][4 * c + b];
            for (int b = 0; b < 4; ++b)
                probs[k][4 * c + b] =
                    (counts[k][4 * c + b] + kMarkovPseudoCount * probs[k - 1][4 * shorter + b]) /
                    (total + kMarkovPseudoCount);
        }
    }
    for (int k = 0; k <= order; ++k) {
        logs[k].resize(probs[k].size());
        for (std::size_t i = 0; i < probs[k].size(); ++i) logs[k][i] = std::log(probs[k][i]);
    }
    std::vector<std::vector<double>> out(scored.size());
    for (std::size_t s = 0; s < scored.size(); ++s) {
        const std::string& seq = scored[s];
        out[s].assign(seq.size(), 0.0);
        int clean = 0;
        for (int j = 0; j < static_cast<int>(seq.size()); ++j) {
            if (IsN(seq[j])) {
                out[s][j] = kLogUnknownLetter;
                clean = 0;
                continue;
            }
            const int k = clean < order ? clean : order;
            out[s][j] = logs[k][4 * ContextCode(seq, j, k) + base::Code(seq[j])];
            ++clean;
        }
    }
    return out;
}

}  // namespace model
