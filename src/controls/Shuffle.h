// Shuffled copies of a sequence that keep its short-word composition: the
// null that a motif has to beat. A motif that only reflects how often each
// letter follows another (poly-A tracts of an AT-rich genome, GC-rich
// words) is as frequent in such copies as in the sequence itself.
#pragma once

#include <string>

#include "controls/ControlRandom.h"

namespace controls {

// Longest word whose counts a shuffle keeps.
constexpr int kMaxKeptWord = 6;

// A copy of sequence that holds every k-letter word (1 <= k <= kMaxKeptWord)
// exactly as often as sequence does, drawn uniformly among all such copies
// (a random Euler path through the graph of its (k-1)-letter words, with the
// last exits of the vertices drawn as a random spanning tree, in the manner
// of Altschul and Erickson and its uniform form by Kandel and co-workers).
// Only the upper-case letters A, C, G, T move. Every other byte (N, the
// other IUPAC codes, lower case) stays where it is and splits the sequence
// into stretches; each stretch is shuffled on its own and keeps its first
// and last k-1 letters, so the words that touch a fixed byte keep their
// counts too, and a stretch shorter than k + 1 letters is left as it is.
std::string ShuffleKeepingWords(const std::string& sequence, int k, ControlRandom& random);

}  // namespace controls
