/*
 * Two ways to write without leaving a partial write behind. An Appender records the file's length
 * in a Mark on opening, and a failed write, sync or close, or destruction before Finish, cuts the
 * file back to that Mark; AppendWhole and AppendFileWhole each wrap one Appender. ReplaceWhole
 * writes a sibling .tmp file, syncs it, renames it over the target, then syncs the folder.
 * Failures travel as errno values and come out as strerror text, with empty meaning success.
 */
#include "files/WholeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace files {

namespace {

// The folder part of path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    // "a/b/c" gives "a/b", and "/c" gives "/".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Syncs the file or folder at path; 0 or the error. Devices and pipes that
// cannot be synced count as synced.
int SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    // errno is read before close, which could overwrite it.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    ::close(fd);
    return error;
}

}  // namespace

bool MarkOf(const std::string& path, Mark* mark, std::string* error) {
    mark->path = path;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            *error = std::strerror(errno);
            return false;
        }
        mark->existed = false;
        mark->length = 0;
        return true;
    }
    mark->existed = true;
    mark->length = S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0;
    return true;
}

std::string CutBack(const Mark& mark) {
    struct stat info;
    // These checks run before any change: a path already gone counts as cut back, and a device or
    // pipe is never unlinked or truncated.
    if (::stat(mark.path.c_str(), &info) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "";
    if (!mark.existed) return ::unlink(mark.path.c_str()) == 0 ? "" : std::strerror(errno);
    if (info.st_size == mark.length) return "";
    return ::truncate(mark.path.c_str(), mark.length) == 0 ? "" : std::strerror(errno);
}

Appender::Appender(const std::string& path) {
    mark_.path = path;
    // Open without creating first, so the mark knows whether the file existed.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // If another process creates the file between the two opens, O_EXCL makes the create fail
    // rather than append to a file the mark records as absent.
    mark_.existed = fd_ >= 0;
    if (fd_ < 0 && errno == ENOENT)
        fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat info;
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
        mark_.length = static_cast<long long>(info.st_size);
}

Appender::~Appender() {
    if (fd_ >= 0) Fail(ECANCELED);  // abandoned before Finish (an exception): nothing stays
}

void Appender::Fail(int error) {
    error_ = error;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    CutBack(mark_);
}

void Appender::Write(const char* data, std::size_t n) {
    while (error_ == 0 && n > 0) {
        // write may take fewer bytes than asked, so the loop advances by what it took. EINTR
        // retries, and a zero-byte write becomes EIO so the loop cannot spin.
        const ssize_t written = ::write(fd_, data, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        } else if (written == 0) {
            Fail(EIO);
        } else {
            data += written;
            n -= static_cast<std::size_t>(written);
        }
    }
}

std::string Appender::Finish() {
    if (error_ == 0) {
        struct stat info;
        if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(fd_) != 0) Fail(errno);
    }
    if (fd_ >= 0) {
        const int closed = ::close(fd_);
        fd_ = -1;
        // A failing close can carry a deferred write error, so it cuts the file back like any
        // other failure.
        if (closed != 0 && error_ == 0) Fail(errno);
    }
    return error_ ? std::strerror(error_) : std::string();
}

std::string AppendWhole(const std::string& path, const std::string& text) {
    Appender file(path);
    file.Write(text);
    return file.Finish();
}

std::string AppendFileWhole(const std::string& from, const std::string& to, Mark* mark) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return std::strerror(errno);
    Appender out(to);
    std::vector<char> buffer(1 << 16);
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        out.Write(buffer.data(), got);
    // fread returns 0 both at end of file and on error, so ferror tells the two apart.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    std::string problem = out.Finish();
    *mark = out.mark();
    // By now Finish has synced the partial copy, so a read error is cut back here. *mark is filled
    // first for the caller either way.
    if (problem.empty() && readFailed) {
        CutBack(*mark);
        problem = "read error";
    }
    return problem;
}

std::string TemporaryName(const std::string& path) {
    return path + ".tmp";
}

std::string ReplaceWhole(const std::string& path, const std::function<void(std::ostream&)>& write) {
    const std::string temporary = TemporaryName(path);
    int error = 0;
    {
        errno = 0;
        // errno is cleared because stream failures need not set it; EIO is used when nothing did.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = errno ? errno : EIO;
        } else {
            write(out);
            out.flush();
            if (!out) error = errno ? errno : EIO;
            out.close();
            if (!out && error == 0) error = errno ? errno : EIO;
        }
    }
    if (error == 0) error = SyncPath(temporary, O_RDONLY);
    // Renaming only after the sync means a crash leaves path with either the old contents or the
    // complete new ones.
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        std::remove(temporary.c_str());
        return std::strerror(error);
    }
    SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY);  // the rename itself made lasting
    return "";
}

}  // namespace files
