/*
 * Builds and runs a modal lookup form: a grid over a data set, an incremental search box, an index
 * picker, and an optional status bar and buttons. A dialog component's Execute checks its data
 * sets and calls RunLookupDialog; NewLookupDlg copies the settings into the form before it is
 * shown, because DoShow reads them to order, size and place the controls. ApplyIndexOrder settles
 * column order and search field, ArrangeControls the sizes, and a change in the picker runs both
 * again. TwwCustomLookupDialog can search in a second data set and carry the chosen position back
 * to the first after an OK.
 */
#include "dataaware/wwidlg.h"

#include <algorithm>

#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwstr.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/OsInfo.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

ZELMOR_IMPLEMENT_ENUM(TwwDBLookupDlgOption, "opShowOKCancel", "opShowSearchBy", "opGroupControls",
                      "opFixFirstColumn", "opShowStatusBar", "opDisableReorderColumns")
ZELMOR_IMPLEMENT_CLASS(TwwTempKeyCombo, TwwKeyCombo)
ZELMOR_IMPLEMENT_COMPONENT(TwwLookupDlg, TForm)
ZELMOR_IMPLEMENT_CLASS(TwwCustomLookupDialog, TwwCustomDialog)
ZELMOR_IMPLEMENT_COMPONENT(TwwLookupDialog, TwwCustomLookupDialog)
ZELMOR_IMPLEMENT_COMPONENT(TwwSearchDialog, TwwCustomLookupDialog)

namespace {

bool IsTableOrClientDataSet(TDataSet* DataSet) {
    return ::IsClassNamed(DataSet, "TTable") || ::IsClassNamed(DataSet, "TClientDataSet");
}

// The fields of a ";"-separated list, in order.
std::vector<AnsiString> NonEmptyFieldNames(const AnsiString& Fields) {
    std::vector<AnsiString> names;
    size_t start = 0;
    while (start <= Fields.size()) {
        // The min turns "not found" into the end of the text, and start then lies one past it,
        // which ends the loop. "A; ;B" gives A and B, the blank part being dropped.
        const size_t end = std::min(Fields.find(';', start), Fields.size());
        AnsiString name = Trim(Fields.substr(start, end - start));
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

}  // namespace

// ---------------------------------------------------------------- index picker

void TwwTempKeyCombo::KeyDown(WORD& Key, TShiftState Shift) {
    // A plain Down on the closed list opens it instead of reaching the base class; Key is zeroed
    // so that nothing else acts on it.
    if (Key == VK_DOWN && !Shift.Contains(ssAlt) && !IsDroppedDown()) {
        SetFocus();
        SetDroppedDown(true);
        Key = 0;
        return;
    }
    TwwKeyCombo::KeyDown(Key, Shift);
}

void TwwTempKeyCombo::Change() {
    // The base class goes first, since the form reads the picker's text while it handles the
    // change.
    TwwKeyCombo::Change();
    if (Form) Form->wwKeyCombo1Change(this);
}

// ---------------------------------------------------------------- the form

TwwLookupDlg::TwwLookupDlg(TComponent* AOwner) : TForm(AOwner) {}

// SortByLabel and DataSource1 are used below, so they must exist once the inherited call has
// returned.
void TwwLookupDlg::AfterConstruction() {
    TForm::AfterConstruction();
    OKBtn = CreateDialogButton(this, bkOK);
    OKBtn->SetName("OKBtn");
    OKBtn->SetDefault(true);
    OKBtn->SetTabOrder(4);
    // A provisional place. ArrangeControls moves the two buttons only with opShowOKCancel; without
    // it they stay at 600, though still shown.
    OKBtn->SetTop(600);
    OKBtn->Show();
    CancelBtn = CreateDialogButton(this, bkCancel);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetTabOrder(5);
    CancelBtn->SetTop(600);
    CancelBtn->Show();
    wwKeyCombo1 = NewComponent<TwwTempKeyCombo>(this);
    wwKeyCombo1->SetName("wwKeyCombo1");
    wwKeyCombo1->Form = this;
    // Hidden until ArrangeControls has placed it, which happens only with opShowSearchBy.
    wwKeyCombo1->SetVisible(false);
    wwKeyCombo1->SetParent(this);
    wwKeyCombo1->SetShowHint(true);
    wwKeyCombo1->OnEnter = [this](TObject* S) { wwKeyCombo1Enter(S); };
    wwKeyCombo1->SetDataSource(DataSource1);
    SortByLabel->SetFocusControl(wwKeyCombo1);
}

void TwwLookupDlg::DescribeProperties(TPropertyTable& T) {
    using F = TwwLookupDlg;
    T.Field("SearchCharacterLabel", &F::SearchCharacterLabel);
    T.Field("SortByLabel", &F::SortByLabel);
    T.Field("wwDBGrid1", &F::wwDBGrid1);
    T.Field("wwIncrementalSearch1", &F::wwIncrementalSearch1);
    T.Field("StatusHeader", &F::StatusHeader);
    T.Field("UserButtonPanel", &F::UserButtonPanel);
    T.Field("UserButton1", &F::UserButton1);
    T.Field("UserButton2", &F::UserButton2);
    T.Field("DataSource1", &F::DataSource1);
    T.Handler("wwKeyCombo1Change", &F::wwKeyCombo1Change);
    T.Handler("FormKeyDown", &F::FormKeyDown);
    T.Handler("FormKeyUp", &F::FormKeyUp);
    T.Handler("FormCloseQuery", &F::FormCloseQuery);
    T.Handler("wwKeyCombo1Enter", &F::wwKeyCombo1Enter);
    T.Handler("wwDBGrid1DblClick", &F::wwDBGrid1DblClick);
    T.Handler("wwDBGrid1MouseDown", &F::wwDBGrid1MouseDown);
    T.Handler("wwDBGrid1ColumnMoved", &F::wwDBGrid1ColumnMoved);
    T.Handler("DataSource1DataChange", &F::DataSource1DataChange);
    T.Handler("UserButton1Click", &F::UserButton1Click);
    T.Handler("UserButton2Click", &F::UserButton2Click);
}

bool TwwLookupDlg::SearchesByField() { return wwKeyCombo1->IsFieldModeDataSet(DataSet); }

// Decides whether the search-by picker makes sense: DoShow drops opShowSearchBy without it, and
// ApplyIndexOrder then leaves the columns as they are. Both test DataSet for null before they ask.
bool TwwLookupDlg::HasIndexInformation() {
    return IsTableOrClientDataSet(DataSet) || IsPublishedProp(DataSet, "IndexDefs") || SearchesByField();
}

// A maximum of 0 means none was set and takes the screen's limit. On a screen of 1920 by 1080 the
// limits are 1880 and 880, so a MaxWidth of 0 becomes 1880 while 500 stays 500.
void TwwLookupDlg::LimitToScreen() {
    const int widest = Screen->Width() - 40, highest = Screen->Height() - 200;
    MaxWidth = MaxWidth == 0 ? widest : std::min(MaxWidth, widest);
    MaxHeight = MaxHeight == 0 ? highest : std::min(MaxHeight, highest);
}

void TwwLookupDlg::DoShow() {
    // While this is up, wwKeyCombo1Change keeps the search text. The local struct lowers it on
    // every way out, also when a handler throws.
    FShowingInProgress = true;
    struct TLower {
        bool& Flag;
        ~TLower() { Flag = false; }
    } lower{FShowingInProgress};
    if (DataSet && !HasIndexInformation()) Options.Exclude(opShowSearchBy);

    LimitToScreen();
    TRect work;
    GetWorkArea(work);
    // Both lambdas read the maximum at the time of the call, so they serve again after
    // OnInitDialog has changed it. With a work area from 0 to 1040 and a MaxHeight of 600 the top
    // is (1040 - 800) / 2 = 120.
    const auto centredTop = [&] { return (work.Top + work.Bottom - (MaxHeight + 200)) / 2; };
    const auto centredLeft = [&] { return (work.Left + work.Right - (MaxWidth + 40)) / 2; };
    SetTop(std::max(0, centredTop()));
    SetLeft(centredLeft());

    if (::IsClassNamed(OwnerComponent, "TwwDBLookupComboDlg"))
        wwIncrementalSearch1->SetSearchDelay(
            static_cast<int>(GetOrdPropByName(OwnerComponent, "SearchDelay")));
    wwIncrementalSearch1->OnPerformCustomSearch = GetOnPerformCustomSearchEvent(OwnerComponent);

    // -1 stands for no position of its own; ArrangeControls then centres the form on the screen.
    FExplicitLeft = -1;
    // Runs only before the first activation. A handler that changes a maximum but not the matching
    // position gets the form centred anew; a Left that differs afterwards is kept for
    // ArrangeControls, which would otherwise overwrite it.
    if (Assigned(OnInitDialog) && !FActivated) {
        const int leftBefore = Left(), topBefore = Top();
        const int maxWidthBefore = MaxWidth, maxHeightBefore = MaxHeight;
        OnInitDialog(this);
        if (MaxWidth != maxWidthBefore && Left() == leftBefore) SetLeft(centredLeft());
        if (MaxHeight != maxHeightBefore && Top() == topBefore) SetTop(centredTop());
        if (Left() != leftBefore) FExplicitLeft = Left();
    }

    if (!Options.Contains(opShowSearchBy)) wwKeyCombo1->SetDataSource(nullptr);
    DataSource1->SetDataSet(DataSet);
    ApplyIntlTexts();
    // The columns are put in order before ArrangeControls measures them, because it stretches
    // whichever column is last. All of this comes before the inherited DoShow.
    ApplyIndexOrder();
    wwIncrementalSearch1->SetPictureMaskFromField(PictureMaskFromField);
    ArrangeControls(false);
    if (Options.Contains(opShowSearchBy)) wwKeyCombo1->FillItems(wwDBGrid1);
    TForm::DoShow();
}

// Needs DefaultIntl to exist. It must run before ArrangeControls, which measures the labels and
// may swap the search caption for a shorter one.
void TwwLookupDlg::ApplyIntlTexts() {
    TwwSearchDialogIntl* texts = DefaultIntl->SearchDialog();
    Font()->SetStyle(DefaultIntl->DialogFontStyle());
    SearchCharacterLabel->SetCaption(texts->SearchCharLabel());
    SortByLabel->SetCaption(texts->SearchByLabel());
    wwIncrementalSearch1->SetHint(texts->SearchCharHint());
    wwKeyCombo1->SetHint(texts->SearchByHint());
}

void TwwLookupDlg::Activate() {
    // First activation only: coming back to the dialog from another window must not put the
    // initial text over what the user has typed. The same flag keeps DoShow from calling
    // OnInitDialog again.
    if (!FActivated) {
        if (wwIncrementalSearch1->Visible() && wwIncrementalSearch1->CanFocus())
            wwIncrementalSearch1->SetFocus();
        UpdateStatus();
        FActivated = true;
        if (!InitialSearchText.empty()) wwIncrementalSearch1->SetText(InitialSearchText);
        if (!wwIncrementalSearch1->Text().empty()) {
            // A box that shows its match searches at once; otherwise the caret goes behind the
            // text, so that typing continues it.
            if (wwIncrementalSearch1->ShowMatchText()) wwIncrementalSearch1->Search();
            else wwIncrementalSearch1->SetSelStart(static_cast<int>(wwIncrementalSearch1->Text().size()));
        }
    }
    TForm::Activate();
}

// The first change of the showing state makes a new window and lets that one
// show: the window is made again before anything (the modal loop, the focus,
// the placement of DoShow) has seen the first one.
void TwwLookupDlg::CMShowingChanged(TMessage& Message) {
    if (IsWindowsNT() && !FWindowRecreated) {
        // Raised before the call, so that the message for the new window takes the inherited path
        // instead of making yet another window.
        FWindowRecreated = true;
        RecreateWnd();
        return;
    }
    TForm::CMShowingChanged(Message);
}

// Makes the leftmost column the search field, but only where nothing better decides it: a grid
// that uses the data set's fields and a table with index fields are left to ApplyIndexOrder. It
// also runs after a column is dragged, so the column now in front is the one searched.
void TwwLookupDlg::UseFirstColumnAsSearchField() {
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (wwDBGrid1->UseTFields() || (table && table->IndexFieldCount() > 0)) return;
    if (wwDBGrid1->ColumnCount() == 0) return;
    wwIncrementalSearch1->SetSearchField(wwDBGrid1->Columns(0)->FieldName());
}

void TwwLookupDlg::ApplyIndexOrder() {
    UseFirstColumnAsSearchField();
    if (!DataSet || !HasIndexInformation()) return;
    // The first column remains the search field only for data sets without index information. Here
    // it is cleared, and the first index column found among the shown ones takes its place below.
    wwIncrementalSearch1->SetSearchField("");
    std::vector<AnsiString> ordering;
    // Collects the field names of the current order, leading one first. A TTable tells its index
    // fields itself; field mode turns the picker's text, a display label, back into a field name;
    // other data sets are asked for the definition their IndexName points to.
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (table) {
        for (int i = 0; i < table->IndexFieldCount(); ++i)
            ordering.push_back(table->IndexFields(i)->FieldName());
    } else if (::IsClassNamed(DataSet, "TClientDataSet") || !IsPublishedProp(DataSet, "IndexDefs") ||
               SearchesByField()) {
        AnsiString name = FieldNameByDisplayLabel(DataSet, wwKeyCombo1->Text());
        if (!name.empty()) ordering.push_back(name);
    } else if (auto* defs = dynamic_cast<TIndexDefs*>(GetObjectProp(DataSet, "IndexDefs"))) {
        // An unknown index name leaves the ordering empty, and names without a field in the data
        // set are dropped, so the loops below meet only fields that exist.
        if (TIndexDef* def = defs->FindDef(GetStrProp(DataSet, "IndexName")))
            for (const AnsiString& name : NonEmptyFieldNames(def->Fields()))
                if (DataSet->FindField(name)) ordering.push_back(name);
    }

    // Lives until either way out of the method, so it covers both forms of reordering.
    TControlsDisabled disabled(DataSet);
    const bool reorder = !Options.Contains(opDisableReorderColumns);
    if (wwDBGrid1->UseTFields()) {
        // The layout in Selected is applied again first, so that the moves start from it and not
        // from what an earlier choice in the picker left.
        if (!ordering.empty()) ApplySelectedToFields(DataSet, wwDBGrid1->Selected());
        int position = 0;
        for (const AnsiString& name : ordering) {
            TField* field = DataSet->FindField(name);
            // A hidden field does not use up a position. If City is hidden in an index on City and
            // Name, Name goes to 0 and becomes the search field.
            if (!field || !field->Visible()) continue;
            if (reorder) field->SetIndex(position);
            if (position == 0) wwIncrementalSearch1->SetSearchField(name);
            ++position;
        }
        return;
    }
    TStrings* lines = wwDBGrid1->Selected();
    int position = 0;
    for (const AnsiString& name : ordering) {
        int index = -1;
        if (!FindSelectedLine(lines, name, index)) continue;
        // Earlier names already fill the places below position. With lines Id, Name, City and the
        // order City, Name, the first move gives City, Id, Name and the second City, Name, Id.
        // With opDisableReorderColumns only the search field follows the index.
        if (reorder) lines->Move(index, position);
        if (position == 0) wwIncrementalSearch1->SetSearchField(name);
        ++position;
    }
    // The moves changed only the list of lines; this makes the grid take them over.
    wwDBGrid1->ApplySelected();
}

// Widens the last column if the columns are too narrow, then sizes the grid and stacks the
// controls downwards, with bottom holding the lower edge of what is placed so far. With
// ColumnsOnly, as after a change in the picker, only the column width is touched and the form
// keeps its size and place.
void TwwLookupDlg::ArrangeControls(bool ColumnsOnly) {
    const int frame = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 9;
    int needed = GetSystemMetrics(SM_CXHTHUMB) + 4;
    for (int c = 0; c < wwDBGrid1->ColCount(); ++c)
        needed += wwDBGrid1->ColWidths(c) + wwDBGrid1->GridLineWidth();
    const bool button1 = !UserButton1->Caption().empty(), button2 = !UserButton2->Caption().empty();

    // The narrowest grid under which the controls below still fit: the row of buttons, or without
    // OK and Cancel the sort label and the user buttons, and in either case the status bar if
    // asked for.
    int minimum;
    if (Options.Contains(opShowOKCancel)) {
        minimum = OKBtn->Width() + CancelBtn->Width() + 18;
        if (button1) minimum += UserButton1->Width() + 30;
        if (button2) minimum += UserButton2->Width() + 30;
    } else {
        minimum = SortByLabel->Left() + SortByLabel->Width() + 3;
        if (button1 && button2) minimum = std::max(minimum, UserButton1->Width() + UserButton2->Width() + 35);
        else if (button1 || button2) minimum = std::max(minimum, UserButton1->Width() + 35);
    }
    if (Options.Contains(opShowStatusBar)) minimum = std::max(minimum, StatusHeader->Width());

    // With 180 needed, a minimum of 250 and a last column of 60, that column becomes 130. The
    // width is read back, so needed grows by what the grid really accepted.
    if (needed < minimum && wwDBGrid1->ColCount() > 0) {
        const int last = wwDBGrid1->ColCount() - 1, before = wwDBGrid1->ColWidths(last);
        wwDBGrid1->SetColWidths(last, before + minimum - needed);
        needed += wwDBGrid1->ColWidths(last) - before;
    }
    if (ColumnsOnly) return;

    // Done again because OnInitDialog may have set new maxima after DoShow limited them.
    LimitToScreen();
    // The grid starts at its greatest height, and ShrinkToRows takes away what the rows do not
    // need. Width and scroll bar are settled first, so it works on the grid as it will be shown.
    wwDBGrid1->SetHeight(MaxHeight);
    const int oldGridWidth = wwDBGrid1->Width();
    // With 900 needed, a MaxWidth of 700 and a minimum of 250 the grid gets 700 and its scroll bar
    // stays as it was. The minimum wins over a smaller MaxWidth.
    wwDBGrid1->SetWidth(std::max(std::min(needed, MaxWidth), minimum));
    if (wwDBGrid1->Width() >= needed) wwDBGrid1->SetShowHorzScrollBar(false);
    wwDBGrid1->ShrinkToRows();
    // The form grows or shrinks by the same amount as the grid, which keeps the margins beside it.
    SetWidth(Width() + wwDBGrid1->Width() - oldGridWidth);
    SetLeft(FExplicitLeft != -1 ? FExplicitLeft : (Screen->Width() - Width()) / 2);

    SearchCharacterLabel->SetTop(8);
    // Scales the label's height with the screen: at 96 pixels per inch the box stands at 13 + 8 +
    // 3 = 24, at 120 at 16 + 8 + 3 = 27. Multiplying before dividing keeps the integer division
    // from losing the fraction.
    wwIncrementalSearch1->SetTop(PixelsPerInch() * 13 / 96 + SearchCharacterLabel->Top() + 3);
    wwDBGrid1->SetTop(wwIncrementalSearch1->Top() + wwIncrementalSearch1->Height() + 8);
    int bottom = wwDBGrid1->Top() + wwDBGrid1->Height();

    const bool userButtons = button1 || button2;
    if (Options.Contains(opShowStatusBar)) {
        auto* table = dynamic_cast<TTable*>(DataSet);
        // The bar shows a record's number and the record count, so it appears only for a table
        // whose records are numbered.
        if (table && table->Database() && table->IsSequenced()) StatusHeader->Show();
    }
    if (StatusHeader->Visible()) {
        // With buttons below, the bar overlaps the grid's edge by one pixel; without them it
        // stands apart, 10 below the grid.
        StatusHeader->SetTop(Options.Contains(opShowOKCancel) || userButtons ? bottom - 1 : bottom + 10);
        StatusHeader->SetLeft(wwDBGrid1->Left());
        StatusHeader->SetWidth(wwDBGrid1->Width());
        bottom = StatusHeader->Top() + StatusHeader->Height();
    }

    const int gridWidth = wwDBGrid1->Width();
    if (!Options.Contains(opShowSearchBy)) {
        wwIncrementalSearch1->SetWidth(gridWidth);
    } else if (Options.Contains(opGroupControls)) {
        // Search box and picker share the row above the grid with a gap of 20: a grid of 420 gives
        // each 200. Here bottom does not move, as nothing is added under the grid.
        const int half = (gridWidth - 20) / 2;
        wwIncrementalSearch1->SetWidth(half);
        wwKeyCombo1->SetBounds(wwIncrementalSearch1->Left() + half + 20, wwIncrementalSearch1->Top(), half,
                               wwKeyCombo1->Height());
        SortByLabel->SetLeft(wwKeyCombo1->Left());
        SortByLabel->SetTop(SearchCharacterLabel->Top());
        SortByLabel->Show();
        wwKeyCombo1->Show();
        wwKeyCombo1->SetTabOrder(1);
    } else {
        // The box gets the full width and the picker goes under the grid with its label, so bottom
        // moves down to the picker's lower edge.
        wwIncrementalSearch1->SetWidth(gridWidth);
        SortByLabel->SetTop(bottom + 8);
        SortByLabel->SetLeft(SearchCharacterLabel->Left());
        SortByLabel->Show();
        wwKeyCombo1->SetBounds(wwDBGrid1->Left(), SortByLabel->Top() + SortByLabel->Height() + 3, gridWidth,
                               wwKeyCombo1->Height());
        wwKeyCombo1->Show();
        bottom = wwKeyCombo1->Top() + wwKeyCombo1->Height();
    }

    if (userButtons) {
        UserButtonPanel->SetTop(bottom + 5);
        int right = 0;
        if (button1) {
            UserButton1->SetLeft(10);
            UserButton1->Show();
            right = UserButton1->Left() + UserButton1->Width();
        }
        if (button2) {
            UserButton2->SetLeft(button1 ? right + 15 : 15);
            UserButton2->Show();
            right = UserButton2->Left() + UserButton2->Width();
        }
        // Beside OK and Cancel the panel ends 10 past its last button, so as to leave them room in
        // the same row; alone it takes the grid's width.
        UserButtonPanel->SetWidth(Options.Contains(opShowOKCancel) ? right + 10 : gridWidth);
        UserButtonPanel->Show();
    }

    if (Options.Contains(opShowOKCancel)) {
        const int shift = gridWidth == minimum ? 5 : 0;
        for (TButton* button : {OKBtn, CancelBtn}) {
            button->SetTabStop(true);
            button->SetTop(bottom + 13);
        }
        // Counted from the form's right edge, so the form's width has to be settled before. At a
        // width of 400 with buttons of 75, OK stands at 214 and Cancel at 302, which leaves 13
        // between them.
        OKBtn->SetLeft(Width() - 2 * OKBtn->Width() - 36 + shift);
        CancelBtn->SetLeft(Width() - CancelBtn->Width() - 23 + shift);
        SetHeight(OKBtn->Top() + OKBtn->Height() + frame);
    } else if (userButtons) {
        SetHeight(UserButtonPanel->Top() + UserButtonPanel->Height() + frame);
    } else {
        SetHeight(bottom + frame);
    }

    // Checked last, when the box has its final width: at half the grid's width the full caption
    // could run into the picker's label beside it.
    if (Options.Contains(opShowSearchBy) && Options.Contains(opGroupControls) &&
        wwIncrementalSearch1->Width() < SearchCharacterLabel->Width())
        SearchCharacterLabel->SetCaption(DefaultIntl->SearchDialog()->SearchCharShortLabel());
}

void TwwLookupDlg::UpdateStatus() {
    if (Showing()) Repaint();
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (!table || !table->Active() || !table->IsSequenced()) return;
    // The status is information only: a database error while the position is read leaves the
    // earlier text and does not disturb the dialog.
    try {
        // Brings the table's cursor to the current record, so that the number read next belongs to
        // the row shown.
        table->UpdateCursorPos();
        const int number = table->RecNo(), count = table->RecordCount();
        TwwSearchDialogIntl* texts = DefaultIntl->SearchDialog();
        StatusHeader->Sections()->SetStrings(0, TrimRight(table->TableName()));
        StatusHeader->Sections()->SetStrings(1, texts->StatusRecLabel() + " " + IntToStr(number) + " " +
                                                    texts->StatusOfLabel() + " " + IntToStr(count));
    } catch (const EDatabaseError&) {
    }
}

void TwwLookupDlg::wwKeyCombo1Change(TObject*) {
    // Text typed for the former search field has no meaning for the new one. While the form is
    // being shown the text is kept.
    if (!FShowingInProgress) wwIncrementalSearch1->Clear();
    ApplyIndexOrder();
    // The moves may have put another column last, so the widths are checked again, without
    // resizing the form under the user.
    ArrangeControls(true);
    // While the list is open the focus stays in the picker, so that the user can go on through its
    // items.
    if (!wwKeyCombo1->IsDroppedDown() && wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
    if (Assigned(OnSortChange)) OnSortChange(this);
}

void TwwLookupDlg::wwKeyCombo1Enter(TObject*) {}

void TwwLookupDlg::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    // A key handed to the grid comes through the preview once more: it is the grid's.
    if (ActiveControl() == wwKeyCombo1 || FForwardingKey) return;
    switch (Key) {
    case VK_RETURN:
        if (OKBtn->CanFocus()) OKBtn->SetFocus();
        // Setting the result ends the modal loop by way of FormCloseQuery, which may still refuse.
        SetModalResult(mrOk);
        Key = 0;
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: {
        FForwardingKey = true;
        // Lowers the flag even if the grid's move to another record throws; left up, it would make
        // the form ignore every later key.
        struct TLower {
            bool& Flag;
            ~TLower() { Flag = false; }
        } lower{FForwardingKey};
        // The grid takes the focus for its moves; the user goes on typing where he was.
        TWinControl* typing = ActiveControl();
        wwDBGrid1->Perform(WM_KEYDOWN, Key, 0);
        if (typing && ActiveControl() != typing && typing->CanFocus()) typing->SetFocus();
        Key = 0;
    } break;
    default: break;
    }
}

void TwwLookupDlg::FormKeyUp(TObject*, WORD& Key, TShiftState) {
    // FormKeyDown leaves the picker's keys alone, so Enter and Escape pressed there are dealt with
    // on release: the list closes and typing goes on in the search box.
    if (ActiveControl() != wwKeyCombo1 || (Key != VK_RETURN && Key != VK_ESCAPE)) return;
    wwKeyCombo1->SetDroppedDown(false);
    if (wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
}

void TwwLookupDlg::FormCloseQuery(TObject*, bool& CanClose) {
    // With the list open, a request to close is taken as meant for the list, and the dialog stays.
    if (wwKeyCombo1->IsDroppedDown()) {
        CanClose = false;
        return;
    }
    // Searches for the typed text without waiting for the search delay, so the row is the right
    // one before the caller uses it. This and OnCloseDialog run for Cancel as well as for OK.
    wwIncrementalSearch1->SearchNow();
    if (Assigned(OnCloseDialog)) OnCloseDialog(this);
}

void TwwLookupDlg::wwDBGrid1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    int col = 0, row = 0;
    wwDBGrid1->CellAtPointW(X, Y, col, row);
    // A double click event brings no coordinates, so the kind of cell is noted at the mouse press
    // that comes before it.
    FMemoCellClicked = wwDBGrid1->IsMemoCell(col, row);
}

void TwwLookupDlg::wwDBGrid1DblClick(TObject*) {
    // In a grid that can be edited a double click does not choose a row. Otherwise it does, except
    // on a memo cell, which is left to the grid unless its memo dialog is disabled.
    if (wwDBGrid1->CanEditGrid()) return;
    if (!FMemoCellClicked || wwDBGrid1->MemoAttributes().Contains(mDisableDialog)) SetModalResult(mrOk);
}

void TwwLookupDlg::wwDBGrid1ColumnMoved(TObject*, int, int) { UseFirstColumnAsSearchField(); }

void TwwLookupDlg::DataSource1DataChange(TObject*, TField*) {
    // This runs at every move in the data set, so the work is spared when the bar is hidden.
    if (StatusHeader->Visible()) UpdateStatus();
}

void TwwLookupDlg::UserButton1Click(TObject*) {
    if (Assigned(OnUserButton1Click)) OnUserButton1Click(this, DataSet);
}

void TwwLookupDlg::UserButton2Click(TObject*) {
    if (Assigned(OnUserButton2Click)) OnUserButton2Click(this, DataSet);
}

// ---------------------------------------------------------------- running it

void FillSelectedFromFields(TStrings* Lines, TDataSet* DataSet) {
    // Cleared before the test, so an inactive data set gives a message and an empty list, never
    // old lines.
    Lines->Clear();
    if (!DataSet || !DataSet->Active()) {
        MessageDlg("DataSet for this component must be active.", mtInformation, {mbOK}, 0);
        return;
    }
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* field = DataSet->Fields()->Fields(i);
        if (!field->Visible()) continue;
        // Four parts divided by tabs: field name, width, title and the letter F. A field CITY, 15
        // wide and labelled City, gives CITY, 15, City, F.
        Lines->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" +
                   field->DisplayLabel() + "\tF");
    }
}

TwwLookupDlg* NewLookupDlg(const TwwLookupDialogSettings& S) {
    auto* form = NewComponent<TwwLookupDlg>(Application);
    // Until it is returned the form has no other holder that would free it early, so a failure in
    // any setting frees it here and passes the error on.
    try {
        form->SetCaption(S.Caption);
        // An ordinary form would open behind an active one that stays on top, and being modal it
        // would block that one.
        if (S.ActiveForm && S.ActiveForm->FormStyle() == fsStayOnTop) form->SetFormStyle(fsStayOnTop);
        TwwDBGrid* grid = form->wwDBGrid1;
        if (S.Selected && S.Selected->Count() > 0) grid->Selected()->Assign(S.Selected);
        else FillSelectedFromFields(grid->Selected(), S.DataSet);

        form->OwnerComponent = S.OwnerComponent;
        if (S.OwnerComponent) {
            // The lists are replaced only if the owner has one; otherwise the grid keeps its own.
            if (TStrings* masks = GetPictureMasks(PictureMasksOwner(S.OwnerComponent, S.DataSet)))
                grid->PictureMasks()->Assign(masks);
            if (TStrings* types = GetControlType(ControlTypeOwner(S.OwnerComponent, S.DataSet)))
                grid->ControlType()->Assign(types);
        }
        grid->SetUseTFields(S.UseTFields);
        grid->SetOptions(S.GridOptions);
        if (S.GridOptions.Contains(dgMultiSelect))
            grid->SetMultiSelectOptions({msoAutoUnselect, msoShiftSelect});
        grid->SetColor(S.GridColor);
        grid->SetTitleAlignment(S.GridTitleAlignment);

        form->DataSet = S.DataSet;
        // Works on the data set's own fields and not on a copy in the form, so other users of the
        // data set can see the change.
        if (S.Selected && S.Selected->Count() > 0 && S.UseTFields)
            ApplySelectedToFields(S.DataSet, S.Selected);
        form->Options = S.Options;
        form->MaxWidth = S.MaxWidth;
        form->MaxHeight = S.MaxHeight;
        form->InitialSearchText = S.InitialSearchText;
        form->PictureMaskFromField = S.PictureMaskFromField;
        form->OnSortChange = S.OnSortChange;
        form->OnCloseDialog = S.OnCloseDialog;
        form->OnInitDialog = S.OnInitDialog;
        form->OnUserButton1Click = S.OnUserButton1Click;
        form->OnUserButton2Click = S.OnUserButton2Click;
        form->wwIncrementalSearch1->SetCharCase(S.CharCase);
        grid->SetFixedCols(S.Options.Contains(opFixFirstColumn) ? 1 : 0);
        form->UserButton1->SetCaption(S.UserButton1Caption);
        form->UserButton2->SetCaption(S.UserButton2Caption);
    } catch (...) {
        form->Free();
        throw;
    }
    return form;
}

bool RunLookupDialog(const TwwLookupDialogSettings& S) {
    TwwLookupDlg* form = NewLookupDlg(S);
    struct TEnd {
        TwwLookupDlg* Form;
        ~TEnd() {
            // The data set is detached before the form goes, as it belongs to the caller and lives
            // on. This runs after the result has been compared, and also when ShowModal throws.
            Form->DataSource1->SetDataSet(nullptr);
            Form->Free();
        }
    } end{form};
    return form->ShowModal() == mrOk;
}

// ---------------------------------------------------------------- the dialog components

TwwCustomLookupDialog::TwwCustomLookupDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), FSelected(std::make_unique<TStringList>()),
      FControlType(std::make_unique<TStringList>()), FPictureMasks(std::make_unique<TStringList>()) {}

TwwCustomLookupDialog::~TwwCustomLookupDialog() = default;

void TwwCustomLookupDialog::DescribeProperties(TPropertyTable& T) {
    using D = TwwCustomLookupDialog;
    DescribeLookupDialogSettings<D>(T);
    T.Property("Selected", &D::Selected, &D::SetSelected);
    T.Property("CharCase", &D::CharCase, &D::SetCharCase);
    T.Property("UseTFields", &D::UseTFields, &D::SetUseTFields).Default(true);
    T.Event("OnPerformCustomSearch", &D::OnPerformCustomSearch);
}

void TwwCustomLookupDialog::SetSelected(TStrings* Value) { FSelected->Assign(Value); }
void TwwCustomLookupDialog::SetControlType(TStrings* Value) { FControlType->Assign(Value); }
void TwwCustomLookupDialog::SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }

void TwwCustomLookupDialog::SetFirstDataSet(TDataSet* Value) {
    // The notice for the former data set is withdrawn and one for the new is asked for, so that
    // Notification can clear the pointer when the data set is destroyed.
    if (FFirstDataSet) FFirstDataSet->RemoveFreeNotification(this);
    FFirstDataSet = Value;
    if (Value) Value->FreeNotification(this);
}

void TwwCustomLookupDialog::SetSearchTableValue(TDataSet* Value) {
    if (FSearchTable) FSearchTable->RemoveFreeNotification(this);
    FSearchTable = Value;
    if (Value) Value->FreeNotification(this);
}

void TwwCustomLookupDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomDialog::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Two separate tests, because both pointers may hold the same data set.
    if (AComponent == FFirstDataSet) FFirstDataSet = nullptr;
    if (AComponent == FSearchTable) FSearchTable = nullptr;
}

TDataSet* TwwCustomLookupDialog::GetPrimaryDataSet() {
    // Reached only in a class that does not override the method.
    throw EInvalidOperation(
        "Derived classes of \"TwwCustomLookupDialog\" must implement function \"GetPrimaryDataSet\"");
}

void TwwCustomLookupDialog::DoSyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet) {
    if (Assigned(OnSyncDataSets)) OnSyncDataSets(this, MoveDataSet, BaseDataSet);
}

bool TwwCustomLookupDialog::Execute() {
    // The user searches in shadow, and only an OK moves search to the row found. Without a shadow
    // the dialog runs on the search table itself, whose position then changes even on Cancel.
    TDataSet* search = FSearchTable;
    TDataSet* shadow = FFirstDataSet;
    if (!shadow) {
        if (!search) {
            WarnUser("You must define a searchTable.");
            return false;
        }
        return RunLookupDialog(LookupDialogSettingsOf(*this, search));
    }
    // One object in both roles could not keep its place while the user searches, so a Cancel would
    // have nothing to go back to.
    if (search == shadow) {
        WarnUser(
            "Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, but each "
            "must reference the same physical table.");
        return false;
    }
    // Two objects over one physical table are told by database and table name, without regard to
    // case. A shadow with no search table passes, and nothing is then carried over on either side
    // of the dialog.
    if (search && (!EqualsIgnoreCase(GetDatabaseName(shadow), GetDatabaseName(search)) ||
                   !EqualsIgnoreCase(GetTableNameProp(shadow), GetTableNameProp(search)))) {
        WarnUser(
            "Your SearchTable and ShadowSearchTable must reference two distinct TDataSet objects, and each "
            "must reference the same physical table.");
        return false;
    }
    auto* shadowTable = dynamic_cast<TTable*>(shadow);
    if (shadowTable && !shadowTable->Database()) {
        WarnUser("No se puede abrir la tabla de b\xFAsqueda.");
        return false;
    }
    if (!shadow->Active() || (search && !search->Active())) {
        WarnUser("Search Table is not active.");
        return false;
    }
    auto* searchTable = dynamic_cast<TTable*>(search);
    if (search) {
        if (auto* ww = dynamic_cast<TwwTable*>(shadow)) {
            // The shadow takes over the search table's range where SQL tables are kept in step by
            // ranges; otherwise a range that narrowed an earlier search is lifted, so that all
            // rows can be found again.
            if (IsSQLBasedTable(ww) && ww->SyncSQLByRange()) {
                if (dynamic_cast<TwwTable*>(search)) ApplyRangeFromDataSet(ww, search);
            } else if (ww->NarrowSearch()) {
                ww->CancelRange();
            }
        }
        try {
            // GotoCurrent works between two TTables only. For other data sets the OnSyncDataSets
            // handler has to carry the position; without one the shadow stays where it is.
            if (shadowTable && searchTable) shadowTable->GotoCurrent(searchTable);
            else DoSyncDataSets(shadow, search);
        } catch (const Exception&) {
            // The dialog opens wherever the shadow stands.
        }
    }
    const bool ok = RunLookupDialog(LookupDialogSettingsOf(*this, shadow));
    if (ok && search) {
        // The way back mirrors the way in: range first, then position, because the row has to lie
        // inside the range before the search table can go to it.
        auto* ww = dynamic_cast<TwwTable*>(search);
        if (ww && IsSQLBasedTable(ww) && ww->SyncSQLByRange() && dynamic_cast<TwwTable*>(shadow))
            ApplyRangeFromDataSet(ww, shadow);
        // Bof and Eof together mean that the shadow is empty and there is no row to go to. Unlike
        // before the dialog, an error in this move reaches the caller.
        if (!(shadow->Bof() && shadow->Eof())) {
            if (shadowTable && searchTable) searchTable->GotoCurrent(shadowTable);
            else DoSyncDataSets(search, shadow);
        }
    }
    return ok;
}

TwwLookupDialog::TwwLookupDialog(TComponent* AOwner) : TwwCustomLookupDialog(AOwner) { SetCaption("Lookup"); }

void TwwLookupDialog::DescribeProperties(TPropertyTable& T) {
    T.Property("LookupTable", &TwwLookupDialog::LookupTable, &TwwLookupDialog::SetLookupTable);
}

// Runs on the lookup table itself with no second data set, so the table is left on the row where
// the user stopped, whichever button closed the dialog.
bool TwwLookupDialog::Execute() {
    if (!LookupTable()) {
        WarnUser("You must define a lookupTable.");
        return false;
    }
    if (!LookupTable()->Active()) {
        WarnUser("Search Table is not active.");
        return false;
    }
    return RunLookupDialog(LookupDialogSettingsOf(*this, LookupTable()));
}

void TwwSearchDialog::DescribeProperties(TPropertyTable& T) {
    T.Property("SearchTable", &TwwSearchDialog::SearchTable, &TwwSearchDialog::SetSearchTable);
    T.Property("ShadowSearchTable", &TwwSearchDialog::ShadowSearchTable,
               &TwwSearchDialog::SetShadowSearchTable);
    T.Event("OnSyncDataSets", &TwwSearchDialog::OnSyncDataSets);
}
