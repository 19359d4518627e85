// Tests of the three byte orders: byte layout of a written int and reading it back.
#include "microedition/nio/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ByteOrder, IntsWrittenAndReadBack)
{
    const nio::LittleEndianByteOrder little;
    const nio::BigEndianByteOrder big;
    int native = 0x01020304;
    signed char machine[4];
    std::memcpy(machine, &native, 4);

    struct Case {
        const char* what;
        const nio::ByteOrder* order;
        signed char bytes[4];
    };
    const Case cases[] = {
        {"big endian", &big, {1, 2, 3, 4}},
        {"big endian constant", nio::ByteOrder::BIG_ENDIAN, {1, 2, 3, 4}},
        {"little endian", &little, {4, 3, 2, 1}},
        {"native", nio::ByteOrder::NATIVE, {machine[0], machine[1], machine[2], machine[3]}},
    };
    for (const Case& c : cases) {
        signed char written[4] = {};
        c.order->PutInt(written, 0x01020304);
        EXPECT_EQ(std::memcmp(written, c.bytes, 4), 0) << c.what;
        EXPECT_EQ(c.order->GetInt(written), 0x01020304) << c.what;
        // The sign bit and high bytes survive as well.
        c.order->PutInt(written, -2);
        EXPECT_EQ(c.order->GetInt(written), -2) << c.what;
    }
}

} // namespace
