#ifndef QUILMORE_MODEL_ZMOVEMINIMIZER_H
#define QUILMORE_MODEL_ZMOVEMINIMIZER_H

#include <string>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/MonteCarloObj.h"
#include "refinable/RefinableObj.h"

namespace Quilmore
{
class ZScatterer;

// Serves one molecule during its conformation jumps: after one torsion has
// turned, a short simulated annealing over a few freed parameters brings
// the atoms that should stay in place back towards the positions recorded
// before the jump. Its one cost function is the weighted mean squared
// displacement (Angstrom^2) from the recorded conformation.
//
// Made for internal use: listed in no registry (nor its inner optimiser),
// no window. Its parameters are copies of the molecule's (they move the
// molecule's own numbers and click its clock) with fixed flags of their own.
class ZMoveMinimizer : public RefinableObj
{
public:
   explicit ZMoveMinimizer(ZScatterer& scatt);
   ~ZMoveMinimizer() override;

   unsigned int GetNbCostFunction() const override { return 1; }
   const std::string& GetCostFunctionName(unsigned int id) const override;
   const std::string& GetCostFunctionDescription(unsigned int id) const override;
   // Sum of w_i |r_i - r0_i|^2 over the recorded rows divided by the sum of
   // the weights, Angstrom^2; 0 when every weight is 0.
   REAL GetCostFunctionValue(unsigned int id) override;

   // Records the molecule's present coordinates; the weights become 1 when
   // the number of rows changed since the last record.
   void RecordConformation();
   void SetZAtomWeight(const QuilVector<REAL>& weights);
   const QuilVector<REAL>& GetZAtomWeight() const { return mAtomWeight; }
   // An annealing of nbTrial trials over the free parameters, ending at the
   // best configuration; nothing when no weight reaches 0.001.
   void MinimizeConfigChange(long nbTrial);
   const MonteCarloObj& GetOptimObj() const { return mOptimObj; }

private:
   ZScatterer* mpZScatt; // not owned
   MonteCarloObj mOptimObj;
   QuilVector<REAL> mXCoord0; // Angstrom
   QuilVector<REAL> mYCoord0;
   QuilVector<REAL> mZCoord0;
   QuilVector<REAL> mAtomWeight;
};
} // namespace Quilmore

#endif
