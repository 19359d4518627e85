// The construction dialogs' shared set-up: the nodes, the costs and time
// shown, the Zebcoin charge and closing.
#include "contextmenus/ui/AbstractConstructionDialog.h"

#include "definitions/BuildableLotData.h"
#include "definitions/IObjectType.h"
#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "notifications/ui/GameLayer.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "world/IMapObject.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <string>

namespace qf::app {

namespace {

// Fills a construction dialog for one town-map site and charges for the building. While the layout
// is built, AppendChild keeps the nodes it recognises by identifier; Setup then stores the site,
// asks the subclass for the lot and its figures, writes them into the nodes and ends with the
// subclass's OnSetup. The charge and the heading use what Setup stored, so Setup has to come
// first. Nodes that a layout lacks stay null and are skipped.
bool IsConstructionNode(const scene2d_new::NodePtr& node, const char* name)
{
    return node && node->GetIdentifier() == Symbol(name).GetSymbol();
}

} // namespace

Symbol SiteTypeId(const IMapObject* site)
{
    const IObjectType* type = site != nullptr ? site->GetObjectType() : nullptr;
    return type != nullptr ? type->GetID() : Symbol();
}

AbstractConstructionDialog::AbstractConstructionDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_CONSTRUCTION, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
}

AbstractConstructionDialog::~AbstractConstructionDialog() = default;

void AbstractConstructionDialog::AppendChild(const NodePtr& child)
{
    if (IsConstructionNode(child, "TEXT_TIME"))
        m_TimeText = child;
    else if (IsConstructionNode(child, "TEXT_CONTENT"))
        m_ContentText = child;
    else if (IsConstructionNode(child, "BTN_CLOSE"))
        m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
    // The base receives each child, recognised or not, since the members above only keep extra
    // references to it.
    NotificationWidget::AppendChild(child);
}

void AbstractConstructionDialog::Setup(IMapObject* site)
{
    // Wired before the lot is looked up, so that the early return below still leaves a dialog that
    // can be closed.
    if (m_CloseButton)
        SetMethodForButton(
            m_CloseButton, [this](const UIButton*, uint32_t) { Close(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    // GetLotData takes no argument, so the site is stored first for an override that reads it
    // through GetSite.
    m_MapObject = site;
    m_Lot = GetLotData();
    if (m_Lot == nullptr)
        return;

    // The title is searched for inside the header only, so a TEXT_TITLE elsewhere in the layout is
    // not taken for the heading.
    if (const NodePtr header = Find([](const NodePtr& node) { return IsConstructionNode(node, "HEADER_CONSTRUCT"); }))
        m_HeadingText = header->Find([](const NodePtr& node) { return IsConstructionNode(node, "TEXT_TITLE"); });
    m_ZebsText = GetCastNodeNoCreate<TextBox>(CString("ZEBS"));
    m_ZebcoinsText = GetCastNodeNoCreate<TextBox>(CString("TEXT_ZEBCOINS"));

    const StringHelper& strings = StringHelper::GetInstance();
    const Symbol numberFormat(STRING_NUMBER_FORMAT);
    if (m_ZebsText) {
        const int zebs = GetSecondaryCost();
        // A secondary cost of -1 means there is none and blanks the text, while 0 is still shown
        // as a number.
        if (zebs == -1)
            m_ZebsText->SetText(String());
        else
            m_ZebsText->SetNumber(zebs, numberFormat);
    }
    ShowNodeText(m_TimeText, strings.TimerString(m_Lot->m_Time));
    if (m_ZebcoinsText)
        m_ZebcoinsText->SetNumber(GetZebcoinCost(), numberFormat);
    SetStringValue("TEXT_TOWNVALUE",
                   Format(strings.GetLocalizedString(Symbol(STRING_TOWNVALUE_INCREASE_FORMAT)), GetTownValueIncrease()));
    // Runs last, so that the override finds the lot, the site and the nodes in place; it is not
    // called when there is no lot.
    OnSetup();
}

void AbstractConstructionDialog::SetHeadingText(const Symbol& textId)
{
    ShowNodeText(m_HeadingText, StringHelper::GetInstance().GetLocalizedString(textId));
}

void AbstractConstructionDialog::AdjustAndDisplayCost()
{
    const int cost = GetZebcoinCost();
    if (cost == 0)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    // The cost is positive and the change is signed: a cost of 250 is booked as -250, and the same
    // negative value rises over the site.
    save->GetProgress().AdjustMoney(-cost, ReasonText(SiteTypeId(m_MapObject)));
    // The town map's floating values rise on its own icon layer.
    GameLayer* game = GameLayer::GetInstance();
    IconLayer* icons = game != nullptr ? game->GetTownMapIconLayer() : nullptr;
    // The effect is only display: without a game layer, icon layer or site the charge above still
    // stands.
    if (icons != nullptr && m_MapObject != nullptr)
        icons->AddMoneyEffect(m_MapObject->AsMapObject(), m_MapObject->GetWorldPosition(), -cost, 0);
}

void AbstractConstructionDialog::Close()
{
    IGameApplication* application = GetApplication();
    if (NotificationDirector* director = application != nullptr ? application->GetNotificationDirector().get() : nullptr)
        director->RemoveNotification(this);
}

void AbstractConstructionDialog::ShowNodeText(const std::shared_ptr<scene2d_new::Node>& node, const String& text)
{
    if (const auto textNode = std::dynamic_pointer_cast<scene2d_new::Text>(node))
        textNode->SetText(text);
}

std::wstring AbstractConstructionDialog::ReasonText(const Symbol& typeId)
{
    // A std::string must not be built from a null pointer, so a symbol without text becomes an
    // empty reason.
    const std::string id = typeId.c_str() != nullptr ? typeId.c_str() : "";
    // An id of 26 characters loses its first 6 and keeps the last 20; one of exactly 20 stays
    // whole.
    const std::string tail = id.size() > 20 ? id.substr(id.size() - 20) : id;
    // Widens character by character without decoding, which suits ids in plain ASCII.
    return std::wstring(tail.begin(), tail.end());
}

} // namespace qf::app
