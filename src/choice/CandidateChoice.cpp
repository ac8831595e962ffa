/*
 * Scores candidate runs from their significance reports and picks one. ScoreCandidate keeps the
 * smallest log10 E of the tested motifs, orders the significant ones from best E, and adds each
 * distinct evidence word once. RanksAbove compares two scores field by field, and ChooseCandidate
 * scans the list keeping the first of the best.
 */
#include "choice/CandidateChoice.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace choice {

namespace {

// Reverses the word and complements A, C, G and T only; any other letter, such as N or a
// lower-case one, stays as it is, so "ACn" gives "nGT".
std::string ReverseComplement(const std::string& word) {
    std::string rc(word.rbegin(), word.rend());
    for (char& c : rc) {
        switch (c) {
            case 'A':
                c = 'T';
                break;
            case 'C':
                c = 'G';
                break;
            case 'G':
                c = 'C';
                break;
            case 'T':
                c = 'A';
                break;
            default:
                break;
        }
    }
    return rc;
}

// Whether two evidence words are the same evidence: one inside the other,
// on either strand when both are searched.
bool SameEvidence(const std::string& a, const std::string& b, bool bothStrands) {
    // With equal lengths, a counts as the shorter, and containment then means equality.
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    if (longer.find(shorter) != std::string::npos) return true;
    // With both strands, "AAC" and "GTTA" are the same evidence: the reverse complement of "AAC"
    // is "GTT", which lies inside "GTTA".
    return bothStrands && longer.find(ReverseComplement(shorter)) != std::string::npos;
}

// Equal up to the rounding of sums taken in another order.
bool Equal(double a, double b) {
    // A relative tolerance of 1e-9 with a floor of 1, so values near zero are compared absolutely:
    // 1e-12 and 0 are equal.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

}  // namespace

CandidateScore ScoreCandidate(const significance::Report& report, bool bothStrands) {
    CandidateScore score;
    std::vector<const significance::MotifVerdict*> significant;
    for (const significance::MotifVerdict& v : report.motifs) {
        if (!v.tested) continue;
        // The first tested motif sets the best value, whatever the default of 0.0.
        if (!score.anyTested || v.log10E < score.bestLog10E) score.bestLog10E = v.log10E;
        score.anyTested = true;
        if (v.significant) significant.push_back(&v);
    }
    // The most significant first, so a word's group keeps its best E.
    std::stable_sort(significant.begin(), significant.end(),
                     [](const significance::MotifVerdict* a, const significance::MotifVerdict* b) {
                         // A stable sort, so motifs with equal E keep their order in the report.
                         return a->log10E < b->log10E;
                     });
    std::vector<std::string> counted;
    for (const significance::MotifVerdict* v : significant) {
        bool seen = false;
        // A word is skipped when it matches any word already counted; a word that matches only a
        // skipped word is still counted.
        for (const std::string& word : counted)
            seen = seen || SameEvidence(word, v->word, bothStrands);
        if (seen) continue;
        counted.push_back(v->word);
        // E = 1e-5 has log10 E = -5 and adds 5 to the evidence.
        score.evidence += -v->log10E;
        ++score.significantWords;
    }
    return score;
}

bool RanksAbove(const CandidateScore& a, const CandidateScore& b) {
    if (!Equal(a.evidence, b.evidence)) return a.evidence > b.evidence;
    if (a.significantWords != b.significantWords) return a.significantWords > b.significantWords;
    if (a.anyTested != b.anyTested) return a.anyTested;
    // A smaller best E ranks higher, and it is compared only when both candidates have tested
    // motifs.
    if (a.anyTested && !Equal(a.bestLog10E, b.bestLog10E)) return a.bestLog10E < b.bestLog10E;
    // A full tie returns false, so the earlier candidate is never passed over.
    return false;
}

int ChooseCandidate(const std::vector<CandidateScore>& scores) {
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(scores.size()); ++i) {
        // Only a strictly higher rank replaces the chosen one, so the first of equals stays; an
        // empty list leaves -1.
        if (chosen < 0 || RanksAbove(scores[i], scores[chosen])) chosen = i;
    }
    return chosen;
}

}  // namespace choice
