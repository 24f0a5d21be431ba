/*
 * Shows the records of a data set as report lines. An item is not an object but a row of the data
 * link's buffer, counted from 1 and cast to a pointer; to read a value the view makes that row the
 * link's active record and asks the bound field. BuildFieldTable makes the report fields from the
 * data set's fields, BindViews ties the views to them, and ReloadData hands the row numbers to the
 * engine. Notices of the data set arrive through the data link, and the current line does not
 * follow them while FMoveDepth is above zero.
 */
#include "reportview/OvcDbRpV.h"

#include <cmath>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "reportview/OvcData.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcFiler.h"
#include "reportview/OvcMisc.h"

ZELMOR_IMPLEMENT_COMPONENT(TOvcDbRvField, TOvcRvField)
ZELMOR_IMPLEMENT_CLASS(TOvcDbRvDataLink, TDataLink)
ZELMOR_IMPLEMENT_COMPONENT(TOvcDbReportView, TOvcCustomReportView)

namespace {

// A data set field of another type gets no report field, so positions among the report fields and
// in the data set can differ.
bool Supported(TFieldType Type) {
    switch (Type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftWideString: return true;
    default: return false;
    }
}

// The load's cap: the records added before it are kept and shown.
class EMaxDataCount : public Exception {
public:
    EMaxDataCount() : Exception("Maximum data count for the data aware report view reached") {}
};

// The item standing for the typed text during a key search.
void* const KeyItem = reinterpret_cast<void*>(intptr_t(-1));

intptr_t RecordOf(void* Data) { return reinterpret_cast<intptr_t>(Data); }

}  // namespace

// While the view moves the data set itself, the data set's notices are its own.
struct TOvcDbReportView::TMoving {
    // A depth rather than a flag, because guards nest: a caller may hold one while MoveDataPointer
    // takes and drops its own.
    explicit TMoving(TOvcDbReportView& V) : View(V) { ++View.FMoveDepth; }
    ~TMoving() { --View.FMoveDepth; }
    TMoving(const TMoving&) = delete;
    TMoving& operator=(const TMoving&) = delete;
    TOvcDbReportView& View;
};

// --- the data link ---

TField* TOvcDbRvDataLink::GetFields(int Index) const {
    TDataSet* ds = DataSet();
    if (!ds || Index < 0 || Index >= ds->FieldCount()) throw Exception("Invalid Field Index");
    return ds->Fields()->Fields(Index);
}

bool TOvcDbRvDataLink::GetDefaultFields() const { return !DataSet() || DataSet()->DefaultFields(); }

void TOvcDbRvDataLink::ActiveChanged() { FView->ActiveChanged(); }
void TOvcDbRvDataLink::DataSetChanged() {
    FView->ValuesChanged();
    FView->DataSetChanged();
}
// A scroll changes no values, so only the current line follows it; DataSetChanged above has the
// totals and the list refreshed as well.
void TOvcDbRvDataLink::DataSetScrolled(int) { FView->DataSetChanged(); }

void TOvcDbRvDataLink::LayoutChanged() {
    // The old field pointers must be gone before the table is built on the new layout.
    FView->ClearAll();
    FView->BuildFieldTable();
}

// --- the view ---

void TOvcDbReportView::DescribeProperties(TPropertyTable& T) {
    using V = TOvcDbReportView;
    // What a plain report view publishes, less what the data set decides.
    TControl::PublishStandard(T, {"Align", "Anchors", "Constraints", "Ctl3D", "Enabled", "Font",
                                  "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "ShowHint",
                                  "TabOrder", "TabStop", "Visible", "OnEnter", "OnExit", "OnClick",
                                  "OnDblClick", "OnKeyPress"});
    T.Property("ActiveView", &V::ActiveView, &V::SetActiveView);
    T.Property("AutoCenter", &V::AutoCenter, &V::SetAutoCenter).Default(false);
    T.Property("BorderStyle", &V::BorderStyle, &V::SetBorderStyle).Default(bsSingle);
    T.Property("ColumnResize", &V::ColumnResize, &V::SetColumnResize).Default(true);
    T.PropertyOf<V>(
        "Controller", [](V& R) { return R.Controller(); },
        [](V& R, TOvcController* C) { R.SetController(C); });
    T.Property("DataSource", &V::DataSource, &V::SetDataSource);
    T.Property("FieldWidthStore", &V::FieldWidthStore, &V::SetFieldWidthStore);
    T.Property("GridLines", &V::GridLines, &V::SetGridLines).Default(glNone);
    T.Property("GroupColor", &V::GroupColor, &V::SetGroupColor).OfType(ColorTypeInfo()).Default(clBtnFace);
    T.Property("HideSelection", &V::HideSelection, &V::SetHideSelection).Default(false);
    T.Property("KeyTimeout", &V::KeyTimeout, &V::SetKeyTimeout).Default(1000);
    T.Property("MultiSelect", &V::MultiSelect, &V::SetMultiSelect).Default(false);
    T.Property("Options", &V::Options, &V::SetOptions);
    T.Property("PrinterProperties", &V::PrinterProperties, &V::SetPrinterProperties);
    T.Property("RefreshOnMove", &V::RefreshOnMove, &V::SetRefreshOnMove).Default(true);
    T.Property("ScrollBars", &V::ScrollBars, &V::SetScrollBars).Default(ssVertical);
    T.Property("SmoothScroll", &V::SmoothScroll, &V::SetSmoothScroll).Default(true);
    T.Property("SyncOnOwnerDraw", &V::SyncOnOwnerDraw, &V::SetSyncOnOwnerDraw).Default(false);
    T.Property("UseRecordCount", &V::UseRecordCount, &V::SetUseRecordCount).Default(false);
    T.Event("OnDrawViewField", &V::OnDrawViewField);
    T.Event("OnDrawViewFieldEx", &V::OnDrawViewFieldEx);
    T.Event("OnEnumerate", &V::OnEnumerate);
    T.Event("OnGetPrintHeaderFooter", &V::OnGetPrintHeaderFooter);
    T.Event("OnPrintStatus", &V::OnPrintStatus);
    T.Event("OnSignalBusy", &V::OnSignalBusy);
    T.Event("OnSortingChanged", &V::OnSortingChanged);
    T.Event("OnViewSelect", &V::OnViewSelect);
    PublishListBodyEvents(T);
}

TOvcDbReportView::TOvcDbReportView(TComponent* AOwner)
    : TOvcCustomReportView(AOwner, &TOvcDbRvField::StaticClassInfo()),
      FDataLink(std::make_unique<TOvcDbRvDataLink>(this)) {
    // Binding stays pending until BuildFieldTable finds an active data set and calls BindViews.
    SetBindingPending(true);
    // The report fields come from the data set, never from form data.
    Fields()->ItemsStored = false;
    SetKeySearch(true);
}

TOvcDbReportView::~TOvcDbReportView() = default;

void TOvcDbReportView::BeforeDestruction() {
    // The link goes first: the data set tells nothing more.
    FDataLink.reset();
    // An empty link takes its place because methods such as ValuesChanged use FDataLink without a
    // null test and may still be called while the base class shuts down.
    FDataLink = std::make_unique<TOvcDbRvDataLink>(this);
    FCaches.clear();
    FBoundFields.clear();
    FItemList.clear();
    TOvcCustomReportView::BeforeDestruction();
}

const TClassInfo* TOvcDbReportView::GetFieldClassType() const { return &TOvcDbRvField::StaticClassInfo(); }

void TOvcDbReportView::SetDataSource(TDataSource* Value) {
    if (Value == FDataLink->DataSource()) return;
    // The items and bindings belong to the old source, so they go before the link changes.
    ClearAll();
    FDataLink->SetDataSource(Value);
    // Has the source announce its destruction, upon which Notification unlinks it.
    if (Value) Value->FreeNotification(this);
    // Linking an open data set may already have built the table through ActiveChanged; this covers
    // the case where no report field came of it.
    if (Fields()->Count() == 0) BuildFieldTable();
}

void TOvcDbReportView::Loaded() {
    TOvcCustomReportView::Loaded();
    // The views read with the form are complete only now, so their fields can be bound.
    BuildFieldTable();
}

void TOvcDbReportView::Notification(TComponent* AComponent, TOperation Operation) {
    TOvcCustomReportView::Notification(AComponent, Operation);
    // FDataLink is null for a moment while BeforeDestruction replaces it.
    if (Operation != opRemove || !FDataLink) return;
    if (AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
    else if (auto* field = dynamic_cast<TField*>(AComponent)) {
        // FBoundFields holds plain pointers, so when a field listed there goes, all bindings are
        // dropped and built anew.
        if (std::find(FBoundFields.begin(), FBoundFields.end(), field) != FBoundFields.end()) {
            ClearAll();
            BuildFieldTable();
        }
    }
}

// Makes a component name: anything but an ASCII letter, or a digit after the first place, turns
// into an underscore, so "View1Order No." becomes "View1Order_No_".
AnsiString TOvcDbReportView::CreateValidFieldName(const AnsiString& Name) const {
    auto letter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
    auto digit = [](char C) { return C >= '0' && C <= '9'; };
    AnsiString name = Name;
    for (size_t i = 0; i < name.size(); ++i)
        if (!(letter(name[i]) || (i > 0 && digit(name[i])))) name[i] = '_';
    for (int i = 0; i < Fields()->Count(); ++i)
        if (Fields()->Item(i)->Name() == name) name += "_1";
    return name;
}

void TOvcDbReportView::BuildFieldTable() {
    FBoundFields.clear();
    SetBindingPending(true);
    Fields()->Clear();
    TDataSet* ds = FDataLink->DataSet();
    if (!ds) return;
    try {
        FCaches.clear();
        // Widths are measured in the view's font wherever the view is.
        TBitmap measure(1, 1);
        measure.Canvas()->SetFont(Font());
        const int zero = measure.Canvas()->TextWidth("0");
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Fields()->Fields(i);
            if (Supported(f->DataType())) {
                // Added in step with the report field below: the same index must mean the same
                // field in FBoundFields and in Fields().
                FBoundFields.push_back(f);
                auto* rf = static_cast<TOvcRvField*>(Fields()->Add());
                rf->SetName(CreateValidFieldName(Name() + f->FieldName()));
                rf->SetCaption(f->DisplayLabel());
                rf->SetAlignment(f->Alignment());
                rf->SetCanSort(true);
                // The data set gives its widths in characters: with a zero 7 pixels wide, a
                // DisplayWidth of 10 becomes 70 pixels.
                rf->SetDefaultWidth(zero * f->DisplayWidth());
            }
            // Unsupported fields get a cache too, so there are at least as many caches as report
            // fields, whose index picks the cache.
            FCaches.push_back(std::make_unique<TOvcLiteStringCache>(256));
        }
        // A closed data set leaves report fields without items, and binding stays pending.
        if (ds->Active()) {
            BindViews();
            // Asked again because BindViews has set the active view in between, and the reload
            // needs an open data set.
            if (ds->Active()) ReloadData();
        }
    } catch (const EMaxDataCount&) {
        // Passed on without ClearAll, unlike any other failure, which leaves the view empty.
        throw;
    } catch (...) {
        ClearAll();
        throw;
    }
}

void TOvcDbReportView::BindViews() {
    SetBindingPending(false);
    for (int v = 0; v < Views()->Count(); ++v) {
        TOvcRVView* view = GetView(v);
        for (int k = 0; k < view->ViewFields()->Count(); ++k) {
            TOvcRvViewField* vf = view->GetViewField(k);
            // Assigned to itself for the setter's effect: ClearBindings has undone the tie to the
            // report field, and the name is set again now that binding is no longer pending.
            vf->SetFieldName(vf->FieldName());
        }
    }
    if (!ActiveView().empty()) {
        // A copy, because the next call changes what ActiveView() returns. Going through the empty
        // name makes the second call a real change of view.
        AnsiString name = ActiveView();
        SetActiveView("");
        SetActiveView(name);
    }
}

void TOvcDbReportView::ClearBindings() {
    for (int v = 0; v < Views()->Count(); ++v) {
        TOvcRVView* view = GetView(v);
        for (int k = 0; k < view->ViewFields()->Count(); ++k) view->GetViewField(k)->ClearField();
    }
}

// Takes things down in order of use: the list box shows no lines before the index goes, and the
// view fields let go of the report fields before those are cleared.
void TOvcDbReportView::ClearAll() {
    ListBox()->SetNumItems(0);
    SetBindingPending(true);
    Engine().ClearIndex();
    ClearBindings();
    Fields()->Clear();
    // Texts are cached by row number, and after a reload the same number can stand for another
    // record.
    for (auto& cache : FCaches) cache->Clear();
    FBoundFields.clear();
    ClearDataList();
}

int TOvcDbReportView::InternalRecordCount() {
    TDataSet* ds = FDataLink->DataSet();
    // Otherwise the records are counted by walking from the first to the last, which reads the
    // whole data set and leaves it at its end.
    if (FUseRecordCount) return ds->RecordCount();
    // Keeps the controls bound to the data set from following each step of the walk.
    TControlsDisabled disabled(ds);
    int count = 0;
    ds->First();
    while (!ds->Eof()) {
        ++count;
        ds->Next();
    }
    return count;
}

void TOvcDbReportView::ReloadData() {
    // Walking the data set and resizing the buffer can raise notices that lead back here; the
    // nested call returns at once.
    if (FReloading) return;
    FReloading = true;
    TMoving moving(*this);
    struct TDone {
        bool& Flag;
        // Clears the flag on every way out, including the exception of the record cap; a flag left
        // set would block all later reloads.
        ~TDone() { Flag = false; }
    } done{FReloading};
    Engine().ClearIndex();
    ClearDataList();
    const int count = InternalRecordCount();
    // The buffer is made as large as the record count, so that a record can be reached by its row
    // number alone.
    FDataLink->SetBufferCount(count);
    // The link may hold fewer rows than were asked for; only rows it really has become items.
    const int window = FDataLink->RecordCount();
    FItemList.reserve(size_t(window));
    // Counting starts at 1 because row 0 would be a null pointer, which Click and others take for
    // no current item.
    for (int i = 1; i <= window; ++i) FItemList.push_back(reinterpret_cast<void*>(intptr_t(i)));
    const TCursor cursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    BeginUpdate();
    try {
        for (size_t i = 0; i < FItemList.size(); ++i) {
            Engine().AddDataPrim(FItemList[i]);
            if (i > size_t(MaxDataCount)) throw EMaxDataCount();
        }
    } catch (...) {
        // EndUpdate must match BeginUpdate here as well, or the view would stay locked after a
        // failed load.
        EndUpdate();
        Screen->SetCursor(cursor == crHourGlass ? crDefault : cursor);
        throw;
    }
    EndUpdate();
    Screen->SetCursor(cursor == crHourGlass ? crDefault : cursor);
}

void TOvcDbReportView::ActiveChanged() {
    TDataSet* ds = FDataLink->DataSet();
    if (!ds || !ds->Active()) ClearAll();
    // Also run for a closed data set, whose fields can still give report fields, though no items.
    BuildFieldTable();
}

void TOvcDbReportView::DataSetChanged() {
    // Leaves out moves made by the view itself, a closed link, and an engine in the middle of an
    // update.
    if (FMoveDepth > 0 || !FDataLink->Active() || Engine().UpdateDepth() > 0) return;
    const int active = FDataLink->ActiveRecord();
    if (active == -1) {
        TDataSource* source = FDataLink->DataSource();
        // Unlinking and linking again clears and reloads the view. The detour through null is
        // needed because SetDataSource returns at once when the source is unchanged.
        SetDataSource(nullptr);
        SetDataSource(source);
        SetCurrentItem(nullptr);
        return;
    }
    // Buffer rows count from 0 and items from 1: active record 4 is item 5.
    void* item = reinterpret_cast<void*>(intptr_t(active + 1));
    if (GetCurrentItem() != item) SetCurrentItem(item);
}

void TOvcDbReportView::ValuesChanged() {
    // The engine is told in every case; the conditions below only hold back the new totals and the
    // repaint.
    Engine().ValuesChanged();
    // An update under way repaints at its end; a record being inserted or
    // edited is not summed (the rows are not where the items say).
    TDataSet* ds = FDataLink->DataSet();
    if (!ds || ds->State() != dsBrowse || LockUpdate() || Engine().UpdateDepth() > 0 || BindingPending() ||
        ActiveView().empty())
        return;
    Footer()->UpdateSections();
    ListBox()->Invalidate();
}

// Fields answer for the active record, so the methods below call this before they read a value.
// Item 5 becomes active record 4. KeyItem stands for no record and must not be passed here, as it
// would ask for row -2.
void TOvcDbReportView::MoveDataPointer(void* Data) {
    TMoving moving(*this);
    FDataLink->SetActiveRecord(int(RecordOf(Data)) - 1);
}

void TOvcDbReportView::UpdateCurrentSelection() {
    if (!FRefreshOnMove) return;
    // The refresh may raise notices of its own, which must not move the current line.
    TMoving moving(*this);
    if (TDataSet* ds = FDataLink->DataSet()) ds->Refresh();
}

void TOvcDbReportView::Click() {
    if (void* item = GetCurrentItem()) {
        // The record is moved before the inherited Click, so that a click handler finds the data
        // set's fields on the clicked line. Without a current item the click is not passed on.
        MoveDataPointer(item);
        UpdateCurrentSelection();
        TOvcCustomReportView::Click();
    }
}

void TOvcDbReportView::DblClick() {
    if (void* item = GetCurrentItem()) {
        // The same order as in Click, for the same reason.
        MoveDataPointer(item);
        UpdateCurrentSelection();
        TOvcCustomReportView::DblClick();
    }
}

bool TOvcDbReportView::ExecuteAction(TBasicAction* Action) {
    // An action the base class does not take is offered to the data source.
    return TOvcCustomReportView::ExecuteAction(Action) || ExecuteActionOn(Action, DataSource());
}

bool TOvcDbReportView::UpdateAction(TBasicAction* Action) {
    return TOvcCustomReportView::UpdateAction(Action) || UpdateActionOn(Action, DataSource());
}

void TOvcDbReportView::DoEnumEvent(void* Data, bool& Stop, void* UserData) {
    // A hooked enumeration is handled by the base class, without moving the record or calling
    // OnEnumerate here.
    if (EnumHooked()) {
        TOvcCustomReportView::DoEnumEvent(Data, Stop, UserData);
        return;
    }
    if (!OnEnumerate) return;
    // The event carries no item: its handler learns the record only from the data set, which must
    // therefore stand on it first.
    MoveDataPointer(Data);
    UpdateCurrentSelection();
    OnEnumerate(this, Stop, UserData);
}

void TOvcDbReportView::Enumerate(void* UserData) {
    // Tested up front because DoEnumEvent passes over a missing handler without a word.
    if (!OnEnumerate) throw EReportViewError(SOnEnumNotAsgnd);
    Engine().DoEnumerate(UserData);
}

void TOvcDbReportView::EnumerateSelected(void* UserData) {
    if (!OnEnumerate) throw EReportViewError(SOnEnumNotAsgnd);
    // Held for the whole run, so that moves of the data set made by a handler do not change the
    // current line either.
    TMoving moving(*this);
    Engine().DoEnumerateSelected(UserData);
}

void TOvcDbReportView::EnumerateEx(bool Backwards, bool SelectedOnly, void* StartAfter, void* UserData) {
    if (SelectedOnly && !MultiSelect()) throw ENotMultiSelect(SNotMultiSelect);
    if (!OnEnumerate) throw EReportViewError(SOnEnumSelNotAsgnd);
    Engine().DoEnumerateEx(Backwards, SelectedOnly, StartAfter, UserData);
}

// FieldIndex counts the supported fields only: if the second field of the data set is unsupported,
// index 1 means its third field.
TField* TOvcDbReportView::FieldOf(int FieldIndex) const {
    if (FieldIndex < 0 || FieldIndex >= int(FBoundFields.size())) throw Exception("Invalid Field Index");
    return FBoundFields[size_t(FieldIndex)];
}

AnsiString TOvcDbReportView::DoGetFieldAsString(void* Data, int32_t FieldIndex) {
    AnsiString text;
    TOvcLiteStringCache* cache =
        FieldIndex < int(FCaches.size()) ? FCaches[size_t(FieldIndex)].get() : nullptr;
    // A hit answers without moving the record, which matters when many lines are painted.
    if (cache && cache->GetValue(Data, text)) return text;
    MoveDataPointer(Data);
    TField* f = FieldOf(FieldIndex);
    // A null field gives an empty text, which is cached like any other.
    text = f->IsNull() ? AnsiString() : f->DisplayText();
    if (cache) cache->AddValue(Data, text);
    return text;
}

double TOvcDbReportView::DoGetFieldAsFloat(void* Data, int FieldIndex) {
    TField* f = FieldOf(FieldIndex);
    // A field that is not numeric counts as 0, and the record is not moved for it.
    if (!IsNumericFieldType(f->DataType())) return 0;
    MoveDataPointer(Data);
    // Null counts as 0 and so leaves a sum unchanged.
    return f->IsNull() ? 0 : f->AsFloat();
}

double TOvcDbReportView::GetFieldAsDateTime(void* Data, int32_t FieldIndex) {
    TField* f = FieldOf(FieldIndex);
    // Must come before IsNull, which also answers for the active record.
    MoveDataPointer(Data);
    return f->IsNull() ? 0 : f->AsDateTime();
}

bool TOvcDbReportView::GetFieldAsBoolean(void* Data, int32_t FieldIndex) {
    TField* f = FieldOf(FieldIndex);
    MoveDataPointer(Data);
    return !f->IsNull() && f->AsBoolean();
}

AnsiString TOvcDbReportView::DoGetGroupString(int32_t FieldIndex, TOvcRvIndexGroup* GroupRef) {
    // Summing reads every record of the group: the data set is put back on
    // the record it stood on, so that totals asked from a data set's notice
    // never move its user's record.
    double total;
    {
        TMoving moving(*this);
        const int row = FDataLink->ActiveRecord();
        try {
            total = Total(GroupRef, FieldIndex);
        } catch (...) {
            FDataLink->SetActiveRecord(row);
            throw;
        }
        // Done while the guard still holds, so the way back raises no change of the current line.
        FDataLink->SetActiveRecord(row);
    }
    TField* f = FieldOf(FieldIndex);
    if (auto* ff = dynamic_cast<TFloatField*>(f)) {
        // The field's own display format wins, then currency, then a general number with the
        // field's precision.
        if (!ff->DisplayFormat().empty()) return FormatFloat(ff->DisplayFormat(), total);
        if (ff->Currency() || ff->DataType() == ftCurrency)
            return FloatToStrF(total, ffCurrency, ff->Precision(), FormatSettings().CurrencyDecimals);
        return FloatToStrF(total, ffGeneral, ff->Precision(), 0);
    }
    // The total is a double; rounding to the nearest keeps 41.9999 from showing as 41.
    if (dynamic_cast<TIntegerField*>(f)) return IntToStr(int64_t(std::llround(total)));
    // Fields that are neither float nor integer have no group total to show.
    return AnsiString();
}

// Orders two items by one field. Both records are read through the same TField, so the first value
// is copied out before the record moves to the second. During a key search either side may be
// KeyItem, which has no record and is replaced by the typed text.
int TOvcDbReportView::DoCompareFields(void* Data1, void* Data2, int FieldIndex) {
    TField* f = FieldOf(FieldIndex);
    const TFieldType type = f->DataType();
    const bool key1 = FKeySearchMode && Data1 == KeyItem;
    const bool key2 = FKeySearchMode && Data2 == KeyItem;
    switch (type) {
    case ftString:
    case ftWideString: {
        AnsiString a, b;
        if (key1) a = FKeyText;
        else {
            MoveDataPointer(Data1);
            a = f->AsString();
        }
        if (key2) b = FKeyText;
        else {
            MoveDataPointer(Data2);
            b = f->AsString();
        }
        // Case is ignored, so a typed "sm" also finds "Smith".
        return CompareText(a, b);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        // Only text can be searched by key; in the other types the key item equals everything.
        if (key1 || key2) return 0;
        MoveDataPointer(Data1);
        const int a = f->AsInteger();
        MoveDataPointer(Data2);
        return Compare3(a, f->AsInteger());
    }
    case ftBoolean: {
        if (key1 || key2) return 0;
        MoveDataPointer(Data1);
        const bool a = f->AsBoolean();
        MoveDataPointer(Data2);
        const bool b = f->AsBoolean();
        // True sorts before false.
        return a && !b ? -1 : (!a && b ? 1 : 0);
    }
    // Dates and times are compared as numbers too: a date-time is a count of days with the time as
    // its fraction.
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (key1 || key2) return 0;
        MoveDataPointer(Data1);
        const double a = f->AsFloat();
        MoveDataPointer(Data2);
        return Compare3(a, f->AsFloat());
    }
    default: throw Exception(Format("Unsupported data type:%d", {int(type)}));
    }
}

void TOvcDbReportView::DoKeySearch(int32_t SortColumn, const AnsiString& KeyString) {
    if (SortColumn < 0 || SortColumn >= int(FBoundFields.size())) return;
    const TFieldType type = FBoundFields[size_t(SortColumn)]->DataType();
    // A sort column that holds no text ignores the typed key silently, as an invalid column does.
    if (type != ftString && type != ftWideString) return;
    FKeySearchMode = true;
    FKeyText = KeyString;
    try {
        // The search compares KeyItem with the items through DoCompareFields, which needs the mode
        // and FKeyText set beforehand.
        GotoNearest(KeyItem);
    } catch (...) {
        // KeyItem is recognised only while the mode is on, so it must end on failure as well.
        FKeySearchMode = false;
        throw;
    }
    FKeySearchMode = false;
}

void TOvcDbReportView::DoBusy(bool BusyFlag) {
    if (LockUpdate()) return;
    // A handler takes over the display of the busy state entirely; the cursor changes only without
    // one.
    if (OnSignalBusy) OnSignalBusy(this, BusyFlag);
    else Screen->SetCursor(BusyFlag ? crHourGlass : crDefault);
}

void TOvcDbReportView::DoDrawViewField(TCanvas* Canvas, void* Data, const AnsiString& Text,
                                       const AnsiString& FullText, const TRect& Rect, int32_t ViewFieldIndex,
                                       bool IsGroupLine, bool IsSelected, uint32_t TextFlags,
                                       TOvcRvViewField* ViewField, TOvcRvField* Field) {
    // For drawing handlers that read the data set directly: it must stand on the record of the
    // line being drawn.
    if (FSyncOnOwnerDraw) MoveDataPointer(Data);
    TOvcCustomReportView::DoDrawViewField(Canvas, Data, Text, FullText, Rect, ViewFieldIndex, IsGroupLine,
                                          IsSelected, TextFlags, ViewField, Field);
}

// The names of report fields begin with the view's name (see BuildFieldTable), so a new name is
// carried into them and into the view fields that refer to them.
void TOvcDbReportView::SetName(const AnsiString& NewName) {
    const AnsiString old = Name();
    if (NewName == old) return;
    TDataSet* ds = FDataLink ? FDataLink->DataSet() : nullptr;
    const bool active = ds && ds->Active();
    TOvcCustomReportView::SetName(NewName);
    // Before the first name there is no prefix to replace.
    if (!FDataLink || old.empty()) return;
    if (active) ClearAll();
    SetBindingPending(true);
    // Swaps the prefix only: renaming View1 to Orders turns "View1City" into "OrdersCity".
    auto renamed = [&](const AnsiString& S) { return NewName + S.substr(old.size()); };
    for (int i = 0; i < Fields()->Count(); ++i) {
        TComponent* f = Fields()->Item(i);
        // Names that do not start with the old name are left alone.
        if (f->Name().compare(0, old.size(), old) == 0) f->SetName(renamed(f->Name()));
    }
    for (int v = 0; v < Views()->Count(); ++v) {
        TOvcRVView* view = GetView(v);
        for (int k = 0; k < view->ViewFields()->Count(); ++k) {
            TOvcRvViewField* vf = view->GetViewField(k);
            // The name is changed without a lookup, because the report field it refers to may not
            // exist until BuildFieldTable has run.
            if (vf->FieldName().compare(0, old.size(), old) == 0)
                vf->SetFieldNameUnbound(renamed(vf->FieldName()));
        }
    }
    // Makes the report fields under the new name, binds the view fields to them and loads the
    // records again.
    if (active) BuildFieldTable();
}
