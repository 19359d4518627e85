// Tests of direct byte buffers and their float views: allocation, the byte
// order a view needs, where a view starts and how its writes land.
#include "microedition/nio/DirectByteBuffer.h"
#include "microedition/nio/NativeDirectFloatBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using nio::ByteBuffer;
using nio::ByteOrder;
using nio::DirectByteBuffer;
using nio::FloatBuffer;

// Checks byte buffers by looking at the raw bytes underneath them. Buffers are made, given the
// native order and sometimes a position, and then viewed as floats; the order has to be set before
// the view is requested, or none is returned. Writes through the view are read back from the bytes
// with a copy, so the tests see where each float really landed.
float FloatAt(const DirectByteBuffer& bytes, int byteOffset)
{
    float value;
    std::memcpy(&value, bytes.GetData() + byteOffset, sizeof(value));
    return value;
}

TEST(DirectByteBuffer, AllocationAndDefaults)
{
    struct Case {
        int capacity;
        bool made;
    };
    // Zero is a valid capacity and gives a buffer without data, while a negative one gives null.
    const Case cases[] = {{16, true}, {0, true}, {-1, false}};
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<ByteBuffer> buffer(ByteBuffer::AllocateDirect(c.capacity));
        ASSERT_EQ(buffer.get() != nullptr, c.made) << c.capacity;
        if (!buffer)
            continue;
        EXPECT_EQ(buffer->Capacity(), c.capacity);
        EXPECT_EQ(buffer->Limit(), c.capacity);
        EXPECT_EQ(buffer->Position(), 0);
        EXPECT_EQ(buffer->Mark(), -1);
        EXPECT_EQ(buffer->Order(), ByteOrder::BIG_ENDIAN);
        EXPECT_FALSE(buffer->IsReadOnly());
    }
}

TEST(DirectByteBuffer, GetIntReadsInTheBuffersOrder)
{
    midp::ReferenceCountedPointer<DirectByteBuffer> buffer(new DirectByteBuffer(8));
    const signed char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(buffer->GetData(), bytes, 8);
    // No order has been set, so the big-endian default makes 1, 2, 3, 4 read as 0x01020304 on
    // every machine.
    EXPECT_EQ(buffer->GetInt(), 0x01020304);
    EXPECT_EQ(buffer->Position(), 4);
    buffer->Order(nio::ByteOrder::NATIVE);
    int native;
    // The expected value is formed by copying the second four bytes into an int, so the test holds
    // on machines of either byte order.
    std::memcpy(&native, bytes + 4, 4);
    EXPECT_EQ(buffer->GetInt(), native);
    buffer->Rewind();
    EXPECT_EQ(buffer->Position(), 0);
}

TEST(DirectByteBuffer, FloatViewNeedsTheNativeOrder)
{
    midp::ReferenceCountedPointer<DirectByteBuffer> bytes(new DirectByteBuffer(16));
    EXPECT_EQ(bytes->AsFloatBuffer(), nullptr) << "big-endian when made";
    bytes->Order(ByteOrder::NATIVE);
    midp::ReferenceCountedPointer<FloatBuffer> view(bytes->AsFloatBuffer());
    ASSERT_NE(view.get(), nullptr);
    EXPECT_EQ(view->Order(), ByteOrder::NATIVE);
    EXPECT_EQ(view->Capacity(), 4);
}

TEST(DirectByteBuffer, FloatViewStartsAtTheBytePosition)
{
    midp::ReferenceCountedPointer<DirectByteBuffer> bytes(new DirectByteBuffer(16));
    std::memset(bytes->GetData(), 0, 16);
    bytes->Order(ByteOrder::NATIVE);
    bytes->Position(4);
    midp::ReferenceCountedPointer<FloatBuffer> view(bytes->AsFloatBuffer());
    ASSERT_NE(view.get(), nullptr);
    // The view covers bytes 4 to 15, so (16 - 4) / 4 = 3 floats, and its float i lies at byte 4 +
    // 4 * i.
    EXPECT_EQ(view->Capacity(), 3);
    EXPECT_EQ(view->Limit(), 3);

    view->Put(1.5f);
    // Index 2 counts from the view's start, so 9.0 lands at byte 4 + 8 = 12.
    view->Put(2, 9.0f);
    EXPECT_EQ(view->Position(), 1) << "an absolute write leaves the position";
    const float pair[3] = {7.0f, 8.0f, 2.5f};
    // Offset 2 and count 1 pick the 2.5 alone. It goes to position 1, which is byte 8, and moves
    // the position to 2.
    view->Put(pair, 2, 1);
    EXPECT_EQ(view->Position(), 2);
    // The bytes before the view's start keep their 0.
    EXPECT_EQ(FloatAt(*bytes, 0), 0.0f);
    EXPECT_EQ(FloatAt(*bytes, 4), 1.5f);
    EXPECT_EQ(FloatAt(*bytes, 8), 2.5f);
    EXPECT_EQ(FloatAt(*bytes, 12), 9.0f);

    nio::NativeDirectFloatBuffer* native = static_cast<nio::NativeDirectFloatBuffer*>(view.get());
    float* direct = view->LockBuffer();
    EXPECT_EQ(native->GetLockCount(), 1);
    // The locked pointer addresses the view's first float whatever its position, which is 2 by
    // now, so byte 4 is overwritten.
    direct[0] = -1.0f;
    view->Unlock();
    EXPECT_EQ(native->GetLockCount(), 0);
    EXPECT_EQ(FloatAt(*bytes, 4), -1.0f);

    // A position past the limit gives an empty view, not a negative one.
    bytes->Position(20);
    // Here (16 - 20) / 4 would be -1; the capacity has to stop at 0.
    midp::ReferenceCountedPointer<FloatBuffer> empty(bytes->AsFloatBuffer());
    EXPECT_EQ(empty->Capacity(), 0);
}

TEST(DirectByteBuffer, FloatViewKeepsTheBytesAlive)
{
    // A plain pointer on purpose: it adds no reference, so the count of 1 checked below is the
    // view's own.
    DirectByteBuffer* bytes = new DirectByteBuffer(8);
    bytes->Order(ByteOrder::NATIVE);
    midp::ReferenceCountedPointer<FloatBuffer> view(bytes->AsFloatBuffer());
    EXPECT_EQ(bytes->GetReferenceCount(), 1);
    view->Put(0, 3.0f);
    EXPECT_EQ(FloatAt(*bytes, 0), 3.0f);
    // The plain pointer dangles after this and must not be used again.
    view.reset(); // the last reference: the bytes go with the view
}

} // namespace
