// One FORM holding the format's marker and the value. Each value is a data
// chunk named by its kind ("NULL", "BOOL", "NUMB" big-endian IEEE double,
// "TEXT", "DATA"), or a FORM whose first chunk is "ARRY" followed by the
// elements, or "DICT" followed by pairs of a "KEY " chunk and its value.
#include "zorb/core/ValueArchive.h"

#include <algorithm>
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

// Reads an archive straight from its bytes, making each value as its chunk
// is reached: a tree of the engine's chunks first, each with its own name,
// bytes and shared owner, was most of a cache's loading. The chunks are read
// as the engine's chunk reader reads them, so the same bytes are refused: a
// chunk must fit its group and the bytes left, fillers are passed over, a
// pad byte is taken when there is one, and the few bytes at a group's end
// too small for a chunk are skipped. Groups other than a FORM never hold a
// value, so they are refused where they stand.
class ArchiveReader {
public:
    ArchiveReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    bool Archive(zorb::Value& out) {
        Chunk top;
        if (!Next(std::numeric_limits<uint64_t>::max(), false, top) || top.kind != Kind::Form)
            return false;
        int children = 0;
        const bool read = Children(top, [&](Chunk& child) {
            switch (children++) {
            case 0:
                return child.kind == Kind::Data && IsId(child, kMarker) &&
                       child.bytes == std::string_view(reinterpret_cast<const char*>(&kVersion), 1);
            case 1: return Value(child, out, 0);
            default: return false;
            }
        });
        return read && children == 2;
    }

private:
    enum class Kind { Form, OtherGroup, Filler, Data };

    struct Chunk {
        char id[4];
        Kind kind = Kind::Data;
        uint32_t size = 0;
        // The bytes the chunk took so far, its header included.
        uint64_t taken = 0;
        std::string_view bytes;
    };

    static bool IsId(const char* id, const char* text) { return std::memcmp(id, text, 4) == 0; }
    static bool IsId(const Chunk& chunk, const char* text) { return IsId(chunk.id, text); }

    size_t Left() const { return m_Size - m_At; }

    bool Take(void* out, size_t count) {
        if (Left() < count)
            return false;
        std::memcpy(out, m_Bytes + m_At, count);
        m_At += count;
        return true;
    }

    // A pad byte after an odd size, when the bytes hold one.
    void Pad(Chunk& chunk) {
        if ((chunk.size & 1) && Left() > 0) {
            ++m_At;
            ++chunk.taken;
        }
    }

    // The next chunk's header inside `limit` bytes; a data chunk's bytes and
    // a filler are taken with it, a FORM's children are left to the caller.
    bool Next(uint64_t limit, bool nested, Chunk& chunk) {
        if (!Take(chunk.id, 4))
            return false;
        chunk.taken = 4;
        if (IsId(chunk, "FORM")) {
            chunk.kind = Kind::Form;
        } else if (IsId(chunk, "CAT ") || IsId(chunk, "LIST") || IsId(chunk, "PROP")) {
            chunk.kind = Kind::OtherGroup;
        } else if (IsId(chunk, "    ")) {
            chunk.kind = Kind::Filler;
        } else if ((std::memcmp(chunk.id, "FOR", 3) == 0 || std::memcmp(chunk.id, "LIS", 3) == 0 ||
                    std::memcmp(chunk.id, "CAT", 3) == 0) &&
                   chunk.id[3] >= '1' && chunk.id[3] <= '9') {
            return false;
        } else {
            chunk.kind = Kind::Data;
        }
        // No value stands in a LIST, a CAT or a PROP, and none is refused
        // later than here.
        if (chunk.kind == Kind::OtherGroup || (chunk.kind == Kind::Data && !nested))
            return false;
        uint8_t size[4];
        if (!Take(size, 4))
            return false;
        chunk.size = uint32_t(size[0]) << 24 | uint32_t(size[1]) << 16 | uint32_t(size[2]) << 8 | size[3];
        chunk.taken = 8;
        if (chunk.taken > limit || chunk.size > limit - chunk.taken)
            return false;
        if (chunk.kind == Kind::Form)
            return true;
        if (Left() < chunk.size)
            return false;
        chunk.bytes = std::string_view(reinterpret_cast<const char*>(m_Bytes + m_At), chunk.size);
        m_At += chunk.size;
        chunk.taken += chunk.size;
        Pad(chunk);
        return true;
    }

    // Hands each of a FORM's chunks but its fillers to `child`, which reads
    // a FORM's own children; false at the first that fails.
    template <class Child>
    bool Children(Chunk& form, Child&& child) {
        // What each child really took is subtracted, as the engine's reader
        // does: a pad byte past the group's end is the group's too.
        int64_t remaining = form.size;
        while (remaining > 7) {
            Chunk next;
            if (!Next(uint64_t(remaining), true, next))
                return false;
            if (next.kind != Kind::Filler && !child(next))
                return false;
            form.taken += next.taken;
            remaining -= int64_t(next.taken);
        }
        if (remaining > 0) {
            const size_t skipped = std::min<size_t>(size_t(remaining), Left());
            m_At += skipped;
            form.taken += skipped;
        }
        return true;
    }

    bool Value(Chunk& chunk, zorb::Value& out, int depth) {
        if (chunk.kind == Kind::Form)
            return Group(chunk, out, depth);
        const std::string_view bytes = chunk.bytes;
        if (IsId(chunk, "NULL") && bytes.empty()) {
            out = zorb::Value();
            return true;
        }
        if (IsId(chunk, "BOOL") && bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) <= 1) {
            out = zorb::Value::MakeBool(bytes[0] == 1);
            return true;
        }
        if (IsId(chunk, "NUMB") && bytes.size() == 8) {
            uint64_t bits = 0;
            for (char byte : bytes)
                bits = (bits << 8) | static_cast<uint8_t>(byte);
            double number;
            std::memcpy(&number, &bits, sizeof number);
            out = zorb::Value::MakeNumber(number);
            return true;
        }
        if (IsId(chunk, "TEXT")) {
            out = zorb::Value::MakeText(std::string(bytes));
            return true;
        }
        if (IsId(chunk, "DATA")) {
            out = zorb::Value::MakeData(zorb::Value::Bytes(bytes.begin(), bytes.end()));
            return true;
        }
        return false;
    }

    // An array or a dictionary: its first chunk says which.
    bool Group(Chunk& form, zorb::Value& out, int depth) {
        if (depth >= kMaxArchiveDepth)
            return false;
        enum { First, Array, Key, Entry } expect = First;
        std::string_view key;
        const bool read = Children(form, [&](Chunk& child) {
            switch (expect) {
            case First:
                if (child.kind != Kind::Data)
                    return false;
                if (IsId(child, "ARRY")) {
                    out = zorb::Value::MakeArray();
                    expect = Array;
                    return true;
                }
                if (IsId(child, "DICT")) {
                    out = zorb::Value::MakeDictionary();
                    expect = Key;
                    return true;
                }
                return false;
            case Array: {
                zorb::Value element;
                if (!Value(child, element, depth + 1))
                    return false;
                out.Append(std::move(element));
                return true;
            }
            case Key:
                if (child.kind != Kind::Data || !IsId(child, "KEY "))
                    return false;
                key = child.bytes;
                expect = Entry;
                return true;
            case Entry: {
                zorb::Value element;
                if (!Value(child, element, depth + 1))
                    return false;
                out.Set(key, std::move(element));
                expect = Key;
                return true;
            }
            }
            return false;
        });
        // A FORM without its kind, or a key without its value, is no value.
        return read && (expect == Array || expect == Key);
    }

    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_At = 0;
};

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
    Value value;
    if (!ArchiveReader(bytes, size).Archive(value))
        return false;
    out = std::move(value);
    return true;
}

} // namespace zorb
