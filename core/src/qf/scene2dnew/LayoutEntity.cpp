// The layout entities' data and look-ups, their reading from a layout
// database, the copies of referenced layouts and the overrides applied to them.
#include "qf/scene2dnew/LayoutEntity.h"

#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutSerializationContext.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/Object.h"

#include <utility>

namespace qf::scene2d_new::layouts {

namespace {

// A missing key and an empty text both come back as an empty CString, so a caller that must tell
// them apart tests HasField first, as the ApplyProperty overrides do.
CString LayoutEntityReadText(const serialization::Object& object, const char* key)
{
    const char* text = object.Get(key, "");
    return CString(text != nullptr ? text : "");
}

// A key that is there and names a live object.
bool LayoutEntityHasObject(const serialization::Object& object, const char* key)
{
    return object.HasField(key) && object.GetObject(key).IsValid();
}

// Whether a clip's "exclude" list names the entity object `objectID`.
bool LayoutEntityIsExcluded(const serialization::Object& clip, int objectID)
{
    // Entities are matched by their object index in the database, not by "entityid", so two
    // entities that share an identifier can still be excluded separately. An empty list excludes
    // nothing.
    const serialization::Array excluded = clip.GetArray("exclude");
    const int count = excluded.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object entity = excluded.GetObject(i);
        if (entity.IsValid() && entity.GetObjectIndex() == objectID)
            return true;
    }
    return false;
}

// A copy of `child` of its own class, for the copy of a referenced layout.
std::shared_ptr<LayoutEntity> LayoutEntityCopy(const LayoutEntity& child)
{
    // The casts find the child's real class, because copying through the base type would cut off
    // the fields of the derived one. A new entity class needs its own branch here. For a
    // sub-layout the copy constructor calls Clone, which comes back to this function for each
    // child, so a whole subtree is copied.
    if (const auto* image = dynamic_cast<const ImageEntity*>(&child))
        return std::make_shared<ImageEntity>(*image);
    if (const auto* text = dynamic_cast<const TextEntity*>(&child))
        return std::make_shared<TextEntity>(*text);
    if (const auto* gradient = dynamic_cast<const GradientEntity*>(&child))
        return std::make_shared<GradientEntity>(*gradient);
    if (const auto* subLayout = dynamic_cast<const SubLayoutEntity*>(&child))
        return std::make_shared<SubLayoutEntity>(*subLayout);
    // Reached by kinds without a class of their own, such as fill rectangles and groups; the
    // copied m_Type keeps them apart.
    return std::make_shared<LayoutEntity>(child);
}

} // namespace

LayoutEntity::LayoutEntity(EntityType type)
    : BaseLayoutEntity(type)
{
}

LayoutEntity::LayoutEntity(EntityType type, LayoutSerializationContext& context, const serialization::Object& entity)
    : BaseLayoutEntity(type)
{
    // A rectangle that is missing or cannot be read whole is all zero.
    Rectangle rect;
    // The read goes into a local so that one failing halfway leaves no partial values in m_Rect.
    if (context.m_RectangleLayout.Deserialize(entity.GetObject("rect"), &rect))
        m_Rect = rect;
    m_Color = ReadLayoutColor(context.m_ColorLayout, entity.GetObject("color"), m_Color);
    m_Rotation = entity.Get<float>("rotation", 0.0f);
    m_BlendMode = ReadLayoutEnum(entity, "blendmode", context.m_BlendModeLayout);
    m_MaskEnabled = entity.Get<bool>("maskenabled", true);
    m_Identifier = entity.GetSymbol("entityid");
    // An entity without this key starts hidden, whereas a layout root is made visible by its
    // constructor.
    m_Visible = entity.Get<bool>("visible", false);
    // Must be set before the clip loop below, which looks for this index in each clip's "exclude"
    // list.
    m_ObjectID = entity.GetObjectIndex();
    LoadProperties(context, entity);

    // An entity read outside any layout's clip list gets no clips; back() needs a non-empty stack.
    if (context.m_ClipStack.empty())
        return;
    const serialization::Array clips = context.m_ClipStack.back();
    const int clipCount = clips.Size();
    if (clipCount == 0)
        return;
    // The entity's tracks and events are read once for all its clips.
    const std::vector<AnimationClip::StoredTrack> tracks = AnimationClip::ReadTracks(entity.GetArray("animation_tracks"));
    const std::vector<AnimationClip::StoredEvent> events = AnimationClip::ReadEvents(entity.GetArray("events"));
    for (int i = 0; i < clipCount; ++i) {
        const serialization::Object clip = clips.GetObject(i);
        // An excluded clip leaves no placeholder, so positions in m_Clips need not match those in
        // the layout's list: with clips A, B and C, where B excludes this entity, m_Clips holds A
        // and C. Look clips up by name.
        if (LayoutEntityIsExcluded(clip, m_ObjectID))
            continue;
        const int repeatMode = ReadLayoutEnum(clip, "loop", context.m_LoopTypeLayout);
        // Each clip is given the full track and event lists; only the name, frame range, rate and
        // repeat mode differ between them.
        m_Clips.push_back(std::make_shared<AnimationClip>(
            clip.GetSymbol("name"), clip.Get<int>("start_frame", 0), clip.Get<int>("end_frame", 0),
            clip.Get<float>("fps", 0.0f), static_cast<AnimationClip::AnimationRepeatMode>(repeatMode), tracks, events));
    }
}

// The fields are listed by hand, so a new one has to be added here or copies will lose it.
// m_Parent is left out and stays null until AddChild sets it. The clip list itself is separate, so
// AddClip on a copy does not extend the original's list, but a change to a clip object shows in
// both.
LayoutEntity::LayoutEntity(const LayoutEntity& other)
    : BaseLayoutEntity(other),
      m_Rect(other.m_Rect),
      m_Color(other.m_Color),
      m_Identifier(other.m_Identifier),
      m_BlendMode(other.m_BlendMode),
      m_MaskEnabled(other.m_MaskEnabled),
      m_Rotation(other.m_Rotation),
      m_ObjectID(other.m_ObjectID),
      m_Visible(other.m_Visible),
      m_Clips(other.m_Clips),
      m_Properties(other.m_Properties)
{
}

LayoutEntity::~LayoutEntity() = default;

void LayoutEntity::ApplySubProperties(LayoutSerializationContext& context, const serialization::Array& overrides)
{
    (void)context;
    (void)overrides;
}

// Fill rectangles and groups use this version, so overrides aimed at them change nothing.
void LayoutEntity::ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties)
{
    (void)context;
    (void)properties;
}

void LayoutEntity::LoadProperties(LayoutSerializationContext& context, const serialization::Object& object)
{
    (void)context;
    if (!LayoutEntityHasObject(object, "properties"))
        return;
    const serialization::Object properties = object.GetObject("properties");
    const int count = properties.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const char* name = properties.GetField(i).GetName();
        // A CString cannot be built from a null name, so such a field is skipped and the rest are
        // still read.
        if (name == nullptr)
            continue;
        // The value is looked up by name rather than taken from the field at index i. Indexing the
        // map adds a new name or overwrites one from an earlier load.
        m_Properties[CString(name)] = LayoutEntityReadText(properties, name);
    }
}

const LayoutEntity::AnimationClipInfo* LayoutEntity::GetChildAnimationClip(Symbol name) const
{
    (void)name;
    return nullptr;
}

std::shared_ptr<AnimationClip> LayoutEntity::FindClip(Symbol name) const
{
    // Names are not checked for duplicates when clips are added, so the earliest one wins.
    for (const std::shared_ptr<AnimationClip>& clip : m_Clips) {
        if (clip->GetName() == name)
            return clip;
    }
    return {};
}

void LayoutEntity::AddClip(std::shared_ptr<AnimationClip> clip)
{
    // Null clips are dropped, and the loading constructor stores only newly made ones, so FindClip
    // can dereference each entry unchecked.
    if (clip)
        m_Clips.push_back(std::move(clip));
}

void LayoutEntity::SetProperty(const CString& name, const CString& value)
{
    m_Properties[name] = value;
}

// The base constructor reads the shared fields from `entity`; only what is particular to an image
// comes from `content`.
ImageEntity::ImageEntity(LayoutSerializationContext& context, const serialization::Object& entity,
                         const serialization::Object& content)
    : LayoutEntity(EntityImage, context, entity)
{
    m_ImageName = LayoutEntityReadText(content, "image");
    m_StretchMode = ReadLayoutEnum(content, "stretch", context.m_StretchModeLayout);
}

void ImageEntity::ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties)
{
    (void)context;
    // Without this test, an override that leaves the image out would blank its name. A key that is
    // present with empty text does clear it.
    if (properties.HasField("Image"))
        m_ImageName = LayoutEntityReadText(properties, "Image");
}

TextEntity::TextEntity(LayoutCache& cache, LayoutSerializationContext& context, const serialization::Object& entity,
                       const serialization::Object& content)
    : LayoutEntity(EntityText, context, entity)
{
    m_CaseTransform = ReadLayoutEnum(content, "case_transform", context.m_CaseTransformLayout);
    m_HorizontalAlignment = ReadLayoutEnum(content, "halign", context.m_HAlignmentLayout);
    m_VerticalAlignment = ReadLayoutEnum(content, "valign", context.m_VAlignmentLayout);
    m_Overflow = ReadLayoutEnum(content, "overflow", context.m_TextOverflowLayout);
    m_Font = content.GetSymbol("font");
    m_StringID = content.GetSymbol("stringid");
    m_MockString = content.Get<String>("mock_string", String());
    m_Formatting = content.Get<bool>("formatting", false);
    m_LineHeightModifier = content.Get<int>("line_height_modifier", 0);
    // Has to follow the reading of m_Font, which is the look-up key. The entity does not own the
    // description, and copies hold the same pointer, so it must stay valid for as long as any of
    // them uses it.
    m_FontDescription = cache.GetFont(m_Font);
}

void TextEntity::ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties)
{
    (void)context;
    if (!properties.IsValid())
        return;
    // The two keys are independent, and a field whose key is absent keeps its loaded value.
    // Neither touches m_Font, so m_FontDescription still matches it afterwards.
    if (properties.HasField("StringID"))
        m_StringID = Symbol(LayoutEntityReadText(properties, "StringID").c_str());
    if (properties.HasField("MockString"))
        m_MockString = properties.Get<String>("MockString", String());
}

GradientEntity::GradientEntity(LayoutSerializationContext& context, const serialization::Object& entity,
                               const serialization::Object& content)
    : LayoutEntity(EntityGradient, context, entity)
{
    // The gradient's first colour is the "color" that the base constructor read from `entity`.
    m_SecondColor = ReadLayoutColor(context.m_ColorLayout, content.GetObject("color2"), m_SecondColor);
}

void GradientEntity::ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties)
{
    if (properties.HasField("color2"))
        m_SecondColor = ReadLayoutColor(context.m_ColorLayout, properties.GetObject("color2"), m_SecondColor);
}

SubLayoutEntity::SubLayoutEntity(EntityType type)
    : LayoutEntity(type)
{
    // Needed because the base field starts out false.
    SetVisible(true);
}

SubLayoutEntity::SubLayoutEntity(LayoutSerializationContext& context, const serialization::Object& layout)
    : LayoutEntity(EntityLayoutRoot)
{
    // A root has no rectangle, colour or clips of its own: its widget's box
    // is always set by whoever asks for the layout.
    SetVisible(true);
    m_LayoutName = LayoutEntityReadText(layout, "name");
    m_WidgetClass = LayoutEntityReadText(layout, "widget_class");
    const serialization::Array clips = layout.GetArray("clips");
    const int clipCount = clips.Size();
    for (int i = 0; i < clipCount; ++i) {
        const serialization::Object clip = clips.GetObject(i);
        // Both ends become floats before the subtraction, so extreme frame numbers cannot overflow
        // an int. Frames 10 to 40 at 30 fps give 30 frames, listed as a length of 1 second.
        const float frames = static_cast<float>(clip.Get<int>("end_frame", 0)) -
                             static_cast<float>(clip.Get<int>("start_frame", 0));
        // A rate of 0 or less lasts 0 seconds, as the clips themselves do.
        AddChildClip(clip.GetSymbol("name"), frames * AnimationClip::SecondsPerFrame(clip.Get<float>("fps", 0.0f)));
    }
    // Each key is paired with the member it fills, so one loop serves all three. The local in the
    // loop starts at zero on each turn, so a failed read cannot pick up the previous size.
    const std::pair<const char*, Size*> sizes[] = {
        {"default_size", &m_DefaultSize}, {"minimum_size", &m_MinimumSize}, {"maximum_size", &m_MaximumSize}};
    for (const auto& [key, size] : sizes) {
        // A size that is missing or cannot be read whole is 0 x 0.
        Size read;
        if (context.m_SizeLayout.Deserialize(layout.GetObject(key), &read))
            *size = read;
    }
    // Called explicitly because the base constructor used here takes only the type and reads
    // nothing.
    LoadProperties(context, layout);
}

SubLayoutEntity::SubLayoutEntity(LayoutSerializationContext& context, const serialization::Object& entity,
                                 const serialization::Object& content)
    : LayoutEntity(EntitySubLayout, context, entity)
{
    // The layout's name is in `content` but the widget class is in `entity`. There are no children
    // yet; they arrive with Clone, which also replaces the widget class read here.
    m_LayoutName = LayoutEntityReadText(content, "layout");
    m_WidgetClass = LayoutEntityReadText(entity, "widget_class");
}

SubLayoutEntity::SubLayoutEntity(const SubLayoutEntity& other)
    : LayoutEntity(other),
      m_WidgetClass(other.m_WidgetClass),
      m_LayoutName(other.m_LayoutName),
      m_Cache(other.m_Cache)
{
    // The base copy took over the type of `other`, which may be a root; a copy is always a
    // reference inside another layout.
    m_Type = EntitySubLayout;
    Clone(other);
}

void SubLayoutEntity::Clone(const SubLayoutEntity& source)
{
    // The source's class replaces this one even when it is empty.
    if (&source != this)
        m_WidgetClass = source.m_WidgetClass;
    m_ChildClips = source.m_ChildClips;
    // Copied first: `source` may be this entity.
    const std::vector<std::shared_ptr<LayoutEntity>> children = source.m_Children;
    // Child clips are replaced above, but children are appended: 2 already here and 3 in the
    // source make 5. Cloning an entity into itself therefore doubles its children.
    m_Children.reserve(m_Children.size() + children.size());
    // AddChild makes this entity the parent of each copy, while the source's children keep their
    // own parent. It also refuses null, so each child can be dereferenced.
    for (const std::shared_ptr<LayoutEntity>& child : children)
        AddChild(LayoutEntityCopy(*child));
    // All or nothing: a single property set here keeps out every one of the source's, including
    // names this entity lacks.
    if (GetProperties().empty()) {
        for (const auto& [name, value] : source.GetProperties())
            SetProperty(name, value);
    }
}

void SubLayoutEntity::ApplySubProperties(LayoutSerializationContext& context, const serialization::Array& overrides)
{
    // Children are changed in place, so on a reference this must run after Clone; before it there
    // are no children to match. Elements apply in order, so if two set "Image" on the same child,
    // the later one stays.
    const int count = overrides.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object element = overrides.GetObject(i);
        const Symbol identifier = element.GetSymbol("entity");
        for (const std::shared_ptr<LayoutEntity>& child : m_Children) {
            if (child->GetIdentifier() == identifier) {
                // The child's class decides which keys count. A sub-layout child reads
                // "SubProperties" and calls ApplySubProperties on its own children, so nested
                // overrides can reach any depth.
                child->ApplyProperty(context, element.GetObject("properties"));
                break;
            }
        }
    }
}

void SubLayoutEntity::ApplyProperty(LayoutSerializationContext& context, const serialization::Object& properties)
{
    if (!properties.IsValid())
        return;
    if (properties.HasField("SubProperties"))
        ApplySubProperties(context, properties.GetArray("SubProperties"));
}

const LayoutEntity::AnimationClipInfo* SubLayoutEntity::GetChildAnimationClip(Symbol name) const
{
    // The result points into m_ChildClips, so a later AddChildClip or Clone on this entity can
    // leave it dangling.
    for (const AnimationClipInfo& info : m_ChildClips) {
        if (info.m_Name == name)
            return &info;
    }
    return nullptr;
}

void SubLayoutEntity::AddChild(const std::shared_ptr<LayoutEntity>& child)
{
    if (!child)
        return;
    // The link back is a plain pointer, since shared ownership both ways would keep parent and
    // child alive forever. A child held elsewhere must not use it once this entity is gone.
    child->SetParent(this);
    m_Children.push_back(child);
}

void SubLayoutEntity::AddChildClip(Symbol name, float length)
{
    // The first length listed for a name stays: "open" at 0.5 and then at 1.0 keeps 0.5. Unnamed
    // clips skip the check, so several can be listed.
    if (name != Symbol() && GetChildAnimationClip(name) != nullptr)
        return;
    m_ChildClips.push_back(AnimationClipInfo{name, length});
}

} // namespace qf::scene2d_new::layouts
