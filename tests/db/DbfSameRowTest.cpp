// A row is the row a change began from only when every byte of it is (a
// memo field: its text): an index key, a record number, a memo's block
// number and the clock only say where to look. Other dBase programs
// (python3-dbf, Perl XBase, raw writes) change the table at the moments that
// matter, with the file's time kept in our tick, or set behind or ahead of
// the machine's clock, and none of their changes is ever written over, nor
// does a change of ours land on another row.
#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "DbTestSupport.h"
#include "platform/db/DbfTableState.h"
#include "platform/rtl/Strings.h"

namespace {

std::string Field(TDbfTable& Table, uint32_t RecNo, const char* Name) {
    return Table.GetText(RecordOf(Table, RecNo).data(), Table.FieldIndex(Name));
}

// The file's modification time set Seconds from now (a whole second, as a
// file system that keeps whole seconds has it): a server whose clock lags
// behind the machine's, or runs ahead of it.
void FileTimeFromNow(const std::string& Path, int Seconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec when[2] = {{0, UTIME_OMIT}, {now.tv_sec + Seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), when, 0), 0);
}

// A file layer that counts the bytes read of the .dbf's records (past its
// header's first 32 bytes): a look reads the header, a reading of the rows
// every record.
class TCountingFs : public TNativeFsLayer {
public:
    uint64_t RecordBytes = 0;
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override;
};

class TCountingFile : public TForwardingFile {
public:
    TCountingFile(std::unique_ptr<TDbfFile> Inner, uint64_t& Bytes, uint64_t HeaderEnd)
        : TForwardingFile(std::move(Inner)), FBytes(Bytes), FHeaderEnd(HeaderEnd) {}
    size_t Read(uint64_t Offset, void* Buffer, size_t Count) override {
        const size_t got = TForwardingFile::Read(Offset, Buffer, Count);
        if (Offset + got > FHeaderEnd) FBytes += Offset + got - std::max(Offset, FHeaderEnd);
        return got;
    }

private:
    uint64_t& FBytes;
    uint64_t FHeaderEnd;
};

std::unique_ptr<TDbfFile> TCountingFs::Open(const std::string& Path, bool Writable) {
    auto inner = Native().Open(Path, Writable);
    if (LowerCase(std::filesystem::path(Path).extension().string()) != ".dbf") return inner;
    uint8_t head[12] = {};
    inner->Read(0, head, sizeof head);
    return std::make_unique<TCountingFile>(std::move(inner), RecordBytes, uint64_t(head[8] | (head[9] << 8)));
}

// A file layer whose writes to the files of one table (Table) fail, as on a
// full disk or a share gone, once Refusing is set; from the first refusal
// on, the files of Then fail too.
class TFailingFs : public TNativeFsLayer {
public:
    std::string Table, Then;
    bool Refusing = false;
    bool Refuses(const std::string& Stem) {
        if (!Refusing) return false;
        if (Stem == Table) {
            Failed = true;
            return true;
        }
        return Failed && Stem == Then;
    }
    std::unique_ptr<TDbfFile> Open(const std::string& Path, bool Writable) override;

private:
    bool Failed = false;
};

class TFailingFile : public TForwardingFile {
public:
    TFailingFile(std::unique_ptr<TDbfFile> Inner, TFailingFs& Fs, std::string Stem)
        : TForwardingFile(std::move(Inner)), FFs(Fs), FStem(std::move(Stem)) {}
    void Write(uint64_t Offset, const void* Buffer, size_t Count) override {
        Check();
        TForwardingFile::Write(Offset, Buffer, Count);
    }
    void Truncate(uint64_t Size) override {
        Check();
        TForwardingFile::Truncate(Size);
    }

private:
    void Check() {
        if (FFs.Refuses(FStem))
            throw EDBEngineError(dbeIO, "No se puede escribir: no queda espacio en el disco");
    }
    TFailingFs& FFs;
    std::string FStem;
};

std::unique_ptr<TDbfFile> TFailingFs::Open(const std::string& Path, bool Writable) {
    return std::make_unique<TFailingFile>(Native().Open(Path, Writable), *this,
                                          LowerCase(std::filesystem::path(Path).stem().string()));
}

// Runs a Python script with python3-dbf, Args after it; fails the test when it fails.
void RunPython(const std::string& Script, const std::vector<std::string>& Args) {
    std::string command = PythonWith("dbf") + " -c " + ShellWord(Script);
    for (const std::string& a : Args) command += " " + ShellWord(a);
    std::string said;
    ASSERT_EQ(RunCommand(command, said), 0) << said;
}

}  // namespace

// Another program renumbers student 12 to 999 in place, in the tick of a
// time this program took: the file's time set behind the machine's clock (a
// file server whose clock lags), kept as the machine's, or ahead of it. A
// reader's look once the tick is over takes the change in, whatever the
// clocks say, and the index this program writes at its close has the row's
// key as it is now; and where the change lands after our close, in the tick
// of it, a table opened afterwards (its index trusted by its stamp) never
// lands on 999 by the key 12: neither a seek nor a range (its first move
// either way, or after a seek), and nothing is written there.
TEST(DbfSameRow, AKeyLandsOnlyOnARecordThatHoldsIt) {
    const char* const raw = "raw bytes";  // the record's digits alone, nothing else of the file
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : {OtherWriters[0], OtherWriters[1], raw})
        for (const int offset : {-10, -3, 0, 10})
            for (const bool afterClose : {false, true}) {
                SCOPED_TRACE(std::string(writer) + ", the file's time " + std::to_string(offset) +
                             " s from now" +
                             (afterClose ? ", the change after our close" : ", the change before our close"));
                TTempFolder dir;
                MakeStudents(dir / "alum", 30);
                const std::string dbf = TDbfTable::Find(dir / "alum");
                {
                    auto a = TDbfTable::Open(dir / "alum");
                    const std::vector<char> one = RecordOf(*a, 1);
                    a->Update(1, WithText(*a, one, "GRUPO", "A").data(), one.data());
                    TDbfCursor c(a);
                    c.First();
                    OurTickEnds();
                    c.First();                     // every row read once the tick of our write is over
                    FileTimeFromNow(dbf, offset);  // the time the file server gave its last write
                    c.First();                     // that time taken
                    const auto renumber = [&] {
                        if (writer != raw)
                            return OtherWriterWritesInOurTick(writer, dbf, {"update:12:N=999"});
                        const TDbfFieldDef& n = a->Field(a->FieldIndex("N"));
                        const uint64_t at = uint64_t(a->State().HeaderLength) +
                                            11 * uint64_t(a->RecordLength()) + uint64_t(n.Offset);
                        InOurTick(dbf, [&] {
                            std::string digits = "999";
                            digits.insert(0, size_t(n.Length) - digits.size(), ' ');
                            std::string said;
                            ASSERT_EQ(RunCommand("printf %s " + ShellWord(digits) + " | dd of=" +
                                                     ShellWord(dbf) + " bs=1 seek=" + std::to_string(at) +
                                                     " conv=notrunc status=none",
                                                 said),
                                      0)
                                << said;
                        });
                    };
                    if (!afterClose) {
                        renumber();
                        OurTickEnds();
                        ASSERT_TRUE(c.First());
                        EXPECT_EQ(Field(*a, 12, "N"), "999");
                    }
                    a->Flush();
                    if (afterClose) renumber();
                }
                OurTickEnds();
                // A range alone, the first move after an opening, either way.
                for (const bool forward : {true, false}) {
                    auto r = TDbfTable::Open(dir / "alum", dbfReadOnly);
                    const int order = r->FindTag("N");
                    TDbfCursor c(r);
                    c.SetOrder(order);
                    const TDbfKey twelve = r->MakeKey(order, {TDbfValue::FromNumber(12)});
                    c.SetRange(&twelve, &twelve);
                    EXPECT_FALSE(forward ? c.First() : c.Last())
                        << "the range of 12 holds N " << Field(*r, c.RecNo(), "N")
                        << (forward ? "" : " from its end");
                }
                auto b = TDbfTable::Open(dir / "alum");
                const int order = b->FindTag("N");
                TDbfCursor c(b);
                c.SetOrder(order);
                const TDbfKey twelve = b->MakeKey(order, {TDbfValue::FromNumber(12)});
                EXPECT_FALSE(c.Seek(twelve, dbfSeekExact)) << "landed on N " << Field(*b, c.RecNo(), "N");
                c.SetRange(&twelve, &twelve);
                EXPECT_FALSE(c.First()) << "the range of 12 holds N " << Field(*b, c.RecNo(), "N");
                c.ClearRange();
                const TDbfKey nines = b->MakeKey(order, {TDbfValue::FromNumber(999)});
                ASSERT_TRUE(c.Seek(nines, dbfSeekExact));
                EXPECT_EQ(c.RecNo(), 12u);
                EXPECT_EQ(CheckOrdersAgainstSort(*b), std::vector<std::string>{});
            }
}

// Digits a double cannot hold (sixteen or more): an 18-digit number in a
// field of 19 is set as given (rounded half away from zero to the field's
// decimals), and another program's change of its last digits is another
// row (the post of ours begun before is refused, their digits kept).
TEST(DbfSameRow, TheLastDigitsOfALongNumberAreTheRow) {
    struct TCase {
        const char* Text;
        int Length, Decimals;
        const char* Stored;  // "" for refused
    };
    const TCase cases[] = {
        {"123456789012345678", 19, 0, " 123456789012345678"},
        {"-123456789012345678", 19, 0, "-123456789012345678"},
        {"9999999999999999999", 19, 0, "9999999999999999999"},
        {"99999999999999999999", 19, 0, ""},
        {"12345678901234.5678", 19, 4, "12345678901234.5678"},
        {"1234567890123456.785", 20, 2, " 1234567890123456.79"},
        {"-1234567890123456.785", 20, 2, "-1234567890123456.79"},
        {"9007199254740993", 16, 0, "9007199254740993"},  // one digit more than a double holds
        {"-900719925474099.3", 18, 1, "-900719925474099.3"},
        {"0.125", 6, 2, "  0.12"},  // a double holds it: rounded as it always was
        {"1e3", 6, 0, "  1000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTempFolder dir;
        TDbfTable::Create(dir / "n", {{"V", 'N', c.Length, c.Decimals}}, {});
        auto t = TDbfTable::Open(dir / "n");
        std::vector<char> row(size_t(t->RecordLength()));
        t->BlankRecord(row.data());
        const std::string outcome = Outcome([&] { t->SetText(row.data(), 0, c.Text); });
        if (!*c.Stored) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeValueRange)) << outcome;
            continue;
        }
        EXPECT_EQ(outcome, "ok");
        EXPECT_EQ(std::string(row.data() + 1, size_t(c.Length)), c.Stored);
    }

    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TTempFolder dir;
        TDbfTable::Create(dir / "n", {{"V", 'N', 19, 0}, {"NOMBRE", 'C', 20, 0}}, {});
        auto t = TDbfTable::Open(dir / "n");
        AppendRow(*t, {{"V", "123456789012345678"}, {"NOMBRE", "Ana"}});
        const std::vector<char> asRead = RecordOf(*t, 1);
        OtherWriterWritesInOurTick(writer, t->FileName(), {"update:1:V=123456789012345679"});
        const std::string theirs = ReadBytes(t->FileName());
        const std::string outcome =
            Outcome([&] { t->Update(1, WithText(*t, asRead, "NOMBRE", "Eva").data(), asRead.data()); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
        EXPECT_EQ(ReadBytes(t->FileName()), theirs);
    }
}

// A number of fifteen significant digits as the program computes it (a
// double): the field gets that number's digits, the last of them neither
// rounded off nor lost, whole or with decimals, negative, filling the field
// to its last byte; the same digits typed go in alike. Read back and set
// again, as an edit of another field of the row does with every field, it
// is the same row, and the post keeps the digits in the file.
TEST(DbfSameRow, AFifteenDigitNumberIsWrittenAsComputed) {
    struct TCase {
        double Value;
        const char* Text;
        int Length, Decimals;
        const char* Stored;
    };
    const TCase cases[] = {
        {999999999999999.0, "999999999999999", 15, 0, "999999999999999"},
        {-999999999999999.0, "-999999999999999", 16, 0, "-999999999999999"},
        {12345678901234.5, "12345678901234.5", 17, 1, " 12345678901234.5"},
        {-12345678901234.5, "-12345678901234.5", 17, 1, "-12345678901234.5"},
        {123456789012.345, "123456789012.345", 16, 3, "123456789012.345"},
        {-123456789012.345, "-123456789012.345", 17, 3, "-123456789012.345"},
        {0.123456789012345, "0.123456789012345", 17, 15, "0.123456789012345"},
        {-0.123456789012345, "-0.123456789012345", 18, 15, "-0.123456789012345"},
        {1.23456789012345, "1.23456789012345", 17, 15, "1.234567890123450"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTempFolder dir;
        TDbfTable::Create(dir / "n", {{"V", 'N', c.Length, c.Decimals}, {"NOMBRE", 'C', 10, 0}}, {});
        auto t = TDbfTable::Open(dir / "n");
        const TDbfFieldDef& v = t->Field(0);
        const auto digits = [&](const char* Row) { return std::string(Row + v.Offset, size_t(v.Length)); };
        std::vector<char> computed(size_t(t->RecordLength())), typed(computed);
        t->BlankRecord(computed.data());
        t->BlankRecord(typed.data());
        t->SetNumber(computed.data(), 0, c.Value);
        t->SetText(typed.data(), 0, c.Text);
        EXPECT_EQ(digits(computed.data()), c.Stored);
        EXPECT_EQ(digits(typed.data()), c.Stored);
        t->Append(computed.data());
        const std::vector<char> asRead = RecordOf(*t, 1);
        EXPECT_EQ(t->GetNumber(asRead.data(), 0), c.Value);
        std::vector<char> again = asRead;
        t->SetNumber(again.data(), 0, t->GetNumber(asRead.data(), 0));
        EXPECT_TRUE(t->SameRow(again.data(), asRead.data())) << "set again as " << digits(again.data());
        EXPECT_EQ(Outcome([&] { t->Update(1, WithText(*t, again, "NOMBRE", "Eva").data(), asRead.data()); }),
                  "ok");
        const size_t at = size_t(t->State().HeaderLength) + size_t(v.Offset);
        EXPECT_EQ(ReadBytes(t->FileName()).substr(at, size_t(v.Length)), c.Stored);
    }
}

// A field of a type this engine reads as text (python3-dbf's binary integer
// in a table of version 0x30) changed by python3-dbf from 1 to 8193, or from
// 0 to 32: bytes a text compare would cut (NULs and blanks at the end) are
// the row's all the same, and the post of ours begun before is refused, the
// other program's value kept; a post begun after writes our field alone.
TEST(DbfSameRow, AFieldOfATypeTheEngineDoesNotKnowIsTheRowByItsBytes) {
    ZELMOR_NEED_TOOL(!PythonWith("dbf").empty(), "python3-dbf");
    const std::string make = R"(import sys, dbf
t = dbf.Table(sys.argv[1], "nombre C(10); v I", dbf_type="vfp")
t.open(dbf.READ_WRITE)
t.append({"nombre": "Ana", "v": int(sys.argv[2])})
t.close()
)";
    const std::string change = R"(import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
with t[0] as r:
    r["v"] = int(sys.argv[2])
t.close()
)";
    for (const auto& values : std::vector<std::pair<int, int>>{{1, 8193}, {0, 32}}) {
        const int from = values.first, to = values.second;
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        TTempFolder dir;
        RunPython(make, {dir / "v.dbf", std::to_string(from)});
        auto t = TDbfTable::Open(dir / "v");
        ASSERT_EQ(t->Field(1).Type, 'I');
        const std::vector<char> asRead = RecordOf(*t, 1);
        InOurTick(t->FileName(), [&] { RunPython(change, {dir / "v.dbf", std::to_string(to)}); });
        const std::string theirs = ReadBytes(t->FileName());
        const std::string outcome =
            Outcome([&] { t->Update(1, WithText(*t, asRead, "NOMBRE", "Eva").data(), asRead.data()); });
        EXPECT_EQ(Code(outcome), std::to_string(dbeRowChanged)) << outcome;
        EXPECT_EQ(ReadBytes(t->FileName()), theirs);
        const std::vector<char> now = RecordOf(*t, 1);
        EXPECT_EQ(Outcome([&] { t->Update(1, WithText(*t, now, "NOMBRE", "Eva").data(), now.data()); }),
                  "ok");
        const std::string after = ReadBytes(t->FileName());
        const size_t at = size_t(t->State().HeaderLength) + size_t(t->Field(1).Offset);
        EXPECT_EQ(after.substr(at, 4), theirs.substr(at, 4)) << "the other program's integer written over";
    }
}

// Another program rewrites a row's note with the same text in a block of its
// own: the row is the same (its note is), and our post of another field
// begun before goes in, the row keeping the block the other program wrote,
// not the one we read (a program that reuses freed blocks would give that
// one to another row's note).
TEST(DbfSameRow, APostKeepsTheMemoBlockTheFileHoldsNow) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TTempFolder dir;
        TDbfTable::Create(dir / "notas", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}, {"GRUPO", 'C', 2, 0}}, {});
        auto t = TDbfTable::Open(dir / "notas");
        AppendRow(*t, {{"N", "1"}, {"NOTA", "la nota"}});
        AppendRow(*t, {{"N", "2"}, {"NOTA", "otra nota"}});
        const std::vector<char> asRead = RecordOf(*t, 1);
        OtherWriterWritesInOurTick(writer, t->FileName(), {"update:1:NOTA=la nota"});
        const std::string theirBlock =
            ReadBytes(t->FileName()).substr(size_t(t->State().HeaderLength) + size_t(t->Field(1).Offset), 10);
        ASSERT_NE(theirBlock, std::string(asRead.data() + t->Field(1).Offset, 10))
            << "the note in the same block";
        EXPECT_EQ(Outcome([&] { t->Update(1, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data()); }),
                  "ok");
        const std::string after = ReadBytes(t->FileName());
        EXPECT_EQ(after.substr(size_t(t->State().HeaderLength) + size_t(t->Field(1).Offset), 10), theirBlock);
        std::string rows;
        ASSERT_EQ(OtherWriterReads(writer, t->FileName(), {"N", "NOTA", "GRUPO"}, rows), 0) << rows;
        EXPECT_EQ(rows, "1|la nota|B\n2|otra nota|\n");
    }
}

// A batch writes its notes where the memo file ends when it ends, and puts
// each block in the row and field it belongs to, only there: another
// program's note appended meanwhile for a row the batch does not change
// stays that row's; one for a row the batch changes refuses the batch,
// their note kept. A copy of a row taken during the batch (a screen's
// window) reads the batch's note after it, and an edit begun from it goes
// in as our own row's.
TEST(DbfSameRow, ABatchsNotesGoToTheirRowsAlone) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    for (const char* writer : OtherWriters)
        for (const bool sameRow : {false, true}) {
            SCOPED_TRACE(std::string(writer) + (sameRow ? ", their note for a row of the batch" : ""));
            TTempFolder dir;
            TDbfTable::Create(dir / "notas", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}}, {});
            auto t = TDbfTable::Open(dir / "notas");
            for (int n = 1; n <= 3; ++n)
                AppendRow(*t, {{"N", std::to_string(n)}, {"NOTA", "nota " + std::to_string(n)}});
            t->BeginHold(true);
            const std::vector<char> first = RecordOf(*t, 1);
            std::vector<char> mine = first;
            const TDbfMemoTexts ours{{1, "OURS-for-row-1"}};
            t->Update(1, mine.data(), first.data(), &ours);
            const std::vector<char> window = RecordOf(*t, 1);  // a copy taken during the batch
            OtherWriterWritesNow(writer, t->FileName(),
                                 {sameRow ? "update:1:NOTA=SUYA" : "update:3:NOTA=SUYA"});
            const std::string before = ReadBytes(t->FileName());
            const std::string outcome = Outcome([&] { t->EndHold(); });
            std::string rows;
            ASSERT_EQ(OtherWriterReads(writer, t->FileName(), {"N", "NOTA"}, rows), 0) << rows;
            if (sameRow) {
                EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
                EXPECT_EQ(ReadBytes(t->FileName()), before);
                EXPECT_EQ(rows, "1|SUYA\n2|nota 2\n3|nota 3\n");
                continue;
            }
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(rows, "1|OURS-for-row-1\n2|nota 2\n3|SUYA\n");
            EXPECT_EQ(t->GetMemo(window.data(), 1), "OURS-for-row-1");
            EXPECT_EQ(t->GetMemo(RecordOf(*t, 3).data(), 1), "SUYA");
            const std::vector<char> edited = WithText(*t, window, "N", "11");
            EXPECT_EQ(Outcome([&] { t->Update(1, edited.data(), window.data()); }), "ok");
            ASSERT_EQ(OtherWriterReads(writer, t->FileName(), {"N", "NOTA"}, rows), 0) << rows;
            EXPECT_EQ(rows, "11|OURS-for-row-1\n2|nota 2\n3|SUYA\n");
        }
}

// A batch that changes a row's notes in two steps compares each note, at its
// end, with the text its first change began from: the same note changed
// twice goes in; a second note that another program wrote again in place
// meanwhile (its block unchanged) refuses the batch, their note kept.
TEST(DbfSameRow, EachNoteABatchChangesIsComparedWithItsFirstText) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    for (const bool theirs : {false, true}) {
        SCOPED_TRACE(theirs ? "the second note written again in place" : "one note changed twice");
        TTempFolder dir;
        TDbfTable::Create(dir / "notas", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}, {"OTRA", 'M', 10, 0}}, {});
        auto t = TDbfTable::Open(dir / "notas");
        AppendRow(*t, {{"N", "1"}, {"NOTA", "nota uno"}, {"OTRA", "otra uno"}});
        t->BeginHold(true);
        const std::vector<char> first = RecordOf(*t, 1);
        const TDbfMemoTexts firstNote{{1, "primera"}}, firstAsRead{{1, "nota uno"}};
        t->Update(1, first.data(), first.data(), &firstNote, &firstAsRead);
        const std::vector<char> window = RecordOf(*t, 1);
        const TDbfMemoTexts second = theirs ? TDbfMemoTexts{{2, "segunda"}} : TDbfMemoTexts{{1, "segunda"}};
        const TDbfMemoTexts secondAsRead =
            theirs ? TDbfMemoTexts{{2, "otra uno"}} : TDbfMemoTexts{{1, "primera"}};
        t->Update(1, window.data(), window.data(), &second, &secondAsRead);
        const std::string dbt = (dir / "notas.dbt");
        if (theirs) {
            std::string memos = ReadBytes(dbt);
            memos.replace(memos.find("otra uno"), 8, "SUYA uno");
            WriteBytes(dbt, memos);
        }
        const std::string outcome = Outcome([&] { t->EndHold(); });
        std::string rows;
        ASSERT_EQ(OtherWriterReads("python3-dbf", t->FileName(), {"N", "NOTA", "OTRA"}, rows), 0) << rows;
        if (theirs) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
            EXPECT_EQ(rows, "1|nota uno|SUYA uno\n");
        } else {
            EXPECT_EQ(outcome, "ok");
            EXPECT_EQ(rows, "1|segunda|otra uno\n");
        }
    }
}

// A memo field of another program's table narrower than ten digits: a
// batch whose notes would get blocks the field's digits cannot hold is
// refused whole, nothing written (no digits before the field); one whose
// last note gets the field's last block, 99, is written whole.
TEST(DbfSameRow, ABatchsNotesAreTakenUpToTheLastBlockTheirFieldHolds) {
    const struct {
        const char* What;
        size_t Big;  // the first note's length, from block 95
        bool Taken;
    } cases[] = {
        {"blocks 95 to 100, the second note at 101: past the field's 99", 3000, false},
        {"blocks 95 to 98, the second note at 99: the field's last", 2000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempFolder dir;
        TDbfTable::Create(dir / "t", {{"A", 'C', 4, 0}, {"M", 'C', 2, 0}}, {});
        {
            auto t = TDbfTable::Open(dir / "t");
            AppendRow(*t, {{"A", "uno"}});
        }
        // The second field made a memo of two digits, the table another
        // program's (our mark gone), its memo file 95 blocks long.
        std::string dbf = ReadBytes(dir / "t.dbf");
        dbf[0] = char(0x83);
        dbf[24] = dbf[25] = 0;
        dbf[32 + 32 + 11] = 'M';
        WriteBytes(dir / "t.dbf", dbf);
        std::string dbt(95 * 512, '\0');
        dbt[0] = 95;
        WriteBytes(dir / "t.dbt", dbt);
        auto t = TDbfTable::Open(dir / "t");
        ASSERT_EQ(t->Field(1).Type, 'M');
        const std::string table = ReadBytes(t->FileName()), memos = ReadBytes(dir / "t.dbt");
        t->BeginHold(true);
        const std::vector<char> row = RecordOf(*t, 1);
        const TDbfMemoTexts big{{1, std::string(c.Big, 'x')}};
        t->Update(1, row.data(), row.data(), &big);
        std::vector<char> added(row);
        const TDbfMemoTexts more{{1, "y"}};
        t->Append(added.data(), &more);
        const std::string outcome = Outcome([&] { t->EndHold(); });
        if (c.Taken) {
            EXPECT_EQ(outcome, "ok");
            t.reset();
            t = TDbfTable::Open(dir / "t", dbfReadOnly);
            ASSERT_EQ(t->PhysicalCount(), 2u);
            // The notes' blocks, in the field's two digits after the flag and A.
            EXPECT_EQ(std::string(RecordOf(*t, 1).data() + 5, 2), "95");
            EXPECT_EQ(std::string(RecordOf(*t, 2).data() + 5, 2), "99");
            EXPECT_EQ(t->GetMemo(RecordOf(*t, 2).data(), 1), "y");
            continue;
        }
        EXPECT_EQ(Code(outcome), std::to_string(dbeValueRange)) << outcome;
        EXPECT_NE(outcome.find("no admite m\xE1s memos en el campo M"), std::string::npos) << outcome;
        EXPECT_EQ(ReadBytes(t->FileName()), table);
        EXPECT_EQ(ReadBytes(dir / "t.dbt"), memos);
    }
}

// A batch over two tables whose write fails on the second (a full disk, a
// share gone) puts back what it wrote in the first: both tables are byte for
// byte as they were, and the second's error is raised as it came. Where the
// first cannot be put back either, the message names it.
TEST(DbfSameRow, ABatchThatCannotWriteATableKeepsNoneOfIt) {
    for (const bool undoFails : {false, true}) {
        SCOPED_TRACE(undoFails ? "the first table cannot be put back" : "put back");
        TTempFolder dir;
        TFailingFs fs;
        fs.Table = "b";
        for (const char* name : {"a", "b"}) {
            TDbfTable::Create(dir / name, {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}}, {{"N", "N"}}, &fs);
            auto t = TDbfTable::Open(dir / name, dbfReadWrite, &fs);
            for (int n = 1; n <= 5; ++n) AppendRow(*t, {{"N", std::to_string(n)}, {"NOTA", "nota"}});
        }
        auto a = TDbfTable::Open(dir / "a", dbfReadWrite, &fs),
             b = TDbfTable::Open(dir / "b", dbfReadWrite, &fs);
        const std::string aBefore = ReadBytes(a->FileName()), aMemos = ReadBytes(dir / "a.dbt"),
                          bBefore = ReadBytes(b->FileName());
        a->BeginHold(true);
        b->BeginHold(true);
        for (auto* t : {a.get(), b.get()}) {
            const std::vector<char> row = RecordOf(*t, 2);
            const TDbfMemoTexts note{{1, "nueva"}};
            t->Update(2, WithText(*t, row, "N", "20").data(), row.data(), &note);
            std::vector<char> added = Row(*t, {{"N", "6"}});
            t->Append(added.data());
            t->Delete(4, RecordOf(*t, 4).data());
        }
        fs.Refusing = true;
        if (undoFails) fs.Then = "a";
        const std::string outcome = Outcome([&] { TDbfTable::EndHolds({a.get(), b.get()}); });
        fs.Refusing = false;
        EXPECT_EQ(ReadBytes(b->FileName()), bBefore);
        if (undoFails) {
            EXPECT_EQ(Code(outcome), std::to_string(dbeInterrupted)) << outcome;
            EXPECT_NE(outcome.find("Este proceso no se ha guardado entero (tablas a, b)"), std::string::npos)
                << outcome;
            EXPECT_NE(outcome.find("no se ha podido deshacer lo ya escrito en la tabla a,"),
                      std::string::npos)
                << outcome;
            continue;
        }
        EXPECT_EQ(outcome, std::to_string(dbeIO) + " No se puede escribir: no queda espacio en el disco");
        EXPECT_EQ(ReadBytes(a->FileName()), aBefore);
        EXPECT_EQ(ReadBytes(dir / "a.dbt"), aMemos);
        EXPECT_EQ(Snapshot(*a).size(), 5u);
        EXPECT_EQ(CheckOrdersAgainstSort(*a), std::vector<std::string>{});
    }
}

// A file time in the future (a server whose clock runs ahead), or any
// other: a time costs one reading of the rows at most, once its tick is
// over by the program's own count (none within it); after that a reader's
// look is a look (a stat and the header), however often it comes.
TEST(DbfSameRow, ATimeCostsOneReadingOfTheRowsAtMost) {
    for (const int offset : {3600, 0, -3600}) {
        SCOPED_TRACE("the file's time " + std::to_string(offset) + " s from now");
        TTempFolder dir;
        TCountingFs fs;
        MakeStudents(dir / "alum", 3000, &fs);
        FileTimeFromNow(TDbfTable::Find(dir / "alum"), offset);
        auto t = TDbfTable::Open(dir / "alum", dbfReadWrite, &fs);
        const uint64_t rows = 3000 * uint64_t(t->RecordLength());
        TDbfCursor c(t);
        ASSERT_TRUE(c.First());
        // Within the tick a look reads no row.
        OurClockMoves(DbfCoarsestTick / 2);
        const uint64_t inTick = fs.RecordBytes;
        ASSERT_TRUE(c.First());
        EXPECT_EQ(fs.RecordBytes, inTick) << "the rows read within the tick";
        std::vector<uint64_t> read;
        for (int look = 0; look < 4; ++look) {
            OurTickEnds();
            const uint64_t before = fs.RecordBytes;
            ASSERT_TRUE(c.First());
            read.push_back(fs.RecordBytes - before);
        }
        EXPECT_LE(read[0], rows + uint64_t(t->RecordLength()));
        EXPECT_EQ(read[1], 0u);
        EXPECT_EQ(read[2], 0u);
        EXPECT_EQ(read[3], 0u);
    }
}

// The tick of a time lasts until DbfCoarsestTick has gone by since this
// program first took it, by its own count. A reading of the rows owed for an
// earlier time, made once that one's tick is over but within the tick of the
// time a write of ours gave the file since, leaves that tick owed: another
// program's write later in it, keeping the time, is taken in once it is
// over (settling at that reading would never take it in).
TEST(DbfSameRow, ATicksWritesAreTakenInUntilItIsOver) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    auto t = TDbfTable::Open(dir / "alum");
    const std::string dbf = t->FileName();
    TDbfCursor c(t);
    ASSERT_TRUE(c.First());
    OtherWriterWritesInOurTick("python3-dbf", dbf, {"update:5:NOMBRE=Primera"});
    OurClockMoves(DbfCoarsestTick * 3 / 4);
    const std::vector<char> one = RecordOf(*t, 1);
    t->Update(1, WithText(*t, one, "GRUPO", "A").data(), one.data());
    OurClockMoves(DbfCoarsestTick / 4);
    ASSERT_TRUE(c.First());
    EXPECT_EQ(Field(*t, 5, "NOMBRE"), "Primera");
    OtherWriterWritesInOurTick("python3-dbf", dbf, {"update:6:NOMBRE=Segunda"});
    OurClockMoves(DbfCoarsestTick * 3 / 4 + 1);
    ASSERT_TRUE(c.First());
    EXPECT_EQ(Field(*t, 6, "NOMBRE"), "Segunda");
}

// Whole records past the header's count are no rows: a row another program
// removed by lowering the count never shows again, and our next append goes
// over it (it never becomes a row for any reader).
TEST(DbfSameRow, ARowRemovedByLoweringTheCountNeverComesBack) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    TTempFolder dir;
    MakeStudents(dir / "alum", 30);
    auto t = TDbfTable::Open(dir / "alum");
    const std::string dbf = t->FileName();
    TDbfCursor c(t);
    ASSERT_EQ(c.RecordCount(), 30u);
    InOurTick(dbf, [&] {
        std::string said;
        ASSERT_EQ(
            RunCommand("printf '\\035' | dd of=" + ShellWord(dbf) + " bs=1 seek=4 conv=notrunc status=none",
                       said),
            0)
            << said;
    });
    OurTickEnds();
    ASSERT_TRUE(c.First());
    EXPECT_EQ(c.RecordCount(), 29u);
    AppendRow(*t, {{"N", "31"}, {"EXPED", "E1031"}, {"NOMBRE", "Nuevo"}});
    EXPECT_EQ(t->PhysicalCount(), 30u);
    for (const char* reader : OtherWriters) {
        std::string rows;
        ASSERT_EQ(OtherWriterReads(reader, dbf, {"N", "NOMBRE"}, rows), 0) << rows;
        EXPECT_EQ(rows.find("30|"), std::string::npos) << reader;
        EXPECT_NE(rows.find("29|Alumno 29\n31|Nuevo\n"), std::string::npos) << reader << rows;
    }
}

// A post that read a row's note as empty (no block yet) goes in while the
// file's row has no note either: an empty note is the same note, not one
// that cannot be read.
TEST(DbfSameRow, APostOfARowWhoseNoteWasEmptyGoesIn) {
    TTempFolder dir;
    TDbfTable::Create(dir / "notas", {{"N", 'N', 4, 0}, {"NOTA", 'M', 10, 0}, {"GRUPO", 'C', 2, 0}}, {});
    auto t = TDbfTable::Open(dir / "notas");
    AppendRow(*t, {{"N", "1"}});
    const std::vector<char> asRead = RecordOf(*t, 1);
    const TDbfMemoTexts notesAsRead{{1, ""}};
    EXPECT_EQ(Outcome([&] {
                  t->Update(1, WithText(*t, asRead, "GRUPO", "B").data(), asRead.data(), nullptr,
                            &notesAsRead);
              }),
              "ok");
    const size_t at = size_t(t->State().HeaderLength) + size_t(t->Field(2).Offset);
    EXPECT_EQ(ReadBytes(t->FileName()).substr(at, 2), "B ");
}

// Where a row is now, looked for along its key among many rows of that key
// (or along every record): only the records whose keys in the orders held
// are the row's are read, and every record that holds it is found, in the
// cursor's order, and none that its filter hides. 400 wide rows, half of
// them of group A; record 250 (of group A) and a copy of it at 390 are the
// row; a row of a name no record holds is found nowhere. With the cursor's
// order alone held, every record of group A may hold it.
TEST(DbfSameRow, ARowIsLookedForAmongTheRecordsThatMayHoldItAlone) {
    TTempFolder dir;
    TDbfTable::Create(dir / "w",
                      {{"N", 'N', 8, 0}, {"NAME", 'C', 10, 0}, {"GRUPO", 'C', 2, 0}, {"TEXT", 'C', 200, 0}},
                      {{"GRUPO", "GRUPO"}, {"NAME", "NAME"}, {"N", "N"}});
    {
        auto t = TDbfTable::Open(dir / "w");
        for (int i = 1; i <= 400; ++i) {
            const int n = i == 390 ? 250 : i;
            AppendRow(*t, {{"N", std::to_string(n)},
                           {"NAME", "Nombre" + std::to_string(n)},
                           {"GRUPO", n % 2 ? "B" : "A"},
                           {"TEXT", std::string(150, char('a' + n % 26))}});
        }
    }
    struct TCase {
        const char* Name;
        const char* Along;  // the cursor's order ("" for record order)
        bool HoldAll;       // every order held, or the cursor's alone
        bool Filtered;      // the row hidden by a filter
        bool Changed;       // the row looked for has a name no record has
        std::vector<uint32_t> Found;
    };
    for (const TCase& k : {TCase{"along GRUPO", "GRUPO", true, false, false, {250, 390}},
                           TCase{"along GRUPO, its order alone held", "GRUPO", false, false, false, {}},
                           TCase{"along GRUPO, the row hidden", "GRUPO", true, true, false, {}},
                           TCase{"along GRUPO, a row no record holds", "GRUPO", true, false, true, {}},
                           TCase{"in record order", "", true, false, false, {250, 390}},
                           TCase{"in record order, a row no record holds", "", true, false, true, {}}}) {
        SCOPED_TRACE(k.Name);
        TCountingFs fs;
        auto t = TDbfTable::Open(dir / "w", dbfReadOnly, &fs);
        std::vector<char> row = RecordOf(*t, 250);
        if (k.Changed) row = WithText(*t, row, "NAME", "Otro");
        for (const char* tag : {"GRUPO", "NAME", "N"}) {
            if (!k.HoldAll && std::string(tag) != k.Along) continue;
            TDbfCursor holds(t);
            holds.SetOrder(t->FindTag(tag));
            holds.First();
        }
        TDbfCursor c(t);
        c.SetOrder(*k.Along ? t->FindTag(k.Along) : -1);
        if (k.Filtered) c.AddFilter([&](const char* Record) { return t->GetText(Record, 0) != "250"; });
        // Along GRUPO from the first record of group A, as a seek of its key lands.
        ASSERT_TRUE(*k.Along ? c.Seek(t->KeyOf(c.Order(), row.data()), dbfSeekNearest) : c.First());
        ASSERT_NE(c.RecNo(), 250u);
        t->State().Cache.Drop();
        fs.RecordBytes = 0;
        std::vector<uint32_t> found;
        while (c.NextLike(row.data())) found.push_back(c.RecNo());
        std::vector<uint32_t> expected = k.Found;
        if (!k.HoldAll)
            for (uint32_t r = 4; r <= 400; r += 2) expected.push_back(r);
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(c.Eof());
        // Records of other keys held are passed over unread: a page for each
        // record found (or hidden) at most, where a walk of every row of
        // group A reads them all.
        const uint64_t page = TDbfRecordCache::PageBytes;
        if (k.HoldAll) EXPECT_LE(fs.RecordBytes, (k.Filtered ? 2 : k.Found.size()) * page);
        else EXPECT_GT(fs.RecordBytes, 5 * page);
    }
}
