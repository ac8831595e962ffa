// Sequence regions from FASTA headers: the forms `bedtools getfasta` writes
// map onto the genome, everything else stays in positions of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/GenomeCoordinates.h"

TEST(GenomeCoordinates, HeaderForms) {
    // Expected parse of one header; for local regions chrom carries the header's first word, or
    // the fallback name when there is none, and start stays 0.
    struct Case {
        std::string header;
        long long length;
        bool genome;
        std::string chrom;
        long long start;
        bool minus;
        bool unfit;  // a locus form that does not fit (local, and worth a warning)
    };
    // A locus maps only when end minus start equals the sequence length: 150 - 100 = 50 fits,
    // while 151 - 100 = 51 against 50 is unfit; the locus is taken after the last "::", and the
    // chromosome runs to the last colon, so "HLA-A*01:01" keeps its inner colon.
    const std::vector<Case> cases = {
        {">chr1:100-150", 50, true, "chr1", 100, false, false},
        {">chr1:100-150(+)", 50, true, "chr1", 100, false, false},
        {">chr1:100-150(-)", 50, true, "chr1", 100, true, false},
        {">peak_7::chrX:0-20(-)", 20, true, "chrX", 0, true, false},
        {">peak_7::chrX:0-20 extra words", 20, true, "chrX", 0, false, false},
        {">a::b::HLA-A*01:01:5-9", 4, true, "HLA-A*01:01", 5, false, false},
        {"chr2:7-9", 2, true, "chr2", 7, false, false},  // no ">"
        // Local: other forms, impossible ranges, lengths that disagree.
        {">chr1:100-151", 50, false, "chr1:100-151", 0, false, true},
        {">chr1:100-600(-) klf1", 100, false, "chr1:100-600(-)", 0, false, true},
        {">chr1:150-100", 50, false, "chr1:150-100", 0, false, true},
        {">chr1:10-x0", 50, false, "chr1:10-x0", 0, false, false},
        {">chr1:-5-10", 15, false, "chr1:-5-10", 0, false, false},
        {">:1-2", 1, false, ":1-2", 0, false, false},
        {">chr1:1-2(*)", 1, false, "chr1:1-2(*)", 0, false, false},
        {">chr1:1-99999999999999999999", 5, false, "chr1:1-99999999999999999999", 0, false, true},
        {">ce1cg 17 61", 105, false, "ce1cg", 0, false, false},
        {">", 10, false, "sequence_3", 0, false, false},
        {">  \tlead", 10, false, "lead", 0, false, false},
    };
    for (const Case& c : cases) {
        // The third argument false leaves genome forms allowed; "sequence_3" is the name used when
        // the header holds no word.
        const SequenceRegion r = ParseSequenceRegion(c.header, c.length, false, "sequence_3");
        EXPECT_EQ(r.genome, c.genome) << c.header;
        EXPECT_EQ(r.chrom, c.chrom) << c.header;
        EXPECT_EQ(r.start, c.start) << c.header;
        EXPECT_EQ(r.minus, c.minus) << c.header;
        EXPECT_EQ(r.length, c.length) << c.header;
        EXPECT_EQ(r.unfit, c.unfit) << c.header;
        // A local region's name equals its chrom; genome names are checked separately below.
        EXPECT_EQ(r.name, c.genome ? r.name : r.chrom) << c.header;
    }
    // The name is the first word, with the "p::" prefix and the strand kept.
    EXPECT_EQ(ParseSequenceRegion(">p::chr1:1-3(+) x", 2, false, "s").name, "p::chr1:1-3(+)");
    // statedLength comes from the header, 600 - 100 = 500, even though the sequence is 100 long.
    EXPECT_EQ(ParseSequenceRegion(">chr1:100-600", 100, false, "s").statedLength, 500);
    // Passing true keeps every region local: the locus is not used, no unfit mark is set even for
    // a mismatched length, and chrom is the whole first word.
    const SequenceRegion forced = ParseSequenceRegion(">chr1:100-150(-)", 50, true, "x");
    EXPECT_FALSE(forced.genome);
    EXPECT_FALSE(ParseSequenceRegion(">chr1:100-151", 50, true, "x").unfit);
    EXPECT_EQ(forced.chrom, "chr1:100-150(-)");
}

TEST(GenomeCoordinates, MinusRegionsAreMirroredAndFlipped) {
    const SequenceRegion minus = ParseSequenceRegion(">chr1:100-150(-)", 50, false, "x");
    const SequenceRegion plus = ParseSequenceRegion(">chr1:100-150(+)", 50, false, "x");
    struct Case {
        const SequenceRegion* region;
        long long begin, end;
        char strand;
        long long start, stop;
        char out;
    };
    // A plus region shifts by its start, so 40-50 becomes 140-150; a minus region is mirrored to
    // start + length - end through start + length - begin, so 0-10 becomes 140-150 and the strand
    // flips, while '.' stays '.'.
    const std::vector<Case> cases = {
        {&plus, 0, 10, '+', 100, 110, '+'},  {&plus, 40, 50, '-', 140, 150, '-'},
        {&minus, 0, 10, '+', 140, 150, '-'}, {&minus, 40, 50, '-', 100, 110, '+'},
        {&minus, 5, 45, '.', 105, 145, '.'}, {&minus, 0, 50, '.', 100, 150, '.'},
    };
    for (const Case& c : cases) {
        const TrackInterval at = ToTrack(*c.region, c.begin, c.end, c.strand);
        EXPECT_EQ(at.start, c.start) << c.begin;
        EXPECT_EQ(at.end, c.stop) << c.begin;
        EXPECT_EQ(at.strand, c.out) << c.begin;
    }
}
