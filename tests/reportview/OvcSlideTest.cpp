// The slider: positions in multiples of the step, the thumb and the marks by
// formula (and no division by zero for a short bar or an empty range), the
// range errors, and the keys, wheel and dragging that move it.
#include <gtest/gtest.h>

#include <cmath>

#include "OvcTestSupport.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/MessageQueue.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcSlide.h"
#include "tests/support/ui/FormCheck.h"

namespace {

using G = TOvcSliderGeometry;

TEST(OvcSliderGeometry, ThumbLengthsAndOffsets) {
    struct Case {
        int L, T;
    } lengths[] = {{150, 13}, {146, 11}, {100, 9}, {50, 7}, {8, 7}, {5, 5}, {0, 0}};
    for (const Case& c : lengths) EXPECT_EQ(G::ThumbLength(c.L), c.T) << c.L;
    EXPECT_EQ(G::ThumbOffset(0, 0, 10, 150, 13), 0);
    EXPECT_EQ(G::ThumbOffset(10, 0, 10, 150, 13), 136);
    EXPECT_EQ(G::ThumbOffset(5, 0, 10, 150, 13), 68);
    // Short bars and an empty range divide by nothing and keep the thumb inside.
    for (int l : {0, 5, 7, 8})
        for (double pos : {0.0, 5.0, 10.0}) {
            int t = G::ThumbLength(l);
            int d = G::ThumbOffset(pos, 0, 10, l, t);
            EXPECT_GE(d, 0) << l;
            EXPECT_LE(d + t, l) << l;
            EXPECT_EQ(G::DragPosition(3, 0, 10, 1, l, t), 0) << l;
        }
    EXPECT_EQ(G::ThumbOffset(3, 3, 3, 150, 13), 0);
    EXPECT_EQ(G::DragPosition(50, 3, 3, 1, 150, 13), 3);
    EXPECT_TRUE(G::Marks(3, 3, 1, 150, 13, 5).empty());
    // Dragging: the leading edge clamps to the bar.
    EXPECT_EQ(G::DragPosition(-20, 0, 10, 1, 150, 13), 0);
    EXPECT_EQ(G::DragPosition(500, 0, 10, 1, 150, 13), 10);
    EXPECT_EQ(G::DragPosition(68, 0, 10, 0.5, 150, 13), 5);
}

TEST(OvcSliderGeometry, MarksPerStepOrEveryMinimumSpacing) {
    std::vector<int> perStep = G::Marks(0, 10, 1, 150, 13, 5);
    ASSERT_EQ(perStep.size(), 11u);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(perStep[size_t(i)], int(std::nearbyint(i / 10.0 * 136)) + 6) << i;
    // 1,000 steps do not fit 150 pixels: a mark every 5 pixels from half the thumb.
    std::vector<int> spaced = G::Marks(0, 1000, 1, 150, 13, 5);
    ASSERT_EQ(spaced.size(), size_t((150 - 6) / 5));
    EXPECT_EQ(spaced[0], 6);
    EXPECT_EQ(spaced[1], 11);
    EXPECT_EQ(spaced.back(), 6 + 5 * (int(spaced.size()) - 1));
    // Ten steps in exactly ten spacings of 14 ((150 - 6) / 14 = 10) still get a mark per step.
    std::vector<int> exact = G::Marks(0, 10, 1, 150, 13, 14);
    ASSERT_EQ(exact.size(), 11u);
    EXPECT_EQ(exact[1], 20) << "nearest(136 / 10) + 6";
    EXPECT_EQ(exact.back(), 142);
}

// A step the values absorb (1e17 + 1 is 1e17) still ends the marks: one per
// value that the steps reach, never past Max.
TEST(OvcSliderGeometry, MarksEndWhenTheStepIsAbsorbed) {
    double min = 1e17, max = std::nextafter(min, 2e17);  // 16 apart
    std::vector<int> marks = G::Marks(min, max, 1, 150, 13, 5);
    ASSERT_FALSE(marks.empty());
    EXPECT_LE(marks.size(), 18u);
    EXPECT_EQ(marks.front(), 6);
    for (int m : marks) EXPECT_LE(m, 6 + 136);
    // A fraction that sums past Max: 0.1 three times is above 0.3, and its mark is kept.
    EXPECT_EQ(G::Marks(0, 0.3, 0.1, 150, 13, 5).size(), 4u);
}

class OvcSlider : public OvcFormTest {
protected:
    OvcSlider() {
        F = NewPlainForm("F", 300, 100);
        S = NewComponent<TOvcSlider>(F);
        S->SetParent(F);
        S->SetBorderStyle(bsNone);
        F->Show();
        Ui.RunUntilIdle();
    }
    TForm* F;
    TOvcSlider* S;
};

TEST_F(OvcSlider, PositionsAreMultiplesOfTheStep) {
    int changes = 0;
    S->OnChange = [&](TObject*) { ++changes; };
    S->SetStep(0.5);
    S->SetPosition(1.3);
    EXPECT_EQ(S->Position(), 1.5);
    S->SetRangeLo(1);
    S->SetStep(3);
    S->SetPosition(2);
    EXPECT_EQ(S->Position(), 3) << "multiples of the step, not of the step from Min";
    S->SetPosition(50);
    EXPECT_EQ(S->Position(), 10) << "clamped to Max";
    S->SetMinMarkSpacing(0);
    S->SetMinMarkSpacing(-3);
    EXPECT_EQ(S->MinMarkSpacing(), 5) << "a spacing below 1 is ignored";
    S->SetMinMarkSpacing(8);
    EXPECT_EQ(S->MinMarkSpacing(), 8);
    S->SetStep(1);
    S->SetPosition(50);
    EXPECT_EQ(S->Position(), 10);
    EXPECT_EQ(changes, 4);
    S->SetStep(0);
    EXPECT_EQ(S->Step(), 1);
    std::vector<std::function<void()>> refused{[&] { S->SetRangeHi(1); }, [&] { S->SetRangeLo(10); }};
    for (auto& call : refused) {
        try {
            call();
            ADD_FAILURE();
        } catch (const EOvcException& e) {
            EXPECT_EQ(e.Message(), "Invalid value - Maximum must always be greater than Minimum");
        }
    }
    EXPECT_EQ(S->Min(), 1);
    EXPECT_EQ(S->Max(), 10);
    S->SetOrientation(TOvcSliderOrientation::soVertical);
    EXPECT_EQ(S->Width(), 20);
    EXPECT_EQ(S->Height(), 150);
}

// A slider read back from the form file written from it stands where it
// stood, also between whole numbers and away from the default range.
TEST_F(OvcSlider, AFormFileKeepsTheRangeStepAndPosition) {
    struct TCase {
        double Min, Max, Step, Position;
    } const Cases[] = {{0, 10, 2.5, 7.5}, {0, 10, 0.5, 0.5}, {20, 40, 0.25, 33.75}, {-10, -2, 2, -4}};
    for (const TCase& C : Cases) {
        TForm* Holder = TForm::CreateNew(Application);
        NewComponent<TOvcController>(Holder)->SetName("Controller");
        auto* Slider = NewComponent<TOvcSlider>(Holder);
        Slider->SetName("Barra");
        Slider->SetParent(Holder);
        Slider->SetRangeLo(C.Min < Slider->Max() ? C.Min : Slider->Min());
        Slider->SetRangeHi(C.Max);
        Slider->SetRangeLo(C.Min);
        Slider->SetStep(C.Step);
        Slider->SetPosition(C.Position);
        ASSERT_EQ(Slider->Position(), C.Position);
        AnsiString Text;
        TForm* Again = ThroughFormFile(Holder, Text);
        auto* Read = static_cast<TOvcSlider*>(Again->FindComponent("Barra"));
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->Min(), C.Min);
        EXPECT_EQ(Read->Max(), C.Max);
        EXPECT_EQ(Read->Step(), C.Step);
        EXPECT_EQ(Read->Position(), C.Position) << Text;
        Again->Free();
        Holder->Free();
    }
}

TEST_F(OvcSlider, KeysWheelAndDragging) {
    S->SetFocus();
    Ui.Key(VK_RIGHT);
    Ui.Key(VK_RIGHT);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 2);
    Ui.Key(VK_LEFT);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 1);
    Ui.Key(VK_UP);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 1) << "up moves a vertical slider only";
    Ui.Key(VK_END);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 10);
    Ui.Key(VK_RIGHT, {ssShift});
    Ui.Key(VK_HOME);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 0);
    Ui.Type("++-+");
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 2);
    SendMessage(S->Handle(), WM_MOUSEWHEEL, MakeWParam(0, -120), 0);
    EXPECT_EQ(S->Position(), 1);
    SendMessage(S->Handle(), WM_MOUSEWHEEL, MakeWParam(0, 120), 0);
    EXPECT_EQ(S->Position(), 2);

    // The thumb at position 2 of 0..10 on a 150-pixel bar: x from 27 to 40.
    Ui.RunUntilIdle();
    EXPECT_EQ(S->ThumbRect(), TRect(27, 10, 40, 20));
    SendMessage(S->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(30, 15));
    EXPECT_TRUE(S->Dragging());
    SendMessage(S->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(30 + 68 - 27, 15));
    EXPECT_EQ(S->Position(), 5) << "leading edge at 68";
    SendMessage(S->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(400, 15));
    EXPECT_EQ(S->Position(), 10);
    SendMessage(S->Handle(), WM_LBUTTONUP, 0, MakeLParam(400, 15));
    EXPECT_FALSE(S->Dragging());
    // A press beside the thumb moves one step towards the press.
    Ui.Click(S, TPoint(5, 15));
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 9);
    // A drag ends when the focus leaves the slider, though the release went
    // elsewhere: the mouse passing over it afterwards moves nothing.
    auto* Other = NewComponent<TEdit>(F);
    Other->SetBounds(0, 60, 80, 21);
    Other->SetParent(F);
    Ui.RunUntilIdle();
    S->SetFocus();
    Ui.RunUntilIdle();
    const TRect Thumb = S->ThumbRect();
    SendMessage(S->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Thumb.Left + 2, 15));
    ASSERT_TRUE(S->Dragging());
    Other->SetFocus();
    Ui.RunUntilIdle();
    EXPECT_FALSE(S->Dragging());
    SendMessage(S->Handle(), WM_MOUSEMOVE, 0, MakeLParam(5, 15));
    EXPECT_EQ(S->Position(), 9);
}

// A press across from the thumb is neither towards Min nor towards Max: it
// moves nothing, horizontal or vertical; beside it the step goes its way.
TEST_F(OvcSlider, APressAcrossFromTheThumbMovesNothing) {
    S->SetPosition(5);
    Ui.RunUntilIdle();
    TRect t = S->ThumbRect();  // x 68 to 81, y 10 to 20
    struct Press {
        TPoint At;
        double Position;
    } horizontal[] = {
        {{t.Left, 2}, 5},       // above the thumb's left edge
        {{t.Right - 1, 2}, 5},  // above its right edge
        {{t.Right, 2}, 6},      // right of it, at the top
        {{t.Left - 1, 2}, 5},   // left of it: back to 5
    };
    for (const Press& p : horizontal) {
        Ui.Click(S, p.At);
        Ui.RunUntilIdle();
        EXPECT_EQ(S->Position(), p.Position) << p.At.x << "," << p.At.y;
    }
    S->SetOrientation(TOvcSliderOrientation::soVertical);
    Ui.RunUntilIdle();
    t = S->ThumbRect();
    Press vertical[] = {
        {{2, t.Top}, 5},          // left of the thumb's top
        {{2, t.Bottom - 1}, 5},   // left of its bottom
        {{2, t.Top - 1}, 6},      // above it: up
        {{2, t.Bottom + 10}, 5},  // below where it was: down
    };
    for (const Press& p : vertical) {
        Ui.Click(S, p.At);
        Ui.RunUntilIdle();
        EXPECT_EQ(S->Position(), p.Position) << p.At.x << "," << p.At.y;
    }
}

// Up and Down move a vertical slider; its thumb rises from the bottom, and a
// drag measures the leading (lower) edge from the bottom of the bar.
TEST_F(OvcSlider, AVerticalSliderRisesWithUpAndFollowsADragFromTheBottom) {
    S->SetOrientation(TOvcSliderOrientation::soVertical);  // 20 by 150
    S->SetFocus();
    Ui.RunUntilIdle();
    Ui.Key(VK_UP);
    Ui.Key(VK_UP);
    Ui.Key(VK_UP);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 3);
    Ui.Key(VK_DOWN);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 2);
    Ui.Key(VK_RIGHT);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 2) << "right moves a horizontal slider only";
    S->SetPosition(0);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->ThumbRect(), TRect(10, 137, 20, 150));
    // Pressed 12 above the thumb's bottom; moved so the bottom edge is 68 up: 68 * 10 / 136 = 5.
    SendMessage(S->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(15, 138));
    ASSERT_TRUE(S->Dragging());
    SendMessage(S->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(15, 138 - 68));
    EXPECT_EQ(S->Position(), 5);
    SendMessage(S->Handle(), WM_LBUTTONUP, 0, MakeLParam(15, 138 - 68));
    // At 5 the thumb covers y 69 to 82; a press on the row just below it steps down.
    Ui.RunUntilIdle();
    ASSERT_EQ(S->ThumbRect(), TRect(10, 69, 20, 82));
    Ui.Click(S, TPoint(2, 82));
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 4);
}

// The grip and the marks of a vertical slider, by formula: marks from the
// bottom, a quarter of the width long; the grip at the thumb's middle row.
TEST_F(OvcSlider, AVerticalSliderDrawsItsMarksFromTheBottom) {
    F->SetBounds(F->Left(), F->Top(), 300, 200);
    S->SetOrientation(TOvcSliderOrientation::soVertical);  // 20 by 150
    S->SetMarkColor(clRed);
    S->SetPosition(5);
    Ui.RunUntilIdle();
    // Thumb from y 69 to 82, x 10 to 20: the grip on row 69 + 6 from x 10 to the middle, 15.
    EXPECT_EQ(PixelAt(F, 11, 75), 0xFF0000u) << "grip";
    EXPECT_NE(PixelAt(F, 11, 74), 0xFF0000u);
    EXPECT_NE(PixelAt(F, 11, 76), 0xFF0000u);
    for (int i = 0; i <= 10; ++i) {
        int y = 149 - (int(std::nearbyint(i / 10.0 * 136)) + 6);
        EXPECT_EQ(PixelAt(F, 0, y), 0xFF0000u) << "mark " << i;
        EXPECT_EQ(PixelAt(F, 0, y + 1), PixelOfColor(clWindow)) << "mark " << i;
    }
}

// The dotted focus rectangle, 3 pixels around the thumb, shows only while the slider has the focus.
TEST_F(OvcSlider, TheFocusRectangleShowsOnlyWithTheFocus) {
    S->SetPosition(5);  // thumb x 68 to 81, y 10 to 20: the rectangle's top row is y 7
    Ui.RunUntilIdle();
    auto Dots = [&] {
        int n = 0;
        for (int x = 65; x < 84; ++x) n += PixelAt(F, x, 7) != PixelOfColor(clWindow) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(Dots(), 0);
    S->SetFocus();
    Ui.RunUntilIdle();
    EXPECT_GT(Dots(), 5);
}

// A press gives the slider the focus; only the left button moves it.
TEST_F(OvcSlider, APressFocusesAndOnlyTheLeftButtonSteps) {
    S->SetPosition(5);
    Ui.RunUntilIdle();
    ASSERT_FALSE(S->Focused());
    Ui.Click(S, TPoint(5, 15), mbRight);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->Position(), 5) << "the right button moves nothing";
    Ui.Click(S, TPoint(5, 15));
    Ui.RunUntilIdle();
    EXPECT_TRUE(S->Focused());
    EXPECT_EQ(S->Position(), 4);
}

// With a Min above zero a drag counts from Min; a position a half step past
// Max stops at Max; setting the position it has tells nobody.
TEST_F(OvcSlider, DragsCountFromMinAndPositionsStopAtMax) {
    int changes = 0;
    S->OnChange = [&](TObject*) { ++changes; };
    S->SetRangeLo(2);
    S->SetPosition(2);
    Ui.RunUntilIdle();
    ASSERT_EQ(S->ThumbRect().Left, 0);
    SendMessage(S->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 15));
    SendMessage(S->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(3 + 68, 15));
    SendMessage(S->Handle(), WM_LBUTTONUP, 0, MakeLParam(3 + 68, 15));
    EXPECT_EQ(S->Position(), 6) << "2 + 8 * 68 / 136";
    S->SetStep(0.5);
    S->SetPosition(10.5);
    EXPECT_EQ(S->Position(), 10);
    changes = 0;
    S->SetFocus();
    Ui.Key(VK_END);
    Ui.RunUntilIdle();
    EXPECT_EQ(changes, 0) << "End at the end changes nothing";
}

// Arrows, Home and End with Shift, Ctrl or Alt held leave the slider alone.
TEST_F(OvcSlider, KeysWithAModifierMoveNothing) {
    S->SetPosition(5);
    S->SetFocus();
    Ui.RunUntilIdle();
    for (TShiftState shift : {TShiftState{ssShift}, TShiftState{ssCtrl}, TShiftState{ssAlt}})
        for (WORD key : {VK_RIGHT, VK_LEFT, VK_END, VK_HOME}) {
            Ui.Key(key, shift);
            Ui.RunUntilIdle();
            EXPECT_EQ(S->Position(), 5) << key;
        }
}

// Painting a slider whose step the values absorb ends (the marks did not).
TEST_F(OvcSlider, PaintsWhenTheStepIsAbsorbed) {
    S->SetRangeHi(std::nextafter(1e17, 2e17));
    S->SetRangeLo(1e17);
    S->SetStep(1);
    S->Invalidate();
    Ui.RunUntilIdle();
    EXPECT_EQ(PixelAt(F, 6, 0), PixelOfColor(clBtnText)) << "the first mark";
}

TEST_F(OvcSlider, ThumbAndMarksAreDrawnWhereTheFormulasPutThem) {
    S->SetMarkColor(clRed);
    S->SetPosition(5);
    Ui.RunUntilIdle();
    // 150 x 20: thumb 13 wide at x = 68, from y = 10; the grip from its top to its middle.
    EXPECT_EQ(PixelAt(F, 68 + 6, 11), 0xFF0000u) << "grip";
    EXPECT_EQ(PixelAt(F, 68 + 6, 16), PixelOfColor(clBtnFace)) << "below the grip the face";
    EXPECT_EQ(PixelAt(F, 60, 15), PixelOfColor(clWindow));
    for (int i = 0; i <= 10; ++i) {
        int x = int(std::nearbyint(i / 10.0 * 136)) + 6;
        EXPECT_EQ(PixelAt(F, x, 0), 0xFF0000u) << "mark " << i;
        EXPECT_EQ(PixelAt(F, x, 5), PixelOfColor(clWindow)) << "marks reach a quarter of the height";
    }
    // A bar of 6 pixels paints and its thumb stays inside.
    S->SetBounds(0, 0, 6, 20);
    Ui.RunUntilIdle();
    EXPECT_EQ(S->ThumbRect(), TRect(0, 10, 6, 20));
}

}  // namespace
