// The position-specific background from the local composition: the
// per-letter values against a direct count on a short sequence, the
// background slots, and every word score built from the same values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CString.h"
#include "core/Helpers.h"
#include "support/TestSupport.h"

using testsupport::SamplerFixture;

namespace {

const char* const kSeq = "ACGTTTNAAGCGCATGGGGCAtATTTAC";

// ln p_j(letter j) counted directly: the upper-case A, C, G, T letters of
// j - W .. j + W, ten pseudo-letters shared out by the global frequencies.
std::vector<double> Direct(const std::string& seq, int W, const double* bgProb) {
    const std::string letters = "ACGT";
    std::vector<double> out;
    const int n = static_cast<int>(seq.size());
    for (int j = 0; j < n; ++j) {
        if (seq[j] == 'N' || seq[j] == 'n') {
            out.push_back(-1.386);
            continue;
        }
        double count[4] = {0, 0, 0, 0};
        double total = 0;
        for (int i = std::max(0, j - W); i <= std::min(n - 1, j + W); ++i) {
            const auto b = letters.find(seq[i]);
            if (b == std::string::npos) continue;
            count[b] += 1;
            total += 1;
        }
        const auto found = letters.find(seq[j]);
        const int b = found == std::string::npos ? 0 : static_cast<int>(found);  // others as A
        out.push_back(std::log((count[b] + 10.0 * bgProb[b]) / (total + 10.0)));
    }
    return out;
}

}  // namespace

TEST(LocalBackground, LetterValuesSlotsAndWordScoresAgreeWithDirectCount) {
    SamplerFixture f(std::string(">a\n") + kSeq + "\n>b\nGGGCCCAAAT\n");
    f.Setup();
    const int W = 3;
    BuildLocalBackground(W, &f.inputs);
    const int K = f.settings.motifCount;
    const int stride = 2 * K + 1;
    for (int s = 0; s < f->inputs.seqCount; ++s) {
        const std::string seq = f->inputs.seqs[s].CStr();
        const int n = static_cast<int>(seq.size());
        const std::vector<double> direct = Direct(seq, W, f->inputs.bgProb);
        ASSERT_EQ(f->inputs.letterLogBg[s].size(), direct.size());
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(f->inputs.letterLogBg[s][j], direct[j], 1e-12) << s << ":" << j;

        // the background slots of the tables hold the same values; motif slots are untouched
        std::vector<double> table(static_cast<std::size_t>(n) * stride, 99.0);
        double* block = table.data();
        std::vector<double*> blocks(f->inputs.seqCount, block);
        std::vector<int> lengths(f->inputs.seqCount, 0);
        lengths[s] = n;
        f->CalLogBgPrPos(blocks.data(), lengths.data());
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(table[j * stride + 2 * K], f->inputs.letterLogBg[s][j]);
            EXPECT_EQ(table[j * stride], 99.0);
        }

        // a window, and a site on either strand, score as the sum of their letters
        testsupport::ExpectWordScoresAreLetterSums(*f, s, direct,
                                                   {{0, 1}, {2, 5}, {n - 4, 4}, {0, n}});
    }
    // the null model of the model odds is the sum over all letters
    double all = 0.0;
    for (int s = 0; s < f->inputs.seqCount; ++s) {
        for (const double v : f->inputs.letterLogBg[s]) all += v;
    }
    EXPECT_NEAR(f->CalLogNullModel(), all, 1e-9);
}

// Window 0 leaves the first-order model in charge of every word score.
TEST(LocalBackground, WindowZeroKeepsTheFirstOrderModel) {
    SamplerFixture f(std::string(">a\n") + kSeq + "\n");
    f.Setup();
    BuildLocalBackground(0, &f.inputs);
    EXPECT_TRUE(f->inputs.letterLogBg.empty());
    SITEINFO site;
    site.pos = 3;
    site.strand = 0;
    site.site = Reverse(f->inputs.seqs[0].Mid(3, 6));
    EXPECT_EQ(f->SiteLogBg(0, site), f->CalLogBgPr(site.site));
    EXPECT_EQ(f->WindowLogBg(0, 3, 6), f->CalLogBgPr(f->inputs.seqs[0].Mid(3, 6)));
}
