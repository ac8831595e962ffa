/*
 * Lists the run's files as paths from the standard files' folder, results files first, then the
 * standard names.
 */
#include "export/RunFiles.h"

std::vector<std::string> RunFilePaths(const RunSummary& summary) {
    std::vector<std::string> paths;
    // The results file as seen from the --outdir folder (see summary.resultsFile).
    const std::size_t from = summary.resultsFile.find_first_not_of('/');
    // An empty or all-slash name adds no results paths.
    if (from != std::string::npos) {
        const std::string results =
            (summary.runCount > 1 ? "../" : "") + summary.resultsFile.substr(from);
        paths.push_back(results);
        paths.push_back(results + "_modpr.txt");
    }
    for (const std::string& name : StandardFileNames()) paths.push_back(name);
    return paths;
}
