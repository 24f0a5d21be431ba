// Orders of a table and keys, and the check of its tags against the .mdx.
#include <algorithm>
#include <cmath>

#include "platform/db/DbfTableState.h"
#include "platform/db/MdxFile.h"
#include "platform/rtl/Strings.h"

using namespace DbfParts;

// --- orders ---

int TDbfTable::TagCount() const { return FState->TagCount; }
int TDbfTable::OrderCount() const { return int(FState->Orders.size()); }

namespace {
// Turns a caller's order number into its ordering. Any number below zero or past the list raises
// dbeBadKey, so the methods that go through here never index Orders out of range.
const TDbfOrdering& OrderingOf(const TDbfTableState& S, int Order) {
    if (Order < 0 || size_t(Order) >= S.Orders.size())
        DbfRaise(dbeBadKey, "No hay \xEDndice n\xFAmero " + std::to_string(Order) + " en " + Quoted(S.Path));
    return *S.Orders[size_t(Order)];
}
}  // namespace

TDbfOrderInfo TDbfTable::OrderInfo(int Order) const {
    const TDbfOrdering& o = OrderingOf(*FState, Order);
    TDbfOrderInfo info;
    info.Name = o.Name;
    info.Fields = o.FieldList;
    info.Expression = o.Expression;
    info.Descending = o.Descending;
    info.CaseInsensitive = o.CaseInsensitive;
    info.IsExpression = o.IsExpression;
    info.Stored = o.Stored;
    return info;
}

// Only the first TagCount orders are searched: the tags stand at the front of Orders, and those
// OrderForFields makes go behind them. The index returned is therefore also an order number.
int TDbfTable::FindTag(std::string_view Name) const {
    for (int i = 0; i < FState->TagCount; ++i)
        if (SameText(FState->Orders[size_t(i)]->Name, Name)) return i;
    return -1;
}

// Returns the number of an order that fits, or builds one in memory from the table's records and
// appends it. Appending leaves the numbers handed out earlier as they were.
int TDbfTable::OrderForFields(std::string_view Fields, bool CaseInsensitive, bool Descending) {
    TDbfTableState& S = *FState;
    std::vector<std::string> wanted = SplitFields(Fields);
    std::string list;
    // The names are joined again with ";" so that the list has the one form FieldList is compared
    // in, however the caller separated them.
    for (size_t i = 0; i < wanted.size(); ++i) list += (i ? ";" : "") + wanted[i];
    for (size_t i = 0; i < S.Orders.size(); ++i) {
        const TDbfOrdering& o = *S.Orders[i];
        // An expression order is passed over even if its field list reads the same, since its key
        // is computed. Case and direction must match too, so one field list can have several
        // orders.
        if (!o.IsExpression && SameText(o.FieldList, list) && o.CaseInsensitive == CaseInsensitive &&
            o.Descending == Descending)
            return int(i);
    }
    TDbfIndexSpec spec;
    spec.Fields = list;
    spec.CaseInsensitive = CaseInsensitive;
    spec.Descending = Descending;
    AnsiString why;
    auto o = MakeOrdering(S.Fields, spec, false, why);
    if (!o)
        DbfRaise(dbeBadKey,
                 "No se puede ordenar " + Quoted(S.Path) + " por " + AnsiString(Fields) + ": " + why);
    o->Name = list;
    // Built from the records now and kept up to date from here on.
    o->Clear(S.Count);
    // Records count from 1 and record r's key starts at r * KeyLength, so slot 0 holds no record:
    // with keys of 10 bytes, record 3 fills bytes 30 to 39.
    S.Scratch.resize(size_t(S.RecordLength));
    for (uint32_t r = 1; r <= S.Count; ++r) {
        S.ReadRecord(r, S.Scratch.data());
        DbfBuildKey(o->Key, S.Fields, S.Scratch.data(),
                    o->Keys.data() + size_t(r) * size_t(o->Key.KeyLength));
    }
    // Sorting needs every key in place, so it follows the loop.
    o->Sort();
    o->Loaded = true;
    // The order joins the list only once it is complete: an error while reading records leaves
    // Orders as it was.
    S.Orders.push_back(std::move(o));
    return int(S.Orders.size()) - 1;
}

int TDbfTable::OrderKeyFieldCount(int Order) const {
    const TDbfOrdering& o = OrderingOf(*FState, Order);
    return o.IsExpression ? 1 : int(o.Key.Parts.size());
}

// Builds the bytes to seek with, part by part, in the form the order's own keys have. Fewer values
// than parts give a shorter key, which CompareKey matches against the start of a record's key.
TDbfKey TDbfTable::MakeKey(int Order, const std::vector<TDbfValue>& Values, bool PartialText) const {
    const TDbfOrdering& o = OrderingOf(*FState, Order);
    TDbfKey key;
    key.Order = Order;
    auto asText = [](const TDbfValue& v) -> std::string {
        switch (v.Kind) {
        case TDbfValue::Text: return v.Str;
        case TDbfValue::Number: {
            char buf[64];
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 becomes "0.3", not a long
            // tail of digits that would match no text.
            std::snprintf(buf, sizeof buf, "%.15g", v.Num);
            return buf;
        }
        case TDbfValue::Boolean: return v.Bool ? "T" : "F";
        case TDbfValue::Date: {
            std::string t;
            return DbfFormatDate(v.Num, t) ? t : "";
        }
        default: return "";
        }
    };
    if (o.IsExpression) {
        // One value stands for the whole computed key.
        if (Values.size() > 1) DbfRaise(dbeBadKey, "Demasiados valores de clave para el \xEDndice " + o.Name);
        // No value gives an empty key, whatever the order's key type, because this comes before
        // the type check below.
        if (Values.empty()) return key;
        std::string text = asText(Values[0]);
        if (o.CaseInsensitive) text = AnsiUpperCase(text);
        if (o.Key.KeyType != 'C')
            DbfRaise(dbeBadKey, "El \xEDndice " + o.Name + " no admite una clave de texto");
        // Text is cut to the key's width, and padded with blanks unless a partial match is wanted.
        // For a width of 5, "AB" becomes "AB" and three blanks, or stays two bytes when partial.
        text = text.substr(0, size_t(o.Key.KeyLength));
        if (!PartialText) text.resize(size_t(o.Key.KeyLength), ' ');
        key.Bytes = text;
        return key;
    }
    if (Values.size() > o.Key.Parts.size())
        DbfRaise(dbeBadKey, "Demasiados valores de clave para el \xEDndice " + o.Name);
    for (size_t i = 0; i < Values.size(); ++i) {
        const TDbfKeyPart& part = o.Key.Parts[i];
        const TDbfValue& v = Values[i];
        uint8_t bytes[8];
        switch (part.Kind) {
        case 'C':
        case 'S': {
            std::string text = asText(v);
            if (part.Upper) text = AnsiUpperCase(text);
            text = text.substr(0, size_t(part.Width));
            // Only the last value given may be partial: an earlier one left short would shift the
            // parts after it. PartialText changes nothing when the last part is a number, date or
            // logical.
            if (PartialText && i + 1 == Values.size()) {
                key.Bytes += text;
                return key;
            }
            text.resize(size_t(part.Width), ' ');
            key.Bytes += text;
            continue;
        }
        case 'N': {
            double n = 0;
            // Blank text, and a value of no kind named here, leave n at 0; text that is not blank
            // must parse as a number or the key is refused.
            if (v.Kind == TDbfValue::Number || v.Kind == TDbfValue::Date) n = v.Num;
            else if (v.Kind == TDbfValue::Boolean) n = v.Bool ? 1 : 0;
            else if (v.Kind == TDbfValue::Text && !Trim(v.Str).empty() && !DbfParseNumber(v.Str, n))
                DbfRaise(dbeBadKey,
                         "'" + v.Str + "' no es un n\xFAmero v\xE1lido para el \xEDndice " + o.Name);
            DbfEncodeOrderedDouble(n, bytes);
            break;
        }
        case 'D': {
            double d = 0;
            bool blank = true;
            if (v.Kind == TDbfValue::Date || v.Kind == TDbfValue::Number) {
                // The time of day is dropped, so 45000.75 seeks the same key as 45000.
                d = std::floor(v.Num);
                blank = false;
            } else if (v.Kind == TDbfValue::Text && !Trim(v.Str).empty()) {
                if (!DbfParseDate(Trim(v.Str), d))
                    DbfRaise(dbeBadKey,
                             "'" + v.Str + "' no es una fecha v\xE1lida para el \xEDndice " + o.Name);
                blank = false;
            }
            // A blank date is encoded as plain 0, without the offset added to real dates, which
            // keeps it apart from day number 0.
            DbfEncodeOrderedDouble(blank ? 0 : d + DbfJulianOfDayNumber, bytes);
            break;
        }
        default: {
            // Text counts as true by its first letter alone, in either case: "yes" and "True" give
            // T, while "no" and empty text give F.
            bool yes = v.Kind == TDbfValue::Boolean
                           ? v.Bool
                           : (!asText(v).empty() &&
                              (AsciiUpper(asText(v)[0]) == 'T' || AsciiUpper(asText(v)[0]) == 'Y'));
            bytes[0] = yes ? 'T' : 'F';
            break;
        }
        }
        key.Bytes.append(reinterpret_cast<const char*>(bytes), size_t(part.Width));
    }
    return key;
}

// The key has its full length and comes from DbfBuildKey, as the orders' own keys do, so it
// compares equal to the record's key in that order.
TDbfKey TDbfTable::KeyOf(int Order, const char* Buffer) const {
    const TDbfOrdering& o = OrderingOf(*FState, Order);
    TDbfKey key;
    key.Order = Order;
    key.Bytes.resize(size_t(o.Key.KeyLength));
    DbfBuildKey(o.Key, FState->Fields, Buffer, reinterpret_cast<uint8_t*>(key.Bytes.data()));
    return key;
}

// Only the length both keys share is compared, so a seek key of "GAR" equals a record whose key
// begins "GARCIA", and an empty key equals every record. The record's key is the first operand,
// which fixes the sign of the result.
int TDbfTable::CompareKey(const TDbfKey& Key, const char* Buffer) const {
    const TDbfOrdering& o = OrderingOf(*FState, Key.Order);
    std::vector<uint8_t> own(size_t(o.Key.KeyLength));
    DbfBuildKey(o.Key, FState->Fields, Buffer, own.data());
    size_t n = std::min(Key.Bytes.size(), own.size());
    return o.CompareKeys(own.data(), reinterpret_cast<const uint8_t*>(Key.Bytes.data()), n);
}

// --- the tag checker ---

std::vector<AnsiString> TDbfTable::CheckTags() {
    // Compares the index file with keys computed afresh from the records and gathers what differs
    // as text; an empty list means no difference was found. It repairs nothing.
    TDbfTableState& S = *FState;
    std::vector<AnsiString> problems;
    if (S.TagCount == 0 && S.Header[28] == 0) return problems;
    std::string mdx = FindCompanion(*S.Fs, S.Path, "mdx");
    if (mdx.empty()) {
        problems.push_back("the index file is missing");
        return problems;
    }
    try {
        auto file = S.Fs->Open(mdx, false);
        TMdxReader reader(*file);
        const TMdxStamp& stamp = reader.Stamp();
        // Every part of the stamp must agree with the table as it is now. A stale file is still
        // checked tag by tag below, so the list also shows what is wrong in it.
        if (!(stamp.Present && stamp.TableId == S.TableId && stamp.Count == S.Count &&
              stamp.DbfSize == S.File->Size() && stamp.Generation == S.Generation && !S.StaleMark &&
              reader.HeaderSumMatches()))
            problems.push_back("the index file is stale");
        // This pass finds the table's tags that the file lacks; the next one goes through the tags
        // the file does have.
        for (int i = 0; i < S.TagCount; ++i) {
            bool there = false;
            for (const auto& t : reader.Tags()) there |= SameText(t.Name, S.Orders[size_t(i)]->Name);
            if (!there)
                problems.push_back("tag " + S.Orders[size_t(i)]->Name + " is missing from the index file");
        }
        std::vector<char> record(size_t(S.RecordLength));
        for (size_t t = 0; t < reader.Tags().size(); ++t) {
            const TMdxTagDef& tag = reader.Tags()[t];
            TDbfKeyDef def;
            AnsiString why;
            // The expression is compiled against the table's present fields. On a mismatch the tag
            // is skipped, since the key comparison below relies on type and length being those of
            // the file.
            if (!DbfCompileKeyExpression(S.Fields, tag.Expression, def, why) || def.KeyType != tag.KeyType ||
                def.FileKeyLength != tag.KeyLength) {
                problems.push_back("tag " + tag.Name + ": its key " + tag.Expression +
                                   " does not fit the table");
                continue;
            }
            // A scratch ordering, filled from the records and not from S.Orders, so an error in
            // the orders held in memory cannot hide one in the file. It is not sorted, as only its
            // keys and Before are used.
            TDbfOrdering order;
            order.Key = def;
            order.Descending = tag.Descending;
            order.Clear(S.Count);
            for (uint32_t r = 1; r <= S.Count; ++r) {
                S.ReadRecord(r, record.data());
                DbfBuildKey(def, S.Fields, record.data(),
                            order.Keys.data() + size_t(r) * size_t(def.KeyLength));
            }
            std::vector<bool> seen(size_t(S.Count) + 1, false);
            std::vector<uint32_t> entries;
            int shown = 0;
            auto problem = [&](const AnsiString& text) {
                // At most five problems are listed per tag, so a badly damaged one does not flood
                // the report.
                if (shown++ < 5) problems.push_back("tag " + tag.Name + ": " + text);
            };
            std::vector<uint8_t> expected(size_t(tag.KeyLength));
            uint32_t sum = reader.Walk(tag, [&](uint32_t r, const uint8_t* key) {
                // The range check must come first, as r then indexes seen. Entries refused here or
                // as duplicates are not collected: with 3 records and entries 1, 2, 2, the total
                // below reads "2 entries for 3 records".
                if (r == 0 || r > S.Count)
                    return problem("entry for record " + std::to_string(r) + " which does not exist");
                if (seen[r]) return problem("record " + std::to_string(r) + " appears twice");
                seen[r] = true;
                entries.push_back(r);
                // The computed key is converted to the file's form before comparing, because the
                // length in memory and the length in the file are separate values of the
                // definition.
                DbfKeyToFile(def, order.KeyOf(r), expected.data());
                if (!DbfSameFileKey(def, expected.data(), key))
                    problem("record " + std::to_string(r) + " has a key that differs from its fields");
            });
            if (entries.size() != S.Count)
                problem(std::to_string(entries.size()) + " entries for " + std::to_string(S.Count) +
                        " records");
            if (tag.HasKeys != !entries.empty())
                problem(tag.HasKeys ? "its header says it has keys, and it has none"
                                    : "its header says it has no keys");
            // Neighbours are judged by the keys computed from the records, not those in the file.
            // The first pair out of order ends the search.
            for (size_t i = 1; i < entries.size(); ++i)
                if (!order.Before(entries[i - 1], entries[i])) {
                    problem("records " + std::to_string(entries[i - 1]) + " and " +
                            std::to_string(entries[i]) + " are out of order");
                    break;
                }
            // Sums are matched to tags by position, and a tag beyond the stamp's list has none to
            // compare with.
            if (stamp.Present && t < stamp.TagSums.size() && stamp.TagSums[t] != sum)
                problem("its pages do not match their checksum");
        }
    } catch (const EDatabaseError& e) {
        // A file that cannot be opened or read to the end becomes one more entry, and the problems
        // found before it are kept.
        problems.push_back(e.Message());
    }
    return problems;
}
