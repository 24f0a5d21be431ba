/*
 * Runs forms, screen and application. TApplication takes messages from the queue, offers keys to
 * the controls first and dispatches the rest; TCustomForm handles its window, its showing, closing
 * and modal loop, and the moves of the focus; TScreen records the living forms, the active one and
 * the cursor. A form is entered in the lists by its constructor and removed by its destruction,
 * and code that runs handlers asks Alive before it touches the form again. EnsureApplication must
 * have made Application and Screen before a form is shown.
 */
#include "platform/ui/Forms.h"

#include <algorithm>
#include <stdexcept>

#include "platform/classes/Resources.h"
#include "platform/sys/Help.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/FindDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/FormDialogs.h"
#include "platform/ui/Grids.h"
#include "platform/ui/HintWindow.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageSetupDialog.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/Spin.h"
#include "platform/ui/Timers.h"
#include "platform/win/Display.h"

ZELMOR_IMPLEMENT_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
ZELMOR_IMPLEMENT_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                      "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
ZELMOR_IMPLEMENT_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")
ZELMOR_IMPLEMENT_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")

ZELMOR_IMPLEMENT_CLASS(TScrollingWinControl, TWinControl)
ZELMOR_IMPLEMENT_CLASS(TCustomForm, TScrollingWinControl)
ZELMOR_IMPLEMENT_COMPONENT(TForm, TCustomForm)
ZELMOR_IMPLEMENT_CLASS(TScreen, TComponent)
ZELMOR_IMPLEMENT_CLASS(TApplication, TComponent)

TApplication* Application = nullptr;
// Null until EnsureApplication has run, which is why the form's constructor and destructor test
// it.
TScreen* Screen = nullptr;

namespace {

// Whether a form still exists, for loops that may outlive it.
std::vector<const TCustomForm*>& LivingForms() {
    // Built on first use, because objects made during static initialisation may need it before
    // this file's own variables are ready.
    static std::vector<const TCustomForm*> Forms;
    return Forms;
}

// Compares addresses and never follows the pointer, so it may be asked about a form that is
// already destroyed.
bool Alive(const TCustomForm* F) {
    const auto& L = LivingForms();
    return std::find(L.begin(), L.end(), F) != L.end();
}

// Every other top-level window is disabled while a form is modal; answers the ones it disabled.
std::vector<HWND> DisableTaskWindows(HWND Keep) {
    std::vector<HWND> Disabled;
    for (HWND W : GetChildWindows(nullptr)) {
        // Only windows disabled here are recorded, which lets modal forms nest. If form A has
        // disabled the main window and a box opens over A, the box disables and later enables A
        // alone; the main window waits for A to end.
        if (W == Keep || !IsWindowVisible(W) || !IsWindowEnabled(W)) continue;
        EnableWindow(W, false);
        Disabled.push_back(W);
    }
    return Disabled;
}

// A window may have been destroyed while the modal form ran, hence the test before enabling it.
void EnableTaskWindows(const std::vector<HWND>& Windows) {
    for (HWND W : Windows)
        if (IsWindow(W)) EnableWindow(W, true);
}

// Starts the application object with the program, before any unit uses it.
const bool ApplicationStarted = (EnsureApplication(), true);

}  // namespace

// EnsureApplication calls this before it creates Application and Screen, so on the first call a
// registration must not count on either.
void RegisterUiClasses() {
    InstallFormDialogs();
    RegisterClasses({&TForm::StaticClassInfo(), &TTimer::StaticClassInfo(), &TPopupMenu::StaticClassInfo()});
    RegisterMenuClasses();
    RegisterStdControls();
    RegisterExtControls();
    RegisterButtonControls();
    RegisterSpinControls();
    RegisterMaskControls();
    RegisterActionClasses();
    RegisterGridClasses();
    RegisterComControls();
    RegisterClass(TRichEdit::StaticClassInfo());
    RegisterClasses({&TPrintDialog::StaticClassInfo(), &TColorDialog::StaticClassInfo()});
    RegisterFindDialogClasses();
    RegisterFontDialogClasses();
    RegisterFileDialogClasses();
    RegisterPageSetupDialogClasses();
}

// May be called repeatedly: the registrations run again, while existing Application and Screen
// objects are kept.
void EnsureApplication() {
    (void)ApplicationStarted;
    RegisterUiClasses();
    if (!Application) Application = new TApplication(nullptr);
    if (!Screen) Screen = new TScreen(nullptr);
}

// Tells whether Key is the accelerator of Caption, the character after the first single ampersand.
// A double ampersand stands for a plain one and is skipped as a pair: in "Save && &Quit" the key
// is Q. An ampersand at the very end has no letter and is ignored.
bool IsAccel(WORD Key, const AnsiString& Caption) {
    for (size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != '&') continue;
        if (Caption[I + 1] == '&') {
            ++I;
            continue;
        }
        return CharUpper(Caption[I + 1]) == CharUpper(static_cast<char>(Key));
    }
    return false;
}

// ---------------------------------------------------------------------------
// TScrollingWinControl
// ---------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

// ---------------------------------------------------------------------------
// TCustomForm
// ---------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Set as fields, not through the setters, so that no change messages run on a half-built form.
    FVisible = false;
    FLeft = 0;
    FTop = 0;
    FWidth = 320;
    FHeight = 240;
    FColor = clBtnFace;
    Brush()->SetColor(FColor);
    SetParentFont(false);
    FCanvas = new TControlCanvas();
    FCanvas->SetControl(this);
    // Holds back showing until AfterConstruction clears it, even if the resource sets Visible.
    FFormState.Include(fsCreating);
    LivingForms().push_back(this);
    if (Screen) Screen->AddForm(this);
}

// FCreatedNew makes AfterConstruction skip the form resource, for forms that are built wholly in
// code.
TCustomForm::TCustomForm(TComponent* AOwner, TCreateNew) : TCustomForm(AOwner) { FCreatedNew = true; }

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TScrollingWinControl::GetChildren(Proc, Root);
    // For the root itself the components without a parent, which TWinControl does not know as
    // child controls, are listed as well.
    if (Root != this) return;
    for (int i = 0; i < ComponentCount(); ++i)
        if (TComponent* C = Components(i); !C->HasParent()) Proc(C);
}

TCustomForm::~TCustomForm() {
    auto& L = LivingForms();
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    // Normally BeforeDestruction has done this already and the second call finds nothing. Here it
    // covers a form that is destroyed without that step.
    if (Screen) Screen->FormGone(this);
    delete FCanvas;
}

void TCustomForm::AfterConstruction() {
    // Makes a second call do nothing, so the resource is read and OnCreate is run once.
    if (FCreated) return;
    FCreated = true;
    if (!FCreatedNew) {
        InitInheritedComponent(this, TForm::StaticClassInfo());
        // The handlers the form names are checked as it is read; the
        // components the class names, now that every form of its line is read.
        CheckFieldsBound(this);
    }
    // Cleared before OnCreate, so a handler that sets Visible shows the form at once. The handler
    // may also free the form, hence the Alive test after it.
    FFormState.Exclude(fsCreating);
    DoCreate();
    // A form that its resource made visible shows now that it is complete.
    if (Alive(this) && FVisible) UpdateControlState();
}

void TCustomForm::BeforeDestruction() {
    // The application drops its pointers first, then OnDestroy runs while the form's components
    // still exist, and only then does the screen forget the form.
    if (Application) Application->ControlDestroyed(this);
    DoDestroy();
    if (Screen) Screen->FormGone(this);
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::DescribeProperties(TPropertyTable&) {}

// OnCreate and OnDestroy run under the application's exception handler:
// a failure there is shown, and the form still comes or goes.
static void RunHandled(const TNotifyEvent& Event, TCustomForm* Form) {
    if (!Assigned(Event)) return;
    try {
        Event(Form);
    } catch (...) {
        // Script errors are not shown here: HandleException throws EScriptError on, and it leaves
        // this function too.
        Application->HandleException(Form);
    }
}

void TCustomForm::DoCreate() { RunHandled(OnCreate, this); }
void TCustomForm::DoDestroy() { RunHandled(OnDestroy, this); }

void TCustomForm::DoShow() {
    if (Assigned(OnShow)) OnShow(this);
}

void TCustomForm::DoHide() {
    if (Assigned(OnHide)) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (Assigned(OnClose)) OnClose(this, Action);
}

void TCustomForm::Activate() {
    if (Assigned(OnActivate)) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (Assigned(OnDeactivate)) OnDeactivate(this);
}

void TCustomForm::Paint() {
    if (Assigned(OnPaint)) OnPaint(this);
}

TCanvas* TCustomForm::Canvas() {
    FCanvas->HandleNeeded();
    return FCanvas;
}

bool TCustomForm::IsShowing() const { return FVisible && Showing(); }

// Height of a menu bar that is assigned but has no window yet to hold it. ClientRect and
// ClientOrigin count it in, so a layout made before the window exists still fits afterwards. Once
// there is a handle it is 0, since the window then knows its bar.
int TCustomForm::PendingMenuBar() const { return FMenu && !FParent && !FHandle ? TMainMenu::BarHeight() : 0; }

TRect TCustomForm::ClientRect() const {
    TRect R = TWinControl::ClientRect();
    // A form lower than its menu bar gets an empty client area, not one turned upside down.
    R.Bottom = std::max(R.Top, R.Bottom - PendingMenuBar());
    return R;
}

TPoint TCustomForm::ClientOrigin() const {
    TPoint P = TWinControl::ClientOrigin();
    P.y += PendingMenuBar();
    return P;
}

void TCustomForm::SetMenu(TMainMenu* Value) {
    if (FMenu == Value) return;
    // A menu serves one form at a time: the previous form gives it up before this one takes it.
    if (Value && Value->FForm && Value->FForm != this) Value->FForm->SetMenu(nullptr);
    // The client size is read before the bar comes or goes and set again at the end, so the form
    // grows or shrinks around its contents. If the bar takes 20 pixels of a client area 300 high,
    // the form becomes 20 taller and the area stays 300.
    int W = ClientWidth(), H = ClientHeight();
    if (FMenu) {
        FMenu->FForm = nullptr;
        FMenu->RemoveFreeNotification(this);
    }
    FMenu = Value;
    if (FMenu) {
        FMenu->FForm = this;
        // Asks to be told when the menu is freed, so that Notification can clear FMenu.
        FMenu->FreeNotification(this);
    }
    if (FHandle && !FParent) SetMenuBarHeight(FHandle, FMenu ? TMainMenu::BarHeight() : 0);
    if (!FParent && !ComponentState().Contains(csDestroying)) SetClientSize(W, H);
}

void TCustomForm::SetClientSize(int AWidth, int AHeight) { TWinControl::SetClientSize(AWidth, AHeight); }

void TCustomForm::Loaded() {
    TScrollingWinControl::Loaded();
    if (FActiveControl) {
        // The resource named the control to focus first.
        TWinControl* C = FActiveControl;
        FActiveControl = nullptr;
        // While loading, SetActiveControl accepts a control that cannot take the focus yet. Here
        // it is kept only if it really stands on this form, and is set directly so that no focus
        // moves; SetActive gives it the focus later.
        if (GetParentForm(C) == this) FActiveControl = C;
    }
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TScrollingWinControl::Notification(AComponent, Operation);
    // A component that is going away must leave no pointer behind in the form. The menu's link
    // back to the form is cut as well.
    if (Operation != opRemove) return;
    if (AComponent == FActiveControl) FActiveControl = nullptr;
    if (AComponent == FFocusedControl) FFocusedControl = nullptr;
    if (AComponent == FMenu) {
        FMenu->FForm = nullptr;
        FMenu = nullptr;
        if (FHandle && !FParent) SetMenuBarHeight(FHandle, 0);
    }
}

// --- the window ---

void TCustomForm::CreateParams(TCreateParams& Params) {
    TScrollingWinControl::CreateParams(Params);
    if (!FParent) {
        // A form without a parent is a top-level window, so the child styles of the base are
        // removed. It is owned by the application's window when there is an application.
        Params.Style &= ~static_cast<DWORD>(WS_CHILD | WS_GROUP | WS_TABSTOP);
        Params.WndParent = Application ? Application->Handle() : nullptr;
    }
    Params.WindowClass.Style |= CS_DBLCLKS;
    switch (FBorderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case bsToolWindow:
        Params.Style |= WS_CAPTION;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // The system menu and its boxes sit in the caption, which bsNone lacks. Minimise and maximise
    // are offered for bsSingle and bsSizeable only, whatever FBorderIcons says.
    if (FBorderStyle != bsNone) {
        if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
        if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
            if (FBorderIcons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (FBorderIcons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
}

void TCustomForm::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    // Each new window has to be told about the bar again, because PendingMenuBar stops counting it
    // as soon as FHandle is set.
    if (FMenu && !FParent) SetMenuBarHeight(FHandle, TMainMenu::BarHeight());
    if (FFormStyle == fsStayOnTop)
        ::SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::WndProc(TMessage& Message) {
    if (FMenu && FHandle && !FParent) {
        switch (Message.Msg) {
        case WM_NCPAINT: {
            // The frame is painted first and the bar over it. The bar lies outside the client
            // area, so it needs the device context of the whole window.
            TScrollingWinControl::WndProc(Message);
            HDC DC = GetWindowDC(FHandle);
            if (DC) {
                FMenu->PaintBar(DC, MenuBarRect(FHandle));
                ReleaseDC(FHandle, DC);
            }
            return;
        }
        case WM_NCLBUTTONDOWN:
            if (Message.WParam == HTMENU) {
                // The position comes in screen coordinates, two signed 16-bit halves. The casts
                // keep the sign for a window left of or above the origin: 0xFFF6 is -10, not
                // 65526.
                TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
                         static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
                TRect W;
                GetWindowRect(FHandle, W);
                auto Items = FMenu->BarItems(MenuBarRect(FHandle));
                // The item rectangles count from the window's corner: a click at (110, 95) on a
                // window at (100, 60) is tested as (10, 35).
                for (size_t K = 0; K < Items.size(); ++K)
                    if (PtInRect(Items[K].second, TPoint(P.x - W.Left, P.y - W.Top))) {
                        if (!FActive) SetFocus();
                        FMenu->DropDown(static_cast<int>(K), false);
                        break;
                    }
                // A click on the bar ends here even between two items, so the default handling
                // does not act on it as well.
                Message.Result = 0;
                return;
            }
            break;
        default: break;
        }
    }
    TScrollingWinControl::WndProc(Message);
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (FFormStyle == Value) return;
    FFormStyle = Value;
    // The topmost state of an existing window is changed in place. Without a window the style
    // waits for CreateParams and CreateWnd.
    if (FHandle)
        ::SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border enters the window only through CreateParams, so a change needs a new window. A
    // handle read earlier may then no longer be this form's; ShowModal reads it again for that
    // reason.
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (FBorderIcons == Value) return;
    FBorderIcons = Value;
    RecreateWnd();
}

// --- showing ---

void TCustomForm::Show() {
    SetVisible(true);
    // On a form that is visible already this is the step that has an effect.
    BringToFront();
}

void TCustomForm::CMVisibleChanged(TMessage& Message) {
    if (FFormState.Contains(fsCreating)) return;  // shown once the whole form exists
    TScrollingWinControl::CMVisibleChanged(Message);
}

// Moves the form for the centring positions; the others keep their place. A form of 320 by 240 on
// a screen of 1024 by 768 goes to (352, 264).
void TCustomForm::PlaceOnShow() {
    int L = FLeft, T = FTop;
    TCustomForm* Center = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        L = (Screen->Width() - FWidth) / 2;
        T = (Screen->Height() - FHeight) / 2;
        break;
    case poMainFormCenter: Center = Application->MainForm(); break;
    case poOwnerFormCenter: Center = dynamic_cast<TCustomForm*>(Owner()); break;
    default: return;
    }
    if (Center && Center != this) {
        L = Center->Left() + (Center->Width() - FWidth) / 2;
        // Reached when the form would be centred on itself or there is no form to centre on, for
        // instance when the owner is the application. The screen then takes its place.
        T = Center->Top() + (Center->Height() - FHeight) / 2;
    } else if (Center == this || (!Center && FPosition != poScreenCenter && FPosition != poDesktopCenter)) {
        L = (Screen->Width() - FWidth) / 2;
        T = (Screen->Height() - FHeight) / 2;
    }
    // A form larger than its target would get a negative corner: 1200 wide on a screen of 1024
    // gives -88. It is raised to 0 so that the top left stays in view.
    SetBounds(std::max(0, L), std::max(0, T), FWidth, FHeight);
}

void TCustomForm::CMShowingChanged(TMessage&) {
    // OnShow and OnHide run inside this method, so a handler that changes Visible would come back
    // here before the first change is finished.
    if (FFormState.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
    FFormState.Include(fsShowing);
    struct TGuard {
        TCustomForm* F;
        ~TGuard() {
            // Runs on every way out, including the early returns. The handler may have freed the
            // form, so the flag is touched only if it still exists.
            if (Alive(F)) F->FFormState.Exclude(fsShowing);
        }
    } Guard{this};
    if (Showing()) {
        try {
            DoShow();
        } catch (...) {
            Application->HandleException(this);
        }
        if (!Alive(this) || !FHandle) return;
        // Placed after OnShow, so a size that the handler sets counts in the centring, and before
        // ShowWindow, so the form does not jump on screen.
        PlaceOnShow();
        ::ShowWindow(FHandle, SW_SHOWNORMAL);
    } else {
        try {
            DoHide();
        } catch (...) {
            Application->HandleException(this);
        }
        if (!Alive(this) || !FHandle) return;
        ::ShowWindow(FHandle, SW_HIDE);
    }
}

// Shows the form and runs a message loop of its own until FModalResult is set and the closing is
// not refused. The form must be hidden, enabled, not already modal and no MDI child. If it is
// destroyed meanwhile, the answer is mrCancel.
TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A mouse action in progress belongs to a window that is about to be disabled, so it is
    // cancelled first.
    if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    FFormState.Include(fsModal);
    HWND ActiveWindow = GetActiveWindow();
    int SaveFocusCount = FFocusCount;
    // Used as a stack, with the innermost modal form's predecessor in front; Restore takes it off
    // again.
    Screen->FSaveFocusedList.insert(Screen->FSaveFocusedList.begin(), Screen->FFocusedForm);
    // Since the form is entered as focused here, SetFocusedControl sees no change of form and
    // sends no CM_ACTIVATE. The loop's own SendMessage below does that.
    Screen->FFocusedForm = this;
    TCursor SaveCursor = Screen->Cursor();
    Screen->SetCursor(crDefault);
    // SetCursor counts every call. An unchanged count at the end means nobody set the cursor
    // during the loop, so the old one may return; otherwise it goes to the default.
    int SaveCount = Screen->FCursorCount;
    // Handle makes the window now if there is none, so that DisableTaskWindows can leave it out.
    HWND Own = Handle();
    std::vector<HWND> Disabled = DisableTaskWindows(Own);
    TModalResult Result = mrCancel;
    // Put back what the loop changed, however it ended; the form itself may be gone by then.
    auto Restore = [&]() {
        if (Screen->FCursorCount == SaveCount) Screen->SetCursor(SaveCursor);
        else Screen->SetCursor(crDefault);
        // The other windows are enabled before the old one is activated, so that it does not
        // become active while still disabled.
        EnableTaskWindows(Disabled);
        auto& Saved = Screen->FSaveFocusedList;
        // FormGone removes destroyed forms from this list, so it can be empty by now.
        if (!Saved.empty()) {
            Screen->FFocusedForm = Saved.front();
            Saved.erase(Saved.begin());
        } else {
            Screen->FFocusedForm = nullptr;
        }
        if (ActiveWindow && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
        if (Alive(this)) {
            FFocusCount = SaveFocusCount;
            FFormState.Exclude(fsModal);
        }
    };
    try {
        Show();
        if (Alive(this)) {
            // A form may make its window anew as it shows: the loop speaks to the one it has now.
            Own = FHandle;
            SendMessage(Own, CM_ACTIVATE, 0, 0);
        }
        // Drops a result left over from an earlier run or set by a handler during showing; only
        // what is set from here on ends the loop.
        if (Alive(this)) FModalResult = mrNone;
        while (Alive(this)) {
            // Any message can destroy the form, so Alive is asked before each use of a member.
            Application->HandleMessage();
            if (!Alive(this)) break;
            // When the program ends the form closes as cancelled, without asking CloseQuery.
            // Otherwise CloseModal may set the result back to mrNone, and the loop goes on.
            if (Application->Terminated()) FModalResult = mrCancel;
            else if (FModalResult != mrNone) CloseModal();
            if (!Alive(this) || FModalResult != mrNone) break;
        }
        if (Alive(this)) {
            // Read before CM_DEACTIVATE runs a handler that could change it.
            Result = FModalResult;
            SendMessage(Own, CM_DEACTIVATE, 0, 0);
            // If another window has become active meanwhile, it keeps the activation and Restore
            // does not take it back.
            if (GetActiveWindow() != Own) ActiveWindow = nullptr;
            Hide();
        }
    } catch (...) {
        if (Alive(this)) {
            try {
                // A failure while hiding is dropped, so that Restore still runs and the first
                // exception is the one passed on.
                Hide();
            } catch (...) {
            }
        }
        Restore();
        throw;
    }
    Restore();
    return Result;
}

void TCustomForm::CloseModal() {
    try {
        // Starts as caNone, so a refusal by CloseQuery ends in the same branch as a handler that
        // chooses caNone: the result is cleared and the form stays open. An exception has the same
        // effect after it is handled.
        TCloseAction Action = caNone;
        if (CloseQuery()) {
            Action = caHide;
            DoClose(Action);
        }
        if (Action == caNone) FModalResult = mrNone;
        else if (Action == caFree) Release();
    } catch (...) {
        FModalResult = mrNone;
        Application->HandleException(this);
    }
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (Assigned(OnCloseQuery)) OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::Close() {
    // A modal form only gets its result here. The loop in ShowModal then runs CloseQuery and
    // OnClose through CloseModal, so they are not asked twice.
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone) return;
    // Tested before the other actions: closing the main form ends the program whatever the action
    // is, except caNone.
    if (Application->MainForm() == this) Application->Terminate();
    else if (Action == caHide) Hide();
    else if (Action == caMinimize) FWindowState = wsMinimized;
    else Release();
}

void TCustomForm::Release() {
    // Posted, not done at once, because the caller is often a handler of this very form and must
    // return before the form goes. Without a window there is no queue to post to, so it is freed
    // directly.
    if (FHandle) PostMessage(FHandle, CM_RELEASE, 0, 0);
    else Free();
}

void TCustomForm::CMRelease(TMessage&) { Free(); }

void TCustomForm::WMClose(TMessage&) { Close(); }

// --- activation and focus ---

void TCustomForm::WMActivate(TMessage& Message) { SetActive(LoWord(Message.WParam) != WA_INACTIVE); }

void TCustomForm::SetActive(bool Value) {
    FActive = Value;
    // Losing the activation keeps FActiveControl, so the focus comes back to the same control next
    // time.
    if (!Value) return;
    // A form activated for the first time looks for its first control that can take the focus; if
    // there is none, the form's own window gets it.
    if (!FActiveControl) {
        if (TWinControl* First = FindNextControl(nullptr, true, true, false)) SetActiveControl(First);
    }
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
    HWND FocusHandle = FActiveControl ? FActiveControl->Handle() : Handle();
    if (FocusHandle) ::SetFocus(FocusHandle);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    // The control must lie on this form, not be the form itself, and be able to take the focus.
    // The last condition is waived while loading, when the form is not shown yet.
    if (Control && (Control == static_cast<TWinControl*>(this) || GetParentForm(Control) != this ||
                    (!ComponentState().Contains(csLoading) && !Control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    FActiveControl = Control;
    // Ensures that Notification hears of the control's end and clears FActiveControl.
    if (Control && Control != this) FreeNotification(Control);
    // On an inactive form only the choice is stored; SetActive moves the real focus once the form
    // becomes active.
    if (!ComponentState().Contains(csLoading) && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    // Read first, because an active form has moved the focus already in SetActiveControl and needs
    // no second call.
    bool WasActive = FActive;
    SetActiveControl(Control);
    if (!WasActive) SetFocus();
}

void TCustomForm::SetFocus() {
    if (!FActive) {
        if (!FVisible || !FEnabled) throw EInvalidOperation("Cannot focus a disabled or invisible window");
        SetWindowFocus();
    } else if (Parent()) {
        TScrollingWinControl::SetFocus();
    } else {
        // An active window holds the focus already: it goes back to the
        // form's active control (a form is never its own active control).
        SetWindowFocus();
    }
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // When a control is removed, the record of the focus goes up to its parent, so the next walk
    // in SetFocusedControl starts from a control that still exists.
    if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl))
        FFocusedControl = Control->Parent();
    if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

// Records the new focus and tells the controls left and entered. It answers false when a handler
// moved the focus elsewhere or when the control is already being focused, so the caller knows that
// this move did not complete.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    ++FFocusCount;
    if (Control != this) FActiveControl = Control;
    else FActiveControl = nullptr;
    Screen->SetActive(this, Control);
    // Stops a handler that focuses the same control again from starting a second round of
    // messages.
    if (Control->FControlState.Contains(csFocusing)) return false;
    Control->FControlState.Include(csFocusing);
    // Each message may run code that moves the focus on; then this move is over.
    auto Send = [&](TWinControl* Target, UINT Msg) {
        int Count = FFocusCount;
        if (Target->HandleAllocated()) SendMessage(Target->Handle(), Msg, 0, 0);
        // A nested SetFocusedControl raises FFocusCount, so a different count means the focus has
        // moved on and the remaining messages would be out of date.
        return FFocusCount == Count;
    };
    bool Done = false;
    try {
        [&] {
            if (Screen->FFocusedForm != this) {
                if (TCustomForm* Old = Screen->FFocusedForm) {
                    Screen->FFocusedForm = nullptr;
                    if (!Send(Old, CM_DEACTIVATE)) return;
                }
                Screen->FFocusedForm = this;
                if (!Send(this, CM_ACTIVATE)) return;
            }
            if (!FFocusedControl) FFocusedControl = this;
            if (FFocusedControl != Control) {
                // Climbs from the old control to the first one that also contains the new, sending
                // CM_EXIT on the way. From Edit1 in panel A to Edit2 in panel B, Edit1 and then A
                // are left.
                while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
                    TWinControl* Leaving = FFocusedControl;
                    // Moved before the message is sent, so that a focus change made by the handler
                    // starts from the right control.
                    FFocusedControl = FFocusedControl->Parent();
                    if (!Send(Leaving, CM_EXIT)) return;
                }
                while (FFocusedControl != Control) {
                    // Each round finds the ancestor of Control directly below FFocusedControl, so
                    // entering goes from the outside in: panel B first, then Edit2.
                    TWinControl* Temp = Control;
                    while (Temp->Parent() != FFocusedControl) Temp = Temp->Parent();
                    FFocusedControl = Temp;
                    if (!Send(Temp, CM_ENTER)) return;
                }
                // Lets the controls react to the new focus, as the dialog buttons do to decide
                // which of them Enter presses. The cast to TControl matches the type the receiver
                // reads the pointer back as.
                Perform(CM_FOCUSCHANGED, 0, PointerToLParam(static_cast<TControl*>(Control)));
            }
            Done = true;
        }();
    } catch (...) {
        Control->FControlState.Exclude(csFocusing);
        throw;
    }
    Control->FControlState.Exclude(csFocusing);
    return Done;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    if (FActive && FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, PointerToLParam(Sender));
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }
void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::CMDialogKey(TMessage& Message) {
    // A negative key state means the key is held. With Alt down no key moves the focus here.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.CharCode()) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                // Tab goes through the controls of the form, backwards with Shift. Ctrl+Tab is
                // left to the base.
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (FActiveControl && FActiveControl->Parent()) {
                // Arrows move among the controls of the same parent, Right and Down forwards, Left
                // and Up backwards. Being a tab stop is not asked for, as the last argument shows.
                FActiveControl->Parent()->SelectNext(
                    FActiveControl, Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default: break;
        }
    }
    TScrollingWinControl::CMDialogKey(Message);
}

void TCustomForm::WMHelp(TMessage& Message) {
    const THelpInfo* Info = LParamToPointer<const THelpInfo>(Message.LParam);
    TControl* Control = nullptr;
    // The window named in the request comes first, the active control is the substitute. From
    // there the search climbs until a parent has a context: an edit with 0 in a group box with 120
    // opens 120. If it finds none, nothing happens.
    if (Info && Info->iContextType == HELPINFO_WINDOW) Control = FindControl(Info->hItemHandle);
    if (!Control) Control = FActiveControl;
    while (Control && Control->HelpContext() == 0) Control = Control->Parent();
    int Context = Control ? Control->HelpContext() : HelpContext();
    if (Context != 0) Application->HelpContext(Context);
}

void TCustomForm::CMTextChanged(TMessage& Message) { TScrollingWinControl::CMTextChanged(Message); }

// --- painting ---

void TCustomForm::WMPaint(TMessage& Message) {
    // The flag holds only during this paint. It is cleared on failure too, or it would stay set
    // for later messages.
    FControlState.Include(csCustomPaint);
    try {
        TScrollingWinControl::WMPaint(Message);
    } catch (...) {
        FControlState.Exclude(csCustomPaint);
        throw;
    }
    FControlState.Exclude(csCustomPaint);
}

void TCustomForm::PaintWindow(HDC DC) {
    FCanvas->PaintThrough(DC, [this] { Paint(); });
}

// Published at the level of TForm, while the table of TCustomForm stays empty. The properties go
// through the setters, so reading a resource has the same effects as code that sets them.
void TForm::DescribeProperties(TPropertyTable& T) {
    using F = TCustomForm;
    T.Property("BorderIcons", &F::BorderIcons, &F::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    T.Property("BorderStyle", &F::BorderStyle, &F::SetBorderStyle).Default(bsSizeable);
    TControl::PublishStandard(T, {"Caption", "Color", "Ctl3D", "Enabled", "Font", "ParentFont", "ShowHint",
                                  "Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove",
                                  "OnMouseUp", "OnResize", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    T.PropertyOf<F>(
        "ClientHeight", [](F& X) { return X.ClientHeight(); }, [](F& X, int V) { X.SetClientHeight(V); });
    T.PropertyOf<F>(
        "ClientWidth", [](F& X) { return X.ClientWidth(); }, [](F& X, int V) { X.SetClientWidth(V); });
    T.Property("FormStyle", &F::FormStyle, &F::SetFormStyle).Default(fsNormal);
    T.Property("KeyPreview", &F::KeyPreview, &F::SetKeyPreview).Default(false);
    T.Property("Menu", &F::Menu, &F::SetMenu);
    T.Property("OldCreateOrder", &F::OldCreateOrder, &F::SetOldCreateOrder);
    T.Property("PixelsPerInch", &F::PixelsPerInch, &F::SetPixelsPerInch);
    T.Property("Position", &F::Position, &F::SetPosition).Default(poDesigned);
    T.Property("Scaled", &F::Scaled, &F::SetScaled).Default(true);
    T.Property("WindowState", &F::WindowState, &F::SetWindowState).Default(wsNormal);
    // Read while the form is loading, when SetActiveControl does not ask whether the control can
    // take the focus; Loaded checks its form afterwards.
    T.Property("ActiveControl", &F::ActiveControl, &F::SetActiveControl);
    T.Event("OnActivate", &F::OnActivate);
    T.Event("OnClose", &F::OnClose);
    T.Event("OnCloseQuery", &F::OnCloseQuery);
    T.Event("OnCreate", &F::OnCreate);
    T.Event("OnDeactivate", &F::OnDeactivate);
    T.Event("OnDestroy", &F::OnDestroy);
    T.Event("OnHide", &F::OnHide);
    T.Event("OnPaint", &F::OnPaint);
    T.Event("OnShow", &F::OnShow);
}

// ---------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() = default;

int TScreen::Width() const { return ScreenRect().Width(); }
int TScreen::Height() const { return ScreenRect().Height(); }
TRect TScreen::WorkAreaRect() const { return ::WorkAreaRect(); }

void TScreen::SetCursor(TCursor Value) {
    // Counted even when the cursor stays the same, because ShowModal uses the count to see whether
    // anyone called this during its loop.
    ++FCursorCount;
    if (FCursor == Value) return;
    FCursor = Value;
    if (Value == crDefault) {
        TPoint P;
        GetCursorPos(P);
        // The default cursor depends on the window under the mouse, so that window is asked to set
        // its own; any other cursor is set directly.
        if (HWND W = WindowFromPoint(P))
            SendMessage(W, WM_SETCURSOR, HandleToWParam(W), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    } else {
        ::SetCursor(Cursors(Value));
    }
}

// A cursor registered with SetCursors wins over a standard one. An unregistered index above 0 has
// no standard cursor and gives the arrow.
HCURSOR TScreen::Cursors(int Index) const {
    auto It = FCursors.find(Index);
    if (It != FCursors.end()) return It->second;
    return LoadStandardCursor(Index <= 0 ? Index : crArrow);
}

void TScreen::SetCursors(int Index, HCURSOR Value) {
    // A null handle removes the entry, so the index falls back to the standard cursor.
    if (Value) FCursors[Index] = Value;
    else FCursors.erase(Index);
}

TStrings* TScreen::Fonts() {
    // Filled on first use and kept, so fonts installed later do not appear. The screen owns the
    // list.
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        for (const AnsiString& Face : InstalledFontNames()) FFonts->Add(Face);
    }
    return FFonts.get();
}

void TScreen::AddForm(TCustomForm* Form) { FCustomForms.push_back(Form); }

int TScreen::FormCount() const {
    return static_cast<int>(std::count_if(FCustomForms.begin(), FCustomForms.end(),
                                          [](TCustomForm* F) { return dynamic_cast<TForm*>(F) != nullptr; }));
}

// Counts down over the entries that are TForm and throws for an index outside them. The order
// follows activation, so a loop that activates forms as it goes may meet one twice or miss one.
TForm* TScreen::Forms(int Index) const {
    for (TCustomForm* F : FCustomForms)
        if (auto* Form = dynamic_cast<TForm*>(F); Form && Index-- == 0) return Form;
    throw std::out_of_range("TScreen::Forms: index out of range");
}

void TScreen::RemoveForm(TCustomForm* Form) {
    FCustomForms.erase(std::remove(FCustomForms.begin(), FCustomForms.end(), Form), FCustomForms.end());
}

// Clears every pointer the screen holds to a form that is going away, and may be called again for
// the same form.
void TScreen::FormGone(TCustomForm* Form) {
    RemoveForm(Form);
    if (FFocusedForm == Form) FFocusedForm = nullptr;
    // Also taken out of the saved list, so that Restore in ShowModal does not bring back a
    // destroyed form.
    FSaveFocusedList.erase(std::remove(FSaveFocusedList.begin(), FSaveFocusedList.end(), Form),
                           FSaveFocusedList.end());
    if (FActiveCustomForm == Form) {
        FActiveCustomForm = nullptr;
        FActiveForm = nullptr;
        FActiveControl = nullptr;
    }
    if (FActiveControl && GetParentForm(FActiveControl) == Form) FActiveControl = nullptr;
}

void TScreen::SetActive(TCustomForm* Form, TWinControl* Control) {
    // Both comparisons are made before the fields change, and the events come after all of them,
    // so a handler sees the new form and control together.
    bool ControlChanged = FActiveControl != Control;
    bool FormChanged = FActiveCustomForm != Form;
    FActiveControl = Control;
    FActiveCustomForm = Form;
    FActiveForm = dynamic_cast<TForm*>(Form);
    // The last activated form comes first in the list.
    auto It = std::find(FCustomForms.begin(), FCustomForms.end(), Form);
    if (It != FCustomForms.end()) {
        FCustomForms.erase(It);
        FCustomForms.insert(FCustomForms.begin(), Form);
    }
    if (FormChanged && Assigned(OnActiveFormChange)) OnActiveFormChange(this);
    if (ControlChanged && Assigned(OnActiveControlChange)) OnActiveControlChange(this);
}

// ---------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    StopHintTimer();
    if (FHandle && IsWindow(FHandle)) DeallocateHWnd(FHandle);
}

// Made on first use, and made again if the window has been destroyed. CreateParams gives it to
// top-level forms as their owner.
HWND TApplication::Handle() {
    if (!FHandle || !IsWindow(FHandle))
        FHandle =
            AllocateHWnd([](HWND W, UINT M, WPARAM WP, LPARAM LP) { return DefWindowProc(W, M, WP, LP); });
    return FHandle;
}

// Called by a form before its OnDestroy. Clears the pointers that idle processing and hints would
// otherwise follow into a destroyed control.
void TApplication::ControlDestroyed(TControl* Control) {
    if (FMainForm == Control) FMainForm = nullptr;
    if (FMouseControl == Control) FMouseControl = nullptr;
    if (FHintWindow == Control) FHintWindow = nullptr;
    if (FHintControl == Control) CancelHint();
}

void TApplication::Run() {
    ++FRunLevel;
    struct TGuard {
        int& Level;
        // Lowers the level on every way out, also when there is no main form or a script error
        // leaves the loop.
        ~TGuard() { --Level; }
    } Guard{FRunLevel};
    if (!FMainForm) return;
    FMainForm->SetVisible(true);
    while (!FTerminated) {
        try {
            HandleMessage();
        } catch (const EScriptError&) {
            throw;
        } catch (...) {
            HandleException(this);
        }
    }
}

// Only posts WM_QUIT. FTerminated becomes true when ProcessMessage takes that message from the
// queue, so the calling handler still finishes.
void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ProcessMessages() {
    TMsg Msg;
    // Empties the queue without waiting or running Idle. Handlers may therefore run again inside
    // the one that calls this.
    while (ProcessMessage(Msg)) {
    }
}

void TApplication::HandleMessage() {
    TMsg Msg;
    if (!ProcessMessage(Msg)) {
        // Waits for the next message only when Idle says it is done. An OnIdle handler that sets
        // Done to false keeps the loop turning.
        if (Idle()) WaitMessage();
    }
}

bool TApplication::ProcessMessage(TMsg& Msg) {
    if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    try {
        if (FHintControl && FHintWindow && FHintWindow->IsHintMsg(Msg)) CancelHint();
        bool Handled = false;
        if (Assigned(OnMessage)) OnMessage(Msg, Handled);
        // Keys go to the controls first. One that is used there is not translated, so it produces
        // no character message afterwards.
        if (!Handled && !IsKeyMsg(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    } catch (const EScriptError&) {
        throw;
    } catch (...) {
        HandleException(this);
    }
    return true;
}

bool TApplication::IsKeyMsg(TMsg& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
    // While a window has captured the mouse, it gets the keys as well, whichever window they were
    // sent to.
    HWND Wnd = GetCapture();
    if (!Wnd) Wnd = Msg.hwnd;
    // A window inside a control (a combo box's edit part) is the control's.
    TWinControl* C = FindControl(Wnd);
    while (!C && Wnd) {
        Wnd = GetParent(Wnd);
        C = FindControl(Wnd);
    }
    if (!C) return false;
    // The message is offered as a notification, CN_BASE plus its number; an answer other than 0
    // means the key is used up.
    return C->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

TControl* TApplication::DoMouseIdle() {
    TPoint P;
    GetCursorPos(P);
    TControl* Result = FindDragTarget(P, true);
    TControl* Capture = GetCaptureControl();
    if (FMouseControl != Result) {
        // While the mouse is captured only the capturing control hears of leaving and entering.
        // Dragging off a pressed button tells the button that the mouse has left, but the control
        // now under the mouse is not told that it entered.
        if ((FMouseControl && !Capture) || (Capture && FMouseControl == Capture))
            FMouseControl->Perform(CM_MOUSELEAVE);
        FMouseControl = Result;
        if ((FMouseControl && !Capture) || (Capture && FMouseControl == Capture))
            FMouseControl->Perform(CM_MOUSEENTER);
    }
    return Result;
}

bool TApplication::Idle() {
    TControl* Control = DoMouseIdle();
    if (FShowHint && !FMouseControl) CancelHint();
    // While a menu shows its hints the text is the menu's, and idle processing must not overwrite
    // it.
    if (FMenuHints == 0) SetHint(Control ? TControl::GetLongHint(Control->Hint()) : AnsiString());
    bool Done = true;
    try {
        if (Assigned(OnIdle)) OnIdle(this, Done);
    } catch (const EScriptError&) {
        throw;
    } catch (...) {
        HandleException(this);
    }
    return Done;
}

void TApplication::EndMenuHints() {
    // Menus may nest, so the hint is cleared only when the last one ends. A surplus call does
    // nothing.
    if (FMenuHints > 0 && --FMenuHints == 0) SetHint(AnsiString());
}

void TApplication::SetHint(const AnsiString& Value) {
    // Idle calls this again and again; without the test OnHint would run each time instead of only
    // when the text changes.
    if (FHint == Value) return;
    FHint = Value;
    if (Assigned(OnHint)) {
        try {
            OnHint(this);
        } catch (const EScriptError&) {
            throw;
        } catch (...) {
            HandleException(this);
        }
    }
}

// Must be called from inside a catch block, since it takes the exception being handled; with none
// it does nothing. The clauses are tried in order, so the special types stand before the general
// ones. EScriptError is passed on, EAbort ends silently, and the rest go to OnException or else to
// a message box.
void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr P = std::current_exception();
    if (!P) return;
    try {
        std::rethrow_exception(P);
    } catch (const EScriptError&) {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& E) {
        if (Assigned(OnException)) OnException(Sender, E);
        else ShowException(E);
    } catch (const std::exception& E) {
        // OnException takes an Exception, so other types are wrapped in one. It lives only until
        // the handler returns.
        Exception Wrapped(E.what());
        if (Assigned(OnException)) OnException(Sender, Wrapped);
        else ShowException(Wrapped);
    } catch (...) {
        Exception Wrapped("Error desconocido");
        if (Assigned(OnException)) OnException(Sender, Wrapped);
        else ShowException(Wrapped);
    }
}

void TApplication::ShowException(const Exception& E) {
    AnsiString Msg = E.Message();
    // Adds a full stop when the last character sorts after it: "File not found" gets one, while
    // "Failed!" and "Done." stay as they are. The unsigned cast makes accented letters count as
    // after it too.
    if (!Msg.empty() && static_cast<unsigned char>(Msg.back()) > '.') Msg += '.';
    MessageBox(Msg, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
    return ::MessageBox(Text, Caption, Flags);
}

bool TApplication::HelpCommand(unsigned Command, intptr_t Data) {
    bool CallHelp = true;
    bool Result = false;
    // The handler decides through CallHelp. If it sets it to false its own result stands; left
    // true, WinHelp runs and its result replaces the handler's.
    if (Assigned(OnHelp)) Result = OnHelp(static_cast<WORD>(Command), Data, CallHelp);
    if (CallHelp)
        Result =
            WinHelp(reinterpret_cast<uintptr_t>(Handle()), FHelpFile, Command, static_cast<uintptr_t>(Data));
    return Result;
}

bool TApplication::HelpContext(int Context) { return HelpCommand(HELP_CONTEXT, Context); }
