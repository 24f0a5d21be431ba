/*
 * Runs the cell editing of a data-bound grid, together with the modal memo window it opens for
 * memo cells. A column's control type, looked up by field name, decides whether a cell gets the
 * in-place editor, a control of its own, a date-time picker, a check box or the memo window.
 * Painting drives the placing: DrawCell picks and positions the control of the current cell, and
 * ShowCellControl, run after the paint message, shows and focuses it. HideCellControl takes it
 * away before columns move or the cursor leaves, and stops that step if the control keeps the
 * focus. Refreshing rebinds the controls and reapplies the column list.
 */
#include "dataaware/Wwdbgrid.h"

#include <algorithm>

#include "dataaware/Wwintl.h"
#include "dataaware/Wwmemo.h"
#include "dataaware/wwdbdatetimepicker.h"
#include "dataaware/wwdbedit.h"
#include "dataaware/wwexport.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwmultiselect.h"
#include "dataaware/wwpaintoptions.h"
#include "dataaware/wwradiogroup.h"
#include "dataaware/wwriched.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/win/MessageQueue.h"

ZELMOR_IMPLEMENT_ENUM(TwwMemoAttribute, "mSizeable", "mWordWrap", "mGridShow", "mViewOnly", "mDisableDialog")
ZELMOR_IMPLEMENT_CLASS(TwwIniAttributes, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TwwMemoDialog, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TwwDBGrid, TwwCustomDBGrid)

// ---------------------------------------------------------------------------
// TwwIniAttributes
// ---------------------------------------------------------------------------

void TwwIniAttributes::DescribeProperties(TPropertyTable& T) {
    using C = TwwIniAttributes;
    T.Property("Enabled", &C::Enabled, &C::SetEnabled).Default(false);
    T.Property("SaveToRegistry", &C::SaveToRegistry, &C::SetSaveToRegistry).Default(false);
    T.Property("FileName", &C::FileName, &C::SetFileName);
    T.Property("SectionName", &C::SectionName, &C::SetSectionName);
    T.Property("Delimiter", &C::Delimiter, &C::SetDelimiter);
    T.Property("CheckNewFields", &C::CheckNewFields, &C::SetCheckNewFields).Default(false);
}

// Copies the six published settings. The form name that Loaded sets is not among them, so the
// target keeps its own. A source of another class is left to the base class.
void TwwIniAttributes::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TwwIniAttributes*>(Source)) {
        FEnabled = S->FEnabled;
        FSaveToRegistry = S->FSaveToRegistry;
        FFileName = S->FFileName;
        FSectionName = S->FSectionName;
        FDelimiter = S->FDelimiter;
        FCheckNewFields = S->FCheckNewFields;
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwMemoDialog
// ---------------------------------------------------------------------------

TwwMemoDialog::TwwMemoDialog(TComponent* AOwner)
    : TComponent(AOwner), FDataLink(std::make_unique<TFieldDataLink>()),
      FLines(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()) {}

TwwMemoDialog::~TwwMemoDialog() = default;

void TwwMemoDialog::DescribeProperties(TPropertyTable& T) {
    using C = TwwMemoDialog;
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("DataField", &C::DataField, &C::SetDataField);
    T.Property("Lines", &C::Lines, &C::SetLines);
    T.Property("Font", &C::Font, &C::SetFont);
    T.Property("Caption", &C::Caption, &C::SetCaption);
    T.Property("MemoAttributes", &C::MemoAttributes, &C::SetMemoAttributes)
        .Default(TwwMemoAttributes{mSizeable, mWordWrap});
    T.Property("DlgLeft", &C::DlgLeft, &C::SetDlgLeft).Default(0);
    T.Property("DlgTop", &C::DlgTop, &C::SetDlgTop).Default(0);
    T.Property("DlgWidth", &C::DlgWidth, &C::SetDlgWidth).Default(561);
    T.Property("DlgHeight", &C::DlgHeight, &C::SetDlgHeight).Default(396);
    T.Property("UserButton1Caption", &C::UserButton1Caption, &C::SetUserButton1Caption);
    T.Property("UserButton2Caption", &C::UserButton2Caption, &C::SetUserButton2Caption);
    T.Event("OnInitDialog", &C::OnInitDialog);
    T.Event("OnCloseDialog", &C::OnCloseDialog);
    T.Event("OnUserButton1Click", &C::OnUserButton1Click);
    T.Event("OnUserButton2Click", &C::OnUserButton2Click);
}

TDataSource* TwwMemoDialog::DataSource() const { return FDataLink->DataSource(); }

void TwwMemoDialog::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Asks for notice of the source's destruction, so that Notification can unlink it if it goes
    // before this component does.
    if (Value) Value->FreeNotification(this);
}

AnsiString TwwMemoDialog::DataField() const { return FDataLink->FieldName(); }
void TwwMemoDialog::SetDataField(const AnsiString& Value) { FDataLink->SetFieldName(Value); }

void TwwMemoDialog::SetLines(TStrings* Value) {
    // Assigning the list to itself is skipped; any other list is copied, and ownership stays with
    // the caller.
    if (Value != FLines.get()) FLines->Assign(Value);
}

void TwwMemoDialog::SetFont(TFont* Value) { FFont->Assign(Value); }

void TwwMemoDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TwwMemoDialog::DoInitDialog(TwwMemoDlg* Dialog) {
    if (Assigned(OnInitDialog)) OnInitDialog(Dialog);
}

void TwwMemoDialog::DoCloseDialog(TwwMemoDlg* Dialog) {
    if (Assigned(OnCloseDialog)) OnCloseDialog(Dialog);
}

// A field that cannot be modified opens view-only, blob or not: its text
// edited and then refused by the data set after the window closed would be lost.
bool TwwMemoDialog::Execute() {
    // The form belongs to Application, but the guard below frees it as soon as Execute ends.
    auto* Dlg = TForm::CreateNew<TwwMemoDlg>(Application);
    struct TFree {
        TwwMemoDlg* Dlg;
        TwwMemoDialog* Owner;
        // Runs on each way out, including an exception while the field is read or written after
        // the window has closed. The pointer is cleared before the form is freed, so it does not
        // outlive the form.
        ~TFree() {
            Owner->FDialogForm = nullptr;
            Dlg->Free();
        }
    } Free{Dlg, this};
    Dlg->Dialog = this;
    // A modal window opened from a form that stays on top must stay on top too, or it could open
    // hidden behind that form.
    if (Screen->ActiveForm() && Screen->ActiveForm()->FormStyle() == fsStayOnTop)
        Dlg->SetFormStyle(fsStayOnTop);
    bool ReadOnly = FMemoAttributes.Contains(mViewOnly);
    TField* Field = nullptr;
    TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
    // Without both a data set and a field name the window works on the Lines property, and Field
    // stays null. The writing part below relies on that null to tell the two cases apart.
    if (DS && !DataField().empty()) {
        Field = DS->FieldByName(DataField());
        // A blob is loaded through the line list and any other field as a string. The write back
        // below uses the same split.
        if (Field->IsBlob()) Dlg->Memo->Lines()->Assign(Field);
        else Dlg->Memo->SetText(Field->AsString());
        if (!Field->CanModify()) ReadOnly = true;
    } else {
        Dlg->Memo->Lines()->Assign(FLines.get());
    }
    Dlg->Memo->SetWordWrap(FMemoAttributes.Contains(mWordWrap));
    Dlg->SetBorderStyle(FMemoAttributes.Contains(mSizeable) ? bsSizeable : bsDialog);
    Dlg->Memo->SetFont(FFont.get());
    Dlg->SetCaption(FCaption);
    Dlg->WantedLeft = FDlgLeft;
    Dlg->WantedTop = FDlgTop;
    Dlg->WantedWidth = FDlgWidth;
    Dlg->WantedHeight = FDlgHeight;
    // One coordinate above 0 is enough to switch to the designed position. The grid passes -1 for
    // the left, so with a top of 0 the form's own position setting stays in force.
    if (FDlgLeft > 0 || FDlgTop > 0) Dlg->SetPosition(poDesigned);
    Dlg->ReadOnly = ReadOnly;
    // A view-only window has nothing to cancel, so one button is enough. In an editable one OK
    // starts disabled, and this method does not enable it again.
    if (ReadOnly) {
        Dlg->CancelBtn->Hide();
        Dlg->Memo->SetReadOnly(true);
    } else {
        Dlg->OKBtn->SetEnabled(false);
    }
    Dlg->UserButton1->SetCaption(FUserButton1Caption);
    Dlg->UserButton2->SetCaption(FUserButton2Caption);
    const bool Ok = Dlg->ShowModal() == mrOk;
    // Called after the window has closed but before the text is written, so whatever a handler
    // changes in the memo is still saved.
    DoCloseDialog(Dlg);
    // OK in a view-only window writes nothing, though Execute still returns true for it.
    if (!ReadOnly && Ok) {
        if (Field) {
            // An edit that cannot begin (another program changed the row in
            // a way that cannot be told) says so naming the text typed here,
            // which goes nowhere else.
            BeginTypedEdit(Field, Dlg->Memo->Text(), [DS] {
                // Edit gives no result to test, so getting past it counts as success.
                DS->Edit();
                return true;
            });
            if (Field->IsBlob()) Field->Assign(Dlg->Memo->Lines());
            else Field->SetAsString(Dlg->Memo->Text());
        } else {
            FLines->Assign(Dlg->Memo->Lines());
        }
    }
    return Ok;
}

// ---------------------------------------------------------------------------
// TwwDBGrid: construction and properties
// ---------------------------------------------------------------------------

TwwDBGrid::TwwDBGrid(TComponent* AOwner)
    : TwwCustomDBGrid(AOwner), FIniAttributes(std::make_unique<TwwIniAttributes>(this)),
      FExportOptions(std::make_unique<TwwExportOptions>(this)),
      FSelection(std::make_unique<TwwMultiSelection>()) {}

// The layout is saved once, quietly; the link's deactivation that follows saves nothing.
TwwDBGrid::~TwwDBGrid() {
    FDestroying = true;
    if (FIniAttributes->Enabled()) {
        // An exception that left a destructor would end the program, so a failed save is
        // swallowed.
        try {
            SaveColumnLayout();
        } catch (...) {
        }
        FIniAttributes->SetEnabled(false);
    }
}

void TwwDBGrid::DescribeProperties(TPropertyTable& T) {
    using C = TwwDBGrid;
    TControl::PublishStandard(
        T, {"Align",       "Anchors",     "BiDiMode",       "Color",     "Constraints",    "Ctl3D",
            "DragCursor",  "DragMode",    "Enabled",        "Font",      "ParentBiDiMode", "ParentColor",
            "ParentCtl3D", "ParentFont",  "ParentShowHint", "PopupMenu", "ShowHint",       "TabOrder",
            "Visible",     "OnDblClick",  "OnEnter",        "OnExit",    "OnKeyDown",      "OnKeyPress",
            "OnKeyUp",     "OnMouseDown", "OnMouseMove",    "OnMouseUp"});
    T.PropertyOf<C>(
         "TabStop", [](C& X) { return X.TabStop(); }, [](C& X, bool V) { X.SetTabStop(V); })
        .Default(true);
    T.Property("FixedCols", &C::FixedCols, &C::SetFixedCols).Default(0);
    T.Property("TitleColor", &C::TitleColor, &C::SetTitleColor).OfType(ColorTypeInfo()).NoDefault();
    T.Property("MemoAttributes", &C::MemoAttributes, &C::SetMemoAttributes)
        .Default(TwwMemoAttributes{mSizeable, mWordWrap});
    T.Property("IniAttributes", &C::IniAttributes, &C::SetIniAttributes);
    T.Property("ExportOptions", &C::ExportOptions, &C::SetExportOptions);
    T.Property("LoadAllRTF", &C::LoadAllRTF, &C::SetLoadAllRTF).Default(false);
    T.Property("DisableThemes", &C::DisableThemes, &C::SetDisableThemes);
    T.PropertyOf<C>(
        "DataSource", [](C& X) { return X.DataSource(); }, [](C& X, TDataSource* V) { X.SetDataSource(V); });
    T.Event("OnMemoOpen", &C::OnMemoOpen);
    T.Event("OnMemoClose", &C::OnMemoClose);
    T.Event("OnMultiSelectRecord", &C::OnMultiSelectRecord);
    T.Event("OnMultiSelectAllRecords", &C::OnMultiSelectAllRecords);
    T.Event("OnExportField", &C::OnExportField);
    T.Event("OnExportSYLKFormat", &C::OnExportSYLKFormat);
    T.Event("OnCreateDateTimePicker", &C::OnCreateDateTimePicker);
    T.Event("OnURLOpen", &C::OnURLOpen);
    T.Event("OnCreateHintWindow", &C::OnCreateHintWindow);
}

// The settings are copied, so the grid keeps owning its own options object.
void TwwDBGrid::SetExportOptions(TwwExportOptions* Value) { FExportOptions->Assign(Value); }

void TwwDBGrid::SetMemoAttributes(TwwMemoAttributes Value) {
    FMemoAttributes = Value;
    // mGridShow decides whether a memo cell shows its text or "(Memo)", so the cells have to be
    // built again.
    RefreshFromDataSet();
}

// At run time every value is kept; one the grid cannot apply (below 0, or
// as many as the columns) fixes no data column.
void TwwDBGrid::SetFixedCols(int Value) {
    if (ComponentState().Contains(csDesigning)) {
        TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
        // At least one column must be left to scroll. With an indicator column and a ColCount of 5
        // the highest accepted value is 3, because 4 + 1 reaches the count. While the data set is
        // closed only negative values are refused.
        if (Value < 0 || (DS && DS->Active() && Value + IndicatorOffset() >= ColCount())) {
            MessageDlg("Invalid value for FixedCols", mtWarning, {mbOK}, 0);
            return;
        }
    }
    FFixedCols = Value;
    LayoutChanged();
}

// Gives the fixed count as the base grid counts it, indicator included. With one indicator column
// and 6 grid columns, 2 gives 3, while 5 gives 6, which leaves no scrolling column, so the answer
// falls back to 1.
int TwwDBGrid::WantedFixedCols() {
    TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!DS || !DS->Active() || FFixedCols < 0 || FFixedCols + IndicatorOffset() >= ColCount())
        return IndicatorOffset();
    return FFixedCols + IndicatorOffset();
}

void TwwDBGrid::ApplyFixedCols() {
    const int Wanted = WantedFixedCols();
    // An equal count ends here, so the repeated calls from SetColumnWidths do not set the base
    // grid again.
    if (TCustomGrid::FixedCols() == Wanted) return;
    TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
    // The fallback count is not applied: while the data set is closed or the value is out of
    // range, the base grid keeps the count it has.
    if (!DS || !DS->Active() || FFixedCols < 0 || FFixedCols + IndicatorOffset() >= ColCount()) return;
    TCustomGrid::SetFixedCols(Wanted);
    // LeftCol equal to the fixed count means the grid is not scrolled sideways; the selection then
    // goes to the first fixed column.
    if (Options().Contains(dgFixedEditable) && LeftCol() == TCustomGrid::FixedCols()) SelectFixedColumn(0);
}

TColor TwwDBGrid::GetColumnColor(int GridCol) {
    // The qualified call counts the indicator column too, so it can be compared with a grid column
    // directly. The published FixedCols leaves the indicator out.
    return GridCol < TCustomGrid::FixedCols() ? TitleColor() : Color();
}

// Hands text to the field as if it had been typed. It does not start an edit, so the caller does
// that first, as ToggleCheckBox does. A column out of range, an inactive link or an unmapped field
// is passed over silently.
void TwwDBGrid::SetFieldEditText(int DataCol, const AnsiString& Text) {
    if (DataCol < 0 || !DataLink()->Active() || DataCol >= DataLink()->MappedCount()) return;
    if (TField* F = DataLink()->MappedField(DataCol)) F->SetEditText(Text);
}

// DataRow counts from 0 below the titles, so with titles shown row 2 is grid row 3. The cursor
// moves only when that grid row exists, but the active record is set in either case.
void TwwDBGrid::ShowRecordAtRow(int DataRow) {
    const int GridRow = DataRow + (Options().Contains(dgTitles) ? 1 : 0);
    if (GridRow >= FixedRows() && GridRow < RowCount()) MoveCurrent(Col(), GridRow, true, false);
    DataLink()->SetActiveRecord(DataRow + RowOffset());
    Invalidate();
}

// After a walk over the data set the user finds the record where it was:
// the data set goes back to it and the record window is moved so that it
// stands on its old screen row again. The window is the data set's own
// (platform/db): moving past its top or bottom edge shifts it, and making a
// buffered row the link's active record makes that record the current one.
// Where the data set's start or end leaves no room for that, the record
// stays current on the row it can take.
void TwwDBGrid::KeepRecordOnRow(int Row) {
    TDataSet* DS = DataLink()->DataSet();
    if (!DS || !DS->Active()) return;
    const TBookmark Record = DS->GetBookmark();
    // Keeps the steps of the search below from being shown one by one.
    TControlsDisabled Disabled(DS);
    const int Now = DataLink()->ActiveRecord();
    int Moved = 0;
    // Overshooting the window edge shifts it by the difference. With 10 rows, a record on row 2
    // that belongs on 6 needs MoveBy(-6): two steps reach the top, four more shift the window, and
    // the record ends on row 6. From row 7 to row 3 it is MoveBy(10 - 1 - 3 = 6): two steps to the
    // bottom and four of shift.
    if (Now < Row) Moved = DS->MoveBy(-Row);
    else if (Now > Row) Moved = DS->MoveBy(VisibleRowCount() - 1 - Row);
    // Zero means either that the record already stands on its row or that the data set had no room
    // to move. In both cases the record is still the current one.
    if (Moved == 0) return;
    // A move cut short by the start or end of the data leaves the record on some other row, so it
    // is searched for by bookmark among all buffered rows instead of being expected at Row.
    for (int R = 0; R < DataLink()->RecordCount(); ++R) {
        DataLink()->SetActiveRecord(R);
        if (DS->GetBookmark() == Record) {
            ShowRecordAtRow(R);
            return;
        }
    }
    // Reached when the record is no longer in the buffer.
    DS->GotoBookmark(Record);
}

// ---------------------------------------------------------------------------
// Refreshing from the data set
// ---------------------------------------------------------------------------

void TwwDBGrid::RefreshFromDataSet() {
    // FRefreshing turns away calls that come back here while the column list is being applied
    // below.
    if (FRefreshing || !DataSource() || !DataSource()->DataSet()) return;
    TDataSet* DS = DataSource()->DataSet();
    // An incompatible data set is unlinked after the message, so the code below can count on a
    // compatible one.
    if (!IsCompatibleDataSet(DS)) {
        MessageDlg("wwGrid must use a compatible TDataSet.", mtInformation, {mbOK}, 0);
        SetDataSource(nullptr);
        return;
    }
    ClearProportionalWidths();
    if (Options().Contains(dgProportionalColResize)) LayoutChanged();
    AttachSeparateControls();
    DS->DisableControls();
    SetActiveCellControl(nullptr);
    if (ControlInfoInDataset())
        DropMissingFieldEntries(DS, GetLookupFields(DS), GetLookupLinks(DS), GetControlType(DS));
    FRefreshing = true;
    // FRefreshing is cleared before the controls are enabled, so a refresh set off by
    // EnableControls is not turned away by the test at the top.
    struct TDone {
        TwwDBGrid* G;
        TDataSet* DS;
        ~TDone() {
            G->FRefreshing = false;
            G->FRefreshedOnce = true;
            DS->EnableControls();
        }
    } Done{this, DS};
    // An empty Selected list leaves the columns as they are. At run time one calculated field in
    // the data set is enough to skip ApplySelected here; in the designer the list is applied
    // regardless.
    if (Selected()->Count() > 0) {
        bool Calculated = false;
        for (TField* F : DS->Fields()->List())
            if (F->Calculated()) Calculated = true;
        if (ComponentState().Contains(csDesigning) || !Calculated) ApplySelected();
    }
}

// Puts the Selected list into effect in one of two ways. With UseTFields it is written to the data
// set's fields; otherwise the grid reads its columns from the list itself, and the named controls
// are bound again.
void TwwDBGrid::ApplySelected() {
    ClearProportionalWidths();
    if (UseTFields()) {
        if (DataSource() && DataSource()->DataSet()) {
            ApplySelectedToFields(DataSource()->DataSet(), Selected());
            if (Selected()->Count() > 0) LayoutChanged();
        }
    } else {
        // AttachSeparateControls returns at once while this flag is set, so it is cleared to force
        // a new round.
        FSeparateControlsAttached = false;
        AttachSeparateControls();
        LayoutChanged();
        TWinControl* Control = nullptr;
        // The active control survives only if the current cell still has one that may be shown. An
        // expand button counts even where CanShowCellControl says no.
        if (!(GetCellControl(Col(), Row(), Control) && Control &&
              (CanShowCellControl() || ::IsClassNamed(Control, "TwwExpandButton"))))
            SetActiveCellControl(nullptr);
    }
    AttachCellControl();
}

void TwwDBGrid::LinkActive(bool Active) {
    // Raised for the whole call and lowered by the guard even if the base class or the refresh
    // throws.
    FInLinkActive = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FInLinkActive};
    // The selected records belong to the data set being closed, so they are dropped before the
    // base class handles the closing.
    if (!Active) ClearSelection();
    // The shared date-time editor lets go of its field here. BindCellControl compares field names
    // and gives it a new one when a date column is next entered.
    if (FDateTimePicker) FDateTimePicker->SetDataField("");
    TwwCustomDBGrid::LinkActive(Active);
    // The refresh needs the link already active, so it follows the base class.
    if (Active) RefreshFromDataSet();
}

void TwwDBGrid::Loaded() {
    // The layout settings get the name of the surrounding form or, without one, of the owner. This
    // comes before the base class's Loaded, so that code run from there already finds the name.
    if (TCustomForm* Form = GetParentForm(this)) FIniAttributes->SetFormName(Form->Name());
    else if (Owner()) FIniAttributes->SetFormName(Owner()->Name());
    TwwCustomDBGrid::Loaded();
    // AttachSeparateControls does nothing until this flag is set, so the order of these lines
    // matters.
    FLoadedFlag = true;
    if (!FSeparateControlsAttached) {
        AttachSeparateControls();
        LayoutChanged();
        TWinControl* Control = nullptr;
        if (!(GetCellControl(Col(), Row(), Control) && Control &&
              (CanShowCellControl() || ::IsClassNamed(Control, "TwwExpandButton"))))
            SetActiveCellControl(nullptr);
    }
}

void TwwDBGrid::CreateWnd() {
    TwwCustomDBGrid::CreateWnd();
    // The saved layout is read when the window is first created. Windows can be created again
    // later, and a second load would then undo what the user has changed since. The flag is set
    // before the call, so a window recreated during the load does not start another.
    if (!FLayoutLoaded && FIniAttributes->Enabled()) {
        FLayoutLoaded = true;
        LoadColumnLayout();
    }
}

void TwwDBGrid::CMCtl3DChanged(TMessage& Message) {
    // A framed grid is rebuilt from the data set and the message does not reach the base class.
    if (FControlStyle.Contains(csFramed)) {
        RefreshFromDataSet();
        return;
    }
    TwwCustomDBGrid::CMCtl3DChanged(Message);
}

void TwwDBGrid::SetColumnWidths() {
    // The fixed count is settled before the base class sets the widths.
    ApplyFixedCols();
    TwwCustomDBGrid::SetColumnWidths();
    if (DataLink()->Active()) {
        for (int I = 0; I < DataLink()->MappedCount(); ++I) {
            TField* F = DataLink()->MappedField(I);
            const int GridCol = I + IndicatorOffset();
            // Of the mapped columns, only calculated ones are treated here. They get a tab stop if
            // there is something in them to stop at: a control, a selection check box or an image.
            // The first data row stands for the whole column in the control test.
            if (!F || !F->Calculated() || GridCol >= ColCount()) continue;
            TWinControl* Control = nullptr;
            const TwwCacheColInfoItem* Item = CacheItem(GridCol);
            if ((GetCellControl(GridCol, TitleOffset(), Control) && Control) ||
                IsSelectionCheckBoxColumn(GridCol) ||
                (Item && (Item->Kind == "Bitmap" || Item->Kind == "ImageIndex")))
                SetTabStops(GridCol, true);
        }
    }
    AttachCellControl();
}

void TwwDBGrid::CollapseActiveExpandButton() {
    if (TWinControl* Button = GetActiveExpandButton(); Button && IsExpandButtonExpanded())
        SetExpandButtonState(Button, false);
}

// ---------------------------------------------------------------------------
// Cell texts
// ---------------------------------------------------------------------------

TwwDBRichEdit* TwwDBGrid::NeedRichEdit() {
    // One hidden rich edit, made on first use, turns the blob of whichever cell is asked for into
    // plain text. It needs the grid as its parent to have a window to load text into.
    if (!FRichEdit) {
        FRichEdit = NewComponent<TwwDBRichEdit>(this);
        FRichEdit->SetVisible(false);
        FRichEdit->SetBorderStyle(bsNone);
        FRichEdit->SetParent(this);
    }
    return FRichEdit;
}

// Reads the record the data link currently stands on, so a caller asking about another row moves
// the link first, as DrawCell does with TActiveRecordScope. The kinds are tried in a fixed order:
// rich text blobs, memos, links, separate controls, and last the field's own display text.
AnsiString TwwDBGrid::GetCellDisplayText(int DataCol) {
    TField* F = GetColField(DataCol);
    if (!F) return {};
    TStrings* Lines = GetControlTypeList();
    // Looks for a line such as "Notes;RichEdit;Edit1" whose first part is this field and whose
    // second is the kind. Its index only serves as a found mark: -1 means none.
    auto FirstLineOfKind = [&](const char* Kind) {
        for (int I = 0; Lines && I < Lines->Count(); ++I) {
            TStringList Parts;
            SplitToList(Lines->Strings(I), ';', Parts);
            if (Parts.Count() >= 2 && Parts[0] == F->FieldName() && Parts[1] == Kind) return I;
        }
        return -1;
    };
    if (F->IsBlob() && FirstLineOfKind("RichEdit") >= 0) {
        TwwDBRichEdit* R = NeedRichEdit();
        // Text loaded for an earlier cell may hold protected characters, and the rich edit would
        // refuse to replace them. The handler allows it for this call only, and the guard removes
        // it again.
        R->OnProtectChange = [](TObject*, int, int, bool& Allow) { Allow = true; };
        struct TClear {
            TwwDBRichEdit* R;
            ~TClear() { R->OnProtectChange = nullptr; }
        } Clear{R};
        // RTF is recognised by its first five characters. A shorter value is padded with blanks,
        // so "ab" becomes "ab   " and takes the plain path.
        AnsiString Start = F->AsString().substr(0, 5);
        Start.resize(5, ' ');
        if (Start == "{\\rtf") {
            // Loading the whole blob for each painted cell is costly, so unless LoadAllRTF is set
            // just a preview is read.
            if (FLoadAllRTF) R->LoadFromBlobField(F);
            else R->LoadFieldPreview(F, 2);
        } else {
            R->Lines()->Assign(F);
        }
        // The line list ends its text with a line break, which has no place in a cell, so trailing
        // breaks are cut.
        AnsiString Text = R->Lines()->Text();
        while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
        return Text;
    }
    if (F->DataType() == ftMemo || F->DataType() == ftOraClob) {
        TDataSet* DS = F->DataSet();
        // Bof and Eof together mean no records. Such a grid shows a blank cell, not "(Memo)",
        // unless a new record is being inserted.
        if (DS->Bof() && DS->Eof() && DS->State() != dsInsert) return {};
        if (!FMemoAttributes.Contains(mGridShow)) return "(Memo)";
        // An exception here would come up again with every repaint, so text that cannot be read
        // shows the placeholder.
        try {
            return F->AsString();
        } catch (...) {
            return "(Memo)";
        }
    }
    AnsiString Kind, Params;
    GetFieldControlType(F->FieldName(), Kind, Params);
    if (Kind == "URL-Link") {
        AnsiString Display, Address;
        SplitURLLink(F->AsString(), Display, Address);
        return Display;
    }
    if (IsSeparateControlKind(Kind) && !EditControlOptions().Contains(ecoDisableCustomControls)) {
        // The first part of the parameters names the control. NextToken counts positions from 1.
        int Position = 1;
        TWinControl* Control = FindCellControl(NextToken(Params, ";", Position));
        if (auto* Edit = dynamic_cast<TwwDBCustomEdit*>(Control)) {
            AnsiString Display;
            // An edit that knows a display text for the stored value, such as a name for a key,
            // supplies it in place of the field's text. Left alignment is flagged with it, since
            // the field's own alignment may suit the key but not the name.
            if (Edit->GetDisplayForValue(F->AsString(), Display)) {
                FLeftAlignText = true;
                return Display;
            }
            return F->DisplayText();
        }
        if (auto* Group = dynamic_cast<TwwRadioGroup*>(Control)) {
            AnsiString Caption;
            Group->GetItemCaptionForValue(F->AsString(), Caption);
            return Caption;
        }
    }
    return F->DisplayText();
}

// ---------------------------------------------------------------------------
// Cell controls
// ---------------------------------------------------------------------------

void TwwDBGrid::GetFieldControlType(std::string_view FieldName, AnsiString& Kind, AnsiString& Params) {
    TwwCustomDBGrid::GetFieldControlType(FieldName, Kind, Params);
    // With the kind cleared, the callers treat the column as plain text. The parameters stay
    // filled, so the kind has to be tested first.
    if (EditControlOptions().Contains(ecoDisableCustomControls) && IsSeparateControlKind(Kind)) Kind.clear();
}

// Tells whether a cell is handled by something other than the in-place editor. CanEditShow and the
// key handling both rely on it, which keeps two editors from claiming one cell.
bool TwwDBGrid::CellUsesControl(int GridCol, int GridRow) {
    if (!IsValidDataCell(GridCol, GridRow)) return false;
    TField* F = GetColField(GridCol - IndicatorOffset());
    if (!F) return false;
    AnsiString Kind, Params;
    GetFieldControlType(F->FieldName(), Kind, Params);
    if (Kind == "Bitmap" || Kind == "ImageIndex" || Kind == "CheckBox") return true;
    if (IsSeparateControlKind(Kind)) {
        int Position = 1;
        // A line naming a control that cannot be found does not count, so the in-place editor
        // still serves that column.
        return FindCellControl(NextToken(Params, ";", Position)) != nullptr;
    }
    // Columns without a control type of their own still qualify if the field is a date, a time or
    // both.
    return !EditControlOptions().Contains(ecoDisableDateTimePicker) && dynamic_cast<TDateTimeField*>(F);
}

TWinControl* TwwDBGrid::DateTimePicker() const { return FDateTimePicker; }

void TwwDBGrid::CreateDateTimePicker() { FDateTimePicker = new TwwDBDateTimePicker(this); }

void TwwDBGrid::DoCreateDateTimePicker() {
    if (Assigned(OnCreateDateTimePicker)) OnCreateDateTimePicker(this, FDateTimePicker);
}

bool TwwDBGrid::CanEditShow() {
    if (!TwwCustomDBGrid::CanEditShow()) return false;
    // An editor that is meant to stay open is not opened while the focus is elsewhere, but one
    // already visible may remain.
    if (Options().Contains(dgAlwaysShowEditor) && !GridFocused() && InplaceEditor() &&
        !InplaceEditor()->Visible())
        return false;
    return !CellUsesControl(Col(), Row()) && !IsMemoCell(Col(), Row());
}

void TwwDBGrid::AttachSeparateControls() {
    // The work is done once, until ApplySelected clears the flag; in the designer it is repeated
    // on each call. Before loading has finished the named controls may not exist yet, so nothing
    // is bound then.
    if ((FSeparateControlsAttached && !ComponentState().Contains(csDesigning)) || !DataSource() ||
        !DataSource()->DataSet() || ComponentState().Contains(csLoading) || !FLoadedFlag ||
        EditControlOptions().Contains(ecoDisableCustomControls))
        return;
    TStrings* Lines = GetControlTypeList();
    for (int I = 0; Lines && I < Lines->Count(); ++I) {
        TStringList Parts;
        SplitToList(Lines->Strings(I), ';', Parts);
        // A usable line has at least three parts. "City;CustomEdit;Combo1" binds Combo1 to the
        // field City.
        if (Parts.Count() < 3 || !IsSeparateControlKind(Parts[1])) continue;
        TWinControl* Control = FindCellControl(Parts[2]);
        if (!Control || DataSource()->ComponentState().Contains(csDesigning)) continue;
        // Hidden before it changes parent, so it does not flash up at its old coordinates inside
        // the grid.
        Control->SetVisible(false);
        Control->SetParent(this);
        SetDataSourceProp(Control, DataSource());
        SetDataFieldProp(Control, Parts[0]);
        Control->SetCtl3D(false);
        Control->SetFont(Font());
        // The cell already frames the control, so an edit loses its own border. A TwwDataInspector
        // keeps its border setting.
        if (dynamic_cast<TCustomEdit*>(Control) && !::IsClassNamed(Control, "TwwDataInspector"))
            SetBorderStyleProp(Control, false);
    }
    FSeparateControlsAttached = true;
}

// Points the control at the column the cursor is in, so one control can serve several columns.
// Source and field are compared first and set only when they differ, which leaves a control that
// is already bound undisturbed.
void TwwDBGrid::BindCellControl(TWinControl* Control) {
    if (Control->Parent() != this) Control->SetParent(this);
    if (GetDataSourceProp(Control) != DataSource()) SetDataSourceProp(Control, DataSource());
    const AnsiString FieldName = GetColumnFieldName(Col());
    if (!EqualsIgnoreCase(GetDataFieldProp(Control), FieldName)) SetDataFieldProp(Control, FieldName);
    Control->SetCtl3D(false);
    if (dynamic_cast<TCustomEdit*>(Control) && !::IsClassNamed(Control, "TwwDataInspector"))
        SetBorderStyleProp(Control, false);
    PlaceCellControl();
}

void TwwDBGrid::AttachCellControl() {
    // With dgRowSelect the whole row is selected, so no cell control is attached.
    if (ComponentState().Contains(csDesigning) || Options().Contains(dgRowSelect)) return;
    TWinControl* Control = nullptr;
    // The column's own control comes first. The date-time editor is left out of this branch on
    // purpose: it has to pass through the code below, which sets its read-only state for the new
    // column.
    if (GetCellControl(Col(), Row(), Control) && Control && Control != FDateTimePicker &&
        (CanShowCellControl() || ::IsClassNamed(Control, "TwwExpandButton"))) {
        BindCellControl(Control);
        return;
    }
    // Date and time columns are edited through the grid's own date-time editor.
    TField* F = SelectedField();
    // The cast of a null field is null as well, so a column without a field also ends here.
    if (EditControlOptions().Contains(ecoDisableDateTimePicker) || !dynamic_cast<TDateTimeField*>(F)) return;
    if (!FDateTimePicker) {
        CreateDateTimePicker();
        DoCreateDateTimePicker();
    }
    TwwColumn* Column = ColumnAt(SelectedIndex());
    // One editor serves all date columns, so its read-only state is set anew from the field and
    // the column each time.
    FDateTimePicker->SetReadOnly(F->ReadOnly() || (Column && Column->ReadOnly()));
    FDateTimePicker->SetVisible(false);
    BindCellControl(FDateTimePicker);
    // The editor's window must exist before the size message is sent; its handler then lays out
    // its parts while the editor is still hidden.
    FDateTimePicker->HandleNeeded();
    FDateTimePicker->Perform(WM_SIZE, 0, 0);
}

// Inside a form the grid itself must be the active control, so a cell control holding the focus
// gives false. Without a form the Windows focus decides, and child windows count.
bool TwwDBGrid::HasFocus() {
    if (TCustomForm* Form = GetParentForm(this)) return Form->ActiveControl() == this;
    if (!HandleAllocated()) return false;
    HWND Focus = GetFocus();
    return Focus && (Focus == Handle() || IsChild(Handle(), Focus));
}

void TwwDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    // Changing a control's text or bounds below can set off another paint of the grid; the nested
    // call does nothing.
    if (FDrawingCell) return;
    FDrawingCell = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FDrawingCell};
    TWinControl* Control = nullptr;
    const bool Current = ACol == Col() && ARow == Row();
    // Remembers the control for ShowCellControl, which runs after painting. Paint clears
    // FControlPlaced beforehand, so the flag stays false when the current cell lies outside the
    // painted area.
    if (Current && GetCellControl(ACol, ARow, Control) && Control &&
        (CanShowCellControl() || ::IsClassNamed(Control, "TwwExpandButton"))) {
        SetActiveCellControl(Control);
        FControlPlaced = true;
    } else {
        Control = nullptr;
    }
    // With an ActiveRecordColor set, all cells of the current row count as selected, even where
    // the drawing state does not say so.
    const bool Selected =
        AState.Contains(gdSelected) || (ARow == Row() && PaintOptions()->ActiveRecordColor() != clNone);
    const bool Highlighted =
        Selected && (Options().Contains(dgAlwaysShowSelection) || (GridFocused() && !IsCellControlFocused()));
    TCustomForm* Form = GetParentForm(this);
    if (Control && AState.Contains(gdSelected) && !ComponentState().Contains(csDesigning)) {
        TRect Cell;
        GetCellRect(ACol, ARow, Cell);
        // Leaves one pixel of the cell free on each side: (10, 20, 110, 40) becomes (11, 21, 109,
        // 39).
        if (CellControlNeedsInset(Control))
            Cell = TRect(Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1);
        // The control being used keeps its text, since the user may be typing. It is moved only if
        // its left or right edge no longer matches the cell, and the cell is then drawn as usual.
        if (Control->Parent() == this && Form && Form->ActiveControl() == Control) {
            if (Control->Left() != Cell.Left || Control->Left() + Control->Width() != Cell.Right)
                Control->SetBoundsRect(Cell);
        } else if (Highlighted && Form && Form->ActiveControl() == this) {
            AnsiString Text;
            {
                // Text must come from the record of the painted row. The scope is closed before
                // the control is touched, so the link is back on its own record by then.
                TActiveRecordScope Scope(this, ARow - TitleOffset() - RowOffset());
                TField* F = GetColField(ACol - IndicatorOffset());
                // A lookup combo is given the stored value, other edits the text the cell would
                // show.
                Text = ::IsClassNamed(Control, "TwwDBCustomLookupCombo") && F
                           ? F->AsString()
                           : GetCellDisplayText(ACol - IndicatorOffset());
            }
            if (auto* Edit = dynamic_cast<TCustomEdit*>(Control);
                Edit && !::IsClassNamed(Edit, "TCustomRichEdit") && !::IsClassNamed(Edit, "TfcTreeCombo"))
                Edit->SetText(Text);
            if (Control->Parent() != this) {
                Control->SetParent(this);
                Control->SetCtl3D(false);
                if (dynamic_cast<TCustomEdit*>(Control) && !::IsClassNamed(Control, "TwwDataInspector"))
                    SetBorderStyleProp(Control, false);
            }
            if (Control->BoundsRect() != Cell) Control->SetBoundsRect(Cell);
            // The control covers the whole cell, so the normal drawing is skipped.
            return;
        }
    }
    TwwCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TwwDBGrid::Paint() {
    CacheRowSelection();
    // An equal minimum and maximum hides the standard scroll bar.
    if (!ShowVertScrollBar() && HandleAllocated()) SetScrollRange(Handle(), SB_VERT, 0, 0, false);
    TWinControl* Control = ActiveCellControl();
    TDataSet* DS = DataLink()->DataSet();
    // The control may belong to a column that has since been hidden or removed. With UseTFields
    // the field's Visible decides, otherwise whether the field is still listed in Selected.
    if (Control && Control->Visible() && DS && DS->Active()) {
        const AnsiString FieldName = GetDataFieldProp(Control);
        if (!FieldName.empty()) {
            bool Shown;
            if (UseTFields()) {
                TField* F = DS->FindField(FieldName);
                Shown = F && F->Visible();
            } else {
                int Index;
                Shown = FindSelectedLine(Selected(), FieldName, Index);
            }
            if (!Shown) HideCellControl();
        }
    }
    // Must be cleared before the cells are drawn, because DrawCell sets it again when it places
    // the control.
    FControlPlaced = false;
    TwwCustomDBGrid::Paint();
}

void TwwDBGrid::WMPaint(TMessage& Message) {
    TwwCustomDBGrid::WMPaint(Message);
    // Showing and focusing a control cause messages and painting of their own, so they wait until
    // the paint message is done. They use what DrawCell has just recorded.
    ShowCellControl();
}

void TwwDBGrid::ShowCellControl() {
    // A plain text cell in a focused grid with dgAlwaysShowEditor gets the in-place editor, and
    // any control left from another cell is dropped.
    if (HandleAllocated() && GetFocus() == Handle() && !FMovingCell && !IsMemoCell(Col(), Row()) &&
        Options().Contains(dgAlwaysShowEditor) && !CellUsesControl(Col(), Row())) {
        SetActiveCellControl(nullptr);
        if (InplaceEditor() && InplaceEditor()->Focused()) InplaceEditor()->Invalidate();
        else ShowEditorIfAllowed();
        return;
    }
    TWinControl* Control = ActiveCellControl();
    if (!Control) {
        if (InplaceEditor() && InplaceEditor()->Focused()) InplaceEditor()->Invalidate();
        return;
    }
    if (!GridFocused()) return;
    if (!Control->Visible()) {
        // If this paint did not place the control, its bounds belong to some other cell, so it is
        // moved past the right edge before it is shown. In a grid 400 wide it goes to 410.
        if (!FControlPlaced) Control->SetLeft(Width() + 10);
        Control->Show();
        // Filling in the cell text may have marked the edit as changed; after this only the user's
        // own input counts.
        if (auto* Edit = dynamic_cast<TCustomEdit*>(Control)) Edit->SetModified(false);
    }
    if (FControlPlaced && Options().Contains(dgAlwaysShowEditor) && !IsExpandButtonExpanded()) {
        TCustomForm* Form = GetParentForm(this);
        // A data inspector holds controls of its own. If one of them has the focus, it is left
        // there.
        if (::IsClassNamed(Control, "TwwDataInspector")) {
            if (!(Screen->ActiveControl() && Control->ContainsControl(Screen->ActiveControl())) &&
                Control->CanFocus())
                Control->SetFocus();
        } else if (Form && Screen->ActiveForm() == Form && HasFocus() && Control->CanFocus()) {
            // The focus is passed on only when the form is the active one and the grid itself
            // holds it, so a repaint cannot pull it away from another window or control.
            Control->SetFocus();
        }
        Control->Invalidate();
    }
    // The in-place editor and a cell control must not be visible together.
    if (InplaceEditor() && InplaceEditor()->Visible()) HideEditor();
}

// A control that keeps the focus ends the operation that asked for the
// hiding with the silent abort; it goes back where it stood first, so that
// nothing is left half moved.
void TwwDBGrid::HideCellControl() {
    TWinControl* Control = ActiveCellControl();
    if (!Control || !Control->Visible() || Control->Parent() != this) return;
    HWND Focus = GetFocus();
    // The focus may sit in the control, in a child window that Windows alone knows about, or in a
    // control nested inside it, so all three are tested.
    const bool HasIt =
        Control->Focused() || (Focus && Control->HandleAllocated() && IsChild(Control->Handle(), Focus)) ||
        (Screen->ActiveControl() &&
         (Screen->ActiveControl() == Control || Control->ContainsControl(Screen->ActiveControl())));
    if (HasIt) {
        const int OldLeft = Control->Left();
        Control->SetLeft(ClientWidth() + 10);
        // Moving the focus to the grid makes the control run its exit handling, where it may store
        // its value or refuse to let go. The Focused test after it finds out which.
        SetFocus();
        if (!Focused()) {
            Control->SetLeft(OldLeft);
            throw EAbort("");
        }
    }
    FHiding = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FHiding};
    Control->Hide();
}

// Besides the base class's update, the visible control is told to act as if it were being left, so
// it hands over pending input while the focus stays where it is.
void TwwDBGrid::UpdateData() {
    TwwCustomDBGrid::UpdateData();
    if (TWinControl* Control = ActiveCellControl(); Control && Control->Visible())
        Control->Perform(CM_EXIT, 0, 0);
}

void TwwDBGrid::RecordScrolled(int Distance) {
    TWinControl* Control = ActiveCellControl();
    TCustomForm* Form = GetParentForm(this);
    // The control still stands on the old row, so the focus returns to the grid before the scroll
    // is handled. A direct child of the control holding the focus counts too.
    if (Visible() && Control && Control->Visible() &&
        (Control->Focused() ||
         (Form && (Form->ActiveControl() == Control ||
                   (Form->ActiveControl() && Form->ActiveControl()->Parent() == Control)))) &&
        CanFocus())
        SetFocus();
    TwwCustomDBGrid::RecordScrolled(Distance);
}

void TwwDBGrid::TopLeftChanged() {
    // In row-select mode the top row is held at the first data row: 1 with titles, 0 without.
    // Setting it calls this method again, and the guard stops that second round.
    if (Options().Contains(dgRowSelect) && !FTopRowGuard) {
        const int First = Options().Contains(dgTitles) ? 1 : 0;
        if (TopRow() != First) {
            FTopRowGuard = true;
            SetTopRow(First);
            FTopRowGuard = false;
        }
    }
    TwwCustomDBGrid::TopLeftChanged();
    TWinControl* Control = ActiveCellControl();
    if (!Control || !Control->Visible()) return;
    TRect Cell;
    GetCellRect(Col(), Row(), Cell);
    // An empty rectangle means the current cell has scrolled out of view. The control is hidden
    // directly, without the focus handling of HideCellControl.
    if (IsRectEmpty(Cell)) {
        Control->Hide();
        return;
    }
    if (CellControlNeedsInset(Control))
        Cell = TRect(Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 1);
    // The control is not dragged along with its cell. It is hidden, and the repaint places it anew
    // through DrawCell and ShowCellControl.
    if (Control->BoundsRect() != Cell) {
        HideCellControl();
        Invalidate();
    }
}

void TwwDBGrid::DoExit() {
    HideCellControl();
    HideEditor();
    TwwCustomDBGrid::DoExit();
}

void TwwDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
    // Comes first, so that a control which keeps the focus stops the call before the base class
    // handles the move.
    HideCellControl();
    TwwCustomDBGrid::ColumnMoved(FromIndex, ToIndex);
}

void TwwDBGrid::DoColEnter() {
    // Attached before the base class runs, so code called from there already finds the new
    // column's control.
    AttachCellControl();
    TwwCustomDBGrid::DoColEnter();
}

void TwwDBGrid::DoColExit() {
    TCustomForm* Form = GetParentForm(this);
    // Only when the grid or its cell control is the form's active control is the control hidden
    // and dropped. If it refuses to give up the focus, the abort keeps the rest of the column exit
    // from running.
    if (!ComponentState().Contains(csDesigning) && Form &&
        (Form->ActiveControl() == this ||
         (ActiveCellControl() && Form->ActiveControl() == ActiveCellControl()))) {
        HideCellControl();
        SetActiveCellControl(nullptr);
    }
    TwwCustomDBGrid::DoColExit();
}

void TwwDBGrid::FireColWidthChanged() {
    if (Assigned(OnColWidthChanged)) OnColWidthChanged(this, FLastPressedColumn);
}

// ---------------------------------------------------------------------------
// Check boxes, memo cells, keys and the mouse
// ---------------------------------------------------------------------------

void TwwDBGrid::RedrawCellSelected(int GridCol, int GridRow) {
    TRect R;
    GetCellRect(GridCol, GridRow, R);
    if (IsRectEmpty(R) || !HandleAllocated()) return;
    InvalidateCell(GridCol, GridRow);
    // Paints at once instead of waiting for the message loop. That paint also brings up the cell's
    // control, which is what MouseDown uses this method for.
    Update();
}

void TwwDBGrid::ToggleCheckBox(int GridCol, int GridRow) {
    AnsiString Checked, Unchecked;
    if (!GetCheckBoxValues(GridCol, GridRow, Checked, Unchecked)) return;
    TField* F = GetColField(GridCol - IndicatorOffset());
    if (!F || F->ReadOnly() || ColumnAt(GridCol - IndicatorOffset())->ReadOnly()) return;
    // A calculated field named "selected" stands for the multi-selection. Its check box marks the
    // record and changes no data.
    if (F->Calculated() && LowerCase(F->FieldName()) == "selected") {
        if (IsCurrentRecordSelected()) UnselectRecord();
        else SelectRecord();
        return;
    }
    TDataSource* Source = DataSource();
    TDataSet* DS = Source ? Source->DataSet() : nullptr;
    const bool Editing = Source && (Source->State() == dsEdit || Source->State() == dsInsert);
    // Without AutoEdit the box can be switched only while the data set is already being edited or
    // a record inserted.
    if (!Source || !(Source->AutoEdit() || Editing) || (DS && !DS->CanModify())) return;
    // In an empty data set an edit would mean a new record, so it takes dgAllowInsert.
    if (DS && DS->Bof() && DS->Eof() && DS->State() == dsBrowse && !KeyOptions().Contains(dgAllowInsert))
        return;
    // Case is ignored, and anything but the checked value counts as unchecked. With "Y" and "N",
    // "y" turns into "N", while "N", an empty text or any other value turns into "Y".
    const AnsiString Toggled =
        SameText(GetCellDisplayText(GridCol - IndicatorOffset()), Checked) ? Unchecked : Checked;
    // The edit must begin before the text is set; if it cannot, the cell stays as it was.
    if (!BeginTypedEdit(F, Toggled, [this] { return DataLink()->Edit(); })) return;
    SetFieldEditText(GridCol - IndicatorOffset(), Toggled);
    RedrawCellSelected(GridCol, GridRow);
}

// Selection check boxes work in a read-only grid too, because they write nothing to the data.
bool TwwDBGrid::MayToggleCheckBox(int GridCol) { return CanEditGrid() || IsSelectionCheckBoxColumn(GridCol); }

void TwwDBGrid::OpenMemoDialog() {
    if (FMemoAttributes.Contains(mDisableDialog)) return;
    TField* F = SelectedField();
    if (!F) return;
    auto* Dialog = NewComponent<TwwMemoDialog>(this);
    struct TDone {
        TwwDBGrid* Grid;
        TwwMemoDialog* Dialog;
        // Runs even if the window or a handler throws: the temporary dialog is freed, the cell is
        // repainted with its new text and the in-place editor is closed.
        ~TDone() {
            Dialog->Free();
            Grid->RedrawCellSelected(Grid->Col(), Grid->Row());
            Grid->SetEditorMode(false);
        }
    } Done{this, Dialog};
    Dialog->SetDataSource(DataSource());
    Dialog->SetDataField(F->FieldName());
    TwwMemoAttributes Attributes = FMemoAttributes;
    // Adds view-only to a copy of the attributes, so the grid's own MemoAttributes stay unchanged.
    if (!CanEditGrid() || F->ReadOnly()) Attributes.Include(mViewOnly);
    Dialog->SetMemoAttributes(Attributes);
    // A label "Sales~Total" gives the caption "Sales Total".
    Dialog->SetCaption(ReplaceChar(F->DisplayLabel(), '~', ' '));
    Dialog->SetFont(Font());
    Dialog->SetDlgLeft(-1);
    // Called once everything is set up, so a handler can still change the dialog's settings for
    // this opening.
    if (Assigned(OnMemoOpen)) OnMemoOpen(this, Dialog);
    const bool Ok = Dialog->Execute();
    // The second argument is true when the window was left without OK.
    if (Assigned(OnMemoClose)) OnMemoClose(this, !Ok);
}

void TwwDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
    TWinControl* Control = ActiveCellControl();
    // Alt+Down belongs to the cell control, for example to open its list. The control gets the
    // focus first, then the key with Alt, and the zeroed key keeps the grid from moving to the
    // next row.
    if (Key == VK_DOWN && Shift.Contains(ssAlt) && Control && Control->Visible() &&
        CellUsesControl(Col(), Row())) {
        Control->SetFocus();
        PostKeyWithModifier(Control->Handle(), VK_DOWN, VK_MENU);
        Key = 0;
        return;
    }
    // The base class may set the key to 0, so the decisions below use this copy.
    const WORD Typed = Key;
    TwwCustomDBGrid::KeyDown(Key, Shift);
    // A key the base class has used up is finished, except for Space, F2, Delete and characters,
    // which may still have work to do in the cell.
    if (Key == 0 && Typed != VK_SPACE && Typed != VK_F2 && Typed != VK_DELETE && !IsCharacterKey(Typed))
        return;
    if (!DataLink()->Active() || !CanGridAcceptKey(Typed, Shift)) return;
    if (Typed == VK_SPACE && Options().Contains(dgRowSelect) && Options().Contains(dgMultiSelect)) {
        ToggleRecordSelection();
        return;
    }
    const bool Memo = IsMemoCell(Col(), Row());
    // A memo cell goes on even in a read-only grid, so that F2 can open its text for viewing.
    if (!(Memo || CanEditGrid() || IsSelectionCheckBoxColumn(Col()))) return;
    AnsiString Checked, Unchecked;
    if (GetCheckBoxValues(Col(), Row(), Checked, Unchecked)) {
        if (Typed == VK_SPACE && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
            ToggleCheckBox(Col(), Row());
        return;
    }
    TField* F = SelectedField();
    AnsiString Kind, Params;
    if (F) GetFieldControlType(F->FieldName(), Kind, Params);
    if (Kind == "RichEdit") {
        if (Typed == VK_F2) {
            int Position = 1;
            // The rich edit opens its own editor on F2. SendMessage returns after the key has been
            // handled, and only then is the cell redrawn.
            if (TWinControl* Rich = FindCellControl(NextToken(Params, ";", Position)))
                SendMessage(Rich->Handle(), WM_KEYDOWN, VK_F2, 0);
            InvalidateCell(Col(), Row());
        }
        return;
    }
    TWinControl* CellControl = nullptr;
    if (GetCellControl(Col(), Row(), CellControl) && CellControl) {
        if (Typed == VK_F2 && CellControl->Visible()) {
            CellControl->SetFocus();
        } else if (IsCharacterKey(Typed) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) &&
                   CellControl->Visible()) {
            CellControl->SetFocus();
            // The key goes straight to the control's window, whose handler may ask for the
            // keyboard state. The typed key is therefore marked as down through its high bit for
            // the length of the call, and the saved state is put back afterwards. The character
            // itself comes later, through WMChar.
            uint8_t Saved[256], State[256];
            GetKeyboardState(Saved);
            std::copy(Saved, Saved + 256, State);
            State[Typed] |= 0x80;
            SetKeyboardState(State);
            SendMessage(CellControl->Handle(), WM_KEYDOWN, Typed, 1);
            SetKeyboardState(Saved);
        }
        return;
    }
    if (Memo) {
        if (Typed == VK_F2) {
            OpenMemoDialog();
            InvalidateCell(Col(), Row());
        }
        return;
    }
    // Delete in a plain text cell opens the in-place editor and is then passed on to it, so one
    // key press both opens it and deletes. Ctrl+Delete is not handled here.
    if (CanEditGrid() && Typed == VK_DELETE && !Shift.Contains(ssCtrl) && !CellUsesControl(Col(), Row())) {
        ShowEditorIfAllowed();
        if (InplaceEditor() && InplaceEditor()->Visible())
            SendMessage(InplaceEditor()->Handle(), WM_KEYDOWN, VK_DELETE, 0);
    }
}

void TwwDBGrid::WMChar(TMessage& Message) {
    const unsigned char Ch = static_cast<unsigned char>(Message.CharCode());
    // Backspace (8) and printable characters go to the cell's control. Other control characters
    // take the base class's path.
    if ((IsMemoCell(Col(), Row()) || CellUsesControl(Col(), Row())) && CanEditGrid() &&
        (Ch == 8 || Ch >= 32)) {
        TWinControl* Control = nullptr;
        if (GetCellControl(Col(), Row(), Control) && Control && Control->Visible()) {
            Control->SetFocus();
            // Posted, not sent, so the control handles the messages of the focus change first. If
            // the cell has no visible control, as with a plain memo, the character is dropped.
            PostMessage(Control->Handle(), WM_CHAR, Ch, 0);
        }
        return;
    }
    TwwCustomDBGrid::WMChar(Message);
}

void TwwDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Options().Contains(dgFixedResizable) || Options().Contains(dgFixedEditable)) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        CalcSizingState(X, Y, FGridState, FFixedSizingIndex, FFixedSizingPos, FFixedSizingOfs, D);
        // Keeps just the columns fixed through FixedCols. With one indicator column and a value of
        // 2 these are grid columns 1 and 2; any other index is cleared.
        if (FFixedSizingIndex - IndicatorOffset() < 0 || FFixedSizingIndex - IndicatorOffset() >= FFixedCols)
            FFixedSizingIndex = -1;
        if (FGridState != gsColSizing) FGridState = gsNormal;
    }
    TwwCustomDBGrid::MouseDown(Button, Shift, X, Y);
    int C, R;
    CellAtPoint(X, Y, C, R);
    // The second press of a double click is left out, so that it does not act on the selection a
    // second time.
    if (!Shift.Contains(ssDouble) && C >= 0 && R >= 0) MultiSelectMouseDown(Button, Shift, C, R);
    if (Button != mbLeft) return;
    const bool DataCell = C >= IndicatorOffset() && R >= TitleOffset() && IsValidDataCell(C, R);
    // A click on the cell that is already current causes no cursor move, so its hidden control
    // would not appear by itself. The forced redraw brings it up.
    if (DataCell && (CanEditGrid() || IsSelectionCheckBoxColumn(C) || Options().Contains(dgMultiSelect)) &&
        C == Col() && R == Row()) {
        TWinControl* Control = nullptr;
        if (GetCellControl(C, R, Control) && Control && !Control->Visible()) RedrawCellSelected(C, R);
    }
    if (HandleAllocated()) Update();
    AnsiString Checked, Unchecked;
    if (DataCell && MayToggleCheckBox(C) && GetCheckBoxValues(C, R, Checked, Unchecked)) {
        const bool Single = EditControlOptions().Contains(ecoCheckboxSingleClick);
        // Exactly one kind of click toggles. With ecoCheckboxSingleClick it is the plain click,
        // and the second press of a double click does nothing; without it, only the double click
        // counts.
        if (Shift.Contains(ssDouble) != Single) {
            ToggleCheckBox(C, R);
            if (HandleAllocated()) Update();
        }
    }
}

void TwwDBGrid::MouseMove(TShiftState Shift, int X, int Y) {
    // Adding the offset keeps the distance between mouse and column edge from the moment of the
    // press. An edge at 100 grabbed at 98 has an offset of 2, so a mouse at 118 puts it at 120.
    if (Options().Contains(dgFixedResizable) && FGridState == gsColSizing && FFixedSizingIndex >= 0)
        FFixedSizingPos = X + FFixedSizingOfs;
    TwwCustomDBGrid::MouseMove(Shift, X, Y);
}

void TwwDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Options().Contains(dgFixedResizable) && FGridState == gsColSizing && FFixedSizingIndex >= 0) {
        TGridDrawInfo D;
        CalcDrawInfo(D);
        int Start = 0;
        // Adds up the space taken by the columns before the sized one. If they take 77 and the
        // edge was dropped at 120, the new width is 43.
        for (int C = 0; C < FFixedSizingIndex; ++C) Start += D.Horz.Advance(C);
        const int NewWidth = FFixedSizingPos - Start;
        // An edge dropped at or left of the column's start gives no usable width, so the old one
        // stays.
        if (NewWidth > 1) {
            SetColWidths(FFixedSizingIndex, NewWidth);
            NotifyFormDesigner(this);
        }
        // Sizing is marked as finished before the base class sees the release, so it does not
        // treat it as the end of a resize of its own.
        FFixedSizingIndex = -1;
        FGridState = gsNormal;
    }
    FFixedSizingIndex = -1;
    TwwCustomDBGrid::MouseUp(Button, Shift, X, Y);
}

void TwwDBGrid::ColWidthsChanged() {
    // A width change that arrives while a fixed column is being sized ends the sizing state before
    // the base class reacts.
    if (Options().Contains(dgFixedResizable) && FGridState == gsColSizing && FFixedSizingIndex >= 0 &&
        FFixedSizingIndex < TCustomGrid::FixedCols())
        FGridState = gsNormal;
    TwwCustomDBGrid::ColWidthsChanged();
}

// Finds the column edge under the mouse. The fixed part of the title area is handled here because
// fixed columns can be sized with dgFixedResizable; everything else goes to the base class.
void TwwDBGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                TGridDrawInfo& FixedInfo) {
    State = gsNormal;
    Index = -1;
    if (Options().Contains(dgColumnResize) && Options().Contains(dgFixedResizable) &&
        X <= FixedInfo.Horz.FixedBoundary + 3 && Y < FixedInfo.Vert.FixedBoundary) {
        FixedInfo.Horz.GridExtent = ClientWidth();
        FixedInfo.Vert.GridExtent = ClientHeight();
        const int W = FixedInfo.Horz.EffectiveLineWidth;
        const int Catch = W < 7 ? 7 : W, H = W < 7 ? (7 - W) / 2 : 0;
        int Sum = 0;
        for (int C = 0; C < ColCount(); ++C) {
            // A negative width counts as 0, so it does not pull the following edges to the left.
            Sum += std::max(0, ColWidths(C));
            if (Sum > FixedInfo.Horz.GridBoundary) break;
            if (Sum - H <= X && X <= Sum - H + Catch && C >= IndicatorOffset()) {
                State = gsColSizing;
                SizingPos = Sum;
                // The offset is measured from the mouse to the edge, and MouseMove adds it back
                // while dragging.
                SizingOfs = Sum - X;
                Index = C;
                return;
            }
            Sum += W;
        }
        // Inside this area but away from an edge the state stays normal, and the base class is not
        // asked.
        return;
    }
    TwwCustomDBGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
}

void TwwDBGrid::WMLButtonDblClk(TMessage& Message) {
    // The halves of LParam are signed: 0xFFFF means -1, a point just outside the window, and must
    // not be read as 65535.
    TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
             static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
    int C, R;
    CellAtPoint(P.x, P.y, C, R);
    // Cell and control type are read before the base class handles the message, since its handling
    // may move the cursor or scroll the grid.
    TField* F = C >= IndicatorOffset() && R >= TitleOffset() ? GetColField(C - IndicatorOffset()) : nullptr;
    AnsiString Kind, Params;
    if (F) GetFieldControlType(F->FieldName(), Kind, Params);
    const bool Memo = R >= 0 && C >= 0 && IsMemoCell(C, R);
    TwwCustomDBGrid::WMLButtonDblClk(Message);
    if (Kind == "RichEdit") {
        int Position = 1;
        // A double click on a rich text cell does the same as F2 in KeyDown.
        if (TWinControl* Rich = FindCellControl(NextToken(Params, ";", Position)))
            SendMessage(Rich->Handle(), WM_KEYDOWN, VK_F2, 0);
    } else if (Memo) {
        OpenMemoDialog();
    }
}

// In the form designer a nonzero result lets the grid handle the mouse itself. It gives one on a
// sizing edge and, with active data, on the column titles; elsewhere the designer keeps the click
// and selects the grid.
void TwwDBGrid::CMDesignHitTest(TMessage& Message) {
    TPoint P(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(Message.LParam))),
             static_cast<int16_t>(HiWord(static_cast<uintptr_t>(Message.LParam))));
    if (Sizing(P.x, P.y)) {
        Message.Result = -1;
        return;
    }
    int C, R;
    CellAtPoint(P.x, P.y, C, R);
    Message.Result =
        Options().Contains(dgTitles) && R == 0 && C >= IndicatorOffset() && DataLink()->Active() ? 1 : 0;
}
