// tarvo-firmar: signs update version files and issues PIN-recovery codes with the till's private key.
#include "error_pos.h"
#include "firmador.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
int uso() {
    std::fputs("Uso:\n"
               "  tarvo-firmar publica CLAVE_PRIVADA\n"
               "      muestra la clave pública (base64) para la compilación (TARVO_CLAVE_PUBLICA)\n"
               "  tarvo-firmar version CLAVE_PRIVADA version.json [PAQUETE.zip]\n"
               "      firma el archivo de versión; con el paquete calcula antes \"sha256\" y \"zip\"\n"
               "  tarvo-firmar recuperacion CLAVE_PRIVADA NUMERO\n"
               "      da el código de recuperación del PIN para el número que dicta la tienda\n"
               "La clave privada es un archivo con 32 bytes aleatorios en base64, por ejemplo:\n"
               "  head -c 32 /dev/urandom | base64 > clave_privada.txt\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() < 2)
        return uso();
    try {
        const firmador::ParClaves par = firmador::leerClavePrivada(a[1]);
        QString salida;
        if (a[0] == QLatin1String("publica") && a.size() == 2)
            salida = firmador::publicaBase64(par);
        else if (a[0] == QLatin1String("version") && (a.size() == 3 || a.size() == 4))
            salida = firmador::firmarArchivoVersion(par, a[2], a.size() == 4 ? a[3] : QString());
        else if (a[0] == QLatin1String("recuperacion") && a.size() == 3)
            salida = firmador::codigoRecuperacion(par, a[2]);
        else
            return uso();
        std::printf("%s\n", salida.toUtf8().constData());
        return 0;
    } catch (const ErrorBase& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
