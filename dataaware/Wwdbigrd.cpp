/*
 * Draws and drives a grid whose rows are the records a data link holds in its buffer. The link
 * reports opening, scrolling, changes and edits; the grid answers by rebuilding columns, moving
 * its current row to the link's active record and invalidating areas. LayoutChanged derives
 * heights, columns, widths and row count in that order, under a lock that drops nested calls.
 * Painting moves the active record to a cell's row while its value is read. Typed text waits in
 * FLastEditText until the link asks for it. One keyboard hook, shared by the grids, hands
 * navigation keys from cell controls back to the grid around them.
 */
#include "dataaware/Wwdbigrd.h"

// The sections of this file, in order (each starts with a ruled heading):
//   line colours and ditto settings; TwwColumn; TwwGridDataLink; TwwIButton;
//   construction and properties; columns and the layout; following the data
//   set; the grid base's edit hooks; the vertical scroll bar; columns chosen
//   by code; ditto; focus and the keyboard hook; cell controls; painting (the
//   sequence, the buffer and the walk over the cells); geometry;
//   backgrounds; one cell (titles, indicator, data cells, check boxes,
//   bitmaps, control copies); lines, the pad column and the footer; keys; the
//   mouse; dragging a column by its title; TwwInplaceEdit.
// Elsewhere: cell hints and URL-Link cells (wwgridhint.cpp), and in the
// published grid the multi-selection (wwmultiselect.cpp), the layout kept
// between runs (wwgridlayout.cpp) and the export (wwexport.cpp).

#include <algorithm>
#include <optional>

#include "dataaware/Wwintl.h"
#include "dataaware/wwbitmap.h"
#include "dataaware/wwcommon.h"
#include "dataaware/wwgridhint.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwpaintoptions.h"
#include "dataaware/wwpict.h"
#include "dataaware/wwriched.h"
#include "dataaware/wwstr.h"
#include "platform/classes/Filer.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Sound.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_ENUM(TwwDBGridOption, "dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator",
                      "dgColumnResize", "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect",
                      "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit", "dgWordWrap",
                      "dgPerfectRowFit", "dgMultiSelect", "dgShowFooter", "dgFooter3DCells",
                      "dgNoLimitColSize", "dgTrailingEllipsis", "dgShowCellHint", "dgTabExitsOnLastCol",
                      "dgFixedResizable", "dgFixedEditable", "dgProportionalColResize", "dgRowResize",
                      "dgRowLinesDisableFixed", "dgColLinesDisableFixed", "dgFixedProportionalResize",
                      "dgHideBottomDataLine", "dgDblClickColSizing")
ZELMOR_IMPLEMENT_ENUM(TwwDBGridKeyOption, "dgEnterToTab", "dgAllowDelete", "dgAllowInsert")
ZELMOR_IMPLEMENT_ENUM(TwwEditControlOption, "ecoCheckboxSingleClick", "ecoSearchOwnerForm",
                      "ecoDisableCustomControls", "ecoDisableDateTimePicker", "ecoDisableEditorIfReadOnly")
ZELMOR_IMPLEMENT_ENUM(TwwGridLineStyle, "glsSingle", "gls3D", "glsDynamic")
ZELMOR_IMPLEMENT_ENUM(TwwPadColumnStyle, "pcsPlain", "pcsPadHeader", "pcsPadHeaderAndData")
ZELMOR_IMPLEMENT_ENUM(TIndicatorColorType, "icBlack", "icYellow")
ZELMOR_IMPLEMENT_ENUM(TwwMultiSelectOption, "msoAutoUnselect", "msoShiftSelect")
ZELMOR_IMPLEMENT_ENUM(TwwDittoDirection, "wwDittoPrior", "wwDittoNext", "wwDittoPriorOrNext")
ZELMOR_IMPLEMENT_ENUM(TwwDittoOption, "wwdoSkipBlobFields", "wwdoSkipReadOnlyFields", "wwdoSkipHiddenFields")

ZELMOR_IMPLEMENT_CLASS(TwwGridLineColors, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwDittoAttributes, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TwwGridDataLink, TDataLink)
ZELMOR_IMPLEMENT_COMPONENT(TwwIButton, TSpeedButton)
ZELMOR_IMPLEMENT_COMPONENT(TwwInplaceEdit, TInplaceEdit)
ZELMOR_IMPLEMENT_CLASS(TwwCustomDBGrid, TCustomGrid)

namespace {

// More fields than this the grid base cannot number.
constexpr int MaxMappedFields = 16380;
constexpr const char* SMaxColumns = "Grid requested to display more than 256 columns";

// --- the images every grid shares ---

struct TSharedImages {
    // The number of grids that have taken the images. The two lists are loaded when it rises from
    // 0 to 1 and freed when it falls back to 0.
    int Grids = 0;
    std::unique_ptr<TImageList> Indicators;
    std::unique_ptr<TImageList> MoveArrows;
};

// A static inside the function is built on first use, so the images do not depend on the order in
// which the program's other static objects are made.
TSharedImages& Shared() {
    static TSharedImages S;
    return S;
}

// A list sized by the first bitmap, each picture added with white transparent.
std::unique_ptr<TImageList> ImagesFromResources(std::initializer_list<const char*> Names) {
    // Created in the loop because its cell size comes from the first picture. With an empty list
    // of names the loop does not run and the caller gets a null pointer.
    std::unique_ptr<TImageList> List;
    for (const char* Name : Names) {
        TBitmap B;
        B.LoadFromResourceName(Name);
        if (!List) List = std::make_unique<TImageList>(nullptr, B.Width(), B.Height());
        List->AddMasked(&B, clWhite);
    }
    return List;
}

// A reference count kept by hand: the first grid loads the pictures, later ones raise the count. A
// call must be matched by one ReleaseSharedImages; the grid's constructor and destructor form that
// pair.
void TakeSharedImages() {
    TSharedImages& S = Shared();
    if (S.Grids++ > 0) return;
    // The order of the names is the index that DrawIndicatorCell works with: 0 for the current
    // record, 1 for edit, 2 for insert, 3 for a selected record and 4 for a record both selected
    // and current. A change of order here must be made there too.
    S.Indicators =
        ImagesFromResources({"WWDBGARROW", "WWDBEDIT", "WWDBINSERT", "WWDBMULTISELECT", "WWDBMULTIARROW"});
    // The title drag draws picture 0 on the left side of the drop line and picture 1 on its right
    // side, so that the two point at the line from both sides.
    S.MoveArrows = ImagesFromResources({"WWRIGHT", "WWLEFT"});
    S.MoveArrows->SetBkColor(clWhite);
}

// Once the last grid has released the images, GridIndicatorImages and GridMoveArrowImages return
// null. The drawing code in this file tests for that before it uses them.
void ReleaseSharedImages() {
    TSharedImages& S = Shared();
    if (--S.Grids > 0) return;
    S.Indicators.reset();
    S.MoveArrows.reset();
}

// A null field answers false, so callers can pass on the result of a mapping or a lookup without
// testing it first.
bool IsFieldKindOf(TField* Field, std::initializer_list<TFieldType> Types) {
    if (!Field) return false;
    return std::find(Types.begin(), Types.end(), Field->DataType()) != Types.end();
}

bool IsFieldKindOfFloat(TField* Field) { return Field && IsFloatFieldType(Field->DataType()); }

}  // namespace

TCustomImageList* GridIndicatorImages() { return Shared().Indicators.get(); }
TCustomImageList* GridMoveArrowImages() { return Shared().MoveArrows.get(); }

// ---------------------------------------------------------------------------
// Line colours and ditto settings
// ---------------------------------------------------------------------------

void TwwGridLineColors::DescribeProperties(TPropertyTable& T) {
    using C = TwwGridLineColors;
    T.Property("DataColor", &C::DataColor, &C::SetDataColor).OfType(ColorTypeInfo()).Default(clSilver);
    T.Property("HighlightColor", &C::HighlightColor, &C::SetHighlightColor)
        .OfType(ColorTypeInfo())
        .Default(clBtnHighlight);
    T.Property("ShadowColor", &C::ShadowColor, &C::SetShadowColor)
        .OfType(ColorTypeInfo())
        .Default(clBtnShadow);
    T.Property("FixedColor", &C::FixedColor, &C::SetFixedColor).OfType(ColorTypeInfo()).Default(clBlack);
}

// Copies the colours straight into the fields, past the setters. A source of another class is left
// to the base class.
void TwwGridLineColors::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwGridLineColors*>(Source)) {
        FDataColor = S->FDataColor;
        FHighlightColor = S->FHighlightColor;
        FShadowColor = S->FShadowColor;
        FFixedColor = S->FFixedColor;
        return;
    }
    TPersistent::Assign(Source);
}

void TwwDittoAttributes::DescribeProperties(TPropertyTable& T) {
    using C = TwwDittoAttributes;
    T.Property("DittoDirection", &C::DittoDirection, &C::SetDittoDirection).Default(wwDittoPrior);
    T.Property("ShortCutDittoField", &C::ShortCutDittoField, &C::SetShortCutDittoField).Default(0);
    T.Property("ShortCutDittoRecord", &C::ShortCutDittoRecord, &C::SetShortCutDittoRecord).Default(0);
    T.Property("Options", &C::Options, &C::SetOptions).Default(TwwDittoOptions{});
}

void TwwDittoAttributes::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwDittoAttributes*>(Source)) {
        FDittoDirection = S->FDittoDirection;
        FShortCutDittoField = S->FShortCutDittoField;
        FShortCutDittoRecord = S->FShortCutDittoRecord;
        FOptions = S->FOptions;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwColumn
// ---------------------------------------------------------------------------

void TwwSelectedList::Changed() {
    // The version rises before the base class tells its listeners. A listener that asks for
    // SelectedLines during that call then finds the parsed copy out of date and gets a new one
    // instead of the old lines.
    ++FVersion;
    TStringList::Changed();
}

// The parsed form of Selected is built when it is asked for and kept until the list's version
// moves on. Painting reads it for many cells, so parsing the strings again for each of them is
// avoided. The reference refers to that cached object, whose lines change with the next rebuild.
const TwwSelectedLines& TwwCustomDBGrid::SelectedLines() const {
    if (FSelectedLinesVersion != FSelected->Version()) {
        FSelectedLines.Build(*FSelected);
        FSelectedLinesVersion = FSelected->Version();
    }
    return FSelectedLines;
}

// Finds the column's line in Selected by name and remembers its index together with the list
// version it was found at. SelectedLines is called first so that the parsed lines already match
// the version compared below. The result points into the grid's cache and must not be held across
// a change of Selected.
const TwwSelectedLine* TwwColumn::Line() const {
    const TwwSelectedLines& Lines = FGrid->SelectedLines();
    if (FLineVersion != FGrid->FSelected->Version()) {
        // An index of -1 is remembered as well, so a column without a line costs one search per
        // version and not one per call.
        FLineIndex = IsEmpty() ? -1 : Lines.IndexOf(FFieldName);
        FLineVersion = FGrid->FSelected->Version();
    }
    return FLineIndex < 0 ? nullptr : &Lines.Line(FLineIndex);
}

// The field is looked up by name at each call and not stored, so the column holds no pointer to a
// field object that the data set may have replaced. Null comes back for the empty column, without
// a data set and for an unknown name.
TField* TwwColumn::Field() const {
    if (IsEmpty()) return nullptr;
    TDataSet* DataSet = FGrid->DataLink()->DataSet();
    return DataSet ? DataSet->FindField(FFieldName) : nullptr;
}

// In characters, not pixels. The number comes from the field when UseTFields is on and otherwise
// from the width part of the Selected line. A missing line or a text that is no number gives 0.
int TwwColumn::DisplayWidth() const {
    if (IsEmpty()) return 0;
    if (FGrid->UseTFields()) {
        TField* F = Field();
        return F ? F->DisplayWidth() : 0;
    }
    const TwwSelectedLine* L = Line();
    int Value = 0;
    return L && TryStrToInt(L->Part(spWidth), Value) ? Value : 0;
}

// Writes the width into Selected and, with UseTFields, into the field too. The layout lock is up
// for both writes, so a layout change reported between them returns at once and does not work with
// half of the new values. The pixel widths are set afterwards, when the lock is down again.
void TwwColumn::SetDisplayWidth(int Value) {
    if (IsEmpty()) return;
    ++FGrid->FLayoutLock;
    try {
        // The line is found by the field's name here, with -1 in the place of the index.
        // ApplyProportionalColWidths calls the same function the other way round, with an empty
        // name and a line index.
        SetSelectedPart(FGrid->Selected(), FFieldName, IntToStr(Value), spWidth, -1);
        if (FGrid->UseTFields())
            if (TField* F = Field()) F->SetDisplayWidth(Value);
    } catch (...) {
        --FGrid->FLayoutLock;
        throw;
    }
    --FGrid->FLayoutLock;
    FGrid->SetColumnWidths();
}

// With UseTFields the field's label comes first. When the field cannot be found, the title in the
// Selected line still serves, and without that line the label is empty.
AnsiString TwwColumn::DisplayLabel() const {
    if (IsEmpty()) return {};
    if (FGrid->UseTFields())
        if (TField* F = Field()) return F->DisplayLabel();
    const TwwSelectedLine* L = Line();
    return L ? L->Part(spTitle) : AnsiString();
}

// Read from the Selected line even when UseTFields is on. A column without a line counts as
// writable here; the field's own read-only state is tested separately by the callers.
bool TwwColumn::ReadOnly() const {
    const TwwSelectedLine* L = Line();
    return L && L->ReadOnly();
}

AnsiString TwwColumn::GroupName() const {
    const TwwSelectedLine* L = Line();
    return L ? L->GroupName() : AnsiString();
}

void TwwColumn::SetFooterValue(const AnsiString& Value) {
    // The empty column is one object shared by all failed lookups, so a text written to it would
    // show up wherever a column was not found. Equal text returns early and saves the repaint.
    if (IsEmpty() || Value == FFooterValue) return;
    FFooterValue = Value;
    FGrid->InvalidateFooter();
}

// One byte per data row: bit 1 says that the row's bottom line is left out, bit 2 the same for its
// top line. DrawCell writes them and DrawGridLines reads them. The array holds 256 rows, so a
// caller must keep its row index below 256, as those two do.
uint8_t* TwwColumn::RowMarks(bool Create) {
    if (FRowMarks.empty()) {
        // Without Create a column that has no marks stays without the array, and null tells the
        // reader that its lines are drawn as usual.
        if (!Create) return nullptr;
        FRowMarks.assign(256, 0);
    }
    return FRowMarks.data();
}

// ---------------------------------------------------------------------------
// TwwGridDataLink
// ---------------------------------------------------------------------------

TwwGridDataLink::TwwGridDataLink(TwwCustomDBGrid* Grid) : FGrid(Grid) { SetVisualControl(true); }

// Adds a shown column to the mapping as the position of its field in the data set's field list.
// The positions hold only until fields are added, removed or put in another order; LayoutChanged
// therefore clears the mapping and builds it anew. False means that the data set has no such
// field.
bool TwwGridDataLink::AddMapping(const AnsiString& FieldName) {
    if (static_cast<int>(FMap.size()) >= MaxMappedFields) throw EInvalidGridOperation(SMaxColumns);
    TDataSet* Set = DataSet();
    TField* Field = Set ? Set->FindField(FieldName) : nullptr;
    if (!Field) return false;
    if (FMap.capacity() == 0) FMap.reserve(8);
    FMap.push_back(Set->Fields()->IndexOf(Field));
    return true;
}

// Swapping with an empty vector gives the memory back, which clear would not promise. AddMapping
// then sees a capacity of 0 and reserves again.
void TwwGridDataLink::ClearMapping() { std::vector<int>().swap(FMap); }

TField* TwwGridDataLink::MappedField(int Index) const {
    if (Index < 0 || Index >= MappedCount()) return nullptr;
    TDataSet* Set = DataSet();
    if (!Set) return nullptr;
    // The stored position is checked against the present field count as well, because the data set
    // may have fewer fields now than when the mapping was made.
    int FieldIndex = FMap[static_cast<size_t>(Index)];
    return FieldIndex >= 0 && FieldIndex < Set->FieldCount() ? Set->Fields()->Fields(FieldIndex) : nullptr;
}

void TwwGridDataLink::ActiveChanged() { FGrid->LinkActive(Active()); }

void TwwGridDataLink::DataSetChanged() {
    FGrid->DataChanged();
    // The grid has just taken over the data set's own values, so no typed text is waiting to be
    // written any more.
    FModified = false;
}

void TwwGridDataLink::DataSetScrolled(int Distance) { FGrid->RecordScrolled(Distance); }

void TwwGridDataLink::LayoutChanged() { FGrid->LayoutChanged(); }

void TwwGridDataLink::EditingChanged() {
    // Turns the arrow of the current row into the edit or insert mark, or back. The row is the one
    // where DrawIndicatorCell last found the current record; -1 means that none has been drawn
    // yet.
    if (FGrid->HasIndicator() && FGrid->FLastIndicatorRow >= 0 && FGrid->HandleAllocated())
        FGrid->InvalidateCell(0, FGrid->FLastIndicatorRow);
    TDataSource* Source = DataSource();
    // Once a record is being edited, the totals in the footer may no longer be right. The mark
    // stays until the data set browses again and UpdateFooter fires the event.
    if (Source && (Source->State() == dsEdit || Source->State() == dsInsert)) FGrid->FFooterDirty = true;
}

void TwwGridDataLink::RecordChanged(TField* Field) {
    // While the grid itself writes a field, the data set reports that very field back. That echo
    // must not reload the editor or drop the pending mark. A report without a field concerns the
    // whole record and goes through even then.
    if (!(FInUpdateData && Field)) {
        FGrid->RecordChanged(Field);
        FModified = false;
    }
    TDataSource* Source = DataSource();
    if (Field && Source && (Source->State() == dsEdit || Source->State() == dsInsert)) {
        FGrid->DoFieldChanged(Field);
        // Notes that the change event has gone out for this write. WriteEditText tests the note at
        // its end and does not fire the event a second time.
        FGrid->NoteFieldChangeReported(true);
    }
}

// Called when the data set wants pending text before it posts. FModified goes down after the write
// and not before it: when the field refuses the text with an exception, the text stays marked as
// pending and can be corrected.
void TwwGridDataLink::UpdateData() {
    FInUpdateData = true;
    try {
        if (FModified) FGrid->WriteEditText();
        FModified = false;
    } catch (...) {
        FInUpdateData = false;
        throw;
    }
    FInUpdateData = false;
}

// The data set asks which control can take the focus for a field. Setting the caller's pointer to
// null tells it that the request is served. This happens only when the column could really be
// selected and the grid then got the focus.
void TwwGridDataLink::FocusControl(TField** Field) {
    if (!Field || !*Field) return;
    FGrid->SelectField(*Field);
    if (FGrid->SelectedField() == *Field && FGrid->TryFocus()) *Field = nullptr;
}

// Takes back one layer at a time, which is what repeated Escape presses rely on: first the text
// being typed, then, after a question, the changed record. A record in edit mode without changes
// is cancelled without asking.
void TwwGridDataLink::Reset() {
    if (FModified) {
        FGrid->RecordChanged(nullptr);
        FModified = false;
        return;
    }
    TDataSet* Set = DataSet();
    if (!Set) return;
    TDataSetState State = Set->State();
    // Answering No leaves the record in edit mode with its changes, since the function returns
    // either way.
    if ((State == dsEdit || State == dsInsert) && Set->Modified()) {
        if (MessageDlg(DefaultIntl->UserMessages()->wwDBGridDiscardChanges(), mtConfirmation, {mbYes, mbNo},
                       0) == mrYes)
            Set->Cancel();
        return;
    }
    Set->Cancel();
}

// ---------------------------------------------------------------------------
// TwwIButton
// ---------------------------------------------------------------------------

void TwwIButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The button covers the grid's top left corner. A position to the right of or below it is
    // pulled back to 0, while a negative one is accepted.
    ALeft = std::min(ALeft, 0);
    ATop = std::min(ATop, 0);
    // Compared before the base class is called, because afterwards Width and Height already have
    // the new values.
    bool Resized = AWidth != Width() || AHeight != Height();
    TSpeedButton::SetBounds(ALeft, ATop, AWidth, AHeight);
    auto* Grid = dynamic_cast<TwwCustomDBGrid*>(Parent());
    // The indicator column follows the button's size only when the button is the one this grid
    // uses and loading is over. During loading the sizes still arrive one by one.
    if (!Resized || !Grid || Grid->IndicatorButton() != this || ComponentState().Contains(csLoading)) return;
    // One pixel less than the button, the same as in SetIndicatorButton: a button 26 wide gives an
    // indicator column of 25.
    Grid->FIndicatorWidth = AWidth - 1;
    Grid->LayoutChanged();
}

void TwwIButton::SetParent(TWinControl* AParent) {
    TSpeedButton::SetParent(AParent);
    // Putting the button on a grid is what makes it the grid's indicator button. The base class
    // has run first, so Parent already answers with the new grid.
    if (auto* Grid = dynamic_cast<TwwCustomDBGrid*>(AParent)) Grid->SetIndicatorButton(this);
}

// ---------------------------------------------------------------------------
// TwwCustomDBGrid: construction and properties
// ---------------------------------------------------------------------------

namespace {

// The one keyboard hook of the thread that serves every grid.
HHOOK GridHook = nullptr;

// Every living grid, for the hook's removal.
std::vector<TwwCustomDBGrid*>& LivingGrids() {
    // The pointers are not owned. The constructor adds a grid and the destructor takes it out, so
    // the list holds living grids only.
    static std::vector<TwwCustomDBGrid*> Grids;
    return Grids;
}
LRESULT GridKeyboardHook(int Code, WPARAM Key, LPARAM KeyData);

}  // namespace

// Sets up the parts that do not need a window: link, parsed column list, fonts, options and
// bitmaps. Columns, heights and scroll bar follow later, when CreateWnd or Loaded calls
// LayoutChanged.
TwwCustomDBGrid::TwwCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner), FDataLink(std::make_unique<TwwGridDataLink>(this)),
      FSelected(std::make_unique<TwwSelectedList>()), FEmptyColumn(std::make_unique<TwwColumn>(this, "")),
      FTitleFont(new TFont()), FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()),
      FDrawCellInfo(std::make_unique<TwwCustomDrawGridCellInfo>()),
      FLineColors(std::make_unique<TwwGridLineColors>()),
      FDittoAttributes(std::make_unique<TwwDittoAttributes>()), FPaintBitmap(std::make_unique<TBitmap>()) {
    TakeSharedImages();
    FHint = std::make_unique<TwwGridHintState>();
    LivingGrids().push_back(this);
    // The handler refers to this grid. The grid owns the font and deletes it in its destructor, so
    // the handler does not outlive the object it calls.
    FTitleFont->OnChange = [this](TObject* Sender) { TitleFontChanged(Sender); };
    // The paint options keep a pointer to the paint bitmap, which must therefore exist already; it
    // is made in the initialiser list above.
    FPaintOptions = std::make_unique<TwwGridPaintOptions>(this, FPaintBitmap.get());
    FMeasure = std::make_unique<TBitmap>();
    // A bitmap of one pixel is enough: nothing is drawn on it. Its canvas measures texts while the
    // grid has no window and leaves the font of the painting canvas alone.
    FMeasure->SetSize(1, 1);
    SetColCount(2);
    SetRowCount(2);
    SetColor(clWindow);
    SetParentColor(false);
    SetScrollBars(ssHorizontal);
    // Named with its class because this grid has a DefaultDrawing of its own with another meaning.
    // The base class must draw nothing by itself, since DrawCell and DrawGridLines paint the cells
    // and the lines.
    TCustomGrid::SetDefaultDrawing(false);
    ApplyGridBaseOptions();
}

// A grid that goes takes the hook with it, unless another grid still holds
// the focus of its form: closing a lookup dialog destroys the dialog's grid
// while the type editor's cell control, inside its own grid, has the focus
// back, and Tab there must still reach that grid.
TwwCustomDBGrid::~TwwCustomDBGrid() {
    // The grid leaves the list before the test for the hook. Otherwise its own focus mark would
    // count and could keep the hook installed for a grid that is going away.
    auto& Grids = LivingGrids();
    Grids.erase(std::remove(Grids.begin(), Grids.end(), this), Grids.end());
    if (std::none_of(Grids.begin(), Grids.end(), [](TwwCustomDBGrid* G) { return G->FFocused; }))
        RemoveKeyboardHook();
    // The data source is let go while the members are still there, because the link reports the
    // loss by calling back into this grid.
    FDataLink->SetDataSource(nullptr);
    delete FTitleFont;
    FTitleFont = nullptr;
    ReleaseSharedImages();
}

void TwwCustomDBGrid::DescribeProperties(TPropertyTable& T) {
    using C = TwwCustomDBGrid;
    T.Property("Selected", &C::Selected, &C::SetSelected);
    T.Property("UseTFields", &C::UseTFields, &C::SetUseTFields).Default(true);
    T.Property("Options", &C::Options, &C::SetOptions).Default(wwDefaultGridOptions);
    T.Property("KeyOptions", &C::KeyOptions, &C::SetKeyOptions)
        .Default(TwwDBGridKeyOptions{dgAllowDelete, dgAllowInsert});
    T.Property("EditControlOptions", &C::EditControlOptions, &C::SetEditControlOptions)
        .Default(TwwEditControlOptions{ecoSearchOwnerForm});
    T.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
    T.Property("EditCalculated", &C::EditCalculated, &C::SetEditCalculated).Default(false);
    T.Property("DefaultDrawing", &C::DefaultDrawing, &C::SetDefaultDrawing).Default(true);
    T.Property("TitleFont", &C::TitleFont, &C::SetTitleFont);
    T.Property("TitleAlignment", &C::TitleAlignment, &C::SetTitleAlignment).Default(taLeftJustify);
    T.Property("TitleLines", &C::TitleLines, &C::SetTitleLines).Default(1);
    T.Property("TitleButtons", &C::TitleButtons, &C::SetTitleButtons).Default(false);
    T.Property("RowHeightPercent", &C::RowHeightPercent, &C::SetRowHeightPercent).Default(100);
    T.Property("ShowHorzScrollBar", &C::ShowHorzScrollBar, &C::SetShowHorzScrollBar).Default(true);
    T.Property("ShowVertScrollBar", &C::ShowVertScrollBar, &C::SetShowVertScrollBar).Default(true);
    T.Property("IndicatorIconColor", &C::IndicatorIconColor, &C::SetIndicatorIconColor)
        .OfType(ColorTypeInfo())
        .Default(clBlack);
    T.Property("LineStyle", &C::LineStyle, &C::SetLineStyle).Default(glsDynamic);
    T.Property("LineColors", &C::LineColors, &C::SetLineColors);
    T.Property("HideAllLines", &C::HideAllLines, &C::SetHideAllLines).Default(false);
    T.Property("PadColumnStyle", &C::PadColumnStyle, &C::SetPadColumnStyle).Default(pcsPadHeaderAndData);
    T.Property("FooterColor", &C::FooterColor, &C::SetFooterColor).OfType(ColorTypeInfo()).Default(clBtnFace);
    T.Property("FooterCellColor", &C::FooterCellColor, &C::SetFooterCellColor)
        .OfType(ColorTypeInfo())
        .Default(clBtnFace);
    T.Property("FooterHeight", &C::FooterHeight, &C::SetFooterHeight).Default(0);
    T.Property("ImageList", &C::ImageList, &C::SetImageList);
    T.Property("TitleImageList", &C::TitleImageList, &C::SetTitleImageList);
    T.Property("PaintOptions", &C::PaintOptions, &C::SetPaintOptions);
    T.Property("ControlType", &C::ControlType, &C::SetControlType);
    T.Property("ControlInfoInDataset", &C::ControlInfoInDataset, &C::SetControlInfoInDataset).Default(true);
    T.Property("PictureMasks", &C::PictureMasks, &C::SetPictureMasks);
    T.Property("PictureMaskFromDataSet", &C::PictureMaskFromDataSet, &C::SetPictureMaskFromDataSet)
        .Default(true);
    T.Property("DittoAttributes", &C::DittoAttributes, &C::SetDittoAttributes);
    T.Property("GroupFieldName", &C::GroupFieldName, &C::SetGroupFieldName);
    T.Property("MultiSelectOptions", &C::MultiSelectOptions, &C::SetMultiSelectOptions)
        .Default(TwwMultiSelectOptions{});
    T.Property("DragVertOffset", &C::DragVertOffset, &C::SetDragVertOffset).Default(15);
    T.Property("DisableThemesInTitle", &C::DisableThemesInTitle, &C::SetDisableThemesInTitle).Default(false);
    T.Event("OnRowChanged", &C::OnRowChanged);
    T.Event("OnCellChanged", &C::OnCellChanged);
    T.Event("OnTopRowChanged", &C::OnTopRowChanged);
    T.Event("OnUpdateFooter", &C::OnUpdateFooter);
    T.Event("OnFieldChanged", &C::OnFieldChanged);
    T.Event("OnLeftColChanged", &C::OnLeftColChanged);
    T.Event("OnColEnter", &C::OnColEnter);
    T.Event("OnColExit", &C::OnColExit);
    T.Event("OnColumnMoved", &C::OnColumnMoved);
    T.Event("OnColWidthChanged", &C::OnColWidthChanged);
    T.Event("OnTitleButtonClick", &C::OnTitleButtonClick);
    T.Event("OnCalcCellColors", &C::OnCalcCellColors);
    T.Event("OnCalcTitleAttributes", &C::OnCalcTitleAttributes);
    T.Event("OnCalcTitleImage", &C::OnCalcTitleImage);
    T.Event("OnDrawDataCell", &C::OnDrawDataCell);
    T.Event("OnDrawTitleCell", &C::OnDrawTitleCell);
    T.Event("OnDrawGroupHeaderCell", &C::OnDrawGroupHeaderCell);
    T.Event("OnDrawFooterCell", &C::OnDrawFooterCell);
    T.Event("OnBeforeDrawCell", &C::OnBeforeDrawCell);
    T.Event("OnAfterDrawCell", &C::OnAfterDrawCell);
    T.Event("OnBeforePaint", &C::OnBeforePaint);
    T.Event("OnCheckValue", &C::OnCheckValue);
    T.Event("OnDitto", &C::OnDitto);
}

void TwwCustomDBGrid::SetSelected(TStrings* Value) {
    // Selected hands out this very list, so a caller may pass it back. The test keeps the list
    // from being assigned to itself; SetControlType and SetPictureMasks do the same.
    if (Value != FSelected.get()) FSelected->Assign(Value);
}

void TwwCustomDBGrid::SetControlType(TStrings* Value) {
    if (Value != FControlType.get()) FControlType->Assign(Value);
}

void TwwCustomDBGrid::SetPictureMasks(TStrings* Value) {
    if (Value != FPictureMasks.get()) FPictureMasks->Assign(Value);
}

void TwwCustomDBGrid::SetPaintOptions(TwwGridPaintOptions* Value) { FPaintOptions->Assign(Value); }

void TwwCustomDBGrid::SetUseTFields(bool Value) {
    if (Value == FUseTFields) return;
    FUseTFields = Value;
    // The widths now come from another place, so the base widths kept for the proportional spread
    // no longer apply and are dropped before the new layout.
    ClearProportionalWidths();
    LayoutChanged();
}

// The grid base's switches follow the grid's own.
void TwwCustomDBGrid::ApplyGridBaseOptions() {
    TGridOptions G;
    if (FOptions.Contains(dgColLines)) {
        G.Include(goFixedVertLine);
        G.Include(goVertLine);
    }
    if (FOptions.Contains(dgRowLines)) G.Include(goHorzLine);
    // The lines between fixed rows do not depend on dgRowLines; they stay on unless
    // dgRowLinesDisableFixed takes them away.
    if (!FOptions.Contains(dgRowLinesDisableFixed)) G.Include(goFixedHorzLine);
    if (FOptions.Contains(dgColumnResize)) {
        G.Include(goColSizing);
        G.Include(goColMoving);
    }
    if (FOptions.Contains(dgRowResize)) G.Include(goRowSizing);
    if (FOptions.Contains(dgTabs)) G.Include(goTabs);
    // Selecting whole rows rules out the cell editor: with dgRowSelect set, dgEditing has no
    // effect on the grid base.
    if (FOptions.Contains(dgRowSelect)) G.Include(goRowSelect);
    else if (FOptions.Contains(dgEditing)) G.Include(goEditing);
    if (FOptions.Contains(dgAlwaysShowEditor)) G.Include(goAlwaysShowEditor);
    // Named with its class because this class's own SetOptions takes the other kind of option set
    // and would come back here.
    TCustomGrid::SetOptions(G);
}

// Applies what changed and no more: the base switches follow first, word wrap reaches the open
// editor and asks for a repaint, and a full layout runs when an option that affects geometry
// differs.
void TwwCustomDBGrid::SetOptions(TwwDBGridOptions Value) {
    if (Value == FOptions) return;
    TwwDBGridOptions Old = FOptions;
    FOptions = Value;
    ApplyGridBaseOptions();
    if (Old.Contains(dgWordWrap) != Value.Contains(dgWordWrap)) {
        if (auto* E = dynamic_cast<TwwInplaceEdit*>(FInplaceEdit)) E->UpdateWordWrap();
        Invalidate();
    }
    // The indicator column takes a share of the width, so the proportional base widths are out of
    // date once it comes or goes.
    if (Old.Contains(dgIndicator) != Value.Contains(dgIndicator)) ClearProportionalWidths();
    const TwwDBGridOptions Layout{
        dgEditing,    dgAlwaysShowEditor,     dgTitles,    dgIndicator,           dgColLines,
        dgRowLines,   dgRowLinesDisableFixed, dgRowSelect, dgAlwaysShowSelection, dgPerfectRowFit,
        dgShowFooter, dgProportionalColResize};
    // Both sets are cut down to the options that change the layout before they are compared.
    // Switching dgColumnResize alone, for example, leaves the two cuts equal and rebuilds nothing.
    if (!((Old * Layout) == (Value * Layout))) LayoutChanged();
}

void TwwCustomDBGrid::SetDefaultDrawing(bool Value) {
    if (Value == FwwDefaultDrawing) return;
    FwwDefaultDrawing = Value;
    Invalidate();
}

void TwwCustomDBGrid::TitleFontChanged(TObject*) {
    // A title font set by hand ends the link to the parent's font. Two kinds of change must not do
    // that: the copy made in CMParentFontChanged, marked by the flag, and the values that arrive
    // while the form loads.
    if (!FCopyingParentFont && !ComponentState().Contains(csLoading)) SetParentFont(false);
    if (FOptions.Contains(dgTitles)) LayoutChanged();
}

void TwwCustomDBGrid::SetTitleFont(TFont* Value) {
    FTitleFont->Assign(Value);
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleAlignment(TAlignment Value) {
    if (Value == FTitleAlignment) return;
    FTitleAlignment = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleLines(int Value) {
    // A title needs at least one line; smaller values are ignored and the old number stays.
    if (Value < 1 || Value == FTitleLines) return;
    FTitleLines = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetTitleButtons(bool Value) {
    if (Value == FTitleButtons) return;
    FTitleButtons = Value;
    Invalidate();
}

// A percentage of 0 or less is taken as 100 and changes nothing else: the
// layout and the height to go back to stay as they were.
void TwwCustomDBGrid::SetRowHeightPercent(int Value) {
    if (Value <= 0) {
        FRowHeightPercent = 100;
        return;
    }
    bool Changed = Value != FRowHeightPercent;
    FRowHeightPercent = Value;
    // The height that was asked for by code or by the property. Dragging a row changes
    // FRowHeightPercent alone, so RestoreRowHeightPercent can come back to this one.
    FSavedRowHeightPercent = Value;
    if (Changed) LayoutChanged();
}

void TwwCustomDBGrid::RestoreRowHeightPercent() {
    FRowHeightPercent = FSavedRowHeightPercent;
    LayoutChanged();
}

void TwwCustomDBGrid::SetShowHorzScrollBar(bool Value) {
    // The flag keeps what was asked for even when the bar is not shown. Proportional columns fill
    // the width exactly, so for them the bar is left out, and it can return when that mode ends.
    FShowHorzScrollBar = Value;
    SetScrollBars(Value && !UsesProportionalColResize() ? ssHorizontal : ssNone);
}

void TwwCustomDBGrid::SetShowVertScrollBar(bool Value) {
    if (Value == FShowVertScrollBar) return;
    FShowVertScrollBar = Value;
    if (HandleAllocated()) {
        // The bar is a window style set in CreateParams, so it takes a new window to add or remove
        // it. The new window's bar has no range yet; UpdateScrollBar gives it one.
        RecreateWnd();
        UpdateScrollBar();
    }
    Invalidate();
}

void TwwCustomDBGrid::SetIndicatorButton(TwwIButton* Value) {
    if (Value == FIndicatorButton) return;
    FIndicatorButton = Value;
    if (Value) {
        // Asks the button to announce its end, so that Notification can let go of the pointer.
        Value->FreeNotification(this);
        // The column is one pixel narrower than the button. Without a button it falls back to 11
        // pixels.
        FIndicatorWidth = Value->Width() - 1;
    } else {
        FIndicatorWidth = 11;
    }
    LayoutChanged();
}

void TwwCustomDBGrid::SetIndicatorColor(TIndicatorColorType Value) {
    FIndicatorColor = Value;
    // Colours hold red in the lowest byte, so 0xFFFF is full red plus full green, which is yellow;
    // 0 is black.
    SetIndicatorIconColor(Value == icYellow ? 0xFFFF : 0);
}

void TwwCustomDBGrid::SetIndicatorIconColor(TColor Value) {
    FIndicatorIconColor = Value;
    InvalidateCurrentRow();
}

void TwwCustomDBGrid::SetLineStyle(TwwGridLineStyle Value) {
    if (Value == FLineStyle) return;
    FLineStyle = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetHideAllLines(bool Value) {
    if (Value == FHideAllLines) return;
    FHideAllLines = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetPadColumnStyle(TwwPadColumnStyle Value) {
    if (Value == FPadColumnStyle) return;
    FPadColumnStyle = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetFooterColor(TColor Value) {
    if (Value == FFooterColor) return;
    FFooterColor = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetFooterCellColor(TColor Value) {
    if (Value == FFooterCellColor) return;
    FFooterCellColor = Value;
    LayoutChanged();
}

void TwwCustomDBGrid::SetFooterHeight(int Value) {
    if (Value == FFooterHeight) return;
    // Negative heights are stored as 0, and 0 means that the height follows the grid's font, as
    // GetFooterRect works it out.
    FFooterHeight = std::max(Value, 0);
    LayoutChanged();
}

void TwwCustomDBGrid::SetImageList(TCustomImageList* Value) {
    FImageList = Value;
    // The image list belongs to someone else. The grid asks to be told when it is freed, and
    // Notification then clears the pointer.
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomDBGrid::SetTitleImageList(TCustomImageList* Value) {
    FTitleImageList = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TwwCustomDBGrid::SetGroupFieldName(const AnsiString& Value) {
    FGroupFieldName = Value;
    Invalidate();
}

void TwwCustomDBGrid::SetTitleColorValue(TColor Value) {
    if (Value == FTitleColor) return;
    FTitleColor = Value;
    LayoutChanged();
}

TDataSource* TwwCustomDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TwwCustomDBGrid::SetDataSource(TDataSource* Value) {
    if (Value == FDataLink->DataSource()) return;
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    // Called directly, so that changing from one open data source to another also rebuilds the
    // columns and forgets the old bookmarks.
    LinkActive(FDataLink->Active());
}

void TwwCustomDBGrid::Loaded() {
    TCustomGrid::Loaded();
    // LayoutChanged refuses to work while the form loads. This is the first call after the base
    // class has ended that state, and it makes up for those that were dropped.
    LayoutChanged();
    if (Parent() && FPaintOptions->HasPicture()) FPaintOptions->UpdateBlendBitmaps(true);
}

void TwwCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGrid::Notification(AComponent, Operation);
    // Only a removal matters below: pointers to the component that goes are cleared so that
    // nothing uses it later.
    if (Operation != opRemove) return;
    if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
    if (AComponent == FIndicatorButton) SetIndicatorButton(nullptr);
    if (AComponent == FImageList) FImageList = nullptr;
    if (AComponent == FTitleImageList) FTitleImageList = nullptr;
    if (AComponent == FActiveCellControl) FActiveCellControl = nullptr;
    // Tested because FHint is made in the body of the constructor, after the base class has
    // already been built.
    if (FHint) FHint->Forget(AComponent);
    // The column cache holds plain pointers to cell controls. One of them may serve several
    // columns, so the loop goes through the whole cache.
    for (TwwCacheColInfoItem& Item : FCacheColInfo)
        if (Item.Control == AComponent) Item.Control = nullptr;
}

void TwwCustomDBGrid::CreateParams(TCreateParams& Params) {
    TCustomGrid::CreateParams(Params);
    if (FShowVertScrollBar) Params.Style |= WS_VSCROLL;
}

void TwwCustomDBGrid::CreateWnd() {
    // The window is made without the bar the layout takes away: taken away
    // once the window is there, the window would be made anew from inside its
    // own making, and one made anew while its form shows for the first time
    // is never shown.
    DropHorzScrollBarOfProportionalColumns();
    TCustomGrid::CreateWnd();
    // LayoutChanged does nothing without a window handle, so it must follow the base call. The
    // scroll bar comes next because its page size depends on the rows that the layout found to
    // fit.
    LayoutChanged();
    UpdateScrollBar();
    // Reports the current record if the data set was opened before the window existed, and fires
    // the column event that LinkActive had put off.
    CheckRecordMoved();
}

TInplaceEdit* TwwCustomDBGrid::CreateEditor() { return NewComponent<TwwInplaceEdit>(this); }

// ---------------------------------------------------------------------------
// Columns and the layout
// ---------------------------------------------------------------------------

int TwwCustomDBGrid::TextHeightOf(TFont* Font, std::string_view Text) {
    // Measured on the spare bitmap, so the result is the same with and without a window and the
    // fonts of the painting canvas are not touched.
    TCanvas* C = FMeasure->Canvas();
    C->Font()->Assign(Font);
    return C->TextHeight(Text);
}

// The width of the digit 0 in the grid's font is the unit in which column widths are counted in
// characters. It is at least 1 because AutoSizeColumn divides by it.
int TwwCustomDBGrid::ZeroWidth() {
    TCanvas* C = FMeasure->Canvas();
    C->Font()->Assign(Font());
    return std::max(1, C->TextWidth("0"));
}

bool TwwCustomDBGrid::HasRowLines() const {
    return RowsCarryLines(FOptions.Contains(dgRowLines), FOptions.Contains(dgRowLinesDisableFixed));
}

// Compares without regard to case and returns the shared empty column instead of null. Callers can
// therefore ask the result for its group, title or read-only state without a test.
TwwColumn* TwwCustomDBGrid::ColumnByFieldName(std::string_view FieldName) const {
    for (const auto& C : FColumns)
        if (EqualsIgnoreCase(C->FieldName(), FieldName)) return C.get();
    return FEmptyColumn.get();
}

// With a mapping the field at that position decides which column is meant. Without one, as in a
// closed grid, the name comes from the Selected line at the same place. An index outside the range
// gives the empty column.
TwwColumn* TwwCustomDBGrid::ColumnAt(int DataCol) const {
    if (DataCol < 0) return FEmptyColumn.get();
    if (FDataLink->MappedCount() > 0) {
        TField* F = FDataLink->MappedField(DataCol);
        if (!F) return FEmptyColumn.get();
        // The columns were made in the mapping's order: the column at the
        // same place is the one of the field, when no two share a name.
        if (FColumnNamesUnique && DataCol < ColumnCount() &&
            EqualsIgnoreCase(FColumns[static_cast<size_t>(DataCol)]->FieldName(), F->FieldName()))
            return FColumns[static_cast<size_t>(DataCol)].get();
        return ColumnByFieldName(F->FieldName());
    }
    if (DataCol >= FSelected->Count()) return FEmptyColumn.get();
    return ColumnByFieldName(SelectedLines().Line(DataCol).Part(spFieldName));
}

TwwColumn* TwwCustomDBGrid::Columns(int Index) const {
    // Both limits are needed. After the data set closes, the column objects of the last layout are
    // still there while the mapping is empty, so the number of columns alone would let old
    // positions through.
    int Limit = FDataLink->MappedCount() > 0 ? FDataLink->MappedCount() : FSelected->Count();
    if (Index < 0 || Index >= ColumnCount() || Index >= Limit) return FEmptyColumn.get();
    return FColumns[static_cast<size_t>(Index)].get();
}

// Null while the link is closed and for an index outside the mapping, the indicator's -1 included.
TField* TwwCustomDBGrid::GetColField(int DataCol) const {
    if (!FDataLink->Active()) return nullptr;
    return FDataLink->MappedField(DataCol);
}

TField* TwwCustomDBGrid::SelectedField() const { return GetColField(SelectedIndex()); }

AnsiString TwwCustomDBGrid::GetColumnFieldName(int GridCol) const {
    // Reads the option and not FIndicatorOffset, which LayoutChanged sets, so the answer is right
    // before the first layout too.
    int DataCol = GridCol - (FOptions.Contains(dgIndicator) ? 1 : 0);
    if (FDataLink->Active()) {
        TField* F = FDataLink->MappedField(DataCol);
        return F ? F->FieldName() : AnsiString();
    }
    // A closed grid still has names: they come from the Selected lines, which also give its
    // titles.
    if (DataCol < 0 || DataCol >= FSelected->Count()) return {};
    return SelectedLines().Line(DataCol).Part(spFieldName);
}

// Returns the first position of the field, or -1 when no column shows it. The comparison is by
// pointer.
int TwwCustomDBGrid::DataColOfField(TField* Field) const {
    for (int I = 0; I < FDataLink->MappedCount(); ++I)
        if (FDataLink->MappedField(I) == Field) return I;
    return -1;
}

// The spread keeps its result as widths in the Selected lines, which are not the source of the
// widths when UseTFields is on. The mode is therefore off in that case, whatever the option says.
bool TwwCustomDBGrid::UsesProportionalColResize() {
    return FOptions.Contains(dgProportionalColResize) && !FUseTFields;
}

void TwwCustomDBGrid::DropHorzScrollBarOfProportionalColumns() {
    // Calls the setter with the value that is already set: it decides again whether the bar may
    // show and takes it away, while the wish to have one is kept.
    if (FShowHorzScrollBar && UsesProportionalColResize() &&
        (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth))
        SetShowHorzScrollBar(true);
}

// The indicator alone is fixed here. A derived grid overrides this to keep data columns fixed as
// well, and LayoutChanged takes over its answer.
int TwwCustomDBGrid::WantedFixedCols() { return FIndicatorOffset; }

// Builds the whole geometry anew from the options, the fonts and the data set. The steps depend on
// each other: row heights come before the count of rows that fit, the mapping before the column
// count, and the columns before their widths. The current row is fitted in last.
void TwwCustomDBGrid::LayoutChanged() {
    // Dropped, not postponed: a call during loading, without a window or within another layout
    // does nothing. Loaded and CreateWnd call again, and code that raises the lock must bring the
    // layout up to date itself afterwards.
    if (ComponentState().Contains(csLoading) || !HandleAllocated() || FLayoutLock > 0) return;
    ++FLayoutLock;
    // Widths set by the layout are not the user's. While this counter is up, ColWidthsChanged does
    // not write them back into Selected or the fields.
    ++FQuietWidth;
    bool QuietRaised = true;
    auto Finish = [&] {
        // The flag makes Finish work once. An exception after the regular call below runs it again
        // in the handler, and the counter must not go down twice.
        if (QuietRaised) --FQuietWidth;
        QuietRaised = false;
    };
    try {
        FTitleOffset = 0;
        DropHorzScrollBarOfProportionalColumns();
        if (FOptions.Contains(dgTitles)) FTitleOffset = 1;
        CalcRowHeights();
        FIndicatorOffset = FOptions.Contains(dgIndicator) ? 1 : 0;
        FDataLink->ClearMapping();
        if (FDataLink->Active()) BuildColumns();
        // With UseTFields a closed data set has no columns to show. Otherwise the number of
        // Selected lines gives the titles of the closed grid.
        int Count =
            FUseTFields || FDataLink->MappedCount() > 0 ? FDataLink->MappedCount() : FSelected->Count();
        // At least one data column stays, even when there is nothing to show, because the grid
        // base needs a column outside the fixed ones.
        SetColCount(std::max(Count, 1) + FIndicatorOffset);
        int Fixed = WantedFixedCols();
        // Applied only when at least one column would be left to scroll. With 3 columns, 3 fixed
        // ones are refused and the earlier number stays.
        if (Fixed != FixedCols() && Fixed < ColCount()) SetFixedCols(Fixed);
        if (FOptions.Contains(dgIndicator)) {
            SetColWidths(0, FIndicatorWidth);
            // The indicator cannot be the current cell, so the cursor moves on to the first data
            // column.
            if (Col() == 0 && ColCount() > 1) SetCol(1);
        }
        HideCellControl();
        UpdateRowCount();
        int Visible = VisibleRowCount();
        SetColumnWidths();
        // New column widths can bring in or remove the horizontal scroll bar, which changes the
        // height left for rows. The rows are counted once more when the number of visible ones has
        // changed.
        if (Visible != VisibleRowCount()) UpdateRowCount();
        UpdateFooter();
        // Lowered before the current row is matched, while the layout lock itself stays up until
        // the end.
        Finish();
        SyncCurrentRow();
        Invalidate();
        FPaintOptions->SetFixedColors(FTitleColor);
    } catch (...) {
        Finish();
        --FLayoutLock;
        throw;
    }
    --FLayoutLock;
}

// Makes the mapping and then one column object per mapped field. The old objects are destroyed, so
// a TwwColumn pointer taken before a layout must not be used after it.
void TwwCustomDBGrid::BuildColumns() {
    if (!FDataLink->Active()) return;
    TDataSet* DS = FDataLink->DataSet();
    if (FUseTFields) {
        for (TField* F : DS->Fields()->List())
            if (F->Visible()) FDataLink->AddMapping(F->FieldName());
    } else {
        for (int I = 0; I < FSelected->Count();) {
            // Parsed directly and not through SelectedLines, since the deletions in this loop
            // would make that cache rebuild again and again.
            AnsiString Name = TwwSelectedLine::Parse(FSelected->Strings(I)).Part(spFieldName);
            if (FDataLink->AddMapping(Name)) ++I;
            else FSelected->Delete(I);
        }
    }
    std::vector<std::unique_ptr<TwwColumn>> Columns;
    for (int I = 0; I < FDataLink->MappedCount(); ++I) {
        auto C = std::make_unique<TwwColumn>(this, FDataLink->MappedField(I)->FieldName());
        // The footer text is set by code and exists nowhere else, so it is carried over to the new
        // column of the same name.
        for (const auto& Old : FColumns)
            if (EqualsIgnoreCase(Old->FieldName(), C->FieldName())) C->FFooterValue = Old->FFooterValue;
        Columns.push_back(std::move(C));
    }
    FColumns.swap(Columns);
    // Worked out once per layout so that ColumnAt may use the position alone. When two columns
    // share a name, it has to search by name.
    FColumnNamesUnique = true;
    for (size_t I = 0; I < FColumns.size() && FColumnNamesUnique; ++I)
        for (size_t J = 0; J < I && FColumnNamesUnique; ++J)
            FColumnNamesUnique = !EqualsIgnoreCase(FColumns[I]->FieldName(), FColumns[J]->FieldName());
}

// Does nothing at this level. CalcRowHeights calls it so that a derived grid can close an opened
// detail before the heights change.
void TwwCustomDBGrid::CollapseActiveExpandButton() {}

// The data rows get their height from the grid's font, row lines and percentage, the title row
// from its own font and the number of title lines. Both sizes must be set before UpdateRowCount
// asks how many rows fit.
void TwwCustomDBGrid::CalcRowHeights() {
    CollapseActiveExpandButton();
    const int H = TextHeightOf(Font(), "W");
    const bool Lines = HasRowLines();
    int RowHeight = DataRowHeight(H, Lines, FRowHeightPercent);
    if (RowHeight != DefaultRowHeight()) SetDefaultRowHeight(RowHeight);
    if (!FOptions.Contains(dgTitles)) return;
    // A grid placed inside another grid has its title height worked out differently, so the
    // function is told about it.
    bool InsideGrid = Parent() && ::IsClassNamed(Parent(), "TCustomGrid");
    int Title = TitleRowHeight(TextHeightOf(FTitleFont, "W"), H, FTitleLines, Lines, InsideGrid);
    // The title row is as high as the indicator button when that is the taller one. For a title of
    // 17 and a button of 20 the row gets 19 with row lines and 21 without.
    if (FOptions.Contains(dgIndicator) && FIndicatorButton)
        Title = std::max(Title, FIndicatorButton->Height()) + (Lines ? -1 : 1);
    SetRowHeights(0, Title);
}

// Turns widths in characters into pixels, sets the tab stops and, for proportional columns,
// spreads the result over the window. The cache of control types is made at the end because it
// needs the finished columns. Nothing happens without a data set.
void TwwCustomDBGrid::SetColumnWidths() {
    TDataSource* Source = DataSource();
    if (!Source || !Source->DataSet()) return;
    ++FQuietWidth;
    // A small guard lowers the counter on the way out, also when an exception leaves the function.
    struct TLower {
        int& Count;
        ~TLower() { --Count; }
    } Lower{FQuietWidth};
    // The number of columns comes from the same source as their widths: the mapped fields or the
    // Selected lines.
    const int N = FUseTFields ? FDataLink->MappedCount() : FSelected->Count();
    const bool Prop = UsesProportionalColResize();
    bool ToBase = false;
    if (Prop) {
        // From the second pass on, the widths on the screen become the new base, so the
        // proportions the user has made are kept. The vector has one place more than there are
        // data columns, for the indicator.
        if (FBaseWidths) {
            auto Fresh = std::make_unique<std::vector<int>>(static_cast<size_t>(N + 1), 0);
            for (int C = 0; C < std::min(N + 1, ColCount()); ++C)
                (*Fresh)[static_cast<size_t>(C)] = ColWidths(C);
            FBaseWidths = std::move(Fresh);
        } else {
            // On the first pass there is no base yet. The widths computed below go into it and not
            // into the grid, and the spread then sets the grid's columns.
            FBaseWidths = std::make_unique<std::vector<int>>(static_cast<size_t>(N + 1), 0);
            ToBase = true;
        }
    }
    const int W = ZeroWidth();
    for (int I = 0; I < N; ++I) {
        const int GridCol = I + FIndicatorOffset;
        if (GridCol >= ColCount()) break;
        TField* Field = FDataLink->MappedField(I);
        TwwSelectedLine Line;
        int Width;
        if (FUseTFields) {
            // A column whose field is missing gets 64 pixels.
            Width = Field ? ColumnPixels(Field->DisplayWidth(), W) : 64;
        } else {
            Line = TwwSelectedLine::Parse(FSelected->Strings(I));
            Width = ColumnPixels(Line.WidthInChars(), W);
        }
        // Without dgNoLimitColSize a column is at least as wide as the widest piece of its title
        // plus 4 pixels. A column of 50 pixels under a title piece of 60 becomes 64. Proportional
        // columns leave this out because the spread decides their width.
        if (!Prop && FOptions.Contains(dgTitles) && !FOptions.Contains(dgNoLimitColSize)) {
            AnsiString Title;
            if (FUseTFields) Title = Field ? Field->DisplayLabel() : AnsiString();
            else if (Line.Has(spTitle)) Title = Line.Part(spTitle);
            else if (Field) Title = Field->DisplayLabel();
            TCanvas* C = FMeasure->Canvas();
            C->Font()->Assign(FTitleFont);
            int Widest = WidestTitlePiece(Title, [C](std::string_view S) { return C->TextWidth(S); });
            Width = std::max(Width, Widest + 4);
        }
        if (Field) {
            // Tab stops at a column only if its field and its line are writable. A calculated
            // field is passed over unless EditCalculated is on. TabMove reads these marks.
            bool Stop = !Field->ReadOnly();
            if (ColumnAt(I)->ReadOnly() || (!FUseTFields && Line.ReadOnly())) Stop = false;
            if (Stop && !FEditCalculated && Field->Calculated()) Stop = false;
            SetTabStops(GridCol, Stop);
        }
        if (ToBase) (*FBaseWidths)[static_cast<size_t>(GridCol)] = Width;
        else SetColWidths(GridCol, Width);
    }
    if (Prop && N > 0) ApplyProportionalColWidths();
    // Runs after the column count and the mapping are final, since the cache is indexed by grid
    // column.
    BuildControlTypeCache();
}

void TwwCustomDBGrid::ApplyProportionalColWidths() {
    // Without base widths that cover the columns there is nothing to spread. The indicator may be
    // missing from the base, so one column less than ColCount is accepted.
    if (!FBaseWidths || static_cast<int>(FBaseWidths->size()) < ColCount() - 1 || FUseTFields ||
        FSelected->Count() == 0)
        return;
    // The spread works on copies of the widths. Groups are handed over too, with an empty name for
    // the indicator, and the grid's own columns change only after Run.
    TwwSpread S;
    S.Base = *FBaseWidths;
    for (int C = 0; C < ColCount(); ++C) {
        S.Widths.push_back(ColWidths(C));
        S.Groups.push_back(C < FIndicatorOffset ? AnsiString() : ColumnAt(C - FIndicatorOffset)->GroupName());
    }
    S.FirstDataCol = FIndicatorOffset;
    S.LineWidth = FOptions.Contains(dgColLines) ? 1 : 0;
    S.ZeroWidth = ZeroWidth();
    S.ClientWidth = ClientWidth();
    // The difference between outer and inner width is what borders and scroll bar take. With 9
    // pixels or less the bar is not there yet, so its width is set aside for the moment it
    // appears.
    if (FShowVertScrollBar && Width() - ClientWidth() <= 9)
        S.ScrollAllowance = GetSystemMetrics(SM_CXHTHUMB) + 1;
    // The column the user is dragging, with the width it had at the start, or -1 when none is
    // being sized. Run takes both into account.
    S.SizedCol = FSizingCol;
    S.SizedStartWidth = FSizingStartWidth;
    S.Run();
    ++FQuietWidth;
    struct TLower {
        int& Count;
        ~TLower() { --Count; }
    } Lower{FQuietWidth};
    // Columns that keep their width are left alone, so they cause no needless repaint or
    // notification.
    for (int C = 0; C < ColCount(); ++C)
        if (S.Widths[static_cast<size_t>(C)] != ColWidths(C))
            SetColWidths(C, S.Widths[static_cast<size_t>(C)]);
    for (int C : S.Spread) {
        int DataCol = C - FIndicatorOffset;
        // The new widths go back into the Selected lines in characters. The next layout reads them
        // from there, and without this it would return to the old proportions.
        if (DataCol >= 0 && DataCol < FSelected->Count())
            SetSelectedPart(FSelected.get(), "", IntToStr(CharsOfSpreadColumn(ColWidths(C), S.ZeroWidth)),
                            spWidth, DataCol);
    }
}

// For widths set by code: with the counter up, ColWidthsChanged does not take the change for a
// user's and writes nothing back. A column outside the grid is ignored.
void TwwCustomDBGrid::SetColWidthQuietly(int GridCol, int Width) {
    if (GridCol < 0 || GridCol >= ColCount()) return;
    ++FQuietWidth;
    struct TLower {
        int& Count;
        ~TLower() { --Count; }
    } Lower{FQuietWidth};
    SetColWidths(GridCol, Width);
}

// Makes the grid just high enough for its rows and returns true when it became smaller. It does
// not grow: when the needed height reaches the present one, nothing changes.
bool TwwCustomDBGrid::ShrinkToRows() {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    int Top = 0;
    for (int R = 0; R < RowCount() - 1; ++R) {
        // Rows scrolled out above the window take no room and are not counted, while the fixed
        // title row is.
        if (R >= FixedRows() && R < TopRow()) continue;
        Top += RowHeights(R) + D.Vert.EffectiveLineWidth;
    }
    // The loop leaves out the last row. It is added here with the default height and 2 pixels for
    // the edges.
    int Height = Top + DefaultRowHeight() + 2;
    if (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth) {
        int Sum = 1;
        for (int C = 0; C < ColCount(); ++C)
            if (ColWidths(C) >= 0)
                Sum += ColWidths(C) + (FOptions.Contains(dgColLines) ? GridLineWidth() : 0);
        if (FShowVertScrollBar) Sum += GetSystemMetrics(SM_CXHTHUMB) + 1;
        // The horizontal bar takes room only when the columns, with the vertical bar, are wider
        // than the grid.
        if (Width() < Sum) Height += GetSystemMetrics(SM_CYHSCROLL);
    }
    Height += GetFooterHeight();
    if (Height >= this->Height()) return false;
    SetHeight(Height);
    return true;
}

void TwwCustomDBGrid::WMSize(TMessage& Message) {
    // The columns are spread over the new width before the base class handles the message, so that
    // it works with widths that already fit.
    if (FOptions.Contains(dgProportionalColResize)) {
        int Saved = FSizingCol, SavedStart = FSizingStartWidth;
        if (FOptions.Contains(dgFixedProportionalResize) && FixedCols() >= 2) {
            // The last fixed column is given to the spread as the column being sized. A real drag
            // uses the same two members, so they are saved and put back afterwards.
            FSizingCol = FixedCols() - 1;
            FSizingStartWidth = ColWidths(FSizingCol);
        }
        ApplyProportionalColWidths();
        FSizingCol = Saved;
        FSizingStartWidth = SavedStart;
    }
    TCustomGrid::WMSize(Message);
    if (FLayoutLock == 0 && HandleAllocated()) {
        // The cell control and the editor were placed for the old size, so both are hidden before
        // the rows are counted again.
        HideCellControl();
        HideEditor();
        UpdateRowCount();
    }
    // The blended background pictures depend on the window size. They are only marked here, and
    // the next paint makes them.
    FPaintOptions->SetRebuild();
    if (TDataSet* DS = FDataLink->DataSet(); DS && DS->Active() && DS->IsEmpty()) Invalidate();
}

void TwwCustomDBGrid::CMFontChanged(TMessage& Message) {
    TCustomGrid::CMFontChanged(Message);
    LayoutChanged();
}

void TwwCustomDBGrid::CMParentFontChanged(TMessage& Message) {
    TCustomGrid::CMParentFontChanged(Message);
    if (!ParentFont()) return;
    // Tells TitleFontChanged that this change comes from the parent. Without the mark, taking over
    // the parent's font would at once end the link to it.
    FCopyingParentFont = true;
    try {
        FTitleFont->Assign(Font());
    } catch (...) {
        FCopyingParentFont = false;
        throw;
    }
    FCopyingParentFont = false;
    LayoutChanged();
}

// Takes over a width the user has dragged. The counters rule out changes made by the grid itself,
// and a closed or windowless grid has nothing to write to.
void TwwCustomDBGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    if (FQuietWidth > 0 || FLayoutLock > 0 || !FDataLink->Active() || !HandleAllocated() ||
        !FWriteBackUserWidths)
        return;
    // The lock must be up while the widths are written. A field that gets a new width could
    // trigger a layout, which would reset columns further right before their dragged widths were
    // read.
    ++FLayoutLock;
    try {
        WriteUserWidthsBack();
    } catch (...) {
        --FLayoutLock;
        throw;
    }
    --FLayoutLock;
    NotifyFormDesigner(this);
    // One layout after all widths are stored. It sets the columns from the stored characters, so a
    // dragged edge comes to rest at a whole number of characters.
    LayoutChanged();
}

// A column hidden with -1 keeps its width in characters: only columns that
// show take what the user made.
void TwwCustomDBGrid::WriteUserWidthsBack() {
    // The same unit that SetColumnWidths multiplies by, so reading and writing stay in step.
    const int W = ZeroWidth();
    if (FUseTFields) {
        for (int I = 0; I < FDataLink->MappedCount(); ++I) {
            int GridCol = I + FIndicatorOffset;
            if (GridCol >= ColCount() || ColWidths(GridCol) < 0) continue;
            if (TField* F = FDataLink->MappedField(I))
                F->SetDisplayWidth(CharsOfSizedColumn(ColWidths(GridCol), W));
        }
        return;
    }
    for (int I = 0; I < FSelected->Count(); ++I) {
        int GridCol = I + FIndicatorOffset;
        if (GridCol >= ColCount() || ColWidths(GridCol) < 0) continue;
        TwwSelectedLine Line = TwwSelectedLine::Parse(FSelected->Strings(I));
        FSelected->SetStrings(I, Line.WithSizedWidth(CharsOfSizedColumn(ColWidths(GridCol), W)));
    }
}

// ---------------------------------------------------------------------------
// Following the data set
// ---------------------------------------------------------------------------

TwwCustomDBGrid::TActiveRecordScope::TActiveRecordScope(TwwCustomDBGrid* Grid, int DataRow)
    : FLink(Grid->FDataLink.get()), FOld(FLink->ActiveRecord()), FSet(FLink->Active() && DataRow >= 0) {
    // Puts the link on the given buffer row, so that field values read while this object lives are
    // that row's. The destructor returns to the former record. A negative row, such as the
    // title's, and a closed link change nothing and restore nothing.
    if (FSet) FLink->SetActiveRecord(DataRow);
}

TwwCustomDBGrid::TActiveRecordScope::~TActiveRecordScope() {
    if (FSet) FLink->SetActiveRecord(FOld);
}

bool TwwCustomDBGrid::IsDataSetActive() const {
    return FDataLink && FDataLink->Active() && FDataLink->DataSet() && FDataLink->DataSet()->Active();
}

// Called when the data set opens or closes and after a change of data source. The editor goes
// first when the set closes, since the layout takes away the fields it was showing.
void TwwCustomDBGrid::LinkActive(bool Active) {
    if (!Active) HideEditor();
    LayoutChanged();
    UpdateScrollBar();
    // Bookmarks mean nothing outside the data set they came from. Without one, the next
    // CheckRecordMoved counts the first record as a move.
    FHasCurrentBookmark = false;
    FCurrentBookmark.clear();
    FHasMasterBookmark = false;
    FMasterBookmark.clear();
    if (Active) {
        if (HandleAllocated()) {
            if (Col() != FLastEnteredCol) DoColEnter();
        } else {
            // Column events wait for a window. CheckRecordMoved fires the event later, when
            // CreateWnd calls it.
            FColChangedWithoutWindow = true;
        }
        FLastEnteredCol = Col();
        FFooterDirty = true;
    } else {
        // With -1 no column counts as entered, so the next opening fires the column event again.
        FLastEnteredCol = -1;
    }
}

// Runs after changes that may concern any record: the footer, row count, scroll bar and current
// row are brought up to date in that order, then the window is repainted. Events for a moved
// record come last, when the grid already shows the new state.
void TwwCustomDBGrid::DataChanged() {
    if (!HandleAllocated() || !FDataChangeSwitch) return;
    UpdateFooter();
    if (!FExpanding) {
        TDataSource* Source = DataSource();
        TDataSet* DS = FDataLink->DataSet();
        TDataSetState State = Source ? Source->State() : dsInactive;
        // The cell control is put away while browsing, and when a record is being inserted into a
        // set that has others. During an edit it stays, since the user may be working in it.
        if ((State == dsInsert && DS && !(DS->Bof() && DS->Eof())) || State == dsBrowse) HideCellControl();
    }
    UpdateRowCount();
    UpdateScrollBar();
    SyncCurrentRow();
    InvalidateEditor();
    // The rectangles collected so far are dropped, and the whole window is then marked once.
    ValidateRect(Handle(), nullptr);
    Invalidate();
    CheckRecordMoved();
}

void TwwCustomDBGrid::RecordChanged(TField* Field) {
    if (!HandleAllocated()) return;
    if (Field) {
        int DataCol = DataColOfField(Field);
        // The changed field may have no column. It then gets the index after the last column, and
        // no shown cell is repainted.
        if (DataCol < 0) DataCol = FDataLink->MappedCount();
        InvalidateCell(DataCol + FIndicatorOffset, Row());
    } else {
        InvalidateRow(Row());
    }
    TField* Selected = SelectedField();
    // The editor shows the selected field, so a change in another field is finished with the
    // repaint of its cell.
    if (Field && Field != Selected) return;
    // The editor is reloaded only when its text really differs from the field's. Otherwise a
    // report about the text just typed would reset the caret and the selection.
    if (Selected && Selected->EditText() != FLastEditText) {
        InvalidateEditor();
        if (FInplaceEdit) FInplaceEdit->Deselect();
    }
}

// The link passes this on to its UpdateData, which calls WriteEditText when typed text is pending.
// It must run while the old column is still selected, because the text goes into the selected
// field.
void TwwCustomDBGrid::UpdateData() { FDataLink->UpdateRecord(); }

// Finds out how many rows fit, gives the link a buffer of that many records and sets the row count
// to the records that are really there. Changing the count can bring calls back here, so a flag
// turns them away.
void TwwCustomDBGrid::UpdateRowCount() {
    if (FInUpdateRowCount) return;
    FInUpdateRowCount = true;
    // With row selection or editable fixed columns the changes below can move the horizontal
    // position. The position is kept, drawing is switched off for the time, and both are put back
    // in Done.
    bool Locked =
        FOptions.Contains(dgRowSelect) || (FOptions.Contains(dgFixedEditable) && FixedCols() >= LeftCol());
    int OldLeft = LeftCol();
    if (Locked) BeginRedrawLock();
    auto Done = [&] {
        if (Locked) {
            if (OldLeft < ColCount() && OldLeft >= FixedCols()) SetLeftCol(OldLeft);
            EndRedrawLock(true);
        }
        FInUpdateRowCount = false;
    };
    try {
        // The row count is raised first because the fixed rows must stay fewer than the rows. A
        // grid with a title has at least 2 rows.
        if (RowCount() < FTitleOffset + 1) SetRowCount(FTitleOffset + 1);
        if (FixedRows() != FTitleOffset) SetFixedRows(FTitleOffset);
        TDataSet* DS = FDataLink->DataSet();
        if (FDataLink->Active() && DS && DS->Active() && FDataLink->RecordCount() > 0) {
            // The count is set far too high for a moment, so that VisibleRowCount tells how many
            // rows the window can hold and not how many there are. If 12 fit, the link gets a
            // buffer of 12; with 5 records the grid ends up with 5 rows plus the title.
            SetRowCount(1000);
            int Fit = std::max(1, VisibleRowCount());
            // The current row would no longer fit, so the link will scroll when its buffer
            // shrinks. What the rows show changes with that, hence the repaint and the event.
            if (Fit < FDataLink->BufferCount() && Row() - FTitleOffset >= Fit) {
                Invalidate();
                DoTopRowChanged();
            }
            FDataLink->SetBufferCount(Fit);
            SetRowCount(FDataLink->RecordCount() + FTitleOffset);
            SyncCurrentRow();
        } else {
            // An empty or closed set still shows one blank row under the title.
            SetRowCount(FTitleOffset + 1);
        }
    } catch (...) {
        Done();
        throw;
    }
    Done();
}

void TwwCustomDBGrid::SyncCurrentRow() {
    if (!FDataLink->Active()) return;
    // The active record counts from 0 within the buffer. Record 3 under a title row is grid row 4,
    // before the row offset is added.
    int R = FDataLink->ActiveRecord() + FTitleOffset + FRowOffset;
    if (R != Row()) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        // The buffer may have grown since the rows were last counted. They are counted again, and
        // the row is then limited to the last one there is.
        if (R >= RowCount()) {
            UpdateRowCount();
            R = std::min(R, RowCount() - 1);
        }
        if (R >= FixedRows() && R != Row()) {
            // The row moves and the column stays as it is.
            MoveCurrent(Col(), R, true, false);
            UpdateEdit();
        }
    }
    // In the list of a lookup combo the editor is left alone when the record changes.
    if (Parent() && ::IsClassNamed(Parent(), "TwwDBCustomLookupCombo")) return;
    TField* Selected = SelectedField();
    if (Selected && Selected->EditText() != FLastEditText) InvalidateEditor();
}

// The data set moved its window by Distance records. The grid shifts the pixels by as many rows
// where it may and repaints the rest. A distance of 0 means that the active record moved within
// the window, so just the old and the new row are repainted.
void TwwCustomDBGrid::RecordScrolled(int Distance) {
    if (!HandleAllocated()) return;
    // Taken before the current row moves, since afterwards Row gives the new one and the old row's
    // highlight would remain.
    TRect OldRow = BoxRect(0, Row(), ColCount() - 1, Row());
    UpdateScrollBar();
    SyncCurrentRow();
    if (!IsRectEmpty(OldRow)) ::InvalidateRect(Handle(), &OldRow, false);
    InvalidateRow(Row());
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    if (Distance != 0) {
        // Brings the editor back after the scroll when it is meant to show permanently. Memo cells
        // and cells with a control of their own are left out.
        auto EditorStep = [this] {
            if (FOptions.Contains(dgAlwaysShowEditor) && !CellUsesControl(Col(), Row()) &&
                !IsMemoCell(Col(), Row()))
                ShowEditorIfAllowed();
        };
        try {
            HideCellControl();
            // None of the rows shown before is still visible, so there are no pixels worth moving
            // and the whole window is repainted.
            if (std::abs(Distance) > VisibleRowCount()) {
                DoTopRowChanged();
                CheckRecordMoved();
                Invalidate();
                EditorStep();
                return;
            }
            // The stripes belong to the records, not to the places on the screen. After an odd
            // distance a record sits on a row of the other parity, so the phase is turned over for
            // it to keep its colour.
            if (Distance % 2 != 0) FAlternatePhase ^= 1;
            TGridDrawInfo D;
            CalcDrawInfo(D);
            TRect Data(0, D.Vert.FixedBoundary, ClientWidth(), ClientHeight());
            if (FPaintOptions->FastRecordScrolling()) {
                int Pitch = DefaultRowHeight() + (HasRowLines() ? 1 : 0);
                // Only whole rows move: a part row under the last one would
                // otherwise land on a row that the uncovered strip, taken
                // from the window's bottom, does not reach.
                Data.Bottom = std::min(Data.Bottom, LastVisibleRowBottom(D));
                // A positive distance moves the contents up: 2 records at a pitch of 18 pixels are
                // -36. The area is also the clipping rectangle, which keeps the title row and the
                // footer in place.
                ScrollWindow(Handle(), 0, -Pitch * Distance, &Data, &Data);
                if (FOptions.Contains(dgIndicator)) {
                    // The arrow of the old current row was moved along with the pixels. That row
                    // and the new current one are painted again so that a single arrow is left.
                    if (FLastIndicatorRow >= 0 && FLastIndicatorRow < RowCount())
                        InvalidateRow(FLastIndicatorRow);
                    InvalidateRow(Row());
                }
            } else {
                ::InvalidateRect(Handle(), &Data, false);
            }
        } catch (...) {
            // The editor comes back on this way out as well, before the exception goes on.
            EditorStep();
            throw;
        }
        EditorStep();
        DoTopRowChanged();
    }
    CheckRecordMoved();
}

// Compares the current bookmark with the one remembered and fires the row event when the record is
// another one. This is done by bookmark because the row on the screen can stay the same while the
// records scroll past it.
void TwwCustomDBGrid::CheckRecordMoved() {
    const bool OldSuppress = FSuppressCellChanged;
    TDataSource* Source = DataSource();
    TDataSet* DS = Source ? Source->DataSet() : nullptr;
    // Reading a bookmark at each scroll costs time, so it is done only when a handler is there
    // that wants to know.
    if (DS && DS->Active() &&
        (Assigned(OnRowChanged) || Assigned(OnCellChanged) || Assigned(OnUpdateFooter))) {
        TBookmark Now = DS->GetBookmark();
        bool Have = !Now.empty();
        bool Changed = false;
        // Nothing is remembered after opening, so the first record counts as a change.
        if (!FHasCurrentBookmark) Changed = true;
        else if (Have) {
            int C = CompareBookmarksOf(DS, Now, FCurrentBookmark);
            // The results 0 and 2 of the comparison both count as the same record.
            Changed = C != 0 && C != 2;
        } else if (Source->State() == dsInsert) {
            // A record being inserted may have no bookmark. In the insert state it is taken as
            // another record.
            Changed = true;
        }
        if (Changed) {
            DoRowChanged();
            // DoRowChanged has already fired the cell event. The mark stops DoColEnter below from
            // firing it again for the same move.
            FSuppressCellChanged = true;
        }
        FCurrentBookmark = Now;
        FHasCurrentBookmark = Have;
    }
    // The column event that LinkActive put off for lack of a window. The flag goes down before the
    // handlers run, so that a nested call does not repeat it.
    if (FColChangedWithoutWindow) {
        FColChangedWithoutWindow = false;
        DoColEnter();
        DoUpdateFooter();
    }
    FSuppressCellChanged = OldSuppress;
}

// Fires the footer event when the totals may be out of date, and returns whether it did. While a
// record is being edited it returns early and leaves the mark set, so the event follows after the
// post or the cancel.
bool TwwCustomDBGrid::UpdateFooter() {
    TDataSource* Source = DataSource();
    if (!Assigned(OnUpdateFooter) || !HandleAllocated() || !Source || Source->State() != dsBrowse)
        return false;
    TDataSet* DS = Source->DataSet();
    // A detail set has other records as soon as its master moves, although nothing was edited. The
    // master's bookmark is compared with the last one to notice this.
    if (!FFooterDirty && DS) {
        TDataSource* Master = GetDataSourceProp(DS);
        if (!Master) Master = GetMasterSource(DS);
        if (Master && Master->DataSet()) {
            TBookmark Now = Master->DataSet()->GetBookmark();
            if (FHasMasterBookmark) {
                int C = CompareBookmarksOf(Master->DataSet(), Now, FMasterBookmark);
                if (C != 0 && C != 2) FFooterDirty = true;
            }
            if (!Now.empty()) {
                FMasterBookmark = Now;
                FHasMasterBookmark = true;
            }
        }
    }
    // The record that was current has gone, or the set is empty: a deletion has changed the
    // totals.
    if (!FFooterDirty && DS && FHasCurrentBookmark &&
        ((DS->Bof() && DS->Eof()) || !DS->BookmarkValid(FCurrentBookmark)))
        FFooterDirty = true;
    bool Dirty = FFooterDirty;
    // Cleared before the handler runs, so a mark that the handler sets again is not lost.
    FFooterDirty = false;
    if (Dirty) DoUpdateFooter();
    return Dirty;
}

void TwwCustomDBGrid::DoTopRowChanged() {
    if (Assigned(OnTopRowChanged)) OnTopRowChanged(this);
    // With a group column a repeated value is left out under the row above it. After scrolling,
    // other rows stand next to each other, so the whole grid is repainted.
    if (!FGroupFieldName.empty()) Invalidate();
}

void TwwCustomDBGrid::DoRowChanged() {
    if (Assigned(OnRowChanged)) OnRowChanged(this);
    DoCellChanged();
}

void TwwCustomDBGrid::DoCellChanged() {
    // A mouse press can change both row and column. MouseDown holds the event back with this mark
    // and fires it once at the end.
    if (FClickMark || FSuppressCellChanged) return;
    if (IsExpandButtonExpanded()) CollapseExpandButtons(this);
    if (Assigned(OnCellChanged)) OnCellChanged(this);
}

void TwwCustomDBGrid::DoFieldChanged(TField* Field) {
    if (Assigned(OnFieldChanged)) OnFieldChanged(this, Field);
}

void TwwCustomDBGrid::DoUpdateFooter() {
    if (Assigned(OnUpdateFooter)) OnUpdateFooter(this);
}

void TwwCustomDBGrid::DoColEnter() {
    if (Assigned(OnColEnter)) OnColEnter(this);
    DoCellChanged();
}

void TwwCustomDBGrid::DoColExit() {
    if (Assigned(OnColExit)) OnColExit(this);
}

void TwwCustomDBGrid::InvalidValueError(TField* Field) { DefaultIntl->DoValidationError(this, Field); }

namespace {

AnsiString DisplayFormatOf(TField* F) {
    if (auto* N = dynamic_cast<TNumericField*>(F)) return N->DisplayFormat();
    return {};
}

}  // namespace

// Writes the text typed in the editor into the selected field: dates are read with the library's
// date parser, numbers with a display format through that format, and other texts go to the field
// as they are. The link calls it before a post, a scroll or a change of column.
void TwwCustomDBGrid::WriteEditText() {
    auto* Editor = dynamic_cast<TwwInplaceEdit*>(FInplaceEdit);
    TDataSet* DS = FDataLink->DataSet();
    if (Editor && Editor->UsesPictureMask() && FDataLink->Modified()) {
        // A text that does not complete the picture mask is not written. The data set's own
        // handler is told when there is one, otherwise the library reports the error.
        if (!Editor->CheckPictureValue(Editor->Text())) {
            TwwInvalidValueEvent Invalid = GetOnInvalidValueEvent(DS);
            if (Assigned(Invalid)) Invalid(DS, SelectedField());
            else InvalidValueError(SelectedField());
            return;
        }
    }
    if (FDataLink->MappedCount() == 0) return;
    TField* F = SelectedField();
    if (!F) return;
    const AnsiString T = FLastEditText;
    // A text equal to the field's counts as reported already, so no change event follows. For a
    // different text the link sets the mark when the field reports the write.
    NoteFieldChangeReported(F->EditText() == T);
    if (IsFieldKindOf(F, {ftDate, ftDateTime}) && (IsDateText(T) || IsDateTimeText(T))) {
        TDateTime Date = 0;
        // A text that passed the date check but cannot be read is refused
        // with the edit kept: writing nothing would lose what was typed.
        if (!ParseDateText(T, Date)) RaiseNotValid(T, TConvertKind::Date);
        TDateTime Whole = 0;
        // The time is the fraction of the value and is added to the whole days: .75 gives 18:00. A
        // text without a readable time gives 0, which is midnight.
        double Time = TryStrToDateTime(T, Whole) ? Whole - std::floor(Whole) : 0;
        F->SetAsDateTime(std::floor(Date) + Time);
    } else if ((IsIntegerFieldType(F->DataType()) || IsFloatFieldType(F->DataType())) && !T.empty() &&
               !DisplayFormatOf(F).empty()) {
        // The field shows its number through a display format, so the typed text may carry signs
        // that a plain conversion would refuse. It is read with that format in mind.
        long double Value = 0;
        if (ParseDisplayFloat(T, Value, DisplayFormatOf(F))) {
            if (IsFloatFieldType(F->DataType())) F->SetAsFloat(static_cast<double>(Value));
            else F->SetAsInteger(static_cast<int>(std::nearbyint(Value)));
        } else {
            // What cannot be read with the format goes to the field unchanged, and the field
            // decides what to do with it.
            F->SetEditText(T);
        }
    } else {
        F->SetEditText(T);
    }
    // No report came from the data set for this write, so the event is fired here. One write gives
    // one event.
    if (!FieldChangeReported()) DoFieldChanged(F);
}

// ---------------------------------------------------------------------------
// The grid base's edit hooks
// ---------------------------------------------------------------------------

AnsiString TwwCustomDBGrid::GetEditText(int ACol, int) {
    // The text handed to the editor is remembered. RecordChanged and SyncCurrentRow compare the
    // field with it later to see whether the editor is out of date.
    TField* F = GetColField(DataColumnIndex(ACol));
    FLastEditText = F ? F->EditText() : AnsiString();
    return FLastEditText;
}

// The cell is not looked at: the one editor belongs to the selected field. The text is held here
// and reaches the field when the link asks for it.
void TwwCustomDBGrid::SetEditText(int, int, const AnsiString& Value) { FLastEditText = Value; }

AnsiString TwwCustomDBGrid::GetEditMask(int ACol, int) {
    TField* F = GetColField(DataColumnIndex(ACol));
    return F ? F->EditMask() : AnsiString();
}

int TwwCustomDBGrid::GetEditLimit() {
    TField* F = SelectedField();
    // Only text fields limit the length; 0 means no limit.
    return F && F->DataType() == ftString ? F->Size() : 0;
}

bool TwwCustomDBGrid::CanEditAcceptKey(char Key) {
    TField* F = SelectedField();
    return FDataLink->Active() && FDataLink->MappedCount() > 0 && F && F->IsValidChar(Key);
}

bool TwwCustomDBGrid::CanEditModify() { return CanEditModifyTyped(nullptr); }

bool TwwCustomDBGrid::CanEditModifyTo(const AnsiString& Text) { return CanEditModifyTyped(&Text); }

// Puts the record into edit mode for the selected column. A key typed into
// the editor, or a paste, cut or clear in it (Typed: the text it would leave),
// whose edit is refused is named in the refusal as not saved, and goes
// nowhere.
bool TwwCustomDBGrid::CanEditModifyTyped(const AnsiString* Typed) {
    TDataSet* DS = FDataLink->DataSet();
    TDataSource* Source = DataSource();
    // Editing an empty data set would insert a record. Where inserting is not allowed, such an
    // edit is refused.
    if (!FKeyOptions.Contains(dgAllowInsert) && DS && DS->Bof() && DS->Eof() && Source &&
        Source->State() == dsBrowse)
        return false;
    if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || FDataLink->MappedCount() == 0)
        return false;
    TField* F = SelectedField();
    if (!F) return false;
    // A calculated field cannot normally be modified. With EditCalculated on it is accepted,
    // unless it is marked read-only.
    if (!F->CanModify() && !(FEditCalculated && F->Calculated() && !F->ReadOnly())) return false;
    if (ColumnAt(SelectedIndex())->ReadOnly()) return false;
    if (Typed) BeginTypedEdit(F, *Typed, [this] { return FDataLink->Edit(); });
    else FDataLink->Edit();
    bool Editing = FDataLink->Editing();
    // Marks the text as pending. Without the mark, the link's UpdateData would write nothing.
    if (Editing) FDataLink->MarkModified();
    // The link is asked afterwards whether it is really editing, since a call to Edit can also
    // leave the record in browse state.
    return Editing;
}

// No editor appears while the layout is being built, because columns and row heights are not final
// then.
bool TwwCustomDBGrid::CanEditShow() { return FLayoutLock == 0 && TCustomGrid::CanEditShow(); }

// ---------------------------------------------------------------------------
// The vertical scroll bar
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::UpdateScrollBar() {
    if (!FShowVertScrollBar || !FDataLink->Active() || !HandleAllocated()) return;
    TDataSet* DS = FDataLink->DataSet();
    if (!DS || !DS->Active()) return;
    TScrollInfo Old;
    Old.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_VERT, Old);
    TScrollInfo New;
    New.fMask = SIF_ALL;
    // With numbered records the thumb stands for the record number. Windows lets a thumb go no
    // further than nMax - nPage + 1, so the page is added to the range: 100 records and 20 rows
    // give nMax 119, and the thumb ends at 100.
    if (DS->IsSequenced()) {
        DS->UpdateCursorPos();
        New.nMin = 1;
        New.nPage = static_cast<UINT>(std::max(0, VisibleRowCount()));
        New.nMax = DS->RecordCount() + static_cast<int>(New.nPage) - 1;
        // A record being inserted has no number of its own yet, so the thumb stays where it was.
        New.nPos = DS->State() >= dsInsert ? Old.nPos : DS->RecNo();
    } else {
        // Without record numbers the thumb knows three places: 0 for the beginning, 4 for the end
        // and 2 for anywhere between. WMVScroll reads the places 1 and 3 as a page up and a page
        // down.
        New.nMin = 0;
        New.nMax = 4;
        New.nPage = 0;
        New.nPos = DS->Bof() ? 0 : DS->Eof() ? 4 : 2;
    }
    // Setting the same values again would redraw the bar for nothing at each step through the
    // records.
    if (New.nMin == Old.nMin && New.nMax == Old.nMax && New.nPage == Old.nPage && New.nPos == Old.nPos)
        return;
    // With a range this short there is nothing to scroll. A page of 1000 in a range from 1 to 1001
    // makes the thumb fill nearly the whole bar.
    if (New.nMax - New.nMin <= 1) {
        New.nPage = 1000;
        New.nMax = 1001;
        New.nMin = 1;
    }
    New.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    SetScrollInfo(Handle(), SB_VERT, New, true);
}

void TwwCustomDBGrid::WMVScroll(TMessage& Message) {
    // A nonzero LParam means that the message comes from a scroll bar control and not from the
    // window's own bar, so it goes to the base class.
    if (Message.LParam) {
        TCustomGrid::WMVScroll(Message);
        return;
    }
    if (!TryFocus() || !FDataLink->Active()) return;
    TDataSet* DS = FDataLink->DataSet();
    // A new record in which nothing has been typed, neither posted to the fields nor pending in
    // the editor. Moving away from it cancels it, so no empty record is stored.
    auto UntouchedInsert = [&] {
        return DS->State() == dsInsert && !DS->Modified() && !FDataLink->Modified();
    };
    switch (LoWord(Message.WParam)) {
    case SB_LINEUP:
        // An untouched record at the end of the set is dropped, which itself leads back to the
        // last real record. A further step up would go one too far.
        if (UntouchedInsert() && DS->Eof()) DS->Cancel();
        else if (DS->Bof() && FDataLink->ActiveRecord() > 0)
            FDataLink->SetActiveRecord(FDataLink->ActiveRecord() - 1);
        else DS->Prior();
        break;
    case SB_LINEDOWN:
        if (UntouchedInsert()) {
            // On an untouched record at the very end, scrolling down does nothing, as there is
            // nothing below it. In the middle of the set the record is cancelled.
            if (!DS->Eof()) DS->Cancel();
        } else if (DS->Eof() && FDataLink->ActiveRecord() >= 0 &&
                   FDataLink->ActiveRecord() < FDataLink->RecordCount() - 1 && DS->State() != dsInsert) {
            FDataLink->SetActiveRecord(FDataLink->ActiveRecord() + 1);
        } else {
            DS->Next();
        }
        break;
    case SB_PAGEUP: FDataLink->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: FDataLink->MoveBy(VisibleRowCount()); break;
    case SB_THUMBPOSITION: {
        // The position has 16 bits in this message and is read as a signed number.
        int Pos = static_cast<int16_t>(HiWord(Message.WParam));
        if (DS->IsSequenced()) {
            // Ends a pending edit or insert before jumping, since the jump leaves the record.
            DS->CheckBrowseMode();
            int Old = DS->RecNo();
            // The ends are reached with First and Last instead of a record number, so the data set
            // also learns that it stands at its beginning or end.
            if (Pos <= 1) DS->First();
            else if (Pos >= DS->RecordCount()) DS->Last();
            else DS->SetRecNo(Pos);
            DS->Resync({});
            if (DS->RecNo() != Old) DoTopRowChanged();
        } else {
            // The five places UpdateScrollBar uses for sets without record numbers. Place 2 is
            // where the thumb rests in the middle and moves nothing.
            switch (Pos) {
            case 0: DS->First(); break;
            case 1: FDataLink->MoveBy(-VisibleRowCount()); break;
            case 3: FDataLink->MoveBy(VisibleRowCount()); break;
            case 4: DS->Last(); break;
            default: break;
            }
        }
        break;
    }
    case SB_TOP: DS->First(); break;
    case SB_BOTTOM: DS->Last(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Columns chosen by code
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::SelectField(TField* Field) {
    for (int I = 0; I < FDataLink->MappedCount(); ++I) {
        if (FDataLink->MappedField(I) != Field) continue;
        // SetSelectedIndex would move a fixed column's index to the first scrolling one unless
        // fixed columns may be edited. They are therefore selected directly.
        if (I + FIndicatorOffset >= FixedCols()) SetSelectedIndex(I);
        else SelectFixedColumn(I);
    }
}

void TwwCustomDBGrid::SelectFixedColumn(int DataCol) {
    // The pending text belongs to the field selected now. Once the cursor has moved, it would be
    // written into the wrong field.
    UpdateData();
    HideCellControl();
    MoveCurrent(DataCol + FIndicatorOffset, Row(), true, false);
    InvalidateEditor();
    DoColEnter();
}

// Moves to another data column with everything that belongs to it: pending text written, exit
// event, editor closed, column scrolled into view, editor opened again if it is meant to show,
// enter event. An index outside the range is limited to the first or last column that may be
// reached.
void TwwCustomDBGrid::SetSelectedIndex(int DataCol) {
    // Comes before anything else because the text goes to the selected field. A refusal thrown
    // here leaves the cursor where it is.
    UpdateData();
    const int Count = FDataLink->MappedCount();
    if (Count == 0) return;
    // The lowest column the cursor may reach: the first one when fixed columns are editable,
    // otherwise the first scrolling one.
    int Lowest = FOptions.Contains(dgFixedEditable) ? 0 : std::max(0, FixedCols() - FIndicatorOffset);
    // The lower limit must not lie above the upper one, which happens when all columns are fixed.
    // With 3 columns and 3 fixed, the limits become 2 and 2.
    DataCol = std::clamp(DataCol, std::min(Lowest, Count - 1), Count - 1);
    // A column hidden with -1 is passed over, towards where the move went.
    if (ColWidths(DataCol + FIndicatorOffset) < 0) {
        int Step = DataCol >= SelectedIndex() ? 1 : -1;
        int C = DataCol;
        while (C >= Lowest && C < Count && ColWidths(C + FIndicatorOffset) < 0) C += Step;
        // There are just hidden columns on that side, so the cursor stays where it is.
        if (C < Lowest || C >= Count) return;
        DataCol = C;
    }
    if (DataCol == SelectedIndex()) return;
    // An exit handler may itself choose a column. The flag keeps that nested call from firing the
    // exit event again.
    if (!FInColExit) {
        const int Before = Col();
        FInColExit = true;
        try {
            DoColExit();
        } catch (...) {
            FInColExit = false;
            throw;
        }
        FInColExit = false;
        // The handler has already moved the cursor. Its choice stands and the original move is
        // given up.
        if (Col() != Before) return;
    }
    const int Target = DataCol + FIndicatorOffset;
    HideEditor();
    if (FOptions.Contains(dgAlwaysShowEditor) && !FTabbingIntoNextRecord && !CellUsesControl(Target, Row()))
        HideCellControl();
    const int OldLeft = LeftCol();
    // With editable fixed columns a target outside the fully visible area is reached in two steps:
    // the cursor moves without scrolling, then MakeColumnVisible scrolls with drawing switched
    // off. A target in view or in the fixed area goes through SetCol.
    if (FOptions.Contains(dgFixedEditable)) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        if (Target >= FixedCols() && (Target < LeftCol() || Target > D.Horz.LastFullVisibleCell)) {
            MoveCurrent(Target, Row(), true, false);
            MakeColumnVisible(Target);
        } else {
            SetCol(Target);
        }
    } else {
        SetCol(Target);
    }
    // The editor is left closed while Tab is on its way into another record, for cells with a
    // control of their own, for memos, and for read-only columns when the options say so.
    if (FOptions.Contains(dgAlwaysShowEditor) && !FTabbingIntoNextRecord && !CellUsesControl(Col(), Row()) &&
        !IsMemoCell(Col(), Row()) &&
        !(FEditControlOptions.Contains(ecoDisableEditorIfReadOnly) && ColumnAt(SelectedIndex())->ReadOnly()))
        ShowEditor();
    DoColEnter();
    if (LeftCol() != OldLeft && HandleAllocated()) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        // After a sideways scroll the line next to the fixed columns may have been moved or
        // covered. A strip 2 pixels wide around that edge is painted again.
        TRect Strip(D.Horz.FixedBoundary - 1, 0, D.Horz.FixedBoundary + 1, ClientHeight());
        ::InvalidateRect(Handle(), &Strip, false);
    }
}

// Scrolls sideways by as little as needed. Fixed and hidden columns are left out, as scrolling
// cannot bring them into view.
void TwwCustomDBGrid::MakeColumnVisible(int GridCol) {
    if (GridCol < FixedCols() || GridCol >= ColCount() || ColWidths(GridCol) < 0 || !HandleAllocated())
        return;
    TGridDrawInfo D;
    CalcDrawInfo(D);
    int NewLeft = LeftCol();
    if (GridCol < LeftCol()) NewLeft = GridCol;
    else if (GridCol > D.Horz.LastFullVisibleCell) NewLeft = CalcMaxTopLeft({GridCol, TopRow()}, D).X;
    if (NewLeft == LeftCol()) return;
    BeginRedrawLock();
    try {
        MoveTopLeft(NewLeft, TopRow());
    } catch (...) {
        EndRedrawLock(false);
        throw;
    }
    EndRedrawLock(false);
    Invalidate();
}

// ---------------------------------------------------------------------------
// Ditto
// ---------------------------------------------------------------------------

bool TwwCustomDBGrid::TryDitto(WORD Key, TShiftState Shift) {
    const int Short = ShortCut(Key, Shift);
    // 0 stands for no shortcut, and it is also the default of both ditto settings. Without this
    // test a key that gives 0 would match settings that were never made.
    if (Short == 0) return false;
    TDataSet* DS = FDataLink->DataSet();
    if (Short == FDittoAttributes->ShortCutDittoRecord()) {
        // When hidden fields are to be skipped, the shown columns are gone through. Otherwise the
        // fields of the whole data set are, shown or not.
        if (FDittoAttributes->Options().Contains(wwdoSkipHiddenFields)) {
            for (int I = 0; I < FDataLink->MappedCount(); ++I)
                DittoField(FDataLink->MappedField(I), FDittoAttributes->DittoDirection());
        } else if (DS) {
            for (TField* F : DS->Fields()->List()) DittoField(F, FDittoAttributes->DittoDirection());
        }
        return true;
    }
    if (Short == FDittoAttributes->ShortCutDittoField())
        return DittoField(SelectedField(), FDittoAttributes->DittoDirection());
    return false;
}

// Copies the value of the neighbouring record into the field. With wwDittoPriorOrNext the record
// above is tried first and the one below only if there is none above. The result tells whether a
// value was found and allowed, not whether the field could be written.
bool TwwCustomDBGrid::DittoField(TField* Field, TwwDittoDirection Direction) {
    if (!Field) return false;
    const TwwDittoOptions Options = FDittoAttributes->Options();
    if (Options.Contains(wwdoSkipReadOnlyFields) &&
        (Field->ReadOnly() || ColumnByFieldName(Field->FieldName())->ReadOnly()))
        return false;
    if (Options.Contains(wwdoSkipBlobFields) && Field->IsBlob()) return false;
    AnsiString Value;
    bool Found = false;
    if (Direction == wwDittoPrior || Direction == wwDittoPriorOrNext)
        Found = GetPriorRecordValue(Field->FieldName(), Value);
    if (!Found && (Direction == wwDittoNext || Direction == wwDittoPriorOrNext))
        Found = GetNextRecordValue(Field->FieldName(), Value);
    if (!Found) return false;
    bool Allow = true;
    // The handler may change the value as well as refuse it; the text written below is the one it
    // leaves.
    if (Assigned(OnDitto)) OnDitto(this, FDataLink->DataSet(), Field, Value, Allow);
    if (!Allow) return false;
    // CanEditModify puts the record into edit mode for the selected column;
    // the field written may be another, so its own column counts.
    const int Saved = Col();
    const int DataCol = DataColOfField(Field);
    // The column is set directly in the cursor, without events or scrolling, since the cursor
    // comes back right after the question. A field without a column is asked about with the
    // selected one.
    if (DataCol >= 0) FCurrent.X = DataCol + FIndicatorOffset;
    bool May = CanEditModify();
    FCurrent.X = Saved;
    if (May) Field->SetText(Value);
    return true;
}

bool TwwCustomDBGrid::GetPriorRecordValue(std::string_view FieldName, AnsiString& Text) {
    TDataSet* DS = FDataLink->DataSet();
    // Looks only at the records in the link's buffer. The top visible row has no prior record for
    // this function even when the data set has one, and the data set does not move.
    if (!DS || !DS->Active() || FDataLink->ActiveRecord() <= 0) return false;
    TField* F = DS->FindField(FieldName);
    // For the time of this object the field reads from the row above. The former record comes back
    // on return.
    TActiveRecordScope Scope(this, FDataLink->ActiveRecord() - 1);
    if (!F) return false;
    Text = F->AsString();
    return true;
}

bool TwwCustomDBGrid::GetNextRecordValue(std::string_view FieldName, AnsiString& Text) {
    TDataSet* DS = FDataLink->DataSet();
    // The last record of the buffer has no next one here. An empty buffer ends the same way,
    // because the active record is not below -1.
    if (!DS || !DS->Active() || FDataLink->ActiveRecord() >= FDataLink->RecordCount() - 1) return false;
    TField* F = DS->FindField(FieldName);
    TActiveRecordScope Scope(this, FDataLink->ActiveRecord() + 1);
    if (!F) return false;
    Text = F->AsString();
    return true;
}

// ---------------------------------------------------------------------------
// Focus and the keyboard hook
//
// The grid gains the focus when the focus enters its subtree of its form (the
// grid, its cell editor or a cell control) and loses it when the focus leaves
// that subtree: a move between the grid and its own cell control neither
// posts the pending edit nor takes the hook away. A move to another form
// (a dialog) leaves the grid as it was.
// ---------------------------------------------------------------------------

bool TwwCustomDBGrid::TryFocus() {
    // A grid that is not meant to take the focus, or cannot take it now, answers true, so that
    // callers go on with their work. False means that the grid tried and another control kept the
    // focus.
    if (!FTakesFocus || !CanFocus() || ComponentState().Contains(csDesigning)) return true;
    SetFocus();
    if (Focused()) return true;
    // The focus may have passed on to the grid's own editor, which counts as the grid having it.
    return FInplaceEdit && FInplaceEdit->HandleAllocated() && GetFocus() == FInplaceEdit->Handle();
}

bool TwwCustomDBGrid::KeyboardHookInstalled() { return GridHook != nullptr; }

void TwwCustomDBGrid::InstallKeyboardHook() {
    // One hook serves the grids together. Further calls find it installed and do nothing.
    if (!GridHook) GridHook = SetWindowsHookEx(WH_KEYBOARD, GridKeyboardHook);
}

void TwwCustomDBGrid::RemoveKeyboardHook() {
    if (!GridHook) return;
    UnhookWindowsHookEx(GridHook);
    GridHook = nullptr;
}

void TwwCustomDBGrid::CMEnter(TMessage& Message) {
    TCustomGrid::CMEnter(Message);
    FFocused = true;
    // The current row looks different while the grid has the focus, because the active record
    // colour shows only then. With dgAlwaysShowSelection nothing changes and the repaint is saved.
    if (FPaintOptions->ActiveRecordColor() != clNone && !FOptions.Contains(dgAlwaysShowSelection))
        InvalidateCurrentRow();
    InstallKeyboardHook();
}

// Ends the work in the grid when the focus leaves it: an untouched new record is cancelled if the
// options allow, otherwise the pending text is written. The base class is told last, because a
// refused text keeps the focus here.
void TwwCustomDBGrid::CMExit(TMessage& Message) {
    // A grid inside another grid leaves the hook in place, since the outer grid goes on using it.
    if (GridHook && !(Parent() && ::IsClassNamed(Parent(), "TCustomGrid"))) RemoveKeyboardHook();
    try {
        if (FDataLink->Active()) {
            TDataSet* DS = FDataLink->DataSet();
            if (FOptions.Contains(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified() &&
                !FDataLink->Modified() && CanCancelOnExit())
                DS->Cancel();
            else UpdateData();
        }
        if (!FOptions.Contains(dgAlwaysShowSelection)) InvalidateCurrentRow();
    } catch (...) {
        // A refused mask or a text the field cannot take must be seen: the
        // grid keeps the focus and the edit, and the error is shown.
        if (CanFocus()) SetFocus();
        // The hook was removed at the start of this function and is needed again now that the
        // focus stays.
        InstallKeyboardHook();
        Application->HandleException(this);
        // Returns before the base class hears of the exit, and FFocused stays set, so for the grid
        // the exit has not taken place.
        return;
    }
    TCustomGrid::CMExit(Message);
    FFocused = false;
}

// Looks through the siblings of the control in tab order, without starting over at the end. Null
// therefore means that the control is the last one in that direction, which the keyboard hook
// relies on.
TWinControl* FindNextTabControl(TWinControl* Control, bool Forward, bool TabStopsOnly) {
    TWinControl* Parent = Control ? Control->Parent() : nullptr;
    if (!Parent) return nullptr;
    std::vector<TWinControl*> All, Order;
    Parent->GetTabOrderList(All);
    // The list covers the whole subtree of the parent. Only its direct children are candidates
    // here.
    for (TWinControl* C : All)
        if (C->Parent() == Parent) Order.push_back(C);
    if (Order.empty()) return nullptr;
    auto It = std::find(Order.begin(), Order.end(), Control);
    int Index = It == Order.end() ? (Forward ? static_cast<int>(Order.size()) - 1 : 0)
                                  : static_cast<int>(It - Order.begin());
    for (int I = Index + (Forward ? 1 : -1); I >= 0 && I < static_cast<int>(Order.size());
         I += Forward ? 1 : -1) {
        TWinControl* C = Order[static_cast<size_t>(I)];
        if (C->CanFocus() && (!TabStopsOnly || C->TabStop())) return C;
    }
    return nullptr;
}

namespace {

// The control itself counts: when a grid has the focus, it is the answer. EnclosingGrid starts one
// level higher.
TwwCustomDBGrid* FirstGridUp(TControl* Control) {
    for (TControl* C = Control; C; C = C->Parent())
        if (auto* G = dynamic_cast<TwwCustomDBGrid*>(C)) return G;
    return nullptr;
}

// The nearest grid around the control, when it is one of the library's.
TwwCustomDBGrid* EnclosingGrid(TControl* Control) {
    // The search ends at the first grid of any kind. When that is not one of this library's grids
    // the cast gives null, and a grid further out is not considered.
    for (TControl* C = Control ? Control->Parent() : nullptr; C; C = C->Parent())
        if (dynamic_cast<TCustomGrid*>(C)) return dynamic_cast<TwwCustomDBGrid*>(C);
    return nullptr;
}

bool IsInsideGrid(TControl* Control) {
    for (TControl* C = Control; C; C = C->Parent())
        if (dynamic_cast<TCustomGrid*>(C)) return true;
    return false;
}

// Whether the caret of an edit lets the key leave it for the grid.
bool CaretAllowsLeaving(TCustomEdit* Edit, WORD Key) {
    // S and E are the ends of the selection and N is the length of the text.
    int S = Edit->SelStart(), E = S + Edit->SelLength(), N = Edit->GetTextLen();
    switch (Key) {
    case VK_HOME:
    case VK_LEFT: {
        // The library's edits keep their mask unpublished: it is read from
        // the edit itself, not through the published properties.
        const auto* Mask = dynamic_cast<const TCustomMaskEdit*>(Edit);
        const bool Masked = Mask && ::IsClassNamed(Edit, "TwwDBCustomEdit") && !Mask->EditMask().empty();
        // Left and Home leave the edit when the caret is at the start with nothing selected, or
        // with the whole text selected. In a text of 5 characters a selection of 0 to 5 leaves,
        // one of 0 to 2 does not. A masked edit keeps one character selected, so that also counts
        // as being at the start.
        return S == 0 && (E == 0 || E == N || (Masked && E == 1));
    }
    // Right leaves from the end of the text, or when the whole text is selected.
    case VK_RIGHT: return (S == 0 || S == E) && E == N;
    case VK_UP:
    // Up and Down leave when the whole text is selected, which includes an empty edit. With a
    // caret somewhere in the text they stay in the control.
    case VK_DOWN: return S == 0 && E == N;
    default: return true;
    }
}

// Sees the keys before the focused control does. Keys that mean movement in the grid are posted to
// the grid around that control and swallowed by returning 1; the others go on to the control. The
// order of the tests matters, since Tab, ditto and Ctrl keys are settled before the plain arrows.
LRESULT GridKeyboardHook(int Code, WPARAM Key, LPARAM KeyData) {
    // The top bit of the key data is set when the key is released.
    const bool Release = (static_cast<uint32_t>(KeyData) & 0x80000000u) != 0;
    TWinControl* Active = Screen ? Screen->ActiveControl() : nullptr;
    TWinControl* A = Active;
    if (auto* Grid = dynamic_cast<TwwCustomDBGrid*>(Active)) {
        TInplaceEdit* E = Grid->InplaceEditor();
        // The in-place editor is not the form's active control; the grid is. The real focus window
        // tells that the user is typing in the editor, and A then stands for it.
        if (E && E->HandleAllocated() && GetFocus() == E->Handle()) A = E;
    }
    TwwCustomDBGrid* G = FirstGridUp(Active);
    const bool Shift = GetKeyState(VK_SHIFT) < 0;
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool Alt = GetKeyState(VK_MENU) < 0;
    // Tab on the last control of a panel in an opened detail is swallowed. It would otherwise
    // leave the detail, because there is no further control in that direction.
    if (G && A && G->IsCellControlFocused() && Key == VK_TAB && A->Parent() &&
        (dynamic_cast<TScrollBox*>(A->Parent()) || dynamic_cast<TCustomPanel*>(A->Parent())) &&
        A->Parent()->Parent() == G && !FindNextTabControl(A, !Shift, true))
        return 1;
    // Other hooks get the key first. Their result is what is returned when this hook has no use
    // for the key.
    LRESULT R = CallNextHookEx(GridHook, Code, Key, KeyData);
    if (!A) return R;
    TwwCustomDBGrid* G2 = EnclosingGrid(A);
    // While the focus is inside an opened detail, the keys belong to the detail and not to the
    // grid that holds it.
    if (G2 && G2->IsCellControlFocused()) G2 = nullptr;
    if ((Key == VK_RETURN || Key == VK_TAB) && !Ctrl && !Alt && A->HandleAllocated() &&
        GetFocus() == A->Handle()) {
        // The move happens on the key-down. Acting on the release too would move twice.
        if (Release) return 0;
        if (G2 && (G2->KeyOptions().Contains(dgEnterToTab) || Key == VK_TAB)) {
            // Posted and not sent: the grid handles the key after the hook has returned, when the
            // control has finished with the message at hand. Returning 1 keeps the control from
            // seeing the key.
            PostMessage(G2->Handle(), WM_KEYDOWN, Key, 0);
            return 1;
        }
        return R;
    }
    if (G && !Release &&
        G->TryDitto(static_cast<WORD>(Key), KeyDataToShiftState(static_cast<int32_t>(KeyData))))
        return 1;
    // Ctrl+Left inside an opened detail closes it, with the key swallowed.
    if (Ctrl && Key == VK_LEFT && !Release && G && G->IsCellControlFocused()) {
        G->CollapseExpandButtons(G);
        return 1;
    }
    const bool Navigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME ||
                            Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
    if (Ctrl && !Release && (Navigation || Key == VK_DELETE)) {
        if (!HasChildOutsideClient(A) && G2 && A != G2) {
            PostMessage(G2->Handle(), WM_KEYDOWN, Key, 0);
            return 1;
        }
        return R;
    }
    const bool Arrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
    // Shift+Insert pastes in the control; the grid would insert a record instead.
    const bool Insert = Key == VK_INSERT && !Shift;
    if (!Ctrl && !Alt && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Arrow || Insert)) {
        if (HasChildOutsideClient(A)) return R;
        if (Release) return 0;
        if (!G2 || !G2->HandleAllocated()) return R;
        HWND Focus = GetFocus();
        // The focus must really lie in the window of that grid or in one of its children before
        // keys are passed to it.
        if (Focus != G2->Handle() && !IsChild(G2->Handle(), Focus)) return R;
        if (Arrow && !IsInsideGrid(Active) && Active != G2) return R;
        if (auto* Edit = dynamic_cast<TCustomEdit*>(A);
            Edit && !CaretAllowsLeaving(Edit, static_cast<WORD>(Key)))
            return R;
        // The grid itself has the focus and gets the key in the normal way. Posting it as well
        // would move twice.
        if (Focus == G2->Handle()) return R;
        PostMessage(G2->Handle(), WM_KEYDOWN, Key, 0);
        return 1;
    }
    return R;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cell controls: which ControlType lines are in force and which control
// serves a column
// ---------------------------------------------------------------------------

TStrings* TwwCustomDBGrid::GetControlTypeList() {
    // Paint asks once and keeps the answer for its duration, so that the search in the data set is
    // not repeated for each cell.
    if (FPaintKnowsControlTypes) return FPaintControlTypes;
    TDataSet* DS = FDataLink->DataSet();
    // Lines kept with the data set come before those of the grid. The grid's own lines serve when
    // the data set has none.
    if (FControlInfoInDataset && DS)
        if (TStrings* Lines = GetControlType(DS)) return Lines;
    return FControlType.get();
}

void TwwCustomDBGrid::GetFieldControlType(std::string_view FieldName, AnsiString& Kind, AnsiString& Params) {
    ::GetFieldControlType(GetControlTypeList(), FieldName, Kind, Params);
}

const TwwCacheColInfoItem* TwwCustomDBGrid::CacheItem(int GridCol) const {
    // The cache is as long as the column count at its last build. Null for a column outside it is
    // expected, and the callers test for it.
    if (GridCol < 0 || GridCol >= static_cast<int>(FCacheColInfo.size())) return nullptr;
    return &FCacheColInfo[static_cast<size_t>(GridCol)];
}

// Works out for each column which control type is in force, so that painting need not read the
// lines for each cell. It must run again after a change of columns, since the index is the grid
// column.
void TwwCustomDBGrid::BuildControlTypeCache() {
    FCacheColInfo.assign(static_cast<size_t>(ColCount()), TwwCacheColInfoItem{});
    for (int C = 0; C < ColCount(); ++C) {
        TField* F = FDataLink->MappedField(C - FIndicatorOffset);
        if (C < FIndicatorOffset || !F) continue;
        TwwCacheColInfoItem& Item = FCacheColInfo[static_cast<size_t>(C)];
        GetFieldControlType(F->FieldName(), Item.Kind, Item.Params);
        if (!IsSeparateControlKind(Item.Kind)) continue;
        int Position = 1;
        NextToken(Item.Params, ";", Position);
        // The parameters hold the control's name and then a mark; the first token is skipped and T
        // as the second means that the control is painted in the cells permanently. "Ctl1;T" sets
        // the mark, "Ctl1" does not, because no position is left after its first token.
        Item.AlwaysPaint = Position > 0 && NextToken(Item.Params, ";", Position) == "T";
        TWinControl* Control = nullptr;
        // Asked for the first data row, because the answer depends on the column. The date picker
        // does not count here: it comes from the field's type and not from a line.
        if (GetCellControl(C, FTitleOffset, Control) && Control && Control != DateTimePicker()) {
            Item.Control = Control;
        } else {
            // The named control was not found. Without a kind the column is painted as plain text.
            Item.AlwaysPaint = false;
            Item.Kind.clear();
        }
    }
}

bool TwwCustomDBGrid::IsValidDataCell(int GridCol, int GridRow) const {
    TDataSource* Source = DataSource();
    TDataSet* DS = Source ? Source->DataSet() : nullptr;
    int DataCol = GridCol - FIndicatorOffset;
    // The row is tested at its lower end alone. A caller that needs an existing record has to
    // compare with the record count itself.
    return DS && DataCol >= 0 && DataCol < FDataLink->MappedCount() && GridRow - FTitleOffset >= 0 &&
           DS->Active();
}

// Finds the control that edits a cell: first the one named by the field's line, then the date
// picker for date fields. A false result leaves Control null.
bool TwwCustomDBGrid::GetCellControl(int GridCol, int GridRow, TWinControl*& Control) {
    Control = nullptr;
    if (FEditControlOptions.Contains(ecoDisableCustomControls) || !IsValidDataCell(GridCol, GridRow))
        return false;
    const AnsiString FieldName = GetColumnFieldName(GridCol);
    TStrings* Lines = GetControlTypeList();
    for (int I = 0; Lines && I < Lines->Count(); ++I) {
        const AnsiString Line = Lines->Strings(I);
        int Position = 1;
        // The position turns negative when the line has no further part, so a line with nothing
        // but a field name is passed over.
        if (NextToken(Line, ";", Position) != FieldName || Position < 0) continue;
        AnsiString Kind = NextToken(Line, ";", Position);
        if (!IsSeparateControlKind(Kind)) continue;
        AnsiString Name = Position > 0 ? NextToken(Line, ";", Position) : AnsiString();
        TWinControl* Found = FindCellControl(Name);
        if (Found) {
            TCustomForm* Form = GetParentForm(Found);
            // A control that sits on a record view form is not used in the grid, even if its name
            // matches.
            if (!Form || !::IsClassNamed(Form, "TwwRecordViewForm")) {
                Control = Found;
                return true;
            }
        }
        // The first separate-control line of the field decides the control.
        break;
    }
    TField* F = FDataLink->MappedField(GridCol - FIndicatorOffset);
    if (DateTimePicker() && !FEditControlOptions.Contains(ecoDisableDateTimePicker) &&
        dynamic_cast<TDateTimeField*>(F)) {
        Control = DateTimePicker();
        return true;
    }
    return false;
}

// Looks in the owner form or in the form the grid sits on, depending on ecoSearchOwnerForm. A name
// with a dot is taken as a container and a control inside it.
TWinControl* TwwCustomDBGrid::FindCellControl(const AnsiString& Name) {
    TComponent* Container =
        FEditControlOptions.Contains(ecoSearchOwnerForm) ? GetOwnerFormOrFrame(this) : GetParentForm(this);
    if (!Container || Name.empty()) return nullptr;
    size_t Dot = Name.find('.');
    TComponent* Found = nullptr;
    if (Dot == AnsiString::npos) {
        Found = Container->FindComponent(Name);
    } else {
        AnsiString First = Name.substr(0, Dot), Second = Name.substr(Dot + 1);
        if (Second.empty()) return nullptr;
        TComponent* Frame = Container->FindComponent(First);
        // The part before the dot names a frame, and the control is searched inside it. When it is
        // no frame, the part after the dot is searched in the owner of the data set.
        if (Frame && ::IsClassNamed(Frame, "TCustomFrame")) {
            Found = Frame->FindComponent(Second);
        } else {
            TDataSet* DS = FDataLink->DataSet();
            if (!DS || !DS->Owner()) return nullptr;
            Found = DS->Owner()->FindComponent(Second);
        }
    }
    return dynamic_cast<TWinControl*>(Found);
}

bool TwwCustomDBGrid::CanShowCellControl() {
    if (FEditControlOptions.Contains(ecoDisableCustomControls)) return false;
    // A grid that may not be edited still shows controls that are painted permanently, since they
    // display the value and do not just edit it.
    if (!CanEditGrid()) {
        const TwwCacheColInfoItem* Item = CacheItem(Col());
        if (!Item || !Item->AlwaysPaint) return false;
    }
    return !ComponentState().Contains(csDesigning) && !FOptions.Contains(dgRowSelect);
}

// Moves the control of the current cell onto that cell and remembers it as the active one. Other
// code tests the active control to see whether the cell is served by a control or by the editor.
void TwwCustomDBGrid::PlaceCellControl() {
    TWinControl* Control = nullptr;
    if (!GetCellControl(Col(), Row(), Control) || !Control) return;
    // An expand button is placed even where other controls are not allowed.
    if (!CanShowCellControl() && !::IsClassNamed(Control, "TwwExpandButton")) return;
    FActiveCellControl = Control;
    // The control is remembered in any case, but only a child of this grid is moved, because the
    // cell's coordinates are those of the grid.
    if (ComponentState().Contains(csDesigning) || Control->Parent() != this) return;
    TRect R;
    GetCellRect(Col(), Row(), R);
    // Setting the same bounds again would repaint the control for nothing.
    if (Control->Top() == R.Top && Control->Left() == R.Left && Control->Left() + Control->Width() == R.Right)
        return;
    Control->SetBoundsRect(R);
}

TWinControl* TwwCustomDBGrid::GetActiveExpandButton() const {
    return FActiveCellControl && ::IsClassNamed(FActiveCellControl, "TwwExpandButton") ? FActiveCellControl
                                                                                       : nullptr;
}

namespace {

TWinControl* DetailOf(TWinControl* ExpandButton) {
    // The detail is read through the button's published property by name, so this file needs no
    // knowledge of the button's class. Null comes back for no button, or when the property is no
    // windowed control.
    return ExpandButton ? dynamic_cast<TWinControl*>(GetObjectProp(ExpandButton, "Grid")) : nullptr;
}

}  // namespace

bool TwwCustomDBGrid::IsExpandButtonExpanded() const {
    TWinControl* Detail = DetailOf(GetActiveExpandButton());
    // A detail counts as open when it is visible; the state of the button is not asked.
    return Detail && Detail->Visible();
}

bool TwwCustomDBGrid::IsCellControlFocused() const {
    if (!IsExpandButtonExpanded()) return false;
    TWinControl* Detail = DetailOf(GetActiveExpandButton());
    // A nested grid knows by itself whether the focus is in its subtree. For other details the
    // focus window is compared with the detail and its children.
    if (auto* G = dynamic_cast<TwwCustomDBGrid*>(Detail); G && ::IsClassNamed(G, "TwwDBGrid"))
        return G->FFocused;
    if (!Detail->HandleAllocated()) return false;
    HWND Focus = GetFocus();
    return Focus && (Focus == Detail->Handle() || IsChild(Detail->Handle(), Focus));
}

// Closes the first open detail found among the parent's children and then stops.
void TwwCustomDBGrid::CollapseExpandButtons(TWinControl* Parent) {
    if (!Parent) return;
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        auto* Button = dynamic_cast<TWinControl*>(Parent->Controls(I));
        if (!Button || !::IsClassNamed(Button, "TwwExpandButton")) continue;
        // A button that is just changing its state calls back into the grid. Leaving at once keeps
        // the two from closing and opening in turn.
        if (ExpandButtonToggling(Button)) return;
        TWinControl* Detail = DetailOf(Button);
        if (!Detail || !Detail->Visible()) continue;
        try {
            SetExpandButtonState(Button, false);
            if (!GetExpandButtonState(Button)) Button->Click();
        } catch (...) {
        }
        return;
    }
}

// Reads the two values of a check-box column from its line, which has four parts: field, kind,
// checked and unchecked. "PAID;CheckBox;Y;N" gives Y and N. The field's name must match in upper
// and lower case.
bool TwwCustomDBGrid::GetCheckBoxValues(int GridCol, int GridRow, AnsiString& Checked,
                                        AnsiString& Unchecked) {
    if (!IsValidDataCell(GridCol, GridRow)) return false;
    const AnsiString FieldName = GetColumnFieldName(GridCol);
    TStrings* Lines = GetControlTypeList();
    for (int I = 0; Lines && I < Lines->Count(); ++I) {
        TStringList Parts;
        SplitToList(Lines->Strings(I), ';', Parts);
        // Fewer than four parts cannot name both values, so such a line is passed over and the
        // search goes on.
        if (Parts.Count() < 4 || Parts[0] != FieldName || Parts[1] != "CheckBox") continue;
        Checked = Parts[2];
        Unchecked = Parts[3];
        return true;
    }
    return false;
}

bool TwwCustomDBGrid::IsMemoCell(int GridCol, int GridRow) {
    if (GridRow - FTitleOffset < 0) return false;
    TField* F = GetColField(GridCol - FIndicatorOffset);
    if (!F) return false;
    // Rich text is recognised by the field and not by its type alone. Titles are excluded above by
    // their negative data row.
    return IsFieldKindOf(F, {ftMemo, ftOraBlob, ftOraClob}) || IsRichTextField(F, false);
}

// A calculated field with the name "selected" and a check-box line shows whether the record is in
// the multi-selection. DrawSpecialCell then takes the value from the selection and not from the
// field.
bool TwwCustomDBGrid::IsSelectionCheckBoxColumn(int GridCol) {
    AnsiString Checked, Unchecked;
    TField* F = GetColField(GridCol - FIndicatorOffset);
    return F && F->Calculated() && EqualsIgnoreCase(F->FieldName(), "selected") &&
           GetCheckBoxValues(GridCol, FTitleOffset, Checked, Unchecked);
}

bool TwwCustomDBGrid::CanEditGrid() { return FOptions.Contains(dgEditing) && !FReadOnly; }

bool TwwCustomDBGrid::ShowEditorIfAllowed() {
    if (FEditControlOptions.Contains(ecoDisableEditorIfReadOnly) && ColumnAt(SelectedIndex())->ReadOnly())
        return false;
    ShowEditor();
    return true;
}

// ---------------------------------------------------------------------------
// Painting: the sequence, the buffer and the walk over the cells
// ---------------------------------------------------------------------------

namespace {

// The options of the cell text painter.
enum : uint32_t { ctNoFill = 1, ctEllipsis = 2, ctPrefix = 4, ctWordWrap = 8 };

TRect Intersection(const TRect& A, const TRect& B) {
    TRect R(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom));
    // Rectangles that do not meet give the zero rectangle, so callers can test the result with
    // IsRectEmpty.
    return R.Left < R.Right && R.Top < R.Bottom ? R : TRect();
}

// The end point is not drawn, as is usual for LineTo. The calls in this file therefore give an end
// one pixel past the last one wanted.
void Line(TCanvas* C, TColor Color, int X1, int Y1, int X2, int Y2) {
    C->Pen()->SetColor(Color);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

bool IsWhite(TColor Color) { return ColorToRGB(Color) == 0xFFFFFF; }

}  // namespace

bool TwwCustomDBGrid::PaintsDirectly() {
    // A grid that is itself drawn as a copy into another grid's cell uses the buffer way, whatever
    // the paint style.
    if (FControlState.Contains(csPaintCopy)) return false;
    return DefaultIntl && DefaultIntl->GridPaintStyle() == gpsDynamicDeviceContext;
}

// Drawing code must get its canvas here and not use Canvas directly. The target is the drag image
// while one is being made, the canvas of the running direct paint, or the paint bitmap.
TCanvas* TwwCustomDBGrid::GetPaintCanvas() {
    if (FDrawingDragImage && FDragCanvas) return FDragCanvas;
    if (PaintsDirectly()) return FDirectCanvas ? FDirectCanvas : Canvas();
    return FPaintBitmap->Canvas();
}

TColor TwwCustomDBGrid::GetActiveRecordColor() const {
    TColor C = FPaintOptions->ActiveRecordColor();
    // Without a colour of its own the active record uses the system's highlight.
    return C == clNone ? clHighlight : C;
}

// Reports the background as erased without doing so. Paint covers it, and erasing first would
// flicker.
void TwwCustomDBGrid::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// The client area less the footer (reduced rectangle): rows and scrolling end above it.
TRect TwwCustomDBGrid::ClientRect() const {
    TRect R = TCustomGrid::ClientRect();
    if (!FOptions.Contains(dgShowFooter)) return R;
    auto* Self = const_cast<TwwCustomDBGrid*>(this);
    // The height given, or the text height plus 6 pixels. A text of 13 gives 19, and 3D cells add
    // 2 more for their edges.
    int Footer = FFooterHeight > 0 ? FFooterHeight : Self->TextHeightOf(Font(), "W") + 6;
    if (FOptions.Contains(dgFooter3DCells)) Footer += 2;
    // A window lower than the footer leaves an empty area, not one with a negative height.
    R.Bottom = std::max(R.Top, R.Bottom - Footer);
    return R;
}

void TwwCustomDBGrid::WMPaint(TMessage& Message) {
    if (!HandleAllocated()) return;
    TRect U;
    // Asked for before painting begins, because BeginPaint clears the update region and the
    // rectangle would then be empty.
    GetUpdateRect(Handle(), &U, false);
    FUpdateRect = U;
    // A canvas passed along in WParam means that someone else wants the picture; the base class
    // handles that, as it does the buffered way.
    if (!PaintsDirectly() || Message.WParam != 0) {
        TCustomGrid::WMPaint(Message);
        return;
    }
    // Painting directly. A paint whose first step fills the whole update
    // rectangle goes straight to the window: its surface reaches the display
    // only when the paint is over, so it is a back buffer already, and a
    // memory bitmap would hold the same pixels, whose copy would cost as
    // much again. Any other paint goes into a memory bitmap, only the update
    // rectangle reaching the window. The bitmap is kept between paints and
    // each paint gets a canvas of its own on it, clipped to the update
    // rectangle, so that a paint of a few rows costs a few rows. Inside the
    // rectangle the paint finds the bitmap white, as a new one would be:
    // what earlier paints wrote there is made white first.
    TRect Client = TCustomGrid::ClientRect();
    TRect Reduced = ClientRect();
    FUpdateRect = Intersection(FUpdateRect, Client);
    // One pixel more at the top takes in the line that separates the first row from the one above
    // it.
    if (HasRowLines() && FUpdateRect.Top > 0) --FUpdateRect.Top;
    const bool ToWindow = PaintFillsUpdateRect();
    const int W = std::max(1, Reduced.Width()), H = std::max(1, Client.Height());
    if (!ToWindow && (!FDirectBitmap || FDirectBitmap->Width() != W || FDirectBitmap->Height() != H)) {
        FDirectBitmap = std::make_unique<TBitmap>();
        FDirectBitmap->SetSize(W, H);
        // A new bitmap is white all over, so no earlier paint has to be wiped from it.
        FDirectDirty.Clear();
    }
    TPaintStruct PS;
    HDC DC = BeginPaint(Handle(), PS);
    // With no update rectangle found before, the one that BeginPaint reports is used.
    if (IsRectEmpty(FUpdateRect)) FUpdateRect = PS.rcPaint;
    std::optional<TCanvas> Memory;
    if (ToWindow) {
        // The context is clipped to the update region, which FUpdateRect holds.
        FDirectCanvas = DC;
    } else {
        Memory.emplace(&FDirectBitmap->Surface());
        const TRegion Stale = FDirectDirty.Intersected(FUpdateRect);
        if (!Stale.Empty()) {
            Memory->FillRgn(Stale, TBrush());
            FDirectDirty = TRegion::Combine(FDirectDirty, Stale, RGN_DIFF);
        }
        const TRegion Reach(FUpdateRect);
        Memory->SetDeviceClip(&Reach);
        // The region is recorded as used before painting begins. If the paint is broken off by an
        // exception, the next one still makes this part white.
        FDirectDirty = TRegion::Combine(FDirectDirty, Reach, RGN_OR);
        FDirectCanvas = &*Memory;
    }
    try {
        Paint();
    } catch (...) {
        FDirectCanvas = nullptr;
        // The paint must be closed before the exception goes on, and the canvas pointer cleared,
        // since the object it points to ends with this function.
        EndPaint(Handle(), PS);
        throw;
    }
    FDirectCanvas = nullptr;
    // Copied after Paint has finished, so half-drawn cells do not reach the window.
    if (Memory) DC->CopyRect(FUpdateRect, &*Memory, FUpdateRect);
    EndPaint(Handle(), PS);
}

// Paint's first step fills the whole update rectangle with one solid colour.
bool TwwCustomDBGrid::PaintFillsUpdateRect() {
    // Has to agree with Paint and PaintDataCellBackground: the fill is left out when a handler
    // paints the background, and a picture is copied instead of a colour when the options supply
    // one. WMPaint chooses its target by this answer.
    return !FPaintOptions->FillsDataCells() && !Assigned(OnBeforePaint);
}

void TwwCustomDBGrid::Paint() {
    const bool Direct = PaintsDirectly();
    if (!Direct) {
        // The inner size leaves out the footer. With a footer the buffer must reach over the whole
        // window, or the footer would have no place in it.
        int W = FOptions.Contains(dgShowFooter) ? Width() : ClientWidth();
        int H = FOptions.Contains(dgShowFooter) ? Height() : ClientHeight();
        if (FPaintBitmap->Width() != W || FPaintBitmap->Height() != H) FPaintBitmap->SetSize(W, H);
        if (IsRectEmpty(FUpdateRect)) FUpdateRect = Canvas()->ClipRect();
    }
    if (FPaintOptions->NeedsRebuild() && FPaintOptions->HasPicture())
        FPaintOptions->UpdateBlendBitmaps(false);
    TCanvas* PC = GetPaintCanvas();
    PC->Refresh();
    // Puts the kept control types back when the paint ends, also after an exception. A paint
    // started from within another one then leaves the outer one's answer intact.
    struct TControlTypesScope {
        TwwCustomDBGrid* G;
        bool Knew;
        TStrings* Was;
        ~TControlTypesScope() {
            G->FPaintKnowsControlTypes = Knew;
            G->FPaintControlTypes = Was;
        }
    } ControlTypes{this, FPaintKnowsControlTypes, FPaintControlTypes};
    // Must be off while the list is asked for, since GetControlTypeList would otherwise return the
    // remembered one. It goes on again once the new answer is stored.
    FPaintKnowsControlTypes = false;
    FPaintControlTypes = GetControlTypeList();
    FPaintKnowsControlTypes = true;
    // The geometry of this paint. DrawCell, the lines and the pad strip read it from here instead
    // of calculating it for each cell.
    CalcDrawInfo(FPaintInfo);
    if (FPaintOptions->FillsDataCells()) PaintDataCellBackground(FUpdateRect, -1, clNone);
    else PaintDataCellBackground(FUpdateRect, -1, Color());
    if (!FDataLink->Active()) {
        // A closed grid shows the fixed colour as its ground and the grid's colour where the data
        // would be. The titles follow in PaintCells.
        PaintFixedCellBackground(TRect(0, 0, ClientWidth(), ClientHeight()), -1, FTitleColor);
        TRect First = CellRect(LeftCol(), FTitleOffset);
        PaintDataCellBackground(TRect(First.Left, First.Top, ClientWidth(), ClientHeight()), -1, Color());
    }
    if (Assigned(OnBeforePaint)) OnBeforePaint(this);
    PaintCells();
    // The cells have left these two at the last one painted. They are set to the current cell for
    // what follows.
    FPaintDataRow = Row() - FTitleOffset;
    FPaintDataCol = Col() - FIndicatorOffset;
    // Calculated again, since handlers called while the cells were painted may have changed the
    // geometry.
    CalcDrawInfo(FPaintInfo);
    PaintPadColumn();
    // The lines go over the finished cells and the pad strip, so a cell's background cannot cover
    // them.
    DrawGridLines();
    // The dotted frame marks the current cell when nothing else does: no cell control, no
    // permanent editor and no selected row. The form's active control must be this grid.
    if (!ComponentState().Contains(csDesigning) && FDataLink->Active() && FFocused &&
        (!FActiveCellControl || !FActiveCellControl->Visible()) && !FOptions.Contains(dgAlwaysShowEditor) &&
        !FOptions.Contains(dgRowSelect)) {
        TCustomForm* Form = GetParentForm(this);
        bool Scrolling = Col() >= LeftCol() && Col() <= FPaintInfo.Horz.LastFullVisibleCell;
        // With editable fixed columns the current cell may lie left of the scrolling area and is
        // still visible there.
        bool FixedData = FOptions.Contains(dgFixedEditable) && Col() < LeftCol() && Col() >= FIndicatorOffset;
        if (Form && Form->ActiveControl() == this && (Scrolling || FixedData)) {
            TRect R;
            GetCellRect(Col(), Row(), R);
            DrawFocusRectangle(PC, R);
        }
    }
    if (FOptions.Contains(dgShowFooter)) {
        TRect LastVisible;
        // Finds the right edge of the last visible column. With the plain style the footer ends
        // there, otherwise it runs to the edge of the window.
        for (int C = LeftCol(); C < ColCount(); ++C) {
            TRect R;
            GetCellRect(C, RowCount() - 1, R);
            if (IsRectEmpty(R)) break;
            LastVisible = R;
        }
        TRect Footer;
        GetFooterRect(Footer);
        Footer.Right = FPadColumnStyle != pcsPlain ? ClientWidth() : LastVisible.Right;
        PaintFooter(Footer);
    }
    if (!Direct) CopyBufferToScreen();
}

void TwwCustomDBGrid::CopyBufferToScreen() {
    TRect U = Intersection(FUpdateRect, TCustomGrid::ClientRect());
    if (FOptions.Contains(dgShowFooter)) U = FUpdateRect;
    if (IsRectEmpty(U)) U = Canvas()->ClipRect();
    // The control's pixels are on the screen but not in the buffer. They are copied into the
    // buffer first, or the copy that follows would wipe the control until it paints itself again.
    if (!ComponentState().Contains(csDesigning) && FFocused && FActiveCellControl &&
        FActiveCellControl->Visible() && !FActiveCellControl->Focused()) {
        TRect R;
        GetCellRect(Col(), Row(), R);
        R.Left += 1;
        FPaintBitmap->Canvas()->CopyRect(R, Canvas(), R);
    }
    Canvas()->CopyRect(U, FPaintBitmap->Canvas(), U);
}

// Walks over the visible cells in four blocks: the corner, the title row, the fixed columns and
// the data. Each cell gets its state and, in the data area, its background before DrawCell is
// called.
void TwwCustomDBGrid::PaintCells() {
    const TGridDrawInfo& D = FPaintInfo;
    TCanvas* Own = PaintsDirectly() ? nullptr : Canvas();
    const TGridRect Sel = Selection();
    // Paints one block from the given first cell, pixel range and fixed state. It stops at the end
    // of the range or of the cells, whichever comes first.
    auto Range = [&](int Col0, int Row0, int X0, int X1, int Y0, int Y1, TGridDrawState Include) {
        int Y = Y0;
        for (int R = Row0; Y < Y1 && R < RowCount(); ++R) {
            const int H = RowHeights(R);
            int X = X0;
            for (int C = Col0; X < X1 && C < ColCount(); ++C) {
                const int W = ColWidths(C);
                // A hidden column takes no room, not even for its line.
                if (W < 0) continue;
                TRect Where(X, Y, X + W, Y + H);
                X += W + D.Horz.EffectiveLineWidth;
                if (W == 0 || H == 0) continue;
                // Cells outside the part to be repainted are passed over; X has already moved on
                // to the next cell by then. The buffered way asks the window's clipping, the
                // direct way the update rectangle.
                if (Own ? !Own->RectVisible(Where) : IsRectEmpty(Intersection(Where, FUpdateRect))) continue;
                TGridDrawState State = Include;
                if (FFocused && C == Col() && R == Row()) State.Include(gdFocused);
                if (Sel.Contains(C, R)) State.Include(gdSelected);
                // The editor covers this cell and paints it. Painting underneath would show
                // through while typing.
                if (State.Contains(gdFocused) && TCustomGrid::Options().Contains(goEditing) && EditorMode() &&
                    !ComponentState().Contains(csDesigning))
                    continue;
                if (R == 0 && FOptions.Contains(dgTitles)) {
                    // A column that belongs to a group is drawn twice: first the header of the
                    // whole group in the upper half, then the column's own title in the lower
                    // half.
                    if (!ColumnAt(C - FIndicatorOffset)->GroupName().empty() && C >= FIndicatorOffset) {
                        TRect G;
                        int First, Last;
                        GetGroupHeaderRect(C, 0, G, false, First, Last);
                        DrawCell(C, R, G, State);
                    }
                    TRect T;
                    GetTitleTextRect(C, R, T);
                    DrawCell(C, R, T, State);
                } else {
                    // The data cell's background: the alternating colour,
                    // the picture or the grid's colour, under its text.
                    if (!Include.Contains(gdFixed)) PaintDataCellBackground(Where, R - FTitleOffset, Color());
                    DrawCell(C, R, Where, State);
                }
            }
            Y += H + D.Vert.EffectiveLineWidth;
        }
    };
    Range(0, 0, 0, D.Horz.FixedBoundary, 0, D.Vert.FixedBoundary, {gdFixed});
    Range(LeftCol(), 0, D.Horz.FixedBoundary, D.Horz.GridBoundary, 0, D.Vert.FixedBoundary, {gdFixed});
    // A closed grid has no rows to show, so it ends after the titles.
    if (!FDataLink->Active()) return;
    Range(0, TopRow(), 0, D.Horz.FixedBoundary, D.Vert.FixedBoundary, D.Vert.GridBoundary, {gdFixed});
    Range(LeftCol(), TopRow(), D.Horz.FixedBoundary, D.Horz.GridBoundary, D.Vert.FixedBoundary,
          D.Vert.GridBoundary, {});
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::GetCellRect(int GridCol, int GridRow, TRect& R) {
    R = CellRect(GridCol, GridRow);
    if (IsRectEmpty(R)) return;
    R.Right = R.Left + ColWidths(GridCol);
    if (GridRow >= FTitleOffset) R.Bottom = R.Top + DefaultRowHeight();
}

void TwwCustomDBGrid::GetTitleTextRect(int GridCol, int GridRow, TRect& R) {
    GetCellRect(GridCol, GridRow, R);
    if (IsRectEmpty(R) || GridCol < FIndicatorOffset) return;
    // The upper half of a grouped title shows the group's name, so the column's own text has the
    // lower half.
    if (!ColumnAt(GridCol - FIndicatorOffset)->GroupName().empty()) R.Top = R.Top + (R.Bottom - R.Top) / 2;
}

// Finds the neighbouring columns with the same group name and the rectangle over all of them.
// Without a group, First and Last are the column itself and R is its own cell.
void TwwCustomDBGrid::GetGroupHeaderRect(int GridCol, int, TRect& R, bool VisibleOnly, int& First,
                                         int& Last) {
    GetCellRect(GridCol, 0, R);
    First = Last = GridCol;
    const int DataCol = GridCol - FIndicatorOffset;
    if (DataCol < 0) return;
    const AnsiString Group = ColumnAt(DataCol)->GroupName();
    if (Group.empty()) return;
    int Lo, Hi;
    if (VisibleOnly) {
        // The visible columns alone, or all data columns, depending on what the caller needs: a
        // drag has to know the whole group, a repaint just the part on the screen.
        Lo = LeftCol();
        Hi = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
    } else {
        Lo = FIndicatorOffset;
        Hi = ColCount() - 1;
    }
    auto Same = [&](int C) {
        return C >= Lo && C <= Hi && ColumnAt(C - FIndicatorOffset)->GroupName() == Group;
    };
    while (Same(First - 1)) --First;
    while (Same(Last + 1)) ++Last;
    const int LineW = FOptions.Contains(dgColLines) ? 1 : 0;
    auto Advance = [&](int C) { return ColWidths(C) < 0 ? 0 : ColWidths(C) + LineW; };
    TRect LeftCell = CellRect(LeftCol(), 0);
    int Left, Right;
    // The group begins left of the scrolling area, where no cell rectangle exists. Its left edge
    // is counted back from the first visible column: at 12, with one hidden member 50 wide and its
    // line, it lies at -39.
    if (First < LeftCol()) {
        Left = LeftCell.Left;
        for (int C = First; C < LeftCol(); ++C) Left -= Advance(C);
        Right = LeftCell.Left;
        for (int C = LeftCol(); C <= Last; ++C) Right += Advance(C);
    } else {
        TRect FirstCell = CellRect(First, 0);
        Left = FirstCell.Left;
        Right = Left;
        for (int C = First; C <= Last; ++C) Right += Advance(C);
        // The line after the last column does not belong to the header.
        Right -= LineW;
    }
    int Top = CellRect(GridCol, 0).Top;
    if (IsRectEmpty(CellRect(GridCol, 0))) Top = 0;
    // The header takes the upper half of the title row.
    R = TRect(Left, Top, Right, Top + RowHeights(0) / 2);
}

// The area that a press on a title takes hold of. In the upper half of a grouped title that is the
// whole group over the full height, in the lower half the single column. The drag tells the two
// apart by the top edge.
void TwwCustomDBGrid::GetTitleHitRect(int GridCol, int X, TRect& R, int Y) {
    (void)X;
    if (!FOptions.Contains(dgTitles)) {
        R = TRect(0, 0, 0, 0);
        return;
    }
    GetCellRect(GridCol, 0, R);
    if (GridCol < FIndicatorOffset || ColumnAt(GridCol - FIndicatorOffset)->GroupName().empty()) return;
    const TRect Cell = R;
    if (Y < Cell.Top + (Cell.Bottom - Cell.Top) / 2) {
        int First, Last;
        GetGroupHeaderRect(GridCol, 0, R, false, First, Last);
        R.Bottom = Cell.Bottom;
    } else {
        R.Top = Cell.Top + (Cell.Bottom - Cell.Top) / 2;
    }
}

int TwwCustomDBGrid::LastVisibleRowBottom(const TGridDrawInfo& D) {
    TRect R = CellRect(LeftCol(), D.Vert.LastFullVisibleCell);
    // One pixel below the last fully visible row, so that its line is included.
    return R.Bottom + 1;
}

void TwwCustomDBGrid::CellAtPoint(int X, int Y, int& ACol, int& ARow) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // Finds the cell on one axis by adding up sizes. The fixed cells count from 0; beyond them the
    // count starts with the first scrolled cell at the fixed boundary, since those in between are
    // out of view.
    auto Axis = [](const TGridAxisDrawInfo& A, int P) {
        int Start, Stop, Edge;
        if (P < A.FixedBoundary) {
            Start = 0;
            Stop = A.FixedCellCount;
            Edge = 0;
        } else {
            Start = A.FirstGridCell;
            Stop = A.GridCellCount;
            Edge = A.FixedBoundary;
        }
        for (int I = Start; I < Stop; ++I) {
            Edge += A.Advance(I);
            if (P < Edge) return I;
        }
        return -1;
    };
    ACol = Axis(D.Horz, X);
    ARow = Axis(D.Vert, Y);
    // A point counts as a cell only when both directions found one, so callers may test either
    // number.
    if (ACol == -1 || ARow == -1) ACol = ARow = -1;
}

void TwwCustomDBGrid::InvalidateTitles() {
    if (!HandleAllocated() || !FOptions.Contains(dgTitles)) return;
    // One column more than fully fits, because the last one may be cut off and still show a part.
    int Last = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
    for (int C = FIndicatorOffset; C <= Last; ++C) InvalidateCell(C, 0);
}

void TwwCustomDBGrid::InvalidateCurrentRow() {
    if (HandleAllocated()) InvalidateRow(Row());
}

void TwwCustomDBGrid::BeginRedrawLock() {
    if (!HandleAllocated() || !Showing()) return;
    // Locks can be nested. Drawing is switched off by the first and comes on again when the count
    // returns to 0.
    if (FRedrawLock++ == 0) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TwwCustomDBGrid::EndRedrawLock(bool InvalidateGrid) {
    if (!HandleAllocated() || !Showing() || FRedrawLock == 0) return;
    if (--FRedrawLock > 0) return;
    SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    // The window did not note what changed while drawing was off, so something has to be
    // invalidated now. A caller that passes false does this itself, as MakeColumnVisible does.
    if (InvalidateGrid) Invalidate();
}

// ---------------------------------------------------------------------------
// Backgrounds
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::PaintAlternatingRow(const TRect& R) {
    TCanvas* C = GetPaintCanvas();
    if (TwwBitmap* B = FPaintOptions->AlternatingBitmap()) {
        // The same rectangle serves as source and target, so the picture continues from cell to
        // cell as if it lay under the whole grid.
        C->CopyRect(R, B->Canvas(), R);
        return;
    }
    TColor Old = C->Brush()->Color();
    C->Brush()->SetColor(FPaintOptions->AlternatingRowColor());
    C->FillRect(R);
    // The brush may already hold the colour of the cell, which is needed again after this.
    C->Brush()->SetColor(Old);
}

// Chooses the ground of a data cell: the stripe colour comes first, then the picture, then the
// plain colour. A negative data row stands for areas outside the records and gets no stripes.
void TwwCustomDBGrid::PaintDataCellBackground(const TRect& Rect, int DataRow, TColor Color) {
    TCanvas* C = GetPaintCanvas();
    TRect R = Rect;
    // Without row lines there is a pixel under the row that nothing else paints, so the ground
    // reaches over it, unless the bottom line is left out on purpose.
    const bool GrowDown = !FOptions.Contains(dgRowLines) && !FOptions.Contains(dgHideBottomDataLine);
    if (FPaintOptions->AlternatingRowColor() != clNone &&
        FPaintOptions->AlternatingRowRegions().Contains(arrDataColumns) && DataRow >= 0 &&
        IsAlternatingRow(DataRow)) {
        // Takes in the pixel of the column line on the left. When lines in the fixed area are
        // switched off, the cell keeps to its own width.
        if (!FOptions.Contains(dgColLinesDisableFixed)) --R.Left;
        if (GrowDown) ++R.Bottom;
        PaintAlternatingRow(R);
        return;
    }
    if (FPaintOptions->FillsDataCells()) {
        if (GrowDown) ++R.Bottom;
        C->CopyRect(R, FPaintOptions->Background()->Canvas(), R);
        return;
    }
    // The handler has painted the ground itself, and filling here would wipe it out.
    if (Assigned(OnBeforePaint)) return;
    // With clNone the brush keeps the colour the caller has set on it.
    if (Color != clNone) C->Brush()->SetColor(Color);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
}

void TwwCustomDBGrid::PaintFixedCellBackground(const TRect& R, int Row, TColor Color) {
    TCanvas* C = GetPaintCanvas();
    // Titles, footer and empty strips pass -1 and are then left without stripes.
    int DataRow = Row >= 0 ? Row - FTitleOffset : -1;
    if (FPaintOptions->AlternatingRowColor() != clNone &&
        FPaintOptions->AlternatingRowRegions().Contains(arrFixedColumns) && DataRow >= 0 &&
        IsAlternatingRow(DataRow)) {
        PaintAlternatingRow(R);
        return;
    }
    if (TwwBitmap* B = FPaintOptions->FixedColumnBitmap()) {
        // Copied from the same place in the picture as it has on the screen, as with the
        // alternating rows.
        C->CopyRect(R, B->Canvas(), R);
        return;
    }
    if (Color != clNone) C->Brush()->SetColor(Color);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
}

TColor TwwCustomDBGrid::GetColumnColor(int) { return Color(); }

// ---------------------------------------------------------------------------
// One cell
// ---------------------------------------------------------------------------

bool TwwCustomDBGrid::IsCellHighlighted(int GridCol, int DataRow, TGridDrawState State) {
    bool H = State.Contains(gdSelected) ||
             (DataRow == Row() - FTitleOffset && FPaintOptions->ActiveRecordColor() != clNone);
    // Without dgAlwaysShowSelection the highlight shows only while the grid has the focus and no
    // opened detail has taken it.
    if (H && !FOptions.Contains(dgAlwaysShowSelection)) H = FFocused && !IsCellControlFocused();
    // With multi-selection a data cell is highlighted when its record is in the list. The current
    // record gets no highlight of its own here; the indicator shows it.
    if (FOptions.Contains(dgMultiSelect) && !State.Contains(gdFixed) && GridCol >= FixedCols())
        H = IsRecordSelected(DataRow);
    return H;
}

void TwwCustomDBGrid::DoCalcCellColors(TField* Field, TGridDrawState State, bool Highlight, TFont* Font,
                                       TBrush* Brush) {
    if (Assigned(OnCalcCellColors)) OnCalcCellColors(this, Field, State, Highlight, Font, Brush);
}

bool TwwCustomDBGrid::CalcCellColors(TField* Field, TGridDrawState State, TBrush* Brush, TFont* Font,
                                     bool Highlight) {
    // The colour before the handler runs. A difference afterwards means that the handler chose
    // one, and the callers then fill the cell, where they would otherwise leave the ground as it
    // is.
    const TColor Before = Brush->Color();
    DoCalcCellColors(Field, State, Highlight, Font, Brush);
    FWhiteBackground = IsWhite(GetPaintCanvas()->Brush()->Color());
    FBrushChanged = Brush->Color() != Before;
    return FBrushChanged;
}

void TwwCustomDBGrid::DoCalcTitleAttributes(const AnsiString& Name, TFont* Font, TAlignment& Alignment,
                                            TBrush* Brush) {
    // The comparison uses the paint canvas's brush, the one DrawTitleCell passes in.
    const TColor Before = GetPaintCanvas()->Brush()->Color();
    if (Assigned(OnCalcTitleAttributes)) OnCalcTitleAttributes(this, Name, Font, Brush, Alignment);
    FBrushChanged = GetPaintCanvas()->Brush()->Color() != Before;
}

void TwwCustomDBGrid::DoCalcTitleImage(TObject* Sender, TField* Field, TwwTitleImageAttributes& Attributes) {
    if (Assigned(OnCalcTitleImage)) OnCalcTitleImage(Sender, Field, Attributes);
}

void TwwCustomDBGrid::DoDrawTitleCell(TCanvas* Canvas, TField* Field, bool& Default, const TRect& R) {
    if (Assigned(OnDrawTitleCell)) OnDrawTitleCell(this, Canvas, Field, R, Default);
}

void TwwCustomDBGrid::DoDrawGroupHeaderCell(TCanvas* Canvas, const AnsiString& Name, bool& Default,
                                            const TRect& R) {
    if (Assigned(OnDrawGroupHeaderCell)) OnDrawGroupHeaderCell(this, Canvas, Name, R, Default);
}

void TwwCustomDBGrid::DoDrawDataCell(const TRect& R, TField* Field, TGridDrawState State) {
    if (Assigned(OnDrawDataCell)) OnDrawDataCell(this, R, Field, State);
}

AnsiString TwwCustomDBGrid::GetCellDisplayText(int DataCol) {
    TField* F = GetColField(DataCol);
    return F ? F->DisplayText() : AnsiString();
}

// Draws a text with the margin M from the left and V from the top. The positions are first worked
// out for a cell at the origin and then moved to the real one.
void TwwCustomDBGrid::DrawCellTextIn(TCanvas* C, const TRect& Cell, int M, uint32_t Flags,
                                     TAlignment Alignment, const AnsiString& Text, int V) {
    const int W = Cell.Width(), Ht = Cell.Height();
    TRect R;
    switch (Alignment) {
    case taRightJustify: R = TRect(M, V, W - 2, Ht - 1); break;
    case taCenter: R = TRect(M < 3 ? 0 : 2, V, W, Ht - 1); break;
    default: R = TRect(M, V, W, Ht - 1); break;
    }
    R = TRect(R.Left + Cell.Left, R.Top + Cell.Top, R.Right + Cell.Left, R.Bottom + Cell.Top);
    // The whole cell is filled, not just the area of the text, so the colour reaches to the edges.
    if (!(Flags & ctNoFill)) {
        C->Brush()->SetStyle(bsSolid);
        C->FillRect(Cell);
    }
    // An ampersand is an ordinary character in data and is shown as such. Titles taken from
    // Selected pass ctPrefix, which makes it underline the next letter.
    uint32_t Format = DT_EXPANDTABS | DT_NOPREFIX;
    Format |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (Flags & ctPrefix) Format &= ~static_cast<uint32_t>(DT_NOPREFIX);
    // Words are wrapped only if no ellipsis is wanted and the cell has room for more than one
    // line.
    if ((Flags & ctWordWrap) && !(Flags & ctEllipsis) && !SingleLineFillsRect(C, R, Format))
        Format |= DT_WORDBREAK;
    if (Flags & ctEllipsis) Format |= DT_END_ELLIPSIS;
    int OldMode = C->SetBkMode(TRANSPARENT);
    C->DrawText(Text, R, Format);
    C->SetBkMode(OldMode);
}

// Paints one cell of whatever kind. It fills FDrawCellInfo, lets the handler and the group rule
// switch parts off, then tries the special cells before titles, indicator and text. The handler
// for finished cells comes last.
void TwwCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    const TGridDrawInfo& D = FPaintInfo;
    const int DataRow = ARow - FTitleOffset;
    const int DataCol = ACol - FIndicatorOffset;
    // A row that only partly fits at the bottom is not painted here; the area below the last full
    // row is filled elsewhere.
    if (ARow > D.Vert.LastFullVisibleCell) return;
    TDataSet* DS = FDataLink->DataSet();
    // Rows beyond the last record have nothing to read.
    if (DataRow >= 0 && DS && DS->Active() && FDataLink->RecordCount() > 0 &&
        DataRow >= FDataLink->RecordCount() + FRowOffset)
        return;
    FFocusRectFlag = false;
    FFrameDrawn = false;
    FCellLinesDrawn = false;
    TRect R = ARect;
    // Very wide columns are cut to twice the grid's width, so coordinates far outside the window
    // are not passed on.
    R.Right = std::min(R.Right, 2 * Width());
    TCanvas* C = GetPaintCanvas();
    C->Font()->Assign(AState.Contains(gdFixed) ? FTitleFont : Font());
    TwwCustomDrawGridCellInfo& Info = *FDrawCellInfo;
    Info.Rect = R;
    Info.State = AState;
    Info.DataCol = DataCol;
    Info.DataRow = DataRow;
    Info.Field = DataCol >= 0 ? GetColField(DataCol) : nullptr;
    // Everything is on at first. The code that follows, and the handler, may switch parts off for
    // this one cell.
    Info.DefaultDrawBackground = Info.DefaultDrawTopLine = Info.DefaultDrawBottomLine =
        Info.DefaultDrawContent = true;
    if (!FGroupFieldName.empty() || Assigned(OnBeforeDrawCell)) {
        // The neighbours' values and the handler must see this row's record, so the link stands on
        // it until the block ends.
        TActiveRecordScope Scope(this, DataRow);
        if (DataRow >= 0 && Info.Field && Info.Field->FieldName() == FGroupFieldName) {
            AnsiString Here = Info.Field->AsString(), Other;
            // Equal values in the group column form one block. With A, A, B in three rows, the
            // first loses its bottom line, the second its text and top line, and the third is
            // complete.
            if (GetNextRecordValue(FGroupFieldName, Other) && Other == Here)
                Info.DefaultDrawBottomLine = false;
            if (GetPriorRecordValue(FGroupFieldName, Other) && Other == Here) {
                Info.DefaultDrawContent = false;
                Info.DefaultDrawTopLine = false;
            }
        }
        if (Assigned(OnBeforeDrawCell)) OnBeforeDrawCell(this, &Info);
        if (DataCol >= 0 && DataRow >= 0 && DataRow < 256) {
            TwwColumn* Column = ColumnAt(DataCol);
            if (uint8_t* Marks = Column != FEmptyColumn.get() ? Column->RowMarks(true) : nullptr) {
                uint8_t& M = Marks[DataRow];
                // Kept for DrawGridLines, which runs after the cells and no longer knows what this
                // cell switched off. Rows from 256 on are not recorded.
                M = static_cast<uint8_t>((Info.DefaultDrawBottomLine ? 0 : 1) |
                                         (Info.DefaultDrawTopLine ? 0 : 2));
            }
        }
    }
    C->Brush()->SetColor(AState.Contains(gdFixed) ? FTitleColor : Color());
    C->Brush()->SetStyle(bsSolid);
    // The special painters answer false when the column has no special kind, and the cell is then
    // painted by its position.
    if (!DrawSpecialCell(ACol, ARow, R, AState)) {
        if (DataRow < 0) DrawTitleCell(ACol, R, AState);
        else if (DataCol < 0) DrawIndicatorCell(ARow, R);
        else DrawDataCell(ACol, ARow, R, AState);
    }
    if (Assigned(OnAfterDrawCell) || !FGroupFieldName.empty()) {
        TActiveRecordScope Scope(this, DataRow);
        // A black line closes a block of equal group values when the next record has another one.
        // The last row of the buffer has no next record and gets none.
        if (!FGroupFieldName.empty() && DS && DS->FindField(FGroupFieldName) && DataRow >= 0) {
            AnsiString Next;
            if (GetNextRecordValue(FGroupFieldName, Next) &&
                Next != DS->FindField(FGroupFieldName)->AsString())
                Line(C, clBlack, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
        }
        if (Assigned(OnAfterDrawCell)) OnAfterDrawCell(this, &Info);
    }
}

void TwwCustomDBGrid::DrawTitleCell(int ACol, const TRect& ARect, TGridDrawState) {
    TCanvas* C = GetPaintCanvas();
    TRect R = ARect;
    const int DataCol = ACol - FIndicatorOffset;
    TwwCustomDrawGridCellInfo& Info = *FDrawCellInfo;
    TAlignment Alignment = FTitleAlignment;
    const bool Mapped = DataCol >= 0 && DataCol < FDataLink->MappedCount();
    // Fills the title's ground. It is called after the handler has had its say about the colour,
    // and it narrows R, which the drawing that follows uses as well.
    auto Background = [&] {
        // A wide group header can begin under the fixed columns. Its left part is cut off there so
        // that it does not cover them.
        if (!FDrawingDragImage && R.Left < FPaintInfo.Horz.FixedBoundary &&
            R.Right > FPaintInfo.Horz.FixedBoundary && ACol >= FixedCols())
            R.Left = FPaintInfo.Horz.FixedBoundary;
        if (!Info.DefaultDrawBackground) return;
        // A colour from the handler comes before the picture of the title row.
        if (FBrushChanged) {
            C->FillRect(R);
            return;
        }
        TRect Wide(R.Left - 1, R.Top, R.Right, R.Bottom);
        if (TwwBitmap* B = FPaintOptions->FixedRowBitmap()) C->CopyRect(Wide, B->Canvas(), Wide);
        else C->FillRect(Wide);
    };
    FBrushChanged = false;
    // The indicator's corner and places without a column get their ground and no text.
    if (DataCol < 0 || (FUseTFields && !Mapped)) {
        Background();
        return;
    }
    if (DataCol == 0 && FIndicatorButton && FIndicatorButton->Visible()) FIndicatorButton->Invalidate();
    TField* Field = Mapped ? FDataLink->MappedField(DataCol) : nullptr;
    AnsiString Title = Field ? Field->DisplayLabel() : AnsiString();
    AnsiString FieldName = Field ? Field->FieldName() : AnsiString();
    // With widths and titles from Selected, the line's title replaces the field's label. A closed
    // grid has no fields, so the name is taken from the line as well.
    if (!FUseTFields) {
        const TwwSelectedLines& Lines = SelectedLines();
        if (!Field && DataCol < Lines.Count()) FieldName = Lines.Line(DataCol).Part(spFieldName);
        const int Index = Lines.IndexOf(FieldName);
        if (Index >= 0) Title = Lines.Line(Index).Part(spTitle);
    }
    const AnsiString Group = ColumnAt(DataCol)->GroupName();
    // PaintCells calls for the group header and for the title with the same column, so the
    // rectangle has to tell them apart: the header begins at the top of the cell and is lower than
    // it.
    const bool GroupCall = !Group.empty() && !FDragTitleOnly && R.Top == CellRect(ACol, 0).Top &&
                           R.Bottom < CellRect(ACol, 0).Bottom;
    TwwTitleImageAttributes Image;
    if (GroupCall) Alignment = taCenter;
    // The handler gets the group's name for a header and the field's name for a title, and may
    // change font, colour and alignment before anything is drawn.
    DoCalcTitleAttributes(GroupCall ? Group : FieldName, C->Font(), Alignment, C->Brush());
    Background();
    if (Mapped) DoCalcTitleImage(this, Field, Image);
    int P = 0;
    // A pressed title moves its contents by one pixel down and to the right. For a pressed group
    // the header moves, not the titles of its members.
    if (FTitleButtons && !FDrawingDragImage && FPressedCol >= 0) {
        if ((FPressedGroup && (GroupCall || Group.empty()) &&
             ColumnAt(FPressedCol - FIndicatorOffset)->GroupName() == Group &&
             (GroupCall ? true : FPressedCol == ACol)) ||
            (!FPressedGroup && FPressedCol == ACol && !GroupCall))
            P = 1;
    }
    TRect TextArea = R;
    // The picture takes its room from the text: on the left or right the text area shrinks,
    // limited to the cell. A centred picture takes the place of the text.
    if (Image.ImageIndex >= 0 && FTitleImageList && Info.DefaultDrawBackground) {
        const int IW = FTitleImageList->Width(), IH = FTitleImageList->Height();
        const int Y = P + (R.Top + R.Bottom - IH) / 2;
        switch (Image.Alignment) {
        case taLeftJustify:
            FTitleImageList->Draw(C, R.Left + Image.Margin + P, Y, Image.ImageIndex);
            TextArea.Left = std::min(R.Left + IW + Image.Margin, R.Right);
            break;
        case taRightJustify:
            FTitleImageList->Draw(C, R.Right + P - IW - Image.Margin, Y, Image.ImageIndex);
            TextArea.Right = std::max(R.Right - IW - Image.Margin, R.Left);
            break;
        case taCenter: FTitleImageList->Draw(C, P + (R.Left + R.Right - IW) / 2, Y, Image.ImageIndex); break;
        }
    }
    bool Default = true;
    if (Mapped) {
        if (GroupCall) DoDrawGroupHeaderCell(C, Group, Default, R);
        else DoDrawTitleCell(C, Field, Default, R);
    }
    if (!Default || (Image.ImageIndex >= 0 && Image.Alignment == taCenter && FTitleImageList)) return;
    if (!Info.DefaultDrawContent) return;
    AnsiString Text = GroupCall ? Group : Title;
    // A tilde in the title starts a new line. With TitleLines at 1 the text is placed as a single
    // line, however many tildes it has.
    const int Lines = FTitleLines == 1 ? 1 : CountChar(Text, '~') + 1;
    const int H = C->TextHeight("W");
    // The block of lines is centred in the height. Two lines of 13 pixels in an area of 30 start
    // at 15 - 13 = 2.
    const int Y0 = static_cast<int>((TextArea.Bottom - TextArea.Top) / 2.0 - H * Lines / 2.0);
    Text = ReplaceChar(Text, '~', '\r');
    uint32_t Flags = ctNoFill | ctEllipsis;
    if (!FUseTFields) Flags |= ctPrefix;
    int Saved = 0;
    TRect FirstScroll = CellRect(LeftCol(), 0);
    // A title that begins left of the first scrolling column would run into the fixed area. That
    // part is taken out of the clipping region for the text.
    const bool Clip = !FDrawingDragImage && TextArea.Left < FirstScroll.Left && ACol >= FixedCols();
    if (Clip) {
        Saved = C->SaveDC();
        C->ExcludeClipRect(0, TextArea.Top, FirstScroll.Left, TextArea.Bottom);
    }
    DrawCellTextIn(C, TextArea, P + 2, Flags, Alignment, Text, Y0 + P);
    if (Clip) C->RestoreDC(Saved);
}

void TwwCustomDBGrid::DrawIndicatorCell(int ARow, const TRect& ARect) {
    TCanvas* C = GetPaintCanvas();
    TRect R(ARect.Left - 1, ARect.Top - 1, ARect.Right,
            ARect.Bottom + (FOptions.Contains(dgHideBottomDataLine) ? 0 : 1));
    // Drawn one pixel larger on several sides to take in the lines around the cell.
    if (FDrawCellInfo->DefaultDrawBackground) PaintFixedCellBackground(R, -1, FTitleColor);
    if (!FDataLink->Active()) return;
    const int DataRow = ARow - FTitleOffset;
    const bool Current = DataRow == FDataLink->ActiveRecord() + FRowOffset;
    // Remembered so that EditingChanged and RecordScrolled can repaint the row where the mark was
    // last drawn.
    if (Current) FLastIndicatorRow = ARow;
    TDataSet* DS = FDataLink->DataSet();
    int Index = -1;
    const bool Selected = FOptions.Contains(dgMultiSelect) && IsRecordSelected(DataRow);
    // While a record is edited or inserted, its mark replaces the others and selected rows show
    // none. When browsing, 4 is a selected current record, 0 a current one and 3 a selected one.
    if (DS->State() == dsEdit) Index = Current ? 1 : -1;
    else if (DS->State() == dsInsert) Index = Current ? 2 : -1;
    else if (Current) Index = Selected ? 4 : 0;
    else if (Selected) Index = 3;
    TCustomImageList* List = GridIndicatorImages();
    if (Index < 0 || !List || Index >= List->Count()) return;
    TBitmap Image, Mask;
    List->GetBitmap(Index, &Image);
    // The arrows are black on white: black takes the icon colour, white stays transparent.
    TCanvas* IC = Image.Canvas();
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X)
            if (ColorToRGB(IC->Pixel(X, Y)) == 0) IC->SetPixel(X, Y, FIndicatorIconColor);
    // Centred in the width of the column, one pixel to the right. The height used is that of a
    // data row.
    const int X = (ARect.Right - Image.Width()) / 2 + 1;
    const int Y = (2 * ARect.Top + DefaultRowHeight() - Image.Height()) / 2;
    C->TransparentBlt(X, Y, Image.Width(), Image.Height(), Image.Canvas(), 0, 0, Image.Width(),
                      Image.Height(), clWhite);
}

// Paints a cell as text. The link stands on the cell's record for the whole time, so the text, the
// colours from the handler and the drawing handler all see the same record.
void TwwCustomDBGrid::DrawDataCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    if (!FDataLink->Active()) return;
    TCanvas* C = GetPaintCanvas();
    const int DataRow = ARow - FTitleOffset;
    const int DataCol = ACol - FIndicatorOffset;
    TwwCustomDrawGridCellInfo& Info = *FDrawCellInfo;
    // Returns the link to its former record on each way out. If it stayed moved, the next edit
    // would go to the record painted last.
    struct TRestore {
        TwwGridDataLink* Link;
        int Old;
        ~TRestore() { Link->SetActiveRecord(Old); }
    } Restore{FDataLink.get(), FDataLink->ActiveRecord()};
    // The row offset is taken off because the buffer counts records and the grid row includes the
    // offset.
    FDataLink->SetActiveRecord(DataRow - FRowOffset);
    FPaintDataRow = DataRow;
    FPaintDataCol = DataCol;
    FLeftAlignText = false;
    TField* Field = GetColField(DataCol);
    const AnsiString Text = GetCellDisplayText(DataCol);
    const bool H = IsCellHighlighted(ACol, DataRow, AState);
    const TwwCacheColInfoItem* Item = CacheItem(ACol);
    if (Item && Item->Kind == "URL-Link") {
        C->Font()->SetColor(IsURLHoverCell(ACol, ARow) ? clRed : clBlue);
        C->Font()->SetStyle(C->Font()->Style() + TFontStyles{fsUnderline});
    }
    if (H) {
        C->Brush()->SetColor(GetActiveRecordColor());
        // The current cell takes the system highlight even when the active record has a colour of
        // its own, so it stands out within the row.
        if (!FOptions.Contains(dgRowSelect) && ACol == Col() && ARow == Row())
            C->Brush()->SetColor(clHighlight);
        C->Font()->SetColor(clHighlightText);
    }
    // Asked after the highlight is set, so the handler sees those colours and has the last word on
    // them.
    CalcCellColors(Field, AState, C->Brush(), C->Font(), H);
    TAlignment Alignment = Field ? Field->Alignment() : taLeftJustify;
    if (FLeftAlignText || DataCol >= FDataLink->MappedCount()) Alignment = taLeftJustify;
    if (Info.DefaultDrawBackground) {
        // Fixed data columns have the ground of the fixed area. A highlight or a colour from the
        // handler replaces it.
        if (ACol < FixedCols()) {
            TRect G = ARect;
            if (!FOptions.Contains(dgHideBottomDataLine)) ++G.Bottom;
            TColor Brush = C->Brush()->Color();
            if (FBrushChanged || H) C->FillRect(G);
            else PaintFixedCellBackground(G, ARow, Brush);
        } else if (FPaintOptions->FillsDataCells()) {
            PaintDataCellBackground(ARect, DataRow, clNone);
        } else if (FwwDefaultDrawing && !Info.DefaultDrawContent) {
            // The text is switched off, as in a repeated group value. The ground reaches one pixel
            // above and below to cover the lines there.
            PaintDataCellBackground(TRect(ARect.Left, ARect.Top - 1, ARect.Right, ARect.Bottom + 1), DataRow,
                                    C->Brush()->Color());
        }
    }
    if (FwwDefaultDrawing && Info.DefaultDrawContent) {
        const bool Lines = HasRowLines();
        // The text painter fills the cell only when its colour differs from the ground already
        // painted. Without a change, the stripes or the picture stay visible behind the text.
        uint32_t Flags = (H || FBrushChanged) ? 0u : static_cast<uint32_t>(ctNoFill);
        if (FOptions.Contains(dgWordWrap)) {
            Flags |= ctWordWrap;
            // With word wrap, an ellipsis is added only in a cell that has room for a single line,
            // since a text on several lines is not cut at its end.
            if (FOptions.Contains(dgTrailingEllipsis) && SingleLineFillsRect(C, ARect, DT_EXPANDTABS))
                Flags |= ctEllipsis;
        } else if (FOptions.Contains(dgTrailingEllipsis)) {
            Flags |= ctEllipsis;
        }
        DrawCellTextIn(C, ARect, 2, Flags, Alignment, Text, Lines ? 2 : 1);
    }
    try {
        // An exception from a drawing handler ends here, so the other cells and the lines are
        // still painted.
        DoDrawDataCell(ARect, Field, AState);
    } catch (...) {
    }
    DrawCellLines(ARect, ACol, AState, ARow);
}

// Sets the colours for a cell that is not text, as DrawDataCell does for text, and fills it when
// it is highlighted. Returns whether it is. FBrushChanged tells the caller that the handler chose
// another colour and a fill is still needed.
bool TwwCustomDBGrid::ApplySpecialCellColors(int ACol, int ARow, TGridDrawState AState, const TRect& R) {
    TCanvas* C = GetPaintCanvas();
    C->Brush()->SetColor(AState.Contains(gdFixed) ? FTitleColor : Color());
    FPaintDataRow = ARow - FTitleOffset;
    FPaintDataCol = ACol - FIndicatorOffset;
    const bool H = IsCellHighlighted(ACol, ARow - FTitleOffset, AState);
    if (H) {
        C->Brush()->SetColor(GetActiveRecordColor());
        if (!FOptions.Contains(dgRowSelect) && ACol == Col() && ARow == Row())
            C->Brush()->SetColor(clHighlight);
        C->Font()->SetColor(clHighlightText);
    }
    CalcCellColors(GetColField(ACol - FIndicatorOffset), AState, C->Brush(), C->Font(), H);
    if (H && (!IsCellControlFocused() || FOptions.Contains(dgRowSelect) ||
              FPaintOptions->ActiveRecordColor() != clNone))
        C->FillRect(R);
    TCustomForm* Form = GetParentForm(this);
    // Remembers that a focus frame belongs on this cell. DrawImageIndexCell draws it after the
    // picture, which would cover it otherwise.
    if (H && Form && Form->ActiveControl() == this && !FOptions.Contains(dgRowSelect) &&
        !ComponentState().Contains(csDesigning))
        FFocusRectFlag = true;
    return H;
}

// Paints cells whose column has a control type: pictures, image indexes, check boxes and copies of
// controls. False means that the cell is to be painted as ordinary text.
bool TwwCustomDBGrid::DrawSpecialCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    const int DataCol = ACol - FIndicatorOffset;
    const int DataRow = ARow - FTitleOffset;
    TDataSet* DS = FDataLink->DataSet();
    if (DataCol < 0 || DataRow < 0 || !FDataLink->Active() || !DS || !DS->Active()) return false;
    TField* Field = FDataLink->MappedField(DataCol);
    const TwwCacheColInfoItem* Item = CacheItem(ACol);
    if (!Field || !Item) return false;
    const AnsiString& Kind = Item->Kind;
    TWinControl* Control = nullptr;
    bool CopyControl = false;
    if (Kind == "CustomEdit" || Kind == "RichEdit") {
        if (!GetCellControl(ACol, ARow, Control) || !Control) return false;
        // A copy is painted when the line asks for it, and for control classes that show more than
        // a text. Columns with other edit controls show their text, and the control appears on the
        // current cell alone.
        CopyControl = Item->AlwaysPaint || ::IsClassNamed(Control, "TwwExpandButton") ||
                      ::IsClassNamed(Control, "TwwRadioGroup") || ::IsClassNamed(Control, "TwwCheckbox") ||
                      ::IsClassNamed(Control, "TwwMonthCalendar");
        if (!CopyControl) return false;
    } else if (Kind != "Bitmap" && Kind != "ImageIndex" && Kind != "CheckBox") {
        return false;
    }
    TCanvas* C = GetPaintCanvas();
    if (FDrawCellInfo->DefaultDrawBackground) {
        if (ACol < FixedCols()) {
            TRect G(ARect.Left - 1, ARect.Top, ARect.Right, ARect.Bottom);
            // The fixed area has no lines of its own in this case, so the ground also covers the
            // line above.
            if (FOptions.Contains(dgRowLinesDisableFixed) && FOptions.Contains(dgRowLines)) --G.Top;
            PaintFixedCellBackground(G, ARow, FTitleColor);
        } else {
            PaintDataCellBackground(ARect, DataRow, clNone);
        }
    }
    TRect R;
    GetCellRect(ACol, ARow, R);
    if (IsRectEmpty(R)) R = ARect;
    // The link stands on this row's record for the rest of the function, so the painters below
    // read the right values.
    TActiveRecordScope Scope(this, DataRow - FRowOffset);
    if (Kind == "Bitmap") {
        DrawBitmapCell(ACol, R, Field, AState, ARow);
    } else if (Kind == "ImageIndex") {
        ApplySpecialCellColors(ACol, ARow, AState, R);
        if (FBrushChanged) C->FillRect(R);
        if (FImageList &&
            IsFieldKindOf(Field, {ftSmallint, ftInteger, ftWord, ftFloat, ftLargeint, ftCurrency}))
            DrawImageIndexCell(ACol, R, Field, AState, ARow);
    } else if (Kind == "CheckBox") {
        int Position = 1;
        const AnsiString Checked = NextToken(Item->Params, ";", Position);
        const AnsiString Unchecked = Position > 0 ? NextToken(Item->Params, ";", Position) : AnsiString();
        // The "selected" column has no stored value. Its check mark comes from the
        // multi-selection.
        AnsiString Text = Field->Calculated() && EqualsIgnoreCase(Field->FieldName(), "selected")
                              ? (IsCurrentRecordSelected() ? Checked : Unchecked)
                              : GetCellDisplayText(DataCol);
        ApplySpecialCellColors(ACol, ARow, AState, R);
        if (FBrushChanged) C->FillRect(R);
        // A box of 10 by 10 pixels in the middle of the cell. In a cell 50 wide and 17 high it
        // starts 20 from the left and 3 from the top.
        TRect Box((R.Left + R.Right - 10) / 2, (R.Top + R.Bottom - 10) / 2, 0, 0);
        Box.Right = Box.Left + 10;
        Box.Bottom = Box.Top + 10;
        DrawCheckBoxCell(Box, ACol, EqualsIgnoreCase(Text, Checked), ARow);
    } else {
        bool Current = ACol == Col() && ARow == Row();
        // Where the visible control itself stands on the current cell, it paints itself and no
        // copy is drawn beneath it.
        if (!Control->Visible() || !Current) DrawControlCopy(Control, R, ACol, ARow, AState);
    }
    DrawCellLines(ARect, ACol, AState, ARow);
    return true;
}

// The check glyph: the standard check-box frame control, as the platform's
// controls look (new-style), grown from the 10-pixel box to the control's 13.
void TwwCustomDBGrid::DrawCheckBoxCell(const TRect& Box, int GridCol, bool Checked, int) {
    TCanvas* C = GetPaintCanvas();
    // The box of 10 grows by one pixel at the left and top and two at the right and bottom, which
    // gives 13.
    TRect R(Box.Left - 1, Box.Top - 1, Box.Right + 2, Box.Bottom + 2);
    const bool ReadOnlyColumn = ColumnAt(GridCol - FIndicatorOffset)->ReadOnly();
    TwwCheckBoxInGridStyle Style = DefaultIntl ? DefaultIntl->CheckBoxInGridStyle() : cbStyleAuto;
    uint32_t State = DFCS_BUTTONCHECK;
    if (ReadOnlyColumn) State |= DFCS_INACTIVE;
    // The frame is drawn empty, and the cross is added by hand with three lines for each stroke,
    // which makes it thick.
    if (Style == cbStyleXmark) {
        C->DrawFrameControl(R, DFC_BUTTON, State);
        if (!Checked) return;
        const int L = Box.Left, T = Box.Top, Rt = Box.Right, B = Box.Bottom;
        C->Pen()->SetWidth(1);
        Line(C, clBlack, Rt - 2, T + 2, L + 1, B - 1);
        Line(C, clBlack, Rt - 3, T + 2, L + 1, B - 2);
        Line(C, clBlack, Rt - 2, T + 3, L + 2, B - 1);
        Line(C, clBlack, L + 2, T + 2, Rt - 1, B - 1);
        Line(C, clBlack, L + 3, T + 2, Rt - 1, B - 2);
        Line(C, clBlack, L + 2, T + 3, Rt - 2, B - 1);
        return;
    }
    if (Checked) State |= DFCS_CHECKED;
    if (Style == cbStyleCheckmarkFlat) State |= DFCS_FLAT;
    C->DrawFrameControl(R, DFC_BUTTON, State);
}

void TwwCustomDBGrid::DrawBitmapCell(int ACol, const TRect& R, TField* Field, TGridDrawState AState,
                                     int ARow) {
    TCanvas* C = GetPaintCanvas();
    const TwwCacheColInfoItem* Item = CacheItem(ACol);
    int Position = 1;
    AnsiString SizeMode = NextToken(Item->Params, ";", Position);
    AnsiString CopyMode = Position > 0 ? NextToken(Item->Params, ";", Position) : AnsiString();
    TField* Source = Field;
    // The picture of a lookup field lies in another data set. That set is moved to the record with
    // this row's key, and the field read there is its result field.
    if (Field->Lookup()) {
        TDataSet* Lookup = Field->LookupDataSet();
        TField* Key = Field->DataSet()->FindField(Field->KeyFields());
        Source = nullptr;
        if (Lookup && Key && LocateFieldValue(Lookup, Key->AsString(), Field->LookupKeyFields(), false, 0))
            Source = Lookup->FindField(Field->LookupResultField());
    } else if (Field->Calculated()) {
        AnsiString KeyText;
        TField* Result = nullptr;
        Source = ResolveLookupDisplay(Field, KeyText, Result) ? Result : nullptr;
    }
    TBitmap Picture;
    TDataSet* DS = FDataLink->DataSet();
    // The record being inserted has no picture yet.
    const bool InsertRow = DS->State() == dsInsert && ARow == Row();
    if (Source && Source->IsBlob() && !InsertRow) {
        try {
            AnsiString Bytes = Source->AsString();
            size_t Skip = 0;
            if (Bytes.size() > 7) {
                auto U16 = [&](size_t At) {
                    return static_cast<unsigned>(static_cast<uint8_t>(Bytes[At])) |
                           static_cast<unsigned>(static_cast<uint8_t>(Bytes[At + 1])) << 8;
                };
                uint32_t Length = U16(4) | static_cast<uint32_t>(U16(6)) << 16;
                // Stored pictures can begin with a header of 8 bytes: the numbers 1 and 256 and
                // the length of the rest. It is skipped only when all three agree, so a plain
                // bitmap is loaded from its first byte.
                if (U16(0) == 1 && U16(2) == 256 && Length == Bytes.size() - 8) Skip = 8;
            }
            TMemoryStream Stream;
            Stream.Write(Bytes.data() + Skip, static_cast<int64_t>(Bytes.size() - Skip));
            Stream.SetPosition(0);
            Picture.LoadFromStream(Stream);
        } catch (...) {
            // Data that cannot be read as a bitmap gives an empty picture, and the cell keeps just
            // its colours.
            Picture.SetSize(0, 0);
        }
    }
    // Comes before the test for an empty picture, so that a cell without one is highlighted too.
    const bool H = ApplySpecialCellColors(ACol, ARow, AState, R);
    if (Picture.Width() < 1 || Picture.Height() < 1) return;
    static const struct {
        const char* Name;
        uint32_t Rop;
    } Modes[] = {
        {"Source Copy", SRCCOPY},          {"Source Paint", SRCPAINT}, {"Source And", SRCAND},
        {"Source Invert", SRCINVERT},      {"Source Erase", SRCERASE}, {"Not Source Copy", NOTSRCCOPY},
        {"Not Source Erase", NOTSRCERASE}, {"Merge Paint", MERGEPAINT}};
    // A copy mode that is missing or not in the table means a plain copy.
    uint32_t Rop = SRCCOPY;
    for (const auto& M : Modes)
        if (CopyMode == M.Name) Rop = M.Rop;
    const uint32_t OldMode = C->CopyMode();
    C->SetCopyMode(Rop);
    const int W = R.Width(), Ht = R.Height(), PW = Picture.Width(), PH = Picture.Height();
    const int Cl = FOptions.Contains(dgColLines) ? 1 : 0, Rl = FOptions.Contains(dgRowLines) ? 1 : 0;
    if (SizeMode == "Original Size") {
        // Cut to the cell and not scaled. The line pixels are left out at the left and top.
        int Cw = std::min(PW, W - 1), Ch = std::min(PH, Ht - 1);
        C->CopyRect(TRect(R.Left + Cl, R.Top + Rl, R.Left + Cw + 1, R.Top + Ch + 1), Picture.Canvas(),
                    TRect(0, 0, Cw, Ch));
    } else if (SizeMode == "Stretch To Fit") {
        C->CopyRect(R, Picture.Canvas(), TRect(0, 0, PW, PH));
    } else if (SizeMode == "Fit Height") {
        // Scaled to the height of the cell, and cut at the right when it gets too wide. A picture
        // of 40 by 20 in a cell of 30 by 17 would be 34 wide; 40 * 30 / 34 = 35 columns of it are
        // shown in the 30 pixels.
        int Sw = PW * Ht / PH, Src = PW, Tw = Sw;
        if (Sw > W) {
            Src = PW * W / Sw;
            Tw = W;
        }
        if (Tw > 2 && Ht > 2)
            C->CopyRect(TRect(R.Left + Cl, R.Top, R.Left + Cl + Tw, R.Top + Ht - Rl), Picture.Canvas(),
                        TRect(0, 0, Src, PH));
    } else if (SizeMode == "Fit Width") {
        // The same the other way round: scaled to the width and cut at the bottom. The picture of
        // 40 by 20 becomes 15 high in a cell 30 wide and fits into 17.
        int Sh = W * PH / PW, Src = PH, Th = Sh;
        if (Sh > Ht) {
            Src = PH * Ht / Sh;
            Th = Ht;
        }
        if (W > 2 && Th > 2)
            C->CopyRect(TRect(R.Left + Cl, R.Top, R.Left + Cl + W, R.Top + Th - Rl), Picture.Canvas(),
                        TRect(0, 0, PW, Src));
    }
    // The picture covers the highlight colour, so a frame around the cell shows that it is
    // selected.
    if (H) {
        C->Brush()->SetColor(clHighlight);
        C->FrameRect(R);
        FFrameDrawn = true;
    }
    C->SetCopyMode(OldMode);
}

void TwwCustomDBGrid::DrawImageIndexCell(int ACol, const TRect& R, TField* Field, TGridDrawState AState,
                                         int ARow) {
    TCanvas* C = GetPaintCanvas();
    const int IW = FImageList->Width(), IH = FImageList->Height();
    // The image is drawn on a small bitmap filled with the cell's colour and then copied. Its
    // transparent parts show that colour.
    TBitmap Temp;
    Temp.SetSize(IW, IH);
    const int DataRow = ARow - FTitleOffset;
    // The image has to repeat the stripe colour, because the copy replaces the ground that was
    // already painted.
    const bool Alternating = FPaintOptions->AlternatingRowColor() != clNone &&
                             FPaintOptions->AlternatingRowRegions().Contains(arrDataColumns) &&
                             IsAlternatingRow(DataRow) && !AState.Contains(gdSelected);
    Temp.Canvas()->Brush()->SetColor(Alternating ? FPaintOptions->AlternatingRowColor()
                                                 : C->Brush()->Color());
    Temp.Canvas()->FillRect(TRect(0, 0, IW, IH));
    const int X = std::max(R.Left, (R.Left + R.Right - IW) / 2);
    const int Y = std::max(R.Top, (R.Top + R.Bottom - IH) / 2);
    // An empty field and a negative index leave the square in the cell's colour. A fractional
    // value is cut to its whole part.
    if (!Field->IsNull()) {
        int Index = Field->DataType() == ftFloat || Field->DataType() == ftCurrency
                        ? static_cast<int>(Field->AsFloat())
                        : Field->AsInteger();
        if (Index >= 0) FImageList->Draw(Temp.Canvas(), 0, 0, Index);
    }
    const TwwCacheColInfoItem* Item = CacheItem(ACol);
    if (Item && Item->Params == "Shrink To Fit") {
        // Scaled down to the cell when it is too small for the image. Otherwise the image is cut
        // off, with 2 pixels kept free.
        C->StretchBlt(X, Y, std::min(IW, R.Width()), std::min(IH, R.Height()), Temp.Canvas(), 0, 0, IW, IH,
                      SRCCOPY);
    } else {
        C->BitBlt(X, Y, std::min(IW, R.Width() - 2), std::min(IH, R.Height() - 2), Temp.Canvas(), 0, 0,
                  SRCCOPY);
    }
    if (FFocusRectFlag) DrawFocusRectangle(C, R);
}

// Lets the control paint itself into the cell for the record of this row. The control is not
// moved, but it gets the size of the cell, since it paints for its own size.
void TwwCustomDBGrid::DrawControlCopy(TWinControl* Control, const TRect& R, int ACol, int ARow,
                                      TGridDrawState AState) {
    TCanvas* C = GetPaintCanvas();
    if (Control->Width() != R.Width() || Control->Height() != R.Height())
        Control->SetBounds(Control->Left(), Control->Top(), R.Width(), R.Height());
    C->Lock();
    int OldMode = C->SetBkMode(TRANSPARENT);
    struct TDone {
        TCanvas* C;
        int Mode;
        // Runs last of the two guards, after the state of the control and the canvas have been
        // restored.
        ~TDone() {
            C->SetBkMode(Mode);
            C->Unlock();
        }
    } Done{C, OldMode};
    ApplySpecialCellColors(ACol, ARow, AState, R);
    try {
        // The handler runs before the control paints, so it can still set up the control for this
        // record. If it fails, the cell is left with its ground.
        DoDrawDataCell(R, GetColField(ACol - FIndicatorOffset), AState);
    } catch (...) {
        return;
    }
    if (FBrushChanged) C->FillRect(R);
    C->SetTextColor(C->Font()->Color());
    const int Saved = C->SaveDC();
    TControlState State = Control->ControlState();
    // The flag tells the control to paint the field's value for this record, without caret or
    // focus.
    Control->SetControlState(State + TControlState{csPaintCopy});
    struct TRestore {
        TCanvas* C;
        int Saved;
        TWinControl* Control;
        TControlState State;
        ~TRestore() {
            Control->SetControlState(State);
            C->RestoreDC(Saved);
        }
    } Restore{C, Saved, Control, State};
    // The origin is moved in by the width of a single border.
    const int Border = HasBorderStyleSingle(Control) ? 1 : 0;
    // The clipping is set before the origin moves, because the rectangle is given in the grid's
    // coordinates.
    C->IntersectClipRect(R.Left, R.Top, R.Right, R.Bottom);
    MoveWindowOrg(C, R.Left + Border, R.Top + Border);
    // The canvas travels in the message in the place of a device context, so the control draws
    // there and not in its own window.
    Control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(C), 0);
    if (!::IsClassNamed(Control, "TwwDataInspector")) {
        // The paint message reaches the control's own surface only. Its visible child windows are
        // painted here one by one, each with its own origin and clipping, which are taken back
        // before the next.
        for (int I = 0; I < Control->ControlCount(); ++I) {
            auto* Child = dynamic_cast<TWinControl*>(Control->Controls(I));
            if (!Child || !Child->Visible()) continue;
            const int Inner = C->SaveDC();
            MoveWindowOrg(C, Child->Left(), Child->Top());
            C->IntersectClipRect(0, 0, Child->Width(), Child->Height());
            TControlState ChildState = Child->ControlState();
            Child->SetControlState(ChildState + TControlState{csPaintCopy});
            Child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(C), 0);
            Child->SetControlState(ChildState);
            C->RestoreDC(Inner);
        }
    }
}

// ---------------------------------------------------------------------------
// Lines, the strip right of the last column and the footer
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::DrawCellLines(const TRect& ARect, int ACol, TGridDrawState AState, int ARow) {
    TRect R = ARect;
    R.Bottom = R.Top + RowHeights(ARow);
    const bool DataRow = ARow >= FTitleOffset;
    // Reset by DrawCell for each cell. It keeps the lines from being drawn twice when more than
    // one painter asks for them.
    if (FCellLinesDrawn) return;
    if (AState.Contains(gdFixed) && DataRow && FOptions.Contains(dgRowLinesDisableFixed)) return;
    if (!AState.Contains(gdFixed) && !FOptions.Contains(dgRowLines)) return;
    FCellLinesDrawn = true;
    TCanvas* C = GetPaintCanvas();
    const TColor Behind = FLineStyle == glsDynamic ? C->Brush()->Color() : Color();
    FWhiteBackground = IsWhite(Behind);
    // The first data row stands for the whole column in the cache. DrawGridLines reads the value
    // for the line under the current cell.
    auto SetCachedWhite = [&](bool Value) {
        if (ARow == FTitleOffset && ACol >= 0 && ACol < static_cast<int>(FCacheColInfo.size()))
            FCacheColInfo[static_cast<size_t>(ACol)].WhiteBackground = Value;
    };
    SetCachedWhite(FWhiteBackground);
    if (FPaintOptions->FillsDataCells()) FWhiteBackground = true;
    if (!DataRow || ACol < FIndicatorOffset) return;
    // The highlight colour is not white, but the row lies among white ones. It is counted as white
    // so that its lines look like those of its neighbours.
    if (IsWhite(Color()) && IsCellHighlighted(ACol, ARow - FTitleOffset, AState)) {
        TColor Brush = C->Brush()->Color();
        if (Brush == clHighlight ||
            (FPaintOptions->ActiveRecordColor() != clNone && Brush == FPaintOptions->ActiveRecordColor())) {
            FWhiteBackground = true;
            SetCachedWhite(true);
        }
    }
    if (!FOptions.Contains(dgRowLines)) return;
    const TColor OldPen = C->Pen()->Color();
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    // On white one line in a single colour is enough. On other colours a dark line below and a
    // light one above give a raised look.
    const bool Flat = FLineStyle == glsSingle || (FLineStyle == glsDynamic && FWhiteBackground);
    const TwwCustomDrawGridCellInfo& Info = *FDrawCellInfo;
    if (Flat) {
        if (Info.DefaultDrawBottomLine)
            Line(C, FLineColors->DataColor(), R.Left, R.Bottom, R.Right, R.Bottom);
    } else {
        if (Info.DefaultDrawBottomLine)
            Line(C, FLineColors->ShadowColor(), R.Left, R.Bottom, R.Right, R.Bottom);
        const bool CurrentRow = ARow == Row();
        // The light line would cut through the highlighted current row, so it is left out there.
        const bool Skip = CurrentRow && (FFocused || FOptions.Contains(dgAlwaysShowEditor)) &&
                          (FOptions.Contains(dgRowSelect) || FPaintOptions->ActiveRecordColor() != clNone);
        if (!Skip && Info.DefaultDrawTopLine)
            Line(C, FLineColors->HighlightColor(), R.Left, R.Top, R.Right, R.Top);
    }
    C->Pen()->SetColor(OldPen);
}

// Draws the lines that belong to the grid as a whole after the cells are done: between columns, in
// the fixed area, around the titles, at the last column and around the empty area below. Later
// lines cover earlier ones where they meet, so the order counts.
void TwwCustomDBGrid::DrawGridLines() {
    TCanvas* C = GetPaintCanvas();
    const TGridDrawInfo& D = FPaintInfo;
    const TColor OldPen = C->Pen()->Color();
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    const TwwGridLineColors& L = *FLineColors;
    const bool Active = FDataLink->Active();
    const bool Titles = FOptions.Contains(dgTitles);
    bool White = IsWhite(Color()) || FPaintOptions->FillsDataCells();
    const bool Flat = FLineStyle == glsSingle || (FLineStyle == glsDynamic && White);
    TRect Title00 = CellRect(0, 0);
    // Without a visible first cell the boundary calculated by the grid base serves as the bottom
    // of the title.
    const int TitleBottom = IsRectEmpty(Title00) ? D.Vert.FixedBoundary - 1 : Title00.Bottom;
    const int LastCol = ColCount() - 1;
    const bool LastFull = D.Horz.LastFullVisibleCell >= LastCol;
    int RightEdge = ClientWidth();
    if (FPadColumnStyle != pcsPadHeader && LastFull) RightEdge = CellRect(LastCol, 0).Right;
    const int LastDataRow = std::min(D.Vert.LastFullVisibleCell, RowCount() - 1);
    TRect LastRowCell = CellRect(0, LastDataRow);
    const int DataBottom = IsRectEmpty(LastRowCell) ? D.Vert.GridBoundary : LastRowCell.Bottom;
    const int RowTop0 = Titles ? TitleBottom : 0;

    // The lines between the scrolling columns.
    if (!FHideAllLines && FOptions.Contains(dgColLines) && Active) {
        for (int Col = LeftCol(); Col < ColCount(); ++Col) {
            TRect R = CellRect(Col, 0);
            // An empty rectangle has two causes: the column is hidden and the next one may still
            // show, or the right edge is passed and the loop can end.
            if (IsRectEmpty(R)) {
                if (ColWidths(Col) < 0) continue;
                break;
            }
            int X = R.Left + ColWidths(Col);
            if (Flat) {
                Line(C, L.DataColor(), X, RowTop0, X, DataBottom + 1);
            } else {
                Line(C, L.ShadowColor(), X, RowTop0, X, DataBottom + 1);
                Line(C, L.HighlightColor(), X + 1, RowTop0, X + 1, DataBottom + 1);
            }
            if (X >= ClientWidth()) break;
        }
    }
    // The line under the current cell, so that it shows over a cell control.
    if (!FHideAllLines && Active && FOptions.Contains(dgRowLines) && !FOptions.Contains(dgRowSelect)) {
        TRect R = CellRect(Col(), Row());
        if (!IsRectEmpty(R)) {
            const TwwCacheColInfoItem* Item = CacheItem(Col());
            bool CellWhite = Item ? Item->WhiteBackground : true;
            TColor Color = FLineStyle == glsSingle || (FLineStyle == glsDynamic && CellWhite)
                               ? L.DataColor()
                               : L.ShadowColor();
            Line(C, Color, R.Left, R.Bottom, R.Right, R.Bottom);
        }
    }
    // The fixed area.
    const int Fixed = FixedCols();
    if (!FHideAllLines && Active && Fixed > 0) {
        if (!FOptions.Contains(dgRowLinesDisableFixed) || Titles) {
            // When a column has marks from grouped cells, the lines are drawn cell by cell so that
            // single ones can be left out. Without marks one long line per row is enough.
            bool Marks = false;
            for (const auto& Column : FColumns)
                if (Column->HasRowMarks()) Marks = true;
            const int VisibleRows = VisibleRowCount();
            const int FixedRight = CellRect(Fixed - 1, 0).Right;
            for (int Row = 0; Row <= VisibleRows && Row < RowCount(); ++Row) {
                // With the lines of the fixed rows switched off, only the one under the last
                // visible row is drawn.
                if (FOptions.Contains(dgRowLinesDisableFixed) && Row != VisibleRows) continue;
                TRect Cell = CellRect(0, Row);
                if (IsRectEmpty(Cell)) continue;
                const int Y = Cell.Bottom;
                const bool BeforeLast = Row < VisibleRows;
                const bool Dark =
                    Row >= FTitleOffset && !FOptions.Contains(dgHideBottomDataLine) && (Titles || BeforeLast);
                const bool Light = BeforeLast || FPadColumnStyle == pcsPadHeaderAndData;
                auto Span = [&](int X1, int X2) {
                    if (Dark) Line(C, L.FixedColor(), X1, Y, X2, Y);
                    if (Light) Line(C, L.HighlightColor(), X1, Y + 1, X2, Y + 1);
                };
                if (Marks) {
                    for (int Col = 0; Col < Fixed; ++Col) {
                        TRect R = CellRect(Col, Row);
                        if (IsRectEmpty(R)) continue;
                        int DataCol = Col - FIndicatorOffset, DataRow = Row - FTitleOffset;
                        if (DataCol >= 0 && DataRow >= 0 && DataRow < 256) {
                            TwwColumn* Column = ColumnAt(DataCol);
                            // Bit 1 says that this cell and the next form one block, so no line
                            // goes between them.
                            if (uint8_t* M = Column->RowMarks(false); M && (M[DataRow] & 1)) continue;
                        }
                        Span(Col == 0 ? 0 : R.Left, R.Right);
                    }
                } else {
                    Span(0, FOptions.Contains(dgRowLinesDisableFixed) ? RightEdge : FixedRight + 1);
                }
            }
        }
        if (!FOptions.Contains(dgColLinesDisableFixed)) {
            const int Bottom = LastVisibleRowBottom(D) - (FOptions.Contains(dgRowLines) ? 1 : 0);
            for (int Col = 0; Col < Fixed; ++Col) {
                TRect R = CellRect(Col, 0);
                if (IsRectEmpty(R)) continue;
                // Without column lines the edge is drawn on the last pixel of the column itself.
                int X = R.Left + ColWidths(Col) - (FOptions.Contains(dgColLines) ? 0 : 1);
                Line(C, L.FixedColor(), X, RowTop0, X, Bottom);
                Line(C, L.HighlightColor(), X + 1, RowTop0, X + 1, Bottom);
                if (Col == 0 && FOptions.Contains(dgIndicator))
                    Line(C, L.HighlightColor(), R.Left, 0, R.Left, Bottom);
            }
        }
    }
    // The title row.
    if (!FHideAllLines && Titles) {
        const int YB = TitleBottom - (HasRowLines() ? 0 : 1);
        const int Last = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
        auto Split = [&](int Col) {
            return Col >= FIndicatorOffset && Col < ColCount() &&
                   !ColumnAt(Col - FIndicatorOffset)->GroupName().empty();
        };
        // Two columns that belong to the same group share the header. No line may divide it
        // between them.
        auto SameGroup = [&](int A, int B) {
            return Split(A) && Split(B) &&
                   ColumnAt(A - FIndicatorOffset)->GroupName() == ColumnAt(B - FIndicatorOffset)->GroupName();
        };
        for (int Col = 0; Col <= Last; ++Col) {
            // Columns between the fixed ones and the first scrolled one are out of view.
            if (Col >= Fixed && Col < LeftCol()) continue;
            TRect R = CellRect(Col, 0);
            if (IsRectEmpty(R)) continue;
            const int X = R.Left;
            const int CellRight = R.Left + ColWidths(Col);
            const int XR = CellRight - (FOptions.Contains(dgColLines) ? 0 : 1);
            TRect Text;
            GetTitleTextRect(Col, 0, Text);
            // For a grouped column this is the half of the title row; for the others it is the top
            // of the cell.
            const int Middle = Text.Top;
            // Hidden columns are passed over to find the real neighbours. Otherwise a hidden
            // member between two visible ones would look like the end of the group.
            int Prev = Col - 1;
            while (Prev >= FIndicatorOffset && ColWidths(Prev) < 0) --Prev;
            int Next = Col + 1;
            while (Next < ColCount() && ColWidths(Next) < 0) ++Next;
            Line(C, L.HighlightColor(), X, R.Top, CellRight, R.Top);
            // Inside a group the vertical line starts at the middle, below the common header.
            Line(C, L.HighlightColor(), X, SameGroup(Col, Prev) ? Middle : 0, X, YB);
            if (Split(Col)) {
                int H = Middle;
                int Right = CellRight + (SameGroup(Col, Next) ? 1 : 0);
                Line(C, L.HighlightColor(), X, 0, Right, 0);
                Line(C, L.HighlightColor(), X, H, Right, H);
                Line(C, L.FixedColor(), X, H - 1, Right, H - 1);
            }
            const int Start = SameGroup(Col, Next) ? Middle : 0;
            Line(C, L.FixedColor(), XR, Start, XR, YB);
            // After the last column the title's lines go on to the edge of the window when the
            // strip there is filled.
            if (Col == ColCount() - 1) {
                if (FPadColumnStyle != pcsPlain || FPaintOptions->FillsDataCells())
                    Line(C, L.HighlightColor(), XR, 0, ClientWidth(), 0);
                if (FPadColumnStyle == pcsPadHeader) Line(C, L.FixedColor(), XR, YB, ClientWidth(), YB);
            }
            Line(C, L.FixedColor(), R.Left - 1, YB, CellRight, YB);
            if (FTitleButtons) {
                bool Raised = Col <= FPaintInfo.Horz.LastFullVisibleCell &&
                              (FPressedCol < 0 || (FColumnDragging && Col != FPressedCol));
                if (Raised && Col >= FIndicatorOffset) Line(C, L.ShadowColor(), XR - 1, Start, XR - 1, YB);
                if (Col >= FIndicatorOffset) Line(C, L.ShadowColor(), R.Left - 1, YB - 1, CellRight, YB - 1);
            }
        }
    }
    // Closed grids have titles only, so the pen is put back and the rest is left out.
    if (!Active) {
        C->Pen()->SetColor(OldPen);
        return;
    }
    // The edge of the last column.
    if (!FHideAllLines && LastFull) {
        TRect R = CellRect(LastCol, 0);
        if (!IsRectEmpty(R)) {
            const int X = R.Left + ColWidths(LastCol);
            const bool Both = FOptions.Contains(dgRowLines) && FOptions.Contains(dgColLines);
            // With both kinds of lines on, the right edge has already been drawn with the columns.
            if (!Both) {
                Line(C, L.FixedColor(), X, 0, X, TitleBottom);
                if (FPadColumnStyle != pcsPlain) {
                    TColor Color = FPadColumnStyle == pcsPadHeaderAndData ? L.FixedColor()
                                   : White                                ? L.DataColor()
                                                                          : L.ShadowColor();
                    Line(C, Color, X, TitleBottom + 1, X, DataBottom);
                    Line(C, L.HighlightColor(), X + 1, 0, X + 1, DataBottom);
                }
            }
        }
    }
    DrawTitleButtonDown();
    // Below the last record, the empty rows look like the fixed area.
    if (FPadColumnStyle == pcsPadHeaderAndData || FPaintOptions->FillsDataCells()) {
        int Y = LastVisibleRowBottom(D);
        TDataSet* DS = FDataLink->DataSet();
        const int Records = FDataLink->RecordCount();
        // With fewer records than rows, the empty area begins right under the last record and not
        // under the last row that would fit.
        if (DS && DS->Active() && Records >= 1 && Records < VisibleRowCount()) {
            TRect First = CellRect(0, Records + FTitleOffset);
            if (!IsRectEmpty(First)) Y = First.Top;
        }
        if (!FHideAllLines) {
            TRect LeftCell = CellRect(LeftCol(), 0);
            Line(C, L.FixedColor(), 0, Y - 1, LeftCell.Left, Y - 1);
            Line(C, White ? L.DataColor() : L.ShadowColor(), LeftCell.Left, Y - 1, RightEdge, Y - 1);
            Line(C, L.HighlightColor(), 0, Y, 0, ClientHeight() - 1);
            Line(C, L.HighlightColor(), 0, Y, RightEdge, Y);
            ++Y;
        }
        if (FPadColumnStyle == pcsPadHeaderAndData)
            PaintFixedCellBackground(TRect(1, Y, ClientWidth(), ClientHeight()), -1, FTitleColor);
    }
    C->Pen()->SetColor(OldPen);
}

// Fills the strip between the last column and the right edge of the window. While the last column
// is not fully visible, there is no such strip.
void TwwCustomDBGrid::PaintPadColumn() {
    const int LastCol = ColCount() - 1;
    if (FPaintInfo.Horz.LastFullVisibleCell < LastCol) return;
    TRect Title = CellRect(LastCol, 0);
    if (IsRectEmpty(Title)) return;
    TCanvas* C = GetPaintCanvas();
    const int TitleRight = Title.Left + ColWidths(LastCol);
    // The height is set below, since it depends on the style: the whole window or just the title
    // row.
    TRect Strip(TitleRight + (FOptions.Contains(dgColLines) ? 1 : 0), Title.Top, ClientWidth(), 0);
    const bool Fill = FPaintOptions->FillsDataCells();
    if (FPadColumnStyle == pcsPadHeaderAndData || Fill) {
        Strip.Bottom = ClientHeight();
    } else if (FPadColumnStyle == pcsPadHeader) {
        if (!FOptions.Contains(dgTitles)) return;
        Strip.Bottom = Title.Bottom + (HasRowLines() ? 1 : 0);
    } else {
        return;
    }
    if (Strip.Left >= Strip.Right) return;
    if (FPadColumnStyle == pcsPadHeaderAndData) {
        TRect R = Strip;
        if (FHideAllLines) --R.Left;
        PaintFixedCellBackground(R, -1, FTitleColor);
    } else if (FPadColumnStyle == pcsPadHeader) {
        // The strip beside the title ends with the title's line. Under it the data colour
        // continues.
        int TitleBottom = Title.Bottom + (FHideAllLines ? 0 : 1);
        PaintFixedCellBackground(TRect(Strip.Left, Strip.Top, Strip.Right, TitleBottom), -1, FTitleColor);
        PaintDataCellBackground(TRect(Strip.Left, TitleBottom, Strip.Right, Strip.Bottom), -1, Color());
    } else {
        PaintDataCellBackground(TRect(Strip.Left, Title.Top, Strip.Right, ClientHeight()), -1, Color());
    }
    if (FPadColumnStyle == pcsPadHeaderAndData) {
        if (!FHideAllLines)
            Line(C, FLineColors->HighlightColor(), Strip.Left, Strip.Top, Strip.Left, Strip.Bottom);
    } else if (FOptions.Contains(dgColLines) && !FHideAllLines) {
        Line(C, FLineColors->HighlightColor(), Strip.Left, Strip.Top, Strip.Left,
             FPaintInfo.Vert.GridBoundary + 1);
    }
}

// Gives the pressed title a sunken edge, dark at the left and top. It runs after the title lines
// and covers the raised ones.
void TwwCustomDBGrid::DrawTitleButtonDown() {
    if (FPressedCol < 0 || !FTitleButtons || !FOptions.Contains(dgTitles) || FDrawingDragImage) return;
    TRect R;
    // A pressed group is drawn over its visible columns, a single title over its own text area.
    if (FPressedGroup) {
        int First, Last;
        GetGroupHeaderRect(FPressedCol, 0, R, true, First, Last);
        --R.Bottom;
    } else {
        GetTitleTextRect(FPressedCol, 0, R);
    }
    if (IsRectEmpty(R)) return;
    if (!HasRowLines()) R.Bottom -= 2;
    TCanvas* C = GetPaintCanvas();
    Line(C, clBlack, R.Left, R.Top, R.Left, R.Bottom);
    Line(C, clBlack, R.Left, R.Top, R.Right, R.Top);
    Line(C, static_cast<TColor>(0x808080), R.Left + 1, R.Top + 1, R.Left + 1, R.Bottom - 1);
    if (!FPressedGroup)
        Line(C, static_cast<TColor>(0x808080), R.Left + 1, R.Bottom - 1, R.Right, R.Bottom - 1);
}

void TwwCustomDBGrid::GetFooterRect(TRect& R) {
    int Auto = TextHeightOf(Font(), "W") + 6;
    R.Left = 0;
    R.Right = ClientWidth();
    // With the footer switched off, the rectangle lies below the window, and invalidating it has
    // no visible effect.
    R.Top = FOptions.Contains(dgShowFooter) ? ClientRect().Bottom : ClientHeight() + 3;
    R.Bottom = FFooterHeight > 0 ? R.Top + FFooterHeight - 1 : R.Top + Auto;
    if (FOptions.Contains(dgFooter3DCells)) R.Bottom += 2;
}

// The room the footer takes in the height of the grid, used by ShrinkToRows. It is 2 pixels more
// than the rectangle drawn: a text of 13 gives a rectangle of 19 and 21 here.
int TwwCustomDBGrid::GetFooterHeight() {
    if (!FOptions.Contains(dgShowFooter)) return 0;
    int H = FFooterHeight > 0 ? FFooterHeight + 1 : TextHeightOf(Font(), "W") + 8;
    return FOptions.Contains(dgFooter3DCells) ? H + 2 : H;
}

void TwwCustomDBGrid::InvalidateFooter() {
    if (!HandleAllocated()) return;
    TRect R;
    GetFooterRect(R);
    ::InvalidateRect(Handle(), &R, false);
}

// Paints the ground and the frame over the full width first and the cells after that, so the cells
// lie on top. A closed grid shows an empty footer.
void TwwCustomDBGrid::PaintFooter(const TRect& Footer) {
    TCanvas* C = GetPaintCanvas();
    PaintFixedCellBackground(Footer, -1, FFooterColor);
    const TRect& F = Footer;
    const TColor Light = FLineColors->HighlightColor();
    Line(C, Light, F.Left, F.Top - 1, F.Left, F.Bottom);
    if (FPadColumnStyle == pcsPlain || (FPadColumnStyle == pcsPadHeader && BorderStyle() != bsNone)) {
        C->Pen()->SetColor(clBlack);
        C->MoveTo(F.Left, F.Top - 1);
        C->LineTo(F.Right, F.Top - 1);
        C->LineTo(F.Right, F.Bottom + 1);
        Line(C, Light, F.Left, F.Top, F.Right, F.Top);
        Line(C, Light, F.Left, F.Top, F.Left, F.Bottom);
        Line(C, clBlack, F.Left, F.Bottom - 1, F.Right, F.Bottom - 1);
    }
    Line(C, clBlack, F.Left, F.Bottom, F.Right, F.Bottom);
    if (!FDataLink->Active()) return;
    // The fixed data columns come first and then the scrolling ones, from the first visible to the
    // end. Cells out of view are sorted out in PaintFooterCell.
    for (int Col = FIndicatorOffset; Col < FixedCols(); ++Col) PaintFooterCell(Col);
    for (int Col = LeftCol(); Col < ColCount(); ++Col) PaintFooterCell(Col);
}

void TwwCustomDBGrid::PaintFooterCell(int GridCol) {
    TRect Cell;
    // The title row gives the horizontal position, so the footer cell stands exactly under its
    // column.
    GetCellRect(GridCol, 0, Cell);
    if (IsRectEmpty(Cell)) return;
    TCanvas* C = GetPaintCanvas();
    TwwColumn* Column = ColumnAt(GridCol - FIndicatorOffset);
    AnsiString Text = Column->FooterValue();
    bool Default = true;
    C->Brush()->SetColor(FFooterCellColor);
    C->Font()->Assign(Font());
    TRect Footer;
    GetFooterRect(Footer);
    TRect R(Cell.Left, Footer.Top + 2, Cell.Right, Footer.Bottom - 2);
    TField* Field = GetColField(GridCol - FIndicatorOffset);
    // The handler may replace the text, change brush and font, or draw the cell itself and switch
    // the default off.
    if (Assigned(OnDrawFooterCell)) OnDrawFooterCell(this, C, R, Field, Text, Default);
    // Without a text there is no box either, and the footer's ground stays visible.
    if (!Default || Text.empty()) return;
    PaintFixedCellBackground(R, -1, C->Brush()->Color());
    TRect B(Cell.Left - 1, Footer.Top + 1, Cell.Right, Footer.Bottom - 1);
    // The last cell may be one pixel wider when the strip beside it is filled and there is room
    // before the window's edge.
    if (GridCol == ColCount() - 1 && FPadColumnStyle != pcsPlain && B.Right + 1 < ClientWidth() - 1)
        ++B.Right;
    const TwwGridLineColors& L = *FLineColors;
    C->Pen()->SetColor(L.ShadowColor());
    C->MoveTo(B.Left + 1, B.Bottom - 2);
    C->LineTo(B.Left + 1, B.Top + 1);
    C->LineTo(B.Right - 1, B.Top + 1);
    if (FOptions.Contains(dgFooter3DCells)) {
        C->Pen()->SetColor(clBlack);
        C->MoveTo(B.Left + 2, B.Bottom - 2);
        C->LineTo(B.Left + 2, B.Top + 2);
        C->LineTo(B.Right - 1, B.Top + 2);
        C->Pen()->SetColor(L.HighlightColor());
        C->MoveTo(B.Left + 2, B.Bottom - 2);
        C->LineTo(B.Right - 1, B.Bottom - 2);
        C->LineTo(B.Right - 1, B.Top + 1);
        C->Pen()->SetColor(clBtnFace);
        C->MoveTo(B.Left + 3, B.Bottom - 3);
        C->LineTo(B.Right - 2, B.Bottom - 3);
        C->LineTo(B.Right - 2, B.Top + 1);
    } else {
        C->Pen()->SetColor(L.HighlightColor());
        C->MoveTo(B.Left + 2, B.Bottom - 2);
        C->LineTo(B.Right - 1, B.Bottom - 2);
        C->LineTo(B.Right - 1, B.Top + 1);
    }
    TAlignment A = Field ? Field->Alignment() : taLeftJustify;
    uint32_t Format = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK |
                      (A == taRightJustify ? DT_RIGHT
                       : A == taCenter     ? DT_CENTER
                                           : DT_LEFT);
    const int TH = C->TextHeight("A");
    // The text is centred vertically by the height of one line and keeps clear of the edges on
    // both sides.
    TRect T(B.Left + 5, B.Top + (B.Height() - TH) / 2, B.Left + ColWidths(GridCol) - 7, B.Bottom);
    int Old = C->SetBkMode(TRANSPARENT);
    C->DrawText(Text, T, Format);
    C->SetBkMode(Old);
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::MoveCellControlAway() {
    // The control is pushed out of view to the right but stays visible, so it keeps the focus
    // until the move has been decided.
    if (FActiveCellControl) FActiveCellControl->SetLeft(ClientWidth() + 10);
}

// One record up, with the same three cases as the scroll bar's line up: drop an untouched new
// record at the end, move within the buffer, or ask the data set.
void TwwCustomDBGrid::MoveToPriorRecord() {
    TDataSet* DS = FDataLink->DataSet();
    if (DS->State() == dsInsert && !DS->Modified() && !FDataLink->Modified() && DS->Eof()) {
        DS->Cancel();
    } else if (DS->Bof() && FDataLink->ActiveRecord() > 0) {
        FDataLink->SetActiveRecord(FDataLink->ActiveRecord() - 1);
        // Moving the link's active record directly brings no call from the data set, so the grid
        // follows and repaints by itself.
        SyncCurrentRow();
        Invalidate();
    } else {
        DS->Prior();
    }
}

// Moving past the last record appends one only where the grid may be
// edited: a read-only grid never gets a row this way (Insert and Ctrl+Delete
// ask the same).
void TwwCustomDBGrid::MoveToNextRecord() {
    TDataSet* DS = FDataLink->DataSet();
    // An untouched new record at the end stays as it is, so holding the Down key does not add one
    // empty record after another. In the middle of the set it is cancelled.
    if (DS->State() == dsInsert && !DS->Modified() && !FDataLink->Modified()) {
        if (!DS->Eof()) DS->Cancel();
        return;
    }
    if (DS->Eof()) {
        int Active = FDataLink->ActiveRecord();
        if (Active >= 0 && Active < FDataLink->RecordCount() - 1 && DS->State() != dsInsert) {
            FDataLink->SetActiveRecord(Active + 1);
            SyncCurrentRow();
            Invalidate();
        } else {
            DS->Next();
        }
    } else {
        DS->Next();
    }
    // The step above has shown that nothing follows. Only then is a record appended, provided the
    // data set, the grid and the key options allow it.
    if (DS->Eof() && DS->CanModify() && CanEditGrid() && FKeyOptions.Contains(dgAllowInsert)) {
        HideCellControl();
        DS->Append();
    }
}

// Moves to the next or previous column that accepts a stop and goes on into the neighbouring
// record at the ends. The variable C is set just outside the range after such a change, so that
// the next turn of the loop lands on the first or last column.
void TwwCustomDBGrid::TabMove(bool Forward) {
    const int Count = FDataLink->MappedCount();
    if (Count == 0) return;
    const int Lowest = FOptions.Contains(dgFixedEditable) ? 0 : std::max(0, FixedCols() - FIndicatorOffset);
    const int FirstScrolling = std::max(0, FixedCols() - FIndicatorOffset);
    const int Start = SelectedIndex();
    int C = Start;
    bool RecordChanged = false;
    // The limit ends the search when no column takes a stop. Two rounds are enough to look at each
    // column, including a change of record.
    for (int Guard = 0; Guard < 2 * Count + 4; ++Guard) {
        C += Forward ? 1 : -1;
        // From the last fixed column the cursor goes to the first column in view, not to one that
        // is scrolled out behind the fixed area.
        if (Forward && FOptions.Contains(dgFixedEditable) && C == FirstScrolling && FirstScrolling > 0)
            C = std::max(C, LeftCol() - FIndicatorOffset);
        if (C < Lowest) {
            HideCellControl();
            if (FOptions.Contains(dgTabExitsOnLastCol)) {
                // Hands the focus to the previous control of the form; the call further below,
                // with 0, goes to the next one.
                if (TCustomForm* Form = GetParentForm(this)) Form->Perform(WM_NEXTDLGCTL, 1, 0);
                return;
            }
            TDataSet* DS = FDataLink->DataSet();
            const bool AtTop = FDataLink->ActiveRecord() == 0;
            if (DS->Bof() && AtTop && DS->State() != dsInsert) return;
            TBookmark Before = DS->GetBookmark();
            TDataSetState StateBefore = DS->State();
            MoveToPriorRecord();
            // Nothing before the first record (the data set learns it stands
            // at its beginning only now, when a user came up to it): the move
            // ends there, as when it knew it before.
            if (AtTop && DS->Bof() && DS->State() == StateBefore && DS->GetBookmark() == Before &&
                StateBefore != dsInsert)
                return;
            RecordChanged = true;
            // One step back from here is the last column, now in the record above.
            C = Count;
            continue;
        }
        if (C >= Count) {
            HideCellControl();
            if (FOptions.Contains(dgTabExitsOnLastCol)) {
                if (TCustomForm* Form = GetParentForm(this)) Form->Perform(WM_NEXTDLGCTL, 0, 0);
                return;
            }
            TDataSet* DS = FDataLink->DataSet();
            const bool WasLast = DS->Eof() || FDataLink->ActiveRecord() == FDataLink->RecordCount() - 1;
            TBookmark Before = DS->GetBookmark();
            TDataSetState StateBefore = DS->State();
            MoveToNextRecord();
            // Nothing to go on to (a read-only grid at its last record): the move ends.
            if (WasLast && DS->State() == StateBefore && DS->GetBookmark() == Before &&
                StateBefore != dsInsert)
                return;
            RecordChanged = true;
            // One step on from here is the first column that may be reached, now in the next
            // record.
            C = Lowest - 1;
            continue;
        }
        // Back at the start in the same record: there is no other column to go to.
        if (C == Start && !RecordChanged) return;
        const int GridCol = C + FIndicatorOffset;
        if (!TabStops(GridCol) || ColWidths(GridCol) < 0) {
            if (C == Start) return;
            continue;
        }
        // SetSelectedIndex reads the mark and leaves the permanent editor closed while the record
        // is changing.
        FTabbingIntoNextRecord = RecordChanged;
        FMovingCell = true;
        struct TClear {
            bool& A;
            bool& B;
            ~TClear() { A = B = false; }
        } Clear{FTabbingIntoNextRecord, FMovingCell};
        if (GridCol < FixedCols()) {
            SelectFixedColumn(C);
            // Tab has come to a fixed column, so the scrolling area is put back to its beginning
            // and the columns follow in order.
            SetLeftCol(FixedCols());
        } else {
            SetSelectedIndex(C);
        }
        return;
    }
}

// Handles the keys of the grid itself. The data set moves first and the cursor follows through the
// link's reports, which is why the base grid's own key handling is not called.
void TwwCustomDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
    // The keys belong to the opened detail, which has the focus.
    if (IsCellControlFocused()) return;
    // The grandparent's version is called on purpose: it fires the key event without moving the
    // cursor. A handler that sets the key to 0 stops everything below.
    TWinControl::KeyDown(Key, Shift);
    if (Key == 0 || !FDataLink->Active() || !CanGridAcceptKey(Key, Shift)) return;
    TDataSet* DS = FDataLink->DataSet();
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
        // What is waiting to be painted is painted before the records move, so that scrolling the
        // window moves pixels that are up to date.
        Update();
        MoveCellControlAway();
        if (!TryFocus()) return;
    }
    const int Count = FDataLink->MappedCount();
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_PRIOR:
        // Goes to the first visible record: from active record 3 it moves by -3.
        case VK_UP: FDataLink->MoveBy(-FDataLink->ActiveRecord()); break;
        case VK_NEXT:
        // Goes to the last record of the buffer: with 12 rows and active record 3 it moves by 8.
        case VK_DOWN: FDataLink->MoveBy(FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1); break;
        case VK_END: DS->Last(); break;
        case VK_HOME: DS->First(); break;
        case VK_LEFT:
            // In a grid nested in another one, Ctrl+Left closes the detail in the outer grid.
            // Otherwise it closes an open detail of its own, or goes to the first column.
            if (auto* Outer = dynamic_cast<TwwCustomDBGrid*>(Parent());
                Outer && ::IsClassNamed(Outer, "TwwDBGrid"))
                Outer->CollapseExpandButtons(Outer);
            else if (GetActiveExpandButton()) CollapseExpandButtons(this);
            else SetSelectedIndex(0);
            break;
        case VK_RIGHT:
            if (TWinControl* Button = GetActiveExpandButton()) {
                if (!IsExpandButtonExpanded()) SetExpandButtonState(Button, true);
            } else {
                SetSelectedIndex(Count - 1);
            }
            break;
        case VK_DELETE:
            // Several things must agree before a record is deleted: the key options, the grid, the
            // data set, editing, and the user when a question is wanted.
            if (FKeyOptions.Contains(dgAllowDelete) && !FReadOnly && DS->CanModify() &&
                FOptions.Contains(dgEditing) &&
                (!FOptions.Contains(dgConfirmDelete) ||
                 MessageDlg("\xBF"
                            "Borrar el registro?",
                            mtConfirmation, {mbOK, mbCancel}, 0) != mrCancel)) {
                DS->Delete();
                HideEditor();
            }
            // The key counts as used even when nothing was deleted, so it goes no further.
            Key = 0;
            break;
        default: break;
        }
        return;
    }
    if (Key == VK_TAB || Key == VK_RETURN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END ||
        Key == VK_HOME || Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN ||
        Key == VK_INSERT || Key == VK_DELETE) {
        TWinControl* Active = Screen ? Screen->ActiveControl() : nullptr;
        // The key came from the cell control. The focus returns to the grid first, so that the
        // control posts its value before the record or the column changes.
        if (FActiveCellControl && Active &&
            (Active == FActiveCellControl || FActiveCellControl->ContainsControl(Active))) {
            SetFocus();
            if (!TryFocus()) return;
        }
    }
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) TabMove(!Shift.Contains(ssShift));
        break;
    case VK_RETURN:
        if (FKeyOptions.Contains(dgEnterToTab)) TabMove(!Shift.Contains(ssShift));
        break;
    case VK_ESCAPE:
        // Takes back the typed text or the record. A permanent editor stays open, and its mask is
        // checked again for the restored text.
        FDataLink->Reset();
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        else if (auto* E = dynamic_cast<TwwInplaceEdit*>(FInplaceEdit); E && Assigned(OnCheckValue))
            E->CheckPictureValue(E->Text());
        break;
    case VK_PRIOR: FDataLink->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: FDataLink->MoveBy(VisibleRowCount()); break;
    case VK_END:
        // With one column or whole rows selected there is nowhere to go sideways, so the key moves
        // to the last record instead.
        if (Count == 1 || FOptions.Contains(dgRowSelect)) DS->Last();
        else SetSelectedIndex(Count - 1);
        break;
    case VK_HOME:
        if (Count == 1 || FOptions.Contains(dgRowSelect)) DS->First();
        else SetSelectedIndex(0);
        break;
    case VK_LEFT:
        if (FOptions.Contains(dgRowSelect)) MoveToPriorRecord();
        else SetSelectedIndex(SelectedIndex() - 1);
        break;
    case VK_UP: MoveToPriorRecord(); break;
    case VK_RIGHT:
        if (FOptions.Contains(dgRowSelect)) {
            MoveToNextRecord();
        } else if (FOptions.Contains(dgFixedEditable) && Col() < FixedCols()) {
            // From the last fixed column the next one is the first column in view, as with Tab.
            // Within the fixed area the cursor moves one column on.
            if (Col() == FixedCols() - 1) SetSelectedIndex(LeftCol() - FIndicatorOffset);
            else SelectFixedColumn(SelectedIndex() + 1);
        } else {
            SetSelectedIndex(SelectedIndex() + 1);
        }
        break;
    case VK_DOWN: MoveToNextRecord(); break;
    case VK_INSERT:
        if (FOptions.Contains(dgEditing) && FKeyOptions.Contains(dgAllowInsert) && !FReadOnly) DS->Insert();
        break;
    case VK_F2:
        // F2 opens the editor where the grid edits a cell itself. Blobs and cells with a control
        // of their own are left out.
        if (TField* F = SelectedField(); F && !F->IsBlob() && !CellUsesControl(Col(), Row()))
            SetEditorMode(true);
        break;
    default: break;
    }
}

void TwwCustomDBGrid::KeyPress(char& Key) {
    // The key is replaced below, so what was really typed is kept for the tests at the end.
    const char Typed = Key;
    // An Enter that moves as Tab did its whole work on its key-down, the
    // pending text posted with the move: its character posts nothing more,
    // or a text the field refuses would be refused (and told) twice.
    if (FKeyOptions.Contains(dgEnterToTab) && Key == '\r') Key = '\t';
    // Enter writes the pending text into the field while the record stays in edit mode.
    if (!FOptions.Contains(dgAlwaysShowEditor) && Key == '\r') UpdateData();
    TCustomGrid::KeyPress(Key);
    if (Typed != '\r' || FOptions.Contains(dgAlwaysShowEditor)) return;
    if (!CanEditShow()) {
        // The editor is closed after Enter when the cell may no longer be edited.
        if (EditorMode()) SetEditorMode(false);
    } else if (FActiveCellControl && GetWantReturns(FActiveCellControl)) {
        // A control that wants Enter for itself, such as one with several lines, gets the
        // character back.
        Key = '\r';
    }
}

// ---------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------

void TwwCustomDBGrid::ClearTitleButtonPress() {
    FPressedCol = -1;
    FPressedRow = -1;
    FPressedGroup = false;
}

// Remembers which title was pressed, so that it can be drawn sunken and MouseUp can compare. Only
// the left button on a title with TitleButtons on counts.
void TwwCustomDBGrid::RecordTitlePress(TMouseButton Button, int X, int Y) {
    if (!FTitleButtons || Button != mbLeft || ComponentState().Contains(csDesigning) || !HandleAllocated())
        return;
    int C, R;
    CellAtPoint(X, Y, C, R);
    if (R != 0 || !FOptions.Contains(dgTitles) || C < FIndicatorOffset) return;
    FPressedCol = C;
    FPressedRow = 0;
    TRect Area;
    if (!ColumnAt(C - FIndicatorOffset)->GroupName().empty()) {
        int First, Last;
        GetGroupHeaderRect(C, 0, Area, true, First, Last);
        // In a grouped title the half that was hit decides: below the header it is the column's
        // own title, above it the group.
        if (Y >= Area.Bottom) {
            FPressedGroup = false;
            GetTitleTextRect(C, 0, Area);
        } else {
            FPressedGroup = true;
        }
    } else {
        FPressedGroup = false;
        GetTitleTextRect(C, 0, Area);
    }
    // One pixel more in each direction includes the lines around the title.
    Area.Right += 1;
    Area.Bottom += 1;
    ::InvalidateRect(Handle(), &Area, false);
}

// Sorts a press into double click, column or row sizing, title, or data cell. For a data cell the
// column is changed first, then the record, and the events are held back until both are done.
void TwwCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    CancelCellHint();
    // A new press starts without a column being sized. ApplyProportionalColWidths would otherwise
    // still give special treatment to the last one.
    FSizingCol = -1;
    FSizingStartWidth = 0;
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        // A double click at the edge of a title sizes the column. Elsewhere it is reported as an
        // ordinary double click.
        if (TryFocus() && !AutoSizeColumnAtMouse()) DblClick();
        return;
    }
    if (Sizing(X, Y)) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        if (FOptions.Contains(dgRowResize) || UsesProportionalColResize()) {
            TGridState State;
            int Index = -1, Pos = 0, Ofs = 0;
            CalcSizingState(X, Y, State, Index, Pos, Ofs, D);
            if (State == gsColSizing && Index >= 0 && Index < ColCount()) {
                // The width at the start of the drag lets the spread share out the difference
                // among the other columns.
                FSizingCol = Index;
                FSizingStartWidth = ColWidths(Index);
            }
        }
        int C, R;
        // The edge being dragged belongs to the column on its left, and 8 pixels back leads into
        // that column.
        CellAtPoint(X - 8, Y, C, R);
        SetPressedColumnForWidthEvent(C);
        // Sizing changes the layout and closes the editor, so its text is written first.
        UpdateData();
        TCustomGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    int C, R;
    CellAtPoint(X, Y, C, R);
    // Beside or below the cells there is nothing to select; the press is still reported.
    if (C < 0 || R < 0) {
        if (CanFocus()) TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    const bool Moves = (C != Col() || R != Row()) && C >= FIndicatorOffset;
    if (R < FTitleOffset) {
        if (!TryFocus()) return;
        RecordTitlePress(Button, X, Y);
        if (FOptions.Contains(dgColumnResize)) {
            // A press on a fixed title is left to the grid base. Titles of scrolling columns can
            // be dragged, which the loop below handles.
            if (C < FixedCols()) {
                TCustomGrid::MouseDown(Button, Shift, X, Y);
                return;
            }
            // This call does not return until the button is released or the capture is lost. The
            // release is handled inside it.
            if (Button == mbLeft) GridCaptureLoop(X, Y);
        }
        Update();
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (!FDataLink->Active()) return;
    // A second press on the current cell opens the editor. The first one only selected the cell.
    if (C == Col() && R == Row() && !CellUsesControl(C, R) && !IsMemoCell(C, R) && Button != mbRight)
        ShowEditorIfAllowed();
    const bool RowChanges = R != Row();
    // Compared at the end to see whether the cell really changed, since handlers and refused posts
    // can prevent it.
    const int OldCol = Col(), OldRow = Row(), OldLeft = LeftCol();
    if (RowChanges) FRowChangeMark = true;
    // Holds back the cell event while column and record change one after the other.
    FClickMark = true;
    if (Moves) MoveCellControlAway();
    struct TMarks {
        bool& A;
        bool& B;
        ~TMarks() { A = B = false; }
    } Marks{FRowChangeMark, FClickMark};
    // The focus must come to the grid before the move. Another control may refuse to give it up,
    // and the press then has no effect.
    if (!TryFocus()) return;
    if (!FOptions.Contains(dgRowSelect) && C >= FIndicatorOffset && ColWidths(C) >= 0) {
        if (C >= FixedCols()) {
            FMovingCell = true;
            FTabbingIntoNextRecord = RowChanges;
            try {
                SetSelectedIndex(C - FIndicatorOffset);
            } catch (...) {
                FMovingCell = FTabbingIntoNextRecord = false;
                throw;
            }
            FMovingCell = FTabbingIntoNextRecord = false;
        } else if (FOptions.Contains(dgFixedEditable)) {
            SelectFixedColumn(C - FIndicatorOffset);
        }
    }
    // The record moves by the difference in rows: from row 4 to row 7 by 3. It comes after the
    // column, so the pending text was already written into its own field.
    if (RowChanges) FDataLink->MoveBy(R - OldRow);
    FClickMark = false;
    FRowChangeMark = false;
    const bool CellChanged = Col() != OldCol || Row() != OldRow;
    // One event for the whole press, after the marks are down.
    if (CellChanged) DoCellChanged();
    if (Button == mbLeft) OpenURLLinkAt(C, R);
    InvalidateCell(Col(), Row());
    if (!FEditControlOptions.Contains(ecoDisableCustomControls) && GetActiveExpandButton()) {
        PlaceCellControl();
    } else if (HandleAllocated()) {
        Update();
    }
    // The rich text control now over the cell makes a press that follows
    // soon the second half of a double click, though the first went to the grid.
    if (Button == mbLeft && ::IsClassNamed(FActiveCellControl, "TwwDBRichEdit"))
        if (auto* Rich = dynamic_cast<TwwCustomRichEdit*>(FActiveCellControl))
            Rich->SetGridClickTime(GetMessageTime());
    // A click on another row's control goes on to the control the grid moved there.
    if (Moves && FActiveCellControl && !::IsClassNamed(FActiveCellControl, "TCustomEdit") &&
        LeftCol() == OldLeft && !Shift.Contains(ssCtrl) && FActiveCellControl->Parent() == this) {
        // The control and its child count from their own corners, so the position is converted
        // once for each level.
        TPoint P(X - FActiveCellControl->Left(), Y - FActiveCellControl->Top());
        TControl* Child = FActiveCellControl->ControlAtPos(P, false, true);
        if (auto* W = dynamic_cast<TWinControl*>(Child)) {
            TPoint Q(P.x - W->Left(), P.y - W->Top());
            W->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Q.x, Q.y));
            // Both the press and the release are sent, because a button acts on the release.
            W->Perform(WM_LBUTTONUP, 0, MakeLParam(Q.x, Q.y));
        } else if (::IsClassNamed(FActiveCellControl, "TwwExpandButton")) {
            // The glyph of another row opens that row's detail, the record
            // staying on the row the user clicked.
            if (RowChanges && ExpandButtonGlyphAt(FActiveCellControl, P.x))
                ExpandButtonAtRow(FActiveCellControl, Row());
        } else {
            FActiveCellControl->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.x, P.y));
        }
    }
    Update();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TwwCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Saved before the base class runs, since it ends the sizing and resets both values.
    const TGridState State = FGridState;
    const int SizedIndex = FSizingIndex;
    TCustomGrid::MouseUp(Button, Shift, X, Y);
    if (State == gsColSizing) FireColWidthChanged();
    if (State == gsRowSizing && ::IsClassNamed(this, "TwwDBGrid") && FOptions.Contains(dgRowResize) &&
        SizedIndex >= 0 && SizedIndex < RowCount()) {
        // The height of a row at 100 percent: text, 2 pixels of margin and the line.
        int H = TextHeightOf(Font(), "W") + 2 + (HasRowLines() ? 1 : 0);
        int Limit = ClientHeight() - 1 - (FOptions.Contains(dgTitles) ? RowHeights(0) : 0);
        // A row cannot become higher than the space under the title, or no full row would fit any
        // more.
        int B = std::min(RowHeights(SizedIndex), Limit);
        // The dragged height becomes a percentage for all rows: 24 pixels at a normal height of 16
        // are 150. It does not go below the percentage that was set by code.
        int P = std::max(B * 100 / H, FSavedRowHeightPercent);
        SetRowHeights(SizedIndex, P == FRowHeightPercent ? H * P / 100 : B);
        FRowHeightPercent = P;
        LayoutChanged();
    }
    if (FPressedCol >= 0) {
        int C, R;
        CellAtPoint(X, Y, C, R);
        const int Pressed = FPressedCol, PressedRow = FPressedRow;
        // Cleared before the click event, so a handler that opens a window does not leave a title
        // drawn as pressed.
        ClearTitleButtonPress();
        InvalidateTitles();
        // The release must be over the pressed title itself, not over a data
        // cell of its column.
        if (C == Pressed && R == PressedRow && Y >= 0 && !FColumnDragging && C >= FIndicatorOffset &&
            !GetColumnFieldName(C).empty()) {
            AnsiString Name = GetColumnFieldName(C);
            const AnsiString Group = ColumnAt(C - FIndicatorOffset)->GroupName();
            if (!Group.empty()) {
                TRect G;
                int First, Last;
                GetGroupHeaderRect(C, 0, G, true, First, Last);
                // A release over the upper half reports the group's name, one over the lower half
                // the field's.
                if (Y < G.Bottom && X >= G.Left && X < G.Right) Name = Group;
            }
            DoTitleButtonClick(Name);
        }
    }
    ClearTitleButtonPress();
    FColumnDragging = false;
    FSizingCol = -1;
}

void TwwCustomDBGrid::DoTitleButtonClick(const AnsiString& Name) {
    if (Assigned(OnTitleButtonClick)) OnTitleButtonClick(this, Name);
}

// Tells the grid base whether the pointer is on an edge that can be dragged. The cases it excludes
// come first, and the rest is left to the base class.
void TwwCustomDBGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                      int& SizingOfs, TGridDrawInfo& FixedInfo) {
    State = gsNormal;
    Index = -1;
    int C, R;
    // The point 5 pixels to the left lies in the column whose right edge is meant.
    CellAtPoint(X - 5, Y, C, R);
    if (FOptions.Contains(dgTitles) && R == 0 && C >= FIndicatorOffset) {
        const AnsiString Group = ColumnAt(C - FIndicatorOffset)->GroupName();
        TRect Cell = CellRect(C, 0);
        // In the header of a group, the edges between its members cannot be dragged. Hidden
        // columns are passed over to find the next visible member.
        if (!Group.empty() && Y < Cell.Top + (Cell.Bottom - Cell.Top) / 2) {
            int Next = C + 1;
            while (Next < ColCount() && ColWidths(Next) < 0) ++Next;
            if (Next < ColCount() && ColumnAt(Next - FIndicatorOffset)->GroupName() == Group) return;
        }
    }
    // Proportional columns fill the width: the last title's edge is the
    // grid's own, and a point outside every cell (left of the first column
    // or below the last row) sizes nothing.
    if (UsesProportionalColResize() && ((R == 0 && C == ColCount() - 1) || C < 0)) return;
    TCustomGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
}

// Keeps the order of the columns where it is stored: in the lines of Selected, or in the order of
// the data set's fields with UseTFields. The next layout would otherwise undo the move.
void TwwCustomDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
    const int From = FromIndex - FIndicatorOffset, To = ToIndex - FIndicatorOffset;
    if (!FUseTFields) {
        if (From >= 0 && From < FSelected->Count() && To >= 0 && To < FSelected->Count()) {
            // Removed first and then inserted, so the target index counts without the moved line.
            // That is the place it has after the move.
            AnsiString Line = FSelected->Strings(From);
            FSelected->Delete(From);
            FSelected->Insert(To, Line);
        }
        LayoutChanged();
    } else if (FDataLink->Active() && FDataLink->MappedCount() > 0) {
        TField* Moved = FDataLink->MappedField(From);
        TField* Target = FDataLink->MappedField(To);
        // Hidden fields lie between the visible ones, so the field takes the position of the
        // target field and not the column's number.
        if (Moved && Target) Moved->SetIndex(Target->Index());
    }
    InvalidateFooter();
    if (Assigned(OnColumnMoved)) OnColumnMoved(this, From, To);
}

// A column moved by the grid: its widths are laid out anew, not written back.
void TwwCustomDBGrid::MoveColumnQuietly(int FromIndex, int ToIndex) {
    // Moving columns changes widths at their places. With the counter up, ColWidthsChanged does
    // not take this for sizing by the user.
    ++FQuietWidth;
    struct TLower {
        int& Count;
        ~TLower() { --Count; }
    } Lower{FQuietWidth};
    MoveColumn(FromIndex, ToIndex);
}

void TwwCustomDBGrid::TopLeftChanged() {
    CancelCellHint();
    // An opened detail stands at a fixed place over the rows and would no longer match them after
    // scrolling.
    if (IsExpandButtonExpanded()) CollapseExpandButtons(this);
    TCustomGrid::TopLeftChanged();
    if (Assigned(OnLeftColChanged)) OnLeftColChanged(this, LeftCol());
    if (!HandleAllocated()) return;
    // Titles and footer follow the columns but lie outside the area of the data cells, so both are
    // repainted as a whole.
    TRect Titles(0, 0, Width(), RowCount() > 0 ? RowHeights(0) : 0);
    ::InvalidateRect(Handle(), &Titles, false);
    if (FOptions.Contains(dgShowFooter)) {
        TRect F;
        GetFooterRect(F);
        ++F.Bottom;
        ::InvalidateRect(Handle(), &F, false);
    }
    TGridDrawInfo D;
    CalcDrawInfo(D);
    // The line at the right end of the columns lies at another place after scrolling. A strip of 2
    // pixels covers it.
    TRect Strip(D.Horz.GridExtent - 1, 0, D.Horz.GridExtent + 1, ClientHeight());
    ::InvalidateRect(Handle(), &Strip, false);
}

void TwwCustomDBGrid::TimedScroll(TGridScrollDirection Direction) {
    if (!FDataLink->Active()) return;
    // Goes one record beyond the visible ones, so the window scrolls by one: from active record 3
    // by -4, and downwards with 12 records by 9.
    if (Direction.Contains(sdUp)) FDataLink->MoveBy(-FDataLink->ActiveRecord() - 1);
    if (Direction.Contains(sdDown)) FDataLink->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
    // The base class gets the sideways part alone. Its vertical scrolling would move rows that the
    // data set does not know about.
    if (Direction.Contains(sdLeft) || Direction.Contains(sdRight)) {
        TGridScrollDirection Horizontal;
        if (Direction.Contains(sdLeft)) Horizontal.Include(sdLeft);
        if (Direction.Contains(sdRight)) Horizontal.Include(sdRight);
        TCustomGrid::TimedScroll(Horizontal);
    }
}

void TwwCustomDBGrid::WMHScroll(TMessage& Message) {
    // With a picture behind the cells, moving the pixels would drag the picture along. The scroll
    // then happens with drawing switched off and everything is repainted.
    if (!FPaintOptions->FillsDataCells() || LoWord(Message.WParam) == SB_THUMBTRACK) {
        TCustomGrid::WMHScroll(Message);
        return;
    }
    HideCellControl();
    FActiveCellControl = nullptr;
    if (!TryFocus()) return;
    BeginRedrawLock();
    try {
        TCustomGrid::WMHScroll(Message);
    } catch (...) {
        EndRedrawLock(false);
        throw;
    }
    EndRedrawLock(false);
    // The editor of a column that has scrolled out would remain over the fixed area, so it is
    // moved out of view.
    if (FInplaceEdit && Col() < LeftCol()) FInplaceEdit->SetLeft(Width() + 10);
    Invalidate();
}

bool TwwCustomDBGrid::DoMouseWheelDown(TShiftState, TPoint) {
    // The wheel moves the current record, not just the view, one record for each notch.
    if (DataSource() && FDataLink->Active()) FDataLink->DataSet()->Next();
    return true;
}

bool TwwCustomDBGrid::DoMouseWheelUp(TShiftState, TPoint) {
    if (DataSource() && FDataLink->Active()) FDataLink->DataSet()->Prior();
    return true;
}

void TwwCustomDBGrid::CMShowingChanged(TMessage& Message) {
    TCustomGrid::CMShowingChanged(Message);
    // A grid that was made without a size and shows now is aligned again, so that it gets its
    // place.
    if (Showing() && (Width() == 0 || Height() == 0) && Align() != alNone &&
        ::IsClassNamed(this, "TwwDBGrid"))
        RequestAlign();
}

bool TwwCustomDBGrid::AutoSizeColumnAtMouse() {
    if (!FOptions.Contains(dgDblClickColSizing)) return false;
    TPoint P;
    GetCursorPos(P);
    P = ScreenToClient(P);
    int C, R;
    // As in CalcSizingState, the edge belongs to the column on its left.
    CellAtPoint(P.x - 5, P.y, C, R);
    if (R != 0 || !FOptions.Contains(dgTitles) || C < FIndicatorOffset) return false;
    TRect Cell = CellRect(C, 0);
    int Right = Cell.Left + ColWidths(C);
    // The pointer must be within 8 pixels of the column's right edge. Otherwise the double click
    // is an ordinary one.
    if (std::abs(Right - (P.x - 5)) > 8) return false;
    AutoSizeColumn(C);
    return true;
}

// The widest visible value plus the 4 pixels of margin: the characters are
// rounded up, so the widest value always fits (cut down, a column could be
// left a few pixels short of it).
void TwwCustomDBGrid::AutoSizeColumn(int GridCol) {
    // Without a field or an open data set there is nothing to measure.
    TField* F = GetColField(GridCol - FIndicatorOffset);
    if (!F || !FDataLink->Active()) return;
    TCanvas* C = FMeasure->Canvas();
    C->Font()->Assign(Font());
    int Widest = 0;
    // Only the records in the link's buffer are measured. A wider value further down is not seen
    // until the column is sized again there.
    for (int Row = 0; Row < FDataLink->RecordCount(); ++Row) {
        TActiveRecordScope Scope(this, Row);
        Widest = std::max(Widest, C->TextWidth(F->DisplayText()));
    }
    const int W = ZeroWidth();
    // Rounded up to whole characters: 45 pixels at 7 for each character are (45 + 6) / 7 = 7
    // characters.
    const int Chars = (Widest + W - 1) / W;
    TwwColumn* Column = ColumnAt(GridCol - FIndicatorOffset);
    const int Now = ColWidths(GridCol), New = ColumnPixels(Chars, W);
    // Making a column narrower is always accepted. It grows only while both the old and the new
    // width stay within half of the grid, so one long text cannot push the others out.
    if (New < Now || (Now <= Width() / 2 && New <= Width() / 2)) Column->SetDisplayWidth(Chars);
}

// ---------------------------------------------------------------------------
// Dragging a column by its title
// ---------------------------------------------------------------------------

namespace {

// What is being dragged: a column without a group, a whole group by its header, or one column
// within its group. DropTarget and DropColumn treat the three differently.
enum TDragKind { dkPlain, dkGroup, dkMember };
constexpr uintptr_t DragTimerId = 1;

}  // namespace

void TwwCustomDBGrid::GroupSpan(int GridCol, bool VisibleOnly, int& First, int& Last) {
    // Only the first and last column are wanted here, so the rectangle is thrown away.
    TRect Ignored;
    GetGroupHeaderRect(GridCol, 0, Ignored, VisibleOnly, First, Last);
}

// The column at which a dragged title would land. Points outside the columns count as the last or
// the first scrolling column, so there is a target at all times.
int TwwCustomDBGrid::DropTarget(int X, bool Snap, int Grabbed, int Kind) {
    TGridDrawInfo D;
    CalcDrawInfo(D);
    int C, R;
    // 5 pixels from the top is a point in the title row, whatever height the pointer has.
    CellAtPoint(X, 5, C, R);
    const int LastCol = ColCount() - 1;
    if (C < 0) {
        TRect Last = CellRect(LastCol, 0);
        C = !IsRectEmpty(Last) && X >= Last.Right ? LastCol : FixedCols();
    }
    C = std::clamp(C, FixedCols(), LastCol);
    // A member of a group stays between the first and last column of that group.
    if (Kind == dkMember) {
        int First, Last;
        GroupSpan(Grabbed, false, First, Last);
        return std::clamp(C, First, Last);
    }
    // For the arrows the target moves to the edge of a whole group, on the side towards which the
    // column is dragged.
    if (Snap && !ColumnAt(C - FIndicatorOffset)->GroupName().empty()) {
        int First, Last;
        GroupSpan(C, true, First, Last);
        C = C < Grabbed ? First : Last;
    }
    return C;
}

// Follows the mouse from the press on a title until the button is released, with its own message
// loop. A small movement counts as a click; beyond it a picture of the title follows the pointer,
// arrows show the place, and the release moves the column.
void TwwCustomDBGrid::GridCaptureLoop(int PressX, int PressY) {
    SetCapture(Handle());
    bool Waiting = true;
    FColumnDragging = false;
    int Kind = dkPlain, Grabbed = -1, LastTarget = -1, LastX = PressX, Direction = 0, GrabOffset = 0;
    int RightLimit = Width();
    TRect Hit, ImageArea;
    std::unique_ptr<TBitmap> Image;
    auto Finish = [&] {
        // The timer exists only once a drag has started. The capture may have been lost to another
        // window already.
        if (FColumnDragging) KillTimer(Handle(), DragTimerId);
        if (GetCapture() == Handle()) ReleaseCapture();
    };
    auto ShowIndicator = [&](int X, bool Force) {
        int Target = DropTarget(X, Kind != dkMember, Grabbed, Kind);
        // The arrows are redrawn only for a new target, unless scrolling has moved the columns
        // under them.
        if (Target == LastTarget && !Force) return;
        TRect Titles(FIndicatorOffset ? CellRect(0, 0).Right + 1 : 0, 0, ClientWidth(), RowHeights(0));
        ::InvalidateRect(Handle(), &Titles, false);
        // The picture of the dragged title lies over the titles. Its area is taken out of the
        // repaint, so it stays while the old arrows disappear.
        ValidateRect(Handle(), &ImageArea);
        Update();
        // Over its own columns a group would not move, so no arrows are shown.
        if (Kind == dkGroup) {
            int First, Last;
            GroupSpan(Grabbed, false, First, Last);
            if (Target >= First && Target <= Last) return;
        }
        TRect T = CellRect(Target, 0);
        if (IsRectEmpty(T)) return;
        TCustomImageList* Arrows = GridMoveArrowImages();
        if (Arrows) {
            int Y = 0;
            if (Kind == dkMember) {
                TRect Lower;
                GetTitleTextRect(Grabbed, 0, Lower);
                Y = Lower.Top;
            }
            const int AW = Arrows->Width();
            TCanvas* C = Canvas();
            // Towards the left the column lands before the target, towards the right after it, so
            // the arrows stand at the one or the other edge.
            if (Target < Grabbed) {
                if (Target > FIndicatorOffset) Arrows->Draw(C, T.Left - AW, Y, 0);
                Arrows->Draw(C, T.Left + 1, Y, 1);
            } else {
                int Right = std::min(T.Left + ColWidths(Target), ClientWidth());
                Arrows->Draw(C, Right - AW, Y, 0);
                Arrows->Draw(C, T.Left + ColWidths(Target), Y, 1);
            }
        }
        LastTarget = Target;
    };
    auto MoveImage = [&](int X) {
        if (!Image) return;
        TRect New(X - GrabOffset, Hit.Top + FDragVertOffset, 0, 0);
        New.Right = New.Left + Image->Width();
        New.Bottom = New.Top + Image->Height();
        ::InvalidateRect(Handle(), &ImageArea, false);
        // The old place is repainted except where the new picture will lie, and the picture is
        // drawn straight away. It therefore does not flicker as it moves.
        ValidateRect(Handle(), &New);
        Update();
        Canvas()->Draw(New.Left, New.Top, Image.get());
        ImageArea = New;
    };
    auto StartDrag = [&] {
        // Once a drag begins, the press no longer counts as a click on the title.
        ClearTitleButtonPress();
        FColumnDragging = true;
        int C, R;
        CellAtPoint(PressX, PressY, C, R);
        Grabbed = C;
        GetTitleHitRect(Grabbed, PressX, Hit, PressY);
        TRect Cell = CellRect(Grabbed, 0);
        // GetTitleHitRect gives a lower top edge only for a press on the lower half of a grouped
        // title, which means a single member.
        if (Hit.Top > Cell.Top) Kind = dkMember;
        else if (!ColumnAt(Grabbed - FIndicatorOffset)->GroupName().empty()) Kind = dkGroup;
        else Kind = dkPlain;
        const int Thumb = FShowVertScrollBar ? GetSystemMetrics(SM_CXHTHUMB) + 9 : 10;
        int W = std::max(Hit.Width(), ColWidths(Grabbed));
        W = std::min(W, Width() - Thumb - (FOptions.Contains(dgIndicator) ? ColWidths(0) + 2 : 0));
        Image = std::make_unique<TBitmap>();
        Image->SetSize(std::max(1, W), std::max(1, Hit.Height()));
        // While this is on, GetPaintCanvas sends the drawing to the picture. It must be off again
        // before the next real paint, also after an exception.
        FDrawingDragImage = true;
        FDragCanvas = Image->Canvas();
        try {
            DrawDragImage(Kind, Grabbed, Hit);
        } catch (...) {
            FDrawingDragImage = false;
            FDragCanvas = nullptr;
            throw;
        }
        FDrawingDragImage = false;
        FDragCanvas = nullptr;
        // The distance between the pointer and the left edge of the title, so the picture is held
        // at the point where it was grabbed.
        GrabOffset = PressX - Hit.Left;
        // Ten times a second the timer checks whether the pointer waits at an edge, so that the
        // grid scrolls without the mouse being moved.
        SetTimer(Handle(), DragTimerId, 100);
        int Sum = 1;
        for (int Col = 0; Col < ColCount(); ++Col)
            if (ColWidths(Col) >= 0) Sum += ColWidths(Col) + (FOptions.Contains(dgColLines) ? 1 : 0);
        if (FShowVertScrollBar) Sum += GetSystemMetrics(SM_CXHTHUMB) + 1;
        RightLimit =
            Sum > Width() && ScrollBars() != ssNone ? Width() - GetSystemMetrics(SM_CXHTHUMB) : Width();
    };
    try {
        // The loop also ends when another window takes the capture away, and then nothing is
        // moved.
        while (GetCapture() == Handle()) {
            TMsg M;
            // The program is ending. The message is posted again so that the main loop sees it
            // too.
            if (!GetMessage(M, nullptr, 0, 0)) {
                PostQuitMessage(static_cast<int>(M.wParam));
                break;
            }
            // The pointer where it is now, after the wait for the message.
            TPoint P;
            GetCursorPos(P);
            P = ScreenToClient(P);
            P.x = std::clamp(P.x, 0, ClientWidth());
            P.y = std::clamp(P.y, 0, ClientHeight());
            if (M.message == WM_MOUSEMOVE) {
                if (Waiting) {
                    // Up to 2 pixels in either direction still count as a click.
                    if (std::abs(P.x - PressX) <= 2 && std::abs(P.y - PressY) <= 2) continue;
                    Waiting = false;
                    StartDrag();
                }
                MoveImage(P.x);
                if (P.x > LastX) Direction = 1;
                else if (P.x < LastX) Direction = -1;
                LastX = P.x;
                ShowIndicator(P.x, false);
            } else if (M.message == WM_TIMER && M.hwnd == Handle() && M.wParam == DragTimerId) {
                if (!FColumnDragging) continue;
                TGridDrawInfo D;
                CalcDrawInfo(D);
                const int LastCol = ColCount() - 1;
                bool Scrolled = false;
                // Scrolls when the pointer is within 10 pixels of the edge and was last moved
                // towards it. The lock keeps the half-scrolled state from showing.
                if (P.x > RightLimit - 10 && Direction > 0 && D.Horz.LastFullVisibleCell < LastCol) {
                    BeginRedrawLock();
                    SetLeftCol(LeftCol() + 1);
                    EndRedrawLock(true);
                    Scrolled = true;
                } else if (P.x < CellRect(LeftCol(), 0).Left + 10 && Direction < 0 &&
                           LeftCol() > FixedCols()) {
                    int First, Last;
                    GroupSpan(Grabbed, false, First, Last);
                    // A member of a group can be dropped only inside it, so scrolling left ends
                    // where the group does.
                    if (Kind != dkMember || Last >= LeftCol()) {
                        BeginRedrawLock();
                        SetLeftCol(LeftCol() - 1);
                        EndRedrawLock(true);
                        Scrolled = true;
                    }
                }
                if (Scrolled) Update();
                MoveImage(P.x);
                ShowIndicator(P.x, true);
            } else if (M.message == WM_LBUTTONUP) {
                if (FColumnDragging) {
                    KillTimer(Handle(), DragTimerId);
                    ::InvalidateRect(Handle(), &ImageArea, false);
                    Image.reset();
                    // Asked without snapping, because DropColumn itself works out how the target
                    // fits with a group there.
                    const int Target = DropTarget(P.x, false, Grabbed, Kind == dkMember ? dkMember : dkPlain);
                    ClearTitleButtonPress();
                    if (Target != Grabbed) DropColumn(Kind, Grabbed, Target, P.x);
                    InvalidateTitles();
                }
                if (GetCapture() == Handle()) ReleaseCapture();
                // The release goes on to the window after the capture is gone. MouseUp then
                // handles a click on the title and clears the marks.
                DispatchMessage(M);
                break;
            } else {
                // Other messages are handled as usual, so painting and timers go on during the
                // drag.
                TranslateMessage(M);
                DispatchMessage(M);
            }
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}

// A drop never splits a group: a group moves as one block, a member stays
// inside its group, and a plain column lands before or after a whole group.
void TwwCustomDBGrid::DropColumn(int Kind, int Grabbed, int Target, int X) {
    if (Kind == dkGroup) {
        if (!ColumnAt(Target - FIndicatorOffset)->GroupName().empty()) {
            int TFirst, TLast;
            GroupSpan(Target, true, TFirst, TLast);
            // A group is not dropped into the middle of another one: the target becomes the near
            // or the far edge of that group.
            Target = Target < Grabbed ? TFirst : TLast;
        }
        int First, Last;
        GroupSpan(Grabbed, false, First, Last);
        int Moved = 0;
        // To the right the last member goes first, so those still to move keep their places.
        // Columns 2 to 4 dropped at 7 move as 4 to 7, 3 to 6 and 2 to 5.
        if (Target > Last) {
            for (int C = Last; C >= First; --C) MoveColumnQuietly(C, Target - Moved++);
        } else if (Target < First) {
            // To the left the first member goes first: columns 5 to 7 dropped at 2 move as 5 to 2,
            // 6 to 3 and 7 to 4.
            for (int C = First; C <= Last; ++C) MoveColumnQuietly(C, Target + Moved++);
        }
        return;
    }
    if (Kind == dkMember) {
        int C, R;
        CellAtPoint(X, 5, C, R);
        // The pointer must really be over the same group when the button is released. Elsewhere
        // the member stays where it was.
        if (C >= FIndicatorOffset &&
            ColumnAt(C - FIndicatorOffset)->GroupName() == ColumnAt(Grabbed - FIndicatorOffset)->GroupName())
            MoveColumnQuietly(Grabbed, Target);
        return;
    }
    if (!ColumnAt(Target - FIndicatorOffset)->GroupName().empty()) {
        int First, Last;
        GroupSpan(Target, false, First, Last);
        // A single column goes before or after the whole group, depending on the side it comes
        // from.
        Target = Target < Grabbed ? First : Last;
        MoveColumnQuietly(Grabbed, Target);
        // The far edge of the group may be out of view, so the moved column is brought into sight.
        MakeColumnVisible(Target);
        return;
    }
    MoveColumnQuietly(Grabbed, Target);
}

void TwwCustomDBGrid::DrawDragImage(int Kind, int Grabbed, const TRect& Hit) {
    TCanvas* C = FDragCanvas;
    // Light lines at the left and top and black ones at the right and bottom make the picture look
    // like a raised button.
    auto Raised = [&](const TRect& R) {
        Line(C, clBtnHighlight, R.Left, R.Bottom - 1, R.Left, R.Top);
        Line(C, clBtnHighlight, R.Left, R.Top, R.Right - 1, R.Top);
        Line(C, clBlack, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1);
        Line(C, clBlack, R.Right - 1, R.Bottom - 1, R.Left - 1, R.Bottom - 1);
    };
    // DrawCell reads the geometry from this member, and it may be out of date between two paints.
    CalcDrawInfo(FPaintInfo);
    if (Kind == dkGroup) {
        int First, Last;
        GroupSpan(Grabbed, false, First, Last);
        const int Half = Hit.Height() / 2;
        // The upper half holds the name of the group, and the titles of its visible members stand
        // side by side in the lower half.
        TRect Header(0, 0, C->ClipRect().Right, Half);
        DrawCell(Grabbed, 0, Header, {gdFixed});
        Raised(Header);
        int X = 0;
        for (int Col = First; Col <= Last; ++Col) {
            if (ColWidths(Col) < 0) continue;
            TRect Own(X, Half, X + ColWidths(Col), Hit.Height());
            DrawCell(Col, 0, Own, {gdFixed});
            Raised(Own);
            X += ColWidths(Col) + 1;
        }
        return;
    }
    TRect All(0, 0, std::max(Hit.Width(), ColWidths(Grabbed)), Hit.Height());
    // The rectangle of a single title begins at 0 and could be taken for a group header. The mark
    // tells DrawTitleCell to draw the column's own title.
    FDragTitleOnly = true;
    try {
        DrawCell(Grabbed, 0, All, {gdFixed});
    } catch (...) {
        FDragTitleOnly = false;
        throw;
    }
    FDragTitleOnly = false;
    Raised(All);
}

// ---------------------------------------------------------------------------
// TwwInplaceEdit
// ---------------------------------------------------------------------------

TwwInplaceEdit::TwwInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {
    if (auto* Grid = dynamic_cast<TwwCustomDBGrid*>(AOwner)) {
        FWordWrap = Grid->Options().Contains(dgWordWrap);
        SetImeMode(3);
    }
}

TwwCustomDBGrid* TwwInplaceEdit::WwGrid() const { return dynamic_cast<TwwCustomDBGrid*>(Grid()); }

void TwwInplaceEdit::CreateParams(TCreateParams& Params) {
    TInplaceEdit::CreateParams(Params);
    Params.Style &= ~static_cast<DWORD>(ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE);
    // Also needed without word wrap: the formatting rectangle set in BoundsChanged has an effect
    // in multi-line edits only.
    if (BorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
    if (FWordWrap) {
        Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
        // A wrapped text scrolls up and down to follow the caret. Scrolling sideways is taken
        // away, since it would keep the lines from wrapping.
        Params.Style |= ES_AUTOVSCROLL;
    }
}

void TwwInplaceEdit::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    // These styles are read when the window is made, so a change needs a new window.
    if (HandleAllocated()) RecreateWnd();
}

// The top of the text in the editor's formatting rectangle (BoundsChanged).
int TwwInplaceEdit::TextTop() const {
    TwwCustomDBGrid* G = WwGrid();
    // Without the lines of the fixed rows the cell's text stands one pixel higher, and the editor
    // follows, so the text does not jump when it opens.
    return G && G->Options().Contains(dgRowLinesDisableFixed) ? 1 : 2;
}

// The editor wraps where its cell shows more than one line of text, with
// dgWordWrap and not in a URL-Link column. In a cell one line high a wrapped
// text would show only its last line, and Home and End would keep to that
// line: the caret could never bring the start back into view. There the
// editor stays on one line and scrolls sideways to keep the caret in view.
void TwwInplaceEdit::UpdateWordWrap() {
    TwwCustomDBGrid* G = WwGrid();
    if (!G) return;
    const TwwCacheColInfoItem* Item = G->CacheItem(G->Col());
    // Two lines must fit under the top margin. A cell 28 high with a margin of 2 has 26 left,
    // which is just enough for two lines of 13.
    const bool Room =
        G->CellRect(G->Col(), G->Row()).Height() - TextTop() >= 2 * G->TextHeightOf(Font(), "W");
    SetWordWrap(G->Options().Contains(dgWordWrap) && Room && !(Item && Item->Kind == "URL-Link"));
}

void TwwInplaceEdit::UpdateContents() {
    TInplaceEdit::UpdateContents();
    // The current cell may be another one now, with another height or another kind of column.
    UpdateWordWrap();
}

// Whatever the user types is the grid's last edit text at once: the data
// set's post writes it even while the editor still shows.
void TwwInplaceEdit::Change() {
    TInplaceEdit::Change();
    // Only while the editor shows: loading a text into a hidden editor is not typing.
    if (TwwCustomDBGrid* G = WwGrid(); G && Visible()) G->FLastEditText = Text();
}

void TwwInplaceEdit::BoundsChanged() {
    TwwCustomDBGrid* G = WwGrid();
    // The cell lies in the fixed data columns, where a line runs at its left edge. The editor is
    // moved in by one pixel and made narrower so that the line stays visible.
    if (G && G->Col() < G->LeftCol() && !G->Options().Contains(dgColLinesDisableFixed)) {
        int Less = G->Options().Contains(dgColLines) ? 1 : 2;
        SetWindowPos(Handle(), nullptr, Left() + 1, Top(), Width() - Less, Height(),
                     SWP_NOZORDER | SWP_NOREDRAW | SWP_SHOWWINDOW);
        UpdateBounds();
    }
    // The text area leaves 1 pixel at the left and starts at the height at which the cell paints
    // its text.
    TRect R(1, TextTop(), Width() - 2, Height());
    Perform(EM_SETRECTNP, 0, PointerToLParam(&R));
    Perform(EM_SCROLLCARET, 0, 0);
}

// Picks up the picture mask of the selected field each time the editor gets the focus, since one
// editor serves many columns. The value already there is checked at once, so the handler knows its
// state.
void TwwInplaceEdit::WMSetFocus(TMessage& Message) {
    TInplaceEdit::WMSetFocus(Message);
    TwwCustomDBGrid* G = WwGrid();
    if (!G || !G->DataSource() || !G->DataSource()->DataSet()) return;
    TField* F = G->SelectedField();
    if (!F) return;
    bool AutoFill = true, GridEntry = true;
    AnsiString Mask;
    GetFieldPictureMask(PictureMasksOwner(G, G->DataSource()->DataSet()), F->FieldName(), true, Mask,
                        AutoFill, GridEntry);
    FPictureMask = Mask;
    FAutoFill = AutoFill;
    FGridEntry = GridEntry;
    CheckPictureValue(F->EditText());
}

void TwwInplaceEdit::WMPaste(TMessage& Message) {
    TInplaceEdit::WMPaste(Message);
    // The text is already in the editor. This puts the record into edit mode and marks the text as
    // pending.
    if (TwwCustomDBGrid* G = WwGrid()) G->CanEditModify();
}

void TwwInplaceEdit::CMFontChanged(TMessage& Message) {
    TInplaceEdit::CMFontChanged(Message);
    int M = BorderStyle() == bsNone ? 2 : 0;
    TRect R(M, M, ClientWidth() - 1, ClientHeight());
    Perform(EM_SETRECTNP, 0, PointerToLParam(&R));
}

void TwwInplaceEdit::FirePictureCheck(bool Passes) {
    TwwCustomDBGrid* G = WwGrid();
    if (G && Assigned(G->OnCheckValue)) G->OnCheckValue(this, Passes);
}

// An empty text passes, because an empty field is no unfinished value. Otherwise the text must
// fill the mask completely. The handler hears the result in both cases.
bool TwwInplaceEdit::CheckPictureValue(const AnsiString& Text) {
    bool Passes = true;
    if (!Text.empty() && UsesPictureMask()) {
        TwwPictureValidator V(FPictureMask, FAutoFill);
        // The validator may change the text it is given, for example by filling in fixed
        // characters. The check works on a copy so that nothing changes here.
        AnsiString Copy = Text;
        Passes = V.CheckPicture(Copy, false) == prComplete;
    }
    FirePictureCheck(Passes);
    return Passes;
}

// Enter, when it moves as Tab does, and Ctrl+Delete belong to the grid. The focus goes there
// first, and the key is set to 0 so that the edit does not handle it too.
void TwwInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
    TwwCustomDBGrid* G = WwGrid();
    if (G) {
        if (Key == VK_RETURN && G->KeyOptions().Contains(dgEnterToTab)) {
            G->SetFocus();
            G->KeyDown(Key, Shift);
            Key = 0;
            Invalidate();
            return;
        }
        if (Key == VK_DELETE && Shift.Contains(ssCtrl)) {
            G->SetFocus();
            G->KeyDown(Key, Shift);
            Key = 0;
            return;
        }
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

void TwwInplaceEdit::KeyUp(WORD& Key, TShiftState Shift) {
    TwwCustomDBGrid* G = WwGrid();
    if (G && G->KeyOptions().Contains(dgEnterToTab) && Key == VK_RETURN) Key = VK_TAB;
    const WORD Released = Key;
    TInplaceEdit::KeyUp(Key, Shift);
    // Delete changes the text without a character reaching KeyPress, so the mask is checked here
    // after the key is released.
    if (G && Released == VK_DELETE && Assigned(G->OnCheckValue)) CheckPictureValue(Text());
}

// Applies the picture mask to a typed character: the text as it would become is checked, completed
// where the mask allows, and put into the editor in place of the character.
void TwwInplaceEdit::KeyPress(char& Key) {
    TwwCustomDBGrid* G = WwGrid();
    if (G && G->KeyOptions().Contains(dgEnterToTab) && Key == '\r') Key = '\t';
    // Taken before the base class runs, because the position of the caret is worked out from them
    // afterwards.
    const int SelBefore = SelStart(), SelLen = SelLength(), LenBefore = GetTextLen();
    const AnsiString Before = Text();
    const char Typed = Key;
    TInplaceEdit::KeyPress(Key);
    if (!G || Key == 0) return;
    // A line feed, as Ctrl+Enter gives it, has no place in a number.
    if (Key == '\n' && IsFieldKindOfFloat(G->SelectedField())) {
        Key = 0;
        return;
    }
    if (!UsesPictureMask()) return;
    (void)Typed;
    if (Key == '\b') {
        if (Assigned(G->OnCheckValue)) CheckPictureValue(TextAfterKey('\b'));
        return;
    }
    // Control characters such as Ctrl+C are commands and not text, so the mask does not apply to
    // them.
    if (static_cast<unsigned char>(Key) <= 31) return;
    AnsiString New = TextAfterKey(Key);
    // The text would become too long. The character is left to the edit, which knows its own
    // limit.
    if (MaxLength() > 0 && static_cast<int>(New.size()) > MaxLength() && New.size() > Before.size()) return;
    TwwPictureValidator V(FPictureMask, FAutoFill);
    AnsiString Checked = New;
    TwwPicResult Result = V.CheckPicture(Checked, true);
    // The character does not fit here, but it may fit after a separator. The text is tried with a
    // blank in its place, which lets the mask fill in what belongs there, and the character is
    // then added behind it.
    if (FAutoFill && ::IsClassNamed(G, "TwwDBGrid") && Result == prError) {
        AnsiString Blank = TextAfterKey(' ');
        AnsiString BlankChecked = Blank;
        if (V.CheckPicture(BlankChecked, true) != prError) {
            AnsiString Again = BlankChecked + Key;
            AnsiString AgainChecked = Again;
            TwwPicResult Second = V.CheckPicture(AgainChecked, true);
            if (Second != prError) {
                Checked = AgainChecked;
                Result = Second;
            }
        }
    }
    bool Passes = true, Beeped = false;
    switch (Result) {
    case prComplete:
    case prIncomplete: {
        // The checked text goes in as a whole, and the key is cleared below. If the edit also
        // inserted the character, it would appear twice.
        SetText(Checked);
        G->FLastEditText = Checked;
        const int NewLen = static_cast<int>(Checked.size());
        int Caret;
        // When the whole text was replaced, the caret goes to the end. Otherwise it moves by as
        // much as the text has grown: from position 2 in a text of 4 that became 6, to 4.
        if (SelLen == LenBefore) Caret = NewLen;
        else if (Result == prComplete)
            Caret = NewLen > LenBefore ? SelBefore + (NewLen - LenBefore) : SelBefore + 1;
        else Caret = SelBefore + (NewLen - LenBefore);
        SetSelStart(std::clamp(Caret, 0, NewLen));
        SetSelLength(0);
        Key = 0;
        Passes = Result == prComplete;
        break;
    }
    case prError:
        Passes = false;
        // A wrong character at the end of the text is refused with a sound. In the middle it is
        // let through, because the user may be about to correct the rest, and the handler is told
        // that the text does not pass.
        if (SelBefore + SelLen >= LenBefore) {
            Key = 0;
            MessageBeep(0);
            Beeped = true;
        }
        break;
    default: break;
    }
    if (!Beeped) FirePictureCheck(Passes);
}

void TwwCustomDBGrid::SetRowOffset(int Value) {
    // The stripes are counted by row. When the offset changes from even to odd, or back, the phase
    // turns over so that each record keeps its colour.
    if ((Value % 2 != 0) != (FRowOffset % 2 != 0)) FAlternatePhase ^= 1;
    FRowOffset = Value;
}
