/*
 * Keeps named, typed parameter values and converts them whenever a type meets a value. A value
 * that comes in passes through ToFieldData and then FromFieldData, so what is stored already has
 * the form of the parameter's data type; the numeric and boolean getters send it through
 * ToFieldData once more, with the type they need. While the data type is still ftUnknown, SetValue
 * takes it from the value or stores the value as given. The collection at the end creates the
 * parameters, finds them by name and compares whole lists.
 */
#include "platform/db/Params.h"

#include <cstring>

#include "platform/db/Fields.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

ZELMOR_IMPLEMENT_COLLECTION_ITEM(TParam, TCollectionItem)
ZELMOR_IMPLEMENT_CLASS(TParams, TOwnedCollection)
ZELMOR_IMPLEMENT_ENUM(TParamType, "ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult")

namespace {
// The value as field data of a type, and back: the one place where a
// parameter's value meets the native layouts of the field classes.
TFieldData ToFieldData(const TVariant& Value, TFieldType Type) {
    // A fresh TFieldData stands for null, so a null or empty variant leaves here with the flag
    // still set, and FromFieldData turns it into Null.
    TFieldData data;
    if (Value.IsNull() || Value.IsEmpty()) return data;
    data.Null = false;
    switch (FieldCategory(Type)) {
    case TFieldCategory::Text: data.Text = VarToStr(Value); break;
    case TFieldCategory::Boolean: data.Boolean = Value.AsBoolean(); break;
    case TFieldCategory::DateTime: data.Number = Value.AsDateTime(); break;
    default:
        // Text is trimmed before it is parsed, so " 12 " gives 12; text that is not a number
        // raises an error that quotes it untrimmed.
        if (Value.VarType() == varString) {
            if (!TextToFloat(Trim(Value.AsString()), data.Number))
                RaiseNotValid(Value.AsString(), TConvertKind::Number);
        } else {
            data.Number = Value.AsFloat();
        }
        break;
    }
    return data;
}

TVariant FromFieldData(const TFieldData& Data, TFieldType Type) {
    if (Data.Null) return TVariant::Null();
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    // Integer types round rather than truncate: 2.7 set on an ftInteger parameter is stored as 3.
    case ftLargeint: return TVariant(static_cast<int64_t>(Round(Data.Number)));
    case ftBoolean: return TVariant(Data.Boolean);
    case ftDate:
    case ftTime:
    case ftDateTime: return TVariant::FromDate(Data.Number);
    default:
        if (FieldCategory(Type) == TFieldCategory::Text) return TVariant(Data.Text);
        return TVariant(Data.Number);
    }
}

// Null and any variant type not listed give ftUnknown, so SetValue with a null leaves an open type
// open for a later value to settle.
TFieldType TypeOfValue(const TVariant& Value) {
    switch (Value.VarType()) {
    case varSmallint: return ftSmallint;
    case varInteger: return ftInteger;
    case varInt64: return ftLargeint;
    case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varString: return ftString;
    default: return ftUnknown;
    }
}
}  // namespace

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

TParam::TParam(TCollection* Collection, TParamType ParamType)
    : TCollectionItem(Collection), FParamType(ParamType) {}

void TParam::DescribeProperties(TPropertyTable& T) {
    T.Property("DataType", &TParam::DataType, &TParam::SetDataType);
    T.Property("Name", &TParam::Name, &TParam::SetName);
    T.Property("ParamType", &TParam::ParamType, &TParam::SetParamType);
}

// An existing value is converted only between two known types: the text "12" becomes the number 12
// when ftString changes to ftInteger. To or from ftUnknown it stays as it is.
void TParam::SetDataType(TFieldType Value) {
    if (Value == FDataType) return;
    // The value is converted first: one the new type refuses leaves the
    // parameter as it was, its type included.
    if (!IsNull() && FDataType != ftUnknown && Value != ftUnknown)
        FValue = FromFieldData(ToFieldData(FValue, Value), Value);
    FDataType = Value;
}

// Only the value goes; the data type and FBound stay as they were.
void TParam::Clear() { FValue = TVariant::Null(); }

// A type once known wins over the type of the value, which is converted to it. A null also counts
// as bound.
void TParam::SetValue(const TVariant& Value) {
    if (FDataType == ftUnknown) FDataType = TypeOfValue(Value);
    FValue = FDataType == ftUnknown ? Value : FromFieldData(ToFieldData(Value, FDataType), FDataType);
    FBound = true;
}

AnsiString TParam::AsString() const { return VarToStr(FValue); }

void TParam::SetAsString(const AnsiString& Value) {
    // The default applies only while the type is open: on an ftInteger parameter, the text "12" is
    // stored as the integer 12.
    if (FDataType == ftUnknown) FDataType = ftString;
    SetValue(TVariant(Value));
}

int TParam::AsInteger() const {
    if (IsNull()) return 0;
    // Going by way of ftFloat lets a text value be read as a number too; a fraction is rounded.
    return static_cast<int>(Round(ToFieldData(FValue, ftFloat).Number));
}

void TParam::SetAsInteger(int Value) {
    if (FDataType == ftUnknown) FDataType = ftInteger;
    SetValue(TVariant(Value));
}

double TParam::AsFloat() const {
    if (IsNull()) return 0;
    return ToFieldData(FValue, ftFloat).Number;
}

void TParam::SetAsFloat(double Value) {
    if (FDataType == ftUnknown) FDataType = ftFloat;
    SetValue(TVariant(Value));
}

bool TParam::AsBoolean() const {
    if (IsNull()) return false;
    return ToFieldData(FValue, ftBoolean).Boolean;
}

void TParam::SetAsBoolean(bool Value) {
    if (FDataType == ftUnknown) FDataType = ftBoolean;
    SetValue(TVariant(Value));
}

double TParam::AsDateTime() const { return AsFloat(); }

void TParam::SetAsDateTime(double Value) {
    if (FDataType == ftUnknown) FDataType = ftDateTime;
    // FromDate tags the number as a date, so that it does not arrive as a bare float.
    SetValue(TVariant::FromDate(Value));
}

Currency TParam::AsCurrency() const { return DoubleToCurrency(AsFloat()); }

void TParam::SetAsCurrency(Currency Value) {
    if (FDataType == ftUnknown) FDataType = ftCurrency;
    SetValue(TVariant(Value));
}

void TParam::AssignField(const TField* Field) {
    if (!Field) return;
    FName = Field->FieldName();
    AssignFieldValue(Field, Field->Value());
}

void TParam::AssignFieldValue(const TField* Field, const TVariant& Value) {
    if (!Field) return;
    // Unlike SetValue, this replaces a type that is already set. An ftAutoInc field gives an
    // ftInteger parameter, which holds the number as an ordinary integer.
    FDataType = Field->DataType() == ftAutoInc ? ftInteger : Field->DataType();
    FValue = FromFieldData(ToFieldData(Value, FDataType), FDataType);
    FBound = true;
}

// Buffer is read in the native layout of the current data type, so the type must be set first. A
// null Buffer clears the value and leaves FBound alone.
void TParam::SetData(const void* Buffer) {
    if (!Buffer) return Clear();
    FValue = FromFieldData(NativeToFieldData(FDataType, Buffer), FDataType);
    FBound = true;
}

bool TParam::GetData(void* Buffer) const {
    return FieldDataToNative(FDataType, ToFieldData(FValue, FDataType), Buffer);
}

int TParam::GetDataSize() const {
    switch (FDataType) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
    case ftLargeint: return 8;
    // Other types are measured by their text plus one byte: "abc" gives 4.
    default: return static_cast<int>(AsString().size()) + 1;
    }
}

void TParam::Assign(TPersistent* Source) {
    if (auto* param = dynamic_cast<TParam*>(Source)) {
        FName = param->FName;
        FDataType = param->FDataType;
        FParamType = param->FParamType;
        // The value is copied without conversion because its type is copied with it.
        FValue = param->FValue;
        FBound = param->FBound;
        return;
    }
    if (auto* field = dynamic_cast<TField*>(Source)) return AssignField(field);
    TCollectionItem::Assign(Source);
}

// The class info passed here makes the collection create TParam items, which the static casts in
// Items and AddParam rely on.
TParams::TParams(TPersistent* Owner) : TOwnedCollection(Owner, TParam::StaticClassInfo()) {}

TParam* TParams::Items(int Index) const { return static_cast<TParam*>(TCollection::Items(Index)); }

TParam* TParams::AddParam() { return static_cast<TParam*>(TCollection::Add()); }

TParam* TParams::CreateParam(TFieldType DataType, const AnsiString& Name, TParamType ParamType) {
    TParam* param = AddParam();
    param->SetName(Name);
    param->SetDataType(DataType);
    param->SetParamType(ParamType);
    return param;
}

// Compares names without regard to case; of duplicates, the one with the lowest index is found.
TParam* TParams::FindParam(std::string_view Name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), Name)) return Items(i);
    return nullptr;
}

TParam* TParams::ParamByName(std::string_view Name) const {
    TParam* param = FindParam(Name);
    if (!param) DatabaseErrorFmt("Parameter '%s' not found", {Name}, dynamic_cast<TComponent*>(GetOwner()));
    return param;
}

// Order counts, and names must match in case too, unlike in FindParam. Nulls are compared apart
// from the text, since a null and an empty string can read the same through AsString. FBound plays
// no part.
bool TParams::IsEqual(const TParams& Other) const {
    if (Count() != Other.Count()) return false;
    for (int i = 0; i < Count(); ++i) {
        const TParam* a = Items(i);
        const TParam* b = Other.Items(i);
        if (a->Name() != b->Name() || a->DataType() != b->DataType() || a->ParamType() != b->ParamType() ||
            a->IsNull() != b->IsNull() || a->AsString() != b->AsString())
            return false;
    }
    return true;
}
