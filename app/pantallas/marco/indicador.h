#pragma once
// One status of the top bar (the shift, the sync): a coloured icon and its text, only the icon when narrow.
#include "widgets/iconos.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class Indicador : public QWidget {
    Q_OBJECT
public:
    Indicador(QWidget* padre = nullptr);
    void poner(Icono icono, QColor color, QString texto, std::optional<QString> detalle, bool soloIcono);
    QString texto() const { return _texto; }
    QColor color() const { return _color; }
    bool muestraSoloIcono() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void aplicarDescripcion();
    Icono _icono;
    QColor _color;
    QString _texto;
    std::optional<QString> _detalle;
    bool _soloIcono = false;
};
