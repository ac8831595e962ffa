// Fuzz target: a short whole run on a fuzzed FASTA file, so that every
// stage after the reader (initial sites, background, tables, moves,
// summary, results files) meets odd sequences: empty, one letter, all N,
// shorter than the motifs. The first byte selects the options (-r 0, -s,
// -d, -P, -B, and 52 iterations so that the width moves run); the rest is
// the FASTA file.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "app/RunDriver.h"
#include "io/FastaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned mode = data[0];
    const std::string& path = fuzzinput::AsFile(data + 1, size - 1);
    io::FastaRecords read;
    std::string error;
    if (!io::ReadFastaFile(path, &read, &error)) return 0;  // the reader's own target covers it

    const std::string out = path + ".out";
    ModelSettings settings;
    settings.motifCount = 2;
    settings.minWidth = 5;
    settings.maxWidth = 6;
    settings.moduleLength = 12;
    settings.maxIter = (mode & 32) ? 52 : 3;
    settings.bothStrands = (mode & 1) ? 0 : 1;
    settings.independent = (mode & 2) ? 1 : 0;
    settings.fixModuleLength = (mode & 4) ? 0 : 1;
    settings.sampleParams = (mode & 8) ? 1 : 0;
    settings.outputBF = (mode & 16) ? 1 : 0;
    settings.burnIn = BurnIn(settings.maxIter);
    RunSetup setup;
    setup.cmdLine = "fuzz ";
    setup.source.seqFile = path.c_str();
    setup.outFile = out.c_str();
    setup.seed = 1;
    SamplingRun run(settings, setup);
    fuzzinput::Require(run.DataAugmentation() == RunEnd::kFinished, "a readable input is set up");
    fuzzinput::Require(!std::isnan(run.sampler.state.bestLogPost), "the best score is a number");
    unlink(out.c_str());
    unlink((out + "_modpr.txt").c_str());
    return 0;
}
