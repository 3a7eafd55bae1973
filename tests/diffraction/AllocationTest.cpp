// After warm-up, an evaluation of the structure factors and of the
// single-crystal costs allocates nothing, and neither does a whole trial
// through the crystal (atoms moved, components and dynamical correction
// rebuilt): a counting global operator new (for the whole test program)
// shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/AllocationCounter.h" // replaces operator new: the program's count
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringComponentList.h"
#include "model/ScatteringPowerAtom.h"
#include "tests/support/CaptureStdout.h"

using namespace Quilmore;

namespace
{
// A crystal whose components are moved in place, as the crystal would hand
// them after a trial, so that the count is the data set's alone.
class MovingCrystal : public Crystal
{
public:
   MovingCrystal(const std::string& group, const ScatteringPower& a, const ScatteringPower& b)
       : Crystal(9.5f, 10.5f, 15.0f, 1.5707964f, 1.7802358f, 1.5707964f, group), components(12)
   {
      for (long i = 0; i < components.GetNbComponent(); ++i)
      {
         ScatteringComponent& c = components(i);
         c.mX = 0.07f * i;
         c.mY = 0.11f * i + 0.05f;
         c.mZ = 0.13f * i + 0.02f;
         c.mOccupancy = 1;
         c.mDynPopCorr = 1;
         c.mpScattPow = i % 3 ? &a : &b;
      }
   }
   const ScatteringComponentList& GetScatteringComponentList() const override { return components; }
   void Move()
   {
      for (long i = 0; i < components.GetNbComponent(); ++i)
      {
         components(i).mX += 0.001f;
         components(i).mZ -= 0.0007f;
      }
   }
   ScatteringComponentList components;
};
} // namespace

TEST(Allocation, AnEvaluationAfterWarmUpAllocatesNothing)
{
   QuilmoreTest::CaptureStdout quiet;
   ScatteringPowerAtom carbon("C", "C", 0.8f);
   ScatteringPowerAtom iron("Fe", "Fe", 0.5f);
   // Centric and acentric; merged lists and full ones (with Friedel mates
   // and repeats).
   for (const char* group : {"P 1 21/c 1", "P 1 21 1"})
      for (const bool merged : {true, false})
         for (const bool fast : {false, true})
         {
            MovingCrystal crystal(group, carbon, iron);
            DiffractionDataSingleCrystal data(crystal);
            data.SetWavelength(1.54056f);
            data.GenHKLFullSpace(0.4f, merged);
            QuilVector<long> h, k, l;
            h = data.GetH();
            k = data.GetK();
            l = data.GetL();
            QuilVector<REAL> sigma(data.GetNbRefl());
            sigma = 1;
            data.SetHklIobs(h, k, l, data.GetFhklCalcSq(), sigma);
            data.SetWeightToInvSigmaSq(0);
            if (fast) data.BeginOptimization(true);
            for (int warmUp = 0; warmUp < 3; ++warmUp)
            {
               crystal.Move();
               data.GetCostFunctionValue(1);
            }
            const long long before = QuilmoreBench::AllocationCount().load();
            for (int trial = 0; trial < 20; ++trial)
            {
               crystal.Move();
               data.GetFhklCalcSq();
               data.GetCostFunctionValue(0);
               data.GetCostFunctionValue(1);
            }
            EXPECT_EQ(QuilmoreBench::AllocationCount().load() - before, 0)
                << group << (merged ? " merged" : " full") << (fast ? " fast" : " exact");
            if (fast) data.EndOptimization();
         }
}

TEST(Allocation, ATrialThroughTheCrystalAllocatesNothing)
{
   QuilmoreTest::CaptureStdout quiet;
   for (const int dynamicalCorrection : {0, 1})
   {
      Crystal crystal(9.5f, 10.5f, 15.0f, 1.5707964f, 1.7802358f, 1.5707964f, "P 1 21/c 1");
      crystal.SetUseDynPopCorr(dynamicalCorrection);
      ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 0.8f);
      ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1.2f);
      crystal.AddScatteringPower(carbon);
      crystal.AddScatteringPower(oxygen);
      std::vector<Atom*> atoms;
      for (int i = 0; i < 12; ++i)
      {
         atoms.push_back(new Atom(0.07f * i, 0.11f * i + 0.05f, 0.13f * i + 0.02f,
                                  "A" + std::to_string(i), i % 3 ? carbon : oxygen));
         crystal.AddScatterer(atoms.back());
      }
      DiffractionDataSingleCrystal data(crystal);
      data.SetWavelength(0.71073f);
      data.GenHKLFullSpace(0.5f, true);
      auto trial = [&](int n)
      {
         for (Atom* atom : atoms)
            atom->SetX(atom->GetX() + 0.001f * (n % 7 - 3));
         data.GetFhklCalcSq();
      };
      for (int warmUp = 0; warmUp < 3; ++warmUp)
         trial(warmUp);
      const long long before = QuilmoreBench::AllocationCount().load();
      for (int n = 0; n < 20; ++n)
         trial(n);
      EXPECT_EQ(QuilmoreBench::AllocationCount().load() - before, 0)
          << "dynamical correction " << dynamicalCorrection;
   }
}
