#pragma once
// The category of a product is chosen from a list, never typed freely: CampoCategoria is that chooser, with a
// last entry that creates a category on the spot and a pencil that corrects the chosen one's spelling
// everywhere. The two dialogs (their own files) change the database at once, whether or not the product is
// then saved.
#include "modelos.h"
#include "widgets/comunes.h"
// The two dialogs come along, for the screens that take them from here.
#include "widgets/dialogo_nueva_categoria.h"
#include "widgets/dialogo_renombrar_categoria.h"

#include <QCoroTask>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <optional>

class EstadoApp;
class QComboBox;
class QLabel;
class QToolButton;

class CampoCategoria : public QWidget {
    Q_OBJECT
public:
    // The value of the creation entry: NUL followed by "crear", which no category name can be.
    static const QString kCrear;

    // categorias: the names the caller offers.
    CampoCategoria(EstadoApp& estado, QStringList categorias, QWidget* padre = nullptr);

    // The chosen category's name, as the caller reads it when it saves.
    QString valor() const { return _valor; }
    void ponerValor(const QString& valor);
    void ponerError(std::optional<QString> error);
    QString error() const;
    QString ayuda() const;

    QComboBox* desplegable() const { return _desplegable; }
    QToolButton* lapiz() const { return _lapiz; }
    // The names offered now, in order, without the creation entry.
    QStringList ofrecidas() const;
    int version() const { return _version; }

    // Choosing the entry at index i of the drop-down; the creation entry opens the creation dialog.
    QCoro::Task<void> elegir(int i);
    // The pencil: corrects the chosen category.
    QCoro::Task<void> corregir();

signals:
    // The value changed (chosen, created or corrected).
    void cambio(const QString& valor);

private:
    void reconstruir();
    void poner(const QString& valor);
    EstadoApp& _estado;
    QStringList _categorias;
    QString _valor;
    QStringList _creadas;
    QMap<QString, QString> _renombradas;
    int _version = 0;
    QComboBox* _desplegable;
    QToolButton* _lapiz;
    QLabel* _ayuda;
    QLabel* _error;
};

namespace campo_categoria {
// The person acting in the dialogs: the logged-in one, or a cashier without id when nobody is (the core then
// refuses every change).
Usuario actor(EstadoApp& estado);
}  // namespace campo_categoria
