/*
 * Declares the screen widget and the state it keeps between refreshes: filters, selection, query
 * key, pending import and the widgets that show them. Operations that may wait are QCoro
 * coroutines and take their arguments by value, so the arguments stay valid after a suspension;
 * the rest are plain calls. A view can stand in place of the list, and the screen tracks it
 * through guarded pointers. The public accessors expose this state for reading, while the refresh
 * steps stay private.
 */
#pragma once
// The inventory section: the product list with its filters, order and side panel (editor for an administrator,
// read-only card for anyone else), the shop catalogue view, the spreadsheet downloads and the import preview.
#include "estado.h"
#include "excel/importar.h"
#include "modelos.h"
#include "pantallas/importacion.h"
#include "pantallas/tabla_productos.h"
#include "pantallas/vista_catalogo.h"

#include <QCoroTask>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPainter;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;
class QVariantAnimation;
class ListaProductos;
class TablaProductos;
class AvisoEjemplos;
class ListaLarga;
class Panel;
class IconoProducto;

// The spreadsheets the inventory hands out.
enum class Descarga { misProductos, catalogo, plantilla };
QString textoDescarga(Descarga d);

class PantallaInventario : public QWidget {
    Q_OBJECT
public:
    // The screen keeps estado as a reference, so the EstadoApp must outlive it.
    explicit PantallaInventario(EstadoApp& estado, QWidget* padre = nullptr);
    ~PantallaInventario() override;

    // Pairs the file with the result read from it. Both sit in a single optional, so they are set
    // and cleared together and a result cannot remain beside another file's name.
    struct Importacion {
        QString archivo;
        ResultadoImportacion resultado;
    };

    // --- operations ---
    QCoro::Task<bool> _puedeDescartar();
    QCoro::Task<void> _seleccionar(QString id);
    QCoro::Task<void> _nuevo();
    QCoro::Task<void> _cerrarPanel();
    QCoro::Task<void> _cambiarPanel(std::optional<QString> id, bool creando);
    void _guardado(const Producto& producto);
    void _eliminado(const Producto& producto);
    void _limpiarFiltros();
    QCoro::Task<void> _abrirCatalogo();
    QCoro::Task<void> _abrirCategorias();
    QCoro::Task<void> _abrirUnidades();
    // Takes a factory rather than a finished widget, so the window is created only when the
    // operation calls it, with the parent context and the state passed in at that moment.
    QCoro::Task<void> _abrirLista(std::function<QWidget*(QWidget* contexto, EstadoApp&)> construir);
    QCoro::Task<void> _borrarEjemplos();
    void _descargar(Descarga d);
    // tarea is a function that returns a task, not a task already made. A QCoro task starts
    // running as soon as its coroutine is called, so passing the function leaves the start of the
    // work to this method.
    QCoro::Task<void> _guardarExcel(QString nombre, std::function<QCoro::Task<QByteArray>()> tarea, QString palabra);
    QCoro::Task<void> _elegirExcel();
    QCoro::Task<void> _aplicarImportacion(bool soloBuenas = false);
    void _cambiarOrden(OrdenProductos orden);

    // --- what is shown (tests) ---
    QLineEdit* busqueda() const { return _busqueda; }
    QComboBox* comboCategoria() const { return _combo; }
    QPushButton* chipStockBajo() const { return _chipStockBajo; }
    QPushButton* chipInactivos() const { return _chipInactivos; }
    QPushButton* botonLimpiar() const { return _limpiar; }
    QPushButton* botonOrden() const { return _botonOrden; }
    QPushButton* botonCargar() const { return _botonCargar; }
    QPushButton* botonDescargar() const { return _botonDescargar; }
    QMenu* menuOrden() const { return _menuOrden; }
    QLabel* conteo() const { return _conteo; }
    // Can be null: the table is held by a QPointer that starts empty and clears itself when the
    // widget is destroyed. The same holds for vacio() and panelLateral(), so test the result
    // before using it.
    TablaProductos* tabla() const { return _tabla; }
    AvisoEjemplos* avisoEjemplos() const { return _avisoEjemplos; }
    QWidget* vacio() const { return _vacio; }
    QWidget* panelLateral() const { return _panelLateral; }
    // The view now shown in place of the list, if it is that one.
    VistaImportacion* vistaImportacion() const {
        // Having built an import view is not enough; it must also be the one in _vistaModo. With
        // the catalogue in _vistaModo the comparison fails and this gives null, even if the import
        // view still exists.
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
    // Only stores the flag; it neither refreshes the screen nor emits a signal.
    void ponerCambios(bool c) { _cambios = c; }
    const std::optional<QString>& claveConsulta() const { return _clave; }
    int consultas() const { return _consultas; }

    // Runs the coalesced refresh now (tests).
    void refrescarAhora() { refrescar(); }

private:
    void refrescar();
    void construirLista();
    void refrescarLista();
    void consultar(const QString& clave, OrdenProductos orden);
    std::optional<QString> categoriaEfectiva() const;
    bool filtrosActivos() const;
    bool esAdmin() const;
    void ponerModo(QWidget* w);
    void actualizarCombo();
    void actualizarVacio(bool admin, bool filtros);
    void actualizarPanel(bool admin);
    void ajustarPanelLateral();
    void actualizarBotonCargar();

    EstadoApp& _estado;
    // A copy of this pointer stays readable after the screen is destroyed, which a plain bool
    // member would not.
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);

    // State of the screen.
    std::optional<QString> _filtroCategoria;
    bool _soloStockBajo = false;
    bool _incluirInactivos = false;
    std::optional<QString> _seleccionado;
    bool _creando = false;
    int _nuevos = 0;
    bool _cambios = false;
    int _recargas = 0;
    // An empty optional differs from every string, even an empty one, so the first key compared
    // with it counts as new.
    std::optional<QString> _clave;
    QStringList _categorias;
    qint64 _stockBajo = 0;
    std::shared_ptr<ListaProductos> _productos;
    std::optional<Importacion> _importacion;
    int _generacionImportacion = 0;
    bool _leyendo = false;
    bool _enCatalogo = false;
    int _consultas = 0;

    // Widgets.
    QStackedLayout* _pila = nullptr;
    QWidget* _vistaLista = nullptr;
    // Guarded because a view may be destroyed while this pointer still refers to it; it then reads
    // as null instead of dangling.
    QPointer<QWidget> _vistaModo;
    QPointer<VistaImportacion> _vistaImportacion;
    // Starts at -1 while _generacionImportacion starts at 0, so the two differ until a view's
    // generation is recorded.
    int _generacionVista = -1;
    QPointer<VistaCatalogo> _vistaCatalogo;
    QLineEdit* _busqueda = nullptr;
    QAction* _borrarBusqueda = nullptr;
    QComboBox* _combo = nullptr;
    QStringList _comboCategorias;
    std::optional<QString> _comboValor;
    bool _comboHecho = false;
    QPushButton* _chipStockBajo = nullptr;
    QPushButton* _chipInactivos = nullptr;
    QPushButton* _limpiar = nullptr;
    QPushButton* _botonCargar = nullptr;
    QPushButton* _botonDescargar = nullptr;
    QVariantAnimation* _giro = nullptr;
    QMenu* _menuOrden = nullptr;
    QMenu* _menuDescargas = nullptr;
    QPushButton* _botonOrden = nullptr;
    QLabel* _conteo = nullptr;
    AvisoEjemplos* _avisoEjemplos = nullptr;
    QHBoxLayout* _filaContenido = nullptr;
    Panel* _panelTabla = nullptr;
    QVBoxLayout* _zonaTabla = nullptr;
    QPointer<TablaProductos> _tabla;
    QPointer<QWidget> _vacio;
    QString _claveVacio;
    QPointer<QWidget> _panelLateral;
    QString _clavePanel;
};
