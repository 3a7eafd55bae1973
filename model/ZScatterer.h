#ifndef QUILMORE_MODEL_ZSCATTERER_H
#define QUILMORE_MODEL_ZSCATTERER_H

#include <istream>
#include <ostream>
#include <string>

#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilVector.h"
#include "model/Scatterer.h"
#include "model/ScatteringComponentList.h"
#include "model/ZAtom.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class Crystal;
class GlobalScatteringPower;
class ScatteringPower;
class ZMoveMinimizer;

// A molecule described by a Z-matrix: an ordered list of rows (ZAtom), each
// placed by a bond length, a bond angle and a dihedral angle relative to
// earlier rows. The molecule as a whole sits at the scatterer's position
// (fractions of the cell), its pivot row there, and is turned by the three
// orientation angles Phi, Chi and Psi (radians):
//    R = Rchi . Rphi . Rpsi on column vectors (about x by psi first, then
//    about z by phi, then about y by chi).
// Every bond length, angle, dihedral and occupancy is a parameter of the
// molecule, named after its row and reference rows ("Length3-1",
// "Angle3-1-0", "Dihed3-1-0-2", "Occupancy3").
//
// Coordinates and components are caches: the coordinates follow the
// scatterer clock and the crystal's cell (its lattice clock and its space
// group's clock), the components follow the coordinates.
class ZScatterer : public Scatterer
{
public:
   // Angles in radians; the caller adds the molecule to the crystal.
   ZScatterer(const std::string& name, Crystal* crystal, REAL x, REAL y, REAL z, REAL phi, REAL chi,
              REAL psi);
   // Rows, parameter attributes, orientation, pivot and faces of old.
   ZScatterer(const ZScatterer& old);
   ZScatterer& operator=(const ZScatterer&) = delete;
   ~ZScatterer() override;
   ZScatterer* CreateCopy() const override;
   const std::string& GetClassName() const override;

   // ---- Rows and parameters ----
   // Appends a row (angles in radians, length in Angstrom). Every reference
   // must name an earlier row (row 0 refers to row 0): a bad one, or a
   // molecule using the global scattering power, throws QuilmoreException
   // and leaves the molecule as it was.
   void AddAtom(const std::string& name, const ScatteringPower* power, long bondAtom,
                REAL bondLength, long angleAtom, REAL angle, long dihedAtom, REAL dihed,
                REAL occupancy);
   // Rebuilds every parameter with default attributes; bond lengths are
   // limited to 0.9 to 1.1 times their present value.
   void InitRefParList() override;
   ObjRegistry<ZAtom>& GetZAtomRegistry() { return mZAtomRegistry; }
   const ObjRegistry<ZAtom>& GetZAtomRegistry() const { return mZAtomRegistry; }
   long GetNbZAtom() const { return mNbAtom; }
   // Values of row i; an index outside the rows throws QuilmoreException.
   long GetZBondAtom(long i) const;
   long GetZAngleAtom(long i) const;
   long GetZDihedralAngleAtom(long i) const;
   REAL GetZBondLength(long i) const;
   REAL GetZAngle(long i) const;
   REAL GetZDihedralAngle(long i) const;

   REAL GetPhi() const { return mPhi; }
   REAL GetChi() const { return mChi; }
   REAL GetPsi() const { return mPsi; }
   // Stored as given (radians, no period applied); clicks the scatterer clock.
   void SetPhi(REAL phi);
   void SetChi(REAL chi);
   void SetPsi(REAL psi);
   // The row that sits at the scatterer's position. An index outside the
   // rows throws QuilmoreException (set it after the rows are added).
   long GetPivotAtomIndex() const { return mPivotAtomIndex; }
   void SetPivotAtomIndex(long pivotAtomIndex);
   // Triangles of row indices, drawn for a polyhedron; empty otherwise.
   const QuilMatrix<long>& GetDisplayFaceList() const { return mDisplayFaceList; }

   // ---- Global scattering power ----
   // On: the molecule scatters as one GlobalScatteringPower at its position
   // and takes no new row. Either switch rebuilds the parameter list.
   virtual void SetUseGlobalScatteringPower(bool useGlobalScattPow);
   bool IsUsingGlobalScatteringPower() const { return mUseGlobalScattPow; }

   // ---- Coordinates and components ----
   // Orthonormal coordinates (Angstrom) of the rows, in the crystal's frame.
   void UpdateCoordinates() const;
   const QuilVector<REAL>& GetXCoord() const;
   const QuilVector<REAL>& GetYCoord() const;
   const QuilVector<REAL>& GetZCoord() const;
   // One component per row with a power (fractions of the cell, the row's
   // occupancy), or one for the whole molecule under the global power.
   void UpdateScattCompList() const;
   long GetNbComponent() const override;
   const ScatteringComponentList& GetScatteringComponentList() const override;
   std::string GetComponentName(long i) const override;
   void Print() const override;

   // ---- The "ZScatterer" element (persistence/ZScattererXML.cpp) ----
   // Position, occupancy, orientation, the rows and the pivot row. A
   // polyhedron writes the same element and reads back as a plain molecule.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   // Appends the element's rows after those the molecule has; a power, row
   // or pivot named before it exists raises QuilmoreException.
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

   // ---- Optimisation ----
   // The ordinary move, or now and then (molecules of 10 rows or more) a
   // conformation jump: one torsion turned, then a short minimisation that
   // brings most atoms back where they were.
   void GlobalOptRandomMove(REAL mutationAmplitude,
                            const RefParType* type = gpRefParTypeQuilmore) override;
   // x, y, z share one group, Phi, Chi, Psi another; every other parameter
   // has its own.
   void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                     unsigned int& firstGroup) const override;
   // Deletes the move minimiser of the run.
   void EndOptimization() override;
   // The minimiser of the current run (null before its first jump).
   const ZMoveMinimizer* GetZMoveMinimizer() const { return mpZMoveMinimizer; }

   // ---- Fenske-Hall Z-matrix text (lengths in Angstrom, angles in degrees) ----
   // Appends the rows of the text, its references counted from the first
   // new row; missing atomic powers are created in the crystal. Bad text
   // throws QuilmoreException naming the line and changes nothing.
   void ImportFenskeHallZMatrix(std::istream& is);
   void ExportFenskeHallZMatrix(std::ostream& os) const;
   // The symbol written for a dummy row, read back as a dummy row.
   static const char* const FenskeHallDummySymbol;

   // ---- Drawing (defined by the drawing library, model/ZScattererDraw.cpp) ----
   std::ostream& POVRayDescription(std::ostream& os, bool onlyIndependentAtoms) const override;
   void GLInitDisplayList(bool onlyIndependentAtoms, REAL xMin, REAL xMax, REAL yMin, REAL yMax,
                          REAL zMin, REAL zMax, bool displayEnantiomer) const override;

protected:
   // Filled by ZPolyhedron: one row of three row indices per triangle.
   QuilMatrix<long> mDisplayFaceList;

private:
   // A row's new power reaches the components through here.
   friend class ZAtom;

   ZAtom& Row(long i) { return mZAtomRegistry.GetObj(i); }
   const ZAtom& Row(long i) const { return mZAtomRegistry.GetObj(i); }
   // Throws QuilmoreException when a reference of a new row i is not an
   // earlier row.
   void CheckRowReferences(const std::string& name, long i, long bondAtom, long angleAtom,
                           long dihedAtom) const;
   void AddMoleculeParameters();
   // The four parameters of row i; bond-length limits in Angstrom.
   void AddRowParameters(long i, REAL minBondLength, REAL maxBondLength);
   // Names row i's length, angle and dihedral parameters after the
   // references it has now.
   void RenameRowParameters(long i);
   // The dummy count, component index and components from the rows' powers.
   void RebuildComponentIndex();
   void CopyParameterAttributes(const ZScatterer& old);

   // Coordinates.
   // Whether the clock is newer than the crystal's cell (its parameters and
   // its space group); true without a crystal.
   bool IsNewerThanTheCrystalsCell(const RefinableObjClock& clock) const;
   bool AreCoordinatesCurrent() const;
   void BuildOrientationMatrix() const;
   void PlaceFirstThreeRows() const;
   void PlaceRowFromReferences(long j) const;
   void TranslatePivotToPosition() const;
   void FracToOrthOfCrystal(REAL& x, REAL& y, REAL& z) const;
   void OrthToFracOfCrystal(REAL& x, REAL& y, REAL& z) const;
   void ReportPlacedRows() const;

   // Conformation jumps.
   bool IsConformationJumpDrawn(const RefParType* type) const;
   void MakeConformationJump(REAL mutationAmplitude);
   void FreeInMinimizer(const REAL* value) const;
   void FreeRowConformationInMinimizer(long row, bool withDihedral) const;
   void FreeOrientationAndPositionInMinimizer(long turnedRow) const;
   void PrepareMoveOneAtom(long turnedRow, QuilVector<REAL>& weights) const;
   void PrepareMoveBeforeBond(long turnedRow, QuilVector<REAL>& weights) const;
   static REAL DrawTorsionChange(REAL step, REAL mutationAmplitude);

   // The global scattering power (model/ZScattererGlobalPower.cpp).
   void CreateGlobalScatteringPower();
   void DeleteGlobalScatteringPower();
   const ScatteringPower* GetGlobalScatteringPowerAsPower() const;

   mutable ScatteringComponentList mScattCompList;
   long mNbAtom;
   long mNbDummyAtom;
   // For component i, the index of its row.
   QuilVector<int> mComponentIndex;
   REAL mPhi; // radians
   REAL mChi;
   REAL mPsi;
   ObjRegistry<ZAtom> mZAtomRegistry; // owns the rows
   long mPivotAtomIndex;
   mutable QuilMatrix<REAL> mPhiChiPsiMatrix;
   bool mUseGlobalScattPow;
   GlobalScatteringPower* mpGlobalScattPow; // owned
   mutable QuilVector<REAL> mXCoord;        // Angstrom
   mutable QuilVector<REAL> mYCoord;
   mutable QuilVector<REAL> mZCoord;
   mutable RefinableObjClock mClockCoord;
   ZMoveMinimizer* mpZMoveMinimizer; // owned
};
} // namespace Quilmore

#endif
