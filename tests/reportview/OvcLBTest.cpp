// The list box: tab stops in average characters handed on in dialog units,
// the horizontal extent that follows the widest item, the stops' change
// event, the label that follows the box and the controller it needs.
#include <gtest/gtest.h>

#include "OvcTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/WindowManager.h"
#include "reportview/OvcExcpt.h"
#include "reportview/OvcLB.h"

namespace {

// Tab stops are given to the list box in average characters, turned into pixels with the average
// letter width of its font, and then into the dialog units that a Windows list box expects. The
// first test checks that arithmetic alone. The others use a shown form with a controller and a
// list box, and compare the box's tabs, scroll range and attached label with values measured on
// its own canvas. The box needs a controller on its form before its window can be created.
TEST(OvcListBoxTabs, AverageCharactersToDialogUnits) {
    // Ten characters of 6 pixels are 60 pixels, and with a base unit of 8 that is 60 * 4 / 8 = 30.
    // Below, 3 * 7 * 4 / 8 is 10.5 and drops to 10. A base unit of 0 gives 0 instead of a division
    // by zero.
    EXPECT_EQ(TabStopDialogUnits(10, 6, 8), 30);
    EXPECT_EQ(TabStopDialogUnits(20, 6, 8), 60);
    EXPECT_EQ(TabStopPixels(10, 6), 60);
    EXPECT_EQ(TabStopDialogUnits(3, 7, 8), 10) << "truncated";
    EXPECT_EQ(TabStopDialogUnits(3, 7, 0), 0);
}

class OvcListBox : public OvcFormTest {
protected:
    OvcListBox() {
        F = NewPlainForm("F", 300, 200);
        // The controller has to be there before the form is shown, because the box looks for it
        // when its window is created.
        NewComponent<TOvcController>(F);
        L = NewComponent<TOvcListBox>(F);
        // The name and the position are used by the label test, which expects ListLabel1 at left
        // 10, ending at 30.
        L->SetName("List");
        L->SetBounds(10, 30, 200, 100);
        L->SetParent(F);
        F->Show();
        Ui.RunUntilIdle();
    }
    // The canvas may hold another font, so it takes the box's own before measuring. The width of
    // the 52 letters is divided as a whole number, which is the rounding the pixel tabs are
    // compared with.
    int Average() {
        L->Canvas()->Font()->Assign(L->Font());
        return L->Canvas()->TextWidth("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52;
    }
    TForm* F;
    TOvcListBox* L;
};

TEST_F(OvcListBox, TabStopsAndTheHorizontalExtent) {
    // The final count of 3 comes from the first list, the list of 150 and the clearing. The list
    // that throws adds nothing.
    int changes = 0;
    L->OnTabStopsChange = [&](TObject*) { ++changes; };
    L->SetTabStops({10, 20});
    int a = Average(), b = LoWord(static_cast<uint32_t>(GetDialogBaseUnits()));
    EXPECT_EQ(L->PixelTabs(), (std::vector<int>{10 * a, 20 * a}));
    // Multiplying before dividing leaves a single truncation. Dividing first would lose more and
    // give other units.
    EXPECT_EQ(L->DialogTabs(), (std::vector<int>{10 * a * 4 / b, 20 * a * 4 / b}));
    EXPECT_EQ(changes, 1);
    // The first line is a good number, so the test shows that the lines are converted before the
    // old stops are given up.
    TStringList bad;
    bad.Add("5");
    bad.Add("x");
    EXPECT_THROW(L->SetTabStopsStr(&bad), EConvertError);
    EXPECT_EQ(L->TabStops()->Count(), 2) << "a bad line changes nothing";
    TStringList many;
    for (int i = 1; i <= 150; ++i) many.Add(IntToStr(i));
    L->SetTabStopsStr(&many);
    EXPECT_EQ(L->PixelTabs().size(), 100u) << "at most 100 tab stops are used";
    EXPECT_EQ(L->DialogTabs().size(), 100u);
    // The first hundred lines are kept, so the last stop is the hundredth, of 100 characters.
    EXPECT_EQ(L->PixelTabs().back(), 100 * a);
    L->ClearTabStops();
    EXPECT_TRUE(L->DialogTabs().empty());
    EXPECT_EQ(changes, 3);

    L->SetHorizontalScroll(true);
    L->Items()->Add("short");
    AnsiString wide = "a much longer item than the others";
    L->Items()->Add(wide);
    L->Canvas()->Font()->Assign(L->Font());
    // The scroll range is the width of the widest item plus 5 pixels.
    EXPECT_EQ(L->Perform(LB_GETHORIZONTALEXTENT, 0, 0), L->Canvas()->TextWidth(wide) + 5);
    L->SetTabStops({4});
    L->Items()->Add("x\ty");
    // An item with a tab is measured with the stops in pixels. The low word of the extent is its
    // width and the high word its height.
    EXPECT_EQ(L->tlGetItemWidth(2), int(LoWord(L->Canvas()->GetTabbedTextExtent("x\ty", L->PixelTabs()))));
}

// The scroll range follows the widest item left: it widens with an item
// added or inserted and narrows when the widest goes.
TEST_F(OvcListBox, TheHorizontalExtentFollowsTheWidestItemLeft) {
    L->SetHorizontalScroll(true);
    L->Canvas()->Font()->Assign(L->Font());
    const AnsiString shortest = "ab", middle = "a middle one", widest = "the widest item of the list";
    auto extentOf = [&](const AnsiString& Text) { return L->Canvas()->TextWidth(Text) + 5; };
    L->Items()->Add(shortest);
    EXPECT_EQ(L->Perform(LB_GETHORIZONTALEXTENT, 0, 0), extentOf(shortest));
    // The widest item goes in at the front, so that deleting index 0 later removes it and leaves
    // two narrower ones to choose from.
    L->Items()->Insert(0, widest);
    EXPECT_EQ(L->Perform(LB_GETHORIZONTALEXTENT, 0, 0), extentOf(widest));
    L->Items()->Add(middle);
    EXPECT_EQ(L->Perform(LB_GETHORIZONTALEXTENT, 0, 0), extentOf(widest));
    L->Items()->Delete(0);
    EXPECT_EQ(L->Perform(LB_GETHORIZONTALEXTENT, 0, 0), extentOf(middle)) << "the widest went";
}

TEST_F(OvcListBox, TheLabelFollowsAndAControllerIsNeeded) {
    L->LabelInfo()->SetVisible(true);
    // The label is created and placed through pending messages, so they are handled before it is
    // looked at. The same holds after the box moves.
    Ui.RunUntilIdle();
    TOvcAttachedLabel* label = L->GetAttachedLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), "ListLabel1");
    EXPECT_EQ(label->Left(), 10);
    EXPECT_EQ(label->Top() + label->Height(), 30) << "above the box";
    L->SetBounds(40, 60, 200, 100);
    Ui.RunUntilIdle();
    EXPECT_EQ(label->Left(), 40);
    EXPECT_EQ(label->Top() + label->Height(), 60);
    // Hiding the box hides its label but keeps it. Turning the label off, just below, makes asking
    // for it throw.
    L->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    L->LabelInfo()->SetVisible(false);
    EXPECT_THROW(L->GetAttachedLabel(), Exception);

    TForm* bare = NewPlainForm("Bare", 100, 100);
    auto* lonely = NewComponent<TOvcListBox>(bare);
    // Giving the box a parent does not raise the error. It comes when the window handle is
    // created.
    lonely->SetParent(bare);
    EXPECT_THROW(lonely->HandleNeeded(), ENoControllerAssigned);
}

}  // namespace
