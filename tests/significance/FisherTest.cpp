// Fisher's exact test against a direct sum of hypergeometric terms on small
// tables, and on tables whose p-value no double holds.

#include <gtest/gtest.h>

#include <cmath>

#include "significance/Fisher.h"

using significance::LogFisherUpper;

namespace {

double Choose(int n, int k) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return c;
}

// P(X >= a) for X hypergeometric: a + b successes drawn among n1 + n2, n1 of them in the first
// group.
double DirectUpper(int a, int n1, int b, int n2) {
    const int successes = a + b;
    double p = 0.0;
    for (int x = a; x <= std::min(n1, successes); ++x)
        p += Choose(n1, x) * Choose(n2, successes - x) / Choose(n1 + n2, successes);
    return p;
}

}  // namespace

TEST(Fisher, UpperTailEqualsTheDirectSum) {
    struct Case {
        int a, n1, b, n2;
    };
    const Case cases[] = {
        {3, 4, 1, 4},  // the tea-tasting table: 17/70
        {1, 1, 0, 1},    {0, 5, 3, 7},    {5, 5, 0, 5},   {2, 10, 8, 10},  {7, 7, 0, 700},
        {6, 28, 4, 840}, {1, 20, 30, 60}, {9, 12, 9, 12}, {12, 30, 3, 90},
    };
    for (const Case& c : cases) {
        const double direct = DirectUpper(c.a, c.n1, c.b, c.n2);
        const double logP = LogFisherUpper(c.a, c.n1, c.b, c.n2);
        EXPECT_NEAR(logP, std::log(direct), 1e-9 * std::max(1.0, std::fabs(std::log(direct))))
            << c.a << "/" << c.n1 << " against " << c.b << "/" << c.n2;
        EXPECT_LE(logP, 0.0);
    }
    EXPECT_NEAR(std::exp(LogFisherUpper(3, 4, 1, 4)), 17.0 / 70.0, 1e-12);
    EXPECT_EQ(LogFisherUpper(0, 10, 5, 10), 0.0) << "no success in the first group: p = 1";
}

TEST(Fisher, TinyPValuesStayFiniteInLogs) {
    // 3,000 of 3,000 against none of 300,000: p is far below the smallest double.
    const double logP = LogFisherUpper(3000, 3000, 0, 300000);
    EXPECT_TRUE(std::isfinite(logP));
    EXPECT_LT(logP, -10000.0);
    // The only table as extreme: 1 / C(303000, 3000), to a relative 1e-9.
    const double expected = -(std::lgamma(303001.0) - std::lgamma(3001.0) - std::lgamma(300001.0));
    EXPECT_NEAR(logP, expected, 1e-9 * std::fabs(expected));
    // A large table whose p is near 1 sums many terms without leaving [0, 1].
    const double nearOne = LogFisherUpper(1, 50000, 60000, 100000);
    EXPECT_LE(nearOne, 0.0);
    EXPECT_GT(nearOne, -1e-6);
}
