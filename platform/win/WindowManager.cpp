// The window tree: classes, creation and destruction, window data,
// placement, z-order, visibility, window regions, hit tests and the default
// window procedure.
#include "platform/win/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowTree.h"

namespace wm {
namespace {

// Windows owns the window objects; TopLevels and the Children lists hold plain pointers into it. A
// window must therefore leave its list before its entry is erased.
struct TState {
    std::unordered_map<uintptr_t, std::unique_ptr<TWindow>> Windows;
    std::vector<TWindow*> TopLevels;                                 // the first lies on top
    // Each window holds its own share of its class, so unregistering a class leaves its living
    // windows with a valid one.
    std::map<AnsiString, std::shared_ptr<const TWndClass>> Classes;  // by upper-case name
    // Handles start high and only grow, so a stale handle never names a new window.
    uintptr_t NextHandle = 0x10000;
};

// Built on the first call, so code that runs during static initialisation can already use it.
TState& S() {
    static TState State;
    return State;
}

// Registration and lookup both go through this key, so "Edit" and "EDIT" name the same class.
AnsiString ClassKey(std::string_view Name) { return UpperCase(Name); }

// Picks the list by W.Parent, so it must run while Parent still names the old parent. Parent
// itself is left as it was; a caller that moves the window sets it afterwards.
void Unlink(TWindow& W) {
    auto& List = W.Parent ? W.Parent->Children : S().TopLevels;
    List.erase(std::remove(List.begin(), List.end(), &W), List.end());
}

// Top-level windows keep the stay-on-top ones above the others.
void LinkTopLevel(TWindow& W, bool OnTop) {
    // The list has two bands, topmost windows and then plain ones, and OnTop picks the front or
    // the back of the window's own band. With topmost A, B and plain C, D, FirstPlain is C: a
    // plain window goes before C or after D, a topmost one before A or between B and C.
    auto& List = S().TopLevels;
    bool Topmost = (W.ExStyle & WS_EX_TOPMOST) != 0;
    auto FirstPlain =
        std::find_if(List.begin(), List.end(), [](TWindow* T) { return (T->ExStyle & WS_EX_TOPMOST) == 0; });
    if (Topmost) List.insert(OnTop ? List.begin() : FirstPlain, &W);
    else List.insert(OnTop ? FirstPlain : List.end(), &W);
}

// Children run from front to back, so the first lies above its siblings. The window must already
// be out of its old list, or it would stand in two.
void LinkChild(TWindow& W, TWindow& Parent, bool OnTop) {
    W.Parent = &Parent;
    if (OnTop) Parent.Children.insert(Parent.Children.begin(), &W);
    else Parent.Children.push_back(&W);
}

// Only a top-level window has a surface; its descendants share it. A window that has just become a
// child gives its own up, so Parent must be set before this runs.
void EnsureSurface(TWindow& W) {
    if (W.Parent) {
        W.Surface.reset();
        return;
    }
    if (!W.Surface) W.Surface = std::make_unique<TSurface>();
    SurfaceResized(W);
}

// WindowPt counts from the window's top left corner, frame included, as Shape does. Without a
// shape the whole rectangle takes the point, and the caller has to check that rectangle itself.
bool RegionHolds(const TWindow& W, TPoint WindowPt) { return !W.Shape || W.Shape->Contains(WindowPt); }

// The window that should take the activation when Going stops being active.
TWindow* NextToActivate(TWindow* Going) {
    // The owner comes first, so closing a dialog leads back to the window it belongs to. A hidden
    // or disabled owner is passed over for the general search.
    if (Going && Going->Owner) {
        TWindow* Owner = Find(Going->Owner);
        if (Owner && IsShowing(*Owner) && !(Owner->Style & WS_DISABLED)) return Owner;
    }
    // Front to back, so the uppermost window that can take the activation wins. Tool windows and
    // windows marked as not activating are left out.
    for (TWindow* T : S().TopLevels)
        if (T != Going && IsShowing(*T) && !(T->Style & WS_DISABLED) && !(T->ExStyle & WS_EX_NOACTIVATE) &&
            !(T->ExStyle & WS_EX_TOOLWINDOW))
            return T;
    // With no candidate SetActiveOther passes null on, and no window is active.
    return nullptr;
}

// Parents enter Order before their children and hear WM_DESTROY before them. DestroyWindow then
// walks Order backwards, so children are finished and freed before their parents.
void DestroyTree(TWindow& W, std::vector<TWindow*>& Order) {
    // Set before the message goes out: a handler that calls DestroyWindow on this window again
    // just gets false, and CreateWindowEx refuses new children below it.
    W.Destroying = true;
    Order.push_back(&W);
    Send(W, WM_DESTROY);
    std::vector<TWindow*> Kids = W.Children;
    for (TWindow* C : Kids)
        if (Find(C->Handle) && !C->Destroying) DestroyTree(*C, Order);
}

}  // namespace

// --- registry and geometry ---

TWindow* Find(HWND Wnd) {
    // Tells whether a handle is still alive. A handler run by Send may destroy the window, so a
    // pointer from here holds only until the next Send; keep the handle and look it up again.
    if (!Wnd) return nullptr;
    auto It = S().Windows.find(reinterpret_cast<uintptr_t>(Wnd));
    return It == S().Windows.end() ? nullptr : It->second.get();
}

// For callers that cannot go on without a window: a null or stale handle throws instead of giving
// null.
TWindow& Get(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) throw EInvalidOperation("Invalid window handle");
    return *W;
}

// This is the live list, front window first. Creating, destroying or reordering a top-level window
// while walking it invalidates the iterators.
const std::vector<TWindow*>& TopLevels() { return S().TopLevels; }

// Frame widths around the client area. The frame styles exclude each other, the sizing frame
// winning, while the edge styles add to whichever applies. With a frame of 4, a caption of 19 and
// a menu band of 20, Left is 4 and Top is 4 + 19 + 20 = 43.
TInsets NonClientInsets(const TWindow& W) {
    TInsets I;
    int Border = 0;
    if (W.Style & WS_THICKFRAME) Border = GetSystemMetrics(SM_CXFRAME);
    else if ((W.Style & WS_DLGFRAME) || (W.ExStyle & WS_EX_DLGMODALFRAME))
        Border = GetSystemMetrics(SM_CXDLGFRAME);
    else if (W.Style & WS_BORDER) Border = GetSystemMetrics(SM_CXBORDER);
    if (W.ExStyle & WS_EX_CLIENTEDGE) Border += GetSystemMetrics(SM_CXEDGE);
    if (W.ExStyle & WS_EX_STATICEDGE) Border += GetSystemMetrics(SM_CXBORDER);
    I.Left = I.Top = I.Right = I.Bottom = Border;
    // WS_CAPTION is more than one bit and shares them with the border styles, so all of them must
    // be set; a plain border would pass a simple nonzero test.
    if ((W.Style & WS_CAPTION) == WS_CAPTION) I.Top += GetSystemMetrics(SM_CYCAPTION);
    // Only a top-level window has a menu band; a child's MenuBar value is ignored.
    if (!W.Parent) I.Top += W.MenuBar;
    if (W.Style & WS_VSCROLL) I.Right += GetSystemMetrics(SM_CXVSCROLL);
    if (W.Style & WS_HSCROLL) I.Bottom += GetSystemMetrics(SM_CYHSCROLL);
    return I;
}

// Has its origin at (0, 0), in client coordinates. The clamp keeps a window smaller than its frame
// from getting a negative size: with 4 pixels on each side, a width of 100 leaves 92 and a width
// of 6 leaves 0.
TRect ClientRect(const TWindow& W) {
    TInsets I = NonClientInsets(W);
    return TRect(0, 0, std::max(0, W.Bounds.Width() - I.Left - I.Right),
                 std::max(0, W.Bounds.Height() - I.Top - I.Bottom));
}

// A null window gives null back, which GetTopLevelWindow relies on for unknown handles.
TWindow* TopLevelOf(TWindow* W) {
    while (W && W->Parent) W = W->Parent;
    return W;
}

// Climbs the parents by turns with ClientOriginOnSurface. A child at (10, 10) in a top-level
// window whose client area starts at (4, 23) lies at (14, 33). The top-level window itself is the
// surface's origin, as its Bounds are screen coordinates.
TPoint WindowOriginOnSurface(const TWindow& W) {
    if (!W.Parent) return TPoint(0, 0);
    TPoint P = ClientOriginOnSurface(*W.Parent);
    return TPoint(P.x + W.Bounds.Left, P.y + W.Bounds.Top);
}

TPoint ClientOriginOnSurface(const TWindow& W) {
    TPoint P = WindowOriginOnSurface(W);
    TInsets I = NonClientInsets(W);
    return TPoint(P.x + I.Left, P.y + I.Top);
}

// Add this to a surface point to get a screen point. Top must be a top-level window, since a
// child's Bounds count from its parent's client area.
TPoint ScreenOfSurface(const TWindow& Top) { return Top.Bounds.TopLeft(); }

// WS_VISIBLE on the window itself is not enough: one hidden ancestor hides it too. The child keeps
// its own bit meanwhile and shows again with its parent.
bool IsShowing(const TWindow& W) {
    for (const TWindow* P = &W; P; P = P->Parent)
        if (!(P->Style & WS_VISIBLE)) return false;
    return true;
}

// A disabled ancestor counts as well, unlike in IsWindowEnabled, which reads only the window's own
// style.
bool IsEnabledChain(const TWindow& W) {
    for (const TWindow* P = &W; P; P = P->Parent)
        if (P->Style & WS_DISABLED) return false;
    return true;
}

// The result is in the coordinates of Bounds: the parent's client area, or the screen for a
// top-level window. Shape counts from the window's corner and has to be shifted there first.
TRegion CoveredArea(const TWindow& W) {
    TRegion R(W.Bounds);
    if (W.Shape) {
        TRegion Shape = *W.Shape;
        Shape.Offset(W.Bounds.Left, W.Bounds.Top);
        R = TRegion::Combine(R, Shape, RGN_AND);
    }
    return R;
}

// Gives the part of the window or its client area that can be seen, in surface coordinates. It
// starts from the window's own rectangle and takes away what ancestors clip and what siblings
// cover. A hidden window, or one below a hidden ancestor, has an empty region.
TRegion VisibleRegion(const TWindow& W, bool Client, bool ExcludeChildren) {
    if (!IsShowing(W)) return TRegion();
    TPoint Origin = Client ? ClientOriginOnSurface(W) : WindowOriginOnSurface(W);
    TRect Own = Client ? ClientRect(W) : TRect(0, 0, W.Bounds.Width(), W.Bounds.Height());
    OffsetRect(Own, Origin.x, Origin.y);
    TRegion R(Own);
    if (W.Shape) {
        TRegion Shape = *W.Shape;
        TPoint WO = WindowOriginOnSurface(W);
        Shape.Offset(WO.x, WO.y);
        R = TRegion::Combine(R, Shape, RGN_AND);
    }
    // Each turn climbs one level, as a sibling of an ancestor can cover the window too. The climb
    // ends early once nothing is left to cut.
    for (const TWindow* Child = &W; Child->Parent && !R.Empty(); Child = Child->Parent) {
        const TWindow& P = *Child->Parent;
        TPoint PO = ClientOriginOnSurface(P);
        TRect PC = ClientRect(P);
        OffsetRect(PC, PO.x, PO.y);
        // A child never shows outside its parent's client area, so the parent's frame and scroll
        // bars stay clear of it.
        R = R.Intersected(PC);
        if (P.Shape) {
            TRegion Shape = *P.Shape;
            TPoint WO = WindowOriginOnSurface(P);
            Shape.Offset(WO.x, WO.y);
            R = TRegion::Combine(R, Shape, RGN_AND);
        }
        for (const TWindow* Sib : P.Children) {
            // Siblings run front to back: those before Child lie above it, and those after it
            // cannot cover it.
            if (Sib == Child) break;
            // A transparent sibling takes nothing away, so what lies beneath it still gets
            // painted.
            if (!(Sib->Style & WS_VISIBLE) || (Sib->ExStyle & WS_EX_TRANSPARENT)) continue;
            TRegion Cover = CoveredArea(*Sib);
            // CoveredArea answers in the parent's client coordinates; the shift brings it to the
            // surface's, in which R is kept.
            Cover.Offset(PO.x, PO.y);
            R = TRegion::Combine(R, Cover, RGN_DIFF);
        }
    }
    // Leaves out the pixels that belong to the children, so that drawing the parent does not paint
    // over them.
    if (ExcludeChildren) {
        TPoint CO = ClientOriginOnSurface(W);
        for (const TWindow* C : W.Children) {
            if (!(C->Style & WS_VISIBLE) || (C->ExStyle & WS_EX_TRANSPARENT)) continue;
            TRegion Cover = CoveredArea(*C);
            Cover.Offset(CO.x, CO.y);
            R = TRegion::Combine(R, Cover, RGN_DIFF);
        }
    }
    return R;
}

// Runs the procedure at once, without the message queue, and returns its answer. The window may no
// longer exist when this returns.
LRESULT Send(TWindow& W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    HWND H = W.Handle;
    TWndProc Proc = W.Proc;  // the procedure may replace itself or end the window
    if (!Proc) return DefWindowProc(H, Msg, WParam, LParam);
    return Proc(H, Msg, WParam, LParam);
}

// Classes stay registered and NextHandle keeps its value, so handles given out before are not used
// again.
void ClearAll() {
    std::vector<TWindow*> Tops = S().TopLevels;
    for (TWindow* T : Tops)
        if (Find(T->Handle)) DestroyWindow(T->Handle);
    // Windows that could not be destroyed through their procedures go anyway.
    S().Windows.clear();
    S().TopLevels.clear();
}

// Hit test below W's client area: the deepest child that takes the point.
static TWindow* HitChildren(TWindow& W, TPoint Screen, LRESULT& Code) {
    TPoint CO = ClientOriginOnSurface(W);
    TWindow* Top = TopLevelOf(&W);
    TPoint SO = ScreenOfSurface(*Top);
    for (TWindow* C : W.Children) {
        // A hidden or disabled child lets the point through to a sibling beneath it, or to the
        // parent.
        if (!(C->Style & WS_VISIBLE) || (C->Style & WS_DISABLED)) continue;
        // From the screen to W's client coordinates, in which the children's Bounds are given.
        // With the top-level window at (100, 100), W's client origin at (4, 23) on the surface and
        // the screen point (150, 160), this is (46, 37).
        TPoint InParent(Screen.x - SO.x - CO.x, Screen.y - SO.y - CO.y);
        if (!PtInRect(C->Bounds, InParent)) continue;
        if (!RegionHolds(*C, TPoint(InParent.x - C->Bounds.Left, InParent.y - C->Bounds.Top))) continue;
        TRect Client = ClientRect(*C);
        TPoint CC = ClientOriginOnSurface(*C);
        TRect ClientOnSurface = Client;
        OffsetRect(ClientOnSurface, CC.x, CC.y);
        // Descendants get their turn only where the child's client area holds the point; over its
        // frame or scroll bars the child itself is asked.
        if (PtInRect(ClientOnSurface, TPoint(Screen.x - SO.x, Screen.y - SO.y))) {
            if (TWindow* Deep = HitChildren(*C, Screen, Code)) return Deep;
        }
        LRESULT Hit = Send(*C, WM_NCHITTEST, 0, MakeLParam(Screen.x, Screen.y));
        if (!Find(C->Handle)) return nullptr;
        // A window that calls itself transparent passes the point on to the next sibling below. If
        // all of them pass, the caller asks the parent.
        if (Hit == HTTRANSPARENT) continue;
        Code = Hit;
        return C;
    }
    return nullptr;
}

// Finds the deepest window that takes the screen point and leaves that window's WM_NCHITTEST
// answer in Code. When no window takes it the result is null and Code stays HTNOWHERE.
TWindow* HitTest(TPoint Screen, LRESULT& Code) {
    Code = HTNOWHERE;
    std::vector<TWindow*> Tops = S().TopLevels;
    for (TWindow* T : Tops) {
        if (!Find(T->Handle) || !(T->Style & WS_VISIBLE)) continue;
        if (!PtInRect(T->Bounds, Screen)) continue;
        if (!RegionHolds(*T, TPoint(Screen.x - T->Bounds.Left, Screen.y - T->Bounds.Top))) continue;
        // Unlike a disabled child, a disabled top-level window stops the search: the windows
        // beneath it do not get the point, and HTERROR tells the caller why.
        if (T->Style & WS_DISABLED) {
            Code = HTERROR;
            return T;
        }
        TRect Client = ClientRect(*T);
        TPoint CC = ClientOriginOnSurface(*T);
        // Top-level Bounds are screen coordinates, so adding them brings the client rectangle from
        // the surface to the screen, where the point is.
        OffsetRect(Client, CC.x + T->Bounds.Left, CC.y + T->Bounds.Top);
        if (PtInRect(Client, Screen))
            if (TWindow* Deep = HitChildren(*T, Screen, Code)) return Deep;
        LRESULT Hit = Send(*T, WM_NCHITTEST, 0, MakeLParam(Screen.x, Screen.y));
        if (!Find(T->Handle) || Hit == HTTRANSPARENT) continue;
        Code = Hit;
        return T;
    }
    return nullptr;
}

void SetActiveOther(TWindow* Going) {
    TWindow* Next = NextToActivate(Going);
    SetActiveWindow(Next ? Next->Handle : nullptr);
}

}  // namespace wm

using namespace wm;

// --- classes ---

bool RegisterWindowClass(const TWndClass& Class) {
    AnsiString Key = ClassKey(Class.Name);
    // An empty name is refused, and so is one already taken in whatever letter case; the class
    // registered first stays as it is.
    if (Key.empty() || S().Classes.count(Key)) return false;
    // Stores a copy, so later changes to the caller's Class have no effect on the registered one.
    S().Classes[Key] = std::make_shared<const TWndClass>(Class);
    return true;
}

bool UnregisterWindowClass(std::string_view Name) { return S().Classes.erase(ClassKey(Name)) > 0; }

bool GetWindowClassInfo(std::string_view Name, TWndClass& Class) {
    auto It = S().Classes.find(ClassKey(Name));
    // On failure Class keeps what the caller had in it.
    if (It == S().Classes.end()) return false;
    Class = *It->second;
    return true;
}

AnsiString GetClassName(HWND Wnd) {
    TWindow* W = Find(Wnd);
    // Answers the name as it was registered, not the upper-case key.
    return W ? W->Class->Name : AnsiString();
}

// --- creation and destruction ---

HWND CreateWindowEx(DWORD ExStyle, std::string_view ClassName, std::string_view WindowName, DWORD Style,
                    int X, int Y, int Width, int Height, HWND Parent, LONG_PTR Id, void* Param,
                    TWndProc InstanceProc) {
    // The window enters the tree and the handle table before the first message goes out, so its
    // WM_NCCREATE and WM_CREATE handlers can already use the handle and create children. Null
    // means an unknown class, an unusable parent or a refusal by a handler.
    auto ClassIt = S().Classes.find(ClassKey(ClassName));
    if (ClassIt == S().Classes.end()) return nullptr;
    TWindow* ParentW = nullptr;
    if (Style & WS_CHILD) {
        ParentW = Find(Parent);
        // A child cannot exist without a living parent. For other windows a Parent that is not
        // found only means that there is no owner.
        if (!ParentW || ParentW->Destroying) return nullptr;
    }
    auto Owned = std::make_unique<TWindow>();
    TWindow& W = *Owned;
    W.Handle = reinterpret_cast<HWND>(S().NextHandle++);
    W.Class = ClassIt->second;
    // An instance procedure takes the place of the class's from the start, so it sees WM_NCCREATE
    // and WM_CREATE as well.
    W.Proc = InstanceProc ? std::move(InstanceProc) : W.Class->WndProc;
    // The visible bit is held back until creation has succeeded. ShowWindow at the end then finds
    // a real change and goes through the whole showing path; with the bit already set it would
    // return early.
    W.Style = Style & ~WS_VISIBLE;
    W.ExStyle = ExStyle;
    // A negative size becomes 0 here, while the create structure below passes on the numbers the
    // caller gave.
    W.Bounds = TRect(X, Y, X + std::max(0, Width), Y + std::max(0, Height));
    W.Text = AnsiString(WindowName);
    W.Id = Id;
    if (ParentW) {
        LinkChild(W, *ParentW, true);
    } else {
        // Without WS_CHILD the Parent argument names the owner, which is kept as a handle and not
        // as a link in the tree.
        if (TWindow* Owner = Find(Parent)) W.Owner = Owner->Handle;
        LinkTopLevel(W, true);
    }
    // Moving the unique_ptr leaves the object where it is, so the reference W stays good.
    S().Windows[reinterpret_cast<uintptr_t>(W.Handle)] = std::move(Owned);
    EnsureSurface(W);

    TCreateStruct CS;
    CS.CreateParams = Param;
    CS.Parent = Parent;
    CS.X = X;
    CS.Y = Y;
    CS.Width = Width;
    CS.Height = Height;
    CS.Style = Style;
    CS.ExStyle = ExStyle;
    CS.WindowName = W.Text;
    CS.ClassName = W.Class->Name;
    HWND H = W.Handle;
    // The two messages refuse differently: WM_NCCREATE by answering 0, WM_CREATE by answering -1.
    // A handler may also destroy the window, hence the lookups by handle.
    bool Ok = Send(W, WM_NCCREATE, 0, PointerToLParam(&CS)) != 0;
    if (Ok && Find(H)) Ok = Send(W, WM_CREATE, 0, PointerToLParam(&CS)) != -1;
    if (!Ok || !Find(H)) {
        // A refused window still goes through DestroyWindow, so it hears WM_DESTROY and
        // WM_NCDESTROY and can give up what it already holds.
        if (Find(H)) DestroyWindow(H);
        return nullptr;
    }
    // SW_SHOWNA shows the window without making it active; a caller who wants that activates it
    // separately.
    if (Style & WS_VISIBLE) ShowWindow(H, SW_SHOWNA);
    return H;
}

// Works in stages: hide the window, send WM_DESTROY from the top down, send WM_NCDESTROY from the
// bottom up, and only then free the objects. An unknown handle, or a window already on its way
// out, gives false.
bool DestroyWindow(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W || W->Destroying) return false;
    bool WasShowing = IsShowing(*W);
    TWindow* Parent = W->Parent;
    // Taken while the window still has its bounds and shape; the parent needs this area at the end
    // to repaint what was covered.
    TRegion OldArea = WasShowing && Parent ? CoveredArea(*W) : TRegion();
    if (W->Style & WS_VISIBLE) {
        // Hiding first moves the focus and the activation on, as the user sees it.
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        // Hiding runs handlers, and one of them may have destroyed the window or begun to. Going
        // on would tear it down twice.
        W = Find(Wnd);
        if (!W || W->Destroying) return W != nullptr;
    }
    WindowGoing(*W);
    std::vector<TWindow*> Order;
    DestroyTree(*W, Order);
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        TWindow* D = *It;
        if (!Find(D->Handle)) continue;
        WindowGoing(*D);
        Send(*D, WM_NCDESTROY);
    }
    // The caret, input, timers, queue, device contexts and display must let go while the window
    // still exists, as some of these calls take the window itself. Unlinking and erasing come
    // last.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        TWindow* D = *It;
        if (!Find(D->Handle)) continue;
        HWND H = D->Handle;
        CaretWindowGone(*D);
        InputWindowGone(*D);
        TimersWindowGone(H);
        ClearQueueFor(H);
        ForgetWindowDCs(*D);
        if (!D->Parent && D->DisplayMapped) CurrentDisplay().WindowDestroyed(H);
        Unlink(*D);
        // A child still attached here must not keep a pointer to the parent that is about to be
        // freed; Unlink would follow it later.
        for (TWindow* C : D->Children) C->Parent = nullptr;
        D->Children.clear();
        S().Windows.erase(reinterpret_cast<uintptr_t>(H));
    }
    if (Parent && Find(Parent->Handle) && !OldArea.Empty()) InvalidateInternal(*Parent, OldArea, true, true);
    return true;
}

bool IsWindow(HWND Wnd) { return Find(Wnd) != nullptr; }

// --- procedure and data ---

LRESULT CallWindowProc(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // An empty procedure stands for the default one, so whatever SubclassWindow returned can be
    // passed here unchecked.
    if (!Proc) return DefWindowProc(Wnd, Msg, WParam, LParam);
    return Proc(Wnd, Msg, WParam, LParam);
}

// Hands the old procedure over to the caller, who has to keep it and pass on messages through
// CallWindowProc; the window holds no other link to it. An unknown handle gives an empty
// procedure.
TWndProc SubclassWindow(HWND Wnd, TWndProc Proc) {
    TWindow* W = Find(Wnd);
    if (!W) return {};
    TWndProc Old = std::move(W->Proc);
    W->Proc = std::move(Proc);
    return Old;
}

TWndProc GetWindowProc(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W ? W->Proc : TWndProc();
}

LONG_PTR GetWindowLong(HWND Wnd, int Index) {
    TWindow* W = Find(Wnd);
    if (!W) return 0;
    switch (Index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(W->Style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(W->ExStyle);
    case GWL_ID: return W->Id;
    case GWL_USERDATA: return W->UserData;
    // A child answers its parent, a top-level window its owner. The owner's handle is not checked
    // here and may be stale; GetParent does check it.
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(W->Parent ? W->Parent->Handle : W->Owner);
    default: return 0;
    }
}

// Returns the value from before the change. A result of 0 can mean an unknown handle, an unknown
// index or simply that the old value was 0.
LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR Value) {
    TWindow* W = Find(Wnd);
    if (!W) return 0;
    LONG_PTR Old = GetWindowLong(Wnd, Index);
    switch (Index) {
    case GWL_STYLE: {
        DWORD NewStyle = static_cast<DWORD>(Value);
        TInsets Before = NonClientInsets(*W);
        W->Style = NewStyle;
        TInsets After = NonClientInsets(*W);
        // The frame is redrawn only when its widths changed. Other bits, WS_VISIBLE among them,
        // are merely stored: no message is sent and nothing is shown or hidden.
        if (std::memcmp(&Before, &After, sizeof Before) != 0) InvalidateFrame(*W);
        break;
    }
    case GWL_EXSTYLE: {
        DWORD Changed = (static_cast<DWORD>(Value) ^ W->ExStyle);
        W->ExStyle = static_cast<DWORD>(Value);
        // A changed topmost bit moves the window to the other band of the list. LinkTopLevel reads
        // ExStyle, so the new value has to be stored first.
        if (!W->Parent && (Changed & WS_EX_TOPMOST)) {
            Unlink(*W);
            LinkTopLevel(*W, true);
        }
        break;
    }
    case GWL_ID: W->Id = Value; break;
    case GWL_USERDATA: W->UserData = Value; break;
    case GWL_HWNDPARENT:
        // A child's parent changes only through SetParent; here the value is ignored for a child.
        if (!W->Parent) W->Owner = reinterpret_cast<HWND>(Value);
        break;
    default: return 0;
    }
    return Old;
}

bool SetWindowText(HWND Wnd, std::string_view Text) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    // The message carries only a pointer, so the text has to end in a zero, which a string_view
    // does not promise.
    AnsiString Copy(Text);
    return Send(*W, WM_SETTEXT, 0, PointerToLParam(Copy.c_str())) != 0;
}

// Asks by message, so a window that keeps its text elsewhere can answer for itself. For "abc" the
// length is 3, the buffer has 4 bytes with the zero, and 3 are kept.
AnsiString GetWindowText(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) return {};
    LRESULT Length = Send(*W, WM_GETTEXTLENGTH);
    if (Length <= 0) return {};
    std::string Buffer(static_cast<size_t>(Length) + 1, '\0');
    LRESULT Got = Send(*W, WM_GETTEXT, Buffer.size(), PointerToLParam(Buffer.data()));
    // The procedure may answer any number; the clamp keeps the result within the length announced
    // and drops the terminating zero.
    Buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(Got, 0, Length)));
    return Buffer;
}

int GetWindowTextLength(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W ? static_cast<int>(Send(*W, WM_GETTEXTLENGTH)) : 0;
}

// --- the tree ---

HWND GetParent(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) return nullptr;
    // Owner is a handle that can outlive its window, so a stale one is reported as none.
    return W->Parent ? W->Parent->Handle : (Find(W->Owner) ? W->Owner : nullptr);
}

// Returns the previous parent. Null is ambiguous: it comes back on failure, but also on success
// when the window was a top-level one.
HWND SetParent(HWND Wnd, HWND NewParent) {
    TWindow* W = Find(Wnd);
    if (!W) return nullptr;
    TWindow* NewP = Find(NewParent);
    // A null NewParent is a valid request to become a top-level window; a handle that names no
    // window is an error.
    if (NewParent && !NewP) return nullptr;
    for (TWindow* P = NewP; P; P = P->Parent)
        if (P == W) return nullptr;  // a window cannot go below itself
    TWindow* OldP = W->Parent;
    HWND OldHandle = OldP ? OldP->Handle : nullptr;
    if (OldP == NewP) return OldHandle;
    bool Visible = (W->Style & WS_VISIBLE) != 0;
    // Must come before the window moves in the tree, since its covered area is measured in the old
    // parent's client coordinates.
    if (Visible && OldP && IsShowing(*OldP)) InvalidateInternal(*OldP, CoveredArea(*W), true, true);
    // Only top-level windows are known to the display, so one that becomes a child is taken off
    // it.
    if (!OldP && W->DisplayMapped) {
        CurrentDisplay().WindowDestroyed(W->Handle);
        W->DisplayMapped = false;
    }
    bool WasActive = GetActiveWindow() == Wnd;
    Unlink(*W);
    if (NewP) {
        LinkChild(*W, *NewP, true);
        W->Style |= WS_CHILD;
        W->Style &= ~WS_POPUP;
    } else {
        // Bounds keep their numbers but change their meaning: they counted from the parent's
        // client area and now count from the screen.
        W->Parent = nullptr;
        W->Style &= ~WS_CHILD;
        LinkTopLevel(*W, true);
    }
    EnsureSurface(*W);
    // The activation belongs to top-level windows, so one that turns into a child passes it on.
    if (WasActive && NewP) SetActiveOther(W);
    if (Visible) {
        // The display has to know the window before it can be told its place and that it shows.
        if (!NewP) {
            CurrentDisplay().WindowCreated(W->Handle);
            W->DisplayMapped = true;
            CurrentDisplay().WindowMoved(W->Handle, W->Bounds);
            CurrentDisplay().WindowShown(W->Handle, true);
        }
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return OldHandle;
}

// Counts descendants at any depth but not the window itself. Owners do not count, as the climb
// follows Parent only.
bool IsChild(HWND Parent, HWND Wnd) {
    TWindow* P = Find(Parent);
    TWindow* W = Find(Wnd);
    if (!P || !W) return false;
    for (TWindow* A = W->Parent; A; A = A->Parent)
        if (A == P) return true;
    return false;
}

HWND GetWindow(HWND Wnd, UINT Relation) {
    TWindow* W = Find(Wnd);
    if (!W) return nullptr;
    // The first child is the uppermost one.
    if (Relation == GW_CHILD) return W->Children.empty() ? nullptr : W->Children.front()->Handle;
    if (Relation == GW_OWNER) return W->Parent ? nullptr : (Find(W->Owner) ? W->Owner : nullptr);
    const auto& List = W->Parent ? W->Parent->Children : S().TopLevels;
    // A linked window stands in its own list, so the search succeeds and front() and back() have
    // something to return.
    auto It = std::find(List.begin(), List.end(), W);
    switch (Relation) {
    case GW_HWNDFIRST: return List.front()->Handle;
    case GW_HWNDLAST: return List.back()->Handle;
    // Next means further down in the z-order, previous further up; at either end the answer is
    // null.
    case GW_HWNDNEXT: return (It + 1) == List.end() ? nullptr : (*(It + 1))->Handle;
    case GW_HWNDPREV: return It == List.begin() ? nullptr : (*(It - 1))->Handle;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND Parent) {
    if (!Parent) return S().TopLevels.empty() ? nullptr : S().TopLevels.front()->Handle;
    return GetWindow(Parent, GW_CHILD);
}

HWND GetTopLevelWindow(HWND Wnd) {
    TWindow* T = TopLevelOf(Find(Wnd));
    return T ? T->Handle : nullptr;
}

// A snapshot of handles, uppermost first, with the top-level windows for a null Parent. The caller
// may destroy or reorder windows while walking it.
std::vector<HWND> GetChildWindows(HWND Parent) {
    std::vector<HWND> Result;
    if (!Parent) {
        for (TWindow* T : S().TopLevels) Result.push_back(T->Handle);
        return Result;
    }
    if (TWindow* P = Find(Parent))
        for (TWindow* C : P->Children) Result.push_back(C->Handle);
    return Result;
}

// Goes depth first, each window before its children. A false from the callback ends the whole
// walk, as every level passes it up.
bool EnumChildWindows(HWND Parent, const std::function<bool(HWND)>& Callback) {
    for (HWND C : GetChildWindows(Parent)) {
        // An earlier callback may have destroyed this window. Handles are not reused, so the
        // lookup cannot hit another one.
        if (!Find(C)) continue;
        if (!Callback(C)) return false;
        if (!EnumChildWindows(C, Callback)) return false;
    }
    return true;
}

// --- placement ---

bool GetWindowRect(HWND Wnd, TRect& R) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    // For a top-level window the origin is (0, 0), so the result equals its Bounds; for a child
    // the offsets of its ancestors add up.
    TPoint O = WindowOriginOnSurface(*W);
    TPoint S0 = ScreenOfSurface(*TopLevelOf(W));
    R = Bounds(S0.x + O.x, S0.y + O.y, W->Bounds.Width(), W->Bounds.Height());
    return true;
}

bool GetClientRect(HWND Wnd, TRect& R) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    R = ClientRect(*W);
    return true;
}

bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint) {
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// Moves, sizes, reorders, shows and hides. The order is fixed: the window may amend the request,
// the state changes, the affected areas are invalidated, the display is told, and the window hears
// the result. False means that the window is unknown or went away while being asked.
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    TWindowPos Pos;
    Pos.hwnd = Wnd;
    Pos.hwndInsertAfter = InsertAfter;
    // Flagged parts are filled with the present values, so the handler sees real numbers and the
    // comparison below finds no change.
    Pos.x = (Flags & SWP_NOMOVE) ? W->Bounds.Left : X;
    Pos.y = (Flags & SWP_NOMOVE) ? W->Bounds.Top : Y;
    Pos.cx = (Flags & SWP_NOSIZE) ? W->Bounds.Width() : std::max(0, Width);
    Pos.cy = (Flags & SWP_NOSIZE) ? W->Bounds.Height() : std::max(0, Height);
    Pos.flags = Flags;
    if (!(Flags & SWP_NOSENDCHANGING)) {
        Send(*W, WM_WINDOWPOSCHANGING, 0, PointerToLParam(&Pos));
        W = Find(Wnd);
        if (!W) return false;
        // The handler may have altered the structure; its flags, position and size replace the
        // caller's from here on.
        Flags = Pos.flags;
    }
    TRect NewBounds = Bounds(Pos.x, Pos.y, std::max(0, Pos.cx), std::max(0, Pos.cy));
    bool Moved = NewBounds.TopLeft() != W->Bounds.TopLeft();
    bool Sized = NewBounds.Width() != W->Bounds.Width() || NewBounds.Height() != W->Bounds.Height();
    // The old client size, visibility and covered area must be read before anything below changes
    // the window.
    TRect OldClient = ClientRect(*W);
    bool WasShowing = IsShowing(*W);
    TRegion OldArea = W->Parent && WasShowing ? CoveredArea(*W) : TRegion();

    bool Reordered = false;
    if (!(Flags & SWP_NOZORDER)) {
        Reordered = true;
        if (!W->Parent) {
            // The bit decides the band in LinkTopLevel, so it is set before the window is linked
            // again.
            if (InsertAfter == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
            if (InsertAfter == HWND_NOTOPMOST) W->ExStyle &= ~WS_EX_TOPMOST;
        }
        // Taken out first, so its old place does not count when the new one is looked up. With A,
        // B, W and InsertAfter A, the list goes from A, B to A, W, B.
        Unlink(*W);
        auto& List = W->Parent ? W->Parent->Children : S().TopLevels;
        if (!W->Parent &&
            (InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST || InsertAfter == HWND_TOP))
            LinkTopLevel(*W, true);
        else if (InsertAfter == HWND_BOTTOM) List.push_back(W);
        else if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST)
            List.insert(List.begin(), W);
        else {
            TWindow* After = Find(InsertAfter);
            auto It = After ? std::find(List.begin(), List.end(), After) : List.end();
            // A window that is unknown or stands in another list is not found here, and W goes to
            // the front.
            List.insert(It == List.end() ? List.begin() : It + 1, W);
        }
    }
    W->Bounds = NewBounds;
    if (Flags & SWP_SHOWWINDOW) W->Style |= WS_VISIBLE;
    if (Flags & SWP_HIDEWINDOW) W->Style &= ~WS_VISIBLE;
    bool Showing = IsShowing(*W);
    // A child has no surface of its own, so only a top-level window's is adapted to the new size.
    if (!W->Parent && Sized) SurfaceResized(*W);
    TRect NewClient = ClientRect(*W);
    if (NewClient.Width() != OldClient.Width() || NewClient.Height() != OldClient.Height()) Sized = true;
    if (Flags & SWP_FRAMECHANGED) InvalidateFrame(*W);

    bool Redraw = !(Flags & SWP_NOREDRAW);
    // A child is drawn on the surface it shares with its parent, so the parent must repaint what
    // the child uncovers.
    if (W->Parent && (Moved || Sized || Reordered || (Flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))) {
        if (Redraw && !OldArea.Empty()) InvalidateInternal(*W->Parent, OldArea, true, true);
        // A moved or resized child repaints whole: its pixels are not carried along.
        if (Showing && (Redraw || Moved || Sized))
            RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (!W->Parent && Showing && (Sized || (Flags & SWP_SHOWWINDOW)) && Redraw) {
        // A top-level window that merely moved keeps its surface and its pixels; only a new size
        // or showing it calls for a repaint.
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (!W->Parent) {
        // The display learns of a window when it is first shown; later hiding and showing reuse
        // that entry.
        if ((Flags & SWP_SHOWWINDOW) && !W->DisplayMapped) {
            CurrentDisplay().WindowCreated(Wnd);
            W->DisplayMapped = true;
        }
        if (W->DisplayMapped && (Moved || Sized) && !W->MovedByDisplay)
            CurrentDisplay().WindowMoved(Wnd, W->Bounds);
        if (Flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
            CurrentDisplay().WindowShown(Wnd, (Flags & SWP_SHOWWINDOW) != 0);
            if (Flags & SWP_HIDEWINDOW) {
                WindowGoing(*W);
                // A hidden window cannot stay active, so the activation goes to its owner or the
                // next suitable window.
                if (GetActiveWindow() == Wnd) SetActiveOther(W);
            }
        }
    } else if (Flags & SWP_HIDEWINDOW) {
        WindowGoing(*W);
    }
    // The flags sent now tell what happened, not what was asked. A call that gives the size the
    // window already has gets SWP_NOSIZE added, so DefWindowProc sends no WM_SIZE for it.
    Pos.flags = Flags;
    if (!Moved) Pos.flags |= SWP_NOMOVE;
    else Pos.flags &= ~SWP_NOMOVE;
    if (!Sized) Pos.flags |= SWP_NOSIZE;
    else Pos.flags &= ~SWP_NOSIZE;
    Pos.x = W->Bounds.Left;
    Pos.y = W->Bounds.Top;
    Pos.cx = W->Bounds.Width();
    Pos.cy = W->Bounds.Height();
    Send(*W, WM_WINDOWPOSCHANGED, 0, PointerToLParam(&Pos));
    // Activation comes last, when state and display agree. The handler above may have destroyed
    // the window or made it a child, so it is looked up again.
    if (Find(Wnd) && !Find(Wnd)->Parent && (Flags & SWP_SHOWWINDOW) && !(Flags & SWP_NOACTIVATE))
        SetActiveWindow(Wnd);
    return true;
}

bool BringWindowToTop(HWND Wnd) { return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

bool ClientToScreen(HWND Wnd, TPoint& P) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    TPoint O = ClientOriginOnSurface(*W);
    TPoint S0 = ScreenOfSurface(*TopLevelOf(W));
    // Adds the client area's place on the surface and the surface's place on the screen.
    // ScreenToClient takes the same two away.
    P = TPoint(P.x + O.x + S0.x, P.y + O.y + S0.y);
    return true;
}

bool ScreenToClient(HWND Wnd, TPoint& P) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    TPoint O = ClientOriginOnSurface(*W);
    TPoint S0 = ScreenOfSurface(*TopLevelOf(W));
    P = TPoint(P.x - O.x - S0.x, P.y - O.y - S0.y);
    return true;
}

// A null window stands for the screen, with its origin at (0, 0). With From's client area at (104,
// 123) on the screen and To's at (50, 60), each point moves by (54, 63).
int MapWindowPoints(HWND From, HWND To, std::span<TPoint> Points) {
    TPoint Origin(0, 0);
    if (From && !ClientToScreen(From, Origin)) return 0;
    TPoint Target(0, 0);
    if (To && !ClientToScreen(To, Target)) return 0;
    int Dx = Origin.x - Target.x, Dy = Origin.y - Target.y;
    for (TPoint& P : Points) P = TPoint(P.x + Dx, P.y + Dy);
    // Returns the shift, packed. Zero comes back for an unknown window, but also when both origins
    // coincide.
    return MakeLParam(Dx, Dy);
}

// --- visibility and enabling ---

bool ShowWindow(HWND Wnd, int Command) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    bool WasVisible = (W->Style & WS_VISIBLE) != 0;
    bool Show = Command != SW_HIDE;
    // A child never takes the activation by being shown, nor does a window whose style or command
    // rules it out.
    bool Activate = Show && !W->Parent && Command != SW_SHOWNA && Command != SW_SHOWNOACTIVATE &&
                    Command != SW_SHOWMINIMIZED && !(W->ExStyle & WS_EX_NOACTIVATE);
    // Nothing changes, so no WM_SHOWWINDOW is sent; a window already visible can still be made
    // active.
    if (Show == WasVisible) {
        if (Activate && GetActiveWindow() != Wnd) SetActiveWindow(Wnd);
        return WasVisible;
    }
    // Sent before the visible bit changes; SetWindowPos below makes the change.
    Send(*W, WM_SHOWWINDOW, Show ? 1 : 0, 0);
    W = Find(Wnd);
    if (!W) return WasVisible;
    UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (!Activate) Flags |= SWP_NOACTIVATE;
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, Flags);
    return WasVisible;
}

bool IsWindowVisible(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && IsShowing(*W);
}

// Returns whether the window was disabled before the call. Asking for the state it already has
// sends no message.
bool EnableWindow(HWND Wnd, bool Enable) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    bool WasDisabled = (W->Style & WS_DISABLED) != 0;
    if (WasDisabled == !Enable) return WasDisabled;
    if (!Enable) {
        // Lets the window end a drag or similar mode while it is still enabled. The handler may
        // destroy it, hence the new lookup.
        Send(*W, WM_CANCELMODE);
        W = Find(Wnd);
        if (!W) return WasDisabled;
        // A disabled window must not go on receiving keys and mouse messages, so it gives up the
        // focus and the capture before the bit is set.
        if (GetFocus() == Wnd) SetFocus(nullptr);
        if (GetCapture() == Wnd) ReleaseCapture();
        W->Style |= WS_DISABLED;
    } else {
        W->Style &= ~WS_DISABLED;
    }
    Send(*W, WM_ENABLE, Enable ? 1 : 0, 0);
    return WasDisabled;
}

bool IsWindowEnabled(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W && !(W->Style & WS_DISABLED);
}

// --- hit testing ---

HWND WindowFromPoint(TPoint ScreenPoint) {
    LRESULT Code;
    TWindow* W = HitTest(ScreenPoint, Code);
    return W ? W->Handle : nullptr;
}

// Looks one level deep and asks no window by message, unlike HitTest. A point in the client area
// that no child takes gives Parent itself; null means that the point lies outside or the handle is
// unknown.
HWND ChildWindowFromPointEx(HWND Parent, TPoint ClientPoint, UINT Flags) {
    TWindow* P = Find(Parent);
    if (!P) return nullptr;
    if (!PtInRect(ClientRect(*P), ClientPoint)) return nullptr;
    for (TWindow* C : P->Children) {
        if ((Flags & CWP_SKIPINVISIBLE) && !(C->Style & WS_VISIBLE)) continue;
        if ((Flags & CWP_SKIPDISABLED) && (C->Style & WS_DISABLED)) continue;
        if ((Flags & CWP_SKIPTRANSPARENT) && (C->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (!PtInRect(C->Bounds, ClientPoint)) continue;
        if (!RegionHolds(*C, TPoint(ClientPoint.x - C->Bounds.Left, ClientPoint.y - C->Bounds.Top))) continue;
        return C->Handle;
    }
    return Parent;
}

HWND ChildWindowFromPoint(HWND Parent, TPoint ClientPoint) {
    return ChildWindowFromPointEx(Parent, ClientPoint, CWP_ALL);
}

// --- window regions ---

bool SetWindowRgn(HWND Wnd, const TRegion* Region, bool Redraw) {
    TWindow* W = Find(Wnd);
    if (!W) return false;
    // The area under the old shape must be noted first, since the new one may uncover parts of the
    // parent.
    TRegion OldArea = W->Parent && IsShowing(*W) ? CoveredArea(*W) : TRegion();
    if (Region) W->Shape = *Region;
    else W->Shape.reset();
    if (Redraw && IsShowing(*W)) {
        if (W->Parent && !OldArea.Empty()) InvalidateInternal(*W->Parent, OldArea, true, true);
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return true;
}

int GetWindowRgn(HWND Wnd, TRegion& Region) {
    TWindow* W = Find(Wnd);
    // No window and no shape give the same answer, and Region stays unchanged.
    if (!W || !W->Shape) return RGN_ERROR;
    Region = *W->Shape;
    return Region.Kind();
}

// --- the default window procedure ---

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWindow* W = Find(Wnd);
    if (!W) return 0;
    switch (Msg) {
    // CreateWindowEx takes 0 as a refusal, so the default has to be nonzero.
    case WM_NCCREATE: return 1;
    case WM_SETTEXT: {
        const char* Text = LParamToPointer<const char>(LParam);
        W->Text = Text ? Text : "";
        // Only a top-level window's text shows in its frame and on the display; for a child the
        // text is merely stored.
        if (!W->Parent) {
            InvalidateFrame(*W);
            if (W->DisplayMapped) CurrentDisplay().WindowTitled(Wnd, W->Text);
        }
        return 1;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(W->Text.size());
    case WM_GETTEXT: {
        char* Buffer = LParamToPointer<char>(LParam);
        if (!Buffer || WParam == 0) return 0;
        // WParam counts the terminating zero. For "Hello" and a buffer of 4, N is 3: the caller
        // gets "Hel" and the answer 3.
        size_t N = std::min<size_t>(W->Text.size(), WParam - 1);
        std::memcpy(Buffer, W->Text.data(), N);
        Buffer[N] = '\0';
        return static_cast<LRESULT>(N);
    }
    case WM_CLOSE: DestroyWindow(Wnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so a command that carries something there still
        // matches.
        if ((WParam & 0xFFF0) == SC_CLOSE) Send(*W, WM_CLOSE);
        return 0;
    case WM_PAINT: {
        TPaintStruct PS;
        BeginPaint(Wnd, PS);
        EndPaint(Wnd, PS);
        return 0;
    }
    case WM_ERASEBKGND: {
        // A class without a background colour leaves the area alone, and 0 reports that nothing
        // was erased.
        if (W->Class->Background == clNone) return 0;
        HDC DC = reinterpret_cast<HDC>(WParam);
        if (!DC) return 0;
        TBrush Brush;
        Brush.SetColor(W->Class->Background);
        DC->FillRect(ClientRect(*W), Brush);
        return 1;
    }
    case WM_NCPAINT: DrawNonClient(*W); return 0;
    case WM_NCHITTEST: {
        // The halves are signed: 0xFFF6 means -10, left of the screen's origin, and would read as
        // 65526 without the cast to int16_t.
        TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                 static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam))));
        TRect R;
        GetWindowRect(Wnd, R);
        if (!PtInRect(R, P)) return HTNOWHERE;
        TPoint InWindow(P.x - R.Left, P.y - R.Top);
        TInsets I = NonClientInsets(*W);
        TRect Client = ClientRect(*W);
        OffsetRect(Client, I.Left, I.Top);
        if (PtInRect(Client, InWindow)) return HTCLIENT;
        // The scroll bars lie outside the client area, in the room that NonClientInsets reserves
        // for them.
        LRESULT Bar = ScrollBarHitTest(*W, InWindow);
        if (Bar != HTNOWHERE) return Bar;
        // The menu band lies directly above the client area, so its rows run from I.Top - MenuBar
        // up to but not including I.Top.
        if (W->MenuBar > 0 && InWindow.y >= I.Top - W->MenuBar && InWindow.y < I.Top &&
            InWindow.x >= I.Left && InWindow.x < W->Bounds.Width() - I.Right)
            return HTMENU;
        if ((W->Style & WS_CAPTION) == WS_CAPTION && InWindow.y >= I.Top - GetSystemMetrics(SM_CYCAPTION) &&
            InWindow.y < I.Top) {
            if ((W->Style & WS_SYSMENU) &&
                InWindow.x >= W->Bounds.Width() - I.Right - GetSystemMetrics(SM_CYCAPTION))
                return HTCLOSE;
            return HTCAPTION;
        }
        return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:  // a quick second press on a bar scrolls again
        if (WParam == HTVSCROLL || WParam == HTHSCROLL) {
            TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                     static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam))));
            TRect R;
            GetWindowRect(Wnd, R);
            // The mouse position came in screen coordinates; the bar is tracked in the window's
            // own.
            TrackScrollBar(*W, WParam == HTVSCROLL ? SB_VERT : SB_HORZ, TPoint(P.x - R.Left, P.y - R.Top));
        } else if (WParam == HTCLOSE && Msg == WM_NCLBUTTONDOWN) {
            // Closing goes from here to WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow, so a
            // window can step in at either message. A double click is left out, as its first press
            // has already sent the command.
            Send(*W, WM_SYSCOMMAND, SC_CLOSE, LParam);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (W->Parent) {
            // Ancestors are asked first, from the parent up, and a nonzero answer from them
            // settles it.
            LRESULT R = Send(*W->Parent, WM_MOUSEACTIVATE, WParam, LParam);
            if (R) return R;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        // A parent that answers nonzero has dealt with the cursor, so the default arrow must not
        // replace it.
        if (W->Parent && Send(*W->Parent, WM_SETCURSOR, WParam, LParam)) return 1;
        if (LoWord(static_cast<uintptr_t>(LParam)) == HTCLIENT) SetCursor(LoadStandardCursor(crArrow));
        return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Climbs from parent to parent until a window handles the message or the top-level window
        // is reached.
        if (W->Parent) return Send(*W->Parent, Msg, WParam, LParam);
        return 0;
    case WM_RBUTTONUP: {
        TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(LParam))),
                 static_cast<int16_t>(HiWord(static_cast<uintptr_t>(LParam))));
        // The button message counts from the client area, while WM_CONTEXTMENU carries screen
        // coordinates.
        ClientToScreen(Wnd, P);
        Send(*W, WM_CONTEXTMENU, HandleToWParam(Wnd), MakeLParam(P.x, P.y));
        return 0;
    }
    case WM_KEYDOWN:
        // F1 becomes WM_HELP for the window with the focus, carrying its id and the mouse
        // position. If unhandled, the case above passes it up the parents.
        if (WParam == VK_F1) {
            THelpInfo Info;
            Info.hItemHandle = Wnd;
            Info.iCtrlId = static_cast<int>(W->Id);
            TPoint P;
            GetCursorPos(P);
            Info.MouseX = P.x;
            Info.MouseY = P.y;
            Send(*W, WM_HELP, 0, PointerToLParam(&Info));
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window it is typed in, from whichever control of
        // it has the focus.
        if (WParam == VK_F4) Send(*TopLevelOf(W), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    // WM_MOVE and WM_SIZE come only from here, so a procedure that keeps this message to itself
    // does not get them from a call to SetWindowPos.
    case WM_WINDOWPOSCHANGED: {
        const TWindowPos* Pos = LParamToPointer<const TWindowPos>(LParam);
        if (!Pos) return 0;
        if (!(Pos->flags & SWP_NOMOVE)) {
            TPoint CO(0, 0);
            TInsets I = NonClientInsets(*W);
            // WM_MOVE reports the corner of the client area, not of the window, in the coordinates
            // that Bounds use.
            CO = TPoint(W->Bounds.Left + I.Left, W->Bounds.Top + I.Top);
            Send(*W, WM_MOVE, 0, MakeLParam(CO.x, CO.y));
        }
        // The WM_MOVE handler may have destroyed the window, so it is looked up again before its
        // size is read.
        if (!(Pos->flags & SWP_NOSIZE) && Find(Wnd)) {
            TRect C = ClientRect(*W);
            Send(*W, WM_SIZE, SIZE_RESTORED, MakeLParam(C.Width(), C.Height()));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LoWord(WParam) != WA_INACTIVE) {
            HWND Focus = GetFocus();
            // If the focus is already in the window or below it, it stays there; otherwise the
            // window takes it itself.
            if (Focus != Wnd && !IsChild(Wnd, Focus)) SetFocus(Wnd);
        }
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == Wnd) ReleaseCapture();
        return 0;
    case WM_SETREDRAW: W->RedrawOff = WParam == 0; return 0;
    default: return 0;
    }
}

// Measures a temporary window that never enters the tree or the handle table, so the answer
// follows the same frame rules as a real window.
TRect ClientRectFromStyles(DWORD Style, DWORD ExStyle, int Width, int Height) {
    TWindow W;
    W.Style = Style;
    W.ExStyle = ExStyle;
    W.Bounds = TRect(0, 0, Width, Height);
    return ClientRect(W);
}

TPoint ClientOffsetFromStyles(DWORD Style, DWORD ExStyle) {
    TWindow W;
    W.Style = Style;
    W.ExStyle = ExStyle;
    TInsets I = NonClientInsets(W);
    return TPoint(I.Left, I.Top);
}

void SetMenuBarHeight(HWND Wnd, int Height) {
    TWindow* W = Find(Wnd);
    // Children have no menu band. An unchanged height ends here too, which spares the repaint and
    // the WM_SIZE.
    if (!W || W->Parent || W->MenuBar == std::max(0, Height)) return;
    W->MenuBar = std::max(0, Height);
    // The window keeps its size: its client area gives up or takes back the band.
    TRect C = ClientRect(*W);
    InvalidateFrame(*W);
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // Bounds did not change, so SetWindowPos would report no new size; the message is sent
    // directly so that the window lays out its contents again.
    Send(*W, WM_SIZE, SIZE_RESTORED, MakeLParam(C.Width(), C.Height()));
}

int GetMenuBarHeight(HWND Wnd) {
    TWindow* W = Find(Wnd);
    return W ? W->MenuBar : 0;
}

TRect MenuBarRect(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W || W->MenuBar == 0) return TRect(0, 0, 0, 0);
    TInsets I = NonClientInsets(*W);
    // In window coordinates, between the side frames and directly above the client area, the same
    // band that WM_NCHITTEST answers as HTMENU.
    return TRect(I.Left, I.Top - W->MenuBar, W->Bounds.Width() - I.Right, I.Top);
}

TRect ScreenRect() { return CurrentDisplay().ScreenBounds(); }
TRect WorkAreaRect() { return CurrentDisplay().WorkArea(); }
