/*
 * Drives real forms through the scripted Ui and checks focus, keys, modal loops, activation,
 * frames and the application object by what handlers and the shared event log record. A typical
 * test builds its controls, shows the form, runs the queue until idle, clears the log of what
 * showing caused, then acts and compares the order of events. ShowModal and Run do not return
 * until their loop ends, so whatever must happen inside them is queued with Ui.Then beforehand.
 * State that a queued step observes is kept in locals and checked after the loop has returned.
 */
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/sys/Help.h"
#include "platform/win/MessageQueue.h"

namespace {

// Two panels with an edit each: the focus crosses from one subtree to the other.
class FocusTest : public FormTest {
protected:
    // Members are initialised in the order they are declared, so the form must stand before the
    // panels and each panel before the edits placed in it. The first argument of Make is the form
    // throughout; the second is the control that holds the new one.
    TForm* F = NewPlainForm("Main");
    TTestPanel* A = Make<TTestPanel>(F, F, "A", Bounds(0, 0, 140, 200));
    TTestEdit* A1 = Make<TTestEdit>(F, A, "A1", Bounds(10, 10, 100, 20));
    TTestPanel* B = Make<TTestPanel>(F, F, "B", Bounds(150, 0, 140, 200));
    TTestEdit* B1 = Make<TTestEdit>(F, B, "B1", Bounds(10, 10, 100, 20));
    TTestEdit* B2 = Make<TTestEdit>(F, B, "B2", Bounds(10, 40, 100, 20));
};

TEST_F(FocusTest, ShowingAFormFocusesItsFirstTabStopThroughEveryParent) {
    F->Show();
    Ui.RunUntilIdle();
    // Entering runs from the outside in: the panel hears of it before its edit, and the window's
    // own focus message comes after both. Painting follows once the queue runs, each panel before
    // the edits on it.
    EXPECT_EQ(EventLog(), (Log{"A:Enter", "A1:Enter", "A1:WM_SETFOCUS", "A:Paint", "A1:Paint", "B:Paint",
                               "B1:Paint", "B2:Paint"}));
    EXPECT_TRUE(A1->Focused());
    EXPECT_EQ(F->ActiveControl(), A1);
    EXPECT_EQ(Screen->ActiveControl(), A1);
    EXPECT_EQ(Screen->ActiveForm(), F);
}

TEST_F(FocusTest, FocusLeavesEachControlUpToTheCommonParentThenEntersDownToTheNewOne) {
    F->Show();
    Ui.RunUntilIdle();
    std::vector<std::string> Events;
    A1->OnExit = [&](TObject*) { Events.push_back("OnExit A1"); };
    B1->OnEnter = [&](TObject*) { Events.push_back("OnEnter B1"); };
    // Showing the form has already logged enters and paints; without this the exact comparison
    // below would include them.
    EventLog().clear();
    B1->SetFocus();
    // A1 and B1 have only the form in common, so both panels take part: the exits climb from A1 to
    // A, then the enters go down from B to B1. The window message for the loss comes first and the
    // one for the gain last.
    EXPECT_EQ(EventLog(),
              (Log{"A1:WM_KILLFOCUS", "A1:Exit", "A:Exit", "B:Enter", "B1:Enter", "B1:WM_SETFOCUS"}));
    EXPECT_EQ(Events, (Log{"OnExit A1", "OnEnter B1"}));
    EventLog().clear();
    // B1 and B2 share the panel B, so the climb stops below it and B logs neither an exit nor an
    // enter.
    B2->SetFocus();
    EXPECT_EQ(EventLog(), (Log{"B1:WM_KILLFOCUS", "B1:Exit", "B2:Enter", "B2:WM_SETFOCUS"}))
        << "a move inside one panel leaves the panel alone";
    EXPECT_EQ(Screen->ActiveControl(), B2);
}

TEST_F(FocusTest, AHandlerThatMovesTheFocusEndsTheMoveInProgress) {
    F->Show();
    Ui.RunUntilIdle();
    // Leaving A1 is refused: its exit puts the focus back, as a grid does when a post fails.
    A1->OnExit = [&](TObject*) { A1->SetFocus(); };
    EventLog().clear();
    B1->SetFocus();
    EXPECT_TRUE(A1->Focused());
    EXPECT_EQ(F->ActiveControl(), A1);
    // The final focus alone could not tell a move that was abandoned from one that entered B1 and
    // then came back, so the log is searched for the enter as well.
    for (const std::string& E : EventLog()) EXPECT_NE(E, "B1:Enter");
}

TEST_F(FocusTest, CannotFocusWhatIsHiddenOrDisabled) {
    F->Show();
    Ui.RunUntilIdle();
    // Only the panel is disabled, not B1 itself: CanFocus has to look at the parents too, and
    // SetFocus raises instead of silently doing nothing.
    B->SetEnabled(false);
    EXPECT_FALSE(B1->CanFocus());
    EXPECT_THROW(B1->SetFocus(), EInvalidOperation);
    B->SetEnabled(true);
    A1->SetFocus();
    A->Hide();
    EXPECT_EQ(F->ActiveControl(), nullptr) << "hiding the panel takes the focus away from its edit";
}

// A control that hands the focus to its parent (a radio group on Enter) may
// stand straight on the form: the active form keeps the focus on its active
// control, with no error and no exit or enter on the way.
TEST_F(FocusTest, FocusingTheActiveFormKeepsItsActiveControl) {
    F->Show();
    Ui.RunUntilIdle();
    B2->SetFocus();
    EventLog().clear();
    EXPECT_NO_THROW(F->SetFocus());
    EXPECT_TRUE(B2->Focused());
    EXPECT_EQ(F->ActiveControl(), B2);
    // The log entries carry the control's name in front, so searching for a part of the text
    // catches the panel B being left as well as B2.
    for (const std::string& E : EventLog()) {
        EXPECT_EQ(E.find("Exit"), std::string::npos) << E;
        EXPECT_EQ(E.find("KILLFOCUS"), std::string::npos) << E;
    }
}

// Among controls that take no arrow keys, the arrows move the focus: right
// and down to the next, left and up to the one before. The form takes
// such a key whole: the control it leaves hears nothing of it.
TEST_F(FormTest, ArrowsMoveTheFocusAmongControlsThatTakeNoArrows) {
    TForm* F = NewPlainForm("Main");
    auto* B1 = Make<TTestButton>(F, F, "B1", Bounds(0, 0, 75, 25));
    auto* B2 = Make<TTestButton>(F, F, "B2", Bounds(0, 30, 75, 25));
    auto* B3 = Make<TTestButton>(F, F, "B3", Bounds(0, 60, 75, 25));
    // The three buttons share this list, so one check at the end shows that none of them heard an
    // arrow.
    std::vector<WORD> Heard;
    for (TTestButton* B : {B1, B2, B3})
        B->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { Heard.push_back(Key); };
    F->Show();
    Ui.RunUntilIdle();
    B2->SetFocus();
    // Each row starts from where the one before it ended, beginning at B2: down to B3, up to B2,
    // right to B3, left to B2, left to B1. The rows can't be reordered on their own, and none of
    // them wraps past an end.
    const std::pair<WORD, TTestButton*> Steps[] = {
        {VK_DOWN, B3}, {VK_UP, B2}, {VK_RIGHT, B3}, {VK_LEFT, B2}, {VK_LEFT, B1}};
    for (auto [Key, Then] : Steps) {
        Ui.Key(Key);
        Ui.RunUntilIdle();
        EXPECT_EQ(Screen->ActiveControl(), Then) << "key " << Key;
    }
    EXPECT_TRUE(Heard.empty());
}

TEST_F(FormTest, TabAndShiftTabFollowTheTabOrderAndSkipWhatCannotTakeTheFocus) {
    TForm* F = NewPlainForm("Main");
    auto* E1 = Make<TTestEdit>(F, F, "E1", Bounds(0, 0, 50, 20));
    auto* E2 = Make<TTestEdit>(F, F, "E2", Bounds(0, 30, 50, 20));
    auto* E3 = Make<TTestEdit>(F, F, "E3", Bounds(0, 60, 50, 20));
    auto* E4 = Make<TTestEdit>(F, F, "E4", Bounds(0, 90, 50, 20));
    auto* E5 = Make<TTestEdit>(F, F, "E5", Bounds(0, 120, 50, 20));
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(100, 0, 100, 100));
    auto* E6 = Make<TTestEdit>(F, P, "E6", Bounds(0, 0, 50, 20));
    E2->SetEnabled(false);
    E3->Hide();
    E4->SetTabStop(false);
    E5->SetTabOrder(0);  // now first
    F->Show();
    Ui.RunUntilIdle();
    ASSERT_TRUE(E5->Focused());
    std::vector<std::string> Visited;
    // From E5 the first Tab goes to E1. The next passes E2 (disabled), E3 (hidden) and E4 (no tab
    // stop) and goes into the panel P to reach E6, the last stop. The third wraps round to E5 and
    // the fourth is at E1 again.
    for (int I = 0; I < 4; ++I) {
        Ui.Key(VK_TAB);
        Ui.RunUntilIdle();
        Visited.push_back(Screen->ActiveControl()->Name());
    }
    EXPECT_EQ(Visited, (Log{"E1", "E6", "E5", "E1"})) << "and round again";
    // Starting from E1, the backward step lands on E5 because its tab order of 0 put it just
    // before E1.
    Ui.Key(VK_TAB, {ssShift});
    Ui.RunUntilIdle();
    EXPECT_EQ(Screen->ActiveControl(), E5);
    for (TTestEdit* E : {E1, E5, E6}) EXPECT_TRUE(E->Typed.empty()) << "Tab is the form's, not a character";
}

TEST_F(FormTest, HooksSeeKeysBeforeThePreviewingFormWhichSeesThemBeforeTheFocusedControl) {
    TForm* F = NewPlainForm("Main");
    auto* E = Make<TTestEdit>(F, F, "E", Bounds(0, 0, 50, 20));
    F->SetKeyPreview(true);
    F->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        EventLog().push_back("form:" + std::to_string(Key));
        if (Key == VK_F5) Key = 0;  // the form keeps F5 for itself
    };
    HHOOK Hook = nullptr;
    // The handle is known only when the call returns, so the hook takes the variable by reference
    // and reads it when a key arrives. CallNextHookEx passes the key on; the form and the edit
    // then get it.
    Hook = SetWindowsHookEx(WH_KEYBOARD, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
        if (!(static_cast<uint32_t>(LP) & KF_UP)) EventLog().push_back("hook:" + std::to_string(WP));
        return CallNextHookEx(Hook, Code, WP, LP);
    });
    E->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        EventLog().push_back("edit:" + std::to_string(Key));
    };
    F->Show();
    Ui.RunUntilIdle();
    EventLog().clear();
    Ui.Key('Q');
    Ui.Key(VK_F5);
    Ui.RunUntilIdle();
    // 81 is the key code of Q and 116 that of F5. F5 has no edit entry because the form set Key to
    // 0, which ends the key's way before the focused control; the hook comes earlier still and
    // sees both.
    EXPECT_EQ(EventLog(), (Log{"hook:81", "form:81", "edit:81", "hook:116", "form:116"}));
    EXPECT_EQ(E->Typed, "q");
    // The hook refers to a local variable of this test, so it must be gone before the test
    // returns.
    UnhookWindowsHookEx(Hook);
}

// --- modal forms ---

class ModalTest : public FormTest {
public:
    // These members are public because the table of cases below reaches them through a ModalTest
    // reference, which the derived test class could not do with protected ones.
    TForm* D = NewPlainForm("Dlg", 200, 100);
    TTestEdit* Edit = Make<TTestEdit>(D, D, "Edit", Bounds(10, 10, 100, 20));
    TTestButton* Ok = Make<TTestButton>(D, D, "BOk", Bounds(10, 60, 75, 25));
    TTestButton* Cancel = Make<TTestButton>(D, D, "BCancel", Bounds(100, 60, 75, 25));

protected:
    void SetUp() override {
        // ModalResult is what a click hands to the form. Default and Cancel let Enter and Escape
        // click the same buttons, so the keys need no handler of their own.
        Ok->ModalResult = mrOk;
        Ok->Default = true;
        Cancel->ModalResult = mrCancel;
        Cancel->Cancel = true;
    }
};

TEST_F(ModalTest, ShowModalAnswersTheResultOfTheWayTheFormWasClosed) {
    // Each case pairs one way of closing with the result ShowModal must return. Close alone, with
    // no button involved, counts as cancelling, and a result set directly on the form is returned
    // as it is.
    struct {
        const char* Way;
        std::function<void(TUiDriver&, ModalTest&)> Act;
        TModalResult Expected;
    } Cases[] = {
        {"click OK", [](TUiDriver& U, ModalTest& T) { U.Click(T.Ok); }, mrOk},
        {"click Cancel", [](TUiDriver& U, ModalTest& T) { U.Click(T.Cancel); }, mrCancel},
        {"Enter", [](TUiDriver& U, ModalTest&) { U.Key(VK_RETURN); }, mrOk},
        {"Escape", [](TUiDriver& U, ModalTest&) { U.Key(VK_ESCAPE); }, mrCancel},
        {"Close", [](TUiDriver&, ModalTest& T) { T.D->Close(); }, mrCancel},
        {"set ModalResult", [](TUiDriver&, ModalTest& T) { T.D->SetModalResult(mrRetry); }, mrRetry},
    };
    for (auto& C : Cases) {
        // The step is queued before ShowModal because that call returns only once the form has
        // closed. The same dialog serves the whole table, so each closing must leave it hidden and
        // without fsModal, ready to be shown again with no result left over.
        Ui.Then([&] { C.Act(Ui, *this); });
        EXPECT_EQ(D->ShowModal(), C.Expected) << C.Way;
        EXPECT_FALSE(D->Visible()) << C.Way;
        EXPECT_FALSE(D->FormState().Contains(fsModal));
    }
}

TEST_F(ModalTest, OtherFormsAreDisabledWhileAFormIsModal) {
    TForm* Main = NewPlainForm("Main");
    Main->Show();
    Ui.RunUntilIdle();
    // Starts as true so that the test fails if the step inside the loop never runs.
    bool MainEnabledInside = true;
    Ui.Then([&] {
        // Read while the dialog is up; after ShowModal returns, the main window is enabled again
        // and the question could no longer be answered.
        MainEnabledInside = IsWindowEnabled(Main->Handle());
        Ui.Click(Ok);
    });
    D->ShowModal();
    EXPECT_FALSE(MainEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(Main->Handle()));
    EXPECT_EQ(GetActiveWindow(), Main->Handle()) << "the activation goes back where it was";
}

TEST_F(ModalTest, TheResultIsSetEvenWhenTheClickHandlerRaises) {
    // The exception leaves the handler in the middle of the click, yet the form still has to
    // receive mrOk and close, or ShowModal would not return.
    Ok->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
    TScriptedDialogs Boxes;
    Ui.Then([&] { Ui.Click(Ok); });
    EXPECT_EQ(D->ShowModal(), mrOk);
    ASSERT_EQ(Boxes.Asked().size(), 1u);
    // The box adds the full stop: the exception's message was raised without one.
    EXPECT_EQ(Boxes.Asked()[0].Text, "'x' is not a valid integer value.");
    EXPECT_EQ(Boxes.Asked()[0].Flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
}

TEST_F(ModalTest, AModalFormFreedByItsCloseActionGoesOnlyAfterItsCallerIsDone) {
    D->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
    // The window handle is taken while the form lives. Once it has been freed, D must not be
    // touched, but the handle can still be looked up to see whether a control stands behind it.
    HWND H = D->Handle();
    Ui.Then([&] { Ui.Click(Ok); });
    EXPECT_EQ(D->ShowModal(), mrOk);
    EXPECT_EQ(D->ModalResult(), mrOk) << "the caller still reads the form";
    EXPECT_EQ(FindControl(H), D);
    // The release waits in the queue. Before this line D can still be read; after it the pointer
    // dangles, so the remaining checks go by handle and by name.
    Ui.RunUntilIdle();
    EXPECT_EQ(FindControl(H), nullptr);
    EXPECT_EQ(Application->FindComponent("Dlg"), nullptr);
}

// A form that lets itself go as it is created (no window yet to queue its
// release on) is freed there and then, and nothing reads it after.
class TFreedAsCreated : public TForm {
public:
    TFreedAsCreated(TComponent* AOwner, TCreateNew Tag) : TForm(AOwner, Tag) {
        // The handler is set in the constructor because OnCreate runs before CreateNew returns,
        // which leaves its caller no moment to attach one.
        OnCreate = [this](TObject*) { Release(); };
    }
};

// The screen lists a form from its making to its freeing, among its forms as
// among its custom forms, the newest last until it is activated.
TEST_F(FormTest, TheScreenListsAFormFromItsMakingToItsFreeing) {
    // Counts are compared with those from before the form was made, so forms that already exist
    // don't matter. The old count is also the new form's index: with 2 forms listed, the new one
    // stands at 2 and asking for 3 is out of range.
    const int Forms = Screen->FormCount(), Custom = Screen->CustomFormCount();
    TForm* F = TForm::CreateNew<TForm>(Application);
    EXPECT_EQ(Screen->FormCount(), Forms + 1);
    EXPECT_EQ(Screen->CustomFormCount(), Custom + 1);
    EXPECT_EQ(Screen->Forms(Forms), F);
    EXPECT_THROW(Screen->Forms(Forms + 1), std::out_of_range);
    F->Free();
    EXPECT_EQ(Screen->FormCount(), Forms);
    EXPECT_EQ(Screen->CustomFormCount(), Custom);
}

TEST_F(FormTest, AFormReleasedByItsOnCreateIsGoneAndNotReadAgain) {
    const int Forms = Screen->FormCount(), Owned = Application->ComponentCount();
    // The returned pointer is deliberately not kept, since the form it would name is already gone.
    // The owner's component count shows that the application has let go of it too.
    TForm::CreateNew<TFreedAsCreated>(Application);
    EXPECT_EQ(Screen->FormCount(), Forms);
    EXPECT_EQ(Application->ComponentCount(), Owned);
}

TEST_F(ModalTest, CloseQueryCanRefuseAndOnCloseDecidesWhatClosingMeans) {
    D->Show();
    Ui.RunUntilIdle();
    bool Allow = false;
    // The handler reads Allow by reference, so the test can change the answer between calls. The
    // first Close is refused here and must leave the form visible.
    D->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
    D->Close();
    EXPECT_TRUE(D->Visible());
    Allow = true;
    TCloseAction Chosen = caNone;
    // The query now lets the close through, so from here on the action decides: caNone leaves the
    // form showing, caHide takes it off the screen but keeps it with its owner.
    D->OnClose = [&](TObject*, TCloseAction& Action) { Action = Chosen; };
    D->Close();
    EXPECT_TRUE(D->Visible()) << "caNone keeps it";
    Chosen = caHide;
    D->Close();
    EXPECT_FALSE(D->Visible());
    EXPECT_EQ(Application->FindComponent("Dlg"), D) << "hidden, not freed";
}

TEST_F(ModalTest, AScriptThatRunsOutStopsTheLoopInsteadOfHanging) {
    // No step is queued, so nothing can ever close the dialog. The exception leaves through
    // ShowModal, which must still hide the form and drop fsModal on the way out.
    EXPECT_THROW(D->ShowModal(), EUiStalled);
    EXPECT_FALSE(D->Visible());
    EXPECT_FALSE(D->FormState().Contains(fsModal));
}

// A modal form opened from a modal form hands the focus back to the one that
// opened it when it closes, and the form under both stays as it was: the
// dialog that opened it goes on as the focused form without its OnActivate
// running again, and the main form, never left for it, is not told it was.
TEST_F(ModalTest, ANestedModalFormHandsTheFocusBackToTheFormThatOpenedIt) {
    TForm* Main = NewPlainForm("Main");
    TForm* Inner = NewPlainForm("Inner", 200, 100);
    Inner->SetLeft(300);
    std::vector<AnsiString> Seen;
    // The handlers outlive the turn of the loop that sets them, so each takes its own copy of F;
    // the list is shared by reference.
    for (TForm* F : {Main, D, Inner}) {
        F->OnActivate = [&Seen, F](TObject*) { Seen.push_back(F->Name() + " activated"); };
        F->OnDeactivate = [&Seen, F](TObject*) { Seen.push_back(F->Name() + " deactivated"); };
    }
    Main->Show();
    Ui.RunUntilIdle();
    TCustomForm* FocusedAfterInner = nullptr;
    // Two loops are nested here. This step runs inside the dialog's loop and queues the step that
    // will close Inner; Inner->ShowModal then runs a second loop, which picks it up. Only after
    // that loop returns does the outer step go on and click OK to end the first.
    Ui.Then([&] {
        Ui.Then([&] { Inner->SetModalResult(mrOk); });
        Seen.push_back("Inner opens");
        Inner->ShowModal();
        Seen.push_back("Inner closed");
        // Lets pending activation messages arrive before the focused form is read.
        Ui.RunUntilIdle();
        FocusedAfterInner = Screen->FocusedForm();
        Ui.Click(Ok);
    });
    EXPECT_EQ(D->ShowModal(), mrOk);
    EXPECT_EQ(FocusedAfterInner, D);
    EXPECT_EQ(Screen->FocusedForm(), Main);
    // The dialog's deactivation appears once, at its own close and not when Inner opens, and the
    // main form is activated only at the start although the focus is back on it at the end.
    EXPECT_EQ(Seen,
              (std::vector<AnsiString>{"Main activated", "Dlg activated", "Inner opens", "Inner activated",
                                       "Inner deactivated", "Inner closed", "Dlg deactivated"}));
}

// The form that was active going away while a modal dialog shows leaves the
// dialog the focused form: it is activated once, not a second time as if it
// had been left.
TEST_F(ModalTest, FreeingTheActiveFormAsADialogShowsKeepsTheDialogFocused) {
    TForm* Main = NewPlainForm("Main");
    Main->Show();
    Ui.RunUntilIdle();
    TCustomForm* FocusedOnShow = nullptr;
    int Activations = 0;
    // Main is freed in the middle of showing the dialog, and the focused form is read at once,
    // before the queue runs, so a passing wrong state would be seen.
    D->OnShow = [&](TObject*) {
        Main->Free();
        FocusedOnShow = Screen->FocusedForm();
    };
    D->OnActivate = [&](TObject*) { ++Activations; };
    Ui.Then([&] { Ui.Click(Ok); });
    EXPECT_EQ(D->ShowModal(), mrOk);
    EXPECT_EQ(FocusedOnShow, D);
    EXPECT_EQ(Activations, 1);
}

// --- activation ---

TEST_F(FormTest, OnActivateFiresAtEveryActivation) {
    TForm* F1 = NewPlainForm("F1");
    TForm* F2 = NewPlainForm("F2");
    // Moved aside so that it doesn't cover the point clicked on F1. The clicks at (150, 150) also
    // miss the edits, which reach only to (50, 20).
    F2->SetLeft(500);
    Make<TTestEdit>(F1, F1, "E1", Bounds(0, 0, 50, 20));
    Make<TTestEdit>(F2, F2, "E2", Bounds(0, 0, 50, 20));
    int Act1 = 0, Act2 = 0, Deact1 = 0;
    F1->OnActivate = [&](TObject*) { ++Act1; };
    F1->OnDeactivate = [&](TObject*) { ++Deact1; };
    F2->OnActivate = [&](TObject*) { ++Act2; };
    F1->Show();
    F2->Show();
    Ui.RunUntilIdle();
    Ui.Click(F1, TPoint(150, 150));
    Ui.RunUntilIdle();
    Ui.Click(F2, TPoint(150, 150));
    Ui.RunUntilIdle();
    Ui.Click(F1, TPoint(150, 150));
    Ui.RunUntilIdle();
    // Showing both leaves F2 active, with F1 activated once and deactivated once. The clicks then
    // give F1 its second activation, F2 its second and F1 its second deactivation, and finally F1
    // its third.
    EXPECT_EQ(Act1, 3);
    EXPECT_EQ(Deact1, 2);
    EXPECT_EQ(Act2, 2);
    EXPECT_EQ(Screen->ActiveForm(), F1);
}

TEST_F(FormTest, StayOnTopFormsStayAboveTheOthers) {
    TForm* Main = NewPlainForm("Main");
    Main->SetFormStyle(fsStayOnTop);
    TForm* Other = NewPlainForm("Other");
    Main->Show();
    // Shown last, so an ordinary form would come to the front here. Both forms have the same
    // default place, and the point tested below lies in both.
    Other->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(GetChildWindows(nullptr).front(), Main->Handle());
    EXPECT_EQ(WindowFromPoint(TPoint(150, 150)), Main->Handle());
}

TEST_F(FormTest, ScreenCentredFormsPlaceThemselvesWhenShown) {
    // Centred on its owner, a form whose owner is no form centres on the screen.
    for (TPosition Position : {poScreenCenter, poOwnerFormCenter}) {
        TForm* F = NewPlainForm("F", 200, 100);
        F->SetPosition(Position);
        F->Show();
        // The test screen is 1024 by 768, so a form of 200 by 100 goes to (412, 334). The queue
        // isn't run first: the place must be right as soon as Show returns.
        EXPECT_EQ(F->Left(), (1024 - 200) / 2) << int(Position);
        EXPECT_EQ(F->Top(), (768 - 100) / 2) << int(Position);
        F->Free();
    }
}

TEST_F(FormTest, ABorderedFormGivesItsFrameAndCaptionTheirSpace) {
    // A dialog and a single-bordered form (the program's control screen is
    // one) have the dialog's frame; a sizeable one its thicker frame.
    const struct {
        const char* Name;
        TFormBorderStyle Style;
        int Frame;
    } cases[] = {{"Dialog", bsDialog, GetSystemMetrics(SM_CXDLGFRAME)},
                 {"Single", bsSingle, GetSystemMetrics(SM_CXDLGFRAME)},
                 {"Sizeable", bsSizeable, GetSystemMetrics(SM_CXFRAME)}};
    // If the dialog's frame were as thick as a thin border, the cases below could not tell one
    // from the other.
    ASSERT_NE(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CXBORDER));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* F = NewPlainForm(c.Name, 300, 200);
        F->SetBorderStyle(c.Style);
        F->SetCaption("Atenci\xF3n");
        const int Frame = c.Frame, Caption = GetSystemMetrics(SM_CYCAPTION);
        // The frame is taken off both sides, the caption off the height only. With a frame of 3
        // and a caption of 19, a form of 300 by 200 would keep a client area of 294 by 175.
        EXPECT_EQ(F->ClientWidth(), 300 - 2 * Frame);
        EXPECT_EQ(F->ClientHeight(), 200 - 2 * Frame - Caption);
        // The other direction: setting the client height keeps the frame and caption and changes
        // the outer height to fit.
        F->SetClientHeight(100);
        EXPECT_EQ(F->Height(), 100 + 2 * Frame + Caption);
        F->Show();
        EXPECT_EQ(GetWindowText(F->Handle()), "Atenci\xF3n");
        EXPECT_EQ(F->ClientHeight(), 100);
    }
}

// --- the application object ---

TEST_F(FormTest, ClosingTheMainFormEndsRun) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    Main->SetName("Main");
    EXPECT_EQ(Application->MainForm(), Main);
    bool ShownInRun = false;
    // Queued before Run, which returns only when the main form's closing ends the loop. Nothing
    // here calls Show, so the form being visible inside shows that Run did it.
    Ui.Then([&] {
        ShownInRun = Main->Visible();
        Main->Close();
    });
    Application->Run();
    EXPECT_TRUE(ShownInRun);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(FormTest, AnExceptionEscapingAnEventIsShownAndTheLoopGoesOn) {
    TForm* F = NewPlainForm("F");
    auto* Btn = Make<TTestButton>(F, F, "Btn", Bounds(0, 0, 75, 25));
    F->Show();
    Ui.RunUntilIdle();
    Application->SetTitle("Zelmor");
    TScriptedDialogs Boxes;
    int Clicks = 0;
    Btn->OnClick = [&](TObject*) {
        ++Clicks;
        // The first click raises an error that gets a box, the second an EAbort that gets none,
        // and the third returns normally. A count of 3 proves that the loop survived both
        // exceptions.
        if (Clicks == 1) throw EDatabaseError("Table is read only");
        if (Clicks == 2) throw EAbort("");
    };
    for (int I = 0; I < 3; ++I) {
        Ui.Click(Btn);
        Ui.RunUntilIdle();
        Clock.Advance(1000);  // separate clicks, not a double click
    }
    EXPECT_EQ(Clicks, 3);
    ASSERT_EQ(Boxes.Asked().size(), 1u) << "EAbort is silent";
    EXPECT_EQ(Boxes.Asked()[0].Text, "Table is read only.");
    // The box takes its caption from the application's title.
    EXPECT_EQ(Boxes.Asked()[0].Caption, "Zelmor");
    std::string Seen;
    Application->OnException = [&](TObject*, const Exception& E) { Seen = E.ClassName(); };
    Btn->OnClick = [](TObject*) { throw EInvalidOperation("no"); };
    Ui.Click(Btn);
    Ui.RunUntilIdle();
    EXPECT_EQ(Seen, "EInvalidOperation");
    EXPECT_EQ(Boxes.Asked().size(), 1u) << "OnException replaces the box";
}

TEST_F(FormTest, AHandlerCanRunTheQueueItselfWhileItWorks) {
    TForm* F = NewPlainForm("F");
    auto* Btn = Make<TTestButton>(F, F, "Btn", Bounds(0, 0, 75, 25));
    auto* E = Make<TTestEdit>(F, F, "E", Bounds(0, 40, 75, 25));
    F->Show();
    Ui.RunUntilIdle();
    std::vector<std::string> Steps;
    Btn->OnClick = [&](TObject*) {
        // A long task keeps its dialog live: what is queued meanwhile runs inside it.
        PostMessage(E->Handle(), WM_CHAR, 'x', 0);
        Steps.push_back("working");
        Application->ProcessMessages();
        Steps.push_back("typed " + E->Typed);
    };
    Ui.Click(Btn);
    Ui.RunUntilIdle();
    // The character was only posted, so it could reach the edit before the click handler ended
    // only through ProcessMessages.
    EXPECT_EQ(Steps, (Log{"working", "typed x"}));
}

TEST_F(FormTest, F1AsksForTheHelpContextOfTheFocusedControlOrItsNearestParent) {
    THelpRecorder Help;
    Application->SetHelpFile("REZUDURAR3.HLP");
    TForm* F = NewPlainForm("F");
    F->SetHelpContext(2000);
    auto* P = Make<TTestPanel>(F, F, "P", Bounds(0, 0, 200, 100));
    auto* E = Make<TTestEdit>(F, P, "E", Bounds(0, 0, 50, 20));
    auto* Other = Make<TTestEdit>(F, F, "Other", Bounds(0, 120, 50, 20));
    // The edit E has no context of its own, so the search climbs to its panel and stops at 2005.
    // Other stands straight on the form and gets the form's 2000.
    P->SetHelpContext(2005);
    F->Show();
    E->SetFocus();
    Ui.Key(VK_F1);
    Ui.RunUntilIdle();
    Other->SetFocus();
    Ui.Key(VK_F1);
    Ui.RunUntilIdle();
    ASSERT_EQ(Help.Requests().size(), 2u);
    EXPECT_EQ(Help.Requests()[0].HelpFile, "REZUDURAR3.HLP");
    EXPECT_EQ(Help.Requests()[0].Command, HELP_CONTEXT);
    EXPECT_EQ(Help.Requests()[0].Data, 2005u);
    EXPECT_EQ(Help.Requests()[1].Data, 2000u) << "the form's own context at the end of the chain";
}

}  // namespace
