// The crystal window's commands that build the structure, driven through
// scripted dialogs as a user answers them.
#include "gui/wxAtom.h"
#include "gui/wxCrystal.h"
#include "gui/wxScatteringPower.h"
#include "gui/wxZScatterer.h"
#include "model/ZPolyhedron.h"
#include "model/ZScatterer.h"

#include "CrystalWindowTestSupport.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Gives each test a crystal, its window and two atom types. A test queues the answers first, then
// posts the menu command, then checks the dialogs that were shown, the crystal's registries and
// the windows that follow them.
class CrystalCommandsTest : public CrystalWindowTest
{
protected:
   // The window is looked up from the crystal, so crystal must stay declared before window:
   // members are initialised in the order of their declaration.
   CrystalCommandsTest() : crystal(NewCrystal("Olivine")), window(WindowOf(crystal))
   {
      // The order of creation matters: the dialogs list atom types in registry order, so choice 0
      // is Si and choice 1 is O throughout these tests.
      silicon = &NewPower(crystal, "Si", "Si");
      oxygen = &NewPower(crystal, "O", "O");
   }
   long NbScatterers() const { return crystal.GetScattererRegistry().GetNb(); }
   // Needs at least one scatterer; with none the index would be -1.
   Scatterer& LastScatterer() { return crystal.GetScattererRegistry().GetObj(NbScatterers() - 1); }
   // The window listed last in the crystal's scatterer window.
   WXQuilObjBasic* LastScattererWindow()
   {
      const WXQuilObjBasicList& windows = window.GetScattererRegistryWindow()->GetChildList();
      return windows.GetNb() == 0 ? nullptr : windows.Get(windows.GetNb() - 1);
   }
   // A polyhedron: central Si, corners O, the bond length typed.
   void AddPolyhedron(int menuId, const std::string& bondLength)
   {
      // The answers must be queued before the command is posted, as it asks its questions while it
      // runs: central atom, corner atom, bond length.
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(0);
      dialogs.AnswerChoice(1);
      dialogs.AnswerText(bondLength);
      PostMenu(window, menuId);
   }

   Crystal& crystal;
   WXCrystal& window;
   ScatteringPowerAtom* silicon = nullptr;
   ScatteringPowerAtom* oxygen = nullptr;
};
} // namespace

TEST_F(CrystalCommandsTest, ATetrahedronWithTheDefaultBondLength)
{
   ScriptedDialogs dialogs;
   dialogs.AnswerChoice(0);
   dialogs.AnswerChoice(1);
   dialogs.AnswerText("1"); // the default, as shown
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDTETRAHEDRON);
   ASSERT_EQ(dialogs.shown.size(), 3u);
   EXPECT_EQ(dialogs.shown[0].message, "Central atom type (ScatteringPower):");
   EXPECT_EQ(dialogs.shown[0].caption, "Choose");
   EXPECT_EQ(dialogs.shown[0].choices,
             (std::vector<std::string>{"ScatteringPowerAtom:Si", "ScatteringPowerAtom:O"}));
   EXPECT_EQ(dialogs.shown[0].size, wxSize(300, 300));
   EXPECT_EQ(dialogs.shown[1].message, "Corner atom type (ScatteringPower):");
   EXPECT_EQ(dialogs.shown[2].message, "Bond length");
   EXPECT_EQ(dialogs.shown[2].caption, "Enter bond length (Angstroems)");
   // For a text dialog the first recorded choice is the text it opened with.
   EXPECT_EQ(dialogs.shown[2].choices[0], "1") << "the default text";

   ASSERT_EQ(NbScatterers(), 1);
   ZPolyhedron* tetrahedron = dynamic_cast<ZPolyhedron*>(&LastScatterer());
   ASSERT_NE(tetrahedron, nullptr);
   EXPECT_EQ(tetrahedron->GetName(), "Change Me!");
   EXPECT_EQ(tetrahedron->GetPolyhedronType(), TETRAHEDRON);
   EXPECT_EQ(tetrahedron->GetX(), 0);
   EXPECT_EQ(tetrahedron->GetY(), 0);
   EXPECT_EQ(tetrahedron->GetZ(), 0);
   // Atom 0 of the polyhedron is the central one, which is why the loop over the corners starts at
   // 1.
   EXPECT_EQ(tetrahedron->GetZAtomRegistry().GetObj(0L).GetScatteringPower(), silicon);
   // Atoms without a scattering power are passed over; the typed bond length is checked only for
   // those that have one.
   for (long corner = 1; corner < tetrahedron->GetNbZAtom(); ++corner)
      if (tetrahedron->GetZAtomRegistry().GetObj(corner).GetScatteringPower() != nullptr)
         EXPECT_FLOAT_EQ(tetrahedron->GetZBondLength(corner), 1.0f);
   EXPECT_EQ(tetrahedron->GetCrystal(), &crystal);
   EXPECT_NE(dynamic_cast<WXZScatterer*>(LastScattererWindow()), nullptr);
   // Compares addresses: the window at the end of the list must be the very one the polyhedron
   // holds, not just one of the right class.
   EXPECT_EQ(LastScattererWindow(), tetrahedron->WXGet()) << "its window is appended";
}

TEST_F(CrystalCommandsTest, EachPolyhedronItemMakesItsOwnType)
{
   // The menu's order is not the order of the type codes.
   const std::pair<int, PolyhedronType> table[] = {
       {ID_CRYSTAL_MENU_SCATT_ADDTETRAHEDRON, TETRAHEDRON},
       {ID_CRYSTAL_MENU_SCATT_ADDOCTAHEDRON, OCTAHEDRON},
       {ID_CRYSTAL_MENU_SCATT_ADDTRIANGLEPLANE, TRIANGLE_PLANE},
       {ID_CRYSTAL_MENU_SCATT_ADDSQUAREPLANE, SQUARE_PLANE},
       {ID_CRYSTAL_MENU_SCATT_ADDCUBE, CUBE},
       {ID_CRYSTAL_MENU_SCATT_ADDANTIPRISMTETRAGONAL, ANTIPRISM_TETRAGONAL},
       {ID_CRYSTAL_MENU_SCATT_ADDPRISMTRIGONAL, PRISM_TRIGONAL},
       {ID_CRYSTAL_MENU_SCATT_ADDICOSAHEDRON, ICOSAHEDRON},
   };
   for (const auto& entry : table)
   {
      // Each new polyhedron goes to the end of the registry, so the last scatterer is the one this
      // row has just made.
      AddPolyhedron(entry.first, "1.6");
      const ZPolyhedron* polyhedron = dynamic_cast<const ZPolyhedron*>(&LastScatterer());
      ASSERT_NE(polyhedron, nullptr);
      EXPECT_EQ(polyhedron->GetPolyhedronType(), entry.second) << entry.first;
   }
   // Two codes are fixed by number. The triangle plane is the third row above but has code 10, and
   // the square plane is the fourth but has code 2, so a type worked out from the position in the
   // table would be wrong.
   EXPECT_EQ(TRIANGLE_PLANE, 10);
   EXPECT_EQ(SQUARE_PLANE, 2);
   EXPECT_EQ(NbScatterers(), 8);
}

TEST_F(CrystalCommandsTest, ABondLengthThatIsNotPositiveIsRefusedBeforeAnythingIsBuilt)
{
   for (const char* typed : {"0", "-1.5", "abc"})
   {
      SCOPED_TRACE(typed);
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(0);
      dialogs.AnswerChoice(1);
      dialogs.AnswerText(typed);
      // A refusal adds a fourth dialog after the two choices and the text, and it needs its own
      // answer.
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDOCTAHEDRON);
      EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
      EXPECT_NE(dialogs.shown.back().message.find("must be > 0"), std::string::npos);
   }
   // No message box is scripted for this case, so the reason is looked for among the captured user
   // messages. A nan compares false with everything, so a plain test for <= 0 would let it
   // through.
   CapturedUserMessages userMessages;
   AddPolyhedron(ID_CRYSTAL_MENU_SCATT_ADDOCTAHEDRON, "nan"); // refused, the status bar says why
   EXPECT_FALSE(userMessages.messages().empty());
   EXPECT_EQ(NbScatterers(), 0);
   // An error raised on the way would have tried an emergency save, so an empty working directory
   // shows that the refusal came without one.
   EXPECT_TRUE(workingDir.entries().empty()) << "no error raised";
}

TEST_F(CrystalCommandsTest, AnAtomAndAZMatrixMoleculeAtTheOrigin)
{
   {
      // The inner scope ends this script before the next one is created, so the answers of one
      // command cannot mix with those of the other.
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(1);
      PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDATOM);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose an atom type (ScatteringPower):");
   }
   Atom* atom = dynamic_cast<Atom*>(&LastScatterer());
   ASSERT_NE(atom, nullptr);
   EXPECT_EQ(atom->GetName(), "Change Me!");
   EXPECT_EQ(atom->GetScatteringPower(), oxygen);
   EXPECT_EQ(atom->GetOccupancy(), 1);
   EXPECT_NE(dynamic_cast<WXAtom*>(LastScattererWindow()), nullptr);
   {
      ScriptedDialogs noDialog; // nothing is asked
      PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDZSCATTERER);
   }
   ZScatterer* molecule = dynamic_cast<ZScatterer*>(&LastScatterer());
   ASSERT_NE(molecule, nullptr);
   EXPECT_EQ(molecule->GetName(), "Change Me!");
   // The molecule starts with no atoms at all, unlike the polyhedra, which are built complete from
   // the answers.
   EXPECT_EQ(molecule->GetNbZAtom(), 0);
   EXPECT_EQ(molecule->GetPhi(), 0);
   EXPECT_NE(dynamic_cast<WXZScatterer*>(LastScattererWindow()), nullptr);
}

TEST_F(CrystalCommandsTest, DuplicatingFe1AddsFe1CopyAtTheEnd)
{
   ScatteringPowerAtom& iron = NewPower(crystal, "Fe", "Fe");
   // Three different coordinates, so that a copy which mixed up its axes would show in the check
   // of y.
   NewAtom(crystal, 0.1f, 0.2f, 0.3f, "Fe1", iron);
   NewAtom(crystal, 0.5f, 0.5f, 0.5f, "O1", *oxygen);
   ScriptedDialogs dialogs;
   dialogs.AnswerChoice(0);
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_DUPLICATESCATTERER);
   EXPECT_EQ(dialogs.shown[0].message, "Select the Scatterer to duplicate:");
   EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{"Atom:Fe1", "Atom:O1"}));
   // The copy goes to index 2, after O1 and not next to its original, and Fe1 keeps both its place
   // and its name.
   ASSERT_EQ(NbScatterers(), 3);
   EXPECT_EQ(crystal.GetScattererRegistry().GetObj(0).GetName(), "Fe1");
   const Atom* copy = dynamic_cast<const Atom*>(&LastScatterer());
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(copy->GetName(), "Fe1(copy)");
   EXPECT_FLOAT_EQ(copy->GetY(), 0.2f);
   // The same address is expected: the copy shares the atom type of the original instead of
   // getting one of its own.
   EXPECT_EQ(copy->GetScatteringPower(), &iron);
   EXPECT_EQ(LastScattererWindow(), copy->WXGet());
}

TEST_F(CrystalCommandsTest, RemovingAnAtomTypePrintsTheCrystal)
{
   // Capturing has to start before the command is posted, since the command itself prints.
   CaptureStdout console;
   ScriptedDialogs dialogs;
   // Choice 1 is O, which no atom uses here, so the removal is allowed.
   dialogs.AnswerChoice(1);
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_REMOVESCATTPOW);
   EXPECT_EQ(dialogs.shown[0].message, "Choose Scattering Power to remove:");
   ASSERT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 1);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetObj(0).GetName(), "Si");
   EXPECT_EQ(window.GetScatteringPowerRegistryWindow()->GetChildList().GetNb(), 1);
   std::ostringstream element;
   // This text is made after the removal, so finding it in the console shows that the crystal was
   // printed in its new state, already without O.
   crystal.XMLOutput(element, 0);
   EXPECT_NE(console.text().find(element.str()), std::string::npos);
}

TEST_F(CrystalCommandsTest, AnAtomTypeInUseIsNotRemovedAndItsUsersAreNamed)
{
   // Two users of the same type, so that the message has to list both names and not stop at the
   // first.
   NewAtom(crystal, 0, 0, 0, "Si1", *silicon);
   NewAtom(crystal, 0.5f, 0, 0, "Si2", *silicon);
   ScriptedDialogs dialogs;
   dialogs.AnswerChoice(0);
   dialogs.AcknowledgeMessage();
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_REMOVESCATTPOW);
   EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
   EXPECT_NE(dialogs.shown.back().message.find("Si1, Si2"), std::string::npos);
   // Both types are still registered, so the refusal came before anything was taken out.
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 2);
   EXPECT_TRUE(workingDir.entries().empty()) << "no error raised, no emergency save";
}

TEST_F(CrystalCommandsTest, RemovingOrCopyingAScattererRedrawsTheView)
{
   NewAtom(crystal, 0, 0, 0, "Si1", *silicon);
   NewAtom(crystal, 0.5f, 0, 0, "O1", *oxygen);
   OpenView(window);
   // The count is compared with its value just before each command rather than with a fixed
   // number, because opening the view may already have compiled something.
   long compiled = window.GetNbCrystalGLCompilations();
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(0);
      PostMenu(window, ID_CRYSTAL_MENU_SCATT_REMOVESCATTERER);
      EXPECT_EQ(dialogs.shown[0].message, "Select the Scatterer to remove:");
   }
   ASSERT_EQ(NbScatterers(), 1);
   EXPECT_EQ(LastScatterer().GetName(), "O1");
   EXPECT_EQ(window.GetScattererRegistryWindow()->GetChildList().GetNb(), 1);
   EXPECT_GT(window.GetNbCrystalGLCompilations(), compiled) << "the view no longer shows Si1";
   // The baseline is taken again; otherwise the rise caused by the removal would be enough to pass
   // the check after the copy.
   compiled = window.GetNbCrystalGLCompilations();
   {
      ScriptedDialogs dialogs;
      // O1 is the only scatterer left, so choice 0 now means O1.
      dialogs.AnswerChoice(0);
      PostMenu(window, ID_CRYSTAL_MENU_SCATT_DUPLICATESCATTERER);
   }
   EXPECT_GT(window.GetNbCrystalGLCompilations(), compiled) << "the view shows the copy";
}

TEST_F(CrystalCommandsTest, AddAtomicScatteringPowerTwiceGivesTwoHydrogens)
{
   // No answers are queued, as the command adds the type with default values and asks nothing.
   // Posting it twice shows that a second type with the same default name is accepted.
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDSCATTPOWATOM);
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDSCATTPOWATOM);
   const ObjRegistry<ScatteringPower>& powers = crystal.GetScatteringPowerRegistry();
   ASSERT_EQ(powers.GetNb(), 4);
   // Indices 0 and 1 are the Si and O of the fixture, so the new types are at 2 and 3.
   for (long i = 2; i < 4; ++i)
   {
      EXPECT_EQ(powers.GetObj(i).GetName(), "Change me");
      EXPECT_EQ(powers.GetObj(i).GetSymbol(), "H");
      EXPECT_FLOAT_EQ(powers.GetObj(i).GetBiso(), 1.0f);
      EXPECT_NE(dynamic_cast<WXScatteringPowerAtom*>(powers.GetObj(i).WXGet()), nullptr);
   }
}

TEST_F(CrystalCommandsTest, AntiBumpDistances)
{
   NewAtom(crystal, 0, 0, 0, "Si1", *silicon);
   NewAtom(crystal, 0.5f, 0.5f, 0.5f, "O1", *oxygen);
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(0);
      dialogs.AnswerChoice(1);
      dialogs.AnswerText("1.5");
      PostMenu(window, ID_CRYSTAL_MENU_PAR_ADDANTIBUMP);
      ASSERT_EQ(dialogs.shown.size(), 3u);
      EXPECT_EQ(dialogs.shown[0].message, "Atom type (ScatteringPower) #1");
      EXPECT_EQ(dialogs.shown[1].message, "Atom type (ScatteringPower) #2");
      EXPECT_EQ(dialogs.shown[2].message, "Antibump Distance");
      EXPECT_EQ(dialogs.shown[2].caption, "Enter antibmup distance (<bond length) (Angstroems)");
      EXPECT_EQ(dialogs.shown[2].choices[0], "1.2");
   }
   const QuilMatrix<REAL>& table = crystal.GetBumpMergeDistanceTable();
   // The table has no rows until a first distance is set, so its size is checked before it is
   // indexed.
   ASSERT_EQ(table.rowCount(), 200);
   // Si is element 14 and O is element 8, and 1.5 * 1.5 = 2.25. The pair is stored both ways
   // round, so a lookup need not put the elements in order.
   EXPECT_FLOAT_EQ(table(14, 8), 2.25f) << "squared, at the atomic numbers";
   EXPECT_FLOAT_EQ(table(8, 14), 2.25f);
   // 1000 A would make the crystal's distance table unbuildable for good.
   for (const char* typed : {"0", "-2", "abc", "1000", "10.5"})
   {
      ScriptedDialogs dialogs;
      // Both choices are Si, a pair the accepted distance did not touch, so a refused value that
      // was stored after all would show up at (14, 14).
      dialogs.AnswerChoice(0);
      dialogs.AnswerChoice(0);
      dialogs.AnswerText(typed);
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_CRYSTAL_MENU_PAR_ADDANTIBUMP);
      EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
   }
   EXPECT_FLOAT_EQ(table(14, 14), 0) << "refused distances set nothing";
   EXPECT_NO_THROW(crystal.GetScatteringComponentList());
   EXPECT_TRUE(workingDir.entries().empty());
}

TEST_F(CrystalCommandsTest, CancelAtAnyStepChangesNothing)
{
   // One way of leaving a command: how many choices are answered with the first entry, and which
   // kind of dialog is then cancelled.
   struct Case
   {
      int menuId;
      int nbChoicesBeforeCancel;
      bool cancelsText; // the choices all answered, the text cancelled
   };
   const Case cases[] = {
       {ID_CRYSTAL_MENU_SCATT_ADDATOM, 0, false},
       {ID_CRYSTAL_MENU_SCATT_ADDTETRAHEDRON, 0, false},
       {ID_CRYSTAL_MENU_SCATT_ADDTETRAHEDRON, 1, false},
       {ID_CRYSTAL_MENU_SCATT_ADDCUBE, 2, true},
       {ID_CRYSTAL_MENU_SCATT_REMOVESCATTPOW, 0, false},
       {ID_CRYSTAL_MENU_PAR_ADDANTIBUMP, 0, false},
       {ID_CRYSTAL_MENU_PAR_ADDANTIBUMP, 1, false},
       {ID_CRYSTAL_MENU_PAR_ADDANTIBUMP, 2, true},
   };
   // With an atom present, the remove and duplicate commands have something to offer, so it is the
   // cancel that keeps them from acting.
   NewAtom(crystal, 0, 0, 0, "Si1", *silicon);
   const long nbPowersBefore = crystal.GetScatteringPowerRegistry().GetNb();
   for (const Case& cancelled : cases)
   {
      SCOPED_TRACE(std::to_string(cancelled.menuId) + " after " +
                   std::to_string(cancelled.nbChoicesBeforeCancel));
      ScriptedDialogs dialogs;
      // For the cube, two choices are answered and the bond length is cancelled; for the atom
      // nothing is answered and the very first choice is cancelled.
      for (int i = 0; i < cancelled.nbChoicesBeforeCancel; ++i)
         dialogs.AnswerChoice(0);
      if (cancelled.cancelsText)
         dialogs.CancelText();
      else
         dialogs.CancelChoice();
      PostMenu(window, cancelled.menuId);
   }
   for (int menuId :
        {ID_CRYSTAL_MENU_SCATT_REMOVESCATTERER, ID_CRYSTAL_MENU_SCATT_DUPLICATESCATTERER})
   {
      ScriptedDialogs dialogs;
      dialogs.CancelChoice();
      PostMenu(window, menuId);
   }
   // One check after all the commands is enough: a scatterer added by any of them would raise the
   // count above the single Si1.
   EXPECT_EQ(NbScatterers(), 1);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), nbPowersBefore);
   // An accepted distance would have given the table its 200 rows, so zero rows shows that none of
   // the cancelled commands got that far.
   EXPECT_EQ(crystal.GetBumpMergeDistanceTable().rowCount(), 0) << "no distance was set";
}
