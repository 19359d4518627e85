// The game's tutorial help, driven by the help data "/published/data/help.sb":
// the game reports the events it completes, and each event's tutorial entry
// shows or clears guide pointers, arms or disarms other entries, marks
// tutorials done in the save game or highlights a part of the character
// editor. It also queues the tutorial dialogs the data lists.
#pragma once

#include "notifications/IHelpManager.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "symbols/ZebSymbol.h"

#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class BuyCategorySerializationContext;
class ZebObject;

class HelpManager : public IHelpManager {
public:
    static constexpr const char* kHelpDataPath = "/published/data/help.sb";

    // Loads the help data from its published path; without the file (or with
    // one that does not load) the help knows no entries.
    HelpManager();
    // The help of an already loaded database (null: none).
    explicit HelpManager(std::shared_ptr<serialization::Database> database);
    virtual ~HelpManager();
    HelpManager(const HelpManager&) = delete;
    HelpManager& operator=(const HelpManager&) = delete;

    // Runs the first entry of the event, unless it is "Never" or the save
    // game marks the event done; an armed entry runs once.
    void NotifyCompleteEvent(const Symbol& event) override;
    // The same; the Zeb is not consulted.
    void NotifyCompleteEventForZeb(const ZebObject* zeb, const Symbol& event);
    // Arms the event's entry when it is "Never".
    void EnableTutorialEffect(const Symbol& event);
    // Disarms the event's armed entry.
    void ResetTutorialEffect(const Symbol& event);
    // Takes the guides of that id off the help layer's guide widget.
    void RemoveGameGuideEffect(const Symbol& guide) override;
    // Clears the widget, then adds the guides of the event's entry to it
    // whatever the entry's occurrence and the save game's marks.
    virtual void SetupHelpGuide(const Symbol& event, HelpGuideWidget* widget) const;
    // Queues the tutorial dialog of the id (an empty entry when the data has
    // none) through the notification director.
    static void ShowTutorialDialog(const Symbol& dialog);
    // Shows the dialog once per save game: only while a save game exists
    // and does not mark it done, then marks it. Whether it was shown now.
    bool TryShowTutorialDialog(const Symbol& dialog) override;

    // The character editor is above this target: the application installs
    // how its help highlight of an entity is shown or hidden (empty: none).
    using CharacterHighlight = std::function<void(const CString& entity, bool visible)>;
    static void SetCharacterHighlight(CharacterHighlight highlight);

    // The occurrence value of the event's first entry as it stands now, -1
    // without an entry (tests and tools read the arming).
    int GetOccurrence(const Symbol& event) const;
    bool IsLoaded() const { return m_Loaded; }
    int GetTutorialCount() const { return int(m_Entries.size()); }

private:
    struct Entry {
        serialization::Object m_Object;
        Symbol m_Event;
        int m_Occurrence = 0;
    };

    void Load();
    Entry* FindEntry(const Symbol& event);
    const Entry* FindEntry(const Symbol& event) const;
    void RunEffects(const Entry& entry);
    void ApplyGuideEffect(const serialization::Object& effect, HelpGuideWidget& widget) const;
    // The registered help, when it is one of these.
    static HelpManager* GetCurrentHelp();

    std::shared_ptr<serialization::Database> m_Database;
    std::unique_ptr<BuyCategorySerializationContext> m_Categories;
    bool m_Loaded = false;
    serialization::Array m_Tutorials;
    serialization::Array m_Dialogs;
    int m_Never = -1;
    int m_NeverButEnabledByEvent = -1;
    int m_Always = -1;
    // The tutorial entries in data order, and each event's first entry
    // (found once at load, so that an event costs one look-up).
    std::vector<Entry> m_Entries;
    std::unordered_map<int32_t, size_t> m_FirstEntry;
};

} // namespace qf::app
