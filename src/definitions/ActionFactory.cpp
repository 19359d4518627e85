// Reading the actions data set: inheritance from super actions in file order,
// flags translated by name, phase overrides on copies, and validation.
#include "definitions/ActionFactory.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

namespace qf::app {

const char* const ActionFactory::kDataSetName = "actions";
ActionFactory* ActionFactory::m_Instance = nullptr;

namespace {

// These names tie the program's bits to the enum stored in each database, so the numbers in the
// data need not equal the ones in Action. A renamed row no longer matches its name in the data.
constexpr serialization::EnumLayout::Name kActionFactoryActionFlags[] = {
    {"Zeb", Action::Zeb},
    {"Idle", Action::Idle},
    {"HiddenAction", Action::HiddenAction},
    {"Solo", Action::Solo},
    {"On", Action::On},
    {"Off", Action::Off},
    {"Active", Action::Active},
    {"NotBroken", Action::NotBroken},
    {"CarrySafe", Action::CarrySafe},
    {"NotInfant", Action::NotInfant},
    {"DisabledInBuildMode", Action::DisabledInBuildMode},
    {"Bathers", Action::Bathers},
    {"Censor", Action::Censor},
    {"ChangesScene", Action::ChangesScene},
    {"Visitor", Action::Visitor},
    {"AtHome", Action::AtHome},
    {"NoQueue", Action::NoQueue},
    {"NoResponse", Action::NoResponse},
    {"Inappropriate", Action::Inappropriate},
    {"SupportAction", Action::SupportAction},
    {"ActionEventOnce", Action::ActionEventOnce},
    {"Pool", Action::Pool},
    {"Extrinsic", Action::Extrinsic},
    {"Deactivated", Action::Deactivated},
    {"MaleOnly", Action::MaleOnly},
    {"FemaleOnly", Action::FemaleOnly},
    {"Emergency", Action::Emergency},
    {"SoftInterupt", Action::SoftInterupt},
    {"ShellAction", Action::ShellAction},
    {"Uncancellable", Action::Uncancellable},
};

// PoolCleaner and PeeCleaner map to the same bit, so once read the two can't be told apart.
constexpr serialization::EnumLayout::Name kActionFactoryActorFlags[] = {
    {"Infant", Action::ActorInfant},
    {"Toddler", Action::ActorToddler},
    {"Tween", Action::ActorTween},
    {"Adult", Action::ActorAdult},
    {"AdultMale", Action::ActorAdultMale},
    {"AdultFemale", Action::ActorAdultFemale},
    {"Dog", Action::ActorDog},
    {"Cat", Action::ActorCat},
    {"TweenMale", Action::ActorTweenMale},
    {"TweenFemale", Action::ActorTweenFemale},
    {"PoolCleaner", Action::ActorPoolCleaner},
    {"PeeCleaner", Action::ActorPeeCleaner},
};

constexpr serialization::EnumLayout::Name kActionFactoryWalkSpeedFlags[] = {
    {"Random", Action::WalkSpeedRandom}, {"Walk", Action::WalkSpeedWalk}, {"Jog", Action::WalkSpeedJog},
    {"Trot", Action::WalkSpeedTrot},     {"Run", Action::WalkSpeedRun},
};

constexpr serialization::EnumLayout::Name kActionFactoryAnimVariationFlags[] = {
    {"Infant", Phase::Infant},
    {"InfantMale", Phase::InfantMale},
    {"InfantFemale", Phase::InfantFemale},
    {"Toddler", Phase::Toddler},
    {"ToddlerMale", Phase::ToddlerMale},
    {"ToddlerFemale", Phase::ToddlerFemale},
    {"Tween", Phase::Tween},
    {"TweenMale", Phase::TweenMale},
    {"TweenFemale", Phase::TweenFemale},
    {"Adult", Phase::Adult},
    {"AdultMale", Phase::AdultMale},
    {"AdultFemale", Phase::AdultFemale},
};

// A value read from the entry, or the super action's when the entry leaves
// it at its empty value.
template <class T>
void ActionFactoryInherit(T& field, const Action* super, T Action::*member)
{
    // An empty value (0, false or an empty symbol) can't be told from a missing one, so an entry
    // can't reset what it inherits: with a super cost of 5, an entry that stores 0 ends up with 5.
    if (super && field == T())
        field = super->*member;
}

} // namespace

// The four translations for one database. They are built anew in each ApplyDatabase call, because
// the enums come from the database being read.
struct ActionFactory::Bindings {
    serialization::BoundEnumLayout m_ActionFlags;
    serialization::BoundEnumLayout m_ActorFlags;
    serialization::BoundEnumLayout m_WalkSpeed;
    serialization::BoundEnumLayout m_AnimVariations;
};

// The layouts hold only the program's side of the flags, so they are filled once here and bound
// again for every database.
ActionFactory::ActionFactory()
{
    m_ActionFlagLayout.AddBits(kActionFactoryActionFlags);
    m_ActorFlagLayout.AddBits(kActionFactoryActorFlags);
    m_WalkSpeedLayout.AddBits(kActionFactoryWalkSpeedFlags);
    m_AnimVariationLayout.AddBits(kActionFactoryAnimVariationFlags);
}

ActionFactory::~ActionFactory()
{
    // Only the registered factory clears the pointer; destroying another one leaves the registered
    // instance reachable.
    if (m_Instance == this)
        m_Instance = nullptr;
    // Actions hold handles into the databases: they go first.
    m_Actions.clear();
}

void ActionFactory::ApplyDatabaseUpdate(const CString& path)
{
    ApplyDatabase(std::make_shared<serialization::Database>(path));
}

bool ActionFactory::ApplyDatabase(std::shared_ptr<serialization::Database> database)
{
    // A database that can't be used is turned down before anything changes, so the actions read
    // earlier stay as they were.
    if (!database || !database->IsValid())
        return false;
    // The database is kept because actions hold handles into it. It is added before the entries
    // are read, since ClonePhaseExtraObject clones into the last one in the list.
    m_Databases.push_back(database);
    const Bindings bindings{
        serialization::BoundEnumLayout(m_ActionFlagLayout, database->GetEnum("ActionFlag")),
        serialization::BoundEnumLayout(m_ActorFlagLayout, database->GetEnum("ActorFlag")),
        serialization::BoundEnumLayout(m_WalkSpeedLayout, database->GetEnum("WalkSpeedFlags")),
        serialization::BoundEnumLayout(m_AnimVariationLayout, database->GetEnum("AnimVariationFlag")),
    };
    const serialization::Array entries = database->GetRoot().GetArray("actions");
    const int count = entries.Size();
    // File order matters: an entry inherits only from a super action already in the table, so one
    // placed ahead of its super in a first database inherits nothing.
    for (int index = 0; index < count; ++index)
        AddAction(entries.GetObject(index), bindings);
    for (const auto& [id, action] : m_Actions)
        ValidateAction(*action);
    return true;
}

// Reads one entry into the table, creating the action or refilling the existing one. Each field is
// set again from the entry or the super action, so nothing of an earlier reading should remain; a
// new field needs the same treatment.
void ActionFactory::AddAction(const serialization::Object& entry, const Bindings& bindings)
{
    const Symbol id = entry.Get<Symbol>("actionid", Symbol());
    if (id == Symbol())
        return;
    std::unique_ptr<Action>& slot = m_Actions[id];
    // An action already in the table is refilled in place instead of replaced, so super pointers
    // held by other actions and pointers given out by GetAction stay valid over a reload.
    if (!slot)
        slot = std::make_unique<Action>(*this);
    Action& action = *slot;
    // Phases are appended further down, so without this an action with 3 phases would have 6 after
    // being read again.
    action.m_Phases.clear();
    action.m_ID = id;
    action.m_SuperAction = nullptr;

    action.m_SuperType = entry.Get<Symbol>("superType", Symbol());
    // This finds whatever the table holds at this moment: a super read earlier in this file or one
    // from a previous database. As the slot is already filled, it can also find the action itself.
    const Action* super = action.m_SuperType != Symbol() ? GetAction(action.m_SuperType) : nullptr;
    // An action naming itself takes nothing from its own previous reading.
    if (super == &action)
        super = nullptr;
    action.m_SuperAction = super;

    const auto readSymbol = [&](const char* key, Symbol Action::*member) {
        action.*member = entry.Get<Symbol>(key, Symbol());
        ActionFactoryInherit(action.*member, super, member);
    };
    const auto readBits = [&](const char* key, const serialization::BoundEnumLayout& binding,
                              uint32_t Action::*member) {
        // The stored number is translated to the program's bits before the inheritance test, so a
        // value that translates to no bits also takes the super action's flags.
        action.*member = uint32_t(binding.DeserializeBitField(entry.Get<int32_t>(key, 0)));
        ActionFactoryInherit(action.*member, super, member);
    };
    readSymbol("group", &Action::m_Group);
    action.m_ForceGroup = entry.Get<bool>("forceGroup", false);
    ActionFactoryInherit(action.m_ForceGroup, super, &Action::m_ForceGroup);
    readSymbol("arg", &Action::m_Arg);
    readSymbol("description", &Action::m_Description);
    readSymbol("inv_description", &Action::m_InvDescription);
    readSymbol("fmt_description", &Action::m_FmtDescription);
    readSymbol("age", &Action::m_Age);
    readSymbol("learning", &Action::m_Learning);
    readBits("flags", bindings.m_ActionFlags, &Action::m_Flags);
    readBits("actor", bindings.m_ActorFlags, &Action::m_Actor);
    readBits("walk_speed_flags", bindings.m_WalkSpeed, &Action::m_WalkSpeed);
    readSymbol("persona_required", &Action::m_PersonaRequired);

    const serialization::Array phases = entry.GetArray("phases");
    const int phaseCount = phases.Size();
    // Phases listed in the entry replace the super action's list as a whole, and loop_times is
    // then not looked at.
    for (int index = 0; index < phaseCount; ++index)
        action.m_Phases.push_back(Phase::Read(phases.GetObject(index), bindings.m_AnimVariations));
    if (phaseCount == 0) {
        // Copies of the super action's phases; overrides go to clones only,
        // so the super action keeps its own.
        if (super)
            action.m_Phases = super->m_Phases;
        // With neither own phases nor a super action the list is empty, and the overrides find
        // nothing to change.
        ApplyPhaseOverrides(action.m_Phases, entry.GetArray("loop_times"));
    }

    // Here the presence of the field decides, not its value, so an entry can drop the inherited
    // effects by giving an empty list.
    if (entry.HasField("relationship_effects") || !super)
        action.m_RelationshipEffects = entry.GetArray("relationship_effects");
    else
        action.m_RelationshipEffects = super->m_RelationshipEffects;
    readSymbol("icongroupid", &Action::m_IconGroup);
    readSymbol("queue_icon", &Action::m_QueueIcon);
    readSymbol("eventTrigger", &Action::m_EventTrigger);
    // Unlike the cost and the unlock level, this is not inherited: an entry without it keeps 0,
    // and GetXP computes the amount even if the super action has a fixed one.
    action.m_XP = entry.Get<int32_t>("xp", 0);
    action.m_LSPCost = entry.Get<int32_t>("lsp_cost", 0);
    ActionFactoryInherit(action.m_LSPCost, super, &Action::m_LSPCost);
    action.m_UnlockedAtLevel = entry.Get<int32_t>("unlocked_at_level", 0);
    ActionFactoryInherit(action.m_UnlockedAtLevel, super, &Action::m_UnlockedAtLevel);
    action.m_Extra = entry.GetObject("extra");
    // The object is inherited whole and never merged. An entry with its own extra loses the
    // super's keys here, and a reader that wants them goes through FindExtraWithKey.
    if (!action.m_Extra.IsValid() && super)
        action.m_Extra = super->m_Extra;
}

const Action* ActionFactory::GetAction(const Symbol& id) const
{
    const auto found = m_Actions.find(id);
    return found == m_Actions.end() ? nullptr : found->second.get();
}

// The pointers stay owned by the factory and must not outlive it.
vnstl::vector<const Action*> ActionFactory::GetActions() const
{
    vnstl::vector<const Action*> actions;
    actions.reserve(m_Actions.size());
    for (const auto& [id, action] : m_Actions)
        actions.push_back(action.get());
    return actions;
}

bool ActionFactory::ValidateAction(const Action& action) const
{
    if (action.m_ID == action.m_SuperType)
        return false;
    // This catches a super action that is in the table now but was not when the entry was read, so
    // nothing was inherited from it. A super type missing from the table altogether passes.
    if (!action.m_SuperAction && action.m_SuperType != Symbol() && GetAction(action.m_SuperType))
        return false;
    // After a reload super actions may form a loop: the walk is bounded by
    // the number of actions.
    Symbol celebrate;
    const Action* current = &action;
    // The nearest action that has the field decides, as the loop stops there. Without a loop a
    // chain is no longer than the table, so the bound cuts no proper chain short.
    for (size_t steps = 0; current && steps <= m_Actions.size(); ++steps, current = current->m_SuperAction) {
        if (current->m_Extra.IsValid() && current->m_Extra.HasField("celebrate_action")) {
            celebrate = current->m_Extra.Get<Symbol>("celebrate_action", Symbol());
            break;
        }
    }
    // An empty or absent celebrate_action is accepted; a named one must exist in the table.
    return celebrate == Symbol() || GetAction(celebrate) != nullptr;
}

serialization::Object ActionFactory::ClonePhaseExtraObject(const serialization::Object& extra) const
{
    // The result is an invalid object when there is nothing to clone or no database to put the
    // clone in.
    if (m_Databases.empty() || !extra.IsValid() || !extra.GetDatabase())
        return serialization::Object();
    // Clones go into the newest database, whichever one the source object belongs to; the source's
    // own database is passed to BeginClone.
    serialization::Database& database = *m_Databases.back();
    // Each clone is a new object, even of an object cloned before.
    database.BeginClone(*extra.GetDatabase());
    return database.CloneObject(extra);
}

void ActionFactory::ApplyPhaseOverrides(vnstl::vector<Phase>& phases, const serialization::Array& overrides) const
{
    const int count = overrides.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object override = overrides.GetObject(index);
        const Symbol overrideId = override.Get<Symbol>("overrideid", Symbol());
        // An override without an id is skipped; otherwise it would match every phase that has no
        // override id.
        if (overrideId == Symbol())
            continue;
        // The search doesn't stop at the first match, so one override changes all phases that
        // share its id.
        for (Phase& phase : phases) {
            if (phase.GetOverrideID() != overrideId)
                continue;
            // The phase list is a copy, but its phases may still share data with the super
            // action's. The override is therefore written to a clone, which then takes the phase's
            // place in this list.
            Phase clone = phase.Clone(*this);
            clone.ApplyOverrides(override);
            phase = clone;
        }
    }
}

} // namespace qf::app
