/*
 * Builds tagged values and converts them on request to numbers, text, dates or money. FType
 * decides which field holds the value: FInt serves integers, booleans and the raw Value of a
 * Currency, FFloat serves doubles and dates, FString texts and FItems array elements. The As...
 * conversions return straight from the cases they can handle and leave the others to CastError,
 * which raises and does not return. AsInteger builds on AsInt64 and AsCurrency on AsFloat, so the
 * rules of the wider conversion carry over.
 */
#include "platform/rtl/Variants.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

TVariant TVariant::Null() {
    TVariant v;
    v.FType = varNull;
    return v;
}

TVariant TVariant::FromDate(TDateTime V) {
    TVariant v;
    v.FType = varDate;
    v.FFloat = V;
    return v;
}

TVariant TVariant::Array(int LowBound, int HighBound) {
    TVariant v;
    // The combined tag is 0x2000 | 0x000C = 0x200C. It is no enumerator of its own, hence the
    // cast, and IsArray compares against exactly this value.
    v.FType = static_cast<TVarType>(varArray | varVariant);
    v.FLowBound = LowBound;
    // Bounds 2 to 4 give 4 - 2 + 1 = 3 Unassigned elements. With HighBound below LowBound there
    // are none, and ArrayHighBound then answers LowBound - 1, whatever HighBound was.
    if (HighBound >= LowBound) v.FItems.resize(static_cast<size_t>(HighBound - LowBound + 1));
    return v;
}

const char* TVariant::TypeName(TVarType Type) {
    switch (static_cast<unsigned>(Type)) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varInt64: return "Int64";
    case varString: return "String";
    case varArray | varVariant: return "Array Variant";
    default: return "Unknown";
    }
}

void TVariant::CastError(TVarType To) const {
    // A text that does not read as the value asked for is refused as the
    // conversions of text refuse it, in the words the user is shown.
    if (FType == varString && To != varString) {
        // Double and Currency both end up as Number, so a text refused for either gets the same
        // wording.
        const TConvertKind kind = To == varInteger || To == varInt64 ? TConvertKind::Integer
                                  : To == varBoolean                 ? TConvertKind::Boolean
                                  : To == varDate                    ? TConvertKind::Date
                                                                     : TConvertKind::Number;
        throw EVariantError(NotValidText(FString, kind));
    }
    throw EVariantError(AnsiString("Could not convert variant of type (") + TypeName(FType) +
                        ") into type (" + TypeName(To) + ")");
}

int64_t TVariant::AsInt64() const {
    switch (FType) {
    case varEmpty: return 0;
    case varInteger:
    case varInt64: return FInt;
    // True is stored as 1 but converts to -1. AsFloat does the same, while ToVarRec hands it on as
    // a plain bool.
    case varBoolean: return FInt ? -1 : 0;
    case varCurrency: return Round(CurrencyToDouble(Currency{FInt}));
    case varDouble:
    case varDate:
        // Checked before rounding because int64_t ends near 9.223e18: NaN, the infinities and
        // sizes from 9.2e18 up are refused here, as they may have no integer to round to.
        if (!std::isfinite(FFloat) || std::fabs(FFloat) >= 9.2e18) break;
        return Round(FFloat);
    case varString: {
        int64_t i;
        // Tried as an integer first, so that a long whole number needs no trip through a floating
        // type. Only a text that fails here is read as a float and rounded. A NaN fails the < test
        // below and is refused too.
        if (TryStrToInt64(Trim(FString), i)) return i;
        long double f;
        if (TryStrToFloat(FString, f) && std::fabs(f) < 9.2e18L) return Round(f);
        break;
    }
    default: break;
    }
    CastError(varInt64);
}

int TVariant::AsInteger() const {
    int64_t v;
    try {
        v = AsInt64();
    } catch (const EVariantError&) {
        // Raised afresh so that the message names Integer, which the caller asked for, and not the
        // Int64 of the inner call.
        CastError(varInteger);
    }
    // The range is checked after rounding: 2147483647.5 rounds to the even 2147483648, one more
    // than int holds, and is refused.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) CastError(varInteger);
    return static_cast<int>(v);
}

double TVariant::AsFloat() const {
    switch (FType) {
    case varEmpty: return 0;
    case varInteger:
    case varInt64: return static_cast<double>(FInt);
    case varBoolean: return FInt ? -1 : 0;
    case varCurrency: return static_cast<double>(CurrencyToDouble(Currency{FInt}));
    case varDouble:
    case varDate: return FFloat;
    case varString: {
        double d;
        if (TryStrToFloat(FString, d)) return d;
        break;
    }
    default: break;
    }
    CastError(varDouble);
}

bool TVariant::AsBoolean() const {
    switch (FType) {
    case varEmpty: return false;
    case varInteger:
    case varInt64:
    case varBoolean:
    case varCurrency: return FInt != 0;
    case varDouble:
    case varDate: return FFloat != 0;
    case varString: {
        AnsiString t = Trim(FString);
        if (SameText(t, "True")) return true;
        if (SameText(t, "False")) return false;
        // Texts other than the two words count by their number: "0" is false, "-1" is true. One
        // that is neither word nor number is refused.
        long double f;
        if (TryStrToFloat(t, f)) return f != 0;
        break;
    }
    default: break;
    }
    CastError(varBoolean);
}

AnsiString TVariant::AsString() const {
    switch (FType) {
    case varEmpty: return {};
    case varInteger:
    case varInt64: return IntToStr(FInt);
    case varBoolean: return FInt ? "True" : "False";
    case varCurrency: return CurrToStr(Currency{FInt});
    case varDouble: return FloatToStr(FFloat);
    case varDate: return DateTimeToStr(FFloat);
    case varString: return FString;
    default: break;
    }
    CastError(varString);
}

// Numbers are taken as the TDateTime value itself, so Integer 2 and Double 2.0 give the same
// moment. Booleans and currencies are refused, although AsFloat would convert them.
TDateTime TVariant::AsDateTime() const {
    switch (FType) {
    case varDate:
    case varDouble: return FFloat;
    case varEmpty: return 0;
    case varInteger:
    case varInt64: return static_cast<double>(FInt);
    case varString: {
        TDateTime d;
        if (TryStrToDateTime(FString, d)) return d;
        break;
    }
    default: break;
    }
    CastError(varDate);
}

Currency TVariant::AsCurrency() const {
    // Handed back raw, so that a Currency does not lose digits on the way through a double.
    if (FType == varCurrency) return Currency{FInt};
    if (FType == varNull || FType == (varArray | varVariant)) CastError(varCurrency);
    // Whether AsFloat refuses the value or an EMathError stops the conversion, the caller sees the
    // EVariantError of CastError.
    try {
        return DoubleToCurrency(AsFloat());
    } catch (const EMathError&) {
        CastError(varCurrency);
    } catch (const EVariantError&) {
        CastError(varCurrency);
    }
}

int TVariant::ArrayLowBound() const {
    if (!IsArray()) throw EVariantError("Variant is not an array");
    return FLowBound;
}

int TVariant::ArrayHighBound() const {
    if (!IsArray()) throw EVariantError("Variant is not an array");
    return FLowBound + static_cast<int>(FItems.size()) - 1;
}

const TVariant& TVariant::operator[](int Index) const {
    if (!IsArray()) throw EVariantError("Variant is not an array");
    if (Index < FLowBound || Index > ArrayHighBound())
        throw EVariantError("Variant array index out of bounds");
    // In an array with bounds 2 to 4, Index 3 is FItems[3 - 2], the second slot.
    return FItems[static_cast<size_t>(Index - FLowBound)];
}

TVariant& TVariant::operator[](int Index) {
    // Borrows the checks of the const overload. The cast only takes off the const added on this
    // same line.
    return const_cast<TVariant&>(static_cast<const TVariant&>(*this)[Index]);
}

TVarRec TVariant::ToVarRec() const {
    switch (FType) {
    case varInteger: return TVarRec(static_cast<int>(FInt));
    case varInt64: return TVarRec(FInt);
    case varBoolean: return TVarRec(FInt != 0);
    case varCurrency: return TVarRec(Currency{FInt});
    case varDouble:
    case varDate: return TVarRec(FFloat);
    case varString: return TVarRec(FString);
    case varEmpty:
    case varNull: return TVarRec::Null();
    default: break;
    }
    throw EVariantError("Variant array cannot be an array of const element");
}

bool VarIsNull(const TVariant& V) { return V.IsNull(); }
bool VarIsEmpty(const TVariant& V) { return V.IsEmpty(); }
bool VarIsArray(const TVariant& V) { return V.IsArray(); }

AnsiString VarToStr(const TVariant& V) {
    // Null has to be caught before AsString, which raises on it. An array still raises.
    if (V.IsNull() || V.IsEmpty()) return {};
    return V.AsString();
}

TVariant VarArrayOf(std::initializer_list<TVariant> Values) {
    // Three values give bounds 0 to 2. An empty list gives 0 to -1, an array without elements, and
    // the loop does not run.
    TVariant a = TVariant::Array(0, static_cast<int>(Values.size()) - 1);
    int i = 0;
    for (const TVariant& v : Values) a[i++] = v;
    return a;
}

int VarArrayLowBound(const TVariant& V) { return V.ArrayLowBound(); }
int VarArrayHighBound(const TVariant& V) { return V.ArrayHighBound(); }
