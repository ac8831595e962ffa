// A testing aid: named points of a run at which a test can have the process
// killed outright (SIGKILL, so nothing is cleaned up), to check that a
// resumed run still gives the files of a run never stopped. The environment
// variable TESSALUNE_TEST_KILL_AT names the point as NAME or NAME:N (the N-th
// time the process reaches it; 1 when N is left out). Not an option of the
// tool: it is neither echoed nor listed in the usage text.
#pragma once

namespace faults {

// The points, in the order a run reaches them.
inline constexpr const char* kIteration = "iteration";  // an iteration of a checkpointed run ended
inline constexpr const char* kModulePr = "modpr";       // the module probabilities were appended
inline constexpr const char* kReport = "report";        // the report was appended
inline constexpr const char* kStandard = "standard";    // the standard files were written
inline constexpr const char* kSaved = "saved";          // the checkpoint after a run was saved

// Marks that the process reached the point; ends it with SIGKILL when the
// environment asks for this point and this count.
void Reached(const char* point);

}  // namespace faults
