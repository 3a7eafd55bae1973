#ifndef QUILMORE_TESTS_REFINABLE_GLOBALOPTIMTESTOBJECTS_H
#define QUILMORE_TESTS_REFINABLE_GLOBALOPTIMTESTOBJECTS_H

// Small refinable objects with known cost functions, a recording window for
// the optimiser and helpers shared by the optimiser tests.

#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/General.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "refinable/RefinableObj.h"

namespace QuilmoreTest
{
using Quilmore::REAL;

constexpr double kTwoPi = 6.283185307179586;

// The types of the test parameters, below the root.
inline const Quilmore::RefParType* TestTypePosition()
{
   static const Quilmore::RefParType type(Quilmore::gpRefParTypeQuilmore, "Test position");
   return &type;
}
inline const Quilmore::RefParType* TestTypeAngle()
{
   static const Quilmore::RefParType type(Quilmore::gpRefParTypeQuilmore, "Test angle");
   return &type;
}

// The wrapped difference a - b of two angles, in [-pi, pi) (radians).
inline double AngleDifference(double a, double b)
{
   double d = std::fmod(a - b, kTwoPi);
   if (d < -kTwoPi / 2) d += kTwoPi;
   if (d >= kTwoPi / 2) d -= kTwoPi;
   return d;
}

// A cost with a known minimum of 0: nbPosition limited positions x_i in
// [-10, 10] with targets a_i (cost function 0, "Quadratic": the sum of
// (x_i - a_i)^2), and one periodic angle phi of period 2 pi whose minimum
// phi0 = 0.1 rad lies just across the wrap from 2 pi (cost function 1,
// "Periodic": 1 - cos(phi - phi0)). The object counts its evaluations and
// can call a hook at each one (to record the optimiser's state, ask for a
// stop or raise an error).
class QuadraticTestObj : public Quilmore::RefinableObj
{
public:
   static constexpr double kAngleMinimum = 0.1; // radians

   explicit QuadraticTestObj(const std::string& name, int nbPosition = 3)
       : position(static_cast<std::size_t>(nbPosition)),
         target(static_cast<std::size_t>(nbPosition))
   {
      SetName(name);
      for (int i = 0; i < nbPosition; ++i)
      {
         target[static_cast<std::size_t>(i)] = static_cast<REAL>(-3 + 2.5 * i);
         position[static_cast<std::size_t>(i)] = 8;
         AddPar(Quilmore::RefinablePar("x" + std::to_string(i),
                                       &position[static_cast<std::size_t>(i)], -10, 10,
                                       TestTypePosition()));
      }
      // Starts on the far side of the wrap from its minimum.
      angle = 6.0f;
      AddPar(Quilmore::RefinablePar("phi", &angle, 0, static_cast<REAL>(kTwoPi), TestTypeAngle(),
                                    Quilmore::REFPAR_DERIV_STEP_ABSOLUTE, false, false, true, true,
                                    1, static_cast<REAL>(kTwoPi)));
   }
   ~QuadraticTestObj() override = default;

   const std::string& GetClassName() const override
   {
      static const std::string className("QuadraticTestObj");
      return className;
   }
   unsigned int GetNbCostFunction() const override { return 2; }
   const std::string& GetCostFunctionName(unsigned int id) const override
   {
      static const std::string names[2] = {"Quadratic", "Periodic"};
      return names[id];
   }
   REAL GetCostFunctionValue(unsigned int id) override
   {
      ++nbEvaluation;
      if (onEvaluation) onEvaluation(nbEvaluation);
      return id == 0 ? QuadraticCost() : PeriodicCost();
   }
   REAL GetRestraintCost() const override { return restraintCost; }
   void NotifyNewBestConfig() override { ++nbNewBestNotice; }
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override
   {
      ++nbBegin;
      RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
   }
   void EndOptimization() override
   {
      ++nbEnd;
      RefinableObj::EndOptimization();
   }

   REAL QuadraticCost() const
   {
      REAL sum = 0;
      for (std::size_t i = 0; i < position.size(); ++i)
         sum += (position[i] - target[i]) * (position[i] - target[i]);
      return sum;
   }
   REAL PeriodicCost() const
   {
      return static_cast<REAL>(1 - std::cos(static_cast<double>(angle) - kAngleMinimum));
   }
   REAL TotalCost() const { return QuadraticCost() + PeriodicCost(); }

   std::vector<REAL> position;
   std::vector<REAL> target;
   REAL angle = 0;
   REAL restraintCost = 0;
   long nbEvaluation = 0;
   long nbNewBestNotice = 0;
   int nbBegin = 0;
   int nbEnd = 0;
   std::function<void(long evaluation)> onEvaluation;
};

// An object without parameters whose one cost function ("Scripted") returns
// what its script says; the script sees the evaluation number (1, 2, ...).
class ScriptedCostObj : public Quilmore::RefinableObj
{
public:
   explicit ScriptedCostObj(const std::string& name, std::function<REAL(long)> costScript)
       : script(std::move(costScript))
   {
      SetName(name);
   }
   const std::string& GetClassName() const override
   {
      static const std::string className("ScriptedCostObj");
      return className;
   }
   unsigned int GetNbCostFunction() const override { return 1; }
   const std::string& GetCostFunctionName(unsigned int) const override
   {
      static const std::string name("Scripted");
      return name;
   }
   REAL GetCostFunctionValue(unsigned int) override { return script(++nbEvaluation); }

   std::function<REAL(long)> script;
   long nbEvaluation = 0;
};

// One parameter x whose random move is deterministic: x + 1 per trial.
// The cost is -x (cost function 0), so every move lowers it.
class StepTestObj : public Quilmore::RefinableObj
{
public:
   explicit StepTestObj(const std::string& name)
   {
      SetName(name);
      AddPar(Quilmore::RefinablePar("x", &x, -1e6f, 1e6f, TestTypePosition()));
   }
   const std::string& GetClassName() const override
   {
      static const std::string className("StepTestObj");
      return className;
   }
   unsigned int GetNbCostFunction() const override { return 1; }
   const std::string& GetCostFunctionName(unsigned int) const override
   {
      static const std::string name("MinusX");
      return name;
   }
   REAL GetCostFunctionValue(unsigned int) override { return -x; }
   void GlobalOptRandomMove(REAL, const Quilmore::RefParType*) override
   {
      if (mRandomMoveIsDone) return;
      GetPar(0L).Mutate(1);
      mRandomMoveIsDone = true;
   }
   REAL x = 0;
};

// A window of an optimiser that records the calls it gets.
class RecordingMonteCarloObjPeer : public Quilmore::QuilMonteCarloObjPeer
{
public:
   explicit RecordingMonteCarloObjPeer(Quilmore::MonteCarloObj& shown) : optimizer(shown) {}
   // Like a real window, tells its optimiser when it dies.
   ~RecordingMonteCarloObjPeer() override
   {
      ++nbDestroyed();
      optimizer.WXNotifyDelete();
   }
   void QuilUpdate() override { ++nbUpdate; }
   void QuilEnable(bool) override {}
   void AddRefinedObject(Quilmore::RefinableObj& obj) override
   {
      refinedObjects.push_back(obj.GetName());
   }
   void AddCostFunction(Quilmore::RefinableObj& obj, int id) override
   {
      costFunctions.push_back(obj.GetName() + "#" + std::to_string(id));
   }
   void UpdateDisplayNbTrial() override { ++nbTrialCountUpdate; }

   static int& nbDestroyed()
   {
      static int count = 0;
      return count;
   }

   Quilmore::MonteCarloObj& optimizer;
   int nbUpdate = 0;
   int nbTrialCountUpdate = 0;
   std::vector<std::string> refinedObjects;
   std::vector<std::string> costFunctions;
};

class RecordingOptimizerPeerFactory : public Quilmore::QuilOptimizationObjPeerFactory
{
public:
   Quilmore::QuilMonteCarloObjPeer*
   CreateMonteCarloObjPeer(wxWindow*, Quilmore::MonteCarloObj& optimizer) override
   {
      lastPeer = new RecordingMonteCarloObjPeer(optimizer);
      return lastPeer;
   }
   RecordingMonteCarloObjPeer* lastPeer = nullptr;
};

// Installs a factory for the scope.
class ScopedOptimizerPeerFactory
{
public:
   explicit ScopedOptimizerPeerFactory(Quilmore::QuilOptimizationObjPeerFactory& factory)
       : previous(Quilmore::GetQuilOptimizationObjPeerFactory())
   {
      Quilmore::SetQuilOptimizationObjPeerFactory(&factory);
   }
   ~ScopedOptimizerPeerFactory() { Quilmore::SetQuilOptimizationObjPeerFactory(previous); }

private:
   Quilmore::QuilOptimizationObjPeerFactory* previous;
};

// The usual set-up: one refined object and one of its cost functions.
inline void RefineWithCostFunction(Quilmore::OptimizationObj& optimizer,
                                   Quilmore::RefinableObj& obj, int costFunctionId = 0,
                                   REAL weight = 1)
{
   optimizer.AddRefinableObj(obj);
   optimizer.AddGetCostFunctionValue(obj, costFunctionId, weight);
}

// Simulated annealing with fixed, exactly representable settings.
inline void UseAnnealing(Quilmore::MonteCarloObj& optimizer, int schedule, REAL temperatureMax,
                         REAL temperatureMin, REAL amplitudeMax, REAL amplitudeMin)
{
   optimizer.SetAlgorithmSimulAnnealing(schedule, temperatureMax, temperatureMin, schedule,
                                        amplitudeMax, amplitudeMin, 0, 0, 0);
}

// An annealing of 8 trials at constant temperature and amplitude 1 over a
// StepTestObj (x + 1 per move, cost -x) and a penalty by trial: trials 1-3
// are new bests (x = 3), trial 4 costs as much as the current one (x = 4)
// and is accepted with the seed of Run, every later trial is refused; after
// 2 trials without a new best the run goes back to the best configuration.
// xOfTrial holds x as the cost of each trial sees it (index = trial).
struct ReturnToBestScenario
{
   explicit ReturnToBestScenario(Quilmore::MonteCarloObj& runOptimizer) : optimizer(runOptimizer)
   {
      optimizer.SetAlgorithmSimulAnnealing(Quilmore::ANNEALING_CONSTANT, 1, 1,
                                           Quilmore::ANNEALING_CONSTANT, 1, 1, 0, 0, 2);
      RefineWithCostFunction(optimizer, obj);
      optimizer.AddGetCostFunctionValue(penalty, 0, 1);
   }
   void Run()
   {
      Quilmore::QuilSeedRandom(3);
      long nbTrial = 8;
      optimizer.Optimize(nbTrial, false, -1e9f);
   }

   Quilmore::MonteCarloObj& optimizer;
   StepTestObj obj{"step"};
   std::vector<REAL> xOfTrial = std::vector<REAL>(20, -1);
   ScriptedCostObj penalty{"penalty", [this](long)
                           {
                              const long t = optimizer.GetTrial();
                              if (optimizer.IsOptimizing() && t >= 1 && t < 20)
                                 xOfTrial[static_cast<std::size_t>(t)] = obj.x;
                              if (t <= 3) return 0.0f;
                              return t == 4 ? 1.0f : 1e12f;
                           }};
};

// A case of the "Smart" schedules: of the trials a schedule update looks
// back on, how many were accepted, and the factors the update then applies
// to the temperature and to the amplitude.
struct SmartScheduleCase
{
   long nbAccepted;
   double temperatureFactor;
   double amplitudeFactor;
};

// |value - reference| / |reference|.
inline double Relative(double value, double reference)
{
   return std::fabs(value - reference) / std::fabs(reference);
}

// True when the object sits at its known minimum within tolerance
// (positions and wrapped angle) and the run ended on its best
// configuration; the message says what is off.
inline ::testing::AssertionResult IsAtTheKnownMinimum(const QuadraticTestObj& obj,
                                                      const Quilmore::MonteCarloObj& optimizer,
                                                      double tolerance)
{
   for (std::size_t i = 0; i < obj.position.size(); ++i)
      if (std::fabs(obj.position[i] - obj.target[i]) > tolerance)
         return ::testing::AssertionFailure() << "x" << i << " = " << obj.position[i];
   const double angleOff = AngleDifference(obj.angle, QuadraticTestObj::kAngleMinimum);
   if (std::fabs(angleOff) > tolerance || obj.angle < 0 || !(obj.angle < kTwoPi))
      return ::testing::AssertionFailure() << "phi = " << obj.angle;
   // The objects end at the best configuration, whose cost is the best.
   if (std::fabs(obj.TotalCost() - optimizer.GetBestCost()) > 1e-6f ||
       std::fabs(optimizer.GetCurrentCost() - optimizer.GetBestCost()) > 1e-6f)
      return ::testing::AssertionFailure() << "the objects' cost " << obj.TotalCost()
                                           << " is not the best cost " << optimizer.GetBestCost();
   if (optimizer.IsOptimizing() || obj.IsBeingRefined())
      return ::testing::AssertionFailure() << "the run did not end";
   return ::testing::AssertionSuccess();
}

inline std::vector<std::string> ReadLines(const std::string& fileName)
{
   std::ifstream file(fileName);
   std::vector<std::string> lines;
   for (std::string line; std::getline(file, line);)
      lines.push_back(line);
   return lines;
}

inline std::vector<std::string> SplitWords(const std::string& line)
{
   std::istringstream words(line);
   std::vector<std::string> result;
   for (std::string word; words >> word;)
      result.push_back(word);
   return result;
}

// Lines that start with prefix.
inline std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines,
                                                  const std::string& prefix)
{
   std::vector<std::string> kept;
   for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) kept.push_back(line);
   return kept;
}
} // namespace QuilmoreTest

#endif
