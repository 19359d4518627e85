// The baby construction dialog: its price and time, the money test with the
// store detour, and building, which charges, starts the cot's timer and
// remembers the house the baby is built in.
#include "contextmenus/ui/BabyConstructionDialog.h"

#include "contextmenus/ui/HouseOptionsScene.h"
#include "definitions/BuildableLotData.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/IMapObject.h"
#include "worldview/ui/IconLayer.h"

namespace qf::app {

namespace {

// Null when there is no application or it has no director; the callers then skip their step.
NotificationDirector* BabyDirector()
{
    IGameApplication* application = GetApplication();
    return application != nullptr ? application->GetNotificationDirector().get() : nullptr;
}

IconLayer* WorldIcons()
{
    GameLayer* game = GameLayer::GetInstance();
    return game != nullptr ? game->GetIconLayer() : nullptr;
}

} // namespace

BabyConstructionDialog::BabyConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_CONSTRUCTION, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

BabyConstructionDialog::~BabyConstructionDialog() = default;

void BabyConstructionDialog::AppendChild(const NodePtr& child)
{
    // A null child skips the matching but is still passed on to the base class. A node with a
    // matching name but another class casts to null, and Setup skips it.
    if (child) {
        const Symbol id(child->GetIdentifier());
        if (id == Symbol("BTN_BUILD"))
            m_BuildButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (id == Symbol("BTN_CLOSE"))
            m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (id == Symbol("THUMBNAIL"))
            m_Thumbnail = std::dynamic_pointer_cast<Thumbnail>(child);
    }
    NotificationWidget::AppendChild(child);
}

// Without the lot data the price is 0, which Build treats as free: it charges nothing and still
// starts the timer.
int BabyConstructionDialog::GetBabyPrice()
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    return lots != nullptr ? lots->GetAddBabyPriceLP() : 0;
}

// Needs the children that AppendChild kept, so it must run after the layout is built. Each part is
// optional: a missing button, picture or text is skipped. The cot is held as a plain pointer that
// the dialog does not own.
void BabyConstructionDialog::Setup(IMapObject* cot)
{
    m_MapObject = cot;
    if (m_BuildButton)
        m_BuildButton->SetHandler(this, [this](const UIButton*, uint32_t) { Build(); }, UIButton::ButtonEventClick);
    if (m_CloseButton)
        SetMethodForButton(
            m_CloseButton, [this](const UIButton*, uint32_t) { Close(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    if (m_Thumbnail) {
        m_Thumbnail->SetFlags(Thumbnail::ScaleToFit);
        m_Thumbnail->SetIcon(CString(kPicture));
    }

    const StringHelper& strings = StringHelper::GetInstance();
    m_LifestyleText = GetCastNodeNoCreate<TextBox>(CString("TEXT_LIFEPOINTS"));
    if (m_LifestyleText)
        m_LifestyleText->SetText(strings.IntToString(GetBabyPrice(), Symbol(STRING_NUMBER_FORMAT)));
    m_TimeText = GetNode(CString("TEXT_TIME"));
    // The node is kept whatever its class, but the time is written only if it is a text node.
    if (const auto time = std::dynamic_pointer_cast<scene2d_new::Text>(m_TimeText))
        time->SetText(strings.TimerString(Tweaks::BABY_BUILDING_TIME));

    // Changes the icons over the map objects for as long as the dialog is open; Close sets the
    // mode back to 0.
    if (IconLayer* icons = WorldIcons())
        icons->ToggleMapObjectIcons(2);
}

// More than a test: when the points don't cover the price it also plays the sound and puts up the
// store box, so it should be called only in answer to a press. A balance equal to the price
// passes, and no current save counts as short.
bool BabyConstructionDialog::CheckMoney() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save && save->GetLifestylePoints() >= GetBabyPrice())
        return true;
    const_cast<BabyConstructionDialog*>(this)->PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
    // Copied to a local so that the callback captures the cot and not this dialog, which Build
    // closes as soon as CheckMoney returns false.
    IMapObject* cot = m_MapObject;
    MessageBox::CreateBuyFailMTX(
        CString("Baby Construction"), Symbol(STRING_NOT_ENOUGH_LSP_TITLE), Symbol(STRING_NOT_ENOUGH_LSP_STORE),
        [cot] {
            // The old dialog is gone by now, so the director is asked for a new one for the same
            // cot, which reads the price afresh.
            if (NotificationDirector* director = BabyDirector())
                director->AddNewBabyDialog(cot);
        },
        Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    return false;
}

void BabyConstructionDialog::Build()
{
    // Without a cot the press does nothing at all, and the dialog stays open.
    if (m_MapObject == nullptr)
        return;
    const Symbol timer(EVENT_INFANT_TIMER);
    // The running timer is the mark of a baby under construction. It is tested before the money,
    // so a player who is short of points gets this message and not the store offer.
    if (m_MapObject->GetPersistentTimer(timer).m_Present) {
        // A second build would charge again for a second timer of the same
        // baby: the cot builds one at a time.
        MessageBox::CreateMessage(Symbol(STRING_ADD_BABY_TITLE), Symbol(STRING_ALREADY_UNDER_CONSTRUCTION),
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
    } else if (CheckMoney()) {
        PlaySound(Symbol(SOUND_UI_BUILDBUILDING_BUILDBUTTONPRESS));
        // Read once, so the points taken and the number shown over the cot are the same.
        const int price = GetBabyPrice();
        if (price != 0) {
            if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
                save->AdjustLifestylePoints(-price, L"baby purchased");
            if (IconLayer* icons = WorldIcons())
                icons->AddLifeStylePointEffect(m_MapObject->AsMapObject(), m_MapObject->GetWorldPosition(), -price,
                                               0);
        }
        // Starting this timer is what makes the test at the top of Build turn down a further build
        // on this cot.
        m_MapObject->StartPersistentTimerSeconds(timer, Tweaks::BABY_BUILDING_TIME, true);
        const ISceneGame* scene = HouseScene();
        // With no house scene an empty id is stored in place of the house.
        if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
            save->GetBuildings().SetBabyConstructionHouse(scene != nullptr ? scene->GetHouseID() : Symbol());
    }
    // Reached after a build, after the message about a running timer and after a failed money test
    // alike. It comes last because it takes the dialog out of the director's queue.
    Close();
}

void BabyConstructionDialog::Close()
{
    if (IconLayer* icons = WorldIcons())
        icons->ToggleMapObjectIcons(0);
    // The director may hold the last reference to the dialog, so nothing after this call touches a
    // member.
    if (NotificationDirector* director = BabyDirector())
        director->RemoveNotification(this);
    // Done last, when the timer of a successful build is already running, so the refresh works
    // from the cot's new state.
    if (ISceneGame* scene = HouseScene())
        scene->RefreshCotIconVisibility();
}

} // namespace qf::app
