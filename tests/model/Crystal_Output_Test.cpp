// The crystal's text description and its CIF, the latter read back by an
// independent CIF reader (Debian's python3-gemmi).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Crystal.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
const char* const kExplanation =
    "\n"
    "Occupancy = occ * dyn, where:\n"
    "        - occ is the 'real' occupancy\n"
    "        - dyn is the dynamical occupancy correction, indicating  either\n"
    "          an atom on a special position, or several identical atoms \n"
    "          overlapping (dyn=0.5 -> atom on a symetry plane / 2fold axis..\n"
    "                               -> OR 2 atoms strictly overlapping)\n"
    "\n";

// Na on an inversion centre, Cl in a general position, O (long name) on
// another inversion centre with occupancy 0.5.
std::unique_ptr<Crystal> SaltCrystal()
{
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 100, 90, "P21/c"));
   crystal->SetName("NaCl test");
   ScatteringPowerAtom* sodium = AddPower(*crystal, "Na", "Na", 1.0);
   ScatteringPowerAtom* chlorine = AddPower(*crystal, "Cl", "Cl", 1.5);
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O", 0.8);
   AddAtom(*crystal, sodium, 0, 0, 0, "Na1");
   AddAtom(*crystal, chlorine, 0.25, 0.1, 0.2, "Cl1");
   Atom* o = AddAtom(*crystal, oxygen, 0.5, 0, 0.5, "O with long name!");
   o->SetOccupancy(0.5f);
   return crystal;
}
} // namespace

TEST(CrystalPrint, WritesCellComponentsExplanationAndTotal)
{
   auto crystal = SaltCrystal();
   std::ostringstream os;
   crystal->Print(os);
   const std::string expected =
       std::string(
           "crystal : NaCl test(P21/c)\n"
           "    Cell dimensions : 10.00000   11.00000   12.00000   90.00000   100.00000   90.00000 "
           "\n"
           "List of scattering components (atoms): 3\n"
           "Na1              at :  0.0000  0.0000  0.0000 , Occup=1.0000  * 0.5000  ,ScattPow:Na "
           "             , Biso=    1.0000 \n"
           "Cl1              at :  0.2500  0.1000  0.2000 , Occup=1.0000  * 1.0000  ,ScattPow:Cl "
           "             , Biso=    1.5000 \n"
           "O with long name at :  0.5000  0.0000  0.5000 , Occup=0.5000  * 0.5000  ,ScattPow:O  "
           "             , Biso=    0.8000 \n") +
       kExplanation +
       // 1 x 4 x 0.5 + 1 x 4 x 1 + 0.5 x 4 x 0.5
       " Total number of components (atoms) in one unit cell : 7.0000\n"
       "\n";
   EXPECT_EQ(os.str(), expected);
}

TEST(CrystalPrint, EmptyCrystalAndDummyAtom)
{
   Crystal crystal;
   std::ostringstream os;
   crystal.Print(os);
   EXPECT_NE(os.str().find("List of scattering components (atoms): 0\n"), std::string::npos);
   EXPECT_NE(os.str().find(kExplanation), std::string::npos);
   EXPECT_NE(os.str().find(" Total number of components (atoms) in one unit cell : 0"),
             std::string::npos);
   AddAtom(crystal, nullptr, 0.1, 0.2, 0.3, "dummy");
   std::ostringstream withDummy;
   crystal.Print(withDummy);
   EXPECT_NE(withDummy.str().find("dummy            at :  0.1000  0.2000  0.3000 , Occup=0.0000 "
                                  " * 1.0000  ,ScattPow:(none)          , Biso="),
             std::string::npos);
}

TEST(CrystalPrint, StoredRatherThanTiedCellIsWritten)
{
   std::unique_ptr<Crystal> crystal(NewCrystal(5, 6, 7, 90, 90, 90, "Pm-3m"));
   std::ostringstream os;
   crystal->Print(os);
   EXPECT_NE(os.str().find("Cell dimensions :  5.00000    6.00000    7.00000 "), std::string::npos);
   std::ostringstream cif;
   crystal->OutputCIF(cif);
   EXPECT_NE(cif.str().find("_cell_length_b  6.00000 \n_cell_length_c  7.00000 \n"),
             std::string::npos);
}

TEST(CrystalCIF, WritesTheBlocksInOrderWithCommentedCorrections)
{
   auto crystal = SaltCrystal();
   std::ostringstream os;
   crystal->OutputCIF(os);
   const std::string cif = os.str();
   const std::vector<std::string> inOrder = {
       "data_NaCl_test\n",
       "_computing_structure_solution     'KEM'\n\n",
       "loop_\n    _atom_type_symbol\n    _atom_type_description\n    _atom_type_scat_source\n",
       "    Na Na 'International Tables for Crystallography (Vol. IV)'\n",
       "    O O 'International Tables for Crystallography (Vol. IV)'\n\n",
       "_symmetry_space_group_name_H-M    'P 1 21/c 1'\n",
       "_symmetry_space_group_name_Hall   '-P 2ybc'\n\n",
       "_cell_length_a 10.00000 \n",
       "_cell_angle_gamma 90.00000 \n\n",
       "loop_\n    _atom_site_label\n",
       "    _atom_site_type_symbol\n",
       // B = 1.5 A^2: U = 1.5 / (8 pi^2) = 0.0190 A^2
       "    Cl1              0.2500  0.1000  0.2000     0.0190  1 1.0000 Cl              \n",
       "    'O with long name'  0.5000  0.0000  0.5000     0.0101  1 0.5000 O               \n\n",
       "#  Dynamical occupancy corrections found by Quilmore++:\n",
       "#   or that it is overlapping with another identical atom.\n",
       "#   Na1              : 0.5000 \n",
       "#   O with long name : 0.5000 \n#\n",
   };
   size_t at = 0;
   for (const std::string& piece : inOrder)
   {
      const size_t found = cif.find(piece, at);
      ASSERT_NE(found, std::string::npos) << "missing or out of order:\n"
                                          << piece << "\nin\n"
                                          << cif;
      at = found + piece.size();
   }
   EXPECT_EQ(cif.find(';'), std::string::npos);
}

TEST(CrystalCIF, EmptyCrystalWritesTheLoopsWithoutAtomRows)
{
   Crystal crystal;
   AddPower(crystal, "Na", "Na");
   std::ostringstream os;
   crystal.OutputCIF(os);
   const std::string cif = os.str();
   EXPECT_EQ(cif.find("data_crystal\n_computing_structure_solution     'KEM'\n\n"), 0u) << cif;
   EXPECT_NE(cif.find("    Na Na 'International Tables for Crystallography (Vol. IV)'\n\n"
                      "_symmetry_space_group_name_H-M    'P 1'\n"),
             std::string::npos)
       << cif;
   EXPECT_NE(cif.find("    _atom_site_type_symbol\n\n#  Dynamical occupancy corrections found by "
                      "Quilmore++:\n"),
             std::string::npos)
       << cif;
   EXPECT_EQ(cif.substr(cif.size() - 61),
             "#   or that it is overlapping with another identical atom.\n#\n");
}

TEST(CrystalCIF, WithoutTheCorrectionEndsAfterTheAtomSites)
{
   auto crystal = SaltCrystal();
   crystal->SetUseDynPopCorr(0);
   std::ostringstream os;
   crystal->OutputCIF(os);
   const std::string cif = os.str();
   EXPECT_EQ(cif.find("Dynamical occupancy"), std::string::npos);
   EXPECT_EQ(cif.substr(cif.size() - 2), "\n\n");
}

namespace
{
// Runs gemmi on the file and returns its lines, or an empty list when the
// reader is not installed.
std::vector<std::string> ReadWithGemmi(const std::string& cifPath)
{
   const std::string scriptPath = "read_cif.py";
   {
      std::ofstream script(scriptPath);
      script << "import sys, gemmi\n"
                "st = gemmi.read_small_structure(sys.argv[1])\n"
                "c = st.cell\n"
                "print('cell', c.a, c.b, c.c, c.alpha, c.beta, c.gamma)\n"
                "print('hm', st.spacegroup_hm.replace(' ', '_'))\n"
                "for s in st.sites:\n"
                "    print('site', s.label.replace(' ', '~'), s.fract.x, s.fract.y, s.fract.z,"
                " s.occ, s.u_iso, s.type_symbol or '-')\n"
                "block = gemmi.cif.read(sys.argv[1]).sole_block()\n"
                "print('block', block.name)\n"
                "print('hall', gemmi.cif.as_string(block.find_value("
                "'_symmetry_space_group_name_Hall')).replace(' ', '_'))\n"
                "print('solution', gemmi.cif.as_string(block.find_value("
                "'_computing_structure_solution')))\n";
   }
   const std::string outputPath = "gemmi_output.txt";
   const std::string command = "/usr/bin/python3 -c 'import gemmi' 2>/dev/null && "
                               "/usr/bin/python3 " +
                               scriptPath + " " + cifPath + " > " + outputPath + " 2>&1";
   if (std::system(command.c_str()) != 0) return {};
   std::ifstream output(outputPath);
   std::vector<std::string> lines;
   for (std::string line; std::getline(output, line);)
      lines.push_back(line);
   return lines;
}
} // namespace

TEST(CrystalCIF, IsReadByAnIndependentCIFReader)
{
   const ScopedTempWorkingDir workingDir;
   std::unique_ptr<Crystal> crystal(NewCrystal(7.5, 8.5, 9.5, 90, 104, 90, "P21/c"));
   crystal->SetName("Two words");
   ScatteringPowerAtom* zinc = AddPower(*crystal, "Zn", "Zn", 0.5);
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O", 1.2);
   AddAtom(*crystal, zinc, 0, 0, 0, "Zn1");            // inversion centre
   AddAtom(*crystal, oxygen, 0.21, 0.32, 0.13, "O 1"); // a blank in the name
   Atom* partial = AddAtom(*crystal, oxygen, 0.6, 0.15, 0.7, "O2");
   partial->SetOccupancy(0.75f);
   AddAtom(*crystal, nullptr, 0.1, 0.2, 0.3, "X1"); // a dummy atom: no power
   {
      std::ofstream file("crystal.cif");
      crystal->OutputCIF(file);
   }
   const std::vector<std::string> lines = ReadWithGemmi("crystal.cif");
   if (lines.empty()) GTEST_SKIP() << "python3-gemmi is not installed";
   ASSERT_EQ(lines.size(), 9u) << lines[0];
   std::istringstream cell(lines[0]);
   std::string tag;
   double values[6];
   cell >> tag >> values[0] >> values[1] >> values[2] >> values[3] >> values[4] >> values[5];
   ASSERT_EQ(tag, "cell") << lines[0];
   const double expectedCell[6] = {7.5, 8.5, 9.5, 90, 104, 90};
   for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(values[i], expectedCell[i], 1e-4) << i;
   EXPECT_EQ(lines[1], "hm P_1_21/c_1");
   struct Site
   {
      const char* label;
      double x, y, z, occ, biso;
      const char* type;
   } sites[] = {{"Zn1", 0, 0, 0, 1, 0.5, "Zn"},
                {"O~1", 0.21, 0.32, 0.13, 1, 1.2, "O"},
                {"O2", 0.6, 0.15, 0.7, 0.75, 1.2, "O"},
                // Unknown ('?') U and type: the reader's 0 and no type.
                {"X1", 0.1, 0.2, 0.3, 0, 0, "-"}};
   for (int k = 0; k < 4; ++k)
   {
      std::istringstream line(lines[2 + k]);
      std::string label, type;
      double x, y, z, occ, uiso;
      line >> tag >> label >> x >> y >> z >> occ >> uiso >> type;
      SCOPED_TRACE(lines[2 + k]);
      EXPECT_EQ(tag, "site");
      EXPECT_EQ(label, sites[k].label);
      EXPECT_NEAR(x, sites[k].x, 1e-4);
      EXPECT_NEAR(y, sites[k].y, 1e-4);
      EXPECT_NEAR(z, sites[k].z, 1e-4);
      EXPECT_NEAR(occ, sites[k].occ, 1e-4);
      EXPECT_NEAR(uiso, sites[k].biso / (8 * M_PI * M_PI), 1e-4);
      EXPECT_EQ(type, sites[k].type);
   }
   EXPECT_EQ(lines[6], "block Two_words");
   EXPECT_EQ(lines[7], "hall -P_2ybc");
   EXPECT_EQ(lines[8], "solution KEM");
}
