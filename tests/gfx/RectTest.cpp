// The rectangle routines as the drawing and window code call them: the
// right and bottom edges are outside, and a rectangle with no area is empty.
#include <gtest/gtest.h>

#include "platform/gfx/Types.h"

namespace {

TEST(Rect, InflatingGrowsEachAxisByItsOwnAmount) {
    TRect R(10, 20, 30, 60);
    // The amount is applied to both sides of an axis, so the size changes by twice as much. A
    // negative one shrinks: top 20 + 5 = 25, bottom 60 - 5 = 55.
    InflateRect(R, 2, -5);
    EXPECT_EQ(R, TRect(8, 25, 32, 55));
    OffsetRect(R, -8, 3);
    EXPECT_EQ(R, TRect(0, 28, 24, 58));
}

TEST(Rect, IntersectionAndUnionOfPairs) {
    struct TCase {
        const char* What;
        TRect A, B;
        bool Meet;
        TRect Common;
        TRect Union;
    } Cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 3, 20, 8}, true, {5, 3, 10, 8}, {0, 0, 20, 10}},
        {"one inside the other", {2, 2, 4, 6}, {0, 0, 10, 10}, true, {2, 2, 4, 6}, {0, 0, 10, 10}},
        {"touching at an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {}, {0, 0, 20, 10}},
        {"apart", {0, 0, 5, 5}, {7, 8, 9, 12}, false, {}, {0, 0, 9, 12}},
        {"the first empty", {3, 3, 3, 9}, {1, 2, 4, 5}, false, {}, {1, 2, 4, 5}},
        {"the second empty", {1, 2, 4, 5}, {6, 6, 2, 2}, false, {}, {1, 2, 4, 5}},
        {"both empty", {3, 3, 3, 9}, {6, 6, 2, 2}, false, {}, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // The -1 fill equals no expected result, so a call that returns false without writing its
        // output still fails the comparisons below.
        TRect Common(-1, -1, -1, -1), Union(-1, -1, -1, -1);
        EXPECT_EQ(IntersectRect(Common, C.A, C.B), C.Meet);
        EXPECT_EQ(Common, C.Common);
        // The expected return value comes from the expected union: false only in the row where
        // both inputs are empty, since one empty input leaves the other rectangle as the union.
        EXPECT_EQ(UnionRect(Union, C.A, C.B), !IsRectEmpty(C.Union));
        EXPECT_EQ(Union, C.Union);
    }
}

}  // namespace
