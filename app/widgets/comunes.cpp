// The free routines every screen uses: messages, the yes/no question, the wait dialog and a few small makers
// and texts. The widgets themselves live in a file each (see comunes.h).
#include "widgets/comunes.h"

#include "dinero.h"
#include "modelos.h"
#include "tiempo.h"
#include "widgets/lineas_acotadas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace comunes {
void mostrarMensaje(QWidget* contexto, const QString& texto, bool error) {
    mostrarMensajeEn(AreaMensajes::de(contexto), texto, error);
}

void mostrarMensajeEn(QWidget* area, const QString& texto, bool error) {
    auto* a = qobject_cast<AreaMensajes*>(area);
    if (!a && area)
        a = AreaMensajes::de(area);
    if (a)
        a->mostrar(texto, error);
}

void enfocarPantalla(QWidget* pantalla) {
    if (!pantalla || !pantalla->isVisible())
        return;
    QWidget* foco = pantalla->window()->focusWidget();
    if (foco && (foco == pantalla || pantalla->isAncestorOf(foco)))
        return;
    if (!Dialogo::abiertos(pantalla).isEmpty())
        return;
    pantalla->setFocus(Qt::OtherFocusReason);
}
}  // namespace comunes

namespace comunes {
QString textoEspera(std::optional<double> fraccion) {
    if (!fraccion)
        return QStringLiteral("Espera un momento. No cierres la tarvo.");
    // Floor of the percentage; a tiny epsilon keeps 0.29 × 100 = 28.999… from showing 28.
    const double f = std::clamp(*fraccion, 0.0, 1.0);
    const int entero = static_cast<int>(std::floor(f * 100 + 1e-9));
    return QString::number(entero) + QStringLiteral(" % listo. No cierres la tarvo.");
}

namespace detalle {
QPointer<DialogoEspera> abrirEspera(QWidget* contexto, const QString& titulo, Progreso* progreso) {
    auto* d = new DialogoEspera(contexto, titulo, progreso);
    d->open();
    return d;
}

void quitarEspera(QPointer<DialogoEspera>& d) {
    if (d) {
        d->cerrar(1);
        delete d.data();  // gone at once: the caller never finds it open afterwards
    }
}
}  // namespace detalle

namespace {
// Resolves the dialog's result without capturing anything across the wait.
QCoro::Task<bool> esperarConfirmacion(Promesa<int> resultado) { co_return (co_await resultado) == 1; }
}  // namespace

QCoro::Task<bool> confirmar(QWidget* contexto, QString accion, QString texto, QString titulo,
                            std::optional<QString> cancelar, bool peligroso, bool enfocarCancelar) {
    auto* d = new Dialogo(contexto, titulo, true, 460);
    d->ponerPregunta();
    auto* contenido = new QLabel(texto, d->tarjeta());
    contenido->setObjectName(QStringLiteral("textoDialogo"));
    contenido->setWordWrap(true);
    contenido->setTextFormat(Qt::PlainText);
    d->cuerpo()->addWidget(contenido);
    QPushButton* no = nullptr;
    if (cancelar) {
        no = new QPushButton(*cancelar, d->tarjeta());
        no->setObjectName(QStringLiteral("botonCancelar"));
        no->setProperty("tipo", "contorno");
        no->setFocusPolicy(Qt::TabFocus);
        QObject::connect(no, &QPushButton::clicked, d, [d] { d->cerrar(0); });
        d->acciones()->addWidget(no);
    }
    auto* si = new QPushButton(accion, d->tarjeta());
    si->setObjectName(QStringLiteral("botonAccion"));
    si->setProperty("tipo", peligroso ? "peligro" : "principal");
    si->setFocusPolicy(Qt::TabFocus);
    QObject::connect(si, &QPushButton::clicked, d, [d] { d->cerrar(1); });
    d->acciones()->addWidget(si);
    // A dangerous action is never the default: Enter then answers no (or does nothing without a cancel).
    const bool aLoSeguro = no && (peligroso || enfocarCancelar);
    if (!peligroso && !aLoSeguro)
        d->ponerPredeterminado(si);
    d->open();
    if (aLoSeguro)
        no->setFocus(Qt::OtherFocusReason);
    return esperarConfirmacion(d->resultado());
}
}  // namespace comunes

QFrame* comunes::divisor(QWidget* padre) {
    auto* f = new QFrame(padre);
    f->setProperty("divisor", true);
    f->setFixedHeight(1);
    return f;
}

void comunes::vaciarCapa(QLayout* capa) {
    while (QLayoutItem* i = capa->takeAt(0)) {
        if (QWidget* w = i->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* l = i->layout())
            vaciarCapa(l);
        delete i;
    }
}

QLabel* comunes::textoAcotado(const QString& texto, int lineas, QWidget* padre) {
    auto* l = new LineasAcotadas(lineas, padre);
    l->setText(texto);
    return l;
}

namespace comunes {
QString textoStock(const Producto& producto) {
    if (producto.stockMilesimas <= 0)
        return QStringLiteral("Sin stock");
    return QStringLiteral("Stock: ") + dinero::formatearCantidadUnidad(producto.stockMilesimas, producto.unidad);
}

QString fechaCopia(const QDateTime& fecha) {
    const qint64 ms = fecha.toMSecsSinceEpoch();  // QDateTime holds whole milliseconds already
    return HoraChile::fechaLarga(ms) + QStringLiteral(", ") + HoraChile::hora(ms);
}
}  // namespace comunes
