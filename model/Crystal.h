#ifndef QUILMORE_MODEL_CRYSTAL_H
#define QUILMORE_MODEL_CRYSTAL_H

#include <iostream>
#include <string>
#include <vector>

#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilVector.h"
#include "model/DistanceTable.h"
#include "model/ScatteringComponentList.h"
#include "model/UnitCell.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"
#include "spacegroup/SpaceGroup.h"

namespace Quilmore
{
class Scatterer;
class ScatteringPower;

// Parameter types of the cell: "Crystal" below the root, "Unit Cell" below
// it, and "Length" and "Angle" below "Unit Cell". The GUI fixes every "Unit
// Cell" parameter when it starts a run.
extern RefParType* const gpRefParTypeCrystal;
extern RefParType* const gpRefParTypeUnitCell;
extern RefParType* const gpRefParTypeUnitCellLength;
extern RefParType* const gpRefParTypeUnitCellAngle;

// One crystal structure: a unit cell with a space group, the scatterers
// placed in it and the scattering powers they use. The crystal owns both
// and deletes them on removal or at its own destruction, scatterers first.
//
// It hands the structure-factor code one flat list of scattering
// components, with a dynamical occupancy correction that makes copies of
// one kind overlapping through symmetry or by coincidence count as about
// one atom; it offers the optimiser one cost function (anti-bump,
// pro-merge) and a random move that sometimes swaps two scatterers; and it
// writes itself as text and CIF.
//
// Derived data (matrices, component list, distance table, correction) are
// caches rebuilt lazily, each when a clock of its inputs is newer than its
// own; so the const operations that read them may rebuild them.
class Crystal : public RefinableObj
{
public:
   // Cell 10, 11, 12 A, angles pi/2 + 0.1, 0.2, 0.3 radians, group "P1".
   Crystal();
   // Angles in radians; sg is a space-group symbol.
   Crystal(const REAL a, const REAL b, const REAL c, const REAL alpha, const REAL beta,
           const REAL gamma, const std::string& sg);
   // A crystal for a library object's own computations (a global scattering
   // power's): the same, but listed in no registry, so that no window or
   // file ever sees it.
   struct InternalUse
   {
   };
   Crystal(const REAL a, const REAL b, const REAL c, const REAL alpha, const REAL beta,
           const REAL gamma, const std::string& sg, InternalUse);
   ~Crystal() override;

   const std::string& GetClassName() const override;

   // (Re)initialises space group, cell (stored as given, untied), options,
   // parameters and matrices; keeps scatterers, powers and anti-bump
   // distances.
   void Init(const REAL a, const REAL b, const REAL c, const REAL alpha, const REAL beta,
             const REAL gamma, const std::string& sg, const std::string& name);

   // Scatterers: the crystal takes ownership; removal deletes. Removing a
   // scatterer that the crystal does not hold throws QuilmoreException and
   // deletes nothing.
   void AddScatterer(Scatterer* scatt);
   void RemoveScatterer(Scatterer* scatt);
   long GetNbScatterer() const;
   Scatterer& GetScatterer(const long i);
   const Scatterer& GetScatterer(const long i) const;
   ObjRegistry<Scatterer>& GetScattererRegistry();
   const ObjRegistry<Scatterer>& GetScattererRegistry() const;

   // Scattering powers: the crystal takes ownership; removal deletes. A
   // power that a scatterer of the crystal still uses, or that the crystal
   // does not hold, is not removed: that throws QuilmoreException and the
   // power stays.
   void AddScatteringPower(ScatteringPower* scattPow);
   void RemoveScatteringPower(ScatteringPower* scattPow);
   ObjRegistry<ScatteringPower>& GetScatteringPowerRegistry();
   const ObjRegistry<ScatteringPower>& GetScatteringPowerRegistry() const;

   SpaceGroup& GetSpaceGroup();
   const SpaceGroup& GetSpaceGroup() const;

   QuilPeer* WXCreate(wxWindow* parent) override;

   // ---- The "Crystal" element of the object file (persistence/CrystalXML.cpp) ----
   // The name, space group, cell, occupancy-correction option, powers,
   // scatterers and anti-bump distances; powers come before the scatterers
   // and distances that name them.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   // Deletes the crystal's scatterers and powers, then reads the element's
   // own. A space-group symbol that names no group, a power named before it
   // is read and an option the crystal lacks raise QuilmoreException.
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

   // ---- Unit cell ----
   // Lattice parameter i (0 a, 1 b, 2 c in A; 3 alpha, 4 beta, 5 gamma in
   // radians) with the ties of the crystal system applied.
   REAL LatticePar(const int i) const;
   // Writes the ties into the stored values.
   void UpdateLatticePar();
   // Builds B, M and their inverses when the cell changed. Angles for which
   // no cell exists throw QuilmoreException; the previous cell is kept.
   void InitMatrices() const;
   const QuilMatrix<REAL>& GetBMatrix() const;
   // In-place conversions: fractions to A with M, and back; Miller indices
   // to orthonormal reciprocal coordinates (1/A) with B, and back.
   void FracToOrth(REAL& x, REAL& y, REAL& z) const;
   void OrthToFrac(REAL& x, REAL& y, REAL& z) const;
   void MillerToOrth(REAL& x, REAL& y, REAL& z) const;
   void OrthToMiller(REAL& x, REAL& y, REAL& z) const;
   const RefinableObjClock& GetClockLatticePar() const;
   // Creates the six cell parameters, or updates which of them are used.
   void InitRefParList();

   // ---- Components and dynamical occupancy correction ----
   virtual const ScatteringComponentList& GetScatteringComponentList() const;
   // Distances in A.
   void CalcDynPopCorr(const REAL overlapDist, const REAL mergeDist) const;
   void ResetDynPopCorr() const;
   void SetUseDynPopCorr(const int choice);

   // ---- Distance tables ----
   // Builds the distance table unless it is current and was built with at
   // least this margin (A) around the asymmetric unit.
   void CalcDistTable(const bool fast, const REAL margin) const;
   // Shortest distance (A) between each pair of components, symmetry
   // included; distances of at most minDistance from a component to its
   // own copies are ignored; 0 where no copy was found.
   QuilMatrix<REAL> MinDistanceTable(const REAL minDistance) const;
   void PrintMinDistanceTable(const REAL minDistance, std::ostream& os) const;
   // The table of the last build, read by the correction and the cost.
   const DistanceTable& GetDistanceTable() const;

   // ---- Anti-bump and pro-merge cost ----
   // Distance in A; merging allowed when the two kinds are equal.
   void SetBumpMergeDistance(const ScatteringPower& pow1, const ScatteringPower& pow2,
                             const REAL dist);
   void SetBumpMergeDistance(const ScatteringPower& pow1, const ScatteringPower& pow2,
                             const REAL dist, const bool allowMerge);
   REAL GetBumpMergeCostFunction() const;
   // Squared anti-bump distances (A^2) and merge flags by kind index:
   // empty until the first distance is set, then 200 x 200.
   const QuilMatrix<REAL>& GetBumpMergeDistanceTable() const;
   const QuilMatrix<bool>& GetBumpMergeAllowTable() const;
   // Kind indices that the anti-bump tables hold: 0 to 199.
   static const long NbBumpMergeKind = 200;

   unsigned int GetNbCostFunction() const override;
   const std::string& GetCostFunctionName(unsigned int id) const override;
   const std::string& GetCostFunctionDescription(unsigned int id) const override;
   REAL GetCostFunctionValue(unsigned int id) override;

   // ---- Optimisation ----
   void GlobalOptRandomMove(REAL mutationAmplitude,
                            const RefParType* type = gpRefParTypeQuilmore) override;
   void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                     unsigned int& firstGroup) const override;
   void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false) override;

   // ---- Drawing (defined by the drawing library, model/CrystalDraw.cpp) ----
   // The OpenGL calls of the crystal between the caller's glNewList and
   // glEndList; the box is in cell fractions.
   virtual void GLInitDisplayList(const bool onlyIndependentAtoms = false, const REAL xMin = -.1,
                                  const REAL xMax = 1.1, const REAL yMin = -.1,
                                  const REAL yMax = 1.1, const REAL zMin = -.1,
                                  const REAL zMax = 1.1) const;

   // ---- Text and CIF ----
   // The description for the user (pass std::cout for the console); a
   // separate operation from the virtual RefinableObj::Print(), which a
   // crystal inherits unchanged.
   using RefinableObj::Print;
   void Print(std::ostream& os) const;
   virtual void OutputCIF(std::ostream& os) const;

private:
   // Neighbour range and full-merge distance (A) of the correction that the
   // component list applies.
   static constexpr REAL DynPopCorrOverlapDistance = 1.0f;
   static constexpr REAL DynPopCorrMergeDistance = 0.1f;

   void ConstructMembers();
   CellTieKey GetCellTieKey() const;
   bool AreStoredTiesCurrent() const;
   bool IsComponentListCurrent() const;
   void CollectComponents() const;
   void FillComponentKinds() const;
   void FillDistanceTableInput(DistanceTableInput& input) const;
   // Throws QuilmoreException naming the scatterer of the component.
   [[noreturn]] void ThrowNonFiniteComponent(const long component) const;
   void ReportComponentWithoutNeighbour(const long component, const REAL overlapDist) const;
   bool IsScatteringPowerInUse(const ScatteringPower& scattPow) const;
   // Whether the component list of the last rebuild refers to it.
   bool IsScatteringPowerInComponentList(const ScatteringPower& scattPow) const;
   REAL GetBumpMergeMargin() const;

   // a, b, c (A), alpha, beta, gamma (radians), as stored: the values that
   // the six parameters point at. Mutable because the const matrix build
   // puts back the last possible cell when it meets an impossible one.
   mutable QuilVector<REAL> mCellDim;
   SpaceGroup mSpaceGroup;
   ObjRegistry<Scatterer> mScattererRegistry;
   mutable QuilMatrix<REAL> mBMatrix;
   mutable QuilMatrix<REAL> mBMatrixInvert;
   mutable QuilMatrix<REAL> mOrthMatrix;
   mutable QuilMatrix<REAL> mOrthMatrixInvert;
   // The stored cell of the last build of the matrices: an impossible cell
   // falls back to it.
   mutable REAL mLastPossibleCell[6];
   mutable DistanceTable mDistTable;
   mutable ScatteringComponentList mScattCompList;
   RefObjOpt mUseDynPopCorr;
   QuilMatrix<REAL> mBumpMergeDistance2;
   QuilMatrix<bool> mAllowMerge;
   // Largest anti-bump distance set (A): the distance table must reach it.
   REAL mBumpMergeMaxDistance;
   ObjRegistry<ScatteringPower> mScatteringPowerRegistry;

   RefinableObjClock mClockScattererList;
   RefinableObjClock mClockLatticePar;
   mutable RefinableObjClock mClockMetricMatrix;
   mutable RefinableObjClock mClockScattCompList;
   mutable RefinableObjClock mClockDistTable;
   RefinableObjClock mClockLatticeParUpdate;
   mutable RefinableObjClock mClockDynPopCorr;

   RefObjOpt mDisplayEnantiomer;

   // Work arrays of the hot path, reused from trial to trial: positions of
   // the components for the distance table, kind of each component (-1:
   // takes part in no kind test) and the same within the anti-bump range.
   mutable std::vector<REAL> mComponentXYZ;
   mutable std::vector<long> mComponentKind;
   mutable std::vector<long> mComponentBumpKind;
};

// The process-wide list "List of all Crystals": every crystal is in it from
// construction to destruction. It deletes no crystal.
ObjRegistry<Crystal>& GetCrystalRegistry();
extern ObjRegistry<Crystal>& gCrystalRegistry;

} // namespace Quilmore

#endif
