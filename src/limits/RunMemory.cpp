#include "limits/RunMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "core/Sizes.h"
#include "limits/SweepSizes.h"

namespace limits {

namespace {

constexpr long long kProgramBytes = 16LL << 20;  // code, libraries, buffers
constexpr long long kHugeLimit = 1LL << 62;      // "no limit" in every interface below

// Per position: the letter as read and as the sampler holds it (1 + 1), base,
// complement and last-N codes (1 + 1 + 4),
// the background row (1 double), the module tally (1 int), the site tally
// (2K ints) and the log of its number in the posterior score's table (1
// double), with 5 + K bytes of slack for what the allocator adds.
long long BytesPerPosition(long long K) {
    return 2 + 6 + 8 + 4 + 8 * K + 8 + 5 + K;
}

constexpr long long kChunkRows = sweep::kChunkRows;
constexpr long long kBlockLetters = sweep::kBlockLetters;

// Per sequence: a current and a best list head per motif, the module record,
// the name and sequence objects, the code vectors and the tally rows.
long long BytesPerSequence(long long K) {
    return 2 * K * 64 + 256;
}

// The number in a file such as memory.max, or -1 when the file is missing,
// says "max", or holds no number.
long long ReadLimitFile(const char* path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return -1;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v >= static_cast<unsigned long long>(kHugeLimit)) return -1;
    return static_cast<long long>(v);
}

void TakeSmaller(MemoryLimit* limit, long long bytes, const char* source) {
    if (bytes > 0 && bytes < limit->bytes) {
        limit->bytes = bytes;
        limit->source = source;
    }
}

}  // namespace

long long EstimateRunBytes(const RunShape& shape) {
    const long long K = shape.motifCount;
    long double bytes = static_cast<long double>(shape.totalLength) * BytesPerPosition(K) +
                        static_cast<long double>(shape.seqCount) * BytesPerSequence(K) +
                        static_cast<long double>(shape.threads) *
                            (kChunkRows * (2 * K + 1) * 8.0L + 2.0L * 8 * shape.maxLength) +
                        2.0L * 8 * std::max(kBlockLetters, shape.maxLength) +
                        2.0L * shape.nameBytes + kProgramBytes;
    // --fast keeps no rows; it holds two group codes per letter (forward and
    // reverse) and an int exponent per prefix value of a block
    const long double kept =
        shape.fast
            ? 0.0L
            : sweep::KeptRowBytes(shape.totalLength, static_cast<int>(std::min(K, 1LL << 20)),
                                  shape.bothStrands);
    if (shape.fast)
        bytes += 2.0L * shape.totalLength + 4.0L * std::max(kBlockLetters, shape.maxLength);
    const long double local = shape.localBackground ? shape.totalLength * 8.0L : 0;
    bytes += kept + local;
    return bytes >= static_cast<long double>(kHugeLimit) ? kHugeLimit
                                                         : static_cast<long long>(bytes);
}

MemoryLimit AvailableMemory(long long userLimit) {
    MemoryLimit limit;
    limit.bytes = kHugeLimit;
    limit.source = "no limit";
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        TakeSmaller(&limit, static_cast<long long>(pages) * pageSize, "physical memory");
    }
    TakeSmaller(&limit, ReadLimitFile("/sys/fs/cgroup/memory.max"), "cgroup limit");
    TakeSmaller(&limit, ReadLimitFile("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
                "cgroup limit");
    struct rlimit address;
    if (getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY &&
        address.rlim_cur < static_cast<rlim_t>(kHugeLimit)) {
        TakeSmaller(&limit, static_cast<long long>(address.rlim_cur), "address-space limit");
    }
    TakeSmaller(&limit, userLimit, "--max-memory");
    return limit;
}

bool CheckRunFits(const RunShape& shape, long long userLimit, std::string* message) {
    const long long K = shape.motifCount;
    if (K > INT_MAX / 4 || shape.maxLength * (2 * K + 1) > INT_MAX) {
        *message = "Input too large for this tool: the longest sequence (" +
                   std::to_string(shape.maxLength) +
                   " letters) times 2K + 1 (K = " + std::to_string(K) +
                   ") must stay below 2147483648";
        return false;
    }
    const long long need = EstimateRunBytes(shape);
    const MemoryLimit available = AvailableMemory(userLimit);
    if (need > available.bytes) {
        *message = "Not enough memory for this run: it needs about " + FormatSize(need) + ", " +
                   FormatSize(available.bytes) + " available (" + available.source + ")";
        return false;
    }
    return true;
}

bool CheckInputSoFar(const RunShape& soFar, const MemoryLimit& available, std::string* message,
                     bool* inputCause) {
    const long long K = soFar.motifCount;
    *inputCause = true;
    if (K <= INT_MAX / 4 && soFar.maxLength * (2 * K + 1) > INT_MAX) {
        *message = "a sequence of more than " + std::to_string(INT_MAX / (2 * K + 1)) +
                   " letters: the longest sequence times 2K + 1 (K = " + std::to_string(K) +
                   ") must stay below 2147483648";
        return false;
    }
    const long long need = EstimateRunBytes(soFar);
    if (need <= available.bytes) return true;
    RunShape empty = soFar;
    empty.totalLength = empty.seqCount = empty.maxLength = empty.nameBytes = 0;
    *inputCause = EstimateRunBytes(empty) <= available.bytes;
    if (*inputCause) {
        *message = "more letters (" + std::to_string(soFar.totalLength) + " in " +
                   std::to_string(soFar.seqCount) +
                   (soFar.seqCount == 1 ? " sequence" : " sequences") +
                   ") than a run with K = " + std::to_string(K) +
                   " fits in the memory this process may use (" + FormatSize(available.bytes) +
                   ", " + available.source + ")";
    } else {
        *message = "Not enough memory for this run: it needs more than " + FormatSize(need) + ", " +
                   FormatSize(available.bytes) + " available (" + available.source + ")";
    }
    return false;
}

}  // namespace limits
