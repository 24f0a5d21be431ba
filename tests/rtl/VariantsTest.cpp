/*
 * Checks how a TVariant reports its kind, converts to text, numbers, booleans and dates, holds
 * arrays and turns into a TVarRec. Tables of cases drive the broader conversion checks, while
 * single expectations cover the edges. The expected texts use a decimal comma and day/month/year
 * dates, so every test runs on a fixture that puts format settings in force first. A conversion
 * that is refused must throw EVariantError, and some tests also compare its exact message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/Variants.h"

namespace {
class VariantsTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the scope is entered before the body
    // runs and left after it. Expectations such as "2,5" and "06/03/2024" rest on these settings.
    TFormatSettingsScope Spanish{TFormatSettings()};
};
}  // namespace

TEST_F(VariantsTest, NullAndUnassignedAreDistinct) {
    TVariant empty, null = TVariant::Null();
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_EQ(VarToStr(null), "");
    EXPECT_EQ(VarToStr(empty), "");
    // Unassigned reads as 0, whereas the same call on null throws below; only VarToStr treats the
    // two alike, giving an empty text.
    EXPECT_EQ(empty.AsInteger(), 0);
    try {
        null.AsString();
        ADD_FAILURE();
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (String)");
    }
    EXPECT_THROW(null.AsInteger(), EVariantError);
    EXPECT_THROW(null.AsFloat(), EVariantError);
    // Null is refused as text or number, yet passes into a TVarRec and stays null there.
    EXPECT_TRUE(null.ToVarRec().IsNull());
}

TEST_F(VariantsTest, ConversionsBetweenKinds) {
    // True counts as -1 in both numeric readings. Currency is built from ten-thousandths, so
    // 125000 is 12.5, which as an integer goes to the even 12, while "1,5" goes to 2.
    struct {
        TVariant Value;
        const char* Text;
        int Integer;
        double Float;
        bool Boolean;
    } cases[] = {
        {12, "12", 12, 12, true},      {int64_t(1) << 40, "1099511627776", 0, 1099511627776.0, true},
        {2.5, "2,5", 2, 2.5, true},  // halves to even
        {3.5, "3,5", 4, 3.5, true},    {true, "True", -1, -1, true},
        {false, "False", 0, 0, false}, {"42", "42", 42, 42, true},
        {"1,5", "1,5", 2, 1.5, true},  {Currency{125000}, "12,5", 12, 12.5, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Value.AsString(), c.Text);
        // 1 << 40 does not fit an int, so that row's Integer of 0 is a filler that is not
        // compared; the throw is expected after the loop.
        if (c.Value.VarType() != varInt64) {
            EXPECT_EQ(c.Value.AsInteger(), c.Integer) << c.Text;
        }
        EXPECT_DOUBLE_EQ(c.Value.AsFloat(), c.Float) << c.Text;
        EXPECT_EQ(c.Value.AsBoolean(), c.Boolean) << c.Text;
    }
    EXPECT_THROW(TVariant(int64_t(1) << 40).AsInteger(), EVariantError);
    EXPECT_THROW(TVariant("abc").AsInteger(), EVariantError);
    EXPECT_THROW(TVariant("1.5").AsFloat(), EVariantError);  // not the regional separator
    EXPECT_TRUE(TVariant("TRUE").AsBoolean());
    EXPECT_THROW(TVariant("quiz\xE1s").AsBoolean(), EVariantError);
    EXPECT_EQ(TVariant('x').AsString(), "x");
    EXPECT_EQ(TVariant(7u).VarType(), varInteger);
}

// Any number but zero is true, below zero as well.
TEST_F(VariantsTest, EveryNumberButZeroIsTrue) {
    // -0.5 rounds to 0 and Currency{-1} is only -0.0001, so a truth test made through AsInteger
    // would wrongly call them false.
    for (const TVariant& v :
         {TVariant(-1), TVariant(-0.5), TVariant::FromDate(-1.0), TVariant(Currency{-1}), TVariant("-2,5")})
        EXPECT_TRUE(v.AsBoolean()) << v.AsString();
    for (const TVariant& v : {TVariant(0), TVariant(0.0), TVariant::FromDate(0), TVariant(Currency{0})})
        EXPECT_FALSE(v.AsBoolean()) << v.AsString();
}

// A text that does not read as the kind asked for is refused in the words
// the user is shown, naming the text.
TEST_F(VariantsTest, ATextThatIsNoValueOfTheKindAskedIsRefusedNamingIt) {
    const char* const number = "un n\xFAmero v\xE1lido";
    const char* const integer = "un n\xFAmero entero v\xE1lido";
    struct {
        const char* Text;
        // Each row picks its own accessor; the value read is dropped because only the exception
        // matters.
        std::function<void(const TVariant&)> Read;
        const char* What;  // what the text is not
    } cases[] = {
        {"3-", [](const TVariant& V) { V.AsFloat(); }, number},
        {"1,5x", [](const TVariant& V) { V.AsCurrency(); }, number},
        {"abc", [](const TVariant& V) { V.AsInteger(); }, integer},
        {"abc", [](const TVariant& V) { V.AsInt64(); }, integer},
        {"quiz\xE1s", [](const TVariant& V) { V.AsBoolean(); }, "un valor l\xF3gico v\xE1lido"},
        {"31/02/2024", [](const TVariant& V) { V.AsDateTime(); }, "una fecha v\xE1lida"},
    };
    for (const auto& c : cases) {
        // For "3-" this builds «3-» no es un número válido, in Windows-1252 bytes.
        const AnsiString said = "\xAB" + AnsiString(c.Text) + "\xBB no es " + c.What;
        try {
            c.Read(TVariant(c.Text));
            ADD_FAILURE() << said;
        } catch (const EVariantError& e) {
            EXPECT_EQ(e.Message(), said);
        }
    }
}

TEST_F(VariantsTest, DatesConvertThroughTheRegionalFormats) {
    // The date is the whole part and the time the fraction of a day, so they add up. The hour is
    // written without a leading zero, and a time of midnight is left out of the text.
    TVariant d = TVariant::FromDate(EncodeDate(2024, 3, 6) + EncodeTime(9, 5, 0, 0));
    EXPECT_EQ(d.VarType(), varDate);
    EXPECT_EQ(d.AsString(), "06/03/2024 9:05:00");
    EXPECT_EQ(TVariant::FromDate(EncodeDate(2024, 3, 6)).AsString(), "06/03/2024");
    EXPECT_DOUBLE_EQ(TVariant("06/03/2024").AsDateTime(), EncodeDate(2024, 3, 6));
    EXPECT_THROW(TVariant("31/02/2024").AsDateTime(), EVariantError);
    EXPECT_THROW(TVariant(true).AsDateTime(), EVariantError);
}

TEST_F(VariantsTest, ArraysCarryTheKeysOfAMultiFieldSearch) {
    TVariant keys = VarArrayOf({"1A", 3, TVariant::Null()});
    EXPECT_TRUE(VarIsArray(keys));
    EXPECT_EQ(VarArrayLowBound(keys), 0);
    EXPECT_EQ(VarArrayHighBound(keys), 2);
    EXPECT_EQ(keys[0].AsString(), "1A");
    EXPECT_EQ(keys[1].AsInteger(), 3);
    EXPECT_TRUE(VarIsNull(keys[2]));
    EXPECT_THROW(keys[3], EVariantError);
    EXPECT_THROW(TVariant(1).ArrayHighBound(), EVariantError);
    TVariant copy = keys;
    copy[0] = "otro";
    EXPECT_EQ(keys[0].AsString(), "1A");  // a copy is a copy
    // Both bounds are inclusive: the valid indexes are 1 and 2, so 0 throws.
    TVariant shifted = TVariant::Array(1, 2);
    shifted[1] = 5;
    EXPECT_EQ(shifted[1].AsInteger(), 5);
    EXPECT_THROW(shifted[0], EVariantError);
    EXPECT_THROW(keys.AsString(), EVariantError);
}

TEST_F(VariantsTest, ArrayOfConstElements) {
    EXPECT_EQ(TVariant(5).ToVarRec().Kind(), TVarRec::vtInteger);
    EXPECT_EQ(TVariant("x").ToVarRec().AsString(), "x");
    EXPECT_EQ(TVariant(true).ToVarRec().Kind(), TVarRec::vtBoolean);
    EXPECT_EQ(VarRecToText(TVariant(2.5).ToVarRec()), "2,5");
    EXPECT_THROW(VarArrayOf({1}).ToVarRec(), EVariantError);
}

// An integer reads as Integer up to both ends of its range and no further.
TEST_F(VariantsTest, IntegersReadUpToBothEndsOfTheRange) {
    // Kept as int64_t so that max + 1 and min - 1 are computed without overflowing int.
    const int64_t max = std::numeric_limits<int>::max(), min = std::numeric_limits<int>::min();
    for (const TVariant& v : {TVariant(max), TVariant(min), TVariant("2147483647"), TVariant("-2147483648")})
        EXPECT_EQ(v.AsInteger(), v.AsInt64()) << v.AsString();
    for (const TVariant& v : {TVariant(max + 1), TVariant(min - 1), TVariant("2147483648")})
        EXPECT_THROW(v.AsInteger(), EVariantError) << v.AsString();
}

// A search on one key field passes an array of one key.
TEST_F(VariantsTest, AnArrayOfOneElementHoldsIt) {
    // A list of one must still give an array with bounds 0 to 0, not the bare text.
    TVariant key = VarArrayOf({"1A"});
    EXPECT_EQ(VarArrayLowBound(key), 0);
    EXPECT_EQ(VarArrayHighBound(key), 0);
    EXPECT_EQ(key[0].AsString(), "1A");
    TVariant shifted = TVariant::Array(3, 3);
    shifted[3] = 7;
    EXPECT_EQ(shifted[3].AsInteger(), 7);
    EXPECT_THROW(shifted[4], EVariantError);
}
