// The combo box base: the MRU block, the search that completes the typed
// text after its delay on the manual clock, the keys it answers, hot
// tracking and borders to the pixel, the border settings as forms store
// them, and its attached label; and the small colour and border classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OvcTestSupport.h"
#include "platform/sys/Sound.h"
#include "platform/win/Display.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcBordr.h"
#include "reportview/OvcCmbx.h"
#include "reportview/OvcColor.h"
#include "reportview/OvcExcpt.h"

namespace {

class OvcCombo : public OvcFormTest {
protected:
    OvcCombo() {
        F = NewPlainForm("F", 400, 200);
        Controller = NewComponent<TOvcController>(F);
        Controller->SetName("OvcController1");
        C = NewComponent<TOvcComboBox>(F);
        C->SetName("Combo");
        C->SetBounds(20, 40, 150, 21);
        C->SetParent(F);
        for (const char* s : {"Alfa", "Bravo", "Brezo", "Charlie"}) C->Items()->Add(s);
    }
    Texts Rows() {
        Texts t;
        for (int i = 0; i < C->Items()->Count(); ++i) t.push_back(C->Items()->Get(i));
        return t;
    }
    // The user picks row Index of the list below the MRU block.
    void Choose(int Index) {
        C->SetDroppedDown(true);
        C->SetItemIndex(C->MRUCount() + Index);
        C->SetDroppedDown(false);
        Ui.RunUntilIdle();
    }
    void Show() {
        F->Show();
        Ui.RunUntilIdle();
        C->SetFocus();
        Ui.RunUntilIdle();
    }
    void Wait(uint32_t MSecs) {
        Clock.Advance(MSecs);
        Ui.RunUntilIdle();
    }
    TForm* F;
    TOvcController* Controller;
    TOvcComboBox* C;
};

TEST_F(OvcCombo, TheMostRecentRowsStandAboveTheList) {
    Show();
    Choose(0);
    EXPECT_EQ(Rows(), (Texts{"Alfa", "Alfa", "Bravo", "Brezo", "Charlie"}));
    EXPECT_EQ(C->GetListIndex(), 0) << "the first row of the list, whatever the block";
    Choose(1);
    Choose(2);
    Choose(3);
    EXPECT_EQ(Rows(), (Texts{"Charlie", "Brezo", "Bravo", "Alfa", "Bravo", "Brezo", "Charlie"}));
    EXPECT_EQ(C->Text(), "Charlie");
    EXPECT_EQ(C->ItemIndex(), 6) << "the list's row is selected, not the block's";
    Choose(1);
    EXPECT_EQ(Rows(), (Texts{"Bravo", "Charlie", "Brezo", "Alfa", "Bravo", "Brezo", "Charlie"}));
    EXPECT_EQ(C->GetListIndex(), 1);
    TStrings* list = C->GetList();
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Get(0), "Alfa");
    C->SetListIndex(-1);
    EXPECT_EQ(C->ItemIndex(), -1);
    C->SetListIndex(4);
    EXPECT_EQ(C->ItemIndex(), -1) << "past the last row";
    C->SetListIndex(2);
    EXPECT_EQ(C->ItemIndex(), 5);

    EXPECT_EQ(C->AddItem("Bravo", nullptr), -1);
    EXPECT_EQ(C->AddItem("Delta", nullptr), 4);
    C->RemoveItem("Charlie");
    EXPECT_EQ(Rows(), (Texts{"Bravo", "Brezo", "Alfa", "Bravo", "Brezo", "Delta"}));
    C->InsertItem(0, "Aaron", nullptr);
    EXPECT_EQ(C->GetList()->Get(0), "Aaron");
    C->ClearMRUList();
    EXPECT_EQ(Rows(), (Texts{"Aaron", "Alfa", "Bravo", "Brezo", "Delta"}));
    C->SetMRUListCount(1);
    Choose(1);
    Choose(2);
    EXPECT_EQ(Rows().front(), "Bravo");
    EXPECT_EQ(C->MRUCount(), 1);
}

TEST_F(OvcCombo, TheSearchCompletesTheTextAfterTheDelay) {
    Show();
    Ui.Type("b");
    Ui.RunUntilIdle();
    EXPECT_EQ(C->Text(), "b");
    Wait(300);
    Ui.Type("r");
    Ui.RunUntilIdle();
    Wait(472);
    EXPECT_EQ(C->Text(), "br") << "the delay counts from the last key";
    Wait(28);
    EXPECT_EQ(C->Text(), "Bravo");
    EXPECT_EQ(C->SelStart(), 2) << "what was completed is selected";
    EXPECT_EQ(C->SelLength(), 3);
    // A backspace as the last key leaves the text as typed.
    C->SetText("");
    Ui.Type("bre");
    Ui.Key(VK_BACK);
    Ui.RunUntilIdle();
    Wait(1000);
    EXPECT_EQ(C->Text(), "br");
    Ui.Type("e");
    Ui.RunUntilIdle();
    Wait(500);
    EXPECT_EQ(C->Text(), "Brezo");
}

TEST_F(OvcCombo, EnterEscapeHomeAndEnd) {
    Show();
    int clicks = 0, changes = 0;
    C->OnClick = [&](TObject*) { ++clicks; };
    C->OnChange = [&](TObject*) { ++changes; };
    Ui.Type("ch");
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(C->Text(), "Charlie") << "Enter completes at once";
    EXPECT_EQ(clicks, 1);
    TBeepRecorder beeps;
    C->SetText("zz");
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(beeps.Beeps(), std::vector<unsigned>{0}) << "nothing to complete";
    changes = 0;
    Ui.Key(VK_ESCAPE);
    Ui.RunUntilIdle();
    EXPECT_EQ(C->ItemIndex(), 0);
    EXPECT_GE(changes, 1);
    Ui.Key(VK_END);
    Ui.RunUntilIdle();
    EXPECT_EQ(C->ItemIndex(), 0) << "Home and End move the caret while StandardHomeEnd";
    C->SetStandardHomeEnd(false);
    Ui.Key(VK_END);
    Ui.RunUntilIdle();
    EXPECT_EQ(C->ItemIndex(), 3);
    Ui.Key(VK_HOME, {ssShift});
    Ui.RunUntilIdle();
    EXPECT_EQ(C->ItemIndex(), 3) << "not with a shift key";
    Ui.Key(VK_HOME);
    Ui.RunUntilIdle();
    EXPECT_EQ(C->ItemIndex(), 0);
}

TEST_F(OvcCombo, HotTrackingLightsTheFlatLookUnderTheMouse) {
    // The focus elsewhere: a focused combo is lit too.
    auto* other = NewComponent<TTestField>(F);
    other->SetBounds(20, 100, 50, 20);
    other->SetParent(F);
    C->SetController(Controller);
    C->SetCtl3D(false);
    C->SetHotTrack(true);
    C->SetColor(clWhite);
    F->SetColor(clSilver);
    F->Show();
    other->SetFocus();
    InputMouseMove(TPoint(0, 0));
    Ui.RunUntilIdle();
    const int W = C->Width(), H = C->Height(), B = W - 15, mid = H / 2;
    auto at = [&](int X, int Y) { return PixelAt(F, 20 + X, 40 + Y); };
    // Not lit: all in the control's colour, with the black arrow.
    EXPECT_EQ(at(5, 1), PixelOfColor(clWhite));
    EXPECT_EQ(at(W - 2, mid), PixelOfColor(clWhite));
    EXPECT_EQ(at(B + 5, mid - 1), 0u) << "the arrow";
    InputMouseMove(C->ClientToScreen(TPoint(W / 2, mid)));
    Ui.RunUntilIdle();
    EXPECT_TRUE(C->Hot());
    // Lit: a sunken frame in the hot-track colours.
    EXPECT_EQ(at(5, 1), PixelOfColor(clBtnShadow)) << "shadow across the top";
    EXPECT_EQ(at(1, mid), PixelOfColor(clBtnShadow)) << "and down the left";
    EXPECT_EQ(at(W - 2, mid), PixelOfColor(clBtnHighlight)) << "highlight down the right";
    EXPECT_EQ(at(5, H - 2), PixelOfColor(clBtnHighlight)) << "and across the bottom";
    EXPECT_EQ(at(B - 2, mid), PixelOfColor(clWhite)) << "the line before the button";
    EXPECT_EQ(at(B + 5, mid - 1), 0u);
    // The mouse goes: the pool's hot check puts it out.
    InputMouseMove(TPoint(0, 0));
    Wait(100);
    EXPECT_FALSE(C->Hot());
    EXPECT_EQ(at(5, 1), PixelOfColor(clWhite));
    C->SetHotTrack(false);
    EXPECT_EQ(Controller->TimerPool()->TriggerCount(), 0);
}

TEST_F(OvcCombo, BordersAreDrawnWhereTheirWidthsPutThem) {
    F->Show();
    Ui.RunUntilIdle();
    struct Side {
        TOvcBorder* Border;
        TColor Color;
        int Width;
    } sides[] = {{C->Borders()->LeftBorder(), clRed, 1},
                 {C->Borders()->TopBorder(), clBlue, 1},
                 {C->Borders()->RightBorder(), clLime, 1},
                 {C->Borders()->BottomBorder(), clFuchsia, 2}};
    for (const Side& s : sides) {
        s.Border->SetPenColor(s.Color);
        s.Border->SetPenWidth(s.Width);
        s.Border->SetEnabled(true);
    }
    EXPECT_TRUE(C->HotTrack()) << "a border makes the flat look";
    EXPECT_FALSE(C->Ctl3D());
    EXPECT_FALSE(C->HotTrackBorder());
    Ui.RunUntilIdle();
    const int W = C->Width(), H = C->Height();
    auto at = [&](int X, int Y) { return PixelAt(F, 20 + X, 40 + Y); };
    int R = W - 17;  // with hot tracking
    EXPECT_EQ(at(0, H / 2), PixelOfColor(clRed)) << "left at w div 2";
    EXPECT_EQ(at(5, 0), PixelOfColor(clBlue)) << "top at w div 2";
    EXPECT_EQ(at(R - 1, 0), PixelOfColor(clBlue)) << "the top stops before R";
    EXPECT_EQ(at(R, H / 2), PixelOfColor(clLime)) << "right at R - w div 2";
    EXPECT_EQ(at(R, 0), PixelOfColor(clLime)) << "the right runs from the top row, where the top stops";
    EXPECT_EQ(at(5, H - 1), PixelOfColor(clFuchsia)) << "bottom at Height - w div 2";
    C->SetHotTrack(false);
    Ui.RunUntilIdle();
    R = W - 19;
    EXPECT_EQ(at(R, H / 2), PixelOfColor(clLime)) << "without hot tracking R is Width - 19";

    // Back to no border: the 3D look, no hot tracking.
    for (const Side& s : sides) s.Border->SetEnabled(false);
    EXPECT_TRUE(C->Ctl3D());
    EXPECT_FALSE(C->HotTrack());
    C->Borders()->LeftBorder()->SetEnabled(true);
    C->SetHTBorder(true);
    EXPECT_TRUE(C->HotTrackBorder()) << "the hot-track border takes the side borders' place";
    EXPECT_FALSE(C->Borders()->AnyEnabled());
    EXPECT_TRUE(C->Ctl3D());
}

// The view pickers of the types screen as their form streams them.
std::string PickerForm(const std::string& Extra, int Recent = 3) {
    std::string borders;
    for (const char* side : {"BottomBorder", "LeftBorder", "RightBorder", "TopBorder"})
        for (const char* line : {".Enabled = False", ".BorderStyle = bpsSolid", ".PenColor = clBlack",
                                 ".PenStyle = psSolid", ".PenWidth = 2"})
            borders += std::string("    Borders.") + side + line + "\n";
    return "object TiposForm: TForm\n"
           "  object OvcController1: TOvcController\n"
           "  end\n"
           "  object OvcViewComboBox1: TOvcComboBox\n"
           "    Left = 8\n"
           "    Top = 8\n"
           "    Width = 145\n"
           "    Height = 21\n" +
           borders + Extra +
           "    Controller = OvcController1\n"
           "    HotTrackBorder = True\n"
           "    HotTrackColors.Highlight = clBtnHighlight\n"
           "    HotTrackColors.Shadow = clBtnShadow\n"
           "    DropDownCount = 3\n"
           "    HotTrack = False\n"
           "    ItemHeight = 12\n"
           "    KeyDelay = 500\n"
           "    LabelInfo.Visible = False\n"
           "    MRUListColor = clWindow\n"
           "    MRUListCount = " +
           std::to_string(Recent) +
           "\n"
           "    Text = 'Tipos'\n"
           "  end\n"
           "end\n";
}

TEST_F(OvcCombo, ThePickersKeepTheirHotTrackBorderAsStreamed) {
    for (const std::string extra : {"", "    Borders.LeftBorder.PenColor = clRed\n"}) {
        TForm* T = ReadForm(PickerForm(extra));
        auto* p = dynamic_cast<TOvcComboBox*>(T->FindComponent("OvcViewComboBox1"));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->HotTrackBorder()) << extra;
        EXPECT_FALSE(p->HotTrack());
        EXPECT_TRUE(p->Ctl3D());
        EXPECT_EQ(p->Controller(), T->FindComponent("OvcController1"));
        EXPECT_EQ(p->DropDownCount(), 3);
        EXPECT_EQ(p->MRUListCount(), 3);
        EXPECT_EQ(p->KeyDelay(), 500);
        EXPECT_EQ(p->Text(), "Tipos");
        T->Free();
    }
}

TEST_F(OvcCombo, APickerStreamedWithFourRecentRowsKeepsFour) {
    TForm* T = ReadForm(PickerForm("", 4));
    auto* p = dynamic_cast<TOvcComboBox*>(T->FindComponent("OvcViewComboBox1"));
    ASSERT_NE(p, nullptr);
    p->SetParent(T);
    for (const char* s : {"A", "B", "C", "D", "E"}) p->Items()->Add(s);
    T->Show();
    Ui.RunUntilIdle();
    for (int i = 0; i < 5; ++i) {
        p->SetDroppedDown(true);
        p->SetItemIndex(p->MRUCount() + i);
        p->SetDroppedDown(false);
        Ui.RunUntilIdle();
    }
    ASSERT_EQ(p->MRUCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->Items()->Get(i), std::string(1, char('E' - i))) << i;
    EXPECT_EQ(p->GetList()->Count(), 5);
}

TEST_F(OvcCombo, AComboOnAFormWithoutAControllerIsRefused) {
    TForm* G = NewPlainForm("G");
    auto* c = NewComponent<TOvcComboBox>(G);
    c->SetParent(G);
    EXPECT_THROW(c->HandleNeeded(), ENoControllerAssigned);
}

TEST_F(OvcCombo, TheLabelFollowsTheCombo) {
    Show();
    C->LabelInfo()->SetVisible(true);
    TOvcAttachedLabel* label = C->GetAttachedLabel();
    EXPECT_EQ(label->Name(), "ComboLabel1");
    EXPECT_FALSE(label->AutoSize());
    EXPECT_EQ(label->Left(), 20);
    EXPECT_EQ(label->Top() + label->Height(), 40);
    C->SetBounds(60, 90, 150, 21);
    Ui.RunUntilIdle();
    EXPECT_EQ(label->Left(), 60);
    EXPECT_EQ(label->Top() + label->Height(), 90);
}

TEST_F(OvcCombo, TheWheelReachesTheLibrarysWheelEvent) {
    auto* view = NewComponent<TTestOvcView>(F);
    view->SetBounds(20, 100, 50, 20);
    view->SetParent(F);
    Show();
    struct Case {
        TWinControl* Control;
        TOvcMouseWheelEvent* Event;
    } cases[] = {{C, &C->OnMouseWheel}, {view, &view->OnMouseWheel}};
    for (const Case& c : cases) {
        std::string seen;
        *c.Event = [&](TObject* Sender, TShiftState Shift, uint16_t Delta, uint16_t X, uint16_t Y) {
            seen = (Sender == c.Control ? "self " : "other ") + std::to_string(Shift.Contains(ssShift)) +
                   std::to_string(Shift.Contains(ssCtrl)) + " " + std::to_string(Delta) + " " +
                   std::to_string(X) + "," + std::to_string(Y);
        };
        // One notch towards the user with Shift and Ctrl held, at screen point (300, 400).
        c.Control->Perform(WM_MOUSEWHEEL, MakeWParam(MK_SHIFT | MK_CONTROL, -120), MakeLParam(300, 400));
        EXPECT_EQ(seen, "self 11 65416 300,400") << c.Control->ClassName();
    }
}

// Enter completes with the first row of the list that starts with the text,
// not with a row of the MRU block above it: with Alfa in the block, "a" is
// Aaron, the list's first "a".
TEST_F(OvcCombo, EnterCompletesWithTheListsFirstMatchUnderTheBlock) {
    C->Items()->Insert(0, "Aaron");
    Show();
    Choose(1);
    ASSERT_EQ(Rows(), (Texts{"Alfa", "Aaron", "Alfa", "Bravo", "Brezo", "Charlie"}));
    C->SetText("");
    Ui.Type("a");
    Ui.Key(VK_RETURN);
    Ui.RunUntilIdle();
    EXPECT_EQ(C->Text(), "Aaron");
    EXPECT_EQ(C->GetListIndex(), 0);
}

// A row is inserted only before a row of the list; an index past its last
// row (or before the list) inserts nothing, with or without the MRU block.
TEST_F(OvcCombo, InsertItemTakesOnlyAnIndexOfTheList) {
    Show();
    for (int block : {0, 1}) {
        if (block) Choose(2);
        const Texts before = Rows();
        for (int index : {-1, 4, 5}) {
            C->InsertItem(index, "Zulu", nullptr);
            EXPECT_EQ(Rows(), before) << "block " << block << ", index " << index;
        }
    }
    C->InsertItem(3, "Cero", nullptr);
    EXPECT_EQ(Rows(), (Texts{"Brezo", "Alfa", "Bravo", "Brezo", "Cero", "Charlie"}));
}

// The dropped list's rows are all of the item height but the MRU block's
// last one, which is three pixels taller for the separator under it; a row
// inserted at the top of the list, just under the block, is not.
TEST_F(OvcCombo, OnlyTheBlocksLastRowHasRoomForTheSeparator) {
    Show();
    Choose(0);
    Choose(1);
    C->InsertItem(0, "Aaron", nullptr);
    C->AddItem("Delta", nullptr);
    ASSERT_EQ(Rows(), (Texts{"Bravo", "Alfa", "Aaron", "Alfa", "Bravo", "Brezo", "Charlie", "Delta"}));
    const int h = C->OvcItemHeight();
    for (int i = 0; i < C->Items()->Count(); ++i)
        EXPECT_EQ(C->Perform(CB_GETITEMHEIGHT, static_cast<WPARAM>(i)), i == 1 ? h + 3 : h) << i;
}

// --- the small classes ---

TEST(OvcColors, DefaultsAndChanges) {
    TOvcColors c(clBtnText, clBtnFace);
    int changes = 0;
    c.OnColorChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(c.BackColor(), clBtnFace);
    EXPECT_EQ(c.TextColor(), clBtnText);
    EXPECT_TRUE(c.UseDefault());
    c.SetBackColor(clBtnFace);
    EXPECT_EQ(changes, 0) << "the same colour changes nothing";
    c.SetBackColor(clRed);
    EXPECT_FALSE(c.UseDefault());
    EXPECT_EQ(changes, 1);
    c.SetUseDefault(true);
    EXPECT_EQ(c.BackColor(), clBtnFace);
    EXPECT_EQ(changes, 2);
    c.SetTextColor(clYellow);
    c.SetBackColor(clNavy);
    c.SetUseDefault(true);
    EXPECT_EQ(c.TextColor(), clBtnText) << "both colours come back";
    EXPECT_EQ(c.BackColor(), clBtnFace);
    TOvcColors d(clBlack, clWhite);
    d.Assign(&c);
    EXPECT_EQ(d.BackColor(), clBtnFace);
    EXPECT_EQ(d.TextColor(), clBtnText);
}

TEST(OvcBorders, SettersStoreChangesAndWidthsAboveZero) {
    TOvcBorder b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetPenWidth(0);
    b.SetPenWidth(-3);
    EXPECT_EQ(b.PenWidth(), 2);
    b.SetPenWidth(2);
    EXPECT_EQ(changes, 0);
    b.SetPenColor(clRed);
    b.SetEnabled(true);
    EXPECT_EQ(changes, 2);
    b.SetPenWidth(3);
    b.SetPenStyle(psDot);
    TOvcBorders all, copy;
    all.TopBorder()->Assign(&b);
    all.RightBorder()->SetEnabled(true);
    all.RightBorder()->SetPenWidth(5);
    copy.Assign(&all);
    EXPECT_TRUE(copy.TopBorder()->Enabled());
    EXPECT_EQ(copy.TopBorder()->PenColor(), clRed);
    EXPECT_EQ(copy.TopBorder()->PenWidth(), 3);
    EXPECT_EQ(copy.TopBorder()->PenStyle(), psDot);
    EXPECT_TRUE(copy.RightBorder()->Enabled()) << "each side from the same side";
    EXPECT_EQ(copy.RightBorder()->PenWidth(), 5);
    EXPECT_FALSE(copy.LeftBorder()->Enabled());
    EXPECT_FALSE(copy.BottomBorder()->Enabled());

    // One enabled side is enough to count.
    for (TOvcBorder* (TOvcBorders::*side)() const : {&TOvcBorders::LeftBorder, &TOvcBorders::TopBorder,
                                                     &TOvcBorders::RightBorder, &TOvcBorders::BottomBorder}) {
        TOvcBorders one;
        EXPECT_FALSE(one.AnyEnabled());
        (one.*side)()->SetEnabled(true);
        EXPECT_TRUE(one.AnyEnabled());
    }
}

// The lines on a 30 x 21 white picture, each pen centred on its line: a
// wide pen stamps a disc at every point of the line and at its end.
TEST(OvcBorders, PaintedWhereTheirWidthsPutThem) {
    auto paint = [](TBitmap& Bmp, const TOvcBorders& Borders, bool ShortEvenBottom) {
        Bmp.SetSize(30, 21);
        Bmp.Canvas()->Brush()->SetColor(clWhite);
        Bmp.Canvas()->FillRect(TRect(0, 0, 30, 21));
        PaintOvcBorders(Bmp.Canvas(), Borders, 30, 21, ShortEvenBottom);
    };
    auto set = [](TOvcBorder* B, TColor Color, int Width) {
        B->SetEnabled(true);
        B->SetPenColor(Color);
        B->SetPenWidth(Width);
    };
    // The sides: left 3 wide at x = 1 (columns 0..2), right 3 wide at
    // x = 30 - 1 - 1 (columns 27..29), top 1 wide at y = 0.
    TOvcBorders sides;
    set(sides.LeftBorder(), clRed, 3);
    set(sides.RightBorder(), clLime, 3);
    set(sides.TopBorder(), clBlue, 1);
    TBitmap bmp;
    paint(bmp, sides, false);
    struct Probe {
        int X, Y;
        TColor Color;
    } probes[] = {{0, 10, clRed},    {2, 10, clRed},   {2, 2, clRed},    {3, 10, clWhite},
                  {26, 10, clWhite}, {27, 10, clLime}, {29, 10, clLime}, {15, 0, clBlue},
                  {15, 1, clWhite},  {1, 20, clRed},   {3, 20, clWhite}};
    for (const Probe& p : probes) EXPECT_EQ(bmp.Canvas()->Pixels(p.X, p.Y), p.Color) << p.X << "," << p.Y;

    // Top and bottom alone: the top reaches the last column; an 8-wide
    // bottom sits at y = 21 - 4 (rows 14..20) and, when an even width ends
    // it 4 short of the edge, the disc at its end leaves the corner of its
    // top row (29, 14) out.
    TOvcBorders ends;
    set(ends.TopBorder(), clBlue, 1);
    set(ends.BottomBorder(), clFuchsia, 8);
    for (bool shortEven : {false, true}) {
        paint(bmp, ends, shortEven);
        Probe probes2[] = {{29, 0, clBlue},
                           {15, 13, clWhite},
                           {15, 14, clFuchsia},
                           {15, 20, clFuchsia},
                           {28, 14, clFuchsia},
                           {29, 15, clFuchsia},
                           {29, 14, shortEven ? clWhite : clFuchsia}};
        for (const Probe& p : probes2)
            EXPECT_EQ(bmp.Canvas()->Pixels(p.X, p.Y), p.Color) << p.X << "," << p.Y << " short " << shortEven;
    }
}

}  // namespace
