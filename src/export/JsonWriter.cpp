/*
 * Writes JSON text to a stream one value at a time, keeping a stack of levels for the open
 * containers. Every Begin and value call goes through Item, which writes the comma, the line break
 * and indent and, inside an object, the quoted key. Close pops a level and writes its bracket.
 * Objects always put members on lines of their own, while an array stays on one line until a
 * container enters it. JsonQuote keeps well-formed UTF-8 sequences as they are and escapes every
 * other high byte on its own.
 */
#include "export/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    // Only the second byte has narrower limits; every later continuation byte must lie in 80..BF.
    unsigned int low = 0x80, high = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // An E0 lead followed by 80..9F would be an overlong three-byte form of a code point below
        // 0x800.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // An F0 lead below 90 is overlong, and an F4 lead above 8F would go past U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        // 80..C1 (continuation bytes and overlong two-byte leads) and F5..FF never start a
        // sequence.
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid and is never read past the end.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        const unsigned int lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (d < lo || d > hi) return 0;
    }
    return n;
}

}  // namespace

std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    char code[8];
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(text, i);
            if (n > 0) {
                out.append(text, i, n);
                i += n;
                continue;
            }
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        // DEL (7F) and the invalid high bytes are escaped as well as the control bytes.
        if (c < 0x20 || c >= 0x7f) {
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void JsonWriter::Item(const char* key, bool container) {
    if (!levels.empty()) {
        Level& level = levels.back();
        if (!level.empty) out << ',';
        if (level.multiline || container) {
            // Indent is two spaces per open level. Once a container enters an array, the rest of
            // that array goes on lines of its own.
            out << '\n' << std::string(2 * levels.size(), ' ');
            level.multiline = true;
        } else if (!level.empty) {
            out << ' ';
        }
        level.empty = false;
        // A null key inside an object is written as the empty key "".
        if (level.object) out << JsonQuote(key ? key : "") << ": ";
    }
}

void JsonWriter::Close(char bracket) {
    const Level level = levels.back();
    levels.pop_back();
    // The level was popped first, so the bracket gets the indent of the enclosing level.
    if (level.multiline) out << '\n' << std::string(2 * levels.size(), ' ');
    out << bracket;
    // The outermost value ends with a newline.
    if (levels.empty()) out << '\n';
}

void JsonWriter::BeginObject(const char* key) {
    Item(key, true);
    out << '{';
    // Fields are object, empty, multiline: an object starts empty and always multiline.
    levels.push_back(Level{true, true, true});
}

void JsonWriter::EndObject() {
    Close('}');
}

void JsonWriter::BeginArray(const char* key) {
    Item(key, true);
    out << '[';
    levels.push_back(Level{false, true, false});
}

void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::String(const char* key, const std::string& value) {
    Item(key, false);
    out << JsonQuote(value);
}

void JsonWriter::Bool(const char* key, bool value) {
    Item(key, false);
    out << (value ? "true" : "false");
}

void JsonWriter::Integer(const char* key, long long value) {
    Item(key, false);
    out << value;
}

void JsonWriter::Number(const char* key, double value, const char* format) {
    Item(key, false);
    if (!std::isfinite(value)) {
        out << "null";
        return;
    }
    char text[64];
    if (format) {
        std::snprintf(text, sizeof text, format, value);
    } else {
        // Tries 15, 16, then 17 digits, and the loop stops at 17 in any case. For example, 0.1
        // prints as 0.1 at 15 digits because it reads back equal.
        for (int digits = 15; digits <= 17; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, value);
            if (std::strtod(text, nullptr) == value) break;
        }
    }
    out << text;
}

void JsonWriter::Null(const char* key) {
    Item(key, false);
    out << "null";
}
