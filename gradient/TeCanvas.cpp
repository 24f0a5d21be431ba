/*
 * Draws flat and projected shapes, text, gradients and clips on a TCanvas, and holds the pens,
 * brushes, fonts and view options that steer the drawing. The two base canvases raise an error for
 * the operations TTeeCanvas3D supplies. A painting has a fixed order: InitWindow picks the buffer
 * or the target canvas and reads the view options, Projection sets the centres, the drawing
 * methods map their points through Calc3DPos and pass them to FCanvas, and ShowImage copies the
 * buffer out. A dirty flag tells whether the buffered picture may be shown again without drawing.
 * Blending and colour-picking buttons build on the same pieces.
 */
#include "gradient/TeCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gradient/TeeConst.h"
#include "platform/classes/Properties.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/OsInfo.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Controls.h"

ZELMOR_IMPLEMENT_ENUM(TGradientDirection, "gdTopBottom", "gdBottomTop", "gdLeftRight", "gdRightLeft",
                      "gdFromCenter", "gdFromTopLeft", "gdFromBottomLeft")

ZELMOR_IMPLEMENT_CLASS(TChartPen, TPen)
ZELMOR_IMPLEMENT_CLASS(TChartHiddenPen, TChartPen)
ZELMOR_IMPLEMENT_CLASS(TDottedGrayPen, TChartPen)
ZELMOR_IMPLEMENT_CLASS(TDarkGrayPen, TChartPen)
ZELMOR_IMPLEMENT_CLASS(TChartAxisPen, TChartPen)
ZELMOR_IMPLEMENT_CLASS(TChartArrowPen, TChartPen)
ZELMOR_IMPLEMENT_CLASS(TChartBrush, TBrush)
ZELMOR_IMPLEMENT_CLASS(TTeeShadow, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TTeeFont, TFont)
ZELMOR_IMPLEMENT_CLASS(TView3DOptions, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TTeeCanvas, TObject)
ZELMOR_IMPLEMENT_CLASS(TCanvas3D, TTeeCanvas)
ZELMOR_IMPLEMENT_CLASS(TTeeCanvas3D, TCanvas3D)
ZELMOR_IMPLEMENT_COMPONENT(TTeeButton, TButton)
ZELMOR_IMPLEMENT_COMPONENT(TButtonColor, TTeeButton)

namespace {

// Being noreturn, it lets the value-returning placeholders further down have no return statement.
// A call that reaches one of them raises EAbstractError.
[[noreturn]] void Abstract() { throw EAbstractError("Abstract Error"); }

}  // namespace

// ---------------------------------------------------------------------------
// Small routines
// ---------------------------------------------------------------------------

void SinCos(long double Angle, long double& Sin, long double& Cos) {
    // The angle is in radians, so callers with view angles multiply by TeePiStep first.
    Sin = std::sin(Angle);
    Cos = std::cos(Angle);
}

// The argument order is Y then X, and both signs count, so the result covers the full circle.
long double ArcTan2(long double Y, long double X) { return std::atan2(Y, X); }

// The sides are not reordered: a rectangle whose Right is less than its Left gives a negative
// width.
void RectSize(const TRect& R, int& Width, int& Height) {
    Width = R.Right - R.Left;
    Height = R.Bottom - R.Top;
}

// Integer division drops the half: sides 0 and 5 give the centre 2.
void RectCenter(const TRect& R, int& X, int& Y) {
    X = (R.Left + R.Right) / 2;
    Y = (R.Top + R.Bottom) / 2;
}

double MaxDouble(double A, double B) { return A > B ? A : B; }
double MinDouble(double A, double B) { return A < B ? A : B; }
int MaxLong(int A, int B) { return A > B ? A : B; }
int MinLong(int A, int B) { return A < B ? A : B; }
void SwapDouble(double& A, double& B) { std::swap(A, B); }
void SwapInteger(int& A, int& B) { std::swap(A, B); }

// Works on the RGB value, because a system colour has no channels of its own until ColorToRGB
// resolves it. Each channel stops at 0: with Quantity 64 a channel of 200 becomes 136 and one of
// 40 becomes 0.
TColor ApplyDark(TColor Color, int Quantity) {
    TColorRef C = ColorToRGB(Color);
    auto Dark = [Quantity](int Channel) { return Quantity < Channel ? Channel - Quantity : 0; };
    return RGB(Dark(GetRValue(C)), Dark(GetGValue(C)), Dark(GetBValue(C)));
}

// The counterpart of ApplyDark, with each channel held at 255: with Quantity 64 a channel of 200
// would reach 264 and becomes 255.
TColor ApplyBright(TColor Color, int Quantity) {
    TColorRef C = ColorToRGB(Color);
    auto Bright = [Quantity](int Channel) { return std::min(Channel + Quantity, 255); };
    return RGB(Bright(GetRValue(C)), Bright(GetGValue(C)), Bright(GetBValue(C)));
}

// ---------------------------------------------------------------------------
// Pens and brushes
// ---------------------------------------------------------------------------

TChartPen::TChartPen(TNotifyEvent ChangeEvent) { OnChange = std::move(ChangeEvent); }

void TChartPen::DescribeProperties(TPropertyTable& T) {
    T.Property("SmallDots", &TChartPen::SmallDots, &TChartPen::SetSmallDots).Default(false);
    T.Property("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Default(true);
}

// An unchanged value returns before Changed, so that setting the same value again causes no
// repaint through the change event.
void TChartPen::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}

void TChartPen::SetSmallDots(bool Value) {
    if (FSmallDots == Value) return;
    FSmallDots = Value;
    Changed();
}

// The two chart fields are copied only from another chart pen; a plain TPen leaves them as they
// are. They are set directly and before the base call, so whatever the base assignment triggers
// already sees the new values.
void TChartPen::Assign(TPersistent* Source) {
    if (auto* P = dynamic_cast<TChartPen*>(Source)) {
        FVisible = P->FVisible;
        FSmallDots = P->FSmallDots;
    }
    TPen::Assign(Source);
}

// The handler is attached after the pen is set up, so that hiding the pen here does not report a
// change to an owner that is still being built. The other pens below keep the same order.
TChartHiddenPen::TChartHiddenPen(TNotifyEvent ChangeEvent) {
    SetVisible(false);
    OnChange = std::move(ChangeEvent);
}

// A new pen of this class is hidden, so the default is declared again as false. The constructor
// and this line have to change together.
void TChartHiddenPen::DescribeProperties(TPropertyTable& T) {
    T.Property("Visible", &TChartPen::Visible, &TChartPen::SetVisible).Default(false);
}

TDottedGrayPen::TDottedGrayPen(TNotifyEvent ChangeEvent) {
    SetColor(clGray);
    SetStyle(psDot);
    OnChange = std::move(ChangeEvent);
}

// These defaults repeat the colour and style given by the constructor; a change to one side needs
// the same change on the other.
void TDottedGrayPen::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TPen::Color, &TPen::SetColor).OfType(ColorTypeInfo()).Default(clGray);
    T.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psDot);
}

TDarkGrayPen::TDarkGrayPen(TNotifyEvent ChangeEvent) {
    SetColor(clGray);
    OnChange = std::move(ChangeEvent);
}

void TDarkGrayPen::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TPen::Color, &TPen::SetColor).OfType(ColorTypeInfo()).Default(clGray);
}

TChartAxisPen::TChartAxisPen(TNotifyEvent ChangeEvent) {
    SetWidth(2);
    OnChange = std::move(ChangeEvent);
}

// Width 2 is what the constructor sets, so the declared default has to be 2 as well.
void TChartAxisPen::DescribeProperties(TPropertyTable& T) {
    T.Property("Width", &TPen::Width, &TPen::SetWidth).Default(2);
}

TChartArrowPen::TChartArrowPen(TNotifyEvent ChangeEvent) {
    SetColor(clWhite);
    OnChange = std::move(ChangeEvent);
}

void TChartArrowPen::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TPen::Color, &TPen::SetColor).OfType(ColorTypeInfo()).Default(clWhite);
}

// The picture gets a copy of the handler and the brush takes the original. The move has to stay
// last, since a moved-from handler could no longer be given to the picture.
TChartBrush::TChartBrush(TNotifyEvent ChangeEvent) : FImage(std::make_unique<TPicture>()) {
    SetColor(clDefault);
    FImage->OnChange = ChangeEvent;
    OnChange = std::move(ChangeEvent);
}

TChartBrush::~TChartBrush() = default;

void TChartBrush::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TBrush::Color, &TBrush::SetColor).OfType(ColorTypeInfo()).Default(clDefault);
    T.Property("Image", &TChartBrush::Image, &TChartBrush::SetImage);
}

// The picture is copied into this brush's own TPicture, so the two brushes share no image object.
// A source that is a plain TBrush leaves the picture unchanged and supplies only what the base
// assignment copies.
void TChartBrush::Assign(TPersistent* Source) {
    if (auto* B = dynamic_cast<TChartBrush*>(Source)) FImage->Assign(B->FImage.get());
    TBrush::Assign(Source);
}

// ---------------------------------------------------------------------------
// Shadow and font
// ---------------------------------------------------------------------------

TTeeShadow::TTeeShadow(TNotifyEvent Notify) : ChangeNotify(std::move(Notify)) {}

void TTeeShadow::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TTeeShadow::Color, &TTeeShadow::SetColor).OfType(ColorTypeInfo()).Default(clSilver);
    T.Property("HorizSize", &TTeeShadow::HorizSize, &TTeeShadow::SetHorizSize).Default(0);
    T.Property("VertSize", &TTeeShadow::VertSize, &TTeeShadow::SetVertSize).Default(0);
}

// Shared by the three setters, the colour included, because TColor binds to an int reference. The
// field is written before the notification, so a handler that reads the shadow sees the new value.
void TTeeShadow::SetIntegerProperty(int& Field, int Value) {
    if (Field == Value) return;
    Field = Value;
    if (Assigned(ChangeNotify)) ChangeNotify(this);
}

void TTeeShadow::SetColor(TColor Value) { SetIntegerProperty(FColor, Value); }
void TTeeShadow::SetHorizSize(int Value) { SetIntegerProperty(FHorizSize, Value); }
void TTeeShadow::SetVertSize(int Value) { SetIntegerProperty(FVertSize, Value); }

// The fields are written directly, so ChangeNotify is not called here; a caller that needs a
// repaint after copying a shadow has to ask for it. Sources of another class are left to the base
// class.
void TTeeShadow::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TTeeShadow*>(Source)) {
        FColor = S->FColor;
        FHorizSize = S->FHorizSize;
        FVertSize = S->FVertSize;
        return;
    }
    TPersistent::Assign(Source);
}

namespace {
constexpr int LANG_JAPANESE_PRIMARY = 0x11;

// Only the primary language is compared, so the sublanguage part of the system identifier does not
// matter.
bool JapaneseSystem() { return PRIMARYLANGID(GetSystemDefaultLangID()) == LANG_JAPANESE_PRIMARY; }
}  // namespace

// The font is replaced only while the message text still names Arial; a translated message that
// names another font is respected even on a Japanese system. The replacement is the name a newly
// made TFont has.
AnsiString GetDefaultFontName() {
    AnsiString Name = TeeMsg_DefaultFontName;
    if (Name == "Arial" && JapaneseSystem()) return TFont().Name();
    return Name;
}

// Follows the same rule as the name, with 8 as the value that may be replaced. Height is negative
// for a character height, hence the minus sign: a height of -16 at 96 pixels per inch gives 16 *
// 72 / 96 = 12 points. The message text has to be a number, since StrToInt converts it.
int GetDefaultFontSize() {
    int Size = StrToInt(TeeMsg_DefaultFontSize);
    if (Size == 8 && JapaneseSystem()) return -MulDiv(TFont().Height(), 72, ScreenPixelsPerInch);
    return Size;
}

TTeeFont::TTeeFont(TNotifyEvent ChangeEvent)
    : FOutLine(std::make_unique<TChartHiddenPen>(ChangeEvent)),
      FShadow(std::make_unique<TTeeShadow>(ChangeEvent)) {
    // OnChange is set after these values, so filling in the defaults reports nothing. The outline
    // and the shadow already have their own copies of the handler, made before it is moved.
    SetColor(clBlack);
    SetCharset(DEFAULT_CHARSET);
    SetName(GetDefaultFontName());
    SetSize(GetDefaultFontSize());
    OnChange = std::move(ChangeEvent);
}

// A canvas keeps a plain pointer to the font last assigned to it, and this clears that pointer
// before the font goes. The second test protects a canvas that has since moved on to another font.
TTeeFont::~TTeeFont() {
    if (FOwnerCanvas && FOwnerCanvas->FTeeFont == this) FOwnerCanvas->FTeeFont = nullptr;
}

// Height and name have defaults that depend on the system language, so no constant can be declared
// for them; the Stored functions compare with the computed default at the time of saving.
void TTeeFont::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TFont::Color, &TFont::SetColor)
        .OfType(ColorTypeInfo())
        .NoDefault()
        .Stored(&TTeeFont::IsColorStored);
    T.Property("Height", &TFont::Height, &TFont::SetHeight).NoDefault().Stored(&TTeeFont::IsHeightStored);
    T.Property("InterCharSize", &TTeeFont::InterCharSize, &TTeeFont::SetInterCharSize).Default(0);
    T.Property("Name", &TFont::Name, &TFont::SetName).Stored(&TTeeFont::IsNameStored);
    T.Property("OutLine", &TTeeFont::OutLine, &TTeeFont::SetOutLine);
    T.Property("Shadow", &TTeeFont::Shadow, &TTeeFont::SetShadow);
    T.Property("Style", &TFont::Style, &TFont::SetStyle).NoDefault().Stored(&TTeeFont::IsStyleStored);
}

// Compares sizes in points and not heights, because the same point size has different pixel
// heights at different resolutions.
bool TTeeFont::IsHeightStored() const { return Size() != GetDefaultFontSize(); }
bool TTeeFont::IsNameStored() const { return Name() != GetDefaultFontName(); }

void TTeeFont::SetInterCharSize(int Value) {
    if (FInterCharSize == Value) return;
    FInterCharSize = Value;
    if (Assigned(OnChange)) OnChange(this);
}

// The outline and shadow are copied by value into the objects this font owns, so later changes to
// the source do not reach it. A plain TFont leaves those parts and the character spacing alone.
void TTeeFont::Assign(TPersistent* Source) {
    if (auto* F = dynamic_cast<TTeeFont*>(Source)) {
        FInterCharSize = F->FInterCharSize;
        FOutLine->Assign(F->FOutLine.get());
        FShadow->Assign(F->FShadow.get());
    }
    TFont::Assign(Source);
}

// ---------------------------------------------------------------------------
// TView3DOptions
// ---------------------------------------------------------------------------

TView3DOptions::TView3DOptions(TWinControl* ParentControl) : FParentControl(ParentControl) {}

void TView3DOptions::DescribeProperties(TPropertyTable& T) {
    using V = TView3DOptions;
    T.Property("Elevation", &V::Elevation, &V::SetElevation).Default(345);
    T.Property("HorizOffset", &V::HorizOffset, &V::SetHorizOffset).Default(0);
    T.Property("Orthogonal", &V::Orthogonal, &V::SetOrthogonal).Default(true);
    T.Property("OrthoAngle", &V::OrthoAngle, &V::SetOrthoAngle).Default(45);
    T.Property("Perspective", &V::Perspective, &V::SetPerspective).Default(15);
    T.Property("Rotation", &V::Rotation, &V::SetRotation).Default(345);
    T.Property("Tilt", &V::Tilt, &V::SetTilt).Default(0);
    T.Property("VertOffset", &V::VertOffset, &V::SetVertOffset).Default(0);
    T.Property("Zoom", &V::Zoom, &V::SetZoom).Default(100);
    T.Property("ZoomText", &V::ZoomText, &V::SetZoomText).Default(true);
}

// Options made without a parent control are allowed: changes are then stored and nothing is
// invalidated.
void TView3DOptions::Repaint() {
    if (FParentControl) FParentControl->Invalidate();
}

// Repaints only on a real change. The setters for offsets and zoom do not use it, because they
// also have a notification to send.
void TView3DOptions::SetIntegerProperty(int& Field, int Value) {
    if (Field == Value) return;
    Field = Value;
    Repaint();
}

void TView3DOptions::SetOrthogonal(bool Value) {
    if (FOrthogonal == Value) return;
    FOrthogonal = Value;
    Repaint();
}

void TView3DOptions::SetZoomText(bool Value) {
    if (FZoomText == Value) return;
    FZoomText = Value;
    Repaint();
}

void TView3DOptions::SetHorizOffset(int Value) {
    if (FHorizOffset == Value) return;
    FHorizOffset = Value;
    Repaint();
    // The argument tells the direction: true for a horizontal move, false for a vertical one from
    // SetVertOffset. The new offset is already stored when the handler runs, unlike in SetZoom.
    if (Assigned(ScrolledNotify)) ScrolledNotify(true);
}

void TView3DOptions::SetVertOffset(int Value) {
    if (FVertOffset == Value) return;
    FVertOffset = Value;
    Repaint();
    if (Assigned(ScrolledNotify)) ScrolledNotify(false);
}

// The notification sees the old zoom still stored: it may compare the two.
void TView3DOptions::SetZoom(int Value) {
    if (FZoom == Value) return;
    if (Assigned(ZoomChangeNotify)) ZoomChangeNotify(Value);
    FZoom = Value;
    Repaint();
}

// Copies the values without a repaint and without the scroll or zoom notifications. The parent
// control and the handlers stay those of this object, and a source of another class is ignored
// without an error.
void TView3DOptions::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TView3DOptions*>(Source);
    if (!S) return;
    FElevation = S->FElevation;
    FHorizOffset = S->FHorizOffset;
    FOrthogonal = S->FOrthogonal;
    FOrthoAngle = S->FOrthoAngle;
    FPerspective = S->FPerspective;
    FRotation = S->FRotation;
    FTilt = S->FTilt;
    FVertOffset = S->FVertOffset;
    FZoom = S->FZoom;
    FZoomText = S->FZoomText;
}

// ---------------------------------------------------------------------------
// TTeeCanvas
// ---------------------------------------------------------------------------

TTeeCanvas::~TTeeCanvas() {
    // The other half of the font destructor's check: the font outlives this canvas and must not go
    // on pointing to it.
    if (FTeeFont && FTeeFont->FOwnerCanvas == this) FTeeFont->FOwnerCanvas = nullptr;
}

// Pen, brush and font are cached here and have to match FCanvas, so the canvas may be changed only
// through this method. Null clears all four; the drawing methods use them unchecked and need a
// canvas set before.
void TTeeCanvas::SetCanvas(TCanvas* ACanvas) {
    FCanvas = ACanvas;
    FPen = ACanvas ? ACanvas->Pen() : nullptr;
    FBrush = ACanvas ? ACanvas->Brush() : nullptr;
    FFont = ACanvas ? ACanvas->Font() : nullptr;
}

// Needs a canvas, since the cached pen, brush and font are used without a test.
void TTeeCanvas::ResetState() {
    FPen->SetColor(clBlack);
    FPen->SetWidth(1);
    FPen->SetStyle(psSolid);
    FBrush->SetColor(clWhite);
    FBrush->SetStyle(bsSolid);
    FFont->SetColor(clBlack);
    FFont->SetSize(10);
    SetBackColor(clWhite);
    SetBackMode(cbmTransparent);
}

// The brush's own colour becomes the background, which shows in the gaps of a hatched brush, while
// AColor paints the foreground.
void TTeeCanvas::AssignBrush(TChartBrush* ABrush, TColor AColor) {
    AssignBrushColor(ABrush, AColor, ABrush->Color());
}

void TTeeCanvas::AssignBrushColor(TChartBrush* ABrush, TColor AColor, TColor ABackColor) {
    // Monochrome output uses white for each brush and black for pens and text, so that outlines
    // and labels stay readable on filled areas.
    if (GetMonochrome()) AColor = clWhite;
    TGraphic* Image = ABrush->Image()->Graphic();
    if (Image && !Image->Empty()) {
        FBrush->SetStyle(bsClear);
        if (auto* B = dynamic_cast<TBitmap*>(Image)) {
            FBrush->SetBitmap(B);
        } else {
            // The brush takes a TBitmap, so a picture of another kind is first drawn onto a
            // temporary bitmap of the same size.
            TBitmap Pattern(Image->Width(), Image->Height());
            Pattern.Canvas()->Draw(0, 0, Image);
            FBrush->SetBitmap(&Pattern);
        }
        // A monochrome picture takes the colour in its 0 pixels.
        FCanvas->SetTextColor(ColorToRGB(AColor));
    } else {
        // Removes the pattern that an earlier picture brush may have left; otherwise it would go
        // on filling instead of the colour.
        FBrush->SetBitmap(nullptr);
        // The colour first: giving a colour to a clear brush makes it solid.
        FBrush->SetColor(AColor);
        FBrush->SetStyle(ABrush->Style());
    }
    // In opaque mode the gaps of a hatched brush are filled with the background colour; in
    // transparent mode whatever was drawn before would show through.
    SetBackMode(cbmOpaque);
    SetBackColor(ABackColor);
}

void TTeeCanvas::AssignVisiblePen(TPen* APen) { AssignVisiblePenColor(APen, APen->Color()); }

// Checks the special cases in order: a hidden chart pen, small dots, a wide dashed pen, and then
// the plain copy. Width and dash style have to be examined before the copy, because an ordinary
// pen cannot draw a wide dashed line.
void TTeeCanvas::AssignVisiblePenColor(TPen* APen, TColor AColor) {
    if (GetMonochrome()) AColor = clBlack;
    auto* Chart = dynamic_cast<TChartPen*>(APen);
    if (Chart && !Chart->Visible()) {
        // Only the style is changed, since a clear pen draws nothing whatever its width or colour.
        FPen->SetStyle(psClear);
        return;
    }
    if (IsWindowsNT()) {
        if (Chart && Chart->SmallDots()) {
            // PS_ALTERNATE sets every other pixel and exists only for cosmetic pens, whose width
            // has to be 1. The pen's own width is therefore not used.
            FPen->SetExtended(PS_COSMETIC | PS_ALTERNATE, 1, AColor);
            FPen->SetMode(APen->Mode());
            return;
        }
        // An ordinary GDI pen wider than one pixel draws dashed styles as a solid line. A
        // geometric pen keeps the dashes, for example for width 3 with psDot.
        if (APen->Width() > 1 && APen->Style() != psSolid) {
            // The style is merged into the flags as a number, so the values of TPenStyle have to
            // equal the PS_ constants.
            FPen->SetExtended(PS_GEOMETRIC | PS_ENDCAP_SQUARE | static_cast<uint32_t>(APen->Style()),
                              APen->Width(), AColor);
            FPen->SetMode(APen->Mode());
            return;
        }
    }
    // The copy brings the pen's own colour along, so the wanted colour has to be set after it.
    FPen->Assign(APen);
    FPen->SetColor(AColor);
}

// Copies the chart font to the device font and links font and canvas both ways. The link lets
// TextOut, TextWidth and TextHeight find the shadow and outline, which the device font does not
// hold.
void TTeeCanvas::AssignFont(TTeeFont* AFont) {
    // Changes the caller's font: it takes the resolution of the device font before the copy, so
    // that both convert between size and height in the same way.
    AFont->SetPixelsPerInch(FFont->PixelsPerInch());
    FFont->Assign(AFont);
    // Has to follow the copy, which would otherwise bring the font's own colour back.
    if (GetMonochrome()) FFont->SetColor(clBlack);
    FCanvas->SetTextCharacterExtra(AFont->InterCharSize());
    // Only the current font may point back here, so that whichever of the
    // two goes first leaves the other nothing dangling.
    if (FTeeFont && FTeeFont != AFont && FTeeFont->FOwnerCanvas == this) FTeeFont->FOwnerCanvas = nullptr;
    FTeeFont = AFont;
    AFont->FOwnerCanvas = this;
}

TColor TTeeCanvas::GetBackColor() const { return static_cast<TColor>(FCanvas->GetBkColor()); }

// A mode that is neither transparent nor opaque is reported as cbmNone.
TCanvasBackMode TTeeCanvas::GetBackMode() const {
    int Mode = FCanvas->GetBkMode();
    return Mode == TRANSPARENT ? cbmTransparent : Mode == OPAQUE ? cbmOpaque : cbmNone;
}

void TTeeCanvas::SetBackColor(TColor Color) { FCanvas->SetBkColor(static_cast<TColor>(ColorToRGB(Color))); }
// The enumerator is passed on as a number, so its values have to be those of the device's
// background modes.
void TTeeCanvas::SetBackMode(TCanvasBackMode Mode) { FCanvas->SetBkMode(static_cast<int>(Mode)); }

// The shadow widens the text whichever way it falls: a text of 40 pixels with a horizontal shadow
// of -3 measures 43. Without a canvas the result is 0 and no error is raised.
int TTeeCanvas::TextWidth(std::string_view Text) {
    if (!FCanvas) return 0;
    int W = FCanvas->TextWidth(Text);
    if (FTeeFont) W += std::abs(FTeeFont->Shadow()->HorizSize());
    return W;
}

int TTeeCanvas::TextHeight(std::string_view Text) {
    if (!FCanvas) return 0;
    int H = FCanvas->TextHeight(Text);
    if (FTeeFont) H += std::abs(FTeeFont->Shadow()->VertSize());
    return H;
}

TCanvas* TTeeCanvas::GetHandle() const { Abstract(); }
bool TTeeCanvas::GetMonochrome() const { Abstract(); }
uint32_t TTeeCanvas::GetTextAlign() const { Abstract(); }
bool TTeeCanvas::GetUseBuffer() const { Abstract(); }
void TTeeCanvas::SetMonochrome(bool) { Abstract(); }
void TTeeCanvas::SetPixel(int, int, TColor) { Abstract(); }
void TTeeCanvas::SetTextAlign(uint32_t) { Abstract(); }
void TTeeCanvas::SetUseBuffer(bool) { Abstract(); }
void TTeeCanvas::Arc(int, int, int, int, int, int, int, int) { Abstract(); }
void TTeeCanvas::Donut(int, int, int, int, double, double, double) { Abstract(); }
void TTeeCanvas::Draw(int, int, const TGraphic*) { Abstract(); }
void TTeeCanvas::Ellipse(int, int, int, int) { Abstract(); }
void TTeeCanvas::FillRect(const TRect&) { Abstract(); }
void TTeeCanvas::Frame3D(const TRect&, TColor, TColor, int) { Abstract(); }
void TTeeCanvas::LineTo(int, int) { Abstract(); }
void TTeeCanvas::MoveTo(int, int) { Abstract(); }
void TTeeCanvas::Pie(int, int, int, int, int, int, int, int) { Abstract(); }
void TTeeCanvas::Rectangle(int, int, int, int) { Abstract(); }
void TTeeCanvas::RoundRect(int, int, int, int, int, int) { Abstract(); }
void TTeeCanvas::StretchDraw(const TRect&, const TGraphic*) { Abstract(); }
void TTeeCanvas::TextOut(int, int, std::string_view) { Abstract(); }
void TTeeCanvas::ClipRectangle(const TRect&) { Abstract(); }
void TTeeCanvas::DoHorizLine(int, int, int) { Abstract(); }
void TTeeCanvas::DoRectangle(const TRect&) { Abstract(); }
void TTeeCanvas::DoVertLine(int, int, int) { Abstract(); }
void TTeeCanvas::EraseBackground(const TRect&) { Abstract(); }
void TTeeCanvas::GradientFill(const TRect&, TColor, TColor, TGradientDirection) { Abstract(); }
void TTeeCanvas::Invalidate() { Abstract(); }
void TTeeCanvas::Line(int, int, int, int) { Abstract(); }
void TTeeCanvas::Polygon(std::span<const TPoint>) { Abstract(); }
void TTeeCanvas::RotateLabel(int, int, std::string_view, double) { Abstract(); }
void TTeeCanvas::UnClipRectangle() { Abstract(); }

// ---------------------------------------------------------------------------
// TCanvas3D
// ---------------------------------------------------------------------------

TRect TCanvas3D::CalcRect3D(const TRect& R, int Z) {
    // Projects two opposite corners only. That describes the whole rectangle while its edges stay
    // parallel to the axes, as in a flat or orthogonal view; in a rotated view the other two
    // corners may fall outside the result.
    return TRect(Calculate3DPosition(R.Left, R.Top, Z), Calculate3DPosition(R.Right, R.Bottom, Z));
}

// Takes over the monochrome setting alone; view options, buffer and device canvas stay as they
// are.
void TCanvas3D::Assign(TCanvas3D* Source) { SetMonochrome(Source->GetMonochrome()); }

bool TCanvas3D::GetSupportsFullRotation() const { Abstract(); }
bool TCanvas3D::GetSupports3DText() const { Abstract(); }
void TCanvas3D::SetPixel3D(int, int, int, TColor) { Abstract(); }
void TCanvas3D::Calculate2DPosition(int&, int&, int) { Abstract(); }
TPoint TCanvas3D::Calculate3DPosition(int, int, int) { Abstract(); }
TRect TCanvas3D::InitWindow(TCanvas*, TView3DOptions*, TColor, bool, const TRect&) { Abstract(); }
void TCanvas3D::Projection(int, const TRect&, const TRect&) { Abstract(); }
void TCanvas3D::ShowImage(TCanvas*, TCanvas*, const TRect&) { Abstract(); }
bool TCanvas3D::ReDrawBitmap() { Abstract(); }
void TCanvas3D::Arrow(bool, TPoint, TPoint, int, int, int) { Abstract(); }
void TCanvas3D::ClipCube(const TRect&, int, int) { Abstract(); }
void TCanvas3D::Cone(bool, int, int, int, int, int, int, bool, int) { Abstract(); }
void TCanvas3D::Cube(int, int, int, int, int, int, bool) { Abstract(); }
void TCanvas3D::Cylinder(bool, int, int, int, int, int, int, bool) { Abstract(); }
void TCanvas3D::HorizLine3D(int, int, int, int) { Abstract(); }
void TCanvas3D::VertLine3D(int, int, int, int) { Abstract(); }
void TCanvas3D::ZLine3D(int, int, int, int) { Abstract(); }
void TCanvas3D::EllipseWithZ(int, int, int, int, int) { Abstract(); }
void TCanvas3D::FrontPlaneBegin() { Abstract(); }
void TCanvas3D::FrontPlaneEnd() { Abstract(); }
void TCanvas3D::LineWithZ(int, int, int, int, int) { Abstract(); }
void TCanvas3D::MoveTo3D(int, int, int) { Abstract(); }
void TCanvas3D::LineTo3D(int, int, int) { Abstract(); }
void TCanvas3D::Pie3D(int, int, int, int, int, int, double, double, bool, bool) { Abstract(); }
void TCanvas3D::Plane3D(TPoint, TPoint, int, int) { Abstract(); }
void TCanvas3D::PlaneWithZ(TPoint, TPoint, TPoint, TPoint, int) { Abstract(); }
void TCanvas3D::PlaneFour3D(const TPoint (&)[4], int, int) { Abstract(); }
void TCanvas3D::PolygonWithZ(std::span<const TPoint>, int) { Abstract(); }
void TCanvas3D::Pyramid(bool, int, int, int, int, int, int, bool) { Abstract(); }
void TCanvas3D::PyramidTrunc(const TRect&, int, int, int, int) { Abstract(); }
void TCanvas3D::RectangleWithZ(const TRect&, int) { Abstract(); }
void TCanvas3D::RectangleY(int, int, int, int, int) { Abstract(); }
void TCanvas3D::RectangleZ(int, int, int, int, int) { Abstract(); }
void TCanvas3D::RotateLabel3D(int, int, int, std::string_view, double) { Abstract(); }
void TCanvas3D::Sphere(int, int, int, double) { Abstract(); }
void TCanvas3D::Surface3D(TTeeCanvasSurfaceStyle, bool, int, int, const TTeeCanvasCalcPoints&) { Abstract(); }
void TCanvas3D::TextOut3D(int, int, int, std::string_view) { Abstract(); }
void TCanvas3D::Triangle3D(const TPoint3D (&)[3], const TColor (&)[3]) { Abstract(); }
void TCanvas3D::TriangleWithZ(TPoint, TPoint, TPoint, int) { Abstract(); }

// ---------------------------------------------------------------------------
// TTeeCanvas3D: surfaces, buffer and projection
// ---------------------------------------------------------------------------

TTeeCanvas3D::~TTeeCanvas3D() = default;

TCanvas* TTeeCanvas3D::GetHandle() const { return FCanvas; }
uint32_t TTeeCanvas3D::GetTextAlign() const { return FCanvas->GetTextAlign(); }
void TTeeCanvas3D::SetTextAlign(uint32_t Align) { FCanvas->SetTextAlign(Align); }

// The buffer is marked dirty before the repaint is asked for, so that ReDrawBitmap cannot answer
// it with the picture in the old colours.
void TTeeCanvas3D::SetMonochrome(bool Value) {
    if (FMonochrome == Value) return;
    FMonochrome = Value;
    FBufferDirty = true;
    if (FView3DOptions) FView3DOptions->Repaint();
}

// Turning the buffer off frees the bitmap and marks it dirty, so that turning it on again starts
// with a full drawing. Turning it on allocates nothing; InitWindow makes the bitmap once it knows
// the size.
void TTeeCanvas3D::SetUseBuffer(bool Value) {
    FUseBuffer = Value;
    if (!Value) {
        FBufferBitmap.reset();
        FBufferDirty = true;
    }
}

void TTeeCanvas3D::Invalidate() { FBufferDirty = true; }

// Starts a painting and returns the rectangle to draw in. With a buffer that rectangle begins at
// 0,0: a UserRect from 10,10 to 110,60 returns 0,0 to 100,50, and ShowImage later adds the 10,10
// back.
TRect TTeeCanvas3D::InitWindow(TCanvas* DestCanvas, TView3DOptions* A3DOptions, TColor, bool Is3D,
                               const TRect& UserRect) {
    FWindowBounds = UserRect;
    FView3DOptions = A3DOptions;
    FIs3DActive = Is3D;
    // Starts from a flat, unzoomed view, so that nothing of the previous painting's options
    // remains when 3D is off or no options are given.
    FOrthogonalView = false;
    ZoomFactor = 1.0;
    if (FIs3DActive && FView3DOptions) {
        FOrthogonalView = FView3DOptions->Orthogonal();
        if (FOrthogonalView) {
            long double S, C;
            SinCos(FView3DOptions->OrthoAngle() * TeePiStep, S, C);
            // The tangent says how far a point rises for each unit of depth. It has no usable
            // value near a right angle, so a cosine below 0.01, negative ones included, gives 1.0
            // instead.
            OrthoTangent = C < 0.01 ? 1.0 : static_cast<double>(S / C);
        }
        // Zoom is a percentage: 150 becomes the factor 1.5. FTextZoomOn keeps its old value in a
        // flat view, which has no effect there because the factor is 1.
        ZoomFactor = FView3DOptions->Zoom() * 0.01;
        FTextZoomOn = FView3DOptions->ZoomText();
    }
    if (FIs3DActive && !FOrthogonalView) CalcRotation();
    if (!FUseBuffer) {
        SetCanvas(DestCanvas);
        return UserRect;
    }
    int W = UserRect.Width(), H = UserRect.Height();
    // A buffer of the right size is kept from one painting to the next; one of another size is
    // dropped here and made anew on the next line.
    if (FBufferBitmap && (FBufferBitmap->Width() != W || FBufferBitmap->Height() != H)) FBufferBitmap.reset();
    if (!FBufferBitmap) FBufferBitmap = std::make_unique<TBitmap>(W, H);
    // Drawing into the buffer must not tell anybody: the panel draws it whole.
    FBufferBitmap->Canvas()->OnChange = nullptr;
    // From here until ShowImage the drawing methods reach the buffer and not DestCanvas.
    SetCanvas(FBufferBitmap->Canvas());
    return TRect(0, 0, W, H);
}

// Builds the two rows of the rotation matrix that give screen X and Y; depth is needed only for
// perspective and has its own terms. With the three angles at 0 XFromX and YFromY are 1 and the
// other four factors are 0, so points keep their place.
void TTeeCanvas3D::CalcRotation() {
    long double R = 0, E = 0, T = 0;
    if (FView3DOptions) {
        R = FView3DOptions->Rotation();
        E = FView3DOptions->Elevation();
        T = FView3DOptions->Tilt();
    }
    long double S1, C1, S2, C2, S3, C3;
    SinCos(R * TeePiStep, S1, C1);
    SinCos(E * TeePiStep, S2, C2);
    SinCos(T * TeePiStep, S3, C3);
    // Projection sets this only when there is a perspective to apply, so it has to be cleared
    // here. For that reason InitWindow has to come before Projection.
    PerspectiveFactor = 0;
    ElevationSine = S2;
    PerspectiveDX = static_cast<double>(C2 * S1);
    PerspectiveDZ = static_cast<double>(C1 * C2);
    // The lower limit keeps this factor and YFromY above zero, because Calculate2DPosition divides
    // by them. A negative factor is raised to the limit as well.
    XFromX = std::max(static_cast<double>(S1 * S2 * S3 + C1 * C3), 0.00001);
    XFromY = static_cast<double>(C2 * S3);
    XFromZ = static_cast<double>(C1 * S2 * S3 - C3 * S1);
    YFromX = static_cast<double>(C3 * S1 * S2 - C1 * S3);
    YFromY = std::max(static_cast<double>(C2 * C3), 0.00001);
    YFromZ = static_cast<double>(C1 * C3 * S2 + S1 * S3);
}

// Sets the point the view turns around and its place on the screen. It has to follow InitWindow,
// which supplies the view options, and precede the projected drawing, which subtracts these
// centres.
void TTeeCanvas3D::Projection(int MaxDepth, const TRect&, const TRect& ARect) {
    RectCenter(ARect, CenterX, CenterY);
    CenterX += TeeNearest(RotationOffset.X);
    CenterY += TeeNearest(RotationOffset.Y);
    // The picture turns around the middle of its depth: a MaxDepth of 100 without an offset gives
    // 50.
    CenterZ = TeeNearest(RotationOffset.Z) + MaxDepth / 2;
    // The user's offsets are added to the screen centre only. They shift the finished picture,
    // while the point it turns around stays the same.
    ScreenCenterX = CenterX;
    ScreenCenterY = CenterY;
    if (FView3DOptions) {
        ScreenCenterX += FView3DOptions->HorizOffset();
        ScreenCenterY += FView3DOptions->VertOffset();
        // A rectangle without width has no perspective to speak of.
        if (FView3DOptions->Perspective() > 0 && ARect.Width() != 0)
            PerspectiveFactor = FView3DOptions->Perspective() / 150.0 / ARect.Width();
    }
}

// Maps a point to the screen in place, and the other projected methods depend on it. In an
// orthogonal view depth moves a point right and up: with zoom 1, tangent 1 and both centres at
// 100,100, the point 100,100 at depth 20 lands on 120,80. A view that is neither orthogonal nor 3D
// leaves the coordinates untouched.
void TTeeCanvas3D::Calc3DPos(int& X, int& Y, int Z) const {
    if (FOrthogonalView) {
        X = TeeNearest((X - CenterX + Z) * ZoomFactor) + ScreenCenterX;
        Y = TeeNearest((Y - CenterY - Z * OrthoTangent) * ZoomFactor) + ScreenCenterY;
    } else if (FIs3DActive) {
        // The distances are taken before X is overwritten, since the formula for Y needs the
        // original X too.
        double DX = X - CenterX, DY = Y - CenterY, DZ = Z - CenterZ;
        double Scale = ZoomFactor;
        // Shrinks distant points. Perspective 15 on a rectangle 300 wide gives a factor of 15 /
        // 150 / 300 = 0.00033, so a weighted distance of 150 scales by about 0.95.
        if (PerspectiveFactor > 0)
            Scale = ZoomFactor *
                    (1 - (DX * PerspectiveDX - DY * static_cast<double>(ElevationSine) + DZ * PerspectiveDZ) *
                             PerspectiveFactor);
        X = TeeNearest((DX * XFromX + DY * XFromY + DZ * XFromZ) * Scale) + ScreenCenterX;
        Y = TeeNearest((DX * YFromX + DY * YFromY + DZ * YFromZ) * Scale) + ScreenCenterY;
    }
}

void TTeeCanvas3D::Calc3DPoint(TPoint& P, int X, int Y, int Z) const {
    Calc3DPos(X, Y, Z);
    P = TPoint(X, Y);
}

// The coordinates are passed by value, so the same point can serve as input and result.
void TTeeCanvas3D::Calc3DTPoint(TPoint& P, int Z) const { Calc3DPoint(P, P.x, P.y, Z); }

TPoint TTeeCanvas3D::Calc3DTPoint3D(const TPoint3D& P) const {
    TPoint R;
    Calc3DPoint(R, P.x, P.y, P.z);
    return R;
}

TPoint TTeeCanvas3D::Calculate3DPosition(int X, int Y, int Z) {
    Calc3DPos(X, Y, Z);
    return TPoint(X, Y);
}

// Undoes Calc3DPos for a known depth, in place. In the orthogonal example there, 120,80 at depth
// 20 gives 100,100 again.
void TTeeCanvas3D::Calculate2DPosition(int& X, int& Y, int Z) {
    // A zoom of 0 puts the whole picture on one point and cannot be undone; the coordinates are
    // returned unchanged.
    if (ZoomFactor == 0) return;
    double K = 1.0 / ZoomFactor;
    if (FOrthogonalView) {
        X = TeeNearest((X - ScreenCenterX) * K) - Z + CenterX;
        Y = TeeNearest((Y - ScreenCenterY) * K + Z * OrthoTangent) + CenterY;
    } else if (FIs3DActive && XFromX != 0 && YFromY != 0) {
        // X is overwritten before Y is computed, so both starting values are kept.
        int X0 = X, Y0 = Y;
        double DZ = Z - CenterZ;
        X = TeeNearest(((X0 - ScreenCenterX) * K - DZ * XFromZ - (Y0 - CenterY) * XFromY) / XFromX) + CenterX;
        Y = TeeNearest(((Y0 - ScreenCenterY) * K - DZ * YFromZ - (X0 - CenterX) * YFromX) / YFromY) + CenterY;
    }
}

// Does nothing without a buffer, so it may be called whether or not one has been made.
void TTeeCanvas3D::TransferBitmap(int Left, int Top, TCanvas* ACanvas) {
    if (!FBufferBitmap || !ACanvas) return;
    ACanvas->BitBlt(Left, Top, FBufferBitmap->Width(), FBufferBitmap->Height(), FBufferBitmap->Canvas(), 0, 0,
                    SRCCOPY);
}

// Belongs outside the span from InitWindow to ShowImage: inside it FCanvas is the canvas of this
// very bitmap.
void TTeeCanvas3D::DeleteBitmap() { FBufferBitmap.reset(); }

// Ends the painting begun by InitWindow. The flag is cleared only after the buffer has been copied
// out, and FCanvas then leaves the buffer for DefaultCanvas, which is where ReDrawBitmap draws
// later.
void TTeeCanvas3D::ShowImage(TCanvas* DestCanvas, TCanvas* DefaultCanvas, const TRect& UserRect) {
    if (FUseBuffer) {
        TransferBitmap(UserRect.Left, UserRect.Top, DestCanvas);
        FBufferDirty = false;
    }
    SetCanvas(DefaultCanvas);
}

// Answers a repaint from the buffer when nothing has changed since ShowImage. False means that
// nothing was copied and the caller has to draw the picture again.
bool TTeeCanvas3D::ReDrawBitmap() {
    if (!FBufferDirty) TransferBitmap(0, 0, FCanvas);
    return !FBufferDirty;
}

// Only one earlier state is kept, so calls must not be nested: a second FrontPlaneBegin would save
// the false set by the first, and 3D would stay off after both ends.
void TTeeCanvas3D::FrontPlaneBegin() {
    FSavedIs3D = FIs3DActive;
    FIs3DActive = false;
}

void TTeeCanvas3D::FrontPlaneEnd() { FIs3DActive = FSavedIs3D; }

// ---------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------

namespace {
// There is one saved region for all canvases, and HadClipRegion belongs to it. Each new clip
// overwrites the pair, so it remembers one level and a clip is undone before the next begins on
// another canvas.
std::unique_ptr<TRegion>& SavedClipRegion() {
    static std::unique_ptr<TRegion> Region;
    return Region;
}
bool HadClipRegion = false;

// Narrows the device clip to Region (device coordinates), keeping what it was.
void ClipTo(TCanvas* ACanvas, const TRegion& Region) {
    auto& Saved = SavedClipRegion();
    if (!Saved) Saved = std::make_unique<TRegion>();
    // GetClipRgn answers 1 only when the device has a clip region. The flag is kept apart from the
    // region because an object left from an earlier clip says nothing about the present one.
    HadClipRegion = ACanvas->GetClipRgn(*Saved) == 1;
    // Intersecting keeps the drawing inside a clip that is already in force; selecting Region
    // outright would open up areas that clip had closed.
    if (HadClipRegion) ACanvas->ExtSelectClipRgn(&Region, RGN_AND);
    else ACanvas->SelectClipRgn(&Region);
}

// The colour dialogs' custom colours, from the first dialog to shutdown.
std::unique_ptr<TStringList>& CustomEditColors() {
    static std::unique_ptr<TStringList> List;
    return List;
}
}  // namespace

void InitTeCanvas() {
    SavedClipRegion() = std::make_unique<TRegion>();
    HadClipRegion = false;
}

// Releases the shared region and the custom colours at a chosen moment of the shutdown, not when
// static objects are destroyed. A clip made afterwards creates the region again.
void DoneTeCanvas() {
    SavedClipRegion().reset();
    HadClipRegion = false;
    CustomEditColors().reset();
}

// Clip regions are measured in device units, so the logical rectangle is converted first.
void ClipCanvas(TCanvas* ACanvas, const TRect& Rect) { ClipTo(ACanvas, TRegion(ACanvas->LPtoDP(Rect))); }

void ClipRoundRectangle(TCanvas* ACanvas, const TRect& Rect, int RoundSize) {
    TRect D = ACanvas->LPtoDP(Rect);
    // Only the rectangle was converted; RoundSize is used as it comes and therefore counts in
    // device units.
    ClipTo(ACanvas, TRegion::RoundRect(D, RoundSize, RoundSize));
}

void ClipPolygon(TCanvas* ACanvas, std::span<TPoint> Points) {
    // Converts in place: after the call the caller's points hold device coordinates and are no
    // longer fit for drawing.
    ACanvas->LPtoDP(Points);
    // Fewer than three points make no polygon region: the clip stays.
    if (Points.size() < 3) return;
    ClipTo(ACanvas, TRegion::Polygon(Points, ALTERNATE));
}

void UnClipCanvas(TCanvas* ACanvas) {
    auto& Saved = SavedClipRegion();
    // Goes back to the clip recorded by the latest ClipTo. If the device had none then, the null
    // region removes clipping altogether.
    ACanvas->SelectClipRgn(HadClipRegion && Saved ? Saved.get() : nullptr);
}

void TTeeCanvas3D::ClipRectangle(const TRect& Rect) { ClipCanvas(FCanvas, Rect); }
void TTeeCanvas3D::UnClipRectangle() { UnClipCanvas(FCanvas); }

// Clips to the outline of the projected box. That outline is a rectangle in a flat view and in two
// straight views, and otherwise a polygon of six corners.
void TTeeCanvas3D::ClipCube(const TRect& Rect, int MinZ, int MaxZ) {
    if (!FIs3DActive) {
        ClipRectangle(TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right, Rect.Bottom - 1));
        return;
    }
    // At elevation 270 the cosine is 0, so without tilt the height of the box has almost no effect
    // on the screen and only its top face shows. Two opposite corners of that face give the clip.
    if (FView3DOptions && FView3DOptions->Elevation() == 270 &&
        (FView3DOptions->Rotation() == 270 || FView3DOptions->Rotation() == 360)) {
        ClipRectangle(TRect(Calculate3DPosition(Rect.Left, Rect.Top, MinZ),
                            Calculate3DPosition(Rect.Right, Rect.Top, MaxZ)));
        return;
    }
    // The corners run around the outline: up the front left edge, over the top to the back, and
    // down the right side.
    TPoint P[6];
    P[0] = Calculate3DPosition(Rect.Left, Rect.Bottom, MinZ);
    P[1] = Calculate3DPosition(Rect.Left, Rect.Top, MinZ);
    TPoint TopFront = Calculate3DPosition(Rect.Right, Rect.Top, MinZ);
    TPoint TopBack = Calculate3DPosition(Rect.Left, Rect.Top, MaxZ);
    // Screen Y grows downwards, so the smaller Y is the higher point. Which of the two corners
    // lies on the outline depends on how the view is turned.
    P[2] = TopFront.y < TopBack.y ? TopFront : TopBack;
    P[3] = Calculate3DPosition(Rect.Right, Rect.Top, MaxZ);
    TPoint BottomBack = Calculate3DPosition(Rect.Right, Rect.Bottom, MaxZ);
    // The same choice for the right side, where the corner farther to the right belongs to the
    // outline.
    P[4] = TopFront.x > BottomBack.x ? TopFront : BottomBack;
    P[5] = Calculate3DPosition(Rect.Right, Rect.Bottom, MinZ);
    // The view is turned so far that the front right edge lies left of the front left one. The
    // first corner is moved out to it, so that the clip does not cut the front face.
    if (P[5].x < P[0].x) {
        P[0].x = P[5].x;
        if (TopFront.y < P[0].y) P[0].y = TopFront.y;
    }
    // The cube's outline is clipped like every other clip: it narrows the
    // clip in force and records it, so that UnClipRectangle gives back what
    // the cube replaced and not what some earlier clip left behind.
    ClipPolygon(FCanvas, P);
}

// ---------------------------------------------------------------------------
// TTeeCanvas3D: flat drawing
// ---------------------------------------------------------------------------

void TTeeCanvas3D::SetPixel(int X, int Y, TColor Color) {
    FCanvas->SetPixel(X, Y, static_cast<TColor>(ColorToRGB(Color)));
}

void TTeeCanvas3D::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    FCanvas->Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TTeeCanvas3D::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    FCanvas->Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TTeeCanvas3D::Ellipse(int X1, int Y1, int X2, int Y2) { FCanvas->Ellipse(X1, Y1, X2, Y2); }
void TTeeCanvas3D::Rectangle(int X0, int Y0, int X1, int Y1) { FCanvas->Rectangle(X0, Y0, X1, Y1); }
void TTeeCanvas3D::DoRectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }

void TTeeCanvas3D::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    FCanvas->RoundRect(X1, Y1, X2, Y2, X3, Y3);
}

void TTeeCanvas3D::MoveTo(int X, int Y) { FCanvas->MoveTo(X, Y); }
void TTeeCanvas3D::LineTo(int X, int Y) { FCanvas->LineTo(X, Y); }

// The current position ends at the second point, whose own pixel is not drawn, as LineTo excludes
// the end.
void TTeeCanvas3D::Line(int X0, int Y0, int X1, int Y1) {
    MoveTo(X0, Y0);
    LineTo(X1, Y1);
}

void TTeeCanvas3D::DoHorizLine(int X0, int X1, int Y) { Line(X0, Y, X1, Y); }
void TTeeCanvas3D::DoVertLine(int X, int Y0, int Y1) { Line(X, Y0, X, Y1); }
void TTeeCanvas3D::Polygon(std::span<const TPoint> Points) { FCanvas->Polygon(Points); }
void TTeeCanvas3D::FillRect(const TRect& Rect) { FCanvas->FillRect(Rect); }
void TTeeCanvas3D::EraseBackground(const TRect& Rect) { FillRect(Rect); }

void TTeeCanvas3D::Frame3D(const TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
    // The routine called next takes a rectangle it may change, so it works on a copy.
    TRect R = Rect;
    ::Frame3D(FCanvas, R, TopColor, BottomColor, Width);
}

void TTeeCanvas3D::Draw(int X, int Y, const TGraphic* Graphic) {
    // An empty picture returns before the text and background colours of the device are touched.
    if (!Graphic || Graphic->Empty()) return;
    // They colour a monochrome bitmap: its 0 pixels and its 1 pixels.
    FCanvas->SetBkColor(static_cast<TColor>(ColorToRGB(FBrush->Color())));
    FCanvas->SetTextColor(static_cast<TColor>(ColorToRGB(FFont->Color())));
    FCanvas->Draw(X, Y, Graphic);
}

void TTeeCanvas3D::StretchDraw(const TRect& Rect, const TGraphic* Graphic) {
    if (Graphic) FCanvas->StretchDraw(Rect, Graphic);
}

// Draws the shadow first and the text over it. X,Y is the corner of both together: a shadow of 3
// across and -2 down at 10,20 draws the shadow at 13,20 and the text at 10,22. That agrees with
// the room TextWidth and TextHeight report.
void TTeeCanvas3D::TextOut(int X, int Y, std::string_view Text) {
    if (FTeeFont) {
        int H = FTeeFont->Shadow()->HorizSize(), V = FTeeFont->Shadow()->VertSize();
        if (H != 0 || V != 0) {
            FCanvas->SetTextColor(FTeeFont->Shadow()->Color());
            FCanvas->TextOut(X + std::max(H, 0), Y + std::max(V, 0), Text);
            if (H < 0) X -= H;
            if (V < 0) Y -= V;
        }
    }
    // Needed even without a shadow: the shadow or a picture drawn earlier may have left another
    // text colour on the device.
    FCanvas->SetTextColor(FFont->Color());
    if (!FTeeFont || !FTeeFont->OutLine()->Visible()) {
        FCanvas->TextOut(X, Y, Text);
        return;
    }
    // The outline is drawn with the pen and the letters are filled with the brush, so both are
    // loaded first. They keep these settings after the call.
    AssignVisiblePen(FTeeFont->OutLine());
    FBrush->SetBitmap(nullptr);
    FBrush->SetColor(FFont->Color());
    FBrush->SetStyle(bsSolid);
    SetBackMode(cbmTransparent);
    // Between BeginPath and EndPath the text is not painted but recorded as shapes, which the last
    // call then strokes and fills.
    FCanvas->BeginPath();
    FCanvas->TextOut(X, Y, Text);
    FCanvas->EndPath();
    FCanvas->StrokeAndFillPath();
}

// Returns 0 when zooming does not change the size, which TextOut3D and TextOutInFont take as
// leaving the height alone. Otherwise 8 points at zoom 1.5 become 12, and at 96 pixels per inch a
// height of -16. The size never falls below 1 point.
int TTeeCanvas3D::ZoomedFontHeight() const {
    int Size = FFont->Size();
    int Zoomed = std::max(1, TeeNearest(Size * ZoomFactor));
    return Zoomed == Size ? 0 : -MulDiv(Zoomed, FFont->PixelsPerInch(), 72);
}

// Changes the device font for one text and puts the saved copy back, also when drawing raises an
// exception, so that a rotated or zoomed label does not affect the next one. A Height of 0 keeps
// the present height.
void TTeeCanvas3D::TextOutInFont(int X, int Y, std::string_view Text, int Orientation, int Height) {
    TFont Previous;
    Previous.Assign(FFont);
    FFont->SetOrientation(Orientation);
    if (Height != 0) FFont->SetHeight(Height);
    try {
        TextOut(X, Y, Text);
    } catch (...) {
        FFont->Assign(&Previous);
        throw;
    }
    FFont->Assign(&Previous);
}

void TTeeCanvas3D::TextOut3D(int X, int Y, int Z, std::string_view Text) {
    Calc3DPos(X, Y, Z);
    // Avoids the saving and restoring of the font when the text keeps its size.
    int Height = !FTextZoomOn || ZoomFactor == 1 ? 0 : ZoomedFontHeight();
    if (Height == 0) TextOut(X, Y, Text);
    else TextOutInFont(X, Y, Text, FFont->Orientation(), Height);
}

// The position is already in screen coordinates; RotateLabel3D projects it first. The brush is
// left clear afterwards.
void TTeeCanvas3D::RotateLabel(int X, int Y, std::string_view Text, double Angle) {
    FBrush->SetStyle(bsClear);
    // Takes off one full turn at most: 450 becomes 90. Orientation is counted in tenths of a
    // degree, so 90 is passed on as 900.
    if (Angle > 360) Angle -= 360;
    TextOutInFont(X, Y, Text, TeeNearest(Angle * 10),
                  FTextZoomOn && ZoomFactor != 1 ? ZoomedFontHeight() : 0);
}

void TTeeCanvas3D::RotateLabel3D(int X, int Y, int Z, std::string_view Text, double Angle) {
    Calc3DPos(X, Y, Z);
    RotateLabel(X, Y, Text, Angle);
}

// The fill paints bands of one colour each with a pattern copy of a solid
// brush; a brush is made only when the colour changes from one band to the
// next, so a large panel costs at most 256 brushes.
void TTeeCanvas3D::GradientFill(const TRect& Rect, TColor StartColor, TColor EndColor,
                                TGradientDirection Direction) {
    if (!FCanvas) return;
    TColor First = StartColor, Last = EndColor;
    // Band 0 thus takes StartColor for gdTopBottom and gdLeftRight and EndColor for the other
    // directions. The painting code below then needs no case of its own for the reversed fills.
    if (Direction != gdTopBottom && Direction != gdLeftRight) std::swap(First, Last);
    TColorRef C0 = ColorToRGB(First), C1 = ColorToRGB(Last);
    int R0 = GetRValue(C0), G0 = GetGValue(C0), B0 = GetBValue(C0);
    int DR = GetRValue(C1) - R0, DG = GetGValue(C1) - G0, DB = GetBValue(C1) - B0;
    // Reversed sides are put in order here, since the widths and heights below must not be
    // negative.
    TRect R = NormalizedRect(Rect);
    int W = R.Width(), H = R.Height();

    // The bands change the canvas brush, so it is copied here and put back at the end.
    TBrush Saved;
    Saved.Assign(FBrush);
    // Needed beside Current, whose starting value 0 is a real colour: without the flag a first
    // band in black would be painted with the old brush.
    bool Selected = false;
    TColor Current = 0;
    // Adds a share of the difference to each channel. With a red going from 0 to 255 and Divisor
    // 3, index 1 gives 85 and index 3 exactly 255. A Divisor of 0 means a single band, which gets
    // the first colour and avoids the division.
    auto Band = [&](int Index, int Divisor) -> TColor {
        if (Divisor == 0) return static_cast<TColor>(C0);
        return RGB(R0 + MulDiv(Index, DR, Divisor), G0 + MulDiv(Index, DG, Divisor),
                   B0 + MulDiv(Index, DB, Divisor));
    };
    auto Paint = [&](TColor Color, int X, int Y, int PW, int PH) {
        if (!Selected || Color != Current) {
            FBrush->SetBitmap(nullptr);
            FBrush->SetColor(Color);
            FBrush->SetStyle(bsSolid);
            Selected = true;
            Current = Color;
        }
        FCanvas->PatBlt(X, Y, PW, PH, PATCOPY);
    };

    switch (Direction) {
    case gdTopBottom:
    case gdBottomTop:
    case gdLeftRight:
    case gdRightLeft: {
        bool Vertical = Direction == gdTopBottom || Direction == gdBottomTop;
        int L = Vertical ? H : W;
        // A fill of fewer than 256 pixels gets one band for each pixel; a longer one is divided
        // into 256.
        int Count = std::min(L, 256);
        // Band 0 lies at the bottom (or right) edge: the stored forms rely on it.
        for (int K = 0; K < Count; ++K) {
            // The end of one band is computed like the start of the next, so rounding leaves
            // neither gaps nor overlaps. With L 1000 and 256 bands, band 1 runs from 4 to 8 and
            // band 2 starts at 8.
            int From = MulDiv(K, L, Count), To = MulDiv(K + 1, L, Count);
            // Dividing by Count - 1 gives the last band exactly the last colour.
            TColor C = Band(K, Count - 1);
            if (Vertical) Paint(C, R.Left, R.Bottom - To, W, To - From);
            else Paint(C, R.Right - To, R.Top, To - From, H);
        }
        break;
    }
    case gdFromCenter: {
        // Paints frames one pixel thick from the outside inwards. The colour depends on the steps
        // made in both directions, out of HW + HH.
        int HW = W / 2, HH = H / 2, X = 0, Y = 0;
        do {
            TColor C = Band(X + Y, HW + HH);
            Paint(C, R.Left + X, R.Top + Y, 1, H - 2 * Y);
            Paint(C, R.Right - X - 1, R.Top + Y, 1, H - 2 * Y);
            Paint(C, R.Left + X, R.Top + Y, W - 2 * X, 1);
            Paint(C, R.Left + X, R.Bottom - Y - 1, W - 2 * X, 1);
            // The two insets advance separately: in a wide rectangle Y stops at half the height
            // while X goes on to the middle.
            if (X < HW) ++X;
            if (Y < HH) ++Y;
        } while (X < HW || Y < HH);
        break;
    }
    case gdFromTopLeft:
    case gdFromBottomLeft: {
        bool TopLeft = Direction == gdFromTopLeft;
        // Each round adds one column and one row, which together form an angle around the starting
        // corner, so a filled square grows from it until it meets the edges.
        int I = 0, J = 0, Y0 = TopLeft ? R.Top : R.Bottom, Y = Y0;
        do {
            TColor C = Band(I + J, W + H);
            // Y stays J rows from its edge (R.Top + J or R.Bottom - J), so
            // it never passes the opposite edge and needs no guard there. I
            // stops at W: in a rectangle taller than wide the rows go on
            // after the last column, and they end at the right edge.
            if (I < W) {
                if (TopLeft) Paint(C, R.Left + I, R.Top, 1, Y - R.Top);
                else Paint(C, R.Left + I, Y, 1, R.Bottom - Y);
            }
            if (J < H) {
                ++J;
                // The column just painted covers the J rows already passed. The row is one pixel
                // longer than I, so that it also fills the corner where the two meet.
                int Row = std::min(I + 1, W);
                if (TopLeft) {
                    Paint(C, R.Left, Y, Row, 1);
                    ++Y;
                } else {
                    Paint(C, R.Left, Y - 1, Row, 1);
                    --Y;
                }
            }
            if (I < W) ++I;
        } while (J < H || I < W);
        break;
    }
    }
    FBrush->Assign(&Saved);
}

void TTeeCanvas3D::Donut(int XCenter, int YCenter, int XRadius, int YRadius, double StartAngle,
                         double EndAngle, double HolePercent) {
    // The hole is a share of each radius: with HolePercent 50, a radius of 80 leaves a hole of 40.
    double IRX = XRadius * HolePercent / 100, IRY = YRadius * HolePercent / 100;
    // The number of points on each arc grows with the angle: a quarter turn gets 64, and 128 is
    // the limit. The minimum of 2 keeps the division by Count - 1 valid for an empty angle.
    int Count = std::clamp(TeeNearest((EndAngle - StartAngle) * 128 / std::numbers::pi), 2, 128);
    double Step = (EndAngle - StartAngle) / (Count - 1);
    std::vector<TPoint> P(static_cast<size_t>(2 * Count));
    for (int I = 0; I < Count; ++I) {
        double A = StartAngle + I * Step, S = std::sin(A), C = std::cos(A);
        // Angles are in radians and run counterclockwise, so the sine is subtracted because screen
        // Y grows downwards.
        P[static_cast<size_t>(I)] =
            TPoint(XCenter + TeeNearest(XRadius * C), YCenter - TeeNearest(YRadius * S));
        // The inner arc is stored from the end backwards. The polygon then goes out along one arc
        // and back along the other and closes into a ring without crossing itself.
        P[static_cast<size_t>(2 * Count - 1 - I)] =
            TPoint(XCenter + TeeNearest(IRX * C), YCenter - TeeNearest(IRY * S));
    }
    Polygon(P);
}

// ---------------------------------------------------------------------------
// TTeeCanvas3D: projected drawing
// ---------------------------------------------------------------------------

void TTeeCanvas3D::MoveTo3D(int X, int Y, int Z) {
    Calc3DPos(X, Y, Z);
    MoveTo(X, Y);
}

void TTeeCanvas3D::LineTo3D(int X, int Y, int Z) {
    Calc3DPos(X, Y, Z);
    LineTo(X, Y);
}

void TTeeCanvas3D::LineWithZ(int X0, int Y0, int X1, int Y1, int Z) {
    MoveTo3D(X0, Y0, Z);
    LineTo3D(X1, Y1, Z);
}

void TTeeCanvas3D::HorizLine3D(int Left, int Right, int Y, int Z) { LineWithZ(Left, Y, Right, Y, Z); }
void TTeeCanvas3D::VertLine3D(int X, int Top, int Bottom, int Z) { LineWithZ(X, Top, X, Bottom, Z); }

void TTeeCanvas3D::ZLine3D(int X, int Y, int Z0, int Z1) {
    MoveTo3D(X, Y, Z0);
    LineTo3D(X, Y, Z1);
}

void TTeeCanvas3D::SetPixel3D(int X, int Y, int Z, TColor Color) {
    Calc3DPos(X, Y, Z);
    // SetPixel would mark a single pixel whatever the pen, so for a wider pen the point is drawn
    // as a line of no length, which gets the width of the pen.
    if (FPen->Width() == 1) {
        SetPixel(X, Y, Color);
    } else {
        MoveTo(X, Y);
        LineTo(X, Y);
    }
}

void TTeeCanvas3D::PolygonFour() { Polygon(QuadPoints); }

// The corners have to be given in order around the face; in any other order the polygon crosses
// itself. QuadPoints is shared working space, and the next face overwrites it.
void TTeeCanvas3D::PlaneFour(const TPoint3D (&Corners)[4]) {
    for (int I = 0; I < 4; ++I) QuadPoints[I] = Calc3DTPoint3D(Corners[I]);
    PolygonFour();
}

void TTeeCanvas3D::RectangleWithZ(const TRect& Rect, int Z) {
    PlaneWithZ(TPoint(Rect.Left, Rect.Top), TPoint(Rect.Right, Rect.Top), TPoint(Rect.Right, Rect.Bottom),
               TPoint(Rect.Left, Rect.Bottom), Z);
}

void TTeeCanvas3D::PlaneWithZ(TPoint P1, TPoint P2, TPoint P3, TPoint P4, int Z) {
    PlaneFour({{P1.x, P1.y, Z}, {P2.x, P2.y, Z}, {P3.x, P3.y, Z}, {P4.x, P4.y, Z}});
}

// A level face at the height Top, reaching from Z0 to Z1.
void TTeeCanvas3D::RectangleY(int Left, int Top, int Right, int Z0, int Z1) {
    PlaneFour({{Left, Top, Z0}, {Right, Top, Z0}, {Right, Top, Z1}, {Left, Top, Z1}});
}

// An upright face at the position Left, reaching from Z0 to Z1.
void TTeeCanvas3D::RectangleZ(int Left, int Top, int Bottom, int Z0, int Z1) {
    PlaneFour({{Left, Top, Z0}, {Left, Top, Z1}, {Left, Bottom, Z1}, {Left, Bottom, Z0}});
}

void TTeeCanvas3D::Plane3D(TPoint A, TPoint B, int Z0, int Z1) {
    PlaneFour({{A.x, A.y, Z0}, {B.x, B.y, Z0}, {B.x, B.y, Z1}, {A.x, A.y, Z1}});
}

// The first two points lie at Z0 and the last two at Z1, so the face may slope in depth.
void TTeeCanvas3D::PlaneFour3D(const TPoint (&Points)[4], int Z0, int Z1) {
    PlaneFour({{Points[0].x, Points[0].y, Z0},
               {Points[1].x, Points[1].y, Z0},
               {Points[2].x, Points[2].y, Z1},
               {Points[3].x, Points[3].y, Z1}});
}

void TTeeCanvas3D::PolygonWithZ(std::span<const TPoint> Points, int Z) {
    // The projection works in place, so it runs on a copy and the caller's points keep their
    // values.
    std::vector<TPoint> P(Points.begin(), Points.end());
    for (TPoint& Q : P) Calc3DTPoint(Q, Z);
    Polygon(P);
}

void TTeeCanvas3D::TriangleWithZ(TPoint P1, TPoint P2, TPoint P3, int Z) {
    TPoint P[3] = {P1, P2, P3};
    for (TPoint& Q : P) Calc3DTPoint(Q, Z);
    Polygon(P);
}

void TTeeCanvas3D::Triangle3D(const TPoint3D (&Points)[3], const TColor (&Colors)[3]) {
    // Giving a colour to a clear brush would make it solid and fill a triangle that is meant to be
    // an outline.
    if (FBrush->Style() != bsClear) FBrush->SetColor(Colors[0]);
    TPoint P[3] = {Calc3DTPoint3D(Points[0]), Calc3DTPoint3D(Points[1]), Calc3DTPoint3D(Points[2])};
    Polygon(P);
}

void TTeeCanvas3D::Surface3D(TTeeCanvasSurfaceStyle, bool, int, int, const TTeeCanvasCalcPoints&) {}

// Drawn as a flat ellipse through the centre, at the depth Z, without any shading.
void TTeeCanvas3D::Sphere(int X, int Y, int Z, double Radius) {
    int R = TeeNearest(Radius);
    EllipseWithZ(X - R, Y - R, X + R, Y + R, Z);
}

// Two corners are enough in an orthogonal view, where an ellipse remains an ellipse with level
// axes. A rotated view tilts it, so there it is built from projected points.
void TTeeCanvas3D::EllipseWithZ(int X1, int Y1, int X2, int Y2, int Z) {
    if (FOrthogonalView) {
        TPoint A = Calculate3DPosition(X1, Y1, Z), B = Calculate3DPosition(X2, Y2, Z);
        FCanvas->Ellipse(A.x, A.y, B.x, B.y);
        return;
    }
    if (!FIs3DActive) {
        // The device leaves out the right and bottom edges of the box, so 1 is added to include X2
        // and Y2.
        FCanvas->Ellipse(X1, Y1, X2 + 1, Y2 + 1);
        return;
    }
    int CX = (X1 + X2) / 2, CY = (Y1 + Y2) / 2, RX = (X2 - X1) / 2, RY = (Y2 - Y1) / 2;
    TPoint P[32];
    Calc3DPoint(P[0], CX, Y2, Z);
    for (int K = 1; K < 32; ++K) {
        double A = K * std::numbers::pi / 10;
        Calc3DPoint(P[K], CX + static_cast<int>(RX * std::sin(A)), CY + static_cast<int>(RY * std::cos(A)),
                    Z);
    }
    // The area is filled as a fan of triangles around the centre. The pen is cleared meanwhile, as
    // it would draw each spoke, and is restored before the outline is drawn on its own.
    if (FBrush->Style() != bsClear) {
        TPoint Center;
        Calc3DPoint(Center, CX, CY, Z);
        TPenStyle Old = FPen->Style();
        FPen->SetStyle(psClear);
        for (int K = 0; K < 31; ++K) {
            TPoint T[3] = {Center, P[K], P[K + 1]};
            Polygon(T);
        }
        FPen->SetStyle(Old);
    }
    if (FPen->Style() != psClear) FCanvas->Polyline(P);
}

// Keeps the colour that the faces of a body are shaded from. With a hatched brush this is the
// background colour, since that fills the space between the lines. One colour is kept, so shaded
// bodies cannot be nested.
void TTeeCanvas3D::BeginShading() {
    FShadeSolid = FBrush->Style() == bsSolid;
    FShadeColor = FShadeSolid ? FBrush->Color() : GetBackColor();
}

// Starts from the saved colour and not from the present one, so shades do not add up: on a channel
// of 200, DarkFace(64) gives 136 and a following DarkFace(128) gives 72.
void TTeeCanvas3D::DarkFace(int Quantity) {
    TColor C = ApplyDark(FShadeColor, Quantity);
    if (FShadeSolid) FBrush->SetColor(C);
    else SetBackColor(C);
}

void TTeeCanvas3D::EndShading() {
    if (FShadeSolid) FBrush->SetColor(FShadeColor);
    else SetBackColor(FShadeColor);
}

// Draws the front face, then the right or the left side, then the top, each of the last two only
// if it faces the viewer. With zoom 1, tangent 1 and depth 0 to 20 in an orthogonal view, the back
// lies 20 right and 20 up, so the right side and the top are drawn.
void TTeeCanvas3D::Cube(int Left, int Right, int Top, int Bottom, int Z0, int Z1, bool DarkSides) {
    BeginShading();
    TPoint P0 = Calculate3DPosition(Left, Top, Z0), P1 = Calculate3DPosition(Right, Top, Z0),
           P2 = Calculate3DPosition(Right, Bottom, Z0), P3 = Calculate3DPosition(Right, Top, Z1);
    QuadPoints[0] = P0;
    QuadPoints[1] = P1;
    QuadPoints[2] = P2;
    QuadPoints[3] = Calculate3DPosition(Left, Bottom, Z0);
    PolygonFour();
    TPoint Q = Calculate3DPosition(Right, Bottom, Z1);
    // The right side shows when its back edge is projected to the right of its front edge. The
    // left side can show only if this fails.
    if (Q.x > P2.x) {
        if (DarkSides) DarkFace(DarkerColorQuantity);
        QuadPoints[0] = P1;
        QuadPoints[1] = P3;
        QuadPoints[2] = Q;
        QuadPoints[3] = P2;
        PolygonFour();
    } else {
        QuadPoints[0] = Calculate3DPosition(Left, Top, Z0);
        QuadPoints[1] = Calculate3DPosition(Left, Top, Z1);
        QuadPoints[2] = Calculate3DPosition(Left, Bottom, Z1);
        QuadPoints[3] = Calculate3DPosition(Left, Bottom, Z0);
        // The left side shows only if its back edge stands out to the left of the front one; seen
        // straight on, neither side is drawn.
        if (QuadPoints[2].x < QuadPoints[3].x) {
            if (DarkSides) DarkFace(DarkerColorQuantity);
            PolygonFour();
        }
    }
    TPoint T = Calculate3DPosition(Left, Top, Z1);
    // The top shows when its back edge lies higher on the screen than its front edge.
    if (T.y < P1.y) {
        if (DarkSides) DarkFace(DarkColorQuantity);
        QuadPoints[0] = P0;
        QuadPoints[1] = P1;
        QuadPoints[2] = P3;
        QuadPoints[3] = T;
        PolygonFour();
    }
    EndShading();
}

// A cylinder is a cone whose far end keeps 100 percent of the size.
void TTeeCanvas3D::Cylinder(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1,
                            bool Dark3D) {
    Cone(Vertical, Left, Top, Right, Bottom, Z0, Z1, Dark3D, 100);
}

void TTeeCanvas3D::Cone(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1, bool Dark3D,
                        int ConePercent) {
    constexpr int Count = 16;
    // A percentage of 0 means the default, so a cone that ends in a point cannot be asked for with
    // 0.
    if (ConePercent == 0) ConePercent = TeeDefaultConePercent;
    int RZ = (Z1 - Z0) / 2, CZ = (Z0 + Z1) / 2;
    // The cap is a scaled copy of the base: a depth radius of 20 at 50 percent becomes 10. The
    // other radius is scaled the same way in each branch.
    int RZ2 = TeeNearest(RZ * ConePercent / 100.0);
    TPoint Cap[Count + 1], Far[Count + 1];  // generators 1 .. 16
    if (Vertical) {
        int RX = (Right - Left) / 2, CX = (Left + Right) / 2;
        // The cap is at the smaller Y and the base at the larger, whichever way round Top and
        // Bottom are given.
        int Y = std::min(Top, Bottom), H = std::abs(Bottom - Top);
        int RX2 = TeeNearest(RX * ConePercent / 100.0);
        for (int K = 1; K <= Count; ++K) {
            // The generators stand 22.5 degrees apart, and number 4 has the angle 0, which places
            // it at the middle of the front, at depth CZ - RZ.
            double A = (K - 4) * std::numbers::pi / 8, S = std::sin(A), C = std::cos(A);
            Far[K] = Calculate3DPosition(CX + TeeNearest(RX * S), Y + H, CZ - TeeNearest(RZ * C));
            Cap[K] = Calculate3DPosition(CX + TeeNearest(RX2 * S), Y, CZ - TeeNearest(RZ2 * C));
        }
    } else {
        int RY = (Bottom - Top) / 2, CY = (Top + Bottom) / 2;
        // For a lying cone the cap is at the larger X and the base at the smaller one.
        int X = std::max(Left, Right), L = std::abs(Right - Left);
        int RY2 = TeeNearest(RY * ConePercent / 100.0);
        for (int K = 1; K <= Count; ++K) {
            double A = (K - 5) * std::numbers::pi / 8, S = std::sin(A), C = std::cos(A);
            Far[K] = Calculate3DPosition(X - L, CY + TeeNearest(RY * S), CZ - TeeNearest(RZ * C));
            Cap[K] = Calculate3DPosition(X, CY + TeeNearest(RY2 * S), CZ - TeeNearest(RZ2 * C));
        }
    }
    BeginShading();
    for (int K = 2; K <= Count; ++K) {
        // Compares the positions of two neighbouring generators, each taken as the sum of its two
        // ends. A strip is drawn only where the next one lies farther right, or lower for a lying
        // cone; the others face away from the viewer.
        int Turn = Vertical ? (Cap[K - 1].x + Far[K - 1].x) - (Far[K].x + Cap[K].x)
                            : (Cap[K - 1].y + Far[K - 1].y) - (Far[K].y + Cap[K].y);
        if (Turn >= 0) continue;
        // The shade deepens by 16 with each generator: none for K 2 and 64 for K 6. Hidden strips
        // count too, so a strip keeps its shade when the view turns.
        if (Dark3D) DarkFace(16 * (K - 2));
        QuadPoints[0] = Cap[K - 1];
        QuadPoints[1] = Far[K - 1];
        QuadPoints[2] = Far[K];
        QuadPoints[3] = Cap[K];
        PolygonFour();
    }
    if (Dark3D) DarkFace(DarkColorQuantity);
    // The cap comes after the strips, so that it covers their upper ends. The span starts at
    // element 1, because element 0 is not used.
    Polygon(std::span<const TPoint>(Cap + 1, Count));
    EndShading();
}

void TTeeCanvas3D::Pyramid(bool Vertical, int Left, int Top, int Right, int Bottom, int Z0, int Z1,
                           bool DarkSides) {
    BeginShading();
    auto Triangle = [this](TPoint A, TPoint B, TPoint C) {
        TPoint P[3] = {A, B, C};
        Polygon(P);
    };
    if (Vertical) {
        // The point is at Top and the base at Bottom, so a Bottom smaller than Top makes the
        // pyramid hang upside down.
        TPoint Apex = Calculate3DPosition((Left + Right) / 2, Top, (Z0 + Z1) / 2);
        if (Bottom != Top) {
            TPoint A = Calculate3DPosition(Left, Bottom, Z0), B = Calculate3DPosition(Right, Bottom, Z0);
            TPoint K = Calculate3DPosition(Left, Bottom, Z1),
                   BackRight = Calculate3DPosition(Right, Bottom, Z1);
            // For an upright pyramid, a back corner of the base that appears above the point means
            // the view looks down from above, so the left and back faces show as well.
            bool BackSeen = Bottom > Top && K.y < Apex.y;
            Triangle(A, Apex, B);
            if (BackSeen) Triangle(A, Apex, K);
            if (DarkSides) DarkFace(DarkerColorQuantity);
            Triangle(B, Apex, BackRight);
            if (BackSeen) Triangle(Apex, K, BackRight);
        }
        // The base shows only if the pyramid hangs or has no height. It is drawn last and covers
        // the faces behind it; without height it is all there is to draw.
        if (Bottom <= Top) {
            if (DarkSides) DarkFace(DarkColorQuantity);
            RectangleY(Left, Bottom, Right, Z0, Z1);
        }
    } else {
        TPoint Apex = Calculate3DPosition(Right, (Top + Bottom) / 2, (Z0 + Z1) / 2);
        if (Left != Right) {
            TPoint FrontTop = Calculate3DPosition(Left, Top, Z0);
            Triangle(FrontTop, Apex, Calculate3DPosition(Left, Bottom, Z0));
            if (DarkSides) DarkFace(DarkColorQuantity);
            Triangle(FrontTop, Apex, Calculate3DPosition(Left, Top, Z1));
        }
        // The same rule for a lying pyramid: its base at Left is drawn only if the point does not
        // lie to the right of it.
        if (Left >= Right) {
            if (DarkSides) DarkFace(DarkerColorQuantity);
            RectangleZ(Left, Top, Bottom, Z0, Z1);
        }
    }
    EndShading();
}

// TruncX and TruncZ are half the size of the upper face, measured from the middle: sides 0 and 100
// with TruncX 20 give an upper face from 30 to 70.
void TTeeCanvas3D::PyramidTrunc(const TRect& R, int StartZ, int EndZ, int TruncX, int TruncZ) {
    int MX = (R.Left + R.Right) / 2, MZ = (StartZ + EndZ) / 2;
    auto Quad = [this](TPoint3D A, TPoint3D B, TPoint3D C, TPoint3D D) { PlaneFour({A, B, C, D}); };
    auto Base = [&] { RectangleY(R.Left, R.Bottom, R.Right, StartZ, EndZ); };
    auto TopFace = [&] {
        if (TruncX != 0) RectangleY(MX - TruncX, R.Top, MX + TruncX, MZ - TruncZ, MZ + TruncZ);
    };
    // Nearer faces are painted over farther ones. An upright body therefore starts with its base
    // and ends with its upper face, and one turned upside down does the reverse.
    bool BaseFirst = R.Bottom > R.Top;
    if (BaseFirst) Base();
    else TopFace();
    // The back face comes first, then left, front and right, so that the front covers the back.
    Quad({MX - TruncX, R.Top, MZ + TruncZ}, {MX + TruncX, R.Top, MZ + TruncZ}, {R.Right, R.Bottom, EndZ},
         {R.Left, R.Bottom, EndZ});
    Quad({MX - TruncX, R.Top, MZ - TruncZ}, {MX - TruncX, R.Top, MZ + TruncZ}, {R.Left, R.Bottom, EndZ},
         {R.Left, R.Bottom, StartZ});
    Quad({MX - TruncX, R.Top, MZ - TruncZ}, {MX + TruncX, R.Top, MZ - TruncZ}, {R.Right, R.Bottom, StartZ},
         {R.Left, R.Bottom, StartZ});
    Quad({MX + TruncX, R.Top, MZ - TruncZ}, {MX + TruncX, R.Top, MZ + TruncZ}, {R.Right, R.Bottom, EndZ},
         {R.Right, R.Bottom, StartZ});
    if (BaseFirst) TopFace();
    else Base();
}

void TTeeCanvas3D::Pie3D(int XCenter, int YCenter, int XRadius, int YRadius, int Z0, int Z1,
                         double StartAngle, double EndAngle, bool DarkSides, bool DrawSides) {
    // About one point for each 10 degrees, 32 at most: a quarter turn gives 9 + 2 = 11 points, 9
    // degrees apart. The added 2 gives a slice of no angle its two ends and keeps Count - 1 above
    // zero.
    int Count = std::min(30, TeeNearest(std::abs(EndAngle - StartAngle) * 180 / std::numbers::pi / 10)) + 2;
    double Step = (EndAngle - StartAngle) / (Count - 1);
    // Points 1 .. Count, as the rules below count them.
    std::vector<TPoint> Face(static_cast<size_t>(Count) + 1), Back(static_cast<size_t>(Count) + 1);
    for (int I = 1; I <= Count; ++I) {
        double A = StartAngle + (I - 1) * Step;
        int X = XCenter + TeeNearest(XRadius * std::cos(A)), Y = YCenter - TeeNearest(YRadius * std::sin(A));
        Face[static_cast<size_t>(I)] = Calculate3DPosition(X, Y, Z1);
        Back[static_cast<size_t>(I)] = Calculate3DPosition(X, Y, Z0);
    }
    auto F = [&](int I) { return Face[static_cast<size_t>(I)]; };
    auto B = [&](int I) { return Back[static_cast<size_t>(I)]; };
    TPoint Center = Calculate3DPosition(XCenter, YCenter, Z1);
    TPoint BackCenter = Calculate3DPosition(XCenter, YCenter, Z0);
    BeginShading();
    // The flat cut sides are drawn before the face and the rim, which then cover the parts of them
    // that lie behind.
    if (DrawSides) {
        auto Side = [&](int I) {
            if (DarkSides) DarkFace(32);
            QuadPoints[0] = Center;
            QuadPoints[1] = F(I);
            QuadPoints[2] = B(I);
            QuadPoints[3] = BackCenter;
            PolygonFour();
        };
        if (F(Count).x < XCenter) Side(Count);
        if (XCenter < F(1).x) Side(1);
    }
    // The face is painted in the full colour, so the shading ends here. The saved colour stays
    // available, so the rim below can call DarkFace again, and the last EndShading restores the
    // colour once more.
    EndShading();
    std::vector<TPoint> Top;
    Top.push_back(Center);
    for (int I = 1; I <= Count; ++I) Top.push_back(F(I));
    Polygon(Top);

    // The rim is visible where the arc runs from left to right on the screen, which for
    // counterclockwise angles is the lower half.
    auto Rises = [&](int I) { return F(I).x > F(I - 1).x; };
    // Follows the arc forwards on the face and backwards at the other depth, so that the band
    // closes into one polygon.
    auto DrawBand = [&](int S, int E) {
        std::vector<TPoint> P;
        for (int I = S; I <= E; ++I) P.push_back(F(I));
        for (int I = E; I >= S; --I) P.push_back(B(I));
        if (DarkSides) DarkFace(32);
        Polygon(P);
    };
    int First = 0;
    for (int I = 2; I <= Count; ++I)
        if (Rises(I)) {
            First = I;
            break;
        }
    if (First != 0) {
        int S = First - 1, E = 0;
        for (int J = First + 1; J <= Count - 1; ++J)
            if (F(J + 1).x < F(J).x) {
                E = J;
                break;
            }
        // The arc never turned back, so the visible run reaches the end of the slice.
        if (E == 0 && !(F(Count).x < F(Count - 1).x)) E = Count;
        if (E != 0) DrawBand(S, E);
        // A slice can show its rim twice: one from 300 degrees over the top to 240 has a run from
        // 300 to 360 and another from 180 to 240. The second is found by going back from the end
        // to where its rise begins.
        if (E != Count && Rises(Count)) {
            int K = Count - 1;
            while (K > 1 && Rises(K)) --K;
            if (K > 1) DrawBand(K, Count);
        }
    }
    EndShading();
}

void TTeeCanvas3D::Arrow(bool Filled, TPoint FromPoint, TPoint ToPoint, int ArrowWidth, int ArrowHeight,
                         int Z) {
    double DX = ToPoint.x - FromPoint.x, DY = FromPoint.y - ToPoint.y;
    double L = std::sqrt(DX * DX + DY * DY);
    // An arrow without length has no direction, and the divisions below would be by zero.
    if (L == 0) return;
    // The head is never longer than the arrow itself.
    double H = std::min(TeeNearest(L), ArrowHeight);
    double S = DY / L, C = DX / L;
    // Turns the tip into coordinates where U runs along the arrow and V across it, so the corners
    // need only simple sums. For an arrow from 0,0 to 100,0 with head 10 and width 8, U is 100, V
    // is 0 and the head corners are 90,-4 and 90,4.
    double U = ToPoint.x * C - ToPoint.y * S, V = ToPoint.x * S + ToPoint.y * C;
    // Turns a corner back to picture coordinates, rounds it and projects it at the depth Z.
    auto Back = [&](double U1, double V1) {
        TPoint P(TeeNearest(U1 * C + V1 * S), TeeNearest(-U1 * S + V1 * C));
        Calc3DTPoint(P, Z);
        return P;
    };
    double HalfW = ArrowWidth / 2.0, QuarterW = ArrowWidth / 4.0;
    TPoint Tip = ToPoint;
    Calc3DTPoint(Tip, Z);
    TPoint Head1 = Back(U - H, V - HalfW), Head2 = Back(U - H, V + HalfW);
    if (!Filled) {
        TPoint From = FromPoint;
        Calc3DTPoint(From, Z);
        Line(From.x, From.y, Tip.x, Tip.y);
        Line(Tip.x, Tip.y, Head1.x, Head1.y);
        Line(Tip.x, Tip.y, Head2.x, Head2.y);
        return;
    }
    // The tail needs only its own U, since the whole shaft has the V of the tip. The shaft is half
    // as wide as the head.
    double FU = FromPoint.x * C - FromPoint.y * S;
    TPoint P[7] = {
        Back(FU, V + QuarterW),   Back(FU, V - QuarterW), Back(U - H, V - QuarterW), Head1, Tip, Head2,
        Back(U - H, V + QuarterW)};
    Polygon(P);
}

// ---------------------------------------------------------------------------
// TTeeBlend
// ---------------------------------------------------------------------------

TTeeBlend::TTeeBlend(TTeeCanvas3D* ACanvas, const TRect& R)
    : FBitmap(std::make_unique<TBitmap>()), FRect(R), FCanvas(ACanvas) {
    // Takes a picture of the area at construction. The object therefore has to be made before the
    // drawing that is to appear transparent, and DoBlend called after it.
    FBitmap->SetPixelFormat(pf24bit);
    FBitmap->SetSize(R.Width(), R.Height());
    const TCanvas* Source =
        ACanvas->BufferBitmap() ? ACanvas->BufferBitmap()->Canvas() : ACanvas->ReferenceCanvas();
    FBitmap->Canvas()->CopyRect(TRect(0, 0, R.Width(), R.Height()), Source, R);
}

TTeeBlend::~TTeeBlend() = default;

// Mixes the picture kept by the constructor into what has been drawn since. Transparency is a
// percentage from 0 to 100: 0 leaves the new drawing as it is and 100 brings the old picture back.
void TTeeBlend::DoBlend(int Transparency) {
    TBitmap* Target = FCanvas->BufferBitmap();
    std::unique_ptr<TBitmap> Own;
    int OX = FRect.Left, OY = FRect.Top;
    // Without a buffer the present picture is copied to a bitmap of its own, mixed there and drawn
    // back at the end. That bitmap begins at the corner of the area, so its offsets are 0.
    if (!Target) {
        Own = std::make_unique<TBitmap>(FRect.Width(), FRect.Height());
        Own->Canvas()->CopyRect(TRect(0, 0, FRect.Width(), FRect.Height()), FCanvas->ReferenceCanvas(),
                                FRect);
        Target = Own.get();
        OX = OY = 0;
    }
    OX = std::max(OX, 0);
    OY = std::max(OY, 0);
    // The area is cut to what both bitmaps contain, so that the rows read and written below stay
    // inside them.
    int W = std::min(FBitmap->Width(), Target->Width() - OX);
    int H = std::min(FBitmap->Height(), Target->Height() - OY);
    if (W <= 0 || H <= 0) return;
    // The weight of the new drawing: Transparency 30 gives 0.7, so an old channel of 100 and a new
    // one of 200 become 30 + 140 = 170.
    double E = (100 - Transparency) / 100.0;
    const TSurface& Old = FBitmap->Surface();
    TSurface& New = Target->Surface();
    std::vector<uint32_t> OldRow(static_cast<size_t>(W)), NewRow(static_cast<size_t>(W));
    // Handles the channel at the bit position Shift and returns it in place, so the three results
    // can be joined with OR.
    auto Mix = [E](uint32_t O, uint32_t N1, int Shift) {
        double A = (O >> Shift) & 0xFF, B = (N1 >> Shift) & 0xFF;
        return static_cast<uint32_t>(TeeNearest(A * (1 - E) + B * E)) << Shift;
    };
    for (int Y = 0; Y < H; ++Y) {
        Old.ReadSpan(0, Y, W, OldRow.data());
        New.ReadSpan(OX, OY + Y, W, NewRow.data());
        for (size_t X = 0; X < static_cast<size_t>(W); ++X)
            NewRow[X] =
                Mix(OldRow[X], NewRow[X], 16) | Mix(OldRow[X], NewRow[X], 8) | Mix(OldRow[X], NewRow[X], 0);
        New.WriteSpan(OX, OY + Y, W, NewRow.data());
    }
    New.Touch();
    if (Own) FCanvas->ReferenceCanvas()->Draw(FRect.Left, FRect.Top, Own.get());
}

// ---------------------------------------------------------------------------
// Colour buttons and the colour dialog
// ---------------------------------------------------------------------------

TStrings* TeeCustomEditColors() { return CustomEditColors().get(); }

// Returns the colour passed in when the dialog is cancelled, so a caller can store the result
// without asking how the dialog ended.
TColor EditColor(TComponent* AOwner, TColor AColor) {
    auto* Dialog = NewComponent<TColorDialog>(AOwner);
    try {
        Dialog->SetColor(AColor);
        auto& Custom = CustomEditColors();
        // The first dialog of a run only creates the list and keeps its own custom colours; later
        // ones start with the colours kept from the last confirmed dialog.
        if (!Custom) Custom = std::make_unique<TStringList>();
        else Dialog->SetCustomColors(Custom.get());
        if (Dialog->Execute()) {
            Custom->Assign(Dialog->CustomColors());
            AColor = Dialog->Color();
        }
    } catch (...) {
        // The dialog is freed here and not left to AOwner, which would otherwise collect one for
        // each failed call.
        Dialog->Free();
        throw;
    }
    Dialog->Free();
    return AColor;
}

TTeeButton::TTeeButton(TComponent* AOwner) : TButton(AOwner) { SetBounds(Left(), Top(), 75, 25); }

void TTeeButton::DescribeProperties(TPropertyTable& T) {
    // Height 25 and width 75 are the bounds given by the constructor, and both places have to
    // agree.
    T.Property("Height", &TControl::Height, &TControl::SetHeight).Default(25);
    T.Property("Width", &TControl::Width, &TControl::SetWidth).Default(75);
}

// Keeps the plain pointer and does not own the object, so the link has to be removed with a null
// Instance before that object goes.
void TTeeButton::LinkProperty(TObject* Instance, std::string_view PropName) {
    FLinkedInstance = Instance;
    FLinkedProperty = Instance ? GetPropInfo(Instance, PropName) : nullptr;
}

// PaintWindow calls this for each linked button, so a class whose buttons are linked has to
// replace it.
void TTeeButton::DrawSymbol(TCanvas*) { throw EAbstractError("Abstract Error"); }

void TTeeButton::WMPaint(TMessage& Message) {
    // The custom-paint state makes the paint go through PaintWindow.
    FControlState.Include(csCustomPaint);
    try {
        TButton::WMPaint(Message);
    } catch (...) {
        // The state is removed on both ways out, or later messages would still find the button in
        // the middle of a paint.
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}

void TTeeButton::PaintWindow(HDC DC) {
    // The button is painted first, so that the symbol appears on top of it.
    TButton::PaintWindow(DC);
    // Without a linked object no symbol is drawn, even if a colour handler is set.
    if (!FLinkedInstance) return;
    TCanvas Canvas;
    AdoptDC(Canvas, DC);
    try {
        DrawSymbol(&Canvas);
    } catch (...) {
        // The device context belongs to the running paint. The temporary canvas gives it up on
        // both ways out, before its destructor runs.
        AdoptDC(Canvas, nullptr);
        throw;
    }
    AdoptDC(Canvas, nullptr);
}

void TTeeButton::CMEnabledChanged(TMessage& Message) {
    TButton::CMEnabledChanged(Message);
    // The symbol of a disabled button can look different, so the button is drawn again at once.
    Repaint();
}

// A handler takes precedence over the linked property. With neither the answer is clNone, for
// which DrawSymbol paints nothing.
TColor TButtonColor::GetTeeColor() const {
    if (Assigned(GetColorHandler)) return GetColorHandler();
    if (FLinkedProperty) return static_cast<TColor>(FLinkedProperty->GetOrd(FLinkedInstance));
    return clNone;
}

void TButtonColor::DrawSymbol(TCanvas* ACanvas) {
    TColor Color = GetTeeColor();
    if (Color == clNone) return;
    ACanvas->Brush()->SetColor(Color);
    // A disabled button shows its colour without a border.
    if (!Enabled()) ACanvas->Pen()->SetStyle(psClear);
    // The sample keeps to the lower right corner at any button size: on a button of 75 by 25 it
    // spans 56,6 to 69,18.
    ACanvas->Rectangle(Width() - 19, Height() - 19, Width() - 6, Height() - 7);
}

// A button linked to a property that does not exist opens no dialog: there
// is nothing to edit, and the click still reaches OnClick.
void TButtonColor::Click() {
    if (FLinkedInstance && FLinkedProperty) {
        // A cancelled dialog returns the present colour, so the property is then set to the value
        // it already had.
        TColor Color = EditColor(this, GetTeeColor());
        FLinkedProperty->SetOrd(FLinkedInstance, Color);
        Repaint();
    }
    // Comes last, so that an OnClick handler already finds the new colour in the property.
    TTeeButton::Click();
}
