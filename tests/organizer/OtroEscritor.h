#pragma once
// Another dBase program changing a row of a table between our reading of it
// and our write: the table is kept open by the test (our routines share it)
// with its rows read, and the other program writes in the tick of our last
// look, so that the file keeps its time and size and the view our routine
// reads still shows the row as it was, as when the other program's write
// lands right after that look.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DbfTable.h"
#include "tests/support/OutsideTools.h"

namespace otro_escritor {

// Every row of the table read, in record order; the record (from 1) of the
// first whose Campo holds Valor, 0 when none.
inline uint32_t RegistroCon(TDbfTable& Tabla, const char* Campo, const AnsiString& Valor) {
    TDbfCursor c(Tabla.shared_from_this());
    uint32_t elegido = 0;
    for (bool hay = c.First(); hay; hay = c.Next())
        if (!elegido && Tabla.GetText(c.Record(), Tabla.FieldIndex(Campo)) == Valor) elegido = c.RecNo();
    return elegido;
}

// The same; the last record.
inline uint32_t UltimoRegistro(TDbfTable& Tabla) {
    TDbfCursor c(Tabla.shared_from_this());
    uint32_t ultimo = 0;
    for (bool hay = c.First(); hay; hay = c.Next()) ultimo = c.RecNo();
    return ultimo;
}

// Escritor ("python3-dbf" or "perl-xbase") writes Cambio ("FIELD=value")
// into record Registro, unseen by our view of Tabla. It wrote the same
// field there a moment before, as it was, and our view took that in (Perl
// XBase puts the day's date in the header at each write, which our look
// would see).
inline void CambiaSinQueSeVea(const std::string& Escritor, TDbfTable& Tabla, uint32_t Registro,
                              const std::string& Cambio) {
    const std::string dbf = Tabla.FileName();
    const std::string fila = "update:" + std::to_string(Registro) + ":";
    const std::string campo = Cambio.substr(0, Cambio.find('='));
    std::vector<char> registro(size_t(Tabla.RecordLength()));
    Tabla.Read(Registro, registro.data());
    OtherWriterWritesNow(Escritor, dbf,
                         {fila + campo + "=" + Tabla.GetText(registro.data(), Tabla.FieldIndex(campo))});
    UltimoRegistro(Tabla);
    OtherWriterWritesInOurTick(Escritor, dbf, {fila + Cambio});
}

// Every file of the tables in Carpeta (.dbf, .dbt, .mdx): its bytes by its
// name.
inline std::map<std::string, std::string> Ficheros(const std::filesystem::path& Carpeta,
                                                   const std::vector<const char*>& Tablas) {
    std::map<std::string, std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(Carpeta))
        for (const char* t : Tablas)
            if (e.path().stem() == t) {
                std::ifstream in(e.path(), std::ios::binary);
                r[e.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
            }
    return r;
}

}  // namespace otro_escritor
