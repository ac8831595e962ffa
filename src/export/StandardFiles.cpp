#include "export/StandardFiles.h"

#include <filesystem>
#include <system_error>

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
    (void)summary;
    (void)dir;
    (void)failures;
}
