// The generator of the control sequences: a stream of its own, apart from
// the C library generator that the sampler draws from, so making controls
// never moves a draw of the run. Each control copy gets a stream seeded
// from the run's seed, the sequence and the copy, so a copy depends on
// nothing else (not on the order the copies are made in, nor on threads).
#pragma once

#include <cstdint>

namespace controls {

class ControlRandom {
  public:
    // The stream of copy `copy` of sequence `sequence` under the run's seed.
    ControlRandom(std::uint64_t seed, std::uint64_t sequence, std::uint64_t copy)
        : state(Mix(Mix(Mix(seed) ^ sequence) ^ (copy * 0x9E3779B97F4A7C15ULL))) {}

    // The next 64 random bits (SplitMix64).
    std::uint64_t Next() {
        state += 0x9E3779B97F4A7C15ULL;
        return Mix(state);
    }

    // A whole number uniform in 0 .. n-1 (n >= 1), without modulo bias.
    std::uint64_t Below(std::uint64_t n) {
        const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % n);
        std::uint64_t r;
        do {
            r = Next();
        } while (r >= limit);
        return r % n;
    }

  private:
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t state;
};

}  // namespace controls
