#pragma once
// Our own small XLSX layer: a reader (libzip + QXmlStreamReader) that turns a worksheet into a grid of typed
// cells, and a writer over libxlsxwriter for the workbooks the till hands out.
#include "error_pos.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace xlsx {

// One cell as read or written. A formula cell is read as the value its spreadsheet program cached with it;
// a date (recognised through the cell's number format) is never taken for a number.
struct Celda {
    enum class Tipo { Vacia, Texto, Entero, Real, Booleano, Fecha };
    Tipo tipo = Tipo::Vacia;
    QString texto;     // Texto; Fecha in ISO form (yyyy-MM-dd, HH:mm:ss or both)
    qint64 entero = 0; // Entero
    double real = 0;   // Real
    bool booleano = false;

    bool vacia() const { return tipo == Tipo::Vacia; }
    static Celda deTexto(QString t) { Celda c; c.tipo = Tipo::Texto; c.texto = std::move(t); return c; }
    static Celda deEntero(qint64 v) { Celda c; c.tipo = Tipo::Entero; c.entero = v; return c; }
    static Celda deReal(double v) { Celda c; c.tipo = Tipo::Real; c.real = v; return c; }
    static Celda deBooleano(bool v) { Celda c; c.tipo = Tipo::Booleano; c.booleano = v; return c; }
    static Celda deFecha(QString t) { Celda c; c.tipo = Tipo::Fecha; c.texto = std::move(t); return c; }
};

using Fila = std::vector<Celda>;

// The file is not a workbook we can read, or it is beyond what a product list needs.
class ErrorXlsx : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

// Limits against hostile or damaged files. A product list stays far below every one of them.
struct Limites {
    qint64 bytesArchivo = 32LL << 20;        // the .xlsx file itself
    qint64 bytesParte = 96LL << 20;          // one part, uncompressed
    qint64 bytesTotales = 192LL << 20;       // every part read, uncompressed
    int partes = 4096;                       // entries in the archive
    int filas = 200000;                      // last row number of a sheet
    int columnas = 256;                      // last column (IV)
    qint64 celdas = 2000000;                 // rows x width of the grid handed out
    int textosCompartidos = 1000000;
};

// A worksheet as a rectangular grid: row i is the sheet's row i + 1; every row has the same width.
struct Hoja {
    QString nombre;
    std::vector<Fila> filas;
    QSet<QString> formulas;  // references (F12) of the cells that held a formula
};

class LectorXlsx {
public:
    // Opens the workbook: archive, workbook part, relationships, shared strings and styles.
    // Throws ErrorXlsx when any of them is missing or damaged.
    explicit LectorXlsx(const QByteArray& bytes, Limites limites = {});
    ~LectorXlsx();
    LectorXlsx(const LectorXlsx&) = delete;
    LectorXlsx& operator=(const LectorXlsx&) = delete;

    // Sheet names in the workbook's order.
    QStringList hojas() const;
    // Reads sheet i (workbook order). Throws ErrorXlsx.
    Hoja leerHoja(int i);

    struct Datos;

private:
    std::unique_ptr<Datos> _d;
};

// Column letters of a 0-based index (0 -> A, 26 -> AA).
QString letrasColumna(int indice);

// ---- Writing ----

// A sheet to write; anchos[i] is the width of column i. With conTitulo, row 1 is a title row of bold cells on
// the fill #D9E7EA.
struct HojaSalida {
    QString nombre;
    std::vector<double> anchos;
    std::vector<Fila> filas;
    bool conTitulo = false;
};

// Encodes the sheets, in order, as an XLSX workbook; the first one is the default sheet. Throws ErrorXlsx.
QByteArray escribir(const std::vector<HojaSalida>& hojas);

}  // namespace xlsx
