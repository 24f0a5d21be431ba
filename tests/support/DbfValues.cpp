/*
 * Judges a table's file in two ways: by decoding its header and testing each stored value against
 * its field's type, and by having a Python reader go through the tables. UnfitValues cuts each
 * record into slices by the layout DbfLayoutOf gives and hands each to UnfitBytes, whose empty
 * answer means the value fits. Its findings come back as text for the caller to judge, while
 * OtherReaderRefusals also sets test expectations of its own.
 */
#include "tests/support/DbfValues.h"

#include <gtest/gtest.h>

#include <string_view>

#include "tests/support/OutsideTools.h"

namespace {

// What is wrong with the bytes of a stored value of a field of Type with
// Decimals decimals; "" when the field can hold them.
std::string UnfitBytes(char Type, int Decimals, std::string_view Bytes) {
    const bool Blank = Bytes.find_first_not_of(' ') == std::string_view::npos;
    auto Digits = [](std::string_view Text) {
        return !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    switch (Type) {
    case 'N':
    case 'F': {
        if (Blank) return "";
        // With 2 decimals, "  -12.50" loses its blanks and sign, leaving Whole "12" and Fraction
        // "50", and fits; with 1 decimal it is refused. Blanks after the number stay, so "12 " is
        // refused too.
        std::string_view Number = Bytes.substr(Bytes.find_first_not_of(' '));
        if (Number.starts_with('-')) Number.remove_prefix(1);
        const size_t Dot = Number.find('.');
        const std::string_view Whole = Number.substr(0, Dot);
        const std::string_view Fraction = Dot == std::string_view::npos ? "" : Number.substr(Dot + 1);
        // A dot needs digits on both sides and a field with decimals: ".5", "5." and, where
        // Decimals is 0, "5.0" are refused.
        if (!Digits(Whole) || (Dot != std::string_view::npos && (!Digits(Fraction) || !Decimals)) ||
            Fraction.size() > static_cast<size_t>(Decimals))
            return "is no number of " + std::to_string(Decimals) + " decimals";
        return "";
    }
    case 'D': {
        if (Blank) return "";
        if (!Digits(Bytes)) return "is no date";
        // Digits has passed, so no letter reaches std::stoi. The slices are year, month and day,
        // and count on a field eight bytes wide.
        const int Y = std::stoi(std::string(Bytes.substr(0, 4))),
                  M = std::stoi(std::string(Bytes.substr(4, 2))),
                  D = std::stoi(std::string(Bytes.substr(6, 2)));
        const int Days[] = {
            31, (Y % 4 == 0 && (Y % 100 != 0 || Y % 400 == 0)) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
            31};
        // The month is tested before Days[M - 1] is read, which keeps the index within the array.
        if (Y < 1 || M < 1 || M > 12 || D < 1 || D > Days[M - 1]) return "is no day of the calendar";
        return "";
    }
    case 'L':
        return std::string_view("TtFfYyNn? ").find(Bytes[0]) == std::string_view::npos ? "is no logical" : "";
    case 'M': {
        const size_t First = Bytes.find_first_not_of(' ');
        return First == std::string_view::npos || Digits(Bytes.substr(First)) ? "" : "is no memo block";
    }
    default: return "";
    }
}

}  // namespace

TDbfLayout DbfLayoutOf(const std::string& Dbf) {
    TDbfLayout L;
    if (Dbf.size() < 32) return L;
    // The casts keep bytes from 0x80 up from turning negative; 0x21 then 0x01 gives 33 + 256 =
    // 289.
    auto U16 = [&](size_t At) {
        return static_cast<unsigned char>(Dbf[At]) | static_cast<unsigned char>(Dbf[At + 1]) << 8;
    };
    L.Count = U16(4) | size_t(U16(6)) << 16;
    L.HeaderSize = U16(8);
    L.RecordSize = U16(10);
    // Descriptors take 32 bytes each: a header of 97 bytes has room for two, at 32 and 64, before
    // the closing '\r' at 96. With widths 8 and 5 those fields get offsets 1 and 9.
    for (size_t At = 32, Offset = 1; At + 32 <= L.HeaderSize && At < Dbf.size() && Dbf[At] != '\r';
         At += 32) {
        const size_t Width = static_cast<unsigned char>(Dbf[At + 16]);
        L.Fields.push_back({Dbf.substr(At, Dbf.find('\0', At) - At).substr(0, 11), Dbf[At + 11], Offset,
                            Width, static_cast<unsigned char>(Dbf[At + 17])});
        Offset += Width;
    }
    return L;
}

// Every stored value of the table's file that its field cannot hold, and a
// row gone, each as "record R, FIELD: what".
std::vector<std::string> UnfitValues(const std::string& Dbf, int RowsBefore) {
    std::vector<std::string> Found;
    if (Dbf.size() < 32) return {"the file has no header"};
    const TDbfLayout Layout = DbfLayoutOf(Dbf);
    const size_t Count = Layout.Count, HeaderSize = Layout.HeaderSize, RecordSize = Layout.RecordSize;
    if (Count < static_cast<size_t>(RowsBefore))
        Found.push_back("the table holds " + std::to_string(Count) + " rows");
    for (size_t R = 0; R < Count; ++R) {
        const size_t Start = HeaderSize + R * RecordSize;
        // Later records would lie further out still, so the first one past the end is reported and
        // the loop stops.
        if (Start + RecordSize > Dbf.size()) {
            Found.push_back("record " + std::to_string(R + 1) + " is past the file's end");
            break;
        }
        if (Dbf[Start] != ' ') Found.push_back("record " + std::to_string(R + 1) + " is deleted");
        for (const TDbfLayout::TStored& F : Layout.Fields) {
            const std::string_view Bytes = std::string_view(Dbf).substr(Start + F.At, F.Width);
            const std::string What = UnfitBytes(F.Type, F.Decimals, Bytes);
            if (!What.empty())
                Found.push_back("record " + std::to_string(R + 1) + ", " + F.Name + ": \"" +
                                std::string(Bytes) + "\" " + What);
        }
    }
    return Found;
}

// Reads every value of every record of each table with python3-dbf; gives
// what it said of each, "" where it read them all.
std::vector<std::string> OtherReaderRefusals(const std::vector<std::filesystem::path>& Tables) {
    // An exception is caught per table and its line breaks become spaces, so each table yields one
    // line, in the order of Tables.
    static const char* const Script = R"py(import sys, dbf
for path in sys.argv[1:]:
    try:
        t = dbf.Table(path)
        t.open(dbf.READ_ONLY)
        for r in t:
            for i in range(len(t.field_names)):
                r[i]
        t.close()
        print("")
    except Exception as e:
        print(type(e).__name__ + ": " + str(e).replace("\n", " "))
)py";
    std::string Command = PythonWith("dbf") + " -c " + ShellWord(Script);
    for (const auto& Table : Tables) Command += " " + ShellWord(Table.string());
    std::string Said;
    EXPECT_EQ(RunCommand(Command + " 2>&1", Said), 0) << Said;
    std::vector<std::string> Lines;
    for (size_t At = 0; At < Said.size();) {
        const size_t End = Said.find('\n', At);
        Lines.push_back(Said.substr(At, End - At));
        At = End == std::string::npos ? Said.size() : End + 1;
    }
    EXPECT_EQ(Lines.size(), Tables.size()) << Said;
    // Keeps one entry per table even when the count above failed, so a caller may index by table.
    Lines.resize(Tables.size());
    return Lines;
}
