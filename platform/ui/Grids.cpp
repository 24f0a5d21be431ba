/*
 * Draws and drives a scrolling grid of cells in a Win32 window. TCustomGrid holds counts, sizes,
 * scroll position and selection, TDrawGrid passes its hooks to events, TStringGrid stores a text
 * and an object per cell, and TInplaceEdit is the edit box laid over the current cell. Painting,
 * hit testing and scrolling measure both axes afresh through CalcDrawInfo. Input moves the grid
 * through MoveCurrent, MoveAnchor and MoveTopLeft, which invalidate what changed, while FGridState
 * tells which mouse drag is under way. The editor's text returns through SetEditText when the
 * editor hides, so FInplaceCol and FInplaceRow must name its cell until then.
 */
#include "platform/ui/Grids.h"

#include <algorithm>
#include <functional>

#include "platform/classes/Filer.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_ENUM(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",
                      "goRangeSelect", "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving",
                      "goColMoving", "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor",
                      "goThumbTracking")

ZELMOR_IMPLEMENT_CLASS(TCustomGrid, TCustomControl)
ZELMOR_IMPLEMENT_COMPONENT(TDrawGrid, TCustomGrid)
ZELMOR_IMPLEMENT_COMPONENT(TStringGrid, TDrawGrid)
ZELMOR_IMPLEMENT_COMPONENT(TInplaceEdit, TCustomMaskEdit)

namespace {

// The timer that scrolls while the mouse drags a selection or a column out of the grid.
constexpr uintptr_t ScrollTimerId = 1;
// SetTimer takes milliseconds. Each tick scrolls by one cell per direction, so a drag held past
// the edge runs at no more than about 16 cells a second (1000 / 60).
constexpr UINT ScrollTimerInterval = 60;

// Throws and does not return, so the code after a failed range check may rely on a valid index
// without an else.
[[noreturn]] void InvalidOp(const char* Message) { throw EInvalidGridOperation(Message); }
constexpr const char* SIndexOutOfRange = "Grid index out of range";
constexpr const char* SFixedColTooBig = "Fixed column count must be less than column count";
constexpr const char* SFixedRowTooBig = "Fixed row count must be less than row count";

// Where a cell lies on its axis: false when it is not shown (hidden,
// scrolled away, beyond the client area, or of no size).
bool AxisSpan(const TGridAxisDrawInfo& A, int Index, int& Lo, int& Hi) {
    if (Index < 0 || Index >= A.GridCellCount) return false;
    int Extent = A.GetExtent(Index);
    // A hidden column (-1) and a row of height 0 both end here: neither has a span, and Lo and Hi
    // stay unwritten. Callers may read them only after a true answer.
    if (Extent <= 0) return false;
    int Pos = 0;
    if (Index < A.FixedCellCount) {
        for (int I = 0; I < Index; ++I) Pos += A.Advance(I);
    } else {
        if (Index < A.FirstGridCell) return false;
        Pos = A.FixedBoundary;
        // Scrolling cells are laid out from the fixed boundary on, beginning with the first one
        // shown. With FixedBoundary 65, FirstGridCell 3 and cells of 64 plus a line of 1, cell 4
        // starts at 65 + 65 = 130. The loop gives up at the client edge, where the test below
        // rejects the cell.
        for (int I = A.FirstGridCell; I < Index && Pos < A.GridExtent; ++I) Pos += A.Advance(I);
    }
    if (Pos >= A.GridExtent) return false;
    Lo = Pos;
    // A cell cut by the client edge reports just its shown part: a cell at 180 of width 64 in an
    // extent of 200 spans 180 to 200.
    Hi = std::min(Pos + Extent, A.GridExtent);
    return true;
}

// The span of the shown cells among From..To.
bool AxisRange(const TGridAxisDrawInfo& A, int From, int To, int& Lo, int& Hi) {
    if (From > To) return false;
    // The cell after the last fully visible one may still show in part, so it belongs to the
    // range. Cells further on cannot show, and leaving them out keeps a range over a long grid
    // short.
    int Last = std::min(To, std::min(A.LastFullVisibleCell + 1, A.GridCellCount - 1));
    bool Any = false;
    for (int I = std::max(From, 0); I <= Last; ++I) {
        // Cells between the fixed ones and the first scrolled one are out of view. With one fixed
        // cell and FirstGridCell 5, a range of 0..7 looks at 0, then jumps from 1 to 5. The test
        // after it is needed because the jump may pass the end of the range.
        if (I >= A.FixedCellCount && I < A.FirstGridCell) I = A.FirstGridCell;
        if (I > Last) break;
        int L, H;
        if (!AxisSpan(A, I, L, H)) continue;
        if (!Any) Lo = L;
        Hi = H;
        Any = true;
    }
    return Any;
}

// The cell of the axis under a client coordinate, -1 for none.
int AxisCellAt(const TGridAxisDrawInfo& A, int N) {
    int Start, Stop, Line;
    // A coordinate in the fixed part is searched among the fixed cells, any other from the first
    // scrolled cell. A negative coordinate also takes this branch and would answer cell 0 when
    // there are fixed cells, which is why MouseCoord tests the sign itself.
    if (N < A.FixedBoundary) {
        Start = 0;
        Stop = A.FixedCellCount - 1;
        Line = 0;
    } else {
        Start = A.FirstGridCell;
        Stop = A.GridCellCount - 1;
        Line = A.FixedBoundary;
    }
    for (int I = Start; I <= Stop; ++I) {
        // The line after a cell counts as part of it: with a width of 64 and a line of 1,
        // coordinates 0 to 64 give cell 0 and 65 gives cell 1. A hidden column advances by 0 and
        // so is passed over.
        Line += A.Advance(I);
        if (N < Line) return I;
        // Once a cell reaches past the client area no later one can show, so the search ends with
        // -1. A cell cut by the edge has been tested by then and still answers for the part beyond
        // it.
        if (Line > A.GridExtent) break;
    }
    return -1;
}

// Puts the smaller coordinates first whichever way the two corners lie. Selection depends on this,
// since the anchor may stand on any side of the current cell.
TGridRect NormalGridRect(TGridCoord A, TGridCoord B) {
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

}  // namespace

// Both getters throw for an index out of range, so a loop over an axis has to stay below
// GridCellCount.
int TGridAxisDrawInfo::GetExtent(int Index) const {
    return Columns ? Grid->ColWidths(Index) : Grid->RowHeights(Index);
}

// The step from one cell's start to the next. A width of 64 with a line of 1 gives 65, a width of
// 0 still gives 1 for its line, and a hidden column of -1 gives 0 because it loses its line too.
// Drawing has to step in the same way or lines and cells drift apart.
int TGridAxisDrawInfo::Advance(int Index) const {
    int Extent = GetExtent(Index);
    return Extent < 0 ? 0 : Extent + EffectiveLineWidth;
}

// ---------------------------------------------------------------------------
// TCustomGrid: construction and properties
// ---------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // The captured mouse keeps sending moves and the release here after it leaves the window,
    // which selecting, sizing and moving by drag need to finish.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(Left(), Top(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    Initialize();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::DescribeProperties(TPropertyTable& T) {
    using C = TCustomGrid;
    // The counts stand before the fixed counts. SetFixedCols and SetFixedRows throw when their
    // value is not below the count in force, so values applied in this order meet the right limit.
    T.Property("ColCount", &C::ColCount, &C::SetColCount).Default(5);
    T.Property("DefaultColWidth", &C::DefaultColWidth, &C::SetDefaultColWidth).Default(64);
    T.Property("DefaultRowHeight", &C::DefaultRowHeight, &C::SetDefaultRowHeight).Default(24);
    T.Property("DefaultDrawing", &C::DefaultDrawing, &C::SetDefaultDrawing).Default(true);
    T.Property("FixedColor", &C::FixedColor, &C::SetFixedColor).OfType(ColorTypeInfo()).Default(clBtnFace);
    T.Property("FixedCols", &C::FixedCols, &C::SetFixedCols).Default(1);
    T.Property("RowCount", &C::RowCount, &C::SetRowCount).Default(5);
    T.Property("FixedRows", &C::FixedRows, &C::SetFixedRows).Default(1);
    T.Property("GridLineWidth", &C::GridLineWidth, &C::SetGridLineWidth).Default(1);
    T.Property("Options", &C::Options, &C::SetOptions)
        .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    T.Property("ScrollBars", &C::ScrollBars, &C::SetScrollBars).Default(ssBoth);
    T.Property("BorderStyle", &C::BorderStyle, &C::SetBorderStyle).Default(bsSingle);
}

namespace {

// A list of sizes, one per column or row, as form files hold ColWidths and RowHeights.
void ReadSizes(TReader& Reader, int Count, const std::function<void(int, int)>& Set) {
    Reader.ReadListBegin();
    for (int I = 0; !Reader.EndOfList(); ++I) {
        int Value = Reader.ReadInteger();
        // Entries beyond the present count are read and dropped, so that the reader still reaches
        // the end of the list. A list shorter than the count leaves the remaining sizes as they
        // are.
        if (I < Count) Set(I, Value);
    }
    Reader.ReadListEnd();
}

void WriteSizes(TWriter& Writer, int Count, const std::function<int(int)>& Get) {
    Writer.WriteListBegin();
    for (int I = 0; I < Count; ++I) Writer.WriteInteger(Get(I));
    Writer.WriteListEnd();
}

}  // namespace

// Adds the size lists, which are no plain properties. The last argument tells whether there is a
// list to write: an empty one means that the default size holds for the whole axis. The readers
// store through the setters and use the count of that moment, so the counts must be in place
// before the sizes are read.
void TCustomGrid::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    Filer->DefineProperty(
        "ColWidths",
        [this](TReader& R) { ReadSizes(R, FColCount, [this](int I, int V) { SetColWidths(I, V); }); },
        [this](TWriter& W) { WriteSizes(W, FColCount, [this](int I) { return ColWidths(I); }); },
        !FColWidths.empty());
    Filer->DefineProperty(
        "RowHeights",
        [this](TReader& R) { ReadSizes(R, FRowCount, [this](int I, int V) { SetRowHeights(I, V); }); },
        [this](TWriter& W) { WriteSizes(W, FRowCount, [this](int I) { return RowHeights(I); }); },
        !FRowHeights.empty());
}

// Puts view, current cell and anchor back on the first scrolling cell, which drops the selection
// without asking SelectCell. With goRowSelect the anchor goes to the last column, so that the
// selection between it and the current cell spans the row.
void TCustomGrid::Initialize() {
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

// The one way to new counts. Everything that holds a column or row index is brought back into
// range before SizeChanged and the window updates run, so that these meet a consistent grid.
// Callers pass at least 1, otherwise the fixed counts below would become negative.
void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount) {
    int OldColCount = FColCount, OldRowCount = FRowCount;
    FColCount = NewColCount;
    FRowCount = NewRowCount;
    if (FFixedCols >= FColCount) FFixedCols = FColCount - 1;
    if (FFixedRows >= FRowCount) FFixedRows = FRowCount - 1;
    // Only lists in use are resized; an empty one keeps meaning that every entry has the default.
    // New columns get the default width and are tab stops, and sizes cut off here are lost if the
    // grid grows again.
    if (!FColWidths.empty()) FColWidths.resize(static_cast<size_t>(FColCount), FDefaultColWidth);
    if (!FTabStops.empty()) FTabStops.resize(static_cast<size_t>(FColCount), true);
    if (!FRowHeights.empty()) FRowHeights.resize(static_cast<size_t>(FRowCount), FDefaultRowHeight);
    // std::clamp requires that its lower bound does not exceed the upper, hence the max around the
    // upper one.
    auto Clamp = [](TGridCoord& C, int MinX, int MinY, int MaxX, int MaxY) {
        C.X = std::clamp(C.X, MinX, std::max(MinX, MaxX));
        C.Y = std::clamp(C.Y, MinY, std::max(MinY, MaxY));
    };
    Clamp(FCurrent, FFixedCols, FFixedRows, FColCount - 1, FRowCount - 1);
    Clamp(FAnchor, FFixedCols, FFixedRows, FColCount - 1, FRowCount - 1);
    Clamp(FTopLeft, FFixedCols, FFixedRows, FColCount - 1, FRowCount - 1);
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    // The cell being edited no longer exists. Forgetting it before UpdateEdit keeps HideEdit from
    // writing the editor's text to a cell outside the grid.
    if (FInplaceCol >= FColCount || FInplaceRow >= FRowCount) FInplaceCol = FInplaceRow = -1;
    SizeChanged(OldColCount, OldRowCount);
    InvalidateGrid();
    if (HandleAllocated()) {
        UpdateScrollRange();
        UpdateEdit();
    }
}

// A count below 1 becomes 1, and the fixed columns give way rather than refuse the new count: with
// 3 fixed columns, setting 2 columns leaves 1 fixed, so one column can still scroll.
void TCustomGrid::SetColCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == FColCount) return;
    if (Value <= FFixedCols) FFixedCols = Value - 1;
    ChangeSize(Value, FRowCount);
}

void TCustomGrid::SetRowCount(int Value) {
    if (Value < 1) Value = 1;
    if (Value == FRowCount) return;
    if (Value <= FFixedRows) FFixedRows = Value - 1;
    ChangeSize(FColCount, Value);
}

// Unlike SetColCount this one throws instead of adjusting, and does so before any field changes. A
// new value resets the current cell, the selection and the view through Initialize, since each of
// them may lie in what is now the fixed part.
void TCustomGrid::SetFixedCols(int Value) {
    if (Value == FFixedCols) return;
    if (Value < 0) InvalidOp(SIndexOutOfRange);
    if (Value >= FColCount) InvalidOp(SFixedColTooBig);
    FFixedCols = Value;
    Initialize();
    InvalidateGrid();
    if (HandleAllocated()) UpdateScrollRange();
}

void TCustomGrid::SetFixedRows(int Value) {
    if (Value == FFixedRows) return;
    if (Value < 0) InvalidOp(SIndexOutOfRange);
    if (Value >= FRowCount) InvalidOp(SFixedRowTooBig);
    FFixedRows = Value;
    Initialize();
    InvalidateGrid();
    if (HandleAllocated()) UpdateScrollRange();
}

namespace {

// A size of a column or row: the list stays empty while every size is the default.
int SizeOf(const std::vector<int>& Sizes, int Count, int Default, int Index) {
    // The index is checked even while the list is empty, so a wrong one throws whether or not
    // single sizes were set. A list that exists has Count entries, which ChangeSize keeps up, so
    // the checked index fits it.
    if (Index < 0 || Index >= Count) InvalidOp(SIndexOutOfRange);
    return Sizes.empty() ? Default : Sizes[static_cast<size_t>(Index)];
}

// Answers whether the size changed.
bool StoreSize(std::vector<int>& Sizes, int Count, int Default, int Index, int Value) {
    if (Index < 0 || Index >= Count) InvalidOp(SIndexOutOfRange);
    // The list comes into being with the first size that differs. With 5 columns of 64, setting
    // column 2 to 100 gives 64, 64, 100, 64, 64. It stays after that, even when the sizes go back
    // to the default one by one.
    if (Sizes.empty()) {
        if (Value == Default) return false;
        Sizes.assign(static_cast<size_t>(Count), Default);
    }
    int& Slot = Sizes[static_cast<size_t>(Index)];
    if (Slot == Value) return false;
    Slot = Value;
    return true;
}

}  // namespace

int TCustomGrid::ColWidths(int Index) const { return SizeOf(FColWidths, FColCount, FDefaultColWidth, Index); }

// Anything below -1 becomes -1, the width of a hidden column. Setting the width already stored
// does nothing, so ColWidthsChanged tells of real changes.
void TCustomGrid::SetColWidths(int Index, int Value) {
    if (!StoreSize(FColWidths, FColCount, FDefaultColWidth, Index, std::max(Value, -1))) return;
    InvalidateGrid();
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int Index) const {
    return SizeOf(FRowHeights, FRowCount, FDefaultRowHeight, Index);
}

// Rows stop at 0 and have no hidden value like the columns' -1, so a row of height 0 still takes
// the room of its line.
void TCustomGrid::SetRowHeights(int Index, int Value) {
    if (!StoreSize(FRowHeights, FRowCount, FDefaultRowHeight, Index, std::max(Value, 0))) return;
    InvalidateGrid();
    RowHeightsChanged();
}

// Drops all single widths, even when the default itself stays the same; columns hidden by -1 show
// again. The list must be emptied before ColWidthsChanged measures the grid.
void TCustomGrid::SetDefaultColWidth(int Value) {
    FColWidths.clear();
    FDefaultColWidth = Value;
    ColWidthsChanged();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
    FRowHeights.clear();
    FDefaultRowHeight = Value;
    RowHeightsChanged();
    InvalidateGrid();
}

void TCustomGrid::SetGridLineWidth(int Value) {
    if (Value < 0) Value = 0;
    if (Value == FGridLineWidth) return;
    FGridLineWidth = Value;
    InvalidateGrid();
    if (HandleAllocated()) UpdateScrollRange();
}

bool TCustomGrid::TabStops(int Index) const {
    if (Index < 0 || Index >= FColCount) InvalidOp(SIndexOutOfRange);
    // An empty list means that every column is a tab stop, in the same way as the size lists;
    // SetTabStops fills it at the first false.
    return FTabStops.empty() || FTabStops[static_cast<size_t>(Index)];
}

void TCustomGrid::SetTabStops(int Index, bool Value) {
    if (Index < 0 || Index >= FColCount) InvalidOp(SIndexOutOfRange);
    if (FTabStops.empty()) {
        if (Value) return;
        FTabStops.assign(static_cast<size_t>(FColCount), true);
    }
    FTabStops[static_cast<size_t>(Index)] = Value;
}

// The width of what shows, not of all columns together: once the columns pass the client area,
// GridBoundary is cut to its edge. GridHeight works the same way for rows.
int TCustomGrid::GridWidth() const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    return D.Horz.GridBoundary;
}

int TCustomGrid::GridHeight() const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    return D.Vert.GridBoundary;
}

void TCustomGrid::SetOptions(TGridOptions Value) {
    if (Value == FOptions) return;
    // Row select and a constantly shown editor exclude each other, and row select wins. The option
    // is taken out before the set is stored, so the rest of the class does not meet the two
    // together.
    if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
    FOptions = Value;
    if (!FEditorMode) {
        if (FOptions.Contains(goAlwaysShowEditor)) SetEditorMode(true);
        else HideEditor();
    }
    // Setting the selection to itself looks idle, but with goRowSelect SetSelection stretches it
    // over the whole row. Otherwise a single cell would stay selected until the next move.
    if (FOptions.Contains(goRowSelect)) SetSelection(Selection());
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    // The scroll bars are window styles that CreateParams hands out, so a window that exists is
    // built again. Without one, the new value waits for its creation.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
    if (Value == FDefaultDrawing) return;
    FDefaultDrawing = Value;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) return;
    FFixedColor = Value;
    InvalidateGrid();
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

void TCustomGrid::CalcFixedInfo(TGridDrawInfo& D) const {
    // Fills just what does not depend on the client area. GridExtent, GridBoundary,
    // FullVisBoundary and LastFullVisibleCell stay unset until CalcDrawInfo, so the span and range
    // helpers cannot work on this result alone.
    auto Fixed = [this](TGridAxisDrawInfo& A, bool Columns, TGridOptions LineOptions, int FixedCount,
                        int First, int Count) {
        A.Grid = this;
        A.Columns = Columns;
        // Either of the two options gives the line its room in fixed and scrolling cells alike.
        // Otherwise a title cell would be one line narrower than the cells below it and the
        // columns would not meet. The part without the option paints that room in its background
        // colour.
        A.EffectiveLineWidth = (FOptions * LineOptions).Empty() ? 0 : FGridLineWidth;
        A.FixedCellCount = FixedCount;
        A.FirstGridCell = First;
        A.GridCellCount = Count;
        A.FixedBoundary = 0;
        for (int I = 0; I < FixedCount; ++I) A.FixedBoundary += A.Advance(I);
    };
    Fixed(D.Horz, true, {goFixedVertLine, goVertLine}, FFixedCols, FTopLeft.X, FColCount);
    Fixed(D.Vert, false, {goFixedHorzLine, goHorzLine}, FFixedRows, FTopLeft.Y, FRowCount);
}

// Measures the grid as it stands: which scrolling cells fit and where they end. The result is a
// snapshot, so code that changes sizes, counts or FTopLeft has to call it again before it relies
// on the numbers.
void TCustomGrid::CalcDrawInfo(TGridDrawInfo& D) const {
    CalcFixedInfo(D);
    TRect Client = ClientRect();
    auto Axis = [](TGridAxisDrawInfo& A, int Extent) {
        A.GridExtent = Extent;
        A.GridBoundary = A.FixedBoundary;
        A.FullVisBoundary = A.FixedBoundary;
        // Starts at the first scrolled cell, so a cell wider than the whole room still counts as
        // the last visible one, and the page sizes and counts taken from it do not turn negative.
        A.LastFullVisibleCell = A.FirstGridCell;
        for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
            A.GridBoundary += A.Advance(I);
            // The last cell's line may fall outside. With an extent of 200, a fixed part of 65 and
            // steps of 65 with a line of 1, the ends are 130, 195 and 260. As 260 exceeds 201, the
            // third cell is cut: GridBoundary becomes 200, FullVisBoundary stays 195, and
            // LastFullVisibleCell is the second cell.
            if (A.GridBoundary > A.GridExtent + A.EffectiveLineWidth) {
                A.GridBoundary = A.GridExtent;
                break;
            }
            A.LastFullVisibleCell = I;
            A.FullVisBoundary = A.GridBoundary;
        }
    };
    Axis(D.Horz, Client.Width());
    Axis(D.Vert, Client.Height());
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const { return BoxRect(ACol, ARow, ACol, ARow); }

// The block may be partly scrolled away; the result covers the part in view, without the line
// after its last cell. If either axis shows nothing, the whole rectangle is empty, and callers
// take that to mean that the block is not shown.
TRect TCustomGrid::BoxRect(int ALeft, int ATop, int ARight, int ABottom) const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TRect R;
    if (!AxisRange(D.Horz, ALeft, ARight, R.Left, R.Right) ||
        !AxisRange(D.Vert, ATop, ABottom, R.Top, R.Bottom))
        return TRect();
    return R;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridCoord C{AxisCellAt(D.Horz, X), AxisCellAt(D.Vert, Y)};
    // Both parts become -1 as soon as one misses, so no caller gets a valid column with an invalid
    // row. Left of or above the window is a miss as well, though the axis search may have found a
    // fixed cell there.
    if (X < 0 || Y < 0 || C.X < 0 || C.Y < 0) return {-1, -1};
    return C;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
    TGridCoord C = MouseCoord(X, Y);
    ACol = C.X;
    ARow = C.Y;
}

// Counts the hidden columns in between too, and is at least 1, because LastFullVisibleCell does
// not fall below the first scrolled cell.
int TCustomGrid::VisibleColCount() const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    return D.Horz.LastFullVisibleCell - FTopLeft.X + 1;
}

int TCustomGrid::VisibleRowCount() const {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    return D.Vert.LastFullVisibleCell - FTopLeft.Y + 1;
}

// Finds the top left cell with which Coord is still shown whole at the far end, walking back from
// it as long as cells fit. With a room of 135, steps of 65 and a line of 1, cells 9 and 8 take
// 130, and 7 would make 195, over the limit of 136, so the answer is 8. Called with the last cell,
// it gives the furthest useful scroll position.
TGridCoord TCustomGrid::CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& D) const {
    auto Axis = [](const TGridAxisDrawInfo& A, int End) {
        int Room = A.GridExtent - A.FixedBoundary;
        int Result = End, Line = 0;
        for (int I = End; I >= A.FixedCellCount; --I) {
            Line += A.Advance(I);
            if (Line > Room + A.EffectiveLineWidth) break;
            Result = I;
        }
        return std::max(Result, A.FixedCellCount);
    };
    return {Axis(D.Horz, Coord.X), Axis(D.Vert, Coord.Y)};
}

// ---------------------------------------------------------------------------
// Invalidation
// ---------------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect& ARect) {
    // Without a window there is nothing to repaint, and asking for the handle further down could
    // create one too early.
    if (!HandleAllocated()) return;
    TRect R = BoxRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
    if (IsRectEmpty(R)) return;
    // The lines right of and below the block belong to it.
    TGridDrawInfo D;
    // Only the line widths are needed here, so the cheaper measuring without the client area is
    // enough.
    CalcFixedInfo(D);
    R.Right += D.Horz.EffectiveLineWidth;
    R.Bottom += D.Vert.EffectiveLineWidth;
    ::InvalidateRect(Handle(), &R, false);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) { InvalidateRect({ACol, ARow, ACol, ARow}); }
// Begins at 0 so that the fixed cells of the row are redrawn too; BoxRect leaves out what is
// scrolled away.
void TCustomGrid::InvalidateRow(int ARow) { InvalidateRect({0, ARow, FColCount - 1, ARow}); }
void TCustomGrid::InvalidateCol(int ACol) { InvalidateRect({ACol, 0, ACol, FRowCount - 1}); }

void TCustomGrid::InvalidateGrid() {
    // Asks for no erasing: Paint fills the lines and the room past the last cell itself, and a
    // background drawn first would flicker.
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, false);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void TCustomGrid::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// On a form its active control decides, so the grid counts as active while the editor holds the
// focus. Without a form the parents of the focused window are searched, which finds the grid from
// its child editor just the same.
bool TCustomGrid::IsActiveControl() const {
    if (TCustomForm* Form = GetParentForm(this)) return Form->ActiveControl() == this;
    if (!FHandle) return false;
    for (HWND H = GetFocus(); H; H = GetParent(H))
        if (H == FHandle) return true;
    return false;
}

// The lines of one of the four areas: after each cell, the line's width in
// OnColor, or in OffColor where the area draws no line of that direction
// (the room is there all the same, because the other area draws one).
void TCustomGrid::DrawLinesOf(const TGridDrawInfo& Info, int FirstCol, int FirstRow, const TRect& Area,
                              bool Horz, bool Vert, TColor OnColor, TColor OffColor) {
    TCanvas* C = Canvas();
    // Each line is one bar across the full width of the area, drawn at the same steps that
    // DrawCells uses. Paint calls this before the cells, so cells can draw over their surroundings
    // but the bars cannot cover a cell's later drawing.
    if (Info.Vert.EffectiveLineWidth > 0) {
        C->Brush()->SetColor(Horz ? OnColor : OffColor);
        int Y = Area.Top;
        for (int R = FirstRow; R < FRowCount && Y < Area.Bottom; ++R) {
            Y += RowHeights(R);
            C->FillRect(TRect(Area.Left, Y, Area.Right, Y + Info.Vert.EffectiveLineWidth));
            Y += Info.Vert.EffectiveLineWidth;
        }
    }
    if (Info.Horz.EffectiveLineWidth > 0) {
        // The vertical bars come second, so their colour wins where lines cross.
        C->Brush()->SetColor(Vert ? OnColor : OffColor);
        int X = Area.Left;
        for (int Col = FirstCol; Col < FColCount && X < Area.Right; ++Col) {
            int W = ColWidths(Col);
            // A hidden column has neither width nor line, just as in Advance; drawing its line
            // would push the later ones out of step.
            if (W < 0) continue;
            X += W;
            C->FillRect(TRect(X, Area.Top, X + Info.Horz.EffectiveLineWidth, Area.Bottom));
            X += Info.Horz.EffectiveLineWidth;
        }
    }
}

// Paints one of the four areas. Include is the state that each cell starts with, gdFixed for the
// titles and nothing for the body; focus and selection are added cell by cell. X is moved on
// before a cell is skipped, so a skipped cell still keeps its place.
void TCustomGrid::DrawCells(const TGridDrawInfo& Info, int FirstCol, int FirstRow, const TRect& Area,
                            TColor Background, TGridDrawState Include) {
    TCanvas* C = Canvas();
    TGridRect Sel = Selection();
    bool Focused = IsActiveControl();
    // The two edges of a raised title cell: Frame1 holds the right and bottom sides, Frame2 the
    // left and top ones, each just where the matching fixed line is on. With both options off
    // there is no edge at all.
    UINT Frame1 = 0, Frame2 = 0;
    if (FOptions.Contains(goFixedVertLine)) {
        Frame1 = BF_RIGHT;
        Frame2 = BF_LEFT;
    }
    if (FOptions.Contains(goFixedHorzLine)) {
        Frame1 |= BF_BOTTOM;
        Frame2 |= BF_TOP;
    }
    int Y = Area.Top;
    for (int R = FirstRow; R < FRowCount && Y < Area.Bottom; ++R) {
        int H = RowHeights(R);
        int X = Area.Left;
        for (int Col = FirstCol; Col < FColCount && X < Area.Right; ++Col) {
            int W = ColWidths(Col);
            if (W < 0) continue;
            TRect Where(X, Y, X + W, Y + H);
            X += W + Info.Horz.EffectiveLineWidth;
            // Cells without size or outside the region being painted cost no handler call, so a
            // small invalidation stays cheap even with a slow DrawCell.
            if (W == 0 || H == 0 || !C->RectVisible(Where)) continue;
            TGridDrawState State = Include;
            if (Focused && R == FCurrent.Y && Col == FCurrent.X) State.Include(gdFocused);
            if (Sel.Contains(Col, R)) State.Include(gdSelected);
            // The editor stands over the focused cell and paints it.
            if (State.Contains(gdFocused) && FOptions.Contains(goEditing) && FEditorMode) continue;
            if (FDefaultDrawing) {
                // Taken anew for each cell, because the highlight colour or a drawing handler may
                // have changed the canvas font for the cell before.
                C->Font()->Assign(Font());
                // The focused cell, though part of the selection, keeps the normal background so
                // that it stands out in a selected block. goDrawFocusSelected or goRowSelect
                // highlights it as well.
                if (State.Contains(gdSelected) &&
                    (!State.Contains(gdFocused) ||
                     !(FOptions * TGridOptions{goDrawFocusSelected, goRowSelect}).Empty())) {
                    C->Brush()->SetColor(clHighlight);
                    C->Font()->SetColor(clHighlightText);
                } else {
                    C->Brush()->SetColor(Background);
                }
                C->FillRect(Where);
            }
            DrawCell(Col, R, Where, State);
            if (FDefaultDrawing && State.Contains(gdFixed) && Ctl3D() && (Frame1 | Frame2) != 0) {
                TRect Edge = Where;
                // With just one kind of fixed line, the edge is stretched over the room left for
                // the other kind, so the raised borders of neighbouring titles join without a gap.
                if ((Frame1 & BF_RIGHT) == 0) Edge.Right += Info.Horz.EffectiveLineWidth;
                else if ((Frame1 & BF_BOTTOM) == 0) Edge.Bottom += Info.Vert.EffectiveLineWidth;
                TRect E1 = Edge, E2 = Edge;
                C->DrawEdge(E1, BDR_RAISEDINNER, Frame1);
                C->DrawEdge(E2, BDR_RAISEDINNER, Frame2);
            }
            // No focus frame where an editor is to stand in the cell anyway, nor in row select,
            // where Paint draws one frame round the whole row.
            if (FDefaultDrawing && State.Contains(gdFocused) &&
                !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) &&
                !FOptions.Contains(goRowSelect))
                C->DrawFocusRect(Where);
        }
        Y += H + Info.Vert.EffectiveLineWidth;
    }
}

void TCustomGrid::Paint() {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    const TGridAxisDrawInfo &Hz = D.Horz, &Vt = D.Vert;
    if (Hz.EffectiveLineWidth > 0 || Vt.EffectiveLineWidth > 0) {
        // Silver lines would vanish on a silver grid, so there they are grey.
        TColor LineColor = ColorToRGB(Color()) == static_cast<TColorRef>(clSilver) ? clGray : clSilver;
        bool FixedH = FOptions.Contains(goFixedHorzLine), FixedV = FOptions.Contains(goFixedVertLine);
        // The corner, the titles above, the titles at the left, then the body. The fixed areas
        // start at cell 0 and the scrolling ones at FTopLeft, which is what keeps the titles still
        // while the body moves.
        DrawLinesOf(D, 0, 0, TRect(0, 0, Hz.FixedBoundary, Vt.FixedBoundary), FixedH, FixedV, clBlack,
                    FFixedColor);
        DrawLinesOf(D, FTopLeft.X, 0, TRect(Hz.FixedBoundary, 0, Hz.GridBoundary, Vt.FixedBoundary), FixedH,
                    FixedV, clBlack, FFixedColor);
        DrawLinesOf(D, 0, FTopLeft.Y, TRect(0, Vt.FixedBoundary, Hz.FixedBoundary, Vt.GridBoundary), FixedH,
                    FixedV, clBlack, FFixedColor);
        DrawLinesOf(D, FTopLeft.X, FTopLeft.Y,
                    TRect(Hz.FixedBoundary, Vt.FixedBoundary, Hz.GridBoundary, Vt.GridBoundary),
                    FOptions.Contains(goHorzLine), FOptions.Contains(goVertLine), LineColor, Color());
    }
    DrawCells(D, 0, 0, TRect(0, 0, Hz.FixedBoundary, Vt.FixedBoundary), FFixedColor, {gdFixed});
    DrawCells(D, FTopLeft.X, 0, TRect(Hz.FixedBoundary, 0, Hz.GridBoundary, Vt.FixedBoundary), FFixedColor,
              {gdFixed});
    DrawCells(D, 0, FTopLeft.Y, TRect(0, Vt.FixedBoundary, Hz.FixedBoundary, Vt.GridBoundary), FFixedColor,
              {gdFixed});
    DrawCells(D, FTopLeft.X, FTopLeft.Y,
              TRect(Hz.FixedBoundary, Vt.FixedBoundary, Hz.GridBoundary, Vt.GridBoundary), Color(), {});
    TCanvas* C = Canvas();
    // The row's frame goes on after the cells, as it crosses several of them. BoxRect shortens it
    // to the part in view.
    if (FOptions.Contains(goRowSelect) && FDefaultDrawing && Focused()) {
        TGridRect Sel = Selection();
        TRect Focus = BoxRect(Sel.Left, Sel.Top, Sel.Right, Sel.Bottom);
        if (!IsRectEmpty(Focus)) C->DrawFocusRect(Focus);
    }
    C->Brush()->SetColor(Color());
    // The rest of the client area in two pieces that do not overlap: a strip right of the cells
    // that ends at their lower edge, and one below them over the full width. Nothing else clears
    // this room, since the background is not erased.
    if (Hz.GridBoundary < Hz.GridExtent)
        C->FillRect(TRect(Hz.GridBoundary, 0, Hz.GridExtent, Vt.GridBoundary));
    if (Vt.GridBoundary < Vt.GridExtent) C->FillRect(TRect(0, Vt.GridBoundary, Hz.GridExtent, Vt.GridExtent));
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

// ---------------------------------------------------------------------------
// The hooks' defaults
// ---------------------------------------------------------------------------

bool TCustomGrid::SelectCell(int, int) { return true; }
bool TCustomGrid::CanEditAcceptKey(char) { return true; }
bool TCustomGrid::CanGridAcceptKey(WORD, TShiftState) { return true; }
bool TCustomGrid::CanEditModify() { return FCanEditModify; }
// By default the new text does not matter, just the flag that UpdateEdit sets. A derived grid can
// override this to refuse a certain text before the editor takes it.
bool TCustomGrid::CanEditModifyTo(const AnsiString&) { return CanEditModify(); }

// Intersecting with both options and comparing with goEditing alone demands that editing is on and
// row select off. Besides that, the editor needs its mode on, a window, a running program rather
// than the designer, and an active grid unless the editor is to show constantly.
bool TCustomGrid::CanEditShow() {
    return (FOptions * TGridOptions{goRowSelect, goEditing}) == TGridOptions{goEditing} && FEditorMode &&
           !ComponentState().Contains(csDesigning) && HandleAllocated() &&
           (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

AnsiString TCustomGrid::GetEditText(int, int) { return {}; }
void TCustomGrid::SetEditText(int, int, const AnsiString&) {}
AnsiString TCustomGrid::GetEditMask(int, int) { return {}; }
int TCustomGrid::GetEditLimit() { return 0; }
// The grid owns its editor. A derived grid overrides this to supply another kind; UpdateEdit calls
// it once, when an editor is first needed.
TInplaceEdit* TCustomGrid::CreateEditor() { return NewComponent<TInplaceEdit>(this); }
void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

// Before the window exists there is nothing to do, as CreateWnd sets the scroll range later.
// Afterwards a new width can change how far the grid scrolls and where the editor lies, in that
// order, since the scroll range may move the view.
void TCustomGrid::ColWidthsChanged() {
    if (!HandleAllocated()) return;
    UpdateScrollRange();
    UpdateEdit();
}

void TCustomGrid::RowHeightsChanged() {
    if (!HandleAllocated()) return;
    UpdateScrollRange();
    UpdateEdit();
}

void TCustomGrid::TopLeftChanged() {
    // The editor follows its cell. When the cell is scrolled away, CellRect is empty and UpdateLoc
    // hides the editor, with its text still in it; scrolling back shows it again.
    if (FEditorMode && FInplaceEdit) FInplaceEdit->UpdateLoc(CellRect(Col(), Row()));
}

void TCustomGrid::SizeChanged(int, int) {}

// ---------------------------------------------------------------------------
// The editor
// ---------------------------------------------------------------------------

void TCustomGrid::UpdateText() {
    // Writes to the cell the text was loaded from, not to the current one, which may have moved on
    // already. An index of -1 means that nothing is loaded.
    if (FInplaceEdit && FInplaceCol != -1 && FInplaceRow != -1)
        SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGrid::HideEdit() {
    if (!FInplaceEdit) return;
    try {
        UpdateText();
    } catch (...) {
        // If the grid refuses the text, the cell is forgotten and the editor hidden all the same.
        // Otherwise the same text would be tried, and would fail, at every later hiding.
        FInplaceCol = FInplaceRow = -1;
        FInplaceEdit->Hide();
        throw;
    }
    FInplaceCol = FInplaceRow = -1;
    FInplaceEdit->Hide();
}

// Brings the editor in line with the current cell: makes it when first needed, changes its cell,
// or just moves it. It may be called at any time and does nothing while CanEditShow says no.
void TCustomGrid::UpdateEdit() {
    if (!CanEditShow()) return;
    // The cell is noted first, so that from here on the text belongs to it. The whole text ends up
    // selected, so the next typed character replaces it.
    auto Load = [this] {
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->UpdateContents();
        FCanEditModify = true;
        FInplaceEdit->SelectAll();
    };
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->SetParent(this);
        Load();
    } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
        // Must come before loading: this writes the old cell's text back, and loading would
        // overwrite it.
        HideEdit();
        Load();
    }
    // Asked a second time because hiding and loading call hooks whose handlers may have changed
    // the options, the mode or the focus.
    if (CanEditShow()) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

void TCustomGrid::ShowEditor() {
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor() {
    // The mode goes off first. Hiding a focused editor hands the focus to the grid, whose
    // WMSetFocus calls UpdateEdit; with the mode still on, that would open the editor again.
    FEditorMode = false;
    HideEdit();
}

void TCustomGrid::ShowEditorChar(char Ch) {
    ShowEditor();
    // Posted, so the character arrives once the current message is done. As the text is selected
    // by then, the character replaces it. The cast keeps characters above 127 from turning into a
    // negative, sign-extended value.
    if (FInplaceEdit && FInplaceEdit->Visible())
        PostMessage(FInplaceEdit->Handle(), WM_CHAR, static_cast<unsigned char>(Ch), 0);
}

void TCustomGrid::InvalidateEditor() {
    // Forgetting the cell makes UpdateEdit load it again, and since HideEdit writes nothing for
    // -1, the outdated text in the editor cannot overwrite the new one.
    FInplaceCol = FInplaceRow = -1;
    UpdateEdit();
}

void TCustomGrid::SetEditorMode(bool Value) {
    if (!Value) {
        HideEditor();
        return;
    }
    ShowEditor();
    // Puts the caret at the end, so typing adds to the text instead of replacing it. That is the
    // difference between opening with F2 and opening by typing a character.
    if (FInplaceEdit) FInplaceEdit->Deselect();
}

// ---------------------------------------------------------------------------
// Moving the current cell, the selection and the view
// ---------------------------------------------------------------------------

TGridRect TCustomGrid::Selection() const { return NormalGridRect(FCurrent, FAnchor); }

// Sets both corners without asking SelectCell and without a range check, so callers pass cells
// that exist. The lower right corner becomes the current cell; in row select the columns are
// replaced so that the row is covered.
void TCustomGrid::SetSelection(const TGridRect& Value) {
    TGridRect Old = Selection();
    FAnchor = Value.TopLeft();
    FCurrent = Value.BottomRight();
    if (FOptions.Contains(goRowSelect)) {
        FAnchor.X = FColCount - 1;
        FCurrent.X = FFixedCols;
    }
    ClampInView(FCurrent);
    SelectionMoved(Old);
}

void TCustomGrid::SelectionMoved(const TGridRect& OldSel) {
    // Both the old and the new block are redrawn, as cells may have left the selection as well as
    // joined it.
    InvalidateRect(OldSel);
    InvalidateRect(Selection());
}

// The shared step for changing the current cell. A cell outside the grid throws, and one that
// SelectCell refuses leaves everything as it was, so a caller cannot assume that the move took
// place.
void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) InvalidOp(SIndexOutOfRange);
    if (!SelectCell(ACol, ARow)) return;
    TGridRect Old = Selection();
    FCurrent = {ACol, ARow};
    // The text still goes to the right place although FCurrent has changed, since it is written to
    // FInplaceCol and FInplaceRow. With goAlwaysShowEditor the editor stays, and a later
    // UpdateEdit moves it.
    if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
    // Without goRangeSelect the anchor follows even when the caller wants it kept, so the
    // selection stays a single cell or row.
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    }
    if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
    if (Show) ClampInView(FCurrent);
    SelectionMoved(Old);
}

void TCustomGrid::MoveAnchor(const TGridCoord& NewAnchor) {
    // Without ranges there is no separate anchor to move, so dragging moves the current cell
    // instead, and SelectCell is asked. In a range just the far end moves, without that question.
    if (!FOptions.Contains(goRangeSelect)) {
        MoveCurrent(NewAnchor.X, NewAnchor.Y, true, true);
        return;
    }
    TGridRect Old = Selection();
    FAnchor = NewAnchor;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    // It is the moving end of the selection, not the current cell, that has to come into view.
    ClampInView(NewAnchor);
    SelectionMoved(Old);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) {
    // The order counts for the handlers: Click runs last and finds the new cell current and the
    // editor already on it.
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
    UpdateEdit();
    Click();
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor) { MoveColRow(ACol, ARow, MoveAnchor, true); }

void TCustomGrid::SetCol(int Value) {
    if (Value != FCurrent.X) FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int Value) {
    if (Value != FCurrent.Y) FocusCell(FCurrent.X, Value, true);
}

void TCustomGrid::SetLeftCol(int Value) {
    // Keeps the value among the scrolling columns, but not within the furthest useful position as
    // keys and scroll bars do. The last column may thus come to stand leftmost, until
    // UpdateScrollRange next pulls the view back.
    Value = std::clamp(Value, FFixedCols, std::max(FFixedCols, FColCount - 1));
    if (Value != FTopLeft.X) MoveTopLeft(Value, FTopLeft.Y);
}

void TCustomGrid::SetTopRow(int Value) {
    Value = std::clamp(Value, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    if (Value != FTopLeft.Y) MoveTopLeft(FTopLeft.X, Value);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop) {
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
    TGridCoord Old = FTopLeft;
    FTopLeft = {ALeft, ATop};
    TopLeftMoved(Old);
}

// The scroll bars are set and the window marked for repaint before TopLeftChanged moves the editor
// and, in derived grids, runs handlers.
void TCustomGrid::TopLeftMoved(const TGridCoord&) {
    UpdateScrollPos();
    InvalidateGrid();
    TopLeftChanged();
}

// Scrolls as little as possible to show a cell whole. A cell left of or above the view becomes the
// first one; a cell beyond the far end becomes the last full one. With FTopLeft.X 1, columns 1 to
// 3 in view and room for three, going to column 5 makes 3 the first. Fixed cells do not scroll
// anything.
void TCustomGrid::ClampInView(const TGridCoord& Coord) {
    if (!HandleAllocated()) return;
    TGridDrawInfo D;
    CalcDrawInfo(D);
    bool BeyondX = Coord.X >= FFixedCols && (Coord.X > D.Horz.LastFullVisibleCell || Coord.X < FTopLeft.X);
    bool BeyondY = Coord.Y >= FFixedRows && (Coord.Y > D.Vert.LastFullVisibleCell || Coord.Y < FTopLeft.Y);
    if (!BeyondX && !BeyondY) return;
    TGridCoord Max = CalcMaxTopLeft(Coord, D);
    TGridCoord New = FTopLeft;
    if (Coord.X >= FFixedCols) {
        if (Coord.X < FTopLeft.X) New.X = Coord.X;
        else if (Coord.X > D.Horz.LastFullVisibleCell) New.X = Max.X;
    }
    if (Coord.Y >= FFixedRows) {
        if (Coord.Y < FTopLeft.Y) New.Y = Coord.Y;
        else if (Coord.Y > D.Vert.LastFullVisibleCell) New.Y = Max.Y;
    }
    MoveTopLeft(New.X, New.Y);
}

namespace {

// Moves one entry of a per-column or per-row list, and an index that follows it.
template <class T>
void MoveEntry(std::vector<T>& List, int From, int To) {
    if (List.empty()) return;
    T Value = List[static_cast<size_t>(From)];
    List.erase(List.begin() + From);
    // To is the entry's final place in either direction, as it is counted after the removal.
    // Moving a from 0 to 2 in a, b, c, d leaves b, c, d and then gives b, c, a, d.
    List.insert(List.begin() + To, Value);
}

// Shifts an index in the same way as MoveEntry shifts the list. For a move from 0 to 2, index 0
// becomes 2, 1 becomes 0, 2 becomes 1, and 3 stays.
void MoveIndex(int& Index, int From, int To) {
    if (Index == From) Index = To;
    else if (From < To && Index > From && Index <= To) --Index;
    else if (From > To && Index >= To && Index < From) ++Index;
}

}  // namespace

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount)
        InvalidOp(SIndexOutOfRange);
    MoveEntry(FColWidths, FromIndex, ToIndex);
    if (!FTabStops.empty()) {
        bool Stop = FTabStops[static_cast<size_t>(FromIndex)];
        FTabStops.erase(FTabStops.begin() + FromIndex);
        FTabStops.insert(FTabStops.begin() + ToIndex, Stop);
    }
    // The indexes follow their column, so the same data stays current and not the same position.
    MoveIndex(FCurrent.X, FromIndex, ToIndex);
    MoveIndex(FAnchor.X, FromIndex, ToIndex);
    // The open editor goes along with its column, so its text is later written to the cell it came
    // from.
    if (FInplaceCol != -1) MoveIndex(FInplaceCol, FromIndex, ToIndex);
    InvalidateGrid();
    // Comes before UpdateEdit because TStringGrid moves its texts in this hook, and an editor
    // loaded earlier would show the text of the wrong column.
    ColumnMoved(FromIndex, ToIndex);
    if (!FColWidths.empty()) ColWidthsChanged();
    UpdateEdit();
}

// The same steps as in MoveColumn, and in the same order. Rows have no tab stops to carry along.
void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount)
        InvalidOp(SIndexOutOfRange);
    MoveEntry(FRowHeights, FromIndex, ToIndex);
    MoveIndex(FCurrent.Y, FromIndex, ToIndex);
    MoveIndex(FAnchor.Y, FromIndex, ToIndex);
    if (FInplaceRow != -1) MoveIndex(FInplaceRow, FromIndex, ToIndex);
    InvalidateGrid();
    RowMoved(FromIndex, ToIndex);
    if (!FRowHeights.empty()) RowHeightsChanged();
    UpdateEdit();
}

// If no shown column lies that way, the answer is Start - Step, one place behind the start: 4 for
// Start 5 and Step 1. A caller has to test the result before taking it for a shown column.
int TCustomGrid::NextShownCol(int Start, int Step, int Lowest) const {
    for (int C = Start + Step; C >= Lowest && C < FColCount; C += Step)
        if (!CellHidden(C)) return C;
    return Start - Step;
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void TCustomGrid::KeyDown(WORD& Key, TShiftState Shift) {
    // The inherited handling comes first, and a Key of 0 afterwards means that the key has been
    // used up. From here on the keys just compute a wished cell and view, which may lie outside
    // the grid until they are clamped at the end.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // One less than the number of full cells, so one stays in view as a landmark: with rows 1 to 5
    // shown, a page is 4. At least 1, or paging would stand still when a single cell fits.
    int PageWidth = std::max(1, D.Horz.LastFullVisibleCell - FTopLeft.X);
    int PageHeight = std::max(1, D.Vert.LastFullVisibleCell - FTopLeft.Y);
    bool RowSelect = FOptions.Contains(goRowSelect);
    TGridCoord NewCurrent = FCurrent, NewTopLeft = FTopLeft;
    // A hidden column is never current: a step onto one goes on to the next shown column.
    auto StepCol = [this](int From, int Step) {
        for (int C = From + Step; C >= FFixedCols && C < FColCount; C += Step)
            if (!CellHidden(C)) return C;
        return From;
    };
    auto FirstShown = [&] { return CellHidden(FFixedCols) ? StepCol(FFixedCols, 1) : FFixedCols; };
    auto LastShown = [&] { return CellHidden(FColCount - 1) ? StepCol(FColCount - 1, -1) : FColCount - 1; };
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        // With Ctrl the vertical arrows move the view and leave the current cell, which may go out
        // of sight. The horizontal ones page both together, except in row select.
        case VK_UP: --NewTopLeft.Y; break;
        case VK_DOWN: ++NewTopLeft.Y; break;
        case VK_LEFT:
            if (!RowSelect) {
                NewCurrent.X -= PageWidth;
                NewTopLeft.X -= PageWidth;
            }
            break;
        case VK_RIGHT:
            if (!RowSelect) {
                NewCurrent.X += PageWidth;
                NewTopLeft.X += PageWidth;
            }
            break;
        case VK_PRIOR: NewCurrent.Y = FTopLeft.Y; break;
        case VK_NEXT: NewCurrent.Y = D.Vert.LastFullVisibleCell; break;
        case VK_HOME:
            NewCurrent.X = FirstShown();
            NewCurrent.Y = FFixedRows;
            break;
        case VK_END:
            NewCurrent.X = LastShown();
            NewCurrent.Y = FRowCount - 1;
            break;
        default: break;
        }
    } else {
        switch (Key) {
        case VK_UP: --NewCurrent.Y; break;
        case VK_DOWN: ++NewCurrent.Y; break;
        case VK_LEFT:
            // In row select there is no current column to move, so left and right go one row up
            // and down.
            if (RowSelect) --NewCurrent.Y;
            else NewCurrent.X = StepCol(NewCurrent.X, -1);
            break;
        case VK_RIGHT:
            if (RowSelect) ++NewCurrent.Y;
            else NewCurrent.X = StepCol(NewCurrent.X, 1);
            break;
        case VK_NEXT:
            NewCurrent.Y += PageHeight;
            NewTopLeft.Y += PageHeight;
            break;
        case VK_PRIOR:
            NewCurrent.Y -= PageHeight;
            NewTopLeft.Y -= PageHeight;
            break;
        case VK_HOME:
            if (RowSelect) NewCurrent.Y = FFixedRows;
            else NewCurrent.X = FirstShown();
            break;
        case VK_END:
            if (RowSelect) NewCurrent.Y = FRowCount - 1;
            else NewCurrent.X = LastShown();
            break;
        case VK_TAB:
            if (!Shift.Contains(ssAlt)) {
                // Round the grid, row after row, to the next column that
                // is a tab stop and shows; back to the start when none is.
                bool Back = Shift.Contains(ssShift);
                // Shift has done its work by choosing the direction. Left in, it would keep the
                // anchor in the FocusCell call below, and Shift+Tab would stretch a range instead
                // of moving the cell.
                Shift = {};
                // One step for each scrolling cell, 16 in a 5 by 5 grid with one fixed row and
                // column, so the search ends even when no column qualifies.
                int Steps = (FColCount - FFixedCols) * (FRowCount - FFixedRows);
                do {
                    if (Back) {
                        if (--NewCurrent.X < FFixedCols) {
                            NewCurrent.X = FColCount - 1;
                            if (--NewCurrent.Y < FFixedRows) NewCurrent.Y = FRowCount - 1;
                        }
                    } else if (++NewCurrent.X >= FColCount) {
                        NewCurrent.X = FFixedCols;
                        if (++NewCurrent.Y >= FRowCount) NewCurrent.Y = FFixedRows;
                    }
                } while (--Steps > 0 && (!TabStops(NewCurrent.X) || CellHidden(NewCurrent.X)) &&
                         NewCurrent != FCurrent);
            }
            break;
        case VK_F2: SetEditorMode(true); break;
        default: break;
        }
    }
    // The scroll limit depends on the sizes and the client area, not on the present top left cell,
    // so the measurements taken above still hold after the view has moved.
    TGridCoord Max = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, D);
    NewTopLeft.X = std::clamp(NewTopLeft.X, FFixedCols, std::max(FFixedCols, Max.X));
    NewTopLeft.Y = std::clamp(NewTopLeft.Y, FFixedRows, std::max(FFixedRows, Max.Y));
    // The view goes first: after paging, the new cell then usually lies in view already, and
    // FocusCell has no need to scroll a second time.
    if (NewTopLeft != FTopLeft) MoveTopLeft(NewTopLeft.X, NewTopLeft.Y);
    NewCurrent.X = std::clamp(NewCurrent.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
    NewCurrent.Y = std::clamp(NewCurrent.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    // Paging and clamping can end on a hidden column. The search goes on in the direction of
    // travel and falls back to the old column when nothing shown lies there.
    if (CellHidden(NewCurrent.X)) {
        int Shown = StepCol(NewCurrent.X, NewCurrent.X >= FCurrent.X ? 1 : -1);
        NewCurrent.X = CellHidden(Shown) ? FCurrent.X : Shown;
    }
    // With Shift held the anchor stays and the selection grows from it. A move that ends where it
    // began is dropped, so it causes no Click.
    if (NewCurrent != FCurrent) FocusCell(NewCurrent.X, NewCurrent.Y, !Shift.Contains(ssShift));
}

void TCustomGrid::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    // Enter switches the editor on and off and is then used up, unless the editor is to show
    // constantly; in that case the key passes through.
    if (!FOptions.Contains(goAlwaysShowEditor) && Key == '\r') {
        if (FEditorMode) HideEditor();
        else ShowEditor();
        Key = 0;
    }
}

void TCustomGrid::WMChar(TMessage& Message) {
    unsigned char Ch = static_cast<unsigned char>(Message.CharCode());
    // Backspace and printable characters typed on the grid open the editor and go to it. Other
    // control characters, such as Enter with 13, take the inherited way to KeyPress.
    if (FOptions.Contains(goEditing) && (Ch == 8 || Ch >= 32)) ShowEditorChar(static_cast<char>(Ch));
    else TCustomControl::WMChar(Message);
}

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
    // Without these answers a dialog would keep the keys for moving between its controls. Tab is
    // claimed just with goTabs, and row select leaves everything but the arrows to the dialog.
    Message.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goRowSelect)) return;
    if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

// ---------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                  TGridDrawInfo& FixedInfo) {
    State = gsNormal;
    Index = -1;
    if (!FOptions.Contains(goColSizing) && !FOptions.Contains(goRowSizing)) return;
    FixedInfo.Vert.GridExtent = ClientHeight();
    FixedInfo.Horz.GridExtent = ClientWidth();
    // Near an edge after a scrolling cell, within a band at least 7 pixels wide.
    auto AxisState = [&](const TGridAxisDrawInfo& A, int Pos, TGridState NewState) {
        // Line is an edge between cells. With a line of 1 the band gets a Range of 7 and a Back of
        // 3, so it reaches from 3 before the edge to 4 after it and is easy to hit.
        int Line = A.FixedBoundary, Range = A.EffectiveLineWidth, Back = 0;
        if (Range < 7) {
            Range = 7;
            Back = (Range - A.EffectiveLineWidth) / 2;
        }
        for (int I = A.FirstGridCell; I < A.GridCellCount; ++I) {
            if (A.GetExtent(I) < 0) continue;
            Line += A.GetExtent(I);
            // An edge beyond the shown part cannot be grabbed; the cell cut by the client edge is
            // handled after the loop.
            if (Line > A.GridBoundary) break;
            if (Pos >= Line - Back && Pos <= Line - Back + Range) {
                State = NewState;
                SizingPos = Line;
                // How far the mouse was from the edge when it took hold. MouseMove adds this back,
                // so the line does not jump to the mouse at the first move.
                SizingOfs = Line - Pos;
                Index = I;
                return;
            }
            Line += A.EffectiveLineWidth;
        }
        // When the cells reach the client edge, the edge itself serves as the border of the cell
        // that is cut there. The index may then be one past the last cell if the cells end exactly
        // there, which is why MouseUp compares it with the count.
        if (A.GridBoundary == A.GridExtent && Pos >= A.GridExtent - Back && Pos <= A.GridExtent) {
            State = NewState;
            SizingPos = A.GridExtent;
            SizingOfs = A.GridExtent - Pos;
            Index = A.LastFullVisibleCell + 1;
        }
    };
    if (X > FixedInfo.Horz.FixedBoundary && FOptions.Contains(goColSizing)) {
        // Columns are sized in the title rows alone, and rows in the title columns. A grid without
        // fixed rows therefore offers no column sizing by mouse.
        if (Y >= FixedInfo.Vert.FixedBoundary) return;
        AxisState(FixedInfo.Horz, X, gsColSizing);
    } else if (Y > FixedInfo.Vert.FixedBoundary && FOptions.Contains(goRowSizing)) {
        if (X >= FixedInfo.Horz.FixedBoundary) return;
        AxisState(FixedInfo.Vert, Y, gsRowSizing);
    }
}

bool TCustomGrid::Sizing(int X, int Y) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridState State = FGridState;
    int Index = 0, Pos = 0, Ofs = 0;
    // Works on locals, so asking does not start a sizing. While a drag of any kind is under way
    // the answer is simply true.
    if (State == gsNormal) CalcSizingState(X, Y, State, Index, Pos, Ofs, D);
    return State != gsNormal;
}

// Drawn in xor mode, so the same call a second time takes the line away. Both calls need the same
// FSizingPos and FGridState, and the canvas pen is put back afterwards for other drawing.
void TCustomGrid::DrawSizingLine(const TGridDrawInfo& D) {
    TCanvas* C = Canvas();
    TPen Saved;
    Saved.Assign(C->Pen());
    C->Pen()->SetStyle(psDot);
    C->Pen()->SetMode(pmXor);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(clWhite);
    int OldBkMode = C->SetBkMode(TRANSPARENT);  // the gaps between the dots stay as they are
    if (FGridState == gsRowSizing) {
        C->MoveTo(0, FSizingPos);
        C->LineTo(D.Horz.GridBoundary, FSizingPos);
    } else {
        C->MoveTo(FSizingPos, 0);
        C->LineTo(FSizingPos, D.Vert.GridBoundary);
    }
    C->SetBkMode(OldBkMode);
    C->Pen()->Assign(&Saved);
}

// The mark of where a moved column or row would land: a band inverted at the
// edge it would take; drawn again, it goes.
void TCustomGrid::DrawMove() {
    if (FMovePos < 0) return;
    TRect R = FGridState == gsRowMoving ? CellRect(0, FMovePos) : CellRect(FMovePos, 0);
    if (IsRectEmpty(R)) return;
    TRect Band;
    if (FGridState == gsRowMoving) {
        // Moving down, the row lands after the target, so the mark lies on the far edge; moving
        // up, it lands before it. From 2 to 4 the band is below row 4, from 2 to 1 above row 1.
        int Pos = FMovePos > FMoveIndex ? R.Bottom : R.Top;
        Band = TRect(0, Pos - 1, ClientWidth(), Pos + 2);
    } else {
        int Pos = FMovePos > FMoveIndex ? R.Right : R.Left;
        Band = TRect(Pos - 1, 0, Pos + 2, ClientHeight());
    }
    Canvas()->InvertRect(Band);
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!ComponentState().Contains(csDesigning) && CanFocus()) {
        SetFocus();
        // Another control may refuse to give up the focus. The press is then ignored, and the
        // capture is released so that no drag begins.
        if (!IsActiveControl()) {
            SetMouseCapture(false);
            return;
        }
    }
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        // Writes straight into the grid's fields, so finding an edge under the mouse already
        // begins the sizing, with index, line and offset set for MouseMove and MouseUp.
        CalcSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, D);
        if (FGridState != gsNormal) {
            DrawSizingLine(D);
        } else {
            TGridCoord Cell = MouseCoord(X, Y);
            if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
                if (FOptions.Contains(goEditing)) {
                    // With editing, a first click makes the cell current and a click on the
                    // current cell opens the editor. The time is noted because a second press
                    // lands on the editor, which then has to recognise the double click.
                    if (Cell == FCurrent) {
                        ShowEditor();
                        if (FInplaceEdit) FInplaceEdit->FClickTime = GetMessageTime();
                    } else {
                        MoveCurrent(Cell.X, Cell.Y, true, true);
                        UpdateEdit();
                    }
                    Click();
                } else {
                    // Set before the cell moves, so the drag is on by the time MoveCurrent runs
                    // handlers. The timer goes on scrolling while the mouse rests outside, where
                    // no moves arrive.
                    FGridState = gsSelecting;
                    FTimerOn = SetTimer(Handle(), ScrollTimerId, ScrollTimerInterval) != 0;
                    if (Shift.Contains(ssShift)) MoveAnchor(Cell);
                    else MoveCurrent(Cell.X, Cell.Y, true, true);
                }
            } else if (FOptions.Contains(goRowMoving) && Cell.X >= 0 && Cell.X < FFixedCols &&
                       Cell.Y >= FFixedRows) {
                FMoveIndex = FMovePos = Cell.Y;
                FGridState = gsRowMoving;
                // Paints whatever is still waiting before the mark is inverted; a later repaint
                // would wipe the mark out, and the next DrawMove would then draw it instead of
                // removing it.
                Update();
                DrawMove();
                FMoveDrawn = true;
                FTimerOn = SetTimer(Handle(), ScrollTimerId, ScrollTimerInterval) != 0;
            } else if (FOptions.Contains(goColMoving) && Cell.Y >= 0 && Cell.Y < FFixedRows &&
                       Cell.X >= FFixedCols) {
                FMoveIndex = FMovePos = Cell.X;
                FGridState = gsColMoving;
                Update();
                DrawMove();
                FMoveDrawn = true;
                FTimerOn = SetTimer(Handle(), ScrollTimerId, ScrollTimerInterval) != 0;
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    switch (FGridState) {
    case gsSelecting: {
        TGridCoord Cell = MouseCoord(X, Y);
        // Accepts the cells in view, including the one cut at the far edge. Further scrolling is
        // left to the timer, which sets its pace. A cell that is already the anchor is skipped to
        // save repainting.
        if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && Cell.X <= D.Horz.LastFullVisibleCell + 1 &&
            Cell.Y <= D.Vert.LastFullVisibleCell + 1 && Cell != FAnchor)
            MoveAnchor(Cell);
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        // Only the position along the moving axis counts: the mouse may leave the title row.
        bool Cols = FGridState == gsColMoving;
        const TGridAxisDrawInfo& A = Cols ? D.Horz : D.Vert;
        int Target = AxisCellAt(A, Cols ? X : Y);
        if (Target >= A.FixedCellCount && Target <= A.LastFullVisibleCell + 1 && Target != FMovePos) {
            // The first call removes the mark at the old place, so it has to come before FMovePos
            // changes; the second draws it at the new one.
            DrawMove();
            FMovePos = Target;
            DrawMove();
        }
        break;
    }
    case gsRowSizing:
    case gsColSizing:
        // Takes the line away at its old position before the new one is computed, then draws it
        // again.
        DrawSizingLine(D);
        FSizingPos = (FGridState == gsRowSizing ? Y : X) + FSizingOfs;
        DrawSizingLine(D);
        break;
    default: break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // The new size: from the edge of the cell's start to where the line was let go.
    auto SizeFromLine = [this](const TGridAxisDrawInfo& A) {
        int Start;
        if (FSizingIndex < A.FixedCellCount) {
            Start = 0;
            for (int I = 0; I < FSizingIndex; ++I) Start += A.Advance(I);
        } else {
            Start = A.FixedBoundary;
            for (int I = A.FirstGridCell; I < FSizingIndex; ++I) Start += A.Advance(I);
        }
        // With a fixed part of 65, column 1 the first in view and steps of 65, column 2 starts at
        // 130. A line let go at 210 makes it 80 wide.
        return FSizingPos - Start;
    };
    try {
        switch (FGridState) {
        case gsSelecting:
            // One last move, so that the selection ends at the point of release even if no move
            // was reported there. It needs the state still set to gsSelecting.
            MouseMove(Shift, X, Y);
            CancelMode();
            UpdateEdit();
            Click();
            break;
        case gsRowSizing:
        case gsColSizing: {
            // Removes the line while state and position are still those it was drawn with.
            DrawSizingLine(D);
            TGridState State = FGridState;
            int NewSize = SizeFromLine(State == gsColSizing ? D.Horz : D.Vert);
            // A line dragged to or past the cell's start gives 1 or less and is ignored, so a cell
            // cannot be dragged out of existence.
            if (NewSize > 1 && FSizingIndex >= 0) {
                if (State == gsColSizing && FSizingIndex < FColCount) SetColWidths(FSizingIndex, NewSize);
                else if (State == gsRowSizing && FSizingIndex < FRowCount)
                    SetRowHeights(FSizingIndex, NewSize);
            }
            break;
        }
        case gsColMoving:
        case gsRowMoving: {
            if (FMoveDrawn) DrawMove();
            FMoveDrawn = false;
            if (FTimerOn) KillTimer(Handle(), ScrollTimerId);
            FTimerOn = false;
            TGridState State = FGridState;
            // Back to normal before the move runs the handlers, which might otherwise take the
            // drag for unfinished; the local copy remembers what was being moved.
            FGridState = gsNormal;
            if (FMoveIndex != FMovePos) {
                if (State == gsColMoving) MoveColumn(FMoveIndex, FMovePos);
                else MoveRow(FMoveIndex, FMovePos);
            }
            UpdateEdit();
            break;
        }
        default: UpdateEdit(); break;
        }
        TCustomControl::MouseUp(Button, Shift, X, Y);
    } catch (...) {
        // An error in a handler must not leave the grid in a drag, where each later mouse move
        // would go on selecting or sizing.
        FGridState = gsNormal;
        throw;
    }
    FGridState = gsNormal;
}

// Stops the timer and removes the mark or line of a drag, but leaves FGridState to the caller. It
// has to run before the state is reset, as it reads from it what there is to remove.
void TCustomGrid::CancelMode() {
    if (FTimerOn && HandleAllocated()) KillTimer(Handle(), ScrollTimerId);
    FTimerOn = false;
    if (FGridState == gsRowSizing || FGridState == gsColSizing) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        DrawSizingLine(D);
    } else if ((FGridState == gsColMoving || FGridState == gsRowMoving) && FMoveDrawn) {
        DrawMove();
        FMoveDrawn = false;
    }
}

void TCustomGrid::WMCancelMode(TMessage& Message) {
    TCustomControl::WMCancelMode(Message);
    CancelMode();
    FGridState = gsNormal;
}

void TCustomGrid::CMCancelMode(TMessage& Message) {
    TCustomControl::CMCancelMode(Message);
    // The message names the control it concerns. One that names the grid itself does not end the
    // grid's own drag.
    if (Message.LParam != PointerToLParam(static_cast<TControl*>(this))) {
        CancelMode();
        FGridState = gsNormal;
    }
}

void TCustomGrid::WMTimer(TMessage& Message) {
    if (Message.WParam != ScrollTimerId ||
        (FGridState != gsSelecting && FGridState != gsColMoving && FGridState != gsRowMoving)) {
        TCustomControl::WMTimer(Message);
        return;
    }
    TPoint P;
    // A timer message carries no mouse position, and a resting mouse sends no moves, so the cursor
    // is read directly.
    GetCursorPos(P);
    P = ScreenToClient(P);
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridScrollDirection Direction;
    if (P.x < D.Horz.FixedBoundary) Direction.Include(sdLeft);
    else if (P.x > D.Horz.FullVisBoundary) Direction.Include(sdRight);
    if (P.y < D.Vert.FixedBoundary) Direction.Include(sdUp);
    else if (P.y > D.Vert.FullVisBoundary) Direction.Include(sdDown);
    if (FGridState == gsSelecting) {
        if (!Direction.Empty()) TimedScroll(Direction);
        return;
    }
    // A column or row being moved: the view follows the mouse past the edge.
    bool Cols = FGridState == gsColMoving;
    int Left = FTopLeft.X, Top = FTopLeft.Y;
    TGridCoord Max = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, D);
    if (Cols && Direction.Contains(sdRight) && Left < Max.X) ++Left;
    if (Cols && Direction.Contains(sdLeft) && Left > FFixedCols) --Left;
    if (!Cols && Direction.Contains(sdDown) && Top < Max.Y) ++Top;
    if (!Cols && Direction.Contains(sdUp) && Top > FFixedRows) --Top;
    if (Left == FTopLeft.X && Top == FTopLeft.Y) return;
    // The mark is removed before the view moves. Update then paints the new view at once, so that
    // the mark goes on finished pixels and a second drawing can take it off again.
    if (FMoveDrawn) DrawMove();
    MoveTopLeft(Left, Top);
    Update();
    CalcDrawInfo(D);
    // After the scroll the mark goes to the cell at the edge that was passed, which needs the
    // fresh measurements: the last full cell when moving right or down, otherwise the first
    // scrolled one.
    int Edge = Cols ? (Direction.Contains(sdRight) ? D.Horz.LastFullVisibleCell : FTopLeft.X)
                    : (Direction.Contains(sdDown) ? D.Vert.LastFullVisibleCell : FTopLeft.Y);
    FMovePos = Edge;
    DrawMove();
    FMoveDrawn = true;
}

// Moves the anchor one cell per axis, so a mouse beyond a corner scrolls diagonally. MoveAnchor
// brings the new end into view, and at the edge of the grid nothing happens.
void TCustomGrid::TimedScroll(TGridScrollDirection Direction) {
    TGridCoord NewAnchor = FAnchor;
    if (Direction.Contains(sdLeft) && FAnchor.X > FFixedCols) --NewAnchor.X;
    if (Direction.Contains(sdRight) && FAnchor.X < FColCount - 1) ++NewAnchor.X;
    if (Direction.Contains(sdUp) && FAnchor.Y > FFixedRows) --NewAnchor.Y;
    if (Direction.Contains(sdDown) && FAnchor.Y < FRowCount - 1) ++NewAnchor.Y;
    if (NewAnchor != FAnchor) MoveAnchor(NewAnchor);
}

void TCustomGrid::WMSetCursor(TMessage& Message) {
    // Just over the client area and outside a drag. The state is worked out in locals, so moving
    // over an edge changes the cursor without starting a sizing. The result 1 tells Windows that
    // the cursor is set.
    if (LoWord(static_cast<uintptr_t>(Message.LParam)) == HTCLIENT && FGridState == gsNormal) {
        TPoint P;
        GetCursorPos(P);
        P = ScreenToClient(P);
        TGridDrawInfo D;
        CalcDrawInfo(D);
        TGridState State;
        int Index = 0, Pos = 0, Ofs = 0;
        CalcSizingState(P.x, P.y, State, Index, Pos, Ofs, D);
        if (State != gsNormal) {
            ::SetCursor(Screen->Cursors(State == gsRowSizing ? crVSplit : crHSplit));
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::WMSetCursor(Message);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    // The wheel moves the current row, and the view follows it as needed. The message counts as
    // handled even on the last row, so it is not passed on there.
    if (FCurrent.Y < FRowCount - 1) SetRow(FCurrent.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    if (FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
    return true;
}

// ---------------------------------------------------------------------------
// Focus and the window
// ---------------------------------------------------------------------------

void TCustomGrid::DoExit() {
    TCustomControl::DoExit();
    // Leaving the grid thereby also stores the text being edited, since hiding the editor writes
    // it back.
    if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
}

void TCustomGrid::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    // When the focus comes from elsewhere, the selection is redrawn, as its look depends on the
    // focus, and the editor may appear. If the editor holds the focus there is nothing to bring
    // up.
    if (!FInplaceEdit || !FInplaceEdit->Focused()) {
        InvalidateRect(Selection());
        UpdateEdit();
    }
}

void TCustomGrid::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    InvalidateRect(Selection());
    // WParam is the window that gets the focus. If that is the grid's own editor, hiding it would
    // close it at the very moment it opens.
    if (FInplaceEdit && FInplaceEdit->HandleAllocated() &&
        WParamToHandle(Message.WParam) != FInplaceEdit->Handle())
        HideEdit();
}

void TCustomGrid::CMFontChanged(TMessage& Message) {
    if (FInplaceEdit) FInplaceEdit->SetFont(Font());
    TCustomControl::CMFontChanged(Message);
}

void TCustomGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    // Replaces the class style, so the window gets double clicks but is not redrawn whole each
    // time its size changes.
    Params.WindowClass.Style = CS_DBLCLKS;
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) {
            Params.Style &= ~WS_BORDER;
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        } else {
            Params.Style |= WS_BORDER;
        }
    }
}

void TCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // Sizes and counts set earlier could not reach the scroll bars, as there was no window; this
    // catches up.
    UpdateScrollRange();
}

void TCustomGrid::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    if (HandleAllocated()) UpdateScrollRange();
}

// The bars count scrolling cells: the position is the first scrolling
// cell shown, less the fixed ones; the range ends where the last cell shows whole.
void TCustomGrid::UpdateScrollRange() {
    // Setting a scroll range can show or hide a bar. That resizes the client area and leads
    // through WMSize back here, so the flag stops the nested call and the second pass takes in the
    // new size.
    if (!HandleAllocated() || FUpdatingScrollBars) return;
    FUpdatingScrollBars = true;
    try {
        for (int Pass = 0; Pass < 2; ++Pass) {  // a bar that comes or goes changes the client area
            TGridDrawInfo D;
            CalcDrawInfo(D);
            TGridCoord Max = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, D);
            TScrollInfo Info;
            Info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
            if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
                // Counted without the fixed cells: with one fixed column and a furthest first
                // column of 4, the range is 0 to 3, and FTopLeft.X 1 is position 0. A range of 0
                // leaves nothing to scroll.
                Info.nMax = std::max(0, Max.X - FFixedCols);
                Info.nPos = std::clamp(FTopLeft.X - FFixedCols, 0, Info.nMax);
                SetScrollInfo(FHandle, SB_HORZ, Info, true);
            }
            if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
                Info.nMax = std::max(0, Max.Y - FFixedRows);
                Info.nPos = std::clamp(FTopLeft.Y - FFixedRows, 0, Info.nMax);
                SetScrollInfo(FHandle, SB_VERT, Info, true);
            }
            // A larger window or fewer cells can leave empty room after the last cell, so the view
            // is pulled back until the room is filled.
            TGridCoord New{std::min(FTopLeft.X, std::max(Max.X, FFixedCols)),
                           std::min(FTopLeft.Y, std::max(Max.Y, FFixedRows))};
            if (New != FTopLeft) MoveTopLeft(New.X, New.Y);
        }
    } catch (...) {
        // Left set, the flag would turn off each later update of the scroll bars.
        FUpdatingScrollBars = false;
        throw;
    }
    FUpdatingScrollBars = false;
}

void TCustomGrid::UpdateScrollPos() {
    if (!HandleAllocated()) return;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        SetScrollPos(FHandle, SB_HORZ, FTopLeft.X - FFixedCols, true);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        SetScrollPos(FHandle, SB_VERT, FTopLeft.Y - FFixedRows, true);
}

void TCustomGrid::ScrollBarMessage(int Bar, TMessage& Message) {
    bool Horz = Bar == SB_HORZ;
    TGridDrawInfo D;
    CalcDrawInfo(D);
    TGridCoord Max = CalcMaxTopLeft({FColCount - 1, FRowCount - 1}, D);
    int Fixed = Horz ? FFixedCols : FFixedRows;
    int Current = Horz ? FTopLeft.X : FTopLeft.Y;
    int Last = std::max(Fixed, Horz ? Max.X : Max.Y);
    const TGridAxisDrawInfo& A = Horz ? D.Horz : D.Vert;
    int Page = std::max(1, A.LastFullVisibleCell - Current);
    int New = Current;
    switch (LoWord(Message.WParam)) {
    case SB_LINEUP: --New; break;
    case SB_LINEDOWN: ++New; break;
    case SB_PAGEUP: New -= Page; break;
    case SB_PAGEDOWN: New += Page; break;
    case SB_THUMBTRACK:
        // While the thumb is dragged the grid moves just with goThumbTracking. Without it, the
        // SB_THUMBPOSITION sent at release does the whole move.
        if (!FOptions.Contains(goThumbTracking)) return;
        [[fallthrough]];
    // The thumb position counts scrolling cells, so the fixed ones are added back: position 3 with
    // one fixed row means row 4.
    case SB_THUMBPOSITION: New = Fixed + static_cast<int16_t>(HiWord(Message.WParam)); break;
    case SB_TOP: New = Fixed; break;
    case SB_BOTTOM: New = Last; break;
    default: return;
    }
    New = std::clamp(New, Fixed, Last);
    if (New == Current) return;
    if (Horz) MoveTopLeft(New, FTopLeft.Y);
    else MoveTopLeft(FTopLeft.X, New);
}

void TCustomGrid::WMHScroll(TMessage& Message) {
    // A non-null LParam is the handle of a scroll bar control inside the window, whose message
    // goes the inherited way; the window's own bars send null.
    if (Message.LParam) {
        TCustomControl::WMHScroll(Message);
        return;
    }
    ScrollBarMessage(SB_HORZ, Message);
}

void TCustomGrid::WMVScroll(TMessage& Message) {
    if (Message.LParam) {
        TCustomControl::WMVScroll(Message);
        return;
    }
    ScrollBarMessage(SB_VERT, Message);
}

// ---------------------------------------------------------------------------
// TDrawGrid
// ---------------------------------------------------------------------------

void TDrawGrid::DescribeProperties(TPropertyTable& T) {
    TControl::PublishStandard(T,
                              {"Align",      "Anchors",     "Color",       "Constraints",    "Enabled",
                               "Font",       "ParentColor", "ParentFont",  "ParentShowHint", "PopupMenu",
                               "ShowHint",   "TabOrder",    "TabStop",     "Visible",        "OnClick",
                               "OnDblClick", "OnEnter",     "OnExit",      "OnKeyDown",      "OnKeyPress",
                               "OnKeyUp",    "OnMouseDown", "OnMouseMove", "OnMouseUp",      "OnMouseWheel"});
    TWinControl::PublishTabStopOn(T);
    using C = TDrawGrid;
    T.Event("OnDrawCell", &C::OnDrawCell);
    T.Event("OnSelectCell", &C::OnSelectCell);
    T.Event("OnGetEditText", &C::OnGetEditText);
    T.Event("OnGetEditMask", &C::OnGetEditMask);
    T.Event("OnSetEditText", &C::OnSetEditText);
    T.Event("OnColumnMoved", &C::OnColumnMoved);
    T.Event("OnRowMoved", &C::OnRowMoved);
    T.Event("OnTopLeftChanged", &C::OnTopLeftChanged);
}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    if (Assigned(OnDrawCell)) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// Allowed unless a handler sets Result to false, in which case MoveCurrent leaves the current cell
// where it is.
bool TDrawGrid::SelectCell(int ACol, int ARow) {
    bool Result = true;
    if (Assigned(OnSelectCell)) OnSelectCell(this, ACol, ARow, Result);
    return Result;
}

AnsiString TDrawGrid::GetEditText(int ACol, int ARow) {
    AnsiString Result;
    if (Assigned(OnGetEditText)) OnGetEditText(this, ACol, ARow, Result);
    return Result;
}

AnsiString TDrawGrid::GetEditMask(int ACol, int ARow) {
    AnsiString Result;
    if (Assigned(OnGetEditMask)) OnGetEditMask(this, ACol, ARow, Result);
    return Result;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    if (Assigned(OnSetEditText)) OnSetEditText(this, ACol, ARow, Value);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex) {
    if (Assigned(OnColumnMoved)) OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::RowMoved(int FromIndex, int ToIndex) {
    if (Assigned(OnRowMoved)) OnRowMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::TopLeftChanged() {
    // The inherited part moves the editor first, so the handler sees it in its new place.
    TCustomGrid::TopLeftChanged();
    if (Assigned(OnTopLeftChanged)) OnTopLeftChanged(this);
}

// ---------------------------------------------------------------------------
// TStringGrid
// ---------------------------------------------------------------------------

// A column's or row's cells seen as a list of lines.
class TStringGrid::TCellLine : public TStrings {
public:
    // Holds no text of its own, just the grid, a direction and an index. Reading and writing go
    // straight to the grid's cells, and Count follows the grid as it grows or shrinks.
    TCellLine(TStringGrid* Grid, bool IsCol, int Index) : FGrid(Grid), FIsCol(IsCol), FIndex(Index) {}
    int Count() const override { return FIsCol ? FGrid->RowCount() : FGrid->ColCount(); }
    AnsiString Get(int I) const override { return FGrid->Cells(ColOf(I), RowOf(I)); }
    void Put(int I, const AnsiString& S) override { FGrid->SetCells(ColOf(I), RowOf(I), S); }
    TObject* GetObject(int I) const override { return FGrid->Objects(ColOf(I), RowOf(I)); }
    void PutObject(int I, TObject* O) override { FGrid->SetObjects(ColOf(I), RowOf(I), O); }
    // The line has as many places as the grid: adding fills the first empty
    // one, and neither inserting nor deleting changes the count.
    void Insert(int I, const AnsiString& S) override {
        if (I < 0 || I >= Count())
            throw EStringListError("List index out of bounds (" + std::to_string(I) + ")");
        // Overwrites the text at that place, since the lines after it cannot move down in a column
        // or row of fixed length.
        Put(I, S);
    }
    int Add(const AnsiString& S) override {
        // A running counter picks the place. With three rows, three adds fill places 0, 1 and 2; a
        // fourth stores nothing and still answers 3, so the caller does not get an error.
        int I = FAdded++;
        if (I < Count()) Put(I, S);
        return I;
    }
    // Blanks the text and leaves the object at that place; Clear removes both.
    void Delete(int I) override { Put(I, {}); }
    void Clear() override {
        for (int I = 0; I < Count(); ++I) {
            Put(I, {});
            PutObject(I, nullptr);
        }
        FAdded = 0;
    }
    void SetUpdateState(bool Updating) override {
        // The start of an update begins a new filling at place 0, so a list assigned between begin
        // and end replaces the line from its top.
        if (Updating) FAdded = 0;
    }
    int Index() const { return FIndex; }
    bool IsCol() const { return FIsCol; }

private:
    int ColOf(int I) const { return FIsCol ? FIndex : I; }
    int RowOf(int I) const { return FIsCol ? I : FIndex; }
    TStringGrid* FGrid;
    bool FIsCol;
    int FIndex;
    int FAdded = 0;
};

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}
TStringGrid::~TStringGrid() = default;

void TStringGrid::DescribeProperties(TPropertyTable&) {}

// The cells are stored by column, then row, and grow on demand, so a large empty grid costs
// little. Without Create a missing cell gives null. An index beyond the grid's counts is accepted,
// and a stored text outlives a shrinking grid. The pointer holds until the lists next grow or
// move.
TStringGrid::TCell* TStringGrid::CellAt(int ACol, int ARow, bool Create) {
    if (ACol < 0 || ARow < 0) InvalidOp(SIndexOutOfRange);
    size_t C = static_cast<size_t>(ACol), R = static_cast<size_t>(ARow);
    if (C >= FCells.size()) {
        if (!Create) return nullptr;
        FCells.resize(C + 1);
    }
    std::vector<TCell>& Column = FCells[C];
    if (R >= Column.size()) {
        if (!Create) return nullptr;
        Column.resize(R + 1);
    }
    return &Column[R];
}

const TStringGrid::TCell* TStringGrid::CellAt(int ACol, int ARow) const {
    // Casting const away changes nothing here: with Create false the lists are read and not
    // resized.
    return const_cast<TStringGrid*>(this)->CellAt(ACol, ARow, false);
}

AnsiString TStringGrid::Cells(int ACol, int ARow) const {
    const TCell* C = CellAt(ACol, ARow);
    return C ? C->Text : AnsiString();
}

void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& Value) {
    // An empty text asks for no new cell, as a missing one reads as empty anyway. Clearing a cell
    // that exists still goes through.
    TCell* C = CellAt(ACol, ARow, !Value.empty());
    if (!C || C->Text == Value) return;
    C->Text = Value;
    // A cell outside the present counts is stored but has nothing to redraw.
    if (ACol < ColCount() && ARow < RowCount()) {
        InvalidateCell(ACol, ARow);
        // Text set by the program while the editor shows that cell reaches the editor.
        if (!FEditUpdate && ACol == FInplaceCol && ARow == FInplaceRow) InvalidateEditor();
    }
}

TObject* TStringGrid::Objects(int ACol, int ARow) const {
    const TCell* C = CellAt(ACol, ARow);
    return C ? C->Object : nullptr;
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value) {
    // Null likewise makes no cell. The grid paints no objects, so nothing is invalidated.
    TCell* C = CellAt(ACol, ARow, Value != nullptr);
    if (C) C->Object = Value;
}

TStrings* TStringGrid::Cols(int Index) {
    if (Index < 0 || Index >= ColCount()) InvalidOp(SIndexOutOfRange);
    // Each column gets one list object, made at the first call and kept by the grid, so repeated
    // calls return the same pointer and the caller must not free it.
    for (auto& L : FLines)
        if (L->IsCol() && L->Index() == Index) return L.get();
    FLines.push_back(std::make_unique<TCellLine>(this, true, Index));
    return FLines.back().get();
}

TStrings* TStringGrid::Rows(int Index) {
    if (Index < 0 || Index >= RowCount()) InvalidOp(SIndexOutOfRange);
    for (auto& L : FLines)
        if (!L->IsCol() && L->Index() == Index) return L.get();
    FLines.push_back(std::make_unique<TCellLine>(this, false, Index));
    return FLines.back().get();
}

namespace {

void CopyLines(TStrings* Line, const TStrings* Value) {
    // Goes by the line's length, not the source's: three strings copied into a column of five
    // blank the last two, and strings beyond the column are left out.
    for (int I = 0; I < Line->Count(); ++I) {
        bool Has = I < Value->Count();
        Line->Put(I, Has ? Value->Strings(I) : AnsiString());
        Line->PutObject(I, Has ? Value->Objects(I) : nullptr);
    }
}

}  // namespace

void TStringGrid::SetCols(int Index, TStrings* Value) { CopyLines(Cols(Index), Value); }

void TStringGrid::SetRows(int Index, TStrings* Value) { CopyLines(Rows(Index), Value); }

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    // The text goes on before the event, so a handler can draw over it. DrawCells has already
    // filled the cell and set the font.
    if (DefaultDrawing()) Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

AnsiString TStringGrid::GetEditText(int ACol, int ARow) {
    // The handler gets the stored text as its starting value and may replace it for the editor.
    AnsiString Result = Cells(ACol, ARow);
    if (Assigned(OnGetEditText)) OnGetEditText(this, ACol, ARow, Result);
    return Result;
}

void TStringGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    // Marks the text as coming from the editor. Without the flag SetCells would see its own open
    // cell change and reload the editor in the middle of writing back. It is cleared on an error
    // too, or later changes by the program would no longer reach the editor.
    FEditUpdate = true;
    try {
        SetCells(ACol, ARow, Value);
    } catch (...) {
        FEditUpdate = false;
        throw;
    }
    FEditUpdate = false;
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex) {
    size_t Need = static_cast<size_t>(std::max(FromIndex, ToIndex)) + 1;
    // The store may be shorter than the grid, as it grows with use. Both places must exist before
    // an entry can be taken from one and put into the other.
    if (FCells.size() < Need) FCells.resize(Need);
    MoveEntry(FCells, FromIndex, ToIndex);
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
    size_t Need = static_cast<size_t>(std::max(FromIndex, ToIndex)) + 1;
    // Each stored column is changed by itself; columns that were never stored have no texts to
    // move.
    for (auto& Column : FCells) {
        if (Column.size() < Need) Column.resize(Need);
        MoveEntry(Column, FromIndex, ToIndex);
    }
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

// ---------------------------------------------------------------------------
// TInplaceEdit
// ---------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    SetParentCtl3D(false);
    SetCtl3D(false);
    // The editor is no stop of its own in the form's tab order: the grid is, and it passes the
    // focus on.
    SetTabStop(false);
    SetBorderStyle(bsNone);
    TControl::SetVisible(false);
}

// The grid frees its editor with its other children before its own
// destructor runs, and what a derived grid does there (closing its data,
// hiding the editor) must not reach the freed editor.
TInplaceEdit::~TInplaceEdit() {
    // Clears the pointer just if it still means this editor, so one that has been replaced does
    // not cut off its successor.
    if (FGrid && FGrid->FInplaceEdit == this) FGrid->FInplaceEdit = nullptr;
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // The formatting rectangle that BoundsChanged sets works in multiline edit controls alone.
    Params.Style |= ES_MULTILINE;
}

void TInplaceEdit::InternalMove(const TRect& Loc, bool Redraw) {
    if (IsRectEmpty(Loc)) {
        Hide();
        return;
    }
    // The window must exist before its visibility is tested and before messages are sent to it. An
    // editor that was hidden is redrawn in any case, as its old pixels are gone.
    HandleNeeded();
    Redraw = Redraw || !IsWindowVisible(FHandle);
    TControl::SetVisible(true);
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
    BoundsChanged();
    if (Redraw) Invalidate();
    // If the grid has the focus, typing should go to the editor now lying over the cell. An editor
    // shown in a grid without the focus does not steal it.
    if (FGrid && FGrid->Focused()) ::SetFocus(FHandle);
}

void TInplaceEdit::Move(const TRect& Loc) { InternalMove(Loc, true); }

void TInplaceEdit::UpdateLoc(const TRect& Loc) { InternalMove(Loc, false); }

bool TInplaceEdit::PosEqual(const TRect& Rect) const { return BoundsRect() == Rect; }

void TInplaceEdit::Hide() {
    if (!HandleAllocated() || !IsWindowVisible(FHandle)) return;
    TControl::SetVisible(false);
    // A hidden window must not keep the focus, or the keys would go nowhere.
    if (Focused() && FGrid && FGrid->HandleAllocated()) ::SetFocus(FGrid->Handle());
}

void TInplaceEdit::Deselect() { SetSelStart(GetTextLen()); }

void TInplaceEdit::BoundsChanged() {
    // The inset of 2 at the left and top is the same as in TStringGrid's DrawCell, so the text
    // does not jump when the editor opens over it.
    TRect R(2, 2, Width() - 2, Height());
    Perform(EM_SETRECTNP, 0, PointerToLParam(&R));
    Perform(EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::UpdateContents() {
    if (!FGrid) return;
    // The old text goes first, so that the new mask is not applied to it, and the new text comes
    // after the mask that shapes it.
    SetText({});
    SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    SetMaxLength(FGrid->GetEditLimit());
}

bool TInplaceEdit::EditCanModify() { return FGrid && FGrid->CanEditModify(); }

bool TInplaceEdit::EditCanModifyTo(const AnsiString& Text) { return FGrid && FGrid->CanEditModifyTo(Text); }

void TInplaceEdit::SendToGrid(WORD& Key, TShiftState Shift) {
    if (!FGrid) return;
    FGrid->KeyDown(Key, Shift);
    // The grid has dealt with the key; clearing it keeps the edit box from acting on it as well.
    Key = 0;
}

// Keys that move between cells go to the grid: the vertical ones always;
// the horizontal ones with Ctrl, or, when the editor stays open from cell to
// cell, once the caret stands at the edge of the text it would leave.
void TInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
    if (!FGrid) {
        TCustomMaskEdit::KeyDown(Key, Shift);
        return;
    }
    bool Ctrl = Shift.Contains(ssCtrl);
    bool Forward = FGrid->Options().Contains(goAlwaysShowEditor);
    int S = SelStart(), E = SelStart() + SelLength(), N = GetTextLen();
    // For a text of 5 characters, a caret at 0 or the whole text selected counts as the left side,
    // a selection of 0 to 2 does not. The right side works alike, with the caret at 5, so a
    // freshly selected text can be left either way.
    bool LeftSide = S == 0 && (E == 0 || E == N);
    bool RightSide = (S == 0 || S == E) && E == N;
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE: SendToGrid(Key, Shift); break;
    case VK_INSERT:
        // Insert alone goes to the grid, while Shift+Insert pastes and is stopped if the grid
        // refuses the text that would result.
        if (Shift.Empty()) SendToGrid(Key, Shift);
        else if (Shift == TShiftState{ssShift} && !FGrid->CanEditModifyTo(TextAfterPaste())) Key = 0;
        break;
    case VK_LEFT:
    case VK_HOME:
        if (Forward && (Ctrl || LeftSide)) SendToGrid(Key, Shift);
        break;
    case VK_RIGHT:
    case VK_END:
        if (Forward && (Ctrl || RightSide)) SendToGrid(Key, Shift);
        break;
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) SendToGrid(Key, Shift);
        break;
    case VK_DELETE:
        // Ctrl+Delete goes to the grid. Plain Delete removes text and Shift+Delete cuts, so the
        // grid is asked about the result that belongs to the key.
        if (Ctrl) SendToGrid(Key, Shift);
        else if (!FGrid->CanEditModifyTo(Shift.Contains(ssShift) ? TextAfterCut() : TextAfterDelete()))
            Key = 0;
        break;
    case VK_F2:
        Deselect();
        Key = 0;
        break;
    default: break;
    }
    if (Key == 0) return;
    // Keys that stay in the editor still reach the grid's OnKeyDown, so a handler there sees them
    // too and may cancel them by setting Key to 0.
    if (Assigned(FGrid->OnKeyDown)) FGrid->OnKeyDown(FGrid, Key, Shift);
    if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char& Key) {
    if (FGrid) {
        // The grid sees the character first. Enter closes the editor there and comes back as 0; it
        // reaches the case for 13 below when the editor shows constantly, and then switches
        // between a selected text and the caret at the end.
        FGrid->KeyPress(Key);
        unsigned char K = static_cast<unsigned char>(Key);
        if (K >= 32 && !FGrid->CanEditAcceptKey(Key)) {
            Key = 0;
            MessageBeep(0);
        }
        switch (static_cast<unsigned char>(Key)) {
        // Tab and Escape have already worked as key presses in KeyDown, so their characters are
        // dropped here.
        case 9:
        case 27: Key = 0; break;
        case 13:
            if (SelStart() == 0 && SelLength() == GetTextLen()) Deselect();
            else SelectAll();
            Key = 0;
            break;
        case 8:
            // A masked editor blanks as the key goes down (TCustomMaskEdit::KeyDown).
            if (!IsMasked() && !FGrid->CanEditModifyTo(TextAfterKey(Key))) Key = 0;
            break;
        case 22:  // Ctrl+V
            if (!FGrid->CanEditModifyTo(TextAfterPaste())) Key = 0;
            break;
        case 24:  // Ctrl+X
            if (!FGrid->CanEditModifyTo(TextAfterCut())) Key = 0;
            break;
        default:
            if (static_cast<unsigned char>(Key) >= 32 && !FGrid->CanEditModifyTo(TextAfterKey(Key))) Key = 0;
            break;
        }
    }
    if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(WORD& Key, TShiftState Shift) {
    if (FGrid) FGrid->KeyUp(Key, Shift);
    if (Key != 0) TCustomMaskEdit::KeyUp(Key, Shift);
}

void TInplaceEdit::DblClick() {
    if (FGrid) FGrid->DblClick();
}

// FClickTime is 0 except after a click that opened the editor. It serves for one press and is
// cleared even if that press comes too late, so later clicks stay ordinary ones.
void TInplaceEdit::WndProc(TMessage& Message) {
    // A second press soon after the one that opened the editor is the double click it completes.
    if (Message.Msg == WM_LBUTTONDOWN && FClickTime != 0) {
        if (GetMessageTime() - FClickTime < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
        FClickTime = 0;
    }
    TCustomMaskEdit::WndProc(Message);
}

void TInplaceEdit::WMGetDlgCode(TMessage& Message) {
    TCustomMaskEdit::WMGetDlgCode(Message);
    // Arrows and characters are claimed whatever the grid's options say, while Tab stays with the
    // dialog unless goTabs is on.
    Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FGrid && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::WMPaste(TMessage& Message) {
    // Paste, cut and clear can also arrive as messages without a key press, for instance from a
    // menu, so the grid is asked here as well.
    if (EditCanModifyTo(TextAfterPaste())) TCustomMaskEdit::WMPaste(Message);
}

void TInplaceEdit::WMCut(TMessage& Message) {
    if (EditCanModifyTo(TextAfterCut())) TCustomMaskEdit::WMCut(Message);
}

void TInplaceEdit::WMClear(TMessage& Message) {
    if (EditCanModifyTo(TextAfterClear())) TCustomMaskEdit::WMClear(Message);
}

// The form counts the grid, not its editor, as the control with the focus.
void TInplaceEdit::WMSetFocus(TMessage& Message) {
    TCustomForm* Form = GetParentForm(this);
    // If the form does not accept the grid as its focused control, the inherited handling is left
    // out.
    if (!Form || !FGrid || Form->SetFocusedControl(FGrid)) TCustomMaskEdit::WMSetFocus(Message);
}

void RegisterGridClasses() {
    // Makes the two grids known by class name. The editor is not among them, as the grid creates
    // it itself in CreateEditor.
    RegisterClasses({&TDrawGrid::StaticClassInfo(), &TStringGrid::StaticClassInfo()});
}
