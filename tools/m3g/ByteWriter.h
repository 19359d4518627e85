// A growing byte block with the little-endian writes of scene files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zm3g {

class ByteWriter {
public:
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void Bool(bool value) { U8(value ? 1 : 0); }
    void U16(uint16_t value) { Raw(&value, 2); }
    void I16(int16_t value) { Raw(&value, 2); }
    void U32(uint32_t value) { Raw(&value, 4); }
    void I32(int32_t value) { Raw(&value, 4); }
    void F32(float value) { Raw(&value, 4); }
    void Floats(const float* values, int count)
    {
        for (int i = 0; i < count; ++i)
            F32(values[i]);
    }
    void Bytes(const std::vector<uint8_t>& bytes) { m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end()); }
    void Text(const std::string& text) { m_Bytes.insert(m_Bytes.end(), text.begin(), text.end()); }

    const std::vector<uint8_t>& Get() const { return m_Bytes; }
    std::vector<uint8_t>& Get() { return m_Bytes; }

private:
    // Scene files are little-endian, as is every machine the engine runs on.
    void Raw(const void* value, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }

    std::vector<uint8_t> m_Bytes;
};

} // namespace zm3g
