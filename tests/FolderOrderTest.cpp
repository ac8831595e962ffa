// The folders of src/ in one order: a file includes headers of its own
// folder and of the folders before it, never of a folder after it (so
// nothing below app/ includes app/, and no two folders include each other).
// A new folder must be given its place here and in the README.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Lowest first. Keep in step with the README's source layout.
const std::vector<std::string> kFolderOrder = {
    "core",          // strings, messages, random numbers, sizes
    "kernel",        // the probability-space kernel (core only)
    "io",            // readers of FASTA, matrix, background files
    "files",         // whole-file writes
    "parallel",      // thread pool, child processes
    "settings",      // the settings record, option tables, command line, checks
    "limits",        // integer and memory limits of a run
    "model",         // inputs, backgrounds, sampler state, CGibbsDP
    "start",         // enriched words for start matrices
    "mask",          // repeat masks
    "sampler",       // the algorithm's steps, the sweep
    "report",        // tallies, module calling, the classic results files
    "controls",      // shuffles and control sets
    "significance",  // statistics against controls
    "choice",        // the choice among --accurate's configurations
    "export",        // standard files, summary, report
    "doc",           // the manual page
    "app",           // the run, chains, checkpoints, main
};

// One line per include that goes against kFolderOrder in the tree under
// root: "file: includes \"header\"". A file outside every folder, a folder
// without a place, a relative include and a bare include of a header its own
// folder does not hold count too.
std::vector<std::string> Violations(const fs::path& root) {
    std::vector<std::string> found;
    const auto rank = [](const std::string& folder) {
        const auto at = std::find(kFolderOrder.begin(), kFolderOrder.end(), folder);
        return at == kFolderOrder.end() ? -1 : static_cast<int>(at - kFolderOrder.begin());
    };
    const std::regex include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string name = relative.generic_string();
        const auto slash = name.find('/');
        if (slash == std::string::npos) {
            found.push_back(name + ": outside every folder");
            continue;
        }
        const std::string folder = name.substr(0, slash);
        const int own = rank(folder);
        if (own < 0) {
            found.push_back(name + ": folder " + folder + " has no place in the order");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, match, include)) continue;
            const std::string header = match[1];
            const auto cut = header.find('/');
            bool fine;
            if (cut == std::string::npos) {
                fine = fs::exists(entry.path().parent_path() / header);
            } else {
                const int other = rank(header.substr(0, cut));
                fine = other >= 0 && other <= own;
            }
            if (!fine) found.push_back(name + ": includes \"" + header + "\"");
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(FolderOrder, EveryIncludeOfTheSourcesGoesDown) {
    const fs::path src = fs::path(TESSALUNE_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    const std::vector<std::string> found = Violations(src);
    std::string all;
    for (const std::string& v : found) all += v + "\n";
    EXPECT_TRUE(found.empty()) << all;
    for (const std::string& folder : kFolderOrder) {
        EXPECT_TRUE(fs::is_directory(src / folder)) << folder << " is in the order but not in src/";
    }
}

// The check itself: each tree of one file is flagged as shown (an empty
// expectation: the include is allowed).
TEST(FolderOrder, FlagsAnIncludeAgainstTheOrder) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"model/State.h", "#include \"app/Run.h\"\n", "model/State.h: includes \"app/Run.h\""},
        {"core/Helpers.h", "  #  include \"io/FastaFile.h\" // x\n",
         "core/Helpers.h: includes \"io/FastaFile.h\""},
        {"sampler/Step.cpp", "#include \"../app/Run.h\"\n",
         "sampler/Step.cpp: includes \"../app/Run.h\""},
        {"report/Files.cpp", "#include \"Missing.h\"\n",
         "report/Files.cpp: includes \"Missing.h\""},
        {"newroom/A.h", "", "newroom/A.h: folder newroom has no place in the order"},
        {"Loose.h", "", "Loose.h: outside every folder"},
        {"app/Run.cpp", "#include \"model/State.h\"\n#include <app/x.h>\n", ""},
        {"sampler/Step.cpp", "#include \"sampler/Sweep.h\"\n#include \"core/Helpers.h\"\n", ""},
    };
    for (const Case& c : cases) {
        testsupport::ScratchDir dir;
        const fs::path file = fs::path(dir.path()) / c.file;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << c.text;
        const std::vector<std::string> found = Violations(dir.path());
        const std::vector<std::string> expected =
            *c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
        EXPECT_EQ(found, expected) << c.file;
    }
}

}  // namespace
