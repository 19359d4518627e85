// Filling and emptying the layout data holder.
#include "toolkit/LayoutDataCache.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"

namespace qf::app {

// Holds shared references to the layout data of a fixed table of names, fetched from the global
// layout cache. Load walks the table in order, and Clear drops the references, after which the
// data lives only as long as something else holds it. The loaded flag tells that Load has run, not
// that it found anything.
const char* const LayoutDataCache::kLayoutNames[] = {
    "_shape_base_white3",
    "_shape_stroke_white",
    "context_title2",
    "hud_context2",
    "hud_goals_rewards_group",
    "hud_lifepoints_glow_ring",
    "hud_lifepoints_main",
    "hud_mailbox_daily_reward",
    "hud_mailbox_dog_dig",
    "hud_player_lifepoints",
    "hud_player_zebcoins",
    "hud_player_xp",
    "hud_zeb_busy_progress_bar_main",
    "icon_layer_censor",
    "icon_layer_intro_trashcan",
    "icon_layer_lifepoints_negative",
    "icon_layer_lifepoints_positive",
    "icon_layer_zebcoins_negative",
    "icon_layer_zebcoins_positive",
    "icon_layer_speech",
    "icon_layer_tapper",
    "icon_layer_xp_negative",
    "icon_layer_xp_platinum",
    "icon_layer_xp_positive",
    "icon_layer_hobbies_positive",
    "widget_button_context",
    "widget_button_portrait",
};

// Has to follow the table in this file: the header declares the array without a size, so sizeof
// needs the initialiser.
const int LayoutDataCache::kLayoutNameCount = int(sizeof(kLayoutNames) / sizeof(kLayoutNames[0]));

LayoutDataCache::LayoutDataCache() = default;

LayoutDataCache::~LayoutDataCache() = default;

void LayoutDataCache::Load()
{
    // A second start of the scene must not hold everything twice.
    m_LayoutData.clear();
    // Set before the cache is asked for, so without a cache the holder counts as loaded with an
    // empty list.
    m_Loaded = true;
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (cache == nullptr)
        return;
    for (const char* name : kLayoutNames)
        if (LayoutDataPtr data = cache->GetLayoutData(name))
            m_LayoutData.push_back(std::move(data));
}

void LayoutDataCache::Clear()
{
    m_LayoutData.clear();
    m_Loaded = false;
}

} // namespace qf::app
