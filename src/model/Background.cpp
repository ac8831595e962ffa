// First-order Markov background: estimation, word scores and the background
// slot of the likelihood tables.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Helpers.h"
#include "core/Messages.h"
#include "io/ByteSource.h"
#include "io/KeptInputs.h"
#include "model/GibbsDP.h"
#include "model/InputFiles.h"

namespace {

// Probability given to a base or a transition that the input never shows.
// Without it a letter that never occurs (or one that is never followed by
// some letter) has probability 0, whose log is minus infinity. It is below
// any frequency a real input of a million letters can show; entries that do
// occur are left exactly as counted.
constexpr double kBgFloor = 1e-6;

bool BackgroundFileError(const std::string& name, long lineNo, const std::string& what,
                         SetupError* error) {
    error->line = "Background file error: " + io::InputName(name) +
                  (lineNo > 0 ? ", line " + std::to_string(lineNo) : std::string()) + ": " + what;
    error->detail.clear();
    return false;
}

}  // namespace

// BuildBackground: counts letters (A, C, G, T only) and two-letter words (any
// pair without N, other letters counting as A) over all sequences, divides
// each transition row by the raw count of its first letter and the base
// counts by their sum. A letter that never occurs gets a uniform transition
// row; any base or transition still at 0 gets kBgFloor, so every log is finite.
void BuildBackground(RunInputs* inputs) {
    for (double& p : inputs->bgProb) p = 0.0;
    for (int s = 0; s < inputs->seqCount; ++s) {
        const CString& seq = inputs->seqs[s];
        const int n = seq.GetLength();
        for (int j = 0; j < n; ++j) {
            const char c = seq[j];
            if (c == 'A' || c == 'C' || c == 'G' || c == 'T') inputs->bgProb[base::Code(c)] += 1.0;
            if (j < n - 1) {
                const char next = seq[j + 1];
                if (!IsN(c) && !IsN(next))
                    inputs->bgProb[4 + 4 * base::Code(c) + base::Code(next)] += 1.0;
            }
        }
    }
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            double& p = inputs->bgProb[4 + 4 * a + b];
            p = inputs->bgProb[a] > 0.0 ? p / inputs->bgProb[a] : 0.25;
        }
    }
    const double total =
        inputs->bgProb[0] + inputs->bgProb[1] + inputs->bgProb[2] + inputs->bgProb[3];
    for (int a = 0; a < 4; ++a) inputs->bgProb[a] = total > 0.0 ? inputs->bgProb[a] / total : 0.25;
    for (int i = 0; i < 20; ++i) {
        if (inputs->bgProb[i] <= 0.0) inputs->bgProb[i] = kBgFloor;
        inputs->logBgProb[i] = std::log(inputs->bgProb[i]);
    }
}

// CalLogBgPr: background log-probability of a word of at least one letter;
// N counts as A.
double CGibbsDP::CalLogBgPr(const CString& word) const {
    const int m = word.GetLength();
    if (m == 0) return 0.0;
    double r = inputs.logBgProb[base::Code(word[0])];
    for (int i = 0; i < m - 1; ++i) {
        r = r + inputs.logBgProb[4 + 4 * base::Code(word[i]) + base::Code(word[i + 1])];
    }
    return r;
}

double CGibbsDP::CalLogBgPrCodes(const std::uint8_t* codes, int m) const {
    if (m <= 0) return 0.0;
    double r = inputs.logBgProb[codes[0]];
    for (int i = 0; i < m - 1; ++i) r = r + inputs.logBgProb[4 + 4 * codes[i] + codes[i + 1]];
    return r;
}

// CalLogBgPrPos: the background slot (index 2K) of every row of every
// sequence: ln P(letter j | letter j-1), ln P(letter 0) for the first row, and
// -1.386 where the letter or the pair holds N. With -b the file's per-position
// values (inputs.backgroundFileRows, taken at set-up) then replace the slots
// they name.
void CGibbsDP::CalLogBgPrPos(double** posLogPr, const int* seqLengths) const {
    CalLogBgPrRows(posLogPr, seqLengths, 2 * settings.motifCount + 1, 2 * settings.motifCount);
}

void CGibbsDP::CalLogBgPrRows(double** posLogPr, const int* seqLengths, int stride,
                              int slot) const {
    for (int s = 0; s < inputs.seqCount; ++s) {
        const int n = seqLengths[s];
        const CString& seq = inputs.seqs[s];
        double* table = posLogPr[s];
        for (int j = 0; j < n; ++j) {
            double v;
            if (j == 0) {
                v = IsN(seq[0]) ? kLogUnknownLetter : inputs.logBgProb[base::Code(seq[0])];
            } else {
                const char prev = seq[j - 1];
                const char cur = seq[j];
                v = (IsN(prev) || IsN(cur))
                        ? kLogUnknownLetter
                        : inputs.logBgProb[4 + 4 * base::Code(prev) + base::Code(cur)];
            }
            table[static_cast<long long>(j) * stride + slot] = v;
        }
    }
    LocalBgRows(posLogPr, seqLengths, stride, slot);
    if (!inputs.backgroundFileRows) return;

    // A, C, G, T codes to the file's probability order A, T, C, G
    static constexpr int kColumnOfCode[4] = {0, 2, 3, 1};
    for (const io::BackgroundRow& row : *inputs.backgroundFileRows) {
        const int code = base::Code(inputs.seqs[row.seq][row.pos]);
        posLogPr[row.seq][static_cast<long long>(row.pos) * stride + slot] =
            std::log(row.probATCG[kColumnOfCode[code]]);
    }
}

bool LoadBackgroundFile(const ModelSettings& settings, RunInputs* inputs, SetupError* error) {
    io::ReadFault fault;
    inputs->backgroundFileRows = io::KeptBackground(settings.background.file, inputs->seqCount,
                                                    inputs->seqLengths.data(), &fault);
    if (inputs->backgroundFileRows) return true;
    return BackgroundFileError(settings.background.file, fault.line, fault.what, error);
}
