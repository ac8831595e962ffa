// The modules of a run judged against the controls: how many input
// sequences hold the significant motifs together, against how many control
// sequences do.
#pragma once

#include <string>
#include <vector>

#include "controls/ControlSet.h"
#include "significance/Significance.h"

namespace significance {

// Positions of the word (both strands when asked) in a sequence: starts of
// every occurrence through upper-case A, C, G, T only.
std::vector<int> WordHits(const std::string& sequence, const std::string& word, bool bothStrands);

// Whether hits of at least two different words fall within one stretch of
// `span` letters: hits[i] are the starts of word i in increasing order, of
// length lengths[i].
bool HoldsModule(const std::vector<std::vector<int>>& hits, const std::vector<int>& lengths,
                 int span);

// A sequence holds a module when the words of at least two different
// significant motifs lie within one stretch of the module length L; the
// share of input sequences that do is compared with that of the control
// sequences (groups firstControl .. of controls) by Fisher's exact test.
// Not tested with independent motifs (-s) or fewer than two significant motifs.
ModuleVerdict TestModules(const std::vector<std::string>& input,
                          const controls::ControlSet& controls, int firstControl,
                          const std::vector<MotifVerdict>& motifs, const Settings& settings);

}  // namespace significance
