#include <gtest/gtest.h>

#include "GfxTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "platform/classes/Resources.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/CursorImage.h"
#include "platform/gfx/FileIcons.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/PixelEffects.h"
#include "platform/rtl/Streams.h"
#include "platform/sys/FileStream.h"
#include "platform/sys/Files.h"
#include "tests/support/TempMachine.h"

namespace {

// A small picture whose colours are all in the given table.
TSurface Picture(int W, int H, const std::vector<uint32_t>& Colors) {
    TSurface s(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) s.SetPixel(x, y, Colors[size_t(x * 7 + y * 3) % Colors.size()]);
    return s;
}

TBmpImage ReadBmpBytes(const std::string& Bytes) {
    TStringStream s(Bytes);
    return ReadBmp(s);
}

}  // namespace

// A bitmap turned monochrome keeps white only where it was pure white; a
// monochrome surface filled with a colour holds black unless it is white.
TEST(Surface, TurningMonochromeKeepsOnlyPureWhiteAndFillsFollowIt) {
    TBitmap B;
    B.SetSize(4, 1);
    const TColor before[] = {RGB(255, 255, 255), RGB(254, 255, 255), RGB(128, 128, 128), RGB(0, 0, 0)};
    for (int x = 0; x < 4; ++x) B.Canvas()->SetPixel(x, 0, before[x]);
    B.SetMonochrome(true);
    const uint32_t after[] = {0xFFFFFF, 0x000000, 0x000000, 0x000000};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(B.Surface().GetPixel(x, 0), after[x]) << x;

    TSurface S(2, 1);
    S.SetMonochrome(true);
    S.Fill(0xC0C0C0);
    EXPECT_EQ(S.GetPixel(1, 0), 0x000000u);
    S.Fill(0xFFFFFF);
    EXPECT_EQ(S.GetPixel(1, 0), 0xFFFFFFu);
}

TEST(Bmp, EveryDepthRoundTripsPixelsAndColourTable) {
    std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    std::vector<uint32_t> sixteen = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 256; ++i) many.push_back(i * 0x010203u & 0xFFFFFF);
    struct TCase {
        int Bits;
        std::vector<uint32_t> Table;
        int W;
    } cases[] = {{1, two, 13}, {4, sixteen, 7}, {8, many, 5}, {24, {}, 5}, {32, {}, 3}};
    for (const TCase& c : cases) {
        TSurface pic = Picture(c.W, 3, c.Table.empty() ? many : c.Table);
        std::string file = BmpFile(pic, c.Bits, c.Table);
        TBmpImage back = ReadBmpBytes(file);
        EXPECT_EQ(back.BitCount, c.Bits);
        EXPECT_EQ(back.ColorTable, c.Table);
        EXPECT_TRUE(SamePicture(pic, back.Pixels)) << c.Bits << " bits";
        // The rows of the file are 4-byte aligned and bottom-up.
        size_t stride = ((size_t(c.W) * size_t(c.Bits) + 31) / 32) * 4;
        EXPECT_EQ(file.size(), 14 + 40 + 4 * c.Table.size() + stride * 3);
    }
}

TEST(Bmp, AColourOutsideTheTableIsWrittenAsItsNearestEntryTheEarlierOnATie) {
    // The sixteen colours of the default table: dark grey lies as near to
    // black as to the seven other dark colours, light grey as near to grey
    // (entry 7) as to silver (entry 8).
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x7F0000, 0x800000}, {0xF0F0F0, 0xFFFFFF}, {0x404040, 0x000000}, {0xA0A0A0, 0x808080}};
    TSurface pic(int(std::size(cases)), 1);
    for (size_t i = 0; i < std::size(cases); ++i) pic.SetPixel(int(i), 0, cases[i].first);
    TBmpImage back = ReadBmpBytes(BmpFile(pic, 4));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(back.Pixels.GetPixel(int(i), 0), cases[i].second) << std::hex << cases[i].first;
}

TEST(Bmp, TopDownFilesAreReadTheRightWayUp) {
    TSurface pic = Picture(4, 3, {0x102030, 0x405060, 0x708090});
    std::string file = BmpFile(pic, 24);
    // Flip the stored rows and negate the height.
    size_t stride = 12, off = 54;
    std::string flipped = file;
    for (int r = 0; r < 3; ++r)
        flipped.replace(off + stride * size_t(r), stride, file, off + stride * size_t(2 - r), stride);
    int32_t h = -3;
    std::memcpy(&flipped[22], &h, 4);
    EXPECT_TRUE(SamePicture(pic, ReadBmpBytes(flipped).Pixels));
}

TEST(Bmp, DamagedFilesRaiseInvalidGraphic) {
    std::vector<uint32_t> table = {0x123456};
    std::string good = BmpFile(Picture(3, 3, table), 8, table);
    auto bad = [&](auto Edit) {
        std::string b = good;
        Edit(b);
        return b;
    };
    EXPECT_THROW(ReadBmpBytes("BM"), EInvalidGraphic);
    EXPECT_THROW(ReadBmpBytes(""), EInvalidGraphic);
    EXPECT_THROW(ReadBmpBytes(bad([](auto& b) { b[0] = 'X'; })), EInvalidGraphic);
    // An array of pictures of another system begins "BA": no BMP file.
    EXPECT_THROW(ReadBmpBytes(bad([](auto& b) { b[1] = 'A'; })), EInvalidGraphic);
    EXPECT_THROW(ReadBmpBytes(bad([](auto& b) { b[28] = 7; })), EInvalidGraphic);  // depth 7
    EXPECT_THROW(ReadBmpBytes(bad([](auto& b) { b[18] = b[19] = b[20] = b[21] = char(0xFF); })),
                 EInvalidGraphic);  // width -1
    EXPECT_THROW(ReadBmpBytes(bad([](auto& b) {
                     b[10] = char(0xFF);
                     b[11] = char(0xFF);
                 })),
                 EInvalidGraphic);  // pixels past the end
    // A file cut inside its pixels keeps the rows it has: the bottom ones,
    // which a bottom-up file holds first.
    TBmpImage cut = ReadBmpBytes(good.substr(0, good.size() - 4));
    ASSERT_EQ(cut.Pixels.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(cut.Pixels.GetPixel(x, y), 0x123456u);
}

namespace {

void Put32(std::string& S, uint32_t V) {
    for (int i = 0; i < 4; ++i) S += char(V >> (8 * i));
}

// A file whose header claims W x H pixels (a negative H: top-down) of Bits
// (Compression 1: RLE8), with a colour table of black and white for 8 bits
// or fewer, and Data after it.
std::string Claiming(int32_t W, int32_t H, int Bits, uint32_t Compression, const std::string& Data) {
    const uint32_t table = Bits <= 8 ? 8 : 0;
    std::string f = "BM";
    Put32(f, uint32_t(54 + table + Data.size()));
    Put32(f, 0);
    Put32(f, 54 + table);
    Put32(f, 40);
    Put32(f, uint32_t(W));
    Put32(f, uint32_t(H));
    f += std::string("\x01\0", 2) + char(Bits) + '\0';
    Put32(f, Compression);
    for (int i = 0; i < 3; ++i) Put32(f, 0);
    Put32(f, table / 4);  // colours used
    Put32(f, 0);
    if (table) f += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
    return f + Data;
}

// The file's icon drawn into a box twice its width: each of its columns
// twice, its white left out so that what was under it shows.
TEST(FileIcons, TheFilesPictureIsStretchedIntoItsBoxWithItsWhiteLeftOut) {
    TBitmap File, Folder;
    File.LoadFromResourceName("ORFILEICON");
    Folder.LoadFromResourceName("ORFOLDERICON");
    ASSERT_EQ(File.Width(), 16);
    ASSERT_EQ(File.Height(), 16);
    int White = 0, Differ = 0;
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X) {
            White += File.Canvas()->Pixels(X, Y) == clWhite;
            Differ += File.Canvas()->Pixels(X, Y) != Folder.Canvas()->Pixels(X, Y);
        }
    ASSERT_GT(White, 0) << "the picture has a background to leave out";
    ASSERT_LT(White, 256);
    ASSERT_GT(Differ, 0) << "the folder's picture is another";

    TBitmap Target;
    Target.SetSize(40, 20);
    Target.Canvas()->Brush()->SetColor(clRed);
    Target.Canvas()->FillRect(TRect(0, 0, 40, 20));
    DrawFileIcon(Target.Canvas(), TRect(4, 2, 36, 18), false);
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 40; ++X) {
            TColor Want = clRed;
            if (X >= 4 && X < 36 && Y >= 2 && Y < 18) {
                TColor Icon = File.Canvas()->Pixels((X - 4) / 2, Y - 2);
                if (Icon != clWhite) Want = Icon;
            }
            ASSERT_EQ(Target.Canvas()->Pixels(X, Y), Want) << X << "," << Y;
        }
}

}  // namespace

// A header may claim up to 64 M pixels; the picture gets only the rows its
// pixel data can fill, so that a few bytes never cost hundreds of megabytes.
TEST(Bmp, APictureHasOnlyTheRowsItsBytesCanFill) {
    const std::string white8192(1024, '\xFF');  // a row of 8192 white pixels at one bit each
    struct TCase {
        const char* What;
        std::string File;
        int W, H;             // 0 x 0: refused
        int WhiteFrom, Rows;  // the rows of the picture that are white
    } cases[] = {
        {"24 bits, five bytes of pixels", Claiming(8192, 8192, 24, 0, std::string(5, '\x7F')), 0, 0, 0, 0},
        {"24 bits, one row", Claiming(8192, 8192, 24, 0, std::string(8192 * 3, '\xFF')), 8192, 1, 0, 1},
        // The last row needs its pixels, not the padding to four bytes after them.
        {"24 bits, three wide, a row and one without its padding",
         Claiming(3, 8192, 24, 0, std::string(12 + 9, '\xFF')), 3, 2, 0, 2},
        {"one bit, a white row and part of another",
         Claiming(8192, 8192, 1, 0, white8192 + std::string(1023, '\0')), 8192, 1, 0, 1},
        {"one bit, a black row then a white one",
         Claiming(8192, 8192, 1, 0, std::string(1024, '\0') + white8192), 8192, 2, 0, 1},
        {"top-down, a white row then a black one",
         Claiming(4, -100000, 8, 0, std::string("\1\1\1\1\0\0\0\0", 8)), 4, 2, 0, 1},
        {"RLE8 ended at once", Claiming(8192, 8192, 8, 1, std::string("\0\1", 2)), 0, 0, 0, 0},
        {"a header of an unknown size",
         [] {
             std::string f = Claiming(4, 1, 24, 0, std::string(12, '\1'));
             f[14] = char(300 & 0xFF);
             f[15] = char(300 >> 8);
             return f;
         }(),
         0, 0, 0, 0},
        {"no planes",
         [] {
             std::string f = Claiming(4, 1, 24, 0, std::string(12, '\1'));
             f[26] = 0;
             return f;
         }(),
         0, 0, 0, 0},
        // Run-length encoded rows are stored bottom-up only.
        {"RLE8 top-down", Claiming(4, -2, 8, 1, std::string("\4\1\0\0\4\1\0\1", 8)), 0, 0, 0, 0},
        // Four pairs of bytes fill at most four rows ten pixels wide: the
        // white row at the bottom and the empty row ended above it.
        {"RLE8 ten wide", Claiming(10, 8192, 8, 1, std::string("\x0A\1\0\0\0\0\0\1", 8)), 10, 4, 3, 1},
        // 33 runs of 255 pixels fill one row of 8192.
        {"RLE8 wide",
         Claiming(8192, 8192, 8, 1,
                  [] {
                      std::string runs;
                      for (int i = 0; i < 33; ++i) runs += "\xFF\1";
                      return runs;
                  }()),
         8192, 1, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.W == 0) {
            EXPECT_THROW(ReadBmpBytes(c.File), EInvalidGraphic);
            continue;
        }
        TBmpImage img = ReadBmpBytes(c.File);
        ASSERT_EQ(img.Pixels.Width(), c.W);
        ASSERT_EQ(img.Pixels.Height(), c.H);
        EXPECT_LE(int64_t(img.Pixels.Width()) * img.Pixels.Height() * 4, 510 * int64_t(c.File.size()));
        for (int y = 0; y < c.H; ++y)
            for (int x : {0, c.W - 1})
                EXPECT_EQ(img.Pixels.GetPixel(x, y),
                          y >= c.WhiteFrom && y < c.WhiteFrom + c.Rows ? 0xFFFFFFu : 0u)
                    << x << ", " << y;
    }
}

// Files other programs write in the forms our writer never uses: the old
// core header with three-byte colours, 16 bits of 5-5-5, bit fields after
// or inside a longer header, and run-length encoding with its literal runs,
// padding and moves.
TEST(Bmp, FilesInTheFormsOtherProgramsWriteGiveTheirPixels) {
    auto core = [](const std::string& Table, const std::string& Pixels) {
        std::string f = "BM";
        Put32(f, uint32_t(26 + Table.size() + Pixels.size()));
        Put32(f, 0);
        Put32(f, uint32_t(26 + Table.size()));
        Put32(f, 12);
        f += std::string("\x02\0\x01\0\x01\0\x08\0", 8);  // 2 x 1, one plane, 8 bits
        return f + Table + Pixels;
    };
    // Two pixels of 16 bits, white and red, with 5-6-5 masks: after a header
    // of 40 bytes, or inside a longer one, where its bytes 40 to 51 hold them.
    auto fields = [](uint32_t HeaderSize) {
        const uint32_t pixelsAt = 14 + HeaderSize + (HeaderSize == 40 ? 12 : 0);
        std::string f = "BM";
        Put32(f, pixelsAt + 4);
        Put32(f, 0);
        Put32(f, pixelsAt);
        Put32(f, HeaderSize);
        Put32(f, 2);
        Put32(f, 1);
        f += std::string("\x01\0\x10\0", 4);  // one plane, 16 bits
        Put32(f, 3);                          // bit fields
        for (int i = 0; i < 5; ++i) Put32(f, 0);
        for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(f, m);
        f.resize(pixelsAt, '\0');
        return f + std::string("\xFF\xFF\x00\xF8", 4);
    };
    struct TCase {
        const char* What;
        std::string File;
        std::vector<std::string> Rows;  // top to bottom: W white, B black, R red, U blue
    } cases[] = {
        {"core header, two three-byte colours",
         core(std::string("\xFF\0\0\0\0\xFF", 6), std::string("\0\1\0\0", 4)),
         {"UR"}},
        {"16 bits, 5-5-5", Claiming(2, 1, 16, 0, std::string("\xFF\x7F\x00\x7C", 4)), {"WR"}},
        {"16 bits, 5-6-5 masks after the header", fields(40), {"WR"}},
        {"16 bits, 5-6-5 masks in a header of 52 bytes", fields(52), {"WR"}},
        {"16 bits, 5-6-5 masks in a header of 108 bytes", fields(108), {"WR"}},
        {"RLE8, an odd literal run padded to a word",
         Claiming(4, 2, 8, 1, std::string("\0\3\1\0\1\0\1\1\0\0\4\1\0\1", 14)),
         {"WWWW", "WBWW"}},
        {"RLE8, a move right and up",
         Claiming(3, 3, 8, 1, std::string("\0\2\1\1\1\1\0\1", 8)),
         {"BBB", "BWB", "BBB"}},
        {"RLE4, a run of two alternating values and a literal run",
         Claiming(8, 1, 4, 2, std::string("\5\x10\0\3\x01\x10\0\1", 8)),
         {"WBWBWBWW"}},
        // Five values take three bytes and a fourth to fill the word; what
        // the filler holds is no run.
        {"RLE4, a literal run of five padded to a word",
         Claiming(6, 1, 4, 2, std::string("\0\5\x01\x01\x10\x11\0\1", 8)),
         {"BWBWWB"}},
        // The count of important colours after the count of colours used
        // does not shorten the table.
        // Bytes between the table and the pixels are no colours: an index
        // past the table is black.
        {"8 bits, two colours used and a gap before the pixels",
         [] {
             std::string f = Claiming(3, 1, 8, 0, std::string("\xFF\xFF\xFF\0\1\2\0\0", 8));
             f[10] = char(f[10] + 4);
             return f;
         }(),
         {"WBB"}},
        {"8 bits, two colours used of which one is important",
         [] {
             std::string f = Claiming(2, 1, 8, 0, std::string("\1\0\0\0", 4));
             f[50] = 1;
             return f;
         }(),
         {"WB"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TBmpImage img = ReadBmpBytes(c.File);
        ASSERT_EQ(img.Pixels.Height(), int(c.Rows.size()));
        ASSERT_EQ(img.Pixels.Width(), int(c.Rows[0].size()));
        for (int y = 0; y < img.Pixels.Height(); ++y)
            for (int x = 0; x < img.Pixels.Width(); ++x) {
                char k = c.Rows[size_t(y)][size_t(x)];
                uint32_t want = k == 'W' ? 0xFFFFFF : k == 'R' ? 0xFF0000 : k == 'U' ? 0x0000FF : 0;
                EXPECT_EQ(img.Pixels.GetPixel(x, y), want) << x << ", " << y;
            }
    }
}

TEST(Bmp, ReadsOnlyItsOwnBytesOfAStream) {
    // Two files back to back after an 8-byte header, as blobs and form data hold them.
    std::vector<uint32_t> table = {0x000000, 0xFFFFFF};
    TSurface first = Picture(5, 2, table), second = Picture(3, 4, {0x112233, 0x445566});
    std::string a = BmpFile(first, 1, table), b = BmpFile(second, 24);
    TStringStream s(std::string(8, '\x7F') + a + b);
    s.SetPosition(8);
    TBmpImage one = ReadBmp(s, int64_t(a.size()));
    EXPECT_EQ(s.Position(), int64_t(8 + a.size()));
    EXPECT_TRUE(SamePicture(first, one.Pixels));
    TBmpImage two = ReadBmp(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_TRUE(SamePicture(second, two.Pixels));
    // A size beyond the stream is only what is there.
    s.SetPosition(8 + int64_t(a.size()));
    EXPECT_TRUE(SamePicture(second, ReadBmp(s, int64_t(1) << 40).Pixels));
}

// A stream that stops giving bytes before the end its size tells (a file
// cut while it is read) gives a picture of the rows it gave, as a cut file
// does: the bytes it held back are not made up.
TEST(Bmp, AStreamThatStopsEarlyGivesOnlyTheRowsItGave) {
    struct TStoppingStream : TStringStream {
        using TStringStream::TStringStream;
        int64_t Stop = 0;
        int64_t Read(void* Buffer, int64_t Count) override {
            return TStringStream::Read(Buffer, std::min(Count, std::max<int64_t>(Stop - Position(), 0)));
        }
    };
    std::vector<uint32_t> table = {0x123456};
    std::string file = BmpFile(Picture(3, 3, table), 8, table);
    TStoppingStream s(file);
    s.Stop = int64_t(file.size()) - 4;
    TBmpImage img = ReadBmp(s);
    ASSERT_EQ(img.Pixels.Height(), 2);
    EXPECT_EQ(s.Position(), s.Stop);
}

// A stream may be left past its end (a seek beyond the data, a blob cut
// shorter than its holder thought): reading a picture there finds no
// bytes, whatever size the caller claims, and is refused as no picture,
// the error every caller turns into its own message, with the stream left
// where it was.
TEST(Bmp, AStreamLeftPastItsEndHoldsNoPicture) {
    std::string file = BmpFile(Picture(3, 2, {0x112233, 0x445566}), 24);
    const int64_t past = int64_t(file.size()) + 5;
    for (int64_t size : {int64_t(-1), int64_t(0), int64_t(40), int64_t(1) << 40}) {
        SCOPED_TRACE(size);
        TStringStream s(file);
        s.SetPosition(past);
        EXPECT_THROW(ReadBmp(s, size), EInvalidGraphic);
        EXPECT_EQ(s.Position(), past);
    }
}

TEST(Bitmap, TheDeviceOfABitmapReportsTheDepthOfItsFormat) {
    struct TCase {
        TPixelFormat Format;
        int Bits;
    };
    for (TCase C : {TCase{pfDevice, 32}, TCase{pf1bit, 1}, TCase{pf4bit, 4}, TCase{pf8bit, 8},
                    TCase{pf15bit, 16}, TCase{pf16bit, 16}, TCase{pf24bit, 24}, TCase{pf32bit, 32}}) {
        TBitmap B(30, 20);
        B.SetPixelFormat(C.Format);
        EXPECT_EQ(GetDeviceCaps(B.Canvas(), BITSPIXEL), C.Bits) << int(C.Format);
        EXPECT_EQ(GetDeviceCaps(B.Canvas(), PLANES), 1);
        TBitmap Copy;
        Copy.Assign(&B);
        EXPECT_EQ(GetDeviceCaps(Copy.Canvas(), BITSPIXEL), C.Bits) << "a copy is of the same format";
    }
    TBitmap B(30, 20);
    EXPECT_EQ(GetDeviceCaps(B.Canvas(), HORZRES), 30);
    EXPECT_EQ(GetDeviceCaps(B.Canvas(), VERTRES), 20);
    EXPECT_EQ(GetDeviceCaps(B.Canvas(), LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
}

TEST(Bitmap, LoadingAndSavingKeepsTheFilesDepthAndPalette) {
    std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    TBitmap b;
    // A blob of the grid: the BMP file after eight bytes of its own.
    TStringStream blob(std::string(8, '\0') + BmpFile(Picture(6, 2, table), 8, table));
    blob.SetPosition(8);
    b.LoadFromStream(blob);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    EXPECT_EQ(b.Width(), 6);
    TStringStream saved;
    b.SaveToStream(saved);
    TBmpImage again = ReadBmpBytes(saved.DataString());
    EXPECT_EQ(again.BitCount, 8);
    EXPECT_EQ(again.ColorTable, table);
    // A file of 32 bits a pixel goes back with 32 bits too.
    TBitmap deep;
    TStringStream file(BmpFile(Picture(3, 2, table), 32));
    deep.LoadFromStream(file);
    EXPECT_EQ(deep.PixelFormat(), pf32bit);
    TStringStream deepSaved;
    deep.SaveToStream(deepSaved);
    EXPECT_EQ(ReadBmpBytes(deepSaved.DataString()).BitCount, 32);
    // A bad file leaves the bitmap as it was.
    TStringStream bad(std::string("BM\0", 3));
    EXPECT_THROW(b.LoadFromStream(bad), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 6);
    // Nothing left in the stream is an empty bitmap, and an empty bitmap writes nothing.
    b.LoadFromStream(saved);
    EXPECT_TRUE(b.Empty());
    TStringStream none;
    b.SaveToStream(none);
    EXPECT_EQ(none.Size(), 0);
}

TEST(Bitmap, FilesAreNamedAsTheProgramNamesThem) {
    TTempMachine machine("gfx");
    TBitmap b(3, 2);
    b.Canvas()->SetPixel(2, 1, clRed);
    b.SaveToFile("C:\\Logo.bmp");
    EXPECT_TRUE(std::filesystem::exists(machine.DriveC() / "Logo.bmp"));
    TPicture p;
    p.LoadFromFile("c:\\LOGO.BMP");  // names are found without regard to case
    EXPECT_EQ(p.Width(), 3);
    EXPECT_EQ(p.Bitmap()->Surface().GetPixel(2, 1), 0xFF0000u);
    EXPECT_THROW(p.LoadFromFile("C:\\Nada.bmp"), EFOpenError);
    EXPECT_EQ(p.Width(), 3);
}

// A picture saves the file of the graphic it holds, as that graphic saves
// it itself, so that the file opens anywhere the graphic's own would; an
// empty picture writes nothing.
TEST(Bitmap, APictureSavesItsGraphicsOwnFileAndAnEmptyOneNothing) {
    TBitmap Red(3, 2);
    Red.Canvas()->SetPixel(2, 1, clRed);
    TMetafile Drawing;
    { TMetafileCanvas c(&Drawing, nullptr); }
    for (TGraphic* G : std::initializer_list<TGraphic*>{&Red, &Drawing}) {
        SCOPED_TRACE(G->ClassName().c_str());
        TStringStream Own;
        G->SaveToStream(Own);
        TPicture p;
        p.SetGraphic(G);
        TStringStream Saved;
        p.SaveToStream(Saved);
        EXPECT_EQ(Saved.DataString(), Own.DataString());
    }
    TPicture Empty;
    TStringStream Nothing;
    Empty.SaveToStream(Nothing);
    EXPECT_EQ(Nothing.DataString(), "");
}

// A damaged picture file is refused in words the user reads, saying what is
// wrong with it, and the picture that was there stays.
TEST(Bitmap, ADamagedPictureFileIsRefusedInSpanish) {
    TTempMachine machine("gfx");
    std::vector<uint32_t> table = {0x123456};
    const std::string bmp = BmpFile(Picture(3, 3, table), 8, table);
    std::string depth7 = bmp;
    depth7[28] = 7;
    TMetafile drawing;
    { TMetafileCanvas c(&drawing, nullptr); }
    TStringStream emf;
    drawing.SaveToStream(emf);
    TResource hand = LoadResource(rkCursor, "TEE_CURSOR_HAND");
    const std::string cursor(reinterpret_cast<const char*>(hand.Bytes.data()), hand.Bytes.size());
    auto picture = [](const char* File) {
        TPicture p;
        p.LoadFromFile(File);
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::function<void(const char*)> Load;
        const char* Message;
    } cases[] = {
        {"a BMP file cut short", bmp.substr(0, 20), picture,
         "La imagen de mapa de bits no es v\xE1lida: no es un archivo BMP"},
        {"a BMP file cut inside its header", bmp.substr(0, 30), picture,
         "La imagen de mapa de bits no es v\xE1lida: la cabecera est\xE1 incompleta"},
        {"a BMP file of seven bits a pixel", depth7, picture,
         "La imagen de mapa de bits no es v\xE1lida: no se admite su n\xFAmero de bits por p\xEDxel"},
        {"a metafile cut short", emf.DataString().substr(0, emf.DataString().size() - 8),
         [](const char* File) {
             TMetafile m;
             m.LoadFromFile(File);
         },
         "El metarchivo no es v\xE1lido: la longitud no es v\xE1lida"},
        {"a cursor file cut short", cursor.substr(0, 5),
         [](const char* File) {
             TFileStream f(File, fmOpenRead);
             std::string bytes(size_t(f.Size()), '\0');
             f.ReadBuffer(bytes.data(), f.Size());
             ReadCursorFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
         },
         "El cursor no es v\xE1lido: el archivo est\xE1 incompleto"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(machine.DriveC() / "dibujo", std::ios::binary) << c.Bytes;
        try {
            c.Load("C:\\dibujo");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(Bitmap, TwentyFourBitRowsUseTheLibraryStride) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(5, 2);
    EXPECT_EQ(b.Surface().Stride(), 16);  // 3 * 5 + 5 mod 4
    EXPECT_EQ(b.Surface().ImageSize(), 32u);
    EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), 16);
    b.Canvas()->SetPixel(4, 1, clRed);
    const uint8_t* p = b.ScanLine(1) + 12;
    EXPECT_EQ(p[0], 0);                 // blue
    EXPECT_EQ(p[1], 0);                 // green
    EXPECT_EQ(p[2], 0xFF);              // red
    EXPECT_EQ(b.ScanLine(0)[0], 0xFF);  // new pixels are white
}

TEST(Bitmap, TransparentColourIsTheBottomLeftPixelUnlessFixed) {
    TBitmap b(3, 3);
    b.Canvas()->SetPixel(0, 2, clFuchsia);
    EXPECT_EQ(b.TransparentColor(), clFuchsia);
    b.SetTransparentColor(clLime);
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), clLime);
}

TEST(Bitmap, TransparentDrawLeavesKeyPixelsUntouched) {
    TBitmap img(2, 2);
    img.Surface().Fill(0x0000FF);            // blue
    img.Surface().SetPixel(1, 0, 0xFF0000);  // one red pixel, the key
    img.SetTransparentColor(clRed);
    img.SetTransparent(true);
    TBitmap dest(2, 2);
    dest.Surface().Fill(0x00FF00);
    dest.Canvas()->Draw(0, 0, &img);
    EXPECT_EQ(dest.Surface().GetPixel(1, 0), 0x00FF00u);
    EXPECT_EQ(dest.Surface().GetPixel(0, 0), 0x0000FFu);
}

TEST(ImageList, MaskedImagesDrawOnlyTheirOpaquePixels) {
    // Two 2x1 cells; white is transparent (the usual mask colour of glyph strips).
    TBitmap strip(4, 1);
    strip.Surface().SetPixel(0, 0, 0x0000FF);
    strip.Surface().SetPixel(1, 0, 0xFFFFFF);
    strip.Surface().SetPixel(2, 0, 0xFFFFFF);
    strip.Surface().SetPixel(3, 0, 0x00FF00);
    TImageList list(nullptr, 2, 1);
    EXPECT_EQ(list.AddMasked(&strip, clWhite), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap dest(2, 1);
    dest.Surface().Fill(0x808080);
    list.Draw(dest.Canvas(), 0, 0, 0);
    EXPECT_EQ(dest.Surface().GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(dest.Surface().GetPixel(1, 0), 0x808080u);
    TBitmap mask;
    ASSERT_TRUE(list.GetMask(1, &mask));
    EXPECT_EQ(mask.Surface().GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mask.Surface().GetPixel(1, 0), 0u);
    // The image as the list draws it: its transparent part white, also on a
    // bitmap that held another picture.
    TBitmap image(3, 3);
    image.Surface().Fill(0x808080);
    ASSERT_TRUE(list.GetBitmap(1, &image));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(image.Surface().GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.Surface().GetPixel(1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(ImageList, DisabledImageIsEmbossedFromItsMask) {
    TBitmap glyph(3, 3);
    glyph.Surface().Fill(0xFFFFFF);
    glyph.Surface().SetPixel(1, 1, 0x000000);  // one opaque pixel
    TImageList list(nullptr, 3, 3);
    list.AddMasked(&glyph, clWhite);
    TBitmap dest(5, 5);
    dest.Surface().Fill(0x123456);
    list.Draw(dest.Canvas(), 1, 1, 0, false);
    EXPECT_EQ(dest.Surface().GetPixel(2, 2), ColorRefToPixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(dest.Surface().GetPixel(3, 3), ColorRefToPixel(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(dest.Surface().GetPixel(1, 1), 0x123456u);
}

// An image replaced in place takes the new picture, its mask colour
// transparent, and keeps its index; an index past either end of the list, or
// no picture, is refused and every image stays as it was.
TEST(ImageList, ReplacingTakesOnlyAnImageOfTheList) {
    TBitmap strip(4, 1);
    strip.Surface().Fill(0x0000FF);
    TImageList list(nullptr, 2, 1);
    ASSERT_EQ(list.AddMasked(&strip, clNone), 0);
    TBitmap glyph(2, 1);
    glyph.Surface().SetPixel(0, 0, 0xFFFFFF);
    glyph.Surface().SetPixel(1, 0, 0x00FF00);
    list.ReplaceMasked(1, &glyph, clWhite);
    ASSERT_EQ(list.Count(), 2);
    TBitmap mask;
    ASSERT_TRUE(list.GetMask(1, &mask));
    EXPECT_EQ(mask.Surface().GetPixel(0, 0), 0xFFFFFFu) << "white is transparent";
    EXPECT_EQ(mask.Surface().GetPixel(1, 0), 0u);
    int Changes = 0;
    list.OnChange = [&](TObject*) { ++Changes; };
    struct {
        const char* Name;
        std::function<void()> Call;
    } const Refused[] = {
        {"masked, before the first", [&] { list.ReplaceMasked(-1, &glyph, clWhite); }},
        {"masked, past the last", [&] { list.ReplaceMasked(2, &glyph, clWhite); }},
        {"masked, no picture", [&] { list.ReplaceMasked(0, nullptr, clWhite); }},
        {"with a mask, before the first", [&] { list.Replace(-1, &glyph, nullptr); }},
        {"with a mask, past the last", [&] { list.Replace(2, &glyph, nullptr); }},
        {"with a mask, no picture", [&] { list.Replace(0, nullptr, nullptr); }},
    };
    for (const auto& C : Refused) {
        EXPECT_THROW(C.Call(), EInvalidOperation) << C.Name;
        EXPECT_EQ(list.Count(), 2) << C.Name;
    }
    EXPECT_EQ(Changes, 0);
    TBitmap drawn(4, 1);
    drawn.Surface().Fill(0x808080);
    list.Draw(drawn.Canvas(), 0, 0, 0);
    list.Draw(drawn.Canvas(), 2, 0, 1);
    EXPECT_EQ(drawn.Surface().GetPixel(0, 0), 0x0000FFu);
    EXPECT_EQ(drawn.Surface().GetPixel(1, 0), 0x0000FFu);
    EXPECT_EQ(drawn.Surface().GetPixel(2, 0), 0x808080u);
    EXPECT_EQ(drawn.Surface().GetPixel(3, 0), 0x00FF00u);
}

TEST(Bitmap, AMaskIsWhiteWhereThePictureHasTheTransparentColour) {
    TBitmap b(3, 1);
    b.Surface().SetPixel(0, 0, 0xFF00FF);
    b.Surface().SetPixel(1, 0, 0xFF0000);
    b.Surface().SetPixel(2, 0, 0xFF00FF);
    std::unique_ptr<TBitmap> mask = b.CreateMask(clFuchsia);
    EXPECT_TRUE(mask->Monochrome());
    EXPECT_EQ(mask->Surface().GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mask->Surface().GetPixel(1, 0), 0u);
    EXPECT_EQ(mask->Surface().GetPixel(2, 0), 0xFFFFFFu);
}

TEST(Bitmap, DrawnSmallerAColourPictureKeepsOneOfItsPixelsAndAMonochromeOneItsBlack) {
    TBitmap colour(2, 1);
    colour.Surface().SetPixel(0, 0, 0xFF0000);
    colour.Surface().SetPixel(1, 0, 0x0000FF);
    TBitmap mono;
    mono.SetPixelFormat(pf1bit);
    mono.SetSize(2, 1);
    mono.Surface().SetPixel(0, 0, 0xFFFFFF);
    mono.Surface().SetPixel(1, 0, 0x000000);
    for (auto [picture, want] : {std::pair{&colour, 0xFF0000u}, std::pair{&mono, 0x000000u}}) {
        TBitmap dest(1, 1);
        dest.Surface().Fill(0x808080);
        dest.Canvas()->StretchDraw({0, 0, 1, 1}, picture);
        EXPECT_EQ(dest.Surface().GetPixel(0, 0), want) << (picture == &mono ? "monochrome" : "colour");
    }
}

TEST(ImageList, BlendingHalfMixesEverySecondPixelWithTheBlendColour) {
    TBitmap glyph(3, 2);
    glyph.Surface().Fill(0x0000FF);
    TImageList list(nullptr, 3, 2);
    list.AddMasked(&glyph, clNone);
    TBitmap dest(3, 2);
    dest.Surface().Fill(0x808080);
    ASSERT_TRUE(
        ImageList_DrawEx(&list, 0, dest.Canvas(), 0, 0, 0, 0, CLR_NONE, RGB(0xFF, 0, 0), ILD_BLEND50));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.Surface().GetPixel(x, y), (x + y) % 2 == 0 ? 0xFF0000u : 0x0000FFu)
                << x << "," << y;
}

// The list's own blend colour is what selected images mix with; setting the
// colour it already has is no change.
TEST(ImageList, SelectedImagesMixWithTheBlendColourSetOnTheList) {
    TBitmap glyph(2, 1);
    glyph.Surface().Fill(0x0000FF);
    TImageList list(nullptr, 2, 1);
    list.AddMasked(&glyph, clNone);
    list.SetDrawingStyle(dsSelected);
    int Changes = 0;
    list.OnChange = [&](TObject*) { ++Changes; };
    list.SetBlendColor(clLime);
    EXPECT_EQ(list.BlendColor(), clLime);
    EXPECT_EQ(Changes, 1);
    list.SetBlendColor(clLime);
    EXPECT_EQ(Changes, 1) << "the same colour again";
    TBitmap dest(2, 1);
    dest.Surface().Fill(0x808080);
    list.Draw(dest.Canvas(), 0, 0, 0);
    EXPECT_EQ(dest.Surface().GetPixel(0, 0), 0x00FF00u) << "mixed with the list's blend colour";
    EXPECT_EQ(dest.Surface().GetPixel(1, 0), 0x0000FFu);
}

TEST(PixelEffects, FlipsMirrorEveryColumnAndRowOfOddAndEvenSizes) {
    for (int n = 1; n <= 6; ++n) {
        for (bool across : {true, false}) {
            TSurface s(across ? n : 1, across ? 1 : n, TSurfaceFormat::Bgr24);
            for (int i = 0; i < n; ++i) s.SetPixel(across ? i : 0, across ? 0 : i, uint32_t(i + 1));
            PixelEffects::Flip(s, across);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(s.GetPixel(across ? i : 0, across ? 0 : i), uint32_t(n - i))
                    << n << (across ? " across, at " : " down, at ") << i;
        }
    }
}

// Inverting a picture of three bytes a pixel takes every channel to its
// complement.
TEST(PixelEffects, InvertComplementsEachOfTheThreeChannels) {
    TSurface s(2, 1, TSurfaceFormat::Bgr24);
    s.SetPixel(0, 0, 0x123456);
    s.SetPixel(1, 0, 0xFF00A0);
    PixelEffects::Invert(s);
    EXPECT_EQ(s.GetPixel(0, 0), 0xEDCBA9u);
    EXPECT_EQ(s.GetPixel(1, 0), 0x00FF5Fu);
}

// The header other readers take at its fixed offsets: the file size, the
// pixel offset, the image size, 96 pixels per inch (3780 a metre) and the
// number of colours used, 0 for a full table.
TEST(Bmp, TheWrittenHeaderHoldsEveryFieldAtItsOffset) {
    auto le = [](uint32_t V, int Bytes) {
        std::string s;
        for (int i = 0; i < Bytes; ++i) s += char(V >> (8 * i));
        return s;
    };
    auto header = [&](uint32_t FileSize, uint32_t Offset, int W, int H, int Bits, uint32_t ImageSize,
                      uint32_t Used) {
        return "BM" + le(FileSize, 4) + le(0, 4) + le(Offset, 4) + le(40, 4) + le(uint32_t(W), 4) +
               le(uint32_t(H), 4) + le(1, 2) + le(uint32_t(Bits), 2) + le(0, 4) + le(ImageSize, 4) +
               le(3780, 4) + le(3780, 4) + le(Used, 4) + le(0, 4);
    };
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12, the bottom row first, blue first.
    TSurface rgb(3, 2);
    const uint32_t top[3] = {0x112233, 0x445566, 0x778899}, bottom[3] = {0xAABBCC, 0xDDEEFF, 0x010203};
    for (int x = 0; x < 3; ++x) {
        rgb.SetPixel(x, 0, top[x]);
        rgb.SetPixel(x, 1, bottom[x]);
    }
    EXPECT_EQ(BmpFile(rgb, 24),
              header(78, 54, 3, 2, 24, 24, 0) + std::string("\xCC\xBB\xAA\xFF\xEE\xDD\x03\x02\x01\0\0\0"
                                                            "\x33\x22\x11\x66\x55\x44\x99\x88\x77\0\0\0",
                                                            24));
    // 3 x 1 at 4 bits with a table of three colours: the count is written,
    // the table entries are blue, green, red, 0, and the pixels two to a byte.
    const std::vector<uint32_t> three = {0x0000FF, 0x00FF00, 0xFF0000};
    TSurface pal(3, 1);
    pal.SetPixel(0, 0, 0xFF0000);
    pal.SetPixel(1, 0, 0x0000FF);
    pal.SetPixel(2, 0, 0x00FF00);
    EXPECT_EQ(BmpFile(pal, 4, three), header(70, 66, 3, 1, 4, 4, 3) +
                                          std::string("\xFF\0\0\0\0\xFF\0\0\0\0\xFF\0", 12) +
                                          std::string("\x20\x10\0\0", 4));
    // 2 x 1 at one bit with its full table of two: no count.
    const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    TSurface mono(2, 1);
    mono.SetPixel(0, 0, 0xFFFFFF);
    mono.SetPixel(1, 0, 0x000000);
    EXPECT_EQ(BmpFile(mono, 1, two), header(66, 62, 2, 1, 1, 4, 0) +
                                         std::string("\0\0\0\0\xFF\xFF\xFF\0", 8) +
                                         std::string("\x80\0\0\0", 4));
}

// Without a table, 4 bits take the sixteen standard colours and 8 bits the
// cube of 8 reds, 8 greens and 4 blues, whose corners are black, white and
// the primaries: each of those colours comes back as it was.
TEST(Bmp, TheUsualTablesKeepTheirOwnColoursExactly) {
    const std::vector<uint32_t> sixteen = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Entry 0x25 of the cube: red 1 of 7, green 1 of 7, blue 1 of 3.
    const std::vector<uint32_t> cube = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0xFFFF00, 0x00FFFF, 0xFF00FF, 0x242455, 0x9148AA};
    for (auto [bits, colours] : {std::pair{4, sixteen}, std::pair{8, cube}}) {
        TSurface pic(int(colours.size()), 1);
        for (size_t i = 0; i < colours.size(); ++i) pic.SetPixel(int(i), 0, colours[i]);
        TBmpImage back = ReadBmpBytes(BmpFile(pic, bits));
        for (size_t i = 0; i < colours.size(); ++i)
            EXPECT_EQ(back.Pixels.GetPixel(int(i), 0), colours[i])
                << bits << " bits, " << std::hex << colours[i];
    }
}
