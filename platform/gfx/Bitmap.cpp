/*
 * Keeps an image in memory with a canvas that draws on it, and wraps one graphic of varying class
 * for forms to hold. Image bytes from a file, a resource or form data go through ReadBmp to
 * TakeImage, which replaces surface, depth and colour table together. The canvas points at the
 * bitmap's FSurface, so code that replaces the surface calls SetSurface afterwards. Changes travel
 * upwards: the canvas's OnChange reaches CanvasChanged, Changed sets the modified flag and fires
 * OnChange, and a picture that adopted the graphic passes that on as its own. Form data is a byte
 * count and a BMP file, which a picture precedes with the class name.
 */
#include "platform/gfx/Bitmap.h"

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/classes/Resources.h"
#include "platform/gfx/Bmp.h"
#include "platform/gfx/Metafile.h"
#include "platform/rtl/Streams.h"
#include "platform/sys/FileStream.h"

ZELMOR_IMPLEMENT_CLASS(TGraphic, TPersistent)
ZELMOR_IMPLEMENT_CLASS_FACTORY(TBitmap, TGraphic, [](TObject*) -> TObject* { return new TBitmap; })
ZELMOR_IMPLEMENT_CLASS(TPicture, TPersistent)

// --- TGraphic ---
void TGraphic::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Changed();
}

// Setting the flag goes through Changed and so also fires OnChange; clearing it is silent, so a
// caller can reset it after loading or saving without a repaint.
void TGraphic::SetModified(bool Value) {
    if (Value) Changed();
    else FModified = false;
}

void TGraphic::Changed() {
    FModified = true;
    if (Assigned(OnChange)) OnChange(this);
}

// Other programs may read the file meanwhile but not write to it, so the image cannot change
// halfway through.
void TGraphic::LoadFromFile(std::string_view FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// The file is created before anything is written, so an empty bitmap leaves a file of no bytes,
// which LoadFromFile reads back as an empty bitmap.
void TGraphic::SaveToFile(std::string_view FileName) const {
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

void TGraphic::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, !Empty());
}

// --- TBitmap ---
namespace {
// Only pf24bit has a layout of its own; the other formats share the 32-bit one and differ just in
// the remembered depth.
TSurfaceFormat FormatOf(TPixelFormat F) {
    return F == pf24bit ? TSurfaceFormat::Bgr24 : TSurfaceFormat::Xrgb32;
}

TPixelFormat FormatOfDepth(int Bits) {
    switch (Bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfDevice;
    }
}

// The same pixels in another layout (colour again when the source was monochrome).
TSurface Converted(const TSurface& Source, TSurfaceFormat Format) {
    // Rows pass through 32-bit pixels, the common form that ReadSpan gives and WriteSpan takes for
    // either layout.
    TSurface out;
    out.Reset(Source.Width(), Source.Height(), Format);
    std::vector<uint32_t> row(static_cast<size_t>(Source.Width()));
    for (int y = 0; y < Source.Height(); ++y) {
        Source.ReadSpan(0, y, Source.Width(), row.data());
        out.WriteSpan(0, y, Source.Width(), row.data());
    }
    return out;
}

// What GetDeviceCaps reports for a bitmap of the format: a device bitmap
// has the screen's depth, a 15-bit one counts as 16.
int DeviceDepthOf(TPixelFormat F) {
    switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return ScreenBitsPerPixel;
    }
}

// The depth written to a BMP file. It differs from DeviceDepthOf: 15-bit, 16-bit and device
// bitmaps are saved with 24 bits, so a loaded 16-bit file grows when saved again.
int DepthOf(TPixelFormat F) {
    switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf32bit: return 32;
    default: return 24;
    }
}
}  // namespace

// FSurface is declared before FCanvas, so it exists when the canvas takes its address and outlives
// the canvas on destruction.
TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(&FSurface)) {
    FCanvas->OnChange = TNotifyEvent([this](TObject* s) { CanvasChanged(s); });
}

// The delegated constructor runs first because SetSize needs the canvas to exist.
TBitmap::TBitmap(int Width, int Height) : TBitmap() { SetSize(Width, Height); }

TBitmap::~TBitmap() = default;

bool TBitmap::Empty() const { return FSurface.Empty(); }
int TBitmap::Width() const { return FSurface.Width(); }
int TBitmap::Height() const { return FSurface.Height(); }
void TBitmap::SetWidth(int Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(int Value) { SetSize(Width(), Value); }

// Replaces the surface by one of W by H, with negative sizes taken as 0. With Keep the top-left
// overlap is copied: going from 10x4 to 6x8 keeps 6 columns of 4 rows, and the other 4 rows stay
// white. It does not call Changed; the caller does.
void TBitmap::Resurface(int W, int H, TSurfaceFormat Format, bool Keep) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    if (W == FSurface.Width() && H == FSurface.Height() && Format == FSurface.Format()) return;
    TSurface old = std::move(FSurface);
    // Read before the new surface is made, since that one starts without the monochrome mark. The
    // pixel format counts too, so a pf1bit bitmap stays monochrome while it grows from empty.
    bool mono = old.Monochrome() || FPixelFormat == pf1bit;
    FSurface = TSurface();
    FSurface.Reset(W, H, Format, 0xFFFFFF);
    if (Keep && !old.Empty() && !FSurface.Empty()) {
        int cw = std::min(W, old.Width()), ch = std::min(H, old.Height());
        std::vector<uint32_t> row(static_cast<size_t>(cw));
        for (int y = 0; y < ch; ++y) {
            old.ReadSpan(0, y, cw, row.data());
            FSurface.WriteSpan(0, y, cw, row.data());
        }
    }
    if (mono) FSurface.SetMonochrome(true);
    // The canvas keeps its pen, brush and font; only the device changes.
    FCanvas->SetSurface(&FSurface);
}

void TBitmap::SetSize(int Width, int Height) {
    if (Width == this->Width() && Height == this->Height()) return;
    Resurface(Width, Height, FormatOf(FPixelFormat), true);
    Changed();
}

// Pixels are converted only when the layout differs or a monochrome surface becomes a colour one.
// From pf8bit to pf32bit just the depth changes, while pf24bit to pf1bit converts to 32-bit words
// and then marks the surface monochrome.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    FPixelFormat = Value;
    TSurfaceFormat f = FormatOf(Value);
    if (f != FSurface.Format() || (Value != pf1bit && FSurface.Monochrome())) {
        FSurface = Converted(FSurface, f);
        FCanvas->SetSurface(&FSurface);
    }
    if (Value == pf1bit) FSurface.SetMonochrome(true);
    FCanvas->SetBitsPerPixel(DeviceDepthOf(Value));
    Changed();
}

bool TBitmap::Monochrome() const { return FSurface.Monochrome() || FPixelFormat == pf1bit; }

// Going back to colour gives pfDevice, whatever format the bitmap had before it became monochrome.
void TBitmap::SetMonochrome(bool Value) {
    if (Value == Monochrome()) return;
    if (Value) SetPixelFormat(pf1bit);
    else SetPixelFormat(pfDevice);
}

// Pixels are not recoloured; the table matters when the bitmap is saved with 8 bits or fewer.
void TBitmap::SetColorTable(std::vector<uint32_t> Table) {
    FColorTable = std::move(Table);
    Changed();
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (Empty()) return clDefault;
    // Row Height() - 1 is the bottom one, as surface rows count from the top.
    return TColor(PixelToColorRef(FSurface.GetPixel(0, Height() - 1)));
}

// Passing clDefault returns to tmAuto, so the bottom-left pixel decides again.
void TBitmap::SetTransparentColor(TColor Value) {
    FTransparentColor = Value;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    FTransparentMode = Value;
    if (Value == tmAuto) FTransparentColor = clDefault;
    else FTransparentColor = TransparentColor();
    Changed();
}

TCanvas* TBitmap::Canvas() { return FCanvas.get(); }
const TCanvas* TBitmap::Canvas() const { return FCanvas.get(); }

uint8_t* TBitmap::ScanLine(int Row) {
    // Writing through the returned pointer does not call Changed, so the caller has to report the
    // change. The pointer is good only until the surface is replaced, as by SetSize or a load.
    if (Row < 0 || Row >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
    return FSurface.ScanLine(Row);
}

std::unique_ptr<TBitmap> TBitmap::CreateMask(TColor TransparentColor) const {
    auto mask = std::make_unique<TBitmap>();
    // The format is set before the size, so that Resurface makes the surface monochrome from the
    // start.
    mask->SetPixelFormat(pf1bit);
    mask->SetSize(Width(), Height());
    uint32_t key = ColorRefToPixel(ColorToRGB(TransparentColor));
    std::vector<uint32_t> row(static_cast<size_t>(Width()));
    for (int y = 0; y < Height(); ++y) {
        FSurface.ReadSpan(0, y, Width(), row.data());
        // The match is exact: a pixel one shade away from the key becomes 0.
        for (auto& p : row) p = p == key ? 0xFFFFFF : 0;
        mask->FSurface.WriteSpan(0, y, Width(), row.data());
    }
    return mask;
}

// Takes over a parsed file, moving the table and, for 32-bit layouts, the pixels out of Image,
// which the caller must not use afterwards. Parsing is done by then, so a file that cannot be read
// has not touched the bitmap.
void TBitmap::TakeImage(TBmpImage& Image) {
    FPixelFormat = FormatOfDepth(Image.BitCount);
    FColorTable = std::move(Image.ColorTable);
    TSurfaceFormat f = FormatOf(FPixelFormat);
    FSurface = f == TSurfaceFormat::Xrgb32 ? std::move(Image.Pixels) : Converted(Image.Pixels, f);
    // A two-colour black-and-white file is a monochrome bitmap.
    if (FPixelFormat == pf1bit) FSurface.SetMonochrome(true);
    FCanvas->SetSurface(&FSurface);
    FCanvas->SetBitsPerPixel(DeviceDepthOf(FPixelFormat));
    Changed();
}

void TBitmap::LoadFromStream(TStream& Stream) {
    if (Stream.Position() >= Stream.Size()) {
        Assign(nullptr);
        return;
    }
    TBmpImage img = ReadBmp(Stream);  // raises before anything changes
    TakeImage(img);
}

void TBitmap::SaveToStream(TStream& Stream) const {
    if (!Empty()) WriteBmp(Stream, FSurface, DepthOf(FPixelFormat), FColorTable);
}

void TBitmap::LoadFromResourceName(std::string_view Name) {
    TResourceStream resource(rkBitmap, Name);
    LoadFromStream(resource);
}

void TBitmap::ReadData(TStream& Stream) {
    int32_t size = Stream.ReadInt32();
    // Checked against the bytes left in the stream, so a count larger than the form data is
    // refused here instead of being cut short by ReadBmp.
    if (size < 0 || size > Stream.Size() - Stream.Position())
        throw EReadError("Los datos del mapa de bits est\xE1n incompletos");
    if (size == 0) {
        Assign(nullptr);
        return;
    }
    TBmpImage img;
    try {
        img = ReadBmp(Stream, size);
    } catch (const EInvalidGraphic& e) {
        // Form reading gets one kind of error, EReadError, for a bad count and for a bad image
        // alike.
        throw EReadError(e.Message());
    }
    TakeImage(img);
}

void TBitmap::WriteData(TStream& Stream) const {
    // The file goes to memory first because its length must precede it. An empty bitmap saves
    // nothing, so its count is 0, which ReadData turns back into an empty bitmap.
    TMemoryStream file;
    SaveToStream(file);
    Stream.WriteInt32(static_cast<int32_t>(file.Size()));
    file.SaveToStream(Stream);
}

// Takes over another bitmap with its format and transparency, empties itself for nullptr, or draws
// any other graphic. Assigning a bitmap to itself does nothing and reports no change.
void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        FSurface = b->FSurface;
        FPixelFormat = b->FPixelFormat;
        FColorTable = b->FColorTable;
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        FTransparent = b->FTransparent;
        FCanvas->SetSurface(&FSurface);
        FCanvas->SetBitsPerPixel(DeviceDepthOf(FPixelFormat));
        Changed();
        return;
    }
    if (Source == nullptr) {
        // Only the pixels go; pixel format, colour table and transparency settings stay for the
        // next image.
        FSurface = TSurface();
        FCanvas->SetSurface(&FSurface);
        Changed();
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        // Any other graphic is drawn onto a bitmap of its size.
        SetSize(g->Width(), g->Height());
        // White shows wherever the graphic does not paint. The canvas brush keeps this colour
        // afterwards.
        FCanvas->Brush()->SetColor(clWhite);
        FCanvas->FillRect({0, 0, Width(), Height()});
        FCanvas->Draw(0, 0, g);
        return;
    }
    inherited::Assign(Source);
}

void TBitmap::AssignTo(TPersistent* Dest) {
    if (auto* p = dynamic_cast<TPicture*>(Dest)) {
        p->SetGraphic(this);
        return;
    }
    inherited::AssignTo(Dest);
}

void TBitmap::Draw(TCanvas* Canvas, const TRect& R) const {
    if (Empty()) return;
    if (Transparent()) {
        Canvas->TransparentBlt(R.Left, R.Top, R.Width(), R.Height(), FCanvas.get(), 0, 0, Width(), Height(),
                               TransparentColor());
        return;
    }
    // When shrinking, BLACKONWHITE keeps black pixels of a monochrome image, so thin lines
    // survive, while COLORONCOLOR drops rows and columns without mixing colours. The canvas's own
    // mode is put back afterwards.
    int old = Canvas->SetStretchBltMode(Monochrome() ? BLACKONWHITE : COLORONCOLOR);
    Canvas->StretchBlt(R.Left, R.Top, R.Width(), R.Height(), FCanvas.get(), 0, 0, Width(), Height(),
                       Canvas->CopyMode());
    Canvas->SetStretchBltMode(old);
}

void TBitmap::CanvasChanged(TObject*) { Changed(); }

// --- TPicture ---
TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Creates an object of the same class as Value and assigns to it, so the caller keeps its own
// graphic. The copy is finished before Adopt frees the old graphic, so a failing Assign leaves the
// picture as it was, and OnChange fires once.
void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == FGraphic.get()) return;
    std::unique_ptr<TGraphic> copy;
    if (Value) {
        copy.reset(static_cast<TGraphic*>(Value->ClassInfo()->Create(nullptr)));
        copy->Assign(Value);
    }
    Adopt(std::move(copy));
}

// Not a plain getter: a picture holding a metafile or nothing gets a new empty bitmap and fires
// OnChange. The picture owns the result.
TBitmap* TPicture::Bitmap() {
    auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
    if (!b) {
        auto made = std::make_unique<TBitmap>();
        b = made.get();
        Adopt(std::move(made));
    }
    return b;
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->Graphic());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
        return;
    }
    inherited::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
    if (FGraphic && dynamic_cast<TGraphic*>(Dest)) {
        Dest->Assign(FGraphic.get());
        return;
    }
    inherited::AssignTo(Dest);
}

// The one place where FGraphic is replaced. It overwrites the graphic's OnChange with the
// picture's hook and frees the old graphic, so pointers got earlier from Graphic() or Bitmap()
// become invalid.
void TPicture::Adopt(std::unique_ptr<TGraphic> Graphic) {
    if (Graphic) Graphic->OnChange = TNotifyEvent([this](TObject* s) { GraphicChanged(s); });
    FGraphic = std::move(Graphic);
    Changed();
}

void TPicture::LoadFromStream(TStream& Stream) {
    // Loading into a new bitmap first keeps the old graphic when the data raises. A stream with
    // nothing left gives a picture holding an empty bitmap, not one without a graphic.
    auto b = std::make_unique<TBitmap>();
    b->LoadFromStream(Stream);
    Adopt(std::move(b));
}

void TPicture::SaveToStream(TStream& Stream) const {
    if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::LoadFromFile(std::string_view FileName) {
    auto b = std::make_unique<TBitmap>();
    b->LoadFromFile(FileName);
    Adopt(std::move(b));
}

void TPicture::SaveToFile(std::string_view FileName) const {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); },
        FGraphic != nullptr);
}

void TPicture::ReadData(TStream& Stream) {
    uint8_t length = 0;
    if (Stream.Read(&length, 1) != 1) throw EReadError("Faltan los datos de la imagen");
    AnsiString name = Stream.ReadString(length);
    if (name.size() != length) throw EReadError("Los datos de la imagen est\xE1n incompletos");
    if (name.empty()) {
        SetGraphic(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> graphic;
    // Only these two classes can be read back; the name decides which object parses the rest of
    // the data.
    if (name == TBitmap::StaticClassInfo().Name) graphic = std::make_unique<TBitmap>();
    else if (name == TMetafile::StaticClassInfo().Name) graphic = std::make_unique<TMetafile>();
    else throw EReadError("Formato de imagen desconocido: " + name);
    // The graphic is still a local here, so an error leaves the picture unchanged.
    graphic->ReadData(Stream);
    Adopt(std::move(graphic));
}

void TPicture::WriteData(TStream& Stream) const {
    AnsiString name = FGraphic ? FGraphic->ClassName() : AnsiString();
    // The length is one byte, so a class name must not exceed 255 characters. Without a graphic it
    // is 0, and ReadData then empties the picture.
    uint8_t length = static_cast<uint8_t>(name.size());
    Stream.WriteBuffer(&length, 1);
    Stream.WriteString(name);
    if (FGraphic) FGraphic->WriteData(Stream);
}

void TPicture::GraphicChanged(TObject*) { Changed(); }

void TPicture::Changed() {
    if (Assigned(OnChange)) OnChange(this);
}
