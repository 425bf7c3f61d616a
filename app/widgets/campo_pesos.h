/*
 * Declares the amount field, whose only state is the text in its line edit; owners either ask for
 * the value or are told of it by callback.
 */
#pragma once
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The one field in which a peso amount is typed.
class CampoPesos : public QWidget {
    Q_OBJECT
public:
    CampoPesos(const QString& etiqueta, bool grande = false, QWidget* padre = nullptr);
    QLineEdit* entrada() const { return _entrada; }
    QString texto() const;
    void ponerTexto(const QString& texto);
    std::optional<qint64> valor() const;
    void ponerAyuda(std::optional<QString> ayuda);
    void ponerError(std::optional<QString> error);
    QString error() const;
    // Runs at each text change, with nullopt when the text gives no amount. It may be left unset.
    std::function<void(std::optional<qint64>)> alCambiar;
    std::function<void()> alEnviar;

private:
    QLineEdit* _entrada;
    QLabel* _etiqueta;
    QLabel* _ayuda;
    QLabel* _error;
};
