#pragma once
// The choice of the copy to restore: the automatic copies, newest first, or "look elsewhere".
#include "plataforma/respaldo.h"
#include "widgets/comunes.h"

#include <QList>
#include <optional>
#include <vector>

class QPushButton;

class DialogoElegirCopia : public Dialogo {
    Q_OBJECT
public:
    DialogoElegirCopia(QWidget* contexto, std::vector<CopiaRespaldo> copias);
    // A copy's path, the empty text to look elsewhere, or none.
    std::optional<QString> valor() const { return _valor; }
    QList<QPushButton*> filas() const { return _filas; }
    QPushButton* botonBuscar() const { return _buscar; }

private:
    void elegir(QString valor);
    std::vector<CopiaRespaldo> _copias;
    QList<QPushButton*> _filas;
    QPushButton* _buscar;
    std::optional<QString> _valor;
};
