// Fenske-Hall Z-matrix import and export, against files written by an
// independent program (Open Babel) and its Cartesian coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZTestHelpers.h"
#include "foundations/QuilmoreException.h"
#include "model/ZScatterer.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Feeds Fenske-Hall text to a molecule in an oblique crystal, from strings or fixture files, and
// checks the resulting rows, parameters, limits and shape, as well as the text written back.
// References in the text count atoms from 1 and angles are in degrees, while the molecule counts
// rows from 0 and holds radians, so many expected values are shifted by one or converted. Shapes
// are judged by superposing the computed coordinates on reference points, which leaves the
// molecule's position and orientation out of the comparison. An import appends rows, so tests that
// need a clean start make a new molecule for each text.
const std::string kFixtureDir = std::string(QUILMORE_TEST_DATA_DIR) + "/fenske-hall/";

// The atoms of an XYZ file: count, title, then symbol x y z (Angstrom).
std::vector<Point> ReadXyz(const std::string& fileName)
{
   std::ifstream file(fileName);
   std::string line;
   // A file that cannot be opened leaves the count at 0, and the function then returns no points.
   long count = 0;
   file >> count;
   // Extracting the count stops before its newline, so the first getline only finishes that line
   // and the second one takes the title. With a single getline the title would be read as the
   // first atom.
   std::getline(file, line);
   std::getline(file, line);
   std::vector<Point> points;
   for (long i = 0; i < count; ++i)
   {
      std::string symbol;
      Point p;
      file >> symbol >> p[0] >> p[1] >> p[2];
      points.push_back(p);
   }
   return points;
}

class FenskeHallTest : public ::testing::Test
{
protected:
   // Members are initialised in the order of declaration, so the crystal has to stay above the
   // molecule that is added to it. The molecule is a plain pointer that the fixture never deletes.
   std::unique_ptr<Crystal> crystal = NewObliqueCrystal();
   ZScatterer* molecule = AddMolecule(*crystal, "Mol", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);

   // A null target means the fixture's own molecule.
   void Import(const std::string& text, ZScatterer* target = nullptr)
   {
      std::istringstream is(text);
      CaptureStdout quiet;
      (target ? target : molecule)->ImportFenskeHallZMatrix(is);
   }
   void ImportFile(const std::string& fileName)
   {
      std::ifstream is(fileName);
      // A fatal assertion returns only from this helper; the calling test goes on with whatever
      // rows the molecule has.
      ASSERT_TRUE(is.good()) << fileName;
      CaptureStdout quiet;
      molecule->ImportFenskeHallZMatrix(is);
   }
};
} // namespace

TEST_F(FenskeHallTest, ThreeAtomsWithTheirPowersAndConsoleLines)
{
   // Each row carries only the references it can have: none for the first atom, a bond for the
   // second, a bond and an angle for the third.
   std::istringstream is("3\nC 1\nC 1 1.54\nO 2 1.43 1 120\n");
   CaptureStdout console;
   molecule->ImportFenskeHallZMatrix(is);
   long nbAdded = 0;
   // Searching backwards from position 0 can match only at the start of the line, so this is a
   // prefix test.
   for (const std::string& line : console.linesWithoutTracker())
      if (line.rfind("Added atom:", 0) == 0) ++nbAdded;
   EXPECT_EQ(nbAdded, 3);
   ASSERT_EQ(molecule->GetNbZAtom(), 3);
   const ObjRegistry<ZAtom>& rows = molecule->GetZAtomRegistry();
   // Names are made from the symbol and the atom's position counted from 1, so the oxygen in row 2
   // is O3.
   EXPECT_EQ(rows.GetObj(0).GetName(), "C1");
   EXPECT_EQ(rows.GetObj(1).GetName(), "C2");
   EXPECT_EQ(rows.GetObj(2).GetName(), "O3");
   // The text says atom 1 and the row says 0; likewise the oxygen's references 2 and 1 become rows
   // 1 and 0.
   EXPECT_EQ(molecule->GetZBondAtom(1), 0);
   EXPECT_EQ(molecule->GetZBondAtom(2), 1);
   EXPECT_EQ(molecule->GetZAngleAtom(2), 0);
   EXPECT_FLOAT_EQ(molecule->GetZBondLength(1), 1.54f);
   EXPECT_FLOAT_EQ(molecule->GetZBondLength(2), 1.43f);
   EXPECT_FLOAT_EQ(molecule->GetZAngle(2), static_cast<REAL>(120 * 0.017453292519943295));
   EXPECT_GE(crystal->GetScatteringPowerRegistry().Find("C", "ScatteringPowerAtom", true), 0);
   EXPECT_GE(crystal->GetScatteringPowerRegistry().Find("O", "ScatteringPowerAtom", true), 0);
   // Limits around the values read.
   const RefinablePar& length = molecule->GetPar(7 + 4);
   // Seven parameters belong to the molecule and each row adds four, so index 7 + 4 = 11 is the
   // length of row 1. Its limits are the value read, 1.54, less and plus 0.03.
   EXPECT_EQ(length.GetName(), "Length1-0");
   EXPECT_FLOAT_EQ(length.GetMin(), 1.51f);
   EXPECT_FLOAT_EQ(length.GetMax(), 1.57f);
   EXPECT_TRUE(length.IsLimited());
}

TEST_F(FenskeHallTest, TitleLineIsDroppedWhenTheTextStartsWithNoDigit)
{
   const std::string body = "2\nC 1\nN 1 1.2\n";
   // The first character decides: " 5 leading blank" holds a number but starts with a blank, so it
   // is dropped as a title, as is an empty line. The empty string stands for text without a title,
   // whose first line is the count itself.
   const std::string titles[] = {"", "Title\n", " 5 leading blank\n", "\n",
                                 std::string(150, 'T') + "\n"};
   for (const std::string& title : titles)
   {
      ZScatterer* m = AddMolecule(*crystal, "T");
      Import(title + body, m);
      EXPECT_EQ(m->GetNbZAtom(), 2) << title;
      EXPECT_FLOAT_EQ(m->GetZBondLength(1), 1.2f);
   }
}

TEST_F(FenskeHallTest, DihedralLimitsAfterImport)
{
   Import("4\nC 1\nC 1 1.54\nC 2 1.54 1 109.5\nC 3 1.54 2 109.5 1 180\n");
   // Index 7 + 4 * 3 + 2 = 21 skips the molecule's parameters, rows 0 to 2, and the length and
   // angle of row 3.
   const RefinablePar& dihed = molecule->GetPar(7 + 4 * 3 + 2);
   EXPECT_EQ(dihed.GetName(), "Dihed3-2-1-0");
   // The range is 0.01 radian to each side of 180 degrees. Its upper end lies above pi and is not
   // wrapped to a negative angle.
   EXPECT_NEAR(dihed.GetMin(), M_PI - 0.01, 1e-6);
   EXPECT_NEAR(dihed.GetMax(), M_PI + 0.01, 1e-6);
   EXPECT_TRUE(dihed.IsLimited());
}

TEST_F(FenskeHallTest, ExportThenImportKeepsGeometryAndNames)
{
   ScatteringPowerAtom* carbon = AddPower(*crystal, "C");
   ScatteringPowerAtom* nitrogen = AddPower(*crystal, "N");
   {
      CaptureStdout quiet;
      molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
      molecule->AddAtom("N2", nitrogen, 0, 1.47f, 0, 0, 0, 0, 1);
      // A null power makes a dummy row: it is exported with the symbol X and later rows may refer
      // to it, as C5 does for its bond.
      molecule->AddAtom("X3", nullptr, 1, 1.0f, 0, 1.91f, 0, 0, 1);
      molecule->AddAtom("C4", carbon, 1, 1.33f, 0, 2.1f, 2, -2.5f, 1);
      molecule->AddAtom("C5", carbon, 3, 1.52f, 1, 1.95f, 0, 1.05f, 1);
   }
   std::ostringstream os;
   molecule->ExportFenskeHallZMatrix(os);
   const std::vector<std::string> lines = CaptureStdout::SplitLines(os.str());
   ASSERT_EQ(lines.size(), 6u);
   EXPECT_EQ(lines[0], "5");
   EXPECT_EQ(lines[1], "C 1");
   EXPECT_EQ(lines[2], "N 1 1.47");
   // Bond row 1 is written as atom 2. The comparison stops before the angle, whose digits come
   // from converting 1.91 radians to degrees.
   EXPECT_EQ(lines[3].substr(0, 6), "X 2 1 ");
   EXPECT_EQ(lines[4].substr(0, 2), "C ");

   ZScatterer* back = AddMolecule(*crystal, "Back", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
   const long nbPower = crystal->GetScatteringPowerRegistry().GetNb();
   Import(os.str(), back);
   // Carbon and nitrogen are found in the crystal and used again, and the dummy row X brings no
   // power of its own.
   EXPECT_EQ(crystal->GetScatteringPowerRegistry().GetNb(), nbPower);
   ASSERT_EQ(back->GetNbZAtom(), 5);
   EXPECT_EQ(back->GetNbComponent(), 4);
   // The text holds symbols but no names. These names come back only because they already follow
   // the pattern of symbol and position.
   const char* const names[] = {"C1", "N2", "X3", "C4", "C5"};
   for (long i = 0; i < 5; ++i)
   {
      EXPECT_EQ(back->GetZAtomRegistry().GetObj(i).GetName(), names[i]);
      EXPECT_EQ(back->GetZBondAtom(i), molecule->GetZBondAtom(i));
      EXPECT_NEAR(back->GetZBondLength(i), molecule->GetZBondLength(i), 1e-5);
      EXPECT_NEAR(back->GetZAngle(i), molecule->GetZAngle(i), 1e-5);
      // The angles are compared as plain numbers, so -2.5 has to return as -2.5 and not as the
      // equivalent 3.783.
      EXPECT_NEAR(back->GetZDihedralAngle(i), molecule->GetZDihedralAngle(i), 1e-5);
   }
   EXPECT_LT(SuperposedRmsd(OrthonormalCoordinates(*back), OrthonormalCoordinates(*molecule)),
             1e-4);
}

TEST_F(FenskeHallTest, ExportOfNoRowAndOneRow)
{
   std::ostringstream empty;
   molecule->ExportFenskeHallZMatrix(empty);
   // A molecule without rows writes nothing at all, not even a count of 0.
   EXPECT_EQ(empty.str(), "");
   ScatteringPowerAtom* carbon = AddPower(*crystal, "C");
   CaptureStdout quiet;
   molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
   std::ostringstream one;
   molecule->ExportFenskeHallZMatrix(one);
   // The first row is written with a reference of 1 although it has no bond; its stored bond row 0
   // is shifted like the others.
   EXPECT_EQ(one.str(), "1\nC 1\n");
}

// Bad text: an exception naming the line, and neither the molecule nor the
// crystal changes.
TEST_F(FenskeHallTest, BadTextIsRefusedAndChangesNothing)
{
   struct Case
   {
      const char* text;
      const char* line;
   } cases[] = {
       {"3\nC 1\nC 1 1.54\n", "line 3"},               // truncated
       {"", "line 0"},                                 // empty
       {"Title only\n", "line 1"},                     // no count
       {"2\nC 1\nC 1 1.5x\n", "line 3"},               // unreadable length
       {"2\nC 1\nC one 1.5\n", "line 3"},              // unreadable reference
       {"2\nC 1\nC 1\n", "line 3"},                    // missing field
       {"2\nC 1\nC 1 1.5 7\n", "line 3"},              // extra field
       {"2\nC 1\nC 1 1.5\nC 2 1.5 1 109\n", "line 4"}, // more rows than the count
       {"2\nC 1\nC 2 1.5\n", "line 3"},                // reference to itself
       {"3\nC 1\nC 1 1.5\nC 0 1.5 1 109\n", "line 4"}, // reference 0
       {"4\nC 1\nC 1 1.5\nC 2 1.5 1 109\nC 3 1.5 2 109 4 60\n", "line 5"},
       {"2\nC 1\nQq 1 1.5\n", "line 3"}, // unknown element
       {"2\nC 1\nC 1 -1.5\n", "line 3"}, // negative length
       {"2\nC 1\nC 1 nan\n", "line 3"},  // not finite
       {"2\nC 1\nC 1 1001\n", "line 3"}, // longer than any bond
       // Lengths near the REAL range once gave infinite coordinates.
       {"3\nC 1\nC 1 3e38\nC 2 3e38 1 180\n", "line 3"},
       {"-2\n", "line 1"},                                  // negative count
       {"2 3\nC 1\nC 1 1.5\n", "line 1"},                   // count not alone
       {"T\n3\nC 1\nC 1 1.5\nC 2 1.5 1 1e999\n", "line 5"}, // out of range number
   };
   ScopedTempWorkingDir workingDir;
   for (const Case& c : cases)
   {
      const long nbPower = crystal->GetScatteringPowerRegistry().GetNb();
      std::istringstream is(c.text);
      CaptureStdout console;
      EXPECT_THROW(molecule->ImportFenskeHallZMatrix(is), QuilmoreException) << c.text;
      // The line number is looked for in the console output, not in the exception object.
      EXPECT_NE(console.text().find(c.line), std::string::npos) << c.text << console.text();
      EXPECT_EQ(molecule->GetNbZAtom(), 0) << c.text;
      EXPECT_EQ(molecule->GetNbPar(), 7) << c.text;
      // Several cases have good carbon rows before the bad line, so a power created while reading
      // those rows would show up here.
      EXPECT_EQ(crystal->GetScatteringPowerRegistry().GetNb(), nbPower) << c.text;
   }
}

// Files written by Open Babel from its XYZ coordinates: the imported
// molecule superposes on those coordinates.
TEST_F(FenskeHallTest, OpenBabelFilesReadBackAsTheSameMolecule)
{
   for (const char* name : {"ethanol", "ibuprofen"})
   {
      ZScatterer* m = AddMolecule(*crystal, name);
      std::ifstream is(kFixtureDir + name + ".fhz");
      ASSERT_TRUE(is.good()) << name;
      {
         CaptureStdout quiet;
         m->ImportFenskeHallZMatrix(is);
      }
      const std::vector<Point> expected = ReadXyz(kFixtureDir + name + ".xyz");
      // Atoms are paired by index, so the counts have to agree before the two shapes are
      // superposed.
      ASSERT_EQ(static_cast<long>(expected.size()), m->GetNbZAtom()) << name;
      const double rmsd = SuperposedRmsd(OrthonormalCoordinates(*m), expected);
      EXPECT_LT(rmsd, 0.01) << name;
      // The mirror image does not superpose: the dihedral signs are checked.
      std::vector<Point> mirrored = expected;
      for (Point& p : mirrored)
         p[0] = -p[0];
      // This works because neither shape equals its mirror image: a dihedral of 300.1 degrees, or
      // -59.9, becomes +59.9 when x is negated.
      EXPECT_GT(SuperposedRmsd(OrthonormalCoordinates(*m), mirrored), 0.1) << name;
      std::cerr << name << ": RMSD " << rmsd << " Angstrom\n";
   }
}

// An import appends: the file's references count from the first new row,
// so the new rows keep the file's shape, wherever they start.
TEST_F(FenskeHallTest, ImportIntoAMoleculeWithRowsAppendsTheFileAsItStands)
{
   ImportFile(kFixtureDir + "ibuprofen.fhz");
   const long firstRow = molecule->GetNbZAtom();
   ImportFile(kFixtureDir + "ethanol.fhz");
   ASSERT_EQ(molecule->GetNbZAtom(), firstRow + 9);
   // O3 bonds to C2 with angle atom C1; the H of atom 9 bonds to O3, angle
   // C2, dihedral C1 (the file's "H 3 0.972 2 107.560 1 300.1").
   EXPECT_EQ(molecule->GetZBondAtom(firstRow + 2), firstRow + 1);
   // Reference n of the appended file becomes row firstRow + n - 1, so atom 1 is firstRow itself
   // and not row 0 of the ibuprofen.
   EXPECT_EQ(molecule->GetZAngleAtom(firstRow + 2), firstRow);
   EXPECT_EQ(molecule->GetZBondAtom(firstRow + 8), firstRow + 2);
   EXPECT_EQ(molecule->GetZAngleAtom(firstRow + 8), firstRow + 1);
   EXPECT_EQ(molecule->GetZDihedralAngleAtom(firstRow + 8), firstRow);
   EXPECT_NEAR(molecule->GetZBondLength(firstRow + 1), 1.514, 1e-6);
   const std::vector<Point> all = OrthonormalCoordinates(*molecule);
   const std::vector<Point> ethanol(all.begin() + firstRow, all.end());
   // Only the inner shape of the ethanol is compared; where it lies relative to the ibuprofen does
   // not matter.
   EXPECT_LT(SuperposedRmsd(ethanol, ReadXyz(kFixtureDir + "ethanol.xyz")), 0.01);
   // The rows before the import keep their shape too.
   const std::vector<Point> ibuprofen(all.begin(), all.begin() + firstRow);
   EXPECT_LT(SuperposedRmsd(ibuprofen, ReadXyz(kFixtureDir + "ibuprofen.xyz")), 0.01);
}

// Open Babel writes the files again from the committed coordinates; they
// read back as the committed ones do. Runs only where obabel is installed.
TEST_F(FenskeHallTest, RegeneratedOpenBabelFilesMatchTheFixtures)
{
   // The shell returns a nonzero status for a command it cannot find, which leads to the skip.
   if (std::system("obabel -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "obabel not installed";
   TempDir directory;
   for (const char* name : {"ethanol", "ibuprofen"})
   {
      const std::string output = directory.file(std::string(name) + ".fhz");
      // The quotes keep paths with blanks in one piece for the shell.
      const std::string command =
          "obabel -ixyz '" + kFixtureDir + name + ".xyz' -ofh -O '" + output + "' > /dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      ZScatterer* regenerated = AddMolecule(*crystal, name);
      std::ifstream is(output);
      {
         CaptureStdout quiet;
         regenerated->ImportFenskeHallZMatrix(is);
      }
      // The comparison is with the XYZ coordinates and not with the text of the fixture, so a
      // different choice of digits or references does not fail the test.
      EXPECT_LT(SuperposedRmsd(OrthonormalCoordinates(*regenerated),
                               ReadXyz(kFixtureDir + name + ".xyz")),
                0.01)
          << name;
   }
}
