#pragma once
#include "modelos.h"
#include "widgets/dialogo.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class CampoTexto;
class Pos;
class QLabel;

// Corrects the name of a category in the shop's catalogue and on every product that carries it.
class DialogoRenombrarCategoria : public Dialogo {
    Q_OBJECT
public:
    DialogoRenombrarCategoria(QWidget* contexto, Pos& pos, Usuario usuario, QString nombre);
    // Opens the dialog and waits: the new name (trimmed, blanks collapsed), or none when cancelled.
    static QCoro::Task<std::optional<QString>> abrir(QWidget* contexto, Pos& pos, Usuario usuario, QString nombre);
    CampoTexto* campo() const { return _campo; }
    QString explicacion() const;
    std::optional<QString> salida() const { return *_salida; }

private:
    void guardar();
    Pos& _pos;
    Usuario _usuario;
    QString _nombre;
    CampoTexto* _campo;
    QLabel* _explicacion;
    std::shared_ptr<std::optional<QString>> _salida = std::make_shared<std::optional<QString>>();
};
