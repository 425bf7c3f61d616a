/*
 * Recognises server keys from their text alone, demands an administrator before a change, and
 * builds the small widgets that panels and dialogs share. The functions keep no state of their
 * own. In a dialog, ponerAcciones ties the buttons to closing and to the caller's action, which
 * decides itself whether the dialog may close.
 */
#include "pantallas/configuracion/configuracion_comun.h"

#include "errores.h"
#include "escala.h"
#include "estado.h"
#include "widgets/comunes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace configuracion {
// A key without the prefix is read as a JWT: three parts split by dots, the middle one base64url
// JSON. A payload {"role":"service_role"} gives true and {"role":"anon"} false. False also covers
// text that cannot be read, so it does not mean the key is valid.
bool esClaveDeServidor(const QString& texto) {
    const QString t = texto.trimmed();
    // The prefix with which the service marks its secret API keys.
    if (t.startsWith(QLatin1String("sb_secret_")))
        return true;
    const QStringList partes = t.split(QLatin1Char('.'));
    if (partes.size() != 3)
        return false;
    QByteArray medio = partes[1].toLatin1();
    if (partes[1].size() != medio.size())
        return false;
    // JWT parts come without padding; a part of 18 characters gets two '=' to reach 20.
    while (medio.size() % 4 != 0)
        medio.append('=');
    // Without the abort flag Qt would skip foreign characters and decode the rest.
    const auto decodificado = QByteArray::fromBase64Encoding(
        medio, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return false;
    // The error flag is set during the conversion to QString, so it is read afterwards.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString json = utf8(*decodificado);
    if (utf8.hasError())
        return false;
    // With false as third argument, bad JSON gives a discarded value instead of an exception.
    const Json j = Json::parse(json.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return false;
    const auto rol = j.find("role");
    // The type is tested first because get throws when the value is not a string.
    return rol != j.end() && rol->is_string() && rol->get<std::string>() == "service_role";
}

Usuario exigirAdmin(EstadoApp& estado) {
    const std::optional<Usuario>& u = estado.usuario();
    if (!u || !u->esAdmin())
        throw ErrorPos(QStringLiteral("Solo un administrador puede cambiar la configuración."));
    // Returns a copy, which stays the same if another person logs in later.
    return *u;
}

QLabel* lineaError(QWidget* padre) {
    auto* l = new QLabel(padre);
    l->setProperty("estilo", "error");
    l->setWordWrap(true);
    l->hide();
    return l;
}

QVBoxLayout* columnaPanel(QWidget* w, double espacio) {
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    alAjustar(w, [col, espacio] { col->setSpacing(px(espacio)); });
    return col;
}

QPushButton* botonContornoPersonas(const QString& texto, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setProperty("tipo", "contorno");
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void ponerAcciones(Dialogo* d, const QString& accion, std::function<void()> aceptar) {
    auto* cancelar = botonContornoPersonas(QStringLiteral("Cancelar"), d->tarjeta());
    cancelar->setObjectName(QStringLiteral("botonCancelar"));
    QObject::connect(cancelar, &QPushButton::clicked, d, [d] { d->cerrar(0); });
    d->acciones()->addWidget(cancelar);
    auto* boton = new QPushButton(accion, d->tarjeta());
    boton->setObjectName(QStringLiteral("botonAccion"));
    boton->setProperty("tipo", "principal");
    boton->setFocusPolicy(Qt::TabFocus);
    QObject::connect(boton, &QPushButton::clicked, d, [aceptar] { errores::proteger(aceptar); });
    d->acciones()->addWidget(boton);
    d->ponerPredeterminado(boton);
}
}  // namespace configuracion
