/*
 * Parses and arms a single kill request: Valid and PointList serve option checking and messages,
 * Arm stores the parsed request in one file-wide target, and each call of Reached counts passes of
 * the armed point. The process is killed on the asked-for pass. Until Arm is called, the point is
 * empty and nothing is armed.
 */
#include "core/FaultPoints.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace faults {

namespace {

const char* const kPoints[] = {kIteration, kModulePr, kReport, kStandard, kSaved};

struct Target {
    std::string point;  // empty: no point asked for
    long count = 1;
    long reached = 0;
};

Target gTarget;

// Splits request into its point and count; false when it is not NAME[:N].
bool Split(const std::string& request, std::string* point, long* count) {
    const std::size_t colon = request.find(':');
    *point = request.substr(0, colon);
    *count = 1;
    if (colon != std::string::npos) {
        const std::string digits = request.substr(colon + 1);
        // At most nine digits keep the count below 10^9, which fits any long, so strtol cannot
        // overflow; a count of 0 is refused just below.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *count = std::strtol(digits.c_str(), nullptr, 10);
        if (*count < 1) return false;
    }
    for (const char* known : kPoints) {
        if (*point == known) return true;
    }
    return false;
}

}  // namespace

bool Valid(const std::string& request) {
    std::string point;
    long count = 0;
    return Split(request, &point, &count);
}

std::string PointList() {
    std::string list;
    for (const char* point : kPoints) list += std::string(list.empty() ? "" : ", ") + point;
    return list;
}

void Arm(const std::string& request) {
    gTarget = Target();
    // Split's result is not checked; request is expected to have passed Valid first.
    if (!request.empty()) Split(request, &gTarget.point, &gTarget.count);
}

void Reached(const char* point) {
    if (gTarget.point.empty() || gTarget.point != point) return;
    if (++gTarget.reached != gTarget.count) return;
    // SIGKILL ends the process without flushing stdio buffers, so pending output is written out
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    ::kill(::getpid(), SIGKILL);
}

}  // namespace faults
