/*
 * Runs work in forked children, each writing its standard output, standard error and a result
 * record into three unlinked temporary files that the parent reads back after the child ends. The
 * constructor keeps the current SIGINT and SIGTERM actions and installs the stop handler for any
 * signal not being ignored. Each started child's pid goes into the stop module's table while those
 * signals are blocked, so the handler can kill it. The order for one child is Start, then WaitOne
 * returning its index, then CopyOutput and TakeRecord or Discard. The destructor kills, reaps and
 * closes whatever remains, then restores the kept actions.
 */
#include "parallel/ChildProcesses.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "parallel/StopSignals.h"

namespace {

// A temporary file with no name (made in $TMPDIR or /tmp and unlinked at
// once), so nothing is left behind whatever becomes of the processes.
int AnonymousFile(std::string* error) {
    const char* env = std::getenv("TMPDIR");
    // An unset or empty TMPDIR both fall back to /tmp.
    const std::string dir = env && *env ? env : "/tmp";
    std::string path = dir + "/tessalune-XXXXXX";
    // mkstemp fills in the XXXXXX of path in place and opens a new file. Unlinking it at once
    // leaves only the descriptor, so the file is gone once the last descriptor is closed, whether
    // in the parent or in the child that inherits it across fork.
    const int fd = mkstemp(&path[0]);
    if (fd < 0) {
        *error = "cannot create a temporary file in " + dir + ": " + std::strerror(errno);
        return -1;
    }
    unlink(path.c_str());
    return fd;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped and retries on
// EINTR; an error or a write of zero bytes ends it with false.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the whole of fd from its start; false with the reason.
bool ReadAll(int fd, std::string* bytes, std::string* error) {
    bytes->clear();
    // The child wrote through a descriptor that shares its file offset with the parent's, so the
    // offset sits at the end of the data; without seeking back to 0 the read would return nothing.
    if (lseek(fd, 0, SEEK_SET) < 0) {
        *error = std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
}

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

}  // namespace

// ForgetChildren clears any leftover table count. The actions in place are read and kept before
// the handler goes in, so that the destructor and every child can put them back.
ChildProcesses::ChildProcesses(int capacity)
    : children_(static_cast<std::size_t>(std::max(capacity, 0))), parent_(getpid()) {
    stop::ForgetChildren();
    const struct sigaction act = stop::Action();
    // A signal the process was told to ignore stays ignored.
    sigaction(SIGINT, nullptr, &oldInt_);
    sigaction(SIGTERM, nullptr, &oldTerm_);
    caughtInt_ = oldInt_.sa_handler != SIG_IGN;
    caughtTerm_ = oldTerm_.sa_handler != SIG_IGN;
    if (caughtInt_) sigaction(SIGINT, &act, nullptr);
    if (caughtTerm_) sigaction(SIGTERM, &act, nullptr);
}

ChildProcesses::~ChildProcesses() {
    KillAll();
    for (Child& child : children_) {
        if (child.pid > 0) {
            int status;
            while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            stop::Blocked blocked;
            // The slot index is the child's position in children_, the same index Start gave to
            // WatchChild.
            stop::WatchChild(static_cast<int>(&child - children_.data()), 0);
            child.pid = 0;
        }
        Close(child);
    }
    running_ = 0;
    if (caughtInt_) sigaction(SIGINT, &oldInt_, nullptr);
    if (caughtTerm_) sigaction(SIGTERM, &oldTerm_, nullptr);
    stop::ForgetChildren();
}

int ChildProcesses::StopSignal() {
    return stop::Signal();
}

void ChildProcesses::Close(Child& child) {
    CloseFd(&child.out);
    CloseFd(&child.err);
    CloseFd(&child.record);
}

bool ChildProcesses::Start(int index, const std::function<int(std::string* record)>& body,
                           std::string* error) {
    // The index must also fit the stop table's kMaxChildren slots, or the handler would have no
    // slot from which to kill the child.
    if (index < 0 || index >= static_cast<int>(children_.size()) || index >= stop::kMaxChildren) {
        *error = "too many child processes";
        return false;
    }
    Child& child = children_[index];
    // Closes any files left in this slot before new ones are made.
    Close(child);
    for (int* fd : {&child.out, &child.err, &child.record}) {
        *fd = AnonymousFile(error);
        if (*fd < 0) {
            Close(child);
            return false;
        }
    }
    // Flushing before fork stops output still buffered in the parent from being written a second
    // time by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    // The stop signals stay blocked from before fork until the child's pid is in the table, so no
    // signal can come while a child runs unregistered. The parent's block ends when Start returns.
    stop::Blocked blocked;
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot start a process: ") + std::strerror(errno);
        Close(child);
        return false;
    }
    if (pid == 0) {
        // The child: the signal handlers the process had, then the work.
        if (caughtInt_) sigaction(SIGINT, &oldInt_, nullptr);
        if (caughtTerm_) sigaction(SIGTERM, &oldTerm_, nullptr);
        stop::ForgetChildren();
        // blocked.old() is the mask from before this Start blocked the signals, so the child goes
        // back to it only after its handlers are restored. A signal pending by then reaches those
        // restored actions.
        sigprocmask(SIG_SETMASK, &blocked.old(), nullptr);
#ifdef __linux__
        // PR_SET_PDEATHSIG only acts on a parent death after this call; comparing getppid with the
        // pid saved in the constructor covers a parent that had already ended.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent_) _exit(1);  // the parent is already gone
#endif
        // From here on, anything the body prints goes to the child's files, which the parent
        // copies with CopyOutput.
        if (dup2(child.out, STDOUT_FILENO) < 0 || dup2(child.err, STDERR_FILENO) < 0) _exit(1);
        std::string record;
        int code = 1;
        // If body throws, code stays 1. The message of a std::exception goes to the child's
        // standard error file.
        try {
            code = body(&record);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
        }
        std::fflush(stdout);
        std::fflush(stderr);
        if (!WriteAll(child.record, record.data(), record.size())) {
            std::fprintf(stderr, "Cannot write a temporary file: %s\n", std::strerror(errno));
            std::fflush(stderr);
            if (code == 0) code = 1;
        }
        // _exit skips atexit handlers and static destructors, which belong to the copy of the
        // parent's state; the streams were flushed above.
        _exit(code);
    }
    child.pid = pid;
    stop::WatchChild(index, pid);
    ++running_;
    return true;
}

int ChildProcesses::WaitOne(int* waitStatus) {
    // A stop signal ends the wait with -1. By then the handler has killed the children, which stay
    // counted in running_ until something reaps them, such as the destructor.
    while (running_ > 0 && stop::Signal() == 0) {
        // Wait without reaping, so the process id cannot be reused before the
        // signal handler has forgotten it.
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        // WNOWAIT leaves the ended child unreaped, so its pid cannot be reused while its table
        // slot is cleared below.
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        int index = -1;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (children_[i].pid == info.si_pid) index = static_cast<int>(i);
        }
        if (index < 0) return -1;  // not ours: the class needs a process with no other child
        {
            stop::Blocked blocked;
            stop::WatchChild(index, 0);
        }
        int status = 0;
        // Only now is the child reaped, which fills in status with the full wait status.
        while (waitpid(info.si_pid, &status, 0) < 0 && errno == EINTR) {
        }
        children_[index].pid = 0;
        --running_;
        *waitStatus = status;
        return index;
    }
    return -1;
}

// This only sends signals; reaping is left to WaitOne or the destructor.
void ChildProcesses::KillAll() {
    for (const Child& child : children_) {
        if (child.pid > 0) kill(child.pid, SIGKILL);
    }
}

void ChildProcesses::CopyOutput(int index, std::FILE* out, std::FILE* err) {
    Child& child = children_[index];
    std::string text, error;
    // A file that cannot be read is skipped; both files are closed either way, so a second call
    // writes nothing.
    if (child.out >= 0 && ReadAll(child.out, &text, &error))
        std::fwrite(text.data(), 1, text.size(), out);
    if (child.err >= 0 && ReadAll(child.err, &text, &error))
        std::fwrite(text.data(), 1, text.size(), err);
    std::fflush(out);
    std::fflush(err);
    CloseFd(&child.out);
    CloseFd(&child.err);
}

bool ChildProcesses::TakeRecord(int index, std::string* record, std::string* error) {
    Child& child = children_[index];
    const bool ok = child.record >= 0 && ReadAll(child.record, record, error);
    // A negative record descriptor means the record was already taken or discarded, or the child
    // never started.
    if (child.record < 0) *error = "no record";
    CloseFd(&child.record);
    return ok;
}

void ChildProcesses::Discard(int index) {
    Close(children_[index]);
}

std::string ChildProcesses::Describe(int waitStatus) {
    if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) {
        const int signal = WTERMSIG(waitStatus);
        const char* name = strsignal(signal);
        // strsignal may give no name, and then only the number is shown.
        return "killed by signal " + std::to_string(signal) +
               (name ? std::string(" (") + name + ")" : "");
    }
    // A status that is neither a normal exit nor a signal death is shown as its raw number.
    return "wait status " + std::to_string(waitStatus);
}

bool ChildProcesses::Succeeded(int waitStatus) {
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}
