// The cloud save service's wire format: packing, the checksum, golden boxes
// of each type, and answers that are damaged, cut short or lie about their
// lengths.
#include "network/nimbox/NB_BinaryBlob_Class.h"

#include "network/nimbox/RequestResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::app::nimbox::NB_BinaryBlob_Class;
using Bytes = std::vector<uint8_t>;

// Checks the blob against bytes fixed by hand as well as by round trips, so a change made alike to
// writing and reading still fails. BlobOf loads bytes into a blob with the position at 0, and
// ContentOf copies out the whole content wherever the position is. BoxData and UnboxData replace a
// blob's content in place, so the tests keep the original bytes in a variable of their own to
// compare with. The damaged boxes start from a good one and get a fresh checksum where a later
// check is to be reached.
Bytes ContentOf(const NB_BinaryBlob_Class& blob)
{
    return Bytes(blob.GetData(), blob.GetData() + blob.GetSize());
}

NB_BinaryBlob_Class BlobOf(const Bytes& bytes)
{
    return NB_BinaryBlob_Class(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()));
}

TEST(NB_BinaryBlob_Class, PacksLittleEndianIntegersAndStringsAndGrowsByDoubling)
{
    NB_BinaryBlob_Class blob;
    EXPECT_EQ(blob.GetCapacity(), 4096u);
    blob.PackInt32(0x01020304);
    blob.PackString("ab");
    EXPECT_EQ(ContentOf(blob), (Bytes {4, 3, 2, 1, 2, 0, 0, 0, 'a', 'b'}));
    const std::string big(5000, 'x');
    // Ten bytes are packed already, so 5000 more need 5010: too many for 4096, and one doubling to
    // 8192 is enough.
    blob.PackData(big.data(), unsigned(big.size()));
    EXPECT_EQ(blob.GetCapacity(), 8192u);
    blob.SetPosition(0);
    EXPECT_EQ(blob.UnpackInt32(), 0x01020304);
    EXPECT_EQ(blob.UnpackString(), "ab");
    // The length 3 covers the bytes behind the zero too: three bytes are consumed, so nothing is
    // overrun, yet the text ends after "a".
    NB_BinaryBlob_Class zero = BlobOf({3, 0, 0, 0, 'a', 0, 'b'});
    EXPECT_EQ(zero.UnpackString(), "a");
    EXPECT_FALSE(zero.IsOverrun());
}

TEST(NB_BinaryBlob_Class, ReadingPastTheEndGivesZerosAndMarksTheBlob)
{
    NB_BinaryBlob_Class shortInt = BlobOf({1, 2});
    // The two bytes present are not read as a partial value, which would be 0x0201 = 513.
    EXPECT_EQ(shortInt.UnpackInt32(), 0);
    EXPECT_TRUE(shortInt.IsOverrun());
    // A string claiming more bytes than there are.
    NB_BinaryBlob_Class longString = BlobOf({0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    EXPECT_EQ(longString.UnpackString(), "");
    EXPECT_TRUE(longString.IsOverrun());
}

TEST(NB_BinaryBlob_Class, ChecksumMultipliesThreeSignedBytesAndDividesByANonZeroFourth)
{
    struct Case {
        Bytes bytes;
        uint32_t expected;
    };
    // Bytes count as signed, and groups of four are added up: 2 * 3 * 4 / 5 is 4 in integer
    // division, and a fifth byte 7 starts a new group, giving 11. A zero fourth byte skips the
    // division (24), and a short group is the product of what it has: 5 * -2 = -10. The 0x80 case
    // is (-128)^3 / -1 = 2097152.
    const Case cases[] = {
        {{}, 0},
        {{2, 3, 4, 5}, 4},
        {{0xFF}, 0xFFFFFFFFu},
        {{2, 3, 4, 0}, 24},
        {{2, 3, 4, 5, 7}, 11},
        {{0x80, 0x80, 0x80, 0xFF}, 2097152u},
        {{5, 0xFE}, uint32_t(-10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NB_BinaryBlob_Class::Checksum(c.bytes.data(), c.bytes.size()), c.expected);
}

TEST(NB_BinaryBlob_Class, BoxesHaveTheirGoldenBytesAndUnboxBack)
{
    const Bytes content {'Z', 'e', 'b'};
    // Type 0: checksum of "Zeb" (90 * 101 * 98), type 0, the content.
    NB_BinaryBlob_Class plain = BlobOf(content);
    ASSERT_TRUE(plain.BoxData(NB_BinaryBlob_Class::BoxPlain));
    EXPECT_EQ(ContentOf(plain), (Bytes {0xC4, 0x97, 0x0D, 0x00, 0, 0, 0, 0, 'Z', 'e', 'b'}));
    // Type 2 with seed 0x10: the key steps by the shared constant.
    NB_BinaryBlob_Class scrambled = BlobOf(content);
    ASSERT_TRUE(scrambled.BoxData(NB_BinaryBlob_Class::BoxScrambled, 0x10));
    const uint8_t step = NB_BinaryBlob_Class::kScramblerStep;
    EXPECT_EQ(step, 0x3D);
    // The seed travels in front as the body's first byte. The keys are 0x10, 0x4D and 0x8A, so the
    // body is 10 4A 28 E8 in hexadecimal.
    const Bytes body {0x10, uint8_t('Z' ^ 0x10), uint8_t('e' ^ uint8_t(0x10 + step)), uint8_t('b' ^ uint8_t(0x10 + 2 * step))};
    // The sum is taken over the scrambled bytes with their seed, not over the plain content.
    const uint32_t sum = NB_BinaryBlob_Class::Checksum(body.data(), body.size());
    Bytes expected {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24), 2, 0, 0, 0};
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(ContentOf(scrambled), expected);
    // Type 1: the size at 8, a zlib stream from 12.
    NB_BinaryBlob_Class compressed = BlobOf(content);
    ASSERT_TRUE(compressed.BoxData(NB_BinaryBlob_Class::BoxCompressed));
    const Bytes box = ContentOf(compressed);
    ASSERT_GE(box.size(), 14u);
    EXPECT_EQ(Bytes(box.begin() + 4, box.begin() + 12), (Bytes {1, 0, 0, 0, 3, 0, 0, 0}));
    // The zlib header 78 DA marks the strongest compression setting; another level can change the
    // second byte.
    EXPECT_EQ(box[12], 0x78);
    EXPECT_EQ(box[13], 0xDA);
    for (NB_BinaryBlob_Class* blob : {&plain, &scrambled, &compressed}) {
        ASSERT_TRUE(blob->UnboxData());
        EXPECT_EQ(ContentOf(*blob), content);
        EXPECT_EQ(blob->GetPosition(), 0u);
    }
}

TEST(NB_BinaryBlob_Class, EmptyContentBoxes)
{
    NB_BinaryBlob_Class plain;
    ASSERT_TRUE(plain.BoxData(NB_BinaryBlob_Class::BoxPlain));
    EXPECT_EQ(plain.GetSize(), 8u);
    // Eight bytes are below the nine that UnboxData needs, so an empty plain box does not come
    // back, while the scrambled one below passes because its seed is the ninth byte.
    EXPECT_FALSE(plain.UnboxData());
    NB_BinaryBlob_Class scrambled;
    ASSERT_TRUE(scrambled.BoxData(NB_BinaryBlob_Class::BoxScrambled));
    EXPECT_EQ(scrambled.GetSize(), 9u);
    ASSERT_TRUE(scrambled.UnboxData());
    EXPECT_EQ(scrambled.GetSize(), 0u);
    NB_BinaryBlob_Class compressed;
    ASSERT_TRUE(compressed.BoxData(NB_BinaryBlob_Class::BoxCompressed));
    ASSERT_TRUE(compressed.UnboxData());
    EXPECT_EQ(compressed.GetSize(), 0u);
    NB_BinaryBlob_Class unknown = BlobOf({1});
    EXPECT_FALSE(unknown.BoxData(NB_BinaryBlob_Class::BoxTypeEnum(3)));
    EXPECT_EQ(ContentOf(unknown), (Bytes {1}));
}

TEST(NB_BinaryBlob_Class, DamagedBoxesAreRefusedUnchanged)
{
    NB_BinaryBlob_Class source = BlobOf({'s', 'a', 'v', 'e', 's', 'a', 'v', 'e'});
    ASSERT_TRUE(source.BoxData(NB_BinaryBlob_Class::BoxCompressed));
    const Bytes good = ContentOf(source);
    // Takes the box by value and renews its sum over the bytes from 8 on, so the damage itself has
    // to be noticed and not just a wrong checksum.
    auto withSum = [](Bytes box) {
        const uint32_t sum = NB_BinaryBlob_Class::Checksum(box.data() + 8, box.size() - 8);
        for (int i = 0; i < 4; ++i)
            box[size_t(i)] = uint8_t(sum >> (8 * i));
        return box;
    };
    Bytes wrongSum = good;
    wrongSum[0] ^= 1;
    Bytes unknownType = good;
    // The type lies at 4, outside the bytes the checksum covers.
    unknownType[4] = 7;
    Bytes oversized = good;
    oversized[8] = 0;
    oversized[9] = 0;
    oversized[10] = 0;
    oversized[11] = 0x02;  // 32 MiB declared
    Bytes undersized = good;
    undersized[8] = 2;  // less than the stream holds
    // A zlib stream ends in a four-byte check value, so losing three bytes leaves it incomplete.
    Bytes cut(good.begin(), good.end() - 3);
    const Bytes cases[] = {wrongSum, withSum(unknownType), withSum(oversized), withSum(undersized), withSum(cut),
                           Bytes {0, 0, 0, 0, 0, 0, 0, 0}};
    for (const Bytes& bytes : cases) {
        NB_BinaryBlob_Class blob = BlobOf(bytes);
        EXPECT_FALSE(blob.UnboxData());
        EXPECT_EQ(ContentOf(blob), bytes);
    }
}

TEST(RequestResult, TextsAndIds)
{
    using qf::app::nimbox::RequestResult_ToCString;
    EXPECT_STREQ(RequestResult_ToCString(0), "Generic success.");
    EXPECT_STREQ(RequestResult_ToCString(-2), "A subrequest was not executed because the bulk request failed.");
    EXPECT_STREQ(RequestResult_ToCString(6), "Unrecognized nimbox::RequestResult!");
    // The number below is 2^53 + 1, which a double cannot hold; a conversion by way of one would
    // print another last digit.
    EXPECT_EQ(qf::app::nimbox::LongLongToCString(-1), "-1");
    EXPECT_EQ(qf::app::nimbox::LongLongToCString(9007199254740993ll), "9007199254740993");
}

} // namespace
