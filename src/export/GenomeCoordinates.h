// Where each input sequence lies: on a genome when its header is one that
// `bedtools getfasta` writes, otherwise in positions of its own. The tracks
// convert every interval through here, and nowhere else.
#pragma once

#include <string>
#include <vector>

#include "export/RunSummary.h"

struct SequenceRegion {
    std::string name;      // the header's first word (the fallback name for a header without one)
    std::string chrom;     // genome chromosome, or name
    long long start = 0;   // genome position (0-based) of the region's first base; 0 when local
    long long length = 0;  // letters of the sequence
    bool minus = false;    // the sequence is the region's reverse complement ("(-)")
    bool genome = false;   // false: local coordinates
    // The header's first word has a genome locus form that does not fit the
    // sequence (its range is empty, too large, or of another length), so the
    // sequence keeps local coordinates.
    bool unfit = false;
    long long statedLength = 0;  // with unfit: end - start of the locus (0 when not a range)
};

// An interval in track coordinates: 0-based start, end exclusive.
struct TrackInterval {
    long long start = 0;
    long long end = 0;
    char strand = '.';  // '+', '-' or '.'
};

// The region of a sequence from its header line (leading ">" optional) and
// its letter count. The first word of the header maps when it is
// `chr:start-end` or `name::chr:start-end` (0-based start, end exclusive),
// optionally followed by "(+)" or "(-)", and end - start equals the length.
// Anything else, or localOnly, gives local coordinates on the first word
// (on fallbackName when the header has no word); a locus form that does not
// fit also sets unfit (not with localOnly).
SequenceRegion ParseSequenceRegion(const std::string& header, long long length, bool localOnly,
                                   const std::string& fallbackName);

// The regions of all sequences of a run ("sequence_<n>" for a header with no word).
std::vector<SequenceRegion> SequenceRegions(const RunSummary& summary);

// The track interval of [begin, end) on the sequence's own forward strand with
// the given strand ('+', '-' or '.'). A "(-)" sequence is mirrored onto the
// genome's plus strand and its strand flipped.
TrackInterval ToTrack(const SequenceRegion& region, long long begin, long long end, char strand);
