// Field values through the data set and the file: each kind written, posted,
// read back by another table object; declared field lists; calculated and
// lookup fields; the texts of a field.
#include <gtest/gtest.h>

#include "DatasetFixture.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "tests/support/OutsideTools.h"

namespace {
class FieldAccess : public DatasetFixture {
protected:
    void SetUp() override {
        DatasetFixture::SetUp();
        CreateTable("kinds", {{"STR", ftString, 5},
                              {"NUM", ftFloat},
                              {"SMALL", ftSmallint},
                              {"LOG", ftBoolean},
                              {"FEC", ftDate},
                              {"MEM", ftMemo}});
    }
    // A field of class T a form declares for the file's field Name of Table.
    template <class T>
    T* Declare(TTable* Table, const char* Name) {
        auto* field = NewComponent<T>(Form);
        field->SetFieldName(Name);
        field->SetDataSet(Table);
        return field;
    }
    // Appends one row set by Step, then reads it back through a new table object.
    TTable* WriteAndReread(const std::function<void(TTable*)>& Step) {
        TTable* writer = NewTable("kinds");
        writer->Open();
        writer->Append();
        Step(writer);
        writer->Post();
        writer->Close();
        TTable* reader = NewTable("kinds");
        reader->Open();
        reader->Last();
        return reader;
    }
};

TEST_F(FieldAccess, ValuesRoundTripThroughTheFilePerKind) {
    struct TCase {
        const char* Field;
        std::function<void(TField*)> Set;
        AnsiString AsString;
        bool IsNull;
    };
    std::vector<TCase> cases = {
        {"STR", [](TField* f) { f->SetAsString("  ab  "); }, "  ab", false},  // trailing blanks are padding
        {"STR", [](TField* f) { f->SetAsString("abcdefgh"); }, "abcde", false},  // cut to the width
        {"STR", [](TField* f) { f->SetAsString(""); }, "", true},
        {"STR", [](TField* f) { f->SetAsString("\xE1\xF1o"); }, "\xE1\xF1o", false},  // Windows-1252 bytes
        {"NUM", [](TField* f) { f->SetAsFloat(2.5); }, "2,5", false},
        {"NUM", [](TField* f) { f->SetAsString("3,25"); }, "3,25", false},  // the regional separator
        {"NUM", [](TField* f) { f->SetAsString("-1"); }, "-1", false},
        {"NUM", [](TField*) {}, "", true},
        {"SMALL", [](TField* f) { f->SetAsInteger(-7); }, "-7", false},
        {"LOG", [](TField* f) { f->SetAsBoolean(true); }, "True", false},
        {"LOG", [](TField* f) { f->SetAsString("f"); }, "False", false},
        {"LOG", [](TField*) {}, "", true},
        {"FEC", [](TField* f) { f->SetAsDateTime(EncodeDate(2024, 3, 5)); }, "05/03/2024", false},
        {"FEC", [](TField* f) { f->SetAsString("7/1/2023"); }, "07/01/2023", false},
        {"MEM", [](TField* f) { f->SetAsString("linea 1\r\nlinea 2"); }, "linea 1\r\nlinea 2", false},
        {"MEM", [](TField*) {}, "", true},
    };
    for (const auto& c : cases) {
        TTable* reader = WriteAndReread([&](TTable* t) { c.Set(t->FieldByName(c.Field)); });
        TField* field = reader->FieldByName(c.Field);
        EXPECT_EQ(field->AsString(), c.AsString) << c.Field << " " << c.AsString;
        EXPECT_EQ(field->IsNull(), c.IsNull) << c.Field << " " << c.AsString;
        reader->Free();
    }
}

// A note's value, as a copy of the row or a lookup takes it, is its text;
// a row without a note gives no value.
TEST_F(FieldAccess, ANotesValueIsItsTextAndARowWithoutOneGivesNone) {
    TTable* reader =
        WriteAndReread([](TTable* t) { t->FieldByName("MEM")->SetAsString("linea 1\r\nlinea 2"); });
    const TVariant value = reader->FieldByName("MEM")->Value();
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value.AsString(), "linea 1\r\nlinea 2");
    reader->Free();
    reader = WriteAndReread([](TTable*) {});
    EXPECT_TRUE(reader->FieldByName("MEM")->Value().IsNull());
}

TEST_F(FieldAccess, EmptyNumbersAndLogicalsReadAsZeroAndFalse) {
    TTable* reader = WriteAndReread([](TTable*) {});
    EXPECT_EQ(reader->FieldByName("NUM")->AsFloat(), 0);
    EXPECT_EQ(reader->FieldByName("NUM")->AsInteger(), 0);
    EXPECT_EQ(reader->FieldByName("NUM")->DisplayText(), "");
    EXPECT_TRUE(reader->FieldByName("NUM")->Value().IsNull());
    EXPECT_FALSE(reader->FieldByName("LOG")->AsBoolean());
    EXPECT_EQ(reader->FieldByName("FEC")->AsDateTime(), 0);
    EXPECT_EQ(reader->FieldByName("MEM")->DisplayText(), "(Memo)");
}

// A logical read as an integer is 1 when true and 0 when false or empty (a
// rule's value compared with a number, a count of the marked ones); any
// number but 0 makes it true. Read back through the file.
TEST_F(FieldAccess, ALogicalReadsAsOneOrZeroAndAnyNumberButZeroMakesItTrue) {
    struct TCase {
        const char* What;
        std::function<void(TField*)> Set;
        int AsInteger;
        bool AsBoolean;
    };
    const TCase cases[] = {
        {"true", [](TField* f) { f->SetAsBoolean(true); }, 1, true},
        {"false", [](TField* f) { f->SetAsBoolean(false); }, 0, false},
        {"empty", [](TField*) {}, 0, false},
        {"2", [](TField* f) { f->SetAsInteger(2); }, 1, true},
        {"-1", [](TField* f) { f->SetAsInteger(-1); }, 1, true},
        {"0", [](TField* f) { f->SetAsInteger(0); }, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTable* reader = WriteAndReread([&](TTable* t) { c.Set(t->FieldByName("LOG")); });
        EXPECT_EQ(reader->FieldByName("LOG")->AsInteger(), c.AsInteger);
        EXPECT_EQ(reader->FieldByName("LOG")->AsBoolean(), c.AsBoolean);
        reader->Free();
    }
}

// A date written reads back, by another table object, as the day it holds,
// as a date and as a number alike.
TEST_F(FieldAccess, ADateReadsBackAsItsDay) {
    const double day = EncodeDate(2024, 3, 5);
    TTable* reader = WriteAndReread([&](TTable* t) { t->FieldByName("FEC")->SetAsDateTime(day); });
    EXPECT_EQ(reader->FieldByName("FEC")->AsDateTime(), day);
    EXPECT_EQ(reader->FieldByName("FEC")->AsFloat(), day);
}

// A number read as an integer is rounded to the nearest one, halves to the
// even one, as the old runtime's Round does; it is not cut towards zero.
TEST_F(FieldAccess, ANumberReadAsAnIntegerIsRoundedHalvesToEven) {
    TTable* table = NewTable("kinds");
    table->Open();
    table->Append();
    TField* num = table->FieldByName("NUM");
    const std::pair<double, int> cases[] = {{2.7, 3}, {-2.7, -3}, {2.5, 2}, {3.5, 4}, {-3.5, -4}, {3.25, 3}};
    for (const auto& [value, expected] : cases) {
        num->SetAsFloat(value);
        EXPECT_EQ(num->AsInteger(), expected) << value;
    }
    table->Cancel();
}

// A text that is no value of its field's kind, and a number outside the
// kind's range, are refused in the words the user is shown, naming the text
// and the field; the field keeps its value. Through the fields the files
// give and through the ones a form declares (an integer field).
TEST_F(FieldAccess, BadTextsAreRefusedInTheUsersWordsAndChangeNothing) {
    TTable* table = NewTable("kinds");
    table->Open();
    auto* small = NewComponent<TSmallintField>(Form);
    small->SetFieldName("SMALL");
    TTable* declared = NewTable("kinds");
    small->SetDataSet(declared);
    declared->Open();
    table->Append();
    declared->Append();
    table->FieldByName("STR")->SetAsString("abc");
    table->FieldByName("NUM")->SetAsFloat(4);
    table->FieldByName("LOG")->SetAsBoolean(true);
    table->FieldByName("FEC")->SetAsDateTime(EncodeDate(2024, 3, 5));
    small->SetAsInteger(7);
    struct TCase {
        TField* Field;
        std::function<void(TField*)> Do;
        AnsiString Said;
    };
    const TCase cases[] = {
        {table->FieldByName("NUM"), [](TField* f) { f->SetAsString("3-"); },
         "\xAB"
         "3-\xBB no es un n\xFAmero v\xE1lido para el campo NUM"},
        {table->FieldByName("NUM"), [](TField* f) { f->SetAsString("1,5,2"); },
         "\xAB"
         "1,5,2\xBB no es un n\xFAmero v\xE1lido para el campo NUM"},
        // A number no double holds is no number: named as typed, with no range.
        {table->FieldByName("NUM"), [](TField* f) { f->SetAsString("1e400"); },
         "\xAB"
         "1e400\xBB no es un n\xFAmero v\xE1lido para el campo NUM"},
        // A text pasted by mistake is named by its start.
        {table->FieldByName("NUM"), [](TField* f) { f->SetAsString(std::string(70000, '7') + "x"); },
         "\xAB" + std::string(59, '7') + "\x85\xBB no es un n\xFAmero v\xE1lido para el campo NUM"},
        {small, [](TField* f) { f->SetAsString("x"); },
         "\xABx\xBB no es un n\xFAmero entero v\xE1lido para el campo SMALL"},
        {small, [](TField* f) { f->SetAsString("40000"); },
         "40000 no es un valor v\xE1lido para el campo SMALL: ha de estar entre -32768 y 32767"},
        {table->FieldByName("LOG"), [](TField* f) { f->SetAsString("quiza"); },
         "\xABquiza\xBB no es un valor l\xF3gico v\xE1lido para el campo LOG"},
        {table->FieldByName("FEC"), [](TField* f) { f->SetAsString("31/02/2024"); },
         "\xAB"
         "31/02/2024\xBB no es una fecha v\xE1lida para el campo FEC"},
        {table->FieldByName("STR"), [](TField* f) { f->AsFloat(); },
         "\xAB"
         "abc\xBB no es un n\xFAmero v\xE1lido para el campo STR"},
        {table->FieldByName("LOG"), [](TField* f) { static_cast<TBooleanField*>(f)->SetDisplayValues(";"); },
         "\xAB;\xBB no es un valor v\xE1lido para DisplayValues: faltan los textos de verdadero y falso"},
    };
    for (const TCase& c : cases) {
        const AnsiString before = c.Field->AsString();
        try {
            c.Do(c.Field);
            ADD_FAILURE() << c.Said;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Said);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.Said);
        }
        EXPECT_EQ(c.Field->AsString(), before) << c.Said;
    }
    EXPECT_THROW(table->FieldByName("SMALL")->SetAsInteger(1234567), EDatabaseError);  // wider than the field
    EXPECT_TRUE(table->FieldByName("SMALL")->IsNull());
}

// A small integer a form declares (the types screen's N and NALUM) gives its
// number as a value, what a lookup's keys, a filter's parameters and a copied
// row take; a blank gives null, never a number.
TEST_F(FieldAccess, ADeclaredSmallIntegersValueIsItsNumberAndABlanksIsNull) {
    TTable* table = NewTable("kinds");
    auto* small = Declare<TSmallintField>(table, "SMALL");
    table->Open();
    table->Append();
    EXPECT_TRUE(small->Value().IsNull());
    small->SetAsInteger(-7);
    const TVariant value = small->Value();
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value.AsInteger(), -7);
    table->Cancel();
}

// A number field takes the values of its range, both ends included: its
// kind's (a small integer's) or the one its MinValue and MaxValue give,
// from zero too; one past either end is refused and the field keeps none.
TEST_F(FieldAccess, NumbersAtTheEndsOfTheirRangeAreTakenAndPastThemRefused) {
    TTable* table = NewTable("kinds");
    auto* small = Declare<TSmallintField>(table, "SMALL");
    auto* num = Declare<TFloatField>(table, "NUM");
    table->Open();
    table->Append();
    struct TCase {
        TField* Field;
        double Min, Max, Value;
        bool Taken;
    } cases[] = {
        {small, 0, 0, -32768, true}, {small, 0, 0, 32767, true},  {small, 0, 0, -32769, false},
        {small, 0, 0, 32768, false}, {small, 0, 10, 0, true},     {small, 0, 10, 10, true},
        {small, 0, 10, -1, false},   {small, 0, 10, 11, false},   {small, -5, 0, -5, true},
        {small, -5, 0, 1, false},    {num, 1.5, 4.5, 1.5, true},  {num, 1.5, 4.5, 4.5, true},
        {num, 1.5, 4.5, 1.4, false}, {num, 1.5, 4.5, 4.6, false}, {num, 0, 4.5, -0.5, false},
        {num, -4.5, 0, 0.5, false},
    };
    for (const TCase& c : cases) {
        if (c.Field == small) {
            small->SetMinValue(int(c.Min));
            small->SetMaxValue(int(c.Max));
        } else {
            num->SetMinValue(c.Min);
            num->SetMaxValue(c.Max);
        }
        c.Field->Clear();
        const std::string what = c.Field->FieldName() + " [" + std::to_string(c.Min) + ", " +
                                 std::to_string(c.Max) + "] <- " + std::to_string(c.Value);
        if (c.Taken) {
            c.Field->SetAsFloat(c.Value);
            EXPECT_EQ(c.Field->AsFloat(), c.Value) << what;
        } else {
            EXPECT_THROW(c.Field->SetAsFloat(c.Value), EDatabaseError) << what;
            EXPECT_TRUE(c.Field->IsNull()) << what;
        }
    }
    table->Cancel();
}

TEST_F(FieldAccess, DefaultFieldsFollowTheFileAndTheTypeMap) {
    TTable* table = NewTable("kinds");
    table->Open();
    ASSERT_EQ(table->FieldCount(), 6);
    struct TExpect {
        const char* Name;
        const char* ClassName;
        TFieldType Type;
    };
    // Every N field reads as a float, whatever kind created it: a screen that
    // reads report fields by position relies on it.
    std::vector<TExpect> expected = {{"STR", "TStringField", ftString}, {"NUM", "TFloatField", ftFloat},
                                     {"SMALL", "TFloatField", ftFloat}, {"LOG", "TBooleanField", ftBoolean},
                                     {"FEC", "TDateField", ftDate},     {"MEM", "TMemoField", ftMemo}};
    for (int i = 0; i < 6; ++i) {
        TField* field = table->Fields()->Fields(i);
        EXPECT_EQ(field->FieldName(), expected[i].Name);
        EXPECT_EQ(field->ClassName(), expected[i].ClassName);
        EXPECT_EQ(field->DataType(), expected[i].Type);
        EXPECT_EQ(field->Owner(), table);
    }
    EXPECT_EQ(table->FieldByName("STR")->Size(), 5);
    EXPECT_TRUE(table->DefaultFields());
    table->Close();
    EXPECT_EQ(table->FieldCount(), 0);  // default fields go with the cursor
}

TEST_F(FieldAccess, DeclaredFieldsAreTheWholeListInTheirOwnOrder) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    table->SetName("Alumnos");
    // Declared by the form before the table opens, in another order than the file.
    auto* tnc = NewComponent<TStringField>(Form);
    tnc->SetFieldName("TNC");
    tnc->SetSize(4);
    tnc->SetDataSet(table);
    auto* n = NewComponent<TFloatField>(Form);
    n->SetFieldName("N");
    n->SetDataSet(table);
    table->Open();
    EXPECT_FALSE(table->DefaultFields());
    ASSERT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->Fields()->Fields(0), tnc);
    EXPECT_EQ(table->Fields()->Fields(1), n);
    EXPECT_EQ(table->FindField("NOMBRE"), nullptr);
    EXPECT_THROW(table->FieldByName("NOMBRE"), EDatabaseError);
    // The refusal names the data set, as every database error does, so that
    // the user can tell which of a form's tables lacks the field.
    try {
        table->FieldByName("Nombre");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Alumnos: Field 'Nombre' not found");
    }
    EXPECT_EQ(tnc->AsString(), "M1A");
    n->SetIndex(0);
    EXPECT_EQ(table->Fields()->Fields(0), n);
    table->Close();
    EXPECT_EQ(table->FieldCount(), 2);  // declared fields stay
}

// An open table keeps the fields it opened with: a field joins a table, or
// leaves it, only while the table is closed, and a refused move leaves the
// field and the table as they were.
TEST_F(FieldAccess, FieldsJoinAndLeaveATableOnlyWhileItIsClosed) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    auto* n = Declare<TFloatField>(table, "N");
    table->Open();
    auto* late = NewComponent<TStringField>(Form);
    late->SetFieldName("NOMBRE");
    late->SetSize(10);
    EXPECT_THROW(late->SetDataSet(table), EDatabaseError);
    EXPECT_EQ(late->DataSet(), nullptr);
    EXPECT_THROW(n->SetDataSet(nullptr), EDatabaseError);
    EXPECT_EQ(n->DataSet(), table);
    ASSERT_EQ(table->FieldCount(), 1);
    EXPECT_EQ(table->Fields()->Fields(0), n);
    table->Close();
    late->SetDataSet(table);
    table->Open();
    EXPECT_EQ(late->AsString(), "Luis");
}

TEST_F(FieldAccess, DeclaredFieldsThatDoNotFitTheFileAreRefused) {
    MakeStudents();
    TTable* table = NewTable("alumnos");
    auto* wrong = NewComponent<TFloatField>(Form);
    wrong->SetFieldName("NOMBRE");
    wrong->SetDataSet(table);
    EXPECT_THROW(table->Open(), EDatabaseError);
    EXPECT_FALSE(table->Active());
    wrong->SetFieldName("NOEXISTE");
    EXPECT_THROW(table->Open(), EDatabaseError);
}

TEST_F(FieldAccess, PositionalCopyIntoATableMadeFromTheDeclaredList) {
    // The line clipboard: a table made from a screen's declared fields (texts
    // keep their width, other kinds width 0) takes a row copied by position.
    MakeStudents();
    TTable* screen = NewTable("alumnos", "N");
    const std::vector<std::pair<const char*, TFieldType>> declared = {
        {"NOMBRE", ftString}, {"N", ftFloat}, {"ACTIVO", ftBoolean}, {"TNC", ftString}};
    for (const auto& [name, type] : declared) {
        TField* field = static_cast<TField*>(DefaultFieldClass(type)->Create(Form));
        field->SetFieldName(name);
        if (type == ftString) field->SetSize(name == AnsiString("TNC") ? 4 : 10);
        field->SetDataSet(screen);
    }
    screen->Open();
    TTable* deposito = NewTable("Deposito.dbf");
    for (int i = 0; i < screen->FieldCount(); ++i) {
        TField* field = screen->Fields()->Fields(i);
        deposito->FieldDefs()->Add(field->FieldName(), field->DataType(),
                                   field->DataType() == ftString ? field->Size() : 0);
    }
    deposito->CreateTable();
    deposito->Open();
    deposito->Append();
    for (int i = 0; i < screen->FieldCount(); ++i)
        deposito->Fields()->Fields(i)->SetValue(screen->Fields()->Fields(i)->Value());
    deposito->Post();
    ASSERT_EQ(deposito->FieldCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deposito->Fields()->Fields(i)->FieldName(), screen->Fields()->Fields(i)->FieldName());
        EXPECT_EQ(deposito->Fields()->Fields(i)->DataType(), screen->Fields()->Fields(i)->DataType());
        EXPECT_EQ(deposito->Fields()->Fields(i)->DataSize(), screen->Fields()->Fields(i)->DataSize());
        EXPECT_EQ(deposito->Fields()->Fields(i)->AsString(), screen->Fields()->Fields(i)->AsString());
    }
}

TEST_F(FieldAccess, CalculatedFieldsLiveInTheRecordBuffer) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    for (const char* name : {"N", "NOMBRE", "TNC"}) {
        TField* field = name == AnsiString("N") ? static_cast<TField*>(NewComponent<TFloatField>(Form))
                                                : static_cast<TField*>(NewComponent<TStringField>(Form));
        field->SetFieldName(name);
        if (field->DataType() == ftString) field->SetSize(10);
        field->SetDataSet(table);
    }
    auto* label = NewComponent<TStringField>(Form);
    label->SetFieldName("ETIQ");
    label->SetSize(100);
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(table);
    int calls = 0;
    table->OnCalcFields = [&calls](TDataSet* DataSet) {
        ++calls;
        DataSet->FieldByName("ETIQ")->SetAsString(DataSet->FieldByName("TNC")->AsString() + ":" +
                                                  DataSet->FieldByName("NOMBRE")->AsString() +
                                                  AnsiString(120, '.'));
    };
    table->Open();
    EXPECT_EQ(label->AsString(), "M1A:Luis" + AnsiString(92, '.'));  // cut to its 100 characters
    EXPECT_TRUE(label->Calculated());
    EXPECT_FALSE(label->CanModify());
    table->Next();
    EXPECT_EQ(label->AsString().substr(0, 7), "M1B:Ana");
    // With AutoCalcFields, a change in edit mode recalculates at once.
    table->Edit();
    table->FieldByName("NOMBRE")->SetAsString("Anabel");
    EXPECT_EQ(label->AsString().substr(0, 10), "M1B:Anabel");
    table->Cancel();
    // Without, only reading the record again does.
    table->SetAutoCalcFields(false);
    table->Edit();
    table->FieldByName("NOMBRE")->SetAsString("Anita");
    EXPECT_EQ(label->AsString().substr(0, 7), "M1B:Ana");
    table->Post();
    EXPECT_EQ(label->AsString().substr(0, 9), "M1B:Anita");
    EXPECT_GT(calls, 0);
}

TEST_F(FieldAccess, LookupFieldsTakeTheOtherTablesValue) {
    MakeStudents();
    CreateTable("cursos", {{"TNC", ftString, 4}, {"NOMCUR", ftString, 20}}, {{"TNC", "TNC"}});
    AddRows("cursos", {{{"TNC", "M1A"}, {"NOMCUR", "Primero A"}}, {{"TNC", "M1B"}, {"NOMCUR", "Primero B"}}});
    TTable* cursos = NewTable("cursos", "TNC");
    cursos->Open();
    TTable* table = NewTable("alumnos", "N");
    for (const char* name : {"N", "TNC"}) {
        TField* field = name == AnsiString("N") ? static_cast<TField*>(NewComponent<TFloatField>(Form))
                                                : static_cast<TField*>(NewComponent<TStringField>(Form));
        field->SetFieldName(name);
        field->SetDataSet(table);
    }
    auto* course = NewComponent<TStringField>(Form);
    course->SetFieldName("CURSO");
    course->SetFieldKind(fkLookup);
    course->SetKeyFields("TNC");
    course->SetLookupDataSet(cursos);
    course->SetLookupKeyFields("TNC");
    course->SetLookupResultField("NOMCUR");
    course->SetDataSet(table);
    table->Open();
    EXPECT_EQ(Column(table, "CURSO"),
              (std::vector<AnsiString>{"Primero A", "Primero B", "Primero A", "Primero A", ""}));
    EXPECT_EQ(cursos->FieldByName("TNC")->AsString(), "M1A");  // the lookup does not move it
    // With the other table closed the field is blank, and nothing is refused.
    cursos->Close();
    EXPECT_EQ(Column(table, "CURSO"), (std::vector<AnsiString>{"", "", "", "", ""}));
}

TEST_F(FieldAccess, ValidateSeesTheNewValueAndMayRefuseIt) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    table->Open();
    TField* nota = table->FieldByName("NOTA");
    std::vector<std::string> log;
    nota->OnValidate = [&log](TField* Sender) {
        log.push_back("validate " + Sender->AsString());
        if (Sender->AsFloat() > 10) throw EDatabaseError("too high");
    };
    nota->OnChange = [&log](TField* Sender) { log.push_back("change " + Sender->AsString()); };
    table->Edit();
    nota->SetAsFloat(8);
    EXPECT_THROW(nota->SetAsFloat(12), EDatabaseError);
    EXPECT_EQ(nota->AsFloat(), 8);
    // A handler detached while its propagation runs is not called.
    TFieldNotifyEvent saved = nota->OnChange;
    nota->OnChange = nullptr;
    nota->SetAsFloat(9);
    nota->OnChange = saved;
    EXPECT_EQ(log, (std::vector<std::string>{"validate 8", "change 8", "validate 12", "validate 9"}));
    // A text field's handler sees the new text too, not the one in the record.
    TField* nombre = table->FieldByName("NOMBRE");
    AnsiString seen;
    nombre->OnValidate = [&seen](TField* Sender) { seen = Sender->AsString(); };
    nombre->SetAsString("Luisa");
    EXPECT_EQ(seen, "Luisa");
}

TEST_F(FieldAccess, TextsFollowFormatsAndHandlers) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    table->Open();
    auto* nota = static_cast<TFloatField*>(table->FieldByName("NOTA"));
    EXPECT_EQ(nota->DisplayText(), "7");
    nota->SetDisplayFormat("0.00");
    EXPECT_EQ(nota->DisplayText(), "7,00");
    EXPECT_EQ(nota->Text(), "7,00");  // no EditFormat: the display format serves
    nota->SetEditFormat("0");
    EXPECT_EQ(nota->Text(), "7");
    TField* nombre = table->FieldByName("NOMBRE");
    nombre->OnGetText = [](TField* Sender, AnsiString& Text, bool DisplayText) {
        Text = (DisplayText ? "[" : "<") + Sender->AsString() + (DisplayText ? "]" : ">");
    };
    EXPECT_EQ(nombre->DisplayText(), "[Luis]");
    EXPECT_EQ(nombre->Text(), "<Luis>");
    nombre->OnSetText = [](TField* Sender, const AnsiString& Text) { Sender->SetAsString(UpperCase(Text)); };
    table->Edit();
    nombre->SetText("luisito");
    EXPECT_EQ(nombre->AsString(), "LUISITO");
    EXPECT_EQ(nombre->DisplayLabel(), "NOMBRE");
    nombre->SetDisplayLabel("Nombre~completo");
    EXPECT_EQ(nombre->DisplayLabel(), "Nombre~completo");
    EXPECT_EQ(nota->Alignment(), taRightJustify);
    EXPECT_EQ(nombre->Alignment(), taLeftJustify);
    EXPECT_TRUE(nota->IsValidChar(','));
    EXPECT_FALSE(nota->IsValidChar('x'));
}

// What a grid shows of a field (its display text) and what the cell's editor
// starts from (its text) each follow their own format: a number and a small
// integer with both formats, a date with a display format only, an amount
// shown as currency and edited without the symbol, a memo shown by its mark.
TEST_F(FieldAccess, DisplayAndEditTextsFollowTheirOwnFormats) {
    WriteAndReread([](TTable* t) {
        t->FieldByName("NUM")->SetAsFloat(1234.5);
        t->FieldByName("SMALL")->SetAsInteger(7);
        t->FieldByName("FEC")->SetAsDateTime(EncodeDate(2020, 2, 29));
        t->FieldByName("MEM")->SetAsString("nota");
    })->Free();
    // The fields a form declares, the small integer among them.
    TTable* table = NewTable("kinds");
    auto declare = [&](auto* Field, const char* Name) {
        Field->SetFieldName(Name);
        Field->SetDataSet(table);
        return Field;
    };
    auto* num = declare(NewComponent<TFloatField>(Form), "NUM");
    auto* small = declare(NewComponent<TSmallintField>(Form), "SMALL");
    auto* fec = declare(NewComponent<TDateField>(Form), "FEC");
    TField* mem = declare(NewComponent<TMemoField>(Form), "MEM");
    table->Open();
    table->Last();
    num->SetDisplayFormat("#,##0.00");
    num->SetEditFormat("0.0");
    small->SetDisplayFormat("000");
    small->SetEditFormat("0");
    fec->SetDisplayFormat("dd-mm-yyyy");
    struct TCase {
        TField* Field;
        AnsiString Display, Edit;
    };
    auto check = [](const std::vector<TCase>& Cases) {
        for (const auto& c : Cases) {
            EXPECT_EQ(c.Field->DisplayText(), c.Display) << c.Field->FieldName();
            EXPECT_EQ(c.Field->Text(), c.Edit) << c.Field->FieldName();
        }
    };
    check({{num, "1.234,50", "1234,5"},
           {small, "007", "7"},
           {fec, "29-02-2020", "29/02/2020"},
           {mem, "(MEMO)", "nota"}});
    num->SetDisplayFormat("");
    num->SetEditFormat("");
    num->SetCurrency(true);
    small->SetEditFormat("");  // no edit format: the display format serves
    table->Edit();
    mem->Clear();
    check({{num, "1.234,50 \x80", "1234,50"}, {small, "007", "007"}, {mem, "(Memo)", ""}});
    table->Cancel();
}

TEST_F(FieldAccess, MemoFieldsAsLinesAndStreams) {
    TTable* table = NewTable("kinds");
    table->Open();
    table->Append();
    auto* memo = static_cast<TBlobField*>(table->FieldByName("MEM"));
    TStringList lines;
    lines.Add("uno");
    lines.Add("dos");
    memo->Assign(&lines);
    table->Post();
    TStringList back;
    back.Assign(memo);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back[1], "dos");
    TMemoryStream stream;
    memo->SaveToStream(stream);
    EXPECT_EQ(stream.Size(), static_cast<int64_t>(memo->AsString().size()));
    std::unique_ptr<TStream> blob = table->CreateBlobStream(memo, bmRead);
    EXPECT_EQ(blob->ReadString(100), memo->AsString());
    EXPECT_THROW(table->CreateBlobStream(memo, bmWrite), EDatabaseError);
    EXPECT_TRUE(memo->IsBlob());
    EXPECT_EQ(memo->DisplayText(), "(MEMO)");
}

// A blob stream that writes puts its bytes into the record being edited: the
// post writes them to the memo file, where another dBase reader finds them,
// and a cancel drops them.
TEST_F(FieldAccess, MemoWrittenThroughABlobStreamIsPosted) {
    // Longer than a memo block, with the bytes of rich text and of Windows-1252.
    AnsiString rich = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\b Garc\xED"
                      "a\\b0\\par\r\n";
    while (rich.size() < 1500) rich += "m\xE1s texto {\\i en cursiva}\\par\r\n";
    rich += "}";
    TTable* table = NewTable("kinds");
    table->Open();
    table->Append();
    TField* memo = table->FieldByName("MEM");
    {
        std::unique_ptr<TStream> out = table->CreateBlobStream(memo, bmWrite);
        out->Write(rich.data(), 700);
        out->Write(rich.data() + 700, static_cast<int64_t>(rich.size() - 700));
    }
    EXPECT_EQ(memo->AsString(), rich);
    table->Post();
    // Read and write goes on from the value; plain write starts it anew.
    table->Edit();
    {
        std::unique_ptr<TStream> more = table->CreateBlobStream(memo, bmReadWrite);
        more->Seek(0, soEnd);
        more->Write("+", 1);
    }
    EXPECT_EQ(memo->AsString(), rich + "+");
    table->Cancel();
    table->Edit();
    table->CreateBlobStream(memo, bmWrite);
    EXPECT_TRUE(memo->IsNull());
    table->Cancel();
    table->Close();

    TTable* reader = NewTable("kinds");
    reader->Open();
    reader->Last();
    EXPECT_EQ(reader->FieldByName("MEM")->AsString(), rich);
    // Outside the edit state a blob stream only reads.
    EXPECT_THROW(reader->CreateBlobStream(reader->FieldByName("MEM"), bmReadWrite), EDatabaseError);
    reader->Close();

    const std::string python = PythonWith("dbfread");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbfread");
    std::string out;
    const char* script = "import sys, dbfread\n"
                         "rows = list(dbfread.DBF(sys.argv[1], encoding='cp1252'))\n"
                         "sys.stdout.buffer.write(rows[-1]['MEM'].encode('cp1252'))\n";
    ASSERT_EQ(
        RunCommand(python + " -c " + ShellWord(script) + " " + ShellWord((Data / "kinds.dbf").string()), out),
        0)
        << out;
    EXPECT_EQ(out, rich);
}

TEST_F(FieldAccess, NativeDataAndParametersCarryTheSameValue) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    table->Open();
    double nota = 0;
    ASSERT_TRUE(table->FieldByName("NOTA")->GetData(&nota));
    EXPECT_EQ(nota, 7);
    char text[11] = {};
    ASSERT_TRUE(table->FieldByName("NOMBRE")->GetData(text));
    EXPECT_STREQ(text, "Luis");
    table->Last();
    EXPECT_FALSE(table->FieldByName("NOTA")->GetData(&nota));  // null: nothing written
}
}  // namespace

// A float field says whole numbers at once; every text must be FloatToStr's.
TEST_F(FieldAccess, NumberTextsAreFloatToStrs) {
    const double values[] = {0,      -0.0,          1,          -1,    7,
                             10,     100000,        -123456789, 2.5,   -2.5,
                             0.0001, 0.25,          1e14,       -1e13, 99999999999999.0,
                             12.125, 999999999999.5};
    TTable* writer = NewTable("kinds");
    writer->Open();
    for (double v : values) {
        writer->Append();
        writer->FieldByName("NUM")->SetAsFloat(v);
        writer->Post();
    }
    size_t i = 0;
    for (writer->First(); !writer->Eof(); writer->Next(), ++i) {
        TField* num = writer->FieldByName("NUM");
        EXPECT_EQ(num->AsString(), FloatToStr(num->AsFloat())) << values[i];
    }
    EXPECT_EQ(i, std::size(values));
}

// Whole numbers of sixteen digits and more, which a field without decimals
// holds, are said by FloatToStr too, in its exponent form.
TEST_F(FieldAccess, NumberTextsOfSixteenDigitsAreFloatToStrs) {
    CreateTable("grandes", {{"BIG", ftBCD, 0}});
    TTable* writer = NewTable("grandes");
    writer->Open();
    for (double v : {1e15, -1e15, 99999999999999.0, 1234567890123456.0}) {
        writer->Append();
        writer->FieldByName("BIG")->SetAsFloat(v);
        writer->Post();
        TField* big = writer->FieldByName("BIG");
        EXPECT_EQ(big->AsFloat(), v);
        EXPECT_EQ(big->AsString(), FloatToStr(v)) << v;
    }
}

namespace {
// A field assigned from another takes its value; a null source clears it.
TEST_F(FieldAccess, AFieldAssignedFromAnotherTakesItsValue) {
    TTable* source = WriteAndReread([](TTable* t) {
        t->FieldByName("STR")->SetAsString("abc");
        t->FieldByName("NUM")->SetAsFloat(2.5);
    });
    TTable* target = NewTable("kinds");
    target->Open();
    target->Append();
    target->FieldByName("STR")->SetAsString("zz");
    target->FieldByName("SMALL")->SetAsInteger(4);
    target->FieldByName("STR")->Assign(source->FieldByName("STR"));
    target->FieldByName("NUM")->Assign(source->FieldByName("NUM"));
    target->FieldByName("SMALL")->Assign(source->FieldByName("SMALL"));
    EXPECT_EQ(target->FieldByName("STR")->AsString(), "abc");
    EXPECT_EQ(target->FieldByName("NUM")->AsString(), "2,5");
    EXPECT_TRUE(target->FieldByName("SMALL")->IsNull());
    target->Cancel();
}

// The keys a data-aware control lets the user type into a field: a text
// field takes every printable character, the blank and the letters of
// Windows-1252 among them, but no control character; a whole number its
// digits and signs; a number with decimals also the regional separator and
// an exponent.
TEST_F(FieldAccess, KeysAFieldTakesFollowItsKind) {
    auto* text = NewComponent<TStringField>(Form);
    auto* small = NewComponent<TSmallintField>(Form);
    auto* number = NewComponent<TFloatField>(Form);
    struct TCase {
        TField* Field;
        AnsiString Taken, Refused;
    } cases[] = {
        {text, "a Z0,-\xF1\xC1", "\t\r\x1F"},
        {small, "0123456789+-", " ,.xE"},
        {number, "0123456789+-,eE", " x"},
    };
    for (const TCase& c : cases) {
        for (char key : c.Taken)
            EXPECT_TRUE(c.Field->IsValidChar(key)) << c.Field->ClassName() << " '" << key << "'";
        for (char key : c.Refused)
            EXPECT_FALSE(c.Field->IsValidChar(key)) << c.Field->ClassName() << " '" << key << "'";
    }
}

// Blanks around what the user types are no part of the value, and a cell
// left with blanks alone empties the field, for every kind that reads its
// text.
TEST_F(FieldAccess, BlanksAroundTypedTextAreNoPartOfTheValue) {
    TTable* table = NewTable("kinds");
    auto* small = Declare<TSmallintField>(table, "SMALL");
    auto* fec = Declare<TDateField>(table, "FEC");
    auto* num = Declare<TFloatField>(table, "NUM");
    table->Open();
    table->Append();
    struct TCase {
        TField* Field;
        AnsiString Before, Typed, Read;
    } cases[] = {
        {small, "1", " 12 ", "12"},
        {small, "1", "   ", ""},
        {fec, "1/1/2000", " 7/1/2023 ", "07/01/2023"},
        {fec, "1/1/2000", "   ", ""},
        {num, "1", " 3,5 ", "3,5"},
        {num, "1", "   ", ""},
    };
    for (const TCase& c : cases) {
        c.Field->SetAsString(c.Before);  // a value the typed text replaces
        c.Field->SetAsString(c.Typed);
        EXPECT_EQ(c.Field->AsString(), c.Read) << c.Field->FieldName() << " '" << c.Typed << "'";
        EXPECT_EQ(c.Field->IsNull(), c.Read.empty()) << c.Field->FieldName() << " '" << c.Typed << "'";
    }
    table->Cancel();
}

// A field is found by its name in any letter case, the first and last
// letters of the alphabet too, and only by a name of the table.
TEST_F(FieldAccess, FieldsAreFoundByNameInAnyLetterCase) {
    CreateTable("zonas", {{"ZONA", ftString, 4}, {"AULA", ftString, 4}});
    TTable* table = NewTable("zonas");
    table->Open();
    for (const char* name : {"ZONA", "zona", "Zona", "zONa"})
        EXPECT_EQ(table->FindField(name), table->Fields()->Fields(0)) << name;
    for (const char* name : {"AULA", "aula", "Aula"})
        EXPECT_EQ(table->FindField(name), table->Fields()->Fields(1)) << name;
    for (const char* name : {"ZONAS", "ZON", "", "AULAZ"}) EXPECT_EQ(table->FindField(name), nullptr) << name;
    // A position past the last field is no field.
    EXPECT_THROW(table->Fields()->Fields(table->FieldCount()), EListError);
    EXPECT_THROW(table->Fields()->Fields(-1), EListError);
}

}  // namespace
