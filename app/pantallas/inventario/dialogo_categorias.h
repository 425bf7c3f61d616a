#pragma once
// The categories of the shop in one dialog: each with its number of products, a new one added, one renamed
// everywhere, an unused one removed. Every change is stored at once; the caller refreshes after it closes.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <optional>

class Pos;
class QLabel;
class QVBoxLayout;
class CampoTexto;

class DialogoCategorias : public Dialogo {
    Q_OBJECT
public:
    DialogoCategorias(QWidget* contexto, Pos& pos, Usuario usuario);
    // Opens the dialog and waits until it closes, however it closes.
    static QCoro::Task<void> abrir(QWidget* contexto, Pos& pos, Usuario usuario);

    CampoTexto* campo() const { return _texto; }
    std::optional<QString> error() const { return _error; }
    std::optional<QString> aviso() const { return _aviso; }
    // The entry of a category (object name "categoria:" + name), or null.
    QWidget* entrada(const QString& nombre) const;
    // The names listed now, in order.
    QStringList nombres() const;

private:
    void _agregar();
    QCoro::Task<void> _renombrar(QString nombre);
    QCoro::Task<void> _quitar(QString nombre);
    void _redibujar();
    void _ponerMensajes();
    Pos& _pos;
    Usuario _usuario;
    std::optional<QString> _error;
    std::optional<QString> _aviso;
    CampoTexto* _texto;
    QWidget* _lista;
    QVBoxLayout* _filas;
};
