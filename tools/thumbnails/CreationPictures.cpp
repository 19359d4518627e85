#include "CreationPictures.h"

#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZLayerSetup.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace zt::thumbnails {

namespace {

using qf::app::MAZDescription;
using qf::app::MAZItem;
using qf::app::Symbol;

// The lists of the screen's panels with the pack each loads, and the body
// region a picture of that list frames (shares of the height from the feet).
struct ListPack {
    const MAZDescription::PartType* m_Type;
    const char* m_Pack;
    float m_Bottom;
    float m_Top;
};
const ListPack kListPacks[] = {
    {&MAZDescription::HeadType, "head", 0.76f, 1.0f},  {&MAZDescription::HairType, "hair", 0.76f, 1.0f},
    {&MAZDescription::TorsoType, "torso", 0.38f, 0.82f}, {&MAZDescription::LegsType, "legs", 0.0f, 0.5f},
    {&MAZDescription::FeetType, "feet", 0.0f, 0.15f},
};

// The outfit lists: the creation screen's, and the costume shop's of the
// everyday and the hidden-clothing looks.
struct OutfitList {
    const char* m_Shop;
    MAZDescription::Type m_Look;
};
const OutfitList kOutfitLists[] = {
    {"SHOP_MAZ", MAZDescription::Default},
    {"SHOP_COSTUME", MAZDescription::Default},
    {"SHOP_COSTUME", MAZDescription::Naked},
};
// The pack that the shops' effect lists load (their data names the head's).
constexpr const char* kEffectPack = "head";
// The part name of a slot left bare.
constexpr const char* kNoPart = "none";

// The slots a plain Zeb is dressed in before the pictured part goes on.
const MAZDescription::PartType* const kDressedSlots[] = {
    &MAZDescription::LeftEyeType, &MAZDescription::RightEyeType, &MAZDescription::SkinType,
    &MAZDescription::HairType,    &MAZDescription::HeadType,     &MAZDescription::TorsoType,
    &MAZDescription::LegsType,    &MAZDescription::FeetType,
};

// The first random-pickable item of each slot (else the first): the same
// plain Zeb on every run.
MAZDescription PlainZeb(const qf::app::MAZModelFactory& factory, const Symbol& age, const Symbol& sex)
{
    MAZDescription record;
    record.m_Age = age;
    record.m_Sex = sex;
    const Symbol baseModel = record.GetBaseModel();
    for (const MAZDescription::PartType* type : kDressedSlots) {
        const vnstl::vector<MAZItem>* items = factory.GetItems(baseModel, *type);
        if (items == nullptr || items->empty())
            continue;
        const auto pickable = std::find_if(items->begin(), items->end(),
                                           [](const MAZItem& item) { return item.m_RandomPickable; });
        const MAZItem& chosen = pickable != items->end() ? *pickable : items->front();
        record.SetPart(*type, chosen.m_Name, chosen.m_Color);
    }
    return record;
}

} // namespace

std::vector<CreationPicture> ListCreationPictures(const qf::app::MAZModelFactory& factory)
{
    const std::pair<Symbol, Symbol> people[] = {
        {MAZDescription::AgeAdult, MAZDescription::SexFemale},   {MAZDescription::AgeAdult, MAZDescription::SexMale},
        {MAZDescription::AgeTween, MAZDescription::SexFemale},   {MAZDescription::AgeTween, MAZDescription::SexMale},
        {MAZDescription::AgeToddler, MAZDescription::SexFemale}, {MAZDescription::AgeToddler, MAZDescription::SexMale},
        {MAZDescription::AgeInfant, MAZDescription::SexFemale},
    };
    std::vector<CreationPicture> pictures;
    std::set<std::pair<std::string, std::string>> drawn;
    const auto add = [&](CreationPicture picture) {
        if (drawn.insert({picture.m_Pack, picture.m_Name}).second)
            pictures.push_back(std::move(picture));
    };
    for (const auto& [age, sex] : people) {
        const MAZDescription plain = PlainZeb(factory, age, sex);
        // The screen's own answers for this Zeb name the packs and outfits.
        const qf::app::MAZLayerSetup setup([&plain]() -> const MAZDescription& { return plain; });
        const std::string root = setup.GetTexturePackRoot().c_str();
        const Symbol baseModel = plain.GetBaseModel();
        for (const ListPack& list : kListPacks) {
            const vnstl::vector<MAZItem>* items = factory.GetItems(baseModel, *list.m_Type);
            if (items == nullptr)
                continue;
            for (const MAZItem& item : *items) {
                if (item.m_Thumbnail.empty())
                    continue;
                CreationPicture picture;
                picture.m_Pack = "maz_" + root + "_" + list.m_Pack;
                picture.m_Name = item.m_Thumbnail.c_str();
                picture.m_Record = plain;
                picture.m_Record.SetPart(*list.m_Type, item.m_Name, item.m_Color);
                picture.m_Bottom = list.m_Bottom;
                picture.m_Top = list.m_Top;
                add(std::move(picture));
            }
        }
        // An effect lies on one body region (its "type"), which its picture
        // frames; the clothing over that region comes off, as the shops
        // take it off to show the effect (a face effect keeps it on).
        if (const vnstl::vector<MAZItem>* effects = factory.GetItems(baseModel, MAZDescription::FxType)) {
            for (const MAZItem& item : *effects) {
                if (item.m_Thumbnail.empty())
                    continue;
                const Symbol region = item.m_PartRecord.IsValid() ? item.m_PartRecord.Get<Symbol>("type", Symbol())
                                                                  : Symbol();
                const ListPack* framing = &kListPacks[0];
                for (const ListPack& list : kListPacks) {
                    if (region == list.m_Type->GetName())
                        framing = &list;
                }
                CreationPicture picture;
                picture.m_Pack = "maz_" + root + "_" + kEffectPack;
                picture.m_Name = item.m_Thumbnail.c_str();
                picture.m_Record = plain;
                picture.m_Record.SetPart(MAZDescription::FxType, item.m_Name, item.m_Color);
                if (framing->m_Type != &MAZDescription::HeadType)
                    picture.m_Record.SetPart(*framing->m_Type, Symbol(kNoPart), Symbol());
                picture.m_Bottom = framing->m_Bottom;
                picture.m_Top = framing->m_Top;
                add(std::move(picture));
            }
        }
        // Every outfit the creation screen and the costume shop may list,
        // locked ones included.
        const std::string outfitsBase = setup.GetOutfitsBaseModel().c_str();
        for (const OutfitList& list : kOutfitLists) {
            vnstl::vector<MAZDescription> outfits;
            factory.GetOutfits(baseModel, outfits, Symbol(list.m_Shop), list.m_Look, [](const Symbol&) { return true; });
            for (const MAZDescription& outfit : outfits) {
                CreationPicture picture;
                picture.m_Pack = "maz_" + root + "_outfits";
                picture.m_Name = "images_maz_" + root + "/maz_" + outfitsBase + "_outfits_" +
                                 std::to_string(outfit.m_ListIndex) + ".tif";
                picture.m_Record = plain;
                for (const MAZDescription::PartType* type : kDressedSlots) {
                    if (!outfit.GetPart(*type).IsEmpty())
                        picture.m_Record.SetPart(*type, outfit);
                }
                add(std::move(picture));
            }
        }
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](const CreationPicture& a, const CreationPicture& b) {
        return std::tie(a.m_Pack, a.m_Name) < std::tie(b.m_Pack, b.m_Name);
    });
    return pictures;
}

std::string CreationPictureFile(const CreationPicture& picture)
{
    std::string name = picture.m_Name;
    const std::string tif = ".tif";
    if (name.size() > tif.size() && name.compare(name.size() - tif.size(), tif.size(), tif) == 0)
        name.resize(name.size() - tif.size());
    return picture.m_Pack + "/" + name + ".png";
}

} // namespace zt::thumbnails
