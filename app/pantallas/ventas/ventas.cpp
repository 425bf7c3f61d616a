/*
 * Shows the filtered sales as totals, a table and the detail of one sale, and lets them be
 * exported or deleted. refrescar() reads the totals and rows, then measures the widest contents
 * into one MuestraVentas, which the header, the rows and the detail panel's width share so that
 * the columns line up. It runs when the filter changes, on a timer and through the callback given
 * to AlcanceApp. Choosing a row stores the sale's id, from which the detail and the deletion read
 * the sale again. Deleting and exporting are coroutines that test, after waiting, whether the
 * screen still exists.
 */
#include "pantallas/ventas/ventas.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "excel/exportar.h"
#include "pantallas/marco/marco.h"
#include "pdf/ventas_pdf.h"
#include "plataforma/archivos_nativo.h"
#include "plataforma/arranque_nativo.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/area_desplazable.h"
#include "widgets/boleta.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"
#include "widgets/lista_larga.h"

#include <QAction>
#include <QFontMetricsF>
#include <QComboBox>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <chrono>
#include <functional>
#include <cmath>

namespace {
// The initialiser runs during static initialisation and puts this screen's factory under
// Seccion::ventas. The constant itself just carries that side effect.
const bool registradaVentas = [] {
    marco::pantallas()[Seccion::ventas] = [](EstadoApp& e) -> QWidget* { return new PantallaVentas(e); };
    return true;
}();

constexpr Icono iconoTabla{0xe265, "table_chart"};
constexpr Icono iconoPdf{0xe415, "picture_as_pdf"};
constexpr Icono iconoPersonaVentas{0xe7fd, "person"};

// Design widths of the table's fixed columns, in logical pixels, and the row height.
constexpr double kFolio = 64, kFecha = 112, kHora = 64, kPago = 124, kTotal = 100, kAltoFila = 48;

// The table's columns, in window pixels, for rows `ancho` wide. A fixed column keeps its design width while the
// row has room and gives it up, down to what its title and its widest content need in the fonts in force, when
// the row is narrow (a large zoom); the customer takes what is left, never less than its title.
struct Columnas {
    double folio, fecha, hora, pago, cliente, total;
};

// What the fixed columns need at the least (their titles and widest contents) and the customer's title.
void minimosColumnas(const MuestraVentas& muestra, double (&minimos)[5], double& cliente) {
    // Matches the 8 that FilaVenta::paintEvent takes off each cell; without it a text that fits
    // here would be elided there.
    const double hueco = pxf(8);
    // These must be the fonts the header and the rows draw with: bold for titles and totals,
    // semibold for folios, normal for the rest.
    const QFontMetricsF titulo(fuente(15, QFont::Bold)), normal(fuente(15)), folio(fuente(15, QFont::DemiBold));
    auto mide = [&](const QString& t, const QFontMetricsF& m, const QString& contenido) {
        // The wider of title and content, plus the gap, in whole pixels: a title of 40.2 and a
        // content of 71.5 give 79.5, so 80.
        return std::ceil(std::max(titulo.horizontalAdvance(t), m.horizontalAdvance(contenido)) + hueco);
    };
    // The widest of the three labels counts, whatever the rows contain, so this column does not
    // change width with the filter.
    double pago = 0;
    for (const MedioPago m : {MedioPago(MedioPago::efectivo), MedioPago(MedioPago::tarjeta),
                              MedioPago(MedioPago::transferencia)})
        pago = std::max(pago, mide(QStringLiteral("Pago"), normal, m.etiqueta()));
    minimos[0] = mide(QStringLiteral("Folio"), folio, muestra.folio);
    minimos[1] = mide(QStringLiteral("Fecha"), normal, QStringLiteral("00-00-0000"));
    minimos[2] = mide(QStringLiteral("Hora"), normal, QStringLiteral("00:00"));
    minimos[3] = pago;
    minimos[4] = mide(QStringLiteral("Total"), titulo, muestra.total);
    cliente = std::ceil(titulo.horizontalAdvance(QStringLiteral("Cliente")) + hueco);
}

// The narrowest the table can be: its columns at the least, its margins and the room of the header over the
// list's scroll bar.
int anchoMinimoTabla(const MuestraVentas& muestra) {
    double minimos[5], cliente = 0;
    minimosColumnas(muestra, minimos, cliente);
    // The row margins of 12 on both sides and the 16 the header keeps free, then the customer's
    // title. These figures have to agree with CabeceraVentas and columnas().
    double r = 2.0 * px(12) + px(16) + cliente;
    for (double m : minimos)
        r += m;
    return static_cast<int>(std::ceil(r)) + 2;  // the card's border
}

// The detail panel keeps its 420 px while the table beside it has the room its columns need; with amounts of
// many digits at a large zoom it gives up some, down to 300 px, rather than the table cutting its totals.
void anchoDetalle(QWidget* pantalla, QWidget* panelDetalle, const MuestraVentas& muestra) {
    // Takes off the screen's margins of 24, the gap of 20 and the table's minimum. At zoom 1 with
    // a table minimum of 500, a screen 1200 wide leaves 632, so the panel gets 420; one of 900
    // leaves 332, which is used as it is; one of 800 leaves 232, so the panel stays at 300.
    const int libre = pantalla->width() - 2 * px(24) - px(20) - anchoMinimoTabla(muestra);
    panelDetalle->setFixedWidth(std::clamp(libre, px(300), px(420)));
}

// Runs a function at each resize of a widget without subclassing it. Being a child of that widget,
// it is deleted with it. Qt calls the filter once the widget has its new size, and returning false
// lets the event reach the widget as usual.
class AlRedimensionar : public QObject {
public:
    AlRedimensionar(QWidget* w, std::function<void()> f) : QObject(w), _f(std::move(f)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            _f();
        return false;
    }

private:
    std::function<void()> _f;
};

Columnas columnas(double ancho, const MuestraVentas& muestra) {
    double minimos[5], cliente = 0;
    minimosColumnas(muestra, minimos, cliente);
    // The order folio, date, time, payment, total must be that of minimosColumnas, since both
    // arrays are read with the same index.
    const double diseno[] = {pxf(kFolio), pxf(kFecha), pxf(kHora), pxf(kPago), pxf(kTotal)};
    // sobra becomes the room left once all minimums are met, and falta the room the columns still
    // need to reach their design widths. sobra is negative when even the minimums do not fit.
    double sobra = ancho - 2.0 * px(12) - cliente, falta = 0;
    for (int i = 0; i < 5; ++i) {
        sobra -= minimos[i];
        // A column whose minimum exceeds its design width adds nothing here and keeps that larger
        // minimum.
        falta += std::max(0.0, diseno[i] - minimos[i]);
    }
    // The share of the missing width that can be given. With minimums 50, 90, 50, 110 and 90 at
    // zoom 1, falta is 74; a row 511 wide and a customer title of 60 leave 37, so the share is 0.5
    // and the folio gets 57. The test avoids a division by zero when no column is below its design
    // width.
    const double parte = falta > 0 ? std::clamp(sobra / falta, 0.0, 1.0) : 0.0;
    double r[5];
    double fijas = 0;
    for (int i = 0; i < 5; ++i) {
        // Whole pixels, because the header sets integer label widths and would drift from the
        // painted rows otherwise. The fractions cut off go to the customer.
        r[i] = std::floor(minimos[i] + std::max(0.0, diseno[i] - minimos[i]) * parte);
        fijas += r[i];
    }
    // Follows the field order of Columnas, where the customer stands before the total, so r[4]
    // goes last. When the row is too narrow the customer keeps its minimum and the sum exceeds the
    // row.
    return {r[0], r[1], r[2], r[3], std::max(cliente, ancho - 2.0 * px(12) - fijas), r[4]};
}

QPushButton* botonContornoVentas(const QString& texto, Icono icono, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setProperty("tipo", "contorno");
    b->setFocusPolicy(Qt::TabFocus);
    alAjustar(b, [b, icono] {
        b->setIcon(iconos::qicon(icono, px(20), colores::texto));
        b->setIconSize(QSize(px(20), px(20)));
    });
    return b;
}

// A row "label ..... value" of the detail.
QWidget* filaDetalle(const QString& etiqueta, const QString& valor, bool fuerte, QWidget* padre) {
    auto* w = new FilaValor(etiqueta, valor, fuerte, std::nullopt, std::nullopt, padre);
    // Gives names such as fila_Total, by which a row can be found.
    w->setObjectName(QStringLiteral("fila_") + etiqueta);
    return w;
}

// An empty state inside a white card: its scrolling page lets the card show through, and its title keeps the
// width of its text instead of the narrow guess of a wrapping label.
EstadoVacio* vacioEnTarjeta(EstadoVacio* v) {
    if (auto* area = v->findChild<QScrollArea*>()) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (area->widget())
            area->widget()->setAutoFillBackground(false);
    }
    // The detail wraps to the card's width (the detail card is narrower than the widths the notice keeps).
    if (auto* d = v->findChild<QLabel*>(QStringLiteral("detalleVacio")))
        alAjustar(d, [d] { d->setMinimumWidth(0); });
    // The title asks for its text width plus 8, up to 380. It is measured inside the adjustment
    // because the font changes with the zoom.
    if (auto* t = v->findChild<QLabel*>(QStringLiteral("tituloVacio")))
        alAjustar(t, [t] { t->setMinimumWidth(std::min(px(380), t->fontMetrics().horizontalAdvance(t->text()) + px(8))); });
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- MuestraVentas
MuestraVentas MuestraVentas::de(const QList<Venta>& ventas) {
    // Starts from the default samples, so an empty list or small figures still reserve their
    // width: folios 7 and 1234 give 1234, while 7 alone leaves 000.
    MuestraVentas m;
    // The fonts FilaVenta draws these two columns with. Texts are compared by drawn width, not by
    // number of characters.
    const QFontMetricsF folio(fuente(15, QFont::DemiBold)), total(fuente(15, QFont::Bold));
    for (const Venta& v : ventas) {
        const QString f = QString::number(v.folio.value_or(0)), t = dinero::formatearPesos(v.total);
        if (folio.horizontalAdvance(f) > folio.horizontalAdvance(m.folio))
            m.folio = f;
        if (total.horizontalAdvance(t) > total.horizontalAdvance(m.total))
            m.total = t;
    }
    return m;
}

// --------------------------------------------------------------------------------------------- CabeceraVentas
CabeceraVentas::CabeceraVentas(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("cabeceraTabla"));
    auto* capa = new QHBoxLayout(this);
    for (const QString& t : {QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
                             QStringLiteral("Pago"), QStringLiteral("Cliente"), QStringLiteral("Total")}) {
        auto* l = new QLabel(t, this);
        estiloTexto(l, 15, 700);
        // The customer's title alone stretches; the other five get their widths from disponer().
        capa->addWidget(l, t == QLatin1String("Cliente") ? 1 : 0);
        _titulos << l;
    }
    // The last title is the total, aligned to the right like the amounts below it.
    _titulos.back()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    alAjustar(this, [this, capa] {
        // On the right, the room of the list's scroll bar, which the rows do not have.
        capa->setContentsMargins(px(12), px(10), px(12) + px(16), px(10));
        capa->setSpacing(0);
        setStyleSheet(QStringLiteral("#cabeceraTabla { background: %1; border-top-left-radius: %2px;"
                                     " border-top-right-radius: %2px; }")
                          .arg(colores::neutro.name())
                          .arg(px(12)));
        // The column widths depend on the zoom too, so they are worked out again here and not just
        // on a resize.
        disponer();
    });
}

void CabeceraVentas::ponerMuestra(const MuestraVentas& muestra) {
    // Has to be stored first, since disponer() works from _muestra.
    _muestra = muestra;
    disponer();
}

void CabeceraVentas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disponer();
}

void CabeceraVentas::disponer() {
    // The rows are 16 narrower than this header because of the scroll bar. Using the full width
    // would shift the titles away from their columns.
    const Columnas c = columnas(width() - px(16), _muestra);
    // The same order as _titulos. The -1 marks the customer, whose label is left to the layout's
    // stretch.
    const double anchos[] = {c.folio, c.fecha, c.hora, c.pago, -1, c.total};
    for (int i = 0; i < _titulos.size(); ++i)
        if (anchos[i] >= 0)
            _titulos[i]->setFixedWidth(static_cast<int>(anchos[i]));
}

// -------------------------------------------------------------------------------------------------- FilaVenta
FilaVenta::FilaVenta(const Venta& venta, bool seleccionada, const MuestraVentas& muestra, QWidget* padre)
    : QWidget(padre), _venta(venta), _seleccionada(seleccionada), _muestra(muestra) {
    setObjectName(QStringLiteral("filaVenta"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Folio ") + QString::number(venta.folio.value_or(0)));
}

void FilaVenta::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    // Letting go outside the row cancels the click.
    if (rect().contains(e->position().toPoint()) && alTocar)
        alTocar();
}

void FilaVenta::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && alTocar) {
        // Returns at once afterwards, because the screen's callback makes the list rebuild its
        // rows and this row may be one of those replaced.
        alTocar();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FilaVenta::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_seleccionada)
        p.fillRect(rect(), Colores::marcaSuave());
    p.setPen(colores::borde);
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (foco::deTeclado(this)) {
        p.setPen(QPen(colores::foco, 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const int margen = px(12);
    double x = margen;
    const int alto = height();
    // Draws one cell and moves x on by the full column width, so the calls below must follow the
    // order of the columns. The text gets 8 less than the column and is elided beyond that.
    auto celda = [&](double ancho, const QString& texto, QFont::Weight peso, QColor color,
                     Qt::Alignment al = Qt::AlignLeft) {
        p.setFont(fuente(15, peso));
        p.setPen(color);
        const QRectF r(x, 0, ancho - px(8), alto);
        p.drawText(r, al | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(texto, Qt::ElideRight, int(r.width())));
        x += ancho;
    };
    // The same function and sample as in the header, which is what keeps titles and cells aligned.
    const Columnas c = columnas(width(), _muestra);
    celda(c.folio, QString::number(_venta.folio.value_or(0)), QFont::DemiBold, colores::texto);
    celda(c.fecha, HoraChile::fecha(_venta.momento()), QFont::Normal, colores::texto);
    celda(c.hora, HoraChile::hora(_venta.momento()), QFont::Normal, colores::texto);
    celda(c.pago, _venta.medio ? _venta.medio->etiqueta() : QString(), QFont::Normal, colores::texto);
    // A missing name and an empty one are treated alike: both show a dash in the secondary colour.
    if (_venta.clienteNombre && !_venta.clienteNombre->isEmpty())
        celda(c.cliente, *_venta.clienteNombre, QFont::Normal, colores::texto);
    else
        celda(c.cliente, QStringLiteral("—"), QFont::Normal, colores::secundario);
    celda(c.total, dinero::formatearPesos(_venta.total), QFont::Bold, colores::texto, Qt::AlignRight);
}

// ----------------------------------------------------------------------------------------------------- Detalle
Detalle::Detalle(EstadoApp& estado, const Venta& venta, bool puedeEliminar, std::function<void()> eliminar, QWidget* padre)
    : QWidget(padre) {
    setObjectName(QStringLiteral("detalleVenta"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* folio = new QLabel(QStringLiteral("Folio ") + QString::number(venta.folio.value_or(0)), this);
    folio->setObjectName(QStringLiteral("folioDetalle"));
    folio->setProperty("estilo", "titulo");
    col->addWidget(folio);
    // The date and time, followed by the user's name when the sale has one that is not empty.
    QString sub = HoraChile::fechaHora(venta.momento());
    if (venta.usuarioNombre && !venta.usuarioNombre->isEmpty())
        sub += QStringLiteral(" · ") + *venta.usuarioNombre;
    auto* cuando = new QLabel(sub, this);
    cuando->setObjectName(QStringLiteral("cuandoDetalle"));
    cuando->setProperty("estilo", "secundario");
    col->addWidget(cuando);
    col->addWidget(new BotonesBoleta(estado, venta, false, this));
    if (venta.clienteNombre && !venta.clienteNombre->isEmpty()) {
        auto* fila = new QHBoxLayout;
        fila->addWidget(new VistaIcono(iconoPersonaVentas, 20, colores::secundario, this));
        // The label reads its text as HTML, so the name is escaped; otherwise a < or & in it would
        // be taken as markup.
        auto* c = new QLabel(QStringLiteral("Cliente: <b>") + venta.clienteNombre->toHtmlEscaped() + QStringLiteral("</b>"),
                             this);
        c->setObjectName(QStringLiteral("clienteDetalle"));
        c->setTextFormat(Qt::RichText);
        fila->addWidget(c, 1);
        col->addLayout(fila);
    }
    for (const LineaVenta& l : venta.lineas) {
        auto* fila = new QHBoxLayout;
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* nombre = new QLabel(l.nombre, this);
        nombre->setObjectName(QStringLiteral("nombreLinea"));
        nombre->setWordWrap(true);
        estiloTexto(nombre, 16, 600);
        auto* cantidad = new QLabel(dinero::formatearCantidad(l.cantidadMilesimas) + QLatin1Char(' ') +
                                        l.unidad.abreviatura + QStringLiteral(" × ") +
                                        dinero::formatearPesos(l.precioUnitario),
                                    this);
        cantidad->setObjectName(QStringLiteral("cantidadLinea"));
        cantidad->setProperty("estilo", "secundario");
        textos->addWidget(nombre);
        textos->addWidget(cantidad);
        fila->addLayout(textos, 1);
        QString totalLinea;
        // The line's total is calculated on demand and can throw. A dash then takes its place and
        // the rest of the sale still appears.
        try {
            totalLinea = dinero::formatearPesos(l.total());
        } catch (const ErrorPos&) {
            totalLinea = QStringLiteral("—");
        }
        auto* total = new QLabel(totalLinea, this);
        total->setObjectName(QStringLiteral("totalLinea"));
        estiloTexto(total, 16, 600);
        fila->addWidget(total, 0, Qt::AlignTop | Qt::AlignRight);
        col->addLayout(fila);
    }
    auto* divisor = new QFrame(this);
    divisor->setProperty("divisor", true);
    divisor->setFixedHeight(1);
    col->addWidget(divisor);
    // Without a rounding adjustment both rows are left out, and the total stands alone.
    if (venta.ajusteRedondeo != 0) {
        col->addWidget(filaDetalle(QStringLiteral("Subtotal"), dinero::formatearPesos(venta.subtotal), false, this));
        col->addWidget(
            filaDetalle(QStringLiteral("Redondeo efectivo"), dinero::formatearPesos(venta.ajusteRedondeo), false, this));
    }
    col->addWidget(filaDetalle(QStringLiteral("Total"), dinero::formatearPesos(venta.total), true, this));
    col->addWidget(
        filaDetalle(QStringLiteral("Medio de pago"), venta.medio ? venta.medio->etiqueta() : QString(), false, this));
    // A sale without a payment method does not match either, since an empty optional differs from
    // any value. For cash, missing amounts are shown as zero.
    if (venta.medio == MedioPago::efectivo) {
        col->addWidget(filaDetalle(QStringLiteral("Efectivo recibido"),
                                   dinero::formatearPesos(venta.recibido.value_or(0)), false, this));
        col->addWidget(
            filaDetalle(QStringLiteral("Vuelto"), dinero::formatearPesos(venta.vuelto.value_or(0)), false, this));
    }
    if (puedeEliminar) {
        _eliminar = new QPushButton(QStringLiteral("Eliminar venta"), this);
        _eliminar->setObjectName(QStringLiteral("botonEliminarVenta"));
        _eliminar->setProperty("tipo", "texto");
        _eliminar->setFocusPolicy(Qt::TabFocus);
        _eliminar->setStyleSheet(QStringLiteral("color: %1;").arg(colores::peligro.name()));
        _eliminar->setIcon(iconos::qicon(iconos::papelero, px(20), colores::peligro));
        _eliminar->setIconSize(QSize(px(20), px(20)));
        // The button just calls back; the question and the deletion itself are in
        // PantallaVentas::_eliminar.
        errores::conectar(_eliminar, &QPushButton::clicked, this, [eliminar] { eliminar(); });
        col->addWidget(_eliminar, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so the contents stay at the top of a tall card.
    col->addStretch(1);
    alAjustar(this, [col] { col->setSpacing(px(10)); });
}

// ---------------------------------------------------------------------------------------------- PantallaVentas
PantallaVentas::PantallaVentas(EstadoApp& estado, QWidget* padre)
    : QWidget(padre), _estado(AlcanceApp::de(estado, this, [this] { refrescar(); })) {
    setObjectName(QStringLiteral("pantallaVentas"));
    auto* col = new QVBoxLayout(this);
    col->addWidget(_construirEncabezado());
    _filtros = new BarraFiltrosVentas(this);
    // A change of filter goes through the same full refresh as the timer.
    errores::conectar(_filtros, &BarraFiltrosVentas::cambio, this, [this] { refrescar(); });
    col->addWidget(_filtros);
    col->addWidget(_construirCifras());
    _nota = new QLabel(this);
    _nota->setObjectName(QStringLiteral("notaLimite"));
    _nota->setProperty("estilo", "secundario");
    _nota->setWordWrap(true);
    col->addWidget(_nota);

    // Table and detail side by side.
    auto* cuerpo = new QHBoxLayout;
    cuerpo->addWidget(_construirTabla(), 3);
    QWidget* panelDetalle = _construirDetalle();
    cuerpo->addWidget(panelDetalle, 0);
    col->addLayout(cuerpo, 1);

    alAjustar(this, [col, cuerpo] {
        col->setContentsMargins(px(24), px(24), px(24), px(24));
        col->setSpacing(px(16));
        cuerpo->setSpacing(px(20));
    });
    // The panel's width depends on the zoom, the screen's width and the amounts shown. This covers
    // the first, the filter object below the second, and refrescar() the third.
    alAjustar(panelDetalle, [this, panelDetalle] { anchoDetalle(this, panelDetalle, _muestra); });
    new AlRedimensionar(this, [this, panelDetalle] { anchoDetalle(this, panelDetalle, _muestra); });

    // The screen is read again at least every 15 s, also when nothing announces a change.
    _cada15s.setInterval(15000);
    // Set up here but started in showEvent, so a screen that has not been shown does not query the
    // database on its own.
    connect(&_cada15s, &QTimer::timeout, this, [this] { errores::proteger([this] { refrescar(); }, false); });
    // Comes last because it writes to the header, totals, note, table and detail built above.
    refrescar();
}

// The title with the two export buttons.
QWidget* PantallaVentas::_construirEncabezado() {
    _excel = botonContornoVentas(QStringLiteral("Exportar a Excel"), iconoTabla, this);
    _excel->setObjectName(QStringLiteral("botonExportarExcel"));
    _excel->setToolTip(QStringLiteral("Ventas de la lista, con cliente, cajero y productos, más las ventas pendientes"));
    _pdf = botonContornoVentas(QStringLiteral("Exportar a PDF"), iconoPdf, this);
    _pdf->setObjectName(QStringLiteral("botonExportarPdf"));
    _pdf->setToolTip(QStringLiteral("Informe para imprimir o enviar: ventas, productos de cada venta y pendientes"));
    connect(_excel, &QPushButton::clicked, this, [this] { errores::lanzar(_exportar(false)); });
    connect(_pdf, &QPushButton::clicked, this, [this] { errores::lanzar(_exportar(true)); });
    auto* encabezado = new Encabezado(QStringLiteral("Ventas"),
                                      QStringLiteral("Historial de ventas confirmadas · hora de Santiago"), {_excel, _pdf},
                                      this);
    // The subtitle keeps to one line while there is room for it.
    QLabel* sub = encabezado->subtitulo();
    // Asks for the text's width plus 2, up to 420 at the current zoom; a longer subtitle may wrap.
    alAjustar(sub, [sub] { sub->setMinimumWidth(std::min(px(420), sub->fontMetrics().horizontalAdvance(sub->text()) + 2)); });
    return encabezado;
}

// The three totals of what the filter shows.
QWidget* PantallaVentas::_construirCifras() {
    auto* cifras = new QWidget(this);
    auto* fc = new QHBoxLayout(cifras);
    fc->setContentsMargins(0, 0, 0, 0);
    _total = new Dato(QStringLiteral("Total vendido"), QString(), true, cifras);
    _total->valor()->ponerEncoger(true);  // amounts of many digits get smaller figures, never an ellipsis
    _total->setObjectName(QStringLiteral("datoTotal"));
    _numero = new Dato(QStringLiteral("Número de ventas"), QString(), true, cifras);
    _numero->setObjectName(QStringLiteral("datoNumero"));
    _promedio = new Dato(QStringLiteral("Compra promedio"), QString(), true, cifras);
    _promedio->valor()->ponerEncoger(true);
    _promedio->setObjectName(QStringLiteral("datoPromedio"));
    fc->addWidget(_total, 1);
    fc->addWidget(_numero, 1);
    fc->addWidget(_promedio, 1);
    alAjustar(cifras, [fc] { fc->setSpacing(px(20)); });
    return new Panel(cifras, 20, this);
}

// The sales table over its titles, or the empty state in its place.
QWidget* PantallaVentas::_construirTabla() {
    auto* tabla = new QWidget(this);
    auto* tc = new QVBoxLayout(tabla);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(0);
    _cabecera = new CabeceraVentas(tabla);
    tc->addWidget(_cabecera);
    _tablaOVacio = new QStackedWidget(tabla);
    _lista = new ListaLarga(0, kAltoFila, [this](int i) -> QWidget* {
        // The builder reads _ventas when a row is asked for, so an index outside the current list
        // gives an empty widget.
        if (i < 0 || i >= _ventas.size())
            return new QWidget;
        // Whether the row is selected is fixed when it is built, which is why seleccionar() has
        // the rows rebuilt.
        auto* f = new FilaVenta(_ventas[i], _seleccion && *_seleccion == _ventas[i].id, _muestra);
        // The callback keeps the id and not the index, because a refresh can put another sale at
        // the same position.
        const QString id = _ventas[i].id;
        f->alTocar = [this, id] { seleccionar(id); };
        return f;
    });
    _lista->setObjectName(QStringLiteral("listaVentas"));
    // Added first, so the list is page 0 and the empty state page 1. refrescar() and vacio()
    // depend on these numbers.
    _tablaOVacio->addWidget(_lista);
    auto* paginaVacio = new QWidget;
    _cajaVacio = new QVBoxLayout(paginaVacio);
    _cajaVacio->setContentsMargins(0, 0, 0, 0);
    _tablaOVacio->addWidget(paginaVacio);
    tc->addWidget(_tablaOVacio, 1);
    return new Panel(tabla, 0, this);
}

// The detail of the chosen sale, scrolling inside its card.
QWidget* PantallaVentas::_construirDetalle() {
    auto* detalle = new QWidget;
    _cajaDetalle = new QVBoxLayout(detalle);
    _cajaDetalle->setContentsMargins(0, 0, 0, 0);
    auto* desplazable = area_desplazable::vertical();
    desplazable->setObjectName(QStringLiteral("desplazableDetalle"));
    desplazable->setWidget(detalle);
    // The scroll area fills its widget's background by default; the card's white shows through instead.
    detalle->setAutoFillBackground(false);
    auto* panelDetalle = new Panel(desplazable, 20, this);
    panelDetalle->setObjectName(QStringLiteral("panelDetalle"));
    return panelDetalle;
}

void PantallaVentas::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // On a timer that is already running this begins a new period of 15 s.
    _cada15s.start();
}

void PantallaVentas::seleccionar(const QString& ventaId) {
    _seleccion = ventaId;
    // Moves the highlight from the old row to the new one; the totals and the query are not
    // repeated.
    _lista->reconstruir();
    refrescarDetalle();
}

QStringList PantallaVentas::vacio() const {
    // The page is checked as well, because _vacio is kept when the list comes back and would still
    // hold the old text.
    if (_tablaOVacio->currentIndex() != 1 || !_vacio)
        return {};
    QStringList r;
    if (auto* t = _vacio->findChild<QLabel*>(QStringLiteral("tituloVacio")))
        r << t->text();
    if (auto* d = _vacio->findChild<QLabel*>(QStringLiteral("detalleVacio")))
        r << d->text();
    return r;
}

QStringList PantallaVentas::vacioDetalle() const {
    // Null while a sale is shown, as refrescarDetalle() deletes the notice before it builds the
    // detail.
    if (!_vacioDetalle)
        return {};
    QStringList r;
    if (auto* t = _vacioDetalle->findChild<QLabel*>(QStringLiteral("tituloVacio")))
        r << t->text();
    if (auto* d = _vacioDetalle->findChild<QLabel*>(QStringLiteral("detalleVacio")))
        r << d->text();
    return r;
}

void PantallaVentas::refrescar() {
    _filtros->actualizar();

    const FiltroVentas f = _filtros->filtro();
    RepoVentas& repo = _estado.pos().ventas();
    // The totals come from a query of their own, so they do not depend on how many rows the list
    // loads.
    const ResumenVentas resumen = repo.resumen(f);
    _total->ponerValor(dinero::formatearPesos(resumen.total));
    _numero->ponerValor(QString::number(resumen.n));
    _promedio->ponerValor(dinero::formatearPesos(resumen.compraPromedio()));
    _ventas = repo.historial(f, 1000);
    // Measured before the header, the panel and the rows are updated, since all three take their
    // widths from it.
    _muestra = MuestraVentas::de(_ventas);
    _cabecera->ponerMuestra(_muestra);
    if (auto* panelDetalle = findChild<QWidget*>(QStringLiteral("panelDetalle")))
        anchoDetalle(this, panelDetalle, _muestra);
    const qint64 mostradas = _ventas.size();
    // With 1000 rows loaded out of 2500 sales the note appears; with 40 out of 40 it stays hidden.
    _nota->setVisible(mostradas < resumen.n);
    _nota->setText(QStringLiteral("La lista muestra las últimas ") + QString::number(mostradas) + QStringLiteral(" de ") +
                   QString::number(resumen.n) + QStringLiteral(" ventas. Los totales y lo que exportes las incluyen todas."));

    if (_ventas.isEmpty()) {
        QString detalle;
        // The most telling reason wins: a folio in the filter is named before a customer, and
        // without either the advice is general.
        if (f.folio)
            detalle = QStringLiteral("No existe una venta con el folio ") + QString::number(*f.folio) + QStringLiteral(".");
        else if (f.cliente)
            detalle = QStringLiteral("No hay ventas a nombre de «") + *f.cliente + QStringLiteral("».");
        else
            detalle = QStringLiteral("Cambia las fechas o el medio de pago.");
        // Built again only when its text differs, so the periodic refresh does not replace a
        // notice that has not changed.
        if (detalle != _claveVacio || !_vacio) {
            _claveVacio = detalle;
            delete _vacio.data();
            _vacio = vacioEnTarjeta(new EstadoVacio(iconos::recibo, QStringLiteral("No hay ventas con estos filtros"), detalle));
            _cajaVacio->addWidget(_vacio);
        }
        _tablaOVacio->setCurrentIndex(1);
    } else {
        _tablaOVacio->setCurrentIndex(0);
    }
    _lista->ponerCantidad(static_cast<int>(_ventas.size()));  // builds the rows in view again
    // The chosen sale may have changed or disappeared in the meantime, so the detail is checked at
    // every refresh as well.
    refrescarDetalle();
}

void PantallaVentas::refrescarDetalle() {
    std::optional<Venta> venta;
    // Read by id from the repository and not taken from _ventas, so the detail stays even when the
    // filter no longer lists the sale.
    if (_seleccion)
        venta = _estado.pos().ventas().detalle(*_seleccion);
    // A sale in any other state is treated as if none were chosen, and the hint appears instead.
    if (venta && venta->estado != EstadoVenta::confirmada)
        venta.reset();
    const bool admin = _estado.usuario() && _estado.usuario()->esAdmin();
    // Built again only when something it shows may have changed, so its buttons are not replaced under the
    // pointer at every status refresh.
    const QString clave = venta ? venta->id + QLatin1Char('|') + QString::number(_estado.revision()) +
                                      QLatin1Char('|') + QString::number(admin) + QLatin1Char('|') +
                                      QString::number(venta->total) + QLatin1Char('|') +
                                      venta->clienteNombre.value_or(QString())
                                : QString();
    // An empty key also stands for no sale, so equal keys do not prove that anything was built
    // yet; one of the two widgets must exist as well.
    if (clave == _claveDetalle && (_detalle || _vacioDetalle))
        return;
    _claveDetalle = clave;
    // Both are deleted because either may be on show. The guarded pointers become null, so exactly
    // one is set again below.
    delete _detalle.data();
    delete _vacioDetalle.data();
    if (!venta) {
        _vacioDetalle = vacioEnTarjeta(new EstadoVacio(iconos::recibo, QStringLiteral("Selecciona una venta"),
                                                       QStringLiteral("Verás los productos, cantidades, precios y el pago.")));
        _cajaDetalle->addWidget(_vacioDetalle);
        return;
    }
    // The administrator flag decides whether the detail has its delete button. It is part of the
    // key above, so a change of user rebuilds the detail.
    _detalle = new Detalle(_estado, *venta, admin, [this] { errores::lanzar(_eliminar()); });
    _cajaDetalle->addWidget(_detalle);
}

QCoro::Task<void> PantallaVentas::_eliminar() {
    if (!_seleccion)
        co_return;
    QPointer<PantallaVentas> yo(this);
    // Read again now, so a sale that has disappeared since it was chosen is reported before any
    // question is asked.
    const std::optional<Venta> venta = _estado.pos().ventas().detalle(*_seleccion);
    if (!venta) {
        comunes::mostrarMensaje(this, QStringLiteral("Esa venta ya no existe."), true);
        co_return;
    }
    // A closed shift does not prevent the deletion; it adds a warning to the question.
    bool turnoCerrado = false;
    if (venta->turnoId)
        if (const std::optional<Turno> t = _estado.pos().turnos().porId(*venta->turnoId))
            turnoCerrado = t->estado == EstadoTurno::cerrado;
    const QString folio = QString::number(venta->folio.value_or(0));
    QString texto = QStringLiteral("Total ") + dinero::formatearPesos(venta->total) + QStringLiteral(" · ") +
                    (venta->medio ? venta->medio->etiqueta() : QString()) +
                    QStringLiteral(".\n\nLa venta se borra, deja de contar en los totales y los productos vuelven al "
                                   "stock. No se puede deshacer.");
    if (turnoCerrado)
        texto += QStringLiteral("\n\nOjo: el turno de esta venta ya se cerró. Ese cierre de tarvo queda como se hizo.");
    auto pregunta = comunes::confirmar(this, QStringLiteral("Eliminar venta"), texto,
                                       QStringLiteral("¿Eliminar la venta folio ") + folio + QStringLiteral("?"),
                                       QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // The screen may have been destroyed or left while the question was open. yo is tested before
    // isVisible(), which would otherwise be called on a deleted object.
    if (!si || !yo || !isVisible())
        co_return;
    try {
        // The session can end during the wait. Throwing an ErrorPos sends this case through the
        // same message as a refusal by the repository.
        if (!_estado.usuario())
            throw ErrorPos(QStringLiteral("Solo un administrador puede eliminar ventas."));
        // Uses the sale the question was about, not _seleccion, which may have changed during the
        // wait.
        _estado.pos().ventas().eliminar(venta->id, *_estado.usuario());
    } catch (const ErrorPos& e) {
        comunes::mostrarMensaje(this, e.mensaje(), true);
        co_return;
    }
    // Cleared before the change is announced, so a refresh that follows does not look for the
    // deleted sale.
    _seleccion.reset();
    _estado.huboCambios();
    comunes::mostrarMensaje(this, QStringLiteral("Venta folio ") + folio +
                                      QStringLiteral(" eliminada. Los productos volvieron al stock."));
}

QCoro::Task<void> PantallaVentas::_exportar(bool pdf) {
    // One export at a time, for both buttons: they share this flag.
    if (_ocupado)
        co_return;
    QPointer<PantallaVentas> yo(this);
    QPointer<EstadoApp> estado(&_estado);
    // Filter, its text and the sales are taken before the first wait, so a change of filter while
    // the file is being built does not affect it.
    const FiltroVentas filtro = _filtros->filtro();
    const QString textoFiltro = _filtros->texto();
    RepoVentas& repo = _estado.pos().ventas();
    // Passes no limit, unlike the 1000 of the screen, because the file is meant to hold every sale
    // of the filter.
    const QList<Venta> ventas = repo.historial(filtro, std::nullopt);
    const QList<Venta> pendientes = repo.pendientes();
    // Pending sales alone are enough for an export; it stops here when both lists are empty.
    if (ventas.isEmpty() && pendientes.isEmpty()) {
        comunes::mostrarMensaje(this, QStringLiteral("No hay ventas ni pendientes para exportar con estos filtros."), true);
        co_return;
    }
    // Set after the early returns, which would otherwise leave it on. From here on, each way out
    // has to clear it while the screen still exists.
    _ocupado = true;
    QByteArray bytes;
    try {
        if (pdf) {
            auto armado = comunes::conEspera(this, QStringLiteral("Armando el PDF…"), [&repo, ventas, pendientes,
                                                                                      nombre = _estado.nombreTienda(),
                                                                                      textoFiltro](Progreso&) {
                return ventas_pdf::exportarVentasPdf(ventas, repo, pendientes, nombre, textoFiltro);
            });
            bytes = co_await armado;
        } else if (const QString ruta = _estado.pos().base().ruta();
                   ruta.isEmpty() || ruta.startsWith(QLatin1Char(':'))) {
            // A database in memory has no file a second connection could open.
            bytes = exportar::exportarVentas(ventas, repo, pendientes, QStringLiteral("Filtro: ") + textoFiltro);
        } else {
            // The workbook reads every sale's lines: on a connection of its own in a worker thread, so the
            // screen keeps drawing.
            const QString pie = QStringLiteral("Filtro: ") + textoFiltro;
            auto armado = comunes::conEspera(this, QStringLiteral("Armando la planilla…"),
                                             [ruta, ventas, pendientes, pie](Progreso&) -> QCoro::Task<QByteArray> {
                                                 // The inner coroutine captures nothing and takes its
                                                 // data as parameters. Parameters are copied into the
                                                 // coroutine's frame, whereas captures belong to the
                                                 // lambda object, which may be gone when the
                                                 // coroutine resumes.
                                                 return [](QString ruta, QList<Venta> ventas, QList<Venta> pendientes,
                                                           QString pie) -> QCoro::Task<QByteArray> {
                                                     auto futuro = QtConcurrent::run([ruta, ventas, pendientes, pie] {
                                                         // Opened, used and closed within the worker thread,
                                                         // so the screen's connection is not shared between
                                                         // threads.
                                                         auto base = BaseLocal::abrir(ruta);
                                                         RepoVentas propio(*base);
                                                         QByteArray r = exportar::exportarVentas(ventas, propio,
                                                                                                 pendientes, pie);
                                                         base->cerrar();
                                                         return r;
                                                     });
                                                     // Gives control back to the event loop until the
                                                     // worker has finished.
                                                     co_return co_await futuro;
                                                 }(ruta, ventas, pendientes, pie);
                                             });
            bytes = co_await armado;
        }
    } catch (...) {
        // Taken inside the handler, where the exception is still the current one. It is logged
        // even if the screen has gone; the message needs the screen.
        const std::exception_ptr falla = std::current_exception();
        arranque_nativo::anotarError(falla, errores::trazaActual());
        if (yo) {
            _ocupado = false;
            comunes::mostrarMensaje(
                this, QStringLiteral("No se pudo armar el archivo. Prueba con menos días (cambia «Desde» y «Hasta»)."),
                true);
        }
        co_return;
    }
    // With the screen gone the finished bytes are dropped and nothing is saved.
    if (!yo) {
        co_return;
    }
    std::optional<QString> guardado;
    try {
        // Both branches give the same kind of task, so the wait and the error handling below serve
        // PDF and workbook alike.
        auto guardar = pdf ? archivos_nativo::guardarPdf(bytes, exportar::nombreArchivoVentas(QStringLiteral("pdf")))
                           : archivos_nativo::guardarExcel(bytes, exportar::nombreArchivoVentas());
        guardado = co_await guardar;
    } catch (...) {
        // Building and saving have separate handlers because the advice differs: fewer days there,
        // closing the file in another program here.
        if (yo) {
            _ocupado = false;
            comunes::mostrarMensaje(this,
                                    QStringLiteral("No se pudo guardar el archivo. Si está abierto en otro programa, "
                                                   "ciérralo y vuelve a intentarlo."),
                                    true);
        }
        co_return;
    }
    // Saving also waits, so the screen is checked once more before _ocupado is touched.
    if (!yo)
        co_return;
    _ocupado = false;
    // Without a returned value nothing is announced, neither a success nor an error.
    if (guardado)
        comunes::mostrarMensaje(this, QStringLiteral("Exportado: ") + *guardado);
}
