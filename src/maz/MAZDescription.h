// The appearance record of a Zeb or an outfit: its age, its sex and one part
// id (with a colour id where the slot has one) per body slot, with the form
// in which saves and the appearance databases store it.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::serialization {
class BoundEnumLayout;
class Database;
class Object;
} // namespace qf::serialization

namespace qf::log {
class LogBuffer;
} // namespace qf::log

namespace qf::app {

// A part id and its colour id.
struct ColoredPartData {
    Symbol m_Part;
    Symbol m_Color;

    bool operator==(const ColoredPartData& other) const = default;
};

class MAZDescription {
public:
    // The outfit kind: inside a record only Default and Naked occur; the
    // other two select one of a Zeb's four stored appearances.
    enum Type : int32_t {
        Default = 0,
        Naked = 1,
        UserSelectableOutfit = 2,
        Work = 3,
    };

    // How an effect texture is laid on a body part (the stored enum
    // "TexCoordMappings").
    enum TexCoordMapping : int32_t {
        Mirrored = 0,
        Left = 1,
        Right = 2,
    };

    // One body slot. The twelve descriptors below are the only ones; they
    // are told apart by address (both eyes share the name "Eye").
    struct PartType {
        constexpr PartType(const char* name, bool hasColor, int index)
            : m_Name(name), m_HasColor(hasColor), m_Index(index)
        {
        }
        PartType(const PartType&) = delete;
        PartType& operator=(const PartType&) = delete;

        Symbol GetName() const { return Symbol(m_Name); }

        const char* m_Name;
        bool m_HasColor;
        int m_Index;
    };

    static const PartType AgeType;
    static const PartType SexType;
    static const PartType LeftEyeType;
    static const PartType RightEyeType;
    static const PartType SkinType;
    static const PartType HairType;
    static const PartType HeadType;
    static const PartType TorsoType;
    static const PartType LegsType;
    static const PartType FeetType;
    static const PartType FxType;
    static const PartType AccessoryType;

    static constexpr int PartTypeCount = 12;
    // In fixed order; the index is the slot's bit in part masks.
    static const PartType* const PartTypes[PartTypeCount];

    static const Symbol SexMale;
    static const Symbol SexFemale;
    static const Symbol AgeAdult;
    static const Symbol AgeTween;
    static const Symbol AgeToddler;
    static const Symbol AgeInfant;
    static const Symbol AgeDog;
    static const Symbol AgeCat;
    static const Symbol AgePeeCleaner;
    static const Symbol AgePoolCleaner;

    MAZDescription() = default;

    // The first descriptor of that name; HairType when none has it.
    static const PartType& GetPartType(const Symbol& name);

    // The slot's part id; empty for an object that is none of the descriptors.
    Symbol GetPart(const PartType& type) const;
    // The slot's colour id; empty for a slot without colour.
    Symbol GetPartColor(const PartType& type) const;
    ColoredPartData GetPartAndColor(const PartType& type) const;

    // The part only; the colour stays as it was.
    void SetPart(const PartType& type, const Symbol& part);
    // The part, and the colour when the slot has one.
    void SetPart(const PartType& type, const Symbol& part, const Symbol& color);
    void SetPart(const PartType& type, const ColoredPartData& part);
    // The slot's part (and colour, where the slot has one) of `other`.
    void SetPart(const PartType& type, const MAZDescription& other);
    // No effect on a slot without colour.
    void SetPartColor(const PartType& type, const Symbol& color);

    // Whether any part id equals `id`; colours are not looked at.
    bool ContainsCostumeType(const Symbol& id) const;
    // Whether every part of `other` is empty or equal to this record's.
    bool Contains(const MAZDescription& other) const;
    // Every non-empty part of `other`, with its colour (an empty one too).
    void Overlay(const MAZDescription& other);

    // One line on the channel: id, age, sex and each slot's part and colour.
    void Print(qf::log::LogBuffer& log) const;

    // Equal parts and colours; kind, outfit id and metadata are ignored.
    bool operator==(const MAZDescription& other) const;

    // The base model that carries a record of that age and sex: the age
    // alone for infants, dogs, cats and aliens, else "age_sex".
    static Symbol GetBaseModel(const Symbol& age, const Symbol& sex);
    Symbol GetBaseModel() const { return GetBaseModel(m_Age, m_Sex); }

    // The field `key` of `object` as a stored "MAZDescriptionType", by
    // member name; Default for a dead object or a member of another name.
    static Type GetMAZType(const serialization::Object& object, const char* key);

    // The database's "TexCoordMappings" bound to TexCoordMapping by
    // constant name, so stored values translate whatever their order.
    static serialization::BoundEnumLayout GetTexCoordBinding(serialization::Database& database);

    // Writes the kind and the nineteen parts and colours as symbols.
    static void Serialize(const MAZDescription& record, serialization::Object& object);
    // Reads a record with the reading defaults ("adult", user selectable);
    // a stored "NULL" part or colour reads as empty.
    static void Deserialize(MAZDescription& record, const serialization::Object& object, int listIndex);

    Type m_Type = Default;
    Symbol m_DescId;
    Symbol m_Age;
    Symbol m_Sex;
    Symbol m_LeftEye;
    Symbol m_RightEye;
    Symbol m_Skin;
    Symbol m_Hair;
    Symbol m_HairColor;
    Symbol m_Head;
    Symbol m_HeadColor;
    Symbol m_Torso;
    Symbol m_TorsoColor;
    Symbol m_Legs;
    Symbol m_LegsColor;
    Symbol m_Feet;
    Symbol m_FeetColor;
    Symbol m_Fx;
    Symbol m_FxColor;
    Symbol m_Accessory;
    Symbol m_AccessoryColor;
    bool m_RandomPickable = false;
    bool m_UserSelectable = false;
    Symbol m_UnlockEvent;
    Symbol m_ShopId;
    Symbol m_Token;
    int32_t m_ListIndex = -1;
    Symbol m_AdditionalShopId;

private:
    // The slot's part and colour members; the colour is null for a slot
    // without colour, both are null for an unknown descriptor.
    Symbol* PartField(const PartType& type);
    Symbol* ColorField(const PartType& type);
    const Symbol* PartField(const PartType& type) const;
    const Symbol* ColorField(const PartType& type) const;
};

} // namespace qf::app
