// The crystal's text description and its CIF, the latter read back by two
// independent CIF readers (Debian's python3-gemmi and python3-pymatgen).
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
// Compared character by character with what Print writes, so its spelling, double blanks and
// trailing blank are part of the expected text and change only together with Print.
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
   // The group has four operations. On an inversion centre they fall together in twos, which is
   // where the correction 0.5 of the first and third atoms comes from.
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 100, 90, "P21/c"));
   crystal->SetName("NaCl test");
   ScatteringPowerAtom* sodium = AddPower(*crystal, "Na", "Na", 1.0);
   ScatteringPowerAtom* chlorine = AddPower(*crystal, "Cl", "Cl", 1.5);
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O", 0.8);
   AddAtom(*crystal, sodium, 0, 0, 0, "Na1");
   AddAtom(*crystal, chlorine, 0.25, 0.1, 0.2, "Cl1");
   // The name has 17 characters; the expected texts below show it cut to 16, without the
   // exclamation mark.
   Atom* o = AddAtom(*crystal, oxygen, 0.5, 0, 0.5, "O with long name!");
   // A real occupancy of 0.5 on top of a correction of 0.5 shows that the two factors are written
   // apart and both enter the total.
   o->SetOccupancy(0.5f);
   return crystal;
}
} // namespace

TEST(CrystalPrint, WritesCellComponentsExplanationAndTotal)
{
   auto crystal = SaltCrystal();
   std::ostringstream os;
   crystal->Print(os);
   // The whole output is compared, so column widths and the blanks before line ends count too. The
   // total at the end is 2 + 4 + 1 = 7.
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
   // The pattern stops after the first 0, so the number of decimals is left open.
   EXPECT_NE(os.str().find(" Total number of components (atoms) in one unit cell : 0"),
             std::string::npos);
   // A null scattering power makes a dummy atom: it is listed with the power "(none)" and
   // occupancy 0.
   AddAtom(crystal, nullptr, 0.1, 0.2, 0.3, "dummy");
   std::ostringstream withDummy;
   crystal.Print(withDummy);
   // The pattern ends at "Biso=": the value printed for an atom without a power is not checked.
   EXPECT_NE(withDummy.str().find("dummy            at :  0.1000  0.2000  0.3000 , Occup=0.0000 "
                                  " * 1.0000  ,ScattPow:(none)          , Biso="),
             std::string::npos);
}

TEST(CrystalPrint, StoredRatherThanTiedCellIsWritten)
{
   // The cubic group ties b and c to a, so the tied cell would read 5, 5, 5. Both outputs must
   // show the stored edges 5, 6, 7 instead.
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
   // Fragments in the order in which they must appear. Inside a fragment every blank counts, while
   // text between two fragments is not checked. For the long-named atom B = 0.8 gives U = 0.8 / (8
   // pi^2) = 0.0101, and its label is quoted because it holds blanks.
   const std::vector<std::string> inOrder = {
       "data_NaCl_test\n",
       "_computing_structure_solution     'KEM'\n\n",
       "loop_\n    _atom_type_symbol\n    _atom_type_description\n    _atom_type_scat_source\n",
       "    Na Na 'International Tables for Crystallography (Vol. IV)'\n",
       "    O O 'International Tables for Crystallography (Vol. IV)'\n\n",
       "_symmetry_space_group_name_H-M    'P 1 21/c 1'\n",
       "_symmetry_space_group_name_Hall   '-P 2ybc'\n\n",
       // Every operation, the inverted ones after the others.
       "loop_\n    _symmetry_equiv_pos_as_xyz\n    'x,y,z'\n    '-x,y+1/2,-z+1/2'\n    '-x,-y,-z'\n"
       "    'x,-y+1/2,z+1/2'\n\n",
       "_cell_length_a 10.00000 \n",
       "_cell_angle_gamma 90.00000 \n\n",
       "loop_\n    _atom_site_label\n",
       "    _atom_site_type_symbol\n",
       // B = 1.5 A^2: U = 1.5 / (8 pi^2) = 0.0190 A^2
       "    Cl1              0.2500  0.1000  0.2000     0.0190  Uiso 1.0000 Cl              \n",
       "    'O with long name'  0.5000  0.0000  0.5000     0.0101  Uiso 0.5000 O               "
       "\n\n",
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
      // The next search starts behind this match, so a fragment that stands too early in the file
      // is reported as missing or out of order.
      at = found + piece.size();
   }
   // In a CIF a semicolon at the start of a line opens a multi-line text field; the output uses
   // none.
   EXPECT_EQ(cif.find(';'), std::string::npos);
}

TEST(CrystalCIF, EmptyCrystalWritesTheLoopsWithoutAtomRows)
{
   Crystal crystal;
   // A power without any atom: its element is still listed among the atom types, while the
   // atom-site loop has a header and no rows.
   AddPower(crystal, "Na", "Na");
   std::ostringstream os;
   crystal.OutputCIF(os);
   const std::string cif = os.str();
   // Found at position 0: the file begins with the data block, and a crystal without a name gets
   // the block name "crystal".
   EXPECT_EQ(cif.find("data_crystal\n_computing_structure_solution     'KEM'\n\n"), 0u) << cif;
   EXPECT_NE(cif.find("    Na Na 'International Tables for Crystallography (Vol. IV)'\n\n"
                      "_symmetry_space_group_name_H-M    'P 1'\n"),
             std::string::npos)
       << cif;
   EXPECT_NE(cif.find("    _atom_site_type_symbol\n\n#  Dynamical occupancy corrections found by "
                      "Quilmore++:\n"),
             std::string::npos)
       << cif;
   // 61 is the length of the expected ending: 58 characters and a line break, then "#" and a line
   // break. A shorter text would make substr throw, which fails the test as well.
   EXPECT_EQ(cif.substr(cif.size() - 61),
             "#   or that it is overlapping with another identical atom.\n#\n");
}

TEST(CrystalCIF, WithoutTheCorrectionEndsAfterTheAtomSites)
{
   auto crystal = SaltCrystal();
   // With the correction off, the commented block has to vanish as a whole, so the file ends with
   // the blank line that closes the atom-site loop.
   crystal->SetUseDynPopCorr(0);
   std::ostringstream os;
   crystal->OutputCIF(os);
   const std::string cif = os.str();
   EXPECT_EQ(cif.find("Dynamical occupancy"), std::string::npos);
   EXPECT_EQ(cif.substr(cif.size() - 2), "\n\n");
}

namespace
{
// Whether the Python module can be imported: asked apart from the reading,
// so that a reader that rejects the file is a failure, not a skip.
bool HasPythonModule(const std::string& module)
{
   // The module name goes into a shell command, so it must be a plain dotted name such as
   // pymatgen.io.cif. The output is thrown away, because the exit status is the answer.
   const std::string command = "/usr/bin/python3 -c 'import " + module + "' > /dev/null 2>&1";
   // A missing interpreter also gives a status other than 0 and so counts as a missing module.
   return std::system(command.c_str()) == 0;
}

// Lines "<reader> <what> <values...>" that the readers print about a CIF.
struct ReaderOutput
{
   // The values of every line, by its first two words ("gemmi cell").
   std::multimap<std::string, std::vector<std::string>> lines;

   // For keys that come once per file, such as "gemmi cell"; an absent key gives an empty vector,
   // which the callers' size checks or comparisons catch. Where a key repeats, find may return any
   // of its lines, so those need AllValues.
   std::vector<std::string> Values(const std::string& key) const
   {
      const auto found = lines.find(key);
      return found == lines.end() ? std::vector<std::string>() : found->second;
   }
   // A multimap keeps equal keys in the order they were added, so the sites come back in the order
   // of the file and can be compared index by index.
   std::vector<std::vector<std::string>> AllValues(const std::string& key) const
   {
      std::vector<std::vector<std::string>> all;
      for (auto range = lines.equal_range(key); range.first != range.second; ++range.first)
         all.push_back(range.first->second);
      return all;
   }
};

// Each script reads every file named on its command line, announcing each
// with a line "<reader> file <path>".
const char* const kGemmiScript =
    "import sys, gemmi\n"
    "for path in sys.argv[1:]:\n"
    "  print('gemmi file', path)\n"
    "  st = gemmi.read_small_structure(path)\n"
    "  c = st.cell\n"
    "  print('gemmi cell', c.a, c.b, c.c, c.alpha, c.beta, c.gamma)\n"
    "  print('gemmi hm', st.spacegroup_hm.replace(' ', '_'))\n"
    "  sg = st.find_spacegroup()\n"
    "  print('gemmi setting', sg.xhm().replace(' ', '_'), len(sg.operations()))\n"
    "  for s in st.sites:\n"
    "      print('gemmi site', s.label.replace(' ', '~'), s.fract.x, s.fract.y, s.fract.z,"
    " s.occ, s.u_iso, s.type_symbol or '-')\n"
    "  counts = {}\n"
    "  for s in st.get_all_unit_cell_sites():\n"
    "      counts[s.type_symbol] = counts.get(s.type_symbol, 0) + s.occ\n"
    "  for symbol in sorted(counts):\n"
    "      print('gemmi count', symbol, counts[symbol])\n"
    "  block = gemmi.cif.read(path).sole_block()\n"
    "  print('gemmi block', block.name)\n"
    "  print('gemmi hall', gemmi.cif.as_string(block.find_value("
    "'_symmetry_space_group_name_Hall')).replace(' ', '_'))\n"
    "  print('gemmi solution', gemmi.cif.as_string(block.find_value("
    "'_computing_structure_solution')))\n"
    "  print('gemmi types', *[gemmi.cif.as_string(v) for v in "
    "block.find_loop('_atom_site_thermal_displace_type')])\n"
    "  ops = [gemmi.Op(gemmi.cif.as_string(v)) for v in "
    "block.find_loop('_symmetry_equiv_pos_as_xyz')]\n"
    "  print('gemmi equivalent', sorted(o.triplet() for o in ops) == "
    "sorted(o.triplet() for o in sg.operations()), len(ops))\n";

// Warnings are silenced because error output ends up among the lines to be parsed. With
// primitive=False the cell stays as written: the face-centred spinel would otherwise be reduced to
// a quarter of its 56 atoms, 14, and the counts would not match.
const char* const kPymatgenScript = "import sys, warnings\n"
                                    "warnings.simplefilter('ignore')\n"
                                    "from pymatgen.io.cif import CifParser\n"
                                    "for path in sys.argv[1:]:\n"
                                    "  print('pymatgen file', path)\n"
                                    "  s = CifParser(path).get_structures(primitive=False)[0]\n"
                                    "  print('pymatgen cell', *s.lattice.abc, *s.lattice.angles)\n"
                                    "  for symbol, n in sorted(s.composition.as_dict().items()):\n"
                                    "    print('pymatgen count', symbol, n)\n";

// What a reader said about each file, in the order of the paths. A reader
// that fails on a file says nothing of the files after it.
struct ReaderRun
{
   // True if the script ended with status 0 and announced as many files as it was given; files may
   // be indexed by path number only then.
   bool succeeded = false;
   // Everything the script printed, error messages included, for the failure messages of the
   // tests.
   std::string text;
   std::vector<ReaderOutput> files;
};

// Writes the script, runs it over the paths and sorts its printed lines by file. It leaves
// reader.py and reader.txt in the current directory, so a test sets up its ScopedTempWorkingDir
// first.
ReaderRun RunReader(const char* script, const std::vector<std::string>& cifPaths)
{
   {
      // The inner block closes the stream, so the script is completely on disk before Python
      // starts.
      std::ofstream file("reader.py");
      file << script;
   }
   ReaderRun run;
   std::string command = "/usr/bin/python3 reader.py";
   // The paths are joined by blanks without quotes, so none may contain a blank or a character
   // special to the shell.
   for (const std::string& path : cifPaths)
      command += " " + path;
   run.succeeded = std::system((command + " > reader.txt 2>&1").c_str()) == 0;
   std::ifstream file("reader.txt");
   for (std::string line; std::getline(file, line);)
   {
      run.text += line + "\n";
      std::istringstream words(line);
      std::string reader, what, word;
      words >> reader >> what;
      // An announcement opens the entry for its file, and the lines that follow go there until the
      // next announcement.
      if (what == "file") run.files.emplace_back();
      // Lines ahead of the first announcement, such as the message of a failed import, are kept in
      // the text alone.
      if (run.files.empty()) continue;
      std::vector<std::string> values;
      while (words >> word)
         values.push_back(word);
      // "gemmi cell 7.5 8.5 ..." is stored under "gemmi cell" with the rest as values. Splitting
      // at blanks is why the script replaces the blanks inside names and symbols.
      run.files.back().lines.emplace(reader + " " + what, values);
   }
   // Catches a script that ended with status 0 but announced fewer or more files than it was
   // given.
   run.succeeded = run.succeeded && run.files.size() == cifPaths.size();
   return run;
}

void ExpectCell(const std::vector<std::string>& values, const double (&expected)[6])
{
   // A failed ASSERT leaves this helper but not the test that called it. It stands first because
   // the loop reads six values.
   ASSERT_EQ(values.size(), 6u);
   for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(std::stod(values[i]), expected[i], 1e-4) << i;
}

// Atoms of the unit cell by element, as a reader counts them.
std::map<std::string, double> Counts(const ReaderOutput& output, const std::string& key)
{
   std::map<std::string, double> counts;
   // A line without exactly a symbol and a number is skipped; the missing element then shows up in
   // ExpectCounts.
   for (const std::vector<std::string>& values : output.AllValues(key))
      if (values.size() == 2) counts[values[0]] = std::stod(values[1]);
   return counts;
}

void ExpectCounts(const std::map<std::string, double>& counts,
                  const std::map<std::string, double>& expected)
{
   // Equal sizes, together with each expected element being found, mean that the reader saw no
   // additional element.
   ASSERT_EQ(counts.size(), expected.size());
   for (const auto& element : expected)
   {
      ASSERT_EQ(counts.count(element.first), 1u) << element.first;
      EXPECT_NEAR(counts.at(element.first), element.second, 1e-6) << element.first;
   }
}
} // namespace

TEST(CrystalCIF, IsReadByAnIndependentCIFReader)
{
   const ScopedTempWorkingDir workingDir;
   // The test gives the short symbol P21/c, while the file and thus the reader have the full one,
   // P 1 21/c 1.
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
      // The block closes the file before the reader, a separate process, opens it.
      std::ofstream file("crystal.cif");
      crystal->OutputCIF(file);
   }
   if (!HasPythonModule("gemmi")) GTEST_SKIP() << "python3-gemmi is not installed";
   const ReaderRun run = RunReader(kGemmiScript, {"crystal.cif"});
   // Has to come before files[0] is used: after a failed run the vector may be empty.
   ASSERT_TRUE(run.succeeded) << run.text;
   const ReaderOutput& gemmi = run.files[0];
   ExpectCell(gemmi.Values("gemmi cell"), {7.5, 8.5, 9.5, 90, 104, 90});
   EXPECT_EQ(gemmi.Values("gemmi hm"), std::vector<std::string>{"P_1_21/c_1"});
   EXPECT_EQ(gemmi.Values("gemmi setting"), (std::vector<std::string>{"P_1_21/c_1", "4"}));
   // The expected sites in the order they were added. B is turned into U below: 1.2 / (8 pi^2) =
   // 0.0152 A^2. The blank in "O 1" comes back as "~" from the script.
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
   const std::vector<std::vector<std::string>> read = gemmi.AllValues("gemmi site");
   ASSERT_EQ(read.size(), 4u) << run.text;
   for (int k = 0; k < 4; ++k)
   {
      SCOPED_TRACE(sites[k].label);
      // A site line has seven values: label, x, y, z, occupancy, U and type. The script prints "-"
      // for an empty type, as otherwise the line would be one value short.
      ASSERT_EQ(read[k].size(), 7u);
      EXPECT_EQ(read[k][0], sites[k].label);
      EXPECT_NEAR(std::stod(read[k][1]), sites[k].x, 1e-4);
      EXPECT_NEAR(std::stod(read[k][2]), sites[k].y, 1e-4);
      EXPECT_NEAR(std::stod(read[k][3]), sites[k].z, 1e-4);
      EXPECT_NEAR(std::stod(read[k][4]), sites[k].occ, 1e-4);
      EXPECT_NEAR(std::stod(read[k][5]), sites[k].biso / (8 * M_PI * M_PI), 1e-4);
      EXPECT_EQ(read[k][6], sites[k].type);
   }
   EXPECT_EQ(gemmi.Values("gemmi block"), std::vector<std::string>{"Two_words"});
   EXPECT_EQ(gemmi.Values("gemmi hall"), std::vector<std::string>{"-P_2ybc"});
   EXPECT_EQ(gemmi.Values("gemmi solution"), std::vector<std::string>{"KEM"});
   EXPECT_EQ(gemmi.Values("gemmi types"),
             (std::vector<std::string>{"Uiso", "Uiso", "Uiso", "Uiso"}));
   // "True" says that the operations listed in the file are the same set as those of the group the
   // reader found, whatever their order; 4 is their number.
   EXPECT_EQ(gemmi.Values("gemmi equivalent"), (std::vector<std::string>{"True", "4"}));
}

namespace
{
// One crystal to be written, given by the fields up to the atoms, and what a reader must make of
// its file, given by the fields after them.
struct SettingCase
{
   const char* name;
   const char* symbol;
   double cell[6];
   // Inside this struct the name hides the library's Atom; code outside has to write
   // SettingCase::Atom.
   struct Atom
   {
      const char* element;
      double x, y, z;
   };
   std::vector<Atom> atoms;
   // The reader's setting (gemmi's extended Hermann-Mauguin symbol), its
   // number of operations, and the atoms of one cell by element: the
   // multiplicities of the sites, counted by hand from International
   // Tables A.
   const char* setting;
   // Lattice centrings are included: for the face-centred spinel 48 x 4 = 192.
   int nbOperation;
   std::map<std::string, double> cellContents;
};

// A spinel in origin choice 2 (Mg on 8a at 1/8 1/8 1/8, Al on 16d, O on
// 32e); an R -3 crystal on rhombohedral axes (a general position, 6 atoms,
// and the inversion centre at the origin, 1); a P 21/c one (general 4,
// inversion centre 2). Read in the other origin or on hexagonal axes, the
// cell would hold other numbers of atoms.
std::vector<SettingCase> SettingCases()
{
   // The contents follow from the operations divided by how many of them leave a site in place:
   // 192 / 24 = 8 Mg, 192 / 12 = 16 Al and 192 / 6 = 32 O. In the monoclinic case Zn has 4 / 2 =
   // 2. The names serve as file names too, so they hold no blanks.
   return {
       {"spinel",
        "F d -3 m:2",
        {8.0832, 8.0832, 8.0832, 90, 90, 90},
        {{"Mg", 0.125, 0.125, 0.125}, {"Al", 0.5, 0.5, 0.5}, {"O", 0.2624, 0.2624, 0.2624}},
        "F_d_-3_m:2",
        192,
        {{"Mg", 8}, {"Al", 16}, {"O", 32}}},
       {"rhombohedral",
        "R -3:R",
        {5.6, 5.6, 5.6, 56, 56, 56},
        {{"Fe", 0.1, 0.2, 0.35}, {"Ti", 0, 0, 0}},
        "R_-3:R",
        6,
        {{"Fe", 6}, {"Ti", 1}}},
       {"monoclinic",
        "P 1 21/c 1",
        {7.5, 8.5, 9.5, 90, 104, 90},
        {{"Zn", 0, 0, 0}, {"O", 0.21, 0.32, 0.13}},
        "P_1_21/c_1",
        4,
        {{"Zn", 2}, {"O", 4}}},
   };
}

std::string WriteSettingCase(const SettingCase& setting)
{
   std::unique_ptr<Crystal> crystal(NewCrystal(setting.cell[0], setting.cell[1], setting.cell[2],
                                               setting.cell[3], setting.cell[4], setting.cell[5],
                                               setting.symbol));
   crystal->SetName(setting.name);
   std::map<std::string, ScatteringPowerAtom*> powers;
   int k = 0;
   for (const SettingCase::Atom& atom : setting.atoms)
   {
      // Atoms of one element share one scattering power, which is created at the first of them.
      if (powers.count(atom.element) == 0)
         powers[atom.element] = AddPower(*crystal, atom.element, atom.element);
      // The number runs over the whole crystal, not per element, so the labels of the spinel are
      // Mg1, Al2 and O3.
      AddAtom(*crystal, powers[atom.element], atom.x, atom.y, atom.z,
              atom.element + std::to_string(++k));
   }
   const std::string path = std::string(setting.name) + ".cif";
   // The stream is closed when the function returns, so the file is complete before a reader is
   // started on it.
   std::ofstream file(path);
   crystal->OutputCIF(file);
   return path;
}
} // namespace

// Every setting case written to its file.
std::vector<std::string> WriteSettingCases()
{
   std::vector<std::string> paths;
   // The order of the cases becomes the order of the paths and so of ReaderRun::files; the tests
   // rely on it when they pair a case with its output by index.
   for (const SettingCase& setting : SettingCases())
      paths.push_back(WriteSettingCase(setting));
   return paths;
}

TEST(CrystalCIF, GemmiReadsTheSettingTheCellAndTheSites)
{
   const ScopedTempWorkingDir workingDir;
   if (!HasPythonModule("gemmi")) GTEST_SKIP() << "python3-gemmi is not installed";
   // The files are written while the argument is evaluated, before the reader runs, and land in
   // the temporary directory set up above.
   const ReaderRun run = RunReader(kGemmiScript, WriteSettingCases());
   ASSERT_TRUE(run.succeeded) << run.text;
   const std::vector<SettingCase> settings = SettingCases();
   for (size_t c = 0; c < settings.size(); ++c)
   {
      const SettingCase& setting = settings[c];
      const ReaderOutput& gemmi = run.files[c];
      SCOPED_TRACE(setting.name);
      ExpectCell(gemmi.Values("gemmi cell"), setting.cell);
      // The setting must be recognised with its origin choice or axes, for example "F_d_-3_m:2"
      // with 192 operations.
      EXPECT_EQ(gemmi.Values("gemmi setting"),
                (std::vector<std::string>{setting.setting, std::to_string(setting.nbOperation)}))
          << run.text;
      EXPECT_EQ(gemmi.Values("gemmi equivalent"),
                (std::vector<std::string>{"True", std::to_string(setting.nbOperation)}));
      const std::vector<std::vector<std::string>> sites = gemmi.AllValues("gemmi site");
      // Checked before the loop, which uses one index for both lists.
      ASSERT_EQ(sites.size(), setting.atoms.size());
      for (size_t k = 0; k < sites.size(); ++k)
      {
         // Value 0 is the label, so the coordinates start at 1.
         EXPECT_NEAR(std::stod(sites[k][1]), setting.atoms[k].x, 1e-4);
         EXPECT_NEAR(std::stod(sites[k][2]), setting.atoms[k].y, 1e-4);
         EXPECT_NEAR(std::stod(sites[k][3]), setting.atoms[k].z, 1e-4);
      }
      // The count tests the special positions: if images that coincide were not merged, the
      // spinel's Mg would come to 192 instead of 8.
      ExpectCounts(Counts(gemmi, "gemmi count"), setting.cellContents);
   }
}

TEST(CrystalCIF, PymatgenBuildsTheSameCellContents)
{
   const ScopedTempWorkingDir workingDir;
   if (!HasPythonModule("pymatgen.io.cif")) GTEST_SKIP() << "python3-pymatgen is not installed";
   // One run of the script reads the three files, so a failure on one of them fails the test here,
   // with the reader's output as the message.
   const ReaderRun run = RunReader(kPymatgenScript, WriteSettingCases());
   ASSERT_TRUE(run.succeeded) << run.text;
   const std::vector<SettingCase> settings = SettingCases();
   for (size_t c = 0; c < settings.size(); ++c)
   {
      SCOPED_TRACE(settings[c].name);
      ExpectCell(run.files[c].Values("pymatgen cell"), settings[c].cell);
      // This script prints just the cell and the counts. A wrong origin or wrong axes would
      // therefore show as a wrong number of atoms, such as Ti other than 1 in the rhombohedral
      // cell.
      ExpectCounts(Counts(run.files[c], "pymatgen count"), settings[c].cellContents);
   }
}
