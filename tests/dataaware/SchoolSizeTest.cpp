// The searches and filters on a school of 3,000 students, against a walk of
// every record: faults of index levels and of clones only show at this size.
#include <gtest/gtest.h>

#include <algorithm>

#include "LibraryTestSupport.h"
#include "dataaware/Wwlocate.h"
#include "dataaware/Wwtable.h"
#include "dataaware/wwhelpers.h"
#include "platform/db/DbfTable.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "tests/support/OutsideTools.h"
#include "tools/SampleSchool.h"

namespace {

class SchoolSize : public DataAwareFixture {
protected:
    TwwTable* Alum = nullptr;
    void SetUp() override {
        DataAwareFixture::SetUp();
        const TEscuelaEjemplo school = GeneraEscuela(SemillaEjemplo, 3000);
        EscribeIntercambio(school.Intercambio, "C:\\QTEMP");
        PreparaCarpetaDatos(school, "C:\\QTEMP", "C:\\GRANDE");
        Alum = NewComponent<TwwTable>(Form);
        Alum->SetDatabaseName("C:\\GRANDE");
        Alum->SetTableName("alum");
        Alum->Open();
        Alum->UseIndexForFields("NOMBRE");
    }
    // The bookmark of the first record in the table's order that Matches, by a walk.
    TBookmark FirstByWalk(const std::function<bool(const AnsiString&)>& Matches) {
        for (Alum->First(); !Alum->Eof(); Alum->Next())
            if (Matches(Alum->FieldByName("NOMBRE")->AsString())) return Alum->GetBookmark();
        return {};
    }
};

TEST_F(SchoolSize, SearchesFindTheFirstMatchInOrder) {
    ASSERT_EQ(Alum->RecordCount(), 3000);
    EXPECT_EQ(Alum->IndexName(), "NOMBRE");
    std::vector<AnsiString> names = Column(Alum, "NOMBRE");
    ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (size_t i = 0; i < names.size(); i += 97) {
        const AnsiString prefix = names[i].substr(0, 4);
        const AnsiString middle = AnsiUpperCase(names[i].substr(2, 3));
        SCOPED_TRACE(names[i]);
        TBookmark expected =
            FirstByWalk([&](const AnsiString& Name) { return Name.compare(0, prefix.size(), prefix) == 0; });
        ASSERT_TRUE(IncrementalIndexSearch(Alum, prefix, 0));
        EXPECT_EQ(Alum->GetBookmark(), expected);
        ASSERT_TRUE(FindFieldValue(true, Alum, "NOMBRE", prefix, mtPartialMatchStart, true, false));
        EXPECT_EQ(Alum->GetBookmark(), expected);
        expected = FirstByWalk(
            [&](const AnsiString& Name) { return AnsiUpperCase(Name).find(middle) != AnsiString::npos; });
        ASSERT_TRUE(FindFieldValue(true, Alum, "NOMBRE", middle, mtPartialMatchAny, false, false));
        EXPECT_EQ(Alum->GetBookmark(), expected);
    }
}

TEST_F(SchoolSize, FilterBlocksKeepWhatTheEngineKeeps) {
    std::vector<AnsiString> courses;
    {
        TwwTable* cursos = NewComponent<TwwTable>(Form);
        cursos->SetDatabaseName("C:\\GRANDE");
        cursos->SetTableName("cursos");
        courses = Column((cursos->Open(), cursos), "TNC");
        cursos->Free();
    }
    ASSERT_GE(courses.size(), 6u);
    TTable* plain = NewComponent<TTable>(Form);
    plain->SetDatabaseName("C:\\GRANDE");
    plain->SetTableName("alum");
    plain->Open();
    int total = 0;
    for (const AnsiString& course : courses) {
        TStringList lines;
        lines.Add("TNC = \"" + course + "\"");
        lines.Add("REPITE = F");
        Alum->SetwwFilter(&lines);
        FilterEqual(*plain, "TNC", course);
        int repeaters = 0, count = 0;
        for (plain->First(); !plain->Eof(); plain->Next()) {
            ++count;
            if (plain->FieldByName("REPITE")->AsBoolean()) ++repeaters;
        }
        EXPECT_EQ(Alum->RecordCount(), count - repeaters) << course;
        total += count;
    }
    EXPECT_EQ(total, 3000);
}

// Another program (python3-dbf, a process of its own) deletes the third row
// and packs while the screen, one change posted, stands on a student far
// down the names, past the first pages of the index and of the records: the
// delete is refused, naming that student, the screen stands on the student
// at its new record, and the delete repeated takes that student, not the
// one who moved into its old record.
TEST_F(SchoolSize, ADeleteAfterAnotherProgramPacksTakesTheStudentTheScreenShows) {
    ZELMOR_NEED_TOOL(OtherWriterAvailable("python3-dbf"), "python3-dbf");
    Alum->Edit();
    Alum->FieldByName("GRUPO")->SetAsString("A");
    Alum->Post();
    Alum->SetRecNo(2500);
    const AnsiString name = Alum->FieldByName("NOMBRE")->AsString(),
                     exped = Alum->FieldByName("EXPED")->AsString();
    const uint32_t record = TDataSet::RecNoOfBookmark(Alum->GetBookmark());
    ASSERT_GT(record, 3u);
    AnsiString next;  // the student of the record after it, who moves into it
    {
        TTempTable physical = OpenTempTable("C:\\GRANDE", "alum");
        physical->SetRecNo(int(record) + 1);
        next = physical->FieldByName("EXPED")->AsString();
    }
    std::string said;
    ASSERT_EQ(
        OtherWriterWrites("python3-dbf", TDbfTable::Find(Alum->TablePath()), {"delete:3", "pack"}, said), 0)
        << said;
    try {
        Alum->Delete();
        ADD_FAILURE() << "deleted the student who moved into the record";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), dbeRowChanged);
        EXPECT_NE(e.Message().find("(N "), AnsiString::npos) << e.Message();
        EXPECT_NE(e.Message().find("EXPED " + exped + ", NOMBRE " + name + ")"), AnsiString::npos)
            << e.Message();
    }
    EXPECT_EQ(Alum->RecordCount(), 2999);
    EXPECT_EQ(Alum->FieldByName("EXPED")->AsString(), exped);
    EXPECT_EQ(TDataSet::RecNoOfBookmark(Alum->GetBookmark()), record - 1);
    Alum->Delete();
    EXPECT_EQ(Alum->RecordCount(), 2998);
    EXPECT_FALSE(Alum->Locate("EXPED", exped, {}));
    EXPECT_TRUE(Alum->Locate("EXPED", next, {}));
}
}  // namespace
