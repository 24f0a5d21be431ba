/*
 * Turns the text of a filter into the engine's binary filter block and sets it, or a callback, as
 * a filter of a data set. TFilterParser reads the text by recursive descent into a tree of TNode;
 * the tree is then counted and measured, and TBlockWriter lays it out in a buffer of exactly that
 * size. ApplyFilterText runs this chain, compiles the block against the open table, replaces the
 * old filter and reads the records again. The caller keeps the filter's handle between calls, zero
 * meaning none, and passes it by reference so that the old filter can be found and removed.
 */
#include "dataaware/wwfilterexpr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataaware/wwhelpers.h"
#include "dataaware/wwstack.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbfFilter.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"

namespace {

// Five 16-bit words, written at the end of BuildFilterBlock.
constexpr size_t HeaderSize = 10;
// One node: a 32-bit class, a 32-bit operator and up to three 16-bit values. A constant uses all
// 14 bytes; operators and fields leave the last two zero.
constexpr size_t SlotSize = 14;
constexpr size_t MaxBlockSize = 65535;  // the header keeps sizes and offsets in 16 bits

// Node classes, operators and constant types of the engine's filter block.
enum : uint32_t { ncBinary = 2, ncField = 4, ncConstant = 5 };
enum : uint32_t { coField = 13, coConstant = 14 };

// The arithmetic signs count as name characters, so Peek hands them out as tkName and Arithmetic
// tells them apart by their text.
bool IsNameStart(char C) {
    auto b = static_cast<unsigned char>(C);
    switch (C) {
    case '!':
    case '#':
    case '$':
    case '*':
    case '+':
    case '-':
    case '/': return true;
    default: return (b >= 64 && b <= 90) || (b >= 95 && b <= 122) || b >= 146;
    }
}

// A blank continues a name, so that "Last Name" is one token; Peek cuts the blanks at its end.
bool IsNameChar(char C) { return IsNameStart(C) || C == ' ' || (C >= '0' && C <= '9'); }

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// tkNone stands both for the end of the text and for something that starts no token; Parse tells
// the two apart by looking for text left over.
enum TTokenKind { tkNone, tkParen, tkCompare, tkLogical, tkName, tkNumber, tkString };

struct TToken {
    TTokenKind Kind = tkNone;
    AnsiString Text;
    size_t End = 0;  // where the text goes on after the token
};

// The parser lets through just the operators listed here, so what falls to the last line is "/".
// The upper case is needed because AND and OR are accepted in any case and kept as typed.
uint32_t OperatorCode(const AnsiString& Op) {
    AnsiString op = UpperCase(Op);
    if (op == "=") return 3;
    if (op == "<>") return 4;
    if (op == ">") return 5;
    if (op == "<") return 6;
    if (op == ">=") return 7;
    if (op == "<=") return 8;
    if (op == "AND") return 10;
    if (op == "OR") return 11;
    if (op == "+") return 16;
    // The binary minus: the engine reads its unary code between two operands
    // the same way, but the block says what it means.
    if (op == "-") return 17;
    if (op == "*") return 18;
    return 19;  // "/"
}

// The type a constant takes from the field it is compared with. Field types outside the list give
// nctField, which the writer lays out as a field name instead of a value.
TNodeConstType ConstTypeOf(TFieldType Type) {
    switch (Type) {
    case ftString: return nctString;
    case ftFloat:
    case ftCurrency: return nctFloat;
    case ftDateTime: return nctDateTime;
    case ftDate: return nctDate;
    case ftTime: return nctTime;
    case ftBoolean: return nctBoolean;
    case ftInteger:
    case ftAutoInc: return nctInteger;
    case ftBCD: return nctBCD;
    case ftSmallint:
    case ftWord: return nctSmallInt;
    default: return nctField;
    }
}

// The engine's type and size of a constant.
struct TEngineType {
    uint16_t Type;
    uint16_t Size;
};

// Keeps two stacks in step: FSymbols holds the tokens and rule names of the grammar, FNodes the
// tree built so far. A finished expression leaves one node. For "A = 5" the symbols go from A
// through P, T and E, then "=" and another E follow, and the three become R and at last L.
class TFilterParser {
public:
    TFilterParser(std::string_view Text, TDataSet* Table) : FText(Text), FTable(Table) {}

    // FNodes holds bare pointers that the parser owns; after a failed parse the nodes still on it
    // are freed here.
    ~TFilterParser() {
        while (TNode* node = FNodes.Pop()) delete node;
    }

    std::unique_ptr<TNode> Parse() {
        if (!Expression()) return nullptr;
        // Text after a complete expression would be ignored silently.
        if (SkipBlanks() < FText.size() || FNodes.Count() != 1) return nullptr;
        return std::unique_ptr<TNode>(FNodes.Pop());
    }

private:
    // Answers a position and leaves FPos alone, so that Peek can look ahead without consuming
    // anything.
    size_t SkipBlanks() const {
        size_t p = FPos;
        while (p < FText.size() && (FText[p] == ' ' || FText[p] == '\t')) ++p;
        return p;
    }

    // Reads the next token without moving on; a caller that accepts it calls Take. LogicalAllowed
    // is set just where Expression looks for AND or OR, so an operand may itself be spelled like
    // one of them.
    TToken Peek(bool LogicalAllowed) const {
        TToken token;
        size_t p = SkipBlanks();
        if (p >= FText.size()) return token;
        const char c = FText[p];
        auto take = [&](TTokenKind Kind, size_t End) {
            token.Kind = Kind;
            token.Text = AnsiString(FText.substr(p, End - p));
            while (!token.Text.empty() && token.Text.back() == ' ') token.Text.pop_back();
            // End is where the uncut token stopped, so blanks trimmed from Text are still passed
            // over.
            token.End = End;
            return token;
        };
        if (c == '(' || c == ')') return take(tkParen, p + 1);
        auto isCompare = [](char C) { return C == '<' || C == '=' || C == '>'; };
        // Two comparison signs in a row are one token, even a pair such as "=<"; Relation then
        // declines it, and the text left over makes the parse fail.
        if (isCompare(c))
            return take(tkCompare, p + (p + 1 < FText.size() && isCompare(FText[p + 1]) ? 2 : 1));
        if (LogicalAllowed) {
            for (std::string_view word : {std::string_view("AND"), std::string_view("OR")}) {
                if (p + word.size() > FText.size() || !SameText(FText.substr(p, word.size()), word)) continue;
                size_t after = p + word.size();
                // Only a whole word: "ORDERS" is a name.
                if (after < FText.size() && FText[after] != ' ' && IsNameChar(FText[after])) continue;
                return take(tkLogical, after);
            }
        }
        if (IsNameStart(c)) {
            size_t end = p + 1;
            while (end < FText.size() && IsNameChar(FText[end])) ++end;
            return take(tkName, end);
        }
        if (IsDigit(c) || (c == '-' && p + 1 < FText.size() && IsDigit(FText[p + 1]))) {
            size_t end = p + 1;
            while (end < FText.size() && IsDigit(FText[end])) ++end;
            const char decimal = FormatSettings().DecimalSeparator;
            // The separator belongs to the number only when a digit follows it; otherwise the
            // number ends before it.
            if (end + 1 < FText.size() && FText[end] == decimal && IsDigit(FText[end + 1])) {
                end += 2;
                while (end < FText.size() && IsDigit(FText[end])) ++end;
            }
            return take(tkNumber, end);
        }
        if (c == '"') {
            // The token keeps its quotes, which protect blanks inside them from the trimming in
            // take; Unquoted removes them later. Without a closing quote the token stays tkNone
            // and Factor refuses it.
            size_t close = FText.find('"', p + 1);
            if (close != std::string_view::npos) return take(tkString, close + 1);
        }
        return token;
    }

    void Take(const TToken& Token) {
        FPos = Token.End;
        FSymbols.Push(Token.Text);
    }

    // A rule that completes takes its symbols off the stack and leaves its own.
    bool Reduce(int Symbols, const char* Rule) {
        for (int i = 0; i < Symbols; ++i) {
            if (FSymbols.Count() == 0) return false;
            FSymbols.Pop();
        }
        FSymbols.Push(Rule);
        return true;
    }

    // AND and OR have equal rank and join from left to right: "a OR b AND c" is read as (a OR b)
    // AND c, so another grouping needs parentheses.
    bool Expression() {
        if (!Relation()) return false;
        for (;;) {
            TToken op = Peek(true);
            if (op.Kind != tkLogical) break;
            Take(op);
            if (!Relation() || !MakeNode(nkLogical, op.Text) || !Reduce(3, "L")) return false;
        }
        return Reduce(1, "L");
    }

    // Takes one comparison at most. In "A = 1 = 2" the second "=" stays unread, and Parse or the
    // closing parenthesis check fails on it. Without a comparison the sum itself is the relation.
    bool Relation() {
        if (!Sum()) return false;
        TToken op = Peek(false);
        if (op.Kind == tkCompare && (op.Text == "=" || op.Text == "<>" || op.Text == "<" || op.Text == ">" ||
                                     op.Text == "<=" || op.Text == ">=")) {
            Take(op);
            if (!Sum() || !MakeNode(nkComparison, op.Text)) return false;
            return Reduce(3, "R");
        }
        return Reduce(1, "R");
    }

    // Sum takes Terms and Term takes Factors, which is what makes * and / bind tighter than + and
    // -.
    bool Sum() { return Arithmetic(&TFilterParser::Term, "+", "-", "E"); }
    bool Term() { return Arithmetic(&TFilterParser::Factor, "*", "/", "T"); }

    // Operands of the next rule joined, left to right, by one of two operators.
    bool Arithmetic(bool (TFilterParser::*Operand)(), const char* Op1, const char* Op2, const char* Rule) {
        if (!(this->*Operand)()) return false;
        for (;;) {
            TToken op = Peek(false);
            if (op.Kind != tkName || (op.Text != Op1 && op.Text != Op2)) break;
            Take(op);
            if (!(this->*Operand)() || !MakeNode(nkArithmetic, op.Text) || !Reduce(3, Rule)) return false;
        }
        return Reduce(1, Rule);
    }

    // An operand may be a name, a number or a quoted text; whether it is a field or a constant is
    // settled in MakeNode and not here.
    bool Factor() {
        TToken token = Peek(false);
        if (token.Kind == tkParen && token.Text == "(") {
            Take(token);
            if (!Expression()) return false;
            TToken close = Peek(false);
            if (close.Kind != tkParen || close.Text != ")") return false;
            Take(close);
            // The inner expression's node stands for the parentheses.
            return Reduce(3, "P");
        }
        if (token.Kind != tkName && token.Kind != tkNumber && token.Kind != tkString) return false;
        Take(token);
        auto node = std::make_unique<TNode>();
        node->Kind = nkOperand;
        node->Text = token.Text;
        // From here the stack owns the node, until MakeNode or Parse takes it or the destructor
        // frees it.
        FNodes.Push(node.release());
        return Reduce(1, "P");
    }

    // Joins the two topmost nodes under an operator. The right operand was pushed last and so
    // comes off first; swapping the two lines would turn "A < 5" round. On failure both are freed
    // by their unique_ptr.
    bool MakeNode(TNodeKind Kind, const AnsiString& Op) {
        if (FNodes.Count() < 2) return false;
        std::unique_ptr<TNode> right(FNodes.Pop());
        std::unique_ptr<TNode> left(FNodes.Pop());
        // A plain operand on the left must be a field of the table: it gives the right one its
        // type. "5 = A" therefore shows the message and fails, as does any such operand when there
        // is no table.
        if (left->Kind == nkOperand) {
            TField* field = FTable ? FTable->FindField(left->Text) : nullptr;
            if (!field) {
                MessageDlg(left->Text + "\rField not found in Table. ", mtWarning, {mbOK}, 0);
                return false;
            }
            if (right->Kind == nkOperand) {
                right->ConstType = ConstTypeOf(field->DataType());
                // For BCD the field's Size is the number of decimals that WriteBcd will use.
                if (right->ConstType == nctBCD) right->Size = field->Size();
            }
        }
        auto node = std::make_unique<TNode>();
        node->Kind = Kind;
        node->Text = Op;
        node->Left = std::move(left);
        node->Right = std::move(right);
        FNodes.Push(node.release());
        return true;
    }

    std::string_view FText;
    size_t FPos = 0;
    TDataSet* FTable;
    TStackStr FSymbols;
    TStackPtr FNodes;
};

// A text without an opening quote comes back unchanged, so constants may be written with or
// without quotes.
AnsiString Unquoted(const AnsiString& Text) {
    if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"') return Text.substr(1, Text.size() - 2);
    if (!Text.empty() && Text.front() == '"') return Text.substr(1);
    return Text;
}

int CountNodes(const TNode* Node) {
    return Node ? 1 + CountNodes(Node->Left.get()) + CountNodes(Node->Right.get()) : 0;
}

TEngineType EngineTypeOf(const TNode& Node) {
    switch (Node.ConstType) {
    case nctString:
        // The size counts the closing zero byte, so "Smith" takes 6. The cap keeps it within the
        // slot's 16 bits.
        return {1, static_cast<uint16_t>(std::min<size_t>(Unquoted(Node.Text).size(), 65534) + 1)};
    case nctFloat: return {7, 8};
    case nctDateTime: return {11, 8};
    case nctDate: return {2, 4};
    case nctTime: return {10, 4};
    case nctBoolean: return {4, 2};
    case nctInteger: return {6, 4};
    case nctBCD: return {8, 34};
    case nctSmallInt: return {5, 2};
    default: return {0, 0};
    }
}

// The bytes an operand takes in the literal area.
size_t LiteralSize(const TNode& Node) {
    if (Node.Kind != nkOperand) return 0;
    if (Node.ConstType == nctField) return Node.Text.size() + 1;
    return EngineTypeOf(Node).Size;
}

// The block is allocated from this sum, while TBlockWriter moves on by its own widths. The two
// must agree for each constant type, or values would land past the end of the block.
size_t LiteralBytes(const TNode* Node) {
    if (!Node) return 0;
    return LiteralSize(*Node) + LiteralBytes(Node->Left.get()) + LiteralBytes(Node->Right.get());
}

// The engine's BCD of a number: precision 32, the sign and the decimals in
// the second byte, then the digits two to a byte, most significant first.
void WriteBcd(uint8_t* Out, long double Value, int Decimals) {
    // With 2 decimals, -12.5 becomes "12.50", then the digits 1250, padded on the left to 32. The
    // second byte is 0x82 (sign and 2 decimals) and the last two digit bytes are 0x12 and 0x50.
    char text[128];
    std::snprintf(text, sizeof text, "%.*Lf", Decimals, std::fabs(Value));
    AnsiString digits;
    for (const char* p = text; *p; ++p)
        if (IsDigit(*p)) digits += *p;
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    constexpr size_t Precision = 32;
    if (digits.size() > Precision)
        throw EConvertError("\xAB" + FloatToStr(Value) +
                            "\xBB tiene m\xE1s de 32 cifras: no cabe en un n\xFAmero decimal");
    digits.insert(0, Precision - digits.size(), '0');
    Out[0] = static_cast<uint8_t>(Precision);
    Out[1] = static_cast<uint8_t>((Value < 0 ? 0x80 : 0) | (Decimals & 0x3F));
    for (size_t i = 0; i < Precision; ++i) {
        auto nibble = static_cast<uint8_t>(digits[i] - '0');
        // The digits are merged with OR, so Out must be zero beforehand. 18 bytes are filled; the
        // rest of the 34 reserved keep the block's zeros.
        Out[2 + i / 2] = static_cast<uint8_t>(Out[2 + i / 2] | (i % 2 == 0 ? nibble << 4 : nibble));
    }
}

// Writes children before their parent and hands out slots from the last to the first, so the root
// ends in slot 0 and a parent already knows its children's offsets. For "A = 5" the field gets
// slot 2 (offset 28), the constant slot 1 (offset 14) and "=" slot 0; the literals start at 10 + 3
// * 14 = 52.
class TBlockWriter {
public:
    TBlockWriter(std::vector<uint8_t>& Block, int Nodes)
        : FBlock(Block), FNext(Nodes - 1), FLiteralStart(HeaderSize + SlotSize * static_cast<size_t>(Nodes)) {
    }

    void Write(TNode& Node) {
        if (Node.Left) Write(*Node.Left);
        if (Node.Right) Write(*Node.Right);
        // Offsets count from the first slot and not from the start of the block; the literal
        // offsets likewise count from the start of the literal area.
        Node.SlotOffset = static_cast<int>(SlotSize) * FNext--;
        uint8_t* slot = FBlock.data() + HeaderSize + static_cast<size_t>(Node.SlotOffset);
        if (Node.Kind != nkOperand) {
            Put32(slot, ncBinary);
            Put32(slot + 4, OperatorCode(Node.Text));
            // MakeNode gives an operator node both children, so neither pointer is null here.
            Put16(slot + 8, static_cast<uint32_t>(Node.Left->SlotOffset));
            Put16(slot + 10, static_cast<uint32_t>(Node.Right->SlotOffset));
        } else if (Node.ConstType == nctField) {
            Put32(slot, ncField);
            Put32(slot + 4, coField);
            // Field references are numbered from 1 in the order they are written; a field named
            // twice gets two numbers.
            Put16(slot + 8, static_cast<uint32_t>(++FFields));
            Put16(slot + 10, static_cast<uint32_t>(FLiteral));
            WriteText(Node.Text);
        } else {
            TEngineType type = EngineTypeOf(Node);
            Put32(slot, ncConstant);
            Put32(slot + 4, coConstant);
            Put16(slot + 8, type.Type);
            Put16(slot + 10, type.Size);
            Put16(slot + 12, static_cast<uint32_t>(FLiteral));
            WriteConstant(Node, type);
        }
    }

    size_t LiteralEnd() const { return FLiteralStart + FLiteral; }

private:
    // Low byte first, whatever the machine's own order.
    static void Put16(uint8_t* P, uint32_t V) {
        P[0] = static_cast<uint8_t>(V);
        P[1] = static_cast<uint8_t>(V >> 8);
    }
    static void Put32(uint8_t* P, uint32_t V) {
        Put16(P, V);
        Put16(P + 2, V >> 16);
    }
    uint8_t* Literal() { return FBlock.data() + FLiteralStart + FLiteral; }

    void WriteText(const AnsiString& Text) {
        // Texts are kept in the table's own character set, which is ours.
        std::memcpy(Literal(), Text.data(), Text.size());
        // The extra byte is the closing zero: the block was zeroed when made, so skipping it is
        // enough.
        FLiteral += Text.size() + 1;
    }

    template <class T>
    void WriteValue(T Value) {
        // Copied bytewise because a literal can start at any offset, for instance right after a
        // name of odd length.
        std::memcpy(Literal(), &Value, sizeof Value);
        FLiteral += sizeof Value;
    }

    // Moves FLiteral on by exactly Type.Size. A text that does not convert raises out of
    // BuildFilterBlock, and ApplyFilterText cleans up.
    void WriteConstant(const TNode& Node, TEngineType Type) {
        const AnsiString text = Unquoted(Node.Text);
        switch (Node.ConstType) {
        case nctString: {
            // A token's trailing blanks are gone already; a quoted one keeps its own.
            AnsiString value = text;
            value.resize(Type.Size - 1u);
            WriteText(value);
            break;
        }
        case nctFloat: WriteValue(static_cast<double>(StrToFloat(Node.Text))); break;
        case nctBCD:
            WriteBcd(Literal(), StrToFloat(Node.Text), Node.Size);
            FLiteral += Type.Size;
            break;
        case nctInteger: WriteValue(static_cast<int32_t>(StrToInt(Node.Text))); break;
        case nctSmallInt: {
            int value = StrToInt(Node.Text);
            // Signed and unsigned 16-bit fields share this type, so both ranges are let through;
            // 65535 is stored with the same bits as -1.
            if (value < -32768 || value > 65535) RaiseNotValid(Node.Text, TConvertKind::Integer);
            WriteValue(static_cast<int16_t>(value));
            break;
        }
        case nctBoolean:
            // The first letter decides: T or t is true, stored as 0xFFFF, and anything else, an
            // empty text included, is false.
            WriteValue(
                static_cast<uint16_t>(!text.empty() && (text[0] == 'T' || text[0] == 't') ? 0xFFFF : 0));
            break;
        // Stored as the day number of the time stamp; a time is stored as its milliseconds since
        // midnight.
        case nctDate: WriteValue(static_cast<int32_t>(DateTimeToTimeStamp(StrToDate(text)).Date)); break;
        case nctTime: WriteValue(static_cast<int32_t>(DateTimeToTimeStamp(StrToTime(text)).Time)); break;
        case nctDateTime: {
            // A blank is the sign that a time follows the date; a date alone means its midnight.
            // The value is stored as milliseconds in a double.
            TDateTime value = text.find(' ') != AnsiString::npos ? StrToDateTime(text) : StrToDate(text);
            WriteValue(static_cast<double>(TimeStampToMSecs(DateTimeToTimeStamp(value))));
            break;
        }
        default: break;
        }
    }

    std::vector<uint8_t>& FBlock;
    int FNext;
    size_t FLiteralStart;
    size_t FLiteral = 0;
    int FFields = 0;
};

// Reads the records of an open data set again under its new filters.
void RefreshDataSet(TDataSet* DataSet) {
    if (!DataSet->Active()) return;
    if (TableHasIndexFields(DataSet)) return DataSet->Refresh();
    DataSet->UpdateCursorPos();
    DataSet->Resync({});
}

}  // namespace

// The caller owns the tree, whose nodes hold their own copies of the text. Null means that the
// text is no complete expression or that a left operand names no field.
std::unique_ptr<TNode> ParseFilterExpression(std::string_view Text, TDataSet* Table) {
    TFilterParser parser(Text, Table);
    return parser.Parse();
}

// An empty block means that the text did not parse or that the result is too large; a constant
// that does not convert raises instead.
std::vector<uint8_t> BuildFilterBlock(std::string_view Text, TDataSet* Table) {
    std::unique_ptr<TNode> root = ParseFilterExpression(Text, Table);
    if (!root) return {};
    const int nodes = CountNodes(root.get());
    // The literal area is as large as the expression's names and constants.
    const size_t size = HeaderSize + SlotSize * static_cast<size_t>(nodes) + LiteralBytes(root.get());
    // Checked before anything is written, because the casts to 16 bits below would cut a larger
    // size silently.
    if (size > MaxBlockSize) return {};
    std::vector<uint8_t> block(size, 0);
    TBlockWriter writer(block, nodes);
    writer.Write(*root);
    // The second word is the total length, followed by the node count and where the slots and the
    // literals begin. For "A = 5" with an integer field A: 1, 58, 3, 10, 52, where 58 is 52 plus 2
    // bytes for the name and 4 for the number.
    const uint16_t header[5] = {1, static_cast<uint16_t>(writer.LiteralEnd()), static_cast<uint16_t>(nodes),
                                static_cast<uint16_t>(HeaderSize),
                                static_cast<uint16_t>(HeaderSize + SlotSize * static_cast<size_t>(nodes))};
    for (int i = 0; i < 5; ++i) {
        block[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(header[i]);
        block[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(header[i] >> 8);
    }
    return block;
}

// Clearing the handle makes a second call harmless. The records are not read again here; that is
// left to the caller.
void DropFilter(TDataSet* DataSet, int& Handle) {
    if (Handle && DataSet) DataSet->RemoveOwnFilter(Handle);
    Handle = 0;
}

// With no module to answer, ApplyFilterText returns false for a text on such a table and leaves
// the filter already set in place.
void* LoadedQueryDriverModule() { return nullptr; }

// True when the wanted state is reached: the new filter is set, an empty text has removed the old
// one, or the table is closed and ApplyWhenClosed is off. When the text cannot be used on an
// ordinary table, the answer is false and the old filter is gone, so the records show unfiltered.
bool ApplyFilterText(std::string_view Text, TDataSet* Table, int& Handle, bool ApplyWhenClosed) {
    if (!Table->Active() && !ApplyWhenClosed) {
        Handle = 0;
        return true;
    }
    auto* table = dynamic_cast<TTable*>(Table);
    // A data set that is no TTable counts as type 0 and takes the ordinary path.
    const int tableType = table ? static_cast<int>(table->TableType()) : 0;
    if (tableType > ttFoxPro) {
        // Tables of the optional drivers take the text as it is, through their
        // own module; with none loaded the filter cannot be set.
        if (Text.empty()) {
            DropFilter(Table, Handle);
            RefreshDataSet(Table);
            return true;
        }
        return LoadedQueryDriverModule() != nullptr;
    }
    if (Text.empty()) {
        DropFilter(Table, Handle);
        RefreshDataSet(Table);
        return true;
    }
    std::vector<uint8_t> block;
    std::shared_ptr<const TDbfFilter> filter;
    try {
        block = BuildFilterBlock(Text, Table);
        // Compiling needs the open table's handle; without it filter stays null and the result is
        // false.
        if (!block.empty() && Table->Handle())
            filter = DbfCompileFilterBlock(Table->Handle()->Table(), block.data(), block.size());
    } catch (const EDBEngineError&) {
        // A block the engine refuses ends like a text that did not parse, with false and no
        // exception. This handler must stand before the general one, which raises again.
        filter.reset();
    } catch (...) {
        // A constant that does not convert: the old filter goes all the same,
        // so that the table never keeps one it can no longer drop.
        DropFilter(Table, Handle);
        RefreshDataSet(Table);
        throw;
    }
    DropFilter(Table, Handle);
    if (filter) Handle = Table->AddOwnFilter(TDbfFilter::AsRecordFilter(filter));
    RefreshDataSet(Table);
    // DropFilter has set Handle to zero, so a value other than zero can only come from the new
    // filter.
    return Handle != 0;
}

// The old filter goes first whatever follows, so a false answer leaves the data set with neither
// the old filter nor the new one. A null callback just removes the filter.
bool SetRecordFilterCallback(TwwRecordFilterCallback Callback, TDataSet* DataSet, int& Handle) {
    DropFilter(DataSet, Handle);
    if (!Callback) {
        RefreshDataSet(DataSet);
        return true;
    }
    // A data set without an engine handle cannot take a callback, unlike the removal above, which
    // works without one.
    if (!DataSet->Handle()) return false;
    Handle = DataSet->AddOwnFilter(std::move(Callback));
    if (!Handle) return false;
    RefreshDataSet(DataSet);
    return true;
}
