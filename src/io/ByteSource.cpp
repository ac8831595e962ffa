#include "io/ByteSource.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace io {

namespace {

constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;

}  // namespace

// The zlib stream of a gzip input; kept out of the header so that callers
// need no zlib header.
struct ByteSource::Inflater {
    z_stream stream{};
    bool memberEnded = false;  // the last member's trailer has been read
};

bool IsStandardInput(const std::string& path) {
    return path == "-";
}

std::string InputName(const std::string& path) {
    return IsStandardInput(path) ? "standard input" : path;
}

std::uint64_t ChecksumBytes(std::uint64_t sum, const void* data, std::size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        sum ^= bytes[i];
        sum *= 1099511628211ULL;
    }
    return sum;
}

ByteSource::ByteSource() = default;

ByteSource::~ByteSource() {
    Close();
}

void ByteSource::Close() {
    if (inflater_) inflateEnd(&inflater_->stream);
    inflater_.reset();
    if (fd_ >= 0 && ownFd_) ::close(fd_);
    fd_ = -1;
}

bool ByteSource::Fail(std::string why) {
    error_ = std::move(why);
    done_ = true;
    return false;
}

bool ByteSource::Open(const std::string& path, std::string* error) {
    Close();
    if (!raw_) raw_.reset(new unsigned char[kChunkBytes]);
    rawPos_ = rawEnd_ = 0;
    rawDone_ = done_ = false;
    checksum_ = kChecksumStart;
    error_.clear();
    if (IsStandardInput(path)) {
        fd_ = STDIN_FILENO;
        ownFd_ = false;
    } else {
        do {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            *error = std::strerror(errno);
            return false;
        }
        ownFd_ = true;
    }
    // Two bytes tell a gzip file; a pipe may deliver them in separate reads.
    if (!Buffer(2)) {
        *error = error_;
        return false;
    }
    if (rawEnd_ >= 2 && raw_[0] == kGzipMagic0 && raw_[1] == kGzipMagic1) {
        inflater_ = std::make_unique<Inflater>();
        // 16 + MAX_WBITS: a gzip header and trailer around each member
        if (inflateInit2(&inflater_->stream, 16 + MAX_WBITS) != Z_OK) {
            inflater_.reset();
            *error = "cannot start decompression (out of memory)";
            return false;
        }
        if (!text_) text_.reset(new char[kChunkBytes]);
    }
    return true;
}

bool ByteSource::Buffer(std::size_t want) {
    if (rawEnd_ - rawPos_ >= want || rawDone_) return true;
    if (rawPos_ > 0) {
        std::memmove(raw_.get(), raw_.get() + rawPos_, rawEnd_ - rawPos_);
        rawEnd_ -= rawPos_;
        rawPos_ = 0;
    }
    // Fill the whole buffer, so chunks do not depend on the sizes of reads.
    while (rawEnd_ < kChunkBytes) {
        const ssize_t got = ::read(fd_, raw_.get() + rawEnd_, kChunkBytes - rawEnd_);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Fail(std::strerror(errno));
        }
        if (got == 0) {
            rawDone_ = true;
            break;
        }
        checksum_ = ChecksumBytes(checksum_, raw_.get() + rawEnd_, static_cast<std::size_t>(got));
        rawEnd_ += static_cast<std::size_t>(got);
    }
    return true;
}

bool ByteSource::Next(const char** data, std::size_t* size) {
    if (done_) return false;
    if (inflater_) return NextInflated(data, size);
    if (rawPos_ == rawEnd_) {
        if (!Buffer(1)) return false;
        if (rawPos_ == rawEnd_) {
            done_ = true;
            return false;
        }
    }
    *data = reinterpret_cast<const char*>(raw_.get() + rawPos_);
    *size = rawEnd_ - rawPos_;
    rawPos_ = rawEnd_;
    return true;
}

// NextInflated: fills the text buffer from as many members as it takes.
bool ByteSource::NextInflated(const char** data, std::size_t* size) {
    z_stream& z = inflater_->stream;
    z.next_out = reinterpret_cast<Bytef*>(text_.get());
    z.avail_out = static_cast<uInt>(kChunkBytes);
    while (z.avail_out > 0) {
        if (inflater_->memberEnded) {
            // After a member: the end of the file, or the next member.
            if (!Buffer(2)) return false;
            if (rawPos_ == rawEnd_) {
                done_ = true;
                break;
            }
            if (rawEnd_ - rawPos_ < 2 || raw_[rawPos_] != kGzipMagic0 ||
                raw_[rawPos_ + 1] != kGzipMagic1) {
                return Fail(
                    "bytes after the end of the compressed data are not another gzip member");
            }
            inflateReset(&z);
            inflater_->memberEnded = false;
        }
        if (rawPos_ == rawEnd_) {
            if (!Buffer(1)) return false;
            if (rawPos_ == rawEnd_) {
                return Fail("corrupt or truncated compressed data (unexpected end of file)");
            }
        }
        z.next_in = raw_.get() + rawPos_;
        z.avail_in = static_cast<uInt>(rawEnd_ - rawPos_);
        const int code = inflate(&z, Z_NO_FLUSH);
        rawPos_ = rawEnd_ - z.avail_in;
        if (code == Z_STREAM_END) {
            inflater_->memberEnded = true;
        } else if (code == Z_BUF_ERROR) {
            // No progress without more input: the loop reads more, or the
            // file has ended inside the member.
            if (rawPos_ < rawEnd_)
                return Fail("corrupt or truncated compressed data (no progress)");
        } else if (code != Z_OK) {
            return Fail(std::string("corrupt or truncated compressed data (") +
                        (z.msg ? z.msg : zError(code)) + ")");
        }
    }
    const std::size_t produced = kChunkBytes - z.avail_out;
    if (produced == 0) {
        done_ = true;
        return false;
    }
    *data = text_.get();
    *size = produced;
    return true;
}

}  // namespace io
