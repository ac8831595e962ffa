#include "export/RunFiles.h"

const std::vector<std::string>& StandardFileNames() {
    static const std::vector<std::string> names = {"motifs.meme",  "sites.bed",   "sites.tsv",
                                                   "sites.gff3",   "modules.bed", "modpr.bedgraph",
                                                   "summary.json", "report.html"};
    return names;
}

std::vector<std::string> RunFilePaths(const RunSummary& summary) {
    std::vector<std::string> paths;
    // The -o name lies inside the --outdir folder even when it starts with "/".
    const std::size_t from = summary.resultsFile.find_first_not_of('/');
    if (from != std::string::npos) {
        const std::string results =
            (summary.runCount > 1 ? "../" : "") + summary.resultsFile.substr(from);
        paths.push_back(results);
        paths.push_back(results + "_modpr.txt");
    }
    for (const std::string& name : StandardFileNames()) paths.push_back(name);
    return paths;
}
