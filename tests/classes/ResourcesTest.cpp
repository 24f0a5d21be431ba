/*
 * Checks how embedded resources are found by kind and name, read as streams, and turned into
 * components. The fixture swaps in a small table of texts and bytes for each test and puts the
 * former one back afterwards. A form can be asked for by its file name or by the class of its root
 * object, and reading by class is how a component finds its own form and those of its ancestors.
 * Tables can also be added in front of the one in use; a test that adds one has to remove it
 * itself, because the fixture restores only the table in use.
 */
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/classes/Resources.h"
#include "resources/ResourceTable.h"

namespace {
// Adds nothing but a class name of its own, which is what ties it to the form in kPlus.
class TFmRootPlus : public TFmRoot {
    ZELMOR_CLASS(TFmRootPlus, TFmRoot)
    using TFmRoot::TFmRoot;
};
ZELMOR_IMPLEMENT_COMPONENT(TFmRootPlus, TFmRoot)

// Reads its form when it is whole, as the window layer's forms do.
class TFmResourceForm : public TFmRoot {
    ZELMOR_CLASS(TFmResourceForm, TFmRoot)
    using TFmRoot::TFmRoot;
    // Runs once the object is complete. During a base class constructor a C++ object does not yet
    // have its final class, so its form could not be looked up by that class. TFmRoot is passed as
    // the ancestor to stop at.
    void AfterConstruction() override {
        inherited::AfterConstruction();
        InitInheritedComponent(this, TFmRoot::StaticClassInfo());
    }
};
ZELMOR_IMPLEMENT_COMPONENT(TFmResourceForm, TFmRoot)

const unsigned char kBase[] =
    "object BaseForm: TFmRoot\n  Caption = 'base'\n  object B: TFmControl\n  end\nend\n";
// "inherited B" reopens the control that the form of TFmRoot created and sets its Left, so this
// text depends on kBase having been read first.
const unsigned char kPlus[] =
    "inherited PlusForm: TFmRootPlus\n  Caption = 'plus'\n  inherited B: TFmControl\n"
    "    Left = 5\n  end\nend\n";
const unsigned char kBroken[] = "object Broken: TFmRoot\n  Caption = 7\nend\n";
const unsigned char kBytes[] = "BM";
const unsigned char kResourceForm[] = "object ResourceForm: TFmResourceForm\n  object Panel1: TFmControl\n"
                                      "    OnClick = ButtonClick\n    Width = 'roto'\n  end\nend\n";

// The size leaves out the zero that ends each string literal, and the entry of nulls closes the
// table. The folder in a path gives the kind. Old.zfm repeats the text of Base.zfm, with the same
// root class, but sits in a subfolder.
const ZelmorResourceEntry kTable[] = {
    {"forms/Base.zfm", kBase, sizeof kBase - 1},
    {"forms/Plus.zfm", kPlus, sizeof kPlus - 1},
    {"forms/Broken.zfm", kBroken, sizeof kBroken - 1},
    {"forms/old/Old.zfm", kBase, sizeof kBase - 1},
    {"bitmaps/WWDropDown.bmp", kBytes, 2},
    {"strings/RVLIB3_STRINGS_ENGLISH.str0", kBytes, 2},
    {"cursors/TEE_CURSOR_HAND.cur", kBytes, 2},
    {"texts/Leeme.txt", kBytes, 2},
    {"forms/ResourceForm.zfm", kResourceForm, sizeof kResourceForm - 1},
    {nullptr, nullptr, 0},
};

// Puts the test table in place for one test.
class Resources : public ::testing::Test {
protected:
    // UseResourceTable returns the table it replaces, which TearDown needs to put things back.
    void SetUp() override { FPrevious = UseResourceTable(kTable); }
    void TearDown() override { UseResourceTable(FPrevious); }

private:
    const ZelmorResourceEntry* FPrevious = nullptr;
};
}  // namespace

// Names match with or without the file extension. For forms the class of the root object works
// too, so "TFMROOT" leads to Base.zfm.
TEST_F(Resources, AreFoundByKindAndNameWithoutRegardToCase) {
    struct Case {
        TResourceKind Kind;
        const char* Name;
        const char* Path;  // null: not found
    };
    const Case cases[] = {
        {rkBitmap, "wwdropdown", "bitmaps/WWDropDown.bmp"},
        {rkBitmap, "WWDROPDOWN.BMP", "bitmaps/WWDropDown.bmp"},
        {rkStrings, "Rvlib3_Strings_English", "strings/RVLIB3_STRINGS_ENGLISH.str0"},
        {rkCursor, "tee_cursor_hand", "cursors/TEE_CURSOR_HAND.cur"},
        {rkText, "LEEME", "texts/Leeme.txt"},
        {rkForm, "base", "forms/Base.zfm"},
        {rkForm, "TFMROOT", "forms/Base.zfm"},  // by the class of its root
        {rkForm, "TFmRootPlus", "forms/Plus.zfm"},
        {rkForm, "BaseForm", nullptr},  // the root's name is no resource name
        {rkBitmap, "Base", nullptr},    // another kind
        {rkForm, "Old", nullptr},       // only files directly in the kind's folder
        {rkText, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TResource found;
        // Stops on a wrong answer, so the path is compared only after the lookup went as expected.
        ASSERT_EQ(FindResource(c.Kind, c.Name, found), c.Path != nullptr);
        if (c.Path) {
            EXPECT_STREQ(found.Path, c.Path);
        }
    }
    EXPECT_EQ(LoadResource(rkBitmap, "wwdropdown").Bytes.size(), 2u);
    EXPECT_EQ(ErrorOf([] { LoadResource(rkBitmap, "WWNADA"); }),
              "EResNotFound: Bitmap resource WWNADA not found");
    EXPECT_EQ(ErrorOf([] { LoadResource(rkForm, "TNadaForm"); }),
              "EResNotFound: Form resource TNadaForm not found");
}

TEST_F(Resources, StreamsReadTheBytesAndRefuseWrites) {
    TResourceStream stream(rkCursor, "TEE_CURSOR_HAND");
    EXPECT_EQ(stream.Size(), 2);
    // Asks for ten bytes but gets the two there are; reading past the end shortens the result
    // instead of failing.
    EXPECT_EQ(stream.ReadString(10), "BM");
    EXPECT_THROW(stream.WriteInt32(1), EStreamError);
    EXPECT_EQ(ErrorOf([] { TResourceStream missing(rkCursor, "TEE_CURSOR_NADA"); }),
              "EResNotFound: Cursor resource TEE_CURSOR_NADA not found");
}

// The resource is given once by the class of its root and once by its file name. A reading error
// carries the path and line of the resource, not just the property.
TEST_F(Resources, FormsAreReadIntoTheirRootAndErrorsNameTheResource) {
    TTestForm form;
    ReadComponentResource(form.Root(), "TFmRoot");
    EXPECT_EQ(form.Form()->Caption, "base");
    EXPECT_NE(form.Find<TFmControl>("B"), nullptr);

    TTestForm broken;
    EXPECT_EQ(ErrorOf([&] { ReadComponentResource(broken.Root(), "Broken"); }),
              "EReadError: forms/Broken.zfm, line 2: Invalid value for property Caption, found a number");
}

TEST_F(Resources, ADescendantFormAddsToItsAncestorsForm) {
    TTestForm form(NewComponent<TFmRootPlus>(nullptr));
    RegisterFormTestClasses();
    // Reads the ancestor's form first and the descendant's after it, so the name and caption of
    // the second replace those of the first. The result tells whether a form was found.
    EXPECT_TRUE(InitInheritedComponent(form.Root(), TComponent::StaticClassInfo()));
    EXPECT_EQ(form.Root()->Name(), "PlusForm");
    EXPECT_EQ(form.Form()->Caption, "plus");
    // One component and not two: the second form changed the existing B.
    ASSERT_EQ(form.Root()->ComponentCount(), 1);
    EXPECT_EQ(form.Find<TFmControl>("B")->Left, 5);

    TTestForm plain(NewComponent<TFmSource>(nullptr));
    // TFmSource has no form in the table, so nothing is read and the answer is false.
    EXPECT_FALSE(InitInheritedComponent(plain.Root(), TComponent::StaticClassInfo()));
}

TEST_F(Resources, AFormReadsItsResourceOnceItHasItsOwnClass) {
    RegisterFormTestClasses();
    // The resource breaks after binding a handler: the half-built form is freed.
    EXPECT_EQ(ErrorOf([] { NewComponent<TFmResourceForm>(nullptr); }),
              "EReadError: forms/ResourceForm.zfm, line 4: Invalid value for property Width, found a text");
    // The same form without the faulty Width line, so this time the reading runs to its end.
    const unsigned char fixed[] = "object ResourceForm: TFmResourceForm\n  object Panel1: TFmControl\n"
                                  "    OnClick = ButtonClick\n  end\nend\n";
    const ZelmorResourceEntry table[] = {{"forms/ResourceForm.zfm", fixed, sizeof fixed - 1},
                                         {nullptr, nullptr, 0}};
    // The corrected table is in use only while the form is being built, since that is when it
    // reads its resource.
    const ZelmorResourceEntry* previous = UseResourceTable(table);
    TTestForm form(NewComponent<TFmResourceForm>(nullptr));
    UseResourceTable(previous);
    TFmControl* panel = form.Form()->Panel1;
    ASSERT_NE(panel, nullptr);
    // Panel1 was filled in from the component of that name, and its click reaches the form's
    // handler, as the count shows.
    panel->OnClick(panel);
    EXPECT_EQ(form.Form()->Clicks, 1);
}

TEST_F(Resources, AnAddedTableIsSearchedFirstUntilItIsRemoved) {
    const unsigned char other[] = "object Other: TFmRoot\nend\n";
    const unsigned char plus[] = "object OtherPlus: TFmRootPlus\nend\n";
    // Its Base.zfm has the same path and the same root class as the one in the fixture's table, so
    // either kind of lookup shows which table wins.
    const ZelmorResourceEntry first[] = {
        {"forms/Base.zfm", other, sizeof other - 1}, {"texts/Otro.txt", kBytes, 2}, {nullptr, nullptr, 0}};
    const ZelmorResourceEntry second[] = {{"forms/OtherPlus.zfm", plus, sizeof plus - 1},
                                          {nullptr, nullptr, 0}};
    // Returns the address of the bytes, so comparing pointers tells which table an entry came
    // from. This works because a found resource refers to the table's own arrays and does not copy
    // them.
    auto bytesOf = [](TResourceKind kind, const char* name) {
        TResource found;
        return FindResource(kind, name, found) ? found.Bytes.data() : nullptr;
    };
    AddResourceTable(first);
    AddResourceTable(second);
    EXPECT_EQ(bytesOf(rkForm, "Base"), other) << "by its file name, before the table in use";
    EXPECT_EQ(bytesOf(rkForm, "TFmRoot"), other) << "by its root's class";
    EXPECT_EQ(bytesOf(rkForm, "TFmRootPlus"), plus) << "the last added first";
    EXPECT_EQ(bytesOf(rkText, "Otro"), kBytes);
    EXPECT_EQ(bytesOf(rkForm, "Broken"), kBroken) << "the table in use is searched after them";
    // The table added first goes first while the second stays active, so the order of removal need
    // not mirror the order of adding. Base then comes from the fixture's table again.
    RemoveResourceTable(first);
    EXPECT_EQ(bytesOf(rkForm, "Base"), kBase);
    EXPECT_EQ(bytesOf(rkText, "Otro"), nullptr);
    EXPECT_EQ(bytesOf(rkForm, "TFmRootPlus"), plus);
    RemoveResourceTable(second);
    EXPECT_EQ(bytesOf(rkForm, "TFmRootPlus"), kPlus);
}

TEST_F(Resources, AFieldThatNoComponentOfTheFormsFilledIsAnErrorThatNamesTheForm) {
    TTestForm base;
    ReadComponentResource(base.Root(), "TFmRoot");
    // The form in Base.zfm holds only B, so DSAlum was left unfilled; the message names the field,
    // the class and the resource.
    EXPECT_EQ(ErrorOf([&] { CheckFieldsBound(base.Root()); }),
              "EComponentError: Field DSAlum of TFmRoot has no component in forms/Base.zfm");
    TTestForm whole;
    whole.Read(
        "object F: TFmRoot\n  object Panel1: TFmControl\n  end\n  object DSAlum: TFmSource\n  end\nend\n");
    EXPECT_EQ(ErrorOf([&] { CheckFieldsBound(whole.Root()); }), "no error");
    // With no table in use the class has no form at all, and the message says so instead of naming
    // a path. TearDown puts the former table back.
    UseResourceTable(nullptr);
    TTestForm formless;
    EXPECT_EQ(ErrorOf([&] { CheckFieldsBound(formless.Root()); }),
              "EComponentError: Field DSAlum of TFmRoot has no component: the class has no form");
}

TEST_F(Resources, NamesWithDotsOrUnderscoresAndFormsInSubfoldersAreFoundAsTheyAreWritten) {
    // An underscore belongs to the class name. The lookup must take the name whole, so "TFm" alone
    // does not find this form.
    const unsigned char under[] = "object Under: TFm_Under\nend\n";
    const unsigned char old[] = "object Viejo: TFmViejo\nend\n";
    const ZelmorResourceEntry table[] = {{"forms/old/Viejo.zfm", old, sizeof old - 1},
                                         {"texts/Notas.del.curso.txt", kBytes, 2},
                                         {"forms/Under.zfm", under, sizeof under - 1},
                                         {nullptr, nullptr, 0}};
    AddResourceTable(table);
    const struct {
        TResourceKind Kind;
        const char* Name;
        const char* Path;  // null: not found
    } cases[] = {
        {rkText, "Notas.del.curso", "texts/Notas.del.curso.txt"},  // the name ends at the last dot
        {rkText, "notas.del.curso.TXT", "texts/Notas.del.curso.txt"},
        {rkText, "Notas", nullptr},
        {rkText, "Notas.del", nullptr},
        {rkForm, "TFm_Under", "forms/Under.zfm"},  // a class name with an underscore
        {rkForm, "TFm", nullptr},
        {rkForm, "TFmViejo", nullptr},  // a form in a subfolder is not found by its class either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TResource found;
        EXPECT_EQ(FindResource(c.Kind, c.Name, found), c.Path != nullptr);
        // The check above lets the loop go on after a failed lookup, so the path is compared only
        // when there is one.
        if (c.Path && found.Path) {
            EXPECT_STREQ(found.Path, c.Path);
        }
    }
    // The table lives in this function, so it has to be taken out before the function returns.
    RemoveResourceTable(table);
}
