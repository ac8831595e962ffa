/*
 * Runs the tool, turning an out-of-memory exception into one error line and exit status 1.
 */
#include <cstdio>
#include <new>

#include "app/Tessalune.h"
#include "core/Messages.h"

int main(int argc, char** argv) {
    try {
        return RunTessalune(argc, argv);
    } catch (const std::bad_alloc&) {
        msg::ErrorLine("Not enough memory for this run: try fewer motifs (-K) or a smaller input.");
        return 1;
    }
}
