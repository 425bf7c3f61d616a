// The register's parked sales: the dialog that lists them, deletes one or resumes one.
#include "db/ventas.h"
#include "dinero.h"
#include "error_pos.h"
#include "errores.h"
#include "escala.h"
#include "pantallas/caja/tarvo_pendientes.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/comunes.h"
#include "widgets/estilo_texto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// The title of a parked sale: the customer's name, " · " and the amount on one line. A long name ends with an
// ellipsis before the amount, which is never cut; text() keeps the whole title.
class TituloPendiente : public QLabel {
public:
    // The label receives the whole title, which is what text() returns, while the two parts are
    // kept apart for painting. Plain text keeps a name with characters such as < from being read
    // as markup.
    TituloPendiente(const QString& nombre, const QString& resto, QWidget* padre)
        : QLabel(nombre + resto, padre), _nombre(nombre), _resto(resto) {
        setTextFormat(Qt::PlainText);
        setProperty("recorta", true);
    }
    // The narrowest useful width is an ellipsis plus the amount, rounded up with 2 pixels to
    // spare. A plain QLabel without wrapping would ask for the whole title, and a long name would
    // then push the row's buttons out.
    QSize minimumSizeHint() const override {
        const QFontMetricsF m(font());
        return {qCeil(m.horizontalAdvance(QStringLiteral("…") + _resto)) + 2, QLabel::minimumSizeHint().height()};
    }

protected:
    // The amount is measured first and the name gets what is left, less one pixel for rounding. In
    // a width of 200 with an amount of 70, the name is elided to 129. If not even the amount fits,
    // the name's width stops at 0 rather than going negative.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        // The label's own painting is not called, so font and colour are taken from the widget
        // here, which keeps the styling given from outside.
        p.setPen(palette().color(foregroundRole()));
        const QFontMetricsF m(font());
        const QRectF r = contentsRect();
        const double resto = m.horizontalAdvance(_resto);
        const QString nombre = m.elidedText(_nombre, Qt::ElideRight, std::max(0.0, r.width() - resto - 1));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, nombre + _resto);
    }

private:
    QString _nombre, _resto;
};

}  // namespace

// Closing gives 0 and resuming gives the row's number, which _verPendientes turns into an id
// through ids(). The rows live in _lista, apart from the close button, so dibujar can rebuild them
// without touching the rest of the dialog.
DialogoPendientes::DialogoPendientes(QWidget* contexto, Pos& pos)
    : Dialogo(contexto, QStringLiteral("Ventas pendientes"), true, 520), _pos(pos) {
    setObjectName(QStringLiteral("dialogoPendientes"));
    _lista = new QWidget(tarjeta());
    // Constructing the layout with _lista as parent installs it there, so it is reached through
    // layout() from here on.
    new QVBoxLayout(_lista);
    _lista->layout()->setContentsMargins(0, 0, 0, 0);
    cuerpo()->addWidget(_lista);
    auto* cerrarB = new QPushButton(QStringLiteral("Cerrar"), tarjeta());
    cerrarB->setObjectName(QStringLiteral("botonCerrar"));
    cerrarB->setProperty("tipo", "contorno");
    cerrarB->setFocusPolicy(Qt::TabFocus);
    connect(cerrarB, &QPushButton::clicked, this, [this] { cerrar(0); });
    acciones()->addWidget(cerrarB);
    dibujar();
}

// Rebuilds everything from the stored sales, both at the start and after a deletion. Rows and _ids
// are cleared together, so with nothing parked the list of ids is empty too.
void DialogoPendientes::dibujar() {
    comunes::vaciarCapa(_lista->layout());
    _ids.clear();
    const QList<Venta> ventas = _pos.ventas().pendientes();
    if (ventas.isEmpty()) {
        auto* l = new QLabel(QStringLiteral("No hay ventas pendientes."), _lista);
        l->setObjectName(QStringLiteral("sinPendientes"));
        _lista->layout()->addWidget(l);
        return;
    }
    for (int i = 0; i < ventas.size(); ++i) {
        const Venta& v = ventas[i];
        // Filled in the same order as the rows, so the id at position i belongs to row i. Skipping
        // a sale here without skipping its id would make Retomar bring back the wrong one.
        _ids << v.id;
        if (i > 0)
            _lista->layout()->addWidget(comunes::divisor(_lista));
        auto* fila = new QWidget(_lista);
        fila->setObjectName(QStringLiteral("pendiente_%1").arg(i));
        auto* capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, px(6), 0, px(6));
        capa->setSpacing(px(10));
        const bool conCliente = v.clienteNombre && !v.clienteNombre->isEmpty();
        capa->addWidget(new VistaIcono(conCliente ? tarvo_iconos::persona : tarvo_iconos::personaContorno, 24,
                                       conCliente ? colores::infoTexto : colores::secundario, fila));
        auto* col = new QVBoxLayout;
        col->setSpacing(px(2));
        auto* titulo = new TituloPendiente(conCliente ? *v.clienteNombre : QStringLiteral("Sin cliente"),
                                           QStringLiteral(" · ") + dinero::formatearPesos(v.subtotal), fila);
        titulo->setObjectName(QStringLiteral("tituloPendiente"));
        estiloTexto(titulo, 17, 700);
        col->addWidget(titulo);
        QStringList nombres;
        // At most three names are listed, while the count in front covers every line. Five lines
        // show three names and an ellipsis; exactly three show no ellipsis.
        for (int j = 0; j < std::min<qsizetype>(3, v.lineas.size()); ++j)
            nombres << v.lineas[j].nombre;
        // The time it was parked on its own line; the products on a second one, ending with an ellipsis
        // when long names do not fit (a third line would be cut in half).
        auto* guardada = new QLabel(QStringLiteral("Guardada el ") + HoraChile::fecha(v.creadaMs) +
                                        QStringLiteral(" a las ") + HoraChile::hora(v.creadaMs),
                                    fila);
        guardada->setObjectName(QStringLiteral("guardadaPendiente"));
        estiloTexto(guardada, 14, 600, colores::texto);
        col->addWidget(guardada);
        auto* detalle = comunes::textoAcotado(productosTexto(v.lineas.size()) + QStringLiteral(": ") +
                                                  nombres.join(QStringLiteral(", ")) +
                                                  (v.lineas.size() > 3 ? QStringLiteral("…") : QString()),
                                              1, fila);
        detalle->setObjectName(QStringLiteral("detallePendiente"));
        estiloTexto(detalle, 14, 400, colores::secundario);
        col->addWidget(detalle);
        capa->addLayout(col, 1);
        auto* borrar = new QToolButton(fila);
        borrar->setObjectName(QStringLiteral("eliminarPendiente"));
        borrar->setToolTip(QStringLiteral("Eliminar venta pendiente"));
        borrar->setAccessibleName(QStringLiteral("Eliminar venta pendiente"));
        borrar->setProperty("peligroso", true);  // never where the dialog puts the focus
        borrar->setFocusPolicy(Qt::TabFocus);
        borrar->setIcon(iconos::qicon(tarvo_iconos::basurero, px(24), colores::peligro));
        borrar->setIconSize(QSize(px(24), px(24)));
        // The click comes long after this method has returned and its list of sales is gone, so
        // the handler holds its own copy of the id, not a reference to v.
        const QString id = v.id;
        connect(borrar, &QToolButton::clicked, this, [this, id] { errores::lanzar(eliminar(this, id)); });
        capa->addWidget(borrar);
        capa->addSpacing(px(8));
        auto* retomar = new QPushButton(QStringLiteral("Retomar"), fila);
        retomar->setObjectName(QStringLiteral("botonRetomar"));
        retomar->setProperty("tipo", "principal");
        retomar->setFocusPolicy(Qt::TabFocus);
        // One is added because 0 already means closed without choosing: the first row closes with
        // 1.
        connect(retomar, &QPushButton::clicked, this, [this, i] { cerrar(i + 1); });
        capa->addWidget(retomar);
        _lista->layout()->addWidget(fila);
    }
}

// Receives the dialog as a parameter and watches it through a QPointer, since it may be destroyed
// while the confirmation is open. The id comes by value, so the coroutine has its own copy,
// independent of the row's button and its handler.
QCoro::Task<void> DialogoPendientes::eliminar(DialogoPendientes* yo, QString id) {
    QPointer<DialogoPendientes> d(yo);
    auto pregunta = comunes::confirmar(yo, QStringLiteral("Eliminar"),
                                       QStringLiteral("Se descartará esta venta pendiente. No afecta el stock."),
                                       QStringLiteral("Eliminar venta pendiente"), QStringLiteral("Cancelar"), true);
    const bool si = co_await pregunta;
    // Nothing is deleted if the answer was no, or if the dialog disappeared during the wait,
    // because _pos is reached through it.
    if (!si || !d)
        co_return;
    d->_pos.ventas().eliminarPendiente(id);
    // Drawn again from the store after the deletion, so the remaining rows are renumbered along
    // with their ids. If the first of three is deleted, the old second row now closes with 1.
    d->dibujar();
}
