// Text filter expressions ("TNC='k' and TIPO='1'").
#include "platform/db/DbfFilter.h"

#include "platform/db/DbfInternal.h"
#include "platform/rtl/Strings.h"

// Compiles a text expression into a tree of small predicate nodes and runs that tree against raw
// record buffers. TParser reads one token ahead and descends through Expression, Term, Factor and
// Comparison; Comparison picks the node class from the field types, so type decisions and constant
// conversions happen once, before a record is seen. At evaluation the nodes fetch field values
// through TTextAccess or TScalarAccess, reduce the pair to a three-way result and let Holds apply
// the operator. The nodes refer to the table by plain reference, and TCompiled holds the shared
// pointer that keeps it alive.
TDbfRecordFilter TDbfFilter::AsRecordFilter(std::shared_ptr<const TDbfFilter> Filter) {
    return [Filter = std::move(Filter)](const char* Record) { return Filter->Matches(Record); };
}

namespace {

enum TOp { opEq, opNe, opLt, opGt, opLe, opGe };

// Gives the operator that keeps a comparison true once its sides are swapped: 5 < X becomes X > 5.
// Equality and inequality are symmetric and come back unchanged.
TOp Mirror(TOp Op) {
    switch (Op) {
    case opLt: return opGt;
    case opGt: return opLt;
    case opLe: return opGe;
    case opGe: return opLe;
    default: return Op;
    }
}

// Cmp is a three-way result of which just the sign counts, so it takes both Order3's -1, 0, 1 and
// the arbitrary magnitudes of string compare.
bool Holds(TOp Op, int Cmp) {
    switch (Op) {
    case opEq: return Cmp == 0;
    case opNe: return Cmp != 0;
    case opLt: return Cmp < 0;
    case opGt: return Cmp > 0;
    case opLe: return Cmp <= 0;
    case opGe: return Cmp >= 0;
    }
    return false;
}

// Built from < alone rather than a subtraction: 0.5 - 0.25 turned into an int would be 0 and pass
// for equal.
template <class T>
int Order3(T A, T B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Zero bytes at the end count as padding like blanks, and leading blanks stay. A text of nothing
// but padding gives an empty view. The result points into S's memory and copies nothing.
std::string_view TrimRightView(std::string_view S) {
    size_t e = S.size();
    while (e > 0 && (S[e - 1] == ' ' || S[e - 1] == '\0')) --e;
    return S.substr(0, e);
}

// --- the tree ---

class TFilterNode {
public:
    virtual ~TFilterNode() = default;
    // Record is the raw buffer of one row, laid out as the table the tree was compiled for; nodes
    // read it at that table's field offsets.
    virtual bool Eval(const char* Record) const = 0;
};

class TLogic : public TFilterNode {
public:
    TLogic(bool IsAnd, std::unique_ptr<TFilterNode> L, std::unique_ptr<TFilterNode> R)
        : FAnd(IsAnd), FL(std::move(L)), FR(std::move(R)) {}
    bool Eval(const char* Record) const override {
        // The right side is evaluated only when the left has not settled the result.
        return FAnd ? (FL->Eval(Record) && FR->Eval(Record)) : (FL->Eval(Record) || FR->Eval(Record));
    }

private:
    bool FAnd;
    std::unique_ptr<TFilterNode> FL, FR;
};

class TNot : public TFilterNode {
public:
    explicit TNot(std::unique_ptr<TFilterNode> N) : FN(std::move(N)) {}
    // Logic here has two values, not three: a comparison with a blank number is plain false, so
    // NOT over it is true. NOT (N = 5) therefore accepts rows where N is blank.
    bool Eval(const char* Record) const override { return !FN->Eval(Record); }

private:
    std::unique_ptr<TFilterNode> FN;
};

class TConstant : public TFilterNode {
public:
    explicit TConstant(bool V) : FV(V) {}
    bool Eval(const char*) const override { return FV; }

private:
    bool FV;
};

// The text of a field for comparing: no trailing blanks, folded when asked.
class TTextAccess {
public:
    // Field must be a valid index in Table. The offset and length are copied here so that the raw
    // path of Get needs no field lookup per record.
    TTextAccess(const TDbfTable& Table, int Field, bool Fold) : FTable(Table), FField(Field), FFold(Fold) {
        const TDbfFieldDef& f = Table.Field(Field);
        // Raw means the record's own bytes can be compared where they lie. Memo, logical, date and
        // numeric fields go through GetText instead, and folding needs a changed copy, so these
        // give up the shortcut.
        FRaw = f.Type != 'M' && f.Type != 'L' && f.Type != 'D' && f.Type != 'N' && f.Type != 'F' && !Fold;
        FOffset = f.Offset;
        FLength = size_t(f.Length);
    }
    // Gives a view of the text; Store holds it when it had to be made.
    std::string_view Get(const char* Record, std::string& Store) const {
        // This view points into Record and leaves Store untouched; on the other path the view
        // points into Store. The caller must keep both alive while it uses the result.
        if (FRaw) return TrimRightView(std::string_view(Record + FOffset, FLength));
        Store = FTable.GetText(Record, FField);
        // Trimmed before folding, so the constant, which Comparison also trims first and folds
        // afterwards, goes through the same steps.
        Store.resize(TrimRightView(Store).size());
        if (FFold) Store = AnsiUpperCase(Store);
        return Store;
    }

private:
    const TDbfTable& FTable;
    int FField;
    bool FFold;
    bool FRaw = true;
    int FOffset = 0;
    size_t FLength = 0;
};

class TTextCompare : public TFilterNode {
public:
    // Constant must arrive already trimmed, folded if Access folds, and without its '*'. Prefix
    // may be set only with opEq or opNe, since Eval treats every other operator as "does not start
    // with".
    TTextCompare(TTextAccess Access, TOp Op, std::string Constant, bool Prefix)
        : FAccess(std::move(Access)), FOp(Op), FConstant(std::move(Constant)), FPrefix(Prefix) {}
    bool Eval(const char* Record) const override {
        std::string store;
        std::string_view text = FAccess.Get(Record, store);
        if (FPrefix) {
            // The size test comes first because a shorter text cannot start with the constant. An
            // empty constant, left by '*' alone, matches every text, blank ones included.
            bool starts =
                text.size() >= FConstant.size() && text.compare(0, FConstant.size(), FConstant) == 0;
            return FOp == opEq ? starts : !starts;
        }
        // Bytes compare as unsigned values, so accented letters above 0x7F sort after the ASCII
        // ones, not by alphabet.
        return Holds(FOp, text.compare(FConstant));
    }

private:
    TTextAccess FAccess;
    TOp FOp;
    std::string FConstant;
    bool FPrefix;
};

class TTwoTexts : public TFilterNode {
public:
    TTwoTexts(TTextAccess A, TOp Op, TTextAccess B) : FA(std::move(A)), FOp(Op), FB(std::move(B)) {}
    bool Eval(const char* Record) const override {
        // Each side needs its own store: with a shared one, the second Get would overwrite the
        // text the first view points to.
        std::string sa, sb;
        return Holds(FOp, FA.Get(Record, sa).compare(FB.Get(Record, sb)));
    }

private:
    TTextAccess FA;
    TOp FOp;
    TTextAccess FB;
};

// Numbers, dates (as day numbers) and logicals (0/1) of a field.
class TScalarAccess {
public:
    TScalarAccess(const TDbfTable& Table, int Field)
        : FTable(Table), FField(Field), FType(Table.Field(Field).Type) {}
    // Returns false for a null value or a type with no scalar form, and V must not be used then.
    // Callers put this call on the left of && so that null makes the comparison false whatever the
    // operator, <> included.
    bool Get(const char* Record, double& V) const {
        bool null = false;
        switch (FType) {
        case 'N':
        case 'F': V = FTable.GetNumber(Record, FField, &null); return !null;
        case 'D': V = FTable.GetDate(Record, FField, &null); return !null;
        case 'L': V = FTable.GetBoolean(Record, FField) ? 1 : 0; return true;  // blank reads false
        default: return false;
        }
    }

private:
    const TDbfTable& FTable;
    int FField;
    char FType;
};

class TScalarCompare : public TFilterNode {
public:
    TScalarCompare(TScalarAccess Access, TOp Op, double Constant)
        : FAccess(Access), FOp(Op), FConstant(Constant) {}
    bool Eval(const char* Record) const override {
        double v;
        return FAccess.Get(Record, v) && Holds(FOp, Order3(v, FConstant));
    }

private:
    TScalarAccess FAccess;
    TOp FOp;
    double FConstant;
};

class TTwoScalars : public TFilterNode {
public:
    TTwoScalars(TScalarAccess A, TOp Op, TScalarAccess B) : FA(A), FOp(Op), FB(B) {}
    bool Eval(const char* Record) const override {
        double a, b;
        return FA.Get(Record, a) && FB.Get(Record, b) && Holds(FOp, Order3(a, b));
    }

private:
    TScalarAccess FA;
    TOp FOp;
    TScalarAccess FB;
};

// Serves IS [NOT] NULL as well as = '' and <> '' on numbers and dates. Unlike the scalar
// comparisons it can be true for a blank field.
class TBlankTest : public TFilterNode {
public:
    TBlankTest(const TDbfTable& Table, int Field, bool WantBlank)
        : FTable(Table), FField(Field), FWant(WantBlank) {}
    bool Eval(const char* Record) const override {
        bool blank = FTable.IsBlank(Record, FField);
        // A memo field may hold a reference in the record while the memo text itself is empty;
        // that counts as blank too. The memo is fetched only when the field is not blank already.
        if (!blank && FTable.Field(FField).Type == 'M') blank = FTable.GetMemo(Record, FField).empty();
        return blank == FWant;
    }

private:
    const TDbfTable& FTable;
    int FField;
    bool FWant;
};

class TCompiled : public TDbfFilter {
public:
    TCompiled(std::shared_ptr<const TDbfTable> Keep, std::unique_ptr<TFilterNode> Root)
        : FKeep(std::move(Keep)), FRoot(std::move(Root)) {}
    bool Matches(const char* Record) const override { return FRoot->Eval(Record); }

private:
    // Owns a share of the table because the nodes below hold bare references to it. Declared
    // before FRoot, it is destroyed after the tree.
    std::shared_ptr<const TDbfTable> FKeep;
    std::unique_ptr<TFilterNode> FRoot;
};

// --- the parser ---

struct TToken {
    enum TKind { tkEnd, tkLParen, tkRParen, tkOp, tkWord, tkName, tkString, tkNumber } Kind = tkEnd;
    std::string Text;
    TOp Op = opEq;
    size_t At = 0;
};

// One side of a comparison before the field's type is known. Text is filled for each kind of
// constant, so a number can still be compared as text, with its digits as written, against a
// character field.
struct TOperand {
    enum TKind { okField, okText, okNumber, okLogical } Kind = okText;
    int Field = -1;
    std::string Text;  // as written (the number's digits too)
    double Num = 0;
    bool Bool = false;
};

class TParser {
public:
    TParser(const TDbfTable& Table, std::string_view Text, TDbfFilterOptions Options)
        : FTable(Table), FText(Text), FOptions(Options) {}

    // Runs once per parser. Advance must come first, as the grammar methods expect FTok to hold
    // the first unread token, and each leaves it on the token after what it consumed.
    std::unique_ptr<TFilterNode> Parse() {
        Advance();
        auto root = Expression();
        // Expression stops at the first token it cannot use. In A=1 B=2 that is the word B, and
        // without this test the rest of the text would be silently ignored.
        if (FTok.Kind != TToken::tkEnd) Fail("sobra '" + FTok.Text + "'");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& Why) {
        // FTok.At is the zero-based start of the current token, so the message counts positions
        // from 1. The accented letters are written as single-byte escapes.
        DbfRaise(dbeFilterSyntax, "Expresi\xF3n de filtro no v\xE1lida \"" + std::string(FText) +
                                      "\": " + Why + " en la posici\xF3n " + std::to_string(FTok.At + 1));
    }
    static bool IsWordStart(char C) { return IsCharAlpha(C) || C == '_'; }
    static bool IsWordChar(char C) { return IsCharAlphaNumeric(C) || C == '_'; }

    // Replaces FTok with the next token and moves FAt past it. At the end of the text FTok keeps
    // the kind tkEnd, and further calls leave it so.
    void Advance() {
        while (FAt < FText.size() &&
               (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\r' || FText[FAt] == '\n'))
            ++FAt;
        FTok = TToken{};
        // Set before the token is read, so an error inside it, such as an unclosed quote, is
        // reported where the token starts.
        FTok.At = FAt;
        if (FAt >= FText.size()) return;
        char c = FText[FAt];
        if (c == '(' || c == ')') {
            FTok.Kind = c == '(' ? TToken::tkLParen : TToken::tkRParen;
            FTok.Text = std::string(1, c);
            ++FAt;
        } else if (c == '=' || c == '<' || c == '>') {
            FTok.Kind = TToken::tkOp;
            char n = FAt + 1 < FText.size() ? FText[FAt + 1] : '\0';
            if (c == '<' && n == '>') FTok.Op = opNe;
            else if (c == '<' && n == '=') FTok.Op = opLe;
            else if (c == '>' && n == '=') FTok.Op = opGe;
            else FTok.Op = c == '=' ? opEq : (c == '<' ? opLt : opGt);
            // Only the three two-character operators consume a second character; in =5 the
            // character after the sign belongs to the next token.
            size_t len = (FTok.Op == opNe || FTok.Op == opLe || FTok.Op == opGe) ? 2 : 1;
            FTok.Text = std::string(FText.substr(FAt, len));
            FAt += len;
        } else if (c == '\'' || c == '"') {
            FTok.Kind = TToken::tkString;
            ++FAt;
            while (true) {
                if (FAt >= FText.size()) Fail("un texto no est\xE1 cerrado");
                if (FText[FAt] == c) {
                    // A doubled quote adds one quote and reading goes on: 'D''Or' gives D'Or,
                    // while '' alone closes at once and gives an empty text. The other kind of
                    // quote needs no doubling.
                    if (FAt + 1 < FText.size() && FText[FAt + 1] == c) {
                        FTok.Text += c;
                        FAt += 2;
                        continue;
                    }
                    ++FAt;
                    break;
                }
                FTok.Text += FText[FAt++];
            }
        } else if (c == '[') {
            size_t close = FText.find(']', FAt);
            if (close == std::string_view::npos) Fail("un '[' no est\xE1 cerrado");
            // Brackets give tkName, which IsWord never matches, so a field called OR, NOT or TRUE
            // can be named as [OR], [NOT] or [TRUE]. The name is taken exactly as written, inner
            // blanks included.
            FTok.Kind = TToken::tkName;
            FTok.Text = std::string(FText.substr(FAt + 1, close - FAt - 1));
            FAt = close + 1;
        } else if ((c >= '0' && c <= '9') || c == '.' ||
                   (c == '-' && FAt + 1 < FText.size() &&
                    ((FText[FAt + 1] >= '0' && FText[FAt + 1] <= '9') || FText[FAt + 1] == '.'))) {
            FTok.Kind = TToken::tkNumber;
            // Steps over the first character unchecked, since it may be the minus sign, which the
            // loop does not accept. The loop also takes repeated points; whether the digits form a
            // number is decided by DbfParseNumber in Operand.
            size_t b = FAt++;
            while (FAt < FText.size() && ((FText[FAt] >= '0' && FText[FAt] <= '9') || FText[FAt] == '.'))
                ++FAt;
            FTok.Text = std::string(FText.substr(b, FAt - b));
        } else if (IsWordStart(c)) {
            FTok.Kind = TToken::tkWord;
            size_t b = FAt;
            while (FAt < FText.size() && IsWordChar(FText[FAt])) ++FAt;
            FTok.Text = std::string(FText.substr(b, FAt - b));
        } else {
            FTok.Text = std::string(1, c);
            Fail("sobra '" + FTok.Text + "'");
        }
    }
    bool IsWord(const char* W) const { return FTok.Kind == TToken::tkWord && SameText(FTok.Text, W); }

    std::unique_ptr<TFilterNode> Expression() {
        auto left = Term();
        while (IsWord("OR")) {
            Advance();
            // std::move(left) is only a cast here: left is emptied inside make_unique, after
            // Term() has returned. Chains lean left, so A OR B OR C becomes (A OR B) OR C.
            left = std::make_unique<TLogic>(false, std::move(left), Term());
        }
        return left;
    }
    std::unique_ptr<TFilterNode> Term() {
        auto left = Factor();
        while (IsWord("AND")) {
            Advance();
            left = std::make_unique<TLogic>(true, std::move(left), Factor());
        }
        return left;
    }
    std::unique_ptr<TFilterNode> Factor() {
        // Counts open NOTs and parentheses, which recurse here, and so bounds the parser's stack
        // use. Factors side by side do not add up, because each gives its level back on leaving.
        if (++FDepth > 200) Fail("la expresi\xF3n anida demasiados niveles");
        std::unique_ptr<TFilterNode> node;
        if (IsWord("NOT")) {
            Advance();
            // NOT takes just the next factor, so NOT A=1 AND B=2 reads as (NOT A=1) AND B=2.
            node = std::make_unique<TNot>(Factor());
        } else if (FTok.Kind == TToken::tkLParen) {
            Advance();
            node = Expression();
            if (FTok.Kind != TToken::tkRParen) Fail("falta un ')'");
            Advance();
        } else {
            node = Comparison();
        }
        --FDepth;
        return node;
    }
    TOperand Operand() {
        TOperand o;
        switch (FTok.Kind) {
        case TToken::tkString:
            o.Kind = TOperand::okText;
            o.Text = FTok.Text;
            break;
        case TToken::tkNumber:
            o.Kind = TOperand::okNumber;
            o.Text = FTok.Text;
            if (!DbfParseNumber(o.Text, o.Num)) Fail("n\xFAmero no v\xE1lido " + o.Text);
            break;
        case TToken::tkWord:
            if (SameText(FTok.Text, "TRUE") || SameText(FTok.Text, "FALSE")) {
                o.Kind = TOperand::okLogical;
                o.Bool = SameText(FTok.Text, "TRUE");
                // The letter lets a logical constant be compared with a character field, where
                // TRUE matches a stored T.
                o.Text.assign(1, o.Bool ? 'T' : 'F');
                break;
            }
            // A bare word other than TRUE or FALSE is a field name, handled like a bracketed one.
            [[fallthrough]];
        case TToken::tkName:
            o.Kind = TOperand::okField;
            o.Field = FTable.FieldIndex(FTok.Text);
            if (o.Field < 0)
                DbfRaise(dbeFieldNotFound, "No existe el campo '" + FTok.Text +
                                               "' de la expresi\xF3n de filtro \"" + std::string(FText) +
                                               "\"");
            break;
        default:
            Fail(FTok.Kind == TToken::tkEnd ? "falta un valor"
                                            : "falta un valor antes de '" + FTok.Text + "'");
        }
        Advance();
        return o;
    }

    // Parses one comparison and chooses its node. A field ends up on the left whenever there is
    // one, so the code after the swap deals with three cases: two constants, two fields, or a
    // field and a constant.
    std::unique_ptr<TFilterNode> Comparison() {
        TOperand a = Operand();
        if (IsWord("IS")) {
            Advance();
            bool negated = IsWord("NOT");
            if (negated) Advance();
            if (!IsWord("NULL")) Fail("falta NULL despu\xE9s de IS");
            Advance();
            // A constant is never null, not even an empty text: IS NULL gives false and IS NOT
            // NULL gives true.
            if (a.Kind != TOperand::okField) return std::make_unique<TConstant>(negated);
            return std::make_unique<TBlankTest>(FTable, a.Field, !negated);
        }
        if (FTok.Kind != TToken::tkOp)
            Fail(FTok.Kind == TToken::tkEnd ? "falta una comparaci\xF3n"
                                            : "falta una comparaci\xF3n antes de '" + FTok.Text + "'");
        TOp op = FTok.Op;
        Advance();
        TOperand b = Operand();
        if (a.Kind != TOperand::okField && b.Kind == TOperand::okField) {
            std::swap(a, b);
            op = Mirror(op);
        }
        if (a.Kind != TOperand::okField) {
            double x, y;
            // Two constants are settled at compile time, as numbers if both read as numbers, else
            // as texts: '10' > '9' is true, although as texts '10' would come first.
            bool numbers = DbfParseNumber(a.Text, x) && DbfParseNumber(b.Text, y);
            return std::make_unique<TConstant>(Holds(op, numbers ? Order3(x, y) : a.Text.compare(b.Text)));
        }
        const TDbfFieldDef& f = FTable.Field(a.Field);
        bool scalar = f.Type == 'N' || f.Type == 'F' || f.Type == 'D' || f.Type == 'L';
        if (b.Kind == TOperand::okField) {
            const TDbfFieldDef& g = FTable.Field(b.Field);
            bool numeric = (f.Type == 'N' || f.Type == 'F') && (g.Type == 'N' || g.Type == 'F');
            // N and F mix freely, while dates pair only with dates and logicals with logicals.
            // Other pairs, such as a date with a number, compare their texts.
            bool sameScalar = numeric || (f.Type == g.Type && scalar);
            if (sameScalar)
                return std::make_unique<TTwoScalars>(TScalarAccess(FTable, a.Field), op,
                                                     TScalarAccess(FTable, b.Field));
            return std::make_unique<TTwoTexts>(TTextAccess(FTable, a.Field, FOptions.CaseInsensitive), op,
                                               TTextAccess(FTable, b.Field, FOptions.CaseInsensitive));
        }
        if (!scalar) {
            // Trimmed before the '*' is looked for, so blanks after it do not hide it. A blank
            // before it stays: 'Ju *' needs a text starting with Ju and a blank, which a lone Ju,
            // trimmed itself, does not match.
            std::string constant(TrimRightView(b.Text));
            bool prefix = false;
            if ((op == opEq || op == opNe) && !FOptions.NoPartialCompare && !constant.empty() &&
                constant.back() == '*') {
                constant.pop_back();
                prefix = true;
            }
            if (FOptions.CaseInsensitive) constant = AnsiUpperCase(constant);
            return std::make_unique<TTextCompare>(TTextAccess(FTable, a.Field, FOptions.CaseInsensitive), op,
                                                  constant, prefix);
        }
        // A blank constant against a number or a date asks whether the field is blank.
        if (b.Kind == TOperand::okText && Trim(b.Text).empty() && f.Type != 'L') {
            if (op == opEq) return std::make_unique<TBlankTest>(FTable, a.Field, true);
            if (op == opNe) return std::make_unique<TBlankTest>(FTable, a.Field, false);
            // Nothing orders before or after a blank, so <, >, <= and >= with a blank constant
            // reject each record.
            return std::make_unique<TConstant>(false);
        }
        double value = 0;
        if (f.Type == 'L') {
            std::string t = Trim(b.Text);
            // Only the first letter decides, in either case: 'yes' gives 1 and 'False' gives 0. A
            // blank constant counts as F, in line with a blank logical field reading as false.
            char c = t.empty() ? 'F' : AsciiUpper(t[0]);
            if (b.Kind == TOperand::okNumber) value = b.Num != 0;
            else if (c == 'T' || c == 'Y') value = 1;
            else if (c == 'F' || c == 'N') value = 0;
            else Fail("'" + b.Text + "' no es un valor l\xF3gico para el campo " + f.Name);
        } else if (f.Type == 'D') {
            if (!ParseDateConstant(Trim(b.Text), value))
                Fail("'" + b.Text + "' no es una fecha para el campo " + f.Name);
        } else if (b.Kind == TOperand::okLogical || !DbfParseNumber(b.Text, value)) {
            Fail("'" + b.Text + "' no es un n\xFAmero para el campo " + f.Name);
        }
        return std::make_unique<TScalarCompare>(TScalarAccess(FTable, a.Field), op, value);
    }

    // Tries the text as it stands, then reorders the separated forms into year, month, day:
    // 2024-01-31 and 31/01/2024 both become 20240131. The size test comes first so that the fixed
    // positions exist. Day is meaningful only when this returns true.
    static bool ParseDateConstant(const std::string& T, double& Day) {
        if (DbfParseDate(T, Day)) return true;
        if (T.size() == 10 && T[4] == '-' && T[7] == '-')
            return DbfParseDate(T.substr(0, 4) + T.substr(5, 2) + T.substr(8, 2), Day);
        if (T.size() == 10 && T[2] == '/' && T[5] == '/')
            return DbfParseDate(T.substr(6, 4) + T.substr(3, 2) + T.substr(0, 2), Day);
        return false;
    }

    const TDbfTable& FTable;
    // A view of the caller's text, so the parser must not outlive it. The nodes keep their own
    // copies of the constants.
    std::string_view FText;
    TDbfFilterOptions FOptions;
    size_t FAt = 0;
    TToken FTok;
    int FDepth = 0;
};

}  // namespace

// Table must already be owned by a shared_ptr, because shared_from_this throws otherwise.
// Expression is needed only during the call. A syntax error or an unknown field leaves by
// exception, so the result is never null.
std::shared_ptr<const TDbfFilter> DbfCompileFilter(const TDbfTable& Table, std::string_view Expression,
                                                   TDbfFilterOptions Options) {
    TParser parser(Table, Expression, Options);
    auto root = parser.Parse();
    return std::make_shared<TCompiled>(Table.shared_from_this(), std::move(root));
}
