/*
 * Runs shell commands through std::system with both outputs sent to scratch files. Every path is
 * quoted, and helper queries ask whether a program or a Python module is available.
 */
#include "support/Shell.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/TestSupport.h"

namespace testsupport {

// Each quote closes the quoted string, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

ShellResult RunShell(const std::string& command, const std::string& cwd) {
    ScratchDir capture;
    // The parentheses make the redirections cover the whole command, lists and pipes included, and
    // && skips the command if cd fails.
    const std::string line = "cd " + ShellQuote(cwd) + " && (" + command + ") >" +
                             ShellQuote(capture.File("out")) + " 2>" +
                             ShellQuote(capture.File("err"));
    const int raw = std::system(line.c_str());
    ShellResult result;
    // A command ended by a signal reports -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFile(capture.File("out"));
    result.err = ReadFile(capture.File("err"));
    return result;
}

bool HaveProgram(const std::string& program) {
    return RunShell("command -v " + ShellQuote(program)).status == 0;
}

std::string PythonWith(const std::string& module) {
    // The first interpreter that imports the module is returned. The module name is spliced into
    // the quoted Python code as it stands.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (RunShell(std::string(python) + " -c 'import " + module + "'").status == 0)
            return python;
    }
    return "";
}

}  // namespace testsupport
