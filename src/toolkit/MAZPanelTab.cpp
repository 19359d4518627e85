// The tab's title, icon and tab-switch sound.
#include "toolkit/MAZPanelTab.h"

#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "sound/GameSoundManager.h"

#include <cmath>

namespace qf::app {

// Adds tab behaviour to a list item in three stages. Init finds the marker and icon nodes, Setup
// fills in title, picture and click sound, and OnDraw places the icon. Init has to run before
// Setup, because Setup gives the picture only to an icon that Init has already found.
MAZPanelTab::MAZPanelTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

MAZPanelTab::MAZPanelTab(const Symbol& identifier,
                         const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

MAZPanelTab::~MAZPanelTab() = default;

void MAZPanelTab::Init()
{
    UIListItem::Init();
    m_IconPosition = GetNode(CString("ICON_POS"));
    m_Icon = GetCastNodeNoCreate<scene2d_new::Sprite>(CString("ICON"));
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESS), Symbol(PRESS));
}

void MAZPanelTab::Setup(const Symbol& textID, const CString& iconPath)
{
    m_TitleID = textID;
    m_IconPath = iconPath;
    SetStringID("TITLE_ACTIVE", textID);
    if (m_Icon) {
        scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
        // A null image takes away the earlier picture, and CentreIcon then leaves the sprite where
        // it is.
        m_Icon->SetImage(cache != nullptr ? cache->FindTextureImage(iconPath) : nullptr);
    }
    SetHandler(
        this,
        [](const UIButton*, uint32_t) {
            sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAZ_SWITCHTABS));
        },
        ButtonEventClick);
}

void MAZPanelTab::OnDraw(SpriteGraphics& graphics)
{
    // Has to precede the base draw, or the icon would be drawn at its old place.
    CentreIcon();
    UIListItem::OnDraw(graphics);
}

void MAZPanelTab::CentreIcon()
{
    if (!m_IconPosition || !m_Icon || !m_Icon->GetImage())
        return;
    const BaseRectangle<int> marker = m_IconPosition->GetBounds();
    const std::shared_ptr<TextureImage>& image = m_Icon->GetImage();
    // std::round takes halves away from zero, as the layouts were drawn for.
    const float x = std::round(static_cast<float>(marker.x) + static_cast<float>(image->GetWidth()) * -0.5f);
    // The picture's size counts, not the sprite's box: a marker at 50 and a height of 21 give
    // 39.5, rounded to 40.
    const float y = std::round(static_cast<float>(marker.y) + static_cast<float>(image->GetHeight()) * -0.5f);
    m_Icon->SetBoxPosition(x, y, true);
}

} // namespace qf::app
