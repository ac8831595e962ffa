// Running the real binary in a child process set up by the test: extra
// environment variables and a file size limit (RLIMIT_FSIZE, with SIGXFSZ
// ignored, so a write past it fails with EFBIG instead of ending the
// process), set in the child before exec. No root needed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace testsupport {

struct ChildSettings {
    std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
    long long fileSizeLimit = 0;                                   // bytes; 0 = none
};

// Runs the Tessalune binary with args in directory cwd. The status is the
// exit status, or 128 + the signal that ended the process.
RunResult RunToolWith(const std::vector<std::string>& args, const std::string& cwd,
                      const ChildSettings& settings);

}  // namespace testsupport
