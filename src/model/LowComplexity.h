// Low-complexity stretches of a sequence: runs of one letter, short tandem
// repeats and other words poor in distinct triplets, found by a DUST-style
// score, so that no motif site is placed on them.
#pragma once

#include <cstdint>
#include <vector>

namespace lowcomplexity {

constexpr int kWindow = 64;         // longest stretch scored at once, in letters
constexpr double kThreshold = 2.0;  // scores above it are low complexity
constexpr int kMinTriplets = 10;    // shortest stretch masked: 12 letters

// The score of a stretch with triplet counts c_t over its l triplets:
// sum over t of c_t (c_t - 1) / 2, divided by l - 1. About 0.5 for random
// letters, 15 for 64 letters of a dinucleotide repeat.
//
// Returns one flag per letter of seq[0..n): 1 where the letter lies in a
// stretch of at most kWindow letters, starting anywhere, with at least
// kMinTriplets triplets and a score above kThreshold. Letters other than
// A, C, G, T (either case) break stretches and are never flagged.
std::vector<std::uint8_t> Mask(const char* seq, int n);

}  // namespace lowcomplexity
