// Bulk items: views into a loaded image that keep it alive, in-memory
// buffers shared between holders, and saving both kinds.
#include "qf/serialization/BulkItem.h"

#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace qf::serialization {
namespace {

// Follows bulk items through both of their forms. SaveWithItem writes a database holding these ten
// bytes, and loading that image gives items that view it; items created in memory share a buffer
// instead. The tests then check who keeps the bytes alive, what clearing one holder does to the
// others, and what a lookup gives when there is no item.
const uint8_t kTen[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// With `asField` the root's blob field refers to the item, so it can be reached by name; without
// it the item can be reached only by its index.
MemoryBuffer SaveWithItem(bool asField)
{
    Database database;
    const int32_t index = database.CreateBulkItem(MemoryBuffer(kTen, sizeof(kTen)));
    // A bulk field holds the item's four-byte index, not its bytes. The type is passed because the
    // new root has no such field yet.
    if (asField)
        std::memcpy(database.GetRoot().GetDataForWrite("blob", FieldType(TYPE_BULK, 0)), &index, 4);
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    EXPECT_TRUE(database.Save(stream));
    return buffer;
}

TEST(BulkItem, LoadedItemViewsTheImageAndOutlivesTheDatabase)
{
    const MemoryBuffer image = SaveWithItem(true);
    BulkItem item;
    {
        MemoryInputStream stream(image.GetData(), uint32_t(image.GetSize()));
        Database database(stream);
        ASSERT_TRUE(database.IsValid());
        item = database.GetRoot().GetBulkItem("blob");
        ASSERT_TRUE(item.IsView());
        EXPECT_EQ(item.GetSize(), 10u);
        EXPECT_EQ(item.GetData(), nullptr);
        const uint8_t* start = database.GetMemoryMap()->GetAddress();
        // An address inside the image shows that the bytes were not copied on loading.
        EXPECT_GE(item.GetConstData(), start);
        EXPECT_LT(item.GetConstData(), start + database.GetMemoryMap()->GetLength());
    }
    // The database and the stream are gone by now; only the item's reference to the image keeps
    // this pointer valid.
    EXPECT_EQ(std::memcmp(item.GetConstData(), kTen, 10), 0);

    Ref<MemoryMap> held;
    {
        MemoryInputStream stream(image.GetData(), uint32_t(image.GetSize()));
        Database database(stream);
        // This extra reference keeps the image there to be counted after the view lets go of its
        // own.
        held = database.GetMemoryMap();
        BulkItem view = database.GetRoot().GetBulkItem("blob");
        // Taken while the view still holds the image, so Clear must lower it by exactly one.
        const int32_t references = held->GetRefCount();
        view.Clear();
        EXPECT_EQ(view.GetSize(), 0u);
        EXPECT_FALSE(view.IsView());
        EXPECT_EQ(held->GetRefCount(), references - 1);
    }
}

TEST(BulkItem, SavingALoadedItemWritesItsBytesAgain)
{
    const MemoryBuffer image = SaveWithItem(false);
    MemoryInputStream stream(image.GetData(), uint32_t(image.GetSize()));
    Database database(stream);
    ASSERT_TRUE(database.IsValid());
    MemoryBuffer again;
    MemoryBufferStream output(again);
    ASSERT_TRUE(database.Save(output));
    // The saved bytes match the first image exactly, although no field refers to the item.
    EXPECT_EQ(again.GetVector(), image.GetVector());
    BulkItem item;
    ASSERT_TRUE(database.GetBulkItem(0, item));
    EXPECT_TRUE(item.IsView());
    EXPECT_FALSE(database.GetBulkItem(1, item));
}

TEST(BulkItem, InMemoryItemsShareTheirBuffer)
{
    Database database;
    MemoryBuffer bytes(kTen, 4);
    const int index = database.CreateBulkItem(bytes);
    BulkItem item;
    ASSERT_TRUE(database.GetBulkItem(index, item));
    EXPECT_FALSE(item.IsView());
    ASSERT_NE(item.GetData(), nullptr);
    // The write goes into the one shared buffer, so it shows through `bytes` here and through the
    // item fetched again below.
    item.GetData()[0] = 99;
    EXPECT_EQ(bytes.GetData()[0], 99);
    // Clearing one holder leaves the bytes to the others.
    item.Clear();
    EXPECT_EQ(item.GetSize(), 0u);
    BulkItem again;
    database.GetBulkItem(index, again);
    EXPECT_EQ(again.GetSize(), 4u);
    EXPECT_EQ(again.GetConstData()[0], 99);
}

TEST(BulkItem, OwnedItemsAndFieldsOfOtherTypes)
{
    const BulkItem zeros(3);
    EXPECT_EQ(zeros.GetSize(), 3u);
    EXPECT_EQ(zeros.GetConstData()[2], 0);
    const BulkItem empty;
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetConstData(), nullptr);
    EXPECT_EQ(empty.GetData(), nullptr);

    Database database;
    database.GetRoot().Set("number", 0);
    // A field of another type and a field that does not exist both give an empty item, even though
    // the 0 stored in number could pass for an index.
    EXPECT_EQ(database.GetRoot().GetBulkItem("number").GetSize(), 0u);
    EXPECT_EQ(database.GetRoot().GetBulkItem("absent").GetSize(), 0u);
    // A bulk field whose index names no item gives an empty item.
    const int32_t missing = 5;
    std::memcpy(database.GetRoot().GetDataForWrite("blob", FieldType(TYPE_BULK, 0)), &missing, 4);
    EXPECT_EQ(database.GetRoot().GetBulkItem("blob").GetSize(), 0u);
}

} // namespace
} // namespace qf::serialization
