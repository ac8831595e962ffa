// A mask of repeated words inside one sequence: stretches that a sequence
// repeats (tandem or interspersed copies of one unit) are where a sampler's
// motifs inflate, one site per copy, so no site is placed across them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mask {

// Letters around each copy that the mask also covers.
constexpr int kRepeatMargin = 4;
// Copies count together when their starts lie within this many letters: in
// a long sequence every 8-letter word comes back by chance (a 1 Mb sequence
// holds each about 30 times), while the repeats that inflate site counts
// lie close together.
constexpr int kRepeatSpan = 2000;

// Per letter of the sequence, 1 when it lies within kRepeatMargin letters of
// an occurrence of an 8-letter word that the sequence holds at least 4 times
// with starts at most kRepeatSpan apart (a word and its reverse complement
// counted together when bothStrands); in a sequence of up to kRepeatSpan + 8
// letters, every word held 4 times.
// Words with a letter other than A, C, G, T (either case) are not counted,
// nor words of one letter but at most one place or of period 1 or 2 (a run
// of one letter inside a single site would otherwise mask it).
std::vector<std::uint8_t> RepeatedWordMask(const std::string& sequence, bool bothStrands);

}  // namespace mask
