#include "db/clientes.h"
#include "error_pos.h"

#include <gtest/gtest.h>

namespace {
const QString kMalFormado =
    QStringLiteral("El RUT no es válido. Escríbelo con su dígito verificador, por ejemplo 12.345.678-5.");
const QString kMalDigito = QStringLiteral("El RUT no es válido: el dígito verificador no corresponde. Revísalo.");

QString mensajeDe(const QString& rut) {
    try {
        clientes::formatearRut(rut);
    } catch (const ErrorPos& e) {
        return e.mensaje();
    }
    return QStringLiteral("(aceptado)");
}
}  // namespace

TEST(Rut, DigitoVerificador) {
    const std::pair<const char*, const char*> casos[] = {
        {"15432109", "8"}, {"7654321", "6"}, {"16023757", "0"}, {"20987654", "K"}, {"12345678", "5"},
    };
    for (auto [cuerpo, dv] : casos)
        EXPECT_EQ(clientes::digitoVerificadorRut(QString::fromLatin1(cuerpo)), QString::fromLatin1(dv)) << cuerpo;
}

TEST(Rut, FormasAceptadasQuedanEnLaFormaGuardada) {
    const std::pair<const char*, const char*> casos[] = {
        {"15432109-8", "15.432.109-8"},    {"15.432.109-8", "15.432.109-8"}, {"  15 432 109 8 ", "15.432.109-8"},
        {"15.432.1098", "15.432.109-8"},   {"20987654-k", "20.987.654-K"},   {"7654321-6", "7.654.321-6"},
        {"16.023.757-0", "16.023.757-0"},  {"\t1234567 8-5", "12.345.678-5"},
    };
    for (auto [entrada, guardado] : casos)
        EXPECT_EQ(clientes::formatearRut(QString::fromUtf8(entrada)), QString::fromLatin1(guardado)) << entrada;
}

TEST(Rut, Rechazos) {
    const std::pair<const char*, QString> casos[] = {
        {"15.432.109-K", kMalDigito},
        {"15432109-9", kMalDigito},
        {"123456-7", kMalFormado},       // six body digits
        {"123456789-0", kMalFormado},    // nine body digits
        {"1234A678-5", kMalFormado},     // a letter in the body
        {"12345678-X", kMalFormado},
        {"", kMalFormado},
        {"12,345,678-5", kMalFormado},
    };
    for (const auto& [entrada, mensaje] : casos)
        EXPECT_EQ(mensajeDe(QString::fromUtf8(entrada)), mensaje) << entrada;
}
