/*
 * Checks that a Z-matrix row gets its window from the globally set peer factory, and gets none
 * while no factory is set. The test asks one row for a window twice, first without a factory and
 * then with one that records what it made and for which row. The row must afterwards return that
 * same window from WXGet.
 */
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZAtom.h"
#include "model/ZScatterer.h"
#include "refinable/QuilPeerFactory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Quilmore;

namespace
{
class RowWindow : public QuilPeer
{
public:
   void QuilUpdate() override {}
   void QuilEnable(bool) override {}
};

// Makes a window for rows only and keeps them, as the molecule's window does.
class RowWindowFactory : public QuilPeerFactory
{
public:
   QuilPeer* CreateZAtomPeer(wxWindow*, ZAtom& row) override
   {
      windows.emplace_back(new RowWindow);
      rows.push_back(&row);
      return windows.back().get();
   }
   std::vector<std::unique_ptr<RowWindow>> windows;
   std::vector<const ZAtom*> rows;
};
} // namespace

TEST(ZAtomWindow, ComesFromThePeerFactoryAndOnlyWithOne)
{
   Crystal crystal;
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0);
   crystal.AddScatteringPower(carbon);
   ZScatterer* molecule = new ZScatterer("m", &crystal, 0, 0, 0, 0, 0, 0);
   crystal.AddScatterer(molecule);
   molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
   ZAtom& row = molecule->GetZAtomRegistry().GetObj(0L);

   EXPECT_EQ(row.WXCreate(nullptr), nullptr); // no GUI, no window
   EXPECT_EQ(row.WXGet(), nullptr);

   RowWindowFactory factory;
   SetQuilPeerFactory(&factory);
   QuilPeer* window = row.WXCreate(nullptr);
   // The factory is a local object, so the global pointer is cleared before the first ASSERT,
   // which could leave the test early and let later tests reach a destroyed factory.
   SetQuilPeerFactory(nullptr);
   ASSERT_EQ(factory.windows.size(), 1u);
   EXPECT_EQ(window, factory.windows[0].get());
   EXPECT_EQ(row.WXGet(), window);
   EXPECT_EQ(factory.rows[0], &row);
}
