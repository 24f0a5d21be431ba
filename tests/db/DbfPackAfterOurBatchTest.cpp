// Another dBase program (python3-dbf, Perl XBase) packs the sample school's
// students right after a batch of ours wrote its rows, as the placing writes
// the groups of a course, before the batch's session ends or while it ends.
// The session writes no count: the header counts what the pack left, both
// programs read every student once with the group we gave it, and the index
// our session leaves holds the rows the file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"

namespace {

// The students, by EXPED, with their group, as Reader reads them.
std::string Groups(const char* Reader, const std::string& Dbf) {
    std::string rows;
    EXPECT_EQ(OtherWriterReads(Reader, Dbf, {"EXPED", "GRUPO"}, rows), 0) << Reader << ": " << rows;
    return rows;
}

// The batch of ours on a copy of the sample's students, one of them
// deleted by Writer, which then packs at the moment Lands puts its pack.
void PackedAt(const std::function<void(TInterposedFs& Fs, const std::function<void()>& Pack)>& Lands) {
    for (const char* writer : OtherWriters) {
        SCOPED_TRACE(writer);
        TTempFolder dir;
        for (const char* file : {"alum.dbf", "alum.mdx"})
            std::filesystem::copy_file(std::filesystem::path(ZELMOR_SOURCE_DIR) / "samples" / "datos" / file,
                                       dir / file);
        const std::string dbf = dir / "alum.dbf";
        OtherWriterWritesNow(writer, dbf, {"delete:3"});
        // What the batch and the pack are meant to leave: the students of
        // records 10 to 20 in group Q, the deleted one gone.
        std::string meant;
        {
            TTempFolder aside;
            std::filesystem::copy_file(dbf, aside / "alum.dbf");
            std::vector<std::string> steps;
            for (int r = 10; r <= 20; ++r) steps.push_back("update:" + std::to_string(r) + ":GRUPO=Q");
            steps.push_back("pack");
            OtherWriterWritesNow(writer, aside / "alum.dbf", steps);
            meant = Groups(writer, aside / "alum.dbf");
        }
        TInterposedFs fs;
        bool packed = false;
        {
            auto t = TDbfTable::Open(dbf, dbfReadWrite, &fs);
            const int grupo = t->FieldIndex("GRUPO");
            t->BeginHold(true);
            std::vector<char> row(size_t(t->RecordLength())), asRead(row.size());
            for (uint32_t r = 10; r <= 20; ++r) {
                t->Read(r, asRead.data());
                row = asRead;
                t->SetText(row.data(), grupo, "Q");
                t->Update(r, row.data(), asRead.data());
            }
            Lands(fs, [&] {
                packed = true;
                OtherWriterWritesNow(writer, dbf, {"pack"});
            });
            EXPECT_EQ(Outcome([&] { t->EndHold(); }), "ok");
            EXPECT_TRUE(packed) << "no such moment of ours";
        }
        const TDbfTableEnd end = TDbfTable::MeasureEnd(dbf);
        EXPECT_FALSE(end.Damaged()) << end.Counted << " counted, " << end.Held << " held";
        EXPECT_EQ(end.Counted, 199u);
        for (const char* reader : OtherWriters) EXPECT_EQ(Groups(reader, dbf), meant) << reader;
        // The next opening makes the index from the rows where it does not
        // fit them, and its flush writes it.
        auto t = TDbfTable::Open(dbf, dbfReadWrite);
        t->Flush();
        EXPECT_EQ(t->CheckTags(), std::vector<AnsiString>{});
        EXPECT_EQ(CheckOrdersAgainstSort(*t), std::vector<std::string>{});
    }
}

}  // namespace

// The pack lands once the batch's rows are written, before its session
// ends: the session's end looks at the file first and writes the index of
// the rows as the pack left them.
TEST(DbfPackAfterOurBatch, APackBeforeTheSessionEndsLeavesItsCountOurGroupsAndATrueIndex) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    PackedAt([](TInterposedFs& Fs, const std::function<void()>& Pack) { Fs.AfterRecordWrite = Pack; });
}

// The pack lands right after the look the session's end takes, before it
// makes the index: the rows it would index are no longer in the file. The
// batch is written whole and the file is sound: the end raises nothing,
// writes no index of rows the file no longer holds (it is made again at
// the next opening) and no count over the pack's.
TEST(DbfPackAfterOurBatch, APackAsTheSessionEndsLeavesTheBatchWrittenWithoutAnError) {
    for (const char* writer : OtherWriters) ZELMOR_NEED_TOOL(OtherWriterAvailable(writer), writer);
    PackedAt([](TInterposedFs& Fs, const std::function<void()>& Pack) {
        Fs.AfterRecordWrite = [&Fs, Pack] { Fs.AfterHeaderRead = Pack; };
    });
}
