// Cursor files: the program's own hand, read as a picture, a mask and a hot
// spot; anything cut short is refused.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Resources.h"
#include "platform/gfx/CursorImage.h"
#include "platform/gfx/Graphics.h"

namespace {

TEST(CursorImage, TheHandIsAPictureWithItsMaskAndItsHotSpotAtTheFingertip) {
    TCursorImage Hand;
    ASSERT_TRUE(LoadCursorResource("TEE_CURSOR_HAND", Hand));
    EXPECT_EQ(TPoint(Hand.Image.Width(), Hand.Image.Height()), TPoint(32, 32));
    EXPECT_EQ(TPoint(Hand.Mask.Width(), Hand.Mask.Height()), TPoint(32, 32));
    EXPECT_EQ(Hand.HotSpot, TPoint(6, 0));
    EXPECT_EQ(Hand.Mask.GetPixel(6, 0), 0x000000u) << "the fingertip is drawn";
    EXPECT_EQ(Hand.Image.GetPixel(6, 0), 0x000000u) << "in the outline's black";
    EXPECT_EQ(Hand.Mask.GetPixel(6, 3), 0x000000u);
    EXPECT_EQ(Hand.Image.GetPixel(6, 3), 0xFFFFFFu) << "the finger inside is white";
    EXPECT_EQ(Hand.Mask.GetPixel(0, 0), 0xFFFFFFu) << "beside it the screen shows through";
    EXPECT_EQ(Hand.Mask.GetPixel(31, 31), 0xFFFFFFu);
    TCursorImage None;
    EXPECT_FALSE(LoadCursorResource("NO_SUCH_CURSOR", None));
}

TEST(CursorImage, AFileCutShortOrOfAnotherKindIsRefused) {
    TResource Found = LoadResource(rkCursor, "TEE_CURSOR_HAND");
    std::vector<uint8_t> Bytes(Found.Bytes.begin(), Found.Bytes.end());
    for (size_t Length = 0; Length < Bytes.size(); ++Length)
        EXPECT_THROW(ReadCursorFile(std::span<const uint8_t>(Bytes).first(Length)), EInvalidGraphic)
            << Length;
    std::vector<uint8_t> Icon = Bytes;
    Icon[2] = 1;  // an icon, not a cursor
    EXPECT_THROW(ReadCursorFile(Icon), EInvalidGraphic);
    std::vector<uint8_t> Outside = Bytes;
    Outside[10] = 40;  // the hot spot beyond the picture
    EXPECT_THROW(ReadCursorFile(Outside), EInvalidGraphic);
}

// A cursor made by hand, 8 x 2 pixels at 4 bits with a table of three
// colours (black, white, red): the picture and its mask are stored bottom
// row first, the mask's leftmost pixel in the top bit of its byte.
std::vector<uint8_t> SmallCursor(uint16_t HotX, uint16_t HotY, int32_t TwiceHeight = 4) {
    std::vector<uint8_t> B;
    auto put16 = [&](uint32_t V) {
        for (int I = 0; I < 2; ++I) B.push_back(uint8_t(V >> (8 * I)));
    };
    auto put32 = [&](uint32_t V) {
        for (int I = 0; I < 4; ++I) B.push_back(uint8_t(V >> (8 * I)));
    };
    const uint32_t DibSize = 40 + 3 * 4 + 2 * 4 + 2 * 4;
    put16(0), put16(2), put16(1);                         // a cursor file of one image
    B.insert(B.end(), {8, 2, 0, 0});                      // width, height, colours, reserved
    put16(HotX), put16(HotY), put32(DibSize), put32(22);  // the image's bytes follow at once
    put32(40), put32(8), put32(uint32_t(TwiceHeight));    // header, width, picture and mask
    put16(1), put16(4), put32(0), put32(0), put32(0), put32(0);
    put32(3), put32(0);                                                   // three colours used
    B.insert(B.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0});  // blue, green, red, 0
    B.insert(B.end(), {0x00, 0x00, 0x00, 0x02});                          // bottom row: red at the right end
    B.insert(B.end(), {0x21, 0x00, 0x00, 0x01});                          // top row: red, white ... white
    B.insert(B.end(), {0x01, 0, 0, 0});  // bottom mask: the rightmost shows through
    B.insert(B.end(), {0xC0, 0, 0, 0});  // top mask: the two leftmost do
    return B;
}

TEST(CursorImage, AHandMadeCursorGivesItsColoursRowsAndMaskBitsInPlace) {
    TCursorImage C = ReadCursorFile(SmallCursor(7, 1));
    EXPECT_EQ(C.HotSpot, TPoint(7, 1));
    ASSERT_EQ(TPoint(C.Image.Width(), C.Image.Height()), TPoint(8, 2));
    ASSERT_EQ(TPoint(C.Mask.Width(), C.Mask.Height()), TPoint(8, 2));
    const struct {
        int X, Y;
        uint32_t Image, Mask;
    } pixels[] = {
        {0, 0, 0xFF0000, 0xFFFFFF}, {1, 0, 0xFFFFFF, 0xFFFFFF}, {2, 0, 0x000000, 0x000000},
        {7, 0, 0xFFFFFF, 0x000000}, {0, 1, 0x000000, 0x000000}, {6, 1, 0x000000, 0x000000},
        {7, 1, 0xFF0000, 0xFFFFFF},
    };
    for (const auto& p : pixels) {
        EXPECT_EQ(C.Image.GetPixel(p.X, p.Y), p.Image) << p.X << "," << p.Y;
        EXPECT_EQ(C.Mask.GetPixel(p.X, p.Y), p.Mask) << p.X << "," << p.Y;
    }
}

// A cursor of 8 x 2 pixels at the given depth, its mask all drawn: the top
// row's leftmost pixel and the bottom row's rightmost are red, the rest black;
// up to 8 bits a pixel through a table of those two colours.
std::vector<uint8_t> CursorOfDepth(uint16_t Bits) {
    std::vector<uint8_t> Image;
    for (int Y = 1; Y >= 0; --Y) {  // bottom row first
        std::vector<uint8_t> Row;
        uint32_t Acc = 0;
        int Held = 0;
        for (int X = 0; X < 8; ++X) {
            bool Red = (Y == 0 && X == 0) || (Y == 1 && X == 7);
            if (Bits > 8) {
                uint32_t Colour = !Red ? 0 : Bits == 16 ? 0x7C00 : 0xFF0000;
                for (int I = 0; I < Bits / 8; ++I) Row.push_back(uint8_t(Colour >> (8 * I)));
                continue;
            }
            Acc = (Acc << Bits) | (Red ? 1u : 0u);  // the leftmost pixel in the top bits
            if ((Held += Bits) == 8) {
                Row.push_back(uint8_t(Acc));
                Acc = 0;
                Held = 0;
            }
        }
        Row.resize((Row.size() + 3) / 4 * 4 + (Row.empty() ? 4 : 0));
        Image.insert(Image.end(), Row.begin(), Row.end());
    }
    std::vector<uint8_t> B;
    auto put16 = [&](uint32_t V) {
        for (int I = 0; I < 2; ++I) B.push_back(uint8_t(V >> (8 * I)));
    };
    auto put32 = [&](uint32_t V) {
        for (int I = 0; I < 4; ++I) B.push_back(uint8_t(V >> (8 * I)));
    };
    const uint32_t Table = Bits <= 8 ? 2 : 0;
    const uint32_t DibSize = 40 + 4 * Table + uint32_t(Image.size()) + 2 * 4;
    put16(0), put16(2), put16(1);
    B.insert(B.end(), {8, 2, 0, 0});
    put16(0), put16(0), put32(DibSize), put32(22);
    put32(40), put32(8), put32(4);
    put16(1), put16(Bits), put32(0), put32(0), put32(0), put32(0);
    put32(Table), put32(0);
    if (Table) B.insert(B.end(), {0, 0, 0, 0, 0, 0, 0xFF, 0});  // black, red
    B.insert(B.end(), Image.begin(), Image.end());
    B.insert(B.end(), 2 * 4, 0);  // the mask: every pixel drawn
    return B;
}

// A cursor is read at 1, 4, 8, 24 and 32 bits a pixel; any other depth, 16
// included, is refused as the cursor's fault, before its picture is read.
TEST(CursorImage, EachDepthOfPictureIsReadAndAnyOtherRefused) {
    for (uint16_t Bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(Bits);
        TCursorImage C;
        ASSERT_NO_THROW(C = ReadCursorFile(CursorOfDepth(Bits)));
        ASSERT_EQ(TPoint(C.Image.Width(), C.Image.Height()), TPoint(8, 2));
        EXPECT_EQ(C.Image.GetPixel(0, 0), 0xFF0000u);
        EXPECT_EQ(C.Image.GetPixel(1, 0), 0x000000u);
        EXPECT_EQ(C.Image.GetPixel(6, 1), 0x000000u);
        EXPECT_EQ(C.Image.GetPixel(7, 1), 0xFF0000u);
        EXPECT_EQ(C.Mask.GetPixel(0, 0), 0x000000u);
    }
    for (uint16_t Bits : {0, 2, 16}) {
        SCOPED_TRACE(Bits);
        try {
            ReadCursorFile(CursorOfDepth(Bits));
            ADD_FAILURE() << "read";
        } catch (const EInvalidGraphic& E) {
            EXPECT_EQ(E.Message(),
                      "El cursor no es v\xE1lido: su n\xFAmero de bits por p\xEDxel no es v\xE1lido");
        }
    }
}

TEST(CursorImage, AHotSpotOnTheEdgeOrAnOddDoubledHeightIsRefused) {
    EXPECT_NO_THROW(ReadCursorFile(SmallCursor(0, 0)));
    EXPECT_THROW(ReadCursorFile(SmallCursor(8, 0)), EInvalidGraphic) << "one past the right edge";
    EXPECT_THROW(ReadCursorFile(SmallCursor(0, 2)), EInvalidGraphic) << "one past the bottom";
    EXPECT_THROW(ReadCursorFile(SmallCursor(0, 0, 5)), EInvalidGraphic) << "no whole mask under the picture";
}

}  // namespace
