// The optimiser's construction, options, random move and window. The run
// is spread over the other MonteCarloObj*.cpp files: its frame (Run), the
// two algorithms (Annealing, Tempering), the history file, the periodic
// saves, and the XML element.
#include "refinable/MonteCarloObj.h"

#include "foundations/Debug.h"
#include "refinable/GlobalOptimObj.h" // the window interface and the registry of all optimisers

namespace Quilmore
{
//------------------------------------------------------------------------------
// Construction and options

MonteCarloObj::MonteCarloObj(const std::string& name) : MonteCarloObj(name, 1, 0.000001f, 8, 0.125f)
{
   Construct("MonteCarloObj::MonteCarloObj()", true);
}

MonteCarloObj::MonteCarloObj(const char* name) : MonteCarloObj(std::string(name ? name : "")) {}

MonteCarloObj::MonteCarloObj(bool internalUseOnly)
    : MonteCarloObj(std::string(), 0.03f, 0.003f, 16, 0.125f)
{
   Construct("MonteCarloObj::MonteCarloObj(bool)", !internalUseOnly);
}

MonteCarloObj::MonteCarloObj(const std::string& name, REAL temperatureMax, REAL temperatureMin,
                             REAL mutationAmplitudeMax, REAL mutationAmplitudeMin)
    : OptimizationObj(name), mAlgorithmOption(), mCurrentCost(-1), mHistorySaveOption(),
      mHistoryFileName("GlobalOptim_history.out"), mLastParSetIndex(-1), mTemperature(0),
      mTemperatureMax(temperatureMax), mTemperatureMin(temperatureMin),
      mTemperatureScheduleOption(), mMutationAmplitude(0),
      mMutationAmplitudeMax(mutationAmplitudeMax), mMutationAmplitudeMin(mutationAmplitudeMin),
      mMutationAmplitudeScheduleOption(), mNbTrialRetry(0), mMinCostRetry(0),
      mMaxNbTrialSinceBest(0), mpWXQuilObj(nullptr)
{
}

void MonteCarloObj::Construct(const char* debugText, bool registerInGlobalList)
{
   DebugMessageEnter(5, debugText);
   InitOptions();
   mAlgorithmOption.SetChoice(GLOBAL_OPTIM_PARALLEL_TEMPERING);
   mTemperatureScheduleOption.SetChoice(ANNEALING_SMART);
   mMutationAmplitudeScheduleOption.SetChoice(ANNEALING_EXPONENTIAL);
   // The registry asks for the window (WXCreate) when it has one.
   if (registerInGlobalList) GetOptimizationObjRegistry().Register(*this);
   // An internal optimiser (a molecule's minimiser, made in the middle of a
   // run) leaves the generator alone, so that a seeded run can be replayed.
   if (registerInGlobalList) InitRandomSeedFromTime();
   DebugMessageLeave(5, debugText);
}

MonteCarloObj::~MonteCarloObj()
{
   // Here, while WXGet still answers for a registry window.
   GetOptimizationObjRegistry().DeRegister(*this);
}

const std::string& MonteCarloObj::GetClassName() const
{
   static const std::string className("MonteCarloObj");
   return className;
}

void MonteCarloObj::InitOptions()
{
   DebugMessage(5, "MonteCarloObj::InitOptions()");
   OptimizationObj::InitOptions();
   // Shared by all optimisers; the options keep pointers to them.
   static const std::string algorithmName("Algorithm");
   static const std::string algorithmChoices[2] = {"Simulated Annealing", "Parallel Tempering"};
   static const std::string temperatureScheduleName("Temperature Schedule");
   static const std::string amplitudeScheduleName("Displacement Amplitude Schedule");
   static const std::string scheduleChoices[5] = {"Constant", "Boltzmann", "Cauchy", "Exponential",
                                                  "Smart"};
   static const std::string historyName("Save evolution of all parameters (for tests ONLY!!!)");
   static const std::string historyChoices[4] = {
       "No (highly recommended)", "Every new best configuration", "Every accepted configuration",
       "Every configuration"};
   mAlgorithmOption.Init(2, &algorithmName, algorithmChoices);
   mTemperatureScheduleOption.Init(5, &temperatureScheduleName, scheduleChoices);
   mMutationAmplitudeScheduleOption.Init(5, &amplitudeScheduleName, scheduleChoices);
   mHistorySaveOption.Init(4, &historyName, historyChoices);
   DebugMessage(5, "MonteCarloObj::InitOptions():End");
}

void MonteCarloObj::SetAlgorithmSimulAnnealing(int temperatureSchedule, REAL temperatureMax,
                                               REAL temperatureMin, int mutationAmplitudeSchedule,
                                               REAL mutationAmplitudeMax, REAL mutationAmplitudeMin,
                                               long nbTrialRetry, REAL minCostRetry,
                                               long maxNbTrialSinceBest)
{
   DebugMessage(5, "MonteCarloObj::SetAlgorithmSimulAnnealing()");
   mAlgorithmOption.SetChoice(GLOBAL_OPTIM_SIMULATED_ANNEALING);
   mTemperatureMax = temperatureMax;
   mTemperatureMin = temperatureMin;
   mTemperatureScheduleOption.SetChoice(temperatureSchedule);
   mMutationAmplitudeMax = mutationAmplitudeMax;
   mMutationAmplitudeMin = mutationAmplitudeMin;
   mMutationAmplitudeScheduleOption.SetChoice(mutationAmplitudeSchedule);
   mNbTrialRetry = nbTrialRetry;
   mMinCostRetry = minCostRetry;
   mMaxNbTrialSinceBest = maxNbTrialSinceBest;
   DebugMessage(3, "MonteCarloObj::SetAlgorithmSimulAnnealing():End");
}

//------------------------------------------------------------------------------
// The random move of a trial

void MonteCarloObj::NewConfiguration(const RefParType* type)
{
   DebugMessageEnter(4, "MonteCarloObj::NewConfiguration()");
   const long nbObject = mRefinedObjList.GetNb();
   for (long i = 0; i < nbObject; ++i)
      mRefinedObjList.GetObj(i).ClearRandomMoveFlag();
   // A move that destroyed an object of the run: the list still reaches it.
   for (long i = 0; i < nbObject && !HasObjectsDestroyedDuringRun(); ++i)
      mRefinedObjList.GetObj(i).GlobalOptRandomMove(mMutationAmplitude, type);
   DebugMessageLeave(4, "MonteCarloObj::NewConfiguration()");
}

//------------------------------------------------------------------------------
// Window

QuilPeer* MonteCarloObj::WXCreate(wxWindow* parent)
{
   QuilOptimizationObjPeerFactory* factory = GetQuilOptimizationObjPeerFactory();
   mpWXQuilObj = factory != nullptr ? factory->CreateMonteCarloObjPeer(parent, *this) : nullptr;
   return mpWXQuilObj;
}

QuilOptimizationObjPeer* MonteCarloObj::WXGet() const
{
   return mpWXQuilObj;
}

void MonteCarloObj::WXDelete()
{
   QuilMonteCarloObjPeer* window = mpWXQuilObj;
   mpWXQuilObj = nullptr;
   delete window;
}

void MonteCarloObj::WXNotifyDelete()
{
   mpWXQuilObj = nullptr;
}

} // namespace Quilmore
