// The run summary agrees with the results file of the same run: motifs and
// their sites, module lines, the trace and the best score.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/RunDriver.h"
#include "app/SummaryRecorder.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::ScratchDir;

TEST(SummaryRecorder, AgreesWithTheResultsFile) {
    ScratchDir dir;
    ModelSettings settings;
    settings.motifCount = 2;
    settings.moduleLength = 60;
    settings.maxIter = 300;
    settings.burnIn = 210;
    RunSetup setup;
    setup.cmdLine = "Tessalune 1.0: banner\n./Tessalune -i crp0.fa ";
    setup.source.seqFile = DataPath("crp0.fa").c_str();
    setup.outFile = dir.File("Output.txt").c_str();
    setup.seed = 11;
    SamplingRun run(settings, setup);
    RunSummary summary;
    SummaryRecorder recorder(&summary);
    ASSERT_EQ(run.DataAugmentation(&recorder), RunEnd::kFinished);

    EXPECT_EQ(summary.commandLine, "./Tessalune -i crp0.fa");
    ASSERT_EQ(summary.logPosterior.size(), 300u);
    EXPECT_EQ(summary.widthMoveIterations, (std::vector<int>{50, 100, 150, 200}));
    EXPECT_GE(summary.bestLogPosterior,
              *std::max_element(summary.logPosterior.begin(), summary.logPosterior.end()));
    EXPECT_EQ(summary.sequences.size(), 18u);
    EXPECT_EQ(summary.moduleDivisor, 91);

    // A module not open at its sequence's end is a module line with the same
    // first position. The line's end position is the module's end, or later
    // when positions of tally one half close the stretch (the module leaves
    // them out); the line may also name a site at its end position.
    const std::string report = ReadFile(dir.File("Output.txt"));
    int lines = 0;
    for (const SummaryModule& m : summary.modules) {
        EXPECT_GT(m.peakProbability, 0.5);
        if (m.atSequenceEnd) continue;
        char head[256];
        std::snprintf(head, sizeof head, "\n%s\t[%d,", summary.sequences[m.seq].name.c_str(),
                      m.start);
        const std::size_t at = report.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        int end = 0;
        char labels[256] = "";
        ASSERT_EQ(std::sscanf(report.c_str() + at + std::strlen(head), "%d]\t%255s", &end, labels),
                  2);
        EXPECT_GE(end, m.end) << head;
        EXPECT_EQ(std::string(labels).compare(0, m.siteLabels.size(), m.siteLabels), 0) << head;
        ++lines;
    }
    EXPECT_GT(lines, 0);
    EXPECT_LE(lines, static_cast<int>(run.result.moduleLines.size()));
    ASSERT_EQ(summary.motifs.size(), 2u);
    for (const SummaryMotif& motif : summary.motifs) {
        if (!motif.hasSites) continue;
        EXPECT_EQ(static_cast<int>(motif.sites.size()), motif.siteCount);
        EXPECT_EQ(static_cast<int>(motif.frequencies.size()), motif.width);
        EXPECT_EQ(static_cast<int>(motif.consensus.size()), motif.width);
        char header[64];
        std::snprintf(header, sizeof header, "Motif_%d:\nnumber of sites: %d\n", motif.id,
                      motif.siteCount);
        EXPECT_NE(report.find(header), std::string::npos) << header;
        for (const SummarySite& site : motif.sites) {
            char line[256];
            std::snprintf(line, sizeof line, "%s\t%c\t%d\t\t%.3f\t\n%s\n",
                          summary.sequences[site.seq].name.c_str(), site.forward ? 'f' : 'r',
                          site.pos, site.frequency, site.letters.c_str());
            EXPECT_NE(report.find(line), std::string::npos) << line;
        }
    }
}
