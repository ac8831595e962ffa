// The row fill's inner loop with SSE2 and AVX2, compiled for those
// instruction sets by target attributes only, so the binary runs on any
// x86-64 and chooses at run time (VectorPath). Each lane takes its products
// in the scalar loop's order; loads, masks and minima move bits exactly.

#include <cstdint>
#include <cstring>

#include "kernel/ProbabilityRows.h"
#include "kernel/RowCore.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace kernel {

namespace {

// table[codes[0]], .. table[codes[3]]: four loads, which on the processors
// measured beat the gather instruction (and on some by far).
__attribute__((target("avx2"))) inline __m256d Gather4(const double* table,
                                                       const std::uint8_t* codes) {
    return _mm256_set_pd(table[codes[3]], table[codes[2]], table[codes[1]], table[codes[0]]);
}

// The matrix products of four consecutive windows (codes[l + step q] is
// group q's code of window l), each multiplied up in its own register in the
// scalar loop's order, then put side by side: one shuffle per window instead
// of one per table entry.
__attribute__((target("avx2"))) inline __m256d WindowProducts4(const double* tables, int groups,
                                                               const std::uint8_t* codes,
                                                               int step) {
    std::uint32_t c;  // the four windows' codes of a group, in one load
    std::memcpy(&c, codes, sizeof c);
    double p0 = tables[c & 255], p1 = tables[(c >> 8) & 255], p2 = tables[(c >> 16) & 255],
           p3 = tables[c >> 24];
    for (int q = 1; q < groups; ++q) {
        const double* table = tables + kTableSize * q;
        std::memcpy(&c, codes + step * q, sizeof c);
        p0 = p0 * table[c & 255];
        p1 = p1 * table[(c >> 8) & 255];
        p2 = p2 * table[(c >> 16) & 255];
        p3 = p3 * table[c >> 24];
    }
    return _mm256_set_pd(p3, p2, p1, p0);
}

// All ones in the lanes whose window is valid (lastN < first letter), zero elsewhere.
__attribute__((target("avx2"))) inline __m256d Valid4(const int* lastN, int first) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lastN));
    const __m128i starts = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
    return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpgt_epi32(starts, last)));
}

__attribute__((target("sse2"))) inline __m128d Valid2(const int* lastN, int first) {
    const long long v0 = lastN[0] < first ? -1 : 0;
    const long long v1 = lastN[1] < first + 1 ? -1 : 0;
    return _mm_castsi128_pd(_mm_set_epi64x(v1, v0));
}

}  // namespace

__attribute__((target("avx2"))) void MotifRowsAvx2(const MotifRowJob& job) {
    const int w = job.width;
    const int full = w / kGroup;
    const int rest = w % kGroup;
    // the job's fields in locals: a vector store may alias anything, and
    // the loop would read them back from memory after each one
    const double* ib = job.seq.invBg;
    const double* ibGroup = job.seq.invBgGroup;
    const double* tables = job.tables;
    const std::uint8_t* forwardCodes = job.seq.forwardCodes;
    const std::uint8_t* reverseCodes = job.seq.reverseCodes;
    const int* lastN = job.seq.lastN;
    const int groups = job.groups;
    const int j0 = job.j0;
    const int j1 = job.j1;
    const bool bothStrands = job.bothStrands;
    double* forward = job.forward;
    double* reverse = job.reverse;
    const __m256d maxRatio = _mm256_set1_pd(kMaxRatio);
    int j = j0;
    for (; j + 4 <= j1; j += 4) {
        const int rel = j;
        const int s = rel - w + 1;
        __m256d bg = _mm256_set1_pd(1.0);
        if (full > 0) {
            bg = _mm256_loadu_pd(ibGroup + s);
            for (int q = 1; q < full; ++q)
                bg = _mm256_mul_pd(bg, _mm256_loadu_pd(ibGroup + s + kGroup * q));
        }
        if (rest > 0) {
            __m256d tail = _mm256_loadu_pd(ib + rel - rest + 1);
            for (int u = rest - 2; u >= 0; --u)
                tail = _mm256_mul_pd(tail, _mm256_loadu_pd(ib + rel - u));
            bg = full > 0 ? _mm256_mul_pd(bg, tail) : tail;
        }
        const __m256d valid = Valid4(lastN + j, j - w + 1);
        __m256d f = WindowProducts4(tables, groups, forwardCodes + s, kGroup);
        f = _mm256_min_pd(_mm256_mul_pd(f, bg), maxRatio);
        _mm256_storeu_pd(forward + (j - j0), _mm256_and_pd(f, valid));
        __m256d r = _mm256_setzero_pd();
        if (bothStrands) {
            r = WindowProducts4(tables, groups, reverseCodes + rel, -kGroup);
            r = _mm256_min_pd(_mm256_mul_pd(r, bg), maxRatio);
        }
        _mm256_storeu_pd(reverse + (j - j0), _mm256_and_pd(r, valid));
    }
    MotifRowsScalar(job, j);
}

__attribute__((target("sse2"))) void MotifRowsSse2(const MotifRowJob& job) {
    const int w = job.width;
    const int full = w / kGroup;
    const int rest = w % kGroup;
    const double* ib = job.seq.invBg;
    const double* ibGroup = job.seq.invBgGroup;
    const double* tables = job.tables;
    const std::uint8_t* forwardCodes = job.seq.forwardCodes;
    const std::uint8_t* reverseCodes = job.seq.reverseCodes;
    const int* lastN = job.seq.lastN;
    const int groups = job.groups;
    const int j0 = job.j0;
    const int j1 = job.j1;
    const bool bothStrands = job.bothStrands;
    double* forward = job.forward;
    double* reverse = job.reverse;
    const __m128d maxRatio = _mm_set1_pd(kMaxRatio);
    auto lookup = [tables](int q, const std::uint8_t* codes) {
        const double* table = tables + kTableSize * q;
        return _mm_set_pd(table[codes[1]], table[codes[0]]);
    };
    int j = j0;
    for (; j + 2 <= j1; j += 2) {
        const int rel = j;
        const int s = rel - w + 1;
        __m128d bg = _mm_set1_pd(1.0);
        if (full > 0) {
            bg = _mm_loadu_pd(ibGroup + s);
            for (int q = 1; q < full; ++q)
                bg = _mm_mul_pd(bg, _mm_loadu_pd(ibGroup + s + kGroup * q));
        }
        if (rest > 0) {
            __m128d tail = _mm_loadu_pd(ib + rel - rest + 1);
            for (int u = rest - 2; u >= 0; --u) tail = _mm_mul_pd(tail, _mm_loadu_pd(ib + rel - u));
            bg = full > 0 ? _mm_mul_pd(bg, tail) : tail;
        }
        const __m128d valid = Valid2(lastN + j, j - w + 1);
        __m128d f = lookup(0, forwardCodes + s);
        for (int q = 1; q < groups; ++q)
            f = _mm_mul_pd(f, lookup(q, forwardCodes + s + kGroup * q));
        f = _mm_min_pd(_mm_mul_pd(f, bg), maxRatio);
        _mm_storeu_pd(forward + (j - j0), _mm_and_pd(f, valid));
        __m128d r = _mm_setzero_pd();
        if (bothStrands) {
            r = lookup(0, reverseCodes + rel);
            for (int q = 1; q < groups; ++q)
                r = _mm_mul_pd(r, lookup(q, reverseCodes + rel - kGroup * q));
            r = _mm_min_pd(_mm_mul_pd(r, bg), maxRatio);
        }
        _mm_storeu_pd(reverse + (j - j0), _mm_and_pd(r, valid));
    }
    MotifRowsScalar(job, j);
}

}  // namespace kernel

#endif
