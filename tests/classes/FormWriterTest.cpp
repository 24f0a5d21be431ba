/*
 * Checks the exact text the form writer produces and, in many tests, that reading it back restores
 * the same values. A typical test takes a form F with one control B, changes a few members,
 * compares the output with Wrap and reads it into a second form. Expected lines follow the
 * property order and defaults declared by the test classes, so a change there breaks texts here.
 * Failing writes are compared as the string ErrorOf returns. The reference test sets the global
 * gView and registers a lookup procedure, and has to undo both before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FormTestSupport.h"
#include "platform/rtl/Strings.h"

namespace {
// Lines must bring its own four-space indent and closing newline, as it is pasted between the
// header and the end of B unchanged.
AnsiString Wrap(const AnsiString& Lines) {
    return "object F: TFmRoot\n  object B: TFmControl\n" + Lines + "  end\nend\n";
}

// A form F holding one control B: what most writer tests start from.
struct TOneControl {
    TTestForm Form;
    TFmControl* B;
    TOneControl() {
        Form.Root()->SetName("F");
        // B is owned by the root, which frees it. It gets no parent, so TFmRoot::GetChildren lists
        // it directly under F.
        B = NewComponent<TFmControl>(Form.Root());
        B->SetName("B");
    }
};

TComponent* gView = nullptr;
// Answers only for the form that owns gView, so gView must have an owner whenever it is set.
TComponent* FindViewForm(std::string_view Name) {
    return gView && SameText(gView->Owner()->Name(), Name) ? gView->Owner() : nullptr;
}
}  // namespace

TEST(FormWriter, ShowcaseFormWritesBackToTheSameText) {
    AnsiString text = ReadFixture("Showcase.zfm");
    TTestForm form;
    form.Read(text);
    // Holds only while the fixture is spelled the way the writer spells it, since a value equal to
    // its default would be dropped on the way back.
    EXPECT_EQ(form.Write(), text);
}

TEST(FormWriter, OnlyValuesThatDifferFromTheirDefaultsAreWritten) {
    struct Case {
        std::function<void(TFmControl*)> Change;
        const char* Lines;
    };
    // A value set to its default leaves no line, so Width 75 adds nothing and 76 does. A colour
    // without a name comes out in decimal, 0x123456 as 1193046.
    const Case cases[] = {
        {[](TFmControl*) {}, "    Left = 0\n"},  // Left declares no default: always stored
        {[](TFmControl* c) { c->Width = 75; }, "    Left = 0\n"},
        {[](TFmControl* c) { c->Width = 76; }, "    Left = 0\n    Width = 76\n"},
        {[](TFmControl* c) { c->Anchors = {}; }, "    Left = 0\n    Anchors = []\n"},
        {[](TFmControl* c) { c->Color = fmBlack; }, "    Left = 0\n    Color = clBlack\n"},
        {[](TFmControl* c) { c->Color = 0x123456; }, "    Left = 0\n    Color = 1193046\n"},
        {[](TFmControl* c) { c->Scale = 1; }, "    Left = 0\n"},
        {[](TFmControl* c) { c->Font()->Size = 8; }, "    Left = 0\n"},
        {[](TFmControl* c) { c->Frame()->Font()->Size = 9; }, "    Left = 0\n    Frame.Font.Size = 9\n"},
        {[](TFmControl* c) { c->Margins()->Values[2] = 15; }, "    Left = 0\n"},
        {[](TFmControl* c) { c->Margins()->Values[2] = 20; },
         "    Left = 0\n    Margins.PrintMargins = (15 15 20 15)\n"},
        {[](TFmControl* c) { c->Sections()->Add(); },
         "    Left = 0\n    Sections = <\n      item\n      end>\n"},
        {[](TFmControl* c) { c->OnClick = [](TObject*) {}; },
         "    Left = 0\n"},  // set in code: no name to write
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        // A new form for each case keeps one change out of the next expectation.
        TOneControl one;
        TTestForm& form = one.Form;
        TFmControl* b = one.B;
        c.Change(b);
        EXPECT_EQ(form.Write(), Wrap(c.Lines));
    }
}

TEST(FormWriter, TextsStayReadableAsciiAndComeBackByteForByte) {
    struct Case {
        AnsiString Value;
        const char* Written;
    };
    // Bytes outside 32 to 126 become # and their decimal code, so 0xF3 gives #243, and a quote
    // inside a text is doubled. A null Written leaves only the round trip to check.
    const Case cases[] = {
        {"Atenci\xF3n", "'Atenci'#243'n'"},
        {"O'Neil", "'O''Neil'"},
        {"", nullptr},
        {"\t", "#9"},
        {"a\r\nb", "'a'#13#10'b'"},
        {"\xBFTransformar?", "#191'Transformar?'"},
        {"~ y ' y \x7F", "'~ y '' y '#127"},  // the last printable one stays in quotes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        TOneControl one;
        TTestForm& form = one.Form;
        TFmControl* b = one.B;
        b->Caption = c.Value;
        AnsiString text = form.Write();
        if (c.Written) {
            EXPECT_EQ(text, Wrap(AnsiString("    Caption = ") + c.Written + "\n    Left = 0\n"));
        }
        TTestForm back;
        back.Read(text);
        EXPECT_EQ(back.Find<TFmControl>("B")->Caption, c.Value);
    }
    // Every byte value survives, and the file holds printable ASCII only.
    AnsiString all;
    // The counter is an int because an 8-bit char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    TTestForm form;
    form.Root()->SetName("F");
    // This control has no name, so it is fetched by index below.
    NewComponent<TFmControl>(form.Root())->Caption = all;
    AnsiString text = form.Write();
    // Where char is signed, bytes above 127 are negative and fail the lower bound.
    for (char ch : text) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch <= 126));
    TTestForm back;
    back.Read(text);
    EXPECT_EQ(static_cast<TFmControl*>(back.Root()->Components(0))->Caption, all);
}

TEST(FormWriter, FloatsComeBackToTheBitInTheirOwnType) {
    TOneControl one;
    TTestForm& form = one.Form;
    TFmControl* b = one.B;
    // None of these fractions is exact in binary, so digits written for too narrow a type would
    // show up as a difference.
    b->Ratio = 1.0 / 3;
    b->Scale = 0.1f;
    b->Precise = 2.0L / 3;
    b->Value = 1e300;
    TTestForm back;
    back.Read(form.Write());
    auto* c = back.Find<TFmControl>("B");
    EXPECT_EQ(c->Ratio, b->Ratio);
    EXPECT_EQ(c->Scale, b->Scale);
    EXPECT_EQ(c->Precise, b->Precise);
    EXPECT_EQ(std::any_cast<double>(c->Value), 1e300);

    // A float keeps its point even when whole; a variant takes a 64-bit integer.
    b->Ratio = 2;
    // Above 2147483647, so a 32-bit integer could not hold it.
    b->Value = int64_t(5000000000);
    EXPECT_EQ(form.Write(), Wrap("    Left = 0\n    Ratio = 2.0\n    Scale = 0.1\n"
                                 "    Precise = 0.6666666666666666667\n    Value = 5000000000\n"));

    b->Ratio = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ErrorOf([&] { form.Write(); }), "EWriteError: A form cannot hold the number NaN");
    // A write cut short leaves no component marked as being written.
    EXPECT_FALSE(form.Root()->ComponentState().Contains(csWriting));
    EXPECT_FALSE(b->ComponentState().Contains(csWriting));
}

TEST(FormWriter, ListsTooLongForALineTakeOneItemALine) {
    TOneControl one;
    TTestForm& form = one.Form;
    TFmControl* b = one.B;
    // On one line the four texts would need 112 columns, over the limit of 100.
    for (const char* line :
         {"Primero de Bachillerato", "Segundo de Bachillerato", "Cuarto de la ESO", "Tercero de la ESO"})
        b->Lines()->Add(line);
    std::vector<int> keys;
    // With 6 columns of indent and the bracket, 100 to 122 end at column 98. Adding 123 would
    // reach 102, so it starts the next line.
    for (int k = 100; k < 130; ++k) keys.push_back(k);
    b->EntryCommands()->Tables = {{"Default", true, {}}, {"Grid", false, keys}};
    AnsiString text = form.Write();
    EXPECT_EQ(text, Wrap("    Left = 0\n"
                         "    Lines.Strings = (\n"
                         "      'Primero de Bachillerato'\n"
                         "      'Segundo de Bachillerato'\n"
                         "      'Cuarto de la ESO'\n"
                         "      'Tercero de la ESO')\n"
                         "    EntryCommands.TableList = ('Default' True () 'Grid' False\n"
                         "      (100 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116 117 118 "
                         "119 120 121 122\n"
                         "        123 124 125 126 127 128 129))\n"));
    TTestForm back;
    back.Read(text);
    EXPECT_EQ(back.Find<TFmControl>("B")->Lines()->Text(), b->Lines()->Text());
    EXPECT_EQ(back.Find<TFmControl>("B")->EntryCommands()->Tables[1].Keys, keys);

    // A line that begins with a character code is a text like the others.
    TOneControl accented;
    for (const char* line : {"\xC1lgebra de Primero", "Lengua de Segundo", "Historia de Tercero",
                             "\xC9tica de Cuarto", "Ingl\xE9s"})
        accented.B->Lines()->Add(line);
    EXPECT_EQ(accented.Form.Write(), Wrap("    Left = 0\n"
                                          "    Lines.Strings = (\n"
                                          "      #193'lgebra de Primero'\n"
                                          "      'Lengua de Segundo'\n"
                                          "      'Historia de Tercero'\n"
                                          "      #201'tica de Cuarto'\n"
                                          "      'Ingl'#233's')\n"));
}

// A line takes up to 100 columns, the last one included: a list that ends
// exactly there stays on its line, one a column longer is broken.
TEST(FormWriter, ALineHoldsOneHundredColumnsAndNoMore) {
    const AnsiString fits(76, 'x');  // "    Lines.Strings = ('" + 76 + "')" is 100 columns
    for (const AnsiString& line : {fits, fits + "x"}) {
        SCOPED_TRACE(line.size());
        TOneControl one;
        one.B->Lines()->Add(line);
        const AnsiString written =
            "    Lines.Strings = " + AnsiString(line == fits ? "(" : "(\n      ") + "'" + line + "')\n";
        EXPECT_EQ(one.Form.Write(), Wrap("    Left = 0\n" + written));
    }
    // Numbers fill a line up to its last column: the 7 ends at column 100.
    TOneControl one;
    std::vector<int> keys;
    for (int k = 100; k < 123; ++k) keys.push_back(k);
    // The 23 numbers before it end at column 98, so a space and one digit land on 100, where
    // another three-digit number would not fit.
    keys.push_back(7);
    for (int k = 123; k < 126; ++k) keys.push_back(k);
    one.B->EntryCommands()->Tables = {{"Default", true, {}}, {"Grid", false, keys}};
    const AnsiString filled =
        "      (100 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116 117 118 119 "
        "120 121 122 7\n";
    // 100 columns and the newline.
    EXPECT_EQ(filled.size(), 101u);
    EXPECT_EQ(one.Form.Write(), Wrap("    Left = 0\n"
                                     "    EntryCommands.TableList = ('Default' True () 'Grid' False\n" +
                                     filled + "        123 124 125))\n"));
}

TEST(FormWriter, BinaryDataIsWrappedAndComesBackWhole) {
    TOneControl one;
    TTestForm& form = one.Form;
    TFmControl* b = one.B;
    // The product passes 255 at i = 37, where 259 is kept as 03. The 40 bytes fill one line of 32
    // and a second of 8.
    for (int i = 0; i < 40; ++i) b->Glyph()->Data += static_cast<char>(i * 7);
    AnsiString text = form.Write();
    EXPECT_EQ(text, Wrap("    Left = 0\n"
                         "    Glyph.Data = {\n"
                         "      00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9\n"
                         "      E0E7EEF5FC030A11}\n"));
    TTestForm back;
    back.Read(text);
    EXPECT_EQ(back.Find<TFmControl>("B")->Glyph()->Data, b->Glyph()->Data);
}

TEST(FormWriter, ReferencesAreWrittenByTheNameTheReaderFinds) {
    TTestForm views;
    views.Root()->SetName("Form2");
    gView = NewComponent<TFmSource>(views.Root());
    gView->SetName("View1");
    // Lets the reader below get from the name Form2 to the views form.
    RegisterFindGlobalComponentProc(&FindViewForm);

    TTestForm form;
    form.Root()->SetName("F");
    auto* a = NewComponent<TFmSource>(form.Root());
    a->SetName("A");
    a->Partner = static_cast<TFmSource*>(gView);
    AnsiString text = form.Write();
    EXPECT_EQ(text, "object F: TFmRoot\n  object A: TFmSource\n    Partner = Form2.View1\n  end\nend\n");
    TTestForm back;
    back.Read(text);
    EXPECT_EQ(back.Find<TFmSource>("A")->Partner, gView);

    // A component no form can reach has no name to write.
    TFmSource loose(nullptr);
    // loose has neither an owner nor a name, so no dotted path leads to it.
    a->Partner = &loose;
    EXPECT_EQ(ErrorOf([&] { form.Write(); }),
              "EWriteError: Component TFmSource cannot be named from TFmRoot");
    // loose dies before form does, so the pointer to it is dropped first.
    a->Partner = nullptr;
    // views is freed at the end of this test, and gView would then point into it.
    UnregisterFindGlobalComponentProc(&FindViewForm);
    gView = nullptr;

    // Nor has a form without a name.
    TTestForm unnamed(new TFmSource(nullptr));
    // The partner is the root itself, yet it has no name to be written by.
    static_cast<TFmSource*>(unnamed.Root())->Partner = static_cast<TFmSource*>(unnamed.Root());
    EXPECT_EQ(ErrorOf([&] { unnamed.Write(); }),
              "EWriteError: Component TFmSource cannot be named from TFmSource");
}

TEST(FormWriter, AWriterMustWriteExactlyOneValue) {
    class TTwice : public TFmSource {
        using TFmSource::TFmSource;

    protected:
        void DefineProperties(TFiler* Filer) override {
            // There is no reader because the form is only written, and the final true makes the
            // writer run.
            Filer->DefineProperty(
                "Twice", nullptr,
                [](TWriter& W) {
                    W.WriteInteger(1);
                    W.WriteInteger(2);
                },
                true);
        }
    };
    TTestForm form;
    form.Root()->SetName("F");
    NewComponent<TTwice>(form.Root())->SetName("T");
    EXPECT_EQ(ErrorOf([&] { form.Write(); }), "EWriteError: Twice wrote 2 values instead of one");
}
