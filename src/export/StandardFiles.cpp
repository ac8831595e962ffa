/*
 * Writes the run's standard files from a summary. kFiles pairs each file name with the function
 * that renders it, and WriteStandardFiles walks that table in order, handing each writer to
 * files::ReplaceWhole so a file appears whole or not at all. StandardFileNames gives the same
 * names, built once from the table, and MakeFolders prepares the target folder.
 */
#include "export/StandardFiles.h"

#include <filesystem>
#include <system_error>

#include "export/BedGraphTrack.h"
#include "export/BedTracks.h"
#include "export/Gff3Track.h"
#include "export/HtmlReport.h"
#include "export/JsonSummary.h"
#include "export/MemeFile.h"
#include "export/SitesTable.h"
#include "files/WholeFiles.h"

namespace {

using Writer = void (*)(const RunSummary&, std::ostream&);

struct StandardFile {
    const char* name;
    Writer writer;
};

// The files in the order they are written.
const StandardFile kFiles[] = {
    {"motifs.meme", WriteMemeFile},     {"sites.bed", WriteSitesBed},
    {"sites.tsv", WriteSitesTable},     {"sites.gff3", WriteSitesGff3},
    {"modules.bed", WriteModulesBed},   {"modpr.bedgraph", WriteModuleBedGraph},
    {"summary.json", WriteJsonSummary}, {"report.html", WriteHtmlReport},
};

}  // namespace

bool MakeFolders(const std::string& dir, std::string* error) {
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    if (code) {
        *error = code.message();
        return false;
    }
    // Even when create_directories reports no error, dir must now be a folder; otherwise the
    // caller gets "not a folder".
    if (!std::filesystem::is_directory(dir, code)) {
        *error = "not a folder";
        return false;
    }
    return true;
}

// Joins without doubling a slash: ("out", "a") and ("out/", "a") both give out/a, and an empty dir
// leaves the bare name, relative to the working folder.
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

const std::vector<std::string>& StandardFileNames() {
    // Built once, on the first call, from kFiles, so these names and their order match what
    // WriteStandardFiles writes.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const StandardFile& file : kFiles) list.push_back(file.name);
        return list;
    }();
    return names;
}

void WriteStandardFiles(const RunSummary& summary, const std::string& dir,
                        std::vector<std::string>* failures) {
    for (const StandardFile& file : kFiles) {
        const std::string path = JoinPath(dir, file.name);
        const std::string problem =
            files::ReplaceWhole(path, [&](std::ostream& out) { file.writer(summary, out); });
        // A failure is recorded and the loop goes on, so one unwritable file does not stop the
        // rest.
        if (!problem.empty()) failures->push_back(path + ": " + problem);
    }
}
