// A tab of a tab list: a list item that shows a localised title in its
// "TITLE_ACTIVE" text and a picture in its "ICON" sprite, centred on the
// "ICON_POS" marker, and plays the tab-switch sound when tapped. Character
// creation's panels, the HUD's info panel and the collectibles dialog make
// their tab rows of it, so it lives with the toolkit's tab list.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new {
class Sprite;
namespace layouts {
class LayoutEntity;
}
} // namespace qf::scene2d_new

namespace qf::app {

class MAZPanelTab : public UIListItem {
public:
    explicit MAZPanelTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Also makes `identifier` the tab's identifier.
    MAZPanelTab(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelTab() override;

    // Adopts "ICON_POS" and the sprite "ICON" (neither is created when the
    // layout lacks it) and takes the tab clips IDLE, ACTIVE, PRESS.
    void Init() override;
    // Centres the icon on its marker before drawing, so a tab resized by its
    // list keeps the icon in place.
    void OnDraw(SpriteGraphics& graphics) override;

    // The title's string id and the icon's image name (a name the loaded
    // packs lack leaves the icon without a picture); the tab's own click
    // handler becomes the tab-switch sound.
    void Setup(const Symbol& textID, const CString& iconPath);

    const Symbol& GetTitleID() const { return m_TitleID; }
    const CString& GetIconPath() const { return m_IconPath; }
    const NodePtr& GetIconPosition() const { return m_IconPosition; }
    const std::shared_ptr<scene2d_new::Sprite>& GetIcon() const { return m_Icon; }

private:
    void CentreIcon();

    NodePtr m_IconPosition;
    std::shared_ptr<scene2d_new::Sprite> m_Icon;
    Symbol m_TitleID;
    CString m_IconPath;
};

} // namespace qf::app
