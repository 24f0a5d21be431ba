#pragma once
// The grid's tests: the data-aware machine, the off-screen display with a
// clock that moves only when told, the test's own forms, message boxes
// answered by script, and helpers that type, click into cells and read the
// grid's pixels at its client coordinates.
#include <gtest/gtest.h>

#include <string_view>

#include "LibraryTestSupport.h"
#include "dataaware/Wwdbgrid.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/Clock.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/support/TestResources.h"
#include "tests/support/ui/ScreenSession.h"
#include "tests/support/ui/UiDriver.h"

class TwwDataSource;
class TwwTable;

class GridFixture : public DataAwareFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static TUiDriver& Ui();
    // Feeds keys (KeyScript) and runs the queue.
    void Keys(std::string_view Script);
    void Idle() { Ui().RunUntilIdle(); }
    // The sample school's students table in the data folder.
    void CopySampleStudents();
    // A plain form of its own, Width by 200, with a grid over the data
    // folder's Table through a data source of its own: the grid shows the
    // fields of Selected with the controls of ControlType, by its own lists,
    // not the table's. The grid is not linked to the source yet.
    void GridOverTable(const char* FormName, const char* Table, int Width, const AnsiString& Selected,
                       const AnsiString& ControlType, TForm*& Fm, TwwTable*& T, TwwDataSource*& S,
                       TwwDBGrid*& G);
    // Shows a form, its grid focused.
    void ShowWithGrid(TForm* Form, TwwCustomDBGrid* Grid);
    // A pixel of the grid, at its client coordinates.
    uint32_t Px(TwwCustomDBGrid* Grid, int X, int Y);
    // The middle of a cell, in the grid's client coordinates.
    static TPoint CellCenter(TwwCustomDBGrid* Grid, int Col, int Row);
    void ClickCell(TwwCustomDBGrid* Grid, int Col, int Row);
    // Drags the right edge of a column's title by Dx pixels, as the user
    // sizes the column: from the edge's line, in the lower half of the title
    // (under a group's name).
    void DragTitleEdge(TwwCustomDBGrid* Grid, int Col, int Dx);
    // Drags the lower edge of a row by Dy pixels, as the user sizes it: from
    // the edge's line over the indicator's cell.
    void DragRowEdge(TwwCustomDBGrid* Grid, int Row, int Dy);
    // A press at From, a move to To and the release there (screen points).
    void DragOnScreen(TPoint From, TPoint To);
    // The width of "0" in the grid's font, the unit of its columns' widths.
    static int ZeroWidthOf(TwwCustomDBGrid* Grid);
    void DoubleClickCell(TwwCustomDBGrid* Grid, int Col, int Row);
    static TRect CellOf(TwwCustomDBGrid* Grid, int Col, int Row);
    // The grid column that shows a field; -1 for none.
    static int GridColOf(TwwCustomDBGrid* Grid, std::string_view Field);

    TResourceScope Forms{kTestResources};
    TManualClock Clock{45358.5, 1000};
    TClockScope UseClock{Clock};
    TScriptedDialogs Answers;
    TForm* Shown = nullptr;
};

// The RGB value of a colour, as the pixels hold it.
uint32_t RgbOf(TColor Color);
