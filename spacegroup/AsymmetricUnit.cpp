#include "spacegroup/AsymmetricUnit.h"

#include <cmath>
#include <cstdint>

#include "foundations/Debug.h"
#include "spacegroup/SpaceGroup.h"

namespace Quilmore
{
namespace
{
// Test grid: 13 points per edge at i/13, shifted by 0.01 off the special
// positions.
constexpr int kGridPointsPerEdge = 13;
constexpr REAL kGridShift = 0.01f;
// Edges the box may take, ascending (fractions of the cell edge).
const REAL kCandidateEdges[] = {REAL(1) / 8, REAL(1) / 6, REAL(1) / 4, REAL(1) / 3,
                                REAL(1) / 2, REAL(2) / 3, REAL(3) / 4, REAL(1)};
constexpr int kNbCandidateEdges = sizeof(kCandidateEdges) / sizeof(kCandidateEdges[0]);
// Volumes within this of each other are equal.
constexpr REAL kVolumeTolerance = 0.0001f;

// Fractional part of v + 10: brings the symmetric copies into the cell.
REAL IntoCell(const REAL v)
{
   const REAL shifted = v + 10;
   return shifted - std::floor(shifted);
}

// Index of the smallest candidate edge above v (kNbCandidateEdges when
// none is): a copy with coordinate v lies inside every box whose edge index
// along that axis is at least this.
int FirstEdgeAbove(const REAL v)
{
   // The edges ascend: the edges not above v are the first ones.
   int nbEdgesNotAbove = 0;
   for (const REAL edge : kCandidateEdges)
      nbEdgesNotAbove += !(v < edge);
   return nbEdgesNotAbove;
}

// Which of the 8 x 8 x 8 candidate boxes hold a copy of every test-grid
// point. A copy lies inside box (i, j, k) when its edge indices are at most
// (i, j, k), so one pass over the copies of a point answers all boxes at
// once, exactly as testing each box against every copy would. The boxes of
// one X edge index are the 64 bits j * 8 + k of one word.
class CandidateBoxes
{
public:
   explicit CandidateBoxes(const SpaceGroup& group)
   {
      for (std::uint64_t& boxes : mBoxesHoldingEveryPoint)
         boxes = ~std::uint64_t(0);
      for (int i = 0; i < kGridPointsPerEdge; ++i)
         for (int j = 0; j < kGridPointsPerEdge; ++j)
            for (int k = 0; k < kGridPointsPerEdge; ++k)
               AddPoint(group, GridCoordinate(i), GridCoordinate(j), GridCoordinate(k));
   }

   bool HoldsEveryPoint(const int x, const int y, const int z) const
   {
      return (mBoxesHoldingEveryPoint[x] >> (y * kNbCandidateEdges + z)) & 1;
   }

private:
   static REAL GridCoordinate(const int index)
   {
      return static_cast<REAL>(index) / kGridPointsPerEdge + kGridShift;
   }

   // The (j, k) bits of the boxes whose Y and Z edge indices are at least
   // (y, z); 0 when either is kNbCandidateEdges (inside no box).
   static std::uint64_t BoxesAtLeast(const int y, const int z)
   {
      std::uint64_t boxes = 0;
      for (int j = y; j < kNbCandidateEdges; ++j)
         for (int k = z; k < kNbCandidateEdges; ++k)
            boxes |= std::uint64_t(1) << (j * kNbCandidateEdges + k);
      return boxes;
   }

   void AddPoint(const SpaceGroup& group, const REAL x, const REAL y, const REAL z)
   {
      static const BoxesAtLeastTable table;
      // boxesHoldingPoint[i]: boxes of X edge index i that hold a copy.
      std::uint64_t boxesHoldingPoint[kNbCandidateEdges + 1] = {};
      const QuilMatrix<REAL> copies = group.GetAllSymmetrics(x, y, z, false, false, false);
      const REAL* copy = copies.rawData();
      for (long row = 0; row < copies.rowCount(); ++row, copy += 3)
         boxesHoldingPoint[FirstEdgeAbove(IntoCell(copy[0]))] |=
             table.boxes[FirstEdgeAbove(IntoCell(copy[1]))][FirstEdgeAbove(IntoCell(copy[2]))];
      // A box with a larger X edge holds what the smaller ones hold.
      for (int i = 0; i < kNbCandidateEdges; ++i)
      {
         if (i > 0) boxesHoldingPoint[i] |= boxesHoldingPoint[i - 1];
         mBoxesHoldingEveryPoint[i] &= boxesHoldingPoint[i];
      }
   }

   struct BoxesAtLeastTable
   {
      BoxesAtLeastTable()
      {
         for (int y = 0; y <= kNbCandidateEdges; ++y)
            for (int z = 0; z <= kNbCandidateEdges; ++z)
               boxes[y][z] = BoxesAtLeast(y, z);
      }
      std::uint64_t boxes[kNbCandidateEdges + 1][kNbCandidateEdges + 1];
   };

   std::uint64_t mBoxesHoldingEveryPoint[kNbCandidateEdges];
};
} // namespace

AsymmetricUnit::AsymmetricUnit() : mXmin(0), mXmax(1), mYmin(0), mYmax(1), mZmin(0), mZmax(1)
{
   DebugMessage(5, "AsymmetricUnit::AsymmetricUnit()");
}

AsymmetricUnit::~AsymmetricUnit()
{
   DebugMessage(5, "AsymmetricUnit::~AsymmetricUnit(SpGroup)");
}

void AsymmetricUnit::SetSpaceGroup(const SpaceGroup& group)
{
   DebugMessage(5, "AsymmetricUnit::SetSpaceGroup(SpGroup)");
   mXmin = 0;
   mYmin = 0;
   mZmin = 0;
   mXmax = 1;
   mYmax = 1;
   mZmax = 1;
   if (group.GetSpaceGroupNumber() == 1) return;
   const CandidateBoxes boxes(group);
   REAL bestVolume = 1;
   for (int x = 0; x < kNbCandidateEdges; ++x)
      for (int y = 0; y < kNbCandidateEdges; ++y)
         for (int z = 0; z < kNbCandidateEdges; ++z)
         {
            const REAL maxX = kCandidateEdges[x];
            const REAL maxY = kCandidateEdges[y];
            const REAL maxZ = kCandidateEdges[z];
            // The remaining Z only make larger boxes.
            if (maxX * maxY * maxZ - kVolumeTolerance > bestVolume) break;
            if (!boxes.HoldsEveryPoint(x, y, z)) continue;
            mXmax = maxX;
            mYmax = maxY;
            mZmax = maxZ;
            DebugMessage(2, "->ACCEPTED:" << maxX << " " << maxY << " " << maxZ);
            bestVolume = maxX * maxY * maxZ;
            break;
         }
   WriteBoxDebugMessages();
}

void AsymmetricUnit::WriteBoxDebugMessages() const
{
   DebugMessage(5, "->Finished Generating Asymmetric Unit, with:");
   DebugMessage(10, "     0 <= x <= " << mXmax);
   DebugMessage(10, "     0 <= y <= " << mYmax);
   DebugMessage(10, "     0 <= z <= " << mZmax);
}
} // namespace Quilmore
