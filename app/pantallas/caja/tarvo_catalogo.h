#pragma once
// The catalogue column of the register: the search field, the category chips and the grid of product cards, or
// the empty state that fits. It keeps the chosen category and what was typed while the register builds its
// widgets again at another size step; the grid of a scanner's burst waits until the keys stop.
#include "modelos.h"
#include "pantallas/caja/tarvo_piezas.h"
#include "pantallas/caja/tarvo_tarjeta.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <optional>

class EstadoApp;
class FilaDeslizable;
class LectorCodigos;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

class ColumnaCatalogo : public QWidget, private PasoTarvo {
    Q_OBJECT
public:
    ColumnaCatalogo(EstadoApp& estado, const LectorCodigos& lector, QWidget* padre = nullptr);

    // Gives up the column's widgets before the register builds its own again (what was typed is kept), and
    // builds them at step k.
    void desarmar();
    void construir(double k);
    // Queries again and updates the chips and the grid in place.
    void refrescar();
    // For a register built by pieces: refrescar reads the products and makes no cards, which are made a few per
    // call of seguirTarjetas (true while some are left).
    void ponerPorPartes(bool si) { _porPartes = si; }
    bool seguirTarjetas();
    // Ahead of a refrescar, each in a piece of its own: the categories read and their chips made; the first half
    // of the products read (a first read of the catalogue fetches their pages from the disk, which refrescar then
    // finds at hand).
    void hacerChips();
    void leerPrimerosProductos();
    // Empties the search field without drawing the grid for the empty field: the caller draws everything next.
    void borrarSinRejilla();

    QLineEdit* buscar() const { return _buscar; }
    const std::optional<QString>& categoria() const { return _categoria; }
    QList<TarjetaProducto*> tarjetas() const;
    QList<ChipCategoria*> chips() const;

signals:
    void pideRefresco();
    void enterEnBuscar(const QString& texto);
    void productoTocado(const Producto& producto);
    void agregarComoNuevo(const QString& texto);

private:
    void elegirCategoria(const std::optional<QString>& categoria);
    void ponerChips(const QStringList& categorias);

    EstadoApp& _estado;
    const LectorCodigos& _lector;
    std::optional<QString> _categoria;
    bool _construyendo = false;
    bool _borrandoBusqueda = false;
    QTimer _rejillaTrasRafaga;  // the grid of a search typed in a scanner's burst, once the keys stop
    QString _textoBuscar;       // kept across a rebuild

    QLineEdit* _buscar = nullptr;
    QToolButton* _borrarBusqueda = nullptr;
    QLabel* _teclaF2 = nullptr;
    FilaDeslizable* _filaChips = nullptr;
    QStringList _chipsMostrados;
    bool _chipsHechos = false;
    QStackedWidget* _resultados = nullptr;
    QWidget* _rejilla = nullptr;
    QScrollArea* _scrollRejilla = nullptr;
    QList<Producto> _productosMostrados;
    bool _rejillaHecha = false;
    bool _porPartes = false;
    QList<Producto> _tarjetasPorHacer;
    void hacerTarjetas(qsizetype cuantas);
    QWidget* _vacioCatalogo = nullptr;
    QString _claveVacio;
};
