// The base of the dialogs that offer a building for an empty town-map site:
// it finds the nodes every such dialog shares, shows what the site's lot
// costs, requires, adds to the town value and how long it takes, and charges
// the Zebcoins when the building starts. Its subclass says which lot.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>
#include <string>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BuildableLot;
class IMapObject;
class TextBox;
class UIButton;

// The type id of the site; empty without a site or a type.
Symbol SiteTypeId(const IMapObject* site);

class AbstractConstructionDialog : public NotificationWidget {
public:
    explicit AbstractConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AbstractConstructionDialog() override;

    // Keeps the time, content and close nodes as the layout builds them.
    void AppendChild(const NodePtr& child) override;

    // Fills the dialog for the site (not owned: the town keeps it). Without
    // a lot for the site only the close button works.
    void Setup(IMapObject* site);
    void SetHeadingText(const Symbol& textId);
    // Charges the Zebcoin cost with a falling value over the site; a free
    // lot charges and shows nothing.
    void AdjustAndDisplayCost();
    void Close();

    virtual int GetZebcoinCost() const = 0;
    virtual int GetSecondaryCost() const = 0;
    virtual int GetTownValueIncrease() const = 0;
    virtual void OnSetup() = 0;
    virtual const BuildableLot* GetLotData() const = 0;

    IMapObject* GetSite() const { return m_MapObject; }
    const BuildableLot* GetLot() const { return m_Lot; }

    // The reason a currency change of the building logs: the last 20
    // characters of its type id.
    static std::wstring ReasonText(const Symbol& typeId);

protected:
    // Sets the text of a text node; nothing for another node or none.
    static void ShowNodeText(const std::shared_ptr<scene2d_new::Node>& node, const String& text);

    const BuildableLot* m_Lot = nullptr;
    IMapObject* m_MapObject = nullptr;
    std::shared_ptr<UIButton> m_CloseButton;
    std::shared_ptr<scene2d_new::Node> m_ContentText;
    std::shared_ptr<TextBox> m_ZebcoinsText;
    std::shared_ptr<TextBox> m_ZebsText;
    std::shared_ptr<scene2d_new::Node> m_TimeText;
    std::shared_ptr<scene2d_new::Node> m_HeadingText;
};

} // namespace qf::app
