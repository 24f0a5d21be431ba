// Filters: text expressions, the data-aware library's filter blocks and
// record callbacks, as cursors apply them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "DbTestSupport.h"
#include "platform/db/DbfFilter.h"
#include "platform/rtl/DateTime.h"

namespace {

class DbfFilters : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfTable::Create(Dir / "f",
                          {{"N", 'N', 6, 0},
                           {"TNC", 'C', 9, 0},
                           {"TIPO", 'N', 6, 0},
                           {"NOMBRE", 'C', 20, 0},
                           {"REPITE", 'L', 1, 0},
                           {"FECHA", 'D', 8, 0},
                           {"HORAS", 'N', 20, 4},
                           {"NOTE", 'M', 10, 0}},
                          {{"NOMBRE", "NOMBRE"}});
        T = TDbfTable::Open(Dir / "f");
        AppendRow(*T, {{"N", "1"},
                       {"TNC", "1ESO1"},
                       {"TIPO", "1"},
                       {"NOMBRE", "Juan"},
                       {"REPITE", "T"},
                       {"FECHA", "20240115"},
                       {"HORAS", "2.5"},
                       {"NOTE", "apuntes"}});
        AppendRow(*T, {{"N", "2"},
                       {"TNC", "1ESO1"},
                       {"TIPO", "2"},
                       {"NOMBRE", "juana"},
                       {"REPITE", "F"},
                       {"FECHA", "20230101"},
                       {"HORAS", "4"}});
        AppendRow(*T, {{"N", "3"}, {"TNC", "2ESO1"}, {"TIPO", "1"}, {"NOMBRE", "Julia O'Neil"}});
        AppendRow(*T,
                  {{"N", "4"}, {"TNC", "1ESO1"}, {"NOMBRE", "\xC1lvaro"}, {"REPITE", "T"}, {"HORAS", "1"}});
        AppendRow(*T, {{"N", "5"}, {"TNC", "2ESO1"}, {"TIPO", "3"}, {"NOMBRE", "Ju*"}, {"REPITE", "F"}});
        AppendRow(*T, {{"N", "6"}, {"TIPO", "1"}});
        T->Delete(AppendRow(*T, {{"N", "7"}, {"TNC", "1ESO1"}, {"TIPO", "1"}, {"NOMBRE", "Juan"}}));
    }
    // The N of the rows a cursor shows under the filter, in physical order.
    std::vector<int> Matching(std::shared_ptr<const TDbfFilter> Filter) {
        TDbfCursor c(T);
        c.AddFilter(TDbfFilter::AsRecordFilter(std::move(Filter)));
        std::vector<int> ns;
        for (bool on = c.First(); on; on = c.Next()) ns.push_back(int(T->GetNumber(c.Record(), 0)));
        EXPECT_EQ(c.RecordCount(), ns.size());
        return ns;
    }

    TTempFolder Dir;
    std::shared_ptr<TDbfTable> T;
};

}  // namespace

TEST_F(DbfFilters, TextExpressionsSelectTheRowsTheProgramExpects) {
    struct Case {
        const char* expression;
        std::vector<int> rows;
    } cases[] = {
        {"TNC='1ESO1'", {1, 2, 4}},
        {"TNC='1ESO1' and TIPO='1'", {1}},  // a quoted constant against a numeric field
        {"TNC='1ESO1' AND TIPO=1", {1}},
        {"tnc = '1ESO1' and (TIPO='1' or TIPO='2')", {1, 2}},
        {"NOT TNC='1ESO1'", {3, 5, 6}},
        {"NOMBRE='Ju*'", {1, 3, 5}},  // the trailing "*" matches a beginning
        {"NOMBRE='Juan'", {1}},       // exact and case-sensitive; the deleted Juan stays hidden
        {"NOMBRE='Jua'", {}},
        {"NOMBRE<>'Ju*'", {2, 4, 6}},
        {"NOMBRE='Julia O''Neil'", {3}},
        {"NOMBRE = \"Julia O'Neil\"", {3}},
        {"NOMBRE=''", {6}},
        {"NOMBRE > 'Julia' and NOMBRE < 'juana'", {3}},  // bytes: upper case before lower case
        {"TIPO=''", {4}},                                // the blank number
        {"TIPO<>''", {1, 2, 3, 5, 6}},
        {"TIPO IS NULL", {4}},
        {"TIPO IS NOT NULL", {1, 2, 3, 5, 6}},
        {"TIPO >= 2", {2, 5}},  // a blank number is no number
        {"TIPO < 2", {1, 3, 6}},
        {"HORAS = 2.5", {1}},
        {"HORAS > '1'", {1, 2}},
        {"REPITE = TRUE", {1, 4}},
        {"REPITE='F'", {2, 3, 5, 6}},  // a blank logical reads false
        {"FECHA > '2023-06-30'", {1}},
        {"FECHA < '20240101'", {2}},
        {"FECHA = '15/01/2024'", {1}},
        {"NOTE = 'apuntes'", {1}},
        {"[TNC] = '2ESO1'", {3, 5}},
        {"N > 2 AND N < 5 OR N = 6", {3, 4, 6}},  // AND binds tighter than OR
        {"N = 1 OR N = 2 AND TIPO = 2", {1, 2}},
        {"'1ESO1' = TNC", {1, 2, 4}},
        {"TIPO = N", {1, 2}},
        {"TIPO < N", {3, 5, 6}},
        {"1 = 1", {1, 2, 3, 4, 5, 6}},
        {"TIPO > -1", {1, 2, 3, 5, 6}},  // a negative constant
        {"HORAS > -.5", {1, 2, 4}},
        {"TNC='1ESO1'\r\nAND\tTIPO=1", {1}},  // a filter written over several lines
        {"NOMBRE > 'Ju*'", {1, 2, 3, 4}},     // "*" is a beginning to = and <> only
        {"NOMBRE <= 'Ju*'", {5, 6}},
        {"FECHA = FECHA", {1, 2}},      // a blank date is no date, against a date field too
        {"REPITE = ''", {2, 3, 5, 6}},  // a blank constant reads false, as a blank logical does
        {"REPITE = 1", {1, 4}},         // a number is true unless it is 0
        {"REPITE = 0", {2, 3, 5, 6}},
        {"REPITE = -1", {1, 4}},   // a negative number is true as well
        {"REPITE = 'Y'", {1, 4}},  // Y and N as well as T and F, in either case
        {"REPITE = 'n'", {2, 3, 5, 6}},
        {"'x' IS NULL", {}},  // a constant is never null
        {"'' IS NOT NULL", {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matching(DbfCompileFilter(*T, c.expression)), c.rows) << c.expression;
}

// A number that begins with a nine reads as any other number.
TEST_F(DbfFilters, ANumberThatBeginsWithANineIsANumber) {
    for (const char* expression : {"N < 9", "9 > N", "N < 95"})
        EXPECT_EQ(Matching(DbfCompileFilter(*T, expression)), (std::vector<int>{1, 2, 3, 4, 5, 6}))
            << expression;
}

// "5 < N" asks for N > 5: with the constant first, the comparison is turned.
TEST_F(DbfFilters, AConstantOnTheLeftMirrorsTheComparison) {
    struct Case {
        const char* expression;
        const char* fieldFirst;
        std::vector<int> rows;
        TDbfFilterOptions options = {};
    } cases[] = {
        {"2 < TIPO", "TIPO > 2", {5}},
        {"2 > TIPO", "TIPO < 2", {1, 3, 6}},  // the blank number matches neither way
        {"2 <= TIPO", "TIPO >= 2", {2, 5}},
        {"2 >= TIPO", "TIPO <= 2", {1, 2, 3, 6}},
        {"'2' < TIPO", "TIPO > '2'", {5}},
        {"3 <> N", "N <> 3", {1, 2, 4, 5, 6}},
        {"2.5 <= HORAS", "HORAS >= 2.5", {1, 2}},
        {"0 < N AND 3 > N", "N > 0 AND N < 3", {1, 2}},
        {"'20240101' > FECHA", "FECHA < '20240101'", {2}},
        {"'2023-06-30' <= FECHA", "FECHA >= '2023-06-30'", {1}},
        {"'Julia' < NOMBRE", "NOMBRE > 'Julia'", {2, 3, 4}},
        {"'Juan' >= NOMBRE", "NOMBRE <= 'Juan'", {1, 5, 6}},
        {"'JULIA' < NOMBRE", "NOMBRE > 'JULIA'", {3, 4}, {true, false}},
        {"FALSE < REPITE", "REPITE > FALSE", {1, 4}},
        {"1 < 2", "2 > 1", {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matching(DbfCompileFilter(*T, c.expression, c.options)), c.rows) << c.expression;
        EXPECT_EQ(Matching(DbfCompileFilter(*T, c.fieldFirst, c.options)), c.rows) << c.fieldFirst;
    }
}

TEST_F(DbfFilters, OptionsFoldCaseAndTurnOffPartialMatching) {
    TDbfFilterOptions fold{true, false}, literal{false, true};
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOMBRE='JUAN'", fold)), (std::vector<int>{1}));
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOMBRE='ju*'", fold)), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOMBRE='\xE1lvaro'", fold)), (std::vector<int>{4}));
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOMBRE='Ju*'", literal)), (std::vector<int>{5}));
}

TEST_F(DbfFilters, BadExpressionsAreRefusedWithTheirText) {
    struct Case {
        const char* expression;
        int code;
    } cases[] = {
        {"", dbeFilterSyntax},
        {"TNC=", dbeFilterSyntax},
        {"TNC='1ESO1", dbeFilterSyntax},
        {"(TNC='x'", dbeFilterSyntax},
        {"TNC='x' TIPO='1'", dbeFilterSyntax},
        {"TNC=='x'", dbeFilterSyntax},
        {"TNC = 'x' AND", dbeFilterSyntax},
        {"TNC # 'x'", dbeFilterSyntax},
        {"TIPO='x'", dbeFilterSyntax},
        {"FECHA='yesterday'", dbeFilterSyntax},
        {"REPITE='maybe'", dbeFilterSyntax},
        {"TIPO IS 3", dbeFilterSyntax},
        {"NOPE='x'", dbeFieldNotFound},
    };
    for (const Case& c : cases) {
        try {
            DbfCompileFilter(*T, c.expression);
            ADD_FAILURE() << c.expression << " was accepted";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.expression;
            EXPECT_NE(e.Message().find(c.expression), std::string::npos) << e.Message();
        }
    }
}

// The refusal says what is missing and before which token: a value after a
// comparison, a comparison after a value; or which character has no place.
TEST_F(DbfFilters, BadExpressionsSayWhatIsMissingWhere) {
    const struct {
        const char* expression;
        const char* why;
    } cases[] = {
        {"TNC=", "falta un valor en la posici\xF3n 5"},
        {"(TNC= )", "falta un valor antes de ')' en la posici\xF3n 7"},
        {"TNC", "falta una comparaci\xF3n en la posici\xF3n 4"},
        {"TNC 'x'", "falta una comparaci\xF3n antes de 'x' en la posici\xF3n 5"},
        {"TNC='x' AND TIPO 1", "falta una comparaci\xF3n antes de '1' en la posici\xF3n 18"},
        {"TNC # 'x'", "sobra '#' en la posici\xF3n 5"},
    };
    for (const auto& c : cases) {
        try {
            DbfCompileFilter(*T, c.expression);
            ADD_FAILURE() << c.expression << " was accepted";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Message(),
                      "Expresi\xF3n de filtro no v\xE1lida \"" + std::string(c.expression) + "\": " + c.why);
        }
    }
}

// An expression nested deeper than the parser follows, by parentheses or by
// NOTs, is refused with its reason; one that reaches the deepest level still
// filters.
TEST_F(DbfFilters, TextExpressionsNestedTooDeepAreRefused) {
    // Levels opened before TNC='2ESO1', which takes one more of its own.
    const auto nest = [](int Levels, bool Nots) {
        std::string e;
        for (int i = 0; i < Levels; ++i) e += Nots ? "NOT " : "(";
        return e + "TNC='2ESO1'" + (Nots ? "" : std::string(size_t(Levels), ')'));
    };
    for (bool nots : {false, true}) {
        // 199 NOTs say NOT TNC='2ESO1'.
        const std::vector<int> rows = nots ? std::vector<int>{1, 2, 4, 6} : std::vector<int>{3, 5};
        EXPECT_EQ(Matching(DbfCompileFilter(*T, nest(199, nots))), rows) << "NOTs: " << nots;
        try {
            DbfCompileFilter(*T, nest(200, nots));
            ADD_FAILURE() << "200 levels were accepted; NOTs: " << nots;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeFilterSyntax);
            EXPECT_NE(e.Message().find("la expresi\xF3n anida demasiados niveles"), std::string::npos)
                << e.Message().substr(e.Message().rfind('"'));
        }
    }
}

TEST_F(DbfFilters, CursorFiltersCombineAndCanBeSwitched) {
    TDbfCursor c(T);
    int byCourse = c.AddFilter(TDbfFilter::AsRecordFilter(DbfCompileFilter(*T, "TNC='1ESO1'")));
    int calls = 0;
    int callback = c.AddFilter([&](const char* rec) {
        ++calls;
        return T->GetNumber(rec, 0) != 2;
    });
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 4}));
    EXPECT_GT(calls, 0);
    c.SetFilterActive(byCourse, false);
    EXPECT_EQ(c.RecordCount(), 5u);
    c.RemoveFilter(callback);
    EXPECT_EQ(c.RecordCount(), 6u);
    c.SetFilterActive(byCourse, true);
    EXPECT_EQ(c.RecordCount(), 3u);
    AppendRow(*T, {{"N", "8"}, {"TNC", "1ESO1"}});  // counts follow the table
    EXPECT_EQ(c.RecordCount(), 4u);
    // A row this program changes is judged again, the first record's too.
    T->Update(1, WithText(*T, RecordOf(*T, 1), "TNC", "2ESO1").data());
    T->Update(3, WithText(*T, RecordOf(*T, 3), "TNC", "1ESO1").data());
    EXPECT_EQ(c.RecordCount(), 4u);
    EXPECT_EQ(Walk(c), (std::vector<uint32_t>{2, 3, 4, 8}));
    c.AddFilter([](const char*) -> bool { throw EDatabaseError("from the callback"); });
    EXPECT_THROW(c.First(), EDatabaseError);
}

// A screen counts its rows, then the user filters them (or takes a filter
// off): the count, the place of a record and the record at a place follow
// the filters as they are now, in record order and along an index, never
// the rows the cursor counted before the change.
TEST_F(DbfFilters, CountsAndPlacesFollowAFilterChangedAfterTheCursorCounted) {
    const std::vector<uint32_t> all{1, 2, 3, 4, 5, 6}, firstYear{1, 2, 4};
    enum TChange { Added, SwitchedOn, SwitchedOff, Removed };
    const struct {
        const char* What;
        TChange Change;
        std::vector<uint32_t> Before, After;
    } cases[] = {
        {"a filter added", Added, all, firstYear},
        {"a filter switched on", SwitchedOn, all, firstYear},
        {"a filter switched off", SwitchedOff, firstYear, all},
        {"a filter removed", Removed, firstYear, all},
    };
    for (const auto& c : cases)
        for (int order : {-1, T->FindTag("NOMBRE")}) {
            SCOPED_TRACE(std::string(c.What) + (order < 0 ? ", record order" : ", along NOMBRE"));
            TDbfCursor cursor(T);
            cursor.SetOrder(order);
            auto course = [&] { return TDbfFilter::AsRecordFilter(DbfCompileFilter(*T, "TNC='1ESO1'")); };
            const int handle = c.Change == Added ? 0 : cursor.AddFilter(course(), c.Change != SwitchedOn);
            ASSERT_EQ(cursor.RecordCount(), c.Before.size());
            ASSERT_TRUE(cursor.First());
            ASSERT_EQ(cursor.SequenceNumber(), 1u);
            switch (c.Change) {
            case Added: cursor.AddFilter(course()); break;
            case SwitchedOn: cursor.SetFilterActive(handle, true); break;
            case SwitchedOff: cursor.SetFilterActive(handle, false); break;
            case Removed: cursor.RemoveFilter(handle); break;
            }
            const std::vector<uint32_t> walk = Walk(cursor);
            std::vector<uint32_t> sorted = walk;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, c.After);
            EXPECT_EQ(cursor.RecordCount(), walk.size());
            for (size_t i = 0; i < walk.size(); ++i) {
                ASSERT_TRUE(cursor.GotoSequenceNumber(uint32_t(i + 1)));
                EXPECT_EQ(cursor.RecNo(), walk[i]) << "place " << i + 1;
                EXPECT_EQ(cursor.SequenceNumber(), i + 1) << "record " << walk[i];
            }
        }
}

// A memo field may point at a memo that holds no text (another program
// emptied it in place): IS NULL finds it blank, as it finds a blank field.
TEST_F(DbfFilters, AMemoThatHoldsNoTextIsNull) {
    const uint32_t r = AppendRow(*T, {{"N", "8"}, {"NOTE", "x"}});
    const TDbfFieldDef& note = T->Field(T->FieldIndex("NOTE"));
    const size_t block = std::stoul(std::string(RecordOf(*T, r).data() + note.Offset, size_t(note.Length)));
    T.reset();
    std::string dbt = ReadBytes(Dir / "f.dbt");
    dbt[block * 512] = '\x1A';
    WriteBytes(Dir / "f.dbt", dbt);
    T = TDbfTable::Open(Dir / "f");
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOTE IS NULL")), (std::vector<int>{2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOTE IS NOT NULL")), (std::vector<int>{1}));
}

// A filter whose answers change without its being switched on again (it
// asks more than the record) leaves the cursor's map behind; a place past
// the last still gives the last record it lets through.
TEST_F(DbfFilters, APlacePastTheEndGivesTheLastRecordEvenAfterAFilterChangedItsMind) {
    TDbfCursor c(T);
    bool hideSix = false;
    c.AddFilter([&](const char* Record) { return !hideSix || T->GetNumber(Record, 0) != 6; });
    EXPECT_EQ(c.RecordCount(), 6u);
    hideSix = true;
    EXPECT_TRUE(c.GotoSequenceNumber(6));
    EXPECT_EQ(c.RecNo(), 5u);
}

// --- binary filter blocks, laid out as the data-aware library's parser writes them ---

namespace {

struct TExpr {
    uint32_t Op = 0;  // two-operand node
    std::shared_ptr<TExpr> L, R;
    std::string Field;  // field node
    uint16_t Type = 0;  // constant node
    std::string Value;
};
using PExpr = std::shared_ptr<TExpr>;

PExpr Fld(const char* Name) {
    auto e = std::make_shared<TExpr>();
    e->Field = Name;
    return e;
}
PExpr Const(uint16_t Type, std::string Bytes) {
    auto e = std::make_shared<TExpr>();
    e->Type = Type;
    e->Value = std::move(Bytes);
    return e;
}
template <class T>
std::string Bytes(T V) {
    std::string s(sizeof V, '\0');
    std::memcpy(s.data(), &V, sizeof V);
    return s;
}
PExpr Str(const std::string& S) { return Const(1, S + '\0'); }
PExpr Flt(double V) { return Const(7, Bytes(V)); }
PExpr Bin(uint32_t Op, PExpr L, PExpr R) {
    auto e = std::make_shared<TExpr>();
    e->Op = Op;
    e->L = std::move(L);
    e->R = std::move(R);
    return e;
}
constexpr uint32_t Eq = 3, Ne = 4, Gt = 5, Lt = 6, Ge = 7, Le = 8, And = 10, Or = 11, MinusUnary = 15,
                   Mul = 18, Div = 19, Sub = 17;

int CountNodes(const TExpr& E) { return 1 + (E.L ? CountNodes(*E.L) + CountNodes(*E.R) : 0); }

void Put16(std::string& S, size_t At, uint32_t V) {
    S[At] = char(V);
    S[At + 1] = char(V >> 8);
}
void Put32(std::string& S, size_t At, uint32_t V) {
    for (int i = 0; i < 4; ++i) S[At + i] = char(V >> (8 * i));
}

// Post-order, each node in the next slot counting down from the last; the
// root ends in slot 0. Header: version, total size, node count, node start,
// literal start; 1000 bytes of literal room, or as many as the literals take.
std::string Block(const PExpr& Root) {
    const int n = CountNodes(*Root);
    std::string nodes(size_t(14 * n), '\0'), literals;
    int next = n - 1, fields = 0;
    std::function<uint32_t(const TExpr&)> write = [&](const TExpr& e) -> uint32_t {
        uint32_t left = 0, right = 0;
        if (e.L) {
            left = write(*e.L);
            right = write(*e.R);
        }
        size_t at = size_t(14 * next--);
        if (e.L) {
            Put32(nodes, at, 2);
            Put32(nodes, at + 4, e.Op);
            Put16(nodes, at + 8, left);
            Put16(nodes, at + 10, right);
        } else if (!e.Field.empty()) {
            Put32(nodes, at, 4);
            Put32(nodes, at + 4, 13);
            Put16(nodes, at + 8, uint32_t(++fields));
            Put16(nodes, at + 10, uint32_t(literals.size()));
            literals += e.Field + '\0';
        } else {
            Put32(nodes, at, 5);
            Put32(nodes, at + 4, 14);
            Put16(nodes, at + 8, e.Type);
            Put16(nodes, at + 10, uint32_t(e.Value.size()));
            Put16(nodes, at + 12, uint32_t(literals.size()));
            literals += e.Value;
        }
        return uint32_t(at);
    };
    write(*Root);
    std::string block(10, '\0');
    Put16(block, 0, 1);
    Put16(block, 2, uint32_t(10 + nodes.size() + literals.size()));
    Put16(block, 4, uint32_t(n));
    Put16(block, 6, 10);
    Put16(block, 8, uint32_t(10 + nodes.size()));
    block += nodes + literals;
    block.resize(10 + nodes.size() + std::max<size_t>(literals.size(), 1000), '\0');
    return block;
}

}  // namespace

TEST_F(DbfFilters, FilterBlocksEvaluateWhatTheParserWrites) {
    const int32_t jan15 = 45306 + DateDelta, jan1 = 45292 + DateDelta;
    std::string bcdOne(34, '\0');
    bcdOne[0] = 3;  // three digits, two of them decimals: 1.00
    bcdOne[1] = 2;
    bcdOne[2] = 0x10;
    std::string bcdMinusOne = bcdOne;
    bcdMinusOne[1] = char(2 | 0x80);   // the sign bit
    std::string bcdNineteen = bcdOne;  // 1.90: every digit a BCD digit, 9 the highest
    bcdNineteen[2] = 0x19;
    struct Case {
        const char* what;
        PExpr root;
        std::vector<int> rows;
    } cases[] = {
        {"NOMBRE = \"Juan\"", Bin(Eq, Fld("NOMBRE"), Str("Juan")), {1}},
        {"TNC = \"1ESO1\" AND TIPO = 1",
         Bin(And, Bin(Eq, Fld("TNC"), Str("1ESO1")), Bin(Eq, Fld("TIPO"), Flt(1))),
         {1}},
        {"N = 1 OR N = 2 AND TIPO = 2, grouped left to right",
         Bin(And, Bin(Or, Bin(Eq, Fld("N"), Flt(1)), Bin(Eq, Fld("N"), Flt(2))),
             Bin(Eq, Fld("TIPO"), Flt(2))),
         {2}},
        {"(HORAS)*(2) > 4", Bin(Gt, Bin(Mul, Fld("HORAS"), Flt(2)), Flt(4)), {1, 2}},
        {"N * 3 = 6, a product and not a sum", Bin(Eq, Bin(Mul, Fld("N"), Flt(3)), Flt(6)), {2}},
        {"N - 1 = 2 written with 15", Bin(Eq, Bin(MinusUnary, Fld("N"), Flt(1)), Flt(2)), {3}},
        {"N - 1 = 2 written with 17", Bin(Eq, Bin(Sub, Fld("N"), Flt(1)), Flt(2)), {3}},
        {"N / 0 = 1", Bin(Eq, Bin(Div, Fld("N"), Flt(0)), Flt(1)), {}},
        {"TIPO = 16-bit 1", Bin(Eq, Fld("TIPO"), Const(5, Bytes<int16_t>(1))), {1, 3, 6}},
        {"TIPO = 32-bit 1", Bin(Eq, Fld("TIPO"), Const(6, Bytes<int32_t>(1))), {1, 3, 6}},
        {"TIPO = BCD 1.00", Bin(Eq, Fld("TIPO"), Const(8, bcdOne)), {1, 3, 6}},
        {"TIPO <> 1, blanks are null", Bin(Ne, Fld("TIPO"), Flt(1)), {2, 5}},
        {"REPITE = TRUE", Bin(Eq, Fld("REPITE"), Const(4, Bytes<uint16_t>(0xFFFF))), {1, 4}},
        {"FECHA = 15/01/2024", Bin(Eq, Fld("FECHA"), Const(2, Bytes(jan15))), {1}},
        {"FECHA <> 15/01/2024, blanks are null", Bin(Ne, Fld("FECHA"), Const(2, Bytes(jan15))), {2}},
        {"FECHA < 01/01/2024 00:00", Bin(Lt, Fld("FECHA"), Const(11, Bytes(double(jan1) * 86400000.0))), {2}},
        {"NOMBRE = \"\"", Bin(Eq, Fld("NOMBRE"), Str("")), {6}},
        {"2 < TIPO", Bin(Lt, Flt(2), Fld("TIPO")), {5}},
        {"2 >= TIPO", Bin(Ge, Flt(2), Fld("TIPO")), {1, 2, 3, 6}},
        {"\"Julia\" > NOMBRE", Bin(Gt, Str("Julia"), Fld("NOMBRE")), {1, 5, 6}},
        {"01/01/2024 <= FECHA", Bin(Le, Const(2, Bytes(jan1)), Fld("FECHA")), {1}},
        {"TIPO < 2", Bin(Lt, Fld("TIPO"), Flt(2)), {1, 3, 6}},
        {"TIPO <= 2", Bin(Le, Fld("TIPO"), Flt(2)), {1, 2, 3, 6}},
        {"TIPO > 2", Bin(Gt, Fld("TIPO"), Flt(2)), {5}},
        {"TIPO >= 2", Bin(Ge, Fld("TIPO"), Flt(2)), {2, 5}},
        {"NOMBRE < \"Juan\"", Bin(Lt, Fld("NOMBRE"), Str("Juan")), {5, 6}},
        {"NOMBRE <= \"Juan\"", Bin(Le, Fld("NOMBRE"), Str("Juan")), {1, 5, 6}},
        {"NOMBRE > \"Juan\"", Bin(Gt, Fld("NOMBRE"), Str("Juan")), {2, 3, 4}},
        {"NOMBRE >= \"Juan\"", Bin(Ge, Fld("NOMBRE"), Str("Juan")), {1, 2, 3, 4}},
        {"TIPO > 16-bit -1", Bin(Gt, Fld("TIPO"), Const(5, Bytes<int16_t>(-1))), {1, 2, 3, 5, 6}},
        {"TIPO > 32-bit -1", Bin(Gt, Fld("TIPO"), Const(6, Bytes<int32_t>(-1))), {1, 2, 3, 5, 6}},
        {"TIPO > BCD -1.00", Bin(Gt, Fld("TIPO"), Const(8, bcdMinusOne)), {1, 2, 3, 5, 6}},
        {"HORAS > BCD 1.90", Bin(Gt, Fld("HORAS"), Const(8, bcdNineteen)), {1, 2}},
        {"FECHA = day 45306", Bin(Eq, Fld("FECHA"), Flt(45306)), {1}},  // a date against a number
        {"FECHA > day 44900", Bin(Gt, Fld("FECHA"), Flt(44900)), {1, 2}},
        {"day 44900 < FECHA", Bin(Lt, Flt(44900), Fld("FECHA")), {1, 2}},  // the number first
        {"REPITE > FALSE", Bin(Gt, Fld("REPITE"), Const(4, Bytes<uint16_t>(0))), {1, 4}},
        {"REPITE < TRUE", Bin(Lt, Fld("REPITE"), Const(4, Bytes<uint16_t>(1))), {2, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        std::string block = Block(c.root);
        EXPECT_EQ(Matching(DbfCompileFilterBlock(*T, block.data(), block.size())), c.rows) << c.what;
    }
}

// Some programs fill the rest of a text field with zeros, and a memo may end
// in blanks: neither counts, in a text filter or a filter block, with the
// field on either side.
TEST_F(DbfFilters, TextsEndedByZerosOrBlanksMatchWithoutThem) {
    const uint32_t r = AppendRow(*T, {{"N", "8"}, {"NOMBRE", "Luis"}, {"NOTE", "resumen  "}});
    std::vector<char> row = RecordOf(*T, r);
    const TDbfFieldDef& name = T->Field(T->FieldIndex("NOMBRE"));
    std::fill(row.begin() + name.Offset + 4, row.begin() + name.Offset + name.Length, '\0');
    T->Update(r, row.data());
    for (const char* expression :
         {"NOMBRE = 'Luis'", "'Luis' = NOMBRE", "NOMBRE = 'Lu*'", "NOTE = 'resumen'"})
        EXPECT_EQ(Matching(DbfCompileFilter(*T, expression)), (std::vector<int>{8})) << expression;
    struct Case {
        const char* what;
        PExpr root;
    } cases[] = {
        {"NOMBRE = \"Luis\"", Bin(Eq, Fld("NOMBRE"), Str("Luis"))},
        {"\"Luis\" = NOMBRE", Bin(Eq, Str("Luis"), Fld("NOMBRE"))},
        {"NOMBRE = \"Luis   \"", Bin(Eq, Fld("NOMBRE"), Str("Luis   "))},
        {"NOTE = \"resumen\"", Bin(Eq, Fld("NOTE"), Str("resumen"))},
    };
    for (const Case& c : cases) {
        std::string block = Block(c.root);
        EXPECT_EQ(Matching(DbfCompileFilterBlock(*T, block.data(), block.size())), (std::vector<int>{8}))
            << c.what;
    }
    // A text field all zeros holds no text: it is blank, as row 6's is.
    const uint32_t zeros = AppendRow(*T, {{"N", "9"}, {"NOMBRE", "Ana"}});
    row = RecordOf(*T, zeros);
    std::fill(row.begin() + name.Offset, row.begin() + name.Offset + name.Length, '\0');
    T->Update(zeros, row.data());
    for (const char* expression : {"NOMBRE IS NULL", "NOMBRE = ''"})
        EXPECT_EQ(Matching(DbfCompileFilter(*T, expression)), (std::vector<int>{6, 9})) << expression;
    EXPECT_EQ(Matching(DbfCompileFilter(*T, "NOMBRE IS NOT NULL")), (std::vector<int>{1, 2, 3, 4, 5, 8}));
}

TEST_F(DbfFilters, MalformedFilterBlocksAreRefused) {
    const std::string good = Block(Bin(Eq, Fld("NOMBRE"), Str("Juan")));
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        int code = dbeFilterSyntax;
        const char* says = "";  // a part of the message that names the fault
    } cases[] = {
        {"short", [](std::string& b) { b.resize(8); }},
        {"version", [](std::string& b) { Put16(b, 0, 2); }},
        {"size beyond the block", [](std::string& b) { Put16(b, 2, uint32_t(b.size() + 1)); }},
        {"no nodes", [](std::string& b) { Put16(b, 4, 0); }},
        {"nodes over the literals", [](std::string& b) { Put16(b, 8, 20); }},
        {"child before its parent", [](std::string& b) { Put16(b, 10 + 8, 0); }, dbeFilterSyntax,
         "un nodo remite a uno anterior"},
        {"child used twice", [](std::string& b) { Put16(b, 10 + 8, 14); }, dbeFilterSyntax,
         "un nodo usado dos veces"},
        {"offset between slots", [](std::string& b) { Put16(b, 10 + 8, 15); }},
        {"child past the last node",
         [](std::string& b) {
             // A fourth slot, holding the text constant, between the nodes
             // and the literals; the count still says three.
             b.insert(52, 14, '\0');
             Put16(b, 2, 10 + 56 + 12);
             Put16(b, 8, 10 + 56);
             Put32(b, 52, 5);
             Put16(b, 52 + 8, 1);
             Put16(b, 52 + 10, 5);
             Put16(b, 52 + 12, 7);
             Put16(b, 10 + 10, 42);
         }},
        {"unknown class", [](std::string& b) { Put32(b, 10, 3); }},
        {"unknown operator", [](std::string& b) { Put32(b, 10 + 4, 9); }},
        {"unknown constant type", [](std::string& b) { Put16(b, 10 + 14 + 8, 3); }},
        {"constant of a wrong size", [](std::string& b) { Put16(b, 10 + 14 + 8, 7); }},
        {"literal outside", [](std::string& b) { Put16(b, 10 + 28 + 10, 2000); }},
        {"name without its end", [](std::string& b) { Put16(b, 2, uint32_t(10 + 42 + 3)); }},
        {"unknown field", [](std::string& b) { b[10 + 42] = 'X'; }, dbeFieldNotFound},
    };
    // A BCD constant with more decimals than digits.
    std::string bcd(34, '\0');
    bcd[0] = 2;
    bcd[1] = 3;
    bcd[2] = 0x12;
    // And one with a digit past 9.
    std::string pastNine(34, '\0');
    pastNine[0] = 2;
    pastNine[2] = 0x1A;
    for (const std::string& constant : {bcd, pastNine}) {
        const std::string badBcd = Block(Bin(Eq, Fld("TIPO"), Const(8, constant)));
        EXPECT_EQ(Code(Outcome([&] { DbfCompileFilterBlock(*T, badBcd.data(), badBcd.size()); })),
                  std::to_string(dbeFilterSyntax));
    }
    for (const Case& c : cases) {
        std::string block = good;
        c.spoil(block);
        try {
            DbfCompileFilterBlock(*T, block.data(), block.size());
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.what << ": " << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << c.what << ": " << e.Message();
        }
    }
}

// Every constant type but text has one size: a constant a byte shorter or
// longer than its type's is refused, never read as the bytes that happen to
// lie beside it (the block's next literal, or past the block's end).
TEST_F(DbfFilters, AConstantOfAnotherSizeThanItsTypeIsRefused) {
    std::string bcdOne(34, '\0');
    bcdOne[0] = 3;
    bcdOne[1] = 2;
    bcdOne[2] = 0x10;
    const struct {
        const char* what;
        const char* field;
        uint16_t type;
        std::string value;
    } constants[] = {
        {"date", "FECHA", 2, Bytes<int32_t>(45306 + DateDelta)},
        {"truth value", "REPITE", 4, Bytes<uint16_t>(1)},
        {"16-bit integer", "TIPO", 5, Bytes<int16_t>(1)},
        {"32-bit integer", "TIPO", 6, Bytes<int32_t>(1)},
        {"float", "TIPO", 7, Bytes(1.0)},
        {"BCD", "TIPO", 8, bcdOne},
        {"time", "FECHA", 10, Bytes<int32_t>(0)},
        {"time stamp", "FECHA", 11, Bytes(double(45306 + DateDelta) * 86400000.0)},
    };
    for (const auto& c : constants) {
        const std::string right = Block(Bin(Eq, Fld(c.field), Const(c.type, c.value)));
        EXPECT_EQ(Outcome([&] { DbfCompileFilterBlock(*T, right.data(), right.size()); }), "ok") << c.what;
        for (const size_t size : {c.value.size() - 1, c.value.size() + 1}) {
            std::string value = c.value;
            value.resize(size, '\x01');
            const std::string block = Block(Bin(Eq, Fld(c.field), Const(c.type, value)));
            EXPECT_EQ(Code(Outcome([&] { DbfCompileFilterBlock(*T, block.data(), block.size()); })),
                      std::to_string(dbeFilterSyntax))
                << c.what << " of " << size << " bytes";
        }
    }
}

// A block whose nodes nest deeper than the engine follows is refused, down
// either operand of a node; one that reaches the deepest level still filters.
TEST_F(DbfFilters, FilterBlocksNestedTooDeepAreRefused) {
    // Ors of NOMBRE = "x" around NOMBRE = "Juan", each taking the one before
    // as its first or second operand: the innermost comparison's operands lie
    // Ors + 1 levels under the root.
    const auto nest = [](int Ors, bool Second) {
        PExpr e = Bin(Eq, Fld("NOMBRE"), Str("Juan"));
        for (int i = 0; i < Ors; ++i) {
            PExpr other = Bin(Eq, Fld("NOMBRE"), Str("x"));
            e = Second ? Bin(Or, other, e) : Bin(Or, e, other);
        }
        return Block(e);
    };
    for (bool second : {false, true}) {
        const std::string deepest = nest(255, second), past = nest(256, second);
        EXPECT_EQ(Matching(DbfCompileFilterBlock(*T, deepest.data(), deepest.size())), (std::vector<int>{1}))
            << "nested as second operand: " << second;
        EXPECT_EQ(Code(Outcome([&] { DbfCompileFilterBlock(*T, past.data(), past.size()); })),
                  std::to_string(dbeFilterSyntax))
            << "nested as second operand: " << second;
    }
}

// Another writer's character field wider than 255 (its high length byte in
// the decimals byte): a filter on it reads the field's whole width, so rows
// whose texts differ only far into the field are told apart, as its writer
// and the grid show them.
TEST(DbfForeignFilters, AFilterReadsAWideFieldToItsEnd) {
    TTempFolder dir;
    const std::string shared(260, 'a');
    std::string dbf = ForeignHeader(0x03, 3, 2, 1 + 300 + 4);
    dbf += ForeignField("WIDE", 'C', 300 & 0xFF, 300 >> 8) + ForeignField("N", 'N', 4, 0);
    dbf += '\r';
    for (const auto& [text, n] : {std::pair<std::string, const char*>{shared + "uno", "   1"},
                                  {shared + "dos", "   2"},
                                  {"b", "   3"}})
        dbf += " " + text + std::string(300 - text.size(), ' ') + n;
    dbf += '\x1A';
    WriteBytes(dir / "wide.dbf", dbf);
    auto t = TDbfTable::Open(dir / "wide", dbfReadOnly);
    ASSERT_EQ(t->Field(0).Length, 300);
    struct Case {
        std::string expression;
        std::vector<int> rows;
    } cases[] = {
        {"WIDE = '" + shared + "uno'", {1}},
        {"WIDE <> '" + shared + "uno'", {2, 3}},
        {"WIDE > '" + shared + "e'", {1, 3}},
        {"WIDE = '" + shared + "d*'", {2}},
    };
    for (const Case& c : cases) {
        TDbfCursor cursor(t);
        cursor.AddFilter(TDbfFilter::AsRecordFilter(DbfCompileFilter(*t, c.expression)));
        std::vector<int> ns;
        for (bool on = cursor.First(); on; on = cursor.Next())
            ns.push_back(int(t->GetNumber(cursor.Record(), 1)));
        EXPECT_EQ(ns, c.rows) << c.expression.substr(0, 7) << "..." << c.expression.substr(260);
    }
}
