// The choice among candidate configurations on hand-made significance
// reports: which wins and why, ties included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "choice/CandidateChoice.h"
#include "significance/Significance.h"

namespace {

// One motif of a hand-made report, in report order; an empty word marks a motif that was not
// tested, and its other fields are then ignored.
struct Motif {
    const char* word;  // "" for a motif not tested
    double log10E;
    bool significant;
};

// Builds a computed report whose motifs get ids 1, 2, 3 in list order; a motif counts as
// significant only if it was tested as well, so {"", 0, true} comes out neither tested nor
// significant.
significance::Report ReportOf(const std::vector<Motif>& motifs) {
    significance::Report report;
    report.computed = true;
    int id = 1;
    for (const Motif& m : motifs) {
        significance::MotifVerdict v;
        v.id = id++;
        v.tested = m.word[0] != '\0';
        v.word = m.word;
        v.log10E = m.log10E;
        v.significant = v.tested && m.significant;
        report.motifs.push_back(v);
    }
    return report;
}

}  // namespace

// Evidence is the sum of -log10 E over distinct significant words. For example, TGACTCA at -26 and
// CCACACCC at -3 give 29, while AAAGGG, not significant, adds nothing. The best value is the
// smallest log10 E among tested motifs, significant or not, as 0.5 in the second case shows.
TEST(CandidateChoice, ScoresCountDistinctSignificantWordsOnce) {
    struct Case {
        const char* what;
        std::vector<Motif> motifs;
        bool bothStrands;
        double evidence;
        int words;
        bool anyTested;
        double best;
    };
    // Fields after the motifs: strand setting, expected evidence, distinct word count, whether
    // anything was tested, and the expected best log10 E.
    const std::vector<Case> cases = {
        {"nothing tested", {{"", 0, false}, {"", 0, false}}, true, 0.0, 0, false, 0.0},
        {"tested, none significant",
         {{"ACGTAC", 0.5, false}, {"", 0, false}},
         true,
         0.0,
         0,
         true,
         0.5},
        {"two distinct words add up",
         {{"TGACTCA", -26.0, true}, {"CCACACCC", -3.0, true}, {"AAAGGG", 1.0, false}},
         true,
         29.0,
         2,
         true,
         -26.0},
        {"the same word twice counts once, with its best E",
         {{"TGACTCA", -20.0, true}, {"TGACTCA", -26.0, true}},
         true,
         26.0,
         1,
         true,
         -26.0},
        {"a word inside another is the same evidence",
         {{"GTGACTCATC", -26.0, true}, {"TGACTC", -10.0, true}},
         true,
         26.0,
         1,
         true,
         -26.0},
        {"a reverse complement is the same with both strands",
         {{"CCACACCC", -16.0, true}, {"GGGTGTGG", -12.0, true}},
         true,
         16.0,
         1,
         true,
         -16.0},
        {"but not on the forward strand alone",
         {{"CCACACCC", -16.0, true}, {"GGGTGTGG", -12.0, true}},
         false,
         28.0,
         2,
         true,
         -16.0},
    };
    for (const Case& c : cases) {
        const choice::CandidateScore s = choice::ScoreCandidate(ReportOf(c.motifs), c.bothStrands);
        EXPECT_DOUBLE_EQ(s.evidence, c.evidence) << c.what;
        EXPECT_EQ(s.significantWords, c.words) << c.what;
        EXPECT_EQ(s.anyTested, c.anyTested) << c.what;
        // With nothing tested, the best value has no defined expectation, so it is left unchecked.
        if (c.anyTested) {
            EXPECT_DOUBLE_EQ(s.bestLog10E, c.best) << c.what;
        }
    }
}

TEST(CandidateChoice, TheMostSignificantWinsTiesGoToTheFirst) {
    // Builds a score directly, so the choice is tested apart from scoring.
    auto score = [](double evidence, int words, bool tested, double best) {
        choice::CandidateScore s;
        s.evidence = evidence;
        s.significantWords = words;
        s.anyTested = tested;
        s.bestLog10E = best;
        return s;
    };
    struct Case {
        const char* why;
        std::vector<choice::CandidateScore> scores;
        int chosen;
    };
    // The cases expect this order: more evidence first, then more distinct words, then a tested
    // candidate over an untested one, then the smaller best E. A full tie goes to the earliest
    // index, and an empty list gives -1. In doubles, 0.1+0.2+0.3 is 0.6000000000000001 but
    // 0.3+0.2+0.1 is 0.6, so the "another order" case needs evidence compared with some tolerance
    // to give a tie.
    const std::vector<Case> cases = {
        {"no candidate", {}, -1},
        {"more evidence wins", {score(2.0, 1, true, -2.0), score(16.5, 1, true, -16.5)}, 1},
        {"two motifs beat one of the same total only by their evidence",
         {score(20.0, 2, true, -12.0), score(26.0, 1, true, -26.0)},
         1},
        {"equal evidence: more distinct motifs",
         {score(10.0, 1, true, -10.0), score(10.0, 2, true, -6.0)},
         1},
        {"nothing significant: the smaller best E",
         {score(0.0, 0, true, 1.2), score(0.0, 0, true, -0.5), score(0.0, 0, false, 0.0)},
         1},
        {"a tested motif beats none tested (no sites)",
         {score(0.0, 0, false, 0.0), score(0.0, 0, true, 1.0)},
         1},
        {"a full tie goes to the earlier candidate",
         {score(26.1, 1, true, -26.1), score(26.1, 1, true, -26.1), score(26.1, 1, true, -26.1)},
         0},
        {"sums in another order still tie",
         {score(0.1 + 0.2 + 0.3, 3, true, -0.3), score(0.3 + 0.2 + 0.1, 3, true, -0.3)},
         0},
        {"none tested anywhere: the first",
         {score(0.0, 0, false, 0.0), score(0.0, 0, false, 0.0)},
         0},
    };
    // The chosen index is reported with the case's reason, so a failure names the rule that broke.
    for (const Case& c : cases) EXPECT_EQ(choice::ChooseCandidate(c.scores), c.chosen) << c.why;
}
