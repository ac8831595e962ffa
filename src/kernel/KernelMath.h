// The few transcendental and scaling operations of the probability-space
// kernel, written with +, -, *, / and bit operations only, so that every
// machine computes the same bits whatever its C library. None of them is
// called inside a per-position loop except Pow2 and the rare rescaling of
// ScaledSplit, which are exact.
#pragma once

#include <cstdint>
#include <cstring>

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
