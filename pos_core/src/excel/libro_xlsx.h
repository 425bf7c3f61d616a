#pragma once
// Our own small XLSX layer: a reader (libzip + QXmlStreamReader) that turns a worksheet into a grid of typed
// cells, and a writer over libxlsxwriter for the workbooks the till hands out.
#include "error_pos.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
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

// The file is larger than the reader takes: its size, an unpacked part, its shared texts or the cells kept.
class ErrorXlsxGrande : public ErrorXlsx {
public:
    // Which limit was passed; `imagenes`: the file is over its size limit only because of the pictures and
    // other embedded files it carries (without them it would fit).
    enum class Exceso { archivo, imagenes, parte, textos, celdas };
    ErrorXlsxGrande(Exceso exceso, QString mensaje) : ErrorXlsx(std::move(mensaje)), _exceso(exceso) {}
    Exceso exceso() const { return _exceso; }

private:
    Exceso _exceso;
};

// Limits against hostile or damaged files. A product list stays far below every one of them.
struct Limites {
    qint64 bytesArchivo = 32LL << 20;        // the .xlsx file itself
    qint64 bytesParte = 96LL << 20;          // one part, uncompressed
    qint64 bytesTotales = 192LL << 20;       // every part read, uncompressed
    int partes = 4096;                       // entries in the archive
    int filas = 200000;                      // last row read; values below it are left out
    int columnas = 256;                      // last column read (IV); values right of it are left out
    qint64 celdas = 2000000;                 // rows x width of the grid handed out
    int textosCompartidos = 1000000;
};

// Which values of a sheet a reading keeps, chosen from the sheet's first rows, so that a reading costs what
// the values it keeps cost, whatever else the sheet holds.
struct Seleccion {
    std::vector<int> columnas;  // the sheet columns kept, in increasing order
    bool masFilas = true;       // false: the rows after the first ones are left out
};
struct Recorte {
    int filasCabecera = 10;
    // Sees the first `filasCabecera` rows (row i is the sheet's row i + 1, each only as wide as its last value)
    // once they are read.
    std::function<Seleccion(const std::vector<Fila>& primeras)> elegir;
};

// A worksheet as a rectangular grid: row i is the sheet's row i + 1; every row has the same width. Rows end at
// the last one with a value kept.
struct Hoja {
    QString nombre;
    std::vector<Fila> filas;
    QSet<QString> formulas;     // references (F12) of the cells in kept columns that held a formula
    std::vector<int> columnas;  // with a Recorte, the sheet column of each grid column; else empty (the same)
    bool conValores = false;    // some cell of the sheet holds a value, kept or not
    qint64 filaDeMas = 0;       // the first sheet row below the last row read (Limites::filas) where a column read
                                // holds a value; 0 when none
    // Texts right of the last column read (Limites::columnas) in the first rows (Recorte::filasCabecera), in
    // sheet order, at most kLejanasMaximo of them: a title there would otherwise be left out without a word.
    struct Lejana {
        qint64 fila;  // 1-based sheet row
        int columna;  // 0-based sheet column
        QString texto;
    };
    static constexpr int kLejanasMaximo = 64;
    std::vector<Lejana> lejanas;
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
    // Reads sheet i (workbook order): every column, or those that the Recorte keeps. Values beyond the
    // Limites rows and columns are left out. Throws ErrorXlsx.
    Hoja leerHoja(int i, const Recorte& recorte = {});

    struct Datos;

private:
    std::unique_ptr<Datos> _d;
};

// Column letters of a 0-based index (0 -> A, 26 -> AA).
QString letrasColumna(int indice);

// A workbook's text writes a character that XML cannot hold as _xHHHH_ (its UTF-16 code in hex) and a
// literal "_x" that would read as one as _x005F_x. `decodificarEscapes` reads those forms (a malformed or
// unpaired one stays as written); `protegerEscapes` writes a literal one so that it reads back unchanged.
QString decodificarEscapes(const QString& texto);
QString protegerEscapes(const QString& texto);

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
