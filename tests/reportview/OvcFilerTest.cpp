// The key/value store and the property filer: the store's open count and
// typed reads, the item names of properties, sub-objects, string lists and
// collection items, and a load that survives a bad value.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "OvcTestSupport.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Regional.h"
#include "reportview/OvcClock.h"
#include "reportview/OvcFiler.h"

namespace {

// Checks that component properties survive a trip through a key/value store. A subject with
// properties of many kinds is written by the filer into an in-memory store under names such as
// "Subject1.Count", then changed, loaded back and compared. The list of item names comes first: it
// must be resolved against the form, which ties its lines to components, before the filer stores
// or loads with it. The store's open count, its typed reads and the parsing of item names are
// tested by themselves, without a form.
class TFilerItem : public TOvcCollectible {
    ZELMOR_CLASS(TFilerItem, TOvcCollectible)
public:
    // The quoted names become part of the stored item names: the second item's title is filed as
    // "Views[1].Title".
    static void DescribeProperties(TPropertyTable& T) {
        T.PropertyOf<TFilerItem>(
            "Title", [](TFilerItem& I) { return I.Title; }, [](TFilerItem& I, AnsiString V) { I.Title = V; });
        T.PropertyOf<TFilerItem>(
            "Width", [](TFilerItem& I) { return I.Width; }, [](TFilerItem& I, int V) { I.Width = V; });
    }
    explicit TFilerItem(TComponent* AOwner) : TOvcCollectible(AOwner) {}
    AnsiString Title;
    int Width = 0;
};
ZELMOR_IMPLEMENT_COMPONENT(TFilerItem, TOvcCollectible)

// A component with a property of every kind the filer handles.
class TFilerSubject : public TOvcComponent {
    ZELMOR_CLASS(TFilerSubject, TOvcComponent)
public:
    // Plain values are declared with a getter and a setter. Font, Lines and Views have only a
    // getter that returns the object itself, so a load has to change the contents of that object
    // and cannot replace it. OnDone is declared as an event, which the filer leaves out.
    static void DescribeProperties(TPropertyTable& T) {
        using S = TFilerSubject;
        T.PropertyOf<S>(
            "Count", [](S& X) { return X.Count; }, [](S& X, int V) { X.Count = V; });
        T.PropertyOf<S>(
            "Letter", [](S& X) { return X.Letter; }, [](S& X, char V) { X.Letter = V; });
        T.PropertyOf<S>(
            "Mode", [](S& X) { return X.Mode; }, [](S& X, TOvcClockMode V) { X.Mode = V; });
        T.PropertyOf<S>(
            "Ratio", [](S& X) { return X.Ratio; }, [](S& X, double V) { X.Ratio = V; });
        T.PropertyOf<S>(
            "Caption", [](S& X) { return X.Caption; }, [](S& X, AnsiString V) { X.Caption = V; });
        T.PropertyOf<S>(
            "Options", [](S& X) { return X.Options; }, [](S& X, TOvcBaseEFOptions V) { X.Options = V; });
        T.PropertyOf<S>("Font", [](S& X) { return X.Font.get(); });
        T.PropertyOf<S>("Lines", [](S& X) { return X.Lines.get(); });
        T.PropertyOf<S>("Views", [](S& X) { return X.Views.get(); });
        T.Event("OnDone", &S::OnDone);
    }
    // The collection is given TFilerItem's class, so its Add makes TFilerItem objects; the tests'
    // casts of Views' items rely on that.
    explicit TFilerSubject(TComponent* AOwner)
        : TOvcComponent(AOwner), Font(std::make_unique<TFont>()), Lines(std::make_unique<TStringList>()),
          Views(std::make_unique<TOvcCollection>(this, &TFilerItem::StaticClassInfo())) {}
    int Count = 0;
    char Letter = 'A';
    TOvcClockMode Mode = cmClock;
    double Ratio = 0;
    AnsiString Caption;
    TOvcBaseEFOptions Options;
    // The subject owns these three objects, and the property getters hand out bare pointers to
    // them that are valid only as long as the subject lives.
    std::unique_ptr<TFont> Font;
    std::unique_ptr<TStringList> Lines;
    std::unique_ptr<TOvcCollection> Views;
    TNotifyEvent OnDone;
};
ZELMOR_IMPLEMENT_COMPONENT(TFilerSubject, TOvcComponent)

TEST(OvcStore, OpenAndCloseNest) {
    TMemoryStore s(nullptr);
    // The count goes 1, 2, 1, 0: only the step from 0 to 1 opens the store and only the step from
    // 1 to 0 closes it.
    s.Open();
    s.Open();
    s.Close();
    EXPECT_EQ(s.Opens, 1);
    EXPECT_EQ(s.Closes, 0) << "an inner pair leaves the store open";
    s.Close();
    EXPECT_EQ(s.Closes, 1);
    // The count is already 0 here. It stays at 0 and does not go to -1, though the closing itself
    // runs a second time.
    s.Close();
    EXPECT_EQ(s.Closes, 2) << "a close too many closes again";
    EXPECT_EQ(s.OpenCount(), 0);
    // The base store has no storage of its own, so opening it and reading from it both raise.
    TOvcAbstractStore bare(nullptr);
    EXPECT_THROW(bare.Open(), EAbstractError);
    EXPECT_THROW(bare.ReadString("a", "b", "c"), EAbstractError);
}

TEST(OvcStore, TypedReadsAndWrites) {
    TMemoryStore s(nullptr);
    struct Case {
        const char* Stored;
        bool Boolean;
        int32_t Integer;
    } cases[] = {{"10", true, 10}, {"yes", false, -1}, {"0", false, 0}, {"", false, -1}, {"12x", true, -1}};
    // The two reads judge the same text differently: "12x" counts as true for a boolean but is no
    // integer, so the integer read falls back to its default, -1.
    for (const Case& c : cases) {
        s.WriteString("S", "I", c.Stored);
        // The default passed is the opposite of the expected answer, so a read that merely
        // returned its default would fail. An empty stored text thus reads as false, not as
        // absent.
        EXPECT_EQ(s.ReadBoolean("S", "I", !c.Boolean), c.Boolean) << c.Stored;
        EXPECT_EQ(s.ReadInteger("S", "I", -1), c.Integer) << c.Stored;
    }
    EXPECT_TRUE(s.ReadBoolean("S", "absent", true));
    EXPECT_EQ(s.ReadInteger("S", "absent", 42), 42);
    s.WriteBoolean("S", "B", false);
    s.WriteInteger("S", "N", -7);
    EXPECT_EQ(s.Sections["S"]["B"], "0");
    EXPECT_EQ(s.Sections["S"]["N"], "-7");
}

TEST(OvcStore, StoredItemNames) {
    AnsiString c, p;
    struct Case {
        const char* Item;
        bool Ok;
        const char* Component;
        const char* Property;
    } cases[] = {{"Edit1.Color", true, "Edit1", "Color"},
                 {" Edit1 . Font.Name ", true, "Edit1", "Font.Name"},
                 {"Edit1.", false, "", ""},
                 {".Color", false, "", ""},
                 {"NoDot", false, "", ""}};
    // The split is at the first dot, with blanks trimmed around both halves: " Edit1 . Font.Name "
    // gives "Edit1" and "Font.Name". An empty half or a missing dot is refused, and then the two
    // outputs are not checked.
    for (const Case& k : cases) {
        EXPECT_EQ(ParseStoredItem(k.Item, c, p), k.Ok) << k.Item;
        if (k.Ok) {
            EXPECT_EQ(c, k.Component);
            EXPECT_EQ(p, k.Property);
        }
    }
    EXPECT_EQ(CreateStoredItem("A", "B"), "A.B");
    // Without a component name the result is empty, not ".B", which the parser would refuse.
    EXPECT_EQ(CreateStoredItem("", "B"), "");
}

class OvcFiler : public OvcFormTest {
protected:
    OvcFiler() {
        Form = NewPlainForm("F");
        Subject = NewComponent<TFilerSubject>(Form);
        Subject->SetName("Subject1");
        Subject->Count = 7;
        Subject->Letter = 'q';
        Subject->Mode = cmTimer;
        Subject->Ratio = 1.5;
        Subject->Caption = "  Tipos ";
        Subject->Options = {efoAutoAdvanceLeftRight, efoAutoSelect};
        Subject->Font->SetName("Arial");
        Subject->Lines->Add("uno");
        Subject->Lines->Add("dos");
        for (const char* t : {"Grupo", "Tipo"}) {
            auto* v = dynamic_cast<TFilerItem*>(Subject->Views->Add());
            v->Title = t;
            // Ten per letter: "Grupo" gets 50 and "Tipo" 40, so the two items can be told apart by
            // width too.
            v->Width = static_cast<int>(std::string(t).size()) * 10;
        }
        Store = NewComponent<TMemoryStore>(Form);
        Store->SetName("Store");
        Filer.SectionName = "View";
        Filer.Storage = Store;
    }
    // Refills the one shared List and resolves it, so that each remaining line carries its
    // component. The pointer returned is to that member: a later &List is the same resolved list,
    // until the next call replaces its lines.
    TStringList* Lines(std::initializer_list<const char*> Items) {
        List.Clear();
        for (const char* i : Items) List.Add(i);
        UpdateStoredList(Form, &List, true);
        return &List;
    }
    AnsiString Stored(const AnsiString& Item) { return Store->ReadString("View", Item, "<none>"); }
    TForm* Form;
    TFilerSubject* Subject;
    TMemoryStore* Store;
    TOvcDataFiler Filer;
    TStringList List;
};

TEST_F(OvcFiler, ListsOfStoredItemsAreResolvedAndRenamed) {
    Lines({"Subject1.Count", "Nowhere.Count", "bad", "Store.Tag", "Subject1.Caption"});
    ASSERT_EQ(List.Count(), 3) << "lines whose component is not on the form go; the others keep their order";
    EXPECT_EQ(List.Get(0), "Subject1.Count");
    EXPECT_EQ(List.Get(1), "Store.Tag");
    EXPECT_EQ(List.Objects(2), Subject);
    Subject->SetName("Renamed");
    // With false the names are rebuilt from the components the lines already carry, so the old
    // text "Subject1.Count" follows the rename instead of being looked up and lost.
    UpdateStoredList(Form, &List, false);
    EXPECT_EQ(List.Get(0), "Renamed.Count");
    List.Add("Loose.Line");
    UpdateStoredList(Form, &List, false);
    EXPECT_EQ(List.Count(), 3) << "a line without its component goes";
    // Without a form there is nothing to resolve against, and the list is left as it is.
    UpdateStoredList(nullptr, &List, true);
    EXPECT_EQ(List.Count(), 3);
}

TEST_F(OvcFiler, EveryKindUnderItsItemName) {
    // The last line names no property of the subject; storing has to pass over it without raising.
    Filer.StoreObjectsProps(Form,
                            Lines({"Subject1.Count", "Subject1.Letter", "Subject1.Mode", "Subject1.Ratio",
                                   "Subject1.Caption", "Subject1.Options", "Subject1.Font", "Subject1.Lines",
                                   "Subject1.Views[1].Title", "Subject1.OnDone", "Subject1.Nothing"}));
    EXPECT_EQ(Stored("Subject1.Count"), "7");
    EXPECT_EQ(Stored("Subject1.Letter"), "q");
    EXPECT_EQ(Stored("Subject1.Mode"), "cmTimer");
    // Compared with FloatToStr and not with a literal, because the decimal separator depends on
    // the regional settings.
    EXPECT_EQ(Stored("Subject1.Ratio"), FloatToStr(1.5));
    EXPECT_EQ(Stored("Subject1.Caption"), "Tipos") << "texts are stored trimmed";
    EXPECT_EQ(Stored("Subject1.Options"), "[efoAutoAdvanceLeftRight,efoAutoSelect]");
    EXPECT_EQ(Stored("Subject1.FontName"), "Arial") << "a sub-object's properties follow its property's name";
    EXPECT_EQ(Stored("Subject1.FontHeight"), "-11");
    EXPECT_EQ(Stored("Subject1.Views[1].Title"), "Tipo");
    EXPECT_EQ(Stored("Subject1.Views[0].Title"), "<none>") << "only what the list names";
    EXPECT_EQ(Stored("Subject1.OnDone"), "<none>");
    // A string list gets a section of its own, named from the filer's section, a dot and the item
    // name. Its lines are numbered from zero, so "dos", the second, is Item1.
    EXPECT_EQ(Store->ReadString("View.Subject1.Lines", "Count", ""), "2");
    EXPECT_EQ(Store->ReadString("View.Subject1.Lines", "Item1", ""), "dos");
}

TEST_F(OvcFiler, EmptySetsAndListsAndUnnamedSubjects) {
    Subject->Options = {};
    Subject->Lines->Clear();
    // The prefix takes the place of the component's name and brings its own dot: "Mine." and
    // "Options" make "Mine.Options".
    Filer.Prefix = "Mine.";
    Filer.StoreAllProperties(Subject);
    EXPECT_EQ(Stored("Mine.Options"), "[]");
    EXPECT_EQ(Store->Sections.count("View.Mine.Lines"), 0u) << "an empty list stores no count";
    // Erasing first matters when a longer list was stored before: its old lines would otherwise
    // come back on the next load.
    EXPECT_NE(std::find(Store->Erased.begin(), Store->Erased.end(), "View.Mine.Lines"), Store->Erased.end())
        << "but still erases its section";
    EXPECT_EQ(Stored("Mine.Views[0].Width"), "50");
    TOvcDataFiler none;
    none.StoreAllProperties(Subject);
    // The result is empty even though the caller passed "x" as the default.
    EXPECT_EQ(none.ReadString("View", "Mine.Count", "x"), "") << "without a store texts read empty";
}

TEST_F(OvcFiler, LoadingRestoresAndABadValueSpoilsOnlyItself) {
    Filer.StoreObjectsProps(Form,
                            Lines({"Subject1.Count", "Subject1.Ratio", "Subject1.Options", "Subject1.Font",
                                   "Subject1.Lines", "Subject1.Views[0].Title", "Subject1.Mode"}));
    // Everything stored is changed first, so a value that matches afterwards can only have come
    // from the load.
    Subject->Count = 0;
    Subject->Ratio = 0;
    Subject->Options = {};
    Subject->Font->SetName("Courier New");
    Subject->Lines->Clear();
    dynamic_cast<TFilerItem*>(Subject->Views->Item(0))->Title = "x";
    Subject->Mode = cmClock;
    Store->WriteString("View", "Subject1.Ratio", "not a number");
    // Blanks around the names are ignored and the unknown name is skipped, so two of the three
    // elements are set.
    Store->WriteString("View", "Subject1.Options", "[ efoInsertPushes, nonsense,efoAutoSelect]");
    Filer.LoadObjectsProps(Form, &List);
    EXPECT_EQ(Subject->Count, 7);
    EXPECT_EQ(Subject->Ratio, 0) << "the bad value leaves the property";
    EXPECT_EQ(Subject->Options, (TOvcBaseEFOptions{efoInsertPushes, efoAutoSelect}));
    EXPECT_EQ(Subject->Font->Name(), "Arial");
    EXPECT_EQ(Subject->Lines->Text(), "uno\r\ndos\r\n");
    EXPECT_EQ(dynamic_cast<TFilerItem*>(Subject->Views->Item(0))->Title, "Grupo");
    EXPECT_EQ(Subject->Mode, cmTimer);
    Store->WriteString("View", "Subject1.Mode", "cmNowhere");
    Filer.LoadObjectsProps(Form, &List);
    EXPECT_EQ(Subject->Mode, cmTimer) << "an unknown name leaves an enumeration";
}

TEST_F(OvcFiler, AnEmptyTextIsStoredAndReadLikeAnyOther) {
    // A caption cleared is stored cleared, over the text stored before; a
    // caption empty now takes the text stored for it.
    Filer.StoreObjectsProps(Form, Lines({"Subject1.Caption"}));
    ASSERT_EQ(Stored("Subject1.Caption"), "Tipos");
    Subject->Caption = "";
    // The list still carries its components from the call above, so it can be used again without
    // resolving it.
    Filer.StoreObjectsProps(Form, &List);
    EXPECT_EQ(Stored("Subject1.Caption"), "");
    Store->WriteString("View", "Subject1.Caption", "Grupos");
    Filer.LoadObjectsProps(Form, &List);
    EXPECT_EQ(Subject->Caption, "Grupos");
}

// One list names the properties of several components of the form, in any
// order: each component's are stored under its own name and come back to it,
// not the first component's alone.
TEST_F(OvcFiler, EachComponentOfTheListKeepsItsOwnProperties) {
    auto* Second = NewComponent<TFilerSubject>(Form);
    Second->SetName("Subject2");
    Second->Count = 9;
    Second->Caption = "Grupos";
    // The lines of the two components are interleaved, so the filer cannot count on one
    // component's lines standing together.
    Filer.StoreObjectsProps(
        Form, Lines({"Subject1.Count", "Subject2.Count", "Subject2.Caption", "Subject1.Caption"}));
    EXPECT_EQ(Stored("Subject1.Count"), "7");
    EXPECT_EQ(Stored("Subject2.Count"), "9");
    EXPECT_EQ(Stored("Subject2.Caption"), "Grupos");
    EXPECT_EQ(Stored("Subject1.Caption"), "Tipos");
    Subject->Count = 0;
    Second->Count = 0;
    Second->Caption = "";
    Filer.LoadObjectsProps(Form, &List);
    EXPECT_EQ(Subject->Count, 7);
    EXPECT_EQ(Second->Count, 9);
    EXPECT_EQ(Second->Caption, "Grupos");
}

// Loading what was never stored (the first run, or a property added to the
// list since the settings were saved) leaves each property as the form made
// it: a number is not zeroed, a text or a font's name not emptied.
TEST_F(OvcFiler, WhatTheStoreDoesNotHoldKeepsItsValue) {
    Subject->Caption = "Tipos";
    Lines({"Subject1.Count", "Subject1.Letter", "Subject1.Ratio", "Subject1.Caption", "Subject1.Font",
           "Subject1.Views[1].Title", "Subject1.Views[1].Width"});
    // Count alone is written, straight into the store and without a storing pass, so the other
    // items of the list are absent.
    Store->WriteString("View", "Subject1.Count", "3");
    Filer.LoadObjectsProps(Form, &List);
    const auto* View = dynamic_cast<TFilerItem*>(Subject->Views->Item(1));
    EXPECT_EQ(Subject->Count, 3) << "what is stored still loads";
    EXPECT_EQ(Subject->Letter, 'q');
    EXPECT_EQ(Subject->Ratio, 1.5);
    EXPECT_EQ(Subject->Caption, "Tipos");
    EXPECT_EQ(Subject->Font->Name(), "Arial");
    EXPECT_EQ(View->Title, "Tipo");
    EXPECT_EQ(View->Width, 40);
}

// Options saved with the first of their kind ticked (and with every one of
// them) come back as they were saved: a set is read back element by element,
// the first one included.
TEST_F(OvcFiler, ASavedSetComesBackWholeItsFirstOptionIncluded) {
    const TOvcBaseEFOptions saved[] = {
        {efoAutoAdvanceChar},
        {efoAutoAdvanceChar, efoInsertPushes},
        {efoAutoAdvanceChar, efoAutoAdvanceLeftRight, efoAutoAdvanceUpDown, efoAutoSelect, efoBeepOnError,
         efoInsertPushes},
    };
    for (const TOvcBaseEFOptions& options : saved) {
        Subject->Options = options;
        Filer.StoreObjectsProps(Form, Lines({"Subject1.Options"}));
        // This set differs from all three saved ones, so a load that changed nothing would fail
        // the comparison.
        Subject->Options = {efoAutoSelect};
        Filer.LoadObjectsProps(Form, &List);
        EXPECT_EQ(Subject->Options, options) << Stored("Subject1.Options").c_str();
    }
}

TEST_F(OvcFiler, PropertyListsFindAndIntersect) {
    TOvcPropertyList all(Subject, tkProperties, "");
    EXPECT_NE(all.Find("views[1].width"), nullptr) << "names compare without case";
    EXPECT_EQ(all.Find("Views"), nullptr) << "the collection stands for its items";
    EXPECT_EQ(all.Find("OnDone"), nullptr);
    // This prefix is given without a dot and the list adds one, unlike the filer's Prefix, which
    // has to contain it.
    TOvcPropertyList prefixed(Subject, TTypeKinds{tkInteger}, "Sub");
    ASSERT_NE(prefixed.Find("Sub.Count"), nullptr);
    TOvcPropertyList strings(Subject, TTypeKinds{tkLString}, "");
    // Intersecting keeps the entries found in both lists: the text properties remain, and Count,
    // an integer, goes.
    all.Intersect(strings);
    EXPECT_EQ(all.Count(), strings.Count());
    EXPECT_NE(all.Find("Caption"), nullptr);
    EXPECT_EQ(all.Find("Count"), nullptr);
}

}  // namespace
