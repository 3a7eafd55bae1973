#ifndef QUILMORE_FOUNDATIONS_RANDOM_H
#define QUILMORE_FOUNDATIONS_RANDOM_H

#include "foundations/General.h"

namespace Quilmore
{
// The program's random generator: 15-bit values from 0 to QUIL_RAND_MAX,
// one process-wide sequence. glibc's rand() gives 31-bit values, so the
// library keeps its own generator with the 15-bit range.
//
// Thread safety: the state is one atomic word advanced by compare-and-swap,
// so the GUI thread and the optimiser's worker may draw at the same time;
// each value is drawn exactly once and the sequence after a seed stays the
// same as long as a single thread draws.
constexpr int QUIL_RAND_MAX = 32767;

// Next value, 0 to QUIL_RAND_MAX.
int QuilRand();
// Restarts the sequence (reproducible runs, tests, benchmarks).
void QuilSeedRandom(unsigned int seed);
// Seeds from the local time as minutes x 60 + seconds; returns the seed.
unsigned int QuilSeedRandomFromClock();
// Uniform deviate in [0, 1]: the value divided by QUIL_RAND_MAX.
REAL QuilRandUniform();
} // namespace Quilmore

#endif
