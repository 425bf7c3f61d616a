#pragma once
#include "widgets/lector_codigos.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class QEvent;
class QKeyEvent;

// Watches the input of the whole application for reflexes. Keys: when the latest one came (on the key events'
// own clock, the one the scanner is told by) and whether the latest Enter ended a scanner burst, so a window can
// tell a reflex key from a meant one; keys without a time stamp (0) are not judged. The wheel: a closed
// drop-down, spin box or slider never takes it, focused or not (nor the focus from it); it goes on to the page
// around the control. Only an open list, which is a window of its own, scrolls by it. A key that closes an open
// list (Esc, Enter on an item) ends there: the window behind the list never sees it.
class VigiaEntrada : public QObject {
public:
    // The one watcher, installed on the application the first time it is asked for.
    static VigiaEntrada& instancia();
    // Time stamp in ms of the latest key-down with one; 0 when none was seen.
    quint64 ultimaTecla() const { return _ultima; }
    // evento is an Enter that ended a scanner burst: the burst's keys came as a scanner sends them and the
    // Enter right behind them, sooner than any person follows a digit with Enter.
    bool enterDeLector(const QKeyEvent& evento) const;
    // A scanner sends its Enter as fast as its characters; a person on a numeric keypad takes longer.
    static constexpr quint64 finDeRafagaMs = 30;
    // No person reads a question and answers it in less than this: an Enter that comes sooner after the key
    // that opened it is a bounce or a second press by reflex.
    static constexpr quint64 reflejoMs = 300;
    // An Enter at momento counts as a reflex of the key at marca (both known time stamps).
    static bool esReflejo(quint64 marca, quint64 momento);
    // Every key as the application receives it, before any filter or widget (so a key some screen takes for
    // itself still counts): the application object passes each event here.
    void verTecla(const QEvent& e);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    using QObject::QObject;
    LectorCodigos _lector;
    quint64 _ultima = 0;
    quint64 _enterEscaneado = 0;  // time stamp of the latest Enter that ended a burst
    // The key whose shortcut check went to an open list, and that list: when the list closed on that check,
    // the key's press that follows is the same keystroke.
    struct TeclaEnLista {
        int tecla;
        Qt::KeyboardModifiers modificadores;
        quint64 momento;
        QPointer<QWidget> lista;
    };
    std::optional<TeclaEnLista> _teclaEnLista;
};
