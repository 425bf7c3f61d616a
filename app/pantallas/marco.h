#pragma once
// The main frame of a logged-in person: the side menu of sections, the top bar (shift, sync, zoom, clock,
// person, "Salir"), the update and backup notices and the screen of the current section.
#include "estado.h"
#include "pantallas/barra_superior.h"
#include "pantallas/marco_comun.h"
#include "pantallas/menu_lateral.h"
#include "pantallas/transicion_seccion.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>

class QVBoxLayout;
class Aviso;

class Marco : public QWidget {
    Q_OBJECT
public:
    explicit Marco(EstadoApp& estado, QWidget* padre = nullptr);
    MenuLateral* menu() const { return _menu; }
    BarraSuperior* barra() const { return _barra; }
    QWidget* pantallaSeccion() const { return _pantalla; }
    // The register and the inventory are built once and kept while another section is shown (set aside, see
    // AlcanceApp::apartar); the other sections are built anew each time they are chosen.
    static bool seGuarda(Seccion s);
    // The section switch being drawn now, if any.
    TransicionSeccion* transicion() const { return _transicion; }
    Aviso* avisoRespaldo() const { return _avisoRespaldo; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QCoro::Task<void> _actualizarAhora();
    void refrescar();
    void ponerSeccion(Seccion s);
    EstadoApp& _estado;
    MenuLateral* _menu = nullptr;
    BarraSuperior* _barra = nullptr;
    QVBoxLayout* _columna = nullptr;
    QVBoxLayout* _avisos = nullptr;
    QWidget* _area = nullptr;
    QPointer<QWidget> _pantalla;
    std::map<Seccion, QPointer<QWidget>> _guardadas;
    QPointer<TransicionSeccion> _transicion;
    std::optional<Seccion> _seccion;
    QPointer<Aviso> _avisoActualizacion;
    QPointer<Aviso> _avisoRespaldo;
    QString _claveAvisoActualizacion, _claveAvisoRespaldo;
};
