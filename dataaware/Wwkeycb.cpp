/*
 * Two data-aware controls share this code: an edit that moves a dataset to the record matching the
 * typed text, and a combo that lists a dataset's sort orders and applies the chosen one. In the
 * edit, a key release restarts a timer, the timer runs one search, and the search picks its method
 * from the kind of dataset. The combo fills its list when its dataset opens and resynchronises as
 * the data changes. Its flags FFilling, FRefilling and FChanging keep its own updates from being
 * taken for user choices or outside changes.
 */
#include "dataaware/Wwkeycb.h"

#include "dataaware/Wwintl.h"
#include "dataaware/Wwquery.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwhelpers.h"
#include "dataaware/wwstr.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Timers.h"

ZELMOR_IMPLEMENT_COMPONENT(TwwIncrementalSearch, TCustomEdit)
ZELMOR_IMPLEMENT_ENUM(TwwSearchCaseSensitivity, "wwcsAutoDetect", "wwcsCaseSensitive", "wwcsCaseInsensitive")

namespace {
// The pause before a search; half of it on an open local table.
constexpr unsigned StandardDelay = 200;

bool IsEngineDataSet(TDataSet* DataSet) { return dynamic_cast<TDBDataSet*>(DataSet) != nullptr; }

AnsiString FirstFieldName(TDataSet* DataSet) {
    return DataSet->FieldCount() > 0 ? DataSet->Fields()->Fields(0)->FieldName() : AnsiString();
}

// Takes the leading name of a semicolon list, so "City;Name" gives "City".
AnsiString FirstOf(const AnsiString& List) {
    int position = 1;
    return NextToken(List, ";", position);
}

// The field an expression index of a dBase table sorts by: the first word of
// its key expression that names a field.
AnsiString ExpressionIndexField(TTable* Table) {
    TIndexDef* def = Table->IndexDefs()->FindDef(Table->IndexName());
    if (!def || !def->Options().Contains(ixExpression)) return {};
    const AnsiString expression = UpperCase(def->Expression());
    static const TCharSet delimiters("()*+-/");
    int position = 1;
    // With the key UPPER(NAME)+CITY and no field called UPPER, the token UPPER is passed over and
    // NAME is returned. If no token names a field, the result is empty.
    while (position > 0 && position <= static_cast<int>(expression.size())) {
        AnsiString token = ScanToken(expression, position, stSkipBlanks, delimiters);
        if (token.empty()) break;
        if (Table->FindField(token)) return token;
    }
    return {};
}

bool IsDBaseTable(TTable* Table) {
    if (auto* table = dynamic_cast<TwwTable*>(Table)) return table->IsDBaseTable();
    return Table->TableType() == ttDBase || SameText(ExtractFileExt(Table->TableName()), ".DBF");
}
}  // namespace

TwwIncrementalSearch::TwwIncrementalSearch(TComponent* AOwner)
    : TCustomEdit(AOwner), FDataLink(std::make_unique<TDataLink>()), FTimer(NewComponent<TTimer>(this)) {
    // The timer stays off until KeyUp arms it, and SearchNow turns it off again, so each arming
    // gives at most one search.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(StandardDelay);
    FTimer->OnTimer = [this](TObject*) { SearchNow(); };
}

TwwIncrementalSearch::~TwwIncrementalSearch() = default;

void TwwIncrementalSearch::DescribeProperties(TPropertyTable& T) {
    using S = TwwIncrementalSearch;
    // The edit's own, which the lookup form sets (AutoSize, TabOrder, hints).
    PublishEditProperties(T);
    TControl::PublishStandard(T, {"Text"});
    T.Property("DataSource", &S::DataSource, &S::SetDataSource);
    T.Property("SearchField", &S::SearchField, &S::SetSearchField);
    T.Property("SearchDelay", &S::SearchDelay, &S::SetSearchDelay).Default(0);
    T.Property("CaseSensitivity", &S::CaseSensitivity, &S::SetCaseSensitivity).Default(wwcsAutoDetect);
    T.Property("ShowMatchText", &S::ShowMatchText, &S::SetShowMatchText).Default(false);
    T.Property("PictureMask", &S::PictureMask, &S::SetPictureMask);
    T.Property("PictureMaskAutoFill", &S::PictureMaskAutoFill, &S::SetPictureMaskAutoFill).Default(true);
    T.Property("PictureMaskFromField", &S::PictureMaskFromField, &S::SetPictureMaskFromField).Default(false);
    T.Event("OnAfterSearch", &S::OnAfterSearch);
    T.Event("OnPerformCustomSearch", &S::OnPerformCustomSearch);
}

TDataSource* TwwIncrementalSearch::DataSource() const { return FDataLink->DataSource(); }

void TwwIncrementalSearch::SetDataSource(TDataSource* Value) {
    // The old source is released before the link changes, because afterwards the link no longer
    // knows it. Setting the same source again is harmless, since the notification is then
    // requested anew.
    if (TDataSource* old = FDataLink->DataSource()) old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TwwIncrementalSearch::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    // Drops the link when its source is destroyed, so that DataSource() does not return a dangling
    // pointer.
    if (Operation == opRemove && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

TDataSet* TwwIncrementalSearch::SearchedDataSet() const {
    return DataSource() ? DataSource()->DataSet() : nullptr;
}

void TwwIncrementalSearch::Clear() {
    TCustomEdit::Clear();
    // Forgetting the last searched text lets the same text, typed again after a clear, start a new
    // search.
    FLastSearched.clear();
}

// Found keeps the caller's value when there is no handler or no dataset.
void TwwIncrementalSearch::DoPerformCustomSearch(const AnsiString& SearchField, const AnsiString& SearchValue,
                                                 bool PerformLookup, bool& Found) {
    TDataSet* dataSet = SearchedDataSet();
    if (Assigned(OnPerformCustomSearch) && dataSet)
        OnPerformCustomSearch(this, dataSet, SearchField, SearchValue, PerformLookup, Found);
}

void TwwIncrementalSearch::KeyUp(WORD& Key, TShiftState Shift) {
    TCustomEdit::KeyUp(Key, Shift);
    // Keys that leave the text as it was at the last search, such as arrows, must not start
    // another one. After a completed match FLastSearched holds the whole completed text, not just
    // the typed part.
    if (Text() == FLastSearched || !IsCharacterKey(Key)) return;
    if (FShowMatchText && (Key == 8 || Key == 46)) {
        // Deleting the completed part is no new search.
        auto* table = dynamic_cast<TwwTable*>(SearchedDataSet());
        // An emptied edit has to lift the range of a narrowing table, because this path returns
        // before a search is armed.
        if (table && table->NarrowSearch() && Text().empty()) table->ClearRange();
        return;
    }
    // Switching the timer off here and on again at the end restarts the wait, so fast typing leads
    // to one search after the last key. The early returns below leave no search pending.
    FTimer->SetEnabled(false);
    if (!DataSource()) {
        MessageDlg("DataSource not defined - object " + Name(), mtWarning, {mbOK}, 0);
        return;
    }
    TDataSet* dataSet = SearchedDataSet();
    if (!dataSet) {
        MessageDlg("Dataset not defined for DataSource", mtWarning, {mbOK}, 0);
        return;
    }
    // A nonzero SearchDelay overrides everything. With 0, an open local engine dataset gets 200 /
    // 2 = 100 ms, and other datasets keep the interval the timer already has.
    if (FSearchDelay != 0) FTimer->SetInterval(static_cast<unsigned>(FSearchDelay));
    else if (dataSet->Active() && IsEngineDataSet(dataSet) && !IsSQLBasedTable(dataSet) &&
             !::IsClassNamed(dataSet, "TClientDataSet"))
        FTimer->SetInterval(StandardDelay / 2);
    FTimer->SetEnabled(true);
}

void TwwIncrementalSearch::SearchNow() {
    // Does nothing unless a search is pending, so calling it directly only brings a waiting search
    // forward.
    if (!FTimer->Enabled()) return;
    FTimer->SetEnabled(false);
    if (Text() == FLastSearched) return;
    Search();
    // The text is read again after the search because Search may have extended it with the matched
    // value. Storing the typed part instead would make the next key release look like a change.
    FLastSearched = Text();
}

// Tries the routes in a fixed order: the custom handler, then a TTable by its index, then other
// datasets by locating. Each route leaves its result in found and the field it searched in field,
// which the text completion at the end uses.
void TwwIncrementalSearch::Search() {
    TDataSet* dataSet = SearchedDataSet();
    // A closed dataset is accepted only with a custom handler, which may do its own lookup.
    if (!dataSet || (!dataSet->Active() && !Assigned(OnPerformCustomSearch))) return;
    const AnsiString text = Text();
    AnsiString field = FSearchField;
    bool indexNoted = false, indexCaseSensitive = false;
    if (!IsEngineDataSet(dataSet)) {
        // For a dataset outside the engine, empty text means the first record. This returns before
        // the custom handler and OnAfterSearch, so neither is called.
        if (text.empty()) {
            dataSet->First();
            return;
        }
        auto* defs = dynamic_cast<TIndexDefs*>(GetObjectProp(dataSet, "IndexDefs"));
        if (defs && IsPublishedProp(dataSet, "IndexName")) {
            // The active index supplies two defaults: whether case matters under auto detection,
            // and the field to search when SearchField is empty.
            if (TIndexDef* def = defs->FindDef(GetStrProp(dataSet, "IndexName"))) {
                indexNoted = true;
                indexCaseSensitive = !def->Options().Contains(ixCaseInsensitive);
                if (field.empty()) field = FirstOf(def->Fields());
            }
        }
    }
    // Auto detection can turn case sensitivity on only through an index noted above. Engine
    // datasets never note one, so for them this is true only when wwcsCaseSensitive is set.
    const bool caseSensitive = FCaseSensitivity == wwcsCaseSensitive ||
                               (FCaseSensitivity == wwcsAutoDetect && indexNoted && indexCaseSensitive);
    bool found = false;
    if (Assigned(OnPerformCustomSearch)) {
        field = FSearchField.empty() ? FirstFieldName(dataSet) : FSearchField;
        AnsiString value = text;
        // The handler gets no more text than a string field can hold: 12 typed characters for a
        // field of size 10 are cut to 10.
        TField* searched = dataSet->FindField(field);
        if (searched && searched->DataType() == ftString && searched->Size() < static_cast<int>(value.size()))
            value.resize(static_cast<size_t>(searched->Size()));
        DoPerformCustomSearch(field, value, false, found);
    } else if (auto* table = dynamic_cast<TTable*>(dataSet)) {
        // The index definitions must be loaded before the expression index is looked up by name
        // below. An empty list would make that index look absent.
        if (!TableUsesQuery(table) && table->IndexDefs()->Count() == 0) table->UpdateIndexDefs();
        AnsiString expressionField;
        if (IsDBaseTable(table))
            expressionField = FSearchField.empty() ? ExpressionIndexField(table) : FSearchField;
        const bool byExpression =
            IsDBaseTable(table) && !expressionField.empty() &&
            table->IndexDefs()->FindDef(table->IndexName()) &&
            table->IndexDefs()->FindDef(table->IndexName())->Options().Contains(ixExpression);
        // A query-backed table without index fields has no key to search by, so the value is
        // located in the search field or, failing that, the first field.
        if (table->IndexFieldCount() == 0 && TableUsesQuery(table)) {
            field = FSearchField.empty() ? FirstFieldName(table) : FSearchField;
            found = LocateFieldValue(table, text, field, FCaseSensitivity == wwcsCaseSensitive,
                                     mtPartialMatchStart);
        } else if (byExpression) {
            field = expressionField;
            TField* key = table->FindField(field);
            if (!key || !TextFitsField(key, text)) return;
            // The key of an expression index is one text: its leading field's value.
            table->FindNearest({text});
            // FindNearest stops at the closest key even without a match, so the prefix is checked
            // here. For "smi" on a record with "Smith", the first three letters agree in upper
            // case and the search counts as found.
            found = AnsiUpperCase(key->Text()).compare(0, text.size(), AnsiUpperCase(text)) == 0;
        } else {
            // Finds which part of the index SearchField is. A name that is not in the index, or an
            // empty one, leaves 0, the leading field.
            int position = 0;
            for (int i = 0; !FSearchField.empty() && i < table->IndexFieldCount(); ++i)
                if (LowerCase(table->IndexFields(i)->FieldName()) == LowerCase(FSearchField)) position = i;
            // The index search runs only under auto detection, where the index's own ordering
            // settles case. An explicit case setting, or a table with no index fields, goes
            // through LocateFieldValue instead.
            if (table->IndexFieldCount() == 0 || FCaseSensitivity != wwcsAutoDetect) {
                field = FSearchField.empty() ? FirstFieldName(table) : FSearchField;
                found = LocateFieldValue(table, text, field, caseSensitive, mtPartialMatchStart);
            } else {
                found = IncrementalIndexSearch(table, text, position);
            }
        }
    } else {
        if (field.empty() && IsPublishedProp(dataSet, "IndexFieldNames"))
            field = FirstOf(GetStrProp(dataSet, "IndexFieldNames"));
        // The field is settled in order of preference: SearchField, the active index's field, the
        // first of IndexFieldNames, then the first field of the dataset.
        if (field.empty()) field = FirstFieldName(dataSet);
        const TLocateOptions anyCase{loCaseInsensitive, loPartialKey};
        // Text that cannot be a value of this field is not located at all, but it still reaches
        // OnAfterSearch as not found.
        if (!TextFitsFieldStrict(dataSet->FindField(field), text)) {
            found = false;
        } else if (::IsClassNamed(dataSet, "TwwQuery") && DefaultIntl->UseLocateMethodForSearch()) {
            auto* query = dynamic_cast<TwwQuery*>(dataSet);
            // An updatable live query that has a DataSource of its own does not use Locate.
            if (query && query->RequestLive() && query->CanModify() && query->DataSource()) {
                found = LocateFieldValue(dataSet, text, field, false, mtPartialMatchStart);
            } else {
                TwwHourGlass hourGlass;
                try {
                    // The Locate options follow the index that fits the field: the first test
                    // leads to a search ignoring case, the second to an exact-case one. With
                    // neither, LocateFieldValue does the work.
                    if (FieldsMapToIndex(dataSet, field, false))
                        found = dataSet->Locate(field, text, anyCase);
                    else if (FieldsMapToIndex(dataSet, field, true))
                        found = dataSet->Locate(field, text, {loPartialKey});
                    else found = LocateFieldValue(dataSet, text, field, false, mtPartialMatchStart);
                } catch (const Exception&) {
                    // A Locate that raises an exception is not reported to the user; the same text
                    // is searched again by the other method.
                    found = LocateFieldValue(dataSet, text, field, false, mtPartialMatchStart);
                }
            }
        } else if (DefaultIntl->UseLocateMethodForSearch()) {
            TwwHourGlass hourGlass;
            if (IsEngineDataSet(dataSet) && FCaseSensitivity == wwcsAutoDetect)
                found = dataSet->Locate(field, text, anyCase);
            else found = dataSet->Locate(field, text, caseSensitive ? TLocateOptions{loPartialKey} : anyCase);
        } else {
            found =
                LocateFieldValue(dataSet, text, field, FCaseSensitivity != wwcsAutoDetect && caseSensitive,
                                 mtPartialMatchStart);
        }
    }
    // The handler runs before the completion below, so it still sees the text as typed.
    if (Assigned(OnAfterSearch)) OnAfterSearch(this, found);
    if (!FShowMatchText || !found) return;
    // An index search with no SearchField leaves field empty. No field is then found by name, and
    // the table's leading index field is shown instead.
    TField* shown = dataSet->FindField(field);
    if (!shown)
        shown = dynamic_cast<TTable*>(dataSet) ? dynamic_cast<TTable*>(dataSet)->IndexFields(0) : nullptr;
    if (!shown) return;
    // Typing "Sm" on a record with "Smith" sets the text to "Smith", puts the selection start at 2
    // and its length at 5 - 2 = 3. The added "ith" is selected, so the next key replaces it.
    SetText(shown->Text());
    SetSelStart(static_cast<int>(text.size()));
    SetSelLength(static_cast<int>(Text().size()) - static_cast<int>(text.size()));
}

// Names the field whose picture mask applies in KeyPress. For a TTable with an active index, the
// leading index field wins even over SearchField. The result is empty while the dataset is closed.
AnsiString TwwIncrementalSearch::GetSearchFieldName() {
    TDataSet* dataSet = SearchedDataSet();
    if (!dataSet || !dataSet->Active()) return {};
    AnsiString field = FSearchField;
    AnsiString indexField;
    if (!IsEngineDataSet(dataSet)) {
        auto* defs = dynamic_cast<TIndexDefs*>(GetObjectProp(dataSet, "IndexDefs"));
        if (defs && IsPublishedProp(dataSet, "IndexName"))
            if (TIndexDef* def = defs->FindDef(GetStrProp(dataSet, "IndexName")))
                indexField = FirstOf(def->Fields());
        if (field.empty()) field = indexField;
    }
    if (auto* table = dynamic_cast<TTable*>(dataSet)) {
        if (!TableUsesQuery(table) && table->IndexDefs()->Count() == 0) table->UpdateIndexDefs();
        if (table->IndexFieldCount() > 0) return table->IndexFields(0)->FieldName();
        return field.empty() ? FirstFieldName(table) : field;
    }
    if (field.empty()) field = indexField;
    return field.empty() ? FirstFieldName(dataSet) : field;
}

void TwwIncrementalSearch::KeyPress(char& Key) {
    TCustomEdit::KeyPress(Key);
    // A zero character means the inherited handling has consumed the key, so no mask may act on
    // it.
    if (Key == '\0') return;
    // The control's own mask takes precedence; the field's mask is looked up only when this one is
    // empty.
    if (!FPictureMask.empty()) {
        PictureMaskKeyPress(this, FPictureMask, FPictureMaskAutoFill, Key);
        return;
    }
    if (!FPictureMaskFromField || !SearchedDataSet()) return;
    AnsiString mask;
    bool autoFill, gridFlag;
    // A mask taken from the field brings its own auto-fill setting, so PictureMaskAutoFill does
    // not apply to it.
    GetFieldPictureMask(SearchedDataSet(), GetSearchFieldName(), false, mask, autoFill, gridFlag);
    if (!mask.empty()) PictureMaskKeyPress(this, mask, autoFill, Key);
}

// ---------------------------------------------------------------- key combo

ZELMOR_IMPLEMENT_COMPONENT(TwwKeyCombo, TwwDBCustomComboBox)

namespace {

// FillItems appends this to the label of a descending index, and ChangeTableOrder builds the same
// text to find the index again, so both must use the same suffix.
constexpr const char* DescSuffix = " - Desc";
constexpr const char* NoIndexInformation = "DataSource must point to a dataset containing index information.";
constexpr const char* NoQueryTable = "TwwKeyCombo: DataSet cannot be a TwwTable using a Query.";
constexpr const char* NoVirtualIndexes =
    "TwwKeyCombo: Virtual DataSet does not have index information available.";

// A tilde in a display label becomes a space, so "Last~Name" is listed as "Last Name".
AnsiString ItemLabel(TField* Field) { return ReplaceChar(Field->DisplayLabel(), '~', ' '); }

}  // namespace

void TwwKeyDataLink::ActiveChanged() {
    // Only opening fills the list; when the dataset closes, the items stay as they are.
    if (Active()) FCombo->FillItems();
}

void TwwKeyDataLink::DataSetChanged() { FCombo->DataChanged(); }

TwwKeyCombo::TwwKeyCombo(TComponent* AOwner)
    : TwwDBCustomComboBox(AOwner), FKeyDataLink(std::make_unique<TwwKeyDataLink>(this)) {
    SetStyle(csDropDownList);
}

// The link holds a pointer back to the combo, so it is detached first and cannot call into a combo
// that is being destroyed.
TwwKeyCombo::~TwwKeyCombo() { FKeyDataLink->SetDataSource(nullptr); }

void TwwKeyCombo::DescribeProperties(TPropertyTable& T) {
    using K = TwwKeyCombo;
    PublishEditProperties(T);
    T.Property("DataSource", &K::DataSource, &K::SetDataSource);
    // The combo's own, not the edit window's flag that it keeps while unbound.
    T.Property("ReadOnly", &K::ReadOnly, &K::SetReadOnly).Default(false);
    T.Property("ShowAllIndexes", &K::ShowAllIndexes, &K::SetShowAllIndexes).Default(false);
    T.Property("PrimaryKeyName", &K::PrimaryKeyName, &K::SetPrimaryKeyName);
    T.Property("Style", &K::Style, &K::SetStyle).NoDefault();
    T.Property("DropDownCount", &K::DropDownCount, &K::SetDropDownCount).NoDefault();
    T.Property("ItemHeight", &K::ItemHeight, &K::SetItemHeight).NoDefault();
    T.Property("Sorted", &K::Sorted, &K::SetSorted).NoDefault();
    T.Property("ButtonStyle", &K::ButtonStyle, &K::SetButtonStyle).Default(cbsDownArrow);
    T.Property("ButtonWidth", &K::ButtonWidth, &K::SetButtonWidth).Default(0);
    T.Event("OnCloseUp", &K::OnCloseUp);
    T.Event("OnDrawItem", &K::OnDrawItem);
    T.Event("OnDropDown", &K::OnDropDown);
    T.Event("OnMeasureItem", &K::OnMeasureItem);
}

TDataSource* TwwKeyCombo::DataSource() const { return FKeyDataLink->DataSource(); }

TDataSet* TwwKeyCombo::KeyDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

// True for datasets that are sorted by naming fields in IndexFieldNames, so that the combo lists
// fields rather than indexes.
bool TwwKeyCombo::IsFieldModeDataSet(TDataSet* DataSet) {
    if (!DataSet) return false;
    if (::IsClassNamed(DataSet, "TClientDataSet")) return true;
    return GetCursorLocation(DataSet) == 1 &&
           (::IsClassNamed(DataSet, "TADOTable") || ::IsClassNamed(DataSet, "TADODataSet"));
}

void TwwKeyCombo::SetDataSource(TDataSource* Value) {
    TDataSet* ds = Value ? Value->DataSet() : nullptr;
    const bool accepted =
        !ds || ::IsClassNamed(ds, "TTable") || IsFieldModeDataSet(ds) || IsPublishedProp(ds, "IndexDefs");
    // A refused source leaves the previous one in place. A source with no dataset yet is accepted,
    // as there is nothing to judge.
    if (!accepted) {
        WarnUser(NoIndexInformation);
        return;
    }
    if (TDataSource* old = DataSource()) old->RemoveFreeNotification(this);
    FKeyDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
    if (FKeyDataLink->Active()) FillItems();
}

void TwwKeyCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TwwDBCustomComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && FKeyDataLink && AComponent == FKeyDataLink->DataSource())
        FKeyDataLink->SetDataSource(nullptr);
}

void TwwKeyCombo::SetShowAllIndexes(bool Value) {
    FShowAllIndexes = Value;
    if (DataSource()) FillItems();
}

// Selects an item without reordering the dataset: Change returns at once while FFilling is set.
// The flag is cleared even if the selection throws.
void TwwKeyCombo::SelectItem(int Index) {
    if (Index == ItemIndex()) return;
    FFilling = true;
    TwwFinally done([this] { FFilling = false; });
    SetItemIndex(Index);
}

// Builds the list and selects the entry for the current order. With a Grid, only fields in its
// Selected list count as shown; without one, the field's Visible decides. During a refill the
// existing items are normally kept and only the selection is updated.
void TwwKeyCombo::FillItems(TComponent* Grid) {
    TDataSet* ds = KeyDataSet();
    if (!ds) return;
    TStrings* selected = Grid ? dynamic_cast<TStrings*>(GetObjectProp(Grid, "Selected")) : nullptr;
    auto shown = [&](TField* Field) {
        int line = 0;
        return Grid ? (selected && FindSelectedLine(selected, Field->FieldName(), line)) : Field->Visible();
    };
    auto indexOfItem = [this](const AnsiString& Text, bool Last) {
        int found = -1;
        for (int i = 0; i < Items()->Count(); ++i)
            if (EqualsIgnoreCase(Items()->Strings(i), Text)) {
                found = i;
                if (!Last) break;
            }
        return found;
    };
    auto* table = dynamic_cast<TTable*>(ds);
    if (table && TableUsesQuery(table)) {
        WarnUser(NoQueryTable);
        return;
    }
    if (!table && IsFieldModeDataSet(ds)) {
        if (!FRefilling) {
            Items()->Clear();
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields()->Fields(i);
                // Lookup, calculated and unsearchable fields are left out even with
                // ShowAllIndexes, which overrides only the visibility test.
                if (!IsSearchableFieldType(f->DataType()) || f->FieldKind() == fkLookup || f->Calculated())
                    continue;
                if (shown(f) || FShowAllIndexes) Items()->Add(ItemLabel(f));
            }
        }
        const AnsiString first = FirstFieldOf(GetStrProp(ds, "IndexFieldNames"));
        TField* f = first.empty() ? nullptr : ds->FindField(first);
        SelectItem(f ? indexOfItem(f->DisplayLabel(), false) : -1);
        return;
    }
    auto* defs = table ? table->IndexDefs() : dynamic_cast<TIndexDefs*>(GetObjectProp(ds, "IndexDefs"));
    if (!defs) return;
    // With a master source, the items and the selection stay untouched.
    if (GetMasterSource(ds)) return;
    bool rebuild = !FRefilling;
    // A refill turns into a full rebuild as soon as one listed text no longer leads to a field.
    for (int i = 0; i < Items()->Count() && !rebuild; ++i)
        rebuild = FieldNameByDisplayLabel(ds, Items()->Strings(i)).empty();
    const AnsiString indexName = table ? table->IndexName() : GetStrProp(ds, "IndexName");
    const AnsiString indexFields = table ? table->IndexFieldNames() : GetStrProp(ds, "IndexFieldNames");
    if (rebuild) {
        // The loop further down adds items only when this flag is off, so a rebuild started by a
        // refill must clear it or the list would stay empty.
        FRefilling = false;
        Items()->Clear();
        if (table) table->UpdateIndexDefs();
        if (FShowAllIndexes)
            for (int i = 0; i < defs->Count(); ++i)
                Items()->Add(defs->Items(i)->Name().empty() ? PrimaryKeyName() : defs->Items(i)->Name());
    }
    if (FShowAllIndexes) {
        SelectItem(indexOfItem(indexName.empty() ? PrimaryKeyName() : indexName, false));
        return;
    }
    AnsiString currentLabel;
    bool currentDescending = false, haveCurrent = false;
    for (int i = 0; i < defs->Count(); ++i) {
        TIndexDef* def = defs->Items(i);
        const AnsiString first = FirstFieldOf(def->Fields());
        if (!DataSetHasField(ds, first)) continue;
        TField* f = ds->FindField(first);
        if (!f || !shown(f) || f->DisplayLabel().empty()) continue;
        const bool descending = def->Options().Contains(ixDescending);
        const AnsiString text = ItemLabel(f) + (descending ? DescSuffix : "");
        // IndexFieldNames, when set, decides which index is current; otherwise the name does, and
        // an empty IndexName then matches an unnamed index.
        const bool current = !indexFields.empty() ? EqualsIgnoreCase(indexFields, def->Fields())
                                                  : EqualsIgnoreCase(def->Name(), indexName);
        if (current && !haveCurrent) {
            haveCurrent = true;
            currentLabel = ItemLabel(f);
            currentDescending = descending;
        }
        // Indexes with the same leading field and direction share one entry: "City" and
        // "City;Name" both appear under the label of City.
        if (!FRefilling && indexOfItem(text, false) < 0) Items()->Add(text);
    }
    SelectItem(haveCurrent ? indexOfItem(currentLabel + (currentDescending ? DescSuffix : ""), true) : -1);
}

void TwwKeyCombo::RefillItems() {
    FRefilling = true;
    TwwFinally done([this] { FRefilling = false; });
    FillItems();
}

void TwwKeyCombo::DataChanged() {
    // Applying an order makes the dataset report a change, which must not refill the list halfway
    // through.
    if (FChanging) return;
    TDataSet* ds = KeyDataSet();
    // The list is left alone while a record is being edited or inserted.
    if (HandleAllocated() && ds && ds->State() == dsBrowse) RefillItems();
}

// Returns false only for a query-backed table. If no index fits the text, the order stays and the
// result is still true, so Change goes on to its inherited part.
bool TwwKeyCombo::ChangeTableOrder(TDataSet* DataSet) {
    auto* table = dynamic_cast<TTable*>(DataSet);
    if (table && TableUsesQuery(table)) {
        WarnUser(NoQueryTable);
        return false;
    }
    const AnsiString text = Text();
    if (FShowAllIndexes) {
        const AnsiString name = text == PrimaryKeyName() ? AnsiString() : text;
        if (table) table->SetIndexName(name);
        else SetStrProp(DataSet, "IndexName", name);
        return true;
    }
    auto* defs = table ? table->IndexDefs() : dynamic_cast<TIndexDefs*>(GetObjectProp(DataSet, "IndexDefs"));
    if (!defs) return true;
    if (table) table->UpdateIndexDefs();
    auto matches = [&](TIndexDef* Def) {
        const AnsiString first = FirstFieldOf(Def->Fields());
        if (!DataSetHasField(DataSet, first)) return false;
        TField* f = DataSet->FindField(first);
        if (!f) return false;
        return ItemLabel(f) + (Def->Options().Contains(ixDescending) ? DescSuffix : "") == text;
    };
    TIndexDef* chosen = nullptr;
    // Several indexes can share one label, so they are ranked: first one that ignores case, then
    // one on a single field, then any. With plain indexes on "City;Name" and "City", the second
    // pass picks "City".
    for (int pass = 0; pass < 3 && !chosen; ++pass)
        for (int i = 0; i < defs->Count() && !chosen; ++i) {
            TIndexDef* def = defs->Items(i);
            const bool inPass = pass == 0   ? def->Options().Contains(ixCaseInsensitive)
                                : pass == 1 ? def->Fields() == FirstFieldOf(def->Fields())
                                            : true;
            if (inPass && matches(def)) chosen = def;
        }
    if (!chosen) return true;
    FChanging = true;
    TwwFinally done([this] { FChanging = false; });
    if (table) SelectIndexDef(table, chosen);
    else SetStrProp(DataSet, "IndexName", chosen->Name());
    // Selects the entry again after the switch, because DataChanged was held off meanwhile.
    // SelectItem keeps this from starting another change.
    for (int i = 0; i < Items()->Count(); ++i)
        if (EqualsIgnoreCase(Items()->Strings(i), text)) {
            SelectItem(i);
            break;
        }
    return true;
}

// Applies the chosen order first and calls the inherited Change last, so what that triggers
// already sees the new order. Selections made by the combo itself and a closed dataset are
// ignored.
void TwwKeyCombo::Change() {
    if (FFilling) return;
    TDataSet* ds = KeyDataSet();
    if (!ds || !ds->Active()) return;
    auto* table = dynamic_cast<TTable*>(ds);
    if (table || IsPublishedProp(ds, "IndexDefs")) {
        if (!ChangeTableOrder(ds)) return;
    } else if (IsFieldModeDataSet(ds)) {
        // An empty text leaves the current order as it is.
        if (!Text().empty()) {
            FChanging = true;
            TwwFinally done([this] { FChanging = false; });
            SetStrProp(ds, "IndexFieldNames", FieldNameByDisplayLabel(ds, Text()));
        }
    } else {
        WarnUser(NoVirtualIndexes);
        return;
    }
    TwwDBCustomComboBox::Change();
}

void TwwKeyCombo::DropDown() {
    // Match text is switched on only while the list is open; CloseUp switches it off.
    SetShowMatchText(true);
    TwwDBCustomComboBox::DropDown();
}

void TwwKeyCombo::CloseUp(bool Accept) {
    TwwDBCustomComboBox::CloseUp(Accept);
    SetShowMatchText(false);
    if (Style() == csDropDownList && HandleAllocated()) HideCaret(Handle());
    // The event comes last, once the match setting and caret are back in their closed state.
    if (Assigned(OnCloseUp)) OnCloseUp(this, Accept);
}
