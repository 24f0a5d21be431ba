// Field kinds: what goes into a record comes back out of the file.
#include <gtest/gtest.h>

#include <cstring>

#include "DbTestSupport.h"

namespace {

std::vector<TDbfFieldSpec> AllKinds() {
    return {{"NAME", 'C', 10, 0}, {"SMALL", 'N', 6, 0}, {"HOURS", 'N', 20, 4}, {"RATE", 'F', 10, 3},
            {"FLAG", 'L', 1, 0},  {"BORN", 'D', 8, 0},  {"NOTES", 'M', 10, 0}};
}

}  // namespace

TEST(DbfFields, EachKindRoundTripsThroughTheFile) {
    TTempFolder dir;
    TDbfTable::Create(dir / "kinds", AllKinds(), {});
    struct Case {
        const char* field;
        std::string written;
        std::string read;
    };
    const Case cases[] = {
        {"NAME", "  lead", "  lead"},                // leading blanks are data
        {"NAME", "tail   ", "tail"},                 // trailing ones are padding
        {"NAME", "cut to ten chars", "cut to ten"},  // cut to the width
        {"NAME", "\xC1rbol \xF1", "\xC1rbol \xF1"},  // Windows-1252 bytes as they are
        {"NAME", "", ""},
        {"SMALL", "12", "12"},
        {"SMALL", "-5", "-5"},
        {"SMALL", "", ""},     // blank numeric stays blank (null)
        {"SMALL", "   ", ""},  // and so do blanks alone
        {"HOURS", "2.5", "2.5000"},
        {"HOURS", "1234567.125", "1234567.1250"},
        {"RATE", "3.14159", "3.142"},  // rounded to the decimals
        {"FLAG", "T", "T"},
        {"FLAG", "f", "F"},
        {"FLAG", "y", "T"},
        {"FLAG", "", ""},
        {"FLAG", "?", ""},  // the unknown logical other dBase programs write
        {"BORN", "20240229", "20240229"},
        {"BORN", "", ""},
        {"NOTES", "a memo\r\nof two lines", "a memo\r\nof two lines"},
        {"NOTES", std::string(1500, 'x'), std::string(1500, 'x')},  // several blocks
        {"NOTES", "", ""},
    };
    std::vector<uint32_t> recnos;
    {
        auto t = TDbfTable::Open(dir / "kinds");
        for (const Case& c : cases) recnos.push_back(AppendRow(*t, {{c.field, c.written}}));
    }
    auto t = TDbfTable::Open(dir / "KINDS.DBF", dbfReadOnly);
    std::vector<char> buf(size_t(t->RecordLength()));
    for (size_t i = 0; i < std::size(cases); ++i) {
        t->Read(recnos[i], buf.data());
        int f = t->FieldIndex(cases[i].field);
        EXPECT_EQ(t->GetText(buf.data(), f), cases[i].read)
            << cases[i].field << " <- '" << cases[i].written << "'";
    }
}

TEST(DbfFields, BlankValuesReadAsNullExceptLogicalFalse) {
    TTempFolder dir;
    TDbfTable::Create(dir / "blank", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "blank");
    AppendRow(*t, {});
    std::vector<char> buf(size_t(t->RecordLength()));
    t->Read(1, buf.data());
    bool null = false;
    EXPECT_EQ(t->GetNumber(buf.data(), t->FieldIndex("SMALL"), &null), 0);
    EXPECT_TRUE(null);
    EXPECT_FALSE(t->GetBoolean(buf.data(), t->FieldIndex("FLAG"), &null));
    EXPECT_TRUE(null);
    EXPECT_EQ(t->GetDate(buf.data(), t->FieldIndex("BORN"), &null), 0);
    EXPECT_TRUE(null);
    for (int f = 0; f < t->FieldCount(); ++f) EXPECT_TRUE(t->IsBlank(buf.data(), f)) << t->Field(f).Name;
    EXPECT_EQ(t->GetMemo(buf.data(), t->FieldIndex("NOTES")), "");
    // A field emptied again holds blanks, as in a row never filled.
    auto emptied = Row(*t, {{"NAME", "abc"},
                            {"SMALL", "7"},
                            {"HOURS", "2.5"},
                            {"RATE", "1.5"},
                            {"FLAG", "T"},
                            {"BORN", "20240229"}});
    for (int f = 0; f < t->FieldCount(); ++f) t->SetBlank(emptied.data(), f);
    EXPECT_EQ(emptied, buf);
    // Another program may leave a field it did not fill as NULs: blank too.
    std::vector<char> nuls(buf.size(), '\0');
    nuls[0] = ' ';
    for (int f = 0; f < t->FieldCount(); ++f) EXPECT_TRUE(t->IsBlank(nuls.data(), f)) << t->Field(f).Name;
}

TEST(DbfFields, NumbersDatesAndLogicalsAsValues) {
    TTempFolder dir;
    TDbfTable::Create(dir / "values", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "values");
    std::vector<char> buf(size_t(t->RecordLength()));
    t->BlankRecord(buf.data());
    t->SetNumber(buf.data(), t->FieldIndex("HOURS"), 2.5);
    t->SetNumber(buf.data(), t->FieldIndex("SMALL"), 999999);
    t->SetBoolean(buf.data(), t->FieldIndex("FLAG"), true);
    t->SetDate(buf.data(), t->FieldIndex("BORN"), 45351);  // 29 February 2024
    t->Append(buf.data());
    t->Read(1, buf.data());
    EXPECT_EQ(t->GetNumber(buf.data(), t->FieldIndex("HOURS")), 2.5);
    EXPECT_EQ(t->GetNumber(buf.data(), t->FieldIndex("SMALL")), 999999);
    EXPECT_TRUE(t->GetBoolean(buf.data(), t->FieldIndex("FLAG")));
    EXPECT_EQ(t->GetDate(buf.data(), t->FieldIndex("BORN")), 45351);
    EXPECT_EQ(t->GetText(buf.data(), t->FieldIndex("BORN")), "20240229");
}

// A number is written with its sign, but for one that is zero at the
// field's decimals, from whichever side: another program reads no "-0.0000"
// from the file. Numbers a double holds and numbers of more digits alike.
TEST(DbfFields, ANumberKeepsItsSignUnlessItIsZeroAtTheFieldsDecimals) {
    TTempFolder dir;
    TDbfTable::Create(dir / "signs", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "signs");
    std::vector<char> buf(size_t(t->RecordLength()));
    const int hoursField = t->FieldIndex("HOURS");
    const TDbfFieldDef& hours = t->Field(hoursField);
    auto stored = [&] { return std::string(buf.data() + hours.Offset, size_t(hours.Length)); };
    // A number as the field holds it: on the right, blanks before it.
    auto asHeld = [&](std::string_view Text) {
        return std::string(size_t(hours.Length) - Text.size(), ' ') + std::string(Text);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"-2.5", "-2.5000"},
        {"-0.00001", "0.0000"},
        {"-0.0000123456789012345678", "0.0000"},
        {"-0.00009999999999999999", "-0.0001"},
        {"-5.0000000000000001", "-5.0000"},
    };
    for (const auto& [text, written] : cases) {
        t->BlankRecord(buf.data());
        t->SetText(buf.data(), hoursField, text);
        EXPECT_EQ(stored(), asHeld(written)) << text;
    }
    t->SetNumber(buf.data(), hoursField, -0.0);
    EXPECT_EQ(stored(), asHeld("0.0000"));
}

TEST(DbfFields, ValuesThatDoNotFitAreRefusedAndTheBufferKept) {
    TTempFolder dir;
    TDbfTable::Create(dir / "refuse", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "refuse");
    auto buf = Row(*t, {{"SMALL", "7"}});
    const std::string before(buf.begin(), buf.end());
    auto refused = [&](auto&& Write) {
        try {
            Write();
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeValueRange) << e.Message();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { t->SetNumber(buf.data(), t->FieldIndex("SMALL"), 1234567); }));
    EXPECT_TRUE(refused([&] { t->SetText(buf.data(), t->FieldIndex("SMALL"), "12a"); }));
    // More digits than a double holds, with a letter or a second point among them.
    EXPECT_TRUE(refused([&] { t->SetText(buf.data(), t->FieldIndex("HOURS"), "1.2345678901234567x"); }));
    EXPECT_TRUE(refused([&] { t->SetText(buf.data(), t->FieldIndex("HOURS"), "1.23456789012345.67"); }));
    EXPECT_TRUE(refused([&] { t->SetText(buf.data(), t->FieldIndex("FLAG"), "maybe"); }));
    EXPECT_TRUE(refused([&] { t->SetText(buf.data(), t->FieldIndex("BORN"), "20230230"); }));
    EXPECT_TRUE(refused([&] { t->SetDate(buf.data(), t->FieldIndex("BORN"), 1e9); }));   // past the year 9999
    EXPECT_TRUE(refused([&] { t->SetDate(buf.data(), t->FieldIndex("BORN"), -1e9); }));  // before the year 1
    EXPECT_TRUE(refused([&] { t->SetNumber(buf.data(), t->FieldIndex("NAME"), 1); }));
    EXPECT_TRUE(refused([&] {
        t->SetMemo(buf.data(), t->FieldIndex("NOTES"),
                   std::string("a\x1A"
                               "b"));
    }));
    EXPECT_EQ(std::string(buf.begin(), buf.end()), before);
}

// A field number the table lacks, on either side of its fields, is refused
// by the readers and writers of values alike, naming the number and the
// table, and a writer leaves the buffer as it was.
TEST(DbfFields, AFieldNumberTheTableLacksIsRefusedNamingIt) {
    TTempFolder dir;
    TDbfTable::Create(dir / "nofield", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "nofield");
    auto buf = Row(*t, {{"SMALL", "7"}});
    const std::string before(buf.begin(), buf.end());
    struct TCase {
        const char* Name;
        std::function<void(int)> Use;
    };
    const std::vector<TCase> cases{
        {"GetText", [&](int F) { t->GetText(buf.data(), F); }},
        {"GetNumber", [&](int F) { t->GetNumber(buf.data(), F); }},
        {"GetBoolean", [&](int F) { t->GetBoolean(buf.data(), F); }},
        {"IsBlank", [&](int F) { t->IsBlank(buf.data(), F); }},
        {"SetText", [&](int F) { t->SetText(buf.data(), F, "1"); }},
        {"SetNumber", [&](int F) { t->SetNumber(buf.data(), F, 1); }},
    };
    for (const TCase& c : cases)
        for (int field : {-1, 7}) {
            try {
                c.Use(field);
                ADD_FAILURE() << c.Name << " " << field << ": taken";
            } catch (const EDBEngineError& e) {
                EXPECT_EQ(e.ErrorCode(), dbeFieldNotFound) << c.Name << " " << field;
                EXPECT_EQ(e.Message(), "No hay campo n\xFAmero " + std::to_string(field) + " en " +
                                           DbfShownPath(t->FileName()))
                    << c.Name << " " << field;
            }
            EXPECT_EQ(std::string(buf.begin(), buf.end()), before) << c.Name << " " << field;
        }
}

// A reader or writer of one kind of value refuses a field of another kind,
// naming it, and a writer leaves the buffer as it was. The memo reader handed
// a number field that holds the number of the row's note block would show that
// note as the number's text.
TEST(DbfFields, AFieldOfAnotherKindIsRefusedNamingIt) {
    TTempFolder dir;
    TDbfTable::Create(dir / "kinds", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "kinds");
    auto buf = RecordOf(*t, AppendRow(*t, {{"NOTES", "nota de la fila"}}));
    const TDbfFieldDef& notes = t->Field(t->FieldIndex("NOTES"));
    std::string block(buf.data() + notes.Offset, size_t(notes.Length));
    block.erase(0, block.find_first_not_of(' '));
    t->SetText(buf.data(), t->FieldIndex("SMALL"), block);
    const std::string before(buf.begin(), buf.end());
    struct TCase {
        const char* Use;
        const char* Field;
        const char* Kind;  // the kind the field is not
        std::function<void(int)> Call;
    };
    const std::vector<TCase> cases{
        {"GetMemo", "SMALL", "de memo", [&](int F) { t->GetMemo(buf.data(), F); }},
        {"SetMemo", "NAME", "de memo", [&](int F) { t->SetMemo(buf.data(), F, "nota"); }},
        {"SetNumber", "NAME", "num\xE9rico", [&](int F) { t->SetNumber(buf.data(), F, 1); }},
        {"SetBoolean", "BORN", "l\xF3gico", [&](int F) { t->SetBoolean(buf.data(), F, true); }},
        {"SetDate", "FLAG", "de fecha", [&](int F) { t->SetDate(buf.data(), F, 45000); }},
    };
    for (const TCase& c : cases) {
        try {
            c.Call(t->FieldIndex(c.Field));
            ADD_FAILURE() << c.Use << " " << c.Field << ": taken";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeValueRange) << c.Use << " " << c.Field;
            EXPECT_EQ(e.Message(), std::string("El campo ") + c.Field + " no es " + c.Kind) << c.Use;
        }
        EXPECT_EQ(std::string(buf.begin(), buf.end()), before) << c.Use;
    }
}

TEST(DbfFields, ForeignSpellingsOfLogicalsAndNumbersAreRead) {
    TTempFolder dir;
    TDbfTable::Create(dir / "foreign", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "foreign");
    std::vector<char> buf(size_t(t->RecordLength()));
    const TDbfFieldDef& flag = t->Field(t->FieldIndex("FLAG"));
    const TDbfFieldDef& hours = t->Field(t->FieldIndex("HOURS"));
    struct Case {
        char stored;
        bool value, null;
    } cases[] = {{'Y', true, false},  {'y', true, false},  {'t', true, false}, {'N', false, false},
                 {'n', false, false}, {'f', false, false}, {'?', false, true}, {' ', false, true}};
    for (const Case& c : cases) {
        t->BlankRecord(buf.data());
        buf[size_t(flag.Offset)] = c.stored;
        bool null;
        EXPECT_EQ(t->GetBoolean(buf.data(), t->FieldIndex("FLAG"), &null), c.value) << c.stored;
        EXPECT_EQ(null, c.null) << c.stored;
    }
    std::memcpy(buf.data() + hours.Offset, "  ***overflow******", 19);
    bool null;
    EXPECT_EQ(t->GetNumber(buf.data(), t->FieldIndex("HOURS"), &null), 0);
    EXPECT_TRUE(null);
    // A number another program filled out with NULs, before it or after it.
    const std::string nuls(size_t(hours.Length) - 4, '\0');
    for (const std::string& stored : {"-2.5" + nuls, nuls + "-2.5"}) {
        std::memcpy(buf.data() + hours.Offset, stored.data(), stored.size());
        EXPECT_EQ(t->GetNumber(buf.data(), t->FieldIndex("HOURS"), &null), -2.5);
        EXPECT_FALSE(null);
    }
}

TEST(DbfFields, DeletedRowsAreHiddenButKept) {
    TTempFolder dir;
    TDbfTable::Create(dir / "del", {{"N", 'N', 6, 0}}, {{"N", "N"}});
    auto t = TDbfTable::Open(dir / "del");
    for (int i = 1; i <= 5; ++i) AppendRow(*t, {{"N", std::to_string(i)}});
    t->Delete(2);
    t->Delete(4);
    t->Delete(4);  // twice is once
    TDbfCursor physical(t), ordered(t);
    ordered.SetOrder(0);
    EXPECT_EQ(Walk(physical), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(Walk(ordered), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(physical.RecordCount(), 3u);
    EXPECT_EQ(t->PhysicalCount(), 5u);  // never packed
    EXPECT_FALSE(physical.GotoRecord(2));
    t->Flush();
    EXPECT_TRUE(t->CheckTags().empty());
}

TEST(DbfFields, KindsOfTheDataSetLayerTakeTheirFixedWidths) {
    struct Case {
        TDbfKind kind;
        int size;
        char type;
        int length, decimals;
    } cases[] = {
        {TDbfKind::String, 40, 'C', 40, 0},  {TDbfKind::SmallInt, 0, 'N', 6, 0},
        {TDbfKind::Word, 0, 'N', 6, 0},      {TDbfKind::Integer, 0, 'N', 11, 0},
        {TDbfKind::AutoInc, 0, 'N', 11, 0},  {TDbfKind::Float, 0, 'N', 20, 4},
        {TDbfKind::Currency, 0, 'N', 20, 4}, {TDbfKind::BCD, 2, 'N', 20, 2},
        {TDbfKind::Boolean, 0, 'L', 1, 0},   {TDbfKind::Date, 0, 'D', 8, 0},
        {TDbfKind::Memo, 0, 'M', 10, 0},
    };
    for (const Case& c : cases) {
        TDbfFieldSpec s = DbfFieldSpecFor("F", c.kind, c.size);
        EXPECT_EQ(s.Type, c.type);
        EXPECT_EQ(s.Length, c.length);
        EXPECT_EQ(s.Decimals, c.decimals);
    }
    EXPECT_THROW(DbfFieldSpecFor("T", TDbfKind::Time, 0), EDBEngineError);
    EXPECT_EQ(DbfKindOf({"X", 'N', 6, 0, 1}), TDbfKind::Float);  // small integers read back as floats
    EXPECT_EQ(DbfKindOf({"X", 'Q', 6, 0, 1}), TDbfKind::String);
}

TEST(DbfFields, BadDefinitionsCreateNothing) {
    TTempFolder dir;
    struct Case {
        const char* why;
        std::vector<TDbfFieldSpec> fields;
        std::vector<TDbfIndexSpec> indexes;
    } cases[] = {
        {"no fields", {}, {}},
        {"bad name", {{"1ST", 'C', 5, 0}}, {}},
        {"long name", {{"ELEVENCHARS", 'C', 5, 0}}, {}},
        {"duplicate", {{"A", 'C', 5, 0}, {"a", 'N', 5, 0}}, {}},
        {"too wide", {{"A", 'C', 255, 0}}, {}},
        {"decimals", {{"A", 'N', 4, 3}}, {}},
        {"logical width", {{"A", 'L', 2, 0}}, {}},
        {"unknown type", {{"A", 'X', 2, 0}}, {}},
        {"index field", {{"A", 'C', 5, 0}}, {{"B", "B"}}},
        {"memo key", {{"A", 'M', 10, 0}}, {{"A", "A"}}},
        {"logical key", {{"A", 'L', 1, 0}}, {{"A", "A"}}},
        {"numbers joined", {{"A", 'N', 5, 0}, {"B", 'C', 5, 0}}, {{"AB", "A;B"}}},
        {"long key", {{"A", 'C', 200, 0}}, {{"A", "A"}}},
        {"index name twice", {{"A", 'C', 5, 0}}, {{"A", "A"}, {"a", "A", true}}},
        // Tag names are kept upper-case, so a lower-case first one still clashes.
        {"index name twice, lower first", {{"A", 'C', 5, 0}}, {{"a", "A"}, {"A", "A", true}}},
    };
    for (const Case& c : cases) {
        try {
            TDbfTable::Create(dir / "bad", c.fields, c.indexes);
            ADD_FAILURE() << c.why << " was accepted";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), dbeBadDefinition) << c.why;
        }
        EXPECT_EQ(TDbfTable::Find(dir / "bad"), "") << c.why;
    }
}

// A row is the same row only while every byte of it is, but for a memo
// field, which is the same while its text is (another writer puts the same
// text into other blocks). Bytes that read as the same value (a number
// padded another way, a text padded with NULs, Perl XBase's '?' for a blank
// logical) are another row: a compare by value lets through the last digits
// of a long number, or a binary field of another program that a text
// compare cuts short, and the post then writes the old bytes back.
TEST(DbfFields, TheSameRowIsEveryByteButAMemosBlock) {
    TTempFolder dir;
    TDbfTable::Create(dir / "rows", AllKinds(), {});
    auto t = TDbfTable::Open(dir / "rows");
    const std::vector<char> read = Row(*t, {{"NAME", "Ana"},
                                            {"SMALL", "10"},
                                            {"HOURS", "2.5"},
                                            {"RATE", ""},
                                            {"FLAG", ""},
                                            {"BORN", "20240229"},
                                            {"NOTES", "a memo"}});
    struct TCase {
        const char* What;
        const char* Field;  // its bytes replaced by Bytes (padded with blanks), or its memo by Bytes
        std::string Bytes;
        bool Same;
    };
    const TCase cases[] = {
        {"nothing changed", nullptr, "", true},
        {"a number padded on the right", "SMALL", "10", false},
        {"a number with a leading zero", "SMALL", "000010", false},
        {"a text padded with NULs", "NAME", std::string("Ana\0\0\0\0\0\0\0", 10), false},
        {"a blank logical written '?'", "FLAG", "?", false},
        {"the same memo text in other blocks", "NOTES", "a memo", true},
        {"the row deleted", "", "*", false},
        {"another number", "SMALL", "11", false},
        {"zero for a blank number", "RATE", "0.000", false},
        {"false for a blank logical", "FLAG", "F", false},
        {"another text", "NAME", "Ane", false},
        {"a text padded at the start", "NAME", " Ana", false},
        {"another date", "BORN", "20240301", false},
        {"another memo text", "NOTES", "a memo too", false},
        {"no memo", "NOTES", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<char> now = read;
        if (c.Field && !*c.Field) {
            now[0] = c.Bytes[0];
        } else if (c.Field && t->Field(t->FieldIndex(c.Field)).Type == 'M') {
            t->SetMemo(now.data(), t->FieldIndex(c.Field), c.Bytes);
        } else if (c.Field) {
            const TDbfFieldDef& f = t->Field(t->FieldIndex(c.Field));
            std::string bytes = c.Bytes;
            bytes.resize(size_t(f.Length), ' ');
            std::memcpy(now.data() + f.Offset, bytes.data(), bytes.size());
        }
        EXPECT_EQ(t->SameRow(now.data(), read.data()), c.Same);
        EXPECT_EQ(t->SameRow(read.data(), now.data()), c.Same);
    }
}

// The limits of a dBase level-4 table are its own to take: 255 fields, a
// record of 4000 bytes (its deletion flag among them), 47 tags, a tag name
// of 10 letters. A definition at a limit makes the table, with the header
// another program reads its layout from and the index its tags are read
// back from, the last one too by its name; one past it makes nothing.
TEST(DbfFields, DefinitionsAtTheLimitsAreTakenAndOnePastAreNot) {
    TTempFolder dir;
    auto fields = [](const char* Prefix, int Count, int Length) {
        std::vector<TDbfFieldSpec> list;
        for (int i = 1; i <= Count; ++i) list.push_back({Prefix + std::to_string(i), 'C', Length, 0});
        return list;
    };
    auto tags = [](int Count) {
        std::vector<TDbfIndexSpec> list;
        for (int i = 1; i <= Count; ++i) list.push_back({"T" + std::to_string(i), "F" + std::to_string(i)});
        return list;
    };
    // 15 fields of 254 bytes and one of 189: 3999 bytes, 4000 with the flag.
    std::vector<TDbfFieldSpec> widest = fields("A", 15, 254);
    widest.push_back({"LAST", 'C', 189, 0});
    std::vector<TDbfFieldSpec> tooWide = widest;
    tooWide.back().Length = 190;
    struct TCase {
        const char* What;
        std::vector<TDbfFieldSpec> Fields;
        std::vector<TDbfIndexSpec> Indexes;
        bool Taken;
        int HeaderLength, RecordLength, Tags;  // as the header's bytes 8-11 and the index give them
    };
    const TCase cases[] = {
        {"255 fields", fields("F", 255, 1), {}, true, 32 + 255 * 32 + 1, 256, 0},
        {"256 fields", fields("F", 256, 1), {}, false, 0, 0, 0},
        {"a record of 4000 bytes", widest, {}, true, 32 + 16 * 32 + 1, 4000, 0},
        {"a record of 4001 bytes", tooWide, {}, false, 0, 0, 0},
        {"47 tags", fields("F", 47, 5), tags(47), true, 32 + 47 * 32 + 1, 1 + 47 * 5, 47},
        {"48 tags", fields("F", 48, 5), tags(48), false, 0, 0, 0},
        {"a tag name of 10 letters", fields("F", 1, 5), {{"ABCDEFGHIJ", "F1"}}, true, 32 + 32 + 1, 6, 1},
        {"a tag name of 11 letters", fields("F", 1, 5), {{"ABCDEFGHIJK", "F1"}}, false, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            TDbfTable::Create(dir / "edge", c.Fields, c.Indexes);
            EXPECT_TRUE(c.Taken) << "accepted";
        } catch (const EDBEngineError& e) {
            EXPECT_FALSE(c.Taken) << e.Message();
            EXPECT_EQ(e.ErrorCode(), dbeBadDefinition);
            EXPECT_EQ(TDbfTable::Find(dir / "edge"), "");
            continue;
        }
        const std::string bytes = ReadBytes(dir / "edge.dbf");
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(TableHeaderLength(bytes), size_t(c.HeaderLength));
        EXPECT_EQ(TableRecordLength(bytes), size_t(c.RecordLength));
        {
            auto t = TDbfTable::Open(dir / "edge");
            EXPECT_EQ(t->FieldCount(), int(c.Fields.size()));
            EXPECT_EQ(t->TagCount(), c.Tags);
            if (!c.Indexes.empty()) {
                EXPECT_EQ(t->FindTag(c.Indexes.back().Name), c.Tags - 1);
            }
        }
        TDbfTable::Delete(dir / "edge");
    }
}
