// A run summary written as a binary record and read back is the same record,
// every double bit for bit; a cut or damaged record is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "export/RunSummaryFile.h"

namespace {

// Compares doubles by bit pattern, since == never matches NaN and treats -0.0 as equal to 0.0.
std::uint64_t Bits(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Every field set, none to its default; doubles that only survive a
// bit-exact copy (NaN with a payload, -0.0, a subnormal, infinities).
RunSummary Filled() {
    RunSummary r;
    r.version = "Tessalune 9.9";
    r.commandLine = "./Tessalune -i in.fa --chains 3";
    // 4000000000 exceeds the largest 32-bit signed int, so a signed 32-bit field could not hold
    // it.
    r.seed = 4000000000u;
    r.runIndex = 2;
    r.runCount = 3;
    r.resultsFile = "out put.txt";
    r.motifCount = 2;
    r.moduleLength = 151;
    r.minWidth = 6;
    r.maxWidth = 22;
    r.iterations = 300;
    r.burnIn = 210;
    // 0.1 + 0.2 is 0.30000000000000004, one step above 0.3, so a short decimal form would not
    // round-trip.
    r.threshold = 0.1 + 0.2;
    r.bothStrands = false;
    r.independent = true;
    r.sampleParams = true;
    r.sampledLength = true;
    r.modelOdds = true;
    r.localCoordinates = true;
    using Kind = SummarySetting::Kind;
    // One setting per kind, each with its own payload filled; -5000000000 needs more than 32 bits,
    // and the kNone entry carries nothing.
    r.settings = {{"-K", Kind::kInteger, false, -5000000000LL, 0.0, ""},
                  {"--accurate", Kind::kFlag, true, 0, 0.0, ""},
                  {"--site-cost", Kind::kNumber, false, 0, 0.1 + 0.2, ""},
                  {"-b", Kind::kText, false, 0, 0.0, "bg file.txt"},
                  {"-M", Kind::kNone, false, 0, 0.0, ""}};
    r.seqFile = "in.fa";
    // Above 2^32, so the total needs a 64-bit field.
    r.totalLength = 5000000000LL;
    // The third name is four bytes with a NUL inside, built with an explicit length, so a writer
    // that stopped at the NUL would lose the final 'x'; the bare ">" with length 0 covers the
    // empty case.
    r.sequences = {{">chr1:100-200 first", 100}, {">", 0}, {std::string("\xc3\xa9\0x", 4), 7}};
    // -0.0 compares equal to 0.0 and denorm_min is the smallest positive subnormal, so both are
    // checked by bits.
    r.background = {{0.3, -0.0, std::numeric_limits<double>::denorm_min(), 1.0 / 3.0}};
    SummaryMotif m;
    m.id = 1;
    m.width = 2;
    m.siteCount = 3;
    m.hasSites = true;
    m.consensus = "AC";
    m.frequencies = {{{0.5, 0.25, 0.125, 1e-300}}, {{1.0, 0.0, 2.0 / 3.0, 0.1}}};
    // The first site sets a seventh field, module, to 1; the second leaves it at its default.
    m.sites = {{0, 5, 2, false, 0.333, "AC", 1}, {2, 0, 2, true, 1.0, "ac"}};
    SummaryMotif empty;
    empty.id = 2;
    empty.width = 9;
    r.motifs = {m, empty};
    // The first module sets atSequenceEnd; the second, all zeros with no labels, keeps the
    // default.
    r.modules = {{1, 10, 60, 0.987654321, "M1 M2+", true}, {0, 0, 0, 0.5, ""}};
    r.logOdds = -std::numeric_limits<double>::infinity();
    // An empty row between full ones, plus the int extremes; -2147483647 - 1 is written because
    // the literal 2147483648 does not fit in int.
    r.moduleTally = {{1, 2, 3}, {}, {-7, 2147483647, -2147483647 - 1}};
    r.moduleDivisor = 91;
    double payloadNan;
    // All exponent bits and the top fraction bit set make a quiet NaN; the nonzero low bits form a
    // payload that only a bit-exact copy keeps.
    const std::uint64_t nanBits = 0x7ff800000000abcdULL;
    std::memcpy(&payloadNan, &nanBits, sizeof payloadNan);
    r.logPosterior = {-1234.5678901234567, payloadNan, std::numeric_limits<double>::infinity()};
    r.widthMoveIterations = {50, 100};
    r.bestLogPosterior = -1000.0000000000001;
    r.wallSeconds = 12.75;
    return r;
}

// Serializes into memory, so the tests can compare and cut records as strings.
std::string Record(const RunSummary& r) {
    std::ostringstream out;
    WriteRunSummary(r, out);
    return out.str();
}

}  // namespace

TEST(RunSummaryFile, AFilledRecordRoundTripsExactly) {
    // Field-by-field checks name the one field that differs, before the whole record is compared
    // as bytes.
    const RunSummary a = Filled();
    std::istringstream in(Record(a));
    RunSummary b;
    std::string error;
    // Stops on a failed read, since every comparison below assumes a full record; error then shows
    // why.
    ASSERT_TRUE(ReadRunSummary(in, &b, &error)) << error;

    EXPECT_EQ(b.version, a.version);
    EXPECT_EQ(b.commandLine, a.commandLine);
    EXPECT_EQ(b.seed, a.seed);
    EXPECT_EQ(b.runIndex, a.runIndex);
    EXPECT_EQ(b.runCount, a.runCount);
    EXPECT_EQ(b.resultsFile, a.resultsFile);
    EXPECT_EQ(b.motifCount, a.motifCount);
    EXPECT_EQ(b.moduleLength, a.moduleLength);
    EXPECT_EQ(b.minWidth, a.minWidth);
    EXPECT_EQ(b.maxWidth, a.maxWidth);
    EXPECT_EQ(b.iterations, a.iterations);
    EXPECT_EQ(b.burnIn, a.burnIn);
    EXPECT_EQ(Bits(b.threshold), Bits(a.threshold));
    EXPECT_EQ(b.bothStrands, a.bothStrands);
    EXPECT_EQ(b.independent, a.independent);
    EXPECT_EQ(b.sampleParams, a.sampleParams);
    EXPECT_EQ(b.sampledLength, a.sampledLength);
    EXPECT_EQ(b.modelOdds, a.modelOdds);
    EXPECT_EQ(b.localCoordinates, a.localCoordinates);
    ASSERT_EQ(b.settings.size(), a.settings.size());
    for (std::size_t i = 0; i < a.settings.size(); ++i) {
        // x is the written value and y the one read back, the same order as in the motif loop
        // below.
        const SummarySetting &x = a.settings[i], &y = b.settings[i];
        EXPECT_EQ(y.option, x.option);
        EXPECT_EQ(y.kind, x.kind);
        EXPECT_EQ(y.flag, x.flag);
        EXPECT_EQ(y.integer, x.integer);
        EXPECT_EQ(Bits(y.number), Bits(x.number));
        EXPECT_EQ(y.text, x.text);
    }
    EXPECT_EQ(b.seqFile, a.seqFile);
    EXPECT_EQ(b.totalLength, a.totalLength);
    ASSERT_EQ(b.sequences.size(), a.sequences.size());
    for (std::size_t i = 0; i < a.sequences.size(); ++i) {
        EXPECT_EQ(b.sequences[i].name, a.sequences[i].name);
        EXPECT_EQ(b.sequences[i].length, a.sequences[i].length);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Bits(b.background[i]), Bits(a.background[i]));
    ASSERT_EQ(b.motifs.size(), a.motifs.size());
    for (std::size_t k = 0; k < a.motifs.size(); ++k) {
        const SummaryMotif &x = a.motifs[k], &y = b.motifs[k];
        EXPECT_EQ(y.id, x.id);
        EXPECT_EQ(y.width, x.width);
        EXPECT_EQ(y.siteCount, x.siteCount);
        EXPECT_EQ(y.hasSites, x.hasSites);
        EXPECT_EQ(y.consensus, x.consensus);
        ASSERT_EQ(y.frequencies.size(), x.frequencies.size());
        for (std::size_t j = 0; j < x.frequencies.size(); ++j)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(Bits(y.frequencies[j][c]), Bits(x.frequencies[j][c]));
        ASSERT_EQ(y.sites.size(), x.sites.size());
        for (std::size_t i = 0; i < x.sites.size(); ++i) {
            EXPECT_EQ(y.sites[i].seq, x.sites[i].seq);
            EXPECT_EQ(y.sites[i].pos, x.sites[i].pos);
            EXPECT_EQ(y.sites[i].width, x.sites[i].width);
            EXPECT_EQ(y.sites[i].forward, x.sites[i].forward);
            EXPECT_EQ(Bits(y.sites[i].frequency), Bits(x.sites[i].frequency));
            EXPECT_EQ(y.sites[i].letters, x.sites[i].letters);
            EXPECT_EQ(y.sites[i].module, x.sites[i].module);
        }
    }
    ASSERT_EQ(b.modules.size(), a.modules.size());
    for (std::size_t i = 0; i < a.modules.size(); ++i) {
        EXPECT_EQ(b.modules[i].seq, a.modules[i].seq);
        EXPECT_EQ(b.modules[i].start, a.modules[i].start);
        EXPECT_EQ(b.modules[i].end, a.modules[i].end);
        EXPECT_EQ(Bits(b.modules[i].peakProbability), Bits(a.modules[i].peakProbability));
        EXPECT_EQ(b.modules[i].siteLabels, a.modules[i].siteLabels);
        EXPECT_EQ(b.modules[i].atSequenceEnd, a.modules[i].atSequenceEnd);
    }
    EXPECT_EQ(Bits(b.logOdds), Bits(a.logOdds));
    EXPECT_EQ(b.moduleTally, a.moduleTally);
    EXPECT_EQ(b.moduleDivisor, a.moduleDivisor);
    ASSERT_EQ(b.logPosterior.size(), a.logPosterior.size());
    for (std::size_t i = 0; i < a.logPosterior.size(); ++i)
        EXPECT_EQ(Bits(b.logPosterior[i]), Bits(a.logPosterior[i]));
    EXPECT_EQ(b.widthMoveIterations, a.widthMoveIterations);
    EXPECT_EQ(Bits(b.bestLogPosterior), Bits(a.bestLogPosterior));
    EXPECT_EQ(Bits(b.wallSeconds), Bits(a.wallSeconds));
    // and the record read back writes the same bytes again
    EXPECT_EQ(Record(b), Record(a));
}

TEST(RunSummaryFile, RefusesCutDamagedAndForeignRecords) {
    const std::string record = Record(Filled());
    std::string error;
    // Every proper prefix, from the empty stream up to one byte short, must be refused, so the
    // reader has to notice the stream ending inside any field.
    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        std::istringstream in(record.substr(0, cut));
        RunSummary r;
        EXPECT_FALSE(ReadRunSummary(in, &r, &error)) << "cut at " << cut;
    }
    // Three damages: one extra trailing byte, a changed first byte, and a length field corrupted
    // just below.
    std::string damaged[] = {record + "x", "X" + record.substr(1), record};
    damaged[2][15] = '\x7f';  // the top byte of the version's length: far past the end
    for (const std::string& bytes : damaged) {
        std::istringstream in(bytes);
        RunSummary r;
        // Cleared so a message left by the cut loop cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(ReadRunSummary(in, &r, &error));
        // A refusal must also explain itself.
        EXPECT_FALSE(error.empty());
    }
}
