// How the program speaks to the person: the message strip over a window, the dialog frame every dialog of
// the program uses, the progress dialog and the yes/no questions.
#include "widgets/comunes.h"

#include "errores.h"
#include "escala.h"
#include "tema.h"
#include "widgets/lector.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

// ------------------------------------------------------------------------------------------ AreaMensajes
AreaMensajes* AreaMensajes::de(QWidget* contexto) {
    if (!contexto)
        return nullptr;
    QWidget* ventana = contexto->window();
    if (auto* a = ventana->findChild<AreaMensajes*>(QString(), Qt::FindDirectChildrenOnly))
        return a;
    return new AreaMensajes(ventana);
}

AreaMensajes::AreaMensajes(QWidget* ventana) : QWidget(ventana) {
    setObjectName(QStringLiteral("areaMensajes"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    _tiempo.setSingleShot(true);
    connect(&_tiempo, &QTimer::timeout, this, [this] { ocultar(); });
    ventana->installEventFilter(this);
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
    _etiqueta->setTextFormat(Qt::PlainText);
    _etiqueta->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(fuente(16).pixelSize()));
    fila->addWidget(icono, 0, Qt::AlignVCenter);
    fila->addWidget(_etiqueta, 1);
    _barra = barra;
    barra->show();
    recolocar();
    show();
    raise();
    _tiempo.start(error ? 6000 : 3000);
    _recientes.append({texto, error});
    if (_recientes.size() > guardados)
        _recientes.removeFirst();
    ++_cuenta;
}

std::optional<AreaMensajes::Mostrado> AreaMensajes::mostrado(qint64 n) const {
    const qint64 primero = _cuenta - _recientes.size();
    if (n < primero || n >= _cuenta)
        return std::nullopt;
    return _recientes[static_cast<qsizetype>(n - primero)];
}

QString AreaMensajes::textoActual() const { return _barra && _etiqueta ? _etiqueta->text() : QString(); }

int AreaMensajes::duracionMs() const { return _barra ? _tiempo.interval() : 0; }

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

// ----------------------------------------------------------------------------------------------- Dialogo
Dialogo::Dialogo(QWidget* contexto, const QString& titulo, bool cerrableFuera, double ancho)
    : QWidget(contexto ? contexto->window() : nullptr), _cerrableFuera(cerrableFuera), _ancho(ancho) {
    setObjectName(QStringLiteral("dialogo"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    _focoAnterior = QApplication::focusWidget();
    _tarjeta = new QFrame(this);
    _tarjeta->setObjectName(QStringLiteral("tarjetaDialogo"));
    auto* col = new QVBoxLayout(_tarjeta);
    _titulo = new QLabel(titulo, _tarjeta);
    _titulo->setObjectName(QStringLiteral("tituloDialogo"));
    _titulo->setWordWrap(true);
    _titulo->setVisible(!titulo.isEmpty());
    col->addWidget(_titulo);
    _cuerpo = new QVBoxLayout;
    col->addLayout(_cuerpo);
    _acciones = new QHBoxLayout;
    _acciones->addStretch(1);
    col->addLayout(_acciones);
    alAjustar(this, [this, col] {
        _tarjeta->setStyleSheet(QStringLiteral("QFrame#tarjetaDialogo { background: white; border-radius: %1px; }")
                                    .arg(px(16)));
        _titulo->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(fuente(22).pixelSize()));
        col->setContentsMargins(px(24), px(24), px(24), px(20));
        col->setSpacing(px(16));
        _cuerpo->setSpacing(px(12));
        _acciones->setSpacing(px(8));
        recolocar();
    });
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    _tarjeta->installEventFilter(this);
    hide();
}

Dialogo::~Dialogo() { _promesa.cumplir(0); }

QString Dialogo::titulo() const { return _titulo->text(); }

void Dialogo::open() {
    _teclaApertura = VigiaEntrada::instancia().ultimaTecla();
    // The Enter that ends a scan never reaches a field of the card either (it would send the form).
    for (auto* campo : _tarjeta->findChildren<QLineEdit*>())
        campo->installEventFilter(this);
    recolocar();
    show();
    raise();
    // Keyboard focus goes into the card: the field named for it, else a field that took it as it was shown,
    // else the default button, else the first focusable child.
    QWidget* foco = _focoInicial && _tarjeta->isAncestorOf(_focoInicial) ? _focoInicial.data() : nullptr;
    if (QWidget* actual = window()->focusWidget(); !foco && actual && _tarjeta->isAncestorOf(actual))
        foco = actual;
    if (!foco)
        foco = _predeterminado.data();
    if (!foco) {
        // Never a destructive button: Space or Enter on it would delete without anyone choosing to.
        for (auto* w : _tarjeta->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(this) && w->isEnabled() &&
                !w->property("peligroso").toBool() && w->property("tipo").toString() != QStringLiteral("peligro")) {
                foco = w;
                break;
            }
    }
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    else
        _tarjeta->setFocus();
}

void Dialogo::cerrar(int resultado) {
    if (_cerrado)
        return;
    _cerrado = true;
    hide();
    if (_focoAnterior && _focoAnterior->isVisible())
        _focoAnterior->setFocus(Qt::OtherFocusReason);
    _promesa.cumplir(resultado);
    emit cerrado(resultado);
    deleteLater();
}

QList<Dialogo*> Dialogo::abiertos(QWidget* contexto) {
    QList<Dialogo*> r;
    if (!contexto)
        return r;
    for (auto* d : contexto->window()->findChildren<Dialogo*>(QString(), Qt::FindDirectChildrenOnly))
        if (!d->_cerrado && d->isVisible())
            r.append(d);
    return r;
}

void Dialogo::recolocar() {
    QWidget* v = parentWidget();
    if (!v || _recolocando)
        return;
    _recolocando = true;
    setGeometry(v->rect());
    const int margen = px(24);
    const int w = std::max(px(200), std::min(px(_ancho) + 2 * px(24), v->width() - 2 * margen));
    _tarjeta->setFixedWidth(w);
    const int natural = _tarjeta->hasHeightForWidth() ? _tarjeta->heightForWidth(w) : _tarjeta->sizeHint().height();
    _tarjeta->setFixedHeight(std::max(0, std::min(natural, v->height() - 2 * margen)));
    _tarjeta->move((width() - _tarjeta->width()) / 2, (height() - _tarjeta->height()) / 2);
    _recolocando = false;
}

bool Dialogo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(o)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A held Enter sends the form once, with its first press; the repeats are not pressed by anyone.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->isAutoRepeat())
            return true;
        // A field for figures (a PIN, an amount) keeps every Enter: it is what a person ends the figures with.
        if (!lector::tomaCifras(static_cast<QWidget*>(o)) && VigiaEntrada::instancia().enterDeLector(*k))
            return true;
    }
    // The window was resized, or the card's content changed (an error shown inside, a longer line).
    if ((o == parentWidget() && e->type() == QEvent::Resize) || (o == _tarjeta && e->type() == QEvent::LayoutRequest))
        recolocar();
    return QWidget::eventFilter(o, e);
}

void Dialogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void Dialogo::mousePressEvent(QMouseEvent* e) {
    if (!_tarjeta->geometry().contains(e->position().toPoint()) && _cerrableFuera)
        cerrar(0);
    e->accept();  // the scrim takes every click: nothing behind it reacts
}

void Dialogo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (_cerrableFuera)
            cerrar(0);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        // The Enter of a scanner burst is the scanner's, never an answer; a question is not answered by reflex.
        // Nor does a held Enter's repeat answer anything: only a fresh press does.
        if (VigiaEntrada::instancia().enterDeLector(*e) || e->isAutoRepeat())
            return;
        if (_pregunta && VigiaEntrada::esReflejo(_teclaApertura, e->timestamp()))
            return;
        // A focused button wins; otherwise the default one, when there is one.
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && isAncestorOf(b))
            b->click();
        else if (_predeterminado && _predeterminado->isEnabled())
            _predeterminado->click();
        e->accept();
        return;
    }
    e->accept();  // keys never reach the screen behind a dialog
}

bool Dialogo::focusNextPrevChild(bool siguiente) {
    // Tab cycles inside the card only.
    QList<QWidget*> enfocables;
    for (QWidget* w = _tarjeta->nextInFocusChain(); w && w != _tarjeta; w = w->nextInFocusChain())
        if (_tarjeta->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) &&
            w->isEnabled())
            enfocables.append(w);
    if (enfocables.isEmpty())
        return true;
    const int i = static_cast<int>(enfocables.indexOf(QApplication::focusWidget()));
    const int n = static_cast<int>(enfocables.size());
    const int j = i < 0 ? 0 : (i + (siguiente ? 1 : n - 1)) % n;
    enfocables[j]->setFocus(siguiente ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// ---------------------------------------------------------------------------------- Progreso and espera
void Progreso::poner(std::optional<double> fraccion) {
    if (fraccion)
        fraccion = std::clamp(*fraccion, 0.0, 1.0);
    _valor = fraccion;
    emit cambio();
}

DialogoEspera::DialogoEspera(QWidget* contexto, const QString& titulo, Progreso* progreso)
    : Dialogo(contexto, titulo, false, 420 - 48), _progreso(progreso) {
    setObjectName(QStringLiteral("dialogoEspera"));
    _barra = new QProgressBar(tarjeta());
    _barra->setTextVisible(false);
    _linea = new QLabel(tarjeta());
    _linea->setObjectName(QStringLiteral("lineaEspera"));
    _linea->setWordWrap(true);
    cuerpo()->addWidget(_barra);
    cuerpo()->addWidget(_linea);
    connect(progreso, &Progreso::cambio, this, [this] { refrescar(); });
    refrescar();
}

void DialogoEspera::refrescar() {
    const auto v = _progreso->valor();
    if (v) {
        _barra->setRange(0, 1000);
        _barra->setValue(qRound(*v * 1000));
    } else {
        _barra->setRange(0, 0);  // indeterminate
    }
    _linea->setText(comunes::textoEspera(v));
}

QString DialogoEspera::textoLinea() const { return _linea->text(); }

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
