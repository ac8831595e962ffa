// The few transcendental and scaling operations of the probability-space
// kernel, written with +, -, *, / and bit operations only, so that every
// machine computes the same bits whatever its C library. None of them is
// called inside a per-position loop except Pow2 and the rare rescaling of
// ScaledSplit, which are exact.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/LogFunctions.h"

namespace kernel {

// ln 2, and its split into a head with trailing zero bits (k x kLn2Hi is
// exact for |k| < 2^20) and the rest.
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 1.9082149292705877e-10;

// Natural logarithm. For a finite x > 0 the result is within 2 units in the
// last place of ln x (the largest error measured is 0.74 ulp; see the tests). x <= 0 or
// NaN gives kLogOfZero, +infinity gives ln of the largest double: never an
// infinity or NaN.
double Log(double x);

// e^x. For -708 <= x <= 709 the result is within 2 units in the last place
// of e^x (the largest error measured is 1.09 ulp); below that the result decays through the
// subnormal numbers (absolute error below 2^-1074) to 0 under -745.2; above
// 709.78 it is the largest double; NaN gives 0.
double Exp(double x);

// ln((n-1)!) (0 for n <= 2). Below kLogGammaSeriesFrom the descending sum
// of Log(k), k = n-1 .. 2, remembered like logGamma: each term is within 2
// ulp of ln k (2^-51 relative) and the n - 3 additions of positive terms add
// at most (n - 3) x 2^-53 of the result, so the result is within (n + 1) x
// 2^-53 of ln((n-1)!) relative. From there on Stirling's series (x - 1/2)
// ln x - x + ln(2 pi) / 2 + 1/(12x) - 1/(360x^3) + 1/(1260x^5), x = n,
// whose remainder lies below 1/(1680x^7): within 2^-49 of the result
// relative, and one Log instead of n additions (the posterior score takes
// arguments up to the input's length every iteration). Not for concurrent
// use.
constexpr int kLogGammaSeriesFrom = 1 << 16;
double LogGamma(int n);

// log10 x as Log(x) / ln 10: within 3 units in the last place for a finite x
// > 0 whose log10 is not near 0 (an absolute error below 2^-51 there).
double Log10(double x);

// ln Gamma(x) = LogGamma(x) for a whole number 1 <= x < 2^31, the only
// arguments the steps give it.
double LgammaOfWhole(double x);

// Log, Exp, Expm1, LogGamma, Log10 and LgammaOfWhole as the steps outside the per-position loops
// take them in a --fast run.
const LogFunctions& OwnLogFunctions();

// e^x - 1. For |x| < 0.34 (where 1 - e^x loses digits) the series to x^15
// / 15!, whose remainder is below 2^-60 of the result, within 2 units in the
// last place; elsewhere Exp(x) - 1, within 8 units in the last place (its
// result is at least 0.29 in size there), -1 below -745.2 and the largest
// double above 709.78; NaN gives 0.
double Expm1(double x);

// Below the logarithm of every positive double.
constexpr double kLogOfZero = -746.0;

// e^-200: the faithful kernel takes exponentials of logs below -200 as 0.
constexpr double kNegligible = 1.3838965267367376e-87;

// 2^e, exact, for e in [-1022, 1023]; 0 below -1022, 2^1023 above 1023.
inline double Pow2(long long e) {
    if (e < -1023) e = -1023;  // biased exponent 0 with mantissa 0 is +0
    if (e > 1023) e = 1023;
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A positive value v = m x 2^e with m in [1, 2), both exact.
void SplitExponent(double v, double* m, long long* e);

// ln(m x 2^e) for a scaled value (m >= 0); m = 0 gives the log of a value
// below every positive double of that scale, so the result stays finite.
double LogScaled(double m, long long e);

}  // namespace kernel
