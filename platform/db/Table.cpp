/*
 * Opens dBase tables by name and serves them through a cursor, with index orders, key searches,
 * ranges, master-detail links and file operations. Opening leads from the table name to a path, a
 * shared TDbfTable and a TDbfCursor, whose order is set before its range. Searches and ranges both
 * need a TDbfKey made for the current order, from a record-sized key buffer or from values passed
 * in, so a change of order drops the range. A master's events rebuild the detail's range. The hold
 * at the end joins several tables in one batch.
 */
#include "platform/db/Table.h"

#include <algorithm>
#include <exception>
#include <map>

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"

ZELMOR_IMPLEMENT_CLASS(TDBDataSet, TDataSet)
ZELMOR_IMPLEMENT_COMPONENT(TTable, TDBDataSet)
ZELMOR_IMPLEMENT_ENUM(TTableType, "ttDefault", "ttParadox", "ttDBase", "ttASCII", "ttFoxPro")

namespace {
// Reduces a variant argument to the few kinds a key is made from. Integers travel as double, so
// those beyond 2^53 may be rounded; a kind without a case of its own goes in as text.
TDbfValue ToDbfValue(const TVarRec& Value) {
    switch (Value.Kind()) {
    case TVarRec::vtNull: return TDbfValue{};
    case TVarRec::vtBoolean: return TDbfValue::FromBoolean(Value.AsBoolean());
    case TVarRec::vtInteger:
    case TVarRec::vtInt64: return TDbfValue::FromNumber(static_cast<double>(Value.AsInt64()));
    case TVarRec::vtExtended: return TDbfValue::FromNumber(static_cast<double>(Value.AsExtended()));
    case TVarRec::vtCurrency:
        return TDbfValue::FromNumber(static_cast<double>(CurrencyToDouble(Value.AsCurrency())));
    case TVarRec::vtChar: return TDbfValue::FromText(AnsiString(1, Value.AsChar()));
    default: return TDbfValue::FromText(Value.AsString());
    }
}

// How a field type is kept in a level-4 table (the widths are the engine's).
TDbfKind KindOfFieldType(TFieldType Type, const AnsiString& Name, const TComponent* Owner) {
    // Several types share one kind: ftLargeint is kept as Integer, and the four memo and blob
    // types as Memo. The default branch raises with the type and field name, so creation stops at
    // a field that has no kind.
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return TDbfKind::String;
    case ftSmallint: return TDbfKind::SmallInt;
    case ftInteger:
    case ftLargeint: return TDbfKind::Integer;
    case ftWord: return TDbfKind::Word;
    case ftAutoInc: return TDbfKind::AutoInc;
    case ftFloat: return TDbfKind::Float;
    case ftCurrency: return TDbfKind::Currency;
    case ftBCD: return TDbfKind::BCD;
    case ftBoolean: return TDbfKind::Boolean;
    case ftDate: return TDbfKind::Date;
    case ftTime: return TDbfKind::Time;
    case ftDateTime: return TDbfKind::DateTime;
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftGraphic: return TDbfKind::Memo;
    default:
        DatabaseErrorFmt(DBText::NotSupported, {"a field of type " + FieldTypeName(Type) + " (" + Name + ")"},
                         Owner);
    }
}

// Tells a name that carries its own place from a bare table name. A drive prefix is enough:
// "C:STOCK" counts although it has no slash, while "STOCK.DBF" does not.
bool HasFolder(std::string_view Name) {
    return Name.find('\\') != std::string_view::npos || Name.find('/') != std::string_view::npos ||
           (Name.size() >= 2 && Name[1] == ':');
}
}  // namespace

// Follows the master data set: the detail shows the records whose leading
// index fields hold the master's MasterFields values.
class TMasterLink : public TDataLink {
public:
    // The link holds a bare pointer to its table, which owns it, so it must not outlive the table.
    explicit TMasterLink(TTable* Table) : FTable(Table) {}

protected:
    void ActiveChanged() override { FTable->MasterChanged(); }
    void DataSetChanged() override { FTable->MasterChanged(); }
    void DataSetScrolled(int) override { FTable->MasterChanged(); }
    // A change of a single master field matters when MasterFields names that field, compared
    // without regard to case. Other fields leave the detail's range and position alone, and so
    // does a call without a field.
    void RecordChanged(TField* Field) override {
        if (!Field) return;
        for (const AnsiString& name : SplitFieldNames(FTable->MasterFields()))
            if (SameText(name, Field->FieldName())) return FTable->MasterChanged();
    }

private:
    TTable* FTable;
};

// ---------------------------------------------------------------- TDBDataSet

TDBDataSet::TDBDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TDBDataSet::~TDBDataSet() {
    // Covers an object destroyed while still registered; after CloseCursor the pointer is null and
    // nothing is done twice.
    if (FDatabase) FDatabase->UnregisterDataSet(this);
}

void TDBDataSet::DescribeProperties(TPropertyTable& T) {
    T.Property("DatabaseName", &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
    T.Property("SessionName", &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
}

void TDBDataSet::SetDatabaseName(const AnsiString& Value) {
    // Setting the same name again is accepted even while open, because this test comes before
    // CheckInactive.
    if (Value == FDatabaseName) return;
    CheckInactive();
    FDatabaseName = Value;
}

std::string TDBDataSet::DatabaseFolder() { return Session().FolderOf(FDatabaseName); }

void TDBDataSet::OpenCursor(bool InfoQuery) {
    TDataSet::OpenCursor(InfoQuery);
    // An open for field information alone does not register with the database, so FDatabase stays
    // as it was.
    if (InfoQuery) return;
    FDatabase = Session().FindDatabase(FDatabaseName);
    if (FDatabase) FDatabase->RegisterDataSet(this);
}

// The base class closes the cursor while the data set is still registered. Clearing FDatabase
// afterwards keeps the destructor from unregistering a second time.
void TDBDataSet::CloseCursor() {
    TDataSet::CloseCursor();
    if (FDatabase) FDatabase->UnregisterDataSet(this);
    FDatabase = nullptr;
}

// ---------------------------------------------------------------- TTable

TTable::TTable(TComponent* AOwner)
    : TDBDataSet(AOwner), FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FMasterLink(std::make_unique<TMasterLink>(this)) {}

TTable::~TTable() {
    // The close has to happen in this destructor: once it has ended, virtual calls no longer reach
    // TTable's overrides such as CloseCursor. An exception is swallowed because one leaving a
    // destructor would end the program.
    if (Active()) {
        // Reached through a plain delete: what a Free would have done.
        try {
            Close();
        } catch (...) {
        }
    }
    // Drops the link while the other members still exist, since its events call back into this
    // table.
    FMasterLink.reset();
}

void TTable::DescribeProperties(TPropertyTable& T) {
    T.Property("Exclusive", &TTable::Exclusive, &TTable::SetExclusive).Default(false);
    T.Property("IndexDefs", &TTable::IndexDefs, &TTable::SetIndexDefs).Stored(false);
    T.Property("IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
    T.Property("IndexName", &TTable::IndexName, &TTable::SetIndexName);
    T.Property("MasterFields", &TTable::MasterFields, &TTable::SetMasterFields);
    T.Property("MasterSource", &TTable::MasterSource, &TTable::SetMasterSource);
    T.Property("ReadOnly", &TTable::ReadOnly, &TTable::SetReadOnly).Default(false);
    T.Property("TableName", &TTable::TableName, &TTable::SetTableName);
    T.Property("TableType", &TTable::TableType, &TTable::SetTableType).Default(ttDefault);
}

void TTable::SetTableName(const AnsiString& Value) {
    if (Value == FTableName) return;
    CheckInactive();
    FTableName = Value;
    // The index definitions read so far describe the former table, so they are marked as out of
    // date.
    FIndexDefs->SetUpdated(false);
}

void TTable::SetTableType(TTableType Value) {
    CheckInactive();
    FTableType = Value;
}

void TTable::SetReadOnly(bool Value) {
    CheckInactive();
    FReadOnly = Value;
}

void TTable::SetExclusive(bool Value) {
    CheckInactive();
    FExclusive = Value;
}

bool TTable::CanModify() const { return TDBDataSet::CanModify() && !FReadOnly; }

// Builds a message naming the table and its file when the file itself forbids writing. A table the
// program set to ReadOnly gets the base class's refusal instead.
void TTable::RefuseChange() const {
    // Opened for reading because its file may not be written (CreateHandle).
    if (Active() && !FReadOnly && !Handle()->Table().Writable())
        throw EDatabaseError("No se puede modificar la tabla " +
                             ChangeFileExt(ExtractFileName(FTableName), "") + ": su fichero " +
                             DbfShownPath(Handle()->Table().FileName()) + " es de solo lectura.");
    TDBDataSet::RefuseChange();
}

// Lets dBase tables through and raises for the other types. With ttDefault the extension decides
// without regard to case: "Stock.DB" is refused as Paradox, "Stock.dbf" and "Stock" pass. With
// ttDBase the extension is not looked at.
void TTable::CheckDBase() const {
    bool paradox = FTableType == ttParadox;
    if (FTableType == ttDefault) {
        AnsiString ext = LowerCase(ExtractFileExt(FTableName));
        paradox = ext == ".db";
    }
    if (paradox) DatabaseErrorFmt(DBText::NotSupported, {"Paradox tables (" + FTableName + ")"}, this);
    if (FTableType == ttASCII || FTableType == ttFoxPro)
        DatabaseErrorFmt(
            DBText::NotSupported,
            {"tables of type " + GetEnumName(TypeInfoOf(static_cast<TTableType*>(nullptr)), FTableType)},
            this);
}

// A name with a folder or drive is mapped by itself and ignores DatabaseName; a bare one is placed
// in the database's folder. A blank name raises, so callers get a path or an exception.
std::string TTable::TablePath() {
    if (Trim(FTableName).empty()) DatabaseError(DBText::NoTableName, this);
    if (HasFolder(FTableName)) return MapPath(FTableName);
    return DatabaseFolder() + "/" + ToUtf8(FTableName);
}

// An open table answers without going to disk; a closed one is looked up by path, and an empty
// result means absent.
bool TTable::Exists() {
    if (Active()) return true;
    return !TDbfTable::Find(TablePath()).empty();
}

// Checks the type before touching the disk, then opens the file for writing unless ReadOnly is
// set. The cursor shares ownership of the table, which keeps the table alive after the local
// pointer is gone.
std::unique_ptr<TDbfCursor> TTable::CreateHandle() {
    CheckDBase();
    std::string path = TablePath();
    std::shared_ptr<TDbfTable> table;
    if (FReadOnly) {
        table = TDbfTable::Open(path, dbfReadOnly);
    } else {
        try {
            table = TDbfTable::Open(path, dbfReadWrite);
        } catch (EDBEngineError& e) {
            // A write-protected file still opens, for reading.
            if (e.ErrorCode() != dbeReadOnly) throw;
            table = TDbfTable::Open(path, dbfReadOnly);
        }
    }
    // Asks the table itself and not FReadOnly, so the fallback to reading is marked as read-only
    // too.
    SetReadOnlyCursor(!table->Writable());
    return std::make_unique<TDbfCursor>(table);
}

void TTable::InitFieldDefs() {
    TDBDataSet::InitFieldDefs();
    UpdateIndexDefs();
}

// The order must be set before the master's range, because the range key is built from the
// cursor's current order and its fields.
void TTable::PrepareCursor() {
    Handle()->SetOrder(OrderForSettings());
    if (FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active()) ApplyMasterRange();
    TDBDataSet::PrepareCursor();
}

// Range keys and key buffers belong to the table being closed. An emptied buffer no longer has the
// record's length, which makes SetKeyBuffer start afresh and BuildKey return false after the next
// open.
void TTable::CloseCursor() {
    FRangeActive = false;
    FRangeStart.reset();
    FRangeEnd.reset();
    for (TKeyState& key : FKeys) {
        key.Buffer = TRecordBuffer{};
        key.Assigned.clear();
    }
    TDBDataSet::CloseCursor();
}

// Goes through SetMasterSource instead of just clearing the pointer, so the link is detached and a
// range still in force is cancelled.
void TTable::Notification(TComponent* AComponent, TOperation Operation) {
    TDBDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMasterSource) SetMasterSource(nullptr);
}

void TTable::DoOnNewRecord() {
    // A detail's new row starts with its master's link values.
    if (FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active()) {
        // Master fields and index fields are paired by position, and the shorter list sets how
        // many are filled. With two master fields on a three-field index, the third index field is
        // left alone.
        std::vector<AnsiString> names = SplitFieldNames(FMasterFields);
        std::vector<int> numbers = IndexFieldNumbers();
        // Index field numbers count from 0 and FieldByNumber from 1, hence the + 1.
        for (size_t i = 0; i < names.size() && i < numbers.size(); ++i)
            if (TField* field = Fields()->FieldByNumber(numbers[i] + 1))
                field->SetValue(FMasterSource->DataSet()->FieldByName(names[i])->Value());
    }
    TDBDataSet::DoOnNewRecord();
}

// ---------------------------------------------------------------- indexes

int TTable::OrderForSettings() {
    // IndexFieldNames is tried before IndexName, and with both blank the answer is -1, which
    // stands for no index. An unknown index name raises instead of falling back to that.
    TDbfTable& table = Table();
    if (!Trim(FIndexFieldNames).empty()) return table.OrderForFields(FIndexFieldNames);
    if (!Trim(FIndexName).empty()) {
        int tag = table.FindTag(Trim(FIndexName));
        if (tag < 0) DatabaseErrorFmt(DBText::IndexNotFound, {FIndexName}, this);
        return tag;
    }
    return -1;
}

// Works out the new order before moving or clearing anything, so a wrong index name raises with
// cursor and range untouched. The cursor is then brought to the current record, and the range is
// forgotten because its keys were made for the former order; an active master gets a new one.
void TTable::SwitchOrder() {
    CheckBrowseMode();
    int order = OrderForSettings();
    UpdateCursorPos();
    Handle()->SetOrder(order);
    FRangeActive = false;
    FRangeStart.reset();
    FRangeEnd.reset();
    if (FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active()) {
        ApplyMasterRange();
        Resync({});
        return;
    }
    Resync({});
}

// IndexName and IndexFieldNames exclude each other, so setting one clears the other. On a closed
// table the name is merely stored and is checked at the next open; on an open one a failed switch
// puts both names back before the exception goes on.
void TTable::SetIndexName(const AnsiString& Value) {
    if (Value == FIndexName && FIndexFieldNames.empty()) return;
    AnsiString oldName = FIndexName, oldFields = FIndexFieldNames;
    FIndexName = Value;
    FIndexFieldNames.clear();
    if (!Active()) return;
    try {
        SwitchOrder();
    } catch (...) {
        FIndexName = oldName;
        FIndexFieldNames = oldFields;
        throw;
    }
}

void TTable::SetIndexFieldNames(const AnsiString& Value) {
    // The early return also asks for an empty FIndexName, so that a leftover index name is still
    // cleared.
    if (Value == FIndexFieldNames && FIndexName.empty()) return;
    AnsiString oldName = FIndexName, oldFields = FIndexFieldNames;
    FIndexFieldNames = Value;
    FIndexName.clear();
    if (!Active()) return;
    try {
        SwitchOrder();
    } catch (...) {
        FIndexName = oldName;
        FIndexFieldNames = oldFields;
        throw;
    }
}

void TTable::SetIndexDefs(TIndexDefs* Value) {
    if (Value && Value != FIndexDefs.get()) FIndexDefs->Assign(Value);
}

// Rebuilds the definitions from the tags found in the table. An open data set uses its cursor's
// table; a closed one opens the file for reading, for the length of this call.
void TTable::UpdateIndexDefs() {
    auto fill = [this](TDbfTable& Table) {
        FIndexDefs->BeginUpdate();
        FIndexDefs->Clear();
        for (int i = 0; i < Table.TagCount(); ++i) {
            TDbfOrderInfo info = Table.OrderInfo(i);
            TIndexOptions options;
            if (info.Descending) options.Include(ixDescending);
            if (info.CaseInsensitive) options.Include(ixCaseInsensitive);
            // An expression index stores its expression and the ixExpression mark where a plain
            // one stores its field list; MakeTable reads them back by the same rule.
            if (info.IsExpression)
                FIndexDefs->Add(info.Name, info.Expression, options + TIndexOptions{ixExpression});
            else FIndexDefs->Add(info.Name, info.Fields, options);
        }
        FIndexDefs->EndUpdate();
        // Marked as updated after the last tag is in, so a failure part-way does not pass for a
        // complete list.
        FIndexDefs->SetUpdated(true);
    };
    if (Handle()) return fill(Handle()->Table());
    std::shared_ptr<TDbfTable> table = TDbfTable::Open(TablePath(), dbfReadOnly);
    fill(*table);
}

// Gives the current index's fields as table field numbers counted from 0, in index order. The list
// is empty when the table is closed or no index is in use, and names the table does not know are
// left out, so callers must check its length.
std::vector<int> TTable::IndexFieldNumbers() const {
    std::vector<int> numbers;
    if (!Handle() || Handle()->Order() < 0) return numbers;
    TDbfTable& table = Handle()->Table();
    for (const AnsiString& name : SplitFieldNames(table.OrderInfo(Handle()->Order()).Fields)) {
        int index = table.FieldIndex(name);
        if (index >= 0) numbers.push_back(index);
    }
    return numbers;
}

int TTable::IndexFieldCount() const { return static_cast<int>(IndexFieldNumbers().size()); }

// An index outside the list gives null, which covers a closed table and one without an index.
TField* TTable::IndexFields(int Index) const {
    std::vector<int> numbers = IndexFieldNumbers();
    if (Index < 0 || Index >= static_cast<int>(numbers.size())) return nullptr;
    return Fields()->FieldByNumber(numbers[static_cast<size_t>(Index)] + 1);
}

void TTable::GetIndexNames(TStrings& List) {
    // Rereads the definitions first, so this works on a closed table too but may raise if its file
    // cannot be opened.
    UpdateIndexDefs();
    List.Clear();
    for (int i = 0; i < FIndexDefs->Count(); ++i) List.Add(FIndexDefs->Items(i)->Name());
}

// True when the fields are the leading fields of the current index, in the same order. For an
// index on A, B, C the lists A and A, B pass, while B, A and A, C do not. Asking to ignore case
// also needs an index that does so.
bool TTable::MapsToIndex(const std::vector<TField*>& Fields, bool CaseInsensitive) {
    std::vector<int> numbers = IndexFieldNumbers();
    if (Fields.empty() || Fields.size() > numbers.size()) return false;
    for (size_t i = 0; i < Fields.size(); ++i)
        if (!Fields[i] || Fields[i]->FieldNo() - 1 != numbers[i]) return false;
    return !CaseInsensitive || Handle()->Table().OrderInfo(Handle()->Order()).CaseInsensitive;
}

// Locate by the current order when it leads with the field: the records
// that can match lie together from the value's key on, so the scan starts
// there and ends with the first record past them. A text compared without
// regard to case needs an order that ignores case too.
bool TTable::SeekLocateStart(TDbfCursor& Cursor, const TField* Field, const TVariant& Value,
                             TLocateOptions Options, TDbfKey& Bound) {
    int order = Cursor.Order();
    // An answer of false means the order cannot help, and comes before the cursor is moved or
    // Bound is set. Null or empty values and fields not kept in the table end here.
    if (order < 0 || Value.IsNull() || Value.IsEmpty() || Field->FieldKind() != fkData) return false;
    std::vector<int> numbers = IndexFieldNumbers();
    if (numbers.empty() || numbers[0] != Field->FieldNo() - 1) return false;
    TDbfTable& table = Cursor.Table();
    TDbfValue key;
    switch (table.Field(numbers[0]).Type) {
    case 'C': {
        if (Options.Contains(loCaseInsensitive) && !table.OrderInfo(order).CaseInsensitive) return false;
        key = TDbfValue::FromText(VarToStr(Value));
        break;
    }
    case 'N':
    case 'F':
    case 'D': {
        double number = 0;
        // A text given for a number or date field must read as a number; otherwise the method
        // gives up instead of seeking with a wrong key.
        if (Value.VarType() == varString) {
            if (!TextToFloat(Trim(Value.AsString()), number)) return false;
        } else {
            number = Value.AsFloat();
        }
        key =
            table.Field(numbers[0]).Type == 'D' ? TDbfValue::FromDate(number) : TDbfValue::FromNumber(number);
        break;
    }
    default: return false;
    }
    // Bound goes back to the caller as the key that tells where the matching records end. Seeking
    // the nearest record lets the scan start even when no record has the key itself.
    Bound = table.MakeKey(order, {key}, Options.Contains(loPartialKey));
    Cursor.Seek(Bound, dbfSeekNearest);
    return true;
}

// ---------------------------------------------------------------- keys

TRecordBuffer* TTable::GetActiveRecBuf() const {
    // While a key is being entered, field reads and writes are led to the key buffer, so ordinary
    // field access fills a key without touching the current record.
    if (State() == dsSetKey) return const_cast<TRecordBuffer*>(&FKeys[FKeyIndex].Buffer);
    return TDBDataSet::GetActiveRecBuf();
}

// Notes which fields were given a value while a key is entered, since the buffer alone cannot tell
// a blank set on purpose from one left over. Numbers count from 0, as in IndexFieldNumbers, and go
// in once however often the field is set.
void TTable::SetFieldData(TField* Field, TFieldData& Data) {
    TDBDataSet::SetFieldData(Field, Data);
    if (State() != dsSetKey || Field->FieldNo() <= 0) return;
    std::vector<int>& assigned = FKeys[FKeyIndex].Assigned;
    int index = Field->FieldNo() - 1;
    if (std::find(assigned.begin(), assigned.end(), index) == assigned.end()) assigned.push_back(index);
}

void TTable::SetKeyBuffer(TKeyIndex Index, bool Clear) {
    CheckBrowseMode();
    FKeyIndex = Index;
    TKeyState& key = FKeys[Index];
    // Keeps the whole state, values and assigned marks, so that PostKeyBuffer can undo the entry.
    FKeySaved = key;
    // Even an edit starts from a blank record when the buffer has no record's length, as on first
    // use after opening.
    if (Clear || key.Buffer.Data.size() != static_cast<size_t>(Table().RecordLength())) {
        InitRecord(key.Buffer);
        key.Assigned.clear();
    }
    SetState(dsSetKey);
    DataEvent(deDataSetChange, 0);
}

void TTable::PostKeyBuffer(bool Commit) {
    DataEvent(deCheckBrowseMode, 0);
    // Giving up the entry restores the buffer as it was before SetKeyBuffer, which for SetKey
    // means before it was cleared.
    if (!Commit) FKeys[FKeyIndex] = FKeySaved;
    TDBDataSet::PostKeyBuffer(Commit);
}

void TTable::SetKey() { SetKeyBuffer(kiLookup, true); }

void TTable::EditKey() { SetKeyBuffer(kiLookup, false); }

void TTable::SetRangeStart() { SetKeyBuffer(kiRangeStart, true); }

void TTable::SetRangeEnd() { SetKeyBuffer(kiRangeEnd, true); }

void TTable::EditRangeStart() { SetKeyBuffer(kiRangeStart, false); }

void TTable::EditRangeEnd() { SetKeyBuffer(kiRangeEnd, false); }

// Raises when the table is closed or in no index order, so key code after this call can rely on an
// order of 0 or more.
int TTable::CurrentOrder() const {
    int order = Handle() ? Handle()->Order() : -1;
    if (order < 0) DatabaseError(DBText::NoIndex, this);
    return order;
}

// Turns a key buffer into a key for the current order. False means there is nothing to build from:
// the buffer was not filled since opening, or a range end had no field set. Key is written just
// before returning true.
bool TTable::BuildKey(TKeyIndex Index, bool Partial, TDbfKey& Key) const {
    int order = CurrentOrder();
    const TKeyState& state = FKeys[Index];
    std::vector<int> numbers = IndexFieldNumbers();
    if (numbers.empty()) DatabaseError(DBText::NoIndex, this);
    if (state.Buffer.Data.size() != static_cast<size_t>(Table().RecordLength())) return false;
    size_t used = 0;
    if (FKeyFieldCount > 0) {
        used = static_cast<size_t>(FKeyFieldCount);
    } else {
        // Up to the last index field given a value (all of them when none was).
        for (size_t i = 0; i < numbers.size(); ++i)
            if (std::find(state.Assigned.begin(), state.Assigned.end(), numbers[i]) != state.Assigned.end())
                used = i + 1;
        if (used == 0) {
            // A range end without values means no limit on that side, whereas a lookup without
            // values searches for the buffer's contents in full.
            if (Index != kiLookup) return false;
            used = numbers.size();
        }
    }
    // KeyFieldCount may exceed the index: 5 on a three-field index is cut to 3, which keeps
    // numbers[i] within bounds.
    used = std::min(used, numbers.size());
    TDbfTable& table = Table();
    const char* record = state.Buffer.Data.data();
    std::vector<TDbfValue> values;
    for (size_t i = 0; i < used; ++i) {
        int field = numbers[i];
        bool isNull = false;
        switch (table.Field(field).Type) {
        case 'N':
        case 'F': {
            double number = table.GetNumber(record, field, &isNull);
            // A blank number becomes a null value, distinct from a key of 0; dates below are
            // treated alike.
            values.push_back(isNull ? TDbfValue{} : TDbfValue::FromNumber(number));
            break;
        }
        case 'D': {
            double day = table.GetDate(record, field, &isNull);
            values.push_back(isNull ? TDbfValue{} : TDbfValue::FromDate(day));
            break;
        }
        case 'L': values.push_back(TDbfValue::FromBoolean(table.GetBoolean(record, field))); break;
        default: values.push_back(TDbfValue::FromText(table.GetText(record, field))); break;
        }
    }
    Key = table.MakeKey(order, values, Partial);
    return true;
}

// Values match the index fields from the left, and fewer than the index has are accepted. An
// expression index takes one value, for its result: two values raise there, but pass on an index
// of two fields.
TDbfKey TTable::KeyFromValues(const TKeyValues& Values, bool Partial) const {
    int order = CurrentOrder();
    TDbfTable& table = Table();
    TDbfOrderInfo info = table.OrderInfo(order);
    size_t limit = info.IsExpression ? 1 : IndexFieldNumbers().size();
    if (Values.size() > limit) DatabaseErrorFmt(DBText::TooManyKeyValues, {info.Name}, this);
    std::vector<TDbfValue> values;
    for (const TVarRec& value : Values) values.push_back(ToDbfValue(value));
    return table.MakeKey(order, values, Partial);
}

// Moves to a key and reloads the records around it. An exact search that misses returns false
// before the reload and before DoAfterScroll; a nearest search returns true even on an empty
// table.
bool TTable::SeekTo(const TDbfKey& Key, bool Nearest) {
    DoBeforeScroll();
    CursorPosChanged();
    TDbfCursor& cursor = *Handle();
    if (!cursor.Seek(Key, Nearest ? dbfSeekNearest : dbfSeekExact) && !Nearest) return false;
    // A nearest key after every record gives the last one.
    if (!cursor.OnRecord()) cursor.Last();
    // Record number 0 stands for no record, when even Last found none in the order and range.
    ResyncAt(cursor.OnRecord() ? cursor.RecNo() : 0, {},
             Nearest ? TResyncMode{rmCenter} : TResyncMode{rmExact, rmCenter});
    DoAfterScroll();
    return true;
}

bool TTable::GotoKey() {
    CheckBrowseMode();
    TDbfKey key;
    if (!BuildKey(kiLookup, false, key)) return false;
    return SeekTo(key, false);
}

// The key is built as partial here, unlike in GotoKey, and a missing key buffer leaves the
// position unchanged.
void TTable::GotoNearest() {
    CheckBrowseMode();
    TDbfKey key;
    if (!BuildKey(kiLookup, true, key)) return;
    SeekTo(key, true);
}

bool TTable::FindKey(const TKeyValues& KeyValues) {
    CheckBrowseMode();
    return SeekTo(KeyFromValues(KeyValues, false), false);
}

void TTable::FindNearest(const TKeyValues& KeyValues) {
    CheckBrowseMode();
    SeekTo(KeyFromValues(KeyValues, true), true);
}

void TTable::GotoCurrent(TTable* Table) {
    if (!Table || Table == this) return;
    CheckBrowseMode();
    Table->CheckBrowseMode();
    // Compares the addresses of the table objects, not their names: a bookmark is passed across,
    // so both cursors must stand on the same TDbfTable.
    if (!Table->Active() || &Table->Handle()->Table() != &Handle()->Table())
        DatabaseError("GotoCurrent needs a table object open on the same table", this);
    TBookmark bookmark = Table->GetBookmark();
    if (bookmark.empty()) return;
    GotoBookmark(bookmark);
}

// ---------------------------------------------------------------- ranges

void TTable::SetRangeKeys(std::unique_ptr<TDbfKey> Start, std::unique_ptr<TDbfKey> End) {
    // Takes over both keys, either of which may be null, and gives the cursor plain pointers to
    // them. The range counts as active with one end set; with neither, the cursor's range is
    // cleared.
    FRangeStart = std::move(Start);
    FRangeEnd = std::move(End);
    FRangeActive = FRangeStart || FRangeEnd;
    if (FRangeActive) Handle()->SetRange(FRangeStart.get(), FRangeEnd.get());
    else Handle()->ClearRange();
}

void TTable::ApplyRange() {
    CheckBrowseMode();
    auto start = std::make_unique<TDbfKey>();
    auto end = std::make_unique<TDbfKey>();
    // The ends are built separately, so values for the start alone give a range with one limit.
    // When neither end has values, a range already in force is removed.
    bool hasStart = BuildKey(kiRangeStart, false, *start);
    bool hasEnd = BuildKey(kiRangeEnd, false, *end);
    SetRangeKeys(hasStart ? std::move(start) : nullptr, hasEnd ? std::move(end) : nullptr);
    First();
}

void TTable::CancelRange() {
    CheckBrowseMode();
    if (!FRangeActive) return;
    // Places the cursor on the current record before the range goes, so the user stays on that
    // record; applying a range goes to the first record instead.
    UpdateCursorPos();
    SetRangeKeys(nullptr, nullptr);
    Resync({});
}

// An empty list leaves that end open, and two empty lists clear the range. Both keys are built
// before SetRangeKeys, so a value too many raises with the old range still in place.
void TTable::SetRange(const TKeyValues& StartValues, const TKeyValues& EndValues) {
    CheckBrowseMode();
    std::unique_ptr<TDbfKey> start, end;
    if (!StartValues.empty()) start = std::make_unique<TDbfKey>(KeyFromValues(StartValues, false));
    if (!EndValues.empty()) end = std::make_unique<TDbfKey>(KeyFromValues(EndValues, false));
    SetRangeKeys(std::move(start), std::move(end));
    First();
}

const TDbfKey* TTable::RangeStartKey() const { return FRangeActive ? FRangeStart.get() : nullptr; }

const TDbfKey* TTable::RangeEndKey() const { return FRangeActive ? FRangeEnd.get() : nullptr; }

// ---------------------------------------------------------------- master and detail

void TTable::SetMasterSource(TDataSource* Value) {
    if (Value == FMasterSource) return;
    // Refuses a source that already depends on this table before anything is changed, since the
    // two would otherwise keep following each other.
    if (Value && Value->IsLinkedTo(this)) DatabaseError(DBText::CircularDataLink, this);
    if (FMasterSource) FMasterSource->RemoveFreeNotification(this);
    // Set before the link is attached, because the link's events run MasterChanged, which reads
    // FMasterSource.
    FMasterSource = Value;
    if (FMasterSource) FMasterSource->FreeNotification(this);
    FMasterLink->SetDataSource(Value);
    if (!Value && Active() && FRangeActive) CancelRange();
}

void TTable::SetMasterFields(const AnsiString& Value) {
    FMasterFields = Value;
    if (Active()) MasterChanged();
}

// Callers check that the master exists and is active. One key serves as both start and end: with a
// master value of 7, the range runs from 7 to 7 and holds the matching records. With no master
// fields the range is cleared and the detail is not limited.
void TTable::ApplyMasterRange() {
    TDataSet* master = FMasterSource->DataSet();
    TKeyValues values;
    for (const AnsiString& name : SplitFieldNames(FMasterFields))
        values.push_back(master->FieldByName(name)->Value().ToVarRec());
    if (values.empty()) return SetRangeKeys(nullptr, nullptr);
    TDbfKey key = KeyFromValues(values, false);
    SetRangeKeys(std::make_unique<TDbfKey>(key), std::make_unique<TDbfKey>(key));
}

void TTable::MasterChanged() {
    // A key being entered is left alone, since CheckBrowseMode below would end that entry.
    if (!Active() || State() == dsSetKey) return;
    CheckBrowseMode();
    if (FMasterSource && FMasterSource->DataSet() && FMasterSource->DataSet()->Active()) ApplyMasterRange();
    else SetRangeKeys(nullptr, nullptr);
    First();
}

// ---------------------------------------------------------------- the table's files

void TTable::CreateTable() { MakeTable(false, nullptr); }

void TTable::CreateNewTable(TDbfFileSystem* Fs) { MakeTable(true, Fs); }

// Field definitions win over field objects, which are used when there are no definitions, and then
// without calculated or lookup fields. Type and fields are checked before a file is touched.
void TTable::MakeTable(bool OnlyNew, TDbfFileSystem* Fs) {
    CheckInactive();
    CheckDBase();
    std::vector<TDbfFieldSpec> fields;
    if (FieldDefs()->Count() > 0) {
        for (int i = 0; i < FieldDefs()->Count(); ++i) {
            TFieldDef* def = FieldDefs()->Items(i);
            fields.push_back(DbfFieldSpecFor(def->Name(), KindOfFieldType(def->DataType(), def->Name(), this),
                                             def->Size()));
        }
    } else {
        for (TField* field : Fields()->List())
            if (field->FieldKind() == fkData)
                fields.push_back(DbfFieldSpecFor(field->FieldName(),
                                                 KindOfFieldType(field->DataType(), field->FieldName(), this),
                                                 field->Size()));
    }
    std::vector<TDbfIndexSpec> indexes;
    for (int i = 0; i < FIndexDefs->Count(); ++i) {
        TIndexDef* def = FIndexDefs->Items(i);
        TDbfIndexSpec spec;
        spec.Name = def->Name();
        spec.Expression = def->Options().Contains(ixExpression);
        // For an expression index the expression travels in the Fields member, and spec.Expression
        // is merely the flag that says so.
        spec.Fields = spec.Expression ? def->Expression() : def->Fields();
        spec.Descending = def->Options().Contains(ixDescending);
        spec.CaseInsensitive = def->Options().Contains(ixCaseInsensitive);
        indexes.push_back(spec);
    }
    std::string path = TablePath();
    // This path passes the name on as it stands, without looking for an existing table to replace.
    // Fs is used here alone.
    if (OnlyNew) return TDbfTable::CreateNew(path, fields, indexes, Fs);
    // An existing table of that name is replaced under the name it has.
    std::string existing = TDbfTable::Find(path);
    TDbfTable::Create(existing.empty() ? path : existing, fields, indexes);
}

void TTable::EmptyTable() {
    if (Active()) {
        CheckBrowseMode();
        CheckCanModify();
        try {
            Table().Empty();
        } catch (const EDatabaseError&) {
            // Cut short once its count of no rows was written, the table
            // holds none: the window shows the table as it is now.
            try {
                Resync({});
            } catch (const EDatabaseError&) {
                // The refusal of the emptying is what the user needs to hear.
            }
            throw;
        }
        Resync({});
        return;
    }
    // No cursor exists when the data set is closed, so the table is opened for writing just for
    // this, and the change is flushed before the pointer is released.
    std::shared_ptr<TDbfTable> table = TDbfTable::Open(TablePath(), dbfReadWrite);
    table->Empty();
    table->Flush();
}

void TTable::DeleteTable() {
    CheckInactive();
    TDbfTable::Delete(TablePath());
}

void TTable::RenameTable(const AnsiString& NewTableName) {
    CheckInactive();
    std::string oldPath = TablePath();
    AnsiString oldName = FTableName;
    // TablePath reads FTableName, so the new name is put in for a moment to get the new path under
    // the same rules. It is taken out again before the rename and set for good after it, so a
    // failure in either step leaves the old name.
    FTableName = NewTableName;
    std::string newPath;
    try {
        newPath = TablePath();
    } catch (...) {
        FTableName = oldName;
        throw;
    }
    FTableName = oldName;
    TDbfTable::Rename(oldPath, newPath);
    FTableName = NewTableName;
}

void TTempTableDeleter::operator()(TTable* Table) const {
    // Components are released through Free, not delete, so the smart pointer needs this deleter.
    if (Table) Table->Free();
}

TTempTable NewTempTable(const AnsiString& DatabaseName, const AnsiString& TableName) {
    TTempTable t(NewComponent<TTable>(nullptr));
    t->SetDatabaseName(DatabaseName);
    t->SetTableName(TableName);
    // Stating the type makes CheckDBase accept the name whatever its extension.
    t->SetTableType(ttDBase);
    return t;
}

TTempTable OpenTempTable(const AnsiString& DatabaseName, const AnsiString& TableName,
                         const AnsiString& IndexName) {
    TTempTable t = NewTempTable(DatabaseName, TableName);
    // Set before Open, so the order is applied while the cursor is prepared, without a switch
    // afterwards. If Open raises, t frees the table.
    if (!IndexName.empty()) t->SetIndexName(IndexName);
    t->Open();
    return t;
}

void FilterEqual(TDataSet& Data, const AnsiString& Field, const AnsiString& Value) {
    Data.SetFilterOptions(TFilterOptions{foNoPartialCompare});
    // Quoting doubles inner quotes, so a value of it's on field CODE gives CODE='it''s' and stays
    // one text. The filter is complete before it is switched on.
    Data.SetFilter(Field + "=" + QuotedStr(Value));
    Data.SetFiltered(true);
}

TTableHold::TTableHold(const AnsiString& DatabaseName, const std::vector<AnsiString>& Write,
                       const std::vector<AnsiString>& Read) {
    // By the path found on disk, whatever letter case a program names it in;
    // a table named in both lists is held for writing.
    std::map<std::string, bool> tables;
    for (const auto* names : {&Write, &Read})
        for (const AnsiString& name : *names) {
            std::string path = NewTempTable(DatabaseName, name)->TablePath();
            std::string found = TDbfTable::Find(path);
            // A new entry starts as false and the |= can turn it true but not back, so the order
            // of the lists does not matter.
            tables[found.empty() ? path : found] |= names == &Write;
        }
    try {
        // The map yields paths in sorted order, so two holds on the same tables begin on them in
        // the same sequence.
        for (const auto& [path, write] : tables) {
            std::shared_ptr<TDbfTable> table;
            try {
                table = TDbfTable::Open(path, dbfReadWrite);
            } catch (EDBEngineError& e) {
                // A write-protected file is accepted for a table that is merely read; one named
                // for writing raises, as does any other error.
                if (write || e.ErrorCode() != dbeReadOnly) throw;
                table = TDbfTable::Open(path, dbfReadOnly);
            }
            table->BeginHold(write);
            // Added after BeginHold has returned, so Finish deals with holds that were really
            // begun.
            FTables.push_back(std::move(table));
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the holds begun
        // so far are ended here.
        try {
            Finish(false);
        } catch (...) {
            // The refusal is what the caller needs to hear.
        }
        throw;
    }
}

TTableHold::~TTableHold() {
    // After End the list is empty, so this ends no hold a second time.
    try {
        // Not ended: the batch failed half-way, and none of it is written.
        Finish(false);
    } catch (...) {
        // Nothing is written: there is nothing to tell.
    }
}

// Exceptions from the write reach the caller here, unlike in the destructor, so a batch must be
// ended by this call to learn whether it was kept.
void TTableHold::End() { Finish(true); }

void TTableHold::Finish(bool Keep) {
    // The plain pointers stay valid because held owns the tables until EndHolds has returned or
    // raised. FTables is emptied before that call, so a raise cannot lead the destructor to end
    // the same holds again.
    std::vector<TDbfTable*> tables;
    for (const auto& t : FTables) tables.push_back(t.get());
    // Let go of the tables whatever the end raises.
    const std::vector<std::shared_ptr<TDbfTable>> held = std::move(FTables);
    FTables.clear();
    TDbfTable::EndHolds(tables, Keep);
}
