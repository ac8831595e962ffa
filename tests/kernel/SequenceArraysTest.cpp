// A sequence's kernel arrays: the background log-likelihood of any stretch,
// as the faithful background slots sum it (the module draw adds it to the
// kernel's prefix ratios to get the faithful window values), and of the
// whole sequence.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/KernelHarness.h"
#include "kernel/SequenceArrays.h"

TEST(SequenceArrays, LogBackgroundIsTheSumOfTheRowLogs) {
    for (const auto background : {kerneltest::Background::kFirstOrder,
                                  kerneltest::Background::kLocal, kerneltest::Background::kFile}) {
        kerneltest::CaseInput input;
        input.lengths = {1, 200, 5000};
        input.widths = {10};
        input.nShare = 0.05;
        input.background = background;
        kerneltest::Harness h(input);
        for (int s = 0; s < 3; ++s) {
            const kernel::Sequence seq = h.Sequence(s);
            const int n = h.Length(s);
            const double whole = h.SlotSum(s, 0, n - 1);
            EXPECT_NEAR(seq.logBg, whole, 1e-14 * std::max(1.0, std::fabs(whole)));
            EXPECT_EQ(kernel::LogBackground(seq, 0, -1), 0.0);
            for (const auto& [from, to] : std::vector<std::pair<int, int>>{
                     {0, 0}, {0, n - 1}, {n / 3, n / 2}, {n - 1, n - 1}}) {
                const double expected = h.SlotSum(s, from, to);
                EXPECT_NEAR(kernel::LogBackground(seq, from, to), expected,
                            1e-14 * std::max(1.0, std::fabs(expected)))
                    << from << ".." << to;
            }
        }
    }
}
