// Layout entities: the loaded, shared description of one element of a
// layout (its kind, layout rectangle, colour, identifier, clips and
// properties, and what its kind needs), read from a layout database. Nodes
// keep a shared pointer to the entity they were built from and read it;
// entities do not change once loaded, except by the copies and overrides
// that the load itself applies.
#pragma once

#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/math/Color.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qf::serialization {
class Array;
class Object;
}

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {

class AnimationClip;
class FontDescription;
class LayoutCache;
class LayoutSerializationContext;
class SubLayoutEntity;

// A layout rectangle: each edge is an offset in points plus a fraction of
// the parent's box (0: the parent's left or top edge, 1: its right or bottom).
struct Rectangle {
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_AnchorLeft = 0.0f;
    float m_AnchorTop = 0.0f;
    float m_Right = 0.0f;
    float m_Bottom = 0.0f;
    float m_AnchorRight = 0.0f;
    float m_AnchorBottom = 0.0f;
};

class BaseLayoutEntity {
public:
    enum EntityType : int {
        EntityLayoutRoot = 1,
        EntitySubLayout = 2,
        EntityGroup = 3,
        EntityFillRect = 4,
        EntityImage = 5,
        EntityText = 6,
        EntityGradient = 7,
    };

    explicit BaseLayoutEntity(EntityType type) : m_Type(type) {}

    EntityType GetType() const { return m_Type; }

protected:
    EntityType m_Type;
};

class LayoutEntity : public BaseLayoutEntity {
public:
    // A clip of a layout as its parent lists it: name and length in seconds.
    struct AnimationClipInfo {
        Symbol m_Name;
        float m_Length = 0.0f;
    };

    struct PropertyNameHash {
        size_t operator()(const CString& name) const noexcept
        {
            return std::hash<std::string_view>()(std::string_view(name.data(), name.size()));
        }
    };
    using Properties = std::unordered_map<CString, CString, PropertyNameHash>;

    explicit LayoutEntity(EntityType type);
    // Reads the fields every kind has from an entity object, its properties,
    // and one clip per clip of the layout being loaded (the top of the
    // context's clip stack) that does not exclude it.
    LayoutEntity(EntityType type, LayoutSerializationContext& context, const serialization::Object& entity);
    // Copies every field but the parent; the clips are shared.
    LayoutEntity(const LayoutEntity& other);
    LayoutEntity& operator=(const LayoutEntity&) = delete;
    virtual ~LayoutEntity();

    // The entry of the child clip `name`; null for an entity without children.
    virtual const AnimationClipInfo* GetChildAnimationClip(Symbol name) const;
    // A new node of the entity's kind that keeps `self` (this entity) alive:
    // a Rect for a fill rectangle, a Group for a group.
    virtual std::shared_ptr<Node> Instance(const std::shared_ptr<LayoutEntity>& self) const;
    virtual int GetObjectID() const { return m_ObjectID; }
    // Sub-property overrides; an entity without children has none to pass on.
    virtual void ApplySubProperties(LayoutSerializationContext& context, const serialization::Array& overrides);
    // Applies the override keys of the entity's kind found in `properties`.
    virtual void ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties);

    // Merges the "properties" object of `object` into the properties; a name
    // already present takes the new text.
    void LoadProperties(LayoutSerializationContext& context, const serialization::Object& object);

    // The first of the entity's own clips named `name`; empty if none.
    std::shared_ptr<AnimationClip> FindClip(Symbol name) const;

    const Rectangle& GetRect() const { return m_Rect; }
    void SetRect(const Rectangle& rect) { m_Rect = rect; }
    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    Symbol GetIdentifier() const { return m_Identifier; }
    void SetIdentifier(Symbol identifier) { m_Identifier = identifier; }
    SubLayoutEntity* GetParent() const { return m_Parent; }
    void SetParent(SubLayoutEntity* parent) { m_Parent = parent; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int blendMode) { m_BlendMode = blendMode; }
    bool GetMaskEnabled() const { return m_MaskEnabled; }
    void SetMaskEnabled(bool enabled) { m_MaskEnabled = enabled; }
    // Degrees.
    float GetRotation() const { return m_Rotation; }
    void SetRotation(float degrees) { m_Rotation = degrees; }
    void SetObjectID(int objectID) { m_ObjectID = objectID; }
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    const std::vector<std::shared_ptr<AnimationClip>>& GetClips() const { return m_Clips; }
    void AddClip(std::shared_ptr<AnimationClip> clip);
    const Properties& GetProperties() const { return m_Properties; }
    // Sets `name` to `value`, overwriting an existing value.
    void SetProperty(const CString& name, const CString& value);

private:
    Rectangle m_Rect;
    Color m_Color = Color(255, 255, 255, 255);
    Symbol m_Identifier;
    SubLayoutEntity* m_Parent = nullptr;
    int m_BlendMode = 64;
    bool m_MaskEnabled = true;
    float m_Rotation = 0.0f;
    int m_ObjectID = -1;
    bool m_Visible = false;
    std::vector<std::shared_ptr<AnimationClip>> m_Clips;
    Properties m_Properties;
};

class ImageEntity : public LayoutEntity {
public:
    enum StretchMode : int { StretchNone = 0, StretchStretch = 1, StretchRepeat = 2 };

    ImageEntity() : LayoutEntity(EntityImage) {}
    ImageEntity(LayoutSerializationContext& context, const serialization::Object& entity,
                const serialization::Object& content);
    ImageEntity(const ImageEntity& other) = default;

    // A Sprite.
    std::shared_ptr<Node> Instance(const std::shared_ptr<LayoutEntity>& self) const override;
    // "Image" replaces the image name.
    void ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties) override;

    int GetStretchMode() const { return m_StretchMode; }
    void SetStretchMode(int mode) { m_StretchMode = mode; }
    const CString& GetImageName() const { return m_ImageName; }
    void SetImageName(const CString& name) { m_ImageName = name; }

private:
    int m_StretchMode = StretchNone;
    CString m_ImageName;
};

class TextEntity : public LayoutEntity {
public:
    TextEntity() : LayoutEntity(EntityText) {}
    // The font description comes from `cache`: null for a font it lacks.
    TextEntity(LayoutCache& cache, LayoutSerializationContext& context, const serialization::Object& entity,
               const serialization::Object& content);
    TextEntity(const TextEntity& other) = default;

    // A text node.
    std::shared_ptr<Node> Instance(const std::shared_ptr<LayoutEntity>& self) const override;
    // "StringID" replaces the string id, "MockString" the mock string.
    void ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties) override;

    int m_CaseTransform = 0;
    int m_HorizontalAlignment = 0;
    int m_VerticalAlignment = 0;
    int m_Overflow = 0;
    bool m_Formatting = false;
    int m_LineHeightModifier = 0;
    Symbol m_Font;
    Symbol m_StringID;
    String m_MockString;
    // The layout cache's description of m_Font; null when it has none.
    const FontDescription* m_FontDescription = nullptr;
};

class GradientEntity : public LayoutEntity {
public:
    GradientEntity() : LayoutEntity(EntityGradient) {}
    GradientEntity(LayoutSerializationContext& context, const serialization::Object& entity,
                   const serialization::Object& content);
    GradientEntity(const GradientEntity& other) = default;

    // A Gradient.
    std::shared_ptr<Node> Instance(const std::shared_ptr<LayoutEntity>& self) const override;
    // "color2" replaces the second colour.
    void ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties) override;

    Color GetSecondColor() const { return m_SecondColor; }
    void SetSecondColor(Color color) { m_SecondColor = color; }

private:
    Color m_SecondColor = Color(255, 255, 255, 255);
};

class SubLayoutEntity : public LayoutEntity {
public:
    struct Size {
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    // A layout's root (EntityLayoutRoot) or a reference to a layout from
    // inside another (EntitySubLayout). A root is visible.
    explicit SubLayoutEntity(EntityType type);
    // The root of the layout `layout`: its name, widget class, clips, sizes
    // and properties; its children are added by the loader.
    SubLayoutEntity(LayoutSerializationContext& context, const serialization::Object& layout);
    // A reference to another layout from inside one: its name and widget
    // class; the loader copies the referenced layout in (Clone).
    SubLayoutEntity(LayoutSerializationContext& context, const serialization::Object& entity,
                    const serialization::Object& content);
    // A sub-layout (EntitySubLayout) with a deep copy of `other`'s children.
    SubLayoutEntity(const SubLayoutEntity& other);

    const AnimationClipInfo* GetChildAnimationClip(Symbol name) const override;
    // A widget of the widget class, with a node of every child appended.
    std::shared_ptr<Node> Instance(const std::shared_ptr<LayoutEntity>& self) const override;
    // For each element, the first direct child whose identifier is its
    // "entity" takes its "properties"; elements that name none are ignored.
    void ApplySubProperties(LayoutSerializationContext& context, const serialization::Array& overrides) override;
    // "SubProperties" passes its overrides one level further down.
    void ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties) override;

    // Makes this entity a copy of the layout `source`: its widget class,
    // child clips and a deep copy of its children (sharing their clips), and
    // its properties when this entity has none of its own.
    void Clone(const SubLayoutEntity& source);
    // The cache whose factories make the widgets of this layout; null for
    // the process's cache.
    LayoutCache* GetCache() const { return m_Cache; }
    void SetCache(LayoutCache* cache) { m_Cache = cache; }

    const std::vector<std::shared_ptr<LayoutEntity>>& GetChildren() const { return m_Children; }
    // Appends `child` and makes this entity its parent.
    void AddChild(const std::shared_ptr<LayoutEntity>& child);
    const std::vector<AnimationClipInfo>& GetChildClips() const { return m_ChildClips; }
    // Lists a clip of the layout; a non-empty name that is already listed is
    // not listed again.
    void AddChildClip(Symbol name, float length);

    Size m_DefaultSize;
    Size m_MinimumSize;
    Size m_MaximumSize;
    CString m_WidgetClass;
    CString m_LayoutName;

private:
    LayoutCache* m_Cache = nullptr;
    std::vector<std::shared_ptr<LayoutEntity>> m_Children;
    std::vector<AnimationClipInfo> m_ChildClips;
};

} // namespace qf::scene2d_new::layouts
