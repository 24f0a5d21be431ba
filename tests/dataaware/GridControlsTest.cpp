// The grid's cells edited and shown through controls of its form
// (forms/GridControls.zfm): an edit that a typed letter brings up and Tab
// leaves, painted into the rows it is not on; an expand button that opens
// the students' grid under its row; and a radio group standing for letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwcheckbox.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwradiobutton.h"
#include "dataaware/wwradiogroup.h"
#include "forms/GridControls.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Bitmap.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

class GridControls : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("cursoz", {{"ABREV", ftString, 6},
                               {"NOMBRE", ftString, 20},
                               {"TURNO", ftString, 1},
                               {"OBS", ftString, 10},
                               {"TEXTO", ftMemo}});
        AddRows("cursoz", {{{"ABREV", "1A"}, {"NOMBRE", "Primero A"}, {"TURNO", "M"}},
                           {{"ABREV", "1B"}, {"NOMBRE", "Primero B"}, {"TURNO", "T"}},
                           {{"ABREV", "2A"}, {"NOMBRE", "Segundo A"}, {"TURNO", "M"}},
                           {{"ABREV", "2B"}, {"NOMBRE", ""}, {"TURNO", "T"}}});
        CreateTable("alumz", {{"NOMBRE", ftString, 20}});
        AddRows("alumz", {{{"NOMBRE", "Ana"}}, {{"NOMBRE", "Luis"}}, {{"NOMBRE", "Eva"}}});
        F = NewComponent<TGridControlsForm>(Application);
        F->TCursos->Open();
        F->TAlumnos->Open();
        ShowWithGrid(F, G());
    }
    // A radio group of F on Parent, at At, with Items (one a line), laid out.
    TwwRadioGroup* NewRadioGroup(TWinControl* Parent, const TRect& At, const AnsiString& Items) {
        auto* RG = NewComponent<TwwRadioGroup>(F);
        static_cast<TControl*>(RG)->SetParent(Parent);
        RG->SetBounds(At.Left, At.Top, At.Width(), At.Height());
        RG->Items()->SetText(Items);
        Idle();
        return RG;
    }
    TwwDBGrid* G() { return F->GridCursos; }
    TwwTable* T() { return F->TCursos; }
    int ColOf(const char* Field) { return GridColOf(G(), Field); }
    void GoTo(int RecNo, const char* Field) {
        T()->First();
        T()->MoveBy(RecNo - 1);
        G()->SetSelectedIndex(ColOf(Field) - G()->IndicatorOffset());
        Idle();
    }
    AnsiString Value(const char* Field) { return T()->FieldByName(Field)->AsString(); }
    // The dark pixels of a rectangle of the grid, cut to their bounding box.
    std::vector<std::string> Ink(const TRect& R) {
        std::vector<std::string> Rows;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            std::string Line;
            for (int X = R.Left; X < R.Right; ++X) Line += Px(G(), X, Y) == 0 ? '#' : '.';
            Rows.push_back(Line);
        }
        return Trimmed(Rows);
    }
    // The same of a text written in black on white in a font.
    static std::vector<std::string> Ink(const AnsiString& Text, TFont* Font) {
        TBitmap B;
        B.SetSize(400, 60);
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(TRect(0, 0, 400, 60));
        B.Canvas()->Font()->Assign(Font);
        B.Canvas()->Font()->SetColor(clBlack);
        B.Canvas()->TextOut(5, 5, Text);
        std::vector<std::string> Rows;
        for (int Y = 0; Y < 60; ++Y) {
            std::string Line;
            for (int X = 0; X < 400; ++X) Line += (B.Canvas()->Pixels(X, Y) & 0xFFFFFF) == 0 ? '#' : '.';
            Rows.push_back(Line);
        }
        return Trimmed(Rows);
    }
    static std::vector<std::string> Trimmed(std::vector<std::string> Rows) {
        while (!Rows.empty() && Rows.back().find('#') == std::string::npos) Rows.pop_back();
        while (!Rows.empty() && Rows.front().find('#') == std::string::npos) Rows.erase(Rows.begin());
        size_t Left = std::string::npos, Right = 0;
        for (const auto& L : Rows) {
            if (L.find('#') == std::string::npos) continue;
            Left = std::min(Left, L.find('#'));
            Right = std::max(Right, L.rfind('#') + 1);
        }
        for (auto& L : Rows) L = L.substr(Left, Right - Left);
        return Rows;
    }
    TGridControlsForm* F = nullptr;
};

// A letter typed on the edit's cell brings the edit up with the letter; Tab
// from it goes back to the grid through the keyboard hook, to the next
// column. Going into the grid's own cell control is no leaving of the grid:
// the record stays in edit mode and the hook stays.
TEST_F(GridControls, ALetterTypedOnTheCellGoesIntoTheEditAndTabComesBack) {
    GoTo(2, "OBS");
    Keys("q{S+Tab}{S+Tab}");
    EXPECT_EQ(G()->GetColumnFieldName(G()->Col()), "NOMBRE");
    EXPECT_EQ(T()->State(), dsEdit);
    EXPECT_TRUE(G()->Focused());
    Keys("x");
    EXPECT_TRUE(F->ENombre->Focused());
    EXPECT_EQ(F->ENombre->Parent(), G());
    EXPECT_EQ(F->ENombre->Text(), "x");
    EXPECT_EQ(T()->State(), dsEdit) << "the edit is not posted on going into the cell control";
    EXPECT_TRUE(TwwCustomDBGrid::KeyboardHookInstalled());
    Keys("yz{Tab}");
    EXPECT_TRUE(G()->Focused());
    EXPECT_EQ(Value("NOMBRE"), "xyz");
    EXPECT_EQ(Value("OBS"), "q");
    EXPECT_EQ(G()->GetColumnFieldName(G()->Col()), "TURNO");
    EXPECT_EQ(T()->RecNo(), 2);
    // Leaving the row posts both.
    Keys("{Down}");
    EXPECT_EQ(T()->State(), dsBrowse);
    T()->First();
    T()->MoveBy(1);
    EXPECT_EQ(Value("NOMBRE"), "xyz");
}

// The rows the edit is not on show copies of it: each the name of its own
// record in the edit's font (bold here, where the grid's own text is not).
TEST_F(GridControls, TheOtherRowsShowPaintedCopiesOfTheEdit) {
    GoTo(2, "NOMBRE");
    TFont Bold;
    Bold.Assign(F->ENombre->Font());
    Bold.SetStyle(TFontStyles{fsBold});
    F->ENombre->Font()->Assign(&Bold);
    GoTo(3, "NOMBRE");
    G()->Invalidate();
    Idle();
    const int Nombre = ColOf("NOMBRE");
    const char* Names[] = {"Primero A", "Primero B", "Segundo A", ""};
    for (int Row = 1; Row <= 4; ++Row) {
        if (Row == 3) continue;  // the live edit
        SCOPED_TRACE(Row);
        const std::vector<std::string> Copy = Ink(G()->CellRect(Nombre, Row));
        EXPECT_EQ(Copy, Ink(Names[Row - 1], &Bold));
        if (*Names[Row - 1]) {
            EXPECT_NE(Copy, Ink(Names[Row - 1], G()->Font()));
        }
    }
    EXPECT_TRUE(F->ENombre->Visible());
    EXPECT_EQ(F->ENombre->BoundsRect().Top, G()->CellRect(Nombre, 3).Top);
}

// New columns put a field without a control under the current cell: the
// control the cell had before is no longer the grid's active cell control.
TEST_F(GridControls, NewColumnsDropTheControlOfAFieldNoLongerUnderTheCell) {
    GoTo(1, "NOMBRE");
    ASSERT_EQ(G()->ActiveCellControl(), F->ENombre);
    const int Col = G()->Col(), Row = G()->Row();
    G()->Selected()->SetText("ABREV\t6\tAbrev\tF\nOBS\t10\tObs\tF\nNOMBRE\t16\tNombre\tF\n");
    G()->ApplySelected();
    ASSERT_EQ(G()->GetColumnFieldName(G()->Col()), "OBS");
    ASSERT_EQ(TPoint(G()->Col(), G()->Row()), TPoint(Col, Row));
    EXPECT_EQ(G()->ActiveCellControl(), nullptr);
}

// A control-type line that names no control (a field and a kind only) is
// passed over: the controls of the other lines are still taken into the grid.
TEST_F(GridControls, ALineNamingNoControlLeavesTheOthersAttached) {
    auto* Box = NewComponent<TwwCheckBox>(F);
    Box->SetName("CKObs");
    Box->SetParent(F);
    T()->ControlType()->SetText("NOMBRE;CustomEdit\nOBS;CustomEdit;CKObs\n");
    EXPECT_NO_THROW(G()->ApplySelected());
    EXPECT_EQ(Box->Parent(), G());
    EXPECT_FALSE(Box->Visible());
}

// An edit serving as the current cell's control of a focused grid paints
// itself with the colours the grid's OnCalcCellColors gives a highlighted
// cell, as the grid's own current cell is painted.
TEST_F(GridControls, AnEditCellControlOfAFocusedGridTakesTheHighlightColoursOfTheGridsEvent) {
    TwwDBEdit* E = F->ENombre;
    G()->OnCalcCellColors = [](TObject*, TField*, TGridDrawState, bool Highlight, TFont*, TBrush* Brush) {
        if (Highlight) Brush->SetColor(clYellow);
    };
    GoTo(1, "NOMBRE");
    ASSERT_EQ(E->Parent(), G());
    ASSERT_TRUE(E->Visible());
    ASSERT_TRUE(G()->GridFocused());
    const TPoint P =
        G()->ScreenToClient(E->ClientToScreen(TPoint(E->ClientWidth() - 4, E->ClientHeight() / 2)));
    EXPECT_EQ(Px(G(), P.x, P.y), PixelOfColor(clYellow));
}

// A radio group column: every row shows the group's items, the one whose
// value the record holds checked (its glyph with the dot), with the items'
// captions.
TEST_F(GridControls, ARadioGroupColumnShowsTheItemsWithTheRecordsChoice) {
    GoTo(1, "ABREV");
    const int Turno = ColOf("TURNO");
    TRect Cell[5];
    for (int Row = 1; Row <= 4; ++Row) Cell[Row] = G()->CellRect(Turno, Row);
    auto* RG = F->RGTurno;
    ASSERT_EQ(RG->ControlCount(), 2);
    // Each item: its glyph, then its caption.
    auto Item = [&](int Row, int I) {
        TControl* B = RG->Controls(I);
        return TRect(Cell[Row].Left + B->Left(), Cell[Row].Top + B->Top(),
                     std::min(Cell[Row].Left + B->Left() + B->Width(), Cell[Row].Right),
                     Cell[Row].Top + B->Top() + B->Height());
    };
    auto Glyph = [&](int Row, int I) {
        TRect R = Item(Row, I);
        R.Right = R.Left + 14;
        return Ink(R);
    };
    auto Caption = [&](int Row, int I) {
        TRect R = Item(Row, I);
        R.Left += 14;
        return Ink(R);
    };
    for (int Row = 1; Row <= 4; ++Row) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(Caption(Row, 0), Ink("Ma\xF1"
                                       "ana",
                                       RG->Font()));
        EXPECT_EQ(Caption(Row, 1), Ink("Tarde", RG->Font()));
    }
    // Rows 1 and 3 hold "M", rows 2 and 4 "T".
    EXPECT_EQ(Glyph(1, 0), Glyph(3, 0));
    EXPECT_EQ(Glyph(1, 1), Glyph(2, 0));
    EXPECT_EQ(Glyph(2, 1), Glyph(1, 0));
    EXPECT_NE(Glyph(1, 0), Glyph(1, 1));
    EXPECT_EQ(Glyph(4, 1), Glyph(2, 1));
    // The chosen item's glyph is the one with the dot: more ink than the other.
    auto InkOf = [](const std::vector<std::string>& Rows) {
        int N = 0;
        for (const auto& L : Rows) N += static_cast<int>(std::count(L.begin(), L.end(), '#'));
        return N;
    };
    EXPECT_GT(InkOf(Glyph(1, 0)), InkOf(Glyph(1, 1))) << "row 1 holds \"M\"";
    EXPECT_GT(InkOf(Glyph(2, 1)), InkOf(Glyph(2, 0))) << "row 2 holds \"T\"";
}

// Rows made taller, the columns as wide as before: each painted copy of the
// radio group takes the new height, its items in the middle of the row.
TEST_F(GridControls, RadioGroupCopiesTakeTheHeightOfTallerRows) {
    GoTo(1, "OBS");
    const int Turno = ColOf("TURNO");
    for (int Percent : {100, 200}) {
        SCOPED_TRACE(Percent);
        G()->SetRowHeightPercent(Percent);
        G()->Invalidate();
        Idle();
        for (int Row = 1; Row <= 4; ++Row) {
            SCOPED_TRACE(Row);
            const TRect Cell = G()->CellRect(Turno, Row);
            int Top = -1, Bottom = -1;
            for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
                for (int X = Cell.Left; X < Cell.Right; ++X)
                    if (Px(G(), X, Y) == 0) {
                        if (Top < 0) Top = Y;
                        Bottom = Y;
                    }
            ASSERT_GE(Top, 0);
            EXPECT_NEAR(Top + Bottom + 1, Cell.Top + Cell.Bottom, 4);
        }
    }
}

// The expand button opens the students' grid under its row, the rows below
// moving down by its height, and closes it again.
TEST_F(GridControls, AnExpandButtonOpensADetailGridUnderItsRowAndClosesIt) {
    GoTo(2, "ABREV");
    const int Abrev = ColOf("ABREV");
    const int H = G()->DefaultRowHeight();
    const TRect Row2 = G()->CellRect(Abrev, 2), Row3 = G()->CellRect(Abrev, 3);
    auto* Detail = F->GridAlumnos;
    EXPECT_FALSE(Detail->Visible());
    Ui().Click(G(), TPoint(Row2.Left + 5, (Row2.Top + Row2.Bottom) / 2));
    Idle();
    EXPECT_TRUE(F->BDetalle->Checked());
    ASSERT_TRUE(Detail->Visible());
    EXPECT_EQ(Detail->Parent(), G());
    EXPECT_EQ(Detail->Top(), Row2.Top + H);
    EXPECT_EQ(G()->RowHeights(2), H + Detail->Height() - 1);
    EXPECT_EQ(G()->CellRect(Abrev, 3).Top, Row3.Top + Detail->Height() - 1);
    EXPECT_EQ(T()->RecNo(), 2);
    Ui().Click(G(), TPoint(Row2.Left + 5, (Row2.Top + Row2.Top + H) / 2));
    Idle();
    EXPECT_FALSE(F->BDetalle->Checked());
    EXPECT_FALSE(Detail->Visible());
    EXPECT_EQ(G()->RowHeights(2), H);
    EXPECT_EQ(G()->CellRect(Abrev, 3).Top, Row3.Top);
    EXPECT_TRUE(G()->Focused());
}

// A click on the glyph of another row moves there and opens that record's
// detail under the row clicked; a click beside the glyph only moves.
TEST_F(GridControls, AClickOnAnotherRowsGlyphOpensTheDetailThere) {
    const int Abrev = ColOf("ABREV");
    const int H = G()->DefaultRowHeight();
    struct Case {
        int Dx;
        bool Opens;
    } Cases[] = {{5, true}, {40, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Dx);
        GoTo(1, "ABREV");
        ASSERT_FALSE(F->BDetalle->Checked());
        const TRect Row3 = G()->CellRect(Abrev, 3);
        Ui().Click(G(), TPoint(Row3.Left + C.Dx, (Row3.Top + Row3.Bottom) / 2));
        Idle();
        EXPECT_EQ(T()->RecNo(), 3);
        EXPECT_EQ(G()->Row(), 3);
        EXPECT_EQ(F->BDetalle->Checked(), C.Opens);
        EXPECT_EQ(F->GridAlumnos->Visible(), C.Opens);
        if (C.Opens) {
            EXPECT_EQ(F->GridAlumnos->Top(), Row3.Top + H);
            EXPECT_EQ(G()->RowHeights(3), H + F->GridAlumnos->Height() - 1);
            F->BDetalle->SetChecked(false);
            Idle();
        }
    }
}

// A click on the glyph of a row too near the grid's bottom for the detail to
// fit under it scrolls the rows up: the record clicked opens its detail
// whole inside the grid, under that record's row.
TEST_F(GridControls, AGlyphClickedNearTheBottomScrollsTheDetailIntoTheGrid) {
    T()->Close();
    std::vector<std::vector<std::pair<const char*, AnsiString>>> More;
    for (int I = 0; I < 20; ++I) More.push_back({{"ABREV", "X" + IntToStr(I)}});
    AddRows("cursoz", More);
    T()->Open();
    GoTo(1, "ABREV");
    const int Abrev = ColOf("ABREV");
    const int H = G()->DefaultRowHeight();
    const int Last = G()->TopRow() + G()->VisibleRowCount() - 1;
    const TRect Clicked = G()->CellRect(Abrev, Last);
    ASSERT_GT(Clicked.Bottom + F->GridAlumnos->Height(), G()->ClientHeight()) << "the detail would not fit";
    Ui().Click(G(), TPoint(Clicked.Left + 5, (Clicked.Top + Clicked.Bottom) / 2));
    Idle();
    ASSERT_TRUE(F->BDetalle->Checked());
    EXPECT_EQ(T()->RecNo(), Last);
    EXPECT_LT(G()->Row(), Last);
    EXPECT_EQ(F->GridAlumnos->Top(), G()->CellRect(Abrev, G()->Row()).Top + H);
    EXPECT_LE(F->GridAlumnos->Top() + F->GridAlumnos->Height(), G()->ClientHeight());
}

// A detail that cannot be placed where it was asked for leaves the master
// as it was: no detail over its rows, the button unchecked.
TEST_F(GridControls, AFailedExpansionLeavesTheMasterAsItWas) {
    GoTo(4, "ABREV");
    const int H = G()->DefaultRowHeight();
    // Row 6 would need two records past the last one.
    F->BDetalle->SetDesiredRow(6);
    EXPECT_THROW(F->BDetalle->SetChecked(true), EwwExpandError);
    Idle();
    EXPECT_FALSE(F->BDetalle->Checked());
    EXPECT_FALSE(F->GridAlumnos->Visible());
    for (int Row = 1; Row < G()->RowCount(); ++Row) EXPECT_EQ(G()->RowHeights(Row), H) << Row;
    EXPECT_EQ(T()->RecNo(), 4);
}

// Ctrl+Left in a control of an open detail closes the detail and is spent
// there: the control under it does not take the key as well.
TEST_F(GridControls, CtrlLeftInAnOpenDetailClosesItAndGoesNoFurther) {
    auto* Panel = NewComponent<TPanel>(F);
    Panel->SetParent(G());
    Panel->SetBounds(0, 0, 200, 40);
    auto* Edit = NewComponent<TEdit>(F);
    Edit->SetParent(Panel);
    Edit->SetBounds(4, 4, 150, 24);
    F->BDetalle->SetGrid(Panel);
    GoTo(2, "ABREV");
    F->BDetalle->SetChecked(true);
    Idle();
    ASSERT_TRUE(Panel->Visible());
    Edit->SetFocus();
    Edit->SetText("uno dos");
    Edit->SetSelStart(7);
    Idle();
    ASSERT_TRUE(G()->IsCellControlFocused());
    Ui().Key(VK_LEFT, {ssCtrl});
    Idle();
    EXPECT_FALSE(F->BDetalle->Checked());
    EXPECT_FALSE(Panel->Visible());
    EXPECT_EQ(Edit->SelStart(), 7) << "the caret did not move a word back";
}

// An expand button inside an open detail opens a detail of its own: the
// outer detail grows to take it in, up to the height it first stood at, and
// the outer row grows with it, so that the outer detail fills its row.
TEST_F(GridControls, ADetailsOwnExpandButtonGrowsTheDetailAndItsRow) {
    CreateTable("notaz", {{"NOTA", ftString, 4}});
    AddRows("notaz", {{{"NOTA", "7"}}, {{"NOTA", "9"}}});
    auto* TNotas = NewWwTable("notaz");
    auto* DSNotas = NewComponent<TwwDataSource>(F);
    DSNotas->SetDataSet(TNotas);
    auto* GridNotas = NewComponent<TwwDBGrid>(F);
    GridNotas->SetParent(F);
    GridNotas->SetBounds(300, 10, 150, 60);
    GridNotas->SetDataSource(DSNotas);
    auto* BNotas = NewComponent<TwwExpandButton>(F);
    BNotas->SetName("BNotas");
    BNotas->SetParent(F->GridAlumnos);
    BNotas->SetGrid(GridNotas);
    F->TAlumnos->ControlType()->Add("NOMBRE;CustomEdit;BNotas;F");
    TNotas->Open();
    auto* Alumnos = F->GridAlumnos;
    const int Remembered = Alumnos->Height();
    GoTo(2, "ABREV");
    F->BDetalle->SetChecked(true);
    Idle();
    ASSERT_TRUE(Alumnos->Visible());
    const int Shrunk = Alumnos->Height();
    Alumnos->SetSelectedIndex(0);
    Idle();
    ASSERT_EQ(Alumnos->ActiveCellControl(), BNotas);
    BNotas->SetChecked(true);
    Idle();
    ASSERT_TRUE(GridNotas->Visible());
    EXPECT_EQ(GridNotas->Parent(), Alumnos);
    EXPECT_EQ(Alumnos->Height(), std::min(Remembered, Shrunk + GridNotas->Height()));
    EXPECT_EQ(G()->RowHeights(2), Alumnos->Height() + G()->DefaultRowHeight() - 1);
}

// A dialog's grid freed while the cell control has the focus (a lookup
// dialog closing over the type editor) leaves the hook: Tab still comes back.
TEST_F(GridControls, TabComesBackFromTheEditAfterAnotherGridIsFreed) {
    GoTo(1, "NOMBRE");
    Keys("x");
    ASSERT_TRUE(F->ENombre->Focused());
    auto* Dialog = NewComponent<TwwDBGrid>(F);
    Dialog->SetParent(F);
    Dialog->Free();
    EXPECT_TRUE(F->ENombre->Focused());
    Keys("{Tab}");
    EXPECT_TRUE(G()->Focused());
    EXPECT_EQ(G()->GetColumnFieldName(G()->Col()), "TURNO");
    EXPECT_EQ(Value("NOMBRE"), "x");
}

// A glyph asked to stand in the middle has its centre on the button's.
TEST_F(GridControls, ACentredGlyphStandsInTheMiddle) {
    auto* B = NewComponent<TwwExpandButton>(F);
    B->SetParent(F);
    B->SetButtonAlignment(taCenter);
    for (int Width : {41, 40, 30}) {
        SCOPED_TRACE(Width);
        B->SetBounds(300, 240, Width, 20);
        B->Invalidate();
        Idle();
        int Left = Width, Right = -1;
        for (int Y = 0; Y < B->Height(); ++Y)
            for (int X = 0; X < B->ClientWidth(); ++X) {
                const TPoint P = G()->ScreenToClient(B->ClientToScreen(TPoint(X, Y)));
                if (Px(G(), P.x, P.y) != 0) continue;
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        ASSERT_GE(Right, Left);
        EXPECT_EQ(Left + Right, 2 * (B->ClientWidth() / 2));
    }
}

// The radio group keeps its item buttons out of the form file but writes
// every other child its form owns, also one placed after the buttons.
TEST_F(GridControls, ARadioGroupWritesItsOwnChildrenButNotItsButtons) {
    auto* RG = NewComponent<TwwRadioGroup>(F);
    static_cast<TControl*>(RG)->SetParent(F);
    RG->Items()->Add("Uno");
    RG->Items()->Add("Dos");
    auto* Inside = NewComponent<TwwDBEdit>(F);
    Inside->SetParent(RG);
    ASSERT_EQ(RG->ControlCount(), 3);
    std::vector<TComponent*> Written;
    static_cast<TComponent*>(RG)->GetChildren([&](TComponent* C) { Written.push_back(C); }, F);
    EXPECT_EQ(Written, std::vector<TComponent*>{Inside});
}

// An item whose Values line is empty stands for its caption: the value that
// chooses it and the value it writes. When the chosen item is taken away,
// the last one left is chosen.
TEST_F(GridControls, ARadioGroupItemWithoutAValueStandsForItsCaption) {
    auto* RG = NewComponent<TwwRadioGroup>(F);
    static_cast<TControl*>(RG)->SetParent(F);
    RG->SetBounds(10, 10, 200, 80);
    for (const char* Item : {"Ma\xF1"
                             "ana",
                             "Tarde", "Noche"})
        RG->Items()->Add(Item);
    for (const char* Value : {"M", "T", ""}) RG->Values()->Add(Value);
    Idle();
    RG->SetValue("Noche");
    EXPECT_EQ(RG->ItemIndex(), 2);
    RG->SetValue("T");
    EXPECT_EQ(RG->ItemIndex(), 1);
    Ui().Click(RG->Buttons(2));
    Idle();
    EXPECT_EQ(RG->ItemIndex(), 2);
    EXPECT_EQ(RG->Value(), "Noche");
    RG->Items()->Delete(2);
    EXPECT_EQ(RG->ItemIndex(), 1);
}

// A radio button standing on a grid (as a cell control does) is checked only
// by a click on its circle or within 3 pixels of it: a click elsewhere on it
// only brings the focus there, so that a click meant for the cell does not
// choose. Off a grid, a click anywhere on the button checks it.
TEST_F(GridControls, ARadioButtonOnAGridIsCheckedOnlyByAClickOnItsCircle) {
    auto* OnGrid = NewComponent<TwwRadioButton>(F);
    OnGrid->SetParent(G());
    auto* OnForm = NewComponent<TwwRadioButton>(F);
    OnForm->SetParent(F);
    for (TwwRadioButton* B : {OnGrid, OnForm}) {
        B->SetBounds(40, 30, 120, 26);
        B->SetCaption("Diurno");
        B->Indents()->SetButtonX(10);
    }
    // The grid fills the form: the other button goes below it.
    F->SetClientHeight(G()->Height() + 40);
    OnForm->SetTop(G()->Height() + 10);
    Idle();
    TRect Circle;
    OnGrid->GetButtonRect(Circle);
    ASSERT_GE(Circle.Left, 5) << "room left of the circle to click beside it";
    ASSERT_GE(Circle.Top, 5) << "room above the circle to click beside it";
    const int MidX = (Circle.Left + Circle.Right) / 2, MidY = (Circle.Top + Circle.Bottom) / 2;
    struct TCase {
        const char* Where;
        TPoint At;
        bool Checked;
    };
    const TCase Cases[] = {
        {"the circle's middle", TPoint(MidX, MidY), true},
        {"3 pixels left of the circle", TPoint(Circle.Left - 3, MidY), true},
        {"3 pixels right of the circle", TPoint(Circle.Right + 2, MidY), true},
        {"4 pixels left of the circle", TPoint(Circle.Left - 4, MidY), false},
        {"4 pixels right of the circle", TPoint(Circle.Right + 3, MidY), false},
        {"3 pixels above the circle", TPoint(MidX, Circle.Top - 3), true},
        {"4 pixels above the circle", TPoint(MidX, Circle.Top - 4), false},
        {"on the caption", TPoint(OnGrid->Width() - 10, MidY), false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Where);
        for (TwwRadioButton* B : {OnGrid, OnForm}) B->SetChecked(false);
        G()->SetFocus();
        Idle();
        Ui().Click(OnGrid, C.At);
        Idle();
        EXPECT_EQ(OnGrid->Checked(), C.Checked) << "on the grid";
        EXPECT_TRUE(OnGrid->Focused()) << "on the grid";
        Ui().Click(OnForm, C.At);
        Idle();
        EXPECT_TRUE(OnForm->Checked()) << "off the grid";
    }
}

// A cell control that keeps the focus cannot be hidden: the hiding ends in
// the silent abort with the control back where it was, still shown.
TEST_F(GridControls, ACellControlThatKeepsTheFocusStaysWhereItWas) {
    GoTo(2, "NOMBRE");
    Keys("x");
    ASSERT_TRUE(F->ENombre->Focused());
    const TRect Before = F->ENombre->BoundsRect();
    F->ENombre->OnExit = [&](TObject*) { F->ENombre->SetFocus(); };
    EXPECT_THROW(G()->HideCellControl(), EAbort);
    EXPECT_TRUE(F->ENombre->Visible());
    EXPECT_TRUE(F->ENombre->Focused());
    EXPECT_EQ(F->ENombre->BoundsRect(), Before);
    F->ENombre->OnExit = nullptr;
    Keys("{Tab}");
    EXPECT_TRUE(G()->Focused());
    EXPECT_EQ(Value("NOMBRE"), "x");
}

}  // namespace

// The grid paints copies of the expand button into the rows it does not
// stand on, and into its own cell while the button is hidden: the open
// row's copy shows the minus, the others the plus.
TEST_F(GridControls, PaintedCopiesOfAnOpenExpandButtonShowItsRowOpen) {
    GoTo(2, "ABREV");
    const TRect Row2 = G()->CellRect(ColOf("ABREV"), 2);
    Ui().Click(G(), TPoint(Row2.Left + 5, (Row2.Top + Row2.Bottom) / 2));
    Idle();
    ASSERT_TRUE(F->BDetalle->Checked());
    TwwGridDataLink* Link = G()->DataLink();
    const int Active = Link->ActiveRecord();
    const TControlState State = F->BDetalle->ControlState();
    F->BDetalle->SetControlState(State + TControlState{csPaintCopy});
    for (int Row = 1; Row <= 4; ++Row) {
        Link->SetActiveRecord(Row - G()->TitleOffset() - G()->RowOffset());
        EXPECT_EQ(F->BDetalle->GetState(), Row == 2 ? cbChecked : cbUnchecked) << Row;
    }
    F->GridAlumnos->Hide();
    Link->SetActiveRecord(Active);
    EXPECT_EQ(F->BDetalle->GetState(), cbUnchecked) << "the detail hidden";
    F->BDetalle->SetControlState(State);
}

// A radio group bound to a field: a click on an item puts the record in
// edit mode and writes that item's value (not its caption) into the field
// as the group is left; Escape brings back the record's own choice, and a
// read-only group takes no click. A value that no item stands for leaves
// every item unchosen.
TEST_F(GridControls, ARadioGroupWritesTheValueOfTheItemClicked) {
    auto* RG = NewComponent<TwwRadioGroup>(F);
    static_cast<TControl*>(RG)->SetParent(F);
    RG->SetBounds(300, 10, 200, 80);
    RG->Items()->SetText("Ma\xF1"
                         "ana\nTarde\n");
    RG->Values()->SetText("M\nT\n");
    RG->SetDataSource(F->DSCursos);
    RG->SetDataField("TURNO");
    Idle();
    T()->First();
    Idle();
    ASSERT_EQ(RG->ItemIndex(), 0);
    Ui().Click(RG->Buttons(1));
    Idle();
    EXPECT_EQ(T()->State(), dsEdit);
    EXPECT_EQ(RG->ItemIndex(), 1);
    G()->SetFocus();
    Idle();
    EXPECT_EQ(Value("TURNO"), "T") << "written as the group was left";
    T()->Post();
    EXPECT_EQ(Value("TURNO"), "T");
    // Escape: the record's own choice again, nothing written.
    Ui().Click(RG->Buttons(0));
    Idle();
    ASSERT_EQ(RG->ItemIndex(), 0);
    Keys("{Esc}");
    EXPECT_EQ(RG->ItemIndex(), 1);
    G()->SetFocus();
    Idle();
    EXPECT_EQ(Value("TURNO"), "T");
    T()->Cancel();
    // Read-only: the click changes neither the group nor the record.
    RG->SetReadOnly(true);
    Ui().Click(RG->Buttons(0));
    Idle();
    EXPECT_EQ(RG->ItemIndex(), 1);
    EXPECT_EQ(T()->State(), dsBrowse);
    EXPECT_EQ(Value("TURNO"), "T");
    // A value no item stands for: no item chosen.
    RG->SetReadOnly(false);
    T()->Edit();
    T()->FieldByName("TURNO")->SetAsString("N");
    T()->Post();
    Idle();
    EXPECT_EQ(RG->ItemIndex(), -1);
    EXPECT_FALSE(RG->Buttons(0)->Checked());
    EXPECT_FALSE(RG->Buttons(1)->Checked());
}

// Arrows move the focus among the group's items; only with
// ArrowsModifySelection does an arrow choose the item it reaches. A
// read-only group bound to no field takes no click either.
TEST_F(GridControls, ArrowsChooseAnItemOnlyWhenAskedTo) {
    auto* RG = NewRadioGroup(F, Bounds(300, 10, 200, 80), "Uno\nDos\nTres\n");
    RG->Buttons(0)->SetFocus();
    Idle();
    Keys("{Down}");
    EXPECT_TRUE(RG->Buttons(1)->Focused());
    EXPECT_EQ(RG->ItemIndex(), -1) << "moving is no choosing";
    RG->SetArrowsModifySelection(true);
    Keys("{Down}");
    EXPECT_TRUE(RG->Buttons(2)->Focused());
    EXPECT_EQ(RG->ItemIndex(), 2);
    EXPECT_EQ(RG->Value(), "Tres");
    // Read-only, bound to no field: a click chooses nothing.
    RG->SetReadOnly(true);
    Ui().Click(RG->Buttons(0));
    Idle();
    EXPECT_EQ(RG->ItemIndex(), 2);
    EXPECT_EQ(RG->Value(), "Tres");
}

// Past the last item of a group outside any grid (on a panel, which could
// take the focus) the focus stays on the item.
TEST_F(GridControls, PastItsLastItemAGroupOutsideAGridKeepsTheFocus) {
    auto* Panel = NewComponent<TPanel>(F);
    Panel->SetParent(F);
    Panel->SetBounds(300, 10, 220, 100);
    auto* RG = NewRadioGroup(Panel, Bounds(5, 5, 200, 80), "Uno\nDos\n");
    RG->Buttons(1)->SetFocus();
    Idle();
    Keys("{Down}");
    EXPECT_TRUE(RG->Buttons(1)->Focused());
    Keys("{Up}{Up}");
    EXPECT_TRUE(RG->Buttons(0)->Focused());
}

// Tab and Shift+Tab leave the group from any of its items, whichever is
// chosen: Shift+Tab goes to the control before the group, not back into it.
TEST_F(GridControls, TabFromAnItemLeavesTheGroup) {
    auto* RG = NewRadioGroup(F, Bounds(300, 10, 200, 80), "Uno\nDos\nTres\n");
    for (const char* Key : {"{Tab}", "{S+Tab}"})
        for (int Index : {-1, 0, 2}) {
            SCOPED_TRACE(testing::Message() << Key << " " << Index);
            RG->SetItemIndex(Index);
            RG->Buttons(1)->SetFocus();
            Idle();
            ASSERT_TRUE(RG->Buttons(1)->Focused());
            Keys(Key);
            TWinControl* Focus = FindControl(::GetFocus());
            ASSERT_NE(Focus, nullptr);
            EXPECT_NE(Focus, RG);
            EXPECT_NE(Focus->Parent(), RG) << "still on an item of the group";
        }
}

// OnChange comes once for each new value of the field, not for a change of
// the record that keeps it.
TEST_F(GridControls, ARadioGroupTellsEachNewValueOnce) {
    auto* RG = F->RGTurno;
    GoTo(1, "TURNO");
    int Changes = 0;
    RG->OnChange = [&](TObject*) { ++Changes; };
    T()->Next();
    Idle();
    EXPECT_EQ(Changes, 1) << "\"M\" to \"T\"";
    T()->Edit();
    T()->FieldByName("OBS")->SetAsString("x");
    T()->Post();
    Idle();
    EXPECT_EQ(Changes, 1) << "the record keeps \"T\"";
}

// Three items in two columns: two under each other in the first column, the
// third at the top of the second, all inside the group.
TEST_F(GridControls, ARadioGroupFillsItsColumnsTopDown) {
    auto* RG = NewComponent<TwwRadioGroup>(F);
    static_cast<TControl*>(RG)->SetParent(F);
    RG->SetBounds(300, 10, 240, 80);
    RG->SetColumns(2);
    RG->Items()->SetText("Uno\nDos\nTres\n");
    Idle();
    ASSERT_EQ(RG->ButtonCount(), 3);
    TControl* B[] = {RG->Buttons(0), RG->Buttons(1), RG->Buttons(2)};
    EXPECT_EQ(B[1]->Left(), B[0]->Left());
    EXPECT_GT(B[1]->Top(), B[0]->Top());
    EXPECT_EQ(B[2]->Top(), B[0]->Top());
    EXPECT_GT(B[2]->Left(), B[0]->Left() + B[0]->Width() - 1);
    EXPECT_LE(B[2]->Left() + B[2]->Width(), RG->Width());
}

// The group's indents reach every button it makes: each circle moves by them.
TEST_F(GridControls, ARadioGroupsIndentsMoveTheCircleOfEachButton) {
    auto* RG = NewRadioGroup(F, Bounds(300, 10, 240, 80), "Uno\nDos\n");
    ASSERT_EQ(RG->ButtonCount(), 2);
    TRect Plain;
    RG->Buttons(1)->GetButtonRect(Plain);
    RG->Indents()->SetButtonX(6);
    RG->Indents()->SetButtonY(2);
    Idle();
    for (int I = 0; I < RG->ButtonCount(); ++I) {
        TRect Moved;
        RG->Buttons(I)->GetButtonRect(Moved);
        EXPECT_EQ(std::abs(Moved.Left - Plain.Left), 6) << I;
        EXPECT_EQ(Moved.Top - Plain.Top, 2) << I;
    }
}

// Backspace on the edit's cell, as a letter does, brings the edit up and
// reaches it: the text it came up with selected is erased, the record in
// edit mode.
TEST_F(GridControls, BackspaceOnTheCellReachesTheEdit) {
    GoTo(1, "NOMBRE");
    Keys("{Back}");
    EXPECT_TRUE(F->ENombre->Focused());
    EXPECT_EQ(F->ENombre->Text(), "");
    EXPECT_EQ(T()->State(), dsEdit);
    Keys("{Tab}");
    EXPECT_EQ(Value("NOMBRE"), "");
}

// F2 on the edit's cell goes into the edit only while it shows: with it
// hidden the grid keeps the focus and nothing is raised.
TEST_F(GridControls, FTwoOnTheCellGoesIntoTheEditOnlyWhileItShows) {
    GoTo(1, "NOMBRE");
    ASSERT_TRUE(F->ENombre->Visible());
    Keys("{F2}");
    EXPECT_TRUE(F->ENombre->Focused());
    Keys("{Tab}{S+Tab}");
    ASSERT_TRUE(G()->Focused());
    F->ENombre->Hide();  // before the grid paints and shows it again
    EXPECT_NO_THROW(G()->Perform(WM_KEYDOWN, VK_F2, 0));
    EXPECT_TRUE(G()->Focused());
    EXPECT_FALSE(F->ENombre->Focused());
}

// The edit stands over the current cell only while the grid has the focus:
// a grid that stands on the edit's column without the focus shows the
// painted copy there, the edit coming up when the grid is entered and going
// again when the focus leaves for another control, each repaint after that
// leaving it hidden.
TEST_F(GridControls, TheEditStandsOverItsCellOnlyWhileTheGridHasTheFocus) {
    auto* Other = NewComponent<TEdit>(F);
    Other->SetParent(F);
    Other->SetBounds(400, 250, 100, 21);
    GoTo(1, "ABREV");
    Other->SetFocus();
    Idle();
    ASSERT_TRUE(Other->Focused());
    GoTo(2, "NOMBRE");
    G()->Invalidate();
    Idle();
    EXPECT_FALSE(F->ENombre->Visible()) << "the grid has not the focus";
    G()->SetFocus();
    Idle();
    EXPECT_TRUE(F->ENombre->Visible());
    EXPECT_EQ(F->ENombre->BoundsRect().Top, G()->CellRect(ColOf("NOMBRE"), 2).Top);
    Other->SetFocus();
    G()->Invalidate();
    Idle();
    EXPECT_TRUE(Other->Focused());
    EXPECT_FALSE(F->ENombre->Visible()) << "the focus left the grid";
}
