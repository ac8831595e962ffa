#include "parallel/StopSignals.h"

#include <cstring>

namespace stop {

namespace {

// Shared with the handler: the signal received and the running children's
// process ids (0 for none), written only with the two stop signals blocked.
volatile sig_atomic_t gSignal = 0;
volatile pid_t gPids[kMaxChildren];
volatile sig_atomic_t gPidCount = 0;

void OnStopSignal(int signal) {
    gSignal = signal;
    for (int i = 0; i < gPidCount; ++i) {
        const pid_t pid = gPids[i];
        if (pid > 0) kill(pid, SIGKILL);
    }
}

}  // namespace

int Signal() {
    return gSignal;
}

struct sigaction Action() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait is interrupted and sees the signal
    return action;
}

void Catch() {
    const struct sigaction action = Action();
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void WatchChild(int index, pid_t pid) {
    if (index < 0 || index >= kMaxChildren) return;
    gPids[index] = pid;
    if (pid > 0 && index >= gPidCount) gPidCount = index + 1;
}

void ForgetChildren() {
    gPidCount = 0;
}

Blocked::Blocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, &old_);
}

Blocked::~Blocked() {
    sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace stop
