#pragma once
// TDataSet: records seen through a window of record buffers, with the state
// machine, the events and the data-link notifications the libraries expect.
//
// The record window
//   The data set keeps BufferCount record buffers: copies of consecutive
//   records of the current order, as many as the largest BufferCount of its
//   data links (the rows a grid shows; every record for the data-aware report
//   view; 1 without links). RecordCount buffers are filled; ActiveRecord is
//   the current one. Controls read fields from the buffer a data link makes
//   active, so painting a grid row or a report line moves no cursor. The
//   engine cursor is brought to the active record only when needed
//   (UpdateCursorPos: before an edit, a delete, a refresh, a move).
//
// Order of events (Before*/After* are the events; "links" are the data-link
// notices through the data sources)
//   Open     BeforeOpen, the cursor opens and the first records are read,
//            state dsBrowse (links: ActiveChanged), AfterOpen, AfterScroll
//            (when not empty).
//   Close    a pending edit or insert is posted when modified and cancelled
//            when not (as moving off a row does), BeforeClose, state
//            dsInactive (links: ActiveChanged), the cursor closes, AfterClose.
//            Posting on close keeps what the user typed; a failing post
//            leaves the data set open in its edit state.
//   Scroll   (First, Last, Next, Prior, MoveBy, bookmarks, keys, Locate)
//            the pending edit is settled as on Close, BeforeScroll, the move,
//            links DataSetScrolled(distance) or DataSetChanged, AfterScroll.
//   Edit     BeforeEdit, the edit begins on the row the window shows (or
//            a bookmark read) while the table's view holds that same row at
//            its record (nothing is read from the file: the post compares
//            the file with the row); where the view holds another row there
//            now (this program changed it through another data set, or took
//            in another program's change) no edit begins: refused as below.
//            State dsEdit (links: EditingChanged), links RecordChanged(nil),
//            AfterEdit. An edit of an empty window is an insert.
//   Insert / Append
//            BeforeInsert, BeforeScroll, a new blank buffer in the window
//            (before the active row, or after the last record), state
//            dsInsert, OnNewRecord, Modified false, links DataSetChanged,
//            AfterInsert, AfterScroll. Both append to the file when posted;
//            the row then takes its place in the order.
//   Post     links UpdateData (pending control texts), BeforePost, required
//            fields checked, the record written, state dsBrowse, the window
//            read again around the record (links DataSetChanged), AfterPost.
//            A note the edit replaces goes only over the text the window
//            first read for that row (FMemosShown), whatever the engine reads
//            of the memo file since.
//   Cancel   BeforeCancel, state dsBrowse, the window read again, AfterCancel.
//   Delete   BeforeDelete, BeforeScroll, the record deleted, the window read
//            again on the next record (or the previous one at the end),
//            AfterDelete, AfterScroll.
//   Refused  an edit, post or delete whose row the file no longer holds as
//            it was read (gone, or another byte in it: another program
//            deleted, changed, packed or emptied the table): its error
//            event, nothing written, state dsBrowse, the window read again
//            on that same row where it now stands (where a pack moved it),
//            or, where no record holds it, on its record, and the message
//            says the place cannot be told; and EDBEngineError
//            dbeRowChanged naming the table and the row, and for a post
//            every value that was not saved, whole (ChangeRowAsRead). A
//            delete during an edit is of the row the edit began from.
//   Bookmarks (GetBookmark, GetRowBookmark: the same) carry the row as it
//            was read with its record's number, which only says where to
//            look: GotoBookmark goes to that same row where it is now (its
//            record, or where a pack moved it: a write-back by bookmark after
//            another program packed the table reaches its row, never the row
//            that took its number), and the edit or delete that follows
//            compares the file with it; where no record holds it now (gone,
//            changed, or out of the data set's range or filter) it is
//            refused with dbeRowChanged naming the row as read, and the
//            window stays where it was. A bookmark of a record number alone
//            (BookmarkOfRecNo) goes to that record.
//   A field change: OnValidate, the value written, links RecordChanged(field),
//   calculated fields again (AutoCalcFields), the field's OnChange.
//   DisableControls/EnableControls nest; while disabled the links hear
//   nothing, and the last EnableControls sends the state change they missed
//   and one DataSetChanged (LayoutChanged after a layout change or a close).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DB.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"

class TDataLink;
class TDataSource;
class TDbfCursor;
class TDbfTable;
class TDbfFilter;
struct TDbfKey;
class TStream;
class TStrings;

enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TGetMode { gmCurrent, gmNext, gmPrior };

// One record of the window: the engine record, the values of the calculated
// and lookup fields, and memo texts typed but not yet posted.
struct TRecordBuffer {
    std::string Data;
    std::vector<TFieldData> Calc;
    std::vector<std::pair<int, AnsiString>> Memos;  // engine field index, text
    uint32_t RecNo = 0;                             // 0 for a record not yet in the file
    // The row as a bookmark that brought the window here read it (empty
    // otherwise): what an edit or delete of it compares the file with; its
    // memo fields by their texts as the window found them there (the blocks
    // the bookmark names may hold other text since).
    std::string BookmarkRow;
    std::vector<std::pair<int, AnsiString>> BookmarkMemos;
    TBookmarkFlag Flag = bfCurrent;
};

class TDataSet : public TComponent {
    ZELMOR_CLASS(TDataSet, TComponent)
    friend class TField;
    friend class TDataLink;
    friend class TDataSource;

public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;
    void BeforeDestruction() override;
    static void DescribeProperties(TPropertyTable& T);

    // What a refusal adds for the values it did not save, each whole, by
    // field name: " No se han guardado estos valores: NOMBRE \xABAna\xBB."
    // ("" for none).
    static AnsiString UnsavedText(const std::vector<std::pair<AnsiString, AnsiString>>& Values);
    // The values by field name, as the messages name them: "NOMBRE \xABAna\xBB,
    // N \xAB3\xBB" ("" for none).
    static AnsiString ValuesText(const std::vector<std::pair<AnsiString, AnsiString>>& Values);

    // --- opening ---
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    void CheckActive() const;
    void CheckInactive() const;

    // --- navigation ---
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves up to Distance records; gives how many it moved (negative backwards).
    int MoveBy(int Distance);
    bool IsEmpty() const { return FRecordCount == 0; }
    // The current record's place among the visible records (1-based); -1
    // while inserting or when there is no record.
    int RecNo();
    void SetRecNo(int Value);
    // The visible records: filters and ranges count, deleted rows do not.
    int RecordCount();
    // Whether RecNo and RecordCount can place the current record (the grid's
    // scroll bar): false while a filter is in force.
    virtual bool IsSequenced();

    // --- editing ---
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified pending edit or insert, cancels an untouched one,
    // and ends a key entry.
    void CheckBrowseMode();
    void UpdateRecord();
    bool Modified() const { return FModified; }
    virtual bool CanModify() const;
    // Reads the window again around the current record.
    void Refresh();
    void Resync(TResyncMode Mode);
    // Brings the engine cursor to the active record.
    void UpdateCursorPos();
    // Forgets where the engine cursor stands.
    void CursorPosChanged() { FCurrentRecord = -1; }
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // --- bookmarks ---
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
    bool BookmarkValid(const TBookmark& Bookmark);
    // -1, 0 or 1 by the records' places in the current order (equal keys by
    // record number, so two different records never compare 0); an empty
    // bookmark sorts first.
    int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
    // The bookmark of a physical record number (for code that read it from
    // the engine cursor directly).
    static TBookmark BookmarkOfRecNo(uint32_t RecNo);
    static uint32_t RecNoOfBookmark(const TBookmark& Bookmark);
    // The bookmark of the current record with the row as the window holds
    // it, and one of record RecNo with the row Row (RecordLength bytes).
    TBookmark GetRowBookmark() const;
    static TBookmark RowBookmarkOf(uint32_t RecNo, const char* Row, size_t Length);

    // --- searching ---
    // KeyFields "A;B" with one value, or an array of one value per field
    // (VarArrayOf). Texts compare exactly (or ignoring case, or as a prefix
    // of the field's text); numbers and dates by value; Null finds null.
    bool Locate(const AnsiString& KeyFields, const TVariant& KeyValues, TLocateOptions Options);
    // ResultField's value in the first record whose KeyFields equal the
    // values; Null when none. Does not move the data set.
    TVariant Lookup(const AnsiString& KeyFields, const TVariant& KeyValues, const AnsiString& ResultField);

    // --- filtering ---
    const AnsiString& Filter() const { return FFilterText; }
    void SetFilter(const AnsiString& Value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions Value);

    // --- fields ---
    TFields* Fields() const { return FFields.get(); }
    int FieldCount() const { return FFields->Count(); }
    TField* FieldByName(std::string_view Name) const { return FFields->FieldByName(Name); }
    TField* FindField(std::string_view Name) const { return FFields->FindField(Name); }
    TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
    void SetFieldDefs(TFieldDefs* Value);
    // Reads FieldDefs from the table (opening it for that when closed).
    void UpdateFieldDefs();
    // True while the fields are the ones the data set made itself.
    bool DefaultFields() const { return FDefaultFields; }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
    void GetFieldNames(TStrings& List);
    // A stream over a memo or blob field's value. Reading takes a copy of the
    // value; writing (bmWrite empties the value first, bmReadWrite starts
    // from it) needs the data set in edit or insert mode and a field that can
    // be changed, and sets the field's value at each write.
    std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode);

    // --- the record window the data links see ---
    int ActiveRecord() const { return FActiveRecord; }
    int BufferCount() const { return FBufferCount; }
    // Filled buffers of the window.
    int BufferedRecords() const { return FRecordCount; }
    // Fills the window after its last record; gives how many were read.
    virtual int GetNextRecords();
    virtual int GetPriorRecords();

    // --- the engine underneath ---
    // The cursor of an open data set (null when closed).
    TDbfCursor* Handle() const { return FCursor.get(); }
    // A cursor of its own on the same table, order, filters and range,
    // standing on the current record: for scans that must not move the data
    // set. Null when closed.
    std::unique_ptr<TDbfCursor> CloneCursor();

    // --- a descendant's own record filters (a library's expression blocks
    //     and record callbacks): kept on the cursor and on every clone,
    //     whatever Filtered says, until removed or the cursor closes ---
    // Gives a handle above 0, or 0 when the data set has no cursor.
    int AddOwnFilter(std::function<bool(const char* Record)> Filter);
    void RemoveOwnFilter(int Handle);
    void SetOwnFilterActive(int Handle, bool Active);
    // Runs Judge with Record as the record the fields read (state dsFilter,
    // calculated fields computed), as OnFilterRecord is run.
    bool JudgeFilterRecord(const char* Record, const std::function<bool()>& Judge);

    virtual void DataEvent(TDataEvent Event, intptr_t Info);
    // Whether the fields are, in order, the leading fields of the current
    // index (and that index ignores case, when asked).
    virtual bool MapsToIndex(const std::vector<TField*>& Fields, bool CaseInsensitive);

    // --- events ---
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // The fields are the data set's children in form files.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // The bytes of a data field's column in the active record, the engine's
    // padding cut ("" when there is no record): a text field's text, a
    // number column's digits as the file holds them.
    std::string_view GetPlainText(const TField* Field) const;

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // --- the cursor layer, overridden by the table classes ---
    // Opens the engine cursor. InfoQuery: only to read the definitions.
    virtual std::unique_ptr<TDbfCursor> CreateHandle();
    virtual void OpenCursor(bool InfoQuery);
    virtual void CloseCursor();
    // After the cursor is made and the fields bound: order, range, filters.
    virtual void PrepareCursor();
    // Reads FieldDefs from the open cursor's table.
    virtual void InitFieldDefs();
    // The state for the buffer the fields read: key, filter or calc buffers.
    TRecordBuffer* ActiveBuffer() const;
    virtual TRecordBuffer* GetActiveRecBuf() const;
    TDbfTable& Table() const;

    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    virtual void SetState(TDataSetState Value);
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    void SetModified(bool Value) { FModified = Value; }
    void SetBufferCount(int Value);
    void UpdateBufferCount();
    // Reads the window again: around the record the cursor stands on (or,
    // when that record is gone, the one after it, else the one before).
    void ResyncAt(uint32_t RecNo, const std::string& Data, TResyncMode Mode);
    void ClearBuffers();
    // Re-installs the text filter and the record callback on the cursor.
    void ActivateFilters();
    // The engine predicate that runs OnFilterRecord on a record.
    std::function<bool(const char*)> RecordCallback();
    // The record filter chain of the data set (for cursors of its own).
    void AddFiltersTo(TDbfCursor& Cursor);
    // Locate's scan: a data set whose order can find the first record that
    // may match Field's value positions Cursor there and gives the key that
    // every further candidate begins with (true); false scans them all.
    virtual bool SeekLocateStart(TDbfCursor& Cursor, const TField* Field, const TVariant& Value,
                                 TLocateOptions Options, TDbfKey& Bound);
    // The keys of the range in force, for clones (null: open end).
    virtual const TDbfKey* RangeStartKey() const { return nullptr; }
    virtual const TDbfKey* RangeEndKey() const { return nullptr; }
    // Positions Cursor near a record that is no longer visible: on the first
    // visible record after it in the order (or Eof).
    void PositionNear(TDbfCursor& Cursor, uint32_t RecNo, const std::string& Data);
    [[noreturn]] void Error(const AnsiString& Message) const;
    void CheckCanModify() const;
    // Raises the error that refuses a change of a data set that cannot be
    // modified; a table whose file refuses writing says so.
    [[noreturn]] virtual void RefuseChange() const;
    bool ReadOnlyDataSet() const { return FReadOnlyCursor; }
    void SetReadOnlyCursor(bool Value) { FReadOnlyCursor = Value; }
    void InitRecord(TRecordBuffer& Buffer) const;
    // Ends a key entry: kept (Commit) or thrown away.
    virtual void PostKeyBuffer(bool Commit);

    // Field data through the active buffer.
    bool GetFieldData(const TField* Field, TFieldData& Data) const;
    static bool PlainTextOf(const TRecordBuffer& Buffer, size_t RecordLength, const TField* Field,
                            std::string_view& Text);
    virtual void SetFieldData(TField* Field, TFieldData& Data);
    bool ReadFieldFrom(const TRecordBuffer& Buffer, const TField* Field, TFieldData& Data) const;
    void WriteFieldTo(TRecordBuffer& Buffer, const TField* Field, const TFieldData& Data) const;

private:
    void OpenDataSet();
    void CloseDataSet();
    void CreateFields();
    void BindFields(bool Binding);
    void DestroyDefaultFields();
    void AllocateBuffers();
    bool GetRecord(TRecordBuffer& Buffer, TGetMode Mode);
    void ReadCurrent(TRecordBuffer& Buffer);
    bool GetNextRecord();
    bool GetPriorRecord();
    bool PositionAt(const TRecordBuffer& Buffer);
    void GetCalcFields(TRecordBuffer& Buffer);
    void CalculateFields(TRecordBuffer& Buffer);
    void CalculateLookupField(TField* Field);
    void InternalPost();
    // Runs an operation; on a database error its event may ask to retry it
    // or to end silently.
    void CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent);
    // What was asked of a row that is no longer as it was read (Reach: a
    // write-back going to it by a row bookmark).
    enum class TRowChange { Edit, Post, Delete, Reach };
    // Runs an edit, post or delete of record RecNo through CheckOperation;
    // when the row is refused as gone or changed (dbeRowChanged), the window
    // is read again where the row stood and the user is told which row of
    // which table, and that nothing was written.
    void ChangeRowAsRead(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent,
                         uint32_t RecNo, const std::string& AsRead, TRowChange Change);
    // The row as read by its first fields with a value, as the fields show
    // them: "N 3, EXPED 1234, NOMBRE Ana" ("" when none has a value).
    AnsiString RowName(const std::string& AsRead);
    // The refusal's text: what was not done, the table, the row as read (its
    // first fields with a value) and what became of it.
    // Gone tells whether the row is gone from the file.
    AnsiString RowRefusal(uint32_t RecNo, const std::string& AsRead, TRowChange Change, bool* Gone = nullptr);
    // The values of the active buffer that a refused post did not save: the
    // fields that differ from the row as read (every field with a value of
    // a new row), as " No se han guardado estos valores: ...".
    AnsiString UnsavedValues();
    // Keeps a memo's text as the window read it from the active buffer in
    // browse (FMemosShown), unless that row's text is kept already.
    void NoteMemoShown(const TRecordBuffer& Buffer, int Field, const AnsiString& Text) const;
    // The text of memo Field of the row the edit began from, as the window
    // first showed it, or as the engine reads it now when it showed none.
    AnsiString MemoAsShown(int Field) const;
    // Forgets the memo texts shown of record RecNo (written, or refused).
    void ForgetMemosShown(uint32_t RecNo);
    // Where the row As (read at record RecNo) stands now: the record and
    // whether it is that row for sure.
    struct TRowPlace {
        uint32_t RecNo;
        bool Sure;
    };
    TRowPlace PlaceOfRow(uint32_t RecNo, const std::string& As);
    // Record RecNo as the table's view holds it now; false when it holds no
    // row there (gone, or deleted).
    bool ViewRow(uint32_t RecNo, std::string& Out);
    void BeginInsertAppend();
    void EndInsertAppend();
    void CheckRequiredFields();
    void UpdateCalcFields();
    bool LocateRecord(const AnsiString& KeyFields, const TVariant& KeyValues, TLocateOptions Options,
                      bool SyncCursor, TVariant* Result, const AnsiString& ResultField);
    void ScrollEvent(int PriorRecordCount, int Shift);
    template <class T>
    void ChangeFilterSetting(T& Setting, const T& Value, bool Always);
    void RemoveDataSource(TDataSource* Source);
    void AddDataSource(TDataSource* Source);

    TDataSetState FState = dsInactive;
    std::unique_ptr<TDbfCursor> FCursor;
    std::unique_ptr<TFields> FFields;
    std::unique_ptr<TFieldDefs> FFieldDefs;
    std::vector<TDataSource*> FDataSources;
    std::deque<std::unique_ptr<TRecordBuffer>> FBuffers;
    int FBufferCount = 1;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    int FCurrentRecord = -1;
    bool FBOF = true;
    bool FEOF = true;
    bool FModified = false;
    bool FDefaultFields = false;
    bool FDroppingDefaultFields = false;  // DestroyDefaultFields is at work
    bool FMakingDefaultFields = false;    // CreateFields is at work
    bool FAutoCalcFields = true;
    bool FReadOnlyCursor = false;
    // The active record as it was read when the edit began: the post writes
    // only while the file still holds that row.
    std::string FAsRead;
    // The row an insert was made at (0 for none, or after an append), and
    // its bytes: a cancel goes back to it, which a full window may no longer
    // hold once the new row took its place.
    uint32_t FInsertedAt = 0;
    std::string FInsertedAtData;
    // The texts as read of the memo fields the edit replaces (taken at a
    // field's first change, MemoAsShown): another program may write a text
    // again in its own blocks.
    mutable std::vector<std::pair<int, AnsiString>> FMemosAsRead;
    // Each memo text as the window first read it for a row (its record and
    // its bytes: another program that writes a note again in its own blocks
    // leaves them as they were), by record and field, while the row keeps
    // those bytes there: what an edit that replaces the memo began from,
    // though the engine may read the file's new text by then. Rows out of
    // the window go once there are many; none is read for this.
    struct TMemoShown {
        std::string Row;
        AnsiString Text;
    };
    mutable std::unordered_map<uint64_t, TMemoShown> FMemosShown;
    int FCalcFieldCount = 0;
    size_t FRecordLength = 0;  // of the open table's records
    int FDisableCount = 0;
    int FTempStateCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    TRecordBuffer* FCalcBuffer = nullptr;
    TRecordBuffer* FFilterBuffer = nullptr;
    std::unique_ptr<TRecordBuffer> FSpare;  // the buffer the next record is read into
    TRecordBuffer FScratch;                 // records judged by Locate and Lookup
    TRecordBuffer FFilterScratch;           // the record OnFilterRecord judges
    bool FStreamedActive = false;
    // Filters.
    AnsiString FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    std::shared_ptr<const TDbfFilter> FFilterExpr;
    int FFilterHandle = 0;
    int FCallbackHandle = 0;
    bool FInFilterCallback = false;
    struct TOwnFilter {
        int Handle;
        std::function<bool(const char* Record)> Filter;
        bool Active;
        int CursorHandle;
    };
    std::vector<TOwnFilter> FOwnFilters;
    int FLastOwnFilter = 0;
};

// Brackets DisableControls/EnableControls over a block, also when it throws.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TDataSet* DataSet) : FDataSet(DataSet) {
        if (FDataSet) FDataSet->DisableControls();
    }
    ~TControlsDisabled() {
        if (FDataSet) FDataSet->EnableControls();
    }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TDataSet* FDataSet;
};
