#pragma once
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;

// The transient message bar at the bottom of a window; one at a time.
class AreaMensajes : public QWidget {
    Q_OBJECT
public:
    // The message area of the window that holds contexto (created on first use).
    static AreaMensajes* de(QWidget* contexto);
    explicit AreaMensajes(QWidget* ventana);
    void mostrar(const QString& texto, bool error);
    // What is shown now (empty when nothing is).
    QString textoActual() const;
    bool esError() const { return _error; }
    // How long the message now shown stays, in ms (0 when none is shown).
    int duracionMs() const;

    // A message as it was shown, kept after the bar hides it.
    struct Mostrado {
        QString texto;
        bool error = false;
    };
    // How many messages this area has shown so far; the number of the next one.
    qint64 cuenta() const { return _cuenta; }
    // Message number n (counted from 0), while it is among the newest kept; what was shown since an action is
    // read from here rather than from the bar, which hides itself on a timer.
    std::optional<Mostrado> mostrado(qint64 n) const;
    static constexpr int guardados = 64;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void ocultar();
    void recolocar();
    QPointer<QWidget> _barra;
    QLabel* _etiqueta = nullptr;
    QTimer _tiempo;
    bool _error = false;
    QList<Mostrado> _recientes;  // the newest messages, oldest first
    qint64 _cuenta = 0;
};
