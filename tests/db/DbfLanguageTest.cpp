// The language-driver byte of a table's header: which code page each mark
// names, and a mark written into a table another program made.
#include <gtest/gtest.h>

#include <sstream>

#include "DbTestSupport.h"
#include "platform/db/DbfLanguage.h"
#include "platform/db/DbfTableState.h"
#include "tests/support/OutsideTools.h"

// Every mark python3-dbf gives a code page names the same one here. Its
// "plain ASCII" for a table without a mark is, here, the program's own
// Windows-1252; the marks it has no code page for name none.
TEST(DbfLanguage, EveryMarkAnotherDbaseWriterKnowsNamesTheSameCodePage) {
    const std::string python = PythonWith("dbf");
    ZELMOR_NEED_TOOL(!python.empty(), "python3-dbf");
    std::string marcas;
    ASSERT_EQ(RunCommand(python + " -c " +
                             ShellWord("import dbf\n"
                                       "for k, (c, d) in sorted(dbf.code_pages.items()): print(k, c)\n"),
                         marcas),
              0);
    const std::map<std::string, int> mac = {
        {"mac_roman", 10000}, {"mac_cyrillic", 10007}, {"mac_latin2", 10029}, {"mac_greek", 10006}};
    std::istringstream lineas(marcas);
    int vistas = 0;
    for (std::string linea; std::getline(lineas, linea); ++vistas) {
        std::istringstream partes(linea);
        int marca;
        std::string codec;
        partes >> marca >> codec;
        int esperada = 0;
        if (codec == "ascii") esperada = 1252;
        else if (codec.rfind("cp", 0) == 0) esperada = std::stoi(codec.substr(2));
        else if (mac.count(codec)) esperada = mac.at(codec);
        EXPECT_EQ(DbfCodePageOf(uint8_t(marca)), esperada) << linea;
    }
    EXPECT_GT(vistas, 50);
    for (uint8_t sin : {0x05, 0x20, 0x99, 0xFF}) EXPECT_EQ(DbfCodePageOf(sin), 0) << int(sin);
}

// Our tables carry 0x57. A mark set on a table another program made goes
// into its header at once and changes nothing else of the file.
TEST(DbfLanguage, TheMarkIsReadAndWrittenInTheHeader) {
    TTempFolder dir;
    TDbfTable::Create(dir / "nuestra", {{"NOMBRE", 'C', 20, 0}}, {});
    EXPECT_EQ(TDbfTable::Open(dir / "nuestra")->LanguageDriver(), DbfLanguageAnsi);

    // A dBase III table as another program writes it: one field, one row, no mark.
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[4] = 1;
    bytes[8] = 65;
    bytes[10] = 21;
    std::string campo(32, '\0');
    campo.replace(0, 6, "NOMBRE");
    campo[11] = 'C';
    campo[16] = 20;
    bytes += campo + "\r" +
             " Ib\xE1\xF1"
             "ez" +
             std::string(14, ' ') + "\x1A";
    WriteBytes(dir / "ajena.dbf", bytes);
    {
        auto t = TDbfTable::Open(dir / "ajena");
        EXPECT_EQ(t->LanguageDriver(), 0);
        t->SetLanguageDriver(0x02);
        EXPECT_EQ(t->LanguageDriver(), 0x02);
        EXPECT_EQ(uint8_t(ReadBytes(dir / "ajena.dbf")[29]), 0x02) << "written at once";
    }
    const std::string despues = ReadBytes(dir / "ajena.dbf");
    EXPECT_EQ(despues.substr(32), bytes.substr(32));
    EXPECT_EQ(TDbfTable::Open(dir / "ajena")->LanguageDriver(), 0x02);
    auto soloLectura = TDbfTable::Open(dir / "ajena", dbfReadOnly);
    EXPECT_THROW(soloLectura->SetLanguageDriver(0x57), EDBEngineError);
    // The mark the table already has is no change: nothing to write, so a
    // table open for reading takes it too, and the file stays as it is.
    EXPECT_NO_THROW(soloLectura->SetLanguageDriver(0x02));
    EXPECT_EQ(ReadBytes(dir / "ajena.dbf"), despues);
}

// A code page set on a table of ours goes into the check of its structure
// with the mark: the header says the table is ours by the same sum a table
// made with that code page carries, not by the leniency the opening keeps
// for another program that changes the mark alone. A table with tags and one
// without, each set twice over one opening.
TEST(DbfLanguage, AMarkSetOnOurTableIsCheckedWithItsStructure) {
    struct TCase {
        const char* Name;
        std::vector<TDbfIndexSpec> Tags;
    };
    for (const TCase& c : {TCase{"sin", {}}, TCase{"con", {{"NOMBRE", "NOMBRE"}}}}) {
        TTempFolder dir;
        TDbfTable::Create(dir / c.Name, {{"NOMBRE", 'C', 20, 0}}, c.Tags);
        auto t = TDbfTable::Open(dir / c.Name);
        for (const uint8_t mark : {uint8_t(0x02), uint8_t(0x64)}) {
            t->SetLanguageDriver(mark);
            const std::string bytes = ReadBytes(dir / (std::string(c.Name) + ".dbf"));
            const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
            ASSERT_EQ(h[29], mark) << c.Name;
            const std::vector<uint8_t> descriptors(h + 32, h + 64);
            EXPECT_EQ(DbfGet32(h + 20), DbfParts::StructureChecksum(h, descriptors))
                << c.Name << " " << int(mark);
        }
    }
}
