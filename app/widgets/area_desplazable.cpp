/*
 * Creates scroll areas that let the background behind them show, all through transparente().
 */
#include "widgets/area_desplazable.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace area_desplazable {
void transparente(QScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
}

QScrollArea* vertical(QWidget* padre) {
    auto* area = new QScrollArea(padre);
    area->setWidgetResizable(true);
    // With the widget resized to the area, content has to fit the width, since no sideways bar is
    // offered.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transparente(area);
    return area;
}

QScrollArea* llenando(QWidget* pagina) {
    // Installs the page's layout, so the page must not have one already.
    auto* exterior = new QVBoxLayout(pagina);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(pagina);
    area->setWidgetResizable(true);
    transparente(area);
    exterior->addWidget(area);
    return area;
}
}  // namespace area_desplazable
