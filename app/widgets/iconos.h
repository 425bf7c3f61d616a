#pragma once
// The one icon set of the program: glyphs of the Material Design icon font, named by what they depict.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

class QAbstractButton;

class QLineEdit;
class QPainter;
class QToolButton;
class VistaIcono;

struct Icono {
    char16_t codigo = 0;
    const char* nombre = "";  // the glyph's name in the icon font
    constexpr bool operator==(const Icono& o) const { return codigo == o.codigo; }
    constexpr bool valido() const { return codigo != 0; }
    QString texto() const { return QString(QChar(codigo)); }
};

namespace iconos {
inline constexpr Icono info{0xe88f, "info_outline"};
inline constexpr Icono alerta{0xf083, "warning_amber"};
inline constexpr Icono error{0xe001, "error_outline"};
inline constexpr Icono okCirculo{0xe92d, "check_circle_outline"};
inline constexpr Icono check{0xe5ca, "check"};
inline constexpr Icono lapizContorno{0xf035, "mode_edit_outline"};
inline constexpr Icono masCirculo{0xe148, "add_circle_outline"};
// Product, category and unit editing.
inline constexpr Icono mas{0xe145, "add"};
inline constexpr Icono papelero{0xe872, "delete"};
inline constexpr Icono cerrar{0xe5cd, "close"};
inline constexpr Icono agregarFoto{0xe439, "add_a_photo"};
inline constexpr Icono etiquetaCategoria{0xe892, "label"};
inline constexpr Icono lupaMenos{0xe900, "zoom_out"};
inline constexpr Icono lupaMas{0xe8ff, "zoom_in"};
inline constexpr Icono caja{0xe1a1, "inventory_2"};
inline constexpr Icono excursionista{0xe50a, "hiking"};
inline constexpr Icono galleta{0xeaac, "cookie"};
inline constexpr Icono huella{0xe91d, "pets"};
inline constexpr Icono manoAlzada{0xe764, "back_hand"};
inline constexpr Icono caraBrillo{0xef4e, "face_retouching_natural"};
inline constexpr Icono tijeras{0xe14e, "content_cut"};
inline constexpr Icono paletaPintura{0xe40a, "palette"};
inline constexpr Icono paletaArtista{0xe3b7, "color_lens"};
inline constexpr Icono jabon{0xf1b2, "soap"};
inline constexpr Icono loto{0xeb4c, "spa"};
inline constexpr Icono granos{0xe3ea, "grain"};
inline constexpr Icono cama{0xefdf, "bed"};
inline constexpr Icono arbol{0xea63, "park"};
inline constexpr Icono pelota{0xea2f, "sports_soccer"};
inline constexpr Icono ollaHumeante{0xe7d3, "soup_kitchen"};
inline constexpr Icono jarabe{0xea87, "medication_liquid"};
inline constexpr Icono frascoPastillas{0xf033, "medication"};
inline constexpr Icono sanitizante{0xf21d, "sanitizer"};
inline constexpr Icono sol{0xe430, "wb_sunny"};
inline constexpr Icono manosLimpias{0xf21f, "clean_hands"};
inline constexpr Icono parche{0xe3f3, "healing"};
inline constexpr Icono termometro{0xf076, "thermostat"};
inline constexpr Icono coche{0xeb42, "child_friendly"};
inline constexpr Icono lapiz{0xe3c9, "edit"};
inline constexpr Icono varita{0xe663, "auto_fix_high"};
inline constexpr Icono libroAbierto{0xea19, "menu_book"};
inline constexpr Icono documento{0xe873, "description"};
inline constexpr Icono clip{0xe226, "attach_file"};
inline constexpr Icono bateriaCargando{0xe1a3, "battery_charging_full"};
inline constexpr Icono audifonos{0xf01f, "headphones"};
inline constexpr Icono parlante{0xe32d, "speaker"};
inline constexpr Icono celular{0xe32c, "smartphone"};
inline constexpr Icono mouse{0xe323, "mouse"};
inline constexpr Icono teclado{0xe312, "keyboard"};
inline constexpr Icono tarjetaMemoria{0xe623, "sd_card"};
inline constexpr Icono usb{0xe1e0, "usb"};
inline constexpr Icono colgador{0xf19e, "checkroom"};
inline constexpr Icono ropaLimpieza{0xea58, "dry_cleaning"};
inline constexpr Icono paraguas{0xf1ad, "umbrella"};
inline constexpr Icono esqui{0xe509, "downhill_skiing"};
inline constexpr Icono etiquetas{0xe41d, "style"};
inline constexpr Icono vasoCerveza{0xf1f3, "sports_bar"};
inline constexpr Icono copaVino{0xf1e8, "wine_bar"};
inline constexpr Icono botellaLicor{0xea60, "liquor"};
inline constexpr Icono copoNieve{0xeb3b, "ac_unit"};
inline constexpr Icono tazaCafe{0xe541, "local_cafe"};
inline constexpr Icono tazaTe{0xea1b, "emoji_food_beverage"};
inline constexpr Icono torta{0xe7e9, "cake"};
inline constexpr Icono croissant{0xea53, "bakery_dining"};
inline constexpr Icono hamburguesa{0xea61, "lunch_dining"};
inline constexpr Icono vaso{0xe544, "local_drink"};
inline constexpr Icono helado{0xea69, "icecream"};
inline constexpr Icono tostada{0xea54, "breakfast_dining"};
inline constexpr Icono bowlArroz{0xf1f5, "rice_bowl"};
inline constexpr Icono gota{0xe798, "water_drop"};
inline constexpr Icono comidaRapida{0xe57a, "fastfood"};
inline constexpr Icono lavadora{0xe54a, "local_laundry_service"};
inline constexpr Icono rollo{0xef6e, "receipt_long"};
inline constexpr Icono tazon{0xefef, "coffee"};
inline constexpr Icono platoCubiertos{0xe56c, "restaurant"};
inline constexpr Icono secado{0xf1b3, "dry"};
inline constexpr Icono sofa{0xe16b, "weekend"};
inline constexpr Icono llama{0xef55, "local_fire_department"};
inline constexpr Icono tarjetaRegalo{0xe8f6, "card_giftcard"};
inline constexpr Icono bateriaLlena{0xe1a4, "battery_full"};
inline constexpr Icono escoba{0xf0ff, "cleaning_services"};
inline constexpr Icono maletinMedico{0xf109, "medical_services"};
inline constexpr Icono ojo{0xe8f4, "visibility"};
inline constexpr Icono trabajadorCasco{0xea3d, "engineering"};
inline constexpr Icono mascarilla{0xf218, "masks"};
inline constexpr Icono oreja{0xe023, "hearing"};
inline constexpr Icono escudoCruz{0xe1d5, "health_and_safety"};
inline constexpr Icono ducha{0xf061, "shower"};
inline constexpr Icono wc{0xe63d, "wc"};
inline constexpr Icono lavamanos{0xf1b1, "wash"};
inline constexpr Icono cilindroGas{0xec13, "propane_tank"};
inline constexpr Icono olas{0xe176, "waves"};
inline constexpr Icono ampolleta{0xe0f0, "lightbulb"};
inline constexpr Icono linterna{0xf00b, "flashlight_on"};
inline constexpr Icono interruptor{0xe9f6, "toggle_on"};
inline constexpr Icono enchufePared{0xf1d4, "outlet"};
inline constexpr Icono enchufe{0xe63c, "power"};
inline constexpr Icono enchufeCable{0xf102, "electrical_services"};
inline constexpr Icono cable{0xefe6, "cable"};
inline constexpr Icono candado{0xe897, "lock"};
inline constexpr Icono llave{0xe73c, "key"};
inline constexpr Icono puerta{0xeffd, "door_front"};
inline constexpr Icono cadena{0xe157, "link"};
inline constexpr Icono escalera{0xf1a9, "stairs"};
inline constexpr Icono camion{0xe558, "local_shipping"};
inline constexpr Icono brocha{0xe3ae, "brush"};
inline constexpr Icono rodillo{0xe9b4, "imagesearch_roller"};
inline constexpr Icono rodilloPintura{0xe243, "format_paint"};
inline constexpr Icono matraz{0xea4b, "science"};
inline constexpr Icono cinta{0xe917, "donut_large"};
inline constexpr Icono gotero{0xe3b8, "colorize"};
inline constexpr Icono textura{0xe421, "texture"};
inline constexpr Icono disco{0xe019, "album"};
inline constexpr Icono taladro{0xf049, "precision_manufacturing"};
inline constexpr Icono serrucho{0xf1f8, "carpenter"};
inline constexpr Icono martillo{0xea59, "hardware"};
inline constexpr Icono martilloDestornillador{0xf10b, "handyman"};
inline constexpr Icono alicate{0xe869, "build"};
inline constexpr Icono huincha{0xe41c, "straighten"};
inline constexpr Icono escuadra{0xea49, "square_foot"};
inline constexpr Icono hexagono{0xeb39, "hexagon"};
inline constexpr Icono clavo{0xf10d, "push_pin"};
inline constexpr Icono fundacion{0xf200, "foundation"};
inline constexpr Icono paisaje{0xe3f7, "landscape"};
inline constexpr Icono ladrillos{0xe9b0, "grid_view"};
inline constexpr Icono fierro{0xe260, "linear_scale"};
inline constexpr Icono malla{0xe3ec, "grid_on"};
inline constexpr Icono techo{0xf201, "roofing"};
inline constexpr Icono bosque{0xea99, "forest"};
inline constexpr Icono capas{0xe53b, "layers"};
inline constexpr Icono llaveTubo{0xf107, "plumbing"};
inline constexpr Icono pala{0xea79, "agriculture"};
inline constexpr Icono pasto{0xf205, "grass"};
inline constexpr Icono bolsa{0xf1cc, "shopping_bag"};
inline constexpr Icono cajaHerramientas{0xf100, "home_repair_service"};
inline constexpr Icono espejo{0xe3c5, "crop_portrait"};
inline constexpr Icono juguete{0xe332, "toys"};
inline constexpr Icono computador{0xe30a, "computer"};
inline constexpr Icono calendarioCheck{0xe614, "event_available"};
inline constexpr Icono jardin{0xf089, "yard"};
inline constexpr Icono tienda{0xea12, "storefront"};
inline constexpr Icono carro{0xe8cc, "shopping_cart"};
inline constexpr Icono cruzFarmacia{0xe550, "local_pharmacy"};
inline constexpr Icono dispositivos{0xe1b1, "devices"};
// The application shell: start-up, login, frame.
inline constexpr Icono refrescar{0xe5d5, "refresh"};
inline constexpr Icono historial{0xe889, "history"};
inline constexpr Icono candadoAbierto{0xe898, "lock_open"};
inline constexpr Icono salir{0xe9ba, "logout"};
inline constexpr Icono entrar{0xea77, "login"};
inline constexpr Icono cajaRegistradora{0xf17e, "point_of_sale"};
inline constexpr Icono recibo{0xe8b0, "receipt"};
inline constexpr Icono personas{0xe7fb, "people"};
inline constexpr Icono relojCandado{0xef57, "lock_clock"};
inline constexpr Icono engranaje{0xe8b8, "settings"};
inline constexpr Icono nubeTachada{0xe2c1, "cloud_off"};
inline constexpr Icono nubeCheck{0xe2bf, "cloud_done"};
inline constexpr Icono nubeSubir{0xe2c3, "cloud_upload"};
inline constexpr Icono sincronizarProblema{0xe629, "sync_problem"};
inline constexpr Icono actualizar{0xe923, "update"};
inline constexpr Icono dedoTocando{0xe913, "touch_app"};
inline constexpr Icono flechaAdelante{0xe5c8, "arrow_forward"};
inline constexpr Icono copiar{0xe14d, "content_copy"};
inline constexpr Icono checkCirculo{0xe86c, "check_circle"};

// The icon font at a size in device-independent pixels (already scaled).
QFont fuente(double lado);
// The glyph centred in r, its size the smaller side of r.
void dibujar(QPainter& p, const QRectF& r, Icono icono, const QColor& color);
// A square pixmap of lado device-independent pixels (drawn at the screen's pixel ratio).
QPixmap pixmap(Icono icono, int lado, const QColor& color, qreal proporcion = 0);
// An icon for buttons: the glyph in color, and at 35 % opacity when disabled.
QIcon qicon(Icono icono, int lado, const QColor& color);
// Gives the button the icon at `lado` (before scaling) and draws it again at every change of scale: a picture
// drawn smaller than the icon size is never enlarged, so one drawn once stayed small after a zoom.
void ponerEnBoton(QAbstractButton* b, Icono icono, int lado, const QColor& color);
// A flat button showing only the glyph at 22 px, named for screen readers and the tooltip by `ayuda`; it takes
// focus from the keyboard only.
QToolButton* boton(Icono icono, const QColor& color, const QString& ayuda, QWidget* padre = nullptr);
// A glyph at the start of a text field (a search field's magnifier), tamano logical pixels, centred on the
// field's height whatever its size; the field's text begins after it.
VistaIcono* alInicio(QLineEdit* campo, Icono icono, double tamano, const QColor& color);
}  // namespace iconos

// The glyph as a widget comes along, for the screens that take it from here.
#include "widgets/vista_icono.h"
