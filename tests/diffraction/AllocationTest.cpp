// After warm-up, an evaluation of the structure factors and of the
// single-crystal costs allocates nothing: a counting global operator new
// (for the whole test program) shows it.
#include <gtest/gtest.h>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "model/Crystal.h"
#include "model/ScatteringComponentList.h"
#include "model/ScatteringPowerAtom.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/CountingOperatorNew.h"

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
            const long before = QuilmoreTest::NbAllocations();
            for (int trial = 0; trial < 20; ++trial)
            {
               crystal.Move();
               data.GetFhklCalcSq();
               data.GetCostFunctionValue(0);
               data.GetCostFunctionValue(1);
            }
            EXPECT_EQ(QuilmoreTest::NbAllocations() - before, 0)
                << group << (merged ? " merged" : " full") << (fast ? " fast" : " exact");
            if (fast) data.EndOptimization();
         }
}
