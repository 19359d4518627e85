// The appearance record's slots, comparisons and stored form.
#include "maz/MAZDescription.h"

#include "qf/LogBuffer.h"

#include <ostream>

#include "qf/serialization/Database.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"

#include <string>

namespace qf::app {

// Maps body slots to members of the record through two tables, and reads, changes, compares,
// stores and prints records by walking them. A slot descriptor is resolved by its address to a
// position in PartTypes, and that position picks the member pointers in kMAZDescriptionSlots; the
// getters and setters reach the record this way through PartField and ColorField. The second table
// pairs stored keys with members and drives equality, Serialize and Deserialize. The descriptors,
// PartTypes and the slot table have to stay in the same order.
const MAZDescription::PartType MAZDescription::AgeType{ "Age", false, 0 };
const MAZDescription::PartType MAZDescription::SexType{ "Sex", false, 1 };
const MAZDescription::PartType MAZDescription::LeftEyeType{ "Eye", false, 2 };
const MAZDescription::PartType MAZDescription::RightEyeType{ "Eye", false, 3 };
const MAZDescription::PartType MAZDescription::SkinType{ "Skin", false, 4 };
// From here on the slots carry a colour, apart from the five before. Print goes by this flag while
// ColorField goes by the slot table, so the two have to agree.
const MAZDescription::PartType MAZDescription::HairType{ "Hair", true, 5 };
const MAZDescription::PartType MAZDescription::HeadType{ "Head", true, 6 };
const MAZDescription::PartType MAZDescription::TorsoType{ "Torso", true, 7 };
const MAZDescription::PartType MAZDescription::LegsType{ "Legs", true, 8 };
const MAZDescription::PartType MAZDescription::FeetType{ "Feet", true, 9 };
const MAZDescription::PartType MAZDescription::FxType{ "Fx", true, 10 };
const MAZDescription::PartType MAZDescription::AccessoryType{ "Accessory", true, 11 };

// The position here must equal the descriptor's own index and its row in kMAZDescriptionSlots:
// TorsoType is 7 in all three.
const MAZDescription::PartType* const MAZDescription::PartTypes[PartTypeCount] = {
    &AgeType, &SexType, &LeftEyeType, &RightEyeType, &SkinType,  &HairType,
    &HeadType, &TorsoType, &LegsType, &FeetType, &FxType, &AccessoryType,
};

const Symbol MAZDescription::SexMale("male");
const Symbol MAZDescription::SexFemale("female");
const Symbol MAZDescription::AgeAdult("adult");
const Symbol MAZDescription::AgeTween("tween");
const Symbol MAZDescription::AgeToddler("toddler");
const Symbol MAZDescription::AgeInfant("infant");
const Symbol MAZDescription::AgeDog("dog");
const Symbol MAZDescription::AgeCat("cat");
const Symbol MAZDescription::AgePeeCleaner("pee_cleaner");
const Symbol MAZDescription::AgePoolCleaner("pool_cleaner");

namespace {

// Each slot's members, in table order; a null colour for a slot without one.
struct MAZDescriptionSlot {
    Symbol MAZDescription::*m_Part;
    Symbol MAZDescription::*m_Color;
};

// Nothing checks a row against its descriptor. Swapping two rows would still compile, but GetPart
// would then return another slot's member.
constexpr MAZDescriptionSlot kMAZDescriptionSlots[MAZDescription::PartTypeCount] = {
    { &MAZDescription::m_Age, nullptr },
    { &MAZDescription::m_Sex, nullptr },
    { &MAZDescription::m_LeftEye, nullptr },
    { &MAZDescription::m_RightEye, nullptr },
    { &MAZDescription::m_Skin, nullptr },
    { &MAZDescription::m_Hair, &MAZDescription::m_HairColor },
    { &MAZDescription::m_Head, &MAZDescription::m_HeadColor },
    { &MAZDescription::m_Torso, &MAZDescription::m_TorsoColor },
    { &MAZDescription::m_Legs, &MAZDescription::m_LegsColor },
    { &MAZDescription::m_Feet, &MAZDescription::m_FeetColor },
    { &MAZDescription::m_Fx, &MAZDescription::m_FxColor },
    { &MAZDescription::m_Accessory, &MAZDescription::m_AccessoryColor },
};

// The stored keys of the parts and colours, in writing order.
struct MAZDescriptionKey {
    const char* m_Name;
    Symbol MAZDescription::*m_Field;
};

// Twelve parts and seven colours. The order differs from the slot table (accessory comes before
// fx), which does not matter because fields are found by name. A member left out here would be
// ignored by equality and neither written nor read.
constexpr MAZDescriptionKey kMAZDescriptionKeys[] = {
    { "age", &MAZDescription::m_Age },
    { "sex", &MAZDescription::m_Sex },
    { "leftEye", &MAZDescription::m_LeftEye },
    { "rightEye", &MAZDescription::m_RightEye },
    { "skin", &MAZDescription::m_Skin },
    { "hair", &MAZDescription::m_Hair },
    { "hairColor", &MAZDescription::m_HairColor },
    { "head", &MAZDescription::m_Head },
    { "headColor", &MAZDescription::m_HeadColor },
    { "torso", &MAZDescription::m_Torso },
    { "torsoColor", &MAZDescription::m_TorsoColor },
    { "legs", &MAZDescription::m_Legs },
    { "legsColor", &MAZDescription::m_LegsColor },
    { "feet", &MAZDescription::m_Feet },
    { "feetColor", &MAZDescription::m_FeetColor },
    { "accessory", &MAZDescription::m_Accessory },
    { "accessoryColor", &MAZDescription::m_AccessoryColor },
    { "fx", &MAZDescription::m_Fx },
    { "fxColor", &MAZDescription::m_FxColor },
};

// The slot index of a descriptor, -1 for an object that is none of them.
int MAZDescriptionSlotIndex(const MAZDescription::PartType& type)
{
    for (int index = 0; index < MAZDescription::PartTypeCount; ++index) {
        // Comparing names instead would give 2 for both eyes, and a copied descriptor could not be
        // recognised by address, which is why copying is deleted.
        if (MAZDescription::PartTypes[index] == &type)
            return index;
    }
    return -1;
}

} // namespace

Symbol* MAZDescription::PartField(const PartType& type)
{
    const int index = MAZDescriptionSlotIndex(type);
    // The result points into this record, so a write through it changes the record, and it is
    // valid only as long as the record lives.
    return index < 0 ? nullptr : &(this->*kMAZDescriptionSlots[index].m_Part);
}

Symbol* MAZDescription::ColorField(const PartType& type)
{
    const int index = MAZDescriptionSlotIndex(type);
    // The index test has to come first, since -1 would read before the table.
    if (index < 0 || !kMAZDescriptionSlots[index].m_Color)
        return nullptr;
    return &(this->*kMAZDescriptionSlots[index].m_Color);
}

const Symbol* MAZDescription::PartField(const PartType& type) const
{
    // Casting const away is sound here because the other overload only computes an address, and
    // the result becomes const again on return.
    return const_cast<MAZDescription*>(this)->PartField(type);
}

const Symbol* MAZDescription::ColorField(const PartType& type) const
{
    return const_cast<MAZDescription*>(this)->ColorField(type);
}

// "Eye" yields LeftEyeType, which comes first in PartTypes, so the right eye cannot be reached by
// name. A caller cannot tell an unknown name from "Hair" by the result.
const MAZDescription::PartType& MAZDescription::GetPartType(const Symbol& name)
{
    for (const PartType* type : PartTypes) {
        if (type->GetName() == name)
            return *type;
    }
    return HairType;
}

Symbol MAZDescription::GetPart(const PartType& type) const
{
    const Symbol* part = PartField(type);
    return part ? *part : Symbol();
}

Symbol MAZDescription::GetPartColor(const PartType& type) const
{
    const Symbol* color = ColorField(type);
    return color ? *color : Symbol();
}

ColoredPartData MAZDescription::GetPartAndColor(const PartType& type) const
{
    return { GetPart(type), GetPartColor(type) };
}

void MAZDescription::SetPart(const PartType& type, const Symbol& part)
{
    if (Symbol* field = PartField(type))
        *field = part;
}

void MAZDescription::SetPart(const PartType& type, const Symbol& part, const Symbol& color)
{
    SetPart(type, part);
    // An empty colour is written too, and clears the previous one.
    SetPartColor(type, color);
}

void MAZDescription::SetPart(const PartType& type, const ColoredPartData& part)
{
    SetPart(type, part.m_Part, part.m_Color);
}

void MAZDescription::SetPart(const PartType& type, const MAZDescription& other)
{
    SetPart(type, other.GetPart(type), other.GetPartColor(type));
}

void MAZDescription::SetPartColor(const PartType& type, const Symbol& color)
{
    if (Symbol* field = ColorField(type))
        *field = color;
}

// Age and sex are slots as well, so an id such as "adult" can match. An empty id matches a record
// that has an empty slot.
bool MAZDescription::ContainsCostumeType(const Symbol& id) const
{
    for (const MAZDescriptionSlot& slot : kMAZDescriptionSlots) {
        if (this->*slot.m_Part == id)
            return true;
    }
    return false;
}

bool MAZDescription::Contains(const MAZDescription& other) const
{
    for (const MAZDescriptionSlot& slot : kMAZDescriptionSlots) {
        const Symbol& wanted = other.*slot.m_Part;
        // The test is one-sided: a record with hair and torso contains one with the same hair
        // only, but not the reverse. A record without parts is contained in every record.
        if (int(wanted) != 0 && wanted != this->*slot.m_Part)
            return false;
    }
    return true;
}

void MAZDescription::Overlay(const MAZDescription& other)
{
    for (const PartType* type : PartTypes) {
        // The part decides for the whole slot: a colour in `other` without a part is not taken
        // over. Age and sex are overlaid like other parts, which can change the base model.
        if (int(other.GetPart(*type)) != 0)
            SetPart(*type, other.GetPart(*type), other.GetPartColor(*type));
    }
}

bool MAZDescription::operator==(const MAZDescription& other) const
{
    for (const MAZDescriptionKey& key : kMAZDescriptionKeys) {
        if (this->*key.m_Field != other.*key.m_Field)
            return false;
    }
    return true;
}

Symbol MAZDescription::GetBaseModel(const Symbol& age, const Symbol& sex)
{
    static const Symbol s_AgeAlien("alien");
    // These ages have one model for both sexes, so `sex` is ignored.
    if (age == AgeInfant || age == AgeDog || age == AgeCat || age == s_AgeAlien)
        return age;
    // "toddler" and "female" give "toddler_female".
    const std::string name = std::string(age.c_str()) + "_" + sex.c_str();
    return Symbol(name.c_str());
}

MAZDescription::Type MAZDescription::GetMAZType(const serialization::Object& object, const char* key)
{
    // Must precede the dereference of the object's database below.
    if (!object.IsValid())
        return Default;
    serialization::Database& database = *object.GetDatabase();
    int32_t stored = 0;
    if (!object.Read(key, &stored))
        return Default;
    const serialization::Enum storedEnum = database.GetEnum("MAZDescriptionType");
    if (!storedEnum.IsValid())
        return Default;
    serialization::EnumLayout layout;
    layout.Add("Default", Default);
    layout.Add("Naked", Naked);
    // The stored number follows the database's own order of constants. If that lists Naked first,
    // a stored 0 becomes Naked, which is 1 here.
    const int value = serialization::BoundEnumLayout(layout, storedEnum).Deserialize(stored);
    // Anything but Naked collapses to Default, so UserSelectableOutfit and Work are never
    // returned.
    return value == Naked ? Naked : Default;
}

serialization::BoundEnumLayout MAZDescription::GetTexCoordBinding(serialization::Database& database)
{
    serialization::EnumLayout layout;
    layout.Add("Mirrored", Mirrored);
    layout.Add("Left", Left);
    layout.Add("Right", Right);
    return serialization::BoundEnumLayout(layout, database.GetEnum("TexCoordMappings"));
}

void MAZDescription::Serialize(const MAZDescription& record, serialization::Object& object)
{
    // Kinds other than Naked are written as an empty symbol and read back as Default. The outfit
    // id, shop ids and flags are not written here.
    object.Set("target_desc", record.m_Type == Naked ? Symbol(MAZDESC_NAKED) : Symbol());
    for (const MAZDescriptionKey& key : kMAZDescriptionKeys)
        object.Set(key.m_Name, record.*key.m_Field);
}

// Every member is assigned, so a reused record keeps nothing of its former content.
void MAZDescription::Deserialize(MAZDescription& record, const serialization::Object& object, int listIndex)
{
    record.m_Type = object.Get<Symbol>("target_desc", Symbol()) == Symbol(MAZDESC_NAKED) ? Naked : Default;
    record.m_DescId = object.Get<Symbol>("desc_id", Symbol());
    for (const MAZDescriptionKey& key : kMAZDescriptionKeys)
        record.*key.m_Field = object.Get<Symbol>(key.m_Name, Symbol());
    // Age is read a second time because the loop above gives it an empty default. Done before the
    // loop, the "adult" default would be overwritten.
    record.m_Age = object.Get<Symbol>("age", AgeAdult);
    record.m_RandomPickable = object.Get<bool>("random_pickable", false);
    // An absent key gives true, unlike a newly constructed record, where the member is false.
    record.m_UserSelectable = object.Get<bool>("user_selectable", true);
    record.m_UnlockEvent = object.Get<Symbol>("unlock_event", Symbol());
    record.m_ShopId = object.Get<Symbol>("shop_id", Symbol());
    record.m_Token = object.Get<Symbol>("token", Symbol());
    record.m_AdditionalShopId = object.Get<Symbol>("additional_shop_id", Symbol());
    record.m_ListIndex = listIndex;

    static const Symbol s_StoredNull("NULL");
    for (const MAZDescriptionSlot& slot : kMAZDescriptionSlots) {
        // This runs after the defaults, so an age stored as "NULL" ends up empty, not "adult".
        if (record.*slot.m_Part == s_StoredNull)
            record.*slot.m_Part = Symbol();
    }
    for (const MAZDescriptionSlot& slot : kMAZDescriptionSlots) {
        // The null test comes first, since applying a null member pointer to the record is
        // undefined.
        if (slot.m_Color && record.*slot.m_Color == s_StoredNull)
            record.*slot.m_Color = Symbol();
    }
}

} // namespace qf::app

namespace qf::app {

void MAZDescription::Print(qf::log::LogBuffer& log) const
{
    std::ostream& out = log.GetStream();
    out << "MAZDescription " << m_DescId.c_str();
    for (const PartType* type : PartTypes) {
        // The eyes are told apart by address because both descriptors are named "Eye". A coloured
        // slot prints as Hair=part/colour, an uncoloured one as Skin=part.
        out << ' ' << (type == &LeftEyeType ? "LeftEye" : type == &RightEyeType ? "RightEye" : type->m_Name) << '='
            << GetPart(*type).c_str();
        if (type->m_HasColor)
            out << '/' << GetPartColor(*type).c_str();
    }
    out << '\n';
}

} // namespace qf::app
