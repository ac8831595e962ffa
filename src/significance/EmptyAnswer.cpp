/*
 * Explains an empty answer by measuring the input against fixed limits. Each check that fires
 * appends one sentence that gives the measured value and an option to try. One pass over the
 * lengths totals the letters and counts the sequences below the module length and below the
 * narrowest width. The checks then run in a fixed order, and a general line is added only when
 * none fired, so the list is never empty.
 */
#include "significance/EmptyAnswer.h"

#include <algorithm>
#include <cstdio>

namespace significance {

namespace {

// snprintf truncates anything longer than the 64-character buffer and always ends it with a
// terminator.
std::string Number(double v, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

std::vector<std::string> EmptyAnswerCauses(const RunFacts& facts) {
    std::vector<std::string> causes;
    // With no lengths, n is 0 and the share checks are skipped, but the motif-count check still
    // fires whenever motifCount is positive.
    const long long n = static_cast<long long>(facts.lengths.size());
    long long letters = 0, shorter = 0, tooShortForSite = 0;
    for (const int length : facts.lengths) {
        letters += length;
        if (length < facts.moduleLength) ++shorter;
        if (length < facts.minWidth) ++tooShortForSite;
    }
    std::vector<int> sorted = facts.lengths;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this takes the upper middle: {10, 20, 30, 40} gives 30.
    const int median = sorted.empty() ? 0 : sorted[sorted.size() / 2];

    // The majority test stays in integers: 3 of 5 fires, 2 of 4 does not. It is skipped under -s,
    // which has no modules. The suggested -L is half the median but no less than minWidth: a
    // median of 150 with minWidth 10 gives -L 75.
    if (!facts.independent && n > 0 && 2 * shorter > n) {
        causes.push_back(std::to_string(shorter) + " of " + std::to_string(n) +
                         " sequences are shorter than the module length " +
                         std::to_string(facts.moduleLength) + " (median length " +
                         std::to_string(median) +
                         "), so the module model does not fit them; try -s (independent "
                         "motifs) or -L " +
                         std::to_string(std::max(facts.minWidth, median / 2)));
    }
    // The letters > 0 guard keeps the percentage from dividing by zero; the check fires only when
    // more than half the letters are masked.
    if (letters > 0 && 2 * facts.maskedLetters > letters) {
        causes.push_back(Number(100.0 * facts.maskedLetters / letters, "%.0f") +
                         "% of the letters are masked (N, other codes or soft-masked lower "
                         "case) and hold no site; try the sequences unmasked, or without "
                         "--soft-mask");
    }
    if (n > 0 && 2 * tooShortForSite > n) {
        causes.push_back(std::to_string(tooShortForSite) + " of " + std::to_string(n) +
                         " sequences are shorter than the narrowest motif (" +
                         std::to_string(facts.minWidth) + "); try a smaller -w");
    }
    // Three sequences are asked per motif: K = 3 needs 9, so 8 sequences fire this.
    if (n < 3 * static_cast<long long>(facts.motifCount)) {
        causes.push_back("only " + std::to_string(n) + " sequences for " +
                         std::to_string(facts.motifCount) +
                         " motifs, each of which needs sites in several of them; try a "
                         "smaller -K or more sequences");
    }
    if (facts.siteCost > 0.0) {
        causes.push_back("each site costs " + Number(facts.siteCost, "%g") +
                         " nats (--site-cost, or --accurate with modules), which leaves small "
                         "inputs without sites; try --site-cost 0");
    }
    // Only a threshold above one half fires, so the default 0.5 adds nothing.
    if (facts.threshold > 0.5) {
        causes.push_back("a site must be found in " + Number(100.0 * facts.threshold, "%.0f") +
                         "% of the recorded iterations (-c); try a lower -c");
    }
    // A run of 500 iterations or more passes this check.
    if (facts.iterations < 500) {
        causes.push_back("the run has only " + std::to_string(facts.iterations) +
                         " iterations; try more (-n)");
    }
    if (causes.empty()) {
        causes.push_back(
            "nothing in this input stands out against its controls; try -s, "
            "another -K or more sequences");
    }
    return causes;
}

}  // namespace significance
