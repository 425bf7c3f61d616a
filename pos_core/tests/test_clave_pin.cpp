/*
 * Checks signature verification in two places: the codes that answer a numbered challenge, and the
 * files of an update. The Claves helper signs with its own key pair, and the code under test
 * receives only the public half. A valid case comes first, and then variants with something
 * altered must give false instead of throwing. The results of both verificar functions go through
 * pruebas::esperar, which turns them into a plain bool.
 */
#include "clave_pin.h"
#include "claves_prueba.h"
#include "esperar.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace test_clave_pin {

namespace {
using Claves = pruebas::ClavesPrueba;

QString b64(const QByteArray& b, int variante) { return Claves::base64(b, variante); }

// Without an explicit variant the signature is written in the URL-safe alphabet without padding,
// the form whose length is checked below.
QString codigoPara(const Claves& c, const QString& numero,
                   int variante = sodium_base64_VARIANT_URLSAFE_NO_PADDING) {
    return c.codigoPara(numero, variante);
}

bool verificaPin(const QString& codigo, const QString& numero, const QByteArray& publica) {
    return pruebas::esperar(ClavePin::verificar(codigo, numero, publica));
}

bool verificaPin(const QString& codigo, const QString& numero, const Claves& c) {
    return verificaPin(codigo, numero, c.publica);
}
} // namespace

TEST(ClavePin, NumeroYMensajeIgnoranElGuion) {
    EXPECT_EQ(ClavePin::numero("48213377", "4821"), "48213377-4821");
    // Only the digits survive: hyphen, letters, spaces and line break are dropped.
    EXPECT_EQ(ClavePin::_limpio(" 12-ab 34\n"), "1234");
    EXPECT_EQ(ClavePin::_mensaje(ClavePin::_limpio("4821-1234")), ClavePin::_mensaje("48211234"));
    // What gets signed is the label, a bar and the digits, as UTF-8 bytes.
    EXPECT_EQ(ClavePin::_mensaje("99"), (ClavePin::etiqueta() + "|99").toUtf8());
    // Other tests rely on this length: they cut the signature out of a code at position 5, after
    // four label characters and the point.
    EXPECT_EQ(ClavePin::etiqueta().size(), 4);
}

TEST(ClavePin, CodigoValidoConEspaciosYAmbosAlfabetos) {
    Claves c;
    const QString numero = "4821337-5501";
    const QString codigo = codigoPara(c, numero);
    // A signature of 64 bytes is 512 bits, and at 6 bits per character that takes 86 characters
    // without padding. The label and the point bring the total to 91.
    EXPECT_EQ(codigo.size(), 4 + 1 + 86);
    EXPECT_TRUE(verificaPin(codigo, numero, c));
    EXPECT_TRUE(verificaPin(codigo, "48213375501", c)); // the "-" is not signed

    QString espaciado;
    // Puts white space after every character, also inside the label and around the point: a line
    // break after index 0, a tab after 1, two spaces after 3.
    for (int i = 0; i < codigo.size(); ++i)
        espaciado += codigo[i] + QString(i % 7 == 0 ? "\n" : (i % 3 == 0 ? "  " : "\t"));
    EXPECT_TRUE(verificaPin(" " + espaciado, numero, c));

    // Standard alphabet with padding, as a person might paste it.
    EXPECT_TRUE(verificaPin(codigoPara(c, numero, sodium_base64_VARIANT_ORIGINAL), numero, c));
    // This variant adds "==" at the end, since 64 bytes leave one byte over after groups of three.
    EXPECT_TRUE(verificaPin(codigoPara(c, numero, sodium_base64_VARIANT_URLSAFE), numero, c));
}

TEST(ClavePin, CodigosQueNoVerifican) {
    Claves c, otra;
    const QString numero = "4821337-5501";
    const QString codigo = codigoPara(c, numero);
    // Skips the label and the point, leaving only the signature text.
    const QString firmaTxt = codigo.mid(5);

    QString cambiado = codigo;
    // Index 20 lies inside the signature. Choosing between A and B guarantees a real change that
    // is still valid base64, so it is the signature check that must refuse it and not the
    // decoding.
    cambiado[20] = cambiado[20] == 'A' ? 'B' : 'A';
    // One byte less and one byte more than the 64 of a signature.
    QByteArray firma63(63, 'x'), firma65(65, 'x');

    // Each row departs from the valid code in one respect and keeps the rest, so a row that passes
    // points at the check that failed. The caso text names it in the output.
    const struct {
        const char* caso;
        QString codigo;
        QString numero;
    } casos[] = {
        {"otro desafío", codigo, "4821337-5502"},
        {"un carácter cambiado", cambiado, numero},
        {"sin punto", ClavePin::etiqueta() + firmaTxt, numero},
        {"dos puntos", ClavePin::etiqueta() + "." + firmaTxt.left(40) + "." + firmaTxt.mid(40), numero},
        {"otra etiqueta", "ZZZ9." + firmaTxt, numero},
        {"63 bytes", ClavePin::etiqueta() + "." + b64(firma63, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
         numero},
        {"65 bytes", ClavePin::etiqueta() + "." + b64(firma65, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
         numero},
        {"no es base64", ClavePin::etiqueta() + "." + firmaTxt.left(80) + "!!!!!!", numero},
        {"vacío", "", numero},
    };
    for (const auto& k : casos)
        EXPECT_FALSE(verificaPin(k.codigo, k.numero, c)) << k.caso;

    EXPECT_FALSE(verificaPin(codigo, numero, otra)) << "firmado con otra clave";
    // A key of 31 bytes instead of 32 must give false, not an exception.
    EXPECT_FALSE(verificaPin(codigo, numero, Claves{}.publica.left(31))) << "clave pública inválida";
}

TEST(ClavePin, ClaveIntegradaSeLeeDeLaCompilacion) {
    const QByteArray integrada = firma::clavePublicaIntegrada();
    // Both outcomes are valid: empty when the build carries no key, 32 bytes when it does.
    EXPECT_TRUE(integrada.isEmpty() || integrada.size() == 32);
    EXPECT_TRUE(firma::decodificarClavePublica("").isEmpty());
    // Text that cannot be decoded gives an empty array, the same result as no key at all.
    EXPECT_TRUE(firma::decodificarClavePublica("no-es-una-clave").isEmpty());
    Claves c;
    EXPECT_EQ(firma::decodificarClavePublica(" " + b64(c.publica, sodium_base64_VARIANT_ORIGINAL) + "\n"),
              c.publica);
}

TEST(FirmaActualizacion, Sha256EnHexMinusculas) {
    // Published digests of the empty text and of "abc" fix both the algorithm and the lower-case
    // spelling.
    EXPECT_EQ(FirmaActualizacion::sha256(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FirmaActualizacion::sha256("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FirmaActualizacion, FirmaDeArchivoDeVersion) {
    Claves c;
    const QString sha = FirmaActualizacion::sha256("paquete");
    // The signature covers version, file name and digest together, so none of the three can be
    // exchanged separately.
    const QString firma = b64(c.firmar(FirmaActualizacion::_mensaje("1.2.0", "Tarvo-1.2.0.zip", sha)),
                              sodium_base64_VARIANT_ORIGINAL);
    auto verifica = [&](const QString& f, const QString& s, const QString& v, const QString& z) {
        return pruebas::esperar(FirmaActualizacion::verificar(f, s, v, z, c.publica));
    };
    // Version and digest are trimmed and the digest is put in lower case before signing. That is
    // why the upper-case digest and stray spaces below still verify.
    EXPECT_EQ(FirmaActualizacion::_mensaje(" 1.2.0 ", "x.zip", " ABC "),
              (FirmaActualizacion::prefijo() + "1.2.0|x.zip|abc").toUtf8());

    EXPECT_TRUE(verifica(firma, sha, "1.2.0", "Tarvo-1.2.0.zip"));
    EXPECT_TRUE(verifica(" " + firma + "\n", sha.toUpper(), " 1.2.0", "Tarvo-1.2.0.zip "));
    // From here each of the three signed values is changed in turn while the signature stays the
    // same.
    EXPECT_FALSE(verifica(firma, sha, "1.2.1", "Tarvo-1.2.0.zip"));
    EXPECT_FALSE(verifica(firma, sha, "1.2.0", "Tarvo-1.2.1.zip"));
    EXPECT_FALSE(verifica(firma, FirmaActualizacion::sha256("paquetf"), "1.2.0", "Tarvo-1.2.0.zip"));
    // 40 characters decode to just 30 bytes, too short for a signature.
    EXPECT_FALSE(verifica(firma.left(40), sha, "1.2.0", "Tarvo-1.2.0.zip"));
    EXPECT_FALSE(verifica("%%%", sha, "1.2.0", "Tarvo-1.2.0.zip"));
    EXPECT_FALSE(
        verifica(b64(QByteArray(65, 'a'), sodium_base64_VARIANT_ORIGINAL), sha, "1.2.0", "Tarvo-1.2.0.zip"));
    // Without the key built in (or with a wrong one) nothing verifies.
    EXPECT_FALSE(pruebas::esperar(
        FirmaActualizacion::verificar(firma, sha, "1.2.0", "Tarvo-1.2.0.zip", Claves{}.publica)));
}

}  // namespace test_clave_pin
