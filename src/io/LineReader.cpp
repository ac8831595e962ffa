#include "io/LineReader.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace io {

namespace {

constexpr std::size_t kChunk = 1 << 16;

gzFile AsGz(void* handle) {
    return static_cast<gzFile>(handle);
}

}  // namespace

LineReader::LineReader() : buffer(kChunk) {}

LineReader::~LineReader() {
    Close();
}

void LineReader::Close() {
    if (plain) std::fclose(plain);
    if (gz) gzclose(AsGz(gz));
    plain = nullptr;
    gz = nullptr;
}

bool LineReader::Open(const std::string& path, std::string* why) {
    Close();
    pos = end = 0;
    atEnd = skipLineFeed = hadBreak = false;
    atStart = true;
    lineNo = 0;
    error.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = std::strerror(errno);
        return false;
    }
    unsigned char magic[2] = {0, 0};
    const std::size_t got = std::fread(magic, 1, 2, file);
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        std::fclose(file);
        errno = 0;
        gzFile handle = gzopen(path.c_str(), "rb");
        if (!handle) {
            *why = errno ? std::strerror(errno) : "cannot open the compressed file";
            return false;
        }
        gzbuffer(handle, 1 << 17);
        gz = handle;
        return true;
    }
    if (std::ferror(file)) {
        *why = std::strerror(errno);
        std::fclose(file);
        return false;
    }
    std::rewind(file);
    plain = file;
    return true;
}

// Fill: refills the buffer; false when nothing more can be read (end of
// input or an error, which sets `error`).
bool LineReader::Fill() {
    if (atEnd) return false;
    pos = 0;
    end = 0;
    if (gz) {
        const int n = gzread(AsGz(gz), buffer.data(), static_cast<unsigned>(buffer.size()));
        int code = Z_OK;
        const char* message = gzerror(AsGz(gz), &code);
        if (n < 0 || (code != Z_OK && code != Z_STREAM_END)) {
            error = std::string("corrupt or truncated compressed data (") +
                    (code == Z_ERRNO ? std::strerror(errno) : message) + ")";
            atEnd = true;
            return false;
        }
        end = static_cast<std::size_t>(n);
    } else if (plain) {
        end = std::fread(buffer.data(), 1, buffer.size(), plain);
        if (end == 0 && std::ferror(plain)) {
            error = std::strerror(errno);
            atEnd = true;
            return false;
        }
    }
    if (end == 0) {
        atEnd = true;
        return false;
    }
    return true;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    hadBreak = false;
    if (Failed()) return false;
    bool any = false;  // a line exists once a byte of it (or its break) is seen
    for (;;) {
        if (pos == end && !Fill()) break;
        if (skipLineFeed) {
            skipLineFeed = false;
            if (buffer[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        const char* data = buffer.data();
        std::size_t i = pos;
        while (i < end && data[i] != '\n' && data[i] != '\r') ++i;
        line.append(data + pos, i - pos);
        if (i - pos > 0) any = true;
        if (i < end) {
            skipLineFeed = data[i] == '\r';
            pos = i + 1;
            hadBreak = true;
            any = true;
            break;
        }
        pos = end;
    }
    if (Failed() || !any) return false;
    if (atStart) {
        atStart = false;
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    }
    ++lineNo;
    return true;
}

std::size_t FindControlByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return i;
    }
    return std::string::npos;
}

std::string ControlByteMessage(const std::string& text, std::size_t at) {
    char message[80];
    std::snprintf(message, sizeof message, "a control byte (0x%02X) at column %zu is not text",
                  static_cast<unsigned>(static_cast<unsigned char>(text[at])), at + 1);
    return message;
}

}  // namespace io
