#ifndef QUILMORE_TESTS_DIFFRACTION_POWDERTESTHELPERS_H
#define QUILMORE_TESTS_DIFFRACTION_POWDERTESTHELPERS_H

// What the powder tests share: angles, the data files and vector contents.
#include <cmath>
#include <string>
#include <vector>

#include "foundations/General.h"
#include "foundations/QuilVector.h"

namespace QuilmoreTest
{
// One degree in radians.
constexpr double kDegree = M_PI / 180;

// A file of tests/data/powder/.
inline std::string PowderDataFile(const std::string& name)
{
   return std::string(QUILMORE_TEST_DATA_DIR) + "/powder/" + name;
}

template <class T> std::vector<T> Values(const Quilmore::QuilVector<T>& vector)
{
   return std::vector<T>(vector.rawData(), vector.rawData() + vector.elementCount());
}
} // namespace QuilmoreTest

#endif
