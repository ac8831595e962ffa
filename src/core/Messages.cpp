/*
 * Routes messages by one file-wide quiet flag, which SetQuiet sets and the other functions read.
 */
#include "core/Messages.h"

#include <cstdarg>

namespace msg {

namespace {

bool gQuiet = false;

}  // namespace

void SetQuiet(bool quiet) {
    gQuiet = quiet;
}

bool Quiet() {
    return gQuiet;
}

void Info(const char* format, ...) {
    if (gQuiet) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void InfoText(const char* text) {
    if (!gQuiet) std::fputs(text, stdout);
}

void Note(const char* format, ...) {
    if (gQuiet) return;
    // Flushing standard output first keeps the note after earlier information when both streams
    // share a terminal.
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void ErrorLine(const char* format, ...) {
    std::FILE* out = gQuiet ? stderr : stdout;
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    // The line is flushed at once, so it appears before any later output.
    std::fputc('\n', out);
    std::fflush(out);
}

// Unlike Info and Note, this never reads the quiet flag.
void Warning(const char* format, ...) {
    std::fflush(stdout);
    std::fputs("Tessalune: warning: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace msg
