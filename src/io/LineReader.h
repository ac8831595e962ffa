// Text input as users have it: one line reader over a plain or a
// gzip-compressed file, for every input file of the tool.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace io {

// Reads a file line by line. A file that begins with the gzip magic bytes
// (0x1f 0x8b) is decompressed through zlib, whatever its name; any other file
// is read as it is. Every line ending is understood: LF, CR LF and a lone CR
// each end one line, and a final line without an ending counts too. A UTF-8
// byte-order mark at the very start of the file is dropped. Lines may be of
// any length.
class LineReader {
  public:
    LineReader();
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens the file; false with a one-line reason in *error (strerror text)
    // when it cannot be opened.
    bool Open(const std::string& path, std::string* error);
    // The next line, without its line ending. False at the end of the input
    // and on a read error or a corrupt or truncated compressed file, after
    // which Failed() is true and Error() says why.
    bool Next(std::string& line);
    // 1-based number of the line last returned by Next.
    long LineNumber() const { return lineNo; }
    // Whether the line last returned ended with a line break.
    bool HadLineBreak() const { return hadBreak; }
    bool Failed() const { return !error.empty(); }
    const std::string& Error() const { return error; }
    bool Compressed() const { return gz != nullptr; }

  private:
    bool Fill();
    void Close();

    std::FILE* plain = nullptr;
    void* gz = nullptr;  // gzFile, kept opaque so that callers need no zlib header
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    bool skipLineFeed = false;  // the last line ended with CR: a following LF belongs to it
    bool atStart = true;
    bool hadBreak = false;
    long lineNo = 0;
    std::string error;
};

// Index of the first byte of text that is a control character (below 0x20
// except tab, or 0x7f: NUL, bell, escape, ...), or std::string::npos when
// there is none. Bytes from 0x80 up are taken as text (UTF-8 or Latin-1).
std::size_t FindControlByte(const std::string& text);

// "a control byte (0xHH) at column C is not text", the message for a line
// that FindControlByte rejects.
std::string ControlByteMessage(const std::string& text, std::size_t at);

}  // namespace io
