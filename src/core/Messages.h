// Where the tool's messages go. Standard output carries the run's own
// information (the banner and echoed command line, the sequence count, the
// progress lines) and, as it always has, the classic error lines. Standard
// error carries the newer messages: notes (what a step chose), warnings and
// errors. With --quiet standard output stays empty: information and notes
// are dropped, and error lines move to standard error; warnings and errors
// are never dropped.
#pragma once

#include <cstdio>

namespace msg {

// Set once, after the command line is read.
void SetQuiet(bool quiet);
bool Quiet();

// Run information for standard output (printf format); nothing under --quiet.
void Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a text written as it is (not a format).
void InfoText(const char* text);

// An informational line for standard error (printf format, the caller ends
// it with a newline); nothing under --quiet.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An error line (printf format, without its newline): standard output as
// the tool has always written it, standard error under --quiet. Standard
// output is flushed first, so the line follows what came before it.
void ErrorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A warning on standard error, always: "Tessalune: warning: " and the text
// (printf format, without its newline).
void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace msg
