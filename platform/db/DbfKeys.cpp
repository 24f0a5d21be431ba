// Value codecs of the dBase formats, index keys and the in-memory orders.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/db/DbfInternal.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

// --- numbers ---

bool DbfParseNumber(std::string_view Text, double& Value) {
    // Blanks and NULs are trimmed at the two ends; one left between digits makes the loop below
    // refuse the text.
    size_t b = 0, e = Text.size();
    while (b < e && (Text[b] == ' ' || Text[b] == '\0')) ++b;
    while (e > b && (Text[e - 1] == ' ' || Text[e - 1] == '\0')) --e;
    // std::from_chars takes no leading plus, so it is stepped over here.
    if (b < e && Text[b] == '+') ++b;
    if (b == e) return false;
    bool digit = false;
    // This filter keeps out words such as "inf" and "nan", which std::from_chars would otherwise
    // read as numbers.
    for (size_t i = b; i < e; ++i) {
        char c = Text[i];
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '.' && c != '-' && c != 'e' && c != 'E' && c != '+') return false;
    }
    if (!digit) return false;
    double v = 0;
    auto r = std::from_chars(Text.data() + b, Text.data() + e, v);
    // The end pointer is checked because std::from_chars stops quietly at the first character it
    // can't use: "1-2" passes the filter above but is read as 1 with "-2" left over. Value is
    // untouched on each failure.
    if (r.ec != std::errc() || r.ptr != Text.data() + e || !std::isfinite(v)) return false;
    Value = v == 0 ? 0.0 : v;  // no negative zero
    return true;
}

// Gives the number right-aligned in Width characters. An empty string means that it is not finite,
// the width is out of range, or the text does not fit; digits are never cut off to make it fit.
std::string DbfFormatNumber(double Value, int Width, int Decimals) {
    if (!std::isfinite(Value) || Width < 1 || Width > 64) return "";
    // The largest double has 309 digits before the point, which leaves room for the decimals; if
    // they still don't fit, to_chars reports an error and the result is empty.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
    if (r.ec != std::errc()) return "";
    std::string s(buf, r.ptr);
    // A small negative that rounds to nothing drops its sign: -0.004 with 2 decimals comes out as
    // "-0.00" and becomes "0.00".
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    if (int(s.size()) > Width) return "";
    return std::string(size_t(Width) - s.size(), ' ') + s;
}

// Works on the decimal text itself, for numbers with more digits than a double keeps. False means
// the text is not handled here and Out is untouched; true with an empty Out means it was a number
// but too wide for the field.
bool DbfFormatDecimalText(std::string_view Text, int Width, int Decimals, std::string& Out) {
    size_t b = 0, e = Text.size();
    while (b < e && Text[b] == ' ') ++b;
    while (e > b && Text[e - 1] == ' ') --e;
    bool negative = false;
    if (b < e && (Text[b] == '+' || Text[b] == '-')) negative = Text[b++] == '-';
    std::string whole, fraction;
    bool point = false;
    for (size_t i = b; i < e; ++i) {
        const char c = Text[i];
        // A second point falls through to the last branch and refuses the text, as an exponent
        // does.
        if (c == '.' && !point) point = true;
        else if (c >= '0' && c <= '9') (point ? fraction : whole) += c;
        else return false;
    }
    if (whole.empty() && fraction.empty()) return false;
    // Up to 15 significant digits a double holds the number: it goes that
    // way, rounded as it always was.
    const std::string all = whole + fraction;
    // Leading zeros do not count as significant digits, but trailing ones do.
    const size_t lead = all.find_first_not_of('0');
    if (lead == std::string::npos || all.size() - lead <= 15) return false;
    // Rounded to the field's decimals, half away from zero, digit by digit.
    Decimals = std::clamp(Decimals, 0, 15);
    // The digits are kept without their point, whole part first. "1234567890123456.785" with 2
    // decimals gives "123456789012345678"; the next digit, 5, raises the last one, and the result
    // is "1234567890123456.79".
    std::string digits = whole + fraction.substr(0, std::min(fraction.size(), size_t(Decimals)));
    // A fraction shorter than Decimals is filled with zeros, so that the last Decimals digits are
    // the decimal part.
    digits.append(size_t(Decimals) - (digits.size() - whole.size()), '0');
    if (fraction.size() > size_t(Decimals) && fraction[size_t(Decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        // The carry ran through all the digits, or there were none to begin with:
        // 9999999999999999.5 with no decimals becomes 1 and sixteen zeros.
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
    // Counted from the right, so a digit added by the carry lands in the whole part.
    std::string intPart = digits.substr(0, digits.size() - size_t(Decimals));
    const std::string decPart = digits.substr(digits.size() - size_t(Decimals));
    const size_t first = intPart.find_first_not_of('0');
    intPart = first == std::string::npos ? "0" : intPart.substr(first);
    // The sign goes when the rounding has left nothing but zeros.
    if (intPart == "0" && decPart.find_first_not_of('0') == std::string::npos) negative = false;
    std::string text = (negative ? "-" : "") + intPart + (Decimals > 0 ? "." + decPart : "");
    if (int(text.size()) > Width) {
        Out.clear();
        return true;
    }
    Out = std::string(size_t(Width) - text.size(), ' ') + text;
    return true;
}

// --- dates: day numbers of the program's date-time ---

bool DbfParseDate(std::string_view Text, double& DayNumber) {
    // Takes exactly eight digits, year, month and day, with no separators. A blank field fails at
    // its first character, and DayNumber keeps its old value on failure.
    if (Text.size() != 8) return false;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (Text[i] < '0' || Text[i] > '9') return false;
        v[i] = Text[i] - '0';
    }
    TDateTime date;
    // Eight digits need not make a date: TryEncodeDate turns down one such as 19990230.
    if (!TryEncodeDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7], date))
        return false;
    DayNumber = date;
    return true;
}

bool DbfFormatDate(double DayNumber, std::string& Text) {
    if (!std::isfinite(DayNumber) || DayNumber < MinDateTime || DayNumber > MaxDateTime) return false;
    int y, m, d;
    // The fraction of a day number is its time of day, which the text has no place for.
    DecodeDate(std::floor(DayNumber), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    Text = buf;
    return true;
}

// --- little-endian fields and the date of today, for the file headers ---

uint16_t DbfGet16(const uint8_t* P) { return uint16_t(P[0] | (P[1] << 8)); }
uint32_t DbfGet32(const uint8_t* P) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}
// Stores the low 16 bits of V; the higher ones are dropped.
void DbfPut16(uint8_t* P, uint32_t V) {
    P[0] = uint8_t(V);
    P[1] = uint8_t(V >> 8);
}
void DbfPut32(uint8_t* P, uint32_t V) {
    for (int i = 0; i < 4; ++i) P[i] = uint8_t(V >> (8 * i));
}
// Writes three bytes, in the order year, month, day. The year 2024 is stored as 124.
void DbfPutToday(uint8_t* P) {
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    P[0] = uint8_t(y - 1900);  // years since 1900, as the headers count them
    P[1] = uint8_t(m);
    P[2] = uint8_t(d);
}

// --- key encodings ---

void DbfEncodeOrderedDouble(double Value, uint8_t* Out) {
    uint64_t bits = 0;
    if (Value != 0) std::memcpy(&bits, &Value, 8);  // both zeros encode alike
    // Makes the bytes compare under memcmp as the numbers do. A positive value gets its top bit
    // set, which puts it above the negatives; a negative has all its bits turned over, since a
    // larger magnitude must sort lower. The first bytes of -1, 0 and 1 come out as 0x40, 0x80 and
    // 0xBF.
    bits = (bits >> 63) ? ~bits : (bits | (uint64_t(1) << 63));
    // The highest byte goes first, because memcmp decides on the first byte that differs.
    for (int i = 0; i < 8; ++i) Out[i] = uint8_t(bits >> (56 - 8 * i));
}

double DbfDecodeOrderedDouble(const uint8_t* In) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | In[i];
    // Undoes the encoding: a set top bit marks a value that was not negative and is cleared;
    // otherwise all the bits are turned back.
    bits = (bits >> 63) ? (bits & ~(uint64_t(1) << 63)) : ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void DbfEncodeBcdKey(double Value, uint8_t* Out) {
    // The digits are ORed in below, so the twelve bytes must start at zero. Byte 0 holds 0x34 plus
    // the number of digits before the point, byte 1 the sign in its top bit and the digit count
    // from bit 2 up, and the digits follow two to a byte. 123.45 becomes 37 15 12 34 50 in hex,
    // then zeros.
    std::memset(Out, 0, 12);
    // The two low bits of the count byte are always set. Zero has no digits:
    // other dBase IV engines compare a zero with one digit 0 wrongly, and
    // corrupt their tags when they update such a key.
    Out[1] = 0x01;
    // Infinities and NaN have no digits to store, so they take the key of zero.
    if (Value == 0 || !std::isfinite(Value)) {
        Out[0] = 0x34;
        return;
    }
    bool negative = Value < 0;
    const double magnitude = std::fabs(Value);
    // Fifteen significant digits, the last rounded.
    char digits[32];
    size_t count = 0;
    int exponent;
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // A whole number (counts, row numbers, codes: nearly every key) has
        // its digits exactly, without a text to go through.
        char reversed[16];
        for (uint64_t n = uint64_t(magnitude); n > 0; n /= 10) reversed[count++] = char('0' + n % 10);
        for (size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
        // The exponent is fixed before trailing zeros are dropped: 1200 has exponent 3 and then
        // keeps just the digits 1 and 2.
        exponent = int(count) - 1;
    } else {
        char buf[64];
        // Fourteen decimals after the first digit make the fifteen: 123.45 is written as
        // "1.23450000000000e+02".
        auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
        *r.ptr = '\0';  // room is left: the text takes some twenty of its bytes
        const char* e = std::find(buf, r.ptr, 'e');
        exponent = std::atoi(e + 1);
        for (const char* c = buf; c < e; ++c)
            if (*c != '.') digits[count++] = *c;
    }
    while (count > 1 && digits[count - 1] == '0') --count;
    // The exponent counts from the first digit, the key from the point, hence the 1 added: 1200
    // gives 4 and a first byte of 0x38. The clamp to -52..203 keeps that byte from wrapping round.
    int point = std::clamp(exponent + 1, -0x34, 0xFF - 0x34);
    Out[0] = uint8_t(0x34 + point);
    Out[1] |= uint8_t((count << 2) | (negative ? 0x80 : 0));
    for (size_t i = 0; i < count; ++i) {
        uint8_t nibble = uint8_t(digits[i] - '0');
        // The first digit of each pair goes into the high half of its byte, so that digits compare
        // from left to right.
        Out[2 + i / 2] |= (i % 2 == 0) ? uint8_t(nibble << 4) : nibble;
    }
}

bool DbfDecodeBcdKey(const uint8_t* In, double& Value) {
    int point = int(In[0]) - 0x34;
    int count = (In[1] >> 2) & 0x1F;
    // Ten bytes of digits follow the two header bytes, so a count above 20 would read past the
    // key.
    if (count > 20) return false;
    // With at least as many places before the point as there are digits, the number is whole. A
    // zero, with no digits and point 0, also comes this way and runs no loop.
    if (count <= 15 && point >= count && point <= 15) {
        // A whole number below 10^15: exact as a double, read digit by digit.
        uint64_t n = 0;
        for (int i = 0; i < point; ++i) {
            // Places beyond the stored digits are zeros: point 4 with the digits 1 and 2 reads as
            // 1200.
            const int nibble = i >= count ? 0 : (i % 2 == 0) ? (In[2 + i / 2] >> 4) : (In[2 + i / 2] & 0x0F);
            if (nibble > 9) return false;
            n = n * 10 + uint64_t(nibble);
        }
        Value = (In[1] & 0x80) ? -double(n) : double(n);
        return true;
    }
    // Any other key is spelled out as a fraction and a power of ten and then parsed: 123.45
    // becomes "0.12345e3".
    std::string text = "0.";
    for (int i = 0; i < count; ++i) {
        int nibble = (i % 2 == 0) ? (In[2 + i / 2] >> 4) : (In[2 + i / 2] & 0x0F);
        // A half byte above 9 is no decimal digit, so the key is refused.
        if (nibble > 9) return false;
        text += char('0' + nibble);
    }
    if (count == 0) text += '0';
    text += 'e';
    text += std::to_string(point);
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return false;
    Value = (In[1] & 0x80) ? -v : v;
    if (Value == 0) Value = 0.0;
    return true;
}

// Seed lets a sum go on over several blocks: the result of one call, passed as the seed of the
// next, gives the same value as a single call over all the bytes. With Count 0 the seed comes back
// unchanged.
uint32_t DbfChecksum(const void* Data, size_t Count, uint32_t Seed) {
    uint32_t h = Seed;
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    for (size_t i = 0; i < Count; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

void TDbfWordSum::Add(const void* Data, size_t Count) {
    const auto* p = static_cast<const uint8_t*>(Data);
    size_t n = Count;
    // The total length is kept because Value mixes it into the result.
    FLength += n;
    // Completes the word that an earlier call left partly filled, so the sum does not depend on
    // how the data is split. Adding 5 bytes and then 11 takes the same two words as adding 16 at
    // once.
    while (n > 0 && FFilled > 0) {
        FWord |= uint64_t(*p++) << (8 * FFilled);
        --n;
        if (++FFilled == 8) {
            Take(FWord);
            FWord = 0;
            FFilled = 0;
        }
    }
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w = 0;
        // Byte 0 ends up lowest, the same layout as in the partial words, whatever the machine's
        // byte order.
        for (int i = 7; i >= 0; --i) w = w << 8 | p[i];
        Take(w);
    }
    // Up to seven bytes wait in FWord for the next call or for Value. The word is empty here if
    // any bytes are left, since the first loop ends only with it completed or with the input used
    // up.
    for (; n > 0; --n) FWord |= uint64_t(*p++) << (8 * FFilled++);
}

std::pair<uint32_t, uint32_t> TDbfWordSum::Value() const {
    uint64_t a = FA, b = FB;
    if (FFilled > 0) {
        // The partial word is taken into a copy, so the sum itself stays as it was and more data
        // can still be added.
        TDbfWordSum last = *this;
        last.Take(FWord);
        a = last.FA;
        b = last.FB;
    }
    const auto mix = [&](uint64_t X) {
        // A partial word is filled out with zero bits, so the byte 01 and the bytes 01 00 make the
        // same word; the length is what tells them apart.
        X ^= FLength * 0xFF51AFD7ED558CCDu;
        X ^= X >> 33;
        X *= 0xC4CEB9FE1A85EC53u;
        X ^= X >> 29;
        return X;
    };
    return {uint32_t(mix(a) >> 32), uint32_t(mix(b) >> 32)};
}

// --- key definitions ---

namespace {

// Fills Part from the field's type, or puts the reason in Why and returns false. AllowAll lets
// logical fields in. Widths are those of the key in memory, so a number takes 8 bytes however wide
// its field is.
bool MakePart(const TDbfFieldDef& F, int Index, bool Upper, bool AllowAll, TDbfKeyPart& Part,
              AnsiString& Why) {
    Part.Field = Index;
    Part.Upper = false;
    switch (F.Type) {
    case 'N':
    case 'F':
        Part.Kind = 'N';
        Part.Width = 8;
        break;
    case 'D':
        Part.Kind = 'D';
        Part.Width = 8;
        break;
    case 'L':
        if (!AllowAll) {
            Why = "un campo l\xF3gico no puede ser clave de un \xEDndice dBase: " + F.Name;
            return false;
        }
        Part.Kind = 'L';
        Part.Width = 1;
        break;
    case 'M': Why = "un campo de memo no puede ser clave de un \xEDndice: " + F.Name; return false;
    default:
        // Each type not named above is keyed as text, over the full length of the field.
        Part.Kind = 'C';
        Part.Width = F.Length;
        Part.Upper = Upper;
        break;
    }
    if (Upper && Part.Kind != 'C') {
        Why = "UPPER necesita un campo de caracteres: " + F.Name;
        return false;
    }
    return true;
}

// Ignores case and gives the first match, or -1 when no field has the name.
int FindField(const std::vector<TDbfFieldDef>& Fields, std::string_view Name) {
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Fields[i].Name, Name)) return int(i);
    return -1;
}

// Derives the sizes and the file type from the parts, so it must run after the last part is added.
// KeyLength is the width in memory and FileKeyLength the width in the index file.
bool Finish(TDbfKeyDef& Def, AnsiString& Why) {
    Def.KeyLength = 0;
    for (const auto& p : Def.Parts) Def.KeyLength += p.Width;
    if (Def.Parts.empty()) {
        Why = "una clave vac\xED"
              "a";
        return false;
    }
    bool allText = std::all_of(Def.Parts.begin(), Def.Parts.end(),
                               [](const TDbfKeyPart& p) { return p.Kind == 'C' || p.Kind == 'S'; });
    if (Def.Parts.size() == 1 && Def.Parts[0].Kind == 'N') {
        Def.KeyType = 'N';
        // A number takes 8 bytes in memory but 12 in the file, where DbfEncodeBcdKey writes it.
        Def.FileKeyLength = 12;
        Def.Storable = true;
    } else if (Def.Parts.size() == 1 && Def.Parts[0].Kind == 'D') {
        Def.KeyType = 'D';
        Def.FileKeyLength = 8;
        Def.Storable = true;
    } else {
        Def.KeyType = 'C';
        Def.FileKeyLength = Def.KeyLength;
        // Joined parts, or a single part of another kind, count as text, but only real text of 1
        // to 100 bytes can go to a file. A 20-character field joined with a number makes a 28-byte
        // key that is usable in memory and not storable.
        Def.Storable = allText && Def.KeyLength >= 1 && Def.KeyLength <= 100;
    }
    return true;
}

// Recursive descent over dBase key expressions: parts joined by '+'.
class TKeyExpressionParser {
public:
    // The parser keeps a reference to the fields and a view of the text, so both must outlive it.
    TKeyExpressionParser(const std::vector<TDbfFieldDef>& Fields, std::string_view Text)
        : FFields(Fields), FText(Text) {}

    bool Parse(TDbfKeyDef& Def, AnsiString& Why) {
        if (!Sum(Def, false, Why)) return false;
        Blanks();
        // Sum stops at the first thing it can't join, so anything left over, such as an extra ")",
        // is an error.
        if (FAt != FText.size()) {
            Why = "texto inesperado en la expresi\xF3n de la clave";
            return false;
        }
        return true;
    }

private:
    void Blanks() {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\t')) ++FAt;
    }
    // Gives an empty string when no letter, digit or underscore comes next; the callers treat that
    // as a missing name.
    std::string Word() {
        Blanks();
        size_t b = FAt;
        while (FAt < FText.size() && (IsCharAlphaNumeric(FText[FAt]) || FText[FAt] == '_')) ++FAt;
        return std::string(FText.substr(b, FAt - b));
    }
    // Steps over the character only when it is there, so a failed test can be followed by another.
    bool Expect(char C) {
        Blanks();
        if (FAt < FText.size() && FText[FAt] == C) {
            ++FAt;
            return true;
        }
        return false;
    }
    // Reads one or more terms. Parts from index first onward belong to this sum, and those before
    // it to the sums around it.
    bool Sum(TDbfKeyDef& Def, bool Upper, AnsiString& Why) {
        size_t first = Def.Parts.size();
        if (!Term(Def, Upper, Why)) return false;
        while (Expect('+')) {
            if (!Term(Def, Upper, Why)) return false;
        }
        // A number or date field may stand alone as a key but not be joined, which is known only
        // once all the terms are read. DTOS parts pass as text.
        if (Def.Parts.size() - first > 1)
            for (size_t i = first; i < Def.Parts.size(); ++i)
                if (Def.Parts[i].Kind != 'C' && Def.Parts[i].Kind != 'S') {
                    Why = "en una clave solo se pueden unir valores de caracteres";
                    return false;
                }
        return true;
    }
    bool Term(TDbfKeyDef& Def, bool Upper, AnsiString& Why) {
        // Limits the recursion between Term and Sum: a field inside fifteen UPPER calls is
        // accepted, inside sixteen it is not. Some failures return without lowering the depth
        // again, which does no harm because any failure ends the parse.
        if (++FDepth > 16) {
            Why = "la expresi\xF3n de la clave anida demasiados niveles";
            return false;
        }
        std::string word = Word();
        if (word.empty()) {
            Why = "falta un nombre de campo en la expresi\xF3n de la clave";
            return false;
        }
        bool ok;
        // The parenthesis decides what a word is, so a field named UPPER can still be used as a
        // plain name.
        if (Expect('(')) {
            if (SameText(word, "UPPER")) {
                // UPPER adds no part of its own; it sets the flag on the character fields inside
                // it, through nested sums too.
                ok = Sum(Def, true, Why);
            } else if (SameText(word, "DTOS")) {
                std::string name = Word();
                int f = FindField(FFields, name);
                if (f < 0 || FFields[size_t(f)].Type != 'D') {
                    Why = "DTOS necesita un campo de fecha";
                    return false;
                }
                // A DTOS part is not marked for raising even inside UPPER, as it holds the text of
                // a date.
                Def.Parts.push_back(TDbfKeyPart{f, 'S', false, 8});
                ok = true;
            } else {
                Why = "las claves no admiten la funci\xF3n " + word;
                return false;
            }
            if (ok && !Expect(')')) {
                Why = "falta un ')' en la expresi\xF3n de la clave";
                return false;
            }
        } else {
            int f = FindField(FFields, word);
            if (f < 0) {
                Why = "no hay campo " + word + " para la clave";
                return false;
            }
            TDbfKeyPart part;
            // Logical fields are refused in expressions, while DbfCompileKeyFields lets them in.
            ok = MakePart(FFields[size_t(f)], f, Upper, false, part, Why);
            if (ok) Def.Parts.push_back(part);
        }
        --FDepth;
        return ok;
    }

    const std::vector<TDbfFieldDef>& FFields;
    std::string_view FText;
    size_t FAt = 0;
    int FDepth = 0;
};

}  // namespace

bool DbfCompileKeyExpression(const std::vector<TDbfFieldDef>& Fields, std::string_view Expression,
                             TDbfKeyDef& Def, AnsiString& Why) {
    // Parts are appended during the parse, so those of an earlier key must go first. After a
    // failure Def may hold some parts but no sizes.
    Def = TDbfKeyDef{};
    TKeyExpressionParser parser(Fields, Expression);
    return parser.Parse(Def, Why) && Finish(Def, Why);
}

bool DbfCompileKeyFields(const std::vector<TDbfFieldDef>& Fields, std::string_view FieldList, bool Upper,
                         TDbfKeyDef& Def, AnsiString& Why) {
    Def = TDbfKeyDef{};
    size_t at = 0;
    // The test includes the end of the list so that an empty list passes through once and is
    // refused, and so that a closing semicolon is seen.
    while (at <= FieldList.size()) {
        size_t semi = FieldList.find(';', at);
        if (semi == std::string_view::npos) semi = FieldList.size();
        std::string name = Trim(FieldList.substr(at, semi - at));
        at = semi + 1;
        if (name.empty()) {
            // One semicolon at the end is allowed, as in "NAME;". An empty name at the start or in
            // the middle is an error.
            if (semi == FieldList.size() && !Def.Parts.empty()) break;
            Why = "un nombre de campo vac\xEDo en la clave";
            return false;
        }
        int f = FindField(Fields, name);
        if (f < 0) {
            Why = "no hay campo " + name + " para la clave";
            return false;
        }
        TDbfKeyPart part;
        // Upper covers the whole list here, so it is dropped for number, date and logical fields,
        // where MakePart would refuse it.
        if (!MakePart(Fields[size_t(f)], f,
                      Upper && Fields[size_t(f)].Type != 'N' && Fields[size_t(f)].Type != 'F' &&
                          Fields[size_t(f)].Type != 'D' && Fields[size_t(f)].Type != 'L',
                      true, part, Why))
            return false;
        Def.Parts.push_back(part);
    }
    return Finish(Def, Why);
}

void DbfBuildKey(const TDbfKeyDef& Def, const std::vector<TDbfFieldDef>& Fields, const char* Record,
                 uint8_t* Out) {
    // Writes the parts one after another, KeyLength bytes in all, and Out must have room for them.
    // Offsets and lengths come from Fields, so it must be the list the key was compiled from.
    for (const TDbfKeyPart& part : Def.Parts) {
        const TDbfFieldDef& f = Fields[size_t(part.Field)];
        // A part reads its field's own bytes and no others, whatever width
        // the program that made the table gave the field: a date that is not
        // 8 wide holds no date (as its value reads), and keys as a blank one.
        const std::string_view raw(Record + f.Offset, size_t(f.Length));
        switch (part.Kind) {
        case 'C':
            // The field's bytes as they stand, where none is a NUL (which keys
            // as a blank) and no letter is raised.
            if (!part.Upper && raw.size() >= size_t(part.Width) &&
                !std::memchr(raw.data(), '\0', size_t(part.Width))) {
                std::memcpy(Out, raw.data(), size_t(part.Width));
                break;
            }
            // The slow way, byte by byte: NULs and places past the end of the field become blanks,
            // and letters are raised if asked.
            for (int i = 0; i < part.Width; ++i) {
                char c = size_t(i) >= raw.size() || raw[size_t(i)] == '\0' ? ' ' : raw[size_t(i)];
                Out[i] = uint8_t(part.Upper ? CharUpper(c) : c);
            }
            break;
        case 'S': {
            // DTOS: the field's text as it stands, filled out with blanks.
            const size_t n = std::min(raw.size(), size_t(8));
            std::memcpy(Out, raw.data(), n);
            std::memset(Out + n, ' ', 8 - n);
            break;
        }
        case 'N': {
            double v = 0;
            // A blank or unreadable number keys as 0, so it sorts together with real zeros.
            if (!DbfParseNumber(raw, v)) v = 0;
            DbfEncodeOrderedDouble(v, Out);
            break;
        }
        case 'D': {
            double d = 0;
            // A blank or impossible date keys as 0; a good one is moved to the Julian day count
            // that the index files store.
            double jd = DbfParseDate(raw.substr(0, 8), d) ? d + DbfJulianOfDayNumber : 0;
            DbfEncodeOrderedDouble(jd, Out);
            break;
        }
        case 'L':
            // Anything but T, t, Y or y counts as false, a blank included. 'F' is below 'T', so
            // false sorts first.
            Out[0] = !raw.empty() && (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y') ? 'T'
                                                                                                        : 'F';
            break;
        }
        Out += part.Width;
    }
}

// Turns a key from its memory form, which compares bytewise, into the form of the index file. Out
// needs FileKeyLength bytes.
void DbfKeyToFile(const TDbfKeyDef& Def, const uint8_t* Key, uint8_t* Out) {
    if (Def.KeyType == 'N') {
        // The file form keeps fifteen significant digits, so a number with more comes back
        // rounded.
        DbfEncodeBcdKey(DbfDecodeOrderedDouble(Key), Out);
    } else if (Def.KeyType == 'D') {
        double jd = DbfDecodeOrderedDouble(Key);
        // A date is stored as the plain double, without the reordering of its bits.
        std::memcpy(Out, &jd, 8);
    } else {
        std::memcpy(Out, Key, size_t(Def.FileKeyLength));
    }
}

// The way back from DbfKeyToFile. It returns false for bytes that hold no number or date, and
// leaves Key untouched then.
bool DbfKeyFromFile(const TDbfKeyDef& Def, const uint8_t* In, uint8_t* Key) {
    if (Def.KeyType == 'N') {
        double v;
        if (!DbfDecodeBcdKey(In, v)) return false;
        DbfEncodeOrderedDouble(v, Key);
    } else if (Def.KeyType == 'D') {
        double jd;
        std::memcpy(&jd, In, 8);
        if (!std::isfinite(jd)) return false;
        DbfEncodeOrderedDouble(jd, Key);
    } else {
        std::memcpy(Key, In, size_t(Def.FileKeyLength));
    }
    return true;
}

// Compares the decoded keys, because one number can be stored in different bytes: 10 as the digits
// 1 and 0, or as the digit 1 alone with the same point. A key that can't be decoded equals
// nothing, not even itself.
bool DbfSameFileKey(const TDbfKeyDef& Def, const uint8_t* A, const uint8_t* B) {
    std::vector<uint8_t> a(size_t(Def.KeyLength)), b(size_t(Def.KeyLength));
    return DbfKeyFromFile(Def, A, a.data()) && DbfKeyFromFile(Def, B, b.data()) && a == b;
}

// --- the record numbers of an order ---

void TDbfOrderList::clear() {
    FBlocks.clear();
    // FStarts has one entry more than FBlocks: the position at which each block begins, then the
    // total. An empty list therefore still holds a single 0.
    FStarts.assign(1, 0);
    Forget();
}

void TDbfOrderList::SetBlockMost(size_t Most) {
    // The entries are copied out first, since assign clears the blocks before it cuts them anew.
    std::vector<uint32_t> entries(size());
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = (*this)[i];
    // With a limit of 0 the loop in assign would never move on.
    FBlockMost = std::max<size_t>(Most, 2);
    assign(entries);
}

size_t TDbfOrderList::BlockOf(size_t At) const {
    // A position at the end belongs to the last block, which is what insert needs to append. The
    // list must not be empty here.
    if (At >= size()) return FBlocks.size() - 1;
    // Finds the first block end beyond At. With starts 0, 4 and 9, position 3 is in block 0 and
    // position 4 in block 1.
    return size_t(std::upper_bound(FStarts.begin() + 1, FStarts.end(), At) - (FStarts.begin() + 1));
}

uint32_t TDbfOrderList::Find(size_t At) const {
    const size_t b = BlockOf(At);
    // Remembers the block just used, so this const read does change state. FSeen points into the
    // block's own memory, which a change can move or free; that is why insert, erase and clear
    // call Forget. At must be below size().
    FSeen = FBlocks[b].data();
    FSeenStart = FStarts[b];
    FSeenCount = FBlocks[b].size();
    return FBlocks[b][At - FSeenStart];
}

void TDbfOrderList::insert(size_t At, uint32_t RecNo) {
    Forget();
    if (FBlocks.empty() || (At == size() && FBlocks.back().size() >= FBlockMost)) {
        // A block of its own at the end: blocks filled by appends stay full.
        FBlocks.emplace_back().reserve(FBlockMost);
        FBlocks.back().push_back(RecNo);
        FStarts.push_back(FStarts.back() + 1);
        return;
    }
    const size_t b = BlockOf(At);
    std::vector<uint32_t>& block = FBlocks[b];
    block.insert(block.begin() + ptrdiff_t(At - FStarts[b]), RecNo);
    // All later blocks, and the total at the end, move up by one.
    for (size_t i = b + 1; i < FStarts.size(); ++i) ++FStarts[i];
    // The block may exceed its limit by one entry until this line.
    if (block.size() > FBlockMost) Split(b);
}

void TDbfOrderList::erase(size_t At) {
    Forget();
    const size_t b = BlockOf(At);
    std::vector<uint32_t>& block = FBlocks[b];
    block.erase(block.begin() + ptrdiff_t(At - FStarts[b]));
    for (size_t i = b + 1; i < FStarts.size(); ++i) --FStarts[i];
    if (block.empty()) {
        FBlocks.erase(FBlocks.begin() + ptrdiff_t(b));
        // The emptied block's end now equals its start, so one of the two equal entries goes.
        FStarts.erase(FStarts.begin() + ptrdiff_t(b) + 1);
        return;
    }
    // Two neighbours that fit in half a block become one.
    if (b + 1 < FBlocks.size() && block.size() + FBlocks[b + 1].size() <= FBlockMost / 2) Merge(b);
    else if (b > 0 && block.size() + FBlocks[b - 1].size() <= FBlockMost / 2) Merge(b - 1);
}

void TDbfOrderList::Split(size_t Block) {
    std::vector<uint32_t>& block = FBlocks[Block];
    const size_t half = block.size() / 2;
    std::vector<uint32_t> upper(block.begin() + ptrdiff_t(half), block.end());
    block.resize(half);
    // Later starts stay as they are, since no entry changes its position. A block that starts at
    // 10 with 5 entries keeps 2, and the new one starts at 12.
    FStarts.insert(FStarts.begin() + ptrdiff_t(Block) + 1, FStarts[Block] + half);
    // Comes last, because inserting into FBlocks can move the blocks and leave the reference above
    // dangling.
    FBlocks.insert(FBlocks.begin() + ptrdiff_t(Block) + 1, std::move(upper));
}

void TDbfOrderList::Merge(size_t Block) {
    std::vector<uint32_t>& next = FBlocks[Block + 1];
    // The entries are copied before the erase, which ends the life of what next refers to.
    FBlocks[Block].insert(FBlocks[Block].end(), next.begin(), next.end());
    FBlocks.erase(FBlocks.begin() + ptrdiff_t(Block) + 1);
    FStarts.erase(FStarts.begin() + ptrdiff_t(Block) + 1);
}

// Takes the entries in the order given, without sorting them, and packs them into full blocks; the
// last may be shorter.
void TDbfOrderList::assign(const std::vector<uint32_t>& Sorted) {
    clear();
    reserve(Sorted.size());
    for (size_t at = 0; at < Sorted.size(); at += FBlockMost) {
        const size_t n = std::min(FBlockMost, Sorted.size() - at);
        FBlocks.emplace_back(Sorted.begin() + ptrdiff_t(at), Sorted.begin() + ptrdiff_t(at + n));
        FStarts.push_back(FStarts.back() + n);
    }
}

// --- orders ---

int TDbfOrdering::CompareKeys(const uint8_t* A, const uint8_t* B, size_t Length) const {
    // Plain byte order is enough because DbfBuildKey writes numbers and dates so that they compare
    // this way. A Length below the full key compares just its beginning.
    int c = std::memcmp(A, B, Length);
    return Descending ? -c : c;
}

bool TDbfOrdering::Before(uint32_t A, uint32_t B) const {
    int c = CompareKeys(KeyOf(A), KeyOf(B), size_t(Key.KeyLength));
    // Equal keys fall back to the record number, ascending even in a descending order. No two
    // records tie, so each has exactly one place, and PositionOf can find it by binary search.
    return c != 0 ? c < 0 : A < B;
}

void TDbfOrdering::StartOver() {
    // The edit log restarts at a new version: it can't lead anyone on from a version older than
    // EditsFrom.
    ++Version;
    Edits.clear();
    EditsFrom = Version;
}

void TDbfOrdering::Clear(uint32_t Count) {
    // Records count from 1 and the key of record r lies at r * KeyLength, so slot 0 is spare and
    // there is one slot more than records. KeyLength must be set before this.
    Keys.assign((size_t(Count) + 1) * size_t(Key.KeyLength), 0);
    Order.clear();
    StartOver();
}

void TDbfOrdering::Sort() {
    // The count comes from the key slots less the spare one, so Keys must be filled, slot 0
    // included, before sorting.
    const uint32_t count = uint32_t(Keys.size() / size_t(Key.KeyLength)) - 1;
    std::vector<uint32_t> sorted(count);
    for (uint32_t i = 0; i < count; ++i) sorted[i] = i + 1;
    std::sort(sorted.begin(), sorted.end(), [this](uint32_t a, uint32_t b) { return Before(a, b); });
    Order.assign(sorted);
    StartOver();
}

size_t TDbfOrdering::LowerBound(const uint8_t* K, size_t Length) const {
    // The first position whose key does not come before K. Together with UpperBound it encloses
    // the run of equal keys, or of keys with the same beginning when Length is short.
    return Order.partition_point([&](uint32_t r) { return CompareKeys(KeyOf(r), K, Length) < 0; });
}

size_t TDbfOrdering::UpperBound(const uint8_t* K, size_t Length) const {
    return Order.partition_point([&](uint32_t r) { return CompareKeys(KeyOf(r), K, Length) <= 0; });
}

// The record's new key must already be in Keys, and the record itself not in Order.
size_t TDbfOrdering::PlaceFor(uint32_t RecNo) const {
    // A record whose key sorts after every key goes at the end without a search.
    if (Order.empty() || Before(Order.back(), RecNo)) return Order.size();
    return Order.partition_point([&](uint32_t r) { return Before(r, RecNo); });
}

size_t TDbfOrdering::PositionOf(uint32_t RecNo) const {
    // Searches by the key that Keys holds for the record, so it works only while that key is the
    // one the record was placed under. A record not in the order gives Order.size().
    const size_t at = Order.partition_point([&](uint32_t r) { return Before(r, RecNo); });
    return at < Order.size() && Order[at] == RecNo ? at : Order.size();
}

void TDbfOrdering::Put(uint32_t RecNo) {
    const size_t at = PlaceFor(RecNo);
    Order.insert(at, RecNo);
    // The edit is logged under the current Version, which the callers have raised beforehand.
    Edits.push_back({Version, uint32_t(at), true});
    // Past this, following the log costs more than starting over.
    if (Edits.size() > 4096 + Order.size() / 2) StartOver();
}

void TDbfOrdering::Insert(uint32_t RecNo, const uint8_t* NewKey) {
    const size_t at = size_t(RecNo) * size_t(Key.KeyLength);
    // A new last record (an append) takes its key at the end, with no fill first.
    if (Keys.size() == at) {
        Keys.insert(Keys.end(), NewKey, NewKey + Key.KeyLength);
    } else {
        // A record further past the end leaves zeroed slots for those between.
        if (Keys.size() < at + size_t(Key.KeyLength)) Keys.resize(at + size_t(Key.KeyLength), 0);
        std::memcpy(Keys.data() + at, NewKey, size_t(Key.KeyLength));
    }
    ++Version;
    Put(RecNo);
}

void TDbfOrdering::Remove(uint32_t RecNo) {
    const size_t at = PositionOf(RecNo);
    // The version rises even if the record was not in the order. Its key bytes stay in Keys.
    ++Version;
    if (at < Order.size()) {
        Order.erase(at);
        Edits.push_back({Version, uint32_t(at), false});
    }
}

void TDbfOrdering::Change(uint32_t RecNo, const uint8_t* NewKey) {
    // An unchanged key leaves the order, the version and the log alone.
    if (std::memcmp(KeyOf(RecNo), NewKey, size_t(Key.KeyLength)) == 0) return;
    // Must come before the new key is copied in, as Remove finds the record by its old one. The
    // removal and the insertion share one version.
    Remove(RecNo);
    std::memcpy(Keys.data() + size_t(RecNo) * Key.KeyLength, NewKey, size_t(Key.KeyLength));
    Put(RecNo);
}

// Brings orders up to date in one pass over the rows: Add for each order, Row for each record,
// then Finish, or Drop to give up. FMost is how many changed keys an order may gather before a
// full sort takes over: 320000 records give 4096 + 10000 = 14096.
TDbfOrdersToRows::TDbfOrdersToRows(const std::vector<TDbfFieldDef>& Fields, uint32_t Count)
    : FFields(Fields), FCount(Count), FMost(4096 + Count / 32) {}

void TDbfOrdersToRows::Add(TDbfOrdering& O, bool Anew) {
    // Held is the number of records in the order before the pass. The order is kept by pointer and
    // must live until Finish or Drop.
    FTaking.push_back({&O, uint32_t(O.Order.size()), {}, {}});
    TTaking& t = FTaking.back();
    // An order whose keys do not match its records one for one is sorted
    // anew from the rows too.
    if (Anew || (t.Held > FCount && t.Held - FCount > FMost) ||
        O.Keys.size() != (size_t(t.Held) + 1) * size_t(O.Key.KeyLength))
        SortAnew(t);
}

void TDbfOrdersToRows::SortAnew(TTaking& T) {
    TDbfOrdering& o = *T.Order;
    const size_t length = size_t(o.Key.KeyLength);
    // Makes a slot for each record, from where Row can write the keys straight into place.
    o.Keys.resize((size_t(FCount) + 1) * length, 0);
    // The rows already read will not come again, so the keys gathered from them are put into their
    // slots now. Rows that were not gathered already have the right key there.
    for (size_t i = 0; i < T.Moved.size(); ++i)
        if (T.Moved[i] <= FCount)
            std::memcpy(o.Keys.data() + size_t(T.Moved[i]) * length, T.Keys.data() + i * length, length);
    T.Sort = true;
    T.Moved.clear();
    T.Keys.clear();
}

void TDbfOrdersToRows::Row(uint32_t R, const char* Row) {
    for (TTaking& t : FTaking) {
        TDbfOrdering& o = *t.Order;
        const size_t length = size_t(o.Key.KeyLength);
        if (t.Sort) {
            DbfBuildKey(o.Key, FFields, Row, o.Keys.data() + size_t(R) * length);
            continue;
        }
        FKey.resize(length);
        DbfBuildKey(o.Key, FFields, Row, FKey.data());
        // The test on Held comes first, since a newer record has no slot in Keys to compare with.
        if (R <= t.Held && std::memcmp(FKey.data(), o.KeyOf(R), length) == 0) continue;
        // The new key waits in the list rather than going into Keys: Order is still sorted by the
        // old keys, and a search among mixed ones could miss.
        t.Moved.push_back(R);
        t.Keys.insert(t.Keys.end(), FKey.begin(), FKey.end());
        if (t.Moved.size() > FMost) SortAnew(t);
    }
}

void TDbfOrdersToRows::Finish() {
    for (TTaking& t : FTaking) {
        TDbfOrdering& o = *t.Order;
        o.Loaded = true;
        if (t.Sort) {
            o.Keys.resize((size_t(FCount) + 1) * size_t(o.Key.KeyLength), 0);
            o.Sort();
            continue;
        }
        // The records the rows no longer hold go, then each record whose key
        // changed moves to its place, and each new one takes its place.
        for (uint32_t r = t.Held; r > FCount; --r) o.Remove(r);
        for (size_t i = 0; i < t.Moved.size(); ++i) {
            const uint8_t* now = t.Keys.data() + i * size_t(o.Key.KeyLength);
            // A record held before has an old place to leave; a newer one has none and is only
            // inserted.
            if (t.Moved[i] <= t.Held) o.Change(t.Moved[i], now);
            else o.Insert(t.Moved[i], now);
        }
        // Cuts off the slots of the removed records, so that Keys again matches FCount.
        o.Keys.resize((size_t(FCount) + 1) * size_t(o.Key.KeyLength), 0);
    }
    FTaking.clear();
}

void TDbfOrdersToRows::Drop() {
    // Keys may already be partly overwritten while Order still has the old sequence, so the orders
    // are marked as not loaded.
    for (TTaking& t : FTaking) t.Order->Loaded = false;
    FTaking.clear();
}
