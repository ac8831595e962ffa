/*
 * Judges whether the significant motifs occur together more often in the input than in the
 * controls. WordHits scans a sequence with rolling 2-bit codes to find the starts of one word.
 * HoldsModule checks whether hits of two different words fit within one span, and WithModule
 * counts the sequences of a set for which that holds. TestModules gathers the words of the
 * significant motifs, counts in the input and in the control groups from firstControl on, and
 * compares the two counts with Fisher's upper tail in log10.
 */
#include "significance/ModuleTest.h"

#include <algorithm>
#include <cmath>

#include "significance/Fisher.h"
#include "significance/Words.h"

namespace significance {

namespace {

// The natural log of 10, used to turn ln p into log10 p.
constexpr double kLn10 = 2.302585092994046;

// Sequences of a set that hold a module.
long long WithModule(const std::vector<std::string>& sequences,
                     const std::vector<std::string>& words, const std::vector<int>& lengths,
                     bool bothStrands, int span) {
    long long count = 0;
    // The hit lists are reused across sequences; each entry is overwritten for every sequence, so
    // nothing carries over.
    std::vector<std::vector<int>> hits(words.size());
    for (const std::string& s : sequences) {
        for (std::size_t i = 0; i < words.size(); ++i) hits[i] = WordHits(s, words[i], bothStrands);
        if (HoldsModule(hits, lengths, span)) ++count;
    }
    return count;
}

}  // namespace

std::vector<int> WordHits(const std::string& sequence, const std::string& word, bool bothStrands) {
    std::vector<int> starts;
    const int k = static_cast<int>(word.size());
    // 2k bits must fit in 64, and shifting a 64-bit 1 by 64 would be undefined, so words longer
    // than 31 or empty give no hits.
    if (k == 0 || k > 31) return starts;
    const std::uint64_t target = WordCode(word, bothStrands);
    // The mask keeps the last k letters: k = 5 keeps the 10 low bits.
    const std::uint64_t mask = (std::uint64_t{1} << (2 * k)) - 1;
    std::uint64_t forward = 0, reverse = 0;
    int run = 0;
    for (int i = 0; i < static_cast<int>(sequence.size()); ++i) {
        const int c = LetterCode(sequence[i]);
        // A letter without a code resets the run, so no word is matched across it.
        if (c < 0) {
            run = 0;
            continue;
        }
        ++run;
        forward = ((forward << 2) | static_cast<std::uint64_t>(c)) & mask;
        // The complement 3 - c enters at the top letter position while older letters shift down,
        // building the reverse complement of the last k letters.
        reverse = (reverse >> 2) | (static_cast<std::uint64_t>(3 - c) << (2 * (k - 1)));
        // Until k valid letters have followed the last reset, the codes hold partial or stale
        // words.
        if (run < k) continue;
        // On both strands, the smaller of the two codes is taken, so a word and its reverse
        // complement give one code. A match ending at i = 9 with k = 5 records start 5.
        const std::uint64_t code = bothStrands ? std::min(forward, reverse) : forward;
        if (code == target) starts.push_back(i - k + 1);
    }
    return starts;
}

bool HoldsModule(const std::vector<std::vector<int>>& hits, const std::vector<int>& lengths,
                 int span) {
    // Only pairs with i < j are tried, so two hits of the same word never make a module.
    for (std::size_t i = 0; i < hits.size(); ++i) {
        for (std::size_t j = i + 1; j < hits.size(); ++j) {
            // Hits are in increasing order: for each p only the q within
            // span of it can share a stretch with it.
            for (const int p : hits[i]) {
                // lower_bound skips the hits below p - span, and the loop stops past p + span. The
                // stretch runs from the earlier start to the later end: p = 100 of length 8 and q
                // = 180 of length 10 give 100 to 190, a width of 90, within a span of 200.
                auto q = std::lower_bound(hits[j].begin(), hits[j].end(), p - span);
                for (; q != hits[j].end() && *q <= p + span; ++q) {
                    const int from = std::min(p, *q);
                    const int to = std::max(p + lengths[i], *q + lengths[j]);
                    if (to - from <= span) return true;
                }
            }
        }
    }
    return false;
}

ModuleVerdict TestModules(const std::vector<std::string>& input,
                          const controls::ControlSet& controls, int firstControl,
                          const std::vector<MotifVerdict>& motifs, const Settings& settings) {
    ModuleVerdict verdict;
    // Each early return leaves tested false, with the reason set.
    if (settings.independent) {
        verdict.reason = "independent motifs (-s): no modules";
        return verdict;
    }
    std::vector<std::string> words;
    std::vector<int> lengths;
    for (const MotifVerdict& motif : motifs) {
        if (!motif.significant) continue;
        verdict.motifIds.push_back(motif.id);
        words.push_back(motif.word);
        lengths.push_back(static_cast<int>(motif.word.size()));
    }
    // Only significant motifs were kept, and a module needs at least two of them.
    if (words.size() < 2) {
        verdict.reason = "fewer than two significant motifs";
        return verdict;
    }
    verdict.tested = true;
    const int span = settings.moduleLength;
    verdict.inputSequences = static_cast<long long>(input.size());
    verdict.inputWithModule = WithModule(input, words, lengths, settings.bothStrands, span);
    // Groups before firstControl are skipped; the counts are summed over all remaining groups.
    for (int g = firstControl; g < controls.groupCount(); ++g) {
        const std::vector<std::string> group = controls.Group(g);
        verdict.controlSequences += static_cast<long long>(group.size());
        verdict.controlWithModule += WithModule(group, words, lengths, settings.bothStrands, span);
    }
    // The p-value itself, not an E-value, is compared with the threshold.
    verdict.log10P =
        LogFisherUpper(verdict.inputWithModule, verdict.inputSequences, verdict.controlWithModule,
                       verdict.controlSequences, *settings.logs) /
        kLn10;
    verdict.significant = verdict.log10P < settings.logs->log10(settings.evalueThreshold);
    return verdict;
}

}  // namespace significance
