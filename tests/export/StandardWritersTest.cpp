// The writers of the standard files on a hand-made run summary: what each
// file holds, which rows are left out, and how odd values are written.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "export/BedGraphTrack.h"
#include "export/BedTracks.h"
#include "export/Gff3Track.h"
#include "export/JsonSummary.h"
#include "export/JsonWriter.h"
#include "export/MemeFile.h"
#include "export/SitesTable.h"
#include "export/SummaryWarnings.h"
#include "support/Shell.h"
#include "support/TestSupport.h"

namespace {

// Two sequences: one from the genome's minus strand, one local; motif 1 has
// two sites, motif 2 none.
RunSummary SmallSummary() {
    RunSummary r;
    r.version = "Tessalune 1.0";
    r.sequences = {{">chr2:1000-1010(-)", 10}, {">plain one", 6}};
    SummaryMotif one;
    one.id = 1;
    one.width = 3;
    one.siteCount = 2;
    one.hasSites = true;
    one.consensus = "ACG";
    one.frequencies = {{{1.0, 0.0, 0.0, 0.0}}, {{0.0, 0.5, 0.5, 0.0}}, {{0.0, 0.0, 1.0, 0.0}}};
    one.sites = {{0, 1, 3, true, 0.9996, "ACG"}, {1, 2, 3, false, 0.5, "A;G"}};
    SummaryMotif two;
    two.id = 2;
    two.width = 4;
    r.motifs = {one, two};
    r.modules = {{0, 2, 9, 1.0, ""}};
    r.moduleDivisor = 4;
    r.moduleTally = {{0, 0, 1, 1, 1, 2, 0, 0, 4, 4}, {}};
    // NaN and minus infinity among the posteriors check that JSON writes them as null rather than
    // as non-JSON tokens.
    r.logPosterior = {-10.5, std::numeric_limits<double>::quiet_NaN(),
                      -std::numeric_limits<double>::infinity()};
    r.bestLogPosterior = -10.5;
    return r;
}

// Runs any writer of the form (summary, stream) into a string, so each test compares the exact
// text a writer produced.
template <typename Writer>
std::string Written(const RunSummary& r, Writer writer) {
    std::ostringstream out;
    writer(r, out);
    return out.str();
}

}  // namespace

TEST(StandardWriters, MemeFileHoldsOnlyMotifsWithSites) {
    RunSummary r = SmallSummary();
    const std::string both = Written(r, WriteMemeFile);
    EXPECT_EQ(both,
              "MEME version 4\n\nALPHABET= ACGT\n\nstrands: + -\n\n"
              "Background letter frequencies\nA 0.250 C 0.250 G 0.250 T 0.250\n\n"
              "MOTIF Motif_1 ACG\nletter-probability matrix: alength= 4 w= 3 nsites= 2 E= 1\n"
              "1.000\t0.000\t0.000\t0.000\n0.000\t0.500\t0.500\t0.000\n"
              "0.000\t0.000\t1.000\t0.000\n\n");
    // With bothStrands cleared, the MEME header lists only the plus strand.
    r.bothStrands = false;
    EXPECT_NE(Written(r, WriteMemeFile).find("\nstrands: +\n"), std::string::npos);
    // A judged motif carries its E-value, never 0 even below the smallest double.
    significance::MotifVerdict verdict;
    verdict.id = 1;
    // An E-value of 10 to the -22.5 is 3.16e-23, printed with two significant digits as 3.2e-23.
    verdict.log10E = -22.5;
    r.significance.computed = true;
    r.significance.motifs = {verdict};
    EXPECT_NE(Written(r, WriteMemeFile).find(" nsites= 2 E= 3.2e-23\n"), std::string::npos);
    // 10 to the -400 is below the range of double, yet the written E stays at 2.2e-308 rather than
    // 0.
    r.significance.motifs[0].log10E = -400.0;
    EXPECT_NE(Written(r, WriteMemeFile).find(" nsites= 2 E= 2.2e-308\n"), std::string::npos);
}

TEST(StandardWriters, TracksMapMinusSequencesOntoTheGenome) {
    const RunSummary r = SmallSummary();
    // Site 1 lies on the minus-strand sequence chr2:1000-1010; its local start 1 and width 3 map
    // to genome 1010-1-3=1006 up to 1009. Its strand flips from + to -, and frequency 0.9996
    // scores 1000. The ">plain one" site keeps local positions under the header's first word.
    EXPECT_EQ(Written(r, WriteSitesBed),
              "chr2\t1006\t1009\tMotif_1\t1000\t-\n"
              "plain\t2\t5\tMotif_1\t500\t-\n");
    // Module 0 spans local 2 to 9, which maps to 1010-9=1001 and 1010-2=1008; its probability 1.0
    // scores 1000.
    EXPECT_EQ(Written(r, WriteModulesBed), "chr2\t1001\t1008\tmodule_1\t1000\t.\n");
    // GFF3 positions are 1-based, so each BED start gains one. The sequence-region of a locus
    // header is its range, while a local header spans 1 to its length. Letters are escaped, so ';'
    // becomes %3B.
    EXPECT_EQ(Written(r, WriteSitesGff3),
              "##gff-version 3\n"
              "##sequence-region chr2 1001 1010\n"
              "##sequence-region plain 1 6\n"
              "chr2\tTessalune\tCRM\t1002\t1008\t1.000\t.\t.\tID=module_1;Name=module_1\n"
              "chr2\tTessalune\tTF_binding_site\t1007\t1009\t1.000\t-\t.\t"
              "ID=Motif_1_site_1;Name=Motif_1;frequency=1.000;sequence=ACG\n"
              "plain\tTessalune\tTF_binding_site\t3\t5\t0.500\t-\t.\t"
              "ID=Motif_1_site_2;Name=Motif_1;frequency=0.500;sequence=A%3BG\n");
    // Rising genome positions, equal values merged, zeros left out; the
    // second sequence recorded nothing.
    EXPECT_EQ(Written(r, WriteModuleBedGraph),
              "chr2\t1000\t1002\t1.000\n"
              "chr2\t1004\t1005\t0.500\n"
              "chr2\t1005\t1008\t0.250\n");
    RunSummary local = r;
    local.localCoordinates = true;
    // With localCoordinates, the whole header without '>' names the chromosome, and positions stay
    // inside the sequence.
    EXPECT_EQ(Written(local, WriteModulesBed), "chr2:1000-1010(-)\t2\t9\tmodule_1\t1000\t.\n");
}

TEST(StandardWriters, EqualPrintedValuesMergeEvenWhenTalliesDiffer) {
    RunSummary r;
    r.sequences = {{">s", 4}};
    r.moduleDivisor = 3001;  // 1500 and 1501 both print as 0.500
    r.moduleTally = {{1500, 1501, 1, 0}};
    // The third base, 1/3001, prints as 0.000 and is left out like a zero. The first two bases
    // join into one row.
    EXPECT_EQ(Written(r, WriteModuleBedGraph), "s\t0\t2\t0.500\n");
}

TEST(StandardWriters, BedScores) {
    // Each value is scaled by 1000 to an integer capped at 1000. NaN and negative values give 0.
    const std::vector<std::pair<double, int>> cases = {{0.0, 0},    {0.0004, 0},       {0.0005, 1},
                                                       {0.5, 500},  {0.9996, 1000},    {1.0, 1000},
                                                       {7.0, 1000}, {std::nan(""), 0}, {-1.0, 0}};
    for (const auto& c : cases) EXPECT_EQ(BedScore(c.first), c.second) << c.first;
}

TEST(StandardWriters, JsonStringsAndNumbersAlwaysValid) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""},
        {"q\"b\\t\tn\nr\r", "\"q\\\"b\\\\t\\tn\\nr\\r\""},
        {std::string("nul\0x\x01\x1f\x7f", 8), "\"nul\\u0000x\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},             // valid UTF-8 kept
        {"bad\xff\xc3", "\"bad\\u00ff\\u00c3\""},       // stray bytes read as Latin-1
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // no encoded surrogates
    };
    for (const auto& c : cases) EXPECT_EQ(JsonQuote(c.first), c.second) << c.first;

    RunSummary r = SmallSummary();
    r.threshold = 0.3;
    // 0.1+0.2 needs seventeen digits to read back as the same double, while 0.3 needs one.
    r.bestLogPosterior = 0.1 + 0.2;
    const std::string json = Written(r, WriteJsonSummary);
    EXPECT_NE(json.find("\"threshold\": 0.3,"), std::string::npos) << "fewest digits";
    EXPECT_NE(json.find("\"bestLogPosterior\": 0.30000000000000004,"), std::string::npos);
    EXPECT_NE(json.find("\"logPosterior\": [-10.5, null, null]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"logPMO\": null"), std::string::npos);
    // Motif_2 has no sites, so the summary marks it as absent from motifs.meme.
    EXPECT_NE(json.find("\"inMotifsMeme\": false"), std::string::npos);
    EXPECT_EQ(json.find("nan"), std::string::npos);
    EXPECT_EQ(json.find("inf"), std::string::npos);
}

// Tracks in the order of LC_ALL=C sort -k1,1 -k2,2n: chromosomes by their
// bytes (chr1 < chr10 < chr2), starts as numbers, and equal starts by the
// bytes of the rest of the row, so an end of 1000 comes before one of 999.
TEST(StandardWriters, TracksInGenomeOrder) {
    RunSummary r;
    r.sequences = {
        {">chr2:100-120", 20}, {">chr10:50-70(-)", 20}, {">chr1:900-1100", 200}, {">local_b", 20}};
    SummaryMotif one, two;
    one.id = 1;
    one.hasSites = true;
    // Site fields as used here are: sequence, start, width, forward strand, frequency and letters.
    // Site 0 on chr2:100-120 gives 105 to 116. Site 3 on local_b stays local at 3 to 14.
    one.sites = {{0, 5, 11, true, 1.0, "x"},
                 {3, 3, 11, false, 0.5, "x"},
                 {1, 2, 11, true, 1.0, "x"},
                 {2, 88, 11, true, 1.0, "x"}};
    two.id = 2;
    two.hasSites = true;
    // On chr1:900-1100, motif 2 (start 88, width 12) gives 988 to 1000, and motif 1 (width 11)
    // gives 988 to 999. Their starts tie, and "1000" sorts before "999" by bytes.
    two.sites = {{2, 88, 12, false, 1.0, "x"}};
    r.motifs = {one, two};
    // The minus-strand chr10:50-70 module covers the whole sequence, 50 to 70. On chr1, the module
    // 80 to 120 maps to 980 to 1020.
    r.modules = {{0, 2, 10, 0.6, ""}, {1, 0, 20, 0.7, ""}, {2, 80, 120, 0.8, ""}};
    const std::string sites = Written(r, WriteSitesBed);
    EXPECT_EQ(sites,
              "chr1\t988\t1000\tMotif_2\t1000\t-\n"
              "chr1\t988\t999\tMotif_1\t1000\t+\n"
              "chr10\t57\t68\tMotif_1\t1000\t-\n"
              "chr2\t105\t116\tMotif_1\t1000\t+\n"
              "local_b\t3\t14\tMotif_1\t500\t-\n");
    const std::string modules = Written(r, WriteModulesBed);
    EXPECT_EQ(modules,
              "chr1\t980\t1020\tmodule_3\t800\t.\n"
              "chr10\t50\t70\tmodule_2\t700\t.\n"
              "chr2\t102\t110\tmodule_1\t600\t.\n");
    // The sort tool itself agrees.
    testsupport::ScratchDir dir;
    // Each track must come back unchanged from the system sort, or its rows are out of order.
    for (const std::string& track : {sites, modules}) {
        dir.Write("track", track);
        const testsupport::ShellResult sorted =
            testsupport::RunShell("LC_ALL=C sort -k1,1 -k2,2n track", dir.path());
        EXPECT_EQ(sorted.out, track);
    }
}

// Where regions overlap, a base takes the highest value of the sequences that
// cover it; rows never overlap, and equal values join across touching
// regions. Regions come out of order.
TEST(StandardWriters, BedGraphTakesTheHighestValueWhereRegionsOverlap) {
    RunSummary r;
    r.sequences = {
        {">c:10-20", 10}, {">c:0-12", 12}, {">c:15-25(-)", 10}, {">c:25-30", 5}, {">b:100-103", 3}};
    r.moduleDivisor = 5;
    // With divisor 5, the regions give 0.8 on c 10-20, 0.2 on c 0-12, 1.0 on c 15-25 and c 25-30,
    // and 0.2 on b 100-102. Taking the highest value per base gives 0.8 on 10-15, and 1.0 on 15-30
    // joined across the touching regions.
    r.moduleTally = {std::vector<int>(10, 4),
                     std::vector<int>(12, 1),
                     std::vector<int>(10, 5),
                     std::vector<int>(5, 5),
                     {1, 1, 0}};
    EXPECT_EQ(Written(r, WriteModuleBedGraph),
              "b\t100\t102\t0.200\n"
              "c\t0\t10\t0.200\n"
              "c\t10\t15\t0.800\n"
              "c\t15\t30\t1.000\n");
    // A "(-)" region is read backwards before it is compared: its last letter
    // lies on base 15.
    r.moduleTally[2] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(Written(r, WriteModuleBedGraph),
              "b\t100\t102\t0.200\n"
              "c\t0\t10\t0.200\n"
              "c\t10\t15\t0.800\n"
              "c\t15\t16\t1.000\n"
              "c\t16\t20\t0.800\n"
              "c\t25\t30\t1.000\n");
}

TEST(StandardWriters, SitesTableHasAHeaderAndEmptyGenomeFieldsWhereUnknown) {
    RunSummary r = SmallSummary();
    // Module index 0 appears as module_1. A local sequence leaves its genome columns empty.
    r.motifs[0].sites[0].module = 0;
    // The quotes in this name test the table's quoting, which doubles them and wraps the field.
    r.sequences[1].name = ">\"odd\"name";
    EXPECT_EQ(Written(r, WriteSitesTable),
              "motif_id\tsequence\tseq_start\tseq_end\tseq_strand\tchrom\tstart\tend\tstrand\t"
              "frequency\tletters\tmodule_id\n"
              "Motif_1\t\"\"\"odd\"\"name\"\t2\t5\t-\t\t\t\t\t0.500\tA;G\t\n"
              "Motif_1\tchr2:1000-1010(-)\t1\t4\t+\tchr2\t1006\t1009\t-\t1.000\tACG\tmodule_1\n");
}

// A motif left out of motifs.meme keeps its number: the others keep theirs in
// every file, and the summary and standard error name it.
TEST(StandardWriters, MotifIdsStayWhenAMotifIsLeftOut) {
    RunSummary r = SmallSummary();
    SummaryMotif three = r.motifs[0];
    three.id = 3;
    // With three final sites needed, Motif_2 is left out, while Motif_3 keeps its number rather
    // than taking 2.
    r.motifs[1].siteCount = 2;  // two final sites: "No sites found!"
    r.motifs.push_back(three);
    const std::string meme = Written(r, WriteMemeFile);
    EXPECT_NE(meme.find("MOTIF Motif_1 ACG\n"), std::string::npos);
    EXPECT_NE(meme.find("MOTIF Motif_3 ACG\n"), std::string::npos);
    EXPECT_EQ(meme.find("Motif_2"), std::string::npos);
    const std::string bed = Written(r, WriteSitesBed);
    EXPECT_NE(bed.find("\tMotif_3\t"), std::string::npos);
    EXPECT_EQ(bed.find("\tMotif_2\t"), std::string::npos);
    const std::string json = Written(r, WriteJsonSummary);
    EXPECT_NE(json.find("\"id\": \"Motif_2\",\n      \"width\": 4,\n      \"consensus\": \"\",\n"
                        "      \"sites\": 2,\n      \"inMotifsMeme\": false"),
              std::string::npos)
        << json;
    EXPECT_EQ(StandardFileWarnings(r),
              std::vector<std::string>{"left out of motifs.meme and the site files (a "
                                       "motif needs 3 final sites): Motif_2 (2 final sites)"});
}

TEST(StandardWriters, WarningForHeadersThatDoNotFit) {
    RunSummary r;
    // The headers are plain (no locus), chr1:100-600 (500 bp against a sequence of 100), chr1:5-10
    // (fits its 5 letters) and chr3:9-2 (no range). That makes two misfits out of four.
    r.sequences = {{">plain", 8}, {">chr1:100-600 peak", 100}, {">chr1:5-10", 5}, {">chr3:9-2", 4}};
    EXPECT_EQ(StandardFileWarnings(r),
              std::vector<std::string>{
                  "2 of 4 headers look like genome coordinates but do not fit their "
                  "sequence (first: chr1:100-600 spans 500 bp, its sequence 100); their tracks use "
                  "positions in the sequence"});
    // Without the 500 bp header, chr3:9-2 becomes the first misfit named.
    r.sequences.erase(r.sequences.begin() + 1);
    EXPECT_NE(StandardFileWarnings(r)[0].find("(first: chr3:9-2 is no range)"), std::string::npos);
    // Local coordinates never use header loci, so there is nothing to warn about.
    r.localCoordinates = true;
    EXPECT_TRUE(StandardFileWarnings(r).empty());
}
