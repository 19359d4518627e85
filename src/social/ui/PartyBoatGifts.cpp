// The party boat's five friend gifts: which are locked, which wait to be
// collected in the current gift cycle, what each pays, and the countdown to
// the next cycle.
#include "social/ui/PartyBoatLayer.h"

#include "game/ChoiceDistribution.h"
#include "game/IAppEngine.h"
#include "game/Time.h"
#include "network/OnlineManagerUtils.h"
#include "qf/Format.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "social/ui/GiftWidget.h"
#include "social/ui/SocialGiftData.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// Prepares the boat page's gifts from the gift data and pays them out when pressed. SetupGifts
// learns from the save whether a gift cycle is open, SetupGift locks, arms or empties a gift's
// node, and CalculateGift fixes the reward before the player presses. The press leads to
// OnGiftCollected, which pays the save and moves the index from m_AvailableGifts to
// m_CollectedGifts. Once no gift waits, the countdown takes over until RefreshGifts, called from
// the layer's update, finds the next cycle open. m_GiftsReady keeps the current cycle open in the
// meantime.
constexpr int kGiftCount = 5;

String GiftNumber(int value)
{
    return StringHelper::GetInstance().IntToString(value, Symbol(STRING_NUMBER_FORMAT));
}

serialization::EnumLayout GiftTypeLayout()
{
    serialization::EnumLayout layout;
    layout.Add("Zebcoins", PartyBoatLayer::GiftType_Zebcoins);
    layout.Add("Lifepoints", PartyBoatLayer::GiftType_Lifepoints);
    return layout;
}

// A chance's weight: a negative or non-finite weight never wins.
float Weight(int chance)
{
    const float weight = float(chance);
    return std::isfinite(weight) && weight > 0.0f ? weight : 0.0f;
}

// A stored reward type by its name; one the program does not know pays
// Zebcoins.
int GiftTypeOf(const serialization::BoundEnumLayout& types, int stored)
{
    // The data's own enum may number the types differently from the program, so a stored number
    // must not be compared with the GiftType values directly.
    const int type = types.Deserialize(stored);
    return type == PartyBoatLayer::GiftType_Lifepoints ? type : PartyBoatLayer::GiftType_Zebcoins;
}

// The node's whole-unit position in the page's coordinates.
void PositionInPage(const scene2d_new::Node& node, const scene2d_new::Node& page, float& x, float& y)
{
    x = node.GetLeft();
    y = node.GetTop();
    // Adds up the offsets of the parents below the page: a button at left 10 inside a node at left
    // 100 gives x = 110. The page's own offset stays out, because the result places a child of the
    // page.
    for (const scene2d_new::Node* parent = node.GetParent(); parent && parent != &page; parent = parent->GetParent()) {
        x += parent->GetLeft();
        y += parent->GetTop();
    }
}

} // namespace

// What stays the same for a whole pass over the gifts, read once so that they are all judged by
// one friend count. SetupGift uses m_Page without a check, so it must be set.
struct PartyBoatLayer::GiftContext {
    serialization::Array m_Gifts;
    serialization::BoundEnumLayout m_Types;
    int m_FriendCount = 0;
    MenuWidget* m_Page = nullptr;
    // Node names count from one and data indices from zero: index 0 is the node "GIFT1".
    const char* m_NodeFormat = "GIFT{0}";
};

// Appends to m_AvailableGifts without clearing it. RefreshGifts empties both lists before a new
// cycle, while a page rebuilt within a cycle keeps them, so gifts already taken stay taken.
void PartyBoatLayer::SetupGifts(MenuWidget& page)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Once set, this holds until the last waiting gift is taken. The first collection already
    // moves the save on to the next gift time, and a page rebuilt after that must still offer the
    // remaining gifts.
    m_GiftsReady = m_GiftsReady || (save && save->GetSocialGifts().IsSocialGiftAvailable());
    UpdatableDatabase& data = GetSocialGiftDatabase();
    GiftContext context{ GetSocialGiftArray(),
                         serialization::BoundEnumLayout(GiftTypeLayout(), data.GetEnum("GiftType")),
                         OnlineManagerUtils::GetLatestFriendCount(), &page };
    for (int index = 0; index < kGiftCount; ++index)
        SetupGift(context, index);
    const bool waiting = !m_AvailableGifts.empty();
    page.SetNodeVisibility("HEADER_GIFTS", waiting);
    page.SetNodeVisibility("TEXT_TIME", !waiting);
    // The player cannot leave while gifts wait to be collected.
    if (const std::shared_ptr<UIButton> back = page.GetCastNodeNoCreate<UIButton>(CString("BTN_BACK")))
        back->SetEnabled(!waiting);
}

void PartyBoatLayer::SetupGift(const GiftContext& context, int index)
{
    MenuWidget& page = *context.m_Page;
    const CString name = Format(CString(context.m_NodeFormat), index + 1);
    const std::shared_ptr<LayoutWidget> node = page.GetCastNodeNoCreate<LayoutWidget>(name);
    if (!node)
        return;
    // Gifts the data lacks read as empty ones: unlocked, paying nothing.
    const serialization::Object gift = context.m_Gifts.IsValid() && index < context.m_Gifts.Size()
                                           ? context.m_Gifts.GetObject(index)
                                           : serialization::Object();
    const int required = gift.Get<int32_t>("friends_required", 0);
    // With 3 friends and 5 required the gift is locked and its text shows 5; with exactly 5
    // friends it is open.
    if (context.m_FriendCount < required) {
        node->SetAnimation(Symbol("DISABLED").GetSymbol(), 0.0f, false, 1.0f);
        if (const std::shared_ptr<TextBox> locked = node->GetCastNodeNoCreate<TextBox>(CString("LOCKED")))
            locked->SetNumber(required, Symbol("STRING_ONLINE_GIFT_LOCKED_FRIENDS"));
        return;
    }
    node->SetAnimation(Symbol("IDLE").GetSymbol(), 0.0f, false, 1.0f);
    const std::shared_ptr<GiftWidget> button = node->GetCastNodeNoCreate<GiftWidget>(CString("BTN_GIFT"));
    if (!button)
        return;
    const bool collected = std::find(m_CollectedGifts.begin(), m_CollectedGifts.end(), index) != m_CollectedGifts.end();
    if (m_GiftsReady && !collected) {
        m_AvailableGifts.push_back(index);
        GiftData data;
        // OnGiftCollected has to lock this pointer, as it does not own the button. The button owns
        // the handler that carries this data, so an owning pointer here would keep the button
        // alive through itself.
        data.m_Button = button;
        data.m_Index = index;
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        // The reward is settled now, not at the press, and the handler keeps its own copy.
        // Rebuilding the page draws again for gifts not yet collected.
        CalculateGift(gift, context.m_Types, save && save->GetSocialGifts().GetSocialGiftUnlocked(index), data);
        button->ResetState();
        button->SetAnimation(Symbol("IDLE").GetSymbol(), 0.0f, false, 1.0f);
        button->SetClickHandler([this, data] { OnGiftCollected(data); });
        button->SetClickSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return;
    }
    // Reached when no cycle is open or this gift was already taken. GiftWidget refuses presses
    // while disabled, so a handler left from before cannot pay again.
    button->SetEnabled(false);
    if (const scene2d_new::NodePtr collect = button->GetNode(CString("BTN_COLLECT")))
        collect->SetAnimation(Symbol("EMPTY").GetSymbol(), 0.0f, false, 1.0f);
}

void PartyBoatLayer::CalculateGift(const serialization::Object& gift, const serialization::BoundEnumLayout& types,
                                   bool unlocked, GiftData& data)
{
    // Until a gift is first collected it pays its fixed initial reward. OnGiftCollected then marks
    // it unlocked, and from the next cycle on its reward is drawn from the chances.
    if (!unlocked) {
        data.m_Type = GiftTypeOf(types, gift.Get<int32_t>("initial_gift_type", 0));
        data.m_Amount = gift.Get<int32_t>("initial_gift_value", 0);
        return;
    }
    Random::ChoiceDistribution<serialization::Object> chances;
    const serialization::Array list = gift.GetArray("chances");
    const int count = list.IsValid() ? list.Size() : 0;
    for (int i = 0; i < count; ++i) {
        const serialization::Object chance = list.GetObject(i);
        chances.Add(Weight(chance.Get<int32_t>("chance", 0)), chance);
    }
    const int slot = chances.GetRandomSlot();
    // A negative slot means nothing could be drawn, as with an empty list. The gift can still be
    // collected but pays 0.
    if (slot < 0) {
        data.m_Type = GiftTypeOf(types, 0);
        data.m_Amount = 0;
        return;
    }
    const serialization::Object& drawn = chances.GetItem(size_t(slot));
    data.m_Type = GiftTypeOf(types, drawn.Get<int32_t>("type", 0));
    data.m_Amount = drawn.Get<int32_t>("value", 0);
}

// The floating amount is mere display and is skipped when the page or the button is gone; the
// payment below does not depend on it.
void PartyBoatLayer::OnGiftCollected(const GiftData& gift)
{
    const bool lifepoints = gift.m_Type == GiftType_Lifepoints;
    const std::shared_ptr<GiftWidget> pressed = gift.m_Button.lock();
    if (m_CurrentPage && pressed) {
        const WidgetPtr floating =
            UILayoutFactory::CreateLayout(CString(lifepoints ? "icon_layer_lifepoints_positive"
                                                             : "icon_layer_zebcoins_positive"));
        if (floating) {
            m_CurrentPage->AppendChild(floating);
            floating->SetAnimation(Symbol("FLOAT").GetSymbol(), 0.0f, false, 1.0f);
            if (const auto widget = std::dynamic_pointer_cast<LayoutWidget>(floating))
                widget->SetStringValue("TEXT", GiftNumber(gift.m_Amount));
            const scene2d_new::Node& button = *pressed;
            float buttonX = 0.0f;
            float buttonY = 0.0f;
            PositionInPage(button, *m_CurrentPage, buttonX, buttonY);
            // Puts the floating layout's centre on the button's centre. With the button at page x
            // 110 and 60 wide, and a layout running from 5 to 45, the shift is 110 + 30 - 5 - 20 =
            // 115, and both centres lie at 140.
            const int buttonHalfWidth = int(button.GetRight() - button.GetLeft()) / 2;
            const int buttonHalfHeight = int(button.GetBottom() - button.GetTop()) / 2;
            const int floatHalfWidth = int(floating->GetRight() - floating->GetLeft()) / 2;
            const int floatHalfHeight = int(floating->GetBottom() - floating->GetTop()) / 2;
            floating->SetTranslation(buttonX + float(buttonHalfWidth) - floating->GetLeft() - float(floatHalfWidth),
                                     buttonY + float(buttonHalfHeight) - floating->GetTop() - float(floatHalfHeight));
        }
    }
    // Without a save nothing is paid or recorded, so the index stays among the available gifts.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    const std::wstring reason = std::wstring(Format(String(L"SocialGift{0}"), gift.m_Index + 1).c_str());
    if (lifepoints) {
        save->AdjustLifestylePoints(gift.m_Amount, reason);
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MISC_EARNEDLP));
    } else {
        save->GetProgress().AdjustMoney(gift.m_Amount, reason);
        sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MISC_EARNEDMONEY));
    }
    SaveGameSocialGifts& gifts = save->GetSocialGifts();
    gifts.SetSocialGiftUnlocked(gift.m_Index);
    m_CollectedGifts.push_back(gift.m_Index);
    // An index can be listed twice when the page was rebuilt while the gift waited. Removing every
    // copy matters, since the cycle ends only when the list is empty.
    m_AvailableGifts.erase(std::remove(m_AvailableGifts.begin(), m_AvailableGifts.end(), gift.m_Index),
                           m_AvailableGifts.end());
    IAppEngine* engine = IAppEngine::GetCanvas();
    // The last gift closes the cycle: the next time is set, the back button works again and the
    // countdown replaces the header. Clearing m_GiftsReady lets RefreshGifts watch for the next
    // cycle.
    if (m_AvailableGifts.empty()) {
        gifts.SetupNextSocialGiftTime();
        if (engine)
            engine->SaveWhenSafe();
        if (m_CurrentPage) {
            m_CurrentPage->SetNodeVisibility("HEADER_GIFTS", false);
            m_CurrentPage->SetNodeVisibility("TEXT_TIME", true);
            if (const auto back = m_CurrentPage->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK")))
                back->SetEnabled(true);
        }
        SetGiftTimer();
        m_CollectedGifts.clear();
        m_GiftsReady = false;
        return;
    }
    // The first collection of a gift cycle starts the wait for the next one.
    if (gifts.IsSocialGiftAvailable()) {
        gifts.SetupNextSocialGiftTime();
        if (engine)
            engine->SaveWhenSafe();
    }
}

void PartyBoatLayer::SetGiftTimer()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!m_CurrentPage || !save)
        return;
    StringHelper& strings = StringHelper::GetInstance();
    const String countdown = strings.TimerStringSingleCharFormat(save->GetSocialGifts().GetSocialGiftCountdownSeconds());
    m_CurrentPage->SetStringValue("TEXT_TIME",
                                  Format(strings.GetLocalizedString(Symbol("STRING_ONLINE_MSG_COLLECTGIFTS")), countdown));
}

void PartyBoatLayer::RefreshGifts()
{
    const Time& time = Time::Get();
    // Availability and countdown both depend on the clock, so nothing is decided while its time is
    // still being fetched.
    if (time.HasOutstandingRequest() || time.IsWaitingForServer())
        return;
    // With a page pending, m_CurrentPage is the one about to leave and must not be filled. With
    // gifts ready there is no countdown to show.
    if (!m_PartyBoatPageShown || m_PendingPage || m_GiftsReady || !m_CurrentPage)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    if (save->GetSocialGifts().IsSocialGiftAvailable()) {
        // The old cycle's collected indices would otherwise keep the same gifts closed in the new
        // one.
        m_AvailableGifts.clear();
        m_CollectedGifts.clear();
        SetupGifts(*m_CurrentPage);
    }
    // SetupGifts may just have opened a cycle, in which case the gift header is showing instead of
    // the time.
    if (!m_GiftsReady)
        SetGiftTimer();
}

} // namespace qf::app
