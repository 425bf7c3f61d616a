#pragma once
#include "modelos.h"
#include "widgets/dialogo.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class CampoTexto;
class FilaInterruptor;
class Pos;
class QLabel;

// Creates a custom unit, or corrects one.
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
    void guardar();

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
