// One powder data importer on arbitrary bytes (fuzz/PowderImportFuzzCheck.h
// says what is checked). Run from a scratch directory, with -close_fd_mask=1
// to silence the console lines, seeded with fuzz/corpus/powder/:
//    mkdir -p /tmp/fuzz_powder_2theta_obs_sigma && cd /tmp/fuzz_powder_2theta_obs_sigma &&
//    fuzz_powder_2theta_obs_sigma -close_fd_mask=1 corpus/ $REPO/fuzz/corpus/powder/
// Inputs that failed once are kept in tests/data/powder-fuzz/ and replayed by
// the diffraction tests.
#include "fuzz/PowderImportFuzzCheck.h"

QUILMORE_POWDER_IMPORT_FUZZ_TARGET(TwoThetaObsSigma)
