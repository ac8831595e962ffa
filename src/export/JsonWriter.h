// A small streaming JSON writer: objects and arrays opened and closed in
// order, members added one call each. Always valid JSON: strings are
// escaped, and a number that is not finite is written as null.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class JsonWriter {
  public:
    explicit JsonWriter(std::ostream& out) : out(out) {}

    // Containers: the key names the member inside an object; nullptr inside
    // an array or for the outermost value.
    void BeginObject(const char* key = nullptr);
    void EndObject();
    void BeginArray(const char* key = nullptr);
    void EndArray();

    // Members (key given) or array elements (key nullptr).
    void String(const char* key, const std::string& value);
    void Bool(const char* key, bool value);
    void Integer(const char* key, long long value);
    // A number written with printf's format (default: the fewest of 15 to 17
    // significant digits that read back as the same double); null when not
    // finite.
    void Number(const char* key, double value, const char* format = nullptr);
    void Null(const char* key);

  private:
    void Item(const char* key, bool container);
    void Close(char bracket);

    std::ostream& out;
    struct Level {
        bool object;
        bool empty;
        bool multiline;  // members on lines of their own
    };
    std::vector<Level> levels;
};

// text as a JSON string literal, quotes included. Control bytes and bytes
// that are not part of valid UTF-8 are written as \u escapes (the latter
// read as Latin-1), so any byte string gives valid JSON.
std::string JsonQuote(const std::string& text);
