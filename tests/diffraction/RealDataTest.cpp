// Published single-crystal data: NaCl against SHELXL's calculated F^2 and
// its unmerged intensities in twinning groups, and sucrose with its
// published model, through the importers and the cost functions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "foundations/QuilmoreException.h"
#include "tests/diffraction/DiffractionTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// A tuple compares element by element, which lets the indices serve as a map key.
typedef std::tuple<int, int, int> HKL;

std::string DataFile(const std::string& name)
{
   return std::string(QUILMORE_TEST_DATA_DIR) + "/single-crystal/" + name;
}

// A file that cannot be opened gives an empty list and no error here; the callers' checks of the
// exact row count catch that.
std::vector<std::string> Lines(const std::string& path)
{
   std::ifstream is(path);
   std::vector<std::string> lines;
   for (std::string line; std::getline(is, line);)
      lines.push_back(line);
   return lines;
}

// The lines of a file after the first one that holds the marker.
std::vector<std::string> LinesAfter(const std::string& path, const std::string& marker)
{
   std::vector<std::string> after;
   bool isAfter = false;
   for (const std::string& line : Lines(path))
   {
      // The flag is tested before it is set, so the marker line itself is left out. Without a
      // marker the result is empty.
      if (isAfter)
         after.push_back(line);
      else
         isAfter = line.find(marker) != std::string::npos;
   }
   return after;
}

// One reflection with its intensity and standard uncertainty. The numbers are doubles, so nothing
// is rounded to REAL before the importer does it.
struct Row
{
   int h, k, l;
   double value, sigma;
};

// A SHELX HKLF 4 file read by its columns (3I4, 2F8), without the ending
// 0 0 0 row.
std::vector<Row> ReadHklf4ByColumns(const std::string& path)
{
   std::vector<Row> rows;
   for (const std::string& line : Lines(path))
   {
      // Three fields of 4 columns and two of 8 make 28; a shorter line cannot hold all five and is
      // skipped.
      if (line.size() < 28) continue;
      // Cutting by columns works where the fields touch. In "  -6   2   510060.64  158.16" columns
      // 8 to 11 give l = 5 and columns 12 to 19 give 10060.64, while splitting at blanks would
      // give 510060.64.
      Row row{std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)),
              std::stoi(line.substr(8, 4)), std::stod(line.substr(12, 8)),
              std::stod(line.substr(20, 8))};
      // The 0 0 0 row ends the list, and whatever follows it in the file is not reflection data.
      if (row.h == 0 && row.k == 0 && row.l == 0) break;
      rows.push_back(row);
   }
   return rows;
}

// The h k l I sigma rows the importer reads.
void WriteIobsSigmaRows(const std::string& path, const std::vector<Row>& rows)
{
   // Blanks between the fields separate numbers that touch in the column format. The stream is
   // closed on return, so the importer finds the complete file.
   std::ofstream os(path);
   os.imbue(std::locale::classic());
   // Ten significant digits hold any number that fits an 8-column field, so rewriting loses
   // nothing; the default of six would cut 10060.64 to 10060.6.
   os.precision(10);
   for (const Row& row : rows)
      os << row.h << " " << row.k << " " << row.l << " " << row.value << " " << row.sigma << "\n";
}

// The agreement factors of agreement.py over the reflections in use.
std::vector<std::string> ReferenceAgreement(const DiffractionDataSingleCrystal& data)
{
   // Hands the program's own s, intensities, weights and calculated F^2 to the script, so only the
   // agreement factors are computed a second time. It writes to the current directory, so callers
   // need a temporary one.
   const QuilVector<REAL>& fSquared = data.GetFhklCalcSq();
   std::ofstream os("agreement.txt");
   os.imbue(std::locale::classic());
   os.precision(10);
   for (long i = 0; i < data.GetNbReflBelowMaxSinThetaOvLambda(); ++i)
      os << "refl " << data.GetSinThetaOverLambda()(i) << " " << data.GetIobs()(i) << " "
         << data.GetSigma()(i) << " " << data.GetWeight()(i) << " " << fSquared(i) << "\n";
   // The stream is still in scope when the script starts, so without this the script could read a
   // file whose last rows are still in the buffer.
   os.close();
   return RunReferenceScript("agreement.py", {"agreement.txt"});
}

const double kEightPiSquared = 8 * kPi * kPi;

// Rock salt from one Cl at the origin and one Na at half an edge; the space group makes the other
// atoms of the cell.
DataScene NaClScene()
{
   DataScene scene = MakeScene({"F m -3 m", {5.641087, 5.641087, 5.641087, 90, 90, 90}}, 0.71073);
   // U from NaCl.res; occupancy 1, the crystal's dynamical correction
   // counting the 48 copies on each site once.
   AddAtom(*scene.crystal, AddPower(*scene.crystal, "Cl", "Cl", kEightPiSquared * 0.01793), 0, 0, 0,
           "Cl1");
   AddAtom(*scene.crystal, AddPower(*scene.crystal, "Na", "Na", kEightPiSquared * 0.02129), 0.5, 0,
           0, "Na1");
   return scene;
}
} // namespace

TEST(RealData, NaClMatchesShelxlsCalculatedIntensitiesAndAgreementFactors)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   // The .fcf table: h k l Fc^2 Fo^2 sigma o.
   std::map<HKL, double> shelxlFcSquared;
   std::vector<Row> observed;
   for (const std::string& line : LinesAfter(DataFile("NaCl.fcf"), "_refln_observed_status"))
   {
      std::istringstream is(line);
      is.imbue(std::locale::classic());
      int h, k, l;
      double fcSquared, foSquared, sigma;
      std::string status;
      // A line without all seven fields, such as a blank one, is passed over and does not end the
      // table.
      if (!(is >> h >> k >> l >> fcSquared >> foSquared >> sigma >> status)) continue;
      shelxlFcSquared[HKL(h, k, l)] = fcSquared;
      // Filled from the same line as the map, so each observed row has its calculated value under
      // the same indices.
      observed.push_back({h, k, l, foSquared, sigma});
   }
   // Catches a missing file or a marker that was not found before the import is told to expect 111
   // rows.
   ASSERT_EQ(observed.size(), 111u);
   DataScene scene = NaClScene();
   WriteIobsSigmaRows("nacl.txt", observed);
   scene.data->ImportHklIobsSigma("nacl.txt", 111, 0);
   ASSERT_EQ(scene.data->GetNbRefl(), 111);

   // F^2 on SHELXL's absolute scale, without any scale factor.
   const QuilVector<REAL>& fSquared = scene.data->GetFhklCalcSq();
   double difference = 0, sum = 0;
   for (long i = 0; i < 111; ++i)
   {
      // The reference is looked up by indices and not by position, so the check does not depend on
      // the order in which the data set keeps its reflections.
      const HKL hkl(int(scene.data->GetH()(i)), int(scene.data->GetK()(i)),
                    int(scene.data->GetL()(i)));
      // Must come before the lookup, because operator[] would insert a reference of 0 for unknown
      // indices.
      ASSERT_EQ(shelxlFcSquared.count(hkl), 1u);
      const double reference = shelxlFcSquared[hkl];
      // One percent for strong reflections and 0.02 for weak ones, with the change at 2: a
      // reference of 100 allows 1, a reference of 1 allows 0.02.
      EXPECT_LE(std::fabs(fSquared(i) - reference), std::max(0.01 * reference, 0.02))
          << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl);
      difference += std::fabs(fSquared(i) - reference);
      sum += reference;
   }
   // The summed deviation may be 0.2 percent at most. This is stricter than the limit for one
   // reflection, so a common scale error of half a percent passes above and fails here.
   EXPECT_LE(difference / sum, 2e-3);

   // Cost function 0 is the unweighted factor and 1 the weighted one, in the order of the script's
   // two numbers.
   const REAL r = scene.data->GetCostFunctionValue(0);
   const REAL rw = scene.data->GetCostFunctionValue(1);
   EXPECT_NEAR(r, 0.0175, 0.003);
   EXPECT_NEAR(rw, 0.022, 0.004);
   // Skipping ends the test, so this stands after the checks that need no Python; those still run
   // without numpy.
   if (!PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   const std::vector<std::vector<double>> best =
       TaggedNumbers(ReferenceAgreement(*scene.data), "best");
   ASSERT_EQ(best.size(), 1u);
   EXPECT_NEAR(r, best[0][0], 1e-4);
   EXPECT_NEAR(rw, best[0][1], 1e-4);
}

TEST(RealData, UnmergedNaClIntensitiesSumInGroupsOfEqualS)
{
   // Comes first here, unlike in the test above, since the cost values have nothing to be compared
   // with except the script's.
   if (!PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   const std::vector<Row> unmerged = ReadHklf4ByColumns(DataFile("NaCl.hkl"));
   ASSERT_EQ(unmerged.size(), 8578u);
   DataScene scene = NaClScene();
   WriteIobsSigmaRows("nacl-unmerged.txt", unmerged);
   scene.data->ImportHklIobsSigma("nacl-unmerged.txt", 8578, 0);
   ASSERT_EQ(scene.data->GetNbRefl(), 8578);
   // Choice 1 turns on the sums over groups and must be set before the costs are read; without it
   // they would belong to the script's "best" line and not to "twinned".
   scene.data->GetOption(0).SetChoice(1);
   const REAL r = scene.data->GetCostFunctionValue(0);
   const REAL rw = scene.data->GetCostFunctionValue(1);
   const std::vector<std::vector<double>> twinned =
       TaggedNumbers(ReferenceAgreement(*scene.data), "twinned");
   ASSERT_EQ(twinned.size(), 1u);
   // The third number counts the groups. Fewer groups than reflections proves that intensities
   // were really summed; otherwise both sides could agree without any grouping.
   EXPECT_GT(twinned[0][2], 50); // groups
   EXPECT_LT(twinned[0][2], 8578);
   EXPECT_NEAR(r, twinned[0][0], 1e-4);
   EXPECT_NEAR(rw, twinned[0][1], 1e-4);
}

namespace
{
struct CifAtom
{
   std::string label, element;
   double x, y, z, ueq;
};

// A CIF number without its uncertainty: "-0.13146(11)" is -0.13146.
double CifNumber(const std::string& text)
{
   // Without a bracket, find returns npos and substr then takes the whole text, so plain numbers
   // pass as well.
   return std::stod(text.substr(0, text.find('(')));
}

// The sites of sucrose.cif's atom_site loop.
std::vector<CifAtom> ReadSucroseAtoms()
{
   std::vector<CifAtom> atoms;
   for (const std::string& line : LinesAfter(DataFile("sucrose.cif"), "_atom_site_disorder_group"))
   {
      std::istringstream is(line);
      is.imbue(std::locale::classic());
      std::string label, element, x, y, z, u;
      // The first line that does not read as an atom ends the loop. Going on, as the .fcf reader
      // does, could take rows of later tables for atoms.
      if (!(is >> label >> element >> x >> y >> z >> u) || label == "loop_") break;
      atoms.push_back({label, element, CifNumber(x), CifNumber(y), CifNumber(z), CifNumber(u)});
   }
   return atoms;
}

DataScene SucroseScene(const std::vector<CifAtom>& atoms)
{
   DataScene scene = MakeScene({"P 1 21 1", {7.7727, 8.7216, 10.8637, 90, 102.983, 90}}, 0.71073);
   // Each atom gets a scattering power of its own, named after its label, because the temperature
   // factor belongs to the power and differs from atom to atom.
   for (const CifAtom& atom : atoms)
      AddAtom(*scene.crystal,
              AddPower(*scene.crystal, atom.label, atom.element, kEightPiSquared * atom.ueq),
              atom.x, atom.y, atom.z, atom.label);
   return scene;
}
} // namespace

TEST(RealData, SucroseImportsItsFileByColumnsAndItsModelFitsIt)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   const std::vector<CifAtom> atoms = ReadSucroseAtoms();
   // Sucrose is C12H22O11, and 12 + 22 + 11 = 45 atoms, so the hydrogens are included.
   ASSERT_EQ(atoms.size(), 45u);
   DataScene scene = SucroseScene(atoms);
   DiffractionDataSingleCrystal& data = *scene.data;
   const std::vector<Row> rows = ReadHklf4ByColumns(DataFile("sucrose.hkl"));
   ASSERT_EQ(rows.size(), 3318u);
   // The data go through a rewritten file because the importer splits at blanks and refuses the
   // original, as shown further down.
   WriteIobsSigmaRows("sucrose.txt", rows);
   data.ImportHklIobsSigma("sucrose.txt", 3318, 0);
   ASSERT_EQ(data.GetNbRefl(), 3318);
   long nbNegative = 0, nbNegativeInFile = 0;
   bool hasTouchingRow = false;
   for (long i = 0; i < 3318; ++i)
   {
      if (data.GetIobs()(i) < 0) ++nbNegative;
      // The intensity of this reflection fills all eight columns and touches l in the original
      // file, so it tests the reading by columns and the rewriting together.
      if (data.GetH()(i) == -6 && data.GetK()(i) == 2 && data.GetL()(i) == 5)
      {
         hasTouchingRow = true;
         EXPECT_FLOAT_EQ(data.GetIobs()(i), 10060.64f);
         EXPECT_FLOAT_EQ(data.GetSigma()(i), 158.16f);
      }
   }
   for (const Row& row : rows)
      if (row.value < 0) ++nbNegativeInFile;
   EXPECT_TRUE(hasTouchingRow);
   // Makes sure the file has negative intensities at all, or the next check would only compare 0
   // with 0. Those reflections must be imported as they are, neither dropped nor set to 0.
   EXPECT_GT(nbNegativeInFile, 0);
   EXPECT_EQ(nbNegative, nbNegativeInFile);

   // The file itself, read as blank-separated numbers: its first row whose
   // F^2 fills its field runs into l.
   long firstTouchingLine = 0;
   const std::vector<std::string> fileLines = Lines(DataFile("sucrose.hkl"));
   // Index 12 is the first column of the intensity field; anything but a blank there touches l.
   // The stored number counts from 1, so 0 can stand for "none found".
   for (size_t i = 0; i < fileLines.size() && firstTouchingLine == 0; ++i)
      if (fileLines[i].size() > 12 && fileLines[i][12] != ' ') firstTouchingLine = long(i) + 1;
   ASSERT_GT(firstTouchingLine, 1);
   // Both values are kept to show that the refused import below leaves the loaded data and the
   // costs as they were.
   const REAL rBefore = data.GetCostFunctionValue(0);
   const REAL iobsBefore = data.GetIobs()(100);
   {
      // An inner capture, so the message is searched apart from the output collected since the
      // start of the test.
      CaptureStdout console;
      EXPECT_THROW(data.ImportHklIobsSigma(DataFile("sucrose.hkl"), 3318, 0), QuilmoreException);
      const std::string row = std::to_string(firstTouchingLine);
      // Row and line number are equal because the reflections begin on the first line of the file.
      // The field blamed is l, which has merged with the intensity into one number that is no
      // index.
      EXPECT_NE(
          console.text().find("sucrose.hkl: reflection row " + row + " (line " + row + "): l"),
          std::string::npos)
          << console.text();
   }
   EXPECT_EQ(data.GetNbRefl(), 3318);
   EXPECT_EQ(data.GetIobs()(100), iobsBefore);
   EXPECT_NEAR(data.GetCostFunctionValue(0), rBefore, 1e-6);

   // The published model's costs, and those of its atoms placed at random.
   const REAL r = data.GetCostFunctionValue(0);
   const REAL rw = data.GetCostFunctionValue(1);
   std::mt19937 random(TestSeed("RealData.SucroseImportsItsFileByColumnsAndItsModelFitsIt"));
   std::uniform_real_distribution<double> uniform(0, 1);
   // Labels, elements and temperature factors stay the same, so only the positions tell the two
   // models apart.
   std::vector<CifAtom> scrambled = atoms;
   for (CifAtom& atom : scrambled)
   {
      atom.x = uniform(random);
      atom.y = uniform(random);
      atom.z = uniform(random);
   }
   // A scene of its own, since the data of the published model are still needed for the script at
   // the end.
   DataScene randomScene = SucroseScene(scrambled);
   randomScene.data->ImportHklIobsSigma("sucrose.txt", 3318, 0);
   const REAL rRandom = randomScene.data->GetCostFunctionValue(0);
   const REAL rwRandom = randomScene.data->GetCostFunctionValue(1);
   // The published positions must at least halve both costs, which shows that the cost functions
   // tell a right structure from a wrong one with the same contents.
   EXPECT_LT(r, 0.5 * rRandom);
   EXPECT_LT(rw, 0.5 * rwRandom);
   if (!PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   const std::vector<std::vector<double>> best = TaggedNumbers(ReferenceAgreement(data), "best");
   ASSERT_EQ(best.size(), 1u);
   EXPECT_NEAR(r, best[0][0], 1e-4);
   EXPECT_NEAR(rw, best[0][1], 1e-4);
   // Writes agreement.txt anew; the first result has been read completely by now, so using the
   // name again does no harm.
   const std::vector<std::vector<double>> bestRandom =
       TaggedNumbers(ReferenceAgreement(*randomScene.data), "best");
   EXPECT_NEAR(rRandom, bestRandom[0][0], 1e-4);
   EXPECT_NEAR(rwRandom, bestRandom[0][1], 1e-4);
}
