// One FORM holding the format's marker and the value. Each value is a data
// chunk named by its kind ("NULL", "BOOL", "NUMB" big-endian IEEE double,
// "TEXT", "DATA"), or a FORM whose first chunk is "ARRY" followed by the
// elements, or "DICT" followed by pairs of a "KEY " chunk and its value.
#include "zorb/core/ValueArchive.h"

#include "qf/IFFChunk.h"
#include "qf/IFFCodec.h"
#include "qf/MemoryInputStream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace zorb {

namespace {

constexpr char kMarker[] = "ZARC";
constexpr uint8_t kVersion = 1;

class ArchiveWriter {
public:
    bool Value(const zorb::Value& value, int depth) {
        switch (value.GetKind()) {
        case Value::Kind::Null: return Data("NULL", nullptr, 0);
        case Value::Kind::Bool: {
            uint8_t byte = value.AsBool() ? 1 : 0;
            return Data("BOOL", &byte, 1);
        }
        case Value::Kind::Number: {
            double number = value.AsNumber();
            uint64_t bits;
            std::memcpy(&bits, &number, sizeof bits);
            uint8_t bytes[8];
            for (int i = 0; i < 8; ++i)
                bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
            return Data("NUMB", bytes, 8);
        }
        case Value::Kind::Text:
            return Data("TEXT", reinterpret_cast<const uint8_t*>(value.AsText().data()), value.AsText().size());
        case Value::Kind::Data: return Data("DATA", value.AsData().data(), value.AsData().size());
        case Value::Kind::Array: {
            if (depth >= kMaxArchiveDepth)
                return false;
            size_t form = BeginForm();
            bool written = Data("ARRY", nullptr, 0);
            for (const zorb::Value& element : value.Elements())
                written = written && Value(element, depth + 1);
            return written && EndForm(form);
        }
        case Value::Kind::Dictionary: {
            if (depth >= kMaxArchiveDepth)
                return false;
            size_t form = BeginForm();
            bool written = Data("DICT", nullptr, 0);
            for (const auto& [key, element] : value.Entries()) {
                written = written && Data("KEY ", reinterpret_cast<const uint8_t*>(key.data()), key.size()) &&
                          Value(element, depth + 1);
            }
            return written && EndForm(form);
        }
        }
        return false;
    }

    size_t BeginForm() {
        Id("FORM");
        size_t at = m_Bytes.size();
        Size(0);
        return at;
    }

    bool EndForm(size_t at) {
        size_t size = m_Bytes.size() - at - 4;
        if (size > std::numeric_limits<uint32_t>::max())
            return false;
        for (int i = 0; i < 4; ++i)
            m_Bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
        return true;
    }

    bool Data(const char* id, const uint8_t* bytes, size_t size) {
        if (size > std::numeric_limits<uint32_t>::max() - 1)
            return false;
        Id(id);
        Size(static_cast<uint32_t>(size));
        if (size)
            m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        if (size & 1)
            m_Bytes.push_back(0);
        return true;
    }

    std::vector<uint8_t> m_Bytes;

private:
    void Id(const char* id) { m_Bytes.insert(m_Bytes.end(), id, id + 4); }
    void Size(uint32_t size) {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(size >> (24 - 8 * i)));
    }
};

// The chunk's identifier against a four-character one, character by
// character: the reader names a chunk with one wide character a byte, and a
// wide string made for each comparison was most of the reading.
bool IsNamed(const qf::IFFChunk& chunk, const char* id) {
    const qf::String& name = chunk.GetName();
    if (name.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (name[i] != wchar_t(uint8_t(id[i])))
            return false;
    return true;
}

// A data chunk's bytes where the chunk holds them; the value made from them
// copies them once.
std::string_view BytesOf(const qf::IFFChunk& chunk) {
    const uint8_t* data = chunk.GetChunkData();
    return data ? std::string_view(reinterpret_cast<const char*>(data), chunk.GetSize()) : std::string_view();
}

bool ReadArchived(const qf::IFFChunk& chunk, Value& out, int depth) {
    if (chunk.GetKind() == qf::IFFChunk::KIND_FORM) {
        if (depth >= kMaxArchiveDepth)
            return false;
        const std::shared_ptr<qf::IFFChunk> first = chunk.GetChild(0);
        if (!first || first->GetKind() != qf::IFFChunk::KIND_DATA)
            return false;
        if (IsNamed(*first, "ARRY")) {
            out = Value::MakeArray();
            for (int i = 1; i < chunk.GetChildCount(); ++i) {
                Value element;
                if (!ReadArchived(*chunk.GetChild(i), element, depth + 1))
                    return false;
                out.Append(std::move(element));
            }
            return true;
        }
        if (IsNamed(*first, "DICT")) {
            if (chunk.GetChildCount() % 2 != 1)
                return false;
            out = Value::MakeDictionary();
            for (int i = 1; i < chunk.GetChildCount(); i += 2) {
                std::shared_ptr<qf::IFFChunk> key = chunk.GetChild(i);
                Value element;
                if (key->GetKind() != qf::IFFChunk::KIND_DATA || !IsNamed(*key, "KEY ") ||
                    !ReadArchived(*chunk.GetChild(i + 1), element, depth + 1))
                    return false;
                out.Set(BytesOf(*key), std::move(element));
            }
            return true;
        }
        return false;
    }
    if (chunk.GetKind() != qf::IFFChunk::KIND_DATA)
        return false;
    const std::string_view bytes = BytesOf(chunk);
    if (IsNamed(chunk, "NULL") && bytes.empty()) {
        out = Value();
        return true;
    }
    if (IsNamed(chunk, "BOOL") && bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) <= 1) {
        out = Value::MakeBool(bytes[0] == 1);
        return true;
    }
    if (IsNamed(chunk, "NUMB") && bytes.size() == 8) {
        uint64_t bits = 0;
        for (char byte : bytes)
            bits = (bits << 8) | static_cast<uint8_t>(byte);
        double number;
        std::memcpy(&number, &bits, sizeof number);
        out = Value::MakeNumber(number);
        return true;
    }
    if (IsNamed(chunk, "TEXT")) {
        out = Value::MakeText(std::string(bytes));
        return true;
    }
    if (IsNamed(chunk, "DATA")) {
        out = Value::MakeData(Value::Bytes(bytes.begin(), bytes.end()));
        return true;
    }
    return false;
}

} // namespace

std::vector<uint8_t> ArchiveValue(const Value& value) {
    ArchiveWriter writer;
    size_t form = writer.BeginForm();
    if (!writer.Data(kMarker, &kVersion, 1) || !writer.Value(value, 0) || !writer.EndForm(form))
        return {};
    return std::move(writer.m_Bytes);
}

bool UnarchiveValue(const uint8_t* bytes, size_t size, Value& out) {
    out = Value();
    if (!bytes || size < 8 || size > std::numeric_limits<uint32_t>::max())
        return false;
    std::shared_ptr<qf::IFFChunk> top =
        qf::IFFCodec::Load(std::make_unique<qf::MemoryInputStream>(bytes, static_cast<uint32_t>(size)));
    if (!top || top->GetKind() != qf::IFFChunk::KIND_FORM || top->GetChildCount() != 2)
        return false;
    std::shared_ptr<qf::IFFChunk> marker = top->GetChild(0);
    if (marker->GetKind() != qf::IFFChunk::KIND_DATA || !IsNamed(*marker, kMarker) || BytesOf(*marker) != std::string_view(reinterpret_cast<const char*>(&kVersion), 1))
        return false;
    Value value;
    if (!ReadArchived(*top->GetChild(1), value, 0))
        return false;
    out = std::move(value);
    return true;
}

} // namespace zorb
