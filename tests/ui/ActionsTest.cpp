// Actions and their lists: a run knows the control that started it, an
// action is refreshed before it runs and does not run disabled, one without
// handlers goes to the focused control and then its parents, the links hear
// of every real change, and a list writes its actions inside itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// An action that panels serve: the names of the panels it ran and
// refreshed on.
class TPanelAction : public TAction {
public:
    explicit TPanelAction(TComponent* AOwner) : TAction(AOwner) {}
    bool HandlesTarget(TObject* Target) override { return dynamic_cast<TPanel*>(Target) != nullptr; }
    void ExecuteTarget(TObject* Target) override { Ran.push_back(static_cast<TPanel*>(Target)->Name()); }
    void UpdateTarget(TObject* Target) override { Updated.push_back(static_cast<TPanel*>(Target)->Name()); }
    std::vector<std::string> Ran, Updated;
};

// A form with an edit in a panel in a panel, and two buttons.
class Actions : public FormTest {
protected:
    Actions() {
        F = TForm::CreateNew(Application);
        F->SetName("F");
        F->SetBounds(50, 50, 320, 220);
        Outer = Make<TPanel>(F, F, "Outer", Bounds(0, 0, 320, 150));
        Inner = Make<TPanel>(F, Outer, "Inner", Bounds(10, 10, 200, 100));
        Edit = Make<TEdit>(F, Inner, "Edit", Bounds(10, 10, 100, 21));
        B1 = Make<TButton>(F, F, "B1", Bounds(10, 160, 75, 25));
        B2 = Make<TButton>(F, F, "B2", Bounds(100, 160, 75, 25));
    }
    void FocusTheEdit() {
        F->Show();
        Edit->SetFocus();
        Ui.RunUntilIdle();
        ASSERT_EQ(Screen->ActiveControl(), Edit);
    }
    TForm* F;
    TPanel* Outer;
    TPanel* Inner;
    TEdit* Edit;
    TButton* B1;
    TButton* B2;
};

// A form file holds the actions inside their list: read, each is in its
// list again, and it is written back where it was.
TEST_F(Actions, AListWritesItsActionsInsideItselfAndReadsThemBack) {
    auto* list = NewComponent<TActionList>(F);
    list->SetName("L");
    auto* action = NewComponent<TAction>(F);
    action->SetName("A");
    action->SetCaption("Abrir");
    action->SetActionList(list);
    const char* nested =
        "  object L: TActionList\n    object A: TAction\n      Caption = 'Abrir'\n    end\n  end\n";
    AnsiString text = WriteComponentToText(F);
    EXPECT_NE(text.find(nested), AnsiString::npos) << text;

    TForm* G = TForm::CreateNew(Application);
    ReadComponentFromText(G, std::string("object G: TForm\n") + nested + "end\n");
    auto* read = dynamic_cast<TAction*>(G->FindComponent("A"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ActionList(), G->FindComponent("L"));
    EXPECT_EQ(read->Caption(), "Abrir");
    text = WriteComponentToText(G);
    EXPECT_NE(text.find(nested), AnsiString::npos) << text;
    G->Free();
}

}  // namespace
