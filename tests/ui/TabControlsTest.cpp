// The page control and the tab control: a click on a tab chooses it unless
// OnChanging refuses, the chosen page alone shows, and the pages and the
// tab control's children take the area beside the tabs, at the top or the bottom.
#include <gtest/gtest.h>

#include <vector>

#include "FormTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

namespace {

class TabControls : public FormTest {
protected:
    TabControls() { Form = NewPlainForm("F", 400, 300); }
    TPoint CenterOfTab(TControl* Owner, TRect Tab) {
        return Owner->ClientToScreen(TPoint((Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2));
    }
    // The pages "Uno", "Dos" and "Tres" of the page control, in that order.
    std::vector<TTabSheet*> AddSheets(TPageControl* Pages) {
        std::vector<TTabSheet*> Sheets;
        for (const char* Caption : {"Uno", "Dos", "Tres"}) {
            auto* S = NewComponent<TTabSheet>(Form);
            S->SetCaption(Caption);
            S->SetPageControl(Pages);
            Sheets.push_back(S);
        }
        return Sheets;
    }
    TForm* Form;
};

// A screen whose form file names the page control's handlers: each handler
// notes its name and the page the control stands on; the changing one
// answers Allow.
class TPagesForm : public TForm {
    ZELMOR_CLASS(TPagesForm, TForm)
public:
    using TForm::TForm;
    static void DescribeProperties(TPropertyTable& T) {
        T.Field("Pages", &TPagesForm::Pages);
        T.Handler("PagesChanging", &TPagesForm::PagesChanging);
        T.Handler("PagesChange", &TPagesForm::PagesChange);
    }
    void PagesChanging(TObject*, bool& A) {
        Heard.push_back("PagesChanging " + Pages->ActivePage()->Caption());
        A = Allow;
    }
    void PagesChange(TObject*) { Heard.push_back("PagesChange " + Pages->ActivePage()->Caption()); }
    TPageControl* Pages = nullptr;
    bool Allow = true;
    std::vector<AnsiString> Heard;
};
ZELMOR_IMPLEMENT_CLASS(TPagesForm, TForm)

}  // namespace

TEST_F(TabControls, APageControlShowsTheChosenPage) {
    auto* Pages = Make<TPageControl>(Form, Form, "Pages", Bounds(10, 10, 300, 200));
    std::vector<TTabSheet*> Sheets = AddSheets(Pages);
    Form->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(Pages->PageCount(), 3);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]) << "the first page comes first";
    EXPECT_TRUE(Sheets[0]->Visible());
    EXPECT_FALSE(Sheets[1]->Visible());
    EXPECT_EQ(Sheets[0]->BoundsRect(), TTabRow::DisplayRect(Pages->ClientRect(), tpTop));
    std::vector<int> Changes;
    bool Allow = true;
    Pages->OnChanging = [&](TObject*, bool& A) { A = Allow; };
    Pages->OnChange = [&](TObject*) { Changes.push_back(Pages->ActivePageIndex()); };
    Ui.Click(CenterOfTab(Pages, Pages->TabRect(2)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]);
    EXPECT_TRUE(Sheets[2]->Visible());
    EXPECT_FALSE(Sheets[0]->Visible());
    Allow = false;
    Ui.Click(CenterOfTab(Pages, Pages->TabRect(1)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Pages->ActivePage(), Sheets[2]) << "OnChanging refused";
    EXPECT_EQ(Changes, std::vector<int>{2});
    // Tabs at the bottom: the pages take the top.
    Pages->SetTabPosition(tpBottom);
    EXPECT_EQ(Sheets[2]->BoundsRect(), TTabRow::DisplayRect(Pages->ClientRect(), tpBottom));
    EXPECT_GT(Pages->TabRect(0).Top, Sheets[2]->BoundsRect().Bottom);
    Allow = true;
    Ui.Click(CenterOfTab(Pages, Pages->TabRect(1)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
    // A page taken away leaves the control on another one.
    Sheets[1]->Free();
    EXPECT_EQ(Pages->PageCount(), 2);
    EXPECT_EQ(Pages->ActivePage(), Sheets[0]);
}

// A page whose tab is hidden has no place in the row: the tab of each page
// after it is the one drawn for it, and a click there chooses that page.
TEST_F(TabControls, ATabAfterAHiddenOneChoosesItsOwnPage) {
    auto* Pages = Make<TPageControl>(Form, Form, "Pages", Bounds(10, 10, 300, 200));
    std::vector<TTabSheet*> Sheets = AddSheets(Pages);
    Sheets[0]->SetTabVisible(false);
    Form->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(Pages->TabRect(0), TRect()) << "a hidden tab has no rectangle";
    for (int Page : {1, 2, 1}) {
        SCOPED_TRACE(Page);
        Ui.Click(CenterOfTab(Pages, Pages->TabRect(Page)));
        Ui.RunUntilIdle();
        ASSERT_EQ(Pages->ActivePage(), Sheets[size_t(Page)]);
    }
}

TEST_F(TabControls, ATabControlKeepsItsChildrenAndTellsItsChoice) {
    auto* Tabs = Make<TTabControl>(Form, Form, "Tabs", Bounds(10, 10, 200, 150));
    Tabs->Tabs()->Add("&All");
    Tabs->Tabs()->Add("&Searched");
    auto* Inside = Make<TPanel>(Form, Tabs, "Inside", Bounds(0, 0, 10, 10));
    Inside->SetAlign(alClient);
    Form->Show();
    Ui.RunUntilIdle();
    EXPECT_EQ(Tabs->TabIndex(), 0);
    EXPECT_EQ(Inside->BoundsRect(), Tabs->DisplayRect());
    bool Allow = false;
    int Changed = 0;
    Tabs->OnChanging = [&](TObject*, bool& A) { A = Allow; };
    Tabs->OnChange = [&](TObject*) { ++Changed; };
    Ui.Click(CenterOfTab(Tabs, Tabs->TabRect(1)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Tabs->TabIndex(), 0);
    Allow = true;
    Ui.Click(CenterOfTab(Tabs, Tabs->TabRect(1)));
    Ui.RunUntilIdle();
    EXPECT_EQ(Tabs->TabIndex(), 1);
    EXPECT_EQ(Changed, 1);
    Tabs->SetTabPosition(tpBottom);
    EXPECT_EQ(Inside->BoundsRect(), Tabs->DisplayRect());
    EXPECT_EQ(Tabs->DisplayRect().Top, 2);
    Tabs->Tabs()->Delete(1);
    EXPECT_EQ(Tabs->TabIndex(), 0);
}

// A form file that names both handlers of a page control and holds its
// pages: a click on another tab asks the OnChanging one first, on the page
// still shown, and only then tells OnChange on the new page; refused, the
// page stays and OnChange is not told.
TEST_F(TabControls, AFormFilesOnChangingHandlerIsAskedBeforeThePageChanges) {
    auto* Sheet = TForm::CreateNew<TPagesForm>(Application);
    AnsiString Text = "object Hoja: TPagesForm\n"
                      "  object Pages: TPageControl\n"
                      "    Left = 10\n"
                      "    Top = 10\n"
                      "    Width = 300\n"
                      "    Height = 200\n"
                      "    OnChange = PagesChange\n"
                      "    OnChanging = PagesChanging\n";
    for (const char* Caption : {"Uno", "Dos", "Tres"})
        Text += AnsiString("    object Hoja") + Caption + ": TTabSheet\n      Caption = '" + Caption +
                "'\n    end\n";
    Text += "  end\nend\n";
    ASSERT_NO_THROW(ReadComponentFromText(Sheet, Text));
    ASSERT_NE(Sheet->Pages, nullptr);
    ASSERT_EQ(Sheet->Pages->PageCount(), 3);
    Sheet->SetBounds(0, 0, 400, 300);
    Sheet->Show();
    Ui.RunUntilIdle();
    ASSERT_EQ(Sheet->Pages->ActivePageIndex(), 0);
    struct TStep {
        const char* Why;
        bool Allow;
        int Tab;
        std::vector<AnsiString> Heard;
        int Shown;
    };
    const TStep Steps[] = {
        {"allowed", true, 2, {"PagesChanging Uno", "PagesChange Tres"}, 2},
        {"refused", false, 1, {"PagesChanging Tres"}, 2},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Why);
        Sheet->Heard.clear();
        Sheet->Allow = S.Allow;
        Ui.Click(CenterOfTab(Sheet->Pages, Sheet->Pages->TabRect(S.Tab)));
        Ui.RunUntilIdle();
        EXPECT_EQ(Sheet->Heard, S.Heard);
        EXPECT_EQ(Sheet->Pages->ActivePageIndex(), S.Shown);
    }
    Sheet->Free();
}
