// Several chains per run: one line per chain on standard error, and the
// results files of the chain with the highest best log posterior, equal to a
// single run with that chain's seed.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::PastCommandLine;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;

TEST(Chains, KeepsTheBestChainAndEqualsItsSingleRun) {
    ScratchDir dir;
    const std::string crp0 = testsupport::DataPath("crp0.fa");
    const std::vector<std::string> common = {"-i", crp0, "-s", "-K", "1", "-w", "20", "-W", "22",
                                             "-n", "300"};
    std::vector<std::string> args = common;
    // seed 3: chain 3 (seed 5) scores highest, so the choice is not the first chain
    for (const char* w : {"-S", "3", "--chains", "3", "-o", "chains.txt"}) args.push_back(w);
    const auto chains = RunTool(args, dir.path());
    ASSERT_EQ(chains.status, 0) << chains.out << chains.err;

    std::istringstream lines(chains.err);
    std::string line;
    int count = 0;
    unsigned int bestSeed = 0;
    double best = 0.0;
    while (std::getline(lines, line)) {
        int chain = 0;
        unsigned int seed = 0;
        double score = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "Chain %d: seed %u, best log posterior %lf", &chain,
                              &seed, &score),
                  3)
            << line;
        ++count;
        EXPECT_EQ(chain, count);
        EXPECT_EQ(seed, 3u + count - 1);
        if (count == 1 || score > best) {
            best = score;
            bestSeed = seed;
        }
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bestSeed, 5u);

    args = common;
    for (const std::string& w : {std::string("-S"), std::to_string(bestSeed), std::string("-o"),
                                 std::string("single.txt")})
        args.push_back(w);
    const auto single = RunTool(args, dir.path());
    ASSERT_EQ(single.status, 0);
    EXPECT_EQ(PastCommandLine(ReadFile(dir.File("chains.txt"))),
              PastCommandLine(ReadFile(dir.File("single.txt"))));
    EXPECT_EQ(ReadFile(dir.File("chains.txt_modpr.txt")), ReadFile(dir.File("single.txt_modpr.txt")));
    // no chain's own files are left behind
    for (int c = 1; c <= 3; ++c) {
        EXPECT_FALSE(testsupport::FileExists(dir.File("chains.txt.chain" + std::to_string(c) + ".part")));
    }
}
