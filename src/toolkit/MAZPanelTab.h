// A tab of a tab list: a list item that shows a localised title in its "TEXT"
// node and a picture in its "ICON" thumbnail. Character creation's panels and
// the HUD's info panel both make their tab rows of it, so it lives with the
// toolkit's tab list.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZPanelTab : public UIListItem {
public:
    explicit MAZPanelTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Also makes `identifier` the tab's identifier.
    MAZPanelTab(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelTab() override;

    // The title's string id (the empty id hides the title) and the icon's
    // image name (an image the packs lack hides the icon).
    void Setup(const Symbol& textID, const CString& iconPath);

    const Symbol& GetTitleID() const { return m_TitleID; }
    const CString& GetIconPath() const { return m_IconPath; }

private:
    Symbol m_TitleID;
    CString m_IconPath;
};

} // namespace qf::app
