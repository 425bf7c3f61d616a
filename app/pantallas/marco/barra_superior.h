/*
 * Declares a widget that creates its parts as Qt children and hands out plain pointers to them,
 * which callers must not delete.
 */
#pragma once
// The top bar: the shift, the sync, the zoom, the clock, the person and "Salir".
#include "pantallas/marco/indicador.h"
#include "pantallas/marco/persona_barra.h"

#include <QWidget>

class EstadoApp;
class ControlZoom;
class QPushButton;
class RelojChile;

class BarraSuperior : public QWidget {
    Q_OBJECT
public:
    explicit BarraSuperior(EstadoApp& estado, QWidget* padre = nullptr);
    // To be called when the shift, the sync state or the person changes: the bar itself listens
    // only for zoom changes and its own resizes.
    void refrescar();
    Indicador* turno() const { return _turno; }
    Indicador* sync() const { return _sync; }
    Persona* persona() const { return _persona; }
    RelojChile* reloj() const { return _reloj; }
    QPushButton* salir() const { return _salir; }
    bool compacta() const;
    bool angosta() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    EstadoApp& _estado;
    Indicador* _turno;
    Indicador* _sync;
    ControlZoom* _zoom;
    RelojChile* _reloj;
    Persona* _persona;
    QPushButton* _salir;
};
