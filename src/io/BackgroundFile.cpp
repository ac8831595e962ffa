/*
 * Reads the per-position background file line by line through LineReader. Each line's sequence
 * number, position and four probabilities are checked, and each good row is handed to the caller's
 * callback. The first bad line stops the read and is reported through ReadFault.
 */
#include "io/BackgroundFile.h"

#include <cmath>

#include "core/CString.h"
#include "core/Helpers.h"
#include "io/LineReader.h"

namespace io {

namespace {

// Records the line and reason in the fault and returns false, so callers can return its result
// directly.
bool Fail(ReadFault* fault, long line, std::string what) {
    fault->line = line;
    fault->what = std::move(what);
    return false;
}

}  // namespace

bool ReadBackgroundFile(const std::string& path, int seqCount, const int* seqLengths,
                        const std::function<void(const BackgroundRow&)>& take, ReadFault* fault,
                        std::uint64_t* checksum) {
    *fault = ReadFault();
    LineReader reader;
    std::string why;
    if (!reader.Open(path, &why)) return Fail(fault, 0, why);
    std::string text;
    while (reader.Next(text)) {
        const long lineNo = reader.LineNumber();
        // blank and short lines carry no position: 10 characters or fewer, a
        // line ending counted as one
        if (text.size() + (reader.HadLineBreak() ? 1 : 0) <= 10) continue;
        const CString line(text.c_str(), static_cast<int>(text.size()));
        if (CountFields(line) < 7) return Fail(fault, lineNo, "fewer than 7 tab-separated fields");
        double col[7];
        ReadData(line, 0, 7, col);
        // 1-based sequence number and position, rounded as written (x.9 counts as x + 1)
        const double seqField = col[0] + 0.1;
        // The negated range test makes a NaN field fail too. With seqCount 3, a field of 3 gives
        // 3.1, passes the < 4.0 test and becomes index 2, while 0.8 gives 0.9 and is refused;
        // positions use the same test against seqLengths.
        if (!(seqField >= 1.0 && seqField < seqCount + 1.0)) {
            return Fail(fault, lineNo, "sequence number outside the input sequences");
        }
        BackgroundRow row;
        row.seq = static_cast<int>(seqField) - 1;
        const double posField = col[6] + 0.1;
        if (!(posField >= 1.0 && posField < seqLengths[row.seq] + 1.0)) {
            return Fail(fault, lineNo, "position outside its sequence");
        }
        row.pos = static_cast<int>(posField) - 1;
        for (int c = 0; c < 4; ++c) {
            const double p = col[2 + c];
            if (!(p > 0.0) || !std::isfinite(p)) {
                return Fail(fault, lineNo, "a probability is not a positive number");
            }
            row.probATCG[c] = p;
        }
        take(row);
    }
    // A read error ends the loop just as end of input does, so it is checked only here, and the
    // checksum is set only on success.
    if (reader.Failed()) return Fail(fault, reader.FaultLine(), reader.FaultText());
    if (checksum) *checksum = reader.Checksum();
    return true;
}

}  // namespace io
