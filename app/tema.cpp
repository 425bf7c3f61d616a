/*
 * Keeps the brand palette in use and turns it, together with the scale in Escala, into the
 * application's look: a Fusion-based style, a QPalette, a font and one style sheet. tema::instalar
 * sets this up on a living QApplication and connects the change signals of Escala and Colores,
 * after which each change runs aplicar again and rebuilds the whole sheet. The palette in use is a
 * static pointer into the list of PaletaMarca::todas(), shared by the whole process and changed
 * through Colores::poner.
 */
#include "tema.h"

#include "escala.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace colores {
// Moves each channel, alpha included, from a towards b: t = 0 gives a and t = 1 gives b. A channel
// of 200 mixed with 0 at t = 0.15 becomes 170. t is not clamped, so callers must keep it between 0
// and 1.
QColor mezclar(const QColor& a, const QColor& b, double t) {
    auto m = [t](double x, double y) { return qRound(x + (y - x) * t); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()), m(a.alpha(), b.alpha()));
}
// Replaces the alpha the colour had instead of multiplying it; 0.04 gives an alpha of 10 out of
// 255.
QColor conOpacidad(QColor c, double opacidad) {
    c.setAlphaF(static_cast<float>(opacidad));
    return c;
}
}  // namespace colores

// Built on the first call and constant afterwards, so references and pointers to its elements stay
// valid for the rest of the run. The order matters, because the first entry is the default
// palette.
const QList<PaletaMarca>& PaletaMarca::todas() {
    static const QList<PaletaMarca> lista = {
        {"naranjo", "Naranjo", QColor(0xFFC24A12u), QColor(0xFFA33D0Bu), QColor(0xFFFFF3ECu)},
        {"azul", "Azul", QColor(0xFF1F5BC4u), QColor(0xFF1A4CA5u), QColor(0xFFEFF4FBu)},
        {"petroleo", QStringLiteral("Petróleo"), QColor(0xFF0E6E66u), QColor(0xFF0C5C56u), QColor(0xFFEEF5F4u)},
        {"morado", "Morado", QColor(0xFF6A3FC9u), QColor(0xFF5935A9u), QColor(0xFFF5F2FBu)},
        {"frambuesa", "Frambuesa", QColor(0xFFB8215Au), QColor(0xFF9B1C4Cu), QColor(0xFFFAEFF3u)},
        {"oliva", "Oliva", QColor(0xFF4D6B12u), QColor(0xFF415A0Fu), QColor(0xFFF3F5EEu)},
        {"cafe", QStringLiteral("Café"), QColor(0xFF8A4B22u), QColor(0xFF743F1Du), QColor(0xFFF7F2F0u)},
        {"grafito", "Grafito", QColor(0xFF2E3A47u), QColor(0xFF27313Cu), QColor(0xFFF0F1F2u)},
    };
    return lista;
}

// An absent or unknown id falls back to the first palette, so the caller always gets a usable one.
const PaletaMarca& PaletaMarca::porId(const std::optional<QString>& id) {
    const auto& lista = todas();
    if (id)
        for (const auto& p : lista)
            if (p.id == *id)
                return p;
    return lista.front();
}

// Runs during static initialisation. The list is a static inside todas(), so this call builds it
// if nothing has yet, whatever the order of initialisation between source files.
const PaletaMarca* Colores::_paleta = &PaletaMarca::todas().front();

// Stores the address, not a copy, so the argument must outlive its use: pass an element of todas()
// or the result of porId. The comparison is by address too, and choosing the palette already in
// use emits nothing, which spares a full rebuild of the theme.
void Colores::poner(const PaletaMarca& paleta) {
    if (_paleta == &paleta)
        return;
    _paleta = &paleta;
    // Emitted after the pointer has moved, so that the slots already work with the new palette.
    emit avisos().cambio();
}

AvisoColores& Colores::avisos() {
    static auto* unico = new AvisoColores;  // process-wide, never destroyed
    return *unico;
}

namespace tema {
namespace {
// Opaque colours become #rrggbb. The others need the rgba() form to keep their transparency, with
// alpha as a number from 0 to 255.
QString hex(const QColor& c) {
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Tooltips appear after 500 ms; the rest is the platform's Fusion look under the style sheet.
class EstiloTarvo : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style passed to it.
    EstiloTarvo() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        // 0x2022 is 8226, the same character the style sheet sets for QLineEdit.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;  // "•"
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Runs at installation and again after each change of scale or brand, so whatever depends on
// either belongs here. It starts from the current palette, which leaves the roles not set below as
// they were.
void aplicar(QApplication& app) {
    QPalette p = app.palette();
    p.setColor(QPalette::Window, colores::fondoPagina);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::WindowText, colores::texto);
    p.setColor(QPalette::Text, colores::texto);
    p.setColor(QPalette::ButtonText, colores::texto);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::PlaceholderText, colores::secundario);
    p.setColor(QPalette::Highlight, Colores::marca());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, colores::texto);
    p.setColor(QPalette::ToolTipText, Qt::white);
    app.setPalette(p);
    app.setFont(fuente(16));
    // The sheet holds finished pixel sizes and colours, so it has to be built again to follow a
    // change.
    app.setStyleSheet(construirTema());
}
}  // namespace

// The answer is worked out once and kept, so a font installed later is not noticed. It needs the
// application object to exist, because it asks QFontDatabase.
QString familiaIconos() {
    static const QString familia = [] {
        const QString nombre = QStringLiteral("Material Icons");
        if (QFontDatabase::families().contains(nombre))
            return nombre;
        // Not registered with the system's font configuration: load the file the package installs.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        // If the file could not be loaded, id is -1 and the list is empty; the plain name is then
        // returned and Qt picks a substitute font.
        const auto familias = QFontDatabase::applicationFontFamilies(id);
        return familias.isEmpty() ? nombre : familias.front();
    }();
    return familia;
}

// Builds the sheet from the palette and scale of the moment and changes nothing itself. Where two
// rules carry the same weight the later one wins, so the order of the blocks matters.
QString construirTema() {
    // Text sizes follow both the general scale and the text scale: 16 at 1.25 and 1.2 gives 24px.
    // Other lengths go through px() in the next helper.
    auto t = [](double n) { return QString::number(qRound(n * Escala::instancia().valor() *
                                                           Escala::instancia().texto())) + "px"; };
    auto l = [](double n) { return QString::number(px(n)) + "px"; };
    const QString marca = hex(Colores::marca()), hover = hex(Colores::marcaHover()),
                  suave = hex(Colores::marcaSuave());
    QString s;
    s += QStringLiteral("QWidget { font-family: \"Inter\"; font-size: %1; color: %2; }\n")
             .arg(t(16), hex(colores::texto));
    // Selectors in brackets match dynamic properties of a widget. Qt reads them when it polishes
    // the widget, so a property changed later needs a repolish to show.
    s += QStringLiteral("QWidget[fondo=\"pagina\"] { background: %1; }\n").arg(hex(colores::fondoPagina));
    // Text styles of labels, named by role.
    s += QStringLiteral("QLabel[estilo=\"titulo\"] { font-size: %1; font-weight: 700; }\n").arg(t(24));
    s += QStringLiteral("QLabel[estilo=\"tituloMedio\"] { font-size: %1; font-weight: 600; }\n").arg(t(18));
    s += QStringLiteral("QLabel[estilo=\"tituloPequeno\"] { font-size: %1; font-weight: 600; }\n").arg(t(16));
    s += QStringLiteral("QLabel[estilo=\"secundario\"] { font-size: %1; color: %2; }\n")
             .arg(t(14), hex(colores::secundario));
    s += QStringLiteral("QLabel[estilo=\"error\"] { font-size: %1; font-weight: 600; color: %2; }\n")
             .arg(t(14), hex(colores::peligro));
    s += QStringLiteral("QLabel[estilo=\"etiquetaCampo\"] { font-size: %1; color: %2; }\n")
             .arg(t(16), hex(colores::secundario));
    // Text fields.
    s += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit { background: white; border: 1px solid %1; border-radius: %2;"
             " padding: %3 %4; selection-background-color: %5; selection-color: white; }\n"
             "QLineEdit { lineedit-password-character: 8226; }\n"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 3px solid %6; padding: %7 %8; }\n"
             "QLineEdit[error=\"true\"] { border: 2px solid %9; padding: %10 %11; }\n")
             .arg(hex(colores::borde), l(8), l(10), l(12), marca, hex(colores::foco))
             .arg(QString::number(std::max(0, px(10) - 2)) + "px", QString::number(std::max(0, px(12) - 2)) + "px",
                  hex(colores::peligro), QString::number(std::max(0, px(10) - 1)) + "px",
                  QString::number(std::max(0, px(12) - 1)) + "px");
    // A field with both states needs its own rule to keep the danger colour while focused. Border
    // and padding add up to the same in every state: with px(10) at 10 that is 1+10 normally, 2+9
    // with an error and 3+8 with the focus, so the field does not change size. The lower limit of
    // 0 prevents negative padding at small scales.
    s += QStringLiteral("QLineEdit[error=\"true\"]:focus { border: 3px solid %1; padding: %2 %3; }\n")
             .arg(hex(colores::peligro), QString::number(std::max(0, px(10) - 2)) + "px",
                  QString::number(std::max(0, px(12) - 2)) + "px");
    // Buttons. Their focus policy is Qt::TabFocus, so ":focus" is keyboard focus only. A button is measured
    // without the focus, so the ring takes its width from the padding, never from the caption's room: the
    // border plus the padding stay the same in both states. The border is the only ring: the style's own focus
    // frame would be drawn inside it, over the caption.
    auto menos = [](double n, int borde) { return QString::number(std::max(0, px(n) - borde)) + "px"; };
    // With px(16) at 16 the sides measure 1+15 normally and 3+13 with the focus. The first arg()
    // call fills %1 to %9 and the second %10 and %11, so a new value must keep this numbering.
    s += QStringLiteral(
             "QPushButton { border-radius: %1; font-size: %2; font-weight: 600; min-height: %3; min-width: %4;"
             " padding: 0 %5; background: white; color: %6; border: 1px solid %7; outline: none; }\n"
             "QPushButton:focus { border: 3px solid %8; padding: 0 %11; }\n"
             "QPushButton:disabled { color: %9; border-color: %10; }\n")
             .arg(l(8), t(16), l(48), l(64), menos(16, 1), hex(colores::texto), hex(colores::contorno),
                  hex(colores::foco), hex(colores::secundario))
             .arg(hex(colores::contornoDeshabilitado), menos(16, 3));
    // The 3px border is there from the start but transparent, so the focus only has to colour it.
    // Both types first receive the brand background; the rule for "peligro" weighs the same and
    // must come later to replace it. Its hover colour is the danger colour mixed 15% towards
    // black.
    s += QStringLiteral(
             "QPushButton[tipo=\"principal\"], QPushButton[tipo=\"peligro\"] { background: %1; color: white;"
             " border: 3px solid transparent; padding: 0 %2; font-weight: 700; }\n"
             "QPushButton[tipo=\"principal\"]:hover, QPushButton[tipo=\"principal\"]:pressed { background: %3; }\n"
             "QPushButton[tipo=\"peligro\"] { background: %4; }\n"
             "QPushButton[tipo=\"peligro\"]:hover, QPushButton[tipo=\"peligro\"]:pressed { background: %5; }\n"
             "QPushButton[tipo=\"principal\"]:focus, QPushButton[tipo=\"peligro\"]:focus"
             " { border: 3px solid %6; padding: 0 %2; }\n"
             "QPushButton[tipo=\"principal\"]:disabled, QPushButton[tipo=\"peligro\"]:disabled"
             " { background: %7; color: %8; border-color: transparent; }\n")
             .arg(marca, menos(16, 3), hover, hex(colores::peligro),
                  hex(colores::mezclar(colores::peligro, Qt::black, 0.15)), hex(colores::texto),
                  hex(colores::deshabilitadoFondo), hex(colores::secundario));
    // Same principle with a 2px ring, 2+14 in both states. The placeholders are not in reading
    // order: %4 is the hover background and %5 the padding.
    s += QStringLiteral(
             "QPushButton[tipo=\"texto\"] { background: transparent; border: 2px solid transparent; color: %1;"
             " min-height: %2; min-width: %3; padding: 0 %5; }\n"
             "QPushButton[tipo=\"texto\"]:hover { background: %4; }\n"
             "QPushButton[tipo=\"texto\"]:focus { border: 2px solid %1; padding: 0 %5; }\n")
             .arg(hex(colores::foco), l(44), l(48), hex(colores::conOpacidad(colores::texto, 0.04)), menos(16, 2));
    // %2 serves both minimum sides. The selector also matches classes derived from QToolButton,
    // among them a text field's inner buttons; their rule further down has equal weight and must
    // stay after this one.
    s += QStringLiteral(
             "QToolButton { border: none; border-radius: %1; min-width: %2; min-height: %2; background: transparent; }\n"
             "QToolButton:hover { background: %3; }\n"
             "QToolButton:focus { border: 3px solid %4; }\n")
             .arg(l(8), l(44), hex(colores::conOpacidad(colores::texto, 0.04)), hex(colores::foco));
    // A text field's own buttons (clear) are placed by the field for its icon size, centred on its height; the
    // touch-size minimum above would stretch them downwards from there.
    s += QStringLiteral("QLineEdit { icon-size: %1; }\nQLineEditIconButton { min-width: 0; min-height: 0; }\n").arg(l(20));
    s += QStringLiteral("QToolTip { background: %1; color: white; border: none; font-size: %2; padding: %3; }\n")
             .arg(hex(colores::texto), t(14), l(6));
    // Equal minimum and maximum heights fix the bar's thickness, and a radius of half that height
    // rounds its ends.
    s += QStringLiteral(
             "QProgressBar { background: %1; border: none; border-radius: %2; max-height: %3; min-height: %3; }\n"
             "QProgressBar::chunk { background: %4; border-radius: %2; }\n")
             .arg(suave, l(5), l(10), marca);
    // The line stays 1px thick at any scale.
    s += QStringLiteral("QFrame[divisor=\"true\"] { background: %1; max-height: 1px; border: none; }\n")
             .arg(hex(colores::borde));
    return s;
}

// Call it once the QApplication exists. The icon font is registered and the style set before
// aplicar puts the palette, font and sheet on top. A repeated call sets a new style and applies
// the theme again, but the flag prevents a second pair of connections, which would rebuild the
// theme twice for each change.
void instalar(QApplication& app) {
    familiaIconos();
    app.setStyle(new EstiloTarvo);
    aplicar(app);
    static bool conectado = false;
    if (!conectado) {
        conectado = true;
        // With app as the context object the connection ends when app is destroyed, so the
        // captured reference is not used after that.
        QObject::connect(&Escala::instancia(), &Escala::cambio, &app, [&app] { aplicar(app); });
        QObject::connect(&Colores::avisos(), &AvisoColores::cambio, &app, [&app] { aplicar(app); });
    }
}
}  // namespace tema
