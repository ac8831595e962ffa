#include "export/StandardFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "export/BedGraphTrack.h"
#include "export/BedTracks.h"
#include "export/Gff3Track.h"
#include "export/HtmlReport.h"
#include "export/JsonSummary.h"
#include "export/MemeFile.h"
#include "export/SitesTable.h"

namespace {

using Writer = void (*)(const RunSummary&, std::ostream&);

// Writes one file with writer; a failure adds "path: reason" to *failures.
void WriteFile(const RunSummary& summary, const std::string& dir, const char* name, Writer writer,
               std::vector<std::string>* failures) {
    const std::string path = JoinPath(dir, name);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        failures->push_back(path + ": " + (errno ? std::strerror(errno) : "cannot open"));
        return;
    }
    writer(summary, out);
    out.close();
    if (!out) failures->push_back(path + ": " + (errno ? std::strerror(errno) : "write error"));
}

}  // namespace

bool MakeFolders(const std::string& dir, std::string* error) {
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    if (code) {
        *error = code.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, code)) {
        *error = "not a folder";
        return false;
    }
    return true;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

void WriteStandardFiles(const RunSummary& summary, const std::string& dir,
                        std::vector<std::string>* failures) {
    WriteFile(summary, dir, "motifs.meme", WriteMemeFile, failures);
    WriteFile(summary, dir, "sites.bed", WriteSitesBed, failures);
    WriteFile(summary, dir, "sites.tsv", WriteSitesTable, failures);
    WriteFile(summary, dir, "sites.gff3", WriteSitesGff3, failures);
    WriteFile(summary, dir, "modules.bed", WriteModulesBed, failures);
    WriteFile(summary, dir, "modpr.bedgraph", WriteModuleBedGraph, failures);
    WriteFile(summary, dir, "summary.json", WriteJsonSummary, failures);
    WriteFile(summary, dir, "report.html", WriteHtmlReport, failures);
}
