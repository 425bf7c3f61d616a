#pragma once
// The register's panel while no shift is open: the opening cash float and "Abrir turno".
#include "pantallas/caja/tarvo_piezas.h"

#include <QWidget>

class CampoPesos;
class EstadoApp;
class QLineEdit;

class PanelSinTurno : public QWidget, private PasoTarvo {
    Q_OBJECT
public:
    explicit PanelSinTurno(EstadoApp& estado, QWidget* padre = nullptr);
    // Gives up the panel's widgets before the register builds its own again (what was typed is kept), and builds
    // them at step k.
    void desarmar();
    void construir(double k);
    QLineEdit* fondo() const;

signals:
    void turnoAbierto();

private:
    void abrirTurno();

    EstadoApp& _estado;
    CampoPesos* _campoFondo = nullptr;
    QString _textoFondo;  // kept across a rebuild
};
