/*
 * Checks the vector class, its arithmetic, conversions, sorting and output, together with the
 * tracker that counts array storage. The tracker is shared by the whole program: gArrayBytesInUse
 * rises and falls with each allocation and release, and gArrayBytesPeak keeps the maximum and
 * prints a line when it grows. Tests therefore work with differences or compute sizes from the
 * current peak, and filter tracker lines out of the console where these do not matter. The fixture
 * restores gDebugLevel, which decides whether storage changes are announced.
 */
#include "foundations/QuilVector.h"

#include "support/ArrayErrorCheck.h"
#include "support/CaptureStdout.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ExpectArrayErrorLine;

namespace
{
// Tests change gDebugLevel to provoke or silence messages; this puts it back even after a failed
// assertion.
class QuilVectors : public ::testing::Test
{
protected:
   void SetUp() override { savedLevel = gDebugLevel; }
   void TearDown() override { gDebugLevel = savedLevel; }
   int savedLevel = 0;
};

// Fills the raw storage directly, so building test data does not depend on the element access that
// other tests examine.
template <class T> QuilVector<T> MakeVector(std::initializer_list<T> values)
{
   QuilVector<T> vector(static_cast<long>(values.size()));
   std::copy(values.begin(), values.end(), vector.rawData());
   return vector;
}

// An empty vector gives an empty range, since a null pointer plus 0 is still a valid end.
template <class T> std::vector<T> Elements(const QuilVector<T>& vector)
{
   return std::vector<T>(vector.rawData(), vector.rawData() + vector.elementCount());
}

std::uint64_t BytesInUse()
{
   return gArrayBytesInUse.load();
}

// Built by the static initialisation of this program, before main: the
// tracker must already work then, whatever the link order.
QuilVector<REAL> gVectorBuiltAtStartUp(3);
// Starts empty and is given storage by a test, so its release falls after main has returned and
// needs a tracker that still works then.
QuilVector<long> gVectorResizedLater;
} // namespace

TEST_F(QuilVectors, VectorsBuiltAtStartUpAreCounted)
{
   EXPECT_EQ(gVectorBuiltAtStartUp.elementCount(), 3);
   // Only a lower limit is possible, because other arrays may have been counted as well.
   EXPECT_GE(gArrayBytesPeak.load(), 3 * sizeof(REAL));
   // Released after main returns, with the rest of the static objects.
   gVectorResizedLater.resize(4);
}

TEST_F(QuilVectors, TrackerCountsTheSizeOfEachElement)
{
   struct Case
   {
      const char* type;
      std::uint64_t expectedBytes;
      std::uint64_t measuredBytes;
   };
   std::vector<Case> cases;
   // Calls the given function to build a vector and reads the counter while that vector is alive.
   // The vector goes away on return, so one measurement does not add to the next.
   auto measure = [](auto makeVector)
   {
      const std::uint64_t before = BytesInUse();
      auto vector = makeVector();
      const std::uint64_t held = BytesInUse() - before;
      return held;
   };
   cases.push_back({"bool", 10, measure([] { return QuilVector<bool>(10); })});
   cases.push_back({"REAL", 40, measure([] { return QuilVector<REAL>(10); })});
   cases.push_back({"int", 40, measure([] { return QuilVector<int>(10); })});
   // long follows sizeof(long): 8 bytes on LP64 platforms.
   cases.push_back({"long", 10 * sizeof(long), measure([] { return QuilVector<long>(10); })});
   for (const Case& c : cases)
      EXPECT_EQ(c.measuredBytes, c.expectedBytes) << c.type;

   const std::uint64_t before = BytesInUse();
   {
      QuilVector<REAL> vector(10);
      QuilVector<REAL> copy(vector);
      // The copy owns separate storage: 2 vectors of 10 elements of 4 bytes make 80.
      EXPECT_EQ(BytesInUse() - before, 80u);
   }
   EXPECT_EQ(BytesInUse(), before);
}

TEST_F(QuilVectors, NewMaximumIsReportedAtEveryDebugLevel)
{
   gDebugLevel = 10;
   // What can still be allocated before the peak moves. Earlier tests may have raised the peak far
   // above the bytes now in use.
   const std::uint64_t headroom = gArrayBytesPeak.load() - BytesInUse();
   // The division rounds down, and the 1000 extra elements make sure that the peak is passed: 10
   // bytes of headroom give 2 + 1000 elements, or 4008 bytes.
   const long nbElements = static_cast<long>(headroom / sizeof(REAL)) + 1000;
   CaptureStdout console;
   std::uint64_t expectedPeak = 0;
   {
      QuilVector<REAL> big(nbElements);
      // Read while the vector is alive, as the bytes in use fall again at the end of the block
      // while the peak remains.
      expectedPeak = BytesInUse();
   }
   EXPECT_EQ(gArrayBytesPeak.load(), expectedPeak);
   EXPECT_EQ(console.lines(),
             std::vector<std::string>{"vect-Alloc.MAX:" + std::to_string(expectedPeak)});
}

// To copy the kept elements, the old and the new storage must exist together for a moment. The
// peak includes both, so growing a large vector briefly needs about twice its memory.
TEST_F(QuilVectors, ResizeKeepCountsTheNewStorageBeforeReleasingTheOld)
{
   const std::uint64_t headroom = gArrayBytesPeak.load() - BytesInUse();
   const long nbElements = static_cast<long>(headroom / sizeof(REAL)) + 1000;
   // Built before the capture begins, so its own report of a new maximum is not among the lines
   // compared below.
   QuilVector<REAL> vector(nbElements); // a new maximum, both held below
   vector = 0;
   const std::uint64_t afterFirst = BytesInUse();
   CaptureStdout console;
   vector.resizeKeep(nbElements + 1);
   // The bytes in use already include the old elements; the new storage of nbElements + 1 comes on
   // top.
   const std::uint64_t bothHeld = afterFirst + (nbElements + 1) * sizeof(REAL);
   EXPECT_EQ(console.lines(),
             std::vector<std::string>{"vect-Alloc.MAX:" + std::to_string(bothHeld)});
}

TEST_F(QuilVectors, MemoryReportFollowsTheDebugLevelAndTheTwoSecondPace)
{
   // Whatever happened before, the last report is then more than 2 s old.
   std::this_thread::sleep_for(std::chrono::milliseconds(2100));
   {
      // At level 3 the report is withheld even though its time has come. The next block expects
      // one at once, so a withheld report must not restart the two seconds.
      gDebugLevel = 3;
      CaptureStdout console;
      QuilVector<REAL> vector(1);
      EXPECT_EQ(console.text().find("vect-Alloc.Mem:"), std::string::npos);
   }
   gDebugLevel = 2;
   CaptureStdout console;
   std::uint64_t inUse = 0;
   {
      QuilVector<REAL> vector(3);
      inUse = BytesInUse();
      // Allocated right after the report, so the pace and not the level keeps it silent.
      QuilVector<REAL> second(3); // within 2 s of the report: none
   }
   std::vector<std::string> memoryLines;
   // Keeps only the memory reports, as a new maximum could print a line of its own.
   for (const std::string& line : console.lines())
      if (line.rfind("vect-Alloc.Mem:", 0) == 0) memoryLines.push_back(line);
   EXPECT_EQ(memoryLines, std::vector<std::string>{"vect-Alloc.Mem:" + std::to_string(inUse)});
}

// 5 x 2^30 bytes is 5368709120, above the 32-bit limit of 4294967296; a 32-bit counter would hold
// only 1073741824. The functions just count, so no such memory is allocated. The child reports its
// result through the exit code.
TEST_F(QuilVectors, TrackerCountsDoNotWrapAt32Bits)
{
   // In a child process: the huge peak must not disturb the other tests.
   EXPECT_EXIT(
       {
          const std::uint64_t fiveGigabytes = 5ull << 30;
          const std::uint64_t before = gArrayBytesInUse.load();
          ArrayTrackerCountAllocation(fiveGigabytes);
          const bool counted = gArrayBytesInUse.load() == before + fiveGigabytes &&
                               gArrayBytesPeak.load() == before + fiveGigabytes;
          ArrayTrackerCountRelease(fiveGigabytes);
          std::exit(counted && gArrayBytesInUse.load() == before ? 0 : 1);
       },
       ::testing::ExitedWithCode(0), "");
}

TEST_F(QuilVectors, ResizeSemantics)
{
   gDebugLevel = 0;
   QuilVector<REAL> vector = MakeVector<REAL>({1, 2, 3});
   const REAL* storage = vector.rawData();
   {
      CaptureStdout console;
      // An unchanged count must keep the same storage and elements and write no message.
      vector.resize(3);
      EXPECT_EQ(console.text(), "");
   }
   EXPECT_EQ(vector.rawData(), storage);
   EXPECT_EQ(Elements(vector), (std::vector<REAL>{1, 2, 3}));
   {
      CaptureStdout console;
      // Going to 0 elements releases the storage, and later code may rely on the null pointer.
      vector.resize(0);
      const std::vector<std::string> lines = console.linesWithoutTracker();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].rfind("%DEBUG:0  QuilVector<T>::resize():(3->0). (at QuilVector.h,", 0),
                0u);
   }
   EXPECT_EQ(vector.rawData(), nullptr);
   EXPECT_EQ(vector.elementCount(), 0);
   const std::uint64_t before = BytesInUse();
   vector.resize(5);
   EXPECT_NE(vector.rawData(), nullptr);
   EXPECT_EQ(vector.elementCount(), 5);
   // Five elements of 4 bytes are counted again from nothing.
   EXPECT_EQ(BytesInUse() - before, 20u);
}

// Goes from 0 to 4, back to 0 and up to 2. Each step has to count what it takes and give back what
// it held, or the final reading would differ from the first.
TEST_F(QuilVectors, ZeroLengthVectorGrowsWithoutLeaking)
{
   const std::uint64_t before = BytesInUse();
   {
      QuilVector<REAL> vector(0);
      vector.resize(4);
      vector.resizeKeep(0);
      vector.resizeKeep(2);
   }
   EXPECT_EQ(BytesInUse(), before);
}

TEST_F(QuilVectors, ResizeKeepKeepsTheFirstElements)
{
   QuilVector<long> vector = MakeVector<long>({10, 11, 12, 13, 14});
   vector.resizeKeep(3);
   EXPECT_EQ(Elements(vector), (std::vector<long>{10, 11, 12}));
   // Only the first three elements are compared afterwards. The four added ones have no promised
   // value, and a caller must set them before reading.
   vector.resizeKeep(7);
   ASSERT_EQ(vector.elementCount(), 7);
   EXPECT_EQ(std::vector<long>(vector.rawData(), vector.rawData() + 3),
             (std::vector<long>{10, 11, 12}));
   QuilVector<bool> flags;
   // Growing from an empty vector has nothing to copy and must still work.
   flags.resizeKeep(2);
   flags = true;
   flags.resizeKeep(3);
   EXPECT_TRUE(flags(0) && flags(1));
}

TEST_F(QuilVectors, CopyAndAssignment)
{
   gDebugLevel = 0;
   const QuilVector<REAL> source = MakeVector<REAL>({1.5f, -2.0f});
   QuilVector<REAL> copy(source);
   EXPECT_NE(copy.rawData(), source.rawData());
   EXPECT_EQ(Elements(copy), Elements(source));

   // The target has five elements, so assigning two makes it resize first, which the second
   // message shows.
   QuilVector<REAL> target(5);
   {
      CaptureStdout console;
      target = source;
      const std::vector<std::string> lines = console.linesWithoutTracker();
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0].rfind("%DEBUG:0  QuilVector<T>::operator=() (at QuilVector.h,", 0), 0u);
      EXPECT_EQ(lines[1].rfind("%DEBUG:0  QuilVector<T>::resize():(5->2).", 0), 0u);
   }
   EXPECT_EQ(Elements(target), Elements(source));

   // A second name for the same vector makes the next assignment a self-assignment. It must not
   // release the storage it is about to read.
   QuilVector<REAL>& self = target;
   CaptureStdout console;
   target = self;
   EXPECT_EQ(Elements(target), Elements(source));

   QuilVector<int> filled(4);
   // A single value fills the vector and leaves its count at 4.
   filled = 7;
   EXPECT_EQ(Elements(filled), (std::vector<int>{7, 7, 7, 7}));
}

// Reals become long by truncation toward zero: -1.7 gives -1 and 2.9 gives 2, where rounding would
// give -2 and 3.
TEST_F(QuilVectors, ConvertingAssignmentsAndFloatCopy)
{
   QuilVector<long> truncated;
   truncated = MakeVector<REAL>({-1.7f, 2.9f});
   EXPECT_EQ(Elements(truncated), (std::vector<long>{-1, 2}));

   // The target takes the count of the source, so its seven elements become two.
   QuilVector<REAL> fromLong(7);
   fromLong = MakeVector<long>({-3, 4});
   EXPECT_EQ(Elements(fromLong), (std::vector<REAL>{-3, 4}));
   QuilVector<REAL> fromInt;
   fromInt = MakeVector<int>({5, 6, 7});
   EXPECT_EQ(Elements(fromInt), (std::vector<REAL>{5, 6, 7}));

   EXPECT_EQ(Elements(FloatCopy(MakeVector<long>({8, -9}))), (std::vector<REAL>{8, -9}));
   EXPECT_EQ(Elements(FloatCopy(MakeVector<int>({1}))), (std::vector<REAL>{1}));

   // Every storage change is counted: nothing stays held afterwards.
   const std::uint64_t before = BytesInUse();
   {
      QuilVector<REAL> converted;
      converted = MakeVector<long>({1, 2, 3});
      converted = MakeVector<int>({1});
   }
   EXPECT_EQ(BytesInUse(), before);
}

TEST_F(QuilVectors, ElementAccessTestsTheIndex)
{
   QuilVector<REAL> vector = MakeVector<REAL>({1, 2, 3});
   const QuilVector<REAL>& readOnly = vector;
   EXPECT_EQ(readOnly(2), 3);
   vector(1) = 5;
   EXPECT_EQ(readOnly(1), 5);
   // The two indices just outside the valid range 0 to 2.
   for (long index : {-1L, 3L})
   {
      ExpectArrayErrorLine([&] { static_cast<void>(readOnly(index)); },
                           "QuilVector::operator()(i): Tried to access an element out of bounds :" +
                               std::to_string(index));
      // The mark before the index tells the two accesses apart: '!' for the writable one, ':' for
      // the read-only one.
      ExpectArrayErrorLine([&] { vector(index) = 0; },
                           "QuilVector::operator()(i): Tried to access an element out of bounds !" +
                               std::to_string(index));
   }
   QuilVector<unsigned int> counters(2);
   counters(1) = 4u;
   EXPECT_EQ(counters(1), 4u);
}

TEST_F(QuilVectors, ArithmeticWithValuesAndVectors)
{
   // Step by step: {2, 4, 8}, then {3, 5, 9}, then {1.5, 2.5, 4.5}. These values are exact in
   // binary, so the comparison needs no tolerance.
   QuilVector<REAL> vector = MakeVector<REAL>({1, 2, 4});
   vector *= 2;
   vector += 1;
   vector /= 2;
   EXPECT_EQ(Elements(vector), (std::vector<REAL>{1.5f, 2.5f, 4.5f}));
   const QuilVector<REAL> other = MakeVector<REAL>({2, 3, 4});
   // Works element by element and is not a scalar product: 1.5 * 2, 2.5 * 3 and 4.5 * 4 give {3,
   // 7.5, 18}.
   vector *= other;
   EXPECT_EQ(Elements(vector), (std::vector<REAL>{3, 7.5f, 18}));
   vector += other;
   EXPECT_EQ(Elements(vector), (std::vector<REAL>{5, 10.5f, 22}));
   vector -= other;
   EXPECT_EQ(Elements(vector), (std::vector<REAL>{3, 7.5f, 18}));
   QuilVector<long> counts = MakeVector<long>({1, -2});
   counts *= 3;
   EXPECT_EQ(Elements(counts), (std::vector<long>{3, -6}));
}

TEST_F(QuilVectors, ArithmeticWithVectorsRefusesDifferentCounts)
{
   const QuilVector<REAL> three = MakeVector<REAL>({1, 2, 3});
   QuilVector<REAL> four = MakeVector<REAL>({1, 2, 3, 4});
   struct Case
   {
      const char* message;
      // Lambdas without captures convert to this pointer type, which lets one loop run the three
      // operators.
      void (*operation)(QuilVector<REAL>&, const QuilVector<REAL>&);
   };
   const Case cases[] = {{"QuilVector::operator*=(&vect)(i): Number of elements differ:",
                          [](QuilVector<REAL>& a, const QuilVector<REAL>& b) { a *= b; }},
                         {"QuilVector::operator+=(&vect)(i): Number of elements differ:",
                          [](QuilVector<REAL>& a, const QuilVector<REAL>& b) { a += b; }},
                         {"QuilVector::operator-=(&vect)(i): Number of elements differ:",
                          [](QuilVector<REAL>& a, const QuilVector<REAL>& b) { a -= b; }}};
   for (const Case& c : cases)
   {
      ExpectArrayErrorLine([&] { c.operation(four, three); }, std::string(c.message) + "4!=3");
      // The counts must be compared before the first element is changed; otherwise the refused
      // operation would leave a half-changed vector.
      EXPECT_EQ(Elements(four), (std::vector<REAL>{1, 2, 3, 4}));
   }
}

TEST_F(QuilVectors, Reductions)
{
   const QuilVector<REAL> values = MakeVector<REAL>({2, -7, 5, -7, 3});
   EXPECT_EQ(values.sum(), -4);
   EXPECT_EQ(values.min(), -7);
   EXPECT_EQ(values.max(), 5);
   // The largest size belongs to a negative element, -7, although the maximum is 5.
   EXPECT_EQ(MaxAbsValue(values), 7);
   // An empty sum has a natural value, 0, whereas the minimum and maximum of nothing are errors in
   // the next test.
   EXPECT_EQ(QuilVector<REAL>().sum(), 0);
   // The first vector sets how many elements are compared. The differences are 1, 4 and 6, and the
   // fourth element of the second vector, 100, is not looked at.
   EXPECT_EQ(MaxAbsDifference(MakeVector<long>({1, 5, -3}), MakeVector<long>({2, 1, 3, 100})), 6);
}

// These functions begin with element 0 and rely on the index test of the read-only access to
// refuse it. Both ways to be empty are tried: default construction and a count of 0.
TEST_F(QuilVectors, ReductionsOfAnEmptyVectorFailInsteadOfReadingUnownedMemory)
{
   const std::string message =
       "QuilVector::operator()(i): Tried to access an element out of bounds :0";
   const QuilVector<REAL> empty;
   const QuilVector<REAL> emptyWithStorage(0);
   for (const QuilVector<REAL>* vector : {&empty, &emptyWithStorage})
   {
      ExpectArrayErrorLine([&] { static_cast<void>(vector->min()); }, message);
      ExpectArrayErrorLine([&] { static_cast<void>(vector->max()); }, message);
      ExpectArrayErrorLine([&] { static_cast<void>(MaxAbsValue(*vector)); }, message);
   }
   ExpectArrayErrorLine(
       [&] {
          // The second vector is shorter than the first, so reading its element 1 fails.
          static_cast<void>(MaxAbsDifference(MakeVector<long>({1, 2}), MakeVector<long>({1})));
       },
       "QuilVector::operator()(i): Tried to access an element out of bounds :1");
}

TEST_F(QuilVectors, NegativeCountsAreRefused)
{
   ExpectArrayErrorLine([] { QuilVector<REAL> vector(-1); },
                        "QuilVector<T>::QuilVector(n): Negative number of elements:-1");
   QuilVector<REAL> vector = MakeVector<REAL>({1, 2});
   ExpectArrayErrorLine([&] { vector.resize(-3); },
                        "QuilVector<T>::resize(): Negative number of elements:-3");
   ExpectArrayErrorLine([&] { vector.resizeKeep(-4); },
                        "QuilVector<T>::resizeKeep(): Negative number of elements:-4");
   // The refusal comes before the storage is touched, so the vector can still be used.
   EXPECT_EQ(Elements(vector), (std::vector<REAL>{1, 2}));
}

TEST_F(QuilVectors, ElementaryFunctionsInDoublePrecision)
{
   const QuilVector<REAL> angles = MakeVector<REAL>({0.0f, 0.5f, 3.0f});
   const QuilVector<REAL> cosines = cos(angles);
   const QuilVector<REAL> sines = sin(angles);
   const QuilVector<REAL> roots = sqrt(MakeVector<REAL>({4.0f, 2.0f}));
   for (long i = 0; i < angles.elementCount(); ++i)
   {
      // The function is evaluated in double precision and rounded to REAL once. Exact equality
      // would not be certain if the library computed in single precision.
      EXPECT_EQ(cosines(i), static_cast<REAL>(std::cos(static_cast<double>(angles(i)))));
      EXPECT_EQ(sines(i), static_cast<REAL>(std::sin(static_cast<double>(angles(i)))));
   }
   EXPECT_EQ(Elements(roots), (std::vector<REAL>{2.0f, static_cast<REAL>(std::sqrt(2.0))}));
   // The scalar functions stay reachable by unqualified calls in the namespace.
   EXPECT_FLOAT_EQ(Quilmore::cos(0.0f), 1.0f);
}

// The result lists positions and not values: the smallest value, 1, stands at position 1, then 2
// at position 2 and 3 at position 0. The input keeps its order.
TEST_F(QuilVectors, SortedIndicesOfASmallVector)
{
   const QuilVector<REAL> values = MakeVector<REAL>({3, 1, 2});
   EXPECT_EQ(Elements(SortedIndices(values)), (std::vector<long>{1, 2, 0}));
   EXPECT_EQ(Elements(values), (std::vector<REAL>{3, 1, 2}));
   EXPECT_EQ(Elements(SortedIndices(MakeVector<long>({5}))), (std::vector<long>{0}));
}

// The pivot is read before the length is considered, so callers must not pass an empty vector. The
// '!' in the message shows that the writable access refused it.
TEST_F(QuilVectors, SortedIndicesOfAnEmptyVectorFailsOnThePivot)
{
   ExpectArrayErrorLine([] { SortedIndices(QuilVector<REAL>()); },
                        "QuilVector::operator()(i): Tried to access an element out of bounds !0");
}

TEST_F(QuilVectors, SortedIndicesAgreeWithASortOnRandomData)
{
   std::mt19937 generator(QuilmoreTest::TestSeed("SortedIndicesAgreeWithASortOnRandomData"));
   for (int trial = 0; trial < 200; ++trial)
   {
      // Starts at 1 because an empty vector is an error.
      const long n = std::uniform_int_distribution<long>(1, 300)(generator);
      // Few distinct values as well as many, so that ties are exercised.
      const long nbDistinct = trial % 2 == 0 ? 5 : 100000;
      QuilVector<REAL> reals(n);
      QuilVector<long> longs(n);
      for (long i = 0; i < n; ++i)
      {
         // Even trials draw from -5 to 5, only 11 different values, so any vector of more than 11
         // elements must contain ties.
         longs(i) = std::uniform_int_distribution<long>(-nbDistinct, nbDistinct)(generator);
         // A quarter of an integer of at most 100000 is exact in REAL, so the two vectors have the
         // same order and the same ties.
         reals(i) = static_cast<REAL>(longs(i)) * 0.25f;
      }
      // Two conditions together prove the sort: the positions are a permutation of 0 to n - 1, and
      // reading the values through them gives the sorted sequence. The order among equal values is
      // left open, so callers should not count on it.
      auto check = [n](const auto& values, const QuilVector<long>& index)
      {
         std::vector<long> positions = Elements(index);
         std::vector<long> permutation = positions;
         std::sort(permutation.begin(), permutation.end());
         std::vector<long> identity(n);
         for (long i = 0; i < n; ++i)
            identity[i] = i;
         EXPECT_EQ(permutation, identity);
         auto sorted = Elements(values);
         std::sort(sorted.begin(), sorted.end());
         for (long k = 0; k < n; ++k)
            EXPECT_EQ(values(positions[k]), sorted[k]);
      };
      check(reals, SortedIndices(reals));
      check(longs, SortedIndices(longs));
   }
}

// Elements use the default format of the stream, without width or fixed decimals, and each ends
// its line. A bool is written as 1 or 0, and an empty vector writes nothing.
TEST_F(QuilVectors, StreamOutputOneElementPerLine)
{
   std::ostringstream reals;
   reals << MakeVector<REAL>({1.5f, -2});
   EXPECT_EQ(reals.str(), "1.5\n-2\n");
   std::ostringstream longs;
   longs << MakeVector<long>({7, -8}) << MakeVector<int>({9});
   EXPECT_EQ(longs.str(), "7\n-8\n9\n");
   std::ostringstream flags;
   flags << MakeVector<bool>({true, false});
   EXPECT_EQ(flags.str(), "1\n0\n");
   std::ostringstream empty;
   empty << QuilVector<REAL>();
   EXPECT_EQ(empty.str(), "");
}
