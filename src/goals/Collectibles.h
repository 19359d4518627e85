// The collections data ("collectibles"), as far as the game definitions ask
// of it: which collection belongs to a hobby.
#pragma once

#include "qf/serialization/Object.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

// A view of one collection object; a default view holds an invalid object.
struct Collection {
    serialization::Object m_Object;

    bool IsValid() const { return m_Object.IsValid(); }
};

class Collectibles : public UpdatableDatabase {
public:
    static constexpr const char* kDataSetName = "collectibles";

    // Loads the newest copy of "collectibles".
    Collectibles();
    virtual ~Collectibles() = default;

    static Collectibles* GetInstance() { return m_Instance; }

    // The first element of "collections" whose "hobby" is `hobby`; an
    // invalid view when there is none or nothing loaded.
    Collection GetCollectionForHobby(const Symbol& hobby) const;
    // The same look-up: the argument is a hobby, not a collection id.
    Collection GetCollection(const Symbol& hobby) const { return GetCollectionForHobby(hobby); }

    // Empties a collection so that it can be completed anew. The collection
    // model's own work gives it a body; until then it does nothing.
    virtual void ResetCollection(const Symbol& collection) { (void)collection; }

    static Collectibles* m_Instance;
};

} // namespace qf::app
