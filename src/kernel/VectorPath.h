// Which implementation of the kernel's data-parallel loops runs: plain
// scalar code, SSE2 (two positions at a time) or AVX2 (four). All three do
// the same operations in the same order for each position, so they give the
// same bits; the choice changes only the speed.
#pragma once

namespace kernel {

enum class Path { kScalar, kSse2, kAvx2 };

// The fastest path the processor supports (AVX2 when it has it, SSE2 on any
// other x86-64, the scalar path elsewhere).
Path SupportedPath();

// The path the kernel uses: SupportedPath() unless another was chosen.
Path ActivePath();

// Chooses the path (tests and benchmarks force the scalar one); a path the
// processor lacks gives the best one it has. Not to be called while another
// thread runs the kernel.
void UsePath(Path path);

const char* PathName(Path path);

}  // namespace kernel
