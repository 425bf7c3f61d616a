#pragma once
// Product spreadsheet import: reading a workbook into raw rows (worker thread), analysing the rows against
// the stored products and units (reads only), and applying an analysed import in one long transaction.
#include "excel/libro_xlsx.h"
#include "modelos.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class BaseLocal;
class Pos;
class RepoProductos;

enum class TipoFila { nuevo, actualizar, error };

struct FilaImportacion {
    int fila = 0;
    QString codigo;
    QString nombre;
    QString categoria;
    std::optional<Unidad> unidad;
    bool unidadNueva = false;
    std::optional<qint64> stockMilesimas;
    std::optional<qint64> precio;
    std::optional<qint64> costo;
    std::optional<QString> codigoBarras;
    QStringList errores;
    QStringList avisos;
    bool conservaStock = false;
    bool porNombre = false;
    std::optional<Producto> existente;

    TipoFila tipo() const {
        if (!errores.isEmpty())
            return TipoFila::error;
        return existente ? TipoFila::actualizar : TipoFila::nuevo;
    }
    QString mensajeError() const { return errores.join(QLatin1Char(' ')); }
};

struct ResultadoImportacion {
    std::vector<FilaImportacion> filas;
    QStringList errores;
    std::vector<Unidad> unidadesNuevas;

    int nuevos() const { return contar(TipoFila::nuevo); }
    int actualizaciones() const { return contar(TipoFila::actualizar); }
    int conError() const { return contar(TipoFila::error); }
    bool puedeAplicar() const { return errores.isEmpty() && conError() == 0 && !filas.empty(); }
    bool puedeAplicarBuenas() const {
        const int malas = conError();
        return errores.isEmpty() && malas > 0 && malas < static_cast<int>(filas.size());
    }
    // Only the rows without errors, and only the new units that those rows use.
    ResultadoImportacion soloBuenas() const;

private:
    int contar(TipoFila t) const;
};

namespace importar {

// A cell read as text that holds nothing.
inline bool vacio(const std::optional<QString>& t) { return !t || t->isEmpty(); }

// What reading a file gives: a message that stops the import, or the rows of the first sheet with data (from
// the sheet's first row, all of the same width) and the references of the cells that held a formula.
// Once a title row is found among the first rows, only the columns it maps are kept (in order, `columnas`
// gives their sheet columns); without one, only the first rows are kept.
struct LecturaExcel {
    std::optional<QString> error;
    std::vector<xlsx::Fila> filas;
    QSet<QString> formulas;
    std::vector<int> columnas;  // the sheet column of each column of `filas`; empty: the same column
    std::vector<xlsx::Hoja::Lejana> lejanas;  // texts of the first rows right of the last column read
};

// Reading of a number cell: empty, a value in thousandths, or the text that is not an acceptable number.
struct LecturaCantidad {
    enum class Tipo { vacio, numero, invalido };
    Tipo tipo = Tipo::vacio;
    qint64 milesimas = 0;
    QString texto;
};

inline const QString kErrorLectura =
    QStringLiteral("No se pudo leer el archivo. Verifica que sea un Excel .xlsx (no .xls ni .csv).");
// Each limit of the reader says what to do about it. The list runs past the last row read:
inline const QString kErrorTamano = QStringLiteral(
    "El archivo es demasiado grande para importarlo. Divide la lista en archivos de hasta 200.000 filas.");
// The file is over its size only because of its pictures:
inline const QString kErrorImagenes = QStringLiteral(
    "El archivo pesa demasiado por sus imágenes o fotos (más de 32 MB). La lista no las necesita: bórralas del "
    "Excel, guárdalo y vuelve a cargarlo.");
// The file is over its size, or its sheet, texts or cells are more than a product list can hold:
inline const QString kErrorPeso = QStringLiteral(
    "El archivo es demasiado pesado para importarlo. Copia solo la lista de productos (sin imágenes ni otras "
    "hojas) a un libro nuevo, guárdalo y carga ese archivo.");
// A value far below the list, past the last row read; the row number in the sheet, with "." every three digits.
QString errorDatoLejano(qint64 fila);
// A title right of the last column read; its text and its column letters.
QString errorTituloLejano(const QString& titulo, const QString& columna);

// The title row is looked for among this many first rows of the sheet.
inline constexpr int kFilasParaTitulos = 10;

// Pure function of the bytes; meant for a worker thread.
LecturaExcel leerFilasExcel(const QByteArray& bytes);

// Reads only. A failure to read the database reaches the caller.
ResultadoImportacion analizarFilas(const LecturaExcel& lectura, Pos& pos);
ResultadoImportacion analizarFilas(const LecturaExcel& lectura, RepoProductos& productos);

struct ResultadoAplicacion {
    int actualizados = 0;
    int nuevos = 0;
};

using Progreso = std::function<void(int hechas, int total)>;

// How the sync engine is held still around an import: `detener` completes once no pass runs; `iniciar`
// starts it again.
struct PausaSync {
    std::function<QCoro::Task<void>()> detener;
    std::function<void()> iniciar;
};

// Writes every row in one BaseLocal::transaccionLarga; all rows or none. Raises ErrorPos for a user that is
// not an administrator or a result with errors, before anything is read or written. Reports progress (rows
// done, total) after every 40 ms of work and pauses 1 ms there so that the screen can draw. The caller keeps
// the sync engine stopped meanwhile (its pass would join the open transaction).
// With a PausaSync, the engine is stopped (after the refusals) before the transaction and started again
// whatever the outcome.
QCoro::Task<ResultadoAplicacion> aplicarImportacionPorPartes(Pos& pos, ResultadoImportacion resultado,
                                                             Usuario usuario, QString nombreArchivo,
                                                             Progreso alProgresar = {},
                                                             std::optional<PausaSync> pausa = std::nullopt);
QCoro::Task<ResultadoAplicacion> aplicarImportacionPorPartes(BaseLocal& base, RepoProductos& productos,
                                                             ResultadoImportacion resultado, Usuario usuario,
                                                             QString nombreArchivo, Progreso alProgresar = {});

// ---- Pieces, exposed for the tests ----
std::optional<QString> texto(const xlsx::Celda* celda);
LecturaCantidad leerCantidad(const xlsx::Celda* celda, const std::optional<QString>& texto, bool esPrecio = false);
// Field key ("codigo", "producto", "categoria", "unidad", "stock", "precio", "costo", "barras") -> column.
std::map<QString, int> mapearEncabezado(const xlsx::Fila& fila);
// The title row: the first of the first kFilasParaTitulos rows whose mapping has the product and its code or
// its price.
struct Titulos {
    int fila = 0;  // index in the rows
    std::map<QString, int> columnas;
};
std::optional<Titulos> buscarTitulos(const std::vector<xlsx::Fila>& filas);
void revisarPermiso(const ResultadoImportacion& resultado, const Usuario& usuario);
// Saves one row; true when it created a product.
bool aplicarFila(RepoProductos& productos, const FilaImportacion& fila, const Usuario& usuario, const QString& nombreArchivo);

}  // namespace importar
