// The library's collections (items that are components and stream as their
// owner's children) and the attached label that follows its control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OvcTestSupport.h"
#include "platform/classes/Filer.h"
#include "reportview/OvcExcpt.h"

namespace {

// The item class that the holder's collection is built for. Its one published property, Caption,
// gives the streaming test something to write and read back for an item.
class TTestItem : public TOvcCollectible {
    ZELMOR_CLASS(TTestItem, TOvcCollectible)
public:
    // The getter and setter pair lets the form writer and reader reach Caption. Without it the
    // text would hold the item's object block but no "Caption = 'first'" line.
    static void DescribeProperties(TPropertyTable& T) {
        T.PropertyOf<TTestItem>(
            "Caption", [](TTestItem& I) { return I.Caption; },
            [](TTestItem& I, AnsiString V) { I.Caption = V; });
    }
    explicit TTestItem(TComponent* AOwner) : TOvcCollectible(AOwner) {}
    AnsiString Caption;

protected:
    // GenerateName puts a number after this stem, so the names expected below are "Section1",
    // "Section3" and so on.
    AnsiString GetBaseName() const override { return "Section"; }
};
ZELMOR_IMPLEMENT_COMPONENT(TTestItem, TOvcCollectible)

class TTestStray : public TOvcCollectible {
    // Derives from TOvcCollectible but not from TTestItem, so a collection made for TTestItem has
    // no place for it. The failure cases use it both as a stray item and as the class of a foreign
    // collection.
    ZELMOR_CLASS(TTestStray, TOvcCollectible)
public:
    explicit TTestStray(TComponent* AOwner) : TOvcCollectible(AOwner) {}
};
ZELMOR_IMPLEMENT_COMPONENT(TTestStray, TOvcCollectible)

class TTestHolder : public TOvcComponent {
    ZELMOR_CLASS(TTestHolder, TOvcComponent)
public:
    explicit TTestHolder(TComponent* AOwner) : TOvcComponent(AOwner) {
        // The collection gets the holder as owner and the class that Add and Insert create. The
        // owner has to be a TOvcComponent or TOvcCustomComponent descendant, or this constructor
        // raises.
        Items = std::make_unique<TOvcCollection>(this, &TTestItem::StaticClassInfo());
        // Counts notifications, so a test can tell one change from several.
        Items->OnChanged = [this](TObject*) { ++Changes; };
    }
    std::unique_ptr<TOvcCollection> Items;
    int Changes = 0;
};
ZELMOR_IMPLEMENT_COMPONENT(TTestHolder, TOvcComponent)

class OvcCollections : public OvcFormTest {
protected:
    OvcCollections() {
        // ReadForm has to turn class names in the form text, such as TTestItem, back into classes,
        // so they are registered before a test reads a form.
        RegisterClasses(
            {&TTestItem::StaticClassInfo(), &TTestHolder::StaticClassInfo(), &TTestStray::StaticClassInfo()});
        F = NewPlainForm("F");
        H = NewComponent<TTestHolder>(F);
        H->SetName("Holder1");
    }
    // The cast gives null for an item of another class, and Captions uses the result unchecked, so
    // the holder's collection must hold TTestItem objects here.
    TTestItem* Item(int I) { return dynamic_cast<TTestItem*>(H->Items->Item(I)); }
    std::vector<std::string> Captions() {
        std::vector<std::string> c;
        for (int i = 0; i < H->Items->Count(); ++i) c.push_back(Item(i)->Caption);
        return c;
    }
    TForm* F;
    TTestHolder* H;
};

TEST_F(OvcCollections, ItemsAreComponentsOfTheirOwnerInCollectionOrder) {
    for (const char* c : {"a", "b", "c"}) dynamic_cast<TTestItem*>(H->Items->Add())->Caption = c;
    EXPECT_EQ(Item(0)->Owner(), H);
    EXPECT_EQ(Item(2)->Index(), 2);
    // A negative position appends: a, b, c becomes a, b, c, end. The next insert at 1 then pushes
    // b, c and end one place back.
    dynamic_cast<TTestItem*>(H->Items->Insert(-5))->Caption = "end";
    dynamic_cast<TTestItem*>(H->Items->Insert(1))->Caption = "second";
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "second", "b", "c", "end"}));
    Item(4)->SetIndex(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"end", "a", "second", "b", "c"}));
    H->Items->Delete(2);
    // Position 99 is past the end, so this delete leaves the four items as they are.
    H->Items->Delete(99);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"end", "a", "b", "c"}));
    Item(1)->Free();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"end", "b", "c"}))
        << "a freed item leaves its collection";
    EXPECT_GT(H->Changes, 0);
    H->Items->Clear();
    EXPECT_EQ(H->Items->Count(), 0);
    // Clear destroys the items as well as unlisting them, since the holder is left owning no
    // components.
    EXPECT_EQ(H->ComponentCount(), 0);
    EXPECT_EQ(H->Items->GetEditorCaption(), "Editing TOvcCollection");
}

// An index past either end moves the item to that end.
TEST_F(OvcCollections, AnIndexPastAnEndMovesTheItemToThatEnd) {
    for (const char* c : {"a", "b", "c"}) dynamic_cast<TTestItem*>(H->Items->Add())->Caption = c;
    Item(0)->SetIndex(99);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "c", "a"}));
    Item(2)->SetIndex(-3);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
    // The index is the item's final place: "a" leaves 0, b and c close up, and "a" lands at 2,
    // behind c. Going before the item now at 2 would give b, a, c.
    Item(0)->SetIndex(2);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(OvcCollections, NamesOfItems) {
    TComponent* a = H->Items->Add();
    a->SetName("Section1");
    EXPECT_EQ(H->Items->ItemByName("Section1"), a);
    EXPECT_EQ(H->Items->ItemByName("section1"), nullptr) << "item names compare with case";
    auto* b = dynamic_cast<TTestItem*>(H->Items->Add());
    // Anything of the form in depth counts, without regard to case.
    NewComponent<TTestField>(F)->SetName("SECTION2");
    // Candidates are tried from 1 up: "Section1" is taken by an item the holder owns, "Section2"
    // by the form's field in other case, so 3 is the first free number.
    EXPECT_EQ(b->GenerateName(), "Section3");
    TTestHolder loose(nullptr);
    auto* c = dynamic_cast<TTestItem*>(loose.Items->Add());
    EXPECT_EQ(c->GenerateName(), "Section1") << "without a form the first candidate";
}

TEST_F(OvcCollections, ItemsWithoutAPlaceCannotBeMade) {
    // Each case runs one forbidden step and names the exact message expected from it.
    struct Case {
        std::function<void()> Make;
        const char* Message;
    } cases[] = {
        {[&] { NewComponent<TTestStray>(H); }, "No collection found for this type"},
        {[&] { NewComponent<TTestItem>(F); },
         "Owner must be a TOvcComponent or TOvcCustomComponent descendant"},
        {[&] { NewComponent<TTestItem>(NewComponent<TOvcComponent>(F)); },
         "No collection exists in the owner component"},
        {[&] { TOvcCollection c(F, &TTestItem::StaticClassInfo()); },
         "Owner must be a TOvcComponent or TOvcCustomComponent descendant"},
        {[&] { TOvcCollection(H, nullptr).Add(); }, "Item class not set"},
        {[&] {
             TOvcCollection others(H, &TTestStray::StaticClassInfo());
             // Add succeeds first, so the item sits in the holder's collection when the move to a
             // collection of another class raises. The local collection is then destroyed as the
             // exception leaves the lambda.
             dynamic_cast<TTestItem*>(H->Items->Add())->SetCollection(&others);
         },
         "Item incompatible with collection"},
    };
    for (const Case& c : cases) {
        int before = H->ComponentCount();
        try {
            c.Make();
            ADD_FAILURE() << c.Message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // One extra component is allowed because the last case creates its item before it fails.
        EXPECT_LE(H->ComponentCount(), before + 1);
    }
    EXPECT_EQ(H->Items->Count(), 0) << "the incompatible item left its collection";
}

TEST_F(OvcCollections, ItemsStreamAsTheirOwnersChildren) {
    for (const char* c : {"first", "second"}) dynamic_cast<TTestItem*>(H->Items->Add())->Caption = c;
    Item(0)->SetName("Section1");
    Item(1)->SetName("Section2");
    AnsiString text = WriteComponentToText(F);
    // The deeper indentation is the point: the items are written inside Holder1's block, in
    // collection order, not beside it as children of the form.
    EXPECT_NE(text.find("  object Holder1: TTestHolder\n"
                        "    object Section1: TTestItem\n"
                        "      Caption = 'first'\n"
                        "    end\n"
                        "    object Section2: TTestItem\n"
                        "      Caption = 'second'\n"
                        "    end\n"
                        "  end\n"),
              AnsiString::npos)
        << text;
    TForm* back = ReadForm(text);
    auto* holder = dynamic_cast<TTestHolder*>(back->FindComponent("Holder1"));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->Items->Count(), 2);
    EXPECT_EQ(holder->Items->Item(1)->Owner(), holder) << "owned by the holder, not by the form";
    EXPECT_EQ(dynamic_cast<TTestItem*>(holder->Items->Item(1))->Caption, "second");
    EXPECT_EQ(back->FindComponent("Section1"), nullptr);
    EXPECT_EQ(holder->Changes, 1) << "the collection hears once, when the form is loaded";
    // With the flag off the items are left out of the text, though they are still in the
    // collection.
    H->Items->ItemsStored = false;
    EXPECT_EQ(WriteComponentToText(F).find("Section1"), AnsiString::npos);
}

// --- the attached label ---

class OvcAttachedLabel : public OvcFormTest {
protected:
    OvcAttachedLabel() {
        F = NewPlainForm("F");
        NewComponent<TOvcController>(F)->SetName("Controller");
        View = NewComponent<TTestOvcView>(F);
        View->SetName("View1");
        View->SetBounds(40, 60, 100, 30);
        View->SetParent(F);
        F->Show();
        // Handles the messages left by showing the form, so the tests start from a settled state.
        Ui.RunUntilIdle();
    }
    TForm* F;
    TTestOvcView* View;
};

TEST_F(OvcAttachedLabel, TheLabelStandsOnItsControlAndFollowsIt) {
    EXPECT_THROW(View->GetAttachedLabel(), Exception);
    View->LabelInfo()->SetVisible(true);
    TOvcAttachedLabel* label = View->GetAttachedLabel();
    // The name is the control's name followed by "Label1", and the caption starts out equal to it.
    EXPECT_EQ(label->Name(), "View1Label1");
    EXPECT_EQ(label->Caption(), "View1Label1");
    EXPECT_EQ(label->Owner(), F);
    EXPECT_EQ(label->Parent(), F);
    EXPECT_EQ(label->Control(), View);
    EXPECT_EQ(label->FocusControl(), View);
    EXPECT_GT(label->Height(), 0);
    EXPECT_EQ(label->Left(), 40);
    EXPECT_EQ(label->Top(), 60 - label->Height()) << "its bottom on the control's top";

    View->SetBounds(70, 100, 100, 30);
    EXPECT_EQ(label->Left(), 40) << "the label moves after the current message";
    Ui.RunUntilIdle();
    EXPECT_EQ(label->Left(), 70);
    EXPECT_EQ(label->Top(), 100 - label->Height());

    // Moved by hand, the label records where it stands.
    label->SetBounds(75, 80, label->Width(), label->Height());
    EXPECT_EQ(View->LabelInfo()->OffsetX(), 5);
    // OffsetY runs from the control's top to the label's bottom, while OffsetX compares left
    // edges: 75 - 70 = 5.
    EXPECT_EQ(View->LabelInfo()->OffsetY(), 80 + label->Height() - 100);
    View->SetBounds(10, 150, 100, 30);
    Ui.RunUntilIdle();
    EXPECT_EQ(label->Left(), 15);
    // The offsets survive the move: left is 10 + 5 = 15, and the top works out at 150 + 80 - 100 =
    // 130 whatever the label's height.
    EXPECT_EQ(label->Top() + label->Height(), 150 + View->LabelInfo()->OffsetY());

    View->SetVisible(false);
    // Visibility follows at once, with no message loop run in between, unlike the position.
    EXPECT_FALSE(label->Visible());
    View->SetVisible(true);
    EXPECT_TRUE(label->Visible());

    label->Free();
    // Freeing the label directly also switches its setting off, so the control no longer hands out
    // a label.
    EXPECT_FALSE(View->LabelInfo()->Visible());
    EXPECT_THROW(View->GetAttachedLabel(), Exception);
}

TEST_F(OvcAttachedLabel, TheLabelGoesWithItsSettingOrItsControl) {
    View->LabelInfo()->SetVisible(true);
    View->LabelInfo()->SetVisible(false);
    EXPECT_EQ(F->FindComponent("View1Label1"), nullptr);
    View->LabelInfo()->SetVisible(true);
    EXPECT_NE(F->FindComponent("View1Label1"), nullptr);
    // The form owns the label, so freeing the control has to take the label along explicitly.
    View->Free();
    EXPECT_EQ(F->FindComponent("View1Label1"), nullptr);
}

TEST_F(OvcAttachedLabel, AStreamedLabelJoinsItsControl) {
    View->LabelInfo()->SetVisible(true);
    TOvcAttachedLabel* first = View->GetAttachedLabel();
    first->SetBounds(45, 20, first->Width(), first->Height());
    // The same measure as above: the label's bottom, 20 plus its height, less the control's top at
    // 60.
    const int offsetY = 20 + first->Height() - 60;
    AnsiString text = WriteComponentToText(F);
    EXPECT_NE(text.find("LabelInfo.OffsetY = " + IntToStr(offsetY)), AnsiString::npos) << text;
    TForm* back = ReadForm(text);
    auto* view = dynamic_cast<TTestOvcView*>(back->FindComponent("View1"));
    ASSERT_NE(view, nullptr);
    // No SetVisible call is needed on the form read back: the setting and the label both come from
    // the text, and the control finds its label again.
    TOvcAttachedLabel* label = view->GetAttachedLabel();
    EXPECT_EQ(label->Name(), "View1Label1");
    EXPECT_EQ(label->Control(), view);
    EXPECT_EQ(view->LabelInfo()->OffsetX(), 5);
    EXPECT_EQ(view->LabelInfo()->OffsetY(), offsetY);
}

TEST_F(OvcAttachedLabel, AfterEnterAndAfterExitRunOnceTheFocusHasMoved) {
    auto* other = NewComponent<TTestOvcView>(F);
    other->SetBounds(40, 120, 100, 30);
    other->SetParent(F);
    std::vector<std::string> log;
    // Reads the focus at the moment a handler runs, so the log shows whether the change was
    // already complete.
    auto focus = [](TWinControl* C) { return std::string(C->Focused() ? " focused" : " not focused"); };
    View->AfterEnter = [&](TObject*) { log.push_back("enter," + focus(View)); };
    View->AfterExit = [&](TObject*) { log.push_back("exit, other" + focus(other)); };
    other->SetFocus();
    Ui.RunUntilIdle();
    // Drops whatever the preparatory focus change logged, leaving one enter and one exit to
    // compare.
    log.clear();
    View->SetFocus();
    EXPECT_TRUE(log.empty()) << "posted, after the focus change";
    Ui.RunUntilIdle();
    other->SetFocus();
    Ui.RunUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"enter, focused", "exit, other focused"}));
}

}  // namespace
