#pragma once
// The units of sale on screen: CampoUnidad (the chooser of the product and catalogue forms, with a creation
// entry and a pencil for a custom unit), DialogoUnidad (creates or corrects a custom unit) and DialogoUnidades
// (every unit with its use: shown or hidden in the choosers, corrected, removed when unused). The rules are the
// product repository's; these only call them and show their refusals.
#include "modelos.h"
#include "widgets/comunes.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class EstadoApp;
class Pos;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class CampoTexto;
class FilaInterruptor;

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

    QCoro::Task<void> _elegir(int i);
    QCoro::Task<void> _corregir();

private:
    void _reconstruir();
    void _cambiar(const Unidad& u);
    EstadoApp& _estado;
    Unidad _unidad;
    QList<Unidad> _ofrecidas;
    int _version = 0;
    QComboBox* _desplegable;
    QToolButton* _lapiz;
};

class DialogoUnidad : public Dialogo {
    Q_OBJECT
public:
    // actual: the unit to correct, or none to create one.
    DialogoUnidad(QWidget* contexto, Pos& pos, Usuario usuario, std::optional<Unidad> actual);
    // Opens the dialog and waits: the created or corrected unit, or none.
    static QCoro::Task<std::optional<Unidad>> abrir(QWidget* contexto, Pos& pos, Usuario usuario,
                                                    std::optional<Unidad> actual);
    CampoTexto* campo() const { return _nombre; }
    FilaInterruptor* filaDecimales() const { return _fila; }
    bool decimales() const { return _decimales; }
    QString lineaUso() const;
    void _guardar();

private:
    Pos& _pos;
    Usuario _usuario;
    std::optional<Unidad> _actual;
    bool _decimales = false;
    bool _decimalesTocado = false;
    CampoTexto* _nombre;
    QLabel* _uso = nullptr;
    FilaInterruptor* _fila;
    std::shared_ptr<std::optional<Unidad>> _salida = std::make_shared<std::optional<Unidad>>();
};

class DialogoUnidades : public Dialogo {
    Q_OBJECT
public:
    DialogoUnidades(QWidget* contexto, Pos& pos, Usuario usuario);
    // Opens the dialog and waits until it closes.
    static QCoro::Task<void> abrir(QWidget* contexto, Pos& pos, Usuario usuario);
    // The line that reports the last action ("" when none).
    QString lineaEstado() const { return _estado.value_or(QString()); }
    // The row of a unit (object name "filaUnidad:" + code), or null.
    QWidget* fila(const QString& codigo) const;

    void _mostrar(const Unidad& u, bool mostrar);
    QCoro::Task<void> _crear();
    QCoro::Task<void> _corregir(Unidad u);
    QCoro::Task<void> _quitar(Unidad u);

private:
    void _reconstruir();
    void _ponerEstado(std::optional<QString> e);
    Pos& _pos;
    Usuario _usuario;
    std::optional<QString> _estado;
    QLabel* _lineaEstado;
    QWidget* _separacionEstado;
    QVBoxLayout* _filas;
    QWidget* _contenido;
    QMap<QString, double> _opacidades;
};
