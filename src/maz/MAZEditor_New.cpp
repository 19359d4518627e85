// The existing-Zeb appearance editor: pending records rebuilt from snapshots
// and picks, their price and the paid-part question.
#include "maz/MAZEditor_New.h"

#include "maz/MAZEditor_Simplified.h"
#include "maz/MAZModelFactory.h"
#include "notifications/IMessageBoxes.h"

namespace qf::app {

namespace {

// Keeps four pending appearance records, one per kind, and rebuilds each from a snapshot plus the
// picks made since. StartEditingDescription loads the records and takes the snapshots; the Apply
// methods then store picks and call OnModification, which derives the pending record and reports a
// change. Prices and applied items come from the same picks and snapshots. Picks are stored as
// part and colour names and looked up again when needed, because a content update may replace the
// factory's items. ApplyModifications makes the pending records the new snapshots and drops the
// picks.
const Symbol& NonePickId()
{
    static const Symbol none("none");
    return none;
}

bool IsKind(int kind)
{
    // The range check relies on Default being the lowest kind and Work the highest.
    return kind >= MAZDescription::Default && kind <= MAZDescription::Work;
}

bool IsEye(const MAZDescription::PartType& type)
{
    // Part types are told apart by address here and in the selection maps, so callers must pass
    // the MAZDescription constants, not copies.
    return &type == &MAZDescription::LeftEyeType || &type == &MAZDescription::RightEyeType;
}

// A part the pick leaves empty keeps no colour either.
bool SamePart(const MAZDescription::PartType& type, const MAZDescription& record, const MAZItem& item)
{
    return item.m_Name == record.GetPart(type) && (!type.m_HasColor || item.m_Color == record.GetPartColor(type));
}

} // namespace

const MAZItem& MAZEditor_New::GetEmptyItem()
{
    return MAZEditor_Simplified::GetEmptyItem();
}

MAZEditor_New::MAZEditor_New(const MAZModelFactory& factory)
    : MAZEditorBase(factory), m_Alive(std::make_shared<bool>(true))
{
}

// The copy gets a life token of its own. Sharing one would keep it alive after the original is
// gone, and a late answer to the original's question would then call into a destroyed editor.
MAZEditor_New::MAZEditor_New(const MAZEditor_New& other)
    : MAZEditorBase(other), m_Alive(std::make_shared<bool>(true))
{
    for (int kind = 0; kind < 4; ++kind) {
        m_Snapshots[kind] = other.m_Snapshots[kind];
        m_Selected[kind] = other.m_Selected[kind];
        m_Confirmed[kind] = other.m_Confirmed[kind];
    }
}

MAZEditor_New::~MAZEditor_New() = default;

int MAZEditor_New::KindIndex(MAZDescription::Type kind)
{
    // Unknown kinds fall back to Default, which keeps the index inside the four-entry arrays.
    return IsKind(kind) ? int(kind) : int(MAZDescription::Default);
}

ColoredPartData MAZEditor_New::PickOf(const MAZItem* item)
{
    // A null item becomes an empty pick, which Resolve turns back into the shared empty item.
    // Taking a part off is therefore a pick like the others, unlike having no pick.
    return item ? ColoredPartData{ item->m_Name, item->m_Color } : ColoredPartData{};
}

const MAZItem* MAZEditor_New::Resolve(const MAZDescription::PartType& type, const ColoredPartData& pick) const
{
    if (int(pick.m_Part) == 0 && int(pick.m_Color) == 0)
        return &GetEmptyItem();
    // Null here means that the factory no longer lists the named item; an empty pick was answered
    // above and is not null.
    return FindItem(type, pick.m_Part, pick.m_Color);
}

const MAZItem* MAZEditor_New::Resolve(const Symbol& baseModel, const MAZDescription::PartType& type,
                                      const ColoredPartData& pick) const
{
    if (int(pick.m_Part) == 0 && int(pick.m_Color) == 0)
        return &GetEmptyItem();
    return FindItemIn(m_Factory.GetItems(baseModel, type), type, pick.m_Part, pick.m_Color);
}

const MAZDescription& MAZEditor_New::GetSnapshot(MAZDescription::Type kind) const
{
    return m_Snapshots[KindIndex(kind)];
}

bool MAZEditor_New::IsConfirmed(MAZDescription::Type kind) const
{
    return m_Confirmed[KindIndex(kind)];
}

void MAZEditor_New::StartEditingDescription(const PersistentZebAppearance& appearance)
{
    for (int kind = 0; kind < 4; ++kind) {
        m_Confirmed[kind] = false;
        Record(MAZDescription::Type(kind)) = appearance.GetMAZDescription(MAZDescription::Type(kind));
    }
    // The records must be loaded by now, since this call snapshots them. The null appearance means
    // that nothing is written back.
    ApplyModifications(nullptr, kRequireMAZShop);
    if (m_Changed)
        m_Changed(*this);
}

void MAZEditor_New::ApplyModifications(PersistentZebAppearance* appearance, int overlayFlags)
{
    // Runs before the snapshots are taken; done later, the overlay itself would show up as a
    // modification.
    OverlayValidParts(Record(MAZDescription::UserSelectableOutfit), GetMAZDescription(), overlayFlags);
    for (int kind = 0; kind < 4; ++kind) {
        m_Snapshots[kind] = Record(MAZDescription::Type(kind));
        m_Selected[kind].clear();
        m_Confirmed[kind] = false;
        if (appearance)
            appearance->SetMAZDescription(Record(MAZDescription::Type(kind)), MAZDescription::Type(kind));
    }
}

bool MAZEditor_New::HasModifications(MAZDescription::Type kind) const
{
    return !(GetMAZDescription(kind) == GetSnapshot(kind));
}

bool MAZEditor_New::HasModifications() const
{
    for (int kind = 0; kind < 4; ++kind) {
        if (HasModifications(MAZDescription::Type(kind)))
            return true;
    }
    return false;
}

void MAZEditor_New::ApplyItem(const MAZDescription::PartType& type, const MAZItem* item)
{
    Selection& selected = m_Selected[MAZDescription::Default];
    selected[&type] = PickOf(item);
    // Eyes change as a pair: a pick for the left eye is stored for the right one too, and the
    // other way round.
    if (IsEye(type))
        selected[&type == &MAZDescription::LeftEyeType ? &MAZDescription::RightEyeType
                                                       : &MAZDescription::LeftEyeType] = PickOf(item);
    OnModification(MAZDescription::Default);
}

void MAZEditor_New::ApplyPart(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color)
{
    const MAZItem* item = FindItem(type, part, color);
    if (!item) {
        // Age and sex select the base model, so an unknown value is ignored. Other types fall back
        // to the part in the player's own outfit, and to the empty item if that has none listed.
        if (&type == &MAZDescription::AgeType || &type == &MAZDescription::SexType)
            return;
        const MAZDescription& own = GetMAZDescription(MAZDescription::UserSelectableOutfit);
        item = FindItem(type, own.GetPart(type), own.GetPartColor(type));
        if (!item)
            item = &GetEmptyItem();
    }
    ApplyItem(type, item);
}

void MAZEditor_New::ApplyOutfit(const MAZDescription& outfit, int kind)
{
    // The value 4 lies just past the valid kinds and asks for the outfit's own kind. If that is
    // out of range as well, the outfit goes to Default.
    if (kind == 4)
        kind = outfit.m_Type;
    if (!IsKind(kind))
        kind = MAZDescription::Default;
    Selection& selected = m_Selected[kind];
    selected.clear();
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        // A part without an item leaves no pick, so the snapshot's part shows through in the
        // rebuilt record.
        if (const MAZItem* item = FindItem(*type, outfit.GetPart(*type), outfit.GetPartColor(*type)))
            selected[type] = PickOf(item);
    }
    OnModification(MAZDescription::Type(kind));
}

void MAZEditor_New::SetSelectedItem(MAZDescription::Type kind, const MAZDescription::PartType& type,
                                    const MAZItem* item)
{
    // Stores the pick alone: the pending record stays as it was until OnModification runs for the
    // kind, and an eye is not mirrored.
    m_Selected[KindIndex(kind)][&type] = PickOf(item);
}

const MAZItem* MAZEditor_New::FindItem(const MAZDescription::PartType& type, const Symbol& part,
                                       const Symbol& color) const
{
    return FindItemIn(m_Factory.GetItems(GetMAZDescription().GetBaseModel(), type), type, part, color);
}

void MAZEditor_New::ClearModifications()
{
    for (int kind = 0; kind < 4; ++kind) {
        m_Confirmed[kind] = false;
        // The picks go before the rebuild; with none left, OnModification starts from the bare
        // snapshot.
        m_Selected[kind].clear();
        OnModification(MAZDescription::Type(kind));
    }
}

void MAZEditor_New::ConfirmPartChanges(MAZDescription::Type kind)
{
    m_Confirmed[KindIndex(kind)] = true;
}

void MAZEditor_New::RejectPartChanges(MAZDescription::Type kind, const std::function<void()>& rejected)
{
    const int index = KindIndex(kind);
    m_Confirmed[index] = false;
    m_Selected[index].clear();
    // The record is back at its snapshot before the callback runs, so the callback sees the
    // restored look. Nothing of the editor is used after it.
    OnModification(MAZDescription::Type(index));
    if (rejected)
        rejected();
}

// Returns true when a paid part would be lost and the player has not agreed yet, so the caller has
// to wait for the answer. After a yes, the kind counts as confirmed and the next call returns
// false at once.
bool MAZEditor_New::ConfirmModifications(MAZDescription::Type kind, const Symbol& shopId, const Symbol& titleId,
                                         std::function<void()> rejected)
{
    const int index = KindIndex(kind);
    if (m_Confirmed[index])
        return false;
    const MAZDescription& pending = GetMAZDescription(MAZDescription::Type(index));
    const MAZDescription& snapshot = m_Snapshots[index];
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        const ColoredPartData was = snapshot.GetPartAndColor(*type);
        if (pending.GetPartAndColor(*type) == was)
            continue;
        // The snapshot's part is priced, not the new one: the question is about what gets thrown
        // away.
        if (m_Factory.GetPartBuyCostValue(snapshot.GetBaseModel(), *type, was.m_Part, was.m_Color) <= 0)
            continue;
        const MAZItem* replaced = FindItem(*type, was.m_Part, was.m_Color);
        // With a shop given, parts sold by that same shop are replaced without a question. A part
        // whose item is not found gets no such exemption.
        if (int(shopId) != 0 && replaced && replaced->m_PartRecord.Get<Symbol>("shop_id", Symbol()) == shopId)
            continue;
        // The box may be answered after the screen that owns the editor
        // has gone: the answer then reaches nothing.
        const std::weak_ptr<bool> alive = m_Alive;
        const MAZDescription::Type answered = MAZDescription::Type(index);
        auto yes = [this, alive, answered](const UIButton*, uint32_t) {
            if (!alive.expired())
                ConfirmPartChanges(answered);
        };
        auto no = [this, alive, answered, rejected = std::move(rejected)](const UIButton*, uint32_t) {
            if (!alive.expired())
                RejectPartChanges(answered, rejected);
        };
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
            boxes->ShowYesNo(titleId, Symbol("STRING_MAZ_CONFIRM_PAID_PART_SWAP"), std::move(yes), std::move(no),
                             Symbol(SOUND_UI_MAZ_ACCEPTZEBYES), Symbol(SOUND_UI_MAZ_ACCEPTZEBNO));
        // One question stands for the whole kind, so the remaining parts are not looked at.
        return true;
    }
    return false;
}

MAZEditor_New::ItemMap MAZEditor_New::GetAppliedItems(MAZDescription::Type kind) const
{
    std::vector<AppliedItem> items;
    AppendAppliedItems(kind, items);
    return ItemMap(items.begin(), items.end());
}

void MAZEditor_New::AppendAppliedItems(MAZDescription::Type kind, std::vector<AppliedItem>& applied) const
{
    const int index = KindIndex(kind);
    const MAZDescription& snapshot = m_Snapshots[index];
    // Every pick resolves against the Default record's base model.
    const Symbol baseModel = GetMAZDescription().GetBaseModel();
    // The selection holds one pick a part type, in part type order.
    for (const auto& [type, pick] : m_Selected[index]) {
        const MAZItem* item = Resolve(baseModel, *type, pick);
        // "none" counts as a change for accessories alone. For other types such a pick is left
        // out, just as OnModification ignores it.
        if (!item || (item->m_Name == NonePickId() && type != &MAZDescription::AccessoryType))
            continue;
        if (!SamePart(*type, snapshot, *item))
            applied.emplace_back(type, item);
    }
}

// Adds up the picks of the four kinds, so an item picked for two kinds is counted twice. An item
// with both prices costs lifestyle points alone: at 40 Zebcoins and 1 point it adds 1 point and no
// Zebcoins.
CurrencyValue MAZEditor_New::GetPriceOfAppliedItems() const
{
    CurrencyValue price = CurrencyValue::Free;
    const Symbol baseModel = GetMAZDescription().GetBaseModel();
    for (int kind = 0; kind < 4; ++kind) {
        const MAZDescription& snapshot = m_Snapshots[kind];
        for (const auto& [type, pick] : m_Selected[kind]) {
            // ApplyItem stores an eye pick for both sides; counting the right one alone charges
            // the pair once.
            if (type == &MAZDescription::LeftEyeType)
                continue;
            const MAZItem* item = Resolve(baseModel, *type, pick);
            if (!item || item->m_Name == NonePickId())
                continue;
            // Comparing addresses works because both lookups search the same factory list: the
            // same address means the part was already worn and costs nothing.
            if (item == FindItemIn(m_Factory.GetItems(baseModel, *type), *type, snapshot.GetPart(*type),
                                   snapshot.GetPartColor(*type)))
                continue;
            // Each item in one currency only: lifestyle points first.
            if (item->m_LifestylePointPrice > 0)
                price += CurrencyValue{ 0, item->m_LifestylePointPrice, 0 };
            else if (item->m_ZebcoinPrice > 0)
                price += CurrencyValue{ item->m_ZebcoinPrice, 0, 0 };
        }
    }
    return price;
}

void MAZEditor_New::OnModification(MAZDescription::Type kind)
{
    const int index = KindIndex(kind);
    const MAZDescription& snapshot = m_Snapshots[index];
    const Selection& selected = m_Selected[index];

    // The changes by part type (the first entry of a type wins), and
    // whether any replaces a part no player may choose: a costume.
    std::map<const MAZDescription::PartType*, const MAZItem*, PartTypeOrder> changes;
    bool replacesCostume = false;
    const auto replacesChoosable = [&](const MAZDescription::PartType& type) {
        const MAZItem* was = FindItem(type, snapshot.GetPart(type), snapshot.GetPartColor(type));
        // A part without a listed item counts as choosable, so unknown parts do not make the look
        // a costume.
        return !was || was->m_UserSelectable;
    };
    for (const auto& [type, pick] : selected) {
        const MAZItem* item = Resolve(*type, pick);
        // A pick whose item a content update removed changes nothing.
        if (!item || (item->m_Name == NonePickId() && type != &MAZDescription::AccessoryType))
            continue;
        const Symbol effectType =
            type == &MAZDescription::FxType ? item->m_PartRecord.Get<Symbol>("type", Symbol()) : Symbol();
        // An effect that covers the head also puts the default head underneath, unless the player
        // picked a head as well; then that pick stands.
        if (selected.find(&MAZDescription::HeadType) == selected.end() &&
            effectType == MAZDescription::HeadType.GetName()) {
            changes.emplace(&MAZDescription::HeadType, FindItem(MAZDescription::HeadType, Symbol("defaulthead"), Symbol()));
            replacesCostume = replacesCostume || !replacesChoosable(MAZDescription::HeadType);
        }
        changes.emplace(type, item);
        replacesCostume = replacesCostume || !replacesChoosable(*type);
    }

    // Starting from the snapshot, not from the pending record, keeps picks from piling up: once a
    // pick is dropped, the original part is back.
    MAZDescription result = snapshot;
    if (!selected.empty() && replacesCostume && index != MAZDescription::Naked) {
        // Out of a costume: start from the Zeb's own clothes, keeping the
        // costume's accessory and effect where those have none.
        result = GetMAZDescription(MAZDescription::UserSelectableOutfit);
        for (const MAZDescription::PartType* kept : { &MAZDescription::AccessoryType, &MAZDescription::FxType }) {
            // Runs before the picks are applied, so a picked accessory or effect still replaces
            // the one kept here.
            if (int(result.GetPart(*kept)) == 0 && int(snapshot.GetPart(*kept)) != 0)
                result.SetPart(*kept, snapshot);
        }
    }
    for (const auto& [type, item] : changes) {
        // Null when the default head is not in the factory's list; the head then stays as it is.
        if (item)
            result.SetPart(*type, item->m_Name, item->m_Color);
    }

    MAZDescription& pending = Record(MAZDescription::Type(index));
    // Without a real change there is no overlay and no notification, so picking the same item
    // again stays silent.
    if (result == pending)
        return;
    pending = result;
    OverlayValidParts(Record(MAZDescription::UserSelectableOutfit), GetMAZDescription(), kRequireMAZShop);
    // Back at the snapshot nothing is being thrown away, so an earlier yes lapses and the next
    // paid swap asks again.
    if (pending == snapshot)
        m_Confirmed[index] = false;
    if (m_Changed)
        m_Changed(*this);
}

} // namespace qf::app
