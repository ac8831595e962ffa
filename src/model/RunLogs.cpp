/*
 * Chooses a run's logarithm functions from its settings' fast flag.
 */
#include "model/RunLogs.h"

#include "kernel/KernelMath.h"

const LogFunctions& RunLogFunctions(const ModelSettings& settings) {
    return settings.fast ? kernel::OwnLogFunctions() : LibraryLogFunctions();
}
