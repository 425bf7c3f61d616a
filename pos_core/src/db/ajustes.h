#pragma once
// Every setting the till keeps in its `configuracion` table, each with its key and the type it is read as. The
// keys are written here and nowhere else (scripts/revisar-codigo.py checks it): a key misspelt in one place
// would silently read as "never set" there.
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

class BaseLocal;

namespace ajustes {

// A setting stored as text, absent until first written (writing none removes it).
class Texto {
public:
    explicit constexpr Texto(const char* clave) : _clave(clave) {}
    QString clave() const { return QString::fromLatin1(_clave); }
    std::optional<QString> leer(BaseLocal& base) const;
    void guardar(BaseLocal& base, const std::optional<QString>& valor) const;

private:
    const char* _clave;
};

// A whole number stored as its decimal text; missing or unreadable text reads as zero.
class Numero {
public:
    explicit constexpr Numero(const char* clave) : _clave(clave) {}
    QString clave() const { return QString::fromLatin1(_clave); }
    qint64 leer(BaseLocal& base) const;
    // The same reading of a stored text, for a value read from another file.
    static qint64 desdeTexto(const std::optional<QString>& texto);
    void guardar(BaseLocal& base, qint64 valor) const;

private:
    const char* _clave;
};

// A mark that something happened once: present ("si") or absent.
class Marca {
public:
    explicit constexpr Marca(const char* clave) : _clave(clave) {}
    bool puesta(BaseLocal& base) const;
    void poner(BaseLocal& base) const;

private:
    const char* _clave;
};

// A mark of each user, kept under the prefix followed by the user's id.
class MarcaDeUsuario {
public:
    explicit constexpr MarcaDeUsuario(const char* prefijo) : _prefijo(prefijo) {}
    bool puesta(BaseLocal& base, const QString& usuarioId) const;
    void poner(BaseLocal& base, const QString& usuarioId) const;

private:
    const char* _prefijo;
};

// The sale numbers: the last folio given.
inline constexpr Numero ultimoFolio{"ultimo_folio"};
// This till's id in the outbox envelope.
inline constexpr Texto tarvoId{"tarvo_id"};
// The cloud project and account this till sends to; the session itself lives in the system's key store.
inline constexpr Texto supabaseUrl{"supabase_url"};
inline constexpr Texto supabaseAnonKey{"supabase_anon_key"};
inline constexpr Texto supabaseCorreo{"supabase_correo"};
inline constexpr Texto supabaseRol{"supabase_rol"};
inline constexpr Texto supabaseSesion{"supabase_sesion"};
// The cloud settings belong to this computer: a copy brought from elsewhere never keeps them.
inline constexpr std::array<Texto, 5> delEquipo{supabaseUrl, supabaseAnonKey, supabaseCorreo, supabaseRol,
                                                supabaseSesion};
// PINs: the demonstration PINs were changed, a user changed the PIN given to them, the recovery challenge.
inline constexpr Marca pinDemoCambiado{"pin_demo_cambiado"};
inline constexpr MarcaDeUsuario pinCambiado{"pin_cambiado_"};
inline constexpr Texto pinDesafio{"pin_desafio"};
// The shop and its receipt.
inline constexpr Texto nombreTienda{"nombre_tienda"};
inline constexpr Texto rubro{"rubro"};
inline constexpr Texto colorMarca{"color_marca"};
inline constexpr Texto iconoTienda{"icono_tienda"};
inline constexpr Texto papelBoleta{"papel_boleta"};
inline constexpr Texto datosBoleta{"datos_boleta"};
inline constexpr Texto redondeoEfectivo{"redondeo_efectivo"};
// The screens' sizes and the inventory's order.
inline constexpr Texto zoomPantalla{"zoom_pantalla"};
inline constexpr Texto tamanoVenta{"tamano_venta"};
inline constexpr Texto ordenInventario{"orden_inventario"};
// Lists and documents of the inventory (JSON text).
inline constexpr Texto unidades{"unidades"};
inline constexpr Texto unidadesOcultas{"unidades_ocultas"};
inline constexpr Texto categorias{"categorias"};
inline constexpr Texto catalogoCambios{"catalogo_cambios"};
inline constexpr Marca demoProductosQuitados{"demo_productos_quitados"};

}  // namespace ajustes
