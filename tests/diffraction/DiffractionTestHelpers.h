/*
 * Builds small diffraction set-ups and turns their results into plain C++ or text that a test can
 * compare. A scene starts as a crystal with a data set computed from it; the data set is then
 * given its reflections, and its calculated structure factors are read back as complex numbers.
 * For the comparison with Python, the same crystal and data set are written to a case file. The
 * data set refers to the crystal, so the crystal must outlive it.
 */
#ifndef QUILMORE_TESTS_DIFFRACTION_DIFFRACTIONTESTHELPERS_H
#define QUILMORE_TESTS_DIFFRACTION_DIFFRACTIONTESTHELPERS_H

// Builders shared by the diffraction tests: a crystal with a single-crystal
// data set, reflection lists, and the case files of the Python references.
#include <cmath>
#include <complex>
#include <fstream>
#include <locale>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "model/CrystalTestHelpers.h" // NewCrystal, AddPower, AddAtom, Radians
#include "model/ScatteringComponentList.h"
#include "model/ScatteringPower.h"

namespace QuilmoreTest
{
constexpr double kPi = 3.141592653589793;

// A crystal and a data set computed from it; the data set dies first.
struct DataScene
{
   // The declared moves suppress the implicit default constructor, and the declared destructor the
   // implicit moves, so they are asked for here; MakeScene needs them to return a scene by value.
   DataScene() = default;
   DataScene(DataScene&&) = default;
   DataScene& operator=(DataScene&&) = default;
   ~DataScene() { data.reset(); }
   std::unique_ptr<Quilmore::Crystal> crystal;
   std::unique_ptr<Quilmore::DiffractionDataSingleCrystal> data;
};

inline DataScene MakeScene(const CellCase& cellCase, double wavelength)
{
   DataScene scene;
   scene.crystal = NewCrystal(cellCase);
   // The data set is built on the heap object, whose address stays the same when the scene is
   // moved.
   scene.data.reset(new Quilmore::DiffractionDataSingleCrystal(*scene.crystal));
   scene.data->SetWavelength(static_cast<Quilmore::REAL>(wavelength));
   return scene;
}

struct Miller
{
   int h, k, l;
};

// Replaces the data set's reflection list, in the order given; the indices go through REAL because
// SetHKL takes floating-point vectors.
inline void SetReflections(Quilmore::ScatteringData& data, const std::vector<Miller>& reflections)
{
   const long n = static_cast<long>(reflections.size());
   Quilmore::QuilVector<Quilmore::REAL> h(n), k(n), l(n);
   for (long i = 0; i < n; ++i)
   {
      h(i) = static_cast<Quilmore::REAL>(reflections[i].h);
      k(i) = static_cast<Quilmore::REAL>(reflections[i].k);
      l(i) = static_cast<Quilmore::REAL>(reflections[i].l);
   }
   data.SetHKL(h, k, l);
}

inline std::vector<std::complex<double>> StructureFactors(const Quilmore::ScatteringData& data)
{
   const Quilmore::QuilVector<Quilmore::REAL>& re = data.GetFhklCalcReal();
   const Quilmore::QuilVector<Quilmore::REAL>& im = data.GetFhklCalcImag();
   std::vector<std::complex<double>> f;
   for (long i = 0; i < data.GetNbRefl(); ++i)
      f.emplace_back(re(i), im(i));
   return f;
}

// Gives 0 for an empty list.
inline double MaxModulus(const std::vector<std::complex<double>>& f)
{
   double largest = 0;
   for (const std::complex<double>& value : f)
      largest = std::max(largest, std::abs(value));
   return largest;
}

// The case file of sf_reference.py: the group, the cell, every component
// with its weight and resonant terms, and per reflection each component's
// form and temperature factors as the library computes them.
inline void WriteStructureFactorCase(const std::string& path, const std::string& opsKind,
                                     const std::string& symbol, const Quilmore::Crystal& crystal,
                                     const Quilmore::ScatteringData& data)
{
   std::ofstream os(path);
   // The script needs a point as decimal separator whatever the global locale.
   os.imbue(std::locale::classic());
   // Nine significant digits are enough to restore a float exactly.
   os.precision(9);
   os << "ops " << opsKind << " " << symbol << "\n";
   os << "cell";
   // The first three parameters are lengths; the angles are stored in radians and written in
   // degrees, so 1.5707964 becomes 90.
   for (int i = 0; i < 6; ++i)
      os << " " << (i < 3 ? crystal.LatticePar(i) : crystal.LatticePar(i) / kRadiansPerDegree);
   os << "\n";
   const Quilmore::ScatteringComponentList& components = crystal.GetScatteringComponentList();
   // Kept per component here because the file lists them per reflection, in the same component
   // order as the lines above.
   std::vector<Quilmore::QuilVector<Quilmore::REAL>> f0, t;
   for (long c = 0; c < components.GetNbComponent(); ++c)
   {
      const Quilmore::ScatteringComponent& component = components(c);
      const Quilmore::ScatteringPower& power = *component.mpScattPow;
      // B is written as U = B / (8 pi^2), so 0.8 becomes about 0.0101. The imaginary resonant term
      // is written as 0 when the data set ignores it, to match what the library computes.
      os << "component " << component.mX << " " << component.mY << " " << component.mZ << " "
         << component.mOccupancy * component.mDynPopCorr << " " << power.GetSymbol() << " "
         << power.GetBiso() / (8 * kPi * kPi) << " " << power.GetResonantScattFactReal(data)(0, 0)
         << " "
         << (data.GetIgnoreImagScattFact() ? 0.f : power.GetResonantScattFactImag(data)(0, 0))
         << "\n";
      f0.push_back(power.GetScatteringFactor(data));
      t.push_back(power.GetTemperatureFactor(data));
   }
   for (long i = 0; i < data.GetNbRefl(); ++i)
   {
      os << "refl " << data.GetH()(i) << " " << data.GetK()(i) << " " << data.GetL()(i);
      for (size_t c = 0; c < f0.size(); ++c)
         os << " " << f0[c](i) << " " << t[c](i);
      os << "\n";
   }
}
} // namespace QuilmoreTest

#endif
