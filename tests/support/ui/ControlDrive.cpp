#include "tests/support/ui/ControlDrive.h"

#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "tests/support/ui/KeyScript.h"

namespace {

// What the drive keeps while it runs: the step under way and its notes.
struct TDriveState {
    std::string Step;
    std::vector<TDriveNote> Notes;
    int Ended = 0;  // the waiting loops the current step has ended
    void Note(TDriveNoteKind Kind, std::string What) { Notes.push_back({Step, Kind, std::move(What)}); }
};

// A loop that waits for input (a modal form, a message box, a menu, a
// drag) is ended as a user ends it: the modal form in front is cancelled,
// anything else gets Esc and the mouse button let go. A step that keeps
// waiting past a few of these has hung, and the driver says so. The step
// stays in the driver's script until a loop waits, maybe in a later drive:
// it notes into the drive running then.
TDriveState* Running = nullptr;
TDriveState NoDrive;

void EndWaitingLoop(TUiDriver& Ui) {
    TDriveState* State = Running ? Running : &NoDrive;
    TCustomForm* Modal = nullptr;
    for (int I = 0; Screen && I < Screen->CustomFormCount() && !Modal; ++I)
        if (Screen->CustomForms(I)->FormState().Contains(fsModal)) Modal = Screen->CustomForms(I);
    if (Modal) {
        std::string What = "modal " + Modal->ClassName() + " \"" + Modal->Caption() + "\"";
        if (auto* Text = dynamic_cast<TControl*>(Modal->FindComponent("Message")))
            What += ": " + Text->Caption();
        State->Note(TDriveNoteKind::ModalClosed, What);
        Modal->SetModalResult(mrCancel);
    } else {
        State->Note(TDriveNoteKind::ModalClosed, "a loop waited for input with no modal form: Esc");
        TPoint At;
        GetCursorPos(At);
        InputMouseButton(0, false, At);
        InputKey(VK_ESCAPE, true, 27);
        InputKey(VK_ESCAPE, false);
    }
    if (++State->Ended < 8) Ui.Then([&Ui] { EndWaitingLoop(Ui); });
}

using TStepAction = std::function<void(TUiDriver&, TForm&, TControl&)>;
struct TDriveStep {
    std::string Name;
    TStepAction Run;
    bool Key = false;  // the control takes the focus first
};

// A point of the control's client area, by name, from its size now.
struct TNamedPoint {
    const char* Name;
    TPoint (*At)(int W, int H);
};
const TNamedPoint kPoints[] = {
    {"top-left", [](int, int) { return TPoint(0, 0); }},
    {"top-right", [](int W, int) { return TPoint(W - 1, 0); }},
    {"bottom-left", [](int, int H) { return TPoint(0, H - 1); }},
    {"bottom-right", [](int W, int H) { return TPoint(W - 1, H - 1); }},
    {"middle", [](int W, int H) { return TPoint(W / 2, H / 2); }},
    {"outside above-left", [](int, int) { return TPoint(-3, -3); }},
    {"outside right", [](int W, int H) { return TPoint(W + 3, H / 2); }},
};

TPoint ScreenPoint(TControl& Control, const TNamedPoint& Point) {
    const TRect R = Control.ClientRect();
    return Control.ClientToScreen(Point.At(R.Width(), R.Height()));
}

TDriveStep KeyStep(const std::string& Name, const std::string& Script) {
    return {Name, [Script](TUiDriver& Ui, TForm&, TControl&) { PlayKeys(Ui, Script); }, true};
}

std::vector<TDriveStep> Steps() {
    std::vector<TDriveStep> Result;
    // Moving, editing, dropping down, the clipboard, and typing: Windows-1252
    // letters beyond ASCII come as the keyboard of a Spanish user gives them.
    for (const char* Keys :
         {"{Left}",  "{Right}", "{Up}",  "{Down}",  "{Home}", "{End}",    "{PgUp}", "{PgDn}", "{Tab}",
          "{S+Tab}", "{Enter}", "{Esc}", "{F2}",    "{F4}",   "{A+Down}", "{Esc}",  "{C+C}",  "{C+V}",
          "{C+X}",   "{C+Z}",   "{Del}", "{Back}",  "{Ins}",  "{Space}",  "a",      "Z",      "7",
          "0",       "\xF1",    "\xE1",  "{Enter}", "{C+V}",  "{Esc}"}) {
        const std::string Script = Keys;
        Result.push_back(KeyStep("key " + Script, Script));
    }
    for (const TNamedPoint& P : kPoints) {
        Result.push_back({std::string("click ") + P.Name,
                          [&P](TUiDriver& Ui, TForm&, TControl& C) { Ui.Click(ScreenPoint(C, P)); }});
        Result.push_back({std::string("double-click ") + P.Name,
                          [&P](TUiDriver& Ui, TForm&, TControl& C) { Ui.DoubleClick(ScreenPoint(C, P)); }});
    }
    for (const TNamedPoint& P : kPoints) {
        if (std::string_view(P.Name) == "middle") continue;
        Result.push_back({std::string("drag middle to ") + P.Name, [&P](TUiDriver&, TForm&, TControl& C) {
                              const TPoint From = ScreenPoint(C, kPoints[4]), To = ScreenPoint(C, P);
                              InputMouseMove(From);
                              InputMouseButton(0, true, From);
                              InputMouseMove(TPoint((From.x + To.x) / 2, (From.y + To.y) / 2));
                              InputMouseMove(To);
                              InputMouseButton(0, false, To);
                          }});
    }
    for (int Delta : {-120, 120, -360})
        Result.push_back({"wheel " + std::to_string(Delta), [Delta](TUiDriver&, TForm&, TControl& C) {
                              InputMouseWheel(Delta, ScreenPoint(C, kPoints[4]));
                          }});
    // Sizes a layout may give it: none at all, a dot, far wider or taller than
    // its form; each painted, clicked and keyed at that size.
    for (TPoint Size : {TPoint(0, 0), TPoint(1, 1), TPoint(3000, 24), TPoint(24, 3000), TPoint(200, 80)}) {
        const std::string Name = "size " + std::to_string(Size.x) + "x" + std::to_string(Size.y);
        Result.push_back({Name, [Size](TUiDriver& Ui, TForm& F, TControl& C) {
                              C.SetBounds(C.Left(), C.Top(), Size.x, Size.y);
                              Ui.RunUntilIdle();
                              Ui.Picture(&F);
                          }});
        Result.push_back({Name + " click",
                          [](TUiDriver& Ui, TForm&, TControl& C) { Ui.Click(ScreenPoint(C, kPoints[4])); }});
        Result.push_back(KeyStep(Name + " key {End}{Down}x", "{End}{Down}x"));
    }
    return Result;
}

}  // namespace

std::vector<std::string> DriveStepNames() {
    std::vector<std::string> Names;
    for (const TDriveStep& S : Steps()) Names.push_back(S.Name);
    return Names;
}

std::vector<TDriveNote> DriveControl(TUiDriver& Ui, TForm& Form, TControl& Control,
                                     const std::function<bool(const std::string&)>& Skip,
                                     const std::vector<TTypedStep>& Typed) {
    auto State = std::make_unique<TDriveState>();
    Running = State.get();
    const TExceptionEvent Before = Application->OnException;
    Application->OnException = [State = State.get()](TObject*, const Exception& E) {
        const bool DataSet = dynamic_cast<const EDatabaseError*>(&E) != nullptr;
        State->Note(DataSet ? TDriveNoteKind::DataSetMessage : TDriveNoteKind::Raised,
                    std::string(E.ClassName()) + ": " + E.Message());
    };
    std::vector<TDriveStep> All = Steps();
    for (const TTypedStep& T : Typed)
        All.push_back({T.Name.empty() ? "type " + T.Keys : T.Name,
                       [&T](TUiDriver& Ui, TForm&, TControl&) {
                           PlayKeys(Ui, T.Keys);
                           Ui.RunUntilIdle();
                           if (T.Then) T.Then();
                       },
                       true});
    for (const TDriveStep& S : All) {
        if (Skip && Skip(S.Name)) continue;
        State->Step = S.Name;
        State->Ended = 0;
        if (Ui.StepsLeft() == 0) Ui.Then([&Ui] { EndWaitingLoop(Ui); });
        try {
            auto* Focusable = dynamic_cast<TWinControl*>(&Control);
            if (S.Key && Focusable && Focusable->CanFocus()) Focusable->SetFocus();
            S.Run(Ui, Form, Control);
            Ui.RunUntilIdle();
            Ui.Picture(&Form);
        } catch (const EScriptError& E) {
            State->Note(TDriveNoteKind::Stalled, E.what());
        } catch (const Exception& E) {
            State->Note(TDriveNoteKind::Raised,
                        std::string("from the call: ") + E.ClassName() + ": " + E.Message());
        } catch (const std::exception& E) {
            State->Note(TDriveNoteKind::Raised, std::string("from the call: ") + E.what());
        }
    }
    Application->OnException = Before;
    Running = nullptr;
    return std::move(State->Notes);
}

std::vector<const TClassInfo*> VisualControlClasses() {
    std::vector<const TClassInfo*> Result;
    for (const TClassInfo* Class : RegisteredClasses())
        if (Class->Factory && Class->InheritsFrom(&TControl::StaticClassInfo()) &&
            !Class->InheritsFrom(&TCustomForm::StaticClassInfo()))
            Result.push_back(Class);
    return Result;
}
