// The matrix file (-M) and the background file (-b) read as users have them:
// any line ending, a byte-order mark, gzip; control bytes rejected with the
// line named. The messages through the binary are tested with the sampler.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/BackgroundFile.h"
#include "io/MatrixFile.h"
#include "support/TestSupport.h"

using testsupport::Gzip;
using testsupport::ScratchDir;

namespace {

// One case serves both readers. count is the matrices read for -M or the rows handed to the
// callback for -b. faultLine -1 means the file must read cleanly. why only has to begin the
// fault's text.
struct Case {
    const char* what;
    std::string bytes;
    int count;        // blocks or rows read when good
    long faultLine;   // -1 when the file is good
    std::string why;  // start of the fault's text
};

}  // namespace

// A lone CR ends a line like LF does: in "lone CR" the second ">1" header is seen, so two matrices
// come back.
TEST(MatrixFile, LineEndsMarksAndBytes) {
    const std::string nul("\0", 1);
    const std::vector<Case> cases = {
        {"LF", ">2\n1 1 1 1\n2\t0\t0\t0\n", 1, -1, ""},
        {"CR LF", ">2\r\n1 1 1 1\r\n2\t0\t0\t0\r\n", 1, -1, ""},
        {"lone CR", ">2\r1 1 1 1\r2\t0\t0\t0\r>1\r1 1 1 1", 2, -1, ""},
        {"byte-order mark", "\xEF\xBB\xBF>1\n1 1 1 1\n", 1, -1, ""},
        {"gzip", Gzip(">1\r\n1 1 1 1\r\n"), 1, -1, ""},
        {"NUL in a row", ">1\n1 1" + nul + " 1 1\n", 0, 2, "a control byte (0x00) at column 4"},
        {"NUL in a comment", "#" + nul + "\n>1\n1 1 1 1\n", 0, 1, "a control byte (0x00)"},
        {"huge width", ">99999999999999999999\n", 0, 1, "motif width must be between 1 and 49"},
        {"row too large to smooth", ">1\n1e308 1e308 0 0\n", 0, 2, "the row's numbers are out"},
        {"row too small to smooth", ">1\n1e-323 0 0 0\n", 0, 2, "the row's numbers are out"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        io::MatrixFileContent content;
        io::ReadFault fault;
        const bool ok = io::ReadMatrixFile(dir.Write("m.txt", c.bytes), 3, &content, &fault);
        // Good files: each cell of each matrix must lie strictly between 0 and 1. Rows such as "2
        // 0 0 0" therefore must not leave a zero cell.
        if (c.faultLine < 0) {
            ASSERT_TRUE(ok) << c.what << ": " << fault.what;
            EXPECT_EQ(static_cast<int>(content.matrices.size()), c.count) << c.what;
            for (const auto& m : content.matrices) {
                for (double v : m) EXPECT_TRUE(v > 0.0 && v < 1.0) << c.what;
            }
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(fault.line, c.faultLine) << c.what;
            // rfind(c.why, 0) can only match at position 0. So the test is that fault.what starts
            // with c.why, and anything after that text is free.
            EXPECT_EQ(fault.what.rfind(c.why, 0), 0u) << c.what << ": " << fault.what;
        }
    }
}

// Both good rows share column 3 (0.2), which the callback reads back as probATCG[1]. The first and
// last columns are one-based and arrive zero-based. Row "1 … 1" gives seq 0, pos 0, and row "2 …
// 4" gives seq 1, pos 3.
TEST(BackgroundFile, LineEndsMarksAndBytes) {
    const std::string row1 = "1\t0\t0.3\t0.2\t0.25\t0.25\t1";
    const std::string row2 = "2\t0\t0.3\t0.2\t0.25\t0.25\t4";
    const std::string nul("\0", 1);
    const std::vector<Case> cases = {
        {"LF", row1 + "\n" + row2 + "\n", 2, -1, ""},
        {"CR LF", row1 + "\r\n" + row2 + "\r\n", 2, -1, ""},
        {"lone CR", row1 + "\r" + row2, 2, -1, ""},
        {"byte-order mark", "\xEF\xBB\xBF" + row1 + "\n", 1, -1, ""},
        {"gzip", Gzip(row1 + "\r\n\r\n" + row2 + "\n"), 2, -1, ""},
        {"short lines skipped", "\n123456789\n" + row1 + "\n", 1, -1, ""},
        {"ten characters at the end without a line ending", row1 + "\n1234567890", 1, -1, ""},
        {"NUL", row1 + "\n" + row2 + nul + "\n", 0, 2, "a control byte (0x00)"},
        {"position past its sequence", "2\t0\t0.3\t0.2\t0.25\t0.25\t5\n", 0, 1,
         "position outside its sequence"},
        {"huge sequence number", "1e300\t0\t0.3\t0.2\t0.25\t0.25\t1\n", 0, 1,
         "sequence number outside"},
        {"huge position", "1\t0\t0.3\t0.2\t0.25\t0.25\t-1e300\n", 0, 1, "position outside"},
    };
    // Sequence 2 has length 4. Position 4 is its last base and is accepted, while position 5 is
    // "outside its sequence".
    const int lengths[2] = {3, 4};
    for (const auto& c : cases) {
        ScratchDir dir;
        io::ReadFault fault;
        int rows = 0;
        // Lines too short to be a row are skipped, not faulted. A nine-character line and a final
        // unterminated ten-character line both leave the count at 1.
        const bool ok = io::ReadBackgroundFile(
            dir.Write("bg.txt", c.bytes), 2, lengths,
            [&](const io::BackgroundRow& row) {
                ++rows;
                EXPECT_EQ(row.pos, row.seq == 0 ? 0 : 3) << c.what;
                EXPECT_EQ(row.probATCG[1], 0.2) << c.what;
            },
            &fault);
        if (c.faultLine < 0) {
            ASSERT_TRUE(ok) << c.what << ": " << fault.what;
            EXPECT_EQ(rows, c.count) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(fault.line, c.faultLine) << c.what;
            EXPECT_EQ(fault.what.rfind(c.why, 0), 0u) << c.what << ": " << fault.what;
        }
    }
}
