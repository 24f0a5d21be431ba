/*
 * Drives a data-aware grid the way a user would and reads back what it painted. A test builds a
 * form with GridOverTable, links and opens the data itself, then shows it with ShowWithGrid, which
 * records the form in Shown for TearDown to free. Input helpers turn cell positions into points,
 * send the events and run the queue until idle, so a test can check the result straight after the
 * call.
 */
#include "GridFixture.h"

#include <filesystem>

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "forms/AlumGrid.h"
#include "forms/GridControls.h"
#include "platform/db/DB.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Graphics.h"
#include "platform/win/Display.h"
#include "tests/support/ui/KeyScript.h"

void GridFixture::SetUp() {
    DataAwareFixture::SetUp();
    RegisterDBClasses();
    RegisterClasses({&TAlumGridForm::StaticClassInfo(), &TGridControlsForm::StaticClassInfo()});
}

void GridFixture::TearDown() {
    // The form goes before the base fixture is torn down, while what SetUp prepared is still in
    // place.
    if (Shown) Shown->Free();
    DataAwareFixture::TearDown();
}

// The cast is unchecked: the current display must be a TUiDriver whenever a helper runs.
TUiDriver& GridFixture::Ui() { return static_cast<TUiDriver&>(CurrentDisplay()); }

void GridFixture::Keys(std::string_view Script) {
    PlayKeys(Ui(), Script);
    Ui().RunUntilIdle();
}

void GridFixture::CopySampleStudents() {
    const auto Samples = std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples" / "datos";
    // A file left from an earlier copy is replaced; a missing sample throws, which fails the test.
    for (const char* File : {"alum.dbf", "alum.mdx"})
        std::filesystem::copy_file(Samples / File, Data / File,
                                   std::filesystem::copy_options::overwrite_existing);
}

void GridFixture::GridOverTable(const char* FormName, const char* Table, int Width,
                                const AnsiString& Selected, const AnsiString& ControlType, TForm*& Fm,
                                TwwTable*& T, TwwDataSource*& S, TwwDBGrid*& G) {
    // T stays closed and G has no data source on return, so the caller can still change options
    // before any record is shown.
    Fm = NewPlainForm(FormName, Width, 200);
    T = NewComponent<TwwTable>(Fm);
    T->SetDatabaseName("Zelmor");
    T->SetTableName(Table);
    S = NewComponent<TwwDataSource>(Fm);
    S->SetDataSet(T);
    G = NewComponent<TwwDBGrid>(Fm);
    G->SetParent(Fm);
    G->SetBounds(0, 0, Width, 200);
    G->SetUseTFields(false);
    G->Selected()->SetText(Selected);
    G->ControlType()->SetText(ControlType);
    G->SetControlInfoInDataset(false);
}

void GridFixture::ShowWithGrid(TForm* Form, TwwCustomDBGrid* Grid) {
    Shown = Form;
    Form->Show();
    Grid->SetFocus();
    Idle();
}

uint32_t GridFixture::Px(TwwCustomDBGrid* Grid, int X, int Y) {
    TCustomForm* Form = GetParentForm(Grid);
    // Goes through the screen to get from grid to form coordinates, then adds the client area's
    // offset within the window. With the window's left at 100 and its client area starting at 104,
    // form x 10 is read at 14. The mask drops the top byte, so results compare with RgbOf.
    TPoint P = Form->ScreenToClient(Grid->ClientToScreen(TPoint(X, Y)));
    TPoint Origin = Form->ClientToScreen(TPoint(0, 0));
    TRect Window;
    GetWindowRect(Form->Handle(), Window);
    return PixelOf(Ui(), Form, P.x + Origin.x - Window.Left, P.y + Origin.y - Window.Top) & 0xFFFFFFu;
}

TRect GridFixture::CellOf(TwwCustomDBGrid* Grid, int Col, int Row) { return Grid->CellRect(Col, Row); }

int GridFixture::GridColOf(TwwCustomDBGrid* Grid, std::string_view Field) {
    // Starts past the indicator column, which shows no field; the first match wins.
    for (int C = Grid->IndicatorOffset(); C < Grid->ColCount(); ++C)
        if (Grid->GetColumnFieldName(C) == Field) return C;
    return -1;
}

TPoint GridFixture::CellCenter(TwwCustomDBGrid* Grid, int Col, int Row) {
    TRect R = Grid->CellRect(Col, Row);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

void GridFixture::ClickCell(TwwCustomDBGrid* Grid, int Col, int Row) {
    Ui().Click(Grid, CellCenter(Grid, Col, Row));
    Idle();
}

void GridFixture::DragOnScreen(TPoint From, TPoint To) {
    InputMouseMove(From);
    InputMouseButton(0, true, From);
    // The press is handled before the move is sent, so the grid sees a drag begun at From.
    Idle();
    InputMouseMove(To);
    InputMouseButton(0, false, To);
    Idle();
}

void GridFixture::DragTitleEdge(TwwCustomDBGrid* Grid, int Col, int Dx) {
    const TRect R = Grid->CellRect(Col, 0);
    // Row 0 is the title row.
    const TPoint From = Grid->ClientToScreen(TPoint(R.Right, R.Bottom - 4));
    DragOnScreen(From, TPoint(From.x + Dx, From.y));
}

void GridFixture::DragRowEdge(TwwCustomDBGrid* Grid, int Row, int Dy) {
    const TRect R = Grid->CellRect(0, Row);
    const TPoint From = Grid->ClientToScreen(TPoint(R.Left + 8, R.Bottom));
    DragOnScreen(From, TPoint(From.x, From.y + Dy));
}

int GridFixture::ZeroWidthOf(TwwCustomDBGrid* Grid) {
    // The bitmap only lends a canvas to measure on, leaving the grid's own untouched.
    TBitmap B;
    B.SetSize(1, 1);
    B.Canvas()->Font()->Assign(Grid->Font());
    return B.Canvas()->TextWidth("0");
}

void GridFixture::DoubleClickCell(TwwCustomDBGrid* Grid, int Col, int Row) {
    // DoubleClick takes a screen point, while Click takes the grid and a client point.
    Ui().DoubleClick(Grid->ClientToScreen(CellCenter(Grid, Col, Row)));
    Idle();
}

uint32_t RgbOf(TColor Color) {
    // ColorToRGB resolves system colours first; then red and blue swap places, so clRed, 0x0000FF,
    // becomes 0xFF0000.
    uint32_t C = ColorToRGB(Color);
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
