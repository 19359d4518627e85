// The house templates: complete, furnished house records from which the game
// makes a house on a lot, with the rules that unlock each one. Held in the
// "houses" data set, which a content update may replace while the game runs.
#pragma once

#include "definitions/BuildableLotData.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Array;
class Database;
} // namespace qf::serialization

namespace qf::app {

class HouseTemplateData final : public Updatable {
public:
    // The data set the templates come from.
    static const char* const kDataSetName;
    // Where SaveHouseTemplates writes.
    static const char* const kSavePath;
    // A lot side when a template does not give its own.
    static constexpr int32_t kDefaultLotSide = 18;

    // The game's house templates; null until the game's data loading (or a
    // test) installs an instance.
    static HouseTemplateData* m_Instance;
    static HouseTemplateData* GetInstance() { return m_Instance; }

    // Loads `path` as the template database; a file that does not load leaves
    // the current one in place.
    void ApplyDatabaseUpdate(const CString& path) override;
    // The template database; null until a load succeeded.
    const std::shared_ptr<serialization::Database>& GetDatabase() const { return m_Database; }

    // The template's "houseid", or the empty symbol outside the templates.
    Symbol GetHouseIDFromIndex(int index) const;
    // The index of the first template with the id, or -1.
    int GetHouseIndexByID(Symbol id) const;
    bool HasHouseWithID(Symbol id) const { return GetHouseIndexByID(id) != -1; }
    // The index of the first template whose "town_object_type" is `type` (a
    // template without one has the empty symbol), or -1.
    int GetHouseIndexByTownObjectType(Symbol type) const;
    bool HasHouseWithTownObjectType(Symbol type) const { return GetHouseIndexByTownObjectType(type) != -1; }
    // The first template with the id, or an invalid object.
    serialization::Object GetHouseObjectByID(Symbol id) const;
    // The first matching template's "description", or the empty symbol.
    Symbol GetHouseTemplateDescription(Symbol id) const;
    // The first matching template's "thumbnail", or the empty string.
    CString GetHouseTemplateThumbnail(Symbol id) const;
    // The "unlock_event" of the first unlock rule of the id, or the empty symbol.
    Symbol GetHouseTemplateUnlockEvent(Symbol id) const;
    // Whether the template may be built. The first rule of the id that the
    // player's house count satisfies decides; without one it is unlocked.
    // The rule's unlock event is asked without being consumed, so the answer
    // is the same however often it is asked.
    bool HouseTemplateIsUnlocked(Symbol id) const;
    // Appends (never clears) the ids of the templates of that lot size,
    // community lots only when asked for.
    void GetHouseTemplateIDs(vnstl::vector<Symbol>& ids, bool includeCommunityLots, int32_t lotWidth,
                             int32_t lotHeight) const;
    // The town value from the house costs: 0 without a map; -1 when no
    // template of the id has a cost in it (a null cost counts as none), and
    // when the price needs the "HOUSE_04" cost and the map has none.
    int32_t GetHouseTownValueByID(Symbol id, const BuildableLotData::HouseCostMap* costs) const;
    // A fresh copy of the template in the current save game's database, or
    // an invalid object (index outside the templates, no save game).
    serialization::Object CloneHouseObjectByIndex(int index) const;

    // Developer tools only. Replaces the template of the id by a copy of
    // `object` (of any database); nothing for an unknown id.
    void ReplaceHouseTemplate(Symbol id, const serialization::Object& object);
    // Appends a copy of the empty-lot template under `id`; nothing without one.
    void AddEmptyHouseTemplate(Symbol id);
    // Normalises the placed objects of every template ("sid" 0, "state"
    // holding only a non-zero "floor") and writes the database to kSavePath
    // through the virtual file system. False when there is no database or
    // the file could not be written whole.
    bool SaveHouseTemplates();

private:
    serialization::Array GetHouses() const;
    serialization::Array GetRules() const;
    // The index of the first template whose symbol `field` is `value`, or -1.
    int FindHouseIndex(const char* field, Symbol value) const;

    std::shared_ptr<serialization::Database> m_Database;
};

} // namespace qf::app
