// Writing files so that no reader ever finds part of a write: an append that
// fails is cut back to the file's earlier length, and a file that is written
// anew goes to a temporary name in the same folder, is synced and then
// renamed over the old one. Reasons are strerror texts.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace files {

// Where a file ended before a write: its length, or that it did not exist.
struct Mark {
    std::string path;
    bool existed = false;
    long long length = 0;  // bytes; 0 when it did not exist
};

// The mark of path as it is now; false with the reason when it cannot be
// examined (a missing file is a mark, not an error).
bool MarkOf(const std::string& path, Mark* mark, std::string* error);

// Puts a regular file back where the mark says: truncated to its length, or
// removed when it did not exist. Other files (devices, pipes) are left.
// An empty string, or the reason it could not be done.
std::string CutBack(const Mark& mark);

// One append to a file, in as many pieces as the caller likes. The file is
// opened for appending (created when missing); any failure cuts it back to
// its mark and makes every later piece a no-op, and so does an append
// abandoned without Finish.
class Appender {
  public:
    explicit Appender(const std::string& path);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    void Write(const char* data, std::size_t n);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Syncs and closes: an empty string, or the reason (the file then cut back).
    std::string Finish();
    // Where the file ended before this append (valid once it was opened).
    const Mark& mark() const { return mark_; }

  private:
    void Fail(int error);

    Mark mark_;
    int fd_ = -1;
    int error_ = 0;
};

// Appends text in one piece; an empty string, or the reason (nothing of the
// text is then left in the file).
std::string AppendWhole(const std::string& path, const std::string& text);

// Appends the whole of file `from` to file `to` as one append, cut back when
// it fails; *mark receives where `to` ended before. An empty string, or the
// reason.
std::string AppendFileWhole(const std::string& from, const std::string& to, Mark* mark);

// Replaces path as a whole with what write puts into the stream: written to
// path + ".tmp", synced, renamed over path. On failure path is unchanged, the
// temporary file removed, and the reason returned; else an empty string.
std::string ReplaceWhole(const std::string& path, const std::function<void(std::ostream&)>& write);

// The temporary name ReplaceWhole writes beside path.
std::string TemporaryName(const std::string& path);

}  // namespace files
