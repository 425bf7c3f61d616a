#pragma once
// The form that creates or changes an item of the shop's catalogue (never the inventory).
#include "catalogo.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class EstadoApp;
class CampoTexto;
class CampoCategoria;
class CampoUnidad;
class CampoPesos;

class DialogoItemCatalogo : public Dialogo {
    Q_OBJECT
public:
    // item: the one to change, or none to create one; propuesta: the category offered for a new item.
    DialogoItemCatalogo(QWidget* contexto, EstadoApp& estado, std::optional<ItemCatalogo> item,
                         std::optional<QString> propuesta);
    // Opens the dialog and waits: the stored item, or none when cancelled.
    static QCoro::Task<std::optional<ItemCatalogo>> abrir(QWidget* contexto, EstadoApp& estado,
                                                         std::optional<ItemCatalogo> item,
                                                         std::optional<QString> propuesta);

    CampoTexto* nombre() const { return _nombre; }
    CampoCategoria* categoria() const { return _categoria; }
    CampoUnidad* unidad() const { return _unidad; }
    CampoPesos* precio() const { return _precio; }
    // The refusal shown in the dialog ("" when none).
    QString error() const;

private:
    void _guardar();
    EstadoApp& _estado;
    std::optional<ItemCatalogo> _item;
    CampoTexto* _nombre;
    CampoCategoria* _categoria;
    CampoUnidad* _unidad;
    CampoPesos* _precio;
    Aviso* _error = nullptr;
    QWidget* _zonaError;
    std::shared_ptr<std::optional<ItemCatalogo>> _salida = std::make_shared<std::optional<ItemCatalogo>>();
};
