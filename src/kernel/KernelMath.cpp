#include "kernel/KernelMath.h"

#include <cfloat>

namespace kernel {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kInvLn2 = 1.4426950408889634;
constexpr double kLogMax = 709.782712893384;  // ln DBL_MAX
constexpr double kLogMin = -745.2;            // e^x rounds to 0 below

}  // namespace

void SplitExponent(double v, double* m, long long* e) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    long long adjust = 0;
    if (((bits >> 52) & 0x7ff) == 0) {  // subnormal: scale into the normal range first
        v = v * 0x1p64;
        std::memcpy(&bits, &v, sizeof bits);
        adjust = -64;
    }
    *e = static_cast<long long>((bits >> 52) & 0x7ff) - 1023 + adjust;
    bits = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52);
    std::memcpy(m, &bits, sizeof bits);
}

// ln x = k ln 2 + ln(1 + f) with 1 + f in (sqrt(1/2), sqrt(2)]. With
// s = f / (2 + f), ln(1 + f) = 2 atanh(s) = f - (f^2/2 - s (f^2/2 + R)), where
// R = sum over j >= 1 of 2 s^(2j) / (2j + 1); |s| < 0.1716, and the terms
// past j = 10 add less than 2^-61 of the result.
double Log(double x) {
    if (!(x > 0.0)) return kLogOfZero;
    if (x > DBL_MAX) x = DBL_MAX;
    double m;
    long long k;
    SplitExponent(x, &m, &k);
    if (m > kSqrt2) {
        m = m * 0.5;
        k = k + 1;
    }
    const double f = m - 1.0;  // exact
    const double s = f / (2.0 + f);
    const double z = s * s;
    double r = 2.0 / 21.0;
    r = r * z + 2.0 / 19.0;
    r = r * z + 2.0 / 17.0;
    r = r * z + 2.0 / 15.0;
    r = r * z + 2.0 / 13.0;
    r = r * z + 2.0 / 11.0;
    r = r * z + 2.0 / 9.0;
    r = r * z + 2.0 / 7.0;
    r = r * z + 2.0 / 5.0;
    r = r * z + 2.0 / 3.0;
    r = r * z;
    const double hfsq = 0.5 * f * f;
    const double dk = static_cast<double>(k);
    return dk * kLn2Hi + (f - (hfsq - (s * (hfsq + r) + dk * kLn2Lo)));
}

// e^x = 2^k e^r with k the integer nearest x / ln 2 and |r| <= ln 2 / 2
// (plus rounding); e^r by its Taylor series to r^13 / 13!, whose remainder
// is below 2^-57 of the result.
double Exp(double x) {
    if (!(x == x)) return 0.0;
    if (x > kLogMax) return DBL_MAX;
    if (x < kLogMin) return 0.0;
    const double t = x * kInvLn2;
    const long long k = static_cast<long long>(t >= 0.0 ? t + 0.5 : t - 0.5);
    const double dk = static_cast<double>(k);
    const double r = (x - dk * kLn2Hi) - dk * kLn2Lo;  // the first difference is exact
    double p = 1.0 / 6227020800.0;                     // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    if (k > 1023) return p * 2.0 * Pow2(k - 1);
    if (k < -1022) return p * Pow2(k + 600) * 0x1p-600;  // into the subnormal numbers
    return p * Pow2(k);
}

double Expm1(double x) {
    if (!(x == x)) return 0.0;
    if (!(x > -0.34 && x < 0.34)) {
        const double e = Exp(x);
        return e == DBL_MAX ? e : e - 1.0;
    }
    double p = 1.0 / 1307674368000.0;  // 1/15!
    p = p * x + 1.0 / 87178291200.0;
    p = p * x + 1.0 / 6227020800.0;
    p = p * x + 1.0 / 479001600.0;
    p = p * x + 1.0 / 39916800.0;
    p = p * x + 1.0 / 3628800.0;
    p = p * x + 1.0 / 362880.0;
    p = p * x + 1.0 / 40320.0;
    p = p * x + 1.0 / 5040.0;
    p = p * x + 1.0 / 720.0;
    p = p * x + 1.0 / 120.0;
    p = p * x + 1.0 / 24.0;
    p = p * x + 1.0 / 6.0;
    p = p * x + 0.5;
    return x + (x * x) * p;  // x (1 + x (1/2 + x (1/6 + ...)))
}

double LogScaled(double m, long long e) {
    const double de = static_cast<double>(e);
    if (!(m > 0.0)) return (de - 1075.0) * kLn2;
    return Log(m) + de * kLn2;
}

double LogGamma(int n) {
    if (n < kLogGammaSeriesFrom) {
        static LogFactorials table(&Log);
        return table(n);
    }
    constexpr double kHalfLog2Pi = 0.91893853320467274;  // ln(2 pi) / 2
    const double x = n;
    const double r = 1.0 / x;
    const double r2 = r * r;
    const double series = r * (1.0 / 12.0 - r2 * (1.0 / 360.0 - r2 * (1.0 / 1260.0)));
    return ((x - 0.5) * Log(x) - x) + (kHalfLog2Pi + series);
}

double Log10(double x) {
    return Log(x) / 2.302585092994046;
}

double LgammaOfWhole(double x) {
    return LogGamma(static_cast<int>(x));
}

const LogFunctions& OwnLogFunctions() {
    static const LogFunctions functions{&Log, &Exp, &Expm1, &LogGamma, &Log10, &LgammaOfWhole};
    return functions;
}

}  // namespace kernel
