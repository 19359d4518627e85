// What the appearance editors' tests share: the tiny appearance set copied
// below a "/published" of the test's own (with room for extra parts), the
// factory over it, a Zeb's four stored appearances, and message boxes that
// keep the questions asked so a test can answer them.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"
#include "maz/PersistentZebAppearance.h"
#include "notifications/IMessageBoxes.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qf::app::test {

// A Zeb's four stored appearances.
class StoredAppearance final : public PersistentZebAppearance {
public:
    MAZDescription GetMAZDescription(MAZDescription::Type type) const override
    {
        // A type that was not stored yet answers a default-constructed record, so a test can seed
        // just the kinds it needs.
        const auto found = m_Records.find(type);
        return found != m_Records.end() ? found->second : MAZDescription();
    }
    void SetMAZDescription(const MAZDescription& description, MAZDescription::Type type) override
    {
        // Replaces an earlier record of the type; m_Records is public, so a test can read what was
        // written back.
        m_Records[type] = description;
    }
    std::map<MAZDescription::Type, MAZDescription> m_Records;
};

// The questions asked, each with its answers; other boxes are not expected.
class QuestionBoxes final : public IMessageBoxes {
public:
    // One ShowYesNo call as it came in. The handlers are kept unrun, and either may be null when
    // the caller has nothing to do for that answer.
    struct Question {
        Symbol m_Title;
        Symbol m_Body;
        Handler m_Yes;
        Handler m_No;
        Symbol m_YesSound;
        Symbol m_NoSound;
    };

    // Code under test reaches the boxes through IMessageBoxes::GetCurrent, so an instance has to
    // exist before the call that asks. The destructor takes the registration back, which limits it
    // to the enclosing block.
    QuestionBoxes() { Register(this); }
    ~QuestionBoxes() { Deregister(this); }
    // Registration is by address: a copy would deregister itself without having registered.
    QuestionBoxes(const QuestionBoxes&) = delete;
    QuestionBoxes& operator=(const QuestionBoxes&) = delete;

    void ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no, const Symbol& yesSound,
                   const Symbol& noSound) override
    {
        // The handlers are moved in and wait for AnswerLast, so a test can look at the state
        // between question and answer.
        m_Questions.push_back({ title, body, std::move(yes), std::move(no), yesSound, noSound });
    }
    // ADD_FAILURE marks the test as failed and lets it run on, so an unexpected box does not hide
    // the later checks. The overrides below do the same and drop their handlers unrun.
    void ShowMessage(const Symbol&, const Symbol&, const Symbol&) override { ADD_FAILURE() << "message"; }
    void ShowMessageText(const Symbol&, const String&, const Symbol&) override { ADD_FAILURE() << "message"; }
    void ShowMessageAtPriority(const Symbol&, const Symbol&, const Symbol&, int32_t) override
    {
        ADD_FAILURE() << "message";
    }
    void ShowOKBuy(const Symbol&, const String&, int, Handler, const Symbol&, const Symbol&) override
    {
        ADD_FAILURE() << "ok-buy";
    }
    void ShowBuyFail(const CString&, const Symbol&, const Symbol&, std::function<void()>, const Symbol&,
                     const Symbol&) override
    {
        ADD_FAILURE() << "buy-fail";
    }
    void ShowConfirmation(const Symbol&, const String&, Handler, const Symbol&, const Symbol&) override
    {
        ADD_FAILURE() << "confirmation";
    }
    void ShowAddHouseError(int32_t, Handler) override { ADD_FAILURE() << "add-house"; }

    // Answers the last question as the player would.
    void AnswerLast(bool yes)
    {
        // A fatal assertion in a helper returns from the helper alone; the calling test carries
        // on, marked as failed.
        ASSERT_FALSE(m_Questions.empty());
        // The question stays in the list, so a test can answer the same one twice, first yes and
        // then no.
        const Handler& answer = yes ? m_Questions.back().m_Yes : m_Questions.back().m_No;
        // A null handler is a valid answer that does nothing. Other handlers get a null button and
        // 0, so they must not rely on the button.
        if (answer)
            answer(nullptr, 0);
    }

    std::vector<Question> m_Questions;
};

// An extra part for a test's own database.
struct ExtraPart {
    // The text members are plain pointers, not copies; string literals, as the tests pass, live
    // long enough.
    const char* m_Type;
    const char* m_Name;
    // May be empty, as for a "none" part; ShipParts then writes no colour array.
    std::vector<const char*> m_Colors;
    int m_ZebcoinPrice = 0;
    int m_LifestylePointPrice = 0;
    bool m_UserSelectable = true;
    const char* m_ShopId = "SHOP_MAZ";
    // An effect's covered part type; empty for none.
    const char* m_EffectType = "";
};

// The tiny appearance set below a "/published" of the test's own; the
// factory over it once Load runs.
class TinyMAZSet : public testing::Test {
public:
    void SetUp() override
    {
        // Working on a fresh copy keeps the files a test ships in its own directory, away from the
        // source set and from other tests.
        m_Root = zt::MakeTempDir("tinymaz");
        std::filesystem::copy(ZT_TINY_MAZ_DIR, m_Root, std::filesystem::copy_options::recursive);
        // The VFS is one shared instance: mounts left by earlier code are dropped first, so
        // "/published" resolves to this copy alone.
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/published");
    }
    void TearDown() override { VFS::GetVFS()->Clear(); }

    // Writes "/published/data/<name>.sb" with parts of the base model.
    void ShipParts(const char* name, const char* baseModel, std::initializer_list<ExtraPart> parts) const
    {
        serialization::Database database;
        // One definition per part type, with the type's name as the struct's name: two Torso parts
        // share one definition, while an Fx part gets its own.
        std::map<std::string, serialization::Struct> structs;
        serialization::Array partArray =
            database.GetRoot().GetOrCreateArray("parts", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        for (const ExtraPart& shipped : parts) {
            serialization::Struct& definition = structs[shipped.m_Type];
            // The map lookup has just added an invalid Struct if the type is new. Its fields are
            // added before the first object is created from it, and later parts of the type reuse
            // them.
            if (!definition.IsValid()) {
                definition = database.CreateStruct(shipped.m_Type);
                for (const char* field : { "basemodel", "name", "shop_id", "type" })
                    definition.AddField(field, serialization::FieldType(serialization::TYPE_SYMBOL, 0));
                definition.AddField("user_selectable", serialization::FieldType(serialization::TYPE_BOOL, 0));
                for (const char* field : { "buy_price_zebcoins", "buy_price_lsp" })
                    definition.AddField(field, serialization::FieldType(serialization::TYPE_INT32, 0));
                definition.AddField("colors", serialization::FieldType(serialization::TYPE_OBJECT, 0));
            }
            serialization::Object part = database.CreateObject(definition);
            part.Set("basemodel", Symbol(baseModel));
            part.Set("name", Symbol(shipped.m_Name));
            part.Set("shop_id", Symbol(shipped.m_ShopId));
            // Holds the part type an effect covers, not the part's own type, which the struct's
            // name carries. ClearHeadFxIfNeeded reads this field.
            part.Set("type", Symbol(shipped.m_EffectType));
            part.Set("user_selectable", shipped.m_UserSelectable);
            part.Set("buy_price_zebcoins", int32_t(shipped.m_ZebcoinPrice));
            part.Set("buy_price_lsp", int32_t(shipped.m_LifestylePointPrice));
            if (!shipped.m_Colors.empty()) {
                serialization::Array colors = part.GetOrCreateArray(
                    "colors", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(shipped.m_Colors.size()));
                int index = 0;
                for (const char* color : shipped.m_Colors)
                    colors.GetOrCreateObject(index++).Set("name", Symbol(color));
            }
            // Grows by one and fills the new last slot: from size 0 the array becomes 1 long and
            // the part goes to index 0.
            partArray.Resize(partArray.Size() + 1);
            partArray.Set(partArray.Size() - 1, part);
        }
        // The path lies below the mount made in SetUp, and Load has to come later to pick the file
        // up.
        ASSERT_TRUE(database.Save(CString("/published/data/") + name + ".sb"));
    }

    // Writes "/published/data/<name>.sb" with outfits, each with its flags.
    void ShipOutfits(const char* name, std::initializer_list<MAZDescription> outfits) const
    {
        serialization::Database database;
        serialization::Array array = database.GetRoot().GetOrCreateArray(
            "outfits", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(outfits.size()));
        int index = 0;
        for (const MAZDescription& outfit : outfits) {
            serialization::Object stored = array.GetOrCreateObject(index++);
            MAZDescription::Serialize(outfit, stored);
            // The id, flags, event and shop are written explicitly, so they reach the file
            // whatever Serialize itself stores.
            stored.Set("desc_id", outfit.m_DescId);
            stored.Set("random_pickable", outfit.m_RandomPickable);
            stored.Set("user_selectable", outfit.m_UserSelectable);
            stored.Set("unlock_event", outfit.m_UnlockEvent);
            stored.Set("shop_id", outfit.m_ShopId);
        }
        ASSERT_TRUE(database.Save(CString("/published/data/") + name + ".sb"));
    }

    // An outfit record with its id and flags.
    static MAZDescription Outfit(MAZDescription record, const char* id, bool randomPickable, bool userSelectable,
                                 const char* unlockEvent = "")
    {
        // The record came in by value, so one Look can serve several outfits that differ in id and
        // flags.
        record.m_DescId = Symbol(id);
        record.m_RandomPickable = randomPickable;
        record.m_UserSelectable = userSelectable;
        record.m_UnlockEvent = Symbol(unlockEvent);
        record.m_ShopId = Symbol("SHOP_MAZ");
        return record;
    }

    // Writes a modifications file at `path` repricing one part (every colour).
    static void ShipRepricing(const char* path, const char* baseModel, const char* partType, const char* name,
                              int zebcoins, int lifestylePoints)
    {
        serialization::Database database;
        serialization::Array modifications = database.GetRoot().GetOrCreateArray(
            "modifications", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
        serialization::Object modification = modifications.GetOrCreateObject(0);
        modification.Set("base_model", Symbol(baseModel));
        modification.Set("part", Symbol(partType));
        modification.Set("name", Symbol(name));
        modification.Set("color", Symbol());
        modification.Set("buy_price_zebcoins", int32_t(zebcoins));
        modification.Set("buy_price_lsp", int32_t(lifestylePoints));
        ASSERT_TRUE(database.Save(path));
    }

    void Load()
    {
        // The databases come first, since the modifications reprice parts that are already loaded.
        // Files a test ships must be written before this call.
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }

    // A record of the age and sex with the parts given as (type, part,
    // colour) triples.
    static MAZDescription Look(const char* age, const char* sex,
                               std::initializer_list<std::tuple<const MAZDescription::PartType*, const char*,
                                                                const char*>> parts)
    {
        // Types missing from the list keep the record's defaults, so an empty list gives just an
        // age and a sex.
        MAZDescription record;
        record.m_Age = Symbol(age);
        record.m_Sex = Symbol(sex);
        for (const auto& [type, part, color] : parts)
            record.SetPart(*type, Symbol(part), Symbol(color));
        return record;
    }

    // A trigger question over a set of events the test sets.
    MAZItemHelpers::TriggerQuery Triggers()
    {
        // The event is looked up when the question is asked, so a test can insert events after
        // handing the query to an editor. The lambda captures the fixture and must not outlive it.
        return [this](const Symbol& event) { return m_Triggered.count(event.c_str()) != 0; };
    }

    std::string m_Root;
    // Built with the fixture, before SetUp mounts the files, and filled by Load. Editors are
    // constructed over it, so they must not outlive the fixture.
    MAZModelFactory m_Factory;
    std::set<std::string> m_Triggered;
};

} // namespace qf::app::test
