// Feeds arbitrary bytes to the appearance factory as an appearance database
// (beside a small valid one) or as the downloaded "maz_modifications" (over
// the small valid one): the lists are built and rebuilt, every list, price,
// part, colour, outfit, unlock and thumbnail query is asked for every base
// model and part type the data names, and one editor dresses a random Zeb
// from the lists.
//
// Input: a first byte (bit 0: the rest is the modifications file rather than
// a database; bits 1 to 4: the player level of the queries), then the file.
#include "maz/MAZDescription.h"
#include "maz/MAZEditor.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"

#include "FuzzFolder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "store/CurrencyValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

using qf::app::MAZDescription;
using qf::app::MAZItem;
using qf::app::MAZModelFactory;
using qf::app::Symbol;
namespace serialization = qf::serialization;

// "/published/data" of this process, with the valid database written once.
zt::FuzzFolder& MAZDatabaseFuzzFolder()
{
    // The lambda runs on the first call alone, so the mount and the valid file are made once per
    // process. The folder is held by a plain pointer and not deleted, which keeps it usable for
    // all later inputs.
    static zt::FuzzFolder* s_Folder = [] {
        auto* folder = new zt::FuzzFolder("maz-database");
        // The directory has to exist before the save below, which writes into it through the
        // mount.
        std::filesystem::create_directories(folder->GetRoot() + "/data");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString(folder->GetRoot().c_str()), "/published");
        // A hair with two colours, a skin, and two outfits of one of them
        // naked: enough for the modifications and the editor to reach.
        const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
        serialization::Database database;
        serialization::Struct hair = database.CreateStruct("Hair");
        hair.AddField("basemodel", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        hair.AddField("name", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        hair.AddField("buy_price_zebcoins", serialization::FieldType(serialization::TYPE_INT32, 0));
        hair.AddField("colors", objects);
        serialization::Struct skin = database.CreateStruct("Skin");
        skin.AddField("basemodel", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        skin.AddField("name", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        // The array is created for two entries, matching the indices 0 and 1 set further down.
        serialization::Array parts = database.GetRoot().GetOrCreateArray("parts", objects, 2);
        serialization::Object bob = database.CreateObject(hair);
        bob.Set("basemodel", Symbol("adult_female"));
        bob.Set("name", Symbol("hair_bob"));
        bob.Set("buy_price_zebcoins", int32_t(40));
        serialization::Array colours = bob.GetOrCreateArray("colors", objects, 2);
        for (int index = 0; index < 2; ++index) {
            serialization::Object colour = database.CreateObject();
            colour.Set("name", Symbol(index == 0 ? "hair_brown" : "hair_black"));
            // The colours cost 0 and 150 while the hair itself costs 40, so the price queries meet
            // a zero colour price, a non-zero one and a price on the part.
            colour.Set("buy_price_zebcoins", int32_t(index * 150));
            colours.Set(index, colour);
        }
        parts.Set(0, bob);
        serialization::Object light = database.CreateObject(skin);
        light.Set("basemodel", Symbol("adult_female"));
        light.Set("name", Symbol("skin_light"));
        parts.Set(1, light);
        serialization::Array outfits = database.GetRoot().GetOrCreateArray("outfits", objects, 2);
        for (int index = 0; index < 2; ++index) {
            serialization::Object outfit = database.CreateObject();
            outfit.Set("desc_id", Symbol(index == 0 ? "naked" : "casual"));
            // Outfit 0 is "naked" with its target description, outfit 1 is "casual" with an empty
            // one.
            outfit.Set("target_desc", Symbol(index == 0 ? "MAZDESC_NAKED" : ""));
            outfit.Set("sex", Symbol("female"));
            outfit.Set("hair", Symbol("hair_bob"));
            outfit.Set("shop_id", Symbol("SHOP_MAZ"));
            outfits.Set(index, outfit);
        }
        // Stops the process, because otherwise every later input would run without the valid
        // database and nobody would notice.
        if (!database.Save("/published/data/maz_adult_female.sb"))
            std::abort();
        return folder;
    }();
    return *s_Folder;
}

// Every question of the data side, for every base model and part type.
void AskEverything(MAZModelFactory& factory, int level)
{
    // The fixed names make sure there is something to ask even when the data names no base model,
    // and they include models the data may lack. Being a set, it asks about a repeated name once.
    std::set<Symbol> baseModels = { Symbol("adult_female"), Symbol("adult_male"), Symbol("tween_female"),
                                    Symbol("infant"), Symbol("dog") };
    for (const std::shared_ptr<serialization::Database>& database : factory.GetDatabases()) {
        const serialization::Array parts = database->GetRoot().GetArray("parts");
        // At most 64 parts per database contribute names. Each extra base model repeats all the
        // queries below, so a huge array would otherwise make one input very slow.
        for (int index = 0; index < parts.Size() && index < 64; ++index)
            baseModels.insert(parts.GetObject(index).Get<Symbol>("basemodel", Symbol()));
    }
    // Answers from the symbol's number, so the data meets both replies and the same symbol gets
    // the same reply throughout a run: 4 counts as triggered, 5 does not.
    const qf::app::MAZItemHelpers::TriggerQuery everyOther = [](const Symbol& event) { return int(event) % 2 == 0; };
    // Works the same way on the part's number: 9 counts as held, 10 does not.
    const qf::app::MAZItemHelpers::ClothingQuery holds = [](const Symbol&, const Symbol& part, const Symbol&) {
        return int(part) % 3 == 0;
    };
    vnstl::vector<Symbol> events;
    factory.GetAllUnlockEvents(events);
    for (const Symbol& baseModel : baseModels) {
        for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
            for (const Symbol& part : factory.GetPartNames(baseModel, *type)) {
                const serialization::Object record = factory.FindPart(baseModel, *type, part);
                // The results are dropped here and in most calls below; the point is to run the
                // lookups on whatever the data holds.
                factory.GetPartTypeTexture(baseModel, *type, part, "texture");
                factory.GetPartColorAttribute(baseModel, *type, part, "description");
                vnstl::vector<Symbol> colours = factory.GetPartColors(baseModel, *type, part);
                // The empty colour is added so that a part without colours still gets its price
                // queries, and one with colours is also asked about no colour.
                colours.push_back(Symbol());
                for (const Symbol& colour : colours) {
                    MAZModelFactory::FindPartColor(record, colour);
                    factory.GetPartBuyCost(baseModel, *type, part, colour);
                    factory.GetPartBuyCostValue(baseModel, *type, part, colour);
                }
            }
            // The lists come back as pointers, tested before use and not kept beyond their block.
            // That matters because an update rebuilds the lists between two calls of this
            // function.
            if (const vnstl::vector<MAZItem>* items = factory.GetItems(baseModel, *type)) {
                for (const MAZItem& item : *items) {
                    // Counting from 0 to 31 tries every combination of the five lowest filter
                    // bits; 5, for example, sets bits 0 and 2.
                    for (int filter = 0; filter < 32; ++filter)
                        qf::app::MAZItemHelpers::MatchesFlags(*type, item, holds, level, filter, everyOther);
                    qf::app::MAZItemHelpers::IsRandomSelectable(*type, item, holds, level, true, everyOther);
                }
            }
        }
        if (const vnstl::vector<MAZDescription>* outfits = factory.GetOutfits(baseModel)) {
            for (const MAZDescription& outfit : *outfits) {
                // Looks the outfit up again by its own id, which the data may have left empty or
                // used twice.
                factory.GetOutfit(baseModel, outfit.m_DescId);
                MAZModelFactory::GetOutfitThumbnail(outfit);
                for (int filter = 0; filter < 32; ++filter)
                    qf::app::MAZItemHelpers::MatchesFlags(outfit, filter, everyOther);
            }
        }
        for (const char* shop : { "SHOP_MAZ", "SHOP_CLOTHING" }) {
            vnstl::vector<MAZDescription> found;
            factory.GetOutfits(baseModel, found, Symbol(shop), MAZDescription::Default, everyOther);
            // The vector is not emptied between the calls, so this one starts with whatever the
            // default outfits left in it.
            factory.GetOutfits(baseModel, found, Symbol(shop), MAZDescription::Naked, everyOther);
        }
    }
    for (const Symbol& event : events) {
        vnstl::vector<MAZModelFactory::Thumbnail> thumbnails;
        factory.GetThumbnailsByUnlockEvent(event, thumbnails);
    }
    factory.GetAllThumbnailsUnlockedAtLevel(level);
    // The input can only give levels 0 to 15, so -1 is asked separately as a value outside that
    // range.
    factory.GetAllThumbnailsUnlockedAtLevel(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zt::FuzzFolder& folder = MAZDatabaseFuzzFolder();
    // An empty input has no first byte to take the options from.
    if (size == 0)
        return 0;
    const bool asModifications = (data[0] & 1) != 0;
    // A first byte of 0x0B, binary 1011, selects the modifications file and level 5. The top three
    // bits are ignored.
    const int level = (data[0] >> 1) & 15;
    const std::string file = asModifications ? "/data/maz_modifications.sb" : "/data/maz_adult_male.sb";
    // Both possible files are removed before writing, so an input never runs against what the
    // previous one left and a finding can be repeated from its own bytes.
    std::filesystem::remove(folder.GetRoot() + "/data/maz_modifications.sb");
    std::filesystem::remove(folder.GetRoot() + "/data/maz_adult_male.sb");
    // An input of one byte writes an empty file, which is still loaded.
    if (!zt::FuzzFolder::WriteFile(folder.GetRoot() + file, data + 1, size - 1))
        return 0;

    MAZModelFactory factory;
    factory.AddDatabases();
    // Called for both kinds of input: when the bytes are a database, the modifications file was
    // removed above and the update runs without one.
    factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    AskEverything(factory, level);
    // A second update rebuilds the lists that the first handed out.
    factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    AskEverything(factory, level);

    qf::app::MAZEditor editor(factory);
    // Sex is the only field set; the age and the rest keep the record's defaults.
    MAZDescription record;
    record.m_Sex = MAZDescription::SexFemale;
    editor.SetMAZDescription(record, 0);
    editor.Randomize(level, qf::app::MAZEditor::kIgnoreInventory);
    return 0;
}
