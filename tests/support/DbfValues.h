#pragma once
// The checks a test makes of a table's file once screens or controls have
// written it: each stored value is one its field can hold, and another dBase
// reader (python3-dbf) reads every value of every row.
#include <filesystem>
#include <string>
#include <vector>

// What a table's file (its bytes) says of itself: the rows its header
// counts, where they start and how long each is, and each field with its
// place in the record (from 1, past the deletion flag). Empty for a file
// shorter than a header.
struct TDbfLayout {
    struct TStored {
        std::string Name;  // as the header holds it
        char Type;
        size_t At, Width;
        int Decimals;
    };
    size_t Count = 0, HeaderSize = 0, RecordSize = 0;
    std::vector<TStored> Fields;
};
TDbfLayout DbfLayoutOf(const std::string& Dbf);

// Every stored value of the table's file (its bytes) that its field cannot
// hold (a number with letters or too many decimals, a day the calendar
// lacks, a logical of another letter, a memo block that is no number), a
// deleted record, a record past the file's end and fewer than RowsBefore
// rows, each as "record R, FIELD: what".
std::vector<std::string> UnfitValues(const std::string& Dbf, int RowsBefore);

// Reads every value of every record of each table with python3-dbf; gives
// what it said of each, "" where it read them all.
std::vector<std::string> OtherReaderRefusals(const std::vector<std::filesystem::path>& Tables);
