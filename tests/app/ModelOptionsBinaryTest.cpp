// The model options on the real binary: refused combinations are named, and
// a run with --accurate keeps its words in the echoed command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(ModelOptionsBinary, LocalBackgroundRefusesABackgroundFile) {
    ScratchDir dir;
    const auto r = RunTool(
        {"-i", testsupport::DataPath("crp0.fa"), "-b", "bg.txt", "--local-bg", "40"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Option --local-bg cannot be combined with a background file (-b)\n");
    EXPECT_FALSE(testsupport::FileExists(dir.File("Output.txt")));
}

TEST(ModelOptionsBinary, AccurateRunEchoesItsWords) {
    ScratchDir dir;
    const auto r = RunTool({"-i", testsupport::DataPath("crp0.fa"), "-s", "-K", "1", "--accurate",
                            "-n", "100", "-S", "2"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string report = testsupport::ReadFile(dir.File("Output.txt"));
    EXPECT_NE(report.find("-s -K 1 --accurate -n 100 -S 2 "), std::string::npos);
    EXPECT_NE(report.find("Motif_1:"), std::string::npos);
}

namespace {

// Twenty sequences, each with one copy of a strong word planted in lower case
// and one in upper case at random places of random letters.
std::string SoftMaskedFasta() {
    std::mt19937 gen(5);
    std::string fasta;
    for (int s = 0; s < 20; ++s) {
        std::string seq;
        for (int i = 0; i < 300; ++i) seq += "ACGT"[gen() % 4];
        seq.replace(20 + gen() % 100, 12, "ttgacgtcaagc");
        seq.replace(160 + gen() % 100, 12, "TTGACGTCAAGC");
        fasta += ">s" + std::to_string(s) + "\n" + seq + "\n";
    }
    return fasta;
}

// Sites of sites.bed that cover a lower-case letter of the input.
int SitesOnLowerCase(const std::string& fasta, const std::string& bed) {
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
        if (!(row >> chrom >> start >> end)) continue;
        const std::string& seq = seqs[chrom];
        for (int p = start; p < end && p < static_cast<int>(seq.size()); ++p) {
            if (std::islower(static_cast<unsigned char>(seq[p]))) {
                ++count;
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
            EXPECT_GE(std::count(bed.begin(), bed.end(), '\n'), 10)
                << "the upper-case copies are found";
        } else {
            unmasked = SitesOnLowerCase(fasta, bed);
        }
    }
    EXPECT_GE(unmasked, 10) << "without the mask the lower-case copies are sites too";
}
