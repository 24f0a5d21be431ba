#include "shell/Conversion.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/db/DbfFile.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Paths.h"
#include "shell/SchoolTables.h"

int GruposParaAlumnos(int Alumnos) { return Alumnos / AlumnosPorGrupo + 1; }

std::array<int, 30> MaximosPorGrupo(int Grupos) {
    std::array<int, 30> m{};
    for (int i = 0; i < 30; ++i) m[i] = i < Grupos ? AlumnosPorGrupo : 0;
    return m;
}

namespace {

std::vector<TField*> CamposNumerados(TDataSet& Tabla, const char* Prefijo, int Cuantos) {
    std::vector<TField*> v;
    for (const auto& n : Numerados(Prefijo, Cuantos)) v.push_back(Tabla.FieldByName(n));
    return v;
}

void EscribeMaximos(const std::vector<TField*>& Campos, int Grupos) {
    std::array<int, 30> m = MaximosPorGrupo(Grupos);
    for (int i = 0; i < 30; ++i) Campos[i]->SetAsInteger(m[i]);
}

}  // namespace

void CalculaDivisiones(const AnsiString& DatabaseName) {
    TTempTable cursos = OpenTempTable(DatabaseName, "cursos");
    TTempTable alum = OpenTempTable(DatabaseName, "alum");
    TTempTable asigcur = OpenTempTable(DatabaseName, "asigcur");

    // One pass over the students gives what a filter per course and per
    // subject would: the students of each course key, and the slots of each
    // course that hold each subject (a subject held twice counts twice).
    // Keys compare exactly, as the course filter does.
    std::unordered_map<AnsiString, int> alumnos;
    std::map<std::pair<AnsiString, AnsiString>, int> huecos;
    {
        TField* tnc = alum->FieldByName("TNC");
        std::vector<TField*> asig = CamposNumerados(*alum, "ASIG", HuecosAsignatura);
        for (alum->First(); !alum->Eof(); alum->Next()) {
            AnsiString clave = tnc->AsString();
            ++alumnos[clave];
            for (TField* f : asig) {
                AnsiString a = f->AsString();
                if (!a.empty()) ++huecos[{clave, a}];
            }
        }
    }
    auto gruposDe = [&](const AnsiString& Clave) {
        auto it = alumnos.find(Clave);
        return GruposParaAlumnos(it == alumnos.end() ? 0 : it->second);
    };

    {
        TField* tnc = cursos->FieldByName("TNC");
        TField* ngrup = cursos->FieldByName("NGRUP");
        TField* maxalum = cursos->FieldByName("MAXALUM");
        std::vector<TField*> maximos = CamposNumerados(*cursos, "NMAXAL", MaximosGrupo);
        for (cursos->First(); !cursos->Eof(); cursos->Next()) {
            int g = gruposDe(tnc->AsString());
            cursos->Edit();
            ngrup->SetAsInteger(g);
            maxalum->SetAsInteger(AlumnosPorGrupo);
            EscribeMaximos(maximos, g);
            cursos->Post();
        }
    }
    {
        TField* tnc = asigcur->FieldByName("TNC");
        TField* asig = asigcur->FieldByName("ASIG");
        TField* ndiv = asigcur->FieldByName("NDIV");
        TField* maxalum = asigcur->FieldByName("MAXALUM");
        TField* nprof = asigcur->FieldByName("NPROF");
        std::vector<TField*> maximos = CamposNumerados(*asigcur, "NMAXAL", MaximosGrupo);
        for (asigcur->First(); !asigcur->Eof(); asigcur->Next()) {
            AnsiString clave = tnc->AsString();
            auto it = huecos.find({clave, asig->AsString()});
            int d = GruposParaAlumnos(it == huecos.end() ? 0 : it->second);
            int g = gruposDe(clave);
            asigcur->Edit();
            ndiv->SetAsInteger(d);
            maxalum->SetAsInteger(AlumnosPorGrupo);
            nprof->SetAsInteger(d);
            // A subject's limits follow the course's groups, not its divisions.
            EscribeMaximos(maximos, g);
            asigcur->Post();
        }
    }
}

namespace {

enum class TComo { Entero, Texto, Real, Logico };
struct TCampoM2 {
    AnsiString Nombre;
    TComo Como;
};

std::vector<TCampoM2> CamposM2(const AnsiString& Tabla) {
    using enum TComo;
    if (Tabla == "cursos")
        return {{"N", Entero},    {"ABREV", Texto}, {"TURNO", Texto},
                {"NIVEL", Texto}, {"CURSO", Texto}, {"TNC", Texto}};
    if (Tabla == "asigcur")
        return {{"N", Entero},      {"TNC", Texto},      {"ASIG", Texto},     {"HORAS", Real},
                {"CUENTA", Logico}, {"MOSTRAR", Logico}, {"CONTADOR", Entero}};
    std::vector<TCampoM2> alum = {{"N", Entero},  {"EXPED", Texto},  {"NOMBRE", Texto}, {"GRUPO", Texto},
                                  {"TNC", Texto}, {"OPCION", Texto}, {"REPITE", Logico}};
    for (const char* prefijo : {"ASIG", "DIV"})
        for (const auto& n : Numerados(prefijo, HuecosAsignatura)) alum.push_back({n, Texto});
    return alum;
}

void CopiaFilas(TTable& Viejo, TTable& Nuevo, const AnsiString& Tabla) {
    std::vector<TCampoM2> campos = CamposM2(Tabla);
    std::vector<std::pair<TField*, TField*>> pares;
    for (const auto& c : campos) pares.emplace_back(Viejo.FieldByName(c.Nombre), Nuevo.FieldByName(c.Nombre));
    TField* anular = Tabla == "alum" ? Nuevo.FieldByName("ANULAR") : nullptr;
    for (Viejo.First(); !Viejo.Eof(); Viejo.Next()) {
        Nuevo.Append();
        for (size_t i = 0; i < campos.size(); ++i) {
            auto [de, a] = pares[i];
            switch (campos[i].Como) {
            case TComo::Entero: a->SetAsInteger(de->AsInteger()); break;
            case TComo::Texto: a->SetAsString(de->AsString()); break;
            case TComo::Real: a->SetAsFloat(de->AsFloat()); break;
            case TComo::Logico: a->SetAsBoolean(de->AsBoolean()); break;
            }
        }
        if (anular) anular->SetAsBoolean(false);
        Nuevo.Post();
    }
}

}  // namespace

bool CursosDeM2(const std::vector<AnsiString>& Campos) {
    const std::vector<TCampoM2> m2 = CamposM2("cursos");
    return Campos.size() == m2.size() && std::all_of(m2.begin(), m2.end(), [&](const TCampoM2& C) {
               return std::any_of(Campos.begin(), Campos.end(),
                                  [&](const AnsiString& N) { return SameText(N, C.Nombre); });
           });
}

namespace {

// The tables of the M2 layout, in the order they are converted.
const std::vector<AnsiString> TablasM2 = {"cursos", "asigcur", "alum"};

// Moves the files of a table (its data, memo and index files) to another
// base name in the folder, one rename each: the table's claim, held here,
// keeps the engine's own rename from taking it again. A file takes its new
// name only where no file of that name is, in any letter case: one another
// program put there is left as it is, and the move stops, naming it.
void MueveTabla(TDbfFileSystem& Fs, const std::string& Carpeta, const AnsiString& De, const AnsiString& A) {
    for (const char* ext : {"dbf", "dbt", "mdx"}) {
        const std::string f = DbfFindFile(Fs, Carpeta, De + "." + ext);
        const std::string nuevo = Carpeta + "/" + A + "." + ext;
        if (!f.empty() && !DbfRenameNew(Fs, f, nuevo))
            DatabaseError("No se puede cambiar el nombre del fichero " + DbfShownPath(f) + ": ya hay otro " +
                          DbfShownPath(nuevo) + ".");
    }
}

// The data file of the table Tabla of the folder as it is now, found as the
// engine finds it ("" for none).
std::string FicheroDe(TDbfFileSystem& Fs, const std::string& Carpeta, const AnsiString& Tabla) {
    return TDbfTable::Find(Carpeta + "/" + Tabla, &Fs);
}

}  // namespace

void TransformaM2(const AnsiString& DatabaseName, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    const AnsiString carpeta = CarpetaDeBase(DatabaseName);
    const std::string maquina = MapPath(ExcludeTrailingBackslash(carpeta));
    // No program of ours begins to write an old table from before its rows
    // are copied until its new table has its name: a write meanwhile would
    // go to the old file, which goes.
    TTablasRetenidas retenidas(carpeta, fs,
                               "vuelva a abrirla cuando el otro programa haya dejado de modificarla.");
    retenidas.Retiene(TablasM2);
    // Every table is copied before any takes its new place: one that cannot
    // be read stops the conversion while the folder is still wholly in the
    // old layout, and the next opening offers the conversion again. The
    // bytes of each old table are kept from before its copy reads it: a
    // program that takes no locks may write it all the same, and its rows
    // are compared below, as the import compares the exchange's tables.
    std::vector<AnsiString> copiadas, faltan;
    std::vector<std::string> antes;
    try {
        for (const AnsiString& nombre : TablasM2) {
            TTempTable viejo = NewTempTable(DatabaseName, nombre);
            // The index of an old table may be lost: the data file is what
            // counts, and the new table gets its tags anyway.
            if (!viejo->Exists()) {
                faltan.push_back(nombre);
                continue;
            }
            CreaTabla(DatabaseName, TablaEscolar(nombre), nombre + "b");
            copiadas.push_back(nombre);
            antes.push_back(BytesDeTabla(FicheroDe(fs, maquina, nombre), fs));
            TTempTable nuevo = OpenTempTable(DatabaseName, nombre + "b");
            // Read only: under its claim nothing of ours may write it.
            viejo->SetReadOnly(true);
            viejo->Open();
            CopiaFilas(*viejo, *nuevo, nombre);
        }
    } catch (...) {
        for (const AnsiString& nombre : copiadas) {
            try {
                NewTempTable(DatabaseName, nombre + "b")->DeleteTable();
            } catch (const EDatabaseError&) {
            }
        }
        throw;
    }
    // The old files step aside under another name, and go only once the
    // new tables hold their names: a failed rename loses nothing.
    for (const AnsiString& nombre : copiadas) {
        TTempTable respaldo = NewTempTable(DatabaseName, nombre + "m2");
        if (respaldo->Exists()) respaldo->DeleteTable();
        MueveTabla(fs, maquina, nombre, nombre + "m2");
    }
    // Aside, each old table is as every write to it left it, another
    // program's before the move included: one whose bytes are not those its
    // copy read refuses the conversion, and every old file goes back to its
    // name, with that program's write.
    for (size_t i = 0; i < copiadas.size(); ++i) {
        if (BytesDeTabla(FicheroDe(fs, maquina, copiadas[i] + "m2"), fs) == antes[i]) continue;
        for (const AnsiString& nombre : copiadas) {
            try {
                MueveTabla(fs, maquina, nombre + "m2", nombre);
                NewTempTable(DatabaseName, nombre + "b")->DeleteTable();
            } catch (const EDatabaseError&) {
            }
        }
        DatabaseError("La tabla " + copiadas[i] +
                      " ha cambiado mientras se convert\xED"
                      "a: otro programa la estaba escribiendo. Vuelva a "
                      "abrir la carpeta cuando haya terminado.");
    }
    for (size_t i = 0; i < copiadas.size(); ++i) {
        const AnsiString& nombre = copiadas[i];
        try {
            NewTempTable(DatabaseName, nombre + "b")->RenameTable(nombre);
        } catch (...) {
            // A table whose new one did not take the name gets its old files
            // back, and so does each one after it. Otherwise both stay in
            // the folder, and the error is told.
            for (size_t j = i; j < copiadas.size(); ++j) {
                try {
                    if (!NewTempTable(DatabaseName, copiadas[j])->Exists())
                        MueveTabla(fs, maquina, copiadas[j] + "m2", copiadas[j]);
                } catch (const EDatabaseError&) {
                }
            }
            throw;
        }
    }
    // Every new table has its name: the old files go, once let go of.
    for (const AnsiString& nombre : copiadas) {
        retenidas.Suelta(nombre);
        NewTempTable(DatabaseName, nombre + "m2")->DeleteTable();
    }
    // The tables the older layout did not have, as a new folder gets them,
    // made only where none is: one another program puts there meanwhile is
    // taken as it is.
    for (const auto& d : TablasEscolares())
        if (!CreaTablaNueva(DatabaseName, d, Fs)) std::erase(faltan, AnsiString(d.Nombre));
    AvisaTablasQueFaltaban(faltan);
}
