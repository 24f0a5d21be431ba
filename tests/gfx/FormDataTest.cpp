// Pictures, glyphs, colours, cursors and image lists in form files and resources.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

#include <cctype>
#include <memory>
#include <string>

#include "platform/classes/Filer.h"
#include "platform/classes/Properties.h"
#include "platform/classes/Resources.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Cursors.h"
#include "platform/gfx/ImageList.h"
#include "platform/rtl/Streams.h"
#include "resources/ResourceTable.h"

namespace {

// A control-like component with every kind of drawing property a form sets.
class TGfxHolder : public TComponent {
    ZELMOR_CLASS(TGfxHolder, TComponent)
public:
    using TComponent::TComponent;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    TFont* Font() const { return FFont.get(); }
    TPen* Pen() const { return FPen.get(); }
    TBitmap* Glyph() const { return FGlyph.get(); }
    TPicture* Picture() const { return FPicture.get(); }

    // Font, Pen, Glyph and Picture are given a getter and no setter, so a form line such as
    // "Font.Height = -11" acts on the object the holder already owns. The order here is also the
    // order of the lines the round-trip test compares: Color, Cursor, Font, Pen.
    static void DescribeProperties(TPropertyTable& T) {
        T.Property("Color", &TGfxHolder::Color, &TGfxHolder::SetColor)
            .OfType(ColorTypeInfo())
            .Default(clBtnFace);
        T.Property("Cursor", &TGfxHolder::Cursor, &TGfxHolder::SetCursor)
            .OfType(CursorTypeInfo())
            .Default(crDefault);
        T.Property("Font", &TGfxHolder::Font);
        T.Property("Pen", &TGfxHolder::Pen);
        T.Property("Glyph", &TGfxHolder::Glyph);
        T.Property("Picture", &TGfxHolder::Picture);
    }
    // Hands over each component the holder owns. This is how an image list created with the holder
    // as owner ends up as a nested object in the written form.
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }

private:
    // The starting colour and cursor must equal the defaults declared in DescribeProperties. A
    // value equal to its default is left out of the form, so a different start would come back
    // changed after saving and loading.
    TColor FColor = clBtnFace;
    TCursor FCursor = crDefault;
    // The four graphic objects exist for as long as the holder does. The getters return plain
    // pointers that callers must not delete.
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TPen> FPen = std::make_unique<TPen>();
    std::unique_ptr<TBitmap> FGlyph = std::make_unique<TBitmap>();
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};
ZELMOR_IMPLEMENT_COMPONENT(TGfxHolder, TComponent)

std::string Hex(const std::string& Bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because a signed char above 0x7F would turn negative and
    // index outside the digit table. Byte 0x4D gives "4D": 4 from the high half, 13 from the low.
    for (unsigned char b : Bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The bytes of "Name = {...}" in a form text.
std::string BinaryOf(const std::string& Text, const std::string& Name) {
    // The search includes " = {", so a property written in any other way counts as absent and
    // gives an empty string. Callers check the size before they cut the result up.
    size_t at = Text.find(Name + " = {");
    if (at == std::string::npos) return {};
    std::string hex;
    // Characters that are not hex digits are skipped, so line breaks and indentation inside the
    // braces do no harm.
    for (at = Text.find('{', at) + 1; at < Text.size() && Text[at] != '}'; ++at)
        if (std::isxdigit(static_cast<unsigned char>(Text[at]))) hex += Text[at];
    std::string bytes;
    // Digits are taken in pairs, "42" and "4D" giving the bytes of "BM". An odd digit at the end
    // is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Lowest byte first: 0x0102 becomes 02 01 00 00. The braces build a string of exactly four chars,
// so zero bytes are kept where a C string would end at the first one.
std::string Int32(uint32_t V) { return {char(V), char(V >> 8), char(V >> 16), char(V >> 24)}; }

// The body must bring its own two-space indentation and end each line with a newline, since some
// tests compare this text whole with what the writer produces.
std::string Form(const std::string& Body) { return "object Holder: TGfxHolder\n" + Body + "end\n"; }

}  // namespace

TEST(FormData, ColourCursorAndCharsetNamesRoundTripThroughFormText) {
    // Each value here differs from what a new holder would leave out, and the lines stand in the
    // writer's order; otherwise the exact comparison below would fail.
    const std::string text = Form("  Color = clWindow\n"
                                  "  Cursor = crHandPoint\n"
                                  "  Font.Charset = OEM_CHARSET\n"
                                  "  Font.Color = clNavy\n"
                                  "  Font.Height = -11\n"
                                  "  Font.Name = 'Arial'\n"
                                  "  Pen.Color = 1193046\n");
    TGfxHolder holder(nullptr);
    ReadComponentFromText(&holder, text);
    EXPECT_EQ(holder.Color(), clWindow);
    EXPECT_EQ(holder.Cursor(), crHandPoint);
    EXPECT_EQ(holder.Font()->Charset(), OEM_CHARSET);
    EXPECT_EQ(holder.Font()->Color(), clNavy);
    EXPECT_EQ(holder.Pen()->Color(), 0x123456);  // a colour without a name stays a number
    // Comparing the whole text also shows that nothing extra is written: the untouched Glyph,
    // Picture and remaining font and pen properties add no line.
    EXPECT_EQ(WriteComponentToText(&holder), text);

    // The default colour is not written; a named one is written by name however it was set.
    TGfxHolder plain(nullptr);
    // The first holder took its name from the text it read; this one reads nothing, so it is named
    // by hand.
    plain.SetName("Holder");
    plain.Font()->SetColor(clBtnText);
    std::string written = WriteComponentToText(&plain);
    EXPECT_EQ(written.find("  Color ="), std::string::npos) << written;
    EXPECT_NE(written.find("  Font.Color = clBtnText\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("  Font.Charset"), std::string::npos) << written;

    // Names are read without regard to case; an unknown name is an error of the form.
    TGfxHolder other(nullptr);
    ReadComponentFromText(&other, Form("  Color = CLBTNSHADOW\n"));
    EXPECT_EQ(other.Color(), clBtnShadow);
    EXPECT_THROW(ReadComponentFromText(&other, Form("  Color = clNoSuchColour\n")), EReadError);
}

// A screen whose form says "Cursor = crHandPoint" must show the hand, and the
// code compares cursors by number (crHourGlass is -11 to every caller). So each
// name a form may hold reads as the library's number, that number written in a
// form reads the same, and a form saved again names it as it was named.
TEST(FormData, EveryCursorNameStandsForItsNumberInFormText) {
    struct TCase {
        const char* Name;
        int Number;
    } cases[] = {
        {"crNone", -1},     {"crArrow", -2},    {"crCross", -3},     {"crIBeam", -4},    {"crSizeNESW", -6},
        {"crSizeNS", -7},   {"crSizeNWSE", -8}, {"crSizeWE", -9},    {"crUpArrow", -10}, {"crHourGlass", -11},
        {"crDrag", -12},    {"crNoDrop", -13},  {"crHSplit", -14},   {"crVSplit", -15},  {"crMultiDrag", -16},
        {"crSQLWait", -17}, {"crNo", -18},      {"crAppStart", -19}, {"crHelp", -20},    {"crHandPoint", -21},
        {"crSizeAll", -22},
    };
    // What a form written from the holder says of its cursor; empty when nothing.
    auto writtenCursor = [](TGfxHolder& Holder) {
        // 11 is the length of "  Cursor = ". For "  Cursor = crNone\n" found at 0 the newline is
        // at 17, so 17 - 0 - 11 = 6 characters are cut out: "crNone".
        const std::string text = WriteComponentToText(&Holder);
        const size_t at = text.find("  Cursor = ");
        return at == std::string::npos ? std::string() : text.substr(at + 11, text.find('\n', at) - at - 11);
    };
    for (const TCase& c : cases) {
        TGfxHolder byName(nullptr);
        ReadComponentFromText(&byName, Form("  Cursor = " + std::string(c.Name) + "\n"));
        EXPECT_EQ(byName.Cursor(), c.Number) << c.Name;
        EXPECT_EQ(writtenCursor(byName), c.Name);
        // A second, new holder is used so that the number has to set the cursor itself and cannot
        // pass on what the name left behind.
        TGfxHolder byNumber(nullptr);
        ReadComponentFromText(&byNumber, Form("  Cursor = " + std::to_string(c.Number) + "\n"));
        EXPECT_EQ(byNumber.Cursor(), c.Number) << c.Name;
        EXPECT_EQ(writtenCursor(byNumber), c.Name);
    }
    // crDefault is 0, the default, which a form leaves out.
    TGfxHolder holder(nullptr);
    // Set to something else first, because a new holder is already at 0 and would pass even if the
    // line were ignored.
    holder.SetCursor(crHourGlass);
    ReadComponentFromText(&holder, Form("  Cursor = crDefault\n"));
    EXPECT_EQ(holder.Cursor(), 0);
    EXPECT_EQ(writtenCursor(holder), "");
    // A cursor the program adds (1) and a gap in the list (-5) have no name:
    // they stay numbers.
    for (int number : {1, -5}) {
        ReadComponentFromText(&holder, Form("  Cursor = " + std::to_string(number) + "\n"));
        EXPECT_EQ(holder.Cursor(), number);
        EXPECT_EQ(writtenCursor(holder), std::to_string(number));
    }
}

TEST(FormData, GlyphAndPictureDataRoundTripThroughFormText) {
    TGfxHolder holder(nullptr);
    holder.SetName("Holder");
    std::vector<uint32_t> table = {0x000000, 0x808080, 0xFFFFFF, 0x0000FF};
    holder.Glyph()->SetPixelFormat(pf8bit);
    // Four entries are given although 8 bits could index 256. The vector comparison after reading
    // includes the size, so the table must come back unpadded.
    holder.Glyph()->SetColorTable(table);
    holder.Glyph()->SetSize(5, 3);
    holder.Glyph()->Canvas()->SetPixel(4, 2, clBlue);
    holder.Picture()->Bitmap()->SetSize(2, 2);
    holder.Picture()->Bitmap()->Canvas()->SetPixel(1, 0, clRed);
    const std::string text = WriteComponentToText(&holder);

    // Picture data: the class name as a short string, its byte count, the BMP file.
    std::string data = BinaryOf(text, "Picture.Data");
    // 12 is one length byte, seven letters of "TBitmap" and four bytes of count. Stopping here on
    // shorter data keeps size() - 12 from wrapping round and substr from throwing.
    ASSERT_GT(data.size(), 12u) << text;
    EXPECT_EQ(data.substr(0, 8), "\x07TBitmap");
    EXPECT_EQ(data.substr(8, 4), Int32(uint32_t(data.size() - 12)));
    EXPECT_EQ(data.substr(12, 2), "BM");
    // Glyph data: the byte count, then the BMP file in the bitmap's own depth.
    std::string glyph = BinaryOf(text, "Glyph.Data");
    ASSERT_GT(glyph.size(), 4u) << text;
    EXPECT_EQ(glyph.substr(0, 4), Int32(uint32_t(glyph.size() - 4)));
    TStringStream file(glyph.substr(4));
    EXPECT_EQ(ReadBmp(file).BitCount, 8);

    TGfxHolder again(nullptr);
    int changes = 0;
    // Hooked up before the form is read, so that the change made by loading is counted.
    again.Picture()->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    ReadComponentFromText(&again, text);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(again.Glyph()->PixelFormat(), pf8bit);
    EXPECT_EQ(again.Glyph()->ColorTable(), table);
    EXPECT_TRUE(SamePicture(holder.Glyph()->Surface(), again.Glyph()->Surface()));
    // Graphic() is asked before Bitmap(), because Bitmap() also yields a usable bitmap on a new
    // picture, as the setup above relies on, and so could not tell whether anything was loaded.
    ASSERT_NE(again.Picture()->Graphic(), nullptr);
    EXPECT_EQ(again.Picture()->Bitmap()->Surface().GetPixel(1, 0), 0xFF0000u);
    EXPECT_EQ(WriteComponentToText(&again), text);

    // Empty graphics write nothing.
    TGfxHolder empty(nullptr);
    empty.SetName("Holder");
    EXPECT_EQ(WriteComponentToText(&empty).find(".Data"), std::string::npos);
}

TEST(FormData, DamagedPictureDataIsRefusedAndThePictureStays) {
    std::string bmp = BmpFile(TSurface(2, 2), 24);
    std::string good = "\x07TBitmap" + Int32(uint32_t(bmp.size())) + bmp;
    // Each case spoils one step of the layout: name, count, class, then file. 0xFFFFFFF0 is -16 as
    // a signed count. "TMetafile" carries its correct length of 9, so the class is what fails, and
    // "BMxx" has a correct count of 4 and the right first two letters but no header after them.
    struct TCase {
        const char* Why;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"name cut short", "\x07TBit"},
        {"no byte count", "\x07TBitmap\x01"},
        {"byte count past the end", "\x07TBitmap" + Int32(uint32_t(bmp.size() + 1)) + bmp},
        {"negative byte count", "\x07TBitmap" + Int32(0xFFFFFFF0u) + bmp},
        {"unknown graphic class", "\x09TMetafile" + Int32(uint32_t(bmp.size())) + bmp},
        {"not a BMP file", "\x07TBitmap" + Int32(4) + "BMxx"},
    };
    for (const TCase& c : cases) {
        TGfxHolder holder(nullptr);
        // Width 7 can be neither an empty picture nor the 2-pixel one in the data, so finding it
        // afterwards proves the old picture was kept.
        holder.Picture()->Bitmap()->SetSize(7, 1);
        EXPECT_THROW(ReadComponentFromText(&holder, Form("  Picture.Data = {" + Hex(c.Bytes) + "}\n")),
                     EReadError)
            << c.Why;
        EXPECT_EQ(holder.Picture()->Width(), 7) << c.Why;
    }
    // The same layout undamaged does load, which shows that the refusals above come from the
    // damage and not from the way the form text is built.
    TGfxHolder holder(nullptr);
    ReadComponentFromText(&holder, Form("  Picture.Data = {" + Hex(good) + "}\n"));
    EXPECT_EQ(holder.Picture()->Width(), 2);
    // An empty class name is an empty picture.
    ReadComponentFromText(&holder, Form("  Picture.Data = {00}\n"));
    EXPECT_EQ(holder.Picture()->Graphic(), nullptr);
}

TEST(FormData, ImageListTravelsInAFormWithItsImages) {
    // The reader has to create the nested TImageList from its class name, so the class must be
    // registered before the text is read.
    RegisterGfxClasses();
    TGfxHolder holder(nullptr);
    holder.SetName("Holder");
    auto* list = NewComponent<TImageList>(&holder, 2, 1);
    list->SetName("Images");
    list->SetBkColor(clWhite);
    list->SetDrawingStyle(dsTransparent);
    // Six pixels cut into cells 2 wide make three images. Lime falls at x = 1 and x = 4: the right
    // pixel of image 0 and the left pixel of image 2, while image 1 has none. The other pixels all
    // differ (0x10, 0x30, 0x40, 0x60), so a shifted or swapped cell would show.
    TBitmap strip(6, 1);
    for (int x = 0; x < 6; ++x)
        strip.Surface().SetPixel(x, 0, x == 1 || x == 4 ? 0x00FF00 : 0x000010u * uint32_t(x + 1));
    // The result is the index of the first image added, 0 in an empty list.
    ASSERT_EQ(list->AddMasked(&strip, clLime), 0);
    const std::string text = WriteComponentToText(&holder);
    for (const char* line :
         {"  object Images: TImageList\n", "    BkColor = clWhite\n", "    DrawingStyle = dsTransparent\n",
          "    Height = 1\n", "    Width = 2\n", "    Bitmap = {"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Size before images, so that the cells are cut as they were written.
    EXPECT_LT(text.find("Width = 2"), text.find("Bitmap = {"));

    TGfxHolder again(nullptr);
    ReadComponentFromText(&again, text);
    auto* read = dynamic_cast<TImageList*>(again.FindComponent("Images"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Count(), 3);
    EXPECT_EQ(read->BkColor(), clWhite);
    EXPECT_EQ(read->DrawingStyle(), dsTransparent);
    for (int i = 0; i < 3; ++i) {
        TBitmap a, b, ma, mb;
        // Pictures and masks are compared separately, since a wrong mask would not show in the
        // picture's own pixels.
        ASSERT_TRUE(list->GetBitmap(i, &a) && read->GetBitmap(i, &b));
        ASSERT_TRUE(list->GetMask(i, &ma) && read->GetMask(i, &mb));
        EXPECT_TRUE(SamePicture(a.Surface(), b.Surface())) << i;
        EXPECT_TRUE(SamePicture(ma.Surface(), mb.Surface())) << i;
    }
    EXPECT_EQ(WriteComponentToText(&again), text);
}

TEST(FormData, DamagedImageListDataIsRefused) {
    RegisterGfxClasses();
    std::string cells = BmpFile(TSurface(4, 1), 24), masks = BmpFile(TSurface(4, 1), 1);
    // The data after the image count: the cell strip, then the mask strip, each behind its own
    // byte count. Both are 4 x 1, which is two images of 2 x 1.
    std::string strips = Int32(uint32_t(cells.size())) + cells + Int32(uint32_t(masks.size())) + masks;
    // 0xFFFFFFFF reads as -1. Three images would need 6 pixels of width where the strip has 4. In
    // the last case the count claims 9 bytes more than follow.
    struct TCase {
        const char* Why;
        std::string Bytes;
    } cases[] = {
        {"negative count", Int32(0xFFFFFFFFu) + strips},
        {"more images than the strip holds", Int32(3) + strips},
        {"mask missing", Int32(2) + Int32(uint32_t(cells.size())) + cells},
        {"strip cut short", Int32(2) + Int32(uint32_t(cells.size() + 9)) + cells},
    };
    // Width and Height come before Bitmap because the strip can be divided into cells only once
    // their size is known.
    auto form = [](const std::string& Bytes) {
        return Form("  object Images: TImageList\n    Height = 1\n    Width = 2\n    Bitmap = {" +
                    Hex(Bytes) + "}\n  end\n");
    };
    for (const TCase& c : cases) {
        TGfxHolder holder(nullptr);
        EXPECT_THROW(ReadComponentFromText(&holder, form(c.Bytes)), EReadError) << c.Why;
    }
    TGfxHolder holder(nullptr);
    // With the true count of 2 the same strips are accepted, so it is the damage that the cases
    // above are refused for.
    ReadComponentFromText(&holder, form(Int32(2) + strips));
    EXPECT_EQ(static_cast<TImageList*>(holder.FindComponent("Images"))->Count(), 2);
}

TEST(FormData, BitmapsComeFromResourcesByNameWithoutRegardToCase) {
    TSurface arrow(3, 2);
    arrow.SetPixel(1, 1, 0);
    // The table entry points into this string without copying it, so the string must stay alive
    // and unchanged while the table is in use.
    std::string bytes = BmpFile(arrow, 1);
    const ZelmorResourceEntry table[] = {
        {"bitmaps/WWDropDown.bmp", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
        {nullptr, nullptr, 0},
    };
    // The table in use is shared by the whole program. The previous one is kept and put back at
    // the end, because this table and its bytes are locals that vanish with the test.
    const ZelmorResourceEntry* previous = UseResourceTable(table);
    TBitmap b;
    // The name is given without folder, extension or matching case, and still finds
    // "bitmaps/WWDropDown.bmp".
    b.LoadFromResourceName("wwdropdown");
    EXPECT_EQ(b.Width(), 3);
    EXPECT_TRUE(b.Monochrome());
    EXPECT_EQ(b.Surface().GetPixel(1, 1), 0u);
    EXPECT_THROW(b.LoadFromResourceName("WWNADA"), EResNotFound);
    // The failed load left the bitmap as it was, still 3 wide.
    EXPECT_EQ(b.Width(), 3);
    UseResourceTable(previous);
}
