// Parameters, the statement data sets that refuse to run statements, and the
// data classes as the libraries reach them: by class name and property name.
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "DatasetFixture.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

namespace {
class QueryParams : public DatasetFixture {};

TEST_F(QueryParams, ParamsCarryTypedValues) {
    TParams params;
    TParam* year = params.CreateParam(ftInteger, "Curso", ptInput);
    year->SetAsString("3");
    EXPECT_EQ(year->AsInteger(), 3);
    EXPECT_EQ(year->Value().VarType(), varInt64);
    EXPECT_EQ(params.ParamByName("CURSO"), year);
    EXPECT_EQ(params.FindParam("nada"), nullptr);
    EXPECT_THROW(params.ParamByName("nada"), EDatabaseError);
    TParam* hours = params.AddParam();
    hours->SetAsFloat(2.5);
    EXPECT_EQ(hours->DataType(), ftFloat);
    EXPECT_EQ(hours->AsString(), "2,5");
    hours->Clear();
    EXPECT_TRUE(hours->IsNull());
    // A text that is no number is refused in the user's words, the value kept.
    try {
        year->SetAsString("tres");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "\xABtres\xBB no es un n\xFAmero v\xE1lido");
    }
    EXPECT_EQ(year->AsInteger(), 3);
    // Retyped to a number, a text that is none is refused the same way, and
    // the parameter keeps its type as well as its text.
    TParam* name = params.CreateParam(ftString, "Nombre", ptInput);
    name->SetAsString("tres");
    EXPECT_THROW(name->SetDataType(ftInteger), EConvertError);
    EXPECT_EQ(name->DataType(), ftString);
    EXPECT_EQ(name->AsString(), "tres");
}

TEST_F(QueryParams, SetDataAndGetDataUseTheNativeLayouts) {
    struct TCase {
        TFieldType Type;
        TVariant Value;
        AnsiString Text;
    };
    std::vector<TCase> cases = {
        {ftSmallint, -5, "-5"},     {ftInteger, 70000, "70000"},
        {ftFloat, 1.25, "1,25"},    {ftBoolean, true, "True"},
        {ftString, "hola", "hola"}, {ftDate, TVariant::FromDate(EncodeDate(2020, 2, 29)), "29/02/2020"},
    };
    for (const auto& c : cases) {
        TParams params;
        TParam* from = params.CreateParam(c.Type, "A", ptInput);
        from->SetValue(c.Value);
        char buffer[64] = {};
        ASSERT_TRUE(from->GetData(buffer)) << c.Text;
        TParam* to = params.CreateParam(c.Type, "B", ptInput);
        to->SetData(buffer);
        EXPECT_EQ(to->AsString(), c.Text) << c.Text;
    }
    TParams params;
    TParam* empty = params.CreateParam(ftFloat, "C", ptInput);
    double untouched = 42;
    EXPECT_FALSE(empty->GetData(&untouched));
    EXPECT_EQ(untouched, 42);
}

// A caller hands GetData a variable of the native type, or a place in a
// record of such values: each value takes the bytes of its own type, in that
// type's layout, and the bytes after them stay the caller's.
TEST_F(QueryParams, GetDataWritesEachNativeValueInItsOwnBytesAlone) {
    using TBytes = std::vector<unsigned char>;
    auto bytesOf = [](const auto& Value) {
        TBytes bytes(sizeof(Value));
        std::memcpy(bytes.data(), &Value, sizeof(Value));
        return bytes;
    };
    struct TCase {
        TFieldType Type;
        TVariant Value;
        TBytes Native;
    };
    const std::vector<TCase> cases = {
        {ftSmallint, -5, bytesOf(int16_t(-5))},
        {ftWord, 65535, bytesOf(uint16_t(65535))},
        {ftInteger, 70000, bytesOf(int32_t(70000))},
        {ftLargeint, int64_t(5000000000), bytesOf(int64_t(5000000000))},
        {ftFloat, 1.25, bytesOf(1.25)},
        {ftBoolean, true, bytesOf(int16_t(1))},
        // Days from 1 January of the year 1, that day counted.
        {ftDate, TVariant::FromDate(EncodeDate(2020, 2, 29)), bytesOf(int32_t(737484))},
        // Milliseconds from midnight.
        {ftTime, TVariant::FromDate(EncodeTime(12, 30, 0, 0)), bytesOf(int32_t(45000000))},
    };
    constexpr unsigned char kCallers = 0xAB;
    for (const auto& c : cases) {
        TParams params;
        TParam* param = params.CreateParam(c.Type, "A", ptInput);
        param->SetValue(c.Value);
        const AnsiString type = GetEnumName(TypeInfoOf(static_cast<TFieldType*>(nullptr)), c.Type);
        unsigned char buffer[16];
        std::memset(buffer, kCallers, sizeof buffer);
        ASSERT_TRUE(param->GetData(buffer)) << type;
        const size_t size = c.Native.size();
        EXPECT_EQ(TBytes(buffer, buffer + size), c.Native) << type;
        EXPECT_EQ(TBytes(buffer + size, std::end(buffer)), TBytes(sizeof buffer - size, kCallers))
            << type << ": the bytes after the value";
    }
}

TEST_F(QueryParams, AssignFieldTakesNameTypeAndValue) {
    MakeStudents();
    TTable* table = NewTable("alumnos", "N");
    table->Open();
    TParams params;
    TParam* param = params.AddParam();
    param->AssignField(table->FieldByName("NOMBRE"));
    EXPECT_EQ(param->Name(), "NOMBRE");
    EXPECT_EQ(param->DataType(), ftString);
    EXPECT_EQ(param->AsString(), "Luis");
    param->AssignField(table->FieldByName("NOTA"));
    EXPECT_EQ(param->DataType(), ftFloat);
    EXPECT_EQ(param->AsFloat(), 7);
    // A field's native value handed over through SetData.
    double native = 0;
    table->FieldByName("NOTA")->GetData(&native);
    TParam* copy = params.CreateParam(ftFloat, "COPIA", ptInput);
    copy->SetData(&native);
    EXPECT_EQ(copy->AsFloat(), 7);
}

// Statements are refused, each refusal naming the data set that gave it, as
// every database error does, so that the user can tell which of a form's data
// sets it came from; the query keeps its parameters and stays closed.
TEST_F(QueryParams, StatementsAreNotSupported) {
    auto* query = NewComponent<TQuery>(Form);
    query->SetName("Consulta1");
    query->SQL()->Add("select * from alumnos");
    query->Params()->CreateParam(ftString, "TNC", ptInput);
    query->SetRequestLive(true);
    EXPECT_FALSE(query->CanModify());
    auto* proc = NewComponent<TStoredProc>(Form);
    proc->SetName("Recuento");
    const struct {
        const char* Call;
        std::function<void()> Run;
        AnsiString Message;
    } cases[] = {
        {"query Open", [&] { query->Open(); }, "Consulta1: Operation not supported: SQL statements"},
        {"query ExecSQL", [&] { query->ExecSQL(); }, "Consulta1: Operation not supported: SQL statements"},
        {"query Prepare", [&] { query->Prepare(); }, "Consulta1: Operation not supported: SQL statements"},
        {"proc Open", [&] { proc->Open(); }, "Recuento: Operation not supported: stored procedures"},
        {"proc ExecProc", [&] { proc->ExecProc(); }, "Recuento: Operation not supported: stored procedures"},
        {"proc Prepare", [&] { proc->Prepare(); }, "Recuento: Operation not supported: stored procedures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Call);
        try {
            c.Run();
            ADD_FAILURE() << "ran";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_FALSE(query->Active());
    EXPECT_FALSE(proc->Active());
    EXPECT_EQ(query->ParamByName("tnc")->Name(), "TNC");
}

TEST_F(QueryParams, ClassesAndPropertiesAreReachedByName) {
    RegisterDBClasses();
    for (const char* name :
         {"TTable", "TDataSource", "TDatabase", "TStringField", "TFloatField", "TMemoField"})
        EXPECT_NE(GetClass(name), nullptr) << name;
    MakeStudents();
    auto* table = static_cast<TTable*>(FindClass("TTable").Create(Form));
    SetStrProp(table, "DatabaseName", "Zelmor");
    SetStrProp(table, "TableName", "alumnos");
    SetStrProp(table, "IndexName", "NOMBRE");
    SetStrProp(table, "Filter", "TNC='M1A'");
    SetOrdProp(table, "Filtered", 1);
    SetOrdProp(table, "Active", 1);
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(table->FieldByName("NOMBRE")->AsString(), "Eva");
    EXPECT_EQ(GetObjectProp(table, "IndexDefs"), table->IndexDefs());
    auto* source = static_cast<TDataSource*>(FindClass("TDataSource").Create(Form));
    SetObjectProp(source, "DataSet", table);
    EXPECT_EQ(source->DataSet(), table);
    EXPECT_EQ(GetOrdProp(source, "AutoEdit"), 1);
    EXPECT_EQ(GetStrProp(table->FieldByName("NOMBRE"), "FieldName"), "NOMBRE");
    SetObjectProp(table, "MasterSource", nullptr);
    EXPECT_TRUE(IsPublishedProp(table, "OnFilterRecord"));
    EXPECT_TRUE(IsPublishedProp(table, "BeforePost"));
    EXPECT_TRUE(IsPublishedProp(table, "ReadOnly"));
    // A form file keeps an open table open and leaves a closed one unsaid.
    EXPECT_FALSE(IsDefaultPropValue(table, "Active"));
    table->Close();
    EXPECT_TRUE(IsDefaultPropValue(table, "Active"));
}

// So are a parameter's name and its two types, read and set apart.
TEST_F(QueryParams, AParamsNameAndTypesAreReachedByName) {
    TParams params;
    TParam* param = params.CreateParam(ftInteger, "CURSO", ptOutput);
    EXPECT_EQ(GetStrProp(param, "Name"), "CURSO");
    EXPECT_EQ(GetOrdProp(param, "DataType"), ftInteger);
    EXPECT_EQ(GetOrdProp(param, "ParamType"), ptOutput);
    SetOrdProp(param, "ParamType", ptInput);
    SetOrdProp(param, "DataType", ftString);
    EXPECT_EQ(param->ParamType(), ptInput);
    EXPECT_EQ(param->DataType(), ftString);
}

// A parameter read as an integer takes the nearest whole number, as a field
// does, from a number or from a text.
TEST_F(QueryParams, IntegersOfParamsAreRounded) {
    struct TCase {
        TVariant Value;
        int Integer;
    };
    std::vector<TCase> cases = {{2.75, 3}, {-2.75, -3}, {2.25, 2}, {"7,6", 8}};
    for (const auto& c : cases) {
        TParams params;
        TParam* param = params.AddParam();
        param->SetValue(c.Value);
        EXPECT_EQ(param->AsInteger(), c.Integer) << param->AsString();
        // A parameter of an integer type keeps the rounded number as its value.
        for (TFieldType type : {ftSmallint, ftInteger, ftLargeint}) {
            TParam* whole = params.CreateParam(type, "N" + IntToStr(static_cast<int>(type)), ptInput);
            whole->SetValue(c.Value);
            EXPECT_EQ(whole->AsString(), IntToStr(c.Integer)) << FieldTypeName(type);
        }
    }
    // So does one given an integer type after its value.
    TParams params;
    TParam* retyped = params.AddParam();
    retyped->SetAsFloat(2.6);
    retyped->SetDataType(ftInteger);
    EXPECT_EQ(retyped->AsString(), "3");
    EXPECT_EQ(retyped->Value().VarType(), varInt64);
}

// Two lists of parameters are equal only when each parameter has the same
// name, types and value; an empty text is a value, not the lack of one.
TEST_F(QueryParams, ParamListsDifferByNameTypeOrValue) {
    struct TSpec {
        AnsiString Name;
        TFieldType Type;
        TParamType Kind;
        TVariant Value;
    };
    const TSpec base = {"TNC", ftString, ptInput, "M1A"};
    struct TCase {
        TSpec Other;
        bool Equal;
    };
    std::vector<TCase> cases = {
        {base, true},
        {{"tnc", ftString, ptInput, "M1A"}, false},
        {{"TNC", ftMemo, ptInput, "M1A"}, false},
        {{"TNC", ftString, ptOutput, "M1A"}, false},
        {{"TNC", ftString, ptInput, "M1B"}, false},
        {{"TNC", ftString, ptInput, TVariant::Null()}, false},
    };
    for (const auto& c : cases) {
        TParams a, b;
        a.CreateParam(base.Type, base.Name, base.Kind)->SetValue(base.Value);
        b.CreateParam(c.Other.Type, c.Other.Name, c.Other.Kind)->SetValue(c.Other.Value);
        EXPECT_EQ(a.IsEqual(b), c.Equal) << c.Other.Name << " " << VarToStr(c.Other.Value);
        EXPECT_EQ(b.IsEqual(a), c.Equal) << c.Other.Name << " " << VarToStr(c.Other.Value);
    }
    // A blank text against no value at all.
    TParams blank, none;
    blank.CreateParam(ftString, "TNC", ptInput)->SetAsString("");
    none.CreateParam(ftString, "TNC", ptInput);
    EXPECT_FALSE(blank.IsEqual(none));
}

// A parameter with no type takes it from the first value it is given, and
// tells a caller the size of its value as the native layout of that type.
TEST_F(QueryParams, AnUntypedParamTakesTheTypeOfItsValue) {
    struct TCase {
        TVariant Value;
        TFieldType Type;
        int DataSize;
    };
    std::vector<TCase> cases = {
        {TVariant(DoubleToCurrency(1.5)), ftCurrency, 8},
        {TVariant(70000), ftInteger, 4},
        {TVariant(int64_t(1) << 40), ftLargeint, 8},
        {TVariant(2.5), ftFloat, 8},
        {TVariant(true), ftBoolean, 2},
        {TVariant("hola"), ftString, 5},
        {TVariant::FromDate(EncodeDate(2020, 2, 29)), ftDateTime, 8},
    };
    for (const auto& c : cases) {
        TParams params;
        TParam* param = params.AddParam();
        param->SetValue(c.Value);
        EXPECT_EQ(param->DataType(), c.Type) << VarToStr(c.Value);
        EXPECT_EQ(param->GetDataSize(), c.DataSize) << VarToStr(c.Value);
    }
    // The typed setters name the type themselves; a moment keeps its time of day.
    const double noon = EncodeDate(2020, 2, 29) + 0.5;
    struct TSetter {
        const char* Name;
        std::function<void(TParam&)> Set;
        TFieldType Type;
    };
    std::vector<TSetter> setters = {
        {"AsString", [](TParam& P) { P.SetAsString("hola"); }, ftString},
        {"AsInteger", [](TParam& P) { P.SetAsInteger(7); }, ftInteger},
        {"AsFloat", [](TParam& P) { P.SetAsFloat(2.5); }, ftFloat},
        {"AsBoolean", [](TParam& P) { P.SetAsBoolean(true); }, ftBoolean},
        {"AsDateTime", [&](TParam& P) { P.SetAsDateTime(noon); }, ftDateTime},
        {"AsCurrency", [](TParam& P) { P.SetAsCurrency(DoubleToCurrency(1.5)); }, ftCurrency},
    };
    for (const auto& s : setters) {
        TParams params;
        TParam* param = params.AddParam();
        s.Set(*param);
        EXPECT_EQ(param->DataType(), s.Type) << s.Name;
        if (s.Type == ftDateTime) {
            EXPECT_DOUBLE_EQ(param->AsDateTime(), noon);
        }
    }
    TParams params;
    EXPECT_EQ(params.CreateParam(ftDate, "D", ptInput)->GetDataSize(), 4);
    EXPECT_EQ(params.CreateParam(ftWord, "W", ptInput)->GetDataSize(), 2);
}

// The value of a counter field goes into a parameter as a plain integer.
TEST_F(QueryParams, ACounterFieldGivesAnIntegerParam) {
    auto* counter = NewComponent<TAutoIncField>(Form);
    counter->SetFieldName("ID");
    TParams params;
    TParam* param = params.AddParam();
    param->AssignFieldValue(counter, 7);
    EXPECT_EQ(param->DataType(), ftInteger);
    EXPECT_EQ(param->AsInteger(), 7);
}

// Handing a query a list of parameters copies each one whole: name, types,
// value and whether a value was given.
TEST_F(QueryParams, AQueryTakesACopyOfTheParamsItIsGiven) {
    TParams given;
    given.CreateParam(ftString, "TNC", ptInput)->SetAsString("M1A");
    given.CreateParam(ftInteger, "CURSO", ptOutput);
    auto* query = NewComponent<TQuery>(Form);
    query->SetParams(&given);
    given.Items(0)->SetAsString("M2B");  // the copy does not follow the original
    ASSERT_EQ(query->Params()->Count(), 2);
    TParam* tnc = query->Params()->Items(0);
    EXPECT_EQ(tnc->Name(), "TNC");
    EXPECT_EQ(tnc->DataType(), ftString);
    EXPECT_EQ(tnc->ParamType(), ptInput);
    EXPECT_EQ(tnc->AsString(), "M1A");
    EXPECT_TRUE(tnc->Bound());
    TParam* year = query->Params()->Items(1);
    EXPECT_EQ(year->Name(), "CURSO");
    EXPECT_EQ(year->ParamType(), ptOutput);
    EXPECT_TRUE(year->IsNull());
    EXPECT_FALSE(year->Bound());
}

// The field types whose values other parts total and compare as numbers.
TEST(FieldTypes, NumericTypesAndTheirNames) {
    struct TCase {
        TFieldType Type;
        const char* Name;
        bool Numeric;
    };
    std::vector<TCase> cases = {
        {ftSmallint, "SmallInt", true}, {ftInteger, "Integer", true},   {ftWord, "Word", true},
        {ftFloat, "Float", true},       {ftCurrency, "Currency", true}, {ftAutoInc, "AutoInc", true},
        {ftString, "String", false},    {ftBoolean, "Boolean", false},  {ftDate, "Date", false},
        {ftMemo, "Memo", false},        {ftGuid, "Guid", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumericFieldType(c.Type), c.Numeric) << c.Name;
        EXPECT_EQ(FieldTypeName(c.Type), c.Name);
    }
}

}  // namespace
