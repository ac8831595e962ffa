// A background of higher order: each letter's probability given the letters
// before it, from a Markov chain of order 2 or 3 fitted to a set of
// sequences, so that short words richer than a first-order chain allows
// (runs, dinucleotide repeats, CpG-poor or GC-rich stretches) are explained
// by the background instead of by a motif.
#pragma once

#include <string>
#include <vector>

namespace model {

// For every sequence of scored and every position, the natural log of the
// probability of its letter under the chain of the given order (1 to 5)
// fitted to fitted: P(b | the `order` letters before) with counts smoothed
// towards the chain one order lower (kMarkovPseudoCount pseudo-counts per
// context, down to the base frequencies with one pseudo-count per letter).
// Near a sequence start or an N the context is as long as the letters
// before allow. N gets -1.386; any other letter counts and scores as A, as
// in the first-order model.
std::vector<std::vector<double>> MarkovLetterLogs(const std::vector<std::string>& fitted,
                                                  const std::vector<std::string>& scored,
                                                  int order);

}  // namespace model
