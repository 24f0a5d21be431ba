// The grid's check box column over a small table of its own: which click or
// key toggles a cell, the value the toggle writes into the record, and the
// cells that may not be toggled.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwcheckbox.h"
#include "dataaware/wwpaintoptions.h"
#include "platform/db/Fields.h"

namespace {

class GridCheckBox : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("casillas", {{"NOMBRE", ftString, 10}, {"ACTIVO", ftString, 1}});
        AddRows("casillas", {{{"NOMBRE", "Ana"}, {"ACTIVO", "S"}},
                             {{"NOMBRE", "Luis"}, {"ACTIVO", "N"}},
                             {{"NOMBRE", "Eva"}, {"ACTIVO", "S"}},
                             {{"NOMBRE", "Pio"}}});
        GridOverTable("CasillasForm", "casillas", 400, "NOMBRE\t10\tNombre\tF\nACTIVO\t6\tActivo\tF\n",
                      "ACTIVO;CheckBox;S;N\n", Fm, T, S, G);
        Shown = Fm;
        G->SetDataSource(S);
        T->Open();
        Fm->Show();
        G->SetFocus();
        Idle();
        Activo = GridColOf(G, "ACTIVO");
    }
    // The field's values, record by record, with the record left in edit
    // mode posted first.
    std::vector<AnsiString> Values() {
        if (T->State() != dsBrowse) T->Post();
        std::vector<AnsiString> V;
        for (T->First(); !T->Eof(); T->Next()) V.push_back(T->FieldByName("ACTIVO")->AsString());
        return V;
    }
    void GoTo(int RecNo, const char* Field) {
        T->First();
        T->MoveBy(RecNo - 1);
        G->SetSelectedIndex(GridColOf(G, Field) - G->IndicatorOffset());
        Idle();
    }
    // Draws the check boxes as X marks until the test ends, repainted with
    // the given record current.
    void ShowXmarks(int RecNo) {
        WasStyle = DefaultIntl->CheckBoxInGridStyle();
        DefaultIntl->SetCheckBoxInGridStyle(cbStyleXmark);
        GoTo(RecNo, "NOMBRE");
        G->Invalidate();
        Idle();
    }
    // Makes SELECTED, a calculated field that always holds "F", the grid's
    // check box column after NOMBRE, checked by "T"; the grid is a
    // multi-selection one.
    void UseSelectedColumn() {
        T->Close();
        for (const char* Name : {"NOMBRE", "ACTIVO"}) {
            auto* F = NewComponent<TStringField>(Fm);
            F->SetFieldName(Name);
            F->SetSize(10);
            F->SetDataSet(T);
        }
        auto* Sel = NewComponent<TStringField>(Fm);
        Sel->SetFieldName("SELECTED");
        Sel->SetSize(1);
        Sel->SetCalculated(true);
        Sel->SetDataSet(T);
        T->OnCalcFields = [Sel](TDataSet*) { Sel->SetAsString("F"); };
        G->SetOptions(G->Options() + TwwDBGridOptions{dgMultiSelect});
        G->Selected()->SetText("NOMBRE\t10\tNombre\tF\nSELECTED\t3\tSel\tF\n");
        G->ControlType()->SetText("SELECTED;CheckBox;T;F\n");
        T->Open();
        G->ApplySelected();
        Idle();
    }
    // With the X marks shown: the crossing of the mark, in the middle of the
    // cell's box, is there.
    bool Marked(int Col, int Row) {
        const TRect R = CellOf(G, Col, Row);
        return Px(G, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2) == 0;
    }
    // A check box of the form, named CKActivo, made ACTIVO's cell control
    // once Prepare has set it up, with the first record's ACTIVO cell
    // current: the box then shows inside the grid.
    template <typename F>
    TwwCheckBox* ActivoCellCheckBox(F Prepare) {
        auto* Box = NewComponent<TwwCheckBox>(Fm);
        Box->SetName("CKActivo");
        Prepare(Box);
        Box->SetParent(Fm);
        Box->SetVisible(false);
        G->ControlType()->SetText("ACTIVO;CustomEdit;CKActivo\n");
        G->ApplySelected();
        GoTo(1, "ACTIVO");
        return Box;
    }
    void TearDown() override {
        if (WasStyle) DefaultIntl->SetCheckBoxInGridStyle(*WasStyle);
        GridFixture::TearDown();
    }
    std::optional<TwwCheckBoxInGridStyle> WasStyle;  // set while the X marks show
    TForm* Fm = nullptr;
    TwwTable* T = nullptr;
    TwwDataSource* S = nullptr;
    TwwDBGrid* G = nullptr;
    int Activo = 0;
};

}  // namespace

// With the X-mark style a checked cell shows two crossed diagonals, each
// three pixels thick, in the 10-pixel box centred in the cell (within the
// frame's two pixels on each side); an unchecked cell shows an empty box.
TEST_F(GridCheckBox, TheXMarkStyleCrossesACheckedBoxAndLeavesAnUncheckedOneEmpty) {
    ShowXmarks(1);
    auto inside = [&](int Row) {
        const TRect R = CellOf(G, Activo, Row);
        const int L = (R.Left + R.Right - 10) / 2, T = (R.Top + R.Bottom - 10) / 2;
        std::vector<std::string> Rows;
        for (int Y = 1; Y < 10; ++Y) {
            std::string Line;
            for (int X = 1; X < 10; ++X) Line += Px(G, L + X, T + Y) == 0 ? '#' : '.';
            Rows.push_back(Line);
        }
        return Rows;
    };
    const std::vector<std::string> Crossed = {
        ".........", ".##...##.", ".###.###.", "..#####..", "...###...",
        "..#####..", ".###.###.", ".##...##.", ".........",
    };
    EXPECT_EQ(inside(3), Crossed) << "Eva: S";
    EXPECT_EQ(inside(2), std::vector<std::string>(9, ".........")) << "Luis: N";
}

// A double click on a check box cell toggles it, in the first row as in any
// other, and writes the other value; a single click only moves to the cell.
// With ecoCheckboxSingleClick the single click toggles, and the second
// click of a double click toggles nothing more.
TEST_F(GridCheckBox, ADoubleClickOrWithTheOptionASingleClickToggles) {
    GoTo(1, "NOMBRE");
    ClickCell(G, Activo, 1);
    EXPECT_EQ(G->Col(), Activo);
    EXPECT_EQ(T->State(), dsBrowse) << "a single click only moves";
    DoubleClickCell(G, Activo, 1);
    EXPECT_EQ(T->State(), dsEdit);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "N", "S", ""}));
    G->SetEditControlOptions(G->EditControlOptions() + TwwEditControlOptions{ecoCheckboxSingleClick});
    GoTo(1, "NOMBRE");
    ClickCell(G, Activo, 2);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "S", "S", ""}));
    GoTo(1, "NOMBRE");
    DoubleClickCell(G, Activo, 3);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "S", "N", ""}));
}

// Space toggles the current check box cell, an empty one to the checked
// value; with Ctrl it does not.
TEST_F(GridCheckBox, SpaceTogglesButNotWithCtrl) {
    GoTo(2, "ACTIVO");
    Keys("{Space}");
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"S", "S", "S", ""}));
    GoTo(2, "ACTIVO");
    Keys("{C+Space}");
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"S", "S", "S", ""}));
    GoTo(4, "ACTIVO");
    Keys("{Space}");
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"S", "S", "S", "S"}));
}

// The cell shows its box checked whatever the case of the field's text, and
// a toggle goes by what the cell shows: a record holding "s" unchecks to
// "N", one holding "n" checks to "S".
TEST_F(GridCheckBox, AToggleTakesTheFieldsTextInEitherCase) {
    for (const auto& [RecNo, Value] : {std::pair{1, "s"}, std::pair{2, "n"}}) {
        T->First();
        T->MoveBy(RecNo - 1);
        T->Edit();
        T->FieldByName("ACTIVO")->SetAsString(Value);
        T->Post();
    }
    ShowXmarks(3);
    EXPECT_TRUE(Marked(Activo, 1)) << "s";
    EXPECT_FALSE(Marked(Activo, 2)) << "n";
    GoTo(1, "ACTIVO");
    Keys("{Space}");
    GoTo(2, "ACTIVO");
    Keys("{Space}");
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "S", "S", ""}));
}

// A read-only column is not toggled, nor is a cell whose data source does
// not put the record into edit mode by itself, until the record is being
// edited already; nor is any cell of a read-only grid.
TEST_F(GridCheckBox, AReadOnlyColumnOrARecordNotInEditStaysAsItIs) {
    G->Selected()->SetText("NOMBRE\t10\tNombre\tF\nACTIVO\t6\tActivo\tT\n");
    G->ApplySelected();
    Idle();
    GoTo(1, "ACTIVO");
    Keys("{Space}");
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"S", "N", "S", ""}));
    G->Selected()->SetText("NOMBRE\t10\tNombre\tF\nACTIVO\t6\tActivo\tF\n");
    G->ApplySelected();
    S->SetAutoEdit(false);
    GoTo(1, "ACTIVO");
    Keys("{Space}");
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"S", "N", "S", ""}));
    GoTo(1, "ACTIVO");
    T->Edit();
    Keys("{Space}");
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "N", "S", ""}));
    // A read-only grid: neither a double click nor Space.
    S->SetAutoEdit(true);
    G->SetReadOnly(true);
    GoTo(2, "ACTIVO");
    DoubleClickCell(G, Activo, 2);
    Keys("{Space}");
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "N", "S", ""}));
}

// A calculated field named "Selected" shown as a check box stands for the
// record's selection: Space selects the record and Space again unselects
// it, the field itself never edited.
TEST_F(GridCheckBox, TheSelectedColumnSelectsAndUnselectsTheRecord) {
    UseSelectedColumn();
    GoTo(2, "SELECTED");
    Keys("{Space}");
    EXPECT_EQ(G->SelectedList().size(), 1u);
    EXPECT_TRUE(G->IsCurrentRecordSelected());
    Keys("{Space}");
    EXPECT_EQ(G->SelectedList().size(), 0u);
    EXPECT_EQ(T->State(), dsBrowse);
}

// The "Selected" column shows each record's box checked while the record is
// selected, whatever the field holds, and empty on the others: the user sees
// which rows an action on the selection will take.
TEST_F(GridCheckBox, TheSelectedColumnShowsTheBoxCheckedOnTheSelectedRecordsOnly) {
    UseSelectedColumn();
    const int Sel = GridColOf(G, "SELECTED");
    auto Marks = [&] {
        std::vector<bool> M;
        for (int Row = 1; Row <= 4; ++Row) M.push_back(Marked(Sel, Row));
        return M;
    };
    GoTo(2, "SELECTED");
    Keys("{Space}");
    ShowXmarks(3);
    ASSERT_EQ(G->SelectedList().size(), 1u);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false, false})) << "Luis selected";
    GoTo(2, "SELECTED");
    Keys("{Space}");
    G->Invalidate();
    Idle();
    ASSERT_EQ(G->SelectedList().size(), 0u);
    EXPECT_EQ(Marks(), std::vector<bool>(4, false)) << "none selected";
}

// On an empty table a toggle starts a new record with the checked value
// where the grid may insert records, and does nothing where it may not.
TEST_F(GridCheckBox, OnAnEmptyTableAToggleInsertsOnlyWhereInsertsAreAllowed) {
    CreateTable("vacias", {{"NOMBRE", ftString, 10}, {"ACTIVO", ftString, 1}});
    T->Close();
    T->SetTableName("vacias");
    T->Open();
    G->SetKeyOptions({});
    G->SetFocus();
    G->SetSelectedIndex(GridColOf(G, "ACTIVO") - G->IndicatorOffset());
    Idle();
    Keys("{Space}");
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(T->RecordCount(), 0);
    G->SetKeyOptions({dgAllowInsert});
    Keys("{Space}");
    EXPECT_EQ(T->State(), dsInsert);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"S"}));
}

// A check box of the form serving as the cell's control: a click on its
// glyph toggles it and the record, a click in the cell beside the glyph
// does not.
TEST_F(GridCheckBox, TheCellsCheckBoxTogglesOnlyByItsGlyph) {
    auto* Box = ActivoCellCheckBox([](TwwCheckBox* B) {
        B->SetValueChecked("S");
        B->SetValueUnchecked("N");
        B->SetBounds(0, 180, 60, 20);
    });
    ASSERT_EQ(Box->Parent(), G);
    ASSERT_TRUE(Box->Visible());
    TRect Glyph;
    Box->GetButtonRect(Glyph);
    Ui().Click(Box, TPoint(Box->ClientWidth() - 2, (Glyph.Top + Glyph.Bottom) / 2));
    Idle();
    EXPECT_EQ(Box->State(), cbChecked) << "beside the glyph";
    EXPECT_EQ(T->State(), dsBrowse);
    Ui().Click(Box, TPoint((Glyph.Left + Glyph.Right) / 2, (Glyph.Top + Glyph.Bottom) / 2));
    Idle();
    EXPECT_EQ(Box->State(), cbUnchecked);
    EXPECT_EQ(Values(), (std::vector<AnsiString>{"N", "N", "S", ""}));
}

// The cell's check box with the focus shows its caption in the highlight's
// text colour on the highlight, as the grid's selected cell does: drawing its
// focus rectangle first leaves the caption readable.
TEST_F(GridCheckBox, AFocusedCellCheckBoxShowsItsCaptionInTheHighlightsTextColour) {
    auto* Box = ActivoCellCheckBox([](TwwCheckBox* B) { B->SetCaption("WWWW"); });
    ASSERT_EQ(Box->Parent(), G);
    Box->SetFocus();
    Idle();
    ASSERT_TRUE(Box->Focused());
    TRect Glyph;
    Box->GetButtonRect(Glyph);
    TRect Window;
    GetWindowRect(Fm->Handle(), Window);
    const TSurface& Picture = Ui().Picture(Fm);
    int Text = 0, Face = 0;
    for (int Y = 2; Y < Box->ClientHeight() - 2; ++Y)
        for (int X = Glyph.Right + 2; X < Box->ClientWidth() - 2; ++X) {
            const TPoint P = Box->ClientToScreen(TPoint(X, Y));
            const uint32_t Pixel = Picture.GetPixel(P.x - Window.Left, P.y - Window.Top) & 0xFFFFFFu;
            Text += Pixel == PixelOfColor(clHighlightText);
            Face += Pixel == PixelOfColor(clBtnFace);
        }
    EXPECT_GT(Text, 0) << "the caption's letters";
    EXPECT_EQ(Face, 0);
}

// While the grid has the focus, the check box that serves as its current
// cell's control paints its face in the highlight, as the grid's own
// current cell looks: the user sees which cell the keys reach.
TEST_F(GridCheckBox, TheCellsCheckBoxOfAFocusedGridShowsOnTheHighlight) {
    auto* Box = ActivoCellCheckBox([](TwwCheckBox*) {});
    ASSERT_EQ(Box->Parent(), G);
    ASSERT_TRUE(G->GridFocused());
    TRect Glyph;
    Box->GetButtonRect(Glyph);
    auto At = [&](int X, int Y) {
        const TPoint P = G->ScreenToClient(Box->ClientToScreen(TPoint(X, Y)));
        return Px(G, P.x, P.y);
    };
    const int W = Box->ClientWidth(), H = Box->ClientHeight();
    const uint32_t Highlight = PixelOfColor(clHighlight);
    EXPECT_EQ(At(Glyph.Right + 3, H / 2), Highlight) << "the face beside the glyph";
    EXPECT_EQ(At(W - 4, 3), Highlight) << "the face beside the glyph";
}

// With an active record colour, the current record's check box cell is
// painted like any other cell: in the highlight where it is the current
// cell, in the active record colour beside it or, with row select, even
// where it is the current cell.
TEST_F(GridCheckBox, TheCurrentCheckBoxCellTakesTheHighlightLikeATextCell) {
    G->PaintOptions()->SetActiveRecordColor(clYellow);
    auto Background = [&](int Col, int Row) {
        const TRect R = CellOf(G, Col, Row);
        return Px(G, R.Left + 2, (R.Top + R.Bottom) / 2);
    };
    GoTo(2, "ACTIVO");
    G->Invalidate();
    Idle();
    ASSERT_EQ(G->Col(), Activo);
    EXPECT_EQ(Background(Activo, G->Row()), RgbOf(clHighlight)) << "the current cell";
    EXPECT_EQ(Background(Activo, G->Row() + 1), RgbOf(G->Color())) << "another record";
    GoTo(2, "NOMBRE");
    G->Invalidate();
    Idle();
    EXPECT_EQ(Background(Activo, G->Row()), RgbOf(clYellow)) << "beside the current cell";
    G->SetOptions(G->Options() + TwwDBGridOptions{dgRowSelect});
    GoTo(2, "ACTIVO");
    G->Invalidate();
    Idle();
    EXPECT_EQ(Background(Activo, G->Row()), RgbOf(clYellow)) << "the current cell, with row select";
}
