// make_manpage: writes the manual page from its template at build time.
// Usage: make_manpage TEMPLATE OUTPUT

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "doc/ManPage.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: make_manpage TEMPLATE OUTPUT\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "Cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream out(argv[2]);
    out << FillManPage(text.str(), TESSALUNE_VERSION);
    out.close();
    if (!out) {
        std::fprintf(stderr, "Cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
