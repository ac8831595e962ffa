// Work run side by side in child processes made with fork(), for work that
// cannot share a process (each child has its own C library generator). A
// child's standard output, standard error and result record go to anonymous
// temporary files, so the parent can pass them on in an order of its choice.
// While the object lives, SIGINT and SIGTERM sent to the parent kill every
// running child (and on Linux a child dies with its parent).
//
// Only one object at a time, made by a process with no other thread running
// and no other child process of its own.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class ChildProcesses {
  public:
    // Children are numbered 0 .. capacity-1, each started at most once.
    explicit ChildProcesses(int capacity);
    // Kills and reaps every child still running, closes every file and
    // restores the signal handlers that were in place before.
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Starts child `index`: flushes the standard streams, forks, and in the
    // child runs body(&record) with standard output and standard error going
    // to its files; the child then writes record to its record file and ends
    // with body's return value as exit status (1 if it threw or the record
    // could not be written). False in the parent with the reason in *error
    // when the files or the process cannot be made.
    bool Start(int index, const std::function<int(std::string* record)>& body, std::string* error);

    // Waits until a running child ends; returns its index and sets its wait
    // status (as waitpid gives it). -1 when none runs or a stop signal came.
    int WaitOne(int* waitStatus);

    // Kills every running child (SIGKILL); WaitOne then reports each.
    void KillAll();

    int Running() const { return running_; }
    // SIGINT or SIGTERM when one was received (parallel/StopSignals.h), else 0.
    static int StopSignal();

    // Writes what child `index` (ended) printed on standard output to out
    // and on standard error to err, then closes both files.
    void CopyOutput(int index, std::FILE* out, std::FILE* err);
    // The record child `index` (ended) wrote; closes its file. False with the
    // reason in *error when it cannot be read.
    bool TakeRecord(int index, std::string* record, std::string* error);
    // Closes the files of child `index` unread.
    void Discard(int index);

    // "exit status 3", "killed by signal 9 (Killed)".
    static std::string Describe(int waitStatus);
    // Whether a wait status is a normal end with exit status 0.
    static bool Succeeded(int waitStatus);

  private:
    struct Child {
        pid_t pid = 0;  // 0: not running
        int out = -1, err = -1, record = -1;
    };
    void Close(Child& child);

    std::vector<Child> children_;
    int running_ = 0;
    pid_t parent_;
    struct sigaction oldInt_;
    struct sigaction oldTerm_;
    bool caughtInt_ = false;
    bool caughtTerm_ = false;
};
