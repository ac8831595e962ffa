// Several independent chains for one run: each chain is a complete run with
// its own seed whose results files go to files of its own; the chain with the
// highest best log posterior gives the run's results.

#include "app/Chains.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "export/RunSummary.h"
#include "model/GibbsDP.h"

namespace {

// Appends the whole of file `from` to file `to`; an empty string on success,
// else the reason.
std::string AppendFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return std::strerror(errno);
    std::FILE* out = std::fopen(to.c_str(), "ab");
    if (!out) {
        const std::string reason = std::strerror(errno);
        std::fclose(in);
        return reason;
    }
    std::vector<char> buffer(1 << 16);
    std::string problem;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        if (std::fwrite(buffer.data(), 1, got, out) != got) {
            problem = std::strerror(errno);
            break;
        }
    }
    if (std::ferror(in) && problem.empty()) problem = "read error";
    std::fclose(in);
    if (std::fclose(out) != 0 && problem.empty()) problem = std::strerror(errno);
    return problem;
}

// The results file of chain c while the chains run, beside the real one.
std::string ChainFile(const std::string& outFile, int c) {
    return outFile + ".chain" + std::to_string(c + 1) + ".part";
}

}  // namespace

int RunChains(INPUTPARAMETER* param, int runIndex, const std::string& outFile,
              RunSummary* summary) {
    const int chains = param->options.chains;
    const unsigned int first = BaseSeed(param) + static_cast<unsigned int>(runIndex * chains);
    int chosen = -1;
    double chosenScore = 0.0;
    int status = 0;
    RunSummary chosenSummary;
    for (int c = 0; c < chains; ++c) {
        const std::string part = ChainFile(outFile, c);
        std::remove(part.c_str());
        std::remove((part + "_modpr.txt").c_str());
        CGibbsDP sampler;
        ConfigureSampler(sampler, param);
        sampler.outFile = part.c_str();
        sampler.seed = first + static_cast<unsigned int>(c);
        RunSummary chainSummary;
        if (summary) chainSummary = *summary;
        SummaryRecorder recorder(&chainSummary);
        sampler.DataAugmentation(summary ? &recorder : nullptr);
        std::fprintf(stderr, "Chain %d: seed %u, best log posterior %.6f\n", c + 1, sampler.seed,
                     sampler.bestLogPost);
        if (!sampler.failedFiles.empty()) status = 1;
        if (chosen < 0 || sampler.bestLogPost > chosenScore) {
            chosen = c;
            chosenScore = sampler.bestLogPost;
            if (summary) chosenSummary = std::move(chainSummary);
        }
    }
    const std::string part = ChainFile(outFile, chosen);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{part, outFile},
          std::pair<std::string, std::string>{part + "_modpr.txt", outFile + "_modpr.txt"}}) {
        const std::string problem = AppendFile(from, to);
        if (!problem.empty()) {
            std::printf("Cannot write results file %s: %s\n", to.c_str(), problem.c_str());
            status = 1;
        }
    }
    if (summary) *summary = std::move(chosenSummary);
    for (int c = 0; c < chains; ++c) {
        std::remove(ChainFile(outFile, c).c_str());
        std::remove((ChainFile(outFile, c) + "_modpr.txt").c_str());
    }
    return status;
}
