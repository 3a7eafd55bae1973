// The crystal's text description for the user and its CIF.
#include <cmath>

#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"
#include "spacegroup/sgformat.h" // RTMx2XYZ for the symmetry operations

namespace Quilmore
{
namespace
{
// Written where a component has no scattering power (a dummy atom).
const char* const kNoScatteringPowerName = "(none)";

// The program named on the CIF's structure-solution line. Kem has no public
// web address, so the line names the program alone rather than point
// readers at an address that would lead nowhere.
const char* const kProgramReference = "KEM";

// A CIF data-block name: the crystal's name with its blanks replaced, so
// that the block name stays one word.
std::string CIFDataBlockName(const std::string& name)
{
   std::string blockName = name.empty() ? std::string("crystal") : name;
   for (char& character : blockName)
      if (character == ' ' || character == '\t') character = '_';
   return blockName;
}

// A CIF value: quoted when a reader would otherwise split it or read it as
// a reserved word, else as it stands.
std::string CIFValue(const std::string& text)
{
   bool needsQuotes = text.empty() || text[0] == '_' || text[0] == '#' || text[0] == '$' ||
                      text[0] == '\'' || text[0] == '"' || text[0] == ';' || text[0] == '[' ||
                      text[0] == ']';
   for (const char character : text)
      if (character == ' ' || character == '\t') needsQuotes = true;
   if (!needsQuotes) return text;
   // A quote inside is harmless unless followed by a blank.
   return "'" + text + "'";
}

// A text column of the atom-site loop: cut to the width first, then quoted
// if needed, then padded so that the columns stay aligned; a quoted text
// that fills the width is followed by a blank to keep it apart.
std::string CIFColumn(const std::string& text, const size_t width)
{
   std::string column = CIFValue(text.substr(0, width));
   if (column.size() < width)
      column.append(width - column.size(), ' ');
   else if (column.size() > width)
      column += ' ';
   return column;
}

// The Hermann-Mauguin symbol of the setting with the table's extension,
// the origin choice or the axes ("F d -3 m:2", "R -3:R"): without it a
// reader takes the other origin or the hexagonal axes.
std::string HermannMauguinWithSetting(const SgTableEntry& entry)
{
   if (entry.hermannMauguin == nullptr) return "?";
   std::string symbol = entry.hermannMauguin;
   if (entry.extension != nullptr && *entry.extension != '\0')
      symbol += std::string(":") + entry.extension;
   return symbol;
}

// Every operation of the group as "x,y,z" text, in the order of its
// symmetric positions: lattice translations outer, operations inner, then
// the same combined with the inversion. A Hall symbol that matches no table
// row still reaches a reader this way, and so does any setting.
void WriteSymmetryOperations(std::ostream& os, const SgOps& ops, bool applyInversion)
{
   os << "loop_" << std::endl << "    _symmetry_equiv_pos_as_xyz" << std::endl;
   const int nbHalf = applyInversion ? 2 : 1;
   for (int half = 0; half < nbHalf; ++half)
      for (int t = 0; t < ops.nLTr; ++t)
         for (int s = 0; s < ops.nSeitz; ++s)
         {
            const SgSeitzOp& op = ops.Seitz[s];
            int rotation[9], translation[3];
            for (int k = 0; k < 9; ++k)
               rotation[k] = half == 0 ? op.R[k] : -op.R[k];
            for (int row = 0; row < 3; ++row)
            {
               const int direct = op.T[row] + ops.LTr[t][row];
               const int value = half == 0 ? direct : ops.inversionT[row] - direct;
               translation[row] = ((value % SgSTBF) + SgSTBF) % SgSTBF;
            }
            char text[128];
            const char* xyz =
                RTMx2XYZ(rotation, translation, 1, SgSTBF, false, false, false, text, sizeof(text));
            os << "    '" << (xyz != nullptr ? xyz : "?") << "'" << std::endl;
         }
}

void WriteCell(std::ostream& os, const char* separator, const REAL* cell)
{
   for (int i = 0; i < 6; ++i)
   {
      const REAL value = i < 3 ? cell[i] : cell[i] * UnitCell::DegreesPerRadian;
      os << FormatFloat(value, 8, 5);
      if (i < 5) os << separator;
   }
}
} // namespace

void Crystal::Print(std::ostream& os) const
{
   DebugMessageEnter(5, "Crystal::Print()");
   InitMatrices();
   os << "crystal : " << GetName() << "(" << mSpaceGroup.GetName() << ")" << std::endl;
   os << "    Cell dimensions : ";
   WriteCell(os, "  ", mCellDim.rawData());
   os << std::endl;
   const ScatteringComponentList& components = GetScatteringComponentList();
   os << "List of scattering components (atoms): " << components.GetNbComponent() << std::endl;
   long index = 0;
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      const ScatteringComponentList& own = scatt.GetScatteringComponentList();
      for (long k = 0; k < own.GetNbComponent(); ++k, ++index)
      {
         const ScatteringComponent& component = own(k);
         os << FormatString(scatt.GetComponentName(k), 16)
            << " at : " << FormatFloat(component.mX, 7, 4) << FormatFloat(component.mY, 7, 4)
            << FormatFloat(component.mZ, 7, 4)
            << ", Occup=" << FormatFloat(component.mOccupancy, 6, 4) << " * "
            << FormatFloat(components(index).mDynPopCorr, 6, 4) << " ,ScattPow:";
         if (component.mpScattPow == nullptr)
            os << FormatString(kNoScatteringPowerName, 16) << ", Biso=" << FormatString("", 11);
         else
            os << FormatString(component.mpScattPow->GetName(), 16)
               << ", Biso=" << FormatFloat(component.mpScattPow->GetBiso(), 10, 4);
         os << std::endl;
      }
   }
   os << std::endl
      << "Occupancy = occ * dyn, where:" << std::endl
      << "        - occ is the 'real' occupancy" << std::endl
      << "        - dyn is the dynamical occupancy correction, indicating  either" << std::endl
      << "          an atom on a special position, or several identical atoms " << std::endl
      << "          overlapping (dyn=0.5 -> atom on a symetry plane / 2fold axis.." << std::endl
      << "                               -> OR 2 atoms strictly overlapping)" << std::endl
      << std::endl;
   const REAL nbSymmetric = static_cast<REAL>(mSpaceGroup.GetNbSymmetrics(false, false));
   REAL nbAtomPerCell = 0;
   for (long i = 0; i < components.GetNbComponent(); ++i)
      nbAtomPerCell += components(i).mOccupancy * nbSymmetric * components(i).mDynPopCorr;
   os << " Total number of components (atoms) in one unit cell : " << nbAtomPerCell << std::endl
      << std::endl;
   DebugMessageLeave(5, "Crystal::Print():End");
}

void Crystal::OutputCIF(std::ostream& os) const
{
   DebugMessageEnter(5, "Crystal::OutputCIF()");
   InitMatrices();
   os << "data_" << CIFDataBlockName(GetName()) << std::endl;
   os << "_computing_structure_solution     '" << kProgramReference << "'" << std::endl
      << std::endl;
   os << "loop_" << std::endl
      << "    _atom_type_symbol" << std::endl
      << "    _atom_type_description" << std::endl
      << "    _atom_type_scat_source" << std::endl;
   for (long p = 0; p < mScatteringPowerRegistry.GetNb(); ++p)
   {
      const ScatteringPower& scattPow = mScatteringPowerRegistry.GetObj(p);
      os << "    " << CIFValue(scattPow.GetName()) << " " << CIFValue(scattPow.GetSymbol()) << " "
         << "'International Tables for Crystallography (Vol. IV)'" << std::endl;
   }
   os << std::endl;
   const SgTableEntry& entry = mSpaceGroup.GetSgTableEntry();
   const std::string hall = entry.hall != nullptr ? entry.hall : "?";
   os << "_symmetry_space_group_name_H-M    '" << HermannMauguinWithSetting(entry) << "'"
      << std::endl;
   os << "_symmetry_space_group_name_Hall   '" << hall << "'" << std::endl;
   os << std::endl;
   WriteSymmetryOperations(os, mSpaceGroup.GetSgOps(), mSpaceGroup.IsCentrosymmetric());
   os << std::endl;
   static const char* const cellTags[6] = {"_cell_length_a ",   "_cell_length_b ",
                                           "_cell_length_c ",   "_cell_angle_alpha ",
                                           "_cell_angle_beta ", "_cell_angle_gamma "};
   for (int i = 0; i < 6; ++i)
   {
      const REAL value = i < 3 ? mCellDim(i) : mCellDim(i) * UnitCell::DegreesPerRadian;
      os << cellTags[i] << FormatFloat(value, 8, 5) << std::endl;
   }
   os << std::endl;
   const ScatteringComponentList& components = GetScatteringComponentList();
   os << "loop_" << std::endl
      << "    _atom_site_label" << std::endl
      << "    _atom_site_fract_x" << std::endl
      << "    _atom_site_fract_y" << std::endl
      << "    _atom_site_fract_z" << std::endl
      << "    _atom_site_U_iso_or_equiv" << std::endl
      << "    _atom_site_thermal_displace_type" << std::endl
      << "    _atom_site_occupancy" << std::endl
      << "    _atom_site_type_symbol" << std::endl;
   const REAL oneOverPi = static_cast<REAL>(1.0 / M_PI);
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      const ScatteringComponentList& own = scatt.GetScatteringComponentList();
      for (long k = 0; k < own.GetNbComponent(); ++k)
      {
         const ScatteringComponent& component = own(k);
         os << "    " << CIFColumn(scatt.GetComponentName(k), 16) << FormatFloat(component.mX, 7, 4)
            << FormatFloat(component.mY, 7, 4) << FormatFloat(component.mZ, 7, 4);
         // CIF's unknown value '?' stands for what a dummy atom lacks.
         if (component.mpScattPow == nullptr)
            os << FormatString("         ?", 11);
         else
            os << FormatFloat(component.mpScattPow->GetBiso() * 0.125f * oneOverPi * oneOverPi, 10,
                              4);
         os << " Uiso " << FormatFloat(component.mOccupancy, 6, 4)
            << (component.mpScattPow == nullptr ? CIFColumn("?", 16)
                                                : CIFColumn(component.mpScattPow->GetName(), 16))
            << std::endl;
      }
   }
   os << std::endl;
   if (mUseDynPopCorr.GetChoice() == 1)
   {
      // Comment lines, not a text field: a text field here would be read
      // as a value of the atom-site loop.
      os << "#  Dynamical occupancy corrections found by Quilmore++:" << std::endl
         << "#   values below 1. (100%) indicate a correction," << std::endl
         << "#   which means either that the atom is on a special position," << std::endl
         << "#   or that it is overlapping with another identical atom." << std::endl;
      long index = 0;
      for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
      {
         const Scatterer& scatt = mScattererRegistry.GetObj(s);
         for (long k = 0; k < scatt.GetNbComponent(); ++k, ++index)
            os << "#   " << FormatString(scatt.GetComponentName(k), 16) << " : "
               << FormatFloat(components(index).mDynPopCorr, 6, 4) << std::endl;
      }
      os << "#" << std::endl;
   }
   DebugMessageLeave(5, "Crystal::OutputCIF()");
}

} // namespace Quilmore
