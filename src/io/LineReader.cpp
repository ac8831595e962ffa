/*
 * Splits the chunks of a ByteSource into line pieces without copying their text. NextPiece scans
 * the current chunk up to the next CR or LF, refusing control bytes as it goes. It carries the
 * line state (inside a line, a pending LF after CR, line number, column) across chunk boundaries.
 * Next builds whole lines from pieces, and a fault is recorded through Fail, after which NextPiece
 * returns false.
 */
#include "io/LineReader.h"

#include <cstdio>
#include <cstring>

namespace io {

namespace {

// 1 for the bytes FindControlByte rejects.
struct ControlTable {
    unsigned char bad[256] = {};
    constexpr ControlTable() {
        for (int c = 0; c < 0x20; ++c) bad[c] = c != '\t';
        bad[0x7f] = 1;
    }
};
constexpr ControlTable kControl;

}  // namespace

// Resets every field, so the same reader can open another input after a fault or a finished one.
bool LineReader::Open(const std::string& path, std::string* error) {
    chunk_ = nullptr;
    pos_ = end_ = 0;
    inLine_ = skipLineFeed_ = hadBreak_ = false;
    atStart_ = true;
    lineNo_ = 0;
    column_ = 0;
    faultLine_ = 0;
    faultText_.clear();
    error_.clear();
    return source_.Open(path, error);
}

bool LineReader::Fail(long line, const std::string& what) {
    faultLine_ = line;
    faultText_ = what;
    error_ = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return false;
}

bool LineReader::FailLine(const std::string& what) {
    return Fail(lineNo_, what);
}

// Fill: the next chunk of the input; false at its end or on a fault.
bool LineReader::Fill() {
    std::size_t size = 0;
    if (!source_.Next(&chunk_, &size)) {
        if (source_.Failed()) Fail(0, source_.Error());
        pos_ = end_ = 0;
        return false;
    }
    pos_ = 0;
    end_ = size;
    if (atStart_) {
        atStart_ = false;
        // Every chunk but the last is full, so a mark is whole in the first.
        if (end_ >= 3 && std::memcmp(chunk_, "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
    }
    return true;
}

bool LineReader::NextPiece(LinePiece* piece) {
    if (Failed()) return false;
    for (;;) {
        // A line left open by a piece that reached the input's end gets one more, empty piece,
        // marked last without a line break, so callers still see that line end.
        if (pos_ == end_ && !Fill()) {
            if (Failed() || !inLine_) return false;
            // The input ends inside a line that has no line ending.
            inLine_ = false;
            *piece = LinePiece{chunk_ + pos_, 0, false, true, false};
            return true;
        }
        // The LF of a CR LF pair may be the first byte of the next chunk; skipping it here keeps
        // the pair one ending, while after a lone CR the byte starts a new line. The continue
        // refills when that LF was the chunk's last byte.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (chunk_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        const bool first = !inLine_;
        if (first) {
            ++lineNo_;
            column_ = 0;
        }
        const unsigned char* text = reinterpret_cast<const unsigned char*>(chunk_);
        std::size_t i = pos_;
        while (i < end_ && text[i] != '\n' && text[i] != '\r') {
            // The reported column is the line's characters before this piece plus the offset
            // within it. Fail then makes every later call return false.
            if (kControl.bad[text[i]]) {
                inLine_ = true;
                return Fail(lineNo_, ControlByteMessage(text[i], column_ + (i - pos_)));
            }
            ++i;
        }
        *piece = LinePiece{chunk_ + pos_, i - pos_, first, i < end_, i < end_};
        column_ += i - pos_;
        // A piece that reaches the chunk's end leaves the line open, so the next piece, from the
        // next chunk, has first false.
        if (i < end_) {
            skipLineFeed_ = text[i] == '\r';
            inLine_ = false;
            pos_ = i + 1;
        } else {
            inLine_ = true;
            pos_ = end_;
        }
        return true;
    }
}

bool LineReader::Next(std::string& line, std::size_t maxLength) {
    line.clear();
    hadBreak_ = false;
    LinePiece piece;
    while (NextPiece(&piece)) {
        // line.size() never exceeds maxLength here, so the subtraction cannot wrap.
        if (piece.size > maxLength - line.size()) {
            return FailLine("the line is longer than " + std::to_string(maxLength) + " characters");
        }
        line.append(piece.data, piece.size);
        if (piece.last) {
            hadBreak_ = piece.lineBreak;
            return true;
        }
    }
    return false;
}

std::size_t FindControlByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kControl.bad[static_cast<unsigned char>(text[i])]) return i;
    }
    return std::string::npos;
}

std::string ControlByteMessage(unsigned char byte, std::size_t at) {
    char message[80];
    std::snprintf(message, sizeof message, "a control byte (0x%02X) at column %zu is not text",
                  static_cast<unsigned>(byte), at + 1);
    return message;
}

std::string ControlByteMessage(const std::string& text, std::size_t at) {
    return ControlByteMessage(static_cast<unsigned char>(text[at]), at);
}

}  // namespace io
