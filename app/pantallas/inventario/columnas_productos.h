#pragma once
// Column widths of the inventory's product table (logical pixels), shared by its header and its rows. The
// price column holds a price of twelve digits ("$999.999.999.999") at its full size.
namespace columnas_productos {
inline constexpr double kIzq = 20, kDer = 36, kCodigo = 140, kFoto = 58, kCategoria = 180, kUnidad = 90,
                        kPrecio = 150, kStock = 150, kHueco = 16;
// The least room left for a product's name in a compact row.
inline constexpr double kNombreMinimo = 160;
}  // namespace columnas_productos
