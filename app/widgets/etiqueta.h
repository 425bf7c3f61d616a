/*
 * Pairs a text and an icon with two colours and paints them itself; no method here changes them
 * once built. The static functions return ready-made pills by pointer.
 */
#pragma once
#include "widgets/iconos.h"

#include <QColor>
#include <QWidget>

// A status pill.
class Etiqueta : public QWidget {
    Q_OBJECT
public:
    Etiqueta(const QString& texto, QColor color, QColor fondo, Icono icono, QWidget* padre = nullptr);
    static Etiqueta* neutra(QWidget* padre = nullptr);
    // The one ready-made pill whose text comes from the caller; its siblings take only a parent.
    static Etiqueta* alerta(const QString& texto, QWidget* padre = nullptr);
    static Etiqueta* error(QWidget* padre = nullptr);
    static Etiqueta* info(QWidget* padre = nullptr);
    static Etiqueta* ok(QWidget* padre = nullptr);
    QString texto() const { return _texto; }
    QColor color() const { return _color; }
    QColor fondo() const { return _fondo; }
    Icono icono() const { return _icono; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _texto;
    QColor _color, _fondo;
    Icono _icono;
};
