/*
 * Drives the published-property layer against small classes declared here. Each class lists its
 * properties, events and handlers in DescribeProperties, giving a name and accessor pointers for
 * each; the tests then reach the same state twice, once through the name-based functions and once
 * through the plain C++ getters, and compare the two. TWidget carries one property of nearly every
 * kind, and TFlatWidget shows what a descendant may change. The expected values lean on the
 * initial values of TWidget's fields, so altering a field, a declared default or the order of the
 * declarations changes what several tests must expect. The last tests build type descriptions and
 * tables by hand, without a class of their own.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <vector>

#include "FormTestSupport.h"
#include "platform/classes/Component.h"
#include "platform/classes/Properties.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

// The ordinals run from 0 to 3, and the names in ZELMOR_IMPLEMENT_ENUM must follow the same order.
// The range test relies on 4 being the first value past the end.
enum TAlign { alNone, alTop, alBottom, alClient };
ZELMOR_DECLARE_ENUM(TAlign);
ZELMOR_IMPLEMENT_ENUM(TAlign, "alNone", "alTop", "alBottom", "alClient")

enum class TFilterOption { ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape };
// In a set of these options each element takes the bit of its ordinal: ofoEnabled is 1,
// ofoShowHourGlass is 2 and ofoCancelOnEscape is 4. The mask numbers in the tests come from this
// order.
ZELMOR_DECLARE_ENUM(TFilterOption);
ZELMOR_IMPLEMENT_ENUM(TFilterOption, "ofoEnabled", "ofoShowHourGlass", "ofoCancelOnEscape")
using TFilterOptions = TSet<TFilterOption>;

namespace {
// The sub-object behind TWidget's Font property, with one published property of its own so that a
// dotted path has somewhere to lead.
class TFont : public TPersistent {
    ZELMOR_CLASS(TFont, TPersistent)
    AnsiString Name() const { return FName; }
    void SetName(const AnsiString& Value) { FName = Value; }
    static void DescribeProperties(TPropertyTable& T) { T.Property("Name", &TFont::Name, &TFont::SetName); }
    // Copies the name only from another TFont. A source of any other class, or a null one, fails
    // the cast and goes on to the inherited method.
    void Assign(TPersistent* Source) override {
        if (auto* f = dynamic_cast<TFont*>(Source)) FName = f->FName;
        else inherited::Assign(Source);
    }

private:
    AnsiString FName = "Arial";
};

// The main subject of the tests. Its setters store what they are given without checking it, so
// when a bad value is refused, the refusal comes from the property layer and not from here.
class TWidget : public TComponent {
    ZELMOR_CLASS(TWidget, TComponent)
    using TComponent::TComponent;
    static void DescribeProperties(TPropertyTable& T);

    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value) { FCaption = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value) { FAlign = Value; }
    TFilterOptions Options() const { return FOptions; }
    void SetOptions(TFilterOptions Value) { FOptions = Value; }
    float Ratio() const { return FRatio; }
    void SetRatio(float Value) { FRatio = Value; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t Value) { FBig = Value; }
    char Letter() const { return FLetter; }
    void SetLetter(char Value) { FLetter = Value; }
    TFont* Font() const { return FFont.get(); }
    // Copies the contents into the font the widget already has. The pointer that Font returns
    // stays the same, and the caller keeps its own object.
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TStringList* Lines() const { return FLines.get(); }
    TComponent* DataSource() const { return FDataSource; }
    // Keeps a bare pointer and takes no ownership, unlike SetFont.
    void SetDataSource(TComponent* Value) { FDataSource = Value; }
    AnsiString Version() const { return "v3.08"; }
    AnsiString Code() const { return FCode; }
    void SetCode(const AnsiString& Value) { FCode = Value; }
    std::any Value() const { return FValue; }
    void SetValue(std::any Value) { FValue = std::move(Value); }
    // Decides whether Code is written: an empty code and "-" are left out, while "AB" is kept.
    bool IsCodeStored() const { return !FCode.empty() && FCode != "-"; }

    TNotifyEvent OnClick;
    // The second parameter is a reference, so a handler can hand an answer back to whoever fires
    // the event. The differing signature is also what makes ButtonClick unfit for this event.
    TEvent<void(TObject*, bool&)> OnFound;

    // Counts the calls of ButtonClick, so a test can tell which object a bound event really
    // reached.
    int Clicks = 0;
    void ButtonClick(TObject*) { ++Clicks; }
    void SearchDone(TObject*, bool& Found) { Found = true; }

private:
    AnsiString FCaption;
    // Must stay equal to the default declared for Width in DescribeProperties, or a fresh widget
    // would no longer count as holding its default. The same goes for FEnabled, FAlign and
    // FOptions.
    int FWidth = 75;
    bool FEnabled = true;
    TAlign FAlign = alNone;
    TFilterOptions FOptions{TFilterOption::ofoEnabled, TFilterOption::ofoShowHourGlass};
    float FRatio = 0;
    int64_t FBig = 0;
    // Not zero, and Letter declares no default, so a fresh widget reports this property as not
    // default.
    char FLetter = 'A';
    // Created together with the widget, so SetFont can use it without a null check.
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
    TComponent* FDataSource = nullptr;
    AnsiString FCode;
    std::any FValue;
};

// The order of these calls is the order in which GetPropList reports the entries, after those of
// TComponent; the order test spells it out in full.
void TWidget::DescribeProperties(TPropertyTable& T) {
    T.Property("Caption", &TWidget::Caption, &TWidget::SetCaption);
    T.Property("Width", &TWidget::Width, &TWidget::SetWidth).Default(75);
    T.Property("Enabled", &TWidget::Enabled, &TWidget::SetEnabled).Default(true);
    T.Property("Align", &TWidget::Align, &TWidget::SetAlign).Default(alNone);
    T.Property("Options", &TWidget::Options, &TWidget::SetOptions)
        .Default(TFilterOptions{TFilterOption::ofoEnabled, TFilterOption::ofoShowHourGlass});
    T.Property("Ratio", &TWidget::Ratio, &TWidget::SetRatio);
    T.Property("Big", &TWidget::Big, &TWidget::SetBig);
    T.Property("Letter", &TWidget::Letter, &TWidget::SetLetter);
    T.Property("Font", &TWidget::Font, &TWidget::SetFont);
    // Without a setter the property is read-only, though the string list it returns can still be
    // edited in place.
    T.Property("Lines", &TWidget::Lines);
    T.Property("DataSource", &TWidget::DataSource, &TWidget::SetDataSource);
    T.Property("Version", &TWidget::Version);
    // StringKind makes this AnsiString report itself as tkString with the type name ShortString,
    // where Caption, of the same C++ type, reports tkLString. Stored ties writing to the predicate
    // instead of to a default.
    T.Property("Code", &TWidget::Code, &TWidget::SetCode).StringKind(tkString).Stored(&TWidget::IsCodeStored);
    T.Property("Value", &TWidget::Value, &TWidget::SetValue);
    T.Event("OnClick", &TWidget::OnClick);
    T.Event("OnFound", &TWidget::OnFound);
    // Handlers are found by name when an event is bound, but they are not properties and do not
    // show up in GetPropList.
    T.Handler("ButtonClick", &TWidget::ButtonClick);
    T.Handler("SearchDone", &TWidget::SearchDone);
}

// A descendant that publishes Width with another default and adds a property.
class TFlatWidget : public TWidget {
    ZELMOR_CLASS(TFlatWidget, TWidget)
    using TWidget::TWidget;
    bool Flat() const { return true; }
    static void DescribeProperties(TPropertyTable& T) {
        // Replaces the ancestor's entry, not the field: FWidth still starts at 75, so a new
        // TFlatWidget does not hold its declared default of 100.
        T.Property("Width", &TWidget::Width, &TWidget::SetWidth).Default(100);
        T.Property("Flat", &TFlatWidget::Flat);
    }
};

ZELMOR_IMPLEMENT_CLASS(TFont, TPersistent)
ZELMOR_IMPLEMENT_COMPONENT(TWidget, TComponent)
ZELMOR_IMPLEMENT_COMPONENT(TFlatWidget, TWidget)

}  // namespace

// Looks up each property in a spelling that differs from the declared one and checks the kind and
// the type name it reports. TAG comes from TComponent, which shows that inherited entries are
// found as well.
TEST(Properties, EveryKindIsFoundWithoutRegardToCase) {
    struct Case {
        const char* Name;
        TTypeKind Kind;
        const char* TypeName;
    };
    const Case cases[] = {
        {"CAPTION", tkLString, "string"},
        {"width", tkInteger, "Integer"},
        {"enabled", tkEnumeration, "Boolean"},
        {"aLiGn", tkEnumeration, "TAlign"},
        {"options", tkSet, "set of TFilterOption"},
        {"RATIO", tkFloat, "Single"},
        {"big", tkInt64, "Int64"},
        {"letter", tkChar, "Char"},
        {"font", tkClass, "TFont"},
        {"datasource", tkClass, "TComponent"},
        {"code", tkString, "ShortString"},
        {"value", tkVariant, "Variant"},
        {"onclick", tkMethod, "TMethod"},
        {"TAG", tkInt64, "Int64"},
    };
    TWidget w(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPropInfo* info = GetPropInfo(&w, c.Name);
        // Stops the test here on a miss, because the next lines dereference the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Kind(), c.Kind);
        EXPECT_EQ(info->PropType().Name, c.TypeName);
        EXPECT_TRUE(PropIsType(&w, c.Name, c.Kind));
    }
    EXPECT_EQ(GetPropInfo(&w, "Font")->PropType().ClassType, &TFont::StaticClassInfo());
}

// Writes through the property functions and reads back both ways, so an error made alike in
// writing and in reading still shows against the plain getter.
TEST(Properties, ValuesRoundTripThroughEachKind) {
    TWidget w(nullptr);
    SetStrProp(&w, "caption", "Aceptar");
    SetOrdProp(&w, "Width", 120);
    SetOrdProp(&w, "Enabled", 0);
    SetOrdProp(&w, "Align", alClient);
    // 0.5 has an exact form in both float and double, so the trip through the float field can be
    // compared for equality.
    SetFloatProp(&w, "Ratio", 0.5);
    // 2 to the 40th does not fit in 32 bits, so a narrowing anywhere on the way would lose it.
    SetInt64Prop(&w, "Big", int64_t(1) << 40);
    // 0xD1 is 209, but a signed char holds it as -47. The ordinal read further down must still
    // give 209, so the character has to be widened as unsigned.
    SetOrdProp(&w, "Letter", 0xD1);  // Ñ in Windows-1252
    SetVariantProp(&w, "Value", std::any(AnsiString("x")));
    EXPECT_EQ(w.Caption(), "Aceptar");
    EXPECT_EQ(GetStrProp(&w, "Caption"), "Aceptar");
    EXPECT_EQ(w.Width(), 120);
    EXPECT_FALSE(w.Enabled());
    EXPECT_EQ(w.Align(), alClient);
    EXPECT_EQ(GetFloatProp(&w, "ratio"), 0.5);
    EXPECT_EQ(GetInt64Prop(&w, "BIG"), int64_t(1) << 40);
    EXPECT_EQ(w.Letter(), '\xD1');
    EXPECT_EQ(GetOrdProp(&w, "Letter"), 0xD1);
    EXPECT_EQ(std::any_cast<AnsiString>(GetVariantProp(&w, "Value")), "x");

    // Declared after w and therefore destroyed before it; the property is set back to null before
    // the test ends, so w is not left with a dangling pointer.
    TComponent source(nullptr);
    SetObjectProp(&w, "DataSource", &source);
    EXPECT_EQ(w.DataSource(), &source);
    EXPECT_EQ(GetObjectProp(&w, "DataSource"), &source);
    // The library reads "ordinal or object value" alike.
    EXPECT_EQ(GetOrdProp(&w, "DataSource"), static_cast<int64_t>(reinterpret_cast<intptr_t>(&source)));
    // The last argument asks for an object of that class. The source is a plain TComponent and not
    // a TWidget, so the answer is null although the property is set.
    EXPECT_EQ(GetObjectProp(&w, "DataSource", &TWidget::StaticClassInfo()), nullptr);
    SetObjectProp(&w, "DataSource", nullptr);
    EXPECT_EQ(w.DataSource(), nullptr);
}

// Separates the two manners of failing: GetPropInfo and IsPublishedProp answer a missing name with
// null or false, while FindPropInfo and the functions that get or set a value throw
// EPropertyError.
TEST(Properties, UnknownNamesAreNullForFindersAndErrorsForAccessors) {
    TWidget w(nullptr);
    EXPECT_EQ(GetPropInfo(&w, "PictureMasks"), nullptr);
    EXPECT_EQ(GetPropInfo(static_cast<TObject*>(nullptr), "Caption"), nullptr);
    EXPECT_FALSE(IsPublishedProp(&w, "ControlInfoInDataSet"));
    EXPECT_FALSE(IsPublishedProp(&w, "controltype"));
    EXPECT_EQ(ErrorOf([&] { GetStrProp(&w, "DatabaseName"); }),
              "EPropertyError: Unknown property: 'DatabaseName'");
    EXPECT_THROW(SetOrdProp(&w, "MaxRecords", 5), EPropertyError);
    EXPECT_THROW(FindPropInfo(nullptr, "Caption"), EPropertyError);
    // A plain persistent without a table of its own has its ancestors' (none).
    TPersistent p;
    EXPECT_TRUE(GetPropList(&p).empty());
}

// Each case tries one forbidden access, then checks both the exact message and that the widget
// still has its initial values.
TEST(Properties, WrongKindsReadOnlyAndOutOfRangeValuesChangeNothing) {
    struct Case {
        const char* What;
        std::function<void(TWidget&)> Action;
        const char* Message;
    };
    TWidget other(nullptr);
    // The values sit just past a limit where there is one. Align ends at 3, so 4 is refused; the
    // three options fill bits 0 to 2, so their largest mask is 7 and 8 is refused. 2 to the 32nd
    // would become 0 if cut to 32 bits, and 1e300 is far above the largest float, about 3.4e38.
    // DataSource can be read as an ordinal, as the round trip shows, but not written as one.
    const Case cases[] = {
        {"read-only", [](TWidget& w) { SetStrProp(&w, "Version", "x"); }, "Property 'Version' is read-only"},
        {"string as ordinal", [](TWidget& w) { GetOrdProp(&w, "Caption"); },
         "Property 'Caption' is not an ordinal property"},
        {"ordinal as string", [](TWidget& w) { SetStrProp(&w, "Width", "5"); },
         "Property 'Width' is not a string property"},
        {"enumeration past its last name", [](TWidget& w) { SetOrdProp(&w, "Align", 4); },
         "Value out of range for property 'Align'"},
        {"Boolean 2", [](TWidget& w) { SetOrdProp(&w, "Enabled", 2); },
         "Value out of range for property 'Enabled'"},
        {"integer beyond 32 bits", [](TWidget& w) { SetOrdProp(&w, "Width", int64_t(1) << 32); },
         "Value out of range for property 'Width'"},
        {"set element beyond the enumeration", [](TWidget& w) { SetOrdProp(&w, "Options", 8); },
         "Value out of range for property 'Options'"},
        {"single beyond its range", [](TWidget& w) { SetFloatProp(&w, "Ratio", 1e300); },
         "Value out of range for property 'Ratio'"},
        {"object of another class", [&](TWidget& w) { SetObjectProp(&w, "Font", &other); },
         "Property 'Font' takes a TFont, not a TWidget"},
        {"object as ordinal", [&](TWidget& w) { SetOrdProp(&w, "DataSource", 1); },
         "Property 'DataSource' is not an ordinal property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A new widget for each case, so a value changed by one case cannot show up in the checks
        // of another.
        TWidget w(nullptr);
        EXPECT_EQ(ErrorOf([&] { c.Action(w); }), AnsiString("EPropertyError: ") + c.Message);
        EXPECT_EQ(w.Width(), 75);
        EXPECT_EQ(w.Align(), alNone);
        EXPECT_TRUE(w.Enabled());
        // 3 is ofoEnabled (1) plus ofoShowHourGlass (2), the initial options.
        EXPECT_EQ(w.Options().Bits(), 3u);
        EXPECT_EQ(w.Ratio(), 0);
        EXPECT_EQ(w.Font()->Name(), "Arial");
    }
}

// Names are read in any case but written back as declared, so "ALCLIENT" returns as "alClient" and
// "false" as "False".
TEST(Properties, EnumerationAndSetTextsBothWays) {
    TWidget w(nullptr);
    SetEnumProp(&w, "Align", "ALCLIENT");
    EXPECT_EQ(GetEnumProp(&w, "Align"), "alClient");
    SetEnumProp(&w, "Enabled", "false");
    EXPECT_EQ(GetEnumProp(&w, "Enabled"), "False");
    EXPECT_EQ(ErrorOf([&] { SetEnumProp(&w, "Align", "alLeft"); }),
              "EPropertyError: Invalid property element: alLeft");
    EXPECT_EQ(w.Align(), alClient);

    struct Case {
        const char* Text;
        uint32_t Bits;
        const char* Written;
    };
    // Reading accepts any order, spaces, and a list without brackets; a blank text is the empty
    // set. Writing follows the order of the enumeration, so the first text, with bits 2 and 1,
    // gives 3 and comes back with ofoEnabled first.
    const Case sets[] = {
        {"[ofoShowHourGlass, OFOENABLED]", 3, "[ofoEnabled,ofoShowHourGlass]"},
        {"ofoCancelOnEscape", 4, "[ofoCancelOnEscape]"},
        {"[]", 0, "[]"},
        {"  ", 0, "[]"},
    };
    for (const Case& c : sets) {
        SCOPED_TRACE(c.Text);
        SetSetProp(&w, "Options", c.Text);
        EXPECT_EQ(w.Options().Bits(), c.Bits);
        EXPECT_EQ(GetSetProp(&w, "Options", true), c.Written);
    }
    // The loop above ends with the empty set. Starting again from 1 makes it visible if a refused
    // text clears the options.
    SetSetProp(&w, "Options", "[ofoEnabled]");
    // An unknown element, a comma with nothing after it, and a bracket left open.
    for (const char* bad : {"[ofoEnabled,ofoNope]", "[ofoEnabled,]", "[ofoEnabled"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SetSetProp(&w, "Options", bad), EPropertyError);
        EXPECT_EQ(w.Options().Bits(), 1u);
    }
    // Without the third argument the brackets are left out.
    EXPECT_EQ(GetSetProp(&w, "Options"), "ofoEnabled");
    EXPECT_THROW(GetSetProp(&w, "Align"), EPropertyError);
}

TEST(Properties, DefaultsAndStoredPredicatesDecideWhatIsWritten) {
    TWidget w(nullptr);
    struct Case {
        const char* Name;
        bool Default;
    };
    // Fresh widget: declared defaults hold; an ordinal without one is always written.
    const Case fresh[] = {
        {"Caption", true}, {"Width", true},   {"Enabled", true}, {"Align", true}, {"Options", true},
        {"Ratio", true},   {"Big", true},     {"Letter", false}, {"Font", false}, {"DataSource", true},
        {"Value", true},   {"OnClick", true}, {"Tag", true},
    };
    // Letter is the ordinal without a declared default. Big and Ratio declare none either, yet
    // count as default while they are zero, as DataSource does while null and OnClick while
    // unassigned. Font holds an object and is not default.
    for (const Case& c : fresh) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsDefaultPropValue(&w, c.Name), c.Default);
    }
    w.SetWidth(76);
    w.SetEnabled(false);
    // The empty set is a change here, because the declared default is the mask 3 and not zero.
    w.SetOptions({});
    w.SetRatio(1.5f);
    w.OnClick = [](TObject*) {};
    for (const char* changed : {"Width", "Enabled", "Options", "Ratio", "OnClick"}) {
        SCOPED_TRACE(changed);
        EXPECT_FALSE(IsDefaultPropValue(&w, changed));
    }

    EXPECT_FALSE(IsStoredProp(&w, "Name"));
    EXPECT_TRUE(IsStoredProp(&w, "Caption"));
    // Code is still empty at this point, so IsCodeStored answers false.
    EXPECT_FALSE(IsStoredProp(&w, "Code"));
    w.SetCode("AB");
    EXPECT_TRUE(IsStoredProp(&w, "Code"));
    w.SetCode("-");
    EXPECT_FALSE(IsStoredProp(&w, "code"));
}

// A default its property cannot hold is refused when it is declared, and the
// error names the property and the kind of default it was given.
TEST(Properties, ADefaultOfTheWrongKindIsRefusedNamingThePropertyAndTheKind) {
    struct Case {
        std::function<void(TPropertyTable&)> Declare;
        const char* Error;
    };
    const Case cases[] = {
        {[](TPropertyTable& T) { T.Property("Caption", &TWidget::Caption, &TWidget::SetCaption).Default(5); },
         "EPropertyError: Property 'Caption' cannot declare an ordinal default"},
        {[](TPropertyTable& T) { T.Property("Width", &TWidget::Width, &TWidget::SetWidth).Default(1.5); },
         "EPropertyError: Property 'Width' cannot declare a float default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        // The declarations go into a local table, so the one that belongs to TWidget is not
        // touched by the refused entries.
        TPropertyTable table;
        EXPECT_EQ(ErrorOf([&] { c.Declare(table); }), c.Error);
    }
}

// Width keeps the place its ancestor gave it and appears once, although TFlatWidget declares it
// again; only the new Flat goes to the end.
TEST(Properties, DescendantsKeepTheAncestorsOrderAndMayRedeclare) {
    std::vector<AnsiString> names;
    for (const TPropInfo* p : GetPropList(TFlatWidget::StaticClassInfo())) names.push_back(p->Name());
    const std::vector<AnsiString> expected = {
        "Name", "Tag",   "Caption",    "Width",   "Enabled", "Align", "Options", "Ratio",   "Big", "Letter",
        "Font", "Lines", "DataSource", "Version", "Code",    "Value", "OnClick", "OnFound", "Flat"};
    EXPECT_EQ(names, expected);

    TFlatWidget flat(nullptr);
    TWidget plain(nullptr);
    flat.SetWidth(75);
    // The same 75 is judged against each object's own class: TFlatWidget declares 100, so it
    // differs there, while for the plain TWidget it is the default.
    EXPECT_FALSE(IsDefaultPropValue(&flat, "Width"));
    EXPECT_TRUE(IsDefaultPropValue(&plain, "Width"));
    EXPECT_EQ(GetPropInfo(TFlatWidget::StaticClassInfo(), "Width")->Default(), 100);
    EXPECT_EQ(GetPropInfo(TWidget::StaticClassInfo(), "Width")->Default(), 75);

    std::vector<AnsiString> events;
    for (const TPropInfo* p : GetPropList(&flat, {tkMethod})) events.push_back(p->Name());
    EXPECT_EQ(events, (std::vector<AnsiString>{"OnClick", "OnFound"}));
    // tkProperties leaves out the two events, so 17 of the 19 names remain.
    EXPECT_EQ(GetPropList(&flat, tkProperties).size(), expected.size() - 2);
}

// Binds an event of one object to a handler of another, as a form does for the controls on it.
TEST(Properties, EventsBindToHandlersByNameWithTheirSignature) {
    TWidget form(nullptr);
    TWidget button(&form);
    // Both names are looked up without regard to case, but the bound event afterwards reports the
    // handler as "ButtonClick", the way it was declared.
    SetMethodPropByHandler(&button, "onclick", &form, "BUTTONCLICK");
    ASSERT_TRUE(Assigned(button.OnClick));
    button.OnClick(&button);
    // The click is counted on the form and not on the button that fired it: the binding holds the
    // target object along with the handler.
    EXPECT_EQ(form.Clicks, 1);
    EXPECT_EQ(button.OnClick.HandlerName(), "ButtonClick");
    EXPECT_EQ(GetMethodProp(&button, "OnClick").Name(), "ButtonClick");

    // A handler of another shape is refused and leaves the event as it was.
    EXPECT_EQ(ErrorOf([&] { SetMethodPropByHandler(&button, "OnFound", &form, "ButtonClick"); }),
              "EPropertyError: The handler 'ButtonClick' does not fit the event 'OnFound'");
    EXPECT_FALSE(Assigned(button.OnFound));
    EXPECT_THROW(SetMethodPropByHandler(&button, "OnClick", &form, "Nowhere"), EMethodNotFound);
    EXPECT_TRUE(Assigned(button.OnClick));

    // GetHandler gives the object and the handler as one value that can be assigned. SearchDone
    // has the bool& parameter of OnFound, so this one fits.
    SetMethodProp(&button, "OnFound", GetHandler(&form, "searchdone"));
    bool found = false;
    button.OnFound(&button, found);
    EXPECT_TRUE(found);

    // Events are swapped between objects by value, and cleared with an empty method.
    TWidget other(nullptr);
    SetMethodProp(&other, "OnClick", GetMethodProp(&button, "OnClick"));
    other.OnClick(&other);
    // The copied event still calls the form, which now has its second click.
    EXPECT_EQ(form.Clicks, 2);
    SetMethodProp(&button, "OnClick", TMethod());
    EXPECT_FALSE(Assigned(button.OnClick));
    // A missing handler gives an unassigned method here, where SetMethodPropByHandler throws
    // EMethodNotFound.
    EXPECT_FALSE(GetHandler(&form, "Nowhere").Assigned());
}

TEST(Properties, DottedPathsReachSubObjects) {
    TWidget w(nullptr);
    TObject* holder = &w;
    // The first argument is both input and output: on success it moves from the widget to the
    // object that owns the last property of the path, here the font. The property info found must
    // be used with that object.
    const TPropInfo* info = GetPropInfoPath(holder, "font.NAME");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(holder, w.Font());
    info->SetStr(holder, "Courier New");
    EXPECT_EQ(w.Font()->Name(), "Courier New");

    // Four ways to fail: no such last name, a step that is not an object, an object property that
    // is null, and no such first name. Each gives null and leaves the starting object as it was.
    for (const char* absent : {"Font.Size", "Caption.Name", "DataSource.Name", "Nope.Name"}) {
        SCOPED_TRACE(absent);
        TObject* start = &w;
        EXPECT_EQ(GetPropInfoPath(start, absent), nullptr);
        EXPECT_EQ(start, &w);
    }
}

TEST(Properties, ClassPropertiesTellTheirClassAndWhetherTheyHoldStrings) {
    TWidget w(nullptr);
    EXPECT_EQ(GetObjectPropClass(&w, "Lines"), &TStringList::StaticClassInfo());
    EXPECT_TRUE(FindPropInfo(&w, "Lines").IsStrings());
    EXPECT_FALSE(FindPropInfo(&w, "Font").IsStrings());
    EXPECT_FALSE(FindPropInfo(&w, "Caption").IsStrings());
    EXPECT_THROW(GetObjectPropClass(&w, "Caption"), EPropertyError);
    // A sub-object property with an assigning setter copies, keeping its own object.
    TFont font;
    font.SetName("Times New Roman");
    // Remembers the widget's own font, to prove that setting the property changes its contents and
    // does not put the local object in its place.
    TFont* own = w.Font();
    SetObjectProp(&w, "Font", &font);
    EXPECT_EQ(w.Font(), own);
    EXPECT_EQ(own->Name(), "Times New Roman");
}

TEST(Properties, NamedIntegerTypesNameSomeValuesAndMustFitTheirProperty) {
    // The type covers -32768 to 32767 but names only two of those values.
    static const TTypeInfo cursor =
        MakeIntegerTypeInfo("TCursor", INT16_MIN, INT16_MAX, {{0, "crDefault"}, {-11, "crHourGlass"}});
    AnsiString name;
    int64_t value = 0;
    EXPECT_TRUE(IntToIdent(cursor, -11, name));
    EXPECT_EQ(name, "crHourGlass");
    // 5 lies within the range but has no name, so the function reports false.
    EXPECT_FALSE(IntToIdent(cursor, 5, name));
    EXPECT_TRUE(IdentToInt(cursor, "CRHOURGLASS", value));
    EXPECT_EQ(value, -11);
    EXPECT_FALSE(IdentToInt(cursor, "crNada", value));

    // A property of the type checks values against the type's range before narrowing them.
    TPropertyTable table;
    // The accessors below work on this local variable and ignore the widget they receive, which
    // serves only as the object that PropertyOf expects.
    int16_t stored = 0;
    table
        .PropertyOf<TWidget>(
            "Cursor", [&](TWidget&) { return stored; }, [&](TWidget&, int16_t v) { stored = v; })
        .OfType(cursor);
    const TPropInfo& info = *table.Find("Cursor");
    TWidget w(nullptr);
    EXPECT_EQ(info.PropType().Name, "TCursor");
    info.SetOrd(&w, -11);
    EXPECT_EQ(stored, -11);
    // Cut to 16 bits, 40000 would become -25536, which lies within the range and would pass.
    // Checking before the narrowing is what catches it.
    EXPECT_THROW(info.SetOrd(&w, 40000), EPropertyError);
    EXPECT_EQ(ErrorOf([&] {
                  // An int8_t holds -128 to 127, too narrow for the range of TCursor.
                  table.PropertyOf<TWidget>("Narrow", [](TWidget&) { return int8_t(0); }).OfType(cursor);
              }),
              "EPropertyError: The type TCursor does not fit property 'Narrow'");
    EXPECT_EQ(ErrorOf([&] {
                  table.PropertyOf<TWidget>("Text", [](TWidget&) { return AnsiString(); }).OfType(cursor);
              }),
              "EPropertyError: Property 'Text' is not an integer property");
}

// A named type must fit its property at both ends: one that reaches below an
// unsigned property's zero is refused as well as one that reaches past its top.
TEST(Properties, ANamedTypeMustFitItsPropertyAtBothEnds) {
    static const TTypeInfo cursor = MakeIntegerTypeInfo("TCursor", INT16_MIN, INT16_MAX, {});
    static const TTypeInfo small = MakeIntegerTypeInfo("TSmall", 0, 100, {});
    TPropertyTable table;
    EXPECT_EQ(ErrorOf([&] {
                  // Only the lower end fails: uint16_t reaches 65535, above the 32767 of TCursor,
                  // but cannot hold its -32768.
                  table.PropertyOf<TWidget>("Count", [](TWidget&) { return uint16_t(0); }).OfType(cursor);
              }),
              "EPropertyError: The type TCursor does not fit property 'Count'");
    // The range 0 to 100 lies inside that of uint16_t, so the same name can be declared with this
    // type after the refusal.
    table.PropertyOf<TWidget>("Count", [](TWidget&) { return uint16_t(0); }).OfType(small);
    EXPECT_EQ(table.Find("Count")->PropType().Name, "TSmall");
}

// A set travels as a 32-bit mask: a set of 32 elements is whole, its last
// element included, and one of 33 is refused when it is declared.
TEST(Properties, ASetOfThirtyTwoElementsTravelsWhole) {
    std::vector<AnsiString> names;
    for (int i = 1; i <= 33; ++i) names.push_back("p" + IntToStr(i));
    TTypeInfo periods = MakeEnumTypeInfo("TPeriodo", {});
    // Leaves out the last of the 33 names, so the enumeration starts with exactly 32.
    periods.EnumNames.assign(names.begin(), names.end() - 1);
    const TTypeInfo set = zelmor_detail::MakeSetTypeInfo(periods);
    // p1 is bit 0 and p32 is bit 31, the top one: 0x00000001 plus 0x80000000 gives 0x80000001.
    EXPECT_EQ(StringToSet(set, "[p1, p32]"), 0x80000001u);
    EXPECT_EQ(SetToString(set, 0x80000001u, true), "[p1,p32]");
    periods.EnumNames.push_back(names.back());
    EXPECT_THROW(zelmor_detail::MakeSetTypeInfo(periods), EPropertyError);
}
