#pragma once
// Brand palettes, the fixed colours of the light look and the application style sheet built from both and
// from the scale.
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QApplication;

// Fixed colours of the interface, the same on every screen.
namespace colores {
inline const QColor texto{0xFF1C2128u};
inline const QColor secundario{0xFF5A626Cu};
inline const QColor borde{0xFFD8DCE2u};
inline const QColor fondoPagina{0xFFF5F6F8u};
inline const QColor neutro{0xFFEEF0F3u};
inline const QColor foco{0xFF0B57A4u};
inline const QColor peligro{0xFFB3261Eu};
inline const QColor infoTexto{0xFF0B57A4u}, infoFondo{0xFFE3EEFAu};
inline const QColor alertaTexto{0xFF8A5100u}, alertaFondo{0xFFFFF1D6u};
inline const QColor errorTexto{0xFFB3261Eu}, errorFondo{0xFFFCE8E6u};
inline const QColor okTexto{0xFF17773Au}, okFondo{0xFFE3F3E8u};
inline const QColor deshabilitadoFondo{0xFFDDE0E5u};
inline const QColor contorno{0xFF8A939Eu}, contornoDeshabilitado{0xFFE1E4E8u};
inline const QColor barraMensajes{0xFF1C2128u};

// a blended toward b by t (0 = a, 1 = b), alpha included.
QColor mezclar(const QColor& a, const QColor& b, double t);
// c with its alpha set to the fraction opacidad.
QColor conOpacidad(QColor c, double opacidad);
}  // namespace colores

struct PaletaMarca {
    QString id;
    QString nombre;
    QColor marca;
    QColor hover;
    QColor suave;

    static const QList<PaletaMarca>& todas();
    // An unknown id, or none, gives the first palette (naranjo).
    static const PaletaMarca& porId(const std::optional<QString>& id);
};

// Notifies palette changes, so the style sheet and painted widgets follow at once.
class AvisoColores : public QObject {
    Q_OBJECT
signals:
    void cambio();
};

// The process-wide current palette. Only the application state sets it.
class Colores {
public:
    static const PaletaMarca& paleta() { return *_paleta; }
    static QColor marca() { return _paleta->marca; }
    static QColor marcaHover() { return _paleta->hover; }
    static QColor marcaSuave() { return _paleta->suave; }
    static void poner(const PaletaMarca& paleta);
    static AvisoColores& avisos();

private:
    static const PaletaMarca* _paleta;
};

namespace tema {
// The application style sheet for the current palette and scale.
QString construirTema();
// Loads the fonts, sets the style, palette and style sheet on app, and regenerates them whenever the
// palette or the scale changes.
void instalar(QApplication& app);
// Family name actually available for the icon font.
QString familiaIconos();
}  // namespace tema
