/*
 * Turns a component and its children into form text. WriteRootComponent starts an empty text and
 * WriteComponent recurses, writing an object's properties before its children. After the listed
 * properties, WriteProperties leaves the prefix and indent in members for DefineProperty and
 * DefineBinaryProperty. During a DefineProperty callback the value writers build a tree of nodes,
 * reached through FValues and FOpenLists, which is laid out once the callback has returned;
 * outside one they throw. A value that the form cannot express ends the write with EWriteError.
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

// A value written by a DefineProperty writer: a scalar as it will stand in
// the file, or a list. Kept whole until the property ends, so that a list is
// put on one line when it fits and one item a line when it does not.
struct TWriter::TNode {
    // Selects the member in use: Items for a list, Text for a scalar.
    bool IsList = false;
    AnsiString Text;
    std::vector<TNode> Items;
};

namespace {
// The column at which lists are broken. A single scalar is not split, however long it is.
constexpr size_t kWidth = 100;
// Two digits a byte, so a full line holds 32 bytes.
constexpr size_t kHexPerLine = 64;

// Count must not be negative: the cast would turn it into an enormous length.
AnsiString Spaces(int Count) { return AnsiString(static_cast<size_t>(Count), ' '); }

bool IsIdent(std::string_view S) {
    auto start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (S.empty() || !start(S[0])) return false;
    for (char c : S.substr(1))
        if (!start(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// Printable ASCII in quotes, every other byte as #nnn: 'Atenci'#243'n'.
AnsiString QuoteText(std::string_view S) {
    // The loop below would write nothing at all for an empty text.
    if (S.empty()) return "''";
    AnsiString out;
    bool quoted = false;
    for (char c : S) {
        // Where char is signed, byte 243 would otherwise be negative and come out as #-13.
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u <= 126) {
            if (!quoted) out += '\'';
            quoted = true;
            out += c;
            // A quote inside the text is doubled: Don't becomes 'Don''t'.
            if (c == '\'') out += '\'';
        } else {
            // The quotes close before a number and open again after it: A, line feed, B becomes
            // 'A'#10'B'.
            if (quoted) out += '\'';
            quoted = false;
            out += '#' + IntToStr(u);
        }
    }
    if (quoted) out += '\'';
    return out;
}

// The shortest text that reads back as the same value of the property's type.
AnsiString FloatText(long double Value, TFloatType Type) {
    // Tested first, because to_chars would write these as words instead of failing.
    if (!std::isfinite(Value))
        throw EWriteError("A form cannot hold the number " +
                          AnsiString(std::isnan(Value) ? "NaN" : "infinity"));
    char buffer[64];
    std::to_chars_result r;
    // Narrowing before formatting keeps the text short: a single 0.1 gives "0.1", not the longer
    // digits of its widened value.
    if (Type == ftSingle) r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(Value));
    else if (Type == ftExtended) r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    else r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(Value));
    // to_chars adds no terminating zero, so the length comes from r.ptr.
    AnsiString text(buffer, r.ptr);
    // A float keeps a point or an exponent, so a list read back tells it from an integer.
    if (text.find_first_of(".e") == AnsiString::npos) text += ".0";
    return text;
}

}  // namespace

// The whole node on one line, nested lists included: "(1 (2 3))", or "()" for an empty list.
// AppendNode also uses it to measure.
AnsiString TWriter::Flat(const TNode& Node) {
    if (!Node.IsList) return Node.Text;
    AnsiString out = "(";
    for (size_t i = 0; i < Node.Items.size(); ++i) {
        if (i) out += ' ';
        out += Flat(Node.Items[i]);
    }
    return out + ")";
}

void TWriter::AppendNode(AnsiString& Out, const TNode& Node, int Indent) {
    // Without a line break rfind gives npos, and adding 1 wraps it to 0, so the column is then the
    // whole length.
    auto column = [&Out] { return Out.size() - (Out.rfind('\n') + 1); };
    AnsiString flat = Flat(Node);
    // Scalars and empty lists have no place to break, so they go out flat even past the width.
    if (!Node.IsList || column() + flat.size() <= kWidth || Node.Items.empty()) {
        Out += flat;
        return;
    }
    // A list of texts (the lines of a string list) reads best one a line;
    // any other list is filled line by line.
    bool texts = std::all_of(Node.Items.begin(), Node.Items.end(), [](const TNode& Item) {
        // QuoteText output begins with a quote or #, which numbers, Booleans and identifiers do
        // not.
        return !Item.IsList && (Item.Text[0] == '\'' || Item.Text[0] == '#');
    });
    Out += '(';
    for (size_t i = 0; i < Node.Items.size(); ++i) {
        const TNode& item = Node.Items[i];
        // In a list of texts even the first item starts a new line. In other lists the first item
        // follows the bracket, and a later one moves down when a space and its flat text would
        // pass column 100; a nested list still too long there is broken up by the recursion.
        if (texts || (i > 0 && column() + 1 + Flat(item).size() > kWidth)) {
            Out += '\n' + Spaces(Indent + 2);
        } else if (i > 0) {
            Out += ' ';
        }
        AppendNode(Out, item, Indent + 2);
    }
    Out += ')';
}

namespace {
// any_cast matches the exact type, without conversions: a short or an unsigned value, like an
// empty one, reaches the throw. A null character pointer is written as an empty text. Name is used
// for messages only.
AnsiString VariantText(const std::any& Value, const AnsiString& Name) {
    if (const auto* s = std::any_cast<AnsiString>(&Value)) return QuoteText(*s);
    if (const auto* s = std::any_cast<const char*>(&Value)) return QuoteText(*s ? *s : "");
    if (const auto* b = std::any_cast<bool>(&Value)) return *b ? "True" : "False";
    if (const auto* i = std::any_cast<int>(&Value)) return IntToStr(*i);
    if (const auto* i = std::any_cast<int64_t>(&Value)) return IntToStr(*i);
    if (const auto* d = std::any_cast<double>(&Value)) return FloatText(*d, ftDouble);
    if (const auto* f = std::any_cast<float>(&Value)) return FloatText(*f, ftSingle);
    if (const auto* e = std::any_cast<long double>(&Value)) return FloatText(*e, ftExtended);
    throw EWriteError("Property " + Name + " holds a value of a kind a form cannot hold");
}

// Clears a state flag on the way out, also when the write fails.
class TStateScope {
public:
    TStateScope(TComponentState& State, TComponentStateFlag Flag) : FState(State), FFlag(Flag) {
        FState.Include(Flag);
    }
    // The flag is cleared even if it was set before the scope began, so scopes for the same flag
    // on one component must not be nested.
    ~TStateScope() { FState.Exclude(FFlag); }
    TStateScope(const TStateScope&) = delete;
    TStateScope& operator=(const TStateScope&) = delete;

private:
    TComponentState& FState;
    TComponentStateFlag FFlag;
};
}  // namespace

TWriter::TWriter() = default;
TWriter::~TWriter() = default;

AnsiString TWriter::WriteRootComponent(TComponent* Root) {
    FRoot = Root;
    // An earlier run leaves this moved from, or half written if it threw.
    FText.clear();
    WriteComponent(Root, 0);
    return std::move(FText);
}

// The line break must stay the last character: WriteProperties inserts the ">" of a collection
// just before it.
void TWriter::WriteLine(int Indent, std::string_view Text) {
    FText += Spaces(Indent);
    FText += Text;
    FText += '\n';
}

void TWriter::WriteComponent(TComponent* Component, int Indent) {
    // Each level adds 2 to the indent, so half of it is the depth, with the root at 0.
    if (Indent / 2 > FormMaxDepth) throw EWriteError("Components nested too deeply under " + FRoot->Name());
    TStateScope writing(Component->FComponentState, csWriting);
    const AnsiString& name = Component->Name();
    // A component without a name is written by its class alone, as "object TPanel".
    WriteLine(Indent,
              "object " + (name.empty() ? Component->ClassName() : name + ": " + Component->ClassName()));
    WriteProperties(Component, AnsiString(), Indent + 2, 0);
    Component->GetChildren([&](TComponent* Child) { WriteComponent(Child, Indent + 2); }, FRoot);
    WriteLine(Indent, "end");
}

// Prefix is the path of the sub-object, so that with "Font." a property Size is written as
// "Font.Size". Depth counts sub-objects and collections within one component; it starts again at 0
// for each child component.
void TWriter::WriteProperties(TPersistent* Instance, const AnsiString& Prefix, int Indent, int Depth) {
    if (Depth > FormMaxDepth) throw EWriteError("Sub-objects nested too deeply at " + Prefix);
    for (const TPropInfo* info : GetPropList(Instance)) {
        if (!info->IsStored(Instance)) continue;
        AnsiString name = Prefix + info->Name();
        // Objects are dealt with before the test for writable properties: a sub-object behind a
        // read-only property still has properties of its own to write. Only a reference to a
        // component needs a writable property.
        if (info->Kind() == tkClass) {
            TObject* object = info->GetObject(Instance);
            if (!object) continue;
            // Must come before the TPersistent case: a component is persistent too, and would be
            // written out in place instead of by name.
            if (auto* component = dynamic_cast<TComponent*>(object)) {
                if (info->IsWritable()) WriteLine(Indent, name + " = " + ReferenceName(component));
            } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
                // Besides leaving out an empty list, this guarantees that the text ends with an
                // item's "end" line when the bracket is inserted below.
                if (collection->Count() == 0) continue;
                WriteLine(Indent, name + " = <");
                WriteCollection(collection, Indent + 2, Depth + 1);
                // Goes in before the final line break, so the last item closes with "end>".
                FText.insert(FText.size() - 1, ">");
            } else if (auto* persistent = dynamic_cast<TPersistent*>(object)) {
                WriteProperties(persistent, name + ".", Indent, Depth + 1);
            }
            continue;
        }
        if (!info->IsWritable() || info->IsDefaultValue(Instance)) continue;
        AnsiString value;
        switch (info->Kind()) {
        case tkInteger:
            // A value with a registered identifier is written by it, any other as a number.
            if (!IntToIdent(info->PropType(), info->GetOrd(Instance), value))
                value = IntToStr(info->GetOrd(Instance));
            break;
        case tkInt64: value = IntToStr(info->GetInt64(Instance)); break;
        case tkChar: value = QuoteText(AnsiString(1, static_cast<char>(info->GetOrd(Instance)))); break;
        case tkEnumeration: value = info->GetEnum(Instance); break;
        case tkFloat: value = FloatText(info->GetFloat(Instance), info->PropType().FloatType); break;
        case tkString:
        case tkLString:
        case tkWString: value = QuoteText(info->GetStr(Instance)); break;
        case tkSet: value = "[" + StringReplace(info->GetSet(Instance), ",", ", ", rfReplaceAll) + "]"; break;
        case tkMethod: {
            // A handler set in code has no name to write; it is set again by that code.
            TMethod method = info->GetMethod(Instance);
            if (method.Name().empty()) continue;
            // The name is written without quotes, so anything but an identifier would break the
            // syntax of the line.
            if (!IsIdent(method.Name()))
                throw EWriteError("Handler name " + QuoteText(method.Name()) + " of " + name +
                                  " is no identifier");
            value = method.Name();
            break;
        }
        case tkVariant: value = VariantText(info->GetVariant(Instance), name); break;
        case tkClass: continue;
        }
        WriteLine(Indent, name + " = " + value);
    }
    // Set after the loop, not before it: the nested calls for sub-objects and collection items
    // overwrite both members.
    FPrefix = Prefix;
    FIndent = Indent;
    DefineAllProperties(Instance);
}

void TWriter::WriteCollection(TCollection* Collection, int Indent, int Depth) {
    for (int i = 0; i < Collection->Count(); ++i) {
        WriteLine(Indent, "item");
        // An item starts with an empty prefix, since its properties stand in a block of their own,
        // but it carries the depth on so that nested collections stay limited.
        WriteProperties(Collection->Items(i), AnsiString(), Indent + 2, Depth);
        WriteLine(Indent, "end");
    }
}

// Builds the path by which a component is found from the root. One owned by the root is "Button1";
// one owned by the root's Frame1 is "Frame1.Button1". Outside the root, the path starts at the
// first owner that is known globally.
AnsiString TWriter::ReferenceName(TComponent* Component) const {
    auto unreachable = [&] {
        throw EWriteError("Component " +
                          (Component->Name().empty() ? Component->ClassName() : Component->Name()) +
                          " cannot be named from " + FRoot->ClassName());
    };
    if (Component == FRoot && !FRoot->Name().empty()) return FRoot->Name();
    if (Component->Name().empty()) unreachable();
    AnsiString path = Component->Name();
    for (TComponent* owner = Component->Owner(); owner; owner = owner->Owner()) {
        if (owner == FRoot) return path;
        // An owner without a name leaves a gap that no path can express.
        if (owner->Name().empty()) break;
        path = owner->Name() + "." + path;
        // Comparing the pointer makes sure that the global name leads to this very owner and not
        // to another of the same name.
        if (FindGlobalComponent(owner->Name()) == owner) return path;
    }
    // This throws, so the return after it is not reached.
    unreachable();
    return path;
}

// --- values of DefineProperty writers ---

void TWriter::AddValue(TNode Node) {
    // FValues is set only while DefineProperty runs its callback. The value then goes to the
    // innermost open list, or to the top level when none is open.
    if (!FValues) throw EWriteError("A value written outside a property");
    (FOpenLists.empty() ? *FValues : *FOpenLists.back()).push_back(std::move(Node));
}

void TWriter::WriteListBegin() {
    AddValue(TNode{true, {}, {}});
    // Finds the vector that AddValue has just appended to, so its last element is the new list.
    // The pointer kept to its Items stays valid while the list is open, because new values go into
    // the innermost list and the vectors around it do not grow until it is closed.
    std::vector<TNode>& target = FOpenLists.empty() ? *FValues : *FOpenLists.back();
    FOpenLists.push_back(&target.back().Items);
}

void TWriter::WriteListEnd() {
    if (FOpenLists.empty()) throw EWriteError("A list ended that was not begun");
    FOpenLists.pop_back();
}

void TWriter::WriteString(std::string_view Value) { AddValue(TNode{false, QuoteText(Value), {}}); }

void TWriter::WriteInteger(int64_t Value) { AddValue(TNode{false, IntToStr(Value), {}}); }

// The type of the property is not known here, so the digits are those that a long double needs.
void TWriter::WriteFloat(long double Value) { AddValue(TNode{false, FloatText(Value, ftExtended), {}}); }

void TWriter::WriteBoolean(bool Value) { AddValue(TNode{false, Value ? "True" : "False", {}}); }

void TWriter::WriteIdent(std::string_view Ident) {
    if (!IsIdent(Ident)) throw EWriteError(QuoteText(Ident) + " is no identifier");
    AddValue(TNode{false, AnsiString(Ident), {}});
}

void TWriter::WriteChar(char Value) { AddValue(TNode{false, QuoteText(std::string_view(&Value, 1)), {}}); }

// The line is built apart from FText, with its indent and name, so that AppendNode counts columns
// from the true start of the line.
void TWriter::WriteNodeProperty(const AnsiString& Name, int Indent, const TNode& Node) {
    AnsiString line = Spaces(Indent) + Name + " = ";
    AppendNode(line, Node, Indent);
    FText += line;
    FText += '\n';
}

void TWriter::DefineProperty(std::string_view Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
    if (!HasData || !WriteData) return;
    AnsiString name = FPrefix + AnsiString(Name);
    std::vector<TNode> values;
    // Points at a local vector, so it must be cleared on every way out, including when the
    // callback throws.
    FValues = &values;
    FOpenLists.clear();
    try {
        WriteData(*this);
    } catch (...) {
        FValues = nullptr;
        FOpenLists.clear();
        throw;
    }
    FValues = nullptr;
    // Noted before the lists are cleared, so that the members are reset before the error is
    // raised.
    bool open = !FOpenLists.empty();
    FOpenLists.clear();
    if (open) throw EWriteError("A list of " + name + " was not ended");
    // Several values must be wrapped in one list by the callback; writing none is an error as
    // well.
    if (values.size() != 1)
        throw EWriteError(name + " wrote " + IntToStr(static_cast<int64_t>(values.size())) +
                          " values instead of one");
    WriteNodeProperty(name, FIndent, values[0]);
}

void TWriter::DefineBinaryProperty(std::string_view Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
    if (!HasData || !WriteData) return;
    TMemoryStream stream;
    WriteData(stream);
    AnsiString bytes = stream.DataString();
    AnsiString line = FPrefix + AnsiString(Name) + " = {";
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // True at the first byte too, which puts the opening "Name = {" on a line of its own. With
        // 33 bytes there follow a line of 64 digits and a line of 2 digits with the closing brace.
        if (i % (kHexPerLine / 2) == 0) {
            WriteLine(FIndent, line);
            line = Spaces(2);
        }
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The high half comes first, so byte 243 is written as F3.
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    // Without bytes the opening is still pending here, and the property becomes "Name = {}" on one
    // line.
    WriteLine(FIndent, line + "}");
}
