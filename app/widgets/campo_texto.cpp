#include "widgets/campo_texto.h"

#include "escala.h"
#include "letras.h"
#include "tema.h"
#include "widgets/area_desplazable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include "widgets/iconos.h"
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <QValidator>
#include <QtMath>

namespace {
// Refuses an edit that would leave more than the given number of characters as a person sees them, so a
// typed or pasted text is never cut (a cut by UTF-16 units would split an emoji and store "?"). A longer text
// put in by the program (a long imported name to correct) is shown whole, and every edit that does not make
// it longer is let through, so it can be shortened letter by letter.
class ValidadorLetras : public QValidator {
public:
    ValidadorLetras(int maximo, QLineEdit* entrada) : QValidator(entrada), _maximo(maximo) {
        _actual = letras::contar(entrada->text());
        connect(entrada, &QLineEdit::textChanged, this, [this](const QString& t) { _actual = letras::contar(t); });
    }
    State validate(QString& texto, int&) const override {
        const int n = letras::contar(texto);
        if (n <= _maximo)
            return Acceptable;
        return n <= _actual ? Intermediate : Invalid;
    }

private:
    int _maximo;
    int _actual = 0;  // letters of the text the field holds now
};
}  // namespace

CampoTexto::CampoTexto(const QString& etiqueta, QWidget* padre) : QWidget(padre) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(etiqueta, this);
    l->setProperty("estilo", "etiquetaCampo");
    _entrada = new QLineEdit(this);
    _entrada->setAccessibleName(etiqueta);
    l->setBuddy(_entrada);
    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(0, 0, 0, 0);
    auto* textos = new QVBoxLayout;
    textos->setContentsMargins(0, 0, 0, 0);
    textos->setSpacing(0);
    _ayuda = new QLabel(this);
    _ayuda->setProperty("estilo", "secundario");
    _error = new QLabel(this);
    _error->setProperty("estilo", "error");
    for (QLabel* x : {_ayuda, _error}) {
        x->setWordWrap(true);
        x->setTextFormat(Qt::PlainText);
        x->hide();
        textos->addWidget(x);
    }
    _contador = new QLabel(this);
    _contador->setProperty("estilo", "secundario");
    _contador->hide();
    pie->addLayout(textos, 1);
    pie->addWidget(_contador, 0, Qt::AlignTop | Qt::AlignRight);
    col->addWidget(l);
    col->addWidget(_entrada);
    col->addLayout(pie);
    alAjustar(this, [this, col] {
        col->setSpacing(px(4));
        const double linea = QFontMetricsF(fuente(14)).lineSpacing();
        _ayuda->setMaximumHeight(qCeil(linea * 2) + 2);
        _error->setMaximumHeight(qCeil(linea * _lineasError) + 2);
    });
    connect(_entrada, &QLineEdit::textChanged, this, [this](const QString& t) {
        contar();
        emit cambio(t);
    });
    connect(_entrada, &QLineEdit::returnPressed, this, [this] {
        if (alEnviar)
            alEnviar();
    });
    // A line edit stays silent on Enter while its text is over the limit; the form still answers, with the
    // refusal that says how long the text may be.
    _entrada->installEventFilter(this);
}

bool CampoTexto::eventFilter(QObject* objeto, QEvent* e) {
    if (objeto == _entrada && e->type() == QEvent::KeyPress && _maximoLetras > 0 && !_entrada->hasAcceptableInput()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat() && alEnviar)
            alEnviar();
    }
    return QWidget::eventFilter(objeto, e);
}

QString CampoTexto::texto() const { return _entrada->text(); }
void CampoTexto::ponerTexto(const QString& texto) { _entrada->setText(texto); }
void CampoTexto::ponerSugerencia(const QString& sugerencia) { _entrada->setPlaceholderText(sugerencia); }

void CampoTexto::ponerMaximoLetras(int n) {
    _maximoLetras = n;
    _entrada->setValidator(new ValidadorLetras(n, _entrada));
    _contador->show();
    contar();
}

void CampoTexto::contar() {
    if (_maximoLetras > 0)
        _contador->setText(QString::number(letras::contar(_entrada->text())) + QLatin1Char('/') +
                           QString::number(_maximoLetras));
}

void CampoTexto::ponerAyuda(std::optional<QString> ayuda) {
    _ayuda->setText(ayuda.value_or(QString()));
    _ayuda->setVisible(ayuda.has_value() && !_error->isVisibleTo(this));
}

void CampoTexto::ponerError(std::optional<QString> error) {
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    // An error takes the help line's place, as in every form of the till.
    _ayuda->setVisible(!error && !_ayuda->text().isEmpty());
    campo_texto::marcarError(_entrada, error.has_value());
}

void CampoTexto::ponerLineasError(int lineas) {
    _lineasError = lineas;
    _error->setMaximumHeight(qCeil(QFontMetricsF(fuente(14)).lineSpacing() * lineas) + 2);
}

QString CampoTexto::ayuda() const { return _ayuda->isVisibleTo(this) ? _ayuda->text() : QString(); }
QString CampoTexto::error() const { return campo_texto::errorMostrado(_error, this); }

namespace {
// Entries keep their own colour and weight (the style sheet would paint every entry in the text colour).
class DelegadoDesplegable : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
        QStyleOptionViewItem o = opcion;
        initStyleOption(&o, indice);
        const QString texto = o.text;
        o.text.clear();
        const QWidget* w = o.widget;
        QStyle* estilo = w ? w->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        const QRect r = estilo->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        const QVariant color = indice.data(Qt::ForegroundRole);
        const QVariant letra = indice.data(Qt::FontRole);
        const QFont f = letra.isValid() ? letra.value<QFont>() : fuente(16);
        p->save();
        p->setFont(f);
        p->setPen(color.isValid() ? color.value<QColor>() : colores::texto);
        p->drawText(r.adjusted(px(4), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(texto, Qt::ElideRight, r.width() - px(4)));
        p->restore();
    }
};

// Drawn like the text fields, with its arrow, and its hint in grey while nothing is chosen.
class Desplegable : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The list opens tall enough for its entries (up to the visible maximum) where the screen has room below:
    // the toolkit's list could come out shorter than its rows, made taller by the style sheet, and hid the
    // last one, the "Crear … nueva…" entry, behind a scroll arrow.
    void showPopup() override {
        QComboBox::showPopup();
        QWidget* lista = view()->window();
        if (!lista || lista == window())
            return;
        const int filas = std::min(count(), maxVisibleItems());
        int alto = 0;
        for (int i = 0; i < filas; ++i)
            alto += std::max(view()->sizeHintForRow(i), view()->visualRect(model()->index(i, modelColumn())).height());
        const int marco = lista->height() - view()->viewport()->height();
        QRect g = lista->geometry();
        const int deseado = alto + marco;
        if (deseado <= g.height())
            return;
        const QScreen* pantalla = lista->screen();
        const int fondo = pantalla ? pantalla->availableGeometry().bottom() : g.bottom();
        g.setHeight(std::min(deseado, std::max(g.height(), fondo - g.top())));
        lista->setGeometry(g);
    }

    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox o;
        initStyleOption(&o);
        const bool vacio = currentIndex() < 0;
        if (vacio)
            o.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, o);
        const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
        if (vacio) {
            p.setPen(colores::secundario);
            p.drawText(campo, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(placeholderText(), Qt::ElideRight, campo.width()));
        } else {
            // The chosen entry on one line, cut with an ellipsis at the width of the field.
            const int icono = o.currentIcon.isNull() ? 0 : o.iconSize.width() + 4;
            o.currentText = fontMetrics().elidedText(o.currentText, Qt::ElideRight, std::max(0, campo.width() - icono));
            p.drawControl(QStyle::CE_ComboBoxLabel, o);
        }
        const int lado = px(24);
        const QRectF flecha(width() - lado - px(10), (height() - lado) / 2.0, lado, lado);
        iconos::dibujar(p, flecha, Icono{0xe5cf, "expand_more"},
                        isEnabled() ? colores::secundario : colores::contornoDeshabilitado);
    }
};
}  // namespace

namespace campo_texto {
QComboBox* nuevoDesplegable(QWidget* padre) {
    auto* d = new Desplegable(padre);
    d->setItemDelegate(new DelegadoDesplegable(d));
    d->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    d->setMinimumContentsLength(8);
    d->view()->setTextElideMode(Qt::ElideRight);
    d->setFocusPolicy(Qt::StrongFocus);
    d->setProperty("recorta", true);  // a long entry is cut with an ellipsis
    alAjustar(d, [d] {
        // Its least width is a few letters, not its placeholder or longest entry: a long entry is cut with an
        // ellipsis, and the field shrinks with its panel at a large zoom instead of pushing past its edge.
        d->setMinimumWidth(px(120));
        d->setIconSize(QSize(px(20), px(20)));
        d->setStyleSheet(
            QStringLiteral("QComboBox { background: white; border: 1px solid %1; border-radius: %2px;"
                           " padding: %3px %4px; min-height: %5px; }"
                           "QComboBox:focus { border: 3px solid %6; padding: %7px %8px; }"
                           "QComboBox[error=\"true\"] { border: 2px solid %9; }"
                           "QComboBox::drop-down { border: none; width: %10px; } QComboBox::down-arrow { image: none; }"
                           "QComboBox QAbstractItemView { background: white; border: 1px solid %1;"
                           " selection-background-color: %11; selection-color: %12; outline: 0; }"
                           "QComboBox QAbstractItemView::item { min-height: %13px; padding: 0 %4px; }")
                .arg(colores::borde.name())
                .arg(px(8))
                .arg(px(10))
                .arg(px(12))
                .arg(px(24))
                .arg(colores::foco.name())
                .arg(std::max(0, px(10) - 2))
                .arg(std::max(0, px(12) - 2))
                .arg(colores::peligro.name())
                .arg(px(32))
                .arg(Colores::marcaSuave().name())
                .arg(colores::texto.name())
                .arg(px(40)));
    });
    return d;
}

void marcarError(QWidget* campo, bool error) {
    campo->setProperty("error", error);
    campo->style()->unpolish(campo);
    campo->style()->polish(campo);
}

QLabel* etiquetaCampo(const QString& texto, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setProperty("estilo", "etiquetaCampo");
    return l;
}

QString errorMostrado(const QLabel* linea, const QWidget* campo) {
    return linea->isVisibleTo(campo) ? linea->text() : QString();
}
}  // namespace campo_texto

namespace {
class ListaAjustada : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QWidget* w = widget();
        const int alto = w ? w->sizeHint().height() : 0;
        return {QScrollArea::sizeHint().width(), alto + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), px(96))}; }
    bool event(QEvent* e) override {
        // The content changed its size: the dialog around it is laid out again.
        if (e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::event(e);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget() && e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
};

class Desplazable : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void ajustar() {
        QWidget* w = widget();
        if (!w || !w->layout() || !w->layout()->hasHeightForWidth())
            return;
        const int alto = w->heightForWidth(viewport()->width());
        if (alto > 0 && alto != w->minimumHeight())
            w->setMinimumHeight(alto);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        ajustar();
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        const bool r = QScrollArea::eventFilter(o, e);
        if (o == widget() && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize))
            ajustar();
        return r;
    }
};
}  // namespace

namespace campo_texto {
QScrollArea* desplazable(QWidget* contenido) {
    auto* s = new Desplazable;
    s->setFrameShape(QFrame::NoFrame);
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setWidget(contenido);
    s->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    s->viewport()->setAutoFillBackground(false);
    contenido->setAutoFillBackground(false);
    return s;
}

QScrollArea* listaAjustada(QWidget* contenido) {
    auto* s = new ListaAjustada;
    s->setWidgetResizable(true);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setWidget(contenido);
    contenido->installEventFilter(s);
    area_desplazable::transparente(s);
    contenido->setAutoFillBackground(false);
    return s;
}
}  // namespace campo_texto
