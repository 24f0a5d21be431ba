// Actions and their lists: a run knows the control that started it, an
// action is refreshed before it runs and does not run disabled, one without
// handlers goes to the focused control and then its parents, the links hear
// of every real change, and a list writes its actions inside itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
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

TEST_F(Actions, ARunKnowsTheControlThatStartedItWhileItRuns) {
    auto* action = NewComponent<TAction>(F);
    B1->SetAction(action);
    B2->SetAction(action);
    std::vector<TComponent*> seen;
    action->OnExecute = [&](TObject*) { seen.push_back(action->ActionComponent()); };
    B1->Click();
    EXPECT_EQ(seen, (std::vector<TComponent*>{B1}));
    EXPECT_EQ(action->ActionComponent(), nullptr) << "the run is over";

    // Another client going during the run leaves the starting control known;
    // the starting control going is forgotten at once.
    TBasicActionLink link;
    link.SetAction(action);
    seen.clear();
    action->OnExecute = [&](TObject*) {
        B2->Free();
        seen.push_back(action->ActionComponent());
        B1->Free();
        seen.push_back(action->ActionComponent());
    };
    EXPECT_TRUE(link.Execute(B1));
    EXPECT_EQ(seen, (std::vector<TComponent*>{B1, nullptr}));
}

TEST_F(Actions, AnActionIsRefreshedBeforeItRunsAndDoesNotRunDisabled) {
    auto* action = NewComponent<TAction>(F);
    std::vector<std::string> calls;
    bool enable = false;
    action->OnUpdate = [&](TObject*) {
        calls.push_back("update");
        action->SetEnabled(enable);
    };
    action->OnExecute = [&](TObject*) { calls.push_back("execute"); };
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"update"}));
    enable = true;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "update", "execute"}));
}

TEST_F(Actions, WithoutHandlersAnActionGoesToTheFocusedControlAndItsParents) {
    FocusTheEdit();
    auto* action = new TPanelAction(F);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(action->Ran, (std::vector<std::string>{"Inner"})) << "the nearest panel serves it, and only it";
    EXPECT_EQ(action->Updated, (std::vector<std::string>{"Inner"})) << "refreshed first";
    EXPECT_TRUE(action->Update());
    EXPECT_EQ(action->Updated, (std::vector<std::string>{"Inner", "Inner"}));
    // A handler of its own comes first.
    int own = 0;
    action->OnExecute = [&](TObject*) { ++own; };
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(own, 1);
    EXPECT_EQ(action->Ran.size(), 1u);
    action->OnExecute = nullptr;
    action->SetEnabled(false);
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(action->Ran.size(), 1u) << "nor does a disabled one go to the controls";
}

// A link hears of each property that changes, and of the list's images.
TEST_F(Actions, TheLinksHearOfRealChangesOnly) {
    auto* list = NewComponent<TActionList>(F);
    auto* action = NewComponent<TAction>(F);
    action->SetActionList(list);
    TBasicActionLink link;
    link.SetAction(action);
    int changes = 0;
    link.OnChange = [&](TObject*) { ++changes; };
    action->SetCaption("Abrir");
    action->SetCaption("Abrir");
    action->SetChecked(true);
    action->SetChecked(true);
    action->SetHint("Abre");
    action->SetImageIndex(2);
    EXPECT_EQ(changes, 4);
    // A link that leaves while another hears of a change is not told of it.
    TBasicActionLink leaving;
    leaving.SetAction(action);
    int heardByLeaving = 0;
    leaving.OnChange = [&](TObject*) { ++heardByLeaving; };
    link.OnChange = [&](TObject*) {
        ++changes;
        leaving.SetAction(nullptr);
    };
    action->SetHint("Abre el archivo");
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(heardByLeaving, 0);
    auto* images = NewComponent<TImageList>(F);
    list->SetImages(images);
    EXPECT_EQ(changes, 6) << "a new image list changes the pictures the actions show";
    images->Free();
    EXPECT_EQ(list->Images(), nullptr) << "a freed image list leaves the list";
    EXPECT_EQ(changes, 7);

    // A freed action leaves its links empty.
    action->Free();
    EXPECT_EQ(link.Action(), nullptr);
    EXPECT_FALSE(link.Execute(B1));
}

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

    // Taken out of its list, the action is the form's own again.
    action->SetActionList(nullptr);
    EXPECT_EQ(action->ActionList(), nullptr);
    EXPECT_EQ(list->ActionCount(), 0);
    text = WriteComponentToText(F);
    EXPECT_NE(
        text.find("  object L: TActionList\n  end\n  object A: TAction\n    Caption = 'Abrir'\n  end\n"),
        AnsiString::npos)
        << text;
}

// A form whose file names an action's two handlers; each notes its name.
class TActionsForm : public TForm {
    ZELMOR_CLASS(TActionsForm, TForm)
public:
    using TForm::TForm;
    static void DescribeProperties(TPropertyTable& T) {
        T.Handler("AbrirExecute", &TActionsForm::AbrirExecute);
        T.Handler("AbrirUpdate", &TActionsForm::AbrirUpdate);
    }
    void AbrirExecute(TObject*) { Heard.push_back("AbrirExecute"); }
    void AbrirUpdate(TObject*) { Heard.push_back("AbrirUpdate"); }
    std::vector<std::string> Heard;
};
ZELMOR_IMPLEMENT_CLASS(TActionsForm, TForm)

// Each handler the form file names goes to its own event: the refresh runs
// before the run, and both are written back under their own names.
TEST_F(Actions, AFormFilesHandlersGoToTheirOwnEvents) {
    auto* G = TForm::CreateNew<TActionsForm>(Application);
    const char* action = "  object A: TAction\n"
                         "    OnExecute = AbrirExecute\n"
                         "    OnUpdate = AbrirUpdate\n"
                         "  end\n";
    ASSERT_NO_THROW(ReadComponentFromText(G, std::string("object G: TActionsForm\n") + action + "end\n"));
    auto* read = dynamic_cast<TAction*>(G->FindComponent("A"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Update());
    EXPECT_EQ(G->Heard, (std::vector<std::string>{"AbrirUpdate"}));
    G->Heard.clear();
    EXPECT_TRUE(read->Execute());
    EXPECT_EQ(G->Heard, (std::vector<std::string>{"AbrirUpdate", "AbrirExecute"}));
    AnsiString text = WriteComponentToText(G);
    EXPECT_NE(text.find(action), AnsiString::npos) << text;
    G->Free();
}

}  // namespace
