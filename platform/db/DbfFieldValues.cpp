// Field values inside record buffers.
#include <algorithm>
#include <cstring>

#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"

using namespace DbfParts;

// The typed setters go straight on to write after calling this, so it has to leave by exception.
// Wanted completes the Spanish sentence "El campo X no es ...", which is why callers pass phrases
// such as "de fecha".
void DbfParts::WrongKind(const TDbfFieldDef& F, const char* Wanted) {
    DbfRaise(dbeValueRange, "El campo " + F.Name + " no es " + Wanted);
}

namespace {

// A date as "YYYYMMDD" into its field: a field of another program's table
// narrower than that cannot hold it (refused, the buffer as it was); a
// wider one is padded with blanks. Only the field's own bytes are written.
void PutDateText(char* Buffer, const TDbfFieldDef& F, std::string_view Text) {
    // Must come before the copy: with a longer text the subtraction below would wrap to a huge
    // count. In a field of 10, a text of 8 leaves 2 blanks to write.
    if (F.Length < int(Text.size()))
        DbfRaise(dbeValueRange, "Una fecha no cabe en el campo " + F.Name + ", de " +
                                    std::to_string(F.Length) + " caracteres");
    std::memcpy(Buffer + F.Offset, Text.data(), Text.size());
    std::memset(Buffer + F.Offset + Text.size(), ' ', size_t(F.Length) - Text.size());
}

}  // namespace

// Looks at the field's raw bytes whatever its type, so blank is not the same as null: a logical
// holding '?' is not blank here, yet GetBoolean reports it null.
bool TDbfTable::IsBlank(const char* Buffer, int Field) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    for (char c : Raw(Buffer, f))
        if (c != ' ' && c != '\0') return false;
    return true;
}

AnsiString TDbfTable::GetText(const char* Buffer, int Field) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    std::string_view raw = Raw(Buffer, f);
    switch (f.Type) {
    case 'N':
    // The digits are returned as stored, without passing through a double, so long numbers keep
    // all their places.
    case 'F': return Trim(raw);
    case 'L': {
        bool null;
        bool v = GetBoolean(Buffer, Field, &null);
        // Normalizes what other programs store: 'y' reads as "T", 'n' as "F", anything else as
        // empty text.
        return null ? "" : (v ? "T" : "F");
    }
    case 'D': {
        bool null = true;
        // Called only to validate: a field that holds no readable date gives empty text, otherwise
        // the stored characters are returned.
        GetDate(Buffer, Field, &null);
        return null ? AnsiString() : AnsiString(DbfTextOf(raw.data(), raw.size()));
    }
    case 'M': return GetMemo(Buffer, Field);
    default: return AnsiString(DbfTextOf(raw.data(), raw.size()));
    }
}

// Null and a stored zero both return 0; only IsNull tells them apart. Callers that don't care may
// leave the pointer null.
double TDbfTable::GetNumber(const char* Buffer, int Field, bool* IsNull) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    double v = 0;
    bool ok = DbfParseNumber(Raw(Buffer, f), v);
    if (IsNull) *IsNull = !ok;
    return ok ? v : 0;
}

bool TDbfTable::GetBoolean(const char* Buffer, int Field, bool* IsNull) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    // A field of no width must not be read, since its offset already belongs to whatever follows;
    // the blank used instead comes out as null.
    char c = f.Length > 0 ? Buffer[f.Offset] : ' ';
    bool yes = c == 'T' || c == 't' || c == 'Y' || c == 'y';
    bool no = c == 'F' || c == 'f' || c == 'N' || c == 'n';
    if (IsNull) *IsNull = !yes && !no;
    return yes;
}

double TDbfTable::GetDate(const char* Buffer, int Field, bool* IsNull) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    double d = 0;
    // A date field wider than 8 (another program's) holds the date and blanks.
    bool ok = f.Length >= 8 && DbfParseDate(DbfTextOf(Buffer + f.Offset, size_t(f.Length)), d);
    if (IsNull) *IsNull = !ok;
    return ok ? d : 0;
}

// Every refusal is raised before the first byte is written, so a failed call leaves the buffer as
// it was.
void TDbfTable::SetText(char* Buffer, int Field, std::string_view Value) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    switch (f.Type) {
    case 'N':
    case 'F': {
        if (Trim(Value).empty()) return SetBlank(Buffer, Field);
        // Plain digits go in as they are: a double would keep only some 15.
        std::string exact;
        // Three outcomes: true with text is ready to copy, true with empty text means the digits
        // don't fit, and false leaves the value to DbfParseNumber and a double.
        if (DbfFormatDecimalText(Value, f.Length, f.Decimals, exact)) {
            if (exact.empty())
                DbfRaise(dbeValueRange, "El valor " + Trim(Value) + " no cabe en el campo " + f.Name + " (" +
                                            std::to_string(f.Length) + "," + std::to_string(f.Decimals) +
                                            ")");
            std::memcpy(Buffer + f.Offset, exact.data(), size_t(f.Length));
            return;
        }
        double v;
        if (!DbfParseNumber(Value, v))
            DbfRaise(dbeValueRange,
                     "'" + AnsiString(Value) + "' no es un n\xFAmero v\xE1lido para el campo " + f.Name);
        return SetNumber(Buffer, Field, v);
    }
    case 'L': {
        std::string t = Trim(Value);
        if (t.empty() || t == "?") return SetBlank(Buffer, Field);
        // Only the first letter counts, so "true" and "Yes" store T and "no" stores F.
        char c = AsciiUpper(t[0]);
        if (c == 'T' || c == 'Y') return SetBoolean(Buffer, Field, true);
        if (c == 'F' || c == 'N') return SetBoolean(Buffer, Field, false);
        DbfRaise(dbeValueRange,
                 "'" + AnsiString(Value) + "' no es un valor l\xF3gico v\xE1lido para el campo " + f.Name);
    }
    case 'D': {
        std::string t = Trim(Value);
        double d;
        if (t.empty()) return SetBlank(Buffer, Field);
        // The parsed day number is dropped; the trimmed text itself is what gets stored.
        if (!DbfParseDate(t, d))
            DbfRaise(dbeValueRange,
                     "'" + AnsiString(Value) + "' no es una fecha v\xE1lida para el campo " + f.Name);
        return PutDateText(Buffer, f, t);
    }
    case 'M': DbfRaise(dbeValueRange, "El campo " + f.Name + " es de memo: su texto se escribe con SetMemo");
    default: {
        // Text too long is cut rather than refused, and shorter text is padded over the old
        // contents: in a width of 5, "Zaragoza" becomes "Zarag" and "Ana" gets two blanks.
        size_t n = std::min(Value.size(), size_t(f.Length));
        std::memcpy(Buffer + f.Offset, Value.data(), n);
        std::memset(Buffer + f.Offset + n, ' ', size_t(f.Length) - n);
    }
    }
}

void TDbfTable::SetNumber(char* Buffer, int Field, double Value) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    if (f.Type != 'N' && f.Type != 'F') WrongKind(f, "num\xE9rico");
    // At most 15 decimals are asked for, even when the field declares more. Empty text means that
    // the value doesn't fit.
    std::string text = DbfFormatNumber(Value, f.Length, std::min(f.Decimals, 15));
    if (text.empty()) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "%.15g", Value);
        DbfRaise(dbeValueRange, "El valor " + std::string(shown) + " no cabe en el campo " + f.Name + " (" +
                                    std::to_string(f.Length) + "," + std::to_string(f.Decimals) + ")");
    }
    // Copies the full width, so it relies on DbfFormatNumber returning text of exactly that
    // length.
    std::memcpy(Buffer + f.Offset, text.data(), size_t(f.Length));
}

void TDbfTable::SetBoolean(char* Buffer, int Field, bool Value) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    if (f.Type != 'L') WrongKind(f, "l\xF3gico");
    // A logical field of no width (another program's table) holds no value.
    if (f.Length < 1) DbfRaise(dbeValueRange, "El campo " + f.Name + " no tiene sitio para un valor");
    // Only the first byte is written, the same one GetBoolean reads.
    Buffer[f.Offset] = Value ? 'T' : 'F';
}

void TDbfTable::SetDate(char* Buffer, int Field, double DayNumber) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    if (f.Type != 'D') WrongKind(f, "de fecha");
    std::string text;
    if (!DbfFormatDate(DayNumber, text))
        DbfRaise(dbeValueRange, "Fecha fuera de los l\xEDmites del campo " + f.Name);
    PutDateText(Buffer, f, text);
}

// Works for any type without a check; SetText comes here for empty numbers, logicals and dates.
void TDbfTable::SetBlank(char* Buffer, int Field) const {
    const TDbfFieldDef& f = FieldOf(*FState, Field);
    std::memset(Buffer + f.Offset, ' ', size_t(f.Length));
}
