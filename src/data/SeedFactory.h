// The growth styles of plants, read once from the shipped seed data; the
// first definition of a style wins.
#pragma once

#include "data/PlantGrowthStyle.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Object;
}

namespace qf::app {

class SeedFactory {
public:
    SeedFactory();
    ~SeedFactory();
    SeedFactory(const SeedFactory&) = delete;
    SeedFactory& operator=(const SeedFactory&) = delete;

    // Adds the "growth_styles" of the database at `path` in file order when
    // it loads; the database is not kept.
    void AddDatabase(const CString& path);
    // Adds one style record unless its identifier is empty or already present.
    void AddGrowthStyle(const serialization::Object& record);

    // The style of `id`, or null.
    const PlantGrowthStyle* GetGrowthStyle(const Symbol& id) const;

    // The game's seed table; null until the start-up creates it.
    static SeedFactory* m_Instance;

private:
    vnstl::hash_map<Symbol, std::unique_ptr<const PlantGrowthStyle>> m_Styles;
};

} // namespace qf::app
