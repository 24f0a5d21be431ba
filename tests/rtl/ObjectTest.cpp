/*
 * Checks the class model under the persistent objects: class names and ancestry, the registry that
 * finds and creates classes by name, Assign, events, sets and property tables. Small local classes
 * are declared and implemented with the same macros as real ones. The registry is shared by the
 * whole process, so a test that registers a class also removes it before it ends.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

namespace {
class TShape : public TPersistent {
    ZELMOR_CLASS(TShape, TPersistent)
    int Size = 0;
    // Takes the size from another TShape or a descendant. The cast gives null for a foreign class
    // and for a null source alike, and both then go on to the inherited Assign, which raises
    // EConvertError.
    void Assign(TPersistent* Source) override {
        if (auto* s = dynamic_cast<TShape*>(Source)) {
            Size = s->Size;
            return;
        }
        inherited::Assign(Source);
    }
};
class TSquare : public TShape {
    ZELMOR_CLASS(TSquare, TShape)
};
class TOther : public TPersistent {
    ZELMOR_CLASS(TOther, TPersistent)
};
// Only TSquare gets a factory. TShape has none, so creating one through its class information
// raises EInvalidOperation.
ZELMOR_IMPLEMENT_CLASS(TShape, TPersistent)
ZELMOR_IMPLEMENT_CLASS_FACTORY(TSquare, TShape, [](TObject*) -> TObject* { return new TSquare; })
ZELMOR_IMPLEMENT_CLASS(TOther, TPersistent)
}  // namespace

TEST(ClassModel, AncestryAndNamesIgnoreCase) {
    TSquare sq;
    EXPECT_EQ(sq.ClassName(), "TSquare");
    EXPECT_TRUE(sq.IsClassNamed("tshape"));
    EXPECT_TRUE(sq.IsClassNamed("TPERSISTENT"));
    EXPECT_FALSE(sq.IsClassNamed("TOther"));
    EXPECT_TRUE(sq.InheritsFrom(TShape::StaticClassInfo()));
    EXPECT_TRUE(sq.InheritsFrom(TSquare::StaticClassInfo()));  // a class is of its own kind
    EXPECT_FALSE(TShape().InheritsFrom(TSquare::StaticClassInfo()));
}

// Names are matched without regard to case. GetClass answers null for an unknown name where
// FindClass raises.
TEST(ClassModel, RegistryFindsByNameAndKeepsTheFirst) {
    RegisterClass(TSquare::StaticClassInfo());
    EXPECT_EQ(GetClass("tsquare"), &TSquare::StaticClassInfo());
    EXPECT_EQ(GetClass("TClientDataSet"), nullptr);
    EXPECT_THROW(FindClass("TNowhere"), EClassNotFound);
    TObject* o = FindClass("TSQUARE").Create(nullptr);
    EXPECT_EQ(o->ClassName(), "TSquare");
    o->Free();
    EXPECT_THROW(TShape::StaticClassInfo().Create(nullptr), EInvalidOperation);
    // Leaves the registry as it was found, since the next test registers the same class again.
    UnRegisterClass(TSquare::StaticClassInfo());
    EXPECT_EQ(GetClass("TSquare"), nullptr);
}

TEST(ClassModel, ASecondClassOfTheSameNameNeitherReplacesNorRemovesTheFirst) {
    // Has the name of TSquare in another case but is a different object. It is static because the
    // registry hands out the address it was given, as the comparisons of pointers show.
    static const TClassInfo lookalike{"TSQUARE", &TShape::StaticClassInfo(), nullptr, nullptr};
    RegisterClass(TSquare::StaticClassInfo());
    RegisterClass(lookalike);
    EXPECT_EQ(GetClass("TSquare"), &TSquare::StaticClassInfo());
    // Removal goes by identity, not by name: taking out the lookalike must leave TSquare
    // registered.
    UnRegisterClass(lookalike);
    EXPECT_EQ(GetClass("TSquare"), &TSquare::StaticClassInfo());
    UnRegisterClass(TSquare::StaticClassInfo());
    EXPECT_EQ(GetClass("TSquare"), nullptr);
}

TEST(ClassModel, AssignBetweenUnrelatedClassesSaysWhich) {
    TShape a, b;
    b.Size = 7;
    a.Assign(&b);
    EXPECT_EQ(a.Size, 7);
    TOther other;
    try {
        other.Assign(&a);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TShape to a TOther");
    }
    // Null is refused with the same error as an unrelated class.
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

TEST(ClassModel, EventsAndSets) {
    TNotifyEvent e;
    EXPECT_FALSE(Assigned(e));
    int calls = 0;
    e = [&](TObject*) { ++calls; };
    ASSERT_TRUE(Assigned(e));
    e(nullptr);
    EXPECT_EQ(calls, 1);
    e = nullptr;
    EXPECT_FALSE(Assigned(e));

    enum class Color { Red, Green, Blue };
    TSet<Color> s{Color::Red};
    s.Include(Color::Blue);
    EXPECT_TRUE(s.Contains(Color::Blue));
    EXPECT_FALSE(s.Contains(Color::Green));
    // Each member is the bit of its ordinal: Red is 1 and Blue is 4, so 5 without Red leaves 4.
    EXPECT_EQ((s - TSet<Color>{Color::Red}).Bits(), 4u);
}

namespace {
class TDescribed : public TPersistent {
    ZELMOR_CLASS(TDescribed, TPersistent)
    static void DescribeProperties(TPropertyTable&) {}
};
// In C++ this class also finds the inherited DescribeProperties by name. Its class information
// must tell the difference and hold null, so that the ancestor's table is not taken for its own.
class TUndescribed : public TDescribed {
    ZELMOR_CLASS(TUndescribed, TDescribed)
};
ZELMOR_IMPLEMENT_CLASS(TDescribed, TPersistent)
ZELMOR_IMPLEMENT_CLASS(TUndescribed, TDescribed)
}  // namespace

TEST(ClassModel, OnlyAClassThatDescribesPropertiesHasItsOwnTable) {
    EXPECT_EQ(TDescribed::StaticClassInfo().Describe, &TDescribed::DescribeProperties);
    EXPECT_EQ(TUndescribed::StaticClassInfo().Describe, nullptr);
    EXPECT_EQ(TPersistent::StaticClassInfo().Describe, nullptr);
}
