// A table's files through TTable: creating (the twelve school tables among
// them), emptying, renaming and deleting.
#include <gtest/gtest.h>

#include <fstream>

#include "DatasetFixture.h"
#include "DbTestSupport.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/Strings.h"

namespace {
// Checks what operations on a table leave on disk, by looking at file names, at raw header bytes
// and at rows read back through other readers. The tests on files work in the data directory the
// fixture gives as Data, where a TTable is named by its bare table name and Has asks for the files
// that result. The school tables take the longest path: SchoolDefs describes them, Sample fills
// them, and the text the table object gives back is compared with what a generated Python script
// prints from the same files. Creating, renaming and deleting are expected to be refused on an
// open table, so a test closes its table before it goes on to them.
class TableFiles : public DatasetFixture {
protected:
    // The comparison of letter case is left to the file system. A check that alumnos.dbf exists
    // and ALUMNOS.dbf does not can hold only on one that tells the two apart.
    bool Has(const char* Name) const { return std::filesystem::exists(Data / Name); }
};

TEST_F(TableFiles, CreateTableReplacesAnExistingTable) {
    MakeStudents();
    // The name differs from the existing table's in case alone, and the two columns differ from
    // its five, so the field count read below tells the new structure from the old one.
    CreateTable("ALUMNOS", {{"N", ftFloat}, {"NOMBRE", ftString, 20}}, {{"N", "N"}});
    TTable* table = NewTable("alumnos");
    table->Open();
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->FieldByName("NOMBRE")->Size(), 20);
    EXPECT_TRUE(Has("alumnos.dbf"));  // replaced under the name it had
    EXPECT_FALSE(Has("ALUMNOS.dbf"));
    EXPECT_THROW(table->CreateTable(), EDatabaseError);  // not while open
}

TEST_F(TableFiles, CreateTableFromDeclaredFieldsWhenNoDefinitionsAreGiven) {
    TTable* table = NewTable("declarada");
    auto* name = NewComponent<TStringField>(Form);
    // Name, size and kind are set before SetDataSet hands the field over. The two stored fields
    // are attached in the order in which the columns are checked further down.
    name->SetFieldName("NOMBRE");
    name->SetSize(12);
    name->SetDataSet(table);
    auto* count = NewComponent<TSmallintField>(Form);
    count->SetFieldName("NALUM");
    count->SetDataSet(table);
    auto* calc = NewComponent<TStringField>(Form);
    calc->SetFieldName("TEXTO");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(table);
    table->CreateTable();
    // The file is read with TDbfTable rather than by opening the TTable, whose declared fields
    // would otherwise take part in the answer. The count is asserted, not just expected, because
    // Field(0) and Field(1) are used after it.
    auto stored = TDbfTable::Open((Data / "declarada").string());
    ASSERT_EQ(stored->FieldCount(), 2);  // the calculated field is no column
    EXPECT_EQ(stored->Field(0).Name, "NOMBRE");
    EXPECT_EQ(stored->Field(0).Length, 12);
    EXPECT_EQ(stored->Field(1).Type, 'N');
}

TEST_F(TableFiles, BadDefinitionsCreateNothing) {
    TTable* table = NewTable("mala");
    // Adding a time field is accepted and only CreateTable refuses it: field types are judged when
    // the file is to be made, names as soon as they are added. HORA stays in the list, which is
    // what makes the "hora" added next a duplicate, letter case aside.
    table->FieldDefs()->Add("HORA", ftTime);
    EXPECT_THROW(table->CreateTable(), EDatabaseError);
    EXPECT_THROW(table->FieldDefs()->Add("hora", ftString, 3), EDatabaseError);  // duplicate name
    EXPECT_THROW(table->FieldDefs()->Add("", ftString, 3), EDatabaseError);      // no name
    // Without the Clear, the time field would still be there to make CreateTable throw, and the
    // length of 300 would not be what is tested.
    table->FieldDefs()->Clear();
    table->FieldDefs()->Add("A", ftString, 300);  // beyond a character field
    EXPECT_THROW(table->CreateTable(), EDatabaseError);
    EXPECT_FALSE(Has("mala.dbf"));
}

// A closed table's field definitions are read from its file when asked for,
// and the table stays closed.
TEST_F(TableFiles, AClosedTableReadsItsFieldDefinitionsFromTheFile) {
    // CreateTable writes the file, and the TTable made after it starts without definitions of its
    // own, so names and sizes seen after Update come from the header.
    CreateTable("leida", {{"NOMBRE", ftString, 12}, {"TNC", ftString, 5}});
    TTable* table = NewTable("leida");
    table->FieldDefs()->Update();
    EXPECT_FALSE(table->Active());
    ASSERT_EQ(table->FieldDefs()->Count(), 2);
    EXPECT_EQ(table->FieldDefs()->Items(0)->Name(), "NOMBRE");
    EXPECT_EQ(table->FieldDefs()->Items(0)->Size(), 12);
    EXPECT_EQ(table->FieldDefs()->Items(1)->Name(), "TNC");
}

// A table of another writer whose fields repeat a name (letter case
// aside) does not open: the data set names the field that repeats one.
TEST_F(TableFiles, ATableWhoseFieldNamesRepeatDoesNotOpen) {
    CreateTable("rep", {{"A", ftString, 4}, {"B", ftString, 4}, {"C", ftString, 4}, {"D", ftString, 4}});
    const std::string path = (Data / "rep.dbf").string();
    std::string bytes = ReadBytes(path);
    for (size_t at = 24; at < 32; ++at) bytes[at] = 0;  // another writer's header
    // The file header takes 32 bytes and each field descriptor another 32, beginning with the
    // name. The third descriptor therefore starts at 32 + 2 * 32 = 96 and the fourth at 128, and
    // one byte changes a one-letter name. The fields become A, B, b, a.
    bytes[32 + 2 * 32] = 'b';                           // C becomes b, after B
    bytes[32 + 3 * 32] = 'a';                           // D becomes a
    WriteBytes(path, bytes);
    TTable* table = NewTable("rep");
    // EXPECT_THROW would not show the message, hence the try block. Two fields repeat a name, and
    // the message has to give 'b', the first of them in field order, spelled as the file spells
    // it.
    try {
        table->Open();
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Duplicate field name 'b'");
    }
}

TEST_F(TableFiles, EmptyTableOpenOrClosedKeepsTheStructure) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "NOMBRE");
    // The first call empties a closed table, the second, after a row has been posted, an open one.
    // The second must also leave the cursor at the end without a reopening.
    table->EmptyTable();
    table->Open();
    EXPECT_TRUE(table->IsEmpty());
    EXPECT_EQ(table->FieldCount(), 5);
    table->Append();
    table->FieldByName("NOMBRE")->SetAsString("Otra");
    table->Post();
    table->EmptyTable();
    EXPECT_TRUE(table->IsEmpty());
    EXPECT_TRUE(table->Eof());
    // Update reads the tags again, so the count of four shows that emptying took the keys and not
    // the tags themselves.
    table->IndexDefs()->Update();
    EXPECT_EQ(table->IndexDefs()->Count(), 4);
}

TEST_F(TableFiles, RenameAndDeleteTakeEveryFileOfTheTable) {
    // The memo field brings a .dbt file and the tag an .mdx file, so this table has all three
    // files that a rename or a delete must take along.
    CreateTable("tipgrup2", {{"N", ftSmallint}, {"ASIGSDCM", ftMemo}}, {{"N", "N"}});
    AddRows("tipgrup2", {{{"N", "1"}, {"ASIGSDCM", "texto largo"}}});
    TTable* table = NewTable("tipgrup2");
    table->RenameTable("tipgrup9");
    EXPECT_EQ(table->TableName(), "tipgrup9");
    for (const char* gone : {"tipgrup2.dbf", "tipgrup2.dbt", "tipgrup2.mdx"}) EXPECT_FALSE(Has(gone)) << gone;
    for (const char* there : {"tipgrup9.dbf", "tipgrup9.dbt", "tipgrup9.mdx"})
        EXPECT_TRUE(Has(there)) << there;
    // Opening by the tag and reading the memo text shows that the renamed index and memo files
    // still belong to the .dbf, beyond merely existing under the new name.
    table->SetIndexName("N");
    table->Open();
    EXPECT_EQ(table->FieldByName("ASIGSDCM")->AsString(), "texto largo");
    EXPECT_THROW(table->RenameTable("otra"), EDatabaseError);  // not while open
    EXPECT_THROW(table->DeleteTable(), EDatabaseError);
    table->Close();
    // The existing table is in lower case and the rename asks for upper case, so a taken name must
    // be recognised whatever its case. The refused rename has to leave tipgrup9 in place, since
    // the delete that follows needs it.
    CreateTable("ocupado", {{"N", ftSmallint}});
    EXPECT_THROW(table->RenameTable("OCUPADO"), EDatabaseError);  // the name is taken
    EXPECT_TRUE(table->Exists());
    table->DeleteTable();
    EXPECT_FALSE(table->Exists());
    for (const char* gone : {"tipgrup9.dbf", "tipgrup9.dbt", "tipgrup9.mdx"}) EXPECT_FALSE(Has(gone)) << gone;
    EXPECT_THROW(table->DeleteTable(), EDatabaseError);
}

TEST_F(TableFiles, RenameToABlankNameKeepsTheTableAsItWas) {
    CreateTable("tipgrup2", {{"N", ftSmallint}});
    AddRows("tipgrup2", {{{"N", "7"}}});
    TTable* table = NewTable("tipgrup2");
    // A name of blanks only is refused before anything moves: the object keeps its table name, the
    // file stays, and the row can still be read.
    EXPECT_THROW(table->RenameTable("  "), EDatabaseError);
    EXPECT_EQ(table->TableName(), "tipgrup2");
    EXPECT_TRUE(Has("tipgrup2.dbf"));
    table->Open();
    EXPECT_EQ(table->FieldByName("N")->AsInteger(), 7);
}

// The school tables as the program defines them: a field kind letter (C
// character, S small integer, F float, L logical, M memo), and tags.
struct TSchoolDef {
    const char* Name;
    std::vector<TFieldSpecForTest> Fields;
    // Each entry gives the tag's name, then its key, then options where there are any, as with the
    // descending tags in SchoolDefs.
    std::vector<TIndexSpecForTest> Indexes;
};

// Both ends are included: Numbered("NMAXAL", 1, 30) gives the thirty fields NMAXAL1 to NMAXAL30. A
// From above To gives an empty list.
std::vector<TFieldSpecForTest> Numbered(const char* Prefix, int From, int To) {
    std::vector<TFieldSpecForTest> fields;
    for (int i = From; i <= To; ++i) fields.push_back({Prefix + std::to_string(i), ftSmallint});
    return fields;
}

// The fields go slot by slot, not kind by kind: ASIG1, DIV1, CON1, ASIG2 and so on. Twenty slots
// make 20 fields with neither flag, 40 with one and 60 with both.
std::vector<TFieldSpecForTest> Slots(int Count, bool Division, bool Connection) {
    std::vector<TFieldSpecForTest> fields;
    for (int i = 1; i <= Count; ++i) {
        fields.push_back({"ASIG" + std::to_string(i), ftString, 4});
        if (Division) fields.push_back({"DIV" + std::to_string(i), ftString, 1});
        if (Connection) fields.push_back({"CON" + std::to_string(i), ftString, 3});
    }
    return fields;
}

// The parts are copied one after another in the order given, and that order is the column order of
// the table.
std::vector<TFieldSpecForTest> Join(std::initializer_list<std::vector<TFieldSpecForTest>> Parts) {
    std::vector<TFieldSpecForTest> all;
    for (const auto& part : Parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The order of the tables matters: the test that uses them pairs each one by position with a
// number in its fieldCounts, so a table added or moved here needs the same change there.
std::vector<TSchoolDef> SchoolDefs() {
    const TIndexOptions desc{ixDescending};
    // These five fields open both tipos and tipos2. A change here alters the field counts of the
    // two tables.
    std::vector<TFieldSpecForTest> tiposHead = {{"N", ftSmallint},
                                                {"NALUM", ftSmallint},
                                                {"TNC", ftString, 9},
                                                {"OPCION", ftString, 1},
                                                {"REPITE", ftBoolean}};
    std::vector<TFieldSpecForTest> tipgrupHead = {
        {"N", ftSmallint},      {"NALUM", ftSmallint},   {"TNC", ftString, 9}, {"TNCG", ftString, 11},
        {"GRUPO", ftString, 2}, {"OPCION", ftString, 1}, {"REPITE", ftBoolean}};
    return {
        {"NomAsg",
         {{"N", ftSmallint}, {"ABREV", ftString, 4}, {"ABREV8", ftString, 8}, {"NOMBRE", ftString, 40}},
         {{"N", "N"}, {"ABREV", "ABREV"}}},
        {"cursos",
         Join({{{"N", ftSmallint},
                {"ABREV", ftString, 3},
                {"TURNO", ftString, 1},
                {"NIVEL", ftString, 5},
                {"CURSO", ftString, 3},
                {"TNC", ftString, 9},
                {"NGRUP", ftSmallint},
                {"MAXALUM", ftSmallint}},
               Numbered("NMAXAL", 1, 30)}),
         {{"N", "N"}, {"TNC", "TNC"}, {"ABREV", "ABREV"}}},
        {"grupos",
         {{"N", ftSmallint},
          {"ABREV", ftString, 4},
          {"TURNO", ftString, 1},
          {"NIVEL", ftString, 5},
          {"CURSO", ftString, 3},
          {"GRUPO", ftString, 1},
          {"TNC", ftString, 9},
          {"TNCG", ftString, 11}},
         {{"N", "N"}, {"TNC", "TNC"}, {"TNCG", "TNCG"}}},
        {"prof",
         {{"N", ftSmallint}, {"ABREV", ftString, 4}, {"NOMBRE", ftString, 40}, {"DEPART", ftString, 40}},
         {{"N", "N"}, {"ABREV", "ABREV"}}},
        {"aulas",
         {{"N", ftSmallint}, {"ABREV", ftString, 4}, {"NOMBRE", ftString, 40}, {"EDIFICIO", ftString, 1}},
         {{"N", "N"}, {"ABREV", "ABREV"}}},
        {"asigcur",
         Join({{{"N", ftSmallint},
                {"TNC", ftString, 9},
                {"ASIG", ftString, 4},
                {"HORAS", ftFloat},
                {"CUENTA", ftBoolean},
                {"MOSTRAR", ftBoolean},
                {"CONTADOR", ftSmallint},
                {"NDIV", ftSmallint},
                {"MAXALUM", ftSmallint},
                {"NPROF", ftSmallint},
                {"BLOPT", ftSmallint},
                {"NASALUM", ftSmallint},
                {"TIPO", ftSmallint}},
               Numbered("NMAXAL", 1, 30)}),
         {{"N", "N"}, {"TNC", "TNC"}, {"ASIG", "ASIG"}, {"CONTADOR", "CONTADOR", desc}}},
        {"alum",
         Join({{{"N", ftSmallint},
                {"EXPED", ftString, 20},
                {"NOMBRE", ftString, 50},
                {"GRUPO", ftString, 2},
                {"TNC", ftString, 9},
                {"OPCION", ftString, 1},
                {"REPITE", ftBoolean},
                {"ANULAR", ftBoolean}},
               Slots(20, true, false)}),
         {{"N", "N"}, {"EXPED", "EXPED"}, {"NOMBRE", "NOMBRE"}, {"TNC", "TNC"}}},
        {"tipos",
         Join({tiposHead, Slots(20, false, false)}),
         {{"N", "N"}, {"TNC", "TNC"}, {"NALUM", "NALUM", desc}}},
        {"tipos2",
         Join({tiposHead,
               {{"ASIGS", ftString, 254},
                {"ASIGSCOL", ftString, 254},
                {"ASIGSCU", ftString, 254},
                {"ASIGSCUCOL", ftString, 254},
                {"SELEC", ftBoolean}},
               Slots(20, false, false)}),
         {{"N", "N"}, {"TNC", "TNC"}, {"NALUM", "NALUM", desc}}},
        {"tipgrup",
         Join({tipgrupHead, Slots(20, true, true)}),
         {{"N", "N"}, {"TNC", "TNC"}, {"TNCG", "TNCG"}, {"NALUM", "NALUM", desc}}},
        {"tipgrup2",
         Join({tipgrupHead,
               {{"ASIGSDCM", ftMemo}, {"ASIGSDCM1", ftMemo}, {"ASIGSDCM2", ftMemo}, {"ASIGSDCM3", ftMemo}},
               Slots(20, true, true)}),
         {{"N", "N"}, {"TNC", "TNC"}, {"TNCG", "TNCG"}, {"NALUM", "NALUM", desc}}},
        {"conex",
         {{"TNC", ftString, 9},
          {"TNCCON", ftString, 12},
          {"CON", ftString, 3},
          {"GRUPO", ftString, 2},
          {"ASIGDIV", ftString, 6},
          {"NALUM1", ftSmallint},
          {"NALUM2", ftSmallint},
          {"NCON", ftSmallint}},
         {{"TNC", "TNC"}, {"TNCCON", "TNCCON"}}},
    };
}

// A sample value for a field by its kind and its row.
AnsiString Sample(const TField* Field, int Row) {
    switch (Field->DataType()) {
    case ftFloat:
        // Every third row leaves the number blank, so that an empty field is read back too. HORAS
        // gets a half written with a decimal comma: row 1 gives "4,5" there and "4" in other float
        // fields.
        return Row % 3 == 2 ? AnsiString()
                            : std::to_string(Row * 3 + 1) + (Field->FieldName() == "HORAS" ? ",5" : "");
    case ftBoolean: return Row % 3 == 0 ? "True" : Row % 3 == 1 ? "False" : "";
    // The text has a line break and a letter outside ASCII, so both must survive the way through
    // the memo file.
    case ftMemo: return "memo " + Field->FieldName() + " " + std::to_string(Row) + "\r\nsegunda l\xEDnea";
    default: {
        // The text is cut to the field's size: in row 0, ASIG1 of size 4 gets all of "AS0" and the
        // \xF1 letter, CON1 of size 3 gets "CO0", and DIV1 of size 1 gets "D".
        AnsiString text = Field->FieldName().substr(0, 2) + std::to_string(Row) + "\xF1";
        return text.substr(0, static_cast<size_t>(Field->Size()));
    }
    }
}

TEST_F(TableFiles, TheTwelveSchoolTablesAreMadeAndReadBackByOtherReaders) {
    // One count for each entry of SchoolDefs, in its order. cursos has 8 fields and 30 numbered
    // ones, 38; tipgrup2 has 7, then 4 memos, then 20 slots of three, 71.
    const int fieldCounts[] = {4, 38, 8, 4, 4, 43, 48, 25, 30, 67, 71, 8};
    std::vector<TSchoolDef> defs = SchoolDefs();
    ASSERT_EQ(defs.size(), std::size(fieldCounts));
    // Both strings grow table by table in the same loop, so the script prints the tables in the
    // order in which their expected text was gathered.
    std::string expected, script = "import sys\nfrom dbfread import DBF\n";
    int descending = 0;
    for (size_t t = 0; t < defs.size(); ++t) {
        CreateTable(defs[t].Name, defs[t].Fields, defs[t].Indexes);
        TTable* table = NewTable(defs[t].Name);
        table->Open();
        EXPECT_EQ(table->FieldCount(), fieldCounts[t]) << defs[t].Name;
        // Three rows are enough to meet each case of Sample's Row % 3: true, false and blank for a
        // logical field, two numbers and a blank for a float.
        for (int row = 0; row < 3; ++row) {
            table->Append();
            for (int f = 0; f < table->FieldCount(); ++f) {
                TField* field = table->Fields()->Fields(f);
                field->SetAsString(Sample(field, row));
            }
            table->Post();
        }
        // What we read back, in the form the reader script prints.
        table->SetIndexName("");
        // With no index the rows come in record order, which is the order in which the script's
        // reader goes through the file.
        table->First();
        while (!table->Eof()) {
            for (int f = 0; f < table->FieldCount(); ++f) {
                TField* field = table->Fields()->Fields(f);
                // An empty field becomes "-", as the script prints None and an empty string.
                AnsiString text = field->IsNull() ? AnsiString("-") : field->AsString();
                // Floats are put together from their whole part, so the decimal comma of AsString
                // does not reach the comparison. This serves only for values that are whole or end
                // in a half, as Sample's are: 4.5 gives "4.5" and 4 gives "4".
                if (field->DataType() == ftFloat && !field->IsNull()) {
                    double value = field->AsFloat();
                    text = std::to_string(static_cast<int>(value)) +
                           (value != static_cast<int>(value) ? ".5" : "");
                }
                if (field->DataType() == ftBoolean && !field->IsNull()) text = field->AsBoolean() ? "T" : "F";
                // The field's text is in cp1252 bytes and goes to UTF-8 here. The bar follows
                // every field, the last included, which is why the script adds one after its join.
                expected += ToUtf8(text) + "|";
            }
            expected += "\n";
            table->Next();
        }
        table->IndexDefs()->Update();
        for (int i = 0; i < table->IndexDefs()->Count(); ++i)
            descending += table->IndexDefs()->Items(i)->Options().Contains(ixDescending);
        // Each table adds its own loop to the script, with the data directory taken from the first
        // argument. Strict decoding turns a byte that cp1252 lacks into a Python error. The
        // logical values are tested before the numbers because a Python bool is also an int and
        // would print as 1 or 0.
        script += "for r in DBF(sys.argv[1] + '/" + std::string(defs[t].Name) +
                  ".dbf', encoding='cp1252', char_decode_errors='strict'):\n"
                  "    out = []\n"
                  "    for k, v in r.items():\n"
                  "        if v is None or v == '': out.append('-')\n"
                  "        elif v is True: out.append('T')\n"
                  "        elif v is False: out.append('F')\n"
                  "        elif isinstance(v, float) and v != int(v): out.append('%d.5' % int(v))\n"
                  "        elif isinstance(v, (int, float)): out.append('%d' % v)\n"
                  "        else: out.append(str(v))\n"
                  "    sys.stdout.write('|'.join(out) + '|\\n')\n";
        table->Free();
    }
    // asigcur, tipos, tipos2, tipgrup and tipgrup2 have one descending tag each. The sum is taken
    // from the tags read back, not from the definitions.
    EXPECT_EQ(descending, 5);
    // The checks up to here need no Python; only the comparison with the second reader depends on
    // dbfread.
    std::string python = PythonWith("dbfread");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbfread");
    { std::ofstream(Root / "read.py") << script; }
    std::string out;
    // A script that stops on an error exits with a code other than 0, and the test ends here
    // instead of comparing half an output.
    ASSERT_EQ(RunCommand(python + " " + (Root / "read.py").string() + " " + Data.string(), out), 0);
    EXPECT_EQ(out, expected);
}
// A copy of a table's field definitions describes the same columns.
TEST(FieldDefs, ACopyKeepsEveryPartOfEachDefinition) {
    TFieldDefs source(nullptr);
    // The two definitions differ in type, size, precision and the required flag, so a copy that
    // dropped a part or gave both the same would show.
    source.Add("NOMBRE", ftString, 20, true);
    source.Add("NOTA", ftFloat)->SetPrecision(4);
    TFieldDefs copy(nullptr);
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->Name(), "NOMBRE");
    EXPECT_EQ(copy.Items(0)->DataType(), ftString);
    EXPECT_EQ(copy.Items(0)->Size(), 20);
    EXPECT_TRUE(copy.Items(0)->Required());
    EXPECT_EQ(copy.Items(1)->DataType(), ftFloat);
    EXPECT_EQ(copy.Items(1)->Precision(), 4);
    EXPECT_FALSE(copy.Items(1)->Required());
}

// The columns a table gets from its field definitions, as the descriptors of
// the .dbf header hold them for any program: name, type, width, decimals.
TEST_F(TableFiles, FieldDefinitionsMakeTheColumnsOfTheFile) {
    TTable* table = NewTable("grupos");
    table->FieldDefs()->Add("NOMBRE", ftString, 20);
    table->FieldDefs()->Add("NALUM", ftSmallint);
    table->FieldDefs()->Add("CODIGO", ftInteger);
    table->FieldDefs()->Add("NOTA", ftFloat);
    table->FieldDefs()->Add("ACTIVO", ftBoolean);
    table->FieldDefs()->Add("ALTA", ftDate);
    table->FieldDefs()->Add("OBS", ftMemo);
    table->CreateTable();
    const std::string bytes = ReadBytes((Data / "grupos.dbf").string());
    struct TColumn {
        const char* Name;
        char Type;
        int Width, Decimals;
    };
    // Only NOMBRE was given a size; the other widths follow from the type. Six characters hold
    // -32768 and eleven hold -2147483648, a date is eight digits, and a memo column holds a
    // ten-character block number.
    const TColumn expected[] = {{"NOMBRE", 'C', 20, 0}, {"NALUM", 'N', 6, 0},  {"CODIGO", 'N', 11, 0},
                                {"NOTA", 'N', 20, 4},   {"ACTIVO", 'L', 1, 0}, {"ALTA", 'D', 8, 0},
                                {"OBS", 'M', 10, 0}};
    // Seven descriptors end at 32 + 32 * 7 = 256, and the byte at 256 is read as well, so the file
    // must be longer than that before the loop may index into it.
    ASSERT_GT(bytes.size(), 32u + 32u * std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Within a descriptor the name starts at byte 0 and is closed by a zero, the type is at
        // 11, the width at 16 and the decimals at 17.
        const char* d = bytes.data() + 32 + 32 * i;
        EXPECT_STREQ(d, expected[i].Name) << i;
        EXPECT_EQ(d[11], expected[i].Type) << expected[i].Name;
        // A plain char may be signed, and a width above 127 would then compare as a negative
        // number; the cast keeps the byte as 0 to 255.
        EXPECT_EQ(static_cast<unsigned char>(d[16]), expected[i].Width) << expected[i].Name;
        EXPECT_EQ(static_cast<unsigned char>(d[17]), expected[i].Decimals) << expected[i].Name;
    }
    EXPECT_EQ(bytes[32 + 32 * std::size(expected)], '\x0D');  // the end of the descriptors
}

}  // namespace
