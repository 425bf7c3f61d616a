/*
 * Measures text and shapes into pieces, breaks them into pages and draws them as PDF through
 * libharu. Flujo turns texts, rows, boxes and tables into pieces that hold a height and a drawing
 * function; nothing is drawn until componer or componerAltoLibre passes them a Lienzo for a page.
 * Positions are measured down from the top of the page, and Lienzo converts them to PDF's upward
 * axis. Text is measured and drawn from the same bytes, so the widths hold. libharu's failures are
 * noted in the Documento by a callback and thrown by verificar at the next check.
 */
#include "pdf/diseno_pdf.h"

#include "pdf/texto_pdf.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace diseno_pdf {
namespace {
// Helvetica's ascender and descender (per 1000 units of the em), the same for the bold face.
constexpr double ascendente = 0.718;
constexpr double descendente = 0.207;
// A text of 8.5 points takes a line of 10.2.
constexpr double interlineado = 1.2;
constexpr double tolerancia = 0.01;  // points; absorbs rounding of sums of heights

Pieza piezaEspacio(double alto, bool descartable) {
    Pieza p;
    p.alto = alto;
    p.descartableArriba = descartable;
    return p;
}
}  // namespace

double Estilo::altoLinea() const { return tamano * interlineado; }

ErrorPdf::ErrorPdf(unsigned long codigo, unsigned long detalle)
    : ErrorBase(QStringLiteral("No se pudo armar el PDF (error 0x%1, detalle %2 de la biblioteca de PDF).")
                    .arg(codigo, 4, 16, QLatin1Char('0'))
                    .arg(detalle)),
      _codigo(codigo) {}

// ---------------------------------------------------------------------------------------------- Documento

void Documento::alFallar(HPDF_STATUS error, HPDF_STATUS detalle, void* datos) {
    // Never throw through the C library: note the first failure and let verificar() raise it.
    auto* d = static_cast<Documento*>(datos);
    if (d->_error == 0) {
        d->_error = error;
        d->_detalle = detalle;
    }
}

Documento::Documento() {
    // The library keeps this pointer for the callback, so the object must stay at the same address
    // until HPDF_Free.
    _doc = HPDF_New(&Documento::alFallar, this);
    if (!_doc)
        throw ErrorPdf(HPDF_FAILD_TO_ALLOC_MEM, 0);
    HPDF_SetCompressionMode(_doc, HPDF_COMP_ALL);
    // WinAnsiEncoding agrees with Latin-1 in printable ASCII and from 0xA0 up, which lets winAnsi
    // send character codes out as bytes unchanged.
    _normal = HPDF_GetFont(_doc, "Helvetica", "WinAnsiEncoding");
    _negrita = HPDF_GetFont(_doc, "Helvetica-Bold", "WinAnsiEncoding");
    verificar();
}

Documento::~Documento() {
    if (_doc)
        HPDF_Free(_doc);
}

// The noted error stays, so later checks throw it again; bytes() clears the one case that is no
// failure.
void Documento::verificar() const {
    if (_error != 0)
        throw ErrorPdf(_error, _detalle);
}

namespace {
// Latin-1 text (as texto_pdf leaves it) to the bytes drawn: control characters have no glyph (and a NUL would
// cut the C string short), so they become blanks.
QByteArray bytesImprimibles(QStringView t) {
    // One byte per character. Codes 0x80 to 0x9F are controls in Latin-1 but signs in WinAnsi
    // (0x80 is the euro), so left as they are they would draw something the text does not contain.
    QByteArray r(t.size(), Qt::Uninitialized);
    char* d = r.data();
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        *d++ = (u < 0x20 || (u >= 0x7F && u < 0xA0)) ? ' ' : char(u);
    }
    return r;
}

bool soloLatin1(QStringView t) {
    for (const QChar c : t)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}
}  // namespace

QByteArray Documento::winAnsi(const QString& texto) {
    // Most texts are Latin-1 already, which texto_pdf leaves as they are.
    if (soloLatin1(texto))
        return bytesImprimibles(texto);
    return bytesImprimibles(texto_pdf::textoPdf(texto));
}

double Documento::anchoBytes(const char* b, qsizetype n, const Estilo& estilo) const {
    if (n <= 0)
        return 0;
    // Widths come in thousandths of the font size: 5000 units at 8.5 points are 42.5 points.
    HPDF_TextWidth w = HPDF_Font_TextWidth(fuente(estilo.negrita), reinterpret_cast<const HPDF_BYTE*>(b), HPDF_UINT(n));
    verificar();
    return double(w.width) * estilo.tamano / 1000.0;
}

double Documento::ancho(const QString& texto, const Estilo& estilo) const {
    const QByteArray b = winAnsi(texto);
    return anchoBytes(b.constData(), b.size(), estilo);
}

QStringList Documento::partir(const QString& texto, const Estilo& estilo, double ancho) const {
    QStringList r;
    for (const LineaTexto& l : lineas(texto, estilo, ancho))
        r << QString::fromLatin1(l.bytes);
    return r;
}

std::vector<LineaTexto> Documento::lineas(const QString& texto, const Estilo& estilo, double ancho) const {
    // Work on the printable form so that what is measured is what is drawn (an ellipsis becomes three dots).
    std::vector<LineaTexto> lineas;
    // The tolerance matters when a text gets exactly its own measured width back, as the right
    // side of fila does; without it rounding could wrap its last word.
    const double limite = ancho + tolerancia;
    const QString imprimible = soloLatin1(texto) ? texto : texto_pdf::textoPdf(texto);
    // Wraps one paragraph greedily: if the rest fits it is the last line, otherwise the line is
    // cut after the last whole word that fits and the loop goes on behind the cut.
    const auto partirParrafo = [&](QStringView parrafo) {
        const QByteArray b = bytesImprimibles(parrafo);
        // Blanks alone (a no-break space counts as one) make an empty line.
        if (std::all_of(b.begin(), b.end(), [](char c) { return c == ' ' || c == char(0xA0); })) {
            // An empty text also comes here and yields one empty line, so a blank paragraph keeps
            // its height.
            lineas.push_back({});
            return;
        }
        const qsizetype n = b.size();
        qsizetype inicio = 0;
        while (inicio < n) {
            const char* resto = b.constData() + inicio;
            const qsizetype largo = n - inicio;
            const double entero = anchoBytes(resto, largo, estilo);
            if (entero <= limite) {
                lineas.push_back({inicio == 0 ? b : QByteArray(resto, largo), entero});
                break;
            }
            // The longest run of whole words that fits.
            qsizetype corte = -1;
            double anchoCorte = 0;
            // Candidates are the ends of words, where a blank follows a non-blank, so a line cut
            // here has no trailing blanks. In "pan  integral" the cut is at 3, and the loop below
            // skips both blanks. A no-break space is 0xA0 and offers no cut. The search stops at
            // the first candidate that is too wide, as later ones are no narrower.
            for (qsizetype i = 1; i < largo; ++i) {
                if (resto[i] == ' ' && resto[i - 1] != ' ') {
                    const double w = anchoBytes(resto, i, estilo);
                    if (w > limite)
                        break;
                    corte = i;
                    anchoCorte = w;
                }
            }
            if (corte < 0) {
                // The first word alone is wider than the line: break it where it stops fitting (at least
                // one character, so a very narrow column still makes progress).
                corte = 1;
                anchoCorte = anchoBytes(resto, 1, estilo);
                while (corte < largo) {
                    const double w = anchoBytes(resto, corte + 1, estilo);
                    if (w > limite)
                        break;
                    ++corte;
                    anchoCorte = w;
                }
            }
            lineas.push_back({QByteArray(resto, corte), anchoCorte});
            inicio += corte;
            while (inicio < n && b[inicio] == ' ')
                ++inicio;
        }
    };
    // Paragraphs end at line feeds.
    QStringView resto(imprimible);
    // The text after the last line feed is a paragraph too: an "a" followed by a line feed gives
    // the line "a" and an empty one.
    for (;;) {
        const qsizetype fin = resto.indexOf(u'\n');
        if (fin < 0) {
            partirParrafo(resto);
            break;
        }
        partirParrafo(resto.first(fin));
        resto = resto.sliced(fin + 1);
    }
    return lineas;
}

void Documento::propiedades(const QString& autor, const QString& creador, const QString& titulo,
                            qint64 creadoMs) {
    // Information strings are written as given; Latin-1 bytes read back correctly as PDFDocEncoding.
    HPDF_SetInfoAttr(_doc, HPDF_INFO_AUTHOR, winAnsi(autor).constData());
    HPDF_SetInfoAttr(_doc, HPDF_INFO_CREATOR, winAnsi(creador).constData());
    HPDF_SetInfoAttr(_doc, HPDF_INFO_TITLE, winAnsi(titulo).constData());
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(creadoMs, QTimeZone::utc());
    HPDF_Date fecha{};
    fecha.year = t.date().year();
    fecha.month = t.date().month();
    fecha.day = t.date().day();
    fecha.hour = t.time().hour();
    fecha.minutes = t.time().minute();
    fecha.seconds = t.time().second();
    fecha.ind = 'Z';
    HPDF_SetInfoDateAttr(_doc, HPDF_INFO_CREATION_DATE, fecha);
    verificar();
}

HPDF_Page Documento::nuevaPagina(double ancho, double alto) {
    // Checked before HPDF_AddPage, so a refused size leaves no page behind. A height such as
    // 14400.005, left by adding up pieces, passes and is trimmed to the limit below.
    if (ancho > ladoMaximoPagina + tolerancia || alto > ladoMaximoPagina + tolerancia)
        throw ErrorArgumento(QStringLiteral("Una página de PDF no puede medir más de 14400 puntos."));
    HPDF_Page p = HPDF_AddPage(_doc);
    verificar();
    HPDF_Page_SetWidth(p, HPDF_REAL(std::min(ancho, ladoMaximoPagina)));
    HPDF_Page_SetHeight(p, HPDF_REAL(std::min(alto, ladoMaximoPagina)));
    verificar();
    return p;
}

QByteArray Documento::bytes() {
    // Writes the whole document to libharu's memory stream and copies it out, so the pages must be
    // finished by now.
    HPDF_SaveToStream(_doc);
    verificar();
    HPDF_UINT32 tamano = HPDF_GetStreamSize(_doc);
    QByteArray r(qsizetype(tamano), Qt::Uninitialized);
    HPDF_UINT32 leidos = tamano;
    HPDF_ResetStream(_doc);
    HPDF_ReadFromStream(_doc, reinterpret_cast<HPDF_BYTE*>(r.data()), &leidos);
    // Reading up to the end reports "end of stream" although everything arrived.
    if (_error == HPDF_STREAM_EOF && leidos == tamano) {
        // Both records are cleared, ours and the library's. After a short read they stay, and
        // verificar throws.
        _error = 0;
        HPDF_ResetError(_doc);
    }
    verificar();
    r.truncate(qsizetype(leidos));
    return r;
}

// ------------------------------------------------------------------------------------------------- Lienzo

namespace {
// The value a reader gets back from a number libharu writes: five decimals, computed as libharu does.
double impreso(HPDF_REAL v) {
    const bool negativo = v < 0;
    if (negativo)
        v = -v;
    // 12.345678 gives 12 and 34568, so 12.34568. The float casts are part of the result: the same
    // sum in plain double could round the last digit differently, and the tracked position would
    // leave the reader's.
    const auto entera = static_cast<HPDF_INT32>(v + 0.000005);
    const auto decimales = static_cast<HPDF_INT32>(static_cast<HPDF_REAL>(v - entera + 0.000005) * 100000);
    const double r = entera + decimales / 100000.0;
    return negativo ? -r : r;
}
}  // namespace

Lienzo::~Lienzo() {
    if (_enTexto)
        HPDF_Page_EndText(_pagina);  // a failure is noted by the document and raised by its next check
}

void Lienzo::terminar() {
    cerrarTexto();
    _doc.verificar();
}

void Lienzo::cerrarTexto() {
    if (!_enTexto)
        return;
    // Font, size and fill colour belong to the graphics state and outlive the text object, so
    // their remembered values stay valid. The line start does not, and texto() resets it when it
    // opens the next one.
    _enTexto = false;
    HPDF_Page_EndText(_pagina);
}

void Lienzo::texto(double x, double y, const QString& texto, const Estilo& estilo) {
    this->texto(x, y, Documento::winAnsi(texto), estilo);
}

void Lienzo::texto(double x, double y, const QByteArray& b, const Estilo& estilo) {
    if (b.trimmed().isEmpty())
        return;
    // y is the top of the line and the glyphs are centred in it. At 10 points the line is 12 high
    // and the glyphs 9.25, so the baseline lies 1.375 + 7.18 = 8.555 below y.
    const double base = y + (estilo.altoLinea() - (ascendente + descendente) * estilo.tamano) / 2 +
                        ascendente * estilo.tamano;
    const Color& c = estilo.color;
    // Colour and font are written only when they change. The values remembered must equal what the
    // page has set, or a text comes out in the wrong style.
    if (!_relleno || _relleno->r != c.r || _relleno->g != c.g || _relleno->b != c.b) {
        HPDF_Page_SetRGBFill(_pagina, HPDF_REAL(c.r), HPDF_REAL(c.g), HPDF_REAL(c.b));
        _relleno = c;
    }
    if (!_enTexto) {
        HPDF_Page_BeginText(_pagina);
        _enTexto = true;
        _lineaX = _lineaY = 0;
    }
    const HPDF_Font fuente = _doc.fuente(estilo.negrita);
    if (fuente != _fuente || estilo.tamano != _tamano) {
        HPDF_Page_SetFontAndSize(_pagina, fuente, HPDF_REAL(estilo.tamano));
        _fuente = fuente;
        _tamano = estilo.tamano;
    }
    // A relative move (Td) to the place an absolute matrix would give: two numbers instead of six, a third of
    // the content stream's bytes for the compressor. The move is taken from where the reader's line start
    // really is, so rounding never adds up from one text to the next.
    const auto mover = [](double desde, double hasta) {
        const auto d = HPDF_REAL(impreso(HPDF_REAL(hasta)) - desde);
        return std::fabs(d) < 0.000005f ? HPDF_REAL(0) : d;  // what would print as 0 or -0 is no move
    };
    const HPDF_REAL dx = mover(_lineaX, x), dy = mover(_lineaY, _alto - base);
    HPDF_Page_MoveTextPos(_pagina, dx, dy);
    _lineaX += impreso(dx);
    _lineaY += impreso(dy);
    HPDF_Page_ShowText(_pagina, b.constData());
    _doc.verificar();
}

void Lienzo::linea(double x1, double x2, double y, double grosor, Color color, bool discontinua) {
    // PDF allows no path drawing inside a text object.
    cerrarTexto();
    // Width, colour and dashes stay set for the next line (a page's lines mostly share them); boxes save and
    // restore their own around them.
    if (grosor != _grosor) {
        HPDF_Page_SetLineWidth(_pagina, HPDF_REAL(grosor));
        _grosor = grosor;
    }
    if (!_trazo || _trazo->r != color.r || _trazo->g != color.g || _trazo->b != color.b) {
        HPDF_Page_SetRGBStroke(_pagina, HPDF_REAL(color.r), HPDF_REAL(color.g), HPDF_REAL(color.b));
        _trazo = color;
    }
    if (discontinua != _discontinua) {
        const HPDF_UINT16 patron[] = {3, 3};
        HPDF_Page_SetDash(_pagina, discontinua ? patron : nullptr, discontinua ? 2 : 0, 0);
        _discontinua = discontinua;
    }
    HPDF_Page_MoveTo(_pagina, HPDF_REAL(x1), HPDF_REAL(_alto - y));
    HPDF_Page_LineTo(_pagina, HPDF_REAL(x2), HPDF_REAL(_alto - y));
    HPDF_Page_Stroke(_pagina);
    _doc.verificar();
}

void Lienzo::rectangulo(double x, double y, double ancho, double alto, const Marco& marco) {
    if (!marco.relleno && !marco.borde)
        return;
    cerrarTexto();
    // Colours, width and dashes set from here on are undone by HPDF_Page_GRestore, so the values
    // remembered for texts and lines need no update.
    HPDF_Page_GSave(_pagina);
    if (marco.relleno)
        HPDF_Page_SetRGBFill(_pagina, HPDF_REAL(marco.relleno->r), HPDF_REAL(marco.relleno->g),
                             HPDF_REAL(marco.relleno->b));
    // A border is stroked on its centre line: inset it by half its width so it stays inside the box.
    double g = 0;
    if (marco.borde) {
        g = marco.grosor;
        HPDF_Page_SetLineWidth(_pagina, HPDF_REAL(g));
        HPDF_Page_SetRGBStroke(_pagina, HPDF_REAL(marco.borde->r), HPDF_REAL(marco.borde->g),
                               HPDF_REAL(marco.borde->b));
        if (_discontinua)  // left by a dashed line; a border is solid
            HPDF_Page_SetDash(_pagina, nullptr, 0, 0);
    }
    // With x 10, width 100 and a border of 1 the path runs from 10.5 to 109.5 and the ink from 10
    // to 110.
    const double x0 = x + g / 2, x1 = x + ancho - g / 2;
    const double y0 = _alto - (y + alto) + g / 2, y1 = _alto - y - g / 2;  // PDF space, y0 below y1
    // A radius above half the shorter side would make the corners overlap: 15 in a borderless box
    // 20 high and 50 wide becomes 10. clamp needs an upper bound that is not negative, so the box
    // must be at least as large as its border is thick.
    const double r = std::clamp(marco.radio, 0.0, std::min(x1 - x0, y1 - y0) / 2);
    auto R = [](double v) { return HPDF_REAL(v); };
    if (r <= 0) {
        HPDF_Page_Rectangle(_pagina, R(x0), R(y0), R(x1 - x0), R(y1 - y0));
    } else {
        const double k = 0.5523 * r;  // Bezier handle length for a quarter circle
        HPDF_Page_MoveTo(_pagina, R(x0 + r), R(y0));
        HPDF_Page_LineTo(_pagina, R(x1 - r), R(y0));
        HPDF_Page_CurveTo(_pagina, R(x1 - r + k), R(y0), R(x1), R(y0 + r - k), R(x1), R(y0 + r));
        HPDF_Page_LineTo(_pagina, R(x1), R(y1 - r));
        HPDF_Page_CurveTo(_pagina, R(x1), R(y1 - r + k), R(x1 - r + k), R(y1), R(x1 - r), R(y1));
        HPDF_Page_LineTo(_pagina, R(x0 + r), R(y1));
        HPDF_Page_CurveTo(_pagina, R(x0 + r - k), R(y1), R(x0), R(y1 - r + k), R(x0), R(y1 - r));
        HPDF_Page_LineTo(_pagina, R(x0), R(y0 + r));
        HPDF_Page_CurveTo(_pagina, R(x0), R(y0 + r - k), R(x0 + r - k), R(y0), R(x0 + r), R(y0));
        HPDF_Page_ClosePath(_pagina);
    }
    // Painting uses up the path, so fill and border together need the combined operator.
    if (marco.relleno && marco.borde)
        HPDF_Page_FillStroke(_pagina);
    else if (marco.relleno)
        HPDF_Page_Fill(_pagina);
    else
        HPDF_Page_Stroke(_pagina);
    HPDF_Page_GRestore(_pagina);
    _doc.verificar();
}

// -------------------------------------------------------------------------------------------------- Flujo

double Flujo::alto() const {
    // Counts a droppable space at the start too, which fits cajas: it draws the pieces of a box
    // without dropping any.
    double a = 0;
    for (const Pieza& p : _piezas)
        a += p.alto;
    return a;
}

void Flujo::agregar(Pieza pieza) { _piezas.push_back(std::move(pieza)); }

// Applies to the last piece added so far, so it is called after that piece and before the next; on
// an empty flow it does nothing.
void Flujo::mantenerConSiguiente() {
    if (!_piezas.empty())
        _piezas.back().conSiguiente = true;
}

void Flujo::espacio(double alto, bool descartableArriba) { _piezas.push_back(piezaEspacio(alto, descartableArriba)); }

void Flujo::texto(const QString& texto, const Estilo& estilo, Alineacion alineacion) {
    // Each wrapped line is a piece of its own, so a long text may continue on the next page. The
    // piece owns the bytes and the measured width, and nothing is measured again when it is drawn.
    for (LineaTexto& l : _doc.lineas(texto, estilo, _ancho)) {
        Pieza p;
        p.alto = estilo.altoLinea();
        p.dibujar = [l = std::move(l.bytes), estilo, alineacion, w = l.ancho](Lienzo& lz, double x, double y,
                                                                              double ancho) {
            double dx = 0;
            if (alineacion == Alineacion::centro)
                dx = (ancho - w) / 2;
            else if (alineacion == Alineacion::derecha)
                dx = ancho - w;
            lz.texto(x + dx, y, l, estilo);
        };
        _piezas.push_back(std::move(p));
    }
}

void Flujo::fila(const QString& izquierda, const QString& derecha, const Estilo& estilo, double separacion,
                 double aire) {
    const double wi = _doc.ancho(izquierda, estilo);
    const double wd = _doc.ancho(derecha, estilo);
    if (derecha.trimmed().isEmpty())
        separacion = 0;
    const double libre = std::max(0.0, _ancho - separacion);
    // The right text keeps its natural width unless both texts together cannot fit; then it may take the
    // room the left text leaves, and never less than 45 % of the line.
    double anchoDer = wd;
    // On a line of 200, a left text of 150 and a right one of 80 leave the right its 80 and wrap
    // the left in 120; with 60 and 160 the right gets 140 and wraps.
    if (wi + wd > libre)
        anchoDer = std::min(wd, std::max(libre * 0.45, libre - wi));
    const double anchoIzq = std::max(1.0, libre - anchoDer);
    std::vector<LineaTexto> li, ld;
    if (!izquierda.isEmpty())
        li = _doc.lineas(izquierda, estilo, anchoIzq);
    if (!derecha.isEmpty())
        ld = _doc.lineas(derecha, estilo, std::max(1.0, anchoDer));
    // The row is as tall as its longer side and, being one piece, is not split between pages. Two
    // empty texts still take one line.
    const size_t n = std::max<size_t>(1, std::max(li.size(), ld.size()));
    Pieza p;
    p.alto = aire * 2 + double(n) * estilo.altoLinea();
    p.dibujar = [li = std::move(li), ld = std::move(ld), estilo, aire](Lienzo& lz, double x, double y, double ancho) {
        const double lh = estilo.altoLinea();
        for (size_t i = 0; i < li.size(); ++i)
            lz.texto(x, y + aire + double(i) * lh, li[i].bytes, estilo);
        for (size_t i = 0; i < ld.size(); ++i)
            lz.texto(x + ancho - ld[i].ancho, y + aire + double(i) * lh, ld[i].bytes, estilo);
    };
    _piezas.push_back(std::move(p));
}

// The line runs through the middle of banda, with antes above that band and despues below it.
void Flujo::regla(const Regla& r) {
    Pieza p;
    p.alto = r.antes + r.banda + r.despues;
    p.dibujar = [r](Lienzo& lz, double x, double y, double ancho) {
        lz.linea(x, x + ancho, y + r.antes + r.banda / 2, r.grosor, r.color, r.discontinua);
    };
    _piezas.push_back(std::move(p));
}

void Flujo::cajas(const std::vector<std::function<void(Flujo&)>>& contenidos, const Marco& marco,
                  double separacion) {
    if (contenidos.empty())
        return;
    const double n = double(contenidos.size());
    const double anchoCaja = (_ancho - separacion * (n - 1)) / n;
    const double anchoInterno = std::max(1.0, anchoCaja - 2 * marco.internoH);
    auto interiores = std::make_shared<std::vector<Flujo>>();
    double altoInterno = 0;
    for (const auto& llenar : contenidos) {
        // The reference given to llenar is good for that call alone: adding the next flow may move
        // the earlier ones.
        interiores->emplace_back(_doc, anchoInterno);
        llenar(interiores->back());
        altoInterno = std::max(altoInterno, interiores->back().alto());
    }
    // All boxes take the height of the tallest and form one piece, so a page break cannot run
    // through them.
    Pieza p;
    p.alto = altoInterno + 2 * marco.internoV;
    p.dibujar = [interiores, marco, separacion, anchoCaja, alto = p.alto](Lienzo& lz, double x, double y, double) {
        for (size_t i = 0; i < interiores->size(); ++i) {
            const double xc = x + double(i) * (anchoCaja + separacion);
            lz.rectangulo(xc, y, anchoCaja, alto, marco);
            double yi = y + marco.internoV;
            for (const Pieza& q : (*interiores)[i].piezas()) {
                if (q.dibujar)
                    q.dibujar(lz, xc + marco.internoH, yi, anchoCaja - 2 * marco.internoH);
                yi += q.alto;
            }
        }
    };
    _piezas.push_back(std::move(p));
}

void Flujo::tabla(const Tabla& t) {
    const size_t nc = t.columnas.size();
    if (nc == 0)
        return;
    // Weights count relative to each other: 3, 1 and 1 on a width of 300 give 180, 60 and 60.
    // Their sum must not be zero.
    double suma = 0;
    for (const ColumnaTabla& c : t.columnas)
        suma += c.peso;
    std::vector<double> anchos, xs;
    double x = 0;
    for (const ColumnaTabla& c : t.columnas) {
        xs.push_back(x);
        anchos.push_back(_ancho * c.peso / suma);
        x += anchos.back();
    }
    // What every row needs to draw itself, shared rather than copied into each row (the rows stay out).
    struct Geometria {
        std::vector<double> anchos, xs;
        std::vector<Alineacion> alineaciones;
        std::optional<Color> rellenoEncabezado, bordeEncabezado;
        double grosorBordeEncabezado, grosorLineas, aireH, aireV;
        Color colorLineas;
    };
    std::vector<Alineacion> alineaciones;
    for (const ColumnaTabla& c : t.columnas)
        alineaciones.push_back(c.alineacion);
    // The initialisers must follow the field order of Geometria; two swapped doubles would compile
    // unnoticed.
    auto g = std::make_shared<const Geometria>(Geometria{anchos, xs, alineaciones, t.rellenoEncabezado,
                                                         t.bordeEncabezado, t.grosorBordeEncabezado,
                                                         t.grosorLineas, t.aireH, t.aireV, t.colorLineas});
    // Builds one row as a piece: cells aligned to the top, each wrapped inside its column's inner width.
    auto armarFila = [&](const QStringList& textos, const Estilo& estilo, bool esEncabezado, bool lineaArriba) {
        std::vector<std::vector<LineaTexto>> celdas(nc);
        size_t maxLineas = 1;
        for (size_t c = 0; c < nc; ++c) {
            // A row with too few texts gets blank cells; texts beyond the last column are not
            // drawn.
            const QString texto = qsizetype(c) < textos.size() ? textos[qsizetype(c)] : QString();
            const double interno = std::max(1.0, anchos[c] - 2 * t.aireH);
            celdas[c] = _doc.lineas(texto, estilo, interno);
            maxLineas = std::max(maxLineas, celdas[c].size());
        }
        Pieza p;
        p.alto = double(maxLineas) * estilo.altoLinea() + 2 * t.aireV;
        p.dibujar = [celdas = std::move(celdas), estilo, esEncabezado, lineaArriba, g,
                     alto = p.alto](Lienzo& lz, double x0, double y, double ancho) {
            if (esEncabezado && g->rellenoEncabezado)
                lz.rectangulo(x0, y, ancho, alto, Marco{g->rellenoEncabezado, std::nullopt});
            if (lineaArriba)
                lz.linea(x0, x0 + ancho, y, g->grosorLineas, g->colorLineas);
            for (size_t c = 0; c < celdas.size(); ++c) {
                const double interno = g->anchos[c] - 2 * g->aireH;
                for (size_t i = 0; i < celdas[c].size(); ++i) {
                    const double w = celdas[c][i].ancho;
                    double dx = 0;
                    if (g->alineaciones[c] == Alineacion::derecha)
                        dx = interno - w;
                    else if (g->alineaciones[c] == Alineacion::centro)
                        dx = (interno - w) / 2;
                    lz.texto(x0 + g->xs[c] + g->aireH + dx, y + g->aireV + double(i) * estilo.altoLinea(),
                             celdas[c][i].bytes, estilo);
                }
            }
            if (esEncabezado && g->bordeEncabezado)
                lz.linea(x0, x0 + ancho, y + alto - g->grosorBordeEncabezado / 2, g->grosorBordeEncabezado,
                         *g->bordeEncabezado);
        };
        return p;
    };

    // One heading piece is shared by the rows, for paginar to repeat on later pages; the flow
    // itself gets a copy, which alone is marked to stay with the first row.
    auto encabezado = std::make_shared<Pieza>(armarFila(t.encabezados, t.estiloEncabezado, true, false));
    Pieza primera = *encabezado;
    primera.conSiguiente = !t.filas.empty();  // never a heading alone at the foot of a page
    _piezas.push_back(std::move(primera));
    for (size_t i = 0; i < t.filas.size(); ++i) {
        Estilo e = t.estiloCuerpo;
        if (t.ultimaEnNegrita && i + 1 == t.filas.size())
            e.negrita = true;
        Pieza p = armarFila(t.filas[i], e, false, i > 0);
        p.encabezado = encabezado;
        _piezas.push_back(std::move(p));
    }
}

// ----------------------------------------------------------------------------------------------- Páginas

std::vector<std::vector<Colocada>> paginar(const std::vector<Pieza>& piezas, double altoUtil) {
    // Starting with one page means that empty content still gives one. The entries point into
    // piezas and to the shared headings, so the list must outlive the result.
    std::vector<std::vector<Colocada>> paginas(1);
    double y = 0;
    size_t i = 0;
    while (i < piezas.size()) {
        const Pieza& p = piezas[i];
        const bool vacia = paginas.back().empty();
        if (vacia && p.descartableArriba) {
            ++i;
            continue;
        }
        // Height needed on this page: the piece and every piece it is kept with.
        double necesario = p.alto;
        // conSiguiente can chain pieces. A name and its amounts of 10.2 each need 20.4, so with 15
        // points left both move to the next page.
        for (size_t j = i; j + 1 < piezas.size() && piezas[j].conSiguiente; ++j)
            necesario += piezas[j + 1].alto;
        // A row that moves to a new page brings the heading along, so the group must fit below it.
        const double cabeza = p.encabezado ? p.encabezado->alto : 0;
        if (necesario + cabeza > altoUtil + tolerancia)
            necesario = p.alto;  // a group taller than a page cannot stay together
        // i stays, and the piece is tried again on the new page. There vacia is true, so it is
        // placed even when it is taller than the page, or dropped if it may be, and the loop
        // cannot repeat for ever.
        if (!vacia && y + necesario > altoUtil + tolerancia) {
            paginas.emplace_back();
            y = 0;
            continue;
        }
        // A page that begins with a table row gets the heading first. Where the table starts, the
        // heading has already been placed as a piece of its own.
        if (vacia && p.encabezado) {
            paginas.back().push_back({p.encabezado.get(), y});
            y += p.encabezado->alto;
        }
        paginas.back().push_back({&p, y});
        y += p.alto;
        ++i;
    }
    return paginas;
}

namespace {
double altoDe(const std::vector<Pieza>& piezas) {
    double a = 0;
    for (const Pieza& p : piezas)
        a += p.alto;
    return a;
}

void dibujarSeguidas(Lienzo& lz, const std::vector<Pieza>& piezas, double x, double y, double ancho) {
    for (const Pieza& p : piezas) {
        if (p.dibujar)
            p.dibujar(lz, x, y, ancho);
        y += p.alto;
    }
}
}  // namespace

int componer(Documento& doc, const std::vector<Pieza>& contenido, const Maqueta& m) {
    const FormatoPagina& f = m.formato;
    const double altoEncabezado = altoDe(m.encabezado);
    // The footer is measured as page 1 of 1, before the number of pages is known.
    const double altoPie = m.pie ? altoDe(m.pie(1, 1)) + m.separacionPie : 0;
    const double util = f.alto - f.arriba - f.abajo - altoEncabezado;
    // Thrown before a page is added. Without this check a body of no height would use up a page
    // for nearly every piece.
    if (util - altoPie <= 1)
        throw ErrorArgumento(QStringLiteral("La página es demasiado baja para su contenido."));

    bool conPie = bool(m.pie);
    auto paginas = paginar(contenido, util - (conPie ? altoPie : 0));
    if (conPie && m.pieSoloConVariasPaginas) {
        // Laid out without the footer first: when everything fits on one page there is none.
        auto sinPie = paginar(contenido, util);
        // With 700 points of body, a footer of 20 and content of 690, the first layout makes two
        // pages; the second fits on one, so the footer goes.
        if (sinPie.size() == 1) {
            paginas = std::move(sinPie);
            conPie = false;
        }
    }
    const int total = int(paginas.size());
    for (int n = 0; n < total; ++n) {
        HPDF_Page pagina = doc.nuevaPagina(f.ancho, f.alto);
        // A new Lienzo per page, because a PDF page starts with its own graphics state and nothing
        // remembered from the last one holds.
        Lienzo lz(doc, pagina, f.alto);
        dibujarSeguidas(lz, m.encabezado, f.izquierda, f.arriba, f.anchoUtil());
        const double y0 = f.arriba + altoEncabezado;
        for (const Colocada& c : paginas[size_t(n)])
            if (c.pieza->dibujar)
                c.pieza->dibujar(lz, m.xColumna, y0 + c.y, m.anchoColumna);
        if (conPie) {
            const std::vector<Pieza> pie = m.pie(n + 1, total);
            // Placed by its own height so that it ends at the bottom margin. Header and footer
            // span the page's full inner width, the body only its column.
            dibujarSeguidas(lz, pie, f.izquierda, f.alto - f.abajo - altoDe(pie), f.anchoUtil());
        }
        lz.terminar();
    }
    return total;
}

// Must skip the same leading spaces as componerAltoLibre, or the page height would not match what
// is drawn on it.
double altoLibre(const std::vector<Pieza>& contenido, const FormatoPagina& f) {
    double a = 0;
    bool inicio = true;
    for (const Pieza& p : contenido) {
        if (inicio && p.descartableArriba)
            continue;
        inicio = false;
        a += p.alto;
    }
    return f.arriba + a + f.abajo;
}

double componerAltoLibre(Documento& doc, const std::vector<Pieza>& contenido, const FormatoPagina& f,
                         double xColumna, double anchoColumna) {
    const double alto = altoLibre(contenido, f);
    // The page height has to be fixed before drawing, because Lienzo computes positions from the
    // bottom edge; hence the measuring pass first.
    HPDF_Page pagina = doc.nuevaPagina(f.ancho, alto);
    Lienzo lz(doc, pagina, alto);
    double y = f.arriba;
    bool inicio = true;
    for (const Pieza& p : contenido) {
        if (inicio && p.descartableArriba)
            continue;
        inicio = false;
        if (p.dibujar)
            p.dibujar(lz, xColumna, y, anchoColumna);
        y += p.alto;
    }
    lz.terminar();
    return alto;
}

}  // namespace diseno_pdf
