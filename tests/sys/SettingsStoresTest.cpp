#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "SysFixture.h"
#include "platform/rtl/Regional.h"
#include "platform/rtl/StringList.h"
#include "platform/sys/IniFiles.h"
#include "platform/sys/Registry.h"
#include "rtl/LinesOf.h"

namespace fs = std::filesystem;
using IniTest = SysFixture;
using RegistryTest = SysFixture;

TEST_F(IniTest, ValuesRoundTripAndKeepFileOrder) {
    Touch(DriveC / "cfg.ini", "; comentario\r\n[Nombres]\nzeta=1\r\nalfa = 2\n\n[Otra]\nx=y\n");
    {
        TIniFile ini("C:\\CFG.INI");
        EXPECT_EQ(ini.ReadString("nombres", "ALFA", "?"), "2");
        ini.WriteString("Nombres", "medio", "Atenci\xF3n");
        ini.WriteInteger("Nueva", "n", -5);
        ini.WriteBool("Nueva", "b", true);
    }
    TIniFile ini("C:\\cfg.ini");
    TStringList l;
    ini.ReadSectionValues("NOMBRES", l);
    EXPECT_EQ(Lines(l), (V{"zeta=1", "alfa=2", "medio=Atenci\xF3n"}));
    ini.ReadSection("Nombres", l);
    EXPECT_EQ(Lines(l), (V{"zeta", "alfa", "medio"}));
    ini.ReadSections(l);
    EXPECT_EQ(Lines(l), (V{"Nombres", "Otra", "Nueva"}));
    EXPECT_EQ(ini.ReadInteger("Nueva", "n", 0), -5);
    EXPECT_TRUE(ini.ReadBool("Nueva", "b", false));
    EXPECT_TRUE(ini.SectionExists("otra"));
    EXPECT_TRUE(ini.ValueExists("Otra", "X"));
    EXPECT_FALSE(ini.ValueExists("Otra", "z"));
    // The comment and the blank line stay where they were.
    EXPECT_EQ(Contents(DriveC / "cfg.ini"),
              "; comentario\r\n[Nombres]\r\nzeta=1\r\nalfa=2\r\nmedio=Atenci\xF3n\r\n\r\n[Otra]\r\nx=y\r\n"
              "[Nueva]\r\nn=-5\r\nb=1\r\n");
    ini.EraseSection("OTRA");
    ini.DeleteKey("Nombres", "ZETA");
    EXPECT_FALSE(ini.SectionExists("Otra"));
    EXPECT_EQ(ini.ReadString("Nombres", "zeta", "gone"), "gone");
}

TEST_F(IniTest, NumbersAndQuotes) {
    Touch(User / "z.ini", "[s]\nhex=$1F\nox=0x10\nmal=12abc\nq=\"  con blancos  \"\nsq='a'\nf=2,5\n");
    TIniFile ini("z.ini");  // a bare name lives in the user folder
    EXPECT_EQ(ini.FileName().substr(ini.FileName().size() - 6), "\\z.ini");
    EXPECT_EQ(ini.ReadInteger("s", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("s", "ox", 0), 16);
    EXPECT_EQ(ini.ReadInteger("s", "mal", 7), 7);
    EXPECT_EQ(ini.ReadString("s", "q", ""), "  con blancos  ");
    EXPECT_EQ(ini.ReadString("s", "sq", ""), "a");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "f", 0), 2.5);
    TMemIniFile mem("z.ini");
    EXPECT_EQ(mem.ReadString("s", "q", ""), "\"  con blancos  \"");  // kept as written
}

// What other programs write for a yes or a no, and an empty text in quotes.
TEST_F(IniTest, BooleansAreAnyNumberButZeroAndEmptyQuotesAreAnEmptyText) {
    Touch(User / "b.ini", "[s]\nmenos=-1\ndos=2\ncero=0\nmal=si\nvacio=\"\"\nuna='\n");
    TIniFile ini("b.ini");
    EXPECT_TRUE(ini.ReadBool("s", "menos", false));
    EXPECT_TRUE(ini.ReadBool("s", "dos", false));
    EXPECT_FALSE(ini.ReadBool("s", "cero", true));
    EXPECT_TRUE(ini.ReadBool("s", "mal", true));
    EXPECT_FALSE(ini.ReadBool("s", "mal", false));
    EXPECT_EQ(ini.ReadString("s", "vacio", "?"), "");
    EXPECT_EQ(ini.ReadString("s", "una", "?"), "'");  // one quote has nothing to close it
}

// A section named with brackets is found again under that name, and a new
// value goes below the comment that opens a section with no values yet.
TEST_F(IniTest, SectionNamesWithBracketsAndSectionsOfOnlyAComment) {
    Touch(DriveC / "s.ini", "[Vac\xEDo]\r\n; se llena al guardar\r\n[Otra]\r\nx=1\r\n");
    TIniFile ini("C:\\s.ini");
    ini.WriteString("Curso [A]", "grupos", "3");
    ini.WriteString("Vac\xEDo", "n", "1");
    EXPECT_EQ(ini.ReadString("Curso [A]", "grupos", "?"), "3");
    TStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(Lines(l), (V{"Vac\xEDo", "Otra", "Curso [A]"}));
    EXPECT_EQ(Contents(DriveC / "s.ini"),
              "[Vac\xEDo]\r\n; se llena al guardar\r\nn=1\r\n[Otra]\r\nx=1\r\n[Curso [A]]\r\ngrupos=3\r\n");
}

// A file edited by hand indents its headers, keys and comments: the
// sections and values are found under their names, and an indented comment
// stays a comment, never a key.
TEST_F(IniTest, IndentedHeadersKeysAndCommentsReadAsTheyWouldUnindented) {
    Touch(DriveC / "i.ini", "  [Rejilla] \r\n\tAncho = 80\r\n   ; Alto=no es clave\r\n\t[Otra]\r\n  x=1\r\n");
    TIniFile ini("C:\\i.ini");
    TStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(Lines(l), (V{"Rejilla", "Otra"}));
    ini.ReadSection("Rejilla", l);
    EXPECT_EQ(Lines(l), (V{"Ancho"}));
    EXPECT_EQ(ini.ReadString("rejilla", "ancho", "?"), "80");
    EXPECT_EQ(ini.ReadString("Otra", "X", "?"), "1");
    // Writing a value keeps the comment's line as the file had it.
    ini.WriteString("Otra", "x", "2");
    EXPECT_EQ(Contents(DriveC / "i.ini"),
              "[Rejilla]\r\nAncho=80\r\n   ; Alto=no es clave\r\n[Otra]\r\nx=2\r\n");
}

TEST_F(IniTest, MemIniFileWritesOnlyOnUpdate) {
    TMemIniFile mem("Prefs.ini");
    mem.WriteString("Grid", "Width", "80");
    EXPECT_FALSE(fs::exists(User / "Prefs.ini"));
    EXPECT_EQ(mem.ReadString("grid", "width", ""), "80");
    mem.UpdateFile();  // makes the user folder as well
    EXPECT_EQ(Contents(User / "Prefs.ini"), "[Grid]\r\nWidth=80\r\n");
    TIniFile again("Prefs.ini");
    EXPECT_EQ(again.ReadString("Grid", "Width", ""), "80");
}

TEST_F(IniTest, UnwritableFileRaises) {
    Touch(DriveC / "fichero", "no es una carpeta");
    TIniFile ini("C:\\fichero\\x.ini");
    try {
        ini.WriteString("a", "b", "c");
        ADD_FAILURE();
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "No se puede escribir el archivo C:\\fichero\\x.ini");
    }
    EXPECT_EQ(ini.ReadString("a", "b", "none"), "none");
}

TEST_F(RegistryTest, ValuesSurviveAReadOfTheFile) {
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor\\Grid", true));
        r.WriteString("Titulo", "Atenci\xF3n = [l\xEDnea]\r\nsegunda");
        r.WriteInteger("Ancho", -120);
        const uint8_t bin[] = {0, 1, 0xFF, '\r', '\n'};
        r.WriteBinaryData("Datos", bin, sizeof bin);
        r.WriteString("", "por defecto");
        r.WriteString("@raro", "x");
    }
    ResetRegistryStore();  // read the file again
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\SOFTWARE\\zelmor\\grid", false));
    EXPECT_EQ(r.CurrentPath(), "SOFTWARE\\zelmor\\grid");
    EXPECT_EQ(r.ReadString("titulo"), "Atenci\xF3n = [l\xEDnea]\r\nsegunda");
    EXPECT_EQ(r.ReadInteger("ANCHO"), -120);
    EXPECT_EQ(r.ReadString(""), "por defecto");
    EXPECT_EQ(r.ReadString("@raro"), "x");
    uint8_t buf[8] = {};
    EXPECT_EQ(r.GetDataSize("Datos"), 5);
    EXPECT_EQ(r.ReadBinaryData("Datos", buf, sizeof buf), 5);
    EXPECT_EQ(buf[2], 0xFF);
    // A value missing, of another type or larger than the reader's room.
    for (const auto& [Name, Read] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"Datos", [&] { r.ReadBinaryData("Datos", buf, 2); }},
             {"Titulo", [&] { r.ReadInteger("Titulo"); }},
             {"nada", [&] { r.ReadInteger("nada"); }}}) {
        try {
            Read();
            ADD_FAILURE() << Name;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "El valor \xAB" + AnsiString(Name) +
                                       "\xBB del registro falta o no es del tipo esperado");
        }
    }
    EXPECT_EQ(r.ReadString("nada"), "");
    EXPECT_EQ(r.GetDataType("Ancho"), rdInteger);
    TStringList names;
    r.GetValueNames(names);
    EXPECT_EQ(Lines(names), (V{"Titulo", "Ancho", "Datos", "", "@raro"}));
}

// Texts that end in a line break, a control character or a backslash come
// back whole from the file, in the value and in its name.
TEST_F(RegistryTest, TextsEndingInEscapedCharactersSurviveAReadOfTheFile) {
    const char* const texts[] = {"l\xEDnea\r\n", "tab\t", "\x01", "ruta\\", "fin\x7F", "a="};
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor", true));
        for (const char* t : texts) r.WriteString(t, t);
    }
    ResetRegistryStore();  // read the file again
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    TStringList names;
    r.GetValueNames(names);
    EXPECT_EQ(Lines(names), V(std::begin(texts), std::end(texts)));
    for (const char* t : texts) EXPECT_EQ(r.ReadString(t), t) << t;
}

// Binary data is kept as two hexadecimal digits a byte, the high digit first.
TEST_F(RegistryTest, BinaryDataIsKeptHighDigitFirst) {
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor", true));
        const uint8_t bin[] = {0x01, 0x2A, 0xF0};
        r.WriteBinaryData("Datos", bin, sizeof bin);
    }
    EXPECT_EQ(Contents(User / "registry.ini"),
              "[HKEY_CURRENT_USER]\r\n[HKEY_CURRENT_USER\\\\Software]\r\n"
              "[HKEY_CURRENT_USER\\\\Software\\\\Zelmor]\r\nDatos=b:012AF0\r\n");
    ResetRegistryStore();  // read the file again
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    uint8_t buf[3] = {};
    ASSERT_EQ(r.ReadBinaryData("Datos", buf, sizeof buf), 3);
    EXPECT_EQ(buf[0], 0x01);
    EXPECT_EQ(buf[1], 0x2A);
    EXPECT_EQ(buf[2], 0xF0);
}

// An empty text, an empty default value and empty binary data are values of
// their own, in the file as another run left it (a backslash doubled there)
// and once written here.
TEST_F(RegistryTest, EmptyValuesAreKeptBetweenRuns) {
    Touch(User / "registry.ini",
          "[HKEY_CURRENT_USER\\\\Software\\\\Zelmor]\r\nNota=s:\r\n@=s:\r\nMarca=b:\r\nRuta=e:\r\n");
    for (bool written : {false, true}) {
        if (written) {
            TRegistry w;
            ASSERT_TRUE(w.OpenKey("Software\\Zelmor\\Nueva", true));
            w.WriteString("Nota", "");
            w.WriteString("", "");
            w.WriteBinaryData("Marca", "", 0);
            w.WriteExpandString("Ruta", "");
            ResetRegistryStore();  // read the file again
        }
        TRegistry r;
        ASSERT_TRUE(r.OpenKeyReadOnly(written ? "Software\\Zelmor\\Nueva" : "Software\\Zelmor"));
        TStringList names;
        r.GetValueNames(names);
        EXPECT_EQ(names.Count(), 4) << written;
        for (const auto& [Name, Type] : {std::pair<const char*, TRegDataType>{"Nota", rdString},
                                         {"", rdString},
                                         {"Marca", rdBinary},
                                         {"Ruta", rdExpandString}}) {
            EXPECT_TRUE(r.ValueExists(Name)) << Name << written;
            EXPECT_EQ(r.GetDataType(Name), Type) << Name << written;
        }
        EXPECT_EQ(r.ReadString("Nota"), "");
    }
}

// Lines ahead of the file's first key belong to no key: they are passed over,
// and the file is written back without them.
TEST_F(RegistryTest, LinesBeforeTheFirstKeyAreDropped) {
    Touch(User / "registry.ini",
          "Suelto=s:x\r\n@=s:y\r\n[HKEY_CURRENT_USER\\\\Software\\\\Zelmor]\r\nNota=s:z\r\n");
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor", false));
        TStringList names;
        r.GetValueNames(names);
        EXPECT_EQ(Lines(names), V{"Nota"});
        r.WriteString("Otra", "w");
    }
    EXPECT_EQ(Contents(User / "registry.ini"),
              "[HKEY_CURRENT_USER]\r\n[HKEY_CURRENT_USER\\\\Software]\r\n"
              "[HKEY_CURRENT_USER\\\\Software\\\\Zelmor]\r\nNota=s:z\r\nOtra=s:w\r\n");
}

// What a caller allocates for a value: a text with its terminating zero, an
// integer's four bytes, binary data as long as it is; a buffer of exactly
// that size takes it.
TEST_F(RegistryTest, DataSizesAndABufferOfExactlyThatSize) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Zelmor", true));
    const uint8_t bin[] = {1, 2, 3, 4, 5};
    r.WriteString("Texto", "abc");
    r.WriteString("Vacio", "");
    r.WriteExpandString("Ruta", "%TEMP%");
    r.WriteInteger("Numero", 7);
    r.WriteBinaryData("Datos", bin, sizeof bin);
    for (const auto& [Name, Size] : {std::pair<const char*, int>{"Texto", 4},
                                     {"Vacio", 1},
                                     {"Ruta", 7},
                                     {"Numero", 4},
                                     {"Datos", 5},
                                     {"Nada", -1}})
        EXPECT_EQ(r.GetDataSize(Name), Size) << Name;
    uint8_t exact[sizeof bin] = {};
    EXPECT_EQ(r.ReadBinaryData("Datos", exact, sizeof exact), 5);
    EXPECT_EQ(exact[4], 5);
}

TEST_F(RegistryTest, KeysExistCreateAndDeleteWithTheirSubKeys) {
    TRegistry r;
    EXPECT_FALSE(r.KeyExists("Software\\Zelmor"));
    EXPECT_FALSE(r.OpenKey("Software\\Zelmor", false));
    ASSERT_TRUE(r.CreateKey("Software\\Zelmor\\Historial\\Nombres"));
    ASSERT_TRUE(r.CreateKey("Software\\Zelmor\\Rejilla"));
    EXPECT_TRUE(r.KeyExists("software\\zelmor"));
    ASSERT_TRUE(r.OpenKey("Software\\Zelmor", false));
    TStringList keys;
    r.GetKeyNames(keys);
    EXPECT_EQ(Lines(keys), (V{"Historial", "Rejilla"}));
    EXPECT_TRUE(r.HasSubKeys());
    EXPECT_TRUE(r.OpenKey("Historial", false));  // relative to the open key
    EXPECT_EQ(r.CurrentPath(), "Software\\Zelmor\\Historial");
    r.CloseKey();
    EXPECT_TRUE(r.DeleteKey("SOFTWARE\\ZELMOR\\HISTORIAL"));
    EXPECT_FALSE(r.KeyExists("Software\\Zelmor\\Historial\\Nombres"));
    EXPECT_TRUE(r.KeyExists("Software\\Zelmor\\Rejilla"));
    EXPECT_FALSE(r.DeleteKey("Software\\Zelmor\\Historial"));
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    EXPECT_THROW(r.WriteString("x", "y"), ERegistryException);
    r.CloseKey();
    EXPECT_THROW(r.WriteString("x", "y"), ERegistryException);
}

// A key keeps the spelling it was made with, whatever spelling later opens
// it or writes through it.
TEST_F(RegistryTest, KeysKeepTheSpellingTheyWereMadeWith) {
    {
        TRegistry r;
        ASSERT_TRUE(r.CreateKey("Software\\Zelmor\\Rejilla"));
        ASSERT_TRUE(r.OpenKey("SOFTWARE\\ZELMOR\\REJILLA", false));
        r.WriteInteger("Ancho", 80);
        ASSERT_TRUE(r.CreateKey("\\software\\zelmor\\rejilla\\Columnas"));
    }
    ResetRegistryStore();  // read the file again
    TRegistry r;
    TStringList keys;
    r.GetKeyNames(keys);
    EXPECT_EQ(Lines(keys), V{"Software"});
    ASSERT_TRUE(r.OpenKeyReadOnly("Software"));
    r.GetKeyNames(keys);
    EXPECT_EQ(Lines(keys), V{"Zelmor"});
    ASSERT_TRUE(r.OpenKeyReadOnly("Zelmor"));
    r.GetKeyNames(keys);
    EXPECT_EQ(Lines(keys), V{"Rejilla"});
}

// A backslash at the end of a path names the key itself, and a key without
// keys under it has no subkeys.
TEST_F(RegistryTest, ABackslashAtTheEndNamesTheKeyItself) {
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor\\", true));
        EXPECT_EQ(r.CurrentPath(), "Software\\Zelmor");
        EXPECT_FALSE(r.HasSubKeys());
        r.WriteString("Curso", "1A");
    }
    ResetRegistryStore();  // read the file again
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software"));
    EXPECT_TRUE(r.HasSubKeys());
    ASSERT_TRUE(r.OpenKeyReadOnly("Zelmor"));
    EXPECT_FALSE(r.HasSubKeys());
    EXPECT_EQ(r.ReadString("Curso"), "1A");
}

// Deleting a key takes its subkeys and no key whose name only starts like it.
TEST_F(RegistryTest, DeletingAKeyLeavesKeysWhoseNamesStartAlike) {
    {
        TRegistry r;
        for (const char* key : {"Software\\Zelmor\\Curso", "Software\\Zelmor\\Curso\\1A",
                                "Software\\Zelmor\\Curso2", "Software\\Zelmor\\Cursos\\1A"})
            ASSERT_TRUE(r.CreateKey(key));
        EXPECT_TRUE(r.DeleteKey("Software\\Zelmor\\curso"));
    }
    ResetRegistryStore();  // read the file again
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    TStringList keys;
    r.GetKeyNames(keys);
    EXPECT_EQ(Lines(keys), (V{"Curso2", "Cursos"}));
    EXPECT_TRUE(r.KeyExists("\\Software\\Zelmor\\Cursos\\1A"));
}

// A root is never deleted, and a key opened read-only keeps its values: both
// deletes are refused and the store stays whole.
TEST_F(RegistryTest, DeletesOfARootOrThroughAReadOnlyKeyAreRefused) {
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor", true));
        r.WriteString("Curso", "1A");
        r.CloseKey();
        for (const char* root : {"", "\\"}) EXPECT_FALSE(r.DeleteKey(root)) << root;
        ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
        EXPECT_FALSE(r.DeleteValue("Curso"));
    }
    ResetRegistryStore();  // read the file again
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    EXPECT_EQ(r.ReadString("Curso"), "1A");
}

// Lines of the file that are damaged (no type, an unknown type, too short)
// are skipped; the values around them are read.
TEST_F(RegistryTest, DamagedLinesOfTheFileAreSkipped) {
    Touch(User / "registry.ini",
          "[HKEY_CURRENT_USER\\\\Software\\\\Zelmor]\r\nAntes=s:1\r\nSinTipo=sabc\r\nRaro=q:x\r\n"
          "Corto=s\r\nDespues=d:2\r\n");
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    TStringList names;
    r.GetValueNames(names);
    EXPECT_EQ(Lines(names), (V{"Antes", "Despues"}));
    EXPECT_EQ(r.ReadString("Antes"), "1");
    EXPECT_EQ(r.ReadInteger("Despues"), 2);
}

// An open starts afresh: a key opened for writing after a read-only open takes
// values, and a path that begins with a backslash starts from the root, not
// from the key open.
TEST_F(RegistryTest, EachOpenStartsAfreshFromTheRootOrTheOpenKey) {
    TRegistry r;
    ASSERT_TRUE(r.CreateKey("Software\\Zelmor\\Rejilla"));
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\Zelmor"));
    ASSERT_TRUE(r.OpenKey("Rejilla", false));
    EXPECT_EQ(r.CurrentPath(), "Software\\Zelmor\\Rejilla");
    r.WriteInteger("Ancho", 80);
    EXPECT_EQ(r.ReadInteger("Ancho"), 80);
    ASSERT_TRUE(r.OpenKey("\\Software\\Otro", true));
    EXPECT_EQ(r.CurrentPath(), "Software\\Otro");
    r.CloseKey();
    EXPECT_TRUE(r.KeyExists("Software\\Otro"));
    EXPECT_FALSE(r.KeyExists("Software\\Zelmor\\Rejilla\\Software"));
}

// The keys above Control Panel\International are there as well, and it opens
// from them.
TEST_F(RegistryTest, InternationalKeyOpensFromItsParent) {
    TFormatSettingsScope spanish{TFormatSettings()};
    TRegistry r;
    EXPECT_TRUE(r.KeyExists("Control Panel"));
    ASSERT_TRUE(r.OpenKeyReadOnly("Control Panel"));
    ASSERT_TRUE(r.OpenKeyReadOnly("International"));
    EXPECT_EQ(r.ReadString("sDecimal"), ",");
}

TEST_F(RegistryTest, InternationalKeyAnswersFromTheRegionalSettings) {
    TFormatSettingsScope spanish{TFormatSettings()};
    TRegistry r;
    EXPECT_TRUE(r.KeyExists("Control Panel\\International"));
    ASSERT_TRUE(r.OpenKeyReadOnly("Control Panel\\International"));
    EXPECT_EQ(r.ReadString("sShortDate"), "dd/MM/yyyy");
    EXPECT_EQ(r.ReadString("sDecimal"), ",");
    EXPECT_TRUE(r.ValueExists("sLongDate"));
    EXPECT_FALSE(r.ValueExists("sNoExiste"));
}

TEST_F(RegistryTest, RegIniFileKeepsSectionsAsSubKeys) {
    {
        TRegIniFile ini("Software\\Zelmor\\Prefs");
        ini.WriteString("Historial", "0",
                        "Garc\xED"
                        "a");
        ini.WriteString("Historial", "1", "L\xF3pez");
        ini.WriteInteger("Rejilla", "Ancho", 64);
        ini.WriteBool("Rejilla", "Ver", true);
    }
    TRegIniFile reg("Software\\Zelmor\\Prefs");
    TCustomIniFile& ini = reg;  // the history lists take either kind of store
    EXPECT_EQ(ini.ReadString("historial", "1", ""), "L\xF3pez");
    EXPECT_TRUE(ini.SectionExists("REJILLA"));
    EXPECT_TRUE(ini.ValueExists("Rejilla", "ancho"));
    EXPECT_FALSE(ini.ValueExists("Rejilla", "alto"));
    EXPECT_EQ(ini.ReadInteger("Rejilla", "Ancho", 0), 64);
    EXPECT_TRUE(ini.ReadBool("Rejilla", "Ver", false));
    EXPECT_EQ(ini.ReadString("Nada", "x", "dflt"), "dflt");
    TStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(Lines(l), (V{"Historial", "Rejilla"}));
    ini.ReadSectionValues("Historial", l);
    EXPECT_EQ(Lines(l), (V{"0=Garc\xED"
                           "a",
                           "1=L\xF3pez"}));
    ini.DeleteKey("Historial", "0");
    ini.ReadSection("Historial", l);
    EXPECT_EQ(Lines(l), V{"1"});
    ini.EraseSection("Historial");
    TRegistry r;
    EXPECT_FALSE(r.KeyExists("Software\\Zelmor\\Prefs\\Historial"));
    EXPECT_TRUE(r.KeyExists("Software\\Zelmor\\Prefs\\Rejilla"));
}

// What the ini view answers for what is not there: the default for a value
// missing from a section that exists, empty lists for a section or a store
// that is gone, and no section made by deleting a value from one that is not
// or by asking whether it holds a value.
TEST_F(RegistryTest, RegIniFileAnswersForWhatIsMissing) {
    TRegIniFile ini("Software\\Zelmor\\Prefs");
    ini.WriteString("Rejilla", "Ancho", "64");
    EXPECT_EQ(ini.ReadString("Rejilla", "Alto", "80"), "80");
    EXPECT_EQ(ini.ReadInteger("Rejilla", "Alto", 80), 80);
    TStringList l;
    l.Add("de antes");
    ini.ReadSection("Nada", l);
    EXPECT_EQ(l.Count(), 0);
    ini.DeleteKey("Nada", "x");
    EXPECT_FALSE(ini.ValueExists("Nada", "x"));
    EXPECT_FALSE(ini.SectionExists("Nada"));
    TRegistry r;
    ASSERT_TRUE(r.DeleteKey("Software\\Zelmor\\Prefs"));
    l.Add("de antes");
    ini.ReadSections(l);
    EXPECT_EQ(l.Count(), 0);
}

// An integer value that another part of the program wrote through the
// registry reads as its number through the ini view.
TEST_F(RegistryTest, RegIniFileReadsIntegerValuesAsTheirNumber) {
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Zelmor\\Prefs\\Rejilla", true));
        r.WriteInteger("Ancho", -64);
    }
    TRegIniFile ini("Software\\Zelmor\\Prefs");
    EXPECT_EQ(ini.ReadString("Rejilla", "Ancho", ""), "-64");
    EXPECT_EQ(ini.ReadInteger("Rejilla", "Ancho", 0), -64);
    TStringList l;
    ini.ReadSectionValues("Rejilla", l);
    EXPECT_EQ(Lines(l), V{"Ancho=-64"});
}

TEST_F(RegistryTest, TheFileFollowsTheUserFolder) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\A", true));
    r.WriteString("v", "1");
    EXPECT_TRUE(fs::exists(User / "registry.ini"));
    fs::path other = Root / "otro";
    ::setenv("ZELMOR_USER_DIR", other.c_str(), 1);
    TRegistry fresh;
    EXPECT_FALSE(fresh.KeyExists("Software\\A"));
    ::setenv("ZELMOR_USER_DIR", User.c_str(), 1);
    EXPECT_TRUE(fresh.KeyExists("Software\\A"));
}
