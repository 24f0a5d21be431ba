/*
 * Gives a program typed access to the columns of a data set's record. The getters and setters of
 * each field class convert between the caller's type and a TFieldData, and meet in two places:
 * Fetch, which takes the value from the data set, and Store, which hands it back. A null value
 * reads as zero, false or empty text, and as a null variant. Changes to a field's name, kind, size
 * or lookup call CheckInactive first, so they need a closed data set. TFields keeps the fields in
 * order and finds them by name.
 */
#include "platform/db/Fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

ZELMOR_IMPLEMENT_COMPONENT(TField, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TStringField, TField)
ZELMOR_IMPLEMENT_COMPONENT(TNumericField, TField)
ZELMOR_IMPLEMENT_COMPONENT(TIntegerField, TNumericField)
ZELMOR_IMPLEMENT_COMPONENT(TSmallintField, TIntegerField)
ZELMOR_IMPLEMENT_COMPONENT(TWordField, TIntegerField)
ZELMOR_IMPLEMENT_COMPONENT(TAutoIncField, TIntegerField)
ZELMOR_IMPLEMENT_COMPONENT(TFloatField, TNumericField)
ZELMOR_IMPLEMENT_COMPONENT(TCurrencyField, TFloatField)
ZELMOR_IMPLEMENT_COMPONENT(TBCDField, TFloatField)
ZELMOR_IMPLEMENT_COMPONENT(TBooleanField, TField)
ZELMOR_IMPLEMENT_COMPONENT(TDateTimeField, TField)
ZELMOR_IMPLEMENT_COMPONENT(TDateField, TDateTimeField)
ZELMOR_IMPLEMENT_COMPONENT(TTimeField, TDateTimeField)
ZELMOR_IMPLEMENT_COMPONENT(TBlobField, TField)
ZELMOR_IMPLEMENT_COMPONENT(TMemoField, TBlobField)
ZELMOR_IMPLEMENT_COMPONENT(TGraphicField, TBlobField)

TFieldCategory FieldCategory(TFieldType Type) {
    // Text is the fallback: memos, graphics, other blobs and unknown kinds land there along with
    // the strings. A new kind of number or date needs its own case here.
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint: return TFieldCategory::Number;
    case ftBoolean: return TFieldCategory::Boolean;
    case ftDate:
    case ftTime:
    case ftDateTime: return TFieldCategory::DateTime;
    default: return TFieldCategory::Text;
    }
}

// Tries the regional form first, then the form with a '.' as used in files. With ',' as the
// regional separator, "1,5" passes the first try and "1.5" can still pass the second. Where the
// region already uses '.', a second try would only repeat the first.
bool TextToFloat(std::string_view Text, double& Value) {
    if (TryStrToFloat(Text, Value)) return true;
    if (FormatSettings().DecimalSeparator == '.') return false;
    TFormatSettings fileForm = FormatSettings();
    fileForm.DecimalSeparator = '.';
    long double v = 0;
    if (!TryStrToFloat(Text, v, fileForm)) return false;
    Value = static_cast<double>(v);
    return true;
}

// Writes the value in the raw form of its kind. For a null it returns false and leaves Buffer
// untouched, so the caller must test the result before reading it. Buffer must be large enough for
// the kind: 2 bytes for a smallint or boolean, 8 for a float, and the text's length plus 1 for a
// string.
bool FieldDataToNative(TFieldType Type, const TFieldData& Data, void* Buffer) {
    if (Data.Null) return false;
    auto put = [Buffer](const auto& Value) { std::memcpy(Buffer, &Value, sizeof(Value)); };
    switch (Type) {
    case ftSmallint: put(static_cast<int16_t>(Round(Data.Number))); break;
    case ftWord: put(static_cast<uint16_t>(Round(Data.Number))); break;
    case ftInteger:
    case ftAutoInc: put(static_cast<int32_t>(Round(Data.Number))); break;
    case ftLargeint: put(static_cast<int64_t>(Round(Data.Number))); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: put(Data.Number); break;
    case ftBoolean: put(static_cast<int16_t>(Data.Boolean ? 1 : 0)); break;
    // The three date kinds differ in form: a date is a 32-bit day number, a time is 32-bit
    // milliseconds since midnight (noon is 43200000), and a date with time is one count of
    // milliseconds held in a double.
    case ftDate: put(static_cast<int32_t>(DateTimeToTimeStamp(Data.Number).Date)); break;
    case ftTime: put(static_cast<int32_t>(DateTimeToTimeStamp(Data.Number).Time)); break;
    case ftDateTime: put(static_cast<double>(TimeStampToMSecs(DateTimeToTimeStamp(Data.Number)))); break;
    default: std::memcpy(Buffer, Data.Text.c_str(), Data.Text.size() + 1); break;
    }
    return true;
}

// The reverse of FieldDataToNative. The result is never null, since SetData handles a null pointer
// before it calls this. Text is read up to its first zero byte, so it must end in one.
TFieldData NativeToFieldData(TFieldType Type, const void* Buffer) {
    TFieldData data;
    data.Null = false;
    // The argument only gives the type to read; its value is overwritten.
    auto get = [Buffer](auto Value) {
        std::memcpy(&Value, Buffer, sizeof(Value));
        return Value;
    };
    switch (Type) {
    case ftSmallint: data.Number = get(int16_t{}); break;
    case ftWord: data.Number = get(uint16_t{}); break;
    case ftInteger:
    case ftAutoInc: data.Number = get(int32_t{}); break;
    case ftLargeint: data.Number = static_cast<double>(get(int64_t{})); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: data.Number = get(double{}); break;
    case ftBoolean: data.Boolean = get(int16_t{}) != 0; break;
    case ftDate: data.Number = TimeStampToDateTime(TTimeStamp{0, get(int32_t{})}); break;
    // DateDelta stands in as the day, so the number that comes out is a time of day with no date
    // in it.
    case ftTime: data.Number = TimeStampToDateTime(TTimeStamp{get(int32_t{}), DateDelta}); break;
    case ftDateTime: data.Number = TimeStampToDateTime(MSecsToTimeStamp(get(double{}))); break;
    default: data.Text = static_cast<const char*>(Buffer); break;
    }
    return data;
}

// ---------------------------------------------------------------- TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// BeforeDestruction sets FDataSet to null, so this acts only on a field still attached by then;
// the data set's list must not keep a pointer to a field that is gone.
TField::~TField() {
    if (FDataSet) {
        FDataSet->FFields->Remove(this);
        FDataSet = nullptr;
    }
}

void TField::BeforeDestruction() {
    // A field that goes takes its column out of an open data set: close it
    // first, as its record buffers count this field's calculated slot.
    if (FDataSet) {
        // A data set that is itself being destroyed is not closed from here.
        if (FDataSet->Active() && !FDataSet->ComponentState().Contains(csDestroying)) FDataSet->Close();
        FDataSet->FFields->Remove(this);
        FDataSet = nullptr;
    }
    TComponent::BeforeDestruction();
}

void TField::DescribeProperties(TPropertyTable& T) {
    T.Property("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
    T.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
    T.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
    T.Property("EditMask", &TField::EditMask, &TField::SetEditMask);
    T.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
    T.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
    T.Property("Index", &TField::Index, &TField::SetIndex).Stored(false);
    T.Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
    T.Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
    T.Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
    T.Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
    T.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
    T.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
    T.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
    T.Property("Calculated", &TField::Calculated, &TField::SetCalculated).Stored(false);
    T.Property("Lookup", &TField::Lookup, &TField::SetLookup).Stored(false);
    T.Event("OnChange", &TField::OnChange);
    T.Event("OnGetText", &TField::OnGetText);
    T.Event("OnSetText", &TField::OnSetText);
    T.Event("OnValidate", &TField::OnValidate);
}

// Both the old and the new data set must be closed. All the tests come before the field leaves its
// old list, so a refusal leaves it attached where it was. Setting null just detaches it.
void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    if (FDataSet) FDataSet->CheckInactive();
    if (Value) {
        Value->CheckInactive();
        // The default fields take the names of the field defs, which
        // InitFieldDefs has refused to repeat: no look for each of them.
        if (!FFieldName.empty() && !Value->FMakingDefaultFields && Value->FFields->FindField(FFieldName))
            DatabaseErrorFmt(DBText::DuplicateFieldName, {FFieldName}, Value);
    }
    if (FDataSet) FDataSet->FFields->Remove(this);
    FDataSet = Value;
    if (FDataSet) FDataSet->FFields->Add(this);
}

void TField::SetFieldName(const AnsiString& Value) {
    if (Value == FFieldName) return;
    if (FDataSet) {
        FDataSet->CheckInactive();
        // Finding this same field is no clash: it lets a name change in case alone. FindField may
        // have just filled the name map with the old name, so NamesChanged has to come after it.
        if (TField* other = FDataSet->FFields->FindField(Value); other && other != this)
            DatabaseErrorFmt(DBText::DuplicateFieldName, {Value}, FDataSet);
        FDataSet->FFields->NamesChanged();
    }
    FFieldName = Value;
}

void TField::SetDisplayLabel(const AnsiString& Value) {
    // A label equal to the field name is kept as no label at all.
    FDisplayLabel = Value == FFieldName ? AnsiString() : Value;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(int Value) {
    FDisplayWidth = Value;
    PropertyChanged(true);
}

int TField::Index() const { return FDataSet ? FDataSet->FFields->IndexOf(this) : -1; }

void TField::SetIndex(int Value) {
    if (!FDataSet) return;
    int current = Index();
    int last = FDataSet->FFields->Count() - 1;
    // An index out of range goes to the nearest end: with 5 fields, 9 becomes 4 and -1 becomes 0.
    // This also gives Move the valid index it needs.
    Value = std::clamp(Value, 0, last);
    if (Value == current) return;
    FDataSet->FFields->Move(current, Value);
    PropertyChanged(true);
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    PropertyChanged(true);
}

void TField::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    PropertyChanged(false);
}

// Data and lookup fields can be changed whenever the data set can. Fields of the other kinds take
// a value only in the dsCalcFields state, while the data set works them out.
bool TField::CanModify() const {
    if (FReadOnly || !FDataSet || !FDataSet->Active()) return false;
    if (FFieldKind == fkData || FFieldKind == fkLookup) return FDataSet->CanModify();
    return FDataSet->State() == dsCalcFields;
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == FFieldKind) return;
    if (FDataSet) FDataSet->CheckInactive();
    FFieldKind = Value;
}

// CheckSize is virtual and decides what a size may be: TField itself accepts only 0, a string 0 to
// 8192, a BCD field 0 to 15, and a blob anything not negative.
void TField::SetSize(int Value) {
    if (FDataSet) FDataSet->CheckInactive();
    CheckSize(Value);
    FSize = Value;
}

void TField::CheckSize(int Value) const {
    if (Value != 0) DatabaseErrorFmt("Invalid field size %d for field '%s'", {Value, FFieldName}, this);
}

void TField::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    PropertyChanged(false);
}

void TField::SetKeyFields(const AnsiString& Value) {
    if (FDataSet) FDataSet->CheckInactive();
    FKeyFields = Value;
}

void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) return;
    if (FDataSet) FDataSet->CheckInactive();
    // A field that looked its value up in its own data set would go round in a circle.
    if (Value && Value == FDataSet) DatabaseError(DBText::CircularDataLink, this);
    // Notices are kept in step with the pointer: the old data set stops reporting its end to this
    // field and the new one starts. Notification then clears FLookupDataSet when that data set
    // goes.
    if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    if (FLookupDataSet) FLookupDataSet->FreeNotification(this);
}

void TField::SetLookupKeyFields(const AnsiString& Value) {
    if (FDataSet) FDataSet->CheckInactive();
    FLookupKeyFields = Value;
}

void TField::SetLookupResultField(const AnsiString& Value) {
    if (FDataSet) FDataSet->CheckInactive();
    FLookupResultField = Value;
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

void TField::SetEditMask(const AnsiString& Value) {
    FEditMask = Value;
    PropertyChanged(false);
}

bool TField::IsValidChar(char C) const { return static_cast<unsigned char>(C) >= ' '; }

void TField::FocusControl() {
    if (!FDataSet || !FDataSet->Active()) return;
    // The event carries the address of this local variable, so it is good only until DataEvent
    // returns; a receiver must not keep it.
    TField* field = this;
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&field));
}

// Tells an open data set about a change in how the field looks. A change of label, width, order or
// visibility counts as layout; a format, mask or alignment only asks for the data to be shown
// again.
void TField::PropertyChanged(bool LayoutAffected) {
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

bool TField::Fetch(TFieldData& Data) const {
    // While FValidating points to a value, that value is read in place of the record's. The typed
    // getters come through here, so an event handler that reads the field at that time sees the
    // value being checked.
    if (FValidating) {
        Data = *FValidating;
        return !Data.Null;
    }
    if (!FDataSet) DatabaseErrorFmt(DBText::NoDataSet, {FFieldName}, this);
    return FDataSet->GetFieldData(this, Data);
}

// A shorter way for text that needs no conversion: it returns a view and fills no TFieldData. It
// steps aside while a value is being validated, as the view would show the record's text instead.
// The view belongs to the data set, so take a copy before anything changes the record, as
// TStringField::GetAsString does.
bool TField::FetchPlainText(std::string_view& Text) const {
    if (!FPlainText || FValidating || !FDataSet) return false;
    Text = FDataSet->GetPlainText(this);
    return true;
}

void TField::Store(TFieldData& Data) {
    if (!FDataSet) DatabaseErrorFmt(DBText::NoDataSet, {FFieldName}, this);
    FDataSet->SetFieldData(this, Data);
}

// A TFieldData is null until told otherwise, so an untouched one clears the field.
void TField::StoreNull() {
    TFieldData data;
    Store(data);
}

bool TField::IsNull() const {
    TFieldData data;
    return !Fetch(data);
}

void TField::Clear() { StoreNull(); }

// The text for editing; DisplayText is its twin for showing, and the last argument tells a handler
// which is wanted. An assigned OnGetText replaces the field's own format entirely: it starts from
// an empty text and FormatText is not called.
AnsiString TField::Text() const {
    AnsiString text;
    if (Assigned(OnGetText)) OnGetText(const_cast<TField*>(this), text, false);
    else text = FormatText(false);
    return text;
}

// An assigned OnSetText takes over completely: nothing is stored unless the handler does it.
void TField::SetText(const AnsiString& Value) {
    if (Assigned(OnSetText)) OnSetText(this, Value);
    else DoSetAsString(Value);
}

AnsiString TField::DisplayText() const {
    AnsiString text;
    if (Assigned(OnGetText)) OnGetText(const_cast<TField*>(this), text, true);
    else text = FormatText(true);
    return text;
}

AnsiString TField::FormatText(bool) const { return GetAsString(); }

bool TField::GetData(void* Buffer) const {
    TFieldData data;
    if (!Fetch(data)) return false;
    return FieldDataToNative(FDataType, data, Buffer);
}

void TField::SetData(const void* Buffer) {
    // A null pointer stands for a null value.
    if (!Buffer) return StoreNull();
    TFieldData data = NativeToFieldData(FDataType, Buffer);
    Store(data);
}

void TField::Change() {
    if (Assigned(OnChange)) OnChange(this);
}

void TField::Validate() {
    if (Assigned(OnValidate)) OnValidate(this);
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

void TField::SetParentComponent(TComponent* Value) {
    if (auto* dataSet = dynamic_cast<TDataSet*>(Value)) SetDataSet(dataSet);
}

void TField::AccessError(const char* TypeName) const {
    DatabaseErrorFmt(DBText::FieldAccessError, {DisplayName(), TypeName}, this);
}

// Neither names the field's component: the user knows the field by its name.
void TField::RangeError(double Value, double Min, double Max) const {
    DatabaseErrorFmt(DBText::FieldRangeError,
                     {FloatToStr(Value), DisplayName(), FloatToStr(Min), FloatToStr(Max)});
}

void TField::ConvertError(std::string_view Text, TConvertKind Kind) const {
    throw EConvertError(NotValidText(Text, Kind) + " para el campo " + DisplayName());
}

// The defaults for the typed accessors: each raises, and a field class overrides those that make
// sense for it. A boolean field, for one, has no float form, so reading it as a float ends here.
AnsiString TField::GetAsString() const { AccessError("String"); }
void TField::DoSetAsString(const AnsiString&) { AccessError("String"); }
int TField::GetAsInteger() const { AccessError("Integer"); }
void TField::DoSetAsInteger(int) { AccessError("Integer"); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::DoSetAsFloat(double) { AccessError("Float"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::DoSetAsBoolean(bool) { AccessError("Boolean"); }
double TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::DoSetAsDateTime(double) { AccessError("DateTime"); }

TVariant TField::GetAsVariant() const {
    if (IsNull()) return TVariant::Null();
    return TVariant(GetAsString());
}

// Sends the value to the setter that fits the variant's own type, not the field's; that setter
// then converts or refuses. Whole numbers also go through DoSetAsFloat, which is where integer
// fields check their range. An empty or null variant clears the field.
void TField::DoSetAsVariant(const TVariant& Value) {
    switch (Value.VarType()) {
    case varEmpty:
    case varNull: return Clear();
    case varSmallint:
    case varInteger:
    case varInt64: return DoSetAsFloat(static_cast<double>(Value.AsInt64()));
    case varDouble:
    case varCurrency: return DoSetAsFloat(Value.AsFloat());
    case varDate: return DoSetAsDateTime(Value.AsDateTime());
    case varBoolean: return DoSetAsBoolean(Value.AsBoolean());
    case varString: return DoSetAsString(Value.AsString());
    default: AccessError("Variant");
    }
}

// ---------------------------------------------------------------- TStringField

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftString);
    // CheckSize already resolves to the TStringField version while this constructor body runs, so
    // 20 is accepted; the one in TField would refuse it.
    TField::SetSize(20);
}

void TStringField::DescribeProperties(TPropertyTable& T) {
    T.Property("Size", &TField::Size, &TField::SetSize).Default(20);
    T.Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false);
    T.Property("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
}

void TStringField::CheckSize(int Value) const {
    // Calculated texts of the types screen hold up to 2000 characters.
    if (Value < 0 || Value > 8192)
        DatabaseErrorFmt("Invalid field size %d for field '%s'", {Value, FieldName()}, this);
}

AnsiString TStringField::GetAsString() const {
    // Skips Fetch when the data set can give the bytes as they are.
    if (std::string_view text; FetchPlainText(text)) return AnsiString(text);
    TFieldData data;
    if (!Fetch(data)) return {};
    return std::move(data.Text);
}

void TStringField::DoSetAsString(const AnsiString& Value) {
    TFieldData data;
    // An empty text is stored as null, so the two cannot be told apart afterwards. A longer text
    // is cut without an error: with Size 3, "abcd" becomes "abc". Size 0 means no limit.
    data.Null = Value.empty();
    data.Text = Size() > 0 && static_cast<int>(Value.size()) > Size()
                    ? Value.substr(0, static_cast<size_t>(Size()))
                    : Value;
    Store(data);
}

int TStringField::GetAsInteger() const {
    AnsiString text = Trim(GetAsString());
    int value = 0;
    // A blank or null text reads as 0; other text that is no whole number raises.
    if (!text.empty() && !TryStrToInt(text, value)) ConvertError(text, TConvertKind::Integer);
    return value;
}

void TStringField::DoSetAsInteger(int Value) { DoSetAsString(IntToStr(Value)); }

double TStringField::GetAsFloat() const {
    AnsiString text = Trim(GetAsString());
    if (text.empty()) return 0;
    double value = 0;
    if (!TextToFloat(text, value)) ConvertError(text, TConvertKind::Number);
    return value;
}

void TStringField::DoSetAsFloat(double Value) { DoSetAsString(FloatToStr(Value)); }

bool TStringField::GetAsBoolean() const {
    AnsiString text = GetAsString();
    // Only the first character counts, and it is not trimmed: "true" and "Yes" are true, while "
    // T" and "1" are false.
    return !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

void TStringField::DoSetAsBoolean(bool Value) { DoSetAsString(Value ? "T" : "F"); }

double TStringField::GetAsDateTime() const {
    AnsiString text = Trim(GetAsString());
    TDateTime value = 0;
    if (!text.empty() && !TryStrToDateTime(text, value)) ConvertError(text, TConvertKind::Date);
    return value;
}

void TStringField::DoSetAsDateTime(double Value) { DoSetAsString(DateTimeToStr(Value)); }

TVariant TStringField::GetAsVariant() const {
    // Goes through Fetch and not GetAsString, which would turn a null into an empty text.
    TFieldData data;
    if (!Fetch(data)) return TVariant::Null();
    return TVariant(data.Text);
}

// ---------------------------------------------------------------- numbers

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { TField::SetAlignment(taRightJustify); }

void TNumericField::DescribeProperties(TPropertyTable& T) {
    // Declared again because the default differs from TField's, matching what the constructor
    // sets.
    T.Property("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taRightJustify);
    T.Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
    T.Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

void TNumericField::SetDisplayFormat(const AnsiString& Value) {
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const AnsiString& Value) {
    FEditFormat = Value;
    PropertyChanged(false);
}

// Chooses the format: DisplayFormat for showing, EditFormat for editing, and DisplayFormat again
// when there is no EditFormat. Plain is the caller's ready text for when the chosen format is
// empty.
AnsiString TNumericField::FormatNumber(double Value, bool DisplayText, const AnsiString& Plain) const {
    const AnsiString& format = DisplayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
    return format.empty() ? Plain : FormatFloat(format, Value);
}

TIntegerField::TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger, INT32_MIN, INT32_MAX) {}

TIntegerField::TIntegerField(TComponent* AOwner, TFieldType Type, int64_t Min, int64_t Max)
    : TNumericField(AOwner), FKindMin(Min), FKindMax(Max) {
    SetDataType(Type);
}

void TIntegerField::DescribeProperties(TPropertyTable& T) {
    T.Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
    T.Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
}

bool TIntegerField::IsValidChar(char C) const { return (C >= '0' && C <= '9') || C == '+' || C == '-'; }

int TIntegerField::GetAsInteger() const {
    TFieldData data;
    return Fetch(data) ? static_cast<int>(Round(data.Number)) : 0;
}

void TIntegerField::DoSetAsInteger(int Value) { DoSetAsFloat(Value); }

double TIntegerField::GetAsFloat() const {
    TFieldData data;
    return Fetch(data) ? data.Number : 0;
}

void TIntegerField::DoSetAsFloat(double Value) {
    // Infinity and NaN have no whole number, so they are refused before Round sees them.
    if (!std::isfinite(Value))
        RangeError(Value, static_cast<double>(FKindMin), static_cast<double>(FKindMax));
    double whole = static_cast<double>(Round(Value));
    // MinValue and MaxValue work as a pair: both 0 means no limits of its own, and the kind's
    // range applies; once either is set, both count. A smallint with neither set takes 32767.4 as
    // 32767 and refuses 40000; with 1 and 10 set it refuses 11.
    int64_t min = FMinValue != 0 || FMaxValue != 0 ? FMinValue : FKindMin;
    int64_t max = FMinValue != 0 || FMaxValue != 0 ? FMaxValue : FKindMax;
    if (whole < static_cast<double>(min) || whole > static_cast<double>(max))
        RangeError(whole, static_cast<double>(min), static_cast<double>(max));
    TFieldData data;
    data.Null = false;
    data.Number = whole;
    Store(data);
}

AnsiString TIntegerField::GetAsString() const {
    TFieldData data;
    return Fetch(data) ? IntToStr(Round(data.Number)) : AnsiString();
}

void TIntegerField::DoSetAsString(const AnsiString& Value) {
    AnsiString text = Trim(Value);
    // A blank text clears the field instead of storing 0. Text with decimals is an error here,
    // while DoSetAsFloat rounds.
    if (text.empty()) return Clear();
    int64_t number = 0;
    if (!TryStrToInt64(text, number)) ConvertError(text, TConvertKind::Integer);
    DoSetAsFloat(static_cast<double>(number));
}

TVariant TIntegerField::GetAsVariant() const {
    TFieldData data;
    if (!Fetch(data)) return TVariant::Null();
    return TVariant(static_cast<int64_t>(Round(data.Number)));
}

AnsiString TIntegerField::FormatText(bool DisplayText) const {
    TFieldData data;
    if (!Fetch(data)) return AnsiString();
    return FormatNumber(data.Number, DisplayText, IntToStr(Round(data.Number)));
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner, ftAutoInc, INT32_MIN, INT32_MAX) {}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

void TFloatField::DescribeProperties(TPropertyTable& T) {
    T.Property("Currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(false);
    T.Property("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue).Default(0.0);
    T.Property("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue).Default(0.0);
    T.Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}

void TFloatField::SetCurrency(bool Value) {
    FCurrency = Value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(int Value) {
    // Kept between 2 and 15 digits; 0 becomes 2.
    FPrecision = std::clamp(Value, 2, 15);
    PropertyChanged(false);
}

bool TFloatField::IsValidChar(char C) const {
    return (C >= '0' && C <= '9') || C == '+' || C == '-' || C == 'E' || C == 'e' ||
           C == FormatSettings().DecimalSeparator;
}

double TFloatField::GetAsFloat() const {
    TFieldData data;
    return Fetch(data) ? data.Number : 0;
}

void TFloatField::DoSetAsFloat(double Value) { StoreNumber(Value, {}); }

// The one way into the record for a float value. Digits is the number as the user typed it, or
// empty when it came as a double; it travels in Text beside the number. As with integer fields,
// the limits apply only when at least one of them is not 0.
void TFloatField::StoreNumber(double Value, const AnsiString& Digits) {
    // Infinity or no number at all (1e400 typed) is no value a field holds.
    if (!std::isfinite(Value)) ConvertError(FloatToStr(Value), TConvertKind::Number);
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        RangeError(Value, FMinValue, FMaxValue);
    TFieldData data;
    data.Null = false;
    data.Number = Value;
    data.Text = Digits;
    Store(data);
}

namespace {

// The digits of a number typed as plain decimal text (a sign, digits, one
// decimal separator, the regional or the file's), with the file's '.' as
// the point; "" for any other form.
AnsiString PlainDigits(const AnsiString& Text) {
    // With ',' as the regional separator, "-12,50" gives "-12.50", final zero included. A second
    // separator ("1.234,5"), an exponent ("1e5") or a sign further in gives "". A sign or a
    // separator alone also gives "", since any stays false until a digit comes.
    AnsiString digits;
    bool point = false, any = false;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if ((c == '-' || c == '+') && i == 0) digits += c;
        else if (c >= '0' && c <= '9') digits += c, any = true;
        else if ((c == '.' || c == FormatSettings().DecimalSeparator) && !point) digits += '.', point = true;
        else return {};
    }
    return any ? digits : AnsiString();
}

}  // namespace

int TFloatField::GetAsInteger() const { return static_cast<int>(Round(GetAsFloat())); }

void TFloatField::DoSetAsInteger(int Value) { DoSetAsFloat(Value); }

namespace {
// FloatToStr of a whole number below 10^15 is its digits and sign: said at
// once for the number fields of the tables, which mostly hold whole numbers.
AnsiString NumberText(double Value) {
    // Below 10^15 a double holds each whole number exactly and the cast to 64 bits loses nothing:
    // 1250.0 gives "1250". Fractions, larger numbers, infinity and NaN fail the test and go to
    // FloatToStr.
    if (std::fabs(Value) < 1e15 && Value == std::trunc(Value)) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(Value)).ptr;
        return AnsiString(digits, end);
    }
    return FloatToStr(Value);
}
}  // namespace

AnsiString TFloatField::GetAsString() const {
    TFieldData data;
    return Fetch(data) ? NumberText(data.Number) : AnsiString();
}

void TFloatField::DoSetAsString(const AnsiString& Value) {
    AnsiString text = Trim(Value);
    if (text.empty()) return Clear();
    double number = 0;
    // Checked here as well as in StoreNumber, so that the error quotes the text as typed.
    if (!TextToFloat(text, number) || !std::isfinite(number)) ConvertError(text, TConvertKind::Number);
    // The digits as typed go into the field: a double keeps only some 15.
    StoreNumber(number, PlainDigits(text));
}

TVariant TFloatField::GetAsVariant() const {
    TFieldData data;
    if (!Fetch(data)) return TVariant::Null();
    return TVariant(data.Number);
}

AnsiString TFloatField::FormatText(bool DisplayText) const {
    TFieldData data;
    if (!Fetch(data)) return AnsiString();
    // The same choice of format as in FormatNumber, but the plain text is made only when no format
    // is set. A currency field then shows the currency form and edits as a fixed-point number,
    // with the regional count of decimals either way; other fields use the general form with
    // FPrecision digits.
    const AnsiString& format = DisplayText || EditFormat().empty() ? DisplayFormat() : EditFormat();
    if (!format.empty()) return FormatFloat(format, data.Number);
    if (FCurrency)
        return FloatToStrF(data.Number, DisplayText ? ffCurrency : ffFixed, FPrecision,
                           FormatSettings().CurrencyDecimals);
    return FloatToStrF(data.Number, ffGeneral, FPrecision, 0);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
    SetCurrency(true);
}

void TCurrencyField::DescribeProperties(TPropertyTable& T) {
    T.Property("Currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(true);
}

TBCDField::TBCDField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftBCD);
    // Here the size is the number of decimals. It passes because CheckSize already resolves to
    // TBCDField's version.
    TField::SetSize(4);
}

void TBCDField::CheckSize(int Value) const {
    if (Value < 0 || Value > 15)
        DatabaseErrorFmt("Invalid field size %d for field '%s'", {Value, FieldName()}, this);
}

// ---------------------------------------------------------------- TBooleanField

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

void TBooleanField::DescribeProperties(TPropertyTable& T) {
    T.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}

void TBooleanField::SetDisplayValues(const AnsiString& Value) {
    // Splits at the first ';', with positions counted from 1. In "Yes;No" it stands at 4, so the
    // true text is characters 1 to 3 and the false text runs from 5 on. Without a ';' the whole is
    // the true text. One of the two may be empty, but not both, and a refused value leaves the old
    // texts in place.
    int separator = Pos(";", Value);
    AnsiString trueText = separator ? Copy(Value, 1, separator - 1) : Value;
    AnsiString falseText =
        separator ? Copy(Value, separator + 1, static_cast<int>(Value.size())) : AnsiString();
    if (trueText.empty() && falseText.empty())
        DatabaseErrorFmt(
            "\xAB%s\xBB no es un valor v\xE1lido para DisplayValues: faltan los textos de verdadero y falso",
            {Value}, this);
    FDisplayValues = Value;
    FTrueText = trueText;
    FFalseText = falseText;
    PropertyChanged(false);
}

bool TBooleanField::GetAsBoolean() const {
    TFieldData data;
    // A null reads as false; GetAsVariant and GetAsString keep the difference.
    return Fetch(data) && data.Boolean;
}

void TBooleanField::DoSetAsBoolean(bool Value) {
    TFieldData data;
    data.Null = false;
    data.Boolean = Value;
    Store(data);
}

AnsiString TBooleanField::GetAsString() const {
    TFieldData data;
    if (!Fetch(data)) return AnsiString();
    return TextOf(data.Boolean);
}

void TBooleanField::DoSetAsString(const AnsiString& Value) {
    AnsiString text = Trim(Value);
    if (text.empty()) return Clear();
    // A beginning of either text is enough, as typed into a grid cell.
    auto begins = [&text](const AnsiString& Whole) {
        return !Whole.empty() && AnsiSameText(Copy(Whole, 1, static_cast<int>(text.size())), text);
    };
    // The false text is tried first, so where both texts begin with what was typed, false wins.
    // With "Yes;No", "n" gives false and "ye" gives true. An empty text in DisplayValues matches
    // nothing.
    if (begins(FFalseText)) DoSetAsBoolean(false);
    else if (begins(FTrueText)) DoSetAsBoolean(true);
    else ConvertError(text, TConvertKind::Boolean);
}

int TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }

void TBooleanField::DoSetAsInteger(int Value) { DoSetAsBoolean(Value != 0); }

TVariant TBooleanField::GetAsVariant() const {
    TFieldData data;
    if (!Fetch(data)) return TVariant::Null();
    return TVariant(data.Boolean);
}

// Numbers become true unless they are 0. They must be caught here: TField's version would pass
// them to DoSetAsFloat, which a boolean field does not have, and raise. Texts, booleans and nulls
// go to TField as usual.
void TBooleanField::DoSetAsVariant(const TVariant& Value) {
    switch (Value.VarType()) {
    case varSmallint:
    case varInteger:
    case varInt64:
    case varDouble: return DoSetAsBoolean(Value.AsFloat() != 0);
    default: TField::DoSetAsVariant(Value);
    }
}

// ---------------------------------------------------------------- dates and times

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType Type) : TField(AOwner) { SetDataType(Type); }

void TDateTimeField::DescribeProperties(TPropertyTable& T) {
    T.Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}

void TDateTimeField::SetDisplayFormat(const AnsiString& Value) {
    FDisplayFormat = Value;
    PropertyChanged(false);
}

double TDateTimeField::GetAsDateTime() const {
    TFieldData data;
    return Fetch(data) ? data.Number : 0;
}

void TDateTimeField::DoSetAsDateTime(double Value) {
    TFieldData data;
    data.Null = false;
    // A date field drops the time of day, so 45000.75 is stored as 45000 and two values of one day
    // compare equal.
    data.Number = DataType() == ftDate ? static_cast<double>(Trunc(Value)) : Value;
    Store(data);
}

double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }

void TDateTimeField::DoSetAsFloat(double Value) { DoSetAsDateTime(Value); }

AnsiString TDateTimeField::FormatText(bool DisplayText) const {
    TFieldData data;
    if (!Fetch(data)) return AnsiString();
    // FDisplayFormat serves for showing only. Text for editing keeps the regional form of the
    // kind.
    if (DisplayText && !FDisplayFormat.empty()) return FormatDateTime(FDisplayFormat, data.Number);
    switch (DataType()) {
    case ftDate: return FormatDateTime(FormatSettings().ShortDateFormat, data.Number);
    case ftTime: return FormatDateTime(FormatSettings().LongTimeFormat, data.Number);
    default: return FormatDateTime("c", data.Number);
    }
}

AnsiString TDateTimeField::GetAsString() const { return FormatText(false); }

void TDateTimeField::DoSetAsString(const AnsiString& Value) {
    AnsiString text = Trim(Value);
    // A blank text clears the field. Otherwise the text must fit the field's own kind, and the
    // error names that kind.
    if (text.empty()) return Clear();
    TDateTime value = 0;
    switch (DataType()) {
    case ftDate:
        if (!TryStrToDate(text, value)) ConvertError(text, TConvertKind::Date);
        break;
    case ftTime:
        if (!TryStrToTime(text, value)) ConvertError(text, TConvertKind::Time);
        break;
    default:
        if (!TryStrToDateTime(text, value)) ConvertError(text, TConvertKind::DateTime);
        break;
    }
    DoSetAsDateTime(value);
}

TVariant TDateTimeField::GetAsVariant() const {
    TFieldData data;
    if (!Fetch(data)) return TVariant::Null();
    // Marked as a date and not a plain number, so that assigning it to another field leads to
    // DoSetAsDateTime.
    return TVariant::FromDate(data.Number);
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}

// ---------------------------------------------------------------- blobs

TBlobField::TBlobField(TComponent* AOwner) : TBlobField(AOwner, ftBlob) {}

TBlobField::TBlobField(TComponent* AOwner, TFieldType Type) : TField(AOwner) { SetDataType(Type); }

void TBlobField::CheckSize(int Value) const {
    if (Value < 0) DatabaseErrorFmt("Invalid field size %d for field '%s'", {Value, FieldName()}, this);
}

// Fetches the whole value to count its bytes, so it costs as much as reading it.
int TBlobField::BlobSize() const { return static_cast<int>(AsString().size()); }

AnsiString TBlobField::GetAsString() const {
    TFieldData data;
    if (!Fetch(data)) return {};
    return std::move(data.Text);
}

void TBlobField::DoSetAsString(const AnsiString& Value) {
    TFieldData data;
    // An empty value is stored as null, and no size limit is applied.
    data.Null = Value.empty();
    data.Text = Value;
    Store(data);
}

void TBlobField::LoadFromStream(TStream& Stream) {
    // Takes the whole stream from its start, wherever it stood. The text is then cut to the bytes
    // that really came, and an empty stream clears the field.
    Stream.Seek(0, soBeginning);
    AnsiString text(static_cast<size_t>(Stream.Size()), '\0');
    int64_t read = text.empty() ? 0 : Stream.Read(text.data(), static_cast<int64_t>(text.size()));
    text.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
    DoSetAsString(text);
}

void TBlobField::SaveToStream(TStream& Stream) const {
    AnsiString text = AsString();
    if (!text.empty()) Stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

// Copies the value alone, not the field's properties. It travels as a variant, so the two fields
// may be of different kinds as long as the setter can convert it.
void TField::Assign(TPersistent* Source) {
    auto* field = dynamic_cast<TField*>(Source);
    if (!field) return TComponent::Assign(Source);
    if (field->IsNull()) Clear();
    else SetAsVariant(field->AsVariant());
}

// Takes a list of strings or another field as text. The cast to TField comes before the base
// version, which would go by way of a variant. A null source gives an empty text and so clears
// this field.
void TBlobField::Assign(TPersistent* Source) {
    if (auto* lines = dynamic_cast<TStrings*>(Source)) return DoSetAsString(lines->Text());
    if (auto* field = dynamic_cast<TField*>(Source)) return DoSetAsString(field->AsString());
    TField::Assign(Source);
}

void TBlobField::AssignTo(TPersistent* Dest) {
    if (auto* lines = dynamic_cast<TStrings*>(Dest)) return lines->SetText(AsString());
    TField::AssignTo(Dest);
}

AnsiString TBlobField::FormatText(bool DisplayText) const {
    // The text for editing is the whole content; for showing there is only a mark, in capitals
    // when the field holds something.
    if (!DisplayText) return AsString();
    bool empty = IsNull();
    if (DataType() == ftMemo) return empty ? "(Memo)" : "(MEMO)";
    if (DataType() == ftGraphic) return empty ? "(Graphic)" : "(GRAPHIC)";
    return empty ? "(Blob)" : "(BLOB)";
}

TVariant TBlobField::GetAsVariant() const {
    TFieldData data;
    if (!Fetch(data)) return TVariant::Null();
    return TVariant(data.Text);
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}

// Gives null for a kind that has no field class here, so the caller must test the result.
const TClassInfo* DefaultFieldClass(TFieldType Type) {
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return &TStringField::StaticClassInfo();
    case ftSmallint: return &TSmallintField::StaticClassInfo();
    case ftInteger: return &TIntegerField::StaticClassInfo();
    case ftWord: return &TWordField::StaticClassInfo();
    case ftAutoInc: return &TAutoIncField::StaticClassInfo();
    case ftFloat: return &TFloatField::StaticClassInfo();
    case ftCurrency: return &TCurrencyField::StaticClassInfo();
    case ftBCD: return &TBCDField::StaticClassInfo();
    case ftBoolean: return &TBooleanField::StaticClassInfo();
    case ftDate: return &TDateField::StaticClassInfo();
    case ftTime: return &TTimeField::StaticClassInfo();
    case ftDateTime: return &TDateTimeField::StaticClassInfo();
    case ftMemo:
    case ftFmtMemo: return &TMemoField::StaticClassInfo();
    case ftBlob: return &TBlobField::StaticClassInfo();
    case ftGraphic: return &TGraphicField::StaticClassInfo();
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- TFields

TField* TFields::Fields(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return FList[static_cast<size_t>(Index)];
}

int TFields::IndexOf(const TField* Field) const {
    // Gives -1 for a field that is not in the list; TField::Index passes that on.
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Turns a to z into capitals before mixing them in, so "Name" and "NAME" give one hash. It must
// stay in step with TFoldEqual: names that it calls equal have to hash alike, or the map would
// miss them.
size_t TFields::TFoldHash::operator()(std::string_view Name) const {
    size_t h = 14695981039346656037u;
    for (char c : Name)
        h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c)) * 1099511628211u;
    return h;
}

bool TFields::TFoldEqual::operator()(std::string_view A, std::string_view B) const { return SameText(A, B); }

TField* TFields::FindField(std::string_view FieldName) const {
    // The map is made at the first search after it was emptied, and an empty map is the sign that
    // it has to be made. emplace keeps the entry already there, so of two fields with one name the
    // first in the list is found.
    if (FByName.empty() && !FList.empty()) {
        FByName.reserve(FList.size());
        for (TField* field : FList) FByName.emplace(field->FieldName(), field);
    }
    auto it = FByName.find(FieldName);
    return it == FByName.end() ? nullptr : it->second;
}

TField* TFields::FieldByName(std::string_view FieldName) const {
    TField* field = FindField(FieldName);
    if (!field) DatabaseErrorFmt(DBText::FieldNotFound, {FieldName}, FDataSet);
    return field;
}

TField* TFields::FieldByNumber(int FieldNo) const {
    // Walks the list, since field numbers need not follow the order of the fields.
    for (TField* field : FList)
        if (field->FieldNo() == FieldNo) return field;
    return nullptr;
}

void TFields::Add(TField* Field) {
    FList.push_back(Field);
    // A map already made takes the name in (a field of a name already there
    // does not, as in a map made anew): a table's fields are added one by
    // one, each looked up first.
    if (!FByName.empty()) FByName.emplace(Field->FieldName(), Field);
}

void TFields::Remove(TField* Field) {
    auto it = std::find(FList.begin(), FList.end(), Field);
    // A field that is not in the list is no error. The name map goes either way, as it may point
    // to the field.
    if (it != FList.end()) FList.erase(it);
    NamesChanged();
}

// NewIndex counts in the list after the field has been taken out: with A, B, C, D, moving 0 to 2
// gives B, C, A, D. Both indexes must be valid, which TField::SetIndex sees to. The name map is
// made anew because it depends on the order when a name is repeated.
void TFields::Move(int CurIndex, int NewIndex) {
    TField* field = FList[static_cast<size_t>(CurIndex)];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, field);
    NamesChanged();
}
