/*
 * Implements the panel that draws itself through a 3D canvas, its gradient, back image and zoom
 * frame, the shapes placed on it, and free helpers for dates, hit tests, sorting and text fields.
 * A repaint runs from Paint to Draw, which asks the canvas for the bounds, computes InnerRect and
 * calls the virtual InternalDraw. Bitmaps, metafiles and printing reuse the same Draw with
 * buffering switched off for the time being. Setters compare, store and call Invalidate, which
 * also marks the canvas's buffer as out of date; gradients, pens, brushes and pictures reach it
 * through change events.
 */
#include "gradient/TeeProcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gradient/TeeConst.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Properties.h"
#include "platform/classes/Resources.h"
#include "platform/gfx/Clipbrd.h"
#include "platform/gfx/Metafile.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Forms.h"

ZELMOR_IMPLEMENT_ENUM(TTeeZoomDirection, "tzdHorizontal", "tzdVertical", "tzdBoth")
ZELMOR_IMPLEMENT_ENUM(TTeeBackImageMode, "pbmStretch", "pbmTile", "pbmCenter")
ZELMOR_IMPLEMENT_ENUM(TChartObjectShapeStyle, "fosRectangle", "fosRoundRectangle")

ZELMOR_IMPLEMENT_CLASS(TCustomPanelNoCaption, TCustomPanel)
ZELMOR_IMPLEMENT_CLASS(TTeeEvent, TObject)
ZELMOR_IMPLEMENT_CLASS(TTeeMouseEvent, TTeeEvent)
ZELMOR_IMPLEMENT_CLASS(TTeeView3DEvent, TTeeEvent)
ZELMOR_IMPLEMENT_CLASS(TZoomPanning, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TTeeZoomBrush, TChartBrush)
ZELMOR_IMPLEMENT_CLASS(TTeeZoomPen, TChartPen)
ZELMOR_IMPLEMENT_CLASS(TTeeZoom, TZoomPanning)
ZELMOR_IMPLEMENT_CLASS(TCustomTeePanel, TCustomPanelNoCaption)
ZELMOR_IMPLEMENT_CLASS(TCustomTeeGradient, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TChartGradient, TCustomTeeGradient)
ZELMOR_IMPLEMENT_CLASS(TCustomTeePanelExtended, TCustomTeePanel)
ZELMOR_IMPLEMENT_CLASS(TTeeCustomShapeBrushPen, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TTeeCustomShape, TTeeCustomShapeBrushPen)
ZELMOR_IMPLEMENT_CLASS(TTeeShape, TTeeCustomShape)

bool TeeEraseBack = false;
// This flag and the next are read by CanClip; setting one to false lets drawing run past the clip
// area on that kind of output.
bool TeeClipWhenPrinting = true;
bool TeeClipWhenMetafiling = true;
// Lets CheckPenWidth thin dashed and dotted pens on the printer.
bool TeeCheckPenWidth = true;
// While false, a printed panel gets neither its plain background colour nor its bevels; a visible
// gradient is printed all the same.
bool PrintTeePanel = false;

namespace {

// Runs its action when the scope ends, however it ends.
class TOnExit {
public:
    // The action must not throw: it runs in a destructor, where an escaping exception ends the
    // program. Lambdas that capture by reference need their variables declared before this object,
    // so that they outlive it.
    explicit TOnExit(std::function<void()> Action) : FAction(std::move(Action)) {}
    ~TOnExit() { FAction(); }
    // A copy would run the action a second time.
    TOnExit(const TOnExit&) = delete;
    TOnExit& operator=(const TOnExit&) = delete;

private:
    std::function<void()> FAction;
};
}  // namespace

// ---------------------------------------------------------------------------
// Panel without caption, listeners, zoom settings
// ---------------------------------------------------------------------------

TCustomPanelNoCaption::TCustomPanelNoCaption(TComponent* AOwner) : TCustomPanel(AOwner) {
    // Without this style the control's caption no longer follows its name.
    FControlStyle.Exclude(csSetCaption);
}

// The list holds plain pointers and does not own them, so a listener has to be removed before it
// is destroyed. Duplicates are not checked: a listener added twice hears each event twice.
int TTeeEventListeners::Add(ITeeEventListener* Listener) {
    FItems.push_back(Listener);
    return Count() - 1;
}

// Takes out the first entry only and returns the index it had, or -1 when the listener is not in
// the list. The others keep their order.
int TTeeEventListeners::Remove(ITeeEventListener* Listener) {
    auto It = std::find(FItems.begin(), FItems.end(), Listener);
    if (It == FItems.end()) return -1;
    int Index = static_cast<int>(It - FItems.begin());
    FItems.erase(It);
    return Index;
}

bool TTeeEventListeners::Contains(const ITeeEventListener* Listener) const {
    return std::find(FItems.begin(), FItems.end(), Listener) != FItems.end();
}

// Orders the two corners on each axis separately. A drag from (80, 10) to (20, 60) becomes start
// (20, 10) and end (80, 60).
void TZoomPanning::Check() {
    if (StartX > EndX) std::swap(StartX, EndX);
    if (StartY > EndY) std::swap(StartY, EndY);
}

// Starts with an empty rectangle at the point; the end corner is expected to move while IsActive
// is true.
void TZoomPanning::Activate(int X, int Y) {
    StartX = EndX = X;
    StartY = EndY = Y;
    IsActive = true;
}

// These values have to agree with the defaults in DescribeProperties: a property equal to its
// default is not written to the form, so on loading it keeps what the constructor set.
TTeeZoomBrush::TTeeZoomBrush() {
    SetColor(clWhite);
    SetStyle(bsClear);
}

void TTeeZoomBrush::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TBrush::Color, &TBrush::SetColor).OfType(ColorTypeInfo()).Default(clWhite);
    T.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsClear);
}

// White is also the published default, for the same reason as with the brush.
TTeeZoomPen::TTeeZoomPen() { SetColor(clWhite); }

void TTeeZoomPen::DescribeProperties(TPropertyTable& T) {
    T.Property("Color", &TPen::Color, &TPen::SetColor).OfType(ColorTypeInfo()).Default(clWhite);
}

TTeeZoom::TTeeZoom() : FBrush(std::make_unique<TTeeZoomBrush>()), FPen(std::make_unique<TTeeZoomPen>()) {}

// The plain fields have no setters, so lambdas read and write them and changing one causes no
// repaint. Brush and Pen are objects and go through their own accessors.
void TTeeZoom::DescribeProperties(TPropertyTable& T) {
    using Z = TTeeZoom;
    T.PropertyOf<Z>(
         "Allow", [](Z& S) { return S.Allow; }, [](Z& S, bool V) { S.Allow = V; })
        .Default(true);
    T.PropertyOf<Z>(
         "Animated", [](Z& S) { return S.Animated; }, [](Z& S, bool V) { S.Animated = V; })
        .Default(false);
    T.PropertyOf<Z>(
         "AnimatedSteps", [](Z& S) { return S.AnimatedSteps; }, [](Z& S, int V) { S.AnimatedSteps = V; })
        .Default(8);
    T.Property("Brush", &Z::Brush, &Z::SetBrush);
    T.PropertyOf<Z>(
         "Direction", [](Z& S) { return S.Direction; }, [](Z& S, TTeeZoomDirection V) { S.Direction = V; })
        .Default(tzdBoth);
    T.PropertyOf<Z>(
         "KeyShift", [](Z& S) { return S.KeyShift; }, [](Z& S, TShiftState V) { S.KeyShift = V; })
        .Default(TShiftState{});
    T.PropertyOf<Z>(
         "MinimumPixels", [](Z& S) { return S.MinimumPixels; }, [](Z& S, int V) { S.MinimumPixels = V; })
        .Default(16);
    T.PropertyOf<Z>(
         "MouseButton", [](Z& S) { return S.MouseButton; }, [](Z& S, TMouseButton V) { S.MouseButton = V; })
        .Default(mbLeft);
    T.Property("Pen", &Z::Pen, &Z::SetPen);
}

// A source of another class is ignored without an error.
void TTeeZoom::Assign(TPersistent* Source) {
    auto* Z = dynamic_cast<TTeeZoom*>(Source);
    if (!Z) return;
    Allow = Z->Allow;
    Animated = Z->Animated;
    AnimatedSteps = Z->AnimatedSteps;
    // Copies the brush's contents; each zoom keeps its own brush object.
    FBrush->Assign(Z->FBrush.get());
    Direction = Z->Direction;
    KeyShift = Z->KeyShift;
    MouseButton = Z->MouseButton;
    FPen->Assign(Z->FPen.get());
}

// ---------------------------------------------------------------------------
// TCustomTeePanel
// ---------------------------------------------------------------------------

TCustomTeePanel::TCustomTeePanel(TComponent* AOwner) : TCustomPanelNoCaption(AOwner), OwnCanvas(FCanvas) {
    // FCanvas3D does not exist yet at this point. Invalidate and CreateParams test it for null
    // before they use it.
    SetBounds(Left(), Top(), 400, 250);
    FView3DOptions = std::make_unique<TView3DOptions>(this);
    FCanvas3D = std::make_unique<TTeeCanvas3D>();
    // OwnCanvas is a reference to the control's own canvas. The 3D canvas returns to it whenever a
    // drawing for another target fails.
    FCanvas3D->SetCanvas(OwnCanvas);
    // CMMouseLeave puts this cursor back; Loaded reads it again, since the form may have set
    // another one.
    SavedCursor = Cursor();
    FPanning = std::make_unique<TZoomPanning>();
    // The flag is shared by all panels and can only be turned off here, never on: one panel
    // created in design mode clears it for the whole program.
    if (TeeEraseBack) TeeEraseBack = !ComponentState().Contains(csDesigning);
}

TCustomTeePanel::~TCustomTeePanel() {
    // The canvas goes first because Draw hands it a plain pointer to the view options, which must
    // not outlive their object while the canvas can still use it.
    FCanvas3D.reset();
    FView3DOptions.reset();
    FPanning.reset();
}

// The canvas holds the setting, so a replacement canvas has to take it over through its Assign.
void TCustomTeePanel::SetBufferedDisplay(bool Value) { FCanvas3D->SetUseBuffer(Value); }

// Index runs 0 left, 1 top, 2 right, 3 bottom, and any other index is ignored. Value is a
// percentage of the panel's width or height, not pixels; Draw converts it.
void TCustomTeePanel::SetMargin(int Index, int Value) {
    if (Index < 0 || Index > 3) return;
    SetIntegerProperty(FMargins[Index], Value);
}

void TCustomTeePanel::SetMonochrome(bool Value) { FCanvas3D->SetMonochrome(Value); }

// The listeners get the event even when the value stays the same; only the repaint depends on a
// change.
void TCustomTeePanel::SetView3D(bool Value) {
    SetBooleanProperty(FView3D, Value);
    TTeeView3DEvent Event;
    BroadcastTeeEvent(&Event);
}

// Accepts 1 to 100. Outside that range it throws before anything is stored, so the old percentage
// stays.
void TCustomTeePanel::Set3DPercent(int Value) {
    constexpr int Lowest = 1, Highest = 100;
    if (Value < Lowest || Value > Highest) throw Exception(Format(TeeMsg_3DPercent, {Lowest, Highest}));
    SetIntegerProperty(FPercent3D, Value);
}

// Takes ownership of ACanvas, which must therefore come from new and must not be freed by the
// caller. Null leaves the present canvas in place.
void TCustomTeePanel::SetInternalCanvas(TCanvas3D* ACanvas) {
    if (!ACanvas) return;
    std::unique_ptr<TCanvas3D> New(ACanvas);
    New->SetCanvas(OwnCanvas);
    if (FCanvas3D) {
        // While this is false, Invalidate returns at once, so copying the settings cannot mark the
        // panel for repainting halfway through the swap. The Repaint at the end covers the whole
        // change.
        RepaintEnabled = false;
        New->Assign(FCanvas3D.get());
        RepaintEnabled = true;
    }
    FCanvas3D = std::move(New);
    Repaint();
}

// The shared pattern of the property setters: an equal value returns early, which spares a full
// redraw of the buffer. Variable has to be a field of this panel or of something drawn on it,
// since this panel is the one invalidated.
void TCustomTeePanel::SetIntegerProperty(int& Variable, int Value) {
    if (Variable == Value) return;
    Variable = Value;
    Invalidate();
}

void TCustomTeePanel::SetBooleanProperty(bool& Variable, bool Value) {
    if (Variable == Value) return;
    Variable = Value;
    Invalidate();
}

void TCustomTeePanel::SetColorProperty(TColor& Variable, TColor Value) {
    if (Variable == Value) return;
    Variable = Value;
    Invalidate();
}

void TCustomTeePanel::SetDoubleProperty(double& Variable, double Value) {
    if (Variable == Value) return;
    Variable = Value;
    Invalidate();
}

void TCustomTeePanel::SetStringProperty(AnsiString& Variable, const AnsiString& Value) {
    if (Variable == Value) return;
    Variable = Value;
    Invalidate();
}

TColor TCustomTeePanel::GetBackColor() const { return Color(); }

// Draw calls this for the actual picture, so a class whose panels are shown must override it; this
// body only throws.
void TCustomTeePanel::InternalDraw(const TRect&) { throw EAbstractError("Abstract Error"); }

void TCustomTeePanel::CanvasChanged(TObject*) { Invalidate(); }

TRect TCustomTeePanel::GetRectangle() const { return ClientRect(); }

// The canvas has to be told as well as the window: otherwise the next Paint would find its buffer
// still valid and copy the old picture.
void TCustomTeePanel::Invalidate() {
    if (!RepaintEnabled) return;
    if (FCanvas3D) FCanvas3D->Invalidate();
    TCustomPanelNoCaption::Invalidate();
}

// Nothing is painted on screen while the panel prints, because the canvas is then busy with the
// printer. Otherwise a buffer that is still valid is copied by ReDrawBitmap and the full Draw is
// skipped.
void TCustomTeePanel::Paint() {
    if (FIsPrinting) return;
    if (FCanvas3D->ReDrawBitmap()) return;
    Draw(OwnCanvas, GetRectangle());
}

// Draws the whole panel onto UserCanvas. InitWindow chooses the surface and returns the bounds in
// that surface's coordinates, so the later steps use FPanelBounds and not UserRect; ShowImage ends
// what InitWindow began.
void TCustomTeePanel::Draw(TCanvas* UserCanvas, const TRect& UserRect) {
    FPanelBounds = FCanvas3D->InitWindow(UserCanvas, FView3DOptions.get(), Color(), FView3D, UserRect);
    try {
        int W = FPanelBounds.Width(), H = FPanelBounds.Height(), B = BorderWidth();
        // Margins are percentages inside the border. A 400 by 250 panel at the origin, without
        // border and with margins 3, 4, 3, 4, gets left 12, top 10, right 388 and bottom 240.
        InnerRect = TRect(FPanelBounds.Left + B + MulDiv(FMargins[0], W, 100),
                          FPanelBounds.Top + B + MulDiv(FMargins[1], H, 100),
                          FPanelBounds.Right - B - MulDiv(FMargins[2], W, 100),
                          FPanelBounds.Bottom - B - MulDiv(FMargins[3], H, 100));
        ReCalcWidthHeight();
        InternalDraw(FPanelBounds);
    } catch (...) {
        // The canvas may be drawing on a bitmap or printer the caller is
        // about to drop: it must not keep it.
        FCanvas3D->SetCanvas(OwnCanvas);
        // The caller still learns of the failure; only the canvas has been put back.
        throw;
    }
    FCanvas3D->ShowImage(UserCanvas, OwnCanvas, UserRect);
}

// Makes InnerRect usable before its size and centre are derived. It runs in Draw and can be called
// again by InternalDraw whenever InnerRect has been changed.
void TCustomTeePanel::ReCalcWidthHeight() {
    InnerRect.Left = std::max(InnerRect.Left, FPanelBounds.Left);
    InnerRect.Top = std::max(InnerRect.Top, FPanelBounds.Top);
    // Margins that cross each other leave a strip one pixel wide, while margins that just meet
    // give the control's full width. With left 50, a right of 40 becomes 51, and a right of 50
    // becomes 50 plus Width. The height follows the same rule.
    if (InnerRect.Right < InnerRect.Left) InnerRect.Right = InnerRect.Left + 1;
    else if (InnerRect.Right == InnerRect.Left) InnerRect.Right = InnerRect.Left + Width();
    if (InnerRect.Bottom < InnerRect.Top) InnerRect.Bottom = InnerRect.Top + 1;
    else if (InnerRect.Bottom == InnerRect.Top) InnerRect.Bottom = InnerRect.Top + Height();
    InnerWidth = InnerRect.Width();
    InnerHeight = InnerRect.Height();
    // Integer division drops a half, so 12 and 389 give 200.
    InnerXCenter = (InnerRect.Left + InnerRect.Right) / 2;
    InnerYCenter = (InnerRect.Top + InnerRect.Bottom) / 2;
}

// The panel's frames are the platform's 3D frames on the 3D canvas's
// surface, the same routine the canvas's own Frame3D draws with.
void TCustomTeePanel::DrawPanelBevels(const TRect& Rect) {
    // Printed panels have frames only when the program asks for them.
    if (FIsPrinting && !PrintTeePanel) return;
    TCanvas3D* C = FCanvas3D.get();
    // The frames need a solid, thin pen in copy mode; an earlier step may have left a dashed or
    // not-xor pen on the shared canvas.
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetMode(pmCopy);
    C->Brush()->SetStyle(bsClear);
    // A copy, because Frame3D moves its rectangle inwards by the width it has drawn. That is how
    // the outer bevel, the border and the inner bevel nest in one another.
    TRect R = Rect;
    auto Bevel = [&](TPanelBevel Kind) {
        if (Kind == bvNone) return;
        ::Frame3D(C->ReferenceCanvas(), R, Kind == bvLowered ? clBtnShadow : clBtnHighlight,
                  Kind == bvRaised ? clBtnShadow : clBtnHighlight, BevelWidth());
    };
    // The order runs from the outside in and must stay so, since each frame starts where the one
    // before it ended.
    Bevel(BevelOuter());
    ::Frame3D(C->ReferenceCanvas(), R, Color(), Color(), BorderWidth());
    Bevel(BevelInner());
}

void TCustomTeePanel::WMEraseBkgnd(TMessage& Message) {
    // The buffer covers every pixel: erasing first would only flash.
    if (TeeEraseBack) TCustomPanelNoCaption::WMEraseBkgnd(Message);
    // A result of 1 tells Windows that the background is dealt with, so it does not erase it
    // itself.
    Message.Result = 1;
}

void TCustomTeePanel::WMGetDlgCode(TMessage& Message) {
    TCustomPanelNoCaption::WMGetDlgCode(Message);
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus. The bit is
    // added to the base class's answer and keeps its other wishes.
    Message.Result |= DLGC_WANTARROWS;
}

// The panel base repaints whole when it is moved or resized: a buffer of
// the old size must not be copied again.
void TCustomTeePanel::WMWindowPosChanged(TMessage& Message) {
    // Comes before the base class handles the message, so a repaint it causes already finds the
    // buffer marked as out of date.
    if (FullRepaint()) Invalidate();
    TCustomPanelNoCaption::WMWindowPosChanged(Message);
}

// Leaving the panel ends a panning drag and restores the cursor that was there before a drawn item
// changed it.
void TCustomTeePanel::CMMouseLeave(TMessage& Message) {
    SetCursor(SavedCursor);
    FPanning->IsActive = false;
    TCustomPanelNoCaption::CMMouseLeave(Message);
}

void TCustomTeePanel::CMSysColorChange(TMessage& Message) {
    TCustomPanelNoCaption::CMSysColorChange(Message);
    // The buffer holds pixels in the old system colours, so it has to be drawn anew.
    Invalidate();
}

void TCustomTeePanel::CreateParams(TCreateParams& Params) {
    TCustomPanelNoCaption::CreateParams(Params);
    // The canvas lets go of the view options while the window is created; the next Draw hands them
    // over again through InitWindow.
    if (FCanvas3D) FCanvas3D->SetView3DOptions(nullptr);
}

void TCustomTeePanel::Loaded() {
    TCustomPanelNoCaption::Loaded();
    // The form's stream may have set Cursor after the constructor saved it.
    SavedCursor = Cursor();
}

void TCustomTeePanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Cleared before each mouse event, so a listener that stopped an earlier one does not silence
    // this one. The control's own handler runs first and the listeners follow.
    StopMouseBroadcast = false;
    TCustomPanelNoCaption::MouseDown(Button, Shift, X, Y);
    BroadcastMouseEvent(meDown, Button, Shift, X, Y);
}

void TCustomTeePanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    StopMouseBroadcast = false;
    TCustomPanelNoCaption::MouseUp(Button, Shift, X, Y);
    BroadcastMouseEvent(meUp, Button, Shift, X, Y);
}

void TCustomTeePanel::MouseMove(TShiftState Shift, int X, int Y) {
    StopMouseBroadcast = false;
    TCustomPanelNoCaption::MouseMove(Shift, X, Y);
    // A designed form gets no move events for its listeners, while presses and releases still
    // reach them. A move has no button, so mbLeft only fills the field.
    if (!ComponentState().Contains(csDesigning)) BroadcastMouseEvent(meMove, mbLeft, Shift, X, Y);
}

// The event lives on the stack and ends with this call; listeners must not keep its address.
void TCustomTeePanel::BroadcastMouseEvent(TTeeMouseEventKind Kind, TMouseButton Button, TShiftState Shift,
                                          int X, int Y) {
    TTeeMouseEvent Event;
    Event.Kind = Kind;
    Event.MouseButton = Button;
    Event.ShiftState = Shift;
    Event.PosX = X;
    Event.PosY = Y;
    BroadcastTeeEvent(&Event);
}

// A listener may remove itself or others while it hears the event: the
// broadcast goes over the listeners there were when it began, and skips
// those no longer registered when their turn comes.
TTeeEvent* TCustomTeePanel::BroadcastTeeEvent(TTeeEvent* Event) {
    // A panel being destroyed calls no listeners, since its parts may already be gone. The event
    // goes back unchanged, without SourcePanel.
    if (ComponentState().Contains(csDestroying)) return Event;
    Event->SourcePanel = this;
    const std::vector<ITeeEventListener*> Current = FListeners.Items();
    for (ITeeEventListener* Listener : Current) {
        if (!FListeners.Contains(Listener)) continue;
        Listener->HandlePanelEvent(Event);
        // Tested after each listener: the one that sets the flag is the last to hear the event.
        if (StopMouseBroadcast) break;
    }
    return Event;
}

// Turns the mouse position on the screen into the panel's client coordinates.
TPoint TCustomTeePanel::GetCursorPos() const {
    TPoint P;
    ::GetCursorPos(P);
    return ScreenToClient(P);
}

// Says whether drawing may be clipped on the present target. A canvas with full rotation is never
// clipped. During printing both the printing and the metafile state can be on, because
// PrintPartialCanvas draws through DrawToMetaCanvas, and then either of the two flags is enough.
bool TCustomTeePanel::CanClip() const {
    if (FCanvas3D->GetSupportsFullRotation()) return false;
    bool Metafiling = FCanvas3D->Metafiling();
    return (!FIsPrinting && !Metafiling) || (FIsPrinting && TeeClipWhenPrinting) ||
           (Metafiling && TeeClipWhenMetafiling);
}

bool TCustomTeePanel::IsScreenHighColor() const {
    if (FCanvas3D->GetSupportsFullRotation()) return true;
    const TCanvas* Device = FCanvas3D->ReferenceCanvas();
    // Bits per pixel times colour planes gives the colour depth: 8 bits on one plane is 8 and
    // counts as low, 16 bits on one plane is 16 and counts as high.
    return GetDeviceCaps(Device, BITSPIXEL) * GetDeviceCaps(Device, PLANES) >= 15;
}

// The printer's thinnest line is width 0; here widths below 1 draw as 1.
void TCustomTeePanel::CheckPenWidth(TPen* APen) const {
    // Changes the caller's pen itself. Solid pens and pens wider than 1 stay as they are.
    if (FIsPrinting && TeeCheckPenWidth && APen->Style() != psSolid && APen->Width() == 1) APen->SetWidth(0);
}

void TCustomTeePanel::SetBrushCanvas(TColor AColor, TChartBrush* ABrush, TColor BackColor) {
    // A pattern in the colour of its own background would not be seen, so it becomes black, or
    // white when the background is black. A solid brush keeps its colour.
    if (ABrush->Style() != bsSolid && AColor == BackColor) AColor = BackColor == clBlack ? clWhite : clBlack;
    FCanvas3D->AssignBrushColor(ABrush, AColor, BackColor);
}

void TCustomTeePanel::Assign(TPersistent* Source) {
    auto* P = dynamic_cast<TCustomTeePanel*>(Source);
    // Only another panel of this family is copied here; for other sources the base class decides.
    // For a panel the base Assign is not called, so just the settings below are taken over, and
    // the listeners are not.
    if (!P) {
        TCustomPanelNoCaption::Assign(Source);
        return;
    }
    SetBufferedDisplay(P->BufferedDisplay());
    FPrintMargins = P->FPrintMargins;
    FPrintProportional = P->FPrintProportional;
    FPrintResolution = P->FPrintResolution;
    std::copy(std::begin(P->FMargins), std::end(P->FMargins), std::begin(FMargins));
    SetMonochrome(P->Monochrome());
    FView3D = P->FView3D;
    FView3DOptions->Assign(P->FView3DOptions.get());
    FPercent3D = P->FPercent3D;
    SetColor(P->Color());
}

void TCustomTeePanel::AssignTo(TPersistent* Dest) {
    if (auto* Picture = dynamic_cast<TPicture*>(Dest)) {
        // Draws at the panel's present client size, over its own colour. The temporary bitmap is
        // freed when this block ends.
        std::unique_ptr<TBitmap> Bitmap(TeeCreateBitmap(Color(), GetRectangle(), pfDevice));
        Picture->Assign(Bitmap.get());
        return;
    }
    TCustomPanelNoCaption::AssignTo(Dest);
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

// Drawing for output goes straight onto the target, never through the buffer.
void TCustomTeePanel::DrawToMetaCanvas(TCanvas* ACanvas, const TRect& Rect) {
    // Remembered because the output turns buffering off. The guard below brings both settings back
    // on every way out, also when Draw throws, so the screen keeps its buffer.
    bool Buffered = BufferedDisplay();
    FCanvas3D->SetMetafiling(true);
    TOnExit Restore([&] {
        SetBufferedDisplay(Buffered);
        FCanvas3D->SetMetafiling(false);
    });
    SetBufferedDisplay(false);
    Draw(ACanvas, Rect);
}

// Returns a new bitmap that the caller must free. Until the end a smart pointer holds it, so a
// drawing that throws does not leak it.
TBitmap* TCustomTeePanel::TeeCreateBitmap(TColor ABackColor, const TRect& Rect, TPixelFormat APixelFormat) {
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetPixelFormat(APixelFormat);
    Bitmap->SetSize(Rect.Width(), Rect.Height());
    // White is taken as needing no fill; other colours are painted first, under whatever the panel
    // draws.
    if (ABackColor != clWhite) {
        Bitmap->Canvas()->Brush()->SetColor(ABackColor);
        Bitmap->Canvas()->FillRect(Rect);
    }
    bool Buffered = BufferedDisplay();
    TOnExit Restore([&] { SetBufferedDisplay(Buffered); });
    // The bitmap is itself the target, so going through the off-screen buffer would only add a
    // second copy.
    SetBufferedDisplay(false);
    Draw(Bitmap->Canvas(), Rect);
    return Bitmap.release();
}

// The caller owns the result. Width and height are one less than the rectangle's but at least 1: a
// width of 400 gives 399, and an empty rectangle gives 1.
TMetafile* TCustomTeePanel::TeeCreateMetafile(bool Enhanced, const TRect& Rect) {
    auto Metafile = std::make_unique<TMetafile>();
    Metafile->SetWidth(std::max(1, Rect.Width() - 1));
    Metafile->SetHeight(std::max(1, Rect.Height() - 1));
    Metafile->SetEnhanced(Enhanced);
    {
        // Freeing the canvas completes the metafile, also when the drawing fails.
        TMetafileCanvas Canvas(Metafile.get(), nullptr);
        DrawToMetaCanvas(&Canvas, Rect);
    }
    // Comes after the inner block on purpose: the metafile has its contents only once its canvas
    // is gone.
    return Metafile.release();
}

void TCustomTeePanel::SaveToMetafile(std::string_view FileName) {
    SaveToMetafileRect(false, FileName, GetRectangle());
}

void TCustomTeePanel::SaveToMetafileEnh(std::string_view FileName) {
    SaveToMetafileRect(true, FileName, GetRectangle());
}

void TCustomTeePanel::SaveToMetafileRect(bool Enhanced, std::string_view FileName, const TRect& Rect) {
    // TeeCreateMetafile hands over ownership; the smart pointer frees the metafile also when
    // saving fails.
    std::unique_ptr<TMetafile> Metafile(TeeCreateMetafile(Enhanced, Rect));
    Metafile->SaveToFile(FileName);
}

void TCustomTeePanel::SaveToBitmapFile(std::string_view FileName) {
    SaveToBitmapFile(FileName, GetRectangle());
}

void TCustomTeePanel::SaveToBitmapFile(std::string_view FileName, const TRect& Rect) {
    // Files and the clipboard start from white, where AssignTo starts from the panel's colour. The
    // difference shows wherever the panel leaves the background unpainted.
    std::unique_ptr<TBitmap> Bitmap(TeeCreateBitmap(clWhite, Rect, pfDevice));
    Bitmap->SaveToFile(FileName);
}

void TCustomTeePanel::CopyToClipboardBitmap() { CopyToClipboardBitmap(GetRectangle()); }

void TCustomTeePanel::CopyToClipboardBitmap(const TRect& Rect) {
    std::unique_ptr<TBitmap> Bitmap(TeeCreateBitmap(clWhite, Rect, pfDevice));
    Clipboard()->Assign(Bitmap.get());
}

void TCustomTeePanel::CopyToClipboardMetafile(bool Enhanced) {
    CopyToClipboardMetafile(Enhanced, GetRectangle());
}

void TCustomTeePanel::CopyToClipboardMetafile(bool Enhanced, const TRect& Rect) {
    std::unique_ptr<TMetafile> Metafile(TeeCreateMetafile(Enhanced, Rect));
    // The metafile made here is released at the end of the call.
    Clipboard()->Assign(Metafile.get());
}

// The target rectangle is worked out before PrintRect opens the document.
void TCustomTeePanel::Print() { PrintRect(ChartPrintRect()); }
void TCustomTeePanel::PrintPortrait() { PrintOrientation(poPortrait); }
void TCustomTeePanel::PrintLandscape() { PrintOrientation(poLandscape); }

// The orientation is set before Print because ChartPrintRect reads the page size, which depends on
// it. The guard puts the old one back even when printing fails.
void TCustomTeePanel::PrintOrientation(TPrinterOrientation AOrientation) {
    TPrinterOrientation Old = Printer()->Orientation();
    Printer()->SetOrientation(AOrientation);
    TOnExit Restore([Old] { Printer()->SetOrientation(Old); });
    Print();
}

// Prints one whole document. The title is set before BeginDoc, which opens the job under it. To
// put several panels on one page, the caller opens the document itself and uses PrintPartial.
void TCustomTeePanel::PrintRect(const TRect& Rect) {
    TPrinter* P = Printer();
    P->SetTitle(Name());
    P->BeginDoc();
    try {
        PrintPartial(Rect);
        P->EndDoc();
    } catch (...) {
        // A failed job is aborted and not sent out half drawn. If the printer still reports a job
        // after that, EndDoc closes it, and then the error goes on to the caller.
        if (P->Printing()) P->Abort();
        if (P->Printing()) P->EndDoc();
        throw;
    }
}

void TCustomTeePanel::PrintPartial(const TRect& Rect) { PrintPartialCanvas(Printer()->Canvas(), Rect); }

// Converts R from target pixels into panel units and gives the two sizes that set the scale
// between them. For a 400 wide panel at resolution 0 and a target from 600 to 4600, WinWidth is
// 400 and ViewWidth 4000, so R runs from 60 to 460; the device multiplies by 10 and lands on 600
// to 4600 again.
void TCustomTeePanel::CalcMetaBounds(TRect& R, const TRect& AChartRect, int& WinWidth, int& WinHeight,
                                     int& ViewWidth, int& ViewHeight) const {
    RectSize(R, ViewWidth, ViewHeight);
    int PanelWidth, PanelHeight;
    RectSize(AChartRect, PanelWidth, PanelHeight);
    // A negative resolution gives more units than the panel has pixels: 400 at -50 percent becomes
    // 600, so lines and texts of fixed size come out smaller.
    WinWidth = PanelWidth - MulDiv(PanelWidth, FPrintResolution, 100);
    WinHeight = PanelHeight - MulDiv(PanelHeight, FPrintResolution, 100);
    // An empty target would divide by zero below. R stays as it was and the caller has to test the
    // sizes.
    if (ViewWidth <= 0 || ViewHeight <= 0) return;
    R.Left = MulDiv(R.Left, WinWidth, ViewWidth);
    R.Right = MulDiv(R.Right, WinWidth, ViewWidth);
    R.Top = MulDiv(R.Top, WinHeight, ViewHeight);
    R.Bottom = MulDiv(R.Bottom, WinHeight, ViewHeight);
}

// The panel draws in its own pixels, fewer by PrintResolution percent, and
// the device scales them into the target. At 100 percent or more the panel
// would have no size left, and an empty target has no room: nothing is
// printed then.
void TCustomTeePanel::PrintPartialCanvas(TCanvas* PrintCanvas, const TRect& PrinterRect) {
    TRect R = NormalizedRect(PrinterRect);
    int WinWidth, WinHeight, ViewWidth, ViewHeight;
    CalcMetaBounds(R, GetRectangle(), WinWidth, WinHeight, ViewWidth, ViewHeight);
    if (WinWidth <= 0 || WinHeight <= 0 || ViewWidth <= 0 || ViewHeight <= 0) return;
    // The mapping mode comes first, because Windows ignores window and viewport extents in the
    // modes with a fixed scale. Each setter returns the old value, kept for the guard.
    int OldMode = PrintCanvas->SetMapMode(MM_ANISOTROPIC);
    TPoint OldWindowOrg = PrintCanvas->SetWindowOrg(TPoint(0, 0));
    TSize OldWindowExt = PrintCanvas->SetWindowExt(TSize{WinWidth, WinHeight});
    TSize OldViewportExt = PrintCanvas->SetViewportExt(TSize{ViewWidth, ViewHeight});
    TPoint OldViewportOrg = PrintCanvas->SetViewportOrg(TPoint(0, 0));
    bool Clipped = false;
    // Set before CanClip and the drawing, as both read it. The guard clears it again, or Paint
    // would stay switched off.
    FIsPrinting = true;
    TOnExit Restore([&] {
        // The lambda sees Clipped by reference and so knows whether clipping was really set up.
        // The clip goes first, while the mapping it was made under still holds.
        if (Clipped) UnClipCanvas(PrintCanvas);
        FIsPrinting = false;
        PrintCanvas->SetWindowExt(OldWindowExt);
        PrintCanvas->SetViewportExt(OldViewportExt);
        PrintCanvas->SetWindowOrg(OldWindowOrg);
        PrintCanvas->SetViewportOrg(OldViewportOrg);
        // The mode is restored last, since the extents can only be set while the scalable mode is
        // active.
        PrintCanvas->SetMapMode(OldMode);
    });
    if (CanClip()) {
        ClipCanvas(PrintCanvas, R);
        Clipped = true;
    }
    DrawToMetaCanvas(PrintCanvas, R);
}

// Gives margins in percent of the page so that the print roughly follows the panel's shape: the
// longer side gets 15 at both ends and the other side shares what is left over.
TRect TCustomTeePanel::CalcProportionalMargins() const {
    TRect Client = GetRectangle();
    int W = Client.Width(), H = Client.Height();
    TPrinter* P = Printer();
    double PW = P->PageWidth(), PH = P->PageHeight();
    double Aspect = static_cast<double>(GetDeviceCaps(P->Canvas(), LOGPIXELSX)) /
                    std::max(1, GetDeviceCaps(P->Canvas(), LOGPIXELSY));
    // A panel without size keeps the usual margins.
    if (W <= 0 || H <= 0 || PW <= 0 || PH <= 0) return TRect(15, 15, 15, 15);
    if (H < W) {
        // A 400 by 200 panel on a page of 5000 by 6000 with equal resolution both ways: 0.6 * 5000
        // * 0.5 is 1500, leaving 4500 of 6000 or 75 percent. Half of that in integers is 37, so
        // the result is 15, 37, 15, 37.
        int M = TeeNearest((PH - 0.6 * PW * (static_cast<double>(H) / W) * Aspect) * 100 / PH) / 2;
        return TRect(15, M, 15, M);
    }
    // A square panel also comes here and gets its computed margins at the left and right.
    int M = TeeNearest((PW - 0.6 * PH * (static_cast<double>(W) / H) * Aspect) * 100 / PW) / 2;
    return TRect(M, 15, M, 15);
}

TRect TCustomTeePanel::ChartPrintRect() {
    // Overwrites the stored margins, so margins set by hand count only while PrintProportional is
    // off.
    if (FPrintProportional) FPrintMargins = CalcProportionalMargins();
    long double PW = Printer()->PageWidth(), PH = Printer()->PageHeight();
    // On a page of 5000 by 6000 with margins 15, 37, 15, 37 this gives left 750, top 2220, right
    // 4250 and bottom 3780.
    return TRect(TeeNearest(PW * FPrintMargins.Left / 100), TeeNearest(PH * FPrintMargins.Top / 100),
                 static_cast<int>(PW) - TeeNearest(PW * FPrintMargins.Right / 100),
                 static_cast<int>(PH) - TeeNearest(PH * FPrintMargins.Bottom / 100));
}

// ---------------------------------------------------------------------------
// The gradient
// ---------------------------------------------------------------------------

TCustomTeeGradient::TCustomTeeGradient(TNotifyEvent ChangedEvent) : FChangedEvent(std::move(ChangedEvent)) {}

// The owner's handler does the repainting; a gradient made without one changes silently.
void TCustomTeeGradient::Changed() {
    if (Assigned(FChangedEvent)) FChangedEvent(this);
}

void TCustomTeeGradient::SetColorProperty(TColor& Variable, TColor Value) {
    if (Variable == Value) return;
    Variable = Value;
    Changed();
}

void TCustomTeeGradient::SetDirection(TGradientDirection Value) {
    if (FDirection == Value) return;
    FDirection = Value;
    Changed();
}

void TCustomTeeGradient::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}

void TCustomTeeGradient::Assign(TPersistent* Source) {
    if (auto* G = dynamic_cast<TCustomTeeGradient*>(Source)) {
        // The fields are copied directly, without raising the change event. The event handler
        // itself is not copied, since it belongs to each gradient's owner.
        FDirection = G->FDirection;
        FEndColor = G->FEndColor;
        FMidColor = G->FMidColor;
        FStartColor = G->FStartColor;
        FVisible = G->FVisible;
        return;
    }
    TPersistent::Assign(Source);
}

// Fills Rect, with rounded corners when RoundRectSize is above zero; that clip must be taken off
// again at the end. The middle colour counts only for the four straight directions, which come
// first in the enum, so the comparison with gdRightLeft depends on that order.
void TCustomTeeGradient::Draw(TTeeCanvas* Canvas, const TRect& Rect, int RoundRectSize) {
    if (RoundRectSize > 0) ClipRoundRectangle(Canvas->ReferenceCanvas(), Rect, RoundRectSize);
    if (FMidColor == clNone || FDirection > gdRightLeft) {
        Canvas->GradientFill(Rect, FStartColor, FEndColor, FDirection);
    } else {
        // Each half keeps the sides of the two-colour gradient: the start
        // colour where it would be alone, the middle colour in the middle.
        bool Vertical = FDirection == gdTopBottom || FDirection == gdBottomTop;
        bool StartFirst = FDirection == gdBottomTop || FDirection == gdRightLeft;
        TRect First = Rect, Second = Rect;
        // The halves share one edge, so no line is left open between them. With a top of 0 and a
        // bottom of 101, the first half ends and the second begins at 50.
        if (Vertical) First.Bottom = Second.Top = (Rect.Top + Rect.Bottom) / 2;
        else First.Right = Second.Left = (Rect.Left + Rect.Right) / 2;
        if (StartFirst) {
            Canvas->GradientFill(First, FStartColor, FMidColor, FDirection);
            Canvas->GradientFill(Second, FMidColor, FEndColor, FDirection);
        } else {
            // For gdTopBottom the upper half runs between the middle and the end colour, the lower
            // one between the start and the middle colour.
            Canvas->GradientFill(First, FMidColor, FEndColor, FDirection);
            Canvas->GradientFill(Second, FStartColor, FMidColor, FDirection);
        }
    }
    if (RoundRectSize > 0) Canvas->UnClipRectangle();
}

void TChartGradient::DescribeProperties(TPropertyTable& T) {
    using G = TCustomTeeGradient;
    T.Property("Direction", &G::Direction, &G::SetDirection).Default(gdTopBottom);
    T.Property("EndColor", &G::EndColor, &G::SetEndColor).OfType(ColorTypeInfo()).Default(clYellow);
    T.Property("MidColor", &G::MidColor, &G::SetMidColor).OfType(ColorTypeInfo()).Default(clNone);
    T.Property("StartColor", &G::StartColor, &G::SetStartColor).OfType(ColorTypeInfo()).Default(clWhite);
    T.Property("Visible", &G::Visible, &G::SetVisible).Default(false);
}

// ---------------------------------------------------------------------------
// TCustomTeePanelExtended
// ---------------------------------------------------------------------------

TCustomTeePanelExtended::TCustomTeePanelExtended(TComponent* AOwner) : TCustomTeePanel(AOwner) {
    // Gradient and picture report their changes here, and CanvasChanged invalidates the panel. The
    // lambda keeps the panel's address, which is valid because the panel owns both objects.
    TNotifyEvent Changed = [this](TObject* Sender) { CanvasChanged(Sender); };
    FGradient = std::make_unique<TChartGradient>(Changed);
    FBackImage = std::make_unique<TPicture>();
    FBackImage->OnChange = Changed;
    FZoom = std::make_unique<TTeeZoom>();
}

TCustomTeePanelExtended::~TCustomTeePanelExtended() = default;

void TCustomTeePanelExtended::SetBackImageMode(TTeeBackImageMode Value) {
    if (FBackImageMode == Value) return;
    FBackImageMode = Value;
    Invalidate();
}

void TCustomTeePanelExtended::UndoZoom() {
    // The handler runs before IsZoomed is cleared, so it can still see that the panel was zoomed.
    if (Assigned(UndoZoomNotify)) UndoZoomNotify(this);
    Invalidate();
    IsZoomed = false;
}

// A visible gradient replaces the plain colour and is drawn on the printer too. Without one, the
// colour is left out for clNone and for printing without PrintTeePanel, and whatever is on the
// target shows through.
void TCustomTeePanelExtended::FillPanelRect(const TRect& Rect) {
    if (FGradient->Visible()) {
        FGradient->Draw(Canvas3D(), Rect, 0);
        return;
    }
    if (IsPrinting() && !PrintTeePanel) return;
    if (Color() == clNone) return;
    // A brush with a bitmap paints that pattern and not its colour, so the bitmap has to go first.
    Canvas3D()->Brush()->SetBitmap(nullptr);
    Canvas3D()->Brush()->SetColor(Color());
    Canvas3D()->Brush()->SetStyle(bsSolid);
    Canvas3D()->EraseBackground(Rect);
}

// Works from back to front: fill, picture, bevels. An image marked as inside is left out here, and
// a canvas with full rotation gets no bevels.
void TCustomTeePanelExtended::PanelPaint(const TRect& Rect) {
    FillPanelRect(Rect);
    if (FBackImage->Graphic() && !FBackImageInside) DrawBitmap(Rect, 0);
    if (!Canvas3D()->GetSupportsFullRotation()) DrawPanelBevels(Rect);
}

void TCustomTeePanelExtended::DrawBitmap(const TRect& Rect, int Z) {
    // A flat picture can be placed at a depth only when the view is orthogonal or not in 3D; in
    // other views it is skipped unless it lies at depth 0.
    if (Z != 0 && View3D() && !View3DOptions()->Orthogonal()) return;
    const TGraphic* Graphic = FBackImage->Graphic();
    if (!Graphic) return;
    TCanvas3D* C = Canvas3D();
    TRect R = Rect;
    if (FBackImageMode == pbmStretch) {
        if (Z > 0) {
            R = C->CalcRect3D(R, Z);
            // Without the 3D view the picture starts one pixel lower and leaves the top row free.
            if (!View3D()) ++R.Top;
        }
        C->StretchDraw(R, Graphic);
        return;
    }
    bool Clipped = CanClip();
    // Tiles and centred pictures can reach past the rectangle, so they are clipped. This happens
    // before R is shifted to its depth; the cube clip covers the range from 0 to Depth3D.
    if (Clipped) {
        if (Z == 0) C->ClipRectangle(R);
        else C->ClipCube(R, 0, Depth3D);
    }
    if (Z > 0) R = C->CalcRect3D(R, Z);
    int W = R.Width(), H = R.Height(), PW = Graphic->Width(), PH = Graphic->Height();
    if (FBackImageMode == pbmTile) {
        // A picture without size would keep the loops from ever moving on. With a width of 250 and
        // tiles of 100, columns start at 0, 100 and 200, and the clip cuts the last one.
        if (PW > 0 && PH > 0)
            for (int Y = 0; Y < H; Y += PH)
                for (int X = 0; X < W; X += PW) C->Draw(R.Left + X, R.Top + Y, Graphic);
    } else {
        // The picture may not cover the rectangle, so the background is laid down first.
        FillPanelRect(R);
        // A picture larger than the area gets a negative offset and shows its middle: (100 - 300)
        // / 2 moves it 100 to the left.
        C->Draw(R.Left + (W - PW) / 2, R.Top + (H - PH) / 2, Graphic);
    }
    if (Clipped) C->UnClipRectangle();
}

void TCustomTeePanelExtended::DrawZoomRectangle() {
    // A system colour is only an index with a flag bit; the arithmetic below needs its real RGB
    // value.
    TColor Back = static_cast<TColor>(ColorToRGB(GetBackColor()));
    TTeeZoom* Z = FZoom.get();
    SetBrushCanvas(Z->Brush()->Color() ^ (0xFFFFFF - Back), Z->Brush(), Back);
    Z->Pen()->SetMode(pmNotXor);
    // With not-xor drawing, this mix makes the frame appear in the pen's own colour on the
    // background. For pen 0x0000FF on 0xC0C0C0 the mix is 0x3F3FC0, and not (0x3F3FC0 xor
    // 0xC0C0C0) is 0x0000FF again. Drawing the same frame twice restores the pixels beneath.
    Canvas3D()->AssignVisiblePenColor(Z->Pen(), Z->Pen()->Color() ^ (0xFFFFFF - Back));
    if (Z->Brush()->Style() == bsClear) Canvas3D()->SetBackMode(cbmTransparent);
    Canvas3D()->Rectangle(Z->StartX, Z->StartY, Z->EndX, Z->EndY);
}

void TCustomTeePanelExtended::Assign(TPersistent* Source) {
    if (auto* P = dynamic_cast<TCustomTeePanelExtended*>(Source)) {
        FBackImage->Assign(P->FBackImage.get());
        FBackImageInside = P->FBackImageInside;
        FBackImageMode = P->FBackImageMode;
        FGradient->Assign(P->FGradient.get());
        FZoom->Assign(P->FZoom.get());
    }
    // Runs for every source, so a plainer panel still passes on the settings both share.
    TCustomTeePanel::Assign(Source);
}

void TCustomTeePanelExtended::DefineProperties(TFiler* Filer) {
    TCustomTeePanel::DefineProperties(Filer);
    // These three names are only read: they have no writer and are marked as not stored. Their
    // values go into FZoom, which has the settings as its own properties.
    Filer->DefineProperty(
        "AllowZoom", [this](TReader& R) { FZoom->Allow = R.ReadBoolean(); }, {}, false);
    Filer->DefineProperty(
        "AnimatedZoom", [this](TReader& R) { FZoom->Animated = R.ReadBoolean(); }, {}, false);
    Filer->DefineProperty(
        "AnimatedZoomSteps", [this](TReader& R) { FZoom->AnimatedSteps = R.ReadInteger(); }, {}, false);
    // Copied now, since the writer lambda uses the margins as they are at this call. They are
    // written only when one of them differs from 15.
    TRect M = PrintMargins();
    bool Stored = M.Left != 15 || M.Top != 15 || M.Right != 15 || M.Bottom != 15;
    Filer->DefineProperty(
        "PrintMargins",
        [this](TReader& R) {
            // The order is left, top, right, bottom and must match the writer below, because the
            // list carries no names.
            R.ReadListBegin();
            TRect Read;
            Read.Left = R.ReadInteger();
            Read.Top = R.ReadInteger();
            Read.Right = R.ReadInteger();
            Read.Bottom = R.ReadInteger();
            R.ReadListEnd();
            SetPrintMargins(Read);
        },
        [M](TWriter& W) {
            W.WriteListBegin();
            for (int V : {M.Left, M.Top, M.Right, M.Bottom}) W.WriteInteger(V);
            W.WriteListEnd();
        },
        Stored);
}

// ---------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------

TTeeCustomShapeBrushPen::TTeeCustomShapeBrushPen() {
    // A change of brush or pen goes through CanvasChanged to Repaint and from there to the panel.
    TNotifyEvent Changed = [this](TObject* Sender) { CanvasChanged(Sender); };
    FBrush = std::make_unique<TChartBrush>(Changed);
    FPen = std::make_unique<TChartPen>(Changed);
}

TTeeCustomShapeBrushPen::~TTeeCustomShapeBrushPen() = default;

void TTeeCustomShapeBrushPen::CanvasChanged(TObject*) { Repaint(); }

void TTeeCustomShapeBrushPen::Repaint() {
    // A shape without a panel has nothing to repaint, and its settings can still be changed.
    if (ParentPanel) ParentPanel->Invalidate();
}

void TTeeCustomShapeBrushPen::SetVisible(bool Value) {
    // The panel's setter compares, stores in this shape's field and invalidates. Without a panel
    // only the value is kept; the other setters of this form work alike.
    if (ParentPanel) ParentPanel->SetBooleanProperty(FVisible, Value);
    else FVisible = Value;
}

void TTeeCustomShapeBrushPen::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TTeeCustomShapeBrushPen*>(Source)) {
        FBrush->Assign(S->FBrush.get());
        FPen->Assign(S->FPen.get());
        FVisible = S->FVisible;
        return;
    }
    TPersistent::Assign(Source);
}

TTeeCustomShape::TTeeCustomShape(TCustomTeePanel* AOwner) {
    // The shape does not own the panel, which has to live as long as the shape can draw or
    // repaint.
    ParentPanel = AOwner;
    TNotifyEvent Changed = [this](TObject* Sender) { CanvasChanged(Sender); };
    FFont = std::make_unique<TTeeFont>(Changed);
    FGradient = std::make_unique<TChartGradient>(Changed);
}

TTeeCustomShape::~TTeeCustomShape() = default;

void TTeeCustomShape::SetBevel(TPanelBevel Value) {
    if (FBevel == Value) return;
    FBevel = Value;
    Repaint();
}

void TTeeCustomShape::SetBevelWidth(int Value) {
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    Repaint();
}

void TTeeCustomShape::SetColor(TColor Value) {
    if (ParentPanel) ParentPanel->SetColorProperty(FColor, Value);
    else FColor = Value;
}

void TTeeCustomShape::SetShadowColor(TColor Value) {
    if (ParentPanel) ParentPanel->SetColorProperty(FShadowColor, Value);
    else FShadowColor = Value;
}

void TTeeCustomShape::SetShadowSize(int Value) {
    if (ParentPanel) ParentPanel->SetIntegerProperty(FShadowSize, Value);
    else FShadowSize = Value;
}

void TTeeCustomShape::SetShapeStyle(TChartObjectShapeStyle Value) {
    if (FShapeStyle == Value) return;
    FShapeStyle = Value;
    Repaint();
}

void TTeeCustomShape::SetTransparency(int Value) {
    // Limited before the comparison: setting 150 on a shape already at 100 changes nothing and
    // does not repaint.
    Value = std::clamp(Value, 0, 100);
    if (FTransparency == Value) return;
    FTransparency = Value;
    Repaint();
}

void TTeeCustomShape::SetTransparent(bool Value) {
    if (ParentPanel) ParentPanel->SetBooleanProperty(FTransparent, Value);
    else FTransparent = Value;
}

void TTeeCustomShape::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TTeeCustomShape*>(Source)) {
        FBevel = S->FBevel;
        FBevelWidth = S->FBevelWidth;
        FColor = S->FColor;
        FFont->Assign(S->FFont.get());
        FGradient->Assign(S->FGradient.get());
        FShapeStyle = S->FShapeStyle;
        FShadowColor = S->FShadowColor;
        FShadowSize = S->FShadowSize;
        FTransparent = S->FTransparent;
    }
    // The base class copies brush, pen and visibility, and it also deals with a source that is no
    // shape.
    TTeeCustomShapeBrushPen::Assign(Source);
}

void TTeeCustomShape::Draw() {
    // Null when the shape has no panel or the canvas is of another kind; the shape is then drawn
    // without blending.
    auto* Canvas = ParentPanel ? dynamic_cast<TTeeCanvas3D*>(ParentPanel->Canvas3D()) : nullptr;
    if (FTransparency > 0 && Canvas) {
        // The blend is set up before the shape is drawn and applied after it, so these three
        // statements must keep their order.
        TTeeBlend Blend(Canvas, ShapeBounds);
        DrawRectRotated(ShapeBounds, 0, 0);
        Blend.DoBlend(FTransparency);
        return;
    }
    DrawRectRotated(ShapeBounds, 0, 0);
}

// Draws in the order shadow, fill, outline, bevel. A transparent shape draws nothing at all, not
// even its frame.
void TTeeCustomShape::DrawRectRotated(const TRect& Rect, int Angle, int Z) {
    if (FTransparent || !ParentPanel) return;
    TCanvas3D* C = ParentPanel->Canvas3D();
    // Used for both shadow and shape, so the two have the same form. Any angle from 1 up is drawn
    // as a polygon, which means that rounded corners exist only without rotation.
    auto Outline = [&](const TRect& R) {
        if (Angle < 1) {
            if (C->GetSupportsFullRotation()) C->RectangleWithZ(R, Z);
            else if (FShapeStyle == fosRoundRectangle) C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 16, 16);
            else C->DoRectangle(R);
            return;
        }
        int CX, CY;
        RectCenter(R, CX, CY);
        long double S, Co;
        SinCos(Angle * TeePiStep, S, Co);
        TPoint P[4];
        // The corners go round the rectangle, so the polygon's sides do not cross.
        const TPoint Corners[4] = {
            {R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
        for (int I = 0; I < 4; ++I) {
            long double X = Corners[I].x - CX, Y = Corners[I].y - CY;
            // Turns the corner about the centre, counter-clockwise as y grows downwards. For a
            // quarter turn S is 1 and Co is 0: a corner 10 right of and 5 above the centre moves
            // to 5 left of and 10 above it.
            P[I] = TPoint(TeeNearest(X * Co + Y * S) + CX, TeeNearest(-X * S + Y * Co) + CY);
        }
        C->PolygonWithZ(P, Z);
    };
    // With a clear brush the shadow would show through the shape, so it is left out.
    if (FShadowSize != 0 && Brush()->Style() != bsClear && !C->GetSupportsFullRotation()) {
        int Offset = FShadowSize;
        // The outline covers part of a shadow to the lower right, so the pen's width is added:
        // size 3 with a visible pen of 1 moves it by 4. A negative size is used as it is.
        if (FShadowSize > 0 && Pen()->Visible()) Offset += Pen()->Width();
        C->Pen()->SetStyle(psClear);
        C->Brush()->SetBitmap(nullptr);
        C->Brush()->SetColor(FShadowColor);
        C->Brush()->SetStyle(bsSolid);
        TRect Shadow = Rect;
        OffsetRect(Shadow, Offset, Offset);
        Outline(Shadow);
    }
    // The gradient can only fill an upright rectangle, so a rotated shape falls back to its brush
    // and colour.
    if (!FGradient->Visible() || Angle != 0) {
        C->AssignBrush(Brush(), FColor);
    } else {
        // The 16 equals the corner size given to RoundRect above; with another value the fill and
        // the outline would part at the corners.
        FGradient->Draw(C, Rect, FShapeStyle == fosRoundRectangle ? 16 : 0);
        // The outline is drawn over the gradient next, and a filled brush would cover it.
        C->Brush()->SetStyle(bsClear);
    }
    C->AssignVisiblePen(Pen());
    Outline(Rect);
    if (FBevel != bvNone) {
        // A copy, since Frame3D changes the rectangle it is given.
        TRect R = Rect;
        ::Frame3D(C->ReferenceCanvas(), R, FBevel == bvLowered ? clBtnShadow : clBtnHighlight,
                  FBevel == bvRaised ? clBtnShadow : clBtnHighlight, FBevelWidth);
    }
}

void TTeeShape::DescribeProperties(TPropertyTable& T) {
    using S = TTeeCustomShape;
    T.Property("Bevel", &S::Bevel, &S::SetBevel).Default(bvNone);
    T.Property("BevelWidth", &S::BevelWidth, &S::SetBevelWidth).Default(2);
    T.Property("Color", &S::Color, &S::SetColor).OfType(ColorTypeInfo()).Default(clWhite);
    T.Property("Font", &S::Font, &S::SetFont);
    T.Property("Gradient", &S::Gradient, &S::SetGradient);
    T.Property("ShadowColor", &S::ShadowColor, &S::SetShadowColor).OfType(ColorTypeInfo()).Default(clBlack);
    T.Property("ShadowSize", &S::ShadowSize, &S::SetShadowSize).Default(3);
    T.Property("ShapeStyle", &S::ShapeStyle, &S::SetShapeStyle).Default(fosRectangle);
    T.Property("Transparent", &S::Transparent, &S::SetTransparent).Default(false);
}

// ---------------------------------------------------------------------------
// Free routines
// ---------------------------------------------------------------------------

const double DateTimeStep[dtNone + 1] = {1.0 / 86400000,
                                         1.0 / 86400,
                                         5.0 / 86400,
                                         10.0 / 86400,
                                         15.0 / 86400,
                                         30.0 / 86400,
                                         1.0 / 1440,
                                         5.0 / 1440,
                                         10.0 / 1440,
                                         1.0 / 96,
                                         1.0 / 48,
                                         1.0 / 24,
                                         1.0 / 12,
                                         0.25,
                                         0.5,
                                         1,
                                         2,
                                         3,
                                         7,
                                         15,
                                         30,
                                         60,
                                         90,
                                         120,
                                         182,
                                         365,
                                         1};

const TColor ColorPalette[20] = {clRed,  clGreen, clYellow,     clBlue,    clWhite, clGray,   clFuchsia,
                                 clTeal, clNavy,  clMaroon,     clLime,    clOlive, clPurple, clSilver,
                                 clAqua, clBlack, clMoneyGreen, clSkyBlue, clCream, clMedGray};

AnsiString TeeFieldsSeparator = ";";

AnsiString TeeStr(int Number) { return IntToStr(Number); }

// Starts again after 20 colours: 20 gives clRed like 0. Index must not be negative, as the
// remainder would then point before the table.
TColor GetDefaultColor(int Index) { return ColorPalette[Index % 20]; }

int TeeProcs::DaysInMonth(int Year, int Month) { return DaysInAMonth(Year, Month); }

AnsiString DateTimeDefaultFormat(double Step) {
    // Step is in days. Exactly one day still gets the time format.
    return Step > 1 ? FormatSettings().ShortDateFormat : FormatSettings().ShortTimeFormat;
}

// Searches down for the largest listed step not above Step and returns the one after it: 0.3 lies
// above 0.25, so the result is 0.5. From 182 days up the answer is 365.
double NextDateTimeStep(double Step) {
    for (int E = dtSixMonths; E >= dtOneMillisecond; --E)
        if (Step >= DateTimeStep[E]) return DateTimeStep[E + 1];
    return DateTimeStep[dtOneYear];
}

TDateTimeStep FindDateTimeStep(double Step) {
    // Steps are fractions of a day and rarely exact, so a difference under one millisecond counts
    // as equal. A step that matches none gives dtNone.
    for (int E = dtOneYear; E >= dtOneMillisecond; --E)
        if (std::abs(DateTimeStep[E] - Step) < DateTimeStep[dtOneMillisecond])
            return static_cast<TDateTimeStep>(E);
    return dtNone;
}

// Moves a date back to the start of its step and drops the time of day. Dates up to 1 January 1900
// come back untouched. Month steps only set the day: 17 May becomes 1 May even for six months.
TDateTime TeeRoundDate(TDateTime Date, TDateTimeStep Step) {
    if (Date <= EncodeDate(1900, 1, 1)) return Date;
    int Y, M, D;
    DecodeDate(Date, Y, M, D);
    switch (Step) {
    // Days 1 to 14 go to the 1st, and days from 15 on go to the 15th.
    case dtHalfMonth: D = D < 15 ? 1 : 15; break;
    case dtOneMonth:
    case dtTwoMonths:
    case dtThreeMonths:
    case dtFourMonths:
    case dtSixMonths: D = 1; break;
    case dtOneYear:
        M = 1;
        D = 1;
        break;
    default: break;
    }
    return EncodeDate(Y, M, D);
}

// Half-month steps land on the 1st or the 15th: downwards on the nearest of
// them before the day, upwards on the nearest after it (the 15th from the
// 1st to the 14th, the next month's 1st from the 15th on).
void TeeDateTimeIncrement(bool IsDateTime, bool Increment, double& Value, double Amount, TDateTimeStep Step) {
    // Plain numbers and steps outside half a month to a year use Amount. Calendar steps ignore it,
    // because months and years differ in length. The test depends on the order of the enum.
    if (!IsDateTime || Step < dtHalfMonth || Step > dtOneYear) {
        Value += Increment ? Amount : -Amount;
        return;
    }
    int Y, M, D;
    DecodeDate(Value, Y, M, D);
    auto MonthUp = [&](int Months) {
        // Month steps end on the 1st, which exists in every month, so no day has to be corrected.
        D = 1;
        M += Months;
        while (M > 12) {
            // November plus 3 is 14, which becomes February of the next year.
            M -= 12;
            ++Y;
        }
    };
    auto MonthDown = [&](int Months) {
        D = 1;
        if (Months >= M) {
            // Borrows a year: February minus 3 is 2 + 12 - 3, or November of the year before. With
            // Months equal to M the result is December.
            M = M + 12 - Months;
            --Y;
        } else {
            M -= Months;
        }
    };
    auto Months = [&](int Count) { Increment ? MonthUp(Count) : MonthDown(Count); };
    switch (Step) {
    case dtHalfMonth:
        if (Increment) {
            if (D < 15) D = 15;
            else MonthUp(1);
        } else if (D > 15) {
            D = 15;
        } else if (D > 1) {
            D = 1;
        } else {
            MonthDown(1);
            // Has to follow MonthDown, which sets the day to 1: from 1 March the step goes to 1
            // February and then to the 15th.
            D = 15;
        }
        break;
    case dtOneMonth: Months(1); break;
    case dtTwoMonths: Months(2); break;
    case dtThreeMonths: Months(3); break;
    case dtFourMonths: Months(4); break;
    case dtSixMonths: Months(6); break;
    default:
        Y += Increment ? 1 : -1;
        // The 29th of February steps to the 28th of a year without it.
        D = std::min(D, DaysInAMonth(Y, M));
        break;
    }
    // Only the date is put together again, so a calendar step drops the time of day.
    Value = EncodeDate(Y, M, D);
}

bool PointInLine(TPoint P, int X0, int Y0, int X1, int Y1) {
    return PointInLineTolerance(P, X0, Y0, X1, Y1, 0);
}

bool PointInLineTolerance(TPoint P, int X0, int Y0, int X1, int Y1, int Tolerance) {
    // A pixel or more off the line.
    long long Cross =
        static_cast<long long>(Y1 - Y0) * (P.x - X0) - static_cast<long long>(P.y - Y0) * (X1 - X0);
    // For the line from (0, 0) to (10, 5), the point (4, 2) gives 0 and is on it; (4, 3) gives
    // -10, which reaches the limit of 10, and is off. A line whose ends are the same point has a
    // limit of 0 and is never hit.
    if (std::llabs(Cross) >= std::max(std::abs(X1 - X0), std::abs(Y1 - Y0))) return false;
    // Tolerance only lengthens the line at its ends and does not widen it. With ends at x 0 and 10
    // and a tolerance of 2, a point on the line at x 12 still counts and one at 13 does not.
    const int T = Tolerance;
    auto Beyond = [T, P](int AX, int AY, int BX, int BY) {
        return (BX + T < AX && AX + T < P.x) || (BY + T < AY && AY + T < P.y) ||
               (P.x + T < AX && AX + T < BX) || (P.y + T < AY && AY + T < BY);
    };
    return !Beyond(X0, Y0, X1, Y1) && !Beyond(X1, Y1, X0, Y0);
}

// Counts the edges crossed by a ray to the right; an odd number means inside. The order of the
// points may run either way.
bool PointInPolygon(TPoint P, std::span<const TPoint> Points) {
    bool Result = false;
    // Must come before the size is reduced by one, which would wrap round for an empty list.
    if (Points.empty()) return false;
    // Starting with the last point closes the polygon, so the first need not be repeated at the
    // end.
    size_t J = Points.size() - 1;
    for (size_t I = 0; I < Points.size(); ++I) {
        const TPoint& A = Points[I];
        const TPoint& B = Points[J];
        // Each edge takes in its upper end but not its lower one, so a corner shared by two edges
        // is not counted twice. Level edges never pass the test, which also keeps the division
        // below from meeting zero.
        if (((A.y <= P.y && P.y < B.y) || (B.y <= P.y && P.y < A.y)) &&
            P.x < A.x + static_cast<double>(B.x - A.x) * (P.y - A.y) / static_cast<double>(B.y - A.y))
            Result = !Result;
        J = I;
    }
    return Result;
}

// The base lies on Y0 from X0 to X1 and the tip on Y1 halfway between. Note the order of the
// parameters: both X values come before the Y values.
bool PointInTriangle(TPoint P, int X0, int X1, int Y0, int Y1) {
    const TPoint T[3] = {{X0, Y0}, {(X0 + X1) / 2, Y1}, {X1, Y0}};
    return PointInPolygon(P, T);
}

// The same triangle lying on its side: the base stands on X0 and the tip is on X1. Here the Y
// values come first.
bool PointInHorizTriangle(TPoint P, int Y0, int Y1, int X0, int X1) {
    const TPoint T[3] = {{X0, Y0}, {X1, (Y0 + Y1) / 2}, {X0, Y1}};
    return PointInPolygon(P, T);
}

bool PointInEllipse(TPoint P, const TRect& Rect) {
    int CX, CY;
    RectCenter(Rect, CX, CY);
    double A2 = static_cast<double>(CX - Rect.Left) * (CX - Rect.Left);
    double B2 = static_cast<double>(CY - Rect.Top) * (CY - Rect.Top);
    // A flat rectangle has no inside, and its zero axis would be a divisor below.
    if (A2 == 0 || B2 == 0) return false;
    double DX = P.x - CX, DY = P.y - CY;
    // Points on the edge count as inside. In a rectangle from (0, 0) to (20, 10), the point (16,
    // 9) gives 36 / 100 + 16 / 25, which is exactly 1.
    return DX * DX / A2 + DY * DY / B2 <= 1;
}

AnsiString PascalToLocalFormat(std::string_view Format) {
    AnsiString Result(Format);
    // One pass with a single choice for each character, so separators that swap roles are not
    // changed back. Where the point groups thousands and the comma marks decimals, "#,##0.00"
    // becomes "#.##0,00".
    for (char& C : Result) {
        if (C == ',') C = FormatSettings().ThousandSeparator;
        else if (C == '.') C = FormatSettings().DecimalSeparator;
    }
    return Result;
}

AnsiString LocalToPascalFormat(std::string_view Format) {
    AnsiString Result(Format);
    // The way back, again in one pass: with the same settings "#.##0,00" becomes "#,##0.00".
    for (char& C : Result) {
        if (C == FormatSettings().ThousandSeparator) C = ',';
        else if (C == FormatSettings().DecimalSeparator) C = '.';
    }
    return Result;
}

void EnableControls(bool Enable, std::span<TControl* const> Controls) {
    // Null entries are allowed and skipped.
    for (TControl* C : Controls)
        if (C) C->SetEnabled(Enable);
}

// Quicksort over the positions from StartIndex to EndIndex, both included. It never sees the
// items: Compare gets two positions and returns a negative number when the first item belongs
// before the second, and Swap exchanges two. Equal items may change their order.
void TeeSort(int StartIndex, int EndIndex, const TTeeSortCompare& Compare, const TTeeSortSwap& Swap) {
    int I = StartIndex, J = EndIndex;
    // Added as unsigned numbers, so two large positions cannot overflow.
    int M = static_cast<int>((static_cast<unsigned>(StartIndex) + static_cast<unsigned>(EndIndex)) / 2);
    while (I < J) {
        while (Compare(I, M) < 0) ++I;
        while (Compare(M, J) < 0) --J;
        if (I < J) {
            Swap(I, J);
            // The middle item travels with its swap: M follows it.
            if (I == M) M = J;
            else if (J == M) M = I;
        }
        if (I <= J) {
            ++I;
            --J;
        }
    }
    if (StartIndex < J) TeeSort(StartIndex, J, Compare, Swap);
    if (I < EndIndex) TeeSort(I, EndIndex, Compare, Swap);
}

// Tries 1, 2, 3 and so on and takes the first name that no component of the owner has: with Shape1
// and Shape3 present it returns Shape2. Without an owner the result is empty.
AnsiString TeeGetUniqueName(TComponent* AOwner, std::string_view AStartName) {
    if (!AOwner) return {};
    for (int N1 = 1;; ++N1) {
        AnsiString Name = AnsiString(AStartName) + TeeStr(N1);
        if (!AOwner->FindComponent(Name)) return Name;
    }
}

int TeeNumFields(std::string_view Text) {
    if (Text.empty()) return 0;
    // An empty separator is found at every position without moving on, so the loop below would not
    // end.
    if (TeeFieldsSeparator.empty()) return 1;
    // There is one more field than separators, and empty fields count: "a;b;" has three.
    int Count = 1;
    for (size_t P = Text.find(TeeFieldsSeparator); P != std::string_view::npos;
         P = Text.find(TeeFieldsSeparator, P + TeeFieldsSeparator.size()))
        ++Count;
    return Count;
}

// Index counts from 1. For field 2 of "a;b;c", the first round cuts off "a;" and lowers Index to
// 1, and the second returns "b".
AnsiString TeeExtractField(std::string_view Text, int Index) {
    if (Text.empty()) return {};
    if (TeeFieldsSeparator.empty()) return AnsiString(Text);
    for (;;) {
        size_t P = Text.find(TeeFieldsSeparator);
        // The last field has no separator behind it, so the rest of the text is the field.
        if (P == std::string_view::npos) return AnsiString(Text);
        if (Index == 1) return AnsiString(Text.substr(0, P));
        Text.remove_prefix(P + TeeFieldsSeparator.size());
        --Index;
    }
}

bool TeeIdentToCursor(std::string_view Ident, int& Cursor) {
    // The library's own cursor is answered here, and other names go to the platform's table.
    // TeeCursorToIdent is the way back and must use the same text, or a saved form would not load
    // its cursor.
    if (Ident == "crTeeHand") {
        Cursor = crTeeHand;
        return true;
    }
    return IdentToCursor(Ident, Cursor);
}

bool TeeCursorToIdent(int Cursor, AnsiString& Ident) {
    if (Cursor == crTeeHand) {
        Ident = "crTeeHand";
        return true;
    }
    return CursorToIdent(Cursor, Ident);
}

bool TryFindResource(std::string_view Name, TBitmap* ABitmap) {
    TResource Found;
    // ABitmap is touched only after the resource has been found, so on false it keeps its picture.
    if (Name.size() > 255 || !FindResource(rkBitmap, Name, Found)) return false;
    ABitmap->LoadFromResourceName(Name);
    return true;
}

// The library's hand is our own drawing, built into the program.
void InitTeeProcs() {
    TeeFieldsSeparator.assign(1, ';');
    // Screen may be null when no user interface exists; the hand cursor is then left out.
    if (Screen) Screen->SetCursors(crTeeHand, LoadResourceCursor("TEE_CURSOR_HAND"));
}

void DoneTeeProcs() {
    // Takes the hand out of the cursor table again; the separator needs no clean-up.
    if (Screen) Screen->SetCursors(crTeeHand, nullptr);
}
