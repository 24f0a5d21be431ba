// Metafiles, pictures on the clipboard, PNG bytes and the printer's paper:
// the picture a metafile keeps survives both file formats, a damaged file
// is refused whole, and the clipboard hands back what was put on it.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/Clipbrd.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/Printers.h"
#include "platform/rtl/Streams.h"
#include "platform/sys/Clipboard.h"
#include "tests/support/ReferencePicture.h"

namespace {

// A metafile of W x H with a few coloured shapes drawn through its canvas.
std::unique_ptr<TMetafile> Drawing(int W, int H, bool Enhanced) {
    auto M = std::make_unique<TMetafile>();
    M->SetWidth(W);
    M->SetHeight(H);
    M->SetEnhanced(Enhanced);
    TMetafileCanvas C(M.get(), nullptr);
    C.Brush()->SetColor(clTeal);
    C.FillRect(TRect(0, 0, W / 2, H));
    C.Pen()->SetColor(clRed);
    C.MoveTo(0, 0);
    C.LineTo(W, H);
    C.SetPixel(W - 1, 0, clYellow);
    return M;
}

std::vector<uint8_t> FileOf(const TMetafile& M) {
    TStringStream S;
    M.SaveToStream(S);
    return std::vector<uint8_t>(S.DataString().begin(), S.DataString().end());
}

TEST(Metafile, APictureDrawnThroughItsCanvasSurvivesBothFileFormats) {
    for (bool Enhanced : {true, false}) {
        auto M = Drawing(37, 21, Enhanced);  // an odd width: the rows are padded
        EXPECT_FALSE(M->Empty());
        EXPECT_EQ(M->Picture().GetPixel(36, 0), 0xFFFF00u);
        EXPECT_EQ(M->Picture().GetPixel(3, 10), 0x008080u);
        std::vector<uint8_t> Bytes = FileOf(*M);
        TMetafile Back;
        Back.LoadFromBytes(Bytes);
        EXPECT_EQ(Back.Enhanced(), Enhanced);
        EXPECT_EQ(TPoint(Back.Width(), Back.Height()), TPoint(37, 21));
        EXPECT_TRUE(SamePicture(Back.Picture(), M->Picture()));
        if (Enhanced) {
            EXPECT_EQ(Bytes[0], 1);
            EXPECT_EQ(std::string(Bytes.begin() + 40, Bytes.begin() + 44), " EMF");
        } else {
            EXPECT_EQ(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 4),
                      (std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A}));
        }
        // It draws like a bitmap, stretched where asked.
        TBitmap Twice(74, 42);
        Twice.Canvas()->StretchDraw(TRect(0, 0, 74, 42), &Back);
        EXPECT_EQ(Twice.Surface().GetPixel(73, 0), 0xFFFF00u);
        EXPECT_EQ(Twice.Surface().GetPixel(72, 1), 0xFFFF00u);
    }
    // The classic file without its placeable header, as the clipboard keeps it.
    auto M = Drawing(10, 8, false);
    TMetafile Bare;
    Bare.LoadFromBytes(M->ClassicBytes());
    EXPECT_TRUE(SamePicture(Bare.Picture(), M->Picture()));
}

TEST(Metafile, EveryCutOrDamagedFileIsRefusedOrReadWhole) {
    for (bool Enhanced : {true, false}) {
        std::vector<uint8_t> Good = FileOf(*Drawing(9, 5, Enhanced));
        for (size_t Length = 0; Length < Good.size(); ++Length) {
            TMetafile M;
            EXPECT_THROW(M.LoadFromBytes(std::span<const uint8_t>(Good).first(Length)), EInvalidGraphic)
                << Length << " of " << Good.size();
        }
        for (size_t At = 0; At < Good.size(); ++At) {
            std::vector<uint8_t> Bad = Good;
            Bad[At] ^= 0x5A;
            TMetafile M;
            try {
                M.LoadFromBytes(Bad);
                EXPECT_EQ(TPoint(M.Width(), M.Height()), TPoint(M.Picture().Width(), M.Picture().Height()));
            } catch (const EInvalidGraphic&) {
            }
        }
    }
    TBitmap Bmp(4, 4);
    TStringStream S;
    Bmp.SaveToStream(S);
    S.Seek(0, soBeginning);
    TMetafile M;
    EXPECT_THROW(M.LoadFromStream(S), EInvalidGraphic) << "a bitmap is no metafile";
    EXPECT_TRUE(M.Empty());
}

// An enhanced file whose picture record puts the picture anywhere but at the
// page's corner, or takes it from anywhere but the bitmap's, is refused:
// each of those four places on its own.
TEST(Metafile, AnEnhancedPictureOffItsCornerIsRefused) {
    const std::vector<uint8_t> Good = FileOf(*Drawing(9, 5, true));
    const struct {
        const char* What;
        size_t At;
    } Places[] = {
        {"left on the page", 88 + 24},
        {"top on the page", 88 + 28},
        {"left in the bitmap", 88 + 32},
        {"top in the bitmap", 88 + 36},
    };
    for (const auto& P : Places) {
        std::vector<uint8_t> Bad = Good;
        Bad[P.At] = 1;
        TMetafile M;
        EXPECT_THROW(M.LoadFromBytes(Bad), EInvalidGraphic) << P.What;
    }
}

TEST(Metafile, AMetafileCanvasIsAtLeastOnePixelAndAPictureStreamsItsMetafile) {
    TMetafile M;
    { TMetafileCanvas C(&M, nullptr); }
    EXPECT_EQ(TPoint(M.Width(), M.Height()), TPoint(1, 1));
    TPicture Picture;
    Picture.SetGraphic(Drawing(6, 4, true).get());
    ASSERT_NE(dynamic_cast<TMetafile*>(Picture.Graphic()), nullptr);
    TPicture Copy;
    Copy.Assign(&Picture);
    EXPECT_TRUE(SamePicture(dynamic_cast<TMetafile*>(Copy.Graphic())->Picture(),
                            dynamic_cast<TMetafile*>(Picture.Graphic())->Picture()));
    TBitmap AsBitmap;
    AsBitmap.Assign(Picture.Graphic());
    EXPECT_EQ(AsBitmap.Surface().GetPixel(0, 3), 0x008080u);
}

TEST(ClipboardPictures, ABitmapAndAMetafileComeBackFromTheClipboard) {
    TBitmap B(5, 3);
    B.Canvas()->SetPixel(4, 2, clRed);
    Clipboard()->Assign(&B);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    std::vector<uint8_t> Stored;
    ASSERT_TRUE(ClipboardStore().Get(CF_BITMAP, Stored));
    EXPECT_EQ(std::string(Stored.begin(), Stored.begin() + 2), "BM") << "a BMP file";
    TBitmap Back;
    Back.Assign(Clipboard());
    EXPECT_EQ(Back.Surface().GetPixel(4, 2), 0xFF0000u);
    TMetafile NoPicture;
    EXPECT_THROW(NoPicture.Assign(Clipboard()), EClipboardException);

    auto M = Drawing(8, 6, true);
    Clipboard()->Assign(M.get());
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    ASSERT_TRUE(ClipboardStore().Get(CF_METAFILEPICT, Stored));
    ASSERT_GE(Stored.size(), 16u);
    EXPECT_EQ(Stored[0], MM_ANISOTROPIC);
    EXPECT_EQ(Stored[4] | (Stored[5] << 8), 212) << "the width in 0.01 mm, 8 pixels at 96 to the inch";
    TPicture Picture;
    Picture.Assign(Clipboard());
    auto* Pasted = dynamic_cast<TMetafile*>(Picture.Graphic());
    ASSERT_NE(Pasted, nullptr);
    EXPECT_TRUE(SamePicture(Pasted->Picture(), M->Picture()));
    Clipboard()->SetAsText("texto");
    EXPECT_EQ(Clipboard()->AsText(), "texto");
    EXPECT_THROW(Back.Assign(Clipboard()), EClipboardException);
}

// A picture copies the graphic it holds; an empty one copies nothing and
// leaves what the clipboard held.
TEST(ClipboardPictures, APictureCopiesItsGraphicAndAnEmptyOneLeavesTheClipboard) {
    TBitmap B(5, 3);
    B.Canvas()->SetPixel(4, 2, clRed);
    TPicture Picture;
    Picture.SetGraphic(&B);
    Clipboard()->Assign(&Picture);
    TPicture Empty;
    EXPECT_NO_THROW(Clipboard()->Assign(&Empty));
    TBitmap Back;
    Back.Assign(Clipboard());
    EXPECT_EQ(Back.Surface().GetPixel(4, 2), 0xFF0000u);
}

// Another program reads the classic copy's mapping record for the size in
// 0.01 mm (8 x 6 pixels at 96 to the inch: 211.7 x 158.75, rounded); a
// clipboard that holds only that classic copy still pastes the picture, and
// one too short for its record holds no picture.
TEST(ClipboardPictures, TheMetafilesClassicCopyCarriesItsSizeAndPastesAlone) {
    auto M = Drawing(8, 6, true);
    Clipboard()->Assign(M.get());
    EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
    std::vector<uint8_t> Classic;
    ASSERT_TRUE(ClipboardStore().Get(CF_METAFILEPICT, Classic));
    ASSERT_GE(Classic.size(), 16u);
    auto At32 = [&](size_t At) {
        return uint32_t(Classic[At]) | uint32_t(Classic[At + 1]) << 8 | uint32_t(Classic[At + 2]) << 16 |
               uint32_t(Classic[At + 3]) << 24;
    };
    EXPECT_EQ(At32(0), 8u) << "MM_ANISOTROPIC";
    EXPECT_EQ(At32(4), 212u);
    EXPECT_EQ(At32(8), 159u);
    EXPECT_EQ(At32(12), 0u);

    Clipboard()->Clear();
    ClipboardStore().Put(CF_METAFILEPICT, Classic);
    TMetafile Pasted;
    Pasted.Assign(Clipboard());
    EXPECT_EQ(TPoint(Pasted.Width(), Pasted.Height()), TPoint(8, 6));
    EXPECT_TRUE(SamePicture(Pasted.Picture(), M->Picture()));

    Clipboard()->Clear();
    ClipboardStore().Put(CF_METAFILEPICT, std::vector<uint8_t>(Classic.begin(), Classic.begin() + 10));
    TMetafile Short;
    EXPECT_THROW(Short.Assign(Clipboard()), EClipboardException);
}

// A picture copied when no memory is left for it is refused with the
// message the user reads, not copied in part; the clipboard is let go, so
// the next copy, once memory is back, is taken.
TEST(ClipboardPictures, APictureWithNoMemoryLeftIsRefusedAndTheClipboardStaysUsable) {
    struct TLimit {
        TLimit() { SetGlobalAllocLimit(16); }
        ~TLimit() { SetGlobalAllocLimit(SIZE_MAX); }
    };
    TBitmap B(5, 3);
    B.Canvas()->SetPixel(4, 2, clRed);
    try {
        TLimit Limit;
        Clipboard()->Assign(&B);
        ADD_FAILURE() << "the copy was taken with no memory for it";
    } catch (const EOutOfMemory& E) {
        EXPECT_EQ(E.Message(), "No hay memoria para el portapapeles");
    }
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));

    Clipboard()->Assign(&B);
    TBitmap Back;
    Back.Assign(Clipboard());
    EXPECT_EQ(Back.Surface().GetPixel(4, 2), 0xFF0000u);
}

TEST(PngBytes, ASurfaceGoesThroughPngBytesUnchanged) {
    TSurface S(7, 3);
    S.SetPixel(6, 2, 0x123456);
    std::vector<uint8_t> Png = EncodePng(S);
    ASSERT_GT(Png.size(), 8u);
    EXPECT_EQ(Png[1], 'P');
    TSurface Back = DecodePng(Png);
    EXPECT_EQ(Back.Width(), 7);
    EXPECT_EQ(Back.GetPixel(6, 2), 0x123456u);
    EXPECT_THROW(DecodePng(std::vector<uint8_t>{1, 2, 3}), EInOutError);
}

// A PNG file with see-through pixels, as other programs write them: each
// keeps its colour, its alpha left out.
TEST(PngBytes, ATranslucentPixelKeepsItsColour) {
    cairo_surface_t* Image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    cairo_surface_flush(Image);
    auto* Data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Image));
    Data[0] = 0x80402010;  // half seen: 0x7F3F1F, its channels halved in memory
    Data[1] = 0xFF123456;
    cairo_surface_mark_dirty(Image);
    const std::string File = ::testing::TempDir() + "translucent-" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(cairo_surface_write_to_png(Image, File.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(Image);
    TSurface Back = LoadSurfaceFromPng(File);
    std::remove(File.c_str());
    EXPECT_EQ(Back.GetPixel(0, 0), 0x7F3F1Fu);
    EXPECT_EQ(Back.GetPixel(1, 0), 0x123456u);
}

TEST(PngBytes, AnEmptySurfaceIsWrittenAsOneBlackPixel) {
    std::vector<uint8_t> Png = EncodePng(TSurface());
    TSurface Back = DecodePng(Png);
    EXPECT_EQ(TPoint(Back.Width(), Back.Height()), TPoint(1, 1));
    EXPECT_EQ(Back.GetPixel(0, 0), 0x000000u);
}

TEST(Printer, ThePaperSizeMakesThePageAndIsRefusedDuringAJob) {
    TRecordingPrinter P(600);
    EXPECT_EQ(TPoint(P.PaperWidth(), P.PaperHeight()), TPoint(2100, 2970));
    P.SetPaperSize(2032, 2794);
    EXPECT_EQ(TPoint(P.PageWidth(), P.PageHeight()), TPoint(4800, 6600));
    P.SetOrientation(poLandscape);
    EXPECT_EQ(TPoint(P.PageWidth(), P.PageHeight()), TPoint(6600, 4800));
    EXPECT_THROW(P.SetPaperSize(0, 100), EPrinter);
    TRecordingPrinter Small(30);
    Small.BeginDoc();
    EXPECT_THROW(Small.SetPaperSize(100, 100), EPrinter);
    Small.EndDoc();
    EXPECT_EQ(GetDeviceCaps(Small.Canvas(), BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(Small.Canvas(), LOGPIXELSX), 30);
}

// The numbers in a file's headers that other programs size and place the
// picture by, at their places: an enhanced file gives its bounds in pixels
// and its frame in hundredths of a millimetre, both inclusive, and the
// screen it was made for; a placeable classic file gives its box in pixels
// at 96 to the inch, and its header the size of its largest record, in
// 16-bit words. A 37 x 21 picture: rows of 112 bytes, so a bitmap of
// 40 + 112 * 21 = 2392 bytes, and a picture record of 28 + 2392 bytes.
TEST(Metafile, TheHeadersGiveTheSizesOtherProgramsReadFromThem) {
    struct Field {
        const char* What;
        size_t At;
        int Bytes;
        uint32_t Value;
    };
    const Field EnhancedFields[] = {
        {"bounds right", 16, 4, 36},
        {"bounds bottom", 20, 4, 20},
        {"frame right", 32, 4, 978},   // 37 pixels are 979 hundredths of a millimetre
        {"frame bottom", 36, 4, 555},  // 21 pixels, 556
        {"records", 52, 4, 3},
        {"handles", 56, 2, 1},
        {"reserved", 58, 2, 0},
        {"device width", 72, 4, 1024},
        {"device height", 76, 4, 768},
        {"device width in mm", 80, 4, 271},
        {"device height in mm", 84, 4, 203},
        {"picture record's bounds right", 88 + 16, 4, 36},
        {"picture record's bounds bottom", 88 + 20, 4, 20},
    };
    const Field ClassicFields[] = {
        {"box left", 6, 2, 0},          {"box top", 8, 2, 0},
        {"box right", 10, 2, 37},       {"box bottom", 12, 2, 21},
        {"pixels per inch", 14, 2, 96}, {"largest record", 22 + 12, 4, (28 + 2392) / 2},
        {"objects", 22 + 10, 2, 0},
    };
    for (bool Enhanced : {true, false}) {
        std::vector<uint8_t> Bytes = FileOf(*Drawing(37, 21, Enhanced));
        for (const Field& F :
             Enhanced ? std::span<const Field>(EnhancedFields) : std::span<const Field>(ClassicFields)) {
            ASSERT_LE(F.At + F.Bytes, Bytes.size()) << F.What;
            uint32_t Value = 0;
            for (int I = F.Bytes - 1; I >= 0; --I) Value = Value << 8 | Bytes[F.At + static_cast<size_t>(I)];
            EXPECT_EQ(Value, F.Value) << (Enhanced ? "enhanced: " : "classic: ") << F.What;
        }
    }
}

// A size given to a metafile: never below nothing, no picture of its own
// before something is drawn, and a picture already drawn is cut or widened
// with white from its top-left corner, and drawn afterwards as it is now.
TEST(Metafile, ANewSizeCutsOrWidensTheDrawnPictureFromItsTopLeftCorner) {
    TMetafile Blank;
    Blank.SetWidth(-4);
    EXPECT_EQ(Blank.Width(), 0);
    Blank.SetWidth(4);
    Blank.SetHeight(5);
    EXPECT_EQ(TPoint(Blank.Width(), Blank.Height()), TPoint(4, 5));
    EXPECT_TRUE(Blank.Empty()) << "a size alone draws nothing";
    EXPECT_TRUE(FileOf(Blank).empty());

    TMetafile M;
    M.SetWidth(10);
    M.SetHeight(8);
    {
        TMetafileCanvas C(&M, nullptr);
        C.Brush()->SetColor(clTeal);
        C.FillRect(TRect(0, 0, 10, 8));
        C.SetPixel(5, 5, clRed);
        C.SetPixel(9, 0, clYellow);
        C.SetPixel(9, 7, clRed);
    }
    TBitmap Before(10, 8);
    Before.Canvas()->Draw(0, 0, &M);  // the metafile has drawn itself once
    ASSERT_EQ(Before.Surface().GetPixel(9, 0), 0xFFFF00u);
    M.SetWidth(12);
    M.SetHeight(6);
    EXPECT_EQ(TPoint(M.Width(), M.Height()), TPoint(12, 6));
    EXPECT_EQ(TPoint(M.Picture().Width(), M.Picture().Height()), TPoint(12, 6));
    TBitmap After(12, 6);
    After.Canvas()->Brush()->SetColor(clBlack);
    After.Canvas()->FillRect(TRect(0, 0, 12, 6));
    After.Canvas()->Draw(0, 0, &M);
    const struct {
        TPoint At;
        uint32_t Pixel;
    } Pixels[] = {{{0, 0}, 0x008080}, {{9, 0}, 0xFFFF00},  {{5, 5}, 0xFF0000},
                  {{9, 5}, 0x008080}, {{10, 0}, 0xFFFFFF}, {{11, 5}, 0xFFFFFF}};
    for (const auto& P : Pixels) {
        EXPECT_EQ(M.Picture().GetPixel(P.At.x, P.At.y) & 0xFFFFFF, P.Pixel) << P.At.x << "," << P.At.y;
        EXPECT_EQ(After.Surface().GetPixel(P.At.x, P.At.y) & 0xFFFFFF, P.Pixel)
            << "drawn: " << P.At.x << "," << P.At.y;
    }
}

}  // namespace
