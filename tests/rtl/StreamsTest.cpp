/*
 * Exercises pointer lists, a growing bit set and the stream classes by running short sequences of
 * calls and checking the state after each. The list tests watch notifications by overriding Notify
 * in a local descendant, so the order of the calls decides the expected log. The stream tests rest
 * on one shared position: reads and writes advance it, and many steps set it first so that the
 * bytes left are known. Read and Write are expected to return a short count, where ReadBuffer and
 * WriteBuffer raise an error instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "tests/support/FileSizeLimit.h"

TEST(Lists, BadIndexesNameTheIndex) {
    TList l;
    int a = 1;
    l.Add(&a);
    try {
        // With one item the only valid index is 0, so 1 is the first index past the end.
        l.Items(1);
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (1)");
    }
    EXPECT_THROW(l.Insert(2, nullptr), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    // Move needs a target that already exists, unlike Insert, which also takes an index equal to
    // the count.
    EXPECT_THROW(l.Move(0, 1), EListError);
    int b = 2;
    l.Insert(1, &b);  // one past the last appends
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Last(), &b);
}

TEST(Lists, DescendantsHearEveryAddAndRemoval) {
    struct Watched : TList {
        std::vector<std::pair<void*, TListNotification>> Heard;
        // Clearing has to happen here, while Heard and this Notify still exist; once the base
        // destructor runs, virtual calls no longer reach this override.
        ~Watched() override { Clear(); }
        void Notify(void* Item, TListNotification Action) override { Heard.emplace_back(Item, Action); }
    };
    int a, b, c;
    Watched l;
    l.Add(&a);
    l.Insert(0, &b);
    l.Add(nullptr);  // nothing to tell about an empty slot
    // The slot held null, so only the arrival of c is told, with no removal before it.
    l.SetItems(2, &c);
    // The list is b, a, c at this point, and Remove returns the index the item had, here 1.
    EXPECT_EQ(l.Remove(&a), 1);
    EXPECT_EQ(l.Extract(&b), &b);
    // Extracting an absent item returns null and adds nothing to Heard, as the log below confirms.
    EXPECT_EQ(l.Extract(&b), nullptr);
    using H = std::vector<std::pair<void*, TListNotification>>;
    EXPECT_EQ(l.Heard, (H{{&a, lnAdded}, {&b, lnAdded}, {&c, lnAdded}, {&a, lnDeleted}, {&b, lnExtracted}}));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.First(), &c);
    EXPECT_EQ(l.Remove(&c), 0) << "the first item goes as any other";
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Heard.back(), (std::pair<void*, TListNotification>{&c, lnDeleted}));
    EXPECT_EQ(l.Remove(&c), -1) << "an item not in the list";
}

TEST(Lists, ReplacingOrDroppingItemsTellsOfEach) {
    struct Watched : TList {
        std::vector<std::pair<void*, TListNotification>> Heard;
        void Notify(void* Item, TListNotification Action) override { Heard.emplace_back(Item, Action); }
    };
    int a, b;
    Watched l;
    l.Add(&a);
    // A replacement is told as two events, the old item deleted first and then the new one added.
    l.SetItems(0, &b);
    l.SetItems(0, &b);  // the same item again: nothing changes, nothing to tell
    using H = std::vector<std::pair<void*, TListNotification>>;
    EXPECT_EQ(l.Heard, (H{{&a, lnAdded}, {&a, lnDeleted}, {&b, lnAdded}}));
    int c, d;
    l.Add(&c);
    l.Add(&d);
    l.Heard.clear();
    l.SetCount(1);  // dropped from the end
    // The list was b, c, d, so cutting it to one item tells of d before c.
    EXPECT_EQ(l.Heard, (H{{&d, lnDeleted}, {&c, lnDeleted}}));
    EXPECT_EQ(l.Count(), 1);
}

TEST(Lists, OrderOperations) {
    int v[5] = {3, 1, 4, 1, 5};
    TList l;
    for (int& x : v) l.Add(&x);
    l.Add(nullptr);
    // Pack drops the null slot, taking the count from 6 to 5; the comparison below dereferences
    // both items, so a null left in the list would crash it.
    l.Pack();
    EXPECT_EQ(l.Count(), 5);
    l.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
    EXPECT_EQ(l[0], &v[1]);  // equal values keep their order
    EXPECT_EQ(l[1], &v[3]);
    EXPECT_EQ(l.Last(), &v[4]);
    // The values now run 1, 1, 3, 4, 5. The move gives 5, 1, 1, 3, 4 and the exchange then gives
    // 4, 1, 1, 3, 5, which puts v[2] at index 0.
    l.Move(4, 0);
    EXPECT_EQ(l.First(), &v[4]);
    l.Exchange(0, 4);
    EXPECT_EQ(l.Last(), &v[4]);
    EXPECT_EQ(l.IndexOf(&v[2]), 0);
}

TEST(Lists, BitsGrowWhenSetAndRefuseReadsPastTheEnd) {
    TBits b;
    EXPECT_EQ(b.OpenBit(), 0);
    b.SetBits(0, true);
    b.SetBits(1, true);
    b.SetBits(4, true);
    EXPECT_EQ(b.Size(), 5);
    EXPECT_EQ(b.OpenBit(), 2);
    EXPECT_FALSE(b.Bits(3));
    EXPECT_THROW(b.Bits(5), EBitsError);
    EXPECT_THROW(b.SetBits(-1, true), EBitsError);
    b.SetSize(2);
    // Both remaining bits are set, so with no clear bit the answer is the size itself, just as an
    // empty set gives 0.
    EXPECT_EQ(b.OpenBit(), 2);
}

TEST(Streams, MemoryStreamBoundsAndErrors) {
    TMemoryStream m;
    m.WriteString("hola");
    EXPECT_EQ(m.Size(), 4);
    EXPECT_EQ(m.Position(), 4);
    m.SetPosition(0);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 4);
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(2);
    try {
        // Only two of the four bytes remain after position 2, so a request for three cannot be met
        // whole.
        m.ReadBuffer(buf, 3);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    EXPECT_EQ(m.Seek(-1, soBeginning), -1);
    // Writing past the end leaves zeros in the gap.
    m.Seek(2, soEnd);
    m.WriteString("!");
    // The length is given because the text holds zeros: 4 old bytes, 2 of gap and 1 written make
    // 7.
    EXPECT_EQ(m.DataString(), AnsiString("hola\0\0!", 7));
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    EXPECT_EQ(m.DataString(), "ho");
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Capacity(), 0);
    // A cleared stream is written again from its start.
    EXPECT_EQ(m.Position(), 0);
    m.WriteString("ok");
    EXPECT_EQ(m.DataString(), "ok");
}

TEST(Streams, StepStreamGrowsInWholeSteps) {
    TStepMemoryStream s;
    s.WriteString("x");
    EXPECT_EQ(s.Capacity(), 128 * 1024);
    std::vector<char> block(128 * 1024, 'y');
    // One byte plus 131072 makes 131073, one more than the first step holds, so a second step is
    // taken.
    s.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    EXPECT_EQ(s.Capacity(), 256 * 1024);
    EXPECT_EQ(s.Size(), 128 * 1024 + 1);
    s.SetSize(0);
    s.SetCapacity(0);
    EXPECT_EQ(s.Capacity(), 0);
}

TEST(Streams, NoMemoryKeepsTheContents) {
    struct Starved : TMemoryStream {
        // Returning null is how a failed allocation is reported to the stream. The first write
        // fits under the limit, while 3 + 10000 bytes do not.
        void* Realloc(void* Block, int64_t& NewCapacity) override {
            if (NewCapacity > 8192) return nullptr;
            return TMemoryStream::Realloc(Block, NewCapacity);
        }
    };
    Starved s;
    s.WriteString("abc");
    std::vector<char> big(10000, 'z');
    try {
        s.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
        ADD_FAILURE();
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(s.DataString(), "abc");
}

TEST(Streams, PointerStreamStaysInsideTheCallersBuffer) {
    char buffer[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    // The stream is given 4 of the 6 bytes, so e and f stand guard and show any write past its
    // end.
    TPointerStream p(buffer, 4);
    EXPECT_EQ(p.ReadString(10), "abcd");
    p.SetPosition(2);
    EXPECT_EQ(p.Write("XYZ", 3), 2);
    EXPECT_EQ(std::string(buffer, 6), "abXYef");
    p.SetPosition(3);
    EXPECT_THROW(p.WriteBuffer("12", 2), EWriteError);
    EXPECT_THROW(p.SetSize(10), EStreamError);
}

TEST(Streams, StringStreamAndCopies) {
    TStringStream s("abcdef");
    s.SetPosition(2);
    s.WriteString("XY");
    EXPECT_EQ(s.DataString(), "abXYef");
    s.WriteString("12345");
    EXPECT_EQ(s.DataString(), "abXY12345");
    TMemoryStream m;
    EXPECT_EQ(m.CopyFrom(s, 0), 9);  // 0: all of it, from the start
    EXPECT_EQ(m.DataString(), "abXY12345");
    s.SetPosition(7);
    // Two of the nine bytes remain after position 7, so a copy of exactly three fails.
    EXPECT_THROW(m.CopyFrom(s, 3), EReadError);
    TMemoryStream n;
    n.WriteInt32(-2);
    n.WriteInt32(0x01020304);
    // Integers are stored low byte first: -2 is FE FF FF FF and 0x01020304 is 04 03 02 01.
    EXPECT_EQ(n.DataString(), AnsiString("\xFE\xFF\xFF\xFF\x04\x03\x02\x01", 8));
    n.SetPosition(0);
    EXPECT_EQ(n.ReadInt32(), -2);
    EXPECT_EQ(n.ReadInt32(), 0x01020304);
    TMemoryStream copy;
    // Reading both integers left n at its end, yet the load takes the whole content.
    copy.LoadFromStream(n);
    EXPECT_EQ(copy.DataString(), n.DataString());
}

// A copy larger than the copier's buffer goes over in several pieces, whole.
TEST(Streams, ACopyLargerThanTheBufferIsWhole) {
    TMemoryStream source;
    AnsiString data(150000, '\0');
    // The pattern repeats every 251 bytes, so a piece lost, repeated or misplaced shows unless the
    // shift is a multiple of 251.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
    source.WriteString(data);
    TMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), 150000);
    EXPECT_EQ(source.Position(), 150000);
    EXPECT_EQ(target.DataString(), data);
}

TEST(Streams, HandleStreamWorksOnAnOpenFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The descriptor belongs to f, and fclose closes it while h is still in scope, so h must not
    // be used after that.
    THandleStream h(fileno(f));
    h.WriteString("contenido");
    EXPECT_EQ(h.Size(), 9);
    h.SetPosition(3);
    EXPECT_EQ(h.ReadString(4), "teni");
    h.SetSize(5);
    EXPECT_EQ(h.Size(), 5);
    h.SetPosition(0);
    EXPECT_EQ(h.ReadString(100), "conte");
    std::fclose(f);
}

// A file stream on a disk that fills keeps what went in and reports the
// rest as not written, instead of trying it again for ever.
TEST(Streams, AHandleStreamOnAFullDiskStopsAtWhatFitted) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    THandleStream h(fileno(f));
    {
        // The limit is confined to this block, so the checks after it run once the object is gone.
        TFileSizeLimit Full(5);
        EXPECT_EQ(h.Write("contenido", 9), 5);
        EXPECT_THROW(h.WriteBuffer("!", 1), EWriteError);
    }
    EXPECT_EQ(h.Size(), 5);
    h.SetPosition(0);
    EXPECT_EQ(h.ReadString(100), "conte");
    std::fclose(f);
}

// Cutting a stream below its position brings the position back to the new
// end, so that the next write follows the data; growing it again adds zeros,
// never the bytes that were cut.
TEST(Streams, ACutBringsThePositionToTheEndAndGrowingAddsZeros) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    TMemoryStream memory;
    TStringStream text;
    THandleStream handle(fileno(f));
    struct {
        const char* Kind;
        // A reference keeps the real class of each stream, so the same steps run through virtual
        // calls on all three.
        TStream& Stream;
    } cases[] = {{"memory", memory}, {"text", text}, {"file", handle}};
    for (const auto& c : cases) {
        c.Stream.WriteString("contenido");
        c.Stream.SetSize(5);
        EXPECT_EQ(c.Stream.Position(), 5) << c.Kind;
        c.Stream.WriteString("!");
        // The text is 6 bytes long here, so two are added, at offsets 6 and 7 where the cut i and
        // d used to be.
        c.Stream.SetSize(8);
        EXPECT_EQ(c.Stream.Size(), 8) << c.Kind;
        c.Stream.SetPosition(0);
        EXPECT_EQ(c.Stream.ReadString(100), AnsiString("conte!\0\0", 8)) << c.Kind;
    }
    std::fclose(f);
}

// A memory stream loaded from another reads from its start, and a capacity
// cut below its size cuts the size with it.
TEST(Streams, AMemoryStreamLoadedReadsFromTheStartAndACapacityCutCutsTheSize) {
    TMemoryStream m;
    m.WriteString("anterior");
    TStringStream source("nuevo");
    // Position 3 would leave only "vo" if the load began there instead of at the start of the
    // source.
    source.SetPosition(3);
    m.LoadFromStream(source);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.ReadString(100), "nuevo");

    TMemoryStream big;
    std::vector<char> block(10000, 'x');
    big.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    // The request for 100 becomes 8192, which is below the 10000 bytes held, so the size falls to
    // 8192 too.
    big.SetCapacity(100);  // taken in whole steps of 8 KB
    EXPECT_EQ(big.Capacity(), 8192);
    EXPECT_EQ(big.Size(), 8192);
    EXPECT_EQ(big.DataString(), AnsiString(8192, 'x'));
}

// A negative count is an error for a whole read or write, not nothing to do.
TEST(Streams, NegativeCountsAreErrorsForWholeReadsAndWrites) {
    TStringStream s("abc");
    char buf[4] = {};
    EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
    EXPECT_THROW(s.WriteBuffer(buf, -1), EWriteError);
    // The refused calls must leave both the position and the text as they were.
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.DataString(), "abc");
}
