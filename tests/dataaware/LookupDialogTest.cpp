// The lookup form shown by RunLookupDialog and the lookup and search dialog
// components: its size, place and layout by formula with the pinned font,
// one reference picture, the incremental search on the injected clock, the
// keys and clicks that close it, the index picker, the status header, the
// user buttons' handlers, the refusals of the dialogs, and GridOptions
// through a form file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwidlg.h"
#include "platform/classes/Filer.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ReferencePicture.h"

namespace {

// Fixture for the form's tests. SetUp makes and opens the subjects table, a test fills Lines and
// adjusts the settings from Basic, and Run shows the dialog and carries out one step in it. The
// dialog browses the very table object the fixture holds, so a test reads the outcome of a search
// or a key straight from Subjects.
class LookupForm : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // The table has to exist before Open is called on it. In CODIGO order its rows run FIS,
        // GEO, HIS, ING, LEN, MAT, MUS, QUI, which is not the order they are added in.
        MakeSubjects("materias");
        Subjects = NewWwTable("materias", "CODIGO");
        Subjects->Open();
    }
    // A subjects table with a text tag, a tag that ignores case and a
    // descending one; "lengua" is written in small letters on purpose.
    void MakeSubjects(const char* Name) {
        CreateTable(Name, {{"CODIGO", ftString, 4}, {"NOMBRE", ftString, 20}, {"HORAS", ftFloat}},
                    {{"CODIGO", "CODIGO"},
                     {"NOMBREI", "NOMBRE", {ixCaseInsensitive}},
                     {"HORASD", "HORAS", {ixDescending}}});
        const char* Rows[][3] = {{"MAT", "Matematicas", "5"}, {"LEN", "lengua", "4"},
                                 {"ING", "Ingles", "3"},      {"FIS", "Fisica", "3"},
                                 {"QUI", "Quimica", "2"},     {"HIS", "Historia", "3"},
                                 {"GEO", "Geografia", "2"},   {"MUS", "Musica", "1"}};
        std::vector<std::vector<std::pair<const char*, AnsiString>>> All;
        // Each row becomes field and text pairs; the hours go in as text too, although HORAS is a
        // float field.
        for (auto& R : Rows) All.push_back({{"CODIGO", R[0]}, {"NOMBRE", R[1]}, {"HORAS", R[2]}});
        AddRows(Name, All);
    }
    // The settings point at the fixture's Lines and do not own them, so a line added to Lines
    // before Run becomes a column of the dialog. Tests override just the members they are about.
    TwwLookupDialogSettings Basic() {
        TwwLookupDialogSettings S;
        S.Caption = "Lookup";
        S.DataSet = Subjects;
        S.Selected = &Lines;
        S.UseTFields = false;
        return S;
    }
    // Gives null when no form is active or when the active one is of another class, so callers
    // check the result before using it.
    static TwwLookupDlg* Dialog() { return dynamic_cast<TwwLookupDlg*>(Screen->ActiveForm()); }
    // Runs the dialog; Step runs once it shows and must close it.
    bool Run(const TwwLookupDialogSettings& S, std::function<void(TwwLookupDlg*)> Step) {
        // The step is queued before the dialog opens because RunLookupDialog returns only once the
        // form has closed. A step that leaves the form open would keep this call from returning.
        Ui().Then([Step] {
            TwwLookupDlg* D = Dialog();
            // ASSERT_NE leaves this lambda alone, not the test; it keeps Step from being called
            // with a null form.
            ASSERT_NE(D, nullptr) << "no lookup form is active";
            Step(D);
        });
        const bool Ok = RunLookupDialog(S);
        // A step still queued means the dialog returned without ever showing its form, which the
        // result alone would not tell from a cancel.
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        return Ok;
    }
    // The code of the record the table stands on now, which is how tests see where the dialog has
    // moved it.
    AnsiString Code() { return Subjects->FieldByName("CODIGO")->AsString(); }

    TwwTable* Subjects = nullptr;
    // Empty at the start of each test, since Google Test builds a new fixture object for every
    // one. A test that loops over cases has to clear it itself.
    TStringList Lines;
};

// What the layout must be, computed from the parts' own sizes.
struct TLayoutCase {
    const char* Why;
    TwwDBLookupDlgOptions Options;
    // Each entry holds field name, width in characters, title and read-only flag, separated by
    // tabs: "CODIGO\t6\tCodigo\tF" is field CODIGO, 6 characters wide, under the title Codigo.
    std::vector<const char*> Selected;
    // Zero stands for no limit of the case's own; the screen's limit then applies.
    int MaxWidth, MaxHeight;
    // An empty caption means the button is not shown. The test reads the first character, so these
    // must not be null.
    const char *User1, *User2;
};

// Recomputes the layout by formula for each case and compares it with the live form. The checks go
// from top to bottom and carry the lower edge of the last part in Bottom, so their order matters:
// each part is measured from the one above it.
TEST_F(LookupForm, SizePlaceAndLayoutFollowTheColumnsTheLimitsAndTheOptions) {
    const TLayoutCase Cases[] = {
        {"OK and Cancel",
         {opShowOKCancel},
         {"CODIGO\t6\tCodigo\tF", "NOMBRE\t20\tNombre\tF"},
         0,
         209,
         "",
         ""},
        {"the index picker under the grid",
         {opShowOKCancel, opShowSearchBy},
         {"CODIGO\t6\tCodigo\tF", "NOMBRE\t20\tNombre\tF"},
         0,
         209,
         "",
         ""},
        {"grouped on one line, the narrow columns widened and the short label",
         {opShowOKCancel, opShowSearchBy, opGroupControls},
         {"CODIGO\t3\tCod\tF"},
         0,
         209,
         "",
         ""},
        {"user buttons without OK and Cancel", {}, {"CODIGO\t6\tCodigo\tF"}, 0, 150, "Nuevo", "Borrar"},
        {"user buttons beside OK and Cancel",
         {opShowOKCancel},
         {"CODIGO\t6\tCodigo\tF"},
         0,
         150,
         "",
         "Borrar"},
        {"no height limit is the screen's less 200",
         {opShowOKCancel},
         {"NOMBRE\t20\tNombre\tF"},
         0,
         0,
         "",
         ""},
        {"a width limit below the columns keeps the scroll bar",
         {opShowOKCancel},
         {"CODIGO\t6\tCodigo\tF", "NOMBRE\t20\tNombre\tF", "HORAS\t10\tHoras\tF"},
         250,
         209,
         "",
         ""},
        {"the status header under the grid",
         {opShowOKCancel, opShowStatusBar},
         {"CODIGO\t6\tCodigo\tF", "NOMBRE\t20\tNombre\tF"},
         0,
         209,
         "",
         ""},
    };
    // What the form's height adds to the lowest part: both dialog frames, the caption and 9 more.
    // With a frame of 3 and a caption of 19 that is 6 + 19 + 9 = 34.
    const int Frame = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 9;
    const TRect Work = Screen->WorkAreaRect();
    int DesignedWidth = 0;
    {
        // The width has to come from a form that has not been laid out yet, as the check of the
        // form's width below starts from it.
        auto* Fresh = NewComponent<TwwLookupDlg>(Application);
        DesignedWidth = Fresh->Width();
        Fresh->Free();
    }
    // More subjects than any of the limits shows.
    TTable* Filler = NewTable("materias");
    Filler->Open();
    for (int N = 0; N < 60; ++N) {
        Filler->Append();
        Filler->FieldByName("CODIGO")->SetAsString("Z" + IntToStr(N));
        Filler->FieldByName("NOMBRE")->SetAsString("Zoologia " + IntToStr(N));
        Filler->Post();
    }
    Filler->Free();
    Subjects->Refresh();
    for (const TLayoutCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Lines is shared by all the cases; without clearing it, the columns of earlier cases
        // would add up.
        Lines.Clear();
        for (const char* L : C.Selected) Lines.Add(L);
        TwwLookupDialogSettings S = Basic();
        S.Options = C.Options;
        S.MaxWidth = C.MaxWidth;
        S.MaxHeight = C.MaxHeight;
        S.UserButton1Caption = C.User1;
        S.UserButton2Caption = C.User2;
        // Capturing by reference is sound here because Run does not return before the form has
        // closed, so the case and the other locals outlive the step.
        Run(S, [&](TwwLookupDlg* D) {
            TwwDBGrid* G = D->wwDBGrid1;
            const bool OkCancel = C.Options.Contains(opShowOKCancel);
            const bool B1 = *C.User1 != 0, B2 = *C.User2 != 0;
            // The width at which no column is cut: a scroll bar thumb plus 4, then every column
            // with its grid line. With a thumb of 17 and columns of 11, 60 and 150 on 1 pixel
            // lines that is 21 + 12 + 61 + 151 = 245.
            int Needed = GetSystemMetrics(SM_CXHTHUMB) + 4;
            for (int Col = 0; Col < G->ColCount(); ++Col) Needed += G->ColWidths(Col) + G->GridLineWidth();
            int Minimum;
            if (OkCancel) {
                // The least width that holds the buttons. Two buttons 75 wide need 75 + 75 + 18 =
                // 168, and a user button of 75 beside them raises that to 273.
                Minimum = D->OKBtn->Width() + D->CancelBtn->Width() + 18;
                if (B1) Minimum += D->UserButton1->Width() + 30;
                if (B2) Minimum += D->UserButton2->Width() + 30;
            } else {
                // Without OK and Cancel the sort label's right edge sets a floor as well. The one
                // case that gets here has both user buttons, so it uses their two widths plus 35.
                Minimum = std::max(D->SortByLabel->Left() + D->SortByLabel->Width() + 3,
                                   B1 && B2 ? D->UserButton1->Width() + D->UserButton2->Width() + 35
                                            : D->UserButton1->Width() + 35);
            }
            // The status header as designed, before it took the grid's width.
            if (C.Options.Contains(opShowStatusBar)) Minimum = std::max(Minimum, 185);
            // A limit from the case can lower the screen's limit but not raise it: on a screen
            // 1024 wide, 250 stays 250 and 0 becomes 984.
            const int MaxW = C.MaxWidth ? std::min(C.MaxWidth, Screen->Width() - 40) : Screen->Width() - 40;
            const int MaxH =
                C.MaxHeight ? std::min(C.MaxHeight, Screen->Height() - 200) : Screen->Height() - 200;

            // Narrow columns: the last one takes what the minimum lacks, in
            // whole characters of its Selected line.
            TBitmap Measure;
            // The bitmap's canvas needs the grid's font, or the width of "0" would not be that of
            // a character in the grid.
            Measure.Canvas()->Font()->Assign(G->Font());
            // Widening goes by whole characters, so the columns may fall short of the minimum by
            // less than one. With a minimum of 168 and a "0" 6 wide, anything above 162 passes.
            EXPECT_GT(Needed, Minimum - Measure.Canvas()->TextWidth("0"));
            // The minimum is applied last and so wins over the limit. With 420 needed, a limit of
            // 250 and a minimum of 168 the grid is 250 wide, and as 250 is less than 420 the
            // horizontal scroll bar shows.
            EXPECT_EQ(G->Width(), std::max(std::min(Needed, MaxW), Minimum));
            EXPECT_EQ(G->ShowHorzScrollBar(), G->Width() < Needed);
            // Whole rows within the limit.
            EXPECT_LE(G->Height(), MaxH);
            // The other half of the height rule: the space left over must be smaller than one more
            // row. With a limit of 209, rows of 17 and a line of 1, a grid without a scroll bar
            // must be higher than 191.
            EXPECT_TRUE(G->Height() > MaxH - G->DefaultRowHeight() - G->GridLineWidth() -
                                          (G->ShowHorzScrollBar() ? GetSystemMetrics(SM_CYHSCROLL) : 0))
                << G->Height();
            // The form follows the grid pixel for pixel from a grid width of 329; a grid 429 wide
            // makes the form 100 wider than designed.
            EXPECT_EQ(D->Width(), DesignedWidth + G->Width() - 329);
            EXPECT_EQ(D->Left(), (Screen->Width() - D->Width()) / 2);
            // The top is worked out from the height limit plus 200, not from the form's real
            // height. With a work area from 0 to 768 and a limit of 209 it is (768 - 409) / 2 =
            // 179; a negative result becomes 0.
            EXPECT_EQ(D->Top(), std::max(0, (Work.Top + Work.Bottom - (MaxH + 200)) / 2));

            TwwIncrementalSearch* E = D->wwIncrementalSearch1;
            EXPECT_EQ(D->SearchCharacterLabel->Top(), 8);
            EXPECT_EQ(E->Top(), 13 + 8 + 3);
            EXPECT_EQ(G->Top(), E->Top() + E->Height() + 8);
            // The lower edge so far. The status header and then the index picker push it down when
            // they stand under the grid, and the buttons are placed from what it holds at the end.
            int Bottom = G->Top() + G->Height();
            if (C.Options.Contains(opShowStatusBar)) {
                ASSERT_TRUE(D->StatusHeader->Visible());
                // The header overlaps the grid by one pixel, so the two borders share a line.
                EXPECT_EQ(D->StatusHeader->Top(), Bottom - 1);
                EXPECT_EQ(D->StatusHeader->Left(), G->Left());
                EXPECT_EQ(D->StatusHeader->Width(), G->Width());
                Bottom = D->StatusHeader->Top() + D->StatusHeader->Height();
            } else {
                EXPECT_FALSE(D->StatusHeader->Visible());
            }
            const bool SearchBy = C.Options.Contains(opShowSearchBy);
            EXPECT_EQ(D->wwKeyCombo1->Visible(), SearchBy);
            EXPECT_EQ(D->SortByLabel->Visible(), SearchBy);
            if (!SearchBy) {
                EXPECT_EQ(E->Width(), G->Width());
            } else if (C.Options.Contains(opGroupControls)) {
                // Edit and picker split the grid's width with 20 between them, rounding down: a
                // grid of 181 gives (181 - 20) / 2 = 80 for each, and the picker starts 100 right
                // of the edit.
                const int Half = (G->Width() - 20) / 2;
                EXPECT_EQ(E->Width(), Half);
                EXPECT_EQ(D->wwKeyCombo1->Width(), Half);
                EXPECT_EQ(D->wwKeyCombo1->Left(), E->Left() + Half + 20);
                EXPECT_EQ(D->wwKeyCombo1->Top(), E->Top());
                EXPECT_EQ(D->SortByLabel->Left(), D->wwKeyCombo1->Left());
                EXPECT_EQ(D->SortByLabel->Top(), D->SearchCharacterLabel->Top());
                // Standing beside the edit, the picker is also the next stop after it for the Tab
                // key.
                EXPECT_EQ(D->wwKeyCombo1->TabOrder(), 1);
                TBitmap B;
                B.Canvas()->Font()->Assign(D->Font());
                // Measured in the form's font, since the label is not part of the grid. The check
                // that follows guards the case itself: with a wider column the short caption would
                // not be called for.
                const bool Short = Half < B.Canvas()->TextWidth("Search Characters");
                EXPECT_TRUE(Short) << "the case is meant to be too narrow for the long label";
                EXPECT_EQ(D->SearchCharacterLabel->Caption(), "&Search Char");
            } else {
                EXPECT_EQ(E->Width(), G->Width());
                EXPECT_EQ(D->SortByLabel->Top(), Bottom + 8);
                EXPECT_EQ(D->SortByLabel->Left(), D->SearchCharacterLabel->Left());
                EXPECT_EQ(D->wwKeyCombo1->Top(), D->SortByLabel->Top() + D->SortByLabel->Height() + 3);
                EXPECT_EQ(D->wwKeyCombo1->Left(), G->Left());
                EXPECT_EQ(D->wwKeyCombo1->Width(), G->Width());
                // Only a picker under the grid moves the lower edge. Grouped beside the edit it
                // takes no room down here, so the buttons follow the grid directly.
                Bottom = D->wwKeyCombo1->Top() + D->wwKeyCombo1->Height();
            }
            EXPECT_EQ(D->UserButtonPanel->Visible(), B1 || B2);
            if (B1 || B2) {
                EXPECT_EQ(D->UserButtonPanel->Top(), Bottom + 5);
                // The rightmost user button shown; beside OK and Cancel the panel ends 10 to its
                // right, while alone it takes the grid's whole width.
                TButton* Last = B2 ? D->UserButton2 : D->UserButton1;
                if (B1) {
                    EXPECT_EQ(D->UserButton1->Left(), 10);
                }
                if (B2) {
                    // The second button starts 15 after the first, or at 15 when it is alone. With
                    // a first button 75 wide that is 10 + 75 + 15 = 100.
                    EXPECT_EQ(D->UserButton2->Left(),
                              B1 ? D->UserButton1->Left() + D->UserButton1->Width() + 15 : 15);
                }
                EXPECT_EQ(D->UserButtonPanel->Width(),
                          OkCancel ? Last->Left() + Last->Width() + 10 : G->Width());
            }
            if (OkCancel) {
                // A grid at its minimum width moves both buttons 5 to the right. On a form 400
                // wide with buttons of 75, OK stands at 400 - 150 - 36 = 214 and Cancel at 302, or
                // at 219 and 307 with the shift.
                const int Shift = G->Width() == Minimum ? 5 : 0;
                // Measured from the same edge as the user button panel, not from the panel's
                // bottom: the two share one row.
                EXPECT_EQ(D->OKBtn->Top(), Bottom + 13);
                EXPECT_EQ(D->CancelBtn->Top(), Bottom + 13);
                EXPECT_EQ(D->OKBtn->Left(), D->Width() - 2 * D->OKBtn->Width() - 36 + Shift);
                EXPECT_EQ(D->CancelBtn->Left(), D->Width() - D->CancelBtn->Width() - 23 + Shift);
                EXPECT_EQ(D->Height(), D->OKBtn->Top() + D->OKBtn->Height() + Frame);
            } else {
                // What takes the buttons out of sight is their place: the form is cut off above
                // them, so its height comes from the user panel or, without one, from the last
                // part above.
                EXPECT_GE(D->OKBtn->Top(), D->ClientHeight()) << "OK waits below the visible area";
                EXPECT_EQ(D->Height(), B1 || B2
                                           ? D->UserButtonPanel->Top() + D->UserButtonPanel->Height() + Frame
                                           : Bottom + Frame);
            }
            // Comes last because it closes the form; everything above reads the form while it is
            // still showing.
            Ui().Key(VK_ESCAPE);
        });
    }
}

// Made once more as it first shows, the window is the one the modal loop
// runs on: it is active, its search edit has the focus, it stands where the
// layout put it, and Escape and Enter close it.
TEST_F(LookupForm, TheWindowMadeAgainOnShowKeepsTheLoopTheFocusAndThePlace) {
    Lines.Add("NOMBRE\t20\tNombre\tF");
    for (const bool Enter : {false, true}) {
        SCOPED_TRACE(Enter ? "Enter" : "Escape");
        const bool Ok = Run(Basic(), [&](TwwLookupDlg* D) {
            // The condition the other checks rest on: if the window had not been made again, they
            // would prove nothing about keeping focus and place.
            EXPECT_TRUE(D->WindowRecreated());
            EXPECT_EQ(GetActiveWindow(), D->Handle());
            EXPECT_EQ(D->ActiveControl(), D->wwIncrementalSearch1);
            EXPECT_EQ(GetFocus(), D->wwIncrementalSearch1->Handle());
            TRect R;
            // Asks Windows for the rectangle, so a form whose own numbers no longer match its real
            // window is found out.
            GetWindowRect(D->Handle(), R);
            EXPECT_EQ(R.Left, D->Left());
            EXPECT_EQ(R.Top, D->Top());
            EXPECT_EQ(R.Width(), D->Width());
            EXPECT_TRUE(IsWindowVisible(D->Handle()));
            Ui().Key(Enter ? VK_RETURN : VK_ESCAPE);
        });
        // True for Enter and false for Escape also shows that the modal loop picked up the result
        // from the new window.
        EXPECT_EQ(Ok, Enter);
    }
}

// Compares the form with a stored picture once the search has settled. The index, the typed text
// and the clock are all fixed so that the same record and the same text are drawn on each run.
TEST_F(LookupForm, LooksAsDrawn) {
    Lines.Add("CODIGO\t6\tCodigo\tF");
    Lines.Add("NOMBRE\t20\tNombre\tF");
    TwwLookupDialogSettings S = Basic();
    S.Options = {opShowOKCancel, opShowSearchBy, opGroupControls};
    // This index ignores case, which lets "ma" find "Matematicas".
    Subjects->SetIndexName("NOMBREI");
    Run(S, [&](TwwLookupDlg* D) {
        Ui().Type("ma");
        Idle();
        // Time passes only when the test moves this clock. 200 is well past the pause of 100, so
        // the next Idle carries out the search before the picture is taken.
        Clock.Advance(200);
        Idle();
        EXPECT_EQ(Code(), "MAT");
        const std::string File = std::string(ZELMOR_SOURCE_DIR) + "/tests/dataaware/reference/lookupdlg.png";
        EXPECT_TRUE(MatchesReferencePicture(Ui().Picture(D), File));
        Ui().Key(VK_ESCAPE);
    });
}

// The glyphs of OK and Cancel are whole: the tick and the cross span their
// pictures' width, as on the bit buttons of the program's own dialogs.
TEST_F(LookupForm, TheOkAndCancelGlyphsAreWhole) {
    Lines.Add("CODIGO\t6\tCodigo\tF");
    Run(Basic(), [&](TwwLookupDlg* D) {
        const TSurface& Picture = Ui().Picture(D);
        // Pairs each button with the ink colour its glyph is looked for by.
        for (auto [B, Ink] :
             {std::pair<TButton*, uint32_t>{D->OKBtn, 0x008000u}, {D->CancelBtn, 0xFF0000u}}) {
            SCOPED_TRACE(B->Caption());
            ASSERT_NE(dynamic_cast<TBitBtn*>(B), nullptr);
            // The button's corner on the screen; taking the form's left and top from it gives the
            // place in the picture, which starts at the form's corner.
            const TPoint At = B->ClientToScreen(TPoint(0, 0));
            // Start values that any hit replaces. With no ink at all on a button 75 wide the span
            // comes to -1 - 75 + 1 = -75, and the check fails as it should.
            int First = B->Width(), Last = -1;
            for (int Y = 0; Y < B->Height(); ++Y)
                for (int X = 0; X < B->Width(); ++X)
                    if ((Picture.GetPixel(At.x - D->Left() + X, At.y - D->Top() + Y) & 0xFFFFFF) == Ink) {
                        First = std::min(First, X);
                        Last = std::max(Last, X);
                    }
            // Counts from the first inked column to the last, gaps included: ink from 12 to 22
            // makes 11.
            EXPECT_GE(Last - First + 1, 11) << "of a picture 18 wide";
        }
        Ui().Key(VK_ESCAPE);
    });
}

// Typing waits for the pause after the last key (100 ms on an open local
// table), then moves to the first record that starts with the text, by the
// table's index; the arrows and the pages move the grid from the edit.
TEST_F(LookupForm, TypingSearchesAfterThePauseAndTheKeysMoveTheGrid) {
    struct TCase {
        const char* Index;
        const char* Typed;
        // None of these is the first record in its index, so a search that did nothing cannot
        // pass. "LEN" finds "lengua" and "in" finds "Ingles" only because NOMBREI ignores case.
        const char* Found;
    } Cases[] = {{"CODIGO", "G", "GEO"}, {"NOMBREI", "LEN", "LEN"}, {"NOMBREI", "in", "ING"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Index) + " " + C.Typed);
        Subjects->SetIndexName(C.Index);
        Subjects->First();
        // With no lines the grid takes its columns from the table's fields, so the field of the
        // order can be brought to the front.
        Lines.Clear();
        Run(Basic(), [&](TwwLookupDlg* D) {
            const AnsiString Before = Code();
            Ui().Type(C.Typed);
            Idle();
            // 99 and then 1 more pin the pause to exactly 100: a shorter one fails the first
            // check, a longer one the second.
            Clock.Advance(99);
            Idle();
            EXPECT_EQ(Code(), Before) << "still within the pause";
            Clock.Advance(1);
            Idle();
            EXPECT_EQ(Code(), C.Found);
            EXPECT_EQ(D->wwIncrementalSearch1->SearchField(),
                      C.Index == std::string("CODIGO") ? "CODIGO" : "NOMBRE");
            // Column 0 is the indicator, so the first field stands in column 1.
            EXPECT_EQ(D->wwDBGrid1->GetColumnFieldName(1), D->wwIncrementalSearch1->SearchField())
                << "the order's field comes first";
            // Each record found has another after it in its order, so Down has somewhere to go and
            // Up comes back to this position.
            const int At = Subjects->RecNo();
            Ui().Key(VK_DOWN);
            Idle();
            EXPECT_EQ(Subjects->RecNo(), At + 1);
            Ui().Key(VK_UP);
            Idle();
            EXPECT_EQ(Subjects->RecNo(), At);
            EXPECT_EQ(D->ActiveControl(), D->wwIncrementalSearch1) << D->ActiveControl()->Name();
            Ui().Key(VK_ESCAPE);
        });
    }
}

// Enter, the OK button and a double click on a row close with OK on the
// record shown; Escape and Cancel close without it.
TEST_F(LookupForm, EnterOkAndADoubleClickAcceptEscapeAndCancelDoNot) {
    struct TCase {
        const char* How;
        bool Accepts;
    } Cases[] = {{"Enter", true}, {"OK", true}, {"double click", true}, {"Escape", false}, {"Cancel", false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.How);
        // The double click leaves the table on the third record; starting over keeps the cases
        // independent and puts record 1 in the top row.
        Subjects->First();
        const bool Ok = Run(Basic(), [&](TwwLookupDlg* D) {
            // Made a std::string so that the comparisons below go by content and not by pointer.
            const std::string How = C.How;
            if (How == "Enter") Ui().Key(VK_RETURN);
            else if (How == "OK") Ui().Click(D->OKBtn);
            else if (How == "Cancel") Ui().Click(D->CancelBtn);
            else if (How == "Escape") Ui().Key(VK_ESCAPE);
            else DoubleClickCell(D->wwDBGrid1, 1, 3);
        });
        EXPECT_EQ(Ok, C.Accepts);
        if (std::string(C.How) == "double click") {
            // The click went to row 3 of the grid, where the titles take row 0, so it is the third
            // record.
            EXPECT_EQ(Subjects->RecNo(), 3) << "the row clicked";
        }
    }
}

// Picking another order clears the search text, brings the new order's
// field to the front as the search field and tells OnSortChange; a
// descending tag is offered with " - Desc".
TEST_F(LookupForm, PickingAnotherIndexReordersAndSearchesByItsField) {
    Subjects->SetIndexName("CODIGO");
    // The picker offers the fields' display labels and not the index names, which is why NOMBREI
    // appears as "Nombre".
    Subjects->FieldByName("HORAS")->SetDisplayLabel("Horas");
    Subjects->FieldByName("NOMBRE")->SetDisplayLabel("Nombre");
    Subjects->FieldByName("CODIGO")->SetDisplayLabel("Codigo");
    TwwLookupDialogSettings S = Basic();
    S.Options = {opShowOKCancel, opShowSearchBy};
    std::vector<TObject*> SortChanges;
    S.OnSortChange = [&](TObject* Sender) { SortChanges.push_back(Sender); };
    Run(S, [&](TwwLookupDlg* D) {
        TwwKeyCombo* K = D->wwKeyCombo1;
        EXPECT_EQ(D->FindComponent("wwKeyCombo1"), K) << "the form owns the picker and frees it with itself";
        std::vector<AnsiString> Items;
        for (int I = 0; I < K->Items()->Count(); ++I) Items.push_back(K->Items()->Strings(I));
        EXPECT_EQ(Items, (std::vector<AnsiString>{"Codigo", "Nombre", "Horas - Desc"}));
        // Leaves some text in the edit, so that finding it empty after the new order is chosen
        // means something.
        Ui().Type("q");
        Idle();
        K->SetFocus();
        Keys("{Down}");
        EXPECT_TRUE(K->IsDroppedDown()) << "Down opens the picker's list";
        // From "Codigo", the current order, two steps down reach "Horas - Desc"; the first Down
        // only opened the list.
        Keys("{Down}{Down}{Enter}");
        EXPECT_FALSE(K->IsDroppedDown());
        EXPECT_EQ(D->ActiveControl(), D->wwIncrementalSearch1) << "Enter hands the focus back to the search";
        EXPECT_EQ(Subjects->IndexName(), "HORASD");
        EXPECT_EQ(D->wwIncrementalSearch1->Text(), "");
        EXPECT_EQ(D->wwIncrementalSearch1->SearchField(), "HORAS");
        EXPECT_EQ(D->wwDBGrid1->GetColumnFieldName(1), "HORAS");
        // Asks for at least one call and not for a number, as the keys pass over "Nombre" on the
        // way.
        ASSERT_FALSE(SortChanges.empty());
        for (TObject* Sender : SortChanges) EXPECT_EQ(Sender, D) << "the form tells each change";
        Ui().Key(VK_ESCAPE);
    });
}

// Over the table's own fields (as a lookup combo's dialog is by default)
// the field of the table's index comes first and is the one searched.
TEST_F(LookupForm, OverTheTablesFieldsTheSearchGoesByTheIndexsField) {
    Subjects->SetIndexName("NOMBREI");
    TwwLookupDialogSettings S = Basic();
    S.UseTFields = true;
    Run(S, [&](TwwLookupDlg* D) {
        EXPECT_EQ(D->wwIncrementalSearch1->SearchField(), "NOMBRE");
        // Here the order shows on the table itself: the field object has been moved to the front,
        // not just a column of the grid.
        EXPECT_EQ(Subjects->FieldByName("NOMBRE")->Index(), 0);
        Ui().Key(VK_ESCAPE);
    });
}

TEST_F(LookupForm, TheStatusHeaderShowsTheTableAndTheRecordPosition) {
    Subjects->SetIndexName("CODIGO");
    // The position in the header is counted from here, so the first text must say record 1.
    Subjects->First();
    TwwLookupDialogSettings S = Basic();
    S.Options = {opShowOKCancel, opShowStatusBar};
    Run(S, [&](TwwLookupDlg* D) {
        EXPECT_EQ(D->StatusHeader->Sections()->Strings(0), "materias");
        EXPECT_EQ(D->StatusHeader->Sections()->Strings(1), "Rec # 1 of 8");
        Ui().Key(VK_DOWN);
        // Lets the header take up the move before its text is read.
        Idle();
        EXPECT_EQ(D->StatusHeader->Sections()->Strings(1), "Rec # 2 of 8");
        Ui().Key(VK_ESCAPE);
    });
}

// OnInitDialog may change the limits: a changed MaxWidth centres the form
// again on the work area, and a form the handler moved keeps its left.
TEST_F(LookupForm, OnInitDialogMayChangeTheLimitsOrMoveTheForm) {
    Lines.Add("NOMBRE\t20\tNombre\tF");
    struct TCase {
        const char* Why;
        int NewMaxWidth;  // 0: unchanged
        int NewLeft;      // -1: unchanged
        // -1 means the form has no left of its own; -2 is this test's mark for a value computed in
        // the step below.
        int ExplicitLeft;
    } Cases[] = {{"untouched", 0, -1, -1}, {"a new width limit", 600, -1, -2}, {"moved", 0, 33, 33}};
    const TRect Work = Screen->WorkAreaRect();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        TwwLookupDialogSettings S = Basic();
        int Inits = 0;
        // Runs before the step, while the limits still count for the layout; the counter shows it
        // is told once for each dialog.
        S.OnInitDialog = [&](TwwLookupDlg* D) {
            ++Inits;
            if (C.NewMaxWidth) D->MaxWidth = C.NewMaxWidth;
            if (C.NewLeft >= 0) D->SetLeft(C.NewLeft);
        };
        AnsiString Closing;
        S.OnCloseDialog = [&](TwwLookupDlg* D) { Closing = D->wwIncrementalSearch1->Text(); };
        Run(S, [&](TwwLookupDlg* D) {
            // Centred again on the work area by the new limit: a left of its own.
            const int Expected =
                C.ExplicitLeft == -2 ? (Work.Left + Work.Right - (600 + 40)) / 2 : C.ExplicitLeft;
            EXPECT_EQ(D->ExplicitLeft(), Expected);
            // With no left of its own the form is centred on the screen by its real width;
            // otherwise the set value stands.
            EXPECT_EQ(D->Left(), Expected == -1 ? (Screen->Width() - D->Width()) / 2 : Expected);
            Ui().Type("x");
            Ui().Key(VK_ESCAPE);
        });
        EXPECT_EQ(Inits, 1);
        EXPECT_EQ(Closing, "x") << "OnCloseDialog reads the form as it closes";
    }
}

// ---------------------------------------------------------------- the dialog components

class LookupDialogs : public LookupForm {};

// The cases build on each other and must keep their order: the components keep the tables set
// earlier, so the later search cases only change the shadow, and the checks after the loop rely on
// the state the last case leaves.
TEST_F(LookupDialogs, RefuseWithoutAUsableTableAndShowNoForm) {
    auto* Lookup = NewComponent<TwwLookupDialog>(Form);
    auto* Search = NewComponent<TwwSearchDialog>(Form);
    TwwTable* Closed = NewWwTable("materias", "CODIGO");
    TwwTable* Other = NewWwTable("otra", "CODIGO");
    // Makes the second physical table, with the same fields and rows; it has to come before Other
    // is opened. Equal contents do not make it the same table for the shadow check.
    MakeSubjects("otra");
    Other->Open();
    struct TCase {
        const char* Why;
        std::function<bool()> Execute;
        const char* Text;
    } Cases[] = {
        {"lookup without a table", [&] { return Lookup->Execute(); }, "You must define a lookupTable."},
        {"lookup on a closed table",
         [&] {
             Lookup->SetLookupTable(Closed);
             return Lookup->Execute();
         },
         "Search Table is not active."},
        {"search without a table", [&] { return Search->Execute(); }, "You must define a searchTable."},
        {"shadow that is the searched table",
         [&] {
             Search->SetSearchTable(Subjects);
             Search->SetShadowSearchTable(Subjects);
             return Search->Execute();
         },
         "Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, but each must "
         "reference the same physical table."},
        {"shadow on another table",
         [&] {
             Search->SetShadowSearchTable(Other);
             return Search->Execute();
         },
         "Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, and each must "
         "reference the same physical table."},
        {"closed shadow",
         [&] {
             Search->SetShadowSearchTable(Closed);
             return Search->Execute();
         },
         "No se puede abrir la tabla de b\xFAsqueda."},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        // The answer is queued first, because the warning is put up inside Execute. Nothing
        // pending afterwards shows that it was really asked.
        Answers.Then(mrOk);
        EXPECT_FALSE(C.Execute());
        ASSERT_FALSE(Answers.Asked().empty());
        // The list of questions grows from case to case, so the last one is this case's.
        EXPECT_EQ(Answers.Asked().back().Text, C.Text);
        EXPECT_EQ(Answers.Asked().back().DlgType, mtWarning);
        EXPECT_EQ(Answers.Pending(), 0u);
    }
    EXPECT_EQ(Search->GetPrimaryDataSet(), Subjects);
    // Closed is by now both the lookup table of one component and the shadow of the other, so
    // freeing it tests both links at once.
    Closed->Free();
    EXPECT_EQ(Lookup->LookupTable(), nullptr) << "a freed table is forgotten";
    EXPECT_EQ(Search->ShadowSearchTable(), nullptr);
    auto* Base = NewComponent<TwwCustomLookupDialog>(Form);
    try {
        // The base class has no table to give and raises an error; an exception of another type is
        // not caught here and fails the test as well.
        Base->GetPrimaryDataSet();
        ADD_FAILURE() << "no error";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(
            E.Message(),
            "Derived classes of \"TwwCustomLookupDialog\" must implement function \"GetPrimaryDataSet\"");
    }
}

// The user browses the shadow table; the searched table moves only on OK,
// and not to an empty shadow.
TEST_F(LookupDialogs, TheSearchedTableFollowsTheShadowOnlyOnOk) {
    auto* Search = NewComponent<TwwSearchDialog>(Form);
    // A second object on the same physical table, which the component demands: it can move without
    // moving Subjects.
    TwwTable* Shadow = NewWwTable("materias", "CODIGO");
    Shadow->Open();
    Subjects->SetIndexName("CODIGO");
    // A record that is not the first, so a shadow that merely opened at the top would be noticed.
    Subjects->FindKey({"LEN"});
    Search->SetSearchTable(Subjects);
    Search->SetShadowSearchTable(Shadow);
    // Cancel has to come first: after OK the table stands on QUI, and the check that the shadow
    // starts at LEN would fail.
    for (const bool Accept : {false, true}) {
        SCOPED_TRACE(Accept ? "OK" : "Cancel");
        Ui().Then([&] {
            EXPECT_EQ(Shadow->FieldByName("CODIGO")->AsString(), "LEN")
                << "the shadow starts where the table is";
            Ui().Type("Q");
            Idle();
            Clock.Advance(200);
            Idle();
            Ui().Key(Accept ? VK_RETURN : VK_ESCAPE);
        });
        EXPECT_EQ(Search->Execute(), Accept);
        EXPECT_EQ(Code(), Accept ? "QUI" : "LEN");
    }
    // No row has this code, so the shadow is left without a record to move to.
    Shadow->SetFilter("CODIGO='ZZZ'");
    Shadow->SetFiltered(true);
    Ui().Then([&] { Ui().Key(VK_RETURN); });
    // Accepting still counts as OK; the table just stays on QUI, where the last round put it.
    EXPECT_TRUE(Search->Execute());
    EXPECT_EQ(Code(), "QUI") << "an empty shadow moves nothing";
}

// Each user button runs the handler given for it, with the form and the
// table looked up, and leaves the form open: a program that puts "Nuevo" and
// "Borrar" there must not delete when the user asked for a new row.
TEST_F(LookupDialogs, EachUserButtonRunsItsOwnHandlerAndLeavesTheFormOpen) {
    auto* Lookup = NewComponent<TwwLookupDialog>(Form);
    Lookup->SetLookupTable(Subjects);
    Lookup->SetUserButton1Caption("Nuevo");
    Lookup->SetUserButton2Caption("Borrar");
    // Filled in by the step, since the form does not exist yet when the handlers are made. They
    // hold it by reference and so see the value at the time of the click.
    TwwLookupDlg* Shown = nullptr;
    std::vector<AnsiString> Calls;
    auto Handler = [&](const char* Which) {
        // Which is copied because it is a parameter that ends when Handler returns; the rest
        // belongs to the test and outlives the dialog.
        return [&, Which](TObject* Sender, TDataSet* Table) {
            EXPECT_EQ(Sender, Shown) << Which;
            EXPECT_EQ(Table, Subjects) << Which;
            Calls.push_back(Which);
        };
    };
    Lookup->OnUserButton1Click = Handler("Nuevo");
    Lookup->OnUserButton2Click = Handler("Borrar");
    Ui().Then([&] {
        Shown = Dialog();
        ASSERT_NE(Shown, nullptr);
        Ui().Click(Shown->UserButton1);
        Ui().Click(Shown->UserButton2);
        // Going back to the first button shows that the second left the form able to take clicks.
        Ui().Click(Shown->UserButton1);
        EXPECT_EQ(Dialog(), Shown) << "the form is still the active one";
        Ui().Key(VK_ESCAPE);
    });
    EXPECT_FALSE(Lookup->Execute());
    EXPECT_EQ(Calls, (std::vector<AnsiString>{"Nuevo", "Borrar", "Nuevo"}));
}

// With no lines the grid lists every visible field ("F" read-only flag);
// an inactive data set is told and leaves the list empty.
TEST_F(LookupDialogs, EmptySelectedListsTheVisibleFields) {
    Subjects->FieldByName("HORAS")->SetVisible(false);
    TStringList L;
    FillSelectedFromFields(&L, Subjects);
    ASSERT_EQ(L.Count(), 2);
    // The lines have the form Selected expects: field name, display width, label and flag. CODIGO
    // is 4 characters wide and, with no label set, goes by its own name.
    EXPECT_EQ(L.Strings(0), "CODIGO\t4\tCODIGO\tF");
    EXPECT_EQ(L.Strings(1), "NOMBRE\t20\tNOMBRE\tF");
    // Never opened. The list still holds the two lines from above, so a count of 0 shows that it
    // was cleared and not just left alone.
    TwwTable* Closed = NewWwTable("materias");
    Answers.Then(mrOk);
    FillSelectedFromFields(&L, Closed);
    EXPECT_EQ(L.Count(), 0);
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_EQ(Answers.Texts()[0], "DataSet for this component must be active.");
}

// GridOptions keeps what the constructor set unless a form says otherwise,
// and a form that names exactly that set reads it back; dgMultiSelect gives
// the grid its selection options.
TEST_F(LookupDialogs, GridOptionsRoundTripThroughAFormFile) {
    const TwwDBGridOptions Made{dgTitles,        dgIndicator,    dgColumnResize, dgColLines,
                                dgRowLines,      dgTabs,         dgRowSelect,    dgAlwaysShowSelection,
                                dgConfirmDelete, dgPerfectRowFit};
    const TwwDBGridOptions Old{dgEditing,  dgTitles,   dgIndicator, dgColumnResize,
                               dgColLines, dgRowLines, dgTabs,      dgConfirmDelete};
    // Ties the set spelled out here to the constant the constructor uses, so a change to the
    // default shows up at once.
    EXPECT_EQ(Made, wwLookupDialogGridOptions);
    for (const TwwDBGridOptions& Value : {Made, Old, TwwDBGridOptions{dgTitles}}) {
        auto* Holder = TForm::CreateNew(Application);
        auto* D = NewComponent<TwwLookupDialog>(Holder);
        D->SetName("Dlg");
        D->SetGridOptions(Value);
        const AnsiString Text = WriteComponentToText(Holder);
        // The property is written only when it differs from the default: the name is missing for
        // the first value and present for the other two.
        EXPECT_EQ(Text.find("GridOptions") == AnsiString::npos, Value == Made) << Text;
        auto* Back = TForm::CreateNew(Application);
        // Read into a fresh form, so the options can come only from the text or from the
        // constructor.
        ReadComponentFromText(Back, Text);
        auto* Read = dynamic_cast<TwwLookupDialog*>(Back->FindComponent("Dlg"));
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->GridOptions(), Value);
        Holder->Free();
        Back->Free();
    }
    TwwLookupDialogSettings S = Basic();
    // Goes through a running dialog, since the selection options belong to the grid and are set
    // from dgMultiSelect as the form is prepared.
    S.GridOptions = {dgTitles, dgIndicator, dgMultiSelect};
    Run(S, [&](TwwLookupDlg* D) {
        EXPECT_EQ(D->wwDBGrid1->MultiSelectOptions(),
                  (TwwMultiSelectOptions{msoAutoUnselect, msoShiftSelect}));
        EXPECT_EQ(D->wwDBGrid1->Options(), S.GridOptions);
        Ui().Key(VK_ESCAPE);
    });
}

}  // namespace
