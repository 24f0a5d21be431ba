// The edit with its attached label: the label keeps its offsets when the
// edit moves, records new ones when moved by hand, hides with the edit; the
// edit finds its form's controller and fails without one.
#include <gtest/gtest.h>

#include "OvcTestSupport.h"
#include "reportview/OvcEditF.h"
#include "reportview/OvcExcpt.h"

namespace {

class OvcEdit : public OvcFormTest {
protected:
    // A new edit of Owner's, shown on Form.
    static TOvcEdit* NewEditOn(TComponent* Owner, TForm* Form) {
        auto* e = NewComponent<TOvcEdit>(Owner);
        e->SetParent(Form);
        return e;
    }
};

TEST_F(OvcEdit, TheLabelFollowsTheEdit) {
    TForm* F =
        ReadForm("object F: TForm\n  Width = 300\n  Height = 200\n"
                 "  object C: TOvcController\n  end\n"
                 "  object E: TOvcEdit\n    Left = 20\n    Top = 40\n    Width = 100\n    Height = 21\n"
                 "    Text = 'abc'\n    MaxLength = 9\n  end\nend\n");
    F->Show();
    Ui.RunUntilIdle();
    auto* e = dynamic_cast<TOvcEdit*>(F->FindComponent("E"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Controller(), F->FindComponent("C"));
    EXPECT_EQ(e->Text(), "abc");
    e->LabelInfo()->SetVisible(true);
    Ui.RunUntilIdle();
    TOvcAttachedLabel* label = e->GetAttachedLabel();
    EXPECT_EQ(label->Left(), 20);
    EXPECT_EQ(label->Top() + label->Height(), 40);
    EXPECT_FALSE(label->AutoSize()) << "the edit's label keeps its size";
    e->SetBounds(50, 80, 100, 21);
    Ui.RunUntilIdle();
    EXPECT_EQ(label->Left(), 50);
    EXPECT_EQ(label->Top() + label->Height(), 80);
    label->SetBounds(60, 30, label->Width(), label->Height());
    Ui.RunUntilIdle();
    EXPECT_EQ(e->LabelInfo()->OffsetX(), 10);
    e->SetBounds(70, 80, 100, 21);
    Ui.RunUntilIdle();
    EXPECT_EQ(label->Left(), 80) << "the new offset is kept";
    e->SetVisible(false);
    EXPECT_FALSE(label->Visible());
}

TEST_F(OvcEdit, AnEditNeedsAController) {
    TForm* bare = NewPlainForm("Bare", 100, 100);
    auto* e = NewEditOn(bare, bare);
    EXPECT_THROW(e->HandleNeeded(), ENoControllerAssigned);
    auto* controller = NewComponent<TOvcController>(bare);
    auto* found = NewEditOn(bare, bare);
    found->HandleNeeded();
    EXPECT_EQ(found->Controller(), controller);
    controller->Free();
    EXPECT_EQ(found->Controller(), nullptr) << "a freed controller is let go";
}

// An edit owned elsewhere (made at run time by another owner) but shown on a
// form takes that form's controller, and still lets it go when it is freed:
// the controller is no sibling that its owner's notice would reach.
TEST_F(OvcEdit, AnEditOwnedElsewhereLetsGoTheControllerItFound) {
    TForm* shown = NewPlainForm("Shown", 100, 100);
    TForm* owner = NewPlainForm("Owner", 100, 100);
    auto* controller = NewComponent<TOvcController>(shown);
    auto* e = NewEditOn(owner, shown);
    e->HandleNeeded();
    ASSERT_EQ(e->Controller(), controller);
    controller->Free();
    EXPECT_EQ(e->Controller(), nullptr);
}

}  // namespace
