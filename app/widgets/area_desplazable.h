#pragma once
// The scroll areas of the screens: no frame and no background of their own, so the page or panel behind them
// shows through.
class QScrollArea;
class QWidget;

namespace area_desplazable {
// Takes a scroll area's frame and its own background away (its style sheet's and its viewport's).
void transparente(QScrollArea* area);
// A new transparent area for content that can grow taller than its place (many lines, or a large zoom on a
// small window): it sizes its widget to its width and never scrolls sideways.
QScrollArea* vertical(QWidget* padre = nullptr);
// The one child of a page that scrolls as a whole: a transparent area that fills it edge to edge.
QScrollArea* llenando(QWidget* pagina);
}  // namespace area_desplazable
