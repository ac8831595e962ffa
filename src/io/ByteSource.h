// The bytes of one input as they arrive, read front to back exactly once and
// never sought: a regular file, a FIFO, a pipe from process substitution
// (/dev/fd/N) or standard input ("-"), plain or gzip-compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace io {

// Whether the path is "-", the name of standard input.
bool IsStandardInput(const std::string& path);

// The name of an input for messages: the path, or "standard input" for "-".
std::string InputName(const std::string& path);

// 64-bit FNV-1a of bytes, continued from sum (start with kChecksumStart).
constexpr std::uint64_t kChecksumStart = 1469598103934665603ULL;
std::uint64_t ChecksumBytes(std::uint64_t sum, const void* data, std::size_t size);

// Reads an input and hands out its text in chunks. A file whose first two
// bytes are the gzip magic (0x1f 0x8b) is inflated, whatever its name; the
// magic is recognised in the bytes already read, so nothing is read twice.
// Several gzip members one after another (as `cat a.gz b.gz` makes) are one
// text; bytes after the last member that do not begin another member are an
// error, as are corrupt or truncated compressed data and any read error:
// never a shorter text. Every chunk but the last is full (kChunkBytes), so
// the chunks of a file do not depend on how a pipe delivers its bytes.
class ByteSource {
  public:
    static constexpr std::size_t kChunkBytes = 1 << 18;

    ByteSource();
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Opens the path ("-" for standard input, which is not closed at the end)
    // and reads its first bytes; false with the reason (strerror text) in
    // *error.
    bool Open(const std::string& path, std::string* error);
    // The next chunk of text (valid until the next call): false at the end
    // of the input, and on a fault, after which Failed() is true.
    bool Next(const char** data, std::size_t* size);
    bool Failed() const { return !error_.empty(); }
    // One line, without the file name: "Input/output error", "corrupt or
    // truncated compressed data (...)", ...
    const std::string& Error() const { return error_; }
    bool Compressed() const { return inflater_ != nullptr; }
    // Checksum (ChecksumBytes) of the bytes read from the file so far, as
    // they are in the file (compressed ones for a gzip file): once Next has
    // returned false without a fault, that of the whole file.
    std::uint64_t Checksum() const { return checksum_; }

  private:
    struct Inflater;
    void Close();
    bool Fail(std::string why);
    // Reads from the file until at least `want` bytes are buffered (moving
    // the unused ones to the front) or the file ends; false on a read error.
    bool Buffer(std::size_t want);
    bool NextInflated(const char** data, std::size_t* size);

    int fd_ = -1;
    bool ownFd_ = false;
    std::unique_ptr<unsigned char[]> raw_;  // kChunkBytes, not cleared: only read bytes are used
    std::size_t rawPos_ = 0;
    std::size_t rawEnd_ = 0;
    bool rawDone_ = false;  // the file has no more bytes
    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<char[]> text_;  // kChunkBytes of inflated text
    bool done_ = false;
    std::uint64_t checksum_ = kChecksumStart;
    std::string error_;
};

}  // namespace io
