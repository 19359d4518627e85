#include "zorb/core/ValueArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zorb::Value;

Value Sample() {
    Value entry = Value::MakeDictionary();
    entry.Set("data", Value::MakeBool(false));
    entry.SetNumber("updateTimeStamp", 1735566300.25);
    entry.Set("raw", Value::MakeData({0, 1, 2, 255, 7}));
    entry.SetText("id", "233533342F2D");
    entry.Set("none", Value());
    Value list = Value::MakeArray();
    list.Append(Value::MakeText(""));
    list.Append(Value::MakeNumber(-0.5));
    list.Append(Value::MakeArray());
    list.Append(Value::MakeDictionary());
    entry.Set("list", list);
    return entry;
}

TEST(ZorbArchive, EveryKindReadsBackExactly) {
    const Value value = Sample();
    std::vector<uint8_t> bytes = zorb::ArchiveValue(value);
    ASSERT_FALSE(bytes.empty());
    Value back;
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), back));
    EXPECT_TRUE(back == value);
    EXPECT_EQ(back.Find("raw")->GetKind(), Value::Kind::Data);
    EXPECT_EQ(zorb::ArchiveValue(back), bytes);

    Value text = Value::MakeText("odd");
    bytes = zorb::ArchiveValue(text);
    ASSERT_TRUE(zorb::UnarchiveValue(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.AsText(), "odd");
}

TEST(ZorbArchive, DamagedArchivesGiveNothing) {
    const std::vector<uint8_t> good = zorb::ArchiveValue(Sample());
    auto damaged = [&](size_t at, uint8_t byte) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
        damaged(8, 'X'),               // the marker
        damaged(16, 2),                // the version
        damaged(3, 0xFF),              // the top FORM's size
        damaged(good.size() - 13, 'X'), // the kind of a value
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Value out = Value::MakeText("stale");
        const std::vector<uint8_t>& bytes = cases[i];
        EXPECT_FALSE(zorb::UnarchiveValue(bytes.data(), bytes.size(), out)) << i;
        EXPECT_TRUE(out.IsNull()) << i;
    }

    Value deep = Value::MakeArray();
    for (int i = 0; i < zorb::kMaxArchiveDepth; ++i) {
        Value outer = Value::MakeArray();
        outer.Append(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_TRUE(zorb::ArchiveValue(deep).empty());
}

} // namespace
