/*
 * Checks how collections create, order, number, copy and hand over their items, and when they
 * report a change. TColumn supplies items whose Title makes the order visible, TColumns logs the
 * calls of its Update override, and TGrid puts a TColumns behind a component property. Fill writes
 * titles directly, so the log entries it causes come from Add alone.
 */
#include <gtest/gtest.h>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Properties.h"
#include "platform/rtl/Exceptions.h"

namespace {
class TColumn : public TCollectionItem {
    ZELMOR_CLASS(TColumn, TCollectionItem)
    using TCollectionItem::TCollectionItem;
    AnsiString Title;
    int Width = 64;
    AnsiString DisplayName() const override { return Title; }
    // Title must change before the inherited call, which reports the item: Update reads Title at
    // that moment, so a rename to "Nombre" logs "Nombre" and not the old title.
    void SetDisplayName(const AnsiString& Value) override {
        Title = Value;
        inherited::SetDisplayName(Value);
    }
    // Copies from a TColumn and leaves any other source to the inherited Assign, which raises
    // EConvertError for a TOtherItem.
    void Assign(TPersistent* Source) override {
        if (auto* c = dynamic_cast<TColumn*>(Source)) {
            Title = c->Title;
            Width = c->Width;
            return;
        }
        inherited::Assign(Source);
    }
};

class TOtherItem : public TCollectionItem {
    ZELMOR_CLASS(TOtherItem, TCollectionItem)
    using TCollectionItem::TCollectionItem;
};

// Records what reaches Update: the item's title, or "*" for the whole collection.
class TColumns : public TOwnedCollection {
    ZELMOR_CLASS(TColumns, TOwnedCollection)
    explicit TColumns(TPersistent* Owner = nullptr) : TOwnedCollection(Owner, TColumn::StaticClassInfo()) {}
    std::vector<AnsiString> Updates;
    // The cast is unchecked. It holds because the constructor fixes TColumn as the item class and
    // SetCollection refuses items of another class.
    TColumn* Column(int Index) const { return static_cast<TColumn*>(Items(Index)); }
    std::vector<AnsiString> Titles() const {
        std::vector<AnsiString> titles;
        for (int i = 0; i < Count(); ++i) titles.push_back(Column(i)->Title);
        return titles;
    }

protected:
    void Update(TCollectionItem* Item) override {
        Updates.push_back(Item ? static_cast<TColumn*>(Item)->Title : AnsiString("*"));
    }
};

class TGrid : public TComponent {
    ZELMOR_CLASS(TGrid, TComponent)
    using TComponent::TComponent;
    TColumns* Columns() const { return FColumns.get(); }
    // Copies the contents instead of taking the pointer, so a caller may pass a collection from
    // its own stack, or even the grid's own.
    void SetColumns(TColumns* Value) { FColumns->Assign(Value); }
    static void DescribeProperties(TPropertyTable& T) {
        T.Property("Columns", &TGrid::Columns, &TGrid::SetColumns);
    }

private:
    std::unique_ptr<TColumns> FColumns = std::make_unique<TColumns>(this);
};

ZELMOR_IMPLEMENT_COLLECTION_ITEM(TColumn, TCollectionItem)
ZELMOR_IMPLEMENT_COLLECTION_ITEM(TOtherItem, TCollectionItem)
ZELMOR_IMPLEMENT_CLASS(TColumns, TOwnedCollection)
ZELMOR_IMPLEMENT_COMPONENT(TGrid, TComponent)

void Fill(TColumns& Columns, std::initializer_list<const char*> Titles) {
    for (const char* t : Titles) static_cast<TColumn*>(Columns.Add())->Title = t;
}
}  // namespace

TEST(Collections, ItemsAreMadeByTheItemClassAndMoveByIndex) {
    TColumns columns;
    Fill(columns, {"A", "B", "C", "D"});
    ASSERT_NE(dynamic_cast<TColumn*>(columns.Items(0)), nullptr);
    EXPECT_EQ(columns.Column(2)->ID(), 2);

    struct Case {
        int From, To;
        std::vector<AnsiString> Expected;
    };
    // Each move starts from the order the last one left. An index past the end or below zero means
    // the last place: {1, 99} turns A B D C into A D C B, and {0, -1} then sends A to the end.
    const Case moves[] = {
        {3, 0, {"D", "A", "B", "C"}},
        {0, 2, {"A", "B", "D", "C"}},
        {1, 99, {"A", "D", "C", "B"}},
        {0, -1, {"D", "C", "B", "A"}},
    };
    for (const Case& m : moves) {
        SCOPED_TRACE(m.From);
        columns.Items(m.From)->SetIndex(m.To);
        EXPECT_EQ(columns.Titles(), m.Expected);
    }
    for (int i = 0; i < columns.Count(); ++i) EXPECT_EQ(columns.Items(i)->Index(), i);

    // IDs follow the item, and a deleted item's ID is never given again.
    TCollectionItem* b = columns.Items(2);
    // The order is now D C B A with IDs 3, 2, 1, 0, so index 2 holds B with ID 1. Deleting D
    // shifts B to index 1, and its ID must still find it.
    int idB = b->ID();
    columns.Delete(0);
    EXPECT_EQ(columns.FindItemID(idB), b);
    // Three items are left and ID 3 is free again, yet the next ID is 4: numbering follows the IDs
    // already given, not the count.
    EXPECT_EQ(columns.Add()->ID(), 4);
    static_cast<TColumn*>(columns.Insert(1))->Title = "X";
    static_cast<TColumn*>(columns.Insert(-5))->Title = "Y";
    EXPECT_EQ(columns.Titles(), (std::vector<AnsiString>{"C", "X", "B", "A", "", "Y"}));
    EXPECT_THROW(columns.Items(6), EListError);
    EXPECT_THROW(columns.Delete(-1), EListError);
}

TEST(Collections, UpdatesReachTheCollectionOncePerBatch) {
    TColumns columns;
    columns.Add();
    EXPECT_EQ(columns.Updates, (std::vector<AnsiString>{"*"}));

    columns.Updates.clear();
    columns.BeginUpdate();
    Fill(columns, {"A", "B"});
    columns.BeginUpdate();
    // Removes the untitled item of the first Add, leaving A and B for the steps after the batch.
    columns.Delete(0);
    // Batches nest: this call brings the depth from 2 to 1, so the report waits for the outer
    // EndUpdate.
    columns.EndUpdate();
    EXPECT_TRUE(columns.Updates.empty());
    columns.EndUpdate();
    EXPECT_EQ(columns.Updates, (std::vector<AnsiString>{"*"}));

    columns.Updates.clear();
    columns.Items(0)->SetDisplayName("Nombre");
    columns.Items(1)->SetIndex(0);
    delete columns.Items(0);  // an item freed directly leaves its collection
    columns.Clear();
    // A rename reports its item. A move, a removal and Clear affect the list itself and report the
    // whole collection.
    EXPECT_EQ(columns.Updates, (std::vector<AnsiString>{"Nombre", "*", "*", "*"}));
    EXPECT_EQ(columns.Count(), 0);
}

// An EndUpdate without its BeginUpdate changes nothing: the collection goes
// on hearing its changes.
TEST(Collections, AnUnmatchedEndUpdateLeavesTheUpdatesOn) {
    TColumns columns;
    columns.EndUpdate();
    // The count must stop at 0. At -1, a later BeginUpdate would merely bring it back to 0 instead
    // of opening a batch.
    EXPECT_EQ(columns.UpdateCount(), 0);
    columns.Updates.clear();
    Fill(columns, {"A"});
    columns.Items(0)->SetDisplayName("Curso");
    EXPECT_EQ(columns.Updates, (std::vector<AnsiString>{"*", "Curso"}));
}

// Items renamed or moved inside a batch wait for its end as well: the
// collection hears once, for the whole of it.
TEST(Collections, ItemChangesInsideABatchReachTheCollectionAtItsEnd) {
    TColumns columns;
    Fill(columns, {"A", "B", "C"});
    columns.Updates.clear();
    columns.BeginUpdate();
    columns.Items(0)->SetDisplayName("Curso");
    columns.Items(2)->SetIndex(0);
    EXPECT_TRUE(columns.Updates.empty());
    columns.EndUpdate();
    // The rename gets no entry of its own here, as it would outside a batch; one "*" stands for
    // both changes.
    EXPECT_EQ(columns.Updates, (std::vector<AnsiString>{"*"}));
    EXPECT_EQ(columns.Titles(), (std::vector<AnsiString>{"C", "Curso", "B"}));
}

TEST(Collections, AssignCopiesEachItemThroughItsOwnAssign) {
    TColumns source, target;
    Fill(source, {"Curso", "Grupo"});
    source.Column(1)->Width = 30;
    Fill(target, {"Old"});
    target.Updates.clear();
    target.Assign(&source);
    EXPECT_EQ(target.Titles(), source.Titles());
    EXPECT_EQ(target.Column(1)->Width, 30);
    EXPECT_NE(target.Items(0), source.Items(0));
    // Removing "Old" and adding two items would give three reports if done singly, so one entry
    // shows that Assign works as a batch.
    EXPECT_EQ(target.Updates, (std::vector<AnsiString>{"*"}));

    TGrid grid(nullptr);
    EXPECT_THROW(target.Assign(&grid), EConvertError);
    EXPECT_EQ(target.Count(), 2);
    // Items of another class cannot be copied into columns, and the copy stops cleanly.
    TCollection others(TOtherItem::StaticClassInfo());
    others.Add();
    // The exception comes from TColumn::Assign while items are being copied. The count must still
    // return to 0, or the target would stay silent afterwards.
    EXPECT_THROW(target.Assign(&others), EConvertError);
    EXPECT_EQ(target.UpdateCount(), 0);
}

// A collection assigned to itself (a grid's columns set from its own
// property) keeps its items as they are.
TEST(Collections, AssignFromItselfKeepsEveryItem) {
    TGrid grid(nullptr);
    Fill(*grid.Columns(), {"Curso", "Grupo"});
    grid.Columns()->Column(1)->Width = 30;
    TCollectionItem* first = grid.Columns()->Items(0);
    grid.Columns()->Updates.clear();
    // The property setter hands Assign its own collection as the source. Emptying the target
    // first, as for another source, would lose the items to be copied.
    SetObjectProp(&grid, "Columns", grid.Columns());
    EXPECT_EQ(grid.Columns()->Titles(), (std::vector<AnsiString>{"Curso", "Grupo"}));
    EXPECT_EQ(grid.Columns()->Column(1)->Width, 30);
    EXPECT_EQ(grid.Columns()->Items(0), first);
    EXPECT_TRUE(grid.Columns()->Updates.empty());
}

TEST(Collections, ItemClassesAreCheckedAndItemsJoinOrLeaveSafely) {
    EXPECT_THROW(TCollection{TGrid::StaticClassInfo()}, EInvalidCast);
    TColumns columns;
    TCollection others(TOtherItem::StaticClassInfo());
    TCollectionItem* other = others.Add();
    // The class must be checked before the item leaves its old collection, so that a refusal
    // leaves it in place.
    EXPECT_THROW(other->SetCollection(&columns), EInvalidCast);
    EXPECT_EQ(other->Collection(), &others);

    TCollectionItem* column = columns.Add();
    TColumns second;
    // Ownership moves with the item: second frees it from now on, so columns must no longer list
    // it.
    column->SetCollection(&second);
    EXPECT_EQ(columns.Count(), 0);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(column->Collection(), &second);
    EXPECT_EQ(column->Index(), 0);
}

TEST(Collections, NamePathsNameTheOwnersProperty) {
    TGrid grid(nullptr);
    grid.SetName("Grid1");
    Fill(*grid.Columns(), {"A", "B"});
    // "Columns" is the name under which TGrid describes the property. Without an owner the class
    // name stands in, as loose shows.
    EXPECT_EQ(grid.Columns()->GetNamePath(), "Grid1.Columns");
    EXPECT_EQ(grid.Columns()->Items(1)->GetNamePath(), "Grid1.Columns[1]");
    TColumns loose;
    EXPECT_EQ(loose.GetNamePath(), "TColumns");

    // A collection property copies through the collection's Assign.
    TColumns other;
    Fill(other, {"Z"});
    SetObjectProp(&grid, "Columns", &other);
    EXPECT_EQ(grid.Columns()->Titles(), (std::vector<AnsiString>{"Z"}));
}
