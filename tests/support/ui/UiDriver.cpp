/*
 * Drives the off-screen display for a test. The input methods only queue keys and mouse events;
 * handlers run later, when RunUntilIdle or a loop inside the program takes them. A loop that runs
 * dry calls Wait, which plays the next scripted step, and that step may queue more input or end
 * the loop. Pictures are read from the window's surface after pending painting is done.
 */
#include "tests/support/ui/UiDriver.h"

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/ui/KeyScript.h"

TUiDriver& InstallUiDriver(int Width, int Height) {
    auto D = std::make_unique<TUiDriver>(Width, Height);
    // Taken before the move, which leaves D empty. The display owns the driver from then on, so
    // the reference lasts only while the driver stays installed.
    TUiDriver& Ref = *D;
    SetDisplay(std::move(D));
    return Ref;
}

void TUiDriver::Present(HWND Wnd, const TSurface&, const TRect&) {
    // Counted first, so OnPresent already sees this one in PresentCount.
    ++FPresented;
    if (OnPresent) OnPresent(Wnd);
}

void TUiDriver::CursorChanged(int Cursor) { FCursor = Cursor; }

void TUiDriver::Wait(int TimeoutMs) {
    if (!FSteps.empty()) {
        // The step leaves the queue before it runs, because it may open a modal loop that calls
        // Wait again; that inner call must find the next step, not this one. One step a call lets
        // the loop handle what the step queued.
        std::function<void()> Step = std::move(FSteps.front());
        FSteps.pop_front();
        Step();
        return;
    }
    try {
        TOffscreenDisplay::Wait(TimeoutMs);
    } catch (const EUiStalled&) {
        // What waits: the form in front, and a box's text.
        AnsiString Delante;
        // With no screen or no active form the suffix stays empty. Otherwise the error ends like
        // ", in front: Confirm (Delete it?)".
        if (TCustomForm* F = Screen ? Screen->ActiveForm() : nullptr) {
            Delante = ", in front: " + F->Caption();
            if (auto* Texto = dynamic_cast<TControl*>(F->FindComponent("Message")))
                Delante += " (" + Texto->Caption() + ")";
        }
        throw EUiStalled("A message loop waits for input, and the script has no step left" + Delante);
    }
}

void TUiDriver::Then(std::function<void()> Step) { FSteps.push_back(std::move(Step)); }

void TUiDriver::KeyDown(WORD Key) { InputKey(Key, true); }
void TUiDriver::KeyUp(WORD Key) { InputKey(Key, false); }

// Modifiers are released in the reverse order of their pressing, and no character is passed with
// the key.
void TUiDriver::Key(WORD Key, TShiftState Shift) {
    if (Shift.Contains(ssShift)) InputKey(VK_SHIFT, true);
    if (Shift.Contains(ssCtrl)) InputKey(VK_CONTROL, true);
    if (Shift.Contains(ssAlt)) InputKey(VK_MENU, true);
    InputKey(Key, true);
    InputKey(Key, false);
    if (Shift.Contains(ssAlt)) InputKey(VK_MENU, false);
    if (Shift.Contains(ssCtrl)) InputKey(VK_CONTROL, false);
    if (Shift.Contains(ssShift)) InputKey(VK_SHIFT, false);
}

void TUiDriver::Type(std::string_view Text) {
    // Braces are typed as themselves here, unlike in PlayKeys.
    for (const TScriptKey& K : TypedKeys(Text)) InputKey(K.Vk, K.Down, K.Char);
}

void TUiDriver::MoveTo(TPoint P) { InputMouseMove(P); }

void TUiDriver::Click(TPoint P, TMouseButton Button) {
    int B = Button == mbLeft ? 0 : Button == mbRight ? 1 : 2;
    // The pointer moves first, so the press finds it already at P.
    InputMouseMove(P);
    InputMouseButton(B, true, P);
    InputMouseButton(B, false, P);
}

void TUiDriver::DoubleClick(TPoint P) {
    Click(P);
    Click(P);
}

TPoint TUiDriver::CenterOf(TControl* Control) {
    TRect R = Control->ClientRect();
    // In client coordinates, rounded down: a 75 x 25 control gives (37, 12). Callers convert with
    // ClientToScreen before clicking.
    return TPoint(R.Width() / 2, R.Height() / 2);
}

void TUiDriver::Click(TControl* Control) { Click(Control, CenterOf(Control)); }

void TUiDriver::Click(TControl* Control, TPoint ClientPoint, TMouseButton Button) {
    Click(Control->ClientToScreen(ClientPoint), Button);
}

void TUiDriver::DoubleClick(TControl* Control) { DoubleClick(Control->ClientToScreen(CenterOf(Control))); }

TControl* TUiDriver::Find(TComponent* Root, std::string_view Name) {
    if (!Root) throw EComponentError("No component to look in for " + AnsiString(Name));
    // A component of that name that is no control does not end the search; it goes on into the
    // owned components.
    if (auto* C = dynamic_cast<TControl*>(Root->FindComponent(Name))) return C;
    for (int I = 0; I < Root->ComponentCount(); ++I) {
        TComponent* Sub = Root->Components(I);
        if (Sub->ComponentCount() == 0) continue;
        // A miss below arrives as an exception and is dropped, so the next branch gets its turn.
        // The error that finally leaves names the outermost Root.
        try {
            return Find(Sub, Name);
        } catch (const EComponentError&) {
        }
    }
    throw EComponentError("No control named " + AnsiString(Name) + " in " + Root->Name());
}

void TUiDriver::RunUntilIdle() {
    TMsg Msg;
    // Idle work can post messages, so the queue is looked at after it, without removing anything,
    // and another round follows if something waits. The limit turns an endless exchange of
    // messages into an error instead of a hung test.
    for (int Round = 0; Round < 10000; ++Round) {
        Application->ProcessMessages();
        Application->Idle();
        if (!PeekMessage(Msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    }
    throw EScriptError("The queue never empties: something posts a message for every message it handles");
}

const TSurface& TUiDriver::Picture(TCustomForm* Form) {
    HWND H = Form->Handle();
    // Paints what is still invalid now, without waiting for the message loop.
    UpdateWindow(H);
    const TSurface* S = WindowSurface(H);
    if (!S) throw EInvalidOperation("The form has no window of its own");
    return *S;
}

void TUiDriver::SaveToPng(TCustomForm* Form, const std::string& FileName) {
    SaveSurfaceToPng(Picture(Form), FileName);
}
