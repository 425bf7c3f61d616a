/*
 * Takes a PIN as hidden digits and reports Enter to its owner. The line edit holds the text and
 * restricts what can be typed, while the error line below is set from outside. Checking the PIN is
 * left to whoever sets alEnviar.
 */
#include "widgets/campo_pin.h"

#include "escala.h"
#include "widgets/campo_texto.h"
#include "widgets/lineas_acotadas.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

CampoPin::CampoPin(const QString& etiqueta, bool autofocus, QWidget* padre) : QWidget(padre), _autofocus(autofocus) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(campo_texto::etiquetaCampo(etiqueta, this));
    _entrada = new QLineEdit(this);
    _entrada->setObjectName(QStringLiteral("entradaPin"));
    _entrada->setMaxLength(6);
    // The pattern accepts zero to six digits, so Enter also reaches alEnviar with an empty or
    // short PIN such as "12"; the receiver must handle those lengths.
    _entrada->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{0,6}"))), _entrada));
    _entrada->setEchoMode(QLineEdit::Password);
    _entrada->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    _entrada->setAccessibleName(etiqueta);
    _error = LineasAcotadas::ayuda(this, "error", 3);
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
    // Restyling is needed for the changed "error" property to show.
    _entrada->style()->unpolish(_entrada);
    _entrada->style()->polish(_entrada);
}

QString CampoPin::error() const { return campo_texto::errorMostrado(_error, this); }

void CampoPin::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (_autofocus && !_enfocado)
        _entrada->setFocus(Qt::OtherFocusReason);
    // Set at the first show, whether or not focus was taken, so showing the widget again does not
    // pull the focus from another field.
    _enfocado = true;
}
