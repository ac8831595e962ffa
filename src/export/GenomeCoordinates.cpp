/*
 * Places each input sequence either on a genome or in local coordinates, and converts intervals on
 * a sequence into track intervals. SequenceRegions calls ParseSequenceRegion once per sequence.
 * That function takes the header's first word and, unless local coordinates are forced, lets
 * ParseLocus strip an optional strand suffix and name prefix, then check a chr:start-end form
 * against the sequence length. Anything that does not fit falls back to a local region named after
 * the word. ToTrack then shifts offsets onto the region, or mirrors them for a minus region.
 */
#include "export/GenomeCoordinates.h"

namespace {

// Fifteen digits keep v below 10^15, so v * 10 + digit can never overflow a long long.
constexpr int kMaxDigits = 15;  // keeps positions far from overflow

// The number written by text[from, to): decimal digits only; false otherwise.
bool ParsePosition(const std::string& text, std::size_t from, std::size_t to, long long* value) {
    if (from >= to || to - from > kMaxDigits) return false;
    long long v = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

// Whether text[from, to) is one or more decimal digits.
bool Digits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::string FirstWord(const std::string& header) {
    // Skips an optional leading '>' and any spaces or tabs after it. An empty or blank header
    // yields an empty word.
    std::size_t from = header.empty() || header[0] != '>' ? 0 : 1;
    while (from < header.size() && (header[from] == ' ' || header[from] == '\t')) ++from;
    std::size_t to = from;
    while (to < header.size() && header[to] != ' ' && header[to] != '\t') ++to;
    return header.substr(from, to - from);
}

enum class Locus { kNone, kFits, kUnfit };

// Reads "chr:start-end" with an optional "name::" before it and "(+)" or
// "(-)" after it into *region. kNone when word has another form; kUnfit when
// the range is empty, has too many digits or is not the region's length.
Locus ParseLocus(std::string word, SequenceRegion* region) {
    bool minus = false;
    if (word.size() > 3 && word.compare(word.size() - 3, 3, "(+)") == 0) {
        word.erase(word.size() - 3);
    } else if (word.size() > 3 && word.compare(word.size() - 3, 3, "(-)") == 0) {
        word.erase(word.size() - 3);
        minus = true;
    }
    // Keeps only what follows the last "::", so "gene::chr1:10-20" becomes "chr1:10-20".
    const std::size_t names = word.rfind("::");
    if (names != std::string::npos) word.erase(0, names + 2);
    const std::size_t colon = word.rfind(':');
    // The chromosome is everything before the last colon. A word that starts with ':' has no
    // chromosome and is not a locus.
    if (colon == std::string::npos || colon == 0) return Locus::kNone;
    const std::size_t dash = word.find('-', colon + 1);
    if (dash == std::string::npos) return Locus::kNone;
    // The form is checked before the value. A locus whose digit runs are too long for
    // ParsePosition then counts as kUnfit rather than as a plain name.
    if (!Digits(word, colon + 1, dash) || !Digits(word, dash + 1, word.size())) return Locus::kNone;
    long long start = 0, end = 0;
    if (!ParsePosition(word, colon + 1, dash, &start)) return Locus::kUnfit;
    if (!ParsePosition(word, dash + 1, word.size(), &end)) return Locus::kUnfit;
    if (end <= start) return Locus::kUnfit;
    // statedLength is set before the length check so that a mismatch can still report it. For
    // example, chr1:100-150 on a 40-letter sequence states 50 and returns kUnfit.
    region->statedLength = end - start;
    if (end - start != region->length) return Locus::kUnfit;
    region->chrom = word.substr(0, colon);
    region->start = start;
    region->minus = minus;
    region->genome = true;
    return Locus::kFits;
}

}  // namespace

SequenceRegion ParseSequenceRegion(const std::string& header, long long length, bool localOnly,
                                   const std::string& fallbackName) {
    SequenceRegion region;
    region.length = length;
    const std::string word = FirstWord(header);
    const std::string name = word.empty() ? fallbackName : word;
    region.name = name;
    const Locus locus = localOnly ? Locus::kNone : ParseLocus(word, &region);
    if (locus == Locus::kFits) return region;
    // Whatever ParseLocus filled in is discarded by resetting region; only statedLength is carried
    // over, and only for the unfit case.
    const long long statedLength = region.statedLength;
    region = SequenceRegion();
    region.length = length;
    region.name = name;
    // A local region is its own chromosome with start 0, so tracks place it at the sequence's own
    // positions.
    region.chrom = name;
    region.unfit = locus == Locus::kUnfit;
    region.statedLength = region.unfit ? statedLength : 0;
    return region;
}

std::vector<SequenceRegion> SequenceRegions(const RunSummary& summary) {
    std::vector<SequenceRegion> regions;
    regions.reserve(summary.sequences.size());
    for (std::size_t s = 0; s < summary.sequences.size(); ++s) {
        const SummarySequence& seq = summary.sequences[s];
        regions.push_back(ParseSequenceRegion(seq.name, seq.length, summary.localCoordinates,
                                              "sequence_" + std::to_string(s + 1)));
    }
    return regions;
}

TrackInterval ToTrack(const SequenceRegion& region, long long begin, long long end, char strand) {
    TrackInterval out;
    if (!region.minus) {
        out.start = region.start + begin;
        out.end = region.start + end;
        out.strand = strand;
        return out;
    }
    // A minus region mirrors the interval. In a region starting at 100 with length 50, [5, 15)
    // becomes [135, 145). '+' and '-' swap, and '.' passes unchanged.
    out.start = region.start + region.length - end;
    out.end = region.start + region.length - begin;
    out.strand = strand == '+' ? '-' : strand == '-' ? '+' : strand;
    return out;
}
