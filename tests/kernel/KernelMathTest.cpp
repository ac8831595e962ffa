// The kernel's own Log and Exp against the 80-bit library functions: within
// 2 units in the last place over the whole range (the bound the header
// states), exact where the value is exact, and never NaN or infinite.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/KernelHarness.h"
#include "kernel/KernelMath.h"

namespace {

// |actual - expected| in units in the last place of the double nearest expected.
double Ulps(double actual, long double expected) {
    const double e = static_cast<double>(expected);
    const double ulp = std::nextafter(std::fabs(e), INFINITY) - std::fabs(e);
    return static_cast<double>(std::fabs(static_cast<long double>(actual) - expected)) / ulp;
}

}  // namespace

TEST(KernelMath, LogAndExpWithinTwoUlps) {
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> exponent(-1070.0, 1020.0);
    std::uniform_real_distribution<double> argument(-708.0, 709.0);
    std::uniform_real_distribution<double> near(-2.0, 2.0);
    double worstLog = 0.0;
    double worstExp = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::exp2(exponent(gen));
        if (std::fabs(x - 1.0) > 1e-300)
            worstLog =
                std::max(worstLog, Ulps(kernel::Log(x), std::log(static_cast<long double>(x))));
        const double y = 1.0 + near(gen) * 1e-3;  // near 1, where ln is small
        if (y != 1.0)
            worstLog =
                std::max(worstLog, Ulps(kernel::Log(y), std::log(static_cast<long double>(y))));
        const double z = i % 2 ? argument(gen) : near(gen);
        worstExp = std::max(worstExp, Ulps(kernel::Exp(z), std::exp(static_cast<long double>(z))));
    }
    EXPECT_LE(worstLog, 2.0);
    EXPECT_LE(worstExp, 2.0);
    RecordProperty("worst ulps: Log Exp", kerneltest::Figures({worstLog, worstExp}));
}

TEST(KernelMath, EdgesOfTheRange) {
    struct Case {
        double x;
        double log;  // expected Log(x)
    };
    const std::vector<Case> logs = {
        {1.0, 0.0},
        {0.0, kernel::kLogOfZero},
        {-1.0, kernel::kLogOfZero},
        {NAN, kernel::kLogOfZero},
        {INFINITY, std::log(DBL_MAX)},
        {4.9406564584124654e-324, std::log(4.9406564584124654e-324)},  // the smallest subnormal
    };
    for (const Case& c : logs)
        EXPECT_NEAR(kernel::Log(c.x), c.log, 1e-15 * std::max(1.0, std::fabs(c.log))) << c.x;
    struct ExpCase {
        double x;
        double exp;
    };
    const std::vector<ExpCase> exps = {
        {0.0, 1.0}, {-800.0, 0.0}, {800.0, DBL_MAX}, {NAN, 0.0}, {-744.0, std::exp(-744.0)},
    };
    for (const ExpCase& c : exps) EXPECT_NEAR(kernel::Exp(c.x), c.exp, 4.95e-324) << c.x;
    // a scaled value's log, far outside the range of a double
    EXPECT_NEAR(kernel::LogScaled(1.5, -3000000), std::log(1.5) - 3000000 * std::log(2.0), 1e-9);
    EXPECT_TRUE(std::isfinite(kernel::LogScaled(0.0, -(1 << 30))));
}

// Expm1 within 2 ulps where it takes its series and within 8 elsewhere;
// LogGamma within its stated relative bounds of the 80-bit lgamma (the sum
// below kLogGammaSeriesFrom, the series from there on), and equal to the
// descending sum of Log below.
TEST(KernelMath, Expm1AndLogGammaWithinTheirBounds) {
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> small(-0.34, 0.34);
    std::uniform_real_distribution<double> wide(-40.0, 700.0);
    double worstSeries = 0.0;
    double worstWide = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double x = i % 3 == 0 ? small(gen) * 1e-8 : small(gen);
        if (x != 0.0)
            worstSeries = std::max(worstSeries,
                                   Ulps(kernel::Expm1(x), std::expm1(static_cast<long double>(x))));
        const double y = wide(gen);
        if (std::fabs(y) >= 0.34)
            worstWide = std::max(worstWide,
                                 Ulps(kernel::Expm1(y), std::expm1(static_cast<long double>(y))));
    }
    EXPECT_LE(worstSeries, 2.0);
    EXPECT_LE(worstWide, 8.0);
    EXPECT_EQ(kernel::Expm1(0.0), 0.0);
    EXPECT_EQ(kernel::Expm1(-800.0), -1.0);
    EXPECT_EQ(kernel::Expm1(800.0), DBL_MAX);
    EXPECT_EQ(kernel::Expm1(NAN), 0.0);
    RecordProperty("worst ulps: Expm1 series, wide", kerneltest::Figures({worstSeries, worstWide}));

    for (const int n : {-3, 0, 1, 2, 3, 4, 10, 1000, 65535, 65536, 70001, 1000000, 2147483647}) {
        const long double exact = n <= 2 ? 0.0L : std::lgamma(static_cast<long double>(n));
        const double relative = n < kernel::kLogGammaSeriesFrom ? (n + 1.0) * std::ldexp(1.0, -53)
                                                                : std::ldexp(1.0, -49);
        const double bound = relative * static_cast<double>(exact);
        EXPECT_LE(std::fabs(static_cast<long double>(kernel::LogGamma(n)) - exact), bound) << n;
    }
    double sum = 0.0;
    for (int k = 99; k > 1; --k) sum += kernel::Log(k);
    EXPECT_EQ(kernel::LogGamma(100), sum);
    EXPECT_EQ(kernel::LgammaOfWhole(100.0), sum);
    EXPECT_EQ(kernel::LgammaOfWhole(1.0), 0.0);
}

// Log10 within 3 ulps away from 1 (the significance step's thresholds and
// counts).
TEST(KernelMath, Log10WithinThreeUlps) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> exponent(-1000.0, 1000.0);
    double worst = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double x = std::exp2(exponent(gen));
        if (std::fabs(std::log2(x)) < 2.0) continue;
        worst = std::max(worst, Ulps(kernel::Log10(x), std::log10(static_cast<long double>(x))));
    }
    EXPECT_LE(worst, 3.0);
    EXPECT_EQ(kernel::Log10(1.0), 0.0);
}
