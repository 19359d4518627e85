// Loading, reloading and saving the tuning values. Every value is read by name
// with the database's converting reads, so a field stored under another
// numeric type still loads, and anything else leaves the value at its default.
#include "symbols/Tweaks.h"

#include "qf/debug/DebugMenu.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/UpdatableDatabase.h"

#include <cstdint>

namespace qf::app {

namespace {

// The position of each floor-blocking colour component in its array, in the
// order of the list.
enum TweaksFloorBlockIndex {
#define ZT_TWEAK(type, key, label)
#define ZT_TWEAK_FLOOR_BLOCK_COLOUR(key, label) kTweaksFloorBlock_##key,
#include "symbols/Tweaks.def"
#undef ZT_TWEAK_FLOOR_BLOCK_COLOUR
#undef ZT_TWEAK
    kTweaksFloorBlockCount
};

constexpr const char kTweaksOverridePath[] = "savegames/tweaks.sb";
constexpr const char kTweaksPublishedPath[] = "/published/data/tweaks.sb";
constexpr const char kTweaksMenuFolder[] = "Game/Tweaks/";

CString TweaksMenuPath(const char* label)
{
    return CString(kTweaksMenuFolder) + label;
}

CString TweaksSliderKey(const char* key, const char* suffix)
{
    return CString(key) + suffix;
}

void SaveTweaksFromMenu(void* sourcePath)
{
    Tweaks::Save(CString(static_cast<const char*>(sourcePath)));
}

// The typed write: an existing field keeps its type when the value converts
// into it, otherwise the field takes the value's own type.
template <class T>
void WriteTweak(serialization::Object& root, const char* key, const T& value)
{
    root.Set(key, value);
}

// One reader per type, so that the list can name the reader by the value's type.
void ReadTweak(const serialization::Object& root, bool* target, const char* label, const char* key)
{
    Tweaks::AddBoolean(root, target, label, key);
}

void ReadTweak(const serialization::Object& root, int* target, const char* label, const char* key)
{
    Tweaks::AddInt(root, target, label, key);
}

void ReadTweak(const serialization::Object& root, float* target, const char* label, const char* key)
{
    Tweaks::AddFloat(root, target, label, key);
}

} // namespace

#define ZT_TWEAK(type, key, label) type Tweaks::key = type();
#define ZT_TWEAK_FLOOR_BLOCK_COLOUR(key, label) int& Tweaks::key = Tweaks::s_FloorBlockColours[kTweaksFloorBlock_##key];
#include "symbols/Tweaks.def"
#undef ZT_TWEAK_FLOOR_BLOCK_COLOUR
#undef ZT_TWEAK

int Tweaks::s_FloorBlockColours[8] = {};
static_assert(kTweaksFloorBlockCount == 8, "two colours of four components");

void Tweaks::Load()
{
    // Lives only for the load: while it exists, "tweaks" is registered to it.
    UpdatableDatabase tuning("tweaks");
    serialization::Database overrideFile{CString(kTweaksOverridePath)};
    const serialization::Object root = overrideFile.IsValid() ? overrideFile.GetRoot() : tuning.GetRoot();
    debug::DebugMenu::Add("Game/Tweaks/Save Tweaks", &SaveTweaksFromMenu,
                          const_cast<char*>(kTweaksPublishedPath));
    LoadFromRoot(root);
}

void Tweaks::LoadFromRoot(const serialization::Object& root)
{
#define ZT_TWEAK(type, key, label) ReadTweak(root, &key, label, #key);
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
}

void Tweaks::AddBoolean(const serialization::Object& root, bool* target, const char* label, const char* key)
{
    *target = root.Get<bool>(key);
    const CString path = TweaksMenuPath(label);
    debug::DebugMenu::Remove(path.c_str());
    debug::DebugMenu::Add(path.c_str(), target);
}

void Tweaks::AddInt(const serialization::Object& root, int* target, const char* label, const char* key)
{
    AddNumber(root, target, label, key);
}

void Tweaks::AddFloat(const serialization::Object& root, float* target, const char* label, const char* key)
{
    AddNumber(root, target, label, key);
}

template <class T>
void Tweaks::AddNumber(const serialization::Object& root, T* target, const char* label, const char* key)
{
    *target = root.Get<T>(key);
    T minimum = T();
    T maximum = T();
    ReadSliderRange(root, key, *target, minimum, maximum);
    const CString path = TweaksMenuPath(label);
    debug::DebugMenu::Remove(path.c_str());
    debug::DebugMenu::Add(path.c_str(), target, minimum, maximum);
}

void Tweaks::ReadSliderRange(const serialization::Object& root, const char* key, int value, int& minimum,
                             int& maximum)
{
    // Taken in 64 bits and brought back within the integers, so that a large
    // stored value cannot overflow.
    const int64_t wide = int64_t(value) * 4;
    const int fourTimes = SaturateToInt32(wide);
    minimum = root.Get<int>(TweaksSliderKey(key, "_SLIDER_MIN").c_str(), value / 4);
    maximum = root.Get<int>(TweaksSliderKey(key, "_SLIDER_MAX").c_str(), fourTimes);
}

void Tweaks::ReadSliderRange(const serialization::Object& root, const char* key, float value, float& minimum,
                             float& maximum)
{
    minimum = root.Get<float>(TweaksSliderKey(key, "_SLIDER_MIN").c_str(), value * -3.0f);
    maximum = root.Get<float>(TweaksSliderKey(key, "_SLIDER_MAX").c_str(), value * 4.0f);
}

bool Tweaks::Save(const CString& sourcePath)
{
    serialization::Database database(sourcePath);
    if (!database.IsValid())
        return false;
    serialization::Object root = database.GetRoot();
#define ZT_TWEAK(type, key, label) WriteTweak(root, #key, key);
#include "symbols/Tweaks.def"
#undef ZT_TWEAK
    return database.Save(CString(kTweaksOverridePath));
}

void Tweaks::SaveFloat(serialization::Object& root, float* value, const char* /*label*/, const char* key)
{
    WriteTweak(root, key, *value);
}

Updatable* Tweaks::GetUpdatable()
{
    static TweaksUpdatable updatable;
    return &updatable;
}

void TweaksUpdatable::ApplyDatabaseUpdate(const CString& path)
{
    serialization::Database database(path);
    if (database.IsValid())
        Tweaks::LoadFromRoot(database.GetRoot());
}

} // namespace qf::app
