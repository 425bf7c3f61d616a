// The register's view of the sale just registered, with its mini receipt.
#include "pantallas/caja/tarvo_lista.h"

#include "dinero.h"
#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/area_desplazable.h"
#include "widgets/boleta.h"
#include "widgets/cifras.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The content of the sale-registered view. Its scroll area sizes it by the height its wrapped texts need at
// the panel's width, which counts every line of the mini receipt: a sale of many lines would push the buttons
// below the panel. The height asked for counts the mini receipt at its smallest instead; the column then
// shrinks it to the room left and only a panel too short for everything else scrolls.
class ContenidoVentaLista : public QWidget {
public:
    using QWidget::QWidget;
    // The child whose height may be given up. If it is unset or already destroyed, the plain
    // height is used.
    QPointer<QWidget> encoge;
    // Takes off what the child can shrink, its size hint minus its minimum. With a full height of
    // 900, a hint of 400 and a minimum of 150, it answers 650. A negative height means the layout
    // has no height for width and is passed on untouched; the max with 0 keeps a minimum above the
    // hint from adding height.
    int heightForWidth(int ancho) const override {
        const int h = QWidget::heightForWidth(ancho);
        if (h < 0 || !encoge)
            return h;
        return h - std::max(0, encoge->sizeHint().height() - encoge->minimumSizeHint().height());
    }
};

// A compact list of a stored sale's lines that appears sliding down.
class MiniBoleta : public QFrame {
public:
    // Builds the heading with the product count, then one row per line inside its own scroll area,
    // so a long sale scrolls here instead of stretching the view. The entrance is set up last and
    // does not run when the duration comes out as zero.
    MiniBoleta(const Venta& venta, double k, QWidget* padre) : QFrame(padre), _k(k) {
        setObjectName(QStringLiteral("miniBoleta"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(px(16 * k), px(12 * k), px(16 * k), px(12 * k));
        col->setSpacing(px(6 * k));
        auto* cabeza = new QHBoxLayout;
        cabeza->setSpacing(px(6 * k));
        cabeza->addWidget(new VistaIcono(tarvo_iconos::boleta, 18 * k, colores::secundario, this));
        auto* n = new QLabel(productosTexto(venta.lineas.size()), this);
        n->setObjectName(QStringLiteral("cuentaProductos"));
        estiloTexto(n, 14 * k, 700);
        cabeza->addWidget(n, 1);
        col->addLayout(cabeza);
        auto* desplaza = area_desplazable::vertical(this);
        auto* lineas = new QWidget;
        lineas->setAutoFillBackground(false);
        auto* colL = new QVBoxLayout(lineas);
        colL->setContentsMargins(0, 0, 0, 0);
        colL->setSpacing(0);
        for (const LineaVenta& l : venta.lineas) {
            auto* fila = new QHBoxLayout;
            fila->setContentsMargins(0, px(3 * k), 0, px(3 * k));
            fila->setSpacing(px(8 * k));
            auto* nombre = new TextoCifras(dinero::formatearCantidad(l.cantidadMilesimas) + QStringLiteral(" × ") + l.nombre,
                                           14 * k, QFont::Normal, colores::texto, lineas);
            nombre->setObjectName(QStringLiteral("lineaMini"));
            fila->addWidget(nombre, 1);
            // The amount is worked out from unit price and quantity for each row, not read from a
            // stored line total.
            auto* total = new TextoCifras(dinero::formatearPesos(dinero::totalLinea(l.precioUnitario, l.cantidadMilesimas)),
                                          14 * k, QFont::DemiBold, colores::texto, lineas);
            total->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
            fila->addWidget(total);
            colL->addLayout(fila);
        }
        // Takes up the spare height, so the rows stay together at the top.
        colL->addStretch(1);
        desplaza->setWidget(lineas);
        lineas->setAutoFillBackground(false);  // setWidget turns it on
        col->addWidget(desplaza);
        // As tall as the lines need, shrinking to the room left.
        const int altoLinea = static_cast<int>(QFontMetricsF(fuente(14 * k)).height()) + px(6 * k);
        // The minimum is two rows, or fewer if the sale has fewer; the maximum is all rows plus a
        // small slack. With rows of 24 and a slack of 4, ten lines give 48 to 244 and a single
        // line gives 24 to 28. This gap is what ContenidoVentaLista can subtract.
        desplaza->setMinimumHeight(std::min<int>(altoLinea * 2, altoLinea * static_cast<int>(venta.lineas.size())));
        desplaza->setMaximumHeight(altoLinea * static_cast<int>(venta.lineas.size()) + px(4 * k));
        _efecto = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(_efecto);
        const int ms = Movimiento::duracion(this, 600);
        if (ms <= 0) {
            // Removing the effect makes Qt delete it, so the pointer is cleared as well. The
            // receipt then shows at full opacity from the start.
            setGraphicsEffect(nullptr);
            _efecto = nullptr;
        } else {
            // Transparent before the first paint, so the receipt does not flash up whole before
            // the animation begins.
            _efecto->setOpacity(0);
            auto* anim = new QVariantAnimation(this);
            anim->setDuration(ms);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            anim->setEasingCurve(Movimiento::curvaEntrada());
            // One value from 0 to 1 drives both the fade and the slide. Halfway, the offset is (1
            // - 0.5) * 18 = 9 units before scaling. The top margin moves the content and
            // paintEvent uses the same offset for the frame, so the two travel together.
            connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                const double t = v.toDouble();
                if (_efecto)
                    _efecto->setOpacity(t);
                _desplazamiento = (1 - t) * 18;
                setContentsMargins(0, px(_desplazamiento * _k), 0, 0);
            });
            // At the end the effect is deleted and the pointer cleared, so the receipt is painted
            // directly again, and the margin goes back to exactly zero.
            connect(anim, &QVariantAnimation::finished, this, [this] {
                setGraphicsEffect(nullptr);
                _efecto = nullptr;
                setContentsMargins(0, 0, 0, 0);
            });
            // Starts on the next pass of the event loop, once the view has been put together. With
            // the animation as the timer's context, the start is dropped if the receipt is
            // destroyed first; once it stops, the animation deletes itself.
            QTimer::singleShot(0, anim, [anim] { anim->start(QAbstractAnimation::DeleteWhenStopped); });
        }
    }

protected:
    // Draws the card itself so that its top edge can follow the slide while the bottom stays put.
    // The inset of half a pixel centres the one-pixel border on whole pixels, which keeps it sharp
    // and inside the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFFE6E9EDu), 1));
        p.setBrush(QColor(0xFFF5F6F8u));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5 + pxf(_desplazamiento * _k), -0.5, -0.5), pxf(10 * _k),
                          pxf(10 * _k));
    }

private:
    // Kept because the animation and paintEvent still need the scale after the constructor has
    // ended.
    double _k;
    double _desplazamiento = 0;
    QGraphicsOpacityEffect* _efecto = nullptr;
};
}  // namespace

// Builds the whole column once from the stored sale, at scale k. Enter and the "Nueva venta"
// button both end in the same signal, pideNuevaVenta; the view does not start the next sale
// itself.
VistaVentaLista::VistaVentaLista(EstadoApp& estado, const Venta& v, double k, QWidget* padre)
    : VistaConEnter([this] { errores::proteger([this] { emit pideNuevaVenta(); }); }, padre) {
    // Set ahead of the _texto calls, which are given their sizes without k, unlike the widgets
    // created directly here.
    _k = k;
    setObjectName(QStringLiteral("vistaLista"));
    ponerParaLeer();  // the change to hand back stays on screen after a double Enter
    // Scrolls when the panel is shorter than the view (a large zoom on a small window).
    auto* desplaza = tarvo_piezas::llenarConDesplazable(this);
    // Created without a parent; setWidget at the end hands it to the scroll area, which owns it
    // from then on.
    auto* contenido = new ContenidoVentaLista;
    auto* col = new QVBoxLayout(contenido);
    col->setContentsMargins(px(24 * k), px(24 * k), px(24 * k), px(24 * k));
    col->setSpacing(0);
    col->addSpacing(px(4 * k));
    col->addWidget(new CheckVenta(k, contenido), 0, Qt::AlignHCenter);
    col->addSpacing(px(10 * k));
    auto* titulo = _texto(QStringLiteral("Venta registrada"), 24, 700, colores::texto, contenido);
    titulo->setAlignment(Qt::AlignCenter);
    col->addWidget(titulo);
    // Folio and method are optional: a missing one leaves its place blank between the separators
    // instead of reading an empty value.
    auto* datos = _texto(QStringLiteral("Folio ") + (v.folio ? QString::number(*v.folio) : QString()) +
                             QStringLiteral(" · ") + (v.medio ? v.medio->etiqueta() : QString()) + QStringLiteral(" · ") +
                             HoraChile::hora(v.momento()),
                         15, 400, colores::secundario, contenido);
    datos->setObjectName(QStringLiteral("datosVenta"));
    datos->setAlignment(Qt::AlignCenter);
    col->addWidget(datos);
    col->addSpacing(px(24 * k));
    if (v.clienteNombre && !v.clienteNombre->isEmpty()) {
        auto* f = new FilaValor(QStringLiteral("Cliente"), *v.clienteNombre, false, std::nullopt, std::nullopt, contenido);
        f->setObjectName(QStringLiteral("filaCliente"));
        col->addWidget(f);
    }
    auto* total = new FilaValor(QStringLiteral("Total"), dinero::formatearPesos(v.total), true, std::nullopt, std::nullopt, contenido);
    total->setObjectName(QStringLiteral("filaTotal"));
    col->addWidget(total);
    // Only cash has an amount received and change to show. A sale with no method at all fails this
    // comparison too and goes straight to the receipt.
    if (v.medio == MedioPago::efectivo) {
        auto* rec = new FilaValor(QStringLiteral("Recibido"), dinero::formatearPesos(v.recibido.value_or(0)), false,
                                  std::nullopt, std::nullopt, contenido);
        rec->setObjectName(QStringLiteral("filaRecibido"));
        col->addWidget(rec);
        col->addSpacing(px(12 * k));
        auto* caja = new QFrame(contenido);
        caja->setObjectName(QStringLiteral("cajaVuelto"));
        caja->setStyleSheet(QStringLiteral("QFrame#cajaVuelto { background: %1; border-radius: %2px; }")
                                .arg(colores::okFondo.name())
                                .arg(px(12 * k)));
        auto* colV = new QVBoxLayout(caja);
        colV->setContentsMargins(px(18 * k), px(18 * k), px(18 * k), px(18 * k));
        colV->setSpacing(0);
        auto* tv = _texto(QStringLiteral("Vuelto"), 20, 700, colores::okTexto, caja);
        tv->setAlignment(Qt::AlignCenter);
        colV->addWidget(tv);
        // Change that was not stored shows as 0, like the amount received above.
        auto* mv = new MontoAnimado(v.vuelto.value_or(0), true, 52 * k, QFont::Bold, colores::okTexto, Qt::AlignCenter, caja);
        mv->setObjectName(QStringLiteral("montoVuelto"));
        colV->addWidget(mv);
        col->addWidget(caja);
    }
    col->addSpacing(px(16 * k));
    auto* mini = new MiniBoleta(v, k, contenido);
    // Maximum makes the size hint the upper limit: the receipt can shrink when room is short but
    // never grows past its lines. The stretch after it takes the surplus height instead.
    mini->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Until this is set, heightForWidth counts the receipt at its full height, and a long sale
    // would make the whole view scroll.
    contenido->encoge = mini;
    col->addWidget(mini);
    col->addStretch(1);
    col->addSpacing(px(16 * k));
    col->addWidget(new BotonesBoleta(AlcanceApp::leer(estado), v, true, contenido));
    col->addSpacing(px(12 * k));
    auto* nueva = new BotonPrincipal(QStringLiteral("Nueva venta (Enter)"), [this] { errores::proteger([this] { emit pideNuevaVenta(); }); }, contenido);
    nueva->setObjectName(QStringLiteral("botonNuevaVenta"));
    nueva->ponerIcono(tarvo_iconos::agregarAlCarro);
    nueva->ponerGrande(true);
    nueva->ponerAnchoCompleto(true);
    // Kept for botonNuevaVenta(); being a QPointer, it reads as null once the button is destroyed.
    _botonNuevaVenta = nueva;
    col->addWidget(nueva);
    col->addSpacing(px(8 * k));
    auto* pista = _texto(QStringLiteral("También puedes escanear el siguiente producto directamente."), 14, 400,
                         colores::secundario, contenido);
    pista->setAlignment(Qt::AlignCenter);
    pista->setWordWrap(true);
    col->addWidget(pista);
    desplaza->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
}
