#include "core/FaultPoints.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace faults {

namespace {

struct Target {
    std::string point;  // empty: no point asked for
    long count = 1;
    long reached = 0;
};

Target& TheTarget() {
    static Target target = [] {
        Target t;
        const char* value = std::getenv("TESSALUNE_TEST_KILL_AT");
        if (!value || !*value) return t;
        const char* colon = std::strchr(value, ':');
        t.point = colon ? std::string(value, colon) : std::string(value);
        if (colon) t.count = std::strtol(colon + 1, nullptr, 10);
        return t;
    }();
    return target;
}

}  // namespace

void Reached(const char* point) {
    Target& target = TheTarget();
    if (target.point.empty() || target.point != point) return;
    if (++target.reached != target.count) return;
    std::fflush(stdout);
    std::fflush(stderr);
    ::kill(::getpid(), SIGKILL);
}

}  // namespace faults
