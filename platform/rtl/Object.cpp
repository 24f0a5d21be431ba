/*
 * Answers questions about class ancestry, creates objects from class metadata, and keeps a
 * process-wide map from names to that metadata. A class's TClassInfo is built once, on first use,
 * so its address serves as its identity, and Parent links lead up to TObject, whose null parent
 * ends the walk. Lookup by name finds a class only after RegisterClass has entered it.
 */
#include "platform/rtl/Object.h"

#include <map>
#include <mutex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

const TClassInfo& TObject::StaticClassInfo() {
    static const TClassInfo info{"TObject", nullptr, nullptr, nullptr};
    return info;
}

ZELMOR_IMPLEMENT_CLASS(TPersistent, TObject)

bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (c == Other) return true;
    return false;
}

bool TClassInfo::IsNamed(std::string_view ClassName) const {
    for (const TClassInfo* c = this; c; c = c->Parent)
        if (SameText(c->Name, ClassName)) return true;
    return false;
}

TObject* TClassInfo::Create(TObject* Owner) const {
    if (!Factory) throw EInvalidOperation(AnsiString("Cannot create an instance of ") + Name);
    return Factory(Owner);
}

void TObject::Free() {
    BeforeDestruction();
    delete this;
}

namespace {
struct ClassRegistry {
    // Keyed by the upper-cased name: class names are looked up without regard to case.
    std::map<AnsiString, const TClassInfo*> ByName;
};
ClassRegistry& Registry() {
    // Built at the first call, so a static initialiser in another file can register classes
    // whatever the initialisation order.
    static ClassRegistry r;
    return r;
}
}  // namespace

// The map keeps the address, not a copy, so Class must outlive its entry.
void RegisterClass(const TClassInfo& Class) { Registry().ByName.emplace(UpperCase(Class.Name), &Class); }

void RegisterClasses(std::initializer_list<const TClassInfo*> Classes) {
    for (const TClassInfo* c : Classes) RegisterClass(*c);
}

const TClassInfo* GetClass(std::string_view Name) {
    auto& m = Registry().ByName;
    auto it = m.find(UpperCase(Name));
    return it == m.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view Name) {
    const TClassInfo* c = GetClass(Name);
    if (!c) throw EClassNotFound("Class " + AnsiString(Name) + " not found");
    return *c;
}

void UnRegisterClass(const TClassInfo& Class) {
    auto& m = Registry().ByName;
    auto it = m.find(UpperCase(Class.Name));
    // A class whose name was already taken by another must not remove that other class's entry.
    if (it != m.end() && it->second == &Class) m.erase(it);
}

std::vector<const TClassInfo*> RegisteredClasses() {
    std::vector<const TClassInfo*> Result;
    for (const auto& [Name, Class] : Registry().ByName) Result.push_back(Class);
    return Result;
}

void TPersistent::Assign(TPersistent* Source) {
    if (Source) {
        // The source copies itself into this object; its default AssignTo calls AssignError back
        // on the target, so the message can name both classes.
        Source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
    AnsiString source = Source ? Source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + source + " to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler*) {}

AnsiString TPersistent::GetNamePath() const { return ClassName(); }
