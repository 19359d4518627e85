// The game's fixed table of tuning values, read directly as static members
// named by their keys: loaded at start-up from the tuning database (or the
// local override), and again in place when a content update delivers a newer
// tuning database.
#pragma once

#include "qf/String.h"
#include "symbols/Updatable.h"

namespace qf::serialization {
class Object;
} // namespace qf::serialization

namespace qf::app {

class Tweaks {
public:
    // One member per value, named by its key; all zero until the first load.
    // The floor-blocking colour components are references into one array,
    // so the two colours lie consecutively in memory.
#define ZT_TWEAK(type, key, label) static type key;
#define ZT_TWEAK_FLOOR_BLOCK_COLOUR(key, label) static int& key;
#include "symbols/Tweaks.def"
#undef ZT_TWEAK_FLOOR_BLOCK_COLOUR
#undef ZT_TWEAK

    // The start-up load: the override "savegames/tweaks.sb" when it loads,
    // else the newest copy of the tuning database. The two are never merged:
    // a key missing from the override reads as zero.
    static void Load();
    // Reads every value from `root`; an invalid root gives every value its default.
    static void LoadFromRoot(const serialization::Object& root);

    // Each reads one value into `target` (false, 0 or 0.0 when the root is
    // invalid, the field is missing or does not convert) and registers its
    // developer control "Game/Tweaks/" + label; numbers also read their
    // slider range from key + "_SLIDER_MIN" and key + "_SLIDER_MAX".
    static void AddBoolean(const serialization::Object& root, bool* target, const char* label, const char* key);
    static void AddInt(const serialization::Object& root, int* target, const char* label, const char* key);
    static void AddFloat(const serialization::Object& root, float* target, const char* label, const char* key);

    // The range of a number's developer slider: the root's key + "_SLIDER_MIN"
    // and key + "_SLIDER_MAX" fields, read as the value's type, else value / 4
    // (truncated toward zero) to value * 4 for an integer, kept within the
    // integers, and value * -3 to value * 4 for a float.
    static void ReadSliderRange(const serialization::Object& root, const char* key, int value, int& minimum,
                                int& maximum);
    static void ReadSliderRange(const serialization::Object& root, const char* key, float value, float& minimum,
                                float& maximum);

    // Writes the current values into a copy of the database at `sourcePath`
    // and stores it as the local override. False, with nothing written, when
    // the source does not load or the override cannot be saved.
    static bool Save(const CString& sourcePath);
    // Writes `*value` into the field named `key`; the label takes no part.
    static void SaveFloat(serialization::Object& root, float* value, const char* label, const char* key);

    // The owner of the "tweaks" data set that content updates are handed to.
    static Updatable* GetUpdatable();

private:
    // AddInt and AddFloat: the value, then its slider.
    template <class T>
    static void AddNumber(const serialization::Object& root, T* target, const char* label, const char* key);

    static int s_FloorBlockColours[8];
};

// Reloads every value from a newly written tuning database; the override is
// not consulted, so the new values stand until the next start.
class TweaksUpdatable : public Updatable {
public:
    void ApplyDatabaseUpdate(const CString& path) override;
};

} // namespace qf::app
