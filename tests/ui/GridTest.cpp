// The grid base: where cells lie, how keys and the mouse move the current
// cell and the selection, sizing and moving by mouse, scrolling, the lines
// and cells it paints, the string grid's cells and the in-place editor.
//
// Every grid here stands at the top-left of a frameless form at (100, 100),
// without border or scroll bars unless a test says otherwise, so grid client
// coordinates are form picture coordinates and screen = client + (100, 100).
// With the defaults (64 x 24 cells, lines 1 pixel) column c >= 1 starts at
// x = 65c and row r >= 1 at y = 25r.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Grids.h"
#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"

namespace {

struct TKey {
    WORD Key;
    TShiftState Shift{};
};

class GridTest : public FormTest {
protected:
    template <class G = TStringGrid>
    G* NewGrid(int Width = 300, int Height = 130) {
        Form = NewPlainForm("GridForm", 400, 300);
        G* Grid = Make<G>(Form, Form, "Grid", Bounds(0, 0, Width, Height));
        Grid->SetBorderStyle(bsNone);
        Grid->SetScrollBars(ssNone);
        return Grid;
    }
    void ShowAndFocus(TWinControl* Grid) {
        Form->Show();
        Grid->SetFocus();
        Ui.RunUntilIdle();
    }
    // An editable grid with Text in cell (Col, Row), shown and focused.
    TStringGrid* EditableGrid(int Col, int Row, const AnsiString& Text) {
        TStringGrid* G = NewGrid();
        G->SetOptions(G->Options() + TGridOptions{goEditing});
        G->SetCells(Col, Row, Text);
        ShowAndFocus(G);
        return G;
    }
    // A grid whose editor is always shown, Text in cell (2, 1) and the
    // editor open on it, shown and focused.
    TStringGrid* AlwaysShownEditorOn(const AnsiString& Text) {
        TStringGrid* G = NewGrid();
        G->SetOptions(G->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
        G->SetCells(2, 1, Text);
        G->SetCol(2);
        ShowAndFocus(G);
        return G;
    }
    TPoint ScreenOf(int X, int Y) const { return TPoint(100 + X, 100 + Y); }
    void Press(int X, int Y) {
        InputMouseMove(ScreenOf(X, Y));
        InputMouseButton(0, true, ScreenOf(X, Y));
        Ui.RunUntilIdle();
    }
    void MoveMouse(int X, int Y) {
        InputMouseMove(ScreenOf(X, Y));
        Ui.RunUntilIdle();
    }
    void Release(int X, int Y) {
        InputMouseButton(0, false, ScreenOf(X, Y));
        Ui.RunUntilIdle();
        Clock.Advance(1000);  // the next press is not a double click
    }
    void Drag(int X1, int Y1, int X2, int Y2) {
        Press(X1, Y1);
        MoveMouse(X2, Y2);
        Release(X2, Y2);
    }
    void Keys(const std::vector<TKey>& List) {
        for (const TKey& K : List) Ui.Key(K.Key, K.Shift);
        Ui.RunUntilIdle();
    }
    // A handler of OnColumnMoved or OnRowMoved that writes each move into
    // Moves as "from>to".
    static TMovedEvent RecordMoves(std::vector<std::string>& Moves) {
        return [&Moves](TObject*, int From, int To) {
            Moves.push_back(std::to_string(From) + ">" + std::to_string(To));
        };
    }
    uint32_t Pixel(int X, int Y) { return PixelOf(Ui, Form, X, Y); }
    // The pixels of column X of the grid, top down.
    std::vector<uint32_t> PixelColumn(int X, int Height = 125) {
        std::vector<uint32_t> Out;
        for (int Y = 0; Y < Height; ++Y) Out.push_back(Pixel(X, Y));
        return Out;
    }
    TForm* Form = nullptr;
};

// --- geometry ---

struct TRectCase {
    const char* Name;
    std::function<void(TStringGrid*)> Setup;
    int Col, Row;
    TRect Expected;
};

TEST_F(GridTest, CellRectFollowsWidthsLinesFixedCellsHiddenColumnsAndScrolling) {
    const TRect None;
    const std::vector<TRectCase> Cases = {
        {"fixed corner", nullptr, 0, 0, TRect(0, 0, 64, 24)},
        {"first scrolling cell", nullptr, 1, 1, TRect(65, 25, 129, 49)},
        {"cut by the client's right edge", nullptr, 4, 2, TRect(260, 50, 300, 74)},
        {"hidden column", [](TStringGrid* G) { G->SetColWidths(2, -1); }, 2, 1, None},
        {"after a hidden column", [](TStringGrid* G) { G->SetColWidths(2, -1); }, 3, 1,
         TRect(130, 25, 194, 49)},
        {"scrolled away", [](TStringGrid* G) { G->SetLeftCol(2); }, 1, 1, None},
        {"first cell after scrolling", [](TStringGrid* G) { G->SetLeftCol(2); }, 2, 1,
         TRect(65, 25, 129, 49)},
        {"fixed column stays", [](TStringGrid* G) { G->SetLeftCol(2); }, 0, 1, TRect(0, 25, 64, 49)},
        {"rows scrolled",
         [](TStringGrid* G) {
             G->SetRowCount(10);
             G->SetTopRow(3);
         },
         1, 3, TRect(65, 25, 129, 49)},
        {"row scrolled away",
         [](TStringGrid* G) {
             G->SetRowCount(10);
             G->SetTopRow(3);
         },
         1, 2, None},
        {"the last rows cannot scroll to the top", [](TStringGrid* G) { G->SetTopRow(3); }, 1, 1,
         TRect(65, 25, 129, 49)},
        {"wider fixed column", [](TStringGrid* G) { G->SetColWidths(0, 100); }, 1, 0, TRect(101, 0, 165, 24)},
        {"no lines", [](TStringGrid* G) { G->SetOptions({}); }, 1, 1, TRect(64, 24, 128, 48)},
        {"thick lines", [](TStringGrid* G) { G->SetGridLineWidth(3); }, 1, 1, TRect(67, 27, 131, 51)},
        {"beyond the client area", [](TStringGrid* G) { G->SetColCount(10); }, 5, 1, None},
        {"two fixed columns", [](TStringGrid* G) { G->SetFixedCols(2); }, 2, 1, TRect(130, 25, 194, 49)},
        {"starts right at the client's edge", [](TStringGrid* G) { G->SetColWidths(3, 104); }, 4, 1, None},
        {"a new default size undoes the sizes given before it",
         [](TStringGrid* G) {
             G->SetColWidths(2, 100);
             G->SetRowHeights(1, 40);
             G->SetDefaultColWidth(40);
             G->SetDefaultRowHeight(20);
         },
         2, 1, TRect(82, 21, 122, 41)},
        {"no such cell", nullptr, 5, 1, None},
    };
    for (const TRectCase& C : Cases) {
        TStringGrid* G = NewGrid();
        if (C.Setup) C.Setup(G);
        Form->Show();
        EXPECT_EQ(G->CellRect(C.Col, C.Row), C.Expected) << C.Name;
        Form->Free();
    }
}

struct TCountCase {
    const char* Name;
    std::function<void(TStringGrid*)> Setup;
    int VisibleCols, VisibleRows;
};

TEST_F(GridTest, VisibleCountsAreTheWholeScrollingCellsShown) {
    const std::vector<TCountCase> Cases = {
        {"defaults", nullptr, 3, 4},
        {"a hidden column takes no room", [](TStringGrid* G) { G->SetColWidths(2, -1); }, 4, 4},
        {"narrower columns", [](TStringGrid* G) { G->SetDefaultColWidth(40); }, 4, 4},
        {"no fixed cells",
         [](TStringGrid* G) {
             G->SetFixedCols(0);
             G->SetFixedRows(0);
         },
         4, 5},
        {"taller rows", [](TStringGrid* G) { G->SetRowHeights(1, 60); }, 3, 2},
        {"a last column whose line alone is cut", [](TStringGrid* G) { G->SetColWidths(4, 40); }, 4, 4},
    };
    for (const TCountCase& C : Cases) {
        TStringGrid* G = NewGrid();
        if (C.Setup) C.Setup(G);
        Form->Show();
        EXPECT_EQ(G->VisibleColCount(), C.VisibleCols) << C.Name;
        EXPECT_EQ(G->VisibleRowCount(), C.VisibleRows) << C.Name;
        Form->Free();
    }
}

TEST_F(GridTest, MouseCoordFindsTheCellUnderAPointAndNoneOutside) {
    TStringGrid* G = NewGrid();
    G->SetColCount(6);
    G->SetColWidths(2, -1);
    Form->Show();
    struct {
        int X, Y, Col, Row;
    } const Cases[] = {
        {10, 10, 0, 0},   {64, 10, 0, 0},     // the line after a cell belongs to it
        {65, 10, 1, 0},   {140, 30, 3, 1},    // the hidden column lies nowhere
        {299, 110, 5, 4}, {10, 126, -1, -1},  // below the last row
        {-1, 10, -1, -1},
    };
    for (const auto& C : Cases) {
        TGridCoord Cell = G->MouseCoord(C.X, C.Y);
        EXPECT_EQ(Cell, (TGridCoord{C.Col, C.Row})) << C.X << "," << C.Y;
    }
    G->SetLeftCol(3);
    EXPECT_EQ(G->MouseCoord(70, 30), (TGridCoord{3, 1}));
}

// --- keys ---

struct TNavCase {
    const char* Name;
    std::vector<TKey> Keys;
    int Col, Row;
};

TEST_F(GridTest, KeysMoveTheCurrentCellPastHiddenColumnsAndColumnsWithoutTabStop) {
    // Six columns and rows; column 3 is hidden and column 2 no tab stop.
    const std::vector<TNavCase> Cases = {
        {"right steps over the hidden column", {{VK_RIGHT}, {VK_RIGHT}}, 4, 1},
        {"left steps back over it", {{VK_RIGHT}, {VK_RIGHT}, {VK_LEFT}}, 2, 1},
        {"left stops at the fixed column", {{VK_LEFT}}, 1, 1},
        {"tab skips the column without tab stop and the hidden one", {{VK_TAB}}, 4, 1},
        {"tab wraps to the next row", {{VK_TAB}, {VK_TAB}, {VK_TAB}}, 1, 2},
        {"shift tab wraps back to the last row", {{VK_TAB, {ssShift}}}, 5, 5},
        {"shift tab from the second column goes to the first", {{VK_RIGHT}, {VK_TAB, {ssShift}}}, 1, 1},
        {"end and home", {{VK_END}}, 5, 1},
        {"home after end", {{VK_END}, {VK_HOME}}, 1, 1},
        {"ctrl end", {{VK_END, {ssCtrl}}}, 5, 5},
        {"ctrl home", {{VK_END, {ssCtrl}}, {VK_HOME, {ssCtrl}}}, 1, 1},
        {"down and up", {{VK_DOWN}, {VK_DOWN}, {VK_UP}}, 1, 2},
        {"up stops at the fixed row", {{VK_UP}}, 1, 1},
        {"page down moves a page of rows", {{VK_NEXT}}, 1, 4},
        {"page up comes back", {{VK_NEXT}, {VK_PRIOR}}, 1, 1},
    };
    for (const TNavCase& C : Cases) {
        TStringGrid* G = NewGrid();
        G->SetColCount(6);
        G->SetRowCount(6);
        G->SetColWidths(3, -1);
        G->SetTabStops(2, false);
        G->SetOptions(G->Options() + TGridOptions{goTabs});
        ShowAndFocus(G);
        Keys(C.Keys);
        EXPECT_EQ(G->Col(), C.Col) << C.Name;
        EXPECT_EQ(G->Row(), C.Row) << C.Name;
        Form->Free();
    }
}

TEST_F(GridTest, EndGoesToTheLastShownColumnWhenTheLastIsHidden) {
    TStringGrid* G = NewGrid();
    G->SetColWidths(4, -1);
    ShowAndFocus(G);
    Keys({{VK_END}});
    EXPECT_EQ(G->Col(), 3);
    Keys({{VK_RIGHT}});
    EXPECT_EQ(G->Col(), 3) << "nothing shows right of it";
}

TEST_F(GridTest, MovingTheCurrentCellOutOfViewScrollsIt) {
    TStringGrid* G = NewGrid();
    G->SetColCount(8);
    G->SetRowCount(10);
    ShowAndFocus(G);
    Keys({{VK_NEXT}});
    EXPECT_EQ(G->Row(), 4);
    EXPECT_EQ(G->TopRow(), 4) << "the page moves with the cell";
    Keys({{VK_END, {ssCtrl}}});
    EXPECT_EQ(G->Col(), 7);
    EXPECT_EQ(G->Row(), 9);
    // Three whole columns fit: the last one shows as the third.
    EXPECT_EQ(G->LeftCol(), 5);
    EXPECT_EQ(G->TopRow(), 6);
    EXPECT_EQ(G->CellRect(7, 9), TRect(195, 100, 259, 124));
    Keys({{VK_HOME, {ssCtrl}}});
    EXPECT_EQ(G->LeftCol(), 1);
    EXPECT_EQ(G->TopRow(), 1);
}

// A column whose line alone falls past the right edge shows whole: the end
// of the grid scrolls no further than to show it.
TEST_F(GridTest, TheLastColumnShowsWholeWhenOnlyItsLineFallsPastTheEdge) {
    // 259 pixels: column 3 spans 195..258 and its line falls past the edge.
    TStringGrid* G = NewGrid(259);
    G->SetColCount(8);
    ShowAndFocus(G);
    Keys({{VK_END}});
    EXPECT_EQ(G->Col(), 7);
    EXPECT_EQ(G->LeftCol(), 5) << "columns 5 to 7 show whole";
    EXPECT_EQ(G->CellRect(7, 1), TRect(195, 25, 259, 49));
}

struct TViewKeyCase {
    const char* Name;
    std::function<void(TStringGrid*)> Setup;
    std::vector<TKey> Keys;
    int Col, Row, LeftCol, TopRow;
};

// Ctrl with the arrows and the page keys, the keys of a grid that selects
// rows, and a key on a column the program hid under the current cell.
TEST_F(GridTest, KeysMoveByPagesAndToTheEdgesOfTheView) {
    // Ten columns and twenty rows: columns 1 to 3 and rows 1 to 4 show whole.
    const std::vector<TViewKeyCase> Cases = {
        {"ctrl right moves the cell and the view a page", nullptr, {{VK_RIGHT, {ssCtrl}}}, 3, 1, 3, 1},
        {"ctrl left moves them back",
         nullptr,
         {{VK_RIGHT, {ssCtrl}}, {VK_RIGHT, {ssCtrl}}, {VK_LEFT, {ssCtrl}}},
         3,
         1,
         3,
         1},
        {"ctrl page down goes to the last row shown", nullptr, {{VK_NEXT, {ssCtrl}}}, 1, 4, 1, 1},
        {"ctrl page up goes to the top row shown",
         nullptr,
         {{VK_NEXT}, {VK_NEXT}, {VK_DOWN}, {VK_PRIOR, {ssCtrl}}},
         1,
         7,
         1,
         7},
        {"ctrl down scrolls the view alone", nullptr, {{VK_DOWN, {ssCtrl}}}, 1, 1, 1, 2},
        {"home with whole rows goes to the first row",
         [](TStringGrid* G) { G->SetOptions(G->Options() + TGridOptions{goRowSelect}); },
         {{VK_NEXT}, {VK_NEXT}, {VK_HOME}},
         1,
         1,
         1,
         1},
        {"end with whole rows goes to the last row",
         [](TStringGrid* G) { G->SetOptions(G->Options() + TGridOptions{goRowSelect}); },
         {{VK_END}},
         1,
         19,
         1,
         16},
        {"a key on a hidden current column goes on to the next one shown",
         [](TStringGrid* G) { G->SetColWidths(1, -1); },
         {{VK_DOWN}},
         2,
         2,
         1,
         1},
    };
    for (const TViewKeyCase& C : Cases) {
        TStringGrid* G = NewGrid();
        G->SetColCount(10);
        G->SetRowCount(20);
        if (C.Setup) C.Setup(G);
        ShowAndFocus(G);
        Keys(C.Keys);
        EXPECT_EQ(G->Col(), C.Col) << C.Name;
        EXPECT_EQ(G->Row(), C.Row) << C.Name;
        EXPECT_EQ(G->LeftCol(), C.LeftCol) << C.Name;
        EXPECT_EQ(G->TopRow(), C.TopRow) << C.Name;
        Form->Free();
    }
}

TEST_F(GridTest, TabLeavesTheGridForTheNextControlUnlessTheGridTakesTabs) {
    TStringGrid* G = NewGrid();
    auto* Next = Make<TTestEdit>(Form, Form, "Next", Bounds(0, 200, 80, 20));
    ShowAndFocus(G);
    Keys({{VK_TAB}});
    EXPECT_TRUE(Next->Focused());
    EXPECT_EQ(G->Col(), 1);
    G->SetOptions(G->Options() + TGridOptions{goTabs});
    G->SetFocus();
    Keys({{VK_TAB}});
    EXPECT_TRUE(G->Focused());
    EXPECT_EQ(G->Col(), 2);
    G->SetOptions(G->Options() + TGridOptions{goRowSelect});
    Keys({{VK_TAB}});
    EXPECT_TRUE(Next->Focused()) << "a grid that selects whole rows takes no tabs";
}

// --- selection ---

TEST_F(GridTest, ShiftKeysAndDraggingSelectARangeOnlyWithRangeSelect) {
    TStringGrid* G = NewGrid();
    ShowAndFocus(G);
    Keys({{VK_RIGHT, {ssShift}}, {VK_DOWN, {ssShift}}});
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 2, 2}));
    EXPECT_EQ(G->Col(), 2);
    Keys({{VK_RIGHT}});
    EXPECT_EQ(G->Selection(), (TGridRect{3, 2, 3, 2})) << "a plain move drops the range";
    Drag(70, 30, 200, 80);  // from (1, 1) to (3, 3)
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 3}));

    EXPECT_EQ(G->Col(), 1) << "the press made (1, 1) current; the drag moved the other corner";

    G->SetOptions(G->Options() - TGridOptions{goRangeSelect});
    Keys({{VK_RIGHT, {ssShift}}});
    EXPECT_EQ(G->Selection(), (TGridRect{2, 1, 2, 1})) << "one cell only";
}

TEST_F(GridTest, RowSelectSelectsWholeRows) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goRowSelect});
    ShowAndFocus(G);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 4, 1}));
    Keys({{VK_DOWN}});
    EXPECT_EQ(G->Selection(), (TGridRect{1, 2, 4, 2}));
    Keys({{VK_RIGHT}});
    EXPECT_EQ(G->Row(), 3) << "left and right move between rows";
}

// Options given again as they are change nothing the user sees: the rows
// picked upwards keep their current row, and a view scrolled away from the
// current row stays where the user scrolled it.
TEST_F(GridTest, OptionsSetAsTheyAreLeaveTheCurrentRowAndTheView) {
    TStringGrid* G = NewGrid();
    G->SetRowCount(20);
    G->SetOptions(G->Options() + TGridOptions{goRowSelect});
    ShowAndFocus(G);
    Keys({{VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_UP, {ssShift}}, {VK_UP, {ssShift}}});
    ASSERT_EQ(G->Row(), 2);
    ASSERT_EQ(G->Selection(), (TGridRect{1, 2, 4, 4}));
    G->SetOptions(G->Options());
    EXPECT_EQ(G->Row(), 2);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 2, 4, 4}));

    G->SetRow(1);
    Keys({{VK_DOWN, {ssCtrl}}, {VK_DOWN, {ssCtrl}}, {VK_DOWN, {ssCtrl}}});
    ASSERT_EQ(G->TopRow(), 4);
    ASSERT_EQ(G->Row(), 1);
    G->SetOptions(G->Options());
    EXPECT_EQ(G->TopRow(), 4) << "the view stays scrolled past the current row";
    EXPECT_EQ(G->Row(), 1);
}

TEST_F(GridTest, AGridMadeSmallerKeepsTheCurrentCellAndTheSelectionInIt) {
    TStringGrid* G = NewGrid();
    ShowAndFocus(G);
    Keys({{VK_END, {ssCtrl}}});
    ASSERT_EQ(G->Selection(), (TGridRect{4, 4, 4, 4}));
    G->SetColCount(3);
    G->SetRowCount(3);
    EXPECT_EQ(G->Col(), 2);
    EXPECT_EQ(G->Row(), 2);
    EXPECT_EQ(G->Selection(), (TGridRect{2, 2, 2, 2}));
}

TEST_F(GridTest, SelectCellCanRefuseTheMove) {
    auto* G = NewGrid<TDrawGrid>();
    G->OnSelectCell = [](TObject*, int ACol, int, bool& CanSelect) { CanSelect = ACol != 2; };
    ShowAndFocus(G);
    Keys({{VK_RIGHT}});
    EXPECT_EQ(G->Col(), 1);
    Press(240, 30);  // column 3
    Release(240, 30);
    EXPECT_EQ(G->Col(), 3);
}

// --- scrolling ---

TEST_F(GridTest, ScrollBarsMoveTheViewAndThumbTrackingOnlyWhenAsked) {
    TStringGrid* G = NewGrid();
    G->SetRowCount(20);
    G->SetScrollBars(ssVertical);
    ShowAndFocus(G);
    TScrollInfo Info;
    Info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(G->Handle(), SB_VERT, Info));
    int Last = G->RowCount() - G->VisibleRowCount();
    EXPECT_EQ(Info.nMax, Last - 1) << "positions count scrolling rows from 0";
    struct {
        WORD Code;
        int Pos;
        bool Tracking;
        int TopRow;
    } const Steps[] = {
        {SB_LINEDOWN, 0, false, 2},
        {SB_LINEUP, 0, false, 1},
        {SB_PAGEDOWN, 0, false, 1 + G->VisibleRowCount() - 1},
        {SB_THUMBTRACK, 5, false, 1 + G->VisibleRowCount() - 1},
        {SB_THUMBTRACK, 5, true, 6},
        {SB_THUMBPOSITION, 3, false, 4},
        {SB_BOTTOM, 0, false, Last},
        {SB_TOP, 0, false, 1},
    };
    for (const auto& S : Steps) {
        TGridOptions O = G->Options();
        G->SetOptions(S.Tracking ? O + TGridOptions{goThumbTracking} : O - TGridOptions{goThumbTracking});
        SendMessage(G->Handle(), WM_VSCROLL, MakeWParam(S.Code, S.Pos), 0);
        EXPECT_EQ(G->TopRow(), S.TopRow) << "code " << S.Code;
    }
    EXPECT_EQ(GetScrollPos(G->Handle(), SB_VERT), 0);
    EXPECT_EQ(G->Row(), 1) << "the bar moves the view, not the current cell";
}

// Each bar counts the scrolling cells of its own way: whatever the fixed
// rows and columns (a data grid without its indicator column, two title
// rows), the view at the last row and column puts both thumbs at the end of
// their tracks, and no further position is offered.
TEST_F(GridTest, EachBarEndsAtTheLastCellWhateverTheFixedCells) {
    const struct { int FixedCols, FixedRows; } Cases[] = {{0, 1}, {1, 2}, {2, 0}, {1, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.FixedCols) + " fixed columns, " + std::to_string(C.FixedRows) +
                     " fixed rows");
        TStringGrid* G = NewGrid();
        G->SetColCount(12);
        G->SetRowCount(20);
        G->SetFixedCols(C.FixedCols);
        G->SetFixedRows(C.FixedRows);
        G->SetScrollBars(ssBoth);
        ShowAndFocus(G);
        SendMessage(G->Handle(), WM_VSCROLL, MakeWParam(SB_BOTTOM, 0), 0);
        SendMessage(G->Handle(), WM_HSCROLL, MakeWParam(SB_RIGHT, 0), 0);
        ASSERT_EQ(G->TopRow() + G->VisibleRowCount(), G->RowCount());
        ASSERT_EQ(G->LeftCol() + G->VisibleColCount(), G->ColCount());
        TScrollInfo V, H;
        V.fMask = H.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(G->Handle(), SB_VERT, V));
        ASSERT_TRUE(GetScrollInfo(G->Handle(), SB_HORZ, H));
        EXPECT_EQ(V.nMax, G->TopRow() - C.FixedRows);
        EXPECT_EQ(V.nPos, V.nMax);
        EXPECT_EQ(H.nMax, G->LeftCol() - C.FixedCols);
        EXPECT_EQ(H.nPos, H.nMax);
        Form->Free();
    }
}

// Keys that scroll the view move the bars' thumbs with it: each bar's
// position counts the scrolling columns or rows left of or above the view.
TEST_F(GridTest, TheScrollBarsFollowTheViewTheKeysMove) {
    TStringGrid* G = NewGrid();
    G->SetColCount(10);
    G->SetRowCount(20);
    G->SetScrollBars(ssBoth);
    ShowAndFocus(G);
    Keys({{VK_NEXT}, {VK_NEXT}, {VK_RIGHT, {ssCtrl}}});
    ASSERT_GT(G->TopRow(), 1);
    ASSERT_GT(G->LeftCol(), 1);
    EXPECT_EQ(GetScrollPos(G->Handle(), SB_VERT), G->TopRow() - 1);
    EXPECT_EQ(GetScrollPos(G->Handle(), SB_HORZ), G->LeftCol() - 1);
    Keys({{VK_HOME, {ssCtrl}}});
    EXPECT_EQ(GetScrollPos(G->Handle(), SB_VERT), 0);
    EXPECT_EQ(GetScrollPos(G->Handle(), SB_HORZ), 0);
}

// Moving right along the last row shown whole scrolls the columns alone: the
// rows stay where they are, even when a short row above the view would fit
// in the space below it.
TEST_F(GridTest, MovingAlongTheLastWholeRowLeavesTheRowsWhereTheyAre) {
    TStringGrid* G = NewGrid(300, 140);
    G->SetColCount(10);
    G->SetRowCount(20);
    G->SetRowHeights(1, 5);
    ShowAndFocus(G);
    G->SetTopRow(2);
    G->SetRow(5);
    ASSERT_EQ(G->TopRow(), 2);
    ASSERT_EQ(G->Row(), 5);
    ASSERT_EQ(G->VisibleRowCount(), 4) << "rows 2 to 5 show whole";
    Keys({{VK_RIGHT}, {VK_RIGHT}, {VK_RIGHT}, {VK_RIGHT}, {VK_RIGHT}});
    ASSERT_GT(G->LeftCol(), 1);
    EXPECT_EQ(G->TopRow(), 2);
}

// A grid keeps one column and one row at least; its fixed ones give way.
TEST_F(GridTest, AGridKeepsOneColumnAndOneRowAtLeast) {
    TStringGrid* G = NewGrid();
    G->SetColCount(0);
    G->SetRowCount(-3);
    EXPECT_EQ(G->ColCount(), 1);
    EXPECT_EQ(G->RowCount(), 1);
    EXPECT_EQ(G->FixedCols(), 0);
    EXPECT_EQ(G->FixedRows(), 0);
    ShowAndFocus(G);
    EXPECT_EQ(G->CellRect(0, 0), TRect(0, 0, 64, 24));
}

TEST_F(GridTest, TheWheelMovesTheCurrentRow) {
    TStringGrid* G = NewGrid();
    ShowAndFocus(G);
    InputMouseWheel(-WHEEL_DELTA, ScreenOf(100, 40));
    Ui.RunUntilIdle();
    EXPECT_EQ(G->Row(), 2);
    InputMouseWheel(WHEEL_DELTA, ScreenOf(100, 40));
    InputMouseWheel(WHEEL_DELTA, ScreenOf(100, 40));
    Ui.RunUntilIdle();
    EXPECT_EQ(G->Row(), 1);
    G->SetRow(4);
    InputMouseWheel(-WHEEL_DELTA, ScreenOf(100, 40));
    Ui.RunUntilIdle();
    EXPECT_EQ(G->Row(), 4) << "the last row stays";
}

TEST_F(GridTest, ADragSelectionHeldPastTheBottomGrowsAndScrollsOnTheTimer) {
    TStringGrid* G = NewGrid();
    G->SetRowCount(20);
    ShowAndFocus(G);
    Press(100, 30);
    // Well below the grid, the button still down: the move itself reaches no row.
    MoveMouse(100, 200);
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 1}));
    for (int Tick = 0; Tick < 6; ++Tick) {
        Clock.Advance(60);
        Ui.RunUntilIdle();
    }
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 7})) << "one row more every tick";
    EXPECT_EQ(G->TopRow(), 4) << "row 7 shows as the last whole row";
    Release(100, 200);
    Clock.Advance(600);
    Ui.RunUntilIdle();
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 7})) << "the timer stops with the release";
}

// Held past the grid's right and bottom edges, the timer grows a selection
// up to the last column and row, and scrolls a title being moved until the
// last column shows, no further.
TEST_F(GridTest, HeldPastTheEdgesTheTimerStopsAtTheLastColumnAndRow) {
    TStringGrid* G = NewGrid();
    G->SetRowCount(6);
    ShowAndFocus(G);
    Press(100, 30);
    MoveMouse(350, 200);
    for (int Tick = 0; Tick < 8; ++Tick) {
        Clock.Advance(60);
        Ui.RunUntilIdle();
    }
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 4, 5}));
    Release(350, 200);
    Form->Free();

    G = NewGrid();
    G->SetColCount(8);
    G->SetOptions(G->Options() + TGridOptions{goColMoving});
    std::vector<std::string> Moves;
    G->OnColumnMoved = [&](TObject*, int From, int To) {
        Moves.push_back(std::to_string(From) + ">" + std::to_string(To));
    };
    ShowAndFocus(G);
    Press(100, 10);  // the title of column 1
    MoveMouse(350, 10);
    for (int Tick = 0; Tick < 8; ++Tick) {
        Clock.Advance(60);
        Ui.RunUntilIdle();
    }
    EXPECT_EQ(G->LeftCol(), 5) << "columns 5 to 7 show";
    Release(350, 10);
    EXPECT_EQ(Moves, (std::vector<std::string>{"1>7"}));
}

// A drag that leaves the grid past its right edge takes in the column past
// the edge at once, where a column is cut by the edge and where the last
// column shown ends exactly on it.
TEST_F(GridTest, ADragPastTheRightEdgeTakesInTheNextColumn) {
    struct {
        const char* Name;
        int Width;
    } const Cases[] = {{"a column cut by the edge", 300}, {"a column ending on the edge", 260}};
    for (const auto& C : Cases) {
        TStringGrid* G = NewGrid(C.Width);
        G->SetColCount(8);
        ShowAndFocus(G);
        Press(100, 30);
        MoveMouse(C.Width + 5, 30);
        EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 4, 1})) << C.Name;
        Release(C.Width + 5, 30);
        Form->Free();
    }
}

// The first scrolling column and row can be set as far as the last column
// and row, and no further.
TEST_F(GridTest, TheViewScrollsAsFarAsTheLastColumnAndRow) {
    TStringGrid* G = NewGrid();
    G->SetColCount(8);
    G->SetRowCount(9);
    Form->Show();
    G->SetLeftCol(7);
    G->SetTopRow(8);
    EXPECT_EQ(G->LeftCol(), 7);
    EXPECT_EQ(G->TopRow(), 8);
    G->SetLeftCol(20);
    G->SetTopRow(20);
    EXPECT_EQ(G->LeftCol(), 7);
    EXPECT_EQ(G->TopRow(), 8);
    G->SetLeftCol(0);
    G->SetTopRow(0);
    EXPECT_EQ(G->LeftCol(), 1) << "never onto the fixed column";
    EXPECT_EQ(G->TopRow(), 1);
}

// --- sizing and moving by mouse ---

TEST_F(GridTest, DraggingAColumnEdgeInTheFixedRowSizesTheColumn) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goColSizing});
    ShowAndFocus(G);
    // The edge after column 1 is its line at x = 129.
    Drag(130, 10, 150, 10);
    EXPECT_EQ(G->ColWidths(1), 84);
    EXPECT_EQ(G->GridState(), gsNormal);
    // Column 2 now spans 150..213, its edge (line) at 214.
    Drag(196, 10, 130, 10);
    EXPECT_EQ(G->ColWidths(2), 64) << "a press beside the edge does not size";
    Drag(214, 10, 160, 10);
    EXPECT_EQ(G->ColWidths(2), 10);
    Drag(160, 10, 151, 10);
    EXPECT_EQ(G->ColWidths(2), 10) << "a size of 1 or less is refused";
}

// A press sizes a column within a band of 7 pixels around its edge (its
// line at x = 129): from 3 pixels before the line to 4 after it.
TEST_F(GridTest, ThePressThatSizesAColumnLiesInABandAroundItsEdge) {
    struct {
        int X;
        bool Sizes;
    } const Cases[] = {{125, false}, {126, true}, {129, true}, {133, true}, {134, false}};
    for (const auto& C : Cases) {
        TStringGrid* G = NewGrid();
        G->SetOptions(G->Options() + TGridOptions{goColSizing});
        ShowAndFocus(G);
        Drag(C.X, 10, C.X + 10, 10);
        EXPECT_EQ(G->ColWidths(1), C.Sizes ? 74 : 64) << "a press at x = " << C.X;
        Form->Free();
    }
}

// A press on an edge takes the edge, not the mouse, as where the line
// stands: let go where it was pressed, the column keeps its width.
TEST_F(GridTest, APressOnAColumnEdgeLetGoInPlaceKeepsItsWidth) {
    for (int X : {126, 129, 133}) {
        TStringGrid* G = NewGrid();
        G->SetOptions(G->Options() + TGridOptions{goColSizing});
        ShowAndFocus(G);
        Press(X, 10);
        EXPECT_EQ(G->GridState(), gsColSizing) << "a press at x = " << X;
        Release(X, 10);
        EXPECT_EQ(G->ColWidths(1), 64) << "a press at x = " << X;
        Form->Free();
    }
}

TEST_F(GridTest, DraggingARowEdgeInTheFixedColumnSizesTheRow) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goRowSizing});
    ShowAndFocus(G);
    Drag(10, 49, 10, 60);
    EXPECT_EQ(G->RowHeights(1), 35);
    Drag(100, 10, 100, 30);
    EXPECT_EQ(G->RowHeights(0), 24) << "rows size only in the fixed column";
}

TEST_F(GridTest, TheSizingLineIsDrawnWhileDraggingAndGoneAfter) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goColSizing});
    ShowAndFocus(G);
    std::vector<uint32_t> Before = PixelColumn(100);
    Press(130, 10);
    MoveMouse(101, 10);  // the line stands at x = 100
    std::vector<uint32_t> During = PixelColumn(100);
    int Changed = 0;
    for (size_t I = 0; I < Before.size(); ++I) Changed += Before[I] != During[I];
    EXPECT_GT(Changed, 30) << "a dotted line down the grid";
    EXPECT_LT(Changed, 125) << "dotted, not solid";
    Release(101, 10);
    EXPECT_EQ(G->ColWidths(1), 35);
    EXPECT_EQ(Pixel(100, 37), PixelOfColor(clSilver)) << "cell (1, 1) ends at 99, its line at 100";
    EXPECT_EQ(Pixel(101, 37), PixelOfColor(clWindow)) << "and no trace of the sizing line after it";
}

// A sizing drag cancelled (another window takes the mouse) takes its line
// away and leaves the column as it was.
TEST_F(GridTest, ACancelledSizingDragLeavesNoLineAndNoNewWidth) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goColSizing});
    ShowAndFocus(G);
    const std::vector<uint32_t> Before = PixelColumn(100);
    Press(130, 10);
    MoveMouse(101, 10);
    ASSERT_NE(PixelColumn(100), Before) << "the line shows while dragging";
    SendMessage(G->Handle(), WM_CANCELMODE, 0, 0);
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelColumn(100), Before);
    Release(101, 10);
    EXPECT_EQ(G->ColWidths(1), 64);
}

TEST_F(GridTest, DraggingATitleMovesTheColumnWithItsCells) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goColMoving});
    std::vector<std::string> Moves;
    G->OnColumnMoved = [&](TObject*, int From, int To) {
        Moves.push_back(std::to_string(From) + ">" + std::to_string(To));
    };
    for (int C = 0; C < 5; ++C) G->SetCells(C, 1, std::string(1, static_cast<char>('a' + C)));
    G->SetColWidths(1, 50);
    ShowAndFocus(G);
    Drag(80, 10, 230, 10);  // the title of column 1 onto column 3
    EXPECT_EQ(Moves, (std::vector<std::string>{"1>3"}));
    EXPECT_EQ(G->Rows(1)->Text(), "a\r\nc\r\nd\r\nb\r\ne\r\n");
    EXPECT_EQ(G->ColWidths(3), 50) << "the width moves with the column";
    EXPECT_EQ(G->ColWidths(1), 64);
}

// A title dragged onto the column the right edge cuts lands there, and the
// band that marks where it would land stands at the pressed column's left
// edge until the mouse leaves it.
TEST_F(GridTest, ATitleLandsOnTheColumnTheEdgeCutsAndItsMarkStartsAtItsOwnLeftEdge) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goColMoving});
    std::vector<std::string> Moves;
    G->OnColumnMoved = [&](TObject*, int From, int To) {
        Moves.push_back(std::to_string(From) + ">" + std::to_string(To));
    };
    ShowAndFocus(G);
    const uint32_t left = Pixel(65, 50), right = Pixel(129, 50);
    Press(100, 10);  // the title of column 1, whose cells span 65..128
    EXPECT_NE(Pixel(65, 50), left) << "the band at the left edge";
    EXPECT_EQ(Pixel(129, 50), right) << "none at the right edge";
    MoveMouse(290, 10);  // column 4, cut by the edge at 300
    Release(290, 10);
    EXPECT_EQ(Moves, (std::vector<std::string>{"1>4"}));
    EXPECT_EQ(Pixel(65, 50), left) << "the band gone";
}

// A fixed cell dragged down marks where its row would land with a band
// across the grid: at the pressed row's top edge while the mouse stays on
// it, at the bottom edge of the row under the mouse once it is further
// down, and nowhere once the row has landed.
TEST_F(GridTest, ARowDraggedDownIsMarkedAtTheEdgeItWouldTake) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goRowMoving});
    std::vector<std::string> Moves;
    G->OnRowMoved = RecordMoves(Moves);
    ShowAndFocus(G);
    // Row 1 spans 25..48, row 3 spans 75..98; a band covers the edge's line
    // and a pixel on either side of it. The pixels looked at are in column 3,
    // away from the current cell, which moves with its row.
    const std::vector<uint32_t> Before = PixelColumn(230);
    auto Banded = [&] {
        std::vector<int> Rows;
        const std::vector<uint32_t> Now = PixelColumn(230);
        for (size_t Y = 0; Y < Now.size(); ++Y)
            if (Now[Y] != Before[Y]) Rows.push_back(static_cast<int>(Y));
        return Rows;
    };
    Press(10, 30);  // the fixed cell of row 1
    EXPECT_EQ(Banded(), (std::vector<int>{24, 25, 26})) << "at row 1's top edge";
    MoveMouse(10, 80);  // row 3
    EXPECT_EQ(Banded(), (std::vector<int>{98, 99, 100})) << "at row 3's bottom edge";
    Release(10, 80);
    EXPECT_EQ(Moves, (std::vector<std::string>{"1>3"}));
    EXPECT_EQ(Banded(), std::vector<int>{}) << "the band gone";
}

// A grid line belongs to the cell before it: the pixel right after the line
// is the next cell's first, the one right before it the cell's last. A press
// there selects that cell, a drag ends its selection there, and a title or a
// fixed cell pressed there moves that column or row onto the one under the
// release.
struct TLineSideCase {
    const char* Name;
    TGridOptions Extra;
    TPoint Press, Release;
    TGridRect Selection;
    std::vector<std::string> Moves;
};

TEST_F(GridTest, APressBesideAGridLineTakesTheCellOnItsSide) {
    // Column 2 spans 130..193 with its line at 194, column 3 starts at 195;
    // row 2 spans 50..73 with its line at 74, row 3 starts at 75.
    const TGridRect Still{1, 1, 1, 1};
    const std::vector<TLineSideCase> Cases = {
        {"click, column 2's first pixel", {}, {130, 30}, {130, 30}, {2, 1, 2, 1}, {}},
        {"click, column 2's last pixel", {}, {193, 30}, {193, 30}, {2, 1, 2, 1}, {}},
        {"click, the line after column 2", {}, {194, 30}, {194, 30}, {2, 1, 2, 1}, {}},
        {"click, row 2's first pixel", {}, {70, 50}, {70, 50}, {1, 2, 1, 2}, {}},
        {"click, row 2's last pixel", {}, {70, 73}, {70, 73}, {1, 2, 1, 2}, {}},
        {"drag to the first pixels of column 3, row 3", {}, {70, 30}, {195, 75}, {1, 1, 3, 3}, {}},
        {"drag to the last pixels of column 2, row 2", {}, {70, 30}, {193, 73}, {1, 1, 2, 2}, {}},
        {"title, first pixels of columns 2 and 3", {goColMoving}, {130, 10}, {195, 10}, Still, {"col 2>3"}},
        {"title, last pixels of columns 2 and 3", {goColMoving}, {193, 10}, {258, 10}, Still, {"col 2>3"}},
        {"fixed cell, first pixels of rows 2 and 3", {goRowMoving}, {10, 50}, {10, 75}, Still, {"row 2>3"}},
        {"fixed cell, last pixels of rows 2 and 3", {goRowMoving}, {10, 73}, {10, 98}, Still, {"row 2>3"}},
        // Edges size only in the fixed cells: data cells beside them select.
        {"sizing columns, the first pixel of row 1 and column 2, beside column 1's edge",
         {goColSizing},
         {130, 25},
         {130, 25},
         {2, 1, 2, 1},
         {}},
        {"sizing rows, the first pixel of column 1 and row 2, beside row 1's edge",
         {goRowSizing},
         {65, 50},
         {65, 50},
         {1, 2, 1, 2},
         {}},
    };
    for (const TLineSideCase& C : Cases) {
        TStringGrid* G = NewGrid();
        G->SetOptions(G->Options() + C.Extra);
        std::vector<std::string> Moves;
        auto Record = [&Moves](const char* What) {
            return [&Moves, What](TObject*, int From, int To) {
                Moves.push_back(std::string(What) + " " + std::to_string(From) + ">" + std::to_string(To));
            };
        };
        G->OnColumnMoved = Record("col");
        G->OnRowMoved = Record("row");
        ShowAndFocus(G);
        Drag(C.Press.x, C.Press.y, C.Release.x, C.Release.y);
        EXPECT_EQ(G->Selection(), C.Selection) << C.Name;
        EXPECT_EQ(Moves, C.Moves) << C.Name;
        Form->Free();
    }
}

// A string grid whose columns and rows the test moves itself.
class TMovingGrid : public TStringGrid {
    ZELMOR_CLASS(TMovingGrid, TStringGrid)
public:
    using TCustomGrid::FocusCell;
    using TCustomGrid::MoveColumn;
    using TCustomGrid::MoveRow;
    using TStringGrid::TStringGrid;
};
ZELMOR_IMPLEMENT_COMPONENT(TMovingGrid, TStringGrid)

// The current cell and the anchor follow the column (or row) they stand
// in when another is moved across them.
TEST_F(GridTest, TheCurrentCellStaysInItsColumnAndRowWhenOthersMove) {
    auto* G = NewGrid<TMovingGrid>();
    for (int C = 0; C < 5; ++C)
        for (int R = 0; R < 5; ++R)
            G->SetCells(C, R, std::string(1, static_cast<char>('a' + C)) + std::to_string(R));
    struct {
        bool Columns;
        int From, To, Current, Expected;
    } Cases[] = {
        {true, 1, 3, 2, 1},  {true, 1, 3, 3, 2},  {true, 1, 3, 4, 4},  {true, 1, 3, 1, 3},
        {true, 3, 1, 2, 3},  {true, 3, 1, 1, 2},  {true, 3, 1, 4, 4},  {true, 2, 4, 1, 1},
        {false, 1, 4, 3, 2}, {false, 4, 2, 3, 4}, {false, 4, 2, 1, 1},
    };
    for (const auto& C : Cases) {
        if (C.Columns) G->FocusCell(C.Current, 1, true);
        else G->FocusCell(1, C.Current, true);
        const AnsiString Text = G->Cells(G->Col(), G->Row());
        if (C.Columns) G->MoveColumn(C.From, C.To);
        else G->MoveRow(C.From, C.To);
        EXPECT_EQ(C.Columns ? G->Col() : G->Row(), C.Expected)
            << (C.Columns ? "column " : "row ") << C.From << ">" << C.To << " at " << C.Current;
        EXPECT_EQ(G->Cells(G->Col(), G->Row()), Text) << "the same cell";
        EXPECT_EQ(G->Selection().Left, G->Col()) << "the anchor with it";
        EXPECT_EQ(G->Selection().Top, G->Row());
        // Back as they were for the next case.
        if (C.Columns) G->MoveColumn(C.To, C.From);
        else G->MoveRow(C.To, C.From);
    }
}

// The editor open on a moved column goes with it: what was typed stays in
// the editor and is written to that column's cell, not the one now in its place.
TEST_F(GridTest, TheEditorFollowsItsColumnWhenTheColumnMoves) {
    auto* G = NewGrid<TMovingGrid>();
    G->SetOptions(G->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
    for (int C = 0; C < 5; ++C) G->SetCells(C, 1, std::string(1, static_cast<char>('a' + C)));
    G->FocusCell(2, 1, true);
    ShowAndFocus(G);
    TInplaceEdit* E = G->InplaceEditor();
    ASSERT_NE(E, nullptr);
    ASSERT_EQ(E->Text(), "c");
    E->SetText("nuevo");
    G->MoveColumn(2, 4);
    EXPECT_EQ(G->Col(), 4);
    EXPECT_EQ(E->Text(), "nuevo");
    EXPECT_EQ(G->Rows(1)->Text(), "a\r\nb\r\nd\r\ne\r\nc\r\n") << "no cell took the typed text yet";
    G->FocusCell(1, 1, true);
    EXPECT_EQ(G->Rows(1)->Text(), "a\r\nb\r\nd\r\ne\r\nnuevo\r\n");
}

// --- painting ---

TEST_F(GridTest, CellsArePaintedFixedAreasFirstThenDataRowByRow) {
    auto* G = NewGrid<TDrawGrid>();
    std::vector<std::string> Order;
    std::vector<std::string> Wrong;
    G->OnDrawCell = [&](TObject*, int C, int R, const TRect& Rect, TGridDrawState State) {
        Order.push_back(std::to_string(C) + "," + std::to_string(R));
        if (Rect != G->CellRect(C, R) && !(C == 4 && Rect.Right == 324)) Wrong.push_back(Order.back());
        if (State.Contains(gdFixed) != (C == 0 || R == 0)) Wrong.push_back("state " + Order.back());
    };
    Form->Show();
    Ui.RunUntilIdle();
    Order.clear();
    G->Invalidate();
    Ui.RunUntilIdle();
    std::vector<std::string> Expected = {"0,0"};
    for (int C = 1; C < 5; ++C) Expected.push_back(std::to_string(C) + ",0");
    for (int R = 1; R < 5; ++R) Expected.push_back("0," + std::to_string(R));
    for (int R = 1; R < 5; ++R)
        for (int C = 1; C < 5; ++C) Expected.push_back(std::to_string(C) + "," + std::to_string(R));
    EXPECT_EQ(Order, Expected);
    EXPECT_TRUE(Wrong.empty()) << Wrong.front();
}

TEST_F(GridTest, LinesAndRaisedFixedCellsLieWhereTheWidthsSay) {
    auto* G = NewGrid<TDrawGrid>();
    G->SetColCount(3);
    ShowAndFocus(G);
    G->SetRow(2);  // nothing focused-looking on cell (1, 1)
    Ui.RunUntilIdle();
    const uint32_t Black = 0, Silver = PixelOfColor(clSilver), Face = PixelOfColor(clBtnFace),
                   Light = PixelOfColor(clBtnHighlight), Shadow = PixelOfColor(clBtnShadow),
                   White = PixelOfColor(clWindow);
    struct {
        const char* What;
        int X, Y;
        uint32_t Color;
    } const Cases[] = {
        {"fixed line between fixed cells", 64, 12, Black},
        {"fixed line between title cells", 129, 12, Black},
        {"fixed line beside data rows", 64, 37, Black},
        {"fixed line under the title row", 100, 24, Black},
        {"data line between columns", 129, 37, Silver},
        {"data line between rows", 100, 49, Silver},
        {"inside a fixed cell", 30, 12, Face},
        {"raised edge: left of a fixed cell", 65, 12, Light},
        {"raised edge: top", 100, 0, Light},
        {"raised edge: right", 128, 12, Shadow},
        {"raised edge: bottom", 100, 23, Shadow},
        {"inside a data cell", 100, 37, White},
        {"right of the last column", 250, 37, White},
        {"below the last row", 100, 127, White},
    };
    for (const auto& C : Cases) EXPECT_EQ(Pixel(C.X, C.Y), C.Color) << C.What;
}

TEST_F(GridTest, AHiddenColumnIsNotPaintedAndItsNeighbourTakesItsPlace) {
    auto* G = NewGrid<TDrawGrid>();
    const TColor Colors[] = {clWhite, clRed, clLime, clBlue, clYellow};
    G->SetDefaultDrawing(false);
    G->OnDrawCell = [&](TObject*, int C, int, const TRect& R, TGridDrawState) {
        G->Canvas()->Brush()->SetColor(Colors[C]);
        G->Canvas()->FillRect(R);
    };
    G->SetColWidths(2, -1);
    ShowAndFocus(G);
    EXPECT_EQ(Pixel(100, 37), PixelOfColor(clRed));
    EXPECT_EQ(Pixel(140, 37), PixelOfColor(clBlue)) << "column 3 right after column 1";
    EXPECT_EQ(Pixel(129, 37), PixelOfColor(clSilver)) << "one line between them";
    EXPECT_EQ(Pixel(200, 37), PixelOfColor(clYellow));
}

TEST_F(GridTest, ASelectedRangeIsHighlightedButNotItsFocusedCell) {
    TStringGrid* G = NewGrid();
    ShowAndFocus(G);
    Keys({{VK_RIGHT, {ssShift}}, {VK_DOWN, {ssShift}}});
    EXPECT_EQ(Pixel(100, 37), PixelOfColor(clHighlight)) << "(1, 1) selected";
    EXPECT_EQ(Pixel(150, 55), PixelOfColor(clWindow)) << "(2, 2) is the focused cell";
    G->SetOptions(G->Options() + TGridOptions{goDrawFocusSelected});
    Ui.RunUntilIdle();
    EXPECT_EQ(Pixel(150, 55), PixelOfColor(clHighlight));
}

// --- the string grid ---

TEST_F(GridTest, StringGridKeepsCellsObjectsAndLinesOfColumnsAndRows) {
    TStringGrid* G = NewGrid();
    G->SetColCount(2);
    G->SetRowCount(100);
    G->SetCells(0, 0, "AsigDv");
    G->SetCells(1, 0, "Alum");
    EXPECT_EQ(G->Cells(1, 0), "Alum");
    EXPECT_EQ(G->Cells(1, 99), "");
    // Writing past the grid is harmless: the text waits for the grid to grow.
    G->SetCells(1, 101, "");
    G->SetCells(0, 100, "later");
    EXPECT_EQ(G->Cells(0, 100), "later");
    G->SetRowCount(101);
    EXPECT_EQ(G->Cells(0, 100), "later");
    EXPECT_THROW(G->SetCells(-1, 0, "x"), EInvalidGridOperation);

    TObject Tag;
    G->SetObjects(1, 5, &Tag);
    EXPECT_EQ(G->Objects(1, 5), &Tag);
    EXPECT_EQ(G->Rows(5)->Objects(1), &Tag);

    TStrings* Row0 = G->Rows(0);
    EXPECT_EQ(Row0->Count(), 2);
    EXPECT_EQ(Row0->Strings(0), "AsigDv");
    Row0->Put(0, "Asig");
    EXPECT_EQ(G->Cells(0, 0), "Asig");
    TStrings* Col1 = G->Cols(1);
    EXPECT_EQ(Col1->Count(), 101);
    Col1->Clear();
    EXPECT_EQ(G->Cells(1, 0), "");
    EXPECT_THROW(G->Cols(2), EInvalidGridOperation);
}

// A column width or row height is asked for only inside the grid: one past
// the last column or row is refused, whether or not any size was changed.
TEST_F(GridTest, ASizePastTheLastColumnOrRowIsRefused) {
    TStringGrid* G = NewGrid();
    G->SetColCount(3);
    G->SetRowCount(4);
    EXPECT_THROW(G->ColWidths(3), EInvalidGridOperation);
    EXPECT_THROW(G->RowHeights(4), EInvalidGridOperation);
    EXPECT_THROW(G->ColWidths(-1), EInvalidGridOperation);
    EXPECT_EQ(G->ColWidths(2), G->DefaultColWidth());
    EXPECT_EQ(G->RowHeights(3), G->DefaultRowHeight());
    G->SetColWidths(1, 30);
    G->SetRowHeights(1, 30);
    EXPECT_THROW(G->ColWidths(3), EInvalidGridOperation);
    EXPECT_THROW(G->RowHeights(4), EInvalidGridOperation);
    EXPECT_EQ(G->ColWidths(1), 30);
}

TEST_F(GridTest, LinesAddedToARowOrColumnFillItFromItsFirstCell) {
    TStringGrid* G = NewGrid();
    G->SetColCount(3);
    G->SetRowCount(2);
    TStrings* Row = G->Rows(1);
    Row->Clear();
    EXPECT_EQ(Row->Add("uno"), 0);
    EXPECT_EQ(Row->Add("dos"), 1);
    EXPECT_EQ(Row->Add("tres"), 2);
    EXPECT_EQ(Row->Add("cuatro"), 3) << "past the grid: nowhere to go";
    EXPECT_EQ(G->Rows(1)->Text(), "uno\r\ndos\r\ntres\r\n");
    TStrings* Col = G->Cols(2);
    Col->BeginUpdate();
    Col->Add("x");
    Col->EndUpdate();
    EXPECT_EQ(G->Cells(2, 0), "x");
    EXPECT_EQ(G->Cells(2, 1), "tres");
}

TEST_F(GridTest, AListPutInARowOrColumnBringsItsObjectsAndClearsTheCellsPastIt) {
    TStringGrid* G = NewGrid();
    G->SetColCount(3);
    G->SetRowCount(3);
    TObject Old, A, B;
    for (int C = 0; C < 3; ++C) {
        G->SetCells(C, 1, "old");
        G->SetObjects(C, 1, &Old);
    }
    TStringList L;
    L.AddObject("uno", &A);
    L.AddObject("dos", &B);
    G->SetRows(1, &L);
    EXPECT_EQ(G->Cells(0, 1), "uno");
    EXPECT_EQ(G->Objects(0, 1), &A);
    EXPECT_EQ(G->Cells(1, 1), "dos");
    EXPECT_EQ(G->Objects(1, 1), &B);
    EXPECT_EQ(G->Cells(2, 1), "");
    EXPECT_EQ(G->Objects(2, 1), nullptr);

    G->SetCols(2, &L);
    EXPECT_EQ(G->Cells(2, 0), "uno");
    EXPECT_EQ(G->Objects(2, 0), &A);
    EXPECT_EQ(G->Cells(2, 1), "dos");
    EXPECT_EQ(G->Objects(2, 1), &B);
    EXPECT_EQ(G->Cells(2, 2), "");
}

TEST_F(GridTest, StringGridComesFromAFormWithItsWidthsAndCells) {
    RegisterGridClasses();
    const char* Text =
        "object F: TForm\n  Left = 100\n  Top = 100\n  Width = 200\n  Height = 200\n  BorderStyle = bsNone\n"
        "  object SGTipos: TStringGrid\n    Width = 60\n    Height = 150\n    ColCount = 2\n"
        "    DefaultColWidth = 20\n    DefaultRowHeight = 14\n    FixedCols = 0\n    RowCount = 100\n"
        "    Font.Name = 'Courier New'\n    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, "
        "goHorzLine]\n"
        "    ScrollBars = ssVertical\n    ColWidths = (\n      28\n      23)\n  end\nend\n";
    TForm* F = TForm::CreateNew(Application);
    TReader Reader(Text, "test");
    Reader.ReadRootComponent(F);
    auto* G = dynamic_cast<TStringGrid*>(F->FindComponent("SGTipos"));
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->ColWidths(0), 28);
    EXPECT_EQ(G->ColWidths(1), 23);
    EXPECT_EQ(G->RowCount(), 100);
    EXPECT_EQ(G->FixedCols(), 0);
    EXPECT_EQ(G->Font()->Name(), "Courier New");
    EXPECT_FALSE(G->Options().Contains(goRangeSelect));
}

// A form file names the column widths only once one differs from the
// default, and then every column's; columns added later take the default.
TEST_F(GridTest, AFormFileHoldsColumnWidthsOnlyOnceOneIsSet) {
    TStringGrid* G = NewGrid();
    G->SetColCount(3);
    G->SetColWidths(1, 64);  // the default width: nothing to keep
    AnsiString Text = WriteComponentToText(Form);
    EXPECT_EQ(Text.find("ColWidths"), AnsiString::npos) << Text;
    G->SetColWidths(1, 50);
    Text = WriteComponentToText(Form);
    EXPECT_NE(Text.find("    ColWidths = (64 50 64)\n"), AnsiString::npos) << Text;
    G->SetColCount(5);
    EXPECT_EQ(G->ColWidths(1), 50);
    EXPECT_EQ(G->ColWidths(3), 64);
    EXPECT_EQ(G->ColWidths(4), 64);
}

// A form file names a default cell size only when it differs from the
// grid's own default, and reading the file back gives the sizes written.
TEST_F(GridTest, AFormFileKeepsTheDefaultCellSizes) {
    RegisterGridClasses();
    struct {
        int ColWidth, RowHeight;
    } Cases[] = {{64, 24}, {24, 64}, {20, 14}};
    for (const auto& C : Cases) {
        TStringGrid* G = NewGrid();
        G->SetDefaultColWidth(C.ColWidth);
        G->SetDefaultRowHeight(C.RowHeight);
        const AnsiString Text = WriteComponentToText(Form);
        Form->Free();
        EXPECT_EQ(Text.find("DefaultColWidth") == AnsiString::npos, C.ColWidth == 64) << Text;
        EXPECT_EQ(Text.find("DefaultRowHeight") == AnsiString::npos, C.RowHeight == 24) << Text;
        TForm* F = TForm::CreateNew(Application);
        ReadComponentFromText(F, Text);
        auto* Back = dynamic_cast<TStringGrid*>(F->FindComponent("Grid"));
        ASSERT_NE(Back, nullptr);
        EXPECT_EQ(Back->DefaultColWidth(), C.ColWidth) << Text;
        EXPECT_EQ(Back->DefaultRowHeight(), C.RowHeight) << Text;
        F->Free();
    }
}

// --- the editor ---

TEST_F(GridTest, EnterOpensTheEditorOnTheCellsTextAndEnterAgainWritesItBack) {
    TStringGrid* G = EditableGrid(1, 1, "Mat");
    Keys({{VK_RETURN}});
    ASSERT_TRUE(G->EditorMode());
    TInplaceEdit* E = G->InplaceEditor();
    ASSERT_NE(E, nullptr);
    EXPECT_TRUE(E->Visible());
    EXPECT_TRUE(E->Focused());
    EXPECT_EQ(E->Text(), "Mat");
    EXPECT_EQ(E->BoundsRect(), G->CellRect(1, 1));
    EXPECT_EQ(GetParentForm(G)->ActiveControl(), G) << "the form counts the grid as focused";
    Ui.Type("Fra");  // the whole text was selected
    Keys({{VK_RETURN}});
    EXPECT_FALSE(G->EditorMode());
    EXPECT_FALSE(E->Visible());
    EXPECT_TRUE(G->Focused());
    EXPECT_EQ(G->Cells(1, 1), "Fra");
}

TEST_F(GridTest, TypingOnTheGridOpensTheEditorAndMovingOnWritesTheText) {
    TStringGrid* G = NewGrid();
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    G->SetCells(1, 1, "old");
    std::vector<std::string> Set;
    G->OnSetEditText = [&](TObject*, int C, int R, const AnsiString& V) {
        Set.push_back(std::to_string(C) + "," + std::to_string(R) + "=" + V);
    };
    ShowAndFocus(G);
    Ui.Type("12");
    Ui.RunUntilIdle();
    ASSERT_TRUE(G->EditorMode());
    EXPECT_EQ(G->InplaceEditor()->Text(), "12");
    Keys({{VK_DOWN}});
    EXPECT_EQ(G->Row(), 2);
    EXPECT_FALSE(G->EditorMode());
    EXPECT_EQ(G->Cells(1, 1), "12");
    EXPECT_EQ(Set, (std::vector<std::string>{"1,1=12"}));
    // F2 opens the editor with the caret at the end of the text.
    G->SetCells(1, 2, "ab");
    Keys({{VK_F2}});
    Ui.Type("c");
    Keys({{VK_UP}});
    EXPECT_EQ(G->Cells(1, 2), "abc");
}

// A screen whose form file names the grid's editing handlers: the one that
// gives the editor its text offers the cell's in capitals, the one told of
// the text written back notes the cell and the text.
class TGridEditForm : public TForm {
    ZELMOR_CLASS(TGridEditForm, TForm)
public:
    using TForm::TForm;
    static void DescribeProperties(TPropertyTable& T) {
        T.Field("Grid", &TGridEditForm::Grid);
        T.Handler("GridGetEditText", &TGridEditForm::GridGetEditText);
        T.Handler("GridSetEditText", &TGridEditForm::GridSetEditText);
    }
    void GridGetEditText(TObject*, int, int, AnsiString& Value) { Value = AnsiUpperCase(Value); }
    void GridSetEditText(TObject*, int C, int R, const AnsiString& V) {
        Set.push_back(std::to_string(C) + "," + std::to_string(R) + "=" + std::string(V.c_str()));
    }
    TStringGrid* Grid = nullptr;
    std::vector<std::string> Set;
};
ZELMOR_IMPLEMENT_CLASS(TGridEditForm, TForm)

TEST_F(GridTest, AFormFilesEditingHandlersGiveTheEditorItsTextAndHearTheTextWrittenBack) {
    RegisterGridClasses();
    auto* F = TForm::CreateNew<TGridEditForm>(Application);
    Form = F;
    const char* Text =
        "object Hoja: TGridEditForm\n  Left = 100\n  Top = 100\n  Width = 400\n  Height = 300\n"
        "  object Grid: TStringGrid\n    Width = 300\n    Height = 130\n"
        "    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]\n"
        "    OnGetEditText = GridGetEditText\n    OnSetEditText = GridSetEditText\n  end\nend\n";
    ASSERT_NO_THROW(ReadComponentFromText(F, Text));
    ASSERT_NE(F->Grid, nullptr);
    TStringGrid* G = F->Grid;
    G->SetCells(1, 1, "mat");
    ShowAndFocus(G);
    Keys({{VK_F2}});
    ASSERT_TRUE(G->EditorMode());
    EXPECT_EQ(G->InplaceEditor()->Text(), "MAT");
    Ui.Type("x");
    Keys({{VK_DOWN}});
    EXPECT_EQ(G->Cells(1, 1), "MATx");
    EXPECT_EQ(F->Set, (std::vector<std::string>{"1,1=MATx"}));
}

// A screen whose form file names a handler for each event a TDrawGrid
// publishes; the handlers do nothing, the file says which is which.
class TGridEventsForm : public TForm {
    ZELMOR_CLASS(TGridEventsForm, TForm)
public:
    using TForm::TForm;
    static void DescribeProperties(TPropertyTable& T) {
        using C = TGridEventsForm;
        T.Field("Grid", &C::Grid);
        T.Handler("GridDrawCell", &C::GridDrawCell);
        T.Handler("GridSelectCell", &C::GridSelectCell);
        T.Handler("GridGetEditText", &C::GridGetEditText);
        T.Handler("GridGetEditMask", &C::GridGetEditMask);
        T.Handler("GridSetEditText", &C::GridSetEditText);
        T.Handler("GridColumnMoved", &C::GridColumnMoved);
        T.Handler("GridRowMoved", &C::GridRowMoved);
        T.Handler("GridTopLeftChanged", &C::GridTopLeftChanged);
    }
    void GridDrawCell(TObject*, int, int, const TRect&, TGridDrawState) {}
    void GridSelectCell(TObject*, int, int, bool&) {}
    void GridGetEditText(TObject*, int, int, AnsiString&) {}
    void GridGetEditMask(TObject*, int, int, AnsiString&) {}
    void GridSetEditText(TObject*, int, int, const AnsiString&) {}
    void GridColumnMoved(TObject*, int, int) {}
    void GridRowMoved(TObject*, int, int) {}
    void GridTopLeftChanged(TObject*) {}
    TDrawGrid* Grid = nullptr;
};
ZELMOR_IMPLEMENT_CLASS(TGridEventsForm, TForm)

// Each event read from a form file is written back with the handler it named:
// an event the grid does not publish stops the form, and two events sharing
// one field would write one handler for both.
TEST_F(GridTest, AFormFileKeepsTheHandlerOfEachOfTheGridsEvents) {
    RegisterGridClasses();
    const char* Events[] = {"OnColumnMoved", "OnDrawCell",   "OnGetEditMask", "OnGetEditText",
                            "OnRowMoved",    "OnSelectCell", "OnSetEditText", "OnTopLeftChanged"};
    std::string Handlers;
    for (std::string Event : Events) Handlers += "    " + Event + " = Grid" + Event.substr(2) + "\n";
    auto* F = TForm::CreateNew<TGridEventsForm>(Application);
    Form = F;
    const std::string Text = "object Hoja: TGridEventsForm\n  Left = 100\n  Top = 100\n  Width = 400\n"
                             "  Height = 300\n  object Grid: TDrawGrid\n" +
                             Handlers + "  end\nend\n";
    ASSERT_NO_THROW(ReadComponentFromText(F, Text));
    ASSERT_NE(F->Grid, nullptr);
    const AnsiString Back = WriteComponentToText(F);
    for (std::string Event : Events)
        EXPECT_NE(Back.find("    " + Event + " = Grid" + Event.substr(2) + "\n"), AnsiString::npos)
            << Event << "\n"
            << Back;
}

TEST_F(GridTest, TextTheProgramPutsInTheEditedCellShowsInTheEditor) {
    TStringGrid* G = EditableGrid(1, 1, "Mat");
    Keys({{VK_F2}});
    TInplaceEdit* E = G->InplaceEditor();
    ASSERT_NE(E, nullptr);
    ASSERT_EQ(E->Text(), "Mat");
    G->SetCells(1, 1, "Fis");
    G->SetCells(2, 1, "Qui");
    Ui.RunUntilIdle();
    EXPECT_EQ(E->Text(), "Fis");
    EXPECT_TRUE(G->EditorMode());
    Keys({{VK_END}});
    Ui.Type("ica");
    Keys({{VK_RETURN}});
    EXPECT_EQ(G->Cells(1, 1), "Fisica");
    EXPECT_EQ(G->Cells(2, 1), "Qui");
}

TEST_F(GridTest, ClickingTheCurrentCellOpensTheEditorThere) {
    TStringGrid* G = EditableGrid(2, 2, "x");
    Press(150, 60);
    Release(150, 60);
    EXPECT_EQ(G->Col(), 2);
    EXPECT_FALSE(G->EditorMode()) << "the first click only moves";
    Press(150, 60);
    Release(150, 60);
    ASSERT_TRUE(G->EditorMode());
    EXPECT_EQ(G->InplaceEditor()->Text(), "x");
}

// The editor is multi-line only to place its text in the cell: a cell holds
// one line, without the control bytes no key types.
TEST_F(GridTest, APasteIntoTheEditorGivesTheCellTheClipboardsFirstLineAndNoControlBytes) {
    TStringGrid* G = EditableGrid(1, 1, "Mat");
    const std::vector<TKey> Pastes[] = {{{'V', TShiftState{ssCtrl}}}, {{VK_INSERT, TShiftState{ssShift}}}};
    for (const auto& Paste : Pastes) {
        G->SetCells(1, 1, "Mat");
        ClipboardSetText("e\tm\x1A\x81\x7F\xE1s\r\nsegunda l\xEDnea");
        Keys({{VK_F2}});
        Keys(Paste);
        EXPECT_EQ(G->InplaceEditor()->Text(), "Matem\xE1s");
        Keys({{'Z', TShiftState{ssCtrl}}});
        EXPECT_EQ(G->InplaceEditor()->Text(), "Mat") << "the paste is undone as one change";
        Keys(Paste);
        Keys({{VK_RETURN}});
        EXPECT_EQ(G->Cells(1, 1), "Matem\xE1s");
    }
    ClipboardSetText("linea\nsiguiente");
    Keys({{VK_F2}});
    Keys({{'V', TShiftState{ssCtrl}}});
    EXPECT_EQ(G->InplaceEditor()->Text(), "Matem\xE1slinea") << "a bare line feed ends the line too";
    // Nor does a key break the line: Ctrl+Enter, or a line feed typed.
    Keys({{VK_RETURN, TShiftState{ssCtrl}}});
    InputKey(VK_OEM_102, true, '\n');
    InputKey(VK_OEM_102, false);
    Ui.RunUntilIdle();
    EXPECT_EQ(G->InplaceEditor()->Text(), "Matem\xE1slinea");
}

// A grid whose edit hooks answer from a table of its own.
class THookGrid : public TDrawGrid {
    ZELMOR_CLASS(THookGrid, TDrawGrid)
public:
    using TDrawGrid::TDrawGrid;
    bool Modifiable = true;
    int Limit = 0;
    AnsiString Mask;
    AnsiString Value = "abc";

protected:
    bool CanEditModify() override { return Modifiable; }
    int GetEditLimit() override { return Limit; }
    AnsiString GetEditMask(int, int) override { return Mask; }
    AnsiString GetEditText(int, int) override { return Value; }
    void SetEditText(int, int, const AnsiString& V) override { Value = V; }
};
ZELMOR_IMPLEMENT_COMPONENT(THookGrid, TDrawGrid)

TEST_F(GridTest, TheEditorTakesLimitAndMaskFromTheGridAndChangesNothingTheGridRefuses) {
    auto* G = NewGrid<THookGrid>();
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    G->Limit = 5;
    G->Mask = "999;0;_";
    ShowAndFocus(G);
    Keys({{VK_F2}});
    TInplaceEdit* E = G->InplaceEditor();
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->MaxLength(), 5);
    EXPECT_EQ(E->EditMask(), "999;0;_");
    Keys({{VK_RETURN}});

    G->Modifiable = false;
    G->Mask = "";
    G->Value = "abc";
    Keys({{VK_F2}});
    Ui.Type("z z");
    Keys({{VK_BACK}, {VK_DELETE}});
    E->Perform(WM_PASTE);
    E->Perform(WM_CUT);
    Ui.RunUntilIdle();
    EXPECT_EQ(E->Text(), "abc");
    Keys({{VK_RETURN}});
    EXPECT_EQ(G->Value, "abc");
}

// A grid that closes its editor in its own destructor, as a data-aware grid
// does when it lets go of its data.
class TClosingGrid : public TStringGrid {
    ZELMOR_CLASS(TClosingGrid, TStringGrid)
public:
    using TStringGrid::TStringGrid;
    ~TClosingGrid() override {
        HideEditor();
        if (EditorGone) *EditorGone = InplaceEditor() == nullptr;
    }
    bool* EditorGone = nullptr;
};
ZELMOR_IMPLEMENT_COMPONENT(TClosingGrid, TStringGrid)

// The children go before the grid's destructor runs; the editor among them
// takes itself out of the grid.
TEST_F(GridTest, AGridFreedWithItsEditorOpenNoLongerReachesTheEditor) {
    bool Gone = false;
    auto* G = NewGrid<TClosingGrid>();
    G->EditorGone = &Gone;
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    ShowAndFocus(G);
    Keys({{VK_F2}});
    ASSERT_TRUE(G->EditorMode());
    Form->Free();
    Form = nullptr;
    EXPECT_TRUE(Gone);
}

TEST_F(GridTest, WithTheEditorAlwaysShownArrowsLeaveItOnlyAtTheEdgeOfTheText) {
    TStringGrid* G = AlwaysShownEditorOn("abcd");
    TInplaceEdit* E = G->InplaceEditor();
    ASSERT_NE(E, nullptr);
    ASSERT_TRUE(E->Focused());
    E->SetSelStart(2);
    Keys({{VK_LEFT}});
    EXPECT_EQ(G->Col(), 2) << "the caret moves inside the text";
    E->SetSelStart(0);
    Keys({{VK_LEFT}});
    EXPECT_EQ(G->Col(), 1) << "at the start the key goes to the grid";
    EXPECT_TRUE(G->InplaceEditor()->Visible()) << "the editor follows";
    Keys({{VK_RIGHT}});
    EXPECT_EQ(G->Col(), 2) << "an empty text has the caret at both edges";
    E->SetSelStart(1);
    Keys({{VK_LEFT, {ssCtrl}}});
    EXPECT_EQ(G->Col(), 1) << "with Ctrl the key goes to the grid wherever the caret is";
    Keys({{VK_RIGHT}});
    ASSERT_EQ(G->Col(), 2);
    EXPECT_EQ(E->SelLength(), 4) << "the editor comes with the cell's text selected";
    Keys({{VK_RIGHT}});
    EXPECT_EQ(G->Col(), 3) << "a text selected whole has the caret at both edges";
    Keys({{VK_LEFT}, {VK_LEFT}});
    EXPECT_EQ(G->Col(), 1);
}

// An editor always shown moves with the current cell while another
// control has the focus, and leaves the focus where it is.
TEST_F(GridTest, TheAlwaysShownEditorMovesWithoutTakingTheFocus) {
    TStringGrid* G = AlwaysShownEditorOn("abcd");
    TEdit* Other = Make<TEdit>(Form, Form, "Other", Bounds(10, 200, 100, 0));
    Other->SetFocus();
    Ui.RunUntilIdle();
    ASSERT_TRUE(Other->Focused());
    G->SetCol(3);
    Ui.RunUntilIdle();
    ASSERT_NE(G->InplaceEditor(), nullptr);
    EXPECT_EQ(G->InplaceEditor()->Left(), G->CellRect(3, 1).Left) << "the editor moved";
    EXPECT_TRUE(Other->Focused());
}

TEST_F(GridTest, EnterInTheAlwaysShownEditorSelectsTheWholeTextOrPutsTheCaretAtItsEnd) {
    TStringGrid* G = AlwaysShownEditorOn("abcd");
    TInplaceEdit* E = G->InplaceEditor();
    ASSERT_NE(E, nullptr);
    ASSERT_TRUE(E->Focused());
    struct Case {
        int SelStart, SelLength;
        int WantStart, WantLength;
    } Cases[] = {
        {0, 0, 0, 4},  // the caret at the start: the text is selected
        {2, 0, 0, 4},
        {1, 2, 0, 4},
        {0, 4, 4, 0},  // selected whole: the caret goes to the end
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.SelStart * 10 + C.SelLength);
        E->SetSelStart(C.SelStart);
        E->SetSelLength(C.SelLength);
        Keys({{VK_RETURN}});
        EXPECT_EQ(E->SelStart(), C.WantStart);
        EXPECT_EQ(E->SelLength(), C.WantLength);
        EXPECT_EQ(E->Text(), "abcd");
        EXPECT_EQ(G->Col(), 2);
    }
}

}  // namespace
