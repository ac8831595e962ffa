// The kernel's likelihood rows against the faithful tables: each ratio is
// exp(motif log-likelihood - background logs of the window), and exactly 0
// where the faithful slot marks an impossible window. The first-order
// chain's row probabilities are those of the faithful background slots.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Helpers.h"
#include "kernel/KernelHarness.h"
#include "kernel/ProbabilityRows.h"
#include "kernel/RowBackground.h"

using kerneltest::Harness;
using kerneltest::MaxDiff;

namespace {

// Relative tolerance for MaxDiff::Prob on each likelihood ratio, which is compared as a
// probability rather than as a log.
constexpr double kRowTolerance = 1e-12;

}  // namespace

// For every equivalence case, fills the rows of each non-empty sequence in one call over [0, n)
// and checks each of its 2K ratios against the faithful table row at the same position.
TEST(ProbabilityRows, AreTheFaithfulWindowsOverTheirBackground) {
    for (const auto& c : kerneltest::EquivalenceCases()) {
        SCOPED_TRACE(c.name);
        Harness h(c.input);
        const int K = h.K();
        MaxDiff diff;
        int impossibleNonZero = 0;
        for (int s = 0; s < static_cast<int>(c.input.lengths.size()); ++s) {
            const int n = h.Length(s);
            if (n == 0) continue;
            // The kernel's rows are plane-major: plane 2k+d holds n ratios, so position j of that
            // plane sits at (2k+d)*n + j. For example, K = 2, n = 100, plane 3, j = 5 gives index
            // 305.
            std::vector<double> rows(static_cast<std::size_t>(2 * K) * n);
            kernel::FillRows(h.model, h.Sequence(s), 0, n, rows.data());
            for (int j = 0; j < n; ++j) {
                // The faithful table is row-major instead, with 2K+1 slots per position; the last
                // slot is the background.
                const double* row = h.Table(s) + static_cast<std::size_t>(j) * (2 * K + 1);
                for (int k = 0; k < K; ++k) {
                    const int w = c.input.widths[k];
                    for (int d = 0; d < 2; ++d) {
                        const double ratio = rows[static_cast<std::size_t>(2 * k + d) * n + j];
                        // Impossible windows are only counted, never fed to diff, so each one must
                        // give a ratio of exactly 0.0 and none can distort the worst relative
                        // difference.
                        if (row[2 * k + d] == kLogImpossible) {
                            impossibleNonZero += ratio != 0.0;
                            continue;
                        }
                        // A window of width w ending at j covers letters j-w+1..j. For example, w
                        // = 10 and j = 20 subtract the background logs of letters 11..20.
                        diff.Prob(ratio, std::exp(row[2 * k + d] - h.SlotSum(s, j - w + 1, j)));
                    }
                }
            }
        }
        EXPECT_EQ(impossibleNonZero, 0);
        EXPECT_LE(diff.worst, kRowTolerance);
        RecordProperty(std::string(c.name) + ": rows", kerneltest::Figures({diff.worst}));
    }
}

TEST(ProbabilityRows, FirstOrderRowsAreTheBackgroundSlots) {
    Harness h([] {
        kerneltest::CaseInput input;
        input.lengths = {1, 2, 250};
        input.widths = {10};
        input.nShare = 0.1;
        return input;
    }());
    // Sequences of lengths 1, 2 and 250 reach the shortest cases. With one motif the faithful
    // stride is 3, and slot 2 of each row is the background log.
    CGibbsDP& g = h.g();
    for (int s = 0; s < 3; ++s) {
        const int n = h.Length(s);
        std::vector<double> prob(n);
        kernel::FirstOrderRowProbabilities(g.inputs.seqs[s].CStr(), n, g.inputs.bgProb,
                                           prob.data());
        for (int j = 0; j < n; ++j) {
            const double slot = h.Table(s)[static_cast<std::size_t>(j) * 3 + 2];  // K = 1
            // The tolerance is relative, 2e-15 times the expected probability.
            EXPECT_NEAR(prob[j], std::exp(slot), 2e-15 * std::exp(slot)) << "row " << j;
        }
    }
}
