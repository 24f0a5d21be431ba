/*
 * Arranges a flat list of items as trees of groups, one tree for a view and sort column, and
 * translates between lines on screen and the items or headings on them. Additions, changes and
 * removals are queued, and once no update is open UpdateIndex feeds them to the cached indexes,
 * which regroup the items and sort the groups that were touched. Groups cache line counts, totals
 * and positions; a change below a group drops these caches up the parent chain, and the next
 * question works them out again. Comparison, filtering and field values come from a host, which
 * the control at the end implements through its event handlers. The views and view fields give the
 * trees their shape, so freeing a view or a report field also drops the indexes built on it.
 */
#include "reportview/OvcRVIdx.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/Format.h"
#include "reportview/OvcData.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcFiler.h"

ZELMOR_IMPLEMENT_CLASS(TOvcAbstractRvField, TOvcCollectible)
ZELMOR_IMPLEMENT_CLASS(TOvcAbstractRvFields, TOvcCollection)
ZELMOR_IMPLEMENT_CLASS(TOvcAbstractRvViewField, TOvcCollectible)
ZELMOR_IMPLEMENT_CLASS(TOvcAbstractRvViewFields, TOvcCollection)
ZELMOR_IMPLEMENT_CLASS(TOvcAbstractRvView, TOvcCollectible)
ZELMOR_IMPLEMENT_CLASS(TOvcAbstractRvViews, TOvcCollection)
ZELMOR_IMPLEMENT_CLASS(TOvcAbstractReportView, TOvcCustomControlEx)

namespace {

// Comparisons answer any int32; only the sign counts (and -INT32_MIN does not exist).
int Sign(int Value) { return (Value > 0) - (Value < 0); }

// INT32_MIN answers INT32_MAX, since its negation would overflow. As a sort column that lies
// beyond the view's fields, so FindIndex turns it into column 1.
int Magnitude(int Value) { return Value < 0 ? (Value == INT32_MIN ? INT32_MAX : -Value) : Value; }

// The sign of the column is dropped: columns 2 and -2 of a view named Main both give Main%2,
// because one index serves both directions.
AnsiString IndexKey(const AnsiString& ViewName, int SortColumn) {
    return Format("%s%%%d", {ViewName, Magnitude(SortColumn)});
}

// A group counts as its own ancestor. A null Group, such as the leaf of an item the index does not
// hold, answers false.
bool IsGroupOf(const TOvcRvIndexGroup* Group, const TOvcRvIndexGroup* Ancestor) {
    for (const TOvcRvIndexGroup* g = Group; g; g = g->Parent())
        if (g == Ancestor) return true;
    return false;
}

}  // namespace

// Counting stops at the first view field that does not group. With the flags yes, yes, no, yes the
// answer is 2: the last one makes no level.
int TOvcRvViewShape::GroupCount() const {
    int n = 0;
    while (n < ShapeFieldCount() && ShapeGroupBy(n)) ++n;
    return n;
}

// --- the queues ---

void TOvcRvQueue::Add(void* Data) {
    // Set decides whether an item is queued, so a second Add changes nothing. Items and Marks run
    // in step, and the mark of a new entry is 0 until an update pass gives it a meaning.
    if (!Set.insert(Data).second) return;
    Items.push_back(Data);
    Marks.push_back(0);
}

// Looks from the end, and takes the entry out of Items and Marks at the same position so that the
// two stay in step.
void TOvcRvQueue::Remove(void* Data) {
    if (!Set.erase(Data)) return;
    for (size_t i = Items.size(); i-- > 0;)
        if (Items[i] == Data) {
            Items.erase(Items.begin() + ptrdiff_t(i));
            Marks.erase(Marks.begin() + ptrdiff_t(i));
            return;
        }
}

void TOvcRvQueue::Clear() {
    Items.clear();
    Marks.clear();
    Set.clear();
}

// --- groups ---

TOvcRvIndexGroup::TOvcRvIndexGroup(TRvIndex* Index, TOvcRvIndexGroup* Parent, int Level,
                                   TOvcRvViewShape* View)
    : FParent(Parent), FIndex(Index), FLevel(Level < 0 ? 0 : Level), FView(View) {
    // The key lies one below the level: a group at level 1 holds items equal on view field 0. The
    // root at level 0 has no key.
    if (FLevel > 0) FKeyField = View->ShapeFieldIndex(FLevel - 1);
    // Tells what the untyped pointers in FElements are: sub-groups if true, items if not. With two
    // grouping fields, levels 0 and 1 hold sub-groups and level 2 holds the items.
    FHasSubGroups = FLevel < View->ShapeFieldCount() && View->ShapeGroupBy(FLevel);
}

// A group freed is out of its parent's books already (or its parent goes
// too): it frees its sub-groups and never writes through its parent.
TOvcRvIndexGroup::~TOvcRvIndexGroup() {
    if (FHasSubGroups)
        for (void* e : FElements) delete static_cast<TOvcRvIndexGroup*>(e);
}

// Frees the sub-groups but not the items, which the tree only points to. The group itself stays,
// with its expanded and selected flags.
void TOvcRvIndexGroup::Clear() {
    if (FHasSubGroups)
        for (void* e : FElements) delete static_cast<TOvcRvIndexGroup*>(e);
    FElements.clear();
    FByKey.clear();
    FGoing.clear();
    OrderChanged();
    TouchContent();
}

// A leaf answers null. An index out of range throws from at(), a negative one too, since it
// becomes a very large size_t.
TOvcRvIndexGroup* TOvcRvIndexGroup::GetGroup(int Index) const {
    return FHasSubGroups ? static_cast<TOvcRvIndexGroup*>(FElements.at(size_t(Index))) : nullptr;
}

// Opening or closing a group changes line counts all the way up, but no items, so item counts and
// totals are kept. The value -1 means not known.
void TOvcRvIndexGroup::TouchLines() {
    for (TOvcRvIndexGroup* g = this; g; g = g->FParent) {
        g->FLines = -1;
        g->FPrefixValid = false;
    }
}

// For a change in what the group holds: counts and totals of the group and of those above it all
// depend on it.
void TOvcRvIndexGroup::TouchContent() {
    for (TOvcRvIndexGroup* g = this; g; g = g->FParent) {
        g->FLines = -1;
        g->FPrefixValid = false;
        g->FItemCount = -1;
        g->FTotals.clear();
    }
}

// A new order moves elements within this group but leaves its number of lines as it was, so the
// parents' caches still hold.
void TOvcRvIndexGroup::OrderChanged() {
    FPrefixValid = false;
    FPositionsValid = false;
}

void TOvcRvIndexGroup::SetExpanded(bool Value) {
    if (FExpanded == Value) return;
    // The recursion opens parents from the top down and stops climbing at the first one already
    // expanded. Closing a group leaves the flags of its sub-groups, so they come back as they
    // were.
    if (Value && FParent && !FParent->FExpanded) FParent->SetExpanded(true);
    FExpanded = Value;
    TouchLines();
}

// Goes down even where a group already has the value, as those below it may differ. On the root,
// false closes the root too, so the engine opens it again afterwards.
void TOvcRvIndexGroup::ExpandAll(bool Value) {
    SetExpanded(Value);
    if (FHasSubGroups)
        for (void* e : FElements) static_cast<TOvcRvIndexGroup*>(e)->ExpandAll(Value);
}

// In a leaf this is the position of the item. Higher up it is the sub-group whose first item is
// Data, so an item further back in a sub-group answers -1.
int TOvcRvIndexGroup::FindData(void* Data) {
    if (!FHasSubGroups) return PositionOf(Data);
    for (int i = 0; i < GetCount(); ++i)
        if (GetGroup(i)->GetData() == Data) return i;
    return -1;
}

// Follows the first elements down to an item. That item stands for the whole group in comparisons,
// which works because the items of a group are equal on its key. A group without items answers
// null.
void* TOvcRvIndexGroup::GetData() const {
    const TOvcRvIndexGroup* g = this;
    while (!g->FElements.empty()) {
        if (!g->FHasSubGroups) return g->FElements.front();
        g = static_cast<const TOvcRvIndexGroup*>(g->FElements.front());
    }
    return nullptr;
}

// Counts items, not headings, and counts those in collapsed groups as well.
int TOvcRvIndexGroup::GetItemCount() {
    if (FItemCount < 0) {
        if (!FHasSubGroups) FItemCount = GetCount();
        else {
            int n = 0;
            for (void* e : FElements) n += static_cast<TOvcRvIndexGroup*>(e)->GetItemCount();
            FItemCount = n;
        }
    }
    return FItemCount;
}

double TOvcRvIndexGroup::GetTotal(int FieldIndex) {
    // FValuesEpoch belongs to the engine. A group that sees another number than the one it stored
    // drops its own totals when next asked, so a new epoch needs no walk over the trees.
    const uint64_t epoch = FIndex->FOwner->FValuesEpoch;
    if (FTotalsEpoch != epoch) {
        FTotals.clear();
        FTotalsEpoch = epoch;
    }
    auto it = FTotals.find(FieldIndex);
    if (it != FTotals.end()) return it->second;
    double total = 0;
    if (FHasSubGroups)
        for (void* e : FElements) total += static_cast<TOvcRvIndexGroup*>(e)->GetTotal(FieldIndex);
    else
        for (void* e : FElements) total += FIndex->FOwner->Host().DoGetFieldAsFloat(e, FieldIndex);
    // Stored only once the sum is complete: if the host throws halfway, no partial total is kept.
    FTotals[FieldIndex] = total;
    return total;
}

int TOvcRvIndexGroup::GetLines() {
    if (FLines < 0) {
        // The group's own heading is one line, the only one while it is collapsed. An expanded
        // root over a collapsed group and an open leaf of 3 items has 1 + 1 + 4 = 6 lines; the
        // engine takes off the root's own and shows 5.
        int n = 1;
        if (FExpanded) {
            if (FHasSubGroups)
                for (void* e : FElements) n += static_cast<TOvcRvIndexGroup*>(e)->GetLines();
            else n += GetCount();
        }
        FLines = n;
    }
    return FLines;
}

// Entry i holds the lines taken by the elements before i, and one more entry at the end holds
// their sum. Elements of 1, 4 and 1 lines give 0, 1, 5, 6. Locate searches this list and
// LineOfGroup reads it.
const std::vector<int>& TOvcRvIndexGroup::Prefix() {
    if (!FPrefixValid) {
        FPrefix.assign(FElements.size() + 1, 0);
        for (size_t i = 0; i < FElements.size(); ++i)
            FPrefix[i + 1] =
                FPrefix[i] + (FHasSubGroups ? static_cast<TOvcRvIndexGroup*>(FElements[i])->GetLines() : 1);
        FPrefixValid = true;
    }
    return FPrefix;
}

int TOvcRvIndexGroup::PositionOf(void* Element) {
    // A handful of elements are quicker to scan than to map.
    if (FElements.size() <= 16) {
        for (size_t i = 0; i < FElements.size(); ++i)
            if (FElements[i] == Element) return static_cast<int>(i);
        return -1;
    }
    // The map is built at the first question and used until OrderChanged, so code that adds,
    // removes or moves elements must call OrderChanged or positions go stale.
    if (!FPositionsValid) {
        FPositions.clear();
        FPositions.reserve(FElements.size());
        for (size_t i = 0; i < FElements.size(); ++i) FPositions.emplace(FElements[i], static_cast<int>(i));
        FPositionsValid = true;
    }
    auto it = FPositions.find(Element);
    return it == FPositions.end() ? -1 : it->second;
}

// --- indexes ---

TRvIndex::TRvIndex(TOvcRvEngine* Owner, TOvcRvViewShape* View, int SortColumn) : FOwner(Owner), FView(View) {
    SetSortColumn(SortColumn);
    FRoot = std::make_unique<TOvcRvIndexGroup>(this, nullptr, 0, View);
    // The root has no line of its own to open it with, and while collapsed it would hide the whole
    // view, so it starts expanded.
    FRoot->FExpanded = true;
}

// Keeps the engine from holding a dangling active index, whichever way the index is deleted. It
// writes to the engine, so the engine must still be there.
TRvIndex::~TRvIndex() {
    if (FOwner->FActive == this) FOwner->FActive = nullptr;
}

// Columns count from 1 and a negative one sorts downwards: -3 means view field 2, descending. The
// column actually taken can differ from the one asked for, so callers read SortColumn back.
void TRvIndex::SetSortColumn(int Column) {
    auto unsorted = [this] {
        FSortColumn = 0;
        FSortViewField = -1;
        FSortByTotals = false;
        FSortField = -1;
    };
    if (Column == 0) return unsorted();
    TOvcRvEngineHost& host = FOwner->Host();
    FSortColumn = Column;
    FSortViewField = Magnitude(Column) - 1;
    const int count = FView->ShapeFieldCount();
    // A field that cannot be sorted gives way to the first view field that can, ascending whatever
    // the sign was: -3 may become 1. If there is none, the index is unsorted.
    if (count > 0 && FSortViewField < count && !host.RvFieldCanSort(FView->ShapeFieldIndex(FSortViewField))) {
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (host.RvFieldCanSort(FView->ShapeFieldIndex(i))) found = i;
        if (found < 0) return unsorted();
        FSortViewField = found;
        FSortColumn = found + 1;
    }
    if (FSortViewField < count) {
        // On a field with totals, groups are ordered by their sums and items by their own float
        // value, not by the host's field comparison.
        FSortByTotals = FView->ShapeComputeTotals(FSortViewField);
        FSortField = FView->ShapeFieldIndex(FSortViewField);
    } else {
        FSortByTotals = false;
        FSortField = -1;
    }
}

// The root is kept, so pointers to it stay good. The map and the pending list hold pointers to
// groups that were just freed and must be emptied with them.
void TRvIndex::ClearData() {
    FRoot->Clear();
    FItemMap.clear();
    FPending.clear();
}

// Null means the index does not hold the item, for instance because the view's filter rejects it.
TOvcRvIndexGroup* TRvIndex::LeafOf(void* Data) const {
    auto it = FItemMap.find(Data);
    return it == FItemMap.end() ? nullptr : it->second;
}

void TRvIndex::MakeVisible(void* Data) {
    if (TOvcRvIndexGroup* leaf = LeafOf(Data)) leaf->ExpandAll(true);
}

// The flag on the group keeps it from being listed twice, and it is the flag that counts: an entry
// whose flag has been cleared is passed over by SortPending.
void TRvIndex::Register(TOvcRvIndexGroup* Group) {
    if (Group->FPending) return;
    Group->FPending = true;
    FPending.push_back(Group);
}

// Works on the entries marked 1. Other marks, and items this index does not hold, are passed over,
// so a queue may name items that a filter kept out.
void TRvIndex::ProcessDeletes(TOvcRvQueue& List) {
    // Each item leaves its leaf at once as far as the bookkeeping goes; the
    // element lists are compacted once at the end, so taking many items out
    // of one large group costs one pass over it.
    std::vector<TOvcRvIndexGroup*> touched;
    bool anyDead = false;
    for (int i = List.Count() - 1; i >= 0; --i) {
        if (List.Marks[size_t(i)] != 1) continue;
        void* item = List.Items[size_t(i)];
        auto it = FItemMap.find(item);
        if (it == FItemMap.end()) continue;
        TOvcRvIndexGroup* g = it->second;
        FItemMap.erase(it);
        // What leaves is first the item, then, as the loop climbs, the group it emptied. Take 3
        // items out of a leaf of 3: the first two stop at the size check with 1 and 2 going, the
        // third empties the leaf, and the leaf then leaves its parent in the same way.
        void* removed = item;
        while (true) {
            if (g->FGoing.empty()) touched.push_back(g);
            g->FGoing.insert(removed);
            g->TouchContent();
            if (g->FGoing.size() < g->FElements.size()) {
                // Totals and first items may have changed at every level up to the root, and the
                // order of the groups can hang on them.
                for (TOvcRvIndexGroup* p = g; p; p = p->FParent) Register(p);
                break;
            }
            // Emptied: it leaves the pending groups and, but for the root, its parent.
            g->FPending = false;
            if (!g->FParent) break;
            g->FDead = true;
            anyDead = true;
            removed = g;
            g = g->FParent;
        }
    }
    // The pending list holds plain pointers, so dead groups must be off it before they are deleted
    // below.
    if (anyDead) std::erase_if(FPending, [](const TOvcRvIndexGroup* g) { return g->FDead; });
    for (TOvcRvIndexGroup* g : touched) {
        if (g->FDead) continue;
        auto going = [g](void* e) { return g->FGoing.contains(e); };
        std::erase_if(g->FElements, going);
        // Taking entries out keeps the order of the rest, so FByKey stays sorted for the binary
        // search in FindSubGroup.
        if (g->FHasSubGroups) std::erase_if(g->FByKey, [&](TOvcRvIndexGroup* s) { return going(s); });
        g->FGoing.clear();
        g->OrderChanged();
    }
    // Children go before their parents, each on its own (its sub-groups
    // died with it), so no group outlives the parent it points to.
    std::vector<TOvcRvIndexGroup*> dead;
    for (TOvcRvIndexGroup* g : touched)
        if (g->FDead) dead.push_back(g);
    std::stable_sort(dead.begin(), dead.end(), [](const TOvcRvIndexGroup* A, const TOvcRvIndexGroup* B) {
        return A->FLevel > B->FLevel;
    });
    for (TOvcRvIndexGroup* g : dead) {
        // The sub-groups of a dead group are dead too and were deleted just before; without this
        // the destructor would delete them again.
        g->FElements.clear();
        delete g;
    }
}

// Decides for each changed item of the index, marked 2, whether it may stay in its leaf. One that
// stays gets mark 0 and its leaf is sorted again; one that may have moved gets mark 1, to be taken
// out and added anew.
void TRvIndex::ProcessUpdates(TOvcRvQueue& List) {
    TOvcRvEngineHost& host = FOwner->Host();
    for (int i = List.Count() - 1; i >= 0; --i) {
        int& mark = List.Marks[size_t(i)];
        if (mark != 2) continue;
        void* item = List.Items[size_t(i)];
        TOvcRvIndexGroup* leaf = LeafOf(item);
        bool stays = false;
        // With the root as leaf there are no groups to move between. An item alone in its leaf has
        // nothing to be compared with and is always placed again.
        if (leaf == FRoot.get()) stays = true;
        else if (leaf->GetCount() > 1) {
            // The first other element tells: one that differs on the key of
            // any level of the path means the item left its heading; an equal
            // one that did not change itself means it is still in place.
            for (void* e : leaf->FElements) {
                if (e == item) continue;
                bool differs = false;
                for (TOvcRvIndexGroup* g = leaf; g->FLevel > 0 && !differs; g = g->FParent)
                    differs = host.DoCompareFields(item, e, g->FKeyField) != 0;
                if (differs) break;
                // Two items changed together from one group to another are still equal to each
                // other though both have left, so an equal element that is itself in the queue
                // proves nothing and the next one is tried.
                if (!List.Contains(e)) {
                    stays = true;
                    break;
                }
            }
        }
        if (stays) {
            mark = 0;
            Register(leaf);
        } else mark = 1;
    }
}

// Takes entries with any mark above 0 and sets the marks back to 0. An item already in the map is
// passed over, so it cannot land in two leaves. The queue position goes along as the order of
// arrival.
void TRvIndex::ProcessAdds(TOvcRvQueue& List) {
    std::vector<TCandidate> candidates;
    for (int i = 0; i < List.Count(); ++i) {
        int& mark = List.Marks[size_t(i)];
        if (mark < 1) continue;
        mark = 0;
        if (!FItemMap.contains(List.Items[size_t(i)]))
            candidates.push_back({List.Items[size_t(i)], size_t(i)});
    }
    if (!candidates.empty()) Claim(FRoot.get(), candidates);
}

// Binary search in FByKey, which stays in ascending key order however the groups are sorted on
// screen. Insert is set only when no sub-group matches and tells where a new one belongs. The
// groups in FByKey must hold an item, as their first item is what gets compared.
TOvcRvIndexGroup* TRvIndex::FindSubGroup(TOvcRvIndexGroup* Group, int Key, void* Item, size_t& Insert) {
    TOvcRvEngineHost& host = FOwner->Host();
    size_t lo = 0, hi = Group->FByKey.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int r = host.DoCompareFields(Item, Group->FByKey[mid]->GetData(), Key);
        if (r == 0) return Group->FByKey[mid];
        if (r < 0) hi = mid;
        else lo = mid + 1;
    }
    Insert = lo;
    return nullptr;
}

// Spreads the candidates over the tree below Group, level by level. They come in ascending queue
// order, and each level hands them on that way.
void TRvIndex::Claim(TOvcRvIndexGroup* Group, std::vector<TCandidate>& Candidates) {
    if (!Group->FHasSubGroups) {
        // Appended from last to first: candidates queued as 0, 1, 2 stand in the leaf as 2, 1, 0,
        // and stay so in an unsorted view.
        for (size_t k = Candidates.size(); k-- > 0;) {
            Group->FElements.push_back(Candidates[k].Item);
            FItemMap[Candidates[k].Item] = Group;
        }
        Group->TouchContent();
        Group->OrderChanged();
        Register(Group);
        return;
    }
    TOvcRvEngineHost& host = FOwner->Host();
    const int key = FView->ShapeFieldIndex(Group->FLevel);
    // The candidates equal to an existing sub-group go to it; the others make new ones.
    std::unordered_map<TOvcRvIndexGroup*, std::vector<TCandidate>> existing;
    // The map of lists has no order of its own, so the sub-groups are noted apart to give the same
    // result on every run.
    std::vector<TOvcRvIndexGroup*> touched;
    std::vector<TCandidate> fresh;
    for (const TCandidate& c : Candidates) {
        size_t insert = 0;
        if (TOvcRvIndexGroup* sub = FindSubGroup(Group, key, c.Item, insert)) {
            auto& list = existing[sub];
            if (list.empty()) touched.push_back(sub);
            list.push_back(c);
        } else fresh.push_back(c);
    }
    // Existing sub-groups take theirs from the last to the first.
    std::sort(touched.begin(), touched.end(), [&](TOvcRvIndexGroup* a, TOvcRvIndexGroup* b) {
        return Group->PositionOf(a) > Group->PositionOf(b);
    });
    for (TOvcRvIndexGroup* sub : touched) Claim(sub, existing[sub]);
    if (!fresh.empty()) {
        // Brings equal keys together, so that one pass can cut the list into runs, one for each
        // new group.
        std::stable_sort(fresh.begin(), fresh.end(), [&](const TCandidate& a, const TCandidate& b) {
            return host.DoCompareFields(a.Item, b.Item, key) < 0;
        });
        struct TRun {
            // First and Last are positions in fresh, both included; Latest is the highest queue
            // order in the run. Keys A, B, A queued as 0, 1, 2 give run A with Latest 2 and run B
            // with Latest 1, so A's group is made first.
            size_t First, Last, Latest;
        };
        std::vector<TRun> runs;
        for (size_t k = 0; k < fresh.size(); ++k) {
            if (runs.empty() || host.DoCompareFields(fresh[runs.back().First].Item, fresh[k].Item, key) != 0)
                runs.push_back({k, k, fresh[k].Order});
            runs.back().Last = k;
            runs.back().Latest = std::max(runs.back().Latest, fresh[k].Order);
        }
        // A new group is made for the last item not yet placed, and so on back.
        std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.Latest > b.Latest; });
        for (const TRun& run : runs) {
            std::vector<TCandidate> members(fresh.begin() + ptrdiff_t(run.First),
                                            fresh.begin() + ptrdiff_t(run.Last + 1));
            std::sort(members.begin(), members.end(),
                      [](const TCandidate& a, const TCandidate& b) { return a.Order < b.Order; });
            auto* sub = new TOvcRvIndexGroup(this, Group, Group->FLevel + 1, FView);
            // The group joins FElements before it is filled, and from then on its parent frees it.
            Group->FElements.push_back(sub);
            Group->OrderChanged();
            Group->TouchContent();
            Claim(sub, members);
            size_t insert = 0;
            // Only now does the new group hold an item to be compared by, so it enters FByKey
            // after it was filled. The search finds no match and gives the place that keeps the
            // keys ascending.
            FindSubGroup(Group, key, sub->GetData(), insert);
            Group->FByKey.insert(Group->FByKey.begin() + ptrdiff_t(insert), sub);
        }
    }
    Register(Group);
}

// E1 and E2 are sub-groups or items, as Group says. The two casts up front are only used on the
// branches where they are sub-groups.
int TRvIndex::CompareOnSortField(TOvcRvIndexGroup* Group, void* E1, void* E2) {
    TOvcRvEngineHost& host = FOwner->Host();
    auto* g1 = static_cast<TOvcRvIndexGroup*>(E1);
    auto* g2 = static_cast<TOvcRvIndexGroup*>(E2);
    if (!FSortByTotals) {
        if (Group->FHasSubGroups) return Sign(host.DoCompareFields(g1->GetData(), g2->GetData(), FSortField));
        return Sign(host.DoCompareFields(E1, E2, FSortField));
    }
    double v1 = Group->FHasSubGroups ? g1->GetTotal(FSortField) : host.DoGetFieldAsFloat(E1, FSortField);
    double v2 = Group->FHasSubGroups ? g2->GetTotal(FSortField) : host.DoGetFieldAsFloat(E2, FSortField);
    // Neither test holds for a NaN, so it compares as equal to any number.
    return v1 < v2 ? -1 : (v1 > v2 ? 1 : 0);
}

int TRvIndex::CompareElements(TOvcRvIndexGroup* Group, void* E1, void* E2) {
    TOvcRvEngineHost& host = FOwner->Host();
    int r = CompareOnSortField(Group, E1, E2);
    if (r == 0) {
        void* d1 = Group->FHasSubGroups ? static_cast<TOvcRvIndexGroup*>(E1)->GetData() : E1;
        void* d2 = Group->FHasSubGroups ? static_cast<TOvcRvIndexGroup*>(E2)->GetData() : E2;
        // Equal on the sort field, the elements are told apart by the other report fields in turn,
        // so 0 comes out only if the host finds no difference at all.
        const int fields = host.RvFieldCount();
        for (int i = 0; r == 0 && i < fields; ++i)
            if (i != FSortField) r = Sign(host.DoCompareFields(d1, d2, i));
    }
    // The tie-breaks are turned round together with the sort field. That makes descending order
    // the exact reverse of ascending, which SetInternalSortColumn relies on when it reverses the
    // lists instead of sorting.
    return FSortColumn < 0 ? -r : r;
}

// Answers the place of the first item at or after the probe: among 10, 20, 20, 30 a probe of 20
// gets position 1. An unsorted leaf answers its end.
int TRvIndex::ProbePosition(TOvcRvIndexGroup* Leaf, void* Probe) {
    const std::vector<void*>& items = Leaf->FElements;
    if (!Sorted()) return static_cast<int>(items.size());
    // The leaf is in order on the sort field (in its direction) before any
    // tie-break, so the items before the probe are a leading run.
    auto before = [&](void* Item) {
        int r = CompareOnSortField(Leaf, Item, Probe);
        return (FSortColumn < 0 ? -r : r) < 0;
    };
    return static_cast<int>(std::partition_point(items.begin(), items.end(), before) - items.begin());
}

void TRvIndex::SortGroup(TOvcRvIndexGroup* Group) {
    if (!Sorted()) return;
    std::vector<void*>& a = Group->FElements;
    const int n = static_cast<int>(a.size());
    // Called before the first move, so that the cached positions are dropped even if a comparison
    // throws halfway.
    Group->OrderChanged();
    // A shell sort with the gaps 1, 4, 13, 40 and so on: 20 elements are sorted with gaps 13, 4
    // and 1. The bound on j keeps it inside the list even if the host's answers contradict each
    // other. Equal elements may change places.
    int h = 1;
    while (h <= n) h = 3 * h + 1;
    do {
        h /= 3;
        for (int i = h; i < n; ++i) {
            void* v = a[size_t(i)];
            int j = i;
            try {
                while (j >= h && CompareElements(Group, a[size_t(j - h)], v) > 0) {
                    a[size_t(j)] = a[size_t(j - h)];
                    j -= h;
                }
            } catch (...) {
                // The element in hand goes back into the hole: the group keeps every element.
                a[size_t(j)] = v;
                throw;
            }
            a[size_t(j)] = v;
        }
    } while (h > 1);
}

void TRvIndex::SortPending() {
    const bool sorted = FSortViewField != -1;
    // Entries that left the pending groups (an emptied root) are passed over.
    if (sorted) {
        // Every ancestor of a pending group becomes pending too.
        for (size_t j = FPending.size(); j-- > 0;)
            if (FPending[j]->FPending)
                for (TOvcRvIndexGroup* p = FPending[j]->FParent; p && !p->FPending; p = p->FParent)
                    Register(p);
    }
    // Taken from the end: after an update parents come before their
    // children, after SortAll children before their parents.
    std::vector<TOvcRvIndexGroup*> pending;
    pending.swap(FPending);
    try {
        for (size_t k = pending.size(); k-- > 0;) {
            TOvcRvIndexGroup* g = pending[k];
            if (!g->FPending) continue;
            if (sorted) SortGroup(g);
            g->FPending = false;
        }
    } catch (...) {
        // A flag left set would make Register ignore its group from then on, although the group is
        // no longer on the list.
        for (TOvcRvIndexGroup* g : pending) g->FPending = false;
        throw;
    }
}

// Only registers, parents before children. The sorting is done by SortPending, which has to
// follow.
void TRvIndex::SortAll(TOvcRvIndexGroup* Group) {
    Register(Group);
    if (Group->FHasSubGroups)
        for (void* e : Group->FElements) SortAll(static_cast<TOvcRvIndexGroup*>(e));
}

// FByKey is not reversed: it stays ascending whatever the direction shown.
void TRvIndex::ReverseAll(TOvcRvIndexGroup* Group) {
    if (Group->FHasSubGroups)
        for (void* e : Group->FElements) ReverseAll(static_cast<TOvcRvIndexGroup*>(e));
    std::reverse(Group->FElements.begin(), Group->FElements.end());
    Group->OrderChanged();
}

// --- the engine ---

struct TOvcRvEngine::TBusy {
    // Nested uses add up, as when SetActiveIndexerView calls PopulateIndex, and the count goes
    // down again when an exception leaves the block.
    explicit TBusy(TOvcRvEngine& E) : Engine(E) { ++Engine.FBusy; }
    ~TBusy() { --Engine.FBusy; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
    TOvcRvEngine& Engine;
};

// Only keeps the reference. The control creates its engine while it is itself under construction,
// so the host must not be called from here.
TOvcRvEngine::TOvcRvEngine(TOvcRvEngineHost& Host) : FHost(Host) {}

// The destructor of an index looks at FActive, so the indexes go here, while the members of the
// engine are still alive.
TOvcRvEngine::~TOvcRvEngine() {
    FTemporary.reset();
    FIndexes.clear();
}

// Slots keep the order in which items were added, and FAllPos gives the slot of an item.
void TOvcRvEngine::AppendItem(void* Data) {
    FAllPos.emplace(Data, FAllSlots.size());
    FAllSlots.push_back(Data);
    FAllLive.push_back(true);
    ++FAllCount;
}

// Data must be in the list; the callers check. The slot is only marked dead, so the other items
// keep their positions and nothing is moved.
void TOvcRvEngine::DropItem(void* Data) {
    auto it = FAllPos.find(Data);
    FAllLive[it->second] = false;
    FAllPos.erase(it);
    --FAllCount;
    // Holes are closed once they are the larger part.
    if (FAllSlots.size() > 64 && FAllCount * 2 < FAllSlots.size()) {
        std::vector<void*> slots;
        slots.reserve(FAllCount);
        for (size_t i = 0; i < FAllSlots.size(); ++i)
            if (FAllLive[i]) slots.push_back(FAllSlots[i]);
        FAllSlots.swap(slots);
        FAllLive.assign(FAllSlots.size(), true);
        for (size_t i = 0; i < FAllSlots.size(); ++i) FAllPos[FAllSlots[i]] = i;
    }
}

// A copy in the order of adding, so callers can run host handlers while they walk it.
std::vector<void*> TOvcRvEngine::AllItems() const {
    std::vector<void*> items;
    items.reserve(FAllCount);
    for (size_t i = 0; i < FAllSlots.size(); ++i)
        if (FAllLive[i]) items.push_back(FAllSlots[i]);
    return items;
}

void TOvcRvEngine::AddDataPrim(void* Data) {
    if (Contains(Data)) throw EItemAlreadyAdded(SItemAlreadyExists, {Data});
    // The item joins the full list at once, but the indexes only when the update runs; until then
    // the questions about lines throw.
    AppendItem(Data);
    FAdditions.Add(Data);
    if (FUpdateDepth == 0) UpdateIndex();
}

void TOvcRvEngine::ChangeDataPrim(void* Data) {
    // An item added in this update is going to be placed by its present values anyway, and one
    // removed is passed over without an error. Other unknown items throw.
    if (FAdditions.Contains(Data) || FRemovals.Contains(Data)) return;
    if (!Contains(Data)) throw EItemNotFound(SItemNotFound, {Data});
    FChanges.Add(Data);
    if (FUpdateDepth == 0) UpdateIndex();
}

void TOvcRvEngine::RemoveDataPrim(void* Data) {
    if (!Contains(Data)) throw EItemNotFound(SItemNotFound, {Data});
    DropItem(Data);
    FSelected.erase(Data);
    FAdditions.Remove(Data);
    FChanges.Remove(Data);
    // Queued even if the item was added in the same update; the indexes do not hold it and pass
    // over it. An item removed and then added again sits in both queues, which works because
    // removals are processed first.
    FRemovals.Add(Data);
    if (FUpdateDepth == 0) UpdateIndex();
}

// Only the outermost end runs the update. A call with no update open runs one as well, as the
// depth does not go below 0.
void TOvcRvEngine::EndUpdateIndex() {
    if (FUpdateDepth > 0) --FUpdateDepth;
    if (FUpdateDepth == 0) UpdateIndex();
}

void TOvcRvEngine::ClearIndex() {
    // The indexes are emptied but not deleted, so FActive and FSaved still point to live ones.
    for (TCachedIndex& cached : FIndexes) cached.Index->ClearData();
    if (FTemporary) FTemporary->ClearData();
    // The index shown stays with its sort, and the column answered is the
    // one its lines follow; with none shown the next starts on the first.
    FSortColumn = FActive ? FActive->SortColumn() : 1;
    FAllSlots.clear();
    FAllLive.clear();
    FAllPos.clear();
    FAllCount = 0;
    FSelected.clear();
    // What an update queued before the emptying went with the items.
    FAdditions.Clear();
    FRemovals.Clear();
    FChanges.Clear();
    // Within an open update the notice is left to UpdateIndex, which runs at its end.
    if (FUpdateDepth == 0) FHost.DoLinesChanged(0, -1);
}

// Unlike ClearIndex this keeps the items, their selection and the queues. The active name goes
// too, or activating the same view again would be taken for no change.
void TOvcRvEngine::ClearIndexList() {
    FTemporary.reset();
    FSaved = nullptr;
    FIndexes.clear();
    FActive = nullptr;
    FActiveName.clear();
}

// While an update is open the indexes lag behind the item list, so calls that need lines or totals
// are refused.
void TOvcRvEngine::CheckUpdate() const {
    if (FUpdateDepth > 0) throw EUpdatePending(SUpdatePending);
}

TOvcRvViewShape* TOvcRvEngine::FindView(const AnsiString& ViewName) const {
    TOvcRvViewShape* view = FHost.RvFindView(ViewName);
    if (!view) throw EUnknownView(SUnknownView, {ViewName});
    return view;
}

// Finds the cached index or creates an empty one, which the caller must fill. A column beyond the
// view's fields becomes 1.
TRvIndex* TOvcRvEngine::FindIndex(const AnsiString& ViewName, int SortColumn) {
    TOvcRvViewShape* view = FindView(ViewName);
    if (Magnitude(SortColumn) > view->ShapeFieldCount()) SortColumn = 1;
    const int column = Magnitude(SortColumn);
    // The cached column is the one the index was created on. Sorting it differently later does not
    // change that entry, so the present sort must be read from the index.
    for (const TCachedIndex& cached : FIndexes)
        if (cached.View == view && cached.Column == column) return cached.Index.get();
    FIndexes.push_back({view, column, std::make_unique<TRvIndex>(this, view, column)});
    return FIndexes.back().Index.get();
}

void TOvcRvEngine::SetActiveIndexerView(const AnsiString& ViewName) {
    CheckUpdate();
    if (ViewName == FActiveName) return;
    FHost.DoLinesWillChange();
    {
        TBusy busy(*this);
        // An unknown view throws here, before the active name and index are changed, so the old
        // view stays active.
        TRvIndex* index = ViewName.empty() ? nullptr : FindIndex(ViewName, FSortColumn);
        FActiveName = ViewName;
        FActive = index;
        if (index) {
            FSortColumn = index->SortColumn();
            // An index filled before has been kept up to date by UpdateIndex and is shown as it
            // is; one without elements is filled now.
            if (index->Root()->GetCount() == 0 && FAllCount > 0) {
                PopulateIndex(index);
                index->SortPending();
            }
        }
        if (FAllCount == 0) DeleteInactiveIndexes(FActive);
    }
    FHost.DoLinesChanged(0, -1);
}

void TOvcRvEngine::EraseIndexes(const std::function<bool(const TCachedIndex&)>& Which) {
    std::erase_if(FIndexes, [&](const TCachedIndex& cached) {
        if (!Which(cached)) return false;
        // FSaved must not outlive its index. FActive needs no such line, since the destructor of
        // the index clears it.
        if (FSaved == cached.Index.get()) FSaved = nullptr;
        return true;
    });
}

// Keep need not be on the list: null, or the temporary index, drops all the cached ones.
void TOvcRvEngine::DeleteInactiveIndexes(TRvIndex* Keep) {
    EraseIndexes([Keep](const TCachedIndex& cached) { return cached.Index.get() != Keep; });
}

void TOvcRvEngine::DeleteViewIndexes(const AnsiString& ViewName) {
    if (TOvcRvViewShape* view = FHost.RvFindView(ViewName)) DeleteViewIndexes(view);
}

void TOvcRvEngine::DeleteViewIndexes(TOvcRvViewShape* View) {
    EraseIndexes([View](const TCachedIndex& cached) { return cached.View == View; });
}

// The order in which the host is asked then does not depend on when the indexes were created. Keys
// compare as text, so Main%10 comes before Main%2.
std::vector<TRvIndex*> TOvcRvEngine::IndexesInKeyOrder() const {
    std::vector<std::pair<AnsiString, TRvIndex*>> keyed;
    keyed.reserve(FIndexes.size());
    for (const TCachedIndex& cached : FIndexes)
        keyed.emplace_back(IndexKey(cached.View->ShapeName(), cached.Column), cached.Index.get());
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<TRvIndex*> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed) order.push_back(entry.second);
    return order;
}

void TOvcRvEngine::PopulateIndex(TRvIndex* Index) {
    TBusy busy(*this);
    const int filter = Index->View()->ShapeFilterIndex();
    // Filled past Add, without Set: the items are known to differ and ProcessAdds does not look at
    // Set. The groups are left pending, so the caller must run SortPending.
    TOvcRvQueue all;
    for (void* item : AllItems()) {
        all.Items.push_back(item);
        all.Marks.push_back(filter == -1 || FHost.DoFilter(item, filter) ? 1 : 0);
    }
    Index->ProcessAdds(all);
}

void TOvcRvEngine::UpdateIndex() {
    FHost.DoLinesWillChange();
    try {
        TBusy busy(*this);
        for (TRvIndex* index : IndexesInKeyOrder()) {
            const int filter = index->View()->ShapeFilterIndex();
            // Removed items go first: an item is never compared once it was
            // removed (a plain view's user may have freed it already).
            std::fill(FRemovals.Marks.begin(), FRemovals.Marks.end(), 1);
            index->ProcessDeletes(FRemovals);
            TOvcRvQueue& changes = FChanges;
            // Changed items that the filter now rejects leave the index.
            if (filter != -1) {
                // Mark 1 means out. The marks that follow are 0 for nothing more to do, 2 for an
                // item in the index, 3 for one the index does not hold but should, as when a
                // change makes it pass the filter.
                for (int i = 0; i < changes.Count(); ++i)
                    changes.Marks[size_t(i)] = FHost.DoFilter(changes.Items[size_t(i)], filter) ? 0 : 1;
                index->ProcessDeletes(changes);
            }
            for (int i = 0; i < changes.Count(); ++i) {
                int& mark = changes.Marks[size_t(i)];
                if (mark == 1) mark = 0;
                else if (TOvcRvIndexGroup* leaf = index->LeafOf(changes.Items[size_t(i)])) {
                    mark = 2;
                    leaf->TouchContent();
                } else mark = 3;
            }
            // Many changes against the index's size: take them all out and put them back.
            if (int64_t(changes.Count()) * 20 > index->ItemMapCount()) {
                for (int& mark : changes.Marks)
                    if (mark != 0) mark = 1;
            } else index->ProcessUpdates(changes);
            // All moved items leave before any is put back: FindSubGroup judges a group by its
            // first item, and that must not be one whose key has changed.
            index->ProcessDeletes(changes);
            for (int& mark : changes.Marks)
                if (mark != 0) mark = 2;
            // This sets the marks back to 0, which the next index counts on if it has no filter to
            // set them.
            index->ProcessAdds(changes);
            for (int i = 0; i < FAdditions.Count(); ++i)
                FAdditions.Marks[size_t(i)] =
                    filter == -1 || FHost.DoFilter(FAdditions.Items[size_t(i)], filter) ? 1 : 0;
            index->ProcessAdds(FAdditions);
            index->SortPending();
        }
    } catch (...) {
        // Marks from a broken pass must not reach the next update, so the queues are emptied
        // before the exception goes on.
        FAdditions.Clear();
        FRemovals.Clear();
        FChanges.Clear();
        throw;
    }
    FAdditions.Clear();
    FRemovals.Clear();
    FChanges.Clear();
    if (FAllCount == 0) DeleteInactiveIndexes(FActive);
    FHost.DoLinesChanged(0, -1);
}

// Gives the line of Data, or the line an unknown item would take, and -1 if there is none. It
// throws while an update is open, through GetOffsetOfData.
int TOvcRvEngine::Find(void* Data) {
    int line = GetOffsetOfData(Data);
    // An item that is there but hidden or filtered out is not placed a second time.
    if (line >= 0 || Contains(Data) || !FActive) return line;
    // The probe is not added: where it would go is read from the active
    // index as it stands, with no sort, no update and no notice. It would
    // join the group of its keys on every level (none: a new group, which
    // starts collapsed, and the probe no line) and in its leaf come before
    // the first item at or after it on the sort field.
    TRvIndex& index = *FActive;
    const int filter = index.View()->ShapeFilterIndex();
    if (filter != -1 && !FHost.DoFilter(Data, filter)) return -1;
    TOvcRvIndexGroup* g = index.Root();
    while (g->FHasSubGroups) {
        size_t insert = 0;
        g = index.FindSubGroup(g, index.View()->ShapeFieldIndex(g->FLevel), Data, insert);
        if (!g) return -1;
    }
    return LineInLeaf(g, index.ProbePosition(g, Data));
}

void TOvcRvEngine::BeginTemporaryIndex(TRvEnumMode Mode) {
    if (FTemporary) throw EReportViewError(SAlreadyInTempMode);
    if (!FActive) throw ENoActiveView(SNoActiveView);
    TBusy busy(*this);
    // Built, sorted and expanded before any member changes: if the host throws, the active view is
    // as it was.
    auto temporary = std::make_unique<TRvIndex>(this, FActive->View(), FSortColumn);
    PopulateIndex(temporary.get());
    temporary->SortPending();
    if (Mode == emExpandAll) temporary->Root()->ExpandAll(true);
    else {
        temporary->Root()->ExpandAll(false);
        temporary->Root()->SetExpanded(true);
    }
    FSaved = FActive;
    FTemporary = std::move(temporary);
    FActive = FTemporary.get();
}

void TOvcRvEngine::EndTemporaryIndex() {
    if (!FTemporary) throw EReportViewError(SNotInTempMode);
    TBusy busy(*this);
    // FSaved is null by now if its index was dropped in the meantime, and then no index is active.
    FTemporary.reset();
    FActive = FSaved;
    // Sorting in temporary mode changed only the temporary index, so the column goes back to that
    // of the index shown again.
    if (FActive) FSortColumn = FActive->SortColumn();
    FSaved = nullptr;
}

std::vector<AnsiString> TOvcRvEngine::IndexKeys() const {
    std::vector<AnsiString> keys;
    for (const TCachedIndex& cached : FIndexes)
        keys.push_back(IndexKey(cached.View->ShapeName(), cached.Column));
    std::sort(keys.begin(), keys.end());
    return keys;
}

void TOvcRvEngine::SetInternalSortColumn(int Column) {
    CheckUpdate();
    if (Column == FSortColumn) return;
    FHost.DoLinesWillChange();
    {
        TBusy busy(*this);
        if (FActive) {
            // Must be worked out before FSortColumn changes. Going from 2 to -2 turns the lists
            // round without a single comparison by the host.
            const bool reverse = Column == -FSortColumn;
            FActive->SetSortColumn(Column);
            // SetSortColumn may have settled on another column than the one asked for.
            FSortColumn = FActive->SortColumn();
            if (reverse) FActive->ReverseAll(FActive->Root());
            else {
                FActive->SortAll(FActive->Root());
                FActive->SortPending();
            }
        }
    }
    FHost.DoLinesChanged(0, -1);
    FHost.DoSortingChanged();
}

double TOvcRvEngine::Total(TOvcRvIndexGroup* GroupRef, int FieldIndex) {
    CheckUpdate();
    return GroupRef->GetTotal(FieldIndex);
}

TOvcRvIndexGroup* TOvcRvEngine::GetTotalRef() {
    CheckUpdate();
    if (!FActive) throw ENoActiveView(SNoActiveView);
    // The root covers all items of the view, so its total for a field is the grand total.
    return FActive->Root();
}

void TOvcRvEngine::ExpandAll(bool Value) {
    if (!FActive) return;
    CheckUpdate();
    FHost.DoLinesWillChange();
    if (!Value) ExpansionChanged = true;
    FActive->Root()->ExpandAll(Value);
    // Collapsing went over the root as well; without this no line would be left.
    FActive->Root()->SetExpanded(true);
    FHost.DoLinesChanged(-1, -1);
}

void TOvcRvEngine::SetExpanded(TOvcRvIndexGroup* GroupRef, bool Value) {
    if (!FActive) return;
    CheckUpdate();
    if (GroupRef->Expanded() == Value) return;
    FHost.DoLinesWillChange();
    ExpansionChanged = true;
    int before, after;
    {
        TBusy busy(*this);
        // Counted before and after, since opening a group may open those above it too. Opening a
        // leaf of 3 items under open parents reports 3, closing it reports -3.
        before = FActive->Root()->GetLines();
        GroupRef->SetExpanded(Value);
        after = FActive->Root()->GetLines();
    }
    FHost.DoLinesChanged(after - before, GetOffsetOfGroup(GroupRef));
}

bool TOvcRvEngine::GetExpanded(TOvcRvIndexGroup* GroupRef) {
    CheckUpdate();
    return GroupRef->Expanded();
}

void TOvcRvEngine::MakeVisible(void* Data) {
    if (!FActive) return;
    FHost.DoLinesWillChange();
    FActive->MakeVisible(Data);
    FHost.DoLinesChanged(-1, -1);
}

// Does what MakeVisible does without the two notices to the host.
void TOvcRvEngine::InternalMakeVisible(void* Data) {
    if (FActive) FActive->MakeVisible(Data);
}

void TOvcRvEngine::CheckMultiSelect() const {
    if (!MultiSelect) throw ENotMultiSelect(SNotMultiSelect);
}

// The highest flagged group on the way up, Group itself included, or null. Deselecting starts
// there, since flags further down are covered by it.
TOvcRvIndexGroup* TOvcRvEngine::TopSelected(TOvcRvIndexGroup* Group) const {
    TOvcRvIndexGroup* top = nullptr;
    for (TOvcRvIndexGroup* g = Group; g; g = g->Parent())
        if (g->Selected()) top = g;
    return top;
}

bool TOvcRvEngine::IsSelectedGroup(const TOvcRvIndexGroup* Group) const {
    for (const TOvcRvIndexGroup* g = Group; g; g = g->Parent())
        if (g->Selected()) return true;
    return false;
}

// An item is selected by itself or through a flag on any group above it in the active index.
bool TOvcRvEngine::IsSelectedItem(void* Data) const {
    if (FSelected.contains(Data)) return true;
    return FActive && IsSelectedGroup(FActive->LeafOf(Data));
}

bool TOvcRvEngine::GetSelected(int Line) {
    CheckUpdate();
    CheckMultiSelect();
    TOvcRvIndexGroup* group = nullptr;
    void* item = nullptr;
    if (!Locate(Line, group, item)) return false;
    return group ? IsSelectedGroup(group) : IsSelectedItem(item);
}

// Selects the items below Top one by one, except KeepItem and those in KeepGroup. If Top holds a
// and b in one group and c in another, deselecting the first group adds only c.
void TOvcRvEngine::SelectOutside(TOvcRvIndexGroup* Top, const TOvcRvIndexGroup* KeepGroup, void* KeepItem) {
    std::vector<void*> items;
    Collect(Top, false, false, false, items);
    for (void* item : items) {
        if (item == KeepItem) continue;
        if (KeepGroup && IsGroupOf(FActive->LeafOf(item), KeepGroup)) continue;
        FSelected.insert(item);
    }
}

void TOvcRvEngine::SetSelected(int Line, bool Value) {
    CheckMultiSelect();
    CheckUpdate();
    TOvcRvIndexGroup* group = nullptr;
    void* item = nullptr;
    // A line out of range throws here, while GetSelected answers false for it.
    if (!Locate(Line, group, item)) throw ELineNoOutOfRange(SInvalidIndex, {Line});
    if (group) {
        if (Value) {
            // The flag alone covers the items below; they are not added to FSelected.
            group->SetSelectedFlag(true);
            return;
        }
        // A group that reads selected through a group above it: the groups
        // above lose their flags and their other items stay selected one by one.
        if (TOvcRvIndexGroup* top = TopSelected(group)) {
            SelectOutside(top, group, nullptr);
            // Clears the flags from the group up to and including top. The parent of the root is
            // null, which ends the loop there as well.
            for (TOvcRvIndexGroup* g = group; g != top->Parent(); g = g->Parent()) g->SetSelectedFlag(false);
        }
        return;
    }
    if (Value) {
        FSelected.insert(item);
        return;
    }
    // Not enough by itself: a flagged group above would still make the item read as selected, so
    // those flags are broken up below.
    FSelected.erase(item);
    TOvcRvIndexGroup* leaf = FActive->LeafOf(item);
    if (TOvcRvIndexGroup* top = TopSelected(leaf)) {
        SelectOutside(top, nullptr, item);
        for (TOvcRvIndexGroup* g = leaf; g != top->Parent(); g = g->Parent()) g->SetSelectedFlag(false);
    }
}

namespace {
void FlagAll(TOvcRvIndexGroup* Group, bool Value) {
    Group->SetSelectedFlag(Value);
    if (Group->HasSubGroups())
        for (int i = 0; i < Group->GetCount(); ++i) FlagAll(Group->GetGroup(i), Value);
}
}  // namespace

void TOvcRvEngine::InternalSelectAll(bool Value) {
    if (!FActive) return;
    FSelected.clear();
    // Takes all items of the engine, also those the active view filters out. The group flags are
    // set as well so that headings read as selected.
    if (Value)
        for (void* item : AllItems()) FSelected.insert(item);
    FlagAll(FActive->Root(), Value);
}

void TOvcRvEngine::SelectAll(bool Value) {
    if (!FActive) return;
    CheckUpdate();
    CheckMultiSelect();
    FHost.DoLinesWillChange();
    InternalSelectAll(Value);
    FHost.DoLinesChanged(-1, -1);
}

// Flags belong to the groups of one index, so every cached index and the temporary one are
// cleared. Items selected one by one stay selected.
void TOvcRvEngine::ClearGroupSelections() {
    for (TCachedIndex& cached : FIndexes) FlagAll(cached.Index->Root(), false);
    if (FTemporary) FlagAll(FTemporary->Root(), false);
}

TOvcRvIndexGroup* TOvcRvEngine::CheckedActive() {
    CheckUpdate();
    if (!FActive) throw ENoActiveView(SNoActiveView);
    return FActive->Root();
}

// Finds what stands on a line: Group for a heading, Item for an item, the other left null. False
// means no active view or a line out of range.
bool TOvcRvEngine::Locate(int Line, TOvcRvIndexGroup*& Group, void*& Item) {
    Group = nullptr;
    Item = nullptr;
    if (!FActive) return false;
    TOvcRvIndexGroup* g = FActive->Root();
    if (Line < 0 || Line >= g->GetLines() - 1) return false;
    int l = Line;
    while (true) {
        if (!g->HasSubGroups()) {
            Item = g->FElements[size_t(l)];
            return true;
        }
        const std::vector<int>& prefix = g->Prefix();
        size_t i = size_t(std::upper_bound(prefix.begin(), prefix.end(), l) - prefix.begin()) - 1;
        TOvcRvIndexGroup* sub = g->GetGroup(int(i));
        int offset = l - prefix[i];
        if (offset == 0) {
            Group = sub;
            return true;
        }
        g = sub;
        l = offset - 1;
    }
}

int TOvcRvEngine::GetLines() {
    CheckUpdate();
    return FActive ? FActive->Root()->GetLines() - 1 : 0;
}

// Null both for the line of an item and for a line out of range, so GetIsGroup answers false for
// both and GetGroupRef throws for both.
TOvcRvIndexGroup* TOvcRvEngine::GetElementAtLine(int Line) {
    CheckedActive();
    TOvcRvIndexGroup* group = nullptr;
    void* item = nullptr;
    Locate(Line, group, item);
    return group;
}

void* TOvcRvEngine::GetDataAtLine(int Line) {
    CheckedActive();
    TOvcRvIndexGroup* group = nullptr;
    void* item = nullptr;
    if (!Locate(Line, group, item)) return nullptr;
    // A heading answers the first item of its group.
    return group ? group->GetData() : item;
}

void* TOvcRvEngine::GetData(int Line) { return FActive ? GetDataAtLine(Line) : nullptr; }

bool TOvcRvEngine::GetIsGroup(int Line) { return GetElementAtLine(Line) != nullptr; }

TOvcRvIndexGroup* TOvcRvEngine::GetGroupRef(int Line) {
    TOvcRvIndexGroup* group = GetElementAtLine(Line);
    if (!group) throw EItemIsNotGroup(SItemIsNotGroup, {Line});
    return group;
}

// A group at level 1 is made by view field 0, so the column is one less than the level.
int TOvcRvEngine::GetGroupColumn(int Line) { return GetGroupRef(Line)->Level() - 1; }

int TOvcRvEngine::LineOfGroup(TOvcRvIndexGroup* Group) {
    TOvcRvIndexGroup* parent = Group->Parent();
    if (!parent) return -1;
    if (!parent->Expanded()) return -2;
    int line = LineOfGroup(parent);
    if (line == -2) return -2;
    return line + 1 + parent->Prefix()[size_t(parent->PositionOf(Group))];
}

// Turns a position in a leaf into a line, or -1 if it is hidden. With the root as leaf the line
// equals the position, since -1 + 1 adds nothing.
int TOvcRvEngine::LineInLeaf(TOvcRvIndexGroup* Leaf, int Position) {
    if (!Leaf->Expanded()) return -1;
    int line = LineOfGroup(Leaf);
    return line == -2 ? -1 : line + 1 + Position;
}

int TOvcRvEngine::GetOffsetOfData(void* Data) {
    CheckUpdate();
    if (!FActive) return -1;
    TOvcRvIndexGroup* leaf = FActive->LeafOf(Data);
    return leaf ? LineInLeaf(leaf, leaf->PositionOf(Data)) : -1;
}

int TOvcRvEngine::GetOffsetOfGroup(TOvcRvIndexGroup* GroupRef) {
    CheckUpdate();
    if (!FActive || !GroupRef || !GroupRef->Parent()) return 0;
    int line = LineOfGroup(GroupRef);
    return line == -2 ? -1 : line + 1;
}

// Collapsed groups are walked too. A selected group passes its selection down through Inherited,
// and walking backwards at every level gives the exact reverse of the forward list.
void TOvcRvEngine::Collect(TOvcRvIndexGroup* Group, bool Backwards, bool Inherited, bool SelectedOnly,
                           std::vector<void*>& Out) const {
    const bool selected = Inherited || Group->Selected();
    const int n = Group->GetCount();
    for (int k = 0; k < n; ++k) {
        int i = Backwards ? n - 1 - k : k;
        if (Group->HasSubGroups()) Collect(Group->GetGroup(i), Backwards, selected, SelectedOnly, Out);
        else {
            void* item = Group->GetElement(i);
            if (!SelectedOnly || selected || FSelected.contains(item)) Out.push_back(item);
        }
    }
}

void TOvcRvEngine::Enumerate(bool Backwards, bool SelectedOnly, void* StartAfter, void* UserData) {
    if (!FActive) return;
    // The items are taken first: a handler that changes the view does not
    // pull the tree from under the walk.
    std::vector<void*> items;
    Collect(FActive->Root(), Backwards, false, SelectedOnly, items);
    bool stop = false;
    // With a start item the events begin after it. If it is not among the items collected, for
    // example because only selected ones were asked for, there are no events at all.
    bool met = StartAfter == nullptr;
    for (void* item : items) {
        if (!met) {
            met = item == StartAfter;
            continue;
        }
        FHost.DoEnumEvent(item, stop, UserData);
        if (stop) break;
    }
}

// Goes from the last item to the first, as does DoEnumerateSelected; for the other direction there
// is DoEnumerateEx.
void TOvcRvEngine::DoEnumerate(void* UserData) { Enumerate(true, false, nullptr, UserData); }

void TOvcRvEngine::DoEnumerateSelected(void* UserData) { Enumerate(true, true, nullptr, UserData); }

void TOvcRvEngine::DoEnumerateEx(bool Backwards, bool SelectedOnly, void* StartAfter, void* UserData) {
    Enumerate(Backwards, SelectedOnly, StartAfter, UserData);
}

// --- report fields, views and view fields ---

void TOvcAbstractRvField::DescribeProperties(TPropertyTable& T) {
    T.Property("CanSort", &TOvcAbstractRvField::CanSort, &TOvcAbstractRvField::SetCanSort).Default(true);
}

TOvcAbstractRvField::TOvcAbstractRvField(TComponent* AOwner) : TOvcCollectible(AOwner) {}

TOvcAbstractReportView* TOvcAbstractRvField::GetOwnerReport() const {
    return dynamic_cast<TOvcAbstractReportView*>(Owner());
}

// The report is told while the field is still whole, so view fields can let go of it before the
// pointer goes bad.
void TOvcAbstractRvField::BeforeDestruction() {
    if (TOvcAbstractReportView* report = GetOwnerReport()) report->FieldGoing(this);
    TOvcCollectible::BeforeDestruction();
}

void TOvcAbstractRvField::Assign(TPersistent* Source) {
    if (auto* field = dynamic_cast<TOvcAbstractRvField*>(Source)) {
        FCanSort = field->FCanSort;
        SetName(field->Name());
        return;
    }
    TOvcCollectible::Assign(Source);
}

namespace {
// A collection of fields or views takes copies of Source's items, in order.
template <class T>
bool AssignCopies(T& Dest, TPersistent* Source) {
    auto* items = dynamic_cast<T*>(Source);
    // Another kind of source leaves Dest untouched, and the caller hands it to the base class.
    if (!items) return false;
    Dest.Clear();
    for (int i = 0; i < items->Count(); ++i) Dest.Add()->Assign(items->Item(i));
    return true;
}
}  // namespace

void TOvcAbstractRvFields::Assign(TPersistent* Source) {
    if (!AssignCopies(*this, Source)) TOvcCollection::Assign(Source);
}

void TOvcAbstractRvViewField::DescribeProperties(TPropertyTable& T) {
    T.Property("ComputeTotals", &TOvcAbstractRvViewField::ComputeTotals,
               &TOvcAbstractRvViewField::SetComputeTotals)
        .Default(false);
    T.Property("FieldName", &TOvcAbstractRvViewField::FieldName, &TOvcAbstractRvViewField::SetFieldName);
    T.Property("GroupBy", &TOvcAbstractRvViewField::GroupBy, &TOvcAbstractRvViewField::SetGroupBy)
        .Default(false);
}

TOvcAbstractRvViewField::TOvcAbstractRvViewField(TComponent* AOwner) : TOvcCollectible(AOwner) {
    // An owner that is not a view leaves both pointers null, and the field name is then only
    // stored, not looked up.
    FView = dynamic_cast<TOvcAbstractRvView*>(AOwner);
    FReport = FView ? FView->OwnerReport() : nullptr;
}

void TOvcAbstractRvViewField::SetFieldName(const AnsiString& Value) {
    // While the report cannot look the name up yet, it is stored as it is and the bound field does
    // not change.
    if (!FReport || FReport->BindingPending()) {
        FFieldName = Value;
        return;
    }
    TOvcAbstractRvFields* fields = FReport->RvFields();
    auto* field = fields ? dynamic_cast<TOvcAbstractRvField*>(fields->ItemByName(Value)) : nullptr;
    // Thrown before anything is changed, so an unknown name leaves the old name and binding in
    // place.
    if (!field) throw EReportViewError(SViewFieldNotFound, {Value});
    FFieldName = Value;
    FField = field;
}

// An unbound view field throws here, and so does ShapeFieldIndex for it, rather than group or sort
// on a wrong field.
TOvcAbstractRvField* TOvcAbstractRvViewField::GetField() const {
    if (!FField) throw EReportViewError(SCantResolveField, {FFieldName});
    return FField;
}

void TOvcAbstractRvViewField::Assign(TPersistent* Source) {
    if (auto* field = dynamic_cast<TOvcAbstractRvViewField*>(Source)) {
        // The copy may go into the same report, where the name is already taken, so it is made
        // unique first.
        SetName(FReport ? FReport->UniqueViewFieldName(field->Name()) : field->Name());
        FComputeTotals = field->FComputeTotals;
        SetFieldName(field->FFieldName);
        FGroupBy = field->FGroupBy;
        return;
    }
    TOvcCollectible::Assign(Source);
}

void TOvcAbstractRvViewField::SaveToStorage(TOvcAbstractStore* Store, const AnsiString& Section) {
    Store->WriteBoolean(Section, "CompTotals", FComputeTotals);
    Store->WriteString(Section, "FieldName", FFieldName);
    Store->WriteBoolean(Section, "GroupBy", FGroupBy);
    Store->WriteString(Section, "Name", Name());
}

void TOvcAbstractRvViewField::LoadFromStorage(TOvcAbstractStore* Store, const AnsiString& Section) {
    FComputeTotals = Store->ReadBoolean(Section, "CompTotals", false);
    // A stored name the report does not know throws here, before GroupBy and Name are read.
    SetFieldName(Store->ReadString(Section, "FieldName", ""));
    FGroupBy = Store->ReadBoolean(Section, "GroupBy", false);
    SetName(Store->ReadString(Section, "Name", ""));
}

void TOvcAbstractRvView::DescribeProperties(TPropertyTable& T) {
    T.Property("FilterIndex", &TOvcAbstractRvView::FilterIndex, &TOvcAbstractRvView::SetFilterIndex)
        .Default(-1);
}

TOvcAbstractRvView::TOvcAbstractRvView(TComponent* AOwner, const TClassInfo* ViewFieldClass)
    : TOvcCollectible(AOwner), FReport(dynamic_cast<TOvcAbstractReportView*>(AOwner)) {
    FViewFields = std::make_unique<TOvcAbstractRvViewFields>(this, ViewFieldClass);
}

TOvcAbstractRvView::~TOvcAbstractRvView() = default;

void TOvcAbstractRvView::BeforeDestruction() {
    // The indexes hold a plain pointer to this view as their shape, so they must go first. If one
    // of them is active, no view is active afterwards.
    if (FReport) FReport->Engine().DeleteViewIndexes(this);
    TOvcCollectible::BeforeDestruction();
}

AnsiString TOvcAbstractRvView::GetDisplayText() const { return Name().empty() ? ClassName() : Name(); }

int TOvcAbstractRvView::ShapeFieldIndex(int ViewField) const {
    TOvcAbstractRvField* field = GetViewField(ViewField)->GetField();
    // Looked up afresh at each call, so it follows the field when the collection changes. A field
    // outside a collection answers -1.
    return field->Collection() ? field->Collection()->IndexOf(field) : -1;
}

void TOvcAbstractRvView::Assign(TPersistent* Source) {
    if (auto* view = dynamic_cast<TOvcAbstractRvView*>(Source)) {
        // Emptied before the copies are added, so that the names of the old view fields no longer
        // count as taken.
        FViewFields->Clear();
        SetName(FReport ? FReport->UniqueViewName(view->Name()) : view->Name());
        FFilterIndex = view->FFilterIndex;
        for (int i = 0; i < view->FViewFields->Count(); ++i)
            FViewFields->Add()->Assign(view->GetViewField(i));
        return;
    }
    TOvcCollectible::Assign(Source);
}

void TOvcAbstractRvView::SaveToStorage(TOvcAbstractStore* Store, const AnsiString& Section) {
    Store->WriteInteger(Section, "FilterIndex", FFilterIndex);
    // The count tells the loading side how many sections follow: with a section named View the
    // view fields go to View_0, View_1 and so on.
    Store->WriteInteger(Section, "ViewFields", FViewFields->Count());
    for (int k = 0; k < FViewFields->Count(); ++k)
        GetViewField(k)->SaveToStorage(Store, Section + "_" + IntToStr(k));
}

void TOvcAbstractRvView::LoadFromStorage(TOvcAbstractStore* Store, const AnsiString& Section) {
    FFilterIndex = Store->ReadInteger(Section, "FilterIndex", -1);
    const int n = Store->ReadInteger(Section, "ViewFields", 0);
    // The view fields read are appended to those there.
    for (int k = 0; k < n; ++k) {
        // The cast relies on the class given to the constructor being derived from
        // TOvcAbstractRvViewField.
        auto* field = static_cast<TOvcAbstractRvViewField*>(FViewFields->Add());
        field->LoadFromStorage(Store, Section + "_" + IntToStr(k));
    }
}

void TOvcAbstractRvViews::Assign(TPersistent* Source) {
    if (!AssignCopies(*this, Source)) TOvcCollection::Assign(Source);
}

// --- the control that hosts the engine ---

TOvcAbstractReportView::TOvcAbstractReportView(TComponent* AOwner)
    : TOvcCustomControlEx(AOwner), FEngine(std::make_unique<TOvcRvEngine>(*this)) {}

TOvcAbstractReportView::~TOvcAbstractReportView() = default;

// Throws for an unknown name, where RvFindView answers null.
TOvcAbstractRvView* TOvcAbstractReportView::FindView(const AnsiString& ViewName) const {
    if (auto* view = dynamic_cast<TOvcAbstractRvView*>(RvFindView(ViewName))) return view;
    throw EUnknownView(SUnknownView, {ViewName});
}

TOvcRvViewShape* TOvcAbstractReportView::RvFindView(const AnsiString& ViewName) const {
    if (!FViews) return nullptr;
    for (int i = 0; i < FViews->Count(); ++i)
        if (FViews->Item(i)->Name() == ViewName) return FViews->GetItem(i);
    return nullptr;
}

// Appends _1 until the name is free: with Sales and Sales_1 both taken the answer is Sales_1_1.
AnsiString TOvcAbstractReportView::UniqueViewName(const AnsiString& Name) const {
    AnsiString name = Name;
    while (RvFindView(name)) name += "_1";
    return name;
}

AnsiString TOvcAbstractReportView::UniqueViewFieldName(const AnsiString& Name) const {
    // Looks through the view fields of all views, so names are unique in the whole report and not
    // just within one view.
    auto taken = [this](const AnsiString& N) {
        for (int i = 0; FViews && i < FViews->Count(); ++i) {
            TOvcAbstractRvViewFields* fields = FViews->GetItem(i)->ViewFields();
            for (int k = 0; k < fields->Count(); ++k)
                if (fields->Item(k)->Name() == N) return true;
        }
        return false;
    };
    AnsiString name = Name;
    while (taken(name)) name += "_1";
    return name;
}

int TOvcAbstractReportView::DoCompareFields(void* Data1, void* Data2, int FieldIndex) {
    if (!OnCompareFields) throw EOnCompareNotAsgnd(SOnCompareNotAsgnd);
    // A handler that leaves the result alone says equal. What it sets is passed on as it is, and
    // callers may use only the sign.
    int32_t res = 0;
    OnCompareFields(this, Data1, Data2, FieldIndex, res);
    return res;
}

bool TOvcAbstractReportView::DoFilter(void* Data, int FilterIndex) {
    // At design time items pass without the handler being asked.
    if (ComponentState().Contains(csDesigning)) return true;
    // A filter index of 0 or more needs a handler. Below 0 an item passes without one, but a
    // handler that is assigned is asked all the same.
    if (FilterIndex >= 0 && !OnFilter) throw EOnFilterNotAsgnd(SOnFilterNotAsgnd);
    bool include = true;
    if (OnFilter) OnFilter(this, Data, FilterIndex, include);
    return include;
}

double TOvcAbstractReportView::DoGetFieldAsFloat(void* Data, int FieldIndex) {
    if (!OnGetFieldAsFloat) throw EGetAsFloatNotAsg(SGetAsFloatNotAsg);
    double value = 0;
    OnGetFieldAsFloat(this, Data, FieldIndex, value);
    return value;
}

void TOvcAbstractReportView::FieldGoing(TOvcAbstractRvField* Field) {
    // When the whole report is being destroyed its view fields go too, so nothing needs to be
    // unbound.
    if (ComponentState().Contains(csDestroying) || !FViews) return;
    for (int v = 0; v < FViews->Count(); ++v) {
        TOvcAbstractRvViewFields* fields = FViews->GetItem(v)->ViewFields();
        for (int k = 0; k < fields->Count(); ++k)
            if (fields->GetItem(k)->BoundField() == Field) fields->GetItem(k)->ClearField();
    }
    // Groups and indexes store report fields by number, and the numbers of the fields after this
    // one shift when it goes, so no index can be kept.
    FEngine->ClearIndexList();
}

int TOvcAbstractReportView::RvFieldCount() const { return FFields ? FFields->Count() : 0; }

// An index out of range answers false, so SetSortColumn passes over a view field whose report
// field has no number.
bool TOvcAbstractReportView::RvFieldCanSort(int FieldIndex) const {
    return FFields && FieldIndex >= 0 && FieldIndex < FFields->Count() &&
           FFields->GetItem(FieldIndex)->CanSort();
}
