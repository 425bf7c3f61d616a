#pragma once
#include "modelos.h"
#include "widgets/dialogo.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class CampoTexto;
class Pos;

// Creates a category (remembered even before any product carries it).
class DialogoNuevaCategoria : public Dialogo {
    Q_OBJECT
public:
    DialogoNuevaCategoria(QWidget* contexto, Pos& pos, Usuario usuario);
    // Opens the dialog and waits: the stored name, or none when cancelled.
    static QCoro::Task<std::optional<QString>> abrir(QWidget* contexto, Pos& pos, Usuario usuario);
    CampoTexto* campo() const { return _campo; }

private:
    void crear();
    Pos& _pos;
    Usuario _usuario;
    CampoTexto* _campo;
    std::shared_ptr<std::optional<QString>> _salida = std::make_shared<std::optional<QString>>();
};
