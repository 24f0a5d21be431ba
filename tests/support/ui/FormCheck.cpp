#include "tests/support/ui/FormCheck.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <string_view>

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

TRegisteredClassCheck RoundTrip(const TClassInfo& Class, const std::function<void(TForm&)>& Furnish) {
    TForm* Holder = TForm::CreateNew(Application);
    TForm* Again = TForm::CreateNew(Application);
    TRegisteredClassCheck Check;
    Check.Problem = WhatWentWrong([&] {
        if (Furnish) Furnish(*Holder);
        auto* C = static_cast<TComponent*>(Class.Create(Holder));
        C->SetName("Probe");
        if (auto* Control = dynamic_cast<TControl*>(C)) Control->SetParent(Holder);
        const std::string Text = WriteComponentToText(Holder);
        ReadComponentFromText(Again, Text);
        const std::string Back = WriteComponentToText(Again);
        Check.Changed = LinesNotIn(Text, Back, "-");
        for (std::string& Line : LinesNotIn(Back, Text, "+")) Check.Changed.push_back(std::move(Line));
    });
    Again->Free();
    Holder->Free();
    return Check;
}
}  // namespace

std::map<std::string, TRegisteredClassCheck>
CheckRegisteredClasses(const std::function<void(TForm&)>& Furnish) {
    std::map<std::string, TRegisteredClassCheck> Result;
    for (const TClassInfo* Class : RegisteredClasses()) {
        TRegisteredClassCheck Check;
        Check.Problem = WhatWentWrong([&] { GetPropertyTable(*Class); });
        if (Check.Problem.empty() && Class->Factory && Class->InheritsFrom(&TComponent::StaticClassInfo()) &&
            !Class->InheritsFrom(&TCustomForm::StaticClassInfo()))
            Check = RoundTrip(*Class, Furnish);
        if (!Check.Problem.empty() || !Check.Changed.empty()) Result[Class->Name] = std::move(Check);
    }
    return Result;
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
