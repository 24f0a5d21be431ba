#include "shell/Import.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/DbfFile.h"
#include "platform/db/DbfTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Strings.h"
#include "platform/sys/Dialogs.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"
#include "shell/AppState.h"
#include "shell/Conversion.h"
#include "shell/SchoolTables.h"
#include "shell/TableSwap.h"

namespace {

using TPares = std::vector<std::pair<const char*, const char*>>;  // exchange field, school field

void CopiaTextos(const TLectorIntercambio& De, TDataSet& A, const TPares& Pares) {
    for (const auto& [de, a] : Pares) A.FieldByName(a)->SetAsString(De.Texto(de));
}

AnsiString ClaveDe(const TLectorIntercambio& Tabla) {
    return ClaveCurso(Tabla.Texto("TURNO"), Tabla.Texto("NIVEL"), Tabla.Texto("CURSO"));
}

// Every exchange row in stored order gives one school row numbered from 1.
template <class F>
void Rellena(const AnsiString& Intercambio, const char* TablaDeIntercambio, const AnsiString& Datos,
             const char* TablaEscolar, F Fila) {
    TLectorIntercambio de(Intercambio, TablaIntercambio(TablaDeIntercambio));
    TTempTable a = OpenTempTable(Datos, TablaEscolar);
    int n = 0;
    while (de.Siguiente()) {
        a->Append();
        a->FieldByName("N")->SetAsInteger(++n);
        Fila(de, *a);
        a->Post();
    }
}

struct TAsignaturaNivel {
    AnsiString Nivel, Curso, Asig;
    double Horas;
};

void RellenaCursos(const AnsiString& Intercambio, const AnsiString& Datos) {
    // Asigcurt has no shift: its subjects of a level and year go to every
    // course of that level and year.
    std::vector<TAsignaturaNivel> asignaturas;
    {
        TLectorIntercambio t(Intercambio, TablaIntercambio("Asigcurt"));
        while (t.Siguiente())
            asignaturas.push_back({t.Texto("NIVEL"), t.Texto("CURSO"), t.Texto("ASIG"), t.Numero("HORAS")});
    }
    TTempTable asigcur = OpenTempTable(Datos, "asigcur");
    int n = 0;  // one count over the whole table, not per course
    Rellena(Intercambio, "Cursost", Datos, "cursos", [&](const TLectorIntercambio& de, TDataSet& a) {
        CopiaTextos(de, a, {{"ABREV", "ABREV"}, {"TURNO", "TURNO"}, {"NIVEL", "NIVEL"}, {"CURSO", "CURSO"}});
        a.FieldByName("TNC")->SetAsString(ClaveDe(de));
        AnsiString turno = de.Texto("TURNO");
        AnsiString nivel = de.Texto("NIVEL");
        AnsiString curso = de.Texto("CURSO");
        for (const auto& s : asignaturas) {
            if (s.Nivel != nivel || s.Curso != curso) continue;
            asigcur->Append();
            asigcur->FieldByName("N")->SetAsInteger(++n);
            asigcur->FieldByName("TNC")->SetAsString(ClaveCurso(turno, s.Nivel, s.Curso));
            asigcur->FieldByName("ASIG")->SetAsString(s.Asig);
            asigcur->FieldByName("HORAS")->SetAsFloat(s.Horas);
            asigcur->FieldByName("CUENTA")->SetAsBoolean(true);
            asigcur->FieldByName("MOSTRAR")->SetAsBoolean(true);
            asigcur->FieldByName("TIPO")->SetAsInteger(1);
            asigcur->Post();
        }
    });
}

void RellenaTablas(const AnsiString& Intercambio, const AnsiString& Datos) {
    // The new tables, which no other program knows yet, are filled as one
    // batch: their rows are written at its end, a run at a time, instead of
    // a look and a write for each.
    TTableHold lote(Datos, {"nomasg", "cursos", "asigcur", "grupos", "prof", "aulas", "alum"});
    Rellena(Intercambio, "AsigNomt", Datos, "nomasg", [](const TLectorIntercambio& de, TDataSet& a) {
        CopiaTextos(de, a, {{"NOMBRE", "NOMBRE"}, {"COD", "ABREV"}, {"CODLARGO", "ABREV8"}});
    });
    RellenaCursos(Intercambio, Datos);
    if (FileExists(FicheroIntercambio(Intercambio, TablaIntercambio("grupt"))))
        Rellena(Intercambio, "grupt", Datos, "grupos", [](const TLectorIntercambio& de, TDataSet& a) {
            CopiaTextos(de, a,
                        {{"ABREV", "ABREV"},
                         {"TURNO", "TURNO"},
                         {"NIVEL", "NIVEL"},
                         {"CURSO", "CURSO"},
                         {"GRUPO", "GRUPO"}});
            a.FieldByName("TNC")->SetAsString(ClaveDe(de));
            a.FieldByName("TNCG")->SetAsString(ClaveDe(de) + de.Texto("GRUPO"));
        });
    Rellena(Intercambio, "proft", Datos, "prof", [](const TLectorIntercambio& de, TDataSet& a) {
        CopiaTextos(de, a, {{"ABREV", "ABREV"}, {"NOMBRE", "NOMBRE"}, {"DEPART", "DEPART"}});
    });
    if (FileExists(FicheroIntercambio(Intercambio, TablaIntercambio("aulat"))))
        Rellena(Intercambio, "aulat", Datos, "aulas", [](const TLectorIntercambio& de, TDataSet& a) {
            CopiaTextos(de, a, {{"ABREV", "ABREV"}, {"NOMBRE", "NOMBRE"}, {"EDIFICIO", "EDIFICIO"}});
        });
    Rellena(Intercambio, "alumnost", Datos, "alum", [](const TLectorIntercambio& de, TDataSet& a) {
        // Groups and divisions are the organizer's to give: whatever the
        // exchange holds, an imported student starts without them.
        CopiaTextos(de, a, {{"EXPED", "EXPED"}, {"NOMBRE", "NOMBRE"}, {"OPCION", "OPCION"}});
        a.FieldByName("TNC")->SetAsString(ClaveDe(de));
        a.FieldByName("REPITE")->SetAsBoolean(de.Logico("REPITE"));
        for (const auto& asig : Numerados("ASIG", HuecosAsignatura))
            a.FieldByName(asig)->SetAsString(de.Texto(asig));
    });
    lote.End();
}

// The new tables are built in a folder of their own inside the data folder
// and moved into it once whole. A message about one of their files never
// names that folder: in a folder made for the import, which holds nothing
// of the user's, the file is named where it was going; in a folder the user
// had, whose tables the import has not touched, by its name alone, as one of
// the new tables (Dentro "").
AnsiString SinCarpetaAparte(const AnsiString& Texto, const AnsiString& Aparte, const AnsiString& Carpeta,
                            const AnsiString& Dentro) {
    // As the engine names the files in it, in the spelling on the disk: "x" stands for the file.
    AnsiString enDisco = DbfShownPath(MapPath(Aparte + "\\x"));
    if (!enDisco.empty()) enDisco.pop_back();
    AnsiString texto = enDisco.empty() ? Texto : StringReplace(Texto, enDisco, Dentro, rfReplaceAll);
    texto = StringReplace(texto, ShownPath(IncludeTrailingBackslash(Aparte)), Dentro, rfReplaceAll);
    return StringReplace(texto, ShownPath(Aparte), ShownPath(Carpeta), rfReplaceAll);
}

void BorraCarpeta(const AnsiString& Carpeta) {
    std::string maquina = MapPath(Carpeta);
    std::error_code ec;
    if (!maquina.empty()) std::filesystem::remove_all(maquina, ec);
}

}  // namespace

AnsiString LineaCortado(const TTextoCortado& C) {
    return C.Fichero + ", fila " + IntToStr(int(C.Fila)) + ", " + C.Campo + " (" + IntToStr(C.Ancho) +
           " caracteres): \"" + C.Texto + "\"";
}

namespace {

AnsiString CabeceraCortados(size_t Cuantos) {
    return Cuantos == 1 ? AnsiString("Un nombre de la carpeta de intercambio era m\xE1s largo que su campo y "
                                     "se ha guardado cortado (tabla, fila, campo y texto completo):")
                        : "Estos " + IntToStr(int(Cuantos)) +
                              " nombres de la carpeta de intercambio eran m\xE1s largos que sus campos y se "
                              "han guardado cortados (tabla, fila, campo y texto completo):";
}

// "ALUMNOST.DBF, expediente "501": fila 3 (Gil, Ana), fila 9 (Ruiz, Eva)".
AnsiString LineaRepetido(const TExpedienteRepetido& R) {
    AnsiString linea = TablaIntercambio("alumnost").Fichero + AnsiString(", expediente ") +
                       (R.Exped.empty() ? AnsiString("en blanco") : "\"" + R.Exped + "\"") + ":";
    for (size_t i = 0; i < R.Filas.size(); ++i)
        linea += (i ? ", fila " : " fila ") + IntToStr(int(R.Filas[i])) + " (" + R.Nombres[i] + ")";
    return linea;
}

AnsiString CabeceraRepetidos(size_t Cuantos) {
    const AnsiString despues =
        ": se han importado todos, pero la exportaci\xF3n no escribir\xE1 los datos de ninguno de esos "
        "alumnos mientras su expediente no sea solo suyo (tabla, expediente, filas y nombres):";
    return Cuantos == 1
               ? "En la carpeta de intercambio, un expediente (EXPED) lo llevan varios alumnos" + despues
               : "En la carpeta de intercambio, estos " + IntToStr(int(Cuantos)) +
                     " expedientes (EXPED) los llevan varios alumnos cada uno" + despues;
}

TListaAviso ListaCortados(const std::vector<TTextoCortado>& Cortados) {
    TListaAviso l{FicheroCortados, CabeceraCortados(Cortados.size()), {}};
    for (const auto& c : Cortados) l.Lineas.push_back(LineaCortado(c));
    return l;
}

TListaAviso ListaRepetidos(const std::vector<TExpedienteRepetido>& Repetidos) {
    TListaAviso l{FicheroRepetidos, CabeceraRepetidos(Repetidos.size()), {}};
    for (const auto& r : Repetidos) l.Lineas.push_back(LineaRepetido(r));
    return l;
}

}  // namespace

AnsiString EscribeLista(const AnsiString& Carpeta, const TListaAviso& Lista) {
    const AnsiString fichero = Carpeta + "\\" + Lista.Fichero;
    const std::string maquina = MapPath(fichero);
    std::error_code ec;
    if (Lista.Lineas.empty()) {
        if (!maquina.empty()) std::filesystem::remove(maquina, ec);
        return {};
    }
    if (maquina.empty()) return {};
    std::string texto = ToUtf8(Lista.Cabecera) + "\n";
    for (const auto& l : Lista.Lineas) texto += ToUtf8(l) + "\n";
    {
        std::ofstream f(maquina, std::ios::binary | std::ios::trunc);
        f << texto;
        if (f.flush()) return fichero;
    }
    std::filesystem::remove(maquina, ec);
    return {};
}

AnsiString MensajeLista(const TListaAviso& Lista, const AnsiString& Escrita) {
    const auto& l = Lista.Lineas;
    const size_t mostradas = Escrita.empty() ? l.size() : std::min(l.size(), LineasEnMensaje);
    AnsiString texto = Lista.Cabecera;
    for (size_t i = 0; i < mostradas; ++i) texto += "\n" + l[i];
    if (mostradas < l.size()) texto += "\n... y " + IntToStr(int(l.size() - mostradas)) + " m\xE1s.";
    if (!Escrita.empty()) texto += "\nLa lista completa est\xE1 en el fichero " + ShownPath(Escrita) + ".";
    return texto;
}

namespace {

// The file numbers that more than one student of the exchange carries.
std::vector<TExpedienteRepetido> BuscaRepetidos(const AnsiString& Intercambio) {
    std::vector<TExpedienteRepetido> todos;
    std::unordered_map<AnsiString, size_t> posicion;
    const TTablaIntercambio& alumnos = TablaIntercambio("alumnost");
    size_t ancho = 0;
    for (const auto& c : alumnos.Campos)
        if (c.Nombre == "NOMBRE") ancho = size_t(c.Ancho);
    TLectorIntercambio t(Intercambio, alumnos);
    while (t.Siguiente()) {
        const AnsiString exped = t.Texto("EXPED");
        auto [it, nuevo] = posicion.emplace(exped, todos.size());
        if (nuevo) todos.push_back({exped, {}, {}});
        TExpedienteRepetido& r = todos[it->second];
        r.Filas.push_back(t.Fila());
        // As the import keeps it: cut to our field.
        r.Nombres.push_back(TrimRight(t.Texto("NOMBRE").substr(0, ancho)));
    }
    std::vector<TExpedienteRepetido> repetidos;
    for (auto& r : todos)
        if (r.Filas.size() > 1) repetidos.push_back(std::move(r));
    return repetidos;
}

// The exchange's tables as they are on the disk, by table: the bytes of
// each one's data file and memo file (none for a table that is not there).
// Two of them differ where another program wrote a table in between.
using TFotoIntercambio = std::vector<std::pair<AnsiString, std::optional<std::string>>>;

TFotoIntercambio FotoIntercambio(const AnsiString& Intercambio, TDbfFileSystem& Fs) {
    TFotoIntercambio foto;
    for (const auto& t : TablasIntercambio()) {
        const AnsiString fichero = FicheroIntercambio(Intercambio, t);
        std::optional<std::string> bytes;
        const std::string maquina = MapPath(fichero);
        const std::string dbf = maquina.empty() ? std::string() : TDbfTable::Find(maquina, &Fs);
        if (!dbf.empty()) bytes = BytesDeTabla(dbf, Fs);
        foto.emplace_back(ShownPath(fichero), std::move(bytes));
    }
    return foto;
}

// What refuses an import whose exchange tables another program wrote while
// the import read them: it would take some rows as they were and others as
// that program left them, or rows its check never saw. "" when every table
// is as it was in Antes.
AnsiString IntercambioCambiado(const TFotoIntercambio& Antes, const AnsiString& Intercambio,
                               TDbfFileSystem& Fs) {
    const TFotoIntercambio ahora = FotoIntercambio(Intercambio, Fs);
    for (size_t i = 0; i < Antes.size(); ++i)
        if (Antes[i] != ahora[i])
            return "La tabla de intercambio " + Antes[i].first +
                   " ha cambiado mientras se importaba: otro programa la estaba escribiendo. Vuelva a "
                   "importar cuando haya terminado.";
    return {};
}

}  // namespace

AnsiString CompruebaNombreCarpeta(const AnsiString& CarpetaPrograma, const AnsiString& Nombre) {
    const AnsiString rechazo = "\"" + Nombre + "\" no sirve como nombre de carpeta: ";
    switch (FolderNameFault(Nombre)) {
    case TFolderNameFault::None: break;
    case TFolderNameFault::Empty: return "Escriba el nombre de la carpeta.";
    case TFolderNameFault::NotOneName:
        return rechazo + "escriba un solo nombre, sin unidad, sin \"\\\" ni \"/\" y sin \"..\".";
    case TFolderNameFault::BadCharacter: {
        const char c = FolderNameBadChar(Nombre);
        const AnsiString cual = static_cast<unsigned char>(c) < 32 ? AnsiString("un car\xE1"
                                                                                "cter de control")
                                                                   : AnsiString("el car\xE1"
                                                                                "cter ") +
                                                                         c;
        return rechazo + "lleva " + cual +
               ", y un nombre de carpeta no puede llevar ninguno de estos: < > \" | ? * ni caracteres de "
               "control.";
    }
    case TFolderNameFault::TrailingBlank: return rechazo + "no puede terminar en un espacio en blanco.";
    case TFolderNameFault::TrailingDot: return rechazo + "no puede terminar en un punto.";
    case TFolderNameFault::DeviceName:
        return rechazo + FolderNameDevice(Nombre) +
               " es el nombre de un dispositivo de Windows, y no puede serlo de una carpeta, ni siquiera con "
               "espacios o una extensi\xF3n detr\xE1s.";
    case TFolderNameFault::TooLong: break;
    }
    // The data folder with its trailing "\".
    const int cabe = std::max(0, MAX_PATH_LENGTH - int(IncludeTrailingBackslash(CarpetaPrograma).size()) - 1);
    if (int(Nombre.size()) > cabe)
        return "El nombre de la carpeta es demasiado largo: tiene " + IntToStr(int(Nombre.size())) +
               " caracteres, y dentro de " + ShownPath(IncludeTrailingBackslash(CarpetaPrograma)) +
               " cabe uno de " + IntToStr(cabe) + " como mucho (la ruta completa no puede pasar de " +
               IntToStr(MAX_PATH_LENGTH) + " caracteres).";
    return {};
}

TImportacion ImportaEnCarpeta(const AnsiString& Intercambio, const AnsiString& Carpeta, TDbfFileSystem* Fs) {
    TDbfFileSystem& fs = Fs ? *Fs : TDbfFileSystem::Native();
    TImportacion r;
    // Every read of the exchange comes after this and before its last look.
    const TFotoIntercambio intercambio = FotoIntercambio(Intercambio, fs);
    AnsiString error = CompruebaIntercambio(Intercambio, TUsoIntercambio::Importar, &r.Cortados);
    if (!error.empty()) {
        const AnsiString cambiada = IntercambioCambiado(intercambio, Intercambio, fs);
        throw EDatabaseError(cambiada.empty() ? error : cambiada);
    }
    r.Repetidos = BuscaRepetidos(Intercambio);

    const AnsiString carpeta = ExcludeTrailingBackslash(Carpeta);
    const bool nueva = !DirectoryExists(carpeta);
    // The write locks of the folder's tables, held from before the import
    // touches anything until its tables are in place: a program writing one
    // now refuses the import, and none begins to write one meanwhile.
    TTablasRetenidas tablas(carpeta, fs,
                            "vuelva a importar cuando el otro programa haya dejado de modificarla.");
    if (!nueva) tablas.Retiene();
    if (!ForceDirectories(carpeta)) {
        // A name taken by a file or by a link to nowhere: the user learns which.
        const AnsiString problema = FolderProblem(MapPath(carpeta));
        throw EDatabaseError(
            "No se puede crear la carpeta " + ShownPath(carpeta) +
            (problema.empty() || problema == "no existe" ? AnsiString(".") : ": " + problema + "."));
    }
    std::optional<TReservaImportacion> reserva;
    try {
        reserva.emplace(carpeta, fs);
    } catch (...) {
        // Another program imports there: a folder made just now is left to it.
        std::error_code ec;
        if (nueva) std::filesystem::remove(MapPath(carpeta), ec);
        throw;
    }
    const AnsiString provisional = carpeta + "\\" + CarpetaNuevas;
    try {
        // A swap an earlier run left half-done is settled before this one
        // builds its own set where that one kept its files; tables it put
        // back are held as well.
        if (ResuelveCambioPendiente(carpeta, fs) != TCambioPendiente::Ninguno) tablas.Retiene();
        try {
            if (!ForceDirectories(provisional))
                throw EDatabaseError("No se puede crear la carpeta " + ShownPath(provisional) + ".");
            CreaTablasNuevas(provisional);
            RellenaTablas(Intercambio, provisional);
            CalculaDivisiones(provisional);
        } catch (const EDatabaseError& E) {
            // An exchange table another program was writing is named as such.
            const AnsiString cambiada = IntercambioCambiado(intercambio, Intercambio, fs);
            if (!cambiada.empty()) throw EDatabaseError(cambiada);
            // The folder's own tables are as they were: the user learns so.
            if (nueva)
                throw EDatabaseError(SinCarpetaAparte(E.Message(), provisional, carpeta,
                                                      ShownPath(IncludeTrailingBackslash(carpeta))));
            throw EDatabaseError(MensajeTablasNuevas("escribir", carpeta,
                                                     SinCarpetaAparte(E.Message(), provisional, carpeta, ""),
                                                     false, CarpetaConTablas(carpeta, fs)));
        }
        // Filled from tables the check did not see as they are, the new
        // tables never replace the folder's.
        const AnsiString cambiada = IntercambioCambiado(intercambio, Intercambio, fs);
        if (!cambiada.empty()) throw EDatabaseError(cambiada);
        r.Limpieza = ColocaTablasNuevas(carpeta, fs, nueva);
    } catch (...) {
        try {
            // A folder made for this import goes whole; in another only an
            // unfinished set goes, never a swap that must still be settled.
            if (nueva) BorraCarpeta(carpeta);
            else DescartaNuevasIncompletas(carpeta, fs);
        } catch (const std::exception&) {
        }
        throw;
    }
    r.ListaCortados = EscribeLista(carpeta, ListaCortados(r.Cortados));
    r.ListaRepetidos = EscribeLista(carpeta, ListaRepetidos(r.Repetidos));
    return r;
}

AnsiString PideNombreCarpeta() {
    // Cancel gives the offered name: the import then goes into "Nueva Carpeta".
    return InputBox("Alojar los datos en carpeta ...", "Nombre de la carpeta:", "Nueva Carpeta");
}

AnsiString PideNombreCarpetaValido(const AnsiString& CarpetaPrograma) {
    static const AnsiString Ofrecida = "Nueva Carpeta";
    // A refused name comes back in the box, for the user to mend it.
    AnsiString nombre = Ofrecida;
    for (;;) {
        const bool aceptada = InputQuery("Alojar los datos en carpeta ...", "Nombre de la carpeta:", nombre);
        if (!aceptada) nombre = Ofrecida;
        if (nombre.empty()) return {};
        AnsiString rechazo = CompruebaNombreCarpeta(CarpetaPrograma, nombre);
        if (rechazo.empty()) return nombre;
        Aviso(rechazo);
        // Cancel always answers the offered name: asking again would
        // answer it again.
        if (!aceptada) return {};
    }
}

bool PreguntaCarpetaExiste() {
    return Pregunta("Esta carpeta ya existe \xBF"
                    "Continuar?");
}

TResultadoImportar ImportaDatos(TAppState& Estado, const AnsiString& Nombre,
                                const std::function<bool()>& ConfirmaReemplazo,
                                const AnsiString& Intercambio) {
    TResultadoImportar r;
    r.Error = CompruebaNombreCarpeta(Estado.CarpetaPrograma, Nombre);
    if (!r.Error.empty()) {
        r.Fin = TFinImportar::Rechazada;
        return r;
    }
    const AnsiString carpeta = Estado.CarpetaPrograma + Nombre;
    if (DirectoryExists(carpeta) && !ConfirmaReemplazo()) {
        r.Fin = TFinImportar::Cancelada;
        return r;
    }
    try {
        r.Importacion = ImportaEnCarpeta(Intercambio, carpeta);
    } catch (const EDatabaseError& E) {
        r.Fin = TFinImportar::Fallida;
        r.Error = E.Message();
        return r;
    }
    Estado.ApuntaBaseDatos(carpeta);
    Estado.CarpetaDatos = IncludeTrailingBackslash(carpeta);
    Estado.RutaDatos = Estado.CarpetaDatos;
    return r;
}

AnsiString MensajeImportar(const TResultadoImportar& R) {
    switch (R.Fin) {
    case TFinImportar::Cancelada: return "";
    case TFinImportar::Rechazada: return R.Error;
    case TFinImportar::Fallida:
        return "No se han importado los datos. " + R.Error + (R.Error.ends_with('.') ? "" : ".");
    case TFinImportar::Hecha: break;
    }
    const TImportacion& i = R.Importacion;
    AnsiString texto = "Proceso terminado";
    if (!i.Cortados.empty()) texto += "\n\n" + MensajeLista(ListaCortados(i.Cortados), i.ListaCortados);
    if (!i.Repetidos.empty()) texto += "\n\n" + MensajeLista(ListaRepetidos(i.Repetidos), i.ListaRepetidos);
    // The import is done: only the removal of the tables it replaced is owed.
    if (!i.Limpieza.empty())
        texto += "\n\nLas tablas que ten\xED"
                 "a antes la carpeta no se han podido borrar todav\xED"
                 "a (" +
                 i.Limpieza + "); se borrar\xE1n la pr\xF3xima vez que se abra la carpeta.";
    return texto;
}

void AvisaResultadoImportar(const TResultadoImportar& R) {
    const AnsiString texto = MensajeImportar(R);
    if (texto.empty()) return;
    const TImportacion& i = R.Importacion;
    const bool limpia = R.Importado() && i.Cortados.empty() && i.Repetidos.empty() && i.Limpieza.empty();
    if (limpia) ShowMessage(texto);
    else Aviso(texto);
}
