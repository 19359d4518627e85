// Collections by hobby.
#include "goals/Collectibles.h"

#include "qf/serialization/Array.h"

namespace qf::app {

Collectibles* Collectibles::m_Instance = nullptr;

Collectibles::Collectibles() : UpdatableDatabase(kDataSetName) {}

Collection Collectibles::GetCollectionForHobby(const Symbol& hobby) const
{
    if (!IsValid())
        return Collection();
    const serialization::Array collections = GetRoot().GetArray("collections");
    for (int index = 0; index < collections.Size(); ++index) {
        const serialization::Object collection = collections.GetObject(index);
        if (collection.Get<Symbol>("hobby", Symbol()) == hobby)
            return Collection{ collection };
    }
    return Collection();
}

} // namespace qf::app
