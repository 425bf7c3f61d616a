/*
 * Builds the sales report as one long column of pieces and then has it cut into A4 pages with a
 * header and a numbered footer. exportarVentasPdf reads the details of the sales on the calling
 * thread and hands plain copies to a worker, where armarInforme does the sums and the layout. The
 * helpers append to the Flujo they are given, so the order of the calls is the order on paper. The
 * Documento is created first because measuring text, the header and the footer all depend on it.
 */
#include "pdf/ventas_pdf.h"

#include "db/ventas.h"
#include "dinero.h"
#include "pdf/texto_pdf.h"
#include "tiempo.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

using namespace diseno_pdf;

namespace ventas_pdf {
namespace {
constexpr Color colorTitulo = Color::hex(0x0D4651);
constexpr Color colorSecundario = Color::hex(0x45595F);
constexpr Color colorBorde = Color::hex(0xC9D6DA);
constexpr Color colorEncabezado = Color::hex(0xD9E7EA);
constexpr Color colorPendiente = Color::hex(0xFFF4E0);

const FormatoPagina a4{595.28, 841.89, 32, 32, 36, 36};

// A name made only of blanks counts as no name, so the cell and the bar never show an empty
// customer.
QString cliente(const Venta& v) { return texto_pdf::conTexto(v.clienteNombre) ? *v.clienteNombre : QStringLiteral("Sin cliente"); }

// Brings its own leading separator, so a sale without a cashier adds nothing to the bar.
QString cajero(const Venta& v) {
    return texto_pdf::conTexto(v.usuarioNombre) ? QStringLiteral(" · Cajero: ") + *v.usuarioNombre : QString();
}

// Shop name and filter on the left, the time of making on the right at the height of the left column's
// last line, then the header rule.
std::vector<Pieza> encabezado(const Documento& doc, const QString& nombreTienda, const QString& filtro,
                              qint64 hechoMs) {
    const double ancho = a4.anchoUtil();
    const Estilo estiloHecho{9, false, colorSecundario};
    const QString hecho = QStringLiteral("Hecho el ") + HoraChile::fechaHora(hechoMs);
    // The time takes its natural width but at most a third of the column, and the left side gets
    // the rest less a gap of 12. In a column of 540, a time 150 wide leaves 540 - 150 - 12 = 378
    // for the shop name; one 200 wide is held to 180 and leaves 348.
    const double anchoHecho = std::min(doc.ancho(hecho, estiloHecho), ancho / 3);
    auto izquierda = std::make_shared<Flujo>(doc, ancho - anchoHecho - 12);
    izquierda->texto(nombreTienda, Estilo{16, true, colorTitulo});
    izquierda->espacio(2);
    izquierda->texto(QStringLiteral("Informe de ventas · ") + filtro, Estilo{10, false, colorSecundario});
    auto derecha = std::make_shared<Flujo>(doc, anchoHecho);
    derecha->texto(hecho, estiloHecho, Alineacion::derecha);

    Pieza cabeza;
    cabeza.alto = std::max(izquierda->alto(), derecha->alto());
    // The two columns are held by shared pointers because this function has returned by the time
    // the header is drawn; the closure keeps them alive.
    cabeza.dibujar = [izquierda, derecha, anchoHecho, alto = cabeza.alto](Lienzo& lz, double x, double y,
                                                                         double w) {
        double yi = y;
        for (const Pieza& p : izquierda->piezas()) {
            // A piece without a drawing function is plain space: it draws nothing but still moves
            // the next piece down.
            if (p.dibujar)
                p.dibujar(lz, x, yi, izquierda->ancho());
            yi += p.alto;
        }
        // Starts the right column low enough for both columns to end at the same height: with a
        // header 36 high and a time 11 high, it begins 25 below the top.
        double yd = y + alto - derecha->alto();
        for (const Pieza& p : derecha->piezas()) {
            p.dibujar(lz, x + w - anchoHecho, yd, anchoHecho);
            yd += p.alto;
        }
    };
    Flujo f(doc, ancho);
    f.agregar(std::move(cabeza));
    f.regla(Regla{1.5, colorTitulo, false, 1.5, 8, 14});
    return f.piezas();
}

void lineaGris(Flujo& f, const QString& texto) { f.texto(texto, Estilo{10, false, colorSecundario}); }
}  // namespace

// Both the heading and the space under it are tied to what follows. Tying only the heading would
// let a page break fall after the space, leaving the title alone at the foot of a page.
void titulo(Flujo& f, const QString& texto) {
    f.espacio(18, true);
    f.texto(texto, Estilo{13, true, colorTitulo});
    f.mantenerConSiguiente();
    f.espacio(8);
    f.mantenerConSiguiente();
}

void cuadro(Flujo& f, const QString& etiqueta, const QString& valor) {
    f.texto(etiqueta, Estilo{9, false, colorSecundario});
    f.espacio(3);
    f.texto(valor, Estilo{14, true});
}

// Column i takes its width from anchos[i], its heading from encabezados[i] and its cell from
// position i of each row, so these lists must keep the same order and length. aLaDerecha holds
// zero-based column positions; columns not in it are aligned to the left.
void tabla(Flujo& f, const std::vector<double>& anchos, const QSet<int>& aLaDerecha, const QStringList& encabezados,
            const std::vector<QStringList>& filas, OpcionesTabla opciones) {
    Tabla t;
    for (size_t i = 0; i < anchos.size(); ++i)
        t.columnas.push_back({anchos[i], aLaDerecha.contains(int(i)) ? Alineacion::derecha : Alineacion::izquierda});
    t.encabezados = encabezados;
    t.filas = filas;
    t.estiloEncabezado = Estilo{8.5, true, colorSecundario};
    t.estiloCuerpo = Estilo{9};
    t.ultimaEnNegrita = opciones.ultimaEnNegrita;
    // Only one of the two heading styles is set; the other keeps the default of Tabla.
    if (opciones.sinColorEncabezado)
        t.bordeEncabezado = colorBorde;
    else
        t.rellenoEncabezado = colorEncabezado;
    t.grosorBordeEncabezado = 1;
    t.colorLineas = colorBorde;
    t.grosorLineas = 0.5;
    t.aireH = 5;
    t.aireV = 3;
    f.tabla(t);
}

// Draws one sale as a coloured bar, with its description on the left and its total on the right,
// followed by the table of its lines. Without a background the bar takes the colour of the table
// headings. The lines must already be loaded in the sale, since nothing is read here.
void bloqueVenta(Flujo& f, const QString& textoBarra, const Venta& venta, std::optional<Color> fondo) {
    const QString total = dinero::formatearPesos(venta.total);
    f.cajas({[&](Flujo& barra) { barra.fila(textoBarra, total, Estilo{9.5, true}, 6, 0); }},
            Marco{fondo.value_or(colorEncabezado), std::nullopt, 0, 0, 6, 4});
    f.mantenerConSiguiente();  // the bar stays with the heading of its products
    std::vector<QStringList> filas;
    for (const LineaVenta& l : venta.lineas)
        filas.push_back({l.sku, l.nombre,
                         dinero::formatearCantidad(l.cantidadMilesimas) + QLatin1Char(' ') + l.unidad.abreviatura,
                         dinero::formatearPesos(l.precioUnitario), dinero::formatearPesos(l.total())});
    // Quantity, price and total (positions 2, 3 and 4) are aligned to the right so that their
    // digits line up.
    tabla(f, {1.0, 4.0, 1.2, 1.1, 1.1}, {2, 3, 4},
           {QStringLiteral("Código"), QStringLiteral("Producto"), QStringLiteral("Cantidad"),
            QStringLiteral("Precio"), QStringLiteral("Total")},
           filas, {.sinColorEncabezado = true});
    f.espacio(10, true);
}

QByteArray armarInforme(const QList<Venta>& ventas, const QList<Venta>& pendientes, const QString& nombreTienda,
                        const QString& filtro, qint64 hechoMs) {
    qint64 totalVentas = 0, totalPendientes = 0;
    const QList<MedioPago>& medios = MedioPago::valores();
    // Both vectors run parallel to MedioPago::valores(): position i holds the amount and the
    // number of sales of medios[i].
    std::vector<qint64> porMedio(size_t(medios.size()), 0);
    std::vector<int> cuantosPorMedio(size_t(medios.size()), 0);
    for (const Venta& v : ventas) {
        totalVentas = dinero::sumar(totalVentas, v.total);
        // A sale without a payment method counts in the grand total but under no method, so the
        // methods can add up to less. Sales of 5000 with a method and 3000 without one give a
        // total of 8000 and a single method line of 5000. Every method a sale can hold must be in
        // valores(), because the position found is used as an index directly.
        if (v.medio) {
            const auto i = size_t(medios.indexOf(*v.medio));
            porMedio[i] = dinero::sumar(porMedio[i], v.total);
            ++cuantosPorMedio[i];
        }
    }
    for (const Venta& v : pendientes)
        totalPendientes = dinero::sumar(totalPendientes, v.total);

    Documento doc;
    doc.propiedades(nombreTienda, QStringLiteral("Tarvo ") + nombreTienda, QStringLiteral("Ventas · ") + nombreTienda,
                    hechoMs);
    Flujo f(doc, a4.anchoUtil());

    // With nothing pending the box shows a bare 0; otherwise it shows the number of sales and
    // their amount.
    const QString pendientesTexto =
        pendientes.isEmpty() ? QStringLiteral("0")
                             : QString::number(pendientes.size()) + QStringLiteral(" · ") +
                                   dinero::formatearPesos(totalPendientes);
    f.cajas({[&](Flujo& c) { cuadro(c, QStringLiteral("Ventas"), QString::number(ventas.size())); },
             [&](Flujo& c) { cuadro(c, QStringLiteral("Total vendido"), dinero::formatearPesos(totalVentas)); },
             [&](Flujo& c) { cuadro(c, QStringLiteral("Pendientes (sin cobrar)"), pendientesTexto); }},
            Marco{std::nullopt, colorBorde, 1, 6, 10, 10}, 10);

    QStringList porMedioTexto;
    // The test is on the number of sales, not the amount, so a method whose sales add up to zero
    // is still listed.
    for (qsizetype i = 0; i < medios.size(); ++i)
        if (cuantosPorMedio[size_t(i)] > 0)
            porMedioTexto << medios[i].etiqueta() + QStringLiteral(": ") + dinero::formatearPesos(porMedio[size_t(i)]);
    if (!porMedioTexto.isEmpty()) {
        f.espacio(8);
        lineaGris(f, porMedioTexto.join(QStringLiteral("   ·   ")));
    }

    titulo(f, QStringLiteral("Ventas"));
    if (ventas.isEmpty()) {
        lineaGris(f, QStringLiteral("No hay ventas con estos filtros."));
    } else {
        // Each sale's date and time appear in its row and its bar; converted to the shop's zone once.
        std::vector<std::pair<QString, QString>> momentos;
        // momentos[i] belongs to ventas[i]. The table and the product blocks below both rely on
        // that, so neither list may be reordered or filtered in between.
        momentos.reserve(size_t(ventas.size()));
        for (const Venta& v : ventas)
            momentos.emplace_back(HoraChile::fecha(v.momento()), HoraChile::hora(v.momento()));
        std::vector<QStringList> filas;
        filas.reserve(size_t(ventas.size()) + 1);
        for (qsizetype i = 0; i < ventas.size(); ++i) {
            const Venta& v = ventas[i];
            // A missing folio, cashier or payment method leaves its cell blank; the cell itself
            // must stay, or the later ones would move one column to the left.
            filas.push_back({v.folio ? QString::number(*v.folio) : QString(), momentos[size_t(i)].first,
                             momentos[size_t(i)].second, cliente(v), v.usuarioNombre.value_or(QString()),
                             v.medio ? v.medio->etiqueta() : QString(), dinero::formatearPesos(v.total)});
        }
        // Five blank cells, the word and the amount fill the seven columns. This row must be added
        // last, as the table sets its last row in bold.
        filas.push_back({QString(), QString(), QString(), QString(), QString(), QStringLiteral("Total"),
                         dinero::formatearPesos(totalVentas)});
        tabla(f, {0.7, 1.2, 0.8, 2.4, 1.4, 1.3, 1.2}, {6},
               {QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Cliente"),
                QStringLiteral("Cajero"), QStringLiteral("Medio de pago"), QStringLiteral("Total")},
               filas, {.ultimaEnNegrita = true});

        titulo(f, QStringLiteral("Productos de cada venta"));
        for (qsizetype i = 0; i < ventas.size(); ++i) {
            const Venta& v = ventas[i];
            // Gives a text such as "Folio 12 · date time · customer · method · Cajero: name". A
            // sale without a folio starts with "Venta" instead.
            const QString barra = (v.folio ? QStringLiteral("Folio ") + QString::number(*v.folio)
                                           : QStringLiteral("Venta")) +
                                  QStringLiteral(" · ") + momentos[size_t(i)].first + QLatin1Char(' ') +
                                  momentos[size_t(i)].second + QStringLiteral(" · ") + cliente(v) +
                                  QStringLiteral(" · ") + (v.medio ? v.medio->etiqueta() : QString()) + cajero(v);
            bloqueVenta(f, barra, v);
        }
    }

    titulo(f, QStringLiteral("Ventas pendientes (aún no cobradas)"));
    if (pendientes.isEmpty()) {
        lineaGris(f, QStringLiteral("No hay ventas pendientes."));
    } else {
        // Pending sales are dated by when they were created, and their bars get a colour of their
        // own to set them apart from the confirmed ones.
        for (const Venta& v : pendientes) {
            const QString barra = QStringLiteral("Guardada el ") + HoraChile::fecha(v.creadaMs) +
                                  QStringLiteral(" a las ") + HoraChile::hora(v.creadaMs) + QStringLiteral(" · ") +
                                  cliente(v) + cajero(v);
            bloqueVenta(f, barra, v, colorPendiente);
        }
    }

    // The page column must have the same width as the Flujo that produced the pieces, since they
    // were laid out for that width.
    Maqueta m;
    m.formato = a4;
    m.xColumna = a4.izquierda;
    m.anchoColumna = a4.anchoUtil();
    m.encabezado = encabezado(doc, nombreTienda, filtro, hechoMs);
    m.separacionPie = 10;
    // The footer is a function because the number of pages is known only once the pieces have been
    // split. It holds doc by reference, which is valid because componer runs before this function
    // returns.
    m.pie = [&doc](int pagina, int total) {
        Flujo pie(doc, a4.anchoUtil());
        pie.texto(QStringLiteral("Página %1 de %2").arg(pagina).arg(total), Estilo{9, false, colorSecundario},
                  Alineacion::derecha);
        return pie.piezas();
    };
    componer(doc, f.piezas(), m);
    return doc.bytes();
}

namespace {
// What the worker hands back: a null error means that bytes holds the finished report, otherwise
// bytes is to be ignored.
struct Armado {
    QByteArray bytes;
    std::exception_ptr error;
};
}  // namespace

// The lists and texts are taken by value so that they live in the coroutine while it is suspended.
// repo is a reference, but it is used only before the co_await.
QCoro::Task<QByteArray> exportarVentasPdf(QList<Venta> ventas, RepoVentas& repo, QList<Venta> pendientes,
                                          QString nombreTienda, QString filtro) {
    // Taken once, before any reading, so the header and the document properties carry the same
    // time.
    const qint64 hecho = HoraChile::ahoraMs();
    // Read on this thread (the connection stays here); only plain values go to the worker.
    QList<Venta> leidas;
    leidas.reserve(ventas.size());
    for (const Venta& v : ventas) {
        std::optional<Venta> d = repo.detalle(v.id);
        leidas.push_back(d ? std::move(*d) : v);
    }
    // The job and its future are named locals: GCC 12 destroys temporaries inside a co_await expression twice.
    auto armar = [leidas, pendientes, nombreTienda, filtro, hecho] {
        Armado r;
        try {
            r.bytes = armarInforme(leidas, pendientes, nombreTienda, filtro, hecho);
        } catch (...) {
            r.error = std::current_exception();
        }
        return r;
    };
    QFuture<Armado> futuro = QtConcurrent::run(std::move(armar));
    Armado a = co_await futuro;
    // A failure in the worker reappears here, so whoever awaits this task catches it like an
    // ordinary exception.
    if (a.error)
        std::rethrow_exception(a.error);
    co_return a.bytes;
}

}  // namespace ventas_pdf
