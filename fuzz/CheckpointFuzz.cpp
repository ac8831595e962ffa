// Fuzz target: the checkpoint reader (--resume) on any bytes. A checkpoint
// ends in a checksum of its other bytes, which random bytes hardly ever
// match; so when the first byte is odd the rest is taken as the body and
// its checksum (64-bit FNV-1a, as the tool writes it) is appended, which
// lets the fuzzer reach every field behind it. The reader either refuses
// with a one-line reason or gives a record whose sizes agree.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "app/Checkpoint.h"

namespace {

std::string WithChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ULL;
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string bytes = (data[0] & 1)
                                  ? WithChecksum(data + 1, size - 1)
                                  : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckpointData d;
    std::string error;
    const std::string& path =
        fuzzinput::AsFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!LoadCheckpoint(path, &d, &error)) {
        fuzzinput::Require(!error.empty() && error.find('\n') == std::string::npos,
                           "a failure has a one-line reason");
        return 0;
    }
    fuzzinput::Require(d.formatVersion == kCheckpointFormat, "the version read is this build's");
    fuzzinput::Require(d.inputs.size() <= 16 && d.outputs.size() <= 16, "few files");
    if (!d.hasState) return 0;
    const std::size_t K = static_cast<std::size_t>(d.motifCount);
    const std::size_t S = static_cast<std::size_t>(d.seqCount);
    fuzzinput::Require(d.motifCount >= 1 && d.seqCount >= 0, "sizes are not negative");
    fuzzinput::Require(d.countMat.size() == K && d.motifProb.size() == K, "a matrix per motif");
    fuzzinput::Require(d.curSites.size() == K && d.bestSites.size() == K, "site lists per motif");
    for (std::size_t k = 0; k < K; ++k) {
        fuzzinput::Require(d.curSites[k].size() == S && d.bestSites[k].size() == S,
                           "a site list per sequence");
    }
    fuzzinput::Require(
        d.moduleStarts.size() == S && d.siteTally.size() == S && d.moduleTally.size() == S,
        "a row per sequence");
    return 0;
}
