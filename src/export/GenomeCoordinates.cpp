#include "export/GenomeCoordinates.h"

namespace {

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

std::string FirstWord(const std::string& header) {
    std::size_t from = header.empty() || header[0] != '>' ? 0 : 1;
    while (from < header.size() && (header[from] == ' ' || header[from] == '\t')) ++from;
    std::size_t to = from;
    while (to < header.size() && header[to] != ' ' && header[to] != '\t') ++to;
    return header.substr(from, to - from);
}

// Reads "chr:start-end" with an optional "name::" before it and "(+)" or
// "(-)" after it into *region; false when word has another form.
bool ParseLocus(std::string word, SequenceRegion* region) {
    bool minus = false;
    if (word.size() > 3 && word.compare(word.size() - 3, 3, "(+)") == 0) {
        word.erase(word.size() - 3);
    } else if (word.size() > 3 && word.compare(word.size() - 3, 3, "(-)") == 0) {
        word.erase(word.size() - 3);
        minus = true;
    }
    const std::size_t names = word.rfind("::");
    if (names != std::string::npos) word.erase(0, names + 2);
    const std::size_t colon = word.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::size_t dash = word.find('-', colon + 1);
    if (dash == std::string::npos) return false;
    long long start = 0, end = 0;
    if (!ParsePosition(word, colon + 1, dash, &start)) return false;
    if (!ParsePosition(word, dash + 1, word.size(), &end)) return false;
    if (end <= start) return false;
    region->chrom = word.substr(0, colon);
    region->start = start;
    region->minus = minus;
    region->genome = true;
    return end - start == region->length;
}

}  // namespace

SequenceRegion ParseSequenceRegion(const std::string& header, long long length, bool localOnly,
                                   const std::string& fallbackName) {
    SequenceRegion region;
    region.length = length;
    const std::string word = FirstWord(header);
    if (!localOnly && ParseLocus(word, &region)) return region;
    region = SequenceRegion();
    region.length = length;
    region.chrom = word.empty() ? fallbackName : word;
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
    out.start = region.start + region.length - end;
    out.end = region.start + region.length - begin;
    out.strand = strand == '+' ? '-' : strand == '-' ? '+' : strand;
    return out;
}
