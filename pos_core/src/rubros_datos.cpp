// The built-in shop kinds and their samples. The sample codes number them by position: do not reorder.
#include "rubros.h"

namespace {
// One sample as it is written in the table below. Rows are filled by position, so the order of
// these fields is the order inside the braces: {"Taza cerámica 350 ml", "Cocina", 'u', 2990, 24,
// 6} is a cup in the category Cocina, sold by the unit at 2990 pesos, with 24 in stock and a
// minimum of 6. Moving a field means rewriting each row; the pointers refer to string literals,
// which live as long as the program.
struct E {
    const char* nombre;
    // This has to be spelled as in the category list of the same kind, since nothing here compares
    // the two. elegirRubro creates the categories from that list, and cargarEjemplos copies this
    // text into the product unchanged.
    const char* categoria;
    char unidad; // 'u' unidad, 't' tarvo, 'm' metro, 'k' kilo
    // Three integers in a row, so a swapped price and stock still compiles. Stock and minimum
    // count whole units of whatever the letter says: the electric cable has 300 metres and a
    // minimum of 50, which cargarEjemplos stores as 300000 and 50000 thousandths. A fraction such
    // as 2.5 is rejected by the compiler, because brace initialisation does not allow that
    // narrowing. A minimum above the stock is allowed: the pliers start with 2 and a minimum of 3.
    qint64 precio, stock, minimo;
};
// A unit the kind offers, given by name and not by letter as in E. UnidadRubro::unidad() later
// looks the name up among the built-in units, so a different spelling, even in case only, gives a
// custom unit that takes its decimales from here. The list may hold units that no sample uses: the
// hardware store offers Rollo and Saco, while its samples use only the letters u, t, k and m.
struct U {
    const char* nombre;
    bool decimales;
};

// Turns the letter of a sample row into the unit its product gets. The letter also decides what
// the row's stock means: "Marraqueta" with 'k' and 20 is twenty kilos, while "Pan amasado" with
// 'u' and 60 is sixty pieces. A new letter needs a case here and a mention beside the field in E.
Unidad unidadDe(char c) {
    switch (c) {
    case 't':
        return Unidad::tarvo();
    case 'm':
        return Unidad::metro();
    case 'k':
        return Unidad::kilo();
    // 'u' has no case of its own and lands here. So does any letter not listed above, which means
    // that a mistyped one gives a sample sold by the unit and no error.
    default:
        return Unidad::unid();
    }
}

// Builds one kind from a table row, copying all its text into QString and QList. The initializer
// lists only last until the end of the expression that makes the call, so nothing of them may be
// kept by reference. The first five parameters have the same type and are told apart by position
// alone: id, name, description, proposed shop name, palette. Swapping two of them compiles.
Rubro rubro(const char* id, const char* nombre, const char* descripcion, const char* tienda,
            const char* color, std::initializer_list<const char*> categorias,
            std::initializer_list<U> unidades, std::initializer_list<E> ejemplos) {
    Rubro r;
    // The id is what elegirRubro saves in the settings and what porId, numero and operator==
    // compare. It must be unique, since the first match wins, and it must stay the same: a shop
    // saved under a renamed id would be read back as having no kind. It need not resemble the
    // visible name: the id "tienda" belongs to "Bazar". fromUtf8 requires the literals to be
    // UTF-8, which matters for the accented letters here.
    r.id = QString::fromUtf8(id);
    // The visible name also ends up in derived text: the catalogue title, the catalogue file name
    // and the origin that cargarEjemplos passes when saving samples. Changing it changes those,
    // but not the saved choice, which goes by id.
    r.nombre = QString::fromUtf8(nombre);
    r.descripcion = QString::fromUtf8(descripcion);
    // A proposal that may differ from the kind's name: "Ropa y calzado" proposes "Tienda de ropa",
    // and "Mascotas" proposes "Pet Shop". elegirRubro does not read it; the name it saves arrives
    // as its own argument.
    r.nombreTienda = QString::fromUtf8(tienda);
    // Several kinds share a palette, so it cannot be used to tell them apart: "morado" serves both
    // tienda and botilleria, and "azul" both mascotas and libreria. "cafe" is at once a palette
    // and the id of a kind.
    r.color = QString::fromUtf8(color);
    // The order is kept and is visible: ejemploCategorias shows the first three, so the hardware
    // store's hint reads "Ej.: Herramientas, Fijaciones, Electricidad". elegirRubro also goes
    // through them in this order when it creates the missing ones.
    for (const char* c : categorias)
        r.categorias.append(QString::fromUtf8(c));
    for (const U& u : unidades)
        r.unidades.append(UnidadRubro{QString::fromUtf8(u.nombre), u.decimales});
    // The position in this list, counted from 1, becomes the last two digits of the sample's code,
    // so new samples belong at the end. Suppose one were inserted before "Cemento 25 kg", sample
    // 14 of kind 2: the cement would move from EJ0214 to EJ0215. A shop that had already loaded it
    // would, on loading again, skip the new sample because EJ0214 is taken and receive the cement
    // a second time. A list may hold at most 99 samples, because the codes are recognised by
    // exactly four digits.
    for (const E& e : ejemplos)
        r.ejemplos.append(EjemploRubro{QString::fromUtf8(e.nombre), QString::fromUtf8(e.categoria),
                                       unidadDe(e.unidad), e.precio, e.stock, e.minimo});
    return r;
}

QList<Rubro> construir() {
    // The row's place gives the first two digits of its sample codes: tienda is 01, ferreteria 02,
    // almacen 03, panaderia 04, and so on up to belleza with 12. A new kind goes at the end and
    // becomes 13. If almacen were taken out, panaderia would become 03, and an EJ0301 loaded
    // earlier as rice would count as a bakery sample. EJ0314 would no longer count as a sample at
    // all, since panaderia has only 12.
    return {
        rubro("tienda", "Bazar", "Hogar, cocina, regalos y juguetes", "Bazar", "morado",
              {"Hogar", "Cocina", "Regalos", "Juguetes", "Aseo"},
              {{"Unidad", false}, {"Tarvo", false}, {"Paquete", false}},
              {
                  {"Taza cerámica 350 ml", "Cocina", 'u', 2990, 24, 6},
                  {"Juego de vasos x6", "Cocina", 'u', 5990, 10, 3},
                  {"Plato hondo loza", "Cocina", 'u', 1990, 30, 8},
                  {"Toalla de mano", "Hogar", 'u', 3490, 15, 4},
                  {"Cojín decorativo 45 cm", "Hogar", 'u', 6990, 8, 2},
                  {"Pilas AA x4", "Hogar", 'u', 2490, 40, 10},
                  {"Vela aromática vainilla", "Regalos", 'u', 3990, 12, 3},
                  {"Bolsa de regalo mediana", "Regalos", 'u', 990, 50, 10},
                  {"Autito a fricción", "Juguetes", 'u', 4990, 10, 3},
                  {"Pelota de playa inflable", "Juguetes", 'u', 2990, 12, 3},
                  {"Esponja lavaloza x3", "Aseo", 'u', 1290, 36, 8},
                  {"Paño multiuso x5", "Aseo", 'u', 1990, 24, 6},
              }),
        rubro("ferreteria", "Ferretería", "Herramientas, gasfitería, electricidad", "Ferretería", "naranjo",
              {"Herramientas", "Fijaciones", "Electricidad", "Gasfitería", "Pinturas", "Construcción"},
              {{"Unidad", false},
               {"Tarvo", false},
               {"Metro", true},
               {"Kilo", true},
               {"Rollo", false},
               {"Saco", false}},
              {
                  {"Martillo carpintero 16 oz", "Herramientas", 'u', 8990, 6, 2},
                  {"Destornillador cruz PH2", "Herramientas", 'u', 2490, 15, 4},
                  {"Huincha de medir 5 m", "Herramientas", 'u', 4990, 10, 3},
                  {"Alicate universal 8\"", "Herramientas", 'u', 6990, 2, 3},
                  {"Tornillo volcanita 6x1\" (tarvo 100)", "Fijaciones", 't', 3490, 20, 5},
                  {"Clavo corriente 2\"", "Fijaciones", 'k', 2200, 50, 10},
                  {"Cable eléctrico 2,5 mm (rojo)", "Electricidad", 'm', 690, 300, 50},
                  {"Ampolleta LED 9W luz fría", "Electricidad", 'u', 1990, 30, 8},
                  {"Enchufe doble embutido", "Electricidad", 'u', 3290, 12, 4},
                  {"Teflón 3/4\" x 10 m", "Gasfitería", 'u', 590, 40, 10},
                  {"Llave de paso 1/2\"", "Gasfitería", 'u', 5490, 8, 2},
                  {"Látex interior blanco 1 gl", "Pinturas", 'u', 12990, 10, 3},
                  {"Brocha 2\"", "Pinturas", 'u', 1490, 20, 5},
                  {"Cemento 25 kg", "Construcción", 'u', 5900, 40, 10},
              }),
        rubro("almacen", "Almacén", "Minimarket: abarrotes, bebidas, lácteos", "Almacén", "oliva",
              {"Abarrotes", "Bebidas", "Lácteos", "Snacks", "Aseo"},
              {{"Unidad", false}, {"Tarvo", false}, {"Kilo", true}, {"Paquete", false}},
              {
                  {"Arroz grado 1 1 kg", "Abarrotes", 'u', 1490, 40, 10},
                  {"Azúcar 1 kg", "Abarrotes", 'u', 1290, 40, 10},
                  {"Aceite maravilla 1 L", "Abarrotes", 'u', 2990, 24, 6},
                  {"Fideos spaghetti 400 g", "Abarrotes", 'u', 990, 48, 12},
                  {"Bebida cola 1,5 L", "Bebidas", 'u', 1990, 36, 12},
                  {"Agua mineral 1,6 L", "Bebidas", 'u', 990, 36, 12},
                  {"Jugo en tarvo 1 L", "Bebidas", 'u', 1290, 24, 6},
                  {"Leche entera 1 L", "Lácteos", 'u', 1190, 36, 12},
                  {"Yogur batido frutilla", "Lácteos", 'u', 590, 30, 10},
                  {"Queso gauda laminado 250 g", "Lácteos", 'u', 3490, 3, 5},
                  {"Papas fritas 150 g", "Snacks", 'u', 1990, 20, 6},
                  {"Galletas de chocolate", "Snacks", 'u', 1000, 30, 8},
                  {"Detergente líquido 1 L", "Aseo", 'u', 3990, 12, 4},
                  {"Papel higiénico x4", "Aseo", 'u', 2490, 24, 6},
              }),
        rubro("panaderia", "Panadería", "Pan por kilo, pasteles, dulces", "Panadería", "cafe",
              {"Pan", "Pastelería", "Dulces", "Salados", "Bebidas"},
              {{"Unidad", false}, {"Kilo", true}, {"Docena", false}},
              {
                  {"Marraqueta", "Pan", 'k', 2200, 20, 5},
                  {"Hallulla", "Pan", 'k', 2200, 20, 5},
                  {"Dobladitas", "Pan", 'k', 2600, 10, 3},
                  {"Pan amasado", "Pan", 'u', 300, 60, 12},
                  {"Torta tres leches (12 personas)", "Pastelería", 'u', 18990, 3, 1},
                  {"Kuchen de manzana (porción)", "Pastelería", 'u', 1800, 16, 4},
                  {"Queque marmoleado", "Pastelería", 'u', 4500, 6, 2},
                  {"Berlín de crema", "Dulces", 'u', 900, 24, 6},
                  {"Alfajor de manjar", "Dulces", 'u', 700, 30, 8},
                  {"Empanada de pino", "Salados", 'u', 2500, 20, 5},
                  {"Café en vaso", "Bebidas", 'u', 1200, 99, 9},
                  {"Jugo natural 500 ml", "Bebidas", 'u', 2000, 12, 4},
              }),
        rubro("botilleria", "Botillería", "Cervezas, vinos, destilados, hielo", "Botillería", "morado",
              {"Cervezas", "Vinos", "Destilados", "Bebidas", "Hielo y snacks"},
              {{"Unidad", false}, {"Tarvo", false}, {"Pack", false}},
              {
                  {"Cerveza lager lata 470 ml", "Cervezas", 'u', 1200, 48, 12},
                  {"Cerveza artesanal 330 ml", "Cervezas", 'u', 2490, 24, 6},
                  {"Pack cervezas x6", "Cervezas", 'u', 6990, 10, 3},
                  {"Vino tinto reserva 750 ml", "Vinos", 'u', 5990, 12, 4},
                  {"Vino blanco 750 ml", "Vinos", 'u', 4490, 12, 4},
                  {"Pisco 35° 750 ml", "Destilados", 'u', 7990, 10, 3},
                  {"Ron añejo 750 ml", "Destilados", 'u', 9990, 6, 2},
                  {"Whisky 12 años 750 ml", "Destilados", 'u', 24990, 4, 1},
                  {"Bebida cola 3 L", "Bebidas", 'u', 3290, 12, 4},
                  {"Agua tónica 1,5 L", "Bebidas", 'u', 1790, 12, 4},
                  {"Hielo 2 kg", "Hielo y snacks", 'u', 1500, 20, 5},
                  {"Maní salado 200 g", "Hielo y snacks", 'u', 1690, 20, 5},
              }),
        rubro("cafe", "Cafetería", "Cafés, té, pastelería, sándwiches", "Café", "cafe",
              {"Cafés", "Tés y chocolate", "Pastelería", "Sándwiches", "Bebidas frías"},
              {{"Unidad", false}, {"Porción", false}},
              {
                  {"Espresso", "Cafés", 'u', 1800, 999, 9},
                  {"Americano", "Cafés", 'u', 2000, 999, 9},
                  {"Cappuccino", "Cafés", 'u', 2600, 999, 9},
                  {"Latte", "Cafés", 'u', 2800, 999, 9},
                  {"Mocaccino", "Cafés", 'u', 3200, 999, 9},
                  {"Té en hojas", "Tés y chocolate", 'u', 1900, 999, 9},
                  {"Chocolate caliente", "Tés y chocolate", 'u', 2700, 999, 9},
                  {"Croissant de mantequilla", "Pastelería", 'u', 1990, 12, 3},
                  {"Muffin de arándanos", "Pastelería", 'u', 2490, 12, 3},
                  {"Brownie", "Pastelería", 'u', 1890, 12, 3},
                  {"Sándwich ave palta", "Sándwiches", 'u', 4990, 8, 2},
                  {"Jugo natural frambuesa", "Bebidas frías", 'u', 2990, 999, 9},
                  {"Limonada menta jengibre", "Bebidas frías", 'u', 2790, 999, 9},
              }),
        rubro("farmacia", "Farmacia", "Medicamentos, cuidado personal, bebé", "Farmacia", "petroleo",
              {"Medicamentos", "Vitaminas", "Primeros auxilios", "Cuidado personal", "Bebé"},
              {{"Unidad", false}, {"Tarvo", false}},
              {
                  {"Paracetamol 500 mg x16", "Medicamentos", 't', 990, 30, 8},
                  {"Ibuprofeno 400 mg x20", "Medicamentos", 't', 1490, 24, 6},
                  {"Loratadina 10 mg x10", "Medicamentos", 't', 1990, 20, 5},
                  {"Jarabe para la tos 120 ml", "Medicamentos", 'u', 4990, 10, 3},
                  {"Vitamina C 1 g x30", "Vitaminas", 't', 5990, 12, 3},
                  {"Curitas x20", "Primeros auxilios", 't', 1290, 20, 5},
                  {"Gasa estéril 10x10", "Primeros auxilios", 'u', 350, 50, 10},
                  {"Termómetro digital", "Primeros auxilios", 'u', 6990, 6, 2},
                  {"Alcohol gel 500 ml", "Cuidado personal", 'u', 2990, 20, 5},
                  {"Protector solar FPS 50", "Cuidado personal", 'u', 12990, 8, 2},
                  {"Pasta dental 90 g", "Cuidado personal", 'u', 1990, 24, 6},
                  {"Pañales talla M x30", "Bebé", 'u', 11990, 3, 4},
              }),
        rubro("ropa", "Ropa y calzado", "Poleras, pantalones, calzado", "Tienda de ropa", "grafito",
              {"Poleras", "Pantalones", "Abrigos", "Calzado", "Accesorios"},
              {{"Unidad", false}, {"Par", false}},
              {
                  {"Polera algodón básica", "Poleras", 'u', 7990, 20, 5},
                  {"Polera estampada", "Poleras", 'u', 9990, 12, 3},
                  {"Jeans slim", "Pantalones", 'u', 19990, 10, 3},
                  {"Pantalón de buzo", "Pantalones", 'u', 12990, 10, 3},
                  {"Polerón con capucha", "Abrigos", 'u', 17990, 8, 2},
                  {"Chaqueta cortaviento", "Abrigos", 'u', 29990, 5, 2},
                  {"Zapatillas urbanas", "Calzado", 'u', 34990, 6, 2},
                  {"Botines de cuero", "Calzado", 'u', 39990, 2, 2},
                  {"Calcetines pack x3", "Accesorios", 'u', 4990, 20, 5},
                  {"Gorro de lana", "Accesorios", 'u', 5990, 10, 3},
                  {"Bufanda tejida", "Accesorios", 'u', 8990, 8, 2},
                  {"Cinturón de cuero", "Accesorios", 'u', 10990, 6, 2},
              }),
        rubro("mascotas", "Mascotas", "Alimento a granel, accesorios, juguetes", "Pet Shop", "azul",
              {"Alimento perro", "Alimento gato", "Accesorios", "Higiene", "Juguetes"},
              {{"Unidad", false}, {"Kilo", true}, {"Saco", false}},
              {
                  {"Alimento perro adulto 15 kg", "Alimento perro", 'u', 32990, 5, 2},
                  {"Alimento perro a granel", "Alimento perro", 'k', 2490, 40, 10},
                  {"Snack dental perro", "Alimento perro", 'u', 1990, 20, 5},
                  {"Alimento gato adulto 3 kg", "Alimento gato", 'u', 11990, 8, 2},
                  {"Alimento gato a granel", "Alimento gato", 'k', 2990, 30, 8},
                  {"Arena sanitaria gato 5 kg", "Higiene", 'u', 4990, 10, 3},
                  {"Shampoo para perros 500 ml", "Higiene", 'u', 5490, 8, 2},
                  {"Collar ajustable", "Accesorios", 'u', 3990, 10, 3},
                  {"Correa de nylon", "Accesorios", 'u', 4490, 10, 3},
                  {"Cama para mascota talla M", "Accesorios", 'u', 19990, 3, 1},
                  {"Plato acero inoxidable", "Accesorios", 'u', 2990, 12, 3},
                  {"Pelota de goma", "Juguetes", 'u', 1490, 20, 5},
                  {"Rascador para gato", "Juguetes", 'u', 14990, 4, 1},
              }),
        rubro("libreria", "Librería", "Cuadernos, escritura, arte, oficina", "Librería", "azul",
              {"Cuadernos", "Escritura", "Arte", "Papelería", "Oficina"},
              {{"Unidad", false}, {"Tarvo", false}, {"Paquete", false}, {"Resma", false}},
              {
                  {"Cuaderno universitario 100 hojas", "Cuadernos", 'u', 1990, 40, 10},
                  {"Cuaderno college 80 hojas", "Cuadernos", 'u', 1490, 40, 10},
                  {"Lápiz pasta azul", "Escritura", 'u', 300, 100, 20},
                  {"Lápiz grafito HB", "Escritura", 'u', 250, 150, 40},
                  {"Destacador amarillo", "Escritura", 'u', 790, 50, 10},
                  {"Goma de borrar", "Escritura", 'u', 350, 80, 20},
                  {"Block de dibujo 99", "Arte", 'u', 1690, 30, 8},
                  {"Lápices de colores x12", "Arte", 'u', 2990, 20, 5},
                  {"Témperas x6", "Arte", 'u', 2490, 20, 5},
                  {"Resma carta 500 hojas", "Papelería", 'u', 5490, 15, 4},
                  {"Carpeta con acoclip", "Papelería", 'u', 600, 40, 10},
                  {"Pegamento en barra 21 g", "Oficina", 'u', 1200, 30, 8},
                  {"Tijera escolar", "Oficina", 'u', 1490, 20, 5},
                  {"Corchetera", "Oficina", 'u', 4990, 8, 2},
              }),
        rubro("tecnologia", "Tecnología", "Cargadores, audio, accesorios de celular", "Tecno Store",
              "grafito",
              {"Cables y cargadores", "Audio", "Accesorios celular", "Computación", "Almacenamiento"},
              {{"Unidad", false}, {"Tarvo", false}},
              {
                  {"Cable USB-C 1 m", "Cables y cargadores", 'u', 3990, 20, 5},
                  {"Cargador rápido 20W", "Cables y cargadores", 'u', 9990, 10, 3},
                  {"Power bank 10000 mAh", "Cables y cargadores", 'u', 14990, 6, 2},
                  {"Audífonos bluetooth", "Audio", 'u', 19990, 6, 2},
                  {"Audífonos con cable", "Audio", 'u', 4990, 12, 3},
                  {"Parlante bluetooth", "Audio", 'u', 24990, 4, 1},
                  {"Carcasa celular silicona", "Accesorios celular", 'u', 5990, 15, 4},
                  {"Lámina de vidrio templado", "Accesorios celular", 'u', 3990, 20, 5},
                  {"Mouse inalámbrico", "Computación", 'u', 8990, 8, 2},
                  {"Teclado USB", "Computación", 'u', 9990, 6, 2},
                  {"Pendrive 64 GB", "Almacenamiento", 'u', 6990, 10, 3},
                  {"Tarjeta microSD 128 GB", "Almacenamiento", 'u', 12990, 2, 3},
              }),
        rubro("belleza", "Belleza", "Peluquería, maquillaje, uñas", "Salón de belleza", "frambuesa",
              {"Cabello", "Maquillaje", "Uñas", "Cuidado facial", "Servicios"},
              {{"Unidad", false}, {"Tarvo", false}, {"Servicio", false}},
              {
                  {"Shampoo 400 ml", "Cabello", 'u', 3990, 12, 3},
                  {"Acondicionador 400 ml", "Cabello", 'u', 3990, 12, 3},
                  {"Tinte de cabello", "Cabello", 'u', 5990, 8, 2},
                  {"Labial mate", "Maquillaje", 'u', 6990, 8, 2},
                  {"Base de maquillaje", "Maquillaje", 'u', 12990, 6, 2},
                  {"Máscara de pestañas", "Maquillaje", 'u', 8990, 6, 2},
                  {"Esmalte de uñas", "Uñas", 'u', 2990, 20, 5},
                  {"Removedor de esmalte", "Uñas", 'u', 1990, 10, 3},
                  {"Crema hidratante facial", "Cuidado facial", 'u', 9990, 8, 2},
                  {"Agua micelar 400 ml", "Cuidado facial", 'u', 7990, 8, 2},
                  {"Corte de pelo", "Servicios", 'u', 8000, 999, 9},
                  {"Manicure", "Servicios", 'u', 10000, 999, 9},
              }),
    };
}
} // namespace

const QList<Rubro>& Rubro::todos() {
    // Built on the first call and kept until the program ends, so the reference and the positions
    // in it stay valid for callers. The language makes this initialisation run once even when
    // several threads arrive together. Being local, the list is also ready for a caller that runs
    // during the start-up of another static object. The const matters because numero() and porId()
    // both search this one shared list.
    static const QList<Rubro> lista = construir();
    return lista;
}
