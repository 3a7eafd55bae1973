// What watching a run costs the search: one seeded simulated annealing of
// a 20-atom crystal against a simulated powder pattern, first with no
// window at all, then with the optimiser's panel, the crystal window, its
// 3D view and the pattern's graph open and following the run. Prints the
// trials per second of both and their ratio (watching should keep it at
// 0.95 or above). Needs a display (xvfb-run).
//
//    bench_GuiRun [--trials 100000] [--seed 7] [--repeats 2] [--no-view] [--no-graph]
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <streambuf>
#include <string>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/Random.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilPeerFactory.h"
#include "gui/wxCrystal.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxPowderPattern.h"
#include "gui/wxQuilIds.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "refinable/GlobalOptimObj.h"

using namespace Quilmore;

namespace
{
constexpr double kDegree = 3.141592653589793 / 180;
constexpr int kNbAtom = 20;

class BenchApp : public wxApp
{
public:
   BenchApp() { WXPeerDispatcher::AttachTo(this); }
   ~BenchApp() override { WXPeerDispatcher::AttachTo(nullptr); }
   bool OnInit() override { return true; }
};

class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return traits_type::not_eof(c); }
   std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void PumpEvents()
{
   for (int i = 0; i < 3; ++i)
      wxTheApp->Yield(true);
}

// The search problem, the same for both runs: 20 atoms of P 1 21/c 1 at
// seeded positions give the observed pattern, then move to seeded random
// positions to be found again.
struct Problem
{
   Crystal* crystal = nullptr;
   PowderPattern* pattern = nullptr;
   MonteCarloObj* optimizer = nullptr;
};

Problem MakeProblem(unsigned int seed)
{
   Problem problem;
   problem.crystal = new Crystal(9.0f, 10.0f, 11.0f, float(90 * kDegree), float(100 * kDegree),
                                 float(90 * kDegree), "P 1 21/c 1");
   problem.crystal->SetName("Twenty atoms");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0f);
   ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1.0f);
   problem.crystal->AddScatteringPower(carbon);
   problem.crystal->AddScatteringPower(oxygen);
   std::mt19937 random(seed);
   std::uniform_real_distribution<float> fraction(0, 1);
   for (int i = 0; i < kNbAtom; ++i)
      problem.crystal->AddScatterer(new Atom(fraction(random), fraction(random), fraction(random),
                                             "A" + std::to_string(i),
                                             i % 4 == 0 ? oxygen : carbon));
   problem.pattern = new PowderPattern;
   problem.pattern->SetName("Simulated");
   problem.pattern->SetWavelength("CuA1", 0.5f);
   const long nbPoint = 3000;
   problem.pattern->SetPowderPatternPar(float(5 * kDegree), float(0.02 * kDegree), nbPoint);
   QuilVector<REAL> flat(nbPoint);
   flat = 1;
   problem.pattern->SetPowderPatternObs(flat);
   PowderPatternDiffraction* phase = new PowderPatternDiffraction;
   phase->SetCrystal(*problem.crystal);
   problem.pattern->AddPowderPatternComponent(phase);
   problem.pattern->Prepare();
   problem.pattern->SetPowderPatternObs(problem.pattern->GetPowderPatternCalc());
   for (long i = 0; i < problem.crystal->GetScattererRegistry().GetNb(); ++i)
   {
      Scatterer& atom = problem.crystal->GetScattererRegistry().GetObj(i);
      atom.SetX(fraction(random));
      atom.SetY(fraction(random));
      atom.SetZ(fraction(random));
   }
   problem.optimizer = new MonteCarloObj("Watched");
   // Both refined, as a user sets it up: so the crystal's window and view
   // follow the run too.
   problem.optimizer->AddRefinableObj(*problem.crystal);
   problem.optimizer->AddRefinableObj(*problem.pattern);
   problem.optimizer->AddGetCostFunctionValue(*problem.pattern, 1, 1);
   WXMonteCarloObj::FixTheTypesFixedInGuiRuns(*problem.optimizer);
   problem.optimizer->SetAlgorithmSimulAnnealing(ANNEALING_SMART, 1, 0.001f, ANNEALING_SMART, 8,
                                                 0.125f);
   return problem;
}

void DeleteProblem(Problem& problem)
{
   delete problem.optimizer;
   delete problem.pattern;
   delete problem.crystal;
   PumpEvents();
}

// Trials per second of a run with no window.
double RunWithoutWindows(long nbTrial, unsigned int seed)
{
   Problem problem = MakeProblem(seed);
   QuilSeedRandom(seed);
   NullBuffer silence;
   std::streambuf* console = std::cout.rdbuf(&silence);
   // On a worker thread too, as the windows run it.
   WXGlobalOptimRunThread worker(*problem.optimizer, nbTrial, -1, nullptr);
   const auto start = std::chrono::steady_clock::now();
   worker.Start();
   worker.Join();
   const double seconds =
       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   std::cout.rdbuf(console);
   const long left = worker.GetNbTrialLeft();
   const double rate = (nbTrial - left) / seconds;
   std::printf("  without windows: %ld trials in %.2f s, best cost %.5f\n", nbTrial - left, seconds,
               double(problem.optimizer->GetBestCost()));
   DeleteProblem(problem);
   return rate;
}

// Trials per second of a run started from the panel, with the crystal
// window, its 3D view and the graph open; the GUI thread handles events
// until the run has ended.
bool gOpenView = true;
bool gOpenGraph = true;

double RunWithWindows(long nbTrial, unsigned int seed)
{
   WXQuilPeerFactory factory;
   factory.Install();
   wxFrame* frame =
       new wxFrame(nullptr, wxID_ANY, "Watching a run", wxPoint(0, 0), wxSize(1000, 900));
   wxBoxSizer* pages = new wxBoxSizer(wxHORIZONTAL);
   frame->SetSizer(pages);
   auto addPage = [&](QuilRegistryPeer* (*create)(wxWindow*))
   {
      wxScrolledWindow* page = new wxScrolledWindow(frame, wxID_ANY);
      page->SetScrollRate(10, 10);
      page->SetSizer(new wxBoxSizer(wxVERTICAL));
      pages->Add(page, 1, wxEXPAND);
      if (WXQuilObj* window = dynamic_cast<WXQuilObj*>(create(page)))
         page->GetSizer()->Add(window, 0, 0, 0);
   };
   addPage([](wxWindow* page) { return GetCrystalRegistry().WXCreate(page); });
   addPage([](wxWindow* page) { return GetPowderPatternRegistry().WXCreate(page); });
   addPage([](wxWindow* page) { return GetOptimizationObjRegistry().WXCreate(page); });
   frame->Show(true);
   frame->Layout();
   PumpEvents();

   Problem problem = MakeProblem(seed);
   PumpEvents();
   auto* crystalWindow = dynamic_cast<WXCrystal*>(problem.crystal->WXGet());
   auto* patternWindow = dynamic_cast<WXPowderPattern*>(problem.pattern->WXGet());
   auto* panel = dynamic_cast<WXMonteCarloObj*>(problem.optimizer->WXGet());
   wxCommandEvent view(wxEVT_MENU, ID_CRYSTAL_MENU_DISPLAY_3DVIEW);
   if (gOpenView) crystalWindow->HandleWindowEvent(view);
   wxCommandEvent graph(wxEVT_MENU, ID_POWDER_MENU_GRAPH);
   if (gOpenGraph) patternWindow->HandleWindowEvent(graph);
   for (int i = 0; i < 50; ++i)
   {
      PumpEvents();
      wxMilliSleep(10);
   }

   QuilSeedRandom(seed);
   NullBuffer silence;
   std::streambuf* console = std::cout.rdbuf(&silence);
   const long rebuiltBefore = crystalWindow->GetNbCrystalGLCompilations();
   const auto start = std::chrono::steady_clock::now();
   panel->GetRunController().Start(nbTrial, -1);
   // The GUI thread waits in an event loop, as in the program: it sleeps
   // until an event comes. (Polling Yield would keep a core busy beside
   // the worker, which a program's GUI thread does not.)
   wxGUIEventLoop loop;
   wxTimer endOfRun;
   endOfRun.Bind(wxEVT_TIMER, [&](wxTimerEvent&)
                 { if (!panel->IsRunning()) loop.Exit(); });
   endOfRun.Start(20);
   loop.Run();
   endOfRun.Stop();
   const double seconds =
       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   std::cout.rdbuf(console);
   const long done = nbTrial - panel->GetNbTrial();
   std::printf("  with windows:    %ld trials in %.2f s, best cost %.5f, %ld 3D rebuilds\n", done,
               seconds, double(problem.optimizer->GetBestCost()),
               crystalWindow->GetNbCrystalGLCompilations() - rebuiltBefore);
   DeleteProblem(problem);
   frame->Destroy();
   PumpEvents();
   GetCrystalRegistry().WXDelete();
   GetPowderPatternRegistry().WXDelete();
   GetOptimizationObjRegistry().WXDelete();
   factory.Remove();
   PumpEvents();
   return done / seconds;
}

bool HasArgument(int argc, char** argv, const char* name)
{
   for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], name) == 0) return true;
   return false;
}

long ArgumentValue(int argc, char** argv, const char* name, long defaultValue)
{
   for (int i = 1; i + 1 < argc; ++i)
      if (std::strcmp(argv[i], name) == 0) return std::atol(argv[i + 1]);
   return defaultValue;
}
} // namespace

int main(int argc, char** argv)
{
   const long nbTrial = ArgumentValue(argc, argv, "--trials", 100000);
   const unsigned int seed = static_cast<unsigned int>(ArgumentValue(argc, argv, "--seed", 7));
   const long repeats = std::max(1L, ArgumentValue(argc, argv, "--repeats", 2));
   gOpenView = !HasArgument(argc, argv, "--no-view");
   gOpenGraph = !HasArgument(argc, argv, "--no-graph");
   wxApp::SetInstance(new BenchApp);
   int wxArgc = 1;
   if (!wxEntryStart(wxArgc, argv))
   {
      std::fprintf(stderr, "bench_GuiRun needs a display (run it under xvfb-run)\n");
      return 1;
   }
   std::printf("One annealing of %d atoms against a simulated powder pattern, %ld trials, seed "
               "%u; the best of %ld runs each:\n",
               kNbAtom, nbTrial, seed, repeats);
   double without = 0;
   double with = 0;
   for (long i = 0; i < repeats; ++i)
   {
      without = std::max(without, RunWithoutWindows(nbTrial, seed));
      with = std::max(with, RunWithWindows(nbTrial, seed));
   }
   std::printf("without windows: %.1f trials/s\nwith windows:    %.1f trials/s\nratio: %.3f\n",
               without, with, with / without);
   wxEntryCleanup();
   return 0;
}
