#pragma once
// A one-line text field with its label above and, below it, a help or error line and an optional character
// counter: the form field of the product, category and unit forms.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

class CampoTexto : public QWidget {
    Q_OBJECT
public:
    explicit CampoTexto(const QString& etiqueta, QWidget* padre = nullptr);
    QLineEdit* entrada() const { return _entrada; }
    QString texto() const;
    void ponerTexto(const QString& texto);
    void ponerSugerencia(const QString& sugerencia);
    // At most n characters as a person sees them (an emoji or an accented letter is one), with the counter
    // "k/n" under the field. Never cuts: an edit past the limit is refused whole.
    void ponerMaximoLetras(int n);
    void ponerAyuda(std::optional<QString> ayuda);
    void ponerError(std::optional<QString> error);
    void ponerLineasError(int lineas);
    QString ayuda() const;
    QString error() const;
    // Enter in the field.
    std::function<void()> alEnviar;

signals:
    void cambio(const QString& texto);

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void contar();
    QLineEdit* _entrada;
    QLabel* _ayuda;
    QLabel* _error;
    QLabel* _contador;
    int _lineasError = 2;
    int _maximoLetras = 0;
};

class QComboBox;
namespace campo_texto {
// The drop-down of a form drawn like the text fields (white, thin border, red border with an error), its
// entries on one line with an ellipsis.
// Closed, it never changes by the wheel: the form around it scrolls (see VigiaEntrada).
QComboBox* nuevoDesplegable(QWidget* padre);
void marcarError(QWidget* campo, bool error);
// The label over a form's field.
QLabel* etiquetaCampo(const QString& texto, QWidget* padre);
// What a field's error line says while it is shown under the field, and nothing while it is hidden.
QString errorMostrado(const QLabel* linea, const QWidget* campo);
}  // namespace campo_texto

class QScrollArea;
namespace campo_texto {
// A vertical scroll area as tall as its content asks (so a dialog grows with its list) that shrinks and
// scrolls when the dialog runs out of room.
QScrollArea* listaAjustada(QWidget* contenido);
// A vertical scroll area for a form: its content gets the height its wrapped texts need at the width the
// viewport really has (Qt measures it before the scrollbar takes its share, and texts were cut).
QScrollArea* desplazable(QWidget* contenido);
}  // namespace campo_texto
