#include "app/OutputFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "export/StandardFiles.h"
#include "files/WholeFiles.h"

namespace {

constexpr const char* kLockName = ".tessalune.lock";

// Whether path is a regular file (a run writes nothing else; a link or a
// folder of that name is the user's).
bool RegularFile(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether name is run_ followed by digits (the folder of one run of -N).
bool RunFolderName(const std::string& name) {
    if (name.size() <= 4 || name.compare(0, 4, "run_") != 0) return false;
    for (std::size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

// The standard files (and their temporary names) that exist in dir.
void StandardFilesIn(const std::string& dir, std::vector<std::string>* found) {
    for (const std::string& name : StandardFileNames()) {
        for (const std::string& path :
             {JoinPath(dir, name), files::TemporaryName(JoinPath(dir, name))}) {
            if (RegularFile(path)) found->push_back(path);
        }
    }
}

}  // namespace

OutputFolder::~OutputFolder() {
    Release();
}

void OutputFolder::Release() {
    if (lock_ < 0) return;
    // Only the process that took the lock removes its file, never a child
    // process (a chain or a trial) that shares the descriptor.
    if (::getpid() == owner_) ::unlink(lockPath_.c_str());  // while still holding it: see Open
    ::close(lock_);
    lock_ = -1;
}

bool OutputFolder::Open(const std::string& dir, std::string* error) {
    std::string reason;
    if (!MakeFolders(dir, &reason)) {
        *error = "Cannot create output folder " + dir + ": " + reason;
        return false;
    }
    dir_ = dir;
    lockPath_ = JoinPath(dir, kLockName);
    // A lock file removed by the run that held it, after this one opened it,
    // is no lock: then the lock is taken again on the file now there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            *error = "Cannot write in output folder " + dir + ": " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            char holder[32] = {0};
            const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
            ::close(fd);
            if (why != EWOULDBLOCK) {
                *error = "Cannot lock output folder " + dir + ": " + std::strerror(why);
                return false;
            }
            std::string process = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : "";
            while (!process.empty() && (process.back() == '\n' || process.back() == ' '))
                process.pop_back();
            *error = "Output folder " + dir + " is in use by another run of Tessalune" +
                     (process.empty() ? "" : " (process " + process + ")") +
                     ": wait for it to end or choose another --outdir";
            return false;
        }
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(lockPath_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            lock_ = fd;
            owner_ = ::getpid();
            const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
                // The pid only makes the message of a refused run clearer.
            }
            return true;
        }
        ::close(fd);
    }
    *error = "Cannot lock output folder " + dir + ": its lock file keeps changing";
    return false;
}

void OutputFolder::RunFiles(std::vector<std::string>* found,
                            std::vector<std::string>* folders) const {
    if (!resultsName_.empty()) {
        for (const std::string& name : {resultsName_, resultsName_ + "_modpr.txt"}) {
            if (RegularFile(JoinPath(dir_, name))) found->push_back(JoinPath(dir_, name));
        }
    }
    StandardFilesIn(dir_, found);
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, code)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        if (!RunFolderName(name) || !entry.is_directory(kind)) continue;
        const std::string folder = JoinPath(dir_, name);
        const std::size_t before = found->size();
        StandardFilesIn(folder, found);
        if (found->size() != before) folders->push_back(folder);
    }
}

bool OutputFolder::HoldsEarlierRun() const {
    std::vector<std::string> found, folders;
    RunFiles(&found, &folders);
    return !found.empty();
}

void OutputFolder::ReplaceEarlierRun() {
    if (!pending_) return;
    pending_ = false;
    std::vector<std::string> found, folders;
    RunFiles(&found, &folders);
    if (found.empty()) return;
    msg::Warning(
        "output folder %s held the files of an earlier run: they are replaced by this "
        "run's",
        dir_.c_str());
    for (const std::string& path : found) {
        if (std::remove(path.c_str()) != 0) {
            std::fprintf(stderr, "Cannot remove %s of the earlier run: %s\n", path.c_str(),
                         std::strerror(errno));
        }
    }
    for (const std::string& folder : folders) ::rmdir(folder.c_str());  // kept when not empty
}
