#pragma once
// Our small layout layer over libharu: measured and wrapped text, rows, rules, framed boxes, tables and a
// page flow whose header and footer know the page count. Only the standard fonts Helvetica and
// Helvetica-Bold in WinAnsi are used, so nothing is embedded and every text goes through texto_pdf first.
//
// Content is built once as a list of unbreakable pieces of known height (a `Flujo`), then placed on pages
// (`componer`, `componerAltoLibre`). Coordinates given to pieces run from the top of the page down.
#include "error_pos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <hpdf.h>
#include <memory>
#include <optional>
#include <vector>

namespace diseno_pdf {

inline constexpr double mm(double v) { return v * 72.0 / 25.4; }

// libharu (and most viewers) refuse a page side longer than this many points.
inline constexpr double ladoMaximoPagina = 14400.0;

struct Color {
    double r = 0, g = 0, b = 0;
    static constexpr Color hex(unsigned rgb) {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    }
};
inline constexpr Color negro{};

struct Estilo {
    double tamano = 9;
    bool negrita = false;
    Color color = negro;
    double altoLinea() const;  // height of one line of text in this style
};

enum class Alineacion { izquierda, centro, derecha };

// A page format: width and height with the four margins, in points. A height of 0 means unbounded: the one
// page takes its content's height.
struct FormatoPagina {
    double ancho = 0, alto = 0, arriba = 0, abajo = 0, izquierda = 0, derecha = 0;
    bool altoLibre() const { return alto <= 0; }
    double anchoUtil() const { return ancho - izquierda - derecha; }
};

// A failure inside the PDF library.
class ErrorPdf : public ErrorBase {
public:
    ErrorPdf(unsigned long codigo, unsigned long detalle);
    unsigned long codigo() const { return _codigo; }

private:
    unsigned long _codigo;
};

// One line of a wrapped text: its bytes as drawn (WinAnsi) and its width in points.
struct LineaTexto {
    QByteArray bytes;
    double ancho = 0;
};

// One libharu document with its two fonts. Measures text and produces the file's bytes.
class Documento {
public:
    Documento();
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // Width in points of a one-line text.
    double ancho(const QString& texto, const Estilo& estilo) const;
    // The text broken into lines no wider than `ancho`: at blanks where possible, inside a word that is
    // wider than the whole line otherwise. A line feed always starts a new line.
    QStringList partir(const QString& texto, const Estilo& estilo, double ancho) const;
    // The same lines as partir, as drawn, each with its width.
    std::vector<LineaTexto> lineas(const QString& texto, const Estilo& estilo, double ancho) const;

    void propiedades(const QString& autor, const QString& creador, const QString& titulo, qint64 creadoMs);
    HPDF_Page nuevaPagina(double ancho, double alto);
    HPDF_Font fuente(bool negrita) const { return negrita ? _negrita : _normal; }
    QByteArray bytes();

    // Throws the first failure libharu reported since the last check.
    void verificar() const;
    // The bytes that a text becomes in WinAnsi after texto_pdf (control characters become blanks).
    static QByteArray winAnsi(const QString& texto);

private:
    static void alFallar(HPDF_STATUS error, HPDF_STATUS detalle, void* datos);
    double anchoBytes(const char* b, qsizetype n, const Estilo& estilo) const;

    HPDF_Doc _doc = nullptr;
    HPDF_Font _normal = nullptr, _negrita = nullptr;
    HPDF_STATUS _error = 0, _detalle = 0;
};

// Optional fill and border of a rectangle, with its corner radius and inner space.
struct Marco {
    std::optional<Color> relleno;
    std::optional<Color> borde;
    double grosor = 1;
    double radio = 0;
    double internoH = 0, internoV = 0;
};

// Drawing on one page, with y measured from the top of the page. Consecutive texts share one text object and
// set the colour and font only when they change; terminar() closes the page's drawing.
class Lienzo {
public:
    Lienzo(Documento& doc, HPDF_Page pagina, double altoPagina) : _doc(doc), _pagina(pagina), _alto(altoPagina) {}
    ~Lienzo();
    Lienzo(const Lienzo&) = delete;
    Lienzo& operator=(const Lienzo&) = delete;
    // One line of text whose line box starts at y.
    void texto(double x, double y, const QString& texto, const Estilo& estilo);
    // The same for bytes already in WinAnsi (a line from Documento::lineas).
    void texto(double x, double y, const QByteArray& winAnsi, const Estilo& estilo);
    void linea(double x1, double x2, double y, double grosor, Color color, bool discontinua = false);
    void rectangulo(double x, double y, double ancho, double alto, const Marco& marco);
    void terminar();

private:
    void cerrarTexto();

    Documento& _doc;
    HPDF_Page _pagina;
    double _alto;
    bool _enTexto = false;
    // Where the current text object's line starts, as a reader adds up the moves written (each rounded the
    // way libharu prints a number): every text moves from there to its own place.
    double _lineaX = 0, _lineaY = 0;
    // Text and stroke state as last set on the page (boxes keep theirs between a save and a restore).
    std::optional<Color> _relleno;
    HPDF_Font _fuente = nullptr;
    double _tamano = 0;
    std::optional<Color> _trazo;
    double _grosor = -1;
    bool _discontinua = false;
};

// An unbreakable slice of the flow.
struct Pieza {
    double alto = 0;
    std::function<void(Lienzo&, double x, double y, double ancho)> dibujar;  // empty for a space
    bool conSiguiente = false;      // stays on the same page as the piece after it
    bool descartableArriba = false; // a space that is dropped when it would open a page
    std::shared_ptr<const Pieza> encabezado;  // drawn first when this piece opens a page (table heading)
};

struct Regla {
    double grosor = 0.6;
    Color color = negro;
    bool discontinua = false;  // dashes and gaps of 3 pt
    double banda = 1;          // the line is centred in a band this high
    double antes = 0, despues = 0;
};

struct ColumnaTabla {
    double peso = 1;  // relative width
    Alineacion alineacion = Alineacion::izquierda;
};

struct Tabla {
    std::vector<ColumnaTabla> columnas;
    QStringList encabezados;
    std::vector<QStringList> filas;
    Estilo estiloEncabezado;
    Estilo estiloCuerpo;
    bool ultimaEnNegrita = false;
    std::optional<Color> rellenoEncabezado;
    std::optional<Color> bordeEncabezado;  // a line under the heading, when given
    double grosorBordeEncabezado = 1;
    Color colorLineas = negro;  // lines between body rows
    double grosorLineas = 0.5;
    double aireH = 5, aireV = 3;
};

// Content of a given width, built top to bottom as pieces.
class Flujo {
public:
    Flujo(const Documento& doc, double ancho) : _doc(doc), _ancho(ancho) {}

    const Documento& documento() const { return _doc; }
    double ancho() const { return _ancho; }
    const std::vector<Pieza>& piezas() const { return _piezas; }
    double alto() const;

    // A wrapped text; each of its lines is a piece of its own.
    void texto(const QString& texto, const Estilo& estilo, Alineacion alineacion = Alineacion::izquierda);
    // A left text taking the free width and a right-aligned text `separacion` further right, both wrapped
    // when needed, with `aire` above and below.
    void fila(const QString& izquierda, const QString& derecha, const Estilo& estilo, double separacion = 6,
              double aire = 1);
    void espacio(double alto, bool descartableArriba = false);
    void regla(const Regla& regla);
    // Side-by-side boxes of equal width, `separacion` apart, each framed and holding its own flow; as tall as
    // the tallest, kept on one page.
    void cajas(const std::vector<std::function<void(Flujo&)>>& contenidos, const Marco& marco,
               double separacion = 0);
    // A table whose heading row repeats on every page that the table reaches.
    void tabla(const Tabla& tabla);
    void agregar(Pieza pieza);
    // Keeps the last piece on the page of the piece that follows it.
    void mantenerConSiguiente();

private:
    const Documento& _doc;
    double _ancho;
    std::vector<Pieza> _piezas;
};

// Where pieces go on pages of one format.
struct Maqueta {
    FormatoPagina formato;
    double xColumna = 0, anchoColumna = 0;  // the content column (usually the page between its margins)
    std::vector<Pieza> encabezado;           // the same on every page, from the top margin down
    std::function<std::vector<Pieza>(int pagina, int total)> pie;  // ends at the bottom margin
    double separacionPie = 0;             // between the content and the footer
    bool pieSoloConVariasPaginas = false; // a one-page document then has no footer
};

struct Colocada {
    const Pieza* pieza;
    double y;  // from the top of the page's content area
};
// Places the pieces on pages whose content area is `altoUtil` high.
std::vector<std::vector<Colocada>> paginar(const std::vector<Pieza>& piezas, double altoUtil);

// Lays the content over as many pages of the format as needed; returns the number of pages.
int componer(Documento& doc, const std::vector<Pieza>& contenido, const Maqueta& maqueta);
// Height of the single page that the content needs in a format of unbounded height.
double altoLibre(const std::vector<Pieza>& contenido, const FormatoPagina& formato);
// Lays the content on that one page and returns its height (at most ladoMaximoPagina, or ErrorArgumento).
double componerAltoLibre(Documento& doc, const std::vector<Pieza>& contenido, const FormatoPagina& formato,
                         double xColumna, double anchoColumna);

}  // namespace diseno_pdf
