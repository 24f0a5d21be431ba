// The grid's cell hints and URL-Link cells, with the mouse moved by the test
// and the hint's timer on the test's clock: the hint laid over a cell too
// narrow for its text and the ways it goes, the links' colours and cursor,
// and the addresses handed to a recording shell opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridFixture.h"
#include "dataaware/Wwdatsrc.h"
#include "dataaware/Wwdbcomb.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwgridhint.h"
#include "platform/db/Fields.h"
#include "platform/sys/Shell.h"
#include "platform/win/Display.h"
#include "platform/win/WindowManager.h"
#include "rtl/LinesOf.h"
#include "tests/support/ui/ScreenSession.h"

namespace {

class GridHint : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        CreateTable("hint", {{"NOMBRE", ftString, 60}, {"WEB", ftString, 60}});
        AddRows("hint", {{{"NOMBRE", "Ana"}, {"WEB", "Zelmor#https://example.org/"}},
                         {{"NOMBRE", "Un nombre muy largo que no cabe"}, {"WEB", "ana@ejemplo.es"}},
                         {{"NOMBRE", "Eva"}, {"WEB", "Local#file:///etc/passwd"}}});
        GridOverTable("HintForm", "hint", 400, "NOMBRE\t8\tNombre\tF\nWEB\t20\tWeb\tF\n", "WEB;URL-Link\n",
                      Fm, T, S, G);
        G->SetOptions(G->Options() + TwwDBGridOptions{dgShowCellHint} - TwwDBGridOptions{dgEditing});
        G->SetDataSource(S);
        T->Open();
        ShowWithGrid(Fm, G);
        Previous = SetShellOpener([this](const AnsiString& Address) {
            Opened.push_back(Address);
            return OpenerWorks;
        });
    }
    void TearDown() override {
        SetShellOpener(Previous);
        GridFixture::TearDown();
    }
    void MoveOver(int Col, int Row) {
        Ui().MoveTo(G->ClientToScreen(CellCenter(G, Col, Row)));
        Idle();
    }
    void Wait(int MSecs) {
        Clock.Advance(MSecs);
        Idle();
    }
    bool HintShown() {
        TwwGridHintWindow* W = G->CellHintWindow();
        return W && W->HandleAllocated() && IsWindowVisible(W->Handle());
    }
    // The pixels of a cell in a colour.
    int Count(int Col, int Row, TColor Color) {
        const TRect R = CellOf(G, Col, Row);
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) N += Px(G, X, Y) == RgbOf(Color) ? 1 : 0;
        return N;
    }
    TForm* Fm = nullptr;
    TwwTable* T = nullptr;
    TwwDataSource* S = nullptr;
    TwwDBGrid* G = nullptr;
    TShellOpener Previous;
    V Opened;
    bool OpenerWorks = true;
};

// A text that fits shows no hint, nor a row below the last record; one that
// does not fit shows the hint laid over its cell, one pixel higher, as wide as the text, still there 250 ms
// later, its letters over the cell's.
TEST_F(GridHint, ACellTooNarrowShowsItsTextOverIt) {
    MoveOver(1, 1);
    EXPECT_FALSE(HintShown());
    MoveOver(1, 5);
    EXPECT_FALSE(HintShown());
    MoveOver(1, 2);
    ASSERT_TRUE(HintShown());
    Wait(250);
    ASSERT_TRUE(HintShown());
    TwwGridHintWindow* W = G->CellHintWindow();
    EXPECT_EQ(W->Caption(), "Un nombre muy largo que no cabe");
    const TRect Cell = CellOf(G, 1, 2);
    const TPoint Corner = G->ClientToScreen(TPoint(Cell.Left, Cell.Top));
    EXPECT_EQ(W->Left(), Corner.x);
    EXPECT_EQ(W->Top(), Corner.y - 1);
    EXPECT_EQ(W->Height(), Cell.Height() - 2);
    EXPECT_EQ(W->Width(), W->Canvas()->TextWidth(W->Caption()) + 8);
    EXPECT_GT(W->Width(), Cell.Width());
    // Its text lies over the cell's own: the first row and column of the
    // letters on the same pixels of the screen.
    auto FirstInk = [](int Width, int Height, auto IsInk) {
        TPoint First(-1, -1);
        for (int Y = 0; Y < Height && First.y < 0; ++Y)
            for (int X = 0; X < Width; ++X)
                if (IsInk(X, Y)) First.y = Y;
        for (int X = 0; X < Width && First.x < 0; ++X)
            for (int Y = 0; Y < Height; ++Y)
                if (IsInk(X, Y)) First.x = X;
        return First;
    };
    const TSurface* S = WindowSurface(W->Handle());
    ASSERT_NE(S, nullptr);
    // Inside the hint's one-pixel border.
    const TPoint InHint = FirstInk(S->Width() - 2, S->Height() - 2, [&](int X, int Y) {
        return S->GetPixel(X + 1, Y + 1) == RgbOf(clInfoText);
    });
    const TPoint InCell = FirstInk(Cell.Width(), Cell.Height(), [&](int X, int Y) {
        return Px(G, Cell.Left + X, Cell.Top + Y) == RgbOf(clWindowText);
    });
    ASSERT_GE(InCell.y, 0);
    EXPECT_EQ(W->Left() + 1 + InHint.x, Corner.x + InCell.x);
    EXPECT_EQ(W->Top() + 1 + InHint.y, Corner.y + InCell.y);
}

// An ampersand is a letter of the hint's text, not a mark before one: the
// hint is as wide as the whole text, every "&" counted.
TEST_F(GridHint, AmpersandsCountInTheHintsWidth) {
    T->First();
    T->MoveBy(1);
    T->Edit();
    T->FieldByName("NOMBRE")->SetAsString("Pan && vino & queso, un nombre largo");
    T->Post();
    Idle();
    MoveOver(1, 2);
    ASSERT_TRUE(HintShown());
    TwwGridHintWindow* W = G->CellHintWindow();
    EXPECT_EQ(W->Caption(), "Pan && vino & queso, un nombre largo");
    EXPECT_EQ(W->Width(), W->Canvas()->TextWidth(W->Caption()) + 8);
}

// With dgWordWrap a text that wraps within a tall enough cell fits it, and
// no hint shows; without it the same cell shows the hint.
TEST_F(GridHint, AWrappedTextThatFitsItsCellShowsNoHint) {
    Fm->SetHeight(500);
    G->SetHeight(480);
    G->SetRowHeightPercent(600);
    G->SetOptions(G->Options() + TwwDBGridOptions{dgWordWrap});
    Idle();
    ASSERT_GE(G->VisibleRowCount(), 2);
    MoveOver(1, 2);
    EXPECT_FALSE(HintShown());
    MoveOver(1, 1);
    G->SetOptions(G->Options() - TwwDBGridOptions{dgWordWrap});
    Idle();
    MoveOver(1, 2);
    EXPECT_TRUE(HintShown());
}

// An empty table still shows one empty row; it has no record, so no hint,
// even where a combo maps the empty value to a text too long for the cell.
TEST_F(GridHint, NoHintOnTheRowOfAnEmptyTable) {
    CreateTable("vacia", {{"NOMBRE", ftString, 60}, {"WEB", ftString, 60}});
    auto* Combo = NewComponent<TwwDBComboBox>(Fm);
    Combo->SetName("CBNombre");
    Combo->SetMapList(true);
    Combo->Items()->SetText("Sin nombre asignado todav\xED"
                            "a\t\n");
    Combo->SetParent(Fm);
    Combo->SetVisible(false);
    G->ControlType()->SetText("NOMBRE;CustomEdit;CBNombre\n");
    T->Close();
    T->SetTableName("vacia");
    T->Open();
    Idle();
    MoveOver(1, 1);
    EXPECT_FALSE(HintShown());
    T->Append();
    T->FieldByName("WEB")->SetAsString("x");
    T->Post();
    Idle();
    MoveOver(2, 1);
    MoveOver(1, 1);
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(G->CellHintWindow()->Caption(), "Sin nombre asignado todav\xED"
                                              "a");
}

// The hint goes after the hide pause (16 ticks of 250 ms at the usual
// 2.5 seconds), when the mouse leaves its cell, and on a click.
TEST_F(GridHint, TheHintGoesAfterThePauseOnLeavingAndOnAClick) {
    MoveOver(1, 2);
    for (int Tick = 0; Tick < 16; ++Tick) Wait(250);
    EXPECT_TRUE(HintShown());
    Wait(250);
    EXPECT_FALSE(HintShown());

    MoveOver(1, 1);
    MoveOver(1, 2);
    ASSERT_TRUE(HintShown());
    const TRect Cell = CellOf(G, 1, 2);
    Ui().MoveTo(G->ClientToScreen(TPoint(Cell.Left + 5, Cell.Bottom + 6)));
    Wait(250);
    EXPECT_FALSE(HintShown());

    MoveOver(1, 2);
    ASSERT_TRUE(HintShown());
    ClickCell(G, 1, 2);
    EXPECT_FALSE(HintShown());
}

// OnCreateHintWindow may narrow the hint and let it grow: the text wraps
// into more lines than the cell holds. Clearing DoDefault shows nothing.
TEST_F(GridHint, TheHandlerWrapsOrSuppressesTheHint) {
    G->OnCreateHintWindow = [](TObject*, TwwGridHintWindow* W, TField*, const TRect&, bool& WordWrap,
                               int& MaxWidth, int& MaxHeight, bool&) {
        EXPECT_TRUE(WordWrap);
        MaxWidth = 0;
        MaxHeight = 200;
        (void)W;
    };
    MoveOver(1, 2);
    ASSERT_TRUE(HintShown());
    const TRect Cell = CellOf(G, 1, 2);
    EXPECT_GE(G->CellHintWindow()->Height(), 3 * G->CellHintWindow()->Canvas()->TextHeight("W"));
    EXPECT_GT(G->CellHintWindow()->Height(), Cell.Height());
    // The lines are as wide as the cell: some hold more than one word of the seven.
    EXPECT_LT(G->CellHintWindow()->Height(), 7 * G->CellHintWindow()->Canvas()->TextHeight("W"));

    G->OnCreateHintWindow = [](TObject*, TwwGridHintWindow*, TField*, const TRect&, bool&, int&, int&,
                               bool& DoDefault) { DoDefault = false; };
    MoveOver(1, 1);
    MoveOver(1, 2);
    EXPECT_FALSE(HintShown());
}

// A link shows its display part in blue, red under the mouse with the hand
// cursor; leaving it brings the cursor and the blue back.
TEST_F(GridHint, ALinkIsBlueAndRedUnderTheMouse) {
    EXPECT_GT(Count(2, 1, clBlue), 0);
    EXPECT_EQ(Count(2, 1, clRed), 0);
    MoveOver(2, 1);
    EXPECT_EQ(G->Cursor(), crHandPoint);
    EXPECT_EQ(Ui().CursorShown(), crHandPoint);
    EXPECT_GT(Count(2, 1, clRed), 0);
    EXPECT_EQ(Count(2, 1, clBlue), 0);
    MoveOver(1, 1);
    EXPECT_EQ(G->Cursor(), crDefault);
    EXPECT_GT(Count(2, 1, clBlue), 0);

    // Straight out of the grid from the link: the same.
    MoveOver(2, 1);
    ASSERT_GT(Count(2, 1, clRed), 0);
    Ui().MoveTo(G->ClientToScreen(TPoint(G->Width() + 300, G->Height() + 300)));
    Idle();
    EXPECT_EQ(G->Cursor(), crDefault);
    EXPECT_EQ(Count(2, 1, clRed), 0);
    EXPECT_GT(Count(2, 1, clBlue), 0);
}

// A click opens the address: a bare e-mail address as MailTo:; one the
// opener refuses, or fails to open, is told; a handler may take over.
TEST_F(GridHint, AClickHandsTheAddressToTheShell) {
    ClickCell(G, 2, 1);
    ClickCell(G, 2, 2);
    EXPECT_EQ(Opened, (V{"https://example.org/", "MailTo:ana@ejemplo.es"}));
    Answers.Then(mrOk);
    ClickCell(G, 2, 3);
    EXPECT_EQ(Answers.Texts(), V{"Solo se pueden abrir direcciones web y de correo: file:///etc/passwd"});
    OpenerWorks = false;
    Answers.Then(mrOk);
    ClickCell(G, 2, 1);
    EXPECT_EQ(Answers.Texts().back(), "No se puede abrir https://example.org/");
    G->OnURLOpen = [](TObject*, AnsiString& URL, TField*, bool& UseDefault) { UseDefault = URL.empty(); };
    Opened.clear();
    ClickCell(G, 2, 2);
    EXPECT_TRUE(Opened.empty());
}

TEST(GridLinkText, DisplayPartAddressAndMailTo) {
    struct {
        const char *Text, *Display, *Address, *Opened;
    } const Cases[] = {
        {"Zelmor#https://example.org", "Zelmor", "https://example.org", "https://example.org"},
        {"https://example.org", "https://example.org", "https://example.org", "https://example.org"},
        {"Ana#", "Ana", "Ana", "Ana"},
        {"Ana#ana@ejemplo.es#extra", "Ana", "ana@ejemplo.es", "MailTo:ana@ejemplo.es"},
        {"a.b@ejemplo.es", "a.b@ejemplo.es", "a.b@ejemplo.es", "a.b@ejemplo.es"},
        {"@ejemplo.es", "@ejemplo.es", "@ejemplo.es", "@ejemplo.es"},
        {"mailto:ana@ejemplo.es", "mailto:ana@ejemplo.es", "mailto:ana@ejemplo.es", "mailto:ana@ejemplo.es"},
    };
    for (const auto& C : Cases) {
        AnsiString Display, Address;
        SplitURLLinkText(C.Text, Display, Address);
        EXPECT_EQ(Display, C.Display) << C.Text;
        EXPECT_EQ(Address, C.Address) << C.Text;
        EXPECT_EQ(WithMailTo(Address), C.Opened) << C.Text;
    }
}

// From one link straight onto another and then off the links: the arrow
// comes back, not the hand the first link put up.
TEST_F(GridHint, GoingFromLinkToLinkStillGivesTheArrowBack) {
    MoveOver(2, 1);
    MoveOver(2, 2);
    EXPECT_EQ(G->Cursor(), crHandPoint);
    EXPECT_GT(Count(2, 2, clRed), 0);
    EXPECT_EQ(Count(2, 1, clRed), 0);
    MoveOver(1, 1);
    EXPECT_EQ(G->Cursor(), crDefault);
    EXPECT_NE(Ui().CursorShown(), crHandPoint);
    EXPECT_EQ(Count(2, 2, clRed), 0);
}

// A memo shown in the grid gets the hint of its text like a string does;
// one shown as "(Memo)" fits and gets none.
TEST_F(GridHint, AMemoShownInTheGridHintsItsText) {
    CreateTable("notas", {{"NOMBRE", ftString, 10}, {"NOTAS", ftMemo}});
    AddRows("notas", {{{"NOMBRE", "Ana"}, {"NOTAS", "Trabaja bien en grupo y ayuda a los otros"}}});
    T->Close();
    T->SetTableName("notas");
    G->Selected()->SetText("NOMBRE\t8\tNombre\tF\nNOTAS\t8\tNotas\tF\n");
    G->ControlType()->Clear();
    G->SetMemoAttributes(G->MemoAttributes() - TwwMemoAttributes{mGridShow});
    T->Open();
    Idle();
    MoveOver(2, 1);
    EXPECT_FALSE(HintShown());
    G->SetMemoAttributes(G->MemoAttributes() + TwwMemoAttributes{mGridShow});
    G->Invalidate();
    Idle();
    MoveOver(1, 1);
    MoveOver(2, 1);
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(G->CellHintWindow()->Caption(), "Trabaja bien en grupo y ayuda a los otros");
}

// A number stands at the right of its cell, and so does its hint: the
// hint's right edge is the cell's. A number a combo shows as a text stands
// at the left, and its hint starts at the cell's left edge.
TEST_F(GridHint, TheHintStandsWhereTheCellsTextStands) {
    CreateTable("importes", {{"NOMBRE", ftString, 10}, {"IMPORTE", ftFloat}});
    AddRows("importes", {{{"NOMBRE", "Ana"}, {"IMPORTE", "1234567.25"}}});
    T->Close();
    T->SetTableName("importes");
    G->Selected()->SetText("NOMBRE\t8\tNombre\tF\nIMPORTE\t3\tImporte\tF\n");
    G->ControlType()->Clear();
    T->Open();
    Idle();
    MoveOver(2, 1);
    ASSERT_TRUE(HintShown());
    TwwGridHintWindow* W = G->CellHintWindow();
    const TRect Cell = CellOf(G, 2, 1);
    const TPoint Left = G->ClientToScreen(TPoint(Cell.Left, Cell.Top));
    const TPoint Right = G->ClientToScreen(TPoint(Cell.Right, Cell.Top));
    EXPECT_EQ(W->Width(), W->Canvas()->TextWidth(W->Caption()) + 8);
    EXPECT_EQ(W->Left() + W->Width(), Right.x);
    EXPECT_LT(W->Left(), Left.x);

    auto* Combo = NewComponent<TwwDBComboBox>(Fm);
    Combo->SetName("CBImporte");
    Combo->SetMapList(true);
    // The value as the field writes it, with the machine's decimal sign.
    Combo->Items()->SetText("Un millon y pico\t" + T->FieldByName("IMPORTE")->AsString() + "\n");
    Combo->SetParent(Fm);
    Combo->SetVisible(false);
    G->ControlType()->SetText("IMPORTE;CustomEdit;CBImporte\n");
    G->Invalidate();
    MoveOver(1, 1);
    MoveOver(2, 1);
    ASSERT_TRUE(HintShown());
    W = G->CellHintWindow();
    EXPECT_EQ(W->Caption(), "Un millon y pico");
    EXPECT_EQ(W->Left(), Left.x);
    EXPECT_EQ(W->Width(), W->Canvas()->TextWidth(W->Caption()) + 8);
}

}  // namespace
