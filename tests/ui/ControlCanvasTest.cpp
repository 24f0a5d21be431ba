#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "platform/ui/ExtCtrls.h"

namespace {

TEST_F(FormTest, AControlCanvasPaintsOnlyWhereItsWindowShows) {
    TForm* F = NewPlainForm("F");
    auto* Under = Make<TTestPanel>(F, F, "Under", Bounds(10, 10, 100, 100));
    Under->SetColor(clRed);
    auto* Over = Make<TTestPanel>(F, F, "Over", Bounds(60, 60, 100, 100));
    Over->SetColor(clBlue);
    F->Show();
    Ui.RunUntilIdle();
    ASSERT_EQ(PixelOf(Ui, F, 80, 80), 0x0000FFu);
    // The lower panel repaints alone; its canvas keeps to what the paint context may touch.
    Under->Invalidate();
    Ui.RunUntilIdle();
    EXPECT_EQ(Under->Paints, 2);
    EXPECT_EQ(Over->Paints, 1);
    EXPECT_EQ(PixelOf(Ui, F, 80, 80), 0x0000FFu);
    EXPECT_EQ(PixelOf(Ui, F, 20, 20), 0xFF0000u);
}

// Taken outside a paint, a framed control's canvas draws from the top left of
// its client area, inside the frame, as it does in a paint.
TEST_F(FormTest, AControlCanvasTakenOutsideAPaintStartsInsideTheFrame) {
    TForm* F = NewPlainForm("F");
    auto* P = Make<TPanel>(F, F, "P", Bounds(10, 10, 60, 40));
    P->SetBevelOuter(bvNone);
    P->SetBorderStyle(bsSingle);
    P->SetColor(clBlue);
    F->Show();
    Ui.RunUntilIdle();
    const int Frame = (P->Width() - P->ClientWidth()) / 2;
    ASSERT_GT(Frame, 0);
    P->Canvas()->Brush()->SetColor(clRed);
    P->Canvas()->FillRect(TRect(0, 0, 1, 1));
    EXPECT_EQ(PixelOf(Ui, F, 10 + Frame, 10 + Frame), 0xFF0000u);
    EXPECT_EQ(PixelOf(Ui, F, 10 + Frame + 1, 10 + Frame), 0x0000FFu);
    EXPECT_NE(PixelOf(Ui, F, 10, 10), 0xFF0000u) << "the frame is drawn over";
}

}  // namespace
