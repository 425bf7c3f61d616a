#include "widgets/comunes.h"

#include "errores.h"
#include "escala.h"
#include "tema.h"
#include "widgets/area_desplazable.h"
#include "widgets/lector.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QtMath>

// ---------------------------------------------------------------------------------------------- Movimiento
namespace {
std::optional<bool> g_reducidoForzado;
}

bool Movimiento::reducido(const QWidget*) {
    if (g_reducidoForzado)
        return *g_reducidoForzado;
    // Qt 6.4 does not expose the platform's reduced-motion setting; the environment switch stands for it.
    static const bool entorno = qEnvironmentVariable("TARVO_SIN_ANIMACIONES") == QLatin1String("1");
    return entorno;
}

int Movimiento::duracion(const QWidget* contexto, int ms) { return reducido(contexto) ? 0 : ms; }

void Movimiento::forzarReducido(std::optional<bool> valor) { g_reducidoForzado = valor; }

QEasingCurve Movimiento::curvaEntrada() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.16, 1.0), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
    return c;
}

// A value animation that jumps to its end when its duration is zero (Qt would still wait for a timer tick).
static void animar(QVariantAnimation& a, QVariant desde, QVariant hasta, int ms) {
    a.stop();
    a.setStartValue(desde);
    a.setEndValue(hasta);
    a.setDuration(std::max(ms, 0));
    if (ms <= 0) {
        a.setCurrentTime(0);
        emit a.valueChanged(hasta);
        return;
    }
    a.start();
}

// ------------------------------------------------------------------------------------- DisposicionFluida
DisposicionFluida::DisposicionFluida(double espacioH, double espacioV, bool repartir, QWidget* padre)
    : QLayout(padre), _h(espacioH), _v(espacioV), _repartir(repartir) {
    setContentsMargins(0, 0, 0, 0);
}

DisposicionFluida::~DisposicionFluida() {
    while (auto* i = takeAt(0))
        delete i;
}

void DisposicionFluida::addItem(QLayoutItem* item) { _items.append(item); }
int DisposicionFluida::count() const { return static_cast<int>(_items.size()); }
QLayoutItem* DisposicionFluida::itemAt(int i) const { return i >= 0 && i < _items.size() ? _items.at(i) : nullptr; }
QLayoutItem* DisposicionFluida::takeAt(int i) {
    return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr;
}

int DisposicionFluida::heightForWidth(int ancho) const { return disponer(QRect(0, 0, ancho, 0), false); }

QSize DisposicionFluida::minimumSize() const {
    QSize s;
    for (auto* i : _items)
        s = s.expandedTo(i->minimumSize());
    return s;
}

QSize DisposicionFluida::sizeHint() const {
    // One line: the sum of the widths.
    int w = 0, h = 0, n = 0;
    for (auto* i : _items) {
        if (i->isEmpty())
            continue;
        w += i->sizeHint().width() + (n++ ? px(_h) : 0);
        h = std::max(h, i->sizeHint().height());
    }
    return QSize(w, h);
}

void DisposicionFluida::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disponer(r, true);
}

int DisposicionFluida::disponer(const QRect& r, bool aplicar) const {
    const int eh = px(_h), ev = px(_v);
    // Break into lines.
    QList<QList<QLayoutItem*>> lineas;
    QList<QLayoutItem*> actual;
    int x = 0;
    for (auto* i : _items) {
        if (i->isEmpty())
            continue;
        const int w = std::min(i->sizeHint().width(), r.width());
        if (!actual.isEmpty() && x + eh + w > r.width()) {
            lineas.append(actual);
            actual.clear();
            x = 0;
        }
        x += (actual.isEmpty() ? 0 : eh) + w;
        actual.append(i);
    }
    if (!actual.isEmpty())
        lineas.append(actual);
    int y = r.y();
    for (int l = 0; l < lineas.size(); ++l) {
        const auto& linea = lineas[l];
        int alto = 0, usado = 0;
        QList<QSize> tamanos;
        for (auto* i : linea) {
            const int w = std::min(i->sizeHint().width(), r.width());
            const int h = i->hasHeightForWidth() ? i->heightForWidth(w) : i->sizeHint().height();
            tamanos.append(QSize(w, h));
            alto = std::max(alto, h);
            usado += w;
        }
        const int libre = r.width() - usado - eh * static_cast<int>(linea.size() - 1);
        const int extra = (_repartir && linea.size() > 1) ? libre / static_cast<int>(linea.size() - 1) : 0;
        int xx = r.x();
        if (aplicar)
            for (int k = 0; k < linea.size(); ++k) {
                const QSize s = tamanos[k];
                // Centred in its row, unless the item asks to stand at the row's top.
                const int dy = (linea[k]->alignment() & Qt::AlignTop) ? 0 : (alto - s.height()) / 2;
                linea[k]->setGeometry(QRect(xx, y + dy, s.width(), s.height()));
                xx += s.width() + eh + extra;
            }
        y += alto + (l + 1 < lineas.size() ? ev : 0);
    }
    return y - r.y();
}

// ------------------------------------------------------------------------------------------------- Aviso
EstiloAviso estiloAviso(TipoAviso tipo) {
    switch (tipo) {
    case TipoAviso::info: return {colores::infoTexto, colores::infoFondo, iconos::info};
    case TipoAviso::alerta: return {colores::alertaTexto, colores::alertaFondo, iconos::alerta};
    case TipoAviso::error: return {colores::errorTexto, colores::errorFondo, iconos::error};
    case TipoAviso::ok: return {colores::okTexto, colores::okFondo, iconos::okCirculo};
    }
    return {colores::infoTexto, colores::infoFondo, iconos::info};
}

Aviso::Aviso(const QString& texto, TipoAviso tipo, QWidget* accion, QWidget* padre) : QFrame(padre), _tipo(tipo) {
    const auto e = estiloAviso(tipo);
    auto* fila = new QHBoxLayout(this);
    auto* icono = new VistaIcono(e.icono, 22, e.frente, this);
    _texto = new QLabel(texto, this);
    _texto->setWordWrap(true);
    _texto->setTextFormat(Qt::PlainText);
    fila->addWidget(icono, 0, Qt::AlignTop);
    // No alignment on the layout or the text's item: an aligned one gets its size hint's height, not the
    // height the wrapped lines need at the width they really have, and long notices were cut.
    _texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fila->addWidget(_texto, 1);
    if (accion)
        fila->addWidget(accion, 0, Qt::AlignTop);
    alAjustar(this, [this, fila] {
        fila->setContentsMargins(px(14), px(14), px(14), px(14));
        fila->setSpacing(px(12));
        _texto->setFont(fuente(16));
        _texto->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; line-height: 140%;")
                                  .arg(colores::texto.name())
                                  .arg(fuente(16).pixelSize()));
    });
}

QString Aviso::texto() const { return _texto->text(); }

void Aviso::paintEvent(QPaintEvent*) {
    const auto e = estiloAviso(_tipo);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::conOpacidad(e.frente, 0.35), 1));
    p.setBrush(e.fondo);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxf(10), pxf(10));
}

// ---------------------------------------------------------------------------------------- BotonPrincipal
void BotonPrincipal::ponerTexto(const QString& texto) {
    if (texto == _texto)
        return;
    _texto = texto;
    setAccessibleName(texto);
    updateGeometry();
    update();
}

BotonPrincipal::BotonPrincipal(const QString& texto, std::function<void()> alPresionar, QWidget* padre)
    : QPushButton(padre), _texto(texto) {
    setProperty("tipo", "principal");
    setFocusPolicy(Qt::TabFocus);  // the focus ring then means keyboard focus
    setAccessibleName(texto);
    setToolTip(QString());
    _animEscala.setEasingCurve(QEasingCurve::OutQuint);
    connect(&_animEscala, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _escala = v.toDouble();
        update();
    });
    _giro.setStartValue(0.0);
    _giro.setEndValue(360.0);
    _giro.setDuration(900);
    _giro.setLoopCount(-1);
    connect(&_giro, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QPushButton::clicked, this, [this] {
        if (_cargando || !_alPresionar)
            return;  // while loading, a press does nothing
        auto accion = _alPresionar;
        errores::proteger(accion);
    });
    ponerAlPresionar(std::move(alPresionar));
    alAjustar(this, [this] { aplicarMedidas(); });
}

void BotonPrincipal::aplicarMedidas() {
    setMinimumSize(px(64), px(_grande ? 64 : 48));
    setIconSize(QSize(px(_grande ? 26 : 20), px(_grande ? 26 : 20)));
    if (_icono)
        setIcon(iconos::qicon(*_icono, px(_grande ? 26 : 20), Qt::white));
    setSizePolicy(_anchoCompleto ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

void BotonPrincipal::ponerAlPresionar(std::function<void()> alPresionar) {
    _alPresionar = std::move(alPresionar);
    setEnabled(static_cast<bool>(_alPresionar));
    if (!_alPresionar)
        ponerPresionado(false);
}

void BotonPrincipal::ponerCargando(bool cargando) {
    _cargando = cargando;
    if (cargando && !Movimiento::reducido(this))
        _giro.start();
    else
        _giro.stop();
    update();
}

void BotonPrincipal::ponerIcono(std::optional<Icono> icono) {
    _icono = icono;
    if (!icono)
        setIcon(QIcon());
    aplicarMedidas();
}

void BotonPrincipal::ponerGrande(bool grande) {
    _grande = grande;
    setProperty("grande", grande);
    style()->unpolish(this);
    style()->polish(this);
    aplicarMedidas();
}

void BotonPrincipal::ponerAnchoCompleto(bool ancho) {
    _anchoCompleto = ancho;
    aplicarMedidas();
}

void BotonPrincipal::ponerAutofocus(bool autofocus) { _autofocus = autofocus; }

void BotonPrincipal::showEvent(QShowEvent* e) {
    QPushButton::showEvent(e);
    if (_autofocus && !_yaMostrado)
        setFocus(Qt::OtherFocusReason);
    _yaMostrado = true;
}

static QFont fuenteBoton(bool grande) { return grande ? fuente(20, QFont::Bold) : fuente(16, QFont::Bold); }

QSize BotonPrincipal::sizeHint() const {
    QFontMetricsF m(fuenteBoton(_grande));
    int w = qCeil(m.horizontalAdvance(_texto)) + 2 * px(20);
    if (_icono)
        w += px(_grande ? 26 : 20) + px(10);
    return QSize(std::max(w, px(64)), px(_grande ? 64 : 48));
}

QSize BotonPrincipal::minimumSizeHint() const { return QSize(px(64), px(_grande ? 64 : 48)); }

void BotonPrincipal::ponerPresionado(bool p) {
    if (p == _presionado)
        return;
    _presionado = p;
    animar(_animEscala, _escala, p ? 0.97 : 1.0, Movimiento::duracion(this, 150));
    update();
}

void BotonPrincipal::mousePressEvent(QMouseEvent* e) {
    if (_alPresionar)
        ponerPresionado(true);  // a disabled button never shrinks
    QPushButton::mousePressEvent(e);
}

void BotonPrincipal::mouseReleaseEvent(QMouseEvent* e) {
    ponerPresionado(false);
    QPushButton::mouseReleaseEvent(e);
}

bool BotonPrincipal::event(QEvent* e) {
    if (e->type() == QEvent::Leave || e->type() == QEvent::Hide || e->type() == QEvent::TouchCancel)
        ponerPresionado(false);
    return QPushButton::event(e);
}

void BotonPrincipal::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_escala != 1.0) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(_escala, _escala);
        p.translate(-c);
    }
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    const QColor tinta = isEnabled() ? QColor(Qt::white) : colores::secundario;
    if (_cargando) {
        const double d = pxf(22);
        QRectF r(QRectF(rect()).center() - QPointF(d / 2, d / 2), QSizeF(d, d));
        p.setPen(QPen(Qt::white, pxf(3), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const int inicio = qRound(_giro.currentValue().toDouble() * 16);
        p.drawArc(r.adjusted(pxf(1.5), pxf(1.5), -pxf(1.5), -pxf(1.5)), -inicio, 270 * 16);
        return;
    }
    const QFont f = fuenteBoton(_grande);
    QFontMetricsF m(f);
    const int lado = px(_grande ? 26 : 20);
    const double hueco = _icono ? lado + px(10) : 0;
    const double disponible = width() - 2 * px(16) - hueco;
    const QString t = m.elidedText(_texto, Qt::ElideRight, std::max(0.0, disponible));
    const double total = hueco + m.horizontalAdvance(t);
    double x = (width() - total) / 2;
    if (_icono) {
        iconos::dibujar(p, QRectF(x, (height() - lado) / 2.0, lado, lado), *_icono, tinta);
        x += hueco;
    }
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRectF(x, 0, total - hueco + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, t);
}

// ------------------------------------------------------------------------------------------------- Panel
Panel::Panel(QWidget* hijo, QMarginsF relleno, QWidget* padre) : QFrame(padre), _hijo(hijo), _relleno(relleno) {
    auto* l = new QVBoxLayout(this);
    if (hijo)
        l->addWidget(hijo);
    alAjustar(this, [this, l] {
        l->setContentsMargins(px(_relleno.left()), px(_relleno.top()), px(_relleno.right()), px(_relleno.bottom()));
    });
}

Panel::Panel(QWidget* hijo, double relleno, QWidget* padre)
    : Panel(hijo, QMarginsF(relleno, relleno, relleno, relleno), padre) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colores::borde, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxf(12), pxf(12));
}

void Panel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    // Content is clipped to the rounded card.
    QPainterPath camino;
    camino.addRoundedRect(QRectF(rect()), pxf(12), pxf(12));
    setMask(QRegion(camino.toFillPolygon().toPolygon()));
}

// -------------------------------------------------------------------------------------------- Encabezado
namespace {
// A wrapping label that asks for the width of its text on one line, so a flowing row gives it the room there
// is and it wraps only when the row is narrower than that (a plain wrapping label asks for a narrow column).
class TextoEnUnaLinea : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int ancho = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
        return QSize(ancho, heightForWidth(ancho));
    }
};
}  // namespace

Encabezado::Encabezado(const QString& titulo, const QString& subtitulo, const QList<QWidget*>& acciones,
                       QWidget* padre)
    : QWidget(padre) {
    auto* fila = new DisposicionFluida(12, 12, true, this);
    auto* bloque = new QWidget(this);
    auto* columna = new QVBoxLayout(bloque);
    columna->setContentsMargins(0, 0, 0, 0);
    _titulo = new QLabel(titulo, bloque);
    _titulo->setObjectName(QStringLiteral("tituloEncabezado"));
    _subtitulo = new TextoEnUnaLinea(subtitulo, bloque);
    _subtitulo->setObjectName(QStringLiteral("subtituloEncabezado"));
    _subtitulo->setWordWrap(true);
    columna->addWidget(_titulo);
    columna->addWidget(_subtitulo);
    fila->addWidget(bloque);
    QWidget* grupo = nullptr;
    if (!acciones.isEmpty()) {
        grupo = new QWidget(this);
        auto* fa = new DisposicionFluida(10, 10, false, grupo);
        for (auto* a : acciones)
            fa->addWidget(a);
        fila->addWidget(grupo);
    }
    alAjustar(this, [this, fila, columna] {
        QFont t = fuente(24, QFont::Bold);
        t.setLetterSpacing(QFont::AbsoluteSpacing, pxf(-0.3));
        _titulo->setFont(t);
        _titulo->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(t.pixelSize()));
        _subtitulo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                      .arg(colores::secundario.name())
                                      .arg(fuente(16).pixelSize()));
        columna->setSpacing(px(2));
        fila->setContentsMargins(0, 0, 0, px(16));
    });
}

// ------------------------------------------------------------------------------------------- EstadoVacio
namespace {
// A wrapping text centred by stretches: an item aligned in its layout gets the height of its size hint, not
// the height its lines need at the width it really has, and was cut top and bottom.
QHBoxLayout* centrado(QWidget* w) {
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch();
    fila->addWidget(w, 1);
    fila->addStretch();
    return fila;
}
}  // namespace

EstadoVacio::EstadoVacio(Icono icono, const QString& titulo, std::optional<QString> detalle, QWidget* accion,
                         QWidget* padre)
    : QWidget(padre) {
    auto* desplazable = area_desplazable::llenando(this);
    auto* contenido = new QWidget;
    contenido->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(contenido);
    col->addStretch();
    auto* vi = new VistaIcono(icono, 48, colores::secundario, contenido);
    auto* t = new QLabel(titulo, contenido);
    t->setObjectName(QStringLiteral("tituloVacio"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setProperty("estilo", "tituloMedio");
    col->addWidget(vi, 0, Qt::AlignHCenter);
    auto* e1 = new QSpacerItem(0, 0);
    col->addSpacerItem(e1);
    col->addLayout(centrado(t));
    QLabel* d = nullptr;
    QSpacerItem *e2 = nullptr, *e3 = nullptr;
    if (detalle) {
        e2 = new QSpacerItem(0, 0);
        col->addSpacerItem(e2);
        d = new QLabel(*detalle, contenido);
        d->setObjectName(QStringLiteral("detalleVacio"));
        d->setAlignment(Qt::AlignCenter);
        d->setWordWrap(true);
        d->setStyleSheet(QStringLiteral("color: %1;").arg(colores::secundario.name()));
        col->addLayout(centrado(d));
    }
    if (accion) {
        e3 = new QSpacerItem(0, 0);
        col->addSpacerItem(e3);
        accion->setParent(contenido);
        col->addWidget(accion, 0, Qt::AlignHCenter);
    }
    col->addStretch();
    desplazable->setWidget(contenido);
    contenido->setAutoFillBackground(false);  // setWidget turns it on
    _detalle = d;
    _desplazable = desplazable;
    alAjustar(this, [this, col, e1, e2, e3, d] {
        anchoDetalle();
        col->setSpacing(0);
        col->setContentsMargins(px(32), px(32), px(32), px(32));
        e1->changeSize(0, px(12), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (e2)
            e2->changeSize(0, px(6), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (e3)
            e3->changeSize(0, px(16), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (d)
            d->setMaximumWidth(px(420));
        col->invalidate();
    });
}

void EstadoVacio::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    anchoDetalle();
}

void EstadoVacio::anchoDetalle() {
    if (!_detalle)
        return;
    // A short detail keeps one line and a long one wraps at 420 px; where the notice is narrower than that,
    // the detail wraps to the room there is instead of asking for more.
    _detalle->ensurePolished();  // measured in the font the theme gives it
    const int texto = QFontMetrics(_detalle->font()).horizontalAdvance(_detalle->text()) + 2;
    QScrollBar* barra = _desplazable->verticalScrollBar();
    const int sitio = width() - 2 * px(32) - (barra->isVisible() ? barra->width() : 0);
    const int ancho = std::max(0, std::min({px(420), texto, sitio}));
    if (_detalle->minimumWidth() != ancho)
        _detalle->setMinimumWidth(ancho);
}

// -------------------------------------------------------------------------------------------------- Dato
Dato::Dato(const QString& etiqueta, const QString& valor, bool grande, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLabel(etiqueta, this);
    e->setProperty("estilo", "secundario");
    _valor = new TextoCifras(valor, grande ? 26 : 20, QFont::Bold, colores::texto, this);
    col->addWidget(e);
    col->addWidget(_valor);
    alAjustar(this, [col] { col->setSpacing(px(2)); });
}

void Dato::ponerValor(const QString& valor) { _valor->ponerTexto(valor); }

// --------------------------------------------------------------------------------------------- FilaValor
FilaValor::FilaValor(const QString& etiqueta, const QString& valor, bool fuerte, std::optional<QColor> color,
                     std::optional<QString> prefijo, QWidget* padre)
    : QWidget(padre) {
    auto* fila = new QHBoxLayout(this);
    const double tam = fuerte ? 20 : 16;
    const auto peso = fuerte ? QFont::Bold : QFont::Normal;
    const QColor c = color.value_or(colores::texto);
    TextoCifras* pre = nullptr;
    // Label and value share a box of their own, which a prefix stays beside when they stack.
    QBoxLayout* par = fila;
    if (prefijo) {
        pre = new TextoCifras(*prefijo, tam, peso, colores::secundario, this);
        fila->addWidget(pre, 0, Qt::AlignTop);
        _conPrefijo = true;
        par = new QHBoxLayout;
        par->setContentsMargins(0, 0, 0, 0);
        fila->addLayout(par, 1);
    }
    _etiqueta = new TextoCifras(etiqueta, tam, peso, c, this);
    _etiqueta->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _valor = new TextoCifras(valor, tam, peso, c, this);
    _valor->ponerAlineacion(Qt::AlignRight | Qt::AlignVCenter);
    par->addWidget(_etiqueta, 1);
    par->addWidget(_valor);
    alAjustar(this, [fila, par, pre] {
        fila->setContentsMargins(0, px(6), 0, px(6));
        fila->setSpacing(px(8));
        par->setSpacing(px(8));
        if (pre)
            pre->setFixedWidth(px(22));
    });
}

void FilaValor::ponerValor(const QString& valor) { _valor->ponerTexto(valor); }

bool FilaValor::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest)
        _acomodar();
    return QWidget::event(e);
}

void FilaValor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _acomodar();
}

void FilaValor::_acomodar() {
    auto* exterior = qobject_cast<QBoxLayout*>(layout());
    if (!exterior || width() <= 0)
        return;
    QBoxLayout* fila = exterior;
    int antes = 0;  // the prefix and its gap
    if (_conPrefijo) {
        fila = exterior->count() > 1 ? qobject_cast<QBoxLayout*>(exterior->itemAt(1)->layout()) : nullptr;
        if (!fila)
            return;
        antes = exterior->itemAt(0)->sizeHint().width() + exterior->spacing();
    }
    const QMargins m = exterior->contentsMargins();
    const int necesita = antes + _etiqueta->sizeHint().width() + fila->spacing() + _valor->sizeHint().width() +
                         m.left() + m.right();
    const auto direccion = width() < necesita ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (fila->direction() != direccion)
        fila->setDirection(direccion);
}

// ---------------------------------------------------------------------------------------------- Etiqueta
Etiqueta::Etiqueta(const QString& texto, QColor color, QColor fondo, Icono icono, QWidget* padre)
    : QWidget(padre), _texto(texto), _color(color), _fondo(fondo), _icono(icono) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(texto);
    alAjustar(this, [] {});
}

Etiqueta* Etiqueta::neutra(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Ya lo tienes"), QColor(0xFF5A626Cu), QColor(0xFFEEF0F3u), iconos::check,
                        padre);
}
Etiqueta* Etiqueta::alerta(const QString& texto, QWidget* padre) {
    return new Etiqueta(texto, QColor(0xFF8A5100u), QColor(0xFFFFF1D6u), iconos::alerta, padre);
}
Etiqueta* Etiqueta::error(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Error"), QColor(0xFFB3261Eu), QColor(0xFFFCE8E6u), iconos::error, padre);
}
Etiqueta* Etiqueta::info(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Actualizar"), QColor(0xFF0B57A4u), QColor(0xFFE3EEFAu),
                        iconos::lapizContorno, padre);
}
Etiqueta* Etiqueta::ok(QWidget* padre) {
    return new Etiqueta(QStringLiteral("Nuevo"), QColor(0xFF17773Au), QColor(0xFFE3F3E8u), iconos::masCirculo,
                        padre);
}

QSize Etiqueta::sizeHint() const {
    QFontMetricsF m(fuente(14, QFont::DemiBold));
    return QSize(px(10) * 2 + px(18) + px(6) + qCeil(m.horizontalAdvance(_texto)),
                 std::max(px(18), qCeil(m.height())) + px(5) * 2);
}

QSize Etiqueta::minimumSizeHint() const {
    const QSize s = sizeHint();
    return QSize(px(10) * 2 + px(18) + px(6) + px(12), s.height());
}

void Etiqueta::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fondo);
    const QRectF r = QRectF(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The same whole-pixel lengths as sizeHint, so a pill at its size hint never cuts its own text.
    const int lado = px(18);
    iconos::dibujar(p, QRectF(px(10), (height() - lado) / 2.0, lado, lado), _icono, _color);
    const QFont f = fuente(14, QFont::DemiBold);
    QFontMetricsF m(f);
    const int x = px(10) + lado + px(6);
    const QString t = m.elidedText(_texto, Qt::ElideRight, std::max(0.0, width() - x - px(10) + 0.5));
    p.setFont(f);
    p.setPen(_color);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, t);
}

// -------------------------------------------------------------------------------------------------- foco
namespace {
const char* const kFocoTeclado = "focoTeclado";

// Remembers whether the last input was a key or a click and marks each widget as it takes the focus.
class VigiaFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            _teclado = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
            _teclado = false;
            break;
        case QEvent::FocusIn:
            if (o->isWidgetType()) {
                const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
                // The window coming back restores its focus as it was.
                if (r != Qt::ActiveWindowFocusReason)
                    o->setProperty(kFocoTeclado, _teclado && r != Qt::MouseFocusReason && r != Qt::PopupFocusReason);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool _teclado = false;
};
}  // namespace

namespace foco {
void vigilar() {
    static QPointer<VigiaFoco> vigia;
    if (!vigia && qApp) {
        vigia = new VigiaFoco(qApp);
        qApp->installEventFilter(vigia);
    }
}

bool deTeclado(const QWidget* w) {
    vigilar();
    return w && w->hasFocus() && w->property(kFocoTeclado).toBool();
}
}  // namespace foco

