/*
 * Gives the fuzz targets one scratch file per process. A function-local static creates it with
 * mkstemp on first use. Each AsFile call truncates it and writes the new bytes, and the static's
 * destructor unlinks it at exit.
 */
#include "FuzzInput.h"

#include <unistd.h>

namespace fuzzinput {

namespace {

struct ScratchFile {
    ScratchFile() {
        char pattern[] = "/tmp/tessalune-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        // mkstemp filled in the XXXXXX in place, so pattern now holds the created file's path.
        path = pattern;
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string path;
};

}  // namespace

const std::string& AsFile(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file;
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    if (!out) std::abort();
    // An empty input still leaves an existing, empty file.
    if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);
    return file.path;
}

}  // namespace fuzzinput
