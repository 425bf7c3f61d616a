#pragma once
// The inventory's menu of spreadsheets to download.
#include "estado.h"

#include <QMenu>
#include <QString>

// The spreadsheets the inventory hands out.
enum class Descarga { misProductos, catalogo, plantilla };
QString textoDescarga(Descarga d);

// The menu under "Descargar Excel": one entry per spreadsheet, each with a line on what it is for. Its entries
// are made again each time it opens (the catalogue's name follows the shop's line of business).
class MenuDescargas : public QMenu {
    Q_OBJECT
public:
    explicit MenuDescargas(EstadoApp& estado, QWidget* padre = nullptr);

signals:
    void descargar(Descarga d);

private:
    void llenar();
    EstadoApp& _estado;
};
