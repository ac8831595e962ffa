// A testing aid: named points of a run at which a test can have the process
// killed outright (SIGKILL, so nothing is cleaned up), to check that a
// resumed run still gives the files of a run never stopped. The option
// --kill-at names the point as NAME or NAME:N (the N-th time the process
// reaches it; 1 when N is left out); like --stop-after-iteration it is not
// echoed in the command line.
#pragma once

#include <string>

namespace faults {

// The points, in the order a run reaches them.
inline constexpr const char* kIteration = "iteration";  // an iteration of a checkpointed run ended
inline constexpr const char* kModulePr = "modpr";       // the module probabilities were appended
inline constexpr const char* kReport = "report";        // the report was appended
inline constexpr const char* kStandard = "standard";    // the standard files were written
inline constexpr const char* kSaved = "saved";          // the checkpoint after a run was saved

// Whether request is NAME or NAME:N with a known point and N >= 1.
bool Valid(const std::string& request);
// The point names, comma-separated, for messages.
std::string PointList();
// Asks for the point request (a valid one; "" asks for none).
void Arm(const std::string& request);

// Marks that the process reached the point; ends it with SIGKILL when it is
// the point asked for and this is the count asked for.
void Reached(const char* point);

}  // namespace faults
