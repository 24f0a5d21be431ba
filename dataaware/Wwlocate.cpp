/*
 * The code finds a record by the value of one field and puts a modal form in front of that search.
 * FindFieldValue tries its roads in a fixed order: the table's key search, the data set's Locate,
 * a walk of the data set itself, then a scan of a cloned engine cursor. They share one upper-cased
 * search text, and past the key search a common clean-up puts the data set back after a miss.
 * TwwLocateDialog::Execute builds a TwwLocateDlg, fills it from the remembered choices, runs it
 * and reads the choices back before freeing it. The form's buttons call FindMatch, which turns the
 * chosen label back into a field name and calls FindFieldValue.
 */
#include "dataaware/Wwlocate.h"

#include "dataaware/Wwintl.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwcommon.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwstr.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"

namespace {

// The text of a field of an engine record, by the field's type.
AnsiString RawFieldText(const TDbfTable& Table, const char* Record, int Index, TFieldType Type) {
    // A blank number, date or boolean reads as empty text, so an exact search for 0 does not hit a
    // record that was never filled in.
    if (Table.IsBlank(Record, Index) && Type != ftString) return {};
    switch (Type) {
    case ftString: return Table.GetText(Record, Index);
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint: return IntToStr(static_cast<int64_t>(Table.GetNumber(Record, Index)));
    case ftBoolean: return Table.GetBoolean(Record, Index) ? "True" : "False";
    case ftFloat:
    case ftCurrency:
    case ftBCD: return FloatToStr(Table.GetNumber(Record, Index));
    case ftDate:
    case ftDateTime: return DateToStr(Table.GetDate(Record, Index));
    case ftTime: return TimeToStr(Table.GetNumber(Record, Index));
    default: return {};
    }
}

// An exact search of a number field compares numbers: "1,5" finds 1,50.
bool NumberMatches(const AnsiString& Value, const AnsiString& SearchText) {
    // An empty value is refused here, so a blank field never counts as equal to 0.
    if (!IsFloatText(SearchText) || Value.empty()) return false;
    long double wanted, held;
    return TryStrToFloat(SearchText, wanted) && TryStrToFloat(Value, held) && wanted == held;
}

// Float fields compare as numbers in an exact search, because the typed text and the field's text
// may write the same number differently. An empty search text goes to the text comparison instead,
// where it equals a blank field.
bool ValueMatches(TField* Field, const AnsiString& Value, const AnsiString& SearchText, int MatchType,
                  bool CaseSensitive) {
    if (MatchType == mtExactMatch && IsFloatFieldType(Field->DataType()) && !SearchText.empty())
        return NumberMatches(Value, SearchText);
    return TextMatches(Value, SearchText, MatchType, CaseSensitive);
}

// Without a definition for the current index the answer is false, so the index is treated as one
// that ignores case.
bool IndexIsCaseSensitive(TTable* Table) {
    TIndexDef* def = Table->IndexDefs()->FindDef(Table->IndexName());
    return def && !def->Options().Contains(ixCaseInsensitive);
}

// IndexFieldNames wins over IndexName when it is set. Of "City;Name" the result is "City", the one
// field by which the index can be searched alone.
AnsiString FirstIndexField(TTable* Table) {
    AnsiString fields = Table->IndexFieldNames().empty() ? GetIndexFieldsOfIndex(Table, Table->IndexName())
                                                         : Table->IndexFieldNames();
    int position = 1;
    return NextToken(fields, ";", position);
}

// The key-search road, for a field that leads the table's current index.
// Gives 1 found, 0 not found, -1 when the general search must run (Ordered:
// it runs in index order and stops at the first record that does not match).
int SearchByKey(TTable* Table, TField* Field, const AnsiString& Search, int MatchType, bool CaseSensitive,
                bool FromFirst, bool& Ordered) {
    if (TableUsesQuery(Table) || Field->IsBlob()) return -1;
    // The index definitions are refreshed before they are read: both the leading field and the
    // case rule below depend on them.
    RefreshIndexDefs(Table);
    const AnsiString first = FirstIndexField(Table);
    if (first.empty() || !Table->FindField(first) || !SameText(first, Field->FieldName())) return -1;
    const bool isString = Field->DataType() == ftString;
    // The index must sort by the same case rule as the search. Where case counts, "Smith" and
    // "SMITH" stand apart in the index, and a search that ignores case could miss one of them.
    if (isString && IndexIsCaseSensitive(Table) != CaseSensitive) return -1;
    auto folded = [CaseSensitive](const AnsiString& Text) {
        return CaseSensitive ? Text : AnsiUpperCase(Text);
    };
    const AnsiString current = folded(Field->AsString());
    // Going on from a record that already equals the text must not use the key, since FindKey
    // could land on the same value again. The result is then -1 and the general search steps on to
    // the next duplicate.
    if (MatchType == mtExactMatch && Field->DataType() != ftBoolean && (FromFirst || current != Search)) {
        // Text that is not a number cannot equal a number key, so this is a plain miss and no
        // conversion is tried.
        if (FieldCategory(Field->DataType()) == TFieldCategory::Number && !IsFloatText(Search)) return 0;
        return Table->FindKey({KeyValueForField(Field, Search)}) ? 1 : 0;
    }
    if (MatchType != mtPartialMatchStart || !isString) return -1;
    // Set before the returns below, because the caller reads it when the result is -1: the matches
    // then lie side by side in index order.
    Ordered = true;
    // The current record already begins with the text, so the next match, if there is one, is the
    // very next record. The ordered scan finds that out in one step.
    if (!FromFirst && current.compare(0, Search.size(), Search) == 0) return -1;
    // The text sorts before the current value, so its matches lie behind. With "AB" typed and "CD"
    // current, nothing further on can begin with "AB".
    if (!FromFirst && Search < current) return 0;
    // FindNearest stops at the first key not below the text, which need not match, so the prefix
    // is checked afterwards. "SM" landing on "SMITH" gives 1; "SN" landing on "TAYLOR" gives 0 and
    // the table stays on "TAYLOR".
    Table->FindNearest({Search});
    return folded(Field->AsString()).compare(0, Search.size(), Search) == 0 ? 1 : 0;
}

}  // namespace

// Just the value is folded here; a search text passed in lower case without CaseSensitive would
// not match. An empty search text matches every value in the two partial modes, but in the exact
// mode just an empty value. A value shorter than the search text fails the prefix test: "AB" does
// not begin with "ABC".
bool TextMatches(const AnsiString& Value, const AnsiString& SearchText, int MatchType, bool CaseSensitive) {
    const AnsiString value = CaseSensitive ? Value : AnsiUpperCase(Value);
    switch (MatchType) {
    case mtExactMatch: return value == SearchText;
    case mtPartialMatchStart: return value.compare(0, SearchText.size(), SearchText) == 0;
    case mtPartialMatchAny: return value.find(SearchText) != AnsiString::npos;
    default: return false;
    }
}

bool MemoMatches(TField* Field, const AnsiString& SearchText, TCustomRichEdit* RichEdit, bool CaseSensitive,
                 int MatchType) {
    AnsiString text = Field->AsString();
    if (RichEdit) {
        // Plain-text mode must be off before loading, so that the control reads the formatting
        // codes as formatting. Otherwise the codes would become part of the text that is searched.
        RichEdit->SetPlainText(false);
        TStringStream stream(text);
        RichEdit->Lines()->LoadFromStream(stream);
        text = RichEdit->Text();
    }
    return TextMatches(text, SearchText, MatchType, CaseSensitive);
}

bool FindFieldValue(bool FromFirst, TDataSet* DataSet, const AnsiString& FieldName,
                    const AnsiString& SearchText, int MatchType, bool CaseSensitive, bool UseLocate) {
    // A pending edit is settled before anything moves the data set, and UpdateCursorPos below
    // brings the engine's cursor to the current record, from which the searches start.
    DataSet->CheckBrowseMode();
    TField* field = DataSet->FindField(FieldName);
    if (!field) {
        MessageDlg("Field " + FieldName + " not found.", mtWarning, {mbOK}, 0);
        return false;
    }
    DataSet->UpdateCursorPos();
    // The folded text serves the comparisons made here. Locate further down gets SearchText as
    // typed, with its own option for case.
    const AnsiString search = CaseSensitive ? SearchText : AnsiUpperCase(SearchText);
    const bool isMemo = field->IsBlob();
    bool ordered = false;
    if (auto* table = dynamic_cast<TTable*>(DataSet)) {
        int byKey = SearchByKey(table, field, search, MatchType, CaseSensitive, FromFirst, ordered);
        // Both outcomes of the key search end here, before the bookmark is taken, so the clean-up
        // below does not apply to them.
        if (byKey >= 0) return byKey == 1;
    }

    TwwHourGlass hourGlass;
    TBookmark start = DataSet->GetBookmark();
    bool found = false;
    std::unique_ptr<TControlsDisabled> disabled;
    TCustomRichEdit* richEdit = nullptr;
    // Runs on every way out, exceptions included. It must be declared after the variables it uses:
    // locals are destroyed in reverse order, so they are still alive when it runs. Each successful
    // path therefore has to set found before returning, or the data set would be sent back to
    // where it started.
    TwwFinally done([&] {
        disabled.reset();
        if (!found && !start.empty() && DataSet->BookmarkValid(start)) DataSet->GotoBookmark(start);
        if (richEdit) richEdit->Free();
    });
    auto matches = [&](const AnsiString& Value) {
        return ValueMatches(field, Value, search, MatchType, CaseSensitive);
    };
    // Each memo that holds rich text is read as its plain text, through one
    // hidden rich edit made on the first such record.
    auto memoMatches = [&] {
        // The test is made per record, so one memo field may hold rich text in some records and
        // plain text in others. The control is made once, reused, and freed by the clean-up above.
        if (IsRichTextField(field, true) && !richEdit) {
            TComponent* owner = Screen ? static_cast<TComponent*>(Screen->ActiveForm()) : nullptr;
            richEdit = NewComponent<TRichEdit>(owner);
            richEdit->SetVisible(false);
        }
        return MemoMatches(field, search, IsRichTextField(field, true) ? richEdit : nullptr, CaseSensitive,
                           MatchType);
    };

    if (FromFirst) {
        DataSet->First();
        if (DataSet->IsEmpty()) return false;
        // The first record is tested on its own because the walks and the scan below begin with
        // Next. Without this a match there would be passed over.
        found = isMemo ? memoMatches() : matches(field->AsString());
        if (found) return true;
    }
    if (isMemo) {
        // This walk moves the data set itself, so its controls are kept quiet until the clean-up
        // enables them again.
        disabled = std::make_unique<TControlsDisabled>(DataSet);
        for (DataSet->Next(); !DataSet->Eof(); DataSet->Next())
            if ((found = memoMatches())) return true;
        return false;
    }
    const bool calculated = field->FieldKind() != fkData;
    // Locate starts from the beginning and has no option for text in the middle, so it serves
    // neither a search after the current record nor mtPartialMatchAny. Calculated and lookup
    // fields are kept away from it too.
    if (FromFirst && (MatchType == mtExactMatch || MatchType == mtPartialMatchStart) && !calculated &&
        (UseLocate ||
         (DefaultIntl->ADO()->UseLocateWhenFindingValue() && IsClassNamed(DataSet, "TCustomADODataSet")))) {
        TLocateOptions options;
        if (!CaseSensitive) options.Include(loCaseInsensitive);
        if (MatchType == mtPartialMatchStart) options.Include(loPartialKey);
        found = DataSet->Locate(FieldName, SearchText, options);
        return found;
    }
    if (IsCalcLookupOrNonBDEField(field)) {
        disabled = std::make_unique<TControlsDisabled>(DataSet);
        for (DataSet->Next(); !DataSet->Eof(); DataSet->Next()) {
            if ((found = matches(field->AsString()))) return true;
            // In index order the matches are adjacent, so the first record that fails ends the
            // search. For "SM" after "SMITH", "SMYTHE" is a hit while "TAYLOR" ends it.
            if (ordered) return false;
        }
        return false;
    }
    // Straight from the engine: one field of each record, nothing scrolls
    // and no control hears of it until the hit.
    std::unique_ptr<TDbfCursor> cursor = DataSet->CloneCursor();
    if (!cursor) return false;
    const TDbfTable& table = cursor->Table();
    // FieldNo counts from 1 and the engine's columns from 0. A field without a column of its own
    // gives a negative index and is not searched.
    const int index = field->FieldNo() - 1;
    if (index < 0) return false;
    if (!cursor->OnRecord() && !cursor->First()) return false;
    // The scan starts past the cursor's record, which was either tested above or is the one to
    // search after.
    while (cursor->Next()) {
        if (matches(RawFieldText(table, cursor->Record(), index, field->DataType()))) {
            // Set before the jump, so that the clean-up does not undo it. The data set itself
            // moves once, straight to the record number of the hit.
            found = true;
            DataSet->GotoBookmark(TDataSet::BookmarkOfRecNo(cursor->RecNo()));
            return true;
        }
        if (ordered) return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The locate dialog
// ---------------------------------------------------------------------------

ZELMOR_IMPLEMENT_ENUM(TwwLocateMatchType, "mtExactMatch", "mtPartialMatchStart", "mtPartialMatchAny")
ZELMOR_IMPLEMENT_ENUM(TwwFieldSortType, "fsSortByFieldNo", "fsSortByFieldName")
ZELMOR_IMPLEMENT_ENUM(TwwDefaultButtonType, "dbFindFirst", "dbFindNext")
ZELMOR_IMPLEMENT_ENUM(TwwFieldSelection, "fsAllFields", "fsVisibleFields")
ZELMOR_IMPLEMENT_ENUM(TwwLocateDlgOption, "ldoCaseSensitiveBelow", "ldoCloseOnMatch", "ldoPreserveSearchText")
ZELMOR_IMPLEMENT_COMPONENT(TwwLocateDialog, TwwCustomDialog)
ZELMOR_IMPLEMENT_CLASS(TwwLocateDlg, TForm)

AnsiString LocateFieldNameOf(TDataSet* DataSet, const AnsiString& DisplayText) {
    if (!DataSet) return {};
    AnsiString Calculated;
    for (int I = 0; I < DataSet->FieldCount(); ++I) {
        TField* F = DataSet->Fields()->Fields(I);
        // Execute fills the list with the same replacement of "~", and the two must stay alike or
        // a picked label would no longer lead back to its field.
        if (ReplaceChar(F->DisplayLabel(), '~', ' ') != DisplayText) continue;
        if (!IsCalcOrLookupField(F)) return F->FieldName();
        // The first calculated field is only kept in reserve, as a data field with the same label
        // may still follow. If both are labelled "Total", the data field wins whichever comes
        // first.
        if (Calculated.empty()) Calculated = F->FieldName();
    }
    return Calculated;
}

TwwLocateDialog::TwwLocateDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), FDataLink(std::make_unique<TDataLink>()) {}

TwwLocateDialog::~TwwLocateDialog() = default;

void TwwLocateDialog::DescribeProperties(TPropertyTable& T) {
    using C = TwwLocateDialog;
    T.Property("Caption", &C::Caption, &C::SetCaption);
    T.Property("DataSource", &C::DataSource, &C::SetDataSource);
    T.Property("SearchField", &C::SearchField, &C::SetSearchField);
    T.Property("MatchType", &C::MatchType, &C::SetMatchType);
    T.Property("CaseSensitive", &C::CaseSensitive, &C::SetCaseSensitive);
    T.Property("SortFields", &C::SortFields, &C::SetSortFields);
    T.Property("DefaultButton", &C::DefaultButton, &C::SetDefaultButton);
    T.Property("FieldSelection", &C::FieldSelection, &C::SetFieldSelection);
    T.Property("ShowMessages", &C::ShowMessages, &C::SetShowMessages);
    T.Property("UseLocateMethod", &C::UseLocateMethod, &C::SetUseLocateMethod);
    // This default repeats the initial value of FOptions in the class; change the two together.
    T.Property("Options", &C::Options, &C::SetOptions).Default(TwwLocateDlgOptions{ldoCloseOnMatch});
    T.Event("OnInitDialog", &C::OnInitDialog);
    T.Event("OnSelectField", &C::OnSelectField);
}

void TwwLocateDialog::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // Asks to be told when the source is destroyed, so that Notification can drop the link and no
    // dangling pointer remains.
    if (Value) Value->FreeNotification(this);
}

void TwwLocateDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomDialog::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == DataSource()) SetDataSource(nullptr);
}

TDataSet* TwwLocateDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

// FForm is set just while Execute runs, so a handler is given a live form when the form calls this
// from FormShow.
void TwwLocateDialog::DoInitDialog() {
    if (Assigned(OnInitDialog)) OnInitDialog(FForm);
}

// True means that the form closed with mrOk, which FindMatch sets on a match when ldoCloseOnMatch
// is in the options. A form that stays open after a match and is then closed by its button gives
// false.
bool TwwLocateDialog::Execute() {
    TDataSet* DataSet = GetPrimaryDataSet();
    if (!DataSet || !DataSet->Active()) {
        // Nothing was searched: the caller hears false, as from the other dialogs.
        MessageDlg("DataSource does not reference an active DataSet", mtError, {mbOK}, 0);
        return false;
    }
    auto* F = TForm::CreateNew<TwwLocateDlg>(Application);
    FForm = F;
    bool Ok = false;
    try {
        F->DataSet = DataSet;
        F->Dialog = this;
        // Sorting is set before the items are added, and the selection is looked up by text
        // afterwards, so it is right in either order.
        F->FieldNameComboBox->SetSorted(FSortFields != fsSortByFieldNo);
        TStrings* Items = F->FieldNameComboBox->Items();
        for (int I = 0; I < DataSet->FieldCount(); ++I) {
            TField* Field = DataSet->Fields()->Fields(I);
            if (!IsSearchableFieldType(Field->DataType())) continue;
            if (FFieldSelection == fsVisibleFields && !Field->Visible()) continue;
            Items->Add(ReplaceChar(Field->DisplayLabel(), '~', ' '));
        }
        (FDefaultButton == dbFindNext ? F->NextButton : F->FirstButton)->SetDefault(true);
        // The remembered text is offered together with its field. If the field is unset or absent
        // from this data set, both start empty.
        TField* Searched = FSearchField.empty() ? nullptr : DataSet->FindField(FSearchField);
        if (Searched) {
            F->SearchValue->SetText(FSearchText);
            F->FieldNameComboBox->SetItemIndex(
                F->FieldNameComboBox->Items()->IndexOf(ReplaceChar(Searched->DisplayLabel(), '~', ' ')));
        } else {
            F->SearchValue->SetText("");
            F->FieldNameComboBox->SetItemIndex(-1);
        }
        F->CaseSensitiveCheckBox->SetChecked(FCaseSensitive);
        F->ExactMatchBtn->SetChecked(FMatchType == mtExactMatch);
        F->PartialMatchStartBtn->SetChecked(FMatchType == mtPartialMatchStart);
        F->PartialMatchAnyBtn->SetChecked(FMatchType == mtPartialMatchAny);
        F->SetCaption(FCaption);
        Ok = F->ShowModal() == mrOk;
        // The choices are read back whatever the result, so a cancelled dialog also remembers
        // them. This must come before the form is freed.
        FMatchType = F->MatchType();
        FCaseSensitive = F->CaseSensitiveCheckBox->Checked();
        FSearchText = F->SearchValue->Text();
        FSearchField = LocateFieldNameOf(DataSet, F->FieldNameComboBox->Text());
    } catch (...) {
        // FForm is cleared on this path as well, so that Form() does not hand out a freed form.
        FForm = nullptr;
        F->Free();
        throw;
    }
    FForm = nullptr;
    F->Free();
    return Ok;
}

// Builds the controls with fixed places and English captions. Dialog is still null here, so
// whatever depends on its options or on the translated texts waits for FormShow. The controls are
// owned by the form and go with it.
TwwLocateDlg::TwwLocateDlg(TComponent* AOwner, TCreateNew Tag) : TForm(AOwner, Tag) {
    SetName("wwLocateDlg");
    SetCaption("Locate Value");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(212);
    SetClientHeight(238);
    auto Group = [this](const char* Name, const char* Caption, int Top, int Height) {
        auto* G = NewComponent<TGroupBox>(this);
        G->SetName(Name);
        G->SetCaption(Caption);
        G->SetBounds(8, Top, 196, Height);
        G->SetParent(this);
        return G;
    };
    FieldValueGroup = Group("FieldValueGroup", "Field &Value", 4, 45);
    SearchValue = NewComponent<TEdit>(this);
    SearchValue->SetName("SearchValue");
    SearchValue->SetBounds(8, 16, 180, 21);
    SearchValue->SetParent(FieldValueGroup);
    SearchTypeGroup = Group("SearchTypeGroup", "&Search Type", 52, 104);
    CaseSensitiveCheckBox = NewComponent<TCheckBox>(this);
    CaseSensitiveCheckBox->SetName("CaseSensitiveCheckBox");
    CaseSensitiveCheckBox->SetCaption("&Case-sensitive");
    CaseSensitiveCheckBox->SetBounds(8, 16, 180, 17);
    CaseSensitiveCheckBox->SetParent(SearchTypeGroup);
    Panel1 = NewComponent<TPanel>(this);
    Panel1->SetName("Panel1");
    Panel1->SetCaption("");
    Panel1->SetBevelOuter(bvLowered);
    // A lowered panel two pixels high serves as the dividing line between the check box and the
    // radio buttons.
    Panel1->SetBounds(8, 38, 180, 2);
    Panel1->SetParent(SearchTypeGroup);
    auto Radio = [this](const char* Name, const char* Caption, int Top) {
        auto* R = NewComponent<TRadioButton>(this);
        R->SetName(Name);
        R->SetCaption(Caption);
        R->SetBounds(8, Top, 180, 17);
        // The three buttons share one parent, which makes them exclude each other.
        R->SetParent(SearchTypeGroup);
        return R;
    };
    ExactMatchBtn = Radio("ExactMatchBtn", "&Exact Match", 44);
    PartialMatchStartBtn = Radio("PartialMatchStartBtn", "&Partial Match at Beginning", 62);
    PartialMatchAnyBtn = Radio("PartialMatchAnyBtn", "Partial Match &Anywhere", 80);
    PartialMatchStartBtn->SetChecked(true);
    FieldsGroup = Group("FieldsGroup", "&Fields", 160, 45);
    FieldNameComboBox = NewComponent<TComboBox>(this);
    FieldNameComboBox->SetName("FieldNameComboBox");
    FieldNameComboBox->SetStyle(csDropDownList);
    FieldNameComboBox->SetSorted(true);
    FieldNameComboBox->SetBounds(8, 16, 180, 21);
    FieldNameComboBox->SetParent(FieldsGroup);
    FieldNameComboBox->OnChange = [this](TObject* S) { FieldNameComboBoxChange(S); };
    FieldNameComboBox->OnEnter = [this](TObject*) { SetDefaultFor(true); };
    FieldNameComboBox->OnExit = [this](TObject*) { SetDefaultFor(false); };
    FieldNameComboBox->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
        // Enter in the open list takes the pick and moves on to the value. The key is then cleared
        // so that it has no further effect.
        if (Key == VK_RETURN && FieldNameComboBox->DroppedDown()) {
            FieldNameComboBox->SetDroppedDown(false);
            SearchValue->SetFocus();
            Key = 0;
        }
    };
    auto Button = [this](const char* Name, const char* Caption, int Left) {
        auto* B = NewComponent<TButton>(this);
        B->SetName(Name);
        B->SetCaption(Caption);
        B->SetBounds(Left, 208, 57, 27);
        B->SetParent(this);
        return B;
    };
    FirstButton = Button("FirstButton", "Fi&rst", 8);
    FirstButton->OnClick = [this](TObject* S) { FirstButtonClick(S); };
    NextButton = Button("NextButton", "&Next", 69);
    NextButton->OnClick = [this](TObject* S) { NextButtonClick(S); };
    CancelBtn = CreateDialogButton(this, bkCancel);
    CancelBtn->SetTabOrder(5);
    const int W = MulDiv(72, Screen->PixelsPerInch(), 96), H = MulDiv(27, Screen->PixelsPerInch(), 96);
    // The size follows the screen's resolution and the button is aligned by its right edge. At 96
    // pixels per inch the width is 72 and the left edge 8 + 196 - 72 - 1 = 131, five pixels past
    // the end of Next at 126.
    CancelBtn->SetBounds(FieldsGroup->Left() + FieldsGroup->Width() - W - 1, NextButton->Top(), W, H);
    CancelBtn->SetVisible(true);
    SetActiveControl(SearchValue);
    OnShow = [this](TObject* S) { FormShow(S); };
}

void TwwLocateDlg::FormShow(TObject*) {
    TwwLocateDialogIntl* T = DefaultIntl->LocateDialog();
    const bool CloseOnMatch = Dialog && Dialog->Options().Contains(ldoCloseOnMatch);
    Font()->SetStyle(DefaultIntl->DialogFontStyle());
    FieldValueGroup->SetCaption(T->FieldValueLabel());
    SearchTypeGroup->SetCaption(T->SearchTypeLabel());
    CaseSensitiveCheckBox->SetCaption(T->CaseSensitiveLabel());
    ExactMatchBtn->SetCaption(T->MatchExactLabel());
    PartialMatchStartBtn->SetCaption(T->MatchStartLabel());
    PartialMatchAnyBtn->SetCaption(T->MatchAnyLabel());
    FieldsGroup->SetCaption(T->FieldsLabel());
    FirstButton->SetCaption(T->BtnFirst());
    NextButton->SetCaption(T->BtnNext());
    // With ldoCloseOnMatch off the form outlives a match, so leaving it cancels nothing and the
    // button reads as Close. For the same reason its glyph is removed below, and the margin of -1
    // centres the caption.
    CancelBtn->SetCaption(CloseOnMatch ? T->BtnCancel() : T->BtnClose());
    SearchValue->SetHint(T->FieldValueHint());
    CaseSensitiveCheckBox->SetHint(T->CaseSensitiveHint());
    ExactMatchBtn->SetHint(T->MatchExactHint());
    PartialMatchStartBtn->SetHint(T->MatchStartHint());
    PartialMatchAnyBtn->SetHint(T->MatchAnyHint());
    FirstButton->SetHint(T->BtnFirstHint());
    NextButton->SetHint(T->BtnNextHint());
    FieldNameComboBox->SetHint(T->FieldNameHint());
    if (!CloseOnMatch)
        if (auto* Glyph = dynamic_cast<TBitBtn*>(CancelBtn)) {
            Glyph->Glyph()->Assign(nullptr);
            Glyph->SetMargin(-1);
        }
    if (Dialog && Dialog->Options().Contains(ldoCaseSensitiveBelow)) {
        // Swaps the two parts of the group: the radio buttons move up to 16, 34 and 52, the line
        // to 72 and the check box below it to 75.
        ExactMatchBtn->SetTop(16);
        PartialMatchStartBtn->SetTop(34);
        PartialMatchAnyBtn->SetTop(52);
        Panel1->SetTop(72);
        CaseSensitiveCheckBox->SetTop(75);
    }
    // Comes last, so that what a handler changes on the form is not overwritten by the captions
    // and places set above.
    if (Dialog) Dialog->DoInitDialog();
}

TwwLocateMatchType TwwLocateDlg::MatchType() const {
    if (ExactMatchBtn->Checked()) return mtExactMatch;
    if (PartialMatchAnyBtn->Checked()) return mtPartialMatchAny;
    // A match at the beginning is also the answer when no button is checked, in line with the
    // button checked in the constructor.
    return mtPartialMatchStart;
}

bool TwwLocateDlg::FindMatch(bool FromFirst) {
    AnsiString FieldName = LocateFieldNameOf(DataSet, FieldNameComboBox->Text());
    // Without a picked field nothing is searched, and the user gets the same message as for a
    // miss.
    bool Found = !FieldName.empty() &&
                 FindFieldValue(FromFirst, DataSet, FieldName, SearchValue->Text(), MatchType(),
                                CaseSensitiveCheckBox->Checked(), Dialog && Dialog->UseLocateMethod());
    if (!Found) {
        TwwUserMessagesIntl* M = DefaultIntl->UserMessages();
        MessageDlg(FromFirst ? M->LocateNoMatches() : M->LocateNoMoreMatches(), mtInformation, {mbOK}, 0);
    } else if (Dialog && Dialog->Options().Contains(ldoCloseOnMatch)) {
        // Setting the modal result ends ShowModal in Execute. Without the option the form stays
        // open, and Next can go on from the record just found.
        SetModalResult(mrOk);
    }
    return Found;
}

void TwwLocateDlg::FirstButtonClick(TObject*) { FindMatch(true); }

void TwwLocateDlg::NextButtonClick(TObject*) { FindMatch(false); }

void TwwLocateDlg::FieldNameComboBoxChange(TObject*) {
    if (!Dialog || !Dialog->Options().Contains(ldoPreserveSearchText)) SearchValue->SetText("");
    // While the list is open the focus stays in it, so the user can go through the entries with
    // the arrow keys; each change would otherwise pull the focus away.
    if (!FieldNameComboBox->DroppedDown() && SearchValue->CanFocus()) SearchValue->SetFocus();
    if (Dialog && Assigned(Dialog->OnSelectField)) Dialog->OnSelectField(this, FieldNameComboBox->Text());
}

// Called with true when the field list gains the focus and with false when it loses it. At most
// one button is the default at a time, and none while the list has the focus. Without a Dialog,
// Next is the choice.
void TwwLocateDlg::SetDefaultFor(bool ListFocused) {
    // Enter in the field list does not search.
    const bool NextIsDefault = !Dialog || Dialog->DefaultButton() == dbFindNext;
    NextButton->SetDefault(NextIsDefault && !ListFocused);
    FirstButton->SetDefault(!NextIsDefault && !ListFocused);
}
