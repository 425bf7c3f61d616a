/*
 * Shows one message at a time in a bar at the bottom centre of a window and hides it after a
 * while. de() finds or creates the window's area; mostrar() replaces the bar, has recolocar()
 * place it and records the text. An event filter on the window places the bar again when the
 * window changes.
 */
#include "widgets/area_mensajes.h"

#include "errores.h"
#include "escala.h"
#include "tema.h"
#include "widgets/comunes.h"
#include "widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

AreaMensajes* AreaMensajes::de(QWidget* contexto) {
    if (!contexto)
        return nullptr;
    QWidget* ventana = contexto->window();
    // Only direct children count: the area of a dialog that is itself a child of this window must
    // not be taken for the window's own.
    if (auto* a = ventana->findChild<AreaMensajes*>(QString(), Qt::FindDirectChildrenOnly))
        return a;
    return new AreaMensajes(ventana);
}

AreaMensajes::AreaMensajes(QWidget* ventana) : QWidget(ventana) {
    setObjectName(QStringLiteral("areaMensajes"));
    // Clicks pass through to whatever lies below the message.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    _tiempo.setSingleShot(true);
    connect(&_tiempo, &QTimer::timeout, this, [this] { ocultar(); });
    ventana->installEventFilter(this);
    // The first area fills this hook; later ones find it set and leave it.
    if (!errores::mostrarEnArea)
        errores::mostrarEnArea = [](QWidget* area, const QString& texto, bool esError) {
            comunes::mostrarMensajeEn(area, texto, esError);
        };
    recolocar();
    hide();
}

void AreaMensajes::recolocar() {
    QWidget* v = parentWidget();
    if (!v)
        return;
    const int ancho = std::min(px(520), v->width() - px(32));
    int h = px(56);
    if (_barra) {
        // As tall as the wrapped text needs at the width it gets: a long product name takes more lines.
        _barra->setFixedWidth(ancho);
        QLayout* l = _barra->layout();
        h = l->hasHeightForWidth() ? l->totalHeightForWidth(ancho) : _barra->sizeHint().height();
        _barra->resize(ancho, h);
    }
    setGeometry((v->width() - ancho) / 2, v->height() - h - px(24), ancho, h);
    if (_barra)
        _barra->move(0, 0);
    raise();
}

bool AreaMensajes::eventFilter(QObject* o, QEvent* e) {
    // A new child is stacked above the area, so recolocar() has to raise it again. It waits for
    // the next turn of the event loop, as ChildAdded can arrive before the child is fully
    // constructed.
    if (o == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded))
        QTimer::singleShot(0, this, [this] {
            if (_barra)
                recolocar();
        });
    return QWidget::eventFilter(o, e);
}

void AreaMensajes::paintEvent(QPaintEvent*) {}

void AreaMensajes::ocultar() {
    _tiempo.stop();
    if (_barra)
        delete _barra.data();
    // The label was a child of the deleted bar, so its pointer would dangle.
    _etiqueta = nullptr;
    hide();
}

void AreaMensajes::mostrar(const QString& texto, bool error) {
    ocultar();  // the message shown before is hidden at once, never queued
    _error = error;
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("barraMensaje"));
    barra->setStyleSheet(QStringLiteral("QFrame#barraMensaje { background: %1; border-radius: %2px; }")
                             .arg(colores::barraMensajes.name())
                             .arg(px(8)));
    auto* fila = new QHBoxLayout(barra);
    fila->setContentsMargins(px(16), px(14), px(16), px(14));
    fila->setSpacing(px(12));
    auto* icono = new VistaIcono(error ? iconos::error : iconos::okCirculo, 22,
                                 error ? QColor(0xFFFFB4ABu) : QColor(0xFF9BE3B0u), barra);
    _etiqueta = new QLabel(texto, barra);
    _etiqueta->setObjectName(QStringLiteral("textoMensaje"));
    _etiqueta->setWordWrap(true);
    // Plain text keeps a name containing markup characters from being read as rich text.
    _etiqueta->setTextFormat(Qt::PlainText);
    _etiqueta->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(fuente(16).pixelSize()));
    fila->addWidget(icono, 0, Qt::AlignVCenter);
    fila->addWidget(_etiqueta, 1);
    _barra = barra;
    barra->show();
    recolocar();
    show();
    raise();
    // Errors stay twice as long, 6 seconds against 3.
    _tiempo.start(error ? 6000 : 3000);
    _recientes.append({texto, error});
    if (_recientes.size() > guardados)
        _recientes.removeFirst();
    ++_cuenta;
}

// n is the running number of a message, counted from 0. With 12 shown and 10 kept, the oldest is
// number 2, so n = 5 is at index 3, while 1 and 12 give nothing.
std::optional<AreaMensajes::Mostrado> AreaMensajes::mostrado(qint64 n) const {
    const qint64 primero = _cuenta - _recientes.size();
    if (n < primero || n >= _cuenta)
        return std::nullopt;
    return _recientes[static_cast<qsizetype>(n - primero)];
}

QString AreaMensajes::textoActual() const { return _barra && _etiqueta ? _etiqueta->text() : QString(); }

// The full time given to the current message, not what is left of it.
int AreaMensajes::duracionMs() const { return _barra ? _tiempo.interval() : 0; }
