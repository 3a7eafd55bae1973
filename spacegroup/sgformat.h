#ifndef QUILMORE_SPACEGROUP_SGFORMAT_H
#define QUILMORE_SPACEGROUP_SGFORMAT_H

// Text forms of fractions and operations ("-y,x-y,z+1/3"), written without
// the locale's help.

namespace Quilmore
{
// n/d reduced as "n" or "n/d", or as a decimal of up to six significant
// digits without the zero before the point (".5", "-.25"). Written into
// buffer (bufferSize chars) or, when buffer is null, into a buffer of 40
// chars owned by the calling thread. Null when it does not fit ("Internal
// Error: FormatFraction(): Buffer too small") or d is 0.
const char* FormatFraction(int n, int d, bool decimal, char* buffer, int bufferSize);

// The operation x' = R.x + T (R in base rotBase, T in base transBase) as
// three comma-separated rows, with the letters "XYZ" or "xyz", the
// translation before or after the variables, as fractions or decimals.
// Written into buffer or, when null, into a buffer of 80 chars owned by the
// calling thread. Null when it does not fit ("Internal Error: RTMx2XYZ():
// BufferXYZ too small").
const char* RTMx2XYZ(const int R[9], const int T[3], int rotBase, int transBase, bool upperCase,
                     bool translationFirst, bool decimal, char* buffer, int bufferSize);
} // namespace Quilmore

#endif
