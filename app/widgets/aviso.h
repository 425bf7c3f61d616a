/*
 * Declares the notice box and the lookup that gives each kind its two colours and icon.
 */
#pragma once
#include "widgets/iconos.h"

#include <QColor>
#include <QFrame>

class QLabel;

enum class TipoAviso { info, alerta, error, ok };

struct EstiloAviso {
    QColor frente;
    QColor fondo;
    Icono icono;
};
EstiloAviso estiloAviso(TipoAviso tipo);

class Aviso : public QFrame {
    Q_OBJECT
public:
    Aviso(const QString& texto, TipoAviso tipo, QWidget* accion = nullptr, QWidget* padre = nullptr);
    QString texto() const;
    TipoAviso tipo() const { return _tipo; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TipoAviso _tipo;
    /* Child of the notice, which frees it; texto() reads the message back from here, so no second
       copy exists. */
    QLabel* _texto;
};
