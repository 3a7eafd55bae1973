// End-to-end structure solution of PbSO4 from its neutron powder pattern
// (CPD round robin, D1A at 1.909 Angstrom, tests/data/powder/), with the
// library's own optimiser.
//
// 1. The published structure (Pnma, a 8.48, b 5.398, c 6.958 Angstrom) is
//    held fixed while a short run refines the background points, U, V, W,
//    Eta0, the 2theta zero and the wavelength on "Best Rw": the converted
//    file's peaks sit about 0.15 degree from the published cell's. Its best
//    Rw is Rw_pub; then everything of the pattern and the phase is fixed.
// 2. Pb, S and three O are put at random positions with only their
//    coordinates free, and parallel tempering on "Best Rw" searches for the
//    structure, stopping below Rw_pub or after the trials given; a run
//    that ends at or below 1.05 x Rw_pub has found the structure.
//
// Each run prints its seed, trials, time, Rw, Rw_pub and each atom's
// distance to the nearest equivalent of its published site (the O atoms
// matched to the O sites, with the origin shift of Pnma that fits best).
//
//    bench_PbSO4Solution [--runs 3] [--trials 2000000] [--seed S]
//                        [--profile-trials 40000] [--data FILE]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/Debug.h"
#include "foundations/Random.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "refinable/MonteCarloObj.h"
#include "refinable/RefinablePar.h"
#include "spacegroup/SpaceGroup.h"

using namespace Quilmore;

namespace
{
constexpr double kDegree = 3.141592653589793 / 180;
constexpr double kCell[3] = {8.48, 5.398, 6.958};

struct Site
{
   const char* label;
   const char* element;
   double x, y, z;
};
// PbSO4-Wyckoff.cif of GSAS-II's tests.
const Site kPublished[5] = {{"Pb", "Pb", 0.1882, 0.25, 0.167},
                            {"S", "S", 0.063, 0.25, 0.686},
                            {"O1", "O", -0.095, 0.25, 0.600},
                            {"O2", "O", 0.181, 0.25, 0.543},
                            {"O3", "O", 0.085, 0.026, 0.806}};

class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return traits_type::not_eof(c); }
   std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Silences the console (the import and tempering lines) for a scope.
class Quiet
{
public:
   Quiet() : previous(std::cout.rdbuf(&silence)) {}
   ~Quiet() { std::cout.rdbuf(previous); }

private:
   NullBuffer silence;
   std::streambuf* previous;
};

RefinablePar& ParNamed(RefinableObj& owner, const std::string& name)
{
   for (long i = 0; i < owner.GetNbPar(); ++i)
      if (owner.GetPar(i).GetName() == name) return owner.GetPar(i);
   std::fprintf(stderr, "no parameter %s\n", name.c_str());
   std::exit(2);
}

// Frees a parameter within value + below to value + above, with a step.
void FreeWithin(RefinablePar& par, REAL below, REAL above, REAL step)
{
   par.SetIsFixed(false);
   par.SetLimitsRelative(below, above);
   par.SetGlobalOptimStep(step);
}

struct Scene
{
   explicit Scene(const std::string& dataFile)
   {
      const double biso = 8 * 3.141592653589793 * 3.141592653589793 * 0.010;
      crystal.reset(new Crystal(static_cast<REAL>(kCell[0]), static_cast<REAL>(kCell[1]),
                                static_cast<REAL>(kCell[2]), static_cast<REAL>(90 * kDegree),
                                static_cast<REAL>(90 * kDegree), static_cast<REAL>(90 * kDegree),
                                "P n m a"));
      ScatteringPowerAtom* powers[3];
      const char* elements[3] = {"Pb", "S", "O"};
      for (int i = 0; i < 3; ++i)
      {
         powers[i] = new ScatteringPowerAtom(elements[i], elements[i], static_cast<REAL>(biso));
         crystal->AddScatteringPower(powers[i]);
      }
      for (const Site& site : kPublished)
      {
         ScatteringPowerAtom* power =
             powers[site.element[0] == 'P' ? 0 : (site.element[0] == 'S' ? 1 : 2)];
         atoms.push_back(new Atom(static_cast<REAL>(site.x), static_cast<REAL>(site.y),
                                  static_cast<REAL>(site.z), site.label, power));
         crystal->AddScatterer(atoms.back());
      }
      pattern.reset(new PowderPattern);
      pattern->SetName("PbSO4 neutron");
      pattern->ImportPowderPattern2ThetaObsSigma(dataFile, 1);
      pattern->SetRadiationType(RADIATION_NEUTRON);
      pattern->SetWavelength(1.909f);
      // Background points every 12 degrees at the lowest count near them.
      background = new PowderPatternBackground;
      const QuilVector<REAL>& obs = pattern->GetPowderPatternObs();
      const long nbPoint = static_cast<long>(pattern->GetNbPoint());
      std::vector<REAL> twoTheta, intensity;
      for (double at = 10; at <= 156; at += 12)
      {
         const long centre = std::lround((at - 10) / 0.05);
         REAL lowest = 1e30f;
         for (long p = std::max(0L, centre - 20); p <= std::min(nbPoint - 1, centre + 20); ++p)
            lowest = std::min(lowest, obs(p));
         twoTheta.push_back(static_cast<REAL>(at * kDegree));
         intensity.push_back(lowest);
      }
      QuilVector<REAL> points(static_cast<long>(twoTheta.size()));
      QuilVector<REAL> values(static_cast<long>(twoTheta.size()));
      std::copy(twoTheta.begin(), twoTheta.end(), points.rawData());
      std::copy(intensity.begin(), intensity.end(), values.rawData());
      background->SetInterpPoints(points, values);
      pattern->AddPowderPatternComponent(background);
      phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      pattern->AddPowderPatternComponent(phase);
      // D1A: about 0.4 degree at low angle, broader at high angle.
      ParNamed(*phase, "W").SetValue(static_cast<REAL>(0.15 * kDegree * kDegree));
      ParNamed(*phase, "U").SetValue(static_cast<REAL>(0.2 * kDegree * kDegree));
      pattern->Prepare();
   }
   ~Scene()
   {
      pattern.reset();
      crystal.reset();
   }
   std::unique_ptr<Crystal> crystal;
   std::unique_ptr<PowderPattern> pattern;
   PowderPatternBackground* background = nullptr;
   PowderPatternDiffraction* phase = nullptr;
   std::vector<Atom*> atoms;
};

REAL Optimise(RefinableObj& refined, RefinableObj& costObject, long nbTrial, REAL finalCost,
              long& trialsUsed)
{
   MonteCarloObj optimizer(true);
   optimizer.AddRefinableObj(refined);
   optimizer.AddGetCostFunctionValue(costObject, 1, 1);
   long remaining = nbTrial;
   {
      const Quiet quiet;
      optimizer.Optimize(remaining, true, finalCost);
   }
   trialsUsed = nbTrial - remaining;
   return optimizer.GetBestCost();
}

// Stage 1: the profile, background, zero and wavelength on the published
// structure. Returns its best Rw.
REAL FitProfile(Scene& scene, long nbTrial)
{
   PowderPattern& pattern = *scene.pattern;
   pattern.FixAllPar();
   for (long i = 0; i < scene.background->GetNbPar(); ++i)
   {
      RefinablePar& point = scene.background->GetPar(i);
      FreeWithin(point, -0.5f * point.GetValue(), 0.5f * point.GetValue(),
                 0.01f * point.GetValue());
   }
   const REAL square = static_cast<REAL>(kDegree * kDegree);
   FreeWithin(ParNamed(*scene.phase, "U"), -0.3f * square, 0.3f * square, 0.003f * square);
   FreeWithin(ParNamed(*scene.phase, "V"), -0.3f * square, 0.3f * square, 0.003f * square);
   FreeWithin(ParNamed(*scene.phase, "W"), -0.1f * square, 0.2f * square, 0.002f * square);
   FreeWithin(ParNamed(*scene.phase, "Eta0"), -0.5f, 0.5f, 0.01f);
   FreeWithin(ParNamed(pattern, "2Theta0"), static_cast<REAL>(-0.4 * kDegree),
              static_cast<REAL>(0.4 * kDegree), static_cast<REAL>(0.003 * kDegree));
   FreeWithin(ParNamed(pattern.GetRadiation(), "Wavelength"), -0.01f, 0.01f, 0.0001f);
   long used = 0;
   const REAL best = Optimise(pattern, pattern, nbTrial, 0, used);
   pattern.FixAllPar();
   {
      const Quiet quiet;
      pattern.Prepare();
   }
   return best;
}

// The distance (Angstrom) from x to the nearest image of site + shift.
double NearestImageDistance(const SpaceGroup& group, const double x[3], const Site& site,
                            const double shift[3])
{
   const QuilMatrix<REAL> images = group.GetAllSymmetrics(
       static_cast<REAL>(site.x), static_cast<REAL>(site.y), static_cast<REAL>(site.z));
   double nearest = 1e30;
   for (long i = 0; i < images.rowCount(); ++i)
   {
      double squared = 0;
      for (int c = 0; c < 3; ++c)
      {
         double d = x[c] - (images(i, c) + shift[c]);
         d -= std::floor(d + 0.5);
         squared += d * d * kCell[c] * kCell[c];
      }
      nearest = std::min(nearest, std::sqrt(squared));
   }
   return nearest;
}

// Each atom's distance to its published site, the O atoms matched to the O
// sites and the origin shift (any combination of 1/2 along the axes)
// chosen to make the sum smallest; with the site each atom was matched to.
std::vector<std::pair<const char*, double>> SiteDistances(const Scene& scene)
{
   const SpaceGroup& group = scene.crystal->GetSpaceGroup();
   double bestSum = 1e30;
   std::vector<std::pair<const char*, double>> best;
   int oxygenSites[3] = {2, 3, 4};
   for (int s = 0; s < 8; ++s)
   {
      const double shift[3] = {0.5 * (s & 1), 0.5 * ((s >> 1) & 1), 0.5 * ((s >> 2) & 1)};
      std::sort(oxygenSites, oxygenSites + 3);
      do
      {
         std::vector<std::pair<const char*, double>> distances;
         double sum = 0;
         for (int a = 0; a < 5; ++a)
         {
            const Atom& atom = *scene.atoms[static_cast<std::size_t>(a)];
            const double x[3] = {atom.GetX(), atom.GetY(), atom.GetZ()};
            const Site& site = kPublished[a < 2 ? a : oxygenSites[a - 2]];
            const double d = NearestImageDistance(group, x, site, shift);
            distances.emplace_back(site.label, d);
            sum += d;
         }
         if (sum < bestSum)
         {
            bestSum = sum;
            best = distances;
         }
      } while (std::next_permutation(oxygenSites, oxygenSites + 3));
   }
   return best;
}

// Stage 2 from random atoms: returns the best Rw.
REAL Solve(Scene& scene, unsigned int seed, long nbTrial, REAL stopBelow, long& trialsUsed,
           double& seconds)
{
   scene.pattern->FixAllPar();
   QuilSeedRandom(seed);
   for (Atom* atom : scene.atoms)
      for (const char* coordinate : {"x", "y", "z"})
      {
         RefinablePar& par = ParNamed(*atom, coordinate);
         par.SetIsFixed(false);
         par.SetValue(QuilRandUniform());
      }
   const auto start = std::chrono::steady_clock::now();
   MonteCarloObj optimizer(true);
   optimizer.AddRefinableObj(*scene.pattern);
   optimizer.AddGetCostFunctionValue(*scene.pattern, 1, 1);
   // The optimiser's construction took a seed from the clock: the run's own
   // seed decides its moves.
   QuilSeedRandom(seed + 1);
   long remaining = nbTrial;
   {
      const Quiet quiet;
      optimizer.Optimize(remaining, true, stopBelow);
   }
   seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   trialsUsed = nbTrial - remaining;
   return optimizer.GetBestCost();
}
} // namespace

int main(int argc, char** argv)
{
   gDebugLevel = 11;
   gDebugLevelGlobal = 11;
   gRandomSeedPending = false;
   int nbRun = 3;
   long nbTrial = 2000000;
   long nbProfileTrial = 40000;
   unsigned int seed = static_cast<unsigned int>(
       std::chrono::system_clock::now().time_since_epoch().count() % 100000);
   std::string dataFile = std::string(QUILMORE_SOURCE_DIR) + "/tests/data/powder/pbso4_neutron.xye";
   for (int i = 1; i + 1 < argc; i += 2)
   {
      const std::string option = argv[i];
      if (option == "--runs")
         nbRun = std::atoi(argv[i + 1]);
      else if (option == "--trials")
         nbTrial = std::atol(argv[i + 1]);
      else if (option == "--seed")
         seed = static_cast<unsigned int>(std::atol(argv[i + 1]));
      else if (option == "--profile-trials")
         nbProfileTrial = std::atol(argv[i + 1]);
      else if (option == "--data")
         dataFile = argv[i + 1];
   }
   std::unique_ptr<Scene> scene;
   {
      const Quiet quiet;
      scene.reset(new Scene(dataFile));
   }
   QuilSeedRandom(seed);
   const auto profileStart = std::chrono::steady_clock::now();
   const REAL rwPub = FitProfile(*scene, nbProfileTrial);
   const double profileSeconds =
       std::chrono::duration<double>(std::chrono::steady_clock::now() - profileStart).count();
   std::printf("PbSO4, neutron D1A 1.909 A, %lu points, %ld reflections\n",
               scene->pattern->GetNbPoint(), scene->phase->GetNbRefl());
   std::printf("published structure, %ld trials on background, profile, zero and wavelength "
               "(seed %u, %.1f s): Rw_pub %.5f\n",
               nbProfileTrial, seed, profileSeconds, rwPub);
   std::printf(
       "  wavelength %.5f A, zero %.4f deg, U %.4f V %.4f W %.4f deg^2, Eta0 %.3f\n",
       scene->pattern->GetWavelength(), ParNamed(*scene->pattern, "2Theta0").GetValue() / kDegree,
       ParNamed(*scene->phase, "U").GetHumanValue(), ParNamed(*scene->phase, "V").GetHumanValue(),
       ParNamed(*scene->phase, "W").GetHumanValue(), ParNamed(*scene->phase, "Eta0").GetValue());
   const REAL goal = 1.05f * rwPub;
   int nbSolved = 0;
   std::fflush(stdout);
   for (int run = 0; run < nbRun; ++run)
   {
      const unsigned int runSeed = seed + 1000 * static_cast<unsigned int>(run + 1);
      long trialsUsed = 0;
      double seconds = 0;
      const REAL rw = Solve(*scene, runSeed, nbTrial, rwPub, trialsUsed, seconds);
      const bool solved = rw <= goal;
      nbSolved += solved ? 1 : 0;
      std::printf("run %d: seed %u, %ld trials, %.1f s, Rw %.5f, Rw_pub %.5f, Rw/Rw_pub %.3f %s\n",
                  run + 1, runSeed, trialsUsed, seconds, rw, rwPub, rw / rwPub,
                  solved ? "(solved)" : "(not solved)");
      std::printf("  distances to the published sites (A):");
      for (const auto& distance : SiteDistances(*scene))
         std::printf(" %s %.3f", distance.first, distance.second);
      std::printf("\n");
      std::fflush(stdout);
   }
   std::printf("%d of %d runs reached Rw <= 1.05 x Rw_pub\n", nbSolved, nbRun);
   return nbSolved * 3 >= nbRun * 2 ? 0 : 1;
}
