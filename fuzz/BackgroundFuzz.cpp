// Fuzz target: the per-position background file reader (-b), against three
// sequences of 1, 50 and 1000 letters.

#include <cmath>
#include <cstdint>

#include "FuzzInput.h"
#include "io/BackgroundFile.h"

// Writes the fuzzer's bytes as a background file for three sequences of the lengths in kLengths.
// Each row the reader passes to the callback is checked. A refused read must carry a reason.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int kLengths[3] = {1, 50, 1000};
    io::ReadFault fault;
    const bool ok = io::ReadBackgroundFile(
        fuzzinput::AsFile(data, size), 3, kLengths,
        [](const io::BackgroundRow& row) {
            fuzzinput::Require(row.seq >= 0 && row.seq < 3, "sequence inside the input");
            // A row must name one of the three sequences and a position below that sequence's
            // length, so the third sequence allows positions 0 to 999.
            fuzzinput::Require(row.pos >= 0 && row.pos < kLengths[row.seq],
                               "position inside its sequence");
            for (const double p : row.probATCG) {
                // log gives minus infinity for 0 and NaN for a negative or NaN input, so this
                // rejects zero, negative, infinite and NaN probabilities.
                fuzzinput::Require(std::isfinite(std::log(p)),
                                   "every probability has a finite log");
            }
        },
        &fault);
    if (!ok) fuzzinput::Require(!fault.what.empty(), "a failure has a reason");
    return 0;
}
