// The logarithm functions of a run (core/LogFunctions.h): with --fast the
// kernel's own, so that no value a draw or an output reads comes from the C
// library's log, exp or lgamma; else the C library's, as always.
#pragma once

#include "core/LogFunctions.h"
#include "settings/Settings.h"

const LogFunctions& RunLogFunctions(const ModelSettings& settings);
