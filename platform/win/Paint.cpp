// Invalidation, WM_PAINT and its order, device contexts on the top-level
// surfaces, scrolling of window contents, the non-client frame, and handing
// changed pixels to the display.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/win/Display.h"
#include "platform/win/WindowTree.h"

namespace wm {
namespace {

// Ties a device context handed out to a caller to the window it draws on. The HDC is the address
// of the owned canvas, so erasing the record destroys the canvas and ends the handle. Generation
// holds the surface's count when the context was made; ReleaseDC compares it with the current
// count to learn whether the pixels changed, and if so marks Box dirty. A context from
// GetDC(nullptr) leaves Wnd and Top null.
struct TDCRecord {
    std::unique_ptr<TCanvas> Canvas;
    HWND Wnd = nullptr;
    HWND Top = nullptr;
    uint64_t Generation = 0;
    TRect Box;  // what the context can touch, in surface coordinates
};

// State shared by all windows here. MaybeDirty is a hint that spares NextWindowToPaint a walk over
// every window: it may be true with nothing left to paint, and only a full search that finds
// nothing clears it. Scratch is the one-pixel surface behind contexts made without a window.
struct TPaintState {
    std::vector<TDCRecord> DCs;
    bool MaybeDirty = false;  // some window may wait for WM_PAINT
    TSurface Scratch{1, 1};
};

TPaintState& P() {
    static TPaintState State;
    return State;
}

// None stays with the window itself, All goes down through every level, and Default goes down
// until it meets a window with WS_CLIPCHILDREN.
enum class TChildMode { None, Default, All };

// Adds Area, in W's client coordinates, to the update region and carries it down into visible
// children. No message is sent here; the flags wait for NextWindowToPaint or UpdateWindow.
void InvalidateTree(TWindow& W, const TRegion& Area, bool Erase, TChildMode Mode, bool Frame) {
    TRegion Part = Area.Intersected(ClientRect(W));
    if (!Part.Empty()) {
        W.Update = TRegion::Combine(W.Update, Part, RGN_OR);
        // Erase can switch the flag on but not off, so an earlier request to erase survives a
        // later call without one.
        if (Erase) W.EraseNeeded = true;
        P().MaybeDirty = true;
    }
    if (Mode == TChildMode::None) return;
    // A parent with WS_CLIPCHILDREN gets contexts that leave its children out, so its painting
    // does not spoil them and they need no repaint of their own.
    if (Mode == TChildMode::Default && (W.Style & WS_CLIPCHILDREN)) return;
    if (Part.Empty()) return;
    for (TWindow* C : W.Children) {
        if (!(C->Style & WS_VISIBLE)) continue;
        TRegion InChild = TRegion::Combine(Part, CoveredArea(*C), RGN_AND);
        if (InChild.Empty()) continue;
        // Two shifts lead from the parent's client area to the child's. With the child at Left 10
        // and a left inset of 2, parent x 15 becomes 5 in the child's window and then 3 in its
        // client area.
        InChild.Offset(-C->Bounds.Left, -C->Bounds.Top);
        TInsets I = NonClientInsets(*C);
        TRect ClientInWindow = ClientRect(*C);
        OffsetRect(ClientInWindow, I.Left, I.Top);
        // Whatever remains after taking away the child's client rectangle lies on its frame, so
        // the frame must be redrawn even if the caller did not ask for it.
        if (Frame || !TRegion::Combine(InChild, TRegion(ClientInWindow), RGN_DIFF).Empty()) {
            C->FrameNeeded = true;
            P().MaybeDirty = true;
        }
        InChild.Offset(-I.Left, -I.Top);
        InvalidateTree(*C, InChild, Erase, Mode, Frame);
    }
}

// Takes Area, in W's client coordinates, out of the update region; a null Area empties it.
// FrameNeeded stays as it is, so a frame that is due will still be drawn.
void ValidateTree(TWindow& W, const TRegion* Area, TChildMode Mode) {
    if (Area) W.Update = TRegion::Combine(W.Update, *Area, RGN_DIFF);
    else W.Update.Clear();
    // A pending erase is dropped only when nothing is left to paint; otherwise the remaining part
    // still needs its background.
    if (W.Update.Empty()) W.EraseNeeded = false;
    if (Mode == TChildMode::None || (Mode == TChildMode::Default && (W.Style & WS_CLIPCHILDREN))) return;
    for (TWindow* C : W.Children) {
        if (!Area) {
            ValidateTree(*C, nullptr, Mode);
            continue;
        }
        TRegion InChild = *Area;
        TInsets I = NonClientInsets(*C);
        InChild.Offset(-C->Bounds.Left - I.Left, -C->Bounds.Top - I.Top);
        ValidateTree(*C, &InChild, Mode);
    }
}

// With RedrawOff set, the update region and frame flag are kept but do not count as work.
bool NeedsPaint(const TWindow& W) { return (!W.Update.Empty() || W.FrameNeeded) && !W.RedrawOff; }

// Searches depth first, the parent before its children, so a child is painted over its parent's
// fresh pixels. A hidden window or one with RedrawOff rules out its whole subtree. With a Filter
// the walk still passes through other windows to reach the wanted one.
TWindow* FindPaint(TWindow& W, HWND Filter) {
    if (!(W.Style & WS_VISIBLE) || W.RedrawOff) return nullptr;
    if (NeedsPaint(W) && (!Filter || W.Handle == Filter)) return &W;
    for (auto It = W.Children.rbegin(); It != W.Children.rend(); ++It)
        if (TWindow* Found = FindPaint(**It, Filter)) return Found;
    return nullptr;
}

// Builds a context for the client area or the whole window on the top-level window's surface. The
// clip is worked out once, here, so later changes to the window layout do not alter it.
HDC MakeDC(TWindow& W, bool Client, const TRegion* ClientClip) {
    TWindow* Top = TopLevelOf(&W);
    TPoint Origin = Client ? ClientOriginOnSurface(W) : WindowOriginOnSurface(W);
    TRegion Visible = VisibleRegion(W, Client, (W.Style & WS_CLIPCHILDREN) != 0);
    if (ClientClip) {
        // The extra clip arrives in client coordinates and has to be moved to surface coordinates
        // before it can be combined with Visible.
        TRegion Extra = *ClientClip;
        Extra.Offset(Origin.x, Origin.y);
        Visible = TRegion::Combine(Visible, Extra, RGN_AND);
    }
    TDCRecord R;
    R.Canvas = std::make_unique<TCanvas>(Top->Surface.get());
    R.Wnd = W.Handle;
    R.Top = Top->Handle;
    // Taken before the shift below, because MarkDirty expects surface coordinates while the canvas
    // wants its clip relative to Origin.
    R.Box = Visible.Box();
    Visible.Offset(-Origin.x, -Origin.y);
    R.Canvas->SetDeviceOrigin(Origin);
    R.Canvas->SetDeviceClip(&Visible);
    R.Generation = Top->Surface ? Top->Surface->Generation() : 0;
    // Moving the record into the vector moves the unique_ptr but not the canvas, so this address
    // stays valid when the vector grows.
    HDC DC = R.Canvas.get();
    P().DCs.push_back(std::move(R));
    return DC;
}

// The result points into the vector, so it must not be kept across a call that adds or removes a
// context.
TDCRecord* FindDC(HDC DC) {
    for (TDCRecord& R : P().DCs)
        if (R.Canvas.get() == DC) return &R;
    return nullptr;
}

// Moves the pixels of the surface that land in Dest (surface coordinates)
// from Dest offset back by (Dx, Dy), reading every source pixel before any is written.
void MovePixels(TSurface& S, const TRegion& Dest, int Dx, int Dy) {
    if (Dest.Empty() || S.Empty()) return;
    TRect Box = Dest.Box();
    TRect Source = Box;
    OffsetRect(Source, -Dx, -Dy);
    TRect Bounds(0, 0, S.Width(), S.Height());
    TRect Readable;
    // Readable itself is not used further; the test only ends the call when no source pixel lies
    // on the surface.
    if (!IntersectRect(Readable, Source, Bounds)) return;
    int W = Box.Width(), H = Box.Height();
    // Not cleared first (a scroll moves most of a window, at every step of a
    // key held down): each row is filled as it is read, and what lies
    // outside the surface comes in black.
    auto Copy = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(W) * static_cast<size_t>(H));
    // Clips the columns to the surface. For a Dest from 0 to 100 and Dx 10, Source runs from -10
    // to 90, X0 is 0, and the first 10 pixels of each row are filled with black.
    const int X0 = std::max(Source.Left, 0), X1 = std::min(Source.Right, S.Width());
    for (int Y = 0; Y < H; ++Y) {
        uint32_t* Row = &Copy[static_cast<size_t>(Y) * W];
        int SY = Source.Top + Y;
        if (SY < 0 || SY >= S.Height() || X1 <= X0) {
            std::fill_n(Row, W, 0u);
            continue;
        }
        std::fill(Row, Row + (X0 - Source.Left), 0u);
        S.ReadSpan(X0, SY, X1 - X0, Row + (X0 - Source.Left));
        std::fill(Row + (X1 - Source.Left), Row + W, 0u);
    }
    // The copy covers the whole bounding box, but only the rectangles of Dest are written, so
    // pixels in the gaps between them stay untouched.
    for (const TRect& R : Dest.Rects()) {
        TRect D;
        if (!IntersectRect(D, R, Bounds)) continue;
        for (int Y = D.Top; Y < D.Bottom; ++Y)
            S.WriteSpan(D.Left, Y, D.Width(),
                        &Copy[static_cast<size_t>(Y - Box.Top) * W + (D.Left - Box.Left)]);
    }
    S.Touch();
}

}  // namespace

// Brings the surface to the window's new size with a plain face-coloured background and marks all
// of it for display. Handles that callers hold stay the same; only the surface behind them is set
// again.
void SurfaceResized(TWindow& Top) {
    if (!Top.Surface) return;
    Top.Surface->Reset(Top.Bounds.Width(), Top.Bounds.Height(), TSurfaceFormat::Xrgb32,
                       ColorRefToPixel(ColorToRGB(clBtnFace)));
    Top.Dirty = TRect(0, 0, Top.Bounds.Width(), Top.Bounds.Height());
    // Contexts on the old pixels would draw into freed memory: point them at the new ones.
    for (TDCRecord& R : P().DCs)
        if (R.Top == Top.Handle) R.Canvas->SetSurface(Top.Surface.get());
}

// Keeps one bounding rectangle per top-level window, cut to the window's size. Marks at
// (0,0,10,10) and (90,90,100,100) therefore give (0,0,100,100), which includes unchanged pixels
// between them.
void MarkDirty(TWindow& Top, const TRect& SurfaceRect) {
    TRect R;
    if (!IntersectRect(R, SurfaceRect, TRect(0, 0, Top.Bounds.Width(), Top.Bounds.Height()))) return;
    if (IsRectEmpty(Top.Dirty)) Top.Dirty = R;
    else UnionRect(Top.Dirty, Top.Dirty, R);
}

void PresentDirty() {
    for (TWindow* T : TopLevels()) {
        if (IsRectEmpty(T->Dirty)) continue;
        TRect D = T->Dirty;
        // Cleared before Present, so a mark made while presenting is kept for the next round. It
        // is cleared even when the window is not mapped and nothing is sent.
        T->Dirty = TRect();
        if (T->DisplayMapped && (T->Style & WS_VISIBLE) && T->Surface)
            CurrentDisplay().Present(T->Handle, *T->Surface, D);
    }
}

// Ends the contexts made for this very window; those of its children have their own Wnd and stay.
// A later ReleaseDC on a dropped handle finds no record and returns 0.
void ForgetWindowDCs(TWindow& W) {
    auto& DCs = P().DCs;
    DCs.erase(std::remove_if(DCs.begin(), DCs.end(), [&](const TDCRecord& R) { return R.Wnd == W.Handle; }),
              DCs.end());
}

// Gives the next window that is due a paint, or null. A window passed over as hidden keeps its
// update region, but once the hint is cleared it is not found here until another invalidation sets
// the hint again.
TWindow* NextWindowToPaint(HWND Filter) {
    if (!P().MaybeDirty) return nullptr;
    for (auto It = TopLevels().rbegin(); It != TopLevels().rend(); ++It)
        if (TWindow* Found = FindPaint(**It, Filter)) return Found;
    // A search limited to one window says nothing about the rest, so it may not clear the hint.
    if (!Filter) P().MaybeDirty = false;
    return nullptr;
}

void PaintOne(TWindow& W) {
    // The handle is kept because either message may destroy the window, after which W must not be
    // touched.
    HWND H = W.Handle;
    if (W.FrameNeeded) {
        // Cleared before sending, so that a frame invalidated by the handler itself is not lost.
        W.FrameNeeded = false;
        // A WPARAM of 1 stands for the whole frame instead of a region.
        Send(W, WM_NCPAINT, 1, 0);
        if (!Find(H)) return;
    }
    if (W.Update.Empty()) return;
    // BeginPaint sets this flag. If the handler for WM_PAINT never calls it, the region is emptied
    // below; otherwise the same window would be found again and again and the message loop would
    // never come to rest.
    W.PaintValidated = false;
    Send(W, WM_PAINT, 0, 0);
    if (TWindow* Still = Find(H); Still && !Still->PaintValidated) {
        Still->Update.Clear();
        Still->EraseNeeded = false;
    }
}

// With Children set it uses the Default mode, so children of a window with WS_CLIPCHILDREN are
// still left out.
void InvalidateInternal(TWindow& W, const TRegion& ClientArea, bool Erase, bool Children) {
    InvalidateTree(W, ClientArea, Erase, Children ? TChildMode::Default : TChildMode::None, false);
}

// Sets flags only; the drawing happens when PaintOne sends WM_NCPAINT.
void InvalidateFrame(TWindow& W) {
    W.FrameNeeded = true;
    P().MaybeDirty = true;
}

// The frame, caption and scroll bars, drawn at the canvas's logical (0, 0).
static void DrawFrame(TWindow& W, TCanvas& C) {
    TRect R(0, 0, W.Bounds.Width(), W.Bounds.Height());
    TBrush Face;
    Face.SetColor(clBtnFace);
    if ((W.Style & WS_THICKFRAME) || (W.Style & WS_DLGFRAME) || (W.ExStyle & WS_EX_DLGMODALFRAME)) {
        int Border =
            (W.Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
        C.DrawEdge(R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        C.Brush()->SetColor(clBtnFace);
        // DrawEdge with BF_ADJUST has already taken the 2 pixels of the raised edge off R, so the
        // count starts at 2. A Border of 4 gives two more rings in the face colour.
        for (int K = 2; K < Border; ++K) {
            C.FrameRect(R);
            InflateRect(R, -1, -1);
        }
    } else if (W.Style & WS_BORDER) {
        C.Brush()->SetColor(clWindowFrame);
        C.FrameRect(R);
        InflateRect(R, -1, -1);
    }
    if (W.ExStyle & WS_EX_CLIENTEDGE) C.DrawEdge(R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (W.ExStyle & WS_EX_STATICEDGE) C.DrawEdge(R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both have to be compared; a
    // plain bit test would give a caption to any window with a border.
    if ((W.Style & WS_CAPTION) == WS_CAPTION) {
        int H = GetSystemMetrics(SM_CYCAPTION);
        // The bar is one row shorter than the caption height, and that last row is filled with the
        // face colour. With H 19 the bar has 18 rows.
        TRect Bar(R.Left, R.Top, R.Right, R.Top + H - 1);
        // A child with a caption follows the state of its top-level window.
        bool Active = GetActiveWindow() == TopLevelOf(&W)->Handle;
        TBrush Back;
        Back.SetColor(Active ? clActiveCaption : clInactiveCaption);
        C.FillRect(Bar, Back);
        C.FillRect(TRect(R.Left, Bar.Bottom, R.Right, Bar.Bottom + 1), Face);
        TRect Text = Bar;
        Text.Left += 4;
        if (W.Style & WS_SYSMENU) {
            // With H 19 and a bar from 0 to 18 ending at x 200, the button is (182, 2, 198, 16).
            // The title then ends at 180, so long text is cut with an ellipsis before it reaches
            // the button.
            TRect Box(Bar.Right - H + 1, Bar.Top + 2, Bar.Right - 2, Bar.Bottom - 2);
            Text.Right = Box.Left - 2;
            C.DrawFrameControl(Box, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
        C.Font()->SetStyle({fsBold});
        C.SetTextColor(Active ? clCaptionText : clInactiveCaptionText);
        C.SetBkMode(TRANSPARENT);
        C.DrawText(W.Text, Text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // The bars take their place from the window's size and insets, not from what is left of R.
    DrawScrollBars(W, C);
}

// Draws the frame straight onto the surface, clipped to the visible part of the window outside its
// client area. A window with no insets has no frame and is left alone.
void DrawNonClient(TWindow& W) {
    TInsets I = NonClientInsets(W);
    if (I.Left == 0 && I.Top == 0 && I.Right == 0 && I.Bottom == 0) return;
    TWindow* Top = TopLevelOf(&W);
    if (!Top->Surface) return;
    TPoint Origin = WindowOriginOnSurface(W);
    // Children need not be cut out here, since the client rectangle that holds them is subtracted
    // next.
    TRegion Visible = VisibleRegion(W, false, false);
    TRect Client = ClientRect(W);
    OffsetRect(Client, Origin.x + I.Left, Origin.y + I.Top);
    Visible = TRegion::Combine(Visible, TRegion(Client), RGN_DIFF);
    if (Visible.Empty()) return;
    TRect Box = Visible.Box();
    Visible.Offset(-Origin.x, -Origin.y);
    TCanvas C(Top->Surface.get());
    C.SetDeviceOrigin(Origin);
    C.SetDeviceClip(&Visible);
    DrawFrame(W, C);
    Top->Surface->Touch();
    // This canvas is not recorded in DCs, so no ReleaseDC will report the change and it must be
    // marked here.
    MarkDirty(*Top, Box);
}

}  // namespace wm

using namespace wm;

// Region wins over R, and with neither the whole client area is meant. RDW_ALLCHILDREN wins over
// RDW_NOCHILDREN. Invalidating comes before validating, and the immediate update comes last so
// that it sees the result of both.
bool RedrawWindow(HWND Wnd, const TRect* R, const TRegion* Region, UINT Flags) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    TRegion Area = Region ? *Region : R ? TRegion(*R) : TRegion(ClientRect(*W));
    TChildMode Mode = (Flags & RDW_ALLCHILDREN)  ? TChildMode::All
                      : (Flags & RDW_NOCHILDREN) ? TChildMode::None
                                                 : TChildMode::Default;
    if (Flags & RDW_INVALIDATE) {
        if (Flags & RDW_FRAME) InvalidateFrame(*W);
        InvalidateTree(*W, Area, (Flags & RDW_ERASE) != 0, Mode, (Flags & RDW_FRAME) != 0);
    }
    // With no area given, null is passed so that the whole update region is emptied instead of a
    // rectangle being subtracted.
    if (Flags & RDW_VALIDATE) ValidateTree(*W, (Region || R) ? &Area : nullptr, Mode);
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(Wnd);
    return true;
}

// Neither child flag is passed, so children are included unless the window has WS_CLIPCHILDREN.
bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase) {
    return RedrawWindow(Wnd, R, nullptr, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0u));
}

bool InvalidateRgn(HWND Wnd, const TRegion* Region, bool Erase) {
    return RedrawWindow(Wnd, nullptr, Region, RDW_INVALIDATE | (Erase ? RDW_ERASE : 0u));
}

// Affects this window alone; update regions of children are kept. A null R validates everything.
bool ValidateRect(HWND Wnd, const TRect* R) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    if (R) {
        TRegion Area(*R);
        ValidateTree(*W, &Area, TChildMode::None);
    } else {
        ValidateTree(*W, nullptr, TChildMode::None);
    }
    return true;
}

bool ValidateRgn(HWND Wnd, const TRegion* Region) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    ValidateTree(*W, Region, TChildMode::None);
    return true;
}

// Paints W and then its descendants, in the same order as FindPaint. It goes by handle because
// each paint runs handlers that may destroy windows.
static void UpdateTree(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W || !(W->Style & WS_VISIBLE) || W->RedrawOff) return;
    if (NeedsPaint(*W)) PaintOne(*W);
    W = Find(Wnd);
    if (!W) return;
    // The children's handles are copied first, since a handler may add, remove or reorder children
    // during the loop.
    std::vector<HWND> Kids;
    for (auto It = W->Children.rbegin(); It != W->Children.rend(); ++It) Kids.push_back((*It)->Handle);
    for (HWND K : Kids) UpdateTree(K);
}

// Sends the due paint messages at once, without waiting for the message loop. Changed pixels of
// all top-level windows are then presented, even if this window is not showing.
bool UpdateWindow(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    if (IsShowing(*W)) UpdateTree(Wnd);
    PresentDirty();
    return true;
}

// Reports the bounding box in client coordinates and leaves the region pending.
bool GetUpdateRect(HWND Wnd, TRect* R, bool) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    if (R) *R = W->Update.Box();
    return !W->Update.Empty();
}

int GetUpdateRgn(HWND Wnd, TRegion& Region, bool) {
    TWindow* W = Find(Wnd);
    if (!W) return RGN_ERROR;
    Region = W->Update;
    return Region.Kind();
}

// Hands the update region over to the caller as the clip of a new context. The caret is hidden
// until EndPaint, so each call needs its matching EndPaint.
HDC BeginPaint(HWND Wnd, TPaintStruct& Paint) {
    Paint = TPaintStruct();
    TWindow* W = Find(Wnd);
    if (!W) return nullptr;
    W->PaintValidated = true;
    ++W->PaintDepth;
    CaretHide(*W);
    TRegion Area = W->Update;
    bool Erase = W->EraseNeeded;
    // Emptied before WM_ERASEBKGND is sent, so whatever the handler invalidates is kept for a
    // further WM_PAINT. Area holds the copy that clips this one.
    W->Update.Clear();
    W->EraseNeeded = false;
    HDC DC = MakeDC(*W, true, &Area);
    Paint.hdc = DC;
    Paint.rcPaint = Area.Box();
    // A result of 0 means that the handler did not erase, and fErase then tells the caller to do
    // it.
    if (Erase) Paint.fErase = Send(*W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) == 0;
    return DC;
}

bool EndPaint(HWND Wnd, const TPaintStruct& Paint) {
    // Released before the window is looked up, so the context is given back even if the window is
    // gone by now.
    if (Paint.hdc) ReleaseDC(Wnd, Paint.hdc);
    TWindow* W = Find(Wnd);
    if (!W) return false;
    if (W->PaintDepth > 0) --W->PaintDepth;
    CaretRestore(*W);
    return true;
}

// Without a window the context draws on the scratch surface and reaches no window's pixels. It is
// recorded like the others and has to be released too.
HDC GetDC(HWND Wnd) {
    if (!Wnd) {
        TDCRecord R;
        R.Canvas = std::make_unique<TCanvas>(&P().Scratch);
        HDC DC = R.Canvas.get();
        P().DCs.push_back(std::move(R));
        return DC;
    }
    TWindow* W = Find(Wnd);
    return W ? MakeDC(*W, true, nullptr) : nullptr;
}

// The origin is the window's corner instead of the client's, so the frame can be drawn on.
HDC GetWindowDC(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W ? MakeDC(*W, false, nullptr) : nullptr;
}

// Finds the record by the context alone; the window argument is not used. Returns 0 for a handle
// that is unknown or already released.
int ReleaseDC(HWND, HDC DC) {
    auto& DCs = P().DCs;
    auto It = std::find_if(DCs.begin(), DCs.end(), [&](const TDCRecord& R) { return R.Canvas.get() == DC; });
    if (It == DCs.end()) return 0;
    // Presenting is needed only if the surface's count moved on since the context was made. Box
    // covers all that the context could touch, not just what was drawn.
    if (TWindow* Top = Find(It->Top); Top && Top->Surface && Top->Surface->Generation() != It->Generation)
        MarkDirty(*Top, It->Box);
    DCs.erase(It);
    return 1;
}

HWND WindowFromDC(HDC DC) {
    TDCRecord* R = FindDC(DC);
    return R ? R->Wnd : nullptr;
}

// Moves the visible pixels and works out which part must be painted anew. With a client height of
// 100 and Dy -10, rows 10 to 100 move to 0 to 90, and Uncovered is 90 to 100.
int ScrollWindowEx(HWND Wnd, int Dx, int Dy, const TRect* Scroll, const TRect* Clip, TRegion* Update,
                   TRect* UpdateRect, UINT Flags) {
    TWindow* W = Find(Wnd);
    if (!W) return RGN_ERROR;
    TRect Client = ClientRect(*W);
    TRect Area = Client, ClipR = Client;
    if (Scroll) IntersectRect(Area, *Scroll, Client);
    if (Clip) IntersectRect(ClipR, *Clip, Client);
    TPoint Origin = ClientOriginOnSurface(*W);
    TRegion Visible = VisibleRegion(*W, true, (W->Style & WS_CLIPCHILDREN) != 0);
    Visible.Offset(-Origin.x, -Origin.y);
    // Only visible pixels can serve as a source, as a spot covered by another window holds that
    // window's pixels. Places that would have received them end up in Uncovered.
    TRegion Source = Visible.Intersected(Area);
    TRegion Moved = Source;
    Moved.Offset(Dx, Dy);
    Moved = TRegion::Combine(Moved.Intersected(ClipR), Visible, RGN_AND);
    TRegion Uncovered = TRegion::Combine(Visible.Intersected(Area).Intersected(ClipR), Moved, RGN_DIFF);
    TWindow* Top = TopLevelOf(W);
    if (Top->Surface && !Moved.Empty()) {
        // Hidden first, or the caret's image would be moved along with the contents.
        CaretHide(*W);
        TRegion OnSurface = Moved;
        OnSurface.Offset(Origin.x, Origin.y);
        MovePixels(*Top->Surface, OnSurface, Dx, Dy);
        MarkDirty(*Top, OnSurface.Box());
        CaretRestore(*W);
    }
    // What was waiting to be painted moves with the pixels.
    TRegion Waiting = W->Update.Intersected(Area);
    // A pending strip from 50 to 60 scrolled by -10 becomes 40 to 50; what leaves ClipR is
    // dropped. This comes before Uncovered is invalidated, or the new strip would be shifted too.
    if (!Waiting.Empty()) {
        W->Update = TRegion::Combine(W->Update, Waiting, RGN_DIFF);
        Waiting.Offset(Dx, Dy);
        W->Update = TRegion::Combine(W->Update, Waiting.Intersected(ClipR), RGN_OR);
    }
    if (Flags & SW_SCROLLCHILDREN) {
        // Handles are collected first, because moving a child sends messages that may change the
        // list of children.
        std::vector<HWND> Kids;
        for (TWindow* C : W->Children)
            if (!Scroll || TRegion(Area).Intersects(C->Bounds)) Kids.push_back(C->Handle);
        for (HWND K : Kids) {
            TWindow* C = Find(K);
            if (!C) continue;
            SetWindowPos(K, nullptr, C->Bounds.Left + Dx, C->Bounds.Top + Dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if ((Flags & SW_INVALIDATE) && !Uncovered.Empty())
        InvalidateInternal(*W, Uncovered, (Flags & SW_ERASE) != 0, true);
    // The caller receives the uncovered area even without SW_INVALIDATE and can then repaint it
    // itself.
    if (Update) *Update = Uncovered;
    if (UpdateRect) *UpdateRect = Uncovered.Box();
    return Uncovered.Kind();
}

// Children move along only when the whole client area is scrolled.
bool ScrollWindow(HWND Wnd, int Dx, int Dy, const TRect* Scroll, const TRect* Clip) {
    return ScrollWindowEx(Wnd, Dx, Dy, Scroll, Clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (Scroll ? 0u : static_cast<UINT>(SW_SCROLLCHILDREN))) !=
           RGN_ERROR;
}

// Scrolls through a context, working in device coordinates: the rectangles are converted, while Dx
// and Dy are taken as device pixels. Nothing is invalidated, so the caller must repaint what
// Update reports.
bool ScrollDC(HDC DC, int Dx, int Dy, const TRect* Scroll, const TRect* Clip, TRegion* Update,
              TRect* UpdateRect) {
    if (!DC || !DC->Surface()) return false;
    TSurface& S = *DC->Surface();
    TPoint Origin = DC->DeviceOrigin();
    // What the context may touch, in device coordinates.
    TRect Box;
    DC->GetClipBox(Box);
    TRect DevBox = DC->LPtoDP(Box);
    TRegion Visible(DevBox);
    TRegion Clipping;
    if (DC->GetClipRgn(Clipping) == 1) Visible = TRegion::Combine(Visible, Clipping, RGN_AND);
    TRect Area = Scroll ? DC->LPtoDP(*Scroll) : DevBox;
    // Without a Clip, the limit is the scrolled area itself, so pixels do not move out of it.
    TRect ClipR = Clip ? DC->LPtoDP(*Clip) : Area;
    TRegion Moved = Visible.Intersected(Area);
    Moved.Offset(Dx, Dy);
    Moved = TRegion::Combine(Moved.Intersected(ClipR), Visible, RGN_AND);
    TRegion Uncovered = TRegion::Combine(Visible.Intersected(Area).Intersected(ClipR), Moved, RGN_DIFF);
    TRegion OnSurface = Moved;
    OnSurface.Offset(Origin.x, Origin.y);
    MovePixels(S, OnSurface, Dx, Dy);
    if (TDCRecord* R = FindDC(DC))
        if (TWindow* Top = Find(R->Top)) MarkDirty(*Top, OnSurface.Box());
    // Turns the uncovered region back into the caller's logical coordinates by the offset between
    // the two systems.
    TPoint LogicalOrigin = DC->DPtoLP(TPoint(0, 0));
    Uncovered.Offset(LogicalOrigin.x, LogicalOrigin.y);
    if (Update) *Update = Uncovered;
    if (UpdateRect) *UpdateRect = Uncovered.Box();
    return true;
}

// Draws the frame at the logical origin of a canvas the caller supplies. DrawFrame changes brush,
// font and text settings, hence the save and restore around it.
void PaintNonClient(HWND Wnd, TCanvas& Canvas) {
    TWindow* W = Find(Wnd);
    if (!W) return;
    int Saved = Canvas.SaveDC();
    DrawFrame(*W, Canvas);
    Canvas.RestoreDC(Saved);
}

// Makes Target draw where DC draws, with the same clip but with DC's logical zero as its own
// origin. A context without a surface detaches Target.
void AdoptDC(TCanvas& Target, HDC DC) {
    if (!DC || !DC->Surface()) {
        Target.SetSurface(nullptr);
        return;
    }
    TSurface* S = DC->Surface();
    TPoint Origin = DC->DeviceOrigin();
    TRegion Visible(TRect(-Origin.x, -Origin.y, S->Width() - Origin.x, S->Height() - Origin.y));
    if (const TRegion* Clip = DC->DeviceClip()) Visible = TRegion::Combine(Visible, *Clip, RGN_AND);
    TRegion Clipping;
    if (DC->GetClipRgn(Clipping) == 1) Visible = TRegion::Combine(Visible, Clipping, RGN_AND);
    // With a device origin of (100, 50) and logical zero at device (10, 0), the new origin is
    // (110, 50) and the clip shifts left by 10, so both still name the same pixels.
    TPoint Logical = DC->LPtoDP(TPoint(0, 0));
    Visible.Offset(-Logical.x, -Logical.y);
    TPoint NewOrigin(Origin.x + Logical.x, Origin.y + Logical.y);
    // The context's clip and mapping start afresh; the canvas keeps its tools.
    Target.SetSurface(S);
    // The reset has to come before the new origin and clip are set, or it would wipe them out.
    Target.ResetDeviceState();
    Target.SetDeviceOrigin(NewOrigin);
    Target.SetDeviceClip(&Visible);
}

// Gives null for a child window, whose pixels lie on its top-level window's surface.
const TSurface* WindowSurface(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && !W->Parent ? W->Surface.get() : nullptr;
}
