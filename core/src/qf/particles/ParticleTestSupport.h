// Test support for the particle suites: effect files written with the
// chunked-format writer, and effects built in code with a fixed seed and
// readers of what they wrote into the shared vertex buffer.
#pragma once

#include "BinxObjectBuilder.h"
#include "BinxWriter.h"

#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"
#include "qf/particles/CachedParticleEffect.h"
#include "qf/particles/EmissionMode.h"
#include "qf/particles/Emitter.h"
#include "qf/particles/ParticleEffect.h"
#include "qf/particles/ParticleMode.h"
#include "qf/serialization/DeserializationEngine.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace particles::test {

// One field of an object in an effect file.
struct FieldValue {
    // Selects which value member below is in use, and through KindOf and ValueTypeOf how the field
    // is laid out in the file.
    enum Kind { FLOAT, UINT, INT, BOOL, STRING, FLOATS, OBJECTS };
    std::string m_Name;
    Kind m_Kind = FLOAT;
    float m_Float = 0.0f;
    // Shared by UINT, INT and BOOL: the number itself, the bits of a signed number, or 0 and 1.
    uint32_t m_Uint = 0;
    std::string m_Text;
    std::vector<float> m_Floats;
    // Object numbers as returned by EffectFile::Add.
    std::vector<uint32_t> m_Objects;
};

// Sets only name and kind; the short builders below fill in the one value member that belongs to
// the kind.
inline FieldValue Field(const std::string& name, FieldValue::Kind kind)
{
    FieldValue field;
    field.m_Name = name;
    field.m_Kind = kind;
    return field;
}
inline FieldValue F(const std::string& name, float value)
{
    FieldValue field = Field(name, FieldValue::FLOAT);
    field.m_Float = value;
    return field;
}
inline FieldValue U(const std::string& name, uint32_t value)
{
    FieldValue field = Field(name, FieldValue::UINT);
    field.m_Uint = value;
    return field;
}
inline FieldValue I(const std::string& name, int32_t value)
{
    FieldValue field = Field(name, FieldValue::INT);
    // Add casts the bits back, so negative numbers survive: -3 is held as 4294967293 and written
    // as -3.
    field.m_Uint = uint32_t(value);
    return field;
}
inline FieldValue B(const std::string& name, bool value)
{
    FieldValue field = Field(name, FieldValue::BOOL);
    field.m_Uint = value ? 1 : 0;
    return field;
}
inline FieldValue S(const std::string& name, const std::string& value)
{
    FieldValue field = Field(name, FieldValue::STRING);
    // Only the text is held here. It enters the string table of a file when Add writes the object.
    field.m_Text = value;
    return field;
}
inline FieldValue Fs(const std::string& name, std::vector<float> values)
{
    FieldValue field = Field(name, FieldValue::FLOATS);
    field.m_Floats = std::move(values);
    return field;
}
inline FieldValue Children(std::vector<uint32_t> objects)
{
    // The name is fixed, since effects, emitters, particle definitions and curves all list their
    // parts under "Children".
    FieldValue field = Field("Children", FieldValue::OBJECTS);
    field.m_Objects = std::move(objects);
    return field;
}

// Objects are added children first; each gets a type of its own laid out
// from exactly the fields given, so a field left out is missing in the file.
class EffectFile {
public:
    // Works in two passes, first the layout of the type from all fields and then the values set by
    // name. The returned number is what Children, Write and Load take, which is why the parts of
    // an object have to be added before it.
    uint32_t Add(const std::string& typeName, const std::vector<FieldValue>& fields)
    {
        std::vector<zchunk::BinxField> layout;
        for (const FieldValue& field : fields)
            layout.push_back({field.m_Name, KindOf(field), ValueTypeOf(field), 0});
        const zchunk::BinxType type = zchunk::BinxType::Layout(typeName, layout);
        const uint32_t typeNumber = m_Writer.AddType(type);
        zchunk::BinxObjectBuilder object(type);
        for (const FieldValue& field : fields) {
            // Each setter has to match the layout that KindOf and ValueTypeOf gave the same field;
            // a new kind needs a case in all the places.
            switch (field.m_Kind) {
            case FieldValue::FLOAT:
                object.SetFloat(field.m_Name, field.m_Float);
                break;
            case FieldValue::UINT:
                object.SetUnsignedInt(field.m_Name, field.m_Uint);
                break;
            case FieldValue::INT:
                object.SetInt(field.m_Name, int32_t(field.m_Uint));
                break;
            case FieldValue::BOOL:
                object.SetBoolean(field.m_Name, field.m_Uint != 0);
                break;
            case FieldValue::STRING:
                // The object stores what AddString returns for the text, not the characters
                // themselves.
                object.SetString(field.m_Name, m_Writer.AddString(field.m_Text));
                break;
            case FieldValue::FLOATS:
                object.SetArray(field.m_Name, field.m_Floats.data(), uint32_t(field.m_Floats.size()));
                break;
            case FieldValue::OBJECTS:
                object.SetArray(field.m_Name, field.m_Objects.data(), uint32_t(field.m_Objects.size()));
                break;
            }
        }
        return m_Writer.AddObject({typeNumber, object.GetBytes(), 0});
    }

    // The bytes of the file with `root` as its only root.
    std::vector<uint8_t> Write(uint32_t root)
    {
        // The writer keeps its roots, so the root is the only one as long as Write or Load is
        // called once for a file.
        m_Writer.AddRoot("Root", root);
        return m_Writer.Write();
    }

    // The file with `root` as its only root, read back.
    std::shared_ptr<qf::serialization_old::DeserializationEngine> Load(uint32_t root)
    {
        m_Writer.AddRoot("Root", root);
        // Held in a member because the stream below gets just a pointer and a size; the bytes stay
        // in place for the life of this file or until the next Load.
        m_Bytes = m_Writer.Write();
        return qf::serialization_old::DeserializationEngine::Create(
            qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(m_Bytes.data(), uint32_t(m_Bytes.size()))));
    }

private:
    static uint32_t KindOf(const FieldValue& field)
    {
        // 3 for an array of floats, 4 for an array of objects and 1 for a single value.
        return field.m_Kind == FieldValue::FLOATS ? 3 : field.m_Kind == FieldValue::OBJECTS ? 4 : 1;
    }
    static uint32_t ValueTypeOf(const FieldValue& field)
    {
        // An array has the value type of its elements, so FLOAT and FLOATS share 11. Object lists
        // share 6 with unsigned numbers, as they are written as object numbers.
        switch (field.m_Kind) {
        case FieldValue::FLOAT:
        case FieldValue::FLOATS:
            return 11;
        case FieldValue::UINT:
        case FieldValue::OBJECTS:
            return 6;
        case FieldValue::INT:
            return 5;
        case FieldValue::BOOL:
            return 9;
        case FieldValue::STRING:
            return 14;
        }
        // Not reached for the listed kinds; it gives the function a result on every path.
        return 0;
    }

    // Collects types, strings, objects and roots over all calls of Add, so numbers are valid only
    // within the same EffectFile.
    zchunk::BinxWriter m_Writer;
    std::vector<uint8_t> m_Bytes;
};

// An emission mode that emits straight up (+y) at `rate` from the origin
// with the given speed and no deviations.
inline midp::ReferenceCountedPointer<EmissionMode> StraightEmission(float rate, float speed)
{
    midp::ReferenceCountedPointer<EmissionMode> mode(new EmissionMode());
    mode->m_EmissionRate = rate;
    mode->m_InitialSpeed = speed;
    // The zeros are written out because a new mode brings defaults of its own. Without deviations
    // every particle starts with the same speed and direction.
    mode->m_InitialSpeedDeviation = 0.0f;
    mode->m_EmissionAngle = 0.0f;
    mode->m_EmissionAngleDeviation = 0.0f;
    return mode;
}

// The deviation stays 0, so each particle has the same mean lifetime. The appearance is empty but
// not null, and no curves are set.
inline midp::ReferenceCountedPointer<ParticleMode> LivingMode(float lifetimeMilliseconds)
{
    midp::ReferenceCountedPointer<ParticleMode> mode(new ParticleMode());
    mode->m_MeanLifetime = lifetimeMilliseconds;
    mode->m_Appearance = new m3g::Appearance();
    return mode;
}

// A keyframe sequence of one keyframe at time 0.
inline midp::ReferenceCountedPointer<m3g::KeyframeSequence> Constant(std::initializer_list<float> values)
{
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> sequence(
        new m3g::KeyframeSequence(1, int(values.size()), m3g::KeyframeSequence::LINEAR));
    // With a single keyframe there is nothing to interpolate, so the curve keeps these values.
    sequence->SetKeyframe(0, 0, values.begin());
    return sequence;
}

// An effect of one emitter per entry, seeded with 1.
struct EmitterSpec {
    // 0 and 1 make quads, 2 cylinders and 4 two-colour quads; other types get no particles.
    int m_Type;
    int m_Count;
    midp::ReferenceCountedPointer<ParticleMode> m_ParticleMode;
    midp::ReferenceCountedPointer<EmissionMode> m_EmissionMode;
};

// Builds the node directly from emitters, without a file, the loader or a cached effect.
inline midp::ReferenceCountedPointer<ParticleEffect> MakeEffect(const std::vector<EmitterSpec>& specs)
{
    midp::array<Emitter*> emitters(int(specs.size()));
    for (size_t i = 0; i < specs.size(); ++i)
        emitters[int(i)] = Emitter::CreateEmitter(specs[i].m_Type, specs[i].m_Count, specs[i].m_ParticleMode,
                                                  specs[i].m_EmissionMode);
    midp::ReferenceCountedPointer<ParticleEffect> effect(new ParticleEffect(emitters));
    // A fixed seed makes the random deviations the same in each run, so tests can compare exact
    // results.
    effect->GetRandom()->SetSeed(1);
    return effect;
}

// One update with identity transforms except the camera placement.
inline void Step(ParticleEffect* effect, int time, const m3g::Transform& camera = m3g::Transform())
{
    const m3g::Transform identity;
    m3g::Transform inverse(camera);
    // Invert works in place, so it is applied to a copy and `camera` itself stays usable for the
    // call below, which takes both.
    inverse.Invert();
    effect->Update(time, &identity, &camera, &inverse);
}

// Looks at each slot instead of relying on the active count. The emitter must have particles, as
// the pointer is used without a check.
inline int AliveCount(const Emitter* emitter)
{
    const Particles* particles = emitter->GetParticles();
    int alive = 0;
    for (int i = 0; i < particles->GetSlotCount(); ++i)
        alive += particles->IsAlive(i) ? 1 : 0;
    return alive;
}

// The float values of `count` vertices from `first` of an array.
inline std::vector<float> Floats(const m3g::VertexArray* array, int first, int count)
{
    // Room for every component: 2 vertices of 3 components need 6 floats.
    std::vector<float> values(size_t(count * array->GetComponentCount()));
    array->Get(first, count, values.data());
    return values;
}

inline std::vector<int> Bytes(const m3g::VertexArray* array, int first, int count)
{
    std::vector<signed char> raw(size_t(count * array->GetComponentCount()));
    array->Get(first, count, raw.data());
    std::vector<int> values;
    // The array gives signed bytes. Going through uint8_t brings them to 0 to 255, so -1 is
    // returned as 255, which suits colours.
    for (signed char byte : raw)
        values.push_back(int(uint8_t(byte)));
    return values;
}

} // namespace particles::test
