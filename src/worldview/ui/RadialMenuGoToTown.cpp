// The town button's reward clip and cycling reward icon.
#include "worldview/ui/RadialMenuGoToTown.h"

#include "game/ISceneGame.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "worldview/ui/InfoPanel.h"

#include <array>

namespace qf::app {

namespace {

// The reward groups the icon cycles through: revenue, construction coins,
// the party boat's gift.
constexpr std::array<int, 3> kRewardGroups = {3, 4, 8};

// Maps the bits found in one reward group to the icon for them. The group 3 holds two bits, so it
// can give 1, 2 or 3, with a separate image for both together. A result of 0 gives null, which the
// caller takes as nothing to show.
const char* RewardImage(int bits)
{
    switch (bits) {
    case 1:
        return "hud_gameplay/hud_icon_collect_xp_pos.tif";
    case 2:
        return "hud_gameplay/hud_icon_collect_zeb_pos.tif";
    case 3:
        return "hud_gameplay/hud_icon_collect_both.tif";
    case 4:
        return "currency/hud_icon_collect_construct_coins.tif";
    case 8:
        return "hud_gameplay/hud_icon_collect_gift.tif";
    default:
        return nullptr;
    }
}

} // namespace

RadialMenuGoToTown::RadialMenuGoToTown(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

RadialMenuGoToTown::~RadialMenuGoToTown() = default;

void RadialMenuGoToTown::Init()
{
    UIButton::Init();
    m_RewardIcon = GetCastNodeFromSymbolNoCreate<scene2d_new::Sprite>(Symbol(REWARD));
}

bool RadialMenuGoToTown::OnRefresh(const RefreshEvent& event)
{
    (void)event;
    const ISceneGame* scene = InfoPanel::GetGameScene();
    if (scene == nullptr)
        return true;
    const int mask = scene->GetTownMapRewardMask();
    // Only a change between no rewards and some rewards swaps the clips. A mask going from 4 to 8
    // leaves them alone, since the icon alone tells the kinds apart.
    if ((mask != 0) != (m_RewardMask != 0)) {
        const qf::Symbol idle = mask != 0 ? Symbol(IDLE_REWARD).GetSymbol() : Symbol(IDLE).GetSymbol();
        SetStateAnimation(ButtonStateIdle, idle);
        SetStateAnimation(ButtonStateNotInside, idle);
    }
    // Stored even when the clips stay, because the next clip event picks its icon from this mask.
    m_RewardMask = mask;
    return true;
}

bool RadialMenuGoToTown::OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event)
{
    (void)event;
    if (!m_RewardIcon)
        return true;
    int found = 0;
    // The start is fixed before the loop because m_Cycle moves on with each try. With mask 12 and
    // m_Cycle 0, group 3 misses and group 4 matches, leaving m_Cycle at 2. The next event starts
    // at group 8 and matches at once, so the two icons alternate.
    const int start = m_Cycle % int(kRewardGroups.size());
    for (size_t tries = 0; tries < kRewardGroups.size() && found == 0; ++tries) {
        ++m_Cycle;
        found = m_RewardMask & kRewardGroups[(size_t(start) + tries) % kRewardGroups.size()];
    }
    m_RewardIcon->SetVisible(found != 0);
    const char* image = RewardImage(found);
    // Cleared to an empty name when nothing was found, in step with the hidden icon.
    m_RewardImage = CString(image != nullptr ? image : "");
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (image != nullptr && cache != nullptr)
        m_RewardIcon->SetImage(cache->FindTextureImage(m_RewardImage));
    return true;
}

bool RadialMenuGoToTown::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        OnRefresh(static_cast<const RefreshEvent&>(event));
    return UIButton::OnEvent(event);
}

} // namespace qf::app
