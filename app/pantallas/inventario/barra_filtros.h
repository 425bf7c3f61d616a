#pragma once
// The filter bar of a product list (the inventory's and the shop catalogue's): a search field with its clear
// button and a category drop-down, then the list's own filters; the row wraps when the width runs short.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QAction;
class QComboBox;
class QLayout;
class QLineEdit;

class BarraFiltros : public QWidget {
    Q_OBJECT
public:
    struct Opciones {
        QString nombreBusqueda;  // object name of the search field
        QString textoBusqueda;   // its placeholder and accessible name
        int anchoBusqueda = 340;
        QString nombreCombo;  // object name of the category drop-down
        int anchoCombo = 230;
        bool comboConFoco = false;  // the drop-down also takes the focus by a click
    };
    explicit BarraFiltros(Opciones opciones, QWidget* padre = nullptr);
    // Adds a filter of the list's own after the others.
    void agregar(QWidget* w);
    QLineEdit* busqueda() const { return _busqueda; }
    QComboBox* combo() const { return _combo; }
    QString texto() const;
    // The category chosen, even one no longer listed (the drop-down then shows "Todas").
    const std::optional<QString>& categoria() const { return _categoria; }
    // Forget the category, or that and the search, without telling.
    void quitarCategoria() { _categoria.reset(); }
    void limpiar();
    // Shows these categories with `valor` chosen, and the search's clear button while there is a search.
    void actualizar(const QStringList& categorias, const std::optional<QString>& valor);

signals:
    // The search text or the category changed.
    void cambio();

private:
    void construirBusqueda(const Opciones& o);
    void construirCombo(const Opciones& o);
    QLayout* _fila = nullptr;
    QLineEdit* _busqueda = nullptr;
    QAction* _borrarBusqueda = nullptr;
    QComboBox* _combo = nullptr;
    QStringList _categorias;
    std::optional<QString> _categoria;
};
