// Test support: animation data files written with the chunked-format writer,
// from rows that say what each channel holds and which fields it leaves out.
#pragma once

#include "BinxObjectBuilder.h"
#include "BinxWriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qf::app::test {

// Builds the bytes of a chunked animation data file in memory from plain rows, so that a test can
// spell out a model's channels, triggers and windows and then save the result. Write works from
// the leaves up: excludes and channels become objects first, their numbers go into the model's
// child array, and the model's number goes into the root's. Small factories turn each field into a
// tagged value, and Add turns a list of such values into one type and one object. The writer is
// the only state and lives for a single Write call.
struct AnimTriggerRow {
    std::string m_Id;
    uint16_t m_AtFrame = 0;
};

struct AnimWindowRow {
    std::string m_Id;
    uint16_t m_StartFrame = 0;
    uint16_t m_EndFrame = 0;
};

// Defaults are written like any other value: a row with m_Loop false still yields a "loop" field
// holding 0. Only a name listed in m_Omit takes the field out of the file.
struct AnimChannelRow {
    std::string m_Id;
    uint32_t m_StartFrame = 0;
    uint32_t m_EndFrame = 0;
    bool m_Loop = false;
    uint16_t m_BlendTime = 0;
    bool m_BlendSnap = false;
    bool m_UseOffset = false;
    std::vector<AnimTriggerRow> m_Triggers;
    std::vector<AnimWindowRow> m_Windows;
    // Names of fields the file leaves out ("id", "loop", ...).
    std::vector<std::string> m_Omit;
};

// Excludes come ahead of the channels in the same child array, as objects that carry nothing but
// an id.
struct AnimModelRow {
    float m_FPS = 25.0f;
    bool m_Blended = false;
    std::vector<std::string> m_Excludes;
    std::vector<AnimChannelRow> m_Channels;
};

class AnimDataFile {
public:
    // The file bytes: a root whose "Children" hold the model (or, without
    // `withModel`, an object of another type).
    static std::vector<uint8_t> Write(const AnimModelRow& model, bool withModel = true)
    {
        // A new writer for each call keeps the strings, types and object numbers of one file out
        // of the next.
        AnimDataFile file;
        std::vector<uint32_t> children;
        for (const std::string& exclude : model.m_Excludes)
            children.push_back(file.Add("exclude", {file.String("id", exclude)}));
        for (const AnimChannelRow& row : model.m_Channels)
            children.push_back(file.AddChannel(row));
        // The children have to exist by now, because this object stores their numbers. Without
        // `withModel` only the type name differs; the fields and children are the same.
        const uint32_t top = file.Add(withModel ? "model" : "scene",
                                      {Float("fps", model.m_FPS), Bool("blended", model.m_Blended), Objects(children)});
        const uint32_t root = file.Add("Root", {Objects({top})});
        file.m_Writer.AddRoot("Root", root);
        return file.m_Writer.Write();
    }

    static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // If the path can't be opened the stream is already failed, the write does nothing and the
        // result is false. An existing file is replaced, not appended to.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bool(out);
    }

private:
    // One field on its way into an object. m_Number holds the 32 bits of any single value: a
    // float's bit pattern, a bool as 0 or 1, or the number the writer gave a string. Kind 4 marks
    // an array and uses m_Objects instead.
    struct Value {
        std::string m_Name;
        uint32_t m_Kind = 1;
        uint32_t m_ValueType = 0;
        uint32_t m_Number = 0;
        std::vector<uint32_t> m_Objects;
    };

    static uint32_t Bits(float value)
    {
        uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        // Copying the bytes keeps the exact bit pattern without reading a float through an integer
        // pointer, which the aliasing rules forbid. Add reverses this before it sets the field.
        std::copy_n(reinterpret_cast<const char*>(&value), sizeof bits, reinterpret_cast<char*>(&bits));
        return bits;
    }
    static Value Float(const std::string& name, float value) { return {name, 1, 11, Bits(value), {}}; }
    static Value Bool(const std::string& name, bool value) { return {name, 1, 9, value ? 1u : 0u, {}}; }
    static Value Uint(const std::string& name, uint32_t value) { return {name, 1, 6, value, {}}; }
    static Value Ushort(const std::string& name, uint16_t value) { return {name, 1, 4, value, {}}; }
    static Value Objects(std::vector<uint32_t> objects) { return {"Children", 4, 6, 0, std::move(objects)}; }
    // Not static like its neighbours, since the text goes into this file's writer and the value
    // keeps only its number.
    Value String(const std::string& name, const std::string& text) { return {name, 1, 14, m_Writer.AddString(text), {}}; }

    uint32_t AddChannel(const AnimChannelRow& row)
    {
        std::vector<uint32_t> children;
        for (const AnimTriggerRow& trigger : row.m_Triggers)
            children.push_back(Add("trigger", {String("id", trigger.m_Id), Ushort("atframe", trigger.m_AtFrame)}));
        for (const AnimWindowRow& window : row.m_Windows)
            children.push_back(Add("window", {String("id", window.m_Id), Ushort("startframe", window.m_StartFrame),
                                              Ushort("endframe", window.m_EndFrame)}));
        std::vector<Value> values = {String("id", row.m_Id),
                                     Uint("startframe", row.m_StartFrame),
                                     Uint("endframe", row.m_EndFrame),
                                     Bool("loop", row.m_Loop),
                                     Ushort("blendTime", row.m_BlendTime),
                                     Bool("blendSnap", row.m_BlendSnap),
                                     Bool("useOffset", row.m_UseOffset),
                                     Objects(children)};
        // Dropping the value drops the field from the type as well, because Add derives the layout
        // from what is left. With m_Omit {"loop"} seven of the eight values remain. Names must
        // match exactly, "blendTime" but "startframe"; an unknown name removes nothing.
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&row](const Value& value) {
                                        return std::find(row.m_Omit.begin(), row.m_Omit.end(), value.m_Name) !=
                                               row.m_Omit.end();
                                    }),
                     values.end());
        return Add("channel", values);
    }

    // Each object gets a type of its own laid out from exactly its values.
    uint32_t Add(const std::string& typeName, const std::vector<Value>& values)
    {
        // Two channels that omit different fields therefore get two types, both named "channel".
        std::vector<zchunk::BinxField> layout;
        for (const Value& value : values)
            layout.push_back({value.m_Name, value.m_Kind, value.m_ValueType, 0});
        const zchunk::BinxType type = zchunk::BinxType::Layout(typeName, layout);
        const uint32_t typeNumber = m_Writer.AddType(type);
        zchunk::BinxObjectBuilder object(type);
        for (const Value& value : values) {
            // Arrays are handled before the switch because Objects also carries value type 6,
            // which would otherwise be set as a single unsigned number.
            if (value.m_Kind == 4) {
                object.SetArray(value.m_Name, value.m_Objects.data(), uint32_t(value.m_Objects.size()));
                continue;
            }
            // These cases mirror the factories above. There is no default, so a new value type
            // without a case here would be in the layout but never be set.
            switch (value.m_ValueType) {
            case 11: {
                float number = 0.0f;
                std::copy_n(reinterpret_cast<const char*>(&value.m_Number), sizeof number,
                            reinterpret_cast<char*>(&number));
                object.SetFloat(value.m_Name, number);
                break;
            }
            case 9:
                object.SetBoolean(value.m_Name, value.m_Number != 0);
                break;
            case 6:
                object.SetUnsignedInt(value.m_Name, value.m_Number);
                break;
            case 4:
                object.SetUnsignedShort(value.m_Name, uint16_t(value.m_Number));
                break;
            case 14:
                object.SetString(value.m_Name, value.m_Number);
                break;
            }
        }
        return m_Writer.AddObject({typeNumber, object.GetBytes(), 0});
    }

    zchunk::BinxWriter m_Writer;
};

} // namespace qf::app::test
