/*
 * Keeps a list of equal-sized pictures with their masks, draws them and streams them with a form.
 * Every way of adding or replacing pictures, including reading from a stream, goes through
 * MakeImage, which cuts one cell and blackens its transparent pixels. Drawing relies on that:
 * DrawEx clears the opaque area with the mask by AND and then adds the picture by OR. Draw
 * translates the list's own settings into a DrawEx call, and GetBitmap draws through it as well.
 * Edits end in Changed, which calls OnChange if it is set.
 */
#include "platform/gfx/ImageList.h"

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/classes/Properties.h"
#include "platform/gfx/Bmp.h"
#include "platform/rtl/Streams.h"

ZELMOR_IMPLEMENT_COMPONENT(TCustomImageList, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TImageList, TCustomImageList)
ZELMOR_IMPLEMENT_ENUM(TDrawingStyle, "dsFocus", "dsSelected", "dsNormal", "dsTransparent")
ZELMOR_IMPLEMENT_ENUM(TImageType, "itImage", "itMask")

void RegisterGfxClasses() { RegisterClasses({&TImageList::StaticClassInfo()}); }

TCustomImageList::TCustomImageList(TComponent* AOwner) : TCustomImageList(AOwner, 16, 16) {}

// At least one pixel each way: Add and AddMasked divide by FWidth.
TCustomImageList::TCustomImageList(TComponent* AOwner, int Width, int Height)
    : TComponent(AOwner), FWidth(std::max(Width, 1)), FHeight(std::max(Height, 1)) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() {
    if (Assigned(OnChange)) OnChange(this);
}

void TCustomImageList::SetSize(int Width, int Height) {
    Width = std::max(Width, 1);
    Height = std::max(Height, 1);
    // Compared after clamping, so setting the current size again keeps the images.
    if (Width == FWidth && Height == FHeight) return;
    FWidth = Width;
    FHeight = Height;
    // The stored bitmaps have the old cell size, while drawing and streaming assume FWidth by
    // FHeight for every entry.
    FImages.clear();
    Changed();
}

void TCustomImageList::SetBkColor(TColor Value) {
    if (FBkColor == Value) return;
    FBkColor = Value;
    Changed();
}

void TCustomImageList::SetBlendColor(TColor Value) {
    if (FBlendColor == Value) return;
    FBlendColor = Value;
    Changed();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (FDrawingStyle == Value) return;
    FDrawingStyle = Value;
    Changed();
}

void TCustomImageList::SetImageType(TImageType Value) {
    if (FImageType == Value) return;
    FImageType = Value;
    Changed();
}

// Builds one entry from the cell of Image that starts at column Left. With FromColor the pixels
// equal to MaskColor become transparent; otherwise the white pixels of Mask do, read at the same
// position as in Image. Without a mask the whole cell is opaque.
TCustomImageList::TImage TCustomImageList::MakeImage(const TBitmap* Image, int Left, const TBitmap* Mask,
                                                     TColor MaskColor, bool FromColor) const {
    TImage img;
    img.Image = std::make_unique<TBitmap>();
    img.Image->SetPixelFormat(pf32bit);
    img.Image->SetSize(FWidth, FHeight);
    img.Mask = std::make_unique<TBitmap>();
    img.Mask->SetPixelFormat(pf1bit);
    img.Mask->SetSize(FWidth, FHeight);
    // Starts fully opaque, so the part of a cell that a small source does not cover counts as
    // opaque.
    img.Mask->Surface().Fill(0);
    // Clips to what the source has left: an image 10 pixels wide in a list of 16 fills columns 0
    // to 9 only.
    int w = std::min(FWidth, Image->Width() - Left), h = std::min(FHeight, Image->Height());
    uint32_t key = ColorRefToPixel(ColorToRGB(MaskColor));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = Image->Surface().GetPixel(Left + x, y);
            img.Image->Surface().SetPixel(x, y, p);
            bool transparent = false;
            // clNone is no real colour, so it is ruled out before the key is compared.
            if (FromColor) transparent = MaskColor != clNone && p == key;
            else if (Mask) transparent = Mask->Surface().GetPixel(Left + x, y) == 0xFFFFFF;
            if (transparent) {
                img.Mask->Surface().SetPixel(x, y, 0xFFFFFF);
                // Transparent pixels of a masked image are black, so that the
                // image can be combined with the mask by OR.
                img.Image->Surface().SetPixel(x, y, 0);
            }
        }
    return img;
}

int TCustomImageList::Add(const TBitmap* Image, const TBitmap* Mask) {
    if (!Image || Image->Empty()) return -1;
    int first = Count();
    // Whole cells only, but at least one. With 16-pixel cells a strip 50 wide gives 3 images and
    // its last 2 columns are dropped; one 10 wide still gives a single image.
    int cells = std::max(1, Image->Width() / FWidth);
    // The cells share one strip and one mask strip, so Mask must be laid out like Image. The
    // listener hears of the whole strip once, afterwards.
    for (int i = 0; i < cells; ++i) FImages.push_back(MakeImage(Image, i * FWidth, Mask, clNone, false));
    Changed();
    return first;
}

// Cuts the strip as Add does, but derives each mask from the key colour.
int TCustomImageList::AddMasked(const TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    int first = Count();
    int cells = std::max(1, Image->Width() / FWidth);
    for (int i = 0; i < cells; ++i) FImages.push_back(MakeImage(Image, i * FWidth, nullptr, MaskColor, true));
    Changed();
    return first;
}

void TCustomImageList::Replace(int Index, const TBitmap* Image, const TBitmap* Mask) {
    if (Index < 0 || Index >= Count() || !Image) throw EInvalidOperation("Invalid image list index");
    // Takes only the first cell of Image, from column 0; a wider strip is not split here.
    FImages[size_t(Index)] = MakeImage(Image, 0, Mask, clNone, false);
    Changed();
}

void TCustomImageList::ReplaceMasked(int Index, const TBitmap* Image, TColor MaskColor) {
    if (Index < 0 || Index >= Count() || !Image) throw EInvalidOperation("Invalid image list index");
    FImages[size_t(Index)] = MakeImage(Image, 0, nullptr, MaskColor, true);
    Changed();
}

void TCustomImageList::Delete(int Index) {
    if (Index == -1) FImages.clear();
    else if (Index >= 0 && Index < Count()) FImages.erase(FImages.begin() + Index);
    else throw EInvalidOperation("Invalid image list index");
    Changed();
}

// NewIndex is the position after the move. In A B C D, Move(0, 2) first leaves B C D and then
// inserts A at 2, giving B C A D.
void TCustomImageList::Move(int CurIndex, int NewIndex) {
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
        throw EInvalidOperation("Invalid image list index");
    TImage img = std::move(FImages[size_t(CurIndex)]);
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, std::move(img));
    Changed();
}

void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* l = dynamic_cast<TCustomImageList*>(Source)) {
        FWidth = l->FWidth;
        FHeight = l->FHeight;
        FMasked = l->FMasked;
        FBkColor = l->FBkColor;
        FBlendColor = l->FBlendColor;
        FDrawingStyle = l->FDrawingStyle;
        FImageType = l->FImageType;
        FImages.clear();
        // Entries own their bitmaps through unique_ptr, so each is rebuilt with bitmap objects of
        // its own. OnChange is not taken over.
        for (const TImage& i : l->FImages) {
            TImage c;
            c.Image = std::make_unique<TBitmap>();
            c.Image->Assign(i.Image.get());
            c.Mask = std::make_unique<TBitmap>();
            c.Mask->Assign(i.Mask.get());
            FImages.push_back(std::move(c));
        }
        Changed();
        return;
    }
    inherited::Assign(Source);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
    if (Index < 0 || Index >= Count() || !Image) return false;
    // The image as the list draws it, on white: the stored image of a masked
    // entry is black where it is transparent, and a caller that treats white
    // as see-through (the grid's indicator) would get a black block.
    Image->Assign(nullptr);
    Image->SetPixelFormat(pf32bit);
    Image->SetSize(FWidth, FHeight);
    TCanvas* C = Image->Canvas();
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(0, 0, FWidth, FHeight));
    // Goes through Draw, so the list's DrawingStyle, ImageType and colours show in the result as
    // well.
    Draw(C, 0, 0, Index);
    return true;
}

bool TCustomImageList::GetMask(int Index, TBitmap* Mask) const {
    if (Index < 0 || Index >= Count() || !Mask) return false;
    Mask->Assign(FImages[size_t(Index)].Mask.get());
    return true;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const {
    // Drawing a missing image does nothing, while the editing methods throw for a bad index.
    // Controls may thus pass -1 for no image.
    if (Index < 0 || Index >= Count() || !Canvas) return;
    if (!Enabled) {
        DrawDisabledMask(Canvas, X, Y, *FImages[size_t(Index)].Mask);
        return;
    }
    // Indexed by TDrawingStyle, so the order must follow that enum: dsFocus gives ILD_FOCUS, the
    // 25 percent blend, and dsSelected gives ILD_SELECTED, the 50 percent blend.
    static constexpr uint32_t Styles[4] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    uint32_t style = Styles[FDrawingStyle] | (FImageType == itMask ? ILD_MASK : 0u);
    // clNone and clDefault are passed on as the markers DrawEx tests for; turning them into RGB
    // would make them look like ordinary colours.
    auto value = [](TColor c) -> uint32_t {
        if (c == clNone) return CLR_NONE;
        if (c == clDefault) return CLR_DEFAULT;
        return ColorToRGB(c);
    };
    DrawEx(Canvas, X, Y, Index, style, value(FBkColor), value(FBlendColor));
}

void TCustomImageList::DrawDisabledMask(TCanvas* Canvas, int X, int Y, const TBitmap& Mask) {
    // The opaque part (mask 0) stamped twice: highlight one pixel down and
    // right, shadow in place. DSPDxax puts the brush where the source is 0.
    TColorRef oldText = Canvas->GetTextColor(), oldBk = Canvas->GetBkColor();
    int oldMode = Canvas->GetBkMode();
    TBrush keep;
    keep.Assign(Canvas->Brush());
    // A plain copy in spite of its name. The inversion happens in the blit: with white text on a
    // black background, mask bits of 0 arrive as white and bits of 1 as black.
    TBitmap inverse;
    inverse.Assign(const_cast<TBitmap*>(&Mask));
    Canvas->Brush()->SetBitmap(nullptr);
    // At shifts the stamp by the same amount in both directions.
    auto stamp = [&](int At, TColor Color) {
        Canvas->Brush()->SetColor(Color);
        // After the brush: choosing a brush selects its colour as the background.
        Canvas->SetTextColor(clWhite);
        Canvas->SetBkColor(clBlack);
        Canvas->BitBlt(X + At, Y + At, Mask.Width(), Mask.Height(), inverse.Canvas(), 0, 0, ROP_DSPDxax);
    };
    // The highlight goes first so that the shadow covers it where the two overlap, leaving only a
    // light edge at the lower right.
    stamp(1, clBtnHighlight);
    stamp(0, clBtnShadow);
    // The brush is restored before the colours, since choosing it would otherwise overwrite the
    // background colour just put back.
    Canvas->Brush()->Assign(&keep);
    Canvas->SetTextColor(TColor(oldText));
    Canvas->SetBkColor(TColor(oldBk));
    Canvas->SetBkMode(oldMode);
}

// Draws one entry by raster operations: the mask alone, the picture over what is on the canvas,
// over a solid background, or as a plain copy. The canvas's text and background colours are
// borrowed and put back at the end.
void TCustomImageList::DrawEx(TCanvas* Canvas, int X, int Y, int Index, uint32_t Style, uint32_t BkColor,
                              uint32_t BlendColor) const {
    if (Index < 0 || Index >= Count() || !Canvas) return;
    const TImage& img = FImages[size_t(Index)];
    // A monochrome source is drawn with these colours: mask 0 turns black and mask 1 white, which
    // the AND steps below depend on.
    TColorRef oldText = Canvas->SetTextColor(clBlack), oldBk = Canvas->SetBkColor(clWhite);
    if (Style & ILD_MASK) {
        Canvas->BitBlt(X, Y, FWidth, FHeight, img.Mask->Canvas(), 0, 0, SRCCOPY);
    } else {
        // Blended styles count as transparent too, so with a masked list they show the canvas
        // behind them even when BkColor names a colour.
        bool transparent = FMasked && ((Style & ILD_TRANSPARENT) || BkColor == CLR_NONE ||
                                       (Style & (ILD_BLEND25 | ILD_BLEND50)));
        // Blending writes into this copy, so the stored image stays as it was.
        TBitmap work;
        work.Assign(img.Image.get());
        if (Style & (ILD_BLEND25 | ILD_BLEND50)) {
            // Blending mixes every second (or every fourth) pixel with the blend colour.
            TColorRef blend = BlendColor == CLR_DEFAULT || BlendColor == CLR_NONE
                                  ? GetSysColor(COLOR_HIGHLIGHT)
                                  : BlendColor;
            uint32_t bp = ColorRefToPixel(blend);
            TSurface& s = work.Surface();
            for (int y = 0; y < s.Height(); ++y)
                for (int x = 0; x < s.Width(); ++x) {
                    // In each 2 by 2 block the half blend takes (0,0) and (1,1), the quarter blend
                    // only (0,0). If both flags are set, the half blend wins.
                    bool mix = (Style & ILD_BLEND50) ? ((x + y) & 1) == 0 : ((x & 1) == 0 && (y & 1) == 0);
                    // Transparent pixels must stay black, or the OR below would print the blend
                    // colour on the background.
                    if (mix && img.Mask->Surface().GetPixel(x, y) == 0) s.SetPixel(x, y, bp);
                }
        }
        if (transparent) {
            // White mask pixels keep the canvas and black ones clear it; the OR then fills the
            // cleared area, while the picture's black transparent pixels add nothing.
            Canvas->BitBlt(X, Y, FWidth, FHeight, img.Mask->Canvas(), 0, 0, SRCAND);
            Canvas->BitBlt(X, Y, FWidth, FHeight, work.Canvas(), 0, 0, SRCPAINT);
        } else {
            if (FMasked && BkColor != CLR_NONE && BkColor != CLR_DEFAULT) {
                // The background is laid down first for the whole cell, then the same AND and OR
                // put the picture on it.
                TBitmap back(FWidth, FHeight);
                back.Surface().Fill(ColorRefToPixel(BkColor));
                Canvas->BitBlt(X, Y, FWidth, FHeight, back.Canvas(), 0, 0, SRCCOPY);
                Canvas->BitBlt(X, Y, FWidth, FHeight, img.Mask->Canvas(), 0, 0, SRCAND);
                Canvas->BitBlt(X, Y, FWidth, FHeight, work.Canvas(), 0, 0, SRCPAINT);
            } else {
                Canvas->BitBlt(X, Y, FWidth, FHeight, work.Canvas(), 0, 0, SRCCOPY);
            }
        }
    }
    Canvas->SetTextColor(TColor(oldText));
    Canvas->SetBkColor(TColor(oldBk));
}

// The two unnamed extents are ignored: a whole cell is drawn whatever the caller passes.
bool ImageList_DrawEx(const TCustomImageList* List, int Index, TCanvas* Canvas, int X, int Y, int, int,
                      uint32_t BkColor, uint32_t BlendColor, uint32_t Style) {
    if (!List || Index < 0 || Index >= List->Count()) return false;
    List->DrawEx(Canvas, X, Y, Index, Style, BkColor, BlendColor);
    return true;
}

// --- streaming ---
void TCustomImageList::DescribeProperties(TPropertyTable& T) {
    // The defaults repeat the initial values of a new list. They must change together, or a
    // property left out of a form file would load with another value.
    T.Property("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor)
        .OfType(ColorTypeInfo())
        .Default(clNone);
    T.Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor)
        .OfType(ColorTypeInfo())
        .Default(clNone);
    T.Property("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle)
        .Default(dsNormal);
    T.Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
    T.Property("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType).Default(itImage);
    T.Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).Default(true);
    T.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
    T.Event("OnChange", &TCustomImageList::OnChange);
}

void TCustomImageList::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The last argument limits writing to lists that hold images.
    Filer->DefineBinaryProperty(
        "Bitmap", [this](TStream& S) { ReadImages(S); }, [this](TStream& S) { WriteImages(S); }, Count() > 0);
}

namespace {
// One BMP file after its byte count; EReadError when it is cut short or unreadable.
TBmpImage ReadSizedBmp(TStream& Stream) {
    int32_t size = Stream.ReadInt32();
    // Checked before decoding, so a damaged count cannot reach past the end of the stream.
    if (size <= 0 || size > Stream.Size() - Stream.Position())
        throw EReadError("Los datos de la lista de im\xE1genes est\xE1n incompletos");
    try {
        return ReadBmp(Stream, size);
    } catch (const EInvalidGraphic& e) {
        // Turned into EReadError so that the caller meets one exception type for all bad image
        // data.
        throw EReadError("Los datos de la lista de im\xE1genes no son v\xE1lidos: " + e.Message());
    }
}

void WriteSizedBmp(TStream& Stream, const TSurface& Pixels, int BitCount) {
    // Written to memory first because the byte count has to precede the file.
    TMemoryStream file;
    WriteBmp(file, Pixels, BitCount);
    Stream.WriteInt32(static_cast<int32_t>(file.Size()));
    file.SaveToStream(Stream);
}
}  // namespace

// Reads the count and two strips, checks them, and cuts them into entries. The cell size must
// already be set, as it decides where the cuts fall.
void TCustomImageList::ReadImages(TStream& Stream) {
    int32_t count = Stream.ReadInt32();
    if (count < 0)
        throw EReadError("Los datos de la lista de im\xE1genes est\xE1n da\xF1"
                         "ados");
    TBitmap images, masks;
    if (count > 0) {
        // The two are initialised from left to right, which matches the order in the stream:
        // pictures, then masks.
        TBmpImage image = ReadSizedBmp(Stream), mask = ReadSizedBmp(Stream);
        // The strips must hold exactly the cells of this list's size; anything
        // else would cut images apart in the wrong places.
        for (const TSurface* strip : {&image.Pixels, &mask.Pixels})
            if (strip->Width() != int64_t(count) * FWidth || strip->Height() != FHeight)
                throw EReadError(
                    "Los datos de la lista de im\xE1genes no corresponden al tama\xF1o de sus im\xE1genes");
        images.Surface() = std::move(image.Pixels);
        masks.Surface() = std::move(mask.Pixels);
    }
    // Built aside and moved in at the end, so data that fails to load leaves the present images in
    // place.
    std::vector<TImage> read;
    for (int i = 0; i < count; ++i) read.push_back(MakeImage(&images, i * FWidth, &masks, clNone, false));
    FImages = std::move(read);
    Changed();
}

void TCustomImageList::WriteImages(TStream& Stream) const {
    int count = Count();
    Stream.WriteInt32(count);
    // Image i occupies columns i * FWidth up to the next cell, the layout that ReadImages cuts
    // apart again.
    TSurface images(count * FWidth, FHeight), masks(count * FWidth, FHeight);
    std::vector<uint32_t> row(static_cast<size_t>(FWidth));
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < FHeight; ++y) {
            FImages[size_t(i)].Image->Surface().ReadSpan(0, y, FWidth, row.data());
            images.WriteSpan(i * FWidth, y, FWidth, row.data());
            FImages[size_t(i)].Mask->Surface().ReadSpan(0, y, FWidth, row.data());
            masks.WriteSpan(i * FWidth, y, FWidth, row.data());
        }
    // Pictures first, masks second: nothing in the stream tells the two files apart except their
    // order.
    WriteSizedBmp(Stream, images, 24);
    WriteSizedBmp(Stream, masks, 1);
}
