#pragma once
// The units of sale on screen: CampoUnidad (the chooser of the product and catalogue forms, with a creation
// entry and a pencil for a custom unit), DialogoUnidad (creates or corrects a custom unit) and DialogoUnidades
// (every unit with its use: shown or hidden in the choosers, corrected, removed when unused), each in its own
// file. The rules are the product repository's; these only call them and show their refusals.
#include "modelos.h"
#include "widgets/comunes.h"
// The two dialogs come along, for the screens that take them from here.
#include "widgets/dialogo_unidad.h"
#include "widgets/dialogo_unidades.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class EstadoApp;
class QComboBox;
class QToolButton;

namespace campo_unidad {
// "Kilo (kg)" for a built-in unit, the name alone for a custom one.
QString texto(const Unidad& unidad);
// "Sin productos", "1 producto", "1.500 productos".
QString textoUso(qint64 productos);
}  // namespace campo_unidad

class CampoUnidad : public QWidget {
    Q_OBJECT
public:
    static const QString kCrear;  // "__crear__"

    CampoUnidad(EstadoApp& estado, Unidad unidad, QString etiqueta = QStringLiteral("Unidad de medida"),
                QWidget* padre = nullptr);
    const Unidad& unidad() const { return _unidad; }
    // Changes the shown unit without calling alCambiar.
    void ponerUnidad(const Unidad& unidad);
    // Receives the chosen or created unit (the field already shows it).
    std::function<void(const Unidad&)> alCambiar;

    QComboBox* desplegable() const { return _desplegable; }
    QToolButton* lapiz() const { return _lapiz; }
    QList<Unidad> ofrecidas() const { return _ofrecidas; }
    int version() const { return _version; }

    QCoro::Task<void> elegir(int i);
    QCoro::Task<void> corregir();

private:
    void reconstruir();
    void cambiar(const Unidad& u);
    EstadoApp& _estado;
    Unidad _unidad;
    QList<Unidad> _ofrecidas;
    int _version = 0;
    QComboBox* _desplegable;
    QToolButton* _lapiz;
};
