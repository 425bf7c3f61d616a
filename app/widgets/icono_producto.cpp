/*
 * Picks an icon and a colour pair for a product by searching fixed keyword tables, and paints the
 * product as a square with its photo or, failing that, the icon on a coloured tile. Matching is
 * plain substring search on normalised text and the first row that matches wins, so the order of
 * tables and rows is part of the result. The widget chooses its icon once, when built, but looks
 * up the colours at each paint of the tile. The photo is loaded within the scale callback set in
 * the constructor; painting only uses what that left behind.
 */
#include "widgets/icono_producto.h"

#include "dinero.h"
#include "escala.h"
#include "plataforma/archivos_nativo.h"
#include "tema.h"
#include "widgets/comunes.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace icono_producto {
namespace {
using namespace iconos;

// A row hits when one of its keys occurs in the searched text: the name for tablaB and tablaC, the
// category for tablaD.
struct Fila {
    // Keys must be spelled as normalizarTexto writes its output, since they are compared as they
    // stand. A space in a key counts too: it marks a word edge.
    QStringList claves;
    Icono icono;
};
struct FilaA {
    QStringList categorias;
    QStringList nombres;
    Icono icono;
};

// Finds parts of words as well: the key "electric" is found in "electricidad". An empty list gives
// false, while an empty key would match any text and hide the rows after it.
bool contieneAlguna(const QString& texto, const QStringList& claves) {
    for (const auto& c : claves)
        if (texto.contains(c))
            return true;
    return false;
}

// Category and name together.
const QList<FilaA>& tablaA() {
    // Tried before the other tables, for names that would mean something else there: "zapatilla"
    // in a "calzado" category gives excursionista, but without that category it falls through to
    // tablaC and gives enchufe. The snack row precedes the general food row, so "alimento snack"
    // for a dog gets galleta, not huella.
    static const QList<FilaA> t = {
        {{"calzado"}, {"zapatilla", "zapato", "botin", "sandalia", "bota"}, excursionista},
        {{"alimento perro", "alimento gato"}, {"snack"}, galleta},
        {{"alimento perro", "alimento gato"}, {"alimento"}, huella},
    };
    return t;
}

// Name: everyday goods.
const QList<Fila>& tablaB() {
    // Keys such as " ron " or " te " match whole words only: " te " is not found in "aceite".
    // Specific keys must stand above general ones: "chocolate caliente" hits the tazaCafe row
    // before "chocolate" can give galleta, and "toalla de papel" gives rollo before "toalla" gives
    // secado.
    static const QList<Fila> t = {
        {{"esmalte de unas", "removedor de esmalte", "manicure", "pedicure"}, manoAlzada},
        {{"labial", "maquillaje", "mascara de pestanas", "rimel", "sombra de ojos"}, caraBrillo},
        {{"corte de pelo", "peinado", "barba"}, tijeras},
        {{"tinte"}, paletaPintura},
        {{"shampoo", "acondicionador", "jabon"}, jabon},
        {{"crema hidratante", "crema facial", "crema corporal", "micelar", "serum"}, loto},
        {{"arena sanitaria", "arena para gato"}, granos},
        {{"collar", "correa", "arnes para"}, huella},
        {{"cama para"}, cama},
        {{"rascador"}, arbol},
        {{"pelota"}, pelota},
        {{"acero inoxidable", "comedero", "bebedero"}, ollaHumeante},
        {{"jarabe"}, jarabe},
        {{"paracetamol", "ibuprofeno", "loratadina", " mg ", "vitamina", "capsula"}, frascoPastillas},
        {{"alcohol gel"}, sanitizante},
        {{"protector solar", "bloqueador"}, sol},
        {{"pasta dental", "cepillo de dientes"}, manosLimpias},
        {{"curita", "gasa", "venda"}, parche},
        {{"termometro"}, termometro},
        {{"panal", "mamadera"}, coche},
        {{"lapiz", "destacador", "plumon"}, lapiz},
        {{"goma de borrar"}, varita},
        {{"lapices", "tempera", "block de dibujo", "acuarela"}, paletaArtista},
        {{"cuaderno", "libreta", "agenda"}, libroAbierto},
        {{"resma", "carpeta", "sobre "}, documento},
        {{"corchetera"}, clip},
        {{"cargador", "power bank"}, bateriaCargando},
        {{"audifono"}, audifonos},
        {{"parlante"}, parlante},
        {{"carcasa", "vidrio templado", "celular"}, celular},
        {{"mouse"}, mouse},
        {{"teclado"}, teclado},
        {{"pendrive", "microsd", "memoria"}, tarjetaMemoria},
        {{"usb"}, usb},
        {{"polera", "camisa", "blusa"}, colgador},
        {{"jeans", "pantalon", "short", "falda", "calcetin"}, ropaLimpieza},
        {{"poleron", "chaqueta", "parka", "cortaviento", "abrigo"}, paraguas},
        {{"gorro", "bufanda", "guantes de lana"}, esqui},
        {{"cinturon", "billetera", "cartera"}, etiquetas},
        {{"cerveza"}, vasoCerveza},
        {{"vino", "espumante"}, copaVino},
        {{"pisco", " ron ", "whisky", "vodka", "tequila", " gin "}, botellaLicor},
        {{"hielo"}, copoNieve},
        {{"espresso", "americano", "cappuccino", "latte", "mocaccino", "cafe", "chocolate caliente"}, tazaCafe},
        {{" te ", "infusion"}, tazaTe},
        {{"torta", "kuchen", "queque", "muffin", "brownie"}, torta},
        {{"marraqueta", "hallulla", "dobladita", " pan ", "croissant", "berlin"}, croissant},
        {{"empanada", "sandwich", "churrasco"}, hamburguesa},
        {{"alfajor", "galleta", "chocolate"}, galleta},
        {{"jugo", "limonada", "bebida", "agua mineral", "agua tonica", "leche"}, vaso},
        {{"yogur", "helado"}, helado},
        {{"queso", "jamon", "mantequilla"}, tostada},
        {{"arroz", "azucar", "fideo", "harina", "avena"}, bowlArroz},
        {{"aceite"}, gota},
        {{"papas fritas", "mani ", "snack", "ramitas"}, comidaRapida},
        {{"detergente", "suavizante"}, lavadora},
        {{"papel higienico", "toalla de papel", "servilleta"}, rollo},
        {{"taza", "vaso", "jarro"}, tazon},
        {{"plato", "cubierto", "olla", "sarten"}, platoCubiertos},
        {{"toalla", "sabana"}, secado},
        {{"cojin", "cortina", "alfombra"}, sofa},
        {{"vela", "aromatic"}, llama},
        {{"bolsa de regalo", "regalo", "peluche"}, tarjetaRegalo},
        {{"pilas"}, bateriaLlena},
    };
    return t;
}

// Name: hardware and building.
const QList<Fila>& tablaC() {
    // Reached only when tablaB has no hit, so "esmalte de unas" never gets to the "esmalte" of the
    // paint row. Order decides here as well: "rotomartillo" contains "martillo" and "sierra
    // circular" contains "sierra", so the taladro row with the longer words must come before the
    // martillo and serrucho rows.
    static const QList<Fila> t = {
        {{"pala para basura"}, escoba},
        {{"extintor", "detector de humo"}, llama},
        {{"botiquin"}, maletinMedico},
        {{"guante"}, manoAlzada},
        {{"lentes", "antiparra", "careta"}, ojo},
        {{"casco"}, trabajadorCasco},
        {{"mascarilla", "respirador"}, mascarilla},
        {{"protector auditivo", "tapon auditivo"}, oreja},
        {{"zapato", "bota"}, excursionista},
        {{"chaleco", "arnes", "cono", "cinta de peligro"}, escudoCruz},
        {{"llave de paso", "llave de jardin", "llave de gas", "llave para lavadora", "valvula", "monomando"}, gota},
        {{"ducha"}, ducha},
        {{"wc", "estanque", "porta rollo"}, wc},
        {{"lavaplatos", "lavamanos", "sifon", "desague"}, lavamanos},
        {{"regulador de gas", "calefactor", " gas "}, cilindroGas},
        {{"manguera", "regadera", "aspersor", "pistola de riego", "riego"}, olas},
        {{"estufa", "parafina", "lena", "carbon", "encendedor"}, llama},
        {{"ampolleta", "tubo led", "panel led", "plafon", "foco", "portalampara", "huincha led", "guirnalda",
          "equipo led"},
         ampolleta},
        {{"linterna"}, linterna},
        {{"pila "}, bateriaLlena},
        {{"interruptor"}, interruptor},
        {{"enchufe", "adaptador triple"}, enchufePared},
        {{"zapatilla", "extension"}, enchufe},
        {{"automatico", "diferencial", "tablero", "tester", "fotocelda", "sensor", "timbre"}, enchufeCable},
        {{"cable", "cordon", "conduit", "terminal de ojo", "conector rapido de 3"}, cable},
        {{"candado", "cerradura", "chapa", "cilindro", "cerrojo", "pestillo"}, candado},
        {{"copia de llave"}, llave},
        {{"bisagra", "manilla", "picaporte", "cierrapuerta", "tope de puerta", "mirilla", "pomel"}, puerta},
        {{"cadena", "cuerda", "cordel", "mosqueton", "tensor", "prensacable", "cable de acero"}, cadena},
        {{"escalera"}, escalera},
        {{"carretilla", "carro", "rueda"}, camion},
        {{"brocha", "pincel"}, brocha},
        {{"rodillo"}, rodillo},
        {{"spray", "latex", "esmalte", "anticorrosivo", "barniz", "impregnante", "pintura", "sellador de muros"},
         rodilloPintura},
        {{"diluyente", "aguarras", "acido", "soda", "cloro", "destapador", "desengrasante", "veneno", "raticida",
          "fertilizante"},
         matraz},
        {{"cinta", "teflon"}, cinta},
        {{"silicona", "sellante", "adhesivo", "pegamento", "cola fria", "espuma", "masilla", "pasta", "frague",
          "epoxico", "lubricante", "grasa"},
         gotero},
        {{"lija", "esponja abrasiva", "escobilla"}, textura},
        {{"disco", "piedra de esmeril"}, disco},
        {{"broca", "puntas"}, taladro},
        {{"taladro", "atornillador", "esmeril", "sierra circular", "caladora", "lijadora", "rotomartillo",
          "pistola de calor", "soldadora", "hidrolavadora", "compresor", "aspiradora", "pistola para pintar"},
         taladro},
        {{"serrucho", "sierra"}, serrucho},
        {{"martillo", "combo"}, martillo},
        {{"destornillador"}, martilloDestornillador},
        {{"llave", "alicate", "tenaza", "dados", "napoleon"}, alicate},
        {{"huincha", "nivel", "plomo", "lienza", "tiza"}, huincha},
        {{"escuadra"}, escuadra},
        {{"tijera", "cartonero", "cuchillo", "formon"}, tijeras},
        {{"tornillo", "perno", "tuerca", "golilla", "hilo", "tirafondo", "remache", "anclaje"}, hexagono},
        {{"clavo", "tarugo", "corchete", "grampa", "alcayata", "gancho", "colgador"}, clavo},
        {{"cemento", "hormigon", "mortero", "yeso", "cal ", "adhesivo ceramico"}, fundacion},
        {{"arena", "gravilla", "ripio", "tierra"}, paisaje},
        {{"ladrillo", "bloque", "ceramica", "porcelanato"}, ladrillos},
        {{"fierro", "alambre", "electrodo"}, fierro},
        {{"malla"}, malla},
        {{"zinc", "policarbonato", "fibrocemento", "caballete", "canaleta", "bajada de agua", "cumbrera",
          "tapagoteras", "fieltro", "membrana"},
         techo},
        {{"pino", "moldura", "polin"}, bosque},
        {{"volcanita", "terciado", "osb", "mdf", "melamina", "hardboard", "metalcon", "esquinero", "guardapolvo",
          "plastico para cubrir", "polietileno", "lona"},
         capas},
        {{"tubo", "caneria", "codo", "tee", "copla", "union", "abrazadera", "flexible", "ppr", "pvc"}, llaveTubo},
        {{"pala", "picota", "rastrillo", "azadon", "podar"}, pala},
        {{"pasto", "semilla", "malla sombra"}, pasto},
        {{"escoba", "escobillon", "trapero", "pala para basura", "pano", "esponja"}, escoba},
        {{"balde", "tineta", "batea", "bolsa", "saco"}, bolsa},
        {{"tarvo de herramientas"}, cajaHerramientas},
        {{"espejo"}, espejo},
        {{"pistola para silicona", "remachadora", "engrapadora", "prensa", "espatula", "llana", "platacho",
          "barreta", "pata de cabra", "lima"},
         martilloDestornillador},
    };
    return t;
}

// Category.
const QList<Fila>& tablaD() {
    // Matched against the category alone, which has no added spaces. Some keys are word stems,
    // such as "gasfiter" or "cerraj". Short keys sit below the longer words that contain them:
    // "pantalones" contains "pan" but stops at the first row with colgador, and "gasfiteria" gets
    // llaveTubo because that row comes before "gas".
    static const QList<Fila> t = {
        {{"pantalon", "polera", "abrigo"}, colgador},
        {{"calzado"}, excursionista},
        {{"alimento perro", "alimento gato", "mascota"}, huella},
        {{"juguete"}, juguete},
        {{"higiene"}, jabon},
        {{"medicamento", "vitamina"}, frascoPastillas},
        {{"primeros auxilios"}, parche},
        {{"cuidado personal", "cuidado facial"}, loto},
        {{"bebe"}, coche},
        {{"cuaderno", "papeleria"}, libroAbierto},
        {{"escritura", "escolar"}, lapiz},
        {{"arte"}, paletaArtista},
        {{"oficina"}, clip},
        {{"cables", "cargador"}, cable},
        {{"audio"}, audifonos},
        {{"celular"}, celular},
        {{"computacion"}, computador},
        {{"almacenamiento"}, tarjetaMemoria},
        {{"cabello"}, tijeras},
        {{"maquillaje"}, caraBrillo},
        {{"unas"}, manoAlzada},
        {{"servicio"}, calendarioCheck},
        {{"cerveza"}, vasoCerveza},
        {{"vino"}, copaVino},
        {{"destilado"}, botellaLicor},
        {{"hielo"}, copoNieve},
        {{"cafes"}, tazaCafe},
        {{"tes y"}, tazaTe},
        {{"pasteleria"}, torta},
        {{"sandwich", "salado"}, hamburguesa},
        {{"dulce", "snack"}, galleta},
        {{"bebida"}, vaso},
        {{"lacteo"}, helado},
        {{"abarrote"}, bowlArroz},
        {{"pan"}, croissant},
        {{"regalo"}, tarjetaRegalo},
        {{"accesorio"}, etiquetas},
        {{"herramienta"}, martilloDestornillador},
        {{"fijacion"}, hexagono},
        {{"disco", "broca", "abrasivo"}, disco},
        {{"electric"}, enchufeCable},
        {{"ilumina"}, ampolleta},
        {{"gasfiter"}, llaveTubo},
        {{"bano", "cocina"}, lavamanos},
        {{"pintura"}, rodilloPintura},
        {{"adhesivo", "sellante"}, gotero},
        {{"construcc"}, fundacion},
        {{"madera", "tablero"}, bosque},
        {{"techumbre"}, techo},
        {{"cerraj", "quincall"}, candado},
        {{"jardin"}, jardin},
        {{"seguridad"}, escudoCruz},
        {{"aseo", "hogar"}, escoba},
        {{"gas", "calefacc"}, cilindroGas},
    };
    return t;
}

struct GrupoTono {
    QStringList claves;
    Tono tono;
};

// Keeps its own order, separate from tablaD but under the same rule: "pantalones" must meet its
// group before "pan", and "gasfiteria" before "gas". A category key added to tablaD gets no
// colours by that; it needs a key here too or takes the fallback pair of tonoRubro.
const QList<GrupoTono>& tonos() {
    // The first colour fills the tile, the second draws the glyph. The leading FF is needed
    // because fromRgba keeps the alpha: 00 there would give an invisible colour.
    auto par = [](QRgb f, QRgb t) { return Tono{QColor::fromRgba(f), QColor::fromRgba(t)}; };
    static const QList<GrupoTono> t = {
        {{"pantalon", "polera", "accesorios celular"}, par(0xFFECE6F5, 0xFF4B2E83)},
        {{"juguete", "alimento gato"}, par(0xFFFDE5D6, 0xFF8A3300)},
        {{"alimento perro", "abarrote", "cafes", "destilado"}, par(0xFFEDE6DA, 0xFF5E4526)},
        {{"pan", "dulce", "pasteleria", "snack", "cerveza"}, par(0xFFFFF1C7, 0xFF7A4B00)},
        {{"bebida", "hielo", "lacteo", "audio", "computacion", "cables", "almacenamiento"},
         par(0xFFDDEEFB, 0xFF0B4F8A)},
        {{"maquillaje", "unas", "cabello", "regalo", "arte", "vino"}, par(0xFFF7E1EC, 0xFF8A1F55)},
        {{"calzado", "abrigo", "salado", "sandwich"}, par(0xFFF3E4D2, 0xFF6E3B12)},
        {{"medicamento", "vitamina", "cuidado facial", "higiene"}, par(0xFFE0F1E3, 0xFF1D5E2E)},
        {{"primeros auxilios"}, par(0xFFFDE5D6, 0xFF8A3300)},
        {{"cuidado personal", "bebe", "tes y"}, par(0xFFE2F2F1, 0xFF155E58)},
        {{"cuaderno", "escritura", "papeleria", "oficina", "escolar", "accesorio", "servicio"},
         par(0xFFECE6F5, 0xFF4B2E83)},
        {{"electric", "ilumina"}, par(0xFFFFF1C7, 0xFF7A4B00)},
        {{"gasfiter", "bano", "cocina"}, par(0xFFDDEEFB, 0xFF0B4F8A)},
        {{"pintura", "adhesivo", "sellante"}, par(0xFFF7E1EC, 0xFF8A1F55)},
        {{"construcc", "techumbre"}, par(0xFFEDE6DA, 0xFF5E4526)},
        {{"madera", "tablero"}, par(0xFFF3E4D2, 0xFF6E3B12)},
        {{"jardin"}, par(0xFFE0F1E3, 0xFF1D5E2E)},
        {{"seguridad"}, par(0xFFFDE5D6, 0xFF8A3300)},
        {{"gas", "calefacc"}, par(0xFFFBE0DE, 0xFF8C1D18)},
        {{"aseo", "hogar"}, par(0xFFE2F2F1, 0xFF155E58)},
        {{"cerraj", "quincall"}, par(0xFFECE6F5, 0xFF4B2E83)},
    };
    return t;
}
}  // namespace

// Goes from the most specific evidence to the least: name with category, name alone, category
// alone, then caja. Outside tablaA, the category counts only when the name holds no known key.
Icono iconoProducto(const QString& nombre, const QString& categoria) {
    // The added spaces let keys with edge spaces match the first and last word: in "pastillas 500
    // mg" only the trailing space makes " mg " match. An empty normalised name becomes two spaces,
    // which no key matches.
    const QString n = QLatin1Char(' ') + dinero::normalizarTexto(nombre) + QLatin1Char(' ');
    const QString c = dinero::normalizarTexto(categoria);
    for (const auto& f : tablaA())
        if (contieneAlguna(c, f.categorias) && contieneAlguna(n, f.nombres))
            return f.icono;
    // Pointers keep the loop from copying the lists; their order makes tablaB win over tablaC.
    for (const auto* tabla : {&tablaB(), &tablaC()})
        for (const auto& f : *tabla)
            if (contieneAlguna(n, f.claves))
                return f.icono;
    for (const auto& f : tablaD())
        if (contieneAlguna(c, f.claves))
            return f.icono;
    return iconos::caja;
}

Tono tonoRubro(const QString& categoria) {
    const QString c = dinero::normalizarTexto(categoria);
    for (const auto& g : tonos())
        if (contieneAlguna(c, g.claves))
            return g.tono;
    // The pair for a category with no key in tonos. This QColor constructor ignores the alpha
    // byte, so both come out opaque.
    return {QColor(0xFFE3EEF0u), QColor(0xFF0D4651u)};
}
}  // namespace icono_producto

// ---------------------------------------------------------------------------------------- IconoProducto
IconoProducto::IconoProducto(const QString& nombre, const QString& categoria, std::optional<QString> foto,
                             double tamano, QWidget* padre)
    : QWidget(padre), _categoria(categoria), _ruta(std::move(foto)), _tamano(tamano),
      _icono(icono_producto::iconoProducto(nombre, categoria)) {
    setAccessibleName(nombre);
    // Runs again at each change of scale: the size is fixed anew in scaled pixels, then the photo
    // is checked against the new edge. _tamano stays unscaled, so repeated changes do not add up.
    alAjustar(this, [this] {
        setFixedSize(px(_tamano), px(_tamano));
        cargarFoto();
    });
}

QSize IconoProducto::sizeHint() const { return QSize(px(_tamano), px(_tamano)); }

// Fills _foto for the current edge or leaves it null, and a null _foto is what makes paintEvent
// draw the tile and muestraFoto answer false.
void IconoProducto::cargarFoto() {
    const int lado = px(_tamano);
    // A callback that leaves the edge as it was costs no decoding. _fotoPara starts at -1, which
    // no real edge equals, so the first call gets through.
    if (lado == _fotoPara)
        return;
    // Recorded before the attempt, so a missing or unreadable photo is not tried again until the
    // edge changes.
    _fotoPara = lado;
    // Dropped first, so that an early exit or a failed read shows the tile and not the picture
    // loaded for the previous edge.
    _foto = QPixmap();
    if (!_ruta || !archivos_nativo::fotoDisponible(*_ruta))
        return;
    // Decoded at twice the tile edge, never at full size (the photo store's reader decodes whole images).
    QImageReader lector(*_ruta);
    // Applies the orientation stored in the photo. The turn comes after scaling, and size()
    // likewise reports the unturned picture, so the proportions worked out below fit.
    lector.setAutoTransform(true);
    const QSize original = lector.size();
    const int ancho = qRound(2 * _tamano);
    // For a _tamano of 48 the width is 96, and a 4000 x 3000 photo gets the height 3000 * 96 /
    // 4000 = 72. std::max keeps a very wide strip from rounding to height 0, and the width test
    // guards the division.
    if (original.isValid() && original.width() > 0)
        lector.setScaledSize(QSize(ancho, std::max(1, qRound(double(original.height()) * ancho / original.width()))));
    const QImage img = lector.read();
    if (!img.isNull())
        _foto = QPixmap::fromImage(img);  // a photo that does not decode leaves the drawn tile
}

void IconoProducto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    // The limit is tested on the unscaled size, so zooming never switches the corner: 48 and up
    // gets 10, smaller gets 8, scaled afterwards.
    const double radio = pxf(_tamano >= 48 ? 10 : 8);
    QPainterPath forma;
    forma.addRoundedRect(r, radio, radio);
    if (!_foto.isNull()) {
        // Must precede drawPixmap: a photo that is not square reaches beyond the widget's square
        // when it covers it, and the clip also rounds the corners.
        p.setClipPath(forma);
        // Cover the square, cropped and centred.
        const QSizeF s = QSizeF(_foto.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        // With a 48-pixel square and a 96 x 72 picture, s is 64 x 48 and the target starts at 24 -
        // 32 = -8, so 8 pixels are cut off on the left and on the right.
        p.drawPixmap(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), _foto, QRectF(_foto.rect()));
        return;
    }
    const auto tono = icono_producto::tonoRubro(_categoria);
    p.fillPath(forma, tono.fondo);
    // The glyph takes 56 % of the edge: in a 48-pixel tile it is 26.88 wide, with 10.56 left on
    // each side.
    const double lado = r.width() * 0.56;
    iconos::dibujar(p, QRectF(r.center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado)), _icono, tono.trazo);
}
