// Reading FASTA files as users have them: every line-end convention, a
// byte-order mark, control and high bytes, long lines, gzip-compressed files
// (whole, truncated, corrupt, several members, bytes after the last), and the
// same bytes through a pipe read exactly as from a file. The binary's
// handling of the same files is in InputFilesBinaryTest.cpp.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/Checkpoint.h"
#include "io/FastaFile.h"
#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::Gzip;
using testsupport::ReadFile;
using testsupport::ScratchDir;

namespace {

// names keep the leading '>'. An empty error means the read must succeed, and names and seqs are
// compared exactly.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;  // expected names; empty when an error is expected
    std::vector<std::string> seqs;
    std::string error;  // expected start of the error message
};

// Each case gets a fresh scratch file named "input", with no extension, so gzip can only be told
// by its bytes.
void Check(const Case& c) {
    ScratchDir dir;
    const std::string path = dir.Write("input", c.bytes);
    io::FastaRecords read;
    std::string error;
    const bool ok = io::ReadFastaFile(path, &read, &error);
    if (c.error.empty()) {
        ASSERT_TRUE(ok) << c.what << ": " << error;
        EXPECT_EQ(read.names, c.names) << c.what;
        EXPECT_EQ(read.seqs, c.seqs) << c.what;
        // totalLength must equal the sum of the expected sequence lengths. It is summed as long
        // long, the same as the reader's count.
        long long total = 0;
        for (const auto& s : c.seqs) total += static_cast<long long>(s.size());
        EXPECT_EQ(read.totalLength, total) << c.what;
    } else {
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
        // The error must be a single line because the binary prints it after "Tessalune: path: "
        // as one line of standard error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    }
}

}  // namespace

// The long header and long line exceed any small buffer but stay under kMaxHeaderChars. Both must
// come back whole.
TEST(FastaFile, LineEndsMarksAndBytes) {
    const std::string longName = ">" + std::string(200000, 'h');
    const std::string longLine(300000, 'G');
    const std::string nul("\0", 1);
    // Some cases show sequence-letter rules. A high byte drops the rest of its line
    // ("AC\xC3\xA9GT" keeps "AC"), and a later byte-order mark drops its line. Two gzip members
    // join into one stream, so "AC" then "GT" gives "ACGT".
    const std::vector<Case> cases = {
        {"LF", ">a x\nAC\nGT\n>b\nTT\n", {">a x", ">b"}, {"ACGT", "TT"}, ""},
        {"CR LF", ">a x\r\nAC\r\nGT\r\n>b\r\nTT\r\n", {">a x", ">b"}, {"ACGT", "TT"}, ""},
        {"lone CR (old Mac)", ">a x\rAC\rGT\r>b\rTT\r", {">a x", ">b"}, {"ACGT", "TT"}, ""},
        {"mixed endings", ">a x\r\nAC\rGT\n>b\rTT", {">a x", ">b"}, {"ACGT", "TT"}, ""},
        {"CR CR LF is one empty line more", ">a\r\r\nAC\n", {">a"}, {"AC"}, ""},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF>a\nAC\n", {">a"}, {"AC"}, ""},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF>a\r\nAC\r\n", {">a"}, {"AC"}, ""},
        {"a mark later in the file is text", ">a\n\xEF\xBB\xBF\x41\n", {">a"}, {""}, ""},
        {"UTF-8 and Latin-1 in a header",
         ">g\xC3\xA8ne \xE9\nAC\n",
         {">g\xC3\xA8ne \xE9"},
         {"AC"},
         ""},
        {"a high byte ends a line's letters", ">a\nAC\xC3\xA9GT\nTT\n", {">a"}, {"ACTT"}, ""},
        {"tab in a header", ">a\tb\nAC\n", {">a\tb"}, {"AC"}, ""},
        {"no final line ending", ">a\nAC\n>b\nGT", {">a", ">b"}, {"AC", "GT"}, ""},
        {"over-long header", longName + "\nAC\n", {longName}, {"AC"}, ""},
        {"over-long sequence line", ">a\n" + longLine + "\n", {">a"}, {longLine}, ""},
        {"NUL in a sequence line",
         ">a\nAC" + nul + "GT\n",
         {},
         {},
         "line 2: a control byte (0x00) at column 3"},
        {"NUL in a header", ">a" + nul + "b\nAC\n", {}, {}, "line 1: a control byte (0x00)"},
        {"NUL after CR LF lines", ">a\r\nAC\r\n" + nul + "\r\n", {}, {}, "line 3:"},
        {"escape byte", ">a\nAC\x1b[0mGT\n", {}, {}, "line 2: a control byte (0x1B)"},
        {"DEL byte", ">a\x7f\nAC\n", {}, {}, "line 1: a control byte (0x7F)"},
        {"form feed", ">a\n\x0c\n", {}, {}, "line 2: a control byte (0x0C)"},
        {"binary junk",
         std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             nul + nul,
         {},
         {},
         "line 1: a control byte"},
        {"empty file", "", {}, {}, "no header line"},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}, {}, "no header line"},
        {"only line ends", "\r\n\r\n\n\r", {}, {}, "no header line"},
        {"gzip", Gzip(">a x\r\nAC\rGT\n>b\nTT"), {">a x", ">b"}, {"ACGT", "TT"}, ""},
        {"gzip with a byte-order mark", Gzip("\xEF\xBB\xBF>a\nAC\n"), {">a"}, {"AC"}, ""},
        {"two gzip members",
         Gzip(">a\nAC\n") + Gzip("GT\n>b\nT\n"),
         {">a", ">b"},
         {"ACGT", "T"},
         ""},
        {"gzip of an empty file", Gzip(""), {}, {}, "no header line"},
        {"gzip with NUL", Gzip(">a\nA" + nul + "\n"), {}, {}, "line 2: a control byte (0x00)"},
        {"gzip magic bytes only", "\x1f\x8b", {}, {}, "corrupt or truncated compressed data"},
        {"truncated gzip",
         ReadFile(DataPath("input/truncated.fa.gz")),
         {},
         {},
         "corrupt or truncated compressed data"},
        {"corrupt gzip",
         ReadFile(DataPath("input/corrupt.fa.gz")),
         {},
         {},
         "corrupt or truncated compressed data"},
        {"gzip with a wrong checksum",
         ReadFile(DataPath("input/badcrc.fa.gz")),
         {},
         {},
         "corrupt or truncated compressed data"},
        {"bytes after the last gzip member",
         Gzip(">a\nAC\n") + "\n",
         {},
         {},
         "bytes after the end of the compressed data are not another gzip member"},
        {"an empty gzip member between two",
         Gzip(">a\nA") + Gzip("") + Gzip("C\n"),
         {">a"},
         {"AC"},
         ""},
        {"a header at the bound",
         ">" + std::string(io::kMaxHeaderChars - 1, 'h') + "\nAC",
         {">" + std::string(io::kMaxHeaderChars - 1, 'h')},
         {"AC"},
         ""},
        {"a header over the bound",
         "\n>" + std::string(io::kMaxHeaderChars, 'h') + "\nAC",
         {},
         {},
         "line 2: a header longer than 1048576 characters"},
    };
    for (const auto& c : cases) Check(c);
}

TEST(FastaFile, GzipReadsLikeThePlainFile) {
    io::FastaRecords plain;
    io::FastaRecords packed;
    std::string error;
    ASSERT_TRUE(io::ReadFastaFile(DataPath("crp0.fa"), &plain, &error)) << error;
    ASSERT_TRUE(io::ReadFastaFile(DataPath("input/crp0.fa.gz"), &packed, &error)) << error;
    EXPECT_EQ(packed.names, plain.names);
    EXPECT_EQ(packed.seqs, plain.seqs);
    EXPECT_EQ(packed.totalLength, plain.totalLength);
}

// The error is the bare system text with no path. A missing file and a directory both fail here,
// not later while reading.
TEST(FastaFile, FilesThatCannotBeRead) {
    ScratchDir dir;
    io::FastaRecords read;
    std::string error;
    EXPECT_FALSE(io::ReadFastaFile(dir.File("missing.fa"), &read, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(io::ReadFastaFile(dir.path(), &read, &error));
    EXPECT_EQ(error, "Is a directory");
}

namespace {

// The bytes through a pipe, written by a thread in pieces of 1, 2, 3, ...
// bytes (so the gzip magic and a byte-order mark arrive split), read by name
// as process substitution gives it (/dev/fd/N).
bool ReadThroughPipe(const std::string& bytes, io::FastaRecords* records, std::string* error) {
    int fds[2];
    // If the pipe cannot be made, false comes back and error stays untouched.
    if (pipe(fds) != 0) return false;
    // Pieces grow by one byte each time: 1, 2, 3, and so on. For example, 10 bytes arrive as
    // 1+2+3+4, and the last piece is cut to what is left.
    std::thread writer([&] {
        std::size_t at = 0;
        for (std::size_t piece = 1; at < bytes.size(); ++piece) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            if (write(fds[1], bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
            at += n;
        }
        // Closing the write end is what gives the reader end of file. Without it, ReadFastaFile
        // would wait forever.
        close(fds[1]);
    });
    // "/dev/fd/N" opens the pipe's read end by name, as process substitution hands it to the
    // binary.
    const bool ok = io::ReadFastaFile("/dev/fd/" + std::to_string(fds[0]), records, error);
    // A reader that stopped early leaves bytes unread: drain them for the writer.
    char sink[4096];
    while (::read(fds[0], sink, sizeof sink) > 0) {
    }
    // The drain must come before join. A writer stuck on a full pipe would otherwise never finish,
    // and join would wait on it.
    writer.join();
    close(fds[0]);
    return ok;
}

}  // namespace

// Pipe and file must agree on success, on the exact error text and on names and sequences. This
// holds for good and failing inputs alike.
TEST(FastaFile, APipeReadsLikeTheFile) {
    const std::string plain = ReadFile(DataPath("crp0.fa"));
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"plain", plain},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF>a x\r\nAC\r\ngt\r\n>b\r\nTT"},
        {"gzip", ReadFile(DataPath("input/crp0.fa.gz"))},
        {"two gzip members", Gzip(plain.substr(0, 1000)) + Gzip(plain.substr(1000))},
        {"bytes after a gzip member", Gzip(plain) + "junk"},
        {"truncated gzip", ReadFile(DataPath("input/truncated.fa.gz"))},
        {"NUL in a sequence", ReadFile(DataPath("input/nul_in_sequence.fa"))},
    };
    for (const auto& [what, bytes] : inputs) {
        ScratchDir dir;
        const std::string path = dir.Write("input", bytes);
        io::FastaRecords fromFile, fromPipe;
        std::string fileError, pipeError;
        const bool fileOk = io::ReadFastaFile(path, &fromFile, &fileError);
        const bool pipeOk = ReadThroughPipe(bytes, &fromPipe, &pipeError);
        EXPECT_EQ(pipeOk, fileOk) << what;
        EXPECT_EQ(pipeError, fileError) << what;
        EXPECT_EQ(fromPipe.names, fromFile.names) << what;
        EXPECT_EQ(fromPipe.seqs, fromFile.seqs) << what;
        // Failed reads carry no checksum to compare. In this list those are the trailing junk, the
        // truncated gzip and the NUL.
        if (!fileOk) continue;
        // The checksum of the bytes read is that of the file, as a checkpoint keeps it.
        std::uint64_t sum = 0;
        // For the gzip inputs this is the stored compressed file's checksum. The reader's checksum
        // therefore has to match what FileChecksum gives for the file as stored.
        ASSERT_TRUE(FileChecksum(path, &sum));
        EXPECT_EQ(fromFile.checksum, sum) << what;
        EXPECT_EQ(fromPipe.checksum, sum) << what;
    }
}
