// The money and PIN fields, the animated amount and the small animations of widgets/comunes, and its text
// routines.
#include "widgets/comunes.h"

#include "dinero.h"
#include "escala.h"
#include "modelos.h"
#include "tema.h"
#include "tiempo.h"
#include "widgets/campo_texto.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

namespace {
// Restarts an animation from new values. The callers connect to valueChanged first, because with a
// duration of 0 or less the end value reaches them inside this call.
void animarCampos(QVariantAnimation& a, QVariant desde, QVariant hasta, int ms) {
    // Stop before touching the values: a running animation would recompute its current value, and
    // signal it, halfway through the change.
    a.stop();
    a.setStartValue(desde);
    a.setEndValue(hasta);
    a.setDuration(std::max(ms, 0));
    // With no time to run, the end value is sent by hand and the animation stays stopped, so
    // listeners still finish in the final state.
    if (ms <= 0) {
        emit a.valueChanged(hasta);
        return;
    }
    a.start();
}

// A wrapping text of at most a few lines: what does not fit ends the last line with an ellipsis, rather than
// being cut off at the bottom of the label.
class LineasAcotadas : public QLabel {
public:
    // Word wrap gives the label a height that depends on its width. Plain text matters too:
    // paintEvent lays out text() character by character, so markup would be drawn as it is
    // written.
    LineasAcotadas(int lineas, QWidget* padre) : QLabel(padre), _lineas(lineas) {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setProperty("recorta", true);
    }
    // QLabel works out the height of the whole text and tope() caps it. A short text keeps its own
    // smaller height, so no empty lines are reserved.
    int heightForWidth(int ancho) const override { return std::min(QLabel::heightForWidth(ancho), tope()); }
    QSize sizeHint() const override { return acotado(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return acotado(QLabel::minimumSizeHint()); }

protected:
    // Replaces QLabel's drawing altogether. The text is broken into lines first, collected in
    // partes, and only then painted one lineSpacing apart, the same step that tope() uses for the
    // height.
    void paintEvent(QPaintEvent*) override {
        const QRect r = contentsRect();
        const QFontMetricsF m(font());
        QTextLayout capa(text(), font());
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        capa.setTextOption(opcion);
        QStringList partes;
        capa.beginLayout();
        for (QTextLine l = capa.createLine(); l.isValid(); l = capa.createLine()) {
            // The width must be set before textLength() is read, since it decides how many
            // characters the line takes.
            l.setLineWidth(r.width());
            const qsizetype fin = l.textStart() + l.textLength();
            // On the last line allowed, with text still left over, everything from the start of
            // that line is joined and elided. With 2 lines and 50 characters, if the second line
            // spans 20 to 39, then fin is 40, below 50, and the text from 20 on is shortened to
            // the width. A text that ends exactly on the last line is drawn whole.
            if (partes.size() == _lineas - 1 && fin < text().size()) {
                partes << m.elidedText(text().mid(l.textStart()).simplified(), Qt::ElideRight, r.width());
                break;
            }
            partes << text().mid(l.textStart(), l.textLength()).trimmed();
        }
        capa.endLayout();
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        double y = r.top();
        for (const QString& parte : partes) {
            p.drawText(QRectF(r.left(), y, r.width(), m.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, parte);
            y += m.lineSpacing();
        }
    }

private:
    // Tallest the label may be. With a line spacing of 18.4 and 3 lines, 55.2 rounds up to 56, and
    // 2 pixels of slack make 58, plus the top and bottom margins.
    int tope() const {
        const QMargins b = contentsMargins();
        return qCeil(QFontMetricsF(font()).lineSpacing() * _lineas) + 2 + b.top() + b.bottom();
    }
    QSize acotado(QSize s) const { return {s.width(), std::min(s.height(), tope())}; }
    int _lineas;
};

// Line for help or an error under a field. It starts hidden, and a hidden widget takes no room in
// the layout; ponerAyuda and ponerError show it when there is something to say.
QLabel* lineaAyuda(QWidget* padre, const char* estilo, int lineas) {
    auto* l = new LineasAcotadas(lineas, padre);
    l->setProperty("estilo", estilo);
    l->hide();
    return l;
}

// A line edit whose digits sit in cells of equal width, behind a fixed "$ " prefix. Qt 6.4 cannot turn on
// the font's tabular figures, so the field draws its own text; the caret of the peso field is always at the
// end (FormatoMiles puts it there), which is where this draws it.
class EntradaPesos : public QLineEdit {
public:
    EntradaPesos(bool grande, QWidget* padre) : QLineEdit(padre), _grande(grande) {
        setObjectName(QStringLiteral("entradaPesos"));
        alAjustar(this, [this] {
            const QFont f = letra();
            setFont(f);
            // QLineEdit keeps doing the editing, the selection and the frame, but its own text is
            // transparent, or it would show through the figures drawn in paintEvent. The font size
            // is repeated here because a style sheet takes precedence over setFont.
            setStyleSheet(QStringLiteral("QLineEdit { color: transparent; selection-color: transparent;"
                                         " font-size: %1px; font-weight: %2; }")
                              .arg(f.pixelSize())
                              .arg(_grande ? 700 : 400));
            // Moves the inner text of the line edit right by the width of the prefix, so that its
            // hidden characters start about where the visible figures do.
            setTextMargins(qCeil(QFontMetricsF(f).horizontalAdvance(QStringLiteral("$ "))), 0, 0, 0);
        });
    }
    QFont letra() const { return _grande ? fuente(28, QFont::Bold) : fuente(18); }

protected:
    // The base class paints first, for the frame, the background and the selection; the prefix,
    // the figures and the caret go on top. In the other order the background would cover them.
    void paintEvent(QPaintEvent* e) override {
        QLineEdit::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = letra();
        QFontMetricsF m(f);
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        // This rectangle comes from the style and leaves out the text margins, so the prefix fits
        // at its left and the figures start one prefix width further on.
        const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
        const double prefijo = m.horizontalAdvance(QStringLiteral("$ "));
        const double x0 = r.left() + 1;
        p.setPen(colores::secundario);
        p.setFont(f);
        QRectF caja(x0, r.top(), r.width(), r.height());
        p.drawText(caja, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("$ "));
        p.setPen(colores::texto);
        const QRectF cajaTexto(x0 + prefijo, r.top(), r.width() - prefijo, r.height());
        cifras::dibujar(p, cajaTexto, Qt::AlignLeft | Qt::AlignVCenter, text(), f);
        if (hasFocus()) {
            // The caret goes after the cells of the characters before it. With cells of 10 pixels
            // and a dot of 4, the end of "1.990" is at 44. The limit on the right keeps it inside
            // the box when the amount is wider and dibujar cuts it.
            const double x = std::min(cajaTexto.left() + cifras::ancho(f, text().left(cursorPosition())),
                                      cajaTexto.right() - 1);
            const double alto = m.ascent() + m.descent();
            const double y = r.top() + (r.height() - alto) / 2;
            // At least one pixel wide, so the caret does not fade out at a small scale.
            p.fillRect(QRectF(x, y, std::max(1.0, pxf(1.5)), alto), colores::texto);
        }
    }

private:
    bool _grande;
};
}  // namespace

QFrame* comunes::divisor(QWidget* padre) {
    auto* f = new QFrame(padre);
    f->setProperty("divisor", true);
    f->setFixedHeight(1);
    return f;
}

void comunes::vaciarCapa(QLayout* capa) {
    // takeAt hands over the item and gives null once the layout is empty, which ends the loop.
    while (QLayoutItem* i = capa->takeAt(0)) {
        if (QWidget* w = i->widget()) {
            // deleteLater waits for the event loop; without hiding it first, the widget would stay
            // on screen at its old place until then.
            w->hide();
            w->deleteLater();
        }
        // A nested layout is itself the item i, so it must be emptied before the delete below
        // destroys it. For a widget, that delete frees only the layout's item, not the widget.
        if (QLayout* l = i->layout())
            vaciarCapa(l);
        delete i;
    }
}

// The caller gets a plain QLabel pointer; the line limit still holds because the size and paint
// methods it changes are virtual.
QLabel* comunes::textoAcotado(const QString& texto, int lineas, QWidget* padre) {
    auto* l = new LineasAcotadas(lineas, padre);
    l->setText(texto);
    return l;
}

// -------------------------------------------------------------------------------------------- FormatoMiles
QString FormatoMiles::formatEditUpdate(const QString& /*anterior*/, const QString& nuevo) {
    // Pesos are whole: what follows a decimal comma is not more pesos ("1.990,50" is 1.990, not 199.050).
    const qsizetype coma = nuevo.indexOf(QLatin1Char(','));
    // Cutting at the comma comes before collecting digits, which would otherwise run the decimals
    // on to the pesos.
    const QString parte = coma < 0 ? nuevo : nuevo.left(coma);
    QString digitos;
    // Only the ASCII digits pass. The thousands dots are dropped and put back by the formatting,
    // so "12.3456" becomes "123.456"; a minus sign is dropped too, so the result is not negative.
    for (QChar c : parte)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    // No digits leaves the field empty rather than showing a 0 that nobody typed.
    if (digitos.isEmpty())
        return QString();
    if (digitos.size() > 11)
        digitos.truncate(11);
    // mid(1) removes the first character of the formatted amount, the peso sign, because
    // EntradaPesos paints its own prefix.
    return dinero::formatearPesos(digitos.toLongLong()).mid(1);
}

// Rewrites the text instead of rejecting it, so every edit is acceptable and Enter is not held
// back by the validator. The caret goes to the end, since regrouping can add or remove dots before
// it.
QValidator::State FormatoMiles::validate(QString& texto, int& posicion) const {
    texto = formatEditUpdate(QString(), texto);
    posicion = static_cast<int>(texto.size());
    return Acceptable;
}

// ---------------------------------------------------------------------------------------------- CampoPesos
CampoPesos::CampoPesos(const QString& etiqueta, bool grande, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _etiqueta = campo_texto::etiquetaCampo(etiqueta, this);
    // Two amounts often share a row: at a large zoom their captions wrap rather than push the row past its panel.
    _etiqueta->setWordWrap(true);
    auto* entrada = new EntradaPesos(grande, this);
    _entrada = entrada;
    // The entry is the validator's parent and deletes it.
    _entrada->setValidator(new FormatoMiles(_entrada));
    _entrada->setInputMethodHints(Qt::ImhDigitsOnly);
    _entrada->setAccessibleName(etiqueta);
    _ayuda = lineaAyuda(this, "secundario", 2);
    _error = lineaAyuda(this, "error", 3);
    col->addWidget(_etiqueta);
    col->addWidget(_entrada);
    col->addWidget(_ayuda);
    col->addWidget(_error);
    alAjustar(this, [col] { col->setSpacing(px(4)); });
    // QLineEdit sends textChanged for setText as well as for typing, so ponerTexto also reaches
    // alCambiar when it changes the text. alCambiar is read at the time of the signal and may be
    // set after construction or left empty.
    connect(_entrada, &QLineEdit::textChanged, this, [this] {
        if (alCambiar)
            alCambiar(dinero::parsearPesos(_entrada->text()));
    });
    connect(_entrada, &QLineEdit::returnPressed, this, [this] {
        if (alEnviar)
            alEnviar();
    });
}

QString CampoPesos::texto() const { return _entrada->text(); }

// Takes raw digits or an amount already grouped: "1990" and "1.990" both end up as "1.990".
void CampoPesos::ponerTexto(const QString& texto) { _entrada->setText(FormatoMiles::formatEditUpdate({}, texto)); }

// Parsed from the text on each call; no separate amount is stored that could fall out of step with
// the field.
std::optional<qint64> CampoPesos::valor() const { return dinero::parsearPesos(_entrada->text()); }

// An absent value hides the line and gives its room back. An empty string counts as present and
// keeps a blank line visible.
void CampoPesos::ponerAyuda(std::optional<QString> ayuda) {
    _ayuda->setText(ayuda.value_or(QString()));
    _ayuda->setVisible(ayuda.has_value());
}

void CampoPesos::ponerError(std::optional<QString> error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    _entrada->setProperty("error", error.has_value());
    // Qt does not re-evaluate style sheet rules when a dynamic property changes. Unpolishing and
    // polishing the entry makes it pick up, or lose, its error look.
    _entrada->style()->unpolish(_entrada);
    _entrada->style()->polish(_entrada);
}

QString CampoPesos::error() const { return campo_texto::errorMostrado(_error, this); }

// ------------------------------------------------------------------------------------------------ CampoPin
CampoPin::CampoPin(const QString& etiqueta, bool autofocus, QWidget* padre) : QWidget(padre), _autofocus(autofocus) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(campo_texto::etiquetaCampo(etiqueta, this));
    _entrada = new QLineEdit(this);
    _entrada->setObjectName(QStringLiteral("entradaPin"));
    _entrada->setMaxLength(6);
    // The pattern accepts from none to six digits, so Enter calls alEnviar with a short or empty
    // PIN too; the receiver has to check the length.
    _entrada->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,6}"))), _entrada));
    _entrada->setEchoMode(QLineEdit::Password);
    _entrada->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    _entrada->setAccessibleName(etiqueta);
    _error = lineaAyuda(this, "error", 3);
    col->addWidget(_entrada);
    col->addWidget(_error);
    alAjustar(this, [col] { col->setSpacing(px(4)); });
    connect(_entrada, &QLineEdit::returnPressed, this, [this] {
        if (alEnviar)
            alEnviar();
    });
}

QString CampoPin::texto() const { return _entrada->text(); }
void CampoPin::ponerTexto(const QString& t) { _entrada->setText(t); }

void CampoPin::ponerError(std::optional<QString> error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    _entrada->setProperty("error", error.has_value());
    _entrada->style()->unpolish(_entrada);
    _entrada->style()->polish(_entrada);
}

QString CampoPin::error() const { return campo_texto::errorMostrado(_error, this); }

void CampoPin::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first showing takes the focus. The flag is set below in any case, so coming back to
    // the screen leaves the focus where it is.
    if (_autofocus && !_enfocado)
        _entrada->setFocus(Qt::OtherFocusReason);
    _enfocado = true;
}

// -------------------------------------------------------------------------------------------- MontoAnimado
MontoAnimado::MontoAnimado(qint64 monto, bool desdeCero, double tamano, QFont::Weight peso, QColor color,
                           Qt::Alignment alineacion, QWidget* padre)
    : QWidget(padre), _monto(monto), _mostrado(static_cast<double>(monto)), _desdeCero(desdeCero), _tamano(tamano),
      _peso(peso), _color(color), _alineacion(alineacion) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(dinero::formatearPesos(monto));
    _anim.setEasingCurve(QEasingCurve::OutQuint);
    // Connected before the first animarCampos below, which may deliver its only value during the
    // call. Each value goes into _mostrado, the figure on screen, while _monto keeps the real
    // amount.
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _mostrado = v.toDouble();
        update();
    });
    alAjustar(this, [] {});
    if (desdeCero) {
        _mostrado = 0;
        animarCampos(_anim, 0.0, static_cast<double>(monto), Movimiento::duracion(this, 600));
    }
}

void MontoAnimado::ponerMonto(qint64 monto) {
    if (monto == _monto)
        return;
    _monto = monto;
    setAccessibleName(dinero::formatearPesos(monto));
    // Starts from the figure on screen, not from the previous amount. If a change from 1.000 to
    // 2.000 has reached 1.600 and the amount becomes 500, it runs from 1.600 to 500 without a
    // jump.
    animarCampos(_anim, _mostrado, static_cast<double>(monto), Movimiento::duracion(this, _desdeCero ? 600 : 320));
    updateGeometry();
}

QString MontoAnimado::textoMostrado() const {
    return dinero::formatearPesos(static_cast<qint64>(std::llround(_mostrado)));
}

QSize MontoAnimado::sizeHint() const {
    const QFont f = fuente(_tamano, _peso);
    // Room for the wider of the final amount and the one being shown, so a run from 9.999 down to
    // 10 does not squeeze the large figure at its start.
    const double w = std::max(cifras::ancho(f, dinero::formatearPesos(_monto)), cifras::ancho(f, textoMostrado()));
    return QSize(qCeil(w) + 1, qCeil(QFontMetricsF(f).height()));
}

void MontoAnimado::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(_color);
    // An amount is never cut: one wider than the room it got is drawn in smaller figures.
    const QString texto = textoMostrado();
    QFont f = fuente(_tamano, _peso);
    // Shrinks one pixel at a time until the text fits. The lower limit of 6 also guarantees that
    // the loop ends, even with no width at all.
    while (f.pixelSize() > 6 && cifras::ancho(f, texto) > width())
        f.setPixelSize(f.pixelSize() - 1);
    cifras::dibujar(p, rect(), _alineacion, texto, f);
}

// ------------------------------------------------------------------------------------------------ Destello
Destello::Destello(qint64 clave, QWidget* hijo, QWidget* padre) : QWidget(padre), _clave(clave) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (hijo)
        l->addWidget(hijo);
    _anim.setEasingCurve(QEasingCurve::OutCubic);
    // The connection must exist before destellar() runs, for with no duration the final 0 arrives
    // inside that call.
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _opacidad = v.toDouble();
        update();
    });
    destellar();  // a first appearance flashes once
}

// The same key again does nothing, so a refresh with unchanged data does not flash.
void Destello::ponerClave(qint64 clave) {
    if (clave == _clave)
        return;
    _clave = clave;
    destellar();
}

void Destello::destellar() { animarCampos(_anim, 1.0, 0.0, Movimiento::duracion(this, 700)); }

// A widget paints before its children, so the colour lies behind hijo and fades as _opacidad goes
// from 1 to 0.
void Destello::paintEvent(QPaintEvent*) {
    if (_opacidad <= 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), colores::conOpacidad(Colores::marcaSuave(), _opacidad));
}

// ------------------------------------------------------------------------------------------------- Aparece
Aparece::Aparece(QWidget* hijo, bool animar, QWidget* padre) : QWidget(padre), _hijo(hijo), _animar(animar) {
    // The child is placed by hand in aplicar(), not by a layout. It must not be null, as the sizes
    // and the event filter use it unchecked.
    hijo->setParent(this);
    _opacidad = new QGraphicsOpacityEffect(this);
    _opacidad->setOpacity(0);
    _hijo->setGraphicsEffect(_opacidad);
    _anim.setDuration(320);
    _anim.setStartValue(0.0);
    _anim.setEndValue(1.0);
    _anim.setEasingCurve(Movimiento::curvaEntrada());
    connect(&_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progreso = v.toDouble();
        aplicar();
    });
    // With a fixed vertical policy the layout gives exactly the height heightForWidth asks for,
    // which is how the widget opens up as _progreso grows.
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    // The child may grow later (a warning shown under it, a name that wraps): follow it.
    _hijo->installEventFilter(this);
}

bool Aparece::hasHeightForWidth() const { return true; }

int Aparece::heightForWidth(int ancho) const {
    const int h = _hijo->hasHeightForWidth() ? _hijo->heightForWidth(ancho) : -1;
    // The child's height scaled by the progress: a child 80 pixels high takes 20 at 0.25. A child
    // whose height does not depend on its width uses its size hint.
    return qRound((h >= 0 ? h : _hijo->sizeHint().height()) * _progreso);
}

bool Aparece::eventFilter(QObject* o, QEvent* e) {
    // Only watches: the event still goes on to the child, whose own layout needs it.
    if (o == _hijo && e->type() == QEvent::LayoutRequest) {
        aplicar();
        updateGeometry();
    }
    return QWidget::eventFilter(o, e);
}

QSize Aparece::sizeHint() const {
    const QSize s = _hijo->sizeHint();
    return QSize(s.width(), qRound(s.height() * _progreso));
}

QSize Aparece::minimumSizeHint() const { return QSize(_hijo->minimumSizeHint().width(), sizeHint().height()); }

void Aparece::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The entrance is decided at the first showing and is not repeated when the widget is hidden
    // and shown again.
    if (_decidido)
        return;
    _decidido = true;
    if (_animar && !Movimiento::reducido(this)) {
        _anim.start();
    } else {
        _progreso = 1.0;
        aplicar();
    }
}

void Aparece::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    aplicar();
}

void Aparece::aplicar() {
    const int alto = _hijo->hasHeightForWidth() ? _hijo->heightForWidth(width()) : _hijo->sizeHint().height();
    // The child has its full height from the start, and this widget clips what does not fit yet.
    // It also slides up: at a height of 100 and a progress of 0.5 it sits 6 pixels down, and at 1
    // it rests at 0.
    _hijo->setGeometry(0, qRound(0.12 * alto * (1.0 - _progreso)), width(), alto);
    if (_progreso >= 1.0) {
        if (_hijo->graphicsEffect())
            _hijo->setGraphicsEffect(nullptr);  // done: draw the child plainly
        // setGraphicsEffect deletes the effect it replaces, so the pointer has to be cleared or a
        // later call would use a deleted object.
        _opacidad = nullptr;
    } else if (_opacidad) {
        _opacidad->setOpacity(_progreso);
    }
    // Makes the parent layout ask for the height again, at each step of the animation.
    updateGeometry();
}

// ---------------------------------------------------------------------------------------------- RelojChile
RelojChile::RelojChile(bool centrado, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const Qt::Alignment a = centrado ? Qt::AlignHCenter : Qt::AlignRight;
    _hora = new TextoCifras(QString(), 20, QFont::Bold, colores::texto, this);
    _hora->ponerAlineacion(a | Qt::AlignVCenter);
    _fecha = new QLabel(this);
    _fecha->setProperty("recorta", true);  // one line, cut with an ellipsis when the bar is narrow
    _fecha->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the clock asks for the full date
    _fecha->setAlignment(a | Qt::AlignVCenter);
    _fecha->setStyleSheet(QStringLiteral("color: %1;").arg(colores::secundario.name()));
    col->addWidget(_hora);
    col->addWidget(_fecha);
    _tiempo.setSingleShot(true);
    // A coarse timer may be off by 5 %, some 3 seconds in a minute, and could fire before the
    // minute has turned.
    _tiempo.setTimerType(Qt::PreciseTimer);
    connect(&_tiempo, &QTimer::timeout, this, [this] {
        // Returning here leaves the timer unarmed; showEvent starts it again.
        if (!isVisible())
            return;
        refrescar();
        programar();
    });
    alAjustar(this, [this] {
        QFont f = fuente(13);
        _fecha->setFont(f);
        // setStyleSheet replaces the whole previous sheet, so the colour is given again along with
        // the size.
        _fecha->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                  .arg(colores::secundario.name())
                                  .arg(f.pixelSize()));
        _hora->setFixedHeight(qCeil(fuente(20, QFont::Bold).pixelSize() * 1.1) + 2);
    });
    refrescar();
}

qint64 RelojChile::esperaHasta(qint64 instanteMs) {
    // The second modulo keeps the remainder between 0 and 59999 for instants before 1970 too,
    // where % gives a negative number.
    const qint64 resto = ((instanteMs % 60000) + 60000) % 60000;
    // Milliseconds to 50 past the next minute. At 125000 the remainder is 5000 and the wait 55050,
    // which lands on 180050; the margin makes sure that the new minute has begun when the clock is
    // read.
    return 60050 - resto;
}

void RelojChile::refrescar() {
    const qint64 ahora = HoraChile::ahoraMs();
    _hora->ponerTexto(HoraChile::hora(ahora));
    const QString fecha = HoraChile::fechaLarga(ahora);
    // The full date is kept apart from the label's text, which may be cut. It must be stored
    // before cortarFecha, which reads it back.
    _fecha->setProperty("fechaCompleta", fecha);
    cortarFecha();
    setAccessibleName(QStringLiteral("Hoy es ") + fecha + QStringLiteral(", son las ") + HoraChile::hora(ahora));
}

void RelojChile::cortarFecha() {
    // One line, cut with an ellipsis when the bar is narrow.
    const QString fecha = _fecha->property("fechaCompleta").toString();
    // Before the clock is shown or has a width there is nothing to fit into, so the full date is
    // left; showEvent and resizeEvent cut it later.
    _fecha->setText(width() > 0 && isVisible()
                        ? QFontMetricsF(_fecha->font()).elidedText(fecha, Qt::ElideRight, width())
                        : fecha);
}

QSize RelojChile::sizeHint() const {
    const QString fecha = _fecha->property("fechaCompleta").toString();
    // Measured on the full date, not on the label: using the cut text would keep the clock narrow
    // after the bar gains room.
    const int w = std::max(_hora->sizeHint().width(),
                           qCeil(QFontMetricsF(_fecha->font()).horizontalAdvance(fecha)) + 2);
    return QSize(w, _hora->sizeHint().height() + _fecha->sizeHint().height());
}

void RelojChile::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    cortarFecha();
}

QString RelojChile::hora() const { return _hora->texto(); }
QString RelojChile::fecha() const { return _fecha->property("fechaCompleta").toString(); }

// Computed afresh from the current time on each tick, so delays do not add up and a changed system
// clock is followed from the next tick.
void RelojChile::programar() {
    _tiempo.start(static_cast<int>(esperaHasta(HoraChile::ahoraMs())));
}

void RelojChile::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The text may be old after a time hidden, when the timer does not run, so it is refreshed at
    // once instead of at the next minute.
    refrescar();
    programar();
}

void RelojChile::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    _tiempo.stop();
}

// ----------------------------------------------------------------------------------------- text routines
namespace comunes {
QString textoStock(const Producto& producto) {
    if (producto.stockMilesimas <= 0)
        return QStringLiteral("Sin stock");
    return QStringLiteral("Stock: ") + dinero::formatearCantidadUnidad(producto.stockMilesimas, producto.unidad);
}

QString fechaCopia(const QDateTime& fecha) {
    // Milliseconds since the epoch name the same instant whatever time zone fecha carries;
    // HoraChile turns that one value into both the date and the time.
    const qint64 ms = fecha.toMSecsSinceEpoch();  // QDateTime holds whole milliseconds already
    return HoraChile::fechaLarga(ms) + QStringLiteral(", ") + HoraChile::hora(ms);
}
}  // namespace comunes
