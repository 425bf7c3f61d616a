#pragma once
#include "modelos.h"
#include "widgets/dialogo.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <optional>

class Pos;
class QLabel;
class QVBoxLayout;

// Every unit with its use: shown or hidden in the choosers, corrected, removed when unused.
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

    void ponerVisible(const Unidad& u, bool mostrar);
    QCoro::Task<void> crear();
    QCoro::Task<void> corregir(Unidad u);
    QCoro::Task<void> quitar(Unidad u);

private:
    void reconstruir();
    void ponerEstado(std::optional<QString> e);
    Pos& _pos;
    Usuario _usuario;
    std::optional<QString> _estado;
    QLabel* _lineaEstado;
    QWidget* _separacionEstado;
    QVBoxLayout* _filas;
    QWidget* _contenido;
    QMap<QString, double> _opacidades;
};
