/*
 * Turns the text form of a component tree back into live components. The TReader constructor lexes
 * the whole text into FTokens, and ReadRootComponent then walks those tokens: ReadState of each
 * component leads into ReadData, which reads properties, then child components, then the closing
 * 'end'. Values are applied as they are met, except references to other components, which wait in
 * FFixups until the tree is complete. Loaded is called last, after the references are set. FOwner,
 * FParent, FAnchor, FPath and the FProp fields describe the current position, so nested reads save
 * and restore them.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/classes/Collection.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Properties.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

// The reader takes the whole file apart into tokens first, then walks them.
// Fix-ups and the list of components to be told Loaded hold components that
// a setter or a ReadState may free while the form is still being read; the
// reader hears of that through a free notification and forgets them.

struct TReader::TToken {
    enum TKind { tIdent, tInteger, tFloat, tString, tBinary, tSymbol, tEnd };
    TKind Kind = tEnd;
    char Symbol = 0;
    // For a tFloat token this also keeps the number as written, without a leading '+', so that
    // ReadPropValue can parse it again in the precision of the property.
    AnsiString Text;  // identifier, text value or bytes
    int64_t Int = 0;
    long double Float = 0;
    // The line on which the token begins; binary data may end many lines further down.
    int Line = 1;
};

// One step from the component being read to the object that holds a
// property: a sub-object (Index -1) or an item of a collection.
struct TReader::TStep {
    AnsiString Prop;
    int Index = -1;
    // Property names compare without regard to case, so two spellings of one path count as the
    // same place when old fix-ups are looked for.
    bool operator==(const TStep& Other) const { return Index == Other.Index && SameText(Prop, Other.Prop); }
};

// A reference that waits for its target. The place is kept as a path and not as a pointer, because
// the objects on the way may be replaced before the form is complete. For component P with "Items
// = < item Target = Edit1 end >", Anchor is P, Path is {Items, 0}, Prop is Target and Name is
// Edit1. Anchor turns null when its component is freed.
struct TReader::TFixup {
    TComponent* Anchor;
    std::vector<TStep> Path;
    AnsiString Prop;
    AnsiString Name;
    int Line;
};

// A component without an owner whose one task is to receive free notifications and pass removals
// on to the reader. It keeps a plain reference to the reader, which owns it and so lives longer.
class TReader::TWatch : public TComponent {
public:
    explicit TWatch(TReader& Reader) : TComponent(nullptr), FReader(Reader) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) FReader.Forget(AComponent);
    }

private:
    TReader& FReader;
};

namespace {

// Plain ASCII ranges keep the token rules independent of the locale; accented letters never start
// or continue an identifier.
bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }
// Gives -1 for anything that is not a hexadecimal digit, so callers use it both as a test and as a
// conversion.
int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

AnsiString Where(const AnsiString& Source, int Line) {
    AnsiString where = Source.empty() ? "Line " : Source + ", line ";
    return where + IntToStr(Line) + ": ";
}

// Cuts the text into tokens in one pass. It holds only a view of the text and a reference to the
// source name, so both must outlive it; the tokens get copies of what they need. An error is
// thrown at once with the current line.
class TLexer {
public:
    TLexer(std::string_view Text, const AnsiString& Source) : FText(Text), FSource(Source) {}

    template <class Token>
    void Run(std::vector<Token>& Tokens) {
        for (;;) {
            SkipBlanks();
            Token t;
            // Noted before the token is consumed, because Bytes moves FLine on when the data runs
            // over several lines.
            t.Line = FLine;
            if (FPos >= FText.size()) {
                // The list is closed by exactly one tEnd token. Peek and Take rely on it to stay
                // within bounds at the end of the text.
                t.Kind = Token::tEnd;
                Tokens.push_back(std::move(t));
                return;
            }
            char c = FText[FPos];
            if (IsIdentStart(c)) {
                t.Kind = Token::tIdent;
                t.Text = Ident();
            } else if (IsDigit(c) || c == '-' || c == '+' || c == '$') {
                Number(t);
            } else if (c == '\'' || c == '#') {
                t.Kind = Token::tString;
                t.Text = Text();
            } else if (c == '{') {
                t.Kind = Token::tBinary;
                t.Text = Bytes();
            } else if (AnsiString("=:[](),<>").find(c) != AnsiString::npos) {
                t.Kind = Token::tSymbol;
                t.Symbol = c;
                ++FPos;
            } else {
                // Without the cast a byte above 127 could be reported as a negative number where
                // char is signed.
                Fail("Unexpected character #" + IntToStr(static_cast<unsigned char>(c)));
            }
            Tokens.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] void Fail(const AnsiString& Message) const {
        throw EReadError(Where(FSource, FLine) + Message);
    }

    bool More() const { return FPos < FText.size(); }
    char At() const { return FText[FPos]; }

    void SkipBlanks() {
        while (More()) {
            char c = At();
            if (c == '\n') {
                ++FLine;
            } else if (c == '\r') {
                // A carriage return counts as a line only when no line feed follows, so "\r\n"
                // adds one line, through its '\n', and a lone '\r' adds one as well.
                if (FPos + 1 >= FText.size() || FText[FPos + 1] != '\n') ++FLine;
            } else if (c != ' ' && c != '\t') {
                return;
            }
            ++FPos;
        }
    }

    // Takes a dotted name as a single token: "Font.Name" comes out whole. A dot belongs to it only
    // if a letter or underscore follows, so in "Font.1" the name ends before the dot, and Run then
    // rejects the dot itself. ReadProperty and DoFixups split such names again; ReadHeader refuses
    // them.
    AnsiString Ident() {
        size_t start = FPos;
        for (;;) {
            while (More() && IsIdentChar(At())) ++FPos;
            if (More() && At() == '.' && FPos + 1 < FText.size() && IsIdentStart(FText[FPos + 1])) ++FPos;
            else break;
        }
        return AnsiString(FText.substr(start, FPos - start));
    }

    // Reads an optional sign, then either '$' with hexadecimal digits or a decimal number. A
    // decimal point or an exponent makes it a tFloat, anything else a tInteger: 10 is an integer,
    // 10.0 and 1e1 are floats.
    template <class Token>
    void Number(Token& T) {
        size_t start = FPos;
        bool negative = false;
        if (At() == '-' || At() == '+') {
            negative = At() == '-';
            ++FPos;
        }
        if (More() && At() == '$') {
            ++FPos;
            uint64_t value = 0;
            size_t digits = 0;
            for (; More() && HexValue(At()) >= 0; ++FPos, ++digits) {
                // Tested before the multiplication, so the value never passes INT64_MAX:
                // $7FFFFFFFFFFFFFFF is accepted, because the 15 digits before the last one just
                // equal the limit, while $8000000000000000 fails at its last digit.
                if (value > (uint64_t(INT64_MAX) >> 4)) Fail("Number too large");
                value = value * 16 + HexValue(At());
            }
            if (digits == 0) Fail("Hexadecimal digits expected");
            T.Kind = Token::tInteger;
            T.Int = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
            return;
        }
        if (!More() || !IsDigit(At())) Fail("Number expected");
        while (More() && IsDigit(At())) ++FPos;
        bool isFloat = false;
        if (More() && At() == '.') {
            isFloat = true;
            ++FPos;
            if (!More() || !IsDigit(At())) Fail("Digits expected after the decimal point");
            while (More() && IsDigit(At())) ++FPos;
        }
        if (More() && (At() == 'e' || At() == 'E')) {
            isFloat = true;
            ++FPos;
            if (More() && (At() == '-' || At() == '+')) ++FPos;
            if (!More() || !IsDigit(At())) Fail("Digits expected in the exponent");
            while (More() && IsDigit(At())) ++FPos;
        }
        // Otherwise "12ab" would fall apart into the number 12 and an identifier, which could pass
        // for the name of the next property.
        if (More() && IsIdentChar(At())) Fail("Invalid number");
        std::string_view text = FText.substr(start, FPos - start);
        // from_chars understands a leading '-' but not a '+'.
        if (text.front() == '+') text.remove_prefix(1);
        if (isFloat) {
            long double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
                Fail("Invalid number " + AnsiString(text));
            T.Kind = Token::tFloat;
            T.Float = value;
            T.Text = AnsiString(text);
        } else {
            int64_t value = 0;
            // The sign is parsed together with the digits, so the smallest value,
            // -9223372036854775808, is accepted although its magnitude alone would not fit.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size()) Fail("Number too large");
            T.Kind = Token::tInteger;
            T.Int = value;
        }
    }

    // 'quoted' pieces and #nnn bytes, side by side without blanks.
    AnsiString Text() {
        AnsiString value;
        // Each round takes one piece and appends it, so 'It''s'#13#10 gives It's followed by the
        // bytes 13 and 10. Pieces parted by a blank become separate tokens.
        while (More() && (At() == '\'' || At() == '#')) {
            if (At() == '#') {
                ++FPos;
                // Both loops below compare with 255 after every digit, so the code cannot overflow
                // however many digits follow.
                int code = 0;
                if (More() && At() == '$') {
                    ++FPos;
                    if (!More() || HexValue(At()) < 0) Fail("Character code expected after #$");
                    for (; More() && HexValue(At()) >= 0; ++FPos)
                        if ((code = code * 16 + HexValue(At())) > 255) Fail("Character code above 255");
                } else {
                    if (!More() || !IsDigit(At())) Fail("Character code expected after #");
                    for (; More() && IsDigit(At()); ++FPos)
                        if ((code = code * 10 + (At() - '0')) > 255) Fail("Character code above 255");
                }
                value += static_cast<char>(code);
                continue;
            }
            ++FPos;
            for (;;) {
                // A quoted piece ends on its own line. Without this check a forgotten quote would
                // swallow the lines below and the error would be reported far from its cause.
                if (!More() || At() == '\n' || At() == '\r') Fail("Unterminated string");
                char c = At();
                unsigned char u = static_cast<unsigned char>(c);
                // Raw accented letters would change with the editor's encoding:
                // they must be written as #nnn.
                if (u < 32 || u > 126)
                    Fail("Character #" + IntToStr(u) + " inside quotes; write it as #" + IntToStr(u));
                ++FPos;
                if (c == '\'') {
                    // Two quotes in a row inside a piece stand for one: '''' yields a single
                    // quote, whereas '' closes at once and yields an empty text.
                    if (More() && At() == '\'') {
                        value += '\'';
                        ++FPos;
                        continue;
                    }
                    break;
                }
                value += c;
            }
        }
        return value;
    }

    AnsiString Bytes() {
        ++FPos;
        AnsiString bytes;
        // Holds the first half of a byte until its second digit arrives; -1 means none is waiting.
        // For {4A 4b} it becomes 4, then the byte $4A is added and it returns to -1. Blanks and
        // line ends are skipped before each digit, so they may even stand between the two halves.
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (!More()) Fail("Binary data without its closing }");
            char c = At();
            if (c == '}') {
                ++FPos;
                break;
            }
            int v = HexValue(c);
            if (v < 0) Fail("Invalid character in binary data");
            if (high < 0) {
                high = v;
            } else {
                bytes += static_cast<char>(high * 16 + v);
                high = -1;
            }
            ++FPos;
        }
        if (high >= 0) Fail("Odd number of hexadecimal digits in binary data");
        return bytes;
    }

    std::string_view FText;
    const AnsiString& FSource;
    size_t FPos = 0;
    int FLine = 1;
};

// Names an object for error messages, with the component's own name behind the class if it has
// one. Instance must not be null.
AnsiString Describe(const TObject* Instance) {
    if (auto* component = dynamic_cast<const TComponent*>(Instance); component && !component->Name().empty())
        return component->ClassName() + " " + component->Name();
    return Instance->ClassName();
}

// The exception in flight that already names its file and line; any other
// one gets the line of the last token read when it leaves the reader.
thread_local const void* tLocated = nullptr;

// Throws E with its place in the message and records the address of the exception object. The bare
// throw passes on that same object, so ReadRootComponent can compare addresses and does not put a
// second place in front.
template <class E>
[[noreturn]] void Raise(const AnsiString& Source, int Line, const AnsiString& Message) {
    try {
        throw E(Where(Source, Line) + Message);
    } catch (Exception& e) {
        tLocated = &e;
        throw;
    }
}
}  // namespace

// --- set-up ---

TReader::TReader(std::string_view Text, AnsiString SourceName) : FSourceName(std::move(SourceName)) {
    // Lexing comes first, so a malformed token anywhere in the text makes the constructor throw
    // before any component has been touched.
    TLexer(Text, FSourceName).Run(FTokens);
    FWatch = std::make_unique<TWatch>(*this);
}

// Takes the watcher off the components that outlive the reader. Null entries belong to components
// already freed.
TReader::~TReader() {
    for (TComponent* c : FLoaded)
        if (c) FWatch->RemoveFreeNotification(c);
}

// Enters a component in the list for Loaded and asks to be told of its end. The list keeps the
// order of reading, root first, and holds a component once, even if several 'inherited' blocks
// name it, so Loaded runs once for each.
void TReader::Watch(TComponent* Component) {
    if (std::find(FLoaded.begin(), FLoaded.end(), Component) != FLoaded.end()) return;
    // A free notification marks the component for good; take the mark back
    // off afterwards unless someone else asked for it too.
    bool marked = Component->FComponentState.Contains(csFreeNotification);
    Component->FreeNotification(FWatch.get());
    if (!marked) Component->FComponentState.Exclude(csFreeNotification);
    FLoaded.push_back(Component);
}

// Called through TWatch when a component is being freed. Its address must go from all three lists,
// as it may soon belong to another object. If its data is being read at that moment, FReadingFreed
// is set too, and CheckReading makes an error of it once control is back in the reader.
void TReader::Forget(TComponent* Component) {
    // Set to null, not erased: the fix-ups and the Loaded calls may be
    // walking these lists.
    std::replace(FLoaded.begin(), FLoaded.end(), Component, static_cast<TComponent*>(nullptr));
    for (TFixup& f : FFixups)
        if (f.Anchor == Component) f.Anchor = nullptr;
    for (TComponent*& reading : FReading)
        if (reading == Component) {
            reading = nullptr;
            FReadingFreed = true;
        }
}

// To be called after anything that can run a setter or ReadState, and before the component in hand
// is used again. The line reported is that of the last token taken.
void TReader::CheckReading() const {
    if (FReadingFreed)
        Error("A component was freed while its data was being read", FTokens[FPos > 0 ? FPos - 1 : 0].Line);
}

// --- tokens ---

const TReader::TToken& TReader::Peek(size_t Ahead) const {
    // Looking ahead past the end gives the tEnd token again, so callers can ask for Peek(1)
    // without checking how much is left.
    size_t at = std::min(FPos + Ahead, FTokens.size() - 1);
    return FTokens[at];
}

// Returns the current token and steps on, but stays on tEnd however often it is called. The
// reference points into FTokens, which the walk does not change, so it stays valid after further
// calls.
const TReader::TToken& TReader::Take() {
    const TToken& t = FTokens[FPos];
    if (FPos + 1 < FTokens.size()) ++FPos;
    return t;
}

bool TReader::PeekSymbol(char Symbol) const {
    return Peek().Kind == TToken::tSymbol && Peek().Symbol == Symbol;
}

// Keywords are ordinary identifiers to the lexer and are recognised here, in any case.
// ReadProperties looks for "name =" first, so a property may even be called End.
bool TReader::PeekKeyword(std::string_view Keyword) const {
    return Peek().Kind == TToken::tIdent && SameText(Peek().Text, Keyword);
}

void TReader::Error(const AnsiString& Message, int Line) const {
    Raise<EReadError>(FSourceName, Line, Message);
}

// Reports the next token, the one that does not fit. Callers must therefore test before they call
// Take, or the message would name the wrong token and line.
void TReader::SyntaxError(const AnsiString& Message) const {
    const TToken& t = Peek();
    AnsiString found;
    switch (t.Kind) {
    case TToken::tIdent:
    case TToken::tSymbol:
        found = "'" + (t.Kind == TToken::tSymbol ? AnsiString(1, t.Symbol) : t.Text) + "'";
        break;
    case TToken::tInteger:
    case TToken::tFloat: found = "a number"; break;
    case TToken::tString: found = "a text"; break;
    case TToken::tBinary: found = "binary data"; break;
    case TToken::tEnd: found = "the end of the file"; break;
    }
    Error(Message + ", found " + found, t.Line);
}

void TReader::ExpectSymbol(char Symbol) {
    if (!PeekSymbol(Symbol)) SyntaxError(AnsiString("'") + Symbol + "' expected");
    Take();
}

const TReader::TToken& TReader::ExpectIdent() {
    if (Peek().Kind != TToken::tIdent) SyntaxError("Identifier expected");
    return Take();
}

// --- values for DefineProperty readers ---

TValueType TReader::NextValue() const {
    // Classifies the next value without taking it. True, False and nil count as such in any case;
    // other words are vaIdent. A ')' gives vaNull, the sign that a list has no more values.
    const TToken& t = Peek();
    switch (t.Kind) {
    case TToken::tInteger: return vaInteger;
    case TToken::tFloat: return vaFloat;
    case TToken::tString: return vaString;
    case TToken::tBinary: return vaBinary;
    case TToken::tIdent:
        if (SameText(t.Text, "True")) return vaTrue;
        if (SameText(t.Text, "False")) return vaFalse;
        if (SameText(t.Text, "nil")) return vaNil;
        return vaIdent;
    case TToken::tSymbol:
        switch (t.Symbol) {
        case '(': return vaList;
        case ')': return vaNull;
        case '[': return vaSet;
        case '<': return vaCollection;
        }
        break;
    case TToken::tEnd: break;
    }
    SyntaxError("A value expected");
}

// FDepth is shared by lists, collections and components, so FormMaxDepth limits their nesting
// taken together and with it the recursion. Every ReadListBegin needs its ReadListEnd.
void TReader::ReadListBegin() {
    ExpectSymbol('(');
    if (++FDepth > FormMaxDepth) Error("Lists nested too deeply", Peek().Line);
}

void TReader::ReadListEnd() {
    ExpectSymbol(')');
    --FDepth;
}

AnsiString TReader::ReadString() {
    if (Peek().Kind != TToken::tString) SyntaxError("A text expected");
    return Take().Text;
}

int TReader::ReadInteger() {
    int64_t value = ReadInt64();
    // The integer has been taken already and tEnd still follows it, so FPos - 1 is the integer
    // itself.
    if (value < INT32_MIN || value > INT32_MAX) Error("Integer out of range", FTokens[FPos - 1].Line);
    return static_cast<int>(value);
}

int64_t TReader::ReadInt64() {
    if (Peek().Kind != TToken::tInteger) SyntaxError("An integer expected");
    return Take().Int;
}

// Whole numbers are accepted as well, so a value written as 1 need not be 1.0.
long double TReader::ReadFloat() {
    if (Peek().Kind == TToken::tInteger) return static_cast<long double>(Take().Int);
    if (Peek().Kind != TToken::tFloat) SyntaxError("A number expected");
    return Take().Float;
}

bool TReader::ReadBoolean() {
    TValueType v = NextValue();
    if (v != vaTrue && v != vaFalse) SyntaxError("True or False expected");
    Take();
    return v == vaTrue;
}

AnsiString TReader::ReadIdent() { return ExpectIdent().Text; }

// Accepts a text of exactly one byte, whether written 'A' or #13; an empty text is an error.
char TReader::ReadChar() {
    if (Peek().Kind != TToken::tString || Peek().Text.size() != 1) SyntaxError("One character expected");
    return Take().Text[0];
}

// Steps over one complete value and checks its syntax on the way, without touching any object.
// DefineProperty uses it to find where a value ends. Lists and collections recurse, and FDepth is
// back at its old value after a successful return.
void TReader::SkipValue() {
    switch (NextValue()) {
    case vaList:
        ReadListBegin();
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        return;
    case vaSet:
        Take();
        while (!PeekSymbol(']')) {
            ExpectIdent();
            if (!PeekSymbol(']')) ExpectSymbol(',');
        }
        Take();
        return;
    case vaCollection:
        Take();
        if (++FDepth > FormMaxDepth) Error("Collections nested too deeply", Peek().Line);
        while (PeekKeyword("item")) {
            Take();
            // Two tokens are needed to decide: only an identifier followed by '=' is a property,
            // while the word 'end' closes the item.
            while (Peek().Kind == TToken::tIdent && Peek(1).Kind == TToken::tSymbol &&
                   Peek(1).Symbol == '=') {
                Take();
                Take();
                SkipValue();
            }
            if (!PeekKeyword("end")) SyntaxError("'end' expected");
            Take();
        }
        ExpectSymbol('>');
        --FDepth;
        return;
    // A ')' here has no list to close, since the loop for lists stops before it.
    case vaNull: SyntaxError("A value expected");
    default: Take();
    }
}

// --- properties defined by DefineProperties ---

void TReader::DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
    // An object offers all its defined properties one after the other, and this picks the one
    // ReadProperty is looking for. An empty FPropName means that no search is on; once a name has
    // matched, later offers of the same name are ignored.
    if (FPropFound || FPropName.empty() || !SameText(Name, FPropName)) return;
    FPropFound = true;
    // The search name is cleared before the callback runs, so definitions made during it find
    // nothing to match. The copy serves the error message.
    AnsiString name = std::exchange(FPropName, AnsiString());
    // Where the value ends, so that a reader that takes too little or too
    // much is caught here and not as a puzzling error further on.
    size_t start = FPos;
    int depth = FDepth;
    SkipValue();
    size_t end = FPos;
    FPos = start;
    // A property without a reader counts as found, and its value is passed over.
    if (!ReadData) {
        FPos = end;
        return;
    }
    ReadData(*this);
    // For "(1 2)" starting at token 10 the value ends at 14. A reader that forgets ReadListEnd
    // stops at 13 with the depth one too high, and either difference is enough to raise the error.
    if (FPos != end || FDepth != depth)
        Error("The value of " + name + " is not what its reader expects", FPropLine);
}

void TReader::DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc&,
                                   bool) {
    // Follows the same search as DefineProperty, but the value is one single token, so no end has
    // to be measured.
    if (FPropFound || FPropName.empty() || !SameText(Name, FPropName)) return;
    FPropFound = true;
    AnsiString name = std::exchange(FPropName, AnsiString());
    if (Peek().Kind != TToken::tBinary) SyntaxError("Binary data expected for " + name);
    const AnsiString& bytes = Take().Text;
    if (!ReadData) return;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position behind the last byte; the callback has to start at the first.
    stream.SetPosition(0);
    ReadData(stream);
}

// --- components ---

// "object Name: TClass", "inherited Name: TClass" or, for a component
// without a name, "object TClass".
struct TReader::THeader {
    bool Inherited;
    AnsiString Name;
    AnsiString ClassName;
    int Line;
};

TReader::THeader TReader::ReadHeader() {
    // A braced list is evaluated from left to right, so the keyword is examined before Take
    // consumes it. Callers have already made sure that it is 'object' or 'inherited'.
    THeader header{PeekKeyword("inherited"), {}, {}, Take().Line};
    header.Name = ExpectIdent().Text;
    if (PeekSymbol(':')) {
        Take();
        header.ClassName = ExpectIdent().Text;
    } else {
        // Without a colon the only identifier is the class: "object TLabel" gives an empty Name
        // and the ClassName TLabel.
        header.ClassName = std::exchange(header.Name, AnsiString());
    }
    // The lexer delivers "A.B" as one identifier, but references are split at their dots, so a
    // component with such a name could not be found by it.
    if (header.Name.find('.') != AnsiString::npos || header.ClassName.find('.') != AnsiString::npos)
        Error("Invalid component name " + header.Name + ": " + header.ClassName, header.Line);
    return header;
}

// Reads the whole text into a Root that already exists. The order matters: class check, name,
// properties and children, references, and only then Loaded. On an exception Loaded is not called
// for anyone.
void TReader::ReadRootComponent(TComponent* Root) {
    FRoot = Root;
    tLocated = nullptr;
    try {
        if (!PeekKeyword("inherited") && !PeekKeyword("object")) SyntaxError("'object' expected");
        auto [inherited, name, className, line] = ReadHeader();
        // Checked before Root is changed in any way.
        if (!Root->IsClassNamed(className))
            Error("The form is a " + className + ", not a " + Root->ClassName(), line);
        if (!name.empty() && !SameText(Root->Name(), name)) {
            // A second form of the same class gets a name of its own.
            AnsiString unique = name;
            TComponent* owner = Root->Owner();
            // Tries the plain name first and then adds a number. If the owner already holds Form1
            // and Form1_1, the result is Form1_2. Root itself does not count as a clash, and
            // without an owner the name is taken as it stands.
            for (int n = 1; owner && owner->FindComponent(unique) && owner->FindComponent(unique) != Root;
                 ++n)
                unique = name + "_" + IntToStr(n);
            Root->SetName(unique);
        }
        Watch(Root);
        Root->Loading();
        Root->FComponentState.Include(csReading);
        FOwner = FParent = Root;
        FReading.push_back(Root);
        Root->ReadState(this);
        CheckReading();
        FReading.pop_back();
        Root->FComponentState.Exclude(csReading);
        if (Peek().Kind != TToken::tEnd) SyntaxError("End of file expected");
        // Waits until the end of the text, because a reference may name a component that is
        // declared further down.
        DoFixups();
    } catch (Exception& e) {
        // Components that survive the failure must not stay marked as loading or being read.
        for (TComponent* c : FLoaded)
            if (c) c->FComponentState -= TComponentState{csLoading, csReading};
        // An exception raised by a setter knows nothing of the text, so it gets the line of the
        // last token taken. One that went through Raise or DoFixups has its line already.
        if (tLocated != &e) {
            int line = FTokens[FPos > 0 ? FPos - 1 : 0].Line;
            e.SetMessage(Where(FSourceName, line) + e.Message());
        }
        tLocated = nullptr;
        throw;
    }
    // Loaded may free other components, so each entry is fetched afresh and skipped if null. Root
    // comes first and the others follow in the order they were read.
    for (size_t i = 0; i < FLoaded.size(); ++i)
        if (TComponent* c = FLoaded[i]) c->Loaded();
}

// Reads the body of one component up to and including its 'end'. References found in it are
// anchored at this component, with an empty path to begin with, and the surrounding anchor and
// path come back afterwards because components nest.
void TReader::ReadData(TComponent* Instance) {
    TComponent* anchor = std::exchange(FAnchor, Instance);
    std::vector<TStep> path = std::exchange(FPath, {});
    ReadProperties(Instance);
    FAnchor = anchor;
    FPath = std::move(path);

    TComponent* owner = FOwner;
    TComponent* parent = FParent;
    // Asked only after the properties are read. The component decides under which parent and owner
    // its children are made; without an owner of its own choice they belong to the root.
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (!FOwner) FOwner = FRoot;
    while (PeekKeyword("object") || PeekKeyword("inherited")) {
        ReadComponent();
        CheckReading();
    }
    FOwner = owner;
    FParent = parent;
    // A property written after the first child also ends up here, since properties are only looked
    // for before the children.
    if (!PeekKeyword("end")) SyntaxError("A property, 'object' or 'end' expected");
    Take();
}

// Looks among the registered classes first and then lets OnFindComponentClass supply one. Either
// way the class must descend from TComponent, as ReadComponent is going to create it with an
// owner.
const TClassInfo& TReader::FindComponentClass(const AnsiString& ClassName, int Line) {
    const TClassInfo* cls = GetClass(ClassName);
    if (!cls && OnFindComponentClass) OnFindComponentClass(this, ClassName, cls);
    if (!cls) Raise<EClassNotFound>(FSourceName, Line, "Class " + ClassName + " not found");
    if (!cls->InheritsFrom(&TComponent::StaticClassInfo()))
        Error(ClassName + " is not a component class", Line);
    return *cls;
}

TComponent* TReader::ReadComponent() {
    if (++FDepth > FormMaxDepth) Error("Components nested too deeply", Peek().Line);
    auto [inherited, name, className, line] = ReadHeader();

    TComponent* component = nullptr;
    if (inherited) {
        // An 'inherited' block creates nothing: it changes a component the owner already has, or
        // one that the event supplies.
        component = FOwner->FindComponent(name);
        if (!component && OnAncestorNotFound) OnAncestorNotFound(this, name, GetClass(className), component);
        if (!component) Error("Ancestor for '" + name + "' not found", line);
        if (!component->IsClassNamed(className))
            Error(name + " is a " + component->ClassName() + ", not a " + className, line);
    } else {
        const TClassInfo& cls = FindComponentClass(className, line);
        TObject* made = cls.Create(FOwner);
        component = dynamic_cast<TComponent*>(made);
        if (!component) {
            delete made;
            Error("The factory of " + className + " made no component", line);
        }
    }
    // Watched and entered in FReading before its name, parent or properties are set, so that a
    // release caused by any of these is noticed.
    Watch(component);
    FReading.push_back(component);
    try {
        if (!inherited && !name.empty()) component->SetName(name);
        component->Loading();
        component->FComponentState.Include(csReading);
        // The parent is set before ReadState, so the properties reach a component that is already
        // in its place.
        if (component->HasParent()) component->SetParentComponent(FParent);
        component->ReadState(this);
        CheckReading();
        component->FComponentState.Exclude(csReading);
    } catch (...) {
        // A component read only in part does not stay behind; freeing it
        // also takes it (and what it owns) off the reader's lists.
        bool alive = FReading.back() != nullptr;
        FReading.pop_back();
        // An inherited component existed before this block and is left alone. One that was freed
        // during the read shows as null in FReading and must not be freed twice.
        if (!inherited && alive) component->Free();
        throw;
    }
    FReading.pop_back();
    --FDepth;
    return component;
}

// --- properties ---

void TReader::ReadProperties(TPersistent* Instance) {
    while (Peek().Kind == TToken::tIdent && Peek(1).Kind == TToken::tSymbol && Peek(1).Symbol == '=') {
        ReadProperty(Instance);
        // A setter may have freed the component that holds Instance, so this comes before the next
        // property is applied.
        CheckReading();
    }
}

// Applies one "path = value". For A.B.Width the loop goes through the objects A and B, and Width
// is then set on B. A name without property information is offered to the properties that the
// object defines itself.
void TReader::ReadProperty(TPersistent* Instance) {
    const TToken& nameToken = Take();
    AnsiString path = nameToken.Text;
    int line = nameToken.Line;
    Take();  // '='
    auto unknown = [&] { Error("Property " + path + " does not exist in " + Describe(Instance), line); };

    TPersistent* holder = Instance;
    // The path may already hold steps from an enclosing collection; only those added from here on
    // are removed at the end.
    size_t mark = FPath.size();
    std::string_view rest = path;
    size_t dot;
    while ((dot = rest.find('.')) != std::string_view::npos) {
        AnsiString part(rest.substr(0, dot));
        // What remains behind the dot also tells how far the walk has come: if A.B.C fails at B,
        // rest is C, and 5 - 1 - 1 = 3 characters of the path name the culprit, A.B.
        rest.remove_prefix(dot + 1);
        const TPropInfo* step = GetPropInfo(holder, part);
        if (!step || step->Kind() != tkClass) unknown();
        TObject* object = step->GetObject(holder);
        auto* next = dynamic_cast<TPersistent*>(object);
        // Another component is reached by reference only, never written into.
        if (!next || dynamic_cast<TComponent*>(object))
            Error("Property " + AnsiString(path.substr(0, path.size() - rest.size() - 1)) + " of " +
                      Describe(Instance) + " holds no object of its own",
                  line);
        if (FPath.size() - mark >= FormMaxDepth) Error("Property path too long", line);
        // Recorded so that a reference found further in can be led to the same object again by
        // ResolveFixup.
        FPath.push_back({part});
        holder = next;
    }
    AnsiString last(rest);
    if (const TPropInfo* info = GetPropInfo(holder, last)) {
        ReadPropValue(holder, *info, path, line);
    } else {
        // The search fields are saved because a callback may itself read a collection, whose items
        // come back into this method and start a search of their own.
        AnsiString name = std::exchange(FPropName, last);
        bool found = std::exchange(FPropFound, false);
        int propLine = std::exchange(FPropLine, line);
        DefineAllProperties(holder);
        // Must be read before the outer search is put back, which overwrites FPropFound.
        bool handled = FPropFound;
        FPropName = name;
        FPropFound = found;
        FPropLine = propLine;
        if (!handled) unknown();
    }
    FPath.resize(mark);
}

// The declared kind of the property decides which tokens are allowed. Nothing is converted from
// text to number or back; a token that does not fit ends in an error that names the full path.
void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Info, const AnsiString& Path, int Line) {
    const TToken& value = Peek();
    auto invalid = [&]() { SyntaxError("Invalid value for property " + Path); };
    switch (Info.Kind()) {
    case tkInteger:
    case tkInt64:
        if (value.Kind == TToken::tInteger) {
            Info.SetOrd(Instance, Take().Int);
        } else if (int64_t named;
                   value.Kind == TToken::tIdent && IdentToInt(Info.PropType(), value.Text, named)) {
            Take();
            Info.SetOrd(Instance, named);
        } else {
            invalid();
        }
        return;
    case tkChar:
        if (value.Kind != TToken::tString || value.Text.size() != 1) invalid();
        // Goes through unsigned char, so that character #200 is stored as 200 and not as a
        // negative number.
        Info.SetOrd(Instance, static_cast<unsigned char>(Take().Text[0]));
        return;
    case tkEnumeration: {
        // A token of the wrong kind and an unknown name both give -1 and share one error.
        int ordinal = value.Kind == TToken::tIdent ? GetEnumValue(Info.PropType(), value.Text) : -1;
        if (ordinal < 0) invalid();
        Take();
        Info.SetOrd(Instance, ordinal);
        return;
    }
    case tkFloat:
        if (value.Kind == TToken::tInteger) {
            Info.SetFloat(Instance, static_cast<long double>(Take().Int));
        } else if (value.Kind == TToken::tFloat) {
            // Parsed as the property's own type: a value the writer put out
            // comes back to the bit, without rounding twice.
            const AnsiString& text = Take().Text;
            const char* first = text.data();
            const char* last = text.data() + text.size();
            switch (Info.PropType().FloatType) {
            case ftSingle: {
                float f = 0;
                // Only the range can fail here; the lexer has checked the form of the number.
                // 1e300, for example, is a valid token but too large for a single.
                if (std::from_chars(first, last, f).ec != std::errc())
                    Error("Number out of range for " + Path, Line);
                Info.SetFloat(Instance, f);
                break;
            }
            case ftExtended: Info.SetFloat(Instance, value.Float); break;
            default: {
                double d = 0;
                if (std::from_chars(first, last, d).ec != std::errc())
                    Error("Number out of range for " + Path, Line);
                Info.SetFloat(Instance, d);
            }
            }
        } else {
            invalid();
        }
        return;
    case tkString:
    case tkLString:
    case tkWString:
        if (value.Kind != TToken::tString) invalid();
        Info.SetStr(Instance, Take().Text);
        return;
    case tkSet: {
        if (!PeekSymbol('[')) invalid();
        Take();
        uint32_t bits = 0;
        while (!PeekSymbol(']')) {
            const TToken& element = ExpectIdent();
            int ordinal = GetEnumValue(*Info.PropType().ElementType, element.Text);
            if (ordinal < 0) Error("Invalid element " + element.Text + " in set " + Path, element.Line);
            // Each element sets the bit of its ordinal: ordinals 0 and 2 give 1 | 4 = 5. Repeating
            // an element changes nothing, and [] stores 0.
            bits |= uint32_t(1) << ordinal;
            if (!PeekSymbol(']')) ExpectSymbol(',');
        }
        Take();
        Info.SetOrd(Instance, bits);
        return;
    }
    case tkClass:
        // A '<' fills the collection that the object already holds; an identifier is a reference
        // to a component and is only noted.
        if (PeekSymbol('<')) {
            auto* collection = dynamic_cast<TCollection*>(Info.GetObject(Instance));
            if (!collection) invalid();
            FPath.push_back({Info.Name()});
            ReadCollection(collection, Path);
            FPath.pop_back();
        } else if (value.Kind == TToken::tIdent) {
            AnsiString name = Take().Text;
            // Tested now, while the line is at hand, and not when the references are set.
            if (!Info.IsWritable()) Error("Property " + Path + " is read-only", Line);
            // A property given twice takes the value given last.
            std::erase_if(FFixups, [&](const TFixup& f) {
                return f.Anchor == FAnchor && SameText(f.Prop, Info.Name()) && f.Path == FPath;
            });
            // nil needs no target and is set at once. The earlier reference has just been dropped,
            // so it cannot overwrite this afterwards.
            if (SameText(name, "nil")) Info.SetObject(Instance, nullptr);
            else FFixups.push_back({FAnchor, FPath, Info.Name(), name, Line});
        } else {
            invalid();
        }
        return;
    case tkMethod: {
        if (value.Kind != TToken::tIdent) invalid();
        AnsiString name = Take().Text;
        if (SameText(name, "nil")) {
            Info.SetMethod(Instance, TMethod());
            return;
        }
        // Handlers are looked up in the root, whichever component the event belongs to. Unlike
        // component references they are resolved on the spot.
        TMethod handler = GetHandler(FRoot, name);
        if (!handler.Assigned())
            Raise<EMethodNotFound>(FSourceName, Line,
                                   "Method " + name + " for " + Path + " not found in " + FRoot->ClassName());
        Info.SetMethod(Instance, handler);
        return;
    }
    case tkVariant:
        switch (NextValue()) {
        case vaString: Info.SetVariant(Instance, Take().Text); return;
        case vaInteger: {
            int64_t v = Take().Int;
            // Keeps the smaller type where the value fits: 5 is stored as an int, 5000000000 as a
            // 64-bit integer.
            if (v >= INT32_MIN && v <= INT32_MAX) Info.SetVariant(Instance, static_cast<int>(v));
            else Info.SetVariant(Instance, v);
            return;
        }
        case vaFloat: Info.SetVariant(Instance, static_cast<double>(Take().Float)); return;
        case vaTrue:
        case vaFalse: Info.SetVariant(Instance, ReadBoolean()); return;
        case vaNil:
            Take();
            Info.SetVariant(Instance, std::any());
            return;
        default: invalid();
        }
    }
}

// Replaces the contents of Collection with the items in the text. The caller has seen the '<' and
// has pushed the step for this collection as the last one of FPath.
void TReader::ReadCollection(TCollection* Collection, const AnsiString& Path) {
    int line = Take().Line;  // '<'
    if (++FDepth > FormMaxDepth) Error("Collections nested too deeply", line);
    // Ends the update on every way out, so that an exception in an item does not leave the
    // collection locked in its update.
    struct TUpdate {
        TCollection* C;
        ~TUpdate() { C->EndUpdate(); }
    };
    Collection->BeginUpdate();
    TUpdate update{Collection};
    // Fix-ups waiting for the old items would find new ones in their place.
    size_t at = FPath.size() - 1;
    // Drops the references that lead into an item of this same collection, at any depth below it.
    // With FPath {Cols}, one with the path {Cols, 2} goes and one with {Rows, 0} stays. The size
    // test comes first because the comparison reads the steps up to at.
    std::erase_if(FFixups, [&](const TFixup& f) {
        return f.Anchor == FAnchor && f.Path.size() > at &&
               std::equal(FPath.begin(), FPath.begin() + at, f.Path.begin()) &&
               SameText(f.Path[at].Prop, FPath[at].Prop) && f.Path[at].Index >= 0;
    });
    Collection->Clear();
    while (PeekKeyword("item")) {
        Take();
        TCollectionItem* item = Collection->Add();
        // From here on the last step points at this item, so references among its properties are
        // noted with the right index.
        FPath.back().Index = item->Index();
        ReadProperties(item);
        if (!PeekKeyword("end")) SyntaxError("A property of the item of " + Path + " or 'end' expected");
        Take();
    }
    FPath.back().Index = -1;
    ExpectSymbol('>');
    --FDepth;
}

// --- references, after the whole form is read ---

TObject* TReader::ResolveFixup(const TFixup& Fixup) {
    // Walks from the component to the holder again by name, using whatever objects are there now.
    // Null means that the place no longer exists, and DoFixups then leaves the reference out.
    TObject* object = Fixup.Anchor;
    for (const TStep& step : Fixup.Path) {
        const TPropInfo* info = GetPropInfo(object, step.Prop);
        if (!info || info->Kind() != tkClass) return nullptr;
        object = info->GetObject(object);
        if (step.Index >= 0) {
            auto* collection = dynamic_cast<TCollection*>(object);
            if (!collection || step.Index >= collection->Count()) return nullptr;
            object = collection->Items(step.Index);
        }
        if (!object) return nullptr;
    }
    return object;
}

void TReader::DoFixups() {
    for (size_t i = 0; i < FFixups.size(); ++i) {
        const TFixup& f = FFixups[i];
        // Its component went meanwhile.
        if (!f.Anchor) continue;
        TObject* object = ResolveFixup(f);
        const TPropInfo* info = object ? GetPropInfo(object, f.Prop) : nullptr;
        if (!info) continue;
        // Names are sought inside the form first. After that the part before the first dot is
        // taken as the root or a global component: Data.Table1 looks for Table1 within Data, and a
        // name without a dot stands for that component itself.
        TComponent* target = FindNestedComponent(FRoot, f.Name);
        if (!target) {
            std::string_view name = f.Name;
            size_t dot = name.find('.');
            std::string_view first = name.substr(0, dot);
            std::string_view rest = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
            TComponent* top = SameText(first, FRoot->Name()) ? FRoot : FindGlobalComponent(first);
            target = top && !rest.empty() ? FindNestedComponent(top, rest) : top;
        }
        if (!target) Error("Component " + f.Name + " not found for property " + f.Prop, f.Line);
        try {
            info->SetObject(object, target);
        } catch (Exception& e) {
            // All tokens have been taken by now, so the last line read would mislead. The line of
            // the reference is put in front, and tLocated keeps ReadRootComponent from adding
            // another.
            if (tLocated != &e) {
                e.SetMessage(Where(FSourceName, f.Line) + e.Message());
                tLocated = &e;
            }
            throw;
        }
    }
    FFixups.clear();
}
