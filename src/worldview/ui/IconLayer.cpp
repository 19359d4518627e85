// The icon layer: its frame, queues, tables, dismissals, floating values and
// the screenshot pair.
#include "worldview/ui/IconLayer.h"

#include "qf/math/Saturate.h"
#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/ClickableWorldspaceWidget.h"
#include "worldview/ui/FloatyValueWidget.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/WorldspaceEvents.h"
#include "worldview/ui/WorldspacePortraitIcon.h"
#include "worldview/ui/WorldspaceWidget.h"

#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayerRoot.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using scene2d_new::NodePtr;

namespace {

// The scene is looked up anew on each call and may be null, so callers test the result before they
// use it.
const IWorldspaceScene* Scene()
{
    return IWorldspaceScene::Get();
}

// Gives null for a null person and when there is no scene. AddEffect relies on this: its one test
// of the result covers both cases.
const MapObject* PersonAsObject(const ZebObject* zeb)
{
    const IWorldspaceScene* scene = Scene();
    return (scene && zeb) ? scene->AsMapObject(zeb) : nullptr;
}

// Whether one of the node's direct children plays the clip and has not
// finished it.
bool IsPlayingClip(scene2d_new::Node& node, const qf::Symbol& clip)
{
    bool playing = false;
    node.ForEachNoCopy([&](const NodePtr& child) {
        // The clip is compared by name, and a child that has finished it still carries it, hence
        // the flag test. Grandchildren are not looked at.
        const auto& current = child->GetClip();
        if (current && current->GetName() == clip && !child->HasFlag(scene2d_new::Node::FlagClipFinished))
            playing = true;
    });
    return playing;
}

} // namespace

bool IconLayerComparator::operator()(const NodePtr& a, const NodePtr& b) const
{
    // Halving drops the remainder: a top of 10 with a height of 5 gives 12, and so does a top of
    // 11 with a height of 3. Those two compare false both ways, which makes them equal for the
    // sort.
    const BaseRectangle<int> boundsA = a->GetBounds();
    const BaseRectangle<int> boundsB = b->GetBounds();
    return boundsA.y + boundsA.height / 2 < boundsB.y + boundsB.height / 2;
}

const MapObject* IconLayer::ObjectActionData::GetMapObject() const
{
    // The owner is asked of the widget at each call, not stored here. Null can mean no widget or a
    // widget without an owner; DropEntriesOfGoneObjects tells these apart before it removes a
    // prompt.
    return m_Widget ? m_Widget->GetOwner() : nullptr;
}

IconLayer::IconLayer() : LayoutLayer("IconLayer"), m_IconManager(CString("/published/data/icons.sb"))
{
}

IconLayer::~IconLayer() = default;

bool IconLayer::IsActive() const
{
    const IWorldspaceScene* scene = Scene();
    return scene && scene->HasGameScene() && !scene->IsDisplayingNotificationWithAnyFlag(kInactiveNotificationFlag);
}

void IconLayer::Refresh()
{
    if (IsActive())
        m_Root->SendEvent(RefreshEvent(0));
}

// --- the frame ----------------------------------------------------------------------------

bool IconLayer::OnUpdate(const Timestep& timestep)
{
    // After a hitch of 200 ms the icons advance by 33 ms. The capped step goes to the base update;
    // the queue and the tables take no time step.
    const Timestep capped(std::min(timestep.GetMilliseconds(), kMaxFrameMilliseconds));
    // The walk over a copy of the children is needed only when one of them
    // is dead: most frames none is, and the copy is most of the walk's cost.
    if (HasDeadChild())
        m_Root->ForEach([this](const NodePtr& child) { RemoveDeadNodes(child); });
    // Done before the queue is read, so that a widget left by a gone object does not hold back one
    // that waits for its place.
    DropEntriesOfGoneObjects();
    // Icons seldom change places between frames: a list already in order
    // is left as it is. The check reads each child's edges once, in line,
    // and works out the centre as the comparator's bounds do.
    const auto& children = m_Root->GetChildren();
    // The order must be the one IconLayerComparator gives. Centres of 12, 12 and 30 count as
    // sorted, since equal ones pass; 30 followed by 12 stops the walk and causes a sort. Starting
    // from the smallest integer lets the first child pass.
    bool sorted = true;
    int previousCentre = std::numeric_limits<int>::min();
    for (const NodePtr& child : children) {
        const float top = child->GetTop();
        const int centre = static_cast<int>(top) + static_cast<int>(child->GetBottom() - top) / 2;
        if (centre < previousCentre) {
            sorted = false;
            break;
        }
        previousCentre = centre;
    }
    if (!sorted)
        m_Root->SortChildren(IconLayerComparator());
    // Widgets that enter here are appended after this frame's order check, so a later frame's
    // check puts them in their place by height.
    UpdateQueue();
    // The result is kept in a variable because the tables have to be tidied once more before
    // returning.
    const bool result = LayoutLayer::OnUpdate(capped);
    // Dismissal clips that ended in the update took their widgets away.
    DropEntriesOfGoneObjects();
    return result;
}

bool IconLayer::HasDeadChild()
{
    const auto& children = m_Root->GetChildren();
    // The dynamic casts are the costly part, so their results are kept in m_ChildKinds and made
    // again when a child was added, removed or moved. Otherwise a frame costs one comparison per
    // child and one IsDead call per widget.
    bool same = m_ChildKinds.size() == children.size();
    for (size_t i = 0; i < children.size() && same; ++i) {
        const ChildKind& kind = m_ChildKinds[i];
        // When neither pointer is ordered before the other by owner, both share one ownership
        // block. The raw address alone would also match a new node built where a freed one stood,
        // and m_Widget would then be a stale pointer.
        same = kind.m_Raw == children[i].get() && !kind.m_Node.owner_before(children[i]) &&
               !children[i].owner_before(kind.m_Node);
    }
    if (!same) {
        m_ChildKinds.clear();
        m_ChildKinds.reserve(children.size());
        for (const NodePtr& child : children)
            m_ChildKinds.push_back({child, child.get(), dynamic_cast<const WorldspaceWidget*>(child.get())});
    }
    // The raw widget pointers can be followed here because the list was just matched to the root's
    // children or rebuilt from them, and the children own the widgets.
    return std::any_of(m_ChildKinds.begin(), m_ChildKinds.end(),
                       [](const ChildKind& kind) { return kind.m_Widget != nullptr && kind.m_Widget->IsDead(); });
}

void IconLayer::RemoveDeadNodes(const NodePtr& node)
{
    const auto widget = std::dynamic_pointer_cast<WorldspaceWidget>(node);
    if (!widget || !widget->IsDead())
        return;
    if (widget->IsDismissAnimated()) {
        // The callback may be stored on the widget's own button until the clip ends. A shared
        // pointer in it would make the widget own itself through that button, so a weak one is
        // captured. If the widget is gone by then, nothing is left to remove.
        std::weak_ptr<WorldspaceWidget> weak = widget;
        DismissIcon(widget, [this, weak] {
            if (auto dismissed = weak.lock())
                RemoveLayoutChild(dismissed);
        });
        // Not dismissed a second time while its clip plays.
        widget->ClearLifetime();
        return;
    }
    if (scene2d_new::Node* parent = widget->GetParent()) {
        // The cast to Group is unchecked, so the parent's kind is tested first.
        if (parent->IsGroup())
            static_cast<scene2d_new::Group*>(parent)->RemoveChild(node);
    }
}

namespace {

// Declared ahead because the log line needs it here, while the definition stands beside the kinds
// table further down. Both unnamed namespaces are the same one within this source.
const char* FloatyKindWord(int32_t type);

// Told when a value starts to rise, so that a run's log shows what the
// player was paid and where it showed.
void LogFloatyValueRises(const FloatyValueWidget& value)
{
    const char* word = FloatyKindWord(value.GetType());
    const Symbol over = value.GetIdentifier();
    // A plus is written for zero and above; a negative number brings its own minus. A payment of
    // 50 coins at a point reads "IconLayer: +50 zebcoins rise over a place".
    log::info.GetStream() << "IconLayer: " << (value.GetValue() >= 0 ? "+" : "") << value.GetValue() << " "
                          << (word ? word : "?") << " rise over " << (over == Symbol() ? "a place" : over.c_str())
                          << "\n";
}

} // namespace

void IconLayer::UpdateQueue()
{
    // The index moves on only past an entry that stays, since erasing brings the next one to the
    // same index. An entry that has to wait does not block those behind it, so a later widget for
    // another person may be shown first.
    for (size_t i = 0; i < m_DisplayQueue.size();) {
        // A copy, not a reference: the entry is erased below, and the widget is still needed for
        // its sound event.
        const std::shared_ptr<WorldspaceWidget> widget = m_DisplayQueue[i];
        const qf::Symbol id = widget->GetIdentifier();
        // With two widgets queued for one person, the first is appended and the second then finds
        // that identifier in the layer and waits until it has left. Widgets with an empty
        // identifier do not wait for each other.
        const bool waits = id != qf::Symbol() && m_Root->FindEntity(id) != nullptr;
        if (waits || !widget->ReadyToSpawn()) {
            ++i;
            continue;
        }
        m_Root->AppendChild(widget);
        m_DisplayQueue.erase(m_DisplayQueue.begin() + std::ptrdiff_t(i));
        widget->OnEvent(PlayUISoundEvent());
    }
    for (size_t i = 0; i < m_PendingFloatyValues.size();) {
        const std::shared_ptr<FloatyValueWidget> value = m_PendingFloatyValues[i];
        // Each value appended here counts as active for the rest of the loop, so two values with
        // the same object and source key rise one after the other instead of on top of each other.
        if (FindActiveFloatyValueWidgetMatching(value) || !value->ReadyToSpawn()) {
            ++i;
            continue;
        }
        m_Root->AppendChild(value);
        value->OnEvent(PlayUISoundEvent());
        LogFloatyValueRises(*value);
        m_PendingFloatyValues.erase(m_PendingFloatyValues.begin() + std::ptrdiff_t(i));
    }
    // Nothing else takes entries out of this list. An effect whose clip has ended has no parent
    // any more, and dropping it here keeps GetQuickFinishEffectCount to those still shown.
    std::erase_if(m_QuickFinishEffects,
                  [](const std::shared_ptr<WorldspaceWidget>& effect) { return effect->GetParent() == nullptr; });
}

void IconLayer::DropEntriesOfGoneObjects()
{
    // An object destroyed without removing its icons (a scene end, a
    // removal) leaves entries whose key may be reused: they go now, with
    // their widgets, which nothing else would remove. So do entries whose
    // widget has left the layer (its lifetime ran out).
    const auto dropTable = [this](auto& table) {
        for (auto it = table.begin(); it != table.end();) {
            // An entry without a widget is not counted as having left; it stays until its object
            // is gone.
            const bool left = it->second.m_Widget && it->second.m_Widget->GetParent() == nullptr;
            if (it->second.m_Object.IsGone() || left) {
                if (it->second.m_Widget)
                    RemoveLayoutChild(it->second.m_Widget);
                it = table.erase(it);
            } else {
                ++it;
            }
        }
    };
    dropTable(m_BusyEffects);
    dropTable(m_Censors);
    dropTable(m_MapObjectEffects);
    // Fruit has its own loop because an entry holds a list of widgets. Here only the loss of the
    // plant drops the entry; a single fruit that has left the layer does not.
    for (auto it = m_FruitEffects.begin(); it != m_FruitEffects.end();) {
        if (it->second.m_Object.IsGone()) {
            if (it->second.m_Widget) {
                for (const auto& fruit : *it->second.m_Widget)
                    RemoveLayoutChild(fruit);
            }
            it = m_FruitEffects.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_ObjectActionEffects, [this](const ObjectActionData& data) {
        // A prompt is dropped when it has an owner key but no longer yields an owner, meaning the
        // owner is gone. One without an owner key was not tied to an object and stays.
        if (!data.m_Widget || data.m_Widget->GetOwnerKey() == nullptr || data.GetMapObject() != nullptr)
            return false;
        RemoveLayoutChild(data.m_Widget);
        return true;
    });
}

// --- adding and removing ------------------------------------------------------------------

void IconLayer::AddToQueue(const std::shared_ptr<WorldspaceWidget>& widget, const ZebObject* zeb)
{
    if (!widget || !zeb)
        return;
    const IWorldspaceScene* scene = Scene();
    // This identifier is what UpdateQueue looks for to keep a person to one queued widget at a
    // time. Without a scene the widget is queued with the identifier it already has.
    if (scene)
        widget->SetIdentifier(scene->GetZebID(zeb).GetSymbol());
    m_DisplayQueue.push_back(widget);
}

void IconLayer::DismissIcon(const std::shared_ptr<WorldspaceWidget>& widget, std::function<void()> onDone)
{
    if (!widget)
        return;
    // Copied before anything runs, because onDone may remove the widget, and the callback is still
    // to be called after that.
    const std::function<void()> dismissCallback = widget->GetDismissCallback();
    const auto button = widget->GetCastNodeNoCreate<LayoutWidget>("BTN_COLLECT");
    // onDone runs when the clip ends, or at once when there is no stack, no BTN_COLLECT button or
    // the clip cannot start. The widget's own dismiss callback does not wait for the clip, so it
    // comes before onDone in the first case and after it in the second.
    bool doneNow = true;
    if (GetStack() != nullptr && button) {
        const qf::Symbol active = Symbol(ACTIVE).GetSymbol();
        // A clip already under way is left to run on rather than started again from zero; it only
        // gets the end handler.
        if (IsPlayingClip(*button, active) || button->SetAnimation(active, 0.0f, false, 1.0f)) {
            // onDone is moved from here, so doneNow has to become false to keep the code below
            // from using it.
            button->SetAnimEndHandler(active, std::move(onDone));
            doneNow = false;
        }
    }
    if (doneNow && onDone)
        onDone();
    if (dismissCallback)
        dismissCallback();
}

void IconLayer::RemoveMapObjectEffectWidget(const std::shared_ptr<WorldspaceWidget>& widget)
{
    if (widget)
        RemoveLayoutChild(widget);
}

void IconLayer::ApplyIconState(WorldspaceWidget& widget) const
{
    // Minigame icons are enabled in state 0 alone, so both 1 and 2 disable them. Other icons keep
    // their enabled state. Suppression touches every kind, but only in state 2: in state 1 a
    // minigame icon is still shown, though disabled.
    if (widget.GetIconType() == Symbol(MINIGAME_ICON))
        widget.SetEnabled(m_MapObjectIconState == ICONS_ENABLED);
    widget.SetSuppressed(m_MapObjectIconState == ICONS_HIDDEN);
}

void IconLayer::AddMapObjectEffectWidget(const MapObject* object, const std::shared_ptr<WorldspaceWidget>& widget)
{
    if (!widget)
        return;
    RemoveMapObjectEffect(object);
    AddLayoutChild(widget);
    m_MapObjectEffects[object] = Entry<MapObject, WorldspaceWidget>{WorldObjectRef<MapObject>(object), widget};
    // ToggleMapObjectIcons reaches the widgets that are in the table when the state changes, so
    // one added later has to take the current state here.
    ApplyIconState(*widget);
}

void IconLayer::RemoveMapObjectEffect(const MapObject* object)
{
    const auto found = m_MapObjectEffects.find(object);
    if (found == m_MapObjectEffects.end())
        return;
    // The widget is copied out and the entry erased before the dismissal, which may run callbacks
    // at once. From here on HasEffect no longer counts this entry, though the clip may still play.
    // The removal goes by widget and not by object, so an icon added to the same object meanwhile
    // is left alone.
    const std::shared_ptr<WorldspaceWidget> widget = found->second.m_Widget;
    m_MapObjectEffects.erase(found);
    std::weak_ptr<WorldspaceWidget> weak = widget;
    DismissIcon(widget, [this, weak] {
        if (auto dismissed = weak.lock())
            RemoveMapObjectEffectWidget(dismissed);
    });
}

bool IconLayer::HasEffect(const MapObject* object) const
{
    const auto found = m_MapObjectEffects.find(object);
    if (found != m_MapObjectEffects.end() && !found->second.m_Object.IsGone())
        return true;
    // The test for a null object matters: a prompt without an owner also yields null and would
    // otherwise match.
    return std::any_of(m_ObjectActionEffects.begin(), m_ObjectActionEffects.end(),
                       [object](const ObjectActionData& data) { return object && data.GetMapObject() == object; });
}

std::shared_ptr<WorldspaceWidget> IconLayer::GetMapObjectEffect(const MapObject* object) const
{
    const auto found = m_MapObjectEffects.find(object);
    if (found == m_MapObjectEffects.end() || found->second.m_Object.IsGone())
        return nullptr;
    return found->second.m_Widget;
}

void IconLayer::ToggleMapObjectIcons(int state)
{
    if (state == m_MapObjectIconState)
        return;
    m_MapObjectIconState = state;
    for (auto& [object, entry] : m_MapObjectEffects) {
        (void)object;
        if (entry.m_Widget)
            ApplyIconState(*entry.m_Widget);
    }
}

void IconLayer::SetBusyEffectWidget(const ZebObject* zeb, const std::shared_ptr<BusyZebProgressWidget>& widget)
{
    if (!zeb || !widget)
        return;
    // The former bar goes at once, without a dismiss clip, so that a person has one bar at most.
    RemoveBusyEffect(zeb);
    AddLayoutChild(widget);
    m_BusyEffects[zeb] = Entry<ZebObject, BusyZebProgressWidget>{WorldObjectRef<ZebObject>(zeb), widget};
}

std::shared_ptr<BusyZebProgressWidget> IconLayer::GetBusyEffect(const ZebObject* zeb) const
{
    const auto found = m_BusyEffects.find(zeb);
    if (found == m_BusyEffects.end() || found->second.m_Object.IsGone())
        return nullptr;
    return found->second.m_Widget;
}

void IconLayer::RemoveBusyEffect(const ZebObject* zeb)
{
    const auto found = m_BusyEffects.find(zeb);
    if (found == m_BusyEffects.end())
        return;
    RemoveLayoutChild(found->second.m_Widget);
    m_BusyEffects.erase(found);
}

void IconLayer::AddQuickFinishEffect(const std::shared_ptr<WorldspaceWidget>& widget)
{
    if (!widget)
        return;
    AddLayoutChild(widget);
    m_QuickFinishEffects.push_back(widget);
}

void IconLayer::AddFruitEffectWidget(const MapObject* object, const std::shared_ptr<ClickableWorldspaceWidget>& widget)
{
    if (!object || !widget)
        return;
    auto& entry = m_FruitEffects[object];
    // The lookup above makes an empty entry for a plant's first fruit. An entry whose object is
    // gone belonged to an earlier object at the same address, so it gets a new reference and a new
    // list.
    if (!entry.m_Widget || entry.m_Object.IsGone()) {
        entry.m_Object = WorldObjectRef<MapObject>(object);
        entry.m_Widget = std::make_shared<std::vector<std::shared_ptr<ClickableWorldspaceWidget>>>();
    }
    AddLayoutChild(widget);
    entry.m_Widget->push_back(widget);
}

size_t IconLayer::GetFruitEffectCount(const MapObject* object) const
{
    const auto found = m_FruitEffects.find(object);
    if (found == m_FruitEffects.end() || found->second.m_Object.IsGone() || !found->second.m_Widget)
        return 0;
    return found->second.m_Widget->size();
}

// --- clearing and screenshots -------------------------------------------------------------

void IconLayer::ClearIcons()
{
    // m_ChildKinds needs no clearing, as HasDeadChild notices that the children differ and
    // rebuilds it. The icon state is kept too, and applies to icons added afterwards.
    m_Root->ClearChildren();
    m_DisplayQueue.clear();
    m_PendingFloatyValues.clear();
    m_Censors.clear();
    m_BusyEffects.clear();
    m_MapObjectEffects.clear();
    m_MailboxPortrait.reset();
}

void IconLayer::PrepareScreenshot()
{
    for (auto& [zeb, entry] : m_BusyEffects) {
        (void)zeb;
        if (entry.m_Widget)
            entry.m_Widget->SetVisible(false);
    }
}

void IconLayer::CleanupScreenshot()
{
    // Which bars were hidden is not recorded: each bar in the table is made visible, including one
    // set after PrepareScreenshot.
    for (auto& [zeb, entry] : m_BusyEffects) {
        (void)zeb;
        if (entry.m_Widget)
            entry.m_Widget->SetVisible(true);
    }
}

bool IconLayer::TablesAgreeWithChildren() const
{
    // Being a direct child of the root is required, and a null widget fails. Entries of gone
    // objects are excused, since the next frame drops them. Waiting values and widgets must have
    // no parent, because UpdateQueue takes them off their list as it appends them.
    const auto isChild = [this](const NodePtr& node) { return node && node->GetParent() == m_Root.get(); };
    for (const auto& [zeb, entry] : m_BusyEffects) {
        (void)zeb;
        if (!entry.m_Object.IsGone() && !isChild(entry.m_Widget))
            return false;
    }
    for (const auto& [zeb, entry] : m_Censors) {
        (void)zeb;
        if (!entry.m_Object.IsGone() && !isChild(entry.m_Widget))
            return false;
    }
    for (const auto& [object, entry] : m_MapObjectEffects) {
        (void)object;
        if (!entry.m_Object.IsGone() && !isChild(entry.m_Widget))
            return false;
    }
    for (const auto& value : m_PendingFloatyValues) {
        if (value->GetParent() != nullptr)
            return false;
    }
    for (const auto& queued : m_DisplayQueue) {
        if (queued->GetParent() != nullptr)
            return false;
    }
    return true;
}

// --- floating values ----------------------------------------------------------------------

namespace {

// The kind word and format string of a value type; null for types that make
// no value.
struct FloatyKind {
    const char* m_Word;
    SymbolConstant m_Format;
    bool m_HasFormat;
};

const FloatyKind* KindOf(int32_t type)
{
    // The order must follow the type numbers, which start at 1: type 1 reads the first row and
    // type 5 the last. The word is also part of the layout's name, so changing it changes which
    // layout is loaded.
    static const FloatyKind kinds[] = {
        {"zebcoins", SymbolConstant(), false},
        {"xp", STRING_ACTIONPROGRESS_XPFORMAT, true},
        {"lifepoints", SymbolConstant(), false},
        {"construct_coins", SymbolConstant(), false},
        {"hobbies", STRING_ACTIONPROGRESS_HOBBYSKILLFORMAT, true},
    };
    // This range test protects the index below; types 0 and 6 give null, and CreateEffect then
    // makes no value.
    if (type < FloatyValueWidget::TYPE_MONEY || type > FloatyValueWidget::TYPE_HOBBY_SKILL)
        return nullptr;
    return &kinds[type - 1];
}

const char* FloatyKindWord(int32_t type)
{
    const FloatyKind* kind = KindOf(type);
    return kind ? kind->m_Word : nullptr;
}

} // namespace

std::shared_ptr<FloatyValueWidget> IconLayer::CreateFloatyValue(const CString& layout)
{
    std::shared_ptr<FloatyValueWidget> value = UILayoutFactory::CreateLayoutOfType<FloatyValueWidget>(layout);
    if (!value)
        return nullptr;
    value->SetWorldOffset(Point3(0.0f, 15.0f, 0.0f));
    value->SetAnimationCalculateLifetime(Symbol("FLOAT"));
    return value;
}

std::shared_ptr<FloatyValueWidget> IconLayer::CreateEffect(int32_t type, const MapObject* object, int32_t amount,
                                                           bool platinum)
{
    (void)object;
    const FloatyKind* kind = KindOf(type);
    if (kind == nullptr)
        return nullptr;
    const char* sign = amount >= 0 ? "positive" : "negative";
    if (type == FloatyValueWidget::TYPE_XP && platinum)
        sign = "platinum";
    // Type 1 with an amount of -5 gives "icon_layer_zebcoins_negative"; type 2 with platinum gives
    // "icon_layer_xp_platinum", whatever the sign. Zero counts as positive.
    const CString layout = Format(CString("icon_layer_{0}_{1}"), kind->m_Word, sign);
    std::shared_ptr<FloatyValueWidget> value = CreateFloatyValue(layout);
    if (!value)
        return nullptr;
    value->SetValue(type, amount);
    if (kind->m_HasFormat)
        value->SetFormat(Symbol(kind->m_Format));
    return value;
}

void IconLayer::AddEffect(int32_t type, const ZebObject* zeb, int32_t amount)
{
    const IWorldspaceScene* scene = Scene();
    const MapObject* person = PersonAsObject(zeb);
    if (person == nullptr)
        return;
    // The accessor is called at once, so the value gets the place of the gem at this moment.
    const Point3 gem = WorldspaceWidget::GetMoodgemAccessor(zeb)();
    // With 10 waiting and 15 added, one value of 25 rises. Only values still waiting are summed;
    // one already rising keeps its number, and the new amount becomes a value of its own that
    // waits behind it.
    if (std::shared_ptr<FloatyValueWidget> pending = FindPendingFloatyValueWidget(type, person)) {
        // Summed in 64 bits and kept within the 32-bit amount.
        const int64_t sum = int64_t(pending->GetValue()) + int64_t(amount);
        pending->SetValue(pending->GetType(), SaturateToInt32(sum));
        pending->SetPosition(gem);
        return;
    }
    const bool platinum = scene && scene->HasPlatinumMood(zeb);
    std::shared_ptr<FloatyValueWidget> value = CreateEffect(type, person, amount, platinum);
    if (!value)
        return;
    if (type == FloatyValueWidget::TYPE_HOBBY_SKILL && scene) {
        const CString icon = scene->GetCurrentHobbyIcon(zeb);
        auto thumbnail = value->GetCastNodeFromSymbolNoCreate<Thumbnail>(Symbol("ICON"));
        if (thumbnail && !icon.empty()) {
            thumbnail->SetIcon(icon);
            thumbnail->SetFlags(Thumbnail::ScaleToFit);
        }
    }
    // The object is what later calls match on, both to sum into this value and to hold it back
    // while another is shown over the same person.
    value->SetMapObject(person);
    value->SetPosition(gem);
    m_PendingFloatyValues.push_back(value);
}

void IconLayer::AddMoneyEffect(const ZebObject* zeb, int amount)
{
    AddEffect(FloatyValueWidget::TYPE_MONEY, zeb, amount);
}

void IconLayer::AddXPEffect(const ZebObject* zeb, int amount)
{
    AddEffect(FloatyValueWidget::TYPE_XP, zeb, amount);
}

void IconLayer::AddLifeStylePointEffect(const ZebObject* zeb, int amount)
{
    AddEffect(FloatyValueWidget::TYPE_LIFESTYLE_POINTS, zeb, amount);
}

void IconLayer::AddCurrency3Effect(const ZebObject* zeb, int amount)
{
    AddEffect(FloatyValueWidget::TYPE_CONSTRUCTION_COINS, zeb, amount);
}

void IconLayer::AddHobbySkillEffect(const ZebObject* zeb, float skillGain)
{
    // Truncated toward zero; a gain beyond the integers (or not a number)
    // makes no value.
    const double hundredths = std::trunc(double(skillGain) * 100.0);
    // Written as a negated "within range" because every comparison with a not-a-number value is
    // false, so such a gain is turned away here as well.
    if (!(hundredths >= double(std::numeric_limits<int32_t>::min()) &&
          hundredths <= double(std::numeric_limits<int32_t>::max())))
        return;
    AddEffect(FloatyValueWidget::TYPE_HOBBY_SKILL, zeb, int32_t(hundredths));
}

void IconLayer::AddPointEffect(int32_t type, const MapObject* object, const Point3& position, int amount, int key)
{
    std::shared_ptr<FloatyValueWidget> value = CreateEffect(type, object, amount, false);
    if (!value)
        return;
    value->SetMapObject(object);
    // The key separates values over one object: those with equal keys rise in turn, those with
    // different keys may rise together. With a null object the key has no effect, as such values
    // are not held back by others.
    value->SetSourceKey(key);
    value->SetPosition(position);
    m_PendingFloatyValues.push_back(value);
}

void IconLayer::AddMoneyEffect(const MapObject* object, const Point3& position, int amount, int index)
{
    AddPointEffect(FloatyValueWidget::TYPE_MONEY, object, position, amount, index);
}

void IconLayer::AddXPEffect(const MapObject* object, const Point3& position, int amount, int index)
{
    AddPointEffect(FloatyValueWidget::TYPE_XP, object, position, amount, index);
}

void IconLayer::AddLifeStylePointEffect(const MapObject* object, const Point3& position, int amount, int index)
{
    AddPointEffect(FloatyValueWidget::TYPE_LIFESTYLE_POINTS, object, position, amount, index);
}

void IconLayer::AddCurrency3Effect(const MapObject* object, const Point3& position, int amount, int index)
{
    AddPointEffect(FloatyValueWidget::TYPE_CONSTRUCTION_COINS, object, position, amount, index);
}

void IconLayer::AddSpookyEffect(const MapObject* object, const Point3& position)
{
    std::shared_ptr<FloatyValueWidget> value = CreateFloatyValue(CString("icon_layer_ghost"));
    if (!value)
        return;
    value->SetMapObject(object);
    value->SetPosition(position);
    m_PendingFloatyValues.push_back(value);
}

std::shared_ptr<FloatyValueWidget> IconLayer::FindPendingFloatyValueWidget(int32_t type, const MapObject* object) const
{
    // Values at a bare point have a null object, and without this test a search for null would
    // match them.
    if (object == nullptr)
        return nullptr;
    for (const auto& value : m_PendingFloatyValues) {
        if (value->GetType() == type && value->GetMapObject() == object)
            return value;
    }
    return nullptr;
}

std::shared_ptr<FloatyValueWidget>
IconLayer::FindActiveFloatyValueWidgetMatching(const std::shared_ptr<FloatyValueWidget>& value) const
{
    if (!value || value->GetMapObject() == nullptr)
        return nullptr;
    for (const NodePtr& child : m_Root->GetChildren()) {
        auto shown = std::dynamic_pointer_cast<FloatyValueWidget>(child);
        // The type is not compared, so an xp value waits behind a coin value over the same object
        // with the same key.
        if (shown && shown->GetMapObject() == value->GetMapObject() && shown->GetSourceKey() == value->GetSourceKey())
            return shown;
    }
    return nullptr;
}

} // namespace qf::app
