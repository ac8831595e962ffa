// Several chains per run: one line per chain on standard error, and the
// results files of the chain with the highest best log posterior, equal to a
// single run with that chain's seed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TestSupport.h"

using testsupport::PastCommandLine;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::ScratchDir;
using testsupport::WithoutSignificance;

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

    std::istringstream lines(WithoutSignificance(chains.err));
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

namespace {

// Every " --threads N" removed, so runs at different thread counts compare.
std::string WithoutThreads(std::string text) {
    for (std::size_t at = text.find(" --threads "); at != std::string::npos;
         at = text.find(" --threads ", at)) {
        std::size_t end = at + 11;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        text.erase(at, end - at);
    }
    return text;
}

// The lines holding `key` removed (the wall time of a run).
std::string WithoutLines(std::string text, const std::string& key) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        const std::size_t begin = text.rfind('\n', at) + 1;  // npos + 1 = 0
        const std::size_t end = text.find('\n', at);
        text.erase(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
        at = begin;
    }
    return text;
}

// What a run shows: exit status, standard output and error, and every file
// it writes (the results files and the standard files of --outdir).
std::vector<std::string> RunShows(const std::vector<std::string>& options, int threads) {
    ScratchDir dir;
    std::vector<std::string> args = options;
    for (const std::string& w : {std::string("--threads"), std::to_string(threads),
                                 std::string("--outdir"), std::string("od")})
        args.push_back(w);
    const auto run = RunTool(args, dir.path());
    std::vector<std::string> shows = {std::to_string(run.status), WithoutThreads(run.out), run.err};
    for (const char* f : {"Output.txt", "Output.txt_modpr.txt", "motifs.meme", "sites.bed",
                          "sites.tsv", "sites.gff3", "modules.bed", "modpr.bedgraph",
                          "summary.json", "report.html"}) {
        const std::string text = ReadFile(dir.File(std::string("od/") + f));
        shows.push_back(WithoutLines(WithoutLines(WithoutThreads(text), "wallSeconds"), "Run time"));
    }
    EXPECT_EQ(testsupport::RunShell("LC_ALL=C ls od", dir.path()).out,
              "Output.txt\nOutput.txt_modpr.txt\nmodpr.bedgraph\nmodules.bed\nmotifs.meme\n"
              "report.html\nsites.bed\nsites.gff3\nsites.tsv\nsummary.json\n")
        << "no chain files left behind";
    return shows;
}

}  // namespace

// Side by side (--threads 3: three chains at once, --threads 2: two, then the
// third, --threads 6: three at once with two threads each) every output
// equals that of the chains run one after another.
TEST(Chains, SideBySideShowWhatChainsInTurnShow) {
    const std::string crp0 = testsupport::DataPath("crp0.fa");
    const std::vector<std::vector<std::string>> cases = {
        // chain 3 is chosen
        {"-i", crp0, "-s", "-K", "1", "-w", "20", "-W", "22", "-n", "300", "-S", "3", "--chains", "3"},
        // modules, sampled length, model odds; chain 2 is chosen
        {"-i", crp0, "-K", "2", "-L", "60", "-n", "200", "-d", "-B", "-S", "2", "--chains", "3"},
    };
    for (const auto& options : cases) {
        const std::vector<std::string> inTurn = RunShows(options, 1);
        ASSERT_EQ(inTurn[0], "0") << inTurn[2];
        EXPECT_NE(inTurn[2].find("Chain 3: seed"), std::string::npos) << inTurn[2];
        for (int threads : {3, 2, 6}) {
            const std::vector<std::string> sideBySide = RunShows(options, threads);
            ASSERT_EQ(sideBySide.size(), inTurn.size());
            for (std::size_t i = 0; i < inTurn.size(); ++i)
                EXPECT_EQ(sideBySide[i], inTurn[i]) << "--threads " << threads << ", output " << i;
        }
    }
}

// A chain whose results files cannot be written (a folder holds the name of
// chain 2's file) fails the run side by side as in turn: the same messages,
// exit status 1.
TEST(Chains, UnwritableChainFilesFailTheRunAlike) {
    ScratchDir dir;
    dir.Write("out.txt", "");
    ASSERT_EQ(mkdir(dir.File("out.txt.chain2.part").c_str(), 0755), 0);
    dir.Write("out.txt.chain2.part/keep", "");
    const std::vector<std::string> common = {"-i",      testsupport::DataPath("crp0.fa"),
                                             "-s",      "-K",
                                             "1",       "-w",
                                             "20",      "-W",
                                             "22",      "-n",
                                             "100",     "-S",
                                             "3",       "--chains",
                                             "3",       "-o",
                                             "out.txt", "--threads"};
    std::vector<std::string> inTurn = common, sideBySide = common;
    inTurn.push_back("1");
    sideBySide.push_back("3");
    const auto one = RunTool(inTurn, dir.path());
    const auto three = RunTool(sideBySide, dir.path());
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(three.status, 1);
    EXPECT_NE(three.out.find("Cannot write results file out.txt.chain2.part: "), std::string::npos)
        << three.out;
    EXPECT_EQ(WithoutThreads(three.out), WithoutThreads(one.out));
    EXPECT_EQ(three.err, one.err);
}

// A chain process that dies fails the run with one line naming the chain and
// how it ended; SIGTERM to the tool kills every chain process. Neither leaves
// results or chain files.
TEST(Chains, AChainKilledOrTheToolStoppedFailsTheRun) {
    if (!testsupport::FileExists("/proc/self/task")) GTEST_SKIP() << "needs /proc to find the chain processes";
    struct Case {
        const char* what;
        const char* kill;  // shell words run with $p the tool, $kids its children
        const char* status;
        const char* err;
    };
    const Case cases[] = {
        {"second chain killed", "kill -9 $(echo $kids | cut -d' ' -f2)", "1",
         "Chain 2 (seed 4) failed: killed by signal 9 (Killed)\n"},
        {"tool stopped", "kill -TERM $p", "143", ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string script =
            testsupport::ShellQuote(TESSALUNE_BINARY) + " -i " +
            testsupport::ShellQuote(testsupport::DataPath("crp0.fa")) +
            " -s -K 1 -w 20 -W 22 -n 1000000 -S 3 --chains 3 --threads 2 >out 2>err & p=$!\n"
            "kids=\n"
            "for i in $(seq 200); do\n"
            "  kids=$(cat /proc/$p/task/$p/children 2>/dev/null)\n"
            "  [ $(echo $kids | wc -w) -ge 2 ] && break\n"
            "  sleep 0.05\n"
            "done\n" +
            std::string(c.kill) +
            "\n"
            "wait $p; echo $?\n"
            "for k in $kids; do\n"
            "  while [ -e /proc/$k ] && ! grep -q '^State:.*Z' /proc/$k/status 2>/dev/null; do\n"
            "    echo alive $k; kill -9 $k; sleep 0.1\n"
            "  done\n"
            "done\n";
        const auto run = testsupport::RunShell(script, dir.path());
        EXPECT_EQ(run.out, std::string(c.status) + "\n") << c.what;
        EXPECT_EQ(ReadFile(dir.File("err")), c.err) << c.what;
        EXPECT_EQ(testsupport::RunShell("ls", dir.path()).out, "err\nout\n") << c.what;
    }
}
