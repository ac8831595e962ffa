// Helpers shared by the fuzz targets: the fuzzer's bytes as a file that the
// readers open by name, and a check that stops the run loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzinput {

// Writes the bytes to one scratch file of this process (the same path on
// every call) and returns its path.
const std::string& AsFile(const std::uint8_t* data, std::size_t size);

// Stops the fuzzer with a finding when a reader's result breaks a rule.
inline void Require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        std::abort();
    }
}

}  // namespace fuzzinput
