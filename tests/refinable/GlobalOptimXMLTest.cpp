// The optimiser's XML element "GlobalOptimObj": exact output, round trip,
// objects found by name and class, and readers that end on bad input.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "GlobalOptimTestObjects.h"
#include "foundations/QuilmoreException.h"
#include "refinable/GlobalOptimObj.h"
#include "refinable/IO.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Reads an element as the file loader does: the start tag, then XMLInput.
void ReadElement(MonteCarloObj& optimizer, const std::string& text)
{
   // XMLInput takes over behind the start tag, so the tag must be read first and from the same
   // stream. What either of them throws passes through to the test, which is why the bad-input
   // tests wrap this call in EXPECT_THROW.
   std::istringstream input(text);
   XMLQuilTag startTag(input);
   optimizer.XMLInput(input, startTag);
}

// The stream is fresh, with default flags and locale. Each indent level is two blanks, so an
// indent of 1 puts the element at two blanks and its children at four; the text ends with a
// newline after the end tag.
std::string ElementOf(const MonteCarloObj& optimizer, int indent = 0)
{
   std::ostringstream output;
   optimizer.XMLOutput(output, indent);
   return output.str();
}

// A test object of another class, for the searches by name and class.
class OtherTestObj : public QuadraticTestObj
{
public:
   // With one position the object starts at x0 = 8 with the target -3, so it differs from the
   // usual test object in its size as well as its class.
   explicit OtherTestObj(const std::string& name) : QuadraticTestObj(name, 1) {}
   // The readers compare this text with the ObjectType attribute. Without the override the base
   // class would answer "QuadraticTestObj", and two objects of one name could not be told apart.
   const std::string& GetClassName() const override
   {
      static const std::string className("OtherTestObj");
      return className;
   }
};
} // namespace

TEST(GlobalOptimXML, ElementIsWrittenLineByLine)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(obj);
   optimizer.AddGetCostFunctionValue(obj, 1, 0.5f);
   // Apart from the object and its cost function these are the settings of a new optimiser, so a
   // changed default breaks this test as well as a changed layout. The reader takes the children
   // in any order, but the writer has one fixed order.
   EXPECT_EQ(
       ElementOf(optimizer, 1),
       "  <GlobalOptimObj Name=\"Opt\">\n"
       "    <Option Name=\"Algorithm\" Choice=\"1\" ChoiceName=\"Parallel Tempering\"/>\n"
       "    <Option Name=\"Temperature Schedule\" Choice=\"4\" ChoiceName=\"Smart\"/>\n"
       "    <TempMaxMin>1 1e-06</TempMaxMin>\n"
       "    <Option Name=\"Displacement Amplitude Schedule\" Choice=\"3\" "
       "ChoiceName=\"Exponential\"/>\n"
       "    <MutationMaxMin>8 0.125</MutationMaxMin>\n"
       "    <RefinedObject ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\"/>\n"
       "    <CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" FunctionId=\"1\" "
       "FunctionName=\"Periodic\" Weight=\"0.5\"/>\n"
       "  </GlobalOptimObj>\n");
}

TEST(GlobalOptimXML, WrittenNumbersIgnoreTheStreamsFlags)
{
   MonteCarloObj optimizer("Opt");
   std::ostringstream output;
   // Fixed notation with two decimals would turn "1 1e-06" into "1.00 0.00" and lose the lower
   // limit entirely, so the writer must not format through the caller's flags.
   output.setf(std::ios::fixed | std::ios::showpoint);
   output.precision(2);
   optimizer.XMLOutput(output, 0);
   EXPECT_NE(output.str().find("<TempMaxMin>1 1e-06</TempMaxMin>"), std::string::npos)
       << output.str();
}

TEST(GlobalOptimXML, RoundTripKeepsNameOptionsLimitsObjectsAndCostFunctions)
{
   // All the characters that need escaping stand in this name. The object is found again only if
   // the reader undoes the escapes before it compares names.
   QuadraticTestObj first("first <&> \"quoted\"");
   OtherTestObj second("second");
   MonteCarloObj original("Opt \"<&>\" 1");
   // Values such as 1/3 and 1e-7 have no exact binary or short decimal form, so the exact
   // comparisons below hold only if enough digits are written. The last three arguments are
   // nonzero, so that the zeros expected of the loaded optimiser show that they did not travel
   // with the element.
   original.SetAlgorithmSimulAnnealing(ANNEALING_CAUCHY, 1.f / 3, 1e-7f, ANNEALING_BOLTZMANN,
                                       123456.7f, 0.1f, 5000, 2, 3000);
   original.AddRefinableObj(first);
   original.AddRefinableObj(second);
   original.AddGetCostFunctionValue(first, 1, 0.3f);
   original.AddGetCostFunctionValue(second, 0, 1.f / 7);
   // The first object comes twice, around the second one, so the loop below notices cost functions
   // that are regrouped by object or merged.
   original.AddGetCostFunctionValue(first, 0, 2);
   original.GetHistorySaveOption().SetChoice(HISTORY_SAVE_ALL);
   original.GetSaveBestConfigOption().SetChoice(BEST_CONFIG_SAVE_HOUR);

   // The objects must still be alive here, because the element holds only their names and classes
   // and the reader looks them up in memory.
   MonteCarloObj loaded("");
   ReadElement(loaded, ElementOf(original, 1));
   EXPECT_EQ(loaded.GetName(), original.GetName());
   EXPECT_EQ(loaded.GetAlgorithmOption().GetChoice(), GLOBAL_OPTIM_SIMULATED_ANNEALING);
   EXPECT_EQ(loaded.GetTemperatureScheduleOption().GetChoice(), ANNEALING_CAUCHY);
   EXPECT_EQ(loaded.GetMutationAmplitudeScheduleOption().GetChoice(), ANNEALING_BOLTZMANN);
   EXPECT_EQ(loaded.GetTemperatureMax(), 1.f / 3);
   EXPECT_EQ(loaded.GetTemperatureMin(), 1e-7f);
   EXPECT_EQ(loaded.GetMutationAmplitudeMax(), 123456.7f);
   EXPECT_EQ(loaded.GetMutationAmplitudeMin(), 0.1f);
   ASSERT_EQ(loaded.GetRefinedObjList().GetNb(), 2);
   // Addresses are compared, not names: the loaded optimiser must refer to the very same objects,
   // in the order in which they were added.
   EXPECT_EQ(&loaded.GetRefinedObjList().GetObj(0L), &first);
   EXPECT_EQ(&loaded.GetRefinedObjList().GetObj(1L), &second);
   ASSERT_EQ(loaded.GetNbCostFunction(), 3u);
   for (unsigned int i = 0; i < 3; ++i)
   {
      EXPECT_EQ(&loaded.GetCostFunctionObj(i), &original.GetCostFunctionObj(i));
      EXPECT_EQ(loaded.GetCostFunctionId(i), original.GetCostFunctionId(i));
      EXPECT_EQ(loaded.GetCostFunctionWeight(i), original.GetCostFunctionWeight(i));
   }
   // Not in the element: those of a new optimiser.
   EXPECT_EQ(loaded.GetHistorySaveOption().GetChoice(), HISTORY_SAVE_NONE);
   EXPECT_EQ(loaded.GetSaveBestConfigOption().GetChoice(), BEST_CONFIG_SAVE_NO);
   EXPECT_EQ(loaded.GetNbTrialRetry(), 0);
   EXPECT_EQ(loaded.GetMinCostRetry(), 0.0f);
   EXPECT_EQ(loaded.GetMaxNbTrialSinceBest(), 0);
   // The same element again.
   EXPECT_EQ(ElementOf(loaded, 1), ElementOf(original, 1));
}

TEST(GlobalOptimXML, ObjectsAreFoundByNameAndClassTheLastOneWinning)
{
   QuadraticTestObj twinQuadratic("twin");
   OtherTestObj twinOther("twin");
   QuadraticTestObj earlierSame("same");
   // Same name and same class as the object before it, so only the order of construction separates
   // the two. The address check below expects the one built later.
   QuadraticTestObj laterSame("same");
   MonteCarloObj loaded("");
   ReadElement(loaded, "<GlobalOptimObj Name=\"L\">\n"
                       "<RefinedObject ObjectType=\"QuadraticTestObj\" ObjectName=\"twin\"/>\n"
                       "<RefinedObject ObjectType=\"OtherTestObj\" ObjectName=\"twin\"/>\n"
                       "<RefinedObject ObjectType=\"QuadraticTestObj\" ObjectName=\"same\"/>\n"
                       "</GlobalOptimObj>\n");
   ASSERT_EQ(loaded.GetRefinedObjList().GetNb(), 3);
   EXPECT_EQ(&loaded.GetRefinedObjList().GetObj(0L), &twinQuadratic);
   EXPECT_EQ(&loaded.GetRefinedObjList().GetObj(1L), &twinOther);
   EXPECT_EQ(&loaded.GetRefinedObjList().GetObj(2L), &laterSame);
}

// A name that no object bears yet (a forward reference, or an object the
// file lacks) is refused with the element, the name and the class sought,
// and without the listing of every object in memory.
TEST(GlobalOptimXML, UnknownObjectIsRefusedNamingElementNameAndClass)
{
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj obj("known");
   // The name exists, but under another class. A search by name alone would find this object, and
   // the refusal expected below would not come.
   OtherTestObj sameNameOtherClass("ghost");
   // Both elements get the same attributes; the FunctionId is valid for the class sought, so the
   // missing object is the reason for the refusal in either case.
   for (const char* element : {"RefinedObject", "CostFunction"})
   {
      MonteCarloObj loaded("");
      CaptureStdout console;
      EXPECT_THROW(ReadElement(loaded, std::string("<GlobalOptimObj Name=\"L\">\n<") + element +
                                           " ObjectType=\"QuadraticTestObj\" ObjectName=\"ghost\" "
                                           "FunctionId=\"0\"/>\n</GlobalOptimObj>\n"),
                   QuilmoreException);
      EXPECT_NE(console.text().find(std::string("the ") + element +
                                    " element of optimizer \"L\" names the QuadraticTestObj "
                                    "\"ghost\", which is not in memory"),
                std::string::npos)
          << console.text();
      // The object "known" is in memory during the read, so a listing of the objects would show
      // its name here.
      EXPECT_EQ(console.text().find("known"), std::string::npos) << console.text();
      EXPECT_EQ(loaded.GetRefinedObjList().GetNb(), 0);
      EXPECT_EQ(loaded.GetNbCostFunction(), 0u);
   }
}

// An empty element has no content: the elements after it are not its own.
TEST(GlobalOptimXML, EmptyElementReadsItsNameOnly)
{
   // This object matches the RefinedObject that follows the empty element. A reader that ran past
   // the element's end would find it and add it, and the count of 0 below would fail.
   QuadraticTestObj obj("obj");
   MonteCarloObj loaded("");
   std::istringstream input("<GlobalOptimObj Name=\"empty\"/>\n"
                            "<RefinedObject ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\"/>\n"
                            "<Next/>");
   // ReadElement is not used here because the test needs the stream afterwards: the next tag read
   // from it shows that XMLInput consumed nothing behind the empty element.
   const XMLQuilTag startTag(input);
   loaded.XMLInput(input, startTag);
   EXPECT_EQ(loaded.GetName(), "empty");
   EXPECT_EQ(loaded.GetRefinedObjList().GetNb(), 0);
   EXPECT_EQ(XMLQuilTag(input).GetName(), "RefinedObject");
}

TEST(GlobalOptimXML, ChildrenComeInAnyOrderAndUnknownOnesAreSkipped)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj loaded("");
   CaptureStdout console;
   // The cost function comes before the RefinedObject of its object, so it must be resolved among
   // the objects in memory, not among those already refined. Skipping "Future" has to pass over
   // its text and the nested tag up to the matching end tag, or the children after it would be
   // lost.
   ReadElement(
       loaded,
       "<GlobalOptimObj Name=\"Any order\" Other=\"x\">\n"
       "  <CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" FunctionId=\"0\" "
       "FunctionName=\"Quadratic\" Weight=\"3\"/>\n"
       "  <Future Thing=\"1\">text<Inner/></Future>\n"
       "  <MutationMaxMin>4 0.5</MutationMaxMin>\n"
       "  <Option Name=\"Not an optimiser option\" Choice=\"1\"/>\n"
       "  <Option Name=\"Temperature Schedule\" Choice=\"1\" ChoiceName=\"Boltzmann\"/>\n"
       "  <RefinedObject ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\"/>\n"
       "  <TempMaxMin>0.5 0.25</TempMaxMin>\n"
       "  <Option Name=\"Algorithm\" Choice=\"0\" ChoiceName=\"Simulated Annealing\"/>\n"
       "</GlobalOptimObj>\n");
   EXPECT_EQ(loaded.GetName(), "Any order");
   EXPECT_EQ(loaded.GetAlgorithmOption().GetChoice(), GLOBAL_OPTIM_SIMULATED_ANNEALING);
   EXPECT_EQ(loaded.GetTemperatureScheduleOption().GetChoice(), ANNEALING_BOLTZMANN);
   // No option in the element names this schedule, so the default stays. The unknown option's
   // Choice of 1 must not end up here either.
   EXPECT_EQ(loaded.GetMutationAmplitudeScheduleOption().GetChoice(), ANNEALING_EXPONENTIAL);
   EXPECT_EQ(loaded.GetTemperatureMax(), 0.5f);
   EXPECT_EQ(loaded.GetTemperatureMin(), 0.25f);
   EXPECT_EQ(loaded.GetMutationAmplitudeMax(), 4.0f);
   EXPECT_EQ(loaded.GetMutationAmplitudeMin(), 0.5f);
   EXPECT_EQ(loaded.GetRefinedObjList().GetNb(), 1);
   ASSERT_EQ(loaded.GetNbCostFunction(), 1u);
   EXPECT_EQ(loaded.GetCostFunctionWeight(0), 3.0f);
}

TEST(GlobalOptimXML, BadValuesKeepTheOldOnesOrAreRefused)
{
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj obj("obj");
   {
      MonteCarloObj loaded("");
      CaptureStdout console;
      ReadElement(
          loaded,
          "<GlobalOptimObj Name=\"L\">\n"
          "<TempMaxMin>hot 0.1</TempMaxMin>\n"
          "<MutationMaxMin>2</MutationMaxMin>\n"
          "<CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" FunctionId=\"1\"/>\n"
          "<CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" FunctionId=\"0\" "
          "Weight=\"heavy\"/>\n"
          "</GlobalOptimObj>\n");
      EXPECT_EQ(loaded.GetTemperatureMax(), 1.0f);
      // The pair is taken as a whole or not at all: 0.1 is a readable minimum, but it is dropped
      // together with the unreadable maximum.
      EXPECT_EQ(loaded.GetTemperatureMin(), 0.000001f);
      // The single number 2 is no pair, so it does not become the maximum.
      EXPECT_EQ(loaded.GetMutationAmplitudeMax(), 8.0f);
      // A cost function without a readable weight gets the window's weight, 1.
      ASSERT_EQ(loaded.GetNbCostFunction(), 2u);
      EXPECT_EQ(loaded.GetCostFunctionWeight(0), 1.0f);
      EXPECT_EQ(loaded.GetCostFunctionWeight(1), 1.0f);
      EXPECT_EQ(
          LinesStartingWith(console.linesWithoutTracker(), "MonteCarloObj::XMLInput():").size(),
          3u);
   }
   // Unlike the weight, the function id has no default: a missing id, an unreadable one and one
   // out of range are all refused. The object has the ids 0 and 1, so 2 is the first invalid one.
   for (const std::string& costFunction :
        {std::string(
             "<CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" Weight=\"1\"/>"),
         std::string("<CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" "
                     "FunctionId=\"one\"/>"),
         // An id that the object does not have.
         std::string("<CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" "
                     "FunctionId=\"2\"/>")})
   {
      MonteCarloObj loaded("");
      CaptureStdout console;
      EXPECT_THROW(ReadElement(loaded, "<GlobalOptimObj Name=\"L\">\n" + costFunction +
                                           "\n</GlobalOptimObj>\n"),
                   QuilmoreException)
          << costFunction;
      EXPECT_EQ(loaded.GetNbCostFunction(), 0u);
   }
}

TEST(GlobalOptimXML, TwentyFirstCostFunctionOfAFileIsRefused)
{
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj obj("obj");
   std::string text = "<GlobalOptimObj Name=\"Many\">\n";
   // The same function of the same object is added each time. Repeats are not merged, so the count
   // alone reaches the limit of 20 and the last element goes over it.
   for (int i = 0; i < 21; ++i)
      text += "<CostFunction ObjectType=\"QuadraticTestObj\" ObjectName=\"obj\" FunctionId=\"0\" "
              "Weight=\"1\"/>\n";
   text += "</GlobalOptimObj>\n";
   MonteCarloObj loaded("");
   CaptureStdout console;
   EXPECT_THROW(ReadElement(loaded, text), QuilmoreException);
   // The refusal does not undo what was read before it: the first 20 stay in the optimiser.
   EXPECT_EQ(loaded.GetNbCostFunction(), 20u);
}

// A file cut anywhere inside the element ends the read with an error; the
// read never loops (the whole test runs under a time limit).
TEST(GlobalOptimXML, ElementCutAtEveryByteEndsWithAnError)
{
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj obj("obj");
   MonteCarloObj original("Cut");
   original.AddRefinableObj(obj);
   original.AddGetCostFunctionValue(obj, 1, 0.5f);
   const std::string element = ElementOf(original, 0);
   // The longest cut tried has lastTagEnd bytes and so lacks only the final ">". The newline
   // behind the end tag is left out, since a text cut there would hold the whole element.
   const std::string::size_type lastTagEnd = element.rfind('>');
   // The reads run on a thread of their own, so that the test can stop waiting for them. The
   // console capture is a local of the task and is gone before the future becomes ready.
   std::packaged_task<int()> task(
       [&]
       {
          int nbRefused = 0;
          CaptureStdout console;
          for (std::string::size_type length = 0; length <= lastTagEnd; ++length)
          {
             MonteCarloObj loaded("");
             try
             {
                ReadElement(loaded, element.substr(0, length));
             }
             catch (const QuilmoreException&)
             {
                // An exception of another type leaves the loop, is stored in the future and is
                // thrown again by get() in the test's thread.
                ++nbRefused;
             }
          }
          return nbRefused;
       });
   std::future<int> nbRefused = task.get_future();
   std::thread reader(std::move(task));
   // A thread that loops cannot be stopped or joined, and it still uses this function's locals, so
   // the test must not simply return: the process ends here.
   if (nbRefused.wait_for(std::chrono::seconds(120)) != std::future_status::ready)
   {
      ADD_FAILURE() << "the reader of a cut element does not end";
      std::abort();
   }
   reader.join();
   // The empty text is refused too, which gives one refusal for each length from 0 to lastTagEnd.
   EXPECT_EQ(nbRefused.get(), static_cast<int>(lastTagEnd + 1));
   // The whole element reads.
   MonteCarloObj loaded("");
   // Without this read, a reader that refused everything would pass the test.
   ReadElement(loaded, element);
   EXPECT_EQ(loaded.GetName(), "Cut");
}

// "nan" and "inf" are no limits: a run would compute with them on every trial.
TEST(GlobalOptimXML, NonFiniteLimitsKeepTheOldOnes)
{
   ScopedTempWorkingDir workingDir;
   MonteCarloObj loaded("");
   CaptureStdout console;
   // Each pair has one finite number, which must not be taken alone. Ordered comparisons with nan
   // are false, so a range check by comparison can miss it; the reader has to ask for finite
   // values.
   ReadElement(loaded, "<GlobalOptimObj Name=\"L\">\n"
                       "<TempMaxMin>inf 0.1</TempMaxMin>\n"
                       "<MutationMaxMin>nan 0.5</MutationMaxMin>\n"
                       "</GlobalOptimObj>\n");
   EXPECT_EQ(loaded.GetTemperatureMax(), 1.0f);
   EXPECT_EQ(loaded.GetTemperatureMin(), 0.000001f);
   EXPECT_EQ(loaded.GetMutationAmplitudeMax(), 8.0f);
   EXPECT_EQ(LinesStartingWith(console.linesWithoutTracker(), "MonteCarloObj::XMLInput():").size(),
             2u);
}
