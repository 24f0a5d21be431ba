// The grid's multi-selection over a table of ten numbered records, driven by
// synthetic clicks with Shift and Ctrl and by Space: the ranges and their
// anchor, the handlers that refuse, the rows painted as selected, and the
// selection forgotten with the data set's cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwmultiselect.h"
#include "dataaware/wwpaintoptions.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Types.h"
#include "platform/rtl/Strings.h"
#include "tests/support/ui/ScreenSession.h"

namespace {

class GridMultiSelect : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("sel", {{"N", ftInteger}, {"NOMBRE", ftString, 10}});
        AddTenRows("sel");
        Fm = NewPlainForm("SelectForm", 400, 300);
        T = NewComponent<TwwTable>(Fm);
        T->SetDatabaseName("Zelmor");
        T->SetTableName("sel");
        S = NewComponent<TwwDataSource>(Fm);
        S->SetDataSet(T);
        G = NewComponent<TwwDBGrid>(Fm);
        G->SetParent(Fm);
        G->SetBounds(0, 0, 400, 300);
        G->SetUseTFields(false);
        G->Selected()->SetText("N\t4\tN\tF\nNOMBRE\t12\tNombre\tF\n");
        G->SetOptions(G->Options() + TwwDBGridOptions{dgMultiSelect});
        G->SetMultiSelectOptions({msoAutoUnselect, msoShiftSelect});
        G->SetDataSource(S);
        T->Open();
        ShowWithGrid(Fm, G);
    }
    // Records 1 to 10, each with its number and a name.
    void AddTenRows(const AnsiString& Table) {
        std::vector<std::vector<std::pair<const char*, AnsiString>>> Rows;
        for (int I = 1; I <= 10; ++I)
            Rows.push_back({{"N", IntToStr(I)}, {"NOMBRE", "Alumno " + IntToStr(I)}});
        AddRows(Table, Rows);
    }
    // A press on record N's name cell, with Shift or Ctrl held as asked.
    void Press(int N, TShiftState Shift = {}) {
        if (Shift.Contains(ssShift)) Ui().KeyDown(VK_SHIFT);
        if (Shift.Contains(ssCtrl)) Ui().KeyDown(VK_CONTROL);
        ClickCell(G, 2, N);
        if (Shift.Contains(ssCtrl)) Ui().KeyUp(VK_CONTROL);
        if (Shift.Contains(ssShift)) Ui().KeyUp(VK_SHIFT);
        Idle();
    }
    // The numbers of the selected records, in data-set order.
    // The records 2, 5 and 8 of a table of ten with an ascending and a
    // descending index on N, selected along the ascending one.
    void SelectThreeAlongN() {
        T->Close();
        CreateTable("selo", {{"N", ftInteger}, {"NOMBRE", ftString, 10}},
                    {{"N", "N"}, {"ND", "N", {ixDescending}}});
        AddTenRows("selo");
        T->SetTableName("selo");
        T->SetIndexName("N");
        T->Open();
        Idle();
        Press(2);
        Press(5, {ssCtrl});
        Press(8, {ssCtrl});
        ASSERT_EQ(SelectedNumbers(), (std::vector<int>{2, 5, 8}));
    }
    // The numbers of the records the grid marks as selected, in data-set order.
    std::vector<int> MarkedNumbers() {
        std::vector<int> Marked;
        for (T->First(); !T->Eof(); T->Next())
            if (G->IsBookmarkSelected()) Marked.push_back(T->FieldByName("N")->AsInteger());
        return Marked;
    }
    std::vector<int> SelectedNumbers() {
        std::vector<int> Numbers;
        const TBookmark Here = T->GetBookmark();
        for (const TBookmark& B : G->SelectedList()) {
            T->GotoBookmark(B);
            Numbers.push_back(T->FieldByName("N")->AsInteger());
        }
        T->GotoBookmark(Here);
        std::sort(Numbers.begin(), Numbers.end());
        return Numbers;
    }
    int AnchorNumber() {
        if (!G->Selection().AnchorValid) return 0;
        const TBookmark Here = T->GetBookmark();
        T->GotoBookmark(G->Selection().Anchor);
        const int N = T->FieldByName("N")->AsInteger();
        T->GotoBookmark(Here);
        return N;
    }
    TForm* Fm = nullptr;
    TwwTable* T = nullptr;
    TwwDataSource* S = nullptr;
    TwwDBGrid* G = nullptr;
};

// A plain press selects one record and anchors there; Shift presses select
// the range to the anchor and move it: 3, Shift 7, Shift 5 leave 3 to 7
// selected with 5 as the anchor; Ctrl adds and removes one record.
TEST_F(GridMultiSelect, ShiftPressesSelectRangesFromTheAnchor) {
    Press(3);
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{3}));
    EXPECT_EQ(AnchorNumber(), 3);
    Press(7, {ssShift});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(AnchorNumber(), 7);
    Press(5, {ssShift});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(AnchorNumber(), 5);
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), 5);
    Press(9, {ssCtrl});
    Press(4, {ssCtrl});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{3, 5, 6, 7, 9}));
    Press(2);
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2}));

    // Shift select alone: a plain press sets no anchor, a Ctrl press does.
    G->SetMultiSelectOptions({msoShiftSelect});
    G->UnselectAll();
    T->Close();
    T->Open();
    Press(4);
    EXPECT_EQ(AnchorNumber(), 0);
    Press(6, {ssCtrl});
    EXPECT_EQ(AnchorNumber(), 6);
}

// OnMultiSelectRecord refuses one record; OnMultiSelectAllRecords refuses
// to drop the selection; a range whose removals are all refused still ends.
TEST_F(GridMultiSelect, HandlersCanRefuse) {
    G->OnMultiSelectRecord = [&](TwwDBGrid*, bool Selecting, bool& Accept) {
        if (Selecting && T->FieldByName("N")->AsInteger() == 4) Accept = false;
    };
    Press(2);
    Press(4, {ssCtrl});
    Press(6, {ssCtrl});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2, 6}));
    G->OnMultiSelectAllRecords = [](TwwDBGrid*, bool Selecting, bool& Accept) { Accept = Selecting; };
    Press(8);
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2, 6, 8}));
    G->OnMultiSelectRecord = [](TwwDBGrid*, bool Selecting, bool& Accept) { Accept = Selecting; };
    Press(5, {ssShift});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2, 5, 6, 7, 8}));
}

// UnselectRecordRange drops the selected records from one bookmark to the
// other, both ends included; the others stay. A Shift range goes through it,
// so that the range ends holding the records in it that OnMultiSelectRecord
// accepts now: one it held before and the handler now refuses leaves it.
TEST_F(GridMultiSelect, UnselectingARangeDropsTheRecordsBetweenItsEnds) {
    auto MarkOf = [&](int N) {
        T->First();
        T->MoveBy(N - 1);
        return T->GetBookmark();
    };
    Press(2);
    Press(8, {ssShift});
    ASSERT_EQ(SelectedNumbers(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    G->UnselectRecordRange(MarkOf(4), MarkOf(6));
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2, 3, 7, 8}));

    Press(2);
    Press(5, {ssShift});
    ASSERT_EQ(SelectedNumbers(), (std::vector<int>{2, 3, 4, 5}));
    G->OnMultiSelectRecord = [&](TwwDBGrid*, bool Selecting, bool& Accept) {
        if (Selecting && T->FieldByName("N")->AsInteger() == 3) Accept = false;
    };
    Press(1, {ssShift});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{1, 2, 4, 5}));
}

// Selected rows are painted in the highlight colour with the selection's
// indicator images; the others in the grid's colour. Closing and opening
// the data set forgets the selection.
TEST_F(GridMultiSelect, SelectedRowsArePaintedAndForgottenWithTheCursor) {
    Press(2);
    Press(4, {ssCtrl});
    Press(6, {ssCtrl});
    Idle();
    auto Background = [&](int Row) {
        const TRect R = CellOf(G, 2, Row);
        return Px(G, R.Right - 3, (R.Top + R.Bottom) / 2);
    };
    // The dark pixels of the indicator cell against those of an image.
    auto IndicatorInk = [&](int Row) {
        const TRect R = CellOf(G, 0, Row);
        int Dark = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) Dark += Px(G, X, Y) == 0 ? 1 : 0;
        return Dark;
    };
    auto ImageInk = [](int Index) {
        TBitmap B;
        GridIndicatorImages()->GetBitmap(Index, &B);
        int Dark = 0;
        for (int Y = 0; Y < B.Height(); ++Y)
            for (int X = 0; X < B.Width(); ++X) Dark += (B.Canvas()->Pixels(X, Y) & 0xFFFFFF) == 0 ? 1 : 0;
        return Dark;
    };
    for (int Row : {2, 4, 6}) EXPECT_EQ(Background(Row), RgbOf(clHighlight)) << Row;
    for (int Row : {1, 3, 5}) EXPECT_EQ(Background(Row), RgbOf(G->Color())) << Row;
    EXPECT_EQ(IndicatorInk(4), ImageInk(3));
    EXPECT_EQ(IndicatorInk(6), ImageInk(4));
    EXPECT_EQ(IndicatorInk(3), 0);

    T->Close();
    T->Open();
    Idle();
    EXPECT_TRUE(G->SelectedList().empty());
    EXPECT_FALSE(G->Selection().AnchorValid);
    EXPECT_EQ(Background(2), RgbOf(G->Color()));
}

// Each indicator shows its own picture in the icon colour, white left see-
// through: per pixel row of the cell, how many pixels are black.
TEST_F(GridMultiSelect, IndicatorsShowTheirPicturesNotBlocks) {
    auto Shape = [&](int Row) {
        const TRect R = CellOf(G, 0, Row);
        std::vector<int> Rows;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            int Dark = 0;
            for (int X = R.Left; X < R.Right; ++X) Dark += Px(G, X, Y) == 0 ? 1 : 0;
            if (Dark > 0) Rows.push_back(Dark);
        }
        return Rows;
    };
    const std::vector<int> Arrow{1, 2, 3, 4, 5, 4, 3, 2, 1}, ArrowAndSelected{1, 2, 3, 6, 7, 6, 3, 2, 1},
        Selected{2, 4, 4, 4, 2};
    Press(2);
    Press(4, {ssCtrl});
    EXPECT_EQ(Shape(2), Selected);
    EXPECT_EQ(Shape(4), ArrowAndSelected);
    EXPECT_TRUE(Shape(3).empty());
    Press(2, {ssCtrl});
    EXPECT_EQ(Shape(2), Arrow) << "the current record, no longer selected";
    EXPECT_EQ(Shape(4), Selected);
}

// Space toggles the current record's selection with row select, and
// selects nothing without it.
TEST_F(GridMultiSelect, SpaceTogglesOnlyWithRowSelect) {
    G->SetOptions(G->Options() - TwwDBGridOptions{dgEditing});
    Keys("{Down} ");
    EXPECT_TRUE(G->SelectedList().empty());
    G->SetOptions(G->Options() + TwwDBGridOptions{dgRowSelect});
    Idle();
    Keys(" {Down}{Down} ");
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2, 4}));
    Keys(" ");
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{2}));
}

// A record Space selects becomes the anchor, where there is one: a Shift
// press then ranges from it, not from the record pressed before.
TEST_F(GridMultiSelect, SpaceMovesTheAnchorToTheRecordItSelects) {
    G->SetOptions(G->Options() - TwwDBGridOptions{dgEditing} + TwwDBGridOptions{dgRowSelect});
    Idle();
    Press(3);
    ASSERT_EQ(AnchorNumber(), 3);
    Keys("{Down}{Down} ");
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{3, 5}));
    EXPECT_EQ(AnchorNumber(), 5);
    Press(8, {ssShift});
    EXPECT_EQ(SelectedNumbers(), (std::vector<int>{3, 5, 6, 7, 8}));
}

// Every data column of a selected row is painted as selected, the first
// one too: in the highlight colour, or in the active record colour where
// the grid has one, with only the current cell in the highlight colour.
// The rows not selected keep the grid's colour.
TEST_F(GridMultiSelect, SelectedRowsArePaintedInEveryDataColumn) {
    // Beside the text: left of a number, right of a name.
    auto Background = [&](int Col, int Row) {
        const TRect R = CellOf(G, Col, Row);
        return Px(G, Col == 1 ? R.Left + 3 : R.Right - 3, (R.Top + R.Bottom) / 2);
    };
    Press(2);
    Press(4, {ssCtrl});
    for (TColor Active : {clNone, clYellow}) {
        SCOPED_TRACE(Active == clNone ? "no active record colour" : "an active record colour");
        G->PaintOptions()->SetActiveRecordColor(Active);
        G->Invalidate();
        Idle();
        const uint32_t Selected = RgbOf(Active == clNone ? clHighlight : Active);
        EXPECT_EQ(Background(1, 2), Selected);
        EXPECT_EQ(Background(2, 2), Selected);
        EXPECT_EQ(Background(1, 4), Selected);
        EXPECT_EQ(Background(2, 4), RgbOf(clHighlight));
        for (int Col : {1, 2}) EXPECT_EQ(Background(Col, 3), RgbOf(G->Color())) << Col;
    }
}

// The selection put into the order of a newly chosen index (as the export of
// the selected records does) lists them in that order, and the grid still
// marks exactly those records: the search behind the marks follows the new
// order instead of the one it was built in.
TEST_F(GridMultiSelect, SortingIntoAnotherOrderKeepsTheMarksOnTheSelectedRecords) {
    SelectThreeAlongN();

    T->SetIndexName("ND");
    G->SortSelectedBookmarks();
    std::vector<int> Listed;
    for (const TBookmark& B : G->SelectedList()) {
        T->GotoBookmark(B);
        Listed.push_back(T->FieldByName("N")->AsInteger());
    }
    EXPECT_EQ(Listed, (std::vector<int>{8, 5, 2}));
    EXPECT_EQ(MarkedNumbers(), (std::vector<int>{8, 5, 2}));
}

// The table put into another index while records are selected keeps them
// selected: each is still marked, and a Ctrl+click on one unselects it
// instead of selecting it a second time.
TEST_F(GridMultiSelect, AnotherIndexChosenKeepsTheSelectedRecordsMarked) {
    SelectThreeAlongN();

    T->SetIndexName("ND");
    Idle();
    EXPECT_EQ(MarkedNumbers(), (std::vector<int>{8, 5, 2}));
    T->First();
    Idle();
    Press(3, {ssCtrl});  // the eighth record, in the third row now
    EXPECT_EQ(G->SelectedList().size(), 2u);
}

}  // namespace
