// Reads the seed data into growth styles.
#include "data/SeedFactory.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Turns the records of a seed database into growth styles that are looked up by identifier.
// AddDatabase opens a file and hands each record to AddGrowthStyle, which copies the fields into a
// new style and files it in m_Styles. GetGrowthStyle only reads that map, so styles must be added
// before they are asked for. Further databases add to the same map and cannot replace a style
// already there.
SeedFactory* SeedFactory::m_Instance = nullptr;

SeedFactory::SeedFactory() = default;
SeedFactory::~SeedFactory() = default;

void SeedFactory::AddDatabase(const CString& path)
{
    serialization::Database database(path);
    // A file that does not load leaves the styles added so far untouched.
    if (!database.IsValid())
        return;
    const serialization::Array styles = database.GetRoot().GetArray("growth_styles");
    const int count = styles.Size();
    for (int index = 0; index < count; ++index)
        AddGrowthStyle(styles.GetObject(index));
}

void SeedFactory::AddGrowthStyle(const serialization::Object& record)
{
    const Symbol id = record.Get<Symbol>("style_id");
    if (id == Symbol() || m_Styles.count(id))
        return;
    // Each style has its own heap allocation and is never removed or replaced, so a pointer from
    // GetGrowthStyle stays valid while more styles are added, for as long as the factory lives.
    auto style = std::make_unique<PlantGrowthStyle>();
    style->m_StyleId = id;
    style->m_RootNode = record.Get<Symbol>("root_node");
    style->m_GrowAnim = record.Get<Symbol>("grow_anim");
    style->m_IdleAnim = record.Get<Symbol>("idle_anim");
    style->m_FoliageGrowthFraction = record.Get<float>("foliage_growth_fraction", 0.0f);
    const serialization::Array spawnNodes = record.GetArray("spawn_nodes");
    const int count = spawnNodes.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object node = spawnNodes.GetObject(index);
        style->m_SpawnNodes.push_back({node.Get<Symbol>("node_id"), node.Get<float>("time_ratio", 0.0f)});
    }
    m_Styles.emplace(id, std::move(style));
}

const PlantGrowthStyle* SeedFactory::GetGrowthStyle(const Symbol& id) const
{
    const auto found = m_Styles.find(id);
    return found == m_Styles.end() ? nullptr : found->second.get();
}

} // namespace qf::app
