// The model options on the real binary: refused combinations are named, and
// a run with --accurate keeps its words in the echoed command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::RunTool;
using testsupport::ScratchDir;

// A refusal ends with status 1 and one line on standard error, before any results file is written.
TEST(ModelOptionsBinary, LocalBackgroundRefusesABackgroundFile) {
    ScratchDir dir;
    const auto r = RunTool(
        {"-i", testsupport::DataPath("crp0.fa"), "-b", "bg.txt", "--local-bg", "40"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Option --local-bg cannot be combined with a background file (-b)\n");
    EXPECT_FALSE(testsupport::FileExists(dir.File("Output.txt")));
}

TEST(ModelOptionsBinary, SequenceBackgroundRefusesAnotherBackground) {
    ScratchDir dir;
    // Both kinds of other background are tried in one folder; because neither run may write
    // Output.txt, the check after the second run still sees none.
    for (const std::vector<std::string>& other :
         {std::vector<std::string>{"-b", "bg.txt"}, std::vector<std::string>{"--local-bg", "40"}}) {
        std::vector<std::string> args = {"-i", testsupport::DataPath("crp0.fa"), "--seq-bg"};
        args.insert(args.end(), other.begin(), other.end());
        const auto r = RunTool(args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "Option --seq-bg cannot be combined with --local-bg or a background file (-b)\n");
        EXPECT_FALSE(testsupport::FileExists(dir.File("Output.txt")));
    }
}

TEST(ModelOptionsBinary, AccurateRunEchoesItsWords) {
    ScratchDir dir;
    const auto r = RunTool({"-i", testsupport::DataPath("crp0.fa"), "-s", "-K", "1", "--accurate",
                            "-n", "100", "-S", "2"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string report = testsupport::ReadFile(dir.File("Output.txt"));
    // The words are echoed in the order typed, each followed by a space.
    EXPECT_NE(report.find("-s -K 1 --accurate -n 100 -S 2 "), std::string::npos);
    EXPECT_NE(report.find("Motif_1:"), std::string::npos);
}

TEST(ModelOptionsBinary, WordStartRefusesAMatrixFile) {
    ScratchDir dir;
    const auto r = RunTool({"-i", testsupport::DataPath("crp0.fa"), "-M",
                            testsupport::DataPath("moves_pwm8.txt"), "--word-start"},
                           dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Option --word-start cannot be combined with a matrix file (-M)\n");
    EXPECT_FALSE(testsupport::FileExists(dir.File("Output.txt")));
}

// The settings of --accurate's first configuration (the enriched-word start,
// the site cost and the repeat mask): the start names its words on standard error, the echoed
// command line keeps every word, and the run repeats byte for byte under -S.
TEST(ModelOptionsBinary, WordStartIsReproducible) {
    // Both runs use the same words and seed and differ only in -o, so any difference between them
    // comes from the run itself.
    ScratchDir dir;
    const std::vector<std::string> args = {"-i",           testsupport::DataPath("crp0.fa"),
                                           "-K",           "2",
                                           "--word-start", "--site-cost",
                                           "0.5",          "--mask-repeats",
                                           "-n",           "120",
                                           "-S",           "4"};
    std::vector<std::string> first = args, second = args;
    for (const char* w : {"-o", "a.txt"}) first.push_back(w);
    for (const char* w : {"-o", "b.txt"}) second.push_back(w);
    const auto a = RunTool(first, dir.path());
    const auto b = RunTool(second, dir.path());
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    // Standard error, including the word-start lines, must match byte for byte between the two
    // runs.
    EXPECT_EQ(a.err, b.err);
    // rfind(text, 0) is 0 only when standard error begins with the first word-start line.
    EXPECT_EQ(a.err.rfind("Word start: motif 1 from ", 0), 0u) << a.err;
    EXPECT_NE(a.err.find("\nWord start: motif 2 "), std::string::npos) << a.err;
    EXPECT_NE(a.out.find("--word-start --site-cost 0.5 --mask-repeats -n 120 -S 4 -o a.txt "),
              std::string::npos);
    // The reports echo their own -o name, so they are compared from past the command line; the
    // _modpr files must match whole.
    EXPECT_EQ(testsupport::PastCommandLine(testsupport::ReadFile(dir.File("a.txt"))),
              testsupport::PastCommandLine(testsupport::ReadFile(dir.File("b.txt"))));
    EXPECT_EQ(testsupport::ReadFile(dir.File("a.txt_modpr.txt")),
              testsupport::ReadFile(dir.File("b.txt_modpr.txt")));
}

namespace {

// Twenty sequences, each with one copy of a strong word planted in lower case
// and one in upper case at random places of random letters.
std::string SoftMaskedFasta() {
    // A fixed seed makes the same input on every run of the test.
    std::mt19937 gen(5);
    std::string fasta;
    for (int s = 0; s < 20; ++s) {
        std::string seq;
        for (int i = 0; i < 300; ++i) seq += "ACGT"[gen() % 4];
        // The lower-case copy starts at 20 to 119 and so ends by 131; the upper-case copy starts
        // at 160 to 259 and ends by 271, so the two never overlap and both fit in 300 letters.
        seq.replace(20 + gen() % 100, 12, "ttgacgtcaagc");
        seq.replace(160 + gen() % 100, 12, "TTGACGTCAAGC");
        fasta += ">s" + std::to_string(s) + "\n" + seq + "\n";
    }
    return fasta;
}

// Sites of sites.bed that cover a lower-case letter of the input.
int SitesOnLowerCase(const std::string& fasta, const std::string& bed) {
    // Maps each name to its sequence lines joined; lines before any header would go under an empty
    // name.
    std::map<std::string, std::string> seqs;
    std::istringstream in(fasta);
    std::string line, name;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '>') {
            name = line.substr(1);
        } else {
            seqs[name] += line;
        }
    }
    int count = 0;
    std::istringstream rows(bed);
    while (std::getline(rows, line)) {
        std::istringstream row(line);
        std::string chrom;
        int start = 0, end = 0;
        // Rows without a name, start and end are skipped; start and end are read as a zero-based,
        // half-open range.
        if (!(row >> chrom >> start >> end)) continue;
        // operator[] gives an empty sequence for an unknown name, so such a row counts nothing.
        const std::string& seq = seqs[chrom];
        for (int p = start; p < end && p < static_cast<int>(seq.size()); ++p) {
            if (std::islower(static_cast<unsigned char>(seq[p]))) {
                ++count;
                // A site counts once however many lower-case letters it covers.
                break;
            }
        }
    }
    return count;
}

}  // namespace

TEST(ModelOptionsBinary, SoftMaskKeepsSitesOffLowerCaseLetters) {
    ScratchDir dir;
    const std::string fasta = SoftMaskedFasta();
    dir.Write("soft.fa", fasta);
    int unmasked = 0;
    for (const bool mask : {false, true}) {
        std::vector<std::string> args = {
            "-i", "soft.fa", "-s",  "-K", "1", "-w",      "12",       "-W",
            "12", "-n",      "300", "-S", "3", "--quiet", "--outdir", mask ? "masked" : "plain"};
        if (mask) args.push_back("--soft-mask");
        const auto r = RunTool(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string bed =
            testsupport::ReadFile(dir.File(mask ? "masked/sites.bed" : "plain/sites.bed"));
        if (mask) {
            EXPECT_EQ(SitesOnLowerCase(fasta, bed), 0);
            // Twenty sequences each hold one upper-case copy, so at least 10 rows of sites.bed are
            // expected.
            EXPECT_GE(std::count(bed.begin(), bed.end(), '\n'), 10)
                << "the upper-case copies are found";
        } else {
            unmasked = SitesOnLowerCase(fasta, bed);
        }
    }
    // The plain run, made first, sets unmasked; it shows the check above is not passed just
    // because the lower-case copies are never found.
    EXPECT_GE(unmasked, 10) << "without the mask the lower-case copies are sites too";
}

// With --soft-mask the enriched-word start counts no word holding a
// lower-case letter: a word planted in lower case in every sequence gives way
// to one planted in upper case in fewer.
TEST(ModelOptionsBinary, WordStartPassesOverSoftMaskedLetters) {
    std::mt19937 gen(8);
    std::string fasta;
    for (int s = 0; s < 20; ++s) {
        std::string seq;
        for (int j = 0; j < 240; ++j) seq += "ACGT"[gen() % 4];
        // The lower-case word is at 40 in all 20 sequences; the upper-case word is at 150 only in
        // the first 12.
        seq.replace(40, 12, "ttgacgcatgca");
        if (s < 12) seq.replace(150, 12, "GATCCGTAAGCT");
        fasta += ">s" + std::to_string(s) + "\n" + seq + "\n";
    }
    ScratchDir dir;
    dir.Write("soft.fa", fasta);
    for (const bool mask : {false, true}) {
        std::vector<std::string> args = {"-i", "soft.fa", "-s", "-K", "1",
                                         "-n", "0",       "-S", "1",  "--word-start"};
        if (mask) args.push_back("--soft-mask");
        const auto r = RunTool(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // %63s leaves room in the 64-byte buffer for the terminating zero.
        char word[64] = {};
        ASSERT_EQ(std::sscanf(r.err.c_str(), "Word start: motif 1 from %63s", word), 1) << r.err;
        // Without the mask the lower-case word is expected back in upper case.
        const std::string planted = mask ? "GATCCGTAAGCT" : "TTGACGCATGCA";
        std::string rc(planted.rbegin(), planted.rend());
        // Reverse complement, so a word found on either strand is accepted; "GATCCGTAAGCT" gives
        // "AGCTTACGGATC". The reported word may also be part of the planted one.
        for (char& c : rc) c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : 'A';
        EXPECT_TRUE(planted.find(word) != std::string::npos || rc.find(word) != std::string::npos)
            << (mask ? "masked: " : "plain: ") << word;
    }
}
