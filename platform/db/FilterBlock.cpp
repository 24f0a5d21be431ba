// Binary filter blocks, as the data-aware library's filter parser writes them
// (layout in DbfFilter.h).
#include <cmath>
#include <cstring>
#include <variant>

#include "platform/db/DbfFilter.h"
#include "platform/db/DbfInternal.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace {

// Turns a binary filter block into a tree of nodes once, then tests records against that tree as
// often as asked. DbfCompileFilterBlock runs a TBlockReader over the bytes: it checks the header,
// reads the nodes depth first from the first slot and resolves field names and constants, so a
// malformed block is refused before a record is tested. The node vector, root at index 0, then
// moves into a TBlockFilter, which shares ownership of the table and reads record fields through
// it. During evaluation, nulls and mismatched kinds lead to no match rather than to an error.
constexpr size_t HeaderSize = 10;
// Two 32-bit words (class, operator) and three 16-bit words whose meaning depends on the class: 4
// + 4 + 3 * 2 = 14.
constexpr size_t SlotSize = 14;
// Bounds the recursion of Node, and with it that of Eval, which descends the same tree.
constexpr int MaxNodeDepth = 256;

enum TNodeClass : uint32_t { ncBinary = 2, ncField = 4, ncConstant = 5 };
// The numbering matters beyond decoding: coEq to coLe and coMinusUnary to coDiv are tested as
// ranges in Node, and the first range in Eval too.
enum TCanOp : uint32_t {
    coEq = 3,
    coNe = 4,
    coGt = 5,
    coLt = 6,
    coGe = 7,
    coLe = 8,
    coAnd = 10,
    coOr = 11,
    coMinusUnary = 15,
    coAdd = 16,
    coSub = 17,
    coMul = 18,
    coDiv = 19
};
enum TConstType : uint16_t {
    ctText = 1,
    ctDate = 2,
    ctBool = 4,
    ctInt16 = 5,
    ctInt32 = 6,
    ctFloat = 7,
    ctBcd = 8,
    ctTime = 10,
    ctStamp = 11
};

// A value while evaluating: nothing (null), a text, a number, a date (day
// number, with a fraction for a time stamp), a time of day (milliseconds) or
// a truth value.
struct TValue {
    // Kind tells which member counts: Str for Text, B for Bool, N for Num, Date and Time. Eval
    // builds values by position, so the order of the members must stay.
    enum TKind { Null, Text, Num, Date, Time, Bool } Kind = Null;
    std::string Str;
    double N = 0;
    bool B = false;
};

// Children are indexes, not pointers, so the vector can grow while it is read and be moved
// afterwards. Class decides which of the other members are filled.
struct TBlockNode {
    uint32_t Class = 0;
    uint32_t Op = 0;
    int Left = -1, Right = -1;  // nodes of a two-operand node
    int Field = -1;
    char FieldType = 'C';
    int Offset = 0, Length = 0;  // a field's bytes in the record
    TValue Constant;
};

// Gives a negative, zero or positive order. A null or two kinds that do not mix clear Comparable,
// and the 0 returned then does not mean equal: test the flag first.
int Compare(const TValue& A, const TValue& B, bool& Comparable) {
    Comparable = true;
    if (A.Kind == TValue::Text && B.Kind == TValue::Text)
        return A.Str.compare(B.Str) < 0 ? -1 : (A.Str == B.Str ? 0 : 1);
    bool numA = A.Kind == TValue::Num || A.Kind == TValue::Date,
         numB = B.Kind == TValue::Num || B.Kind == TValue::Date;
    // A date may meet a plain number, which is taken as a day number. A time of day counts
    // milliseconds, so it is compared only with another time.
    if ((numA && numB && (A.Kind == B.Kind || A.Kind == TValue::Num || B.Kind == TValue::Num)) ||
        (A.Kind == TValue::Time && B.Kind == TValue::Time))
        return A.N < B.N ? -1 : (A.N > B.N ? 1 : 0);
    if (A.Kind == TValue::Bool && B.Kind == TValue::Bool) return int(A.B) - int(B.B);
    Comparable = false;
    return 0;
}

class TBlockFilter : public TDbfFilter {
public:
    TBlockFilter(std::shared_ptr<const TDbfTable> Table, std::vector<TBlockNode> Nodes)
        : FTable(std::move(Table)), FNodes(std::move(Nodes)) {}

    // The reader stores the root first, hence index 0. A root that gives null, a number or a text
    // rejects the record.
    bool Matches(const char* Record) const override {
        TValue v = Eval(0, Record);
        return v.Kind == TValue::Bool && v.B;
    }

private:
    TValue FieldValue(const TBlockNode& N, const char* Record) const {
        TValue v;
        bool null = false;
        switch (N.FieldType) {
        case 'N':
        case 'F':
            // The number read is ignored when the null flag is set, because Kind then says Null.
            v.N = FTable->GetNumber(Record, N.Field, &null);
            v.Kind = null ? TValue::Null : TValue::Num;
            break;
        case 'D':
            v.N = FTable->GetDate(Record, N.Field, &null);
            v.Kind = null ? TValue::Null : TValue::Date;
            break;
        case 'L':
            v.Kind = TValue::Bool;
            v.B = FTable->GetBoolean(Record, N.Field);  // blank reads false
            break;
        default:
            v.Kind = TValue::Text;
            // Trailing blanks are cut here and from text constants in Constant, so a field holding
            // 'AB   ' equals the constant 'AB'.
            v.Str = FTable->GetText(Record, N.Field);
            while (!v.Str.empty() && v.Str.back() == ' ') v.Str.pop_back();
            break;
        }
        return v;
    }

    // A character field against a text constant, or a number field against
    // a number, read in place: what almost every filter of a screen asks,
    // without a copy of the value. False when the comparison is another.
    bool CompareInPlace(const TBlockNode& N, const char* Record, bool& Result) const {
        // Eval calls this only for comparison operators, and Node gives both children to each such
        // node, so the two indexes are valid.
        const TBlockNode& field = FNodes[size_t(N.Left)];
        const TBlockNode& constant = FNodes[size_t(N.Right)];
        // Only a field on the left and a constant on the right qualify; 5 < FIELD takes the
        // general path in Eval.
        if (field.Class != ncField || constant.Class != ncConstant) return false;
        int c;
        if (field.FieldType == 'C' && constant.Constant.Kind == TValue::Text) {
            // A view over the record's own bytes, good only while Record is. Zero bytes at the end
            // are cut as well as blanks.
            std::string_view text(Record + field.Offset, size_t(field.Length));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
            c = text.compare(constant.Constant.Str);
        } else if ((field.FieldType == 'N' || field.FieldType == 'F') &&
                   constant.Constant.Kind == TValue::Num) {
            bool null = false;
            double value = FTable->GetNumber(Record, field.Field, &null);
            // A null number fails each comparison, even coNe, which agrees with what Eval does
            // when Compare finds nothing comparable.
            if (null) {
                Result = false;
                return true;
            }
            c = value < constant.Constant.N ? -1 : (value > constant.Constant.N ? 1 : 0);
        } else {
            return false;
        }
        // The default stands for coLe: the caller has already limited Op to coEq through coLe.
        switch (N.Op) {
        case coEq: Result = c == 0; break;
        case coNe: Result = c != 0; break;
        case coGt: Result = c > 0; break;
        case coLt: Result = c < 0; break;
        case coGe: Result = c >= 0; break;
        default: Result = c <= 0; break;
        }
        return true;
    }

    TValue Eval(int Index, const char* Record) const {
        const TBlockNode& n = FNodes[size_t(Index)];
        if (n.Class == ncField) return FieldValue(n, Record);
        if (n.Class == ncConstant) return n.Constant;
        // The range test comes first, as CompareInPlace would take an operator it does not list
        // for coLe. Its result is set only when it returns true.
        if (bool result; n.Op >= coEq && n.Op <= coLe && CompareInPlace(n, Record, result))
            return TValue{TValue::Bool, {}, 0, result};
        TValue out;
        // Two-valued logic: an operand that is null or not a truth value counts as false, so null
        // OR true is true. The right side is not evaluated when the left one settles the answer.
        if (n.Op == coAnd || n.Op == coOr) {
            TValue a = Eval(n.Left, Record);
            bool left = a.Kind == TValue::Bool && a.B;
            if (n.Op == coAnd && !left) return TValue{TValue::Bool, {}, 0, false};
            if (n.Op == coOr && left) return TValue{TValue::Bool, {}, 0, true};
            TValue b = Eval(n.Right, Record);
            // The left side has not settled it, so the right side alone is the answer.
            return TValue{TValue::Bool, {}, 0, b.Kind == TValue::Bool && b.B};
        }
        TValue a = Eval(n.Left, Record), b = Eval(n.Right, Record);
        if (n.Op >= coEq && n.Op <= coLe) {
            bool comparable;
            int c = Compare(a, b, comparable);
            // Stays false when the values cannot be compared, so a null is neither equal nor
            // unequal to anything.
            bool r = false;
            if (comparable) {
                switch (n.Op) {
                case coEq: r = c == 0; break;
                case coNe: r = c != 0; break;
                case coGt: r = c > 0; break;
                case coLt: r = c < 0; break;
                case coGe: r = c >= 0; break;
                case coLe: r = c <= 0; break;
                }
            }
            return TValue{TValue::Bool, {}, 0, r};
        }
        // Arithmetic.
        if (a.Kind == TValue::Text && b.Kind == TValue::Text && n.Op == coAdd)
            return TValue{TValue::Text, a.Str + b.Str, 0, false};
        bool numA = a.Kind == TValue::Num || a.Kind == TValue::Date,
             numB = b.Kind == TValue::Num || b.Kind == TValue::Date;
        // A null, truth value, time or unpaired text makes the arithmetic null, which then fails
        // the comparison around it.
        if (!numA || !numB) return out;
        double r;
        switch (n.Op) {
        case coAdd: r = a.N + b.N; break;
        case coSub:
        case coMinusUnary: r = a.N - b.N; break;
        case coMul: r = a.N * b.N; break;
        default:
            // Division by zero gives null, not infinity, so a single odd record does not stop a
            // scan or match by accident.
            if (b.N == 0) return out;
            r = a.N / b.N;
            break;
        }
        // Overflow, such as 1e308 * 10, also becomes null.
        if (!std::isfinite(r)) return out;
        out.N = r;
        // A date moved by a number stays a date; two dates apart make a number.
        bool oneDate = (a.Kind == TValue::Date) != (b.Kind == TValue::Date);
        // Day 45000 plus 7 is the date 45007; date 45007 minus date 45000 is the number 7.
        // Multiplying or dividing a date gives a plain number.
        out.Kind =
            oneDate && (n.Op == coAdd || n.Op == coSub || n.Op == coMinusUnary) ? TValue::Date : TValue::Num;
        return out;
    }

    // Keeps the table alive as long as the filter, whose nodes hold positions taken from its
    // fields.
    std::shared_ptr<const TDbfTable> FTable;
    std::vector<TBlockNode> FNodes;
};

// Good for one Read, which moves the nodes out. It borrows the table and the bytes, and Node,
// Literal and Constant rely on the bounds that Read sets first.
class TBlockReader {
public:
    TBlockReader(const TDbfTable& Table, const uint8_t* Data, size_t Size)
        : FTable(Table), FData(Data), FSize(Size) {}

    std::vector<TBlockNode> Read() {
        // Must come before the five header words are fetched, as they fill exactly these 10 bytes.
        if (FSize < HeaderSize) Fail("el bloque es m\xE1s corto que su cabecera");
        uint16_t version = DbfGet16(FData), total = DbfGet16(FData + 2), count = DbfGet16(FData + 4);
        FNodeStart = DbfGet16(FData + 6);
        FLiteralStart = DbfGet16(FData + 8);
        if (version != 1) Fail("versi\xF3n desconocida " + std::to_string(version));
        if (total > FSize) Fail("el bloque es m\xE1s corto que el tama\xF1o que declara");
        // The declared size, not the buffer's, is the limit from here on; bytes beyond it are
        // ignored.
        FEnd = total;
        if (count == 0) Fail("no tiene nodos");
        // Fixes the order header, nodes, literals, end. With 3 nodes from byte 10, literals may
        // start at 10 + 3 * 14 = 52 or later. Node reads whole slots without checking again
        // because of this.
        if (FNodeStart < HeaderSize || FNodeStart + size_t(count) * SlotSize > FLiteralStart ||
            FLiteralStart > FEnd)
            Fail("las zonas de nodos y de literales no caben en el bloque");
        FCount = count;
        FSlotOf.assign(count, -1);
        // The root is the first slot. Slots that no node refers to are never read.
        Node(0, 0);
        return std::move(FNodes);
    }

private:
    [[noreturn]] void Fail(const std::string& Why) {
        DbfRaise(dbeFilterSyntax, "Bloque de filtro no v\xE1lido: " + Why);
    }

    // Reads the node at Offset (from the start of the node area); gives its index.
    int Node(uint32_t Offset, int Depth) {
        if (Depth > MaxNodeDepth) Fail("los nodos anidan demasiados niveles");
        // Offsets count bytes but must fall on a slot: 28 is the third one (28 / 14 = 2), 30 is
        // refused.
        if (Offset % SlotSize != 0 || Offset / SlotSize >= FCount) Fail("un nodo fuera de la zona de nodos");
        // Each slot is read once, so shared children cannot multiply the work.
        if (FSlotOf[Offset / SlotSize] >= 0) Fail("un nodo usado dos veces");
        const uint8_t* p = FData + FNodeStart + Offset;
        TBlockNode n;
        n.Class = DbfGet32(p);
        n.Op = DbfGet32(p + 4);
        int index = int(FNodes.size());
        FSlotOf[Offset / SlotSize] = index;
        // Reading children grows FNodes and may move its storage, so later writes go through
        // FNodes[index]; n is only a copy by then.
        FNodes.push_back(n);
        switch (n.Class) {
        case ncBinary: {
            uint32_t left = DbfGet16(p + 8), right = DbfGet16(p + 10);
            // Refusing unknown operators here is what lets the switches of the evaluator leave
            // their last operator to default.
            bool known = (n.Op >= coEq && n.Op <= coLe) || n.Op == coAnd || n.Op == coOr ||
                         (n.Op >= coMinusUnary && n.Op <= coDiv);
            if (!known) Fail("operador desconocido " + std::to_string(n.Op));
            // Children lie after their parent: a block cannot loop.
            if (left <= Offset || right <= Offset) Fail("un nodo remite a uno anterior");
            int l = Node(left, Depth + 1);
            int r = Node(right, Depth + 1);
            FNodes[size_t(index)].Left = l;
            FNodes[size_t(index)].Right = r;
            break;
        }
        case ncField: {
            // The field is looked up by its name in the literal area, so the block does not depend
            // on the order of the table's fields.
            std::string name = Literal(DbfGet16(p + 10), FEnd);
            int field = FTable.FieldIndex(name);
            if (field < 0)
                DbfRaise(dbeFieldNotFound, "No existe el campo '" + name + "' del bloque de filtro");
            FNodes[size_t(index)].Field = field;
            FNodes[size_t(index)].FieldType = FTable.Field(field).Type;
            FNodes[size_t(index)].Offset = FTable.Field(field).Offset;
            FNodes[size_t(index)].Length = FTable.Field(field).Length;
            break;
        }
        case ncConstant:
            FNodes[size_t(index)].Constant = Constant(DbfGet16(p + 8), DbfGet16(p + 10), DbfGet16(p + 12));
            break;
        default: Fail("clase de nodo desconocida " + std::to_string(n.Class));
        }
        return index;
    }

    std::string Literal(uint32_t Offset, size_t Limit) {
        size_t at = FLiteralStart + Offset;
        if (at >= Limit) Fail("un literal fuera del bloque");
        // The search stops at Limit, so a text lacking its final zero is refused instead of
        // running past the block or the constant.
        const void* end = std::memchr(FData + at, 0, Limit - at);
        if (!end) Fail("un literal de texto sin final");
        return std::string(reinterpret_cast<const char*>(FData + at),
                           static_cast<const uint8_t*>(end) - (FData + at));
    }

    TValue Constant(uint16_t Type, uint16_t Size, uint16_t Offset) {
        size_t at = FLiteralStart + Offset;
        if (at + Size > FEnd) Fail("una constante fuera del bloque");
        const uint8_t* p = FData + at;
        // Sizes must match exactly; together with the bounds check above, this keeps the
        // fixed-size reads below inside the block.
        auto need = [&](size_t N) {
            if (Size != N)
                Fail("una constante de tipo " + std::to_string(Type) + " y tama\xF1o " +
                     std::to_string(Size));
        };
        TValue v;
        switch (Type) {
        case ctText:
            // The message is split because a hex escape swallows each hex digit after it, and the
            // final a is one.
            if (Size == 0)
                Fail("una constante de texto vac\xED"
                     "a");
            v.Kind = TValue::Text;
            // The limit is the constant's own end, so its size must count the final zero: 'AB'
            // needs at least 3 bytes.
            v.Str = Literal(Offset, at + Size);
            while (!v.Str.empty() && v.Str.back() == ' ') v.Str.pop_back();
            break;
        case ctDate:
            need(4);
            v.Kind = TValue::Date;
            // Read as signed before widening, so a negative day count survives; DateDelta then
            // shifts it to the day numbers used in evaluation.
            v.N = double(int32_t(DbfGet32(p))) - DateDelta;
            break;
        case ctBool:
            need(2);
            v.Kind = TValue::Bool;
            v.B = DbfGet16(p) != 0;
            break;
        case ctInt16:
            need(2);
            v.Kind = TValue::Num;
            v.N = double(int16_t(DbfGet16(p)));
            break;
        case ctInt32:
            need(4);
            v.Kind = TValue::Num;
            v.N = double(int32_t(DbfGet32(p)));
            break;
        case ctFloat: {
            need(8);
            // Copied rather than cast, since p may lie at an address not aligned for a double.
            std::memcpy(&v.N, p, 8);
            // A NaN is neither less nor greater than anything, so Compare would call it equal to
            // every number.
            if (!std::isfinite(v.N)) Fail("una constante decimal que no es un n\xFAmero");
            v.Kind = TValue::Num;
            break;
        }
        case ctBcd: {
            need(34);
            // The first byte counts the digits; the second holds the sign in 0x80 and the decimal
            // places in its low six bits. The 32 bytes after them hold up to 64 digits.
            int precision = p[0], places = p[1] & 0x3F;
            if (precision < 1 || precision > 64 || places > precision || (p[1] & 0x40))
                Fail("una constante BCD no v\xE1lida");
            double n = 0;
            // Two digits a byte, high half first. Precision 4, places 2 and bytes 0x12 0x34 build
            // 1234, then 1234 / 100 = 12.34. Long values are rounded to what a double holds.
            for (int i = 0; i < precision; ++i) {
                int nibble = (i % 2 == 0) ? (p[2 + i / 2] >> 4) : (p[2 + i / 2] & 0x0F);
                if (nibble > 9) Fail("una cifra BCD no v\xE1lida");
                n = n * 10 + nibble;
            }
            v.Kind = TValue::Num;
            v.N = (p[1] & 0x80 ? -n : n) / std::pow(10.0, places);
            break;
        }
        case ctTime:
            need(4);
            v.Kind = TValue::Time;
            v.N = double(int32_t(DbfGet32(p)));
            break;
        case ctStamp: {
            need(8);
            double ms;
            std::memcpy(&ms, p, 8);
            if (!std::isfinite(ms)) Fail("una constante de fecha y hora que no es un n\xFAmero");
            v.Kind = TValue::Date;
            // Milliseconds become days with a fraction: noon adds 0.5, so such a stamp equals no
            // whole day but still orders against dates.
            v.N = ms / MSecsPerDay - DateDelta;
            break;
        }
        default: Fail("tipo de constante desconocido " + std::to_string(Type));
        }
        return v;
    }

    const TDbfTable& FTable;
    const uint8_t* FData;
    size_t FSize;
    size_t FEnd = 0, FNodeStart = 0, FLiteralStart = 0, FCount = 0;
    // For each slot, the index of the node read from it, or -1 while unread.
    std::vector<int> FSlotOf;
    std::vector<TBlockNode> FNodes;
};

}  // namespace

// The table must already be owned by a shared_ptr, as shared_from_this needs one. The block is
// needed only during the call: names and constants are copied into the nodes.
std::shared_ptr<const TDbfFilter> DbfCompileFilterBlock(const TDbfTable& Table, const void* Block,
                                                        size_t Size) {
    if (!Block) DbfRaise(dbeFilterSyntax, "Bloque de filtro no v\xE1lido: no se ha dado ninguno");
    TBlockReader reader(Table, static_cast<const uint8_t*>(Block), Size);
    return std::make_shared<TBlockFilter>(Table.shared_from_this(), reader.Read());
}
