/*
 * Holds pointers in flat arrays, small caches and sorted linked lists. The sorted lists take
 * zero-filled nodes from a page pool and thread each node onto one or more doubly linked chains,
 * one chain per ordering. Each chain keeps rovers, remembered nodes with their positions, which a
 * search bisects before it walks the last stretch link by link. A node must be unlinked from its
 * chains before it goes back to the pool, because the pool writes into returned nodes. The
 * pointers stored in the lists are not freed here; the string cache does own its copies.
 */
#include "reportview/OvcDlm.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exceptions.h"

// --- TOvcFastList ---

TOvcFastList::~TOvcFastList() { Clear(); }

// The error helpers throw and so never come back; callers have no return after the check and rely
// on that.
void TOvcFastList::BoundsError(int Index) { throw EListError("List index out of bounds:" + IntToStr(Index)); }

void TOvcFastList::CapacityError(int NewCapacity) {
    throw EListError("Invalid list capacity:" + IntToStr(NewCapacity));
}

void TOvcFastList::CountError(int NewCount) { throw EListError("Invalid list count:" + IntToStr(NewCount)); }

// A capacity below FCount is refused rather than cutting items off. The new block is filled before
// it replaces the old one, so a failed allocation leaves the list as it was.
void TOvcFastList::SetCapacity(int NewCapacity) {
    if (NewCapacity < FCount || NewCapacity > MaxCount) CapacityError(NewCapacity);
    if (NewCapacity == FCapacity) return;
    std::unique_ptr<void*[]> items;
    if (NewCapacity > 0) {
        items = std::make_unique<void*[]>(size_t(NewCapacity));
        std::copy_n(FItems.get(), FCount, items.get());
    }
    FItems = std::move(items);
    FCapacity = NewCapacity;
}

void TOvcFastList::SetCount(int NewCount) {
    if (NewCount < 0 || NewCount > MaxCount) CountError(NewCount);
    if (NewCount > FCapacity) SetCapacity(NewCount);
    // Slots past FCount may still hold pointers from before a Delete or a smaller count, so the
    // newly exposed range is set to null.
    if (NewCount > FCount) std::fill(FItems.get() + FCount, FItems.get() + NewCount, nullptr);
    FCount = NewCount;
}

void TOvcFastList::Grow() {
    // Small lists grow by 4, middling ones by 16, larger ones by a quarter: starting empty, the
    // capacity runs 4, 8, 12, 28, 44, 60, 76, 95.
    int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    SetCapacity(std::min(FCapacity + delta, MaxCount));
}

void* TOvcFastList::Get(int Index) const {
    if (Index < 0 || Index >= FCount) BoundsError(Index);
    return FItems[size_t(Index)];
}

void TOvcFastList::Put(int Index, void* Item) {
    if (Index < 0 || Index >= FCount) BoundsError(Index);
    FItems[size_t(Index)] = Item;
}

int TOvcFastList::Add(void* Item) {
    if (FCount == FCapacity) Grow();
    FItems[size_t(FCount)] = Item;
    return FCount++;
}

// Moves the later items down one place, so their indexes change; the capacity stays and the
// removed pointer is not freed.
void TOvcFastList::Delete(int Index) {
    if (Index < 0 || Index >= FCount) BoundsError(Index);
    std::copy(FItems.get() + Index + 1, FItems.get() + FCount, FItems.get() + Index);
    --FCount;
}

void TOvcFastList::Clear() {
    FItems.reset();
    FCount = FCapacity = 0;
}

int TOvcFastList::IndexOf(const void* Item) const {
    // Searches from the end, so of several equal pointers the one added last is found.
    for (int i = FCount - 1; i >= 0; --i)
        if (FItems[size_t(i)] == Item) return i;
    return -1;
}

// --- TOvcDataList ---

void TOvcDataList::SetAllUserData(void* Data) {
    for (int i = 0; i < FUserData.Count(); ++i) FUserData.Put(i, Data);
}

// Item and user data share an index across the two lists, so whatever adds to or removes from one
// must do the same to the other.
void TOvcDataList::AddObject(void* Item, void* Data) {
    FItems.Add(Item);
    FUserData.Add(Data);
}

// The check is a linear search over the pointers, and an item already present keeps its user data.
void TOvcDataList::AddIfUnique(void* Item) {
    if (IndexOf(Item) < 0) Add(Item);
}

void TOvcDataList::Clear() {
    FItems.Clear();
    FUserData.Clear();
}

void TOvcDataList::Delete(int Index) {
    FItems.Delete(Index);
    FUserData.Delete(Index);
}

// --- TOvcLiteCache ---

TOvcLiteCache::TOvcLiteCache(int ValueSize, int Capacity)
    : FValueSize(std::max(ValueSize, 0)), FCapacity(std::max(Capacity, 0)), FSlots(size_t(FCapacity)),
      FValues(std::make_unique<unsigned char[]>(size_t(FCapacity) * size_t(FValueSize))) {}

TOvcLiteCache::~TOvcLiteCache() { Clear(); }

int TOvcLiteCache::Find(const void* Key) const {
    // Age 0 marks a removed slot, which still counts in FCount but must not match, even if its key
    // is asked for again.
    for (int i = 0; i < FCount; ++i)
        if (FSlots[size_t(i)].Age != 0 && FSlots[size_t(i)].Key == Key) return i;
    return -1;
}

// Fills unused slots first and then overwrites the one with the lowest age. With three slots of
// ages 1, 2 and 3, the fourth value replaces age 1 and gets age 4. Reading does not renew an age,
// so the order is that of adding, not of use.
void TOvcLiteCache::AddValue(const void* Key, const void* Value) {
    if (FCapacity == 0) return;
    int slot;
    if (FCount < FCapacity) {
        slot = FCount++;
    } else {
        slot = 0;
        // A removed slot has age 0, below that of a live slot, so it is reused before a live value
        // is pushed out.
        for (int i = 1; i < FCount; ++i)
            if (FSlots[size_t(i)].Age < FSlots[size_t(slot)].Age) slot = i;
        // The old value is handed over before the copy below overwrites it; for the string cache
        // this is where the evicted string is deleted.
        if (OnRemove) OnRemove(ValueOf(slot));
    }
    // The counter is raised before use, so a live entry does not start at 0, the mark for removed.
    FSlots[size_t(slot)] = TSlot{Key, ++FAdded};
    std::memcpy(ValueOf(slot), Value, size_t(FValueSize));
}

// Copies the raw bytes of the value, so Out needs room for FValueSize bytes; on a miss it is left
// untouched.
bool TOvcLiteCache::GetValue(const void* Key, void* Out) const {
    int i = Find(Key);
    if (i < 0) return false;
    std::memcpy(Out, ValueOf(i), size_t(FValueSize));
    return true;
}

void TOvcLiteCache::RemoveValue(const void* Key) {
    int i = Find(Key);
    // OnRemove is not called yet: the value stays in its slot until the slot is reused or the
    // cache is cleared, and is handed over then, once.
    if (i >= 0) FSlots[size_t(i)].Age = 0;
}

void TOvcLiteCache::Clear() {
    if (OnRemove)
        for (int i = 0; i < FCount; ++i) OnRemove(ValueOf(i));
    FCount = 0;
}

// --- TOvcLiteStringCache ---

TOvcLiteStringCache::TOvcLiteStringCache(int Capacity) : FCache(sizeof(AnsiString*), Capacity) {
    // The cache stores only the bytes of a string pointer, so this handler is what frees the
    // strings on eviction and on Clear.
    FCache.OnRemove = [this](void* Value) { RemoveNotifier(Value); };
}

TOvcLiteStringCache::~TOvcLiteStringCache() { FCache.Clear(); }

void TOvcLiteStringCache::AddValue(const void* Key, const AnsiString& S) {
    // A cache without slots ignores the value and would never call OnRemove for it, so no copy may
    // be made.
    if (FCache.Capacity() == 0) return;
    auto copy = std::make_unique<AnsiString>(S);
    AnsiString* p = copy.get();
    // The pointer itself is the cached value, hence its address is passed; the unique_ptr keeps
    // ownership until the call has returned, so an exception does not leak the string.
    FCache.AddValue(Key, &p);
    copy.release();  // the cache holds it now
}

bool TOvcLiteStringCache::GetValue(const void* Key, AnsiString& S) const {
    AnsiString* p = nullptr;
    if (!FCache.GetValue(Key, &p)) return false;
    // The caller gets a copy, so a later eviction does not affect it.
    S = *p;
    return true;
}

void TOvcLiteStringCache::RemoveNotifier(void* Value) {
    AnsiString* p = nullptr;
    // The value arrives as raw bytes in the cache's storage, so the pointer is copied out rather
    // than read in place.
    std::memcpy(&p, Value, sizeof p);
    delete p;
}

// --- TOvcDoubleLinkManager ---

void TOvcDoubleLinkManager::Clear() {
    // Only the chain is forgotten; the nodes are neither touched nor freed, as they belong to the
    // caller.
    FFirst = FLast = nullptr;
    FCount = 0;
    FRover = nullptr;
    FRoverIndex = -1;
}

// In an empty list Anchor is ignored and may be null; otherwise it must be a node of this chain.
void TOvcDoubleLinkManager::InsertAfter(TOvcDoubleLinkNode Node, TOvcDoubleLinkNode Anchor) {
    if (!FFirst) {
        SetPrev(Node, nullptr);
        SetNext(Node, nullptr);
        FFirst = FLast = Node;
    } else {
        // Anchor's old successor has to be read before Anchor is linked to Node, or the rest of
        // the chain would be lost.
        TOvcDoubleLinkNode next = GetNext(Anchor);
        SetPrev(Node, Anchor);
        SetNext(Node, next);
        SetNext(Anchor, Node);
        if (next) SetPrev(next, Node);
        else FLast = Node;
        // The rover keeps its position only when it stands at or before the anchor for sure.
        if (FRover != FFirst && FRover != Anchor) {
            FRover = nullptr;
            FRoverIndex = -1;
        }
    }
    ++FCount;
}

void TOvcDoubleLinkManager::InsertBefore(TOvcDoubleLinkNode Node, TOvcDoubleLinkNode Anchor) {
    if (!FFirst) {
        InsertAfter(Node, nullptr);
        return;
    }
    TOvcDoubleLinkNode prev = GetPrev(Anchor);
    SetPrev(Node, prev);
    SetNext(Node, Anchor);
    SetPrev(Anchor, Node);
    if (prev) SetNext(prev, Node);
    else FFirst = Node;
    // The nodes from Anchor on move up one index, so the remembered position can no longer be
    // trusted.
    FRover = nullptr;
    FRoverIndex = -1;
    ++FCount;
}

// Unlinks Node without freeing it. The rover survives only if it stood on a deleted end node,
// where its new place is known; otherwise it is dropped and the next GetNode starts from an end.
void TOvcDoubleLinkManager::DeleteNode(TOvcDoubleLinkNode Node) {
    if (FCount <= 1) {
        Clear();
        return;
    }
    if (Node == FFirst) {
        FFirst = GetNext(Node);
        SetPrev(FFirst, nullptr);
        if (FRover == Node) {
            FRover = FFirst;
            FRoverIndex = 0;
        } else {
            FRover = nullptr;
            FRoverIndex = -1;
        }
    } else if (Node == FLast) {
        FLast = GetPrev(Node);
        SetNext(FLast, nullptr);
        if (FRover == Node) {
            FRover = FLast;
            // The new last node stands one position lower than the deleted one.
            --FRoverIndex;
        } else {
            FRover = nullptr;
            FRoverIndex = -1;
        }
    } else {
        SetNext(GetPrev(Node), GetNext(Node));
        SetPrev(GetNext(Node), GetPrev(Node));
        FRover = nullptr;
        FRoverIndex = -1;
    }
    --FCount;
}

// Walks to the node from the first node, the last node or the rover, the node found by an earlier
// call. The ends are answered at once and leave the rover alone; an empty list raises for any
// index.
TOvcDoubleLinkNode TOvcDoubleLinkManager::GetNode(int Index) {
    if (Index < 0 || Index >= FCount) throw Exception("Node index out of bounds");
    if (Index == 0) return FFirst;
    if (Index == FCount - 1) return FLast;
    TOvcDoubleLinkNode node;
    int pos;
    bool forward;
    if (!FRover) {
        forward = Index < FCount / 2;
        // Both ends were answered above, so the walk can start one node in. With 10 nodes, index 3
        // starts at position 1 and takes two steps forward; index 7 starts at 8 and takes one step
        // back.
        node = forward ? GetNext(FFirst) : GetPrev(FLast);
        pos = forward ? 1 : FCount - 2;
    } else if (Index == FRoverIndex) {
        return FRover;
    } else if (Index < FRoverIndex) {
        forward = Index < FRoverIndex / 2;
        node = forward ? FFirst : FRover;
        pos = forward ? 0 : FRoverIndex;
    } else {
        forward = Index < FCount - FRoverIndex / 2;
        node = forward ? FRover : FLast;
        pos = forward ? FRoverIndex : FCount - 1;
    }
    for (; pos != Index; pos += forward ? 1 : -1) node = forward ? GetNext(node) : GetPrev(node);
    FRover = node;
    FRoverIndex = Index;
    return node;
}

// --- TOvcSortedDoubleLinkManager ---

TOvcSortedDoubleLinkManager::TOvcSortedDoubleLinkManager(int RoverCount, int LinkIndex,
                                                         TOvcCompareNodes Compare, int KeyNumber)
    : TOvcDoubleLinkManager(LinkIndex), FMaxRovers(RoverCount), FCompare(std::move(Compare)),
      FKeyNumber(KeyNumber) {
    if (RoverCount > MaxKeyRovers) throw Exception("Too many key rovers requested");
    FRovers.resize(size_t(std::max(RoverCount, 0)));
}

void TOvcSortedDoubleLinkManager::Clear() {
    TOvcDoubleLinkManager::Clear();
    FRoverCount = 0;
    FPendingInserts = 0;
}

// Bisects on the rovers' positions, so they must stay in ascending order; -1 means that no rover
// stands at or after Position.
int TOvcSortedDoubleLinkManager::FirstRoverFrom(int Position) const {
    auto end = FRovers.begin() + FRoverCount;
    auto it =
        std::lower_bound(FRovers.begin(), end, Position, [](const TRover& R, int P) { return R.Index < P; });
    return it == end ? -1 : int(it - FRovers.begin());
}

// Returns the position of a matching node, or the position Node would take. On a match Prev and
// Next are both that node; otherwise they are its neighbours to be, null at an end. RoverIndex is
// the first rover whose position shifts if Node is inserted or the match is deleted, or -1. The
// chain itself is not changed.
int TOvcSortedDoubleLinkManager::Search(TOvcDoubleLinkNode Node, TOvcDoubleLinkNode& Prev,
                                        TOvcDoubleLinkNode& Next, int& RoverIndex, bool& Found) {
    if (!FCompare) throw Exception("Compare not assigned");
    Found = false;
    Prev = Next = nullptr;
    RoverIndex = -1;
    if (FCount == 0) return 0;
    auto found = [&](TOvcDoubleLinkNode At, int Position) {
        Prev = Next = At;
        Found = true;
        // A new node goes behind the match, and a deleted match pulls down what follows, so only
        // rovers beyond Position shift.
        RoverIndex = FirstRoverFrom(Position + 1);
        return Position;
    };
    // The last node is tested first, which makes adding in ascending order cheap: one comparison
    // and no walk.
    int c = Compare(Node, FLast);
    if (c > 0) {
        Prev = FLast;
        return FCount;
    }
    if (c == 0) return found(FLast, FCount - 1);
    c = Compare(Node, FFirst);
    if (c < 0) {
        Next = FFirst;
        RoverIndex = FirstRoverFrom(0);
        return 0;
    }
    if (c == 0) return found(FFirst, 0);
    // The first rover not below Node; the walk starts at the rover before it.
    int lo = 0, hi = FRoverCount;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (Compare(Node, FRovers[size_t(mid)].Node) > 0) lo = mid + 1;
        else hi = mid;
    }
    if (lo < FRoverCount && Compare(Node, FRovers[size_t(lo)].Node) == 0)
        return found(FRovers[size_t(lo)].Node, FRovers[size_t(lo)].Index);
    // Rover lo - 1 is known to be below Node, as is the first node, so the walk may begin behind
    // it. If rovers stand at 1, 3 and 5 and Node belongs at 4, the walk starts at 3 and stops
    // after one step.
    TOvcDoubleLinkNode node = lo > 0 ? FRovers[size_t(lo - 1)].Node : FFirst;
    int pos = lo > 0 ? FRovers[size_t(lo - 1)].Index : 0;
    for (;;) {
        node = GetNext(node);
        ++pos;
        // Node is below the last node, so the walk ends before the chain does.
        c = node ? Compare(Node, node) : -1;
        if (c == 0) return found(node, pos);
        if (c < 0) {
            Prev = node ? GetPrev(node) : FLast;
            Next = node;
            // The new node takes position pos, so a rover standing exactly there shifts too.
            RoverIndex = FirstRoverFrom(pos);
            return pos;
        }
    }
}

void TOvcSortedDoubleLinkManager::Find(TOvcDoubleLinkNode Node, TOvcDoubleLinkNode& Prev,
                                       TOvcDoubleLinkNode& Next, int& RoverIndex) {
    bool found;
    Search(Node, Prev, Next, RoverIndex, found);
}

int TOvcSortedDoubleLinkManager::FindIndex(TOvcDoubleLinkNode Node) {
    TOvcDoubleLinkNode prev, next;
    int roverIndex;
    bool found;
    int pos = Search(Node, prev, next, roverIndex, found);
    return found ? pos : -1;
}

// Only the very same node counts as a duplicate; a different node that compares equal is linked
// behind its match. The search comes before any change, so a comparison that throws leaves the
// chain intact.
void TOvcSortedDoubleLinkManager::Insert(TOvcDoubleLinkNode Node) {
    TOvcDoubleLinkNode prev, next;
    int roverIndex;
    bool found;
    Search(Node, prev, next, roverIndex, found);
    if (found && prev == Node) throw Exception("Duplicate item");
    if (prev) InsertAfter(Node, prev);
    else InsertBefore(Node, next);
    if (roverIndex >= 0)
        for (int j = roverIndex; j < FRoverCount; ++j) ++FRovers[size_t(j)].Index;
    // Between rebalances the rovers' positions are corrected but no rover is added, so a list
    // built from empty gets its first ones at the 65th insert.
    if (++FPendingInserts > 64) Balance();
}

void TOvcSortedDoubleLinkManager::DeleteNode(TOvcDoubleLinkNode Node) {
    if (FPendingInserts > 0) Balance();
    TOvcDoubleLinkNode prev, next;
    int roverIndex;
    bool found;
    Search(Node, prev, next, roverIndex, found);
    // The comparison must lead to this exact node, so it needs a tie-break between equal items,
    // and what it reads of an item must not change while the item is in the list.
    if (!found || prev != Node) throw Exception("Node not found");
    for (int j = 0; j < FRoverCount; ++j) {
        TRover& r = FRovers[size_t(j)];
        if (r.Node != Node) continue;
        if (Node == FLast) {
            r.Node = GetPrev(Node);
            --r.Index;
        } else r.Node = GetNext(Node);
    }
    if (roverIndex >= 0)
        for (int j = roverIndex; j < FRoverCount; ++j) --FRovers[size_t(j)].Index;
    TOvcDoubleLinkManager::DeleteNode(Node);
    // Runs after each delete and walks the chain from the first node to the last rover, so
    // deleting many nodes one by one costs far more than Clear.
    Balance();
}

// Spreads the rovers evenly between the ends, which Search tests by themselves. With 65 nodes and
// at most 32 rovers, step is 2 and the rovers land on positions 1, 3, 5 up to 63. Fewer than three
// nodes need none.
void TOvcSortedDoubleLinkManager::Balance() {
    FPendingInserts = 0;
    FRoverCount = FCount < 3 ? 0 : std::min((FCount - 1) / 2, FMaxRovers);
    if (FRoverCount == 0) return;
    int step = (FCount - 1) / FRoverCount;
    TOvcDoubleLinkNode node = FFirst;
    int pos = 0;
    for (int j = 0; j < FRoverCount; ++j) {
        int target = std::clamp(step * (j + 1) - step / 2, 0, FCount - 1);
        // Targets ascend, so one pass along the chain places all the rovers.
        for (; pos < target; ++pos) node = GetNext(node);
        FRovers[size_t(j)] = {pos, node};
    }
}

// --- TOvcPoolManager ---

TOvcPoolManager::TOvcPoolManager(size_t ItemSize) {
    if (ItemSize > ItemArea) throw Exception("PoolManager does not support items > 4K");
    constexpr size_t unit = sizeof(void*);
    // Rounds up to whole pointers, with at least one, so that a free item can hold the free-list
    // link and items stay aligned. With 8-byte pointers, 20 becomes 24.
    FItemSize = (std::max<size_t>(ItemSize, 1) + unit - 1) / unit * unit;
    FItemsPerPage = ItemArea / FItemSize;
}

TOvcPoolManager::~TOvcPoolManager() { Clear(); }

namespace {
unsigned char*& NextPage(unsigned char* Page) {
    // The link to the next page lies right behind the item area, so items never overlap it.
    return *reinterpret_cast<unsigned char**>(Page + TOvcPoolManager::ItemArea);
}
}  // namespace

void TOvcPoolManager::NewPage() {
    // The trailing parentheses zero the page: fresh items start out zeroed, and the null page link
    // ends the walks in Clear and PageCount.
    auto* page = new unsigned char[PageSize]();
    if (FLastPage) NextPage(FLastPage) = page;
    else FFirstPage = page;
    FLastPage = page;
    FNextFree = page;
    FAreaEnd = page + FItemsPerPage * FItemSize;
}

void* TOvcPoolManager::NewItem() {
    if (FFreeList) {
        void* item = FFreeList;
        FFreeList = *static_cast<void**>(item);
        // Reused items are wiped, since they still hold old contents and the free-list link;
        // callers get zeroed memory either way.
        std::memset(item, 0, FItemSize);
        return item;
    }
    if (!FLastPage || FNextFree + FItemSize > FAreaEnd) NewPage();
    void* item = FNextFree;
    FNextFree += FItemSize;
    return item;
}

// The free-list link overwrites the item's first word, so nothing may read the item afterwards.
// Its memory stays with the page until Clear.
void TOvcPoolManager::DeleteItem(void* Item) {
    *static_cast<void**>(Item) = FFreeList;
    FFreeList = Item;
}

// Frees whole pages, which invalidates every item handed out, returned or not.
void TOvcPoolManager::Clear() {
    for (unsigned char* page = FFirstPage; page;) {
        // The link sits inside the page, so it must be read before the page is deleted.
        unsigned char* next = NextPage(page);
        delete[] page;
        page = next;
    }
    FFirstPage = FLastPage = FNextFree = FAreaEnd = nullptr;
    FFreeList = nullptr;
}

int TOvcPoolManager::PageCount() const {
    int n = 0;
    for (unsigned char* page = FFirstPage; page; page = NextPage(page)) ++n;
    return n;
}

// --- TOvcList ---

TOvcList::TOvcList(bool Large)
    : FList(std::make_unique<TOvcSortedDoubleLinkManager>(
          Large ? 512 : 32, 0,
          [this](TOvcDoubleLinkNode A, TOvcDoubleLinkNode B, int Key) { return ListComp(A, B, Key); }, 0)) {}

TOvcList::~TOvcList() = default;

// Orders nodes by the stored pointer's value and breaks ties by node address, so the same pointer
// can be added twice and DeleteNode still finds the exact node. While FSearching is set, an equal
// pointer is enough, because a probe's own address means nothing.
int TOvcList::ListComp(TOvcDoubleLinkNode Node1, TOvcDoubleLinkNode Node2, int) const {
    if (Node1 == Node2) return 0;
    auto a = reinterpret_cast<intptr_t>(NodeData(Node1)), b = reinterpret_cast<intptr_t>(NodeData(Node2));
    if (a != b) return a < b ? -1 : 1;
    if (FSearching) return 0;
    auto na = reinterpret_cast<uintptr_t>(Node1), nb = reinterpret_cast<uintptr_t>(Node2);
    return na < nb ? -1 : 1;
}

TOvcDoubleLinkNode TOvcList::NewNode() {
    // The pool is made on first use because a derived constructor may still change FNodeSize after
    // this class's constructor has run.
    if (!FPool) FPool = std::make_unique<TOvcPoolManager>(FNodeSize);
    return FPool->NewItem();
}

void TOvcList::FreeNode(TOvcDoubleLinkNode Node) { FPool->DeleteItem(Node); }

void* TOvcList::GetItems(int Index) { return NodeData(FList->GetNode(Index)); }
void* TOvcList::GetUserData(int Index) { return NodeUserData(FList->GetNode(Index)); }
void TOvcList::SetUserData(int Index, void* Data) { NodeUserData(FList->GetNode(Index)) = Data; }
TOvcDoubleLinkNode TOvcList::GetNode(int Index) { return FList->GetNode(Index); }

void TOvcList::SetAllUserData(void* Data) {
    for (TOvcDoubleLinkNode n = FList->First(); n; n = FList->GetNext(n)) NodeUserData(n) = Data;
}

int TOvcList::IndexOf(void* P) {
    std::vector<void*> probe(FNodeSize / sizeof(void*));
    probe[0] = P;
    return Searching([&] { return FList->FindIndex(probe.data()); });
}

TOvcDoubleLinkNode TOvcList::Add(void* P) {
    TOvcDoubleLinkNode node = NewNode();
    NodeData(node) = P;
    try {
        FList->Insert(node);
    } catch (...) {
        // The node was not linked, so it can go straight back to the pool.
        FreeNode(node);
        throw;
    }
    return node;
}

TOvcDoubleLinkNode TOvcList::AddObject(void* P, void* Data) {
    TOvcDoubleLinkNode node = Add(P);
    NodeUserData(node) = Data;
    return node;
}

// A null result means that P was already in the list.
TOvcDoubleLinkNode TOvcList::AddIfUnique(void* P) { return IndexOf(P) >= 0 ? nullptr : Add(P); }

void TOvcList::Delete(int Index) {
    TOvcDoubleLinkNode node = FList->GetNode(Index);
    FList->DeleteNode(node);
    FreeNode(node);
}

void TOvcList::Clear() {
    // The chain lets go of the nodes first, then the pool frees them in one go; the next Add makes
    // a new pool.
    FList->Clear();
    FPool.reset();
}

// --- TOvcSortedList ---

TOvcSortedList::TOvcSortedList(int KeyCount, TCompare Compare, bool Large)
    : TOvcList(Large), FCompare(std::move(Compare)), FKeyCount(KeyCount) {
    if (KeyCount > MaxKeys) throw Exception("Too many keys in list");
    FKeyCount = std::max(KeyCount, 0);
    // Each key adds two words for its links: three keys give 10 words, or 80 bytes with 8-byte
    // pointers. This must be set before the first node is made.
    FNodeSize = (4 + 2 * size_t(FKeyCount)) * sizeof(void*);
    for (int k = 0; k < FKeyCount; ++k)
        FKeys.push_back(std::make_unique<TOvcSortedDoubleLinkManager>(
            Large ? 512 : 32, k + 1,
            [this](TOvcDoubleLinkNode A, TOvcDoubleLinkNode B, int Key) { return MultiComp(A, B, Key); }, k));
}

TOvcSortedList::~TOvcSortedList() = default;

int TOvcSortedList::MultiComp(TOvcDoubleLinkNode Node1, TOvcDoubleLinkNode Node2, int Key) const {
    if (Node1 == Node2) return 0;
    int r = FCompare ? FCompare(Key, NodeData(Node1), NodeData(Node2)) : 0;
    // Items equal under the key fall back to pointer and node order, so each node has one definite
    // place. A value search stops at the key's own verdict, so that a probe can match.
    return r != 0 || FValueSearch ? r : ListComp(Node1, Node2, Key);
}

TOvcSortedDoubleLinkManager* TOvcSortedList::Current() const {
    return FCurrentKey < 0 ? FList.get() : FKeys[size_t(FCurrentKey)].get();
}

// Nothing is sorted here: each key's chain is kept up to date by Add and Delete, and this only
// picks the one that indexes refer to. Key -1 is the pointer order.
void TOvcSortedList::SetCurrentKey(int Key) {
    if (Key < -1 || Key >= FKeyCount) throw Exception("Key number out of range");
    FCurrentKey = Key;
}

void* TOvcSortedList::GetItems(int Index) { return NodeData(Current()->GetNode(Index)); }
void* TOvcSortedList::GetUserData(int Index) { return NodeUserData(Current()->GetNode(Index)); }
void TOvcSortedList::SetUserData(int Index, void* Data) { NodeUserData(Current()->GetNode(Index)) = Data; }

int TOvcSortedList::IndexOf(void* P) {
    int base = TOvcList::IndexOf(P);
    if (base < 0 || FCurrentKey < 0) return base;
    // The pointer order finds a real node first; its place in the current key's order is then
    // looked up with that node.
    return Current()->FindIndex(FList->GetNode(base));
}

// Finds an item that compares equal to P under the current key, so P itself need not be in the
// list. In pointer order it is a plain search for P.
int TOvcSortedList::IndexOfValue(void* P) {
    if (FCurrentKey < 0) return TOvcList::IndexOf(P);
    std::vector<void*> probe(FNodeSize / sizeof(void*));
    probe[0] = P;
    // Clears the flag even if the comparison throws; left set, it would make later inserts and
    // deletes treat equal items as the same place.
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = false; }
    } restore{FValueSearch};
    FValueSearch = true;
    return Current()->FindIndex(probe.data());
}

TOvcDoubleLinkNode TOvcSortedList::Add(void* P) {
    TOvcDoubleLinkNode node = TOvcList::Add(P);
    // Declared outside the try block so that the handler knows which keys already hold the node.
    int done = 0;
    try {
        for (; done < FKeyCount; ++done) FKeys[size_t(done)]->Insert(node);
    } catch (...) {
        // A compare that raises leaves the list as it was.
        for (int k = 0; k < done; ++k) FKeys[size_t(k)]->DeleteNode(node);
        FList->DeleteNode(node);
        FreeNode(node);
        throw;
    }
    return node;
}

void TOvcSortedList::Clear() {
    // The key chains share the nodes of the base list, so they must forget them before the pool is
    // freed.
    for (auto& key : FKeys) key->Clear();
    TOvcList::Clear();
}

void TOvcSortedList::Delete(int Index) {
    if (Index < 0 || Index >= GetCount()) throw Exception("List index out of bounds");
    // Index counts in the current order, so the node is fetched before any chain changes; it is
    // then taken off each chain, and its memory is returned last.
    TOvcDoubleLinkNode node = Current()->GetNode(Index);
    for (auto& key : FKeys) key->DeleteNode(node);
    FList->DeleteNode(node);
    FreeNode(node);
}
