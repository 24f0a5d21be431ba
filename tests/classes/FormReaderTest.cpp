/*
 * Reads small forms written as text into live test components and checks the values set, the order
 * of the calls made while reading, the errors raised and what is left after a failure. A test
 * usually builds a TTestForm, reads a text or the Showcase.zfm fixture into it, then looks
 * components up by name. Where a reader event is needed, the test makes a TReader itself and hands
 * it the root through ReadRootComponent, after setting the event. The call order is checked
 * through the entries of FormLog, and failures through ErrorOf, whose text holds the exception
 * class, file, line and message. Names of another form are resolved through a global finder, which
 * has to be unregistered before that form goes away.
 */
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/rtl/Strings.h"

namespace {
using TLogged = std::vector<AnsiString>;

// The cast is unchecked, so Control's collection must hold TFmSection items. Where the number of
// items is itself in question, assert Count first, as the showcase test does.
TFmSection* Section(TFmControl* Control, int Index) {
    return static_cast<TFmSection*>(Control->Sections()->Items(Index));
}

// Its reader of Pair stops halfway through the list; that of Single reads nothing.
class TFmHalfReader : public TFmSource {
    ZELMOR_CLASS(TFmHalfReader, TFmSource)
    using TFmSource::TFmSource;

protected:
    void DefineProperties(TFiler* Filer) override {
        // For "Pair = (1 2)" this takes the opening bracket and the 1, and leaves "2)" in the
        // text. The leftover is what the reader has to notice once the callback returns.
        Filer->DefineProperty(
            "Pair",
            [](TReader& R) {
                R.ReadListBegin();
                R.ReadInteger();
            },
            nullptr, false);
        // Taking nothing is the other extreme: for "Single = 5" the whole value is still waiting
        // when the callback returns.
        Filer->DefineProperty(
            "Single", [](TReader&) {}, nullptr, false);
    }
};
ZELMOR_IMPLEMENT_COMPONENT(TFmHalfReader, TFmSource)

TComponent* gForm2 = nullptr;
// Answers for one form only, and gives null when none is set or the name differs, so that a lookup
// for some other name finds nothing here. Letter case does not matter. gForm2 is a bare pointer,
// so it must be cleared before the form it points to is destroyed.
TComponent* FindForm2(std::string_view Name) {
    return gForm2 && SameText(gForm2->Name(), Name) ? gForm2 : nullptr;
}
}  // namespace

TEST(FormReader, ShowcaseFormSetsEveryKindOfValue) {
    TTestForm form;
    form.Read(ReadFixture("Showcase.zfm"), "Showcase.zfm");
    EXPECT_EQ(form.Root()->Name(), "ShowcaseForm");
    // The hex escape stops at the n, which is no hex digit, so \xF3 is the single byte 243.
    EXPECT_EQ(form.Form()->Caption, "Atenci\xF3n: 'Zelmor'");

    auto* panel = form.Find<TFmControl>("Panel1");
    auto* button = form.Find<TFmControl>("Button1");
    auto* alum = form.Find<TFmSource>("DSAlum");
    auto* prof = form.Find<TFmSource>("DSProf");
    // A missing component ends the test here, before the pointers are used below.
    ASSERT_TRUE(panel && button && alum && prof);
    EXPECT_EQ(panel->Caption, "Datos del curso\r\n2024");
    EXPECT_EQ(panel->Left, 8);
    EXPECT_EQ(panel->Width, 200);
    EXPECT_EQ(panel->Align, faClient);
    EXPECT_EQ(panel->Anchors, (TFmAnchors{fkLeft, fkRight}));
    EXPECT_EQ(panel->Color, fmWhite);
    // Compared without tolerance: the text has to give the very double the compiler makes of 0.1.
    // The same holds for Scale as a float and Precise as a long double, where a detour through
    // double could lose digits on platforms with a wider long double.
    EXPECT_EQ(panel->Ratio, 0.1);
    EXPECT_EQ(panel->Scale, 2.5f);
    EXPECT_EQ(panel->Precise, 1.25e-30L);
    // 2 to the 40th is 1099511627776, far past 32 bits, so a value cut to an int on the way would
    // show here.
    EXPECT_EQ(panel->Big, int64_t(1) << 40);
    EXPECT_EQ(panel->Letter, '\xD1');
    // any_cast throws unless the variant holds exactly an AnsiString, so this checks the stored
    // type as well as the text.
    EXPECT_EQ(std::any_cast<AnsiString>(panel->Value), "variante");
    EXPECT_EQ(panel->DataSource, alum);
    EXPECT_EQ(panel->Font()->Name, "Courier New");
    EXPECT_EQ(panel->Font()->Size, 10);
    EXPECT_EQ(panel->Font()->Color, 255);
    EXPECT_TRUE(panel->Frame()->Enabled);
    EXPECT_EQ(panel->Frame()->Font()->Color, fmBtnFace);
    EXPECT_EQ(panel->Lines()->Text(), "primera\r\nsegunda\r\n");
    int linesChanged = 0;
    // Set only after the read, so the counter sees nothing but the Add below. Exactly 1 means the
    // list is neither still holding back its notices nor telling one change twice.
    panel->Lines()->OnChange = [&](TObject*) { ++linesChanged; };
    panel->Lines()->Add("tercera");
    EXPECT_EQ(linesChanged, 1) << "the lines read tell their next change";
    // The length is given because the data holds a zero byte; built from the bare literal, the
    // string would end after "BM".
    EXPECT_EQ(panel->Glyph()->Data, AnsiString("BM\0\x01\xFF", 5));
    EXPECT_EQ(panel->Region, "\x0A\x0B");
    ASSERT_EQ(panel->Sections()->Count(), 2);
    EXPECT_EQ(Section(panel, 0)->Width, 40);
    EXPECT_EQ(Section(panel, 0)->Caption, "Nombre");
    EXPECT_EQ(Section(panel, 0)->Target, button);
    EXPECT_EQ(Section(panel, 1)->Width, 50);
    EXPECT_EQ(Section(panel, 1)->Target, nullptr);
    EXPECT_EQ(panel->Margins()->Values[0], 10);
    EXPECT_EQ(panel->Margins()->Values[3], 15);
    // Must be an ASSERT: the lines below index the vector, which is undefined behaviour if it is
    // too short.
    ASSERT_EQ(panel->EntryCommands()->Tables.size(), 3u);
    EXPECT_EQ(panel->EntryCommands()->Tables[1].Name, "WordStar");
    EXPECT_FALSE(panel->EntryCommands()->Tables[1].Active);
    EXPECT_EQ(panel->EntryCommands()->Tables[1].Keys, (std::vector<int>{83, 4}));
    EXPECT_TRUE(Assigned(panel->OnClick));
    EXPECT_TRUE(Assigned(panel->OnFound));

    // Owner and parent: every component belongs to the form; the button sits in the panel.
    EXPECT_EQ(button->Owner(), form.Root());
    // Owner and parent are separate links: the button is nested in the panel in the text, which
    // sets its parent, while the form owns both.
    EXPECT_EQ(button->ParentControl(), panel);
    // DSProf comes after DSAlum in the file, so this link can only be made once the later
    // component exists.
    EXPECT_EQ(alum->Partner, prof);
    EXPECT_TRUE(alum->Connected());
    EXPECT_FALSE(button->Visible);
}

TEST(FormReader, SettersRunWhileReadingAndLoadedRunsAfterTheFixUpsInFileOrder) {
    TTestForm form;
    // The expected log has two halves. The first two entries come from setters, which run as their
    // values are read; the "loaded" entries come after the whole text, once references are
    // resolved. A Loaded that ran as each component ended would put DSAlum's entry before DSProf
    // existed.
    form.Read(ReadFixture("Showcase.zfm"));
    // Partner names a source that comes later in the file: Loaded already sees it.
    // The glyph's data comes before the region data that depends on it.
    EXPECT_EQ(FormLog(), (TLogged{"DSAlum connected while reading", "Panel1 region after a glyph of 5",
                                  "ShowcaseForm loaded", "DSAlum loaded, partner DSProf", "DSProf loaded",
                                  "Panel1 loaded", "Button1 loaded"}));
    // Samples the form itself and two of its components, since the flags have to be cleared on the
    // root as well as on what it owns.
    for (TComponent* c : {form.Root(), form.Root()->Components(0), form.Root()->Components(3)}) {
        EXPECT_FALSE(c->ComponentState().Contains(csLoading)) << c->Name();
        EXPECT_FALSE(c->ComponentState().Contains(csReading)) << c->Name();
    }
}

// The root's fields are bound by name and stay bound that way after the read: renaming or freeing
// a component empties its field, and a component that takes the name fills it again.
TEST(FormReader, FormFieldsFollowTheComponentsOfTheirName) {
    TTestForm form;
    form.Read(ReadFixture("Showcase.zfm"));
    TFmRoot* root = form.Form();
    EXPECT_EQ(root->Panel1, form.Find<TFmControl>("Panel1"));
    EXPECT_EQ(root->DSAlum, form.Find<TFmSource>("DSAlum"));
    // Renaming away from the field's name must empty the field, though the component itself lives
    // on under its new name.
    root->DSAlum->SetName("DSAlumnos");
    EXPECT_EQ(root->DSAlum, nullptr);
    // The field must be cleared as the component dies, or it would be left pointing at freed
    // memory.
    root->Panel1->Free();
    EXPECT_EQ(root->Panel1, nullptr);
    // The name was given up by the rename above, so DSProf can take it without a clash, and the
    // empty field now follows this second component.
    form.Find<TFmSource>("DSProf")->SetName("DSAlum");
    EXPECT_EQ(root->DSAlum, form.Find<TFmSource>("DSAlum"));

    TTestForm wrong;
    // The name fits a field but the class does not. Storing the pointer would put a TFmControl
    // behind a TFmSource pointer, so the read has to stop, leave the field null and keep no
    // component.
    EXPECT_EQ(
        ErrorOf([&] { wrong.Read("object F: TFmRoot\n  object DSAlum: TFmControl\n  end\nend\n", "f.zfm"); }),
        "EComponentError: f.zfm, line 2: Field DSAlum of TFmRoot is a TFmSource, not a TFmControl");
    EXPECT_EQ(wrong.Form()->DSAlum, nullptr);
    EXPECT_EQ(wrong.Root()->ComponentCount(), 0);
}

TEST(FormReader, EventsCallTheFormsHandlersAndKeepTheirNames) {
    TTestForm form;
    // The handler is written in lower case on purpose: it has to be found whatever its case.
    form.Read("object F: TFmRoot\n"
              "  object B: TFmControl\n"
              "    OnClick = buttonclick\n"
              "    OnFound = SearchDone\n"
              "  end\n"
              "end\n");
    auto* b = form.Find<TFmControl>("B");
    b->OnClick(b);
    b->OnClick(b);
    EXPECT_EQ(form.Form()->Clicks, 2);
    bool found = false;
    // The handler answers through its second argument, taken by reference, so found turns true
    // only if the call really reached it.
    b->OnFound(b, found);
    EXPECT_TRUE(found);
    // The name comes back in the handler's own spelling, not as "buttonclick" in the text, so what
    // was typed is not what is kept.
    EXPECT_EQ(b->OnClick.HandlerName(), "ButtonClick");
}

TEST(FormReader, ErrorsNameTheFileTheLineAndWhatIsWrong) {
    struct Case {
        const char* Body;  // inside "object F: TFmRoot" ... "end", from line 2
        const char* Error;
    };
    const Case cases[] = {
        {"  object B: TNoSuchButton\n  end\n",
         "EClassNotFound: f.zfm, line 2: Class TNoSuchButton not found"},
        {"  object B: TFmControl\n    Captoin = 'x'\n  end\n",
         "EReadError: f.zfm, line 3: Property Captoin does not exist in TFmControl B"},
        {"  object B: TFmControl\n    Font.Nmae = 'x'\n  end\n",
         "EReadError: f.zfm, line 3: Property Font.Nmae does not exist in TFmControl B"},
        {"  object B: TFmControl\n    Caption 'x'\n  end\n",
         "EReadError: f.zfm, line 3: A property, 'object' or 'end' expected, found 'Caption'"},
        {"  object B: TFmControl\n    Width = 'ancho'\n  end\n",
         "EReadError: f.zfm, line 3: Invalid value for property Width, found a text"},
        {"  object B: TFmControl\n    Align = faLeft\n  end\n",
         "EReadError: f.zfm, line 3: Invalid value for property Align, found 'faLeft'"},
        {"  object B: TFmControl\n    Anchors = [fkLeft, fkMiddle]\n  end\n",
         "EReadError: f.zfm, line 3: Invalid element fkMiddle in set Anchors"},
        {"  object B: TFmControl\n    Color = clPurple\n  end\n",
         "EReadError: f.zfm, line 3: Invalid value for property Color, found 'clPurple'"},
        {"  object B: TFmControl\n    Font.Size = 3000000000\n  end\n",
         "EPropertyError: f.zfm, line 3: Value out of range for property 'Size'"},
        {"  object B: TFmControl\n    Caption = 'sin cerrar\n  end\n",
         "EReadError: f.zfm, line 3: Unterminated string"},
        {"  object B: TFmControl\n    Caption = 'Atenci\xF3n'\n  end\n",
         "EReadError: f.zfm, line 3: Character #243 inside quotes; write it as #243"},
        {"  object B: TFmControl\n    Caption = 'a\x7F'\n  end\n",
         "EReadError: f.zfm, line 3: Character #127 inside quotes; write it as #127"},
        {"  object B: TFmControl\n    OnClick = BSiguienteClick\n  end\n",
         "EMethodNotFound: f.zfm, line 3: Method BSiguienteClick for OnClick not found in TFmRoot"},
        {"  object B: TFmControl\n    OnClick = SearchDone\n  end\n",
         "EPropertyError: f.zfm, line 3: The handler 'SearchDone' does not fit the event 'OnClick'"},
        {"  object B: TFmControl\n    DataSource = DSNinguno\n  end\n",
         "EReadError: f.zfm, line 3: Component DSNinguno not found for property DataSource"},
        {"  object C: TFmControl\n  end\n  object B: TFmControl\n    DataSource = C\n  end\n",
         "EPropertyError: f.zfm, line 5: Property 'DataSource' takes a TFmSource, not a TFmControl"},
        {"  object B: TFmControl\n  end\n  object b: TFmControl\n  end\n",
         "EComponentError: f.zfm, line 4: A component named b already exists"},
        {"  object B: TFmControl\n    Margins.PrintMargins = (10 15 15)\n  end\n",
         "EReadError: f.zfm, line 3: An integer expected, found ')'"},
        {"  object B: TFmControl\n    Margins.PrintMargins = (10 15 15 15 15)\n  end\n",
         "EReadError: f.zfm, line 3: ')' expected, found a number"},
        {"  object B: TFmControl\n    Margins.PrintMargins = (10 15 2147483648 15)\n  end\n",
         "EReadError: f.zfm, line 3: Integer out of range"},
        {"  object B: TFmControl\n    Margins.PrintMargins = (10 15 -2147483649 15)\n  end\n",
         "EReadError: f.zfm, line 3: Integer out of range"},
        {"  inherited B: TFmControl\n  end\n", "EReadError: f.zfm, line 2: Ancestor for 'B' not found"},
        {"  object B: TFmControl\n    Frame = nil\n  end\n",
         "EReadError: f.zfm, line 3: Property Frame is read-only"},
        {"end\nobject G: TFmRoot\n", "EReadError: f.zfm, line 3: End of file expected, found 'object'"},
        {"  object B: TFmControl\n    Left = 12abc\n  end\n", "EReadError: f.zfm, line 3: Invalid number"},
        {"  object B: TFmControl\n    Precise = 1.0E99999\n  end\n",
         "EReadError: f.zfm, line 3: Invalid number 1.0E99999"},
        {"  object B: TFmControl\n    Precise = 1.\n  end\n",
         "EReadError: f.zfm, line 3: Digits expected after the decimal point"},
        {"  object B: TFmControl\n    Scale = 1.0E50\n  end\n",
         "EReadError: f.zfm, line 3: Number out of range for Scale"},
        {"  object B: TFmControl\n    Ratio = 1.0E400\n  end\n",
         "EReadError: f.zfm, line 3: Number out of range for Ratio"},
        {"  object B: TFmControl\n    Left = $\n  end\n",
         "EReadError: f.zfm, line 3: Hexadecimal digits expected"},
        {"  object B: TFmControl\n    Letter = ''\n  end\n",
         "EReadError: f.zfm, line 3: Invalid value for property Letter, found a text"},
        {"  object B: TFmControl\n    Left.Size = 1\n  end\n",
         "EReadError: f.zfm, line 3: Property Left.Size does not exist in TFmControl B"},
        {"  object B: TFmControl\n    DataSource = C.\n  end\n",
         "EReadError: f.zfm, line 3: Unexpected character #46"},
        {"  object B: TFmControl\n    Glyph.Data = {\n      4D4}\n  end\n",
         "EReadError: f.zfm, line 4: Odd number of hexadecimal digits in binary data"},
        {"  object B: TFmControl\n    Glyph.Data = {4D0}\n  end\n",
         "EReadError: f.zfm, line 3: Odd number of hexadecimal digits in binary data"},
        {"  object B: TFmControl\n    Glyph.Data = {4D 4X}\n  end\n",
         "EReadError: f.zfm, line 3: Invalid character in binary data"},
        {"  object B: TFmControl\n    Glyph.Data = '4D'\n  end\n",
         "EReadError: f.zfm, line 3: Binary data expected for Data, found a text"},
        {"  object B: TFmControl\n    RegionData = {FF000000}\n  end\n",
         "EReadError: f.zfm, line 3: Region data of a wrong size"},
        {"  object B: TFmControl\n    Lines.Strings = ('a' 2)\n  end\n",
         "EReadError: f.zfm, line 3: A text expected, found a number"},
        {"  object B: TFmControl\n    Sections = <\n      item\n      end\n  end\n",
         "EReadError: f.zfm, line 6: '>' expected, found 'end'"},
        {"  object B: TFmControl\n",
         "EReadError: f.zfm, line 4: A property, 'object' or 'end' expected, found the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        // A new form for each case: components that were whole before an error stay on the form,
        // such as C in the DataSource case, and their names could clash with those of the next
        // case.
        TTestForm form;
        AnsiString text = AnsiString("object F: TFmRoot\n") + c.Body + "end\n";
        EXPECT_EQ(ErrorOf([&] { form.Read(text, "f.zfm"); }), c.Error);
    }
}

// A form saved by an editor that ends its lines with CR LF, or with CR
// alone, is reported at the same lines as one that ends them with LF.
TEST(FormReader, ErrorsCountLinesAlikeWhateverEndsThem) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        // For a lone CR, eol[1] is the literal's closing zero, which is what tells it from CR LF.
        SCOPED_TRACE(eol[0] == '\n' ? "LF" : eol[1] ? "CR LF" : "CR");
        AnsiString text = AnsiString("object F: TFmRoot") + eol + "  object B: TFmControl" + eol + eol +
                          "    Captoin = 'x'" + eol + "  end" + eol + "end" + eol;
        TTestForm form;
        EXPECT_EQ(ErrorOf([&] { form.Read(text, "f.zfm"); }),
                  "EReadError: f.zfm, line 4: Property Captoin does not exist in TFmControl B");
    }
}

TEST(FormReader, ADefinedValueMustBeReadWhole) {
    for (const char* value : {"Pair = (1 2)", "Single = 5"}) {
        SCOPED_TRACE(value);
        TTestForm form;
        TReader reader(AnsiString("object F: TFmRoot\n  object H: TFmHalfReader\n    ") + value +
                           "\n  end\nend\n",
                       "f.zfm");
        // Whatever class name is asked for, the answer is TFmHalfReader, so the read does not
        // depend on how that class is registered.
        reader.OnFindComponentClass = [](TReader*, const AnsiString&, const TClassInfo*& Class) {
            Class = &TFmHalfReader::StaticClassInfo();
        };
        // The expected name is the text up to the first space: "Pair = (1 2)" gives "Pair". Both a
        // value read in part and one not read at all must give the same error, or the leftover
        // would be taken for the next property.
        EXPECT_EQ(ErrorOf([&] { reader.ReadRootComponent(form.Root()); }),
                  "EReadError: f.zfm, line 3: The value of " +
                      AnsiString(value).substr(0, AnsiString(value).find(' ')) +
                      " is not what its reader expects");
    }
}

TEST(FormReader, TheRootMustBeOfTheFormsClass) {
    TTestForm form(NewComponent<TFmSource>(nullptr));
    EXPECT_EQ(ErrorOf([&] { form.Read("object F: TFmRoot\nend\n", "f.zfm"); }),
              "EReadError: f.zfm, line 1: The form is a TFmRoot, not a TFmSource");
}

TEST(FormReader, AFailedComponentIsFreedAndNothingStaysLoading) {
    TTestForm form;
    AnsiString error = ErrorOf([&] {
        // Width fails after Inner has been closed but while P is still open, so the failure falls
        // between a finished child and its unfinished parent.
        form.Read("object F: TFmRoot\n"
                  "  object A: TFmSource\n"
                  "  end\n"
                  "  object P: TFmControl\n"
                  "    object Inner: TFmControl\n"
                  "    end\n"
                  "    Width = 'roto'\n"
                  "  end\n"
                  "end\n");
    });
    // Only the fact of a failure matters here; the wording of such errors is checked in the table
    // of error cases.
    EXPECT_NE(error, "no error");
    // A and the inner control were whole; P failed and is gone.
    ASSERT_EQ(form.Root()->ComponentCount(), 2);
    // Inner comes second because the form owns it, not P: freeing P takes away its parent but not
    // the control itself.
    EXPECT_EQ(form.Root()->Components(0)->Name(), "A");
    EXPECT_EQ(form.Root()->Components(1)->Name(), "Inner");
    // The parent link must be cut when P is freed, or Inner would point at a destroyed control.
    EXPECT_EQ(form.Find<TFmControl>("Inner")->ParentControl(), nullptr);
    // The product of the two sets is their intersection, so it is empty only when neither flag is
    // left. The survivors never reach Loaded, so the flags have to be cleared on the way out of
    // the error.
    for (TComponent* c : {form.Root(), form.Root()->Components(0), form.Root()->Components(1)})
        EXPECT_TRUE((c->ComponentState() * TComponentState{csLoading, csReading}).Empty()) << c->Name();
    // Loaded waits for the end of the whole text, which was never reached, so not even A, read
    // without trouble, may have logged it.
    EXPECT_TRUE(FormLog().empty());
}

TEST(FormReader, ComponentItemsBelongToTheirOwnerWhichIsLoadedFirst) {
    TTestForm form;
    // The two panes marked inherited already belong to the splitter, and the text only fills them
    // in; "object" makes Extra anew. Without a component of that name to be found, "inherited" is
    // an error, as the table of error cases shows for B.
    TReader reader("object F: TFmRoot\n"
                   "  object Splitter1: TFmSplitter\n"
                   "    inherited SPL1Splitter1F: TFmPane\n"
                   "      Caption = 'izquierda'\n"
                   "    end\n"
                   "    inherited SPL2Splitter1F: TFmPane\n"
                   "      Caption = 'derecha'\n"
                   "    end\n"
                   "    object Extra: TFmPane\n"
                   "      Caption = 'extra'\n"
                   "    end\n"
                   "  end\n"
                   "end\n");
    reader.ReadRootComponent(form.Root());
    // No handler was there to help, so the inherited panes were found by the reader on its own.
    EXPECT_FALSE(Assigned(reader.OnAncestorNotFound));
    auto* splitter = form.Find<TFmSplitter>("Splitter1");
    // The form owns the splitter alone, and the splitter owns its three panes. Looking for the
    // panes among the form's own components would miss them.
    ASSERT_EQ(form.Root()->ComponentCount(), 1);
    ASSERT_EQ(splitter->ComponentCount(), 3);
    EXPECT_EQ(splitter->Pane(0)->Caption, "izquierda");
    EXPECT_EQ(splitter->Pane(1)->Caption, "derecha");
    EXPECT_EQ(splitter->Pane(2)->Name(), "Extra");
    // Loaded goes from owner to owned: form, splitter, then panes in file order. The captions
    // inside the pane entries also show that the properties were set before Loaded ran.
    EXPECT_EQ(FormLog(), (TLogged{"F loaded", "Splitter1 panes ready", "Splitter1 loaded",
                                  "pane izquierda loaded", "pane derecha loaded", "pane extra loaded"}));
}

TEST(FormReader, ClassNotFoundHandlerMaySupplyAClass) {
    TTestForm form;
    TReader reader("object F: TFmRoot\n  object B: TOldButton\n    Caption = 'viejo'\n  end\nend\n");
    std::vector<AnsiString> asked;
    reader.OnFindComponentClass = [&](TReader*, const AnsiString& ClassName, const TClassInfo*& Class) {
        asked.push_back(ClassName);
        // Class is an in-out argument: leaving it untouched means the handler has no answer. Once
        // it is set, the object is made as a TFmControl and its properties are looked up there,
        // which is why Caption can be read.
        if (ClassName == "TOldButton") Class = &TFmControl::StaticClassInfo();
    };
    reader.ReadRootComponent(form.Root());
    // Only the unknown class reaches the handler, and only once; the root's own class is not asked
    // for.
    EXPECT_EQ(asked, (TLogged{"TOldButton"}));
    EXPECT_EQ(form.Find<TFmControl>("B")->Caption, "viejo");
}

// A class registered as a component whose factory makes something else (a
// library's slip) ends the read with an error naming the class and the line;
// what the factory made is freed, never used as a component.
TEST(FormReader, AFactoryThatMakesNoComponentIsRefused) {
    // Static because the member functions of a local class cannot use the ordinary local variables
    // of the function around it.
    static int freed = 0;
    struct TNotAComponent : TObject {
        ~TNotAComponent() override { ++freed; }
    };
    // The parent given is TFmSource, so by its class data this passes for a component; only the
    // object the factory returns shows that it is none.
    static const TClassInfo oddClass{"TOddSource", &TFmSource::StaticClassInfo(),
                                     [](TObject*) -> TObject* { return new TNotAComponent; }, nullptr};
    // The static keeps its value when the test is repeated in one process, so it has to start
    // again from zero.
    freed = 0;
    TTestForm form;
    TReader reader("object F: TFmRoot\n  object S: TOddSource\n  end\nend\n", "f.zfm");
    reader.OnFindComponentClass = [](TReader*, const AnsiString&, const TClassInfo*& Class) {
        Class = &oddClass;
    };
    EXPECT_EQ(ErrorOf([&] { reader.ReadRootComponent(form.Root()); }),
              "EReadError: f.zfm, line 2: The factory of TOddSource made no component");
    // Exactly one: 0 would mean the object leaked, 2 that it was deleted twice.
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(form.Root()->ComponentCount(), 0);
}

TEST(FormReader, ReferencesReachFramesTheFormItselfAndOtherForms) {
    // Declared before form so that it is destroyed after it: form's components point into this
    // one.
    TTestForm other;
    other.Read("object Form2: TFmRoot\n  object View1: TFmSource\n  end\n"
               "  object Splitter1: TFmSplitter\n    object Extra: TFmPane\n    end\n  end\nend\n");
    gForm2 = other.Root();
    // The reader has to ask this finder for the first part of "Form2.View1"; the rest of the path
    // is then followed inside the form it returns.
    RegisterFindGlobalComponentProc(&FindForm2);
    TTestForm form;
    // The paths take one to three steps: A and F are found from the form being read, F.A starts
    // with the form's own name, and Form2.Splitter1.Extra goes through an owner inside the other
    // form. C gives Partner twice, and the later nil must also cancel the link still waiting for
    // A, or that link would overwrite it at the end.
    form.Read("object F: TFmRoot\n"
              "  object A: TFmSource\n    Partner = Form2.View1\n  end\n"
              "  object B: TFmSource\n    Partner = F.A\n  end\n"
              "  object C: TFmSource\n    Partner = A\n    Partner = nil\n  end\n"
              "  object P: TFmControl\n"
              "    Sections = <\n"
              "      item\n        Target = F\n      end\n"
              "      item\n        Target = B\n      end\n"
              "      item\n        Target = Form2.Splitter1.Extra\n      end>\n"
              "  end\n"
              "end\n");
    // Must come before other is destroyed: a finder left registered would go on answering lookups
    // in later tests with a dangling form.
    UnregisterFindGlobalComponentProc(&FindForm2);
    gForm2 = nullptr;
    EXPECT_EQ(form.Find<TFmSource>("A")->Partner, other.Find<TFmSource>("View1"));
    EXPECT_EQ(form.Find<TFmSource>("B")->Partner, form.Find<TFmSource>("A"));
    EXPECT_EQ(form.Find<TFmSource>("C")->Partner, nullptr);  // the value given last
    EXPECT_EQ(Section(form.Find<TFmControl>("P"), 0)->Target, form.Root());
    EXPECT_EQ(Section(form.Find<TFmControl>("P"), 1)->Target, form.Find<TFmSource>("B"));
    EXPECT_EQ(Section(form.Find<TFmControl>("P"), 2)->Target,
              other.Find<TFmSplitter>("Splitter1")->FindComponent("Extra"))
        << "a component owned by one of the other form's";
}

TEST(FormReader, ComponentsAndItemsReplacedWhileReadingAreNotTouchedLater) {
    TTestForm form;
    // A waits for its partner and for Loaded when D frees it; the first
    // Sections list is replaced by the second before its reference is fixed.
    form.Read("object F: TFmRoot\n"
              "  object A: TFmSource\n    Partner = C\n  end\n"
              "  object P: TFmControl\n"
              "    Sections = <\n      item\n        Target = C\n      end>\n"
              "    Sections = <\n      item\n        Caption = 'nueva'\n      end>\n"
              "  end\n"
              "  object C: TFmSource\n  end\n"
              "  object D: TFmSource\n    DropComponent = 'A'\n  end\n"
              "end\n");
    EXPECT_EQ(form.Find<TFmSource>("A"), nullptr);
    auto* p = form.Find<TFmControl>("P");
    // The second list replaces the first instead of adding to it, hence 1 and not 2.
    ASSERT_EQ(p->Sections()->Count(), 1);
    EXPECT_EQ(Section(p, 0)->Caption, "nueva");
    // The waiting reference belonged to the item that was replaced; it must not pass to the new
    // item that now has the same index.
    EXPECT_EQ(Section(p, 0)->Target, nullptr);
    // A has no entry: freeing it also has to take it off the list of components waiting for
    // Loaded.
    EXPECT_EQ(FormLog(), (TLogged{"F loaded", "P loaded", "C loaded", "D loaded"}));
}

TEST(FormReader, ASetterThatFreesAComponentBeingReadEndsTheRead) {
    TTestForm form;
    AnsiString error = ErrorOf([&] {
        form.Read("object F: TFmRoot\n"
                  "  object Splitter1: TFmSplitter\n"
                  "    object S: TFmSource\n"
                  "      DropComponent = 'S'\n"
                  "      Connected = True\n"
                  "    end\n"
                  "  end\n"
                  "end\n",
                  "f.zfm");
    });
    EXPECT_EQ(error, "EReadError: f.zfm, line 4: A component was freed while its data was being read");
    // The splitter around S was unfinished too, so it goes as well and the form is left empty.
    EXPECT_EQ(form.Root()->ComponentCount(), 0);
}

TEST(FormReader, ASecondFormOfTheSameClassGetsANameOfItsOwn) {
    TTestForm owner;
    // Both forms share one owner, within which names have to be unique; that is what forces the
    // second one to take another name.
    auto* first = NewComponent<TFmRoot>(owner.Root());
    auto* second = NewComponent<TFmRoot>(owner.Root());
    const char* text = "object Alumnos: TFmRoot\nend\n";
    ReadComponentFromText(first, text);
    ReadComponentFromText(second, text);
    // Reading the second form again must keep Alumnos_1. If its own name counted as taken, it
    // would move on to another suffix.
    ReadComponentFromText(second, text);
    EXPECT_EQ(first->Name(), "Alumnos");
    EXPECT_EQ(second->Name(), "Alumnos_1");
    // A name that differs in letter case only is the form's own name.
    ReadComponentFromText(first, "object ALUMNOS: TFmRoot\nend\n");
    EXPECT_EQ(first->Name(), "Alumnos");
}

TEST(FormReader, NumbersAndTextsInEveryWrittenForm) {
    struct Case {
        const char* Value;
        const char* Property;
        AnsiString Expected;  // the property read back as text
    };
    // Some results worked out: -$10 is minus 16; the Caption 'a'#9'b'#$41 is a, tab, b and A, as
    // hex 41 is 65; four quotes are one quote, doubled inside the pair that encloses it. A Ratio
    // written as 3 shows that a float property takes an integer, and the empty set reads back as
    // ordinal 0.
    const Case cases[] = {
        {"$FF", "Left", "255"},
        {"$F", "Left", "15"},
        {"-2147483648", "Left", "-2147483648"},
        {"+7", "Left", "7"},
        {"-$10", "Left", "-16"},
        {"clBtnFace", "Color", IntToStr(fmBtnFace)},
        {"CLWHITE", "Color", IntToStr(fmWhite)},
        {"16711680", "Color", "16711680"},
        {"3", "Ratio", "3"},
        {"'a'#9'b'#$41", "Caption", "a\tbA"},
        {"''''", "Caption", "'"},
        {"#0", "Letter", "0"},
        {"[]", "Anchors", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        TTestForm form;
        form.Read(AnsiString("object F: TFmRoot\n  object B: TFmControl\n    ") + c.Property + " = " +
                  c.Value + "\n  end\nend\n");
        TObject* b = form.Find<TFmControl>("B");
        const TPropInfo& info = FindPropInfo(b, c.Property);
        // The getter has to fit the kind of the property; integers, chars, colours and sets all go
        // through GetOrd. The float is cut to a whole number before it is printed, so a case with
        // a fraction would lose it here.
        AnsiString got = info.Kind() == tkFloat            ? IntToStr(static_cast<int64_t>(info.GetFloat(b)))
                         : tkStrings.Contains(info.Kind()) ? info.GetStr(b)
                                                           : IntToStr(info.GetOrd(b));
        EXPECT_EQ(got, c.Expected);
    }
}

// A character code is one byte of the form's text: anything past 255, however
// it is written, must stop the read where it stands, not wrap into another
// letter or overflow into garbage.
TEST(FormReader, CharacterCodesAreBytes) {
    struct Case {
        const char* Value;    // on line 3
        const char* Caption;  // read back, or
        const char* Error;
    };
    // The long codes are chosen to wrap to a plausible letter: 4294967361 is 2 to the 32nd plus
    // 65, and 18446744073709551681 is 2 to the 64th plus 65, so an unchecked 32-bit or 64-bit sum
    // would give "A". Leading zeros show that the value counts and not the number of digits: the
    // long code ending in 65 is good, while #$00100 is 256 and is not.
    const Case cases[] = {
        {"#255", "\xFF", nullptr},
        {"#$FF", "\xFF", nullptr},
        {"#$ff", "\xFF", nullptr},
        {"#0000000000000000000065", "A", nullptr},
        {"'Atenci'#243'n'#$0D#$0a", "Atenci\xF3n\r\n", nullptr},
        {"#256", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#$100", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#$00100", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#99999999999999999999", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#4294967361", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#18446744073709551681", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#$10000000000000041", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"'ok'#65#256", nullptr, "EReadError: f.zfm, line 3: Character code above 255"},
        {"#", nullptr, "EReadError: f.zfm, line 3: Character code expected after #"},
        {"#-1", nullptr, "EReadError: f.zfm, line 3: Character code expected after #"},
        {"#$", nullptr, "EReadError: f.zfm, line 3: Character code expected after #$"},
        {"#$G1", nullptr, "EReadError: f.zfm, line 3: Character code expected after #$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        TTestForm form;
        AnsiString text = AnsiString("object F: TFmRoot\n  object B: TFmControl\n    Caption = ") + c.Value +
                          "\n  end\nend\n";
        // Each row fills either Caption or Error and leaves the other null, so the error rows must
        // leave the loop here and never reach the comparison with Caption.
        if (c.Error) {
            EXPECT_EQ(ErrorOf([&] { form.Read(text, "f.zfm"); }), c.Error);
            continue;
        }
        form.Read(text, "f.zfm");
        EXPECT_EQ(GetStrProp(form.Find<TFmControl>("B"), "Caption"), c.Caption);
    }
    // A char property, and a code further down a list of lines.
    TTestForm letter;
    EXPECT_EQ(ErrorOf([&] {
                  letter.Read("object F: TFmRoot\n  object B: TFmControl\n    Letter = #300\n  end\nend\n",
                              "f.zfm");
              }),
              "EReadError: f.zfm, line 3: Character code above 255");
    TTestForm lines;
    EXPECT_EQ(ErrorOf([&] {
                  lines.Read("object F: TFmRoot\n  object B: TFmControl\n    Lines.Strings = (\n      'uno'\n"
                             "      #$1F4)\n  end\nend\n",
                             "f.zfm");
              }),
              "EReadError: f.zfm, line 5: Character code above 255");
}

// Integers take the whole range of their type, its ends included: a variant
// holds an integer as an int while it fits one (as the code that set it did)
// and as a 64-bit integer only beyond, and a defined value read as an int
// takes any int.
TEST(FormReader, IntegersTakeTheWholeRangeOfTheirType) {
    struct Case {
        const char* Value;
        bool IsInt;
        int64_t Expected;
    };
    // The two inner rows are the ends of int, the two outer ones the first values past them. Those
    // are widened to int64_t before the 1 is added or taken away, as doing it in int would
    // overflow.
    const Case cases[] = {
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, int64_t(INT32_MAX) + 1},
        {"-2147483649", false, int64_t(INT32_MIN) - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        TTestForm form;
        form.Read(AnsiString("object F: TFmRoot\n  object B: TFmControl\n    Value = ") + c.Value +
                  "\n  end\nend\n");
        const std::any& value = form.Find<TFmControl>("B")->Value;
        if (c.IsInt) {
            // Asserted first, since any_cast throws on any other type: an int64_t holding a small
            // number would not pass for an int.
            ASSERT_EQ(value.type(), typeid(int));
            EXPECT_EQ(std::any_cast<int>(value), c.Expected);
        } else {
            ASSERT_EQ(value.type(), typeid(int64_t));
            EXPECT_EQ(std::any_cast<int64_t>(value), c.Expected);
        }
    }
    // nil leaves the variant empty, as no value at all.
    TTestForm empty;
    empty.Read("object F: TFmRoot\n  object B: TFmControl\n    Value = nil\n  end\nend\n");
    EXPECT_FALSE(empty.Find<TFmControl>("B")->Value.has_value());
    TTestForm margins;
    // Both ends of int in one list, against the table of error cases, where 2147483648 and
    // -2147483649 in the same property are out of range.
    margins.Read("object F: TFmRoot\n  object B: TFmControl\n"
                 "    Margins.PrintMargins = (2147483647 -2147483648 0 15)\n  end\nend\n");
    const int* values = margins.Find<TFmControl>("B")->Margins()->Values;
    EXPECT_EQ(values[0], INT32_MAX);
    EXPECT_EQ(values[1], INT32_MIN);
}

TEST(FormReader, LegacyNamesAreReadAndDropped) {
    TTestForm form;
    form.Read("object F: TFmRoot\n  object B: TFmControl\n    Margins.AllowZoom = True\n  end\nend\n");
    // Writing the form back shows that the old name was accepted without being stored: only Left
    // appears, though the text never gave it.
    EXPECT_EQ(form.Write(), "object F: TFmRoot\n  object B: TFmControl\n    Left = 0\n  end\nend\n");
    // Whatever kind of value it holds, and the properties after it are read.
    for (const char* value :
         {"(1 'a' (2))", "[fkLeft, fkTop]", "<\n      item\n        Width = 3\n      end>", "{4D5A}"}) {
        SCOPED_TRACE(value);
        TTestForm other;
        other.Read(AnsiString("object F: TFmRoot\n  object B: TFmControl\n    Margins.AllowZoom = ") + value +
                   "\n    Left = 7\n  end\nend\n");
        EXPECT_EQ(other.Write(), "object F: TFmRoot\n  object B: TFmControl\n    Left = 7\n  end\nend\n");
    }
}

TEST(FormReader, NestingBeyondAnyRealFormIsRefused) {
    AnsiString lists =
        "object F: TFmRoot\n  object B: TFmControl\n    EntryCommands.TableList = " + AnsiString(200, '(') +
        AnsiString(200, ')') + "\n  end\nend\n";
    AnsiString objects = "object F: TFmRoot\n";
    for (int i = 0; i < 200; ++i) objects += "object C" + IntToStr(i) + ": TFmControl\n";
    TTestForm a;
    EXPECT_EQ(ErrorOf([&] { a.Read(lists, "f.zfm"); }), "EReadError: f.zfm, line 3: Lists nested too deeply");
    TTestForm b;
    EXPECT_EQ(ErrorOf([&] { b.Read(objects, "f.zfm"); }),
              "EReadError: f.zfm, line 66: Components nested too deeply");
    // None of the objects had been closed when the read failed, so none may stay, unlike a child
    // that was already whole.
    EXPECT_EQ(b.Root()->ComponentCount(), 0);
}

// A form is read from a view that need not end its buffer (a file read
// whole, a resource among others): cut anywhere, it reads as that text alone,
// whatever bytes follow it. Each token is cut after its sign, its '$', its
// '#', its exponent and inside its braces, where a byte more would change it.
TEST(FormReader, ATextCutAnywhereReadsNothingPastItsEnd) {
    const AnsiString whole = "object F: TFmRoot\n"
                             "  object B: TFmControl\n"
                             "    Left = -$10\n"
                             "    Top = +12\n"
                             "    Caption = 'a'#13#$0A'b'\n"
                             "    Glyph.Data = {4D42}\n"
                             "    Scale = 1.5E-3\n"
                             "  end\n"
                             "end\n";
    // Starts with the empty text and stops one byte short of the whole, so the last cut only lacks
    // the final line end.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(whole.substr(0, cut));
        // The rest of whole still lies in memory right after this view, while the copy below ends
        // where its text ends. A reader that looks past the view can see bytes in one that are not
        // in the other.
        const std::string_view inPlace = std::string_view(whole).substr(0, cut);
        const AnsiString alone(inPlace);
        TTestForm a, b;
        // No fixed message is expected: both reads must simply end alike, down to the line
        // reported.
        EXPECT_EQ(ErrorOf([&] { a.Read(inPlace, "f.zfm"); }), ErrorOf([&] { b.Read(alone, "f.zfm"); }));
    }
    // A character code cut short: the digits after the view would carry it
    // past a byte, and must not be read.
    for (const char* code : {"#25", "#$F"}) {
        SCOPED_TRACE(code);
        const AnsiString head =
            AnsiString("object F: TFmRoot\n  object B: TFmControl\n    Caption = ") + code;
        // The added digits would turn #25 into #256 and #$F into #$F6FF, both above 255. A reader
        // that ran past the view would then complain of the character code, while the text on its
        // own has a good code and fails only for want of its end.
        const AnsiString buffer = head + "6FF\n  end\nend\n";
        TTestForm a, b;
        // The view points into buffer, which has to be a named variable that lives through the
        // read.
        EXPECT_EQ(ErrorOf([&] { a.Read(std::string_view(buffer).substr(0, head.size()), "f.zfm"); }),
                  ErrorOf([&] { b.Read(head, "f.zfm"); }));
    }
}
