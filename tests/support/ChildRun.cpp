/*
 * Runs the real binary in a forked child whose standard output and standard error go to files in a
 * scratch directory. The child sets up its environment and file size limit and then calls execv.
 * The parent waits for it and reads both files back.
 */
#include "support/ChildRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace testsupport {

RunResult RunToolWith(const std::vector<std::string>& args, const std::string& cwd,
                      const ChildSettings& settings) {
    ScratchDir capture;
    const std::string out = capture.File("out"), err = capture.File("err");
    std::vector<std::string> words = {TESSALUNE_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv needs mutable char pointers; these point into the strings of words, so words must stay
    // alive until execv runs.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    RunResult result;
    const pid_t child = fork();
    if (child == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Setup failures in the child end it with 120, 121 or 122, and _exit skips the parent's
        // exit handlers and stdio buffers copied by fork.
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0)
            _exit(120);
        for (const auto& [name, value] : settings.environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (settings.fileSizeLimit > 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(settings.fileSizeLimit);
            signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
        }
        execv(argv[0], argv.data());
        _exit(122);
    }
    int status = 0;
    // If fork or waitpid fails, the result keeps its default status and empty output.
    if (child < 0 || waitpid(child, &status, 0) != child) return result;
    // For example, a child killed by SIGKILL (signal 9) reports 137.
    result.status = WIFEXITED(status)     ? WEXITSTATUS(status)
                    : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                          : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

}  // namespace testsupport
