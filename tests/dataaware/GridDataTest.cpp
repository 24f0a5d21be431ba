// The grid over a small table of its own: the events as records and cells
// change, which cells may be typed into, how a typed text reaches its field,
// the vertical scroll bar, and the column layout that Selected lines give.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwbitmap.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwgridmodel.h"
#include "dataaware/wwpaintoptions.h"
#include "platform/classes/Filer.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Types.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Menus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowManager.h"
#include "tests/support/ui/ScreenSession.h"

namespace {

// The grid with its protected hooks in reach of the tests.
class TProbeGrid : public TwwDBGrid {
    ZELMOR_CLASS(TProbeGrid, TwwDBGrid)
public:
    using TwwDBGrid::CanEditModify;
    using TwwDBGrid::SetEditText;
    using TwwDBGrid::Sizing;
    using TwwDBGrid::TwwDBGrid;
    using TwwDBGrid::WriteEditText;
};
ZELMOR_IMPLEMENT_COMPONENT(TProbeGrid, TwwDBGrid)

class GridData : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("notas", {{"NOMBRE", ftString, 20},
                              {"NOTA", ftFloat},
                              {"HORAS", ftInteger},
                              {"FECHA", ftDate},
                              {"CLAVE", ftString, 4}});
        AddRows("notas", {{{"NOMBRE", "Ana"}, {"NOTA", "7"}, {"HORAS", "3"}, {"CLAVE", "A1"}},
                          {{"NOMBRE", "Luis"}, {"NOTA", "5,5"}, {"HORAS", "4"}, {"CLAVE", "B2"}},
                          {{"NOMBRE", "Eva"}, {"NOTA", "9"}, {"HORAS", "2"}, {"CLAVE", "C3"}}});
        Fm = NewPlainForm("GridDataForm", 500, 200);
        Shown = Fm;
        T = NewComponent<TwwTable>(Fm);
        T->SetDatabaseName("Zelmor");
        T->SetTableName("notas");
        // Persistent fields, so that the table also has a calculated
        // date-time field (the tables on disk cannot hold times).
        AddField<TStringField>("NOMBRE")->SetSize(20);
        AddField<TFloatField>("NOTA");
        AddField<TIntegerField>("HORAS");
        AddField<TDateField>("FECHA");
        AddField<TStringField>("CLAVE")->SetSize(4);
        AddField<TDateTimeField>("MOMENTO")->SetCalculated(true);
        S = NewComponent<TwwDataSource>(Fm);
        S->SetDataSet(T);
        G = NewComponent<TProbeGrid>(Fm);
        G->SetParent(Fm);
        G->SetBounds(0, 0, 500, 200);
        G->SetUseTFields(false);
        G->Selected()->SetText("NOMBRE\t12\tNombre\tF\nNOTA\t6\tNota\tF\tDatos\nHORAS\t5\tHoras\tF\tDatos\n"
                               "FECHA\t10\tFecha\tF\nCLAVE\t4\tClave\tT\nMOMENTO\t16\tMomento\tF\n");
        G->SetDataSource(S);
    }
    template <class TKind>
    TKind* AddField(const char* Name) {
        auto* F = NewComponent<TKind>(Fm);
        F->SetFieldName(Name);
        F->SetDataSet(T);
        return F;
    }
    void Open() {
        T->Open();
        Fm->Show();
        G->SetFocus();
        Idle();
    }
    TField* Field(const char* Name) { return T->FieldByName(Name); }
    // Makes a record (1-based) and a column current.
    void GoTo(int RecNo, const char* FieldName) {
        T->First();
        T->MoveBy(RecNo - 1);
        G->SetSelectedIndex(IndexOf(FieldName));
        Idle();
    }
    int IndexOf(const char* FieldName) {
        for (int I = 0; I < G->Selected()->Count(); ++I)
            if (G->Selected()->Strings(I).rfind(AnsiString(FieldName) + "\t", 0) == 0) return I;
        return -1;
    }
    TScrollInfo ScrollBar() {
        TScrollInfo Info;
        Info.fMask = SIF_ALL;
        GetScrollInfo(G->Handle(), SB_VERT, Info);
        return Info;
    }
    // An 8 x 8 yellow tile as the grid's background picture.
    void UseYellowBackground(TwwBackgroundOptions Options) {
        YellowTile.SetSize(8, 8);
        YellowTile.Canvas()->Brush()->SetColor(clYellow);
        YellowTile.Canvas()->FillRect(TRect(0, 0, 8, 8));
        YellowPicture.SetGraphic(&YellowTile);
        G->PaintOptions()->SetBackgroundOptions(Options);
        G->PaintOptions()->SetBackgroundBitmap(&YellowPicture);
    }
    TBitmap YellowTile;
    TPicture YellowPicture;
    TForm* Fm = nullptr;
    TwwTable* T = nullptr;
    TwwDataSource* S = nullptr;
    TProbeGrid* G = nullptr;
};

// Row, cell, column and field events, in the order they come: one row
// change when the table opens, then as the keys move and a value is typed.
TEST_F(GridData, EventsComeOnceEachInTheirOrder) {
    std::vector<std::string> Log;
    G->OnRowChanged = [&](TObject*) { Log.push_back("row"); };
    G->OnCellChanged = [&](TObject*) { Log.push_back("cell"); };
    G->OnColEnter = [&](TObject*) { Log.push_back("enter " + G->SelectedField()->FieldName()); };
    G->OnColExit = [&](TObject*) { Log.push_back("exit " + G->SelectedField()->FieldName()); };
    G->OnFieldChanged = [&](TObject*, TField* F) { Log.push_back("field " + F->FieldName()); };
    auto Take = [&] {
        std::vector<std::string> Taken;
        Taken.swap(Log);
        return Taken;
    };
    // Opened before the window exists: the column entered is reported with
    // the first row, whose cell change stands for both.
    Open();
    EXPECT_EQ(Take(), (std::vector<std::string>{"row", "cell", "enter NOMBRE"}));
    Keys("{Down}");
    EXPECT_EQ(Take(), (std::vector<std::string>{"row", "cell"}));
    Keys("{Tab}");
    EXPECT_EQ(Take(), (std::vector<std::string>{"exit NOMBRE", "enter NOTA", "cell"}));
    Keys("8{Tab}");
    EXPECT_EQ(Take(), (std::vector<std::string>{"field NOTA", "exit NOTA", "enter HORAS", "cell"}));
    EXPECT_EQ(Field("NOTA")->AsFloat(), 8.0);
    Keys("{Up}");
    EXPECT_EQ(Take(), (std::vector<std::string>{"row", "cell"}));
    EXPECT_EQ(T->State(), dsBrowse);
}

// The footer is asked for again once a new record is posted, never while it
// is still being filled in: its totals would count values not yet saved.
TEST_F(GridData, TheFooterWaitsForThePostOfANewRecord) {
    int Footers = 0;
    G->OnUpdateFooter = [&](TObject*) { ++Footers; };
    Open();
    Footers = 0;
    T->Append();
    Idle();
    Field("NOMBRE")->SetAsString("Pia");
    Idle();
    EXPECT_EQ(T->State(), dsInsert);
    EXPECT_EQ(Footers, 0);
    T->Post();
    Idle();
    EXPECT_EQ(Footers, 1);
}

// Whether a cell may be typed into, case by case, on record 1: a yes puts
// the table into edit (or insert) mode, a no leaves it browsing.
struct TEditCase {
    const char* Name;
    const char* Field;
    void (*Setup)(TProbeGrid* G, TwwTable* T, TwwDataSource* S);
    bool Modifiable;
};

class GridEditable : public GridData, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(GridEditable, CanEditModifyAnswersByGridLinkFieldAndColumn) {
    const TEditCase& C = GetParam();
    Open();
    GoTo(1, C.Field);
    if (C.Setup) C.Setup(G, T, S);
    EXPECT_EQ(G->CanEditModify(), C.Modifiable);
    EXPECT_EQ(T->State() == dsEdit || T->State() == dsInsert, C.Modifiable);
}

void EmptyTheTable(TwwTable* T) {
    while (T->RecordCount() > 0) T->Delete();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridEditable,
    ::testing::Values(
        TEditCase{"PlainColumn", "NOMBRE", nullptr, true},
        TEditCase{"ReadOnlyGrid", "NOMBRE",
                  [](TProbeGrid* G, TwwTable*, TwwDataSource*) { G->SetReadOnly(true); }, false},
        TEditCase{"ReadOnlyLink", "NOMBRE",
                  [](TProbeGrid* G, TwwTable*, TwwDataSource*) { G->DataLink()->SetReadOnly(true); }, false},
        TEditCase{"SourceWithoutAutoEdit", "NOMBRE",
                  [](TProbeGrid*, TwwTable*, TwwDataSource* S) { S->SetAutoEdit(false); }, false},
        TEditCase{"ReadOnlyField", "NOTA",
                  [](TProbeGrid*, TwwTable* T, TwwDataSource*) { T->FieldByName("NOTA")->SetReadOnly(true); },
                  false},
        // Only an upper-case "T" in the Selected line makes the column read-only.
        TEditCase{"ColumnFlaggedT", "CLAVE", nullptr, false},
        TEditCase{"ColumnFlaggedLowerT", "CLAVE",
                  [](TProbeGrid* G, TwwTable*, TwwDataSource*) {
                      G->Selected()->SetStrings(4, "CLAVE\t4\tClave\tt");
                  },
                  true},
        TEditCase{"CalculatedField", "MOMENTO", nullptr, false},
        TEditCase{"CalculatedFieldWithEditCalculated", "MOMENTO",
                  [](TProbeGrid* G, TwwTable*, TwwDataSource*) { G->SetEditCalculated(true); }, true},
        TEditCase{"ReadOnlyCalculatedFieldWithEditCalculated", "MOMENTO",
                  [](TProbeGrid* G, TwwTable* T, TwwDataSource*) {
                      G->SetEditCalculated(true);
                      T->FieldByName("MOMENTO")->SetReadOnly(true);
                  },
                  false},
        // An empty table is typed into by inserting, which dgAllowInsert allows.
        TEditCase{"EmptyTableWithoutInsert", "NOMBRE",
                  [](TProbeGrid* G, TwwTable* T, TwwDataSource*) {
                      EmptyTheTable(T);
                      G->SetKeyOptions({dgAllowDelete});
                  },
                  false},
        TEditCase{"EmptyTableWithInsert", "NOMBRE",
                  [](TProbeGrid*, TwwTable* T, TwwDataSource*) { EmptyTheTable(T); }, true}),
    [](const ::testing::TestParamInfo<TEditCase>& Info) { return std::string(Info.param.Name); });

// A typed text reaches its field through the field's kind: numbers are read
// back through their display format (an integer field rounds halves to the
// even number), and a date keeps the time of day typed after it when its
// field can hold one.
TEST_F(GridData, WriteEditTextReadsNumbersAndDatesAsTheyAreShown) {
    const TDateTime Day = EncodeDate(2026, 12, 3);
    struct Case {
        const char* Field;
        const char* DisplayFormat;
        const char* Text;
        double Stored;
    } Cases[] = {
        {"NOTA", "", "6,25", 6.25},
        {"NOTA", "#,##0.00", "1.234,50", 1234.5},
        {"NOTA", "#,##0.00", "(12,50)", -12.5},
        {"NOTA", "0.0 pts", "7,5 pts", 7.5},
        {"HORAS", "0.0", "2,5", 2},
        {"HORAS", "0.0", "3,5", 4},
        {"HORAS", "0.0", "-2,5", -2},
        {"HORAS", "0 h", "7 h", 7},
        {"FECHA", "", "03/12/2026", Day},
        {"FECHA", "", "3/12/26", Day},
        // A date field keeps the day of a text with a time.
        {"FECHA", "", "03/12/2026 10:30", Day},
        {"MOMENTO", "", "03/12/2026 10:30", Day + EncodeTime(10, 30, 0, 0)},
        {"MOMENTO", "", "03/12/2026 23:59:59", Day + EncodeTime(23, 59, 59, 0)},
        {"MOMENTO", "", "03/12/2026", Day},
        {"MOMENTO", "", "3/12/26 9:05", Day + EncodeTime(9, 5, 0, 0)},
        {"MOMENTO", "", "3/12/2026 9:05:07", Day + EncodeTime(9, 5, 7, 0)},
    };
    G->SetEditCalculated(true);
    // Left to itself the table would calculate MOMENTO again after each write.
    T->SetAutoCalcFields(false);
    Open();
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Field) + " " + C.Text);
        GoTo(1, C.Field);
        if (auto* N = dynamic_cast<TNumericField*>(Field(C.Field))) N->SetDisplayFormat(C.DisplayFormat);
        ASSERT_TRUE(G->CanEditModify());
        G->SetEditText(G->Col(), G->Row(), C.Text);
        G->WriteEditText();
        EXPECT_DOUBLE_EQ(Field(C.Field)->AsFloat(), C.Stored);
        T->Cancel();
    }
}

// The vertical bar gives the record number over the record count, and its
// thumb, dropped, goes to the record it stands for: at a real school's size
// as on three rows.
TEST_F(GridData, TheScrollBarFollowsTheRecordNumberAtAnySize) {
    Open();
    // Three records fill three rows, and the page is what the grid shows.
    int Page = G->VisibleRowCount();
    EXPECT_EQ(Page, 3);
    EXPECT_EQ(ScrollBar().nMin, 1);
    EXPECT_EQ(ScrollBar().nPos, 1);
    T->Last();
    Idle();
    EXPECT_EQ(ScrollBar().nPos, 3);
    EXPECT_EQ(ScrollBar().nMax, 3 + Page - 1);
    EXPECT_EQ(static_cast<int>(ScrollBar().nPage), Page);

    T->Close();
    std::vector<std::vector<std::pair<const char*, AnsiString>>> Rows;
    for (int I = 0; I < 3000; ++I) Rows.push_back({{"NOMBRE", "Alumno " + std::to_string(I)}});
    AddRows("notas", Rows);
    T->Open();
    Idle();
    Page = G->VisibleRowCount();
    EXPECT_GT(Page, 3);
    // Where a dropped thumb lands: past either end on the first or last
    // record. A thumb that moves the record tells that the top row changed.
    int TopRowChanges = 0;
    G->OnTopRowChanged = [&](TObject*) { ++TopRowChanges; };
    struct Move {
        int Thumb;
        int RecNo;
        bool Moved;
    } Moves[] = {{1500, 1500, true}, {1, 1, true}, {-5, 1, false}, {9999, 3003, true}, {1500, 1500, true}};
    for (const Move& M : Moves) {
        SCOPED_TRACE(M.Thumb);
        const int Before = TopRowChanges;
        SendMessage(G->Handle(), WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, M.Thumb), 0);
        Idle();
        EXPECT_EQ(T->RecNo(), M.RecNo);
        EXPECT_EQ(TopRowChanges - Before, M.Moved ? 1 : 0);
        EXPECT_EQ(ScrollBar().nPos, M.RecNo);
        EXPECT_EQ(ScrollBar().nMax, 3003 + Page - 1);
        EXPECT_EQ(G->SelectedField()->FieldName(), "NOMBRE");
    }
    SendMessage(G->Handle(), WM_VSCROLL, MakeWParam(SB_PAGEDOWN, 0), 0);
    Idle();
    EXPECT_EQ(T->RecNo(), 1500 + Page);
    EXPECT_EQ(ScrollBar().nPos, 1500 + Page);
}

// The grid's layout from its Selected lines: where a point falls, the span
// of a group header, and a row height percentage of 0.
TEST_F(GridData, PointsFallInTheCellsTheLayoutGives) {
    Open();
    const TRect Nombre = G->CellRect(1, 1), Nota = G->CellRect(2, 1), Clave = G->CellRect(5, 2);
    const TRect Last = G->CellRect(G->ColCount() - 1, 1);
    struct Case {
        const char* Name;
        TPoint P;
        int Col, Row;
    } Cases[] = {
        {"indicator", {2, Nombre.Top + 2}, 0, 1},
        {"title", {Nombre.Left + 3, 2}, 1, 0},
        {"first pixel of a cell", {Nombre.Left, Nombre.Top}, 1, 1},
        {"last pixel of a cell", {Nombre.Right - 1, Nombre.Bottom - 1}, 1, 1},
        // The line right of and under a cell belongs to the cell.
        {"its column line", {Nombre.Right, Nombre.Top + 2}, 1, 1},
        {"its row line", {Nombre.Left + 2, Nombre.Bottom}, 1, 1},
        {"next cell", {Nota.Left, Nota.Top}, 2, 1},
        {"a later row", {Clave.Left + 1, Clave.Top + 1}, 5, 2},
        {"right of the last column", {Last.Right + 3, Last.Top + 2}, -1, -1},
        {"below the last row", {Nombre.Left + 2, G->CellRect(1, 3).Bottom + 3}, -1, -1},
    };
    for (const Case& C : Cases) {
        int Col = 0, Row = 0;
        G->CellAtPoint(C.P.x, C.P.y, Col, Row);
        EXPECT_EQ(Col, C.Col) << C.Name;
        EXPECT_EQ(Row, C.Row) << C.Name;
    }

    // A hidden column takes no room: its neighbour starts where it did.
    const int NotaLeft = Nota.Left;
    G->SetColWidthQuietly(2, -1);
    int Col = 0, Row = 0;
    G->CellAtPoint(NotaLeft + 1, Nombre.Top + 1, Col, Row);
    EXPECT_EQ(Col, 3);
}

// A column reads its Selected line as the lines stand after any change,
// made through any of the list's operations, also while the list is
// inside BeginUpdate (when it tells no one); the first line of a field
// name counts.
TEST_F(GridData, AColumnReadsItsSelectedLineAfterEveryChange) {
    Open();
    TStrings* Lines = G->Selected();
    const AnsiString Original = Lines->Text();
    auto Nota = [&] {
        TwwColumn* C = G->ColumnByFieldName("nota");
        return C->GroupName() + "|" + C->DisplayLabel() + "|" + (C->ReadOnly() ? "T" : "F") + "|" +
               std::to_string(C->DisplayWidth());
    };
    ASSERT_EQ(Nota(), "Datos|Nota|F|6");
    TStringList Other;
    Other.SetText("NOTA\t9\tOtra\tT\n");
    struct Case {
        const char* Name;
        std::function<void()> Change;
        const char* Expected;
    } Cases[] = {
        {"put", [&] { Lines->SetStrings(1, "NOTA\t7\tNota final\tT\tOtro"); }, "Otro|Nota final|T|7"},
        {"delete", [&] { Lines->Delete(1); }, "||F|0"},
        {"insert before", [&] { Lines->Insert(0, "Nota\t3\tPrimera\tT\tG"); }, "G|Primera|T|3"},
        {"add after", [&] { Lines->Add("NOTA\t3\tSegunda\tT\tG"); }, "Datos|Nota|F|6"},
        {"exchange", [&] { Lines->Exchange(1, 2); }, "Datos|Nota|F|6"},
        {"move", [&] { Lines->Move(1, 4); }, "Datos|Nota|F|6"},
        {"clear", [&] { Lines->Clear(); }, "||F|0"},
        {"text", [&] { Lines->SetText("NOTA\t8\tTexto\n"); }, "|Texto|F|8"},
        {"assign", [&] { Lines->Assign(&Other); }, "|Otra|T|9"},
        {"inside an update",
         [&] {
             Lines->BeginUpdate();
             Lines->SetStrings(1, "NOTA\t5\tCallada\tF\tX");
             EXPECT_EQ(Nota(), "X|Callada|F|5");
             Lines->EndUpdate();
         },
         "X|Callada|F|5"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Lines->SetText(Original);
        ASSERT_EQ(Nota(), "Datos|Nota|F|6");
        C.Change();
        EXPECT_EQ(Nota(), C.Expected);
    }
}

// A paint of part of the grid (a row whose value changed) leaves on the
// screen what a paint of the whole grid shows, also where the grid leaves
// its cells' background to an OnBeforePaint handler (here none) and the
// cells show what is under them: nothing of an earlier paint.
TEST_F(GridData, APartialPaintShowsWhatAWholePaintShows) {
    G->OnBeforePaint = [](TObject*) {};
    Open();
    auto Screen = [&] {
        std::vector<uint32_t> Pixels;
        for (int Y = 0; Y < G->ClientHeight(); ++Y)
            for (int X = 0; X < G->ClientWidth(); ++X) Pixels.push_back(Px(G, X, Y));
        return Pixels;
    };
    GoTo(1, "CLAVE");
    T->Edit();
    Field("NOMBRE")->SetAsString("Mmmmmmmm");
    T->Post();
    Idle();
    T->Edit();
    Field("NOMBRE")->SetAsString("Ii");
    T->Post();
    Idle();
    const std::vector<uint32_t> Partial = Screen();
    // Nothing of the longer name is left right of the shorter one.
    const TRect Cell = G->CellRect(1, 1);
    int Dark = 0;
    for (int Y = Cell.Top + 1; Y < Cell.Bottom - 1; ++Y)
        for (int X = Cell.Left + Cell.Width() / 2; X < Cell.Right - 1; ++X) Dark += Px(G, X, Y) == 0;
    EXPECT_EQ(Dark, 0);
    G->Invalidate();
    Idle();
    EXPECT_TRUE(Partial == Screen());
}

TEST_F(GridData, AGroupHeaderSpansItsRunOverTheTitles) {
    G->SetTitleLines(2);
    Open();
    TRect R;
    int First = 0, Last = 0;
    for (int GridCol : {2, 3}) {
        G->GetGroupHeaderRect(GridCol, 0, R, false, First, Last);
        EXPECT_EQ(First, 2);
        EXPECT_EQ(Last, 3);
        EXPECT_EQ(R.Left, G->CellRect(2, 0).Left);
        EXPECT_EQ(R.Right, G->CellRect(3, 0).Right);
        EXPECT_EQ(R.Top, 0);
        EXPECT_EQ(R.Bottom, G->RowHeights(0) / 2);
    }
    // A column outside any group has no header of its own.
    G->GetGroupHeaderRect(1, 0, R, false, First, Last);
    EXPECT_EQ(First, 1);
    EXPECT_EQ(Last, 1);
    // A hidden member leaves the run whole; the span closes over it.
    G->SetColWidthQuietly(3, -1);
    G->GetGroupHeaderRect(2, 0, R, false, First, Last);
    EXPECT_EQ(Last, 3);
    EXPECT_EQ(R.Right, G->CellRect(2, 0).Right);
}

// In the group field's column a run of equal values shows as one cell: the
// first row of the run keeps its text but loses its bottom line, the rows
// after it lose their top line and their text; the handler before the
// drawing is told so, from the first visible row on.
TEST_F(GridData, ARunOfEqualValuesInTheGroupFieldDrawsAsOneCell) {
    Open();
    GoTo(2, "CLAVE");
    T->Edit();
    Field("CLAVE")->SetAsString("A1");
    T->Post();
    struct TDrawn {
        bool BottomLine, TopLine, Content;
        bool operator==(const TDrawn&) const = default;
    };
    std::map<int, TDrawn> Drawn;
    G->OnBeforeDrawCell = [&](TwwCustomDBGrid*, TwwCustomDrawGridCellInfo* Info) {
        if (Info->DataRow >= 0 && Info->Field && Info->Field->FieldName() == "CLAVE")
            Drawn[Info->DataRow] = {Info->DefaultDrawBottomLine, Info->DefaultDrawTopLine,
                                    Info->DefaultDrawContent};
    };
    G->SetGroupFieldName("CLAVE");
    Idle();
    const std::map<int, TDrawn> Expected = {
        {0, {false, true, true}},  // A1, followed by A1
        {1, {true, false, false}},
        {2, {true, true, true}},  // C3
    };
    EXPECT_EQ(Drawn.size(), Expected.size());
    for (const auto& [Row, D] : Drawn)
        EXPECT_TRUE(Expected.contains(Row) && Expected.at(Row) == D) << "row " << Row;
}

// Every row carries a line under it, a pixel of its height, with row lines
// on; with them off the rows keep that pixel while the fixed rows still
// carry their line, and lose it only when those are told to drop it too,
// whether the options are set before the grid opens or changed on it open.
TEST_F(GridData, RowLinesAddAPixelToEveryRowUnlessTheFixedRowsDropTheirsToo) {
    const TwwDBGridOptions Plain = G->Options() - TwwDBGridOptions{dgRowLines, dgRowLinesDisableFixed};
    TBitmap Measure(1, 1);
    Measure.Canvas()->Font()->Assign(G->Font());
    const int Text = Measure.Canvas()->TextHeight("W");
    Measure.Canvas()->Font()->Assign(G->TitleFont());
    const int Title = Measure.Canvas()->TextHeight("W");
    const struct {
        TwwDBGridOptions Lines;
        bool Line;
    } Cases[] = {{{dgRowLines}, true},
                 {{}, true},
                 {{dgRowLinesDisableFixed}, false},
                 {{dgRowLines, dgRowLinesDisableFixed}, true}};
    for (bool Closed : {true, false})
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message()
                         << "row lines " << C.Lines.Contains(dgRowLines) << ", fixed ones dropped "
                         << C.Lines.Contains(dgRowLinesDisableFixed)
                         << (Closed ? ", set on the closed grid" : ", changed on the open grid"));
            if (Closed) T->Close();
            G->SetOptions(Plain + C.Lines);
            if (Closed) Open();
            Idle();
            EXPECT_EQ(G->DefaultRowHeight(), Text + 2 + (C.Line ? 1 : 0));
            EXPECT_EQ(G->RowHeights(1), G->DefaultRowHeight());
            EXPECT_EQ(G->RowHeights(0), Title + 4 + (C.Line ? 0 : 1));
        }
}

// A percentage of 0 stands for 100 and changes nothing else: the rows keep
// their height and the percentage to go back to stays.
TEST_F(GridData, ARowHeightPercentOfZeroReadsAsAHundredAndChangesNothing) {
    Open();
    const int Plain = G->DefaultRowHeight();
    G->SetRowHeightPercent(150);
    const int Tall = G->DefaultRowHeight();
    EXPECT_GT(Tall, Plain);
    G->SetRowHeightPercent(0);
    EXPECT_EQ(G->RowHeightPercent(), 100);
    EXPECT_EQ(G->DefaultRowHeight(), Tall);
    EXPECT_EQ(G->SavedRowHeightPercent(), 150);
    G->RestoreRowHeightPercent();
    EXPECT_EQ(G->DefaultRowHeight(), Tall);
}

// Dragging a row's edge sizes every data row: the new height as a percentage
// of the plain one, at most the grid's room under the titles, never below the
// percentage set last (a row dragged smaller goes back to it).
TEST_F(GridData, DraggingARowEdgeSizesEveryRowNeverBelowThePercentageSet) {
    G->SetOptions(G->Options() + TwwDBGridOptions{dgRowResize});
    Open();
    const int Plain = G->DefaultRowHeight();
    const int Room = G->ClientHeight() - 1 - G->RowHeights(0);
    ASSERT_GT(Room, 3 * Plain);
    struct Step {
        const char* Name;
        int Set;  // a percentage set before the drag, 0 for none
        int Dy;
        int Percent;
    } Steps[] = {{"twice as high", 0, Plain, 200},
                 {"let go where it was", 0, 0, 200},
                 {"smaller than the plain height", 0, -Plain - Plain / 2, 100},
                 {"a little smaller again", 0, -2, 100},
                 {"past the grid's end", 0, 2 * Room, Room * 100 / Plain},
                 {"smaller than the percentage set", 150, -Plain / 2, 150},
                 {"higher than the percentage set", 150, Plain, (Plain * 150 / 100 + Plain) * 100 / Plain}};
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        if (S.Set) G->SetRowHeightPercent(S.Set);
        Clock.Advance(1000);  // a press of its own, never a double click
        DragRowEdge(G, 1, S.Dy);
        EXPECT_EQ(G->RowHeightPercent(), S.Percent);
        EXPECT_EQ(G->SavedRowHeightPercent(), S.Set ? S.Set : 100);
        for (int Row = 1; Row < G->RowCount(); ++Row)
            EXPECT_EQ(G->RowHeights(Row), Plain * S.Percent / 100) << "row " << Row;
    }
}

// ControlType lines: the last line of a field decides how its
// cells are painted, the first line naming a separate control decides the
// control, also when that control is missing from the form.
TEST_F(GridData, ControlTypeLinesDecidePaintingByTheLastAndTheControlByTheFirst) {
    auto* ENota = NewComponent<TwwDBEdit>(Fm);
    ENota->SetName("ENota");
    ENota->SetParent(Fm);
    struct Case {
        std::vector<const char*> Lines;
        const char* Kind;
        const char* Params;
        TWinControl* Control;
    } Cases[] = {
        {{"NOTA;CheckBox;T;F"}, "CheckBox", "T;F", nullptr},
        {{"NOTA;CheckBox;T;F", "NOTA;CustomEdit;ENota;F"}, "CustomEdit", "ENota;F", ENota},
        {{"NOTA;CustomEdit;ENota;F", "NOTA;CheckBox;T;F"}, "CheckBox", "T;F", ENota},
        {{"NOTA;CustomEdit;Nadie;F", "NOTA;CustomEdit;ENota;F"}, "CustomEdit", "ENota;F", nullptr},
        // A name with a dot: the part after it, among the data set's owner's components.
        {{"NOTA;CustomEdit;Datos.ENota;F"}, "CustomEdit", "Datos.ENota;F", ENota},
        {{"HORAS;CustomEdit;ENota;F"}, "", "", nullptr},
        {{"NOTA;CustomEdit"}, "CustomEdit", "", nullptr},
    };
    Open();
    const int NotaCol = IndexOf("NOTA") + G->IndicatorOffset();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Lines.back());
        T->ControlType()->Clear();
        for (const char* Line : C.Lines) T->ControlType()->Add(Line);
        AnsiString Kind, Params;
        G->GetFieldControlType("NOTA", Kind, Params);
        EXPECT_EQ(Kind, C.Kind);
        EXPECT_EQ(Params, C.Params);
        TWinControl* Control = nullptr;
        G->GetCellControl(NotaCol, 1, Control);
        EXPECT_EQ(Control, C.Control);
        G->SetEditControlOptions({ecoSearchOwnerForm, ecoDisableCustomControls});
        G->GetCellControl(NotaCol, 1, Control);
        EXPECT_EQ(Control, nullptr) << "custom controls disabled";
        G->SetEditControlOptions({ecoSearchOwnerForm});
    }
    // The table's lines hold even when it has none; the grid's own count
    // only when it is told not to ask the table.
    T->ControlType()->Clear();
    G->ControlType()->Add("NOTA;CheckBox;T;F");
    AnsiString Kind, Params;
    G->GetFieldControlType("NOTA", Kind, Params);
    EXPECT_EQ(Kind, "");
    G->SetControlInfoInDataset(false);
    G->GetFieldControlType("NOTA", Kind, Params);
    EXPECT_EQ(Kind, "CheckBox");
}

// A text the field refuses, met as the grid loses the focus, is shown, and
// the grid keeps the focus and the typed text for the user to mend.
TEST_F(GridData, ATextRefusedOnLeavingTheGridIsShownAndKept) {
    auto* Other = NewComponent<TwwDBEdit>(Fm);
    Other->SetParent(Fm);
    Other->SetBounds(10, 170, 80, 20);
    G->SetHeight(160);
    // Typed in place: without the grid's date-time editor.
    G->SetEditControlOptions(G->EditControlOptions().Include(ecoDisableDateTimePicker));
    Open();
    GoTo(1, "FECHA");
    Keys("99/99/2026");
    ASSERT_TRUE(G->EditorMode());
    Other->SetFocus();
    Idle();
    ASSERT_EQ(Answers.Texts().size(), 1u);
    EXPECT_NE(Answers.Texts()[0].find("99/99/2026"), std::string::npos) << Answers.Texts()[0];
    EXPECT_FALSE(Other->Focused());
    EXPECT_TRUE(G->Focused() || G->InplaceEditor()->Focused());
    EXPECT_EQ(G->InplaceEditor()->Text(), "99/99/2026");
    EXPECT_EQ(T->State(), dsEdit);
    EXPECT_TRUE(TwwCustomDBGrid::KeyboardHookInstalled());
    // Mended, the text goes in and the focus may leave.
    Keys("{End}{Back}{Back}{Back}{Back}{Back}{Back}{Back}{Back}{Back}{Back}01/02/2026");
    Other->SetFocus();
    Idle();
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Answers.Texts().size(), 1u);
    EXPECT_DOUBLE_EQ(Field("FECHA")->AsFloat(), EncodeDate(2026, 2, 1));
}

// A row inserted and left untouched as the focus leaves the grid is dropped
// when the grid cancels on exit; a typed row, or any row of a grid that does
// not cancel on exit, stays in the making for the user to finish.
TEST_F(GridData, LeavingTheGridDropsOnlyAnUntouchedInsertedRow) {
    auto* Other = NewComponent<TwwDBEdit>(Fm);
    Other->SetParent(Fm);
    Other->SetBounds(10, 170, 80, 20);
    G->SetHeight(160);
    G->SetKeyOptions({dgAllowInsert});
    Open();
    const struct {
        bool CancelOnExit;
        const char* Typed;
        TDataSetState State;
        int Count;
    } Cases[] = {
        {true, "", dsBrowse, 3},
        {true, "Rosa", dsInsert, 3},
        {false, "", dsInsert, 3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.CancelOnExit ? "cancel on exit" : "no cancel on exit") + ", typed \"" +
                     C.Typed + "\"");
        G->SetOptions(C.CancelOnExit ? G->Options().Include(dgCancelOnExit)
                                     : G->Options().Exclude(dgCancelOnExit));
        G->SetFocus();
        GoTo(2, "NOMBRE");
        Keys(std::string("{Ins}") + C.Typed);
        ASSERT_EQ(T->State(), dsInsert);
        Other->SetFocus();
        Idle();
        EXPECT_TRUE(Other->Focused());
        EXPECT_EQ(T->State(), C.State);
        if (T->State() == dsInsert) T->Cancel();
        EXPECT_EQ(T->RecordCount(), C.Count);
    }
    EXPECT_TRUE(Answers.Texts().empty());
}

// A value its field refuses is told once, however the user ends the cell:
// an Enter that moves as Tab has posted the text on its key-down, and its
// character, which reaches the grid after it, must not post it again. The
// cell keeps the text for the user to mend or abandon; a text the field
// takes goes in with one key as well.
TEST_F(GridData, AValueTheFieldRefusesIsToldOnceWhateverKeyEndsTheCell) {
    const AnsiString TooBig = "123456789012345678901234567890";
    struct {
        bool EnterToTab;
        const char* Key;
        const char* Goes;  // the column the current cell is in after a good value
    } Cases[] = {
        {true, "{Enter}", "HORAS"}, {true, "{Tab}", "HORAS"}, {true, "{S+Tab}", "NOMBRE"},
        {true, "{Down}", "NOTA"},   {true, "{Up}", "NOTA"},   {false, "{Enter}", "NOTA"},
        {false, "{Tab}", "HORAS"},
    };
    Open();
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Key) + (C.EnterToTab ? " moving as Tab" : ""));
        G->SetKeyOptions(C.EnterToTab ? G->KeyOptions().Include(dgEnterToTab)
                                      : G->KeyOptions().Exclude(dgEnterToTab));
        GoTo(2, "NOTA");
        const size_t Before = Answers.Texts().size();
        Keys(TooBig);
        ASSERT_TRUE(G->EditorMode());
        Keys(C.Key);
        ASSERT_EQ(Answers.Texts().size(), Before + 1) << "one box for one refusal";
        EXPECT_NE(Answers.Texts().back().find("no cabe en el campo NOTA"), std::string::npos)
            << Answers.Texts().back();
        EXPECT_EQ(G->InplaceEditor()->Text(), TooBig);
        EXPECT_EQ(G->SelectedField()->FieldName(), "NOTA");
        EXPECT_EQ(T->State(), dsEdit);
        Keys("{Esc}");
        T->Cancel();
        GoTo(2, "NOTA");
        Keys("7");
        Keys(C.Key);
        EXPECT_EQ(Answers.Texts().size(), Before + 1) << "a good value is no refusal";
        EXPECT_EQ(G->SelectedField()->FieldName(), C.Goes);
        T->CheckBrowseMode();
        T->First();
        T->Next();
        EXPECT_DOUBLE_EQ(Field("NOTA")->AsFloat(), 7.0);
    }
}

// A cell of a text field holds one line, as the field does: neither a
// line feed typed nor a paste puts a line break into it, and a paste brings no
// control byte (the dBase end mark here, or one Windows-1252 leaves
// unassigned, which other dBase readers refuse).
TEST_F(GridData, ACellOfATextFieldTakesOneLineFromTheKeysAndFromAPaste) {
    Open();
    GoTo(2, "NOMBRE");
    ClipboardSetText("d\x1A\x81\te\r\nsegunda l\xEDnea");
    Keys("ab");
    InputKey(VK_OEM_102, true, '\n');  // a line feed, as Ctrl+Enter types it
    InputKey(VK_OEM_102, false);
    Keys("c{C+V}");
    EXPECT_EQ(G->InplaceEditor()->Text(), "abcde");
    Keys("{Tab}");
    T->CheckBrowseMode();
    T->First();
    T->Next();
    EXPECT_EQ(Field("NOMBRE")->AsString(), "abcde");
}

// A text wider than its cell: in a cell one line high the editor keeps it
// on one line and scrolls sideways, so that after every key the caret, and
// the selection where it ends, is in view, and Home brings the start of the
// text back (a wrapped text showed only its last piece, and Home went to
// that piece's start). A cell two lines high wraps, the caret still in view.
TEST_F(GridData, TheCellEditorKeepsTheCaretAndTheSelectionInView) {
    const AnsiString Long = "1234567890123";
    const int N = static_cast<int>(Long.size());
    const struct {
        const char* Keys;  // "*" selects all, as the editor does on opening
        int Caret, SelStart, SelLength;
    } Steps[] = {
        {"", N, N, 0},
        {"{Home}", 0, 0, 0},
        {"{S+End}", N, 0, N},
        {"{End}{Left}{Left}", N - 2, N - 2, 0},
        {"{S+Home}", 0, 0, N - 2},
        {"{S+Right}{S+Right}", 2, 2, N - 4},
        {"{End}", N, N, 0},
        {"{S+Left}{S+Left}", N - 2, N - 2, 2},
        {"{Home}", 0, 0, 0},
        {"{Right}{Right}5", 3, 3, 0},
        {"{End}{Back}", N, N, 0},
        {"*", N, 0, N},
        {"{End}", N, N, 0},
    };
    Open();
    for (int Percent : {100, 200}) {
        SCOPED_TRACE(Percent == 100 ? "one line high" : "two lines high");
        G->SetRowHeightPercent(Percent);
        GoTo(2, "NOTA");
        Keys(Long);
        TInplaceEdit* E = G->InplaceEditor();
        ASSERT_EQ(E->Text(), Long);
        TRect R;
        E->Perform(EM_GETRECT, 0, PointerToLParam(&R));
        auto At = [&](int Pos) {
            const LRESULT P = E->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(Pos));
            return TPoint(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(P))),
                          static_cast<int16_t>(HiWord(static_cast<uintptr_t>(P))));
        };
        auto Shown = [&](int Pos) {
            const TPoint P = At(Pos);
            return P.x >= R.Left && P.x < R.Right && P.y >= R.Top && P.y < E->ClientHeight();
        };
        EXPECT_EQ(E->Perform(EM_GETLINECOUNT) > 1, Percent == 200) << "wrapped only where two lines show";
        for (const auto& S : Steps) {
            SCOPED_TRACE(S.Keys);
            if (std::string_view(S.Keys) == "*") E->SelectAll();
            else Keys(S.Keys);
            ASSERT_EQ(E->Handle(), ::GetFocus());
            TPoint Caret;
            ASSERT_TRUE(GetCaretPos(Caret));
            EXPECT_TRUE(Caret.x >= R.Left && Caret.x < R.Right && Caret.y >= R.Top &&
                        Caret.y < E->ClientHeight())
                << "the caret at " << Caret.x << "," << Caret.y << " in " << R.Left << ".." << R.Right;
            if (Percent == 200) continue;
            EXPECT_EQ(Caret, At(S.Caret));
            EXPECT_EQ(E->SelStart(), S.SelStart);
            EXPECT_EQ(E->SelLength(), S.SelLength);
            // The first character shown: the start of the text once the caret is there.
            int First = 0;
            while (First < static_cast<int>(E->Text().size()) && !Shown(First)) ++First;
            if (S.Caret == 0) {
                EXPECT_EQ(First, 0);
            } else if (S.Caret == static_cast<int>(E->Text().size())) {
                EXPECT_GT(First, 0) << "the text is wider than its cell";
            }
        }
        Keys("{Esc}{Esc}");
    }
}

// Backspace over a selection: the picture check judges the text that
// really results, without the whole selection, not one character less.
TEST_F(GridData, BackspaceOverASelectionChecksTheTextThatResults) {
    T->PictureMasks()->Add("HORAS\t1[#][#]\tF\tT");
    std::vector<bool> Checks;
    G->OnCheckValue = [&](TObject*, bool Passes) { Checks.push_back(Passes); };
    Open();
    GoTo(1, "HORAS");
    Keys("123");
    ASSERT_EQ(G->InplaceEditor()->Text(), "123");
    Checks.clear();
    Keys("{S+Left}{S+Left}{Back}");
    EXPECT_EQ(G->InplaceEditor()->Text(), "1");
    EXPECT_EQ(Checks, std::vector<bool>{true}) << "\"1\" passes where \"23\" would not";
}

// A background picture cleared at run time is gone from the cells at once:
// the bitmaps blended from it go with it.
TEST_F(GridData, AClearedBackgroundPictureLeavesNothingBehind) {
    UseYellowBackground({coFillDataCells, coBlendAlternatingRow});
    G->PaintOptions()->SetAlternatingRowColor(clAqua);
    Open();
    // Away from the current cell and from the texts.
    const TRect Cell = G->CellRect(3, 2);
    const TPoint Blank(Cell.Left + 2, Cell.Top + 2);
    EXPECT_NE(Px(G, Blank.x, Blank.y), RgbOf(G->Color()));
    EXPECT_NE(G->PaintOptions()->Background(), nullptr);
    G->PaintOptions()->BackgroundBitmap()->SetGraphic(nullptr);
    G->Invalidate();
    Idle();
    EXPECT_EQ(G->PaintOptions()->Background(), nullptr);
    EXPECT_EQ(G->PaintOptions()->AlternatingBitmap(), nullptr);
    for (int Row : {2, 3}) {
        const TRect R = G->CellRect(3, Row);
        const uint32_t Expected = RgbOf(G->IsAlternatingRow(Row - 1) ? clAqua : G->Color());
        EXPECT_EQ(Px(G, R.Left + 2, R.Top + 2), Expected) << Row;
    }
}

// The background picture as the grid paints it: tiled to the last partial
// tile, or centred; the alternating rows, the active record and the fixed
// column tinted each by their own colour. Tinting adds half the colour less
// 128 to each channel: yellow (255,255,0) under aqua (0,255,255) becomes
// (127,254,0), under red (255,0,0) (254,127,0), under grey 192 (223,223,0).
TEST_F(GridData, TheBackgroundPictureIsTiledCentredAndTinted) {
    auto Yellow = [](int W, int H) {
        auto B = std::make_unique<TBitmap>();
        B->SetSize(W, H);
        B->Canvas()->Brush()->SetColor(clYellow);
        B->Canvas()->FillRect(TRect(0, 0, W, H));
        return B;
    };
    TwwGridPaintOptions* P = G->PaintOptions();
    P->SetBackgroundOptions(
        {coFillDataCells, coBlendAlternatingRow, coBlendActiveRecord, coBlendFixedColumn});
    P->SetAlternatingRowColor(clAqua);
    P->SetActiveRecordColor(clRed);
    auto Tile = Yellow(7, 7);
    TPicture Picture;
    Picture.SetGraphic(Tile.get());
    P->SetBackgroundBitmap(&Picture);
    Open();
    const int W = G->Width(), H = G->Height();
    ASSERT_NE(W % 7, 0);
    ASSERT_NE(H % 7, 0);
    ASSERT_NE(P->Background(), nullptr);
    auto At = [](TwwBitmap* B, int X, int Y) { return RgbOf(B->Canvas()->Pixel(X, Y)); };
    EXPECT_EQ(At(P->Background(), W - 1, H - 1), 0xFFFF00u) << "the last partial tile is drawn";
    ASSERT_NE(P->AlternatingBitmap(), nullptr);
    EXPECT_EQ(At(P->AlternatingBitmap(), 3, 3), 0x7FFE00u);
    ASSERT_NE(P->ActiveRecordBitmap(), nullptr);
    EXPECT_EQ(At(P->ActiveRecordBitmap(), 3, 3), 0xFE7F00u);
    ASSERT_EQ(RgbOf(G->FixedColor()), 0xC0C0C0u);
    ASSERT_NE(P->FixedColumnBitmap(), nullptr);
    EXPECT_EQ(At(P->FixedColumnBitmap(), 3, 3), 0xDFDF00u);

    // A picture 8 wide and 4 high in the middle of white.
    auto Flat = Yellow(8, 4);
    Picture.SetGraphic(Flat.get());
    P->SetBackgroundBitmap(&Picture);
    P->SetBackgroundDrawStyle(bdsCenter);
    P->UpdateBlendBitmaps(true);
    const int X = (W - 8) / 2, Y = (H - 4) / 2;
    const std::vector<uint32_t> Column = {At(P->Background(), X + 1, Y - 1), At(P->Background(), X + 1, Y),
                                          At(P->Background(), X + 1, Y + 3),
                                          At(P->Background(), X + 1, Y + 4)};
    EXPECT_EQ(Column, (std::vector<uint32_t>{0xFFFFFFu, 0xFFFF00u, 0xFFFF00u, 0xFFFFFFu}));
    const std::vector<uint32_t> Row = {At(P->Background(), X - 1, Y + 1), At(P->Background(), X, Y + 1),
                                       At(P->Background(), X + 7, Y + 1), At(P->Background(), X + 8, Y + 1)};
    EXPECT_EQ(Row, (std::vector<uint32_t>{0xFFFFFFu, 0xFFFF00u, 0xFFFF00u, 0xFFFFFFu}));
}

// With the background picture filling the data cells, the strip right of the
// last column keeps its style: the title colour over titles and rows, over
// the titles alone, or the picture throughout; and in each, a highlight line
// right of the last column's edge down the titles and the rows, so that the
// picture never runs into the last column unmarked.
TEST_F(GridData, ThePadStripOverABackgroundPicture) {
    UseYellowBackground({coFillDataCells});
    Open();
    const uint32_t Title = RgbOf(G->GetTitleColor()), Edge = RgbOf(G->LineColors()->HighlightColor());
    ASSERT_NE(Title, 0xFFFF00u);
    ASSERT_NE(Edge, 0xFFFF00u);
    struct Case {
        TwwPadColumnStyle Style;
        uint32_t OverTitles, OverRows;
    } Cases[] = {{pcsPadHeaderAndData, Title, Title},
                 {pcsPadHeader, Title, 0xFFFF00u},
                 {pcsPlain, 0xFFFF00u, 0xFFFF00u}};
    for (const Case& K : Cases) {
        G->SetPadColumnStyle(K.Style);
        G->Invalidate();
        Idle();
        const TRect Last = G->CellRect(G->ColCount() - 1, 0);
        ASSERT_LT(Last.Right + 10, G->ClientWidth());
        const TRect FirstRow = G->CellRect(G->ColCount() - 1, 1), LastRow = G->CellRect(G->ColCount() - 1, 3);
        for (int Y :
             {Last.Top + 1, Last.Bottom / 2, (FirstRow.Top + FirstRow.Bottom) / 2, LastRow.Bottom - 1}) {
            const bool InTitles = Y < Last.Bottom;
            EXPECT_EQ(Px(G, Last.Right + 1, Y), Edge) << "style " << int(K.Style) << ", y " << Y;
            for (int X : {Last.Right + 5, G->ClientWidth() - 2})
                EXPECT_EQ(Px(G, X, Y), InTitles ? K.OverTitles : K.OverRows)
                    << "style " << int(K.Style) << ", x " << X << ", y " << Y;
        }
    }
}

// Paint options set on the grid as a whole object are copied in full.
TEST_F(GridData, PaintOptionsSetOnTheGridAreCopiedWhole) {
    TwwGridPaintOptions Given(nullptr, nullptr);
    Given.SetBackgroundDrawStyle(bdsCenter);
    Given.SetAlternatingRowRegions({arrDataColumns});
    Given.SetFastRecordScrolling(false);
    Given.SetAlternatingRowColor(clAqua);
    Given.SetActiveRecordColor(clRed);
    Given.SetBackgroundOptions({coFillDataCells, coBlendFixedRow});
    G->SetPaintOptions(&Given);
    TwwGridPaintOptions* P = G->PaintOptions();
    EXPECT_EQ(P->BackgroundDrawStyle(), bdsCenter);
    EXPECT_EQ(P->AlternatingRowRegions(), TwwAlternatingRowRegions{arrDataColumns});
    EXPECT_FALSE(P->FastRecordScrolling());
    EXPECT_EQ(P->AlternatingRowColor(), clAqua);
    EXPECT_EQ(P->ActiveRecordColor(), clRed);
    EXPECT_EQ(P->BackgroundOptions(), (TwwBackgroundOptions{coFillDataCells, coBlendFixedRow}));
}

// A grid that goes takes the keyboard hook with it only when no other grid
// holds the focus.
TEST_F(GridData, AFreedGridLeavesTheHookToAFocusedOne) {
    Open();
    ASSERT_TRUE(TwwCustomDBGrid::KeyboardHookInstalled());
    auto* Dialog = NewComponent<TwwDBGrid>(Fm);
    Dialog->SetParent(Fm);
    Dialog->Free();
    EXPECT_TRUE(TwwCustomDBGrid::KeyboardHookInstalled());
    // With no grid focused the last one to go takes it.
    auto* Other = NewComponent<TwwDBEdit>(Fm);
    Other->SetParent(Fm);
    Other->SetFocus();
    Idle();
    EXPECT_FALSE(TwwCustomDBGrid::KeyboardHookInstalled());
    G->SetFocus();
    Idle();
    EXPECT_TRUE(TwwCustomDBGrid::KeyboardHookInstalled());
    Other->SetFocus();
    Idle();
    auto* Last = NewComponent<TwwDBGrid>(Fm);
    Last->Free();
    EXPECT_FALSE(TwwCustomDBGrid::KeyboardHookInstalled());
}

// A grid placed in a window that is none of our forms (through its
// ParentWindow) takes its focus from the system's: it has it while the grid or
// its cell editor holds the keys, not while a window beside it does; a grid
// that has no window yet has no focus, and the question makes it none.
TEST_F(GridData, AGridOutsideAFormHasTheFocusWhileItOrItsEditorHoldsTheKeys) {
    Open();
    auto* Hosted = NewComponent<TwwDBGrid>(Fm);
    Hosted->SetUseTFields(false);
    Hosted->Selected()->SetText("NOMBRE\t12\tNombre\tF\n");
    Hosted->SetDataSource(S);
    EXPECT_FALSE(Hosted->HasFocus());
    EXPECT_FALSE(Hosted->HandleAllocated());
    Hosted->SetParentWindow(Fm->Handle());
    Hosted->SetBounds(0, 0, 300, 150);
    ASSERT_EQ(GetParentForm(Hosted), nullptr);
    ::SetFocus(Hosted->Handle());
    Idle();
    EXPECT_TRUE(Hosted->HasFocus());
    Hosted->SetEditorMode(true);
    Idle();
    ASSERT_NE(Hosted->InplaceEditor(), nullptr);
    ASSERT_EQ(::GetFocus(), Hosted->InplaceEditor()->Handle());
    EXPECT_TRUE(Hosted->HasFocus());
    ::SetFocus(G->Handle());
    Idle();
    EXPECT_FALSE(Hosted->HasFocus());
}

// Shrunk to its rows, a grid without column lines keeps room for a
// horizontal scroll bar only when its columns are wider than it: as wide
// as they are, it shows no bar and keeps no band for one.
TEST_F(GridData, ShrunkToItsRowsAGridKeepsRoomForTheBarOnlyWhenItsColumnsOverflow) {
    G->SetOptions(G->Options() - TwwDBGridOptions{dgColLines});
    G->SetScrollBars(ssHorizontal);
    Open();
    auto Shrunk = [&](int Width) {
        G->SetBounds(0, 0, Width, 200);
        Idle();
        EXPECT_TRUE(G->ShrinkToRows()) << Width;
        return G->Height();
    };
    int Columns = 1;
    for (int C = 0; C < G->ColCount(); ++C) Columns += G->ColWidths(C);
    if (G->ShowVertScrollBar()) Columns += GetSystemMetrics(SM_CXHTHUMB) + 1;
    const int Wide = Shrunk(Columns + 40);
    EXPECT_EQ(Shrunk(Columns), Wide);
    EXPECT_EQ(Shrunk(Columns - 1), Wide + GetSystemMetrics(SM_CYHSCROLL));
}

// A click on a cell makes its record and column current, in the first
// column as in the others.
TEST_F(GridData, AClickMakesItsCellCurrentInTheFirstColumnToo) {
    Open();
    int RecNo = 1;
    for (const char* Name : {"NOTA", "NOMBRE", "CLAVE", "NOMBRE"}) {
        RecNo = RecNo % 3 + 1;
        ClickCell(G, GridColOf(G, Name), RecNo);
        Idle();
        EXPECT_EQ(G->SelectedIndex(), IndexOf(Name)) << Name;
        EXPECT_EQ(Field("NOMBRE")->AsString(), RecNo == 1 ? "Ana" : RecNo == 2 ? "Luis" : "Eva") << Name;
    }
}

// A data source or an image list freed while the grid lives is let go: the
// grid forgets it and paints on without it.
TEST_F(GridData, ASourceOrImageListFreedBeforeTheGridIsLetGo) {
    Open();
    auto* Images = NewComponent<TImageList>(Fm);
    auto* Titles = NewComponent<TImageList>(Fm);
    G->SetImageList(Images);
    G->SetTitleImageList(Titles);
    Images->Free();
    Titles->Free();
    S->Free();
    S = nullptr;
    EXPECT_EQ(G->DataSource(), nullptr);
    EXPECT_EQ(G->ImageList(), nullptr);
    EXPECT_EQ(G->TitleImageList(), nullptr);
    G->Invalidate();
    Idle();
}

// Where lines cross, the column line wins: on a coloured grid its shadow
// and highlight run unbroken through the row lines.
TEST_F(GridData, AColumnLineCrossesTheRowLines) {
    G->SetColor(clYellow);
    Open();
    const TRect R = G->CellRect(3, 2);
    const int X = R.Right, Y = R.Bottom;
    const uint32_t Shadow = RgbOf(G->LineColors()->ShadowColor());
    const uint32_t Highlight = RgbOf(G->LineColors()->HighlightColor());
    ASSERT_NE(Shadow, Highlight);
    struct Case {
        int X, Y;
        uint32_t Rgb;
    } Cases[] = {{X, Y - 3, Shadow},    {X + 1, Y - 3, Highlight}, {X, Y, Shadow},
                 {X + 1, Y, Highlight}, {X - 4, Y, Shadow},        {X + 5, Y, Shadow}};
    for (const Case& C : Cases) EXPECT_EQ(Px(G, C.X, C.Y), C.Rgb) << C.X - X << "," << C.Y - Y;
}

// The four line colours are kept in the grid's form file, each under its own
// name: a form read back colours its lines as they were set, and colours left
// as they come are not written.
TEST_F(GridData, TheLineColoursComeBackFromTheFormFileEachInItsPlace) {
    struct TColours {
        TColor Data, Highlight, Shadow, Fixed;
        bool operator==(const TColours&) const = default;
    };
    const TColours Defaults{clSilver, clBtnHighlight, clBtnShadow, clBlack};
    struct TCase {
        const char* Name;
        TColours Set;
    } Cases[] = {
        {"as they come", Defaults},
        {"data line", {clRed, clBtnHighlight, clBtnShadow, clBlack}},
        {"highlight", {clSilver, clLime, clBtnShadow, clBlack}},
        {"shadow", {clSilver, clBtnHighlight, clBlue, clBlack}},
        {"fixed lines", {clSilver, clBtnHighlight, clBtnShadow, clFuchsia}},
        {"all four", {clRed, clLime, clBlue, clFuchsia}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TForm* Holder = NewPlainForm("Rejillas", 300, 200);
        auto* Grid = NewComponent<TwwDBGrid>(Holder);
        Grid->SetName("Rejilla");
        Grid->SetParent(Holder);
        TwwGridLineColors* L = Grid->LineColors();
        L->SetDataColor(C.Set.Data);
        L->SetHighlightColor(C.Set.Highlight);
        L->SetShadowColor(C.Set.Shadow);
        L->SetFixedColor(C.Set.Fixed);
        const AnsiString Text = WriteComponentToText(Holder);
        EXPECT_EQ(Text.find("LineColors.") == AnsiString::npos, C.Set == Defaults) << Text;
        TForm* Back = NewPlainForm("RejillasLeidas", 300, 200);
        ReadComponentFromText(Back, Text);
        auto* Read = dynamic_cast<TwwDBGrid*>(Back->FindComponent("Rejilla"));
        ASSERT_NE(Read, nullptr);
        TwwGridLineColors* Got = Read->LineColors();
        EXPECT_EQ(Got->DataColor(), C.Set.Data);
        EXPECT_EQ(Got->HighlightColor(), C.Set.Highlight);
        EXPECT_EQ(Got->ShadowColor(), C.Set.Shadow);
        EXPECT_EQ(Got->FixedColor(), C.Set.Fixed);
        Holder->Free();
        Back->Free();
    }
}

// A title click is a press and a release on the same title: a release over
// a data cell of the pressed column, or over another title, clicks nothing.
// With column moving on, the release reaches the grid inside its capture.
TEST_F(GridData, ATitleClickNeedsTheReleaseOnThePressedTitle) {
    G->SetTitleButtons(true);
    std::vector<AnsiString> Clicked;
    G->OnTitleButtonClick = [&](TObject*, const AnsiString& Name) { Clicked.push_back(Name); };
    Open();
    const TRect Title = G->CellRect(1, 0), Data = G->CellRect(1, 2), Other = G->CellRect(4, 0);
    const TPoint Press(Title.Left + 4, Title.Bottom - 3);
    struct Case {
        const char* Name;
        TPoint Release;
        bool Clicks;
    } Cases[] = {{"the same title", {Title.Left + 6, Title.Bottom - 4}, true},
                 {"a data cell of the column", {Data.Left + 4, Data.Top + 3}, false},
                 {"another title", {Other.Left + 4, Other.Bottom - 3}, false}};
    for (bool Moving : {false, true}) {
        G->SetOptions(Moving ? G->Options() + TwwDBGridOptions{dgColumnResize}
                             : G->Options() - TwwDBGridOptions{dgColumnResize});
        Idle();
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Moving ? ", column moving on" : ""));
            Clicked.clear();
            // The release is queued first, for the capture loop to find.
            PostMessage(G->Handle(), WM_LBUTTONUP, 0, MakeLParam(C.Release.x, C.Release.y));
            G->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Press.x, Press.y));
            Idle();
            EXPECT_EQ(Clicked, C.Clicks ? std::vector<AnsiString>{"NOMBRE"} : std::vector<AnsiString>{});
        }
    }
}

// A title being moved follows the pointer, under the titles by the drag's
// vertical offset, as a raised button: each button of the picture with its
// left and top edges in the highlight colour and its right and bottom ones
// in black. A group grabbed on its header shows the header over its members,
// each of them raised.
TEST_F(GridData, AMovedTitleFollowsThePointerAsARaisedButton) {
    G->SetOptions(G->Options() + TwwDBGridOptions{dgColumnResize});
    G->SetDragVertOffset(40);
    Open();
    const int Nombre = GridColOf(G, "NOMBRE"), Nota = GridColOf(G, "NOTA"), Horas = GridColOf(G, "HORAS");
    const int Shift = 30;
    // The edges a raised rectangle (of the picture, at Origin) shows, as the
    // letters h (highlight) and k (black): the first mismatch, or "".
    auto Raised = [&](TPoint Origin, const TRect& R) -> std::string {
        const uint32_t Light = PixelOfColor(clBtnHighlight), Dark = PixelOfColor(clBlack);
        auto At = [&](int X, int Y, uint32_t Want, const char* Edge) -> std::string {
            const uint32_t Got = Px(G, Origin.x + X, Origin.y + Y);
            if (Got == Want) return "";
            std::ostringstream S;
            S << Edge << " edge at " << X << "," << Y << " is " << std::hex << Got;
            return S.str();
        };
        std::string Bad;
        for (int Y = R.Top + 1; Y < R.Bottom - 1 && Bad.empty(); ++Y) Bad = At(R.Left, Y, Light, "left");
        for (int X = R.Left; X < R.Right - 1 && Bad.empty(); ++X) Bad = At(X, R.Top, Light, "top");
        for (int Y = R.Top; Y < R.Bottom - 1 && Bad.empty(); ++Y) Bad = At(R.Right - 1, Y, Dark, "right");
        for (int X = R.Left; X < R.Right && Bad.empty(); ++X) Bad = At(X, R.Bottom - 1, Dark, "bottom");
        return Bad;
    };
    struct Case {
        const char* Name;
        int Col;
        bool Header;
    } Cases[] = {{"a plain title", Nombre, false}, {"a group's header", Nota, true}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        const TRect Cell = G->CellRect(K.Col, 0);
        const int Y = K.Header ? Cell.Top + 3 : Cell.Bottom - 3;
        const TPoint Start = G->ClientToScreen(TPoint(Cell.Left + 6, Y));
        const TPoint Moved(Start.x + Shift, Start.y);
        // The picture's place: the grabbed title's (the group's header
        // starts at its first member), moved with the pointer.
        const TPoint Origin(Cell.Left + Shift, Cell.Top + 40);
        std::vector<std::string> Seen;
        InputMouseMove(Start);
        InputMouseButton(0, true, Start);
        Ui().Then([Moved] { InputMouseMove(Moved); });
        Ui().Then([&] {
            const int H = Cell.Height();
            if (!K.Header) {
                Seen.push_back(Raised(Origin, TRect(0, 0, Cell.Width(), H)));
            } else {
                const int WNota = G->ColWidths(Nota), WHoras = G->ColWidths(Horas);
                Seen.push_back(Raised(Origin, TRect(0, 0, WNota + 1 + WHoras, H / 2)));
                Seen.push_back(Raised(Origin, TRect(0, H / 2, WNota, H)));
                Seen.push_back(Raised(Origin, TRect(WNota + 1, H / 2, WNota + 1 + WHoras, H)));
            }
            InputMouseButton(0, false, Start);
        });
        Idle();
        EXPECT_EQ(Ui().StepsLeft(), 0u);
        EXPECT_EQ(Seen, std::vector<std::string>(K.Header ? 3 : 1, ""))
            << "at " << Origin.x << "," << Origin.y;
    }
}

// With proportional columns the last title's right edge is the grid's and
// sizes nothing, and neither does a point outside every cell (here just
// under the last row, within its edge's sizing band); an inner title edge
// and a row edge over the indicator's cells still size.
TEST_F(GridData, ProportionalColumnsHaveNoSizingEdgeOutsideTheCells) {
    G->SetOptions(G->Options() + TwwDBGridOptions{dgProportionalColResize, dgRowResize});
    Open();
    const TRect Indicator = G->CellRect(0, 1), First = G->CellRect(1, 0);
    const TRect Last = G->CellRect(G->ColCount() - 1, 0), LastRow = G->CellRect(0, G->RowCount() - 1);
    ASSERT_GT(Indicator.Right, 8);
    ASSERT_LT(LastRow.Bottom + 2, G->ClientHeight()) << "room under the last row";
    struct Case {
        const char* Name;
        TPoint P;
        bool Sizes;
    } Cases[] = {{"an inner title edge", {First.Right + 1, First.Top + 3}, true},
                 {"the last title's edge", {Last.Right - 1, Last.Top + 3}, false},
                 {"a row edge over the indicator", {8, Indicator.Bottom}, true},
                 {"the last row's edge from above", {8, LastRow.Bottom - 1}, true},
                 {"the last row's edge from under it", {8, LastRow.Bottom + 2}, false}};
    for (const Case& C : Cases) EXPECT_EQ(G->Sizing(C.P.x, C.P.y), C.Sizes) << C.Name;
}

// A grid of proportional columns shows with its form and takes the user's
// clicks: its window is made once, without the horizontal bar such columns
// do without.
TEST_F(GridData, AGridOfProportionalColumnsShowsWithItsForm) {
    G->SetOptions(G->Options() + TwwDBGridOptions{dgProportionalColResize});
    Open();
    EXPECT_TRUE(IsWindowVisible(G->Handle()));
    EXPECT_EQ(G->ScrollBars(), ssNone);
    ClickCell(G, GridColOf(G, "HORAS"), 2);
    EXPECT_EQ(G->SelectedField()->FieldName(), "HORAS");
    EXPECT_EQ(Field("NOMBRE")->AsString(), "Luis");
}

// Dragging the title edge of a column of a group of proportional columns.
// A column before the group's last takes the drag itself, in whole
// characters of "0", and the columns left of it stay as they are; the
// group's last column shares the drag with the group's other columns in
// proportion, so that the group keeps its shape. The columns right of the
// sized one take what is left, and the columns fill the grid's width.
struct TGroupSizingCase {
    const char* Name;
    const char* Field;  // the sized column, in the group NOTA HORAS FECHA
    bool Shares;
};

void PrintTo(const TGroupSizingCase& C, std::ostream* Out) { *Out << C.Name; }

class GridGroupSizing : public GridData, public ::testing::WithParamInterface<TGroupSizingCase> {};

TEST_P(GridGroupSizing, ADragInsideAGroupChangesOnlyWhatItShould) {
    const TGroupSizingCase& C = GetParam();
    G->Selected()->SetText("NOMBRE\t12\tNombre\tF\nNOTA\t6\tNota\tF\tDatos\nHORAS\t6\tHoras\tF\tDatos\n"
                           "FECHA\t9\tFecha\tF\tDatos\nCLAVE\t4\tClave\tT\n");
    G->SetOptions(G->Options() + TwwDBGridOptions{dgProportionalColResize, dgColumnResize});
    Open();
    const int First = GridColOf(G, "NOTA"), Sized = GridColOf(G, C.Field), Last = GridColOf(G, "FECHA");
    ASSERT_EQ(Last - First, 2);
    auto Widths = [&] {
        std::vector<int> W;
        for (int Col = 0; Col < G->ColCount(); ++Col) W.push_back(G->ColWidths(Col));
        return W;
    };
    const std::vector<int> Before = Widths();
    const int Delta = 20;
    DragTitleEdge(G, Sized, Delta);
    const std::vector<int> After = Widths();
    // The width the drag gave, as the column's Selected line keeps it.
    const int W = ZeroWidthOf(G);
    const TwwSelectedLine Line = TwwSelectedLine::Parse(G->Selected()->Strings(Sized - G->IndicatorOffset()));
    ASSERT_EQ(Line.Part(spFieldName), C.Field);
    const int Dragged = Line.WidthInChars() * W + 4;
    ASSERT_NEAR(Dragged, Before[Sized] + Delta, W) << "whole characters near where the drag ended";
    for (int Col = 0; Col < First; ++Col) EXPECT_EQ(After[Col], Before[Col]) << "column " << Col;
    if (!C.Shares) {
        for (int Col = First; Col < Sized; ++Col) EXPECT_EQ(After[Col], Before[Col]) << "column " << Col;
        EXPECT_EQ(After[Sized], Dragged);
    } else {
        int GroupBefore = 0, GroupAfter = 0;
        for (int Col = First; Col <= Last; ++Col) {
            GroupBefore += Before[Col];
            GroupAfter += After[Col];
        }
        EXPECT_EQ(GroupAfter - GroupBefore, Dragged - Before[Sized]) << "the group takes the drag";
        for (int Col = First; Col <= Last; ++Col) {
            EXPECT_GT(After[Col], Before[Col]) << "column " << Col;
            EXPECT_NEAR(After[Col], Before[Col] * GroupAfter / double(GroupBefore), 1.0)
                << "column " << Col << ": its part of the group";
        }
    }
    int Used = 0;
    for (int Width : After) Used += Width + 1;
    EXPECT_EQ(Used, G->ClientWidth());
}

INSTANTIATE_TEST_SUITE_P(Cases, GridGroupSizing,
                         ::testing::Values(TGroupSizingCase{"FirstOfTheGroup", "NOTA", false},
                                           TGroupSizingCase{"MiddleOfTheGroup", "HORAS", false},
                                           TGroupSizingCase{"LastOfTheGroup", "FECHA", true}),
                         [](const ::testing::TestParamInfo<TGroupSizingCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// A double click on a title's right edge sizes the column to its widest
// value in whole characters, rounded up, so that the widest value fits.
TEST_F(GridData, ADoubleClickOnATitleEdgeFitsTheWidestValue) {
    G->SetOptions(G->Options() + TwwDBGridOptions{dgDblClickColSizing});
    Open();
    GoTo(2, "NOMBRE");
    Keys("Bartolom\xE9 Mitre Sol{Down}");
    T->First();
    T->MoveBy(1);
    ASSERT_EQ(Field("NOMBRE")->AsString(), "Bartolom\xE9 Mitre Sol");
    TBitmap B;
    B.SetSize(1, 1);
    B.Canvas()->Font()->Assign(G->Font());
    const int Widest = B.Canvas()->TextWidth("Bartolom\xE9 Mitre Sol");
    const int W0 = B.Canvas()->TextWidth("0");
    ASSERT_NE(Widest % W0, 0) << "a width between whole characters";
    const TRect Title = G->CellRect(1, 0);
    Ui().DoubleClick(G->ClientToScreen(TPoint(Title.Right + 2, Title.Top + 3)));
    Idle();
    const int Chars = (Widest + W0 - 1) / W0;
    EXPECT_EQ(G->Selected()->Strings(0), "NOMBRE\t" + std::to_string(Chars) + "\tNombre\tF");
    EXPECT_EQ(G->ColWidths(1), Chars * W0 + 4);
    EXPECT_GE(G->ColWidths(1), Widest + 4);
}

// Tab goes on to the columns that can be typed into: a read-only column is
// passed over, and so is a calculated one unless the grid edits calculated
// fields. From FECHA of the first record, CLAVE (read-only) and MOMENTO
// (calculated) are the last columns.
TEST_F(GridData, TabPassesOverCalculatedColumnsUnlessTheGridEditsThem) {
    const struct {
        bool EditCalculated;
        const char* Goes;
        int RecNo;
    } Cases[] = {{false, "NOMBRE", 2}, {true, "MOMENTO", 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.EditCalculated ? "editing calculated fields" : "not editing calculated fields");
        T->Close();
        G->SetEditCalculated(C.EditCalculated);
        Open();
        GoTo(1, "FECHA");
        Keys("{Tab}");
        EXPECT_EQ(G->SelectedField()->FieldName(), C.Goes);
        EXPECT_EQ(T->RecNo(), C.RecNo);
        EXPECT_EQ(T->State(), dsBrowse);
    }
}

// Ditto: a key copies into the current record the value the record before
// it (or after it) holds, field by field, the OnDitto handler asked first.
// F5 copies the current field, F6 the whole record; a field whose column
// cannot be typed into takes nothing, and with wwdoSkipReadOnlyFields it
// is not offered at all. Where no record is on the side asked for, nothing
// changes and the table stays browsing.
TEST_F(GridData, DittoCopiesTheValuesOfTheRecordBeforeOrAfter) {
    const struct {
        const char* Name;
        TwwDittoDirection Direction;
        TwwDittoOptions Options;
        const char* Key;
        int RecNo;
        const char* Offered;  // what OnDitto is asked, field=value, in order
        const char* Row;      // NOMBRE NOTA HORAS CLAVE of the record afterwards
    } Cases[] = {
        {"field from the one before", wwDittoPrior, {}, "{F5}", 2, "NOTA=7", "Luis 7 4 B2"},
        {"field, none before", wwDittoPrior, {}, "{F5}", 1, "", "Ana 7 3 A1"},
        {"field from the one after", wwDittoNext, {}, "{F5}", 2, "NOTA=9", "Luis 9 4 B2"},
        {"field, none after", wwDittoNext, {}, "{F5}", 3, "", "Eva 9 2 C3"},
        {"field, the one before first", wwDittoPriorOrNext, {}, "{F5}", 2, "NOTA=7", "Luis 7 4 B2"},
        {"field, after where none is before", wwDittoPriorOrNext, {}, "{F5}", 1, "NOTA=5,5", "Ana 5,5 3 A1"},
        {"record, the read-only column keeps its value",
         wwDittoPrior,
         {},
         "{F6}",
         2,
         "NOMBRE=Ana NOTA=7 HORAS=3 FECHA= CLAVE=A1 MOMENTO=",
         "Ana 7 3 B2"},
        {"record, read-only fields not offered",
         wwDittoPrior,
         {wwdoSkipReadOnlyFields},
         "{F6}",
         2,
         "NOMBRE=Ana NOTA=7 HORAS=3 FECHA= MOMENTO=",
         "Ana 7 3 B2"},
    };
    G->DittoAttributes()->SetShortCutDittoField(ShortCut(VK_F5, {}));
    G->DittoAttributes()->SetShortCutDittoRecord(ShortCut(VK_F6, {}));
    std::string Offered;
    G->OnDitto = [&](TObject*, TDataSet*, TField* F, AnsiString& Value, bool&) {
        Offered += (Offered.empty() ? "" : " ") + F->FieldName() + "=" + Value;
    };
    Open();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G->DittoAttributes()->SetDittoDirection(C.Direction);
        G->DittoAttributes()->SetOptions(C.Options);
        GoTo(C.RecNo, "NOTA");
        Offered.clear();
        Keys(C.Key);
        EXPECT_EQ(Offered, C.Offered);
        EXPECT_EQ(T->State(), *C.Offered ? dsEdit : dsBrowse);
        EXPECT_EQ(Field("NOMBRE")->AsString() + " " + Field("NOTA")->AsString() + " " +
                      Field("HORAS")->AsString() + " " + Field("CLAVE")->AsString(),
                  C.Row);
        T->Cancel();
    }
}

// While a new row is being typed the vertical bar stays where the record
// it was begun on stood: the new row has no record number yet.
TEST_F(GridData, TheScrollBarStaysWhileANewRowIsTyped) {
    Open();
    for (const char* Key : {"{Ins}", "{Down}"}) {
        SCOPED_TRACE(Key);
        GoTo(3, "NOMBRE");
        ASSERT_EQ(ScrollBar().nPos, 3);
        Keys(Key);
        ASSERT_EQ(T->State(), dsInsert);
        EXPECT_EQ(ScrollBar().nPos, 3);
        Keys("Rosa");
        EXPECT_EQ(ScrollBar().nPos, 3);
        Keys("{Esc}{Esc}");
        ASSERT_EQ(T->State(), dsBrowse);
    }
}

// A field asked to take the focus (as a post refused for one of its fields
// does) makes its column current and brings it into view, leaving the
// column it was on as any move does; also the first column, where the
// scrolling part of the grid begins.
TEST_F(GridData, AFieldTakingTheFocusBringsItsColumnIntoView) {
    std::vector<std::string> Log;
    G->OnColExit = [&](TObject*) { Log.push_back("exit " + G->SelectedField()->FieldName()); };
    G->OnColEnter = [&](TObject*) { Log.push_back("enter " + G->SelectedField()->FieldName()); };
    G->SetWidth(220);
    Open();
    for (const char* Name : {"NOMBRE", "NOTA"}) {
        SCOPED_TRACE(Name);
        GoTo(1, "MOMENTO");
        ASSERT_GT(G->LeftCol(), GridColOf(G, Name));
        Log.clear();
        Field(Name)->FocusControl();
        Idle();
        EXPECT_EQ(G->SelectedField()->FieldName(), Name);
        EXPECT_EQ(G->LeftCol(), GridColOf(G, Name));
        EXPECT_EQ(Log, (std::vector<std::string>{"exit MOMENTO", "enter " + std::string(Name)}));
    }
}

// With an active record colour the record the grid stands on is painted in
// it across its row, its current cell in the highlight colour; the other
// rows keep the grid's colour. The point read is beside the text: right of
// a name, left of a number.
TEST_F(GridData, TheActiveRecordColourPaintsTheRowOfTheCurrentRecord) {
    G->PaintOptions()->SetActiveRecordColor(clYellow);
    Open();
    auto Background = [&](const char* Name, int Row) {
        const int Col = GridColOf(G, Name);
        const TRect R = CellOf(G, Col, Row);
        return Px(G, Col == 1 ? R.Right - 3 : R.Left + 3, (R.Top + R.Bottom) / 2);
    };
    for (int RecNo : {1, 2, 3}) {
        SCOPED_TRACE(RecNo);
        GoTo(RecNo, "NOTA");
        G->Invalidate();
        Idle();
        for (int Row = 1; Row <= 3; ++Row) {
            const bool Current = Row == RecNo;
            EXPECT_EQ(Background("NOMBRE", Row), RgbOf(Current ? clYellow : G->Color())) << Row;
            EXPECT_EQ(Background("NOTA", Row), RgbOf(Current ? clHighlight : G->Color())) << Row;
            EXPECT_EQ(Background("HORAS", Row), RgbOf(Current ? clYellow : G->Color())) << Row;
        }
    }
}

// The active record colour marks the row only while the grid has the
// focus: the row turns back to the grid's colour as the focus leaves, and
// takes the colour again as the focus comes back, with nothing else
// repainting it.
TEST_F(GridData, TheActiveRecordColourComesAndGoesWithTheFocus) {
    auto* Other = NewComponent<TwwDBEdit>(Fm);
    Other->SetParent(Fm);
    Other->SetBounds(10, 170, 80, 20);
    G->SetHeight(160);
    G->PaintOptions()->SetActiveRecordColor(clYellow);
    Open();
    GoTo(2, "NOTA");
    const TRect R = CellOf(G, GridColOf(G, "NOMBRE"), 2);
    auto Background = [&] { return Px(G, R.Right - 3, (R.Top + R.Bottom) / 2); };
    EXPECT_EQ(Background(), RgbOf(clYellow));
    Other->SetFocus();
    Idle();
    EXPECT_EQ(Background(), RgbOf(G->Color()));
    G->SetFocus();
    Idle();
    EXPECT_EQ(Background(), RgbOf(clYellow));
}

// Up from a new row nobody typed into drops the row and goes on up: from a
// row inserted before the second record to the first, from a row appended
// after the last one back to the last.
TEST_F(GridData, UpFromAnUntouchedNewRowDropsItAndGoesUp) {
    Open();
    const struct {
        const char* Keys;
        int From;
        const char* Lands;
    } Cases[] = {{"{Ins}", 2, "Ana"}, {"{Down}", 3, "Eva"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Keys);
        GoTo(C.From, "NOMBRE");
        Keys(C.Keys);
        ASSERT_EQ(T->State(), dsInsert);
        Keys("{Up}");
        EXPECT_EQ(T->State(), dsBrowse);
        EXPECT_EQ(T->RecordCount(), 3);
        EXPECT_EQ(Field("NOMBRE")->AsString(), C.Lands);
    }
}

// What the keys may add to the table and take from it, on its last record:
// Down past the end appends a record, Ins inserts one and Ctrl+Del deletes
// the current one, each only where the key options allow it, the grid may
// be typed into and is not read-only.
TEST_F(GridData, KeysAddAndDeleteRecordsOnlyWhereTheGridAllows) {
    const TwwDBGridKeyOptions Both{dgAllowDelete, dgAllowInsert};
    const struct {
        const char* Key;
        TwwDBGridKeyOptions KeyOptions;
        bool Editing, ReadOnly;
        TDataSetState State;
        int Count;
    } Cases[] = {
        {"{Down}", Both, true, false, dsInsert, 3},
        {"{Down}", {dgAllowDelete}, true, false, dsBrowse, 3},
        {"{Ins}", Both, true, false, dsInsert, 3},
        {"{Ins}", {dgAllowDelete}, true, false, dsBrowse, 3},
        {"{Ins}", Both, false, false, dsBrowse, 3},
        {"{Ins}", Both, true, true, dsBrowse, 3},
        {"{C+Del}", {dgAllowInsert}, true, false, dsBrowse, 3},
        {"{C+Del}", Both, false, false, dsBrowse, 3},
        {"{C+Del}", Both, true, false, dsBrowse, 2},
    };
    Open();
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Key) + (C.KeyOptions.Contains(dgAllowInsert) ? "" : ", no insert") +
                     (C.KeyOptions.Contains(dgAllowDelete) ? "" : ", no delete") +
                     (C.Editing ? "" : ", no editing") + (C.ReadOnly ? ", read-only" : ""));
        G->SetKeyOptions(C.KeyOptions);
        G->SetOptions(C.Editing ? G->Options().Include(dgEditing).Exclude(dgConfirmDelete)
                                : G->Options().Exclude(dgEditing).Exclude(dgConfirmDelete));
        G->SetReadOnly(C.ReadOnly);
        GoTo(3, "NOMBRE");
        Keys(C.Key);
        EXPECT_EQ(T->State(), C.State);
        if (T->State() == dsInsert) T->Cancel();
        EXPECT_EQ(T->RecordCount(), C.Count);
    }
    EXPECT_TRUE(Answers.Texts().empty());
}

// Shift+Tab from the first column goes to the last column of the record
// before (MOMENTO, as the grid edits calculated fields); Tab from the last
// to the first of the next. From the first column of a row inserted at the
// top, Shift+Tab leaves the row as Up does: a typed row is posted, an
// untouched one dropped.
TEST_F(GridData, TabAndShiftTabWrapToTheNeighbourRecords) {
    G->SetEditCalculated(true);
    Open();
    GoTo(2, "NOMBRE");
    Keys("{S+Tab}");
    EXPECT_EQ(T->RecNo(), 1);
    EXPECT_EQ(G->SelectedField()->FieldName(), "MOMENTO");
    Keys("{Tab}");
    EXPECT_EQ(T->RecNo(), 2);
    EXPECT_EQ(G->SelectedField()->FieldName(), "NOMBRE");
    for (const char* Typed : {"", "Rosa"}) {
        SCOPED_TRACE(std::string("typed \"") + Typed + "\"");
        GoTo(1, "NOMBRE");
        Keys(std::string("{Ins}") + Typed);
        ASSERT_EQ(T->State(), dsInsert);
        Keys("{S+Tab}");
        EXPECT_EQ(T->State(), dsBrowse);
        EXPECT_EQ(T->RecordCount(), *Typed ? 4 : 3);
    }
}

// Shift+Tab from the first column of the first record has no record before
// it to go to: the cell stays where it is, in the same record, unedited,
// however the user came to that record (the data set learns it stands at
// its beginning only when a move back finds nothing). From the second
// record it goes on to the last column of the first.
TEST_F(GridData, ShiftTabFromTheFirstCellOfTheFirstRecordStaysThere) {
    struct {
        const char* How;
        int From;
        const char* Keys;
    } Cases[] = {{"opened on it", 1, ""}, {"up from the second", 2, "{Up}"}, {"up twice", 3, "{Up}{Up}"}};
    Open();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.How);
        GoTo(C.From, "NOMBRE");
        Keys(C.Keys);
        ASSERT_EQ(T->RecNo(), 1);
        Keys("{S+Tab}");
        EXPECT_EQ(T->RecNo(), 1);
        EXPECT_EQ(G->SelectedField()->FieldName(), "NOMBRE");
        EXPECT_EQ(T->State(), dsBrowse);
    }
    GoTo(2, "NOMBRE");
    Keys("{S+Tab}");
    EXPECT_EQ(T->RecNo(), 1);
    EXPECT_EQ(G->SelectedField()->FieldName(), "FECHA");
}

// Tab from the last column of the last record of a grid that may not add a
// record (read-only, or without the insert key option) has nowhere to go:
// the cell stays in that column, no record added.
TEST_F(GridData, TabFromTheLastCellOfTheLastRecordStaysWhereNoRecordMayBeAdded) {
    const TwwDBGridKeyOptions Both{dgAllowInsert, dgAllowDelete};
    struct {
        const char* How;
        bool ReadOnly;
        TwwDBGridKeyOptions KeyOptions;
    } Cases[] = {{"read-only", true, Both}, {"no insert key", false, {dgAllowDelete}}};
    Open();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.How);
        G->SetReadOnly(C.ReadOnly);
        G->SetKeyOptions(C.KeyOptions);
        GoTo(3, "FECHA");
        Keys("{Tab}");
        EXPECT_EQ(T->RecNo(), 3);
        EXPECT_EQ(G->SelectedField()->FieldName(), "FECHA");
        EXPECT_EQ(T->State(), dsBrowse);
        EXPECT_EQ(T->RecordCount(), 3);
    }
}

}  // namespace

// With dgFixedResizable the fixed data column is sized by dragging its
// title's edge (to whole characters near where the drag ended); the
// indicator column is not sized.
TEST_F(GridData, AFixedColumnIsSizedByItsTitleEdgeButNotTheIndicator) {
    G->SetOptions(G->Options() + TwwDBGridOptions{dgIndicator, dgColumnResize, dgFixedResizable});
    G->SetFixedCols(1);
    Open();
    const int Nombre = G->IndicatorOffset();
    ASSERT_EQ(Nombre, 1);
    ASSERT_EQ(G->TCustomGrid::FixedCols(), 2);
    const int Width = G->ColWidths(Nombre), Indicator = G->ColWidths(0);
    DragTitleEdge(G, Nombre, 20);
    EXPECT_NEAR(G->ColWidths(Nombre), Width + 20, ZeroWidthOf(G));
    const int Sized = G->ColWidths(Nombre);
    DragTitleEdge(G, 0, 20);
    EXPECT_EQ(G->ColWidths(0), Indicator);
    EXPECT_EQ(G->ColWidths(Nombre), Sized);
}
