// Size limits of a run: what fits the sampler's integer types, the memory a
// run will need, and the memory the process may use.
#pragma once

#include <string>

namespace limits {

// The figures of an input that size a run.
struct RunShape {
    long long totalLength = 0;  // letters over all sequences
    long long seqCount = 0;
    long long maxLength = 0;  // longest sequence
    long long nameBytes = 0;  // characters of all headers
    long long motifCount = 0;
    long long threads = 1;  // threads of the per-sequence steps
    bool bothStrands = true;
    bool localBackground = false;  // --local-bg: a background value per position
    bool fast = false;             // --fast: the probability-space kernel's arrays
};

// Bytes a run of this shape holds at its peak: the sequences as read (kept
// for the whole process) and as the sampler holds them, their names, codes,
// the background rows, the tallies, the table of logs of the posterior score,
// the likelihood rows kept from module to site sampling (small inputs only),
// the local background, the per-motif site-list heads, the per-thread work
// arrays and the sweep's blocks, plus a fixed allowance for the program. With
// --fast the kernel's two letter-group codes per letter (its inverse
// background takes the background row's place) and the exponents of a
// block's prefix values count too, and no rows are kept. Site
// lists of the samples are small next to these and are not counted. Measured
// peaks lie 15 to 25 % below the estimate.
long long EstimateRunBytes(const RunShape& shape);

// The memory the process may use and where that figure comes from.
struct MemoryLimit {
    long long bytes = 0;
    std::string source;  // "physical memory", "cgroup limit", ...
};

// The smallest of physical memory, the cgroup memory limit (v2 or v1) when
// one is set, and the address-space limit (ulimit -v) when one is set; with
// userLimit > 0 (the user's own cap) that too.
MemoryLimit AvailableMemory(long long userLimit);

// The run's checks after the input is read: the sampler's per-sequence
// tables index with int, so the longest sequence times (2K + 1) must stay
// below 2^31, and K itself must leave room for K + 1; then the estimate
// must fit the available memory. False with a one-line message.
bool CheckRunFits(const RunShape& shape, long long userLimit, std::string* message);

// The same checks while the input is read, on the figures read so far in
// `soFar` (which only grow): false with a one-line message when they already
// exceed the int indexing or the memory `available`. *inputCause tells
// whether the input is the cause (a run of these settings without input
// would fit): the message then names the letters, "more letters (N in S
// sequences) than a run with K = k fits in the memory this process may use
// (Y, source)" or "a sequence of more than N letters: ..."; otherwise it is
// the memory message of CheckRunFits, with the need given as a lower bound.
bool CheckInputSoFar(const RunShape& soFar, const MemoryLimit& available, std::string* message,
                     bool* inputCause);

}  // namespace limits
