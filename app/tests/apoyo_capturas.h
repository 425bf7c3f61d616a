#pragma once
// Screenshots of the screens, and the layout check every screenshot runs: each visible widget's drawn text
// fits the space it is given, no two laid-out siblings overlap, no laid-out child is cut by its parent, and
// no scroll area scrolls sideways. The check sees painted texts too: every widget is rendered on its own into
// a device that records the text it draws, where it draws it and the clip in force.
//
// Marks a widget can carry (dynamic properties):
//   "recorta" = true        the widget may shorten its text with an ellipsis (what it draws must still fit);
//   "desplazaLados" = true  the scroll area may scroll sideways.
#include <QString>
#include <QStringList>
#include <QWidget>

namespace prueba_capturas {
// The faults of the layout of raiz (a window, or any widget with its children), each naming the widget and
// its text. Empty when the layout is sound. Among the faults: a scroll area whose content is wider than its
// view, so cut at the right edge with no sideways bar to show it.
QStringList revisarDisposicion(QWidget* raiz);

// The same check at zoom 0.8, 1.0 and 1.6 on the window's present size, then the zoom it had; a fault is a
// test failure naming the state, size, zoom, widget and text.
void revisarEnZooms(QWidget* ventana, const QString& estado, bool conZooms = true);

// Saves ventana as <build>/<carpeta>/<nombre>.png and runs the check on it: at the three zooms, or only at
// the present one for a state a change of zoom would not keep (the register builds itself again).
void guardar(QWidget* ventana, const QString& carpeta, const QString& nombre, bool conZooms = true);
}  // namespace prueba_capturas
