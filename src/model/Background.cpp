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
void BuildBackground(RunInputs* inputs, const LogFunctions& logs) {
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
        inputs->logBgProb[i] = logs.log(inputs->bgProb[i]);
    }
    inputs->background = &MarkovBackground();
}

// CalLogBgPr: background log-probability of a word of at least one letter
// under the first-order chain; N counts as A.
double CGibbsDP::CalLogBgPr(const CString& word) const {
    return MarkovWordLogPr(inputs, word);
}

double CGibbsDP::CalLogBgPrCodes(const std::uint8_t* codes, int m) const {
    return MarkovCodesLogPr(inputs, codes, m);
}

// CalLogBgPrPos: the background slot (index 2K) of every row of every
// sequence, as the run's background model gives it (model/BackgroundModel.h).
void CGibbsDP::CalLogBgPrPos(double** posLogPr, const int* seqLengths) const {
    CalLogBgPrRows(posLogPr, seqLengths, 2 * settings.motifCount + 1, 2 * settings.motifCount);
}

void CGibbsDP::CalLogBgPrRows(double** posLogPr, const int* seqLengths, int stride,
                              int slot) const {
    inputs.background->FillSlots(inputs, posLogPr, seqLengths, stride, slot);
}

// WindowLogBg: background log-probability of the m forward letters of
// sequence s from pos.
double CGibbsDP::WindowLogBg(int s, int pos, int m) const {
    return inputs.background->Window(inputs, s, pos, m);
}

// SiteLogBg: background log-probability of a site of sequence s.
double CGibbsDP::SiteLogBg(int s, const SITEINFO& site) const {
    return inputs.background->Site(inputs, s, site);
}

bool LoadBackgroundFile(const ModelSettings& settings, RunInputs* inputs, SetupError* error) {
    io::ReadFault fault;
    inputs->backgroundFileRows = io::KeptBackground(settings.background.file, inputs->seqCount,
                                                    inputs->seqLengths.data(), &fault);
    if (inputs->backgroundFileRows) return true;
    return BackgroundFileError(settings.background.file, fault.line, fault.what, error);
}
