#ifndef QUILMORE_REFINABLE_REFPARTYPE_H
#define QUILMORE_REFINABLE_REFPARTYPE_H

#include <string>

namespace Quilmore
{
// A node of the one process-wide tree of parameter kinds. Operations that act
// on "all parameters of one kind" select the parameters whose type is the
// given node or lies below it. Types are compared by address only: two types
// with the same name are different types.
//
// Types live for the whole process and the tree never changes after
// start-up. A module defines its types as namespace-scope objects and
// publishes constant pointers to them, as the root below does: the address of
// a static object is a constant, so the pointer is valid before any start-up
// code runs, whatever the link order.
class RefParType
{
public:
   // A root type (no parent).
   explicit RefParType(const std::string& name);
   // A type below parent.
   RefParType(const RefParType* parent, const std::string& name);
   ~RefParType();
   // True if this type is the given type or lies below it.
   bool IsDescendantFromOrSameAs(const RefParType* type) const;
   const std::string& GetName() const { return mName; }
   // The node above this one; null for a root.
   const RefParType* GetParent() const { return mpParent; }

private:
   const RefParType* mpParent;
   std::string mName;
};

// The root of the tree, "Quilmore++": every parameter type descends from it.
extern RefParType* const gpRefParTypeQuilmore;

} // namespace Quilmore

#endif
