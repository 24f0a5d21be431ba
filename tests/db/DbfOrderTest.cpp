// Tags and cursors: key order, upkeep, seeks, ranges, navigation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "DbTestSupport.h"
#include "platform/db/DbfInternal.h"
#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"

namespace {

struct TRow {
    std::string n, name, count;
};

// Numbers as dBase keys them: blank is 0.
double Num(const std::string& S) { return S.empty() ? 0 : std::stod(S); }

class DbfOrders : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfTable::Create(Dir / "ord", {{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"COUNT", 'N', 6, 0}},
                          {{"N", "N"}, {"NAME", "NAME"}, {"COUNT", "COUNT", true}});
        Table = TDbfTable::Open(Dir / "ord");
    }
    void Add(const TRow& R) {
        AppendRow(*Table, {{"N", R.n}, {"NAME", R.name}, {"COUNT", R.count}});
        Rows[Table->PhysicalCount()] = R;
    }
    // The visible records sorted by a key of the test's own, ties by record number.
    template <class Less>
    std::vector<uint32_t> Expected(Less Before) {
        std::vector<uint32_t> recnos;
        for (const auto& [r, row] : Rows) recnos.push_back(r);
        std::stable_sort(recnos.begin(), recnos.end(),
                         [&](uint32_t a, uint32_t b) { return Before(Rows[a], Rows[b]); });
        return recnos;
    }
    void ExpectAllOrders(const char* When) {
        TDbfCursor c(Table);
        c.SetOrder(Table->FindTag("N"));
        EXPECT_EQ(Walk(c), Expected([](const TRow& a, const TRow& b) { return Num(a.n) < Num(b.n); }))
            << When;
        c.SetOrder(Table->FindTag("NAME"));
        EXPECT_EQ(Walk(c), Expected([](const TRow& a, const TRow& b) {
                      return std::string_view(a.name).compare(b.name) < 0;  // bytes, unsigned
                  }))
            << When;
        c.SetOrder(Table->FindTag("COUNT"));
        EXPECT_EQ(Walk(c), Expected([](const TRow& a, const TRow& b) { return Num(a.count) > Num(b.count); }))
            << When;
    }

    TTempFolder Dir;
    std::shared_ptr<TDbfTable> Table;
    std::map<uint32_t, TRow> Rows;
};

}  // namespace

TEST_F(DbfOrders, TagsFollowASortOfTheRowsThroughChangesAndReopening) {
    const TRow rows[] = {
        {"10",
         "mar\xED"
         "a",
         "3"},
        {"2", "Zo\xEB", "7"},
        {"", "ana", ""},
        {"-4", "\xC1ngel", "7"},
        {"2", "ana", "3"},
        {"10", "Ana", "12"},
        {"0", "b", "7"},
        {"3.5", "", "-1"},
        {"999", "ANA", "3"},
    };
    for (const TRow& r : rows) Add(r);
    ExpectAllOrders("after appending");

    // Key changes move records; other changes leave them.
    Table->Update(2, Row(*Table, {{"N", "-10"}, {"NAME", "Zo\xEB"}, {"COUNT", "100"}}).data());
    Rows[2] = {"-10", "Zo\xEB", "100"};
    Table->Update(5, Row(*Table, {{"N", "2"}, {"NAME", "aaa"}, {"COUNT", "3"}}).data());
    Rows[5] = {"2", "aaa", "3"};
    Table->Delete(7);
    Rows.erase(7);
    Add({"1", "\xF1u", "7"});
    ExpectAllOrders("after changes");

    Table->Flush();
    EXPECT_EQ(Table->CheckTags(), std::vector<AnsiString>{});
    Table.reset();
    Table = TDbfTable::Open(Dir / "ord", dbfReadOnly);
    ExpectAllOrders("after reopening");
}

TEST_F(DbfOrders, EqualKeysKeepRecordOrderInBothDirections) {
    for (int i = 0; i < 6; ++i) Add({std::to_string(i % 2), "same", std::to_string(i % 2)});
    TDbfCursor c(Table);
    c.SetOrder(Table->FindTag("N"));
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 3, 5, 2, 4, 6}));
    c.SetOrder(Table->FindTag("COUNT"));
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{2, 4, 6, 1, 3, 5}));
    c.SetOrder(Table->FindTag("NAME"));
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    c.SetOrder(Table->FindTag("COUNT"));
    EXPECT_LT(c.CompareRecords(2, 1), 0);
    EXPECT_LT(c.CompareRecords(1, 3), 0);  // equal keys: record order
    EXPECT_GT(c.CompareRecords(3, 1), 0);
    EXPECT_EQ(c.CompareRecords(4, 4), 0);
    c.SetOrder(-1);
    EXPECT_GT(c.CompareRecords(2, 1), 0);
}

TEST_F(DbfOrders, SeeksFindExactNearestAndPartialKeys) {
    for (const char* name : {"Juan", "Julia", "Ana", "Juan", "Pedro"}) Add({"1", name, "1"});
    TDbfCursor c(Table);
    int tag = Table->FindTag("NAME");
    c.SetOrder(tag);
    struct Case {
        const char* key;
        TDbfSeekMode mode;
        bool partial;
        bool found;
        uint32_t recno;  // where the cursor stands afterwards (0: Eof)
    } cases[] = {
        {"Juan", dbfSeekExact, false, true, 1},  // the first of the equal keys
        {"Ju", dbfSeekExact, false, false, 1},   // no move on a miss
        {"Zz", dbfSeekExact, false, false, 1},   // nor on one past every key
        {"Ju", dbfSeekExact, true, true, 1},     {"Jul", dbfSeekExact, true, true, 2},
        {"Jo", dbfSeekNearest, false, true, 1},  {"Juanito", dbfSeekNearest, false, true, 2},
        {"Zz", dbfSeekNearest, false, false, 0},
    };
    for (const Case& k : cases) {
        c.GotoRecord(1);
        bool found = c.Seek(Table->MakeKey(tag, {TDbfValue::FromText(k.key)}, k.partial), k.mode);
        EXPECT_EQ(found, k.found) << k.key;
        EXPECT_EQ(c.RecNo(), k.recno) << k.key;
        EXPECT_EQ(c.Eof(), k.recno == 0) << k.key;
    }
    c.SetOrder(Table->FindTag("COUNT"));
    EXPECT_THROW(c.Seek(Table->MakeKey(tag, {TDbfValue::FromText("Ana")}), dbfSeekExact), EDBEngineError);
}

// Another dBase program that fills a name out with NULs, not blanks: the
// name keys as the same name filled out with blanks, before a longer one,
// both taken in with the table held open and at a fresh opening.
TEST_F(DbfOrders, ANameFilledOutWithNulsKeysAsTheSameNameWithBlanks) {
    for (const char* name : {"Ana", "Anabel", "Ana"}) Add({"1", name, "1"});
    const std::string path = Dir / "ord.dbf";
    std::string bytes = ReadBytes(path);
    const size_t header = TableHeaderLength(bytes), length = TableRecordLength(bytes);
    bytes.replace(header + 2 * length + 1 + 6, 12, std::string("Ana") + std::string(9, '\0'));
    auto other = TDbfFileSystem::Native().Open(path, true);
    other->Write(0, bytes.data(), bytes.size());
    const int tag = Table->FindTag("NAME");
    for (const char* when : {"held open", "opened afresh"}) {
        SCOPED_TRACE(when);
        if (when == std::string("opened afresh")) {
            Table.reset();
            Table = TDbfTable::Open(Dir / "ord");
        }
        TDbfCursor c(Table);
        c.SetOrder(tag);
        EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 3, 2}));
        ASSERT_TRUE(c.Seek(Table->MakeKey(tag, {TDbfValue::FromText("Ana")}), dbfSeekExact));
        EXPECT_EQ(c.RecNo(), 1u);
        ASSERT_TRUE(c.Next());
        EXPECT_EQ(c.RecNo(), 3u);
    }
}

TEST_F(DbfOrders, SeeksAndCountsHonourFiltersAndDeletions) {
    for (int i = 1; i <= 6; ++i) Add({std::to_string(i), i % 2 ? "odd" : "even", "0"});
    Table->Delete(1);
    TDbfCursor c(Table);
    int tag = Table->FindTag("NAME");
    c.SetOrder(tag);
    c.AddFilter([&](const char* rec) { return Table->GetNumber(rec, 0) > 4; });
    EXPECT_TRUE(c.Seek(Table->MakeKey(tag, {TDbfValue::FromText("odd")}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 5u);
    EXPECT_TRUE(c.Seek(Table->MakeKey(tag, {TDbfValue::FromText("even")}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 6u);
    EXPECT_EQ(c.RecordCount(), 2u);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{6, 5}));
    int numbers = Table->FindTag("N");
    c.SetOrder(numbers);
    EXPECT_FALSE(c.Seek(Table->MakeKey(numbers, {TDbfValue::FromNumber(3)}), dbfSeekExact));
    EXPECT_TRUE(c.Seek(Table->MakeKey(numbers, {TDbfValue::FromText("3")}), dbfSeekNearest));
    EXPECT_EQ(c.RecNo(), 5u);
    EXPECT_EQ(c.SequenceNumber(), 1u);
}

// A new cursor may go to a place before it has made any other move: it
// lands on the record at that place and hands out its bytes.
TEST_F(DbfOrders, ANewCursorsFirstMoveMayBeToAPlace) {
    for (const char* name : {"c", "a", "b"}) Add({std::to_string(Table->PhysicalCount() + 1), name, "0"});
    const struct {
        const char* Tag;
        uint32_t Place, RecNo;
    } cases[] = {{nullptr, 2, 2}, {"NAME", 2, 3}, {"NAME", 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Tag ? c.Tag : "record order") + ", place " + std::to_string(c.Place));
        TDbfCursor cursor(Table);
        if (c.Tag) cursor.SetOrder(Table->FindTag(c.Tag));
        ASSERT_TRUE(cursor.GotoSequenceNumber(c.Place));
        EXPECT_EQ(cursor.RecNo(), c.RecNo);
        EXPECT_EQ(Table->GetNumber(cursor.Record(), 0), double(c.RecNo));
    }
}

TEST_F(DbfOrders, RangesLimitTheOrderInItsDirection) {
    for (int i = 1; i <= 8; ++i) Add({std::to_string(i), "n" + std::to_string(i), std::to_string(i)});
    TDbfCursor c(Table);
    int up = Table->FindTag("N"), down = Table->FindTag("COUNT");
    c.SetOrder(up);
    TDbfKey from = Table->MakeKey(up, {TDbfValue::FromNumber(3)}),
            to = Table->MakeKey(up, {TDbfValue::FromNumber(5)});
    c.SetRange(&from, &to);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(c.RecordCount(), 3u);
    EXPECT_FALSE(c.GotoRecord(6));
    EXPECT_TRUE(c.Last());
    EXPECT_EQ(c.RecNo(), 5u);
    // A seek keeps to the range: a key before it lands on its first row and
    // is not found.
    EXPECT_TRUE(c.Seek(Table->MakeKey(up, {TDbfValue::FromNumber(1)}), dbfSeekNearest));
    EXPECT_EQ(c.RecNo(), 3u);
    EXPECT_FALSE(c.Seek(Table->MakeKey(up, {TDbfValue::FromNumber(2)}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 3u);
    c.SetOrder(down);
    TDbfKey high = Table->MakeKey(down, {TDbfValue::FromNumber(6)});
    c.SetRange(&high, nullptr);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
    int names = Table->FindTag("NAME");
    c.SetOrder(names);
    TDbfKey prefix = Table->MakeKey(names, {TDbfValue::FromText("n")}, true);
    TDbfKey upTo = Table->MakeKey(names, {TDbfValue::FromText("n4")});
    c.SetRange(&prefix, &upTo);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 2, 3, 4}));
}

// A range set anew starts from Bof, whatever record the cursor stood on, and
// counts its rows with either end open; a record edited out of it is no
// longer visible, and is again once edited back in; choosing the order again
// drops the range.
TEST_F(DbfOrders, ARangeStartsAtBofCountsItsRowsAndGoesWithItsOrder) {
    for (int i = 1; i <= 8; ++i) Add({std::to_string(i), "n" + std::to_string(i), std::to_string(i)});
    TDbfCursor c(Table);
    const int up = Table->FindTag("N");
    c.SetOrder(up);
    const TDbfKey from = Table->MakeKey(up, {TDbfValue::FromNumber(3)}),
                  to = Table->MakeKey(up, {TDbfValue::FromNumber(5)});
    ASSERT_TRUE(c.GotoRecord(4));
    c.SetRange(&from, &to);
    EXPECT_TRUE(c.Bof());
    EXPECT_TRUE(c.Next());
    EXPECT_EQ(c.RecNo(), 3u);
    c.SetRange(&from, nullptr);
    EXPECT_EQ(c.RecordCount(), 6u);
    c.SetRange(nullptr, &to);
    EXPECT_EQ(c.RecordCount(), 5u);

    c.SetRange(&from, &to);
    ASSERT_TRUE(c.GotoRecord(4));
    Table->Update(4, Row(*Table, {{"N", "7"}, {"NAME", "n4"}, {"COUNT", "4"}}).data());
    EXPECT_FALSE(c.Refresh());
    EXPECT_FALSE(c.OnRecord());
    EXPECT_FALSE(c.Accepts(4));
    EXPECT_EQ(c.RecordCount(), 2u);
    Table->Update(4, Row(*Table, {{"N", "4"}, {"NAME", "n4"}, {"COUNT", "4"}}).data());
    EXPECT_TRUE(c.Refresh());
    EXPECT_EQ(c.RecNo(), 4u);
    EXPECT_EQ(c.RecordCount(), 3u);

    c.SetOrder(up);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(c.RecordCount(), 8u);
}

TEST_F(DbfOrders, NavigationStopsOnTheCracksAndResumesAroundAVanishedRecord) {
    for (int i = 1; i <= 4; ++i) Add({std::to_string(i), "x", "0"});
    TDbfCursor c(Table), other(Table);
    c.SetOrder(Table->FindTag("N"));
    EXPECT_TRUE(c.Bof());
    EXPECT_FALSE(c.Prior());
    EXPECT_TRUE(c.Last());
    EXPECT_FALSE(c.Next());
    EXPECT_TRUE(c.Eof());
    EXPECT_TRUE(c.Prior());
    EXPECT_EQ(c.RecNo(), 4u);
    ASSERT_TRUE(c.GotoRecord(2));
    Table->Delete(2);  // through another holder: the cursor sees it at once
    EXPECT_FALSE(c.Refresh());
    EXPECT_FALSE(c.OnRecord());
    EXPECT_TRUE(c.Next());
    EXPECT_EQ(c.RecNo(), 3u);
    ASSERT_TRUE(c.GotoRecord(3));
    Table->Update(3, Row(*Table, {{"N", "0"}, {"NAME", "x"}, {"COUNT", "0"}}).data());
    EXPECT_TRUE(c.Refresh());
    EXPECT_TRUE(c.Next());  // the record moved to the front: its neighbour follows
    EXPECT_EQ(c.RecNo(), 1u);
    Table->Empty();
    EXPECT_FALSE(c.Next());
    EXPECT_FALSE(c.First());
    EXPECT_EQ(other.RecordCount(), 0u);
}

TEST(DbfOrderKinds, CaseInsensitiveMultiFieldDateAndExpressionOrders) {
    TTempFolder dir;
    TDbfTable::Create(dir / "kinds",
                      {{"NOMBRE", 'C', 8, 0}, {"TNC", 'C', 3, 0}, {"BORN", 'D', 8, 0}, {"EDAD", 'N', 3, 0}},
                      {{"UNOMBRE", "NOMBRE", false, true},
                       {"NOMTNC", "NOMBRE;TNC"},
                       {"BORN", "BORN", true},
                       {"BYTNC", "TNC+DTOS(BORN)", false, false, true},
                       {"UNOMTNC", "UPPER(NOMBRE)+TNC", false, false, true},
                       // Case means nothing to a date: its tag is kept, as a plain one.
                       {"UBORN", "BORN", false, true},
                       // Nor to a number.
                       {"UEDAD", "EDAD", false, true}});
    auto t = TDbfTable::Open(dir / "kinds");
    AppendRow(*t, {{"NOMBRE", "beta"}, {"TNC", "B"}, {"BORN", "20200101"}});
    AppendRow(*t, {{"NOMBRE", "\xC1lvaro"}, {"TNC", "A"}, {"BORN", "19991231"}});
    AppendRow(*t, {{"NOMBRE", "Beta"}, {"TNC", "A"}, {"BORN", ""}});
    AppendRow(*t, {{"NOMBRE", "alba"}, {"TNC", "B"}, {"BORN", "20200101"}});
    AppendRow(*t, {{"NOMBRE", "Beta"}, {"TNC", "0"}, {"BORN", "20210101"}});
    TDbfCursor c(t);
    struct Case {
        const char* tag;
        std::vector<uint32_t> order;
    } cases[] = {
        {"UNOMBRE", {4, 1, 3, 5, 2}},  // ALBA, BETA x3 in record order, then the accented capital (0xC1)
        {"NOMTNC", {5, 3, 4, 1, 2}},   // bytes: "Beta0" < "BetaA" < "alba" < "beta" < accented
        {"BORN", {5, 1, 4, 2, 3}},     // descending; the blank date last
        {"BYTNC", {5, 3, 2, 1, 4}},    // TNC, then the date as DTOS writes it
        {"UBORN", {3, 2, 1, 4, 5}},    // ascending; the blank date first
        {"UEDAD", {1, 2, 3, 4, 5}},    // every age is blank: record order
    };
    for (const Case& k : cases) {
        c.SetOrder(t->FindTag(k.tag));
        EXPECT_EQ(Walk(c), k.order) << k.tag;
    }
    TDbfOrderInfo ci = t->OrderInfo(t->FindTag("UNOMBRE"));
    EXPECT_EQ(ci.Fields, "NOMBRE");
    EXPECT_TRUE(ci.CaseInsensitive);
    EXPECT_FALSE(ci.IsExpression);
    EXPECT_EQ(ci.Expression, "UPPER(NOMBRE)");
    EXPECT_EQ(t->OrderInfo(t->FindTag("NOMTNC")).Fields, "NOMBRE;TNC");
    TDbfOrderInfo date = t->OrderInfo(t->FindTag("UBORN"));
    EXPECT_EQ(date.Fields, "BORN");
    EXPECT_FALSE(date.CaseInsensitive);
    TDbfOrderInfo ex = t->OrderInfo(t->FindTag("BYTNC"));
    EXPECT_TRUE(ex.IsExpression);
    EXPECT_EQ(ex.Fields, "");
    int upper = t->FindTag("UNOMBRE");
    c.SetOrder(upper);
    EXPECT_TRUE(c.Seek(t->MakeKey(upper, {TDbfValue::FromText("BE")}, true), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 1u);
    EXPECT_TRUE(c.Seek(t->MakeKey(upper, {TDbfValue::FromText("\xE1lvaro")}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 2u);
    // A blank date, sought as no value or as a blank text, finds the row without one.
    const int born = t->FindTag("BORN");
    c.SetOrder(born);
    for (const TDbfValue& blank : {TDbfValue(), TDbfValue::FromText("  ")}) {
        c.GotoRecord(1);
        EXPECT_TRUE(c.Seek(t->MakeKey(born, {blank}), dbfSeekExact));
        EXPECT_EQ(c.RecNo(), 3u);
    }
    // A computed key sought by its beginning, or whole.
    const int byTnc = t->FindTag("BYTNC");
    c.SetOrder(byTnc);
    EXPECT_TRUE(c.Seek(t->MakeKey(byTnc, {TDbfValue::FromText("B")}, true), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 1u);
    EXPECT_TRUE(c.Seek(t->MakeKey(byTnc, {TDbfValue::FromText("A  1999")}, true), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 2u);
    EXPECT_FALSE(c.Seek(t->MakeKey(byTnc, {TDbfValue::FromText("B")}), dbfSeekExact));
    EXPECT_TRUE(c.Seek(t->MakeKey(byTnc, {TDbfValue::FromText("B  20200101")}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 1u);
    // One with capitals is sought in capitals, whatever the text.
    const int byUpper = t->FindTag("UNOMTNC");
    c.SetOrder(byUpper);
    EXPECT_TRUE(c.Seek(t->MakeKey(byUpper, {TDbfValue::FromText("beta")}, true), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 5u);
    t->Flush();
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
}

TEST(DbfOrderKinds, FieldListsWithoutATagGetAnOrderKeptUpToDate) {
    TTempFolder dir;
    TDbfTable::Create(dir / "lists", {{"A", 'C', 2, 0}, {"B", 'N', 4, 0}}, {{"A", "A"}});
    auto t = TDbfTable::Open(dir / "lists");
    for (auto [a, b] : {std::pair{"x", "2"}, {"y", "1"}, {"x", "1"}}) AppendRow(*t, {{"A", a}, {"B", b}});
    EXPECT_EQ(t->OrderForFields("a"), t->FindTag("A"));  // a tag serves it
    int ab = t->OrderForFields("A;B");
    EXPECT_FALSE(t->OrderInfo(ab).Stored);
    EXPECT_EQ(t->OrderForFields(" a ; b "), ab);
    // Empty entries in the list are passed over.
    for (const char* spelling : {"A;;B", ";A;B", "A;B;"})
        EXPECT_EQ(t->OrderForFields(spelling), ab) << spelling;
    int bDown = t->OrderForFields("B", false, true);
    // A tag on the field serves neither the other direction nor capitals.
    const int aDown = t->OrderForFields("A", false, true), aUpper = t->OrderForFields("A", true);
    EXPECT_NE(aDown, t->FindTag("A"));
    EXPECT_NE(aUpper, t->FindTag("A"));
    // Nor is any of them a tag, by the names of its fields.
    EXPECT_EQ(t->FindTag("B"), -1);
    EXPECT_EQ(t->FindTag("A;B"), -1);
    TDbfCursor c(t);
    c.SetOrder(ab);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{3, 1, 2}));
    AppendRow(*t, {{"A", "x"}, {"B", "0"}});
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{4, 3, 1, 2}));
    c.SetOrder(bDown);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 2, 3, 4}));
    c.SetOrder(aDown);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{2, 1, 3, 4}));
    EXPECT_THROW(c.Seek(t->MakeKey(ab, {TDbfValue::FromText("x")}), dbfSeekExact),
                 EDBEngineError);  // another order's key
    c.SetOrder(ab);
    EXPECT_TRUE(c.Seek(t->MakeKey(ab, {TDbfValue::FromText("x"), TDbfValue::FromNumber(1)}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 3u);
    // A blank text for the number is sought as zero.
    EXPECT_TRUE(c.Seek(t->MakeKey(ab, {TDbfValue::FromText("x"), TDbfValue::FromText(" ")}), dbfSeekExact));
    EXPECT_EQ(c.RecNo(), 4u);
    EXPECT_THROW(
        t->MakeKey(ab, {TDbfValue::FromText("x"), TDbfValue::FromNumber(1), TDbfValue::FromNumber(1)}),
        EDBEngineError);
    EXPECT_THROW(t->OrderForFields("A;NOPE"), EDBEngineError);
    EXPECT_THROW(t->OrderInfo(t->OrderCount()), EDBEngineError);  // one past the last order
    t->Flush();
    EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});  // the in-memory orders stay out of the file
}

// Our index written for the rows as they were, and the rows since changed
// by another program (straight into the file, no index kept) or the index
// put back from an older copy: the orders start from the index as it
// stands and are brought to the rows, whether the table is opened afresh
// or held open with one order in use.
namespace {

struct TIndexLag {
    const char* Name;
    // What happens to the closed table (its .dbf and .mdx paths, the
    // offsets of a record's fields): another program's write, a copy.
    std::function<void(const std::string& Dbf, const std::string& Mdx)> Change;
};

// Another program's write of Text at Offset in record RecNo.
void Poke(std::string& Bytes, uint32_t RecNo, size_t Offset, const std::string& Text) {
    const size_t header = TableHeaderLength(Bytes);
    const size_t length = size_t(uint8_t(Bytes[10])) | size_t(uint8_t(Bytes[11])) << 8;
    Bytes.replace(header + size_t(RecNo - 1) * length + Offset, Text.size(), Text);
}

void SetCount(std::string& Bytes, uint32_t Count) {
    for (int i = 0; i < 4; ++i) Bytes[size_t(4 + i)] = char(Count >> (8 * i));
}

// A table of 3000 rows in no order of any of its three tags, written whole
// with its index (larger than the engine reads into memory at once).
void MakeThousandsOfRows(const std::string& Path) {
    TDbfTable::Create(Path, {{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"COUNT", 'N', 6, 0}},
                      {{"N", "N"}, {"NAME", "NAME"}, {"COUNT", "COUNT", true}});
    auto t = TDbfTable::Open(Path);
    t->BeginHold(true);
    for (int i = 1; i <= 3000; ++i)
        AppendRow(*t, {{"N", std::to_string((i * 7919) % 3001)},
                       {"NAME", "Nombre " + std::to_string((i * 31) % 977)},
                       {"COUNT", std::to_string(i % 13)}});
    t->EndHold();
    t->Flush();
}

}  // namespace

TEST(DbfOrdersFromALaggingIndex, AreBroughtToTheRowsAsTheyAreNow) {
    // Field offsets: the deletion flag, N at 1, NAME at 7, COUNT at 19.
    const std::vector<TIndexLag> cases = {
        {"keys rewritten in place",
         [](const std::string& Dbf, const std::string&) {
             std::string b = ReadBytes(Dbf);
             Poke(b, 5, 7, "aaaa        ");
             Poke(b, 700, 7, "zzzz        ");
             Poke(b, 2999, 1, "    -1");
             Poke(b, 1500, 19, "999999");
             Poke(b, 12, 0, "*");
             WriteBytes(Dbf, b);
         }},
        {"rows appended and counted",
         [](const std::string& Dbf, const std::string&) {
             std::string b = ReadBytes(Dbf);
             b.pop_back();  // the end mark
             // The flag, N (6), NAME (12), COUNT (6).
             b += std::string(" ") + " 12345" + "Mar\xEDn       " + "     1";
             b += std::string(" ") + "    -5" + "Abel        " + "   777";
             b += '\x1A';
             SetCount(b, 3002);
             WriteBytes(Dbf, b);
         }},
        {"so many rows appended that the orders are sorted anew at the last",
         [](const std::string& Dbf, const std::string&) {
             // Past 4096 and a 32nd of the rows whose keys changed or are
             // new, the keys are sorted anew rather than moved one by one:
             // 4325 new rows tip 7325 over at the very last row.
             std::string b = ReadBytes(Dbf);
             b.pop_back();  // the end mark
             for (uint32_t r = 3001; r <= 7325; ++r) {
                 char row[32];
                 std::snprintf(row, sizeof row, " %6u%-12s%6u", (r * 37) % 5003,
                               ("Otro " + std::to_string(r % 311)).c_str(), r % 17);
                 b += row;
             }
             b += '\x1A';
             SetCount(b, 7325);
             WriteBytes(Dbf, b);
         }},
        {"the count lowered",
         [](const std::string& Dbf, const std::string&) {
             std::string b = ReadBytes(Dbf);
             SetCount(b, 2950);
             WriteBytes(Dbf, b);
         }},
        {"the count lowered in the tick of our last write, the file's size and time kept",
         [](const std::string& Dbf, const std::string&) {
             InOurTick(Dbf, [&] {
                 std::string b = ReadBytes(Dbf);
                 SetCount(b, 2950);
                 WriteBytes(Dbf, b);
             });
         }},
        {"an older index copied back",
         [](const std::string& Dbf, const std::string& Mdx) {
             const std::string old = ReadBytes(Mdx);
             {
                 auto t = TDbfTable::Open(Dbf);
                 for (uint32_t r = 1; r <= 3000; r += 97)
                     t->Update(
                         r,
                         Row(*t, {{"N", std::to_string(3000 - r)}, {"NAME", "Otro"}, {"COUNT", "5"}}).data());
                 t->Delete(3);
                 AppendRow(*t, {{"N", "0"}, {"NAME", "Nueva"}, {"COUNT", "1"}});
                 t->Flush();
             }
             WriteBytes(Mdx, old);
         }},
        {"the index cut half way",
         [](const std::string&, const std::string& Mdx) {
             const std::string b = ReadBytes(Mdx);
             WriteBytes(Mdx, b.substr(0, b.size() / 2));
         }},
    };
    for (const bool heldOpen : {false, true}) {
        for (const TIndexLag& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (heldOpen ? ", the table held open" : ", opened afresh"));
            TTempFolder dir;
            const std::string path = dir / "ord";
            MakeThousandsOfRows(path);
            std::shared_ptr<TDbfTable> t;
            if (heldOpen) {
                // One order in use; the others still to load from the index.
                t = TDbfTable::Open(path);
                TDbfCursor c(t);
                c.SetOrder(t->FindTag("NAME"));
                ASSERT_EQ(Walk(c).size(), 3000u);
                OurTickEnds();
            }
            c.Change(path + ".dbf", path + ".mdx");
            OurTickEnds();
            if (t) {
                // The cursor's next look takes the change in.
                TDbfCursor c(t);
                c.SetOrder(t->FindTag("NAME"));
                c.First();
            } else {
                t = TDbfTable::Open(path);
            }
            EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
            // And kept so through a write of ours and the index it writes.
            t->Update(7, Row(*t, {{"N", "3"}, {"NAME", "Bea"}, {"COUNT", "4"}}).data());
            t->Flush();
            t.reset();
            t = TDbfTable::Open(path, dbfReadOnly);
            EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
        }
    }
}

namespace {

// The operating system's files, where a read of a .dbf's records that starts
// at or past CutAt finds the file ended there, once: another program's copy
// of the table over it, half way at that moment.
class TCutOnceFs : public TNativeFsLayer {
public:
    uint64_t CutAt = UINT64_MAX;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override {
        class TFile : public TForwardingFile {
        public:
            TFile(std::unique_ptr<TDbfFile> Inner, uint64_t& CutAt)
                : TForwardingFile(std::move(Inner)), FCutAt(CutAt) {}
            size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
                if (Offset < FCutAt || Count < 65536) return TForwardingFile::Read(Offset, Buffer, Count);
                FCutAt = UINT64_MAX;
                return 0;
            }

        private:
            uint64_t& FCutAt;
        };
        auto file = Native().Open(Path, Writable);
        if (!Path.ends_with(".dbf")) return file;
        return std::make_unique<TFile>(std::move(file), CutAt);
    }
};

}  // namespace

// Another program rewrites the names of thousands of rows while our order by
// name is in use, and our reading of the rows finds the file cut short half
// way (its copy was not done): whatever that look makes of it, the next one
// lists every row in the order of the names the rows hold now, none where
// the names of before put it.
TEST(DbfOrdersFromALaggingIndex, ALookCutShortWhileTakingInManyChangedKeysLeavesNoOrderHalfMade) {
    TTempFolder dir;
    const std::string path = dir / "big";
    const uint32_t rows = 6000;
    auto name = [](char Letter, uint32_t I) {
        std::string digits = std::to_string(I);
        return Letter + std::string(6 - digits.size(), '0') + digits;
    };
    TDbfTable::Create(path, {{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"PAD", 'C', 240, 0}},
                      {{"NAME", "NAME"}});
    {
        auto t = TDbfTable::Open(path);
        t->BeginHold(true);
        for (uint32_t i = 1; i <= rows; ++i)
            AppendRow(*t, {{"N", std::to_string(i)}, {"NAME", name('A', i)}});
        t->EndHold();
        t->Flush();
    }
    OurTickEnds();
    TCutOnceFs fs;
    auto t = TDbfTable::Open(path, dbfReadOnly, &fs);
    {
        TDbfCursor c(t);
        c.SetOrder(t->OrderForFields("NAME"));
        ASSERT_EQ(Walk(c).size(), rows);
    }
    // Every name rewritten, so that the order by name runs backwards.
    std::string b = ReadBytes(path + ".dbf");
    for (uint32_t r = 1; r <= rows; ++r) Poke(b, r, 7, name('B', rows - r));
    WriteBytes(path + ".dbf", b);
    OurTickEnds();
    // Cut past the rows of a few runs of reading, more than the moves an
    // order takes one by one.
    const uint64_t header = uint64_t(t->State().HeaderLength), length = uint64_t(t->RecordLength());
    fs.CutAt = header + uint64_t(rows * 3 / 4) * length;
    Outcome([&] {
        TDbfCursor c(t);
        c.SetOrder(t->OrderForFields("NAME"));
        c.First();
    });
    ASSERT_EQ(fs.CutAt, UINT64_MAX);  // the reading was cut
    TDbfCursor c(t);
    c.SetOrder(t->OrderForFields("NAME"));
    const std::vector<uint32_t> walked = Walk(c);
    ASSERT_EQ(walked.size(), rows);
    EXPECT_EQ(walked.front(), rows);
    EXPECT_EQ(walked.back(), 1u);
    EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
}

// An index another program removes or damages while the table is open, its
// rows left as they were: a tag not used yet, whose keys were to come from
// that index, is made from the rows when it is first wanted, and every
// student is listed in its order.
TEST(DbfOrdersFromALaggingIndex, AnIndexGoneOrUnreadableAfterTheOpeningIsMadeFromTheRows) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"removed", [](const std::string& Mdx) { std::remove(Mdx.c_str()); }},
        {"cut inside its header",
         [](const std::string& Mdx) { WriteBytes(Mdx, ReadBytes(Mdx).substr(0, 100)); }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        TTempFolder dir;
        const std::string path = dir / "ord";
        MakeThousandsOfRows(path);
        ASSERT_GT(ReadBytes(path + ".mdx").size(), TMdxReader::WholeBytes);
        OurTickEnds();
        auto t = TDbfTable::Open(path, dbfReadOnly);
        {
            TDbfCursor c(t);
            c.SetOrder(t->FindTag("NAME"));
            ASSERT_EQ(Walk(c).size(), 3000u);
        }
        ASSERT_TRUE(t->State().MdxTrusted);
        damage(path + ".mdx");
        for (const char* tag : {"N", "COUNT"}) {
            TDbfCursor c(t);
            c.SetOrder(t->FindTag(tag));
            EXPECT_EQ(Walk(c).size(), 3000u) << tag;
        }
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    }
}

// A key made of a value in another form than the one stored finds the rows
// of that value: minus zero those of zero, a date with a time of day those
// of its day, "y" for yes the true ones. A logical field that another
// program filled with Y or y for yes (as dBase allows) orders those rows
// with the T ones.
TEST(DbfOrderKinds, AValueInAnotherFormFindsTheRowsOfThatValue) {
    TTempFolder dir;
    const std::string path = dir / "forms";
    TDbfTable::Create(path, {{"N", 'N', 6, 1}, {"BORN", 'D', 8, 0}, {"FLAG", 'L', 1, 0}},
                      {{"N", "N"}, {"BORN", "BORN"}});
    // FLAG as the other program leaves it (at 15: the flag, N and BORN before it).
    const std::vector<std::tuple<const char*, const char*, const char*>> rows = {
        {"2.5", "20240301", "F"}, {"0", "20240302", "y"},  {"-1", "20240229", "N"}, {"0", "20240301", "Y"},
        {"1", "", " "},           {"-2", "20240303", "t"}, {"3", "20240304", "T"},
    };
    {
        auto t = TDbfTable::Open(path);
        for (const auto& [n, born, flag] : rows) AppendRow(*t, {{"N", n}, {"BORN", born}});
    }
    std::string bytes = ReadBytes(path + ".dbf");
    for (size_t r = 0; r < rows.size(); ++r) Poke(bytes, uint32_t(r + 1), 15, std::get<2>(rows[r]));
    WriteBytes(path + ".dbf", bytes);
    auto t = TDbfTable::Open(path);
    TDbfCursor c(t);
    const int flag = t->OrderForFields("FLAG");
    c.SetOrder(flag);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 3, 5, 2, 4, 6, 7}));
    double day = 0;
    ASSERT_TRUE(DbfParseDate("20240301", day));
    const struct {
        const char* What;
        int Order;
        TDbfValue Value;
        uint32_t RecNo;
    } seeks[] = {
        {"minus zero", t->FindTag("N"), TDbfValue::FromNumber(-0.0), 2},
        {"a date at a quarter to six in the evening", t->FindTag("BORN"), TDbfValue::FromDate(day + 0.74), 1},
        {"y", flag, TDbfValue::FromText("y"), 2},
        {"Y", flag, TDbfValue::FromText("Y"), 2},
    };
    for (const auto& s : seeks) {
        c.SetOrder(s.Order);
        ASSERT_TRUE(c.Seek(t->MakeKey(s.Order, {s.Value}), dbfSeekExact)) << s.What;
        EXPECT_EQ(c.RecNo(), s.RecNo) << s.What;
    }
}

// A batch refused because another program is between its rows and its
// count leaves the orders to the rows the file held: a walk by an order,
// while the file still cannot be taken in, meets no row of the batch.
TEST(DbfOrder, ABatchRefusedWhileTheFileIsBeingWrittenLeavesItsRowsOutOfTheOrders) {
    TTempFolder dir;
    const std::string path = dir / "alum";
    TDbfTable::Create(path, {{"N", 'N', 6, 0}, {"NAME", 'C', 12, 0}}, {{"NAME", "NAME"}});
    {
        auto t = TDbfTable::Open(path);
        for (const char* n : {"B", "C", "D"}) AppendRow(*t, {{"N", "1"}, {"NAME", n}});
        t->Flush();
    }
    auto t = TDbfTable::Open(path);
    TDbfCursor c(t);
    c.SetOrder(t->OrderForFields("NAME"));
    ASSERT_EQ(Walk(c), (std::vector<uint32_t>{1, 2, 3}));
    t->BeginHold(true);
    AppendRow(*t, {{"N", "2"}, {"NAME", "A"}});
    std::string b = ReadBytes(path + ".dbf");
    SetCount(b, 9);
    WriteBytes(path + ".dbf", b);
    EXPECT_EQ(Outcome([&] { t->EndHold(); }).substr(0, 5), std::to_string(dbeInterrupted));
    std::vector<uint32_t> walked;
    EXPECT_EQ(Outcome([&] { walked = Walk(c); }), "ok");
    EXPECT_EQ(walked, (std::vector<uint32_t>{1, 2, 3}));
}

// An index too large to be kept in memory when it was found to fit is read
// again when an order is first wanted: an older copy put back over it
// meanwhile (the .dbf untouched) lacks the last row, and the order is made
// from the rows instead.
TEST(DbfOrdersFromALaggingIndex, ALargeIndexPutBackSinceTheOpeningIsNotReadForTheOrders) {
    TTempFolder dir;
    MakeThousandsOfRows(dir / "t");
    const std::string older = ReadBytes(dir / "t.mdx");
    ASSERT_GT(older.size(), TMdxReader::WholeBytes);
    AppendRow(*TDbfTable::Open(dir / "t"), {{"N", "5"}, {"NAME", "Abel"}, {"COUNT", "1"}});
    auto t = TDbfTable::Open(dir / "t", dbfReadOnly);
    ASSERT_TRUE(t->State().MdxTrusted);
    WriteBytes(dir / "t.mdx", older);
    TDbfCursor c(t);
    c.SetOrder(t->FindTag("NAME"));
    const std::vector<uint32_t> walked = Walk(c);
    EXPECT_EQ(walked.size(), 3001u);
    EXPECT_EQ(walked.empty() ? 0u : walked.front(), 3001u);
}
