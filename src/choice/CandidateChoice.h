// The choice among candidate runs made with different settings (--accurate):
// the model's own posterior cannot compare runs whose models differ (a site
// cost, another background, modules or independent motifs), so each
// candidate is judged by how significant its motifs are against the
// controls, outside the model. Works from the significance reports of
// finished runs; runs nothing.
//
// The rule: a candidate's evidence is the sum of -log10 E over its distinct
// significant motifs, where motifs whose evidence words are the same (a word
// inside the other, on either strand with both strands) count once, with
// their best E. The highest evidence wins; among equals, the one with more
// distinct significant motifs, then the one whose best tested motif has the
// smaller E (a candidate with no tested motif comes last), then the earlier
// candidate.
#pragma once

#include <vector>

#include "significance/Significance.h"

namespace choice {

struct CandidateScore {
    double evidence = 0.0;     // sum of -log10 E over distinct significant motifs
    int significantWords = 0;  // distinct significant motifs
    bool anyTested = false;    // some motif was tested (has an E-value)
    double bestLog10E = 0.0;   // smallest log10 E over tested motifs (with anyTested)
};

// The score of one candidate from its significance report; bothStrands says
// whether a word and its reverse complement are the same evidence.
CandidateScore ScoreCandidate(const significance::Report& report, bool bothStrands);

// Whether candidate a ranks above candidate b (b comes later in the list).
bool RanksAbove(const CandidateScore& a, const CandidateScore& b);

// The index of the chosen candidate (the first of equals); -1 for none.
int ChooseCandidate(const std::vector<CandidateScore>& scores);

}  // namespace choice
