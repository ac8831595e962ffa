// Reading FASTA files: names, letters, line endings, long lines and empty
// sequences. Files that end the process are run through the binary in
// app/BinaryTest.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using testsupport::DataPath;
using testsupport::ReadFile;
using testsupport::SamplerFixture;

namespace {

struct Sequences {
    std::vector<std::string> names;
    std::vector<std::string> seqs;
    int totalLength = 0;
};

// Reads the FASTA text through ReadInputSeq on the fixture's source, then copies each name and
// sequence out with its stored length. A failed read is reported through error.detail, and
// whatever was read is still returned.
Sequences Read(const std::string& fasta) {
    SamplerFixture f(fasta);
    SetupError error;
    EXPECT_TRUE(ReadInputSeq(f.settings, f.run.setup.source, &f.inputs, &error)) << error.detail;
    Sequences read;
    for (int k = 0; k < f->inputs.seqCount; ++k) {
        read.names.emplace_back(f->inputs.seqNames[k].CStr(), f->inputs.seqNames[k].GetLength());
        read.seqs.emplace_back(f->inputs.seqs[k].CStr(), f->inputs.seqs[k].GetLength());
    }
    read.totalLength = f->inputs.totalLength;
    return read;
}

// The expected total is the sum of the expected sequences, so totalLength must count every kept
// letter and count empty sequences as zero.
int Sum(const std::vector<std::string>& seqs) {
    int total = 0;
    for (const auto& s : seqs) total += static_cast<int>(s.size());
    return total;
}

}  // namespace

TEST(SequenceInput, SmallFiles) {
    struct Case {
        const char* what;
        std::string fasta;
        std::vector<std::string> names;
        std::vector<std::string> seqs;
    };
    // Some cases need a trace. After a lone carriage return the b sits on a sequence line, so the
    // letters read BAC. A digit or blank ends its line's letters, so 1234ACGT and NNNN are
    // dropped. A header with no final newline still keeps its last letter.
    const std::vector<Case> cases = {
        {"lower case, several lines per sequence",
         ">a\nacgt\n>b\nggcc\nAAtt\n>c\nnnac\n",
         {">a", ">b", ">c"},
         {"ACGT", "GGCCAATT", "NNAC"}},
        {"a header with words", ">seq1 some text\nACGT\n", {">seq1 some text"}, {"ACGT"}},
        {"digits end the line's letters", ">d\nACGT1234ACGT\nTT\n", {">d"}, {"ACGTTT"}},
        {"a blank ends the line's letters", ">b\nacgt NNNN\n", {">b"}, {"ACGT"}},
        {"lines that begin with a non-letter add nothing",
         ">x\n;note\n 12\n1AC\nGG\n",
         {">x"},
         {"GG"}},
        {"every letter of the alphabet is kept", ">z\nRYKMswbdhvNXZ\n", {">z"}, {"RYKMSWBDHVNXZ"}},
        {"CRLF line endings",
         ">s1\r\nAC\r\nGT\r\n>s2 two\r\nTT\r\n",
         {">s1", ">s2 two"},
         {"ACGT", "TT"}},
        {"no final newline after letters", ">a\nACGT", {">a"}, {"ACGT"}},
        {"no final newline after a header: the name keeps its last letter",
         ">a\nAC\n>last",
         {">a", ">last"},
         {"AC", ""}},
        {"a lone carriage return ends a line", ">a\rb\nAC\n", {">a"}, {"BAC"}},
        {"empty sequences are kept", ">a\n>b\nAC\n>c\n", {">a", ">b", ">c"}, {"", "AC", ""}},
        {"a sequence of lines that add nothing is empty",
         ">a\n123\n\n>b\nA\n",
         {">a", ">b"},
         {"", "A"}},
        {"blank lines between sequence lines",
         ">a\n\nAC\n\nGT\n>b\nG\n",
         {">a", ">b"},
         {"ACGT", "G"}},
        {"a bare >", ">\nAC\n", {">"}, {"AC"}},
        {"letters before the first header are dropped", "ACGT\nTT\n>a\nGG\n", {">a"}, {"GG"}},
    };
    for (const auto& c : cases) {
        const Sequences read = Read(c.fasta);
        EXPECT_EQ(read.names, c.names) << c.what;
        EXPECT_EQ(read.seqs, c.seqs) << c.what;
        EXPECT_EQ(read.totalLength, Sum(c.seqs)) << c.what;
    }
}

TEST(SequenceInput, LongLinesAreReadWhole) {
    std::string letters;
    // A single 25013-letter lower-case line, compared against a copy upper-cased by shifting each
    // letter from a to A.
    for (int i = 0; i < 25013; ++i) letters += "acgt"[(i * 7 + i / 3) % 4];
    std::string upper = letters;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    // A 12000-letter header checks that names are read whole as well as letters.
    const std::string longName = ">h " + std::string(12000, 'x');
    const std::string head = std::string(9999, 'A');  // one letter short of the old piece size

    const Sequences read =
        Read(">long\n" + letters + "\n" + longName + "\nAC\n>edge\n" + head + "C\n");
    ASSERT_EQ(read.seqs.size(), 3u);
    EXPECT_EQ(read.seqs[0], upper);
    EXPECT_EQ(read.names[1], longName);
    EXPECT_EQ(read.seqs[1], "AC");
    EXPECT_EQ(read.seqs[2], head + "C");
    // 35015 letters in all: the long line, AC, and the 10000-letter edge line ending in C.
    EXPECT_EQ(read.totalLength, 25013 + 2 + 10000);
}

// crp0.fa holds 18 sequences of 105 letters each, and each name keeps its leading > and the words
// after it.
TEST(SequenceInput, ClassicDataSet) {
    const Sequences read = Read(ReadFile(DataPath("crp0.fa")));
    ASSERT_EQ(read.seqs.size(), 18u);
    EXPECT_EQ(read.names[0], ">ce1cg 17 61");
    EXPECT_EQ(read.names[1], ">ara 17 55");
    for (const auto& s : read.seqs) EXPECT_EQ(s.size(), 105u);
    EXPECT_EQ(read.totalLength, 18 * 105);
    EXPECT_EQ(read.seqs[0].substr(0, 10), "TAATGTTTGT");
}
