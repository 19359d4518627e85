// The collection browser: tabs, set rows, rewards, the reset and the paid
// random unlock with its spin.
#include "goals/ui/CollectiblesDialog.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "goals/ITimedEventData.h"
#include "goals/ui/CollectiblesThingyWidget.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameCollections.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/TextBox.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UITabList.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"

#include <algorithm>
#include <string>

namespace qf::app {

namespace {

using Thingy = CollectiblesThingyWidget;
using BrowserRewardEntry = std::pair<RewardType, RewardData>;

// Builds the collection browser for one hobby and runs its paid random unlock. Setup fills the
// list from the collection's data and gathers the item widgets for the draw, the spin and the
// highlight clips. A purchase goes from TryUnlockRandomItem through a confirmation to
// DoUnlockRandomItem, which draws the item; OnUpdate then leads from spin to win to close, with
// one delay timer serving both waits. FinishRandomUnlock records the find and takes the price.
// Setup appends to the draw and spin lists, so showing another tab has to go through ClearDraw
// first.
Symbol BrowserKey(const serialization::Object& object, const char* key)
{
    return object.Get<Symbol>(key, Symbol());
}

CString BrowserKeyString(const serialization::Object& object, const char* key)
{
    return object.Get<CString>(key, CString());
}

NotificationDirector* BrowserDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// Telemetry texts keep the end of the identifier.
std::string LastCharacters(const std::string& text, size_t count)
{
    // With a count of 15, an 18 character text loses its first 3 characters; a text of 15 or fewer
    // comes back whole.
    return text.size() > count ? text.substr(text.size() - count) : text;
}

} // namespace

HobbyRandomUnlockCount& HobbyRandomUnlockCount::GetInstance()
{
    static HobbyRandomUnlockCount s_Instance;
    return s_Instance;
}

// Refused draws are counted as well, so the caller can draw again until it gets true. A different
// item restarts the count at 1, which limits unbroken runs and not the total.
bool HobbyRandomUnlockCount::AddItem(const Symbol& hobby, const Symbol& item)
{
    // The first draw for a hobby creates its entry here, with an empty item and a count of 0.
    std::pair<Symbol, int>& entry = m_Entries[hobby];
    if (entry.first != item)
        entry.second = 0;
    entry.first = item;
    entry.second += 1;
    // With a limit of 2, draws 1 and 2 of the same item pass, 3 to 50 are refused and 51 onwards
    // pass. The upper bound lets the caller's loop end when the hobby has a single item to draw.
    return entry.second <= m_Limit || entry.second > 50;
}

CollectiblesDialog::CollectiblesDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags),
      m_Tabs(std::make_shared<UITabList>(Symbol("TABS")))
{
}

CollectiblesDialog::~CollectiblesDialog() = default;

// Setup calls this when the item list does not exist yet, so the list's creation near the end also
// marks the dialog as initialised.
void CollectiblesDialog::Init()
{
    NotificationWidget::Init();
    m_Tabs->SetSelectHandler([this](const Symbol&, const std::shared_ptr<UIListItem>& tab) {
        if (tab)
            OnTabSelected(Symbol(tab->GetIdentifier()));
    });
    m_Tabs->m_WidenSelectedTab = false;
    UITabList::Setup(m_Tabs, GetNode(CString("TABS")));
    if (Collectibles* collectibles = Collectibles::GetInstance()) {
        for (const Collection& collection : collectibles->GetAllCollections()) {
            // The hobby serves as the tab's identifier; the select handler turns that identifier
            // back into the hobby to show, and Setup selects the tab by it.
            const std::shared_ptr<MAZPanelTab> tab = m_Tabs->AddTab<MAZPanelTab>(collection.GetHobby());
            if (!tab)
                continue;
            tab->Setup(BrowserKey(collection.m_Object, "tab_text"), BrowserKeyString(collection.m_Object, "tab_icon"));
            tab->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVATED), Symbol(PRESSING), Symbol(PRESSING));
        }
    }
    m_Tabs->SetSelectionSound(Symbol(SOUND_UI_MAINHUD_TABSWITCH));
    const Symbol sound(SOUND_UI_MISC_DISMISSTAPPROMPT);
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); }, sound);
    SetMethodForButton("BTN_BUY", [this](const UIButton*, uint32_t) { TryUnlockRandomItem(); }, sound);
    SetMethodForButton("BTN_RESET", [this](const UIButton*, uint32_t) { ResetCollection(); }, sound);
    m_ItemList = std::make_shared<UIList>(Symbol("COLLECTIBLES"));
    m_ItemList->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackVertically(list, width, height, UIList::PackAlignNear);
    });
    m_ItemList->SetSelectionMode(ListSelectionModeNone);
}

// Rebuilds the rows from nothing, but appends to the draw, spin and highlight lists. The selected
// item is treated as held although the find may not be recorded yet, which lets UnlockItem show a
// win before FinishRandomUnlock stores it.
void CollectiblesDialog::Setup(const Symbol& hobby, const Symbol& selectedItem)
{
    if (!m_ItemList)
        Init();
    // Set before the tab is selected: should the selection call back into OnTabSelected, the hobby
    // already matches and the call returns without building the dialog a second time.
    m_Hobby = hobby;
    m_Tabs->SelectItem(hobby);
    m_ItemList->Clear();
    Collectibles* collectibles = Collectibles::GetInstance();
    const Collection collection = collectibles ? collectibles->GetCollection(hobby) : Collection();
    const serialization::Object& data = collection.m_Object;

    m_RandomUnlockPrice = data.Get<int32_t>("random_unlock_lp", 0);
    if (const auto buy = GetCastNodeNoCreate<LayoutWidget>(CString("BTN_BUY"))) {
        buy->SetStringValue("COST_LIFEPOINTS", Format(String(L"{0:n}"), m_RandomUnlockPrice));
        if (const auto image = std::dynamic_pointer_cast<LayoutWidget>(buy->GetNode(CString("IMAGE")))) {
            // The image node holds one picture per hobby, named after it; the one with this
            // hobby's name stays visible.
            for (const NodePtr& child : image->GetChildren())
                child->SetVisible(child->GetIdentifier() == hobby.GetSymbol());
        }
    }
    AddTexturePack(collection.GetTexturePack());
    SetStringID("TITLE", BrowserKey(data, "overview_title"));
    SetDisplaySound(BrowserKey(data, "overview_sound"), false);

    const int setCount = collection.GetSets().Size();
    ITimedEventData* events = ITimedEventData::GetCurrent();
    // A timed event can show fewer sets than the collection has. With a limit of 3 out of 5 sets,
    // the last two get no row, cannot be drawn and do not keep the collection from counting as
    // complete.
    const int limit = events ? events->GetCollectibleSetLimitForEvent(collection.GetID(), setCount) : setCount;
    // Starts as complete and is locked by the first shown item that is neither found nor selected.
    // The same scheme is used per set below.
    int collectionStatus = Thingy::STATUS_UNLOCKED;
    const CString setLayout = BrowserKeyString(data, "set_item_layout");
    for (int i = 0; i < limit && i < setCount; ++i) {
        const CollectibleItemSet set(collection.GetSets().GetObject(i));
        const std::shared_ptr<UIListItem> row = UILayoutFactory::CreateLayoutOfType<UIListItem>(
            m_ItemList->CreateUniqueIDForItem(Symbol("SET")), setLayout);
        if (!row)
            continue;
        int setStatus = Thingy::STATUS_UNLOCKED;
        const serialization::Array items = set.GetItems();
        for (int j = 0; j < items.Size(); ++j) {
            const Symbol item = items.Get<Symbol>(j, Symbol());
            // The layout counts its item nodes from 1, so index 0 looks for ITEM_1. An item
            // without a node is skipped entirely: it affects no status and cannot be drawn.
            const auto widget =
                row->GetCastNodeNoCreate<Thingy>(CString(("ITEM_" + std::to_string(j + 1)).c_str()));
            if (!widget)
                continue;
            Thingy::Status status = Thingy::STATUS_NOT_FOUND;
            // The second test keeps an empty identifier in the data from matching an empty
            // selection.
            if (item == selectedItem && selectedItem != Symbol()) {
                m_Highlighted.push_back(widget);
                m_ScrollTarget = Symbol(row->GetIdentifier());
                status = Thingy::STATUS_JUST_FOUND;
                // UNLOCKING survives only when the other items of the set are found. For found,
                // selected, missing the set goes UNLOCKED, UNLOCKING, LOCKED; for missing,
                // selected it is LOCKED at once and stays so.
                if (setStatus != Thingy::STATUS_LOCKED)
                    setStatus = Thingy::STATUS_UNLOCKING;
            } else if (collectibles && collectibles->IsItemFound(item)) {
                status = Thingy::STATUS_FOUND;
            } else {
                setStatus = Thingy::STATUS_LOCKED;
                collectionStatus = Thingy::STATUS_LOCKED;
            }
            // The widget may turn NOT_FOUND into LOCKED for an item whose level is not reached.
            // The set is already locked in both cases, so the returned status is not needed.
            widget->SetupStatus(collection, item, status);
            // Equal weights, with found items included: the paid unlock can win an item the player
            // already has.
            m_RandomChoice.Add(1.0f, widget);
            m_SpinSequence.push_back(widget);
        }
        DisplayRewards(row, set.Rewards(setStatus == Thingy::STATUS_UNLOCKED), setStatus,
                       collectibles ? collectibles->GetLastUnlocked(BrowserKey(set.m_Object, "set_id")) : Symbol());
        row->SetAnimation(Symbol(i == 0 ? "TOP_ITEM" : "MID_ITEM").GetSymbol(), 0.0f, false, 1.0f);
        m_ItemList->AddListItem(row);
    }

    if (const std::shared_ptr<UIListItem> row = UILayoutFactory::CreateLayoutOfType<UIListItem>(
            Symbol("REWARD"), BrowserKeyString(data, "final_reward_layout"))) {
        row->SetAnimation(Symbol("BOT_ITEM").GetSymbol(), 0.0f, false, 1.0f);
        row->SetNodeVisibility("TIMER", false);
        // Statuses 2 and 3 of the live event: activated and completed.
        if (!events || !events->ShowEventNodeWithCondition(collection.GetID(), Symbol(), row.get(), 12)) {
            // The collection's own reward appears when no event has taken over the row. Its status
            // is UNLOCKED or LOCKED, as UNLOCKING is tracked for single sets.
            DisplayRewards(row, collection.Rewards(collectionStatus == Thingy::STATUS_UNLOCKED), collectionStatus,
                           collectibles ? collectibles->GetLastUnlocked(collection.GetID()) : Symbol());
        }
        m_ItemList->AddListItem(row);
    }
    AssignWidgetToScroller(CString("SCROLL"), m_ItemList, CString("ARROW_ITEMS_RIGHT"), CString("ARROW_ITEMS_LEFT"));

    // The spin lights the items in a shuffled order.
    for (size_t k = 1; k < m_SpinSequence.size(); ++k)
        std::swap(m_SpinSequence[k], m_SpinSequence[size_t(Random::GetInt(0, int(k) + 1))]);
    // Puts the cursor at the end, so nothing is left to light until DoUnlockRandomItem rewinds it
    // and starts the step timer.
    m_SpinCursor = m_SpinSequence.size();
    m_SpinStepTimer = { kSpinStepMs, kSpinStepMs, false, true };

    const bool complete = collectionStatus == Thingy::STATUS_UNLOCKED;
    // Buying and resetting exclude each other: a complete collection offers the reset, an
    // incomplete one the random unlock.
    SetNodeVisibility("BTN_BUY", !complete);
    SetNodeVisibility("BTN_RESET", complete);
    SetLayoutWidgetString(Symbol("BTN_RESET"), BrowserKey(data, "reset_button_text"));
    SetStringID("TEXT_OK", BrowserKey(data, "unlock_button_text"));
}

// Picks one reward out of the collection to show. A complete set shows the entry that was last
// unlocked; otherwise the first unlock whose trigger is not active wins over amounts, even when an
// amount stands before it. With XP first and an open unlock second, the unlock is shown.
void CollectiblesDialog::DisplayRewards(const std::shared_ptr<UIListItem>& row, const RewardCollection& rewards,
                                        int status, const Symbol& lastUnlocked)
{
    const auto reward = row->GetCastNodeNoCreate<Thingy>(CString("REWARD"));
    if (!reward)
        return;
    // True for a status with a special clip, here UNLOCKING; the widget then waits in the
    // highlight list along with the selected item.
    if (reward->SetupStatusAnimations(Thingy::Status(status), Prevalence::Common))
        m_Highlighted.push_back(reward);
    const auto describe = [&row](const RewardData& data) {
        row->SetNodeVisibility("REWARD_DESCRIPTION", data.m_Description != Symbol());
        row->SetStringID("REWARD_DESCRIPTION", data.m_Description);
    };
    const auto showUnlock = [&reward, &describe](const RewardData& data) {
        reward->SetupRewardUnlock(data.m_Symbol, data.m_ThumbnailOverride, data.m_Title,
                                  data.m_FreeInventoryObjectID);
        describe(data);
    };
    if (status == Thingy::STATUS_UNLOCKED && lastUnlocked != Symbol()) {
        for (const BrowserRewardEntry& entry : rewards.m_Rewards) {
            if (entry.second.m_Symbol == lastUnlocked) {
                showUnlock(entry.second);
                return;
            }
        }
        // No entry matches the last unlock. The loops below are skipped on purpose of the status:
        // a complete set does not fall back to an amount or to another unlock.
        return;
    }
    for (const BrowserRewardEntry& entry : rewards.m_Rewards) {
        Symbol value;
        if (entry.first == RewardType::Unlock && !Triggers::Get().IsActive(entry.second.m_Symbol, value)) {
            showUnlock(entry.second);
            return;
        }
    }
    // Each amount replaces the one before: the last stays.
    for (const BrowserRewardEntry& entry : rewards.m_Rewards) {
        // The range test relies on the amount types being numbered without a gap from XP to
        // Currency3; other types are passed over.
        if (int(entry.first) >= int(RewardType::XP) && int(entry.first) <= int(RewardType::Currency3)) {
            reward->SetupRewardAmount(int(entry.first), entry.second.m_Value, entry.second.m_Title);
            describe(entry.second);
        }
    }
}

bool CollectiblesDialog::HighlightUnlockedItems(const std::function<void()>& callback)
{
    bool started = false;
    // The call stands before the `||` so that a clip already started does not keep the later
    // widgets from playing. The callback goes to each of them and can therefore run more than
    // once.
    for (const ThingyPtr& widget : m_Highlighted)
        started = widget->PlaySpecialAnim(callback) || started;
    // Emptied so that a second call does not replay the clips.
    m_Highlighted.clear();
    if (m_ScrollTarget != Symbol())
        m_ItemList->ScrollToItem(m_ScrollTarget, false);
    return started;
}

// The clips wait for the end of the transition, since Setup may run before the dialog is on
// screen.
void CollectiblesDialog::OnTransitionInEnded()
{
    NotificationWidget::OnTransitionInEnded();
    HighlightUnlockedItems(nullptr);
}

void CollectiblesDialog::NotificationDisplaying()
{
    // Set before the base call, so that code asking CanClearBackground during that call already
    // gets false. CloseNotification sets it back after its base call.
    m_ClearBackground = false;
    NotificationWidget::NotificationDisplaying();
}

void CollectiblesDialog::CloseNotification()
{
    NotificationWidget::CloseNotification();
    m_ClearBackground = true;
}

CollectiblesDialog::NodePtr CollectiblesDialog::GetBackground()
{
    // The local pointer keeps the node alive once its parent has let go of it.
    NodePtr background = GetNode(CString("BG"));
    if (auto* parent = background ? dynamic_cast<scene2d_new::Group*>(background->GetParent()) : nullptr)
        parent->RemoveChild(background);
    return background;
}

// Forgets what belongs to the rows shown so far. Without this the next Setup would add to the old
// lists, and a draw could pick a widget of the previous tab. Dropping the chosen item also allows
// a new draw.
void CollectiblesDialog::ClearDraw()
{
    m_RandomChoice = {};
    m_SpinSequence.clear();
    m_Highlighted.clear();
    m_Chosen.reset();
}

void CollectiblesDialog::OnTabSelected(const Symbol& tab)
{
    // Choosing the shown tab again must not rebuild the rows.
    if (tab == m_Hobby)
        return;
    ClearDraw();
    Setup(tab, Symbol());
}

void CollectiblesDialog::ResetCollection()
{
    if (Collectibles* collectibles = Collectibles::GetInstance())
        collectibles->ResetCollection(m_Hobby);
    ClearDraw();
    Setup(m_Hobby, Symbol());
}

void CollectiblesDialog::TryUnlockRandomItem()
{
    Collectibles* collectibles = Collectibles::GetInstance();
    const Collection collection = collectibles ? collectibles->GetCollection(m_Hobby) : Collection();
    const serialization::Object& data = collection.m_Object;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save the player counts as having 0 points, so a price above 0 leads to the message
    // about missing points.
    const int points = save ? save->GetLifestylePoints() : 0;
    if (points < m_RandomUnlockPrice) {
        std::string label = std::string("Unlk ") + m_Hobby.c_str();
        // "Unlk " takes 5 of the 20 characters, leaving the first 15 of the hobby's name.
        label.resize(std::min<size_t>(label.size(), 20));
        MessageBox::CreateBuyFailMTX(CString(label.c_str()), BrowserKey(data, "unlock_msg_no_lp_title"),
                                     BrowserKey(data, "unlock_msg_no_lp_body"), Symbol(SOUND_UI_MAINHUD_GOTOMTX),
                                     Symbol(SOUND_UI_GENERIC_CANCELITEM));
        return;
    }
    const String text = Format(StringHelper::GetInstance().GetLocalizedString(BrowserKey(data, "unlock_msg_confirm_text")),
                               m_RandomUnlockPrice);
    // Nothing is drawn or paid yet; that waits for the confirm button. The handler holds a plain
    // `this`, so the dialog has to outlive the message box.
    MessageBox::CreateConfirmation(
        BrowserKey(data, "unlock_button_text"), text, [this](const UIButton*, uint32_t) { DoUnlockRandomItem(); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

// Draws the winner before the spin begins; the spin is display and has no influence on the result.
void CollectiblesDialog::DoUnlockRandomItem()
{
    PlaySound(Symbol("SOUND_UI_LUCKYSPIN_RANDOMISER"));
    // The dialog must stay on this tab until the win is handled, so closing, buying again and
    // changing tabs are blocked.
    SetNodeEnabled(Symbol("BTN_CONTINUE"), false);
    SetNodeEnabled(Symbol("BTN_BUY"), false);
    m_Tabs->SetEnabled(false);
    if (!m_Chosen && m_RandomChoice.GetCount() > 0) {
        HobbyRandomUnlockCount& wins = HobbyRandomUnlockCount::GetInstance();
        // Ends because AddItem gives in at a count of 51. With one item already won twice, the
        // draws count 3 to 51, so the 49th is accepted.
        for (;;) {
            const int slot = m_RandomChoice.GetRandomSlot();
            const ThingyPtr& drawn = m_RandomChoice.GetItem(size_t(std::max(slot, 0)));
            if (wins.AddItem(m_Hobby, drawn->GetItemID())) {
                m_Chosen = drawn;
                break;
            }
        }
    }
    if (m_SpinSequence.empty() || !m_Chosen)
        return;
    // Without a spin to show (one item, or no spin time) the item is won at
    // once; a spin that never ends would keep the buttons disabled.
    if (m_SpinSequence.size() == 1 || Tweaks::COLLECTIBLE_RANDOM_UNLOCK_SPIN_DURATION <= 0) {
        UnlockItem(m_Chosen);
        return;
    }
    m_SpinStepTimer.Start();
    m_SpinCursor = 0;
    const int32_t spin = Tweaks::COLLECTIBLE_RANDOM_UNLOCK_SPIN_DURATION;
    // The delay timer first measures the whole spin, independent of the number of widgets. Ten
    // widgets at 150 ms need about 1500 ms; a longer spin ends with no further lights, a shorter
    // one cuts the sequence off.
    m_DelayTimer = { spin, spin, spin > 0, false };
    m_RandomUnlockState = kSpinning;
}

void CollectiblesDialog::ReleaseTexturePacks()
{
    m_TexturePack.ClearPackID(TexturePackCacheReference::kClearDetach);
}

// Shows the win and prepares the close; recording and payment follow in FinishRandomUnlock. The
// chosen item is kept for that, and its pointer keeps the old widget alive while Setup replaces
// the rows.
void CollectiblesDialog::UnlockItem(const ThingyPtr& widget)
{
    if (!widget)
        return;
    const Symbol item = widget->GetItemID();
    ReleaseTexturePacks();
    // Setup fills the sequence again and would otherwise append to the old widgets.
    m_SpinSequence.clear();
    Setup(m_Hobby, item);
    // Setup swaps the buttons when this item completes the collection. The swap is undone here, so
    // no reset is offered while the win is shown.
    SetNodeVisibility("BTN_BUY", true);
    SetNodeVisibility("BTN_RESET", false);
    m_ItemList->Repack();
    // A close delay of 0 or less would never run: it closes on the next update.
    const int32_t delay = std::max<int32_t>(Tweaks::COLLECTIBLE_RANDOM_UNLOCK_CLOSE_DELAY, 1);
    // Prepared before the clips start, because their end handler starts this very timer.
    m_DelayTimer = { delay, delay, false, false };
    m_RandomUnlockState = kWon;
    // The close delay starts when a special clip ends; at once when none
    // plays, which would otherwise leave the browser open for good.
    if (!HighlightUnlockedItems([this] { m_DelayTimer.Start(); }))
        m_DelayTimer.Start();
}

void CollectiblesDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    const int32_t ms = int32_t(timestep.GetMilliseconds());
    if (m_SpinStepTimer.m_Active && m_SpinStepTimer.Update(ms)) {
        // The cursor has run through the sequence, so the step timer stops while the delay timer
        // goes on to the end of the spin.
        if (m_SpinCursor >= m_SpinSequence.size()) {
            m_SpinStepTimer.m_Active = false;
        } else {
            m_SpinSequence[m_SpinCursor]->PlayRandomPickAnim();
            ++m_SpinCursor;
        }
    }
    // Without a chosen item the delay timer is not advanced at all.
    if (!m_Chosen || !m_DelayTimer.Update(ms))
        return;
    if (m_RandomUnlockState == kSpinning) {
        const ThingyPtr chosen = m_Chosen;
        // Moves the state on to kWon and loads the timer with the close delay, so the next expiry
        // takes the other branch.
        UnlockItem(chosen);
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        // Valid here because the find is recorded later, in FinishRandomUnlock: a count of 0 still
        // means a first find. Without a save the item counts as new.
        const bool isNew = !save || save->GetCollections().GetCollectibleCount(chosen->GetItemID()) == 0;
        PlaySound(Symbol(isNew ? "SOUND_UI_LUCKYSPIN_UNLOCKPANELSUCCESS" : "SOUND_UI_LUCKYSPIN_UNLOCKPANELFAIL"));
    } else if (m_RandomUnlockState == kWon) {
        FinishRandomUnlock();
    }
}

void CollectiblesDialog::FinishRandomUnlock()
{
    m_RandomUnlockState = kIdle;
    ReleaseTexturePacks();
    CloseNotification();
    // Copied because the calls below can reach code outside this dialog.
    const Symbol hobby = m_Hobby;
    const Symbol item = m_Chosen->GetItemID();
    Collectibles* collectibles = Collectibles::GetInstance();
    const ObjectFactory* types = ObjectFactory::GetInstance();
    const ObjectType* type = types ? types->GetObjectType(item) : nullptr;
    if (collectibles && collectibles->ItemCollected(hobby, type, Collectibles::FOUND_BY_RANDOM_UNLOCK)) {
        // A first find queues the browser itself.
        if (NotificationDirector* director = BrowserDirector())
            director->AddHobbyCollectiblesDialog(hobby, Symbol());
    }
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        // "SPIN:" and up to 15 characters keep the reason within 20. The price is taken for a
        // repeated item too.
        const std::string reason = "SPIN:" + LastCharacters(hobby.c_str(), 15);
        save->AdjustLifestylePoints(-m_RandomUnlockPrice, std::wstring(reason.begin(), reason.end()));
    }
}

} // namespace qf::app
