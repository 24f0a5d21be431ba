/*
 * Draws lines, figures, fills and blits onto a surface through the current pen, brush, font, clip
 * and mapping. The public drawing methods turn logical coordinates into device ones, raise the
 * changing event, hand the work to TCanvasImpl and raise the changed event; while a path is open,
 * several of them record points instead. TCanvasImpl breaks shapes into horizontal runs, adds the
 * device origin, cuts the runs to the visible region and combines the colour with the pixels by a
 * raster code. The visible region is cached, so whatever changes the surface, the origin or a clip
 * must invalidate it. Text and background colours follow the font and brush lazily, by pending
 * flags that Select settles before the colours are used.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/CanvasImpl.h"
#include "platform/gfx/RasterLoops.h"
#include "platform/gfx/Shapes.h"

ZELMOR_IMPLEMENT_CLASS(TCanvas, TPersistent)

namespace {

// Divides rounding half away from zero.
int RoundDiv(int64_t N, int64_t D) {
    // The sign moves to N, so that the half added below always pushes away from zero. D must not
    // be 0; the extent setters refuse 0 for that reason.
    if (D < 0) {
        N = -N;
        D = -D;
    }
    // Integer division cuts toward zero, so a negative N is rounded as its positive twin: 7 / 2
    // gives (7 + 1) / 2 = 4, and -7 / 2 gives -4.
    return int(N >= 0 ? (N + D / 2) / D : -((-N + D / 2) / D));
}

// The remainder in [0, M) for a positive M, also left of or above the origin: -3 with M = 8 gives
// -3 + 8 = 5. A plain % would break the brush pattern at the origin.
int FloorMod(int A, int M) {
    int r = A % M;
    return r < 0 ? r + M : r;
}

// The dash patterns of the cosmetic pen styles: on and off runs in pixels.
std::span<const int> DashPattern(TPenStyle Style) {
    // Even entries are painted and odd ones are gaps, which is how PenPolyline reads them. The
    // arrays are static because the returned span only points at them.
    static constexpr int Dash[] = {18, 6}, Dot[] = {3, 3}, DashDot[] = {9, 6, 3, 6},
                         DashDotDot[] = {9, 3, 3, 3, 3, 3}, Alternate[] = {1, 1};
    switch (Style) {
    case psDash: return Dash;
    case psDot: return Dot;
    case psDashDot: return DashDot;
    case psDashDotDot: return DashDotDot;
    case psAlternate: return Alternate;
    // An empty pattern has the total length 0, which PenPolyline takes as a solid line.
    default: return {};
    }
}

// Collects pixel runs and answers them merged per row, so that a pixel met
// twice (the stamps of a wide pen) is painted once.
class TRowSet {
public:
    // X2 is exclusive. An empty run is dropped here, so every stored run has at least one pixel.
    void Add(int Y, int X1, int X2) {
        if (X2 > X1) FRuns.push_back({Y, X1, X2});
    }
    bool Empty() const { return FRuns.empty(); }
    // Sorts the runs by row and left end, so that merging only has to look at the last end already
    // written. Entry i of the answer is row Top + i, holding pairs of start and exclusive end; a
    // row without runs between the first and the last stays as an empty entry.
    std::vector<std::vector<int32_t>> Rows(int& Top) {
        std::vector<std::vector<int32_t>> rows;
        if (FRuns.empty()) {
            Top = 0;
            return rows;
        }
        std::sort(FRuns.begin(), FRuns.end(),
                  [](const TRun& a, const TRun& b) { return a.Y != b.Y ? a.Y < b.Y : a.X1 < b.X1; });
        Top = FRuns.front().Y;
        rows.resize(size_t(FRuns.back().Y - Top + 1));
        for (const TRun& r : FRuns) {
            auto& row = rows[size_t(r.Y - Top)];
            // Touching runs join as well as overlapping ones: 0..3 and 3..5 become 0..5, while
            // 0..3 and 4..6 stay two pairs. The larger end is kept because a later run may lie
            // wholly within an earlier one.
            if (!row.empty() && row.back() >= r.X1) row.back() = std::max(row.back(), r.X2);
            else {
                row.push_back(r.X1);
                row.push_back(r.X2);
            }
        }
        return rows;
    }

private:
    struct TRun {
        int Y, X1, X2;
    };
    std::vector<TRun> FRuns;
};

// Rows of a row set minus another, both starting at their own top.
std::vector<std::vector<int32_t>> SubtractRows(int TopA, const std::vector<std::vector<int32_t>>& A, int TopB,
                                               const std::vector<std::vector<int32_t>>& B) {
    TRegion ra = TRegion::FromRows(TopA, A), rb = TRegion::FromRows(TopB, B);
    TRegion d = TRegion::Combine(ra, rb, RGN_DIFF);
    // What is left lies within A, so y - TopA stays inside A's row count. Rows with nothing left
    // keep their place as empty entries.
    std::vector<std::vector<int32_t>> out(A.size());
    for (const auto& band : d.Bands())
        for (int y = band.Top; y < band.Bottom; ++y) out[size_t(y - TopA)] = band.Xs;
    return out;
}

// Gives one entry for each row of Box, empty where the shape has no pixels, so that entry i is row
// Box.Top + i. Callers pass Box.Top along with the rows and depend on that.
std::vector<std::vector<int32_t>> RoundRectRows(const TRect& Box, int Ew, int Eh) {
    std::vector<std::vector<int32_t>> rows;
    for (int y = Box.Top; y < Box.Bottom; ++y) {
        int l, r;
        if (RoundRectRow(Box, Ew, Eh, y, l, r)) rows.push_back({l, r});
        else rows.emplace_back();
    }
    return rows;
}

}  // namespace

// Combines a pen or brush pixel P with the destination pixel D. The frequent codes are answered
// directly and the others go through the truth table below. The mask with White clears the bits
// that ~ sets outside the colour.
uint32_t ApplyRop2(int Rop2, uint32_t P, uint32_t D) {
    switch (Rop2) {
    case R2_COPYPEN: return P;
    case R2_XORPEN: return (P ^ D) & White;
    case R2_NOTXORPEN: return ~(P ^ D) & White;
    case R2_NOT: return ~D & White;
    case R2_NOP: return D;
    case R2_BLACK: return 0;
    case R2_WHITE: return White;
    default: break;
    }
    // The code less one is a table of four bits, one for each combination of a P bit and a D bit.
    // Code 9 gives t = 8, so only the last term is added and the result is P & D.
    unsigned t = unsigned(Rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 1) r |= ~P & ~D;
    if (t & 2) r |= ~P & D;
    if (t & 4) r |= P & ~D;
    if (t & 8) r |= P & D;
    return r & White;
}

// Combines pattern P, source S and destination D by an eight-bit truth table. The cases are
// shortcuts and must give the same result as the loop after them.
uint32_t ApplyRop3(uint8_t Code, uint32_t P, uint32_t S, uint32_t D) {
    switch (Code) {
    case 0xCC: return S;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0x66: return S ^ D;
    case 0xF0: return P;
    case 0x55: return ~D & White;
    case 0x00: return 0;
    case 0xFF: return White;
    case 0x33: return ~S & White;
    case 0x22: return D & ~S & White;
    case 0x5A: return P ^ D;
    default: break;
    }
    uint32_t r = 0;
    // Bit i of the code is the result for P = bit 2 of i, S = bit 1 and D = bit 0. Code 0x88 has
    // bits 3 and 7 set: both need S and D to be 1 and together they allow either P, which makes S
    // & D.
    for (int i = 0; i < 8; ++i)
        if ((Code >> i) & 1) r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
    return r & White;
}

// Gives the brush's colour for one pixel, in surface coordinates, since OrgX and OrgY already
// include the device origin. False means that the brush leaves this pixel alone; Out is not set
// then.
bool TBrushPaint::At(int X, int Y, uint32_t& Out) const {
    switch (K) {
    case Solid: Out = Color; return true;
    case None: return false;
    case Pattern: {
        // The pattern repeats in both directions from the brush origin, and FloorMod keeps the
        // index inside it for negative distances too.
        uint32_t p = Pat->GetPixel(FloorMod(X - OrgX, Pat->Width()), FloorMod(Y - OrgY, Pat->Height()));
        // A monochrome pattern has no colours of its own: white pixels take the background colour
        // and the others the text colour.
        Out = Pat->Monochrome() ? (p == White ? Back : Fore) : p;
        return true;
    }
    case Hatched: {
        // The hatches repeat in cells of 8 by 8 pixels. The backward diagonal, for example, sets
        // the pixels whose cell coordinates add up to 7, from (0, 7) to (7, 0).
        int lx = FloorMod(X - OrgX, 8), ly = FloorMod(Y - OrgY, 8);
        bool on = false;
        switch (HatchStyle) {
        case bsHorizontal: on = ly == 0; break;
        case bsVertical: on = lx == 0; break;
        case bsFDiagonal: on = lx == ly; break;
        case bsBDiagonal: on = lx + ly == 7; break;
        case bsCross: on = lx == 0 || ly == 0; break;
        case bsDiagCross: on = lx == ly || lx + ly == 7; break;
        default: break;
        }
        // The gaps between the hatch lines are painted only when the background mode was OPAQUE;
        // otherwise the destination shows through.
        if (on) Out = Color;
        else if (Opaque) Out = Back;
        else return false;
        return true;
    }
    }
    return false;
}

// --- TDCState ---
TDCState::TDCState()
    : Pen(std::make_unique<TPen>()), Brush(std::make_unique<TBrush>()), Font(std::make_unique<TFont>()) {}

// Runs the default constructor first, because the assignment copies into the pen, brush and font
// objects and needs them to exist.
TDCState::TDCState(const TDCState& O) : TDCState() { *this = O; }

// Copies the contents of pen, brush and font rather than swapping the objects, so pointers handed
// out by TCanvas and the hooks set on its own font and brush stay in use after a state is
// restored.
TDCState& TDCState::operator=(const TDCState& O) {
    if (this == &O) return *this;
    Pen->Assign(O.Pen.get());
    Brush->Assign(O.Brush.get());
    Font->Assign(O.Font.get());
    TextColor = O.TextColor;
    BkColor = O.BkColor;
    BkMode = O.BkMode;
    StretchMode = O.StretchMode;
    PolyFillMode = O.PolyFillMode;
    TextAlign = O.TextAlign;
    CharExtra = O.CharExtra;
    BrushOrg = O.BrushOrg;
    CopyMode = O.CopyMode;
    TextFlags = O.TextFlags;
    MapMode = O.MapMode;
    WindowOrg = O.WindowOrg;
    ViewportOrg = O.ViewportOrg;
    WindowExt = O.WindowExt;
    ViewportExt = O.ViewportExt;
    Clip = O.Clip;
    PenPos = O.PenPos;
    // Last: the assignments of pen, brush and font above mark them changed.
    FontPending = O.FontPending;
    BrushPending = O.BrushPending;
    return *this;
}

// --- TCanvasImpl ---
TCanvasImpl::TCanvasImpl(TCanvas* O) : Owner(O) {}

// The visible part of the surface, in surface coordinates: the surface's rectangle cut by the
// device clip and then by the clip of the state. The result is kept until InvalidateClip is
// called. Without a surface, or with an empty one, it is empty, so the loops over its bands paint
// nothing.
const TRegion& TCanvasImpl::Effective() const {
    if (EffValid) return Eff;
    EffValid = true;
    if (!Surface || Surface->Empty()) {
        Eff.Clear();
        return Eff;
    }
    TRegion r(TRect{0, 0, Surface->Width(), Surface->Height()});
    if (DeviceClip) {
        // Both clips are kept relative to the device origin. A copy is moved, because Offset
        // changes the region in place and the stored clip must keep its coordinates.
        TRegion d = *DeviceClip;
        d.Offset(DeviceOrigin.x, DeviceOrigin.y);
        r = TRegion::Combine(r, d, RGN_AND);
    }
    if (State.Clip) {
        TRegion c = *State.Clip;
        c.Offset(DeviceOrigin.x, DeviceOrigin.y);
        r = TRegion::Combine(r, c, RGN_AND);
    }
    Eff = std::move(r);
    return Eff;
}

// Maps a logical point to a device point, which is still relative to DeviceOrigin. With a window
// extent of 100, a viewport extent of 50 and both origins 0, x = 25 gives 1250 / 100 = 12.5 and so
// 13. The products are formed in 64 bits, because two ints can overflow 32.
TPoint TCanvasImpl::ToDevice(TPoint P) const {
    const TDCState& s = State;
    if (s.MapMode == MM_TEXT)
        return {P.x - s.WindowOrg.x + s.ViewportOrg.x, P.y - s.WindowOrg.y + s.ViewportOrg.y};
    return {RoundDiv(int64_t(P.x - s.WindowOrg.x) * s.ViewportExt.cx, s.WindowExt.cx) + s.ViewportOrg.x,
            RoundDiv(int64_t(P.y - s.WindowOrg.y) * s.ViewportExt.cy, s.WindowExt.cy) + s.ViewportOrg.y};
}

// The same mapping as ToDevice, without the rounding to whole pixels.
TPointD TCanvasImpl::ToDeviceD(double X, double Y) const {
    const TDCState& s = State;
    if (s.MapMode == MM_TEXT)
        return {X - s.WindowOrg.x + s.ViewportOrg.x, Y - s.WindowOrg.y + s.ViewportOrg.y};
    return {(X - s.WindowOrg.x) * s.ViewportExt.cx / s.WindowExt.cx + s.ViewportOrg.x,
            (Y - s.WindowOrg.y) * s.ViewportExt.cy / s.WindowExt.cy + s.ViewportOrg.y};
}

// The inverse of ToDevice, with the extents changing places. Because both directions round, a
// round trip need not return the same point: with the extents 100 and 50, logical 25 goes to
// device 13, which comes back as 26.
TPoint TCanvasImpl::ToLogical(TPoint P) const {
    const TDCState& s = State;
    if (s.MapMode == MM_TEXT)
        return {P.x - s.ViewportOrg.x + s.WindowOrg.x, P.y - s.ViewportOrg.y + s.WindowOrg.y};
    return {RoundDiv(int64_t(P.x - s.ViewportOrg.x) * s.WindowExt.cx, s.ViewportExt.cx) + s.WindowOrg.x,
            RoundDiv(int64_t(P.y - s.ViewportOrg.y) * s.WindowExt.cy, s.ViewportExt.cy) + s.WindowOrg.y};
}

// Only the horizontal axis is looked at: the mapping is mirrored when the two horizontal extents
// differ in sign.
bool TCanvasImpl::Mirrored() const {
    const TDCState& s = State;
    return s.MapMode != MM_TEXT && (int64_t(s.ViewportExt.cx) * s.WindowExt.cx < 0);
}

// Scales a length rather than a position, so the origins take no part. In a scaled mode the result
// is never negative; in MM_TEXT the length comes back unchanged, with its sign.
int TCanvasImpl::ScaleX(int Len) const {
    if (State.MapMode == MM_TEXT) return Len;
    return std::abs(RoundDiv(int64_t(Len) * State.ViewportExt.cx, State.WindowExt.cx));
}

int TCanvasImpl::ScaleY(int Len) const {
    if (State.MapMode == MM_TEXT) return Len;
    return std::abs(RoundDiv(int64_t(Len) * State.ViewportExt.cy, State.WindowExt.cy));
}

// Turns a colour into a pixel of this surface. The mask drops the top byte of the colour value.
uint32_t TCanvasImpl::ToPixel(TColorRef C) const {
    uint32_t p = ColorRefToPixel(C & 0xFFFFFF);
    if (Surface && Surface->Monochrome()) {
        // A monochrome surface takes black or white by weighted brightness. Pure red gives 255 *
        // 30 / 100 = 76 and becomes black; pure green gives 255 * 59 / 100 = 150 and becomes
        // white.
        int lum = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
        return lum >= 128 ? White : 0;
    }
    return p;
}

// Takes over the colours of a font or brush changed since the last call. It waits until they are
// needed, so that whichever came last wins, the object's change or a direct colour call. It has to
// run before TextColor, BkColor or BkMode is read.
void TCanvasImpl::Select() {
    if (State.FontPending) {
        State.FontPending = false;
        State.TextColor = ColorToRGB(State.Font->Color());
    }
    if (State.BrushPending) {
        State.BrushPending = false;
        State.BkColor = ColorToRGB(State.Brush->Color());
        // A solid brush makes the background opaque and any other style makes it transparent, so
        // hatch and dash gaps stay open unless SetBkMode is called after the brush is chosen.
        State.BkMode = State.Brush->Style() == bsSolid ? OPAQUE : TRANSPARENT;
    }
}

// Resolves a brush into plain pixel values once, so that the loops need not ask the brush for each
// pixel. Select comes first because the background colour, text colour and mode are copied here;
// later changes do not reach the result.
TBrushPaint TCanvasImpl::MakeBrush(const TBrush& B) {
    Select();
    TBrushPaint p;
    // The brush origin is in device coordinates, while the pixels are looked up by their place on
    // the surface, so the device origin is added.
    p.OrgX = State.BrushOrg.x + DeviceOrigin.x;
    p.OrgY = State.BrushOrg.y + DeviceOrigin.y;
    p.Back = ToPixel(State.BkColor);
    p.Fore = ToPixel(State.TextColor);
    p.Opaque = State.BkMode == OPAQUE;
    if (B.HasPattern()) {
        p.K = TBrushPaint::Pattern;
        // Only a raw pointer is kept, so the paint may be used only while the brush still holds
        // this pattern.
        p.Pat = B.Pattern().get();
    } else if (B.Style() == bsClear) {
        p.K = TBrushPaint::None;
    } else {
        p.Color = ToPixel(ColorToRGB(B.Color()));
        if (B.Style() == bsSolid) p.K = TBrushPaint::Solid;
        else {
            p.K = TBrushPaint::Hatched;
            p.HatchStyle = B.Style();
        }
    }
    return p;
}

void TCanvasImpl::Changing() {
    if (Assigned(Owner->OnChanging)) Owner->OnChanging(Owner);
}

// The surface is touched before the event is raised, so a handler runs after that mark is made.
// Each drawing call should reach this once, after its last pixel.
void TCanvasImpl::Changed() {
    if (Surface) Surface->Touch();
    if (Assigned(Owner->OnChange)) Owner->OnChange(Owner);
}

// Paints the pixels A to B - 1 of surface row SY. Nothing is checked here: the caller must have
// cut the run to the surface and the clip, and A must not exceed B.
void TCanvasImpl::SurfaceSpanRop2(int SY, int A, int B, uint32_t Color, int Rop2) {
    if (Surface->Format() == TSurfaceFormat::Xrgb32 && !Surface->Monochrome()) {
        // A colour surface with 32 bits is changed in its own memory. The mask keeps the unused
        // top byte of the old pixel out of the raster operation.
        auto* row = reinterpret_cast<uint32_t*>(Surface->ScanLine(SY));
        if (Rop2 == R2_COPYPEN) std::fill(row + A, row + B, Color);
        else
            for (int x = A; x < B; ++x) row[x] = ApplyRop2(Rop2, Color, row[x] & White);
        return;
    }
    // Other formats are unpacked to a row of 32-bit pixels, combined there and packed again, so
    // that the raster operation needs just one form.
    std::vector<uint32_t> buf(static_cast<size_t>(B - A));
    Surface->ReadSpan(A, SY, B - A, buf.data());
    for (auto& d : buf) d = ApplyRop2(Rop2, Color, d);
    Surface->WriteSpan(A, SY, B - A, buf.data());
}

// The run is in device coordinates. ClipSpan hands back the visible pieces in surface coordinates,
// possibly several for one run, or none.
void TCanvasImpl::SpanRop2(int Y, int X1, int X2, uint32_t Color, int Rop2) {
    ClipSpan(Y, X1, X2, [&](int sy, int a, int b) { SurfaceSpanRop2(sy, a, b, Color, Rop2); });
}

// Paints one column from Y1 to Y2 - 1, in device coordinates. An empty or reversed range paints
// nothing.
void TCanvasImpl::ColumnRop2(int X, int Y1, int Y2, uint32_t Color, int Rop2) {
    if (!Surface || Y2 <= Y1) return;
    if (!SpecialisedRasterLoops()) {
        // The plain way, one clipped pixel a row. The faster way below has to give the same
        // pixels.
        for (int y = Y1; y < Y2; ++y) SpanRop2(y, X, X + 1, Color, Rop2);
        return;
    }
    // The clip's bands met by the column, each looked at once, not once a pixel.
    const int sx = X + DeviceOrigin.x, sy1 = Y1 + DeviceOrigin.y, sy2 = Y2 + DeviceOrigin.y;
    for (const auto& band : Effective().Bands()) {
        if (band.Bottom <= sy1) continue;
        // The bands run from top to bottom, so the first one below the column ends the search.
        if (band.Top >= sy2) break;
        bool inside = false;
        // Xs holds pairs of left and exclusive right edges, so the column is visible where it
        // falls inside one of the pairs.
        for (size_t i = 0; i + 1 < band.Xs.size() && !inside; i += 2)
            inside = band.Xs[i] <= sx && sx < band.Xs[i + 1];
        if (!inside) continue;
        const int y1 = std::max(band.Top, sy1), y2 = std::min(band.Bottom, sy2);
        if (Rop2 == R2_COPYPEN && Surface->Format() == TSurfaceFormat::Xrgb32 && !Surface->Monochrome()) {
            // A plain line straight down the rows, one word a row.
            uint8_t* p = Surface->ScanLine(y1) + size_t(sx) * sizeof(uint32_t);
            // The step from row to row is the surface's stride in bytes, not its width, which is
            // why the pointer is a byte pointer.
            for (int y = y1; y < y2; ++y, p += Surface->Stride()) *reinterpret_cast<uint32_t*>(p) = Color;
            continue;
        }
        for (int y = y1; y < y2; ++y) SurfaceSpanRop2(y, sx, sx + 1, Color, Rop2);
    }
}

// Paints one run with any kind of brush. A solid brush needs no look at single pixels and goes
// through SpanRop2.
void TCanvasImpl::SpanBrush(int Y, int X1, int X2, const TBrushPaint& B, int Rop2) {
    if (B.K == TBrushPaint::None) return;
    if (B.K == TBrushPaint::Solid) {
        SpanRop2(Y, X1, X2, B.Color, Rop2);
        return;
    }
    ClipSpan(Y, X1, X2, [&](int sy, int a, int b) {
        std::vector<uint32_t> buf(static_cast<size_t>(b - a));
        // The old pixels are read first even for a plain copy, because At may leave some out and
        // the whole piece is written back.
        Surface->ReadSpan(a, sy, b - a, buf.data());
        for (int x = a; x < b; ++x) {
            uint32_t p;
            if (B.At(x, sy, p)) buf[size_t(x - a)] = ApplyRop2(Rop2, p, buf[size_t(x - a)]);
        }
        Surface->WriteSpan(a, sy, b - a, buf.data());
    });
}

// Right and bottom are exclusive, and the rectangle is in device coordinates. Solid brushes take
// the way over the clip's bands; patterns and hatches go row by row, as their colour depends on
// the pixel.
void TCanvasImpl::RectBrush(const TRect& R, const TBrushPaint& B, int Rop2) {
    if (B.K == TBrushPaint::Solid && SpecialisedRasterLoops() && Surface) {
        // The clip's bands met by the rectangle, each looked at once, not
        // once a row: a grid fills thousands of small cells per paint.
        const int sx1 = R.Left + DeviceOrigin.x, sx2 = R.Right + DeviceOrigin.x;
        const int sy1 = R.Top + DeviceOrigin.y, sy2 = R.Bottom + DeviceOrigin.y;
        // An empty width is left here; an empty height needs no test, as the row loop then has
        // nothing to run over.
        if (sx2 <= sx1) return;
        for (const auto& band : Effective().Bands()) {
            if (band.Bottom <= sy1) continue;
            if (band.Top >= sy2) break;
            const int y1 = std::max(band.Top, sy1), y2 = std::min(band.Bottom, sy2);
            for (size_t i = 0; i + 1 < band.Xs.size(); i += 2) {
                const int a = std::max(band.Xs[i], sx1), b = std::min(band.Xs[i + 1], sx2);
                if (a < b)
                    for (int y = y1; y < y2; ++y) SurfaceSpanRop2(y, a, b, B.Color, Rop2);
            }
        }
        return;
    }
    for (int y = R.Top; y < R.Bottom; ++y) SpanBrush(y, R.Left, R.Right, B, Rop2);
}

// Row i of Rs is painted at Top + i, each pair being a run with an exclusive end. This is the form
// in which TRowSet, RoundRectRows and SubtractRows give their rows.
void TCanvasImpl::Rows(int Top, const std::vector<std::vector<int32_t>>& Rs, const TBrushPaint& B, int Rop2) {
    for (size_t i = 0; i < Rs.size(); ++i)
        for (size_t k = 0; k + 1 < Rs[i].size(); k += 2)
            SpanBrush(Top + int(i), Rs[i][k], Rs[i][k + 1], B, Rop2);
}

// The region is taken in device coordinates, like the other shapes, and SpanBrush cuts each run to
// the clip.
void TCanvasImpl::RegionBrush(const TRegion& R, const TBrushPaint& B, int Rop2) {
    for (const auto& band : R.Bands())
        for (int y = band.Top; y < band.Bottom; ++y)
            for (size_t k = 0; k + 1 < band.Xs.size(); k += 2)
                SpanBrush(y, band.Xs[k], band.Xs[k + 1], B, Rop2);
}

void TCanvasImpl::PixelRop2(int X, int Y, uint32_t Color, int Rop2) { SpanRop2(Y, X, X + 1, Color, Rop2); }

// A width of 0 or 1 is always one pixel and does not scale. A wider pen scales by the horizontal
// mapping but never vanishes: a width of 4 at one tenth gives 0 and is raised to 1.
int TCanvasImpl::PenWidth() const {
    int w = State.Pen->Width();
    return w <= 1 ? 1 : std::max(1, ScaleX(w));
}

// Draws the pen along device points; Closed adds the segment from the last point back to the
// first. For a one-pixel pen each segment leaves out its end pixel, which the next segment starts
// with, so that a joint is not painted twice, which would cancel itself in the inverting modes. A
// wide pen gathers its whole shape first.
void TCanvasImpl::PenPolyline(const std::vector<TPoint>& Pts, bool Closed) {
    if (!PenVisible() || Pts.empty()) return;
    Select();
    const TPen& pen = *State.Pen;
    uint32_t color = ToPixel(ColorToRGB(pen.Color()));
    uint32_t back = ToPixel(State.BkColor);
    int rop = PenModeToRop2(pen.Mode());
    std::span<const int> dash = DashPattern(pen.Style());
    int total = 0;
    for (int d : dash) total += d;
    int w = PenWidth();
    // Counts the pixels over all segments together, so that the dash pattern runs on around the
    // corners.
    int step = 0;
    // Which part of the style a pixel falls in: on, a gap, and whether gaps are painted.
    auto styleOn = [&](bool& gap) {
        gap = false;
        if (total == 0) return true;
        // Dashes grow with the pen, except for the alternating style. A dotted pen of width 1 has
        // 3 pixels on and 3 off; at width 2 each step counts half, which makes 6 on and 6 off.
        int unit = pen.Style() == psAlternate ? 1 : w;
        int pos = (step / unit) % total;
        for (size_t i = 0; i < dash.size(); ++i) {
            if (pos < dash[i]) {
                // The odd entries of the pattern are the gaps. Gap is reported apart from the
                // result, because only a one-pixel pen may fill gaps with the background colour.
                gap = (i % 2) == 1;
                return !gap;
            }
            pos -= dash[i];
        }
        return true;
    };
    size_t n = Pts.size();
    // Pts is not empty here, so n - 1 cannot wrap around. A single point in an open line gives no
    // segment at all.
    size_t segments = Closed ? n : n - 1;
    if (w == 1) {
        for (size_t i = 0; i < segments; ++i) {
            TPoint a = Pts[i], b = Pts[(i + 1) % n];
            if (total == 0 && a.y == b.y && a.x != b.x) {
                // A solid horizontal line is one span.
                int x1 = a.x < b.x ? a.x : b.x + 1, x2 = a.x < b.x ? b.x : a.x + 1;
                // The start is included and the end is not, in either direction: from 2 to 5
                // paints 2, 3 and 4, while from 5 to 2 gives x1 = 3 and x2 = 6 and paints 3, 4 and
                // 5.
                SpanRop2(a.y, x1, x2, color, rop);
                continue;
            }
            if (total == 0 && a.x == b.x && a.y != b.y) {
                // A solid vertical line is one column (the grids draw hundreds).
                int y1 = a.y < b.y ? a.y : b.y + 1, y2 = a.y < b.y ? b.y : a.y + 1;
                // The same rule as for the horizontal line, turned upright: the start row is
                // painted and the end row is left to the next segment.
                ColumnRop2(a.x, y1, y2, color, rop);
                continue;
            }
            WalkLine(a.x, a.y, b.x, b.y, [&](int x, int y) {
                bool gap;
                // In a gap the background colour is painted only in OPAQUE mode; otherwise the old
                // pixel stays. The step is counted either way.
                if (styleOn(gap)) PixelRop2(x, y, color, rop);
                else if (gap && State.BkMode == OPAQUE) PixelRop2(x, y, back, rop);
                ++step;
            });
        }
        return;
    }
    // A wide pen: a disc (round ends) or a square stamped along the path.
    TRowSet set;
    // The stamp covers -r0 to r1 around the path, w pixels in all. An even width has its extra
    // pixel at the right and bottom: w = 4 gives r0 = 1 and r1 = 2.
    int r0 = (w - 1) / 2, r1 = w - 1 - r0;
    bool square = pen.Cap() != pcRound;
    auto stamp = [&](int cx, int cy) {
        // The disc's centre lies between pixels for an even width. With w = 4, c is 0.5 and the
        // radius 2, and the four rows come out 2, 4, 4 and 2 pixels wide. The tiny 1e-9 keeps an
        // edge that falls exactly on a pixel from being lost to rounding.
        double c = (r1 - r0) / 2.0, radius = w / 2.0;
        for (int dy = -r0; dy <= r1; ++dy) {
            if (square) {
                set.Add(cy + dy, cx - r0, cx + r1 + 1);
                continue;
            }
            double fy = dy - c;
            double half = std::sqrt(std::max(0.0, radius * radius - fy * fy));
            set.Add(cy + dy, cx + int(std::ceil(c - half - 1e-9)), cx + int(std::floor(c + half + 1e-9)) + 1);
        }
    };
    for (size_t i = 0; i < segments; ++i) {
        TPoint a = Pts[i], b = Pts[(i + 1) % n];
        WalkLine(a.x, a.y, b.x, b.y, [&](int x, int y) {
            bool gap;
            // A wide pen leaves its gaps unpainted in either background mode.
            if (styleOn(gap)) stamp(x, y);
            ++step;
        });
    }
    // The last point of an open line gets its own stamp whatever the dash position. A single point
    // therefore becomes a dot with a wide pen, but nothing with a one-pixel pen.
    if (!Closed) stamp(Pts.back().x, Pts.back().y);
    int top;
    // The stamps overlap heavily. Merging them into rows before painting keeps modes such as xor
    // from undoing pixels that several stamps share.
    auto rows = set.Rows(top);
    TBrushPaint p;
    p.K = TBrushPaint::Solid;
    p.Color = color;
    Rows(top, rows, p, rop);
}

// Paints a closed shape given as rows: the brush on Inner, then the pen on what Outer has beyond
// Inner. The two areas do not overlap, so each pixel meets the raster operation once. Both use the
// operation of the pen's mode.
void TCanvasImpl::Figure(int Top, const std::vector<std::vector<int32_t>>& Outer, int InnerTop,
                         const std::vector<std::vector<int32_t>>& Inner) {
    int rop = PenModeToRop2(State.Pen->Mode());
    Rows(InnerTop, Inner, MakeBrush(*State.Brush), rop);
    if (!PenVisible()) return;
    TBrushPaint pen;
    pen.K = TBrushPaint::Solid;
    pen.Color = ToPixel(ColorToRGB(State.Pen->Color()));
    Rows(Top, SubtractRows(Top, Outer, InnerTop, Inner), pen, rop);
}

// The general blit. The destination and source rectangles are in the device coordinates of their
// own canvases, and negative sizes mirror. It handles stretching, a mask, a colour key and the
// change between monochrome and colour. It returns false, with nothing painted, when there is no
// surface, a size is 0 or a needed source is missing.
bool TCanvasImpl::BlitPerPixel(int DX, int DY, int DW, int DH, TCanvasImpl* Src, int SX, int SY, int SW,
                               int SH, uint32_t Rop, const TSurface* Mask, int MX, int MY, bool UseKey,
                               uint32_t Key) {
    if (!Surface || DW == 0 || DH == 0) return false;
    // The third byte of Rop is the operation for white mask pixels and the top byte the one for
    // the others. 0xAACC0020 with a mask copies the source where the mask is white (0xCC) and
    // keeps the destination elsewhere (0xAA).
    uint8_t fore = uint8_t(Rop >> 16), back = Mask ? uint8_t(Rop >> 24) : fore;
    // A colour key forces the source to be read, even if the operation itself would not use it.
    bool needS = RopUsesSource(fore) || RopUsesSource(back) || UseKey;
    const TSurface* ss = nullptr;
    int sox = 0, soy = 0;
    if (needS) {
        if (!Src || !Src->Surface || SW == 0 || SH == 0) return false;
        ss = Src->Surface;
        sox = Src->DeviceOrigin.x;
        soy = Src->DeviceOrigin.y;
    }
    // Mirroring: a negative size on one side only flips the copy.
    bool flipX = (DW < 0) != (SW < 0), flipY = (DH < 0) != (SH < 0);
    // A negative size counts back from the given corner, which stays inside:
    // (w - 1, 0, -w, h) covers the same columns as (0, 0, w, h).
    int dl = DW < 0 ? DX + DW + 1 : DX, dt = DH < 0 ? DY + DH + 1 : DY, dw = std::abs(DW), dh = std::abs(DH);
    int sl = SW < 0 ? SX + SW + 1 : SX, st = SH < 0 ? SY + SH + 1 : SY, sw = std::abs(SW), sh = std::abs(SH);
    // Without a source its size is set to that of the destination, so that no stretching takes
    // place.
    if (!needS) {
        sw = dw;
        sh = dh;
    }
    bool dstMono = Surface->Monochrome();
    bool srcMono = ss && ss->Monochrome();
    // Both canvases settle their pending colours, as the change between monochrome and colour
    // below uses the text and background colours.
    Select();
    if (Src) Src->Select();
    uint32_t textPx = ToPixel(State.TextColor), bkPx = ToPixel(State.BkColor);
    // Taken without ToPixel on purpose: it is compared with pixels of a colour source, and must
    // not be reduced to black or white for a monochrome destination.
    uint32_t srcBk = Src ? ColorRefToPixel(Src->State.BkColor) : White;
    TBrushPaint brush = MakeBrush(*State.Brush);
    bool needP = RopUsesPattern(fore) || RopUsesPattern(back);
    bool same = ss == Surface;
    // The source rows, copied first when source and destination share pixels.
    std::vector<uint32_t> copy;
    int copyL = sl + sox, copyT = st + soy;
    auto srcPixel = [&](int x, int y, bool& ok) -> uint32_t {
        int px = x + sox, py = y + soy;
        // A source pixel outside its surface is reported through ok, and the caller then leaves
        // the destination pixel as it was.
        ok = px >= 0 && py >= 0 && px < ss->Width() && py < ss->Height();
        if (!ok) return 0;
        if (same) return copy[size_t(py - copyT) * size_t(sw) + size_t(px - copyL)];
        return ss->GetPixel(px, py);
    };
    if (needS && same) {
        // A blit within one surface, such as scrolling, would otherwise read pixels it has already
        // overwritten. The whole source rectangle is therefore set aside first.
        copy.assign(size_t(sw) * size_t(sh), 0);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                copy[size_t(y) * size_t(sw) + size_t(x)] = ss->GetPixel(copyL + x, copyT + y);
    }
    // Stretching combines the source pixels that fall together; COLORONCOLOR
    // and HALFTONE keep one of them, the other modes AND or OR them.
    int mode = State.StretchMode;
    // Pixels are combined only where the copy shrinks in at least one direction; for an
    // enlargement there is nothing to merge.
    bool combine = (sw > dw || sh > dh) && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    std::vector<uint32_t> row, srow;
    // Whole spans can be moved only when each source pixel lands on one destination pixel
    // unchanged. If one surface is monochrome and the other is not, the colours need translating
    // pixel by pixel.
    bool direct = !flipX && !flipY && sw == dw && sh == dh && !Mask && !UseKey && srcMono == dstMono;
    for (int j = 0; j < dh; ++j) {
        int dy = dt + j;
        int jj = flipY ? dh - 1 - j : j;
        // The source rows that fall on destination row j, the last one exclusive. Shrinking 5 rows
        // to 2 gives rows 0 to 1 for the first and 2 to 4 for the second. The product is formed in
        // 64 bits against overflow.
        int sy0 = st + int(int64_t(jj) * sh / dh), sy1 = st + int(int64_t(jj + 1) * sh / dh);
        // When enlarging, both bounds can be equal, as for the first of 5 rows made from 2; at
        // least one source row is still needed.
        if (sy1 <= sy0) sy1 = sy0 + 1;
        ClipSpan(dy, dl, dl + dw, [&](int sy, int a, int b) {
            row.resize(size_t(b - a));
            if (direct) {
                // Same size, no mirror, no mask: whole spans at a time.
                int sx = sl + (a - DeviceOrigin.x - dl) + sox, syy = sy0 + soy;
                // The fast way needs the whole piece inside the source. A piece that hangs over
                // its edge falls through to the pixel loop, which skips the missing pixels.
                bool inside =
                    !needS || (sx >= 0 && syy >= 0 && sx + (b - a) <= ss->Width() && syy < ss->Height());
                if (inside) {
                    if (needS) {
                        srow.resize(size_t(b - a));
                        if (same)
                            std::copy_n(copy.begin() +
                                            long(size_t(syy - copyT) * size_t(sw) + size_t(sx - copyL)),
                                        b - a, srow.begin());
                        else ss->ReadSpan(sx, syy, b - a, srow.data());
                    }
                    // A plain copy does not depend on the old pixels, so they are not read. The
                    // return leaves only this clipped piece, not the blit.
                    if (fore == 0xCC) {
                        Surface->WriteSpan(a, sy, b - a, srow.data());
                        return;
                    }
                    if (fore == 0xF0 && brush.K == TBrushPaint::Solid) {
                        // A solid pattern copied: the span takes its colour.
                        std::fill(row.begin(), row.end(), brush.Color);
                        Surface->WriteSpan(a, sy, b - a, row.data());
                        return;
                    }
                    Surface->ReadSpan(a, sy, b - a, row.data());
                    for (int x = a; x < b; ++x) {
                        uint32_t p = 0;
                        // A brush that leaves the pixel out still has to supply a value to the
                        // operation, and counts as 0.
                        if (needP && !brush.At(x, sy, p)) p = 0;
                        uint32_t sv = needS ? srow[size_t(x - a)] : 0;
                        row[size_t(x - a)] = ApplyRop3(fore, p, sv, row[size_t(x - a)]);
                    }
                    Surface->WriteSpan(a, sy, b - a, row.data());
                    return;
                }
            }
            // The old pixels are needed for the operation and also for those skipped below, since
            // the whole piece is written back at the end.
            Surface->ReadSpan(a, sy, b - a, row.data());
            for (int x = a; x < b; ++x) {
                int i = x - DeviceOrigin.x - dl;
                // Mirroring only turns the index around: with dw = 10, column 0 takes what column
                // 9 would have had.
                int ii = flipX ? dw - 1 - i : i;
                uint32_t s = 0;
                bool ok = true;
                if (needS) {
                    int sx0 = sl + int(int64_t(ii) * sw / dw);
                    s = srcPixel(sx0, sy0, ok);
                    if (!ok) continue;
                    if (combine) {
                        int sx1 = std::max(sl + int(int64_t(ii + 1) * sw / dw), sx0 + 1);
                        // Folds all source pixels of this destination pixel into one. BLACKONWHITE
                        // uses AND, so a single black pixel survives the shrinking; WHITEONBLACK
                        // uses OR and keeps white ones.
                        for (int yy = sy0; yy < sy1; ++yy)
                            for (int xx = sx0; xx < sx1; ++xx) {
                                bool ok2;
                                uint32_t v = srcPixel(xx, yy, ok2);
                                if (!ok2) continue;
                                s = mode == BLACKONWHITE ? (s & v) : (s | v);
                            }
                    }
                    // The key is compared with the source's own colour, after the pixels are
                    // combined but before monochrome and colour are translated.
                    if (UseKey && s == Key) continue;
                    // Monochrome to colour: 0 is the text colour, 1 the background;
                    // colour to monochrome: the source's background colour is white.
                    if (srcMono && !dstMono) s = s == White ? bkPx : textPx;
                    else if (!srcMono && dstMono) s = s == srcBk ? White : 0;
                }
                uint32_t p = 0;
                if (needP && !brush.At(x, sy, p)) p = 0;
                uint8_t code = fore;
                if (Mask) {
                    // The mask is mirrored along with the copy, but it is not stretched: it is
                    // read one pixel for each destination pixel.
                    int mx = MX + ii, my = MY + (flipY ? dh - 1 - j : j);
                    code = Mask->GetPixel(mx, my) == White ? fore : back;
                }
                row[size_t(x - a)] = ApplyRop3(code, p, s, row[size_t(x - a)]);
            }
            Surface->WriteSpan(a, sy, b - a, row.data());
        });
    }
    return true;
}

// --- TCanvas: the device ---
TCanvas::TCanvas() : F(std::make_unique<TCanvasImpl>(this)) {
    // The state's font and brush are never replaced (restoring a saved state
    // assigns into them), so these hooks last as long as the canvas.
    TCanvasImpl* impl = F.get();
    F->State.Font->OnChange = TNotifyEvent([impl](TObject*) {
        impl->State.FontPending = true;
        impl->FitFont();
    });
    F->State.Brush->OnChange = TNotifyEvent([impl](TObject*) { impl->State.BrushPending = true; });
}

TCanvas::TCanvas(TSurface* Surface) : TCanvas() { SetSurface(Surface); }

TCanvas::~TCanvas() = default;

TSurface* TCanvas::Surface() const { return F->Surface; }

// The new surface starts with origin (0, 0) and no device clip. The drawing state, including the
// clip of the state and the saved states, is kept.
void TCanvas::SetSurface(TSurface* Surface) {
    F->Surface = Surface;
    F->DeviceOrigin = {0, 0};
    F->DeviceClip.reset();
    F->InvalidateClip();
}

void TCanvas::SetTextLayer(TTextLayer* Layer) { F->TextLayer = Layer; }

int TCanvas::PixelsPerInch() const { return F->PixelsPerInch; }

// Values of 0 or less are ignored. The font is refitted at once, so that its point size holds at
// the new resolution.
void TCanvas::SetPixelsPerInch(int Value) {
    if (Value <= 0 || Value == F->PixelsPerInch) return;
    F->PixelsPerInch = Value;
    F->FitFont();
}

int TCanvas::BitsPerPixel() const { return F->BitsPerPixel; }

// This is the depth that GetDeviceCaps reports; it is kept apart from the surface's own format.
// Values of 0 or less are ignored.
void TCanvas::SetBitsPerPixel(int Value) {
    if (Value > 0) F->BitsPerPixel = Value;
}

// A null canvas gives 0 for every index. Without a surface the width and height are 0, while depth
// and resolution come from the canvas and are still answered.
int GetDeviceCaps(const TCanvas* DC, int Index) {
    if (!DC) return 0;
    const TSurface* S = DC->Surface();
    switch (Index) {
    case BITSPIXEL: return DC->BitsPerPixel();
    case PLANES: return 1;
    case HORZRES: return S ? S->Width() : 0;
    case VERTRES: return S ? S->Height() : 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return DC->PixelsPerInch();
    default: return 0;
    }
}

void TCanvasImpl::FitFont() {
    TFont& font = *State.Font;
    if (font.PixelsPerInch() == PixelsPerInch) return;
    // Size first, at the old resolution: the same points give more pixels on
    // a finer device. Setting the size calls back here, now with nothing to do.
    int size = font.Size();
    font.SetPixelsPerInch(PixelsPerInch);
    font.SetSize(size);
}

// Sets the surface position of device point (0, 0). The clips are stored relative to it, so the
// cached visible region no longer fits after a change.
void TCanvas::SetDeviceOrigin(TPoint Origin) {
    F->DeviceOrigin = Origin;
    F->InvalidateClip();
}

TPoint TCanvas::DeviceOrigin() const { return F->DeviceOrigin; }

const TRegion* TCanvas::DeviceClip() const { return F->DeviceClip ? &*F->DeviceClip : nullptr; }

// Takes a copy of the region; null removes the limit. This clip is not part of the saved state, so
// RestoreDC does not bring an earlier one back.
void TCanvas::SetDeviceClip(const TRegion* Visible) {
    if (Visible) F->DeviceClip = *Visible;
    else F->DeviceClip.reset();
    F->InvalidateClip();
}

// Puts back the default drawing state and drops the saved states and the path. The surface, the
// device origin and the device clip stay.
void TCanvas::ResetState() {
    F->State = TDCState();
    F->Saved.clear();
    F->Path.clear();
    F->PathOpen = F->PathDone = false;
    F->InvalidateClip();
}

// As ResetState, but pen, brush and font survive. They are copied to locals first because
// ResetState overwrites those very objects. Assigning them back marks font and brush as changed,
// so the text and background colours are taken from them again.
void TCanvas::ResetDeviceState() {
    TPen pen;
    TBrush brush;
    TFont font;
    pen.Assign(Pen());
    brush.Assign(Brush());
    font.Assign(Font());
    ResetState();
    Pen()->Assign(&pen);
    Brush()->Assign(&brush);
    Font()->Assign(&font);
}

// Makes the next Select take the colours from the font and the brush again, which overrides
// colours set by direct calls.
void TCanvas::Refresh() {
    F->State.FontPending = true;
    F->State.BrushPending = true;
}

TPen* TCanvas::Pen() const { return F->State.Pen.get(); }
TBrush* TCanvas::Brush() const { return F->State.Brush.get(); }
TFont* TCanvas::Font() const { return F->State.Font.get(); }

// --- device state ---
// The direct colour calls first select what changed, so that the colour they
// set is not overridden by a font or brush chosen before them.
TColorRef TCanvas::SetTextColor(TColor Color) {
    F->Select();
    TColorRef old = F->State.TextColor;
    F->State.TextColor = ColorToRGB(Color);
    return old;
}
// Select runs here too, so that a font changed since the last drawing already shows in the answer.
TColorRef TCanvas::GetTextColor() const {
    F->Select();
    return F->State.TextColor;
}
TColorRef TCanvas::SetBkColor(TColor Color) {
    F->Select();
    TColorRef old = F->State.BkColor;
    F->State.BkColor = ColorToRGB(Color);
    return old;
}
TColorRef TCanvas::GetBkColor() const {
    F->Select();
    return F->State.BkColor;
}
// An unknown mode changes nothing, but the old mode is still returned. Select must come first, or
// a pending brush would later overwrite the mode set here.
int TCanvas::SetBkMode(int Mode) {
    F->Select();
    int old = F->State.BkMode;
    if (Mode == TRANSPARENT || Mode == OPAQUE) F->State.BkMode = Mode;
    return old;
}
int TCanvas::GetBkMode() const {
    F->Select();
    return F->State.BkMode;
}
// The raster operation has no field of its own: it is the mode of the pen, so this call and the
// pen's SetMode change the same thing. A code out of range is ignored.
int TCanvas::SetROP2(int Rop2) {
    int old = PenModeToRop2(F->State.Pen->Mode());
    if (Rop2 >= R2_BLACK && Rop2 <= R2_WHITE) F->State.Pen->SetMode(Rop2ToPenMode(Rop2));
    return old;
}
int TCanvas::GetROP2() const { return PenModeToRop2(F->State.Pen->Mode()); }
int TCanvas::SetStretchBltMode(int Mode) {
    int old = F->State.StretchMode;
    if (Mode >= BLACKONWHITE && Mode <= HALFTONE) F->State.StretchMode = Mode;
    return old;
}
int TCanvas::GetStretchBltMode() const { return F->State.StretchMode; }
int TCanvas::SetPolyFillMode(int Mode) {
    int old = F->State.PolyFillMode;
    if (Mode == ALTERNATE || Mode == WINDING) F->State.PolyFillMode = Mode;
    return old;
}
int TCanvas::GetPolyFillMode() const { return F->State.PolyFillMode; }
uint32_t TCanvas::SetTextAlign(uint32_t Align) {
    uint32_t old = F->State.TextAlign;
    F->State.TextAlign = Align;
    return old;
}
uint32_t TCanvas::GetTextAlign() const { return F->State.TextAlign; }
int TCanvas::SetTextCharacterExtra(int Extra) {
    int old = F->State.CharExtra;
    F->State.CharExtra = Extra;
    return old;
}
int TCanvas::GetTextCharacterExtra() const { return F->State.CharExtra; }
// The origin is in device coordinates and is not mapped; MakeBrush adds the device origin to it.
TPoint TCanvas::SetBrushOrg(TPoint Origin) {
    TPoint old = F->State.BrushOrg;
    F->State.BrushOrg = Origin;
    return old;
}
uint32_t TCanvas::CopyMode() const { return F->State.CopyMode; }
void TCanvas::SetCopyMode(uint32_t Rop) { F->State.CopyMode = Rop; }
uint32_t TCanvas::TextFlags() const { return F->State.TextFlags; }
void TCanvas::SetTextFlags(uint32_t Flags) { F->State.TextFlags = Flags; }

// --- mapping ---
int TCanvas::SetMapMode(int Mode) {
    int old = F->State.MapMode;
    // An unsupported mode is refused with 0 and the mapping stays as it was.
    if (Mode != MM_TEXT && Mode != MM_ANISOTROPIC && Mode != MM_ISOTROPIC) return 0;
    F->State.MapMode = Mode;
    // Returning to MM_TEXT resets the extents, so that a scaled mode chosen later starts at one to
    // one. The origins are kept.
    if (Mode == MM_TEXT) {
        F->State.WindowExt = {1, 1};
        F->State.ViewportExt = {1, 1};
    }
    return old;
}
int TCanvas::GetMapMode() const { return F->State.MapMode; }
TPoint TCanvas::SetWindowOrg(TPoint Origin) {
    TPoint old = F->State.WindowOrg;
    F->State.WindowOrg = Origin;
    return old;
}
TPoint TCanvas::SetViewportOrg(TPoint Origin) {
    TPoint old = F->State.ViewportOrg;
    F->State.ViewportOrg = Origin;
    return old;
}
TSize TCanvas::SetWindowExt(TSize Extent) {
    TSize old = F->State.WindowExt;
    // Extents count only in the scaled modes, and never as 0.
    if (F->State.MapMode != MM_TEXT && Extent.cx != 0 && Extent.cy != 0) F->State.WindowExt = Extent;
    return old;
}
TSize TCanvas::SetViewportExt(TSize Extent) {
    TSize old = F->State.ViewportExt;
    // A zero extent would make ToLogical divide by 0, as a zero window extent would in ToDevice.
    if (F->State.MapMode != MM_TEXT && Extent.cx != 0 && Extent.cy != 0) F->State.ViewportExt = Extent;
    return old;
}
TPoint TCanvas::GetWindowOrg() const { return F->State.WindowOrg; }
TPoint TCanvas::GetViewportOrg() const { return F->State.ViewportOrg; }
TSize TCanvas::GetWindowExt() const { return F->State.WindowExt; }
TSize TCanvas::GetViewportExt() const { return F->State.ViewportExt; }
void TCanvas::LPtoDP(std::span<TPoint> Points) const {
    for (auto& p : Points) p = F->ToDevice(p);
}
void TCanvas::DPtoLP(std::span<TPoint> Points) const {
    for (auto& p : Points) p = F->ToLogical(p);
}
TPoint TCanvas::LPtoDP(TPoint P) const { return F->ToDevice(P); }
TPoint TCanvas::DPtoLP(TPoint P) const { return F->ToLogical(P); }
// A negative extent can swap the edges: mirrored one to one, left 0 and right 10 become 0 and -10.
// The result is put in order, so that Left stays the smaller one.
TRect TCanvas::LPtoDP(const TRect& R) const {
    return NormalizedRect(TRect(F->ToDevice(R.TopLeft()), F->ToDevice(R.BottomRight())));
}
TRect TCanvas::DPtoLP(const TRect& R) const {
    return NormalizedRect(TRect(F->ToLogical(R.TopLeft()), F->ToLogical(R.BottomRight())));
}

// --- clipping ---
namespace {
// The area a clip starts from when there was none: the box of the device clip, else the surface
// seen from the device origin, else a rectangle large enough for ordinary coordinates.
TRect DeviceBounds(const TCanvasImpl& F) {
    if (F.DeviceClip) return F.DeviceClip->Box();
    if (F.Surface)
        return {-F.DeviceOrigin.x, -F.DeviceOrigin.y, F.Surface->Width() - F.DeviceOrigin.x,
                F.Surface->Height() - F.DeviceOrigin.y};
    return {-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};
}
}  // namespace

int TCanvas::SelectClipRgn(const TRegion* Region) { return ExtSelectClipRgn(Region, RGN_COPY); }

// Changes the clip of the state by a region in device coordinates. Null is allowed only with
// RGN_COPY, where it removes the clip. The region is copied, and the answer is the kind of the
// resulting clip.
int TCanvas::ExtSelectClipRgn(const TRegion* Region, int Mode) {
    auto& clip = F->State.Clip;
    if (Mode == RGN_COPY) {
        if (Region) clip = *Region;
        else clip.reset();
    } else {
        if (!Region || Mode < RGN_AND || Mode > RGN_DIFF) return RGN_ERROR;
        // Without a clip, everything on the device is visible. Combining has to start from that
        // area, or excluding a rectangle would have nothing to take it from.
        TRegion current = clip ? *clip : TRegion(DeviceBounds(*F));
        clip = TRegion::Combine(current, *Region, Mode);
    }
    F->InvalidateClip();
    return clip ? clip->Kind() : SIMPLEREGION;
}

// The rectangle is logical and is mapped first, while ExtSelectClipRgn works in device
// coordinates.
int TCanvas::IntersectClipRect(int Left, int Top, int Right, int Bottom) {
    TRegion r(LPtoDP(TRect{Left, Top, Right, Bottom}));
    return ExtSelectClipRgn(&r, RGN_AND);
}

int TCanvas::ExcludeClipRect(int Left, int Top, int Right, int Bottom) {
    TRegion r(LPtoDP(TRect{Left, Top, Right, Bottom}));
    return ExtSelectClipRgn(&r, RGN_DIFF);
}

int TCanvas::OffsetClipRgn(int Dx, int Dy) {
    auto& clip = F->State.Clip;
    if (clip) {
        clip->Offset(F->ScaleX(Dx) * (F->Mirrored() ? -1 : 1), F->ScaleY(Dy));
        F->InvalidateClip();
        return clip->Kind();
    }
    return SIMPLEREGION;
}

// Only the clip of the state is answered, not the device clip. With 0 there is none, and Region is
// left untouched.
int TCanvas::GetClipRgn(TRegion& Region) const {
    if (!F->State.Clip) return 0;
    Region = *F->State.Clip;
    return 1;
}

// The visible region is in surface coordinates, so its box first goes back by the device origin
// and then through the mapping to logical coordinates.
int TCanvas::GetClipBox(TRect& Box) const {
    const TRegion& eff = F->Effective();
    TRect b = eff.Box();
    OffsetRect(b, -F->DeviceOrigin.x, -F->DeviceOrigin.y);
    Box = DPtoLP(b);
    return eff.Kind();
}

TRect TCanvas::ClipRect() const {
    TRect r;
    GetClipBox(r);
    return r;
}

// The way opposite to GetClipBox: mapped to the device, then moved by the device origin onto the
// surface, where the visible region lives.
bool TCanvas::RectVisible(const TRect& R) const {
    TRect d = LPtoDP(R);
    OffsetRect(d, F->DeviceOrigin.x, F->DeviceOrigin.y);
    return F->Effective().Intersects(d);
}

bool TCanvas::PtVisible(int X, int Y) const {
    TPoint d = F->ToDevice({X, Y});
    return F->Effective().Contains(d.x + F->DeviceOrigin.x, d.y + F->DeviceOrigin.y);
}

// --- saved states ---
int TCanvas::SaveDC() {
    // Stores a full copy of the state, with pen, brush and font. The answer is its number, counted
    // from 1, which RestoreDC accepts.
    F->Saved.push_back(F->State);
    return int(F->Saved.size());
}

bool TCanvas::RestoreDC(int Saved) {
    int depth = int(F->Saved.size());
    // A negative number counts back from the latest: with three saved states, -1 means the third
    // and -3 the first. 0 comes out below 1 or is already 0, and is refused.
    int target = Saved < 0 ? depth + Saved + 1 : Saved;
    if (target < 1 || target > depth) return false;
    F->State = F->Saved[size_t(target - 1)];
    // The restored state and all those saved after it are dropped, so it cannot be restored a
    // second time.
    F->Saved.resize(size_t(target - 1));
    F->InvalidateClip();
    return true;
}

// --- figures ---
TPoint TCanvas::PenPos() const { return F->State.PenPos; }

namespace {
// Points are stored in device coordinates as mapped at this moment; a later change of the mapping
// does not move them. A closed figure takes no more points, so a new one is started after it.
void PathPoint(TCanvasImpl& F, TPoint Logical, bool NewFigure) {
    TPoint d = F.ToDevice(Logical);
    if (NewFigure || F.Path.empty() || F.Path.back().Closed) F.Path.push_back({});
    F.Path.back().Points.push_back({double(d.x), double(d.y)});
}
void PathClosed(TCanvasImpl& F, std::span<const TPoint> Logical) {
    TPathFigure fig;
    for (const TPoint& p : Logical) {
        TPoint d = F.ToDevice(p);
        fig.Points.push_back({double(d.x), double(d.y)});
    }
    fig.Closed = true;
    F.Path.push_back(std::move(fig));
}
}  // namespace

void TCanvas::MoveTo(int X, int Y) {
    F->State.PenPos = {X, Y};
    if (F->PathOpen) PathPoint(*F, {X, Y}, true);
}

void TCanvas::LineTo(int X, int Y) {
    TPoint from = F->State.PenPos;
    F->State.PenPos = {X, Y};
    if (F->PathOpen) {
        // A line without an open figure to extend starts one at the pen position, so the path has
        // both ends of the line.
        if (F->Path.empty() || F->Path.back().Closed) PathPoint(*F, from, true);
        PathPoint(*F, {X, Y}, false);
        return;
    }
    F->Changing();
    // With a one-pixel pen the end pixel itself is not painted; the next LineTo starts with it.
    F->PenPolyline({F->ToDevice(from), F->ToDevice({X, Y})}, false);
    F->Changed();
}

// Fewer than two points draw nothing and raise no event. The pen position is neither used nor
// moved.
void TCanvas::Polyline(std::span<const TPoint> Points) {
    if (Points.size() < 2) return;
    if (F->PathOpen) {
        PathPoint(*F, Points[0], true);
        for (size_t i = 1; i < Points.size(); ++i) PathPoint(*F, Points[i], false);
        return;
    }
    std::vector<TPoint> d;
    d.reserve(Points.size());
    for (const TPoint& p : Points) d.push_back(F->ToDevice(p));
    F->Changing();
    F->PenPolyline(d, false);
    F->Changed();
}

void TCanvas::PolyPolyline(std::span<const TPoint> Points, std::span<const int> Counts) {
    size_t at = 0;
    for (int n : Counts) {
        // A negative count, or one that goes past the points, ends the loop; the lines before it
        // are already drawn.
        if (n < 0 || at + size_t(n) > Points.size()) break;
        Polyline(Points.subspan(at, size_t(n)));
        at += size_t(n);
    }
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
    int n = int(Points.size());
    PolyPolygon(Points, std::span<const int>(&n, 1));
}

// Draws several polygons as one figure. Their edges are scanned together, so where they overlap
// the fill mode decides what is inside, and one can cut a hole in another. The outlines are drawn
// afterwards, over the filling.
void TCanvas::PolyPolygon(std::span<const TPoint> Points, std::span<const int> Counts) {
    if (F->PathOpen) {
        size_t at = 0;
        for (int n : Counts) {
            if (n < 0 || at + size_t(n) > Points.size()) break;
            PathClosed(*F, Points.subspan(at, size_t(n)));
            at += size_t(n);
        }
        return;
    }
    std::vector<TPoint> d;
    for (const TPoint& p : Points) d.push_back(F->ToDevice(p));
    F->Changing();
    int top;
    auto rows = ScanEdges(PolygonEdges(d, Counts), F->State.PolyFillMode, top);
    F->Rows(top, rows, F->MakeBrush(*F->State.Brush), PenModeToRop2(F->State.Pen->Mode()));
    size_t at = 0;
    for (int n : Counts) {
        if (n < 2 || at + size_t(n) > d.size()) break;
        F->PenPolyline(std::vector<TPoint>(d.begin() + long(at), d.begin() + long(at) + n), true);
        at += size_t(n);
    }
    F->Changed();
}

namespace {
// The pen area and the brush area of a box figure: the pen runs inside the
// box (a wide pen is centred on its edge unless it is an inside-frame pen);
// without a pen the brush covers one pixel less at the right and bottom.
void FigureBoxes(const TCanvasImpl& F, const TRect& Box, TRect& Outer, TRect& Inner) {
    Outer = Box;
    if (!F.PenVisible()) {
        Outer.Right -= 1;
        Outer.Bottom -= 1;
        Inner = Outer;
        return;
    }
    int w = F.PenWidth();
    if (w > 1 && F.State.Pen->Style() != psInsideFrame) {
        // A wide pen is centred on the edge, so the outer box grows. With w = 4, a = 1 and b = 2:
        // a box from 10 to 20 gives an outer one from 9 to 22 and an inner one from 13 to 18.
        int a = (w - 1) / 2, b = w - 1 - a;
        Outer = {Box.Left - a, Box.Top - a, Box.Right + b, Box.Bottom + b};
    }
    Inner = Outer;
    InflateRect(Inner, -w, -w);
    // A pen wider than half the box would turn the inner box inside out; it is made empty instead,
    // and the outline fills the figure.
    if (Inner.Right < Inner.Left) Inner.Right = Inner.Left;
    if (Inner.Bottom < Inner.Top) Inner.Bottom = Inner.Top;
}
}  // namespace

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    if (F->PathOpen) {
        TPoint pts[4] = {{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}};
        PathClosed(*F, pts);
        return;
    }
    TRect box = LPtoDP(TRect{X1, Y1, X2, Y2});
    TRect outer, inner;
    FigureBoxes(*F, box, outer, inner);
    F->Changing();
    int rop = PenModeToRop2(F->State.Pen->Mode());
    // The filling covers only the inner box and the outline the rest, so that in an inverting mode
    // no pixel is changed by both.
    F->RectBrush(inner, F->MakeBrush(*F->State.Brush), rop);
    if (F->PenVisible() && !IsRectEmpty(outer)) {
        // A one-pixel outline goes along the pixels as a line, which lets the dash patterns apply.
        // Right and Bottom are exclusive, hence the - 1.
        if (F->PenWidth() == 1) {
            std::vector<TPoint> path = {{outer.Left, outer.Top},
                                        {outer.Right - 1, outer.Top},
                                        {outer.Right - 1, outer.Bottom - 1},
                                        {outer.Left, outer.Bottom - 1}};
            // A box one pixel thick is filled directly. As a closed line the pen would go there
            // and back over the same pixels, and an xor mode would undo them.
            if (outer.Width() == 1 || outer.Height() == 1) {
                TBrushPaint p;
                p.K = TBrushPaint::Solid;
                p.Color = F->ToPixel(ColorToRGB(F->State.Pen->Color()));
                F->RectBrush(outer, p, rop);
            } else {
                F->PenPolyline(path, true);
            }
        } else {
            // A wide outline is the outer box less the inner one, painted in the pen's colour
            // without a dash pattern.
            TRegion ring = TRegion::Combine(TRegion(outer), TRegion(inner), RGN_DIFF);
            TBrushPaint p;
            p.K = TBrushPaint::Solid;
            p.Color = F->ToPixel(ColorToRGB(F->State.Pen->Color()));
            F->RegionBrush(ring, p, rop);
        }
    }
    F->Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int EllipseWidth, int EllipseHeight) {
    TRect box = LPtoDP(TRect{X1, Y1, X2, Y2});
    int ew = F->ScaleX(std::abs(EllipseWidth)), eh = F->ScaleY(std::abs(EllipseHeight));
    TRect outer, inner;
    FigureBoxes(*F, box, outer, inner);
    int w = F->PenVisible() ? F->PenWidth() : 0;
    F->Changing();
    auto o = RoundRectRows(outer, ew, eh);
    // The inner corners are smaller by the pen width on each side, which keeps the outline evenly
    // thick around the bend. At 0 they become square.
    auto i = RoundRectRows(inner, std::max(0, ew - 2 * w), std::max(0, eh - 2 * w));
    if (F->PenVisible()) F->Figure(outer.Top, o, inner.Top, i);
    else F->Rows(outer.Top, o, F->MakeBrush(*F->State.Brush), PenModeToRop2(F->State.Pen->Mode()));
    F->Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (F->PathOpen) {
        // In a path the ellipse is its outline as a polygon of short chords.
        std::vector<TPoint> pts;
        double cx = (X1 + X2) / 2.0, cy = (Y1 + Y2) / 2.0, rx = std::abs(X2 - X1) / 2.0,
               ry = std::abs(Y2 - Y1) / 2.0;
        // The 64 points start at the right end and go counter-clockwise, as y is subtracted from
        // the centre. They are logical points, which PathClosed maps.
        for (int k = 0; k < 64; ++k) {
            double a = k * 2 * std::numbers::pi / 64;
            pts.push_back({int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy - ry * std::sin(a)))});
        }
        PathClosed(*F, pts);
        return;
    }
    // An ellipse is a rounded rectangle whose corner ellipses are as large as the whole box.
    RoundRect(X1, Y1, X2, Y2, std::abs(X2 - X1), std::abs(Y2 - Y1));
}

namespace {
// An arc is only an outline; a pie adds the two radii and a chord the straight line between the
// ends, and both of these are filled.
enum class TArcKind { Arc, Pie, Chord };

// Angle of a point around a centre, counter-clockwise on the screen, in [0, 2 pi).
double ScreenAngle(double Dx, double Dy) {
    // Screen rows grow downwards, so Dy is negated: a point straight above the centre has Dy < 0
    // and gets pi / 2.
    double a = std::atan2(-Dy, Dx);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

// Draws the part of the ellipse in the box that runs counter-clockwise from the ray through the
// third point to the ray through the fourth. The points give only directions from the centre and
// need not lie on the ellipse. The filling comes first, then the curve, then the straight lines.
void ArcFigure(TCanvasImpl& F, TArcKind Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4,
               int Y4) {
    TRect box = NormalizedRect(TRect(F.ToDevice({X1, Y1}), F.ToDevice({X2, Y2})));
    if (IsRectEmpty(box)) return;
    TPoint s = F.ToDevice({X3, Y3}), e = F.ToDevice({X4, Y4});
    double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
    double a0 = ScreenAngle(s.x - cx, s.y - cy), a1 = ScreenAngle(e.x - cx, e.y - cy);
    // Mirroring reverses the sense of rotation on the screen. Swapping the ends keeps the same
    // part of the ellipse.
    if (F.Mirrored()) std::swap(a0, a1);
    double sweep = a1 - a0;
    // Brings the sweep above 0, so that two equal rays give the whole ellipse rather than nothing.
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    auto inSector = [&](double px, double py) {
        // The angle is measured from the start ray, which lets a sector cross angle 0. With a
        // start of 3 pi / 2 and a sweep of pi, angle 0 becomes pi / 2 and is inside.
        double a = ScreenAngle(px - cx, py - cy) - a0;
        if (a < 0) a += 2 * std::numbers::pi;
        return a <= sweep;
    };
    // The pixel where a ray leaves the ellipse, inside the box: a point on its
    // right or bottom edge lies in the box's last pixel, and the sine and
    // cosine's rounding (the sine of pi is not quite 0) never tips a point on
    // an axis into the pixel beside it, so both ends of a diameter share a row.
    double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    auto onEllipse = [&](double a) {
        const int x = int(std::floor(cx + rx * std::cos(a) + 1e-9)),
                  y = int(std::floor(cy - ry * std::sin(a) + 1e-9));
        return TPoint{std::clamp(x, box.Left, box.Right - 1), std::clamp(y, box.Top, box.Bottom - 1)};
    };
    TPoint ps = onEllipse(a0), pe = onEllipse(a0 + sweep);
    // The chord's side: points on the same side of the chord as the arc's middle.
    double am = a0 + sweep / 2;
    double mx = cx + rx * std::cos(am), my = cy - ry * std::sin(am);
    auto side = [&](double px, double py) {
        // A cross product whose sign tells on which side of the line from ps to pe a point lies,
        // measured between pixel centres. A chord keeps the points with the same sign as the
        // middle of its arc.
        return (pe.x + 0.5 - ps.x - 0.5) * (py - ps.y - 0.5) - (pe.y - ps.y) * (px - ps.x - 0.5);
    };
    double ms = side(mx, my);
    TRect outer, inner;
    FigureBoxes(F, box, outer, inner);
    int w = F.PenVisible() ? F.PenWidth() : 0;
    // Takes the rows of the full ellipse in b and keeps the pixels whose centres lie in the
    // sector, or on the arc's side of the chord when a chord is filled. A row can fall into two
    // runs, when the sector leaves out its middle.
    auto filter = [&](const TRect& b, int Ew, int Eh, bool Interior) {
        std::vector<std::vector<int32_t>> rows;
        for (int y = b.Top; y < b.Bottom; ++y) {
            std::vector<int32_t> row;
            int l, r;
            if (RoundRectRow(b, Ew, Eh, y, l, r)) {
                int runStart = INT32_MIN;
                // Goes one step past the last pixel, where in stays false, so that a run still
                // open is closed at r. INT32_MIN stands for no open run.
                for (int x = l; x <= r; ++x) {
                    bool in = false;
                    if (x < r) {
                        double px = x + 0.5, py = y + 0.5;
                        if (Kind == TArcKind::Chord && Interior)
                            in = sweep >= 2 * std::numbers::pi - 1e-12 || (side(px, py) * ms >= 0);
                        else in = inSector(px, py);
                    }
                    if (in && runStart == INT32_MIN) runStart = x;
                    if (!in && runStart != INT32_MIN) {
                        row.push_back(runStart);
                        row.push_back(x);
                        runStart = INT32_MIN;
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    };
    int rop = PenModeToRop2(F.State.Pen->Mode());
    if (Kind != TArcKind::Arc) {
        auto fill = filter(inner, inner.Width(), inner.Height(), true);
        F.Rows(inner.Top, fill, F.MakeBrush(*F.State.Brush), rop);
    }
    if (!F.PenVisible()) return;
    // The curved part of the outline: the ring between the two ellipses, within the sector.
    auto o = filter(outer, outer.Width(), outer.Height(), false);
    // The whole inner ellipse is taken away, not just its sector, which leaves a band of the pen's
    // thickness along the curve.
    auto i = RoundRectRows(inner, inner.Width(), inner.Height());
    TBrushPaint pen;
    pen.K = TBrushPaint::Solid;
    pen.Color = F.ToPixel(ColorToRGB(F.State.Pen->Color()));
    F.Rows(outer.Top, SubtractRows(outer.Top, o, inner.Top, i), pen, rop);
    (void)w;
    if (Kind == TArcKind::Pie) {
        TPoint c{int(std::floor(cx)), int(std::floor(cy))};
        F.PenPolyline({ps, c, pe}, false);
    } else if (Kind == TArcKind::Chord) {
        F.PenPolyline({pe, ps}, false);
    }
}
}  // namespace

// Both events are raised even when the box is empty and nothing is painted.
void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    F->Changing();
    ArcFigure(*F, TArcKind::Arc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    F->Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    F->Changing();
    ArcFigure(*F, TArcKind::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    F->Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    F->Changing();
    ArcFigure(*F, TArcKind::Chord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    F->Changed();
}

void TCanvas::FillRect(const TRect& R) { FillRect(R, *F->State.Brush); }

// Fills with a plain copy, whatever the mode of the pen, and draws no outline.
void TCanvas::FillRect(const TRect& R, const TBrush& Brush) {
    F->Changing();
    F->RectBrush(LPtoDP(R), F->MakeBrush(Brush), R2_COPYPEN);
    F->Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    TRect d = LPtoDP(R);
    if (IsRectEmpty(d)) return;
    F->Changing();
    TBrushPaint b = F->MakeBrush(*F->State.Brush);
    F->RectBrush({d.Left, d.Top, d.Right, d.Top + 1}, b, R2_COPYPEN);
    F->RectBrush({d.Left, d.Bottom - 1, d.Right, d.Bottom}, b, R2_COPYPEN);
    // The sides leave out the first and last rows, which already have the corners.
    F->RectBrush({d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1}, b, R2_COPYPEN);
    F->RectBrush({d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1}, b, R2_COPYPEN);
    F->Changed();
}

void TCanvas::InvertRect(const TRect& R) {
    TRect d = LPtoDP(R);
    F->Changing();
    // R2_NOT ignores the colour passed, and inverting the same rectangle twice brings the old
    // pixels back.
    for (int y = d.Top; y < d.Bottom; ++y) F->SpanRop2(y, d.Left, d.Right, 0, R2_NOT);
    F->Changed();
}

void TCanvas::DrawFocusRect(const TRect& R) {
    TRect d = LPtoDP(R);
    if (IsRectEmpty(d)) return;
    F->Changing();
    // Every other pixel of the frame, by the parity of its device position.
    auto dot = [&](int x, int y) {
        // The dots depend on the pixel's position and not on the rectangle, and they invert.
        // Drawing the same rectangle again therefore erases it.
        if (((x + y) & 1) == 0) F->PixelRop2(x, y, 0, R2_NOT);
    };
    for (int x = d.Left; x < d.Right; ++x) {
        dot(x, d.Top);
        // In a rectangle of one row the top and bottom are the same pixels, and inverting them
        // twice would show nothing. The test for the right side below has the same purpose.
        if (d.Bottom - 1 > d.Top) dot(x, d.Bottom - 1);
    }
    for (int y = d.Top + 1; y < d.Bottom - 1; ++y) {
        dot(d.Left, y);
        if (d.Right - 1 > d.Left) dot(d.Right - 1, y);
    }
    F->Changed();
}

void TCanvas::FillRgn(const TRegion& Region, const TBrush& Brush) {
    F->Changing();
    F->RegionBrush(Region, F->MakeBrush(Brush), R2_COPYPEN);
    F->Changed();
}

// Unlike FillRgn, this combines the brush with the picture by the pen's mode.
void TCanvas::PaintRgn(const TRegion& Region) {
    F->Changing();
    F->RegionBrush(Region, F->MakeBrush(*F->State.Brush), PenModeToRop2(F->State.Pen->Mode()));
    F->Changed();
}

void TCanvas::FrameRgn(const TRegion& Region, const TBrush& Brush, int Width, int Height) {
    // The frame is the region less the region shrunk by the frame's width and height.
    TRegion shrunk = Region;
    // A pixel stays in the shrunk region only if it is still covered with the region moved by the
    // width and height in all eight directions. For Width = 2, dx takes -2, 0 and 2; for 0 the
    // step of at least 1 lets the loop end after dx = 0.
    for (int dx = -Width; dx <= Width; dx += std::max(1, Width)) {
        for (int dy = -Height; dy <= Height; dy += std::max(1, Height)) {
            TRegion moved = Region;
            moved.Offset(dx, dy);
            shrunk = TRegion::Combine(shrunk, moved, RGN_AND);
        }
    }
    FillRgn(TRegion::Combine(Region, shrunk, RGN_DIFF), Brush);
}

void TCanvas::InvertRgn(const TRegion& Region) {
    F->Changing();
    for (const auto& band : Region.Bands())
        for (int y = band.Top; y < band.Bottom; ++y)
            for (size_t k = 0; k + 1 < band.Xs.size(); k += 2)
                F->SpanRop2(y, band.Xs[k], band.Xs[k + 1], 0, R2_NOT);
    F->Changed();
}

TColor TCanvas::Pixel(int X, int Y) const {
    TPoint d = F->ToDevice({X, Y});
    int sx = d.x + F->DeviceOrigin.x, sy = d.y + F->DeviceOrigin.y;
    // Outside the visible region, or without a surface, the answer is -1, which is not a pixel's
    // colour.
    if (!F->Surface || !F->Effective().Contains(sx, sy)) return -1;
    return TColor(PixelToColorRef(F->Surface->GetPixel(sx, sy)));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    TPoint d = F->ToDevice({X, Y});
    F->Changing();
    F->PixelRop2(d.x, d.y, F->ToPixel(ColorToRGB(Color)), R2_COPYPEN);
    F->Changed();
}

// --- blits ---
bool TCanvas::BitBlt(int X, int Y, int Width, int Height, const TCanvas* Source, int SX, int SY,
                     uint32_t Rop) {
    // The source size is given in the source's own units, so two canvases with different scales
    // still stretch the copy.
    return StretchBlt(X, Y, Width, Height, Source, SX, SY, Width, Height, Rop);
}

bool TCanvas::StretchBlt(int X, int Y, int Width, int Height, const TCanvas* Source, int SX, int SY, int SW,
                         int SH, uint32_t Rop) {
    // Maps both corners and takes their difference as the size. Neighbouring blits thus share
    // their mapped edge, without a gap or overlap from rounding, and a mirrored mapping gives a
    // negative size.
    TPoint d0 = F->ToDevice({X, Y}), d1 = F->ToDevice({X + Width, Y + Height});
    TCanvasImpl* src = Source ? Source->F.get() : nullptr;
    TPoint s0{SX, SY}, s1{SX + SW, SY + SH};
    if (src) {
        s0 = src->ToDevice(s0);
        s1 = src->ToDevice(s1);
    }
    F->Changing();
    bool ok = F->Blit(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, src, s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, Rop);
    F->Changed();
    return ok;
}

bool TCanvas::PatBlt(int X, int Y, int Width, int Height, uint32_t Rop) {
    // There is no source canvas here, so an operation that needs one is refused before any event
    // is raised.
    if (RopUsesSource(uint8_t(Rop >> 16))) return false;
    return StretchBlt(X, Y, Width, Height, nullptr, 0, 0, Width, Height, Rop);
}

bool TCanvas::MaskBlt(int X, int Y, int Width, int Height, const TCanvas* Source, int SX, int SY,
                      const TBitmap* Mask, int MX, int MY, uint32_t Rop) {
    // Without a mask no pixel takes the background operation, so its byte is removed from the
    // code.
    if (!Mask) return BitBlt(X, Y, Width, Height, Source, SX, SY, Rop & 0x00FFFFFF);
    TPoint d0 = F->ToDevice({X, Y}), d1 = F->ToDevice({X + Width, Y + Height});
    TCanvasImpl* src = Source ? Source->F.get() : nullptr;
    TPoint s0{SX, SY};
    // Only the source's corner is mapped. Its size is taken from the destination in device pixels,
    // so a masked blit does not stretch.
    if (src) s0 = src->ToDevice(s0);
    F->Changing();
    bool ok = F->Blit(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, src, s0.x, s0.y, d1.x - d0.x, d1.y - d0.y, Rop,
                      &Mask->Surface(), MX, MY);
    F->Changed();
    return ok;
}

bool TCanvas::TransparentBlt(int X, int Y, int Width, int Height, const TCanvas* Source, int SX, int SY,
                             int SW, int SH, TColor Transparent) {
    if (!Source) return false;
    TPoint d0 = F->ToDevice({X, Y}), d1 = F->ToDevice({X + Width, Y + Height});
    // The source corners go through the source's own mapping, which may differ from that of this
    // canvas.
    TPoint s0 = Source->F->ToDevice({SX, SY}), s1 = Source->F->ToDevice({SX + SW, SY + SH});
    F->Changing();
    bool ok = F->Blit(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, Source->F.get(), s0.x, s0.y, s1.x - s0.x,
                      s1.y - s0.y, SRCCOPY, nullptr, 0, 0, true, ColorRefToPixel(ColorToRGB(Transparent)));
    F->Changed();
    return ok;
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas* Source, const TRect& SourceRect) {
    StretchBlt(Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Source, SourceRect.Left, SourceRect.Top,
               SourceRect.Width(), SourceRect.Height(), F->State.CopyMode);
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Graphic->Draw(this, {X, Y, X + Graphic->Width(), Y + Graphic->Height()});
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Graphic->Draw(this, R);
}

// Works on a copy of the source part, so the bitmap passed in is not changed.
void TCanvas::BrushCopy(const TRect& Dest, const TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->Empty()) return;
    // The bitmap's pixels of Color become the brush, everything else is copied.
    TBitmap work(Source.Width(), Source.Height());
    work.Canvas()->BitBlt(0, 0, Source.Width(), Source.Height(), Bitmap->Canvas(), Source.Left, Source.Top,
                          SRCCOPY);
    uint32_t key = ColorRefToPixel(ColorToRGB(Color));
    TSurface& s = work.Surface();
    if (F->State.Brush->Style() == bsClear) {
        // A clear brush leaves what is below the pixels of Color.
        const int w = Dest.Width(), h = Dest.Height();
        if (w <= 0 || h <= 0) return;
        TBitmap under(w, h);
        // Starts from what is on the canvas now. Only pixels other than Color are laid over it, so
        // the old picture remains where Color was.
        under.Canvas()->BitBlt(0, 0, w, h, this, Dest.Left, Dest.Top, SRCCOPY);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Picks the nearest source pixel for each destination pixel: from a width of 3 to
                // 6, column 5 reads 5 * 3 / 6 = 2.
                const uint32_t p = s.GetPixel(x * s.Width() / w, y * s.Height() / h);
                if (p != key) under.Surface().SetPixel(x, y, p);
            }
        BitBlt(Dest.Left, Dest.Top, w, h, under.Canvas(), 0, 0, SRCCOPY);
        return;
    }
    TBrushPaint b = F->MakeBrush(*F->State.Brush);
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            uint32_t p;
            // Where the brush leaves a pixel out, as in the gaps of a transparent hatch, the pixel
            // keeps Color.
            if (s.GetPixel(x, y) == key && b.At(x, y, p)) s.SetPixel(x, y, p);
        }
    StretchBlt(Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), work.Canvas(), 0, 0, Source.Width(),
               Source.Height(), SRCCOPY);
}

// Draws a frame of Width rings, the left and top in one colour and the right and bottom in the
// other. R comes back as the area inside the frame: a width of 1 turns (0, 0, 10, 10) into (1, 1,
// 9, 9). The canvas's pen keeps the width and the last colour set here.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
    Canvas->Pen()->SetWidth(1);
    // During the loop Right and Bottom are the last pixels of the ring, not the exclusive edges;
    // the end of the function turns them back.
    R.Bottom -= 1;
    R.Right -= 1;
    for (int i = 0; i < Width; ++i) {
        Canvas->Pen()->SetColor(TopColor);
        TPoint top[3] = {{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}};
        Canvas->Polyline(top);
        Canvas->Pen()->SetColor(BottomColor);
        // The line goes on to Left - 1 because a polyline does not paint its end pixel; this way
        // the bottom left corner gets the bottom colour.
        TPoint bottom[3] = {{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left - 1, R.Bottom}};
        Canvas->Polyline(bottom);
        InflateRect(R, -1, -1);
    }
    R.Bottom += 1;
    R.Right += 1;
}
