/*
 * Hands back stored values where a real component would compute them. The setters fill the pattern
 * and the reflection limits and then click the matching clock, and the overridden getters return
 * what was stored. Calls that would start work only count themselves or keep their argument, so a
 * test can check what was asked of the component.
 */
#ifndef QUILMORE_TESTS_SUPPORT_TESTPOWDERCOMPONENT_H
#define QUILMORE_TESTS_SUPPORT_TESTPOWDERCOMPONENT_H

// A powder pattern component whose calculated pattern and reflection
// limits the test chooses, to check the pattern's sums, fits and
// integration intervals without structure factors:
//    auto* phase = new QuilmoreTest::TestPowderComponent("phase", true, {1, 2, 3});
//    pattern.AddPowderPatternComponent(phase);

#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternComponent.h"

namespace QuilmoreTest
{
class TestPowderComponent : public Quilmore::PowderPatternComponent
{
public:
   TestPowderComponent(const std::string& name, bool scalable,
                       const std::vector<Quilmore::REAL>& calc)
   {
      SetName(name);
      mIsScalable = scalable;
      SetCalc(calc);
   }
   // New calculated values (one per point of the parent).
   void SetCalc(const std::vector<Quilmore::REAL>& calc)
   {
      mPowderPatternCalc.resize(static_cast<long>(calc.size()));
      for (std::size_t i = 0; i < calc.size(); ++i)
         mPowderPatternCalc(static_cast<long>(i)) = calc[i];
      // Clicked once the values are in place; without it the clock would still show the time of
      // the previous pattern.
      mClockPowderPatternCalc.Click();
   }
   // First and last point of each reflection.
   void SetBraggLimits(const std::vector<long>& first, const std::vector<long>& last)
   {
      mFirst.resize(static_cast<long>(first.size()));
      mLast.resize(static_cast<long>(last.size()));
      // Each list is copied by its own length, so the caller must pass as many first points as
      // last points.
      for (std::size_t i = 0; i < first.size(); ++i)
         mFirst(static_cast<long>(i)) = first[i];
      for (std::size_t i = 0; i < last.size(); ++i)
         mLast(static_cast<long>(i)) = last[i];
      mHasLimits = true;
      mClockBraggLimits.Click();
   }
   long NbCalcRequests() const { return mNbCalcRequests; }
   long NbPrepare() const { return mNbPrepare; }
   Quilmore::REAL LastMaxSinThetaOvLambda() const { return mMaxSinThetaOvLambda; }

   void SetParentPowderPattern(Quilmore::PowderPattern& parent) override
   {
      mpParentPowderPattern = &parent;
   }
   const Quilmore::QuilVector<Quilmore::REAL>& GetPowderPatternCalc() const override
   {
      // A read counts as a request too: one direct call and two reads make NbCalcRequests() 3.
      CalcPowderPattern();
      return mPowderPatternCalc;
   }
   void CalcPowderPattern() const override { ++mNbCalcRequests; }
   void GetBraggLimits(const Quilmore::QuilVector<long>*& min,
                       const Quilmore::QuilVector<long>*& max) const override
   {
      // Both pointers are null until SetBraggLimits has run, then non-null even for empty lists.
      // They point at the members, so a later SetBraggLimits changes what they show.
      min = mHasLimits ? &mFirst : nullptr;
      max = mHasLimits ? &mLast : nullptr;
   }
   void SetMaxSinThetaOvLambda(Quilmore::REAL max) override { mMaxSinThetaOvLambda = max; }
   void Prepare() override { ++mNbPrepare; }

private:
   Quilmore::QuilVector<long> mFirst, mLast;
   bool mHasLimits = false;
   // Mutable because CalcPowderPattern, which is const, increments it.
   mutable long mNbCalcRequests = 0;
   long mNbPrepare = 0;
   // Keeps only the latest limit passed in, which does not alter the stored pattern.
   Quilmore::REAL mMaxSinThetaOvLambda = 0;
};
} // namespace QuilmoreTest

#endif
