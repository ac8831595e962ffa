// Running other programs from the tests: shell commands with their output
// captured, and whether a program is on the PATH.
#pragma once

#include <string>

namespace testsupport {

// The word in single quotes, safe for the shell.
std::string ShellQuote(const std::string& word);

struct ShellResult {
    int status = -1;  // exit status of the command
    std::string out;  // standard output
    std::string err;  // standard error
};
// Runs the shell command in directory cwd.
ShellResult RunShell(const std::string& command, const std::string& cwd = ".");

// True when `program` is found on the PATH.
bool HaveProgram(const std::string& program);

// A python3 that can import module (the system one first: Debian's packages
// live there), or "".
std::string PythonWith(const std::string& module);

}  // namespace testsupport
