// Fuzz target: the motif matrix file reader (-M).

#include <cmath>
#include <cstdint>

#include "FuzzInput.h"
#include "io/MatrixFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    io::MatrixFileContent content;
    io::ReadFault fault;
    // With 3 passed, a successful read must hold one to three blocks, each checked below.
    if (!io::ReadMatrixFile(fuzzinput::AsFile(data, size), 3, &content, &fault)) {
        fuzzinput::Require(!fault.what.empty(), "a failure has a reason");
        return 0;
    }
    fuzzinput::Require(!content.matrices.empty() && content.matrices.size() <= 3,
                       "one to three blocks");
    for (const auto& m : content.matrices) {
        // A block is a flat array with four entries per row, so sizes 4 to 196 in steps of four
        // mean widths 1 to 49.
        fuzzinput::Require(m.size() >= 4 && m.size() <= 4 * 49 && m.size() % 4 == 0,
                           "widths 1 to 49");
        for (std::size_t j = 0; j < m.size(); j += 4) {
            double sum = 0.0;
            for (int b = 0; b < 4; ++b) {
                fuzzinput::Require(m[j + b] > 0.0 && std::isfinite(std::log(m[j + b])),
                                   "every entry has a finite log");
                sum += m[j + b];
            }
            // Every entry must be positive with a finite log, and each row of four must sum to 1
            // within 1e-9. For example, 0.1 0.2 0.3 0.4 passes, while 0.25 0.25 0.25 0.3 fails.
            fuzzinput::Require(std::fabs(sum - 1.0) < 1e-9, "rows sum to 1");
        }
    }
    return 0;
}
