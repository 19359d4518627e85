// The tutorial help: entries found by their completion event, their effects
// run in data order, and the tutorial dialogs queued once per save game.
#include "notifications/ui/HelpManager.h"

#include "game/IAppEngine.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "savegame/BuyCategory.h"
#include "savegame/SaveGame.h"

#include "qf/LogBuffer.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Struct.h"

#include <cstring>

namespace qf::app {

namespace {

// Turns a completed game event into the effects that the help database lists for it. Load reads
// the entries and maps an event to the index of its first entry. NotifyCompleteEvent then looks
// the entry up, checks its occurrence and the save game's marks, and hands it to RunEffects, which
// picks an action by the name of the effect's structure. Arming and disarming change only the
// occurrence held in memory, while done marks go to the current save game. Dialogs take a separate
// path from the data's dialog list to the registered notification director.
HelpManager::CharacterHighlight& InstalledHighlight()
{
    static HelpManager::CharacterHighlight highlight;
    return highlight;
}

// The effect's kind: the name of its structure, empty for an ad-hoc object.
const char* EffectKind(const serialization::Object& effect)
{
    const serialization::Struct kind = effect.GetStruct();
    const char* name = kind.IsValid() ? kind.GetName() : nullptr;
    // An empty name rather than null, because IsKind passes it to strcmp, which needs a real
    // string.
    return name ? name : "";
}

bool IsKind(const char* kind, const char* name) { return std::strcmp(kind, name) == 0; }

// The guide widget of the game layer's help layer, made when missing; null
// while the game layer has no help layer.
HelpGuideWidget* HelpLayerGuides()
{
    // The widget belongs to the layer, so the raw pointer is for immediate use and must not be
    // kept beyond the layer's life.
    const std::shared_ptr<HelpLayer> layer = GameLayer::GetHelpLayer();
    return layer ? layer->GetOrCreateGuideWidget() : nullptr;
}

} // namespace

HelpManager::HelpManager() : m_Database(std::make_shared<serialization::Database>(CString(kHelpDataPath)))
{
    Load();
    log::info.GetStream() << "help data \"" << kHelpDataPath << "\" " << (m_Loaded ? "loaded" : "missing") << ": "
                          << m_Entries.size() << " tutorials, " << (m_Dialogs.IsValid() ? m_Dialogs.Size() : 0)
                          << " dialogs\n";
}

HelpManager::HelpManager(std::shared_ptr<serialization::Database> database) : m_Database(std::move(database))
{
    Load();
}

HelpManager::~HelpManager() = default;

void HelpManager::Load()
{
    // A help without data behaves as one whose data lists nothing.
    if (!m_Database || !m_Database->IsValid())
        m_Database = std::make_shared<serialization::Database>();
    // Tells apart data with a root object from the empty stand-by database, which lists no
    // entries.
    m_Loaded = m_Database->IsValid() && m_Database->GetRoot().IsValid();
    // Dereferences the database, so it has to follow the replacement of a null one above.
    m_Categories = std::make_unique<BuyCategorySerializationContext>(*m_Database);
    const serialization::Object root = m_Database->GetRoot();
    if (root.IsValid()) {
        m_Tutorials = root.GetArray("tutorials");
        m_Dialogs = root.GetArray("dialogs");
    }
    // The numbers come from the data because their order is not fixed. Without the enumeration the
    // three members stay -1, so an entry with the default occurrence 0 matches neither "Never" nor
    // the armed value and runs at each event.
    const serialization::Enum occurrence = m_Database->GetEnum("TutorialOccurrence");
    if (occurrence.IsValid()) {
        m_Never = occurrence.GetValue("Never");
        m_NeverButEnabledByEvent = occurrence.GetValue("NeverButEnabledByEvent");
        m_Always = occurrence.GetValue("Always");
    }

    const int count = m_Tutorials.IsValid() ? m_Tutorials.Size() : 0;
    m_Entries.reserve(size_t(count));
    for (int index = 0; index < count; ++index) {
        Entry entry;
        entry.m_Object = m_Tutorials.GetObject(index);
        if (entry.m_Object.IsValid()) {
            entry.m_Event = entry.m_Object.Get<Symbol>("triggerEvent", Symbol());
            entry.m_Occurrence = entry.m_Object.Get<int32_t>("occurrence", 0);
        }
        // Invalid objects are stored too, which keeps positions here equal to those in the data
        // array. The map below holds such positions, and emplace leaves an existing key alone, so
        // a later entry of the same event cannot replace the first.
        m_Entries.push_back(entry);
        // Only the first entry of an event is ever used; an entry without
        // an event never runs.
        if (entry.m_Event != Symbol())
            m_FirstEntry.emplace(int32_t(entry.m_Event), m_Entries.size() - 1);
    }
}

HelpManager::Entry* HelpManager::FindEntry(const Symbol& event)
{
    return const_cast<Entry*>(static_cast<const HelpManager*>(this)->FindEntry(event));
}

const HelpManager::Entry* HelpManager::FindEntry(const Symbol& event) const
{
    if (event == Symbol())
        return nullptr;
    const auto found = m_FirstEntry.find(int32_t(event));
    // The pointer stays good because the vector grows only in Load, which the constructors call.
    return found != m_FirstEntry.end() ? &m_Entries[found->second] : nullptr;
}

int HelpManager::GetOccurrence(const Symbol& event) const
{
    const Entry* entry = FindEntry(event);
    return entry ? entry->m_Occurrence : -1;
}

void HelpManager::NotifyCompleteEvent(const Symbol& event) { NotifyCompleteEventForZeb(nullptr, event); }

void HelpManager::NotifyCompleteEventForZeb(const ZebObject* zeb, const Symbol& event)
{
    (void)zeb;
    Entry* entry = FindEntry(event);
    if (!entry || entry->m_Occurrence == m_Never)
        return;
    // Disarmed before the effects run, so an effect that arms this same event again is not
    // overwritten afterwards. It also precedes the save check, so a tutorial marked done uses up
    // its arming as well. In the test data EV_ARMED goes from 2 to 1 here.
    if (entry->m_Occurrence == m_NeverButEnabledByEvent)
        entry->m_Occurrence = m_Never;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save game there are no marks to consult and the entry runs.
    if (save && save->IsTutorialDisabled(event))
        return;
    log::info.GetStream() << "tutorial entry of \"" << event.c_str() << "\" run\n";
    RunEffects(*entry);
}

void HelpManager::RunEffects(const Entry& entry)
{
    const serialization::Array effects = entry.m_Object.GetArray("effects");
    const int count = effects.IsValid() ? effects.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object effect = effects.GetObject(index);
        if (!effect.IsValid())
            continue;
        const char* kind = EffectKind(effect);
        if (IsKind(kind, "GameGuideEffect")) {
            // Without a help layer only this effect is skipped; the loop goes on with the rest.
            if (HelpGuideWidget* guides = HelpLayerGuides())
                ApplyGuideEffect(effect, *guides);
        } else if (IsKind(kind, "EnableTutorialEffect")) {
            EnableTutorialEffect(effect.Get<Symbol>("triggerEventID", Symbol()));
        } else if (IsKind(kind, "ResetTutorialEffect")) {
            ResetTutorialEffect(effect.Get<Symbol>("triggerEventID", Symbol()));
        } else if (IsKind(kind, "DisableTutorialEffect")) {
            if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
                save->DisableTutorial(effect.Get<Symbol>("triggerEventID", Symbol()));
            // The save is requested even when there was no save game to mark.
            if (IAppEngine* engine = IAppEngine::GetCanvas())
                engine->SaveWhenSafe();
        } else if (IsKind(kind, "MAZHighlightEnableEffect")) {
            // Calling an empty std::function throws, so the effect does nothing until a highlight
            // is installed.
            if (const CharacterHighlight& highlight = InstalledHighlight())
                highlight(effect.Get<CString>("entityid", CString()), effect.Get<bool>("enable", false));
        }
        // Effects of other kinds are ignored: newer data may hold them.
    }
}

void HelpManager::ApplyGuideEffect(const serialization::Object& effect, HelpGuideWidget& widget) const
{
    const Symbol guide = effect.Get<Symbol>("guideID", Symbol());
    // An effect without a guide id means "clear". The test's sequence G_FIRST, empty id, G_LAST
    // therefore leaves only G_LAST.
    if (guide == Symbol()) {
        widget.ClearGuides();
        return;
    }
    // Two integers together make one category, decoded through the data's own names: argCat 2 with
    // argCat_ext 1 gives Kitchen and Inventory combined in the test.
    const BuyCategory category =
        m_Categories->Deserialize(effect.Get<int32_t>("argCat", 0), effect.Get<int32_t>("argCat_ext", 0));
    widget.AddGuide(guide, effect.Get<Symbol>("arg1", Symbol()), category);
}

void HelpManager::EnableTutorialEffect(const Symbol& event)
{
    Entry* entry = FindEntry(event);
    // Only "Never" is armed. An "Always" entry must keep its value, or it would stop after its
    // next run.
    if (entry && entry->m_Occurrence == m_Never)
        entry->m_Occurrence = m_NeverButEnabledByEvent;
}

void HelpManager::ResetTutorialEffect(const Symbol& event)
{
    Entry* entry = FindEntry(event);
    if (entry && entry->m_Occurrence == m_NeverButEnabledByEvent)
        entry->m_Occurrence = m_Never;
}

void HelpManager::RemoveGameGuideEffect(const Symbol& guide)
{
    if (!GameLayer::GetHelpLayer())
        return;
    if (HelpGuideWidget* guides = HelpLayerGuides())
        guides->RemoveGuide(guide);
}

void HelpManager::SetupHelpGuide(const Symbol& event, HelpGuideWidget* widget) const
{
    if (!widget)
        return;
    // Cleared before the look-up, so an event without an entry leaves the widget empty instead of
    // showing old guides.
    widget->ClearGuides();
    const Entry* entry = FindEntry(event);
    if (!entry)
        return;
    const serialization::Array effects = entry->m_Object.GetArray("effects");
    const int count = effects.IsValid() ? effects.Size() : 0;
    for (int index = 0; index < count; ++index) {
        const serialization::Object effect = effects.GetObject(index);
        if (effect.IsValid() && IsKind(EffectKind(effect), "GameGuideEffect"))
            ApplyGuideEffect(effect, *widget);
    }
}

// Null both when no help is registered and when the registered one is of another class.
HelpManager* HelpManager::GetCurrentHelp() { return dynamic_cast<HelpManager*>(IHelpManager::GetCurrent()); }

void HelpManager::ShowTutorialDialog(const Symbol& dialog)
{
    serialization::Object entry;
    if (const HelpManager* help = GetCurrentHelp(); help && help->m_Dialogs.IsValid()) {
        for (int index = 0; index < help->m_Dialogs.Size(); ++index) {
            const serialization::Object candidate = help->m_Dialogs.GetObject(index);
            if (candidate.IsValid() && candidate.Get<Symbol>("dialogID", Symbol()) == dialog) {
                entry = candidate;
                // The first match wins, as with tutorial entries; a later dialog with the same id
                // is ignored.
                break;
            }
        }
    }
    if (auto* director = dynamic_cast<NotificationDirector*>(INotificationDirector::GetCurrent()))
        director->AddTutorialDialog(entry);
}

bool HelpManager::TryShowTutorialDialog(const Symbol& dialog)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Unlike a tutorial entry, a dialog needs a save game, since otherwise nothing could record
    // that it was shown.
    if (!save || save->IsTutorialDisabled(dialog))
        return false;
    ShowTutorialDialog(dialog);
    // Dialogs and tutorial events are marked through the same calls, so an id used for both would
    // share one mark.
    save->DisableTutorial(dialog);
    return true;
}

// The function is shared by the whole program and outlives any one manager. A callback that
// captures an object must be replaced, for instance by nullptr, before that object goes away.
void HelpManager::SetCharacterHighlight(CharacterHighlight highlight) { InstalledHighlight() = std::move(highlight); }

} // namespace qf::app
