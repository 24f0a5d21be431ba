// The record numbers of an order (TDbfOrderList, kept by TDbfOrdering)
// against a plain sort of the keys, equal keys in record order: random
// appends, changes of keys, runs of records moved past every key (blocks
// emptied and merged), an emptying and a sort, in blocks small enough that
// every bound of the list is crossed many times and in the default ones.
// The log of moves, replayed step by step on a plain copy as the cursors'
// position maps replay it, must give the list as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/db/DbfInternal.h"

namespace {

struct TOrderListCase {
    const char* Name;
    bool Descending;
    size_t BlockMost;  // 0: the default
    unsigned Keys;     // how many keys an appended record draws from (0: its number / 3, growing)
    uint32_t Records;  // appended at the start
};

const TOrderListCase OrderListCases[] = {
    {"random keys, blocks of 8", false, 8, 5000, 3000},
    {"four keys, blocks of 8", false, 8, 4, 3000},
    {"descending, blocks of 8", true, 8, 40, 3000},
    {"growing keys, blocks of 5", false, 5, 0, 3000},
    {"descending growing keys, blocks of 6", true, 6, 0, 3000},
    {"random keys, default blocks", false, 0, 60000, 12000},
    {"descending, seven keys, default blocks", true, 0, 7, 12000},
};

// An ordering on two-byte keys driven by a case, with the keys the test
// gave each record and the list replayed from the ordering's log.
class TOrderListRun {
public:
    explicit TOrderListRun(const TOrderListCase& Case) : FCase(Case) {
        Ordering.Key.KeyLength = 2;
        Ordering.Descending = Case.Descending;
        Ordering.Clear(0);
        if (Case.BlockMost) Ordering.Order.SetBlockMost(Case.BlockMost);
        Keys.assign(1, 0);
        FSeen = Ordering.Version;
    }

    uint32_t Count() const { return uint32_t(Keys.size() - 1); }
    uint32_t RandomRecord() { return 1 + uint32_t(Random() % Count()); }
    unsigned RandomKey() { return unsigned(Random() % (FCase.Keys ? FCase.Keys : Count() / 3 + 1)); }
    // The key past every other key in the order's direction.
    unsigned LastKey() const { return FCase.Descending ? 0 : 0xFFFF; }
    // The key before every other key in the order's direction.
    unsigned FirstKey() const { return FCase.Descending ? 0xFFFF : 0; }

    void Append() {
        Keys.push_back(FCase.Keys ? RandomKey() : unsigned(Keys.size() / 3));
        const uint32_t r = Count();
        Ordering.Insert(r, Bytes(Keys[r]).data());
        Follow(r);
    }
    void Change(uint32_t R, unsigned Key) {
        Keys[R] = Key;
        Ordering.Change(R, Bytes(Key).data());
        Follow(R);
    }
    void Empty() {
        Ordering.Clear(0);
        Keys.assign(1, 0);
        Follow(0);
    }
    void Sort() {
        Ordering.Sort();
        Follow(0);
    }

    // The records sorted by the test: keys in the order's direction, equal
    // keys by record number.
    std::vector<uint32_t> Expected() const {
        std::vector<uint32_t> sorted(Count());
        for (uint32_t r = 1; r <= Count(); ++r) sorted[r - 1] = r;
        std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t A, uint32_t B) {
            return FCase.Descending ? Keys[A] > Keys[B] : Keys[A] < Keys[B];
        });
        return sorted;
    }

    // Every reader of the list against the sort.
    void Check(const std::string& When) {
        SCOPED_TRACE(When);
        const std::vector<uint32_t> expected = Expected();
        const TDbfOrderList& list = Ordering.Order;
        ASSERT_EQ(list.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(list[i], expected[i]) << "forward, position " << i;
        for (size_t i = expected.size(); i-- > 0;)
            ASSERT_EQ(list[i], expected[i]) << "backward, position " << i;
        for (size_t n = 0; n < 500 && !expected.empty(); ++n) {
            const size_t i = Random() % expected.size();
            ASSERT_EQ(list[i], expected[i]) << "here and there, position " << i;
        }
        ASSERT_EQ(Replayed.size(), expected.size()) << "the list as its log gives it";
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(Replayed[i], expected[i]) << "the list as its log gives it, position " << i;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(Ordering.PositionOf(expected[i]), i) << "record " << expected[i];
        // The first key, the last, keys between and beyond; whole and by the
        // first byte alone.
        std::vector<unsigned> probes{0, 0xFFFF};
        for (uint32_t r : {uint32_t(1), Count() / 2, Count()})
            if (r >= 1 && r <= Count()) probes.insert(probes.end(), {Keys[r], Keys[r] + 1, Keys[r] - 1});
        for (int n = 0; n < 20; ++n) probes.push_back(RandomKey());
        for (unsigned probe : probes)
            for (size_t length : {2, 1}) {
                const std::array<uint8_t, 2> key = Bytes(probe & 0xFFFF);
                const auto compare = [&](uint32_t R) {
                    const int c = std::memcmp(Bytes(Keys[R]).data(), key.data(), length);
                    return FCase.Descending ? -c : c;
                };
                const size_t lower = size_t(std::partition_point(expected.begin(), expected.end(),
                                                                 [&](uint32_t R) { return compare(R) < 0; }) -
                                            expected.begin());
                const size_t upper =
                    size_t(std::partition_point(expected.begin(), expected.end(),
                                                [&](uint32_t R) { return compare(R) <= 0; }) -
                           expected.begin());
                ASSERT_EQ(Ordering.LowerBound(key.data(), length), lower)
                    << "key " << probe << ", " << length << " bytes";
                ASSERT_EQ(Ordering.UpperBound(key.data(), length), upper)
                    << "key " << probe << ", " << length << " bytes";
            }
    }

    TDbfOrdering Ordering;
    std::vector<unsigned> Keys;  // by record number (slot 0 unused)
    std::mt19937 Random{20250611};

private:
    static std::array<uint8_t, 2> Bytes(unsigned Key) { return {uint8_t(Key >> 8), uint8_t(Key & 0xFF)}; }
    // The moves the ordering logged since the last step, replayed as a
    // position map does (Moved is the record the step moved), or the list
    // taken whole where the log started over.
    void Follow(uint32_t Moved) {
        if (Ordering.EditsFrom > FSeen) {
            Replayed.resize(Ordering.Order.size());
            for (size_t i = 0; i < Replayed.size(); ++i) Replayed[i] = Ordering.Order[i];
        } else {
            for (const TDbfOrdering::TEdit& e : Ordering.Edits) {
                if (e.Version <= FSeen) continue;
                ASSERT_TRUE(e.Position < Replayed.size() || (e.Inserted && e.Position == Replayed.size()))
                    << "a move the log gives, at " << e.Position;
                if (e.Inserted) Replayed.insert(Replayed.begin() + e.Position, Moved);
                else Replayed.erase(Replayed.begin() + e.Position);
            }
        }
        FSeen = Ordering.Version;
    }
    const TOrderListCase& FCase;
    std::vector<uint32_t> Replayed;
    uint64_t FSeen = 0;
};

}  // namespace

TEST(DbfOrderList, KeepsTheSequenceOfAPlainSortThroughAppendsChangesMovesAnEmptyingAndASort) {
    for (const TOrderListCase& c : OrderListCases) {
        SCOPED_TRACE(c.Name);
        TOrderListRun run(c);
        for (uint32_t i = 0; i < c.Records; ++i) run.Append();
        run.Check("appended");
        if (HasFatalFailure()) return;
        for (uint32_t i = 0; i < c.Records / 2; ++i) run.Change(run.RandomRecord(), run.RandomKey());
        run.Check("keys changed");
        if (HasFatalFailure()) return;
        // The records of the first third of the order go past every key:
        // the blocks at the start empty out.
        const std::vector<uint32_t> before = run.Expected();
        for (size_t i = 0; i < before.size() / 3; ++i) run.Change(before[i], run.LastKey());
        run.Check("a third moved to the end");
        if (HasFatalFailure()) return;
        // The records of the last third, in a random sequence, go before
        // every key: the blocks at the end thin out together, and the last
        // merges with the one before it.
        std::vector<uint32_t> last = run.Expected();
        last.erase(last.begin(), last.end() - ptrdiff_t(last.size() / 3));
        std::shuffle(last.begin(), last.end(), run.Random);
        for (const uint32_t r : last) run.Change(r, run.FirstKey());
        run.Check("a third moved to the start");
        if (HasFatalFailure()) return;
        for (uint32_t i = 0; i < c.Records / 4; ++i) {
            run.Append();
            run.Change(run.RandomRecord(), run.RandomKey());
        }
        run.Check("appends and changes in turn");
        if (HasFatalFailure()) return;
        run.Empty();
        run.Check("emptied");
        if (HasFatalFailure()) return;
        for (uint32_t i = 0; i < c.Records / 3; ++i) run.Append();
        for (uint32_t i = 0; i < c.Records / 3; ++i) run.Change(run.RandomRecord(), run.RandomKey());
        run.Check("filled again");
        if (HasFatalFailure()) return;
        run.Sort();
        run.Check("sorted anew");
        if (HasFatalFailure()) return;
    }
}

// Records past the rows leave an order one at a time, the last first (as
// the orders made from the rows take them out after another program lowered
// the count): each goes wherever in the blocks it sits, the record right
// after the one that went too, at every place of a block.
TEST(DbfOrderList, RecordsTakenOutOneAfterAnotherEachGo) {
    const auto key = [](unsigned K) { return std::array<uint8_t, 2>{uint8_t(K >> 8), uint8_t(K & 0xFF)}; };
    for (unsigned at = 0; at + 1 < 12; ++at) {
        SCOPED_TRACE("records 12 and 11 at positions " + std::to_string(at) + " and " +
                     std::to_string(at + 1));
        TDbfOrdering o;
        o.Key.KeyLength = 2;
        o.Clear(0);
        // Records 1 to 10 with keys 10, 20 ...; 12 and 11 between them.
        for (uint32_t r = 1; r <= 10; ++r) o.Insert(r, key(r * 10).data());
        o.Insert(11, key(at * 10 + 7).data());
        o.Insert(12, key(at * 10 + 5).data());
        o.Order.SetBlockMost(4);
        ASSERT_EQ(o.PositionOf(12), at);
        ASSERT_EQ(o.PositionOf(11), at + 1);
        o.Remove(12);
        o.Remove(11);
        ASSERT_EQ(o.Order.size(), 10u);
        for (uint32_t r = 1; r <= 10; ++r) {
            EXPECT_EQ(o.Order[r - 1], r);
            EXPECT_EQ(o.PositionOf(r), r - 1);
        }
    }
}

// An order's keys grow past a large page as records are appended (moving
// from the heap into large pages on the way) and go back to the heap when
// the order is emptied: every key stays as it was put, and the order follows them.
TEST(DbfOrderKeys, KeepTheirBytesAsTheyGrowIntoLargePagesAndBack) {
    TDbfOrdering o;
    o.Key.KeyLength = 40;
    o.Clear(0);
    auto key = [](uint32_t R) {
        std::array<uint8_t, 40> k;
        std::snprintf(reinterpret_cast<char*>(k.data()), k.size(), "%039u", (R * 2654435761u) % 1000003u);
        return k;
    };
    const uint32_t records = 60000;  // 2.4 MB of keys
    for (uint32_t r = 1; r <= records; ++r) o.Insert(r, key(r).data());
    ASSERT_GE(o.Keys.size(), size_t(2) << 20);
    ASSERT_EQ(o.Order.size(), records);
    for (uint32_t r = 1; r <= records; ++r)
        ASSERT_EQ(std::memcmp(o.KeyOf(r), key(r).data(), 40), 0) << "record " << r;
    for (size_t i = 1; i < records; ++i)
        ASSERT_TRUE(o.Before(o.Order[i - 1], o.Order[i])) << "position " << i;
    o.Clear(0);
    o.Keys.shrink_to_fit();
    for (uint32_t r = 1; r <= 3; ++r) o.Insert(r, key(r).data());
    for (uint32_t r = 1; r <= 3; ++r)
        EXPECT_EQ(std::memcmp(o.KeyOf(r), key(r).data(), 40), 0) << "record " << r;
}
