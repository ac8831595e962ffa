/*
 * Picks the loop implementation once from the processor's features and keeps the choice in a
 * process-wide atomic that UsePath can change, never above the supported path.
 */
#include "kernel/VectorPath.h"

#include <atomic>

namespace kernel {

namespace {

Path Detect() {
#if defined(__x86_64__) || defined(__i386__)
    // Fills the feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Path::kAvx2;
    return Path::kSse2;
#else
    return Path::kScalar;
#endif
}

std::atomic<int>& Chosen() {
    static std::atomic<int> chosen(static_cast<int>(SupportedPath()));
    return chosen;
}

}  // namespace

Path SupportedPath() {
    static const Path best = Detect();
    return best;
}

Path ActivePath() {
    // Relaxed: only the value itself is shared, and no other data is ordered by it.
    return static_cast<Path>(Chosen().load(std::memory_order_relaxed));
}

void UsePath(Path path) {
    // Relies on the enum's order, scalar < SSE2 < AVX2.
    if (static_cast<int>(path) > static_cast<int>(SupportedPath())) path = SupportedPath();
    Chosen().store(static_cast<int>(path), std::memory_order_relaxed);
}

const char* PathName(Path path) {
    switch (path) {
        case Path::kScalar:
            return "scalar";
        case Path::kSse2:
            return "SSE2";
        default:
            return "AVX2";
    }
}

}  // namespace kernel
