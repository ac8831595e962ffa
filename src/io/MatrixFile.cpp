/*
 * Parses motif matrix blocks line by line from a LineReader. A '>' line gives the width, and the
 * following rows are parsed, checked and smoothed in place before the block is appended. A fault
 * of the reader (a control byte, an over-long line, a read error) leaves both loops and is
 * reported with the reader's own line and text.
 */
#include "io/MatrixFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "io/LineReader.h"

namespace io {

namespace {

// Four non-negative finite numbers separated by tabs or blanks, nothing else.
bool ParseRow(const std::string& line, double* values) {
    // strtod skips leading blanks itself, so only the byte after each number needs a check:
    // "1,2,3,4" fails at the comma, "1 2 3" at the missing fourth number. !(v >= 0.0) also refuses
    // NaN.
    const char* p = line.c_str();
    for (int b = 0; b < 4; ++b) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p || !(v >= 0.0) || !std::isfinite(v)) return false;
        if (*end != '\0' && *end != '\t' && *end != ' ') return false;
        values[b] = v;
        p = end;
    }
    for (; *p; ++p) {
        if (*p != '\t' && *p != ' ') return false;
    }
    return true;
}

// The width after ">", like atoi but without overflow: 0 when absent,
// -1 when out of the int range.
long WidthValue(const std::string& line) {
    errno = 0;
    // strtol stops at the first non-digit, so ">12 name" gives 12 and ">" alone gives 0, which the
    // width check refuses.
    const long w = std::strtol(line.c_str() + 1, nullptr, 10);
    return errno == ERANGE ? -1 : w;
}

bool Fail(ReadFault* fault, long line, std::string what) {
    fault->line = line;
    fault->what = std::move(what);
    return false;
}

}  // namespace

bool ReadMatrixFile(const std::string& path, int maxBlocks, MatrixFileContent* out,
                    ReadFault* fault) {
    *out = MatrixFileContent();
    *fault = ReadFault();
    LineReader reader;
    std::string why;
    if (!reader.Open(path, &why)) return Fail(fault, 0, why);
    std::string line;
    auto next = [&]() { return reader.Next(line); };
    while (next()) {
        // Rows of blocks beyond maxBlocks begin with numbers, not '>', so they are skipped here as
        // well.
        if (line.empty() || line[0] != '>') continue;
        if (static_cast<int>(out->matrices.size()) >= maxBlocks) {
            ++out->ignored;
            continue;
        }
        const long opened = reader.LineNumber();
        const long w = WidthValue(line);
        if (w < 1 || w > 49) return Fail(fault, opened, "motif width must be between 1 and 49");
        std::vector<double> matrix(static_cast<std::size_t>(w) * 4);
        for (long j = 0; j < w; ++j) {
            if (!next()) {
                // A reader fault also ends the block; the check after the loops reports it instead
                // of a short block.
                if (reader.Failed()) break;
                return Fail(fault, reader.LineNumber(),
                            "the block ends after " + std::to_string(j) + " of " +
                                std::to_string(w) + " rows");
            }
            double* row = matrix.data() + 4 * j;
            if (!ParseRow(line, row)) {
                return Fail(fault, reader.LineNumber(),
                            "a row must hold four non-negative numbers (A C G T)");
            }
            const double S = row[0] + row[1] + row[2] + row[3];
            if (!(S > 0.0)) return Fail(fault, reader.LineNumber(), "the row sums to 0");
            for (int b = 0; b < 4; ++b) {
                // The four values add to (S + 0.01 S) / (1.01 S) = 1, and zeros become positive.
                // For the row 1 2 3 4, S = 10 and A gets 1.025 / 10.1 ≈ 0.1015.
                row[b] = (row[b] + 0.0025 * S) / (1.01 * S);
                // a sum too large or too small to smooth gives inf, 0 or NaN here
                if (!(row[b] > 0.0 && row[b] <= 1.0)) {
                    return Fail(fault, reader.LineNumber(), "the row's numbers are out of range");
                }
            }
        }
        if (reader.Failed()) break;
        out->matrices.push_back(std::move(matrix));
    }
    if (reader.Failed()) return Fail(fault, reader.FaultLine(), reader.FaultText());
    if (out->matrices.empty()) return Fail(fault, 0, "no matrix block (a line beginning with '>')");
    out->checksum = reader.Checksum();
    return true;
}

}  // namespace io
