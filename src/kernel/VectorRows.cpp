// The row fill's inner loop with SSE2 and AVX2, compiled for those
// instruction sets by target attributes only, so the binary runs on any
// x86-64 and chooses at run time (VectorPath). Each lane takes its products
// in the scalar loop's order; loads, masks and minima move bits exactly.

#include <cstring>

#include "kernel/ProbabilityRows.h"
#include "kernel/RowCore.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace kernel {

namespace {

// Four consecutive codes as the 32-bit indices of a gather.
__attribute__((target("avx2"))) inline __m128i Indices4(const std::uint8_t* p) {
    int word;
    std::memcpy(&word, p, sizeof word);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
}

// table[codes[0]], .. table[codes[3]] (the masked form: the plain one reads an
// undefined register as its source).
__attribute__((target("avx2"))) inline __m256d Gather4(const double* table,
                                                       const std::uint8_t* codes) {
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, Indices4(codes), all, 8);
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
    const int full = w / 3;
    const int rest = w % 3;
    const __m256d maxRatio = _mm256_set1_pd(kMaxRatio);
    int j = job.j0;
    for (; j + 4 <= job.j1; j += 4) {
        const int rel = j - job.base;
        const int s = rel - w + 1;
        __m256d bg;
        if (full > 0) {
            bg = _mm256_loadu_pd(job.invBg3 + s);
            for (int q = 1; q < full; ++q)
                bg = _mm256_mul_pd(bg, _mm256_loadu_pd(job.invBg3 + s + 3 * q));
            if (rest == 1) bg = _mm256_mul_pd(bg, _mm256_loadu_pd(job.invBg + rel));
            if (rest == 2)
                bg = _mm256_mul_pd(bg, _mm256_mul_pd(_mm256_loadu_pd(job.invBg + rel - 1),
                                                     _mm256_loadu_pd(job.invBg + rel)));
        } else {
            bg = rest == 1 ? _mm256_loadu_pd(job.invBg + rel)
                           : _mm256_mul_pd(_mm256_loadu_pd(job.invBg + rel - 1),
                                           _mm256_loadu_pd(job.invBg + rel));
        }
        const __m256d valid = Valid4(job.lastN + j, j - w + 1);
        __m256d f = Gather4(job.tables, job.forward3 + s);
        for (int q = 1; q < job.triples; ++q) {
            f = _mm256_mul_pd(f, Gather4(job.tables + 64 * q, job.forward3 + s + 3 * q));
        }
        f = _mm256_min_pd(_mm256_mul_pd(f, bg), maxRatio);
        _mm256_storeu_pd(job.forward + (j - job.j0), _mm256_and_pd(f, valid));
        __m256d r = _mm256_setzero_pd();
        if (job.bothStrands) {
            r = Gather4(job.tables, job.reverse3 + rel);
            for (int q = 1; q < job.triples; ++q) {
                r = _mm256_mul_pd(r, Gather4(job.tables + 64 * q, job.reverse3 + rel - 3 * q));
            }
            r = _mm256_min_pd(_mm256_mul_pd(r, bg), maxRatio);
        }
        _mm256_storeu_pd(job.reverse + (j - job.j0), _mm256_and_pd(r, valid));
    }
    MotifRowsScalar(job, j);
}

__attribute__((target("sse2"))) void MotifRowsSse2(const MotifRowJob& job) {
    const int w = job.width;
    const int full = w / 3;
    const int rest = w % 3;
    const __m128d maxRatio = _mm_set1_pd(kMaxRatio);
    auto lookup = [&job](int q, const std::uint8_t* codes) {
        const double* table = job.tables + 64 * q;
        return _mm_set_pd(table[codes[1]], table[codes[0]]);
    };
    int j = job.j0;
    for (; j + 2 <= job.j1; j += 2) {
        const int rel = j - job.base;
        const int s = rel - w + 1;
        __m128d bg;
        if (full > 0) {
            bg = _mm_loadu_pd(job.invBg3 + s);
            for (int q = 1; q < full; ++q)
                bg = _mm_mul_pd(bg, _mm_loadu_pd(job.invBg3 + s + 3 * q));
            if (rest == 1) bg = _mm_mul_pd(bg, _mm_loadu_pd(job.invBg + rel));
            if (rest == 2)
                bg = _mm_mul_pd(bg, _mm_mul_pd(_mm_loadu_pd(job.invBg + rel - 1),
                                               _mm_loadu_pd(job.invBg + rel)));
        } else {
            bg = rest == 1
                     ? _mm_loadu_pd(job.invBg + rel)
                     : _mm_mul_pd(_mm_loadu_pd(job.invBg + rel - 1), _mm_loadu_pd(job.invBg + rel));
        }
        const __m128d valid = Valid2(job.lastN + j, j - w + 1);
        __m128d f = lookup(0, job.forward3 + s);
        for (int q = 1; q < job.triples; ++q)
            f = _mm_mul_pd(f, lookup(q, job.forward3 + s + 3 * q));
        f = _mm_min_pd(_mm_mul_pd(f, bg), maxRatio);
        _mm_storeu_pd(job.forward + (j - job.j0), _mm_and_pd(f, valid));
        __m128d r = _mm_setzero_pd();
        if (job.bothStrands) {
            r = lookup(0, job.reverse3 + rel);
            for (int q = 1; q < job.triples; ++q)
                r = _mm_mul_pd(r, lookup(q, job.reverse3 + rel - 3 * q));
            r = _mm_min_pd(_mm_mul_pd(r, bg), maxRatio);
        }
        _mm_storeu_pd(job.reverse + (j - job.j0), _mm_and_pd(r, valid));
    }
    MotifRowsScalar(job, j);
}

}  // namespace kernel

#endif
