/*
 * Checks, before a run writes anything, that each file it will write can be written, and places
 * the results file relative to the --outdir folder. CheckDestinations first rejects any output
 * path that is one of the run's input files, matched by device and inode. It then makes the
 * results file's folder if that lies inside the outdir, and probes the results file, its
 * _modpr.txt companion and the checkpoint's temporary file. The first failure stops the check and
 * fills *error.
 */
#include "app/Destinations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "export/StandardFiles.h"
#include "files/WholeFiles.h"

namespace {

// The folder part of path ("" for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Whether path can be appended to: an existing file is opened for
// appending, a missing one is created and removed again. An empty string,
// or the reason.
std::string CanAppend(const std::string& path) {
    struct stat info;
    // A FIFO counts as appendable without being opened, since opening one for writing can block
    // until a reader appears.
    if (::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) return "";
    // There is no O_CREAT here, so an existing file is only opened and is left as it was.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return "";
    }
    // Any error other than a missing file, such as a denied permission, is the reason.
    if (errno != ENOENT) return std::strerror(errno);
    // O_EXCL makes the probe fail rather than take over a file that appeared meanwhile, and the
    // unlink leaves nothing behind.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return "";
}

// Whether a file can be made beside path (the checkpoint's temporary file).
std::string CanCreateBeside(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    // The probe uses the same temporary name the checkpoint is written under, so it tests that
    // exact folder.
    const std::string test = files::TemporaryName(path);
    const int fd = ::open(test.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(test.c_str());
    return "";
}

// The input that path is (same device and inode), or nullptr.
const InputFile* SameAsInput(const std::string& path, const std::vector<InputFile>& inputs) {
    struct stat output;
    // A path that does not exist yet cannot be an input, so it passes.
    if (::stat(path.c_str(), &output) != 0) return nullptr;
    for (const InputFile& input : inputs) {
        struct stat info;
        if (::stat(input.path.c_str(), &info) == 0 && info.st_dev == output.st_dev &&
            info.st_ino == output.st_ino)
            return &input;
    }
    return nullptr;
}

std::string IsInput(const InputFile& input) {
    return std::string("it is the input file ") + input.path + " (-" + input.option + ")";
}

}  // namespace

std::string ResultsFilePath(const std::string& outdir, const std::string& outFile) {
    // For example, outdir "res" with "a.txt" is joined under res, while an absolute "/tmp/a.txt"
    // stays as given.
    if (outdir.empty() || (!outFile.empty() && outFile[0] == '/')) return outFile;
    return JoinPath(outdir, outFile);
}

std::string ResultsFileFromFolder(const std::string& outdir, const std::string& outFile) {
    if (outdir.empty() || outFile.empty() || outFile[0] != '/') return outFile;
    std::error_code code;
    const std::filesystem::path folder = std::filesystem::absolute(outdir, code);
    if (code) return outFile;
    // For example, outdir "/w/out" turns "/w/out/x.txt" into "x.txt" and "/w/y.txt" into
    // "../y.txt". An empty relative path keeps outFile.
    const std::string relative = std::filesystem::path(outFile)
                                     .lexically_normal()
                                     .lexically_relative(folder.lexically_normal())
                                     .string();
    return relative.empty() ? outFile : relative;
}

bool CheckDestinations(const RunOutputs& outputs, const std::vector<InputFile>& inputs,
                       std::string* error) {
    // The files a run writes, each with the words that name it in a message.
    std::vector<std::pair<std::string, std::string>> written = {
        {outputs.resultsFile, "results file"},
        {outputs.resultsFile + "_modpr.txt", "results file"},
    };
    if (!outputs.checkpoint.empty()) {
        written.push_back({outputs.checkpoint, "checkpoint"});
        written.push_back({files::TemporaryName(outputs.checkpoint), "checkpoint"});
    }
    if (!outputs.outdir.empty()) {
        std::vector<std::string> folders = {outputs.outdir};
        // The run_N subfolders are checked only when there are several runs, at most 10000. With
        // -N 3 the list is outdir, run_1, run_2 and run_3.
        if (outputs.runCount > 1) {
            for (int r = 1; r <= outputs.runCount && r <= 10000; ++r)
                folders.push_back(JoinPath(outputs.outdir, "run_" + std::to_string(r)));
        }
        for (const std::string& folder : folders) {
            for (const std::string& name : StandardFileNames())
                written.push_back({JoinPath(folder, name), "results file"});
        }
    }
    for (const auto& [path, what] : written) {
        if (const InputFile* input = SameAsInput(path, inputs)) {
            *error = "Cannot write " + what + " " + path + ": " + IsInput(*input);
            return false;
        }
    }

    const std::string folder = FolderOf(outputs.resultsFile);
    const std::string outdirSlash = JoinPath(outputs.outdir, "");
    // Matching against outdir joined with an empty name compares whole folder names, not just the
    // leading characters.
    const bool inside = !outputs.outdir.empty() &&
                        outputs.resultsFile.compare(0, outdirSlash.size(), outdirSlash) == 0;
    std::string reason;
    // Folders are made only inside the outdir. Elsewhere a missing folder shows up as CanAppend's
    // reason.
    if (inside && !folder.empty() && !MakeFolders(folder, &reason)) {
        *error = "Cannot write results file " + outputs.resultsFile + ": " + reason;
        return false;
    }
    for (const std::string& path : {outputs.resultsFile, outputs.resultsFile + "_modpr.txt"}) {
        reason = CanAppend(path);
        if (!reason.empty()) {
            *error = "Cannot write results file " + path + ": " + reason;
            return false;
        }
    }
    if (!outputs.checkpoint.empty()) {
        reason = CanCreateBeside(outputs.checkpoint);
        if (!reason.empty()) {
            *error = "Cannot write checkpoint " + outputs.checkpoint + ": " + reason;
            return false;
        }
    }
    return true;
}
