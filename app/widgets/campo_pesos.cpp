/*
 * Shows a peso amount with grouped digits and turns it into a number for its owner. The line edit
 * keeps the text, cursor and editing, but its own letters are made transparent and a paint
 * override lays the "$ " prefix, the digits and a caret over it. No number is stored: both the
 * change callback and valor() parse the current text again. Help and error lines sit below the
 * field and are switched independently.
 */
#include "widgets/campo_pesos.h"

#include "dinero.h"
#include "escala.h"
#include "tema.h"
#include "widgets/campo_texto.h"
#include "widgets/cifras.h"
#include "widgets/formato_miles.h"
#include "widgets/lineas_acotadas.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {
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
            // The transparent colour hides the letters QLineEdit paints itself; without it each
            // digit would appear twice, in two different spacings.
            setStyleSheet(QStringLiteral("QLineEdit { color: transparent; selection-color: transparent;"
                                         " font-size: %1px; font-weight: %2; }")
                              .arg(f.pixelSize())
                              .arg(_grande ? 700 : 400));
            // The prefix is not part of text(), so the margin keeps its room free. Rounding up
            // avoids the text area starting under the "$ " by a fraction of a pixel.
            setTextMargins(qCeil(QFontMetricsF(f).horizontalAdvance(QStringLiteral("$ "))), 0, 0, 0);
        });
    }
    QFont letra() const { return _grande ? fuente(28, QFont::Bold) : fuente(18); }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base class paints first, since its frame and background would otherwise cover the
        // digits drawn below.
        QLineEdit::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = letra();
        QFontMetricsF m(f);
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        // This rectangle does not take off the text margins, so the prefix starts at its left and
        // the digits are moved right by the prefix width.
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
            // The caret goes after the cells of the characters before the cursor. The cap holds it
            // at the right end of the box when the amount is wider than the field.
            const double x = std::min(cajaTexto.left() + cifras::ancho(f, text().left(cursorPosition())),
                                      cajaTexto.right() - 1);
            const double alto = m.ascent() + m.descent();
            // Centres the caret on the line: with a box 40 high and a caret of 30, it starts 5
            // below the top.
            const double y = r.top() + (r.height() - alto) / 2;
            p.fillRect(QRectF(x, y, std::max(1.0, pxf(1.5)), alto), colores::texto);
        }
    }

private:
    bool _grande;
};
}  // namespace

CampoPesos::CampoPesos(const QString& etiqueta, bool grande, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _etiqueta = campo_texto::etiquetaCampo(etiqueta, this);
    // Two amounts often share a row: at a large zoom their captions wrap rather than push the row past its panel.
    _etiqueta->setWordWrap(true);
    auto* entrada = new EntradaPesos(grande, this);
    _entrada = entrada;
    _entrada->setValidator(new FormatoMiles(_entrada));
    _entrada->setInputMethodHints(Qt::ImhDigitsOnly);
    _entrada->setAccessibleName(etiqueta);
    _ayuda = LineasAcotadas::ayuda(this, "secundario", 2);
    _error = LineasAcotadas::ayuda(this, "error", 3);
    col->addWidget(_etiqueta);
    col->addWidget(_entrada);
    col->addWidget(_ayuda);
    col->addWidget(_error);
    alAjustar(this, [col] { col->setSpacing(px(4)); });
    // textChanged also fires for setText, so an amount put in through ponerTexto reaches alCambiar
    // too, not just a typed one.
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

// setText puts in even a text the validator refuses, so the text is first formatted as an edit
// starting from an empty field.
void CampoPesos::ponerTexto(const QString& texto) { _entrada->setText(FormatoMiles::formatEditUpdate({}, texto)); }

std::optional<qint64> CampoPesos::valor() const { return dinero::parsearPesos(_entrada->text()); }

void CampoPesos::ponerAyuda(std::optional<QString> ayuda) {
    _ayuda->setText(ayuda.value_or(QString()));
    // Presence decides, not content: an empty string still shows an empty line, and only nullopt
    // hides it.
    _ayuda->setVisible(ayuda.has_value());
}

void CampoPesos::ponerError(std::optional<QString> error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    _entrada->setProperty("error", error.has_value());
    // Style rules that depend on a property are not matched again when it changes; unpolish and
    // polish make the field take or drop its error look.
    _entrada->style()->unpolish(_entrada);
    _entrada->style()->polish(_entrada);
}

QString CampoPesos::error() const { return campo_texto::errorMostrado(_error, this); }
