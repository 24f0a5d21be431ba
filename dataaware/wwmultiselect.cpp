/*
 * Keeps a grid's selected records as bookmarks and changes them by click, by range or all at once.
 * A mouse press toggles or replaces the selection, then may fill the range back to the earlier
 * anchor. Single additions and removals are put to OnMultiSelectRecord first and reach the list
 * through Add and RemoveAt. Contains answers from a sorted copy tied to the data set's current
 * order, while the row cache is a snapshot that CacheRowSelection must refresh before
 * IsRecordSelected can be relied on. A data set in edit or insert state reads as not selected, so
 * selecting goes back to browse mode first.
 */
#include "dataaware/wwmultiselect.h"

#include <algorithm>

#include "dataaware/Wwdbgrid.h"
#include "dataaware/wwhelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Table.h"

namespace {

// 0 and 2 both mean the same record.
bool SameRecord(TDataSet* DS, const TBookmark& A, const TBookmark& B) {
    const int C = CompareBookmarksOf(DS, A, B);
    return C == 0 || C == 2;
}
bool Before(TDataSet* DS, const TBookmark& A, const TBookmark& B) {
    return CompareBookmarksOf(DS, A, B) == -1;
}
bool After(TDataSet* DS, const TBookmark& A, const TBookmark& B) { return CompareBookmarksOf(DS, A, B) == 1; }

// The order a data set compares its bookmarks in: a table's index.
AnsiString OrderOf(TDataSet* DS) {
    const auto* Table = dynamic_cast<TTable*>(DS);
    // Only a table's order can change here; other data sets give a constant text, so their sorted
    // copy is dropped only when the list changes.
    return Table ? Table->IndexName() + ";" + Table->IndexFieldNames() : AnsiString();
}

}  // namespace

bool TwwMultiSelection::SortedFor(TDataSet* DS) {
    // This only ever withdraws the copy. Sorting again is left to Contains, so Add and RemoveAt
    // stay cheap while no valid copy exists.
    if (FSortedValid && OrderOf(DS) != FSortedOrder) FSortedValid = false;
    return FSortedValid;
}

bool TwwMultiSelection::Contains(TDataSet* DS, const TBookmark& Mark) {
    if (List.empty() || Mark.empty()) return false;
    if (!SortedFor(DS)) {
        FSorted = List;
        std::sort(FSorted.begin(), FSorted.end(),
                  [DS](const TBookmark& A, const TBookmark& B) { return Before(DS, A, B); });
        FSortedOrder = OrderOf(DS);
        FSortedValid = true;
    }
    // lower_bound stops at the first bookmark not before Mark. That one is either the same record
    // or a later one, so a single comparison settles the answer.
    const auto It =
        std::lower_bound(FSorted.begin(), FSorted.end(), Mark,
                         [DS](const TBookmark& A, const TBookmark& B) { return Before(DS, A, B); });
    return It != FSorted.end() && SameRecord(DS, *It, Mark);
}

void TwwMultiSelection::Add(TDataSet* DS, const TBookmark& Mark) {
    List.push_back(Mark);
    // The list already has the mark, so without a valid copy the next Contains sorts it in with
    // the others.
    if (!SortedFor(DS)) return;
    const auto It =
        std::lower_bound(FSorted.begin(), FSorted.end(), Mark,
                         [DS](const TBookmark& A, const TBookmark& B) { return Before(DS, A, B); });
    FSorted.insert(It, Mark);
}

void TwwMultiSelection::RemoveAt(TDataSet* DS, size_t Index) {
    // Copied before the erase, because the sorted copy is searched for it afterwards.
    const TBookmark Mark = List[Index];
    List.erase(List.begin() + static_cast<std::ptrdiff_t>(Index));
    if (!SortedFor(DS)) return;
    // Bookmarks of one record can differ in content, so the search steps over equal records to the
    // identical bookmark. If none is found the copy no longer mirrors the list and is given up.
    auto It = std::lower_bound(FSorted.begin(), FSorted.end(), Mark,
                               [DS](const TBookmark& A, const TBookmark& B) { return Before(DS, A, B); });
    while (It != FSorted.end() && *It != Mark && SameRecord(DS, *It, Mark)) ++It;
    if (It != FSorted.end() && *It == Mark) FSorted.erase(It);
    else FSortedValid = false;
}

TDataSet* TwwDBGrid::SelectionDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

bool TwwDBGrid::FireSelectRecord(bool Selecting) {
    bool Accept = true;
    if (Assigned(OnMultiSelectRecord)) OnMultiSelectRecord(this, Selecting, Accept);
    return Accept;
}

int TwwDBGrid::FindSelectedIndex() {
    TDataSet* DS = SelectionDataSet();
    if (!DS || !DS->Active()) return -1;
    const TBookmark Current = DS->GetBookmark();
    if (Current.empty()) return -1;
    // A linear search, since the caller needs a position in List, which may be in selection order.
    for (size_t I = 0; I < FSelection->List.size(); ++I)
        if (SameRecord(DS, FSelection->List[I], Current)) return static_cast<int>(I);
    return -1;
}

const TBookmark* TwwDBGrid::FindSelectedBookmark() {
    const int I = FindSelectedIndex();
    // Points into the list itself, so it holds only until the list next changes.
    return I < 0 ? nullptr : &FSelection->List[I];
}

bool TwwDBGrid::IsBookmarkSelected() {
    TDataSet* DS = SelectionDataSet();
    if (!DS || !DS->Active() || DS->State() == dsEdit || DS->State() == dsInsert) return false;
    return FSelection->Contains(DS, DS->GetBookmark());
}

void TwwDBGrid::CacheRowSelection() {
    std::vector<bool>& Cache = FSelection->RowCache;
    Cache.clear();
    if (FSelection->List.empty() || !DataLink()->Active()) {
        Cache.assign(std::max(0, VisibleRowCount()), false);
        return;
    }
    // Never goes past the records that exist: with 10 visible rows, a row offset of 1 and 4
    // records, 4 entries are made. IsRecordSelected answers false for rows beyond the end.
    const int Rows = std::min(VisibleRowCount() + RowOffset(), DataLink()->RecordCount());
    TActiveRecordScope Keep(this, DataLink()->ActiveRecord());
    for (int I = 0; I < Rows; ++I) {
        DataLink()->SetActiveRecord(I);
        Cache.push_back(IsBookmarkSelected());
    }
}

bool TwwDBGrid::IsRecordSelected(int BufferRow) {
    const std::vector<bool>& Cache = FSelection->RowCache;
    return BufferRow >= 0 && BufferRow < static_cast<int>(Cache.size()) && Cache[BufferRow];
}

bool TwwDBGrid::IsCurrentRecordSelected() { return IsRecordSelected(DataLink()->ActiveRecord()); }

void TwwDBGrid::SelectRecord() {
    TDataSet* DS = SelectionDataSet();
    if (!DS || !DS->Active()) return;
    // An anchor in use moves to the current record even when that record is already selected or
    // the handler then refuses it.
    if (FSelection->AnchorValid) {
        DS->CheckBrowseMode();
        FSelection->Anchor = DS->GetBookmark();
    }
    DS->CheckBrowseMode();
    CacheRowSelection();
    if (IsCurrentRecordSelected()) return;
    if (!FireSelectRecord(true)) return;
    const TBookmark Mark = DS->GetBookmark();
    if (Mark.empty()) return;
    // Asked again of the list after the handler has run, which keeps a record from being listed
    // twice.
    if (!FSelection->Contains(DS, Mark)) FSelection->Add(DS, Mark);
    CacheRowSelection();
    InvalidateCurrentRow();
}

void TwwDBGrid::UnselectRecord() {
    CacheRowSelection();
    if (!IsCurrentRecordSelected()) return;
    if (!FireSelectRecord(false)) return;
    // Looked up after the handler has run, so the index fits the list as it is now.
    const int I = FindSelectedIndex();
    if (I >= 0) FSelection->RemoveAt(SelectionDataSet(), static_cast<size_t>(I));
    CacheRowSelection();
    InvalidateCurrentRow();
}

void TwwDBGrid::UnselectAll() {
    if (Assigned(OnMultiSelectAllRecords)) {
        bool Accept = true;
        OnMultiSelectAllRecords(this, false, Accept);
        if (!Accept) return;
    }
    // Only the list is emptied; the anchor stays, so a Shift range can still start from it.
    FSelection->ClearList();
    Invalidate();
    FSelection->RowCache.assign(std::max(0, VisibleRowCount()), false);
}

void TwwDBGrid::ToggleRecordSelection() {
    CacheRowSelection();
    if (IsCurrentRecordSelected()) UnselectRecord();
    else SelectRecord();
}

void TwwDBGrid::UnselectRecordRange(const TBookmark& Low, const TBookmark& High) {
    TDataSet* DS = SelectionDataSet();
    if (!DS) return;
    const std::vector<TBookmark>& List = FSelection->List;
    for (size_t I = 0; I < List.size();) {
        if (!Before(DS, List[I], Low) && !After(DS, List[I], High) && FireSelectRecord(false)) {
            FSelection->RemoveAt(DS, I);
            continue;
        }
        ++I;
    }
    Invalidate();
}

void TwwDBGrid::SelectRecordRange(TBookmark From, TBookmark To) {
    TDataSet* DS = SelectionDataSet();
    if (!DS || !DS->Active() || From.empty() || To.empty()) return;
    const int Row = DataLink()->ActiveRecord();
    {
        TControlsDisabled Disabled(DS);
        // Adds the current record, when it is not selected and the handler accepts.
        auto Add = [&] {
            const TBookmark Mark = DS->GetBookmark();
            if (Mark.empty() || FSelection->Contains(DS, Mark) || !FireSelectRecord(true)) return;
            FSelection->Add(DS, Mark);
        };
        // This branch walks down from the current record without going to From first, so the
        // caller must have the data set standing on From. With From at record 3 and To at 7 it
        // adds 3, then 4 to 7, and returns to 3.
        if (Before(DS, From, To)) {
            UnselectRecordRange(From, To);
            Add();
            while (Before(DS, DS->GetBookmark(), To)) {
                DS->Next();
                // Without this a walk that never reaches To would go round on the last record for
                // ever.
                if (DS->Eof()) break;
                Add();
            }
            DS->GotoBookmark(From);
        } else {
            // From is at or below To, so the walk starts at To and ends on From by itself. When
            // both are the same record, it is unselected and added again.
            DS->GotoBookmark(To);
            UnselectRecordRange(To, From);
            try {
                Add();
                while (Before(DS, DS->GetBookmark(), From)) {
                    DS->Next();
                    if (DS->Eof()) break;
                    Add();
                }
            } catch (const Exception&) {
                // The walk ends where it failed; what was added stays.
            }
        }
    }
    From.clear();
    KeepRecordOnRow(Row);
    Invalidate();
}

void TwwDBGrid::SortSelectedBookmarks() {
    TDataSet* DS = SelectionDataSet();
    if (!DS) return;
    std::sort(FSelection->List.begin(), FSelection->List.end(),
              [DS](const TBookmark& A, const TBookmark& B) { return Before(DS, A, B); });
    // Contains must not go on using a copy made before the list was reordered.
    FSelection->Reordered();
}

const std::vector<TBookmark>& TwwDBGrid::SelectedList() const { return FSelection->List; }

void TwwDBGrid::ClearSelection() { FSelection->Clear(); }

// A press on a data row, after it moved the current record.
void TwwDBGrid::MultiSelectMouseDown(TMouseButton Button, TShiftState Shift, int GridCol, int GridRow) {
    if (!Options().Contains(dgMultiSelect) || !DataLink()->Active() || GridRow < TitleOffset() ||
        IsSelectionCheckBoxColumn(GridCol))
        return;
    TDataSet* DS = SelectionDataSet();
    // Taken before the toggle, because SelectRecord may move the anchor and the range below must
    // start from the old one.
    const bool OldValid = FSelection->AnchorValid;
    const TBookmark OldAnchor = FSelection->Anchor;
    const TwwMultiSelectOptions M = MultiSelectOptions();
    const bool Shifted = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
    if (Ctrl || Shifted) ToggleRecordSelection();
    else if (M.Contains(msoAutoUnselect) && Button == mbLeft) {
        UnselectAll();
        SelectRecord();
    }
    const bool AnchorMoved = FSelection->AnchorValid != OldValid || FSelection->Anchor != OldAnchor;
    if (M.Contains(msoShiftSelect) && (Shifted || Ctrl || M.Contains(msoAutoUnselect))) {
        FSelection->AnchorValid = true;
        DS->CheckBrowseMode();
        // When the toggle unselected the record, or no anchor was in use, SelectRecord has not
        // moved it, so it is set to the pressed record here.
        if (!AnchorMoved) FSelection->Anchor = DS->GetBookmark();
    }
    // With the anchor on record 3, Shift and a click on 7 select 3 to 7 and leave the anchor on 7.
    // If 7 was selected before, the toggle takes it out and the range puts it back.
    if (Button == mbLeft && IsValidDataCell(GridCol, GridRow) && Shifted && OldValid && !OldAnchor.empty() &&
        DS->BookmarkValid(OldAnchor))
        SelectRecordRange(DS->GetBookmark(), OldAnchor);
}
