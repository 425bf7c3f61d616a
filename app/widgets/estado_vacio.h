/*
 * A notice with icon, title, optional detail and action in a scrollable column; each resize refits
 * the detail's minimum width to the room.
 */
#pragma once
#include "widgets/iconos.h"

#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;

class EstadoVacio : public QWidget {
    Q_OBJECT
public:
    EstadoVacio(Icono icono, const QString& titulo, std::optional<QString> detalle = std::nullopt,
                QWidget* accion = nullptr, QWidget* padre = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void anchoDetalle();
    /* Stays null without a detail, and anchoDetalle then does nothing. */
    QLabel* _detalle = nullptr;
    QScrollArea* _desplazable = nullptr;
};
