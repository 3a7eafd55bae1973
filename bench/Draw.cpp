// Recording the crystal's display list, which the 3D view rebuilds at each
// new best configuration of a run while it is open: a crystal of 100 atoms,
// and a 30-row molecule, both in P 1 21/c 1. Needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/GLDrawing.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

using namespace Quilmore;

namespace
{
// A hidden GLUT window whose context receives the lists; false without a display.
bool MakeGLContext()
{
   static const bool made = []
   {
      if (!PrepareGlutForBitmapLetters()) return false;
      glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
      glutInitWindowSize(64, 64);
      glutCreateWindow("Quilmore drawing benchmark");
      glutDisplayFunc([] {});
      glutHideWindow();
      glutMainLoopEvent();
      return true;
   }();
   return made;
}

std::unique_ptr<Crystal> MonoclinicCrystal()
{
   const REAL degrees = REAL(M_PI / 180);
   return std::make_unique<Crystal>(10.0f, 11.0f, 12.0f, 90 * degrees, 105 * degrees, 90 * degrees,
                                    "P 1 21/c 1");
}

std::unique_ptr<Crystal> CrystalOfAtoms(int nbAtom)
{
   auto crystal = MonoclinicCrystal();
   auto* oxygen = new ScatteringPowerAtom("O", "O");
   crystal->AddScatteringPower(oxygen);
   std::mt19937 random(12345);
   std::uniform_real_distribution<float> fraction(0, 1);
   for (int i = 0; i < nbAtom; ++i)
      crystal->AddScatterer(new Atom(fraction(random), fraction(random), fraction(random),
                                     "O" + std::to_string(i), oxygen));
   return crystal;
}

// A chain of carbon atoms (1.54 A bonds, tetrahedral angles, staggered).
std::unique_ptr<Crystal> CrystalOfMolecule(int nbRow)
{
   auto crystal = MonoclinicCrystal();
   auto* carbon = new ScatteringPowerAtom("C", "C");
   crystal->AddScatteringPower(carbon);
   auto* molecule = new ZScatterer("chain", crystal.get(), 0.3f, 0.3f, 0.3f, 0.1f, 0.2f, 0.3f);
   const REAL tetrahedral = 1.9106332f, staggered = REAL(M_PI);
   for (long i = 0; i < nbRow; ++i)
      molecule->AddAtom("C" + std::to_string(i), carbon, i > 0 ? i - 1 : 0, 1.54f,
                        i > 1 ? i - 2 : 0, tetrahedral, i > 2 ? i - 3 : 0, staggered, 1);
   crystal->AddScatterer(molecule);
   return crystal;
}

void RecordDisplayList(benchmark::State& state, const Crystal& crystal)
{
   if (!MakeGLContext())
   {
      state.SkipWithError("no display: run under xvfb-run");
      return;
   }
   const GLuint list = glGenLists(1);
   for (auto _ : state)
   {
      glNewList(list, GL_COMPILE);
      crystal.GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f);
      glEndList();
   }
   glDeleteLists(list, 1);
}

void BM_RecordCrystalOf100Atoms(benchmark::State& state)
{
   const auto crystal = CrystalOfAtoms(100);
   RecordDisplayList(state, *crystal);
}
BENCHMARK(BM_RecordCrystalOf100Atoms)->Unit(benchmark::kMillisecond);

void BM_RecordCrystalOf30RowMolecule(benchmark::State& state)
{
   const auto crystal = CrystalOfMolecule(30);
   RecordDisplayList(state, *crystal);
}
BENCHMARK(BM_RecordCrystalOf30RowMolecule)->Unit(benchmark::kMillisecond);
} // namespace
