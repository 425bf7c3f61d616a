#pragma once
// The inventory section: the product list with its filters, order and side panel (editor for an administrator,
// read-only card for anyone else), the shop catalogue view, the spreadsheet downloads and the import preview.
// The screen holds what is chosen and queried and runs what is asked; its parts draw it (see
// vista_lista_inventario.h).
#include "estado.h"
#include "excel/importar.h"
#include "modelos.h"
#include "pantallas/inventario/importacion.h"
#include "pantallas/inventario/menu_descargas.h"
#include "pantallas/inventario/vista_catalogo.h"
#include "pantallas/marco/marco_comun.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedLayout;
class AvisoEjemplos;
class ListaProductos;
class QTimer;
class TablaProductos;
class VistaListaInventario;

class PantallaInventario : public QWidget, public PiezasPorConstruir {
    Q_OBJECT
public:
    // The rest of a list's order read after its first pages: entries per stretch and the pause between stretches
    // (a stretch is a few milliseconds when the index is not in the cache yet).
    static constexpr qsizetype kCompletarFilas = 2000;
    static constexpr int kCompletarCada = 10;

    explicit PantallaInventario(EstadoApp& estado, QWidget* padre = nullptr);
    // Made without its parts, to be built a piece per call of construirPieza (the list page's parts, then its
    // first query): the frame builds it between the frames of the switch that brings it, and shows it once whole.
    struct PorPiezas {};
    PantallaInventario(EstadoApp& estado, PorPiezas, QWidget* padre = nullptr);
    ~PantallaInventario() override;
    // Builds the next piece; false once the screen is whole (at once for one made whole).
    bool construirPieza() override;

    struct Importacion {
        QString archivo;
        ResultadoImportacion resultado;
    };

    // Shows this product in the side panel, once unsaved edits of another may be left.
    QCoro::Task<void> seleccionar(QString id);
    // Closes the side panel, once unsaved edits may be left.
    QCoro::Task<void> cerrarPanel();
    // What the side panel's editor reports: a product stored (created or changed) or deleted.
    void productoGuardado(const Producto& producto);
    void productoEliminado(const Producto& producto);

    // --- what is shown (tests) ---
    QLineEdit* busqueda() const;
    QComboBox* comboCategoria() const;
    QPushButton* chipStockBajo() const;
    QPushButton* chipInactivos() const;
    QPushButton* botonLimpiar() const;
    QPushButton* botonOrden() const;
    QPushButton* botonCargar() const;
    QPushButton* botonDescargar() const;
    QMenu* menuOrden() const;
    QLabel* conteo() const;
    TablaProductos* tabla() const;
    AvisoEjemplos* avisoEjemplos() const;
    QWidget* vacio() const;
    QWidget* panelLateral() const;
    // The view now shown in place of the list, if it is that one.
    VistaImportacion* vistaImportacion() const {
        return _vistaModo && _vistaModo == _vistaImportacion ? _vistaImportacion.data() : nullptr;
    }
    VistaCatalogo* vistaCatalogo() const {
        return _vistaModo && _vistaModo == _vistaCatalogo ? _vistaCatalogo.data() : nullptr;
    }
    const std::optional<Importacion>& importacion() const { return _importacion; }
    bool leyendo() const { return _leyendo; }
    const std::optional<QString>& seleccionado() const { return _seleccionado; }
    bool creando() const { return _creando; }
    bool cambios() const { return _cambios; }
    void ponerCambios(bool c) { _cambios = c; }
    const std::optional<QString>& claveConsulta() const { return _clave; }
    int consultas() const { return _consultas; }

    // Runs the coalesced refresh now (tests).
    void refrescarAhora() { refrescar(); }

private:
    void conectarLista();
    void refrescar();
    void refrescarLista();
    // The keys of the list the filters and `orden` ask for: the list's (with the data's revision) and its table's.
    std::pair<QString, QString> clavesLista(const OrdenProductos& orden) const;
    void consultar(const QString& clave, OrdenProductos orden);
    std::optional<QString> categoriaEfectiva() const;
    bool filtrosActivos() const;
    bool esAdmin() const;
    void ponerModo(QWidget* w);
    QWidget* crearVacio(bool admin, bool filtros);
    void actualizarPanel(bool admin);

    // What is asked (inventario_acciones.cpp).
    QCoro::Task<bool> puedeDescartar();
    QCoro::Task<void> nuevo();
    QCoro::Task<void> cambiarPanel(std::optional<QString> id, bool creando);
    void limpiarFiltros();
    QCoro::Task<void> abrirCatalogo();
    QCoro::Task<void> abrirCategorias();
    QCoro::Task<void> abrirUnidades();
    QCoro::Task<void> abrirLista(std::function<QWidget*(QWidget* contexto, EstadoApp&)> construir);
    QCoro::Task<void> borrarEjemplos();
    void descargar(Descarga d);
    QCoro::Task<void> guardarExcel(QString nombre, std::function<QCoro::Task<QByteArray>()> tarea, QString palabra);
    QCoro::Task<void> elegirExcel();
    QCoro::Task<void> aplicarImportacion(bool soloBuenas = false);
    void cambiarOrden(OrdenProductos orden);

    EstadoApp& _estado;
    // How far the screen is built: the list page's parts, its signals and place, its first query, its table.
    enum class Armado { vista, senales, consulta, tabla, entera };
    Armado _armado = Armado::vista;
    // A list read (in a piece of its own) and not yet shown: the next refresh shows it as newly read.
    bool _leidaSinMostrar = false;

    // What is chosen.
    bool _soloStockBajo = false;
    bool _incluirInactivos = false;
    std::optional<QString> _seleccionado;
    bool _creando = false;
    int _nuevos = 0;
    bool _cambios = false;
    int _recargas = 0;
    bool _enCatalogo = false;
    // What the last query found.
    std::optional<QString> _clave;
    QStringList _categorias;
    qint64 _stockBajo = 0;
    std::shared_ptr<ListaProductos> _productos;
    int _consultas = 0;
    // A list read from its first pages gets the rest of its order a stretch at a time between frames.
    QTimer* _completarOrden = nullptr;
    // The spreadsheet being loaded.
    std::optional<Importacion> _importacion;
    int _generacionImportacion = 0;
    bool _leyendo = false;

    // The pages: the list, or a view in its place.
    QStackedLayout* _pila = nullptr;
    VistaListaInventario* _vistaLista = nullptr;
    QPointer<QWidget> _vistaModo;
    QPointer<VistaImportacion> _vistaImportacion;
    int _generacionVista = -1;
    QPointer<VistaCatalogo> _vistaCatalogo;
};
