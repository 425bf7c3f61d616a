/*
 * A button painted by its own code: QAbstractButton supplies the click handling, while selection,
 * compact form and badge are state kept here.
 */
#pragma once
// One entry of the side menu: its icon, its name, its shortcut and the low-stock badge.
#include "estado.h"
#include "widgets/iconos.h"

#include <QAbstractButton>
#include <optional>

class ItemMenu : public QAbstractButton {
    Q_OBJECT
public:
    ItemMenu(Seccion seccion, Icono icono, const QString& texto, std::optional<QString> atajo, QWidget* padre = nullptr);
    Seccion seccion() const { return _seccion; }
    void ponerSeleccionado(bool s);
    bool seleccionado() const { return _seleccionado; }
    // Marco asks its menu for the compact form below a logical width of 1200: 1199 is compact,
    // 1200 is not.
    void ponerCompacto(bool c);
    void ponerInsignia(std::optional<QString> insignia, std::optional<QString> detalle);
    std::optional<QString> insignia() const { return _insignia; }
    QSize sizeHint() const override;

protected:
    // Pure virtual in QAbstractButton, which draws nothing itself.
    void paintEvent(QPaintEvent*) override;

private:
    void aplicarDescripcion();
    Seccion _seccion;
    Icono _icono;
    QString _texto;
    std::optional<QString> _atajo, _insignia, _detalle;
    // Separate from QAbstractButton's checked state, so isChecked() does not report the selection.
    bool _seleccionado = false, _compacto = false;
};
