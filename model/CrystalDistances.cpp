// The crystal's interatomic distance table and its minimum-distance table.
#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"

namespace Quilmore
{
namespace
{
// Margin (A) of the minimum-distance table.
const REAL kMinDistanceTableMargin = 4.0f;
} // namespace

// Fills input with pointers rather than copies for the coordinates and operations: componentXYZ
// points into the member mComponentXYZ and ops into mSpaceGroup, so input must be used before
// either changes. The component list and the matrices must be up to date on entry, as
// CalcDistTable() arranges.
void Crystal::FillDistanceTableInput(DistanceTableInput& input) const
{
   const long nbComponent = mScattCompList.GetNbComponent();
   mComponentXYZ.resize(3 * nbComponent);
   for (long i = 0; i < nbComponent; ++i)
   {
      const ScatteringComponent& component = mScattCompList(i);
      // DistanceTable::BuildFast() checks this too, but it knows just an index; here the scatterer
      // and the atom can still be named.
      if (!std::isfinite(component.mX) || !std::isfinite(component.mY) ||
          !std::isfinite(component.mZ))
         ThrowNonFiniteComponent(i);
      mComponentXYZ[3 * i] = component.mX;
      mComponentXYZ[3 * i + 1] = component.mY;
      mComponentXYZ[3 * i + 2] = component.mZ;
   }
   input.componentXYZ = mComponentXYZ.data();
   input.nbComponent = nbComponent;
   input.ops = &mSpaceGroup.GetSgOps();
   input.applyInversion = mSpaceGroup.IsCentrosymmetric();
   const AsymmetricUnit& unit = mSpaceGroup.GetAsymUnit();
   input.asymUnitMax[0] = unit.GetMaxX();
   input.asymUnitMax[1] = unit.GetMaxY();
   input.asymUnitMax[2] = unit.GetMaxZ();
   std::copy(mOrthMatrix.rawData(), mOrthMatrix.rawData() + 9, input.orthMatrix);
   // The reciprocal axes are the columns of B.
   const REAL* b = mBMatrix.rawData();
   // With a 10 A edge in an orthogonal cell the length is 0.1, so a margin of 4 A times it spans
   // 0.4 of the axis.
   for (int axis = 0; axis < 3; ++axis)
      input.reciprocalLength[axis] =
          std::sqrt(b[axis] * b[axis] + b[3 + axis] * b[3 + axis] + b[6 + axis] * b[6 + axis]);
}

// Adds up component counts in registry order, which mScattCompList must share, to find the owner
// of a flat index. With scatterers of 3 and 5 components, component 4 fails 4 < 3, then passes 4 <
// 8 with first = 3, giving local index 1. It never returns normally.
void Crystal::ThrowNonFiniteComponent(const long component) const
{
   long first = 0;
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      const long nbOwn = scatt.GetNbComponent();
      if (component < first + nbOwn)
      {
         const ScatteringComponent& c = mScattCompList(component);
         std::ostringstream message;
         message.imbue(std::locale::classic());
         message << "Crystal::CalcDistTable(): the scatterer \"" << scatt.GetName()
                 << "\" of the crystal \"" << GetName() << "\" has a position that is not finite: "
                 << scatt.GetComponentName(component - first) << " at " << c.mX << ", " << c.mY
                 << ", " << c.mZ;
         throw QuilmoreException(message.str());
      }
      first += nbOwn;
   }
   // Reached when the scatterers' counts do not cover the index, so that the bad coordinate still
   // stops the calculation.
   throw QuilmoreException("Crystal::CalcDistTable(): component " + std::to_string(component) +
                           " of the crystal \"" + GetName() +
                           "\" has a position that is not finite");
}

void Crystal::CalcDistTable(const bool fast, const REAL margin) const
{
   // The returned list is not used: the call is there to bring mScattCompList up to date before
   // its clock is compared and its contents are read.
   GetScatteringComponentList();
   InitMatrices();
   // A table built with a larger margin also serves. Fast and full tables are not interchangeable:
   // the columns are components in one and symmetric positions in the other.
   const bool isCurrent = mClockDistTable > mClockScattCompList &&
                          mClockDistTable > mClockMetricMatrix && mDistTable.IsFast() == fast &&
                          !(margin > mDistTable.GetMargin());
   if (isCurrent) return;
   DistanceTableInput input;
   FillDistanceTableInput(input);
   if (fast)
      mDistTable.BuildFast(input, margin);
   else
      mDistTable.BuildFull(input);
   mClockDistTable.Click();
   DebugMessage(3, "Crystal::CalcDistTable():End");
}

// Computes nothing: CalcDistTable() has to come first, and a later call changes the contents
// behind this reference.
const DistanceTable& Crystal::GetDistanceTable() const
{
   return mDistTable;
}

// Entries beyond the table's margin are merely what the kept rows happen to show.
QuilMatrix<REAL> Crystal::MinDistanceTable(const REAL minDistance) const
{
   DebugMessage(5, "Crystal::MinDistanceTable()");
   CalcDistTable(true, kMinDistanceTableMargin);
   const long nbComponent = mScattCompList.GetNbComponent();
   QuilMatrix<REAL> table(nbComponent, nbComponent);
   // The table holds squared distances until the last loop, so this start value stands for 100 A.
   table = 10000.0f;
   const REAL minDistance2 = minDistance * minDistance;
   const long nbRow = mDistTable.GetNbRow();
   const long* rowComponent = mDistTable.GetRowComponent();
   for (long i = 0; i < nbComponent; ++i)
      for (long j = 0; j < nbRow; ++j)
      {
         const REAL d2 = mDistTable.GetSquaredDistance(j, i);
         const long c = rowComponent[j];
         // A component must not count as its own neighbour, nor must its copies on a special
         // position: with minDistance 0.1, a copy at 0.05 A (0.0025 < 0.01) is skipped. Different
         // components count however close they are.
         if (d2 < table(i, c) && (d2 > minDistance2 || c != i)) table(i, c) = d2;
      }
   for (long i = 0; i < nbComponent; ++i)
      for (long j = 0; j <= i; ++j)
      {
         // Tested before the root is taken, or a pair never found would show as 100 A instead of
         // 0.
         if (table(i, j) > 9999.0f) table(i, j) = 0;
         table(i, j) = std::sqrt(table(i, j));
         table(j, i) = table(i, j);
      }
   DebugMessage(3, "Crystal::MinDistanceTable():End");
   return table;
}

void Crystal::PrintMinDistanceTable(const REAL minDistance, std::ostream& os) const
{
   DebugMessage(5, "Crystal::PrintMinDistanceTable()");
   const QuilMatrix<REAL> table = MinDistanceTable(minDistance);
   DebugMessage(5, "Crystal::PrintMinDistanceTable():0");
   os << "Table of minimal distances between all components (atoms)" << std::endl;
   os << "               ";
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      DebugMessage(3, "Crystal::PrintMinDistanceTable()1:Scatt:" << s);
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      for (long k = 0; k < scatt.GetNbComponent(); ++k)
         os << FormatString(scatt.GetComponentName(k), 7);
   }
   os << std::endl;
   // Runs on across scatterers, since the table is indexed by flat component number.
   long row = 0;
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      for (long k = 0; k < scatt.GetNbComponent(); ++k, ++row)
      {
         DebugMessage(3, "Crystal::PrintMinDistanceTable()2:Scatt,comp:" << s << "," << k);
         os << FormatString(scatt.GetComponentName(k), 14);
         for (long l = 0; l < table.columnCount(); ++l)
            os << FormatFloat(table(row, l), 6, 3);
         os << std::endl;
      }
   }
   DebugMessage(3, "Crystal::PrintMinDistanceTable():End");
}

} // namespace Quilmore
