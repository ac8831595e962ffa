/*
 * Implements the two background models behind the BackgroundModel interface. Markov reads the
 * whole-input first-order chain in logBgProb: entries 0..3 are the letters' logs and entry 4 + 4a
 * + b is the log of the step from code a to code b. Where the -b file names a position, its value
 * replaces the chain's. Letters only reads per-position logs already stored in letterLogBg. Both
 * models hold no state, and each is a single instance returned by MarkovBackground or
 * LetterBackground.
 */
#include "model/BackgroundModel.h"

#include <cmath>
#include <vector>

#include "core/Helpers.h"
#include "kernel/RowBackground.h"
#include "model/RunInputs.h"
#include "model/SamplerState.h"

// The first letter's log plus one transition log per adjacent pair. For example, codes 1 then 2
// give logBgProb[1] + logBgProb[10].
double MarkovWordLogPr(const RunInputs& in, const CString& word) {
    const int m = word.GetLength();
    if (m == 0) return 0.0;
    double r = in.logBgProb[base::Code(word[0])];
    for (int i = 0; i < m - 1; ++i) {
        r = r + in.logBgProb[4 + 4 * base::Code(word[i]) + base::Code(word[i + 1])];
    }
    return r;
}

// The same sum over codes. With m <= 0 it returns 0.0, so an empty window adds nothing.
double MarkovCodesLogPr(const RunInputs& in, const std::uint8_t* codes, int m) {
    if (m <= 0) return 0.0;
    double r = in.logBgProb[codes[0]];
    for (int i = 0; i < m - 1; ++i) r = r + in.logBgProb[4 + 4 * codes[i] + codes[i + 1]];
    return r;
}

namespace {

// The -b file's probability of the letter at its row's position (the file
// gives them in the order A, T, C, G).
double FileRowProbability(const RunInputs& in, const io::BackgroundRow& row) {
    // Turns a letter code into its column in the file's A, T, C, G order. With codes A, C, G, T =
    // 0..3, C (code 1) reads column 2.
    static constexpr int kColumnOfCode[4] = {0, 2, 3, 1};  // A, C, G, T codes to that order
    return row.probATCG[kColumnOfCode[base::Code(in.seqs[row.seq][row.pos])]];
}

class Markov : public BackgroundModel {
  public:
    // ln P(letter j | letter j-1), ln P(letter 0) for the first row, and
    // -1.386 where the letter or the pair holds N; then the -b file's values
    // (taken at set-up) in the slots they name.
    void FillSlots(const RunInputs& in, double** rows, const int* seqLengths, int stride,
                   int slot) const override {
        for (int s = 0; s < in.seqCount; ++s) {
            const int n = seqLengths[s];
            const CString& seq = in.seqs[s];
            double* table = rows[s];
            for (int j = 0; j < n; ++j) {
                double v;
                // Row 0 has no previous letter, so it takes the letter's own log-probability
                // instead of a transition.
                if (j == 0) {
                    v = IsN(seq[0]) ? kLogUnknownLetter : in.logBgProb[base::Code(seq[0])];
                } else {
                    const char prev = seq[j - 1];
                    const char cur = seq[j];
                    v = (IsN(prev) || IsN(cur))
                            ? kLogUnknownLetter
                            : in.logBgProb[4 + 4 * base::Code(prev) + base::Code(cur)];
                }
                // The index is computed in long long so that j x stride cannot overflow int on
                // long sequences.
                table[static_cast<long long>(j) * stride + slot] = v;
            }
        }
        // The file's values are written after the chain's and so overwrite them. Swapping the two
        // passes would lose the file's values.
        if (!in.backgroundFileRows) return;
        for (const io::BackgroundRow& row : *in.backgroundFileRows) {
            rows[row.seq][static_cast<long long>(row.pos) * stride + slot] =
                std::log(FileRowProbability(in, row));
        }
    }
    double Window(const RunInputs& in, int s, int pos, int m) const override {
        return MarkovCodesLogPr(in, in.seqCodes[s].code.data() + pos, m);
    }
    // The site's word as stored (its own strand).
    double Site(const RunInputs& in, int, const SITEINFO& site) const override {
        return MarkovWordLogPr(in, site.site);
    }
    double NullModel(const RunInputs& in) const override {
        double total = 0.0;
        for (int s = 0; s < in.seqCount; ++s) total += MarkovWordLogPr(in, in.seqs[s]);
        return total;
    }
    // The chain's probabilities, then the -b file's in the letters it names.
    void LetterProbabilities(
        const RunInputs& in,
        const std::function<void(int, const double*, int)>& take) const override {
        // The file rows are grouped by sequence once. Each sequence then patches only its own
        // positions, without scanning every row per sequence.
        std::vector<std::vector<const io::BackgroundRow*>> fileRows;
        if (in.backgroundFileRows) {
            fileRows.resize(in.seqCount);
            for (const io::BackgroundRow& row : *in.backgroundFileRows)
                fileRows[row.seq].push_back(&row);
        }
        std::vector<double> prob;
        for (int s = 0; s < in.seqCount; ++s) {
            const int n = in.seqLengths[s];
            // A single buffer is reused for all sequences, which is why the values are valid only
            // during take.
            prob.resize(n);
            kernel::FirstOrderRowProbabilities(in.seqs[s].CStr(), n, in.bgProb, prob.data());
            if (!fileRows.empty()) {
                for (const io::BackgroundRow* row : fileRows[s])
                    prob[row->pos] = FileRowProbability(in, *row);
            }
            take(s, prob.data(), n);
        }
    }
};

class Letters : public BackgroundModel {
  public:
    void FillSlots(const RunInputs& in, double** rows, const int* seqLengths, int stride,
                   int slot) const override {
        for (int s = 0; s < in.seqCount; ++s) {
            for (int j = 0; j < seqLengths[s]; ++j) {
                rows[s][static_cast<long long>(j) * stride + slot] = in.letterLogBg[s][j];
            }
        }
    }
    // The sum from 0.0, position rising.
    double Window(const RunInputs& in, int s, int pos, int m) const override {
        const double* v = in.letterLogBg[s].data() + pos;
        double r = 0.0;
        for (int i = 0; i < m; ++i) r = r + v[i];
        return r;
    }
    // The site's forward-strand window.
    double Site(const RunInputs& in, int s, const SITEINFO& site) const override {
        // The forward-strand window at site.pos is used whatever the site's strand, so both
        // strands of one window score the same.
        return Window(in, s, site.pos, site.site.GetLength());
    }
    double NullModel(const RunInputs& in) const override {
        double total = 0.0;
        // The null model is each whole sequence's window, summed over all sequences.
        for (int s = 0; s < in.seqCount; ++s) total += Window(in, s, 0, in.seqs[s].GetLength());
        return total;
    }
    void LetterProbabilities(
        const RunInputs& in,
        const std::function<void(int, const double*, int)>& take) const override {
        std::vector<double> prob;
        for (int s = 0; s < in.seqCount; ++s) {
            const int n = in.seqLengths[s];
            prob.resize(n);
            kernel::RowProbabilitiesFromLogs(in.letterLogBg[s].data(), n, prob.data());
            take(s, prob.data(), n);
        }
    }
};

}  // namespace

const BackgroundModel& MarkovBackground() {
    // A function-local static is built once, on first call, and C++ makes that first construction
    // thread-safe.
    static const Markov model;
    return model;
}

const BackgroundModel& LetterBackground() {
    static const Letters model;
    return model;
}
