// Text input as users have it: one line reader over any input (see
// ByteSource: a file, a FIFO, a pipe or standard input, plain or gzip), for
// every input file of the tool.
#pragma once

#include <cstdint>
#include <string>

#include "io/ByteSource.h"

namespace io {

// Longest line of the matrix (-M) and background (-b) files: far beyond what
// their numbers need, and well inside the int length of the string class.
constexpr std::size_t kMaxColumnLine = 1 << 20;

// A piece of one line: text without line-ending characters, inside one chunk
// of the input, checked to hold no control byte.
struct LinePiece {
    const char* data = nullptr;
    std::size_t size = 0;
    bool first = false;      // the line's first piece (it may be empty)
    bool last = false;       // the line ends after it (a line break or the input's end)
    bool lineBreak = false;  // last, and a line break ends the line
};

// Reads an input line by line. Every line ending is understood: LF, CR LF and
// a lone CR each end one line, and a final line without an ending counts too.
// A UTF-8 byte-order mark at the very start of the input is dropped. A
// control byte (see FindControlByte) anywhere on a line stops the reader
// with a fault naming the line and the column, before the line's text goes
// anywhere; so does a line longer than the limit a caller gives. Memory does
// not grow with the input: the reader holds one chunk.
class LineReader {
  public:
    // Opens the input; false with a one-line reason in *error (strerror
    // text) when it cannot be opened.
    bool Open(const std::string& path, std::string* error);
    // The next piece of the input's lines, in order. False at the end of the
    // input and on a fault, after which Failed() is true and Error() says why.
    bool NextPiece(LinePiece* piece);
    // The next whole line, without its line ending, of at most maxLength
    // characters (a longer line is a fault). False at the end of the input
    // and on a fault.
    bool Next(std::string& line, std::size_t maxLength = kMaxColumnLine);
    // 1-based number of the line of the last piece or line returned.
    long LineNumber() const { return lineNo_; }
    // Whether the line last returned by Next ended with a line break.
    bool HadLineBreak() const { return hadBreak_; }
    bool Failed() const { return !error_.empty(); }
    // The fault in one line, without the file name: "line 4: a control byte
    // (0x00) at column 5 is not text", or the input's own fault.
    const std::string& Error() const { return error_; }
    // 1-based line of the fault, 0 when it belongs to no line.
    long FaultLine() const { return faultLine_; }
    // The fault without its "line N: " prefix.
    const std::string& FaultText() const { return faultText_; }
    // Fails the reader with a fault on the current line (a caller's limit).
    bool FailLine(const std::string& what);
    bool Compressed() const { return source_.Compressed(); }
    // See ByteSource::Checksum.
    std::uint64_t Checksum() const { return source_.Checksum(); }

  private:
    bool Fill();
    bool Fail(long line, const std::string& what);

    ByteSource source_;
    const char* chunk_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool inLine_ = false;        // the current line has begun and not ended
    bool skipLineFeed_ = false;  // the last line ended with CR: a following LF belongs to it
    bool atStart_ = true;
    bool hadBreak_ = false;
    long lineNo_ = 0;
    std::size_t column_ = 0;  // characters of the current line before the next piece
    long faultLine_ = 0;
    std::string faultText_;
    std::string error_;
};

// Index of the first byte of text that is a control character (below 0x20
// except tab, or 0x7f: NUL, bell, escape, ...), or std::string::npos when
// there is none. Bytes from 0x80 up are taken as text (UTF-8 or Latin-1).
std::size_t FindControlByte(const std::string& text);

// "a control byte (0xHH) at column C is not text", the message for a byte at
// 0-based column `at` that FindControlByte rejects.
std::string ControlByteMessage(unsigned char byte, std::size_t at);
std::string ControlByteMessage(const std::string& text, std::size_t at);

}  // namespace io
