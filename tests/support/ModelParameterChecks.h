#ifndef QUILMORE_TESTS_SUPPORT_MODELPARAMETERCHECKS_H
#define QUILMORE_TESTS_SUPPORT_MODELPARAMETERCHECKS_H

// Checks shared by the tests of the model objects' parameters: the
// parameter-type tree, and a list that borrows other objects' parameters
// (as an optimiser's list does) for gene groups.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "refinable/RefParType.h"
#include "refinable/RefinableObj.h"

namespace QuilmoreTest
{
struct RefParTypeCase
{
   const Quilmore::RefParType* type;
   const char* name;
   const Quilmore::RefParType* parent;
};

inline void ExpectRefParTypes(std::initializer_list<RefParTypeCase> cases)
{
   for (const RefParTypeCase& c : cases)
   {
      EXPECT_EQ(c.type->GetName(), c.name);
      EXPECT_EQ(c.type->GetParent(), c.parent) << c.name;
   }
}

// The object's parameter of that name; a miss fails the test and throws.
inline Quilmore::RefinablePar& ParNamed(Quilmore::RefinableObj& owner, const std::string& name)
{
   for (long i = 0; i < owner.GetNbPar(); ++i)
      if (owner.GetPar(i).GetName() == name) return owner.GetPar(i);
   ADD_FAILURE() << owner.GetName() << " has no parameter " << name;
   throw std::runtime_error("no parameter " + name);
}

// An unregistered list holding the parameters of the given objects, in order.
inline std::unique_ptr<Quilmore::RefinableObj>
BorrowedParameterList(std::initializer_list<Quilmore::RefinableObj*> owners)
{
   auto list = std::make_unique<Quilmore::RefinableObj>(true);
   list->SetParOwnership(false);
   for (Quilmore::RefinableObj* owner : owners)
      list->AddPar(*owner);
   return list;
}
} // namespace QuilmoreTest

#endif
