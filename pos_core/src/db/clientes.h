#pragma once
// Customers: the RUT rules and the repository of the table `clientes`.
#include <QString>

namespace clientes {
// The RUT in its stored form ("12.345.678-5"), from any way of typing it; ErrorPos when it is not valid.
QString formatearRut(const QString& texto);
// The modulo-11 check digit of the body digits: "0" to "9" or "K".
QString digitoVerificadorRut(const QString& cuerpo);
}  // namespace clientes
