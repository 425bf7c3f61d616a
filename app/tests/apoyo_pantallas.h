#pragma once
// A till for the section screens' tests: a real database file in a temporary folder, the application state
// over it (with an in-memory credential store and, when asked, a backup store), a window of a given size
// holding one screen, and helpers to answer dialogs.
#include "apoyo_widgets.h"
#include "errores.h"
#include "estado.h"
#include "plataforma/respaldo.h"
#include "pos.h"
#include "sync_supabase.h"
#include "widgets/comunes.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace prueba_pantallas {
struct Tarvo {
    QTemporaryDir dir;
    std::shared_ptr<AlmacenMemoria> secretos = std::make_shared<AlmacenMemoria>();
    std::unique_ptr<RespaldosDisco> respaldos;
    std::unique_ptr<EstadoApp> estado;
    std::unique_ptr<QWidget> ventana = std::make_unique<QWidget>();
    QVBoxLayout* capa = new QVBoxLayout(ventana.get());

    using FabricaRespaldos = std::function<std::unique_ptr<RespaldosDisco>(QString base, QString carpeta)>;
    explicit Tarvo(bool conRespaldos = true, QSize tamano = {1366, 768}, FabricaRespaldos fabrica = {}) {
        Movimiento::forzarReducido(true);
        prueba_widgets::prepararTema();
        const QString base = dir.filePath("tarvo.db");
        auto pos = Pos::abrir(base);
        pos->cargarDemoSiVacia();
        if (conRespaldos) {
            QDir().mkpath(carpetaRespaldos());
            respaldos = fabrica ? fabrica(base, carpetaRespaldos())
                                : std::make_unique<RespaldosDisco>(base, carpetaRespaldos());
        }
        estado = std::make_unique<EstadoApp>(std::move(pos), dir.path(), QStringLiteral("123456"), respaldos.get(),
                                             secretos);
        capa->setContentsMargins(0, 0, 0, 0);
        ventana->resize(tamano);
        ventana->show();
        errores::mensajero = ventana.get();
    }
    ~Tarvo() {
        errores::mensajero = nullptr;
        ventana.reset();
        // A pass still waiting on the network would be left suspended forever.
        if (estado && !estado->desechado())
            prueba_widgets::esperarQue([this] { return !estado->motor().ocupado(); });
        if (estado)
            estado->dispose();
    }
    QString carpetaRespaldos() const { return dir.filePath("Respaldos de la tarvo"); }
    EstadoApp& e() { return *estado; }
    Pos& pos() { return estado->pos(); }
    Usuario usuario(bool admin) {
        for (const Usuario& u : pos().usuarios().activos())
            if (u.esAdmin() == admin)
                return u;
        throw ErrorEstado("sin usuario");
    }
    void entrar(bool admin) { estado->entrar(usuario(admin)); }
    template <typename T> T* poner(T* pantalla) {
        capa->addWidget(pantalla);
        pantalla->show();
        QCoreApplication::processEvents();
        return pantalla;
    }
    // Lets the coalesced refreshes run.
    static void girar() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The dialog open now (the newest), when one is.
    Dialogo* dialogo() {
        const QList<Dialogo*> d = Dialogo::abiertos(ventana.get());
        return d.isEmpty() ? nullptr : d.back();
    }
    Dialogo* esperarDialogo() {
        Dialogo* d = nullptr;
        prueba_widgets::esperarQue([&] { return (d = dialogo()) != nullptr; });
        return d;
    }
    bool sinDialogo() {
        return prueba_widgets::esperarQue([&] { return dialogo() == nullptr; });
    }
    // Presses a button of the open dialog by its object name.
    bool responder(const QString& boton) {
        Dialogo* d = esperarDialogo();
        if (!d)
            return false;
        auto* b = d->findChild<QPushButton*>(boton);
        if (!b)
            return false;
        b->click();
        return true;
    }
    QString textoDialogo() {
        Dialogo* d = esperarDialogo();
        auto* l = d ? d->findChild<QLabel*>(QStringLiteral("textoDialogo")) : nullptr;
        return l ? l->text() : QString();
    }
    // The messages the window showed (see prueba_widgets::Mensajes).
    prueba_widgets::Mensajes mensajes{[this] { return ventana.get(); }};
    QString mensaje() { return mensajes.texto(); }
    bool mensajeEsError() { return mensajes.esError(); }
    bool esperarMensaje(const QString& texto) { return mensajes.esperar(texto); }
};
}  // namespace prueba_pantallas
