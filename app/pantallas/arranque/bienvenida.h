#pragma once
// The first-run welcome: what the shop sells, how it will start with that kind, its name, colour and whether
// the sample products are loaded.
#include "pantallas/arranque/punto_paleta.h"
#include "pantallas/arranque/tarjeta_rubro.h"
#include "rubros.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class EstadoApp;
class QLineEdit;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class BotonPrincipal;

namespace bienvenida {
// Columns of the grid of kinds for a grid width in logical pixels.
int columnas(double ancho);
// Card height for a grid height and a number of rows: the rows share the height, 92 to 124 px.
double altoTarjeta(double alto, int filas);
}  // namespace bienvenida

class PantallaBienvenida : public QWidget {
    Q_OBJECT
public:
    explicit PantallaBienvenida(EstadoApp& estado, QWidget* padre = nullptr);

    void elegir(const QString& rubroId);
    void elegirColor(const QString& paletaId);
    // The progress screen while the choice is being stored, if it is up.
    QWidget* preparando() const { return _preparando; }

    std::optional<Rubro> rubro() const { return _rubro; }
    QString paletaId() const { return _paleta; }
    bool conEjemplos() const { return _conEjemplos; }
    QLineEdit* campoNombre() const { return _nombre; }
    QCheckBox* interruptorEjemplos() const { return _ejemplos; }
    BotonPrincipal* botonEmpezar() const { return _empezarBoton; }
    QList<TarjetaRubro*> tarjetas() const { return _tarjetas; }
    int columnasActuales() const { return _columnas; }
    QWidget* panelDerecho() const { return _panel; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Stores the choice. The work runs away from the interface under a progress screen that covers this one
    // until the root switcher moves on (or, on a refusal, until the message is shown).
    QCoro::Task<void> _empezar();
    void disponerRejilla();
    void mostrarPanel();
    void ponerPreparando(bool si);
    EstadoApp& _estado;
    QPointer<QWidget> _preparando;
    std::optional<Rubro> _rubro;
    QString _paleta = QStringLiteral("naranjo");
    bool _nombreEscrito = false;
    bool _conEjemplos = true;
    QLineEdit* _nombre;
    QPointer<QCheckBox> _ejemplos;
    QPointer<BotonPrincipal> _empezarBoton;
    QList<TarjetaRubro*> _tarjetas;
    QScrollArea* _desplazable;
    QWidget* _rejillaWidget;
    QGridLayout* _rejilla;
    QWidget* _panel;
    QVBoxLayout* _capaPanel;
    QPointer<QWidget> _contenidoPanel;
    QVBoxLayout* _izquierda;
    int _columnas = 0;
};
