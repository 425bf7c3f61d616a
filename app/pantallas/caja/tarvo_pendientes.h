#pragma once
// The register's parked sales, oldest first, drawn again after each deletion (asked first, never the focus's
// default). Closes with the chosen sale's position + 1, or 0.
#include "widgets/comunes.h"

#include <QCoroTask>
#include <QStringList>

class Pos;

class DialogoPendientes : public Dialogo {
    Q_OBJECT
public:
    DialogoPendientes(QWidget* contexto, Pos& pos);
    // The ids of the sales listed, in order.
    const QStringList& ids() const { return _ids; }

private:
    void dibujar();
    static QCoro::Task<void> eliminar(DialogoPendientes* yo, QString id);

    Pos& _pos;
    QWidget* _lista;
    QStringList _ids;
};
