/*
 * Declares the PIN field, with its text, its error line and an Enter callback that may be left
 * unset.
 */
#pragma once
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The one PIN field: up to 6 digits, obscured.
class CampoPin : public QWidget {
    Q_OBJECT
public:
    CampoPin(const QString& etiqueta, bool autofocus = false, QWidget* padre = nullptr);
    QLineEdit* entrada() const { return _entrada; }
    QString texto() const;
    void ponerTexto(const QString& t);
    void ponerError(std::optional<QString> error);
    QString error() const;
    std::function<void()> alEnviar;

protected:
    void showEvent(QShowEvent*) override;

private:
    QLineEdit* _entrada;
    QLabel* _error;
    // _enfocado records that the first show has passed, which limits autofocus to that one time.
    bool _autofocus, _enfocado = false;
};
