// Edit masks as rules, and the masked edit typing through them.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/sys/Clipboard.h"
#include "platform/sys/Sound.h"
#include "platform/ui/Mask.h"
#include "tests/support/ui/KeyScript.h"

namespace {

// Checks edit masks twice: first as rules applied to plain strings, then through a masked edit on
// a form that scripted keys type into. The string tests build a mask and compare what it makes of
// a text in either direction, with literals and blanks put in or taken out. The control tests
// share one order: mask and text first, then show, focus and run until idle, and only then keys,
// because taking the focus selects the text and so decides what the first key replaces. A further
// run until idle has to come between the keys and the checks.
struct TFormatCase {
    const char* Mask;
    const char* EditText;  // as the edit shows it
    const char* Text;      // what Text gives for it
};

// Each row of the table becomes a test of its own, so one failing mask does not hide the others.
class MaskText : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(MaskText, TextOfAnEditTextFollowsTheSaveFieldAndDirection) {
    const TFormatCase& C = GetParam();
    TEditMask M(C.Mask);
    // The mask goes into the message because the generated test name carries just a row number.
    EXPECT_EQ(M.TextOf(C.EditText), C.Text) << C.Mask;
}

// A mask has three fields: the pattern, whether the text keeps the literals (1) or drops them (0),
// and the blank character. Under 0, "1_/__/___7" loses its slashes and its six inner blanks become
// spaces, giving "1", six spaces and "7"; in "12/__/____" the blanks run to the end and go,
// leaving "12". Under 1 nothing is trimmed, at either end, since the literals would lose their
// places: "**7-12" keeps two leading spaces.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskText,
    ::testing::Values(TFormatCase{"99/99/0000;1;_", "12/05/1999", "12/05/1999"},
                      TFormatCase{"99/99/0000;0;_", "12/05/1999", "12051999"},
                      // Empty positions are blanks in the text; unused ones at the end go.
                      TFormatCase{"99/99/0000;1;_", "12/__/____", "12/  /    "},
                      TFormatCase{"99/99/0000;0;_", "12/__/____", "12"},
                      TFormatCase{"99/99/0000;0;_", "1_/__/___7", "1      7"},
                      // "!" fills from the right: unused blanks go at the start instead.
                      TFormatCase{"!9999;0;_", "__42", "42"}, TFormatCase{"!999-99;1;*", "**7-12", "  7-12"},
                      TFormatCase{"000-0000;1;*", "555-12**", "555-12  "},
                      // Escaped mask characters and the blank literal "_" are literals.
                      TFormatCase{"\\0\\L00;1;_", "0L42", "0L42"}, TFormatCase{"\\0\\L00;0;_", "0L42", "42"},
                      TFormatCase{"L_L;1;_", "A B", "A B"}));

TEST(EditMaskTest, ParsesItsFieldsAndPositions) {
    TEditMask M("!99/99/00;0;#");
    // The leading "!" sets the direction and takes no position, so the pattern counts as two
    // digits, a slash, two digits, a slash and two digits.
    EXPECT_EQ(M.Length(), 8);
    EXPECT_TRUE(M.Reverse());
    EXPECT_FALSE(M.SaveLiterals());
    EXPECT_EQ(M.Blank(), '#');
    EXPECT_EQ(M.EmptyText(), "##/##/##");
    EXPECT_TRUE(M.IsLiteral(2));
    // A "9" may stay empty while a "0" must be filled, so position 0 is optional and position 6,
    // the first "0", is required.
    EXPECT_FALSE(M.IsRequired(0));
    EXPECT_TRUE(M.IsRequired(6));
    // Positions count from 0 and the slashes stand at 2 and 5. Forward from 2 comes 3; back from 3
    // the slash is jumped and 1 comes. Running out gives -1 going back and the mask's length, 8,
    // going forward, so a caller must test for both ends.
    EXPECT_EQ(M.NextInput(2), 3);
    EXPECT_EQ(M.PrevInput(3), 1);
    EXPECT_EQ(M.PrevInput(0), -1);
    EXPECT_EQ(M.NextInput(8), 8);
    EXPECT_TRUE(TEditMask("").Empty());
    EXPECT_EQ(TEditMask("000").Blank(), '_') << "no third field: the underscore";
    // With the second field left out the literals are kept, as if it were 1.
    EXPECT_TRUE(TEditMask("000").SaveLiterals());
}

// Accepts may change the character handed to it, so each row names both the verdict and the
// character that should come out. The 0 in a refused row is a filler that is not compared.
TEST(EditMaskTest, PositionsTakeTheirKindOfCharacterInTheirCase) {
    struct TAccept {
        const char* Mask;
        char In;
        bool Ok;
        char Out;
    };
    // The rows with \xF1 show that letters above ASCII count as letters and change case, \xF1 to
    // \xD1. The last two rows show that the first of two case marks does not stay in force: "><"
    // leaves a small q small and "<>" leaves a capital Q capital.
    for (const TAccept& A : std::initializer_list<TAccept>{{"0", '7', true, '7'},
                                                           {"0", 'x', false, 0},
                                                           {"9", ' ', false, 0},
                                                           {"#", '-', true, '-'},
                                                           {"#", '+', true, '+'},
                                                           {"#", '*', false, 0},
                                                           {"L", '\xF1', true, '\xF1'},
                                                           {"L", '1', false, 0},
                                                           {"A", '1', true, '1'},
                                                           {"A", '.', false, 0},
                                                           {"C", '.', true, '.'},
                                                           {">L", 'a', true, 'A'},
                                                           {">L", '\xF1', true, '\xD1'},
                                                           {"<L", 'Q', true, 'q'},
                                                           {"><L", 'q', true, 'q'},
                                                           {"<>L", 'Q', true, 'Q'}}) {
        TEditMask M(A.Mask);
        // A copy, because Accepts writes the converted character back through its argument and the
        // row is const.
        char C = A.In;
        EXPECT_EQ(M.Accepts(0, C), A.Ok) << A.Mask << " " << A.In;
        if (A.Ok) {
            EXPECT_EQ(C, A.Out) << A.Mask;
        }
    }
}

// A literal in the text ends its section even when the section is not full, so "1/5/1999" puts 1
// and 5 into separate pairs. The blank left over stands after the digit, or before it under "!". A
// text without literals simply flows on from section to section, as "01021999" does.
TEST(EditMaskTest, ATextWithItsLiteralsFillsTheSectionsBetweenThem) {
    EXPECT_EQ(TEditMask("99/99/0000;1;_").EditTextOf("1/5/1999"), "1_/5_/1999");
    EXPECT_EQ(TEditMask("!99/99/0000;1;_").EditTextOf("1/5/1999"), "_1/_5/1999");
    EXPECT_EQ(TEditMask("99/99/0000;0;_").EditTextOf("01021999"), "01/02/1999");
    EXPECT_EQ(TEditMask("!9999;0;_").EditTextOf("42"), "__42");
    // A text that ends early leaves the rest blank, here the last minute digit.
    EXPECT_EQ(TEditMask("00:00;1;_").EditTextOf("12:3"), "12:3_");
    // The mask's last position, a literal or a section of one, is filled too.
    EXPECT_EQ(TEditMask("99%;1;_").EditTextOf("5%"), "5_%");
    EXPECT_EQ(TEditMask("99/9;1;_").EditTextOf("12/3"), "12/3");
    // FormatMaskText gives the text form and not the edit's form: under 0 the dash does not appear
    // in the result, under 1 it does. With no mask the text comes back as it went in.
    EXPECT_EQ(FormatMaskText("000-0000;0;_", "5551234"), "5551234");
    EXPECT_EQ(FormatMaskText("000-0000;1;_", "555-1234"), "555-1234");
    EXPECT_EQ(FormatMaskText("", "anything"), "anything");
}

TEST(EditMaskTest, NormalizeKeepsWhatFitsAndPutsLiteralsBack) {
    TEditMask M("00-LL;1;_");
    EXPECT_EQ(M.Normalize("12-AB"), "12-AB");
    // The fit is by place and nothing moves up. The 1 stays, x is no digit and turns blank, +
    // stands where the literal is and becomes the dash, A stays, and the missing fifth character
    // is blank.
    EXPECT_EQ(M.Normalize("1x+A"), "1_-A_");
    EXPECT_EQ(M.Normalize(""), "__-__");
}

// The result says whether the text is complete, and the second argument receives the index of the
// first bad position, or -1 when there is none.
TEST(EditMaskTest, ValidateFindsTheFirstEmptyRequiredPosition) {
    struct TValid {
        const char* Mask;
        const char* EditText;
        int Bad;
    };
    // A space counts as empty under "0", so "1 :30" fails at 1, but it is a real character under
    // "C", so "a " passes. A character of the wrong kind fails too: "a1" under "LL" stops at 1.
    // The small-letter codes and "9" may stay empty.
    for (const TValid& V : std::initializer_list<TValid>{{"99/99/0000;1;_", "__/__/1999", -1},
                                                         {"99/99/0000;1;_", "12/05/19_9", 8},
                                                         {"00:00;1;_", "1 :30", 1},
                                                         {"CC;1;_", "a ", -1},
                                                         {"LL;1;_", "a1", 1},
                                                         {"aa;1;_", "__", -1},
                                                         {"ll9c;1;_", "a___", -1}}) {
        // Starts at a value no row expects, so the check also shows that Validate writes the index
        // when it succeeds.
        int Bad = 99;
        EXPECT_EQ(TEditMask(V.Mask).Validate(V.EditText, Bad), V.Bad < 0) << V.Mask << " " << V.EditText;
        EXPECT_EQ(Bad, V.Bad) << V.Mask << " " << V.EditText;
    }
}

// --- the masked edit ---

struct TMaskKeys {
    const char* Mask;
    const char* Initial;  // set as Text
    // Plain characters are typed as they stand; braces name a key, with S+, C+ or A+ in front for
    // one held with Shift, Ctrl or Alt.
    const char* Keys;
    const char* EditText;
    // Counted in the edit text, literals included, from 0.
    int SelStart;
    // 1 while the caret stands on a position, 0 once it is past the last one.
    int SelLength;
};

class MaskEditKeys : public FormTest, public ::testing::WithParamInterface<TMaskKeys> {};

TEST_P(MaskEditKeys, TypingGoesThroughTheMask) {
    const TMaskKeys& C = GetParam();
    TForm* F = NewPlainForm("F");
    auto* E = Make<TMaskEdit>(F, F, "E", Bounds(10, 10, 150, 0));
    // The mask goes in before the text, so the initial text is already laid out through it.
    E->SetEditMask(C.Mask);
    E->SetText(C.Initial);
    F->Show();
    E->SetFocus();
    // Lets the focus change finish first; otherwise the keys could arrive before the text is
    // selected.
    Ui.RunUntilIdle();
    PlayKeys(Ui, C.Keys);
    Ui.RunUntilIdle();
    EXPECT_EQ(E->EditText(), C.EditText) << C.Keys;
    EXPECT_EQ(E->SelStart(), C.SelStart) << C.Keys;
    EXPECT_EQ(E->SelLength(), C.SelLength) << C.Keys;
}

// The caret steps from position to position and jumps literals. From the end, at 10, five Lefts go
// 9, 8, 7, 6 and then 4, over the slash at 5. In "123{Back}{Back}" the first Back blanks the 3 at
// index 3, and the second jumps the slash and blanks the 2 at index 1, where the caret stays.
// Blanked characters leave a hole and do not pull the rest along, so Del on the first digit gives
// "_2/05/1999".
INSTANTIATE_TEST_SUITE_P(
    Keys, MaskEditKeys,
    ::testing::Values(
        // Typing over the whole text clears it and fills from the start, skipping literals.
        TMaskKeys{"99/99/0000;1;_", "", "12051999", "12/05/1999", 10, 0},
        // The caret shows as the one character the next key overwrites.
        TMaskKeys{"99/99/0000;1;_", "", "1", "1_/__/____", 1, 1},
        TMaskKeys{"99/99/0000;1;_", "", "12", "12/__/____", 3, 1},
        // A literal typed where it comes moves past it.
        TMaskKeys{"99/99/0000;1;_", "", "1/5/", "1_/5_/____", 6, 1},
        // Only the literal right after the caret's stretch of positions is skipped.
        TMaskKeys{"99/99/0000;1;_", "", "/", "__/__/____", 0, 1},
        // Left from the first position stays on it, not on the literal before it.
        TMaskKeys{"(999) 000-0000;1;_", "", "{Home}{Right}{Left}", "(___) ___-____", 1, 1},
        // A character the position does not take changes nothing.
        TMaskKeys{"99/99/0000;1;_", "", "a", "__/__/____", 0, 1},
        TMaskKeys{"99/99/0000;1;_", "", "12{Back}", "1_/__/____", 1, 1},
        TMaskKeys{"99/99/0000;1;_", "", "123{Back}{Back}", "1_/__/____", 1, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{Del}", "_2/05/1999", 0, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{Right}{Right}", "12/05/1999", 3, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{End}{Left}{Left}{Left}{Left}{Left}", "12/05/1999", 4, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{End}", "12/05/1999", 10, 0},
        // Up and Down do not move the caret of a one-line masked edit.
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{Right}{Down}{Up}", "12/05/1999", 1, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{S+Right}{S+Right}{Del}", "__/05/1999", 0, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{Right}{Right}7", "12/75/1999", 4, 1},
        // A key held with Alt is no editing key of the mask: it neither moves
        // the caret nor blanks a character.
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{A+Right}{A+End}", "12/05/1999", 0, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{Home}{A+Del}", "12/05/1999", 0, 1},
        TMaskKeys{"99/99/0000;1;_", "12/05/1999", "{End}{A+Back}", "12/05/1999", 10, 0},
        // A space is a character like another where the position takes any.
        TMaskKeys{"cccc;1;_", "", "a b", "a b_", 3, 1},
        // Letters in the case the mask asks for.
        TMaskKeys{">LL<ll;1;_", "", "abCD", "ABcd", 4, 0},
        TMaskKeys{"(999) 000-0000;1;_", "", "915551234", "(915) 551-234_", 13, 1}));

TEST_F(FormTest, EscapeInAMaskedEditPutsBackTheTextItHadOnEntry) {
    TForm* F = NewPlainForm("F");
    auto* E = Make<TMaskEdit>(F, F, "E", Bounds(10, 10, 150, 0));
    auto* Cancel = Make<TTestButton>(F, F, "Cancel", Bounds(10, 50, 75, 25));
    // Makes this the button Escape presses, so its counter shows whether the key got as far as the
    // form.
    Cancel->Cancel = true;
    int Cancelled = 0;
    Cancel->OnClick = [&](TObject*) { ++Cancelled; };
    E->SetEditMask("99/99/0000;1;_");
    E->SetText("12/05/1999");
    F->Show();
    E->SetFocus();
    Ui.RunUntilIdle();
    PlayKeys(Ui, "3");
    Ui.RunUntilIdle();
    // The 3 replaced the whole date because entering the edit had selected it.
    EXPECT_EQ(E->EditText(), "3_/__/____");
    PlayKeys(Ui, "{Esc}");
    Ui.RunUntilIdle();
    EXPECT_EQ(E->EditText(), "12/05/1999");
    // The restore has to clear the modified state as well, since an unmodified edit lets the next
    // Escape through.
    EXPECT_FALSE(E->Modified());
    EXPECT_EQ(Cancelled, 0) << "the edit took the Escape for itself";
    PlayKeys(Ui, "{Esc}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Cancelled, 1) << "unchanged, Escape goes to the form";
}

TEST_F(FormTest, LeavingAnIncompleteMaskedEditIsRefused) {
    // Answers the message the refusal shows and keeps its text; without it the dialog would wait
    // for a user.
    TScriptedDialogs Dialogs;
    TBeepRecorder Beeps;
    TForm* F = NewPlainForm("F");
    auto* E = Make<TMaskEdit>(F, F, "E", Bounds(10, 10, 150, 0));
    auto* Next = Make<TEdit>(F, F, "Next", Bounds(10, 50, 150, 0));
    E->SetEditMask("00:00;1;_");
    F->Show();
    E->SetFocus();
    Ui.RunUntilIdle();
    // Fills 0, 1 and 3 and leaves the required position 4 empty, so Tab is refused.
    PlayKeys(Ui, "123{Tab}");
    Ui.RunUntilIdle();
    // An ASSERT, since the next check reads the first text.
    ASSERT_EQ(Dialogs.Texts().size(), 1u);
    EXPECT_EQ(Dialogs.Texts()[0],
              "El valor introducido no es v\xE1lido. Pulse Esc para descartar los cambios.");
    EXPECT_TRUE(E->Focused());
    EXPECT_FALSE(Next->Focused());
    EXPECT_EQ(E->SelStart(), 4) << "the caret on the empty position";
    EXPECT_FALSE(Beeps.Beeps().empty());
    // No key moves the caret first: the 4 lands on the empty position just because the refusal
    // left the caret there.
    PlayKeys(Ui, "4{Tab}");
    Ui.RunUntilIdle();
    EXPECT_TRUE(Next->Focused());
    EXPECT_EQ(E->Text(), "12:34");
    // Still the one message from before: leaving a complete text raises none.
    EXPECT_EQ(Dialogs.Texts().size(), 1u);
}

TEST_F(FormTest, PastingIntoAMaskedEditFillsThePositionsFromTheCaret) {
    TForm* F = NewPlainForm("F");
    auto* E = Make<TMaskEdit>(F, F, "E", Bounds(10, 10, 150, 0));
    E->SetEditMask("99/99/0000;0;_");
    F->Show();
    E->SetFocus();
    Ui.RunUntilIdle();
    // The slashes in the pasted text meet the mask's own and take up no position; the x falls on
    // the second month digit.
    ClipboardSetText("31/1x/1999");
    PlayKeys(Ui, "{Home}{C+V}");
    Ui.RunUntilIdle();
    EXPECT_EQ(E->EditText(), "31/1_/1999") << "what a position does not take is left blank";
    EXPECT_TRUE(E->Modified());
    // The mask drops its literals, but the blank in the middle has to stay as a space to keep the
    // year in its place.
    EXPECT_EQ(E->Text(), "311 1999");
    PlayKeys(Ui, "{Home}{S+End}{C+X}");
    Ui.RunUntilIdle();
    EXPECT_EQ(E->EditText(), "__/__/____");
    // The clipboard gets the characters as the edit shows them, slashes and blank included, though
    // Text would leave the slashes out.
    EXPECT_EQ(ClipboardGetText(), "31/1_/1999");
    // Shift+Delete cuts as Ctrl+X does.
    E->SetText("12051999");
    PlayKeys(Ui, "{Home}{S+Del}");
    Ui.RunUntilIdle();
    EXPECT_EQ(E->EditText(), "_2/05/1999");
    // After Home the caret covers one character and counts as a selection of one, so that digit
    // alone is cut.
    EXPECT_EQ(ClipboardGetText(), "1");
    // Over a text, what a position does not take blanks what it held.
    E->SetText("12051999");
    // The 3 replaces the 1 and the x blanks the 2; what lies beyond the pasted length keeps its
    // value.
    ClipboardSetText("3x");
    PlayKeys(Ui, "{Home}{C+V}");
    Ui.RunUntilIdle();
    EXPECT_EQ(E->EditText(), "3_/05/1999");
}

// Taken out, the selection would move the characters after it onto the
// mask's other positions.
TEST_F(FormTest, ClearingASelectionInAMaskedEditBlanksItAsDeleteDoes) {
    TForm* F = NewPlainForm("F");
    auto* E = Make<TMaskEdit>(F, F, "E", Bounds(10, 10, 150, 0));
    E->SetEditMask("99/99/0000;1;_");
    E->SetText("12/05/1999");
    F->Show();
    E->SetFocus();
    Ui.RunUntilIdle();
    // Indexes 3 and 4, the "05" between the slashes.
    E->SetSelStart(3);
    E->SetSelLength(2);
    E->ClearSelection();
    EXPECT_EQ(E->EditText(), "12/__/1999");
    EXPECT_TRUE(E->Modified());
}

TEST_F(FormTest, ChangingTheMaskCarriesTheTypedCharactersOver) {
    TForm* F = NewPlainForm("F");
    auto* E = Make<TMaskEdit>(F, F, "E", Bounds(10, 10, 150, 0));
    E->SetText("12/05/1999");
    E->SetEditMask("99/99/0000;1;_");
    EXPECT_EQ(E->EditText(), "12/05/1999") << "a plain text is read as the masked text";
    // The mask's length becomes the edit's limit, and dropping the mask further down sets it back
    // to 0.
    EXPECT_EQ(E->MaxLength(), 10);
    // The characters move by position, so the new literals take the place of the slashes without
    // touching the digits.
    E->SetEditMask("00-00-0000;0;*");
    EXPECT_EQ(E->EditText(), "12-05-1999");
    EXPECT_EQ(E->Text(), "12051999");
    // An empty position moves over as the new mask's blank.
    E->SetEditMask("99/99/0000;1;_");
    E->SetText("1/5/1999");
    E->SetEditMask("00-00-0000;0;*");
    // The text was laid out as "1_/5_/1999"; the holes at 1 and 4 stay holes, so the 5 does not
    // slide into the day.
    EXPECT_EQ(E->EditText(), "1*-5*-1999");
    E->SetText("12051999");
    E->SetEditMask("");
    // What remains without a mask is the text the last mask gave, with no dashes in it.
    EXPECT_EQ(E->Text(), "12051999");
    EXPECT_EQ(E->MaxLength(), 0);
    F->Show();
    E->SetEditMask("99/99/0000;1;_");
    // The form is showing, so there is a window to replace. The text now comes from a plain
    // "12051999" read through the mask, and has to survive the new window in that form.
    E->RecreateWnd();
    EXPECT_EQ(E->EditText(), "12/05/1999") << "a new window shows the same text";
}

}  // namespace
