// Menu items, popup menus by keys and mouse, short cuts while a control has
// the focus, and menus read from a form.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/WindowManager.h"
#include "tests/support/ui/KeyScript.h"

namespace {

// Tests menus from the text of a short cut up to a menu bar clicked in a real X window, together
// with the status bar. A menu holds its own message loop while it shows, so Popup does not return
// until it closes; steps queued with Ui.Then beforehand run inside that loop, and they must close
// the menu or choose something. The chosen item's click comes after the menu is gone, which is why
// the tests run until idle before they look at what was clicked. Two fixtures build the scene: one
// pops up a menu built in code, the other reads a form with a main menu from text.
TEST(ShortCutTest, TextsReadAndWriteTheKeysMenusShow) {
    struct TCase {
        TShortCut Key;
        const char* Text;
    };
    // Every row is checked both ways, from key to text and back. Held keys are named in the order
    // Shift, Ctrl, Alt, so Ctrl+Alt with Delete gives "Ctrl+Alt+Del".
    for (const TCase& C :
         std::initializer_list<TCase>{{VK_INSERT, "Ins"},
                                      {TShortCut(scCtrl | 'S'), "Ctrl+S"},
                                      {TShortCut(scCtrl | 'R'), "Ctrl+R"},
                                      {TShortCut(scShift | int(VK_F4)), "Shift+F4"},
                                      {TShortCut(int(scCtrl) | int(scAlt) | int(VK_DELETE)), "Ctrl+Alt+Del"},
                                      {TShortCut(int(scShift) | int(scCtrl) | '7'), "Shift+Ctrl+7"},
                                      {VK_F12, "F12"},
                                      {VK_RETURN, "Enter"},
                                      {TShortCut(scAlt | int(VK_BACK)), "Alt+BkSp"},
                                      {VK_PRIOR, "PgUp"}}) {
        EXPECT_EQ(ShortCutToText(C.Key), C.Text);
        EXPECT_EQ(TextToShortCut(C.Text), C.Key) << C.Text;
    }
    // Reading ignores case. A text without a key after the plus, or with a word that names no held
    // key, gives no short cut at all and not a part of one.
    EXPECT_EQ(TextToShortCut("ctrl+s"), scCtrl | 'S');
    EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
    EXPECT_EQ(TextToShortCut("Hyper+X"), scNone);
    EXPECT_EQ(ShortCutToText(TShortCut(scCtrl | int(VK_SHIFT))), "") << "a key with no name has no text";
}

// A menu of four rows: an item, a line, a disabled item and another item. The menu belongs to one
// form while the edit that uses it sits on another, so the tests also show a menu serving a
// control outside its owner's form.
class MenuTest : public FormTest {
protected:
    MenuTest() {
        Main = NewPlainForm("Main", 300, 200);
        Menu = NewComponent<TPopupMenu>(Main);
        Inserta = Item("&Insertar l\xEDnea", VK_INSERT);
        Item("-", 0);
        Suprime = Item("&Suprimir l\xEDnea", scCtrl | 'S');
        Recupera = Item("&Recuperar l\xEDnea", scCtrl | 'R');
        // Left disabled for the whole fixture, so a test can tell an item that is passed over from
        // one that is lit but cannot be chosen.
        Suprime->SetEnabled(false);
        Screen1 = NewPlainForm("Screen1", 300, 200);
        Screen1->SetBounds(400, 100, 300, 200);
        Grid = Make<TEdit>(Screen1, Screen1, "Grid", Bounds(10, 10, 200, 0));
        Grid->SetPopupMenu(Menu);
        // Has no popup menu of its own and serves as the counterexample for short cuts.
        Other = Make<TEdit>(Screen1, Screen1, "Other", Bounds(10, 50, 200, 0));
    }
    // Makes an item that records its caption when clicked and appends it as the last row. Tests
    // call it again to add rows, but the mouse helpers below hold for the first four rows alone.
    TMenuItem* Item(const char* Caption, TShortCut Key) {
        auto* I = NewComponent<TMenuItem>(Main);
        I->SetCaption(Caption);
        I->SetShortCut(Key);
        I->OnClick = [this](TObject* Sender) {
            Clicked.push_back(static_cast<TMenuItem*>(Sender)->Caption());
        };
        Menu->Items()->Add(I);
        return I;
    }
    // Pops the menu up with the keys the user presses while it shows.
    void PopupWithKeys(const char* Keys) {
        // A test that needs the focus somewhere has already shown the form; the others leave it to
        // this helper.
        if (!Screen1->Visible()) Screen1->Show();
        // Must be queued before Popup, which does not come back until these keys have closed the
        // menu.
        Ui.Then([this, Keys] { PlayKeys(Ui, Keys); });
        Menu->Popup(100, 100);
        Ui.RunUntilIdle();
    }
    // Where the mouse stands over the menu whose window is R: on the line (the
    // second row) or on Recuperar (the fourth). Rows start 2 pixels down; a
    // line is 8 high.
    static TPoint OverLine(const TRect& R) { return TPoint(R.Left + 20, R.Top + 2 + RowHeight(R) + 4); }
    // Adds up the rows above: with rows 17 high the fourth begins at 2 + 17 + 8 + 17 = 44, and
    // half a row more gives 52, its middle.
    static TPoint OverRecupera(const TRect& R) {
        int Row = RowHeight(R);
        return TPoint(R.Left + 20, R.Top + 2 + Row + 8 + Row + Row / 2);
    }
    // Takes the 2 pixels of frame at top and bottom and the line's 8 off the height and shares the
    // rest among three text rows: a window 63 high gives (63 - 12) / 3 = 17. With more items added
    // the result would be wrong.
    static int RowHeight(const TRect& R) { return (R.Height() - 4 - 8) / 3; }
    TForm* Main;
    TPopupMenu* Menu;
    TMenuItem *Inserta, *Suprime, *Recupera;
    TForm* Screen1;
    TEdit* Grid;
    TEdit* Other;
    // Captions in the order of the clicks, with their & still in them.
    std::vector<AnsiString> Clicked;
};

TEST_F(MenuTest, KeysMoveThroughTheItemsAndReturnChoosesOne) {
    Screen1->Show();
    Grid->SetFocus();
    // The menu opens with nothing lit. The first Down lights Insertar, the second jumps the line
    // to the disabled Suprimir, where Enter does nothing, and the third reaches Recuperar.
    PopupWithKeys("{Down}{Down}{Enter}{Down}{Enter}");
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"&Recuperar l\xEDnea"})
        << "the line is passed over; Return on the disabled item leaves the menu open";
    EXPECT_TRUE(Grid->Focused()) << "the focus never left the control";
    EXPECT_EQ(Grid->Text(), "") << "no key reached the control";
    // With nothing lit, the first Up goes to the last item, the second to Suprimir and the third
    // over the line to Insertar.
    PopupWithKeys("{Up}{Up}{Up}{Enter}");
    EXPECT_EQ(Clicked.back(), "&Insertar l\xEDnea") << "Up wraps round from the top";
}

// Home lights the first item and End the last, wherever the light stood.
TEST_F(MenuTest, HomeAndEndLightTheFirstAndTheLastItem) {
    // The closing {Esc} is for a case that goes wrong: if Enter chose nothing, it still brings the
    // menu down and Popup returns. The last row presses End with the last item lit already, where
    // the light has to stay.
    const struct {
        const char* Keys;
        const char* Chosen;
    } Cases[] = {
        {"{End}{Home}{Enter}{Esc}", "&Insertar l\xEDnea"},
        {"{Down}{Home}{Enter}{Esc}", "&Insertar l\xEDnea"},
        {"{Home}{End}{Enter}{Esc}", "&Recuperar l\xEDnea"},
        {"{Down}{Down}{Down}{End}{Enter}{Esc}", "&Recuperar l\xEDnea"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Keys);
        // Each case compares the whole list, so clicks of the case before must not be left in it.
        Clicked.clear();
        PopupWithKeys(C.Keys);
        EXPECT_EQ(Clicked, std::vector<AnsiString>{C.Chosen});
    }
}

TEST_F(MenuTest, AnUnderlinedLetterChoosesAndEscapeLeaves) {
    // Just one item underlines the r, so the letter chooses it with no Return.
    PopupWithKeys("r");
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"&Recuperar l\xEDnea"});
    // The letter of a disabled item leaves the menu open, so the script needs Esc to end it.
    PopupWithKeys("s{Esc}");
    EXPECT_EQ(Clicked.size(), 1u) << "a disabled item is not chosen";
    PopupWithKeys("{Esc}");
    EXPECT_EQ(Clicked.size(), 1u);
}

TEST_F(MenuTest, ALetterSeveralItemsUnderlineLightsThemInTurnAndReturnChooses) {
    Item("&Copiar", scNone);
    Item("&Cortar", scNone);
    // The first c lights Copiar and the second Cortar. Neither chooses, because the letter is
    // shared; Enter does.
    PopupWithKeys("cc{Enter}");
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"&Cortar"});
    PopupWithKeys("ccc{Enter}");
    EXPECT_EQ(Clicked.back(), "&Copiar") << "after the last, the first again";
}

TEST_F(MenuTest, TheClickRunsOnceTheMenuHasClosed) {
    // Starts true, so the test fails both when the click comes while the menu is open and when it
    // does not come at all.
    bool OpenDuringClick = true;
    bool Popping = false;
    Recupera->OnClick = [&](TObject*) { OpenDuringClick = Popping; };
    Screen1->Show();
    Ui.Then([this] { PlayKeys(Ui, "r"); });
    // Brackets the Popup call: the flag is true for just as long as the menu holds its loop.
    Popping = true;
    Menu->Popup(50, 50);
    Popping = false;
    Ui.RunUntilIdle();
    EXPECT_FALSE(OpenDuringClick);
}

TEST_F(MenuTest, TheMouseChoosesAnItemAndAClickElsewhereLeaves) {
    Screen1->Show();
    HWND MenuWnd = nullptr;
    Ui.Then([&] {
        // An open menu holds the mouse, so the window with the capture is the menu's. The handle
        // is kept to ask afterwards whether the window still exists.
        MenuWnd = GetCapture();
        TRect R;
        GetWindowRect(MenuWnd, R);
        TPoint P = OverRecupera(R);
        Ui.MoveTo(P);
        Ui.Click(P);
    });
    Menu->Popup(20, 20);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"&Recuperar l\xEDnea"});
    EXPECT_FALSE(IsWindow(MenuWnd)) << "the menu's window is gone";
    // The point lies outside the menu, so the press closes it and adds no click.
    Ui.Then([this] { Ui.Click(TPoint(900, 700)); });
    Menu->Popup(20, 20);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 1u);
}

// A menu whose window loses the mouse (another window takes it, or it is let
// go) closes with nothing chosen: it never stays up holding the loop.
TEST_F(MenuTest, AMenuThatLosesTheMouseCloses) {
    Screen1->Show();
    const struct {
        const char* How;
        bool ToOther;
    } Cases[] = {{"taken by another window", true}, {"let go", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.How);
        HWND MenuWnd = nullptr;
        Ui.Then([&] {
            MenuWnd = GetCapture();
            // Both ways of losing the mouse are run from inside the menu's loop, the one moment at
            // which the menu has it.
            if (C.ToOther) SetCapture(Other->Handle());
            else ReleaseCapture();
        });
        // If the menu stayed up, the loop would have nothing left to end it; an exception coming
        // out of Popup counts as that failure.
        EXPECT_NO_THROW(Menu->Popup(20, 20));
        // Clears whatever a case left queued, so that it cannot run inside the next case's menu.
        Ui.DropSteps();
        Ui.RunUntilIdle();
        // Shows that the step ran and found a menu. With a null handle the check after it would
        // prove nothing.
        ASSERT_NE(MenuWnd, nullptr);
        EXPECT_FALSE(IsWindow(MenuWnd));
        EXPECT_EQ(Clicked, std::vector<AnsiString>{});
        // In the first case the other edit still holds the mouse here, which would disturb the
        // menu of the second.
        ReleaseCapture();
    }
}

// The button is let go over the row under the mouse, whichever item is lit:
// over the line, after another item was lit, nothing is chosen.
TEST_F(MenuTest, LettingGoOverTheLineChoosesNothingThoughAnItemIsLit) {
    Screen1->Show();
    Ui.Then([&] {
        TRect R;
        GetWindowRect(GetCapture(), R);
        TPoint Line = OverLine(R);
        // Lights Recuperar first. The rest waits in a step of its own so that the menu handles
        // this move before the mouse goes on to the line.
        Ui.MoveTo(OverRecupera(R));
        Ui.Then([this, Line] {
            Ui.MoveTo(Line);
            Ui.Click(Line);
            // Needed because a click on the line leaves the menu open.
            PlayKeys(Ui, "{Esc}");
        });
    });
    Menu->Popup(20, 20);
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, std::vector<AnsiString>{});
}

TEST_F(MenuTest, TheMenuIsAsWideAsItsWidestCaptionWhereverItStands) {
    Screen1->Show();
    // Opens the menu, measures its window from inside the loop and closes it again. It is called
    // anew after each change because the width is worked out when the menu opens.
    auto Width = [this] {
        int W = 0;
        Ui.Then([&] {
            TRect R;
            GetWindowRect(GetCapture(), R);
            W = R.Width();
            PlayKeys(Ui, "{Esc}");
        });
        Menu->Popup(20, 20);
        Ui.RunUntilIdle();
        return W;
    };
    const int Before = Width();
    // A short item last must not cut the longer captions above it.
    Item("&Ir", scNone);
    // The width must come from the widest row and not from the row added last.
    EXPECT_EQ(Width(), Before);
    Inserta->SetCaption("&Insertar l\xEDnea debajo de la l\xEDnea marcada");
    EXPECT_GT(Width(), Before) << "the first item's longer caption widens the menu";
}

// The alignment says which part of the menu stands at the point it pops up at:
// its left edge, its right edge or its middle.
TEST_F(MenuTest, TheAlignmentPlacesTheMenusEdgeOrMiddleAtThePoint) {
    Screen1->Show();
    // Gives the window's rectangle for one alignment. It is read while the menu is up, since the
    // window is gone once Popup returns.
    auto Placed = [this](TPopupAlignment A) {
        Menu->SetAlignment(A);
        TRect R;
        Ui.Then([&] {
            GetWindowRect(GetCapture(), R);
            PlayKeys(Ui, "{Esc}");
        });
        Menu->Popup(300, 100);
        Ui.RunUntilIdle();
        return R;
    };
    // The left-aligned menu is measured first because the other two expected edges depend on its
    // width.
    const TRect Left = Placed(paLeft);
    ASSERT_EQ(Left.Left, 300);
    const int W = Left.Width();
    // The halves are whole numbers: a menu 101 wide, centred at 300, starts at 300 - 50 = 250.
    const struct {
        TPopupAlignment Alignment;
        int Left;
    } Cases[] = {{paRight, 300 - W}, {paCenter, 300 - W / 2}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(int(C.Alignment));
        const TRect R = Placed(C.Alignment);
        EXPECT_EQ(R.Left, C.Left);
        EXPECT_EQ(R.Width(), W);
        // The alignment shifts the menu sideways and leaves its top at the point's height.
        EXPECT_EQ(R.Top, 100);
    }
}

TEST_F(MenuTest, ShortCutsWorkWhileAControlNamingTheMenuHasTheFocus) {
    Screen1->Show();
    Grid->SetFocus();
    // Three keys but two clicks: Ctrl+S belongs to the disabled item.
    PlayKeys(Ui, "{Ins}{C+R}{C+S}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<AnsiString>{"&Insertar l\xEDnea", "&Recuperar l\xEDnea"}));
    EXPECT_EQ(Grid->Text(), "") << "the keys went to the menu, not into the control";
    Other->SetFocus();
    PlayKeys(Ui, "{C+R}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 2u) << "a control without the menu keeps the keys";
    // A parent that names the menu serves its children too.
    auto* Panel = Make<TGroupBox>(Screen1, Screen1, "Panel", Bounds(10, 100, 200, 80));
    auto* Inner = Make<TEdit>(Screen1, Panel, "Inner", Bounds(10, 20, 100, 0));
    Panel->SetPopupMenu(Menu);
    // The inner edit names no menu itself, so the key has to be looked up through its parent.
    Inner->SetFocus();
    PlayKeys(Ui, "{Ins}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 3u);
    // Hiding the item takes its short cut away, though the menu still contains it.
    Recupera->SetVisible(false);
    PlayKeys(Ui, "{C+R}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 3u) << "a hidden item has no short cut";
}

TEST_F(MenuTest, ARightClickPopsUpTheControlsMenu) {
    int Popups = 0;
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    Screen1->Show();
    // Queued before the click, because the right click itself opens the menu and enters its loop.
    Ui.Then([this] { PlayKeys(Ui, "{Esc}"); });
    Ui.Click(Grid, TPoint(10, 5), mbRight);
    Ui.RunUntilIdle();
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Menu->PopupComponent(), Grid);
    // The menu keeps the point in screen coordinates, while the click was given within the edit.
    EXPECT_EQ(Menu->PopupPoint(), Grid->ClientToScreen(TPoint(10, 5)));
    // The menu stays assigned but no longer opens by itself, so this second click needs no step to
    // close it.
    Menu->SetAutoPopup(false);
    Ui.Click(Grid, TPoint(10, 5), mbRight);
    Ui.RunUntilIdle();
    EXPECT_EQ(Popups, 1);
}

// OnContextPopup hears where in the control the right click was, and a
// handler that takes the click keeps the control's menu from popping up.
TEST_F(MenuTest, OnContextPopupHearsThePointInTheControlAndMayKeepTheMenuDown) {
    int Popups = 0;
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    std::vector<TPoint> Heard;
    bool Take = true;
    // Handled goes back to the control by reference, and its value on return decides whether the
    // menu follows.
    Grid->OnContextPopup = [&](TObject*, TPoint MousePos, bool& Handled) {
        Heard.push_back(MousePos);
        Handled = Take;
    };
    Screen1->Show();
    Ui.Click(Grid, TPoint(30, 6), mbRight);
    Ui.RunUntilIdle();
    EXPECT_EQ(Heard, (std::vector<TPoint>{TPoint(30, 6)}));
    EXPECT_EQ(Popups, 0) << "the handler took the click";
    Take = false;
    // Queued now and not earlier, since this is the first click that opens a menu for it to close.
    Ui.Then([this] { PlayKeys(Ui, "{Esc}"); });
    Ui.Click(Grid, TPoint(12, 4), mbRight);
    Ui.RunUntilIdle();
    EXPECT_EQ(Heard.back(), TPoint(12, 4));
    EXPECT_EQ(Popups, 1);
}

TEST_F(MenuTest, ItemsAreBuiltAndRearrangedAtRunTime) {
    TMenuItem* Root = Menu->Items();
    EXPECT_EQ(Root->Count(), 4);
    EXPECT_EQ(Root->Find("suprimir l\xCDnea"), Suprime) << "found without the & and regardless of case";
    // Moving the last item to the front pushes the others down one, so Insertar goes from 0 to 1.
    Recupera->SetMenuIndex(0);
    EXPECT_EQ(Root->IndexOf(Recupera), 0);
    EXPECT_EQ(Inserta->MenuIndex(), 1);
    // The same lookup works by short cut or by command number; the second argument says which of
    // them the value is.
    EXPECT_EQ(Menu->FindItem(scCtrl | 'R', fkShortCut), Recupera);
    EXPECT_EQ(Menu->FindItem(Inserta->Command(), fkCommand), Inserta);
    auto* A = NewComponent<TMenuItem>(Main);
    auto* B = NewComponent<TMenuItem>(Main);
    // Radio items exclude one another within the same group number, so both get 3 before they are
    // checked.
    for (TMenuItem* I : {A, B}) {
        I->SetRadioItem(true);
        I->SetGroupIndex(3);
        Root->Add(I);
    }
    A->SetChecked(true);
    B->SetChecked(true);
    EXPECT_FALSE(A->Checked()) << "one radio item of a group is checked";
    // Remove detaches the item without freeing it, which is why it can still be asked for its
    // parent and then has to be freed by hand.
    Root->Remove(B);
    EXPECT_EQ(B->Parent(), nullptr);
    B->Free();
    // This one is freed while still in the menu and must take itself out, or the menu would keep a
    // dangling pointer.
    A->Free();
    EXPECT_EQ(Root->Count(), 4) << "a freed item leaves its menu";
    EXPECT_THROW(Root->Items(9), EListError);
}

TEST_F(MenuTest, AFormReadsAMenuWithItsItems) {
    TForm* F = TForm::CreateNew(Application);
    // The edit names PopupMenu1 before that object appears in the text, so the reader has to keep
    // the name and connect the two later. Sub contains an item of its own and tests a nested
    // level.
    ReadComponentFromText(F, R"(object F: TForm
  Left = 0
  Top = 0
  Width = 200
  Height = 100
  object E: TEdit
    Left = 8
    Top = 8
    Width = 100
    Height = 21
    PopupMenu = PopupMenu1
    TabOrder = 0
  end
  object PopupMenu1: TPopupMenu
    object Inserta: TMenuItem
      Caption = '&Insertar'
      ShortCut = 45
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object Sub: TMenuItem
      Caption = 'M'#225's'
      object Hondo: TMenuItem
        Caption = 'Hondo'
        Checked = True
      end
    end
  end
end
)");
    auto* Menu = dynamic_cast<TPopupMenu*>(F->FindComponent("PopupMenu1"));
    ASSERT_NE(Menu, nullptr);
    ASSERT_EQ(Menu->Items()->Count(), 3);
    EXPECT_EQ(Menu->Items()->Items(0)->ShortCut(), VK_INSERT);
    EXPECT_TRUE(Menu->Items()->Items(1)->IsLine());
    EXPECT_EQ(Menu->Items()->Items(2)->Caption(), "M\xE1s");
    ASSERT_EQ(Menu->Items()->Items(2)->Count(), 1);
    EXPECT_TRUE(Menu->Items()->Items(2)->Items(0)->Checked());
    EXPECT_EQ(static_cast<TEdit*>(F->FindComponent("E"))->PopupMenu(), Menu);
    // Written back, the edit names its menu under the property's own name.
    AnsiString Form = WriteComponentToText(F);
    // The line break and the indent in the searched text tie the match to a property line of the
    // nested edit.
    EXPECT_NE(Form.find("\n    PopupMenu = PopupMenu1\n"), AnsiString::npos) << Form;
    // Written back, each item stands inside its parent.
    AnsiString Written = WriteComponentToText(Menu);
    size_t Sub = Written.find("object Sub: TMenuItem"), Hondo = Written.find("object Hondo: TMenuItem");
    ASSERT_NE(Hondo, AnsiString::npos) << Written;
    // The parent's header must come first. Were it absent, its position would be npos, the largest
    // value, and this check would fail as well.
    EXPECT_LT(Sub, Hondo);
}

// --- the main menu of a form and its status bar ---

const char* const kEditorText = R"(object F: TForm
  Left = 100
  Top = 80
  Caption = 'Editor'
  ClientHeight = 240
  ClientWidth = 400
  Menu = MainMenu1
  object Memo: TEdit
    Left = 0
    Top = 0
    Width = 200
    Height = 21
    TabOrder = 0
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 200
    Width = 400
    Height = 19
    Align = alNone
    Panels = <
      item
        Bevel = pbNone
        Width = 300
      end
      item
        Text = 'CAP'
        Width = 32
      end
      item
        Width = -1
      end>
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&Archivo'
      object Open1: TMenuItem
        Caption = '&Abrir'
        ShortCut = 16463
      end
      object SaveAs1: TMenuItem
        Caption = '&Guardar como'
        ShortCut = 16467
        Visible = False
      end
      object Exit1: TMenuItem
        Caption = '&Salir'
      end
    end
    object Edit1: TMenuItem
      Caption = '&Edici'#243'n'
      object Undo1: TMenuItem
        Caption = '&Deshacer'
        ShortCut = 16474
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object FindNext1: TMenuItem
        Caption = '&Buscar siguiente'
        ShortCut = 114
      end
      object Ruler1: TMenuItem
        Caption = '&Regla'
        Checked = True
      end
    end
    object Help1: TMenuItem
      Caption = 'A&yuda'
    end
  end
end
)";

// Reads the form from the text above and works on its main menu, its status bar and its one edit.
// Clicks are recorded by component name here, not by caption.
class MainMenuTest : public FormTest {
protected:
    MainMenuTest() {
        F = TForm::CreateNew(Application);
        ReadComponentFromText(F, kEditorText);
        Menu = dynamic_cast<TMainMenu*>(F->FindComponent("MainMenu1"));
        Bar = dynamic_cast<TStatusBar*>(F->FindComponent("StatusBar"));
        Memo = dynamic_cast<TEdit*>(F->FindComponent("Memo"));
        // File1 and Edit1 are left out because they just drop their items down; Help1 has no items
        // and so is chosen like an ordinary one.
        for (const char* Name : {"Open1", "SaveAs1", "Exit1", "Undo1", "FindNext1", "Ruler1", "Help1"}) {
            auto* I = static_cast<TMenuItem*>(F->FindComponent(Name));
            I->OnClick = [this](TObject* Sender) {
                Clicked.push_back(static_cast<TMenuItem*>(Sender)->Name());
            };
        }
    }
    TMenuItem* Item(const char* Name) { return static_cast<TMenuItem*>(F->FindComponent(Name)); }
    // The middle of a top item of the bar, on the screen.
    TPoint TopItemPoint(int Index) {
        TRect W;
        GetWindowRect(F->Handle(), W);
        // The bar's rectangles count from the window's corner, so the window's screen position is
        // added below. The index runs over the items on the bar, which leaves hidden ones out, and
        // at throws for one that is not there.
        TRect R = Menu->BarItems(MenuBarRect(F->Handle())).at(size_t(Index)).second;
        return TPoint(W.Left + (R.Left + R.Right) / 2, W.Top + (R.Top + R.Bottom) / 2);
    }
    void Show() {
        F->Show();
        // Gives the keys a control to land in, so its text shows whether a menu let any of them
        // through.
        Memo->SetFocus();
        Ui.RunUntilIdle();
    }
    TForm* F;
    TMainMenu* Menu;
    TStatusBar* Bar;
    TEdit* Memo;
    std::vector<AnsiString> Clicked;
};

TEST_F(MainMenuTest, AFormReadsItsMainMenuAndStatusBarAndKeepsItsClientArea) {
    // The fixture's casts give null for a missing object or one of another type, so this comes
    // before the first use.
    ASSERT_NE(Menu, nullptr);
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(F->Menu(), Menu);
    EXPECT_EQ(Menu->Items()->Count(), 3);
    EXPECT_EQ(Item("Edit1")->Caption(), "&Edici\xF3n");
    EXPECT_FALSE(Item("SaveAs1")->Visible());
    EXPECT_TRUE(Item("Ruler1")->Checked());
    EXPECT_EQ(F->ClientHeight(), 240) << "the bar comes on top of the client area the file gives";
    F->Show();
    Ui.RunUntilIdle();
    // Asked again after showing, because the band is part of the real window by then and must not
    // have eaten into the client area.
    EXPECT_EQ(F->ClientHeight(), 240);
    EXPECT_EQ(F->ClientWidth(), 400);
    TRect Band = MenuBarRect(F->Handle());
    EXPECT_EQ(Band.Height(), TMainMenu::BarHeight());
    EXPECT_EQ(Band.Height(), 19) << "the bar's height in the scheme the program was designed on";
    EXPECT_EQ(F->ClientToScreen(TPoint(0, 0)).y - F->Top(), Band.Bottom)
        << "the client area starts under the bar";
    // The status bar stays where the file puts it: it is not aligned.
    EXPECT_EQ(Bar->Align(), alNone);
    EXPECT_EQ(Bar->Top(), 200);
    ASSERT_EQ(Bar->Panels()->Count(), 3);
    EXPECT_EQ(Bar->Panels()->Items(0)->Bevel(), pbNone);
    EXPECT_EQ(Bar->Panels()->Items(1)->Text(), "CAP");
    // The text gives this panel no bevel, so lowered is the default.
    EXPECT_EQ(Bar->Panels()->Items(1)->Bevel(), pbLowered);
    // Written back, the form names its menu and the bar its panels.
    AnsiString Written = WriteComponentToText(F);
    EXPECT_NE(Written.find("Menu = MainMenu1"), AnsiString::npos) << Written;
    EXPECT_NE(Written.find("Text = 'CAP'"), AnsiString::npos) << Written;
    EXPECT_NE(Written.find("Align = alNone"), AnsiString::npos) << "a bar that is not at the bottom says so";
    // Without its menu the form keeps its client area and loses the band.
    F->SetMenu(nullptr);
    EXPECT_EQ(MenuBarRect(F->Handle()).Height(), 0);
    EXPECT_EQ(F->ClientHeight(), 240);
    // Put back first so that freeing the menu happens while the form refers to it; the form must
    // then forget it.
    F->SetMenu(Menu);
    Menu->Free();
    EXPECT_EQ(F->Menu(), nullptr) << "a freed menu leaves its form";
}

TEST_F(MainMenuTest, ShortCutsOfTheMainMenuWorkFromAnyControlOfTheForm) {
    Show();
    // Ctrl+Z, F3 and Ctrl+O belong to visible items and click in that order. Ctrl+S belongs to the
    // hidden SaveAs1 and adds nothing.
    PlayKeys(Ui, "{C+Z}{F3}{C+O}{C+S}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<AnsiString>{"Undo1", "FindNext1", "Open1"}))
        << "a hidden item has no short cut";
    EXPECT_EQ(Memo->Text(), "") << "the keys went to the menu";
    Item("Undo1")->SetEnabled(false);
    PlayKeys(Ui, "{C+Z}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 3u) << "a disabled item takes its key and does nothing";
}

TEST_F(MainMenuTest, AShortCutWithShiftIsNotTheSameKeyWithoutIt) {
    // Puts Open1 on the same key as FindNext1 with Shift added, so a lookup that ignored Shift
    // would click one item twice.
    Item("Open1")->SetShortCut(ShortCut(VK_F3, {ssShift}));
    Show();
    PlayKeys(Ui, "{S+F3}{F3}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, (std::vector<AnsiString>{"Open1", "FindNext1"}));
}

// A top item's OnClick comes before its items show, so it may enable them:
// the disabled Undo1 is enabled there and chosen by its letter.
TEST_F(MainMenuTest, ATopItemsClickComesBeforeItsItemsShow) {
    Show();
    Item("Undo1")->SetEnabled(false);
    std::vector<AnsiString> Opened;
    for (const char* Name : {"File1", "Edit1"})
        Item(Name)->OnClick = [&, Name](TObject*) {
            // Name is captured by value because the loop variable is gone by the time the handler
            // runs.
            Opened.push_back(Name);
            Item("Undo1")->SetEnabled(true);
        };
    PlayKeys(Ui, "{A+E}d");
    Ui.RunUntilIdle();
    EXPECT_EQ(Opened, std::vector<AnsiString>{"Edit1"});
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"Undo1"});
    // Alt+A opens File1 and Right moves on to Edit1, and each opening fires that item's OnClick
    // once more.
    PlayKeys(Ui, "{A+A}{Right}{Esc}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Opened, (std::vector<AnsiString>{"Edit1", "File1", "Edit1"})) << "each time its items show";
}

TEST_F(MainMenuTest, AltWithALetterDropsATopItemDownAndTheKeysMoveThroughIt) {
    Show();
    // Opened by its letter, the drop-down has Undo1 lit already, unlike a popup menu, so a single
    // Down jumps the line to FindNext1.
    PlayKeys(Ui, "{A+E}{Down}{Enter}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"FindNext1"})
        << "opened with its first item lit; the line is passed over";
    PlayKeys(Ui, "{A+A}{Right}{Enter}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Undo1") << "Right moves to the next top item's items";
    // From File1 the two Lefts go to Help1 and Edit1, and the two Rights go through Help1 back to
    // File1, where s chooses Salir.
    PlayKeys(Ui, "{A+A}{Left}{Left}{Right}{Right}s");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Exit1") << "Left wraps round to the last top item and back";
    PlayKeys(Ui, "{A+A}{Left}{Enter}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Help1") << "a top item without items, reached by the keys, waits for Return";
    // F10 enters the bar and Esc leaves it again, so the count stays at four.
    PlayKeys(Ui, "{F10}{Esc}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 4u);
    PlayKeys(Ui, "{A+Y}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 5u);
    EXPECT_EQ(Clicked.back(), "Help1") << "a top item without items is chosen at once by its letter";
    EXPECT_TRUE(Memo->Focused());
    EXPECT_EQ(Memo->Text(), "");
}

// Ctrl+Alt with a letter is AltGr typing a character (AltGr+E is the euro on
// a Spanish keyboard): it drops no top item down.
TEST_F(MainMenuTest, CtrlAltWithALetterDropsNothingDown) {
    Show();
    std::vector<AnsiString> Opened;
    Item("Edit1")->OnClick = [&](TObject*) { Opened.push_back("Edit1"); };
    // If Edit1 had opened, Down and Enter would have clicked FindNext1, so both lists staying
    // empty shows that it did not.
    PlayKeys(Ui, "{C+A+E}{Down}{Enter}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Opened, std::vector<AnsiString>{});
    EXPECT_EQ(Clicked, std::vector<AnsiString>{});
}

TEST_F(MainMenuTest, F10OpensABarOfOneItemAndPassesOverAnEmptyBar) {
    // Freeing the top items shortens the bar first to one item and, further down, to none.
    Item("Edit1")->Free();
    Item("Help1")->Free();
    ASSERT_EQ(Menu->Items()->Count(), 1);
    Show();
    PlayKeys(Ui, "{F10}{Enter}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"Open1"}) << "the only top item, its first item lit";
    Item("File1")->Free();
    ASSERT_EQ(Menu->Items()->Count(), 0);
    Memo->SetFocus();
    // With an empty bar F10 must not start a menu loop, or the x would be swallowed there and not
    // reach the edit.
    PlayKeys(Ui, "{F10}x");
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.size(), 1u);
    EXPECT_EQ(Memo->Text(), "x") << "nothing to open: the keys go on to the focused control";
}

// While a menu shows, the application's hint is the lit item's (its long
// part), whatever control lies under the mouse; once the menu is gone the
// control's hint comes back.
TEST_F(MainMenuTest, TheLitItemsHintIsTheApplicationsWhileTheMenuShows) {
    Show();
    // The part before the bar is the short hint and the part after it the long one. A hint without
    // a bar, as on the next item, serves as its own long part.
    Item("Undo1")->SetHint("Deshacer|Deshace el cambio");
    Item("FindNext1")->SetHint("Buscar de nuevo");
    Memo->SetHint("La nota");
    Ui.MoveTo(Memo->ClientToScreen(TPoint(5, 5)));
    // The application works its hint out when idle, so each reading here follows a call to Idle.
    Application->Idle();
    ASSERT_EQ(Application->Hint(), "La nota");
    std::vector<AnsiString> Seen;
    // Runs with the drop-down just opened and Undo1 lit. The Down it plays takes effect before the
    // next step, which reads the hint of FindNext1.
    Ui.Then([&] {
        Application->Idle();
        Seen.push_back(Application->Hint());
        PlayKeys(Ui, "{Down}");
    });
    Ui.Then([&] {
        Application->Idle();
        Seen.push_back(Application->Hint());
        PlayKeys(Ui, "{Esc}");
    });
    PlayKeys(Ui, "{A+E}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Seen, (std::vector<AnsiString>{"Deshace el cambio", "Buscar de nuevo"}));
    Application->Idle();
    EXPECT_EQ(Application->Hint(), "La nota");
}

TEST_F(MainMenuTest, AClickOnTheBarDropsDownAndTheMouseChoosesOrMovesAlong) {
    Show();
    HWND DropDown = nullptr;
    uint32_t OpenPixel = 0;
    TRect OpenItem;
    Ui.Then([&] {
        DropDown = GetCapture();
        OpenItem = Menu->BarItems(MenuBarRect(F->Handle())).at(1).second;
        // One pixel in from the corner, where the caption does not reach, so the colour read is
        // the background.
        OpenPixel = Ui.Picture(F).GetPixel(OpenItem.Left + 1, OpenItem.Top + 1);
        TRect R;
        GetWindowRect(DropDown, R);
        // The first row: Deshacer.
        TPoint P(R.Left + 20, R.Top + 6);
        Ui.MoveTo(P);
        Ui.Click(P);
    });
    Ui.Click(TopItemPoint(1));
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"Undo1"});
    EXPECT_EQ(OpenPixel, ColorRefToPixel(ColorToRGB(clHighlight)))
        << "the dropped-down item shows lit on the bar";
    TRect DropRect;
    EXPECT_FALSE(IsWindow(DropDown));
    EXPECT_EQ(Ui.Picture(F).GetPixel(OpenItem.Left + 1, OpenItem.Top + 1),
              ColorRefToPixel(ColorToRGB(clMenu)))
        << "and plain again once closed";
    // The mouse along the bar takes the drop-down to the next top item; a
    // press outside leaves.
    std::vector<TRect> Opened;
    // The first of two steps: it records where File1's drop-down stands, then slides along the
    // bar. The next step finds another drop-down holding the mouse, records that one and clicks
    // outside.
    Ui.Then([&] {
        GetWindowRect(GetCapture(), DropRect);
        Opened.push_back(DropRect);
        Ui.MoveTo(TopItemPoint(1));
    });
    Ui.Then([&] {
        GetWindowRect(GetCapture(), DropRect);
        Opened.push_back(DropRect);
        Ui.Click(TPoint(900, 700));
    });
    Ui.Click(TopItemPoint(0));
    Ui.RunUntilIdle();
    // Both drop-downs must have been seen before their positions are compared.
    ASSERT_EQ(Opened.size(), 2u);
    TRect W;
    GetWindowRect(F->Handle(), W);
    EXPECT_EQ(Opened[0].Left, W.Left + MenuBarRect(F->Handle()).Left);
    // Half the item's width off its middle gives its left edge on the screen.
    EXPECT_EQ(Opened[1].Left,
              TopItemPoint(1).x - Menu->BarItems(MenuBarRect(F->Handle())).at(1).second.Width() / 2);
    EXPECT_EQ(Opened[1].Top, W.Top + MenuBarRect(F->Handle()).Bottom) << "under its top item";
    EXPECT_EQ(Clicked.size(), 1u);
    // The item has nothing to drop down, so the click on the bar chooses it and no step is needed.
    Ui.Click(TopItemPoint(2));
    Ui.RunUntilIdle();
    EXPECT_EQ(Clicked.back(), "Help1");
}

TEST_F(MainMenuTest, HiddenTopItemsLeaveTheBarAndChangesRepaintIt) {
    Show();
    TRect Band = MenuBarRect(F->Handle());
    auto Before = Menu->BarItems(Band);
    ASSERT_EQ(Before.size(), 3u);
    Item("Edit1")->SetVisible(false);
    auto After = Menu->BarItems(Band);
    ASSERT_EQ(After.size(), 2u);
    EXPECT_EQ(After[1].first, Item("Help1"));
    // Help1 closes the gap and begins where File1 ends.
    EXPECT_EQ(After[1].second.Left, Before[0].second.Right);
    Ui.RunUntilIdle();
    // Where the second caption stood, only the bar's face is left near its end.
    uint32_t Face = ColorRefToPixel(ColorToRGB(clMenu));
    bool Ink = false;
    // Looks at the stretch Help1 covered before it moved left. A pixel there in another colour
    // than the face would be left over from the old drawing.
    for (int X = After[1].second.Right; X < Before[2].second.Right; ++X)
        for (int Y = Band.Top; Y < Band.Bottom; ++Y) Ink = Ink || Ui.Picture(F).GetPixel(X, Y) != Face;
    EXPECT_FALSE(Ink) << "the bar was drawn again without the hidden item";
    PlayKeys(Ui, "{A+E}");
    Ui.RunUntilIdle();
    EXPECT_TRUE(Clicked.empty()) << "a hidden top item has no letter";
}

TEST_F(MainMenuTest, OwnerDrawnItemsMeasureAndDrawThemselvesAndImagesShow) {
    auto* Colours = NewComponent<TPopupMenu>(F);
    // Owner drawing is switched on for the whole menu; the items then bring their own handlers for
    // measuring and drawing.
    Colours->SetOwnerDraw(true);
    struct TDrawn {
        AnsiString Caption;
        TRect Rect;
        bool Selected;
    };
    std::vector<TDrawn> Drawn;
    for (auto [Caption, Colour] : {std::pair<const char*, TColor>{"Rojo", clRed}, {"Azul", clBlue}}) {
        auto* I = NewComponent<TMenuItem>(F);
        I->SetCaption(Caption);
        // The tag carries the colour to the drawing handler, so both items can share the same
        // code.
        I->SetTag(Colour);
        I->OnMeasureItem = [](TObject*, TCanvas* C, int& W, int& H) {
            // Twelve pixels more than the text height, checked again below with the menu's font.
            H = C->TextHeight("Wy") + 2 + 10;
            W = 120;
        };
        I->OnDrawItem = [&Drawn](TObject* Sender, TCanvas* C, const TRect& R, bool Selected) {
            auto* Item = static_cast<TMenuItem*>(Sender);
            // Collects every drawing in order, repaints included, so the first entry is the first
            // row as it opened and the last one is the latest repaint.
            Drawn.push_back({Item->Caption(), R, Selected});
            C->Brush()->SetColor(static_cast<TColor>(Item->Tag()));
            C->FillRect(R);
        };
        Colours->Items()->Add(I);
    }
    Show();
    HWND Wnd = nullptr;
    uint32_t Second = 0;
    int RowHeight = 0;
    Ui.Then([&] {
        Wnd = GetCapture();
        RowHeight = Drawn.at(0).Rect.Height();
        // Nothing is lit at first, so two Downs bring the light to the second item, Azul.
        PlayKeys(Ui, "{Down}{Down}");
    });
    Ui.Then([&] {
        HDC DC = GetWindowDC(Wnd);
        // Reads 3 pixels into the second row, below the 2 of frame and one row. The device origin
        // has to be added because the context draws on a larger surface.
        Second = DC->Surface()->GetPixel(DC->DeviceOrigin().x + 10, DC->DeviceOrigin().y + 2 + RowHeight + 3);
        ReleaseDC(Wnd, DC);
        PlayKeys(Ui, "{Esc}");
    });
    Colours->Popup(50, 50);
    Ui.RunUntilIdle();
    ASSERT_GE(Drawn.size(), 2u);
    HDC Probe = GetDC(nullptr);
    TFont MenuFont;
    GetMenuFont(MenuFont);
    // The handler measured in the menu's font; with another font here the expected height could
    // differ.
    Probe->Font()->Assign(&MenuFont);
    EXPECT_EQ(RowHeight, Probe->TextHeight("Wy") + 12) << "the row is as high as measured";
    ReleaseDC(nullptr, Probe);
    EXPECT_EQ(Drawn[0].Rect.Width(), 120) << "and as wide";
    // Pixels hold red in the high byte and blue in the low one.
    EXPECT_EQ(Second, 0x0000FFu) << "the second row is drawn by its handler (blue)";
    EXPECT_TRUE(Drawn.back().Selected) << "the lit item is drawn selected";
    EXPECT_EQ(Drawn.back().Caption, "Azul");

    // An image list gives the main menu's items their pictures.
    auto* Images = NewComponent<TImageList>(F);
    Images->SetWidth(16);
    Images->SetHeight(16);
    TBitmap Green;
    Green.SetSize(16, 16);
    Green.Canvas()->Brush()->SetColor(clLime);
    Green.Canvas()->FillRect(TRect(0, 0, 16, 16));
    Images->Add(&Green, nullptr);
    Menu->SetImages(Images);
    // The index picks the picture from the list; an item without one would show nothing.
    Item("Undo1")->SetImageIndex(0);
    uint32_t Picture = 0;
    Ui.Then([&] {
        HWND W = GetCapture();
        TRect R;
        GetWindowRect(W, R);
        HDC DC = GetWindowDC(W);
        // The first row's picture, centred in the column left of the captions.
        int RowH = 0;
        (void)RowH;
        Picture = DC->Surface()->GetPixel(DC->DeviceOrigin().x + 2 + 11, DC->DeviceOrigin().y + 2 + 9);
        ReleaseDC(W, DC);
        PlayKeys(Ui, "{Esc}");
    });
    PlayKeys(Ui, "{A+E}");
    Ui.RunUntilIdle();
    EXPECT_EQ(Picture, 0x00FF00u);
    // The list is freed while the menu refers to it, and the menu has to drop its pointer.
    Images->Free();
    EXPECT_EQ(Menu->Images(), nullptr) << "a freed image list leaves the menu";
}

// A checked item shows its tick in the check column left of its caption:
// three strokes of the menu's text colour, each two pixels down and five up.
TEST_F(MainMenuTest, ACheckedItemShowsItsTickLeftOfItsCaption) {
    Show();
    // Starts below any possible count, so a step that did not run cannot pass for a menu without a
    // tick.
    int Ink = -1;
    Ui.Then([&] {
        HWND W = GetCapture();
        TRect R;
        GetWindowRect(W, R);
        HDC DC = GetWindowDC(W);
        const TPoint O = DC->DeviceOrigin();
        const uint32_t Text = ColorRefToPixel(ColorToRGB(clMenuText));
        // The column left of the captions (which begin 20 pixels in), inside
        // the frame.
        Ink = 0;
        for (int X = 2; X < 18; ++X)
            for (int Y = 2; Y < R.Height() - 2; ++Y) Ink += DC->Surface()->GetPixel(O.x + X, O.y + Y) == Text;
        ReleaseDC(W, DC);
        PlayKeys(Ui, "{Esc}");
    });
    PlayKeys(Ui, "{A+E}");
    Ui.RunUntilIdle();
    // Each stroke is 2 + 5 = 7 pixels, 21 for the three. The count takes in the whole column, so a
    // tick beside any other item would break it.
    EXPECT_EQ(Ink, 3 * (2 + 5)) << "the tick of \"Regla\"";
}

TEST_F(MainMenuTest, StatusPanelsStandSideBySideWithTheirBevelsAndTexts) {
    Show();
    int H = Bar->ClientHeight();
    // Panels are laid end to end by width, with 2 pixels between them: the first is 300 wide and
    // ends at 298, the second starts at 300 and ends at 300 + 32 - 2 = 330.
    EXPECT_EQ(Bar->PanelRect(0), TRect(0, 2, 298, H));
    EXPECT_EQ(Bar->PanelRect(1), TRect(300, 2, 330, H));
    EXPECT_EQ(Bar->PanelRect(2), TRect(332, 2, Bar->ClientWidth() - 2, H))
        << "the last -1 panel takes the rest";
    const TSurface& P = Ui.Picture(F);
    TPoint O = F->ScreenToClient(Bar->ClientToScreen(TPoint(0, 0)));
    TPoint C = F->ClientToScreen(TPoint(0, 0));
    TRect WR;
    GetWindowRect(F->Handle(), WR);
    // The picture includes the caption and the menu band, so a point in the bar is shifted by
    // where the client area begins in the window plus where the bar begins in the client area.
    int Dx = C.x - WR.Left + O.x, Dy = C.y - WR.Top + O.y;
    uint32_t Shadow = ColorRefToPixel(ColorToRGB(clBtnShadow)), Face = ColorRefToPixel(ColorToRGB(clBtnFace));
    EXPECT_EQ(P.GetPixel(Dx + 300, Dy + 5), Shadow) << "a lowered panel's left edge";
    EXPECT_EQ(P.GetPixel(Dx + 0, Dy + 5), Face) << "a panel without a bevel";
    // Looks for text between two columns of the bar. The face and both bevel colours are ignored,
    // so a pixel in any other colour counts. The picture is fetched anew at each call because the
    // bar changes in between.
    auto InkIn = [&](int From, int To) {
        const TSurface& S = Ui.Picture(F);
        for (int X = From; X < To; ++X)
            for (int Y = 4; Y < H - 2; ++Y)
                if (S.GetPixel(Dx + X, Dy + Y) != Face && S.GetPixel(Dx + X, Dy + Y) != Shadow &&
                    S.GetPixel(Dx + X, Dy + Y) != ColorRefToPixel(ColorToRGB(clBtnHighlight)))
                    return true;
        return false;
    };
    EXPECT_TRUE(InkIn(302, 328)) << "CAP";
    // The first panel has neither text nor bevel yet, which makes the check after the text is set
    // meaningful.
    EXPECT_FALSE(InkIn(2, 296));
    Bar->Panels()->Items(0)->SetText("Abre un archivo");
    Ui.RunUntilIdle();
    EXPECT_TRUE(InkIn(2, 296)) << "text set by code shows";
    // With the simple panel on and its text empty, both places that had text must turn blank; the
    // panels keep their texts but do not show them.
    Bar->SetSimplePanel(true);
    Bar->SetSimpleText("");
    Ui.RunUntilIdle();
    EXPECT_FALSE(InkIn(302, 328)) << "the simple panel hides the panels";
    EXPECT_FALSE(InkIn(2, 296)) << "an empty simple text shows nothing";
    Bar->SetSimpleText("Guardando");
    Ui.RunUntilIdle();
    EXPECT_TRUE(InkIn(2, 296)) << "simple text set by code shows at once";
}

// --- on a real X server ---

TEST_F(X11Screen, TheMenuBarShowsAndTakesClicksInARealWindow) {
    TForm* F = TForm::CreateNew(Application);
    ReadComponentFromText(F, kEditorText);
    std::vector<AnsiString> Clicked;
    static_cast<TMenuItem*>(F->FindComponent("Help1"))->OnClick = [&](TObject*) {
        Clicked.push_back("Help1");
    };
    F->Show();
    Application->ProcessMessages();
    // Forces the painting now, since the pixel is read back from the server a few lines below.
    UpdateWindow(F->Handle());
    auto* Menu = F->Menu();
    ASSERT_NE(Menu, nullptr);
    // The X window shows the bar over the client area: its top row is the bar's face.
    TRect Band = MenuBarRect(F->Handle());
    TRect Help = Menu->BarItems(Band).at(2).second;
    uint32_t Pixel = 0;
    // Just right of the last item, where the bar shows its bare face.
    ASSERT_TRUE(X11ReadBack(X(), F->Handle(), Help.Right + 5, 2, Pixel));
    EXPECT_EQ(Pixel, ColorRefToPixel(ColorToRGB(clMenu)));
    // The click is sent in the X window's coordinates, so the band's left edge is taken off and
    // the height is half the bar's.
    int Cx = (Help.Left + Help.Right) / 2 - Band.Left, Cy = Band.Height() / 2;
    ASSERT_TRUE(X11SendButton(X(), F->Handle(), true, 1, Cx, Cy));
    ASSERT_TRUE(X11SendButton(X(), F->Handle(), false, 1, Cx, Cy));
    // The events travel through the server and may take several rounds to arrive. The limit of 50
    // lets the test fail and not hang when they do not.
    for (int I = 0; I < 50 && Clicked.empty(); ++I) Application->ProcessMessages();
    EXPECT_EQ(Clicked, std::vector<AnsiString>{"Help1"});
}

}  // namespace
