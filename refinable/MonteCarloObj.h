#ifndef QUILMORE_REFINABLE_MONTECARLOOBJ_H
#define QUILMORE_REFINABLE_MONTECARLOOBJ_H

#include <iosfwd>
#include <string>

#include "foundations/Chronometer.h"
#include "foundations/General.h"
#include "refinable/OptimizationObj.h"

namespace Quilmore
{
class QuilMonteCarloObjPeer;

// Choices of "Algorithm".
enum GlobalOptimAlgorithm
{
   GLOBAL_OPTIM_SIMULATED_ANNEALING = 0,
   GLOBAL_OPTIM_PARALLEL_TEMPERING = 1
};

// Choices of "Temperature Schedule" and "Displacement Amplitude Schedule".
enum AnnealingSchedule
{
   ANNEALING_CONSTANT = 0,
   ANNEALING_BOLTZMANN = 1,
   ANNEALING_CAUCHY = 2,
   ANNEALING_EXPONENTIAL = 3,
   ANNEALING_SMART = 4
};

// Choices of "Save evolution of all parameters (for tests ONLY!!!)".
enum HistorySaveMode
{
   HISTORY_SAVE_NONE = 0,
   HISTORY_SAVE_NEW_BEST = 1,
   HISTORY_SAVE_ACCEPTED = 2,
   HISTORY_SAVE_ALL = 3
};

// Choices of "Save Best Config Regularly".
enum BestConfigSaveInterval
{
   BEST_CONFIG_SAVE_NO = 0,
   BEST_CONFIG_SAVE_DAY = 1,
   BEST_CONFIG_SAVE_HOUR = 2,
   BEST_CONFIG_SAVE_10MN = 3,
   BEST_CONFIG_SAVE_NEW_BEST = 4
};

// The optimiser of the system: simulated annealing or parallel tempering
// over the free parameters of the refined objects, as "Algorithm" chooses.
// Every trial moves all free parameters by random amounts scaled by the
// mutation amplitude, computes the overall cost and accepts or undoes the
// move by the Metropolis rule at the temperature in force; the best
// configuration found is kept in a saved parameter set and restored at the
// end of the run.
class MonteCarloObj : public OptimizationObj
{
public:
   // An optimiser for the user, registered in gOptimizationObjRegistry.
   // The const char* form makes MonteCarloObj("name") build this optimiser
   // (a string literal would otherwise convert to bool first).
   explicit MonteCarloObj(const std::string& name);
   explicit MonteCarloObj(const char* name);
   // An optimiser with an empty name, registered, and seeding the random
   // generator from the clock, only when internalUseOnly is false (the
   // Z-matrix move minimiser passes true).
   explicit MonteCarloObj(bool internalUseOnly);
   ~MonteCarloObj() override;

   // Chooses simulated annealing with these schedules and limits, the retry
   // settings (nbTrialRetry 0: never) and the return to the best
   // configuration (maxNbTrialSinceBest 0: never).
   void SetAlgorithmSimulAnnealing(int temperatureSchedule, REAL temperatureMax,
                                   REAL temperatureMin, int mutationAmplitudeSchedule,
                                   REAL mutationAmplitudeMax, REAL mutationAmplitudeMin,
                                   long nbTrialRetry = 0, REAL minCostRetry = 0,
                                   long maxNbTrialSinceBest = 0);
   // One random move of every refined object (the type selects the moved
   // parameters).
   virtual void NewConfiguration(const RefParType* type = gpRefParTypeQuilmore);
   void Optimize(long& nbTrial, bool silent = false, REAL finalCost = 0) override;
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;
   const std::string& GetClassName() const override;
   void InitOptions() override;
   QuilPeer* WXCreate(wxWindow* parent) override;
   QuilOptimizationObjPeer* WXGet() const override;
   void WXDelete() override;
   void WXNotifyDelete() override;

   // Read access for the windows, the file code and the tests.
   RefObjOpt& GetAlgorithmOption() { return mAlgorithmOption; }
   RefObjOpt& GetTemperatureScheduleOption() { return mTemperatureScheduleOption; }
   RefObjOpt& GetMutationAmplitudeScheduleOption() { return mMutationAmplitudeScheduleOption; }
   RefObjOpt& GetHistorySaveOption() { return mHistorySaveOption; }
   const RefObjOpt& GetAlgorithmOption() const { return mAlgorithmOption; }
   const RefObjOpt& GetTemperatureScheduleOption() const { return mTemperatureScheduleOption; }
   const RefObjOpt& GetMutationAmplitudeScheduleOption() const
   {
      return mMutationAmplitudeScheduleOption;
   }
   const RefObjOpt& GetHistorySaveOption() const { return mHistorySaveOption; }
   // Writable limits: the window binds fields to them.
   REAL& GetTemperatureMax() { return mTemperatureMax; }
   REAL& GetTemperatureMin() { return mTemperatureMin; }
   REAL& GetMutationAmplitudeMax() { return mMutationAmplitudeMax; }
   REAL& GetMutationAmplitudeMin() { return mMutationAmplitudeMin; }
   REAL GetTemperatureMax() const { return mTemperatureMax; }
   REAL GetTemperatureMin() const { return mTemperatureMin; }
   REAL GetMutationAmplitudeMax() const { return mMutationAmplitudeMax; }
   REAL GetMutationAmplitudeMin() const { return mMutationAmplitudeMin; }
   long GetNbTrialRetry() const { return mNbTrialRetry; }
   REAL GetMinCostRetry() const { return mMinCostRetry; }
   long GetMaxNbTrialSinceBest() const { return mMaxNbTrialSinceBest; }
   // The temperature and amplitude in force (set by each run).
   REAL GetTemperature() const { return mTemperature; }
   REAL GetMutationAmplitude() const { return mMutationAmplitude; }
   REAL GetCurrentCost() const { return mCurrentCost; }
   const std::string& GetHistoryFileName() const { return mHistoryFileName; }

   // The file name of a periodic save: the optimiser's name with path
   // separators and control characters replaced by '_', the UTC time stamp
   // "%Y-%m-%d_%H-%M-%S", "-Cost-" with the cost in "%f" form, ".xml".
   static std::string BestConfigFileName(const std::string& optimizerName,
                                         const std::string& utcTimeStamp, REAL overallCost);

   // True when a periodic save is due after a trial: "Every day", "Every
   // hour" and "Every 10mn" compare the run's stopwatch (s) with the time of
   // the last save (whole seconds); "Every new best config" saves at each
   // new best configuration (acceptCode 2).
   static bool IsBestConfigSaveDue(int saveChoice, int acceptCode, double elapsedSeconds,
                                   long lastSaveSeconds);

protected:
   // The stopwatch reading (s) that the periodic saves compare with their
   // interval; a test optimiser replaces it to pass hours in a moment.
   virtual double ElapsedSecondsForSaves(Chronometer& stopwatch) const;

private:
   // The state of one run, shared by the frame and the two algorithms.
   struct RunState;
   // The thirty worlds of a tempering run.
   struct TemperingWorlds;

   // Limits of the user's and of the internal optimisers; no registration.
   MonteCarloObj(const std::string& name, REAL temperatureMax, REAL temperatureMin,
                 REAL mutationAmplitudeMax, REAL mutationAmplitudeMin);
   // What the constructors share: options, defaults, registration, seed.
   void Construct(const char* debugText, bool registerInGlobalList);

   // The frame of a run.
   // Takes the running flag, or refuses the run with QuilmoreException when
   // it is already taken (changing nothing).
   void ClaimRun();
   // Closes the history file, ends the optimisation of every refined object
   // (after an error every object is reached and the first error travels
   // on), then clears the stop request and the running flag.
   void EndRun(RunState& run, bool afterError);
   void ReleaseRun();
   // After an error, puts the objects back at the best configuration of
   // the run (a failure to do so gives one console line).
   void RestoreBestAfterError(RunState& run);
   // Before an annealing retry or a tempering restart: keeps the best
   // configuration found so far, if it is the best of the run.
   void KeepBestBeforeRestart(RunState& run);
   // The kept configuration is better than the best of the last segment.
   bool KeptBestWins(const RunState& run) const;
   // After objects were destroyed during the run: forgets them, puts the
   // others at the configuration of finalSetIndex, rebuilds the parameter
   // list and makes that configuration the run's best.
   void ForgetObjectsDestroyedDuringRun(RunState& run, long finalSetIndex);
   // The goal is reached, a stop was asked for, or an object of the run was
   // destroyed.
   bool StopIsDue(const RunState& run) const;
   // Metropolis rule: accepted without a draw when cost < referenceCost,
   // else by one draw of the random generator.
   static bool IsAccepted(REAL cost, REAL referenceCost, REAL temperature);
   void OpenHistoryFile(RunState& run);
   void WriteHistoryLine(RunState& run, long world, int acceptCode);
   // A due save writes the best configuration, then restores the parameters
   // from setHoldingCurrentConfig. A file that cannot be written gives one
   // console line; the run goes on.
   void SaveBestConfigIfDue(RunState& run, int acceptCode, long setHoldingCurrentConfig);
   // "Elapsed time : " with the run's stopwatch, seconds with 2 decimals.
   void WriteElapsedTimeLine(RunState& run) const;
   void RefreshTrialCountDisplay() const;
   // At a new best configuration: the windows are refreshed now, or at a
   // later trial boundary when the last refresh was too recent.
   void RefreshDisplayAtNewBest(RunState& run);
   // UpdateDisplay, timed for the pacer.
   void RefreshDisplay(RunState& run);
   // Between two trials: a new best not shown yet whose time has come, and
   // the tasks handed to the run, with the objects at the best
   // configuration; then the parameters go back to setHoldingCurrentConfig.
   void ServeTrialBoundary(RunState& run, long setHoldingCurrentConfig);
   // The set of the best configuration of the whole run so far.
   long BestOfRunSetIndex(const RunState& run) const;
   // The tasks still handed to the run, at its end.
   void RunRemainingTrialBoundaryTasks();

   // Simulated annealing.
   void RunSimulatedAnnealing(RunState& run);
   void StartAnnealing(RunState& run, bool isRetry);
   void UpdateAnnealingSchedules(RunState& run);
   // One trial; returns its accept code.
   int AnnealingTrial(RunState& run);
   void WriteAnnealingStatus(RunState& run);
   void ReturnToBestConfig(RunState& run);
   void RetryAnnealing(RunState& run);
   void EndAnnealing(RunState& run);

   // Parallel tempering.
   void RunParallelTempering(RunState& run);
   void StartTempering(RunState& run, TemperingWorlds& worlds);
   void SetWorldSchedules(TemperingWorlds& worlds);
   void ListGeneGroups(RunState& run);
   // The ten trials of one world in a cycle.
   void RunWorldTrials(RunState& run, TemperingWorlds& worlds, long world);
   void RecordTemperingNewBest(RunState& run, TemperingWorlds& worlds, long world);
   void ExchangeWorlds(TemperingWorlds& worlds);
   // The display every 3000 trials, the "Smart" schedules and the stall.
   void DisplayAndAdaptWorlds(RunState& run, TemperingWorlds& worlds);
   void WriteWorldStatus(RunState& run, TemperingWorlds& worlds);
   void AdaptSmartWorldSchedules(TemperingWorlds& worlds);
   void WriteStallLine(RunState& run, const char* action) const;
   void RevertWorldsToBestConfig(RunState& run, TemperingWorlds& worlds);
   void RestartWorldsFromRandomConfig(RunState& run, TemperingWorlds& worlds);
   void EndTempering(RunState& run);

   // The XML element.
   static void WriteLimitsElement(std::ostream& os, int depth, const char* tagName, REAL maxValue,
                                  REAL minValue);
   void ReadChildElement(std::istream& is, const XMLQuilTag& tag);
   void ReadLimitsElement(std::istream& is, const XMLQuilTag& tag, REAL& maxValue, REAL& minValue);
   void ReadCostFunctionElement(const XMLQuilTag& tag);
   // The object named by "ObjectName" and "ObjectType" among all refinable
   // objects (the last of them); a miss throws QuilmoreException naming the
   // element, the name and the class.
   RefinableObj& FindReferencedObject(const XMLQuilTag& tag) const;

   RefObjOpt mAlgorithmOption;
   // Cost of the current configuration; -1 at construction.
   REAL mCurrentCost;
   RefObjOpt mHistorySaveOption;
   std::string mHistoryFileName;
   // Index in mRefParList of the set "MonteCarloObj:Last parameters".
   long mLastParSetIndex;
   REAL mTemperature;
   REAL mTemperatureMax;
   REAL mTemperatureMin;
   RefObjOpt mTemperatureScheduleOption;
   REAL mMutationAmplitude;
   REAL mMutationAmplitudeMax;
   REAL mMutationAmplitudeMin;
   RefObjOpt mMutationAmplitudeScheduleOption;
   // Annealing only: after this many trials a run still above mMinCostRetry
   // starts again from a random configuration; 0 = never.
   long mNbTrialRetry;
   REAL mMinCostRetry;
   // Trials without a new best after which the run goes back to the best
   // configuration; 0 = never.
   long mMaxNbTrialSinceBest;
   QuilMonteCarloObjPeer* mpWXQuilObj;

   friend class WXMonteCarloObj;
};

} // namespace Quilmore

#endif
