// The process's stop signals (SIGINT, SIGTERM) in one place: the signal
// received, the one handler that records it, and the child processes that
// the handler kills when it comes. Checkpointed runs and chains in child
// processes both read the signal here.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace stop {

// The stop signal received (SIGINT or SIGTERM), 0 while none has come.
// Once set it stays set: the process ends soon after.
int Signal();

// Makes SIGINT and SIGTERM record the signal instead of ending the process.
void Catch();

// The handler as an action to install (sigaction), for code that installs it
// for a while and then restores what was there before.
struct sigaction Action();

// Child processes the handler kills (SIGKILL) when a stop signal comes: slot
// index (0 .. kMaxChildren-1) holds pid, 0 frees it; Forget frees them all
// (in a child process: its parent's children are not its own). Change them
// only while Blocked.
constexpr int kMaxChildren = 4096;
void WatchChild(int index, pid_t pid);
void ForgetChildren();

// Blocks SIGINT and SIGTERM while it lives.
class Blocked {
  public:
    Blocked();
    ~Blocked();
    Blocked(const Blocked&) = delete;
    Blocked& operator=(const Blocked&) = delete;
    const sigset_t& old() const { return old_; }

  private:
    sigset_t old_;
};

}  // namespace stop
