// The background fitted to each sequence: the per-letter values against a
// direct count of the sequence's letters and pairs, the background slots,
// and the word scores built from the same values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CString.h"
#include "core/Helpers.h"
#include "support/TestSupport.h"

using testsupport::SamplerFixture;

namespace {

int Code(char c) {
    const std::string letters = "ACGT";
    const auto found = letters.find(c);
    return found == std::string::npos ? 0 : static_cast<int>(found);  // others as A
}

// ln p_s of every letter counted directly: the sequence's own letters and
// pairs, 20 pseudo-counts per row shared out by the input's first-order model.
std::vector<double> Direct(const std::string& seq, const double* bgProb) {
    const std::string letters = "ACGT";
    const int n = static_cast<int>(seq.size());
    double base[4] = {0, 0, 0, 0}, pair[4][4] = {}, from[4] = {0, 0, 0, 0}, total = 0;
    for (int j = 0; j < n; ++j) {
        if (letters.find(seq[j]) != std::string::npos) {
            base[Code(seq[j])] += 1;
            total += 1;
        }
        if (j + 1 < n && !IsN(seq[j]) && !IsN(seq[j + 1])) {
            pair[Code(seq[j])][Code(seq[j + 1])] += 1;
            from[Code(seq[j])] += 1;
        }
    }
    std::vector<double> out;
    for (int j = 0; j < n; ++j) {
        const int b = Code(seq[j]);
        if (IsN(seq[j])) {
            out.push_back(-1.386);
        } else if (j == 0 || IsN(seq[j - 1])) {
            out.push_back(std::log((base[b] + 20.0 * bgProb[b]) / (total + 20.0)));
        } else {
            const int a = Code(seq[j - 1]);
            out.push_back(std::log((pair[a][b] + 20.0 * bgProb[4 + 4 * a + b]) / (from[a] + 20.0)));
        }
    }
    return out;
}

}  // namespace

TEST(SequenceBackground, LetterValuesSlotsAndWordScoresAgreeWithDirectCount) {
    // a CA-rich sequence, a GC-rich one with N, and an AT-rich one
    SamplerFixture f(
        ">ca\nCACACACAGTCACACACATGCACACA\n>gc\nGGCGCCNGCGGCCGCATGCCGGC\n>at\nATTATAAATTTAGCATAT\n");
    f.Setup();
    BuildSequenceBackground(&f.inputs);
    const int K = f.settings.motifCount;
    const int stride = 2 * K + 1;
    for (int s = 0; s < f->inputs.seqCount; ++s) {
        const std::string seq = f->inputs.seqs[s].CStr();
        const int n = static_cast<int>(seq.size());
        const std::vector<double> direct = Direct(seq, f->inputs.bgProb);
        ASSERT_EQ(f->inputs.letterLogBg[s].size(), direct.size());
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(f->inputs.letterLogBg[s][j], direct[j], 1e-12) << s << ":" << j;
            EXPECT_TRUE(std::isfinite(f->inputs.letterLogBg[s][j]));
        }
        // the background slots of the tables hold the same values
        std::vector<double> table(static_cast<std::size_t>(n) * stride, 99.0);
        std::vector<double*> blocks(f->inputs.seqCount, table.data());
        std::vector<int> lengths(f->inputs.seqCount, 0);
        lengths[s] = n;
        f->CalLogBgPrPos(blocks.data(), lengths.data());
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(table[j * stride + 2 * K], f->inputs.letterLogBg[s][j]);
        // a window, and a site on either strand, score as the sum of their letters
        testsupport::ExpectWordScoresAreLetterSums(*f, s, direct, {{0, 1}, {2, 6}, {n - 4, 4}});
    }
    // each sequence's own chain: CA follows AC far more in the first sequence
    // than in the whole input
    const double caInCa = f->inputs.letterLogBg[0][1];  // A after C
    EXPECT_GT(caInCa, std::log(f->inputs.bgProb[4 + 4 * 1 + 0]));
}
