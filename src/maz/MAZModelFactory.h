// The appearance model factory of character creation, as far as the game's
// lower subsystems need it: the owner of the "maz_modifications" data set,
// and the parts, colours and outfits of the appearance databases by base
// model, which the editors choose from.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/MAZItemHelpers.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::m3g {
class ObjectCache;
} // namespace qf::m3g

namespace m3g {
class Node;
} // namespace m3g

namespace qf::app {

class AnimData3D;
struct CurrencyValue;

// One selectable combination of a part and one of its colours.
struct MAZItem {
    serialization::Object m_PartRecord;
    // Empty for a part without colours.
    serialization::Object m_ColorRecord;
    Symbol m_Name;
    // Empty for a part without colours.
    Symbol m_Color;
    bool m_UserSelectable = true;
    bool m_RandomPickable = true;
    int m_UnlockLevel = 0;
    // The colour's event when it names one, else the part's.
    Symbol m_UnlockEvent;
    // The part's prices, replaced by the colour's where those are above 0,
    // and by a price modification of the data set. As stored: a negative
    // price reads as 0 only through the cost queries.
    int m_ZebcoinPrice = 0;
    int m_LifestylePointPrice = 0;
    // The part's picture; an item made from a colour always has the
    // colour's, even an empty one.
    CString m_Thumbnail;
};

class MAZModelFactory : public Updatable {
public:
    // The data set whose newer copies this factory takes.
    static const char* const kModificationsName;
    // The appearance databases below "/published/data", in the order they
    // are added at start-up.
    static const char* const kDatabaseNames[];

    MAZModelFactory();
    // A factory whose models come from the application's object cache
    // (which outlives it); null is allowed.
    explicit MAZModelFactory(m3g::ObjectCache* objectCache);
    ~MAZModelFactory();

    m3g::ObjectCache* GetObjectCache() const { return m_ObjectCache; }

    // Loads the database file; a file that does not load is skipped.
    void AddDatabase(const CString& path);
    // Adds every appearance database of "/published/data" that exists.
    void AddDatabases();
    bool HasDatabases() const { return !m_Databases.empty(); }

    // The factory's work of each tick, on the run-loop thread; it starts
    // once the application has published the filled factory.
    void OnUpdate();
    // How many ticks have updated the factory.
    uint64_t GetUpdateCount() const { return m_UpdateCount; }

    // Rebuilds the part and outfit lists from every database added (so a
    // second call leaves one load's worth, with the outfits shuffled again),
    // then reprices the items that the "modifications" of the database at
    // `path` (the newest copy of "maz_modifications") name. A file that
    // does not load reprices nothing. Item and outfit pointers handed out
    // before do not survive it.
    void ApplyDatabaseUpdate(const CString& path) override;

    // Every path ApplyDatabaseUpdate received, oldest first.
    const vnstl::vector<CString>& GetAppliedPaths() const { return m_AppliedPaths; }

    // The items of (base model, part-type name), created empty when missing
    // and `create` is set; else null when there is none.
    vnstl::vector<MAZItem>* GetItemList(const Symbol& baseModel, const Symbol& partTypeName, bool create);
    // The items of a base model's part type (both eyes share "Eye"); null
    // when it has none.
    const vnstl::vector<MAZItem>* GetItems(const Symbol& baseModel, const MAZDescription::PartType& type) const;
    // The first item of that part and colour (an empty colour for a part
    // without colours); null when there is none. Look it up again after
    // an update rather than keeping it.
    const MAZItem* FindItem(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                            const Symbol& color) const;
    // The distinct part ids of the items, in the order first met.
    vnstl::vector<Symbol> GetPartNames(const Symbol& baseModel, const MAZDescription::PartType& type) const;
    // The distinct colour ids of one part, in the order of its "colors".
    vnstl::vector<Symbol> GetPartColors(const Symbol& baseModel, const MAZDescription::PartType& type,
                                        const Symbol& part) const;
    // The distinct values of one symbol field of the part's colour records,
    // in array order (GetPartColors is it with "name").
    vnstl::vector<Symbol> GetPartColorAttribute(const Symbol& baseModel, const MAZDescription::PartType& type,
                                                const Symbol& part, const char* field) const;

    // The part record: in each database in order that declares the part
    // type's struct, the first "parts" element of that struct, base model
    // and name; an empty handle when none.
    serialization::Object FindPart(const Symbol& baseModel, const MAZDescription::PartType& type,
                                   const Symbol& part) const;
    // The first colour record of the part whose "name" is the colour; an
    // empty handle when none.
    static serialization::Object FindPartColor(const serialization::Object& part, const Symbol& color);
    // A string field of the part record ("texture", "torso_texture" ...);
    // empty when the part is not found.
    CString GetPartTypeTexture(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                               const char* field) const;

    // What the item of that part and colour costs, each price raised to 0
    // when negative; free when no item matches.
    CurrencyValue GetPartBuyCost(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                                 const Symbol& color) const;
    // The Zebcoins and lifestyle points of GetPartBuyCost summed.
    int GetPartBuyCostValue(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                            const Symbol& color) const;

    // Appends every non-empty "unlock_event" of the databases' part records,
    // in order, then those of every outfit; repeats are kept.
    void GetAllUnlockEvents(vnstl::vector<Symbol>& out) const;

    // Person models are made by the model layer above this one: the
    // application (or a test) installs these functions at start-up.
    // CreateModel's node is new, with a count of 0, for the caller to hold.
    using CreateModelFunction = std::function<::m3g::Node*(const MAZDescription&, bool keepCameraAligned)>;
    using ModifyModelFunction = std::function<void(::m3g::Node*, const MAZDescription&, bool)>;
    using AnimDataFunction = std::function<std::shared_ptr<AnimData3D>(const MAZDescription&)>;
    void SetModelFunctions(CreateModelFunction create, ModifyModelFunction modify, AnimDataFunction animData);
    // A new person node (camera-aligned nodes removed unless kept); null
    // without an installed function or for an unknown base model.
    ::m3g::Node* CreateModel(const MAZDescription& description, bool keepCameraAligned) const;
    // Changes a person node in place; nothing without an installed function.
    void ModifyModel(::m3g::Node* node, const MAZDescription& description, bool flag) const;
    // The shared animation data of the description's base model; empty
    // without an installed function.
    std::shared_ptr<AnimData3D> GetAnimData3D(const MAZDescription& description) const;

    // ---- the model side: texture releases and the models' lock ----
    // The model layer's share of the factory beside the model functions:
    // what OnUpdate runs each tick (due texture releases), the three ways of
    // queuing releases, and the lock that the model side builds models
    // under, which ApplyDatabaseUpdate holds while the lists change (taking
    // it also forgets the loaded mesh groups and base models).
    struct ModelHooks {
        std::function<void()> m_OnUpdate;
        std::function<void(const Symbol&, const MAZDescription::PartType&, const Symbol&, const Symbol&)> m_UncachePart;
        std::function<void(const MAZDescription&, const MAZDescription&)> m_UncacheChange;
        std::function<void(const MAZDescription&)> m_UncacheRecord;
        std::function<std::unique_lock<std::mutex>()> m_LockModels;
    };
    void SetModelHooks(ModelHooks hooks) { m_ModelHooks = std::move(hooks); }
    // Queue the release of the textures that a part and colour of the base
    // model use; those of the old record that the new one no longer uses;
    // those of every part of the record. Nothing without installed hooks.
    void UncacheTextures(const Symbol& baseModel, const MAZDescription::PartType& type, const Symbol& part,
                         const Symbol& color) const;
    void UncacheTextures(const MAZDescription& oldRecord, const MAZDescription& newRecord) const;
    void UncacheTextures(const MAZDescription& record) const;
    // ---- end model side ----

    // ---- life: the person models read the mesh groups of the databases ----
    // Every database added, in the order added.
    const vnstl::vector<std::shared_ptr<serialization::Database>>& GetDatabases() const { return m_Databases; }

    // The base model's outfits, created empty when missing and `create` is
    // set; else null when it has none.
    vnstl::vector<MAZDescription>* GetOutfitList(const Symbol& baseModel, bool create);
    // The base model's outfits in list order (shuffled at load; the list
    // index keeps the data order); null when it has none.
    const vnstl::vector<MAZDescription>* GetOutfits(const Symbol& baseModel) const;
    // Appends, in list order, the base model's user-selectable outfits of
    // that kind sold by the shop (its shop id or additional shop id) whose
    // unlock event is empty or set.
    void GetOutfits(const Symbol& baseModel, vnstl::vector<MAZDescription>& out, const Symbol& shopId,
                    MAZDescription::Type kind, const MAZItemHelpers::TriggerQuery& isTriggered) const;
    // A copy of the base model's first outfit of that id; a default record
    // when there is none.
    MAZDescription GetOutfit(const Symbol& baseModel, const Symbol& outfitId) const;

    // ---- careers: what a level's unlock event gives to dress in ----
    // One thumbnail path and its text id.
    using Thumbnail = std::pair<CString, Symbol>;
    // Appends, for every part record of the databases whose "unlock_event"
    // is the event, one pair per colour (its "thumbnail" and "description"),
    // then for every outfit of that event one pair of its thumbnail path and
    // the empty id; nothing for the empty event. Data order throughout.
    void GetThumbnailsByUnlockEvent(const Symbol& event, vnstl::vector<Thumbnail>& out) const;
    // ---- end careers ----

    // The pictures and text ids of the colours that become available at
    // the level, in database, part and colour order. A colour becomes
    // available at the later of its part's "unlock_level" and its own (a
    // negative colour level follows the part's), since it can be worn only
    // once both are reached.
    vnstl::vector<Thumbnail> GetAllThumbnailsUnlockedAtLevel(int level) const;
    // The picture of an outfit in the level and event lists:
    // "images_maz_adult_{sex}/maz_{sex}_outfits_{list index}.tif".
    static CString GetOutfitThumbnail(const MAZDescription& outfit);

private:
    uint64_t m_UpdateCount = 0;
    struct ItemKey {
        Symbol m_BaseModel;
        Symbol m_PartType;
        bool operator==(const ItemKey& other) const = default;
    };
    struct ItemKeyHash {
        size_t operator()(const ItemKey& key) const;
    };

    void LoadDatabase(serialization::Database& database);
    void AddMAZItems(serialization::Database& database);
    void AddOutfits(serialization::Database& database);
    void ApplyModifications(const CString& path);

    m3g::ObjectCache* m_ObjectCache = nullptr;
    CreateModelFunction m_CreateModel;
    ModifyModelFunction m_ModifyModel;
    AnimDataFunction m_GetAnimData;
    ModelHooks m_ModelHooks;
    vnstl::vector<CString> m_AppliedPaths;
    vnstl::vector<std::shared_ptr<serialization::Database>> m_Databases;
    std::unordered_map<ItemKey, vnstl::vector<MAZItem>, ItemKeyHash> m_Items;
    std::unordered_map<Symbol, vnstl::vector<MAZDescription>> m_Outfits;
};

} // namespace qf::app
