/*
 * Declares a quantity field that joins a line edit with labels for its unit suffix and its error.
 * Text goes in and out as a QString, and cambio carries it to listeners.
 */
#pragma once
#include "modelos.h"
#include "pantallas/inventario/filtro_cantidad.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace inventario {
class CampoCantidad : public QWidget {
    Q_OBJECT
public:
    CampoCantidad(const QString& etiqueta, const Unidad& unidad, std::optional<QString> ayuda = std::nullopt,
                   QWidget* padre = nullptr);
    QLineEdit* entrada() const { return _entrada; }
    QString texto() const;
    void ponerTexto(const QString& t);
    void ponerUnidad(const Unidad& unidad);
    void ponerError(std::optional<QString> error);
    QString error() const;
    QString sufijo() const;

signals:
    void cambio(const QString& texto);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void _colocarSufijo();
    // A copy, so a later change to the caller's Unidad arrives only through ponerUnidad.
    Unidad _unidad;
    QLineEdit* _entrada;
    QLabel* _sufijo;
    QLabel* _error;
    FiltroCantidad* _filtro;
};
}  // namespace inventario
