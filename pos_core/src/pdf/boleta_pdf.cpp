/*
 * Turns one sale into the bytes of a receipt PDF, on one of two roll widths or on a letter sheet.
 * armarBoleta takes text sizes and page format from the paper and lets contenido append the
 * receipt from top to bottom to a Flujo. Only then is the height of the content known, and it
 * decides between one page of that height and fixed-height pages through enHojas. The bytes are
 * read last, since pages drawn later would be missing from them.
 */
#include "pdf/boleta_pdf.h"

#include "dinero.h"
#include "pdf/texto_pdf.h"
#include "tiempo.h"

#include <algorithm>

using namespace diseno_pdf;

PapelBoleta PapelBoleta::desde(const std::optional<QString>& nombre) {
    if (nombre)
        for (PapelBoleta p : valores())
            if (p.codigo() == *nombre)
                return p;
    return rollo80;
}

const QList<PapelBoleta>& PapelBoleta::valores() {
    static const QList<PapelBoleta> v{rollo80, rollo58, carta};
    return v;
}

// desde looks a stored setting up by these texts, so changing one makes settings saved with the
// old text fall back to rollo80.
QString PapelBoleta::codigo() const {
    switch (_v) {
    case rollo58:
        return QStringLiteral("rollo58");
    case carta:
        return QStringLiteral("carta");
    case rollo80:
        break;
    }
    return QStringLiteral("rollo80");
}

QString PapelBoleta::etiqueta() const {
    switch (_v) {
    case rollo58:
        return QStringLiteral("Rollo 58 mm (impresora chica)");
    case carta:
        return QStringLiteral("Hoja carta (impresora normal)");
    case rollo80:
        break;
    }
    return QStringLiteral("Rollo 80 mm (impresora de boletas)");
}

// Height 0 marks a roll; armarBoleta puts a real height there before it cuts a receipt into pages.
// 612 x 792 points are 8.5 x 11 inches at 72 points each.
FormatoPagina PapelBoleta::formato() const {
    switch (_v) {
    case rollo58:
        return {mm(58), 0, mm(3), mm(8), mm(2), mm(2)};
    case carta:
        return {612, 792, mm(15), mm(15), mm(20), mm(20)};
    case rollo80:
        break;
    }
    return {mm(80), 0, mm(4), mm(8), mm(4), mm(4)};
}

namespace boleta_pdf {
namespace {

struct Estilos {
    Estilo normal, pequeno, negrita, tienda, total, nota;
};

// The initialisers follow the field order of Estilos. With the base of 8.5 the small text is 7.5,
// the shop name 12, the total 12.5 and the note 7; on the 58 mm roll they are one point smaller.
Estilos estilos(PapelBoleta papel) {
    const double b = papel == PapelBoleta::rollo58 ? 7.5 : 8.5;
    return {Estilo{b}, Estilo{b - 1}, Estilo{b, true}, Estilo{b + 3.5, true}, Estilo{b + 4, true},
            Estilo{b - 1.5}};
}

QString textoFolio(const Venta& v) { return v.folio ? QString::number(*v.folio) : QStringLiteral("-"); }

// Upper case that stays printable: a letter whose capital lies outside Latin-1 (ÿ, µ) is kept as it is
// instead of turning into "?".
QString mayusculas(const QString& texto) {
    QString r;
    for (QChar c : texto) {
        const QString u = QString(c).toUpper();
        const bool latin1 = std::all_of(u.begin(), u.end(), [](QChar x) { return x.unicode() <= 0xFF; });
        // A capital can be longer than its letter: ß becomes "SS", both within Latin-1, and is
        // replaced by the two. ÿ would become Ÿ, U+0178, and stays.
        r += latin1 ? u : QString(c);
    }
    return r;
}

void regla(Flujo& f) { f.regla(Regla{0.6, negro, true, 1, 4, 4}); }

void contenido(Flujo& f, const Venta& v, const QString& datos, const QString& nombreTienda, const Estilos& e) {
    f.texto(mayusculas(nombreTienda), e.tienda, Alineacion::centro);
    // Trimming also removes the carriage return of a line that ended in CR LF, and a blank line of
    // the header takes no room.
    for (const QString& linea : datos.split(QLatin1Char('\n'))) {
        const QString t = linea.trimmed();
        if (!t.isEmpty())
            f.texto(t, e.pequeno, Alineacion::centro);
    }
    regla(f);
    f.texto(QStringLiteral("COMPROBANTE DE VENTA"), e.negrita, Alineacion::centro);
    f.espacio(3);
    f.fila(QStringLiteral("Folio N° ") + textoFolio(v), HoraChile::fechaHora(v.momento()),
           e.negrita);
    if (texto_pdf::conTexto(v.usuarioNombre))
        f.texto(QStringLiteral("Atendió: ") + *v.usuarioNombre, e.normal);
    if (texto_pdf::conTexto(v.clienteNombre))
        f.texto(QStringLiteral("Cliente: ") + *v.clienteNombre, e.normal);
    regla(f);
    for (const LineaVenta& l : v.lineas) {
        f.texto(l.nombre, e.negrita);
        // This marks just the last piece added: a name wrapped over three lines keeps its third
        // line with the amounts, and a page may still end between the first and the second.
        f.mantenerConSiguiente();  // a product's name never ends a page without its amounts
        f.fila(dinero::formatearCantidad(l.cantidadMilesimas) + QLatin1Char(' ') + l.unidad.abreviatura +
                   QStringLiteral(" x ") + dinero::formatearPesos(l.precioUnitario),
               dinero::formatearPesos(l.total()), e.normal);
        f.espacio(2);
    }
    regla(f);
    if (v.ajusteRedondeo != 0) {
        f.fila(QStringLiteral("Subtotal"), dinero::formatearPesos(v.subtotal), e.normal);
        f.fila(QStringLiteral("Redondeo efectivo"), dinero::formatearPesos(v.ajusteRedondeo), e.normal);
    }
    f.fila(QStringLiteral("TOTAL"), dinero::formatearPesos(v.total), e.total);
    f.espacio(2);
    if (v.medio) {
        f.fila(QStringLiteral("Pago"), v.medio->etiqueta(), e.normal);
        // A cash sale without a received amount shows neither row; a received amount without
        // change shows a change of zero.
        if (*v.medio == MedioPago::efectivo && v.recibido) {
            f.fila(QStringLiteral("Recibido"), dinero::formatearPesos(*v.recibido), e.normal);
            f.fila(QStringLiteral("Vuelto"), dinero::formatearPesos(v.vuelto.value_or(0)), e.normal);
        }
    }
    regla(f);
    f.texto(QStringLiteral("¡Gracias por su compra!"), e.negrita, Alineacion::centro);
    f.espacio(3);
    f.texto(QStringLiteral("Documento interno, no válido como boleta electrónica del SII."), e.nota,
            Alineacion::centro);
}

// The receipt flowing over pages of the format; with two pages or more each carries "Folio n · hoja i de n".
int enHojas(Documento& doc, const std::vector<Pieza>& piezas, const FormatoPagina& formato, double xColumna,
            double anchoColumna, const QString& folio, const Estilo& pequeno) {
    Maqueta m;
    m.formato = formato;
    m.xColumna = xColumna;
    m.anchoColumna = anchoColumna;
    m.separacionPie = 4;
    m.pieSoloConVariasPaginas = true;
    // componer calls this once with page 1 of 1 to measure the footer and again with the real
    // numbers, so the text should take the same number of lines both times. doc is captured by
    // reference, which holds because the calls end before enHojas returns.
    m.pie = [&doc, folio, pequeno, formato](int pagina, int total) {
        Flujo pie(doc, formato.anchoUtil());
        pie.texto(QStringLiteral("Folio %1 · hoja %2 de %3").arg(folio).arg(pagina).arg(total), pequeno,
                  Alineacion::centro);
        return pie.piezas();
    };
    return componer(doc, piezas, m);
}

}  // namespace

ResultadoBoleta armarBoleta(const Venta& venta, std::optional<double> altoMaximo, const QString& datos,
                            PapelBoleta papel, const QString& nombreTienda) {
    const Estilos e = estilos(papel);
    Documento doc;
    doc.propiedades(nombreTienda, QStringLiteral("Tarvo ") + nombreTienda,
                    QStringLiteral("Boleta folio ") + (venta.folio ? QString::number(*venta.folio) : QString()),
                    HoraChile::ahoraMs());
    FormatoPagina f = papel.formato();
    const bool esCarta = papel == PapelBoleta::carta;
    const double anchoColumna = esCarta ? mm(95) : f.anchoUtil();
    // On letter paper the 95 mm column is centred between the margins; on a roll the two widths
    // are equal and it starts at the left margin.
    const double xColumna = f.izquierda + (f.anchoUtil() - anchoColumna) / 2;
    Flujo flujo(doc, anchoColumna);
    contenido(flujo, venta, datos, nombreTienda, e);

    ResultadoBoleta r;
    if (esCarta) {
        enHojas(doc, flujo.piezas(), f, xColumna, anchoColumna, textoFolio(venta), e.pequeno);
        r.alto = f.alto;
    } else {
        const double alto = altoLibre(flujo.piezas(), f);
        // A page taller than the PDF limit cannot exist: such a receipt is cut into pages of the limit.
        std::optional<double> limite;
        // A limit of 60 mm or less is ignored, and a receipt up to one point over the limit stays
        // on one page: with a limit of 800, content of 800.6 is one page of 800.6 and content of
        // 900 goes onto pages of 800.
        if (altoMaximo && *altoMaximo > mm(60) && alto > *altoMaximo + 1)
            limite = std::min(*altoMaximo, ladoMaximoPagina);
        else if (alto > ladoMaximoPagina)
            limite = ladoMaximoPagina;
        if (limite) {
            f.alto = *limite;
            enHojas(doc, flujo.piezas(), f, xColumna, anchoColumna, textoFolio(venta), e.pequeno);
            r.alto = *limite;
        } else {
            r.alto = componerAltoLibre(doc, flujo.piezas(), f, xColumna, anchoColumna);
        }
    }
    r.bytes = doc.bytes();
    return r;
}

// The body has no suspension point, so the PDF is built on the calling thread. Parameters taken by
// value live in the coroutine's own frame and do not depend on the caller's variables.
QCoro::Task<ResultadoBoleta> boletaPdfConAlto(Venta venta, std::optional<double> altoMaximo, QString datos,
                                              PapelBoleta papel, QString nombreTienda) {
    co_return armarBoleta(venta, altoMaximo, datos, papel, nombreTienda);
}

QString nombreArchivoBoleta(const Venta& venta) {
    return QStringLiteral("boleta_folio_") +
           (venta.folio ? QString::number(*venta.folio) : QStringLiteral("sin_folio")) + QStringLiteral(".pdf");
}

}  // namespace boleta_pdf
