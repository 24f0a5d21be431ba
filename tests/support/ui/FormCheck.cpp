#include "tests/support/ui/FormCheck.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <sstream>
#include <string_view>
#include <variant>

#include "platform/classes/Collection.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Properties.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "tests/support/ui/ScreenSession.h"

namespace {
// What Action raised, or "" when it ran through.
std::string WhatWentWrong(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const Exception& E) {
        return std::string(E.ClassName()) + ": " + E.Message();
    } catch (const std::exception& E) {
        return E.what();
    }
    return {};
}

// What a form file's own class reading it says, or "" when all is well.
std::string CheckForm(const ZelmorResourceEntry& Entry) {
    std::string_view ClassName = FormRootClass({Entry.Data, Entry.Size});
    if (ClassName.empty()) return "no form: it does not start with an object";
    const TClassInfo* Class = GetClass(ClassName);
    if (!Class) return "its class " + std::string(ClassName) + " is not registered";
    if (!Class->InheritsFrom(&TCustomForm::StaticClassInfo()) || Class == &TForm::StaticClassInfo())
        return "its root is a " + std::string(ClassName) + ": a screen has a form class of its own";
    TResource Own;
    if (!FindResource(rkForm, ClassName, Own) || std::string_view(Own.Path) != Entry.Path)
        return std::string(ClassName) + " reads " + (Own.Path ? Own.Path : "no form") + " in its place";
    return WhatWentWrong([Class] { static_cast<TComponent*>(Class->Create(Application))->Free(); });
}
}  // namespace

namespace {
// The lines of A that B lacks, each with Mark before it, trimmed.
std::vector<std::string> LinesNotIn(const std::string& A, const std::string& B, const char* Mark) {
    auto Lines = [](const std::string& Text) {
        std::vector<std::string> Result;
        std::istringstream In(Text);
        for (std::string Line; std::getline(In, Line);)
            Result.push_back(Line.substr(Line.find_first_not_of(' ')));
        return Result;
    };
    const std::vector<std::string> Others = Lines(B);
    std::vector<std::string> Result;
    for (const std::string& Line : Lines(A))
        if (std::find(Others.begin(), Others.end(), Line) == Others.end()) Result.push_back(Mark + Line);
    return Result;
}

// A class whose objects a form file holds as components of a form.
bool IsFormComponentClass(const TClassInfo& Class) {
    return Class.Factory && Class.InheritsFrom(&TComponent::StaticClassInfo()) &&
           !Class.InheritsFrom(&TCustomForm::StaticClassInfo());
}

// A component of Class, new on a form that Furnish has given what such
// components need there and named Probe, is handed to Change, written out
// and read into a second form; Check then sees the text and both forms.
// What raised on the way, or "".
std::string ThroughAFormFile(const TClassInfo& Class, const std::function<void(TForm&)>& Furnish,
                             const std::function<void(TComponent&)>& Change,
                             const std::function<void(const std::string&, TComponent&, TForm&)>& Check) {
    TForm* Holder = TForm::CreateNew(Application);
    TForm* Again = TForm::CreateNew(Application);
    const std::string Problem = WhatWentWrong([&] {
        if (Furnish) Furnish(*Holder);
        auto* C = static_cast<TComponent*>(Class.Create(Holder));
        C->SetName("Probe");
        if (auto* Control = dynamic_cast<TControl*>(C)) Control->SetParent(Holder);
        if (Change) Change(*C);
        const std::string Text = WriteComponentToText(Holder);
        ReadComponentFromText(Again, Text);
        if (Check) Check(Text, *C, *Again);
    });
    Again->Free();
    Holder->Free();
    return Problem;
}

TRegisteredClassCheck RoundTrip(const TClassInfo& Class, const std::function<void(TForm&)>& Furnish) {
    TRegisteredClassCheck Check;
    Check.Problem =
        ThroughAFormFile(Class, Furnish, {}, [&](const std::string& Text, TComponent&, TForm& Again) {
            const std::string Back = WriteComponentToText(&Again);
            Check.Changed = LinesNotIn(Text, Back, "-");
            for (std::string& Line : LinesNotIn(Back, Text, "+")) Check.Changed.push_back(std::move(Line));
        });
    return Check;
}
}  // namespace

std::map<std::string, TRegisteredClassCheck>
CheckRegisteredClasses(const std::function<void(TForm&)>& Furnish) {
    std::map<std::string, TRegisteredClassCheck> Result;
    for (const TClassInfo* Class : RegisteredClasses()) {
        TRegisteredClassCheck Check;
        Check.Problem = WhatWentWrong([&] { GetPropertyTable(*Class); });
        if (Check.Problem.empty() && IsFormComponentClass(*Class)) Check = RoundTrip(*Class, Furnish);
        if (!Check.Problem.empty() || !Check.Changed.empty()) Result[Class->Name] = std::move(Check);
    }
    return Result;
}

namespace {
// A value a user could give a property: a number, a text or a real number.
using TValue = std::variant<int64_t, AnsiString, long double>;

// An ordinal value of the property's type as a form file names it.
std::string OrdinalText(const TTypeInfo& Type, int64_t Value) {
    switch (Type.Kind) {
    case tkChar: return "#" + std::to_string(Value);
    case tkEnumeration: return GetEnumName(Type, Value);
    case tkSet: return SetToString(Type, static_cast<uint32_t>(Value), true);
    default: {
        AnsiString Ident;
        return IntToIdent(Type, Value, Ident) ? std::string(Ident) : std::to_string(Value);
    }
    }
}

// A real number as close as the property's type holds it, in its shortest
// text: a double set 0.1 holds "0.1", though not the long double 0.1.
std::string FloatText(const TTypeInfo& Type, long double Value) {
    char Buffer[64];
    std::to_chars_result End;
    if (Type.FloatType == ftSingle)
        End = std::to_chars(Buffer, Buffer + sizeof Buffer, static_cast<float>(Value));
    else if (Type.FloatType == ftExtended) End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    else End = std::to_chars(Buffer, Buffer + sizeof Buffer, static_cast<double>(Value));
    return std::string(Buffer, End.ptr);
}

// The property's value in an object, a text quoted.
std::string ValueText(const TPropInfo& Info, TObject* Instance) {
    if (!Instance) return "no object";
    if (tkStrings.Contains(Info.Kind())) return "'" + std::string(Info.GetStr(Instance)) + "'";
    if (Info.Kind() == tkFloat) return FloatText(Info.PropType(), Info.GetFloat(Instance));
    return OrdinalText(Info.PropType(), Info.GetInt64(Instance));
}

// Values other than the property's in Instance, as a user could set them:
// the next number or name, the other elements of a set, a character and a
// text that a form file must quote, a colour of its own and a named one, a
// real number that binary holds exactly and one with a fraction it does not.
std::vector<TValue> OtherValues(const TPropInfo& Info, TObject* Instance) {
    const TTypeInfo& Type = Info.PropType();
    switch (Info.Kind()) {
    case tkString:
    case tkLString:
    case tkWString: {
        // A component's name is an identifier.
        if (Info.Name() == "Name") return {AnsiString("Renamed")};
        const AnsiString Text = "L\xEDnea 'dos'";
        return {Info.GetStr(Instance) == Text ? AnsiString("otra") : Text};
    }
    case tkChar: return {Info.GetOrd(Instance) == 0xF1 ? int64_t{'X'} : int64_t{0xF1}};
    case tkSet: return {~Info.GetOrd(Instance) & Type.MaxValue};
    case tkEnumeration: {
        const int64_t Value = Info.GetOrd(Instance);
        return {Value < Type.MaxValue ? Value + 1 : Type.MinValue};
    }
    case tkFloat: {
        const std::string Value = ValueText(Info, Instance);
        std::vector<TValue> Values;
        for (long double Other : {2.5L, 1234.5678L})
            if (FloatText(Type, Other) != Value) Values.push_back(Other);
        return Values;
    }
    default: {
        const int64_t Value = Info.GetInt64(Instance);
        std::vector<TValue> Values;
        AnsiString Ident;
        for (const TIdentMapEntry& Named : Type.Idents)
            if (Named.Value != Value && Named.Value >= Type.MinValue && Named.Value <= Type.MaxValue) {
                Values.push_back(Named.Value);
                break;
            }
        int64_t Plain = Type.Name == "TColor" ? 0x336699 : Value < Type.MaxValue ? Value + 1 : Value - 1;
        while (Plain != Value && IntToIdent(Type, Plain, Ident) && Plain < Type.MaxValue) ++Plain;
        Values.push_back(Plain);
        return Values;
    }
    }
}

// A property reached from a component through the objects it owns and a
// form file writes as part of it ("Font.Size"): the class properties that
// lead there, then the property itself, and a value to set it to.
struct TPropertyTry {
    std::vector<const TPropInfo*> Steps;
    const TPropInfo* Info;
    TValue Value;

    std::string Path() const {
        std::string Result;
        for (const TPropInfo* Step : Steps) Result += std::string(Step->Name()) + ".";
        return Result + std::string(Info->Name());
    }
    // The object of Component that has the property; null when a step holds none.
    TObject* Holder(TComponent& Component) const {
        TObject* Instance = &Component;
        for (const TPropInfo* Step : Steps)
            if (Instance) Instance = Step->GetObject(Instance);
        return Instance;
    }
};

// The objects a component owns that a form file writes property by property
// (its font, its frame, its picture's options): not another component, which
// it names, nor a collection, which it writes item by item.
bool IsOwnPart(TObject* Object) {
    return dynamic_cast<TPersistent*>(Object) && !dynamic_cast<TComponent*>(Object) &&
           !dynamic_cast<TCollection*>(Object);
}

// The tries of each writable simple property of Instance and, Levels deep,
// of the objects it owns.
void CollectTries(TObject* Instance, std::vector<const TPropInfo*>& Steps, int Levels,
                  std::vector<TPropertyTry>& Tries) {
    const TTypeKinds Simple{tkInteger, tkInt64,  tkChar,    tkEnumeration, tkSet,
                            tkFloat,   tkString, tkLString, tkWString};
    for (const TPropInfo* Info : GetPropList(Instance, Simple + TTypeKinds{tkClass})) {
        if (Info->Kind() == tkClass) {
            TObject* Part = Info->GetObject(Instance);
            if (Levels == 0 || !IsOwnPart(Part)) continue;
            Steps.push_back(Info);
            CollectTries(Part, Steps, Levels - 1, Tries);
            Steps.pop_back();
        } else if (Info->IsWritable()) {
            for (TValue& Value : OtherValues(*Info, Instance))
                Tries.push_back({Steps, Info, std::move(Value)});
        }
    }
}
}  // namespace

TPropertySweep CheckPublishedProperties(const std::function<void(TForm&)>& Furnish,
                                        const std::function<void(TComponent&)>& Place) {
    TPropertySweep Result;
    for (const TClassInfo* Class : RegisteredClasses()) {
        if (!IsFormComponentClass(*Class) || !WhatWentWrong([&] { GetPropertyTable(*Class); }).empty() ||
            !RoundTrip(*Class, Furnish).Problem.empty())
            continue;
        // The values to try, each other than the property's on a new component.
        std::vector<TPropertyTry> Tries;
        bool Written = false;
        ThroughAFormFile(
            *Class, Furnish,
            [&](TComponent& C) {
                if (Place) Place(C);
                std::vector<const TPropInfo*> Steps;
                CollectTries(&C, Steps, 2, Tries);
            },
            [&](const std::string&, TComponent& C, TForm& Again) {
                Written = Again.FindComponent(C.Name());
            });
        if (!Written) {
            Result.Unwritten.push_back(Class->Name);
            continue;
        }
        ++Result.Classes;
        for (const TPropertyTry& Try : Tries) {
            const TPropInfo* Info = Try.Info;
            std::string Set, Held, Read;
            std::string Refused;
            const std::string Problem = ThroughAFormFile(
                *Class, Furnish,
                [&](TComponent& C) {
                    if (Place) Place(C);
                    TObject* Holder = Try.Holder(C);
                    Refused = WhatWentWrong([&] {
                        if (const auto* Text = std::get_if<AnsiString>(&Try.Value)) {
                            Set = "'" + std::string(*Text) + "'";
                            Info->SetStr(Holder, *Text);
                        } else if (const auto* Real = std::get_if<long double>(&Try.Value)) {
                            Set = FloatText(Info->PropType(), *Real);
                            Info->SetFloat(Holder, *Real);
                        } else {
                            Set = OrdinalText(Info->PropType(), std::get<int64_t>(Try.Value));
                            Info->SetInt64(Holder, std::get<int64_t>(Try.Value));
                        }
                    });
                    Held = ValueText(*Info, Try.Holder(C));
                },
                [&](const std::string&, TComponent& C, TForm& Again) {
                    TComponent* Back = Again.FindComponent(C.Name());
                    Read = Back ? ValueText(*Info, Try.Holder(*Back)) : "no component";
                });
            std::string What;
            if (!Refused.empty()) What = "setting it raised " + Refused;
            else if (!Problem.empty()) What = "set " + Set + ", the form file raised " + Problem;
            else if (Held != Set || Read != Held)
                What = "set " + Set + ", holds " + Held + ", reads back " + Read;
            ++Result.Tries;
            if (!Try.Steps.empty()) ++Result.PartTries;
            if (Info->Kind() == tkFloat) ++Result.RealTries;
            if (!What.empty()) Result.Losses.push_back({Class, Try.Path(), What});
        }
    }
    return Result;
}

TForm* ThroughFormFile(TComponent* Holder, AnsiString& Text) {
    Text = WriteComponentToText(Holder);
    TForm* Back = TForm::CreateNew(Application);
    ReadComponentFromText(Back, Text);
    return Back;
}

TFormCheck CheckFormResources(const ZelmorResourceEntry* Table) {
    TFormCheck Result;
    TResourceScope First(Table);
    for (const ZelmorResourceEntry* E = Table; E->Path; ++E) {
        std::string_view Path = E->Path;
        if (!Path.starts_with("forms/") || Path.find('/', 6) != std::string_view::npos) continue;
        ++Result.Forms;
        std::string Problem = CheckForm(*E);
        if (!Problem.empty()) Result.Problems.push_back(std::string(Path) + ": " + Problem);
    }
    return Result;
}
